// The agenda over an archive of 1,000,000 time rows (ArchivioAgenda.h): 20
// agenda professionals, five years of day sheets. Opening the agenda on a day
// and moving the shown window to the next day, each beside the peer window a
// Qt developer would write (AgendaPari.h: QTableViews over QSqlQueryModel on
// QIBASE; moving, with its statements prepared once) and beside the bare
// indexed SELECTs that read the same rows, through our layer (BM_QueryNuda_)
// and through the bare OO API (BM_SelectNuda_). Each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_agenda
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>
#include <type_traits>

#include "AgendaPari.h"
#include "ArchivioAgenda.h"
#include "AvvioBench.h"
#include "ConnessioneQIBASE.h"
#include "FirebirdNudo.h"

#include "agenda/AgendaForm.h"
#include "foundation/Avvio.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

using namespace curavel;

namespace {

using namespace archivio_agenda;
using namespace Firebird;

// The installation around the archive: users database and company parameters.
struct Installazione {
    QString archivio = Archivio();
    IBDatabase db;                       // the bare queries' connection
    std::unique_ptr<nudo::Attacco> nudo; // the bare OO API's
    Installazione()
    {
        QDir().mkpath(Cartella() + "bin");
        QDir().mkpath(Cartella() + "temp");
        QDir().mkpath(Cartella() + "user");
        const QString utenti = Cartella() + "user/user.fdb";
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
        ImpostaCartellaProgramma(Cartella());
        db.DatabaseName = archivio;
    }

    // Only the bare reads being measured keep an attachment of their own
    // (outside the measure); the windows have only their context's: in
    // Classic mode an idle attachment holding pages is called back by the
    // engine whenever another one writes them.
    enum Via { Finestra, Nostra, Nuda };
    void Attacca(Via via)
    {
        if (via != Nostra)
            db.Close();
        if (via != Nuda)
            nudo.reset();
        if (via == Nostra)
            db.Open();
        else if (via == Nuda && !nudo)
            nudo = std::make_unique<nudo::Attacco>(archivio);
    }
};

std::unique_ptr<Installazione> g_installazione;

Installazione &installazione()
{
    if (!g_installazione)
        g_installazione = std::make_unique<Installazione>();
    return *g_installazione;
}

// The bare reads of the agenda on a day: the day's sheets, then the first sheet's rows.
void queryNudaGiorno(const QDate &giorno)
{
    IBDatabase &db = installazione().db;
    TransazionePropria tr(nullptr, &db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery s(nullptr, &db, &tr);
    s.SQL = {"SELECT A.ID,A.DATA,A.CODICEPROFESSIONISTA FROM AGETEST A WHERE A.DATA=:D ORDER BY "
             "A.DATA,A.CODICEPROFESSIONISTA"};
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
    TransazionePropria tr(nullptr, &db);
    IBQuery r(nullptr, &db, &tr);
    r.SQL = {"SELECT B.* FROM AGETEST A JOIN AGERIG B ON A.ID=B.IDSCHEDA WHERE A.DATA=:D"};
    r.SetParam("D", giorno);
    r.Open();
    benchmark::DoNotOptimize(r.RecordCount());
    tr.Commit();
}

// The same reads through the bare OO API: prepared, the one parameter (a date
// or a sheet's id) bound, every row fetched; the first row's first column
// into `primo` when asked.
int leggiNudo(nudo::Attacco &n, ITransaction *tr, const char *sql, const QVariant &parametro, ISC_LONG *primo = nullptr)
{
    IStatement *s = n.Prepara(tr, sql);
    IMessageMetadata *in = s->getInputMetadata(&n.st);
    IMessageMetadata *out = s->getOutputMetadata(&n.st);
    std::vector<unsigned char> bufIn(in->getMessageLength(&n.st)), bufOut(out->getMessageLength(&n.st));
    *reinterpret_cast<ISC_SHORT *>(&bufIn[in->getNullOffset(&n.st, 0)]) = 0;
    unsigned char *p = &bufIn[in->getOffset(&n.st, 0)];
    if (parametro.typeId() == QMetaType::QDate) {
        const QDate d = parametro.toDate();
        *reinterpret_cast<ISC_DATE *>(p) = nudo::Master()->getUtilInterface()->encodeDate(d.year(), d.month(), d.day());
    } else {
        *reinterpret_cast<ISC_LONG *>(p) = parametro.toInt();
    }
    IResultSet *rs = s->openCursor(&n.st, tr, in, bufIn.data(), out, 0);
    int righe = 0;
    while (rs->fetchNext(&n.st, bufOut.data()) == IStatus::RESULT_OK)
        if (righe++ == 0 && primo)
            *primo = *reinterpret_cast<const ISC_LONG *>(&bufOut[out->getOffset(&n.st, 0)]);
    rs->close(&n.st);
    in->release();
    out->release();
    s->free(&n.st);
    return righe;
}

const unsigned char tpbLettura[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_nowait};

void selectNudaGiorno(benchmark::State &state, const QDate &giorno)
{
    nudo::Attacco &n = *installazione().nudo;
    try {
        ITransaction *tr = n.att->startTransaction(&n.st, sizeof tpbLettura, tpbLettura);
        ISC_LONG id = 0;
        const int schede = leggiNudo(n, tr,
                                     "SELECT A.ID,A.DATA,A.CODICEPROFESSIONISTA FROM AGETEST A WHERE A.DATA=? "
                                     "ORDER BY A.DATA,A.CODICEPROFESSIONISTA",
                                     giorno, &id);
        const int righe = leggiNudo(n, tr, "SELECT * FROM AGERIG WHERE IDSCHEDA=? ORDER BY ORA,CODICESTANZA", int(id));
        tr->commit(&n.st);
        if (schede != Professionisti || righe == 0)
            state.SkipWithError("schede o righe del giorno mancanti");
    } catch (const FbException &e) {
        state.SkipWithError(nudo::Errore(e).c_str());
    }
}

void BM_QueryNuda_Giorno(benchmark::State &state)
{
    installazione().Attacca(Installazione::Nostra);
    const QDate g = GiornoMisurato();
    for (auto _ : state)
        queryNudaGiorno(g);
}
BENCHMARK(BM_QueryNuda_Giorno)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_QueryNuda_RigheDelGiorno(benchmark::State &state)
{
    installazione().Attacca(Installazione::Nostra);
    const QDate g = GiornoMisurato();
    for (auto _ : state)
        queryNudaRigheGiorno(g);
}
BENCHMARK(BM_QueryNuda_RigheDelGiorno)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_QueryNuda_GiornoSuccessivo(benchmark::State &state)
{
    installazione().Attacca(Installazione::Nostra);
    QDate g = GiornoMisurato();
    int passo = 1;
    for (auto _ : state) {
        g = g.addDays(passo);
        passo = -passo;
        queryNudaGiorno(g);
    }
}
BENCHMARK(BM_QueryNuda_GiornoSuccessivo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_SelectNuda_Giorno(benchmark::State &state)
{
    installazione().Attacca(Installazione::Nuda);
    const QDate g = GiornoMisurato();
    for (auto _ : state) {
        selectNudaGiorno(state, g);
        if (state.error_occurred())
            break;
    }
}
BENCHMARK(BM_SelectNuda_Giorno)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_SelectNuda_RigheDelGiorno(benchmark::State &state)
{
    installazione().Attacca(Installazione::Nuda);
    nudo::Attacco &n = *installazione().nudo;
    const QDate g = GiornoMisurato();
    for (auto _ : state) {
        try {
            ITransaction *tr = n.Inizia();
            const int righe =
                leggiNudo(n, tr, "SELECT B.* FROM AGETEST A JOIN AGERIG B ON A.ID=B.IDSCHEDA WHERE A.DATA=?", g);
            tr->commit(&n.st);
            if (righe == 0) {
                state.SkipWithError("righe del giorno mancanti");
                break;
            }
        } catch (const FbException &e) {
            state.SkipWithError(nudo::Errore(e).c_str());
            break;
        }
    }
}
BENCHMARK(BM_SelectNuda_RigheDelGiorno)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The whole window on the day: built, initialised, positioned, painted once.
void BM_Agenda_ApreGiorno(benchmark::State &state)
{
    installazione().Attacca(Installazione::Finestra);
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    const QString giorno = FormatiLibreria().DateToStr(GiornoMisurato());
    for (auto _ : state) {
        TAgendaForm f(nullptr, contesto.CellaDataModule);
        f.Posiziona(giorno, QString(), QString());
        benchmark::DoNotOptimize(f.findChild<QTableView *>(QStringLiteral("GridDettagli"))->grab());
    }
}
BENCHMARK(BM_Agenda_ApreGiorno)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The window on a day as the modal entry's starter makes it: with a layer whose
// form takes the day, built on that day; otherwise built, then positioned.
template <typename Form>
std::unique_ptr<Form> formSulGiorno(TDataModuleCuravelF **dm, const QString &giorno)
{
    if constexpr (std::is_constructible_v<Form, QWidget *, TDataModuleCuravelF **, QString, QString, QString>) {
        return std::make_unique<Form>(nullptr, dm, giorno, QString(), QString());
    } else {
        auto f = std::make_unique<Form>(nullptr, dm);
        f->Posiziona(giorno, QString(), QString());
        return f;
    }
}

// The window as the user gets it: made on the day as the entry makes it, shown
// and painted whole; freed outside the measure.
void BM_Agenda_ApreGiornoMostrata(benchmark::State &state)
{
    installazione().Attacca(Installazione::Finestra);
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    const QString giorno = FormatiLibreria().DateToStr(GiornoMisurato());
    for (auto _ : state) {
        std::unique_ptr<TAgendaForm> f = formSulGiorno<TAgendaForm>(contesto.CellaDataModule, giorno);
        f->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        f.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Agenda_ApreGiornoMostrata)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same without the paint, to tell the database work from the drawing.
void BM_Agenda_ApreGiornoSenzaDisegno(benchmark::State &state)
{
    installazione().Attacca(Installazione::Finestra);
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    const QString giorno = FormatiLibreria().DateToStr(GiornoMisurato());
    for (auto _ : state) {
        TAgendaForm f(nullptr, contesto.CellaDataModule);
        f.Posiziona(giorno, QString(), QString());
    }
}
BENCHMARK(BM_Agenda_ApreGiornoSenzaDisegno)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// ---------------------------------------------------------------- the peer window

// The peer window (AgendaPari.h), built, shown and painted whole, freed
// outside the measure.
using agenda_pari::FormaAgenda;

FormaAgenda formaAgenda()
{
    installazione().Attacca(Installazione::Finestra);
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    const QString giorno = FormatiLibreria().DateToStr(GiornoMisurato());
    std::unique_ptr<TAgendaForm> f = formSulGiorno<TAgendaForm>(contesto.CellaDataModule, giorno);
    f->show();
    QCoreApplication::processEvents();
    const FormaAgenda forma = agenda_pari::Forma(*f);
    f.reset();
    QCoreApplication::processEvents();
    return forma;
}

const QString connessionePari = QStringLiteral("bench_agenda_pari");

void BM_Pari_ApreGiornoMostrata(benchmark::State &state)
{
    const FormaAgenda forma = formaAgenda();
    const QString errore = qibase::Apri(connessionePari, installazione().archivio);
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessionePari, errore, db))
        return;
    for (auto _ : state) {
        int n = 0;
        std::unique_ptr<QWidget> w = agenda_pari::Finestra(db, forma, n);
        w->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (n == 0) {
            state.SkipWithError("righe del giorno mancanti");
            break;
        }
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["pulsanti"] = forma.pulsanti;
    state.counters["colonne"] = forma.schede.colonne + forma.righe.colonne;
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connessionePari);
}
BENCHMARK(BM_Pari_ApreGiornoMostrata)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// Positioning an open window on the day (the modal entry's work), no window building.
void BM_Agenda_PosizionaGiorno(benchmark::State &state)
{
    installazione().Attacca(Installazione::Finestra);
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    TAgendaForm f(nullptr, contesto.CellaDataModule);
    const QString giorno = FormatiLibreria().DateToStr(GiornoMisurato());
    for (auto _ : state)
        f.Posiziona(giorno, QString(), QString());
}
BENCHMARK(BM_Agenda_PosizionaGiorno)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// "&2. G. Succ." and "&1. G. Prec." in turn on an open window shown, each up
// to the frame painted.
void BM_Agenda_GiornoSuccessivo(benchmark::State &state)
{
    installazione().Attacca(Installazione::Finestra);
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    TAgendaForm f(nullptr, contesto.CellaDataModule);
    f.Posiziona(FormatiLibreria().DateToStr(GiornoMisurato()), QString(), QString());
    f.show();
    QCoreApplication::processEvents();
    auto *successivo = f.findChild<QPushButton *>(QStringLiteral("ButtonGiornoSucc"));
    auto *precedente = f.findChild<QPushButton *>(QStringLiteral("ButtonGiornoPrec"));
    bool avanti = true;
    for (auto _ : state) {
        (avanti ? successivo : precedente)->click();
        QCoreApplication::processEvents();
        avanti = !avanti;
    }
}
BENCHMARK(BM_Agenda_GiornoSuccessivo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The peer window moved to the next day and back in turn: its two statements
// prepared once and kept, as a program that moves its window would keep them,
// run again on the day (and the first sheet's id), the views given their rows
// and painted.
void BM_Pari_GiornoSuccessivo(benchmark::State &state)
{
    const FormaAgenda forma = formaAgenda();
    const QString errore = qibase::Apri(connessionePari, installazione().archivio);
    QSqlDatabase db;
    if (!qibase::Connessione(state, connessionePari, errore, db))
        return;
    {
        int n = 0;
        std::unique_ptr<QWidget> w = agenda_pari::Finestra(db, forma, n);
        w->show();
        QCoreApplication::processEvents();
        const QList<QTableView *> viste = w->findChildren<QTableView *>();
        auto prepara = [&db](QSqlQuery &q, const FormaAgenda::Griglia &g) {
            q.prepare(g.sql);
            for (const auto &[nome, valore] : g.parametri)
                q.bindValue(QLatin1Char(':') + nome, valore);
        };
        QSqlQuery schede(db), righe(db);
        prepara(schede, forma.schede);
        prepara(righe, forma.righe);
        auto mostra = [](QTableView *vista, const QSqlQuery &q, int colonne) {
            auto *modello = static_cast<QSqlQueryModel *>(vista->model());
            // a handle on the kept statement just run: a copy shares its result
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            modello->setQuery(QSqlQuery(q));
            QT_WARNING_POP
            for (int c = colonne; c < modello->columnCount(); ++c)
                vista->setColumnHidden(c, true);
            return modello;
        };
        QDate g = GiornoMisurato();
        int passo = 1, righeLette = 0;
        for (auto _ : state) {
            g = g.addDays(passo);
            passo = -passo;
            schede.bindValue(QStringLiteral(":DATA"), g);
            schede.exec();
            const QSqlQueryModel *s = mostra(viste[0], schede, forma.schede.colonne);
            righe.bindValue(QStringLiteral(":IDSCHEDA"), s->record(0).value(QStringLiteral("ID")));
            righe.exec();
            righeLette = s->rowCount() + mostra(viste[1], righe, forma.righe.colonne)->rowCount();
            QCoreApplication::processEvents();
            if (righeLette == 0) {
                state.SkipWithError("righe del giorno mancanti");
                break;
            }
        }
        state.counters["righe"] = righeLette;
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connessionePari);
}
BENCHMARK(BM_Pari_GiornoSuccessivo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv, [] { installazione(); },
        [] {
            g_installazione.reset();
            Rimuovi();
        });
}
