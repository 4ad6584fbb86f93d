// The agenda over an archive of 1,000,000 time rows: 20 agenda professionals,
// five years of day sheets. Opening the agenda on a day and moving to the next
// day, each beside the bare indexed SELECTs that read the same rows.
//
// The archive is generated once (a prepared insert in one transaction) and
// kept under /tmp/curavel-agenda-bench for later runs; delete the folder to
// build it again.
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_agenda
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>
#include "AvvioBench.h"
#include <cstdio>

#include "agenda/AgendaForm.h"
#include "foundation/Avvio.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

using namespace curavel;

namespace {

constexpr int righeTotali = 1000000;
constexpr int professionisti = 20;
constexpr int anni = 5;
const QString cartella = "/tmp/curavel-agenda-bench/";

QString schema(const QString &nome)
{
    QFile f(QStringLiteral(CURAVEL_SCHEMA_DIR) + "/" + nome);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

QDate primoGiorno() { return QDate::currentDate().addYears(-(anni - 1)); }

// The day the benchmark opens: a Monday well inside the five years.
QDate giornoMisurato()
{
    QDate d = QDate::currentDate().addDays(-200);
    while (d.dayOfWeek() != 1)
        d = d.addDays(1);
    return d;
}

void esegui(IBDatabase &db, const QString &sql)
{
    IBTransaction tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.ParamCheck = false;
    q.SQL = {sql};
    q.ExecSQL();
    tr.Commit();
}

void creaArchivio(const QString &file)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
    db.CreateDatabase();
    EseguiScriptSQL(db, schema("archivio.sql"));
    for (const QString &s : QDir(QStringLiteral(CURAVEL_SCHEMA_DIR)).entryList({"archivio-*.sql"}, QDir::Files, QDir::Name))
        EseguiScriptSQL(db, schema(s));
    // generated rows are not operators' changes: no log, no timestamps
    esegui(db, "ALTER TRIGGER AGERIG_LOG INACTIVE");
    esegui(db, "ALTER TRIGGER AGERIG_BI INACTIVE");

    QElapsedTimer t;
    t.start();
    IBTransaction tr(nullptr, &db);
    tr.StartTransaction();
    IBQuery q(nullptr, &db, &tr);
    for (int p = 1; p <= professionisti; ++p) {
        q.SQL = {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES (:C, :D, 15)"};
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
    for (const char *c : {"INSERT INTO COLORI (CODICE, COLORE) VALUES ('R', 255)",
                          "INSERT INTO COLORI (CODICE, COLORE) VALUES ('G', 65535)"}) {
        q.SQL = {QString::fromLatin1(c)};
        q.ExecSQL();
    }

    IBQuery scheda(nullptr, &db, &tr);
    scheda.SQL = {"INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO, STATUS) VALUES (:ID, :DATA, :P, 15, 0)"};
    IBQuery riga(nullptr, &db, &tr);
    riga.SQL = {"INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE, CODICEPRESTAZIONE, CODICECLIENTE,",
                "COGNOMENOME, NOTE, OPERATORE) VALUES (:IDSCHEDA, :ORA, 0, :DATA, :COLORE, :PRESTAZIONE, :CLIENTE,",
                ":NOME, :NOTE, 1)"};
    const QDate inizio = primoGiorno(), fine = inizio.addYears(anni);
    int giorniLavorativi = 0;
    for (QDate d = inizio; d < fine; d = d.addDays(1))
        giorniLavorativi += d.dayOfWeek() != 7;
    const int perScheda = (righeTotali + giorniLavorativi * professionisti - 1) / (giorniLavorativi * professionisti);
    int righe = 0, id = 0;
    for (QDate d = inizio; d < fine && righe < righeTotali; d = d.addDays(1)) {
        if (d.dayOfWeek() == 7)
            continue;
        for (int p = 1; p <= professionisti && righe < righeTotali; ++p) {
            ++id;
            scheda.SetParam("ID", id);
            scheda.SetParam("DATA", d);
            scheda.SetParam("P", QString("P%1").arg(p, 2, 10, QChar('0')));
            scheda.ExecSQL();
            for (int k = 0; k < perScheda && righe < righeTotali; ++k, ++righe) {
                const bool occupata = (righe * 7) % 10 < 6;
                riga.SetParam("IDSCHEDA", id);
                riga.SetParam("ORA", QTime(8, 0).addSecs(k * 15 * 60));
                riga.SetParam("DATA", d);
                riga.SetParam("COLORE", righe % 9 == 0 ? QVariant("R") : QVariant());
                riga.SetParam("PRESTAZIONE", occupata ? QVariant("VISITA") : QVariant());
                const QString cliente = QString("%1").arg(righe % 5000 + 1, 6, 10, QChar('0'));
                riga.SetParam("CLIENTE", occupata ? QVariant(cliente) : QVariant());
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
    std::fprintf(stderr, "archivio generato: %d righe, %d schede in %.1f s\n", righe, id, t.elapsed() / 1000.0);
}

void esegui(const QString &file, const QString &sql)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    esegui(db, sql);
}

// The installation around the archive: users database and company parameters.
struct Installazione {
    QString archivio = cartella + "dati/agenda.fdb";
    IBDatabase db;   // the bare queries' connection
    Installazione()
    {
        QDir().mkpath(cartella + "dati");
        QDir().mkpath(cartella + "bin");
        QDir().mkpath(cartella + "temp");
        QDir().mkpath(cartella + "user");
        if (!QFileInfo::exists(archivio))
            creaArchivio(archivio);
        const QString utenti = cartella + "user/user.fdb";
        if (!QFileInfo::exists(utenti)) {
            IBDatabase u;
            u.DatabaseName = utenti;
            u.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
            u.CreateDatabase();
            EseguiScriptSQL(u, schema("utenti.sql"));
            esegui(u, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (1, 'BENCH', 'STUDIO')");
            const std::pair<const char *, QString> parametri[] = {{"Archivio Curavel", archivio},
                                                                  {"Directory bin", cartella + "bin/"},
                                                                  {"Directory tabelle temporanee", cartella + "temp/"}};
            int n = 1;
            for (const auto &[nome, valore] : parametri)
                esegui(u, QString("INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                                  "VALUES ('1', 'STUDIO', '%1', '%2', %3)").arg(QString::fromUtf8(nome), valore).arg(n++));
        }
        ImpostaCartellaProgramma(cartella);
        db.DatabaseName = archivio;
        db.Open();
        // indexes made on empty tables keep their empty-table statistics until recomputed
        for (const char *indice : {"PK_AGETEST", "AGETEST_DATA_PROF", "AGETEST_PROF", "PK_AGERIG", "AGERIG_CLIENTE",
                                   "AGERIG_DATA", "PK_CLIENTI"})
            esegui(db, QString("SET STATISTICS INDEX %1").arg(QString::fromLatin1(indice)));
    }
};

Installazione &installazione()
{
    static Installazione i;
    return i;
}

// The bare reads of the agenda on a day: the day's sheets, then the first sheet's rows.
void queryNudaGiorno(const QDate &giorno)
{
    IBDatabase &db = installazione().db;
    IBTransaction tr(nullptr, &db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery s(nullptr, &db, &tr);
    s.SQL = {"SELECT A.ID,A.DATA,A.CODICEPROFESSIONISTA FROM AGETEST A WHERE A.DATA=:D ORDER BY A.DATA,A.CODICEPROFESSIONISTA"};
    s.SetParam("D", giorno);
    s.Open();
    const int id = s.FieldByName("ID").AsInteger();
    benchmark::DoNotOptimize(s.RecordCount());
    IBQuery r(nullptr, &db, &tr);
    r.SQL = {"SELECT * FROM AGERIG WHERE IDSCHEDA=:ID ORDER BY ORA,CODICESTANZA"};
    r.SetParam("ID", id);
    r.Open();
    benchmark::DoNotOptimize(r.RecordCount());
    tr.Commit();
}

// Every row of the day, all professionals.
void queryNudaRigheGiorno(const QDate &giorno)
{
    IBDatabase &db = installazione().db;
    IBTransaction tr(nullptr, &db);
    IBQuery r(nullptr, &db, &tr);
    r.SQL = {"SELECT B.* FROM AGETEST A JOIN AGERIG B ON A.ID=B.IDSCHEDA WHERE A.DATA=:D"};
    r.SetParam("D", giorno);
    r.Open();
    benchmark::DoNotOptimize(r.RecordCount());
    tr.Commit();
}

void BM_QueryNuda_Giorno(benchmark::State &state)
{
    const QDate g = giornoMisurato();
    for (auto _ : state)
        queryNudaGiorno(g);
}
BENCHMARK(BM_QueryNuda_Giorno)->Unit(benchmark::kMillisecond);

void BM_QueryNuda_RigheDelGiorno(benchmark::State &state)
{
    const QDate g = giornoMisurato();
    for (auto _ : state)
        queryNudaRigheGiorno(g);
}
BENCHMARK(BM_QueryNuda_RigheDelGiorno)->Unit(benchmark::kMillisecond);

void BM_QueryNuda_GiornoSuccessivo(benchmark::State &state)
{
    QDate g = giornoMisurato();
    int passo = 1;
    for (auto _ : state) {
        g = g.addDays(passo);
        passo = -passo;
        queryNudaGiorno(g);
    }
}
BENCHMARK(BM_QueryNuda_GiornoSuccessivo)->Unit(benchmark::kMillisecond);

// The whole window on the day: built, initialised, positioned, painted once.
void BM_Agenda_ApreGiorno(benchmark::State &state)
{
    installazione();
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    const QString giorno = FormatiLibreria().DateToStr(giornoMisurato());
    for (auto _ : state) {
        TAgendaForm f(nullptr, contesto.CellaDataModule);
        f.Posiziona(giorno, QString(), QString());
        benchmark::DoNotOptimize(f.GridDettagli->grab());
    }
}
BENCHMARK(BM_Agenda_ApreGiorno)->Unit(benchmark::kMillisecond);

// The same without the paint, to tell the database work from the drawing.
void BM_Agenda_ApreGiornoSenzaDisegno(benchmark::State &state)
{
    installazione();
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    const QString giorno = FormatiLibreria().DateToStr(giornoMisurato());
    for (auto _ : state) {
        TAgendaForm f(nullptr, contesto.CellaDataModule);
        f.Posiziona(giorno, QString(), QString());
    }
}
BENCHMARK(BM_Agenda_ApreGiornoSenzaDisegno)->Unit(benchmark::kMillisecond);

// Positioning an open window on the day (the modal entry's work), no window building.
void BM_Agenda_PosizionaGiorno(benchmark::State &state)
{
    installazione();
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    TAgendaForm f(nullptr, contesto.CellaDataModule);
    const QString giorno = FormatiLibreria().DateToStr(giornoMisurato());
    for (auto _ : state)
        f.Posiziona(giorno, QString(), QString());
}
BENCHMARK(BM_Agenda_PosizionaGiorno)->Unit(benchmark::kMillisecond);

// "&2. G. Succ." and "&1. G. Prec." in turn on an open window.
void BM_Agenda_GiornoSuccessivo(benchmark::State &state)
{
    installazione();
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    TAgendaForm f(nullptr, contesto.CellaDataModule);
    f.Posiziona(FormatiLibreria().DateToStr(giornoMisurato()), QString(), QString());
    bool avanti = true;
    for (auto _ : state) {
        (avanti ? f.ButtonGiornoSucc : f.ButtonGiornoPrec)->click();
        avanti = !avanti;
    }
}
BENCHMARK(BM_Agenda_GiornoSuccessivo)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, [] { installazione(); }); }
