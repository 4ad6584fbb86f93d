// The SMS reminders' preview of a month of appointments over the agenda's
// archive of 1,000,000 time rows (ArchivioAgenda.h; its 5,000 clients are
// given a mobile number and the consent once), from "Anteprima" to the grid
// filled, beside the bare SELECTs of the same rows (the count of doubles and
// the appointments, every field read) through our layer. Same run; each the
// minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_avvisi_sms
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "ArchivioAgenda.h"
#include "AvvioBench.h"

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/TabXForm.h"
#include "messaging/SMSMultiForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

using namespace curavel;

namespace {

using namespace archivio_agenda;

// An empty number counts as missing: NULLIF turns '' into NULL and COALESCE takes the first one
// left. With CELLRICHIAMIEAVVISI '' and TELCEL '333 12' the result is '333 12'; with both empty it
// is NULL. The text names its columns through C, so a statement using it must join CLIENTI under
// that alias.
const QString Recapito = "COALESCE(NULLIF(C.CELLRICHIAMIEAVVISI,''),NULLIF(C.TELCEL,''))";

// Member order matters: `archivio` is initialised before the constructor's body, which uses its
// path, and `contesto` stands before `finestra`, which is built on its data module cell.
struct Ambiente {
    QString archivio = Archivio();
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TSMSMultiForm> finestra;
    // Both ends belong to the period: a start on 1 March gives 31 March as the end, matching the
    // >= and <= of the bare statements.
    QDate inizio = GiornoMisurato(), fine = GiornoMisurato().addMonths(1).addDays(-1);

    Ambiente()
    {
        for (const char *s : {"bin", "temp", "user"})
            QDir().mkpath(Cartella() + s);
        const QString utenti = Cartella() + "user/user.fdb";
        // Laid out only when the file is absent; a users database already there keeps its rows,
        // since inserting them again would double the parameters.
        if (!QFileInfo::exists(utenti)) {
            IBDatabase u;
            u.DatabaseName = utenti;
            u.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
            CreaDatabase(u);
            EseguiScriptSQL(u, Schema("utenti.sql"));
            Esegui(u, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (1, 'BENCH', 'STUDIO')");
            const std::pair<const char *, QString> parametri[] = {
                {"Archivio Curavel", archivio},
                {"Directory bin", Cartella() + "bin/"},
                {"Directory tabelle temporanee", Cartella() + "temp/"}};
            int n = 1;
            for (const auto &[nome, valore] : parametri)
                Esegui(u, QString("INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                                  "VALUES ('1', 'STUDIO', '%1', '%2', %3)")
                              .arg(QString::fromUtf8(nome), valore)
                              .arg(n++));
        }
        // Outside the block above, because the program folder belongs to this process and must be
        // set even when the users database was already there.
        ImpostaCartellaProgramma(Cartella());
        // every client reachable and consenting, once for all runs
        Esegui(archivio, "UPDATE CLIENTI SET TELCEL='333 ' || CODICE, CONSENSO2AVVISOVISITE='1' WHERE TELCEL IS NULL");
        contesto = std::make_unique<ContestoFinestra>(1);
        // Written before the window is made, so the text is in place whether the window reads it
        // on construction or at the preview.
        Impostazione::Scrivi((*contesto->CellaDataModule)->TabX(), Chiave::TestoSMS,
                             "Gentile RAGSOC, le ricordiamo l´appuntamento del DATAAPPUNTAMENTO alle "
                             "ORAAPPUNTAMENTO. Studio Rossi");
        finestra = std::make_unique<TSMSMultiForm>(nullptr, contesto->CellaDataModule);
        finestra->show();
        // The fields take text, so the dates go through the library formats that main sets before
        // building this object.
        finestra->EditDataIniziale->setText(FormatiLibreria().DateToStr(inizio));
        finestra->EditDataFinale->setText(FormatiLibreria().DateToStr(fine));
    }
    ~Ambiente()
    {
        // The window goes first: it was built on the context's data module cell.
        finestra.reset();
        contesto.reset();
    }
};

// Held by pointer, since a window can only be made once EseguiBenchmark has its QApplication, and
// must be gone before that ends.
std::unique_ptr<Ambiente> g_ambiente;

void BM_AvvisiSMS_Anteprima(benchmark::State &state)
{
    TSMSMultiForm *f = g_ambiente->finestra.get();
    for (auto _ : state) {
        // A new one each iteration, in place before the click, so the errors read below belong to
        // this preview alone.
        CopioneDialoghi copione;
        f->ButtonAnteprima->click();
        // An empty grid or a reported error ends the benchmark; a preview that stopped early would
        // otherwise pass for a fast one.
        if (f->TabAnteprima->rowCount() == 0 || !copione.Errori().isEmpty()) {
            state.SkipWithError(("anteprima non riuscita: " + copione.Errori().join("; ")).toStdString().c_str());
            break;
        }
    }
    state.counters["righe"] = f->TabAnteprima->rowCount();
}
BENCHMARK(BM_AvvisiSMS_Anteprima)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same two statements on the same connection, every field of every row read.
void BM_AvvisiSMS_Nudo(benchmark::State &state)
{
    IBDatabase *db = (*g_ambiente->contesto->CellaDataModule)->TabX()->IBDatabase1();
    int righe = 0;
    for (auto _ : state) {
        LetturaIsolata lettura(db);
        const LetturaIsolata::Parametri intervallo = {{"INIZIO", g_ambiente->inizio}, {"FINE", g_ambiente->fine}};
        // The inner SELECT gives one row per day and client with more than one appointment: a
        // client with three on the same day counts once, a client with one not at all.
        const int doppi = lettura
                              .Apri({"SELECT COUNT(*) AS TOT FROM(", "SELECT A.DATA,B.CODICECLIENTE",
                                     "FROM AGETEST A LEFT JOIN AGERIG B ON (A.ID=B.IDSCHEDA)",
                                     "LEFT JOIN CLIENTI C ON (B.CODICECLIENTE=C.CODICE)",
                                     "WHERE (A.DATA>=:INIZIO) AND(A.DATA<=:FINE) AND(B.CODICECLIENTE IS NOT NULL)",
                                     "AND(" + Recapito + " IS NOT NULL) AND(C.CONSENSO2AVVISOVISITE='1')",
                                     "GROUP BY A.DATA,B.CODICECLIENTE HAVING COUNT(*)>1)"},
                                    intervallo)
                              .Fields(0)
                              .AsInteger();
        // The count is already copied into `doppi`, so its cursor can be closed before the same
        // reader opens the second statement.
        lettura.Query().Close();
        IBQuery &q = lettura.Apri({"SELECT A.DATA,B.CODICECLIENTE,B.COGNOMENOME,A.CODICEPROFESSIONISTA,B.ORA,",
                                   Recapito + " AS RECAPITO,C.CONSENSO2AVVISOVISITE",
                                   "FROM AGETEST A LEFT JOIN AGERIG B ON (A.ID=B.IDSCHEDA)",
                                   "LEFT JOIN CLIENTI C ON (B.CODICECLIENTE=C.CODICE)",
                                   "WHERE (A.DATA>=:INIZIO) AND(A.DATA<=:FINE) AND(B.CODICECLIENTE IS NOT NULL)",
                                   "ORDER BY A.DATA,B.CODICECLIENTE,B.ORA"},
                                  intervallo);
        // The total starts from the doubles: 3 of them and 1,200 appointments give 1,203.
        righe = doppi;
        qint64 lunghezza = 0;
        for (; !q.Eof(); q.Next(), ++righe) {
            // Columns 0 and 4 are read as date and time, the other five as text below, so all
            // seven are converted. The sum has no meaning of its own: the 14th at 09:30 adds 44.
            lunghezza += q.Fields(0).AsDate().day() + q.Fields(4).AsTime().minute();
            for (int c : {1, 2, 3, 5, 6})
                lunghezza += q.Fields(c).AsString().size();
        }
        // Keeps the sum, and with it the field reads, from being dropped as unused.
        benchmark::DoNotOptimize(lunghezza);
        q.Close();
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_AvvisiSMS_Nudo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv,
        [] {
            FormatiLibreria().ImpostaFormatiLibreria();
            g_ambiente = std::make_unique<Ambiente>();
        },
        [] {
            // Window and context are released before the archive's own clean-up, while the
            // application still lives.
            g_ambiente.reset();
            archivio_agenda::Rimuovi();
        });
}
