// The professional's accounting profile, built from the professionals
// registry with "Pr&ofilo contab." as a user would: the preview answered by
// the script, then the supplier (FORNITO.DB or the Firebird FORNITO), the
// chart of accounts PCONTI.DB and CONTIPR read back.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "../../patients/contabilita/Contabilita.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "registries/AntPrForm.h"
#include "registries/ProfessForm.h"
#include "registries/ProfiloContabileProfess.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using Colore = TAntPrForm::Colore;

// Scripted for the case where "Ok" is pressed with neither MS nor ML chosen. The file's only use
// of it expects the preview to stay open afterwards.
const QString AvvisoTipo = "Attenzione: scegliere il tipo medicina (MS o ML) dei conti del professionista";

// Common ground for the tests below. SetUp seeds the professionals, the account settings and the
// chart. A test then makes its own changes to the data, calls apri(), drives the preview through
// profilo(), and reads the stores back with rigaParadox(), conto() and contipr().
class Profilo : public ConContabilita {
protected:
    // Stays null until apri() builds it, so a test can still change the data before the form opens
    // on it.
    std::unique_ptr<TProfessForm> f;
    QString fb; // the Firebird archive, when the suppliers are there
    // Next CODICE for a TABX row. Each imposta() call takes one, so the eight calls in SetUp use
    // 100 to 107 and never collide with each other.
    int tabx_ = 100;

    // The base class goes first because inst and contab, used right after it, belong to its
    // set-up.
    void SetUp() override
    {
        ConContabilita::SetUp();
        // Six is the supplier code width these tests count on: professional 12 becomes supplier
        // 000012. LarghezzaFornitoriDitcust calls this again with other arguments.
        contab->TabelleFornitori(6);
        inst.Parametro(1, "Attiva contabilità", "Si");
        // Two opposite cases. Professional 12 has a numeric code, every column filled and a name
        // of 33 characters, long enough to be cut in the shorter fields. DR7 has letters in its
        // code and nothing but a name, so its other columns stay null.
        for (const char *s : {
                 "INSERT INTO PROFESS (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, TELEFONO, TELAB, PI, CF, "
                 "TELFAX, NOTE) VALUES ('12', 'D´ANGELO MARIA CRISTINA DEL MONTE', 'Via Roma 1', '23100', 'Sondrio', "
                 "'SO', '0342 111222', '0342 333', '01234567890', 'DNGMCR70A41I829X', '0342 444', 'Nota')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('DR7', 'ROSSI PAOLO')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        // Each setting is a five-character ledger to which the supplier code is appended: 60010
        // and 000012 give 60010000012, exactly the 11 characters an account code may have.
        imposta("ContoFornMedicoMS", "60010");
        imposta("ContoAcqDaFornMedMS", "70020");
        imposta("ContoPrestMedicheMS", "80030");
        imposta("ContoFornMedicoML", "60011");
        imposta("ContoAcqDaFornMedML", "70021");
        imposta("ContoPrestMedicheML", "90031"); // a ledger the chart lacks
        // The two prefixes differ in their trailing blanks on purpose: this one ends with two, the
        // next with none. The descriptions read back must have exactly one blank before the name
        // in both cases.
        imposta("PrefDescrConAcq", "Acquisti da  ");
        imposta("PrefDescrConPres", "Prestazioni");
        // Builds a chart row from its code alone. "60010" is split into Mastro "60" and Conto
        // "010", while the two-character "60" is a top-level row and gets no Conto field at all.
        auto mastro = [](const char *codice, int tipo, const char *descrizione, const char *natura) {
            const QString c = QString::fromLatin1(codice);
            QVariantMap r{{"Codice", c}, {"Mastro", c.left(2)}, {"Tipo", tipo}, {"Descrizione", descrizione}};
            if (c.size() == 5)
                r["Conto"] = c.mid(2);
            if (*natura)
                r["Natura"] = natura;
            return r;
        };
        // No row for 90 or 90031 is added here, although the ML setting above points there.
        // CodiceConLettereFirebird relies on that gap for its missing ledger, so adding the row
        // would break it.
        contab->Aggiungi("PCONTI", "PCONTI.DB",
                         {mastro("60", 1, "DEBITI VERSO MEDICI", "PP"), mastro("60010", 2, "Medici MS", "PP"),
                          mastro("60011", 2, "Medici ML", "PP"), mastro("70", 1, "COSTI", "CE"),
                          mastro("70020", 2, "Acquisti MS", "CE"), mastro("70021", 2, "Acquisti ML", "CE"),
                          mastro("80", 1, "RICAVI", "RI"), mastro("80030", 2, "Prestazioni MS", "RI")});
    }
    void TearDown() override
    {
        // The form was built on the data module cell of contesto, so it is destroyed before the
        // base class takes its own set-up down.
        f.reset();
        ConContabilita::TearDown();
    }
    void imposta(const QString &nome, const QString &valore)
    {
        // The number is filled in first. The two-argument arg() then replaces %2 and %3 in a
        // single pass, so a percent sign inside nome is not taken for a marker.
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                             .arg(tabx_++)
                             .arg(nome, valore));
    }
    // Moves the suppliers to the Firebird archive and keeps its name in fb for the queries that
    // read them back. The chart of accounts stays in PCONTI.DB. The test that needs it calls it
    // before apri().
    void usaFirebird()
    {
        fb = inst.ArchivioContabilita();
        inst.Parametro(1, "Standard Contabilità", "FB");
    }
    // Called once the test's data is in place. A failed ASSERT here leaves only this helper and
    // not the test, and f is then still null.
    void apri()
    {
        ApriContesto();
        ASSERT_TRUE(dm->VerificaCollContabilita());
        f = std::make_unique<TProfessForm>(nullptr, contesto->CellaDataModule);
    }
    // "Pr&ofilo contab." on the professional, the preview driven by `anteprima`.
    void profilo(const QString &codice, std::function<void(TAntPrForm *)> anteprima)
    {
        // The button works on the form's current record, so the professional is looked up before
        // the click.
        ASSERT_TRUE(f->Localizza("CODICE", codice));
        // The handler is registered before the click that opens the dialog. It holds its own copy
        // of anteprima, so it does not depend on the parameter's lifetime.
        copione->Modale("AntPrForm", [anteprima](QDialog *d) {
            auto *a = qobject_cast<TAntPrForm *>(d);
            // The preview is really shown, since the tests check isVisible() after a refused "Ok"
            // and send keys to the list.
            d->show();
            anteprima(a);
            d->hide();
            // The buttons pressed inside anteprima decide the result. Anything other than mrOk is
            // handed back as a cancel, including a preview that the callback left open.
            return d->result() == mrOk ? int(mrOk) : int(mrCancel);
        });
        // QPushButton::click() does nothing on a disabled button, so the state is checked first to
        // make such a failure readable.
        ASSERT_TRUE(f->ButtonProfiloContab->isEnabled());
        f->ButtonProfiloContab->click();
    }
    // The kind picked in the list as the operator does: End for "MS", Down for "ML".
    static void scegli(TAntPrForm *a, const QString &tipo)
    {
        // Down moves one entry from the current one, so this works only while no kind has been
        // chosen yet. The check on the text that follows catches a list in a different order.
        QTest::keyClick(a->ComboTipoMed, tipo == "MS" ? Qt::Key_End : Qt::Key_Down);
        ASSERT_EQ(a->ComboTipoMed->currentText(), tipo);
    }
    // Returns the whole record by field name, or an empty map when the key is not found, which is
    // why the tests use isEmpty() to check that a record is absent. The table is opened anew on
    // each call, so the result reflects what has been written so far.
    QVariantMap rigaParadox(const QString &relativa, const QString &file, const QString &codice)
    {
        TabellaParadox t;
        t.Apri(contab->Percorso(relativa, file));
        QVariantMap r;
        if (t.FindKey({codice}))
            for (const CampoParadox &c : t.Campi())
                r[c.nome] = t.Valore(c.nome);
        return r;
    }
    int righeParadox(const QString &relativa, const QString &file)
    {
        TabellaParadox t;
        t.Apri(contab->Percorso(relativa, file));
        return t.RecordCount();
    }
    QVariantMap conto(const QString &codice) { return rigaParadox("PCONTI", "PCONTI.DB", codice); }
    // Rows come in ID order with the columns in the order of the expected lists, so a whole table
    // can be compared with one EXPECT_EQ.
    QList<QVariantList> contipr()
    {
        return LeggiRighe(inst.archivio, "SELECT CODICEPROFESSIONISTA, TIPOCONTO, CONTO FROM CONTIPR ORDER BY ID");
    }
};

// A numeric code in the Paradox store: the supplier code padded to DITTE's
// width, the kind asked before anything is written, the three MS accounts
// with their ledger's nature, the CONTIPR row; a second "Ok" writes nothing.
TEST_F(Profilo, CodiceNumericoParadox)
{
    apri();
    profilo("12", [&](TAntPrForm *a) {
        EXPECT_EQ(a->windowTitle(), "Anteprima profilo contabilità professionista");
        EXPECT_EQ(a->EditCodiceProfess->text(), "000012");
        EXPECT_EQ(TAntPrForm::ColoreDi(a->EditCodiceProfess), Colore::Lime);
        EXPECT_FALSE(a->EditCodiceProfess->isReadOnly());
        EXPECT_TRUE(a->ComboTipoMed->isEnabled());
        EXPECT_EQ(TAntPrForm::ColoreDi(a->ComboTipoMed), Colore::Lime);
        EXPECT_EQ(a->ComboRibaltatoSuContiPr->currentText(), "Si");
        EXPECT_EQ(a->EditContoFornMS->text(), "60010000012");
        // Before a kind is picked, the accounts of both groups are already composed and shown.
        // Picking MS later empties the ML ones.
        EXPECT_EQ(a->EditContoPrestFornML->text(), "90031000012");
        // no kind yet: neither group applies
        EXPECT_FALSE(a->GroupMS->isEnabled());
        EXPECT_FALSE(a->GroupML->isEnabled());
        EXPECT_EQ(TAntPrForm::ColoreDi(a->EditContoAcqFornMS), Colore::Finestra);

        // The expected message is scripted before the click that raises it. With no kind chosen,
        // "Ok" must warn and leave the preview open, so the same dialog can be completed below.
        copione->Messaggio(AvvisoTipo);
        a->ButtonOk->click();
        EXPECT_TRUE(a->isVisible());

        scegli(a, "MS");
        // The choice cannot be changed once made: the list is disabled as soon as a kind is
        // picked, and only that kind's group is enabled.
        EXPECT_FALSE(a->ComboTipoMed->isEnabled());
        EXPECT_TRUE(a->GroupMS->isEnabled());
        EXPECT_FALSE(a->GroupML->isEnabled());
        for (QLineEdit *e : {a->EditContoFornMS, a->EditContoAcqFornMS, a->EditContoPrestFornMS})
            EXPECT_EQ(TAntPrForm::ColoreDi(e), Colore::Lime) << e->objectName().toStdString();
        for (QLineEdit *e : {a->EditContoFornML, a->EditContoAcqFornML, a->EditContoPrestFornML}) {
            EXPECT_EQ(TAntPrForm::ColoreDi(e), Colore::Finestra);
            EXPECT_TRUE(e->text().isEmpty());
        }
        a->ButtonOk->click();
    });
    VerificaCopione();

    const QVariantMap fornitore = rigaParadox("FORNITO", "FORNITO.DB", "000012");
    ASSERT_FALSE(fornitore.isEmpty());
    EXPECT_EQ(fornitore["Conto"].toString(), "60010000012");
    EXPECT_EQ(fornitore["RagSoc"].toString(), "D´ANGELO MARIA CRISTINA DEL MONTE");
    // The short description is the name cut to 20 characters, while RagSoc above keeps all 33.
    EXPECT_EQ(fornitore["DescrizioneSintetica"].toString(), "D´ANGELO MARIA CRIST");
    EXPECT_EQ(fornitore["Provincia"].toString(), "SO");
    EXPECT_EQ(fornitore["Telefono1"].toString(), "0342 111222");
    EXPECT_EQ(fornitore["Telefono2"].toString(), "0342 333");
    EXPECT_EQ(fornitore["Fax"].toString(), "0342 444");
    EXPECT_EQ(fornitore["Cf"].toString(), "DNGMCR70A41I829X");
    EXPECT_EQ(fornitore["Note"].toString(), "Nota");

    struct Atteso {
        const char *codice, *descrizione, *natura;
    };
    // One row for each MS account. The nature must be that of the account's own ledger: PP from
    // 60010, CE from 70020 and RI from 80030.
    for (const Atteso &x : {Atteso{"60010000012", "D´ANGELO MARIA CRISTINA DEL MONTE", "PP"},
                            Atteso{"70020000012", "Acquisti da D´ANGELO MARIA CRISTINA DEL MONTE", "CE"},
                            Atteso{"80030000012", "Prestazioni D´ANGELO MARIA CRISTINA DEL MONTE", "RI"}}) {
        const QVariantMap c = conto(QString::fromLatin1(x.codice));
        ASSERT_FALSE(c.isEmpty()) << x.codice;
        // The 11 characters are stored in three parts as well: 60010000012 gives Mastro 60, Conto
        // 010 and SottoConto 000012.
        EXPECT_EQ(c["Mastro"].toString(), QString::fromLatin1(x.codice).left(2));
        EXPECT_EQ(c["Conto"].toString(), QString::fromLatin1(x.codice).mid(2, 3));
        EXPECT_EQ(c["SottoConto"].toString(), "000012");
        EXPECT_EQ(c["Tipo"].toInt(), 3);
        EXPECT_EQ(c["Natura"].toString(), QString::fromLatin1(x.natura));
        // The text is decoded before being cut, so left(40) counts characters and not the two
        // UTF-8 bytes of the accent. The last two descriptions are 45 characters long (a prefix of
        // 12 with its blank, plus 33) and lose their last five; the first fits whole.
        EXPECT_EQ(c["Descrizione"].toString(), QString::fromUtf8(x.descrizione).left(40));
        EXPECT_EQ(c["DataUltimoAggiornamento"].toDate(), QDate::currentDate());
    }
    EXPECT_TRUE(conto("60011000012").isEmpty());
    // CONTIPR keeps the professional's own code, 12 without padding, and the account for services
    // (80030), not the supplier account (60010).
    EXPECT_EQ(contipr(), (QList<QVariantList>{{"12", "MS", "80030000012"}}));

    // again: everything is there, shown red and fixed, and nothing is written
    const int conti = righeParadox("PCONTI", "PCONTI.DB");
    profilo("12", [&](TAntPrForm *a) {
        EXPECT_EQ(TAntPrForm::ColoreDi(a->EditCodiceProfess), Colore::Rosso);
        EXPECT_TRUE(a->EditCodiceProfess->isReadOnly());
        EXPECT_EQ(a->ComboTipoMed->currentText(), "MS");
        EXPECT_FALSE(a->ComboTipoMed->isEnabled());
        EXPECT_EQ(TAntPrForm::ColoreDi(a->ComboTipoMed), Colore::Rosso);
        EXPECT_FALSE(a->ComboRibaltatoSuContiPr->isEnabled());
        for (QLineEdit *e : {a->EditContoFornMS, a->EditContoAcqFornMS, a->EditContoPrestFornMS}) {
            EXPECT_EQ(TAntPrForm::ColoreDi(e), Colore::Rosso) << e->objectName().toStdString();
            EXPECT_TRUE(e->isReadOnly());
        }
        a->ButtonOk->click();
    });
    VerificaCopione();
    EXPECT_EQ(righeParadox("FORNITO", "FORNITO.DB"), 1);
    EXPECT_EQ(righeParadox("PCONTI", "PCONTI.DB"), conti);
    EXPECT_EQ(contipr().size(), 1);

    // Cancel writes nothing either
    profilo("DR7", [](TAntPrForm *a) { a->ButtonCancel->click(); });
    VerificaCopione();
    // DR7 has no supplier and no CONTIPR row yet, so any write would have raised these counts to
    // two.
    EXPECT_EQ(righeParadox("FORNITO", "FORNITO.DB"), 1);
    EXPECT_EQ(contipr().size(), 1);
}

// A lettered code in the Firebird store: neither padded; the supplier goes
// into FORNITO of the accounting archive with its values bound (the acute
// accent kept), the accounts still into PCONTI.DB; a ledger missing from the
// chart is said and its account written without nature.
TEST_F(Profilo, CodiceConLettereFirebird)
{
    usaFirebird();
    // The doubled quotes are SQL escapes: the stored note is Dice: 'sì', with real apostrophes.
    // Reading it back unchanged from FORNITO shows that they survive the copy.
    inst.SQLArchivio(
        QString::fromUtf8("UPDATE PROFESS SET RAGSOC='D´ORIA PAOLO', NOTE='Dice: ''sì''' WHERE CODICE='DR7'"));
    apri();
    profilo("DR7", [&](TAntPrForm *a) {
        EXPECT_EQ(a->EditCodiceProfess->text(), "DR7");
        EXPECT_EQ(a->EditContoFornML->text(), "60011DR7");
        scegli(a, "ML");
        EXPECT_TRUE(a->GroupML->isEnabled());
        EXPECT_TRUE(a->EditContoFornMS->text().isEmpty());
        // Only one message is scripted, because 60011 and 70021 are in the chart and 90031 is the
        // only ML ledger that is not.
        copione->Messaggio("Attenzione: Impossibile trovare il mastro del conto 90031DR7");
        a->ButtonOk->click();
    });
    VerificaCopione();

    // The supplier must go to one store only, so the Paradox table stays empty.
    EXPECT_EQ(righeParadox("FORNITO", "FORNITO.DB"), 0);
    const auto fornitori =
        LeggiRighe(fb, "SELECT CODICE, CONTO, RAGSOC, DESCRIZIONESINTETICA, INDIRIZZO, NOTE FROM FORNITO");
    ASSERT_EQ(fornitori.size(), 1);
    EXPECT_EQ(fornitori[0][0].toString(), "DR7");
    EXPECT_EQ(fornitori[0][1].toString(), "60011DR7");
    EXPECT_EQ(fornitori[0][2].toString(), QString::fromUtf8("D´ORIA PAOLO"));
    EXPECT_EQ(fornitori[0][3].toString(), QString::fromUtf8("D´ORIA PAOLO"));
    // DR7 was inserted without an address, and the copy must keep it null rather than turn it into
    // an empty string.
    EXPECT_TRUE(fornitori[0][4].isNull());
    EXPECT_EQ(fornitori[0][5].toString(), QString::fromUtf8("Dice: 'sì'"));

    EXPECT_EQ(conto("60011DR7")["SottoConto"].toString(), "DR7");
    EXPECT_EQ(conto("60011DR7")["Natura"].toString(), "PP");
    EXPECT_EQ(conto("70021DR7")["Descrizione"].toString(), QString::fromUtf8("Acquisti da D´ORIA PAOLO"));
    const QVariantMap senzaMastro = conto("90031DR7");
    // The missing ledger costs the account its nature but does not stop it from being written, nor
    // from being recorded in CONTIPR below.
    ASSERT_FALSE(senzaMastro.isEmpty());
    EXPECT_TRUE(senzaMastro["Natura"].toString().isEmpty());
    EXPECT_EQ(senzaMastro["Descrizione"].toString(), QString::fromUtf8("Prestazioni D´ORIA PAOLO"));
    EXPECT_EQ(contipr(), (QList<QVariantList>{{"DR7", "ML", "90031DR7"}}));

    // a second Ok: the supplier found in the archive, nothing written again
    profilo("DR7", [&](TAntPrForm *a) {
        EXPECT_EQ(TAntPrForm::ColoreDi(a->EditCodiceProfess), Colore::Rosso);
        EXPECT_EQ(a->ComboTipoMed->currentText(), "ML");
        a->ButtonOk->click();
    });
    VerificaCopione();
    EXPECT_EQ(ContaRighe(fb, "SELECT * FROM FORNITO"), 1);
    EXPECT_EQ(contipr().size(), 1);
}

// A kind already recorded is fixed: only its accounts apply, an existing one
// stays as it is, and no second CONTIPR row is written.
TEST_F(Profilo, TipoEsistenteFisso)
{
    // Recorded before the form opens, as if an earlier profile had been made. The ID comes from
    // the table's generator, so it cannot clash with an ID taken from that generator later.
    inst.SQLArchivio(
        "INSERT INTO CONTIPR (ID, CODICEPROFESSIONISTA, TIPOCONTO, CONTO) VALUES (GEN_ID(IDCONTIPRCOUNTER, 1), "
        "'12', 'MS', '80030000012')");
    // The description differs from the name a new account would get, so finding it unchanged at
    // the end proves that the existing row was not rewritten.
    contab->Aggiungi("PCONTI", "PCONTI.DB",
                     {{{"Codice", "60010000012"},
                       {"Mastro", "60"},
                       {"Conto", "010"},
                       {"SottoConto", "000012"},
                       {"Tipo", 3},
                       {"Descrizione", "Già aperto"},
                       {"Natura", "PP"}}});
    apri();
    profilo("12", [&](TAntPrForm *a) {
        EXPECT_EQ(a->ComboTipoMed->currentText(), "MS");
        EXPECT_FALSE(a->ComboTipoMed->isEnabled());
        EXPECT_EQ(TAntPrForm::ColoreDi(a->ComboRibaltatoSuContiPr), Colore::Rosso);
        EXPECT_FALSE(a->ComboRibaltatoSuContiPr->isEnabled());
        EXPECT_TRUE(a->GroupMS->isEnabled());
        EXPECT_FALSE(a->GroupML->isEnabled());
        EXPECT_EQ(TAntPrForm::ColoreDi(a->EditContoFornMS), Colore::Rosso);
        EXPECT_TRUE(a->EditContoFornMS->isReadOnly());
        // Existing and new accounts are mixed within one group: the supplier account is red and
        // read-only, while the purchases one is still to be created, so "Ok" has to fill only the
        // gaps.
        EXPECT_EQ(TAntPrForm::ColoreDi(a->EditContoAcqFornMS), Colore::Lime);
        a->ButtonOk->click();
    });
    VerificaCopione();
    EXPECT_EQ(conto("60010000012")["Descrizione"].toString(), QString::fromUtf8("Già aperto"));
    EXPECT_FALSE(conto("70020000012").isEmpty());
    EXPECT_FALSE(conto("80030000012").isEmpty());
    // The new supplier is linked to the account that was already there.
    EXPECT_EQ(rigaParadox("FORNITO", "FORNITO.DB", "000012")["Conto"].toString(), "60010000012");
    EXPECT_EQ(contipr().size(), 1);
}

// DITCUST.DB's own supplier width: eight digits make accounts of thirteen
// characters, which the chart cannot hold: said before the preview, and no
// account is written; the supplier still is.
TEST_F(Profilo, LarghezzaFornitoriDitcust)
{
    // Replaces the width set in SetUp. With eight digits, 60010 and 00000012 make 13 characters
    // against the 11 allowed.
    contab->TabelleFornitori(6, 1, 8);
    apri();
    // Scripted before profilo() because the warning comes before the preview opens. It lists the
    // accounts of both kinds, since none has been chosen at that point.
    copione->Messaggio("Attenzione: i conti del professionista supererebbero gli 11 caratteri del piano dei conti "
                       "(6001000000012, 7002000000012, 8003000000012, 6001100000012, 7002100000012, 9003100000012) "
                       "con il codice fornitore 00000012: nessun conto verrà creato");
    const int conti = righeParadox("PCONTI", "PCONTI.DB");
    profilo("12", [&](TAntPrForm *a) {
        EXPECT_EQ(a->EditCodiceProfess->text(), "00000012");
        scegli(a, "MS");
        // Picking a kind does not bring the accounts back: the fields of the chosen group stay
        // empty too.
        EXPECT_TRUE(a->EditContoFornMS->text().isEmpty());
        a->ButtonOk->click();
    });
    VerificaCopione();
    EXPECT_EQ(righeParadox("PCONTI", "PCONTI.DB"), conti);
    const QVariantMap fornitore = rigaParadox("FORNITO", "FORNITO.DB", "00000012");
    ASSERT_FALSE(fornitore.isEmpty());
    // With no account created there is nothing to refer to, so the supplier's Conto and the
    // CONTIPR account below are both null, while the kind MS is still recorded.
    EXPECT_TRUE(fornitore["Conto"].isNull());
    EXPECT_EQ(contipr(), (QList<QVariantList>{{"12", "MS", QVariant()}}));
}

// The chart held by another workstation while "Ok" writes: the supplier and
// CONTIPR are written, the accounts are not, and the message says which; a
// second "Ok" once the chart is free writes the accounts and nothing else.
TEST_F(Profilo, GuastoSiCompletaConUnSecondoOk)
{
    // the chart stays held throughout: each write gives up after one retry
    TabellaParadox::SetAttesaBlocco(20);
    apri();
    // Declared outside the callback so that the exclusive hold lasts through the writes of "Ok",
    // until the reset() below.
    std::unique_ptr<TabellaParadox> altro;
    profilo("12", [&](TAntPrForm *a) {
        scegli(a, "MS");
        // The chart is taken only now, after the preview has opened and the kind is chosen, so the
        // hold affects the writing and not the opening of the preview.
        altro = std::make_unique<TabellaParadox>();
        altro->Apri(contab->Percorso("PCONTI", "PCONTI.DB"), TabellaParadox::Apertura::Esclusiva);
        copione->MessaggioCon("Scritto: fornitore 000012, riga MS della tabella conti professionisti.\r"
                              "Non scritto: conto 60010000012, conto 70020000012, conto 80030000012.");
        a->ButtonOk->click();
    });
    VerificaCopione();
    // The chart must be released before conto() opens it, and before the second "Ok" can write to
    // it.
    altro.reset();
    EXPECT_TRUE(conto("60010000012").isEmpty());
    EXPECT_FALSE(rigaParadox("FORNITO", "FORNITO.DB", "000012").isEmpty());
    EXPECT_EQ(contipr().size(), 1);

    profilo("12", [&](TAntPrForm *a) {
        // The preview shows exactly what the first attempt left behind: the supplier is found and
        // red, the kind is fixed by its CONTIPR row, and the accounts are lime because they are
        // still to be written.
        EXPECT_EQ(TAntPrForm::ColoreDi(a->EditCodiceProfess), Colore::Rosso);
        EXPECT_EQ(a->ComboTipoMed->currentText(), "MS");
        EXPECT_EQ(TAntPrForm::ColoreDi(a->EditContoFornMS), Colore::Lime);
        a->ButtonOk->click();
    });
    VerificaCopione();
    for (const char *c : {"60010000012", "70020000012", "80030000012"})
        EXPECT_FALSE(conto(QString::fromLatin1(c)).isEmpty()) << c;
    // Completing the accounts must not duplicate what had already been written the first time.
    EXPECT_EQ(righeParadox("FORNITO", "FORNITO.DB"), 1);
    EXPECT_EQ(contipr().size(), 1);
}

// The nature of an account's ledger, and the warning when the ledger is missing.
TEST_F(Profilo, NaturaDelMastro)
{
    // TrovaNaturaConto is called directly on the cell, so no form is opened here.
    ApriContesto();
    EXPECT_EQ(TrovaNaturaConto(*cella(), "70020000012"), "CE");
    // Neither 99 nor 99001 is in the seeded chart. The function must give the warning and still
    // return, with an empty nature.
    copione->Messaggio("Attenzione: Impossibile trovare il mastro del conto 99001000001");
    EXPECT_EQ(TrovaNaturaConto(*cella(), "99001000001"), "");
    VerificaCopione();
}

// An empty registry says so and opens nothing.
TEST_F(Profilo, RegistroVuoto)
{
    inst.SQLArchivio("DELETE FROM PROFESS");
    apri();
    copione->Messaggio("La tabella è vuota");
    // The button is clicked directly because profilo() first looks up a professional, and an empty
    // registry has none to find. No preview is scripted either, since only the message is
    // expected.
    f->ButtonProfiloContab->click();
    VerificaCopione();
}

} // namespace
