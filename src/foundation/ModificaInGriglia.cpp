/*
 * Lets the rows of a grid be added, changed and deleted inside a separate transaction, which the
 * operator saves or undoes as a whole. The grid's query must be bound to Transazione(), because
 * edit() throws for another one. The save button carries the state: its "Tag" property is 1, with
 * the red icon, while changes wait, and 0, with the green one, once they are saved or undone.
 * ChiudiTransazione confirms the writes and AggiornaTabella reopens the list on a restarted
 * transaction; insertion, deletion and refresh are built from these two.
 */
#include "foundation/ModificaInGriglia.h"

#include <QAbstractButton>
#include <QIcon>
#include <ibase.h>

#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "foundation/TabelleModificabili.h"
#include "platform/Dialoghi.h"

namespace curavel {

namespace {

// The table is taken from the first column, which therefore has to come straight from the table
// being edited; an expression has no relation to give.
QString tabellaDellaGriglia(IBQuery *ds) { return ds->FieldCount() ? ds->Colonne()[0].relazione : QString(); }
// A null button, or one without the property, reads as 0, so Annulla and Chiudi then do nothing.
int statoTasto(QAbstractButton *b) { return b ? b->property("Tag").toInt() : 0; }

// Why the engine refused a change of a row that no other transaction holds,
// in the operator's words; a lost server goes on to the window's command
// wrapper, which says it.
QString causa(const IBError &e)
{
    // The callers run this inside their catch blocks while building the message, so the exception
    // leaves them before a dialog of theirs appears.
    if (e.ServerNonRaggiungibile())
        throw e;
    if (e.HaCodice(isc_foreign_key))
        return QStringLiteral("è collegato ad altri dati dell'archivio, che lo usano ancora.");
    return QStringLiteral("l'archivio ha rifiutato l'operazione.\r\n") + e.Messaggio();
}

} // namespace

ModificaInGriglia::ModificaInGriglia(TTabXForm *contesto, IBDatabase *archivio)
    : contesto_(contesto),
      edit_(std::make_unique<TransazionePropria>(nullptr, archivio ? archivio : contesto->IBDatabase1()))
{
    // Concurrency gives the list a fixed picture of the data, so other users' changes appear only
    // after a restart. With NoWait a row held elsewhere fails at once and does not block the
    // window; the ConflittoLock tests below rely on that.
    edit_->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    // a context without the program's folders has no glyphs
    if (contesto_->Modalita() != 3) {
        FileVerde = contesto_->CartellaHost() + "Grafica/Verde.bmp";
        FileRosso = contesto_->CartellaHost() + "Grafica/Rosso.bmp";
    }
}

void ModificaInGriglia::impostaTasto(QAbstractButton *salva, bool rosso)
{
    if (!salva)
        return;
    salva->setProperty("Tag", rosso ? 1 : 0);
    salva->setIcon(QIcon(rosso ? FileRosso : FileVerde));
}

// ---------------------------------------------------------------- generators

bool ModificaInGriglia::CheckGeneratore(IBQuery *dataSet, const QString &nome)
{
    return GeneratorePresente(dataSet->Database(), dataSet->Transaction(), nome);
}

bool ModificaInGriglia::CreaGeneratore(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                                       const QString &nome)
{
    try {
        CreaGeneratoreArchivio(dataSet->Database(), dataSet->Transaction(), nome);
        // The generator is made in the grid's own transaction, so edits pending there are
        // confirmed with it. After a failure this step is skipped, and the list and the button
        // stay as they were.
        ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
        return true;
    } catch (const IBError &) {
        return false;
    }
}

bool ModificaInGriglia::SetGeneratore(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                                      const QString &nome, qint64 valore)
{
    bool ok = true;
    try {
        PortaGeneratore(dataSet->Database(), dataSet->Transaction(), nome, valore);
    } catch (const IBError &) {
        ok = false;
    }
    // Runs after a failure too, so the list is refreshed in both cases and only the result tells
    // them apart. It stands outside the try, so an error from the closing goes to the caller.
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    return ok;
}

void ModificaInGriglia::NuovoIntSuLast(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva)
{
    // Pending edits are saved and the list read again first, so that Last looks at the rows as
    // they are now.
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    dataSet->Last();
    // The list must be sorted by its first field in ascending order: a last key of 41 gives 42,
    // and an empty list gives 1.
    const qint64 valore = dataSet->IsEmpty() ? 1 : dataSet->Fields(0).AsInt64() + 1;
    InserisciChiaveIntera(dataSet, tabellaDellaGriglia(dataSet), valore);
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
}

void ModificaInGriglia::NuovoIntSuMax(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                                      const QString &tabella)
{
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    // The table is named by the caller and not taken from the grid's first column, so this also
    // works when that column belongs elsewhere.
    InserisciChiaveIntera(dataSet, tabella, ChiaveSuccessivaSuMassimo(dataSet, tabella));
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
}

void ModificaInGriglia::NuovoIntSuGeneratore(IBQuery *dataSet, int &bookmark, bool &bookmarkValido,
                                             QAbstractButton *salva, const QString &tabella, const QString &generatore)
{
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    InserisciChiaveDaGeneratore(dataSet, tabella, generatore);
    dataSet->Open();
    dataSet->Last();
    // Unlike the other insertions, this one is not closed at the end: the row stays pending and
    // the red button lets Annulla take it back.
    impostaTasto(salva, true);
}

void ModificaInGriglia::NuovoIntSuGenSQL(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                                         const QString &tabella, const QString &generatore)
{
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    // the table text follows "INSERT " as given: "INTO T" or a bare name both work
    QString t = tabella.trimmed();
    // The space is part of the prefix, so "INTO CLIENTI" becomes "CLIENTI" while a table called
    // INTOLLERANZE keeps its name.
    if (t.startsWith("INTO ", Qt::CaseInsensitive))
        t = t.mid(5).trimmed();
    InserisciChiaveDaGeneratore(dataSet, t, generatore);
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    dataSet->First();
}

// ---------------------------------------------------------------- the edit

ModificaInGriglia::~ModificaInGriglia() = default;

IBTransaction *ModificaInGriglia::Transazione() const { return edit_.get(); }

TransazionePropria *ModificaInGriglia::edit(IBQuery *dataSet) const
{
    // A mistake in how the window was set up, not an engine refusal: it is no IBError, so the
    // catch blocks here let it through.
    if (dataSet->Transaction() != edit_.get())
        throw std::logic_error("griglia non legata alla transazione della modifica");
    return edit_.get();
}

void ModificaInGriglia::AggiornaTabella(IBQuery *dataSet, int bookmark, bool vaiAlBookmark)
{
    // The order matters: the query closes before its transaction restarts, and opens after it to
    // read the new picture. The restart drops unconfirmed writes, so callers that want to keep
    // them go through ChiudiTransazione first.
    dataSet->Close();
    RiavviaTransazione(edit(dataSet));
    dataSet->Open();
    // The bookmark is a position and not a key: if rows before it came or went, it lands on a
    // different record.
    if (vaiAlBookmark)
        dataSet->MoveTo(bookmark);
}

void ModificaInGriglia::ChiudiTransazione(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva)
{
    if (dataSet->Active()) {
        // RecNo counts from 1 and MoveTo from 0, so record 5 is kept as 4.
        bookmark = dataSet->RecNo() - 1;
        bookmarkValido = true;
    } else {
        bookmarkValido = false;
    }
    // what the grid's edits and the routines wrote, kept as one; the window's lists stay open
    GuardiaScrittura salvataggio(edit(dataSet));
    salvataggio.Conferma();
    // Reached only when the confirmation succeeds; an exception from it leaves the button red.
    impostaTasto(salva, false);
}

void ModificaInGriglia::ChiudiTransEAggiorna(IBQuery *dataSet, int &bookmark, bool &bookmarkValido,
                                             QAbstractButton *salva)
{
    // This call sets the bookmark and its flag, and the next one uses them. A query that was
    // closed clears the flag, so its list opens without being moved.
    ChiudiTransazione(dataSet, bookmark, bookmarkValido, salva);
    AggiornaTabella(dataSet, bookmark, bookmarkValido);
}

void ModificaInGriglia::Annulla(IBQuery *dataSet, int &, bool &, QAbstractButton *salva)
{
    if (statoTasto(salva) != 1)
        return;
    if (MessageDlg("Conferma l'annullamento delle modifiche apportate?", TipoMsg::Confirmation, mbYesNo) != mrYes)
        return;
    impostaTasto(salva, false);
    // The restart itself is the undo; the list then opens without going back to the former row.
    AggiornaTabella(dataSet, 0, false);
}

bool ModificaInGriglia::Elimina(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva)
{
    // Field, table and key value are noted before the refresh, because afterwards the current row
    // may be another one.
    const QString campo = dataSet->FieldCount() ? dataSet->Colonne()[0].nome : QString();
    const QString tabella = tabellaDellaGriglia(dataSet);
    const QVariant valore = dataSet->FieldCount() ? dataSet->Fields(0).Value() : QVariant();
    AggiornaTabella(dataSet, dataSet->RecNo() - 1, true);
    if (dataSet->IsEmpty()) {
        MessageDlg("La tabella è vuota", TipoMsg::Information, mbOK);
        return false;
    }
    if (MessageDlg("Conferma la cacellazione del record?", TipoMsg::Confirmation, mbYesNo) != mrYes)
        return false;
    // The question may have stayed open for a while, so the data is read again and the record is
    // looked up by its key value, not by its position.
    AggiornaTabella(dataSet, 0, false);
    if (!dataSet->Locate({campo}, {valore})) {
        MessageDlg("Questo record è già stato cancellato da un altro utente in un'altra sessione di lavoro",
                   TipoMsg::Warning, mbOK);
        return false;
    }
    try {
        EliminaRigaTabella(dataSet, tabella, campo, valore);
        // Deletion is confirmed straight away and does not wait for the save button. The list then
        // reopens without using the bookmark, whose row may be gone.
        ChiudiTransazione(dataSet, bookmark, bookmarkValido, salva);
        AggiornaTabella(dataSet, 0, false);
        return true;
    } catch (const IBError &e) {
        if (e.ConflittoLock())
            MessageDlg("Impossibile cancellare questo record, altri utenti stanno lavorando su questo record.",
                       TipoMsg::Warning, mbOK);
        else
            MessageDlg("Impossibile cancellare questo record: " + causa(e), TipoMsg::Error, mbOK);
        return false;
    }
}

void ModificaInGriglia::Azzera(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                               const QString &tabella)
{
    if (MessageDlg("Confermare l'azzeramento della tabella?", TipoMsg::Confirmation, mbYesNo) != mrYes)
        return;
    try {
        // The restart makes the emptying work on the table as it is now, not on the picture taken
        // when the list was opened.
        AggiornaTabella(dataSet, 0, false);
        SvuotaTabella(dataSet, tabella);
        ChiudiTransazione(dataSet, bookmark, bookmarkValido, salva);
        AggiornaTabella(dataSet, 0, false);
    } catch (const IBError &e) {
        MessageDlg(e.ConflittoLock() ? QStringLiteral("Impossibile azzerare la tabella!")
                                     : "Impossibile azzerare la tabella: " + causa(e),
                   TipoMsg::Error, mbOK);
    }
}

void ModificaInGriglia::Chiudi(IBQuery *dataSet, QAbstractButton *salva)
{
    if (statoTasto(salva) != 1)
        return;
    if (MessageDlg("Salvare le modifiche apportate?", TipoMsg::Confirmation, mbYesNo) == mrNo) {
        // Only a No undoes the writes; another answer leaves the transaction as it stands.
        if (TransazionePropria *t = edit(dataSet); t->InTransaction())
            RiavviaTransazione(t);
    }
}

void ModificaInGriglia::AggiornamentoDaPulsante(IBQuery *dataSet, int &bookmark, bool &bookmarkValido,
                                                QAbstractButton *salva)
{
    if (statoTasto(salva) == 1) {
        if (MessageDlg("Attenzione: sono state fatte delle modifiche che non sono state ancora salvate. Prima di "
                       "aggiornare la griglia si desidera salvare gli aggiornamenti?",
                       TipoMsg::Confirmation, mbYesNo) == mrYes) {
            impostaTasto(salva, false);
        } else {
            // The pending writes are dropped here, so the common closing below has nothing of them
            // left to confirm; after a Yes that same closing saves them.
            RiavviaTransazione(edit(dataSet));
        }
    }
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
}

bool ModificaInGriglia::EventoBeforeEditDataSet(IBQuery *dataSet, QAbstractButton *salva, const QString &tabella)
{
    try {
        // The row is locked before typing starts, so a conflict shows up now and not at the save.
        // An answer of false tells the caller not to begin the edit.
        BloccaRigaTabella(dataSet, tabella);
    } catch (const IBError &e) {
        if (!e.ConflittoLock()) {
            MessageDlg("Impossibile modificare questo record: " + causa(e), TipoMsg::Error, mbOK);
            return false;
        }
        MessageDlg("Attenzione: altri utenti stanno lavorando su questo record. Provare ad aggiornare la griglia. "
                   "Nel caso in cui questo messaggio riapparisse, provare ad editare il record in un secondo momento.",
                   TipoMsg::Warning, mbOK);
        return false;
    }
    // The button turns red as soon as the lock is held, even before a value changes, because the
    // transaction now has something to close.
    impostaTasto(salva, true);
    return true;
}

// ---------------------------------------------------------------- printing

void ModificaInGriglia::LanciaStampaConDll(const QString &titolo, const QString &nomeReport, IBQuery *dataSet)
{
    contesto_->SetV(ChiaveContesto::TitoloStampa, titolo);
    contesto_->SetV(ChiaveContesto::NomeReport, nomeReport);
    // The data set travels to the report library as one per-user table of texts.
    TRichiestaStampa stampa(contesto_);
    stampa.TabellaUnica = true;
    stampa.TitoloStampa = titolo;
    stampa.NomeFileReport = nomeReport;
    // Columns and values are both listed in field order, which is what matches them. Each value
    // travels as text and is cut to the 1000 characters declared here.
    for (const QString &c : dataSet->NomiCampi())
        stampa.ColonneRighe << IdentificatoreSQL(c) + " VARCHAR(1000)";
    // The loop reads the whole list into memory and leaves the query past its last row, so a
    // caller that needs the former position has to note it beforehand.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        QVariantList riga;
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            riga << dataSet->Fields(i).AsString().left(1000);
        stampa.Righe.push_back(riga);
    }
    stampa.DettaglioErrore = true;
    stampa.Esegui();
}

} // namespace curavel
