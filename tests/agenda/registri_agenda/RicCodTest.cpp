// The client code look-up: the list follows what the operator types, once the
// typing stops.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "platform/IBDatabase.h"
#include "registries/RicCodForm.h"

// Drives the client code look-up through its exported entry and checks which clients it lists for
// a given text. SetUp stores four clients, apri opens the window and finds it among the top-level
// widgets, and codici reads the list back. Typing only starts TimerRicCod; the test then fires the
// timer or calls ApriQuery to search at once.
extern "C" int ShowRicCodFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class RicCod : public ConContesto {
protected:
    void SetUp() override
    {
        for (const char *s :
             {"INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA, DATANASCITA) VALUES ('0000001', 'ROSSI MARIO', 'Sondrio', "
              "'1970-05-17')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('0000002', 'Rossetti Anna', 'Tirano')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000003', 'D´AMBROSIO LUCA')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000004', 'BIANCHI LUCIA')"})
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    // A closed query counts as an empty list. The other rows are fetched to the end and sorted, so
    // the comparison does not depend on the order of the grid.
    QStringList codici(TRicCodForm *f)
    {
        QStringList l;
        if (!Parte<IBQuery>(f, "QueryRicCod")->Active())
            return l;
        TModelloQuery *m = f->GridRicCod->Modello();
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, m->ColonnaPerNome("CODICE"))).toString();
        l.sort();
        return l;
    }
    TRicCodForm *apri()
    {
        EXPECT_EQ(ShowRicCodFormX(1, 7), 0);
        for (QWidget *x : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<TRicCodForm *>(x); r && r->isVisible())
                return r;
        return nullptr;
    }
};

TEST_F(RicCod, ElencoSecondoIlNominativo)
{
    TRicCodForm *f = apri();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->windowTitle().startsWith("Ricerca codice cliente - Utente: "));
    EXPECT_TRUE(codici(f).isEmpty());

    // quick typing: one query, after the last key
    QTest::keyClicks(f->EditNominativo, "ros");
    EXPECT_FALSE(Parte<IBQuery>(f, "QueryRicCod")->Active());
    EXPECT_TRUE(f->TimerRicCod->isActive());
    FaiScattareFinoAllaQuiete(f->TimerRicCod);
    // The text is matched anywhere in the name and in either case: D´AMBROSIO contains ROS too,
    // and only BIANCHI LUCIA is left out.
    EXPECT_EQ(codici(f), QStringList({"0000001", "0000002", "0000003"}));
    f->GridRicCod->setCurrentIndex(f->GridRicCod->Modello()->index(0, 0));
    EXPECT_FALSE(f->LabelCodice->text().isEmpty());

    // an apostrophe matches the names stored with the acute accent
    f->EditNominativo->setText("d'amb");
    // Changing the text empties the label at once, before the new search, so a code from the old
    // list is not left showing.
    EXPECT_TRUE(f->LabelCodice->text().isEmpty());
    f->ApriQuery();
    EXPECT_EQ(codici(f), QStringList({"0000003"}));
    EXPECT_EQ(f->LabelRagSoc->text(), QString::fromUtf8("D´AMBROSIO LUCA"));

    // a quote that would end the statement's text is only a character looked for
    f->EditNominativo->setText("x') OR (1=1");
    f->ApriQuery();
    EXPECT_TRUE(codici(f).isEmpty());

    f->EditNominativo->clear();
    f->ApriQuery();
    // An emptied field lists all the clients, unlike the window just opened, which has run no
    // query yet.
    EXPECT_EQ(codici(f).size(), 4);

    f->ButtonChiudi->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
}

} // namespace
