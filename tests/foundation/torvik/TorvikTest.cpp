// The real look-up library in a fresh installation, called the way the system
// calls it, its windows driven as a user would.
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/RichiestaRicerca.h"
#include "platform/InterfacceLibrerie.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The tests add "\r\n" to this before giving it to the script, so the match covers the heading and
// the line break that comes before the detail.
const QString ErroreTorvik = QStringLiteral("Errore nell'accesso alla DLL Torvik");

// Base fixture for the look-up tests and, through EditorTabella, for the editor ones. GoogleTest
// builds a new object for each TEST_F, so inst and the rows put in by SetUp are made again and a
// test may change them without disturbing the next. Cases looped inside one test do share them.
class Torvik : public ConCopione {
protected:
    // Its host folder is joined to file names with no separator in between, so it has to end with
    // one.
    Installazione inst;

    void SetUp() override
    {
        // QFile::copy does not overwrite and returns false when the target exists. A failed ASSERT
        // in SetUp keeps the test body from running, so no case goes on without the library.
        ASSERT_TRUE(QFile::copy(QStringLiteral(CURAVEL_BUILD_DIR) + "/libTorvik.so", inst.host + "libTorvik.so"));
        // Both columns have to exist before the inserts below, which name them.
        colonna("CLIENTI", "RAGSOC", "VARCHAR(60)");
        colonna("CLIENTI", "CLASSIFICAZIONE1", "VARCHAR(10)");
        // The rows are chosen for the cases: ROSS begins 00001, 00002 and 00006; class A has
        // 00001, 00003 and 00004, B has 00002 and 00006, C and D one each. 00004 and 00006 hold
        // the accent ´ in place of an apostrophe, while 00007 holds a real one, doubled here only
        // for the SQL literal.
        const char *righe[] = {
            "('00001', 'ROSSI MARIO', 'A')",    "('00002', 'ROSSINI ANNA', 'B')", "('00003', 'BIANCHI LUCA', 'A')",
            "('00004', 'D´ANGELO LUCIA', 'A')", "('00005', 'VERDI ROSA', 'C')",   "('00006', 'ROSSO ´ OR ´1´=´1', 'B')",
            "('00007', 'O''HARA PIA', 'D')", // an apostrophe as older data may hold it
        };
        for (const char *r : righe)
            inst.SQLArchivio(QString("INSERT INTO CLIENTI (CODICE, RAGSOC, CLASSIFICAZIONE1) VALUES ") + r);
    }

    // The columns the tests use, added when the archive's schema lacks them.
    void colonna(const QString &tabella, const QString &nome, const QString &tipo)
    {
        // The names are compared as text with the catalogue, where unquoted identifiers are stored
        // in capitals: pass them in capitals, or an existing column looks missing and the ALTER
        // TABLE fails. The count comes back from valore as text, hence "0".
        if (valore("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" + tabella +
                   "' AND RDB$FIELD_NAME = '" + nome + "'") == "0")
            inst.SQLArchivio("ALTER TABLE " + tabella + " ADD " + nome + " " + tipo);
    }

    // The request that most look-up tests start from and then alter. The answer carries the
    // CampiRitorno values of the chosen row in that order, joined by a semicolon, as in
    // "00002;ROSSINI ANNA". CLASSIFICAZIONE1 is not asked for, so the model lacks it unless a test
    // adds it.
    static RichiestaRicercaRVM clienti()
    {
        RichiestaRicercaRVM r;
        r.NomeTabella = "CLIENTI";
        // The window's position is stored under this number:
        // PosizioneDellaFinestraPerProgettoESituazione looks for it as CODICESITUAZIONE.
        r.SituazioneForm = 40;
        r.SituazioneRVMGrid = 41;
        r.CampiRic = {{"CODICE", "Codice"}, {"RAGSOC", "Rag. Soc."}};
        // Also decides which column the search box works on: the label reads "Ricerca per Rag.
        // Soc.:", the caption of this field.
        r.FocusIniziale = "RAGSOC";
        r.CampiRitorno = {"CODICE", "RAGSOC"};
        return r;
    }

    // Runs the look-up with the window driven by `azione`.
    QString cerca(const RichiestaRicercaRVM &r, std::function<int(QDialog *)> azione)
    {
        // Registered before the call below, because the window opens and closes inside that call
        // and there is no later moment to drive it.
        copione->Modale("RVMRicercheForm", std::move(azione));
        return EseguiRicercaRVM(1, nullptr, r.Testo());
    }

    // Found by object name, as are the buttons and the label: renaming one in the window makes
    // findChild return null here.
    static TRVMGrid *griglia(QDialog *d) { return d->findChild<TRVMGrid *>("Griglia"); }
    static QLineEdit *ricerca(QDialog *d) { return d->findChild<QLineEdit *>("EditRicerca"); }
    // The codes of the rows shown, in order.
    static QStringList codici(QDialog *d)
    {
        // The model loads rows in blocks, so it is fetched to the end first; otherwise rowCount
        // would count just the rows loaded so far and a long result would look short.
        TModelloQuery *m = griglia(d)->Modello();
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList l;
        // Looked up by name because its place depends on the columns each request asks for.
        const int c = m->ColonnaPerNome("CODICE");
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, c)).toString();
        return l;
    }
    static QString codiceCorrente(QDialog *d)
    {
        // Takes the row from the current cell but the column by name, since the current cell is
        // normally in the initial-focus column, not in CODICE.
        TRVMGrid *g = griglia(d);
        return g->Modello()
            ->data(g->Modello()->index(g->currentIndex().row(), g->Modello()->ColonnaPerNome("CODICE")))
            .toString();
    }

    // Reads one value through a connection and transaction of its own, so it sees just what has
    // been committed. That lets a test check the archive while the editor is still open. With no
    // row it gives "(nessuna riga)", which cannot be mistaken for an empty field.
    QString valore(const QString &sql)
    {
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.Open();
        const QString v = q.Eof() ? QStringLiteral("(nessuna riga)") : q.Fields(0).AsString();
        q.Close();
        tr.Commit();
        return v;
    }
};

} // namespace

// ---------------------------------------------------------------- the search window

TEST_F(Torvik, LaFinestraMostraIlCampoDiRicercaELeEtichette)
{
    // The action neither accepts nor closes anything, so the dialog's result is still that of a
    // window not accepted and the answer is empty.
    const QString r = cerca(clienti(), [&](QDialog *d) {
        TRVMGrid *g = griglia(d);
        EXPECT_NE(ricerca(d), nullptr);
        EXPECT_EQ(d->findChild<QLabel *>("LabelRicerca")->text(), "Ricerca per Rag. Soc.:");
        TModelloQuery *m = g->Modello();
        EXPECT_EQ(m->headerData(m->ColonnaPerNome("CODICE"), Qt::Horizontal).toString(), "Codice");
        EXPECT_EQ(m->headerData(m->ColonnaPerNome("RAGSOC"), Qt::Horizontal).toString(), "Rag. Soc.");
        // Only the search columns are visible.
        EXPECT_EQ(m->ColonnaPerNome("CLASSIFICAZIONE1"), -1);
        // BIANCHI comes after ROSSI and ROSSINI: the rows are in code order, although the focus is
        // on the name.
        EXPECT_EQ(codici(d), (QStringList{"00001", "00002", "00003", "00004", "00005", "00006", "00007"}));
        // The current column is the initial-focus one.
        EXPECT_EQ(g->currentIndex().column(), m->ColonnaPerNome("RAGSOC"));
        return d->result();
    });
    EXPECT_EQ(r, "");
}

// Types, moves and confirms as a user would, with a new window for each case. An empty answer
// means that nothing was chosen.
TEST_F(Torvik, SceltaDellUtente)
{
    struct Caso {
        const char *nome;
        QString digitato;
        int giu; // Down presses in the search box
        enum { Invio, OK, DoppioClic, Esc, Annulla } conferma;
        QStringList righe; // shown after typing
        QString risposta;
    };
    // Down moves from the first row found: "ross" shows 00001, 00002 and 00006, so one press
    // reaches 00002, while five stop at 00006. With nothing typed, two presses reach 00003. The
    // "d'a" case finds D´ANGELO because the box turns the typed apostrophe into the accent the row
    // holds.
    const Caso casi[] = {
        {"digita, scende e Invio", "ross", 1, Caso::Invio, {"00001", "00002", "00006"}, "00002;ROSSINI ANNA"},
        {"minuscole come maiuscole, OK", "bian", 0, Caso::OK, {"00003"}, "00003;BIANCHI LUCA"},
        {"apostrofo digitato come accento", "d'a", 0, Caso::Invio, {"00004"}, "00004;D´ANGELO LUCIA"},
        {"oltre l'ultima riga resta sull'ultima",
         "ross",
         5,
         Caso::Invio,
         {"00001", "00002", "00006"},
         "00006;ROSSO ´ OR ´1´=´1"},
        {"doppio clic",
         "",
         2,
         Caso::DoppioClic,
         {"00001", "00002", "00003", "00004", "00005", "00006", "00007"},
         "00003;BIANCHI LUCA"},
        {"Esc non sceglie", "ross", 1, Caso::Esc, {"00001", "00002", "00006"}, ""},
        {"Annulla non sceglie",
         "",
         0,
         Caso::Annulla,
         {"00001", "00002", "00003", "00004", "00005", "00006", "00007"},
         ""},
        {"Invio senza righe non sceglie", "zz", 0, Caso::Invio, {}, ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString r = cerca(clienti(), [&](QDialog *d) {
            // The window must be visible for the mouse to hit a laid-out row, and for isVisible
            // further down to tell whether Enter closed it.
            d->show();
            QLineEdit *e = ricerca(d);
            // Sent as key presses and not with setText, because the change from apostrophe to
            // accent happens on the key.
            QTest::keyClicks(e, c.digitato);
            EXPECT_EQ(codici(d), c.righe);
            // The keys go to the search box, which keeps the focus; the window has to pass the
            // movement on to the grid.
            for (int i = 0; i < c.giu; ++i)
                QTest::keyClick(e, Qt::Key_Down);
            switch (c.conferma) {
            case Caso::Invio: QTest::keyClick(e, Qt::Key_Return); break;
            case Caso::OK: d->findChild<QPushButton *>("ButtonOK")->click(); break;
            case Caso::Esc: QTest::keyClick(e, Qt::Key_Escape); break;
            case Caso::Annulla: d->findChild<QPushButton *>("ButtonAnnulla")->click(); break;
            case Caso::DoppioClic: {
                TRVMGrid *g = griglia(d);
                // visualRect is in viewport coordinates, so the clicks go to the viewport and not
                // to the grid itself. The row is the one reached with the Down presses.
                const QRect rett = g->visualRect(g->currentIndex());
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rett.center());
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, rett.center());
                break;
            }
            }
            // With no rows Enter must not close the window, so the action rejects it itself; the
            // answer is then empty as for Esc.
            if (c.conferma == Caso::Invio && c.righe.isEmpty()) {
                EXPECT_TRUE(d->isVisible()); // nothing to choose: the window stays
                d->reject();
            }
            return d->result();
        });
        EXPECT_EQ(r, c.risposta);
        // Called inside the loop so that the script is checked under the trace of the case that
        // used it.
        VerificaCopione();
    }
}

// Filter and search can only narrow the rows, whatever text they carry. Quotes, brackets, comment
// signs and % are matched as plain characters.
TEST_F(Torvik, FiltroERicercaNonAllarganoIlRisultato)
{
    struct Caso {
        const char *nome;
        std::function<void(RichiestaRicercaRVM &)> imposta;
        QString digitato;
        QStringList righe;
        bool grezza = false; // the request with plain apostrophes, as no system caller writes it
    };
    // Class A gives 00001, 00003 and 00004, and adding the search "ro" leaves 00001. The filter "'
    // OR '1'='1" travels with accents and is found inside the name of 00006, which holds that very
    // text; sent with real apostrophes it matches no row. In the same way "o'ha" finds 00007 only
    // when the apostrophe stays real.
    const Caso casi[] = {
        {"valori ammessi",
         [](auto &r) {
             r.FiltroValori = {"A", "C"};
             r.CampoFiltro = "CLASSIFICAZIONE1";
         },
         "",
         {"00001", "00003", "00004", "00005"}},
        {"valori ammessi e ricerca",
         [](auto &r) {
             r.FiltroValori = {"A"};
             r.CampoFiltro = "CLASSIFICAZIONE1";
         },
         "ro",
         {"00001"}},
        {"contenuto",
         [](auto &r) {
             r.FiltroContenuto = "rossi";
             r.CampoFiltro = "RAGSOC";
         },
         "",
         {"00001", "00002"}},
        {"valore ostile nel filtro",
         [](auto &r) {
             r.FiltroValori = {"A') OR ('1'='1", "X´) OR (1=1"};
             r.CampoFiltro = "CLASSIFICAZIONE1";
         },
         "",
         {}},
        {"contenuto ostile",
         [](auto &r) {
             r.FiltroContenuto = "' OR '1'='1";
             r.CampoFiltro = "RAGSOC";
         },
         "",
         {"00006"}},
        {"contenuto ostile con apostrofi veri",
         [](auto &r) {
             r.FiltroContenuto = "' OR '1'='1";
             r.CampoFiltro = "RAGSOC";
         },
         "",
         {},
         true},
        {"contenuto con apostrofo vero",
         [](auto &r) {
             r.FiltroContenuto = "o'ha";
             r.CampoFiltro = "RAGSOC";
         },
         "",
         {"00007"},
         true},
        {"valori ostili con apostrofi veri",
         [](auto &r) {
             r.FiltroValori = {"A') OR ('1'='1"};
             r.CampoFiltro = "CLASSIFICAZIONE1";
         },
         "",
         {},
         true},
        {"ricerca ostile", [](auto &) {}, "' OR 1=1 --", {}},
        {"ricerca con caratteri jolly", [](auto &) {}, "%", {}},
        {"ricerca incollata con apostrofo vero", [](auto &) {}, "o'h", {"00007"}},
        {"ricerca ostile con filtro",
         [](auto &r) {
             r.FiltroValori = {"C"};
             r.CampoFiltro = "CLASSIFICAZIONE1";
         },
         "x') OR (1=1",
         {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        RichiestaRicercaRVM r = clienti();
        c.imposta(r);
        // The replacement has to follow Testo, which writes apostrophes as accents: it works on
        // the finished text to put the real ones back.
        QString testo = r.Testo();
        if (c.grezza)
            testo.replace(QChar(0x00B4), QLatin1Char('\''));
        copione->Modale("RVMRicercheForm", [&](QDialog *d) {
            ricerca(d)->setText(c.digitato); // pasted: no key turns an apostrophe into an accent
            EXPECT_EQ(codici(d), c.righe);
            return int(mrCancel);
        });
        // Every case cancels, so the answer is empty; what counts is the list of rows checked in
        // the window.
        EXPECT_EQ(EseguiRicercaRVM(1, nullptr, testo), "");
        VerificaCopione();
    }
    // Seven rows as inserted: no filter or search text above removed or added one.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM CLIENTI"), "7");
}

TEST_F(Torvik, PosizioneIniziale)
{
    struct Caso {
        const char *campo;
        QString valore;
        QString corrente;
    };
    // All the codes begin with "0000", so that prefix stops at 00001. "99999" begins none and
    // falls back to the same row, without an error.
    const Caso casi[] = {
        {"CODICE", "00005", "00005"},
        {"CODICE", "0000", "00001"},     // a prefix: the first that starts with it
        {"RAGSOC", "D´ANGELO", "00004"}, // as the system writes a typed apostrophe
        {"CODICE", "99999", "00001"},    // not found: the first row
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.valore.toStdString());
        RichiestaRicercaRVM r = clienti();
        r.Posiziona = {{c.campo, c.valore}};
        // Just the code is returned, so the answer can be compared directly with the row that was
        // current on opening.
        r.CampiRitorno = {"CODICE"};
        const QString risposta = cerca(r, [&](QDialog *d) {
            EXPECT_EQ(codiceCorrente(d), c.corrente);
            // Nothing is typed first, so the choice falls on the initial row. This is the keypad
            // Enter; the other tests use Return.
            QTest::keyClick(ricerca(d), Qt::Key_Enter);
            return d->result();
        });
        EXPECT_EQ(risposta, c.corrente);
        VerificaCopione();
    }
}

// CODICE and CLASSIFICAZIONE1 are returned but not among the search columns. CODICE must be in the
// model for the answer, yet hidden in the grid. The answer follows the order of CampiRitorno:
// class first, then code, "C;00005" for VERDI ROSA.
TEST_F(Torvik, RitornoPrimaDelFocusESoloColonneDiRitornoNascoste)
{
    RichiestaRicercaRVM r = clienti();
    r.RitornoPrimaDelFocus = true;
    r.CampiRic = {{"RAGSOC", "Nominativo"}};
    r.CampiRitorno = {"CLASSIFICAZIONE1", "CODICE"};
    const QString risposta = cerca(r, [&](QDialog *d) {
        TRVMGrid *g = griglia(d);
        const int c = g->Modello()->ColonnaPerNome("CODICE");
        EXPECT_GE(c, 0);
        EXPECT_TRUE(g->isColumnHidden(c));
        QTest::keyClicks(ricerca(d), "verdi");
        QTest::keyClick(ricerca(d), Qt::Key_Return);
        return d->result();
    });
    EXPECT_EQ(risposta, "C;00005");
}

TEST_F(Torvik, PosizioneDellaFinestraPerProgettoESituazione)
{
    // The window is cancelled and the geometry is still expected in the archive: saving it does
    // not depend on a choice.
    cerca(clienti(), [&](QDialog *d) {
        d->move(33, 44);
        d->resize(700, 500);
        return int(mrCancel);
    });
    EXPECT_EQ(valore("SELECT POSX || ',' || POSY || ',' || DIMX || ',' || DIMY FROM STOPOS1"
                     " WHERE CODICEPROGETTO = 511 AND CODICESITUAZIONE = 40 AND CODICEUTENTE = 1"),
              "33,44,700,500");
    // The same request gives the same key, so the window must already have the saved place and
    // size when the action starts.
    cerca(clienti(), [&](QDialog *d) {
        EXPECT_EQ(d->pos(), QPoint(33, 44));
        EXPECT_EQ(d->size(), QSize(700, 500));
        return int(mrCancel);
    });
}

// No window is registered in the script for these requests: each must end with the error message
// and an empty answer. The names of tables and columns are checked here, as the values were in the
// filter test.
TEST_F(Torvik, RichiesteNonValideDannoErroreSenzaToccareLArchivio)
{
    struct Caso {
        const char *nome;
        std::function<void(RichiestaRicercaRVM &)> imposta;
    };
    // The last case names a company parameter that this test never sets;
    // AltroArchivioDalParametroDellaDitta sets the same one and succeeds.
    const Caso casi[] = {
        {"tabella inesistente", [](auto &r) { r.NomeTabella = "NESSUNA"; }},
        {"tabella ostile", [](auto &r) { r.NomeTabella = "CLIENTI; DELETE FROM CLIENTI"; }},
        {"tabella di sistema", [](auto &r) { r.NomeTabella = "RDB$RELATIONS"; }},
        {"colonna ostile",
         [](auto &r) {
             r.CampiRic = {{"CODICE FROM CLIENTI; --", "X"}};
         }},
        {"colonna di ritorno inesistente", [](auto &r) { r.CampiRitorno = {"PASSWORD"}; }},
        {"colonna del filtro ostile",
         [](auto &r) {
             r.FiltroContenuto = "A";
             r.CampoFiltro = "1=1 OR RAGSOC";
         }},
        {"archivio non impostato", [](auto &r) { r.ParametroArchivio = "Archivio Quarlo FB"; }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        RichiestaRicercaRVM r = clienti();
        c.imposta(r);
        copione->MessaggioCon(ErroreTorvik + "\r\n");
        EXPECT_EQ(EseguiRicercaRVM(1, nullptr, r.Testo()), "");
        VerificaCopione();
    }
    copione->MessaggioCon(ErroreTorvik + "\r\n");
    // Written by hand because its tags are left open, which a request object would not produce.
    EXPECT_EQ(EseguiRicercaRVM(1, nullptr, "<RVMForm><NomeTabella>CLIENTI"), "");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM CLIENTI"), "7");
}

TEST_F(Torvik, AltroArchivioDalParametroDellaDitta)
{
    // A second archive named by another company parameter: rows from there,
    // positions still in the main archive.
    const QString altro = inst.host + "dati/contabilita.fdb";
    // Created with no statements; its one table is made in the block below, whose end destroys the
    // connection before the look-up opens the file.
    CreaDatabase(altro, {});
    {
        IBDatabase db;
        db.DatabaseName = altro;
        db.Open();
        EseguiScriptSQL(db, "CREATE TABLE BANCHE (CODICE VARCHAR(5) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(40));\n"
                            "INSERT INTO BANCHE VALUES ('B1', 'BANCA UNO');\n"
                            "INSERT INTO BANCHE VALUES ('B2', 'BANCA DUE');\n");
    }
    // The request names the parameter, not the file: this text must equal ParametroArchivio below
    // for the path to be found.
    inst.Parametro(1, "Archivio Quarlo FB", altro);
    // Built from nothing and not from clienti(), whose columns and focus field do not exist in
    // BANCHE.
    RichiestaRicercaRVM r;
    r.NomeTabella = "BANCHE";
    r.ParametroArchivio = "Archivio Quarlo FB";
    r.SituazioneForm = 77;
    r.CampiRic = {{"DESCRIZIONE", "Descrizione"}};
    r.FocusIniziale = "DESCRIZIONE";
    r.CampiRitorno = {"CODICE"};
    const QString risposta = cerca(r, [&](QDialog *d) {
        // Both descriptions begin with "BANCA "; the "d" is what leaves BANCA DUE alone.
        QTest::keyClicks(ricerca(d), "banca d");
        QTest::keyClick(ricerca(d), Qt::Key_Return);
        return d->result();
    });
    EXPECT_EQ(risposta, "B2");
    // valore reads the main archive, so the count shows that the position was written there and
    // not beside the rows. Situation 77 is used by no other request here.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM STOPOS1 WHERE CODICESITUAZIONE = 77"), "1");
}

// ---------------------------------------------------------------- the table editor

class EditorTabella : public Torvik {
protected:
    // The base part comes first because it copies the library. COLORI is expected in the schema
    // already with CODICE and COLORE; just DESCRIZIONE may have to be added.
    void SetUp() override
    {
        Torvik::SetUp();
        colonna("COLORI", "DESCRIZIONE", "VARCHAR(40)");
        inst.SQLArchivio("INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('R', 255, 'ROSSO')");
        inst.SQLArchivio("INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('V', 65280, 'VERDE')");
    }
    // The key is not among the columns asked for; the editor puts it in front by itself. So in the
    // model column 0 is CODICE, 1 DESCRIZIONE and 2 COLORE, the numbers used in the tests below.
    static RichiestaEditazioneRVM colori()
    {
        RichiestaEditazioneRVM r;
        r.NomeTabella = "COLORI";
        r.SituazioneForm = 50;
        r.CampiVis = {{"DESCRIZIONE", "Descrizione"}, {"COLORE", "Colore"}};
        return r;
    }
    // True means that the editor ran, not that something was saved: it is also expected when the
    // user drops the changes. False is for a request that cannot be opened.
    bool modifica(std::function<int(QDialog *)> azione)
    {
        copione->Modale("RVMForm", std::move(azione));
        return EseguiEditazioneRVM(1, nullptr, colori().Testo());
    }
    // The cast gives null if the view is ever given another kind of model, such as a proxy. Tests
    // write through the items, without opening a cell editor.
    static QStandardItemModel *modello(QDialog *d)
    {
        return qobject_cast<QStandardItemModel *>(d->findChild<QTableView *>("Tabella")->model());
    }
    // click() runs the connected slots before returning, so the archive can be read on the next
    // line.
    static void clic(QDialog *d, const char *nome) { d->findChild<QPushButton *>(nome)->click(); }
    QString righe()
    {
        // The whole table as one string, such as "R=255/ROSSO;V=65280/VERDE". The COALESCE calls
        // are needed because joining a NULL makes the whole text NULL and LIST skips it; a NULL
        // colour shows as -1. The inner query gives LIST the rows in key order.
        return valore("SELECT LIST(CODICE || '=' || COALESCE(COLORE, -1) || '/' || COALESCE(DESCRIZIONE, ''), ';')"
                      " FROM (SELECT * FROM COLORI ORDER BY CODICE)");
    }
};

TEST_F(EditorTabella, MostraLaChiaveELeColonneRichieste)
{
    EXPECT_TRUE(modifica([&](QDialog *d) {
        QStandardItemModel *m = modello(d);
        EXPECT_EQ(m->columnCount(), 3);
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "CODICE");
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Descrizione");
        EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Colore");
        EXPECT_EQ(m->rowCount(), 2);
        EXPECT_EQ(m->item(1, 1)->text(), "VERDE");
        EXPECT_EQ(m->item(1, 2)->text(), "65280");
        clic(d, "ButtonChiudi");
        return d->result();
    }));
}

TEST_F(EditorTabella, InserisceModificaEdEliminaInUnaTransazione)
{
    EXPECT_TRUE(modifica([&](QDialog *d) {
        QStandardItemModel *m = modello(d);
        clic(d, "ButtonNuovo");
        // Without the third row item(2, ...) would be null and the lines below would crash the
        // test program, so the window is left with a failure instead.
        if (m->rowCount() != 3) {
            ADD_FAILURE() << "riga nuova non aggiunta";
            return int(mrCancel);
        }
        m->item(2, 0)->setText("B");
        // The text is stored as data; only its apostrophe changes to the accent, as the expected
        // strings show.
        m->item(2, 1)->setText("BLU'); DELETE FROM COLORI; --");
        m->item(2, 2)->setText("16711680");
        // An existing row is changed beside the new one, so a single save has to both insert and
        // update.
        m->item(0, 1)->setText("ROSSO SCURO");
        clic(d, "ButtonSalva");
        EXPECT_EQ(righe(), "B=16711680/BLU´); DELETE FROM COLORI; --;R=255/ROSSO SCURO;V=65280/VERDE");
        // Elimina the row of V (rows come back in key order: B, R, V).
        d->findChild<QTableView *>("Tabella")->setCurrentIndex(m->index(2, 0));
        // The row leaves the model at once, but the archive still has all three until the next
        // save.
        clic(d, "ButtonElimina");
        EXPECT_EQ(m->rowCount(), 2);
        EXPECT_EQ(righe(), "B=16711680/BLU´); DELETE FROM COLORI; --;R=255/ROSSO SCURO;V=65280/VERDE");
        clic(d, "ButtonSalva");
        EXPECT_EQ(righe(), "B=16711680/BLU´); DELETE FROM COLORI; --;R=255/ROSSO SCURO");
        clic(d, "ButtonChiudi");
        return d->result();
    }));
}

TEST_F(EditorTabella, UnValoreNonValidoNonScriveNulla)
{
    // Not done through modifica, which starts the editor immediately: here the three messages are
    // queued after the window is registered and before the editor starts.
    copione->Modale("RVMForm", [&](QDialog *d) {
        QStandardItemModel *m = modello(d);
        // A valid change in the same batch as the wrong one. It must not reach the archive on its
        // own, and this is what the unchanged ROSSO proves.
        m->item(0, 1)->setText("CAMBIATO");
        clic(d, "ButtonNuovo");
        m->item(2, 0)->setText("G");
        m->item(2, 2)->setText("giallo");
        clic(d, "ButtonSalva");
        EXPECT_EQ(righe(), "R=255/ROSSO;V=65280/VERDE");
        // A duplicate key fails in the archive: nothing of the batch stays.
        m->item(2, 0)->setText("R");
        // The colour is made valid so that the second save gets past the check on values and fails
        // on the key R, which already exists.
        m->item(2, 2)->setText("1");
        clic(d, "ButtonSalva");
        EXPECT_EQ(righe(), "R=255/ROSSO;V=65280/VERDE");
        // Closing with changes asks; No drops them.
        clic(d, "ButtonChiudi");
        return d->result();
    });
    // In the order they appear: the wrong value, with its column and text; the duplicate key,
    // matched by heading alone because the rest comes from the database; the question on closing,
    // answered No.
    copione->Messaggio("Impossibile salvare le modifiche:\r\nValore non valido nella colonna COLORE: giallo");
    copione->MessaggioCon("Impossibile salvare le modifiche:\r\n");
    copione->Messaggio("Salvare le modifiche?", mrNo);
    EXPECT_TRUE(EseguiEditazioneRVM(1, nullptr, colori().Testo()));
    EXPECT_EQ(righe(), "R=255/ROSSO;V=65280/VERDE");
}

TEST_F(EditorTabella, ChiudereConModificheESalvare)
{
    EXPECT_TRUE(modifica([&](QDialog *d) {
        // An emptied cell in a numeric column is saved as NULL, not refused as "giallo" is: righe
        // then shows V=-1.
        modello(d)->item(1, 2)->setText("");
        // Queued just before the click that raises it. Yes must save first and then close, with no
        // click on ButtonSalva.
        copione->Messaggio("Salvare le modifiche?", mrYes);
        clic(d, "ButtonChiudi");
        return d->result();
    }));
    EXPECT_EQ(righe(), "R=255/ROSSO;V=-1/VERDE");
}

TEST_F(EditorTabella, TabellaNonValida)
{
    RichiestaEditazioneRVM r = colori();
    r.NomeTabella = "COLORI; DROP TABLE COLORI";
    // The detail is matched too: the name is looked for as a whole among the tables and not found.
    // No window is registered, since none may open.
    copione->MessaggioCon(ErroreTorvik + "\r\nTabella non trovata");
    EXPECT_FALSE(EseguiEditazioneRVM(1, nullptr, r.Testo()));
    // Also shows that COLORI still exists, as the query would fail without it.
    EXPECT_EQ(righe(), "R=255/ROSSO;V=65280/VERDE");
}
