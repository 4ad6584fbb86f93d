// The general settings window over a TABX of 20,000 rows (the window's keys
// once, per-user rows of 50 users), each beside the bare prepared statements
// of the same keys, same run:
//   ImpVar_Apertura          the entry until the window is shown and painted:
//                            the twelve pages built, the 166 keys loaded, the
//                            accounting lists filled from 200 lines of 20
//                            types each (user 1, link on);
//   Nudo_Letture             the same keys and line and type rows by bare
//                            prepared SELECTs on open attachments; with
//                            /1 the two archives attached first, as the entry
//                            attaches them;
//   ImpVar_AperturaEOk       the entry and "Ok": every key checked and written,
//                            each committed (user 2, link off);
//   Nudo_SelectEUpdate       the same keys by a bare prepared SELECT and UPDATE
//                            each, each committed; with /1 the archive
//                            attached first, as the entry attaches it.
// Closing and freeing the window are outside the measure. Each the minimum of
// 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_impostazioni
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "AvvioBench.h"

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/FormCuravel.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "settings/ImpVarForm.h"

extern "C" int ShowImpVarFormX(int utente, int finestra);

using namespace curavel;

namespace {

constexpr int finestra = 7;
const int righeTabX = Dimensione(20000, nullptr, 1000);
constexpr int utentiTabX = 50;
constexpr int linee = 200;
constexpr int tipiPerLinea = 20;

struct Installazione {
    QTemporaryDir dir;
    QString host = dir.path() + "/programma/";
    QString archivio = host + "dati/archivio.fdb";
    QString contabilita = host + "dati/contabilita.fdb";
    QString cartellaPrecedente = QDir::currentPath();

    Installazione()
    {
        for (const char *c : {"user", "bin", "temp", "dati"})
            QDir().mkpath(host + c);
        {
            IBDatabase db;
            CreaArchivio(db, archivio);
        }
        {
            IBDatabase c;
            c.DatabaseName = contabilita;
            c.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 8192"};
            CreaDatabase(c);
            EseguiScriptSQL(c, schema("contabilita.sql"));
            esegui(c, "CREATE TABLE LINEE (NOME VARCHAR(20) NOT NULL, TIPO VARCHAR(2))");
            esegui(c, "CREATE TABLE TIPIDOC (LINEA VARCHAR(20) NOT NULL, TIPODOCUMENTO VARCHAR(20) NOT NULL)");
            esegui(c, "CREATE INDEX TIPIDOC_LINEA ON TIPIDOC (LINEA)");
            TransazionePropria tr(nullptr, &c);
            IBQuery l(nullptr, &c, &tr), t(nullptr, &c, &tr);
            l.SQL = {"INSERT INTO LINEE (NOME, TIPO) VALUES (:N, 'FT')"};
            t.SQL = {"INSERT INTO TIPIDOC (LINEA, TIPODOCUMENTO) VALUES (:L, :T)"};
            for (int i = 1; i <= linee; ++i) {
                l.SetParam("N", nomeLinea(i));
                l.ExecSQL();
                for (int j = 1; j <= tipiPerLinea; ++j) {
                    t.SetParam("L", nomeLinea(i));
                    t.SetParam("T", QString("T%1-%2").arg(i, 3, 10, QChar('0')).arg(j, 2, 10, QChar('0')));
                    t.ExecSQL();
                }
            }
            tr.Commit();
        }
        {
            IBDatabase u;
            u.DatabaseName = host + "user/user.fdb";
            u.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
            CreaDatabase(u);
            EseguiScriptSQL(u, schema("utenti.sql"));
            esegui(u, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (1, 'MARIO', 'STUDIO ROSSI')");
            esegui(u, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (2, 'LUCIA', 'STUDIO ROSSI')");
            esegui(u, "INSERT INTO QUARLLOGFUNZ (IDFINESTRA, DESCRIZIONE) VALUES (7, 'Impostazioni varie')");
            TransazionePropria tr(nullptr, &u);
            IBQuery q(nullptr, &u, &tr);
            q.SQL = {"INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                     "VALUES (:U, 'STUDIO ROSSI', :P, :V, :N)"};
            for (int utente : {1, 2}) {
                std::vector<std::pair<QString, QString>> parametri = {{"Archivio Curavel", archivio},
                                                                      {"Directory bin", host + "bin/"},
                                                                      {"Directory tabelle temporanee", host + "temp/"}};
                // the accounting link on for user 1 only
                if (utente == 1)
                    parametri.insert(parametri.end(), {{"Attiva contabilità", "Si"},
                                                       {"Standard Contabilità", "FB"},
                                                       {"Archivio Quarlo FB", contabilita}});
                int n = 0;
                for (const auto &[nome, valore] : parametri) {
                    q.SetParam("U", QString::number(utente));
                    q.SetParam("P", nome);
                    q.SetParam("V", valore);
                    q.SetParam("N", ++n);
                    q.ExecSQL();
                }
            }
            tr.Commit();
        }
        ImpostaCartellaProgramma(host);
        // a failed statement writes Errore.sql in the current folder: this one's
        QDir::setCurrent(dir.path());
    }
    ~Installazione()
    {
        QDir::setCurrent(cartellaPrecedente);
        ImpostaCartellaProgramma(QString());
    }
    static QString nomeLinea(int i) { return QString("L%1").arg(i, 3, 10, QChar('0')); }
};

std::unique_ptr<Installazione> g_inst;

// The window the entry left open.
TImpVarForm *aperta()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TImpVarForm *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Closes what an entry left open; false if something survives it.
bool chiudi()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormCuravel *>(w); f && f->isVisible())
            f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return TFormCuravel::Vive() == 0 && IBDatabase::AttachmentAperti() == 0;
}

// One key of the window as the store reads and writes it.
struct Chiave_ {
    QString nome, colonna;
    bool perUtente;
};

std::vector<Chiave_> chiaviFinestra()
{
    std::vector<Chiave_> v;
    for (const VoceImpVar &voce : Impostazione::VociImpVar()) {
        const DescrittoreImpostazione &d = Impostazione::Descrittore(voce.chiave);
        v.push_back({Impostazione::NomeVoce(voce),
                     d.genere == GenereImpostazione::Memo ? QStringLiteral("MEMO") : QStringLiteral("TESTO"),
                     d.ambito == AmbitoImpostazione::PerUtente});
    }
    return v;
}

// The installation, then every key stored by one "Ok" of each user, the two
// lines chosen, and TABX filled up to its rows with per-user rows of other
// names (the grids' column widths) for 50 users.
void prepara()
{
    g_inst = std::make_unique<Installazione>();
    CopioneDialoghi copione;
    for (int utente : {1, 2}) {
        ShowImpVarFormX(utente, finestra);
        if (TImpVarForm *f = aperta())
            f->ButtonOk->click();
        chiudi();
    }
    IBDatabase db;
    db.DatabaseName = g_inst->archivio;
    db.Open();
    esegui(db, "UPDATE TABX SET TESTO='L001' WHERE NOME='FTE_LineaFatture'");
    esegui(db, "UPDATE TABX SET TESTO='L002' WHERE NOME='FTE_LineaFattur2'");
    int presenti = 0;
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT COUNT(*) FROM TABX"};
        q.Open();
        presenti = q.Fields(0).AsInteger();
        q.Close();
        tr.Commit();
    }
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER, 1), :N, '80', :U)"};
    for (int i = 0; presenti + i < righeTabX; ++i) {
        q.SetParam("N", QString("DIM_COL_BENCH%1").arg(i / utentiTabX));
        q.SetParam("U", 1 + i % utentiTabX);
        q.ExecSQL();
    }
    tr.Commit();
    if (!copione.Errori().isEmpty())
        std::fprintf(stderr, "dialoghi inattesi nella preparazione: %s\n", qPrintable(copione.Errori().join("; ")));
}

bool senzaDialoghi(benchmark::State &state, const CopioneDialoghi &copione)
{
    if (copione.Errori().isEmpty())
        return true;
    state.SkipWithError(qPrintable("dialogo inatteso: " + copione.Errori().join("; ")));
    return false;
}

void BM_ImpVar_Apertura(benchmark::State &state)
{
    CopioneDialoghi copione;
    for (auto _ : state) {
        ShowImpVarFormX(1, finestra);
        QCoreApplication::processEvents(); // the first paint
        state.PauseTiming();
        TImpVarForm *f = aperta();
        const bool piene = f && f->findChild<QObject *>("ComboTipoDoc1QuarloFatture");
        const bool chiusa = chiudi();
        if (!senzaDialoghi(state, copione))
            break;
        if (!piene || !chiusa) {
            state.SkipWithError("finestra non aperta o non liberata");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImpVar_Apertura)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The keys (a global read finds the row whatever its user, as the store's),
// the lines of kind FT and the types of the two chosen lines.
void BM_Nudo_Letture(benchmark::State &state)
{
    const bool attacca = state.range(0) != 0;
    const std::vector<Chiave_> chiavi = chiaviFinestra();
    auto db = std::make_unique<IBDatabase>(), c = std::make_unique<IBDatabase>();
    for (auto _ : state) {
        if (!attacca) {
            state.PauseTiming();
        }
        if (!db->Connected()) {
            db->DatabaseName = g_inst->archivio;
            db->Open();
            c->DatabaseName = g_inst->contabilita;
            c->Open();
        }
        if (!attacca)
            state.ResumeTiming();
        TransazionePropria tr(nullptr, db.get());
        IBQuery testo(nullptr, db.get(), &tr), memo(nullptr, db.get(), &tr), utente(nullptr, db.get(), &tr);
        testo.SQL = {"SELECT TESTO FROM TABX WHERE (NOME=:NOME)"};
        memo.SQL = {"SELECT MEMO FROM TABX WHERE (NOME=:NOME)"};
        utente.SQL = {"SELECT TESTO FROM TABX WHERE (NOME=:NOME) AND (UTENTE=:UTENTE)"};
        int lette = 0;
        for (const Chiave_ &k : chiavi) {
            IBQuery &q = k.perUtente ? utente : (k.colonna == QLatin1String("MEMO") ? memo : testo);
            q.SetParam("NOME", k.nome);
            if (k.perUtente)
                q.SetParam("UTENTE", 1);
            q.Open();
            lette += q.Eof() ? 0 : !q.Fields(0).AsString().isNull();
            q.Close();
        }
        tr.Commit();
        TransazionePropria trc(nullptr, c.get());
        IBQuery l(nullptr, c.get(), &trc), t(nullptr, c.get(), &trc);
        l.SQL = {"SELECT NOME FROM LINEE WHERE TIPO=:TIPO ORDER BY NOME"};
        l.SetParam("TIPO", QStringLiteral("FT"));
        QStringList nomi;
        for (l.Open(); !l.Eof(); l.Next())
            nomi << l.Fields(0).AsString();
        l.Close();
        t.SQL = {"SELECT TIPODOCUMENTO FROM TIPIDOC WHERE LINEA=:LINEA ORDER BY TIPODOCUMENTO"};
        int tipi = 0;
        // two type lists for each of the two chosen lines
        for (const char *linea : {"L001", "L001", "L002", "L002"}) {
            t.SetParam("LINEA", QString::fromLatin1(linea));
            for (t.Open(); !t.Eof(); t.Next())
                tipi += !t.Fields(0).AsString().isEmpty();
            t.Close();
        }
        trc.Commit();
        benchmark::DoNotOptimize(lette + tipi + int(nomi.size()));
        if (attacca) {
            db->Close();
            c->Close();
        }
    }
}
BENCHMARK(BM_Nudo_Letture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_ImpVar_AperturaEOk(benchmark::State &state)
{
    CopioneDialoghi copione;
    for (auto _ : state) {
        ShowImpVarFormX(2, finestra);
        QCoreApplication::processEvents();
        TImpVarForm *f = aperta();
        if (f)
            f->ButtonOk->click();
        state.PauseTiming();
        const bool salvata = f && aperta() == nullptr;
        const bool chiusa = chiudi();
        if (!senzaDialoghi(state, copione))
            break;
        if (!salvata || !chiusa) {
            state.SkipWithError("finestra non aperta o non salvata");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImpVar_AperturaEOk)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// Each key read by its SELECT, then written back by its UPDATE and committed
// (retaining), as the store writes one key at a time; with /1 the archive is
// attached inside the measure, as the entry attaches it.
void BM_Nudo_SelectEUpdate(benchmark::State &state)
{
    const bool attacca = state.range(0) != 0;
    const std::vector<Chiave_> chiavi = chiaviFinestra();
    IBDatabase db;
    db.DatabaseName = g_inst->archivio;
    for (auto _ : state) {
        if (!attacca)
            state.PauseTiming();
        if (!db.Connected())
            db.Open();
        if (!attacca)
            state.ResumeTiming();
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        // one prepared statement per column and scope: TESTO, MEMO, TESTO of a user
        IBQuery l0(nullptr, &db, &tr), l1(nullptr, &db, &tr), l2(nullptr, &db, &tr);
        IBQuery s0(nullptr, &db, &tr), s1(nullptr, &db, &tr), s2(nullptr, &db, &tr);
        l0.SQL = {"SELECT TESTO FROM TABX WHERE (NOME=:NOME)"};
        l1.SQL = {"SELECT MEMO FROM TABX WHERE (NOME=:NOME)"};
        l2.SQL = {"SELECT TESTO FROM TABX WHERE (NOME=:NOME) AND (UTENTE=:UTENTE)"};
        s0.SQL = {"UPDATE TABX SET TESTO=:VALORE WHERE (NOME=:NOME)"};
        s1.SQL = {"UPDATE TABX SET MEMO=:VALORE WHERE (NOME=:NOME)"};
        s2.SQL = {"UPDATE TABX SET TESTO=:VALORE WHERE (NOME=:NOME) AND (UTENTE=:UTENTE)"};
        IBQuery *leggi[] = {&l0, &l1, &l2}, *scrivi[] = {&s0, &s1, &s2};
        for (const Chiave_ &k : chiavi) {
            const int i = k.perUtente ? 2 : k.colonna == QLatin1String("MEMO") ? 1 : 0;
            IBQuery &q = *leggi[i];
            q.SetParam("NOME", k.nome);
            if (k.perUtente)
                q.SetParam("UTENTE", 2);
            q.Open();
            const QString valore = q.Eof() ? QString() : q.Fields(0).AsString();
            q.Close();
            IBQuery &u = *scrivi[i];
            u.SetParam("VALORE", valore);
            u.SetParam("NOME", k.nome);
            if (k.perUtente)
                u.SetParam("UTENTE", 2);
            u.ExecSQL();
            tr.CommitRetaining();
        }
        tr.Commit();
        if (attacca)
            db.Close();
    }
}
BENCHMARK(BM_Nudo_SelectEUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(argc, argv, prepara, [] { g_inst.reset(); });
}
