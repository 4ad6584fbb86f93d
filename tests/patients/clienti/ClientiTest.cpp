// The data module's client routines on a real archive: the next client code,
// the phone digest, the classification's short text and the copy of a client
// from the alternative company's archive.
#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "ProprietarioContesto.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "patients/DataModuleClienti.h"
#include "patients/RClientiAltForm.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Message expected when a code that cannot be read as a number blocks the next code. The current
// archive, the alternative one and the copy of a client are all checked against this same text.
const QString Problemi = QStringLiteral("Problemi nell'autoincremento codice");
// The acute accent that takes the place of an apostrophe in the digest and in copied texts: O'HARA
// in the alternative archive becomes O´HARA in the current one.
const QString Acuto = QStringLiteral("\u00B4");

// One statement on any archive file, committed.
void Esegui(const QString &file, const QString &sql)
{
    // A separate attachment for each call, apart from those the open windows hold, so its work
    // reaches them only through the commit below.
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    // Takes the statement literally: with parameter parsing on, a colon inside a quoted text could
    // be read as the start of a parameter.
    q.ParamCheck = false;
    q.SQL = {sql};
    q.ExecSQL();
    tr.Commit();
}

// Fixture for the current archive's client routines. Its name hides the module's own Clienti
// inside the tests, which is why they write curavel::Clienti(dm) in full.
class Clienti : public ConContesto {
protected:
    // Makes the table hold exactly the given codes, with no other column set. The codes are pasted
    // between quotes, so they must not contain an apostrophe.
    void clienti(const QStringList &codici)
    {
        // Emptying first keeps the rows of one case from raising the maximum found in the next.
        inst.SQLArchivio("DELETE FROM CLIENTI");
        for (const QString &c : codici)
            inst.SQLArchivio("INSERT INTO CLIENTI (CODICE) VALUES ('" + c + "')");
    }
    QString nuovo()
    {
        // Starts from a text that is no code, so a test expecting an empty string also proves that
        // the routine cleared the variable.
        QString c = "non toccato";
        MostraEsito(curavel::Clienti(dm).NuovoCodiceCliente(c));
        return c;
    }
};

// ---------------------------------------------------------------- new client code

struct CasoCodice {
    const char *nome;
    // Codes present before the call; an empty list stands for an archive without clients.
    QStringList codici;
    const char *atteso;
};

// The next code is the highest numeric value plus one, padded with zeros to the width of the
// widest code present. With "0000007" and "15" the maximum is 15 and the width 7, giving
// "0000016"; with "99" the result 100 outgrows the width of 2 and is not cut. An empty table
// starts at "0000001".
TEST_F(Clienti, NuovoCodiceDalMassimo)
{
    const CasoCodice casi[] = {
        {"empty table", {}, "0000001"},
        {"zero-padded width kept", {"0099"}, "0100"},
        {"seven digits", {"0000041", "0000009"}, "0000042"},
        {"carry into a further digit", {"0000999"}, "0001000"},
        {"width grows when needed", {"99"}, "100"},
        {"one digit", {"9"}, "10"},
        // numbers, not texts: "5" and "9" sort above "0000007" and "10" as text
        {"short code typed by hand", {"0000007", "5"}, "0000008"},
        // the widest code keeps the width: short codes typed by hand never narrow the proposals
        {"10 above 9", {"0000007", "9", "10"}, "0000011"},
        {"short code above the padded ones", {"0000007", "15"}, "0000016"},
        {"widest of equal values", {"10", "0010"}, "0011"},
    };
    // The context is opened once for all the cases, so each proposal must reflect rows changed
    // after the window was opened, not a maximum remembered from then.
    ApriContesto();
    for (const CasoCodice &c : casi) {
        SCOPED_TRACE(c.nome);
        clienti(c.codici);
        EXPECT_EQ(nuovo(), QString(c.atteso));
    }
}

// One code such as "A12" stops the proposal altogether: the answer is the message and an empty
// code, not "0000002" worked out from the remaining row.
TEST_F(Clienti, NuovoCodiceNonNumerico)
{
    clienti({"0000001", "A12"});
    ApriContesto();
    // The expected message has to be queued before the call that brings it up.
    copione->Messaggio(Problemi);
    EXPECT_EQ(nuovo(), QString());
}

TEST_F(Clienti, NuovoCodiceSoloClientiConfermati)
{
    clienti({"0000041"});
    ApriContesto();
    // a client still uncommitted in the window's own transaction is not counted
    TTabXForm *t = dm->TabX();
    // Makes sure the window's transaction is running before the insert, which is then left pending
    // in it.
    t->IBTransaction1()->Assicura();
    IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
    q.SQL = {"INSERT INTO CLIENTI (CODICE) VALUES ('0000077')"};
    q.ExecSQL();
    // A transaction sees its own pending rows, so reading through the window's transaction would
    // give 78. Getting 42 shows that the maximum is taken outside it.
    EXPECT_EQ(nuovo(), QString("0000042"));
    Propria(t->IBTransaction1())->Commit();
    // Once committed, 77 is the highest value and the proposal moves to 78.
    EXPECT_EQ(nuovo(), QString("0000078"));
}

// ---------------------------------------------------------------- the new client's key row

TEST_F(Clienti, ChiaveClienteNuovo)
{
    clienti({"0000041"});
    ApriContesto();
    // Called without its second argument, the insert commits the key row: the check below reads it
    // from another attachment.
    ASSERT_TRUE(curavel::Clienti(dm).InserisciChiaveCliente("0000042"));
    // The new row carries "0" in the incomplete-data flag and the three consents, while the name
    // stays NULL until somebody fills in the card.
    EXPECT_EQ(LeggiRighe(inst.archivio, "SELECT DATIINCOMPLETI, CONSENSO1RICHIAMI, CONSENSO2AVVISOVISITE, "
                                        "CONSENSO3VARIE, RAGSOC FROM CLIENTI WHERE CODICE = '0000042'"),
              (QList<QVariantList>{{"0", "0", "0", "0", QVariant()}}));
    // A bare key row already counts as a client for the next proposal, and that is what makes it a
    // reservation.
    EXPECT_EQ(nuovo(), QString("0000043"));
    ASSERT_TRUE(curavel::Clienti(dm).CancellaChiaveCliente("0000042"));
    EXPECT_EQ(conta("SELECT * FROM CLIENTI WHERE CODICE = '0000042'"), 0);
    // a typed key is a value, never SQL
    ASSERT_TRUE(curavel::Clienti(dm).CancellaChiaveCliente("x' OR '1'='1"));
    // The row left is 0000041. Deleting a key that matches nothing succeeds and removes nothing,
    // whereas the same text pasted into the statement would have matched every row.
    EXPECT_EQ(conta("SELECT * FROM CLIENTI"), 1);
}

// Two workstations get the same proposal: the key row is the one reservation.
TEST_F(Clienti, DuePostazioniStessaProposta)
{
    clienti({"0000041"});
    ApriContesto();
    // A second window context with its own data module, playing the other workstation against the
    // same archive.
    ContestoFinestra altra(2);
    TDataModuleCuravelF *dm2 = *altra.CellaDataModule;
    QString mia, sua;
    MostraEsito(curavel::Clienti(dm).NuovoCodiceCliente(mia));
    MostraEsito(curavel::Clienti(dm2).NuovoCodiceCliente(sua));
    ASSERT_EQ(mia, QString("0000042"));
    // Asking for a code writes nothing, so until one side inserts its key row both are offered
    // 0000042.
    ASSERT_EQ(sua, mia);

    // The key must be refused in both states of the rival row: still pending, when this side
    // cannot even see it, and already committed.
    for (bool confermata : {false, true}) {
        SCOPED_TRACE(confermata ? "the other's row committed" : "the other's row still uncommitted");
        // the other workstation writes its key row first
        ASSERT_TRUE(curavel::Clienti(dm2).InserisciChiaveCliente(sua, confermata));
        copione->Messaggio("Errore interno: impossibile inserire un nuovo record");
        // The insert itself detects the clash and answers false after its message; no earlier
        // search could find a row that is still uncommitted.
        EXPECT_FALSE(curavel::Clienti(dm).InserisciChiaveCliente(mia));
        VerificaCopione();
        // In the pending case the row is committed now, so from here on both rounds share the same
        // checks.
        if (!confermata)
            Propria(dm2->TabX()->IBTransaction1())->CommitRetaining();
        // One row only: the refused insert left no second 0000042 behind.
        EXPECT_EQ(conta("SELECT * FROM CLIENTI WHERE CODICE = '0000042'"), 1);
        // the next proposal is fresh, and taken without a fault
        MostraEsito(curavel::Clienti(dm).NuovoCodiceCliente(mia));
        EXPECT_EQ(mia, QString("0000043"));
        ASSERT_TRUE(curavel::Clienti(dm).InserisciChiaveCliente(mia));
        // The starting 0000041, the other workstation's 0000042 and this one's 0000043.
        EXPECT_EQ(conta("SELECT * FROM CLIENTI"), 3);
        // back to the start for the other case
        inst.SQLArchivio("DELETE FROM CLIENTI WHERE CODICE <> '0000041'");
        // Ends the transactions of both windows, so neither enters the next round with work or a
        // view dating from before the delete.
        Propria(dm->TabX()->IBTransaction1())->Commit();
        Propria(dm2->TabX()->IBTransaction1())->Commit();
        // With 0000041 alone again, both sides are offered 0000042 once more, as the second round
        // requires.
        MostraEsito(curavel::Clienti(dm).NuovoCodiceCliente(mia));
        MostraEsito(curavel::Clienti(dm2).NuovoCodiceCliente(sua));
    }
}

// ---------------------------------------------------------------- phone digest

struct CasoTelefono {
    const char *nome;
    const char *codice;
    bool chiave; // TelefonoDecodificato "1"
    // A QString rather than a plain literal, because the apostrophe cases are put together with
    // Acuto.
    QString atteso;
};

// The digest joins the phones with "_" in the order TELEFONO, TELAB, TELUFF, TELCEL, TELFAX,
// skipping NULL and empty ones, then adds a blank and the notes when the key is on. A carriage
// return and a line feed become one blank each, so the notes of C1 end as "a", two blanks, "b".
// Without phones there is no leading blank, as C4 shows.
TEST_F(Clienti, DecodificaTelefonoNote)
{
    // Value lists in the column order of the insert below. ASCII_CHAR builds the line breaks
    // inside the statement, so the stored notes hold real control characters.
    const char *righe[] = {
        "('C1', '0444 1', NULL, '', '333 2', NULL, 'a' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'b')",
        "('C2', NULL, NULL, NULL, NULL, NULL, NULL)",
        "('C3', NULL, NULL, NULL, '333', NULL, '')",
        "('C4', NULL, NULL, NULL, NULL, NULL, 'x' || ASCII_CHAR(10) || 'y' || ASCII_CHAR(13) || 'z')",
        "('C5', '0444''1', NULL, NULL, NULL, NULL, 'l''ora giusta')",
        "('C6', '1', '2', '3', '4', '5', 'nota')",
    };
    for (const char *r : righe)
        inst.SQLArchivio(
            QString("INSERT INTO CLIENTI (CODICE, TELEFONO, TELAB, TELUFF, TELCEL, TELFAX, NOTE) VALUES ") + r);
    const CasoTelefono casi[] = {
        {"phones and notes", "C1", true, "0444 1_333 2 a  b"},
        {"notes only with the key", "C1", false, "0444 1_333 2"},
        {"nothing at all", "C2", true, ""},
        {"blank before empty notes", "C3", true, "333 "},
        {"notes alone", "C4", true, "x y z"},
        {"notes alone without the key", "C4", false, ""},
        {"apostrophes", "C5", true, "0444" + Acuto + "1 l" + Acuto + "ora giusta"},
        {"apostrophes without notes", "C5", false, "0444" + Acuto + "1"},
        {"every phone in order", "C6", false, "1_2_3_4_5"},
        {"missing client", "NESSUNO", true, ""},
        {"code longer than the column", "CODICE_TROPPO_LUNGO", true, ""},
        {"empty code", "", true, ""},
    };
    ApriContesto();
    for (const CasoTelefono &c : casi) {
        SCOPED_TRACE(c.nome);
        // The key is changed while the window is open and must count at the very next call, so the
        // routine cannot rely on a value read at opening.
        ASSERT_TRUE(dm->TabX()->SettaValoreTabX("TelefonoDecodificato", c.chiave ? "1" : "0", false));
        // Old text in the variable shows that a missing client, an empty code or an overlong one
        // clears the result instead of leaving it alone.
        QString testo = "vecchio";
        curavel::Clienti(dm).DecodificaTelefonoNote(c.codice, testo);
        EXPECT_EQ(testo, c.atteso);
    }
    // only exactly "1" turns the notes on
    ASSERT_TRUE(dm->TabX()->SettaValoreTabX("TelefonoDecodificato", "S", false));
    QString testo;
    curavel::Clienti(dm).DecodificaTelefonoNote("C6", testo);
    // C6 does have notes ("nota"), so their absence here comes from the key's value and not from
    // an empty column.
    EXPECT_EQ(testo, QString("1_2_3_4_5"));
}

// ---------------------------------------------------------------- classification

TEST_F(Clienti, DecodificaDescr1ClCli)
{
    // The lookup goes by description and returns DESCRIZIONE1. Code "1" exists in both tables with
    // different texts, so reading the wrong table would show up in the result.
    inst.SQLArchivio("INSERT INTO CLCLI1 (CODICE, DESCRIZIONE, DESCRIZIONE1) VALUES ('1', 'SPORTIVO', 'SPT')");
    inst.SQLArchivio("INSERT INTO CLCLI1 (CODICE, DESCRIZIONE, DESCRIZIONE1) VALUES ('2', 'D´ANGELO', 'DA')");
    inst.SQLArchivio("INSERT INTO CLCLI2 (CODICE, DESCRIZIONE, DESCRIZIONE1) VALUES ('1', 'ANZIANO', 'ANZ')");
    // A description that is found but has a NULL short text must give an empty string, the same
    // answer as one that is not found.
    inst.SQLArchivio("INSERT INTO CLCLI2 (CODICE, DESCRIZIONE, DESCRIZIONE1) VALUES ('2', 'SENZA', NULL)");
    const struct {
        // Chooses the table: 1 for CLCLI1, 2 for CLCLI2. Another number, such as 3, gives an empty
        // text even for a description that exists.
        int numero;
        // Compared exactly as passed: D´ANGELO finds its row, while D'ANGELO with a plain
        // apostrophe is not converted and finds none.
        QString valore;
        const char *atteso;
    } casi[] = {
        {1, "SPORTIVO", "SPT"}, {2, "ANZIANO", "ANZ"},
        {1, "D´ANGELO", "DA"},                       // compared in its stored form
        {1, "D'ANGELO", ""},    {2, "SPORTIVO", ""}, // only in the first table
        {1, "NESSUNO", ""},     {2, "SENZA", ""},
        {3, "SPORTIVO", ""},    {1, "UNA DESCRIZIONE MOLTO PIU LUNGA DELLA COLONNA DELLA TABELLA", ""},
    };
    ApriContesto();
    for (const auto &c : casi) {
        SCOPED_TRACE(QString::number(c.numero).toStdString() + " " + c.valore.toStdString());
        QString testo = "vecchio";
        curavel::Clienti(dm).DecodificaDescr1ClCli(c.numero, c.valore, testo);
        EXPECT_EQ(testo, QString(c.atteso));
    }
}

// ---------------------------------------------------------------- the alternative company's archive

class ClientiAlt : public Clienti {
protected:
    // Database name of the second archive, used both by Esegui for direct statements and by the
    // ArchivioAlt setting.
    QString alt;

    // Creates the second archive with the same schema as the current one and records its path in
    // TABX. This must be in place before apri(), which connects to it.
    void SetUp() override
    {
        alt = inst.host + "dati/alternativo.fdb";
        CreaDatabase(alt, SchemiArchivio());
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'ArchivioAlt', '" + alt + "')");
    }
    void apri()
    {
        ApriContesto();
        MostraEsito(dm->ConnettiArchivioAlt());
        // A failed ASSERT leaves only this helper, not the calling test, which would go on without
        // the second connection.
        ASSERT_TRUE(dm->TabX()->IBDatabase2()->Connected());
    }
    // Gives the two archives titles, which replace the words "correnti" and "alternativi" in the
    // messages. Codes 2 and 3 are used because SetUp already takes 1.
    void titoli(const QString &corrente, const QString &alternativo)
    {
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (2, 'TitoloCliCorr', '" + corrente + "')");
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (3, 'TitoloCliAlt', '" + alternativo + "')");
    }
    // Reads one value through a fresh look at the current archive. NULL comes back as an empty
    // string, so checks for NULL use LeggiValore directly.
    QString corrente(const QString &sql) { return LeggiValore(inst.archivio, sql).toString(); }
    // Warning for a patient who seems to be there already; it names only the archive that would
    // receive the copy.
    static QString doppione(const QString &titolo)
    {
        return "Attenzione: il paziente che si vuole ribaltare risulta già presente negli archivi " + titolo +
               ". Effettuare comunque il ribaltamento?";
    }
    // Plain confirmation, with the source archive first and the destination second; swapping the
    // arguments would reverse the direction announced to the user.
    static QString conferma(const QString &da, const QString &a)
    {
        return "Confermare il ribaltamento del paziente selezionato dagli archivi " + da + " agli archivi " + a + "?";
    }
};

TEST_F(ClientiAlt, NuovoCodiceDittaAlt)
{
    // If the wrong archive were read, the first case would give "0000051" instead of "0000001".
    clienti({"0000050"}); // the current archive plays no part
    apri();
    const struct {
        QStringList codici;
        // The rule is the same as for the current archive: "99" and "100" give "101", where a
        // comparison as text would put "99" on top and propose the "100" already taken.
        const char *atteso;
    } casi[] = {{{}, "0000001"}, {{"0041"}, "0042"}, {{"99", "100"}, "101"}, {{"0099"}, "0100"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.atteso);
        Esegui(alt, "DELETE FROM CLIENTI");
        for (const QString &k : c.codici)
            Esegui(alt, "INSERT INTO CLIENTI (CODICE) VALUES ('" + k + "')");
        QString codice;
        MostraEsito(curavel::Clienti(dm).NuovoCodiceClienteDittaAlt(codice));
        EXPECT_EQ(codice, QString(c.atteso));
    }
    // Added to the "0099" left by the last case; a single code that is no number is enough for the
    // message and an empty result.
    Esegui(alt, "INSERT INTO CLIENTI (CODICE) VALUES ('X1')");
    copione->Messaggio(Problemi);
    QString codice = "vecchio";
    MostraEsito(curavel::Clienti(dm).NuovoCodiceClienteDittaAlt(codice));
    EXPECT_EQ(codice, QString());
}

// The two client texts are pieces of SQL pasted into an insert, so strings carry their own quotes
// and NULL stands bare.
struct CasoVerifica {
    const char *nome;
    const char *sorgente; // RAGSOC, DATANASCITA, CITTA of alternative client A1
    const char *presente; // the same of a current client, or nullptr
    bool doppione;        // the warning is asked instead of the confirmation
};

// A patient counts as present when name and birth date match. If the source has no birth date,
// name and town decide, even against a client who has one: ROSSI MARIO of ROMA without a date
// matches the ROSSI MARIO of ROMA born in 1970. Without a name, or with neither date nor town,
// nothing is searched and the plain confirmation is asked.
TEST_F(ClientiAlt, VerificaRibaltabilita)
{
    const CasoVerifica casi[] = {
        {"same name and birth date", "'ROSSI MARIO', '1970-05-12', 'ROMA'", "'ROSSI MARIO', '1970-05-12', 'MILANO'",
         true},
        {"same name, other birth date", "'ROSSI MARIO', '1970-05-12', 'ROMA'", "'ROSSI MARIO', '1971-05-12', 'ROMA'",
         false},
        {"no birth date: same town", "'ROSSI MARIO', NULL, 'ROMA'", "'ROSSI MARIO', '1970-05-12', 'ROMA'", true},
        {"no birth date: other town", "'ROSSI MARIO', NULL, 'ROMA'", "'ROSSI MARIO', NULL, 'MILANO'", false},
        {"neither birth date nor town: no search", "'ROSSI MARIO', NULL, NULL", "'ROSSI MARIO', NULL, NULL", false},
        {"no name: no search", "NULL, '1970-05-12', 'ROMA'", "NULL, '1970-05-12', 'ROMA'", false},
        {"stored accent compared as stored", "'D´ANGELO LUCIA', '1980-01-02', NULL",
         "'D´ANGELO LUCIA', '1980-01-02', NULL", true},
        {"no client in the current archive", "'ROSSI MARIO', '1970-05-12', 'ROMA'", nullptr, false},
        {"no such client in the alternative archive", nullptr, "'ROSSI MARIO', NULL, NULL", false},
    };
    apri();
    for (const CasoVerifica &c : casi) {
        SCOPED_TRACE(c.nome);
        Esegui(alt, "DELETE FROM CLIENTI");
        inst.SQLArchivio("DELETE FROM CLIENTI");
        Propria(dm->TabX()->IBTransaction1())->Commit(); // a fresh view of both archives
        Propria(dm->TabX()->IBTransaction2())->Commit();
        // Without a source the alternative archive stays empty, and the question is still the
        // plain confirmation; the missing client comes to light only at the copy.
        if (c.sorgente)
            Esegui(alt, QString("INSERT INTO CLIENTI (CODICE, RAGSOC, DATANASCITA, CITTA) VALUES ('A1', ") +
                            c.sorgente + ")");
        if (c.presente)
            inst.SQLArchivio(QString("INSERT INTO CLIENTI (CODICE, RAGSOC, DATANASCITA, CITTA) VALUES ('C1', ") +
                             c.presente + ")");
        const QString domanda = c.doppione ? doppione("correnti") : conferma("alternativi", "correnti");
        // Building the question shows nothing: text and warning flag come back as a value, which
        // ChiediRibaltamento then puts to the user. That is why one result can be asked twice
        // below.
        const DomandaRibaltamento d = curavel::Clienti(dm).DomandaRibaltamentoPazienteDaDittaAlt("A1");
        EXPECT_EQ(d.testo, domanda);
        // a client that seems there already is asked as a warning, the plain copy as a confirmation
        EXPECT_EQ(d.giaPresente, c.doppione);
        // Both answers are tried on each question, and only mrYes lets the copy go ahead, for the
        // warning as for the confirmation.
        for (int risposta : {mrNo, mrYes}) {
            copione->Messaggio(domanda, risposta);
            EXPECT_EQ(ChiediRibaltamento(d), risposta == mrYes);
            VerificaCopione();
        }
    }
}

TEST_F(ClientiAlt, VerificaConITitoliDegliArchivi)
{
    // With titles set, the warning for A1, matched by name and town, names SEDE alone; the
    // confirmation for A2, who has no match, names FILIALE and then SEDE.
    titoli("SEDE", "FILIALE");
    Esegui(alt, "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('A1', 'ROSSI MARIO', 'ROMA')");
    Esegui(alt, "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('A2', 'BIANCHI LUCA', 'ROMA')");
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('C1', 'ROSSI MARIO', 'ROMA')");
    apri();
    copione->Messaggio(doppione("SEDE"), mrYes);
    EXPECT_TRUE(ChiediRibaltamento(curavel::Clienti(dm).DomandaRibaltamentoPazienteDaDittaAlt("A1")));
    copione->Messaggio(conferma("FILIALE", "SEDE"), mrYes);
    EXPECT_TRUE(ChiediRibaltamento(curavel::Clienti(dm).DomandaRibaltamentoPazienteDaDittaAlt("A2")));
}

TEST_F(ClientiAlt, RibaltamentoCopiaSottoUnNuovoCodice)
{
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000041', 'GIA PRESENTE')");
    // The values are chosen to show what the copy changes: plain apostrophes, an empty TELAB
    // beside a NULL TELFAX, a NULL DATIINCOMPLETI, notes with a line break, and three columns that
    // must not be carried over.
    Esegui(alt,
           "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, INDIRIZZO, CAP, CITTA, PROVINCIA, SIGLANAZIONE, PI, CF,"
           " DATANASCITA, LUOGONASCITA, PROVINCIADINASCITA, SESSO, TELEFONO, TELAB, TELUFF, TELCEL, TELFAX,"
           " CELLRICHIAMIEAVVISI, INVIATODA, MEDICOCURANTE, NOTE, NOMEINFORTUNISTICA, DATIINCOMPLETI,"
           " CONSENSO1RICHIAMI, CONSENSO2AVVISOVISITE, CONSENSO3VARIE, DATARICHIAMO, AZIONERICHIAMO, MOTIVORICHIAMO,"
           " NUMEROLIBRETTOSANITARIO, STATUS, CLASSIFICAZIONE1, CLASSIFICAZIONE2, ESENZIONE, NUMEROASL,"
           " CODICEREGIONALEMEDICO, EMAIL, PEC, CODICEDESTINATARIO, INTESTATARIO, PERSONACOLLEGATA, PAGAMENTO, BANCA)"
           " VALUES ('A7', 'O''HARA PIA', 'O''HARA', 'PIA', 'VIA DELL''ORTO 1', '36100', 'VICENZA', 'VI', 'I',"
           " '01234567890', 'HRAPIA80A41L840X', '1980-01-01', 'VICENZA', 'VI', 'F', '0444 1', '', '0444 2', '333 3',"
           " NULL, '347 4', 'P1', 'P2', 'riga uno' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'l''altra', 'INAIL', NULL,"
           " '1', '0', '1', '2024-03-05', 'TELEFONARE', 'CONTROLLO', 'LIB1', 'ATTIVO', 'SPORTIVO', 'ADULTO', 'E01',"
           " 12, 'R123', 'pia@example.it', 'pia@pec.it', 'ABC1234', 'A1', 'A2', 'RB', 'BANCA1')");
    apri();
    QString codice = "vecchio";
    EXPECT_TRUE(MostraEsito(curavel::Clienti(dm).RibaltamentoPazienteDaDittaAlt("A7", codice)));
    // The source's own code A7 is not reused: the copy takes the code after 0000041 in the current
    // archive.
    EXPECT_EQ(codice, QString("0000042"));

    // committed: another attachment sees the row
    const QString dove = " FROM CLIENTI WHERE CODICE='0000042'";
    // Expected row after the copy. Apostrophes turn into the acute accent, the empty TELAB becomes
    // NULL and the missing DATIINCOMPLETI becomes "0", while the line break in the notes is kept.
    const struct {
        const char *colonna;
        QString atteso; // "~" for NULL
    } attesi[] = {
        {"RAGSOC", "O" + Acuto + "HARA PIA"},
        {"COGNOME", "O" + Acuto + "HARA"},
        {"NOME", "PIA"},
        {"INDIRIZZO", "VIA DELL" + Acuto + "ORTO 1"},
        {"CAP", "36100"},
        {"CITTA", "VICENZA"},
        {"PROVINCIA", "VI"},
        {"SIGLANAZIONE", "I"},
        {"PI", "01234567890"},
        {"CF", "HRAPIA80A41L840X"},
        {"DATANASCITA", "1980-01-01"},
        {"LUOGONASCITA", "VICENZA"},
        {"PROVINCIADINASCITA", "VI"},
        {"SESSO", "F"},
        {"TELEFONO", "0444 1"},
        {"TELAB", "~"},
        {"TELUFF", "0444 2"},
        {"TELCEL", "333 3"},
        {"TELFAX", "~"},
        {"CELLRICHIAMIEAVVISI", "347 4"},
        {"INVIATODA", "P1"},
        {"MEDICOCURANTE", "P2"},
        {"NOTE", "riga uno\r\nl" + Acuto + "altra"},
        {"DATIINCOMPLETI", "0"},
        {"CONSENSO1RICHIAMI", "1"},
        {"CONSENSO2AVVISOVISITE", "0"},
        {"CONSENSO3VARIE", "1"},
        {"DATARICHIAMO", "2024-03-05"},
        {"AZIONERICHIAMO", "TELEFONARE"},
        {"MOTIVORICHIAMO", "CONTROLLO"},
        {"NUMEROLIBRETTOSANITARIO", "LIB1"},
        {"STATUS", "ATTIVO"},
        {"CLASSIFICAZIONE1", "SPORTIVO"},
        {"CLASSIFICAZIONE2", "ADULTO"},
        {"ESENZIONE", "E01"},
        {"NUMEROASL", "12"},
        {"CODICEREGIONALEMEDICO", "R123"},
        {"EMAIL", "pia@example.it"},
        {"PEC", "pia@pec.it"},
        {"CODICEDESTINATARIO", "ABC1234"},
        {"PAGAMENTO", "RB"},
        {"BANCA", "BANCA1"},
        // not carried into this archive
        {"NOMEINFORTUNISTICA", "~"},
        {"INTESTATARIO", "~"},
        {"PERSONACOLLEGATA", "~"},
    };
    for (const auto &a : attesi) {
        SCOPED_TRACE(a.colonna);
        const QVariant v = LeggiValore(inst.archivio, QString("SELECT ") + a.colonna + dove);
        // The "~" keeps NULL apart from an empty string, which would otherwise look the same and
        // hide the change made to TELAB.
        const QString s = v.isNull()                       ? "~"
                          : v.typeId() == QMetaType::QDate ? v.toDate().toString("yyyy-MM-dd")
                                                           : v.toString();
        EXPECT_EQ(s, a.atteso);
    }
    // Checked only for being filled, since its value depends on the moment of the run.
    EXPECT_FALSE(LeggiValore(inst.archivio, "SELECT DATAORACREAZIONE" + dove).isNull());
    // the source stays as it was
    EXPECT_EQ(ContaRighe(alt, "SELECT * FROM CLIENTI"), 1);
    // The apostrophe is replaced only in the copy; the source text keeps its plain form.
    EXPECT_EQ(LeggiValore(alt, "SELECT RAGSOC FROM CLIENTI WHERE CODICE='A7'").toString(), QString("O'HARA PIA"));

    // a second copy gets the next code; a flag "1" stays "1"
    Esegui(alt, "UPDATE CLIENTI SET DATIINCOMPLETI='1' WHERE CODICE='A7'");
    // The update came from another attachment, so the window's transaction on the alternative
    // archive is ended to keep the next copy from reading an older view of A7.
    Propria(dm->TabX()->IBTransaction2())->Commit();
    EXPECT_TRUE(MostraEsito(curavel::Clienti(dm).RibaltamentoPazienteDaDittaAlt("A7", codice)));
    EXPECT_EQ(codice, QString("0000043"));
    // So the "0" of the first copy was a replacement for NULL, not a fixed value.
    EXPECT_EQ(corrente("SELECT DATIINCOMPLETI FROM CLIENTI WHERE CODICE='0000043'"), QString("1"));
}

// A copy never writes over a client of this archive: with "9" and "10" the
// new code is "11", and a code that turns out taken gives the next one.
TEST_F(ClientiAlt, RibaltamentoNonSovrascriveUnClienteEsistente)
{
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('9', 'NOVE')");
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('10', 'DIECI')");
    Esegui(alt, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('A1', 'VERDI ROSA')");
    apri();
    QString codice;
    EXPECT_TRUE(MostraEsito(curavel::Clienti(dm).RibaltamentoPazienteDaDittaAlt("A1", codice)));
    // As text "9" sorts above "10" and would lead to 10, which is taken; as numbers the maximum is
    // 10 and the copy gets 11.
    EXPECT_EQ(codice, QString("11"));
    EXPECT_EQ(corrente("SELECT RAGSOC FROM CLIENTI WHERE CODICE='10'"), QString("DIECI"));
    EXPECT_EQ(corrente("SELECT RAGSOC FROM CLIENTI WHERE CODICE='11'"), QString("VERDI ROSA"));

    // "12 " reads as no number yet equals "12" as a key: the insert meets it
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('12 ', 'DODICI')");
    Propria(dm->TabX()->IBTransaction1())->Commit();
    EXPECT_TRUE(MostraEsito(curavel::Clienti(dm).RibaltamentoPazienteDaDittaAlt("A1", codice)));
    // The readable codes 9, 10 and 11 lead to 12, which the insert finds occupied by "12 ". The
    // copy then moves on to 13 by itself, with no message to the user.
    EXPECT_EQ(codice, QString("13"));
    // SQL ignores trailing blanks when comparing, so '12' finds the row stored as "12 ", whose
    // name must be unchanged.
    EXPECT_EQ(corrente("SELECT RAGSOC FROM CLIENTI WHERE CODICE='12'"), QString("DODICI"));
    // The five rows are 9, 10, 11, "12 " and 13.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM CLIENTI"), 5);
}

TEST_F(ClientiAlt, RibaltamentoDaUnArchivioSenzaCognomeNome)
{
    // an older archive: the registry adds these columns only when it runs
    Esegui(alt, "DROP TRIGGER CLIENTI_BU");
    // Possible only after the trigger is gone, because Firebird refuses to drop a column that a
    // trigger still refers to.
    Esegui(alt, "ALTER TABLE CLIENTI DROP COGNOME");
    Esegui(alt, "ALTER TABLE CLIENTI DROP NOME");
    Esegui(alt, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('A1', 'VERDI ROSA')");
    apri();
    QString codice;
    // The copy must cope with a source that lacks some of the columns it would read, instead of
    // failing on the whole statement.
    EXPECT_TRUE(MostraEsito(curavel::Clienti(dm).RibaltamentoPazienteDaDittaAlt("A1", codice)));
    EXPECT_EQ(codice, QString("0000001"));
    EXPECT_EQ(corrente("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000001'"), QString("VERDI ROSA"));
    // The surname stays NULL; it is not worked out from RAGSOC.
    EXPECT_TRUE(LeggiValore(inst.archivio, "SELECT COGNOME FROM CLIENTI WHERE CODICE='0000001'").isNull());
}

// Three ways to fail: the insert is rejected, the source client is missing, or no new code can be
// found. In each the result is false, one message appears and no client is added.
TEST_F(ClientiAlt, RibaltamentoFallito)
{
    titoli("SEDE", "FILIALE");
    const QString errore =
        QStringLiteral("Errore interno durante il riversamento del cliente dagli archivi FILIALE agli archivi SEDE");
    // a name wider than this archive's column makes the statement fail
    Esegui(alt, "ALTER TABLE CLIENTI ALTER COLUMN RAGSOC TYPE VARCHAR(200)");
    // A hundred characters fit the column just widened in the alternative archive but not the one
    // in the current archive, so the failure comes at the insert and not at the read.
    Esegui(alt, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('A1', '" + QString(100, 'X') + "')");
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE) VALUES ('0005')");
    apri();
    // Clears any file left by an earlier run, so the one read below can only come from this
    // failure.
    QFile::remove(QDir::current().filePath("Errore.sql"));

    copione->Messaggio(errore);
    QString codice;
    EXPECT_FALSE(MostraEsito(curavel::Clienti(dm).RibaltamentoPazienteDaDittaAlt("A1", codice)));
    // The code is already assigned when the insert fails and stays in the variable, so a caller
    // must go by the result, not by a filled code.
    EXPECT_EQ(codice, QString("0006"));
    // Only 0005 is there: the failed copy leaves no row under 0006.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM CLIENTI"), 1);
    QFile f(QDir::current().filePath("Errore.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The rejected statement is written to Errore.sql in the current directory.
    EXPECT_TRUE(f.readAll().contains("INSERT INTO CLIENTI"));
    VerificaCopione();

    // a client no longer in the alternative archive is not copied as an empty card
    copione->Messaggio(errore);
    EXPECT_FALSE(MostraEsito(curavel::Clienti(dm).RibaltamentoPazienteDaDittaAlt("NESSUNO", codice)));
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM CLIENTI"), 1);
    VerificaCopione();

    // no new code: nothing is read or written, only the code's own message
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE) VALUES ('Z9')");
    copione->Messaggio(Problemi);
    EXPECT_FALSE(MostraEsito(curavel::Clienti(dm).RibaltamentoPazienteDaDittaAlt("A1", codice)));
    // Here the code comes back empty, unlike after the rejected insert, because the failure comes
    // before any code is worked out.
    EXPECT_EQ(codice, QString());
    // The two rows are 0005 and the Z9 just added.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM CLIENTI"), 2);
}

} // namespace
