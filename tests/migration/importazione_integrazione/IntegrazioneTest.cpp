// The integration of old invoice fields: the page "Integrazione" of the
// migration window completes migrated documents, found by date and number,
// with five values of the old tables; one run is one transaction, kept
// whole, or undone whole on a failure, a value that is no number or "Annulla".
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "../importazione_tabelle/FixtureImport.h"
#include "foundation/InfoElabForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using T = TipoCampoParadox;
using Riga = std::vector<QVariant>;

// The fields the integration reads, any other left out; `tipoOp` lets Op1 and
// Op2 be texts, as some older tables kept them.
std::vector<CampoParadox> campi(bool conPagamento = true, T tipoOp = T::Lungo)
{
    std::vector<CampoParadox> c{{"Codice", T::Lungo, 0}, {"DataFattura", T::Data, 0}, {"NFattura", T::Alfa, 12}};
    if (conPagamento)
        c.push_back({"Pagamento", T::Breve, 0});
    for (CampoParadox x : std::vector<CampoParadox>{{"Flag3", T::Breve, 0},
                                                    {"CodiceInternoPreFT", T::Lungo, 0},
                                                    {"Op1", tipoOp, tipoOp == T::Alfa ? 20 : 0},
                                                    {"Op2", tipoOp, tipoOp == T::Alfa ? 20 : 0}})
        c.push_back(x);
    return c;
}

QString numeroDoc(int i) { return QString("%1").arg(i, 5, 10, QChar('0')); }
QDate dataDoc(int i) { return QDate(2020, 1, 1).addDays(i % 300); }

class Integrazione : public ImportDati {
protected:
    // Migrated documents 1..n of a table, without the five values.
    void documenti(const QString &tabella, int n)
    {
        QStringList sql{"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + QString::number(n) +
                            ") DO BEGIN",
                        "INSERT INTO " + tabella +
                            " (ID, DATAFATTURA, NFATTURA, TIPOFATT) VALUES (:I, DATEADD(MOD(:I, 300) "
                            "DAY TO DATE '2020-01-01'), LPAD(:I, 5, '0'), 'STD UNO');",
                        "I = I + 1; END END"};
        inst.SQLArchivio(sql.join(' '));
    }
    // "&Elabora" of a group, on its page.
    void elabora(QPushButton *pulsante, const QStringList &messaggi, int risposta = mrYes)
    {
        f->TabSetImportDati->setCurrentIndex(1);
        copione->Messaggio("Avviare l'integrazione?", risposta);
        for (const QString &m : messaggi)
            copione->Messaggio(m);
        pulsante->click();
        VerificaCopione();
    }
    QList<QVariantList> valori(const QString &tabella)
    {
        return righe("SELECT ID, PAGAMENTO, FLAG3, IDPREFT, OP1, OP2 FROM " + tabella + " ORDER BY ID");
    }
};

QString riepilogo(int analizzate, int integrate)
{
    return "Elaborazione completata\r\n- Analizzate " + QString::number(analizzate) + " fatture\r\n- Integrate " +
           QString::number(integrate) + " fatture\r\n- Fallite 0 integrazioni";
}

// 200 old invoices, 150 of them with a migrated counterpart: the other 50 are
// only counted. The page's four groups and their buttons, enabled on their page.
TEST_F(Integrazione, DuecentoAnalizzateCentocinquantaIntegrate)
{
    documenti("FATTURE", 150);
    std::vector<Riga> vecchie;
    for (int i = 1; i <= 200; ++i)
        vecchie.push_back(
            {i, dataDoc(i), numeroDoc(i), i % 4, i % 2, 1000 + i, 1, i % 5 == 0 ? QVariant() : QVariant(2)});
    vecchia->Tabella("FATTURE\\", "FATTURE.DB", campi(), 0, vecchie);
    apri();
    for (QGroupBox *g : {f->GroupIntegrazione1, f->GroupIntegrazione2, f->GroupIntegrazione3, f->GroupIntegrazione4})
        EXPECT_FALSE(g->title().isEmpty());
    EXPECT_EQ(f->GroupIntegrazione2->title(), " FATTURE ");
    EXPECT_FALSE(f->ButtonIntegrazione2->isEnabled());
    f->TabSetImportDati->setCurrentIndex(1);
    EXPECT_TRUE(f->ButtonIntegrazione2->isEnabled());
    EXPECT_FALSE(f->ButtonImporta->isEnabled());
    EXPECT_EQ(f->ButtonIntegrazione2->text(), "&Elabora");

    elabora(f->ButtonIntegrazione2, {riepilogo(200, 150)});
    const auto v = valori("FATTURE");
    ASSERT_EQ(v.size(), 150);
    EXPECT_EQ(v[0], (QVariantList{1, 1, 1, 1001, 1, 2}));
    EXPECT_EQ(v[4], (QVariantList{5, 1, 1, 1005, 1, QVariant()})); // an empty Op2 is NULL
    EXPECT_EQ(v[149], (QVariantList{150, 2, 0, 1150, 1, QVariant()}));
    // the buttons of the page again, the tab strip usable
    EXPECT_TRUE(f->ButtonIntegrazione2->isEnabled());
    EXPECT_TRUE(f->TabSetImportDati->isEnabled());
}

// An older table without the field Pagamento sets PAGAMENTO to NULL; numbers
// match as the importer stored them; of two documents with one date and
// number only the first is completed; a record without date is looked for
// under the old programs' empty date, 30/12/1899.
TEST_F(Integrazione, CampiMancantiNumeriConApostrofoEDoppioni)
{
    inst.SQLArchivio(
        "INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, PAGAMENTO, OP1) VALUES (1, '2020-03-01', 'l´1', 9, 9)");
    inst.SQLArchivio("INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA) VALUES (2, '2020-03-02', '00002')");
    inst.SQLArchivio("INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA) VALUES (3, '2020-03-02', '00002')");
    inst.SQLArchivio("INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA) VALUES (4, '1899-12-30', '00004')");
    vecchia->Tabella("FTPROF\\", "FTPROF.DB", campi(false), 0,
                     {{1, d(2020, 3, 1), "l'1", 1, 40, 7, 8},
                      {2, d(2020, 3, 2), "00002", 0, 41, 3, 4},
                      {4, QVariant(), "00004", 1, 1, 1, 1}});
    apri();
    elabora(f->ButtonIntegrazione1, {riepilogo(3, 3)});
    EXPECT_EQ(valori("FTPROF"), (QList<QVariantList>{{1, QVariant(), 1, 40, 7, 8},
                                                     {2, QVariant(), 0, 41, 3, 4},
                                                     {3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                                                     {4, QVariant(), 1, 1, 1, 1}}));
}

TEST_F(Integrazione, TabellaMancanteEDomandaRifiutata)
{
    documenti("PREFATT", 3);
    apri();
    f->TabSetImportDati->setCurrentIndex(1);
    copione->Messaggio("Tabella PREFATT.DB non accessibile");
    f->ButtonIntegrazione4->click();
    VerificaCopione();

    vecchia->Tabella("PREFATT\\", "PREFATT.DB", campi(), 0, {{1, dataDoc(1), numeroDoc(1), 1, 1, 1, 1, 1}});
    elabora(f->ButtonIntegrazione4, {}, mrNo);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM PREFATT WHERE OP1 IS NOT NULL"), 0);
    elabora(f->ButtonIntegrazione4, {riepilogo(1, 1)});
    EXPECT_EQ(numero("SELECT COUNT(*) FROM PREFATT WHERE OP1 IS NOT NULL"), 1);
}

// The 80th update refused (its document held by another workstation):
// every document as it was before the run, the statement in "Errore.sql",
// no summary.
TEST_F(Integrazione, FallimentoAllOttantesimoAnnullaTutto)
{
    documenti("FATTUR2", 150);
    inst.SQLArchivio("UPDATE FATTUR2 SET OP1 = 5 WHERE ID = 3");
    std::vector<Riga> vecchie;
    for (int i = 1; i <= 120; ++i)
        vecchie.push_back({i, dataDoc(i), numeroDoc(i), 1, 1, 1, 1, 1});
    vecchia->Tabella("FATTUR2\\", "FATTUR2.DB", campi(), 0, vecchie);
    QFile::remove(QDir::current().filePath("Errore.sql"));
    apri();
    Terzo altro(inst.archivio);
    ASSERT_TRUE(altro.Esegui("UPDATE FATTUR2 SET ID=ID WHERE ID=80"));
    // the record that stopped the run, with the layer's reason
    f->TabSetImportDati->setCurrentIndex(1);
    copione->Messaggio("Avviare l'integrazione?", mrYes);
    copione->MessaggioCon("Errore interno durante l'elaborazione\r\nNella tabella FATTUR2.DB il record 80: ");
    f->ButtonIntegrazione3->click();
    VerificaCopione();
    altro.tr.Rollback();
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTUR2 WHERE FLAG3 IS NOT NULL OR PAGAMENTO IS NOT NULL"), 0);
    EXPECT_EQ(righe("SELECT ID, OP1 FROM FATTUR2 WHERE OP1 IS NOT NULL"), (QList<QVariantList>{{3, 5}}));
    QFile errore(QDir::current().filePath("Errore.sql"));
    ASSERT_TRUE(errore.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(errore.readAll());
    EXPECT_TRUE(testo.contains("UPDATE FATTUR2 SET")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("WHERE ID=80")) << testo.toStdString();
}

// Values that are no whole numbers never reach a statement: the run is
// refused whole and the message names the record, the field and the value.
TEST_F(Integrazione, ValoriNonNumericiRifiutati)
{
    documenti("FATTURE", 5);
    const struct {
        QString valore;
    } casi[] = {{"1,5"}, {"A"}, {"1, OP2=99"}, {"1) OR (1=1"}};
    apri();
    for (const auto &c : casi) {
        SCOPED_TRACE(c.valore.toStdString());
        vecchia->Tabella("FATTURE\\", "FATTURE.DB", campi(true, T::Alfa), 0,
                         {{1, dataDoc(1), numeroDoc(1), 1, 1, 1, "3", "4"},
                          {2, dataDoc(2), numeroDoc(2), 1, 1, 1, "5", "6"},
                          {3, dataDoc(3), numeroDoc(3), 1, 1, 1, c.valore, "6"}});
        elabora(f->ButtonIntegrazione2, {"Errore durante l'elaborazione: nella tabella FATTURE.DB il record 3 ha nel "
                                         "campo Op1 il valore non numerico \"" +
                                         c.valore + "\".\r\nNessuna fattura è stata integrata"});
        EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE WHERE OP1 IS NOT NULL OR OP2 IS NOT NULL"), 0);
    }
    // spaces around a number are no reason to refuse it
    vecchia->Tabella("FATTURE\\", "FATTURE.DB", campi(true, T::Alfa), 0,
                     {{1, dataDoc(1), numeroDoc(1), 1, 1, 1, " 12 ", ""}});
    elabora(f->ButtonIntegrazione2, {riepilogo(1, 1)});
    EXPECT_EQ(righe("SELECT OP1, OP2 FROM FATTURE WHERE ID=1"), (QList<QVariantList>{{12, QVariant()}}));
}

// "Annulla" during the run: the documents completed before it are undone and
// the window says so; meanwhile the page's buttons and tabs cannot start another run.
TEST_F(Integrazione, CorsaAnnullataDisfatta)
{
    documenti("FATTURE", 200);
    std::vector<Riga> vecchie;
    for (int i = 1; i <= 200; ++i)
        vecchie.push_back({i, dataDoc(i), numeroDoc(i), 1, 1, 1, 1, 1});
    vecchia->Tabella("FATTURE\\", "FATTURE.DB", campi(), 0, vecchie);
    apri();
    bool bloccati = false;
    QTimer controllo;
    controllo.setInterval(0);
    QObject::connect(&controllo, &QTimer::timeout, f.get(), [&] {
        if (f->InfoElab && f->InfoElab->BarraProgresso->value() >= 25) {
            controllo.stop();
            bloccati = !f->ButtonIntegrazione1->isEnabled() && !f->ButtonIntegrazione2->isEnabled() &&
                       !f->TabSetImportDati->isEnabled();
            f->InfoElab->ButtonAnnulla->click();
        }
    });
    controllo.start();
    f->TabSetImportDati->setCurrentIndex(1);
    copione->Messaggio("Avviare l'integrazione?", mrYes);
    copione->Messaggio("Annullare l'elaborazione?", mrYes);
    copione->Messaggio("Elaborazione annullata: nessuna fattura è stata integrata");
    f->ButtonIntegrazione2->click();
    VerificaCopione();
    EXPECT_TRUE(bloccati);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE WHERE OP1 IS NOT NULL"), 0);
    EXPECT_TRUE(f->ButtonIntegrazione2->isEnabled());

    // the next run, not cancelled, completes them all
    elabora(f->ButtonIntegrazione2, {riepilogo(200, 200)});
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE WHERE OP1 = 1"), 200);
}

} // namespace
