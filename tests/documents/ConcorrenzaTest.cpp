// Two workstations (two processes) inserting invoices of one table at the
// same moment: every document is there and numbered, no number is given twice.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <algorithm>
#include <iostream>
#include <string>

#include "Documenti.h"
#include "foundation/Avvio.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const char *const VarCartella = "CURAVEL_DOCUMENTI_CARTELLA";
const char *const VarUtente = "CURAVEL_DOCUMENTI_UTENTE";
const char *const VarQuanti = "CURAVEL_DOCUMENTI_QUANTI";

// One workstation: this test program again, running only the helper case below.
class Postazione {
public:
    Postazione(const QString &cartella, int utente, int quanti)
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // gtest's settings of this run (shards, output) are not the helper's
        for (const QString &k : ambiente.keys())
            if (k.startsWith("GTEST_"))
                ambiente.remove(k);
        ambiente.insert(VarCartella, cartella);
        ambiente.insert(VarUtente, QString::number(utente));
        ambiente.insert(VarQuanti, QString::number(quanti));
        p.setProcessEnvironment(ambiente);
        p.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_PostazioneDocumenti.InserisceFatture"});
        if (!p.waitForStarted(10000))
            throw std::runtime_error("postazione non avviata");
    }
    ~Postazione()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    // The first line that begins with the key, without it; empty when none came in time.
    QString Attendi(const QString &chiave, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            while (p.canReadLine()) {
                const QString riga = QString::fromUtf8(p.readLine()).trimmed();
                uscita += riga + '\n';
                if (riga.startsWith(chiave))
                    return riga.mid(chiave.size()).trimmed() + ' ';
            }
            if (!p.waitForReadyRead(200) && p.state() == QProcess::NotRunning && !p.canReadLine())
                break;
        }
        return {};
    }
    QProcess p;
    QString uscita;
};

} // namespace

// Both workstations insert the same number of invoices, starting together;
// an insertion that overlapped another is repeated, as the operator would.
TEST(DueProcessi, NessunDocumentoPersoNessunNumeroDoppio)
{
    Installazione inst;
    constexpr int quanti = 150;
    // opened one after the other (the first window of an installation adds a
    // table to the users database), then started together
    Postazione a(inst.host, 1, quanti);
    ASSERT_FALSE(a.Attendi("PRONTO", 60000).isEmpty()) << a.uscita.toStdString();
    Postazione b(inst.host, 2, quanti);
    ASSERT_FALSE(b.Attendi("PRONTO", 60000).isEmpty()) << b.uscita.toStdString();
    a.p.write("VIA\n");
    b.p.write("VIA\n");
    a.p.waitForBytesWritten(5000);
    b.p.waitForBytesWritten(5000);
    int ripetuti = 0;
    for (Postazione *x : {&a, &b}) {
        const QString esito = x->Attendi("FATTI", 120000);
        ASSERT_FALSE(esito.isEmpty()) << x->uscita.toStdString() << x->p.readAllStandardError().toStdString();
        // "n RIPETUTI r MESSAGGI m"
        const QStringList v = esito.split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(v.size(), 5) << esito.toStdString();
        EXPECT_EQ(v[0].toInt(), quanti);
        ripetuti += v[2].toInt();
        // each failed insertion asked, once, to repeat; nothing else was shown
        EXPECT_EQ(v[4].toInt(), v[2].toInt());
        EXPECT_FALSE(x->uscita.contains("INATTESO")) << x->uscita.toStdString();
        ASSERT_TRUE(x->p.waitForFinished(30000));
        EXPECT_EQ(x->p.exitCode(), 0) << x->uscita.toStdString();
    }
    std::cout << "inserimenti ripetuti per sovrapposizione: " << ripetuti << std::endl;

    const QList<QVariantList> righe = LeggiRighe(inst.archivio, "SELECT NFATTURA, OP1 FROM FATTURE");
    EXPECT_EQ(righe.size(), 2 * quanti);
    QSet<QString> numeri;
    int perUtente[3] = {0, 0, 0};
    for (const QVariantList &r : righe) {
        EXPECT_FALSE(r[0].isNull()) << "documento senza numero";
        EXPECT_EQ(r[0].toString().size(), 5) << r[0].toString().toStdString();
        numeri << r[0].toString();
        ++perUtente[qBound(0, r[1].toInt(), 2)];
    }
    EXPECT_EQ(numeri.size(), 2 * quanti) << "numero dato due volte";
    EXPECT_EQ(perUtente[1], quanti);
    EXPECT_EQ(perUtente[2], quanti);
    // a number taken back leaves a gap, never more than one per repetition
    int piuAlto = 0;
    for (const QString &n : numeri)
        piuAlto = std::max(piuAlto, n.toInt());
    EXPECT_LE(piuAlto, 2 * quanti + ripetuti);
}

// The helper of the test above: never run on its own.
TEST(DISABLED_PostazioneDocumenti, InserisceFatture)
{
    const QString cartella = qEnvironmentVariable(VarCartella);
    ASSERT_FALSE(cartella.isEmpty());
    ImpostaCartellaProgramma(cartella);
    FormatiLibreria().ImpostaFormatiLibreria();
    // no dialog of this process waits for a click: each is recorded
    CopioneDialoghi copione;
    ContestoFinestra contesto(qEnvironmentVariableIntValue(VarUtente));
    TDataModuleDocumenti &d = Documenti(*contesto.CellaDataModule);
    const int quanti = qEnvironmentVariableIntValue(VarQuanti);
    std::cout << "PRONTO" << std::endl;
    std::string via;
    std::getline(std::cin, via);
    int fatti = 0, ripetuti = 0;
    while (fatti < quanti && ripetuti < 20 * quanti) {
        QString id;
        if (d.InserisciFattura(id, 0, QDate::currentDate()))
            ++fatti;
        else
            ++ripetuti;
    }
    for (const QString &m : copione.Mostrati())
        if (m != ErroreNumerazione)
            std::cout << "INATTESO " << m.toStdString() << std::endl;
    std::cout << "FATTI " << fatti << " RIPETUTI " << ripetuti << " MESSAGGI " << copione.Mostrati().size() << std::endl;
}
