// The injury queries' summary by agency over an archive of 200,000 time rows
// (every fourth an executed insurance case of one of six agencies), as the
// window runs it ("Riepilogo agenzie": progress window, query, grid), beside
// the bare SELECT of the same sums through the OO API. Each the minimum of 9
// rounds. The archive is built once under /tmp/curavel-infortuni-bench.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_infortuni
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <memory>

#include "AvvioBench.h"
#include "FirebirdNudo.h"

#include "agenda/IntInfForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

using namespace curavel;
using namespace Firebird;

namespace {

// a short run's small archive kept apart from the measures' one
const QString Cartella = BenchBreve() ? "/tmp/curavel-infortuni-bench-breve/" : "/tmp/curavel-infortuni-bench/";
// Matters only while the archive is being filled. prepara keeps a file that already exists, so a
// new size takes effect once the old archive has been deleted.
const int Righe = Dimensione(200000);
// Also the number of rows both benchmarks expect in the summary. Row I = 88 of the fill falls on
// sheet 2 at 10:00 and, being a multiple of 4, is a case of agency A5 (88 / 8 = 11, 11 mod 6 = 5)
// worth 48; it is executed but not invoiced. Row 12 is a case of A1 with EFFETTUATA left NULL, so
// the bare SELECT skips it.
constexpr int Agenzie = 6;

QString archivio() { return Cartella + "dati/archivio.fdb"; }

void prepara()
{
    QDir().mkpath(Cartella + "bin");
    QDir().mkpath(Cartella + "temp");
    QDir().mkpath(Cartella + "user");
    QDir().mkpath(Cartella + "dati");
    const QString utenti = Cartella + "user/user.fdb";
    // The users' database and the archive are tested separately, so deleting one of the files
    // rebuilds that one alone.
    if (!QFileInfo::exists(utenti)) {
        IBDatabase u;
        u.DatabaseName = utenti;
        u.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
        CreaDatabase(u);
        EseguiScriptSQL(u, schema("utenti.sql"));
        esegui(u, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (1, 'BENCH', 'STUDIO')");
        const std::pair<const char *, QString> parametri[] = {{"Archivio Curavel", archivio()},
                                                              {"Directory bin", Cartella + "bin/"},
                                                              {"Directory tabelle temporanee", Cartella + "temp/"}};
        int n = 1;
        // The parameters get PROGRESSIVO 1 to 3 in the order of the array. The paths stored here
        // are those of Cartella, so the users' file belongs to its own folder and cannot serve the
        // short run's one.
        for (const auto &[nome, valore] : parametri)
            esegui(u, QString("INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                              "VALUES ('1', 'STUDIO', '%1', '%2', %3)")
                          .arg(QString::fromUtf8(nome), valore)
                          .arg(n++));
    }
    if (!QFileInfo::exists(archivio())) {
        std::fprintf(stderr, "Creazione dell'archivio di %d righe...\n", Righe);
        IBDatabase db;
        db.DatabaseName = archivio();
        db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 8192"};
        CreaDatabase(db);
        // Closed so that forced writes can be switched off before the long fill, then opened again
        // for it.
        db.Close();
        nudo::ScrittureForzate(archivio(), false);
        db.Open();
        EseguiScriptSQL(db, schema("archivio.sql"));
        // The further scripts run after the base schema and sorted by name, so their file names
        // decide the order in which they are applied.
        for (const QString &f : QDir(CURAVEL_SCHEMA_DIR).entryList({"archivio-*.sql"}, QDir::Files, QDir::Name))
            EseguiScriptSQL(db, schema(f));
        // 40 rows a sheet, a sheet a day per professional
        esegui(
            db,
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE S INTEGER; DECLARE K INTEGER; BEGIN "
                "WHILE (I < %1) DO BEGIN "
                "  S = I / 40; K = MOD(I, 40); "
                "  IF (K = 0) THEN INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) "
                "    VALUES (:S, DATEADD(:S / 10 DAY TO DATE '2015-01-01'), 'P' || MOD(:S, 10), 15); "
                "  INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE, COGNOMENOME, "
                "    NUMEROCICLOTERAPIA, NOMEINFORTUNISTICA, INF, VALOREPRESTAZIONE, EFFETTUATA, FATTURATA, INCASSATA) "
                "  VALUES (:S, DATEADD(:K * 15 MINUTE TO TIME '08:00'), 0, DATEADD(:S / 10 DAY TO DATE '2015-01-01'), "
                "    LPAD(MOD(:I, 5000), 6, '0'), 'PAZIENTE ' || MOD(:I, 5000), "
                "    IIF(MOD(:I, 4) = 0, 1 + MOD(:I, 7), NULL), "
                "    IIF(MOD(:I, 4) = 0, 'AGENZIA ' || MOD(:I / 8, %2), NULL), "
                "    IIF(MOD(:I, 4) = 0, 'A' || MOD(:I / 8, %2), NULL), "
                "    IIF(MOD(:I, 4) = 0, 20 + MOD(:I, 30), NULL), "
                "    IIF(MOD(:I, 8) <> 4, 1, NULL), IIF(MOD(:I, 3) = 0, 1, NULL), IIF(MOD(:I, 6) = 0, 1, NULL)); "
                "  I = I + 1; "
                "END END")
                .arg(Righe)
                .arg(Agenzie));
        // Codes A0 to A5 and their descriptions repeat the values the fill has put in INF and
        // NOMEINFORTUNISTICA.
        for (int a = 0; a < Agenzie; ++a)
            esegui(
                db,
                QStringLiteral("INSERT INTO INFORTUNISTICA (CODICE, DESCRIZIONE) VALUES ('A%1', 'AGENZIA %1')").arg(a));
        db.Close();
    }
    // Outside the test above, so that an archive kept from an earlier run is measured with forced
    // writes on as well.
    nudo::ScrittureForzate(archivio(), true);
    ImpostaCartellaProgramma(Cartella);
}

// The window on its own context, opened once for the rounds.
struct Finestra {
    // Declared before form, which is built on its CellaDataModule, and therefore destroyed after
    // it.
    ContestoFinestra contesto{1};
    std::unique_ptr<TIntInfForm> form;
    Finestra()
    {
        // The library's formats are set before the window is created.
        FormatiLibreria().ImpostaFormatiLibreria();
        form = std::make_unique<TIntInfForm>(nullptr, contesto.CellaDataModule);
        form->show();
    }
};

void BM_Infortuni_RiepilogoAgenzie(benchmark::State &state)
{
    Finestra f;
    for (auto _ : state) {
        f.form->ButtonRiepilogoAgenzie->click();
        // The click returns when the summary is done, so the rows can be counted at once: one for
        // each agency.
        if (f.form->SourceAnteprima->rowCount() != Agenzie) {
            state.SkipWithError("riepilogo incompleto");
            break;
        }
    }
}
BENCHMARK(BM_Infortuni_RiepilogoAgenzie)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Infortuni_SelectNuda(benchmark::State &state)
{
    nudo::Attacco n(archivio());
    // A NULL amount counts as 0, and a NULL in FATTURATA or INCASSATA falls into the ELSE branch,
    // so the sums are never NULL.
    const char *sql = "SELECT COALESCE(B.NOMEINFORTUNISTICA,''), SUM(COALESCE(B.VALOREPRESTAZIONE,0)), "
                      "SUM(CASE WHEN B.FATTURATA=1 THEN COALESCE(B.VALOREPRESTAZIONE,0) ELSE 0 END), "
                      "SUM(CASE WHEN B.INCASSATA=1 THEN COALESCE(B.VALOREPRESTAZIONE,0) ELSE 0 END) "
                      "FROM AGETEST A JOIN AGERIG B ON A.ID=B.IDSCHEDA "
                      "WHERE COALESCE(B.NUMEROCICLOTERAPIA,0)>0 AND B.EFFETTUATA=1 "
                      "GROUP BY COALESCE(B.NOMEINFORTUNISTICA,'') ORDER BY COALESCE(B.NOMEINFORTUNISTICA,'')";
    for (auto _ : state) {
        try {
            // Each round has its own transaction and prepares the statement anew, so preparation
            // and commit are part of the time.
            ITransaction *tr = n.Inizia();
            IStatement *s = n.Prepara(tr, sql);
            IMessageMetadata *out = s->getOutputMetadata(&n.st);
            // The buffer holds one row and is sized from the same metadata given to openCursor,
            // which fixes the layout fetchNext writes. Each fetch overwrites the row before, as
            // only their number is needed.
            std::vector<unsigned char> buf(out->getMessageLength(&n.st));
            IResultSet *rs = s->openCursor(&n.st, tr, nullptr, nullptr, out, 0);
            int righe = 0;
            while (rs->fetchNext(&n.st, buf.data()) == IStatus::RESULT_OK)
                ++righe;
            // Cursor, statement and transaction are ended in this order, each before the one it
            // depends on. A successful close, free or commit also releases its interface; the
            // metadata needs the explicit release.
            rs->close(&n.st);
            out->release();
            s->free(&n.st);
            tr->commit(&n.st);
            if (righe != Agenzie) {
                state.SkipWithError("riepilogo incompleto");
                break;
            }
        } catch (const FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        }
    }
}
BENCHMARK(BM_Infortuni_SelectNuda)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

// No closing callback is passed: the archive stays on disk for the next run.
int main(int argc, char **argv) { return EseguiBenchmark(argc, argv, prepara); }
