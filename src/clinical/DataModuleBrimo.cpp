/*
 * Copies the company parameters of the clinical-chart link into the context object, opens the main
 * archive, and then serves row locks, look-ups and the accounting check. The constructor must run
 * first, because the later methods read the settings it stored and the lock transactions it
 * created. Each lock method passes its own transaction to one shared routine, so a lock on one
 * table leaves those on the other two alone. Look-ups build a request text and hand it to a common
 * runner, which returns the chosen code through an output parameter.
 */
#include "clinical/DataModuleBrimo.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "foundation/ApriDatabase.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

namespace curavel {

namespace {

// company parameter, name in the context object's settings
const std::pair<const char *, ChiaveContesto> Parametri[] = {
    {"Archivio Curavel", ChiaveContesto::Archivio},
    {"Directory bin", ChiaveContesto::BinDir},
    {"Attiva contabilità", ChiaveContesto::AttivaContabilita},
    {"Directory contabilità", ChiaveContesto::ContabDir},
    {"Directory tabelle temporanee", ChiaveContesto::TabTempDir},
    {"Archivio Quarlo FB", ChiaveContesto::ContabArchivioFB},
    {"Standard Contabilità", ChiaveContesto::StandardContabilita},
    {"PercorsoImmagini", ChiaveContesto::PercorsoImm},
};

} // namespace

TDataModuleBrimo::TDataModuleBrimo(QObject *owner, TTabXForm **rifTabX) : QObject(owner), RifTabX(rifTabX)
{
    TTabXForm *t = TabX();
    const QString utente = QString::number(t->GetNumUser());
    // This has to come before the archive is opened: the connection below, and later the
    // accounting check, read these values back from the context object. The parameter names hold
    // accented letters, hence the conversion from UTF-8.
    for (const auto &[parametro, nome] : Parametri)
        t->Inserisci(QStringLiteral("PLX"), nome, QString(), t->CaricaParametro(QString::fromUtf8(parametro)),
                     QString(), QString(), QString(), QString(), utente);
    if (DatabaseRaggiungibile(t->GetV(ChiaveContesto::Archivio))) {
        // A main connection that is already open is kept, and apertura_ then stays as it was
        // built.
        if (!t->IBDatabase1()->Connected())
            apertura_ = t->ConnettiDatabase1(ChiaveContesto::Archivio);
    } else {
        apertura_ = Esito::Avviso(ArchivioCuravelNonTrovato(t->GetV(ChiaveContesto::Archivio)));
    }
    // Leaving here keeps the three transaction pointers null and the project and situation codes
    // at 0; blocca relies on that null to refuse locks.
    if (!t->IBDatabase1()->Connected())
        return;
    // One transaction for each table, because a lock lasts as long as its transaction: with a
    // shared one, releasing a B_RATE row would also release the B_PRESTAZ row. NoWait makes a row
    // held elsewhere fail at once instead of freezing the window.
    for (TransazionePropria **tr : {&Transaction_LockEseguito, &Transaction_LockBPrestaz, &Transaction_LockRate}) {
        *tr = new TransazionePropria(this, t->IBDatabase1());
        (*tr)->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        try {
            (*tr)->StartTransaction();
        } catch (const IBError &) {
            // started again by the first lock
        }
    }
    CodiceProgetto = 522;
    // Each situation equals its index, so Situazione[8] is 8; element 0 is skipped and stays 0.
    for (int i = 1; i < int(Situazione.size()); ++i)
        Situazione[size_t(i)] = i;
}

TDataModuleBrimo::~TDataModuleBrimo()
{
    // ending the lock transactions releases what is still held
    for (TransazionePropria *tr : {Transaction_LockEseguito, Transaction_LockBPrestaz, Transaction_LockRate})
        if (tr && tr->InTransaction()) {
            // Caught one by one, so a failed rollback neither escapes the destructor nor stops the
            // remaining transactions from being ended.
            try {
                // curavel-aree: fine (lock transactions released with the module)
                tr->Rollback();
            } catch (const IBError &) {
                // the engine drops a transaction that cannot end, and its locks with it
            }
        }
}

bool TDataModuleBrimo::blocca(TransazionePropria *tr, const char *tabella, const QString &id, bool bloccare)
{
    // Without a transaction nothing can be held, so a release (bloccare false) counts as done and
    // a lock request is refused.
    if (!tr)
        return !bloccare;
    try {
        // Restarting comes before the key is examined, so each call gives up the row held before,
        // even when the new lock then fails. At most one row per table is therefore held.
        RiavviaTransazione(tr);
    } catch (const IBError &) {
        // nothing can be held on a transaction that does not run
        return !bloccare;
    }
    // A release is complete with the restart; id is not looked at and may be empty.
    if (!bloccare)
        return true;
    bool numero = false;
    // Surrounding spaces are accepted, so " 42 " gives 42, while an empty text or "42a" leaves
    // numero false.
    const qint64 chiave = id.trimmed().toLongLong(&numero);
    if (!numero)
        return false;
    try {
        // The query is local, but the lock belongs to the transaction, which stays open after the
        // return. Committing here would lose the lock.
        IBQuery q(nullptr, tr->DefaultDatabase(), tr);
        // curavel-aree: nome (the chart's lock rows, by the table of the record guarded)
        q.SQL = {QStringLiteral("UPDATE %1 SET").arg(QLatin1String(tabella)), QStringLiteral("ID=ID"),
                 QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")};
        // Setting ID to itself changes no data, yet the engine treats it as an update and keeps
        // the row from other writers until the transaction ends.
        q.SetParam(QStringLiteral("ID"), chiave);
        q.ExecSQL();
        // no row: nobody else holds it either
        return true;
    } catch (const IBError &e) {
        // told as a row in use; any other reason goes to the log
        if (!e.ConflittoLock())
            qWarning().noquote() << "Blocco di un record Brimo non preso:" << e.Messaggio();
        return false;
    }
}

bool TDataModuleBrimo::CheckLockEseguito(const QString &id, bool b)
{
    return blocca(Transaction_LockEseguito, "B_ESEGUITO", id, b);
}
bool TDataModuleBrimo::CheckLockBPrestaz(const QString &id, bool b)
{
    return blocca(Transaction_LockBPrestaz, "B_PRESTAZ", id, b);
}
bool TDataModuleBrimo::CheckLockRate(const QString &id, bool b)
{
    return blocca(Transaction_LockRate, "B_RATE", id, b);
}

void TDataModuleBrimo::RicercaRVMForm(const QString &richiesta, QString &risultato)
{
    // The look-up methods build their request before this runs, so a caller may pass the same
    // variable as codice and risultato.
    risultato.clear();
    const QString r = EseguiRicercaRVM(TabX()->GetNumUser(), nullptr, richiesta, MancanzaLibreria::Avvisa);
    if (!r.isEmpty())
        risultato = r;
}

QString TDataModuleBrimo::RichiestaProfessionista(const QString &codice) const
{
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PROFESS");
    r.CodiceProgettoForm = r.CodiceProgetto = 522;
    r.SituazioneForm = 8;
    r.SituazioneRVMGrid = 9;
    r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("&1. Codice")},
                  {QStringLiteral("RAGSOC"), QStringLiteral("&2. Rag. Soc.")}};
    r.FocusIniziale = QStringLiteral("CODICE");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    // With a code given, the request also asks for that row as the starting position; an empty one
    // leaves this out.
    if (!codice.isEmpty())
        r.Posiziona = {{QStringLiteral("CODICE"), codice}};
    return r.Testo();
}

QString TDataModuleBrimo::RichiestaPrestaz(const QString &codiceProfessionista, const QString &codice) const
{
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PRESTAZ");
    r.CodiceProgettoForm = r.CodiceProgetto = 522;
    r.SituazioneForm = 14;
    r.SituazioneRVMGrid = 15;
    r.CampiRic = {{QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice")},
                  {QStringLiteral("DESCRIZIONE1"), QStringLiteral("Descrizione 1")},
                  {QStringLiteral("DESCRIZIONE2"), QStringLiteral("Descrizione 2")}};
    r.FocusIniziale = QStringLiteral("CODICEPRESTAZIONE");
    r.CampiRitorno = {QStringLiteral("CODICEPRESTAZIONE")};
    // Restricts the list to the services of one professional, and is set even when
    // codiceProfessionista is empty.
    r.FiltroValori = {codiceProfessionista};
    r.CampoFiltro = QStringLiteral("CODICEPROFESSIONISTA");
    if (!codice.isEmpty())
        r.Posiziona = {{QStringLiteral("CODICEPRESTAZIONE"), codice}};
    return r.Testo();
}

QString TDataModuleBrimo::RichiestaPagamento(const QString &codice) const
{
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PAGAMENT");
    // Names the parameter of the accounting archive, the same one the constructor stores as
    // ContabArchivioFB; the other two requests leave this field unset.
    r.ParametroArchivio = QStringLiteral("Archivio Quarlo FB");
    r.CodiceProgettoForm = r.CodiceProgetto = 522;
    r.SituazioneForm = 18;
    r.SituazioneRVMGrid = 19;
    r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                  {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")}};
    r.FocusIniziale = QStringLiteral("CODICE");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    if (!codice.isEmpty())
        r.Posiziona = {{QStringLiteral("CODICE"), codice}};
    return r.Testo();
}

void TDataModuleBrimo::RicercaProfessionista(const QString &codice, QString &risultato)
{
    RicercaRVMForm(RichiestaProfessionista(codice), risultato);
}

void TDataModuleBrimo::RicercaPrestaz(const QString &codiceProfessionista, const QString &codice, QString &risultato)
{
    RicercaRVMForm(RichiestaPrestaz(codiceProfessionista, codice), risultato);
}

void TDataModuleBrimo::RicercaPagamento(const QString &codice, QString &risultato)
{
    RicercaRVMForm(RichiestaPagamento(codice), risultato);
}

// The checks run from the switch to the folder, the standard and the archive, and the first that
// fails decides the warning shown.
Esito TDataModuleBrimo::CheckCollegamentoContabilita()
{
    TTabXForm *t = TabX();
    auto rifiuto = [](const QString &testo) { return Esito::Avviso(testo); };
    if (t->GetV(ChiaveContesto::AttivaContabilita) != QLatin1String("Si"))
        return rifiuto(QStringLiteral("Collegamento con la contabilità non abilitato"));
    // the accounting program names its folder the Windows way
    const QString cartella = PercorsoParadox(t->GetV(ChiaveContesto::ContabDir));
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir())
        return rifiuto(QStringLiteral("La directory contabilità non è stata trovata"));
    if (t->GetV(ChiaveContesto::StandardContabilita) != QLatin1String("FB"))
        return rifiuto(QStringLiteral(
            "Lo standard contabilità impostato non è FB. Le fatture sono accessibili solo in modalità FB"));
    if (!DatabaseRaggiungibile(t->GetV(ChiaveContesto::ContabArchivioFB)))
        return rifiuto(QStringLiteral("L'archivio Quarlo FB non è stato trovato"));
    // Closed only after every check has passed, so a refusal leaves the current accounting
    // connection as it was. From here on the old connection is gone, even if the new one fails.
    t->IBDatabase5()->Close();
    // a connection that failed says why, and is no link
    return t->ConnettiDatabase5(ChiaveContesto::ContabArchivioFB);
}

} // namespace curavel
