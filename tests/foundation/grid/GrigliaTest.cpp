// The data grid: opening order, lazy fetching, sorting by the titles and the
// stored sort marks, the pop-up keys, the stored layouts and their dialog.
#include <QAction>
#include <QColorDialog>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "Ambiente.h"
#include "Disegni.h"
#include "foundation/GrigliaSemplice.h"
#include "foundation/ModelloQuery.h"
#include "foundation/PersonalizzaGrigliaForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The table name stands in double quotes because EstraiNomeTabella reads the text between quotes
// after FROM. An unquoted name yields an empty string, and the "Query" menu entry is then
// disabled.
const QStringList baseClienti = {"SELECT * FROM \"PAZIENTI\""};

// Adds nothing to Archivio; it only gives these tests their own suite name. GoogleTest builds a
// new fixture object for each test. Inside a test, Ospite objects in successive inner blocks share
// the same db, so leaving a block and building the next Ospite plays the part of closing and
// reopening the grid.
class Griglia : public Archivio {};

TEST_F(Griglia, SenzaOrdinamentoSalvatoApreInOrdineDiChiave)
{
    // The second argument is the user number, under which options, sort marks and layouts are
    // kept.
    Ospite o(db, 1, baseClienti);
    // With no stored sort mark the primary key supplies the order, so the opening order does not
    // depend on how the server happens to return the rows.
    EXPECT_EQ(o.Aggiunte(), QStringList{"ORDER BY PAZIENTI.CODICE"});
    EXPECT_EQ(o.Valori("CODICE"), (QStringList{"000001", "000002", "000003", "000004", "000005", "000006"}));
    EXPECT_EQ(o.grid->ModoOrdinamento(), 1);
    EXPECT_TRUE(o.grid->isColumnHidden(0) == false);
}

TEST_F(Griglia, ChiavePrimariaDiDueColonneQualificataColNomeTabella)
{
    // The rows go in as c, b, a, the reverse of the expected result. Since b (1,2) is inserted
    // before a (1,1), ordering on IDDOC alone would not be enough to guarantee a, b, c: both key
    // columns are needed.
    EseguiScriptSQL(db, "CREATE TABLE RIGHEDOC (IDDOC INTEGER NOT NULL, RIGA INTEGER NOT NULL, TESTO VARCHAR(10),"
                        " CONSTRAINT PK_RIGHEDOC PRIMARY KEY (IDDOC, RIGA));\n"
                        "INSERT INTO RIGHEDOC VALUES (2, 1, 'c');\nINSERT INTO RIGHEDOC VALUES (1, 2, 'b');\n"
                        "INSERT INTO RIGHEDOC VALUES (1, 1, 'a');\n");
    Ospite o(db, 1, {"SELECT * FROM RIGHEDOC"}, true, 8, "RIGHEDOC");
    EXPECT_EQ(o.Aggiunte(), QStringList{"ORDER BY RIGHEDOC.IDDOC,RIGHEDOC.RIGA"});
    EXPECT_EQ(o.Valori("TESTO"), (QStringList{"a", "b", "c"}));
}

TEST_F(Griglia, UnaTabellaGrandeSiApreSenzaLeggereOgniRiga)
{
    // Adds 3000 rows with codes from 000100 to 003099 (I + 100, padded to six digits), so none
    // collides with the codes 000001 to 000006 already in the table. SET TERM changes the
    // terminator so that the semicolons inside the block do not end the statement.
    EseguiScriptSQL(db, "SET TERM ^ ;\n"
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                        "  WHILE (I < 3000) DO BEGIN\n"
                        "    INSERT INTO PAZIENTI (CODICE, NOME) VALUES (LPAD(:I + 100, 6, '0'), 'P' || :I);\n"
                        "    I = I + 1; END END^\n"
                        "SET TERM ; ^\n");
    Ospite o(db, 1, baseClienti);
    EXPECT_FALSE(o.q.FetchedAll());
    // A loose bound: it proves that opening stops well short of the 3006 rows without tying the
    // test to a batch size.
    EXPECT_LT(o.q.FetchedCount(), 1000);
    const int prima = o.grid->Modello()->rowCount();
    EXPECT_GT(prima, 0);
    o.grid->scrollToBottom();
    // Lets any work queued by the scroll run before the model is asked whether more rows remain.
    QCoreApplication::processEvents();
    // Scrolling may or may not have fetched already, so one more batch is requested if any is
    // left. Either way the row count must end above prima.
    if (o.grid->Modello()->canFetchMore({}))
        o.grid->Modello()->fetchMore({});
    EXPECT_GT(o.grid->Modello()->rowCount(), prima);
    // The query's current row follows the grid.
    o.grid->setCurrentIndex(o.grid->Modello()->index(3, 0));
    // Model row 3 is the fourth record. In key order that is 000004, because the added codes start
    // at 000100.
    EXPECT_EQ(o.q.FieldByName("CODICE").AsString(), "000004");
}

TEST_F(Griglia, DoppioClicSulloStessoTitoloAlternaCrescenteEDecrescente)
{
    Ospite o(db, 1, baseClienti);
    o.DoppioClicTitolo("ETA");
    EXPECT_EQ(o.grid->CampoOrdinato(), "ETA");
    EXPECT_EQ(o.grid->DirezioneOrdinamento(), 1);
    // The primary key follows the chosen column as a tie-breaker, so patients of the same age keep
    // a definite order.
    EXPECT_EQ(o.Aggiunte(), (QStringList{"ORDER BY PAZIENTI.ETA", ",PAZIENTI.CODICE"}));
    EXPECT_EQ(o.Valori("ETA").first(), "25");
    // In single-column mode the user's stored mark is 1 for ascending and 2 for descending.
    EXPECT_EQ(Segno(1, "ETA"), QVariant(1));
    // Sorting also moves the current cell into the sorted column.
    EXPECT_EQ(o.grid->currentIndex().column(), o.Colonna("ETA"));

    o.DoppioClicTitolo("ETA");
    // The direction applies to the tie-breaker too, so the descending list is the exact reverse of
    // the ascending one.
    EXPECT_EQ(o.Aggiunte(), (QStringList{"ORDER BY PAZIENTI.ETA DESC", ",PAZIENTI.CODICE DESC"}));
    EXPECT_EQ(o.Valori("ETA").first(), "70");
    EXPECT_EQ(Segno(1, "ETA"), QVariant(2));

    // Another column starts ascending, and the old mark goes.
    o.DoppioClicTitolo("NOME");
    EXPECT_EQ(o.Aggiunte(), (QStringList{"ORDER BY PAZIENTI.NOME", ",PAZIENTI.CODICE"}));
    EXPECT_EQ(Segno(1, "NOME"), QVariant(1));
    // A column that is no longer sorted has a null mark, not a zero.
    EXPECT_TRUE(Segno(1, "ETA").isNull());
    EXPECT_EQ(o.grid->Modello()->ColoreTitolo(o.Colonna("NOME")), QColor(Qt::red));
    EXPECT_FALSE(o.grid->Modello()->ColoreTitolo(o.Colonna("ETA")).isValid());
}

TEST_F(Griglia, CtrlAggiungeChiaviESiSalvanoIlSegnoDiOgnuna)
{
    {
        Ospite o(db, 1, baseClienti);
        o.DoppioClicTitolo("ETA");                       // single sort on ETA
        o.DoppioClicTitolo("NOME", Qt::ControlModifier); // ETA, NOME
        // A second Ctrl double click on a column already among the keys flips its direction and
        // leaves it in its place; it does not add the column again.
        o.DoppioClicTitolo("NOME", Qt::ControlModifier); // NOME descending
        o.DoppioClicTitolo("CODICE", Qt::ControlModifier);
        EXPECT_EQ(o.grid->ModoOrdinamento(), 2);
        // CODICE was chosen as the third key, so the primary key is not appended a second time.
        EXPECT_EQ(o.Aggiunte(), (QStringList{"ORDER BY PAZIENTI.ETA", ",PAZIENTI.NOME DESC", ",PAZIENTI.CODICE"}));
        // In multi-column mode the mark is the key's position times ten, negative when descending:
        // ETA first gives 10, NOME second and descending gives -20, CODICE third gives 30.
        EXPECT_EQ(Segno(1, "ETA"), QVariant(10));
        EXPECT_EQ(Segno(1, "NOME"), QVariant(-20));
        EXPECT_EQ(Segno(1, "CODICE"), QVariant(30));
        auto *m = o.grid->Modello();
        // The title colour tells the rank of the key, not its direction: red for the first, then a
        // different tone for the second and the third.
        EXPECT_EQ(m->ColoreTitolo(o.Colonna("ETA")), QColor(Qt::red));
        EXPECT_EQ(m->ColoreTitolo(o.Colonna("NOME")), QColor(243, 180, 180));
        EXPECT_EQ(m->ColoreTitolo(o.Colonna("CODICE")), QColor(255, 164, 119));
    }
    {
        // Marks above 2 start the next grid in multi-column mode with the same keys.
        Ospite o(db, 1, baseClienti);
        EXPECT_EQ(o.grid->ModoOrdinamento(), 2);
        EXPECT_EQ(o.Aggiunte(), (QStringList{"ORDER BY PAZIENTI.ETA", ",PAZIENTI.NOME DESC", ",PAZIENTI.CODICE"}));
        // Without Ctrl: back to one column; the first key toggles.
        o.DoppioClicTitolo("ETA");
        EXPECT_EQ(o.grid->ModoOrdinamento(), 1);
        // ETA was the first key and ascending, so it turns descending at once. Its mark goes from
        // 10 to 2 and the other chosen keys are dropped, leaving only the tie-breaker.
        EXPECT_EQ(o.Aggiunte(), (QStringList{"ORDER BY PAZIENTI.ETA DESC", ",PAZIENTI.CODICE DESC"}));
        EXPECT_EQ(Segno(1, "ETA"), QVariant(2));
    }
}

TEST_F(Griglia, ColonnaNonIndicizzataDiTabellaGrandeNonSiOrdinaNeSiCerca)
{
    // The false argument makes the grid treat the table as a big one, however few rows it holds;
    // sorting and searching are then limited to the indexed columns.
    Ospite o(db, 1, baseClienti, false);
    // The list is separated by semicolons; the blank before NOME does not stop it from being
    // recognised as indexed below.
    o.grid->CampiIndicizzati = "CODICE; NOME";
    const QStringList prima = o.q.SQL;
    const QString msg = "Attenzione: Non è possibile eseguire la ricerca su un campo non indicizzato di una tabella di "
                        "grandi dimensioni";
    // The expected message is scripted before the double click, because the box opens while the
    // click is being handled.
    copione->Messaggio(msg);
    o.DoppioClicTitolo("ETA");
    // The whole statement is compared, so a refused sort must leave the previous order in place as
    // well.
    EXPECT_EQ(o.q.SQL, prima);
    VerificaCopione();

    o.DoppioClicTitolo("NOME"); // indexed: allowed
    EXPECT_EQ(o.Aggiunte(), (QStringList{"ORDER BY PAZIENTI.NOME", ",PAZIENTI.CODICE"}));
    // CODICE is in the ORDER BY only as tie-breaker, so its title keeps the colour of indexed
    // columns instead of taking the sort colour.
    EXPECT_EQ(o.grid->Modello()->ColoreTitolo(o.Colonna("CODICE")), QColor(Qt::yellow));

    copione->Messaggio(msg);
    o.Seleziona("ETA");
    // F5 on a column that is not indexed meets the same refusal as the sort, and Tag stays at 0.
    QTest::keyClick(o.grid, Qt::Key_F5);
    EXPECT_EQ(o.grid->Tag, 0);
}

TEST_F(Griglia, OpzioniDellUtente)
{
    // For user 1: timer off, search on every column, and green as the colour of the sorted column.
    Opzioni(1, 0, 1, 0x0000FF00);
    Ospite o(db, 1, baseClienti, false);
    EXPECT_FALSE(o.grid->TimerAbilitato());
    EXPECT_TRUE(o.grid->RicercaSempre());
    EXPECT_EQ(o.grid->ColoreCampoOrdinato(), QColor(0, 255, 0));
    EXPECT_EQ(o.grid->ColoreCampiIndicizzati(), QColor(Qt::yellow));
    // Search on every column: a big table sorts on any column.
    o.DoppioClicTitolo("ETA");
    EXPECT_EQ(o.Aggiunte(), (QStringList{"ORDER BY PAZIENTI.ETA", ",PAZIENTI.CODICE"}));
    // User 2 has no stored options and gets the defaults, timer on and red for the sorted column.
    // Options of one user do not leak into another's grid.
    Ospite altro(db, 2, baseClienti);
    EXPECT_TRUE(altro.grid->TimerAbilitato());
    EXPECT_EQ(altro.grid->ColoreCampoOrdinato(), QColor(Qt::red));
}

TEST_F(Griglia, VociDelMenuETasti)
{
    Ospite o(db, 1, baseClienti);
    QMenu *m = o.grid->MenuPopup();
    QStringList testi;
    for (QAction *a : m->actions())
        testi << a->text();
    // Texts are compared in menu order and to the letter, including the blank that ends "Ricerca
    // su chiave ".
    EXPECT_EQ(testi, (QStringList{"Ricerca su campo Corrente", "Annulla ricerca", "Ricerca su chiave ", "Query",
                                  "Dimezza larghezza colonna", "Personalizza Griglia"}));
    EXPECT_FALSE(o.grid->VoceChiave()->isVisible());
    EXPECT_EQ(o.grid->VoceDimezza()->shortcut(), QKeySequence(Qt::Key_F9));

    // F9 halves the current column.
    o.Seleziona("NOME");
    const int w = o.grid->columnWidth(o.Colonna("NOME"));
    QTest::keyClick(o.grid, Qt::Key_F9);
    EXPECT_EQ(o.grid->columnWidth(o.Colonna("NOME")), w / 2);

    // F8 hands the table to the query builder, when there is one.
    TRichiestaQueryGriglia ricevuta;
    // The handler is shared state reached through a returned reference, and this lambda captures a
    // local variable by reference. It must be reset to nullptr before the test ends, or a later F8
    // would write to a variable that no longer exists.
    GestoreQueryGriglia() = [&](const TRichiestaQueryGriglia &r) { ricevuta = r; };
    // With NomeTabella empty, the PAZIENTI received below has to come from the quoted name in the
    // statement.
    o.grid->NomeTabella.clear();
    o.grid->NomeDitta = "STUDIO ROSSI";
    QTest::keyClick(o.grid, Qt::Key_F8);
    GestoreQueryGriglia() = nullptr;
    EXPECT_EQ(ricevuta.Tabella, "PAZIENTI");
    EXPECT_EQ(ricevuta.NomeDitta, "STUDIO ROSSI");
    EXPECT_EQ(ricevuta.Utente, 1);
    EXPECT_EQ(ricevuta.Database, &db);

    // A statement naming its table without double quotes leaves "Query" disabled.
    o.grid->SQLIniziale = {"SELECT * FROM PAZIENTI"};
    // The enabled state of the entries is worked out in this call, so it is repeated after each
    // property change before the entries are checked.
    o.grid->AbilitaVociMenu();
    EXPECT_FALSE(o.grid->VoceQuery()->isEnabled());
    EXPECT_TRUE(o.grid->VoceAnnulla()->isEnabled());
    o.grid->AbilitaRicerca = false;
    o.grid->AbilitaVociMenu();
    EXPECT_FALSE(o.grid->VoceRicerca()->isEnabled());
    o.grid->Chiudi();
    o.grid->AbilitaVociMenu();
    EXPECT_FALSE(o.grid->VocePersonalizza()->isEnabled());
}

TEST(EstraiNomeTabella, TestoTraLePrimeVirgoletteDopoFrom)
{
    // The quoted "X" comes before FROM and must be skipped. The statement is a list of lines, and
    // here FROM opens the second one.
    EXPECT_EQ(EstraiNomeTabella({"SELECT A.\"X\"", "FROM \"CLIENTI\" A"}), "CLIENTI");
    EXPECT_EQ(EstraiNomeTabella({"SELECT * FROM CLIENTI"}), "");
    EXPECT_EQ(EstraiNomeTabella({"SELECT 1"}), "");
}

// ---------------------------------------------------------------- layout store

TEST_F(Griglia, AspettoScrittoSoloQuandoCambia)
{
    {
        // Opening and closing is enough to save: with no stored layout yet, the grid writes its
        // initial one as it goes away.
        Ospite o(db, 1, baseClienti);
    }
    const int dopoPrima = Scritture();
    EXPECT_EQ(dopoPrima, 6); // one row per field
    {
        Ospite o(db, 1, baseClienti); // closing without a change writes nothing
    }
    EXPECT_EQ(Scritture(), dopoPrima);
    {
        Ospite o(db, 1, baseClienti);
        o.grid->setColumnWidth(o.Colonna("NOME"), 321);
    }
    // Changing one width writes the layout of all six fields again, not just the row of NOME.
    EXPECT_EQ(Scritture(), dopoPrima + 6);
    EXPECT_EQ(Valore("SELECT LARGHEZZA FROM STOASP1 WHERE NOMECAMPO = 'NOME'").toInt(), 321);
    {
        Ospite o(db, 1, baseClienti);
        EXPECT_EQ(o.grid->columnWidth(o.Colonna("NOME")), 321);
    }
    // Reopening with restored widths does not count as a change, so closing again adds no writes.
    EXPECT_EQ(Scritture(), dopoPrima + 6);
}

TEST_F(Griglia, OrdineColonneTitoliVisibilitaEColoriTornanoAllaRiapertura)
{
    {
        Ospite o(db, 1, baseClienti);
        // Dragging the title of ETA before CODICE.
        o.grid->horizontalHeader()->moveSection(o.Colonna("ETA"), 0);
        EXPECT_EQ(o.Campo(0), "ETA");
        EXPECT_EQ(o.Campo(1), "CODICE");
        o.grid->Modello()->ImpostaTitolo(o.Colonna("NOME"), "Cognome e nome del paziente, per esteso");
        ImpostaVisibileColonna(o.grid, o.Colonna("NOTE"), false);
        o.grid->Modello()->ImpostaColore(o.Colonna("CODICE"), QColor(10, 20, 30));
    }
    Ospite o(db, 1, baseClienti);
    EXPECT_EQ(o.Campo(0), "ETA");
    EXPECT_EQ(o.Campo(1), "CODICE");
    EXPECT_EQ(o.grid->Modello()->Titolo(o.Colonna("NOME")), "Cognome e nome del pazien"); // cut to 25
    EXPECT_TRUE(o.grid->isColumnHidden(o.Colonna("NOTE")));
    EXPECT_EQ(o.grid->Modello()->Colore(o.Colonna("CODICE")), QColor(10, 20, 30));
    // The colour is stored as one integer with red in the lowest byte: QColor(10, 20, 30) has blue
    // 30 = 0x1E, green 20 = 0x14 and red 10 = 0x0A, hence 0x1E140A.
    EXPECT_EQ(Valore("SELECT COLORECOLONNA FROM STOASP1 WHERE NOMECAMPO = 'CODICE'").toInt(), 0x1E140A);
    EXPECT_EQ(Valore("SELECT ORIGINE FROM STOASP1 WHERE NOMECAMPO = 'ETA'").toString(), "PAZIENTI.ETA");
}

TEST_F(Griglia, RigheDiCampiCheNonEsistonoPiuSonoSaltate)
{
    // Writes a layout row directly, as an earlier run could have left it. Project 511, situation 7
    // and user 1 must match what Ospite looks up, or the rows would not be found. The helper takes
    // the position before the width, while the statement lists the width first; the order of the
    // arg calls takes care of that.
    auto riga = [&](const char *campo, int pos, int larghezza, const char *titolo) {
        Esegui(QString("INSERT INTO STOASP1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, NOMECAMPO, LARGHEZZA,"
                       " POSIZIONE, NOMECOLONNA, VISIBILE, COLORECOLONNA) VALUES (511, 7, 1, '%1', %2, %3, '%4', 1, 0)")
                   .arg(campo)
                   .arg(larghezza)
                   .arg(pos)
                   .arg(titolo));
    };
    riga("NOME", 0, 200, "Nome");
    riga("TELEFONO", 1, 90, "Telefono"); // gone from the table
    riga("CODICE", 2, 70, "Codice");
    // Six fields occupy positions 0 to 5, so 9 invalidates the row as a whole: its title "Fuori"
    // is not applied either, and ETA keeps its field name as title.
    riga("ETA", 9, 50, "Fuori"); // position out of range
    Ospite o(db, 1, baseClienti);
    EXPECT_EQ(o.Campo(0), "NOME");
    // CODICE stays at its stored position 2 although the row for position 1 was skipped: the
    // remaining positions are not closed up.
    EXPECT_EQ(o.Campo(2), "CODICE");
    EXPECT_EQ(o.grid->Modello()->Titolo(0), "Nome");
    EXPECT_EQ(o.grid->columnWidth(0), 200);
    EXPECT_EQ(o.grid->Modello()->Titolo(2), "Codice");
    EXPECT_EQ(o.grid->columnWidth(2), 70);
    EXPECT_EQ(o.grid->Modello()->Titolo(o.Colonna("ETA")), "ETA");
    // Which field fills position 1 is left open; it must only not inherit the title of the skipped
    // row.
    EXPECT_NE(o.grid->Modello()->Titolo(1), "Telefono");
}

TEST_F(Griglia, DueUtentiConAspettiDiversiDellaStessaGriglia)
{
    {
        // Both grids are open at once and are saved as the block ends, b before a. The later save
        // must not overwrite the layout of the other user.
        Ospite a(db, 1, baseClienti);
        Ospite b(db, 2, baseClienti);
        a.grid->setColumnWidth(a.Colonna("NOME"), 250);
        b.grid->setColumnWidth(b.Colonna("NOME"), 120);
        SpostaColonna(b.grid, b.Colonna("NOME"), 0);
        b.DoppioClicTitolo("ETA");
    }
    Ospite a(db, 1, baseClienti);
    Ospite b(db, 2, baseClienti);
    EXPECT_EQ(a.grid->columnWidth(a.Colonna("NOME")), 250);
    EXPECT_EQ(a.Campo(0), "CODICE");
    // The sort chosen by user 2 belongs to his layout alone, so user 1 still opens in key order.
    EXPECT_EQ(a.Aggiunte(), QStringList{"ORDER BY PAZIENTI.CODICE"});
    EXPECT_EQ(b.grid->columnWidth(b.Colonna("NOME")), 120);
    EXPECT_EQ(b.Campo(0), "NOME");
    EXPECT_EQ(b.Aggiunte(), (QStringList{"ORDER BY PAZIENTI.ETA", ",PAZIENTI.CODICE"}));
}

TEST_F(Griglia, PersonalizzazioneTitoliColoriEVisibilita)
{
    Ospite o(db, 1, baseClienti);
    // Gives ETA a colour first, so that the default-colour button has something to remove.
    o.grid->Modello()->ImpostaColore(o.Colonna("ETA"), QColor(200, 0, 0));
    // The script must be in place before the menu entry is triggered, because the dialog is modal
    // and runs inside that call. The lambda then acts as the user and its return value is the
    // dialog's result.
    copione->Modale("PRVMGridForm", [&](QDialog *d) {
        auto *f = static_cast<TPRVMGridForm *>(d);
        EXPECT_EQ(f->windowTitle(), "Personalizzazione Griglia");
        EXPECT_EQ(f->DBGrid1->rowCount(), 6);
        // Finds the row by field name, which stays fixed while titles can be edited. It gives -1
        // for an unknown name, for which item() returns null, so only existing fields may be asked
        // for.
        auto riga = [&](const QString &campo) {
            for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
                if (f->DBGrid1->item(r, TPRVMGridForm::ColNomeCampo)->text() == campo)
                    return r;
            return -1;
        };
        f->DBGrid1->item(riga("NOME"), TPRVMGridForm::ColNomeColonna)->setText("Paziente");
        f->DBGrid1->item(riga("NOTE"), TPRVMGridForm::ColVisibile)->setCheckState(Qt::Unchecked);
        // The colour buttons work on the current row, so the row is selected before each click.
        f->DBGrid1->setCurrentCell(riga("ETA"), 0);
        f->ButtonColoreDefault->click();
        f->DBGrid1->setCurrentCell(riga("CODICE"), 0);
        // The colour dialog opens from within the click on ButtonCambiaColore, so its own script
        // is added first, nested in the one already running.
        copione->Modale("ColorDialog1", [](QDialog *c) {
            static_cast<QColorDialog *>(c)->setCurrentColor(QColor(0, 0, 255));
            return int(mrOk);
        });
        f->ButtonCambiaColore->click();
        f->ButtonChiudi->click();
        return int(mrOk);
    });
    o.grid->VocePersonalizza()->trigger();
    VerificaCopione();
    auto *m = o.grid->Modello();
    EXPECT_EQ(m->Titolo(o.Colonna("NOME")), "Paziente");
    EXPECT_TRUE(o.grid->isColumnHidden(o.Colonna("NOTE")));
    EXPECT_FALSE(m->Colore(o.Colonna("ETA")).isValid());
    EXPECT_EQ(m->Colore(o.Colonna("CODICE")), QColor(0, 0, 255));
    // No colour is stored as NULL, matching the invalid QColor in the model. A zero would be black
    // in this encoding.
    EXPECT_TRUE(Valore("SELECT COLORECOLONNA FROM STOASP1 WHERE NOMECAMPO = 'ETA'").isNull());
}

TEST_F(Griglia, AspettoBaseConCancelNonCambiaNullaConOKTornaAllaBase)
{
    Ospite o(db, 1, baseClienti);
    o.grid->setColumnWidth(o.Colonna("NOME"), 333);
    o.DoppioClicTitolo("ETA");
    // Opens the customisation form, asks for the base layout and answers the confirmation with the
    // given result. The confirmation opens inside the click on ButtonAspettoBase, so it is
    // scripted before that click. The form itself closes with mrOk in both cases; only the answer
    // to the warning differs.
    auto aspettoBase = [&](int risposta) {
        copione->Modale("PRVMGridForm", [&, risposta](QDialog *d) {
            auto *f = static_cast<TPRVMGridForm *>(d);
            copione->Modale("AvRVMGrForm", [risposta](QDialog *a) {
                EXPECT_EQ(a->windowTitle(), "Avviso");
                a->findChild<QPushButton *>(risposta == mrOk ? "OKBtn" : "CancelBtn")->click();
                return risposta;
            });
            f->ButtonAspettoBase->click();
            f->ButtonChiudi->click();
            return int(mrOk);
        });
        o.grid->PersonalizzaGriglia();
        VerificaCopione();
    };
    aspettoBase(mrCancel);
    // Cancelling the warning keeps both the width and the sort mark, even though the form was
    // closed normally.
    EXPECT_EQ(o.grid->columnWidth(o.Colonna("NOME")), 333);
    EXPECT_EQ(Segno(1, "ETA"), QVariant(1));

    aspettoBase(mrOk);
    // The base width is not fixed here; it is enough that the user's 333 is gone.
    EXPECT_NE(o.grid->columnWidth(o.Colonna("NOME")), 333);
    EXPECT_TRUE(Segno(1, "ETA").isNull());
    EXPECT_EQ(o.Aggiunte(), QStringList{"ORDER BY PAZIENTI.CODICE"});
    // After the reset the store again holds one row per field: the old layout has been replaced,
    // neither left deleted nor doubled.
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM STOASP1").toInt(), 6);
    EXPECT_FALSE(o.grid->RipristinoInCorso());
}

// ---------------------------------------------------------------- plain grid store

TEST_F(Griglia, GrigliaSempliceConservaOrdineELarghezzePerUtente)
{
    // The query is opened before the model receives it, and the base widths are set before any
    // layout is loaded, so that stored widths can replace them.
    auto apri = [&](IBQuery &q, QTableView &v, TModelloQuery &m) {
        q.SQL = {"SELECT CODICE, NOME, ETA FROM PAZIENTI"};
        q.Open();
        m.SetQuery(&q);
        v.setModel(&m);
        LarghezzeBase(&v);
    };
    {
        // The declaration order matters: objects are destroyed in reverse, so the model goes
        // before the query it reads, and the query before its transaction.
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        QTableView v;
        TModelloQuery m;
        apri(q, v, m);
        CaricaLayoutGriglia(&db, 1, progetto, 90, &v);
        // ETA moves from column 2 to 0, pushing CODICE to 1. The width and the title set next
        // refer to these new positions: 77 goes to CODICE, the long title to ETA.
        SpostaColonna(&v, 2, 0);
        v.setColumnWidth(1, 77);
        m.ImpostaTitolo(0, "Età in anni compiuti alla data odierna");
        SalvaLayoutGriglia(&db, 1, progetto, 90, &v);
        const int scritte = Scritture();
        SalvaLayoutGriglia(&db, 1, progetto, 90, &v); // unchanged: nothing written
        EXPECT_EQ(Scritture(), scritte);
    }
    // A plain grid keeps no sort mark, so the column stays null.
    EXPECT_TRUE(Valore("SELECT ORDINAMENTO FROM STOASP1 WHERE NOMECAMPO = 'ETA'").isNull());
    // All 38 characters of the title are kept here, unlike the other grid's titles, which come
    // back cut to 25.
    EXPECT_EQ(Valore("SELECT NOMECOLONNA FROM STOASP1 WHERE NOMECAMPO = 'ETA'").toString(),
              "Età in anni compiuti alla data odierna");
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        QTableView v;
        TModelloQuery m;
        apri(q, v, m);
        CaricaLayoutGriglia(&db, 1, progetto, 90, &v);
        EXPECT_EQ(m.NomeCampo(0), "ETA");
        EXPECT_EQ(m.NomeCampo(1), "CODICE");
        EXPECT_EQ(v.columnWidth(1), 77);
        // Another user sees his own layout (none: the query's order).
        IBQuery q2(nullptr, &db, &tr);
        QTableView v2;
        TModelloQuery m2;
        apri(q2, v2, m2);
        CaricaLayoutGriglia(&db, 2, progetto, 90, &v2);
        EXPECT_EQ(m2.NomeCampo(0), "CODICE");
    }
}

// A list whose transaction restarts under it: the grid hears of it once, when
// it opens again. On the same fields the columns stay as the user laid them
// out (titles, widths, hidden ones) under the new rows; with other fields, or
// left closed, the columns are made again from the query, as a first opening.
TEST_F(Griglia, RiapertaSugliStessiCampiTieneLeColonneAltrimentiLeRifa)
{
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    QTableView vista;
    TModelloQuery m;
    m.SetQuery(&q);
    vista.setModel(&m);
    // Assicura comes first because a Commit may have ended the transaction the query needs. The
    // parameter is set after the SQL, as it belongs to the statement just assigned.
    const auto apri = [&](const QStringList &sql, const QString &nome) {
        tr.Assicura();
        q.SQL = sql;
        q.SetParam("NOME", nome);
        q.Open();
    };
    const QStringList perNome = {"SELECT CODICE, NOME, ETA FROM PAZIENTI WHERE NOME STARTING WITH :NOME"};
    apri(perNome, "ROSSI");
    // The model was given the query while it was still closed, so the columns are built here,
    // after the first opening.
    m.Ricarica();
    m.ImpostaTitolo(1, "Nome");
    vista.setColumnWidth(1, 171);
    vista.setColumnHidden(2, true);
    ASSERT_EQ(m.rowCount(), 1);

    int azzeramenti = 0;
    // Connected after the first load, so the counter sees only the resets caused by the reopenings
    // below.
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++azzeramenti; });
    // The model is suspended before the query closes. Views may still ask it for data in between,
    // and it must answer with invalid values without touching the query or announcing a reset.
    m.Sospendi();
    q.Close();
    tr.Commit();
    EXPECT_EQ(azzeramenti, 0);
    EXPECT_FALSE(m.data(m.index(0, 1)).isValid()); // nothing read from the closed query
    apri(perNome, "B");
    // The reopened query has the same three fields, so a single reset brings in the new rows while
    // title, width and hidden column survive.
    m.RicaricaRighe();
    EXPECT_EQ(azzeramenti, 1);
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "BIANCHI LUCA");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Nome");
    EXPECT_EQ(vista.columnWidth(1), 171);
    EXPECT_TRUE(vista.isColumnHidden(2));

    // other fields: the columns of the new statement, titled by their names
    m.Sospendi();
    q.Close();
    apri({"SELECT NOME, CODICE FROM PAZIENTI WHERE NOME STARTING WITH :NOME"}, "B");
    m.RicaricaRighe();
    EXPECT_EQ(azzeramenti, 2);
    ASSERT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.NomeCampo(0), "NOME");
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "NOME");
    // Column 1 is now CODICE, and the expected value is the code of the same patient found before
    // by the letter B.
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "000003");

    // left closed: no rows and no columns
    m.Sospendi();
    q.Close();
    m.RicaricaRighe();
    EXPECT_EQ(azzeramenti, 3);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 0);
}

// Column titles are drawn highlighted where the selection crosses them: a move
// that changes no title's look draws none again; one that does draws those.
TEST_F(Griglia, TitoliRidisegnatiSoloQuandoCambiaLaColonnaSelezionata)
{
    Ospite o(db, 1, baseClienti);
    // Nothing is painted until the window is exposed. Without this wait the checks for zero
    // repaints could pass without proving anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&o.form));
    QHeaderView *h = o.grid->horizontalHeader();
    // Watches the header's viewport, where the titles are painted, collecting the number of
    // repaints and the region they cover.
    ContaDisegni titoli(h->viewport());
    // Gives the rectangle of a title in viewport coordinates, the same ones the collected region
    // uses, so the two can be compared.
    const auto sezione = [&](const QString &campo) {
        const int c = o.Colonna(campo);
        return QRect(h->sectionViewportPosition(c), 0, h->sectionSize(c), h->viewport()->height());
    };
    const auto muovi = [&](int riga, const QString &campo) {
        o.grid->setCurrentIndex(o.grid->Modello()->index(riga, o.Colonna(campo)));
        // Repaints are queued and delivered by the event loop; they must be processed here to be
        // counted against this move.
        QCoreApplication::processEvents();
    };

    // whole rows: every column crossed before and after a move down
    o.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The first move may repaint titles as the selection mode has just changed, so the counter is
    // cleared only afterwards.
    muovi(0, "NOME");
    titoli.Azzera();
    for (int riga = 1; riga < 4; ++riga)
        muovi(riga, "NOME");
    // The loop ends on row 3, so the key goes on to row 4: moves by keyboard are held to the same
    // rule as those made in code.
    QTest::keyClick(o.grid, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(titoli.disegni, 0);

    // single items: the title left and the title reached, drawn again
    o.grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    muovi(4, "CODICE");
    titoli.Azzera();
    muovi(4, "ETA");
    EXPECT_GT(titoli.disegni, 0);
    EXPECT_TRUE(titoli.regione.contains(sezione("CODICE")));
    EXPECT_TRUE(titoli.regione.contains(sezione("ETA")));
    // A column that is neither left nor reached must stay out of the region, which rules out a
    // repaint of the whole header.
    EXPECT_FALSE(titoli.regione.intersects(sezione("NASCITA")));

    // the same column on another row: nothing to draw
    titoli.Azzera();
    muovi(2, "ETA");
    EXPECT_EQ(titoli.disegni, 0);

    // no selection left: the title loses its highlight
    o.grid->clearSelection();
    QCoreApplication::processEvents();
    // The region was cleared before the previous move, which drew nothing, so what it holds now
    // comes from clearing the selection.
    EXPECT_TRUE(titoli.regione.contains(sezione("ETA")));
}

} // namespace
