// The grid's search dialog: the condition lines of every search type and field
// kind, safe quoting of typed and pasted text, the incremental re-search, the
// search on every column, the cancellations and the choices kept per user.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include "Ambiente.h"
#include "foundation/RicercaGrigliaForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The two base statements decide how a search condition is joined on. With no WHERE the grid opens
// the condition with "WHERE(", and with a base that already filters it uses "AND(". The added
// lines come after these, so the expected lists in the tests never repeat the base.
const QStringList senzaWhere = {"SELECT * FROM \"PAZIENTI\""};
const QStringList conWhere = {"SELECT * FROM \"PAZIENTI\"", "WHERE ETA > 0"};

// Drives the real dialog through the key a user would press, so the tests cover the path from the
// selected column to the query. The action runs while the dialog is open. Locals it captures by
// reference can be read as soon as ConDialogo returns.
class Ricerca : public Archivio {
protected:
    // Opens the dialog on a column and lets `azione` drive it.
    void ConDialogo(Ospite &o, const QString &campo, std::function<void(TRRVMGridForm *)> azione)
    {
        // The column selected when F5 is pressed is the one the dialog searches, so this has to
        // come before the key.
        o.Seleziona(campo);
        // The script entry must be in place before the key click, because the dialog opens inside
        // that call. The cast below is unchecked and relies on the name "RRVMGridForm" matching
        // only this form.
        copione->Modale("RRVMGridForm", [azione](QDialog *d) {
            azione(static_cast<TRRVMGridForm *>(d));
            return int(mrOk);
        });
        // Sent straight to the grid, and handled before the call returns, dialog included.
        QTest::keyClick(o.grid, Qt::Key_F5);
        VerificaCopione();
    }
};

// One row of the search table. A filled data1 makes the test type into the date fields and ignore
// testo. An empty data1 makes it fill the text box. The first entry of righe is also compared with
// the condition the grid keeps after closing, so righe must never be empty.
struct Caso {
    const char *nome;
    QStringList base;
    const char *campo;
    // Index in the dialog's list of search types. It has no effect for date columns, where the
    // test leaves the hidden list alone.
    int tipo; // 0 ">=", 1 "LIKE %%", 2 "LIKE %"
    bool upper;
    int ordine;    // 0 "No", 1 "Cresc.", 2 "Decres."
    QString testo; // pasted into the search box
    QString data1, data2;
    QStringList righe; // lines after the base statement while the dialog is open
    // Because an empty list skips the comparison of names, a case that expects no rows is held
    // only by quante being 0.
    QStringList nomi;  // rows found, in order (empty: only the count matters)
    int quante;
};

class CondizioniRicerca : public Ricerca, public ::testing::WithParamInterface<Caso> {};

// Sets every choice of the dialog explicitly, then compares the generated lines, the rows and the
// count. The results are copied out while the dialog is open, since closing it changes the ORDER
// BY back to the grid's own sort.
TEST_P(CondizioniRicerca, RigheDellaQueryERigheTrovate)
{
    const Caso &c = GetParam();
    Ospite o(db, 1, c.base);
    QStringList righe, nomi;
    // Starts at a count no query can give, so even the case expecting 0 rows fails if the action
    // never runs.
    int quante = -1;
    ConDialogo(o, c.campo, [&](TRRVMGridForm *f) {
        // Skips the search type only when its list is hidden and the date fields are shown, which
        // is the layout of a date column.
        if (f->EditTipoRicerca->isVisible() || !f->EditData1->isVisible())
            f->EditTipoRicerca->SetItemIndex(c.tipo);
        f->EditUpper->setChecked(c.upper);
        f->EditOrdinamento->SetItemIndex(c.ordine);
        // Dates go in key by key, as a user would enter them. An empty data2 types nothing, which
        // leaves the range open at its end: "10/02/2024" alone gives just the ">=" half of the
        // condition.
        if (!c.data1.isEmpty()) {
            QTest::keyClicks(f->EditData1, c.data1);
            QTest::keyClicks(f->EditData2, c.data2);
        } else {
            // Replaces the whole text without any key press, as a paste does. The apostrophe cases
            // therefore depend on the conversion made for the query, not on the one made while
            // typing.
            f->EditStringa->setText(c.testo);
        }
        // Runs the search at once instead of waiting for the timer that the change of text may
        // have started.
        o.grid->EseguiRicerca();
        righe = o.Aggiunte();
        nomi = o.Nomi();
        quante = o.Righe();
    });
    EXPECT_EQ(righe, c.righe);
    // Compared in order, so this also checks the sort and not just which rows were found.
    if (!c.nomi.isEmpty()) {
        EXPECT_EQ(nomi, c.nomi);
    }
    EXPECT_EQ(quante, c.quante);
    // Closing the dialog keeps the condition; the grid orders by its stored sort again.
    EXPECT_EQ(o.grid->CondizioneRicerca(), c.righe.first());
}

// Upper applies to text columns only: "ros" on NOME becomes UPPER(PAZIENTI.NOME) >= 'ROS', while
// ETA, NASCITA and NOTE stay bare though upper is true. Typed values are rewritten for the engine:
// "12,5" becomes '12.5' and "31/01/2024" becomes '01/31/2024'. The key follows the sort column in
// the same direction, and stands alone when the order is "No". GoogleTest builds the test names
// from nome, so each must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casi, CondizioniRicerca,
    ::testing::Values(
        Caso{"TestoUpperMaggioreCrescente",
             senzaWhere,
             "NOME",
             0,
             true,
             1,
             "ros",
             {},
             {},
             {"WHERE(UPPER(PAZIENTI.NOME) >= 'ROS')", "ORDER BY UPPER(PAZIENTI.NOME)", ",PAZIENTI.CODICE"},
             {"ROSSI MARIO", "rossini anna", "VERDI ROSA"},
             3},
        Caso{"ConWhereIlConnettivoEAnd",
             conWhere,
             "NOME",
             0,
             true,
             1,
             "ros",
             {},
             {},
             {"AND(UPPER(PAZIENTI.NOME) >= 'ROS')", "ORDER BY UPPER(PAZIENTI.NOME)", ",PAZIENTI.CODICE"},
             {},
             3},
        Caso{"LikeContieneSenzaUpper",
             senzaWhere,
             "NOME",
             1,
             false,
             0,
             "ros",
             {},
             {},
             {"WHERE(PAZIENTI.NOME LIKE '%ros%')", "ORDER BY PAZIENTI.CODICE"},
             {"rossini anna"},
             1},
        Caso{"LikeIniziaUpperDecrescente",
             senzaWhere,
             "NOME",
             2,
             true,
             2,
             "ros",
             {},
             {},
             {"WHERE(UPPER(PAZIENTI.NOME) LIKE 'ROS%')", "ORDER BY UPPER(PAZIENTI.NOME) DESC", ",PAZIENTI.CODICE DESC"},
             {"rossini anna", "ROSSI MARIO"},
             2},
        Caso{"NumeroSenzaUpper",
             senzaWhere,
             "ETA",
             0,
             true,
             1,
             "50",
             {},
             {},
             {"WHERE(PAZIENTI.ETA >= '50')", "ORDER BY PAZIENTI.ETA", ",PAZIENTI.CODICE"},
             {},
             3},
        Caso{"NumeroConVirgolaDecimale",
             senzaWhere,
             "IMPORTO",
             0,
             true,
             2,
             "12,5",
             {},
             {},
             {"WHERE(PAZIENTI.IMPORTO >= '12.5')", "ORDER BY PAZIENTI.IMPORTO DESC", ",PAZIENTI.CODICE DESC"},
             {"ROSSI MARIO", "VERDI ROSA", "BIANCHI LUCA"},
             3},
        Caso{"NumeroLikeContiene",
             senzaWhere,
             "ETA",
             1,
             false,
             0,
             "0",
             {},
             {},
             {"WHERE(PAZIENTI.ETA LIKE '%0%')", "ORDER BY PAZIENTI.CODICE"},
             {},
             5},
        Caso{"DateTraDueGiorni",
             senzaWhere,
             "NASCITA",
             0,
             true,
             0,
             {},
             "31/01/2024",
             "28/02/2024",
             {"WHERE(PAZIENTI.NASCITA >= '01/31/2024')AND(PAZIENTI.NASCITA <= '02/28/2024')",
              "ORDER BY PAZIENTI.CODICE"},
             {},
             3},
        Caso{"DataSoloInizioCrescente",
             conWhere,
             "NASCITA",
             0,
             true,
             1,
             {},
             "10/02/2024",
             {},
             {"AND(PAZIENTI.NASCITA >= '02/10/2024')", "ORDER BY PAZIENTI.NASCITA", ",PAZIENTI.CODICE"},
             {"D´AMICO PIA", "VERDI ROSA", "O´HARA ´ OR ´1´=´1"},
             3},
        Caso{"BlobSenzaUpper",
             senzaWhere,
             "NOTE",
             1,
             true,
             0,
             "nota",
             {},
             {},
             {"WHERE(PAZIENTI.NOTE LIKE '%nota%')", "ORDER BY PAZIENTI.CODICE"},
             {"BIANCHI LUCA"},
             1},
        // a pasted apostrophe is searched as the "´" the archive stores
        Caso{"ApostrofoIncollato",
             senzaWhere,
             "NOME",
             2,
             true,
             1,
             "d'amico",
             {},
             {},
             {"WHERE(UPPER(PAZIENTI.NOME) LIKE 'D´AMICO%')", "ORDER BY UPPER(PAZIENTI.NOME)", ",PAZIENTI.CODICE"},
             {"D´AMICO PIA"},
             1},
        Caso{"ApostrofoIncollatoSulMaggiore",
             senzaWhere,
             "NOME",
             0,
             false,
             1,
             "D'AMICO",
             {},
             {},
             {"WHERE(PAZIENTI.NOME >= 'D´AMICO')", "ORDER BY PAZIENTI.NOME", ",PAZIENTI.CODICE"},
             {"D´AMICO PIA", "O´HARA ´ OR ´1´=´1", "ROSSI MARIO", "VERDI ROSA", "rossini anna"},
             5},
        Caso{"InIezioneIncollataTrovaSoloLaRigaCheLaContiene",
             senzaWhere,
             "NOME",
             1,
             true,
             0,
             "' OR '1'='1",
             {},
             {},
             {"WHERE(UPPER(PAZIENTI.NOME) LIKE '%´ OR ´1´=´1%')", "ORDER BY PAZIENTI.CODICE"},
             {"O´HARA ´ OR ´1´=´1"},
             1},
        Caso{"InIezioneSulMaggioreNonAllargaLaRicerca",
             senzaWhere,
             "NOME",
             0,
             false,
             1,
             "x' OR '1'='1",
             {},
             {},
             {"WHERE(PAZIENTI.NOME >= 'x´ OR ´1´=´1')", "ORDER BY PAZIENTI.NOME", ",PAZIENTI.CODICE"},
             {},
             0}),
    [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

// With "No" the search keeps the sort chosen on the titles. UPPER goes with the searched text
// column NOME and here also wraps the sort column ETA, whereas a search on ETA itself leaves it
// bare.
TEST_F(Ricerca, NoNellOrdineUsaLOrdinamentoDellaGriglia)
{
    Ospite o(db, 1, senzaWhere);
    // The first double click sorts ascending and the second turns the same column round.
    o.DoppioClicTitolo("ETA");
    o.DoppioClicTitolo("ETA"); // descending
    QStringList righe;
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
        f->EditTipoRicerca->SetItemIndex(1);
        f->EditOrdinamento->SetItemIndex(0);
        f->EditStringa->setText("ar");
        o.grid->EseguiRicerca();
        righe = o.Aggiunte();
    });
    EXPECT_EQ(righe, (QStringList{"WHERE(UPPER(PAZIENTI.NOME) LIKE '%AR%')", "ORDER BY UPPER(PAZIENTI.ETA) DESC",
                                  ",PAZIENTI.CODICE DESC"}));
    EXPECT_EQ(o.Nomi(), (QStringList{"O´HARA ´ OR ´1´=´1", "ROSSI MARIO"}));
    // A sort by the titles keeps the condition.
    o.DoppioClicTitolo("CODICE");
    // The key is now the sort column itself, so no second ",PAZIENTI.CODICE" line follows.
    EXPECT_EQ(o.Aggiunte(), (QStringList{"WHERE(UPPER(PAZIENTI.NOME) LIKE '%AR%')", "ORDER BY PAZIENTI.CODICE"}));
    EXPECT_EQ(o.Nomi(), (QStringList{"ROSSI MARIO", "O´HARA ´ OR ´1´=´1"}));
}

// A search's sort ends on the key, as the grid's own: rows of equal values
// come in one order (not as the engine lays them out), and a row is found
// again by its key in the list the search left.
TEST_F(Ricerca, LOrdineDellaRicercaFinisceSullaChiave)
{
    // Makes every row tie on the searched column, so only the key at the end of the ORDER BY can
    // settle the sequence.
    Esegui("UPDATE PAZIENTI SET ETA = 40");
    // Hides the outer Caso inside this test.
    struct Caso {
        int ordine; // the dialog's "No", "Cresc.", "Decres."
        const char *chiave;
        QStringList codici;
    };
    const QStringList perChiave = {"000001", "000002", "000003", "000004", "000005", "000006"};
    const Caso casi[] = {
        {0, "ORDER BY PAZIENTI.CODICE", perChiave},
        {1, ",PAZIENTI.CODICE", perChiave},
        {2, ",PAZIENTI.CODICE DESC", {"000006", "000005", "000004", "000003", "000002", "000001"}},
    };
    // The lambda below captures ordine, a name from this structured binding. Standard C++ allows
    // that only from C++20 on.
    for (const auto &[ordine, chiave, attesi] : casi) {
        SCOPED_TRACE(ordine);
        Ospite o(db, 1, senzaWhere);
        QStringList righe, codici;
        ConDialogo(o, "ETA", [&](TRRVMGridForm *f) {
            f->EditTipoRicerca->SetItemIndex(0);
            f->EditOrdinamento->SetItemIndex(ordine);
            f->EditStringa->setText("40");
            o.grid->EseguiRicerca();
            righe = o.Aggiunte();
            codici = o.Valori("CODICE");
        });
        // For "No" the key is the whole ORDER BY line. For the other two it is the continuation
        // after the sort on ETA, so comparing the last line covers all three.
        EXPECT_EQ(righe.last(), chiave);
        EXPECT_EQ(codici, attesi);
        // Runs after the dialog has closed, with the search condition still in force. The row is
        // therefore looked up in the filtered list, and the last check confirms that finding it
        // did not drop the condition.
        EXPECT_TRUE(o.grid->PosizionaSuChiave("CODICE", QString("000004")));
        EXPECT_EQ(o.q.FieldByName("CODICE").AsString(), "000004");
        EXPECT_EQ(o.Aggiunte().first(), "WHERE(PAZIENTI.ETA >= '40')");
    }
}

// Covers the conversion made in the edit box itself as keys arrive. The user sees the acute accent
// straight away, before any query is built.
TEST_F(Ricerca, ApostrofoDigitatoDiventaAccentoAcuto)
{
    Ospite o(db, 1, senzaWhere);
    QString testo;
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
        QTest::keyClicks(f->EditStringa, "d'a");
        testo = f->EditStringa->text();
    });
    EXPECT_EQ(testo, QString("d\u00B4a"));
}

TEST_F(Ricerca, IlTimerAspettaUnSecondoDallUltimoTasto)
{
    Ospite o(db, 1, senzaWhere);
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
        // Three keys leave one pending search: each change only starts the timer, and the query
        // still has just its sort line.
        QTest::keyClicks(f->EditStringa, "ros");
        EXPECT_TRUE(o.grid->TimerRicerca()->isActive());
        EXPECT_TRUE(o.grid->TimerRicerca()->isSingleShot());
        EXPECT_EQ(o.grid->TimerRicerca()->interval(), 1000);
        EXPECT_EQ(o.Aggiunte(), QStringList{"ORDER BY PAZIENTI.CODICE"}); // nothing ran yet
        // Calling the search by hand stands in for the timeout and also stops the timer. With the
        // default ">=" and upper, "ros" finds ROSSI MARIO, rossini anna and VERDI ROSA.
        o.grid->EseguiRicerca();                                          // the tick
        EXPECT_FALSE(o.grid->TimerRicerca()->isActive());
        EXPECT_EQ(o.Righe(), 3);
        // "&+" runs it again, as a change does.
        f->ButtonAggRete->click();
        EXPECT_TRUE(o.grid->TimerRicerca()->isActive());
    });
    // The click on the button left a search pending, and closing the dialog must cancel it so that
    // it cannot fire later.
    EXPECT_FALSE(o.grid->TimerRicerca()->isActive());
}

// With these options the rows change on every key and the timer is never started, so counts can be
// read right after each click.
TEST_F(Ricerca, SenzaTimerOgniTastoRicerca)
{
    Opzioni(1, 0, 0);
    Ospite o(db, 1, senzaWhere);
    std::vector<int> righe;
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
        f->EditTipoRicerca->SetItemIndex(2);
        for (const char *t : {"r", "o", "s", "s", "i", " "}) {
            QTest::keyClicks(f->EditStringa, t);
            righe.push_back(o.Righe());
        }
        EXPECT_FALSE(o.grid->TimerRicerca()->isActive());
    });
    // "r" to "rossi" match both ROSSI MARIO and rossini anna. The final space counts as part of
    // the text: 'ROSSI %' leaves only ROSSI MARIO, so trailing blanks must not be trimmed.
    EXPECT_EQ(righe, (std::vector<int>{2, 2, 2, 2, 2, 1}));
}

TEST_F(Ricerca, InvioCercaEChiudeEscTornaATutteLeRighe)
{
    Ospite o(db, 1, senzaWhere);
    bool chiuso = false;
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
        f->EditTipoRicerca->SetItemIndex(2);
        QTest::keyClicks(f->EditStringa, "bia");
        // Return searches without waiting for the timer that the typed letters started.
        QTest::keyClick(f->EditStringa, Qt::Key_Return);
        // Read before the action returns its own mrOk, so it shows that the form accepted itself
        // on Return.
        chiuso = f->result() == mrOk;
    });
    EXPECT_TRUE(chiuso);
    EXPECT_EQ(o.Nomi(), QStringList{"BIANCHI LUCA"});
    EXPECT_EQ(o.grid->Tag, 0);

    // The second dialog opens while the "bia" condition still holds. Esc clears that one too, not
    // only the text just typed, and all six rows come back.
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
        QTest::keyClicks(f->EditStringa, "ver");
        QTest::keyClick(f->EditStringa, Qt::Key_Escape);
    });
    EXPECT_EQ(o.Righe(), 6);
    EXPECT_TRUE(o.grid->CondizioneRicerca().isEmpty());
    EXPECT_EQ(o.Aggiunte(), QStringList{"ORDER BY PAZIENTI.CODICE"});
}

// Emptying the text removes the condition altogether. The sort by title that follows rebuilds the
// query, and must not pick up the earlier "ver" again.
TEST_F(Ricerca, TestoVuotoMostraTuttoEUnOrdinamentoNonRiportaLaCondizione)
{
    Ospite o(db, 1, senzaWhere);
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
        f->EditStringa->setText("ver");
        o.grid->EseguiRicerca();
        EXPECT_EQ(o.Righe(), 1);
        f->EditStringa->clear();
        o.grid->EseguiRicerca();
        EXPECT_EQ(o.Righe(), 6);
    });
    o.DoppioClicTitolo("NOME");
    EXPECT_EQ(o.Aggiunte(), (QStringList{"ORDER BY PAZIENTI.NOME", ",PAZIENTI.CODICE"}));
    EXPECT_EQ(o.Righe(), 6);
}

// F6 on the grid drops the condition without opening the dialog, and the rows return to the key's
// order.
TEST_F(Ricerca, F6AnnullaLaRicerca)
{
    Ospite o(db, 1, senzaWhere);
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
        f->EditStringa->setText("ver");
        o.grid->EseguiRicerca();
    });
    EXPECT_EQ(o.Righe(), 1);
    int inizi = 0;
    // Set only after the search, so the counter sees the cancellation alone. Raising Tag to 1
    // gives the later check for 0 a meaning: the grid has to reset it after calling this.
    o.grid->OnInizioRicerca = [&] {
        ++inizi;
        o.grid->Tag = 1;
    };
    QTest::keyClick(o.grid, Qt::Key_F6);
    EXPECT_EQ(inizi, 1);
    EXPECT_EQ(o.grid->Tag, 0);
    EXPECT_EQ(o.Righe(), 6);
    EXPECT_EQ(o.Aggiunte(), QStringList{"ORDER BY PAZIENTI.CODICE"});
    // A refresh of the form does not bring it back.
    o.grid->Chiudi();
    o.grid->Apri();
    EXPECT_EQ(o.Righe(), 6);
}

// The counterpart of the F6 case: a condition that was not cancelled is put back into the query
// when the grid is closed and opened again.
TEST_F(Ricerca, UnaRicercaSopravviveAlRiaggiornamentoDellaForm)
{
    Ospite o(db, 1, senzaWhere);
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
        f->EditStringa->setText("ver");
        o.grid->EseguiRicerca();
    });
    o.grid->Chiudi();
    o.grid->Apri();
    EXPECT_EQ(o.Aggiunte(), (QStringList{"WHERE(UPPER(PAZIENTI.NOME) >= 'VER')", "ORDER BY PAZIENTI.CODICE"}));
    EXPECT_EQ(o.Nomi(), QStringList{"VERDI ROSA"});
}

// Checks how the dialog switches between one column and all of them, and the condition built for
// all. The base has its own WHERE, so the OR list must sit inside one pair of brackets. AND binds
// tighter than OR, and without them a match in NOME would get past ETA > 0.
TEST_F(Ricerca, GenericaCercaSuTuttiICampi)
{
    Ospite o(db, 1, conWhere);
    QStringList righe;
    ConDialogo(o, "CODICE", [&](TRRVMGridForm *f) {
        EXPECT_TRUE(f->EditGenerica->isEnabled());
        const QString caption = f->windowTitle();
        EXPECT_EQ(caption, "Ricerca su CODICE");
        f->EditGenerica->setChecked(true);
        EXPECT_EQ(f->windowTitle(), "Ricerca su TUTTI i campi");
        EXPECT_FALSE(f->EditTipoRicerca->isEnabled());
        EXPECT_FALSE(f->EditUpper->isEnabled());
        EXPECT_TRUE(f->ButtonEsegui->isEnabled());
        QTest::keyClicks(f->EditStringa, "nota");
        EXPECT_FALSE(o.grid->TimerRicerca()->isActive()); // typing does nothing now
        // In this mode the button is the only trigger used, since typing no longer starts the
        // timer.
        f->ButtonEsegui->click();
        righe = o.Aggiunte();
        // CONTAINING ignores case in Firebird, so "nota" also finds the "altra NOTA" of rossini
        // anna.
        EXPECT_EQ(o.Nomi(), (QStringList{"rossini anna", "BIANCHI LUCA"})); // in the key's order
        // Unchecked, the dialog works as before.
        f->EditGenerica->setChecked(false);
        EXPECT_EQ(f->windowTitle(), caption);
        EXPECT_TRUE(f->EditTipoRicerca->isEnabled());
        EXPECT_FALSE(f->ButtonEsegui->isEnabled());
        QTest::keyClicks(f->EditStringa, "x");
        EXPECT_TRUE(o.grid->TimerRicerca()->isActive());
    });
    // Text and blob columns are searched directly. Numbers and dates are first cast to UTF8 text,
    // so that any typed text, accents included, can be compared with them.
    EXPECT_EQ(righe, (QStringList{"AND(", "(CODICE CONTAINING 'NOTA')", "OR(NOME CONTAINING 'NOTA')",
                                  "OR(CAST(ETA AS VARCHAR(64) CHARACTER SET UTF8) CONTAINING 'NOTA')",
                                  "OR(CAST(NASCITA AS VARCHAR(64) CHARACTER SET UTF8) CONTAINING 'NOTA')",
                                  "OR(CAST(IMPORTO AS VARCHAR(64) CHARACTER SET UTF8) CONTAINING 'NOTA')",
                                  "OR(NOTE CONTAINING 'NOTA')", ")", "ORDER BY PAZIENTI.CODICE"}));
    // The "x" typed last was still waiting for the timer, so closing leaves no condition in the
    // grid.
    EXPECT_TRUE(o.grid->CondizioneRicerca().isEmpty());
}

// Text with accented letters over every column, numbers and dates among
// them: found where it stands, in names and in notes, whatever its case;
// a number still found in its column's text.
TEST_F(Ricerca, GenericaConLettereAccentate)
{
    // Adds a seventh row with accents in both a text column and a note, plus a date and an amount
    // that no letter search should trip over.
    Esegui("INSERT INTO PAZIENTI (CODICE, NOME, ETA, NASCITA, IMPORTO, NOTE) "
           "VALUES ('000007', 'NICCOLÒ FERRI', 33, '1990-05-06', 3.75, 'residente in altra CITTÀ')");
    Ospite o(db, 1, senzaWhere);
    struct Caso {
        const char *testo;
        QStringList nomi;
    };
    // "città" must match "CITTÀ", so case is ignored for accented letters too. "è" must match
    // nothing: it may not be taken for a plain E or for another accented vowel. "3.75" and
    // "1990-05" are found in the text form of IMPORTO and NASCITA.
    const Caso casi[] = {
        {"Niccolò", {"NICCOLÒ FERRI"}}, {"CITTÀ", {"NICCOLÒ FERRI"}},   {"città", {"NICCOLÒ FERRI"}}, {"è", {}},
        {"3.75", {"NICCOLÒ FERRI"}},    {"1990-05", {"NICCOLÒ FERRI"}},
    };
    for (const Caso &c : casi) {
        QStringList nomi;
        int quante = -1;
        ConDialogo(o, "CODICE", [&](TRRVMGridForm *f) {
            f->EditGenerica->setChecked(true);
            f->EditStringa->setText(QString::fromUtf8(c.testo));
            f->ButtonEsegui->click();
            nomi = o.Nomi();
            quante = o.Righe();
        });
        EXPECT_EQ(nomi, c.nomi) << c.testo;
        // Holds the empty case too: for "è" the count must be 0, not the initial -1 of an action
        // that never ran.
        EXPECT_EQ(quante, int(c.nomi.size())) << c.testo;
        // Clears the search so that the next text starts from all the rows.
        o.grid->AnnullaRicerca();
    }
}

// The dialog changes with the kind of column: a date column swaps the text box and the search
// types for two date fields, and a blob column turns off the upper choice.
TEST_F(Ricerca, ColonnaDataEBlobNelDialogo)
{
    Ospite o(db, 1, senzaWhere);
    ConDialogo(o, "NASCITA", [&](TRRVMGridForm *f) {
        EXPECT_EQ(f->Label1->text(), "Inserisci una data compresa tra:");
        // isVisibleTo asks whether the widget would show with its parent, so the answer does not
        // depend on the dialog being on screen.
        EXPECT_FALSE(f->EditStringa->isVisibleTo(f));
        EXPECT_TRUE(f->EditData1->isVisibleTo(f));
        EXPECT_TRUE(f->EditData2->isVisibleTo(f));
        EXPECT_TRUE(f->Label2->isVisibleTo(f));
        EXPECT_FALSE(f->EditTipoRicerca->isVisibleTo(f));
        // An incomplete date does nothing.
        QTest::keyClicks(f->EditData1, "31/01/20");
        QTest::keyClick(f->EditData1, Qt::Key_Return);
        EXPECT_EQ(o.Aggiunte(), QStringList{"ORDER BY PAZIENTI.CODICE"});
    });
    ConDialogo(o, "NOTE", [&](TRRVMGridForm *f) { EXPECT_FALSE(f->EditUpper->isEnabled()); });
}

TEST_F(Ricerca, SceltePosizioneDelDialogoPerUtenteEGriglia)
{
    {
        // The inner block ends this grid's life. The grid created after it can only get the
        // choices from the database.
        Ospite o(db, 1, senzaWhere);
        ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
            f->move(40, 50);
            f->EditTipoRicerca->SetItemIndex(2);
            f->EditUpper->setChecked(false);
            f->EditOrdinamento->SetItemIndex(2);
        });
    }
    // 40,50 is the position and 0 the unchecked upper box. The two 2s are the search type and the
    // order, both set to their third entry.
    EXPECT_EQ(Valore("SELECT POSX || ',' || POSY || ',' || INFO3 || ',' || INFO4 || ',' || INFO1 FROM STOPOS1"
                     " WHERE CODICEUTENTE = 1 AND CODICESITUAZIONE = 7")
                  .toString(),
              "40,50,2,0,2");
    Ospite o(db, 1, senzaWhere);
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
        EXPECT_EQ(f->pos(), QPoint(40, 50));
        EXPECT_EQ(f->EditTipoRicerca->ItemIndex(), 2);
        EXPECT_FALSE(f->EditUpper->isChecked());
        EXPECT_EQ(f->EditOrdinamento->ItemIndex(), 2);
    });
    // A numeric column whose stored type is "LIKE %" opens with ">=".
    ConDialogo(o, "ETA", [&](TRRVMGridForm *f) {
        // The stored index 2 has no entry in this two-item list, so the dialog falls back to the
        // first.
        EXPECT_EQ(f->EditTipoRicerca->Voci(), (QStringList{">=", "LIKE %%"}));
        EXPECT_EQ(f->EditTipoRicerca->ItemIndex(), 0);
    });
    // A place left on a monitor since taken away comes back whole on the screen.
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) { f->move(5000, 3000); });
    ConDialogo(o, "NOME", [&](TRRVMGridForm *f) {
        // Uses the area left free by system bars, and the whole dialog must fit in it, not just
        // its corner.
        const QRect schermo = f->screen()->availableGeometry();
        EXPECT_TRUE(schermo.contains(f->geometry())) << f->geometry().x() << "," << f->geometry().y();
    });
    // Another user starts from the defaults, centred.
    Ospite altro(db, 2, senzaWhere);
    // These defaults are what the tests that set no choices rely on: ">=", upper on, ascending.
    ConDialogo(altro, "NOME", [&](TRRVMGridForm *f) {
        EXPECT_EQ(f->EditTipoRicerca->ItemIndex(), 0);
        EXPECT_TRUE(f->EditUpper->isChecked());
        EXPECT_EQ(f->EditOrdinamento->ItemIndex(), 1);
    });
}

// An error from the database reaches the user as a message and leaves the query closed. The grid
// must still be usable afterwards.
TEST_F(Ricerca, UnValoreCheIlDatabaseNonConfrontaMostraLErrore)
{
    Ospite o(db, 1, senzaWhere);
    ConDialogo(o, "ETA", [&](TRRVMGridForm *f) {
        f->EditTipoRicerca->SetItemIndex(0);
        // Has to be announced before Return, which runs the search and brings the message up at
        // once. Only a part of the text is matched, since the rest comes from the engine.
        copione->MessaggioCon("conversion");
        QTest::keyClicks(f->EditStringa, "abc");
        QTest::keyClick(f->EditStringa, Qt::Key_Return);
        EXPECT_FALSE(o.q.Active());
    });
    // F6 brings the rows back.
    QTest::keyClick(o.grid, Qt::Key_F6);
    EXPECT_EQ(o.Righe(), 6);
}

} // namespace
