// The agenda through a Firebird server on loopback beside the same through the
// engine in this process, in one run: opening the agenda on a day, and moving
// to the next day. The server is Debian's, started for the run by
// scripts/server-firebird.sh and stopped at its end.
//
// The archive (20 agenda professionals, two years of day sheets, about
// 400,000 time rows) is generated once under /tmp/curavel-server-bench and
// copied into two program folders: "locale", opened in this process, and
// "server", whose folders' dati.ini name the server. Delete the folder to
// build it again.
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_server
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>
#include <firebird/Interface.h>
#include <ibase.h>

#include "AvvioBench.h"

#include "agenda/AgendaForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

using namespace curavel;

namespace {

constexpr int professionisti = 20;
const int righePerScheda = Dimensione(32, nullptr, 1);
// a short run's small archive kept apart from the measures' one
const QString cartella = BenchBreve() ? "/tmp/curavel-server-bench-breve/" : "/tmp/curavel-server-bench/";
const QString script = QDir::cleanPath(QStringLiteral(CURAVEL_SCHEMA_DIR) + "/../scripts/server-firebird.sh");

enum Modo { Locale, Server };
const char *const nomeModo[] = {"locale", "server"};

QDate primoGiorno() { return QDate::currentDate().addYears(-1); }

// The day the benchmarks open: a Monday well inside the two years.
QDate giornoMisurato()
{
    QDate d = QDate::currentDate().addDays(-200);
    while (d.dayOfWeek() != 1)
        d = d.addDays(1);
    return d;
}

// Forced writes off while the rows are generated, on again for the measures,
// as a real archive has them.
void scrittureForzate(const QString &file, bool si)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    IStatus *stato = master->getStatus();
    ThrowStatusWrapper st(stato);
    IProvider *prov = master->getDispatcher();
    IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertInt(&st, isc_dpb_force_write, si ? 1 : 0);
    const QByteArray nome = QFile::encodeName(file);
    IAttachment *att = prov->attachDatabase(&st, nome.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    att->detach(&st);
    dpb->dispose();
    prov->release();
    stato->dispose();
}

void creaArchivio(const QString &file)
{
    {
        IBDatabase db;
        db.DatabaseName = file;
        db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
        CreaDatabase(db);
    }
    scrittureForzate(file, false);
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    EseguiScriptSQL(db, schema("archivio.sql"));
    for (const QString &s :
         QDir(QStringLiteral(CURAVEL_SCHEMA_DIR)).entryList({"archivio-*.sql"}, QDir::Files, QDir::Name))
        EseguiScriptSQL(db, schema(s));
    // generated rows are not operators' changes: no log, no timestamps
    esegui(db, "ALTER TRIGGER AGERIG_LOG INACTIVE");
    esegui(db, "ALTER TRIGGER AGERIG_BI INACTIVE");

    TransazionePropria tr(nullptr, &db);
    tr.StartTransaction();
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES (:C, :D, 15)"};
    for (int p = 1; p <= professionisti; ++p) {
        q.SetParam("C", QString("P%1").arg(p, 2, 10, QChar('0')));
        q.SetParam("D", QString("Professionista %1").arg(p));
        q.ExecSQL();
    }
    q.SQL = {"INSERT INTO CLIENTI (CODICE, RAGSOC, DATIINCOMPLETI) VALUES (:C, :R, '0')"};
    for (int c = 1; c <= 5000; ++c) {
        q.SetParam("C", QString("%1").arg(c, 6, 10, QChar('0')));
        q.SetParam("R", QString("CLIENTE %1").arg(c));
        q.ExecSQL();
    }
    IBQuery scheda(nullptr, &db, &tr);
    scheda.SQL = {
        "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO, STATUS) VALUES (:ID, :DATA, :P, 15, 0)"};
    IBQuery riga(nullptr, &db, &tr);
    riga.SQL = {"INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE,",
                "COGNOMENOME, NOTE, OPERATORE) VALUES (:IDSCHEDA, :ORA, 0, :DATA, :PRESTAZIONE, :CLIENTE,",
                ":NOME, :NOTE, 1)"};
    int righe = 0, id = 0;
    for (QDate d = primoGiorno(); d < primoGiorno().addYears(2); d = d.addDays(1)) {
        if (d.dayOfWeek() == 7)
            continue;
        for (int p = 1; p <= professionisti; ++p) {
            scheda.SetParam("ID", ++id);
            scheda.SetParam("DATA", d);
            scheda.SetParam("P", QString("P%1").arg(p, 2, 10, QChar('0')));
            scheda.ExecSQL();
            for (int k = 0; k < righePerScheda; ++k, ++righe) {
                const bool occupata = (righe * 7) % 10 < 6;
                riga.SetParam("IDSCHEDA", id);
                riga.SetParam("ORA", QTime(8, 0).addSecs(k * 15 * 60));
                riga.SetParam("DATA", d);
                riga.SetParam("PRESTAZIONE", occupata ? QVariant("VISITA") : QVariant());
                riga.SetParam("CLIENTE",
                              occupata ? QVariant(QString("%1").arg(righe % 5000 + 1, 6, 10, QChar('0'))) : QVariant());
                riga.SetParam("NOME", occupata ? QVariant("CLIENTE " + QString::number(righe % 5000 + 1)) : QVariant());
                riga.SetParam("NOTE", righe % 11 == 0 ? QVariant("controllo++") : QVariant());
                riga.ExecSQL();
            }
        }
    }
    q.SQL = {QString("SET GENERATOR IDAGETESTCOUNTER TO %1").arg(id)};
    q.ExecSQL();
    tr.Commit();
    esegui(db, "ALTER TRIGGER AGERIG_LOG ACTIVE");
    esegui(db, "ALTER TRIGGER AGERIG_BI ACTIVE");
    for (const char *indice : {"PK_AGETEST", "AGETEST_DATA_PROF", "AGETEST_PROF", "PK_AGERIG", "AGERIG_CLIENTE",
                               "AGERIG_DATA", "PK_CLIENTI"})
        esegui(db, QString("SET STATISTICS INDEX %1").arg(QString::fromLatin1(indice)));
    db.Close();
    scrittureForzate(file, true);
    std::fprintf(stderr, "archivio generato: %d righe, %d schede\n", righe, id);
}

// A program folder over its own copy of the archive; with a server, both its
// folders' dati.ini name it (by alias: the full path on the server).
void preparaCartella(Modo modo, const QString &archivio, const QString &server)
{
    const QString programma = cartella + nomeModo[modo] + "/";
    for (const char *c : {"bin", "temp", "user", "dati"})
        QDir().mkpath(programma + c);
    const QString copia = programma + "dati/agenda.fdb";
    const QString utenti = programma + "user/user.fdb";
    if (!QFileInfo::exists(copia))
        QFile::copy(archivio, copia);
    if (!QFileInfo::exists(utenti)) {
        IBDatabase u;
        u.DatabaseName = utenti;
        u.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
        CreaDatabase(u);
        EseguiScriptSQL(u, schema("utenti.sql"));
        esegui(u, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (1, 'BENCH', 'STUDIO')");
        const std::pair<const char *, QString> parametri[] = {{"Archivio Curavel", copia},
                                                              {"Directory bin", programma + "bin/"},
                                                              {"Directory tabelle temporanee", programma + "temp/"}};
        int n = 1;
        for (const auto &[nome, valore] : parametri)
            esegui(u, QString("INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                              "VALUES ('1', 'STUDIO', '%1', '%2', %3)")
                          .arg(QString::fromUtf8(nome), valore)
                          .arg(n++));
    }
    if (modo == Server)
        for (const auto &[sotto, file] : {std::pair{"user/", utenti}, {"dati/", copia}}) {
            IniFile ini(programma + sotto + "dati.ini");
            ini.WriteString("CONFIG", "Nome Server", server);
            ini.WriteString("CONFIG", "Alias", file);
        }
}

QString g_cartellaServer;

void fermaServer()
{
    if (g_cartellaServer.isEmpty())
        return;
    const QByteArray comando =
        "bash '" + QFile::encodeName(script) + "' ferma '" + QFile::encodeName(g_cartellaServer) + "' >/dev/null";
    [[maybe_unused]] const int esito = std::system(comando.constData());
    g_cartellaServer.clear();
}

void prepara()
{
    const QString archivio = cartella + "agenda.fdb";
    if (!QFileInfo::exists(archivio)) {
        QDir().mkpath(cartella);
        QFile::remove(archivio + ".in-corso");
        creaArchivio(archivio + ".in-corso");
        QFile::rename(archivio + ".in-corso", archivio);
    }
    // a password of this run, in the setting the library reads it from
    QString password = "bench-";
    for (int i = 0; i < 12; ++i)
        password += QChar('a' + QRandomGenerator::system()->bounded(26));
    qputenv("ISC_PASSWORD", password.toUtf8());
    g_cartellaServer = cartella + "server-firebird";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("bash",
            {script, "avvia", g_cartellaServer, "--legato-a", QString::number(QCoreApplication::applicationPid())});
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "server non avviato: %s\n", p.readAll().constData());
        std::exit(1);
    }
    std::atexit(fermaServer);
    QFile porta(g_cartellaServer + "/porta");
    porta.open(QIODevice::ReadOnly);
    const QString server = "127.0.0.1/" + QString::fromLatin1(porta.readAll()).trimmed();
    preparaCartella(Locale, archivio, server);
    preparaCartella(Server, archivio, server);
}

// The window's context of user 1 in the folder of the mode; its archive
// checked to be reached the way the mode says.
struct Contesto {
    std::unique_ptr<ContestoFinestra> c;
    Contesto(Modo modo, benchmark::State &state)
    {
        ImpostaCartellaProgramma(cartella + nomeModo[modo] + "/");
        FormatiLibreria().ImpostaFormatiLibreria();
        c = std::make_unique<ContestoFinestra>(1);
        IBDatabase *db = (*c->CellaTabX)->IBDatabase1();
        if (!db->Connected()) {
            state.SkipWithError("archivio non aperto");
            return;
        }
        TransazionePropria tr(nullptr, db);
        IBQuery q(nullptr, db, &tr);
        q.SQL = {"SELECT RDB$GET_CONTEXT('SYSTEM', 'NETWORK_PROTOCOL') FROM RDB$DATABASE"};
        q.Open();
        if (q.Fields(0).AsString().isEmpty() != (modo == Locale))
            state.SkipWithError("archivio non raggiunto come il modo chiede");
    }
};

// The whole window on the day: built, initialised, positioned, painted once.
void BM_Agenda_ApreGiorno(benchmark::State &state, Modo modo)
{
    Contesto contesto(modo, state);
    if (state.error_occurred())
        return;
    const QString giorno = FormatiLibreria().DateToStr(giornoMisurato());
    for (auto _ : state) {
        TAgendaForm f(nullptr, contesto.c->CellaDataModule);
        f.Posiziona(giorno, QString(), QString());
        benchmark::DoNotOptimize(f.findChild<QTableView *>(QStringLiteral("GridDettagli"))->grab());
    }
}
BENCHMARK_CAPTURE(BM_Agenda_ApreGiorno, Locale, Locale)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);
BENCHMARK_CAPTURE(BM_Agenda_ApreGiorno, Server, Server)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// "&2. G. Succ." and "&1. G. Prec." in turn on an open window.
void BM_Agenda_GiornoSuccessivo(benchmark::State &state, Modo modo)
{
    Contesto contesto(modo, state);
    if (state.error_occurred())
        return;
    TAgendaForm f(nullptr, contesto.c->CellaDataModule);
    f.Posiziona(FormatiLibreria().DateToStr(giornoMisurato()), QString(), QString());
    auto *successivo = f.findChild<QPushButton *>(QStringLiteral("ButtonGiornoSucc"));
    auto *precedente = f.findChild<QPushButton *>(QStringLiteral("ButtonGiornoPrec"));
    bool avanti = true;
    for (auto _ : state) {
        (avanti ? successivo : precedente)->click();
        avanti = !avanti;
    }
}
BENCHMARK_CAPTURE(BM_Agenda_GiornoSuccessivo, Locale, Locale)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);
BENCHMARK_CAPTURE(BM_Agenda_GiornoSuccessivo, Server, Server)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara, fermaServer); }
