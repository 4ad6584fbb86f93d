// The demo installation's rows as a person uses them: booking from the agenda's
// quick entry on each professional's sheets, and the titles of its grids.
#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "agenda/InsRapForm.h"
#include "foundation/ModelloQuery.h"

using namespace curavel;
using namespace curavel::test;

namespace {

QStringList colonna(TModelloQuery *m, const QString &campo)
{
    QStringList l;
    const int c = m->ColonnaPerNome(campo);
    for (int r = 0; r < m->rowCount(); ++r)
        l << m->data(m->index(r, c)).toString();
    return l;
}

// The main archive with every demo script on it, in the order the host runs them.
class DemoTest : public ConContesto {
protected:
    void SetUp() override
    {
        inst.CaricaDemo();
        ApriContesto();
    }

    // The quick entry on the first row of a professional's sheets, free or booked.
    std::unique_ptr<TInsRapForm> Apri(const QString &professionista, bool libera, const QString &colonnaScelta)
    {
        const auto r = LeggiRighe(inst.archivio,
                                  QStringLiteral("SELECT FIRST 1 B.IDSCHEDA, B.ORA, B.CODICESTANZA FROM AGETEST A "
                                                 "JOIN AGERIG B ON B.IDSCHEDA=A.ID WHERE A.CODICEPROFESSIONISTA='%1' "
                                                 "AND B.CODICECLIENTE IS %2 NULL ORDER BY A.DATA, B.ORA")
                                      .arg(professionista, libera ? "" : "NOT"));
        if (r.isEmpty())
            return nullptr;
        idScheda_ = r[0][0].toString();
        ora_ = r[0][1].toTime().toString("hh:mm");
        stanza_ = r[0][2].toString();
        auto f =
            std::make_unique<TInsRapForm>(nullptr, contesto->CellaDataModule, colonnaScelta, idScheda_, ora_, stanza_);
        f->show();
        return f;
    }

    QString Prestazione()
    {
        return LeggiValore(inst.archivio, QStringLiteral("SELECT CODICEPRESTAZIONE FROM AGERIG WHERE IDSCHEDA=%1 AND "
                                                         "ORA='%2' AND CODICESTANZA=%3")
                                              .arg(idScheda_, ora_, stanza_))
            .toString();
    }

    QString idScheda_, ora_, stanza_;
};

// Every agenda professional with sheets in the demo books from his own price
// list: the quick entry lists it, a service of it is saved, and the demo's own
// appointments are saved again as they stand (no "codice prestazione inesistente").
TEST_F(DemoTest, PrenotazioneDalListinoDelProfessionista)
{
    const auto professionisti =
        LeggiRighe(inst.archivio, "SELECT CODICE, CODICECOLLEGAMENTO FROM PROFAPP "
                                  "WHERE CODICE IN (SELECT CODICEPROFESSIONISTA FROM AGETEST) ORDER BY CODICE");
    ASSERT_EQ(professionisti.size(), 3);
    for (const QVariantList &p : professionisti) {
        const QString professionista = p[0].toString();
        SCOPED_TRACE(professionista.toStdString());
        QStringList listino;
        for (const QVariantList &r :
             LeggiRighe(inst.archivio, "SELECT CODICEPRESTAZIONE FROM PRESTAZ WHERE CODICEPROFESSIONISTA='" +
                                           p[1].toString() + "' ORDER BY CODICEPRESTAZIONE"))
            listino << r[0].toString();
        ASSERT_GE(listino.size(), 3);

        auto f = Apri(professionista, true, "CODICEPRESTAZIONE");
        ASSERT_TRUE(f);
        EXPECT_EQ(colonna(f->ModelloPrestazioni, "CODICEPRESTAZIONE"), listino);
        for (const char *campo : {"DESCRIZIONE1", "PREZZOUNITARIO"})
            EXPECT_FALSE(colonna(f->ModelloPrestazioni, campo).contains(QString())) << campo;
        QTest::keyClicks(f->EditPrestaz, listino.last());
        QTest::keyClick(f->EditPrestaz, Qt::Key_Return);
        EXPECT_EQ(f->EditPrestaz->text(), listino.last());
        f->ButtonCodiceCliente->click();
        QTest::keyClicks(f->EditCodiceCliente, "000001");
        QTest::keyClick(f->EditCodiceCliente, Qt::Key_Return);
        f->ButtonRiporta->click();
        EXPECT_EQ(f->result(), int(mrOk));
        EXPECT_EQ(Prestazione(), listino.last());
        f.reset();

        f = Apri(professionista, false, "NOTE");
        ASSERT_TRUE(f);
        const QString prenotata = Prestazione();
        EXPECT_TRUE(listino.contains(prenotata)) << prenotata.toStdString();
        f->ButtonRiporta->click();
        EXPECT_EQ(f->result(), int(mrOk));
        EXPECT_EQ(Prestazione(), prenotata);
    }
}

// The quick entry's grids show Italian titles from the demo user's stored
// layouts, never a raw field name, and every field of their queries has one.
TEST_F(DemoTest, TitoliDelleGriglieDellInserimentoRapido)
{
    const struct {
        const char *colonna;
        TModelloQuery *TInsRapForm::*modello;
    } casi[] = {{"CODICEPRESTAZIONE", &TInsRapForm::ModelloPrestazioni},
                {"COGNOMENOME", &TInsRapForm::ModelloClientiCli}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.colonna);
        auto f = Apri("BIANCHI", true, c.colonna);
        ASSERT_TRUE(f);
        TModelloQuery *m = (*f).*c.modello;
        ASSERT_GT(m->columnCount(), 0);
        for (int i = 0; i < m->columnCount(); ++i) {
            const QString titolo = m->headerData(i, Qt::Horizontal).toString();
            EXPECT_FALSE(titolo.isEmpty()) << m->NomeCampo(i).toStdString();
            EXPECT_NE(titolo, m->NomeCampo(i)) << m->NomeCampo(i).toStdString();
        }
    }
}

} // namespace
