// Side-by-side queries: union blocks in the archive's window, run row by row;
// blocks of replacement tables and stored answers in the Paradox window; the
// removal of the last block.
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "FinestreQuery.h"
#include "Postazione.h"
#include "foundation/KitForm.h"
#include "platform/IniFile.h"
#include "query/BloccoQuery.h"
#include "query/DialoghiCondizione.h"
#include "query/QueryAffiancate.h"
#include "query/StoricoQuery.h"

namespace curavel::test {
namespace {

QStringList griglia(const TQueryForm &f, int da = 0)
{
    QStringList out;
    for (int i = da; i < f.Griglia().Conta(); ++i) {
        const RigaGriglia &r = f.Griglia().Riga(i);
        out << QString("%1|%2|%3").arg(r.Nome).arg(r.Mostra).arg(r.Condizione);
    }
    return out;
}

QStringList ordinata(QStringList l)
{
    l.sort();
    return l;
}

// The rows of a dialog's grid, joined by "|".
QStringList vista(QTableView *v)
{
    QStringList out;
    QAbstractItemModel *m = v->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList riga;
        for (int c = 0; c < m->columnCount(); ++c)
            riga << m->index(r, c).data().toString();
        out << riga.join('|');
    }
    return out;
}

void scriviRiga(TQueryForm &f, int indice, const QString &testo)
{
    f.VaiARiga(indice);
    ASSERT_TRUE(ModelloCampi(f)->setData(ModelloCampi(f)->index(indice, TModelloGriglia::ColCondizione), testo));
}

// A choice of the advanced menu, by its button's name.
void menu(CopioneDialoghi &c, const char *pulsante)
{
    c.Modale("ElabAvanForm", [pulsante](QDialog *d) {
        d->findChild<QPushButton *>(pulsante)->click();
        return mrOk;
    });
}

void bloccaSemplice(CopioneDialoghi &c)
{
    menu(c, "ButtonBloccaQuery");
    c.Modale("BloccaQForm", [](QDialog *d) {
        auto *b = static_cast<TBloccaQForm *>(d);
        b->ButtonQueryBloccata->click();
        b->ButtonOK->click();
        return mrOk;
    });
}

void togli(CopioneDialoghi &c)
{
    menu(c, "ButtonTogliQueryAffiancata");
    c.Messaggio("Elimino l'ultima query affiancata?");
}

void doppioClic(QTableView *v, int riga)
{
    const QModelIndex i = v->model()->index(riga, 0);
    v->setCurrentIndex(i);
    const QPoint p = v->visualRect(i).center();
    ASSERT_FALSE(v->visualRect(i).isEmpty());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, p);
}

// ---- Firebird ------------------------------------------------------------------

class Unione : public FinestraFirebird {
protected:
    void SetUp() override
    {
        FinestraFirebird::SetUp();
        inst.SQLArchivio("CREATE TABLE QCLI (CODICE VARCHAR(40) NOT NULL PRIMARY KEY, CITTA VARCHAR(30))");
        inst.SQLArchivio("INSERT INTO QCLI VALUES ('ROSSI', 'ROMA')");
        inst.SQLArchivio("INSERT INTO QCLI VALUES ('VERDI', 'MILANO')");
    }
    void unisci(TQueryForm &f)
    {
        menu(*copione, "ButtonQueryAffiancata");
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
    }
    QStringList esegui(TQueryForm &f)
    {
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        VerificaCopione();
        const QStringList r = ordinata(risposta(f));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        return r;
    }
};

// In the archive's window, always outside the history, F12 runs the query and
// F11 closes the window.
TEST_F(Unione, F12EseguiF11Chiudi)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE"});
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F12);
        ASSERT_TRUE(Parte<QTableView>(f, "DBGrid2")->isVisible());
        EXPECT_EQ(f.ContaRisposta(), 4);
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        ASSERT_TRUE(Parte<QTableView>(f, "DBGrid1")->isVisible());
        tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F11);
        EXPECT_FALSE(f.isVisible());
    });
}

// A union block: its rows as appended, the parts run with their own
// conditions, a second block, and the blocks removed down to none.
TEST_F(Unione, BlocchiEseguitiERimossi)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE", "CLIENTE"});
        bloccaSemplice(*copione);
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        ASSERT_TRUE(f.Stato().QueryBloccata);
        const QStringList query = griglia(f);
        const int n = f.Griglia().Conta(); // the query with its lock row

        unisci(f);
        EXPECT_TRUE(f.Stato().QueryAffiancata);
        QStringList attesa = query;
        for (QString &r : attesa)
            r.replace("|1|", "|6|");
        attesa << "QFATT|9|UNION";
        for (int i = 0; i < n - 1; ++i)
            attesa << query[i];
        attesa << "QUERY BLOCCATA|7|UNION";
        EXPECT_EQ(griglia(f), attesa);
        for (int i = 1; i < f.Griglia().Conta(); ++i)
            EXPECT_EQ(f.Griglia().Riga(i).Numero, f.Griglia().Riga(i - 1).Numero + 1);

        const int cliente = f.Griglia().IndiceDiNome("CLIENTE");
        scriviRiga(f, cliente, "ROSSI");
        scriviRiga(f, n + 1 + cliente, "VERDI");
        EXPECT_EQ(esegui(f), QStringList({"F1|ROSSI", "F2|VERDI", "F3|ROSSI"}));

        // a second block: three parts
        unisci(f);
        EXPECT_EQ(f.Griglia().Conta(), 3 * n + 2);
        scriviRiga(f, 2 * n + 2 + cliente, "BIANCHI");
        EXPECT_EQ(esegui(f), QStringList({"F1|ROSSI", "F2|VERDI", "F3|ROSSI", "F4|BIANCHI"}));

        // the second block goes, the first stays with its common fields
        togli(*copione);
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        EXPECT_TRUE(f.Stato().QueryAffiancata);
        EXPECT_EQ(f.Griglia().Conta(), 2 * n + 1);
        EXPECT_EQ(f.Griglia().Riga(cliente).Mostra, Mostra::Comune);
        EXPECT_EQ(esegui(f), QStringList({"F1|ROSSI", "F2|VERDI", "F3|ROSSI"}));

        // the last one: the query alone again, its fields shown as before
        togli(*copione);
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        EXPECT_FALSE(f.Stato().QueryAffiancata);
        QStringList sola = query;
        sola[cliente] = "CLIENTE|1|ROSSI";
        EXPECT_EQ(griglia(f), sola);
        EXPECT_EQ(esegui(f), QStringList({"F1|ROSSI", "F3|ROSSI"}));

        // the confirmation answered Cancel removes nothing
        unisci(f);
        const QStringList con = griglia(f);
        menu(*copione, "ButtonTogliQueryAffiancata");
        copione->Messaggio("Elimino l'ultima query affiancata?", mrCancel);
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        EXPECT_EQ(griglia(f), con);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// A union over a query with a linked table: each part joins that table with
// its own aliases and the statement runs.
TEST_F(Unione, TabellaCollegata)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE"});
        f.Griglia().ModificaInterna = true;
        f.Griglia().Aggiungi("QCLI = A", Mostra::TabellaLeft);
        f.Griglia().Aggiungi("A.CODICE", Mostra::Join, "CLIENTE");
        f.Griglia().Aggiungi("A.CITTA", Mostra::Mostrato);
        f.Griglia().ModificaInterna = false;
        bloccaSemplice(*copione);
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        const int n = f.Griglia().Conta();
        unisci(f);
        const int collegata = f.Griglia().IndiceDiNome("QCLI = A");
        EXPECT_EQ(griglia(f)[n + 1 + collegata], "UNION|9|");
        const int cliente = f.Griglia().IndiceDiNome("CLIENTE");
        scriviRiga(f, cliente, "ROSSI");
        scriviRiga(f, n + 1 + cliente, "VERDI");
        EXPECT_EQ(esegui(f), QStringList({"F1|ROMA", "F2|MILANO", "F3|ROMA"}));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// No shown field anywhere: the warning, and the grid and flag unchanged; a
// shown field after the lock row is enough.
TEST_F(Unione, SenzaCampiMostrati)
{
    apri([&](TQueryForm &f) {
        mostra(f, {});
        bloccaSemplice(*copione);
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        const QStringList prima = griglia(f);
        menu(*copione, "ButtonQueryAffiancata");
        copione->Messaggio("Selezionare almeno un campo da visualizzare!");
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        EXPECT_EQ(griglia(f), prima);
        EXPECT_FALSE(f.Stato().QueryAffiancata);

        f.Griglia().ModificaInterna = true;
        f.Griglia().Aggiungi("NUMERO", Mostra::Mostrato);
        f.Griglia().ModificaInterna = false;
        unisci(f);
        EXPECT_TRUE(f.Stato().QueryAffiancata);
        EXPECT_EQ(griglia(f).last(), "QUERY BLOCCATA|7|UNION");
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// ---- Paradox --------------------------------------------------------------------

const std::vector<CampoParadox> g_campiClienti = {{"CODICE", TipoCampoParadox::Alfa, 40},
                                                  {"CITTA", TipoCampoParadox::Alfa, 30}};

class Affiancate : public FinestraParadox {
protected:
    void SetUp() override
    {
        FinestraParadox::SetUp();
        QDir().mkpath(cartella + "ALTRE");
        // a replacement of the same structure, one of another, the linked table and its replacement
        const std::vector<CampoParadox> campi = fatture.Campi();
        TabellaParadox::Crea(cartella + "ALTRE/FATT2.DB", campi, 1);
        TabellaParadox::Crea(cartella + "ALTRE/DIVERSA.DB", g_campiClienti, 1);
        TabellaParadox::Crea(cartella + "CLIENTI.DB", g_campiClienti, 1);
        TabellaParadox::Crea(cartella + "ALTRE/CLI2.DB", g_campiClienti, 1);
        // stored queries: the window's own (5), one with its answer kept (7), one of another
        // structure (8), one without an answer (3), one whose code four digits cannot hold
        const QString stoquer = FileStoQuer(cartella);
        QDir().mkpath(QFileInfo(stoquer).path());
        TabellaParadox::Crea(stoquer,
                             {{"Codice", TipoCampoParadox::Numero, 0},
                              {"Titolo", TipoCampoParadox::Alfa, 60},
                              {"Tabella", TipoCampoParadox::Alfa, 30},
                              {"Percorso", TipoCampoParadox::Alfa, 120}},
                             1,
                             {{3.0, "Senza risposta", "FATTURE.DB", ""},
                              {4.0, "Fatture ROSSI", "FATTURE.DB", ""},
                              {5.0, "Questa", "FATTURE.DB", ""},
                              {7.0, "Fatture 2021", "FATTURE.DB", ""},
                              {8.0, "Clienti", "CLIENTI.DB", ""},
                              {10007.0, "Codice lungo", "FATTURE.DB", ""}});
        const QString qcolleg = lavoro() + "QUERY/RISPTMP/QCOLLEG/";
        QDir().mkpath(qcolleg);
        TabellaParadox::Crea(qcolleg + "0007.DB", campi, 0);
        TabellaParadox::Crea(qcolleg + "0008.DB", g_campiClienti, 0);
        // the history of stored query 4, whose answer is made when chosen; 3 has none
        CreaTabStoInt(FileStoInt(cartella));
        std::vector<RigaGriglia> righe;
        int n = 0;
        for (const CampoParadox &c : campi)
            righe.push_back({++n, c.nome, Mostra::Mostrato, c.nome == "CLIENTE" ? "ROSSI" : ""});
        ScriviInterrogazione(FileStoInt(cartella), {FamigliaStorico::QueryMemorizzata, 4}, righe);
    }
    void apriAff(const std::function<void(TQueryForm &)> &azione, double codice2 = 0, int livello = 0)
    {
        TQelQueryForm f(nullptr, &fatture, lavoro(), cartella, "DITTA PROVA");
        f.Impostazioni().CartellaDati = cartella;
        f.Stato().Codice2Storico = codice2;
        f.Stato().LivelloSuccessiva = livello;
        f.show();
        azione(f);
        VerificaCopione();
    }
    // The query: CODICE and CLIENTE shown, CLIENTI linked as A, locked.
    void prepara(TQueryForm &f, bool collegata = true)
    {
        mostra(f, {"CODICE", "CLIENTE"});
        if (collegata) {
            f.Griglia().ModificaInterna = true;
            f.Griglia().Aggiungi("CLIENTI.DB = A", Mostra::TabellaLeft, "");
            f.Griglia().Aggiungi("A.CODICE", Mostra::Join, "\"FATTURE.DB\".\"CLIENTE\"");
            f.Griglia().Aggiungi("A.CITTA", Mostra::Mostrato);
            f.Griglia().ModificaInterna = false;
        }
        bloccaSemplice(*copione);
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
    }
    // "&Aggiungi query affiancata"; `azione` drives the dialog (shown).
    void affianca(TQueryForm &f, const std::function<void(TAffiancQForm &)> &azione)
    {
        menu(*copione, "ButtonQueryAffiancata");
        copione->Modale("AffiancQForm", [&](QDialog *d) {
            auto *a = static_cast<TAffiancQForm *>(d);
            EXPECT_EQ(a->windowTitle(), "Elaborazione Affiancamento Query - Ditta: DITTA PROVA");
            EXPECT_TRUE(f.Griglia().ModificaInterna);
            EXPECT_FALSE(Parte<QTableView>(f, "DBGrid1")->isEnabled());
            a->show();
            azione(*a);
            return a->result();
        });
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        EXPECT_FALSE(f.Griglia().ModificaInterna);
        EXPECT_TRUE(Parte<QTableView>(f, "DBGrid1")->isEnabled());
    }
    // The file chosen in the open dialog (empty: cancelled).
    void scegli(TAffiancQForm &a, int riga, const QString &file, const QString &messaggio = {})
    {
        a.DBGrid1->setCurrentIndex(a.DBGrid1->model()->index(riga, 0));
        copione->Modale("OpenDialog1", [file](QDialog *d) {
            auto *fd = static_cast<QFileDialog *>(d);
            EXPECT_EQ(fd->nameFilters(), QStringList({"*.DB"}));
            if (file.isEmpty())
                return int(mrCancel);
            fd->setDirectory(QFileInfo(file).path());
            fd->selectFile(file);
            return int(mrOk);
        });
        if (!messaggio.isEmpty())
            copione->Messaggio(messaggio);
        QTest::keyRelease(a.DBGrid1, Qt::Key_F4);
    }
    void comune(TAffiancQForm &a, int riga)
    {
        a.DBGrid2->setCurrentIndex(a.DBGrid2->model()->index(riga, 0));
        QTest::keyRelease(a.DBGrid2, Qt::Key_F3);
    }
};

// A block of replacement tables in each mode: the work tables as filled, the
// refusals, the block as appended; a second block keeps the mode and common
// fields; removals down to none.
TEST_F(Affiancate, BlocchiConTabelleSostitutive)
{
    const struct {
        int modo;
        QString parola;
    } modi[] = {{0, "AFFIANCA CON BUCHI"}, {1, "AFFIANCA SENZA BUCHI"}, {2, "APPENDI"}};
    apriAff([&](TQueryForm &f) {
        prepara(f);
        const QStringList query = griglia(f);
        const int n = f.Griglia().Conta();
        const int cliente = f.Griglia().IndiceDiNome("CLIENTE");
        for (const auto &m : modi) {
            SCOPED_TRACE(m.parola.toStdString());
            affianca(f, [&](TAffiancQForm &a) {
                EXPECT_EQ(vista(a.DBGrid1), QStringList({"FATTURE.DB||", "CLIENTI.DB|A|"}));
                EXPECT_EQ(a.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), "L");
                EXPECT_EQ(vista(a.DBGrid2), QStringList({"CODICE|0", "CLIENTE|0", "A.CITTA|0"}));
                EXPECT_EQ(a.DBGrid2->model()->headerData(1, Qt::Horizontal).toString(), "S");
                EXPECT_TRUE(a.LabelF5a->isHidden());
                EXPECT_EQ(a.TabQATmp1.Percorso(), lavoro() + "QELQSTO/QATMP1/QATMP1.DB");
                EXPECT_TRUE(a.RadioGroup1->isEnabled());
                EXPECT_EQ(a.RadioGroup1->ItemIndex(), 0);
                scegli(a, 0, cartella + "FATTURE.DB",
                       "Attenzione: La tabella selezionata è la stessa tabella presente nella query");
                scegli(a, 0, cartella + "ALTRE/DIVERSA.DB",
                       "Impossibile operare: la tabella selezionata non e compatibile con la tabella da sostituire");
                scegli(a, 0, QString());
                EXPECT_EQ(vista(a.DBGrid1), QStringList({"FATTURE.DB||", "CLIENTI.DB|A|"}));
                scegli(a, 0, cartella + "ALTRE/FATT2.DB");
                EXPECT_EQ(vista(a.DBGrid1), QStringList({"FATT2.DB||ALTRE\\", "CLIENTI.DB|A|"}));
                // no common field: the dialog stays
                copione->Messaggio("Selezionare almeno un campo che sia comune per poter proseguire!");
                clic(a.ButtonAggiorna);
                EXPECT_TRUE(a.isVisible());
                comune(a, 1);
                comune(a, 0);
                comune(a, 0); // chosen and left again
                EXPECT_EQ(vista(a.DBGrid2), QStringList({"CODICE|0", "CLIENTE|1", "A.CITTA|0"}));
                EXPECT_TRUE(a.CampoComune("CLIENTE"));
                EXPECT_FALSE(a.CampoComune("cliente"));
                a.RadioGroup1->SetItemIndex(m.modo);
                clic(a.ButtonAggiorna);
            });
            EXPECT_TRUE(f.Stato().QueryAffiancata);
            QStringList attesa = query;
            attesa[cliente] = "CLIENTE|6|";
            attesa << "FATT2.DB|9|ALTRE\\";
            for (int i = 0; i < n - 1; ++i)
                attesa << attesa[i];
            attesa << "QUERY BLOCCATA|7|" + m.parola;
            EXPECT_EQ(griglia(f), attesa);

            // a second block, the linked table replaced: mode and common fields as before, fixed
            affianca(f, [&](TAffiancQForm &a) {
                EXPECT_FALSE(a.RadioGroup1->isEnabled());
                EXPECT_FALSE(a.DBGrid2->isEnabled());
                EXPECT_EQ(a.RadioGroup1->ItemIndex(), m.modo);
                EXPECT_EQ(vista(a.DBGrid2), QStringList({"CODICE|0", "CLIENTE|1", "A.CITTA|0"}));
                comune(a, 0); // refused: the list is fixed
                scegli(a, 1, cartella + "ALTRE/CLI2.DB");
                EXPECT_EQ(vista(a.DBGrid1), QStringList({"FATTURE.DB||", "CLI2.DB|A|ALTRE\\"}));
                clic(a.ButtonAggiorna);
            });
            const QStringList secondo = griglia(f, 2 * n + 1);
            EXPECT_EQ(secondo.first(), "FATTURE.DB|9|");
            EXPECT_EQ(secondo[1 + f.Griglia().IndiceDiNome("CLIENTI.DB = A")], "CLI2.DB = A|9|ALTRE\\");
            EXPECT_EQ(secondo.last(), "QUERY BLOCCATA|7|" + m.parola);
            EXPECT_EQ(secondo.size(), n + 1);

            // removed one by one: the first block stays, then the query alone
            togli(*copione);
            clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
            EXPECT_EQ(griglia(f), attesa);
            EXPECT_TRUE(f.Stato().QueryAffiancata);
            togli(*copione);
            clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
            VerificaCopione();
            EXPECT_EQ(griglia(f), query);
            EXPECT_FALSE(f.Stato().QueryAffiancata);
        }
        // "Annulla e ch&iudi" changes nothing
        affianca(f, [&](TAffiancQForm &a) {
            scegli(a, 0, cartella + "ALTRE/FATT2.DB");
            comune(a, 0);
            clic(a.ButtonChiudi);
        });
        EXPECT_EQ(griglia(f), query);
        EXPECT_FALSE(f.Stato().QueryAffiancata);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The answer of a stored query in place of the main table (F5): kept
// answers used, the window's own query refused, another structure refused,
// a missing answer not produced, and a code four digits cannot hold refused.
TEST_F(Affiancate, RisposteMemorizzate)
{
    apriAff(
        [&](TQueryForm &f) {
            prepara(f);
            const QStringList query = griglia(f);
            auto sceltaQuery = [&](double codice, const QString &messaggio = {}) {
                copione->Modale("RQueryForm", [codice, messaggio](QDialog *d) {
                    auto *q = static_cast<TRQueryForm *>(d);
                    QAbstractItemModel *m = q->DBGrid1->model();
                    for (int r = 0; r < m->rowCount(); ++r)
                        if (m->index(r, 0).data().toDouble() == codice)
                            q->DBGrid1->setCurrentIndex(m->index(r, 0));
                    q->ButtonRitorna->click();
                    return q->result();
                });
                if (!messaggio.isEmpty())
                    copione->Messaggio(messaggio);
            };
            affianca(f, [&](TAffiancQForm &a) {
                EXPECT_FALSE(a.LabelF5a->isHidden());
                EXPECT_FALSE(a.LabelF5b->isHidden());
                // F5 does nothing on a linked table
                a.DBGrid1->setCurrentIndex(a.DBGrid1->model()->index(1, 0));
                QTest::keyRelease(a.DBGrid1, Qt::Key_F5);
                a.DBGrid1->setCurrentIndex(a.DBGrid1->model()->index(0, 0));
                const QStringList prima = vista(a.DBGrid1);
                const struct {
                    double codice;
                    QString messaggio;
                } rifiuti[] = {
                    {8, "Attenzione le tabelle da affiancare non sono compatibili"},
                    {3, MsgSintassiQuery},
                    {10007, "Attenzione: la query 10007 ha un codice di oltre quattro cifre, la sua risposta non può "
                            "essere collegata"},
                };
                for (const auto &r : rifiuti) {
                    SCOPED_TRACE(r.codice);
                    sceltaQuery(r.codice, r.messaggio);
                    // a stored query whose history cannot run makes no answer
                    if (r.codice == 3)
                        copione->Messaggio(MsgErroreQueryCollegata);
                    QTest::keyRelease(a.DBGrid1, Qt::Key_F5);
                    VerificaCopione();
                    EXPECT_EQ(vista(a.DBGrid1), prima);
                }
                EXPECT_FALSE(QFile::exists(lavoro() + "QUERY/RISPTMP/QCOLLEG/0003.DB"));
                // the window's own query: refused in the chooser, which is then closed
                copione->Modale("RQueryForm", [](QDialog *d) {
                    auto *q = static_cast<TRQueryForm *>(d);
                    QAbstractItemModel *m = q->DBGrid1->model();
                    for (int r = 0; r < m->rowCount(); ++r)
                        if (m->index(r, 0).data().toDouble() == 5)
                            q->DBGrid1->setCurrentIndex(m->index(r, 0));
                    q->ButtonRitorna->click();
                    q->ButtonChiudi->click();
                    return q->result();
                });
                copione->Messaggio("Attenzione: non è possibile collegare la query di partenza");
                QTest::keyRelease(a.DBGrid1, Qt::Key_F5);
                VerificaCopione();
                EXPECT_EQ(vista(a.DBGrid1), prima);

                sceltaQuery(7);
                QTest::keyRelease(a.DBGrid1, Qt::Key_F5);
                EXPECT_EQ(vista(a.DBGrid1).first(), "XXXXXXXX.XXX||0007 Fatture 2021");
                // F4 on it compares with the kept answer
                scegli(a, 0, cartella + "ALTRE/FATT2.DB");
                EXPECT_EQ(vista(a.DBGrid1).first(), "FATT2.DB||ALTRE\\");
                a.DBGrid1->setCurrentIndex(a.DBGrid1->model()->index(0, 0));
                sceltaQuery(7);
                QTest::keyRelease(a.DBGrid1, Qt::Key_F5);
                comune(a, 0);
                clic(a.ButtonAggiorna);
            });
            EXPECT_EQ(griglia(f, int(query.size())).first(), "XXXXXXXX.XXX|9|0007 Fatture 2021");
            clic(Parte<QPushButton>(f, "ButtonChiudi"));
        },
        5);
    // without a key of the window F5 does nothing and its labels are hidden
    apriAff([&](TQueryForm &f) {
        prepara(f, false);
        affianca(f, [&](TAffiancQForm &a) {
            EXPECT_TRUE(a.LabelF5a->isHidden());
            QTest::keyRelease(a.DBGrid1, Qt::Key_F5);
            EXPECT_EQ(vista(a.DBGrid1), QStringList({"FATTURE.DB||"}));
            clic(a.ButtonChiudi);
        });
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// A block appended by the dialog runs, in each mode: "APPENDI" gives the
// query's rows, then those of its replacement table; the two stitching modes
// put each part's fields side by side on the common field.
TEST_F(Affiancate, BloccoAppendiEseguito)
{
    TabellaParadox::Crea(
        cartella + "ALTRE/FATT2.DB", fatture.Campi(), 1,
        {{"G1", "NERI", QDate(2022, 1, 1), 1, 1, 1.0, 1.0}, {"G2", "ROSSI", QDate(2022, 2, 1), 2, 1, 2.0, 2.0}});
    apriAff([&](TQueryForm &f) {
        prepara(f, false);
        affianca(f, [&](TAffiancQForm &a) {
            scegli(a, 0, cartella + "ALTRE/FATT2.DB");
            comune(a, 1);
            a.RadioGroup1->SetItemIndex(2);
            clic(a.ButtonAggiorna);
        });
        EXPECT_EQ(griglia(f).last(), "QUERY BLOCCATA|7|APPENDI");
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        VerificaCopione();
        ASSERT_TRUE(Parte<QTableView>(f, "DBGrid2")->isVisible());
        QStringList codici, clienti;
        const int c = f.IndiceCampoRisposta("CODICE"), k = f.IndiceCampoRisposta("CLIENTE");
        ASSERT_GE(c, 0);
        ASSERT_GE(k, 0);
        for (int r = 0; r < f.ContaRisposta(); ++r) {
            codici << TestoMostrato(f, r, c);
            clienti << TestoMostrato(f, r, k);
        }
        EXPECT_EQ(codici, QStringList({"F1", "F2", "F3", "F4", "G1", "G2"}));
        EXPECT_EQ(clienti, QStringList({"ROSSI", "VERDI", "ROSSI", "BIANCHI", "NERI", "ROSSI"}));
        clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The two stitching modes of a dialog-made block, row by row. With holes, the
// replacement table's unmatched NERI is added; ROSSI, twice in the query,
// keeps both its rows.
TEST_F(Affiancate, BlocchiCucitiEseguiti)
{
    TabellaParadox::Crea(
        cartella + "ALTRE/FATT2.DB", fatture.Campi(), 1,
        {{"G1", "NERI", QDate(2022, 1, 1), 1, 1, 1.0, 1.0}, {"G2", "ROSSI", QDate(2022, 2, 1), 2, 1, 2.0, 2.0}});
    const struct {
        int modo;
        QStringList righe;
    } casi[] = {
        {0, {"BIANCHI|F4|", "NERI||G1", "ROSSI|F1|G2", "ROSSI|F3|G2", "VERDI|F2|"}},
        {1, {"ROSSI|F1|G2", "VERDI|F2|", "ROSSI|F3|G2", "BIANCHI|F4|"}},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.modo);
        apriAff([&](TQueryForm &f) {
            prepara(f, false);
            affianca(f, [&](TAffiancQForm &a) {
                scegli(a, 0, cartella + "ALTRE/FATT2.DB");
                comune(a, 1);
                a.RadioGroup1->SetItemIndex(caso.modo);
                clic(a.ButtonAggiorna);
            });
            clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
            VerificaCopione();
            ASSERT_TRUE(Parte<QTableView>(f, "DBGrid2")->isVisible());
            QStringList righe;
            for (int r = 0; r < f.ContaRisposta(); ++r)
                righe
                    << QStringList({TestoMostrato(f, r, 0), TestoMostrato(f, r, 1), TestoMostrato(f, r, 2)}).join('|');
            EXPECT_EQ(righe, caso.righe);
            clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
            clic(Parte<QPushButton>(f, "ButtonChiudi"));
        });
    }
}

// A stored query whose answer is not kept: its chain is run from the history
// into QCOLLEG, compared (text fields as long as their longest value are
// asked about) and linked.
TEST_F(Affiancate, RispostaMemorizzataProdotta)
{
    apriAff(
        [&](TQueryForm &f) {
            prepara(f);
            affianca(f, [&](TAffiancQForm &a) {
                a.DBGrid1->setCurrentIndex(a.DBGrid1->model()->index(0, 0));
                copione->Modale("RQueryForm", [](QDialog *d) {
                    auto *q = static_cast<TRQueryForm *>(d);
                    QAbstractItemModel *m = q->DBGrid1->model();
                    for (int r = 0; r < m->rowCount(); ++r)
                        if (m->index(r, 0).data().toDouble() == 4)
                            q->DBGrid1->setCurrentIndex(m->index(r, 0));
                    q->ButtonRitorna->click();
                    return q->result();
                });
                copione->Messaggio("Attenzione: il campo: CODICE compare con lunghezze differenti; proseguo?");
                copione->Messaggio("Attenzione: il campo: CLIENTE compare con lunghezze differenti; proseguo?");
                QTest::keyRelease(a.DBGrid1, Qt::Key_F5);
                VerificaCopione();
                EXPECT_EQ(vista(a.DBGrid1).first(), "XXXXXXXX.XXX||0004 Fatture ROSSI");
                TabellaParadox r;
                r.Apri(lavoro() + "QUERY/RISPTMP/QCOLLEG/0004.DB");
                EXPECT_EQ(r.RecordCount(), 2);
                clic(a.ButtonChiudi);
            });
            clic(Parte<QPushButton>(f, "ButtonChiudi"));
        },
        5);
}

// At a successive level the main table is the previous level's answer in the
// work folder, shown in the work-folder notation.
TEST_F(Affiancate, LivelloSuccessivo)
{
    const QString rispsucc = lavoro() + "QUERY/RISPTMP/RISPSUCC/";
    QDir().mkpath(rispsucc);
    TabellaParadox::Crea(rispsucc + "RSUCC00.DB", fatture.Campi(), 0);
    apriAff(
        [&](TQueryForm &f) {
            prepara(f, false);
            affianca(f, [&](TAffiancQForm &a) {
                EXPECT_EQ(vista(a.DBGrid1), QStringList({"RSUCC00.DB||##QUERY\\RISPTMP\\RISPSUCC\\"}));
                EXPECT_EQ(CartellaDaNotazione("##QUERY\\RISPTMP\\RISPSUCC\\", cartella, lavoro()), rispsucc);
                // a double click acts as F4 on the tables and as F3 on the fields
                copione->Modale("OpenDialog1", [&](QDialog *d) {
                    auto *fd = static_cast<QFileDialog *>(d);
                    EXPECT_EQ(QDir(fd->directory()).absolutePath(), QDir(rispsucc).absolutePath());
                    fd->setDirectory(cartella + "ALTRE");
                    fd->selectFile(cartella + "ALTRE/FATT2.DB");
                    return int(mrOk);
                });
                doppioClic(a.DBGrid1, 0);
                VerificaCopione();
                doppioClic(a.DBGrid2, 0);
                EXPECT_TRUE(a.CampoComune("CODICE"));
                clic(a.ButtonAggiorna);
            });
            EXPECT_TRUE(f.Stato().QueryAffiancata);
            EXPECT_EQ(griglia(f, f.Griglia().Conta() - 9).first(), "FATT2.DB|9|ALTRE\\");
            f.Stato().LivelloSuccessiva = 0; // closed as the first level: the way back is not under test
            clic(Parte<QPushButton>(f, "ButtonChiudi"));
        },
        0, 1);
}

// The folder notation both ways.
TEST(NotazioneCartelle, AndataERitorno)
{
    const QString dati = "/d/DATI/", lavoro = "/d/TEMP/";
    const struct {
        QString cartella, testo;
    } casi[] = {
        {"/d/DATI/", ""},
        {"/d/DATI/ANNO/2021", "ANNO\\2021\\"},
        {"/d/dati/ANNO/", "ANNO\\"},
        {"/d/TEMP/QUERY/RISPTMP/", "##QUERY\\RISPTMP\\"},
        {"/x/ALTRO/", "/x/ALTRO/"},
    };
    for (const auto &c : casi) {
        EXPECT_EQ(NotazioneCartella(c.cartella, dati, lavoro), c.testo) << c.cartella.toStdString();
        if (!c.cartella.contains("dati")) {
            EXPECT_EQ(CartellaDaNotazione(c.testo, dati, lavoro), ConSeparatore(c.cartella));
        }
    }
    // the work folder inside the data folder is named from the work folder
    EXPECT_EQ(NotazioneCartella("/d/DATI/TMP/QUERY/", dati, "/d/DATI/TMP/"), "##QUERY\\");
    // a drive letter is a whole folder
    EXPECT_EQ(CartellaDaNotazione("C:\\CONTAB\\", dati, lavoro), "C:/CONTAB/");
    EXPECT_EQ(FileRispostaCollegata(lavoro, 12), "/d/TEMP/QUERY/RISPTMP/QCOLLEG/0012.DB");
    EXPECT_EQ(FileRispostaCollegata(lavoro, 9999), "/d/TEMP/QUERY/RISPTMP/QCOLLEG/9999.DB");
    EXPECT_TRUE(FileRispostaCollegata(lavoro, 10000).isEmpty());
}

// The menu's refusals around side-by-side queries, each leaving the grid as it was.
TEST_F(Affiancate, RifiutiDelMenu)
{
    const QString pre = "Attenzione: operazione non possibile, ";
    apriAff([&](TQueryForm &f) {
        mostra(f, {"CODICE"});
        const QStringList sbloccata = griglia(f);
        menu(*copione, "ButtonQueryAffiancata");
        copione->Messaggio(pre + "la Query deve essere bloccata!");
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        menu(*copione, "ButtonTogliQueryAffiancata");
        copione->Messaggio(pre + "la Query deve avere almeno un affiancamento!");
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        EXPECT_EQ(griglia(f), sbloccata);

        prepara(f, false);
        affianca(f, [&](TAffiancQForm &a) {
            // the help on the modes, and its OK
            copione->Modale("HelpCuciForm", [](QDialog *d) {
                auto *h = static_cast<THelpCuciForm *>(d);
                EXPECT_EQ(h->windowTitle(), "Help Tipo Cuci");
                h->BitBtn1->click();
                return h->result();
            });
            clic(a.ButtonHelp);
            VerificaCopione();
            // F1 shows it too
            copione->Modale("HelpCuciForm", [](QDialog *d) {
                static_cast<THelpCuciForm *>(d)->BitBtn1->click();
                return d->result();
            });
            a.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&a));
            a.DBGrid1->setFocus();
            QTest::keyClick(a.DBGrid1, Qt::Key_F1);
            VerificaCopione();
            comune(a, 0);
            clic(a.ButtonAggiorna);
        });
        const QStringList affiancata = griglia(f);
        // locking or unlocking is refused while a block exists
        menu(*copione, "ButtonBloccaQuery");
        copione->Messaggio(pre + "la Query è affiancata!");
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        EXPECT_EQ(griglia(f), affiancata);
        EXPECT_TRUE(f.Stato().QueryBloccata);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// The dialog's work table held by another workstation: a numbered copy is
// used, and dropped when the dialog closes.
const bool g_tieniQatmp = RegistraModo("tieniqatmp", [](CanalePostazione &c) {
    TabellaParadox t;
    t.Apri(c.argomenti.value(0), TabellaParadox::Apertura::Esclusiva);
    c.Rispondi("PRESA");
    c.Leggi();
});

TEST_F(Affiancate, TabellaDiLavoroOccupata)
{
    const QString standard = lavoro() + "QELQSTO/QATMP1/QATMP1.DB";
    apriAff([&](TQueryForm &f) {
        prepara(f, false);
        affianca(f, [&](TAffiancQForm &a) {
            EXPECT_EQ(a.TabQATmp1.Percorso(), standard);
            clic(a.ButtonChiudi);
        });
        ASSERT_TRUE(QFile::exists(standard));
        Postazione altra("tieniqatmp", {standard});
        ASSERT_EQ(altra.Attendi("PRESA", 60000), "");
        QString numerata;
        affianca(f, [&](TAffiancQForm &a) {
            numerata = a.TabQATmp1.Percorso();
            EXPECT_NE(numerata, standard);
            EXPECT_EQ(vista(a.DBGrid1), QStringList({"FATTURE.DB||"}));
            scegli(a, 0, cartella + "ALTRE/FATT2.DB");
            comune(a, 0);
            clic(a.ButtonAggiorna);
        });
        EXPECT_TRUE(f.Stato().QueryAffiancata);
        EXPECT_FALSE(QFile::exists(numerata));
        altra.Scrivi("FINE");
        EXPECT_TRUE(altra.Termina());
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

// A forward link at the end of the grid survives the removal of the block before it.
TEST_F(Unione, CollegamentoSuccessivoConservato)
{
    apri([&](TQueryForm &f) {
        mostra(f, {"CODICE"});
        bloccaSemplice(*copione);
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        const QStringList query = griglia(f);
        unisci(f);
        f.Griglia().ModificaInterna = true;
        f.Griglia().Aggiungi("QUERY SUCCESSIVA", Mostra::Successiva, "2001");
        f.Griglia().ModificaInterna = false;
        togli(*copione);
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
        VerificaCopione();
        EXPECT_EQ(griglia(f), QStringList(query) << "QUERY SUCCESSIVA|4|2001");
        EXPECT_FALSE(f.Stato().QueryAffiancata);
        clic(Parte<QPushButton>(f, "ButtonChiudi"));
    });
}

} // namespace
} // namespace curavel::test
