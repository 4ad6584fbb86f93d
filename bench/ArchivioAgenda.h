#pragma once
// The agenda's archive of 1,000,000 time rows: 20 agenda professionals, five
// years of day sheets up to a year from today, 5,000 clients. Generated at
// the start of each run (a prepared insert in one transaction, without forced
// writes) in a folder of its own beside the program, in the build folder,
// removed at its end (Rimuovi): a run leaves no archive behind. Forced writes
// are on whenever a benchmark measures, as a real archive has them.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "AvvioBench.h"
#include "FirebirdNudo.h"
#include "platform/IBDatabase.h"

namespace archivio_agenda {

using namespace curavel;

inline const int RigheTotali = Dimensione(1000000);
constexpr int Professionisti = 20;
// a short run's rows fill only a few hundred days: the day measured is among them
inline const int Anni = BenchBreve() ? 2 : 5;

inline std::unique_ptr<QTemporaryDir> &cartellaRun()
{
    static std::unique_ptr<QTemporaryDir> d;
    return d;
}

// The run's folder (ending with "/"), made at the first call.
inline QString Cartella()
{
    std::unique_ptr<QTemporaryDir> &d = cartellaRun();
    if (!d)
        d = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() + "/archivio-agenda-XXXXXX");
    return d->path() + "/";
}

// Removes the run's folder, once every attachment to its archive is closed.
inline void Rimuovi() { cartellaRun().reset(); }

inline QString Schema(const QString &nome)
{
    QFile f(QStringLiteral(CURAVEL_SCHEMA_DIR) + "/" + nome);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

inline QDate PrimoGiorno() { return QDate::currentDate().addYears(-(Anni - 1)); }

// The day the benchmarks open: a Monday well inside the five years.
inline QDate GiornoMisurato()
{
    QDate d = QDate::currentDate().addDays(-200);
    while (d.dayOfWeek() != 1)
        d = d.addDays(1);
    return d;
}

inline void Esegui(IBDatabase &db, const QString &sql)
{
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.ParamCheck = false;
    q.SQL = {sql};
    q.ExecSQL();
    tr.Commit();
}

inline void Esegui(const QString &file, const QString &sql)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    Esegui(db, sql);
}

inline void CreaArchivio(const QString &file)
{
    {
        IBDatabase db;
        db.DatabaseName = file;
        db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
        CreaDatabase(db);
    }
    nudo::ScrittureForzate(file, false);
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    EseguiScriptSQL(db, Schema("archivio.sql"));
    for (const QString &s :
         QDir(QStringLiteral(CURAVEL_SCHEMA_DIR)).entryList({"archivio-*.sql"}, QDir::Files, QDir::Name))
        EseguiScriptSQL(db, Schema(s));
    // generated rows are not operators' changes: no log, no timestamps
    Esegui(db, "ALTER TRIGGER AGERIG_LOG INACTIVE");
    Esegui(db, "ALTER TRIGGER AGERIG_BI INACTIVE");

    QElapsedTimer t;
    t.start();
    TransazionePropria tr(nullptr, &db);
    tr.StartTransaction();
    IBQuery q(nullptr, &db, &tr);
    for (int p = 1; p <= Professionisti; ++p) {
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
    scheda.SQL = {
        "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO, STATUS) VALUES (:ID, :DATA, :P, 15, 0)"};
    IBQuery riga(nullptr, &db, &tr);
    riga.SQL = {"INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE, CODICEPRESTAZIONE, CODICECLIENTE,",
                "COGNOMENOME, NOTE, OPERATORE) VALUES (:IDSCHEDA, :ORA, 0, :DATA, :COLORE, :PRESTAZIONE, :CLIENTE,",
                ":NOME, :NOTE, 1)"};
    const QDate inizio = PrimoGiorno(), fine = inizio.addYears(Anni);
    int giorniLavorativi = 0;
    for (QDate d = inizio; d < fine; d = d.addDays(1))
        giorniLavorativi += d.dayOfWeek() != 7;
    const int perScheda = (RigheTotali + giorniLavorativi * Professionisti - 1) / (giorniLavorativi * Professionisti);
    int righe = 0, id = 0;
    for (QDate d = inizio; d < fine && righe < RigheTotali; d = d.addDays(1)) {
        if (d.dayOfWeek() == 7)
            continue;
        for (int p = 1; p <= Professionisti && righe < RigheTotali; ++p) {
            ++id;
            scheda.SetParam("ID", id);
            scheda.SetParam("DATA", d);
            scheda.SetParam("P", QString("P%1").arg(p, 2, 10, QChar('0')));
            scheda.ExecSQL();
            for (int k = 0; k < perScheda && righe < RigheTotali; ++k, ++righe) {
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
    Esegui(db, "ALTER TRIGGER AGERIG_LOG ACTIVE");
    Esegui(db, "ALTER TRIGGER AGERIG_BI ACTIVE");
    // indexes made on empty tables keep their empty-table statistics until recomputed
    for (const char *indice : {"PK_AGETEST", "AGETEST_DATA_PROF", "AGETEST_PROF", "PK_AGERIG", "AGERIG_CLIENTE",
                               "AGERIG_DATA", "PK_CLIENTI"})
        Esegui(db, QString("SET STATISTICS INDEX %1").arg(QString::fromLatin1(indice)));
    std::fprintf(stderr, "archivio generato: %d righe, %d schede in %.1f s\n", righe, id, t.elapsed() / 1000.0);
}

// The archive's file, generated at the first call, with forced writes on.
inline QString Archivio()
{
    const QString file = Cartella() + "dati/agenda.fdb";
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(Cartella() + "dati");
        CreaArchivio(file);
        nudo::ScrittureForzate(file, true);
    }
    return file;
}

} // namespace archivio_agenda
