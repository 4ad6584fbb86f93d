// "&Ass. progr. nelle schede app." of the general settings window over one
// month of 40 professionals' sheets (about 50,000 time rows): from the click,
// through the dates' dialog (answered at once) and the renumbering, to its
// closing message; beside the bare prepared SELECT of the same rows and one
// prepared UPDATE per row in one transaction, same run. The window is opened
// outside the measure. Each the minimum of 5 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_impostazioni_numerazione
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <memory>

#include "AvvioBench.h"
#include "FirebirdNudo.h"

#include "agenda/DialoghiAgenda.h"
#include "foundation/EditData.h"
#include "foundation/FormCuravel.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "settings/ImpVarForm.h"

// Fills a temporary installation with sheets and time rows, then times two ways of numbering them:
// through the window's button and through plain queries. Both benchmarks share g_inst, which the
// callbacks in main build and drop, and both repeat one cycle: azzera sets PROGRESSIVO back to 0,
// the numbering runs under the timer, and numerate counts the numbered rows with the timer paused.
// A round passes only if that count equals righe, the rows written by the fill. The period from
// inizio to fine is the same for the fill, the dialog and the SELECT, so no row falls outside it.
extern "C" int ShowImpVarFormX(int utente, int finestra);

using namespace curavel;

namespace {

constexpr int professionisti = 40;
constexpr int righePerScheda = 48; // 08:00 to 19:45, every quarter of an hour
// Both ends are included and are fixed once at program start, so a run that passes midnight keeps
// its period. Started on 15 May, it covers 15 April to 14 May.
const QDate inizio = QDate::currentDate().addMonths(-1), fine = QDate::currentDate().addDays(-1);

struct Installazione {
    // Must stay the first member: host and archivio are built from its path, and being destroyed
    // last it removes the folder after everything else.
    QTemporaryDir dir;
    QString host = dir.path() + "/programma/";
    QString archivio = host + "dati/archivio.fdb";
    QString cartellaPrecedente = QDir::currentPath();
    int righe = 0;

    Installazione()
    {
        for (const char *c : {"user", "bin", "temp", "dati"})
            QDir().mkpath(host + c);
        {
            IBDatabase db;
            CreaArchivio(db, archivio);
            TransazionePropria tr(nullptr, &db);
            IBQuery p(nullptr, &db, &tr), s(nullptr, &db, &tr), r(nullptr, &db, &tr);
            p.SQL = {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES (:C, :D)"};
            s.SQL = {"INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (:ID, :DATA, :P, 15)"};
            r.SQL = {
                "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, PROGRESSIVO) VALUES (:ID, :ORA, 1, :DATA, 0)"};
            // Sheet numbers run on across the professionals, from 1 up, because the SELECT and the
            // UPDATE tell sheets apart by this number alone.
            int id = 0;
            for (int k = 1; k <= professionisti; ++k) {
                const QString codice = QString("P%1").arg(k, 3, 10, QChar('0'));
                p.SetParam("C", codice);
                p.SetParam("D", "Dott. " + codice);
                p.ExecSQL();
                for (QDate d = inizio; d <= fine; d = d.addDays(1)) {
                    // Sundays get no sheet. About 26 days are left in a month, and 40 x 26 x 48
                    // gives some 49,900 rows.
                    if (d.dayOfWeek() == 7)
                        continue;
                    s.SetParam("ID", ++id);
                    s.SetParam("DATA", d);
                    s.SetParam("P", codice);
                    s.ExecSQL();
                    for (int i = 0; i < righePerScheda; ++i) {
                        r.SetParam("ID", id);
                        r.SetParam("ORA", QTime(8, 0).addSecs(i * 900));
                        r.SetParam("DATA", d);
                        r.ExecSQL();
                        ++righe;
                    }
                }
            }
            tr.Commit();
            // Leaves the generator at the last sheet number used, so the next value drawn with
            // step 1 is id + 1 and not one already taken.
            esegui(db, QString("SET GENERATOR IDAGETESTCOUNTER TO %1").arg(id));
        }
        PreparaUtenti(host, archivio);
        {
            IBDatabase u;
            u.DatabaseName = host + "user/user.fdb";
            u.Open();
            // The 7 is the window number that the benchmark passes to ShowImpVarFormX; change both
            // together.
            esegui(u, "INSERT INTO QUARLLOGFUNZ (IDFINESTRA, DESCRIZIONE) VALUES (7, 'Impostazioni varie')");
        }
        // a failed statement writes Errore.sql in the current folder: this one's
        QDir::setCurrent(dir.path());
    }
    ~Installazione()
    {
        QDir::setCurrent(cartellaPrecedente);
        ImpostaCartellaProgramma(QString());
    }
};

std::unique_ptr<Installazione> g_inst;

TImpVarForm *aperta()
{
    // The entry point returns no window, so it is looked up among the top-level ones. Hidden
    // windows are passed over, and null means none is showing.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TImpVarForm *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

void chiudi()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormCuravel *>(w); f && f->isVisible())
            f->close();
    // processEvents alone does not deliver deferred deletions outside an event loop, so they are
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int numerate()
{
    // A separate attachment sees committed rows only, so a numbering left uncommitted would count
    // as 0.
    nudo::Attacco a(g_inst->archivio);
    return int(a.Valore("SELECT COUNT(*) FROM AGERIG WHERE PROGRESSIVO > 0"));
}

void azzera() { nudo::Attacco(g_inst->archivio).Esegui("UPDATE AGERIG SET PROGRESSIVO=0"); }

void BM_ImpVar_Rinumerazione(benchmark::State &state)
{
    ShowImpVarFormX(1, 7);
    TImpVarForm *f = aperta();
    if (!f) {
        state.SkipWithError("finestra non aperta");
        return;
    }
    f->TabSetImpVar->setCurrentIndex(1);
    auto *pulsante = f->findChild<QPushButton *>("ButtonAppNum");
    for (auto _ : state) {
        state.PauseTiming();
        azzera();
        // The answers are prepared before the click because click() returns only when the handler,
        // dialogs included, has finished.
        CopioneDialoghi copione;
        copione.Modale("SelData2Form", [](QDialog *d) {
            auto *s = static_cast<TSelData2Form *>(d);
            s->EditGiornoInizio->setDate(inizio);
            s->EditGiornoFine->setDate(fine);
            return int(mrOk);
        });
        copione.Messaggio("Numerazione appuntamenti effettuata");
        state.ResumeTiming();
        pulsante->click();
        state.PauseTiming();
        const QStringList errori = copione.Errori();
        if (!errori.isEmpty() || numerate() != g_inst->righe) {
            state.SkipWithError(qPrintable("rinumerazione incompleta " + errori.join("; ")));
            break;
        }
        state.ResumeTiming();
    }
    state.counters["righe"] = g_inst->righe;
    chiudi();
}
BENCHMARK(BM_ImpVar_Rinumerazione)->Unit(benchmark::kMillisecond)->Apply(MinimoDi<5>)->UseRealTime();

void BM_Nudo_Rinumerazione(benchmark::State &state)
{
    IBDatabase db;
    db.DatabaseName = g_inst->archivio;
    db.Open();
    for (auto _ : state) {
        state.PauseTiming();
        azzera();
        state.ResumeTiming();
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery righe(nullptr, &db, &tr), aggiorna(nullptr, &db, &tr);
        righe.SQL = {"SELECT A.ID, B.ORA, B.CODICESTANZA FROM AGETEST A JOIN AGERIG B ON A.ID=B.IDSCHEDA "
                     "WHERE A.DATA>=:I AND A.DATA<=:F ORDER BY A.ID, B.ORA, B.CODICESTANZA"};
        righe.SetParam("I", inizio);
        righe.SetParam("F", fine);
        aggiorna.SQL = {"UPDATE AGERIG SET PROGRESSIVO=:N WHERE IDSCHEDA=:ID AND ORA=:ORA AND CODICESTANZA=:S"};
        qint64 precedente = -1;
        int n = 0;
        // The cursor stays open while its own table is updated in the same transaction;
        // PROGRESSIVO is neither selected nor sorted by.
        for (righe.Open(); !righe.Eof(); righe.Next()) {
            const qint64 id = righe.Fields(0).AsInt64();
            // Relies on ORDER BY A.ID keeping a sheet's rows together: the 48 rows of sheet 1 get
            // 1 to 48, then the first row of sheet 2 starts again from 1. The initial -1 matches
            // no sheet.
            n = id == precedente ? n + 1 : 1;
            precedente = id;
            aggiorna.SetParam("N", n);
            aggiorna.SetParam("ID", id);
            aggiorna.SetParam("ORA", righe.Fields(1).AsTime());
            aggiorna.SetParam("S", righe.Fields(2).AsInteger());
            aggiorna.ExecSQL();
        }
        righe.Close();
        // The commit belongs to the measure, and numerate needs it to see the new numbers.
        tr.Commit();
        state.PauseTiming();
        if (numerate() != g_inst->righe) {
            state.SkipWithError("rinumerazione incompleta");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["righe"] = g_inst->righe;
}
BENCHMARK(BM_Nudo_Rinumerazione)->Unit(benchmark::kMillisecond)->Apply(MinimoDi<5>)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv, [] { g_inst = std::make_unique<Installazione>(); }, [] { g_inst.reset(); });
}
