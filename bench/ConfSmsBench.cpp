// The SMS configuration opened and saved 100 times beside the bare bound
// reads and writes of the same 25 keys, same run:
//   ConfSms_AperturaEOk   the entry until the window is shown and painted
//                         (the 25 keys loaded), then "Ok": every key written
//                         and committed one after the other, the window
//                         closed and freed;
//   Nudo_LettureEScritture the same keys by a bare prepared SELECT each, then
//                         a bare prepared UPDATE each, each committed; with
//                         /1 the archive attached and detached inside the
//                         measure, with /2 the users database too, as each
//                         opening of the entry attaches both.
// Each 100 iterations; the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_confsms
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "AvvioBench.h"

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/FormCuravel.h"
#include "messaging/ConfSmsForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

extern "C" int ShowConfSmsFormX(int utente, int finestra);

using namespace curavel;

namespace {

constexpr int finestra = 1;
constexpr int giri = 100;

// The window's keys, in its saving order.
const Chiave Chiavi[] = {
    Chiave::MittenteSMS,
    Chiave::OggettoSMS,
    Chiave::PrefissoSMS,
    Chiave::SuffissoHostingSMS,
    Chiave::DestinazFileSMS,
    Chiave::AcqFileSMS,
    Chiave::PercorsoFileDestSMS,
    Chiave::DirectoryEsportazioneSMS,
    Chiave::TestoSMS,
    Chiave::SingoloSMS,
    Chiave::TestoRichiamiSMS,
    Chiave::TipoInvioSMS,
    Chiave::NomeMittenteSMS,
    Chiave::PercorsoCurlSMS,
    Chiave::AuthKeySMS,
    Chiave::AuthSecretSMS,
    Chiave::HostHttpFTP,
    Chiave::HostFTP,
    Chiave::UserFTP,
    Chiave::PwdFTP,
    Chiave::TipoFTP,
    Chiave::PassivoFTP,
    Chiave::DirFTP,
    Chiave::WwwDirFTP,
    Chiave::AbilitaPHPFTP,
};

struct Installazione {
    QTemporaryDir dir;
    QString host = dir.path() + "/programma/";
    QString archivio = host + "dati/archivio.fdb";
    QString cartellaPrecedente = QDir::currentPath();

    Installazione()
    {
        for (const char *c : {"user", "bin", "temp", "dati"})
            QDir().mkpath(host + c);
        {
            IBDatabase db;
            CreaArchivio(db, archivio);
            // every key with a value, as a configured practice has them
            int codice = 1;
            for (const Chiave k : Chiavi) {
                const bool memo = Impostazione::Descrittore(k).genere == GenereImpostazione::Memo;
                esegui(db, QStringLiteral("INSERT INTO TABX (CODICE, NOME, %1) VALUES (%2, '%3', 'valore %4')")
                               .arg(memo ? QStringLiteral("MEMO") : QStringLiteral("TESTO"))
                               .arg(codice)
                               .arg(Impostazione::Nome(k))
                               .arg(codice));
                ++codice;
            }
            esegui(db, "SET GENERATOR CODICETABXCOUNTER TO 1000");
        }
        PreparaUtenti(host, archivio);
        QDir::setCurrent(dir.path());
    }
    ~Installazione()
    {
        QDir::setCurrent(cartellaPrecedente);
        ImpostaCartellaProgramma(QString());
    }
};

std::unique_ptr<Installazione> g_inst;

TConfSmsForm *aperta()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TConfSmsForm *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

void prepara() { g_inst = std::make_unique<Installazione>(); }

void BM_ConfSms_AperturaEOk(benchmark::State &state)
{
    CopioneDialoghi copione;
    for (auto _ : state) {
        ShowConfSmsFormX(1, finestra);
        QCoreApplication::processEvents(); // the first paint
        TConfSmsForm *f = aperta();
        if (f)
            f->ButtonOk->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!f || TFormCuravel::Vive() != 0 || !copione.Errori().isEmpty()) {
            state.SkipWithError(qPrintable("finestra non salvata: " + copione.Errori().join("; ")));
            break;
        }
    }
}
BENCHMARK(BM_ConfSms_AperturaEOk)->Iterations(giri)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Nudo_LettureEScritture(benchmark::State &state)
{
    const bool attacca = state.range(0) != 0;
    const bool utenti = state.range(0) == 2;
    IBDatabase db, u;
    db.DatabaseName = g_inst->archivio;
    u.DatabaseName = g_inst->host + "user/user.fdb";
    for (auto _ : state) {
        if (!attacca)
            state.PauseTiming();
        if (!db.Connected())
            db.Open();
        if (utenti)
            u.Open();
        if (!attacca)
            state.ResumeTiming();
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery l0(nullptr, &db, &tr), l1(nullptr, &db, &tr), s0(nullptr, &db, &tr), s1(nullptr, &db, &tr);
        l0.SQL = {"SELECT TESTO FROM TABX WHERE (NOME=:NOME) AND (UTENTE IS NULL)"};
        l1.SQL = {"SELECT MEMO FROM TABX WHERE (NOME=:NOME) AND (UTENTE IS NULL)"};
        s0.SQL = {"UPDATE TABX SET TESTO=:VALORE WHERE (NOME=:NOME) AND (UTENTE IS NULL)"};
        s1.SQL = {"UPDATE TABX SET MEMO=:VALORE WHERE (NOME=:NOME) AND (UTENTE IS NULL)"};
        QStringList valori;
        for (const Chiave k : Chiavi) {
            IBQuery &q = Impostazione::Descrittore(k).genere == GenereImpostazione::Memo ? l1 : l0;
            q.SetParam("NOME", Impostazione::Nome(k));
            q.Open();
            valori << (q.Eof() ? QString() : q.Fields(0).AsString());
            q.Close();
        }
        int i = 0;
        for (const Chiave k : Chiavi) {
            IBQuery &u = Impostazione::Descrittore(k).genere == GenereImpostazione::Memo ? s1 : s0;
            u.SetParam("VALORE", valori[i++]);
            u.SetParam("NOME", Impostazione::Nome(k));
            u.ExecSQL();
            tr.CommitRetaining();
        }
        tr.Commit();
        if (attacca)
            db.Close();
        if (utenti)
            u.Close();
    }
}
BENCHMARK(BM_Nudo_LettureEScritture)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(giri)
    ->Unit(benchmark::kMillisecond)
    ->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(argc, argv, prepara, [] { g_inst.reset(); });
}
