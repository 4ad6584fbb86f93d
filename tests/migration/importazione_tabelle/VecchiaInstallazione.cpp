/*
 * Builds on disk the data an import test starts from: Paradox tables in a folder tree and, when
 * asked, a Firebird archive. Each table goes through Tabella, which gets its path from File and
 * creates the folder before the file; the Campi functions supply the field lists, and the cells of
 * the rows follow their order. A test writes the tables it cares about first, then AltreTabelle
 * fills in those still absent. ArchivioVecchio must run before SQLVecchio, because it sets the
 * archive path that the latter opens.
 */
#include "VecchiaInstallazione.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "migration/ElencoTabelle.h"
#include "platform/IBDatabase.h"

namespace curavel::test {

namespace {

// "INITAB\C1PAPP\" laid down as "Initab/C1papp": the layer finds it whatever the case.
QString suDisco(const QString &nome) { return nome.isEmpty() ? nome : nome.left(1).toUpper() + nome.mid(1).toLower(); }

using T = TipoCampoParadox;

} // namespace

// The folder may exist already: mkpath then succeeds and leaves its contents alone.
VecchiaInstallazione::VecchiaInstallazione(const QString &cartella) : lavoro(cartella)
{
    // Paths are made by plain joining, so the separator must be there: "/tmp/x" becomes "/tmp/x/".
    if (!lavoro.endsWith('/'))
        lavoro += '/';
    QDir().mkpath(lavoro);
}

// Turns a path of the list into the one on disk: "AGETEST\AGERIG" with "AGERIG.DB" gives lavoro +
// "Agetest/Agerig/Agerig.db". It builds the name only and touches no file, so AltreTabelle can use
// it to look for a table.
QString VecchiaInstallazione::File(const QString &percorso, const QString &nome) const
{
    QString p = lavoro;
    // replace changes the string in place, hence the copy of the const argument. Empty parts are
    // skipped so that a final backslash adds no extra folder.
    for (const QString &parte : QString(percorso).replace('\\', '/').split('/', Qt::SkipEmptyParts))
        p += suDisco(parte) + '/';
    // The name is cut at its first dot and the extension is put back in lower case, whatever the
    // list has.
    return p + suDisco(nome.section('.', 0, 0)) + ".db";
}

void VecchiaInstallazione::Tabella(const QString &percorso, const QString &nome, const std::vector<CampoParadox> &campi,
                                   int chiavi, Righe righe)
{
    const QString f = File(percorso, nome);
    // Creates the missing folders of the path, nested ones included, before the table is written
    // there.
    QDir().mkpath(QFileInfo(f).path());
    TabellaParadox::Crea(f, campi, chiavi, std::move(righe));
}

// Call this after the test's own tables: a file already on disk is kept with its fields and rows,
// and the others get a single key field.
void VecchiaInstallazione::AltreTabelle()
{
    for (int i = 0; i < NumeroVociElenco; ++i) {
        const VoceElenco &v = ElencoTabelle[i];
        // The clients' entry is replaced by the one ElencoClienti(true) gives, and both the folder
        // and the file name are then taken from that entry.
        const VoceElenco &e = QString::fromLatin1(v.nome) == "CLIENTI" ? ElencoClienti(true) : v;
        // These entries name tables of the archive, which ArchivioVecchio makes, so no Paradox
        // file is written for them.
        if (QString::fromLatin1(e.percorso) == "FIREBIRD")
            continue;
        if (!QFileInfo::exists(File(e.percorso, e.nome)))
            Tabella(e.percorso, e.nome, {{"Codice", T::Alfa, 10}}, 1);
    }
}

void VecchiaInstallazione::ArchivioVecchio()
{
    // The member is set here and read by SQLVecchio; until then it is empty.
    archivio = lavoro + "vintrel/vecchio.fdb";
    QDir().mkpath(lavoro + "vintrel");
    // Created with an empty schema list: the tables come from the script below.
    CreaDatabase(archivio, {});
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Params = {"user_name=SYSDBA", "password=masterkey"};
    db.Open();
    // AGENDA, CONFSMS and FTPPARAM have just an ID column, while CLIENTI and RICHIAMI have full
    // columns for tests that need rows. CLIENTI has the 32 fields of CampiClientiPX plus
    // CELLRICHIAMIEAVVISI, EMAIL and the three CONSENSO columns. A change to a shared column name
    // belongs in both places.
    EseguiScriptSQL(db,
                    "CREATE TABLE AGENDA (ID INTEGER);\n"
                    "CREATE TABLE CLIENTI (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, RAGSOC VARCHAR(64), "
                    "PI VARCHAR(11), CF VARCHAR(16), INDIRIZZO VARCHAR(32), CAP VARCHAR(6), CITTA VARCHAR(32), "
                    "PROVINCIA VARCHAR(4), TELEFONO VARCHAR(40), PAGAMENTO VARCHAR(10), BANCA VARCHAR(10), "
                    "TELAB VARCHAR(15), TELUFF VARCHAR(15), TELCEL VARCHAR(15), TELFAX VARCHAR(15), "
                    "CELLRICHIAMIEAVVISI VARCHAR(15), NOTE BLOB SUB_TYPE 1, INVIATODA VARCHAR(10), "
                    "MEDICOCURANTE VARCHAR(10), DATANASCITA DATE, LUOGONASCITA VARCHAR(32), "
                    "DATIINCOMPLETI VARCHAR(1), STATUS VARCHAR(40), DATARICHIAMO DATE, MOTIVORICHIAMO VARCHAR(40), "
                    "AZIONERICHIAMO VARCHAR(40), CLASSIFICAZIONE1 VARCHAR(40), CLASSIFICAZIONE2 VARCHAR(40), "
                    "NUMEROLIBRETTOSANITARIO VARCHAR(15), NUMEROASL INTEGER, CODICEREGIONALEMEDICO VARCHAR(4), "
                    "ESENZIONE VARCHAR(3), SESSO VARCHAR(1), EMAIL VARCHAR(64), CONSENSO1RICHIAMI VARCHAR(1), "
                    "CONSENSO2AVVISOVISITE VARCHAR(1), CONSENSO3VARIE VARCHAR(1));\n"
                    "CREATE TABLE CONFSMS (ID INTEGER);\n"
                    "CREATE TABLE FTPPARAM (ID INTEGER);\n"
                    "CREATE TABLE RICHIAMI (ID INTEGER NOT NULL PRIMARY KEY, DATACREAZIONE DATE, DATARICHIAMO DATE, "
                    "DATAINVIO DATE, TIPOINVIO VARCHAR(20), CODICECLIENTE VARCHAR(10), NOMECLIENTE VARCHAR(64), "
                    "CODICEPROFESSIONISTA VARCHAR(10), NOMEPROFESSIONISTA VARCHAR(64), CODICEPRESTAZIONE VARCHAR(10), "
                    "NOMEPRESTAZIONE VARCHAR(50), STATUS VARCHAR(20), TESTOSUGGERITO BLOB SUB_TYPE 1, "
                    "TESTOINVIATO BLOB SUB_TYPE 1, NUMCELL VARCHAR(15), NUMTEL VARCHAR(15), EMAIL VARCHAR(128), "
                    "IDLANCIO VARCHAR(20), TITOLOLANCIO VARCHAR(100));\n");
    // The connection is given back here; SQLVecchio opens one of its own.
    db.Close();
}

// The whole list runs in one transaction, so a statement sees the rows of those before it. Each
// item is run as one statement, not as a script.
void VecchiaInstallazione::SQLVecchio(const QStringList &sql)
{
    IBDatabase db;
    db.DatabaseName = archivio;
    db.Params = {"user_name=SYSDBA", "password=masterkey"};
    db.Open();
    // Declared before the query, which is given its address, and so destroyed after it.
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    for (const QString &s : sql) {
        // The text is replaced, not appended to, so the previous statement is not run again.
        q.SQL = QStringList{s};
        q.ExecSQL();
    }
    // Without the commit before closing, other connections would not see the rows.
    tr.Commit();
    db.Close();
}

// Status comes last, so leaving it out moves no other field: rows have six cells with it and five
// without.
std::vector<CampoParadox> CampiAGETEST(bool conStatus)
{
    std::vector<CampoParadox> c{{"CodiceInterno", T::Lungo, 0},
                                {"Data", T::Data, 0},
                                {"CodiceProfessionista", T::Alfa, 10},
                                {"TipoTempo", T::Breve, 0},
                                {"FlagCollegamento", T::Breve, 0}};
    if (conStatus)
        c.push_back({"Status", T::Breve, 0});
    return c;
}

// The order is part of the key: AGERIG takes the first three fields, CodiceScheda, Ora and
// CodiceStanza. A field put ahead of them would change it.
std::vector<CampoParadox> CampiAGERIG()
{
    return {{"CodiceScheda", T::Lungo, 0},   {"Ora", T::Ora, 0},
            {"CodiceStanza", T::Breve, 0},   {"Data", T::Data, 0},
            {"Colore", T::Alfa, 1},          {"CodicePrestazione", T::Alfa, 10},
            {"CodiceCliente", T::Alfa, 10},  {"CodiceCollegamento", T::Lungo, 0},
            {"TipoPrestazione", T::Alfa, 2}, {"Note", T::Memo, 20},
            {"Operatore", T::Breve, 0},      {"DataUltimaModifica", T::Data, 0},
            {"CognomeNome", T::Alfa, 64},    {"Tel", T::Alfa, 30}};
}

// 18 fields in the order of the columns of STOAGE's INSERT. From Colore to Tel they repeat the
// last ten of CampiAGERIG, so a change to one of those usually concerns both lists.
std::vector<CampoParadox> CampiSTOAGE()
{
    return {{"Id", T::Lungo, 0},
            {"DataModifica", T::Data, 0},
            {"OraModifica", T::Ora, 0},
            {"Operazione", T::Alfa, 10},
            {"Data", T::Data, 0},
            {"CodiceProfessionista", T::Alfa, 10},
            {"Ora", T::Ora, 0},
            {"CodiceStanza", T::Breve, 0},
            {"Colore", T::Alfa, 1},
            {"CodicePrestazione", T::Alfa, 10},
            {"CodiceCliente", T::Alfa, 10},
            {"CodiceCollegamento", T::Lungo, 0},
            {"TipoPrestazione", T::Alfa, 2},
            {"Note", T::Memo, 20},
            {"Operatore", T::Breve, 0},
            {"DataUltimaModifica", T::Data, 0},
            {"CognomeNome", T::Alfa, 64},
            {"Tel", T::Alfa, 30}};
}

std::vector<CampoParadox> CampiSETTB()
{
    // the hour as the older tables often kept it: a text such as "8:30"
    return {{"CodiceProfessionista", T::Alfa, 10},
            {"Giorno", T::Alfa, 3},
            {"Ora", T::Alfa, 8},
            {"CodiceStanza", T::Breve, 0},
            {"Colore", T::Alfa, 1}};
}

// CodiceCollegamento is a text here but a Lungo in CampiAGERIG and CampiSTOAGE, so cells cannot be
// copied from one to the other as they are.
std::vector<CampoParadox> CampiPROFAPP()
{
    return {{"Codice", T::Alfa, 10},          {"Descrizione", T::Alfa, 30},        {"Tempo", T::Breve, 0},
            {"Classificazione", T::Alfa, 40}, {"CodiceCollegamento", T::Alfa, 10}, {"FisioTerapia", T::Logico, 0}};
}

// Colore is a number here, while the agenda's lists have a one-character Colore, the type and size
// of Codice in this one.
std::vector<CampoParadox> CampiCOLORI()
{
    return {{"Codice", T::Alfa, 1}, {"Colore", T::Lungo, 0}, {"Descrizione", T::Alfa, 40}};
}

// The number of fields depends on both flags: 26 in common, one more for NFtProf, five more for
// the optional ones. The defaults give 31, and rows must be built for the same flags.
std::vector<CampoParadox> CampiTestata(bool conNFtProf, bool conFacoltativi)
{
    std::vector<CampoParadox> c{{"Codice", T::Lungo, 0}, {"DataFattura", T::Data, 0}, {"NFattura", T::Alfa, 12}};
    // NFtProf goes in fourth place, so with it every later cell moves by one: CodiceCliente is at
    // index 3 without it and at 4 with it.
    if (conNFtProf)
        c.push_back({"NFtProf", T::Alfa, 12});
    for (CampoParadox x : std::vector<CampoParadox>{{"CodiceCliente", T::Alfa, 10},
                                                    {"CodiceProfessionista", T::Alfa, 10},
                                                    {"CodicePrestazione", T::Alfa, 10},
                                                    {"TipoIVA", T::Breve, 0},
                                                    {"TotaleImporti", T::Valuta, 0},
                                                    {"PercIVA", T::Numero, 0},
                                                    {"ImportoIVA", T::Valuta, 0},
                                                    {"TotaleFattura", T::Valuta, 0},
                                                    {"GeneratoTimbroProf", T::Breve, 0},
                                                    {"GenerataPrestazione", T::Breve, 0},
                                                    {"TipoFatt", T::Alfa, 10},
                                                    {"Imponibile1", T::Valuta, 0},
                                                    {"Aliquota1", T::Numero, 0},
                                                    {"Imposta1", T::Valuta, 0},
                                                    {"Imponibile2", T::Valuta, 0},
                                                    {"Aliquota2", T::Numero, 0},
                                                    {"Imposta2", T::Valuta, 0},
                                                    {"Imponibile3", T::Valuta, 0},
                                                    {"Aliquota3", T::Numero, 0},
                                                    {"Imposta3", T::Valuta, 0},
                                                    {"Punteggio", T::Breve, 0},
                                                    {"Flag1", T::Numero, 0},
                                                    {"Flag2", T::Breve, 0}})
        c.push_back(x);
    // Added at the end, so that a table without them keeps the positions of all the other fields.
    if (conFacoltativi)
        for (CampoParadox x : std::vector<CampoParadox>{{"Flag3", T::Breve, 0},
                                                        {"Pagamento", T::Breve, 0},
                                                        {"CodiceInternoPreFT", T::Lungo, 0},
                                                        {"Op1", T::Lungo, 0},
                                                        {"Op2", T::Lungo, 0}})
            c.push_back(x);
    return c;
}

// CodiceFattura is a Lungo like Codice in CampiTestata, so the same number can be given to a
// header and its rows.
std::vector<CampoParadox> CampiRighe()
{
    return {{"CodiceFattura", T::Lungo, 0},     {"NRiga", T::Breve, 0},           {"Quantita", T::Numero, 0},
            {"Descrizione", T::Alfa, 50},       {"PrezzoUnitario", T::Valuta, 0}, {"Importo", T::Valuta, 0},
            {"CodicePrestazione", T::Alfa, 10}, {"Percentuale", T::Numero, 0},    {"AliquotaIVA", T::Numero, 0}};
}

// The type comes from the name, which spares a table of types but makes the spelling count.
std::vector<CampoParadox> CampiClientiPX()
{
    std::vector<CampoParadox> c;
    for (const char *n : {"Codice",
                          "RagSoc",
                          "Pi",
                          "Cf",
                          "Indirizzo",
                          "Cap",
                          "Citta",
                          "Provincia",
                          "Telefono",
                          "Pagamento",
                          "Banca",
                          "TelAb",
                          "TelUff",
                          "TelCel",
                          "TelFax",
                          "Note",
                          "InviatoDa",
                          "MedicoCurante",
                          "DataNascita",
                          "LuogoNascita",
                          "DatiIncompleti",
                          "Status",
                          "DataRichiamo",
                          "MotivoRichiamo",
                          "AzioneRichiamo",
                          "Classificazione1",
                          "Classificazione2",
                          "NumeroLibrettoSanitario",
                          "NumeroAsl",
                          "CodiceRegionaleMedico",
                          "Esenzione",
                          "Sesso"}) {
        const QString nome = QString::fromLatin1(n);
        // Names starting with "Data" (DataNascita, DataRichiamo) become dates of size 0; the
        // others are texts of 30, Note and NumeroAsl included. DatiIncompleti starts with "Dati"
        // and stays a text. A new name beginning with "Data" would become a date.
        c.push_back({nome, nome.startsWith("Data") && nome != "DatiIncompleti" ? T::Data : T::Alfa,
                     nome.startsWith("Data") ? 0 : 30});
    }
    return c;
}

// Same two fields, in the same order, as the INSERT for C1PAPP.
std::vector<CampoParadox> CampiC1PAPP() { return {{"Codice", T::Alfa, 15}, {"Descrizione", T::Alfa, 40}}; }

// The rows need the number of cells that conStatus asks for, since the flag chooses the field
// list.
void VecchiaInstallazione::AGETEST(Righe righe, bool conStatus)
{
    // no key: the older sheets table let a number be given twice
    Tabella("AGETEST", "AGETEST.DB", CampiAGETEST(conStatus), 0, std::move(righe));
}

void VecchiaInstallazione::AGERIG(Righe righe)
{
    // Three key fields: one sheet can hold several rows, told apart by hour and room.
    Tabella("AGETEST\\AGERIG", "AGERIG.DB", CampiAGERIG(), 3, std::move(righe));
}

} // namespace curavel::test
