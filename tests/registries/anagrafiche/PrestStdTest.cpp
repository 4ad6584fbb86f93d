// The standard services catalogue and the dental symbol picker, driven as a
// user would on a real archive.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/DisegnoDenti.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "platform/Formati.h"
#include "platform/Importo.h"
#include "registries/PrestStdForm.h"
#include "registries/SimboloForm.h"

// C linkage leaves the parameter types out of the linker's check, so this declaration has to be
// kept in step with the definition by hand. Voce is the test that goes through it.
extern "C" int ShowPrestStdFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

// Insertion and duplication must refuse a taken code with the same words, so NuovoEMemorizza and
// Duplica share this text.
const QString AvvisoEsistente = "Attenzione: esiste già una prestazione standard con il codice inserito";
// Asked when a save would change the net price of a ticked service. The tests answer mrNo to see
// that nothing is stored and mrYes to see the price lists recalculated.
const QString DomandaRicalcolo =
    "Attenzione: è stato modificato il prezzo fisso della prestazione.\r\nEffettuare l'aggiornamento delle "
    "percentuali delle prestazioni dei profesionisti?\r\n(Se non si effettua l'aggiornamento le modifiche non "
    "verranno salvate)";

// Each test starts from the rows of SetUp, adds its settings if it needs any, and then calls
// apri(). Dialog replies are queued on copione before the action that raises them, and
// VerificaCopione() follows to check the script.
class Prestazioni : public ConContesto {
protected:
    // Stays null in the tests that never call apri(): SelezioneSimbolo builds the picker alone,
    // and Voce lets the entry function create the window.
    std::unique_ptr<TPrestStdForm> f;

    // Fills the archive but opens neither context nor form, which leaves a test room to store
    // settings before the form is built.
    void SetUp() override
    {
        // The figures are chosen for the percentage tests: VISORT has base price 100 and net 40,
        // so (100 - 40) / 100 gives 60. P1 has a price, P2 a price of 0 and P3 a NULL price, which
        // covers the divisions that cannot be made. The P1 row for ECG must survive every
        // recalculation of VISORT.
        for (const char *s : {
                 "INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('VISITE', 'Visite specialistiche')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DATAULTIMOAGGIORNAMENTO, DESCRIZIONEPRESTAZIONE, "
                 "GRUPPOPRESTAZIONE, PREZZOBASE, PREZZO2, PREZZO3, PERCENTUALESTANDARD, SIMBOLO, PERCTEMPOSTRUTTTEO) "
                 "VALUES ('VISORT', '2024-03-05', 'Visita ortopedica', 'VISITE', 100, 1, 40, 30, 'C1,OC', 7)",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DATAULTIMOAGGIORNAMENTO, DESCRIZIONEPRESTAZIONE, "
                 "PREZZOBASE) "
                 "VALUES ('ECG', '2024-05-06', 'Elettrocardiogramma', 50)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO, PERCENTUALE) "
                 "VALUES ('P1', 'VISORT', 100, 60)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO, PERCENTUALE) "
                 "VALUES ('P2', 'VISORT', 0, 60)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PERCENTUALE) VALUES ('P3', 'VISORT', "
                 "60)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO, PERCENTUALE) "
                 "VALUES ('P1', 'ECG', 50, 20)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    // The form goes first because it was built on the context's data module, which the base class
    // may then take down. The drawing hook is global and SimboliEAnteprima leaves in it a lambda
    // that refers to a local vector, so it must be emptied before another test draws.
    void TearDown() override
    {
        f.reset();
        DisegnatoreDenti() = nullptr;
        ConContesto::TearDown();
    }
    // Call it before apri(), as the tests do, so that the form finds the setting when it is built.
    // Both arguments are pasted into the SQL text, so they must not contain an apostrophe.
    void impostazione(const QString &nome, const QString &valore)
    {
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '" + nome +
                         "', '" + valore + "')");
    }
    // The context must exist first, since the form's constructor takes its data module.
    void apri()
    {
        ApriContesto();
        f = std::make_unique<TPrestStdForm>(nullptr, contesto->CellaDataModule);
    }
    // A failed ASSERT_TRUE leaves this helper but not the calling test, which goes on with
    // whatever record was current.
    void su(const QString &codice) { ASSERT_TRUE(f->Localizza("CODICEPRESTAZIONE", codice)) << codice.toStdString(); }
    // Asks the archive file instead of the form's own query, so it tells what was stored and not
    // what the page shows. The column name is pasted into the SQL because a parameter can carry
    // only a value; this also lets a caller pass an expression such as a CAST.
    QVariant campo(const QString &colonna, const QString &codice)
    {
        const auto r =
            SQLSuFile(inst.archivio, "SELECT " + colonna + " FROM PRESTSTD WHERE CODICEPRESTAZIONE=?", {{codice}});
        // A missing row gives an invalid QVariant, whose isNull() is true just like that of a NULL
        // column. A check for NULL therefore proves something only if the row is known to exist.
        return r.isEmpty() ? QVariant() : r.front().front();
    }
    // The price list row must exist, because front() is taken without looking for an empty result.
    // A NULL percentage reads as 0.
    double percentuale(const QString &professionista, const QString &prestazione = "VISORT")
    {
        return SQLSuFile(inst.archivio,
                         "SELECT PERCENTUALE FROM PRESTAZ WHERE CODICEPROFESSIONISTA=? AND CODICEPRESTAZIONE=?",
                         {{professionista, prestazione}})
            .front()
            .front()
            .toDouble();
    }
    // The reply is queued before the click because the prompt is answered while click() is still
    // running. With a valid code the form is left in the Inserimento state.
    void nuovo(const QString &codice)
    {
        copione->Input("Inserimento codice", codice);
        Parte<QPushButton>(f, "ButtonNuovo")->click();
    }
    QStringList codiciLista()
    {
        QStringList l;
        TModelloQuery *m = f->GridPrestStd->Modello();
        // The model hands over its rows in batches and rowCount() counts those already fetched, so
        // everything is fetched before the codes are read. They come back in the order of the
        // grid.
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, m->ColonnaPerNome("CODICEPRESTAZIONE"))).toString();
        return l;
    }
};

} // namespace

// Typed codes: an existing one is shown and refused, an apostrophe is stored
// as "´", case and blanks are kept; Annulla takes the key row back; a full
// save with typed points turned into commas, then every field emptied.
TEST_F(Prestazioni, NuovoEMemorizza)
{
    apri();
    su("VISORT");
    // VISORT is the current record here, so finding ECG current afterwards shows that the refusal
    // moved the form to the existing service.
    copione->Input("Inserimento codice", "ECG").Messaggio(AvvisoEsistente);
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    VerificaCopione();
    EXPECT_EQ(Parte<IBQuery>(f, "QueryPrestStd")->FieldByName("CODICEPRESTAZIONE").AsString(), "ECG");
    EXPECT_EQ(conta("SELECT * FROM PRESTSTD"), 2);
    // Eleven characters, one more than the limit.
    copione->Input("Inserimento codice", "ABCDEFGHIJK")
        .Messaggio("Attenzione: il codice prestazione non deve superare i 10 caratteri di lunghezza");
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    VerificaCopione();

    nuovo("o'ne x");
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    // The row is already in the table although nothing has been saved: the insertion stores the
    // key and today's date at once, and the rest follows with Memorizza. That is why Annulla has
    // to remove a row.
    EXPECT_EQ(campo("CODICEPRESTAZIONE", "o´ne x").toString(), "o´ne x");
    EXPECT_EQ(campo("DATAULTIMOAGGIORNAMENTO", "o´ne x").toDate(), QDate::currentDate());
    EXPECT_EQ(f->EditUltAgg2->text(), FormatiLibreria().DateToStr(QDate::currentDate()));
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    EXPECT_EQ(conta("SELECT * FROM PRESTSTD"), 2);

    nuovo("O'NE");
    f->EditDescrizione2->setText("Visita d'urgenza");
    f->EditGruppo2->setText("VISITE");
    // The point becomes a comma while keys are typed, so this field needs real key events; PREZZO2
    // below is set directly and already carries its comma.
    QTest::keyClicks(f->EditPrezzoBase2, "12.5");
    EXPECT_EQ(f->EditPrezzoBase2->text(), "12,5");
    QTest::keyClicks(f->EditNumSedute2, "3");
    QTest::keyClicks(f->EditTempoTot2, "45");
    f->EditPrezzo22->setText("7,25");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    // The apostrophe is replaced in the description as well as in the code.
    EXPECT_EQ(campo("DESCRIZIONEPRESTAZIONE", "O´NE").toString(), "Visita d´urgenza");
    EXPECT_DOUBLE_EQ(campo("PREZZOBASE", "O´NE").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(campo("PREZZO2", "O´NE").toDouble(), 7.25);
    EXPECT_EQ(campo("NUMEROSEDUTE", "O´NE").toInt(), 3);
    EXPECT_EQ(campo("TEMPOTOTALEPRESTAZIONE", "O´NE").toInt(), 45);
    EXPECT_EQ(f->EditDescrGruppo1->text(), "Visite specialistiche");

    // every field emptied: NULL, and today in the date
    su("VISORT");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->EditPrezzoBase2->text(), "100");
    // Read-only fields are skipped because a user could not empty them.
    for (QLineEdit *e : Parte<QWidget>(f, "FramePrestStdEdit2")->findChildren<QLineEdit *>())
        if (!e->isReadOnly())
            e->clear();
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    for (const char *c : {"DESCRIZIONEPRESTAZIONE", "GRUPPOPRESTAZIONE", "PREZZOBASE", "PREZZO2", "PREZZO3",
                          "PERCENTUALESTANDARD", "SIMBOLO", "NUMEROSEDUTE"})
        EXPECT_TRUE(campo(c, "VISORT").isNull()) << c;
    // The seeded date was 2024-03-05, so an emptied date is replaced by today's and not stored as
    // NULL.
    EXPECT_EQ(campo("DATAULTIMOAGGIORNAMENTO", "VISORT").toDate(), QDate::currentDate());
    // the price lists were not touched
    EXPECT_DOUBLE_EQ(percentuale("P1"), 60);
}

// A decimal field is saved as the amount typed and shown again as saved: the
// column holds the typed digits, whatever a double would make of them, and the
// edit page reads them back with the decimals they hold.
TEST_F(Prestazioni, DecimaliSalvatiEsatti)
{
    apri();
    // The three texts are what is typed, what the column holds and what the page shows on
    // reopening. For example 0,1 is stored as 0.10 and comes back as 0,1, while the thousands
    // points of the first case are accepted on input and not shown again.
    struct Caso {
        const char *digitato, *salvato, *mostrato;
    } casi[] = {
        {"1.234.567.890.123,45", "1234567890123.45", "1234567890123,45"},
        {"9999999999999,99", "9999999999999.99", "9999999999999,99"},
        {"0,1", "0.10", "0,1"},
        {"-0,05", "-0.05", "-0,05"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.digitato);
        su("ECG");
        Parte<QPushButton>(f, "ButtonEdit")->click();
        ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
        // Set directly and not typed, because typed points would turn into commas and spoil the
        // thousands separators.
        f->EditPrezzoBase2->setText(QString::fromUtf8(c.digitato));
        f->EditCostoInterno2->setText(QString::fromUtf8(c.digitato));
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        // The cast makes the database itself write out the digits, so no double comes between the
        // column and the comparison.
        for (const char *colonna : {"PREZZOBASE", "COSTOINTERNO"})
            EXPECT_EQ(campo(QStringLiteral("CAST(%1 AS VARCHAR(30))").arg(colonna), "ECG").toString(), c.salvato)
                << colonna;
        Parte<QPushButton>(f, "ButtonEdit")->click();
        EXPECT_EQ(f->EditPrezzoBase2->text(), c.mostrato);
        // Leaves the edit state so that the next round can start again from the same record.
        Parte<QPushButton>(f, "ButtonAnnulla")->click();
    }
}

// The checks of a save, in order, each with its message; the edit page stays.
TEST_F(Prestazioni, ControlliDelSalvataggio)
{
    apri();
    su("ECG");
    // One edit session serves all the cases: a refused save must leave the page open, and the next
    // case relies on it.
    Parte<QPushButton>(f, "ButtonEdit")->click();
    // no number: the registry's warning; a number its column does not hold as
    // it reads (a third decimal, a share beyond 100, a whole number with
    // decimals or beyond INTEGER): what to type
    const QString numero = "Attenzione: impostare un valore numerico valido per \"%1\"";
    // The places are the text as typed, the field's caption and the rule it breaks.
    const QString letto = "Valore \"%1\" non valido per %2: %3";
    // The member pointer picks the field to spoil. "1.5.0" is no number at all and gets the first
    // message, while "150" reads as a number but exceeds 100 and gets the second with its range.
    const struct {
        QLineEdit *TPrestStdForm::*campo;
        const char *valore, *nome;
        QString avviso;
    } casi[] = {
        {&TPrestStdForm::EditCostoInterno2, "x", "Costo interno", numero.arg("Costo interno")},
        {&TPrestStdForm::EditPercStandard2, "1.5.0", "% Standard", numero.arg("% Standard")},
        {&TPrestStdForm::EditPercStandard2, "150", "% Standard",
         letto.arg("150", "% Standard", "sono ammessi valori da 0 a 100")},
        {&TPrestStdForm::EditPunteggio2, "?", "Punteggio", numero.arg("Punteggio")},
        {&TPrestStdForm::EditPrezzoBase2, "1,2,3", "Prezzo Base", numero.arg("Prezzo Base")},
        {&TPrestStdForm::EditPrezzoBase2, "0,125", "Prezzo Base",
         letto.arg("0,125", "Prezzo Base", "sono ammessi al massimo 2 decimali")},
        {&TPrestStdForm::EditPrezzo12, "a", "Prezzo 1", numero.arg("Prezzo 1")},
        {&TPrestStdForm::EditPrezzo22, "b", "Prezzo 2", numero.arg("Prezzo 2")},
        {&TPrestStdForm::EditPrezzo32, "c", "Prezzo 3", numero.arg("Prezzo 3")},
        {&TPrestStdForm::EditNumSedute2, "2,5", "Num.Sedute",
         letto.arg("2,5", "Num.Sedute", "sono ammessi solo numeri interi")},
        {&TPrestStdForm::EditTPersMed2, "d", "T.Pers.Med.", numero.arg("T.Pers.Med.")},
        {&TPrestStdForm::EditTPersNonMed2, "e", "T.Pers.Non M.", numero.arg("T.Pers.Non M.")},
        {&TPrestStdForm::EditTempoTot2, "99999999999", "Tempo Tot.",
         letto.arg("99999999999", "Tempo Tot.", "sono ammessi valori da -2.147.483.648 a 2.147.483.647")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.valore);
        // unique_ptr has no ->* operator, hence the raw pointer.
        QLineEdit *e = f.get()->*c.campo;
        e->setText(c.valore);
        copione->Messaggio(c.avviso);
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
        // Emptied so that this field cannot raise its warning again in the next case.
        e->clear();
    }
    // The numeric fields that were tried are empty by now, so the group is what stops the save.
    f->EditGruppo2->setText("NESSUNO");
    copione->Messaggio("Attenzione: il gruppo impostato è inesistente");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    // The base price was cleared on the page during the cases, yet the row still holds 50: no
    // refused save has written anything.
    EXPECT_DOUBLE_EQ(campo("PREZZOBASE", "ECG").toDouble(), 50);
    f->EditGruppo2->setText("VISITE");
    // The description of the group may appear later than the text, so the event loop is run for up
    // to three seconds until it does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->EditDescrGruppo2->text() == "Visite specialistiche"; }, 3000));
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("GRUPPOPRESTAZIONE", "ECG").toString(), "VISITE");
}

// Fixed prices: a new net of a ticked service goes into every price list of
// the service with the save (Yes) or nothing is saved (No); an empty net
// counts as 0; an unticked service or a new one never touches the lists.
TEST_F(Prestazioni, PrezziFissi)
{
    impostazione("PrezziFissi", "1");
    apri();
    EXPECT_TRUE(f->PrezziFissi);
    // With fixed prices PREZZO2 holds the tick, 1 or 0, so its edit field is hidden. isVisibleTo()
    // is used because the window itself is never shown here.
    EXPECT_FALSE(f->EditPrezzo22->isVisibleTo(f.get()));
    su("VISORT");
    EXPECT_TRUE(f->CheckPrezzoFisso1->isChecked());
    EXPECT_EQ(f->EditPercCalcolata1->text(), "60,00");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_TRUE(f->CheckPrezzoFisso2->isChecked());
    EXPECT_EQ(f->EditPercCalcolata2->text(), "60,00");
    f->EditPrezzo32->setText("50");
    // Recomputed as soon as the net changes: (100 - 50) / 100 is 50.
    EXPECT_EQ(f->EditPercCalcolata2->text(), "50,00");

    copione->Messaggio(DomandaRicalcolo, mrNo);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_DOUBLE_EQ(campo("PREZZO3", "VISORT").toDouble(), 40);
    EXPECT_DOUBLE_EQ(percentuale("P1"), 60);

    // the save fails: the lists stay as they were, committed together or not at all
    inst.SQLArchivio("CREATE EXCEPTION GUASTO 'guasto'");
    // The trigger fails only for this description, so the failure can be switched on from the edit
    // page and off again by restoring the text.
    inst.SQLArchivio("CREATE TRIGGER PRESTSTD_GUASTO FOR PRESTSTD BEFORE UPDATE AS BEGIN "
                     "IF (NEW.DESCRIZIONEPRESTAZIONE = 'guasto') THEN EXCEPTION GUASTO; END");
    f->EditDescrizione2->setText("guasto");
    copione->Messaggio(DomandaRicalcolo, mrYes).Messaggio("Errore interno: impossibile memorizzare le modifiche");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(percentuale("P1"), 60);
    EXPECT_DOUBLE_EQ(percentuale("P2"), 60);

    f->EditDescrizione2->setText("Visita ortopedica");
    Parte<QPushButton>(f, "ButtonEdit")->setFocus();
    // The question comes back because the stored net is still 40 after the refused and the failed
    // save.
    copione->Messaggio(DomandaRicalcolo, mrYes);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_DOUBLE_EQ(campo("PREZZO3", "VISORT").toDouble(), 50);
    EXPECT_DOUBLE_EQ(campo("PREZZO2", "VISORT").toDouble(), 1);
    // P1 gets (100 - 50) / 100, that is 50. P2 and P3 have no price to divide by and get 0 instead
    // of keeping their old 60.
    EXPECT_DOUBLE_EQ(percentuale("P1"), 50);
    EXPECT_DOUBLE_EQ(percentuale("P2"), 0);
    EXPECT_DOUBLE_EQ(percentuale("P3"), 0);
    EXPECT_DOUBLE_EQ(percentuale("P1", "ECG"), 20);

    // an empty net is 0: the professional keeps nothing of the price
    Parte<QPushButton>(f, "ButtonEdit")->click();
    // With a net of 0 the result is (100 - 0) / 100, so 100, while the column itself stays NULL.
    f->EditPrezzo32->clear();
    copione->Messaggio(DomandaRicalcolo, mrYes);
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(percentuale("P1"), 100);
    EXPECT_TRUE(campo("PREZZO3", "VISORT").isNull());

    // unticked: the net changes alone
    Parte<QPushButton>(f, "ButtonEdit")->click();
    // Unticking swaps the calculated percentage for the editable standard one.
    f->CheckPrezzoFisso2->setChecked(false);
    EXPECT_TRUE(f->EditPercStandard2->isVisibleTo(f.get()));
    EXPECT_FALSE(f->EditPercCalcolata2->isVisibleTo(f.get()));
    // No reply is queued, since the question must not appear for an unticked service; the 100 of
    // the previous save has to stay.
    f->EditPrezzo32->setText("70");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(campo("PREZZO2", "VISORT").toDouble(), 0);
    EXPECT_DOUBLE_EQ(percentuale("P1"), 100);

    // a new fixed-price service with base price 0
    nuovo("NUOVA");
    f->CheckPrezzoFisso2->setChecked(true);
    f->EditPrezzo32->setText("30");
    // The base price was left empty, and the percentage shows 0,00 where a division would have no
    // divisor.
    EXPECT_EQ(f->EditPercCalcolata2->text(), "0,00");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(campo("PREZZO2", "NUOVA").toDouble(), 1);
}

// A new net brings every price list to the percentage computed exactly from
// its own price, rounded once to the cent (8,00 with a net of 4,15 is 48,125:
// 48,13, where the same sum through a double gave 48,12); the professionals'
// page computes the same. "% Calcolata" of both frames shows that value.
TEST_F(Prestazioni, PercentualiEsatteDalCostoNetto)
{
    // The second case is 17,40 / 37,12, exactly 46,875, which rounds up to 46,88. The last one has
    // price 0 and gives 0,00. Each net differs from the one saved before it, and the loop counts
    // on this because it expects the question in every round.
    const struct {
        const char *prezzo, *netto, *atteso;
    } casi[] = {
        {"8,00", "4,15", "48,13"}, {"37,12", "19,72", "46,88"}, {"50,00", "50", "0,00"},
        {"80,00", "0", "100,00"},  {"0", "7", "0,00"},
    };
    impostazione("PrezziFissi", "1");
    // One price list per case, T0 to T4, each with the price of its case. SQL wants a decimal
    // point, so the comma is replaced.
    for (size_t i = 0; i < std::size(casi); ++i)
        inst.SQLArchivio("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO, PERCENTUALE) "
                         "VALUES ('T" +
                         QString::number(i) + "', 'VISORT', " + QString::fromUtf8(casi[i].prezzo).replace(',', '.') +
                         ", 60)");
    apri();
    su("VISORT");
    for (size_t i = 0; i < std::size(casi); ++i) {
        const auto &c = casi[i];
        SCOPED_TRACE(std::string(c.prezzo) + " " + c.netto);
        Parte<QPushButton>(f, "ButtonEdit")->click();
        ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
        // The base price is set to the price of the list being checked, so the form and that list
        // must reach the same percentage.
        f->EditPrezzoBase2->setText(QString::fromUtf8(c.prezzo));
        f->EditPrezzo32->setText(QString::fromUtf8(c.netto));
        EXPECT_EQ(f->EditPercCalcolata2->text(), c.atteso);
        copione->Messaggio(DomandaRicalcolo, mrYes);
        Parte<QPushButton>(f, "ButtonMemorizza")->click();
        VerificaCopione();
        ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        // Turned back into text with two decimals, so the stored value is compared with the same
        // string the form shows.
        EXPECT_EQ(Importo::DaDouble(percentuale("T" + QString::number(i))).Formatta(2), c.atteso);
        EXPECT_EQ(f->EditPercCalcolata1->text(), c.atteso);
    }
}

// Duplica copies everything but the symbols and the cost totals, with the source's date.
TEST_F(Prestazioni, Duplica)
{
    apri();
    su("VISORT");
    copione->Input("Nuovo codice", "ECG").Messaggio(AvvisoEsistente);
    f->ButtonDuplica->click();
    VerificaCopione();
    // The new code goes through the same apostrophe replacement as an inserted one.
    copione->Input("Nuovo codice", "VIS'2").Messaggio("Duplicazione effettuata");
    f->ButtonDuplica->click();
    VerificaCopione();
    // The copy becomes the current record, no longer its source.
    EXPECT_EQ(Parte<IBQuery>(f, "QueryPrestStd")->FieldByName("CODICEPRESTAZIONE").AsString(), "VIS´2");
    EXPECT_EQ(campo("DESCRIZIONEPRESTAZIONE", "VIS´2").toString(), "Visita ortopedica");
    EXPECT_EQ(campo("DATAULTIMOAGGIORNAMENTO", "VIS´2").toDate(), QDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(campo("PREZZO3", "VIS´2").toDouble(), 40);
    EXPECT_DOUBLE_EQ(campo("PERCTEMPOSTRUTTTEO", "VIS´2").toDouble(), 7);
    EXPECT_TRUE(campo("SIMBOLO", "VIS´2").isNull());
    EXPECT_EQ(codiciLista(), QStringList({"ECG", "VISORT", "VIS´2"}));
}

// Deleting a service still in price lists is allowed; one held by another
// workstation can be neither edited nor deleted; a row deleted meanwhile.
TEST_F(Prestazioni, EliminazioneEBlocchi)
{
    apri();
    // Setting the key to itself changes no data, but the updated row stays locked until that
    // transaction ends.
    const QString blocco = "UPDATE PRESTSTD SET CODICEPRESTAZIONE=CODICEPRESTAZIONE WHERE CODICEPRESTAZIONE='VISORT'";
    su("VISORT");
    {
        // The block limits the life of the outside lock; the edit after it must succeed.
        LockEsterno altro(inst.archivio, blocco);
        copione->Messaggio("Attenzione: il record corrente è già in uso da parte di un altro operatore");
        Parte<QPushButton>(f, "ButtonEdit")->click();
        VerificaCopione();
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        copione->Messaggio("Attenzione: il record corrente è già in uso da parte di un altro operatore");
        Parte<QPushButton>(f, "ButtonElimina")->click();
        VerificaCopione();
    }
    Parte<QPushButton>(f, "ButtonEdit")->click();
    // The other way round: while the form is editing, the same update from outside must fail, so
    // the form holds the row from the moment editing starts.
    EXPECT_THROW(LockEsterno(inst.archivio, blocco), std::runtime_error);
    Parte<QPushButton>(f, "ButtonAnnulla")->click();
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    Parte<QPushButton>(f, "ButtonElimina")->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PRESTSTD WHERE CODICEPRESTAZIONE='VISORT'"), 0);
    // The three price list rows of VISORT outlive the service.
    EXPECT_EQ(conta("SELECT * FROM PRESTAZ WHERE CODICEPRESTAZIONE='VISORT'"), 3);

    // Deleted behind the form's back: its list still contains ECG, so the record can be selected
    // and the loss is found when editing starts.
    inst.SQLArchivio("DELETE FROM PRESTSTD WHERE CODICEPRESTAZIONE='ECG'");
    su("ECG");
    copione->Messaggio("Il record selezionato è stato cancellato da un altro utente");
    Parte<QPushButton>(f, "ButtonEdit")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);

    // two operators inserting one code at once: one row, a clean message
    Terzo altro(inst.archivio);
    // Not committed yet, so the form cannot see the row and does not report an existing code. Its
    // own insertion then collides with it, which gives the internal error message.
    ASSERT_TRUE(altro.Esegui("INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('DOPPIA')"));
    copione->Input("Inserimento codice", "DOPPIA")
        .Messaggio("Errore interno durante l'inserimento della nuova prestazione");
    Parte<QPushButton>(f, "ButtonNuovo")->click();
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    // Committed before counting, so that the one row expected is the other operator's.
    altro.tr.Commit();
    EXPECT_EQ(conta("SELECT * FROM PRESTSTD WHERE CODICEPRESTAZIONE='DOPPIA'"), 1);
}

// The search criteria; an invalid date adds none.
TEST_F(Prestazioni, Ricerche)
{
    apri();
    Parte<QPushButton>(f, "ButtonRicerche")->click();
    // The summary shows the criterion as applied, with the text in capitals. 31/02/2024 is no real
    // date, so the summary stays empty and both services are listed.
    const struct {
        QLineEdit *TPrestStdForm::*campo;
        const char *valore, *sommario;
        QStringList codici;
    } casi[] = {
        {&TPrestStdForm::EditCodiceRic, "or", "UPPER(CODICEPRESTAZIONE) LIKE %OR%;", {"VISORT"}},
        {&TPrestStdForm::EditDataRic, "06/05/2024", "DATAULTIMOAGGIORNAMENTO=06/05/2024;", {"ECG"}},
        {&TPrestStdForm::EditDataRic, "31/02/2024", "", {"ECG", "VISORT"}},
        {&TPrestStdForm::EditDescrizioneRic, "elettro", "UPPER(DESCRIZIONEPRESTAZIONE) LIKE %ELETTRO%;", {"ECG"}},
        {&TPrestStdForm::EditGruppoRic, "vis", "UPPER(GRUPPOPRESTAZIONE) LIKE %VIS%;", {"VISORT"}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.valore);
        QLineEdit *e = f.get()->*c.campo;
        e->setText(c.valore);
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(codiciLista(), c.codici);
        EXPECT_EQ(Parte<QLineEdit>(f, "EditSelezione")->text(), QString(c.sommario));
        // Drops the criterion so that the next case starts from the full list.
        Parte<QPushButton>(f, "ButtonAnnullaSelez")->click();
    }
    f->EditCodiceRic->setText("NIENTE");
    QTest::keyClick(f->EditCodiceRic, Qt::Key_Return);
    // Queued after the search and before ButtonRitorna: an empty result is reported on going back,
    // not by the search itself.
    copione->Messaggio("Nessun record trovato");
    Parte<QPushButton>(f, "ButtonRitorna")->click();
    VerificaCopione();
    Parte<QPushButton>(f, "ButtonChiudiRicerche")->click();
    EXPECT_EQ(Parte<QStackedWidget>(f, "Notebook")->currentIndex(), 0);
    EXPECT_EQ(codiciLista(), QStringList({"ECG", "VISORT"}));
}

// The picker: a confirmed symbol is returned, a cancelled confirmation keeps
// the window open, Annulla returns nothing.
TEST_F(Prestazioni, SelezioneSimbolo)
{
    // The picker needs neither context nor form, so apri() is not called.
    TSimboloForm s(nullptr);
    EXPECT_EQ(s.windowTitle(), "Selezione del simbolo");
    EXPECT_EQ(s.Pulsante("PG")->toolTip(), "Prestazione generica");
    EXPECT_EQ(s.Pulsante("C1")->size(), QSize(71, 91));
    copione->Messaggio("Confermi scelta di Radiografia?", mrCancel);
    s.Pulsante("RX")->click();
    VerificaCopione();
    // Refusing the confirmation must leave no choice behind, or a caller could take a symbol that
    // was never confirmed.
    EXPECT_TRUE(s.Scelto().isEmpty());
    s.ButtonAnnulla->click();
    EXPECT_TRUE(s.Scelto().isEmpty());
    EXPECT_EQ(s.result(), int(mrCancel));
    copione->Messaggio("Confermi scelta di Radiografia?", mrOk);
    s.Pulsante("RX")->click();
    VerificaCopione();
    EXPECT_EQ(s.Scelto(), "RX");
    EXPECT_EQ(s.result(), int(mrOk));
}

// With the basic operating mode the edit frame appends a picked symbol and the
// preview draws tooth 11 with the field's symbols, or says it cannot.
TEST_F(Prestazioni, SimboliEAnteprima)
{
    DisegnatoreDenti() = nullptr; // the library installs the real preview when it loads
    impostazione("ModalitaOpBasic", "1");
    apri();
    su("VISORT");
    // With no drawing function installed the label falls back to a text.
    EXPECT_EQ(f->ImmagineSimbolo1->text(), "Anteprima non disponibile");
    std::vector<RichiestaDisegnoDenti> disegni;
    // Records each request for the checks below and fills the image, so that the label receives a
    // pixmap. It refers to a local vector, which is why TearDown empties the hook.
    DisegnatoreDenti() = [&](QImage &immagine, const RichiestaDisegnoDenti &r) {
        disegni.push_back(r);
        immagine.fill(Qt::red);
    };
    Parte<QPushButton>(f, "ButtonEdit")->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f->EditSimbolo2->text(), "C1,OC");
    // The function runs while the picker is open. It queues the confirmation itself, just before
    // the click that raises it, and returns the dialog's result.
    copione->Modale("SimboloForm", [this](QDialog *d) {
        copione->Messaggio("Confermi scelta di Radiografia?", mrOk);
        static_cast<TSimboloForm *>(d)->Pulsante("RX")->click();
        return d->result();
    });
    f->ButtonSimbolo2->click();
    VerificaCopione();
    EXPECT_EQ(f->EditSimbolo2->text(), "C1,OC,RX");
    ASSERT_FALSE(disegni.empty());
    // The last request counts: it must already include the symbol just added.
    EXPECT_EQ(disegni.back().denti, "11");
    EXPECT_EQ(disegni.back().simboli, "C1,OC,RX");
    EXPECT_EQ(disegni.back().colore, 255);
    EXPECT_FALSE(f->ImmagineSimbolo2->pixmap().isNull());
    copione->Modale("SimboloForm", [](QDialog *d) {
        static_cast<TSimboloForm *>(d)->ButtonAnnulla->click();
        return d->result();
    });
    f->ButtonSimbolo2->click();
    VerificaCopione();
    EXPECT_EQ(f->EditSimbolo2->text(), "C1,OC,RX");
    Parte<QPushButton>(f, "ButtonMemorizza")->click();
    EXPECT_EQ(campo("SIMBOLO", "VISORT").toString(), "C1,OC,RX");
}

// The entry opens the catalogue; closing is refused while a service is new.
TEST_F(Prestazioni, Voce)
{
    ApriContesto();
    // The fixture's context is released first, so the entry function does not run on top of it.
    contesto.reset();
    EXPECT_EQ(ShowPrestStdFormX(1, 7), 0);
    TPrestStdForm *w = nullptr;
    // The entry returns just a number, so the window it opened is looked up among the top-level
    // widgets.
    for (QWidget *x : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TPrestStdForm *>(x))
            w = c;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowTitle().startsWith("Gestione prestazioni standard - Utente: "));
    // ModalitaOpBasic is not set in this test, and without it the symbol button is hidden.
    EXPECT_FALSE(w->ButtonSimbolo2->isVisibleTo(w));
    // Two replies for two actions: the code answers the click on ButtonNuovo, the warning answers
    // close().
    copione->Input("Inserimento codice", "NUOVA")
        .Messaggio("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra");
    Parte<QPushButton>(w, "ButtonNuovo")->click();
    w->close();
    VerificaCopione();
    // Cancelling removes the key row and ends the insertion, after which the second close() is
    // accepted.
    Parte<QPushButton>(w, "ButtonAnnulla")->click();
    EXPECT_EQ(conta("SELECT * FROM PRESTSTD WHERE CODICEPRESTAZIONE='NUOVA'"), 0);
    w->close();
    // Deferred deletions wait for an event loop, and none is running here, so they are delivered
    // by hand before the open forms are counted. The pointer w must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    // The row is stored under user 1, the first argument given to the entry function.
    EXPECT_EQ(conta("SELECT * FROM STOPOS1 WHERE CODICESITUAZIONE=95 AND CODICEUTENTE=1"), 1);
}
