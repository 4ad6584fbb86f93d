/*
 * Keeps window bounds in a table by reading the row of one situation, user and project, comparing
 * it with the current bounds and writing only on a difference. Reading and storing share the same
 * select text and key binding. The row writer works from an already opened query: whether that
 * query is at its end decides between insert and update, and its fields supply the values to keep.
 */
#include "foundation/PosizioniFinestre.h"

#include <memory>

#include "foundation/IstruzioniAggiornamento.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString tabellaPosizioni = QStringLiteral("STOPOS1");

// A window's row, its key bound: one text for every window, so that a kept
// statement is prepared once.
const QString chiavePosizione =
    QStringLiteral("WHERE (CodiceSituazione=:SITUAZIONE)AND(CodiceUtente=:UTENTE)AND(CodiceProgetto=:PROGETTO)");

void legaChiavePosizione(IBQuery &q, int utente, int situazione, int progetto)
{
    q.SetParam("SITUAZIONE", situazione);
    q.SetParam("UTENTE", utente);
    q.SetParam("PROGETTO", progetto);
}

} // namespace

void ScriviRigaPosizioni(IBQuery &letta, IBTransaction &tr, const QString &tabella, int progetto, int situazione,
                         int utente, const QVariantMap &valori)
{
    // Taken while letta is still open on its row; the caller must not have moved past it, or an
    // existing row would be taken for a new one.
    const bool nuova = letta.Eof();
    // curavel-aree: nome (the position tables, named by their archive)
    TAggiornamentoSQL agg = IstruzioniDaCampi(tabella, letta.NomiCampi());
    agg.ModifySQL += chiavePosizione;
    IBQuery scrivi(nullptr, letta.Database(), &tr);
    if (nuova) {
        scrivi.SQL = agg.InsertSQL;
        // Binds null to each column first, so a column named neither by the key nor by valori is
        // stored as null in a new row.
        for (const QString &c : letta.NomiCampi())
            scrivi.SetParam(c, QVariant());
        scrivi.SetParam("CodiceProgetto", progetto);
        scrivi.SetParam("CodiceSituazione", situazione);
        scrivi.SetParam("CodiceUtente", utente);
    } else {
        // Every column goes back as read, so the other choices kept in the row survive.
        scrivi.SQL = agg.ModifySQL;
        for (int i = 0; i < letta.FieldCount(); ++i)
            scrivi.SetParam(letta.Fields(i).FieldName(), letta.Fields(i).Value());
        // The key has parameter names of its own, apart from those of the columns being set.
        legaChiavePosizione(scrivi, utente, situazione, progetto);
    }
    // Runs last so that the given values win: with PosX read as 10 and given as 40, 40 is written
    // while an unnamed column keeps what was read.
    for (auto it = valori.begin(); it != valori.end(); ++it)
        scrivi.SetParam(it.key(), it.value());
    // Everything needed from letta has been copied into the parameters by now; its fields are not
    // used after this.
    letta.Close();
    scrivi.ExecSQL();
}

void ScriviPosizioneFinestra(IBDatabase *db, int utente, int situazione, int progetto, const LimitiFinestra &limiti)
{
    TransazionePropria tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    q.SQL = {"SELECT * FROM \"" + tabellaPosizioni + "\"", chiavePosizione};
    legaChiavePosizione(q, utente, situazione, progetto);
    q.Open();

    const auto &[x, y, w, h] = limiti;
    const bool nuova = q.Eof();
    // The test for a new row comes first and short-circuits, so no field is read from an empty
    // result. Stored bounds 10, 20, 800, 600 against a window at 10, 20, 800, 610 differ in height
    // alone, and that is enough to write.
    const bool cambiata = nuova || q.FieldByName("PosX").AsInteger() != x || q.FieldByName("PosY").AsInteger() != y ||
                          q.FieldByName("DimX").AsInteger() != w || q.FieldByName("DimY").AsInteger() != h;
    if (cambiata) {
        q.First();
        ScriviRigaPosizioni(q, tr, tabellaPosizioni, progetto, situazione, utente,
                            {{"PosX", x}, {"PosY", y}, {"DimX", w}, {"DimY", h}});
    }
    // Reached with or without a write, so the transaction opened for the read is ended in both
    // cases.
    g.Conferma();
}

std::optional<LimitiFinestra> LeggiPosizioneFinestra(IBDatabase *db, int utente, int situazione, int progetto,
                                                     IBTransaction *transazione, IBQuery *tenuta)
{
    // in the caller's running transaction when it hands one: no transaction of its own to pay for
    std::unique_ptr<TransazionePropria> propria;
    // Stays empty when the caller passes a transaction, which is then neither committed nor ended
    // here. Declared after the transaction it guards, so it is destroyed before it.
    std::optional<GuardiaScrittura> finePropria;
    if (!transazione) {
        propria = std::make_unique<TransazionePropria>(nullptr, db);
        transazione = propria.get();
        finePropria.emplace(transazione, GuardiaScrittura::Fine::Chiudendo);
    }
    std::optional<IBQuery> propriaQuery;
    IBQuery &q = tenuta ? *tenuta : propriaQuery.emplace(nullptr, db, transazione);
    // A kept statement comes back from its previous use with no transaction, so it needs this one
    // before it is opened.
    q.SetTransaction(transazione);
    q.SQL = {"SELECT * FROM \"" + tabellaPosizioni + "\"", chiavePosizione};
    legaChiavePosizione(q, utente, situazione, progetto);
    q.Open();
    std::optional<LimitiFinestra> limiti;
    if (!q.Eof())
        limiti = LimitiFinestra{q.FieldByName("PosX").AsInteger(), q.FieldByName("PosY").AsInteger(),
                                q.FieldByName("DimX").AsInteger(), q.FieldByName("DimY").AsInteger()};
    // The bounds are already copied out as integers, so the query can be closed before its
    // transaction is detached or ended.
    q.Close();
    if (tenuta)
        tenuta->SetTransaction(nullptr); // the caller's transaction may end before the next window
    if (finePropria)
        finePropria->Conferma();
    return limiti;
}

} // namespace curavel
