/*
 * Builds the window that keeps the archive of persons, on top of the generic registry window
 * TFormRegistro. One table of columns generates both the browse and the edit frame, and the
 * constructor then hands the base class a configuration of callbacks for codes, locks, checks,
 * deletion and search. The birth date and the notes don't fit the table's plain text handling, so
 * they are loaded, cleared and converted by code of their own. A new code passes through a dialog
 * that refuses to close on a bad value, and a deletion is allowed only after a successful count
 * finds no client linked to the person.
 */
#include "registries/PersoneForm.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ElenchiClienti.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "query/QelIn1Form.h"
#include "registries/LetturePersone.h"

namespace curavel {

namespace {

QPlainTextEdit *memo(QWidget *parent, const QString &nome, bool solaLettura)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(nome);
    m->setReadOnly(solaLettura);
    // Without this, Tab would write a tab character in the notes and the keyboard could not leave
    // the field.
    m->setTabChangesFocus(true);
    m->setMaximumHeight(60);
    return m;
}

// The columns of a person, in the order of the frames' rows; the birth date (no length) is a date edit.
struct Colonna {
    // The middle text builds the object names: "Cap" gives EditCap1 in the browse frame and
    // EditCap2 in the edit frame, both on column CAP, the second limited to 6 characters.
    const char *didascalia, *nome, *colonna;
    int massimo;
};
// The order matters beyond the layout: creaSchedaEditazione finds the member for a row by its
// position here, so a row added, removed or moved needs the same change in its list of pointers.
const Colonna Colonne[] = {
    {"Titolo", "Titolo", "TITOLO", 5},
    {"Rag.Soc.", "RagSoc", "RAGSOC", 64},
    {"Indirizzo", "Indirizzo", "INDIRIZZO", 32},
    {"Cap", "Cap", "CAP", 6},
    {"Città", "Citta", "CITTA", 32},
    {"Prov", "Provincia", "PROVINCIA", 4},
    {"P.Iva", "Pi", "PI", 11},
    {"CF", "Cf", "CF", 16},
    {"Nato il", "DataNascita", "DATANASCITA", 0},
    {"Luogo Nasc.", "LuogoNascita", "LUOGONASCITA", 32},
    {"Telefono", "Telefono", "TELEFONO", 40},
    {"Tel.Ab.", "TelAb", "TELAB", 15},
    {"Tel.Uff.", "TelUff", "TELUFF", 15},
    {"Tel.Cell.", "TelCel", "TELCEL", 15},
    {"Tel.Fax", "TelFax", "TELFAX", 15},
};

} // namespace

TPersoneForm::TPersoneForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("PersoneForm"))
{
    // the many fields scroll in half the height; the list has the other half
    resize(820, 700);
    SpazioCampi(1);
    // Further names for the query and the grid that the base class already holds, not objects of
    // their own.
    QueryPersone = QueryLista();
    QueryPersone->setObjectName(QStringLiteral("QueryPersone"));
    GridPersone = Griglia();

    // The three frames come before Configura because the configuration's callbacks use their
    // controls without testing for null.
    creaSchedaConsultazione();
    creaSchedaEditazione();
    creaSchedaRicerche();
    Configura(configurazione());
}

// The browse frame: every column read only.
void TPersoneForm::creaSchedaConsultazione()
{
    for (const Colonna &c : Colonne) {
        // Captions are decoded as UTF-8 because of "Città"; object and column names are plain
        // ASCII. Of these controls only three are kept in members, the others being reached
        // through CampiConsultazione.
        QLineEdit *e = CampoRiga(FrameConsultazione(), CampiConsultazione(), QString::fromUtf8(c.didascalia),
                                 "Edit" + QString::fromLatin1(c.nome) + "1", QString::fromLatin1(c.colonna));
        if (QLatin1String(c.nome) == QLatin1String("RagSoc"))
            EditRagSoc1 = e;
        else if (QLatin1String(c.nome) == QLatin1String("Cf"))
            EditCf1 = e;
        else if (QLatin1String(c.nome) == QLatin1String("DataNascita"))
            EditDataNascita1 = e;
    }
    // The notes are not in the column table, so nothing ties this memo to the query:
    // MostraRigaCorrente fills it by hand.
    MemoNote1 = memo(FrameConsultazione(), QStringLiteral("MemoNote1"), true);
    AggiungiRiga(
        CampiConsultazione(),
        PulsanteDidascalia(FrameConsultazione(), QStringLiteral("DidascaliaNote1"), QStringLiteral("Note"), MemoNote1),
        MemoNote1);
}

// The edit frame: the same columns as plain controls.
void TPersoneForm::creaSchedaEditazione()
{
    for (const Colonna &c : Colonne) {
        const QString nome = "Edit" + QString::fromLatin1(c.nome) + "2";
        // Length 0 marks the birth date. It gets a date control here and its reading and writing
        // in campiEditazione(), as it doesn't pass through CampoTestoEditazione.
        if (c.massimo == 0) {
            EditDataNascita2 = new TEditData(FrameEditazione());
            EditDataNascita2->setObjectName(nome);
            AggiungiRiga(CampiEditazione(),
                         PulsanteDidascalia(FrameEditazione(), "Didascalia" + nome, QString::fromUtf8(c.didascalia),
                                            EditDataNascita2),
                         EditDataNascita2);
            continue;
        }
        QLineEdit *e =
            CampoTestoEditazione(QString::fromUtf8(c.didascalia), nome, QString::fromLatin1(c.colonna), c.massimo);
        // One slot for each row of Colonne, in the same order. The loop variable is a reference
        // into the array, so its address minus the array's start is the row's index: CF is row 7
        // and lands in EditCf2. The null slot is row 8, the birth date, which has already left the
        // loop by continue and is never dereferenced.
        QLineEdit **posto[] = {&EditTitolo2,    &EditRagSoc2, &EditIndirizzo2, &EditCap2,    &EditCitta2,
                               &EditProvincia2, &EditPi2,     &EditCf2,        nullptr,      &EditLuogoNascita2,
                               &EditTelefono2,  &EditTelAb2,  &EditTelUff2,    &EditTelCel2, &EditTelFax2};
        *posto[&c - Colonne] = e;
    }
    MemoNote2 = memo(FrameEditazione(), QStringLiteral("MemoNote2"), false);
    AggiungiRiga(
        CampiEditazione(),
        PulsanteDidascalia(FrameEditazione(), QStringLiteral("DidascaliaNote2"), QStringLiteral("Note"), MemoNote2),
        MemoNote2);
    // Needs the loop above to have set EditCf2; the filter is what notices the focus leaving the
    // field.
    EditCf2->installEventFilter(this);
}

// The search frame: Enter in the name runs the selection, not in the code.
void TPersoneForm::creaSchedaRicerche()
{
    EditCodiceRic = Campo(FrameRicerche(), QStringLiteral("EditCodiceRic"), 10);
    AggiungiRiga(CampiRicerche(),
                 PulsanteDidascalia(FrameRicerche(), QStringLiteral("DidascaliaEditCodiceRic"),
                                    QStringLiteral("Codice"), EditCodiceRic),
                 EditCodiceRic);
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("Codice corrente"), QStringLiteral("EditCodiceRicCorr"),
              QStringLiteral("CODICE"));
    EditRagSocRic = CampoCriterio(QStringLiteral("RagSoc"), QStringLiteral("EditRagSocRic"), 64);
    CampoRiga(FrameRicerche(), CampiRicerche(), QStringLiteral("RagSoc corrente"), QStringLiteral("EditRagSocRicCorr"),
              QStringLiteral("RAGSOC"));
}

ConfigurazioneRegistro TPersoneForm::configurazione()
{
    // The callbacks below keep this pointer and the form's own, and run long after this method has
    // returned.
    TDataModuleCuravelF *dm = DataModule();
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Gestione persone");
    c.Tabella = QStringLiteral("PERSONE");
    c.SituazioneForm = dm->Situazioni().FormPersone;
    c.SituazioneGriglia = dm->Situazioni().RVMGridPersone;
    c.LunghezzaCodice = 10;
    c.ChiediCodice = [this](QString &codice) { return chiediCodice(codice); };
    c.Esiste = [this](const QString &codice) { return RigaPresente(codice); };
    c.Lock = [dm](const QString &codice, bool blocca) { return dm->CheckLock(Blocco::Persone, {codice}, blocca); };
    c.Campi = campiEditazione();
    c.Controlli = {
        [this] {
            // kept as typed, or refused: never another date, nor one to come
            return VerificaCampoData(EditDataNascita2, {QStringLiteral("Nato il"), true, true}, this);
        },
        [this] {
            QString messaggio, comePartitaIva;
            const QString cf = EditCf2->text();
            // Three ways to pass, tried in order: no code, a valid personal code, or a valid VAT
            // number, as a company has. When all fail the user sees the message about the personal
            // code; the one about the VAT number is dropped.
            if (cf.isEmpty() || VerificaCodiceFiscale(cf, true, messaggio) || VerificaPartitaIva(cf, comePartitaIva))
                return true;
            MessageDlg(messaggio, TipoMsg::Warning, mbOK, this);
            // The focus goes back to the field only when it can be seen: first page shown and edit
            // frame open.
            if (Notebook()->currentIndex() == 0 && FrameEditazioneAperto())
                EditCf2->setFocus();
            return false;
        },
    };
    c.ControlliEliminazione = {[this](const QString &codice) { return controlloEliminazione(codice); }};
    // Runs at search time, so it reads what the two fields hold at that moment.
    c.CriteriRicerca = [this](QStringList &sql, QString &sommario) {
        CriteriRicercaPersone(EditCodiceRic->text(), EditRagSocRic->text(), sql, sommario);
    };
    c.AnnullaCriteri = [this] {
        EditCodiceRic->clear();
        EditRagSocRic->clear();
    };
    c.PulsanteAggiorna = true;
    return c;
}

// The columns the edit frame writes besides its typed texts.
std::vector<CampoRegistro> TPersoneForm::campiEditazione()
{
    // For each column, in order: how to empty the control, how to fill it from a row, and what
    // value to write.
    return {
        {QStringLiteral("DATANASCITA"), [this] { EditDataNascita2->clear(); },
         [this](IBQuery *riga) {
             // Shown with the same FormatiLibreria that reads it back below, so a date loaded and
             // saved unchanged stays the same day.
             const IBField &f = riga->FieldByName(QStringLiteral("DATANASCITA"));
             EditDataNascita2->setText(f.IsNull() ? QString() : FormatiLibreria().DateToStr(f.AsDate()));
         },
         [this]() -> QVariant {
             const QString t = EditDataNascita2->text().trimmed();
             // A text that isn't a date gives NULL here without a message; telling the user is the
             // job of the VerificaCampoData check in configurazione().
             const auto d = FormatiLibreria().StrToDate(t);
             return t.isEmpty() || !d ? QVariant() : QVariant(*d);
         }},
        {QStringLiteral("NOTE"), [this] { MemoNote2->clear(); },
         [this](IBQuery *riga) { MemoNote2->setPlainText(riga->FieldByName(QStringLiteral("NOTE")).AsString()); },
         [this]() -> QVariant {
             const QString t = MemoNote2->toPlainText();
             // Apostrophes are stored as "´", so a note read back after a save may differ from
             // what was typed. An empty note is written as NULL.
             return t.isEmpty() ? QVariant() : QVariant(ApostrofoInAcuto(t));
         }},
    };
}

// A person still named on a client card stays: its code would point at nothing.
bool TPersoneForm::controlloEliminazione(const QString &codice)
{
    // Zero allows the deletion, a positive number is the count of client cards shown in the
    // notice, and a negative one means the count could not be read, which also refuses.
    const int n = ClientiCollegati(codice);
    if (n == 0)
        return true;
    if (n < 0) {
        MessageDlg(
            QStringLiteral("Errore interno: impossibile verificare i clienti collegati alla persona selezionata"),
            TipoMsg::Error, mbOK, this);
        return false;
    }
    Avviso(QStringLiteral("Attenzione: impossibile eliminare la persona selezionata, indicata come \"inviato da\" "
                          "o come medico curante in %1 schede clienti")
               .arg(n),
           this);
    return false;
}

void TPersoneForm::DopoApertura()
{
    TitoliColonne({{"CODICE", "Codice", 60},
                   {"TITOLO", "Titolo"},
                   {"RAGSOC", "Rag.Soc.", 220},
                   {"INDIRIZZO", "Indirizzo"},
                   {"CAP", "Cap", 60},
                   {"CITTA", "Città", 140},
                   {"PROVINCIA", "Prov"},
                   {"PI", "P.Iva"},
                   {"CF", "Codice fiscale"},
                   {"DATANASCITA", "Nato il"},
                   {"LUOGONASCITA", "Luogo Nasc."},
                   {"TELEFONO", "Telefono"},
                   {"TELAB", "Tel.Ab."},
                   {"TELUFF", "Tel.Uff."},
                   {"TELCEL", "Tel.Cell."},
                   {"TELFAX", "Tel.Fax"},
                   {"NOTE", "Note"}});
}

void TPersoneForm::MostraRigaCorrente()
{
    // The base class goes first: it fills the browse fields from the row, and the birth date it
    // has written is then replaced below.
    TFormRegistro::MostraRigaCorrente();
    // Fields are read only when there is a current row; on an empty list the notes are cleared
    // instead of keeping those of the previous person.
    const bool riga = !ListaVuota() && !QueryLista()->Eof();
    MemoNote1->setPlainText(riga ? QueryLista()->FieldByName(QStringLiteral("NOTE")).AsString() : QString());
    // the date in the library's format rather than the engine's
    if (riga) {
        const IBField &d = QueryLista()->FieldByName(QStringLiteral("DATANASCITA"));
        EditDataNascita1->setText(d.IsNull() ? QString() : FormatiLibreria().DateToStr(d.AsDate()));
    }
}

// Each change of editing state starts with the flag down, so what uscitaCodiceFiscale() passed
// along for one person doesn't carry over to the next.
void TPersoneForm::DopoSettaggio(StatoEdit) { AvvisoPartitaIva = false; }

bool TPersoneForm::chiediCodice(QString &codice)
{
    // The data module proposes a code and the user may change it. An empty proposal means there is
    // none to offer, so the dialog isn't opened.
    MostraEsito(DataModule()->NuovoCodicePersone(codice));
    if (codice.isEmpty())
        return false;
    TQelIn1Form dlg(this);
    dlg.setWindowTitle(QStringLiteral("Inserisci nuovo codice"));
    dlg.setFont(QFont(QStringLiteral("Tahoma"), 10));
    dlg.Label1->setText(QStringLiteral("Impostare un valore:"));
    // The same 10 characters as LunghezzaCodice in configurazione(); the two must change together.
    dlg.Edit1->setMaxLength(10);
    dlg.Edit1->setText(codice);
    // The hook holds the dialog by reference, which works because the dialog outlives the modal
    // loop. It can refuse the closing, so a confirmed code has passed the checks of
    // QelIn1FormClose by the time ExecModal returns.
    dlg.OnClose = [this, &dlg] { return QelIn1FormClose(&dlg); };
    ExecModal(&dlg);
    // On a cancel codice still holds the proposal; the false result is what tells the caller to
    // ignore it.
    if (dlg.Risultato != 1)
        return false;
    codice = dlg.Edit1->text();
    return true;
}

bool TPersoneForm::QelIn1FormClose(TQelIn1Form *dialogo)
{
    // A cancel closes freely, whatever the field holds.
    if (dialogo->Risultato != 1)
        return true;
    const QString codice = dialogo->Edit1->text();
    QString avviso;
    // The first failing test gives the message, and the archive is asked last: an empty field or
    // "12A" is refused without a query.
    if (codice.isEmpty())
        avviso = QStringLiteral("Inserire un codice");
    else if (!FormatiLibreria().StrToInt(codice))
        avviso = QStringLiteral("Inserire un codice numerico valido");
    else if (RigaPresente(codice))
        avviso = QStringLiteral("Il codice inserito è già in uso");
    if (avviso.isEmpty())
        return true;
    return RifiutaCampo(dialogo->Edit1, avviso, dialogo);
}

int TPersoneForm::ClientiCollegati(const QString &codice)
{
    try {
        // A restarted transaction sees the cards saved by other users up to now; an older snapshot
        // could miss a link made since and let the person be deleted.
        RiavviaTransazione(Transazione2());
        return ClientiDellaPersona(Transazione2(), codice);
    } catch (const IBError &) {
        // unread: the deletion is refused rather than leave clients pointing at nothing
        return -1;
    }
}

bool TPersoneForm::eventFilter(QObject *o, QEvent *e)
{
    if (o == EditCf2 && e->type() == QEvent::FocusOut && StatoEditazione() != StatoEdit::Consultazione) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
        // Only a move made by the user, such as Tab or a click, starts the check. Switching
        // window, opening a menu and a setFocus() made by code, whose default reason is
        // OtherFocusReason, are left out; otherwise a message box taking the focus could start the
        // check again.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && motivo != Qt::OtherFocusReason)
            EseguiComando(this, [this] { uscitaCodiceFiscale(); });
    }
    // The event is passed on in every case, so the field still handles its own loss of focus.
    return TFormRegistro::eventFilter(o, e);
}

void TPersoneForm::uscitaCodiceFiscale()
{
    // A refused text brings the user back to the field. The flag handed over is the one
    // DopoSettaggio clears.
    if (!UscitaCodiceFiscale(EditCf2->text(), AvvisoPartitaIva, this))
        EditCf2->setFocus();
}

void AvviaPersoneForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    // The form is made through a function because it needs the data module pointer that
    // AvviaFinestra supplies. It has no parent, being a window of its own.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TPersoneForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
