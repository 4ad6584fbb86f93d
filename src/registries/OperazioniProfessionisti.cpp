/*
 * Reads professionals, their price lists and accounting profiles, and writes the rows that link
 * them to the accounting program. A query takes its database from the transaction it is given, so
 * the same code reaches either archive and the caller must pass the transaction of the right one:
 * FORNITO is in the accounting archive, the other tables are not. The insertions check nothing
 * beforehand; the matching "Esistente" functions are there to be asked first. A supplier record is
 * built from what LeggiAnagraficaProfessionista returned.
 */
#include "registries/OperazioniProfessionisti.h"

#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The tables that keep a professional's code after he is deleted.
const char *const TabelleProfessionista[] = {"PRESTAZ", "CONTIPR", "FATTURE", "PREFATT",
                                             "FATTUR2", "FATTUR3", "FTPROF"};

// Copies the current row by position, so the order of the list is the order of the SELECT. Whoever
// reads a StampaProfessionista counts on that order: a column added in the middle of the SELECT
// shifts the ones after it.
QVariantList valoriRiga(const IBQuery &q)
{
    QVariantList r;
    for (int i = 0; i < q.FieldCount(); ++i)
        r << q.Fields(i).Value();
    return r;
}

// An invalid QVariant is bound as NULL, so an empty text doesn't end up in the table as an empty
// string.
QVariant nullabile(const QString &testo) { return testo.isEmpty() ? QVariant() : QVariant(testo); }

} // namespace

QString CodiceProfessionistaMassimo(IBTransaction *tr)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // MAX without GROUP BY gives one row even on an empty table, with a NULL in it; that is why no
    // Eof test comes before the read.
    q.SQL = {QStringLiteral("SELECT MAX(CODICE) AS MAX_COD FROM PROFESS")};
    q.Open();
    return q.Fields(0).AsString();
}

bool CodiceProfessionistaOccupato(IBTransaction *tr, const QString &codice)
{
    // Stops at the first table that names the code, so a free code costs one query for each table
    // and a used one often fewer.
    for (const char *tabella : TabelleProfessionista) {
        IBQuery q(nullptr, tr->DefaultDatabase(), tr);
        // A table name can't be a parameter, so it is joined into the text; it comes from the
        // fixed list above and not from input. The code is bound, and the cast widens it so that
        // one longer than the column matches nothing.
        q.SQL = {"SELECT FIRST 1 1 FROM " + QString::fromLatin1(tabella),
                 QStringLiteral("WHERE CODICEPROFESSIONISTA=CAST(:CODICE AS VARCHAR(255))")};
        q.SetParam(QStringLiteral("CODICE"), codice);
        q.Open();
        if (!q.Eof())
            return true;
    }
    return false;
}

bool ProfessionistaEsistente(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT * FROM PROFESS WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    return !q.Eof();
}

std::optional<StampaProfessionista> LeggiStampaProfessionista(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT CODICE,RAGSOC,TITOLO,SPECIALITA,ISCROM,PI,CF,INDIRIZZO,CAP,CITTA,PROVINCIA,"),
             QStringLiteral("TELEFONO,TELAB,TELUFF,TELCEL,TELFAX,NOTE,DATANASCITA,LUOGONASCITA"),
             QStringLiteral("FROM PROFESS WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    // Tested before the price list is read: an unknown code gives nothing at all, while a
    // professional without prices gives a heading and no rows.
    if (q.Eof())
        return std::nullopt;
    StampaProfessionista s;
    s.testata = valoriRiga(q);
    // The heading is already copied into s, so the same query object can be closed and given the
    // second statement.
    q.Close();
    q.SQL = {QStringLiteral("SELECT CODICEPRESTAZIONE,DESCRIZIONE1,DESCRIZIONE2,PREZZOUNITARIO,PERCENTUALE,PUNTEGGIO"),
             QStringLiteral("FROM PRESTAZ WHERE CODICEPROFESSIONISTA=CAST(:CODICE AS VARCHAR(255))"),
             QStringLiteral("ORDER BY CODICEPRESTAZIONE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    for (q.Open(); !q.Eof(); q.Next())
        s.righe.push_back(valoriRiga(q));
    return s;
}

std::optional<AnagraficaProfessionista> LeggiAnagraficaProfessionista(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT CODICE,RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,TELEFONO,TELAB,PI,CF,TELFAX,NOTE"),
             QStringLiteral("FROM PROFESS WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    // The values go into the structure by position, and all its fields are texts: the compiler
    // won't notice if the SELECT and AnagraficaProfessionista get out of step. Column 8 is PI and
    // column 9 is CF, for instance, in both.
    auto v = [&q](int i) { return q.Fields(i).AsString(); };
    return AnagraficaProfessionista{v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11)};
}

QString TipoContoProfessionista(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The order by ID makes the answer stable when there are several rows: the lowest ID wins, and
    // a profile added later with a higher generated ID doesn't change it.
    q.SQL = {QStringLiteral("SELECT TIPOCONTO"), QStringLiteral("FROM CONTIPR"),
             QStringLiteral("WHERE CODICEPROFESSIONISTA=:CODICE"), QStringLiteral("ORDER BY ID")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

bool ContoProfessionistaEsistente(IBTransaction *tr, const QString &codice, const QString &tipo)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT * FROM CONTIPR"), QStringLiteral("WHERE (CODICEPROFESSIONISTA=:CODICE)"),
             QStringLiteral("AND(TIPOCONTO=:TIPO)")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.SetParam(QStringLiteral("TIPO"), tipo);
    q.Open();
    const bool trovata = !q.Eof();
    q.Close();
    return trovata;
}

void InserisciContoProfessionista(IBTransaction *tr, const QString &codice, const QString &tipo, const QString &conto)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The ID is drawn by the statement itself, so the caller never learns it, and a rollback
    // leaves its number unused.
    q.SQL = {QStringLiteral("INSERT INTO CONTIPR(ID,CODICEPROFESSIONISTA,"),
             QStringLiteral("TIPOCONTO,CONTO) VALUES("),
             QStringLiteral("GEN_ID(IDCONTIPRCOUNTER,1),"),
             QStringLiteral(":CODICE,"),
             QStringLiteral(":TIPO,"),
             QStringLiteral(":CONTO)")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.SetParam(QStringLiteral("TIPO"), tipo);
    // Only the account may become NULL; code and kind are bound as they come, even when empty.
    q.SetParam(QStringLiteral("CONTO"), nullabile(conto));
    q.ExecSQL();
}

bool FornitoreContabileEsistente(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // COUNT returns a row in any case, so the result is read without testing Eof.
    q.SQL = {QStringLiteral("SELECT"), QStringLiteral("   COUNT(*) AS TOT"),
             QStringLiteral("FROM"),   QStringLiteral("   FORNITO"),
             QStringLiteral("WHERE"),  QStringLiteral("   CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    return q.FieldByName(QStringLiteral("TOT")).AsInteger() > 0;
}

void InserisciFornitoreContabile(IBTransaction *tr, const QString &codice, const QString &conto,
                                 const AnagraficaProfessionista &p)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("INSERT INTO FORNITO("),
             QStringLiteral("CODICE,"),
             QStringLiteral("CONTO,"),
             QStringLiteral("RAGSOC,"),
             QStringLiteral("DESCRIZIONESINTETICA,"),
             QStringLiteral("INDIRIZZO,"),
             QStringLiteral("CAP,"),
             QStringLiteral("CITTA,"),
             QStringLiteral("PROVINCIA,"),
             QStringLiteral("TELEFONO1,"),
             QStringLiteral("TELEFONO2,"),
             QStringLiteral("PI,"),
             QStringLiteral("CF,"),
             QStringLiteral("FAX,"),
             QStringLiteral("NOTE"),
             QStringLiteral(")"),
             QStringLiteral("VALUES("),
             QStringLiteral(":CODICE,:CONTO,:RAGSOC,:DESCRIZIONESINTETICA,:INDIRIZZO,:CAP,:CITTA,:PROVINCIA,"),
             QStringLiteral(":TELEFONO1,:TELEFONO2,:PI,:CF,:FAX,:NOTE"),
             QStringLiteral(")")};
    // The key is the codice argument, not p.Codice, which isn't used here: the supplier may be
    // filed under a different code from the professional's.
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.SetParam(QStringLiteral("CONTO"), nullabile(conto));
    q.SetParam(QStringLiteral("RAGSOC"), nullabile(p.RagSoc));
    // A name of 26 characters is cut to its first 20, a shorter one is kept whole, and an empty
    // one becomes NULL like RAGSOC.
    q.SetParam(QStringLiteral("DESCRIZIONESINTETICA"), nullabile(p.RagSoc.left(20)));
    q.SetParam(QStringLiteral("INDIRIZZO"), nullabile(p.Indirizzo));
    q.SetParam(QStringLiteral("CAP"), nullabile(p.Cap));
    q.SetParam(QStringLiteral("CITTA"), nullabile(p.Citta));
    q.SetParam(QStringLiteral("PROVINCIA"), nullabile(p.Provincia));
    // The two archives name these columns differently: TELEFONO goes to TELEFONO1, TELAB to
    // TELEFONO2 and TELFAX to FAX.
    q.SetParam(QStringLiteral("TELEFONO1"), nullabile(p.Telefono));
    q.SetParam(QStringLiteral("TELEFONO2"), nullabile(p.TelAb));
    q.SetParam(QStringLiteral("PI"), nullabile(p.Pi));
    q.SetParam(QStringLiteral("CF"), nullabile(p.Cf));
    q.SetParam(QStringLiteral("FAX"), nullabile(p.TelFax));
    q.SetParam(QStringLiteral("NOTE"), nullabile(p.Note));
    q.ExecSQL();
}

} // namespace curavel
