/*
 * Follows a print from TRichiestaStampa to the library call and back. Esegui takes a number from a
 * generator in the archive, creates and fills the temporary tables named after it, writes the
 * request that points to them, calls the library once per copy and drops the tables whatever the
 * outcome. A Sostituto placed in the host folder before Esegui plays the library: it records the
 * requests and answers or fails as told. A failure while preparing the tables ends the print
 * before any call.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Sostituti.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "platform/InterfacceLibrerie.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class Stampa : public ConCopione {
protected:
    Installazione inst;
    // Destroyed before inst, being declared after it, so the context goes before the installation
    // whose archive it uses.
    std::unique_ptr<TTabXForm> tabX;

    void SetUp() override
    {
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Open();
        db.Close();
        tabX = contesto(1);
    }
    // Builds a connected context for one user. The number is given both to SetUserPerNum and to
    // each parameter, as text, and the two must agree. Several contexts can share the archive,
    // which is how the test with two users gets its second one.
    std::unique_ptr<TTabXForm> contesto(int utente)
    {
        auto t = std::make_unique<TTabXForm>(nullptr, 0);
        t->SetUserPerNum(utente);
        t->Inserisci("PLX", ChiaveContesto::Archivio, "", inst.archivio, "", "", "", "", QString::number(utente));
        t->Inserisci("PLX", ChiaveContesto::BinDir, "", inst.bin, "", "", "", "", QString::number(utente));
        t->Inserisci("PLX", ChiaveContesto::TabTempDir, "", inst.temp, "", "", "", "", QString::number(utente));
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a function with a result
        // does not allow.
        EXPECT_TRUE(t->ConnettiDatabase1(ChiaveContesto::Archivio));
        return t;
    }
    // A print of appointments: a head with the professional, rows with time, patient, amount.
    void appuntamenti(TRichiestaStampa &s)
    {
        s.NomeFileReport = "Appuntamenti.lst";
        s.TitoloStampa = "Elenco appuntamenti";
        // Each entry is a column name followed by its SQL type, and both go into the definition of
        // the temporary table; an unknown type therefore fails when the table is created.
        s.ColonneTestate = {"PROFESSIONISTA VARCHAR(60)", "DATA DATE"};
        s.ColonneRighe = {"ORA VARCHAR(5)", "PAZIENTE VARCHAR(60)", "IMPORTO NUMERIC(15,2)"};
        s.Testata = {"DOTT. VERDI", QDate(2024, 3, 12)};
        // Values follow the order of ColonneRighe. The tests that spoil a print count on it:
        // Righe[1][0] is a time and Righe[0][2] an amount.
        s.Righe = {
            {"08:30", "ROSSI MARIO", 12.5}, {"09:00", "BIANCHI ANNA", 25.0}, {"09:30", "D'ANGELO LUCIA", QVariant()}};
    }
    // Asks by the archive's path instead of going through tabX, and counts the tables of every
    // user because the prefix stops before the number.
    int tabelleTemporanee()
    {
        return LeggiValore(inst.archivio,
                           "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_USER'")
            .toInt();
    }
    // Assembles the full expected request: a fixed opening, then the part naming the tables, then
    // the tail that depends on the kind of output. The cases vary only the last two, and the
    // comparison is on the whole text, so an extra element or a different order fails.
    QString atteso(const QString &tabelle, const QString &coda)
    {
        return "<RVMForm><ParametroArchivio>Archivio Curavel</ParametroArchivio><NomeReport>" + inst.bin +
               "Report/Appuntamenti.lst</NomeReport><TitoloStampa>Elenco appuntamenti</TitoloStampa>"
               "<PercorsoTemporaneo>" +
               inst.temp + "</PercorsoTemporaneo>" + tabelle + coda + "</RVMForm>";
    }
};

// Present unless a print sets NascondiOpzioniPrint to false, in which case the element is left out
// rather than written as 0.
const QString Nascondi = "<NascondiOpzioniPrint>1</NascondiOpzioniPrint>";

} // namespace

TEST_F(Stampa, TestoDellaRichiestaETabelle)
{
    Sostituto plevon(inst, "libPlevon.so");
    struct Caso {
        const char *nome;
        std::function<void(TRichiestaStampa &)> imposta;
        QString coda;
    };
    // The tail is what each mode adds to the request. Nessuna adds nothing, which allows a PDF or
    // a mail to be the only output.
    const Caso casi[] = {
        {"anteprima", [](auto &) {}, "<AnteprimaDiretta>1</AnteprimaDiretta>"},
        {"stampa", [](auto &s) { s.Modo = TRichiestaStampa::Stampa; }, "<StampaDiretta>1</StampaDiretta>"},
        {"stampa con opzioni", [](auto &s) { s.Modo = TRichiestaStampa::StampaConOpzioni; },
         "<StampaMultiOpzDiretta>1</StampaMultiOpzDiretta>"},
        {"progettazione", [](auto &s) { s.Modo = TRichiestaStampa::Progettazione; },
         "<EditaReportDiretto>1</EditaReportDiretto>"},
        {"nessuna uscita", [](auto &s) { s.Modo = TRichiestaStampa::Nessuna; }, ""},
        {"PDF storico",
         [](auto &s) {
             // The stored PDF comes on top of the chosen mode: the printing element stays and two
             // more follow it.
             s.Modo = TRichiestaStampa::Stampa;
             s.FilePDFStorico = "/archivio/Fattura 12.pdf";
         },
         "<StampaDiretta>1</StampaDiretta><GeneraPDFStorico>1</GeneraPDFStorico><FilePDFStorico>/archivio/Fattura "
         "12.pdf</FilePDFStorico>"},
        {"mail",
         [](auto &s) {
             s.Modo = TRichiestaStampa::Nessuna;
             s.Mail.Attiva = true;
             s.Mail.Oggetto = "Fattura n. 12";
             // The line break is written as &#13;&#10;, so the request remains a single line. The
             // addresses below are joined with a semicolon into one element.
             s.Mail.Corpo = "Gentile cliente,\r\nin allegato la fattura.";
             s.Mail.Indirizzi = {"a@b.it", "c@d.it"};
             s.Mail.UsaApplicativoDefault = "0";
             s.Mail.FileExport = "/tmp/Fattura.pdf";
         },
         "<OggettoMail>Fattura n. 12</OggettoMail><CorpoMail>Gentile cliente,&#13;&#10;in allegato la "
         "fattura.</CorpoMail>"
         "<IndirizzoMail>a@b.it;c@d.it</IndirizzoMail><UsaApplicativoMailDiDefault>0</UsaApplicativoMailDiDefault>"
         "<FileExport>/tmp/Fattura.pdf</FileExport><TabXInizializzato>1</TabXInizializzato><MailConPDFDiretta>1</"
         "MailConPDFDiretta>"},
    };
    // Serves both as the expected generator number and, less one, as the index of the recorded
    // request. That holds because each print here takes one number and makes one call: the first
    // gives TMP_ST_USER1_1 and Richiesta(0).
    int n = 0;
    for (const Caso &c : casi) {
        TRichiestaStampa s(tabX.get());
        appuntamenti(s);
        c.imposta(s);
        EXPECT_TRUE(s.Esegui()) << c.nome;
        // each print gets the next number of the generator
        const QString base = "TMP_ST_USER1_" + QString::number(++n);
        EXPECT_EQ(s.TabellaTestate(), base + "_T");
        EXPECT_EQ(s.TabellaRighe(), base + "_R");
        EXPECT_EQ(plevon.Richiesta(n - 1), atteso(Nascondi + "<TabellaTestate>" + base +
                                                      "_T</TabellaTestate><TabellaRighe>" + base + "_R</TabellaRighe>",
                                                  c.coda))
            << c.nome;
        // The first three parts of the record: the entry that was called, the user number and 0
        // for no parent window.
        EXPECT_EQ(plevon.Chiamate().value(n - 1).section('|', 0, 2), QString("ShowPlevon11UniFormD|1|0"));
        EXPECT_EQ(tabelleTemporanee(), 0) << c.nome;
    }
    EXPECT_FALSE(Mappata(plevon.file));

    // one table, options shown
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    // With one table the name has no _T or _R ending, and the request carries a SELECT in place of
    // the two table elements.
    s.TabellaUnica = true;
    s.NascondiOpzioniPrint = false;
    EXPECT_TRUE(s.Esegui());
    // The count goes on from the seven cases above, so this print gets number 8 and its request is
    // the one at index 7.
    EXPECT_EQ(s.TabellaSingola(), "TMP_ST_USER1_" + QString::number(++n));
    EXPECT_EQ(plevon.Richiesta(n - 1), atteso("<SQLStampa>SELECT * FROM " + s.TabellaSingola() + "</SQLStampa>",
                                              "<AnteprimaDiretta>1</AnteprimaDiretta>"));
    EXPECT_EQ(tabelleTemporanee(), 0);
}

TEST_F(Stampa, UnaChiamataPerCopia)
{
    Sostituto plevon(inst, "libPlevon.so");
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    s.Copie = 3;
    EXPECT_TRUE(s.Esegui());
    ASSERT_EQ(plevon.Chiamate().size(), 3);
    // Equal requests name the same tables, so the copies share one set of tables instead of
    // filling a new one each time.
    EXPECT_EQ(plevon.Richiesta(0), plevon.Richiesta(2));
    EXPECT_EQ(tabelleTemporanee(), 0);
}

// Asked for, the answer whether output came out goes through the library's
// second entry, once per copy, any copy counting; not asked, the first entry
// and no answer. No copies: no call and nothing produced.
TEST_F(Stampa, ProdottoChiestoAllaLibreria)
{
    Sostituto plevon(inst, "libPlevon.so");
    struct Caso {
        const char *nome, *risposta;
        bool chiesto;
        int copie;
        // What Esegui and then Prodotto must answer. They differ when a print goes well without
        // any output, or when the outcome was not asked for.
        bool esegue, prodotto;
        // The library entry each call must go through; empty when no call is expected.
        QString voce;
    } casi[] = {
        {"uscita", "", true, 2, true, true, "ShowPlevon11UniFormDEsito"},
        {"nessuna uscita", "!nessunauscita", true, 1, true, false, "ShowPlevon11UniFormDEsito"},
        {"errore", "!errore", true, 1, false, false, "ShowPlevon11UniFormDEsito"},
        {"non chiesto", "", false, 1, true, false, "ShowPlevon11UniFormD"},
        {"nessuna copia", "", true, 0, true, false, ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The substitute keeps its record in a file beside the library. Removing it makes the
        // count below refer to this case alone.
        QFile::remove(plevon.file + ".richieste");
        plevon.Risposta(c.risposta);
        TRichiestaStampa s(tabX.get());
        appuntamenti(s);
        s.ChiediProdotto = c.chiesto;
        s.Copie = c.copie;
        // Only the failing case shows a message, and it has to be queued before Esegui.
        if (!c.esegue)
            copione->Messaggio("Errore nell'accesso alla DLL Plevon");
        EXPECT_EQ(s.Esegui(), c.esegue);
        VerificaCopione();
        EXPECT_EQ(s.Prodotto(), c.prodotto);
        // One call per copy: "uscita" with two copies expects 2, while the case with an empty
        // entry name expects none.
        ASSERT_EQ(plevon.Chiamate().size(), c.voce.isEmpty() ? 0 : c.copie);
        for (const QString &chiamata : plevon.Chiamate())
            EXPECT_EQ(chiamata.section('|', 0, 0), c.voce);
        EXPECT_EQ(tabelleTemporanee(), 0);
    }
}

TEST_F(Stampa, TabelleEliminateAncheQuandoLaChiamataFallisce)
{
    Sostituto plevon(inst, "libPlevon.so");
    struct {
        const char *guasto;
        bool dettaglio;
        QString messaggio;
    } casi[] = {
        {"!eccezione", false, "Errore nell'accesso alla DLL Plevon"},
        {"!errore", false, "Errore nell'accesso alla DLL Plevon"},
        {"!eccezione", true, "Errore nell'accesso alla DLL Plevon:\r\nguasto simulato"},
        {"!errore", true, "Errore nell'accesso alla DLL Plevon:\r\nguasto simulato"},
    };
    // An exception and an error answer must give the same result: one message, false, and no
    // tables left. DettaglioErrore decides only whether the library's reason follows the general
    // text.
    for (const auto &c : casi) {
        plevon.Risposta(c.guasto);
        TRichiestaStampa s(tabX.get());
        appuntamenti(s);
        s.DettaglioErrore = c.dettaglio;
        // Two copies are asked for but each case stops at its first call. The record is not
        // cleared between cases, so the total is 4 and not 8.
        s.Copie = 2;
        copione->Messaggio(c.messaggio);
        EXPECT_FALSE(s.Esegui()) << c.guasto;
        VerificaCopione();
        EXPECT_EQ(tabelleTemporanee(), 0) << c.guasto;
    }
    // the first failing copy stops the others
    EXPECT_EQ(plevon.Chiamate().size(), 4);
}

TEST_F(Stampa, GuastiSulleTabelleDiAppoggio)
{
    Sostituto plevon(inst, "libPlevon.so");
    struct Caso {
        const char *nome;
        std::function<void(TRichiestaStampa &)> guasta;
        QString messaggio;
    };
    // The first case fails while the tables are being created, the others while they are being
    // filled, and each stage has its own message. In the later cases the tables already exist, so
    // the clean-up has something to drop.
    const Caso casi[] = {
        {"colonna non valida", [](auto &s) { s.ColonneRighe << "NOTE TIPOINESISTENTE"; },
         "Errore interno durante la creazione delle tabelle di appoggio per la stampa"},
        {"valore troppo lungo", [](auto &s) { s.Righe[1][0] = "09:00:00 e oltre"; },
         "Errore interno durante il riversamento dati nelle tabelle di appoggio per la stampa"},
        {"valore non numerico", [](auto &s) { s.Righe[0][2] = "dodici"; },
         "Errore interno durante il riversamento dati nelle tabelle di appoggio per la stampa"},
        {"troppi valori",
         [](auto &s) {
             // The head declares two columns; with X and Y it has four values, which must be
             // refused rather than cut to fit.
             s.Testata << "X"
                       << "Y";
         },
         "Errore interno durante il riversamento dati nelle tabelle di appoggio per la stampa"},
    };
    for (const Caso &c : casi) {
        TRichiestaStampa s(tabX.get());
        appuntamenti(s);
        c.guasta(s);
        copione->Messaggio(c.messaggio);
        EXPECT_FALSE(s.Esegui()) << c.nome;
        VerificaCopione();
        EXPECT_EQ(tabelleTemporanee(), 0) << c.nome;
    }
    // no call follows a failure on the tables
    EXPECT_TRUE(plevon.Chiamate().isEmpty());
    // Clears away the Errore.sql that the refused statements may leave in the current folder.
    QFile::remove("Errore.sql");
}

// A print window's pair of tables: one that cannot be emptied is told and
// the other is left as it is; one that cannot be dropped is told and the
// other goes all the same.
TEST_F(Stampa, TabelleDellaFinestraRifiutate)
{
    // TMP_T is made to resist in two ways: its trigger raises an exception on DELETE, so it can't
    // be emptied, and the view V_T depends on it, so the database won't drop it. TMP_R has neither
    // and would accept both.
    for (const char *sql : {"CREATE TABLE TMP_T (A INTEGER)", "CREATE TABLE TMP_R (A INTEGER)",
                            "INSERT INTO TMP_T VALUES (1)", "INSERT INTO TMP_R VALUES (1)",
                            "CREATE VIEW V_T AS SELECT A FROM TMP_T", "CREATE EXCEPTION VIETATO 'vietato'",
                            "CREATE TRIGGER TMP_T_D FOR TMP_T BEFORE DELETE AS BEGIN EXCEPTION VIETATO; END"})
        inst.SQLArchivio(QString::fromLatin1(sql));
    const QString testate = "Errore interno durante l'eliminazione della tabella testate di appoggio per la stampa";
    TransazionePropria tr(nullptr, tabX->IBDatabase1());

    copione->Messaggio(testate);
    // The heads are emptied first and the failure ends the work there, which is why the row in
    // TMP_R is still counted below.
    EXPECT_FALSE(SvuotaTabelleStampa(tabX.get(), &tr, "TMP_T", "TMP_R"));
    VerificaCopione();
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COUNT(*) FROM TMP_R").toInt(), 1);

    copione->Messaggio(testate);
    // Dropping does not stop at the first refusal: TMP_T stays, TMP_R goes, and the result is
    // still false.
    EXPECT_FALSE(EliminaTabelleStampa(tabX.get(), &tr, "TMP_T", "TMP_R"));
    VerificaCopione();
    // Looks the table up by exact name in the system catalogue, where unquoted names are stored in
    // capitals.
    auto esiste = [&](const char *tabella) {
        return LeggiValore(
                   inst.archivio,
                   QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='%1'").arg(tabella))
                   .toInt() == 1;
    };
    EXPECT_TRUE(esiste("TMP_T"));
    EXPECT_FALSE(esiste("TMP_R"));
    QFile::remove("Errore.sql");
}

TEST_F(Stampa, GeneratoreMancante)
{
    IBDatabase db;
    db.DatabaseName = inst.archivio;
    db.Open();
    // The number in the table names comes from this generator. Without it the print fails in its
    // first step, with the message for table creation, and never reaches the library.
    EseguiScriptSQL(db, "DROP GENERATOR PLEVONCOUNTER;");
    db.Close();
    Sostituto plevon(inst, "libPlevon.so");
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    copione->Messaggio("Errore interno durante la creazione delle tabelle di appoggio per la stampa");
    EXPECT_FALSE(s.Esegui());
    EXPECT_TRUE(plevon.Chiamate().isEmpty());
    QFile::remove("Errore.sql");
}

TEST_F(Stampa, LibreriaMancante)
{
    // The same request is run three times, against no file, a file that can't be loaded and a
    // library without the entry. Each run answers false without a message and must drop the tables
    // it created.
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    EXPECT_FALSE(s.Esegui()); // nothing shown
    EXPECT_EQ(tabelleTemporanee(), 0);
    // a file that is not a library
    {
        // The inner block closes the file before Esegui tries to load it, so the text is already
        // on disk.
        QFile f(inst.host + "libPlevon.so");
        f.open(QIODevice::WriteOnly);
        f.write("non una libreria");
    }
    EXPECT_FALSE(s.Esegui());
    EXPECT_EQ(tabelleTemporanee(), 0);
    // a library without the entry
    QFile::remove(inst.host + "libPlevon.so");
    // zlib is a genuine library that loads but does not export the print entry. The earlier file
    // had to be removed first because QFile::copy does not overwrite.
    ASSERT_TRUE(QFile::copy("/usr/lib/x86_64-linux-gnu/libz.so.1", inst.host + "libPlevon.so"));
    EXPECT_FALSE(s.Esegui());
    EXPECT_EQ(tabelleTemporanee(), 0);
}

TEST_F(Stampa, DueUtentiTabelleDistinte)
{
    Sostituto plevon(inst, "libPlevon.so");
    // A second context with its own user number, open on the same archive at the same time as the
    // first.
    auto altro = contesto(2);
    TRichiestaStampa a(tabX.get()), b(altro.get());
    appuntamenti(a);
    appuntamenti(b);
    EXPECT_TRUE(a.Esegui());
    EXPECT_TRUE(b.Esegui());
    EXPECT_EQ(a.TabellaRighe(), QString("TMP_ST_USER1_1_R"));
    // The generator belongs to the archive and not to the user, so the second print gets 2 even
    // though it is this user's first. The names differ in both the user and the number.
    EXPECT_EQ(b.TabellaRighe(), QString("TMP_ST_USER2_2_R"));
}

TEST_F(Stampa, IndirizzoOstileNonCambiaLaRichiesta)
{
    Sostituto plevon(inst, "libPlevon.so");
    TRichiestaStampa s(tabX.get());
    appuntamenti(s);
    s.Modo = TRichiestaStampa::Nessuna;
    // The title and the addresses contain closing and opening tags that, taken as markup, would
    // ask for the designer or a direct print. They must reach the library as plain text.
    s.TitoloStampa = "Fattura</TitoloStampa><EditaReportDiretto>1</EditaReportDiretto><TitoloStampa>";
    s.Mail.Attiva = true;
    s.Mail.Indirizzi = {"a@b.it</Email><Stampa>1</Stampa>",
                        "x@y.it</IndirizzoMail><StampaDiretta>1</StampaDiretta><IndirizzoMail>"};
    s.Mail.FileExport = inst.temp + "Fattura.pdf";
    EXPECT_TRUE(s.Esegui());
    const QString richiesta = plevon.Richiesta();
    EXPECT_FALSE(richiesta.contains("<Stampa>"));
    EXPECT_FALSE(richiesta.contains("<StampaDiretta>"));
    EXPECT_FALSE(richiesta.contains("<EditaReportDiretto>"));
    // The request is read back the way a receiver would read it: each value must return whole, and
    // each element must occur once.
    NodoRVM n;
    ASSERT_TRUE(LeggiRVM(richiesta, n));
    EXPECT_EQ(n.ValoreDi("IndirizzoMail"), s.Mail.Indirizzi.join(';'));
    EXPECT_EQ(n.ValoreDi("TitoloStampa"), s.TitoloStampa);
    EXPECT_EQ(n.FigliDi("TitoloStampa").size(), 1u);
    EXPECT_EQ(n.FigliDi("IndirizzoMail").size(), 1u);
    // No element may come from the values. AnteprimaDiretta is missing for another reason: the
    // mode is Nessuna, which adds no output element.
    for (const char *e : {"Stampa", "StampaDiretta", "EditaReportDiretto", "AnteprimaDiretta", "Email"})
        EXPECT_FALSE(n.Presente(e)) << e;
}
