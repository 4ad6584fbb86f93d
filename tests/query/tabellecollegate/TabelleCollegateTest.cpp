// Linked tables and visible fields, driven as a user drives them: the query
// window's "&Aggiungi tabella" and "E&limina tabella ", the table list, the
// field pairs, the join kinds, the visible-fields dialog reached as the
// advanced menu reaches it; every link run and its answer read row by row,
// over the main archive and over Paradox tables made here.
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "PartiQuery.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestraQuery.h"
#include "foundation/KitForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/CampiVisibili.h"
#include "query/ListeLavoro.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"
#include "query/TabelleCollegate.h"

using namespace curavel;
using namespace curavel::test;

namespace {

void clic(QPushButton *b)
{
    ASSERT_TRUE(b->isVisible() || !b->window()->isVisible()) << b->objectName().toStdString();
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
}

// The field grid's rows as "Numero/Nome/Mostra/Condizione".
QStringList righe(const TQueryForm &f)
{
    QStringList out;
    for (const RigaGriglia &r : f.Griglia().Righe())
        out << QStringLiteral("%1/%2/%3/%4").arg(r.Numero).arg(r.Nome).arg(r.Mostra).arg(r.Condizione);
    return out;
}

// The answer as the grid shows it, the visible columns joined by "|", rows sorted.
QStringList risposta(TQueryForm &f)
{
    QStringList out;
    QAbstractItemModel *m = Parte<QTableView>(f, "DBGrid2")->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList riga;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!Parte<QTableView>(f, "DBGrid2")->isColumnHidden(c))
                riga << m->index(r, c).data().toString();
        out << riga.join('|');
    }
    out.sort();
    return out;
}

void riga(TQueryForm &f, const QString &nome)
{
    const int i = f.Griglia().IndiceDiNome(nome);
    ASSERT_GE(i, 0) << nome.toStdString();
    f.VaiARiga(i);
}

void scrivi(TQueryForm &f, const QString &nome, const QString &condizione)
{
    const int i = f.Griglia().IndiceDiNome(nome);
    ASSERT_GE(i, 0) << nome.toStdString();
    f.VaiARiga(i);
    ASSERT_TRUE(ModelloCampi(f)->setData(ModelloCampi(f)->index(i, TModelloGriglia::ColCondizione), condizione));
}

// F3 on a row of the field grid.
void f3Griglia(TQueryForm &f, const QString &nome)
{
    riga(f, nome);
    QTest::keyClick(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
}

// Runs the query and reads the answer; back to the field grid.
QStringList esegui(TQueryForm &f)
{
    f.EseguiQuery();
    if (!f.RispostaAperta())
        return {QStringLiteral("(nessuna risposta)")};
    const QStringList r = risposta(f);
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    return r;
}

// Only the named fields of the main table shown.
void soloCampi(TQueryForm &f, const QStringList &campi)
{
    clic(Parte<QPushButton>(f, "ButtonDeselezionaTutto"));
    for (const QString &c : campi) {
        riga(f, c);
        QTest::keyClick(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
    }
}

// A list's column as texts.
QStringList colonna(const TListaLavoro *l, const QString &nome)
{
    QStringList out;
    for (int i = 0; i < l->Conta(); ++i)
        out << l->Testo(i, nome);
    return out;
}

// The fields list of the visible-fields dialog as "NomeCampo/Selezione".
QStringList statiCampi(const TCamVisForm *d)
{
    QStringList out;
    for (int i = 0; i < d->TabCVTmp2()->Conta(); ++i)
        out << d->TabCVTmp2()->Testo(i, "NomeCampo") + '/' + d->TabCVTmp2()->Testo(i, "Selezione");
    return out;
}

// F3 on the row of a list's grid that shows `testo` in its first column.
void f3(QTableView *g, const QString &testo)
{
    QAbstractItemModel *m = g->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == testo) {
            g->setCurrentIndex(m->index(r, 0));
            QTest::keyClick(g, Qt::Key_F3);
            return;
        }
    ADD_FAILURE() << "riga assente: " << testo.toStdString();
}

void scegliVoce(QComboBox *c, const QString &testo)
{
    const int i = c->findText(testo);
    ASSERT_GE(i, 0) << testo.toStdString();
    c->setCurrentIndex(i);
}

// A table to link: the pairs (main side, linked side), the fields to carry,
// the join kind (0 "Left", 1 "Right (con buchi)", 2 "Left (con condizioni prima)").
struct Collegamento {
    QString tabella;
    std::vector<std::pair<QString, QString>> coppie;
    QStringList campi;
    int modo = 0;
};

// The pairs, the fields and the kind set in a dialog already set up, then "&Riporta".
void compila(TAggForm *a, const Collegamento &c)
{
    for (const auto &[principale, collegato] : c.coppie) {
        scegliVoce(a->EditNomeCampiTabPrincipale, principale);
        scegliVoce(a->EditNomeCampiTabCollegata, collegato);
        clic(a->ButtonAggiungiAllaTab);
    }
    for (const QString &campo : c.campi)
        f3(a->DBGrid2, campo);
    if (a->RadioModalitaJoin)
        a->RadioModalitaJoin->Voce(c.modo)->click();
    clic(a->ButtonRiporta);
}

// ---------------------------------------------------------------- main archive

class TabelleCollegateFirebird : public ConContesto {
protected:
    void SetUp() override
    {
        InstallaApritoriQuery();
        for (const char *s :
             {"CREATE TABLE PAZ (CODICE VARCHAR(5) NOT NULL PRIMARY KEY, COGNOME VARCHAR(20), CODPROF VARCHAR(5), "
              "CITTA VARCHAR(5))",
              "CREATE TABLE MEDICI (CODICE VARCHAR(5) NOT NULL PRIMARY KEY, NOME VARCHAR(20), CODSEDE VARCHAR(5))",
              "CREATE TABLE SEDI (CODICE VARCHAR(5) NOT NULL PRIMARY KEY, DESCR VARCHAR(20))",
              "CREATE TABLE CITTA_DI_RESIDENZA_PAZIENTI (CODICE VARCHAR(5) NOT NULL PRIMARY KEY, "
              "NOMECITTA VARCHAR(20), PROVINCIA VARCHAR(2))",
              "CREATE VIEW V_PAZ AS SELECT CODICE, COGNOME FROM PAZ",
              "INSERT INTO PAZ VALUES ('1', 'ROSSI', 'P1', 'C1')", "INSERT INTO PAZ VALUES ('2', 'VERDI', 'P2', 'C2')",
              "INSERT INTO PAZ VALUES ('3', 'NERI', 'P9', NULL)", "INSERT INTO MEDICI VALUES ('P1', 'BIANCHI', 'S1')",
              "INSERT INTO MEDICI VALUES ('P2', 'GIALLI', 'S9')", "INSERT INTO MEDICI VALUES ('P3', 'BLU', 'S2')",
              "INSERT INTO SEDI VALUES ('S1', 'MILANO')", "INSERT INTO SEDI VALUES ('S2', 'ROMA')",
              "INSERT INTO CITTA_DI_RESIDENZA_PAZIENTI VALUES ('C1', 'PAVIA', 'PV')",
              "INSERT INTO CITTA_DI_RESIDENZA_PAZIENTI VALUES ('C2', 'LODI', 'LO')"})
            inst.SQLArchivio(QString::fromUtf8(s));
        ApriContesto();
    }
    void TearDown() override
    {
        GestoreQueryGriglia() = nullptr;
        FinestraQuery() = nullptr;
        ConContesto::TearDown();
    }
    void apri(const QString &tabella, const std::function<void(TIBLQueryForm &)> &azione)
    {
        bool aperta = false;
        copione->Modale("IBLQueryForm", [&](QDialog *d) {
            aperta = true;
            auto *f = static_cast<TIBLQueryForm *>(d);
            f->show();
            azione(*f);
            return mrOk;
        });
        TTabXForm *t = dm->TabX();
        ApriQueryIBConnessione(tabella, t->IBTransaction1(), t->IBDatabase1(), inst.bin, inst.temp, inst.ditta, false,
                               {}, 0);
        EXPECT_TRUE(aperta);
        VerificaCopione();
    }
    // Chooses a table in the list of the archive's tables; `messaggio`: the
    // message the choice brings.
    void scegli(TAggForm *a, const QString &tabella, const QString &messaggio = {})
    {
        copione->Modale("ListTabForm", [tabella](QDialog *d) {
            auto *l = static_cast<TListTabForm *>(d);
            const auto voci = l->ListBox1->findItems(tabella, Qt::MatchExactly);
            EXPECT_EQ(voci.size(), 1) << tabella.toStdString();
            if (voci.isEmpty())
                return int(mrCancel);
            l->ListBox1->setCurrentItem(voci.first());
            l->ButtonApri->click();
            return l->result();
        });
        if (!messaggio.isEmpty())
            copione->Messaggio(messaggio);
        clic(a->ButtonNomeTabella);
    }
    // The whole add of a table, from the window's button.
    void aggiungi(TQueryForm &f, const Collegamento &c)
    {
        copione->Modale("IBAggForm", [&](QDialog *d) {
            auto *a = static_cast<TIBAggForm *>(d);
            a->show();
            scegli(a, c.tabella);
            compila(a, c);
            EXPECT_FALSE(a->isVisible());
            return a->result();
        });
        clic(Parte<QPushButton>(f, "ButtonAggiungiT"));
        EXPECT_TRUE(copione->Esaurito());
    }
    // The visible-fields dialog as the advanced menu opens it.
    void campiVisibili(TQueryForm &f, const std::function<void(TIBCamVisForm *)> &azione)
    {
        copione->Modale("IBCamVisForm", [&](QDialog *d) {
            auto *v = static_cast<TIBCamVisForm *>(d);
            v->show();
            EXPECT_TRUE(f.Griglia().ModificaInterna);
            azione(v);
            return v->result();
        });
        f.EseguiStrumento(IdStrumento::CampiVisibili);
        EXPECT_FALSE(f.Griglia().ModificaInterna);
        EXPECT_TRUE(copione->Esaurito());
    }
};

// One, two and three tables linked with each kind; each grid run and its
// answer read: a left join keeps the patients without a match, a right join
// the linked rows without one, and the conditions of a "conditions first"
// table filter inside its join instead of the whole answer.
TEST_F(TabelleCollegateFirebird, UnaDueTreTabellePerOgniTipoDiJoin)
{
    const struct {
        int modo;
        int mostra;
        QString condizione;
        QStringList una, due, tre, filtrata;
    } casi[] = {
        {0,
         9,
         "",
         {"NERI|", "ROSSI|BIANCHI", "VERDI|GIALLI"},
         {"NERI||", "ROSSI|BIANCHI|MILANO", "VERDI|GIALLI|"},
         {"NERI|||", "ROSSI|BIANCHI|MILANO|PAVIA", "VERDI|GIALLI||LODI"},
         {"ROSSI|BIANCHI|MILANO|PAVIA"}},
        {1,
         3,
         "",
         {"ROSSI|BIANCHI", "VERDI|GIALLI", "|BLU"},
         {"ROSSI|BIANCHI|MILANO", "|BLU|ROMA"},
         {"ROSSI|BIANCHI|MILANO|PAVIA", "|||LODI"},
         {"ROSSI|BIANCHI|MILANO|PAVIA"}},
        {2,
         9,
         "P",
         {"NERI|", "ROSSI|BIANCHI", "VERDI|GIALLI"},
         {"NERI||", "ROSSI|BIANCHI|MILANO", "VERDI|GIALLI|"},
         {"NERI|||", "ROSSI|BIANCHI|MILANO|PAVIA", "VERDI|GIALLI||LODI"},
         {"NERI|||", "ROSSI|BIANCHI|MILANO|PAVIA", "VERDI|||LODI"}},
    };
    const auto ordinate = [](QStringList l) {
        l.sort();
        return l;
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.modo);
        apri("PAZ", [&](TIBLQueryForm &f) {
            soloCampi(f, {"COGNOME"});
            aggiungi(f, {"MEDICI", {{"CODPROF", "CODICE"}}, {"NOME", "CODSEDE"}, c.modo});
            f3Griglia(f, "A.CODSEDE");
            EXPECT_EQ(righe(f).mid(4), QStringList({"5/MEDICI = A/" + QString::number(c.mostra) + "/" + c.condizione,
                                                    "6/A.CODICE/8/CODPROF", "7/A.NOME/1/", "8/A.CODSEDE/0/"}));
            EXPECT_EQ(esegui(f), ordinate(c.una));
            // the second joined to a field of the first
            aggiungi(f, {"SEDI", {{"A.CODSEDE", "CODICE"}}, {"DESCR"}, c.modo});
            EXPECT_EQ(righe(f).mid(8), QStringList({"9/SEDI = B/" + QString::number(c.mostra) + "/" + c.condizione,
                                                    "10/B.CODICE/8/A.CODSEDE", "11/B.DESCR/1/"}));
            EXPECT_EQ(esegui(f), ordinate(c.due));
            aggiungi(f, {"CITTA_DI_RESIDENZA_PAZIENTI", {{"CITTA", "CODICE"}}, {"NOMECITTA"}, c.modo});
            EXPECT_EQ(righe(f).mid(11), QStringList({"12/CITTA_DI_RESIDENZA_PAZIENTI = C/" + QString::number(c.mostra) +
                                                         "/" + c.condizione,
                                                     "13/C.CODICE/8/CITTA", "14/C.NOMECITTA/1/"}));
            EXPECT_EQ(esegui(f), ordinate(c.tre));
            scrivi(f, "A.NOME", "bianchi");
            EXPECT_EQ(esegui(f), ordinate(c.filtrata));
            clic(Parte<QPushButton>(f, "ButtonChiudi"));
        });
    }
}

// The dialog as it opens and grows; the table list; pairs and marks; the
// refusals, each leaving the field grid as it was.
TEST_F(TabelleCollegateFirebird, DialogoEdErrori)
{
    apri("PAZ", [&](TIBLQueryForm &f) {
        riga(f, "CITTA");
        QTest::keyClick(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        const QStringList prima = righe(f);
        copione->Modale("IBAggForm", [&](QDialog *d) {
            auto *a = static_cast<TIBAggForm *>(d);
            a->show();
            EXPECT_EQ(a->windowTitle(), "Aggiungi tabella - Ditta: " + inst.ditta);
            EXPECT_TRUE(a->ButtonNomeTabella->isVisible());
            EXPECT_TRUE(a->EditNomeTabella->isReadOnly());
            EXPECT_TRUE(a->EditPercorsoTabella->isVisible());
            EXPECT_TRUE(a->ButtonChiudi->isVisible());
            EXPECT_FALSE(a->ButtonRiporta->isVisible());
            EXPECT_FALSE(a->RadioModalitaJoin->isVisible());
            // both shown and hidden fields of the grid are offered
            QStringList principali;
            for (int i = 0; i < a->EditNomeCampiTabPrincipale->count(); ++i)
                principali << a->EditNomeCampiTabPrincipale->itemText(i);
            EXPECT_EQ(principali, QStringList({"CODICE", "COGNOME", "CODPROF", "CITTA"}));

            // the list: the archive's tables, no view, no system table; "Annulla" chooses nothing
            copione->Modale("ListTabForm", [&](QDialog *d2) {
                auto *l = static_cast<TListTabForm *>(d2);
                EXPECT_EQ(l->windowTitle(), "ListTabForm");
                QStringList voci;
                for (int i = 0; i < l->ListBox1->count(); ++i)
                    voci << l->ListBox1->item(i)->text();
                EXPECT_TRUE(voci.contains("MEDICI"));
                EXPECT_TRUE(voci.contains("CITTA_DI_RESIDENZA_PAZIENTI"));
                EXPECT_FALSE(voci.contains("V_PAZ"));
                EXPECT_FALSE(voci.filter("RDB$").size());
                QStringList ordinate = voci;
                ordinate.sort();
                EXPECT_EQ(voci, ordinate);
                // "Apri" without a row chosen chooses nothing either
                l->ButtonApri->click();
                EXPECT_EQ(l->result(), 0);
                l->ButtonAnnulla->click();
                return l->result();
            });
            clic(a->ButtonNomeTabella);
            EXPECT_EQ(a->EditNomeTabella->text(), "");
            EXPECT_FALSE(a->ButtonRiporta->isVisible());

            // a double click on a row chooses it; the dialog grows
            copione->Modale("ListTabForm", [&](QDialog *d2) {
                auto *l = static_cast<TListTabForm *>(d2);
                l->show();
                QListWidgetItem *v = l->ListBox1->findItems("MEDICI", Qt::MatchExactly).value(0);
                EXPECT_NE(v, nullptr);
                if (!v)
                    return int(mrCancel);
                l->ListBox1->setCurrentItem(v);
                const QPoint p = l->ListBox1->visualItemRect(v).center();
                QTest::mousePress(l->ListBox1->viewport(), Qt::LeftButton, {}, p);
                QTest::mouseRelease(l->ListBox1->viewport(), Qt::LeftButton, {}, p);
                QTest::mouseDClick(l->ListBox1->viewport(), Qt::LeftButton, {}, p);
                return l->result();
            });
            clic(a->ButtonNomeTabella);
            EXPECT_EQ(a->EditNomeTabella->text(), "MEDICI");
            EXPECT_TRUE(a->ButtonRiporta->isVisible());
            EXPECT_TRUE(a->RadioModalitaJoin->isVisible());
            EXPECT_EQ(a->RadioModalitaJoin->ItemIndex(), 0);
            EXPECT_EQ(a->RadioModalitaJoin->Voci(),
                      QStringList({"Left", "Right (con buchi)", "Left (con condizioni prima)"}));
            EXPECT_EQ(a->LabelNota->text(), NotaJoin);
            EXPECT_EQ(colonna(a->TabQuTmp2(), "NomeCampo"), QStringList({"CODICE", "NOME", "CODSEDE"}));
            EXPECT_EQ(colonna(a->TabQuTmp2(), "Mostra"), QStringList({"0", "0", "0"}));
            EXPECT_EQ(a->DBGrid2->model()->headerData(1, Qt::Horizontal).toString(), "M");

            // no pair, no field
            copione->Messaggio(MsgCreaCollegamento);
            clic(a->ButtonRiporta);
            // a pair with one side only is not taken; the same pair twice once
            scegliVoce(a->EditNomeCampiTabPrincipale, "CODPROF");
            clic(a->ButtonAggiungiAllaTab);
            EXPECT_EQ(a->TabQuTmp1()->Conta(), 0);
            scegliVoce(a->EditNomeCampiTabCollegata, "CODICE");
            clic(a->ButtonAggiungiAllaTab);
            clic(a->ButtonAggiungiAllaTab);
            EXPECT_EQ(a->TabQuTmp1()->Conta(), 1);
            copione->Messaggio(MsgScegliCampo);
            clic(a->ButtonRiporta);
            // marks: F3, a double click, all and none; marked rows painted
            f3(a->DBGrid2, "NOME");
            EXPECT_EQ(a->TabQuTmp2()->Intero(1, "Mostra"), 1);
            EXPECT_EQ(a->DBGrid2->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(),
                      ColoreRiga(Mostra::Mostrato));
            EXPECT_FALSE(a->DBGrid2->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
            const QPoint p = a->DBGrid2->visualRect(a->DBGrid2->model()->index(1, 0)).center();
            QTest::mousePress(a->DBGrid2->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseRelease(a->DBGrid2->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(a->DBGrid2->viewport(), Qt::LeftButton, {}, p);
            EXPECT_EQ(a->TabQuTmp2()->Intero(1, "Mostra"), 0);
            clic(a->ButtonSelezionaTutto);
            EXPECT_EQ(colonna(a->TabQuTmp2(), "Mostra"), QStringList({"1", "1", "1"}));
            clic(a->ButtonDeselezionaTutto);
            EXPECT_EQ(colonna(a->TabQuTmp2(), "Mostra"), QStringList({"0", "0", "0"}));

            // "&Annulla" collapses; the same name chosen again does not set the dialog up again
            clic(a->ButtonAnnulla);
            EXPECT_FALSE(a->ButtonRiporta->isVisible());
            EXPECT_EQ(a->EditNomeTabella->text(), "MEDICI");
            scegli(a, "MEDICI");
            EXPECT_FALSE(a->ButtonRiporta->isVisible());
            EXPECT_EQ(a->TabQuTmp1()->Conta(), 1);
            // another table sets it up afresh: the join list emptied
            scegli(a, "SEDI");
            EXPECT_TRUE(a->ButtonRiporta->isVisible());
            EXPECT_EQ(a->TabQuTmp1()->Conta(), 0);
            EXPECT_EQ(colonna(a->TabQuTmp2(), "NomeCampo"), QStringList({"CODICE", "DESCR"}));
            EXPECT_EQ(righe(f), prima);
            clic(a->ButtonChiudi);
            return a->result();
        });
        clic(Parte<QPushButton>(f, "ButtonAggiungiT"));
        EXPECT_EQ(righe(f), prima);

        // a field left out of the list is not written: only the marked one
        aggiungi(f, {"MEDICI", {{"CODPROF", "CODICE"}, {"CITTA", "CODSEDE"}}, {"NOME"}, 0});
        EXPECT_EQ(righe(f).mid(4),
                  QStringList({"5/MEDICI = A/9/", "6/A.CODICE/8/CODPROF", "7/A.CODSEDE/8/CITTA", "8/A.NOME/1/"}));
        const QStringList collegata = righe(f);

        // a table already in the query, with any kind, is refused; "&Riporta" then has no table
        copione->Modale("IBAggForm", [&](QDialog *d) {
            auto *a = static_cast<TIBAggForm *>(d);
            a->show();
            scegli(a, "SEDI");
            scegli(a, "MEDICI", MsgTabellaGiaPresente);
            EXPECT_EQ(a->EditNomeTabella->text(), "");
            EXPECT_EQ(a->EditPercorsoTabella->text(), "");
            copione->Messaggio(MsgScegliTabella);
            clic(a->ButtonRiporta);
            clic(a->ButtonChiudi);
            return a->result();
        });
        clic(Parte<QPushButton>(f, "ButtonAggiungiT"));
        EXPECT_EQ(righe(f), collegata);

        // a locked query opens neither dialog
        f.Stato().QueryBloccata = true;
        copione->Messaggio(MsgQueryBloccata).Messaggio(MsgQueryBloccata);
        clic(Parte<QPushButton>(f, "ButtonAggiungiT"));
        clic(Parte<QPushButton>(f, "ButtonEliminaT"));
        f.Stato().QueryBloccata = false;
        EXPECT_EQ(righe(f), collegata);
        EXPECT_TRUE(copione->Esaurito());
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The letter of a new table follows the highest in use, whatever row ends
// the grid: after a lock row or a link row a table takes a letter of its
// own, and the query runs; past "Z." a clear refusal.
TEST_F(TabelleCollegateFirebird, LetteraDopoRigaDiBloccoODiCollegamento)
{
    const struct {
        const char *caso;
        RigaGriglia ultima;
        bool esegui;
    } casi[] = {
        {"blocco", {0, "QUERY BLOCCATA", Mostra::Blocco, "APPENDI"}, false},
        {"successiva", {0, "QUERY SUCCESSIVA", Mostra::Successiva, "3"}, true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        apri("PAZ", [&](TIBLQueryForm &f) {
            soloCampi(f, {"COGNOME"});
            aggiungi(f, {"MEDICI", {{"CODPROF", "CODICE"}}, {"NOME", "CODSEDE"}, 0});
            f3Griglia(f, "A.CODSEDE");
            f.Griglia().ModificaInterna = true;
            f.Griglia().Aggiungi(c.ultima.Nome, c.ultima.Mostra, c.ultima.Condizione);
            f.Griglia().ModificaInterna = false;
            aggiungi(f, {"SEDI", {{"A.CODSEDE", "CODICE"}}, {"DESCR"}, 0});
            EXPECT_EQ(righe(f).mid(9), QStringList({"10/SEDI = B/9/", "11/B.CODICE/8/A.CODSEDE", "12/B.DESCR/1/"}));
            if (c.esegui) {
                EXPECT_EQ(esegui(f), QStringList({"NERI||", "ROSSI|BIANCHI|MILANO", "VERDI|GIALLI|"}));
            }
            clic(Parte<QPushButton>(f, "ButtonChiudi"));
        });
    }
    apri("PAZ", [&](TIBLQueryForm &f) {
        f.Griglia().ModificaInterna = true;
        f.Griglia().Aggiungi("SEDI = Z", Mostra::TabellaLeft);
        f.Griglia().Aggiungi("Z.CODICE", Mostra::Join, "CODICE");
        f.Griglia().ModificaInterna = false;
        const QStringList prima = righe(f);
        copione->Messaggio(MsgIdentificatoriEsauriti);
        clic(Parte<QPushButton>(f, "ButtonAggiungiT"));
        EXPECT_EQ(righe(f), prima);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// Removal: refused while another table joins it, cancelled at the question,
// then its rows gone and the others keeping their Numero; the query still runs.
TEST_F(TabelleCollegateFirebird, EliminaTabella)
{
    apri("PAZ", [&](TIBLQueryForm &f) {
        soloCampi(f, {"COGNOME"});
        aggiungi(f, {"MEDICI", {{"CODPROF", "CODICE"}}, {"NOME", "CODSEDE"}, 0});
        f3Griglia(f, "A.CODSEDE");
        aggiungi(f, {"SEDI", {{"A.CODSEDE", "CODICE"}}, {"DESCR"}, 0});
        aggiungi(f, {"CITTA_DI_RESIDENZA_PAZIENTI", {{"CITTA", "CODICE"}}, {"NOMECITTA"}, 1});
        const QStringList tutte = righe(f);

        // `messaggio`: the message the removal brings, answered with `risposta`
        auto elimina = [&](const QString &scelta, bool ok, const QString &messaggio = {}, int risposta = mrOk) {
            copione->Modale("EliminaForm", [&, scelta, ok](QDialog *d) {
                auto *e = static_cast<TEliminaForm *>(d);
                e->show();
                EXPECT_EQ(e->windowTitle(), "Elimina tabella collegata");
                QStringList voci;
                for (int i = 0; i < e->EditNomeTabella->count(); ++i)
                    voci << e->EditNomeTabella->itemText(i);
                EXPECT_EQ(voci.first(), "MEDICI = A");
                EXPECT_EQ(voci.last(), "CITTA_DI_RESIDENZA_PAZIENTI = C");
                EXPECT_EQ(e->EditNomeTabella->currentIndex(), -1);
                if (!scelta.isEmpty())
                    scegliVoce(e->EditNomeTabella, scelta);
                if (ok)
                    e->ButtonOk->click();
                else
                    e->ButtonCancel->click();
                return e->result();
            });
            if (!messaggio.isEmpty())
                copione->Messaggio(messaggio, risposta);
            clic(Parte<QPushButton>(f, "ButtonEliminaT"));
        };
        // Cancel, and OK with nothing chosen: nothing
        elimina("SEDI = B", false);
        elimina("", true);
        EXPECT_EQ(righe(f), tutte);
        // B is joined to A: A cannot go
        elimina("MEDICI = A", true, MsgCancellazioneImpossibile);
        EXPECT_EQ(righe(f), tutte);
        // cancelled at the question
        elimina("SEDI = B", true, MsgConfermaElimina, mrCancel);
        EXPECT_EQ(righe(f), tutte);
        elimina("SEDI = B", true, MsgConfermaElimina);
        EXPECT_EQ(righe(f), QStringList(tutte.mid(0, 8) + tutte.mid(11)));
        EXPECT_EQ(righe(f).mid(8),
                  QStringList({"12/CITTA_DI_RESIDENZA_PAZIENTI = C/3/", "13/C.CODICE/8/CITTA", "14/C.NOMECITTA/1/"}));
        EXPECT_EQ(esegui(f), QStringList({"ROSSI|BIANCHI|PAVIA", "VERDI|GIALLI|LODI"}));
        // now A can go
        elimina("MEDICI = A", true, MsgConfermaElimina);
        EXPECT_EQ(righe(f).mid(4),
                  QStringList({"12/CITTA_DI_RESIDENZA_PAZIENTI = C/3/", "13/C.CODICE/8/CITTA", "14/C.NOMECITTA/1/"}));
        EXPECT_EQ(esegui(f), QStringList({"ROSSI|PAVIA", "VERDI|LODI"}));
        // a new table after a removal takes the letter after the highest left
        aggiungi(f, {"SEDI", {{"CODPROF", "CODICE"}}, {"DESCR"}, 0});
        EXPECT_EQ(righe(f).mid(7, 1), QStringList({"15/SEDI = D/9/"}));
        EXPECT_TRUE(copione->Esaurito());
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// Visible fields: the tables chosen, the four states, fields added and taken
// away, the grid rebuilt in table order from 1; conditions, the stored
// mark 5, side-by-side marks, joins, a lock row and the linked-table rows
// survive; the query runs afterwards.
TEST_F(TabelleCollegateFirebird, CampiVisibiliRicostruisceLaGriglia)
{
    apri("PAZ", [&](TIBLQueryForm &f) {
        aggiungi(f, {"MEDICI", {{"CODPROF", "CODICE"}}, {"NOME"}, 1});
        aggiungi(f, {"CITTA_DI_RESIDENZA_PAZIENTI", {{"CITTA", "CODICE"}}, {"NOMECITTA"}, 0});
        // the user's marks: hidden, conditioned, a stored 5, a side-by-side 6, a lock row at the end
        riga(f, "CODICE");
        QTest::keyClick(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        riga(f, "CITTA");
        QTest::keyClick(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        scrivi(f, "CITTA", "C");
        f.Griglia().ModificaInterna = true;
        f.Griglia().ImpostaMostra(f.Griglia().IndiceDiNome("COGNOME"), Mostra::MostratoStorico);
        f.Griglia().ImpostaMostra(f.Griglia().IndiceDiNome("CODPROF"), Mostra::Comune);
        f.Griglia().Aggiungi("QUERY BLOCCATA", Mostra::Blocco, "APPENDI");
        f.Griglia().ModificaInterna = false;
        // the grid's order is not the table's: the rebuild puts it back
        ASSERT_EQ(righe(f),
                  QStringList({"1/CODICE/0/", "2/COGNOME/5/", "3/CODPROF/6/", "4/CITTA/0/C", "5/MEDICI = A/3/",
                               "6/A.CODICE/8/CODPROF", "7/A.NOME/1/", "8/CITTA_DI_RESIDENZA_PAZIENTI = B/9/",
                               "9/B.CODICE/8/CITTA", "10/B.NOMECITTA/1/", "11/QUERY BLOCCATA/7/APPENDI"}));

        // closing or cancelling changes nothing; no table chosen is refused
        const QStringList prima = righe(f);
        campiVisibili(f, [&](TIBCamVisForm *v) {
            EXPECT_EQ(v->windowTitle(), "Elaborazione Campi Visibili - Ditta: " + inst.ditta);
            EXPECT_EQ(colonna(v->TabCVTmp1(), "NomeTabella"),
                      QStringList({"PAZ", "MEDICI", "CITTA_DI_RESIDENZA_PAZIENTI"}));
            EXPECT_EQ(colonna(v->TabCVTmp1(), "Lettera"), QStringList({"", "A", "B"}));
            EXPECT_EQ(colonna(v->TabCVTmp1(), "Selezione"), QStringList({"0", "0", "0"}));
            EXPECT_TRUE(v->ButtonMostraCampi->isVisible());
            EXPECT_FALSE(v->DBGrid2->isVisible());
            copione->Messaggio(MsgSelezionaTabella);
            clic(v->ButtonMostraCampi);
            EXPECT_FALSE(v->DBGrid2->isVisible());
            f3(v->DBGrid1, "MEDICI");
            f3(v->DBGrid1, "MEDICI");
            f3(v->DBGrid1, "PAZ");
            clic(v->ButtonMostraCampi);
            EXPECT_FALSE(v->DBGrid1->isEnabled());
            EXPECT_FALSE(v->ButtonMostraCampi->isVisible());
            clic(v->ButtonAnnulla);
            return;
        });
        EXPECT_EQ(righe(f), prima);

        campiVisibili(f, [&](TIBCamVisForm *v) {
            f3(v->DBGrid1, "PAZ");
            f3(v->DBGrid1, "CITTA_DI_RESIDENZA_PAZIENTI");
            EXPECT_EQ(v->DBGrid1->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
                      ColoreRiga(Mostra::Mostrato));
            clic(v->ButtonMostraCampi);
            EXPECT_TRUE(v->DBGrid2->isVisible());
            // the long table name found whole: its fields and its header as in the grid
            EXPECT_EQ(statiCampi(v), QStringList({"PAZ/9", "CODICE/1", "COGNOME/2", "CODPROF/2", "CITTA/2",
                                                  "CITTA_DI_RESIDENZA_PAZIENTI = B/9", "B.CODICE/0", "B.NOMECITTA/2",
                                                  "B.PROVINCIA/0"}));
            const auto colore = [&](int r) {
                return v->DBGrid2->model()->index(r, 0).data(Qt::BackgroundRole).value<QColor>();
            };
            EXPECT_EQ(colore(0), QColor(255, 0, 0));
            EXPECT_EQ(colore(1), ColoreRiga(Mostra::Mostrato));
            EXPECT_EQ(colore(2), QColor(0, 255, 0));
            EXPECT_FALSE(v->DBGrid2->model()->index(6, 0).data(Qt::BackgroundRole).isValid());
            // fields in use and headers ignore the toggles
            f3(v->DBGrid2, "COGNOME");
            f3(v->DBGrid2, "PAZ");
            // one taken away, one added, then all visible and all invisible
            f3(v->DBGrid2, "CODICE");
            f3(v->DBGrid2, "B.PROVINCIA");
            EXPECT_EQ(statiCampi(v), QStringList({"PAZ/9", "CODICE/0", "COGNOME/2", "CODPROF/2", "CITTA/2",
                                                  "CITTA_DI_RESIDENZA_PAZIENTI = B/9", "B.CODICE/0", "B.NOMECITTA/2",
                                                  "B.PROVINCIA/1"}));
            v->DBGrid2->setCurrentIndex(v->DBGrid2->model()->index(3, 0));
            clic(v->ButtonTuttoVis);
            EXPECT_EQ(v->DBGrid2->currentIndex().row(), 3);
            EXPECT_EQ(statiCampi(v).filter("/0").size(), 0);
            clic(v->ButtonTuttoInvis);
            EXPECT_EQ(statiCampi(v), QStringList({"PAZ/9", "CODICE/0", "COGNOME/2", "CODPROF/2", "CITTA/2",
                                                  "CITTA_DI_RESIDENZA_PAZIENTI = B/9", "B.CODICE/0", "B.NOMECITTA/2",
                                                  "B.PROVINCIA/0"}));
            f3(v->DBGrid2, "B.PROVINCIA");
            clic(v->ButtonAggiorna);
        });
        EXPECT_EQ(righe(f),
                  QStringList({"1/COGNOME/5/", "2/CODPROF/6/", "3/CITTA/0/C", "4/MEDICI = A/3/", "5/A.CODICE/8/CODPROF",
                               "6/A.NOME/1/", "7/CITTA_DI_RESIDENZA_PAZIENTI = B/9/", "8/B.CODICE/8/CITTA",
                               "9/B.NOMECITTA/1/", "10/B.PROVINCIA/0/", "11/QUERY BLOCCATA/7/APPENDI"}));

        // only the main table, a field added back: every row kept, numbered from 1, table order
        campiVisibili(f, [&](TIBCamVisForm *v) {
            f3(v->DBGrid1, "PAZ");
            clic(v->ButtonMostraCampi);
            f3(v->DBGrid2, "CODICE");
            clic(v->ButtonAggiorna);
        });
        EXPECT_EQ(righe(f).mid(0, 4), QStringList({"1/CODICE/0/", "2/COGNOME/5/", "3/CODPROF/6/", "4/CITTA/0/C"}));
        EXPECT_EQ(righe(f).size(), 12);

        // every field of a linked table taken away: the table stays linked; a
        // later update leaving it unselected copies its block once, in its place
        campiVisibili(f, [&](TIBCamVisForm *v) {
            f3(v->DBGrid1, "CITTA_DI_RESIDENZA_PAZIENTI");
            clic(v->ButtonMostraCampi);
            clic(v->ButtonTuttoInvis);
            clic(v->ButtonAggiorna);
        });
        const QStringList senzaCampi = righe(f);
        EXPECT_EQ(senzaCampi.mid(4), QStringList({"5/MEDICI = A/3/", "6/A.CODICE/8/CODPROF", "7/A.NOME/1/",
                                                  "8/CITTA_DI_RESIDENZA_PAZIENTI = B/9/", "9/B.CODICE/8/CITTA",
                                                  "10/B.NOMECITTA/1/", "11/QUERY BLOCCATA/7/APPENDI"}));
        scrivi(f, "B.NOMECITTA", "");
        f.Griglia().ModificaInterna = true;
        f.Griglia().ImpostaMostra(f.Griglia().IndiceDiNome("B.NOMECITTA"), Mostra::Nascosto);
        f.Griglia().ModificaInterna = false;
        campiVisibili(f, [&](TIBCamVisForm *v) {
            f3(v->DBGrid1, "CITTA_DI_RESIDENZA_PAZIENTI");
            clic(v->ButtonMostraCampi);
            clic(v->ButtonTuttoInvis);
            clic(v->ButtonAggiorna);
        });
        EXPECT_EQ(righe(f).mid(7), QStringList({"8/CITTA_DI_RESIDENZA_PAZIENTI = B/9/", "9/B.CODICE/8/CITTA",
                                                "10/QUERY BLOCCATA/7/APPENDI"}));
        campiVisibili(f, [&](TIBCamVisForm *v) {
            f3(v->DBGrid1, "MEDICI");
            clic(v->ButtonMostraCampi);
            EXPECT_EQ(statiCampi(v), QStringList({"MEDICI = A/9", "A.CODICE/0", "A.NOME/2", "A.CODSEDE/0"}));
            clic(v->ButtonAggiorna);
        });
        EXPECT_EQ(righe(f).mid(4), QStringList({"5/MEDICI = A/3/", "6/A.CODICE/8/CODPROF", "7/A.NOME/1/",
                                                "8/CITTA_DI_RESIDENZA_PAZIENTI = B/9/", "9/B.CODICE/8/CITTA",
                                                "10/QUERY BLOCCATA/7/APPENDI"}));
        // and the fields come back, with Mostra 0
        campiVisibili(f, [&](TIBCamVisForm *v) {
            f3(v->DBGrid1, "CITTA_DI_RESIDENZA_PAZIENTI");
            clic(v->ButtonMostraCampi);
            EXPECT_EQ(statiCampi(v), QStringList({"CITTA_DI_RESIDENZA_PAZIENTI = B/9", "B.CODICE/0", "B.NOMECITTA/0",
                                                  "B.PROVINCIA/0"}));
            f3(v->DBGrid2, "B.NOMECITTA");
            clic(v->ButtonAggiorna);
        });
        EXPECT_EQ(righe(f).mid(7), QStringList({"8/CITTA_DI_RESIDENZA_PAZIENTI = B/9/", "9/B.CODICE/8/CITTA",
                                                "10/B.NOMECITTA/0/", "11/QUERY BLOCCATA/7/APPENDI"}));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });

    // after a rebuild the query runs: the right join of MEDICI with the shown fields
    apri("PAZ", [&](TIBLQueryForm &f) {
        soloCampi(f, {"COGNOME"});
        aggiungi(f, {"MEDICI", {{"CODPROF", "CODICE"}}, {"NOME"}, 1});
        campiVisibili(f, [&](TIBCamVisForm *v) {
            f3(v->DBGrid1, "MEDICI");
            clic(v->ButtonMostraCampi);
            f3(v->DBGrid2, "A.CODSEDE");
            clic(v->ButtonAggiorna);
        });
        EXPECT_EQ(righe(f).mid(4),
                  QStringList({"5/MEDICI = A/3/", "6/A.CODICE/8/CODPROF", "7/A.NOME/1/", "8/A.CODSEDE/0/"}));
        riga(f, "A.CODSEDE");
        QTest::keyClick(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
        EXPECT_EQ(esegui(f), QStringList({"ROSSI|BIANCHI|S1", "VERDI|GIALLI|S9", "|BLU|S2"}));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// ---------------------------------------------------------------- Paradox tables

class TabelleCollegateParadox : public ConCopione {
protected:
    QTemporaryDir dir;
    QString dati, lavoro, altrove;
    TabellaParadox principale;

    void SetUp() override
    {
        InstallaApritoriQuery();
        dati = dir.filePath("DATI") + '/';
        lavoro = dir.filePath("LAVORO") + '/';
        altrove = dir.filePath("ALTROVE") + '/';
        for (const QString &c : {dati + "ANAG", lavoro, altrove})
            QDir().mkpath(c);
        const auto alfa = [](const char *n, int l) { return CampoParadox{n, TipoCampoParadox::Alfa, l}; };
        TabellaParadox::Crea(dati + "PAZ.DB",
                             {alfa("CODICE", 5), alfa("COGNOME", 20), alfa("CODPROF", 5), alfa("CITTA", 5)}, 1,
                             {{"1", "ROSSI", "P1", "C1"}, {"2", "VERDI", "P2", "C2"}, {"3", "NERI", "P9", QVariant()}});
        TabellaParadox::Crea(dati + "ANAG/PROFESS.DB", {alfa("CODICE", 5), alfa("NOME", 20), alfa("CODSEDE", 5)}, 1,
                             {{"P1", "BIANCHI", "S1"}, {"P2", "GIALLI", "S9"}, {"P3", "BLU", "S2"}});
        TabellaParadox::Crea(altrove + "SEDI.DB", {alfa("CODSEDE2", 5), alfa("DESCR", 20)}, 1,
                             {{"S1", "MILANO"}, {"S2", "ROMA"}});
        TabellaParadox::Crea(dati + "CITTADIRESIDENZAPAZ.DB", {alfa("CODCITTA", 5), alfa("NOMECITTA", 20)}, 1,
                             {{"C1", "PAVIA"}, {"C2", "LODI"}});
        // the same name as the main table, in another folder
        TabellaParadox::Crea(dati + "ANAG/PAZ.DB", {alfa("CODPAZ", 5), alfa("NOTA", 20)}, 1, {{"1", "NOTA UNO"}});
        principale.Apri(dati + "PAZ.DB");
    }
    void TearDown() override
    {
        FinestraQuery() = nullptr;
        ConCopione::TearDown();
    }
    void apri(const std::function<void(TQelQueryForm &)> &azione)
    {
        TQelQueryForm f(nullptr, &principale, lavoro, lavoro, "STUDIO ROSSI");
        f.Impostazioni().CartellaDati = dati;
        f.show();
        azione(f);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    }
    // Chooses a table file in the open-file dialog.
    void scegli(TAggForm *a, const QString &file, const QString &messaggio = {})
    {
        copione->Modale("OpenDialog1", [this, file](QDialog *d) {
            auto *fd = static_cast<QFileDialog *>(d);
            EXPECT_EQ(QDir(fd->directory()).absolutePath(), QDir(dati).absolutePath());
            EXPECT_EQ(fd->nameFilters(), QStringList({"*.DB"}));
            if (file.isEmpty())
                return int(mrCancel);
            fd->setDirectory(QFileInfo(file).path());
            fd->selectFile(file);
            return int(mrOk);
        });
        if (!messaggio.isEmpty())
            copione->Messaggio(messaggio);
        clic(a->ButtonNomeTabella);
    }
    void aggiungi(TQueryForm &f, const QString &file, const Collegamento &c)
    {
        copione->Modale("AggiungiForm", [&](QDialog *d) {
            auto *a = static_cast<TAggiungiForm *>(d);
            a->show();
            EXPECT_EQ(a->RadioModalitaJoin, nullptr);
            scegli(a, file);
            compila(a, c);
            return a->result();
        });
        clic(Parte<QPushButton>(f, "ButtonAggiungiT"));
        EXPECT_TRUE(copione->Esaurito());
    }
    void campiVisibili(TQueryForm &f, const std::function<void(TCampiVisForm *)> &azione)
    {
        copione->Modale("CampiVisForm", [&](QDialog *d) {
            auto *v = static_cast<TCampiVisForm *>(d);
            v->show();
            azione(v);
            return v->result();
        });
        f.EseguiStrumento(IdStrumento::CampiVisibili);
        EXPECT_TRUE(copione->Esaurito());
    }
};

// Tables in the data folder, below it and elsewhere linked, run and read row
// by row; the folders written relative to the data folder; the work files.
TEST_F(TabelleCollegateParadox, UnaDueTreTabelle)
{
    apri([&](TQelQueryForm &f) {
        soloCampi(f, {"COGNOME"});
        copione->Modale("AggiungiForm", [&](QDialog *d) {
            auto *a = static_cast<TAggiungiForm *>(d);
            a->show();
            EXPECT_EQ(a->windowTitle(), "Aggiungi tabella - Ditta: STUDIO ROSSI");
            // a cancelled choice leaves "*.db", which sets nothing up
            scegli(a, {});
            EXPECT_EQ(a->EditNomeTabella->text(), "*.db");
            EXPECT_FALSE(a->ButtonRiporta->isVisible());
            // the main table itself is refused; a table of its name elsewhere is not
            scegli(a, dati + "PAZ.DB", MsgTabellaPrincipale);
            EXPECT_EQ(a->EditNomeTabella->text(), "");
            scegli(a, dati + "ANAG/PAZ.DB");
            EXPECT_TRUE(a->ButtonRiporta->isVisible());
            EXPECT_EQ(colonna(a->TabQuTmp2(), "NomeCampo"), QStringList({"CODPAZ", "NOTA"}));
            scegli(a, dati + "ANAG/PROFESS.DB");
            EXPECT_EQ(a->EditPercorsoTabella->text(), "ANAG/");
            EXPECT_EQ(a->EditNomeTabella->text(), "PROFESS.DB");
            // the lists are kept in their work files too
            const QString qutmp1 = lavoro + "QELQSTO/QUTMP1/QUTMP1.DB", qutmp2 = lavoro + "QELQSTO/QUTMP2/QUTMP2.DB";
            EXPECT_EQ(a->TabQuTmp1()->PercorsoFile(), qutmp1);
            EXPECT_EQ(a->TabQuTmp2()->PercorsoFile(), qutmp2);
            f3(a->DBGrid2, "NOME");
            const auto file2 = a->TabQuTmp2()->LeggiFile();
            EXPECT_EQ(file2.size(), 3u);
            EXPECT_EQ(file2.at(1).at(0).toString(), "NOME");
            EXPECT_EQ(file2.at(1).at(1).toInt(), 1);
            f3(a->DBGrid2, "NOME");
            compila(a, {"", {{"CODPROF", "CODICE"}}, {"NOME", "CODSEDE"}});
            // handed back: the standard files stay
            EXPECT_TRUE(QFile::exists(qutmp1));
            EXPECT_TRUE(QFile::exists(qutmp2));
            return a->result();
        });
        clic(Parte<QPushButton>(f, "ButtonAggiungiT"));
        f3Griglia(f, "A.CODSEDE");
        EXPECT_EQ(righe(f).mid(4),
                  QStringList({"5/PROFESS.DB = A/9/ANAG/", "6/A.CODICE/8/CODPROF", "7/A.NOME/1/", "8/A.CODSEDE/0/"}));
        EXPECT_EQ(esegui(f), QStringList({"NERI|", "ROSSI|BIANCHI", "VERDI|GIALLI"}));

        // a table outside the data folder keeps its whole folder
        aggiungi(f, altrove + "SEDI.DB", {"", {{"A.CODSEDE", "CODSEDE2"}}, {"DESCR"}});
        EXPECT_EQ(righe(f).mid(8),
                  QStringList({"9/SEDI.DB = B/9/" + altrove, "10/B.CODSEDE2/8/A.CODSEDE", "11/B.DESCR/1/"}));
        EXPECT_EQ(esegui(f), QStringList({"NERI||", "ROSSI|BIANCHI|MILANO", "VERDI|GIALLI|"}));
        aggiungi(f, dati + "CITTADIRESIDENZAPAZ.DB", {"", {{"CITTA", "CODCITTA"}}, {"NOMECITTA"}});
        EXPECT_EQ(righe(f).mid(11),
                  QStringList({"12/CITTADIRESIDENZAPAZ.DB = C/9/", "13/C.CODCITTA/8/CITTA", "14/C.NOMECITTA/1/"}));
        EXPECT_EQ(esegui(f), QStringList({"NERI|||", "ROSSI|BIANCHI|MILANO|PAVIA", "VERDI|GIALLI||LODI"}));

        // the same table in the same folder again: refused
        const QStringList prima = righe(f);
        copione->Modale("AggiungiForm", [&](QDialog *d) {
            auto *a = static_cast<TAggiungiForm *>(d);
            scegli(a, dati + "ANAG/PROFESS.DB", MsgTabellaGiaPresente);
            EXPECT_EQ(a->EditPercorsoTabella->text(), "");
            clic(a->ButtonChiudi);
            return a->result();
        });
        clic(Parte<QPushButton>(f, "ButtonAggiungiT"));
        EXPECT_EQ(righe(f), prima);

        // removal: B (joined to A) first refused for A, then B goes and the query runs
        auto elimina = [&](const QString &scelta, const QString &messaggio) {
            copione->Modale("EliminaForm", [scelta](QDialog *d) {
                auto *e = static_cast<TEliminaForm *>(d);
                scegliVoce(e->EditNomeTabella, scelta);
                e->ButtonOk->click();
                return e->result();
            });
            copione->Messaggio(messaggio);
            clic(Parte<QPushButton>(f, "ButtonEliminaT"));
        };
        elimina("PROFESS.DB = A", MsgCancellazioneImpossibile);
        elimina("SEDI.DB = B", MsgConfermaElimina);
        EXPECT_EQ(righe(f).mid(8),
                  QStringList({"12/CITTADIRESIDENZAPAZ.DB = C/9/", "13/C.CODCITTA/8/CITTA", "14/C.NOMECITTA/1/"}));
        EXPECT_EQ(esegui(f), QStringList({"NERI||", "ROSSI|BIANCHI|PAVIA", "VERDI|GIALLI|LODI"}));
        EXPECT_TRUE(copione->Esaurito());
    });
}

// The Paradox visible fields: lists in CVTMP1, CVTMP2 and INTTMP2 under
// QELQSTO, a long table name kept whole, the grid rebuilt.
TEST_F(TabelleCollegateParadox, CampiVisibili)
{
    apri([&](TQelQueryForm &f) {
        soloCampi(f, {"COGNOME"});
        aggiungi(f, dati + "CITTADIRESIDENZAPAZ.DB", {"", {{"CITTA", "CODCITTA"}}, {"NOMECITTA"}});
        aggiungi(f, dati + "ANAG/PROFESS.DB", {"", {{"CODPROF", "CODICE"}}, {"NOME"}});
        f.Griglia().ModificaInterna = true;
        f.Griglia().ImpostaMostra(f.Griglia().IndiceDiNome("A.NOMECITTA"), Mostra::MostratoStorico);
        f.Griglia().ModificaInterna = false;
        campiVisibili(f, [&](TCampiVisForm *v) {
            EXPECT_EQ(colonna(v->TabCVTmp1(), "NomeTabella"),
                      QStringList({"PAZ.DB", "CITTADIRESIDENZAPAZ.DB", "PROFESS.DB"}));
            EXPECT_EQ(colonna(v->TabCVTmp1(), "PercorsoTabella"), QStringList({dati, dati, dati + "ANAG/"}));
            // the file holds the long name whole
            const auto file1 = v->TabCVTmp1()->LeggiFile();
            EXPECT_EQ(v->TabCVTmp1()->PercorsoFile(), lavoro + "QELQSTO/CVTMP1/CVTMP1.DB");
            ASSERT_EQ(file1.size(), 3u);
            EXPECT_EQ(file1[1][0].toString(), "CITTADIRESIDENZAPAZ.DB");
            f3(v->DBGrid1, "PAZ.DB");
            f3(v->DBGrid1, "CITTADIRESIDENZAPAZ.DB");
            clic(v->ButtonMostraCampi);
            // the stored mark 5 without a condition is in use
            EXPECT_EQ(statiCampi(v), QStringList({"PAZ.DB/9", "CODICE/1", "COGNOME/2", "CODPROF/1", "CITTA/1",
                                                  "CITTADIRESIDENZAPAZ.DB = A/9", "A.CODCITTA/0", "A.NOMECITTA/2"}));
            EXPECT_EQ(v->TabCVTmp2()->LeggiFile().size(), 8u);
            f3(v->DBGrid2, "CODICE");
            f3(v->DBGrid2, "A.CODCITTA");
            clic(v->ButtonAggiorna);
            EXPECT_EQ(v->FileIntTmp2()->PercorsoFile(), lavoro + "QELQSTO/INTTMP2/INTTMP2.DB");
            EXPECT_EQ(v->FileIntTmp2()->Conta(), 10);
        });
        EXPECT_EQ(righe(f),
                  QStringList({"1/COGNOME/1/", "2/CODPROF/0/", "3/CITTA/0/", "4/CITTADIRESIDENZAPAZ.DB = A/9/",
                               "5/A.CODCITTA/8/CITTA", "6/A.CODCITTA/0/", "7/A.NOMECITTA/5/",
                               "8/PROFESS.DB = B/9/ANAG/", "9/B.CODICE/8/CODPROF", "10/B.NOME/1/"}));
        EXPECT_TRUE(QFile::exists(lavoro + "QELQSTO/INTTMP2/INTTMP2.DB"));
        EXPECT_EQ(esegui(f), QStringList({"NERI||", "ROSSI|PAVIA|BIANCHI", "VERDI|LODI|GIALLI"}));
    });
}

} // namespace
