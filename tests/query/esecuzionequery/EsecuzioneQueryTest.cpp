// A query that runs long in both query windows: the window repaints and takes
// its events while the engine works, its stop (the button, Esc, the border's
// close) ends the query with the interruption message and leaves the window
// ready for the next query; a refused query tells the engine's reason.
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include "Collegamento.h"
#include "FinestreQuery.h"
#include "platform/Dialoghi.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// How the user stops a running query.
enum class Fermo { Pulsante, Esc, Chiusura };

// Paint events a widget received.
class ContaDisegni : public QObject {
public:
    explicit ContaDisegni(QWidget *w) { w->installEventFilter(this); }
    int disegni = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++disegni;
        return false;
    }
};

// Runs the grid's query and, from the window's own events while the query
// runs, checks the window and stops the query as the user would. Answers
// whether the events came while it ran and the stop was given then.
bool eseguiEFerma(TQueryForm &f, Fermo fermo, const char *avvio = "ButtonEseguiInterrogazione")
{
    ContaDisegni disegni(Parte<QPushButton>(f, "ButtonInterrompi"));
    bool fermata = false;
    // the guard only ends a query that a fault would never let stop
    const QDeadlineTimer limite(120000);
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!f.Motore()->InEsecuzione()) {
            if (limite.hasExpired())
                timer.stop();
            return;
        }
        // the stop shown and the rest of the window at rest; it waits for a repaint
        if (disegni.disegni == 0 && !limite.hasExpired())
            return;
        timer.stop();
        EXPECT_TRUE(Parte<QPushButton>(f, "ButtonInterrompi")->isVisible());
        EXPECT_TRUE(Parte<QPushButton>(f, "ButtonInterrompi")->isEnabled());
        EXPECT_EQ(Parte<QPushButton>(f, "ButtonInterrompi")->text(), "&Interrompi");
        EXPECT_FALSE(Parte<QPushButton>(f, avvio)->isEnabled());
        EXPECT_FALSE(Parte<QPushButton>(f, "ButtonChiudi")->isEnabled());
        EXPECT_FALSE(Parte<QTableView>(f, "DBGrid1")->isEnabled());
        EXPECT_GT(disegni.disegni, 0);
        // the user sees the window is busy, though its stop still answers
        EXPECT_TRUE(CursoreOccupato::Mostrato());
        fermata = true;
        switch (fermo) {
        case Fermo::Pulsante: clic(Parte<QPushButton>(f, "ButtonInterrompi")); break;
        case Fermo::Esc: QTest::keyClick(Parte<QPushButton>(f, "ButtonInterrompi"), Qt::Key_Escape); break;
        case Fermo::Chiusura: EXPECT_FALSE(f.close()); break;
        }
    });
    timer.start();
    clic(Parte<QPushButton>(f, avvio));
    return fermata;
}

// After a stop: the field grid again, all its commands back, nothing written as a failed statement.
void sullaGriglia(TQueryForm &f)
{
    EXPECT_FALSE(f.Motore()->InEsecuzione());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(Parte<QWidget>(f, "Panel4")->isVisible());
    EXPECT_FALSE(Parte<QTableView>(f, "DBGrid2")->isVisible());
    EXPECT_FALSE(Parte<QWidget>(f, "PanelEsecuzione")->isVisible());
    EXPECT_TRUE(Parte<QPushButton>(f, "ButtonEseguiInterrogazione")->isEnabled());
    EXPECT_TRUE(Parte<QTableView>(f, "DBGrid1")->isEnabled());
    EXPECT_FALSE(f.RispostaAperta());
    EXPECT_FALSE(QFile::exists("Errore.sql"));
}

// The engine's reason follows the syntax message.
void rifiutataConMotivo(CopioneDialoghi &copione, TQueryForm &f, const QString &motivo)
{
    copione.MessaggioCon(MsgSintassiQuery);
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    ASSERT_FALSE(copione.Mostrati().isEmpty());
    const QString testo = copione.Mostrati().last();
    EXPECT_TRUE(testo.startsWith(MsgSintassiQuery + "\r\n\r\n")) << testo.toStdString();
    EXPECT_TRUE(testo.contains(motivo)) << testo.toStdString();
    EXPECT_TRUE(Parte<QWidget>(f, "Panel4")->isVisible());
}

class EsecuzioneFirebird : public FinestraFirebird {
protected:
    void SetUp() override
    {
        FinestraFirebird::SetUp();
        // three copies of 2000 rows joined: billions of combinations, far more than any run of the test
        inst.SQLArchivio("CREATE TABLE QGRANDE (N INTEGER)");
        QList<QVariantList> righe;
        for (int i = 0; i < 2000; ++i)
            righe << QVariantList{i};
        SQLSuFile(inst.archivio, "INSERT INTO QGRANDE VALUES (?)", righe);
    }
};

const char *g_condizioneLunga = "(XX.NUMERO > (SELECT COUNT(*) FROM QGRANDE A, QGRANDE B, QGRANDE C WHERE A.N + B.N "
                                "+ C.N >= 0))";

TEST_F(EsecuzioneFirebird, QueryLungaFermataDallUtente)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE", "CLIENTE"});
        for (const Fermo fermo : {Fermo::Pulsante, Fermo::Esc, Fermo::Chiusura}) {
            SCOPED_TRACE(int(fermo));
            QFile::remove("Errore.sql");
            scrivi(f, "NUMERO", g_condizioneLunga);
            copione->Messaggio(MsgQueryInterrotta);
            EXPECT_TRUE(eseguiEFerma(f, fermo));
            VerificaCopione();
            sullaGriglia(f);
            EXPECT_TRUE(f.Motore()->Interrotta());

            // the next query runs on the same connection
            scrivi(f, "NUMERO", "(NUMERO > 2)");
            clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
            ASSERT_TRUE(f.RispostaAperta());
            EXPECT_EQ(risposta(f), QStringList({"F1|ROSSI", "F4|BIANCHI"}));
            clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        }
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// "N.Rec." on an answer whose later rows are slow: the engine counts them as
// the run reads its answer, the window alive and the count stoppable; a count
// let run to its end tells every row, none of them read into the window.
TEST_F(EsecuzioneFirebird, NumeroRecordContaComeLEsecuzione)
{
    QList<QVariantList> righe;
    for (int i = 1; i <= 300; ++i)
        righe << QVariantList{QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))};
    SQLSuFile(inst.archivio, "INSERT INTO QFATT (CODICE, CLIENTE, NUMERO) VALUES (?, 'LENTO', 0)", righe);
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE", "CLIENTE"});
        // the first screen of rows comes at once; the 290th waits on the subquery
        scrivi(f, "NUMERO", QStringLiteral("(XX.NUMERO = 0 AND (XX.CODICE < 'R290' OR %1))").arg(g_condizioneLunga));
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        copione->Messaggio(MsgQueryInterrotta);
        EXPECT_TRUE(eseguiEFerma(f, Fermo::Pulsante, "ButtonNumeroRecord"));
        VerificaCopione();
        EXPECT_FALSE(f.Motore()->InEsecuzione());
        EXPECT_TRUE(f.Motore()->Interrotta());
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));

        scrivi(f, "NUMERO", "(XX.NUMERO = 0)");
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
        copione->Messaggio("Numero record presenti: 300");
        clic(Parte<QPushButton>(f, "ButtonNumeroRecord"));
        VerificaCopione();
        // counted by the engine: the answer still holds only the rows shown
        EXPECT_LT(f.Motore()->ModelloRisposta()->rowCount(), 300);
        EXPECT_FALSE(CursoreOccupato::Mostrato());
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

TEST_F(EsecuzioneFirebird, QueryRifiutataDiceIlMotivoDelMotore)
{
    apri([&](TQueryForm &f) {
        scrivi(f, "NUMERO", "(NUMERO = )");
        rifiutataConMotivo(*copione, f, "Token unknown");
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

class EsecuzioneParadox : public FinestraParadox {};

// a set counted up to two thousand million, of which no value is wanted
const char *g_condizioneLungaParadox =
    "(NUMERO IN (WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < 2000000000) "
    "SELECT X FROM C WHERE X < 0))";

TEST_F(EsecuzioneParadox, QueryLungaFermataDallUtente)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE", "CLIENTE"});
        for (const Fermo fermo : {Fermo::Pulsante, Fermo::Esc}) {
            SCOPED_TRACE(int(fermo));
            QFile::remove("Errore.sql");
            scrivi(f, "NUMERO", g_condizioneLungaParadox);
            copione->Messaggio(MsgQueryInterrotta);
            EXPECT_TRUE(eseguiEFerma(f, fermo));
            VerificaCopione();
            sullaGriglia(f);

            scrivi(f, "NUMERO", "(NUMERO > 2)");
            clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
            ASSERT_TRUE(f.RispostaAperta());
            EXPECT_EQ(risposta(f), QStringList({"F1|ROSSI", "F4|BIANCHI"}));
            clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        }
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

TEST_F(EsecuzioneParadox, QueryRifiutataDiceIlMotivoDelMotore)
{
    apri([&](TQueryForm &f) {
        scrivi(f, "NUMERO", "(NUMERO = )");
        rifiutataConMotivo(*copione, f, "syntax error");
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

} // namespace
