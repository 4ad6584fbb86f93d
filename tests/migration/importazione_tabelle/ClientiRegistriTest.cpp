// The client importers from both sources with the incomplete-data option,
// the client code tables and the registry importers.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "FixtureImport.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using T = TipoCampoParadox;
using Riga = std::vector<QVariant>;

// A Paradox client: code, name, incomplete-data flag, first classification,
// ASL number and sex; the other fields empty.
Riga clientePX(const QString &codice, const QString &ragSoc, const QString &incompleti, const QString &class1,
               const QString &asl = {}, const QString &sesso = {})
{
    // The 32 slots follow the field order of CampiClientiPX, so an index changed there must change
    // here too. The birth-date test below asserts that index 18 is DataNascita before it relies on
    // it.
    Riga r(32);
    r[0] = codice;
    r[1] = ragSoc;
    r[15] = "nota d'uso";
    r[18] = d(1970, 1, 2);
    r[20] = incompleti;
    r[25] = class1;
    r[28] = asl;
    r[31] = sesso;
    // An empty text argument stands for a field without a value: it is turned into an invalid
    // QVariant, which the tests expect back as NULL. The date in slot 18 is not a string and
    // passes through untouched.
    for (QVariant &v : r)
        if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
            v = QVariant();
    return r;
}

// Fixture of the client and registry tests. A test fills the older tables or archive through
// vecchia and the target through inst, opens the window with apri(), picks tables with scegli()
// and runs them with importa(), then compares the target's rows and the memo.
class ImportClienti : public ImportDati {
protected:
    // The table is written with 0 where the code tables below give 1, and the test with the
    // doubled code relies on it to store two rows under C1.
    void clientiPX(std::vector<Riga> righe)
    {
        vecchia->Tabella("CLIENTI\\", "CLIENTI.DB", CampiClientiPX(), 0, std::move(righe));
    }
    // Row A is inserted second but sorts first. The tests expect its description, DATI INCOMPLETI,
    // in CLASSIFICAZIONE1, so neither its code nor the row inserted first will do.
    void classificazioni()
    {
        inst.SQLArchivio("INSERT INTO CLCLI1 (CODICE, DESCRIZIONE) VALUES ('B', 'Seconda')");
        inst.SQLArchivio("INSERT INTO CLCLI1 (CODICE, DESCRIZIONE) VALUES ('A', 'DATI INCOMPLETI')");
    }
    // The expected lists and the indexes used on the result depend on this column order: 2 is the
    // incomplete-data flag and 3 the first classification. Sorting by code fixes the row order.
    QList<QVariantList> clienti()
    {
        return righe("SELECT CODICE, RAGSOC, DATIINCOMPLETI, CLASSIFICAZIONE1, NUMEROASL, SESSO, EMAIL, "
                     "CONSENSO1RICHIAMI FROM CLIENTI ORDER BY CODICE");
    }
};

// Imports the same Paradox table three times: with the option off, with it on, and with it on but
// no classification to assign. Each run replaces what the one before left.
TEST_F(ImportClienti, ClientiPXConESenzaImportaCheck)
{
    // The four clients cover flags "1", "0", none and "X", plus a missing name and a missing code.
    // Apostrophes in the first one show how quotes come over.
    clientiPX({clientePX("C'1", "D'Angelo Rosa", "1", "Vecchia", "12", "F"), clientePX("C2", "", "0", "Altra"),
               clientePX("C3", "Neri", "", ""), clientePX("", "Senza codice", "X", "")});
    classificazioni();
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('OLD', 'Di prima')");
    apri();
    f->CheckClientiPX->click();
    scegli({"CLIENTI.DB"});
    // The last list names the target rows found before the run: 1 here for OLD, then 4 on the
    // later runs, which find the four clients of the previous one.
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"}, {"CLIENTI: 1 riga"});
    // OLD is gone, apostrophes have become ´ and the ASL text "12" is the number 12. Empty fields
    // are NULL, except the code, which is stored as empty text. C´1 comes last because ´ sorts
    // after the digits, where a plain apostrophe would sort before them.
    EXPECT_EQ(clienti(), (QList<QVariantList>{
                             {"", "Senza codice", "X", QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                             {"C2", QVariant(), "0", "Altra", QVariant(), QVariant(), QVariant(), QVariant()},
                             {"C3", "Neri", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                             {"C´1", "D´Angelo Rosa", "1", "Vecchia", 12, "F", QVariant(), QVariant()}}));
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT NOTE FROM CLIENTI WHERE CODICE='C2'").toString(), "nota d´uso");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT DATANASCITA FROM CLIENTI WHERE CODICE='C2'").toDate(),
              QDate(1970, 1, 2));
    EXPECT_TRUE(memo().contains("Riversamento dati CLIENTI completato: importati 4 record."));

    f->CheckDatiIncompInClass1->setChecked(true);
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"}, {"CLIENTI: 4 righe"});
    const auto c = clienti();
    ASSERT_EQ(c.size(), 4);
    // Flag "1" now gives the classification DATI INCOMPLETI in place of "Vecchia", and the flag
    // column itself is left NULL.
    EXPECT_EQ(c[3],
              (QVariantList{"C´1", "D´Angelo Rosa", QVariant(), "DATI INCOMPLETI", 12, "F", QVariant(), QVariant()}));
    // Flags "X", "0" and none do not count as incomplete. Their classification is emptied as well,
    // so C2 loses the "Altra" it kept in the first run.
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(c[i][2], QVariant()) << i;
        EXPECT_EQ(c[i][3], QVariant()) << i;
    }
    // an empty CLCLI1: nothing to set
    inst.SQLArchivio("DELETE FROM CLCLI1");
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"}, {"CLIENTI: 4 righe"});
    // The option is still on, so the flagged client does not fall back to "Vecchia" when CLCLI1
    // has no row to offer.
    EXPECT_EQ(clienti()[3][3], QVariant());
}

// Bytes of code page 1252 and two-digit birth years as an older table holds
// them: each byte is read on its own (an undefined one becomes U+FFFD and is
// counted in the summary, the characters after it stay), and a year's century
// is chosen before its day is checked. A code page the layer does not know is
// said in the summary too.
TEST_F(ImportClienti, ByteEDateDiNascitaDelleTabelleVecchie)
{
    // One record with what goes into the older table and what must come out. The placeholder and
    // its bytes must have the same length, four each, or patching would shift the rest of the
    // file.
    struct Caso {
        QByteArray segnaposto, byte; // RagSoc's bytes, written over a placeholder of the file
        const char *nascita;
        QString ragSoc;
        QDate data;
    };
    const QChar s(0xFFFD);
    // Bytes 81, 8D, 8F and 90 are undefined in code page 1252, so the first name yields one U+FFFD
    // and the second four. The closing W proves that reading goes on after them. 29/02/00 exists
    // in 2000 but not in 1900, so it fails if the century is chosen after the day is checked.
    const std::vector<Caso> casi{
        {"~A~~", "\x81\xb0\x80\xb4", "29/02/00", QString(s) + QString::fromUtf8("°€´W"), QDate(2000, 2, 29)},
        {"~B~~", "\x81\x8d\x8f\x90", "31/12/99", QString(4, s) + "W", QDate(1999, 12, 31)},
        {"~C~~", "\x92\xe0\xe8\xaa", "1/1/20", QString::fromUtf8("’àèªW"), QDate(2020, 1, 1)},
    };
    std::vector<CampoParadox> campi = CampiClientiPX();
    // The date field is swapped for a text one by position, so its name is checked first. Eight
    // characters are just enough for "29/02/00".
    ASSERT_EQ(campi[18].nome, "DataNascita");
    campi[18] = {"DataNascita", TipoCampoParadox::Alfa, 8};
    // Writes the three records under the given code page number, then patches the raw bytes in. It
    // can be called again to replace the table. It returns nothing because the ASSERT_ macros need
    // a void function.
    auto scrivi = [&](int codepage) {
        Righe righe;
        for (const Caso &c : casi) {
            // The distance of c from the start of casi is its index, giving codes K0, K1 and K2. c
            // must stay a reference into the vector for this, and ordering by code later gives
            // back the order of casi.
            Riga r = clientePX(QString("K%1").arg(&c - casi.data()), QString::fromLatin1(c.segnaposto + "W"), "0", "");
            r[18] = QString::fromLatin1(c.nascita);
            righe.push_back(r);
        }
        const QString file = vecchia->File("CLIENTI\\", "CLIENTI.DB");
        // Crea is called directly here, to pass the code page, so the folder has to be made first.
        QDir().mkpath(QFileInfo(file).path());
        TabellaParadox::Crea(file, campi, 0, std::move(righe), codepage);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray contenuto = f.readAll();
        for (const Caso &c : casi) {
            // A placeholder found twice would mean that the replacement also changes bytes outside
            // the name.
            ASSERT_EQ(contenuto.count(c.segnaposto), 1);
            contenuto.replace(c.segnaposto, c.byte);
        }
        // readAll leaves the position at the end of the file. Going back to 0 and writing the same
        // number of bytes overwrites the whole content, with no need to truncate.
        f.seek(0);
        f.write(contenuto);
    };
    scrivi(1252);
    apri();
    f->CheckClientiPX->click();
    scegli({"CLIENTI.DB"});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"});
    const auto importati = righe("SELECT CODICE, RAGSOC, DATANASCITA FROM CLIENTI ORDER BY CODICE");
    ASSERT_EQ(importati.size(), qsizetype(casi.size()));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nascita);
        const QVariantList &r = importati[&c - casi.data()];
        EXPECT_EQ(r[1].toString(), c.ragSoc);
        EXPECT_EQ(r[2].toDate(), c.data);
    }
    QStringList m = memo();
    // The 5 is one undefined byte in K0 plus four in K1; K2 has none.
    EXPECT_TRUE(m.contains("Attenzione: 5 byte che la code page della tabella CLIENTI.DB non definisce, importati come "
                           "carattere sostitutivo (U+FFFD), nei campi RagSoc (5)"))
        << m.join('\n').toStdString();
    EXPECT_FALSE(m.join('\n').contains("code page 1252")) << m.join('\n').toStdString();

    // the header names a code page the layer does not know
    scrivi(866);
    // The window stays open with the same table chosen, so the rewritten file is read when the run
    // starts.
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"}, {"CLIENTI: 3 righe"});
    m = memo();
    EXPECT_TRUE(m.contains("Attenzione: la tabella CLIENTI.DB indica la code page 866, che non è conosciuta: i suoi "
                           "testi sono letti come code page 1252"))
        << m.join('\n').toStdString();
    // Bytes 92 E0 E8 AA are Cyrillic letters in code page 866. Getting ’àèªW again shows that the
    // texts were read as 1252, as the memo says.
    EXPECT_EQ(righe("SELECT RAGSOC FROM CLIENTI WHERE CODICE = 'K2'"), (QList<QVariantList>{{casi[2].ragSoc}}));
}

// The same client table taken from the older archive instead of Paradox: values come over
// unchanged, apostrophes included, and the incomplete-data option works on this source too.
TEST_F(ImportClienti, ClientiDallArchivioVecchioComeStanno)
{
    vecchia->ArchivioVecchio();
    vecchia->SQLVecchio(
        {"INSERT INTO CLIENTI (CODICE, RAGSOC, NUMEROASL, SESSO, DATIINCOMPLETI, CLASSIFICAZIONE1, EMAIL, "
         "CONSENSO1RICHIAMI, CELLRICHIAMIEAVVISI, DATANASCITA, NOTE) VALUES ('D''A', 'D''Angelo Rosa', 7, "
         "'F', '1', 'Vecchia', 'rosa@example.it', '1', '333', '1970-01-02', 'l''ultima')",
         "INSERT INTO CLIENTI (CODICE, RAGSOC, DATIINCOMPLETI) VALUES ('B2', 'Bianchi', '0')"});
    classificazioni();
    apri();
    // The name has no .DB suffix and CheckClientiPX is not clicked: that is how the archive's
    // table is chosen rather than the Paradox one.
    scegli({"CLIENTI"});
    importa("Avviare l'importazione della tabella selezionata?");
    EXPECT_EQ(clienti(),
              (QList<QVariantList>{{"B2", "Bianchi", "0", QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                                   {"D'A", "D'Angelo Rosa", "1", "Vecchia", 7, "F", "rosa@example.it", "1"}}));
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT NOTE FROM CLIENTI WHERE CODICE='B2'"), QVariant());
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT CELLRICHIAMIEAVVISI FROM CLIENTI WHERE CODICE='D''A'"), "333");
    const QStringList m = memo();
    // The slice starts at 1 to skip the memo's first line, which is not checked here.
    EXPECT_EQ(m.mid(1, 4), (QStringList{"Azzeramento tabella CLIENTI", "Inizio riversamento tabella CLIENTI",
                                        "Riversamento dati CLIENTI completato: importati 2 record.", ""}));
    f->CheckDatiIncompInClass1->setChecked(true);
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"}, {"CLIENTI: 2 righe"});
    // Index 1 is D'A, after B2 in code order. Its flag "1" is traded for the classification, as
    // with the Paradox table.
    EXPECT_EQ(clienti()[1][3], "DATI INCOMPLETI");
    EXPECT_EQ(clienti()[1][2], QVariant());
}

// The older archive's recalls come over whole, under their own IDs, and the
// next new recall numbers after the highest of them.
TEST_F(ImportClienti, RichiamiDallArchivioVecchio)
{
    vecchia->ArchivioVecchio();
    // The two recalls fill different columns, so nearly every column is seen both with a value and
    // as NULL, and a value put in the wrong column shows up.
    vecchia->SQLVecchio(
        {"INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE, "
         "CODICEPRESTAZIONE, STATUS, TESTOSUGGERITO, NUMCELL, IDLANCIO, TITOLOLANCIO) VALUES (7, "
         "'2025-01-02', '2025-02-03', 'SMS', 'C1', 'ROSSI MARIO', 'IGI', 'DA SEGNALARE', "
         "'Gentile paziente, è ora del controllo', '333 1', 'L1', 'Igiene annuale')",
         "INSERT INTO RICHIAMI (ID, DATARICHIAMO, DATAINVIO, TIPOINVIO, CODICECLIENTE, STATUS, "
         "TESTOINVIATO, EMAIL, NUMTEL) VALUES (12, '2025-03-04', '2025-03-01', 'EMAIL', 'C2', 'SEGNALATO', "
         "'Le ricordiamo la visita', 'anna@example.it', '02 1')"});
    apri();
    scegli({"RICHIAMI"});
    importa("Avviare l'importazione della tabella selezionata?");
    EXPECT_EQ(righe("SELECT ID, DATACREAZIONE, DATARICHIAMO, DATAINVIO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE, "
                    "CODICEPRESTAZIONE, STATUS, TESTOSUGGERITO, TESTOINVIATO, NUMCELL, NUMTEL, EMAIL, IDLANCIO, "
                    "TITOLOLANCIO FROM RICHIAMI ORDER BY ID"),
              (QList<QVariantList>{{7, QDate(2025, 1, 2), QDate(2025, 2, 3), QVariant(), "SMS", "C1", "ROSSI MARIO",
                                    "IGI", "DA SEGNALARE", "Gentile paziente, è ora del controllo", QVariant(), "333 1",
                                    QVariant(), QVariant(), "L1", "Igiene annuale"},
                                   {12, QVariant(), QDate(2025, 3, 4), QDate(2025, 3, 1), "EMAIL", "C2", QVariant(),
                                    QVariant(), "SEGNALATO", QVariant(), "Le ricordiamo la visita", QVariant(), "02 1",
                                    "anna@example.it", QVariant(), QVariant()}}));
    // GEN_ID with step 1 moves the generator and returns the new value, so 13 means that the
    // import left it at 12, the highest ID. The query itself uses up that number.
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT GEN_ID(IDRICHIAMICOUNTER, 1) FROM RDB$DATABASE").toInt(), 13);
    EXPECT_TRUE(memo().contains("Riversamento dati RICHIAMI completato: importati 2 record."));
}

// A code given twice: the second INSERT refused, the clients as they were.
TEST_F(ImportClienti, CodiceClienteDoppioAnnullaLaTabella)
{
    clientiPX({clientePX("C1", "Uno", "", ""), clientePX("C1", "Ancora uno", "", "")});
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('OLD', 'Di prima')");
    apri();
    f->CheckClientiPX->click();
    scegli({"CLIENTI.DB"});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"CLIENTI: 1 riga"});
    // The table is emptied before its rows go in, so finding OLD alone shows that both the
    // emptying and the first C1 were undone.
    EXPECT_EQ(righe("SELECT CODICE FROM CLIENTI"), (QList<QVariantList>{{"OLD"}}));
    EXPECT_TRUE(memo().contains("Errore interno esecuzione script SQL:"));
}

// Imports seven code tables in one run, then checks that a locked row makes a single table fail
// without losing its content.
TEST_F(ImportClienti, TabelleDiCodiciERigaBloccata)
{
    vecchia->Tabella("INITAB\\ASL\\", "ASL.DB",
                     {{"Codice", T::Breve, 0}, {"Descrizione", T::Alfa, 40}, {"CodiceIstat", T::Alfa, 10}}, 1,
                     {{1, "ASL d'Ovest", "050"}, {2, QVariant(), QVariant()}});
    // These six tables share one shape with a text code, unlike ASL with its numeric code and
    // extra ISTAT column. The second row has no description and must arrive as NULL.
    for (const char *t : {"AZIONE", "CLCLI1", "CLCLI2", "MOTIVI", "STATUS", "TIPIRATE"})
        vecchia->Tabella(QString("INITAB\\%1\\").arg(t), QString("%1.DB").arg(t),
                         {{"Codice", T::Alfa, 10}, {"Descrizione", T::Alfa, 40}}, 1,
                         {{"K", QString("%1 dell'anno").arg(t)}, {"V", QVariant()}});
    apri();
    scegli({"ASL.DB", "AZIONE.DB", "CLCLI1.DB", "CLCLI2.DB", "MOTIVI.DB", "STATUS.DB", "TIPIRATE.DB"});
    importa("Avviare l'importazione delle 7 tabelle selezionate?");
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE, CODICEISTAT FROM ASL ORDER BY CODICE"),
              (QList<QVariantList>{{1, "ASL d´Ovest", "050"}, {2, QVariant(), QVariant()}}));
    for (const char *t : {"AZIONE", "CLCLI1", "CLCLI2", "MOTIVI", "STATUS", "TIPIRATE"})
        EXPECT_EQ(righe(QString("SELECT CODICE, DESCRIZIONE FROM %1 ORDER BY CODICE").arg(t)),
                  (QList<QVariantList>{{"K", QString("%1 dell´anno").arg(t)}, {"V", QVariant()}}))
            << t;

    // a row of the target held by another workstation: the emptying fails at once
    LockEsterno blocco(inst.archivio, "UPDATE AZIONE SET CODICE=CODICE WHERE CODICE='K'");
    scegli({"AZIONE.DB"});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"AZIONE: 2 righe"});
    // The memo holds the lines of the latest run, so the slice starts with AZIONE and not with the
    // seven tables before it. The refused DELETE is quoted after the error line.
    EXPECT_EQ(memo().mid(1, 3), (QStringList{"Azzeramento tabella AZIONE",
                                             "Errore interno esecuzione script SQL:", "DELETE FROM AZIONE"}));
    EXPECT_EQ(numero("SELECT COUNT(*) FROM AZIONE"), 2);
}

// Imports six registry tables together and checks the conversions particular to each, then repeats
// CONTIPR for its identifiers.
TEST_F(ImportClienti, Anagrafiche)
{
    // Fifteen names, each followed by its one-character T field, take positions 1 to 30 after the
    // code. Note is therefore 31, DataNascita 32 and LuogoNascita 33, and the indexes set on p
    // below depend on this.
    std::vector<CampoParadox> profess{{"Codice", T::Alfa, 10}};
    for (const char *c : {"RagSoc", "Titolo", "Specialita", "IscrOM", "Pi", "Cf", "Indirizzo", "Cap", "Citta",
                          "Provincia", "Telefono", "TelAb", "TelUff", "TelCel", "TelFax"}) {
        profess.push_back({c, T::Alfa, 20});
        profess.push_back({QString("T") + c, T::Alfa, 1});
    }
    profess.push_back({"Note", T::Memo, 10});
    profess.push_back({"DataNascita", T::Data, 0});
    profess.push_back({"LuogoNascita", T::Alfa, 20});
    Riga p(profess.size());
    p[0] = "D'A";
    p[1] = "Dott. D'Amico";
    p[2] = "S";
    p[4] = "'";
    p[31] = "note";
    p[32] = d(1960, 6, 7);
    vecchia->Tabella("PROFESS\\", "PROFESS.DB", profess, 1, {p});
    vecchia->Tabella("PROFESS\\PRESTAZ\\", "PRESTAZ.DB",
                     {{"CodiceProfessionista", T::Alfa, 10},
                      {"CodicePrestazione", T::Alfa, 10},
                      {"Descrizione1", T::Alfa, 40},
                      {"Descrizione2", T::Alfa, 40},
                      {"PrezzoUnitario", T::Valuta, 0},
                      {"Percentuale", T::Numero, 0},
                      {"Punteggio", T::Breve, 0}},
                     2,
                     {{"D'A", "VIS", "Visita d'ingresso", QVariant(), 12.5, QVariant(), 2},
                      {"X", "Y", QVariant(), QVariant(), QVariant(), 10.0, QVariant()}});
    vecchia->Tabella(
        "INITAB\\STANZE\\", "STANZE.DB",
        {{"Codice", T::Breve, 0}, {"Descrizione", T::Alfa, 30}, {"NumeroMaxPersone", T::Breve, 0}, {"Box", T::Alfa, 1}},
        1, {{3, "Sala d'attesa", 4, "S"}});
    vecchia->Tabella("INITAB\\CONTIPR\\", "CONTIPR.DB",
                     {{"CodiceProfessionista", T::Alfa, 10}, {"TipoConto", T::Alfa, 2}, {"Conto", T::Alfa, 11}}, 2,
                     {{"P1", "A", "0101"}, {"P1", "B", QVariant()}});
    vecchia->Tabella("INITAB\\MACCHIN\\", "MACCHIN.DB",
                     {{"Codice", T::Alfa, 10}, {"Descrizione", T::Alfa, 30}, {"NumeroMacchineInDotaz", T::Breve, 0}}, 1,
                     {{"1", "Laser d'uso", 2}});
    vecchia->Tabella("INITAB\\MACCHIN\\MACPRES\\", "MACPRES.DB",
                     {{"CodiceMacchina", T::Alfa, 10}, {"CodicePrestazione", T::Alfa, 10}}, 2, {{"1", "VIS"}});
    apri();
    scegli({"CONTIPR.DB", "MACCHIN.DB", "MACPRES.DB", "PRESTAZ.DB", "PROFESS.DB", "STANZE.DB"});
    importa("Avviare l'importazione delle 6 tabelle selezionate?");
    // The apostrophe alone in TTitolo, p[4], stays as it is, while those in the code and the name
    // become ´.
    EXPECT_EQ(righe("SELECT CODICE, RAGSOC, TRAGSOC, TITOLO, TTITOLO, NOTE, DATANASCITA FROM PROFESS"),
              (QList<QVariantList>{{"D´A", "Dott. D´Amico", "S", QVariant(), "'", "note", QDate(1960, 6, 7)}}));
    // The professional's code gets the same ´ here as in PROFESS, so the two tables still match on
    // it.
    EXPECT_EQ(
        righe("SELECT CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, PERCENTUALE, PUNTEGGIO "
              "FROM PRESTAZ ORDER BY 1"),
        (QList<QVariantList>{{"D´A", "VIS", "Visita d´ingresso", 12.5, QVariant(), 2.0},
                             {"X", "Y", QVariant(), QVariant(), 10.0, QVariant()}}));
    // LETTERAST and COLOREST have no field in the older table and stay NULL.
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE, NUMEROMAXPERSONE, BOX, LETTERAST, COLOREST FROM STANZE"),
              (QList<QVariantList>{{3, "Sala d´attesa", 4, "S", QVariant(), QVariant()}}));
    // The machine code is text in the older table and a number here, "1" becoming 1, whereas
    // MACPRES keeps it as text.
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE, NUMEROMACCHINEINDOTAZ FROM MACCHIN"),
              (QList<QVariantList>{{1, "Laser d´uso", 2}}));
    EXPECT_EQ(righe("SELECT CODICEMACCHINA, CODICEPRESTAZIONE FROM MACPRES"), (QList<QVariantList>{{"1", "VIS"}}));
    // The older table has no ID: the import assigns it, and ordering by it gives back the order of
    // the source rows.
    const auto conti = righe("SELECT ID, CODICEPROFESSIONISTA, TIPOCONTO, CONTO FROM CONTIPR ORDER BY ID");
    ASSERT_EQ(conti.size(), 2);
    EXPECT_EQ(conti[1].mid(1), (QVariantList{"P1", "B", QVariant()}));

    // CONTIPR again: the same rows under higher identifiers
    scegli({"CONTIPR.DB"});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione completata"}, {"CONTIPR: 2 righe"});
    const auto ancora = righe("SELECT ID, CODICEPROFESSIONISTA, TIPOCONTO, CONTO FROM CONTIPR ORDER BY ID");
    ASSERT_EQ(ancora.size(), 2);
    // The lowest new ID is above the highest old one: emptying the table does not restart the
    // numbering.
    EXPECT_GT(ancora[0][0].toInt(), conti[1][0].toInt());
    EXPECT_EQ(ancora[1].mid(1), conti[1].mid(1));
}

} // namespace
