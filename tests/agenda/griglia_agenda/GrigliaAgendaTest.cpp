// The agenda's grids as the operator sees and drives them: the colours of the
// marks, each user's column widths, the hidden patient name, the popup items
// and keys, the marks and values, the invoicing hand-off, copying appointments
// and editing their texts.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "FinestraAgenda.h"
#include "Installazione.h"
#include "agenda/AgendaForm.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/EditazioneRapida.h"
#include "agenda/SegniAgenda.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FatturazioneAgenda.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The whole text the operator must see when a row is held elsewhere. The script compares against
// it, so a change of wording in the agenda has to be made here too.
const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";

// Expected cell backgrounds. On page 1 the client cell is Aqua for "++", Arancio for "%%", Giallo
// for "==", Lime for "@@" and Rosso for "^^". The service cell takes Giallo for "--" and Rx for
// "##", so Giallo stands for two different marks depending on the column.
const QColor Aqua(0, 255, 255), Lime(0, 255, 0), Giallo(255, 255, 0), Arancio(255, 128, 0), Rosso(255, 0, 0),
    Rx(255, 184, 149);

// Today's sheet of ROSSI (invoicing professional P1) with booked rows carrying
// every mark, and free rows after them; tomorrow's sheet with one free row.
class Griglia : public ConCopione {
protected:
    // The order of these members matters when they are destroyed. The form goes first, then the
    // context whose data module it was given, and the installation with its database and directory
    // last.
    Installazione inst;
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TAgendaForm> f;
    QString cartellaPrima;
    // Raised before use, so the first setting a test writes gets code 501 and no two settings of a
    // test share one.
    int codiceTabX = 500;

    void SetUp() override
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        // The process moves into the installation's own directory, so files the agenda writes by
        // relative name, such as Errore.sql, land there. The old directory is kept because the
        // current directory belongs to the whole process and would otherwise leak into the next
        // test.
        cartellaPrima = QDir::currentPath();
        QDir::setCurrent(inst.dir.path());
        // Sheet 1 is today's and sheet 2 tomorrow's. A colour is stored as an integer with red in
        // the lowest byte: 255 gives (255, 0, 0), and 65535, which is 255 + 255 * 256, gives (255,
        // 255, 0). Only C1 is flagged DATIINCOMPLETI, so only its row can show the "*".
        for (const char *s : {
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('ROSSI', 'Dott. Rossi', 'P1')",
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) "
                 "VALUES (1, CURRENT_DATE, 'ROSSI', 0, 10)",
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) "
                 "VALUES (2, CURRENT_DATE + 1, 'ROSSI', 0, 10)",
                 "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('R', 255, 'Urgenze')",
                 "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('G', 65535, 'Controlli')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, DATIINCOMPLETI) VALUES ('C1', 'BIANCHI ANNA', 1)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        // Each note is chosen for one case. 09:00 carries two marks to show which one wins, 09:50
        // has a value in the middle of plain text, and 10:00 has a colour but no client, so it
        // still counts as free. Many tests rely on these exact times and notes.
        const char *righe[] = {
            // ora, colore, prestazione, tipo, cliente, nome, tel, note
            "(1, '09:00', 'R', 'VIS', NULL, 'C1', 'BIANCHI ANNA', '333', '++%%')",
            "(1, '09:10', NULL, 'VIS', 'X', 'C2', 'VERDI GINO', NULL, '%%')",
            "(1, '09:20', NULL, 'VIS', NULL, 'C3', 'NERI PIA', NULL, '==')",
            "(1, '09:30', NULL, 'RX', NULL, 'C4', 'ROSSI LEA', NULL, '@@--')",
            "(1, '09:40', NULL, 'RX', NULL, 'C5', 'GIALLI UGO', NULL, '^^##')",
            "(1, '09:50', NULL, 'VIS', NULL, 'C6', 'BLU EVA', NULL, 'abc *V10 def')",
            "(1, '10:00', 'G', NULL, NULL, NULL, NULL, NULL, NULL)",
            "(1, '10:10', NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
            "(2, '09:00', NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
        };
        for (const char *r : righe)
            inst.SQLArchivio(QStringLiteral("INSERT INTO AGERIG (IDSCHEDA, ORA, COLORE, CODICEPRESTAZIONE, "
                                            "TIPOPRESTAZIONE, CODICECLIENTE, COGNOMENOME, TEL, NOTE) VALUES ") +
                             r);
        // Operator 2 is put on every row so that a write made by user 1, the default of apri(),
        // can be told apart afterwards. CODICESTANZA=0 is what dato() and blocca() select by.
        inst.SQLArchivio("UPDATE AGERIG SET CODICESTANZA=0, DATA=CURRENT_DATE, OPERATORE=2");
    }

    void TearDown() override
    {
        // The hooks are global and the tests install lambdas that capture their own local
        // variables by reference. Those variables are gone once the test body ends, so the hooks
        // are emptied before the form is torn down and before another test can reach them.
        FatturazioneAppuntamento() = nullptr;
        DocumentoDaAgenda() = nullptr;
        FatturazioneCiclo() = nullptr;
        // The form before its context, since it works on the data module cell that the context
        // holds. The two counts below then prove that no form or context outlived the test.
        f.reset();
        contesto.reset();
        QDir::setCurrent(cartellaPrima);
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(ContestiVivi(), 0);
        ConCopione::TearDown();
    }

    void impostazione(const QString &nome, const QString &valore, int utente = 0)
    {
        // A null QString is written as SQL NULL, which differs from a setting holding an empty
        // text, and utente 0 leaves UTENTE NULL. The value is placed between quotes as it is, so
        // it must not contain an apostrophe.
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (%1, '%2', %3, %4)")
                             .arg(++codiceTabX)
                             .arg(nome, valore.isNull() ? QStringLiteral("NULL") : "'" + valore + "'",
                                  utente ? QString::number(utente) : QStringLiteral("NULL")));
    }

    void apri(int utente = 1)
    {
        // Call chiudi() before opening a second time: this assignment destroys the previous
        // context at once, while an earlier form would still be pointing at its data module.
        // Settings that are read at opening must be in TABX before this line.
        contesto = std::make_unique<ContestoFinestra>(utente);
        f = std::make_unique<TAgendaForm>(nullptr, contesto->CellaDataModule);
        // as its entry opens it: the window its context was made for
        f->ProprietarioDelContesto = true;
        f->show();
        // Qt gives keyboard focus only inside the active window. Without this the setFocus() calls
        // and the focus changes the tests depend on would have no effect.
        QApplication::setActiveWindow(f.get());
    }
    void chiudi()
    {
        // A real close and not just destruction, so that what the form saves on closing, such as
        // the column widths, is in TABX when a test reads it afterwards.
        f->close();
        f.reset();
        contesto.reset();
    }
    void paginaDue()
    {
        // Today to tomorrow, 08:00 to 20:00, brings the rows of both sheets into one list. An
        // ASSERT inside a helper leaves only the helper, so a test goes on even if the page did
        // not change, with that failure recorded.
        f->ApplicaTuttiApp(QDate::currentDate(), QDate::currentDate().addDays(1), QTime(8, 0), QTime(20, 0));
        ASSERT_EQ(f->Modo(), 3);
    }
    // Modes up to 2 are page 1 and paginaDue() leads to 3. The three accessors below choose by
    // this at each call, so a grid, model or query obtained before paginaDue() still belongs to
    // page 1.
    bool p1() { return f->Modo() <= 2; }
    IBQuery *lista() { return p1() ? ListaRighe(f) : ListaTuttiApp(f); }
    TModelloAgenda *modello() { return p1() ? ModelloRighe(f) : ModelloTuttiApp(f); }
    QTableView *griglia() { return p1() ? GrigliaRighe(f) : GrigliaTuttiApp(f); }

    // The cell of the row at the time (today's sheet) under the cursor.
    void cella(const QString &ora, const QString &colonna, int scheda = 1)
    {
        IBQuery *q = lista();
        const QTime t = QTime::fromString(ora, "hh:mm");
        // Page 1 shows a single sheet, so the time identifies the row and scheda is ignored. Page
        // 2 lists both sheets and 09:00 occurs in each, so the sheet's ID has to be part of the
        // key.
        const bool trovata = p1() ? q->Locate({"ORA"}, {t}) : q->Locate({"ID", "ORA"}, {scheda, t});
        ASSERT_TRUE(trovata) << ora.toStdString();
        const int c = modello()->ColonnaPerNome(colonna);
        ASSERT_GE(c, 0) << colonna.toStdString();
        // RecNo counts from 1 and model rows from 0. The column is looked up by name because its
        // position is not fixed by the tests.
        griglia()->setCurrentIndex(modello()->index(q->RecNo() - 1, c));
        griglia()->setFocus();
    }
    // Reads the query's cursor, not the grid's selection, so it tells which record the next
    // command will work on.
    QString oraCorrente() { return lista()->FieldByName("ORA").AsTime().toString("hh:mm"); }
    void tasto(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(griglia(), Qt::Key(k), m); }

    QVariant dato(const QString &colonna, const QString &ora, int scheda = 1)
    {
        // Goes to the database and not to the agenda's list, so it shows what was really stored.
        // The tests read an invalid result as "no such row" and a null one as NULL in the column.
        // An invalid QVariant is null too, so isNull() alone does not prove that the row exists.
        return LeggiValore(inst.archivio,
                           QStringLiteral("SELECT %1 FROM AGERIG WHERE IDSCHEDA=%2 AND ORA='%3' AND CODICESTANZA=0")
                               .arg(colonna)
                               .arg(scheda)
                               .arg(ora));
    }
    QString nota(const QString &ora) { return dato("NOTE", ora).toString(); }
    QColor sfondo(const QString &ora, const QString &colonna, int scheda = 1)
    {
        // Locate moves the agenda's own cursor, so asking for a colour also changes the current
        // row. Call cella() again before sending keys that depend on it. With no background from
        // the model the result is an invalid QColor, which equals QColor().
        IBQuery *q = lista();
        const QTime t = QTime::fromString(ora, "hh:mm");
        EXPECT_TRUE(p1() ? q->Locate({"ORA"}, {t}) : q->Locate({"ID", "ORA"}, {scheda, t}));
        return modello()
            ->data(modello()->index(q->RecNo() - 1, modello()->ColonnaPerNome(colonna)), Qt::BackgroundRole)
            .value<QColor>();
    }
    QString testo(const QString &ora, const QString &colonna)
    {
        IBQuery *q = lista();
        // Searches by time alone, so it suits page 1, where a time occurs once. Like sfondo() it
        // leaves the cursor on the row it found.
        EXPECT_TRUE(q->Locate({"ORA"}, {QTime::fromString(ora, "hh:mm")}));
        return modello()->data(modello()->index(q->RecNo() - 1, modello()->ColonnaPerNome(colonna))).toString();
    }
    std::unique_ptr<LockEsterno> blocca(const QString &ora, int scheda = 1)
    {
        // An update that changes nothing but takes the row's lock from outside the agenda. The
        // lock lasts as long as the returned object. If the agenda already holds the row this
        // throws std::runtime_error, which is how the tests prove that a row is held or, through
        // libero(), that it has been let go.
        return std::make_unique<LockEsterno>(
            inst.archivio, QStringLiteral("UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=%1 AND ORA='%2' "
                                          "AND CODICESTANZA=0")
                               .arg(scheda)
                               .arg(ora));
    }
    // Nobody holds the slot any more: another workstation can take it.
    void libero(const QString &ora) { EXPECT_NO_THROW(blocca(ora)); }
};

} // namespace

// ---------------------------------------------------------------- display

TEST_F(Griglia, IColoriDeiSegniSulleDuePagine)
{
    for (const char *radiografie : {"Si", "No"}) {
        SCOPED_TRACE(radiografie);
        // The parameter is deleted first so that each round leaves one row for it. It is written
        // before apri() so that the window opens with the value of this round.
        inst.SQLUtenti("DELETE FROM TABPLIMBAR WHERE PARAMETRO='Attiva gestione radiografie'");
        inst.Parametro(1, "Attiva gestione radiografie", radiografie);
        apri();
        const bool rx = QString(radiografie) == "Si";
        // page 1: invoiced wins over every status; each status its colour
        EXPECT_EQ(sfondo("09:00", "CODICECLIENTE"), Aqua);
        // "%%" alone gives orange, while 09:00 holds "++%%" and is still Aqua: the invoiced mark
        // outranks the status beside it.
        EXPECT_EQ(sfondo("09:10", "CODICECLIENTE"), Arancio);
        EXPECT_EQ(sfondo("09:20", "CODICECLIENTE"), Giallo);
        EXPECT_EQ(sfondo("09:30", "CODICECLIENTE"), Lime);
        EXPECT_EQ(sfondo("09:40", "CODICECLIENTE"), Rosso);
        // The note "abc *V10 def" holds a value but no status mark, so the cell has no background
        // of its own.
        EXPECT_FALSE(sfondo("09:50", "CODICECLIENTE").isValid());
        // the x-ray marks only while the parameter is on
        EXPECT_EQ(sfondo("09:30", "CODICEPRESTAZIONE"), rx ? Giallo : QColor());
        // The same row is red on its client cell for "^^" and Rx here for "##": the two kinds of
        // mark are independent and colour different columns. With the parameter off an invalid
        // colour is expected, meaning no background at all.
        EXPECT_EQ(sfondo("09:40", "CODICEPRESTAZIONE"), rx ? Rx : QColor());
        // the row's colour behind the time, "*" for incomplete data, the time as hh:nn
        EXPECT_EQ(sfondo("09:00", "ORA"), QColor(255, 0, 0));
        EXPECT_EQ(sfondo("10:00", "ORA"), QColor(255, 255, 0));
        EXPECT_EQ(testo("09:00", "DATIINCOMPLETI"), "*");
        EXPECT_EQ(testo("09:10", "DATIINCOMPLETI"), "");
        EXPECT_EQ(testo("09:00", "ORA"), "09:00");
        // page 2: only the invoiced mark
        paginaDue();
        EXPECT_EQ(sfondo("09:00", "CODICECLIENTE"), Aqua);
        for (const char *o : {"09:10", "09:20", "09:30", "09:40"})
            EXPECT_FALSE(sfondo(o, "CODICECLIENTE").isValid()) << o;
        EXPECT_EQ(sfondo("09:30", "CODICEPRESTAZIONE"), rx ? Giallo : QColor());
        chiudi();
    }
}

// The agenda's delegate paints every cell as Qt's own delegate would, pixel
// for pixel: the grids of both pages with their marks, a narrow column that
// elides, a selected row, the grid switched off; and a table of the cases its
// short road and its way back meet (alignments, fonts, colours, elided,
// multi-line and empty texts, the current cell).
TEST_F(Griglia, CelleDipinteComeIlDelegatoDiQt)
{
    // Both pictures are taken from the same view in the same state, so the delegate is the only
    // difference between them. The view does not own its delegate, hence the agenda's one must be
    // put back before the local one goes out of scope.
    const auto confronta = [](QTableView *g, const char *caso) {
        SCOPED_TRACE(caso);
        QAbstractItemDelegate *nostro = g->itemDelegate();
        const QImage da = g->viewport()->grab().toImage();
        QStyledItemDelegate qt;
        g->setItemDelegate(&qt);
        const QImage atteso = g->viewport()->grab().toImage();
        g->setItemDelegate(nostro);
        // Two null images would compare equal, so a failed grab would otherwise pass unnoticed.
        EXPECT_FALSE(atteso.isNull());
        EXPECT_TRUE(da == atteso);
    };
    apri();
    // If the grid used Qt's delegate already, every comparison that follows would compare it with
    // itself and prove nothing.
    ASSERT_NE(dynamic_cast<TDelegatoAgenda *>(griglia()->itemDelegate()), nullptr);
    confronta(GrigliaSchede(f), "schede");
    confronta(griglia(), "righe");
    // Forty and thirty pixels are too narrow for the names and the longer notes, which forces the
    // elided drawing.
    griglia()->setColumnWidth(modello()->ColonnaPerNome("COGNOMENOME"), 40);
    griglia()->setColumnWidth(modello()->ColonnaPerNome("NOTE"), 30);
    confronta(griglia(), "colonne strette");
    griglia()->setSelectionBehavior(QAbstractItemView::SelectRows);
    griglia()->selectRow(1);
    confronta(griglia(), "riga scelta");
    griglia()->setEnabled(false);
    confronta(griglia(), "griglia spenta");
    // The grid switched off above is page 1's. From here griglia() returns the one of page 2,
    // still enabled and with its own widths.
    paginaDue();
    confronta(griglia(), "pagina due");

    // Three rows of four hold the twelve cases below exactly. A new case needs a larger model, and
    // the position of the current cell set further down depends on the order.
    QStandardItemModel m(3, 4);
    const QString lungo = QStringLiteral("ROSSI MARIA ANTONIETTA DETTA LA MAESTRA DI VIA ROMA");
    const struct {
        QString testo;
        QVariant allineamento, carattere, colore, sfondo;
    } casi[] = {
        {QStringLiteral("09:00"), {}, {}, {}, {}},
        {lungo, {}, {}, {}, {}},
        {QStringLiteral("12,50"), int(Qt::AlignRight | Qt::AlignVCenter), {}, {}, {}},
        {lungo, int(Qt::AlignRight | Qt::AlignVCenter), {}, {}, {}},
        {QStringLiteral("Op."), int(Qt::AlignCenter), {}, {}, {}},
        {QStringLiteral("Grassetto"), {}, QFont(QStringLiteral("Sans"), 14, QFont::Bold), {}, {}},
        {QStringLiteral("Colorato"), {}, {}, QColor(Qt::red), QColor(255, 255, 0)},
        {QStringLiteral("due\nrighe"), {}, {}, {}, {}},
        {QString(), {}, {}, {}, QColor(0, 255, 255)},
        {QStringLiteral("àèìòù ´ €"), int(Qt::AlignBottom), {}, {}, {}},
        {QStringLiteral("   spazi   "), {}, {}, {}, {}},
        {QStringLiteral("ultima"), {}, {}, {}, {}},
    };
    int i = 0;
    for (const auto &c : casi) {
        auto *v = new QStandardItem(c.testo);
        // Only the roles a case gives are set. The others stay absent from the item, so the
        // delegates must fall back on their defaults, as they do for cells without colours or
        // fonts.
        for (const auto &[ruolo, valore] : {std::pair{Qt::TextAlignmentRole, c.allineamento},
                                            {Qt::FontRole, c.carattere},
                                            {Qt::ForegroundRole, c.colore},
                                            {Qt::BackgroundRole, c.sfondo}})
            if (valore.isValid())
                v->setData(valore, ruolo);
        // Cases fill the table row by row: case 5, counting from 0, goes to row 1, column 1. Both
        // long texts fall in row 0, the one selected later.
        m.setItem(i / 4, i % 4, v);
        ++i;
    }
    // Declared after the model, so the view is destroyed first and does not outlive the data it
    // shows. The delegate is its child and goes with it.
    QTableView t;
    t.setItemDelegate(new TDelegatoAgenda(&t));
    t.verticalHeader()->setDefaultSectionSize(18);
    t.setModel(&m);
    t.resize(420, 120);
    t.show();
    // The last cell, "ultima", is made current and the table takes the focus, so that the focus
    // drawing is compared as well.
    t.setCurrentIndex(m.index(2, 3));
    t.setFocus();
    for (const bool aCapo : {true, false}) {
        t.setWordWrap(aCapo);
        // The second round starts from a table that the first left disabled and with a row
        // selected. Both are undone so that the two wrapping modes are compared in the same
        // states.
        t.setEnabled(true);
        t.clearSelection();
        confronta(&t, aCapo ? "casi" : "casi, senza a capo");
        t.selectRow(0);
        confronta(&t, "casi, riga scelta");
        t.setEnabled(false);
        confronta(&t, "casi, spenta");
    }
}

TEST_F(Griglia, TitoliEColonneNascoste)
{
    // Written before the window opens. With it on, the phone column shows the number from the
    // client's card, "051 123", besides the "333" typed on the appointment.
    impostazione("TelefonoDecodificato", "1");
    inst.SQLArchivio("UPDATE CLIENTI SET TELEFONO='051 123' WHERE CODICE='C1'");
    apri();
    auto titolo = [&](const char *c) {
        return modello()->headerData(modello()->ColonnaPerNome(c), Qt::Horizontal).toString();
    };
    EXPECT_EQ(titolo("TEL"), "Tel.-Info");
    EXPECT_EQ(titolo("TIPOPRESTAZIONE"), "PC.");
    EXPECT_TRUE(testo("09:00", "TEL").contains("051 123"));
    for (const char *c : {"COLORE", "IDAGENDA", "CODICESTANZA", "DATAULTIMAMODIFICA", "CODCOLORE", "NOTE1"})
        EXPECT_TRUE(griglia()->isColumnHidden(modello()->ColonnaPerNome(c))) << c;
    // Nothing is stored for this user yet, so this is the width the column starts with. The next
    // test relies on the same 250.
    EXPECT_EQ(griglia()->columnWidth(modello()->ColonnaPerNome("COGNOMENOME")), 250);
}

TEST_F(Griglia, LarghezzeConservatePerUtente)
{
    apri();
    // Looks up grid and column at each call, so the same lambda measures page 1 before paginaDue()
    // and page 2 after it.
    const auto larghezza = [&](const char *c) { return griglia()->columnWidth(modello()->ColonnaPerNome(c)); };
    griglia()->setColumnWidth(modello()->ColonnaPerNome("COGNOMENOME"), 310);
    griglia()->setColumnWidth(modello()->ColonnaPerNome("NOTE"), 150);
    // another day and back: the widths follow the list
    BottoneAgenda(f, "ButtonGiornoSucc")->click();
    EXPECT_EQ(larghezza("COGNOMENOME"), 310);
    BottoneAgenda(f, "ButtonGiornoPrec")->click();
    EXPECT_EQ(larghezza("NOTE"), 150);
    // page 2 keeps its own
    paginaDue();
    // Still 250 although page 1 was widened to 310: the two pages do not share widths.
    EXPECT_EQ(larghezza("COGNOMENOME"), 250);
    griglia()->setColumnWidth(modello()->ColonnaPerNome("COGNOMENOME"), 180);
    chiudi();
    auto tabx = [&](const char *nome, int utente) {
        return LeggiValore(inst.archivio,
                           QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='%1' AND UTENTE=%2").arg(nome).arg(utente))
            .toString();
    };
    // Widths are stored one row per column and user, under DIM_COL_, the column's name and a
    // suffix that tells the page: _D for page 1, _T for page 2. They are read here after the
    // close.
    EXPECT_EQ(tabx("DIM_COL_COGNOMENOME_D", 1), "310");
    EXPECT_EQ(tabx("DIM_COL_NOTE_D", 1), "150");
    EXPECT_EQ(tabx("DIM_COL_COGNOMENOME_T", 1), "180");

    // the next opening shows them; a column hidden at close keeps its width
    apri();
    EXPECT_EQ(larghezza("COGNOMENOME"), 310);
    griglia()->setFocus();
    // Alt+M hides the name. Qt reports width 0 for a hidden column, so saving what the grid says
    // at close would lose the 310 the user chose. The row read below must still hold it.
    tasto(Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(griglia()->isColumnHidden(modello()->ColonnaPerNome("COGNOMENOME")));
    chiudi();
    EXPECT_EQ(tabx("DIM_COL_COGNOMENOME_D", 1), "310");

    // another user has his own; a width that is no number is ignored
    impostazione("DIM_COL_NOTE_D", "largo", 2);
    apri(2);
    EXPECT_EQ(larghezza("COGNOMENOME"), 250);
    // User 2's stored text "largo" cannot be read as a width, so the column opens at its starting
    // 200. The 150 saved by user 1 does not reach him either.
    EXPECT_EQ(larghezza("NOTE"), 200);
    chiudi();
}

TEST_F(Griglia, NomePazienteNascostoDalMenuEDalTimer)
{
    apri();
    QAction *voce = VoceAgenda(f, "NascondiMostranomepaziente1");
    const int nome = modello()->ColonnaPerNome("COGNOMENOME");
    EXPECT_EQ(voce->text(), "Nascondi nome paziente");
    EXPECT_EQ(voce->shortcut(), QKeySequence(Qt::ALT | Qt::Key_M));
    // Alt+V asks the value, never hides the name
    EXPECT_EQ(VoceAgenda(f, "InserisciValore1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_V));
    cella("09:50", "NOTE");
    // The last argument makes the operator give up the input. The point is that the question
    // appears at all: if Alt+V did something else, the scripted question would be left over.
    copione->Input("Impostare un valore:", "", false);
    tasto(Qt::Key_V, Qt::AltModifier);
    VerificaCopione();
    EXPECT_FALSE(griglia()->isColumnHidden(nome));

    voce->trigger();
    EXPECT_TRUE(griglia()->isColumnHidden(nome));
    EXPECT_EQ(voce->text(), "Mostra nome paziente");
    BottoneAgenda(f, "ButtonGiornoSucc")->click(); // the new list opens with the name hidden
    EXPECT_TRUE(griglia()->isColumnHidden(modello()->ColonnaPerNome("COGNOMENOME")));
    BottoneAgenda(f, "ButtonGiornoPrec")->click();
    voce->trigger();
    EXPECT_FALSE(griglia()->isColumnHidden(nome));
    EXPECT_EQ(voce->text(), "Nascondi nome paziente");
    chiudi();

    // automatic hiding: armed by the user's settings, never with 0 seconds
    impostazione("NascondiNomePazienteAuto", "1", 1);
    impostazione("SecondiNascondiNomePazienteAuto", "1", 1);
    apri();
    EXPECT_TRUE(ParteAgenda<QTimer>(f, "TimerNascondiNomePazienteAuto")->isActive());
    // The setting is in seconds and the timer in milliseconds, so 1 becomes 1000.
    EXPECT_EQ(ParteAgenda<QTimer>(f, "TimerNascondiNomePazienteAuto")->interval(), 1000);
    EXPECT_TRUE(FaiScattare(ParteAgenda<QTimer>(f, "TimerNascondiNomePazienteAuto"))); // the second is over
    QTRY_VERIFY_WITH_TIMEOUT(griglia()->isColumnHidden(modello()->ColonnaPerNome("COGNOMENOME")), 3000);
    // Hiding by the timer leaves the menu item as it was, still offering to hide. That is why a
    // refresh shows the name again here, while after the menu command, which does change the
    // state, the refresh keeps it hidden.
    EXPECT_EQ(VoceAgenda(f, "NascondiMostranomepaziente1")->text(), "Nascondi nome paziente");
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->click(); // shown again, the timer restarted
    EXPECT_FALSE(griglia()->isColumnHidden(modello()->ColonnaPerNome("COGNOMENOME")));
    EXPECT_TRUE(ParteAgenda<QTimer>(f, "TimerNascondiNomePazienteAuto")->isActive());
    // hidden by the menu: the timer does not run
    VoceAgenda(f, "NascondiMostranomepaziente1")->trigger();
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->click();
    EXPECT_FALSE(ParteAgenda<QTimer>(f, "TimerNascondiNomePazienteAuto")->isActive());
    chiudi();
    // Changed while the window is closed, and automatic hiding itself stays switched on. So the
    // timer stays still only because of the 0 seconds.
    inst.SQLArchivio("UPDATE TABX SET TESTO='0' WHERE NOME='SecondiNascondiNomePazienteAuto'");
    apri();
    EXPECT_FALSE(ParteAgenda<QTimer>(f, "TimerNascondiNomePazienteAuto")->isActive());
}

TEST_F(Griglia, VociDelMenuSpenteDalleImpostazioni)
{
    impostazione("AbilitaGestVociPopup", "1");
    // Each setting is named VocePopup followed by the menu item's name. A NULL text and "0" both
    // remove the item, and "1" keeps it.
    impostazione("VocePopupSegnapagato1", QString());
    impostazione("VocePopupFatturazioneciclo1", "0");
    impostazione("VocePopupSegnafatturato1", "1");
    impostazione("VocePopupSegnapagato2", "0"); // the page-2 menu is not affected
    impostazione("EditazioneRapida", "1");
    apri();
    EXPECT_FALSE(VoceAgenda(f, "Segnapagato1")->isVisible());
    EXPECT_FALSE(VoceAgenda(f, "Segnapagato1")->isEnabled());
    EXPECT_FALSE(VoceAgenda(f, "Fatturazioneciclo1")->isVisible());
    EXPECT_TRUE(VoceAgenda(f, "Segnafatturato1")->isVisible());
    EXPECT_TRUE(VoceAgenda(f, "Segnapagato2")->isVisible());
    EXPECT_EQ(VoceAgenda(f, "Editazioneestesa1")->text(), "Editazione rapida");
    chiudi();
    // without the switch every item stays
    inst.SQLArchivio("UPDATE TABX SET TESTO='0' WHERE NOME='AbilitaGestVociPopup'");
    inst.SQLArchivio("UPDATE TABX SET TESTO='0' WHERE NOME='EditazioneRapida'");
    apri();
    EXPECT_TRUE(VoceAgenda(f, "Segnapagato1")->isVisible());
    EXPECT_EQ(VoceAgenda(f, "Editazioneestesa1")->text(), "Editazione estesa");
}

TEST_F(Griglia, ITastiFunzioneDellaPaginaUno)
{
    apri();
    // F8 and F9 move the row, F3 adds one after the last
    cella("10:10", "NOTE");
    // F8 moves the row one minute later, from 10:10 to 10:11, and F9 takes it back. The order
    // matters, because F3 then adds a row at 10:20, ten minutes after the last one, and would land
    // elsewhere if the row were still at 10:11.
    tasto(Qt::Key_F8);
    EXPECT_TRUE(dato("ORA", "10:11").isValid());
    tasto(Qt::Key_F9);
    EXPECT_TRUE(dato("ORA", "10:10").isValid());
    tasto(Qt::Key_F3);
    EXPECT_TRUE(dato("ORA", "10:20").isValid());
    // F5 only on the client column: elsewhere nothing happens
    cella("09:00", "NOTE");
    tasto(Qt::Key_F5);
    // Nothing was scripted, so this fails if F5 opened any dialog on a column where it should do
    // nothing.
    VerificaCopione();
    // F4 on a column without a search reopens the row, asking nothing
    tasto(Qt::Key_F4);
    VerificaCopione();
    EXPECT_EQ(oraCorrente(), "09:00");
}

// ---------------------------------------------------------------- marks and values

TEST_F(Griglia, SegnaFatturatoAvantiEIndietro)
{
    // The mark follows another one in this note, so the test sees that taking "++" away leaves the
    // "==" in place.
    inst.SQLArchivio("UPDATE AGERIG SET NOTE='==++' WHERE ORA='09:20'");
    apri();
    cella("09:10", "CODICECLIENTE");
    tasto(Qt::Key_F, Qt::AltModifier);
    // The command is a switch. On "%%" it appends the mark and gives "%%++", and on the same row
    // later it removes it and gives "%%" again.
    EXPECT_EQ(nota("09:10"), "%%++");
    EXPECT_EQ(oraCorrente(), "09:20"); // the next row, ready for the next press
    tasto(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(nota("09:20"), "==");
    cella("09:10", "CODICECLIENTE");
    tasto(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(nota("09:10"), "%%");
    // a note that is only the mark becomes NULL
    inst.SQLArchivio("UPDATE AGERIG SET NOTE='++' WHERE ORA='09:30'");
    paginaDue();
    cella("09:30", "NOTE");
    VoceAgenda(f, "Segnafatturato2")->trigger();
    EXPECT_TRUE(dato("NOTE", "09:30").isNull());
    EXPECT_EQ(oraCorrente(), "09:40");
    // a free row
    cella("10:10", "NOTE");
    copione->Messaggio("La riga non contiene un'appuntamento");
    VoceAgenda(f, "Segnafatturato2")->trigger();
    VerificaCopione();
    libero("09:30");
}

TEST_F(Griglia, SegnaPagato)
{
    apri();
    cella("09:10", "TIPOPRESTAZIONE");
    tasto(Qt::Key_P, Qt::AltModifier);
    // The cell held "X", not "P". Any of these values is cleared by the command, and only an empty
    // cell receives "P", as the next row shows.
    EXPECT_TRUE(dato("TIPOPRESTAZIONE", "09:10").isNull());
    EXPECT_EQ(oraCorrente(), "09:20");
    tasto(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(dato("TIPOPRESTAZIONE", "09:20").toString(), "P");
    paginaDue();
    cella("09:20", "NOTE");
    tasto(Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(dato("TIPOPRESTAZIONE", "09:20").isNull());
}

TEST_F(Griglia, InserisciValoreConVirgolaEPunto)
{
    apri();
    struct Caso {
        const char *risposta, *attesa;
        bool avviso;
    };
    // The cases run in sequence on the same note. From "abc *V10 def" the old value is cut out,
    // which leaves two spaces between the words, and the new one goes to the end: "abc
    // def*V12,5". "12.50" is stored as "12,5" again. The refused answers must leave the "*V30" of
    // the case before them.
    const Caso casi[] = {
        {"12,5", "abc  def*V12,5", false}, {"12.50", "abc  def*V12,5", false}, {"30", "abc  def*V30", false},
        {"1.234,5", "abc  def*V30", true}, // a thousands point and a decimal comma: no number
        {"dieci", "abc  def*V30", true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.risposta);
        cella("09:50", "NOTE");
        copione->Input("Impostare un valore:", c.risposta);
        if (c.avviso)
            copione->Messaggio("Inserire un valore numerico valido");
        tasto(Qt::Key_V, Qt::AltModifier);
        VerificaCopione();
        EXPECT_EQ(nota("09:50"), c.attesa);
        EXPECT_EQ(oraCorrente(), "09:50"); // the value stays on its row
    }
    // page 2, and a note that would outgrow its column
    inst.SQLArchivio(QStringLiteral("UPDATE AGERIG SET NOTE='%1' WHERE ORA='09:20'").arg(QString(118, 'n')));
    // 118 characters plus the three of "*V5" make 121, one more than the 120 allowed. The whole
    // entry is refused and the note is not shortened to fit.
    paginaDue();
    cella("09:20", "NOTE");
    copione->Input("Impostare un valore:", "5");
    copione->MessaggioCon("supera i 120 caratteri");
    VoceAgenda(f, "Inseriscivalore2")->trigger();
    VerificaCopione();
    EXPECT_EQ(nota("09:20"), QString(118, 'n'));
    libero("09:20");
}

TEST_F(Griglia, CarattereNellaColonnaPC)
{
    apri();
    // Letters are stored in capitals, and the apostrophe becomes "´". Each case overwrites the
    // value left by the one before it, so the cell need not be empty, and the "7" of the last case
    // is what the refusal below must preserve.
    const std::pair<QString, QVariant> casi[] = {
        {"a", "A"},
        {"'", QString::fromUtf8("´")},
        {"7", "7"},
    };
    for (const auto &[t, atteso] : casi) {
        cella("09:20", "TIPOPRESTAZIONE");
        QTest::keyClicks(griglia(), t);
        EXPECT_EQ(dato("TIPOPRESTAZIONE", "09:20"), atteso) << t.toStdString();
        EXPECT_EQ(oraCorrente(), "09:20");
    }
    // a character outside the Latin letters: refused, the row unchanged
    cella("09:20", "TIPOPRESTAZIONE");
    copione->MessaggioCon("carattere non consentito");
    // The event is built by hand with key code 0 and the letter as its text, because
    // QTest::keyClicks types Latin-1 characters only.
    QKeyEvent cirillico(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("ж"));
    QApplication::sendEvent(griglia(), &cirillico);
    VerificaCopione();
    EXPECT_EQ(dato("TIPOPRESTAZIONE", "09:20").toString(), "7");
    libero("09:20");
}

TEST_F(Griglia, StatoDaF7)
{
    impostazione("PersonalizzazioneF7", "2");
    bool fatturato = false;
    // The comma expression sets the flag and then returns false, which reports that no invoice was
    // made. The test only wants to know whether F7 reached the invoicing.
    FatturazioneAppuntamento() = [&](TDataModuleCuravelF *, const RichiestaFatturaAppuntamento &,
                                     EsitoFatturaAppuntamento &) { return fatturato = true, false; };
    apri();
    // Scripts one answer to the choice dialog. The index and the result are captured by value
    // because the lambda runs later, when F7 opens the form and this call has already returned.
    const auto azione = [this](int i, int risposta = mrOk) {
        copione->Modale("PersF7Form", [i, risposta](QDialog *d) {
            static_cast<TPersF7Form *>(d)->RadioAzione[i]->setChecked(true);
            return risposta;
        });
    };
    cella("09:20", "NOTE"); // "==": replaced
    azione(TPersF7Form::AssenteGiustificato);
    tasto(Qt::Key_F7);
    VerificaCopione();
    EXPECT_EQ(nota("09:20"), "%%");
    // The same status chosen twice must not pile up: the note stays "%%" and does not become
    // "%%%%". Choosing another one replaces it.
    azione(TPersF7Form::AssenteGiustificato);
    tasto(Qt::Key_F7);
    EXPECT_EQ(nota("09:20"), "%%");
    azione(TPersF7Form::Erogata);
    tasto(Qt::Key_F7);
    EXPECT_EQ(nota("09:20"), "@@");
    // The option is selected but the dialog cancelled, so the selection must not be written.
    azione(TPersF7Form::Venuto, mrCancel);
    tasto(Qt::Key_F7);
    EXPECT_EQ(nota("09:20"), "@@");
    VerificaCopione();
    EXPECT_FALSE(fatturato);
    // a row already invoiced is invoiced again without the question
    cella("09:00", "NOTE");
    // The note of 09:00 contains "++". With no dialog scripted, the empty script checked below
    // proves that F7 went to the invoicing without asking.
    tasto(Qt::Key_F7);
    VerificaCopione();
    EXPECT_TRUE(fatturato);
    // page 2 never asks
    fatturato = false;
    paginaDue();
    cella("09:20", "NOTE");
    tasto(Qt::Key_F7);
    VerificaCopione();
    EXPECT_TRUE(fatturato);
}

TEST_F(Griglia, FatturazioneConsegnataAiDocumenti)
{
    // the invoicing installs itself with the library: taken away, as where it is not built
    FatturazioneAppuntamento() = nullptr;
    apri();
    // not installed: said, nothing written
    cella("09:10", "NOTE");
    copione->Messaggio("Fatturazione appuntamenti non disponibile");
    tasto(Qt::Key_F7);
    VerificaCopione();
    EXPECT_EQ(nota("09:10"), "%%");
    libero("09:10");

    RichiestaFatturaAppuntamento chiesta;
    QString documento;
    int tipo = -1;
    QString professionista;
    // Stands in for the invoicing and keeps a copy of the request, since the reference is good
    // only during the call. The write below comes from outside the agenda, so the agenda's lock
    // has to be released first or the update would meet it.
    FatturazioneAppuntamento() = [&](TDataModuleCuravelF *dm, const RichiestaFatturaAppuntamento &r,
                                     EsitoFatturaAppuntamento &e) {
        chiesta = r;
        // the slot is the agenda's until the invoicing releases it to write
        EXPECT_THROW(blocca("09:10"), std::runtime_error);
        dm->RilasciaLock(Blocco::AgeRig);
        inst.SQLArchivio("UPDATE AGERIG SET NOTE=NOTE||'++' WHERE ORA='09:10' AND IDSCHEDA=1");
        // The result steers the next step. Returning true makes the agenda call DocumentoDaAgenda
        // with this id, and fatturaProfessionista makes it pass P1, the code linked to ROSSI in
        // PROFAPP.
        e.idDocumento = "77";
        e.fatturaProfessionista = true;
        return true;
    };
    DocumentoDaAgenda() = [&](QWidget *, TDataModuleCuravelF **, int t, const QString &p, const QString &id) {
        tipo = t;
        professionista = p;
        documento = id;
    };
    // The cursor is still on 09:10 from the refused attempt above. That first attempt had to
    // release the row, or this press could not take it again.
    tasto(Qt::Key_F7);
    EXPECT_EQ(chiesta.idScheda, "1");
    EXPECT_EQ(chiesta.ora, "09:10");
    EXPECT_EQ(chiesta.codiceStanza, "0");
    // The request names the slot by sheet, time and room and leaves the professional empty. The
    // code "P1" appears only when the document is opened.
    EXPECT_TRUE(chiesta.codiceProfessionista.isEmpty());
    EXPECT_EQ(tipo, 4);
    EXPECT_EQ(professionista, "P1");
    EXPECT_EQ(documento, "77");
    EXPECT_EQ(sfondo("09:10", "CODICECLIENTE"), Aqua); // the list reopened
    libero("09:10");
    // a free row on page 1
    cella("10:00", "NOTE");
    copione->Messaggio("La riga non contiene un'appuntamento");
    tasto(Qt::Key_F7);
    VerificaCopione();

    // the cycle invoicing on the day and the client
    QDate giorno;
    QString cliente;
    FatturazioneCiclo() = [&](QWidget *, TDataModuleCuravelF **, const QDate &d, const QString &c) {
        giorno = d;
        cliente = c;
    };
    // C3 is the client booked at 09:20. The day handed over is that of the sheet, which is
    // today's.
    cella("09:20", "NOTE");
    VoceAgenda(f, "Fatturazioneciclo1")->trigger();
    EXPECT_EQ(giorno, QDate::currentDate());
    EXPECT_EQ(cliente, "C3");
    cella("10:00", "NOTE");
    copione->Messaggio("La riga non contiene un cliente");
    VoceAgenda(f, "Fatturazioneciclo1")->trigger();
    VerificaCopione();
}

TEST_F(Griglia, ProgressivoNelleNoteDallaPaginaDue)
{
    impostazione("OpzioneInfortunistica", "1");
    inst.SQLArchivio("UPDATE AGERIG SET NOTE='seduta' WHERE ORA='09:20'");
    apri();
    paginaDue();
    cella("09:20", "NOTE");
    // With this option on, F4 on the notes asks for a counter and puts it in front of the text:
    // "1/9" and "seduta" give "1/9 seduta".
    copione->Input("Impostare un valore:", "1/9");
    tasto(Qt::Key_F4);
    VerificaCopione();
    EXPECT_EQ(nota("09:20"), "1/9 seduta");
    copione->Input("Impostare un valore:", "2/9", false);
    tasto(Qt::Key_F4);
    EXPECT_EQ(nota("09:20"), "1/9 seduta");
    cella("10:10", "NOTE");
    // On a free row with no note the answer is stored alone, with no space after it, and its
    // apostrophe is converted like any other typed text.
    copione->Input("Impostare un valore:", "d'uno");
    tasto(Qt::Key_F4);
    EXPECT_EQ(nota("10:10"), QString::fromUtf8("d´uno"));
}

TEST_F(Griglia, UnaRigaTenutaAltroveRifiutaOgniScrittura)
{
    impostazione("PersonalizzazioneF7", "2");
    FatturazioneAppuntamento() = [](TDataModuleCuravelF *, const RichiestaFatturaAppuntamento &,
                                    EsitoFatturaAppuntamento &) {
        ADD_FAILURE() << "fatturazione su una riga tenuta altrove";
        return false;
    };
    apri();
    // Taken after the window has opened, so the list is already loaded and the agenda learns of
    // the lock only when it tries to take the row.
    auto altro = blocca("09:20");
    // Each action runs with only the warning scripted. For Alt+V and F7 this also proves the
    // order: the row is tried before the value or the status is asked, so the operator does not
    // fill in a dialog for nothing.
    const std::pair<const char *, std::function<void()>> azioni[] = {
        {"NOTE", [this] { tasto(Qt::Key_F, Qt::AltModifier); }},
        {"NOTE", [this] { tasto(Qt::Key_P, Qt::AltModifier); }},
        {"NOTE", [this] { tasto(Qt::Key_V, Qt::AltModifier); }},
        {"TIPOPRESTAZIONE", [this] { QTest::keyClicks(griglia(), "a"); }},
        {"ORA", [this] { QTest::keyClicks(griglia(), "1"); }},
        {"NOTE", [this] { tasto(Qt::Key_F7); }}, // the status: refused before the choice
        {"NOTE", [this] { tasto(Qt::Key_F1); }},
    };
    for (const auto &[colonna, azione] : azioni) {
        cella("09:20", colonna);
        copione->Messaggio(AvvisoRecord);
        azione();
        VerificaCopione();
    }
    // fill like the row above, on a free row held elsewhere
    auto altro2 = blocca("10:10");
    // 10:00 needs a client, or there would be nothing to copy from the row above. The list was
    // read before this update, so it has to be refreshed to see it.
    inst.SQLArchivio("UPDATE AGERIG SET CODICECLIENTE='C6' WHERE ORA='10:00'");
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->click();
    cella("10:10", "NOTE");
    copione->Messaggio(AvvisoRecord);
    tasto(Qt::Key_X, Qt::AltModifier);
    VerificaCopione();
    // invoicing (F7 on an invoiced row goes straight to it)
    cella("09:00", "NOTE");
    copione->Messaggio(AvvisoRecord);
    // The row is locked after the cursor has reached it. Its note has "++", so the refusal comes
    // from the invoicing path and not from the status choice.
    auto altro3 = blocca("09:00");
    tasto(Qt::Key_F7);
    VerificaCopione();
    EXPECT_EQ(nota("09:20"), "==");
    EXPECT_TRUE(dato("TIPOPRESTAZIONE", "09:20").isNull());
    EXPECT_TRUE(dato("CODICECLIENTE", "10:10").isNull());
    EXPECT_EQ(nota("09:00"), "++%%");
}

// ---------------------------------------------------------------- copying

TEST_F(Griglia, DuplicaRiportaNeiLiberiSeguenti)
{
    // With this option on, a counter at the start of the note goes up by one for each row filled.
    impostazione("OpzioneInfortunistica", "1");
    // tomorrow: a free row, a row booked by name only, one with a service, another with its phone
    for (const char *r :
         {"(2, '09:10', NULL, NULL, NULL, 'NOMINATIVO SOLO', '555', NULL)",
          "(2, '09:20', 'ECO', NULL, NULL, NULL, '777', NULL)", "(2, '09:30', NULL, NULL, 'C9', NULL, NULL, NULL)",
          "(2, '09:40', NULL, NULL, NULL, NULL, NULL, 'mia')"})
        inst.SQLArchivio(QStringLiteral("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICEPRESTAZIONE, TIPOPRESTAZIONE, "
                                        "CODICECLIENTE, COGNOMENOME, TEL, NOTE) VALUES ") +
                         r);
    inst.SQLArchivio("UPDATE AGERIG SET NOTE='3/10 seduta' WHERE IDSCHEDA=1 AND ORA='09:50'");
    apri();
    paginaDue();
    cella("09:50", "NOTE");
    copione->Messaggio("Confermare avvio procedura di riporto cliente e prestazione in tutti gli appuntamenti "
                       "liberi seguenti?",
                       mrYes);
    copione->Messaggio("Duplicazione effettuata");
    tasto(Qt::Key_F3);
    VerificaCopione();
    // Joins five columns of a row into one text, so a single comparison shows both what was copied
    // and what was kept. A NULL appears as an empty piece between the bars.
    const auto riga = [&](const char *ora, int scheda) {
        QStringList r;
        for (const char *c : {"CODICECLIENTE", "COGNOMENOME", "CODICEPRESTAZIONE", "TEL", "NOTE"})
            r << dato(c, ora, scheda).toString();
        return r.join('|');
    };
    EXPECT_EQ(riga("10:00", 1), "C6|BLU EVA|VIS||4/10 seduta");
    EXPECT_EQ(riga("10:10", 1), "C6|BLU EVA|VIS||5/10 seduta");
    EXPECT_EQ(riga("09:00", 2), "C6|BLU EVA|VIS||6/10 seduta");
    EXPECT_EQ(riga("09:10", 2), "|NOMINATIVO SOLO||555|"); // booked by name: never overwritten
    // From "3/10" the count is 4 and 5 today, 6 at 09:00 tomorrow and 7 here: the booked 09:10 is
    // skipped and uses no number. The row keeps its own service, ECO, but its phone 777 is
    // replaced by the source's empty one.
    EXPECT_EQ(riga("09:20", 2), "C6|BLU EVA|ECO||7/10 seduta");
    EXPECT_EQ(riga("09:30", 2), "C9||||"); // booked by code
    // A note already present is kept and gets no counter. The row is still filled with client and
    // service.
    EXPECT_EQ(riga("09:40", 2), "C6|BLU EVA|VIS||mia");
    EXPECT_EQ(dato("OPERATORE", "09:40", 2).toInt(), 1);
    EXPECT_EQ(riga("09:40", 1), "C5|GIALLI UGO|RX||^^##"); // the rows before the source stay
    // The copy runs through the following rows, yet the operator is left on the row he started
    // from.
    EXPECT_EQ(oraCorrente(), "09:50");

    // answered No: nothing
    copione->Messaggio("Confermare avvio procedura di riporto cliente e prestazione in tutti gli appuntamenti "
                       "liberi seguenti?",
                       mrNo);
    BottoneAgenda(f, "ButtonDuplicaF3")->click();
    VerificaCopione();
}

TEST_F(Griglia, DuplicaAnnullaTuttoAlPrimoErrore)
{
    apri();
    paginaDue();
    // The first two rows can be filled before this one fails, which is what makes the test
    // meaningful: both must be empty again afterwards.
    auto altro = blocca("09:00", 2); // the third row to fill is held by another workstation
    cella("09:50", "NOTE");
    // The path is relative to the installation's directory set in SetUp(). Removing the file first
    // proves that the one found later was written by this failure.
    QFile::remove("Errore.sql");
    copione->Messaggio("Confermare avvio procedura di riporto cliente e prestazione in tutti gli appuntamenti "
                       "liberi seguenti?",
                       mrYes);
    copione->Messaggio("Errore interno durante la duplicazione");
    BottoneAgenda(f, "ButtonDuplicaF3")->click();
    VerificaCopione();
    EXPECT_TRUE(QFile::exists("Errore.sql"));
    for (const char *ora : {"10:00", "10:10"})
        EXPECT_TRUE(dato("CODICECLIENTE", ora).isNull()) << ora;
    // The other side's lock is released before the held row is read, which must be empty like the
    // two before it.
    altro.reset();
    EXPECT_TRUE(dato("CODICECLIENTE", "09:00", 2).isNull());
    // a source without data
    cella("10:00", "NOTE");
    copione->Messaggio("Confermare avvio procedura di riporto cliente e prestazione in tutti gli appuntamenti "
                       "liberi seguenti?",
                       mrYes);
    // The confirmation comes first and the source is examined only after a yes, so both messages
    // are expected, in this order.
    copione->Messaggio("La riga selezionata non contiene dati da duplicare");
    BottoneAgenda(f, "ButtonDuplicaF3")->click();
    VerificaCopione();
}

TEST_F(Griglia, RiempiComeRigaSopraConStorico)
{
    impostazione("AbStoricoAge", "1");
    // The row to fill has no client but does have a colour and a note, so the test can tell what
    // is overwritten from what is left alone.
    inst.SQLArchivio("UPDATE AGERIG SET COLORE='G', NOTE='resta' WHERE ORA='10:10' AND IDSCHEDA=1");
    inst.SQLArchivio("UPDATE AGERIG SET CODICECLIENTE='C6', COGNOMENOME='BLU EVA', TEL='9', COLORE=NULL, "
                     "CODICEPRESTAZIONE='VIS', NOTE='non copiata' WHERE ORA='10:00' AND IDSCHEDA=1");
    apri();
    cella("10:10", "NOTE");
    copione->Messaggio("Riempire come la riga sopra?", mrYes);
    tasto(Qt::Key_X, Qt::AltModifier);
    VerificaCopione();
    EXPECT_EQ(dato("CODICECLIENTE", "10:10").toString(), "C6");
    EXPECT_EQ(dato("COGNOMENOME", "10:10").toString(), "BLU EVA");
    EXPECT_EQ(dato("TEL", "10:10").toString(), "9");
    // The row above has no colour, and that is copied as well: the "G" is replaced by NULL and not
    // kept as a fallback.
    EXPECT_TRUE(dato("COLORE", "10:10").isNull()); // the colour too
    EXPECT_EQ(nota("10:10"), "resta");             // never the notes
    EXPECT_EQ(dato("OPERATORE", "10:10").toInt(), 1);
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM STOAGE WHERE OPERAZIONE='NUOVO'"), 1);
    libero("10:10");
    // the guards
    copione->Messaggio("Attenzione: la riga corrente presenta un codice cliente");
    tasto(Qt::Key_X, Qt::AltModifier);
    cella("09:00", "NOTE");
    copione->Messaggio("Attenzione: la riga corrente presenta un codice cliente");
    tasto(Qt::Key_X, Qt::AltModifier);
    VerificaCopione();
    paginaDue();
    cella("09:00", "NOTE", 2);
    copione->Messaggio("Riempire come la riga sopra?", mrNo);
    VoceAgenda(f, "RiempicomeRigaSopra2")->trigger();
    VerificaCopione();
    EXPECT_TRUE(dato("CODICECLIENTE", "09:00", 2).isNull());
    libero("09:00");
}

// ---------------------------------------------------------------- editing texts

TEST_F(Griglia, AvvolgimentoDelTesto)
{
    struct Caso {
        const char *testo;
        int colonne;
        const char *atteso;
    };
    // Lines are separated by "\r", and the space or hyphen stays at the end of the line it closes.
    // "uno due" would need 7 characters, so with 5 each word stands alone. A word longer than the
    // limit is not cut, and "a-b-" shows that a closing hyphen may exceed a limit of 3. Quoted
    // text is kept whole, and a break already present remains.
    const Caso casi[] = {
        {"uno due tre", 5, "uno \rdue \rtre"},
        {"breve", 10, "breve"},
        {"parolalunghissima altro", 5, "parolalunghissima \raltro"},
        {"a-b-c-d", 3, "a-b-\rc-d"},
        {"x 'a b c d' y", 4, "x \r'a b c d' \ry"},
        {"riga\rdue", 20, "riga\rdue"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(AvvolgiTesto(c.testo, c.colonne).toStdString(), std::string(c.atteso)) << c.testo;
    // An empty text still counts as one empty line, which is what lets an emptied note be written.
    // A final "\r" closes the last line and does not start another.
    EXPECT_EQ(RigheTesto(""), QStringList{""});
    EXPECT_EQ(RigheTesto("a\rb\r"), (QStringList{"a", "b"}));
}

TEST_F(Griglia, EditazioneLiberaSuPiuRighe)
{
    inst.SQLArchivio("UPDATE AGERIG SET COLORE='R' WHERE IDSCHEDA=2");
    const QString lungo = "uno due tre quattro cinque sei sette otto nove dieci undici dodici tredici "
                          "quattordici quindici sedici";
    // Scripts the editing dialog: it checks which column was opened, types the text and answers.
    // The text is captured by value because the dialog opens only when F1 is pressed.
    const auto scrivi = [this](const QString &t, int esito = mrOk) {
        copione->Modale("EditLiberaForm", [t, esito](QDialog *d) {
            auto *e = static_cast<TEditLiberaForm *>(d);
            EXPECT_EQ(e->LabelEditazione->text(), "NOTE");
            e->MemoEditazione->setPlainText(t);
            return esito;
        });
    };
    apri();
    BottoneAgenda(f, "ButtonGiornoSucc")->click();
    cella("09:00", "NOTE");
    scrivi(lungo);
    tasto(Qt::Key_F1);
    VerificaCopione();
    // The expected lines come from the same wrapping, at 39 characters. Three lines take three
    // consecutive minutes, so the text begun at 09:00 goes on in new rows at 09:01 and 09:02.
    const QStringList righe = RigheTesto(AvvolgiTesto(lungo, 39));
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(dato("NOTE", "09:00", 2).toString(), righe[0]);
    EXPECT_EQ(dato("NOTE", "09:01", 2).toString(), righe[1]);
    EXPECT_EQ(dato("NOTE", "09:02", 2).toString(), righe[2]);
    // The added rows take the colour of the row the text starts from, set to "R" at the beginning
    // of the test.
    EXPECT_EQ(dato("COLORE", "09:02", 2).toString(), "R");
    EXPECT_EQ(oraCorrente(), "09:02");

    // a row already at one of the minutes: nothing written
    cella("09:00", "NOTE");
    scrivi("nuova\rseconda\rterza");
    copione->Messaggio("E' stata trovata una riga alle 09:01: non sarà possibile procedere all'inserimento del "
                       "testo (composto da 3 righe)");
    tasto(Qt::Key_F1);
    VerificaCopione();
    EXPECT_EQ(dato("NOTE", "09:00", 2).toString(), righe[0]);

    // a line past the working hours: nothing written (not the first lines alone)
    impostazione("OraFineDefault", "09:03");
    cella("09:02", "NOTE");
    scrivi("a\rb\rc");
    copione->Messaggio("Attenzione: l'orario 09:04 non è pervisto nell'orario standard");
    tasto(Qt::Key_F1);
    VerificaCopione();
    EXPECT_EQ(dato("NOTE", "09:02", 2).toString(), righe[2]);
    EXPECT_FALSE(dato("ORA", "09:03", 2).isValid());

    // another workstation adds a row meanwhile: the whole text goes back
    {
        Terzo terzo(inst.archivio);
        ASSERT_TRUE(terzo.Esegui("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (2, '09:04', 0)"));
        // The working hours are widened again, otherwise the text would be refused for its time
        // and never reach the collision at 09:04.
        inst.SQLArchivio("UPDATE TABX SET TESTO='20:00' WHERE NOME='OraFineDefault'");
        cella("09:02", "NOTE");
        scrivi("x\ry\rz");
        // Not the message about a row already found: the check before writing did not see the
        // other workstation's row, and the clash comes up only during the insertion. The rows read
        // below show that the lines written before it are undone.
        copione->Messaggio("Errore interno durante l'inserimento del testo");
        tasto(Qt::Key_F1);
        VerificaCopione();
        EXPECT_EQ(dato("NOTE", "09:02", 2).toString(), righe[2]);
        EXPECT_FALSE(dato("ORA", "09:03", 2).isValid());
    }

    // an empty text writes NULL; INF keeps three characters; apostrophes stored as "´"
    cella("09:01", "NOTE");
    scrivi("");
    tasto(Qt::Key_F1);
    EXPECT_TRUE(dato("NOTE", "09:01", 2).isNull());
    cella("09:01", "COGNOMENOME");
    copione->Modale("EditLiberaForm", [](QDialog *d) {
        static_cast<TEditLiberaForm *>(d)->MemoEditazione->setPlainText("D'ANGELO");
        return int(mrOk);
    });
    tasto(Qt::Key_F1);
    EXPECT_EQ(dato("COGNOMENOME", "09:01", 2).toString(), QString::fromUtf8("D´ANGELO"));
    // bad columns and bad text
    cella("09:01", "CODICECLIENTE");
    copione->Messaggio("Operazione non consentita per questa colonna");
    tasto(Qt::Key_F1);
    cella("09:01", "NOTE");
    // The form opens and is confirmed, and the text is refused afterwards. On the client code
    // above the column itself is refused, so there no form is scripted.
    copione->Modale("EditLiberaForm", [](QDialog *d) {
        static_cast<TEditLiberaForm *>(d)->MemoEditazione->setPlainText(QString::fromUtf8("привет"));
        return int(mrOk);
    });
    copione->MessaggioCon("caratteri non consentiti");
    tasto(Qt::Key_F1);
    VerificaCopione();
    EXPECT_TRUE(dato("NOTE", "09:01", 2).isNull());
    libero("09:01");
}

TEST_F(Griglia, EditazioneRapidaNellaCella)
{
    impostazione("EditazioneRapida", "1");
    apri();
    cella("09:20", "NOTE");
    tasto(Qt::Key_F1);
    // The box is a permanent part of the form, shown and hidden as needed, so this pointer serves
    // for all the edits that follow.
    TEditazioneRapida *box = ParteAgenda<TEditazioneRapida>(f, "EditEditazioneRapida");
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "==");
    // The limit follows the column being edited: 40 for the notes, 30 for the phone further down.
    EXPECT_EQ(box->maxLength(), 40);
    EXPECT_THROW(blocca("09:20"), std::runtime_error); // held while editing
    box->clear();
    QTest::keyClicks(box, "l'altro");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isVisible());
    // With no edit in progress the box has no column, and -1 says so.
    EXPECT_EQ(box->Colonna(), -1);
    EXPECT_EQ(nota("09:20"), QString::fromUtf8("l´altro"));
    libero("09:20");
    // Enter on an empty box writes NULL
    cella("09:20", "TEL");
    tasto(Qt::Key_F1);
    EXPECT_EQ(box->maxLength(), 30);
    box->clear();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(dato("TEL", "09:20").isNull());
    // leaving the box writes nothing and lets the row go
    cella("09:20", "NOTE");
    tasto(Qt::Key_F1);
    ASSERT_TRUE(box->isVisible());
    QTest::keyClicks(box, "perso");
    // Moving the focus away is how the operator abandons the edit. The typed "perso" is dropped,
    // and the row's lock must go too, or other workstations would stay shut out of it.
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->setFocus();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(nota("09:20"), QString::fromUtf8("l´altro"));
    libero("09:20");
    // the wrong column
    cella("09:20", "CODICEPRESTAZIONE");
    copione->Messaggio("Operazione non consentita per questa colonna");
    tasto(Qt::Key_F1);
    VerificaCopione();
}
