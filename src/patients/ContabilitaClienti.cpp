/*
 * Reads and writes a client's record in the accounting archive, which is either a Firebird
 * database or a set of Paradox tables, as ContabilitaFB tells. LeggiDatiContabili serves both
 * kinds; the functions ending in FB work on Firebird alone, in the caller's transaction, and leave
 * its commit or rollback to the caller. The record is written in two halves:
 * ScriviAnagraficaContabileFB creates or updates the row with the personal data, and
 * ScriviDatiContabiliFB then fills the payment and bank columns of a row that must already be
 * there.
 */
#include "patients/ContabilitaClienti.h"

#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

namespace curavel {

// Any value other than exactly "FB", an empty one included, sends LeggiDatiContabili to the
// Paradox table.
bool ContabilitaFB(TTabXForm *t) { return t->GetV(ChiaveContesto::StandardContabilita) == "FB"; }

QString PercorsoContabilita(TTabXForm *t, const QString &relativa, const QString &file)
{
    return PercorsoParadox(t->GetV(ChiaveContesto::ContabDir), relativa, file);
}

QString PercorsoClientiContabilita(TTabXForm *t)
{
    return PercorsoContabilita(t, QStringLiteral("CLIENTI"), QStringLiteral("CLIENTI.DB"));
}

QString CondizioneCodiceContabile(const QString &codice) { return "(Codice = " + LetteraleSQL(codice) + ")"; }

// The casts look at the object's real type, so callers must catch by reference: an exception
// copied into a plain std::exception would lose its Messaggio and end at what().
QString TestoErrore(const std::exception &e)
{
    if (const auto *ib = dynamic_cast<const IBError *>(&e))
        return ib->Messaggio();
    if (const auto *px = dynamic_cast<const ParadoxError *>(&e))
        return px->Messaggio();
    return QString::fromUtf8(e.what());
}

bool LeggiDatiContabili(TTabXForm *t, const QString &codice, DatiContabiliCliente &dati)
{
    // Emptied before the search, so that a client without a record leaves blank fields and not
    // those of the client read before.
    dati = DatiContabiliCliente{};
    if (ContabilitaFB(t)) {
        // what is committed now, whatever the context's snapshot saw
        LetturaIsolata lettura(t->IBDatabase5());
        IBQuery &q = lettura.Query();
        q.SQL = {"SELECT",
                 "   CODICE,",
                 "   CODICEPAGAMENTO,",
                 "   CODICEBANCA,",
                 "   DESCRIZIONEBANCA,",
                 "   CODICEBANCAABI,",
                 "   CODICESPORTELLOCAB,",
                 "   NCONTOCORRENTE,",
                 "   SPESEINCASSO,",
                 "   INFO2,",
                 "   NATURAGIURIDICA,",
                 "   CONTO",
                 "FROM",
                 "   CLIENTI",
                 "WHERE",
                 "   CODICE=:CODICE"};
        q.SetParam("CODICE", codice);
        q.Open();
        if (q.IsEmpty())
            return false;
        auto v = [&](const char *c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
        // The values are assigned by position, so their order must be that of the structure's
        // fields, here and in the Paradox branch below. All are texts from the same lambda, so the
        // compiler would not notice two of them swapped.
        dati = {v("CODICE"),         v("CODICEPAGAMENTO"),    v("CODICEBANCA"),    v("DESCRIZIONEBANCA"),
                v("CODICEBANCAABI"), v("CODICESPORTELLOCAB"), v("NCONTOCORRENTE"), v("SPESEINCASSO"),
                v("INFO2"),          v("NATURAGIURIDICA"),    v("CONTO")};
        return true;
    }
    TabellaParadox tab;
    tab.Apri(PercorsoClientiContabilita(t));
    // FindKey searches the table's key, so the code alone is enough to find the record.
    if (!tab.FindKey({codice}))
        return false;
    auto v = [&](const char *c) { return tab.Testo(QString::fromLatin1(c)); };
    dati = {v("Codice"),         v("CodicePagamento"),    v("CodiceBanca"),    v("DescrizioneBanca"),
            v("CodiceBancaABI"), v("CodiceSportelloCAB"), v("NContoCorrente"), v("SpeseIncasso"),
            v("Info2"),          v("NaturaGiuridica"),    v("Conto")};
    return true;
}

// The result is not looked at: what counts is that the query opens, and a missing table or column
// makes it throw. An empty CLIENTI passes too.
void ProvaClientiContabilitaFB(IBTransaction *tr)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {"SELECT FIRST 1", "   CODICE", "FROM", "   CLIENTI"};
    q.Open();
    q.Close();
}

// Columns not named in the statement, such as CONTO or CODICEBANCA, keep their values when the row
// already exists, so saving the personal data does not wipe the accounting half.
void ScriviAnagraficaContabileFB(IBTransaction *tr, const AnagraficaContabileCliente &a)
{
    // An empty text becomes NULL, so a field cleared on the card is cleared in the archive as
    // well.
    auto valore = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    // the accounting archive keeps the acute accent of the main archive
    auto testo = [&](const QString &s) { return valore(ApostrofoInAcuto(s)); };
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {"UPDATE OR INSERT INTO CLIENTI(",
             "CODICE,",
             "RAGSOC,",
             "PI,",
             "CF,",
             "INDIRIZZO,",
             "CAP,",
             "CITTA,",
             "PROVINCIA,",
             "TELEFONO1,",
             "TELEFONO2,",
             "FAX,",
             "NOTE,",
             "PFCOGNOME,",
             "PFNOME",
             ")",
             "VALUES(",
             ":CODICE,",
             ":RAGSOC,",
             ":PI,",
             ":CF,",
             ":INDIRIZZO,",
             ":CAP,",
             ":CITTA,",
             ":PROVINCIA,",
             ":TELEFONO1,",
             ":TELEFONO2,",
             ":FAX,",
             ":NOTE,",
             ":PFCOGNOME,",
             ":PFNOME",
             ")"};
    // The code is bound exactly as given, without conversion or NULL, because the read, the update
    // and the delete look it up in that same form.
    q.SetParam("CODICE", a.Codice);
    q.SetParam("RAGSOC", testo(a.RagSoc));
    q.SetParam("PI", valore(a.Pi));
    q.SetParam("CF", valore(a.Cf));
    q.SetParam("INDIRIZZO", testo(a.Indirizzo));
    q.SetParam("CAP", testo(a.Cap));
    q.SetParam("CITTA", testo(a.Citta));
    // Cut before the conversion: a province "MIL" is stored as "MI", and Telefono keeps its first
    // 20 characters. The other texts go whole, and Firebird refuses one longer than its column.
    q.SetParam("PROVINCIA", testo(a.Provincia.left(2)));
    q.SetParam("TELEFONO1", testo(a.Telefono.left(20)));
    q.SetParam("TELEFONO2", testo(a.TelAb));
    q.SetParam("FAX", testo(a.TelFax));
    q.SetParam("NOTE", testo(a.Note));
    q.SetParam("PFCOGNOME", testo(a.Cognome));
    q.SetParam("PFNOME", testo(a.Nome));
    q.ExecSQL();
}

// A code with no row deletes nothing and raises no error, so the caller can't tell the two cases
// apart.
void EliminaClienteContabilitaFB(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {"DELETE FROM CLIENTI", "WHERE", "   CODICE=:CODICE"};
    q.SetParam("CODICE", codice);
    q.ExecSQL();
}

// Never creates the row: for a code not in the archive it returns false. Empty texts overwrite the
// old values with NULL, so dati must carry the whole set of fields, not just the changed ones.
bool ScriviDatiContabiliFB(IBTransaction *tr, const DatiContabiliCliente &dati)
{
    auto valore = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {"UPDATE CLIENTI SET",
             "   CODICEPAGAMENTO=:CODICEPAGAMENTO,",
             "   CODICEBANCA=:CODICEBANCA,",
             "   DESCRIZIONEBANCA=:DESCRIZIONEBANCA,",
             "   CODICEBANCAABI=:CODICEBANCAABI,",
             "   CODICESPORTELLOCAB=:CODICESPORTELLOCAB,",
             "   NCONTOCORRENTE=:NCONTOCORRENTE,",
             "   SPESEINCASSO=:SPESEINCASSO,",
             "   INFO2=:INFO2,",
             "   NATURAGIURIDICA=:NATURAGIURIDICA,",
             "   CONTO=:CONTO",
             "WHERE",
             "  CODICE=:CODICE"};
    q.SetParam("CODICEPAGAMENTO", valore(dati.CodicePagamento));
    q.SetParam("CODICEBANCA", valore(dati.CodiceBanca));
    q.SetParam("DESCRIZIONEBANCA", valore(ApostrofoInAcuto(dati.DescrizioneBanca)));
    q.SetParam("CODICEBANCAABI", valore(dati.CodiceBancaABI));
    q.SetParam("CODICESPORTELLOCAB", valore(dati.CodiceSportelloCAB));
    q.SetParam("NCONTOCORRENTE", valore(dati.NContoCorrente));
    q.SetParam("SPESEINCASSO", valore(dati.SpeseIncasso));
    q.SetParam("INFO2", valore(dati.Info2));
    q.SetParam("NATURAGIURIDICA", valore(dati.NaturaGiuridica));
    q.SetParam("CONTO", valore(dati.Conto));
    q.SetParam("CODICE", dati.Codice);
    q.ExecSQL();
    // An UPDATE that matches no row is not an error for the database, so the count of rows is what
    // reveals a missing client.
    if (q.RowsAffected() == 1)
        return true;
    q.ScriviErrore();
    return false;
}

// campo works both ways: it comes in holding a column's name and goes out holding that column's
// value, or empty when nothing is found. The caller must set the name again before each call, or
// the last value would be taken for a column name.
bool DecodificaTabBDE(QString &campo, TabellaParadox *tabella, const QString &codice)
{
    const QString nome = campo;
    campo.clear();
    if (!tabella || !tabella->Aperta() || codice.isEmpty())
        return false;
    // A miss is tried once more after Aggiorna, in case the open table did not yet show the row; a
    // code found at once skips that step.
    if (!tabella->FindKey({codice})) {
        tabella->Aggiorna();
        if (!tabella->FindKey({codice}))
            return false;
    }
    campo = tabella->Testo(nome);
    return true;
}

} // namespace curavel
