/*
 * Builds a folder of Paradox tables holding accounting data and fills it with fixed rows. The
 * constructor creates the tables of tabelle() empty; Aggiungi adds rows to one of them by field
 * name, and RigheDiProva uses it to write a small set of data. TabelleFornitori adds two tables
 * and lays DITTE out again with one more field, copying the rows it finds there, so it belongs
 * after RigheDiProva. What the methods share is the folder path, which Percorso turns into the
 * path of each table.
 */
#include "ContabilitaParadox.h"

#include "platform/Paradox.h"

#include <QDate>
#include <QDir>

namespace curavel::test {

namespace {

using T = TipoCampoParadox;

// One table to create: its folder relative to the root, written with backslashes, its file name,
// its fields in order, and how many of the leading fields form the key.
struct Tabella {
    const char *relativa, *file;
    std::vector<CampoParadox> campi;
    int chiavi;
};

CampoParadox a(const char *nome, int lunghezza) { return {QString::fromLatin1(nome), T::Alfa, lunghezza}; }
CampoParadox n(const char *nome) { return {QString::fromLatin1(nome), T::Numero, 8}; }

// The field names are the keys that the rows given to Aggiungi must use. Account codes have 11
// characters, 2 + 3 + 6, which PCONTI also stores split into Mastro, Conto and SottoConto; the
// 5-character Mastro fields of DITTE hold the first two parts together. PNOTAMOV is keyed by two
// fields, registration number and row.
const std::vector<Tabella> &tabelle()
{
    static const std::vector<Tabella> t{
        {"CLIENTI",
         "CLIENTI.DB",
         {a("Codice", 7),
          a("RagSoc", 40),
          a("Pi", 11),
          a("Cf", 16),
          a("Indirizzo", 40),
          a("Cap", 5),
          a("Citta", 30),
          a("Provincia", 2),
          a("Telefono1", 20),
          a("Telefono2", 20),
          a("Fax", 20),
          {"Note", T::Memo, 30},
          a("CodicePagamento", 3),
          a("CodiceBanca", 5),
          a("DescrizioneBanca", 40),
          a("CodiceBancaABI", 5),
          a("CodiceSportelloCAB", 5),
          a("NContoCorrente", 12),
          a("SpeseIncasso", 3),
          a("Info2", 5),
          a("NaturaGiuridica", 3),
          a("Conto", 11)},
         1},
        {"INITAB\\PAGAMENT", "PAGAMENT.DB", {a("Codice", 3), a("Descrizione", 40), {"Note", T::Memo, 20}}, 1},
        {"INITAB\\BANCHE",
         "BANCHE.DB",
         {a("Codice", 5), a("Conto", 11), a("Descrizione", 40), a("Agenzia", 30), a("CodiceBancaABI", 5),
          a("CodiceSportelloCAB", 5), a("NSNumContoCorrente", 12)},
         1},
        {"INITAB\\SPESEIN", "SPESEIN.DB", {a("Codice", 3), a("Descrizione", 40), n("Importo")}, 1},
        {"INITAB\\NATGIU", "NATGIU.DB", {a("Codice", 10), a("Descrizione", 40)}, 1},
        {"INITAB\\NATCONT", "NATCONT.DB", {a("Codice", 2), a("Descrizione", 40)}, 1},
        {"INITAB\\DITTE",
         "DITTE.DB",
         {a("CodiceDitta", 3), a("RagSoc", 40), a("MastroClienti1", 5), a("MastroClienti2", 5), a("MastroClienti3", 5),
          a("MastroClienti4", 5), a("MastroClienti5", 5), a("MastroFornitori1", 5), a("MastroFornitori2", 5),
          a("MastroFornitori3", 5), a("MastroFornitori4", 5), a("MastroFornitori5", 5)},
         1},
        {"PCONTI",
         "PCONTI.DB",
         {a("Codice", 11),
          a("Mastro", 2),
          a("Conto", 3),
          a("SottoConto", 6),
          {"Tipo", T::Breve, 2},
          a("Descrizione", 40),
          a("Natura", 2),
          {"DataUltimoAggiornamento", T::Data, 4},
          n("ProgrDare"),
          n("ProgrAvere"),
          n("TotaleAPDare"),
          n("TotaleAPAvere"),
          n("SaldoAperturaDare"),
          n("SaldoAperturaAvere")},
         1},
        {"PNOTA\\PNOTAMOV",
         "PNOTAMOV.DB",
         {{"NumeroRegistrazione", T::Lungo, 4},
          {"Riga", T::Breve, 2},
          {"Data", T::Data, 4},
          a("Conto", 11),
          n("Dare"),
          n("Avere"),
          a("Descrizione", 40)},
         2},
    };
    return t;
}

} // namespace

// Percorso joins by plain concatenation, so the folder must end with a slash before the loop calls
// it.
ContabilitaParadox::ContabilitaParadox(const QString &cartella) : cartella_(cartella)
{
    if (!cartella_.endsWith(QLatin1Char('/')))
        cartella_ += QLatin1Char('/');
    for (const Tabella &t : tabelle()) {
        const QString percorso = Percorso(QString::fromLatin1(t.relativa), QString::fromLatin1(t.file));
        QDir().mkpath(QFileInfo(percorso).path());
        TabellaParadox::Crea(percorso, t.campi, t.chiavi);
    }
}

// Each table has a folder of its own: INITAB\PAGAMENT with PAGAMENT.DB gives
// INITAB/PAGAMENT/PAGAMENT.DB under the root. The backslashes must go because on Unix they would
// be part of a name.
QString ContabilitaParadox::Percorso(const QString &relativa, const QString &file) const
{
    QString r = relativa;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return cartella_ + r + QLatin1Char('/') + file;
}

void ContabilitaParadox::Aggiungi(const QString &relativa, const QString &file,
                                  const std::vector<QVariantMap> &righe) const
{
    // The table is declared before the session that refers to it, so the session is destroyed
    // first. Conferma is reached only once every row has been posted; an exception on the way
    // skips it.
    TabellaParadox t;
    t.Apri(Percorso(relativa, file), TabellaParadox::Apertura::Esclusiva);
    TabellaParadox::SessioneScrittura sessione(t);
    for (const QVariantMap &r : righe) {
        t.Append();
        // A QVariantMap runs in the order of its keys, not of the table's fields, so values are
        // set by name. Fields absent from the map are not set.
        for (auto it = r.begin(); it != r.end(); ++it)
            t.SetValore(it.key(), it.value());
        t.Post();
    }
    sessione.Conferma();
}

// Codes match across the tables: banks 00001 and 00003 point to accounts that PCONTI holds, while
// 06001000002 of bank 00002 has no row there, nor has the 06009 of DITTE. CLIENTI and PNOTAMOV
// stay empty.
void ContabilitaParadox::RigheDiProva() const
{
    Aggiungi("INITAB\\PAGAMENT", "PAGAMENT.DB",
             {{{"Codice", "A1"}, {"Descrizione", "Rimessa diretta"}},
              {{"Codice", "B2"}, {"Descrizione", "Ri.Ba. 30 gg"}, {"Note", "Scadenza a fine mese, salvo accordi"}},
              {{"Codice", "C3"}, {"Descrizione", "Bonifico 60 gg d.f."}}});
    Aggiungi("INITAB\\BANCHE", "BANCHE.DB",
             {{{"Codice", "00001"},
               {"Conto", "06001000001"},
               {"Descrizione", "Banca Popolare di Sondrio"},
               {"Agenzia", "Morbegno"},
               {"CodiceBancaABI", "05696"},
               {"CodiceSportelloCAB", "52230"},
               {"NSNumContoCorrente", "000001234567"}},
              {{"Codice", "00002"},
               {"Conto", "06001000002"},
               {"Descrizione", "Credito Valtellinese"},
               {"CodiceBancaABI", "05216"},
               {"CodiceSportelloCAB", "11000"}},
              {{"Codice", "00003"},
               {"Conto", "06001000003"},
               {"Descrizione", "Intesa Sanpaolo"},
               {"Agenzia", "Sondrio centro"},
               {"CodiceBancaABI", "03069"},
               {"CodiceSportelloCAB", "11010"},
               {"NSNumContoCorrente", "100000000099"}}});
    Aggiungi("INITAB\\SPESEIN", "SPESEIN.DB",
             {{{"Codice", "01"}, {"Descrizione", "Spese Ri.Ba."}, {"Importo", 2.5}},
              {{"Codice", "02"}, {"Descrizione", "Spese bonifico"}, {"Importo", 1.0}}});
    // Qt reads these literals as UTF-8, so the accented letter reaches the table layer as one
    // character.
    Aggiungi("INITAB\\NATGIU", "NATGIU.DB",
             {{{"Codice", "PF"}, {"Descrizione", "Persona fisica"}},
              {{"Codice", "SRL"}, {"Descrizione", "Società a responsabilità limitata"}}});
    Aggiungi("INITAB\\NATCONT", "NATCONT.DB",
             {{{"Codice", "PA"}, {"Descrizione", "Patrimoniale attivo"}},
              {{"Codice", "PP"}, {"Descrizione", "Patrimoniale passivo"}}});
    Aggiungi("INITAB\\DITTE", "DITTE.DB",
             {{{"CodiceDitta", "1"},
               {"RagSoc", "Poliambulatorio Valtellina"},
               {"MastroClienti1", "06001"},
               {"MastroClienti2", "06002"},
               {"MastroClienti3", "06009"},
               {"MastroFornitori1", "24001"}}});
    // A fixed date, so that the rows are the same at every run.
    const QDate oggi(2026, 1, 2);
    // Derives the split fields from the length of the code. "06001000001" gives Mastro 06, Conto
    // 001 and SottoConto 000001; "06001" gives 06 and 001; "06" gives the Mastro alone. The type
    // passed by the calls below follows the same three levels, 1 to 3.
    auto conto = [&](const char *codice, int tipo, const char *descrizione, const char *natura) {
        const QString c = QString::fromLatin1(codice);
        QVariantMap r{{"Codice", c},
                      {"Mastro", c.left(2)},
                      {"Tipo", tipo},
                      {"Descrizione", descrizione},
                      {"DataUltimoAggiornamento", oggi}};
        if (c.size() >= 5)
            r["Conto"] = c.mid(2, 3);
        if (c.size() == 11)
            r["SottoConto"] = c.mid(5);
        // An empty text leaves Natura unset, as for the top-level accounts 06 and 24.
        if (*natura)
            r["Natura"] = natura;
        for (const char *f :
             {"ProgrDare", "ProgrAvere", "TotaleAPDare", "TotaleAPAvere", "SaldoAperturaDare", "SaldoAperturaAvere"})
            r[QString::fromLatin1(f)] = 0.0;
        return r;
    };
    Aggiungi("PCONTI", "PCONTI.DB",
             {conto("06", 1, "CREDITI VERSO CLIENTI", ""), conto("06001", 2, "Clienti privati", "PA"),
              conto("06002", 2, "Clienti enti", "PA"), conto("06001000001", 3, "Rossi Mario", "PA"),
              conto("06001000003", 3, "Bianchi Lucia", "PA"), conto("24", 1, "DEBITI VERSO FORNITORI", ""),
              conto("24001", 2, "Fornitori", "PP")});
}

// Call it once per folder: each call adds NumCaratteri to whatever fields it finds in DITTE.
// FORNITO is created without rows, and the three numbers end up in DITTE and DITCUST.
void ContabilitaParadox::TabelleFornitori(int numCaratteri, int formattDiffCliFor, int numCarFor) const
{
    const QString fornito = Percorso("FORNITO", "FORNITO.DB");
    QDir().mkpath(QFileInfo(fornito).path());
    TabellaParadox::Crea(fornito,
                         {a("Codice", 10),
                          a("Conto", 11),
                          a("RagSoc", 40),
                          a("DescrizioneSintetica", 20),
                          a("Indirizzo", 40),
                          a("Cap", 5),
                          a("Citta", 30),
                          a("Provincia", 2),
                          a("Telefono1", 20),
                          a("Telefono2", 20),
                          a("Pi", 11),
                          a("Cf", 16),
                          a("Fax", 20),
                          {"Note", T::Memo, 30}},
                         1);

    const QString ditte = Percorso("INITAB\\DITTE", "DITTE.DB");
    std::vector<CampoParadox> campi;
    std::vector<std::vector<QVariant>> righe;
    {
        // The inner block destroys this table object before Crea writes to the same path; the
        // fields and rows outlive it as copies.
        TabellaParadox t;
        t.Apri(ditte);
        campi = t.Campi();
        for (int r = 0; r < t.RecordCount(); ++r) {
            std::vector<QVariant> riga;
            // Values are taken in field order, so the one added after the loop falls under
            // NumCaratteri, which is appended to campi as the last field.
            for (int c = 0; c < int(campi.size()); ++c)
                riga.push_back(t.ValoreRiga(r, c));
            riga.push_back(numCaratteri);
            righe.push_back(riga);
        }
    }
    campi.push_back({"NumCaratteri", T::Breve, 2});
    TabellaParadox::Crea(ditte, campi, 1, righe);

    // DITCUST lies in a folder below that of DITTE, and its one row bears the same company code,
    // 1, as the row of RigheDiProva.
    const QString ditcust = Percorso("INITAB\\DITTE\\DITCUST", "DITCUST.DB");
    QDir().mkpath(QFileInfo(ditcust).path());
    TabellaParadox::Crea(ditcust, {a("CodiceDitta", 3), {"FormattDiffCliFor", T::Breve, 2}, {"NumCarFor", T::Breve, 2}},
                         1, {{QString("1"), formattDiffCliFor, numCarFor}});
}

} // namespace curavel::test
