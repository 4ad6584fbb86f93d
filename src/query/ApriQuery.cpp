// curavel-aree: finestre (the query tool's engine, which has no data target)
#include "query/ApriQuery.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "foundation/FinestraQuery.h"
#include "foundation/KitForm.h"
#include "foundation/RVMGrid.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "platform/UtenteDatabase.h"
#include "query/EsportaQuery.h"
#include "query/GraficoForm.h"
#include "query/ParametriQuery.h"
#include "query/QueryAffiancate.h"
#include "query/QueryForm.h"
#include "query/QuerySuccessive.h"
#include "query/StampaQuery.h"
#include "query/StoricoQuery.h"
#include "query/StrumentiCondizioni.h"
#include "query/TabelleCollegate.h"

namespace curavel {

namespace {
const QString kWindows = QStringLiteral("c:/windows");
const QString kPlimbar = QStringLiteral("plimbar.ini");
} // namespace

QString PercorsoLocale(const QString &percorso)
{
    QString p = percorso;
    p.replace('\\', '/');
    if (p.compare(kWindows + '/' + kPlimbar, Qt::CaseInsensitive) == 0)
        return FileIniQuery();
    const QString &windows = kWindows;
    if (p.compare(windows, Qt::CaseInsensitive) == 0)
        return CartellaProgramma();
    if (p.startsWith(windows + '/', Qt::CaseInsensitive))
        return CartellaProgramma() + p.mid(windows.size() + 1);
    return p;
}

QString LeggiIni(const QString &file, const QString &sezione, const QString &chiave, const QString &predefinito)
{
    const QString percorso = PercorsoLocale(file);
    if (percorso.isEmpty())
        return predefinito;
    if (percorso == FileIniQuery())
        return IniFile(percorso).ReadString(
            sezione, chiave, IniFile(CartellaProgramma() + kPlimbar).ReadString(sezione, chiave, predefinito));
    return IniFile(percorso).ReadString(sezione, chiave, predefinito);
}

void ApriQueryIB(const QString &tabella, IBTransaction *transazione, IBDatabase *db, const QString &cartellaBin,
                 const QString &cartellaLavoro, const QString &ditta, bool eseguiAllApertura)
{
    ApriQueryIBIni(tabella, transazione, db, cartellaBin, cartellaLavoro, ditta, eseguiAllApertura,
                   IniQueryPredefinito);
}

void ApriQueryIBIni(const QString &tabella, IBTransaction *transazione, IBDatabase *db, const QString &cartellaBin,
                    const QString &cartellaLavoro, const QString &ditta, bool eseguiAllApertura, const QString &fileIni)
{
    ApriQueryIBConnessione(tabella, transazione, db, cartellaBin, cartellaLavoro, ditta, eseguiAllApertura, fileIni, 0);
}

namespace {

// The caller's transaction parameters, read-only: the window only reads.
OpzioniTransazione sololettura(const IBTransaction *t)
{
    OpzioniTransazione o;
    if (t)
        for (OpzioneTransazione x : t->Params)
            if (x != OpzioneTransazione::Write && x != OpzioneTransazione::Read)
                o << x;
    if (o.isEmpty())
        o << OpzioneTransazione::Concurrency << OpzioneTransazione::NoWait;
    o << OpzioneTransazione::Read;
    return o;
}

// The parameters of the caller's connection with the reader's name in place
// of its user (and without a password: the engine of this process checks none).
QStringList parametriLettore(const QStringList &params)
{
    static const QRegularExpression chiave(QStringLiteral(R"(^\s*(\w+)\s*(=|\s))"));
    QStringList out{QStringLiteral("user_name=") + UtenteLetturaQuery};
    for (const QString &p : params) {
        const QString nome = chiave.match(p).captured(1).toLower();
        if (nome != QLatin1String("user_name") && nome != QLatin1String("user") && nome != QLatin1String("password"))
            out << p;
    }
    return out;
}

// SELECT for the reader on every table and view of the archive that lacks it
// (the tables made since the last window), granted by the caller's user in a
// transaction of its own on the caller's attachment.
void concediLettura(IBDatabase &db)
{
    TransazionePropria tr(nullptr, &db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::Write, OpzioneTransazione::NoWait};
    GuardiaScrittura scrittura(&tr, GuardiaScrittura::Fine::Chiudendo);
    QStringList mancanti;
    {
        IBQuery q(nullptr, &db, &tr);
        q.SQL = QStringList{QStringLiteral(
            "SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
            "AND NOT EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES P WHERE P.RDB$RELATION_NAME = "
            "R.RDB$RELATION_NAME AND P.RDB$USER = :UTENTE AND P.RDB$USER_TYPE = 8 "
            "AND P.RDB$PRIVILEGE = 'S' AND P.RDB$FIELD_NAME IS NULL)")};
        q.SetParam(QStringLiteral("UTENTE"), UtenteLetturaQuery);
        q.Open();
        for (; !q.Eof(); q.Next())
            mancanti << q.Fields(0).AsString();
    }
    for (QString t : mancanti) {
        IBQuery g(nullptr, &db, &tr);
        g.ParamCheck = false;
        g.SQL = QStringList{QStringLiteral("GRANT SELECT ON \"") + t.replace('"', QStringLiteral("\"\"")) +
                            QStringLiteral("\" TO USER ") + UtenteLetturaQuery};
        g.ExecSQL();
    }
    scrittura.Conferma();
}

bool tabellaEsiste(IBDatabase &db, IBTransaction &tr, const QString &tabella)
{
    IBQuery q(nullptr, &db, &tr);
    q.SQL = QStringList{QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TABELLA")};
    q.SetParam(QStringLiteral("TABELLA"), tabella);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

} // namespace

void ApriQueryIBConnessione(const QString &tabella, IBTransaction *transazione, IBDatabase *db,
                            const QString &cartellaBin, const QString &cartellaLavoro, const QString &ditta,
                            bool eseguiAllApertura, const QString &fileIni, int utente)
{
    if (!db)
        return;
    // a connection of the window's own, so that nothing of the caller's is touched
    IBDatabase privata;
    privata.DatabaseName = db->DatabaseName;
    privata.Params = db->Params;
    privata.SQLDialect = db->SQLDialect;
    privata.LoginPrompt = false;
    QString errore;
    // With the engine of this process the window reads as a user that may only
    // read: whatever its statements say, no row is written, no generator moves,
    // no routine runs. A server's users are its own (and the clinic's own user
    // owns the archive, with every right): there the statements are checked
    // (RischioScrittura) before they run.
    if (!NomeSuServer(db->DatabaseName)) {
        bool concessa = true;
        try {
            concediLettura(*db);
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            concessa = false;
            errore = e.Messaggio();
        }
        if (!concessa) {
            // curavel-aree: dialogo (opening a query asks what to open and says why it cannot)
            MessageDlg(QStringLiteral("Impossibile preparare la lettura dell'archivio per la Query:\r\n") + errore,
                       TipoMsg::Error, mbOK);
            return;
        }
        privata.Params = parametriLettore(db->Params);
    }
    TransazionePropria tr(nullptr, &privata);
    tr.Params = sololettura(transazione);
    privata.SetDefaultTransaction(&tr);
    try {
        privata.Open();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // curavel-aree: dialogo (opening a query asks what to open and says why it cannot)
        MessageDlg(QStringLiteral("Impossibile collegarsi all'archivio per la Query:\r\n") + e.Messaggio(),
                   TipoMsg::Error, mbOK);
        return;
    }
    try {
        tr.StartTransaction();
        if (!tabellaEsiste(privata, tr, tabella)) {
            // curavel-aree: dialogo (opening a query asks what to open and says why it cannot)
            MessageDlg(
                QStringLiteral("Attenzione: la tabella %1 non esiste nell'archivio: impossibile aprire la Query.")
                    .arg(tabella),
                TipoMsg::Warning, mbOK);
            return;
        }
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw;
        // curavel-aree: dialogo (opening a query asks what to open and says why it cannot)
        MessageDlg(QStringLiteral("Impossibile aprire la tabella %1 per la Query:\r\n").arg(tabella) + e.Messaggio(),
                   TipoMsg::Error, mbOK);
        return;
    }

    const QString windows = QStringLiteral("C:\\WINDOWS");
    // unnamed, the working folder is the account's own: the program's folder is root's
    const QString lavoro = ConSeparatore(
        PercorsoLocale(cartellaLavoro.isEmpty()
                           ? LeggiIni(fileIni, ditta, QStringLiteral("Directory di lavoro"), CartellaPropriaAccount())
                           : cartellaLavoro));
    const QString bin = ConSeparatore(PercorsoLocale(
        cartellaBin.isEmpty() ? LeggiIni(fileIni, ditta, QStringLiteral("Directory bin"), windows) : cartellaBin));

    TIBLQueryForm f(nullptr, tabella, bin, lavoro, ditta, &privata, utente, db->Params);
    f.Impostazioni().EseguiAllApertura = eseguiAllApertura;
    f.Impostazioni().FileIni = fileIni;
    // curavel-aree: dialogo (opening a query asks what to open and says why it cannot)
    ExecModal(&f);
}

namespace {

RispostaFinestraQuery finestraQuery(QWidget *owner, const RichiestaFinestraQuery &r)
{
    RispostaFinestraQuery risposta;
    if (!r.Tabella || !r.Tabella->Aperta()) {
        // curavel-aree: dialogo (opening a query asks what to open and says why it cannot)
        MessageDlg(QStringLiteral("Attenzione: la tabella non è aperta: impossibile aprire la Query."),
                   TipoMsg::Warning, mbOK, owner);
        return risposta;
    }
    TQelQueryForm f(owner, r.Tabella, r.CartellaLavoro, r.CartellaBin, r.NomeDitta);
    if (r.ConRitorna) {
        f.AggiungiRitorna(r.TestoRitornaQuery, [&] {
            const auto codice = f.ValoreRisposta(QStringLiteral("Codice"));
            if (codice)
                risposta.Codice = codice->toString();
            risposta.Ritorna = true;
            f.Chiudi();
        });
    }
    f.Stato().ModalitaStorico = r.Storico;
    f.Stato().Codice1Storico = r.ChiaveStorico1;
    f.Stato().Codice2Storico = r.ChiaveStorico2;
    f.Impostazioni().NumeroCampoCondizione = r.RigaCondizione;
    f.Impostazioni().CondizioneIniziale = r.Condizione;
    f.Impostazioni().EseguiAllApertura = r.EseguiAllAttivazione;
    f.Impostazioni().ApriSuUnRecord = r.UnRecordAllaVolta;
    f.Impostazioni().CartellaDati = r.CartellaTabelle;
    if (r.Dimensioni.isValid() && !r.Dimensioni.isEmpty()) {
        QSize dimensione = r.Dimensioni;
        if (QScreen *s = SchermoDi(f.parentWidget() ? f.parentWidget()->window() : &f))
            dimensione = dimensione.boundedTo(s->availableSize());
        f.resize(dimensione);
    }
    if (r.Centrata)
        CentraSulloSchermo(&f, f.parentWidget());
    // curavel-aree: dialogo (opening a query asks what to open and says why it cannot)
    ExecModal(&f);
    return risposta;
}

void queryGriglia(const TRichiestaQueryGriglia &r)
{
    ApriQueryIBConnessione(r.Tabella, r.Transazione, r.Database, r.DirectoryBin, r.DirectoryLavoro, r.NomeDitta,
                           r.Modo != 0, r.FileIni, r.Utente);
}

// installed when the library loads: the grids and the look-ups reach the windows however they were opened
[[maybe_unused]] const bool g_apritori = (InstallaApritoriQuery(), true);

} // namespace

void InstallaApritoriQuery()
{
    GestoreQueryGriglia() = queryGriglia;
    FinestraQuery() = finestraQuery;
    InstallaStrumentiCondizioni();
    InstallaStrumentiTabelle();
    InstallaStrumentiStampa();
    InstallaStrumentiReport();
    InstallaStrumentiStorico();
    InstallaStrumentiSuccessive();
    InstallaStrumentiEsporta();
    InstallaStrumentiAffiancate();
}

} // namespace curavel
