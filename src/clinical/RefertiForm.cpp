/*
 * Runs the registry window of the REFERTI table: browsing, editing, searching and printing
 * reports, and creating one from an existing document. The base TFormRegistro receives the
 * columns, the checks and the search as functions from configuraRegistro(). In the first page,
 * members ending in 1 show the current row and those ending in 2 take the edits. A change of ID or
 * code blanks the decoded fields at once and looks the new one up after a timer. The edited
 * document's kind is kept beside its ID in tipoEditazione_, since lookups need both.
 */
#include "clinical/RefertiForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "clinical/OperazioniReferti.h"
#include "clinical/StRefertiForm.h"
#include "document_data/TipiDocumento.h"
#include "documents/DecodificheDocumento.h"
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"
#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/FinestreRegistri.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/RVMGrid.h"
#include "foundation/RegistroClienti.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString NessunRecord = QStringLiteral("Nessun record selezionato");

// Turns an empty text into an invalid QVariant, which stands for NULL in the row; anything else
// passes through ApostrofoInAcuto. The text is not trimmed, so one made of blanks alone is stored
// as text.
QVariant testoONull(const QString &t) { return t.isEmpty() ? QVariant() : QVariant(ApostrofoInAcuto(t)); }

QPlainTextEdit *memo(QWidget *parent, const QString &nome, bool solaLettura)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(nome);
    m->setReadOnly(solaLettura);
    m->setMaximumHeight(90);
    return m;
}

// One read-only field of a decoded client or professional, labelled, at the foot of the grid.
QLineEdit *campoDecodificato(QWidget *frame, QGridLayout *g, const QString &etichetta, const QString &nome)
{
    QLineEdit *e = CampoSolaLettura(frame, nome);
    // The label goes to row rowCount(), one past the last, and so makes the grid a row taller; the
    // field then joins it at rowCount() - 1. With 5 rows the label opens row 5, the count becomes
    // 6 and the field lands in row 5 too.
    g->addWidget(Etichetta(frame, "Label" + nome, etichetta), g->rowCount(), 0);
    g->addWidget(e, g->rowCount() - 1, 1);
    return e;
}

// The suffix s keeps the object names of the two frames apart: StaticRagSocC becomes
// StaticRagSocC1 when browsing and StaticRagSocC2 when editing.
TRefertiForm::DatiCliente creaClienteReferto(QWidget *frame, QGridLayout *g, const QString &s)
{
    auto campo = [&](const QString &etichetta, const QString &nome) {
        return campoDecodificato(frame, g, etichetta, nome + s);
    };
    TRefertiForm::DatiCliente d{};
    d.RagSoc = campo(QStringLiteral("Nominativo"), QStringLiteral("StaticRagSocC"));
    d.Indirizzo = campo(QStringLiteral("Indirizzo"), QStringLiteral("StaticIndirizzoC"));
    d.Cap = campo(QStringLiteral("CAP"), QStringLiteral("StaticCapC"));
    d.Citta = campo(QStringLiteral("Città"), QStringLiteral("StaticCittaC"));
    d.Provincia = campo(QStringLiteral("Prov."), QStringLiteral("StaticProvC"));
    d.PI = campo(QStringLiteral("P.I.:"), QStringLiteral("StaticPIC"));
    d.CF = campo(QStringLiteral("C.F.:"), QStringLiteral("StaticCFC"));
    return d;
}

TRefertiForm::DatiProfess creaProfessReferto(QWidget *frame, QGridLayout *g, const QString &s)
{
    auto campo = [&](const QString &etichetta, const QString &nome) {
        return campoDecodificato(frame, g, etichetta, nome + s);
    };
    TRefertiForm::DatiProfess d{};
    d.Titolo = campo(QStringLiteral("Titolo"), QStringLiteral("StaticTitoloP"));
    d.IscrOM = campo(QStringLiteral("Iscr. O.M."), QStringLiteral("StaticIscrOMP"));
    d.RagSoc = campo(QStringLiteral("Nominativo"), QStringLiteral("StaticRagSocP"));
    d.Specialita = campo(QStringLiteral("Specialità"), QStringLiteral("StaticSpecialitaP"));
    return d;
}

// Two fields side by side in the third column of the grid's last row.
void affianca(QGridLayout *g, QWidget *a, QWidget *b)
{
    // Works on the last row of the grid, so it has to be called straight after the row it belongs
    // to has been added.
    auto *h = new QHBoxLayout;
    h->addWidget(a);
    h->addWidget(b);
    g->addLayout(h, g->rowCount() - 1, 2);
}

} // namespace

// The three frames are built before collegaComandi() and creaDecodificatori(), which connect to
// their fields and buttons; configuraRegistro() comes last because its functions use the edit and
// search fields.
TRefertiForm::TRefertiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("RefertiForm"))
{
    QueryLista()->setObjectName(QStringLiteral("QueryReferti"));
    Griglia()->setObjectName(QStringLiteral("GridReferti"));
    // the report's text, the doctor's own field, takes most of a laptop's height
    resize(1000, 720);

    creaFrameConsultazione();
    creaFrameEditazione();
    creaFrameRicerche();
    SpazioCampi(3);
    collegaComandi();
    creaDecodificatori();
    configuraRegistro();
}

// The browse frame: the report and what it refers to, decoded, and the commands on it.
void TRefertiForm::creaFrameConsultazione()
{
    // Each field made through riga1 is tied to a column of the list, so the base fills it from the
    // current row; MostraRigaCorrente() then reads the codes back from these fields to decode
    // them.
    auto riga1 = [this](const QString &etichetta, const QString &nome, const QString &colonna) {
        return CampoRiga(FrameConsultazione(), CampiConsultazione(), etichetta, nome, colonna);
    };
    EditDataReferto1 = riga1(QStringLiteral("Data"), QStringLiteral("EditDataReferto1"), QStringLiteral("DATA"));
    EditIDFattura1 = riga1(QStringLiteral("ID Fattura"), QStringLiteral("EditIDFattura1"), QStringLiteral("IDFATTURA"));
    StaticDataFattura1 = CampoSolaLettura(FrameConsultazione(), QStringLiteral("StaticDataFattura1"));
    StaticNFattura1 = CampoSolaLettura(FrameConsultazione(), QStringLiteral("StaticNFattura1"));
    affianca(CampiConsultazione(), StaticDataFattura1, StaticNFattura1);
    EditCodiceCliente1 =
        riga1(QStringLiteral("Paziente"), QStringLiteral("EditCodiceCliente1"), QStringLiteral("CODICEPAZIENTE"));
    Cliente1 = creaClienteReferto(FrameConsultazione(), CampiConsultazione(), QStringLiteral("1"));
    EditCodiceProfessionista1 = riga1(QStringLiteral("Professionista"), QStringLiteral("EditCodiceProfessionista1"),
                                      QStringLiteral("CODICEPROFESSIONISTA"));
    Profess1 = creaProfessReferto(FrameConsultazione(), CampiConsultazione(), QStringLiteral("1"));
    MemoPrestazione1 = memo(FrameConsultazione(), QStringLiteral("MemoPrestazione1"), true);
    MemoTesto1 = memo(FrameConsultazione(), QStringLiteral("MemoTesto1"), true);
    AggiungiRiga(CampiConsultazione(),
                 Etichetta(FrameConsultazione(), QStringLiteral("LabelPrestazione1"), QStringLiteral("Prestazione")),
                 MemoPrestazione1);
    MemoTesto1->setMaximumHeight(QWIDGETSIZE_MAX);
    CampoPrincipale(FrameConsultazione(),
                    Etichetta(FrameConsultazione(), QStringLiteral("LabelTesto1"), QStringLiteral("Testo")),
                    MemoTesto1);
    ButtonVisualizza =
        Pulsante(FrameConsultazione(), QStringLiteral("ButtonVisualizza"), QStringLiteral("&Visualizza"));
    ButtonStampa = Pulsante(FrameConsultazione(), QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonConsultaCliente =
        Pulsante(FrameConsultazione(), QStringLiteral("ButtonConsultaCliente"), QStringLiteral("&2. Consulta cl."));
    ButtonConsultaProfess =
        Pulsante(FrameConsultazione(), QStringLiteral("ButtonConsultaProfess"), QStringLiteral("&4. Consulta pr."));
    {
        auto *altri = new QHBoxLayout;
        for (QPushButton *b : {ButtonVisualizza, ButtonStampa, ButtonConsultaCliente, ButtonConsultaProfess})
            altri->addWidget(b);
        altri->addStretch(1);
        // The buttons go below the fields in the frame's own layout; the cast relies on that
        // layout being a QVBoxLayout.
        static_cast<QVBoxLayout *>(FrameConsultazione()->layout())->addLayout(altri);
    }
}

// These fields are not tied to columns as those of the browse frame are: campiRegistro() loads and
// saves them. The date and the texts have a caption button beside them, while the document, client
// and professional have a button that opens a picker.
void TRefertiForm::creaFrameEditazione()
{
    EditDataReferto2 = CampoEditData(FrameEditazione(), QStringLiteral("EditDataReferto2"));
    AggiungiRiga(CampiEditazione(),
                 PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonEditDataReferto2"), QStringLiteral("Data"),
                                    EditDataReferto2),
                 EditDataReferto2);
    EditIDFattura2 = Campo(FrameEditazione(), QStringLiteral("EditIDFattura2"), 10);
    ButtonFattura = Pulsante(FrameEditazione(), QStringLiteral("ButtonFattura"), QStringLiteral("&Fattura"));
    AggiungiRiga(CampiEditazione(), ButtonFattura, EditIDFattura2);
    StaticDataFattura2 = CampoSolaLettura(FrameEditazione(), QStringLiteral("StaticDataFattura2"));
    StaticNFattura2 = CampoSolaLettura(FrameEditazione(), QStringLiteral("StaticNFattura2"));
    affianca(CampiEditazione(), StaticDataFattura2, StaticNFattura2);
    EditCodiceCliente2 = Campo(FrameEditazione(), QStringLiteral("EditCodiceCliente2"), 10);
    ButtonCliente = Pulsante(FrameEditazione(), QStringLiteral("ButtonCliente"), QStringLiteral("&1. Cliente "));
    AggiungiRiga(CampiEditazione(), ButtonCliente, EditCodiceCliente2);
    ButtonEditaCliente =
        Pulsante(FrameEditazione(), QStringLiteral("ButtonEditaCliente"), QStringLiteral("&2. Edita cl."));
    CampiEditazione()->addWidget(ButtonEditaCliente, CampiEditazione()->rowCount() - 1, 2, Qt::AlignLeft);
    Cliente2 = creaClienteReferto(FrameEditazione(), CampiEditazione(), QStringLiteral("2"));
    EditCodiceProfessionista2 = Campo(FrameEditazione(), QStringLiteral("EditCodiceProfessionista2"), 10);
    ButtonProfess = Pulsante(FrameEditazione(), QStringLiteral("ButtonProfess"), QStringLiteral("&2. Profess."));
    AggiungiRiga(CampiEditazione(), ButtonProfess, EditCodiceProfessionista2);
    ButtonEditaProfess =
        Pulsante(FrameEditazione(), QStringLiteral("ButtonEditaProfess"), QStringLiteral("&4. Edita pr."));
    CampiEditazione()->addWidget(ButtonEditaProfess, CampiEditazione()->rowCount() - 1, 2, Qt::AlignLeft);
    Profess2 = creaProfessReferto(FrameEditazione(), CampiEditazione(), QStringLiteral("2"));
    MemoPrestazione2 = memo(FrameEditazione(), QStringLiteral("MemoPrestazione2"), false);
    AggiungiRiga(CampiEditazione(),
                 PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonPrestazione2"),
                                    QStringLiteral("Prestazione"), MemoPrestazione2),
                 MemoPrestazione2);
    MemoTesto2 = memo(FrameEditazione(), QStringLiteral("MemoTesto2"), false);
    MemoTesto2->setMaximumHeight(QWIDGETSIZE_MAX);
    CampoPrincipale(
        FrameEditazione(),
        PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonTesto2"), QStringLiteral("Testo"), MemoTesto2),
        MemoTesto2);
}

// The search frame: the criteria, then the current row.
void TRefertiForm::creaFrameRicerche()
{
    EditCodiceRic = CampoCriterio(QStringLiteral("Codice"), QStringLiteral("EditCodiceRic"), 10);
    EditDataRefertoRic = CriterioData(QStringLiteral("Data"), QStringLiteral("EditDataRefertoRic"));
    EditIDFatturaRic = Campo(FrameRicerche(), QStringLiteral("EditIDFatturaRic"), 10);
    ButtonFatturaRic = Pulsante(FrameRicerche(), QStringLiteral("ButtonFatturaRic"), QStringLiteral("&1. ID Fattura"));
    AggiungiRiga(CampiRicerche(), ButtonFatturaRic, EditIDFatturaRic);
    CriterioConInvio(EditIDFatturaRic);
    EditCodicePazienteRic = Campo(FrameRicerche(), QStringLiteral("EditCodicePazienteRic"), 10);
    ButtonPazienteRic =
        Pulsante(FrameRicerche(), QStringLiteral("ButtonPazienteRic"), QStringLiteral("&2. Cod. Paziente"));
    AggiungiRiga(CampiRicerche(), ButtonPazienteRic, EditCodicePazienteRic);
    CriterioConInvio(EditCodicePazienteRic);
    EditCodiceProfessRic = Campo(FrameRicerche(), QStringLiteral("EditCodiceProfessRic"), 10);
    ButtonProfessRic =
        Pulsante(FrameRicerche(), QStringLiteral("ButtonProfessRic"), QStringLiteral("&3. Cod. Profess."));
    AggiungiRiga(CampiRicerche(), ButtonProfessRic, EditCodiceProfessRic);
    CriterioConInvio(EditCodiceProfessRic);
    // From here on the fields show columns of the current row and are not criteria:
    // criteriRicerca() does not read them.
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Codice"), QStringLiteral("EditCodice2"),
              QStringLiteral("CODICE"));
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Data"), QStringLiteral("DataReferto2"),
              QStringLiteral("DATA"));
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("ID Fattura"), QStringLiteral("EditIDFatturaCorr"),
              QStringLiteral("IDFATTURA"));
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Paziente"), QStringLiteral("EditCodicePazienteCorr"),
              QStringLiteral("CODICEPAZIENTE"));
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Professionista"),
              QStringLiteral("EditCodiceProfessCorr"), QStringLiteral("CODICEPROFESSIONISTA"));
}

void TRefertiForm::collegaComandi()
{
    Collega(ButtonVisualizza, &QPushButton::clicked, this, [this] { Visualizza(); });
    Collega(ButtonStampa, &QPushButton::clicked, this, [this] { Stampa(); });
    Collega(ButtonConsultaCliente, &QPushButton::clicked, this, [this] { ConsultaCliente(); });
    Collega(ButtonConsultaProfess, &QPushButton::clicked, this, [this] { ConsultaProfess(); });
    // The pickers take the field to fill, so the same three serve the edit fields here and the
    // search criteria further down.
    Collega(ButtonFattura, &QPushButton::clicked, this, [this] { SceltaFattura(EditIDFattura2); });
    Collega(ButtonCliente, &QPushButton::clicked, this, [this] { RicercaCliente(EditCodiceCliente2); });
    Collega(ButtonProfess, &QPushButton::clicked, this, [this] { RicercaProfess(EditCodiceProfessionista2); });
    Collega(ButtonEditaCliente, &QPushButton::clicked, this, [this] { EditaCliente(); });
    Collega(ButtonEditaProfess, &QPushButton::clicked, this, [this] { EditaProfess(); });
    Collega(ButtonFatturaRic, &QPushButton::clicked, this, [this] { SceltaFattura(EditIDFatturaRic); });
    Collega(ButtonPazienteRic, &QPushButton::clicked, this, [this] { RicercaCliente(EditCodicePazienteRic); });
    Collega(ButtonProfessRic, &QPushButton::clicked, this, [this] { RicercaProfess(EditCodiceProfessRic); });
}

// The decoders of the documents, clients and professionals shown, and the checks of the codes typed.
void TRefertiForm::creaDecodificatori()
{
    // The timers ending in 1 are started by MostraRigaCorrente(), those ending in 2 by a change of
    // the edited code and by DopoSettaggio(). Each handler reads its field when the wait is over,
    // so only the last of several quick changes is looked up.
    TimerFattura1 = TimerDigitazione(this, QStringLiteral("TimerFattura1"));
    TimerFattura2 = TimerDigitazione(this, QStringLiteral("TimerFattura2"));
    TimerCliente1 = TimerDigitazione(this, QStringLiteral("TimerCliente1"));
    TimerCliente2 = TimerDigitazione(this, QStringLiteral("TimerCliente2"));
    TimerProfess1 = TimerDigitazione(this, QStringLiteral("TimerProfess1"));
    TimerProfess2 = TimerDigitazione(this, QStringLiteral("TimerProfess2"));
    Collega(TimerFattura1, &QTimer::timeout, this,
            [this] { decodificaFattura(EditIDFattura1->text(), tipoRiga(), StaticDataFattura1, StaticNFattura1); });
    Collega(TimerCliente1, &QTimer::timeout, this, [this] { decodificaCliente(EditCodiceCliente1->text(), Cliente1); });
    Collega(TimerProfess1, &QTimer::timeout, this,
            [this] { decodificaProfess(EditCodiceProfessionista1->text(), Profess1); });
    Collega(TimerFattura2, &QTimer::timeout, this, [this] {
        decodificaFattura(EditIDFattura2->text(), tipoEditazione_, StaticDataFattura2, StaticNFattura2);
    });
    Collega(TimerCliente2, &QTimer::timeout, this, [this] { decodificaCliente(EditCodiceCliente2->text(), Cliente2); });
    Collega(TimerProfess2, &QTimer::timeout, this,
            [this] { decodificaProfess(EditCodiceProfessionista2->text(), Profess2); });
    // textChanged comes from setText() as well as from typing, so a row loaded for editing or a
    // code returned by a picker is decoded in the same way.
    Collega(EditIDFattura2, &QLineEdit::textChanged, this, &TRefertiForm::fatturaEditazioneCambiata);
    Collega(EditCodiceCliente2, &QLineEdit::textChanged, this, &TRefertiForm::clienteEditazioneCambiato);
    Collega(EditCodiceProfessionista2, &QLineEdit::textChanged, this, &TRefertiForm::professEditazioneCambiato);
    // leaving a code that names nothing puts the focus back on it
    TDataModuleCuravelF *dm = DataModule();
    auto alCambio = [this](QLineEdit *e, const std::function<bool(const QString &)> &esiste, const QString &avviso) {
        // esiste and avviso are captured by copy: they are parameters of alCambio and are gone by
        // the time a field is left.
        Collega(e, &QLineEdit::editingFinished, this, [this, e, esiste, avviso] { codiceLasciato(e, esiste, avviso); });
    };
    alCambio(
        EditCodiceCliente2,
        [dm](const QString &c) { return dm->VerificaEsistenza(Blocco::Clienti, {ApostrofoInAcuto(c)}); },
        QStringLiteral("Attenzione: impostato un codice cliente inesistente"));
    alCambio(
        EditCodiceProfessionista2,
        [dm](const QString &c) { return dm->VerificaEsistenza(Blocco::Profess, {ApostrofoInAcuto(c)}); },
        QStringLiteral("Attenzione: impostato un codice professionista inesistente"));
    alCambio(
        EditIDFattura2, [this](const QString &id) { return esisteDocumento(id, tipoEditazione_); },
        QStringLiteral("Attenzione: impostata una fattura inesistente"));
}

// Keeps the kind in step with the ID. When the row holds document 120, typing a further 5 gives
// 1205 and the kind becomes TipoFattura; going back to 120 matches idRiga_ and restores
// tipoRigaEdit_, the kind the row was loaded with.
void TRefertiForm::fatturaEditazioneCambiata(const QString &t)
{
    // another document typed or picked is an invoice
    tipoEditazione_ = t.trimmed() == idRiga_ ? tipoRigaEdit_ : TipoFattura;
    // An empty ID is not a number, so this call only clears the two fields and returns before the
    // kind, here 0, or the database is used. The old date and number thus do not stand beside the
    // new ID while the timer runs.
    decodificaFattura(QString(), 0, StaticDataFattura2, StaticNFattura2);
    TimerFattura2->start();
}

// The empty code blanks the decoded client without a query and the lookup is left to the timer.
// start() on a running timer begins the wait anew, so fast typing costs one lookup.
void TRefertiForm::clienteEditazioneCambiato()
{
    decodificaCliente(QString(), Cliente2);
    TimerCliente2->start();
}

void TRefertiForm::professEditazioneCambiato()
{
    decodificaProfess(QString(), Profess2);
    TimerProfess2->start();
}

// Runs when an edited code is left or Enter is pressed in it. Nothing is refused while browsing,
// and an empty field is accepted, because a missing patient is left to controlliEditazione().
// Otherwise a code that esiste() does not find is refused with avviso.
void TRefertiForm::codiceLasciato(QLineEdit *e, const std::function<bool(const QString &)> &esiste,
                                  const QString &avviso)
{
    const QString t = e->text().trimmed();
    if (StatoEditazione() == StatoEdit::Consultazione || t.isEmpty() || esiste(t))
        return;
    RifiutaCampo(e, avviso, this);
}

// The registry: the report's columns, the checks before a save, the search.
void TRefertiForm::configuraRegistro()
{
    TDataModuleCuravelF *dm = DataModule();
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Gestione referti");
    c.Tabella = QStringLiteral("REFERTI");
    c.SituazioneForm = dm->Situazioni().FormReferti;
    c.SituazioneGriglia = dm->Situazioni().RVMGridReferti;
    c.CalcolaCodice = [this] { return NuovoCodiceReferti(); };
    c.Esiste = [this](const QString &codice) { return RigaPresente(codice); };
    c.Lock = [dm](const QString &codice, bool blocca) { return dm->CheckLock(Blocco::Referti, {codice}, blocca); };
    c.Campi = campiRegistro();
    c.Controlli = controlliEditazione();
    c.CriteriRicerca = [this](QStringList &sql, QString &sommario) { criteriRicerca(sql, sommario); };
    c.AnnullaCriteri = [this] {
        for (QLineEdit *e :
             {EditCodiceRic, EditDataRefertoRic, EditIDFatturaRic, EditCodicePazienteRic, EditCodiceProfessRic})
            e->clear();
    };
    c.PulsanteAggiorna = true;
    Configura(std::move(c));
}

// Each entry names a column and holds three functions: one empties the edit field, one fills it
// from a row, one gives the value to store, where an invalid QVariant means NULL.
std::vector<CampoRegistro> TRefertiForm::campiRegistro()
{
    return {
        {QStringLiteral("DATA"), [this] { EditDataReferto2->clear(); },
         [this](IBQuery *riga) {
             const IBField f = riga->FieldByName(QStringLiteral("DATA"));
             EditDataReferto2->setText(f.IsNull() ? QString() : FormatiLibreria().DateToStr(f.AsDate()));
         },
         [this]() -> QVariant {
             // Only an empty date gives NULL at a save: text that is no date is stopped by the
             // first check of controlliEditazione().
             const auto d = FormatiLibreria().StrToDate(EditDataReferto2->text().trimmed());
             return d ? QVariant(*d) : QVariant();
         }},
        // the row's document and kind first: the ID shown next keeps that kind while it is unchanged
        {QStringLiteral("TIPODOCUMENTO"),
         [this] {
             // The empty idRiga_ equals the empty ID field of a new report, and both kinds are
             // TipoFattura, so clearing the ID field afterwards leaves the kind at TipoFattura.
             idRiga_.clear();
             tipoRigaEdit_ = tipoEditazione_ = TipoFattura;
         },
         [this](IBQuery *riga) {
             // Set before EditIDFattura2 is written: that setText() runs
             // fatturaEditazioneCambiata(), which finds the text equal to idRiga_ and so keeps the
             // kind loaded here instead of falling back to TipoFattura.
             idRiga_ = riga->FieldByName(QStringLiteral("IDFATTURA")).AsString();
             const IBField f = riga->FieldByName(QStringLiteral("TIPODOCUMENTO"));
             tipoRigaEdit_ = tipoEditazione_ = f.IsNull() ? TipoFattura : f.AsInteger();
         },
         [this]() -> QVariant {
             // An invoice is stored as NULL, and so is the kind of a report without a document;
             // loading turns NULL back into TipoFattura, so the round trip agrees. Only a document
             // of another kind stores its number.
             return EditIDFattura2->text().trimmed().isEmpty() || tipoEditazione_ == TipoFattura
                        ? QVariant()
                        : QVariant(tipoEditazione_);
         }},
        {QStringLiteral("IDFATTURA"), [this] { EditIDFattura2->clear(); },
         [this](IBQuery *riga) { EditIDFattura2->setText(riga->FieldByName(QStringLiteral("IDFATTURA")).AsString()); },
         [this]() -> QVariant {
             // toLongLong() gives 0 for text that is no number, but such text is stopped earlier:
             // esisteDocumento() returns false for it and the second check of
             // controlliEditazione() refuses it.
             const QString t = EditIDFattura2->text().trimmed();
             return t.isEmpty() ? QVariant() : QVariant(t.toLongLong());
         }},
        CampoTesto(EditCodiceCliente2, QStringLiteral("CODICEPAZIENTE")),
        CampoTesto(EditCodiceProfessionista2, QStringLiteral("CODICEPROFESSIONISTA")),
        {QStringLiteral("PRESTAZIONE"), [this] { MemoPrestazione2->clear(); },
         [this](IBQuery *riga) {
             MemoPrestazione2->setPlainText(riga->FieldByName(QStringLiteral("PRESTAZIONE")).AsString());
         },
         [this]() -> QVariant { return testoONull(MemoPrestazione2->toPlainText()); }},
        {QStringLiteral("TESTO"), [this] { MemoTesto2->clear(); },
         [this](IBQuery *riga) { MemoTesto2->setPlainText(riga->FieldByName(QStringLiteral("TESTO")).AsString()); },
         [this]() -> QVariant { return testoONull(MemoTesto2->toPlainText()); }},
    };
}

// A check that returns true lets the save go on. The patient is first required and then looked up,
// so an empty field gets a message of its own; the professional has only the lookup. The document
// is looked up again here with its current kind, although leaving the field has already done so.
std::vector<ControlloRegistro> TRefertiForm::controlliEditazione()
{
    TDataModuleCuravelF *dm = DataModule();
    return {
        [this] {
            // A report may have no date; only text that cannot be read as one is refused.
            const QString t = EditDataReferto2->text().trimmed();
            if (t.isEmpty() || FormatiLibreria().StrToDate(t))
                return true;
            // the text stays as typed, to be corrected
            return RifiutaTesto(EditDataReferto2, QStringLiteral("Specificare una data valida per \"Data\""), this);
        },
        [this] {
            const QString id = EditIDFattura2->text().trimmed();
            if (id.isEmpty() || esisteDocumento(id, tipoEditazione_))
                return true;
            return RifiutaCampo(EditIDFattura2, QStringLiteral("Attenzione: la fattura inserita è inesistente"), this);
        },
        [this] {
            return CampoRichiesto(EditCodiceCliente2, QStringLiteral("Attenzione: è necessario inserire un paziente"),
                                  this);
        },
        [this, dm] {
            return CampoEsistente(
                EditCodiceCliente2,
                [dm](const QString &c) { return dm->VerificaEsistenza(Blocco::Clienti, {ApostrofoInAcuto(c)}); },
                QStringLiteral("Attenzione: il cliente inserito è inesistente"), this);
        },
        [this, dm] {
            return CampoEsistente(
                EditCodiceProfessionista2,
                [dm](const QString &c) { return dm->VerificaEsistenza(Blocco::Profess, {ApostrofoInAcuto(c)}); },
                QStringLiteral("Attenzione: impostato un codice professionista inesistente"), this);
        },
    };
}

// A number that cannot be read is left out of the search: 12 restricts the list to that code,
// while 12a sets intero to false and gives no criterion. intero can serve both fields because
// toLongLong() sets it at each call. The date goes over twice, parsed and as typed.
void TRefertiForm::criteriRicerca(QStringList &sql, QString &sommario)
{
    RicercaReferti r;
    bool intero = false;
    if (const qint64 codice = EditCodiceRic->text().trimmed().toLongLong(&intero); intero)
        r.codice = codice;
    if (const QString data = EditDataRefertoRic->text().trimmed(); !data.isEmpty())
        r.data = FormatiLibreria().StrToDate(data);
    r.dataDigitata = EditDataRefertoRic->text();
    if (const qint64 id = EditIDFatturaRic->text().trimmed().toLongLong(&intero); intero)
        r.idFattura = id;
    r.paziente = EditCodicePazienteRic->text();
    r.professionista = EditCodiceProfessRic->text();
    CriteriRicercaReferti(r, sql, sommario);
}

TRefertiForm::~TRefertiForm() = default;

// Used by the registry for a new row and by GeneraRefertoDaFattura(), which takes an empty text as
// a failure and stops before writing.
QString TRefertiForm::NuovoCodiceReferti() { return MassimoPiuUno(); }

// Without a current row, or with NULL in the column, the kind is TipoFattura, the same reading
// campiRegistro() gives to NULL when it loads a row for editing.
int TRefertiForm::tipoRiga() const
{
    if (ListaVuota() || QueryLista()->Eof())
        return TipoFattura;
    const IBField f = QueryLista()->FieldByName(QStringLiteral("TIPODOCUMENTO"));
    return f.IsNull() ? TipoFattura : f.AsInteger();
}

// Text that is not a whole number gives false without touching the database. Transazione2 is
// restarted just before the lookup, as it is for the others in this window, so the answer does not
// rest on a read begun earlier.
bool TRefertiForm::esisteDocumento(const QString &id, int tipo)
{
    bool numero = false;
    const qint64 n = id.trimmed().toLongLong(&numero);
    if (!numero)
        return false;
    RiavviaTransazione(Transazione2());
    return EstremiDocumentoReferto(Transazione2(), tipo, n).has_value();
}

// Clears first and returns early on a bad ID or an unknown document, so the fields end up either
// blank or with that document's data. Callers pass an empty ID just to blank the pair.
void TRefertiForm::decodificaFattura(const QString &id, int tipo, QLineEdit *data, QLineEdit *numero)
{
    data->clear();
    numero->clear();
    bool intero = false;
    const qint64 n = id.trimmed().toLongLong(&intero);
    if (!intero)
        return;
    RiavviaTransazione(Transazione2());
    const auto estremi = EstremiDocumentoReferto(Transazione2(), tipo, n);
    if (!estremi)
        return;
    data->setText(estremi->data.isValid() ? FormatiLibreria().DateToStr(estremi->data) : QString());
    numero->setText(estremi->numero);
}

// campi has to keep the order in which DecodificaCliente() returns its values, as the two are
// matched by position: value 0 goes to the name, value 6 to the fiscal code. A list that is not
// empty must hold at least seven values for at(i) to stay in range.
void TRefertiForm::decodificaCliente(const QString &codice, const DatiCliente &d)
{
    const QList<QLineEdit *> campi{d.RagSoc, d.Indirizzo, d.Cap, d.Citta, d.Provincia, d.PI, d.CF};
    for (QLineEdit *e : campi)
        e->clear();
    if (codice.isEmpty())
        return;
    RiavviaTransazione(Transazione2());
    IBQuery q(nullptr, Transazione2()->DefaultDatabase(), Transazione2());
    const QStringList dati = DecodificaCliente(&q, codice);
    if (dati.isEmpty())
        return;
    for (int i = 0; i < campi.size(); ++i)
        campi[i]->setText(dati.at(i));
}

// Follows the steps of decodificaCliente(), but takes the values by name from the record found, so
// here the order of campi has no effect on which field gets which value.
void TRefertiForm::decodificaProfess(const QString &codice, const DatiProfess &d)
{
    const QList<QLineEdit *> campi{d.RagSoc, d.Titolo, d.IscrOM, d.Specialita};
    for (QLineEdit *e : campi)
        e->clear();
    if (codice.isEmpty())
        return;
    RiavviaTransazione(Transazione2());
    const auto p = Professionista(TabX()->IBDatabase1(), Transazione2(), ApostrofoInAcuto(codice));
    if (!p)
        return;
    d.RagSoc->setText(p->ragioneSociale);
    d.Titolo->setText(p->titolo);
    d.IscrOM->setText(p->iscrizioneOrdine);
    d.Specialita->setText(p->specialita);
}

// The base runs first and fills the fields tied to columns, from which the key is then built.
// Report 7 on document 120 with client 15 and professional 3 gives 7|120|15|3| followed by the
// kind. A change in one of the five parts starts the decoding again; without a row the key is
// empty.
void TRefertiForm::MostraRigaCorrente()
{
    TFormRegistro::MostraRigaCorrente();
    const bool riga = !ListaVuota() && !QueryLista()->Eof();
    // The two texts are written before the key is compared, because they are not part of it: a
    // report whose text alone has changed keeps its key and would otherwise go on showing the old
    // text.
    MemoPrestazione1->setPlainText(riga ? QueryLista()->FieldByName(QStringLiteral("PRESTAZIONE")).AsString()
                                        : QString());
    MemoTesto1->setPlainText(riga ? QueryLista()->FieldByName(QStringLiteral("TESTO")).AsString() : QString());
    const QString chiave = riga ? CodiceRiga() + "|" + EditIDFattura1->text() + "|" + EditCodiceCliente1->text() + "|" +
                                      EditCodiceProfessionista1->text() + "|" + QString::number(tipoRiga())
                                : QString();
    if (chiave == mostrato_)
        return;
    mostrato_ = chiave;
    // The decoded fields are blanked now and filled when the timers end, so moving fast through
    // the list does not leave another row's client on screen nor query for each row passed.
    decodificaFattura(QString(), 0, StaticDataFattura1, StaticNFattura1);
    decodificaCliente(QString(), Cliente1);
    decodificaProfess(QString(), Profess1);
    for (QTimer *t : {TimerFattura1, TimerCliente1, TimerProfess1})
        t->start();
}

void TRefertiForm::DopoApertura()
{
    TitoliColonne({{"CODICE", "Codice"},
                   {"DATA", "Data"},
                   {"IDFATTURA", "ID Fattura"},
                   {"TIPODOCUMENTO", "Tipo documento"},
                   {"CODICEPAZIENTE", "Paziente"},
                   {"CODICEPROFESSIONISTA", "Professionista"},
                   {"PRESTAZIONE", "Prestazione"},
                   {"TESTO", "Testo"}});
}

// Started whatever the state, because loading a code equal to the one already in the field emits
// no textChanged and so would not start its decoder.
void TRefertiForm::DopoSettaggio(StatoEdit)
{
    for (QTimer *t : {TimerFattura2, TimerCliente2, TimerProfess2})
        t->start();
}

void TRefertiForm::DopoCambioPagina(int pagina)
{
    // Page 0 holds both the browse and the edit frame, so the page alone does not tell which
    // buttons apply; page 1 is the search. Disabling the others also keeps shared shortcuts apart:
    // Alt+2 is ButtonConsultaCliente while browsing and ButtonPazienteRic in the search.
    const bool consultazione = pagina == 0 && !FrameEditazioneAperto();
    const bool editazione = pagina == 0 && FrameEditazioneAperto();
    for (QPushButton *b : {ButtonVisualizza, ButtonStampa, ButtonConsultaCliente, ButtonConsultaProfess})
        b->setEnabled(consultazione);
    for (QPushButton *b : {ButtonFattura, ButtonCliente, ButtonEditaCliente, ButtonProfess, ButtonEditaProfess})
        b->setEnabled(editazione);
    for (QPushButton *b : {ButtonFatturaRic, ButtonPazienteRic, ButtonProfessRic})
        b->setEnabled(pagina == 1);
}

// ---------------------------------------------------------------- pickers and registries

void TRefertiForm::SceltaFattura(QLineEdit *campo)
{
    // f lives until the end of the method, so IdCorrente() can still be read after the modal run;
    // without an OK the field is untouched. Writing into EditIDFattura2 goes through
    // fatturaEditazioneCambiata(), which settles the kind.
    TFattureForm f(this, RifDataModule, TipoFattura);
    f.SettaPerRicerca(campo->text().trimmed());
    if (ExecModal(&f) != mrOk)
        return;
    campo->setText(f.IdCorrente());
    campo->setFocus();
}

// The answer is one text with its parts divided by semicolons, of which element 1 is taken as the
// code. When it is empty campo keeps its text. The focus returns to the field, so on an edit field
// the existence check runs when it is left again.
void TRefertiForm::RicercaCliente(QLineEdit *campo)
{
    RichiestaRicercaRVM r = RicercaClienti(DataModule(), ApostrofoInAcuto(campo->text()));
    r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                  {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")}};
    r.FocusIniziale = QStringLiteral("RAGSOC");
    const QString codice = EstraiElementoW(EseguiRicercaRVM(TabX()->GetNumUser(), nullptr, r.Testo()), 1, ';');
    if (!codice.isEmpty()) {
        campo->setText(codice);
        campo->setFocus();
    }
}

// Takes the same steps as RicercaCliente(), with the form and grid situations of the
// professionals' search set from the data module and the code already typed given as the position.
void TRefertiForm::RicercaProfess(QLineEdit *campo)
{
    TDataModuleCuravelF *dm = DataModule();
    RichiestaRicercaRVM r = RicercaProfessionisti(dm, ApostrofoInAcuto(campo->text()));
    r.SituazioneForm = dm->Situazioni().FormRicProfess;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicProfess;
    r.Posiziona = {{QStringLiteral("CODICE"), ValoreRVM(ApostrofoInAcuto(campo->text()))}};
    const QString codice = EstraiElementoW(EseguiRicercaRVM(TabX()->GetNumUser(), nullptr, r.Testo()), 1, ';');
    if (!codice.isEmpty()) {
        campo->setText(codice);
        campo->setFocus();
    }
}

// An empty code opens the registry to choose a client, a filled one to edit that client. If the
// call returns false the field keeps its code.
void TRefertiForm::EditaCliente()
{
    RichiestaRegistroClienti r;
    r.codice = EditCodiceCliente2->text();
    r.modo = r.codice.isEmpty() ? RichiestaRegistroClienti::Scelta : RichiestaRegistroClienti::Editazione;
    ClienteScelto scelto;
    if (!RegistroClienti()(this, RifDataModule, r, scelto))
        return;
    EditCodiceCliente2->setText(scelto.codice);
    // Decoded directly as well: when the same client comes back with changed data the code is
    // equal, setText() emits no textChanged and the timer would not start.
    decodificaCliente(scelto.codice, Cliente2);
}

void TRefertiForm::EditaProfess()
{
    // the professional field stays as it is
    RegistroProfessionisti()(this, RifDataModule, EditCodiceProfessionista2->text());
}

// Two cases end with a notice: an empty list and a report without a client code. The registry is
// opened for consultation, so scelto is only there because the call needs it and is not read.
void TRefertiForm::ConsultaCliente()
{
    if (ListaVuota()) {
        Avviso(NessunRecord, this);
        return;
    }
    const QString codice = EditCodiceCliente1->text();
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Nessun cliente specificato. Per inserire un cliente premere Edit"), this);
        return;
    }
    RichiestaRegistroClienti r;
    r.modo = RichiestaRegistroClienti::Consultazione;
    r.codice = codice;
    ClienteScelto scelto;
    RegistroClienti()(this, RifDataModule, r, scelto);
}

// Refuses the same two cases as ConsultaCliente() before opening the registry on the row's
// professional.
void TRefertiForm::ConsultaProfess()
{
    if (ListaVuota()) {
        Avviso(NessunRecord, this);
        return;
    }
    const QString codice = EditCodiceProfessionista1->text();
    if (codice.isEmpty()) {
        Avviso(QStringLiteral("Nessun professionista specificato. Per inserire un professionista premere Edit"), this);
        return;
    }
    RegistroProfessionisti()(this, RifDataModule, codice);
}

// ---------------------------------------------------------------- printing

void TRefertiForm::Visualizza()
{
    if (ListaVuota()) {
        Avviso(NessunRecord, this);
        return;
    }
    // The print window is built for the code of the current row. EliminaTabelle() comes after
    // ExecModal() has returned, whatever its result, so the tables stay in place while the window
    // is open.
    TStRefertiForm stampa(this, RifDataModule, CodiceRiga());
    ExecModal(&stampa);
    stampa.EliminaTabelle();
}

void TRefertiForm::Stampa()
{
    if (ListaVuota()) {
        Avviso(NessunRecord, this);
        return;
    }
    if (!Conferma(QStringLiteral("Stampare il referto?"), this))
        return;
    // The print window is not run modally here: its own print button is clicked from code, and
    // EliminaTabelle() follows once click() has returned.
    TStRefertiForm stampa(this, RifDataModule, CodiceRiga());
    stampa.ButtonStampa->click();
    stampa.EliminaTabelle();
}

// ---------------------------------------------------------------- a report from a document

bool TRefertiForm::GeneraRefertoDaFattura(const QString &idDocumento, int tipoDocumento)
{
    // A kind without a descriptor, an ID that is not a whole number and a document not found all
    // lead to the same message and to false, before a code is taken or a row written.
    const DescrittoreDocumento *d = Descrittore(tipoDocumento);
    bool intero = false;
    const qint64 id = idDocumento.trimmed().toLongLong(&intero);
    std::optional<DocumentoDaRefertare> documento;
    if (d && intero) {
        RiavviaTransazione(Transazione2());
        documento = LeggiDocumentoDaRefertare(Transazione2(), *d, id);
    }
    if (!documento) {
        Avviso("Impossibile trovare la fattura con ID " + idDocumento, this);
        return false;
    }
    const QString codice = NuovoCodiceReferti();
    if (codice.isEmpty())
        return false;
    // The document was read on Transazione2, while the insert runs on the transaction of
    // QueryAux1, a query closed before the write.
    IBTransaction *tr = QueryAux1()->Transaction();
    try {
        // g lives inside the try block: an exception skips Conferma() and destroys g before the
        // catch block runs, so the message does not appear while the guard is still held.
        GuardiaScrittura g(tr);
        QueryAux1()->Close();
        InserisciRefertoDaDocumento(tr, codice.toLongLong(), id, tipoDocumento, *documento);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante l'inserimento del referto"), TipoMsg::Error, mbOK, this);
        return false;
    }
    // The list is opened again after the insert and moved to the new code, so a caller that then
    // shows the window finds the new report as the current row.
    ApriLista();
    Localizza(QStringLiteral("CODICE"), codice.toLongLong());
    return true;
}

// ---------------------------------------------------------------- starters

void AvviaRefertiForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    // The window is made without an owner, and only when this function is called with the data
    // module it is to use.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TRefertiForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

void InstallaApritoriReferti()
{
    // Sets the function reached through RefertoDaDocumento(), so this has to run before a caller
    // asks for a report from a document. The window is built in order to generate the report and
    // is shown only on success; after a failure it is destroyed without having been run.
    RefertoDaDocumento() = [](QWidget *owner, TDataModuleCuravelF **dm, const QString &idDocumento, int tipo) {
        TRefertiForm f(owner, dm);
        if (f.GeneraRefertoDaFattura(idDocumento, tipo))
            ExecModal(&f);
    };
}

} // namespace curavel
