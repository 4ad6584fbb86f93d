/*
 * Drives the TInsRapForm dialog through its widgets and compares the outcome with what lands in
 * the archive tables AGERIG, STOAGE, STOASP1 and TABX. A test usually writes its settings, opens
 * the context, shows the form on one time row, types or clicks, presses ButtonRiporta and then
 * reads the row back. The fixture supplies the common rows and the helpers for those steps. Input
 * and message boxes are answered by a script, copione, which has to be filled before the click or
 * key that opens the box. Because settings are stored before the context opens, a test that
 * changes one midway closes the context and opens it again.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "agenda/InsRapForm.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RegistroClienti.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Marks SQL NULL in expected values, so it has to be a text that no test stores. The table in
// NoteDelleRadiografie spells it out as a literal and must change along with it.
const QString Cancellato = QStringLiteral("~");

// Sheet 1 belongs to ROSSI (services of FR), sheet 2 to NERI (no linked professional).
// Room 0: 09:00 free, 09:30 booked, 10:00 booked by D´ANGELO.
class InsRapTest : public ConContesto {
protected:
    // Next CODICE for a TABX row. It grows with each Imposta, so several settings in one test get
    // different codes, and it starts again at 100 because gtest builds a new fixture object for
    // each test.
    int tabx_ = 100;

    // Only fills the archive and leaves the context closed, so that a test can still add settings
    // or rows before it calls ApriContesto.
    void SetUp() override
    {
        // The rows are chosen to tell right from wrong. VISITB belongs to FB and must not show up
        // among the services of FR. The 09:30 row has operator 2, an old change date and the
        // insurer VECCHIA, which INFORTUNISTICA lacks, so a test can see which columns a save
        // rewrites and which it keeps. Sheet 2 has a row at the same time and room as sheet 1, so
        // reading a row needs the sheet number too.
        for (const char *s :
             {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('ROSSI', 'Dott. Rossi', 'FR')",
              "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('NERI', 'Dott. Neri')",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) "
              "VALUES ('FR', 'VISITA', 'Visita', 50)",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('FR', 'ECO', "
              "'Ecografia')",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('FR', 'RXTORACE', "
              "'Rx')",
              "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('FB', 'VISITB')",
              "INSERT INTO NOMIRAD (CODICELISTINO) VALUES ('RXTORACE')",
              "INSERT INTO INFORTUNISTICA (CODICE, DESCRIZIONE) VALUES ('IN', 'INAIL')",
              "INSERT INTO INFORTUNISTICA (CODICE, DESCRIZIONE) VALUES ('GEN', 'GENERALI')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC, DATIINCOMPLETI, CF, TELEFONO, CLASSIFICAZIONE1, "
              "CLASSIFICAZIONE2, NOMEINFORTUNISTICA) VALUES ('C1', 'ROSSI ANNA', '1', 'RSSNNA80A41H501X', "
              "'0612345', 'SPORTIVO', 'ADULTO', 'GENERALI')",
              "INSERT INTO CLIENTI (CODICE, RAGSOC, DATIINCOMPLETI, TELEFONO) VALUES ('C2', 'D´ANGELO LUCA', '0', "
              "'333')",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (1, '2024-03-04', 'ROSSI')",
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (2, '2024-03-04', 'NERI')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '09:00', 0, '2024-03-04')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, TIPOPRESTAZIONE, "
              "CODICECLIENTE, COGNOMENOME, NOTE, NOTE1, TEL, OPERATORE, DATAULTIMAMODIFICA, NUMEROCICLOTERAPIA, "
              "NOMEINFORTUNISTICA, INF, VALOREPRESTAZIONE, EFFETTUATA, FATTURATA, INCASSATA, CHIUSA) VALUES "
              "(1, '09:30', 0, '2024-03-04', 'VISITA', 'P', 'C1', 'ROSSI ANNA', 'controllo==', 'nota uno', "
              "'0612345', 2, '2024-01-10', 3, 'VECCHIA', 'VE', 40, 1, 0, 1, 0)",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME) "
              "VALUES (1, '10:00', 0, '2024-03-04', 'ECO', 'C2', 'D´ANGELO LUCA')",
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (2, '09:00', 0, '2024-03-04')"})
            inst.SQLArchivio(QString::fromUtf8(s));
    }

    // Clears the global registry hook first. Tests install lambdas that capture their own locals
    // or the fixture, and these must not outlive the test.
    void TearDown() override
    {
        RegistroClienti() = nullptr;
        ConContesto::TearDown();
    }

    // A global setting; before the context opens.
    void Imposta(const QString &nome, const QString &valore)
    {
        // Both texts go into the statement as they are, so neither may contain a single quote.
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                             .arg(tabx_++)
                             .arg(nome, valore));
    }

    // Needs an open context, because the form receives its data module cell. The form is shown
    // with show() rather than run modally, so the test goes on and can work the widgets; the
    // caller owns it, and result() can still be read after it has closed.
    std::unique_ptr<TInsRapForm> Apri(const QString &colonna, const QString &id, const QString &ora,
                                      const QString &stanza = QStringLiteral("0"))
    {
        auto f = std::make_unique<TInsRapForm>(nullptr, contesto->CellaDataModule, colonna, id, ora, stanza);
        f->show();
        return f;
    }

    // One column of a time row as text, "~" for NULL.
    QString Colonna(const QString &colonna, const QString &ora, const QString &id = QStringLiteral("1"))
    {
        // The room is fixed at 0, the only one the fixture uses, so sheet and time are enough to
        // pick the row.
        const QVariant v = LeggiValore(inst.archivio, QStringLiteral("SELECT %1 FROM AGERIG WHERE IDSCHEDA=%2 AND "
                                                                     "ORA='%3' AND CODICESTANZA=0")
                                                          .arg(colonna, id, ora));
        // A null QVariant turns into an empty string, so without this test NULL and '' would look
        // the same to the caller.
        return v.isNull() ? Cancellato : v.toString();
    }
};

// Enter in a search field: the pending search runs at once and the current row is taken.
void Invio(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

// Follows one booking from a free row to the saved record: choose the service, choose the client,
// save, then check the row, the history and the stored grid layouts.
TEST_F(InsRapTest, RigaLiberaDallaColonnaPrestazione)
{
    Imposta("AbStoricoAge", "1");
    ApriContesto();
    // The column name stands for the agenda cell the dialog was opened from. It decides which
    // field gets the focus and which list is in front; FocoIniziale goes through the cases.
    auto f = Apri("CODICEPRESTAZIONE", "1", "09:00");
    EXPECT_EQ(f->windowTitle(), "Inserimento rapido appuntamento");
    EXPECT_EQ(f->EditOra->text(), "09:00");
    EXPECT_EQ(f->EditStanza->text(), "0");
    EXPECT_TRUE(f->NuovoAppuntamento());
    EXPECT_EQ(f->CodiceCollegamento(), "FR");
    EXPECT_EQ(f->focusWidget(), f->EditPrestaz);
    EXPECT_EQ(f->NotebookGriglie->currentWidget(), f->PaginaPrestazioni);
    EXPECT_FALSE(f->ButtonModalitaRicerca->isVisible());
    // FR has ECO, RXTORACE and VISITA. The fourth service in the table, VISITB, belongs to FB and
    // stays out. The rows come sorted by code, so ECO is the current one.
    ASSERT_EQ(f->ModelloPrestazioni->rowCount(), 3);
    EXPECT_EQ(f->StaticCodicePrestazione->text(), "ECO");

    // typing restarts the timer; Enter searches at once and takes the first match
    QTest::keyClicks(f->EditPrestaz, "vi");
    // An active timer means the search is still pending, so the list is not yet filtered at this
    // point. Enter must not wait for it.
    EXPECT_TRUE(f->TimerPrestazioni->isActive());
    Invio(f->EditPrestaz);
    EXPECT_EQ(f->EditPrestaz->text(), "VISITA");
    // "vi" typed in lower case finds VISITA alone; VISITB would match the text too but belongs to
    // another professional.
    EXPECT_EQ(f->ModelloPrestazioni->rowCount(), 1);

    f->ButtonCodiceCliente->click();
    EXPECT_EQ(f->NotebookGriglie->currentWidget(), f->PaginaClienti);
    QTest::keyClicks(f->EditCodiceCliente, "c1");
    Invio(f->EditCodiceCliente);
    EXPECT_EQ(f->EditCodiceCliente->text(), "C1");
    EXPECT_EQ(f->EditCognomeNome->text(), "ROSSI ANNA");
    // DATIINCOMPLETI is '1' for C1 and the form shows it as an asterisk.
    EXPECT_EQ(f->EditIncompleti->text(), "*");
    EXPECT_EQ(f->EditTelefono->text(), "0612345");

    f->ButtonRiporta->click();
    EXPECT_EQ(f->result(), int(mrOk));
    EXPECT_EQ(Colonna("CODICEPRESTAZIONE", "09:00"), "VISITA");
    EXPECT_EQ(Colonna("CODICECLIENTE", "09:00"), "C1");
    EXPECT_EQ(Colonna("COGNOMENOME", "09:00"), "ROSSI ANNA");
    EXPECT_EQ(Colonna("TEL", "09:00"), "0612345");
    // The note was never filled in, and an empty field is stored as NULL, not as an empty string.
    EXPECT_EQ(Colonna("NOTE", "09:00"), Cancellato);
    EXPECT_EQ(Colonna("OPERATORE", "09:00"), "1");
    // The history names the kind of save: NUOVO for a row that was free, EDITA for one already
    // booked, CAMBIO ORA when the time moved. The other two are checked in
    // RigaOccupataSalvataSenzaModifiche and CambioOra.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT OPERAZIONE FROM STOAGE").toString(), "NUOVO");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT CODICECLIENTE FROM STOAGE").toString(), "C1");
    // the layouts of the two open searches are stored on closing
    EXPECT_GT(conta("SELECT * FROM STOASP1 WHERE CODICESITUAZIONE=90 AND CODICEUTENTE=1 AND CODICEPROGETTO=511"), 0);
    EXPECT_GT(conta("SELECT * FROM STOASP1 WHERE CODICESITUAZIONE=91 AND CODICEUTENTE=1"), 0);
}

// Opens a booked row and saves it untouched. What the form loads must come back unchanged, apart
// from the operator and the change date, which the save sets itself.
TEST_F(InsRapTest, RigaOccupataSalvataSenzaModifiche)
{
    Imposta("AbStoricoAge", "1");
    Imposta("CollInfortunistica", "1");
    ApriContesto();
    auto f = Apri("NOTE", "1", "09:30");
    EXPECT_FALSE(f->NuovoAppuntamento());
    EXPECT_EQ(f->focusWidget(), f->EditNote);
    EXPECT_EQ(f->NotebookGriglie->currentWidget(), f->PaginaClienti);
    EXPECT_EQ(f->EditPC->text(), "P");
    EXPECT_EQ(f->EditNote->text(), "controllo==");
    EXPECT_EQ(f->EditNCicloTerapia->text(), "3");
    // The panel shows because the row already holds cycle number 3; on a row without one it stays
    // hidden, as ValoreECicloTerapia checks.
    EXPECT_FALSE(f->PanelInfortunistica->isHidden());
    EXPECT_EQ(f->EditValorePrestazione->text(), "40,00");
    EXPECT_TRUE(f->CheckEffettuata->isChecked());
    EXPECT_FALSE(f->CheckFatturata->isChecked());
    EXPECT_TRUE(f->CheckIncassata->isChecked());

    f->ButtonRiporta->click();
    EXPECT_EQ(f->result(), int(mrOk));
    // The operator is the one value here that differs from the fixture: the row held 2 and the
    // save puts 1, the current user. The others are the stored values on their way through the
    // widgets and back.
    const QStringList attese[] = {{"CODICEPRESTAZIONE", "VISITA"},
                                  {"TIPOPRESTAZIONE", "P"},
                                  {"CODICECLIENTE", "C1"},
                                  {"COGNOMENOME", "ROSSI ANNA"},
                                  {"NOTE", "controllo=="},
                                  {"TEL", "0612345"},
                                  {"OPERATORE", "1"},
                                  {"NUMEROCICLOTERAPIA", "3"},
                                  {"INF", "VE"},
                                  {"EFFETTUATA", "1"},
                                  {"FATTURATA", "0"},
                                  {"INCASSATA", "1"},
                                  {"CHIUSA", "0"}};
    for (const QStringList &a : attese)
        EXPECT_EQ(Colonna(a[0], "09:30"), a[1]) << a[0].toStdString();
    // Compared as a number, so the check does not depend on how many decimals the text of the
    // column would have.
    EXPECT_DOUBLE_EQ(LeggiValore(inst.archivio, "SELECT VALOREPRESTAZIONE FROM AGERIG WHERE ORA='09:30'").toDouble(),
                     40);
    // The fixture stored 2024-01-10, so today's date can only come from this save.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT DATAULTIMAMODIFICA FROM AGERIG WHERE ORA='09:30'").toDate(),
              QDate::currentDate());
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT OPERAZIONE FROM STOAGE").toString(), "EDITA");
}

// The price list shows amounts as everywhere else: two decimals, thousands separated.
TEST_F(InsRapTest, PrezziComeImporti)
{
    // Gives one service a price above 999, since the 50 in the fixture would never show the
    // thousands separator.
    inst.SQLArchivio("UPDATE PRESTAZ SET PREZZOUNITARIO=1000 WHERE CODICEPRESTAZIONE='ECO'");
    FormatiLibreria().ImpostaFormatiLibreria();
    ApriContesto();
    auto f = Apri("ORA", "1", "09:00");
    // The price column is looked up by field name, so the test holds if the order of the grid's
    // columns changes. The cast relies on the grid using a TModelloQuery directly, with no proxy
    // in between.
    QAbstractItemModel *m = f->GridPrestazioni->model();
    QStringList prezzi;
    int colonna = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (static_cast<TModelloQuery *>(m)->NomeCampo(c) == "PREZZOUNITARIO")
            colonna = c;
    // Stops the test here if the field was not found; otherwise the loop below would read column
    // -1 and report misleading empty prices.
    ASSERT_GE(colonna, 0);
    for (int r = 0; r < m->rowCount(); ++r)
        prezzi << m->index(r, colonna).data().toString();
    // Rows are in code order: ECO at 1000, RXTORACE without a price, VISITA at 50. A NULL price is
    // shown as an empty cell, not as 0,00.
    EXPECT_EQ(prezzi, (QStringList{"1.000,00", "", "50,00"}));
    f->GridPrestazioni->setCurrentIndex(m->index(2, 0));
    // Lets any event queued by the change of row run before the label is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(f->StaticPrezzoPrestazione->text(), "50,00");
}

// Goes through the opening columns and checks the focused field and the list in front, with
// F10ForzaRicCodCli off and on.
TEST_F(InsRapTest, FocoIniziale)
{
    struct Caso {
        const char *colonna;
        bool forza;
        const char *campo;
        const char *pagina;
    };
    // The setting changes two columns here: COGNOMENOME goes from the name field to the code
    // field, and DATIINCOMPLETI goes from the service field to the client code. An empty column
    // name or one without a field of its own, such as COLORE, falls back to the service. TEL leads
    // to the notes, not to the telephone field.
    const Caso casi[] = {
        {"ORA", false, "EditPrestaz", "PaginaPrestazioni"},
        {"", false, "EditPrestaz", "PaginaPrestazioni"},
        {"TIPOPRESTAZIONE", false, "EditPC", "PaginaPrestazioni"},
        {"CODICECLIENTE", false, "EditCodiceCliente", "PaginaClienti"},
        {"COGNOMENOME", false, "EditCognomeNome", "PaginaClienti"},
        {"COGNOMENOME", true, "EditCodiceCliente", "PaginaClienti"},
        {"DATIINCOMPLETI", false, "EditPrestaz", "PaginaPrestazioni"},
        {"DATIINCOMPLETI", true, "EditCodiceCliente", "PaginaClienti"},
        {"TEL", false, "EditNote", "PaginaClienti"},
        {"COLORE", false, "EditPrestaz", "PaginaPrestazioni"},
    };
    for (const Caso &c : casi) {
        // All cases share one archive, so the setting of an earlier case has to go first. Without
        // this the unforced DATIINCOMPLETI case, which follows a forced one, would still run with
        // the setting on.
        inst.SQLArchivio("DELETE FROM TABX WHERE NOME='F10ForzaRicCodCli'");
        if (c.forza)
            Imposta("F10ForzaRicCodCli", "1");
        ApriContesto();
        auto f = Apri(c.colonna, "1", "09:00");
        ASSERT_TRUE(f->focusWidget());
        EXPECT_EQ(f->focusWidget()->objectName(), c.campo) << c.colonna;
        EXPECT_EQ(f->NotebookGriglie->currentWidget()->objectName(), c.pagina) << c.colonna;
        // The form goes before the context, whose data module cell it was given.
        f.reset();
        contesto.reset();
    }
}

// A code that no service has is questioned on saving. Answering No keeps the dialog open for a
// correction; Yes closes it as cancelled and the row stays as it was.
TEST_F(InsRapTest, PrestazioneInesistente)
{
    ApriContesto();
    auto f = Apri("CODICEPRESTAZIONE", "1", "09:00");
    f->EditPrestaz->setText("XYZ");
    const QString domanda = "Attenzione: codice prestazione inesistente.\r\nChiudo senza aggiornare?";
    // Queued before the click, because the box opens and is answered while click() is still
    // running. The text has to match the form's message, line break included.
    copione->Messaggio(domanda, mrNo);
    f->ButtonRiporta->click();
    EXPECT_TRUE(f->isVisible());
    copione->Messaggio(domanda, mrYes);
    f->ButtonRiporta->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), int(mrCancel));
    EXPECT_EQ(Colonna("CODICEPRESTAZIONE", "09:00"), Cancellato);
}

// Without a linked professional no service matches, so every one is refused.
TEST_F(InsRapTest, ProfiloSenzaCollegamento)
{
    ApriContesto();
    auto f = Apri("CODICEPRESTAZIONE", "2", "09:00");
    EXPECT_EQ(f->CodiceCollegamento(), "");
    // The query is open and returns no rows, which is different from a search that was never run.
    EXPECT_TRUE(f->ModelloPrestazioni->Query()->Active());
    EXPECT_EQ(f->ModelloPrestazioni->rowCount(), 0);
    // VISITA does exist, but only for FR. The check on saving looks among the services of the
    // row's own professional, and NERI is linked to none.
    f->EditPrestaz->setText("VISITA");
    copione->Messaggio("Attenzione: codice prestazione inesistente.\r\nChiudo senza aggiornare?", mrYes);
    f->ButtonRiporta->click();
    EXPECT_EQ(f->result(), int(mrCancel));
    EXPECT_EQ(Colonna("CODICEPRESTAZIONE", "09:00", "2"), Cancellato);
}

// With DatiCompletiF10 on, a save needs a service and a client code. The table covers both
// refusals, the setting that lifts the second one and the existence checks that follow.
TEST_F(InsRapTest, DatiCompletiF10)
{
    struct Caso {
        const char *prestazione, *cliente;
        bool aggancio;
        const char *messaggio; // nullptr: saved
        bool domanda;
    };
    // The third case differs from the second only in AggancioCliNonPresF10, which lets a name
    // without a code be saved. In the last case C9 is filled in, so the completeness check passes
    // and the client is then looked up and not found.
    const Caso casi[] = {
        {"", "", false, "Attenzione: è obbligatorio assegnare una prestazione", false},
        {"VISITA", "", false, "Attenzione: è obbligatorio assegnare un cliente completo di codice", false},
        {"VISITA", "", true, nullptr, false},
        // "." skips the two checks, the existence check still applies
        {".", "", false, "Attenzione: codice prestazione inesistente.\r\nChiudo senza aggiornare?", true},
        {"VISITA", "C9", false, "Attenzione: codice cliente inesistente.\r\nChiudo senza aggiornare?", true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.prestazione) + "/" + c.cliente);
        inst.SQLArchivio("DELETE FROM TABX WHERE NOME IN ('DatiCompletiF10', 'AggancioCliNonPresF10')");
        Imposta("DatiCompletiF10", "1");
        if (c.aggancio)
            Imposta("AggancioCliNonPresF10", "1");
        ApriContesto();
        auto f = Apri("CODICEPRESTAZIONE", "1", "09:00");
        f->EditPrestaz->setText(c.prestazione);
        f->EditCodiceCliente->setText(c.cliente);
        f->EditCognomeNome->setText("MARIO");
        // A plain notice is closed with OK and a question is answered No. Either way the dialog
        // must stay open, so one check on isVisible covers both.
        if (c.messaggio)
            copione->Messaggio(QString::fromUtf8(c.messaggio), c.domanda ? mrNo : mrOk);
        f->ButtonRiporta->click();
        EXPECT_EQ(f->isVisible(), c.messaggio != nullptr);
        EXPECT_EQ(Colonna("COGNOMENOME", "09:00"), c.messaggio ? Cancellato : QStringLiteral("MARIO"));
        // Checked within the pass, so that a failure is reported with this case's trace.
        VerificaCopione();
        f.reset();
        contesto.reset();
        // Undoes the one case that saves. Otherwise the next case would find MARIO in the row
        // where it expects NULL.
        inst.SQLArchivio("UPDATE AGERIG SET COGNOMENOME=NULL, CODICEPRESTAZIONE=NULL WHERE ORA='09:00'");
    }
}

// With the radiography parameter on, a service listed in NOMIRAD gets "--" added to the end of its
// note when the appointment is saved.
TEST_F(InsRapTest, NoteDelleRadiografie)
{
    inst.Parametro(1, "Attiva gestione radiografie", "Si");
    ApriContesto();
    struct Caso {
        const char *prestazione, *note, *attese;
    };
    // "dolore" becomes "dolore--", and an empty note becomes just "--". A note that already holds
    // "--" or "##" is left alone, so saving again does not add a second mark. VISITA is not in
    // NOMIRAD: its note is stored as typed, and an empty one as NULL.
    const Caso casi[] = {
        {"RXTORACE", "", "--"},
        {"RXTORACE", "dolore", "dolore--"},
        {"RXTORACE", "già--fatto", "già--fatto"},
        {"RXTORACE", "fatto##", "fatto##"},
        {"VISITA", "dolore", "dolore"},
        {"VISITA", "", "~"},
    };
    for (const Caso &c : casi) {
        // The cases reuse the 09:00 row, which is booked from the second pass on. Service and note
        // are both set anew each time, so nothing from the pass before reaches the result.
        auto f = Apri("NOTE", "1", "09:00");
        f->EditPrestaz->setText(c.prestazione);
        f->EditNote->setText(QString::fromUtf8(c.note));
        f->ButtonRiporta->click();
        EXPECT_EQ(f->result(), int(mrOk));
        EXPECT_EQ(Colonna("NOTE", "09:00"), QString::fromUtf8(c.attese)) << c.prestazione << " " << c.note;
    }
}

// With AbBloccoAge on the time can be changed from its button. The new time stays in the dialog
// until the save, which then moves the whole row.
TEST_F(InsRapTest, CambioOra)
{
    Imposta("AbBloccoAge", "1");
    Imposta("AbStoricoAge", "1");
    ApriContesto();
    auto f = Apri("CODICEPRESTAZIONE", "1", "09:30");
    // The 09:00 row is free, yet the move is refused: a row at that time on the same sheet and in
    // the same room is enough, whether booked or not.
    copione->Input("inserire la nuova ora", "09:00");
    copione->Messaggio("Attenzione: esiste già un appuntamento alle 09:00 per il professionista corrente nella stanza "
                       "indicata");
    f->ButtonOra->click();
    EXPECT_EQ(f->EditOra->text(), "09:30");
    copione->Input("inserire la nuova ora", "dopo");
    copione->Messaggio("Attenzione: specificare un'orario valido");
    f->ButtonOra->click();
    copione->Input("inserire la nuova ora", "10:15");
    f->ButtonOra->click();
    EXPECT_EQ(f->EditOra->text(), "10:15");
    // The field already shows 10:15, but the archive must not change before the save, so that a
    // cancel would have nothing to undo.
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE ORA='10:15'"), 0);
    VerificaCopione();

    f->ButtonRiporta->click();
    EXPECT_EQ(f->result(), int(mrOk));
    EXPECT_EQ(f->EditOra->text(), "10:15");
    // The appointment is moved, not copied: the 09:30 row is gone and its client is found at
    // 10:15.
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE IDSCHEDA=1 AND ORA='09:30'"), 0);
    EXPECT_EQ(Colonna("CODICECLIENTE", "10:15"), "C1");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT OPERAZIONE FROM STOAGE").toString(), "CAMBIO ORA");
    // The history keeps the time the appointment had before the move, which the agenda row no
    // longer shows.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT ORA FROM STOAGE").toTime(), QTime(9, 30));
}

// Without AbBloccoAge the button has no effect and the time stays as it was. No answer is
// scripted, since no box is expected.
TEST_F(InsRapTest, OraBloccataSenzaAbBloccoAge)
{
    ApriContesto();
    auto f = Apri("CODICEPRESTAZIONE", "1", "09:30");
    f->ButtonOra->click(); // no question at all
    EXPECT_EQ(f->EditOra->text(), "09:30");
}

// Covers the checks on the two numeric fields: the cycle number, asked through an input box, and
// the value of the service, typed freely and checked only on saving.
TEST_F(InsRapTest, ValoreECicloTerapia)
{
    Imposta("CollInfortunistica", "1");
    Imposta("AbStoricoAge", "1");
    ApriContesto();
    auto f = Apri("CODICEPRESTAZIONE", "1", "09:00");
    EXPECT_TRUE(f->GroupInfortunistica->isVisible());
    // The group depends on the setting, the panel inside it on the cycle number, and a free row
    // has none yet.
    EXPECT_TRUE(f->PanelInfortunistica->isHidden());
    // The fixture has two insurers, so the list holds one entry more than the table.
    EXPECT_EQ(f->ComboNomeInfortunistica->count(), 3);

    copione->Input("Inserire un valore", "x7");
    copione->Messaggio("Indicare un valore numerico valido");
    f->ButtonNCicloTerapia->click();
    EXPECT_EQ(f->EditNCicloTerapia->text(), "");
    // The answer is read as a number and written back, so the leading zeros go and "007" becomes
    // "7". The refused "x7" before it left the field empty.
    copione->Input("Inserire un valore", "007");
    f->ButtonNCicloTerapia->click();
    EXPECT_EQ(f->EditNCicloTerapia->text(), "7");
    EXPECT_FALSE(f->PanelInfortunistica->isHidden());
    VerificaCopione();

    f->EditPrestaz->setText("VISITA");
    // A name without a client code can be saved here, because DatiCompletiF10 is not set.
    f->EditCognomeNome->setText("SENZA CODICE");
    // Letters are refused, and so is a number with more than one separator, whether comma or
    // point.
    for (const char *errato : {"abc", "1,2,3", "12.5.1"}) {
        f->EditValorePrestazione->setText(errato);
        copione->Messaggio("Indicare un valore numerico valido");
        f->ButtonRiporta->click();
        EXPECT_TRUE(f->isVisible()) << errato;
        // The refusal takes the user back to the field to be corrected.
        EXPECT_EQ(f->focusWidget(), f->EditValorePrestazione);
        VerificaCopione();
    }
    // nothing written, not even the history
    EXPECT_EQ(conta("SELECT * FROM STOAGE"), 0);
    EXPECT_EQ(Colonna("COGNOMENOME", "09:00"), Cancellato);

    // The comma is the decimal separator, so the stored number is 12.5.
    f->EditValorePrestazione->setText("12,50");
    f->ButtonRiporta->click();
    EXPECT_EQ(f->result(), int(mrOk));
    EXPECT_EQ(Colonna("NUMEROCICLOTERAPIA", "09:00"), "7");
    EXPECT_DOUBLE_EQ(LeggiValore(inst.archivio, "SELECT VALOREPRESTAZIONE FROM AGERIG WHERE ORA='09:00'").toDouble(),
                     12.5);
    // The panel was visible but no insurer was chosen, which is stored as NULL.
    EXPECT_EQ(Colonna("NOMEINFORTUNISTICA", "09:00"), Cancellato);
}

// An empty cycle number empties the field and hides the insurance panel.
TEST_F(InsRapTest, CicloSvuotato)
{
    Imposta("CollInfortunistica", "1");
    ApriContesto();
    auto f = Apri("CODICEPRESTAZIONE", "1", "09:30");
    EXPECT_FALSE(f->PanelInfortunistica->isHidden());
    copione->Input("Inserire un valore", "");
    f->ButtonNCicloTerapia->click();
    EXPECT_EQ(f->EditNCicloTerapia->text(), "");
    EXPECT_TRUE(f->PanelInfortunistica->isHidden());
    f->ButtonRiporta->click();
    // The row held 3. Emptying the field removes the number from the row too; it does not leave
    // the old one or write a zero.
    EXPECT_EQ(Colonna("NUMEROCICLOTERAPIA", "09:30"), Cancellato);
}

// With the second note hidden and an insurer name the list does not hold, both stay as stored.
TEST_F(InsRapTest, Note1NascostaEInfortunisticaSconosciutaConservate)
{
    Imposta("CollInfortunistica", "1");
    ApriContesto();
    auto f = Apri("CODICEPRESTAZIONE", "1", "09:30");
    EXPECT_FALSE(f->EditNote1->isVisible());
    // The field is hidden because AbilitaNote1 is not set, and it stays empty. The save therefore
    // must not copy it to the row, or the stored "nota uno" would be lost.
    EXPECT_EQ(f->EditNote1->text(), "");
    // VECCHIA is not among the insurers, so nothing is selected. The save has to tell this from an
    // insurer deliberately removed and keep the stored name.
    EXPECT_EQ(f->ComboNomeInfortunistica->currentIndex(), -1);
    f->ButtonRiporta->click();
    EXPECT_EQ(f->result(), int(mrOk));
    EXPECT_EQ(Colonna("NOTE1", "09:30"), "nota uno");
    EXPECT_EQ(Colonna("NOMEINFORTUNISTICA", "09:30"), "VECCHIA");

    // an insurer picked from the list replaces it, its code with it
    contesto.reset();
    Imposta("AbilitaCodiceInf", "1");
    ApriContesto();
    f = Apri("CODICEPRESTAZIONE", "1", "09:30");
    EXPECT_TRUE(f->EditInf->isReadOnly());
    f->ComboNomeInfortunistica->setCurrentIndex(f->ComboNomeInfortunistica->findText("INAIL"));
    // Changing the index from code does not emit the combo box's activated signal as a user's
    // choice does, so the handler is called directly.
    f->ComboNomeInfortunisticaSelect();
    // With AbilitaCodiceInf the code field is read-only and follows the chosen insurer: INAIL
    // brings IN, which replaces the stored VE.
    EXPECT_EQ(f->EditInf->text(), "IN");
    f->ButtonRiporta->click();
    EXPECT_EQ(Colonna("NOMEINFORTUNISTICA", "09:30"), "INAIL");
    EXPECT_EQ(Colonna("INF", "09:30"), "IN");
}

// A client code and a name that do not belong together are questioned on saving, even though C1
// itself exists. No leaves the dialog open, Yes closes it without touching the row.
TEST_F(InsRapTest, NomeDiversoDallaAnagrafica)
{
    ApriContesto();
    auto f = Apri("COGNOMENOME", "1", "09:30");
    f->EditCognomeNome->setText("ROSSI ANNA MARIA");
    // The carriage returns, tabs and quotes are part of the expected text.
    const QString domanda = "Attenzione\rNon è presente in anagrafica questo cliente:\rCodice \t\t\"C1\"\rNominativo "
                            "\t\"ROSSI ANNA MARIA\"\r\rChiudo senza aggiornare?";
    copione->Messaggio(domanda, mrNo);
    f->ButtonRiporta->click();
    EXPECT_TRUE(f->isVisible());
    copione->Messaggio(domanda, mrYes);
    f->ButtonRiporta->click();
    EXPECT_EQ(f->result(), int(mrCancel));
    EXPECT_EQ(Colonna("COGNOMENOME", "09:30"), "ROSSI ANNA");
}

// A name typed with an apostrophe matches the stored acute accent and is stored with it.
TEST_F(InsRapTest, ApostrofiNeiNomi)
{
    ApriContesto();
    auto f = Apri("COGNOMENOME", "1", "10:00");
    // On opening, the field shows the row's text as stored, with the acute accent.
    EXPECT_EQ(f->EditCognomeNome->text(), "D´ANGELO LUCA");
    f->EditCognomeNome->clear();
    QTest::keyClicks(f->EditCognomeNome, "d'ang");
    Invio(f->EditCognomeNome);
    EXPECT_EQ(f->EditCodiceCliente->text(), "C2");
    // Taken from the client list, the same name appears with a plain apostrophe. The two forms
    // must count as equal, or the check of code against name on saving would refuse this client.
    EXPECT_EQ(f->EditCognomeNome->text(), "D'ANGELO LUCA");
    f->EditNote->setText("l'altra");
    f->ButtonRiporta->click();
    EXPECT_EQ(f->result(), int(mrOk));
    EXPECT_EQ(Colonna("COGNOMENOME", "10:00"), "D´ANGELO LUCA");
    // The conversion covers the notes as well as the name.
    EXPECT_EQ(Colonna("NOTE", "10:00"), "l´altra");
}

// Taking a client also brings its classifications into the notes and its insurer into the combo
// box, depending on the five settings below.
TEST_F(InsRapTest, ClienteConClassificazioniEInfortunistica)
{
    Imposta("RiportaClass1InAge", "1");
    Imposta("RiportaClass2InAge", "1");
    Imposta("AbilitaNote1", "1");
    Imposta("OpzioneInfortunistica", "1");
    Imposta("CollInfortunistica", "1");
    ApriContesto();
    auto f = Apri("CODICECLIENTE", "1", "09:00");
    f->EditNote->setText("prima");
    // The number makes the insurance panel appear, just as the button's input box would.
    f->EditNCicloTerapia->setText("1");
    // the panel appearing took the current client's insurer; taking the client takes it again
    EXPECT_EQ(f->ComboNomeInfortunistica->currentText(), "GENERALI");
    // Moves the selection away from GENERALI, so that the check after Enter proves the insurer was
    // set again and did not simply stay there.
    f->ComboNomeInfortunistica->setCurrentIndex(0);
    QTest::keyClicks(f->EditCodiceCliente, "C1");
    Invio(f->EditCodiceCliente);
    // The first classification is put before the text already typed, which is kept. The second
    // note receives both, because RiportaClass2InAge is on as well.
    EXPECT_EQ(f->EditNote->text(), "SPORTIVO prima");
    EXPECT_EQ(f->EditNote1->text(), "SPORTIVO ADULTO");
    EXPECT_EQ(f->ComboNomeInfortunistica->currentText(), "GENERALI");
    f->ButtonRiporta->click();
    EXPECT_EQ(Colonna("NOTE1", "09:00"), "SPORTIVO ADULTO");
    EXPECT_EQ(Colonna("NOMEINFORTUNISTICA", "09:00"), "GENERALI");
}

// The search by tax code replaces the list with the clients that have it, until the user types in
// a search field again.
TEST_F(InsRapTest, RicercaPerCodiceFiscale)
{
    ApriContesto();
    auto f = Apri("CODICECLIENTE", "1", "09:00");
    EXPECT_EQ(f->ModelloClientiCli->rowCount(), 2);
    // An empty answer is refused with a notice, and no filter is set.
    copione->Input("Codice fiscale:", "");
    copione->Messaggio("Indicare un codice fiscale");
    f->ButtonCF->click();
    copione->Input("Codice fiscale:", "rssnna80a41h501x");
    f->ButtonCF->click();
    // The code is turned to upper case before the search, to match the way it is stored.
    EXPECT_EQ(f->RicercaCF(), "RSSNNA80A41H501X");
    EXPECT_EQ(f->ModelloClientiCli->rowCount(), 1);
    // typing drops the filter
    QTest::keyClicks(f->EditCodiceCliente, "C");
    EXPECT_EQ(f->RicercaCF(), "");
    Invio(f->EditCodiceCliente);
    // Both C1 and C2 contain the typed "C", so the full list is back; with the filter still on
    // there would be one row.
    EXPECT_EQ(f->ModelloClientiCli->rowCount(), 2);
}

TEST_F(InsRapTest, TelefonoTroppoLungo)
{
    ApriContesto();
    auto f = Apri("CODICEPRESTAZIONE", "1", "09:00");
    // One character more than the limit. The field accepts a text set from code at full length, so
    // it is the save that has to catch it, before anything is written.
    f->EditTelefono->setText(QString(31, QLatin1Char('1')));
    copione->Messaggio("Attenzione: accorciare il testo nel campo Telefono (max 30 caratteri)");
    f->ButtonRiporta->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->focusWidget(), f->EditTelefono);
}

// F5 opens the registry on the current client, F6 on a new one. The hook stands in for the
// registry window and records what the form asked of it.
TEST_F(InsRapTest, RegistroClientiF5EF6)
{
    ApriContesto();
    std::vector<RichiestaRegistroClienti> richieste;
    // Returns nothing but the code, so the name and the telephone checked below must have been
    // looked up by the form itself. The lambda refers to the local vector, which is why TearDown
    // removes the hook.
    RegistroClienti() = [&](QWidget *, TDataModuleCuravelF **, const RichiestaRegistroClienti &r, ClienteScelto &s) {
        richieste.push_back(r);
        s.codice = "C2";
        return true;
    };
    auto f = Apri("NOTE", "1", "09:30");
    QTest::keyClick(f->EditNote, Qt::Key_F5);
    // Asserted rather than expected, because the lines below index the vector.
    ASSERT_EQ(richieste.size(), 1u);
    EXPECT_EQ(richieste[0].codice, "C1");
    EXPECT_FALSE(richieste[0].nuovo);
    EXPECT_EQ(f->EditCodiceCliente->text(), "C2");
    EXPECT_EQ(f->EditCognomeNome->text(), "D'ANGELO LUCA");
    EXPECT_EQ(f->EditTelefono->text(), "333");

    f->EditCognomeNome->setText("NUOVO PAZIENTE");
    QTest::keyClick(f->EditNote, Qt::Key_F6);
    ASSERT_EQ(richieste.size(), 2u);
    EXPECT_TRUE(richieste[1].nuovo);
    EXPECT_EQ(richieste[1].nome, "NUOVO PAZIENTE");
    // The telephone still comes from C2, taken by F5 just before: the request carries what the
    // fields show at that moment, not what the row held on opening.
    EXPECT_EQ(richieste[1].telefono, "333");
}

// A client the registry has just saved (F6, a new one), in a transaction of
// its own after the agenda's snapshot began: found and taken, with its phone.
TEST_F(InsRapTest, ClienteNuovoDalRegistroPreso)
{
    ApriContesto();
    RegistroClienti() = [this](QWidget *, TDataModuleCuravelF **, const RichiestaRegistroClienti &r, ClienteScelto &s) {
        // Runs while the form is already open, so the client is missing from the list the form
        // first loaded.
        inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC, TELEFONO) VALUES ('C9', '" + r.nome + "', '0655')");
        s.codice = "C9";
        return true;
    };
    auto f = Apri("NOTE", "1", "09:30");
    f->EditCognomeNome->setText("NUOVO PAZIENTE");
    QTest::keyClick(f->EditNote, Qt::Key_F6);
    EXPECT_EQ(f->EditCodiceCliente->text(), "C9");
    EXPECT_EQ(f->EditCognomeNome->text(), "NUOVO PAZIENTE");
    // The row held 0612345 for the client before. The new number exists only in the record just
    // inserted, so it proves that the form read that record.
    EXPECT_EQ(f->EditTelefono->text(), "0655");
}

// The dialog releases the agenda's lock right before its write: afterwards another workstation can take it.
TEST_F(InsRapTest, RilascioDelLock)
{
    ApriContesto();
    // Sets the column to its own value: the data do not change, but the statement needs the write
    // lock on the row, which makes it a probe for whether someone else holds it.
    const QString lock = "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=1 AND ORA='09:00' AND CODICESTANZA=0";
    // The lock is taken through the data module before the dialog opens, as the agenda would, and
    // the next line makes sure it really keeps another connection out. Without that proof the
    // final check would mean nothing.
    ASSERT_TRUE(MostraEsito(dm->CheckLock(Blocco::AgeRig, {"1", "09:00", "0"}, true)));
    EXPECT_THROW(LockEsterno(inst.archivio, lock), std::runtime_error);
    auto f = Apri("CODICEPRESTAZIONE", "1", "09:00");
    f->EditPrestaz->setText("ECO");
    f->ButtonRiporta->click();
    ASSERT_EQ(f->result(), int(mrOk));
    EXPECT_EQ(Colonna("CODICEPRESTAZIONE", "09:00"), "ECO");
    EXPECT_NO_THROW(LockEsterno(inst.archivio, lock));
}

} // namespace

namespace {

// The alternative company's archive beside the practice's: searched together in mode "M".
TEST_F(InsRapTest, ArchivioAlternativo)
{
    const QString alt = inst.dir.filePath("alternativo.fdb");
    CreaDatabase(alt, SchemiArchivio());
    {
        // A connection of its own, limited to this block: query, transaction and database are
        // destroyed in reverse order before the form's second connection opens the same file.
        IBDatabase db;
        db.DatabaseName = alt;
        db.Open();
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        // The codes are picked for the search by "1" further down: A1 and C10 contain it, A2 does
        // not.
        for (const char *s : {"INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('A1', 'VERDI PIA')",
                              "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('A2', 'VERDI UGO')",
                              "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C10', 'BIANCHI ADA')"}) {
            q.SQL = {QString::fromUtf8(s)};
            q.ExecSQL();
        }
        tr.Commit();
    }
    Imposta("AbilitaArchiviAlt", "1");
    Imposta("ModalitaRicercaClienti", "M");
    ApriContesto();
    // This connection belongs to the context's data module, so it can only be pointed at the file
    // after ApriContesto, and it must be open before the form searches both archives.
    IBDatabase *db2 = dm->TabX()->IBDatabase2();
    db2->DatabaseName = alt;
    db2->Open();

    auto f = Apri("CODICECLIENTE", "1", "09:00");
    EXPECT_EQ(f->NotebookGriglie->currentWidget(), f->PaginaClienti2);
    EXPECT_TRUE(f->ButtonModalitaRicerca->isVisible());
    // The button is labelled with the mode a click would lead to, not with the present one: both
    // archives are being searched while it offers the single search.
    EXPECT_EQ(f->ButtonModalitaRicerca->text(), "Ric. Sing.");
    EXPECT_EQ(f->ModelloClientiCli2_1->rowCount(), 2);
    EXPECT_EQ(f->ModelloClientiCli2_2->rowCount(), 3);

    // both lists follow the typed code
    QTest::keyClicks(f->EditCodiceCliente, "1");
    Invio(f->EditCodiceCliente);
    // The typed text may be anywhere in the code: "1" leaves A1 and C10 here. In the practice's
    // own list it leaves C1, and that is the client Enter takes.
    EXPECT_EQ(f->ModelloClientiCli2_2->rowCount(), 2);
    EXPECT_EQ(f->EditCodiceCliente->text(), "C1");

    f->ButtonModalitaRicerca->click();
    EXPECT_EQ(f->ButtonModalitaRicerca->text(), "Ric. Mult.");
    EXPECT_EQ(f->NotebookGriglie->currentWidget(), f->PaginaClienti);
    // The mode is stored at the click, so cancelling the dialog afterwards does not bring the old
    // one back.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='ModalitaRicercaClienti'").toString(), "S");
    f->ButtonAnnulla->click();
    EXPECT_EQ(f->result(), int(mrCancel));
    // situation 92 is stored for the alternative grid
    EXPECT_GT(conta("SELECT * FROM STOASP1 WHERE CODICESITUAZIONE=92"), 0);
}

} // namespace

namespace {
// Typing into a field with a limit stops at the limit; a longer text read
// from the row is shown whole and may still be shortened.
TEST_F(InsRapTest, LimitiDeiCampiMentreSiScrive)
{
    ApriContesto();
    auto f = Apri("NOTE", "1", "09:00");
    f->EditNote->setFocus();
    // Five characters more than the 40 allowed; the surplus ones are dropped and the first 40
    // stay.
    QTest::keyClicks(f->EditNote, QString(45, QLatin1Char('n')));
    EXPECT_EQ(f->EditNote->text(), QString(40, QLatin1Char('n')));
    QTest::keyClicks(f->EditPC, "ABC");
    EXPECT_EQ(f->EditPC->text(), "AB");

    // QLineEdit's own maxLength would cut this text to 40 when it is set, and saving the row would
    // then shorten a note nobody touched.
    f->EditNote->setText(QString(50, QLatin1Char('x')));
    QTest::keyClicks(f->EditNote, "y"); // typed right after the row's text was set
    EXPECT_EQ(f->EditNote->text(), QString(50, QLatin1Char('x')));
    // Moves the cursor to the end without selecting, so that Backspace removes a single character.
    f->EditNote->end(false);
    QTest::keyClick(f->EditNote, Qt::Key_Backspace);
    EXPECT_EQ(f->EditNote->text(), QString(49, QLatin1Char('x')));
    QTest::keyClicks(f->EditNote, "y");
    // After the deletion the text has 49 characters, still over 40, so typing stays blocked until
    // it is short enough.
    EXPECT_EQ(f->EditNote->text(), QString(49, QLatin1Char('x')));
}

// Tab goes from field to field: the captions beside the fields only move the
// focus to their field and are never a stop; each field reached starts its search.
TEST_F(InsRapTest, TabDaCampoACampo)
{
    // Makes the second note visible, so that it takes its place in the tab order.
    Imposta("AbilitaNote1", "1");
    ApriContesto();
    auto f = Apri("CODICEPRESTAZIONE", "1", "09:00");
    f->activateWindow();
    // Qt moves the keyboard focus reliably only in an active window, so the test waits for that
    // before it sends Tab.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    ASSERT_EQ(f->focusWidget(), f->EditPrestaz);
    const std::pair<QLineEdit *, QWidget *> avanti[] = {
        {f->EditPC, f->PaginaPrestazioni},     {f->EditCodiceCliente, f->PaginaClienti},
        {f->EditIncompleti, f->PaginaClienti}, {f->EditCognomeNome, f->PaginaClienti},
        {f->EditNote, f->PaginaClienti},       {f->EditNote1, f->PaginaClienti},
    };
    for (auto [campo, pagina] : avanti) {
        QTest::keyClick(f->focusWidget(), Qt::Key_Tab);
        // A wrong stop would shift the ones after it as well, so the test ends at the first.
        ASSERT_EQ(f->focusWidget(), campo) << f->focusWidget()->objectName().toStdString();
        EXPECT_EQ(f->NotebookGriglie->currentWidget(), pagina) << campo->objectName().toStdString();
    }
    f->EditPrestaz->setFocus();
    QTest::keyClick(f->EditPrestaz, Qt::Key_Backtab);
    // The previous stop is the room field, not a caption button.
    EXPECT_EQ(f->focusWidget(), f->EditStanza);
    for (QPushButton *b :
         {f->ButtonPrestaz, f->ButtonPC, f->ButtonCodiceCliente, f->ButtonCognomeNome, f->ButtonNote, f->ButtonNote1})
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();

    // a caption clicked still leads to its field and its search
    QTest::mouseClick(f->ButtonCognomeNome, Qt::LeftButton);
    EXPECT_EQ(f->focusWidget(), f->EditCognomeNome);
    EXPECT_EQ(f->NotebookGriglie->currentWidget(), f->PaginaClienti);
    QTest::mouseClick(f->ButtonPrestaz, Qt::LeftButton);
    EXPECT_EQ(f->focusWidget(), f->EditPrestaz);
    EXPECT_EQ(f->NotebookGriglie->currentWidget(), f->PaginaPrestazioni);
}

// A save that fails leaves no history row behind: the history and the
// change of the row are committed together or not at all.
TEST_F(InsRapTest, SalvataggioFallitoNonLasciaStorico)
{
    Imposta("AbStoricoAge", "1");
    inst.SQLArchivio("CREATE EXCEPTION E_PROVA 'riga bloccata'");
    // Makes each update of an agenda row fail inside the database, while inserts into STOAGE still
    // work. A history row written and committed on its own would therefore remain, and the count
    // below would find it.
    inst.SQLArchivio("CREATE TRIGGER T_PROVA FOR AGERIG BEFORE UPDATE AS BEGIN EXCEPTION E_PROVA; END");
    ApriContesto();
    auto f = Apri("NOTE", "1", "09:30");
    f->EditNote->setText("altro");
    copione->MessaggioCon("Errore interno durante il salvataggio dei dati");
    f->ButtonRiporta->click();
    EXPECT_TRUE(f->isVisible());
    VerificaCopione();
    f.reset();
    EXPECT_EQ(conta("SELECT * FROM STOAGE"), 0);
    EXPECT_EQ(Colonna("NOTE", "09:30"), "controllo==");
}
// The arrows of the name field move the client list and Enter takes the highlighted
// row; what the notes took from a client leaves when another client is taken.
TEST_F(InsRapTest, FrecceNellaListaClientiENoteDelClienteLasciato)
{
    Imposta("OpzioneInfortunistica", "1");
    Imposta("RiportaClass1InAge", "1");
    Imposta("AbilitaNote1", "1");
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C3', 'DE ROSSI MARIO')");
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C4', 'ROSSINI LUIGI')");
    ApriContesto();
    auto f = Apri("COGNOMENOME", "1", "09:00");
    f->EditNote->setText("prima");
    // DE ROSSI MARIO, ROSSI ANNA, ROSSINI LUIGI
    QTest::keyClicks(f->EditCognomeNome, "ross");
    // Counting from row 0, the keys go to 1, to 2 and back to 1, which is ROSSI ANNA. The first
    // arrow comes while the search may still be pending, and it must move within the filtered
    // list.
    QTest::keyClick(f->EditCognomeNome, Qt::Key_Down);
    QTest::keyClick(f->EditCognomeNome, Qt::Key_Down);
    QTest::keyClick(f->EditCognomeNome, Qt::Key_Up);
    Invio(f->EditCognomeNome);
    EXPECT_EQ(f->EditCodiceCliente->text(), "C1");
    EXPECT_EQ(f->EditNote->text(), "SPORTIVO prima");
    EXPECT_EQ(f->EditNote1->text(), "SPORTIVO");

    f->EditCognomeNome->clear();
    QTest::keyClicks(f->EditCognomeNome, "ross");
    QTest::keyClick(f->EditCognomeNome, Qt::Key_Down);
    QTest::keyClick(f->EditCognomeNome, Qt::Key_Down);
    QTest::keyClick(f->EditCognomeNome, Qt::Key_Down); // past the last row: stays there
    Invio(f->EditCognomeNome);
    EXPECT_EQ(f->EditCodiceCliente->text(), "C4");
    EXPECT_EQ(f->EditCognomeNome->text(), "ROSSINI LUIGI");
    // ROSSINI LUIGI has no classification. The SPORTIVO that came with the client before is taken
    // out again, and the text typed by the user remains.
    EXPECT_EQ(f->EditNote->text(), "prima");
    EXPECT_EQ(f->EditNote1->text(), "");
    f->ButtonRiporta->click();
    EXPECT_EQ(Colonna("CODICECLIENTE", "09:00"), "C4");
    EXPECT_EQ(Colonna("NOTE", "09:00"), "prima");
    // The second note held only the classification, so it is empty once that is removed and is
    // stored as NULL.
    EXPECT_EQ(Colonna("NOTE1", "09:00"), Cancellato);
}

// The data above the clients list are one client's, the list's current one,
// at every step of a search by name; the code field keeps the client taken
// until another is taken (the save checks the pair).
TEST_F(InsRapTest, DatiSopraLaListaDiUnSoloCliente)
{
    inst.SQLArchivio("UPDATE CLIENTI SET INDIRIZZO='Via Roma 1', CITTA='VICENZA' WHERE CODICE='C1'");
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CITTA) VALUES ('C3', 'DE ROSSI MARIO', "
                     "'Via San Marco 21', 'BASSANO')");
    ApriContesto();
    auto f = Apri("COGNOMENOME", "1", "09:30");
    // Puts the code field before the slash and the four labels after it, so one comparison shows
    // whether the client taken and the client displayed are the same.
    auto pannello = [&] {
        QStringList v;
        for (const char *n : {"StaticCODICE", "StaticRAGSOC", "StaticINDIRIZZO", "StaticCITTA"})
            v << f->findChild<QLabel *>(QString::fromLatin1(n))->text();
        return f->EditCodiceCliente->text() + " / " + v.join('|');
    };
    const QString anna = "ROSSI ANNA|Via Roma 1|VICENZA", mario = "DE ROSSI MARIO|Via San Marco 21|BASSANO";
    EXPECT_EQ(pannello(), "C1 / C1|" + anna);
    f->EditCognomeNome->clear();
    QTest::keyClicks(f->EditCognomeNome, "ross");
    // Runs the pending search directly instead of waiting for the timer.
    f->TimerClientiTimer();
    // The search moved the list to its first match, C3, and the labels follow as a group. The code
    // field still says C1, since nobody has been taken yet.
    EXPECT_EQ(pannello(), "C1 / C3|" + mario);
    QTest::keyClick(f->EditCognomeNome, Qt::Key_Down);
    EXPECT_EQ(pannello(), "C1 / C1|" + anna);
    QTest::keyClick(f->EditCognomeNome, Qt::Key_Up);
    Invio(f->EditCognomeNome);
    EXPECT_EQ(pannello(), "C3 / C3|" + mario);
    // The search runs once more after the client was taken and must not move the labels or change
    // the name.
    f->TimerClientiTimer();
    EXPECT_EQ(pannello(), "C3 / C3|" + mario);
    EXPECT_EQ(f->EditCognomeNome->text(), "DE ROSSI MARIO");
}

} // namespace

namespace {

// A client booked by code from the keyboard: the code typed, then Tab (to the
// fields after it) or nothing, then Alt+R. Leaving the code field, or
// "Riporta" from it, takes the client of that exact code, as Enter would; the
// data above the list stay that client's, its name searched among others that
// hold it. A code no client has exactly is taken by nobody.
TEST_F(InsRapTest, ClientePerCodiceDallaTastiera)
{
    // DE ROSSI ANNA contains "ROSSI ANNA" and sorts before it. When C1 is taken and its name is
    // then searched, this client comes first in the list, and the form must still stay on C1.
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C3', 'DE ROSSI ANNA')");
    const struct {
        const char *ora, *codice;
        int tab;
        const char *nome;    // taken with the code; nullptr: nobody
        const char *domanda; // asked by Alt+R; nullptr: saved
    } casi[] = {
        {"11:00", "C1", 2, "ROSSI ANNA", nullptr},
        {"11:30", "c1", 0, "ROSSI ANNA", nullptr},
        {"12:00", "C2", 1, "D'ANGELO LUCA", nullptr},
        {"12:30", "C", 2, nullptr, "Attenzione: codice cliente inesistente.\r\nChiudo senza aggiornare?"},
    };
    // Each case gets a free row of its own, so a saved one does not affect the next.
    for (const auto &c : casi)
        inst.SQLArchivio(QStringLiteral("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '%1', 0, "
                                        "'2024-03-04')")
                             .arg(QString::fromLatin1(c.ora)));
    ApriContesto();
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.codice) + " tab " + std::to_string(c.tab));
        const QString ora = QString::fromLatin1(c.ora), codice = QString::fromLatin1(c.codice).toUpper();
        auto f = Apri("CODICECLIENTE", "1", ora);
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        ASSERT_EQ(f->focusWidget(), f->EditCodiceCliente);
        QTest::keyClicks(f->EditCodiceCliente, QString::fromLatin1(c.codice));
        // One Tab leaves the code field for EditIncompleti, two reach the name. With none, the
        // focus is still in the code field when Alt+R is pressed.
        for (int i = 0; i < c.tab; ++i)
            QTest::keyClick(f->focusWidget(), Qt::Key_Tab);
        if (c.tab == 2) {
            ASSERT_EQ(f->focusWidget(), f->EditCognomeNome);
            // the search of the name the code brought, and of any name that holds it
            if (f->TimerClienti->isActive())
                f->TimerClientiTimer();
        }
        // With no Tab the code has not been taken yet; that happens during the save, so only the
        // stored row can show it.
        if (c.nome && c.tab > 0) {
            EXPECT_EQ(f->EditCodiceCliente->text(), codice);
            EXPECT_EQ(f->EditCognomeNome->text(), QString::fromUtf8(c.nome));
            EXPECT_EQ(f->findChild<QLabel *>("StaticCODICE")->text(), codice);
        }
        if (c.domanda)
            copione->Messaggio(QString::fromUtf8(c.domanda), mrNo);
        QTest::keyClick(f->focusWidget(), Qt::Key_R, Qt::AltModifier);
        // the shortcut's click comes a moment later
        if (c.domanda) {
            // Waits until the scripted question has been asked and answered; checking isVisible at
            // once would pass even if the shortcut had done nothing.
            EXPECT_TRUE(QTest::qWaitFor([&] { return copione->Esaurito(); }));
            EXPECT_TRUE(f->isVisible());
            // "C" is part of the codes C1, C2 and C3 but equals none of them, so no client's name
            // may be filled in.
            EXPECT_EQ(f->EditCognomeNome->text(), "");
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !f->isVisible(); }));
            EXPECT_EQ(f->result(), int(mrOk));
            EXPECT_EQ(Colonna("CODICECLIENTE", ora), codice);
            // The form shows the name with a plain apostrophe while the archive holds the acute
            // accent, so the expected text is converted first.
            EXPECT_EQ(Colonna("COGNOMENOME", ora), QString::fromUtf8(c.nome).replace('\'', QString::fromUtf8("´")));
        }
        VerificaCopione();
    }
}

} // namespace
