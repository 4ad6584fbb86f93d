/*
 * Prepares the folders and databases that the host needs before it can open a window of the
 * library. PreparaInstallazione sets up a new practice and PreparaDemo a complete demonstration
 * folder; both go through TabelleOspite, which opens the users database and adds the tables it
 * lacks, while RegistraFinestra records a window in that database's log. Failures travel inside as
 * IBError and are turned at the exported functions into false plus a message, except in
 * RegistraFinestra, which drops them. The order of the steps matters: files and schema come before
 * rows, the archive before what is copied from it, and the users database before the parameters
 * and settings stored there. Folder arguments called programma, sorgente and cartella are joined
 * to names by plain concatenation, so they must end with a separator.
 */
#include "Ospite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <sys/stat.h>

#include "foundation/ApriDatabase.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "platform/UtenteDatabase.h"

using namespace curavel;

namespace Ospite {

namespace {

// Gives the whole file decoded as UTF-8. A file that cannot be opened gives the same empty string
// as an empty file, so a caller that needs to tell them apart has to test for the file itself.
QString leggiFile(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Reads the names from Firebird's system catalogue, leaving out the engine's own relations through
// the system flag. The names are trimmed because the catalogue pads them with blanks, and a padded
// name would never equal one taken from a script. Views are relations too, so they count as
// present names.
QSet<QString> tabelle(IBDatabase &db)
{
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0"};
    q.Open();
    QSet<QString> s;
    for (; !q.Eof(); q.Next())
        s << q.Fields(0).AsString();
    return s;
}

// Runs the statements of a script that concern the tables it lacks.
void creaMancanti(IBDatabase &db, const QString &script)
{
    // Read once, before anything runs, so a table that this same script creates still counts as
    // missing when its indexes are reached. On a new database a CREATE TABLE and the CREATE INDEX
    // on it are both chosen; on the next run the table is present and both are left out.
    const QSet<QString> presenti = tabelle(db);
    static const QRegularExpression tabella(R"(^\s*CREATE\s+TABLE\s+(\w+))", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression indice(R"(^\s*CREATE\s+(UNIQUE\s+)?INDEX\s+\w+\s+ON\s+(\w+))",
                                           QRegularExpression::CaseInsensitiveOption);
    QString scelte;
    // The script is cut at every semicolon, with no regard for quotes, comments or procedure
    // bodies. A script passed here must therefore use the semicolon as a statement terminator and
    // nowhere else.
    for (QString s : script.split(';')) {
        QStringList righe;
        // Comment lines are dropped before the match because both patterns are anchored to the
        // start of the statement: a line of comment above a CREATE TABLE would hide it. A comment
        // that follows code on the same line stays in the statement.
        for (const QString &r : s.split('\n'))
            if (!r.trimmed().startsWith("--"))
                righe << r;
        s = righe.join('\n').trimmed();
        if (s.isEmpty())
            continue;
        // Stays empty for whatever is neither a CREATE TABLE nor a plain or unique CREATE INDEX,
        // and such a statement is left out even on a new database. The name is put in upper case
        // because that is how Firebird stores unquoted identifiers, and so how the catalogue
        // returned them.
        QString nome;
        if (auto m = tabella.match(s); m.hasMatch())
            nome = m.captured(1).toUpper();
        else if (auto m = indice.match(s); m.hasMatch())
            nome = m.captured(2).toUpper();
        // An index follows the fate of its table: when the table is already there, its indexes are
        // skipped too, so an index added to the script later does not reach a database that
        // already has the table.
        if (!nome.isEmpty() && !presenti.contains(nome))
            scelte += s + ";\n";
    }
    // The chosen statements keep the order of the script, so a table is created before the indexes
    // that name it.
    EseguiScriptSQL(db, scelte);
}

// Copies a file unless the destination already has the same size and is not older than the source,
// which makes a repeated demo preparation cheap. A source of equal size but modified after the
// copy is copied again. The result is true also when nothing had to be done.
bool copia(const QString &da, const QString &a)
{
    const QFileInfo s(da), d(a);
    if (d.exists() && d.size() == s.size() && d.lastModified() >= s.lastModified())
        return true;
    // QFile::copy refuses to overwrite, so the outdated destination has to go first.
    QFile::remove(a);
    return QFile::copy(da, a);
}

// A folder with its subfolders (the engine's configuration reads intl/ under its root).
bool copiaAlbero(const QString &da, const QString &a)
{
    // Works down the tree, making each folder before its contents. A failed file does not stop the
    // others: the results are gathered in ok, and the call stands on the right of the assignment
    // so that it runs even when ok is already false. Files found just in the destination are kept,
    // and a source folder that does not exist has no entries and so gives true.
    QDir().mkpath(a);
    bool ok = true;
    for (const QFileInfo &f : QDir(da).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        ok &=
            f.isDir() ? copiaAlbero(f.filePath(), a + "/" + f.fileName()) : copia(f.filePath(), a + "/" + f.fileName());
    return ok;
}

// Runs one statement in a transaction of its own and commits it, so each call stands by itself:
// when a later call fails, the rows written by earlier ones remain.
void esegui(IBDatabase &db, const QString &sql, const QVariantList &valori)
{
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {sql};
    // Values are matched to parameters by position, not by name: the first value goes to the first
    // name that NomiParametri returns. Whoever reorders the parameters in a statement must reorder
    // its list of values. A list that is too short leaves an invalid QVariant for the remaining
    // names, and surplus values are ignored.
    const QStringList nomi = q.NomiParametri();
    for (int i = 0; i < nomi.size(); ++i)
        q.SetParam(nomi[i], valori.value(i));
    q.ExecSQL();
    tr.Commit();
}

// The users database as the library reaches it: through the server that the
// dati.ini of its folder names (a workstation of a clinic with a server: the
// file is the server's, and this process may not open it on its own, nor have
// the server create it), else the file here, made when missing on a new
// installation.
void apriUtenti(IBDatabase &db, const QString &cartella)
{
    // The folder comes first, because the engine can create a database file but not the folder it
    // goes in.
    QDir().mkpath(cartella + "user");
    // a terminal's command has no window to tell the creation in
    if (const Esito utenti = ApriDatabaseUtenti(&db, cartella, DialoghiApertura()); !utenti)
        throw IBError(QStringLiteral("Database utenti non raggiungibile: ") + utenti.Testo(), -901, {});
}

// The clinical-chart program's client table of the demo: two clients the
// registry lacks and two whose data differ from the registry's.
void preparaCartellaBrimo(IBDatabase &db, const QString &cartella)
{
    using T = TipoCampoParadox;
    auto a = [](const char *n, int l) { return CampoParadox{QString::fromLatin1(n), T::Alfa, l}; };
    // The rows below are filled by position, so the order of these 18 fields is part of their
    // meaning. Rows stop at their last useful value: those taken from the registry have 11 values
    // and end at TelAb, the two invented ones have 17 and 16.
    const std::vector<CampoParadox> campi{
        a("Codice", 10),         a("Cognome", 40),       a("Nome", 30),         {"DataDiNascita", T::Data, 4},
        a("LuogoDiNascita", 40), a("Indirizzo", 40),     a("Cap", 6),           a("Localita", 40),
        a("Provincia", 2),       a("CodiceFiscale", 16), a("TelAb", 15),        a("TelUff", 15),
        a("TelCel", 15),         a("TelFax", 15),        {"Note", T::Memo, 20}, a("Sesso", 1),
        a("EMail", 64),          a("Mail", 64)};
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {QStringLiteral(
        "SELECT FIRST 2 CODICE, RAGSOC, CAP, CITTA FROM CLIENTI WHERE RAGSOC IS NOT NULL ORDER BY CODICE")};
    q.Open();
    std::vector<std::vector<QVariant>> righe;
    const QString telefoni[] = {QStringLiteral("0342 215566"), QStringLiteral("0342 610077")};
    // The bound on i repeats the FIRST 2 of the query and keeps the index within the two telephone
    // numbers. With fewer clients in the archive the table simply gets fewer rows.
    for (int i = 0; !q.Eof() && i < 2; q.Next(), ++i) {
        // The registry holds surname and names in one field, with the apostrophe stored as an
        // acute accent (0xB4). The accent is turned back into an apostrophe, then the first word
        // becomes the surname and the rest the name: "Dell´Orto Marco" gives "Dell'Orto" and
        // "Marco". A surname of two words would be split after the first.
        const QStringList nome = q.FieldByName(QStringLiteral("RAGSOC"))
                                     .AsString()
                                     .replace(QChar(0xB4), QLatin1Char('\''))
                                     .split(QLatin1Char(' '));
        // Same code, postcode and town as in the registry; the telephone number comes from the
        // fixed pair above, and that is what makes these two clients differ.
        righe.push_back({q.FieldByName(QStringLiteral("CODICE")).AsString(), nome.value(0),
                         nome.mid(1).join(QLatin1Char(' ')), QVariant(), QVariant(), QVariant(),
                         q.FieldByName(QStringLiteral("CAP")).AsString(),
                         q.FieldByName(QStringLiteral("CITTA")).AsString(), QVariant(), QVariant(), telefoni[i]});
    }
    q.Close();
    tr.Commit();
    righe.push_back({QStringLiteral("9000001"), QStringLiteral("Dell'Acqua"), QStringLiteral("Giovanni"),
                     QDate(1962, 4, 11), QStringLiteral("Morbegno"), QStringLiteral("Via Stelvio 18"),
                     QStringLiteral("23017"), QStringLiteral("Morbegno"), QStringLiteral("SO"),
                     QStringLiteral("DLLGNN62D11F712K"), QStringLiteral("0342 612345"), QVariant(),
                     QStringLiteral("338 1234567"), QVariant(), QStringLiteral("Paziente del servizio di cardiologia"),
                     QStringLiteral("M"), QStringLiteral("g.dellacqua@example.it")});
    righe.push_back({QStringLiteral("9000002"), QStringLiteral("Fumagalli"), QStringLiteral("Elena"), QDate(1991, 9, 3),
                     QStringLiteral("Sondrio"), QStringLiteral("Via Trieste 4"), QStringLiteral("23100"),
                     QStringLiteral("Sondrio"), QStringLiteral("SO"), QStringLiteral("FMGLNE91P43I829U"), QVariant(),
                     QVariant(), QStringLiteral("347 7654321"), QVariant(), QVariant(), QStringLiteral("F")});
    // The table file needs its folder to exist already.
    QDir().mkpath(cartella + "STANDARD/CLIENTI");
    TabellaParadox::Crea(cartella + "STANDARD/CLIENTI/CLIENTI.DB", campi, 1, righe);
    // The two settings are written after the table is made. If its creation throws, neither row is
    // inserted and the link to the clinical-chart program stays off.
    esegui(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AttivaBrimo', '1')", {});
    esegui(db, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'DirectoryBrimo', :D)",
           {cartella});
}

using Righe = std::vector<std::vector<QVariant>>;

// A Paradox table of the old installation, its folder made first.
void tabellaVecchia(const QString &vecchia, const QString &percorso, const std::vector<CampoParadox> &campi, int chiavi,
                    Righe righe)
{
    // The key of a Paradox table is made of its leading fields, so chiavi is just a count: 1 for
    // the clients' code, 2 for professional plus service, 0 for a table without a key. The order
    // of campi therefore decides the key as well.
    QDir().mkpath(QFileInfo(vecchia + percorso).path());
    TabellaParadox::Crea(vecchia + percorso, campi, chiavi, std::move(righe));
}

CampoParadox alfa(const char *nome, int lunghezza)
{
    return CampoParadox{QString::fromLatin1(nome), TipoCampoParadox::Alfa, lunghezza};
}

// The clients of the old installation, in its Paradox tables and its older archive alike.
struct ClienteVecchio {
    // Pointers to string literals, not owned and valid as long as the program runs. They are read
    // with fromLatin1, so the text has to stay within that character set.
    const char *codice, *ragSoc, *cf, *indirizzo, *cap, *citta, *telefono;
    QDate nascita;
    const char *sesso;
};
using ClientiVecchi = ClienteVecchio[3];

// The newest invoice of the archive, and a client it has: the old invoices are
// placed around it.
struct UltimaFattura {
    // These initial values stand when the archive has no invoices: the old invoices are then
    // placed around today.
    QDate data = QDate::currentDate();
    // An empty numero is how fattureParadox learns that there was no invoice to start from.
    QString numero, cliente = QStringLiteral("000001");
};

// Takes the latest date and, among the invoices of that date, the highest number in the order the
// database gives to NFATTURA. It reads db and changes nothing.
UltimaFattura ultimaFattura(IBDatabase &db)
{
    UltimaFattura u;
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {QStringLiteral("SELECT FIRST 1 DATAFATTURA, NFATTURA, CODICECLIENTE FROM FATTURE "
                            "ORDER BY DATAFATTURA DESC, NFATTURA DESC")};
    q.Open();
    if (!q.Eof()) {
        u.data = q.Fields(0).AsDate();
        u.numero = q.Fields(1).AsString();
        u.cliente = q.Fields(2).AsString();
    }
    q.Close();
    tr.Commit();
    return u;
}

// clients: the Paradox table (32 fields)
void clientiParadox(const QString &vecchia, const ClientiVecchi &clienti)
{
    using T = TipoCampoParadox;
    // The rows below write by index, so the order of these names must not change without changing
    // the indexes: 8 is Telefono, 18 is DataNascita and 31, the last, is Sesso.
    std::vector<CampoParadox> campiClienti;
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
        // The two date fields get length 0, since the size of a date is fixed by its type; the
        // other thirty are text of 40 characters, whatever their name suggests.
        campiClienti.push_back(
            {nome, nome == QLatin1String("DataNascita") || nome == QLatin1String("DataRichiamo") ? T::Data : T::Alfa,
             nome.startsWith(QLatin1String("Data")) && nome != QLatin1String("DatiIncompleti") ? 0 : 40});
    }
    Righe righeClienti;
    for (const ClienteVecchio &c : clienti) {
        // Sized to all the fields at once, so the columns not assigned below stay as invalid
        // QVariants and the row keeps one value for each field.
        std::vector<QVariant> r(campiClienti.size());
        r[0] = QString::fromLatin1(c.codice);
        r[1] = QString::fromLatin1(c.ragSoc);
        r[3] = QString::fromLatin1(c.cf);
        r[4] = QString::fromLatin1(c.indirizzo);
        r[5] = QString::fromLatin1(c.cap);
        r[6] = QString::fromLatin1(c.citta);
        r[7] = QStringLiteral("SO");
        r[8] = QString::fromLatin1(c.telefono);
        r[18] = c.nascita;
        r[31] = QString::fromLatin1(c.sesso);
        righeClienti.push_back(std::move(r));
    }
    tabellaVecchia(vecchia, QStringLiteral("CLIENTI/CLIENTI.DB"), campiClienti, 1, righeClienti);
}

// a dermatologist the archive lacks, with his two services
void dermatologoParadox(const QString &vecchia)
{
    using T = TipoCampoParadox;
    // After the code come fifteen pairs, each a field and its one-character companion with a T in
    // front. Counting the names from 0, name n sits at 2n+1 and its companion at 2n+2: Specialita
    // is the third, so n is 2 and the pair takes positions 5 and 6. Note, DataNascita and
    // LuogoNascita follow at 31, 32 and 33.
    std::vector<CampoParadox> campiProfess{alfa("Codice", 10)};
    for (const char *c : {"RagSoc", "Titolo", "Specialita", "IscrOM", "Pi", "Cf", "Indirizzo", "Cap", "Citta",
                          "Provincia", "Telefono", "TelAb", "TelUff", "TelCel", "TelFax"}) {
        campiProfess.push_back(alfa(c, 40));
        campiProfess.push_back({"T" + QString::fromLatin1(c), T::Alfa, 1});
    }
    campiProfess.push_back(alfa("Note", 60));
    campiProfess.push_back({"DataNascita", T::Data, 0});
    campiProfess.push_back(alfa("LuogoNascita", 40));
    std::vector<QVariant> gialli(campiProfess.size());
    gialli[0] = QStringLiteral("GIALLI");
    gialli[1] = QStringLiteral("GIALLI MARTA");
    gialli[3] = QStringLiteral("Dott.");
    gialli[5] = QStringLiteral("Dermatologia");
    gialli[7] = QStringLiteral("SO 1187");
    // The even positions from 2 to 30 are the fifteen companions; stopping before 31 keeps the
    // value out of Note.
    for (int i = 2; i < 31; i += 2)
        gialli[size_t(i)] = QStringLiteral("S");
    tabellaVecchia(vecchia, QStringLiteral("PROFESS/PROFESS.DB"), campiProfess, 1, {gialli});
    // The professional's code and the two service codes are repeated as literals in the old
    // invoices, in the old agenda and in the recalls of the older archive. A code changed here has
    // to be changed there too, or those rows would point to nothing.
    tabellaVecchia(vecchia, QStringLiteral("PROFESS/PRESTAZ/PRESTAZ.DB"),
                   {alfa("CodiceProfessionista", 10),
                    alfa("CodicePrestazione", 10),
                    alfa("Descrizione1", 40),
                    alfa("Descrizione2", 40),
                    {"PrezzoUnitario", T::Valuta, 0},
                    {"Percentuale", T::Numero, 0},
                    {"Punteggio", T::Breve, 0}},
                   2,
                   {{QStringLiteral("GIALLI"), QStringLiteral("VISDER"), QStringLiteral("Visita dermatologica"),
                     QStringLiteral("Dermatologia"), 90.0, QVariant(), QVariant()},
                    {QStringLiteral("GIALLI"), QStringLiteral("MAPNEI"), QStringLiteral("Mappatura dei nei"),
                     QStringLiteral("Dermatologia"), 60.0, QVariant(), QVariant()}});
}

// invoices with their lines: two of a year before, the archive's newest, three after it
void fattureParadox(const QString &vecchia, const UltimaFattura &ultima, const QDate &annoPrima)
{
    using T = TipoCampoParadox;
    bool numerico = false;
    // The conversion also tells, through numerico, whether the newest number is made of digits and
    // can be counted on from.
    const int ultimo = ultima.numero.toInt(&numerico);
    // Makes the number k places after the newest. A numeric one is increased and padded with zeros
    // to its former width: "00127" with k equal to 2 gives "00129", while "99" with k equal to 3
    // gives "102", since the padding never shortens. A number such as "12/A" cannot be increased
    // and gets a suffix, "12/A/2".
    auto numeroDopo = [&](int k) {
        return numerico ? QString::number(ultimo + k).rightJustified(ultima.numero.size(), QLatin1Char('0'))
                        : ultima.numero + "/" + QString::number(k);
    };
    // The rows further down are filled by index against this order. These fourteen take positions
    // 0 to 13, the nine VAT columns 14 to 22, and Punteggio, Flag1 and Flag2 take 23, 24 and 25.
    std::vector<CampoParadox> campiFatture{{"Codice", T::Lungo, 0},
                                           {"DataFattura", T::Data, 0},
                                           alfa("NFattura", 12),
                                           alfa("CodiceCliente", 10),
                                           alfa("CodiceProfessionista", 10),
                                           alfa("CodicePrestazione", 10),
                                           {"TipoIVA", T::Breve, 0},
                                           {"TotaleImporti", T::Valuta, 0},
                                           {"PercIVA", T::Numero, 0},
                                           {"ImportoIVA", T::Valuta, 0},
                                           {"TotaleFattura", T::Valuta, 0},
                                           {"GeneratoTimbroProf", T::Breve, 0},
                                           {"GenerataPrestazione", T::Breve, 0},
                                           alfa("TipoFatt", 10)};
    // The second letter is enough to tell the types apart: an l belongs to the three Aliquota
    // fields, which are plain numbers, while the Imponibile and Imposta fields have an m and hold
    // currency.
    for (const char *c : {"Imponibile1", "Aliquota1", "Imposta1", "Imponibile2", "Aliquota2", "Imposta2", "Imponibile3",
                          "Aliquota3", "Imposta3"})
        campiFatture.push_back({QString::fromLatin1(c), c[1] == 'l' ? T::Numero : T::Valuta, 0});
    campiFatture.push_back({"Punteggio", T::Breve, 0});
    campiFatture.push_back({"Flag1", T::Numero, 0});
    campiFatture.push_back({"Flag2", T::Breve, 0});
    struct Fattura {
        QDate data;
        QString numero, cliente, professionista, prestazione;
        std::vector<std::pair<QString, double>> righe; // service and price
    };
    const QString visita = QStringLiteral("VISDER"), mappatura = QStringLiteral("MAPNEI");
    // The third invoice repeats the date, number and client of the archive's newest, which is what
    // lets an import recognise it. The last three carry that same date and follow it by number
    // alone, so their order rests on numeroDopo and not on the calendar.
    const std::vector<Fattura> fatture{
        {annoPrima,
         QStringLiteral("00001"),
         QStringLiteral("090001"),
         QStringLiteral("GIALLI"),
         visita,
         {{visita, 90.0}}},
        {annoPrima.addDays(2),
         QStringLiteral("00002"),
         QStringLiteral("090002"),
         QStringLiteral("GIALLI"),
         visita,
         {{visita, 90.0}, {mappatura, 60.0}}},
        {ultima.data,
         ultima.numero.isEmpty() ? QStringLiteral("00003") : ultima.numero,
         ultima.cliente,
         QStringLiteral("GIALLI"),
         visita,
         {{visita, 90.0}}},
        {ultima.data,
         numeroDopo(1),
         QStringLiteral("090001"),
         QStringLiteral("GIALLI"),
         mappatura,
         {{mappatura, 60.0}}},
        {ultima.data,
         numeroDopo(2),
         QStringLiteral("090003"),
         QStringLiteral("GIALLI"),
         visita,
         {{visita, 90.0}, {mappatura, 60.0}}},
        {ultima.data, numeroDopo(3), ultima.cliente, QStringLiteral("GIALLI"), visita, {{visita, 90.0}}},
    };
    // The text of the invoice lines is written here and not taken from the services table, whose
    // wording for the second service is shorter. The code is what ties a line to its service.
    const QHash<QString, QString> descrizioni{{visita, QStringLiteral("Visita dermatologica")},
                                              {mappatura, QStringLiteral("Mappatura dei nei con dermatoscopio")}};
    Righe righeFatture, righeRighe;
    // The position plus one is the invoice's code and also the CodiceFattura of its lines. It is
    // the one link between the two tables, so both have to take it from the same i.
    for (int i = 0; i < int(fatture.size()); ++i) {
        const Fattura &f = fatture[size_t(i)];
        double totale = 0;
        for (int k = 0; k < int(f.righe.size()); ++k) {
            totale += f.righe[size_t(k)].second;
            // One line for each service. The quantity is 1, so unit price and amount are the same
            // figure, and the line number restarts from 1 in each invoice.
            righeRighe.push_back({i + 1, k + 1, 1.0, descrizioni.value(f.righe[size_t(k)].first),
                                  f.righe[size_t(k)].second, f.righe[size_t(k)].second, f.righe[size_t(k)].first,
                                  QVariant(), QVariant()});
        }
        righeRighe.push_back(
            {i + 1, int(f.righe.size()) + 1, QVariant(), QStringLiteral("Prestazione effettuata da:")});
        // The text lines stop at the description, the fourth value. Extending them to nine gives
        // them one value for each field of the table, with the prices and the code left empty.
        righeRighe.back().resize(9);
        righeRighe.push_back({i + 1, int(f.righe.size()) + 2, QVariant(), QStringLiteral("Dott. GIALLI MARTA")});
        righeRighe.back().resize(9);
        std::vector<QVariant> t(campiFatture.size());
        t[0] = i + 1;
        t[1] = f.data;
        t[2] = f.numero;
        t[3] = f.cliente;
        t[4] = f.professionista;
        t[5] = f.prestazione;
        t[6] = 0;
        t[7] = totale;
        // The invoice total is 2 more than the sum of the lines, and Flag1 below holds the same 2.
        // For the invoice with services of 90 and 60, TotaleImporti is 150 and TotaleFattura 152;
        // a change to one of the two figures has to be made to the other.
        t[10] = totale + 2;
        t[11] = 0;
        t[12] = 0;
        t[13] = QStringLiteral("STD UNO");
        t[24] = 2.0;
        t[25] = 0;
        righeFatture.push_back(std::move(t));
    }
    tabellaVecchia(vecchia, QStringLiteral("FATTURE/FATTURE.DB"), campiFatture, 0, righeFatture);
    tabellaVecchia(vecchia, QStringLiteral("FATTURE/RIGHE/RIGHE.DB"),
                   {{"CodiceFattura", T::Lungo, 0},
                    {"NRiga", T::Breve, 0},
                    {"Quantita", T::Numero, 0},
                    alfa("Descrizione", 50),
                    {"PrezzoUnitario", T::Valuta, 0},
                    {"Importo", T::Valuta, 0},
                    alfa("CodicePrestazione", 10),
                    {"Percentuale", T::Numero, 0},
                    {"AliquotaIVA", T::Numero, 0}},
                   2, righeRighe);
}

// a week of the dermatologist's agenda, a year before: half-hour slots of a
// morning, every other one booked
void agendaParadox(const QString &vecchia, const ClientiVecchi &clienti, const QDate &annoPrima)
{
    using T = TipoCampoParadox;
    const QString visita = QStringLiteral("VISDER"), mappatura = QStringLiteral("MAPNEI");
    Righe schede, appuntamenti;
    // Five consecutive calendar days, weekends not skipped. Each day is one sheet, and g+1 is its
    // code, which the slots repeat as CodiceScheda.
    for (int g = 0; g < 5; ++g) {
        const QDate giorno = annoPrima.addDays(g);
        // The 30 is the length of a slot in minutes and has to agree with the 1800 seconds used
        // for the times below.
        schede.push_back({g + 1, giorno, QStringLiteral("GIALLI"), 30, 0, 0});
        // Eight slots starting from 9:00, so the last begins at 12:30.
        for (int s = 0; s < 8; ++s) {
            // Adding the day shifts the pattern: the first day has slots 0, 2, 4 and 6 booked, the
            // second 1, 3, 5 and 7. Each day ends up with four bookings.
            const bool prenotato = (s + g) % 2 == 0;
            // The divisor must stay equal to the size of ClientiVecchi, or the index would leave
            // the array or never reach some client.
            const ClienteVecchio &c = clienti[(s + g) % 3];
            // A free slot has its row too, with service, client, name and telephone empty. Among
            // the booked ones, slots 0 and 4 get the mapping and the others the visit, so the
            // second and fourth day, whose booked slots are odd, have visits only. The note
            // appears on the first slot of the first, third and fifth day.
            appuntamenti.push_back(
                {g + 1, QTime(9, 0).addSecs(s * 1800), 2, giorno, QVariant(),
                 prenotato ? QVariant(s % 4 ? visita : mappatura) : QVariant(),
                 prenotato ? QVariant(QString::fromLatin1(c.codice)) : QVariant(), QVariant(), QVariant(),
                 prenotato && s == 0 ? QVariant(QStringLiteral("Prima visita")) : QVariant(), 1, giorno.addDays(-7),
                 prenotato ? QVariant(QString::fromLatin1(c.ragSoc)) : QVariant(),
                 prenotato ? QVariant(QString::fromLatin1(c.telefono)) : QVariant()});
        }
    }
    tabellaVecchia(vecchia, QStringLiteral("AGETEST/AGETEST.DB"),
                   {{"CodiceInterno", T::Lungo, 0},
                    {"Data", T::Data, 0},
                    alfa("CodiceProfessionista", 10),
                    {"TipoTempo", T::Breve, 0},
                    {"FlagCollegamento", T::Breve, 0},
                    {"Status", T::Breve, 0}},
                   0, schede);
    // Sheet, time and room form the key; the room is the same throughout, so the time alone keeps
    // the slots of a sheet apart.
    tabellaVecchia(vecchia, QStringLiteral("AGETEST/AGERIG/AGERIG.DB"),
                   {{"CodiceScheda", T::Lungo, 0},
                    {"Ora", T::Ora, 0},
                    {"CodiceStanza", T::Breve, 0},
                    {"Data", T::Data, 0},
                    alfa("Colore", 1),
                    alfa("CodicePrestazione", 10),
                    alfa("CodiceCliente", 10),
                    {"CodiceCollegamento", T::Lungo, 0},
                    alfa("TipoPrestazione", 2),
                    alfa("Note", 40),
                    {"Operatore", T::Breve, 0},
                    {"DataUltimaModifica", T::Data, 0},
                    alfa("CognomeNome", 64),
                    alfa("Tel", 30)},
                   3, appuntamenti);
}

// code tables of the clients' card
void codiciParadox(const QString &vecchia)
{
    // Layout shared by the three tables that hold just a code and its text; the ASL table has a
    // third field and declares its own.
    const std::vector<CampoParadox> codice{alfa("Codice", 10), alfa("Descrizione", 40)};
    tabellaVecchia(vecchia, QStringLiteral("INITAB/ASL/ASL.DB"),
                   {alfa("Codice", 10), alfa("Descrizione", 40), alfa("CodiceIstat", 6)}, 1,
                   {{QStringLiteral("301"), QStringLiteral("ASL della Provincia di Sondrio"), QStringLiteral("030301")},
                    {QStringLiteral("302"), QStringLiteral("ASL di Vallecamonica-Sebino"), QStringLiteral("030302")}});
    tabellaVecchia(vecchia, QStringLiteral("INITAB/MOTIVI/MOTIVI.DB"), codice, 1,
                   {{QStringLiteral("CONTR"), QStringLiteral("Controllo annuale")},
                    {QStringLiteral("NEI"), QStringLiteral("Controllo dei nei")}});
    tabellaVecchia(
        vecchia, QStringLiteral("INITAB/AZIONE/AZIONE.DB"), codice, 1,
        {{QStringLiteral("TEL"), QStringLiteral("Telefonata")}, {QStringLiteral("LET"), QStringLiteral("Lettera")}});
    tabellaVecchia(
        vecchia, QStringLiteral("INITAB/STATUS/STATUS.DB"), codice, 1,
        {{QStringLiteral("ATT"), QStringLiteral("Attivo")}, {QStringLiteral("TRA"), QStringLiteral("Trasferito")}});
}

// the older archive: its clients (37 columns) and two recalls
void vecchioArchivio(const QString &vecchia, const ClientiVecchi &clienti, const QDate &annoPrima)
{
    const QString archivio = vecchia + "vintrel/vecchio.fdb";
    QDir().mkpath(vecchia + "vintrel");
    QFile::remove(archivio); // what a demo laid out before left
    IBDatabase v;
    v.DatabaseName = archivio;
    v.Params = {"PAGE_SIZE 4096"};
    v.CreateDatabase();
    EseguiScriptSQL(v,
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
                    "CREATE TABLE RICHIAMI (ID INTEGER NOT NULL PRIMARY KEY, DATACREAZIONE DATE, DATARICHIAMO DATE, "
                    "DATAINVIO DATE, TIPOINVIO VARCHAR(20), CODICECLIENTE VARCHAR(10), NOMECLIENTE VARCHAR(64), "
                    "CODICEPROFESSIONISTA VARCHAR(10), NOMEPROFESSIONISTA VARCHAR(64), CODICEPRESTAZIONE VARCHAR(10), "
                    "NOMEPRESTAZIONE VARCHAR(50), STATUS VARCHAR(20), TESTOSUGGERITO BLOB SUB_TYPE 1, "
                    "TESTOINVIATO BLOB SUB_TYPE 1, NUMCELL VARCHAR(15), NUMTEL VARCHAR(15), EMAIL VARCHAR(128), "
                    "IDLANCIO VARCHAR(20), TITOLOLANCIO VARCHAR(100));\n");
    // The values are listed in the order of the parameters in the statement, as esegui requires.
    // The apostrophe in the name becomes an acute accent, the form names take in a Firebird
    // archive, while the Paradox table of the same clients keeps the apostrophe; the recalls below
    // already spell the name with the accent.
    for (const ClienteVecchio &c : clienti)
        esegui(
            v,
            "INSERT INTO CLIENTI (CODICE, RAGSOC, CF, INDIRIZZO, CAP, CITTA, PROVINCIA, TELEFONO, DATANASCITA, SESSO, "
            "CONSENSO1RICHIAMI) VALUES (:C, :R, :CF, :I, :CAP, :CITTA, 'SO', :T, :D, :S, '1')",
            {QString::fromLatin1(c.codice), QString::fromLatin1(c.ragSoc).replace(QLatin1Char('\''), QChar(0xB4)),
             QString::fromLatin1(c.cf), QString::fromLatin1(c.indirizzo), QString::fromLatin1(c.cap),
             QString::fromLatin1(c.citta), QString::fromLatin1(c.telefono), c.nascita, QString::fromLatin1(c.sesso)});
    // The recalls fall 20 and 45 days after the day of preparation, so they lie ahead whatever the
    // date of the newest invoice. Their creation dates instead follow annoPrima.
    const QDate oggi = QDate::currentDate();
    esegui(
        v,
        "INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE, "
        "CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS, TESTOSUGGERITO, "
        "NUMCELL) "
        "VALUES (:ID, :DC, :DR, 'SMS', :C, :N, 'GIALLI', 'GIALLI MARTA', 'MAPNEI', 'Mappatura dei nei', 'DA INVIARE', "
        ":T, :CELL)",
        {1, annoPrima, oggi.addDays(20), QStringLiteral("090002"), QStringLiteral("Valsecchi Anna"),
         QStringLiteral("Gentile cliente, è tempo del controllo annuale dei nei."), QStringLiteral("347 5512090")});
    esegui(v,
           "INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE, "
           "CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS, TESTOSUGGERITO, "
           "NUMCELL) "
           "VALUES (:ID, :DC, :DR, 'SMS', :C, :N, 'GIALLI', 'GIALLI MARTA', 'VISDER', 'Visita dermatologica', 'DA "
           "INVIARE', "
           ":T, :CELL)",
           {2, annoPrima.addDays(2), oggi.addDays(45), QStringLiteral("090001"), QStringLiteral("Dell´Orto Marco"),
            QStringLiteral("Gentile cliente, le ricordiamo la visita di controllo."), QStringLiteral("338 4410771")});
    v.Close();
}

// The practice's previous installation, for the migration windows: its
// Paradox tables under vecchia/ (clients, professionals and services, invoices
// with their lines, a few code tables, a week of agenda) and its older Firebird
// archive (clients and recalls). The old invoices end with three made after
// the newest invoice of the demo archive, for a professional and a client the
// archive lacks, so that the old-invoice import proposes them; the one before
// them is that newest invoice itself, which the import finds already there.
void preparaVecchiaInstallazione(IBDatabase &db, const QString &vecchia)
{
    // Read before anything is written, because the dates and numbers of the old data are derived
    // from it. The archive in db is only read here; what follows writes under vecchia.
    const UltimaFattura ultima = ultimaFattura(db);
    // The codes are repeated as literals in the invoices and in the recalls, so they have to be
    // changed together.
    const ClientiVecchi clienti = {
        {"090001", "Dell'Orto Marco", "DLLMRC58C12I829P", "Via Lungo Mallero 7", "23100", "Sondrio", "0342 512233",
         QDate(1958, 3, 12), "M"},
        {"090002", "Valsecchi Anna", "VLSNNA74H50F712Q", "Via Ninguarda 21", "23017", "Morbegno", "0342 610412",
         QDate(1974, 6, 10), "F"},
        {"090003", "Gianoli Pietro", "GNLPTR81A01L175D", "Via Roma 3", "23037", "Tirano", "0342 701560",
         QDate(1981, 1, 1), "M"},
    };
    // The same day a year earlier. Qt falls back to the last valid day when there is none: 29
    // February 2024 gives 28 February 2023.
    const QDate annoPrima = ultima.data.addYears(-1);
    clientiParadox(vecchia, clienti);
    dermatologoParadox(vecchia);
    fattureParadox(vecchia, ultima, annoPrima);
    agendaParadox(vecchia, clienti, annoPrima);
    codiciParadox(vecchia);
    vecchioArchivio(vecchia, clienti, annoPrima);
}

// The data recovery's reference: the demo archive as another office kept it,
// with one appointment booked there after the copy, named in the settings.
void preparaRiferimento(const QString &archivio, const QString &riferimento)
{
    // The copy does not overwrite, so a reference left by an earlier demo is removed first. It is
    // a copy of the file itself, which is why the caller makes it when its own connection to the
    // archive is gone.
    QFile::remove(riferimento);
    // A copy that fails ends the work here without an error: the demo goes on, lacking just this
    // reference archive.
    if (!QFile::copy(archivio, riferimento))
        return;
    IBDatabase rif;
    rif.DatabaseName = riferimento;
    rif.Open();
    // what the copy holds the archive holds too
    esegui(rif, "UPDATE LOGAGENDA SET ELABORATO = 1", {});
    // Filled in two steps: first sheet, time and room of the slot, then the client put in front.
    // The update below therefore reads client, sheet, time and room at positions 0, 1, 2 and 3.
    QVariantList posto;
    {
        TransazionePropria tr(nullptr, &rif);
        IBQuery q(nullptr, &rif, &tr);
        // The earliest slot after today, in the agenda of one professional, that has no client
        // yet, so the booking added here takes nobody's place.
        q.SQL = {QStringLiteral("SELECT FIRST 1 R.IDSCHEDA, R.ORA, R.CODICESTANZA FROM AGERIG R "
                                "JOIN AGETEST T ON T.ID = R.IDSCHEDA "
                                "WHERE T.CODICEPROFESSIONISTA = 'BIANCHI' AND R.DATA > CURRENT_DATE "
                                "AND R.CODICECLIENTE IS NULL ORDER BY R.DATA, R.ORA")};
        q.Open();
        if (!q.Eof())
            posto = {q.Fields(0).AsInteger(), q.Fields(1).Value(), q.Fields(2).AsInteger()};
        q.Close();
        // a client the recovery can match (by VAT number or fiscal code)
        q.SQL = {QStringLiteral("SELECT FIRST 1 CODICE FROM CLIENTI WHERE CF > '' OR PI > '' ORDER BY CODICE")};
        q.Open();
        // Without a client that the recovery could match, the slot just found is dropped as well,
        // and the reference stays without the extra booking.
        if (q.Eof())
            posto.clear();
        else
            posto.prepend(q.Fields(0).AsString());
        q.Close();
        tr.Commit();
    }
    // The client is passed twice because the statement names it with two parameters, CLIENTE and
    // CLIENTE2, and esegui hands over one value for each name in turn.
    if (!posto.isEmpty())
        esegui(rif,
               "UPDATE AGERIG SET CODICEPRESTAZIONE = 'VISORT', CODICECLIENTE = :CLIENTE, "
               "COGNOMENOME = (SELECT RAGSOC FROM CLIENTI WHERE CODICE = :CLIENTE2), "
               "NOTE = 'Prenotata nell''altro studio', OPERATORE = 1, DATAULTIMAMODIFICA = CURRENT_DATE "
               "WHERE IDSCHEDA = :S AND ORA = :O AND CODICESTANZA = :C",
               {posto[0], posto[0], posto[1], posto[2], posto[3]});
    rif.Close();
}

// The demo's secrets, written where the settings keep secrets (the users
// database, under the archive's identity), never into TABX.
void scriviSegretiDemo(const QString &archivio, const QString &utenti)
{
    TTabXForm t(nullptr, 3); // no folders of the program's: only these two attachments
    // Both attachments must be open before the first write: the secrets go into the users
    // database, but under the identity of the archive.
    t.IBDatabaseUser()->DatabaseName = utenti;
    t.IBDatabaseUser()->Open();
    t.IBDatabase1()->DatabaseName = archivio;
    t.IBDatabase1()->Open();
    const std::pair<Chiave, const char *> segreti[] = {{Chiave::AuthSecretSMS, "segreto-demo"},
                                                       {Chiave::PwdFTP, "password-demo"}};
    // A setting that could not be written is turned into an IBError, so that it reaches the
    // handler of PreparaDemo and its message like a failure of the database.
    for (const auto &[chiave, valore] : segreti)
        if (!Impostazione::Scrivi(&t, chiave, QString::fromLatin1(valore)))
            throw IBError(QStringLiteral("Segreto della demo non scritto: ") + Impostazione::Nome(chiave), 0, {});
}

// The name a new archive of cartella is created under: through the server
// that the folder's dati.ini names (at its Alias, else at the same path),
// else the file here.
QString nomeNuovoArchivio(const QString &cartella, const QString &file)
{
    // With a cartella of /studio/dati/ and no server named, the result is
    // /studio/dati/archivio.fdb. With a server srv it becomes srv:/studio/dati/archivio.fdb, and
    // with an Alias of studio as well it is srv:studio. The alias replaces folder and file
    // together.
    IniFile ini(cartella + "dati.ini");
    const QString server = ini.ReadString("CONFIG", "Nome Server");
    if (server.isEmpty())
        return cartella + file;
    const QString alias = ini.ReadString("CONFIG", "Alias");
    return server + ":" + (alias.isEmpty() ? cartella + file : alias);
}

// Attachment and creation lines of the session's user: through a server the
// clinic's user (ISC_USER, ISC_PASSWORD), whose the archive then is.
void credenziali(IBDatabase &db, bool creazione)
{
    // The user is worked out from the database name, so DatabaseName has to be set before this
    // call.
    const QString utente = UtentePredefinito(db.DatabaseName), password = PasswordServerPredefinita();
    // The two cases need different forms: creation takes clauses in SQL style with quoted values,
    // an attachment takes name=value lines. The page size can be chosen only when the database is
    // created.
    db.Params = creazione ? QStringList{"USER \"" + utente + "\"", "PASSWORD \"" + password + "\"", "PAGE_SIZE 4096"}
                          : QStringList{"user_name=" + utente, "password=" + password};
}

// The report projects the program carries, into the bin folder's Report/:
// only those missing there, so that the practice's own are kept.
bool copiaReport(const QString &programma, const QString &bin)
{
    // Goes on after a failed file, so one unreadable report does not keep the others from being
    // copied, and tells at the end whether they all went well. A program without a Report folder
    // has nothing to copy and gives true.
    QDir().mkpath(bin + "Report");
    bool ok = true;
    for (const QString &f : QDir(programma + "Report").entryList(QDir::Files))
        if (!QFileInfo::exists(bin + "Report/" + f))
            ok &= QFile::copy(programma + "Report/" + f, bin + "Report/" + f);
    return ok;
}

// The checks before anything is written, then the archive, then the first user
// and his parameters, then the folders.
bool preparaInstallazione(const QString &programma, const NuovaInstallazione &nuova)
{
    // Inner runs of spaces are reduced to one and the outer ones removed, then apostrophes take
    // the stored form. The limits below are checked on this final text, which is the one written
    // to the database.
    const QString ditta = ApostrofoInAcuto(nuova.ditta.simplified());
    const QString partitaIva = nuova.partitaIva.trimmed();
    const QString nomeUtente = ApostrofoInAcuto(nuova.nomeUtente.simplified());
    if (ditta.isEmpty() || ditta.size() > 100)
        throw IBError(QStringLiteral("Il nome dello studio è vuoto o più lungo di 100 caratteri."), 0, {});
    // Checks for exactly eleven digits, after the outer spaces are gone. The control digit of the
    // VAT number is not calculated.
    static const QRegularExpression undiciCifre(QStringLiteral("^[0-9]{11}$"));
    if (!undiciCifre.match(partitaIva).hasMatch())
        throw IBError(QStringLiteral("La partita IVA deve essere di 11 cifre."), 0, {});
    if (nomeUtente.isEmpty() || nomeUtente.size() > 60)
        throw IBError(QStringLiteral("Il nome del primo utente è vuoto o più lungo di 60 caratteri."), 0, {});
    if (nuova.cartella.isEmpty())
        throw IBError(QStringLiteral("Manca la cartella dell'installazione."), 0, {});
    // Made absolute because some of these paths are stored in the users database and read later by
    // a process that may have another current folder. The final separator is needed too, as the
    // names are simply appended.
    const QString cartella = ConSeparatore(QDir(nuova.cartella).absolutePath());
    const QString dati = cartella + "dati/";
    const QString archivio = dati + "archivio.fdb";
    const QString bin = ConSeparatore(QDir(nuova.bin.isEmpty() ? cartella + "bin" : nuova.bin).absolutePath());
    const QString temp = ConSeparatore(QDir(nuova.temp.isEmpty() ? cartella + "temp" : nuova.temp).absolutePath());

    // the users database first: through a server it must be there already
    QString errore;
    // Uses a connection of its own, separate from the one opened next. Its message is thrown again
    // as an IBError so that errors leave this function in one way.
    if (!TabelleOspite(programma, &errore))
        throw IBError(errore, 0, {});
    IBDatabase utenti;
    apriUtenti(utenti, programma);
    {
        TransazionePropria tr(nullptr, &utenti);
        IBQuery q(nullptr, &utenti, &tr);
        q.SQL = {QStringLiteral("SELECT COUNT(*) FROM UTENTI")};
        q.Open();
        // A single user is enough to stop, before the archive is touched. A run that failed before
        // its user was inserted leaves the table empty and passes here again, but an archive it
        // had already created must be removed first.
        if (q.Fields(0).AsInteger() > 0)
            throw IBError(QStringLiteral("Il database degli utenti %1 ha già degli utenti: l'installazione c'è già "
                                         "e resta com'è.")
                              .arg(utenti.DatabaseName),
                          0, {});
    }

    if (!QDir().mkpath(dati))
        throw IBError(QStringLiteral("Impossibile creare la cartella %1.").arg(dati), 0, {});
    IBDatabase db;
    db.DatabaseName = nomeNuovoArchivio(dati, QStringLiteral("archivio.fdb"));
    // A local archive can be looked for as a file. One behind a server may be out of this
    // process's sight, so the other branch finds out by trying to attach to it.
    if (!NomeSuServer(db.DatabaseName)) {
        if (CartellaSuServer(programma + "user/"))
            throw IBError(QStringLiteral("Il database degli utenti è sul server, ma il file %1dati.ini non lo nomina: "
                                         "l'archivio va creato attraverso il server (righe [CONFIG] e Nome Server=).")
                              .arg(dati),
                          0, {});
        if (QFileInfo::exists(archivio))
            throw IBError(QStringLiteral("L'archivio %1 c'è già: l'installazione non viene preparata sopra un "
                                         "archivio esistente.")
                              .arg(archivio),
                          0, {});
    } else {
        // The attempt below needs the attachment form of the credentials, which is replaced by the
        // creation form once the archive is known to be absent.
        credenziali(db, false);
        bool esiste = false;
        try {
            db.Open();
            esiste = true;
        } catch (const IBError &) {
            // not there: it is created below, and a server that refused says why there
        }
        // Closed whatever the outcome, because the same object is used again below to create the
        // archive.
        db.Close();
        if (esiste)
            throw IBError(QStringLiteral("L'archivio %1 c'è già: l'installazione non viene preparata sopra un "
                                         "archivio esistente.")
                              .arg(db.DatabaseName),
                          0, {});
    }
    credenziali(db, true);
    try {
        db.CreateDatabase();
    } catch (const IBError &e) {
        // The reason is added to the name of the archive while the SQL code of the first error is
        // passed on, so callers still see it.
        throw IBError(
            QStringLiteral("Archivio %1 non creato: %2").arg(db.DatabaseName, MotivoNonAperto(e, db.DatabaseName)),
            e.SQLCode(), {});
    }
    try {
        // The main script goes first because the additional ones, taken in order of name, may
        // build on its tables. The pattern requires the hyphen, so archivio.sql is not picked up a
        // second time, and the demo scripts are not loaded here.
        QStringList schemi = {QStringLiteral("archivio.sql")};
        schemi << QDir(programma + "schema").entryList({"archivio-*.sql"}, QDir::Files, QDir::Name);
        for (const QString &s : schemi)
            EseguiScriptSQL(db, leggiFile(programma + "schema/" + s));
    } catch (const IBError &e) {
        // The half-made archive is left in place, and the check for an existing one would stop the
        // next attempt: hence the advice in the message to delete it first.
        throw IBError(QStringLiteral("Tabelle dell'archivio %1 non create (eliminarlo prima di riprovare): %2")
                          .arg(db.DatabaseName, e.Messaggio()),
                      e.SQLCode(), {});
    }
    db.Close();
    // Given the plain path in the practice's folder, the same that is later saved as a parameter,
    // even when the archive was created through a server. The name used to attach is the one in
    // db.DatabaseName.
    RicordaArchivioInstallazione(programma, archivio);

    // the first user of the practice, his company parameters and the practice's data
    esegui(utenti, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (1, :N, NULL, :D)",
           {nomeUtente, ditta});
    // The row of the first user is already committed by esegui, so the separate connection opened
    // below can see it.
    utenti.Close();
    TTabXForm t(nullptr, 3);
    if (const Esito utenti = ApriDatabaseUtenti(t.IBDatabaseUser(), programma); !utenti)
        throw IBError(utenti.Testo(), 0, {});
    t.IBDatabase1()->DatabaseName = db.DatabaseName;
    credenziali(*t.IBDatabase1(), false);
    t.IBDatabase1()->Open();
    // Selects the user inserted just above, whose code is 1. The parameters that follow are
    // written after it.
    t.SetUserPerNum(1);
    const std::pair<const char *, QString> parametri[] = {
        {"Archivio Curavel", archivio}, {"Directory bin", bin}, {"Directory tabelle temporanee", temp}};
    for (const auto &[parametro, valore] : parametri)
        if (const Esito e = t.ScriviParametroPlimbar(ditta, QString::fromUtf8(parametro), valore); !e)
            throw IBError(e.Testo(), 0, {});
    for (const auto &[chiave, valore] : {std::pair{Chiave::RagSocDitta, ditta}, {Chiave::PartitaIVADitta, partitaIva}})
        if (!Impostazione::Scrivi(&t, chiave, valore))
            throw IBError(QStringLiteral("Impostazione non scritta: ") + Impostazione::Nome(chiave), 0, {});

    // Noted before the folder is made, because afterwards it could not be known. A folder that was
    // already there keeps the permissions its owner gave it; a new one is opened to every account
    // with the sticky bit, so that users cannot delete each other's files.
    const bool tempNuova = !QFileInfo::exists(temp);
    for (const QString &c : {bin, temp})
        if (!QDir().mkpath(c))
            throw IBError(QStringLiteral("Impossibile creare la cartella %1.").arg(c), 0, {});
    // open to every account, as the README makes it: each keeps its own files there
    if (tempNuova && ::chmod(QFile::encodeName(temp).constData(), 01777) != 0)
        throw IBError(QStringLiteral("Impossibile aprire a tutti gli utenti la cartella %1 (chmod 1777).").arg(temp), 0,
                      {});
    if (!copiaReport(programma, bin))
        throw IBError(QStringLiteral("Progetti di stampa non copiati in %1Report/.").arg(bin), 0, {});
    return true;
}

} // namespace

// The inner function either returns true or throws, and this is where an IBError becomes false
// with its message. The errore pointer may be null, in which case the reason is lost and only the
// result remains. Exceptions of other types pass through.
bool PreparaInstallazione(const QString &programma, const NuovaInstallazione &nuova, QString *errore)
{
    try {
        return preparaInstallazione(programma, nuova);
    } catch (const IBError &e) {
        if (errore)
            *errore = e.Messaggio();
        return false;
    }
}

// Can be called again on the same folder: creaMancanti adds what is absent and leaves the existing
// tables as they are, so a column added to the script does not reach a table already created.
bool TabelleOspite(const QString &cartella, QString *errore)
{
    try {
        IBDatabase db;
        apriUtenti(db, cartella);
        // one brought from a single machine, still the administrator's: its
        // tables are closed to the clinic's user, and every window would fail
        if (const QString altrui = ArchivioDiAltroUtente(&db); !altrui.isEmpty())
            throw IBError(altrui, -551, {});
        creaMancanti(db, leggiFile(cartella + "schema/utenti.sql"));
        return true;
    } catch (const IBError &e) {
        if (errore)
            *errore = e.Messaggio();
        return false;
    }
}

// Updates the description when the window already has its row and inserts it otherwise, so it can
// be repeated. It counts on the tables made by TabelleOspite: without them the statement fails,
// and the failure is ignored like the others.
void RegistraFinestra(const QString &cartella, int finestra, const QString &descrizione)
{
    try {
        IBDatabase db;
        apriUtenti(db, cartella);
        esegui(db, "UPDATE OR INSERT INTO QUARLLOGFUNZ (IDFINESTRA, DESCRIZIONE) VALUES (:F, :D) MATCHING (IDFINESTRA)",
               {finestra, descrizione});
    } catch (const IBError &) {
        // the entry still opens its window; only the log row is missing
    }
}

// May be run again on the same folder: the program files are refreshed when they have changed,
// while archive and users database are filled only when their file is missing. The two are judged
// separately, so deleting one has it rebuilt without touching the other.
bool PreparaDemo(const QString &sorgente, const QString &cartella, QString *errore)
{
    try {
        QDir().mkpath(cartella);
        for (const char *d : {"bin", "bin/Report", "temp", "dati", "firebird", "schema", "Grafica"})
            QDir().mkpath(cartella + d);
        bool ok = copia(sorgente + "curavel-host", cartella + "curavel-host");
        // Applied on each run, also when copia found the program up to date and left it alone, so
        // that it stays executable.
        QFile::setPermissions(cartella + "curavel-host", QFile::permissions(sorgente + "curavel-host"));
        for (const QString &lib : QDir(sorgente).entryList({"lib*.so"}, QDir::Files))
            ok &= copia(sorgente + lib, cartella + lib);
        for (const char *sotto : {"firebird", "schema"})
            ok &= copiaAlbero(sorgente + sotto, cartella + sotto);
        if (QDir(sorgente + "Report").exists())
            for (const QString &f : QDir(sorgente + "Report").entryList(QDir::Files))
                ok &= copia(sorgente + "Report/" + f, cartella + "bin/Report/" + f);
        // A failed copy stops here, before any database is created.
        if (!ok) {
            if (errore)
                *errore = "Copia dei file del programma non riuscita.";
            return false;
        }

        const QString archivio = cartella + "dati/archivio.fdb";
        // Becomes true only when the archive has been created and filled in this run. Two later
        // steps depend on it: the reference archive, which has to wait until db is gone, and the
        // secrets, which have to wait for the users database.
        bool creato = false;
        {
            IBDatabase db;
            db.DatabaseName = archivio;
            if (!QFileInfo::exists(archivio)) {
                db.Params = {"PAGE_SIZE 4096"};
                db.CreateDatabase();
                // The order counts: main tables, then the additional scripts by name, then the
                // demo rows, which need the tables of both.
                QStringList schemi = {"archivio.sql"};
                schemi << QDir(cartella + "schema").entryList({"archivio-*.sql"}, QDir::Files, QDir::Name);
                schemi << QDir(cartella + "schema").entryList({"demo*.sql"}, QDir::Files, QDir::Name);
                for (const QString &s : schemi)
                    EseguiScriptSQL(db, leggiFile(cartella + "schema/" + s));
                // the recommended services in an archive of their own, as a practice that shares them
                const QString consigliate = cartella + "dati/prestazconsigliate.fdb";
                if (!QFileInfo::exists(consigliate)) {
                    IBDatabase db3;
                    db3.DatabaseName = consigliate;
                    db3.Params = {"PAGE_SIZE 4096"};
                    db3.CreateDatabase();
                    for (const char *s : {"prestazconsigliate.sql", "prestazconsigliate-demo.sql"})
                        EseguiScriptSQL(db3, leggiFile(cartella + "schema/" + s));
                }
                // on, with one company: the register's window lists the demo rows, and an
                // invoice of a patient with an open recommendation offers to mark it executed
                esegui(db,
                       "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                       "'AbilitaPrestazConsigliate', '1')",
                       {});
                esegui(db,
                       "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                       "'ArchivioPrestazConsigliate', :A)",
                       {consigliate});
                // Only a Paradox failure is tolerated. An IBError from the same call goes to the
                // outer handler and ends the preparation, and the same holds for the old
                // installation below.
                try {
                    preparaCartellaBrimo(db, cartella + "brimo/");
                } catch (const ParadoxError &) {
                    // the demo goes on without the clinical-chart link
                }
                try {
                    preparaVecchiaInstallazione(db, cartella + "vecchia/");
                } catch (const ParadoxError &) {
                    // the migration windows then list the old tables as missing
                }
                // The setting is written before the file exists, and before the archive is copied,
                // so the reference archive carries it too.
                esegui(db,
                       "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                       "'DatabaseRifSincroDati', :R)",
                       {cartella + "dati/riferimento.fdb"});
                creato = true;
            }
        }
        if (creato)
            preparaRiferimento(archivio, cartella + "dati/riferimento.fdb");

        // Has to be read before TabelleOspite, which creates the file when it is missing;
        // afterwards it would always look like an old one.
        const bool nuovo = !QFileInfo::exists(cartella + "user/user.fdb");
        // The message is already in errore when this fails, so there is nothing to add.
        if (!TabelleOspite(cartella, errore))
            return false;
        if (nuovo) {
            IBDatabase db;
            db.DatabaseName = cartella + "user/user.fdb";
            db.Open();
            esegui(db,
                   "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (1, 'DEMO', NULL, 'STUDIO DEMO')",
                   {});
            const std::pair<const char *, QString> parametri[] = {
                {"Archivio Curavel", archivio},
                {"Directory bin", cartella + "bin/"},
                {"Directory tabelle temporanee", cartella + "temp/"},
                // the previous installation the migration windows import from
                {"Directory di lavoro Curavel", cartella + "vecchia/"},
                {"Archivio Vintrel Old", cartella + "vecchia/vintrel/vecchio.fdb"},
            };
            // Numbers the parameters from 1 to 5 in the order of the list above.
            int progressivo = 1;
            for (const auto &[nome, valore] : parametri)
                esegui(db,
                       "INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                       "VALUES ('1', 'STUDIO DEMO', :P, :V, :N)",
                       {QString::fromUtf8(nome), valore, progressivo++});
            esegui(db, "INSERT INTO QUARLLOGFUNZ (IDFINESTRA, DESCRIZIONE) VALUES (1, 'Finestra dimostrativa')", {});
        }
        // Tied to the archive and not to the users database, since the secrets are filed under the
        // archive's identity: an archive rebuilt beside an existing users database needs them
        // written again.
        if (creato)
            scriviSegretiDemo(archivio, cartella + "user/user.fdb");
        return true;
    } catch (const IBError &e) {
        if (errore)
            *errore = e.Messaggio();
        return false;
    }
}

} // namespace Ospite
