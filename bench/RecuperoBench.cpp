// The data recovery over a reference archive holding 10,000 pending agenda
// log rows (5,000 new time rows, each then changed), 2,000 documents of ten
// rows the main archive lacks and 1,000 changed clients: the window's
// analysis and synchronisation, both archives fresh copies each round.
// Beside it, in the same run, the bare prepared writes of the same rows (the
// clients' UPDATE OR INSERT, the time rows' INSERT and UPDATE, the documents'
// and rows' INSERT, the log's marks), their values read beforehand.
//
// Each the minimum of 5 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_recupero
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <memory>
#include <vector>

#include "AvvioBench.h"

#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "settings/SincroDatiForm.h"

using namespace curavel;

namespace {

constexpr int clienti = 1000;
constexpr int schede = 500;
const int righeNuove = Dimensione(5000); // each logged twice: NUOVO and MODIFICA
const int documenti = Dimensione(2000);
// Multiplies the documents both where the rows are generated and where verifica counts them, so a
// full run expects 2,000 * 10 = 20,000 rows in RIGHE.
constexpr int righePerDocumento = 10;

// Times of the shared rows moved a day back, so that the moment an hour ago
// leaves them out.
void invecchia(IBDatabase &db)
{
    // Switched off first, because the UPDATEs below would otherwise fire the BU triggers on the
    // very rows whose times they move; switched on again before the archive is used.
    const char *const trigger[] = {"CLIENTI_BI", "CLIENTI_BU", "AGETEST_BI", "AGETEST_BU", "AGERIG_BI", "AGERIG_BU"};
    for (const char *t : trigger)
        esegui(db, QString("ALTER TRIGGER %1 INACTIVE").arg(t));
    for (const char *t : {"CLIENTI", "AGETEST", "AGERIG"})
        esegui(db, QString("UPDATE %1 SET DATAORACREAZIONE=DATAORACREAZIONE-1, "
                           "DATAORAULTIMAMODIFICA=DATAORAULTIMAMODIFICA-1")
                       .arg(t));
    esegui(db, "UPDATE LOGAGENDA SET DATAORA=DATAORA-1");
    for (const char *t : trigger)
        esegui(db, QString("ALTER TRIGGER %1 ACTIVE").arg(t));
}

// The two archives laid out once; each round works on copies.
struct Modello {
    QTemporaryDir dir;
    QString c, modelloUff, modelloRif, archivio, riferimento;
    // Builds the office archive, copies it to the reference, ages both, then changes the reference
    // alone. What the two differ by is therefore exactly the rows the rounds have to carry over.
    Modello()
    {
        c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "rif"})
            QDir().mkpath(c + s);
        modelloUff = c + "uff.fdb";
        modelloRif = c + "rif.fdb";
        archivio = c + "dati/archivio.fdb";
        riferimento = c + "rif/archivio.fdb";
        {
            IBDatabase db;
            CreaArchivio(db, modelloUff);
            esegui(db, QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                               "INSERT INTO CLIENTI (CODICE, RAGSOC, CF, TELEFONO) VALUES (LPAD(:I, 7, '0'), "
                               "'CLIENTE ' || :I, 'CF' || LPAD(:I, 14, '0'), '051'); I = I + 1; END END")
                           .arg(clienti));
            // The integer division puts five sheets on a day, one per professional: I = 7 gives 7
            // / 5 = 1, so 2026-01-02, and 7 mod 5 = 2, so P2. No day and professional pair
            // repeats.
            esegui(db, QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                               "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (:I, "
                               "DATEADD(:I / 5 DAY TO DATE '2026-01-01'), 'P' || MOD(:I, 5)); I = I + 1; END END")
                           .arg(schede));
            // The sheets above took the explicit IDs 1 to 500; the counter is moved past them so
            // that an ID drawn from it cannot collide.
            esegui(db, "SET GENERATOR IDAGETESTCOUNTER TO 1000");
            db.Close();
        }
        QFile::copy(modelloUff, modelloRif);
        // Ageing has to come before the changes below: those keep today's times and so fall after
        // the moment the analysis starts from.
        for (const QString &f : {modelloUff, modelloRif}) {
            IBDatabase db;
            db.DatabaseName = f;
            db.Open();
            invecchia(db);
            db.Close();
        }
        IBDatabase db;
        db.DatabaseName = modelloRif;
        db.Open();
        // The office archive keeps '051', so the number '052' there shows that a client was
        // carried over.
        esegui(db, "UPDATE CLIENTI SET TELEFONO='052'");
        // K walks through all the sheets before moving on a quarter of an hour, so sheet and time
        // never repeat together. K = 1234 gives sheet 1234 mod 500 + 1 = 235, time 08:00 + 2 * 15
        // minutes = 08:30 and client 0000235.
        esegui(db, QString("EXECUTE BLOCK AS DECLARE K INTEGER = 0; BEGIN WHILE (K < %1) DO BEGIN "
                           "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE, COGNOMENOME) VALUES "
                           "(MOD(:K, %2) + 1, DATEADD((:K / %2) * 15 MINUTE TO TIME '08:00'), 0, NULL, "
                           "LPAD(MOD(:K, %3) + 1, 7, '0'), 'CLIENTE'); K = K + 1; END END")
                       .arg(righeNuove)
                       .arg(schede)
                       .arg(clienti));
        // A statement of its own, so that each row just inserted gets its second log entry; the
        // note is also what verifica looks for in the office archive.
        esegui(db, "UPDATE AGERIG SET NOTE='CONFERMATO'");
        // Document K = 301 is dated 301 mod 300 = 1 day after 2026-02-01, numbered 000301 and made
        // out to client 0000302. Inserted in the reference only, so the office archive starts each
        // round with no documents.
        esegui(db, QString("EXECUTE BLOCK AS DECLARE K INTEGER = 1; DECLARE R INTEGER; BEGIN WHILE (K <= %1) DO BEGIN "
                           "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TOTALEFATTURA) VALUES (:K, "
                           "DATEADD(MOD(:K, 300) DAY TO DATE '2026-02-01'), LPAD(:K, 6, '0'), "
                           "LPAD(MOD(:K, %2) + 1, 7, '0'), 100); R = 1; WHILE (R <= %3) DO BEGIN "
                           "INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE, QUANTITA, PREZZOUNITARIO, IMPORTO) "
                           "VALUES (:K, :R, 'PRESTAZIONE ' || :R, 1, 10, 10); R = R + 1; END K = K + 1; END END")
                       .arg(documenti)
                       .arg(clienti)
                       .arg(righePerDocumento));
        db.Close();
        // Done once: copia replaces only the two archives, and the path given here stays the same
        // from round to round.
        PreparaUtenti(c, archivio);
    }
    void copia() const
    {
        // QFile::copy does not overwrite an existing file, so the previous round's archives must
        // go first. No connection to them may still be open here.
        QFile::remove(archivio);
        QFile::remove(riferimento);
        QFile::copy(modelloUff, archivio);
        QFile::copy(modelloRif, riferimento);
    }
};

Modello &modello()
{
    // Built at the first call and shared by both benchmarks, so whichever runs first pays for it,
    // outside its timed part.
    static Modello m;
    return m;
}

qint64 conta(const QString &file, const QString &sql)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    // A connection and transaction of its own, so the count sees only what the benchmark has
    // committed.
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {sql};
    q.Open();
    const qint64 n = q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    db.Close();
    return n;
}

// Returns an empty string when all is in place. The counts can be exact because the office copy
// starts with no such rows, notes or numbers; the log's marks are counted in the reference, two
// for each new time row.
QString verifica(const Modello &m)
{
    if (conta(m.archivio, "SELECT COUNT(*) FROM RIGHE") != documenti * righePerDocumento ||
        conta(m.archivio, "SELECT COUNT(*) FROM AGERIG WHERE NOTE='CONFERMATO'") != righeNuove ||
        conta(m.archivio, "SELECT COUNT(*) FROM CLIENTI WHERE TELEFONO='052'") != clienti ||
        conta(m.riferimento, "SELECT COUNT(*) FROM LOGAGENDA WHERE ELABORATO=1") != 2 * righeNuove)
        return QStringLiteral("righe mancanti");
    return {};
}

void BM_AnalisiESincronizzazione(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    const Modello &m = modello();
    QString errore;
    for (auto _ : state) {
        m.copia();
        auto contesto = std::make_unique<ContestoFinestra>(1);
        auto form = std::make_unique<TSincroDatiForm>(nullptr, contesto->CellaDataModule);
        form->ConnettiDatabaseRif(m.riferimento);
        // An hour ago lies between the rows aged by a day and the changes made while the model was
        // built, so it holds as long as the model is less than an hour old.
        const QDateTime momento = QDateTime::currentDateTime().addSecs(-3600);
        form->EditDataRif->setDate(momento.date());
        form->EditOraRif->setTime(momento.time());
        CopioneDialoghi copione;
        // The dialogs expected, in the order the two clicks raise them, with the answers to give;
        // a departure from the script ends up in Errori().
        copione.MessaggioCon("Avviare l'analisi", mrYes)
            .Messaggio("Analisi completata")
            .Messaggio("Effettuare la sincronizzazione?", mrYes)
            .Messaggio("Sincronizzazione completata");
        // Only the two clicks are timed: copying the archives, building the window and checking
        // the result stay out.
        QElapsedTimer t;
        t.start();
        form->ButtonAnalizzaClick();
        form->ButtonSincronizzaClick();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!copione.Errori().isEmpty())
            errore = copione.Errori().join("; ");
        // The window goes before the context whose data module it uses, and both before verifica
        // opens the archives.
        form.reset();
        contesto.reset();
        if (errore.isEmpty())
            errore = verifica(m);
    }
    if (!errore.isEmpty())
        state.SkipWithError(errore.toStdString().c_str());
    state.counters["log"] = 2 * righeNuove;
    state.counters["documenti"] = documenti;
}
BENCHMARK(BM_AnalisiESincronizzazione)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(MinimoDi<5>);

// The rows to write, read beforehand: each a list of column values.
struct Tabella {
    QStringList colonne;
    std::vector<QVariantList> righe;
};

Tabella leggi(IBDatabase &db, IBTransaction &tr, const QString &sql)
{
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {sql};
    q.Open();
    Tabella t;
    t.colonne = q.NomiCampi();
    for (; !q.Eof(); q.Next()) {
        QVariantList r;
        for (int i = 0; i < q.FieldCount(); ++i)
            r << q.Fields(i).Value();
        t.righe.push_back(r);
    }
    return t;
}

// The two SQL lines of an insert whose parameters bear the columns' names: for A and B,
// "testa(A,B)" and "VALUES(:A,:B)". With UPDATE OR INSERT and no MATCHING clause, Firebird matches
// on the primary key, so existing clients are updated.
QStringList inserimento(const QString &testa, const QStringList &colonne)
{
    QStringList p;
    for (const QString &c : colonne)
        p << ":" + c;
    return {testa + "(" + colonne.join(',') + ")", "VALUES(" + p.join(',') + ")"};
}

void lega(IBQuery &q, const Tabella &t, const QVariantList &r)
{
    for (int i = 0; i < t.colonne.size(); ++i)
        q.SetParam(t.colonne[i], r[i]);
}

void BM_ScrittureNude(benchmark::State &state)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    const Modello &m = modello();
    QString errore;
    for (auto _ : state) {
        m.copia();
        IBDatabase rif, uff;
        rif.DatabaseName = m.riferimento;
        rif.Open();
        uff.DatabaseName = m.archivio;
        uff.Open();
        TransazionePropria trRif(nullptr, &rif), trUff(nullptr, &uff);
        Tabella cli = leggi(rif, trRif, "SELECT * FROM CLIENTI ORDER BY CODICE");
        // Half a day back leaves out the rows aged by a whole day. The order matters: a row's
        // NUOVO must be replayed before its MODIFICA, or the UPDATE would find nothing to change.
        Tabella log = leggi(rif, trRif,
                            "SELECT * FROM LOGAGENDA WHERE ELABORATO IS NULL AND DATAORA>CURRENT_TIMESTAMP-0.5 "
                            "ORDER BY DATAORA,ID");
        Tabella doc = leggi(rif, trRif, "SELECT * FROM FATTURE ORDER BY ID");
        Tabella righe = leggi(rif, trRif, "SELECT * FROM RIGHE ORDER BY IDFATTURA,NRIGA");
        QStringList colonneAgerig, nuove;
        // The two lists run in parallel: NEW_ORA in nuove stands at the same index as ORA in
        // colonneAgerig.
        for (const QString &c : log.colonne)
            if (c.startsWith("NEW_")) {
                colonneAgerig << c.mid(4);
                nuove << c;
            }

        // The reads are over by now; what is timed is preparing the statements, the writes and
        // both commits.
        QElapsedTimer t;
        t.start();
        IBQuery qCli(nullptr, &uff, &trUff);
        qCli.SQL = inserimento("UPDATE OR INSERT INTO CLIENTI", cli.colonne);
        for (const QVariantList &r : cli.righe) {
            lega(qCli, cli, r);
            qCli.ExecSQL();
        }
        IBQuery qIns(nullptr, &uff, &trUff);
        qIns.SQL = inserimento("INSERT INTO AGERIG", colonneAgerig);
        IBQuery qMod(nullptr, &uff, &trUff);
        QStringList set;
        for (const QString &c : colonneAgerig)
            if (c != "IDSCHEDA")
                set << c + "=:" + c;
        // The key has RIF_ parameters of its own because ORA and CODICESTANZA are also being set:
        // the old value finds the row while :ORA carries the new one.
        qMod.SQL = {"UPDATE AGERIG SET " + set.join(','), "WHERE IDSCHEDA=:RIF_IDSCHEDA AND ORA=:RIF_ORA AND "
                                                          "CODICESTANZA=:RIF_CODICESTANZA"};
        IBQuery qMarca(nullptr, &rif, &trRif);
        qMarca.SQL = {"UPDATE LOGAGENDA SET ELABORATO=1 WHERE ID=:ID"};
        const int iOp = int(log.colonne.indexOf("OPERAZIONE")), iId = int(log.colonne.indexOf("ID"));
        const int iScheda = int(log.colonne.indexOf("NEW_IDSCHEDA")), iOra = int(log.colonne.indexOf("OLD_ORA"));
        const int iStanza = int(log.colonne.indexOf("OLD_CODICESTANZA"));
        for (const QVariantList &r : log.righe) {
            IBQuery &q = r[iOp].toString() == "NUOVO" ? qIns : qMod;
            // IDSCHEDA is skipped for the UPDATE, whose SET list has no such parameter.
            for (int k = 0; k < nuove.size(); ++k)
                if (&q == &qIns || colonneAgerig[k] != "IDSCHEDA")
                    q.SetParam(colonneAgerig[k], r[int(log.colonne.indexOf(nuove[k]))]);
            if (&q == &qMod) {
                // The sheet comes from the NEW_ column, time and room from the OLD_ ones, since
                // the row still stands under its old time and room.
                q.SetParam("RIF_IDSCHEDA", r[iScheda]);
                q.SetParam("RIF_ORA", r[iOra]);
                q.SetParam("RIF_CODICESTANZA", r[iStanza]);
            }
            q.ExecSQL();
            qMarca.SetParam("ID", r[iId]);
            qMarca.ExecSQL();
        }
        IBQuery qDoc(nullptr, &uff, &trUff);
        qDoc.SQL = inserimento("INSERT INTO FATTURE", doc.colonne);
        IBQuery qRiga(nullptr, &uff, &trUff);
        qRiga.SQL = inserimento("INSERT INTO RIGHE", righe.colonne);
        // Both lists are sorted by document, so j only moves forward: the first document takes
        // rows 0 to 9, the second 10 to 19. The comparison relies on the document's ID being the
        // first column of both tables.
        size_t j = 0;
        for (const QVariantList &r : doc.righe) {
            lega(qDoc, doc, r);
            qDoc.ExecSQL();
            for (; j < righe.righe.size() && righe.righe[j][0] == r[0]; ++j) {
                lega(qRiga, righe, righe.righe[j]);
                qRiga.ExecSQL();
            }
        }
        // The office rows are committed before the log's marks: a failure in between leaves
        // entries pending, not marked as done without their rows.
        trUff.Commit();
        trRif.Commit();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        uff.Close();
        rif.Close();
        if (errore.isEmpty())
            errore = verifica(m);
    }
    if (!errore.isEmpty())
        state.SkipWithError(errore.toStdString().c_str());
    state.counters["log"] = 2 * righeNuove;
    state.counters["documenti"] = documenti;
}
BENCHMARK(BM_ScrittureNude)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Apply(MinimoDi<5>);

} // namespace

int main(int argc, char **argv) { return EseguiBenchmark(argc, argv); }
