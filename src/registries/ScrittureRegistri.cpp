/*
 * Writes service codes and the outcome of recommended services with parameterised statements. Each
 * function builds a local query on the transaction it is given and runs it there, so the rows
 * become permanent only when the caller commits. The functions share no state and can be called in
 * any order.
 */
#include "registries/ScrittureRegistri.h"

#include "platform/IBDatabase.h"

namespace curavel {

// No search for an existing row is made, so a repeated code is left to the table's own
// constraints.
void AggiungiPrestazioneStandard(IBTransaction *tr, const QString &codicePrestazione)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES("), QStringLiteral(":CODICE)")};
    q.SetParam(QStringLiteral("CODICE"), codicePrestazione);
    q.ExecSQL();
}

void AggiungiPrestazioneProfessionista(IBTransaction *tr, const QString &codiceProfessionista,
                                       const QString &codicePrestazione)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA,"), QStringLiteral("CODICEPRESTAZIONE) VALUES("),
             QStringLiteral(":PROFESSIONISTA,"), QStringLiteral(":PRESTAZIONE)")};
    q.SetParam(QStringLiteral("PROFESSIONISTA"), codiceProfessionista);
    q.SetParam(QStringLiteral("PRESTAZIONE"), codicePrestazione);
    q.ExecSQL();
}

void SegnaEsecuzioniConsigliate(IBTransaction *tr, const QDate &data, const QString &numero,
                                const std::vector<EsecuzioneConsigliata> &righe)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The document type is fixed to FATTURA in the text, so this statement serves invoices only.
    // An ID that matches no row updates nothing and raises no error.
    q.SQL = {QStringLiteral("UPDATE PRESTAZCONSIGLIATE SET"),
             QStringLiteral("DATARIFESECUZIONE=:DATA,"),
             QStringLiteral("NUMERORIFESECUZIONE=:NUMERO,"),
             QStringLiteral("TIPORIFESECUZIONE='FATTURA',"),
             QStringLiteral("CODICEPRESTAZESECUZIONE=:PRESTAZIONE,"),
             QStringLiteral("CODICEMEDICOESECUZIONE=:MEDICO,"),
             QStringLiteral("QUANTITA=:QUANTITA,"),
             QStringLiteral("VALOREUNITARIO=:VALOREUNITARIO,"),
             QStringLiteral("VALORETOTALE=:VALORETOTALE,"),
             QStringLiteral("PERCENTUALE=:PERCENTUALE"),
             QStringLiteral("WHERE ID=:ID")};
    // The query is reused, so every parameter is set again on each pass, NULL included. If the
    // first row has a percentage and the second has none, skipping the second would leave it the
    // first one's value. An empty list runs no statement.
    for (const EsecuzioneConsigliata &r : righe) {
        q.SetParam(QStringLiteral("DATA"), data.isValid() ? QVariant(data) : QVariant());
        q.SetParam(QStringLiteral("NUMERO"), numero);
        q.SetParam(QStringLiteral("PRESTAZIONE"), r.prestazione);
        q.SetParam(QStringLiteral("MEDICO"), r.medico);
        q.SetParam(QStringLiteral("QUANTITA"), r.quantita ? QVariant(*r.quantita) : QVariant());
        for (const auto &[nome, valore] :
             {std::pair{"VALOREUNITARIO", r.valoreUnitario}, std::pair{"VALORETOTALE", r.valoreTotale},
              std::pair{"PERCENTUALE", r.percentuale}}) {
            // Two separate calls, so that a present amount is passed as an Importo and a missing
            // one as a null QVariant.
            if (valore)
                q.SetParam(QString::fromLatin1(nome), *valore);
            else
                q.SetParam(QString::fromLatin1(nome), QVariant());
        }
        q.SetParam(QStringLiteral("ID"), r.id);
        q.ExecSQL();
    }
}

} // namespace curavel
