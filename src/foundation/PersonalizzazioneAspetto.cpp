/*
 * Turns one grid's layout rows into a select and a matching update, then runs that update for a
 * single row. The caller prepares once, keeps the filled update object and passes it to each later
 * write, which relies on the parameter names fixed here.
 */
#include "foundation/PersonalizzazioneAspetto.h"

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

void PreparaRighePersonalizzazione(IBQuery &q, TAggiornamentoSQL &agg, const QString &tabella, int situazione,
                                   int utente, int progetto)
{
    q.SQL = {"SELECT NomeCampo, NomeColonna, ColoreColonna, Visibile, Posizione FROM \"" + tabella + "\"",
             "WHERE (CodiceSituazione=" + LetteraleSQL(situazione) + ")",
             "AND (CodiceUtente=" + LetteraleSQL(utente) + ")", "AND (CodiceProgetto=" + LetteraleSQL(progetto) + ")"};
    // curavel-aree: nome (the grids' layouts, in the table the layout's archive names)
    ComponiSQLAggiornamento(&q, tabella, "UPDATE", &agg);
    // Appended after the builder has filled the update text. Situation, user and project are
    // literals, so one prepared object serves only that grid's rows; the position alone is bound
    // at each write.
    agg.ModifySQL << "WHERE (CodiceSituazione=" + LetteraleSQL(situazione) + ")"
                  << "AND(CodiceUtente=" + LetteraleSQL(utente) + ")" << QStringLiteral("AND(Posizione=:Posizione)")
                  << "AND(CodiceProgetto=" + LetteraleSQL(progetto) + ")";
    // Inserting rows is not something this dialog does.
    agg.InsertSQL = {QStringLiteral("nullo")};
}

void ScriviRigaPersonalizzata(IBDatabase *db, IBTransaction *tr, const TAggiornamentoSQL &agg,
                              const RigaPersonalizzata &riga)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = agg.ModifySQL;
    q.SetParam("NomeCampo", riga.nomeCampo);
    // A 95-character title loses its last 15 characters.
    q.SetParam("NomeColonna", riga.nomeColonna.left(80));
    q.SetParam("ColoreColonna", riga.colore);
    q.SetParam("Visibile", riga.visibile ? 1 : 0);
    q.SetParam("Posizione", riga.posizione);
    tr->Assicura();
    q.ExecSQL();
}

} // namespace curavel
