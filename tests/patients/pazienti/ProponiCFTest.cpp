// The fiscal-code dialog on a real archive: the code over a table of names,
// sexes, dates and places, the cadastral table loaded from the operator's
// file (heading only, repeated lines, accents, a failing line), the dialog's
// checks and buttons and the birthplace look-up through the recording stand-in.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ProponiCFForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The expected texts, with `\r` as the separator inside each message. `Mancante` and `Vuota` are
// compared whole, so one changed character fails the test, while `ErroreCarico` is only the fixed
// start of a message: the reason for the failure follows it.
const QString Mancante =
    QStringLiteral("Tabella dei codici catastali mancante:\rè necessario acquisire il file dei codici catastali");
const QString Vuota =
    QStringLiteral("Tabella dei codici catastali vuota:\rè necessario acquisire il file dei codici catastali");
const QString Ambiguo = QStringLiteral("Non è stato possibile identificare chiaramente il luogo di nascita");
const QString ErroreCarico =
    QStringLiteral("Errore interno durante l'aggiornamento della tabella dei codici catastali\r");

// Each test calls `apri()` itself before touching `dlg`, which is null until then. Loads and
// look-ups go through real button clicks: the answers to the windows a click will open are queued
// in `copione` first, since the click returns only when those windows are done, and
// `VerificaCopione()` follows.
class ProponiCF : public ConContesto {
protected:
    std::unique_ptr<TProponiCFForm> dlg;

    void apri()
    {
        ApriContesto();
        // The dialog works on the data module owned by `contesto`, so the context has to be open
        // before this line.
        dlg = std::make_unique<TProponiCFForm>(nullptr, contesto->CellaDataModule);
    }
    void TearDown() override
    {
        // Destroyed before the base class closes the context, because the dialog was built on that
        // context's data module.
        dlg.reset();
        ConContesto::TearDown();
    }
    // Writes the bytes exactly as given, with no text mode, so line ends and encodings in the
    // tests reach the loader unchanged. The `QFile` closes when it goes out of scope, so the
    // content is complete before a caller uses the path. Reusing a name overwrites the earlier
    // file.
    QString file(const QString &nome, const QByteArray &testo)
    {
        const QString f = inst.temp + nome;
        QFile q(f);
        q.open(QIODevice::WriteOnly);
        q.write(testo);
        return f;
    }
    // Loads a file through the button, as the operator does.
    // The last message the load showed.
    QString carica(const QString &f, const QString &esito = "Aggiornamento completato")
    {
        // The three steps are queued in the order the button meets them: the question, the file
        // dialog, the closing message. `esito` need only be part of that last message, and
        // returning the full text lets a caller look for the reason after it.
        copione->Messaggio("Effettuare l'aggiornamento della tabella dei codici catastali?", mrYes)
            .Modale("DialogoFileCodiciCatastali",
                    [f](QDialog *d) {
                        // The cast is unchecked: it relies on the window scripted under this name
                        // being a `QFileDialog`.
                        static_cast<QFileDialog *>(d)->selectFile(f);
                        return int(mrOk);
                    })
            .MessaggioCon(esito);
        QTest::mouseClick(dlg->ButtonAggCodCatastali, Qt::LeftButton);
        const QStringList mostrati = copione->Mostrati();
        VerificaCopione();
        return mostrati.isEmpty() ? QString() : mostrati.last();
    }
    // Reads the archive directly rather than through the dialog, so it shows what was really
    // stored. Rows come sorted by place and then province, not in file order, and the expected
    // lists must follow that.
    QList<QVariantList> tabella()
    {
        return LeggiRighe(
            inst.archivio,
            "SELECT CODICECATASTALE, PROVINCIA, COMUNE FROM CFCODICICATASTALI ORDER BY COMUNE, PROVINCIA");
    }
    // Turns the dialog's exception into its text so that both outcomes can be compared as strings:
    // an empty string means the check passed. An exception of another type is not caught and fails
    // the test.
    QString verifica()
    {
        try {
            dlg->VerificaCodiciCatastali();
            return {};
        } catch (const ErroreProponiCF &e) {
            return e.Messaggio();
        }
    }
    // `sesso` is the index in the combo box: 0 is no choice, 1 gives M and 2 gives F.
    void dati(const QString &cognome, const QString &nome, int sesso, const QString &data, const QString &luogo,
              const QString &provincia)
    {
        dlg->EditCognome->setText(cognome);
        dlg->EditNome->setText(nome);
        dlg->ComboSesso->setCurrentIndex(sesso);
        dlg->EditDataNascita->setText(data);
        dlg->EditLuogoNascita->setText(luogo);
        dlg->EditProvincia->setText(provincia);
    }
};

// A heading, which the load skips, and seven rows. DOPPIO stands twice in the same province with
// different codes, so that a look-up finds two candidates. The final newline lets a test append
// further lines.
const QByteArray Catasto = "Codice;Provincia;Comune\n"
                           "H501;RM;ROMA\n"
                           "L840;VI;VICENZA\n"
                           "A562;LU;BAGNI DI LUCCA\n"
                           "F205;MI;MILANO\n"
                           "Z999;XX;DOPPIO\n"
                           "Z998;XX;DOPPIO\n"
                           "D612;FI;FIRENZE\n";

// ---------------------------------------------------------------- the code itself

TEST(CodiceFiscale, Parti)
{
    // Each name exercises one rule. GIANFRANCO has more than three consonants, so the first, third
    // and fourth are taken: GFR. LUCA has two, so a vowel follows them: LCU. RE is too short and
    // is filled with X: REX. The apostrophe of D'ANGELO and the blank of DE LUCA are skipped. For
    // women the day grows by 40, so 5 becomes 45 and 28 becomes 68.
    const struct {
        const char *cognome, *nome, *sesso;
        QDate data;
        // Three letters each for surname and first name, two digits for the year, one letter for
        // the month and two digits for the day.
        const char *atteso; // the first 11 characters
    } casi[] = {
        {"RE", "MARCO", "M", {1980, 3, 5}, "REXMRC80C05"},
        {"O", "LUCA", "F", {1980, 3, 5}, "OXXLCU80C45"},
        {"ROSSI", "GIANFRANCO", "M", {1975, 12, 31}, "RSSGFR75T31"},
        {"D'ANGELO", "MARIO", "M", {2001, 6, 1}, "DNGMRA01H01"},
        {"DE LUCA", "ANNA", "F", {1999, 10, 20}, "DLCNNA99R60"},
        {"de luca", "anna", "F", {1999, 10, 20}, "DLCNNA99R60"},
        {"FO", "EVA", "F", {1950, 2, 28}, "FOXVEA50B68"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.cognome);
        const QString cf = TProponiCFForm::CodiceFiscale(c.cognome, c.nome, c.sesso, c.data, "H501");
        EXPECT_EQ(cf.left(11), QString(c.atteso));
        // After the first 11 characters comes the place code, copied as passed. The sixteenth
        // character is a check on the rest and is covered by `VerificaCodiceFiscale` below.
        EXPECT_EQ(cf.mid(11, 4), QString("H501"));
        QString messaggio;
        EXPECT_TRUE(VerificaCodiceFiscale(cf, true, messaggio)) << messaggio.toStdString();
    }
    // codes published as examples
    EXPECT_EQ(TProponiCFForm::CodiceFiscale("ROSSI", "MARIO", "M", {1980, 1, 1}, "H501"), QString("RSSMRA80A01H501U"));
    EXPECT_EQ(TProponiCFForm::CodiceFiscale("ROSSI", "MARIO", "M", {1985, 12, 10}, "A562"),
              QString("RSSMRA85T10A562S"));
}

// ---------------------------------------------------------------- the cadastral table

TEST_F(ProponiCF, TabellaMancanteVuotaCaricata)
{
    apri();
    // A new archive has no cadastral table at all, which the dialog reports differently from a
    // table without rows.
    EXPECT_EQ(verifica(), Mancante);
    // a file with its heading only: the table is made and stays empty
    carica(file("intestazione.txt", "Codice;Provincia;Comune\r\n"));
    EXPECT_EQ(verifica(), Vuota);
    // The added text repeats the ROMA row and ends with an empty line, which is neither an error
    // nor a row.
    carica(file("catasto.txt", Catasto + "H501;RM;ROMA\n\n"));
    EXPECT_EQ(verifica(), QString());
    EXPECT_EQ(conta("SELECT * FROM CFCODICICATASTALI"), 7); // the repeated line once
    // a new load replaces the table
    carica(file("due.txt", "intestazione\nL840;VI;VICENZA\nL'8;VI;L'AQUILA\n"));
    // Two rows in place of the earlier seven. The apostrophe is stored as an acute accent, in the
    // code as well as in the name, and L´AQUILA comes first because of the sorting.
    EXPECT_EQ(tabella(), (QList<QVariantList>{{"L´8", "VI", "L´AQUILA"}, {"L840", "VI", "VICENZA"}}));
    // the operator cancels the file dialog: nothing happens
    copione->Messaggio("Effettuare l'aggiornamento della tabella dei codici catastali?", mrYes)
        .Modale("DialogoFileCodiciCatastali", [](QDialog *) { return int(mrCancel); });
    QTest::mouseClick(dlg->ButtonAggCodCatastali, Qt::LeftButton);
    // Answering no must stop before the file dialog, so only the question is queued.
    copione->Messaggio("Effettuare l'aggiornamento della tabella dei codici catastali?", mrNo);
    QTest::mouseClick(dlg->ButtonAggCodCatastali, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM CFCODICICATASTALI"), 2);
}

// A failed load must leave the previous table whole. Both bad files have a valid line before the
// failing one, so a load that emptied the table first or kept the good lines would differ from
// `prima`.
TEST_F(ProponiCF, CaricoTuttoONiente)
{
    apri();
    carica(file("catasto.txt", Catasto));
    const QList<QVariantList> prima = tabella();
    // The first reason names the column that overflows. The second gives the line number counted
    // from the heading: `h` is 1, VICENZA is 2, and the line with two fields is 3.
    const struct {
        const char *nome;
        QByteArray testo;
        const char *motivo;
    } casi[] = {
        {"value longer than its column", "h\nL840;VI;VICENZA\nABCDEF;VI;TROPPO\nF205;MI;MILANO\n", "CODICECATASTALE"},
        {"line without three fields", "h\nL840;VI;VICENZA\nF205;MILANO\n", "La riga 3 del file"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString mostrato = carica(file("errato.txt", c.testo), ErroreCarico);
        EXPECT_TRUE(mostrato.contains(c.motivo)) << mostrato.toStdString();
        EXPECT_EQ(tabella(), prima);
    }
    // a file that cannot be read
    copione->Messaggio("Effettuare l'aggiornamento della tabella dei codici catastali?", mrYes)
        .Modale("DialogoFileCodiciCatastali",
                [this](QDialog *d) {
                    // This name is never written, so the load fails on opening the file, before
                    // any line is read.
                    static_cast<QFileDialog *>(d)->selectFile(inst.temp + "nessuno.txt");
                    return int(mrOk);
                })
        .MessaggioCon(ErroreCarico);
    QTest::mouseClick(dlg->ButtonAggCodCatastali, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(tabella(), prima);
}

TEST_F(ProponiCF, CaricoFallitoSenzaTabella)
{
    apri();
    // The valid first line matters: rows were already accepted when the long code fails. A table
    // left behind empty would give `Vuota` at the next check instead of `Mancante`.
    carica(file("errato.txt", "h\nL840;VI;VICENZA\nABCDEF;VI;TROPPO\n"), ErroreCarico);
    // the table made for the failed load goes again: the missing-table path stays
    EXPECT_EQ(verifica(), Mancante);
}

TEST_F(ProponiCF, AccentiUtf8EWindows1252)
{
    apri();
    const QString atteso = QString::fromUtf8("FORLÌ");
    // In UTF-8 the accented letter takes two bytes. CATANIA sorts before FORLÌ, hence index 1 in
    // the check.
    carica(file("utf8.txt", QByteArray("h\nD704;FC;") + atteso.toUtf8() + "\nC352;CT;CATANIA\n"));
    EXPECT_EQ(tabella().value(1), (QVariantList{"D704", "FC", atteso}));
    // A lone `\xCC` before a line end is not valid UTF-8, so the file has to be read as
    // Windows-1252. The byte `\x80` tells that encoding from Latin-1, where it is a control
    // character and not the euro sign.
    carica(file("ansi.txt", QByteArray("h\r\nD704;FC;FORL\xCC\r\nB157;BS;BRESCIA \x80\r\n")));
    EXPECT_EQ(tabella(), (QList<QVariantList>{{"B157", "BS", QString::fromUtf8("BRESCIA €")}, {"D704", "FC", atteso}}));
}

// ---------------------------------------------------------------- proposing the code

TEST_F(ProponiCF, ProponiSuTabellaDiCasi)
{
    apri();
    carica(file("catasto.txt", Catasto));
    // Each "no ..." case leaves a single field blank, so the message must name that field. No
    // match and two matches give the same message, and ROMA under MI counts as no match because
    // the province is part of the search.
    const struct {
        const char *nome;
        const char *cognome, *nomeProprio;
        int sesso;
        const char *data, *luogo, *provincia;
        QString atteso; // the code, or the message
    } casi[] = {
        {"man born in Rome", "ROSSI", "MARIO", 1, "01/01/1980", "ROMA", "RM", "RSSMRA80A01H501U"},
        {"lower case place", "Rossi", "Mario", 1, "10/12/1985", "bagni di lucca", "lu", "RSSMRA85T10A562S"},
        {"woman", "BIANCHI", "LAURA", 2, "05/03/1985", "MILANO", "MI",
         TProponiCFForm::CodiceFiscale("BIANCHI", "LAURA", "F", {1985, 3, 5}, "F205")},
        {"ambiguous place", "ROSSI", "MARIO", 1, "01/01/1980", "DOPPIO", "XX", Ambiguo},
        {"missing place", "ROSSI", "MARIO", 1, "01/01/1980", "ATLANTIDE", "RM", Ambiguo},
        {"place of another province", "ROSSI", "MARIO", 1, "01/01/1980", "ROMA", "MI", Ambiguo},
        {"typed SQL is a name", "ROSSI", "MARIO", 1, "01/01/1980", "X') OR ('1'='1", "RM", Ambiguo},
        {"no surname", "", "MARIO", 1, "01/01/1980", "ROMA", "RM", "Attenzione: Manca il cognome"},
        {"no first name", "ROSSI", "", 1, "01/01/1980", "ROMA", "RM", "Attenzione: Manca il nome"},
        {"no sex", "ROSSI", "MARIO", 0, "01/01/1980", "ROMA", "RM", "Attenzione: Manca il sesso"},
        {"no date", "ROSSI", "MARIO", 1, "", "ROMA", "RM", "Attenzione: Manca la data nascita"},
        {"impossible date", "ROSSI", "MARIO", 1, "31/02/1980", "ROMA", "RM", "Attenzione: Data di nascita non valida"},
        {"no place", "ROSSI", "MARIO", 1, "01/01/1980", "", "RM", "Attenzione: Manca il luogo di nascita"},
        {"no province", "ROSSI", "MARIO", 1, "01/01/1980", "ROMA", "", "Attenzione: Manca la provincia di nascita"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        dati(c.cognome, c.nomeProprio, c.sesso, c.data, c.luogo, c.provincia);
        // A marker value, so that a failure which clears or overwrites the field is noticed.
        dlg->EditCF->setText("PRIMA");
        // One column holds both kinds of result: 16 characters without a blank is a code, anything
        // else is the message to expect.
        const bool codice = c.atteso.size() == 16 && !c.atteso.contains(' ');
        if (!codice)
            copione->Messaggio(c.atteso);
        QTest::mouseClick(dlg->ButtonCF, Qt::LeftButton);
        VerificaCopione();
        // a failure leaves the code the client had
        EXPECT_EQ(dlg->EditCF->text(), codice ? c.atteso : QString("PRIMA"));
    }
}

TEST_F(ProponiCF, PulsantiDelDialogo)
{
    apri();
    // splitting the name
    copione->Messaggio("Rag. Soc. non compilata");
    QTest::mouseClick(dlg->ButtonProponiCognomeNome, Qt::LeftButton);
    // The last blank or line break separates the surname from the first name, so DE LUCA stays
    // together. A single word, with or without a trailing blank, is all surname.
    const struct {
        const char *ragSoc, *cognome, *nome;
    } nomi[] = {{"DE LUCA MARIO", "DE LUCA", "MARIO"},
                {"ROSSI", "ROSSI", ""},
                {"VERDI\r\nANNA", "VERDI", "ANNA"},
                {"NERI ", "NERI", ""}};
    for (const auto &n : nomi) {
        dlg->MemoRagSoc->setPlainText(n.ragSoc);
        QTest::mouseClick(dlg->ButtonProponiCognomeNome, Qt::LeftButton);
        EXPECT_EQ(dlg->EditCognome->text(), QString(n.cognome));
        EXPECT_EQ(dlg->EditNome->text(), QString(n.nome));
    }
    // Ok checks the name, the data and the code, in this order
    dlg->MemoRagSoc->clear();
    copione->Messaggio("Attenzione: manca la ragione sociale");
    QTest::mouseClick(dlg->ButtonOk, Qt::LeftButton);
    dlg->MemoRagSoc->setPlainText("ROSSI MARIO");
    dati("ROSSI", "MARIO", 1, "31/02/1980", "ROMA", "RM");
    copione->Messaggio("Attenzione: Data di nascita non valida");
    QTest::mouseClick(dlg->ButtonOk, Qt::LeftButton);
    dlg->EditDataNascita->setText("01/01/1980");
    dlg->EditCF->clear();
    copione->Messaggio("Attenzione: manca il codice fiscale");
    QTest::mouseClick(dlg->ButtonOk, Qt::LeftButton);
    VerificaCopione();
    // Still the initial value: none of the three refused attempts closed the dialog.
    EXPECT_EQ(dlg->result(), 0);
    // Ok does not recompute nor compare the code
    dlg->EditCF->setText("QUALSIASI");
    QTest::mouseClick(dlg->ButtonOk, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), int(mrOk));
    // a partial entry comes back as typed
    dati("", "", 0, "", "", "");
    dlg->EditCF->clear();
    QTest::mouseClick(dlg->ButtonSalvaParziale, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), int(mrOk));
    QTest::mouseClick(dlg->ButtonCancel, Qt::LeftButton);
    // Differs from the result left by the previous button, so it proves that Cancel acted.
    EXPECT_EQ(dlg->result(), int(mrCancel));
}

// The look-up sends an XML request to an external library and fills the two fields from its
// answer, place and province separated by a semicolon.
TEST_F(ProponiCF, RicercaLuogoNascita)
{
    apri();
    // without the library
    copione->Messaggio("Non trovato file \"libTorvik.so\"");
    QTest::mouseClick(dlg->ButtonLuogoNascita, Qt::LeftButton);
    VerificaCopione();

    // Created only now, because the first click needed the library to be absent. That click is
    // therefore not among the recorded requests, which start at 0.
    Sostituto torvik(inst, "libTorvik.so");
    torvik.Risposta("L'AQUILA ;AQ");
    dlg->EditLuogoNascita->clear();
    // A province without a place: the request below carries no `PosizionaCampo` part, and the
    // answer replaces RM with AQ.
    dlg->EditProvincia->setText("RM");
    QTest::mouseClick(dlg->ButtonLuogoNascita, Qt::LeftButton);
    EXPECT_EQ(torvik.Richiesta(0),
              QString("<RVMForm><NomeTabella>CFCODICICATASTALI</NomeTabella><ParametroArchivio>Archivio Curavel"
                      "</ParametroArchivio><CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>125"
                      "</SituazioneForm><CodiceProgetto>511</CodiceProgetto><SituazioneRVMGrid>126</SituazioneRVMGrid>"
                      "<CampiRic><CampoRic><Nome>COMUNE</Nome><Etichetta>Comune</Etichetta></CampoRic><CampoRic>"
                      "<Nome>PROVINCIA</Nome><Etichetta>Provinca</Etichetta></CampoRic></CampiRic><FocusIniziale>"
                      "COMUNE</FocusIniziale><CampiRitorno><CampoRitorno>COMUNE</CampoRitorno><CampoRitorno>PROVINCIA"
                      "</CampoRitorno></CampiRitorno></RVMForm>"));
    // blanks kept, the answer as it came
    EXPECT_EQ(dlg->EditLuogoNascita->text(), QString("L'AQUILA "));
    EXPECT_EQ(dlg->EditProvincia->text(), QString("AQ"));

    // positioned on the typed place and province, apostrophes as stored
    torvik.Risposta("");
    // The fields still hold the first answer, so this request asks to be positioned on it. The
    // apostrophe is sent as the acute accent used in the table, while the field keeps the plain
    // one. The empty answer then leaves the place as it was.
    QTest::mouseClick(dlg->ButtonLuogoNascita, Qt::LeftButton);
    EXPECT_TRUE(torvik.Richiesta(1).endsWith(
        "<PosizionaCampo><Campo><NomeCampo>COMUNE</NomeCampo><ValoreCampo>L´AQUILA </ValoreCampo></Campo><Campo>"
        "<NomeCampo>PROVINCIA</NomeCampo><ValoreCampo>AQ</ValoreCampo></Campo></PosizionaCampo></RVMForm>"))
        << torvik.Richiesta(1).toStdString();
    EXPECT_EQ(dlg->EditLuogoNascita->text(), QString("L'AQUILA "));

    torvik.Risposta("!eccezione");
    copione->Messaggio("Errore nell'accesso alla DLL Torvik\r\nguasto simulato");
    QTest::mouseClick(dlg->ButtonLuogoNascita, Qt::LeftButton);
}

} // namespace
