/*
 * Builds the maintenance window and runs its two tools. For a deletion, the kind number selects a
 * row of Generi and of righe_: Ricerca fills the identifier, Elimina validates it and asks for
 * confirmation, and EliminaDocumento removes rows and header. For the check, ButtonVerificaClick
 * opens one read transaction and calls fase for each entry of Fasi, which writes findings to
 * MemoRiep and collects internal documents without a professional in MemTabInterne.
 * ButtonCorreggiClick hands that table to the correction window, so it needs a check to have run
 * first.
 */
#include "settings/ManutForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

#include "document_data/ScrittureDocumenti.h"
#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "settings/CorrIntForm.h"
#include "settings/LettureInterne.h"

namespace curavel {

namespace {

// The five document kinds as the deletion group shows them.
struct Genere {
    const char *testata, *righe;
    const char *pulsanteId, *didascalia, *editId, *pulsanteElimina;
    const char *inesistente;
    // Pointers to members, so that Ricerca can pick the codes of the chosen kind from Situazioni()
    // at run time without a branch per kind.
    int CodiciSituazione::*situazioneForm;
    int CodiciSituazione::*situazioneGriglia;
    Blocco documento; // its existence check
};

// The position in this table is the kind number. It also indexes righe_ and is passed to
// EliminaRigheDocumento and EliminaTestataDocumento, so a change of order here would pair a button
// with the deletion of another kind.
const Genere Generi[] = {
    {"FATTURE", "RIGHE", "ButtonIDFatture", "ID FATTURA", "EditIDFatture", "ButtonEliminaFatt",
     "L'ID impostato non corrisponde a nessuna fattura", &CodiciSituazione::FormRicFatture,
     &CodiciSituazione::RVMGridRicFatture, Blocco::Fatture},
    {"PREFATT", "PRERIGH", "ButtonIDPreFatt", "ID PREFATTURA", "EditIDPreFatt", "ButtonEliminaPreFatt",
     "L'ID impostato non corrisponde a nessuna prefattura", &CodiciSituazione::FormRicPreFatt,
     &CodiciSituazione::RVMGridRicPreFatt, Blocco::PreFatt},
    {"FATTUR2", "RIGHE2", "ButtonIDFattur2", "ID FATTURA 2", "EditIDFattur2", "ButtonEliminaFatt2",
     "L'ID impostato non corrisponde a nessuna fattura 2", &CodiciSituazione::FormRicFattur2,
     &CodiciSituazione::RVMGridRicFattur2, Blocco::Fattur2},
    {"FATTUR3", "RIGHE3", "ButtonIDFattur3", "ID FATTURA 3", "EditIDFattur3", "ButtonEliminaFatt3",
     "L'ID impostato non corrisponde a nessuna fattura 3", &CodiciSituazione::FormRicFattur3,
     &CodiciSituazione::RVMGridRicFattur3, Blocco::Fattur3},
    {"FTPROF", "RFTPROF", "ButtonIDFtProf", "ID FATTURA PROF.", "EditIDFtProf", "ButtonEliminaFattProf",
     "L'ID impostato non corrisponde a nessuna fattura professionista", &CodiciSituazione::FormRicFtProf,
     &CodiciSituazione::RVMGridRicFtProf, Blocco::FtProf},
};

// The length of NFATTURA in the header tables.
constexpr int LunghezzaNumero = 12;

// The four lines the check examines; line 3 is not among them.
struct Fase {
    const char *tabella, *intestazione, *nessunDocumento, *nessunaIrregolare, *nome;
    bool interne; // lists the internal documents without professional
};

// The texts hold accented letters and are read with fromUtf8. Each nome ends with a space because
// the date is appended straight after it. The loop in ButtonVerificaClick counts four entries by
// hand and must follow any change here.
const Fase Fasi[] = {
    {"FATTURE", "--- Inizio controllo regolarità fatture ---",
     "Non sono state trovate fatture da analizzare nel periodo indicato", "Non sono state trovate fatture irregolari",
     "La fattura del ", true},
    {"PREFATT", "--- Inizio controllo regolarità prefatture ---",
     "Non sono state trovate prefatture da analizzare nel periodo indicato",
     "Non sono state trovate prefatture irregolari", "La prefattura del ", true},
    {"FATTUR2", "--- Inizio controllo regolarità fatture 2 ---",
     "Non sono state trovate fatture 2 da analizzare nel periodo indicato",
     "Non sono state trovate fatture 2 irregolari", "La fattura 2 del ", true},
    {"FTPROF", "--- Inizio controllo regolarità fatture professionisti ---",
     "Non sono state trovate fatture professionisti da analizzare nel periodo indicato",
     "Non sono state trovate fatture professionisti irregolari", "La fattura professionista del ", false},
};

} // namespace

// Accepts ASCII digits only and builds the value one digit at a time. "007" gives 7, while "-5", "
// 12" and an empty text give none.
std::optional<qint32> IdentificativoDocumento(const QString &testo)
{
    if (testo.isEmpty())
        return std::nullopt;
    qint64 valore = 0;
    for (const QChar c : testo) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        valore = valore * 10 + (c.unicode() - '0');
        // Checked after each digit so that the 64-bit value cannot overflow however long the text
        // is. With "2147483648" the last step gives 214748364 * 10 + 8, one above the limit, and
        // the result is none.
        if (valore > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    return qint32(valore);
}

// The internal documents' total is compared with the main document's TOTALEIMPORTI plus the
// internal documents' VAT. With 100.00 of amounts and 22.00 of VAT, an internal total of 122.01 is
// still regular and 122.02 is not.
bool ImportiInterneIrregolari(Importo totaleInterne, Importo totaleImporti, Importo ivaInterne)
{
    Importo scarto = totaleInterne - (totaleImporti + ivaInterne);
    // The sign is dropped so that a shortfall counts like an excess. The threshold is 100
    // ten-thousandths, that is 0.01, and a difference of exactly that much passes.
    if (scarto < Importo())
        scarto = -scarto;
    return scarto > Importo::DaDecimillesimi(100);
}

TManutForm::TManutForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("ManutForm"));
    auto *v = new QVBoxLayout(this);

    auto *gruppoElimina =
        new QGroupBox(QStringLiteral(" Eliminazione forzata di un documento (o documento interno) "), this);
    gruppoElimina->setObjectName(QStringLiteral("GroupBoxElimina"));
    auto *g = new QGridLayout(gruppoElimina);
    // One pass per entry of Generi. The handlers capture tipo by value, since the loop variable is
    // gone by the time a button is clicked, and they find their widgets again through riga(tipo)
    // rather than through the local r.
    for (int tipo = 0; tipo < 5; ++tipo) {
        const Genere &k = Generi[tipo];
        RigaEliminazione r{tipo, nullptr, nullptr, nullptr};
        r.ButtonID = Pulsante(gruppoElimina, QString::fromLatin1(k.pulsanteId), QString::fromLatin1(k.didascalia));
        r.EditID = Campo(gruppoElimina, QString::fromLatin1(k.editId));
        r.ButtonElimina = Pulsante(gruppoElimina, QString::fromLatin1(k.pulsanteElimina), QStringLiteral("Elimina"));
        g->addWidget(r.ButtonID, tipo, 0);
        g->addWidget(r.EditID, tipo, 1);
        g->addWidget(r.ButtonElimina, tipo, 2);
        Collega(r.ButtonID, &QPushButton::clicked, this, [this, tipo] { Ricerca(tipo); });
        Collega(r.ButtonElimina, &QPushButton::clicked, this, [this, tipo] { Elimina(tipo); });
        righe_.push_back(r);
    }
    // The named members point to the same widgets as righe_, so the indexes here must follow the
    // order of Generi.
    ButtonIDFatture = righe_[0].ButtonID;
    ButtonIDPreFatt = righe_[1].ButtonID;
    ButtonIDFattur2 = righe_[2].ButtonID;
    ButtonIDFattur3 = righe_[3].ButtonID;
    ButtonIDFtProf = righe_[4].ButtonID;
    EditIDFatture = righe_[0].EditID;
    EditIDPreFatt = righe_[1].EditID;
    EditIDFattur2 = righe_[2].EditID;
    EditIDFattur3 = righe_[3].EditID;
    EditIDFtProf = righe_[4].EditID;
    ButtonEliminaFatt = righe_[0].ButtonElimina;
    ButtonEliminaPreFatt = righe_[1].ButtonElimina;
    ButtonEliminaFatt2 = righe_[2].ButtonElimina;
    ButtonEliminaFatt3 = righe_[3].ButtonElimina;
    ButtonEliminaFattProf = righe_[4].ButtonElimina;
    v->addWidget(gruppoElimina);

    auto *gruppoVerifica = new QGroupBox(QStringLiteral(" Controllo di regolarità delle fatture STD MOLTI "), this);
    gruppoVerifica->setObjectName(QStringLiteral("GroupBoxVerifica"));
    auto *gv = new QVBoxLayout(gruppoVerifica);
    auto *date = new QHBoxLayout;
    // The date edits are created before their caption buttons because PulsanteDidascalia takes the
    // edit as an argument.
    EditDataIniziale = new TEditData(gruppoVerifica);
    EditDataIniziale->setObjectName(QStringLiteral("EditDataIniziale"));
    EditDataFinale = new TEditData(gruppoVerifica);
    EditDataFinale->setObjectName(QStringLiteral("EditDataFinale"));
    ButtonDataIni = PulsanteDidascalia(gruppoVerifica, QStringLiteral("ButtonDataIni"), QStringLiteral("Data Iniziale"),
                                       EditDataIniziale);
    ButtonDataFin = PulsanteDidascalia(gruppoVerifica, QStringLiteral("ButtonDataFin"), QStringLiteral("Data Finale"),
                                       EditDataFinale);
    ButtonVerifica = Pulsante(gruppoVerifica, QStringLiteral("ButtonVerifica"), QStringLiteral("Verifica"));
    date->addWidget(ButtonDataIni);
    date->addWidget(EditDataIniziale);
    date->addWidget(ButtonDataFin);
    date->addWidget(EditDataFinale);
    date->addWidget(ButtonVerifica);
    gv->addLayout(date);
    gv->addWidget(
        Etichetta(gruppoVerifica, QStringLiteral("LabelRiep"), QStringLiteral("Riepilogo fatture non regolari:")));
    MemoRiep = new QPlainTextEdit(gruppoVerifica);
    MemoRiep->setObjectName(QStringLiteral("MemoRiep"));
    MemoRiep->setReadOnly(true);
    MemoRiep->setMinimumHeight(160);
    gv->addWidget(MemoRiep);
    ButtonCorreggi = Pulsante(gruppoVerifica, QStringLiteral("ButtonCorreggi"),
                              QStringLiteral("Correzione anomalia prof. mancanti su interne"));
    gv->addWidget(ButtonCorreggi);
    v->addWidget(gruppoVerifica);

    auto *fondo = new QHBoxLayout;
    fondo->addStretch();
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"));
    fondo->addWidget(ButtonChiudi);
    v->addLayout(fondo);

    Collega(ButtonVerifica, &QPushButton::clicked, this, &TManutForm::ButtonVerificaClick);
    Collega(ButtonCorreggi, &QPushButton::clicked, this, &TManutForm::ButtonCorreggiClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });

    resize(620, 560);
    Inizializzazione();
}

int TManutForm::SituazioneForm() const { return DataModule()->Situazioni().FormManut; }

void TManutForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Manutenzioni"));
    AperturaAutonoma = false;
    CaricaPosizione();
}

// ---------------------------------------------------------------- forced deletion

namespace {
// Shared by the two ways of finding the document gone: the header deletion reports nothing
// deleted, or a lock conflict is followed by a failed existence check.
const QString GiaEliminato = QStringLiteral("Attenzione: il documento è già stato eliminato da un'altra postazione");
} // namespace

// Opens the look-up on the header table of the kind. An empty answer leaves the edit as it was;
// any other goes in unchecked, because Elimina validates the text whether it was typed or looked
// up.
void TManutForm::Ricerca(int tipo)
{
    const Genere &k = Generi[tipo];
    TDataModuleCuravelF *dm = DataModule();
    RichiestaRicercaRVM r;
    r.NomeTabella = QString::fromLatin1(k.testata);
    r.CodiceProgettoForm = dm->CodiceProgetto;
    r.SituazioneForm = dm->Situazioni().*k.situazioneForm;
    r.CodiceProgetto = dm->CodiceProgetto;
    r.SituazioneRVMGrid = dm->Situazioni().*k.situazioneGriglia;
    r.CampiRic = {{QStringLiteral("DATAFATTURA"), QStringLiteral("Data")},
                  {QStringLiteral("NFATTURA"), QStringLiteral("Numero")},
                  {QStringLiteral("CODICECLIENTE"), QStringLiteral("Cliente")},
                  {QStringLiteral("CODICEPROFESSIONISTA"), QStringLiteral("Profess.")},
                  {QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Prestaz.")}};
    r.FocusIniziale = QStringLiteral("DATAFATTURA");
    // Only the ID is asked back, so the answer can be put into the edit as it is.
    r.CampiRitorno = {QStringLiteral("ID")};
    const QString risposta = EseguiRicercaRVM(TabX()->GetNumUser(), this, r.Testo());
    if (risposta.isEmpty())
        return;
    riga(tipo).EditID->setText(risposta);
    riga(tipo).EditID->setFocus();
}

// The steps go from cheapest to final: blank text, form of the number, existence, confirmation,
// deletion. Trimming serves only the blank test, so " 12" passes it and is then refused with the
// message for an unknown document.
void TManutForm::Elimina(int tipo)
{
    const Genere &k = Generi[tipo];
    QLineEdit *edit = riga(tipo).EditID;
    const QString testo = edit->text();
    if (testo.trimmed().isEmpty()) {
        RifiutaCampo(edit,
                     "Si prega di specificare un valore di " + QString::fromLatin1(k.didascalia) +
                         " per eseguire l'operazione richiesta",
                     this);
        return;
    }
    // anything but a whole number names no document: it never reaches the archive
    const std::optional<qint32> id = IdentificativoDocumento(testo);
    // The order of the two tests matters: *id is read only when there is a value. The number is
    // formatted again, so "007" is looked up as "7".
    if (!id || !DataModule()->VerificaEsistenza(k.documento, {QString::number(*id)})) {
        RifiutaCampo(edit, QString::fromUtf8(k.inesistente), this);
        return;
    }
    if (!Conferma(QStringLiteral("Confermare l'eliminazione?"), this))
        return;
    // No message is needed on false, because EliminaDocumento has already told the user why.
    if (EliminaDocumento(tipo, *id))
        MessageDlg(QStringLiteral("Eliminazione effettuata"), TipoMsg::Information, mbOK, this);
}

// Deletes the rows first and then the header, both in the context's default transaction. It
// returns true only when the header was deleted. An unreachable server leaves as an exception,
// while the other IBError cases end in a message and false.
bool TManutForm::EliminaDocumento(int tipo, qint32 id)
{
    // a fresh snapshot: what another workstation deleted meanwhile is gone here too
    RiavviaScrittureProprie();
    // curavel-aree: contesto (the deletion is one write under one guard on the context)
    IBTransaction *tr = TabX()->IBTransaction1();
    bool eliminato = false;
    try {
        tr->Assicura();
        EliminaRigheDocumento(tr, tipo, id);
    } catch (const IBError &e) {
        // The order of the tests gives each failure its own message: a lost server is passed on, a
        // lock conflict goes to documentoConteso, and only what remains is called an internal
        // error.
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        if (e.ConflittoLock())
            return documentoConteso(tipo, id);
        MessageDlg(QStringLiteral("Errore interno durante l'eliminazione delle righe documento"), TipoMsg::Error, mbOK,
                   this);
        return false;
    }
    try {
        // the rows deleted a moment ago come back with the header
        GuardiaScrittura g(tr);
        eliminato = EliminaTestataDocumento(tr, tipo, id);
        // Reached also when no header was deleted, so only an exception leaves the guard
        // unconfirmed.
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        if (e.ConflittoLock())
            return documentoConteso(tipo, id);
        MessageDlg(QStringLiteral("Errore interno durante l'eliminazione del documento"), TipoMsg::Error, mbOK, this);
        return false;
    }
    // No exception but nothing deleted: the header had already gone between the existence check in
    // Elimina and this point.
    if (!eliminato)
        Avviso(GiaEliminato, this);
    return eliminato;
}

// A lock conflict alone does not tell whether the other workstation is holding the document or has
// deleted it, so existence is checked again to choose the message. The result is false in both
// cases, which lets EliminaDocumento return it directly.
bool TManutForm::documentoConteso(int tipo, qint32 id)
{
    const bool esiste = DataModule()->VerificaEsistenza(Generi[tipo].documento, {QString::number(id)});
    Avviso(esiste ? QStringLiteral("Attenzione: il documento è in uso da parte di un'altra postazione: non è stato "
                                   "eliminato. Ripetere l'operazione più tardi")
                  : GiaEliminato,
           this);
    return false;
}

// ---------------------------------------------------------------- check

void TManutForm::registra(const QString &riga) { MemoRiep->appendPlainText(riga); }

void TManutForm::ButtonVerificaClick()
{
    // The progress window lets events run, so a second click can arrive during a check. Without
    // this test it would clear the report and restart the collection under the running loop.
    if (verificaInCorso_)
        return;
    MemoRiep->clear();
    if (EditDataIniziale->text().isEmpty() || EditDataFinale->text().isEmpty()) {
        Avviso(QStringLiteral("Si prega di impostare un range di date"), this);
        return;
    }
    // The dates are checked one by one, not against each other. With a start later than the end
    // the filter selects nothing, and each phase reports that it found no documents.
    const std::optional<QDate> inizio = FormatiLibreria().StrToDate(EditDataIniziale->text());
    const std::optional<QDate> fine = FormatiLibreria().StrToDate(EditDataFinale->text());
    if (!inizio || !fine) {
        Avviso(QStringLiteral("Si prega di impostare un range di date valido"), this);
        return;
    }
    if (!Conferma(QStringLiteral("Eseguire la verifica?"), this))
        return;

    // the progress window lets events run from here on: the window stays until the check ends
    verificaInCorso_ = true;
    // Clears the flag on every way out, exceptions included. PuoChiudere depends on it, so a flag
    // left true would keep the window from closing. Being declared before lettura and info, it is
    // destroyed after both.
    struct Fine {
        bool &inCorso;
        ~Fine() { inCorso = false; }
    } fine_{verificaInCorso_};

    // one snapshot for the four phases, and nothing written through it
    std::optional<LetturaIsolata> lettura(
        std::in_place, TabX()->IBDatabase1(),
        OpzioniTransazione{OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait, OpzioneTransazione::Read});
    IBTransaction &tr = lettura->Transazione();

    TInfoElabForm info(this);
    info.setWindowIcon(windowIcon());
    info.ButtonAnnulla->hide();
    info.Label1->setText(QStringLiteral("Verifica in corso"));
    info.Label2->setText(QStringLiteral("Fatture (fase 1 di 4)"));
    info.BarraProgresso->setValue(0);
    info.Mostra();

    // Emptied only after the dates are valid and the user has confirmed, so a check given up
    // earlier keeps the previous results for the correction.
    MemTabInterne.Riapri();
    for (int n = 0; n < 4; ++n)
        fase(&tr, n, *inizio, *fine, info);
    info.close();
    // Ends the read before the final message, so the transaction does not stay open while the
    // dialog waits for the user. The optional exists for this early end.
    lettura.reset();
    MessageDlg(QStringLiteral("Elaborazione terminata"), TipoMsg::Information, mbOK, this);
}

// Runs the check on one table: counts the documents for the progress bar, then takes them one at a
// time. Each may get a line for missing or irregular internal documents and, where f.interne is
// set, another for missing professionals.
void TManutForm::fase(IBTransaction *tr, int n, const QDate &inizio, const QDate &fine, TInfoElabForm &info)
{
    const Fase &f = Fasi[n];
    const QString tabella = QString::fromLatin1(f.tabella);
    registra(QString::fromUtf8(f.intestazione));

    // Created anew for each phase because the table name is part of its SQL texts.
    LettureInterne letture(TabX()->IBDatabase1(), tr, tabella);
    const qint64 totale = letture.ContaDocumenti(inizio, fine);
    if (totale == 0)
        registra(QString::fromUtf8(f.nessunDocumento));

    const QString nome = QString::fromUtf8(f.nome);
    bool trovate = false;
    qint64 fatti = 0;
    info.BarraProgresso->setValue(0);
    AvanzamentoCadenzato barra(info, totale);
    // Called once per document while the list is open. Capturing by reference is sound because
    // PerDocumento makes all its calls before it returns.
    letture.PerDocumento(inizio, fine, [&](const DocumentoConInterne &d) {
        barra(++fatti);
        // Number "123" gives the prefix "123INT", which matches "123INT1" but not "1234INT1".
        const QString prefisso = d.numero + QStringLiteral("INT");
        const QString documento = nome + FormatiLibreria().DateToStr(d.data) + QStringLiteral(" n° ") + d.numero;

        // a prefix longer than the numbers' column names no document, and cannot be bound to it
        const bool cercabile = prefisso.size() <= LunghezzaNumero;
        const TotaliInterne interne = cercabile ? letture.Totali(d.data, prefisso) : TotaliInterne{};
        if (interne.quante == 0) {
            registra(documento + QStringLiteral(" non ha interne ") + QStringLiteral("collegate"));
            trovate = true;
        } else if (ImportiInterneIrregolari(interne.totaleDocumenti, d.totaleImporti, interne.totaleIva)) {
            registra(documento + QStringLiteral(" ha le interne ") + QStringLiteral("con importi irregolari"));
            trovate = true;
        }
        // Leaves the callback only, and the list goes on with the next document.
        if (!f.interne || !cercabile)
            return;

        const std::vector<InternaSenzaProfessionista> mancanti = letture.SenzaProfessionista(d.data, prefisso);
        if (!mancanti.empty()) {
            registra(documento + QStringLiteral(" ha almeno un'") + QStringLiteral("interna senza professionista"));
            trovate = true;
        }
        // The report has one line per main document, but the table gets one row per internal
        // document, since each is corrected by its own key.
        for (const InternaSenzaProfessionista &m : mancanti) {
            RigaInterna r;
            r.Id = m.id;
            r.Linea = tabella;
            r.DataFattura = m.data;
            r.NFattura = m.numero;
            r.CodicePrestazione = m.prestazione;
            // correctable by itself only when exactly one professional offers the service
            const std::vector<OffertaPrestazione> offerte = letture.Offerte(r.CodicePrestazione);
            // The size alone is not enough: a single price list whose professional is not in the
            // registry gives one offer with an empty code. That case, like none or several offers,
            // is marked "2" and leaves the professional blank.
            if (offerte.size() == 1 && !offerte.front().professionista.isEmpty()) {
                r.S = QStringLiteral("1");
                r.CodiceProfessionista = offerte.front().professionista;
                r.RagSoc = offerte.front().ragioneSociale;
            } else
                r.S = QStringLiteral("2");
            MemTabInterne.Righe.push_back(r);
        }
    });
    // With no documents at all the message near the start has already said so, and adding that
    // none is irregular would be misleading.
    if (totale > 0 && !trovate)
        registra(QString::fromUtf8(f.nessunaIrregolare));
}

// Aperta tells a check never run from one that found nothing to correct, and each has its own
// message.
void TManutForm::ButtonCorreggiClick()
{
    if (!MemTabInterne.Aperta) {
        Avviso(QStringLiteral("Si prega di effettuare prima la verifica"), this);
        return;
    }
    if (MemTabInterne.Righe.empty()) {
        Avviso(QStringLiteral("La correzione è possibile solo se è stata eseguita la verifica e se sono state "
                              "individuate delle interne con professionista mancante"),
               this);
        return;
    }
    if (!Conferma(QStringLiteral("Avviare la correzione delle interne?"), this))
        return;
    TCorrIntForm corr(this, RifDataModule);
    // The correction window receives a pointer to this form's own table, not a copy. It stays
    // valid because corr is local and runs modally within this call.
    corr.SourceInt(&MemTabInterne);
    ExecModal(&corr);
}

// The form is built through a function so that it can receive the data module pointer that the
// starter supplies. It has no owner widget.
void AvviaManutForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TManutForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
