#include "Ospite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "foundation/ApriDatabase.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

using namespace curavel;

namespace Ospite {

namespace {

QString leggiFile(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QSet<QString> tabelle(IBDatabase &db)
{
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0"};
    q.Open();
    QSet<QString> s;
    for (; !q.Eof(); q.Next())
        s << q.Fields(0).AsString();
    return s;
}

// Runs the statements of a script that concern the tables it lacks.
void creaMancanti(IBDatabase &db, const QString &script)
{
    const QSet<QString> presenti = tabelle(db);
    static const QRegularExpression tabella(R"(^\s*CREATE\s+TABLE\s+(\w+))", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression indice(R"(^\s*CREATE\s+(UNIQUE\s+)?INDEX\s+\w+\s+ON\s+(\w+))", QRegularExpression::CaseInsensitiveOption);
    QString scelte;
    for (QString s : script.split(';')) {
        QStringList righe;
        for (const QString &r : s.split('\n'))
            if (!r.trimmed().startsWith("--"))
                righe << r;
        s = righe.join('\n').trimmed();
        if (s.isEmpty())
            continue;
        QString nome;
        if (auto m = tabella.match(s); m.hasMatch())
            nome = m.captured(1).toUpper();
        else if (auto m = indice.match(s); m.hasMatch())
            nome = m.captured(2).toUpper();
        if (!nome.isEmpty() && !presenti.contains(nome))
            scelte += s + ";\n";
    }
    EseguiScriptSQL(db, scelte);
}

bool apriOCrea(IBDatabase &db, const QString &file)
{
    db.DatabaseName = file;
    if (QFileInfo::exists(file)) {
        db.Open();
        return false;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    db.Params = {"PAGE_SIZE 4096"};
    db.CreateDatabase();
    return true;
}

bool copia(const QString &da, const QString &a)
{
    const QFileInfo s(da), d(a);
    if (d.exists() && d.size() == s.size() && d.lastModified() >= s.lastModified())
        return true;
    QFile::remove(a);
    return QFile::copy(da, a);
}

void esegui(IBDatabase &db, const QString &sql, const QVariantList &valori)
{
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {sql};
    const QStringList nomi = q.NomiParametri();
    for (int i = 0; i < nomi.size(); ++i)
        q.SetParam(nomi[i], valori.value(i));
    q.ExecSQL();
    tr.Commit();
}

// The users database as the library reaches it: through the server that the
// dati.ini of its folder names (a workstation of a clinic with a server: the
// file is the server's, and this process may not open it on its own), else
// the file here, made when missing.
void apriUtenti(IBDatabase &db, const QString &cartella)
{
    if (!CartellaSuServer(cartella + "user/")) {
        apriOCrea(db, cartella + "user/user.fdb");
        return;
    }
    if (!ApriDatabaseArchivio(&db, cartella + "user/", "user.fdb", QString(), QString(), nullptr))
        throw IBError(QStringLiteral("Database utenti non raggiungibile: ") + db.DatabaseName, -901, {});
}

// The clinical-chart program's client table of the demo: two clients the
// registry lacks and two whose data differ from the registry's.
void preparaCartellaBrimo(IBDatabase &db, const QString &cartella)
{
    using T = TipoCampoParadox;
    auto a = [](const char *n, int l) { return CampoParadox{QString::fromLatin1(n), T::Alfa, l}; };
    const std::vector<CampoParadox> campi{
        a("Codice", 10), a("Cognome", 40), a("Nome", 30), {"DataDiNascita", T::Data, 4}, a("LuogoDiNascita", 40),
        a("Indirizzo", 40), a("Cap", 6), a("Localita", 40), a("Provincia", 2), a("CodiceFiscale", 16),
        a("TelAb", 15), a("TelUff", 15), a("TelCel", 15), a("TelFax", 15), {"Note", T::Memo, 20}, a("Sesso", 1),
        a("EMail", 64), a("Mail", 64)};
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {QStringLiteral("SELECT FIRST 2 CODICE, RAGSOC, CAP, CITTA FROM CLIENTI WHERE RAGSOC IS NOT NULL ORDER BY CODICE")};
    q.Open();
    std::vector<std::vector<QVariant>> righe;
    const QString telefoni[] = {QStringLiteral("0342 215566"), QStringLiteral("0342 610077")};
    for (int i = 0; !q.Eof() && i < 2; q.Next(), ++i) {
        const QStringList nome = q.FieldByName(QStringLiteral("RAGSOC")).AsString().replace(QChar(0xB4), QLatin1Char('\'')).split(QLatin1Char(' '));
        righe.push_back({q.FieldByName(QStringLiteral("CODICE")).AsString(), nome.value(0), nome.mid(1).join(QLatin1Char(' ')),
                         QVariant(), QVariant(), QVariant(), q.FieldByName(QStringLiteral("CAP")).AsString(),
                         q.FieldByName(QStringLiteral("CITTA")).AsString(), QVariant(), QVariant(), telefoni[i]});
    }
    q.Close();
    tr.Commit();
    righe.push_back({QStringLiteral("9000001"), QStringLiteral("Dell'Acqua"), QStringLiteral("Giovanni"),
                     QDate(1962, 4, 11), QStringLiteral("Morbegno"), QStringLiteral("Via Stelvio 18"),
                     QStringLiteral("23017"), QStringLiteral("Morbegno"), QStringLiteral("SO"),
                     QStringLiteral("DLLGNN62D11F712K"), QStringLiteral("0342 612345"), QVariant(),
                     QStringLiteral("338 1234567"), QVariant(), QStringLiteral("Paziente del servizio di cardiologia"),
                     QStringLiteral("M"), QStringLiteral("g.dellacqua@example.it")});
    righe.push_back({QStringLiteral("9000002"), QStringLiteral("Fumagalli"), QStringLiteral("Elena"),
                     QDate(1991, 9, 3), QStringLiteral("Sondrio"), QStringLiteral("Via Trieste 4"),
                     QStringLiteral("23100"), QStringLiteral("Sondrio"), QStringLiteral("SO"),
                     QStringLiteral("FMGLNE91P43I829U"), QVariant(), QVariant(), QStringLiteral("347 7654321"),
                     QVariant(), QVariant(), QStringLiteral("F")});
    QDir().mkpath(cartella + "STANDARD/CLIENTI");
    TabellaParadox::Crea(cartella + "STANDARD/CLIENTI/CLIENTI.DB", campi, 1, righe);
    esegui(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AttivaBrimo', '1')", {});
    esegui(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'DirectoryBrimo', :D)",
           {cartella});
}

// The data recovery's reference: the demo archive as another office kept it,
// with one appointment booked there after the copy, named in the settings.
void preparaRiferimento(const QString &archivio, const QString &riferimento)
{
    QFile::remove(riferimento);
    if (!QFile::copy(archivio, riferimento))
        return;
    IBDatabase rif;
    rif.DatabaseName = riferimento;
    rif.Open();
    // what the copy holds the archive holds too
    esegui(rif, "UPDATE LOGAGENDA SET ELABORATO = 1", {});
    QVariantList posto;
    {
        IBTransaction tr(nullptr, &rif);
        IBQuery q(nullptr, &rif, &tr);
        q.SQL = {QStringLiteral("SELECT FIRST 1 R.IDSCHEDA, R.ORA, R.CODICESTANZA FROM AGERIG R "
                                "JOIN AGETEST T ON T.ID = R.IDSCHEDA "
                                "WHERE T.CODICEPROFESSIONISTA = 'BIANCHI' AND R.DATA > CURRENT_DATE "
                                "AND R.CODICECLIENTE IS NULL ORDER BY R.DATA, R.ORA")};
        q.Open();
        if (!q.Eof())
            posto = {q.Fields(0).AsInteger(), q.Fields(1).Value(), q.Fields(2).AsInteger()};
        q.Close();
        // a client the recovery can match (by VAT number or fiscal code)
        q.SQL = {QStringLiteral("SELECT FIRST 1 CODICE FROM CLIENTI WHERE CF > '' OR PI > '' ORDER BY CODICE")};
        q.Open();
        if (q.Eof())
            posto.clear();
        else
            posto.prepend(q.Fields(0).AsString());
        q.Close();
        tr.Commit();
    }
    if (!posto.isEmpty())
        esegui(rif,
               "UPDATE AGERIG SET CODICEPRESTAZIONE = 'VISORT', CODICECLIENTE = :CLIENTE, "
               "COGNOMENOME = (SELECT RAGSOC FROM CLIENTI WHERE CODICE = :CLIENTE2), "
               "NOTE = 'Prenotata nell''altro studio', OPERATORE = 1, DATAULTIMAMODIFICA = CURRENT_DATE "
               "WHERE IDSCHEDA = :S AND ORA = :O AND CODICESTANZA = :C",
               {posto[0], posto[0], posto[1], posto[2], posto[3]});
    rif.Close();
}

} // namespace

bool TabelleOspite(const QString &cartella, QString *errore)
{
    try {
        IBDatabase db;
        apriUtenti(db, cartella);
        creaMancanti(db, leggiFile(cartella + "schema/utenti.sql"));
        return true;
    } catch (const IBError &e) {
        if (errore)
            *errore = e.Messaggio();
        return false;
    }
}

void RegistraFinestra(const QString &cartella, int finestra, const QString &descrizione)
{
    try {
        IBDatabase db;
        apriUtenti(db, cartella);
        esegui(db, "UPDATE OR INSERT INTO QUARLLOGFUNZ (IDFINESTRA, DESCRIZIONE) VALUES (:F, :D) MATCHING (IDFINESTRA)",
               {finestra, descrizione});
    } catch (const IBError &) {
        // the entry still opens its window; only the log row is missing
    }
}

bool PreparaDemo(const QString &sorgente, const QString &cartella, QString *errore)
{
    try {
        QDir().mkpath(cartella);
        for (const char *d : {"bin", "bin/Report", "temp", "dati", "firebird", "schema", "Grafica"})
            QDir().mkpath(cartella + d);
        bool ok = copia(sorgente + "curavel-host", cartella + "curavel-host");
        QFile::setPermissions(cartella + "curavel-host", QFile::permissions(sorgente + "curavel-host"));
        for (const QString &lib : QDir(sorgente).entryList({"lib*.so"}, QDir::Files))
            ok &= copia(sorgente + lib, cartella + lib);
        for (const char *sotto : {"firebird", "schema"})
            for (const QString &f : QDir(sorgente + sotto).entryList(QDir::Files))
                ok &= copia(sorgente + sotto + "/" + f, cartella + sotto + "/" + f);
        if (QDir(sorgente + "Report").exists())
            for (const QString &f : QDir(sorgente + "Report").entryList(QDir::Files))
                ok &= copia(sorgente + "Report/" + f, cartella + "bin/Report/" + f);
        if (!ok) {
            if (errore)
                *errore = "Copia dei file del programma non riuscita.";
            return false;
        }

        const QString archivio = cartella + "dati/archivio.fdb";
        bool creato = false;
        {
            IBDatabase db;
            db.DatabaseName = archivio;
            if (!QFileInfo::exists(archivio)) {
                db.Params = {"PAGE_SIZE 4096"};
                db.CreateDatabase();
                QStringList schemi = {"archivio.sql"};
                schemi << QDir(cartella + "schema").entryList({"archivio-*.sql"}, QDir::Files, QDir::Name);
                schemi << QDir(cartella + "schema").entryList({"demo*.sql"}, QDir::Files, QDir::Name);
                for (const QString &s : schemi)
                    EseguiScriptSQL(db, leggiFile(cartella + "schema/" + s));
                // the recommended services in an archive of their own, as a practice that shares them
                const QString consigliate = cartella + "dati/prestazconsigliate.fdb";
                if (!QFileInfo::exists(consigliate)) {
                    IBDatabase db3;
                    db3.DatabaseName = consigliate;
                    db3.Params = {"PAGE_SIZE 4096"};
                    db3.CreateDatabase();
                    for (const char *s : {"prestazconsigliate.sql", "prestazconsigliate-demo.sql"})
                        EseguiScriptSQL(db3, leggiFile(cartella + "schema/" + s));
                }
                // named but left off: their window is not built yet, and every print would say so
                esegui(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                           "'ArchivioPrestazConsigliate', :A)", {consigliate});
                try {
                    preparaCartellaBrimo(db, cartella + "brimo/");
                } catch (const ParadoxError &) {
                    // the demo goes on without the clinical-chart link
                }
                esegui(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                           "'DatabaseRifSincroDati', :R)", {cartella + "dati/riferimento.fdb"});
                creato = true;
            }
        }
        if (creato)
            preparaRiferimento(archivio, cartella + "dati/riferimento.fdb");

        const bool nuovo = !QFileInfo::exists(cartella + "user/user.fdb");
        if (!TabelleOspite(cartella, errore))
            return false;
        if (nuovo) {
            IBDatabase db;
            db.DatabaseName = cartella + "user/user.fdb";
            db.Open();
            esegui(db, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (1, 'DEMO', NULL, 'STUDIO DEMO')", {});
            const std::pair<const char *, QString> parametri[] = {
                {"Archivio Curavel", archivio},
                {"Directory bin", cartella + "bin/"},
                {"Directory tabelle temporanee", cartella + "temp/"},
                {"Directory di lavoro Curavel", cartella + "temp/"},
            };
            int progressivo = 1;
            for (const auto &[nome, valore] : parametri)
                esegui(db, "INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                           "VALUES ('1', 'STUDIO DEMO', :P, :V, :N)",
                       {QString::fromUtf8(nome), valore, progressivo++});
            esegui(db, "INSERT INTO QUARLLOGFUNZ (IDFINESTRA, DESCRIZIONE) VALUES (1, 'Finestra dimostrativa')", {});
        }
        return true;
    } catch (const IBError &e) {
        if (errore)
            *errore = e.Messaggio();
        return false;
    }
}

} // namespace Ospite
