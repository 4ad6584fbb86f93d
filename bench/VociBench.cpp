// Exported entries from their call to the window shown and painted, beside
// attaching the same archive through the bare OO API:
//   ShowAgendaFormX       the agenda on today, modeless, as the host opens it,
//                         beside the peer entry a Qt developer would write:
//                         fresh QIBASE connections to the users database and
//                         the archive, the user's row and company parameters,
//                         the window log's update, the settings and the saved
//                         position read, and the peer agenda window (the
//                         agenda's own two statements in two QTableViews over
//                         QSqlQueryModel, as many columns and buttons, same
//                         size), shown and painted;
//   ShowModalAgendaFormX  the agenda on a day, modal (the window is shown and
//                         painted by the dialog script, then closed).
// Each includes what the entry does: the library's formats, the context object
// and the data module with their fresh attachments, the checks, the window and
// its log. Closing and freeing the window are outside the measure.
//
// The installation is laid out as the tests lay theirs out
// (tests/support/Installazione.cpp): a host folder with the users database (two
// users of one company, their company parameters, the window log's rows), the
// bin and temporary folders; its archive is the agenda's archive of 1,000,000
// time rows (ArchivioAgenda.h). Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_voci
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <map>
#include <memory>

#include "AgendaPari.h"
#include "ArchivioAgenda.h"
#include "AvvioBench.h"
#include "ConnessioneQIBASE.h"
#include "FirebirdNudo.h"

#include "agenda/AgendaForm.h"
#include "foundation/FormCuravel.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

// The entries, as the host finds them in libCuravelF.so (src/exports/Voci.cpp).
extern "C" int ShowAgendaFormX(int utente, int finestra);
extern "C" int ShowModalAgendaFormX(int utente, const char *data, const char *professionista, const char *ora);

using namespace curavel;
using namespace archivio_agenda;

namespace {

constexpr int finestraAgenda = 7; // its row in the window log (QUARLLOGFUNZ)

const QStringList righeUtenti = {
    "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (1, 'MARIO', 'segreta', 'STUDIO ROSSI')",
    "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (2, 'LUCIA', NULL, 'STUDIO ROSSI')",
    "INSERT INTO QUARLLOGFUNZ (IDFINESTRA, DESCRIZIONE) VALUES (7, 'Agenda')",
};

struct Installazione {
    QString archivio = Archivio();
    QTemporaryDir dir;
    QString host = dir.path() + "/programma/";
    QString cartellaPrecedente = QDir::currentPath();

    Installazione()
    {
        for (const char *c : {"user", "bin", "temp", "dati"})
            QDir().mkpath(host + c);
        IBDatabase u;
        u.DatabaseName = host + "user/user.fdb";
        u.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
        CreaDatabase(u);
        EseguiScriptSQL(u, Schema("utenti.sql"));
        for (const QString &sql : righeUtenti)
            Esegui(u, sql);
        TransazionePropria tr(nullptr, &u);
        IBQuery q(nullptr, &u, &tr);
        q.SQL = {"INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (:U, :D, :P, "
                 ":V, :N)"};
        const std::pair<const char *, QString> parametri[] = {{"Archivio Curavel", archivio},
                                                              {"Directory bin", host + "bin/"},
                                                              {"Directory tabelle temporanee", host + "temp/"}};
        for (int utente : {1, 2}) {
            int n = 0;
            for (const auto &[nome, valore] : parametri) {
                q.SetParam("U", QString::number(utente));
                q.SetParam("D", "STUDIO ROSSI");
                q.SetParam("P", QString::fromUtf8(nome));
                q.SetParam("V", valore);
                q.SetParam("N", ++n);
                q.ExecSQL();
            }
        }
        tr.Commit();
        u.Close();
        ImpostaCartellaProgramma(host);
        // a failed statement writes Errore.sql in the current folder: this one's
        QDir::setCurrent(dir.path());
    }
    ~Installazione()
    {
        QDir::setCurrent(cartellaPrecedente);
        ImpostaCartellaProgramma(QString());
    }
};

std::unique_ptr<Installazione> g_installazione;

Installazione &installazione()
{
    if (!g_installazione)
        g_installazione = std::make_unique<Installazione>();
    return *g_installazione;
}

// Closes the windows an entry left open (each frees its data module and
// context); false unless exactly one was open and nothing survives it.
bool chiudiFinestre()
{
    int aperte = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormCuravel *>(w); f && f->isVisible()) {
            f->close();
            ++aperte;
        }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return aperte == 1 && TFormCuravel::Vive() == 0 && IBDatabase::AttachmentAperti() == 0;
}

bool senzaDialoghi(benchmark::State &state, const CopioneDialoghi &copione)
{
    if (copione.Errori().isEmpty())
        return true;
    state.SkipWithError(qPrintable("dialogo inatteso: " + copione.Errori().join("; ")));
    return false;
}

void BM_Voce_ShowAgendaFormX(benchmark::State &state)
{
    installazione();
    CopioneDialoghi copione;
    for (auto _ : state) {
        ShowAgendaFormX(1, finestraAgenda);
        QCoreApplication::processEvents(); // the first paint
        state.PauseTiming();
        const bool chiusa = chiudiFinestre();
        if (!senzaDialoghi(state, copione))
            break;
        if (!chiusa) {
            state.SkipWithError("finestra dell'agenda non aperta o non liberata");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Voce_ShowAgendaFormX)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Voce_ShowModalAgendaFormX(benchmark::State &state)
{
    installazione();
    const QByteArray giorno = FormatiLibreria().DateToStr(GiornoMisurato()).toUtf8();
    for (auto _ : state) {
        CopioneDialoghi copione;
        bool mostrata = false;
        copione.Modale("AgendaForm", [&](QDialog *d) {
            d->show();
            QCoreApplication::processEvents(); // the first paint
            state.PauseTiming();
            mostrata = true;
            d->hide();
            return int(mrOk);
        });
        ShowModalAgendaFormX(1, giorno.constData(), "", "");
        if (!mostrata) {
            state.SkipWithError("finestra dell'agenda non aperta");
            break;
        }
        QCoreApplication::processEvents();
        if (!senzaDialoghi(state, copione))
            break;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Voce_ShowModalAgendaFormX)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The bare attach of the same archive; the detach is outside the measure.
void BM_Attacco_Archivio(benchmark::State &state)
{
    const QString archivio = installazione().archivio;
    for (auto _ : state) {
        try {
            auto a = std::make_unique<nudo::Attacco>(archivio);
            state.PauseTiming();
            a.reset();
            state.ResumeTiming();
        } catch (const nudo::FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        }
    }
}
BENCHMARK(BM_Attacco_Archivio)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The start-up's two attachments through our layer, the users database then
// the archive, as the entry makes them; the detaches are outside the measure.
void BM_Attacco_UtentiEArchivio(benchmark::State &state)
{
    const QString archivio = installazione().archivio;
    const QString utenti = installazione().host + "user/user.fdb";
    for (auto _ : state) {
        IBDatabase u, a;
        u.DatabaseName = utenti;
        a.DatabaseName = archivio;
        u.Open();
        a.Open();
        state.PauseTiming();
        a.Close();
        u.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Attacco_UtentiEArchivio)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// ---------------------------------------------------------------- the peer entry

// The peer agenda window (AgendaPari.h), shaped from one real opening.
using agenda_pari::FormaAgenda;

FormaAgenda formaAgenda()
{
    installazione();
    CopioneDialoghi copione;
    ShowAgendaFormX(1, finestraAgenda);
    QCoreApplication::processEvents();
    FormaAgenda forma;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TAgendaForm *>(w); f && f->isVisible())
            forma = agenda_pari::Forma(*f);
    chiudiFinestre();
    return forma;
}

void BM_VocePari_AgendaSuQIBASE(benchmark::State &state)
{
    const FormaAgenda forma = formaAgenda();
    if (forma.schede.sql.isEmpty()) {
        state.SkipWithError("finestra dell'agenda non trovata");
        return;
    }
    const QString utenti = installazione().host + "user/user.fdb", archivio = installazione().archivio;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE"))) {
        state.SkipWithError("driver QIBASE mancante: installare libqt6sql6-ibase (scripts/prepara-bench.sh)");
        return;
    }
    int righeLette = 0;
    for (auto _ : state) {
        {
            const QString errU = qibase::Apri(QStringLiteral("pari_utenti"), utenti);
            const QString errA = qibase::Apri(QStringLiteral("pari_archivio"), archivio);
            if (!errU.isEmpty() || !errA.isEmpty()) {
                state.SkipWithError(qPrintable(errU + errA));
                break;
            }
            QSqlDatabase u = QSqlDatabase::database(QStringLiteral("pari_utenti"), false);
            QSqlDatabase a = QSqlDatabase::database(QStringLiteral("pari_archivio"), false);
            auto leggi = [&righeLette](QSqlDatabase &db, const QString &sql, const QVariantList &valori) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                q.prepare(sql);
                for (const QVariant &v : valori)
                    q.addBindValue(v);
                q.exec();
                while (q.next())
                    ++righeLette;
            };
            leggi(u, QStringLiteral("SELECT NOMEUTENTE, DITTA FROM UTENTI WHERE CODICE = ?"), {1});
            leggi(u, QStringLiteral("SELECT PARAMETRO, VALORE FROM TABPLIMBAR WHERE UTENTE = ? AND INTESTAZIONE = ?"),
                  {QStringLiteral("1"), QStringLiteral("STUDIO ROSSI")});
            u.transaction();
            leggi(u, QStringLiteral("UPDATE QUARLLOGFUNZ SET HANDLEFINESTRA = ? WHERE IDFINESTRA = ?"),
                  {1234, finestraAgenda});
            u.commit();
            leggi(a, QStringLiteral("SELECT NOME, TESTO FROM TABX"), {});
            leggi(a,
                  QStringLiteral("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE = ? AND CODICEUTENTE = ? AND "
                                 "CODICEPROGETTO = ?"),
                  {QStringLiteral("AGENDA"), QStringLiteral("1"), QStringLiteral("CURAVEL")});

            int n = 0;
            std::unique_ptr<QWidget> w = agenda_pari::Finestra(a, forma, n);
            righeLette += n;
            w->show();
            QCoreApplication::processEvents();
            state.PauseTiming();
            w.reset();
            QCoreApplication::processEvents();
        }
        // both connections closed: the next round attaches afresh, as the entry does
        QSqlDatabase::removeDatabase(QStringLiteral("pari_utenti"));
        QSqlDatabase::removeDatabase(QStringLiteral("pari_archivio"));
        state.ResumeTiming();
    }
    state.counters["pulsanti"] = forma.pulsanti;
    state.counters["righe"] = righeLette;
}
BENCHMARK(BM_VocePari_AgendaSuQIBASE)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv, [] { installazione(); },
        [] {
            g_installazione.reset();
            archivio_agenda::Rimuovi();
        });
}
