#include "documents/OperazioniMedicinaSportiva.h"

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString ErroreCompletamento =
    QStringLiteral("Errore interno durante il completamento della fattura con i dati della visita");

} // namespace

FatturaVisita::FatturaVisita(TDataModuleCuravelF *dm, int tipo) : dm_(dm), tipo_(tipo), d_(*Descrittore(tipo)) {}

// One write on the archive's default transaction, where the data module's
// routines that follow will read it; false, rolled back, when it fails or
// touches nothing.
template <class F>
bool FatturaVisita::scrivi(F &&f)
{
    TTabXForm *t = dm_->TabX();
    IBTransaction *tr = t->IBTransaction1;
    IBQuery q(nullptr, t->IBDatabase1, tr);
    try {
        GuardiaScrittura g(tr);
        if (!f(q)) {
            g.Annulla();
            return false;
        }
        g.Conferma();
        return true;
    } catch (const IBError &) {
        // each operation tells its failure; a failed statement is in "Errore.sql"
        return false;
    }
}

Esito FatturaVisita::Controlla(const QString &professionista, const QString &cliente, const QString &prestazione,
                               const std::optional<Importo> &importo, const std::optional<Importo> &percentuale)
{
    if (professionista.isEmpty() || !dm_->VerificaEsistenza(Blocco::Profess, {professionista}))
        return Esito::Avviso("Attenzione: impostato un codice professionista inesistente");
    if (cliente.isEmpty() || !dm_->VerificaEsistenza(Blocco::Clienti, {cliente}))
        return Esito::Avviso("Attenzione: il cliente inserito è inesistente");
    if (!prestazione.isEmpty() && !dm_->VerificaEsistenza(Blocco::Prestaz, {professionista, prestazione}))
        return Esito::Avviso("Attenzione: impostata una prestazione inesistente per il professionista");
    if (!importo || !percentuale)
        return Esito::Avviso("Attenzione: importo o percentuale della visita non validi");
    return true;
}

Esito FatturaVisita::Inserisci(QString &id, const QString &professionista)
{
    auto &doc = Documenti(dm_);
    return tipo_ == TipoFatturaProf ? doc.InserisciFatturaProf(id, professionista, doc.Oggi(), 0)
                                    : doc.InserisciFattura(id, 0, doc.Oggi());
}

Esito FatturaVisita::Completa(qint64 id, int pagamento, const QString &professionista, const QString &cliente,
                              const QString &prestazione)
{
    const bool scritta = scrivi([&](IBQuery &q) {
        q.SQL = {"UPDATE " + d_.Testata() + " SET"};
        // a professional's invoice has its professional from the insertion
        if (tipo_ != TipoFatturaProf)
            q.SQL << QStringLiteral("CODICEPROFESSIONISTA=:PROFESSIONISTA,");
        q.SQL << QStringLiteral("CODICECLIENTE=:CLIENTE,") << QStringLiteral("CODICEPRESTAZIONE=:PRESTAZIONE,")
              << QStringLiteral("PAGAMENTO=:PAGAMENTO") << QStringLiteral("WHERE ID=:ID");
        if (tipo_ != TipoFatturaProf)
            q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
        q.SetParam(QStringLiteral("CLIENTE"), cliente);
        q.SetParam(QStringLiteral("PRESTAZIONE"), TestoONull(prestazione));
        q.SetParam(QStringLiteral("PAGAMENTO"), pagamento);
        q.SetParam(QStringLiteral("ID"), id);
        q.ExecSQL();
        return q.RowsAffected() == 1;
    });
    return scritta ? Esito(true) : Esito::Errore(ErroreCompletamento);
}

Esito FatturaVisita::Riga(qint64 id, const QString &descrizione, Importo importo, const QString &prestazione,
                          Importo percentuale)
{
    const bool scritta = scrivi([&](IBQuery &q) {
        q.SQL = {
            "INSERT INTO " + d_.Righe() + "(", QStringLiteral("IDFATTURA,NRIGA,QUANTITA,"),
            QStringLiteral("DESCRIZIONE,PREZZOUNITARIO,IMPORTO,CODICEPRESTAZIONE,"),
            QStringLiteral("PERCENTUALE) VALUES(:ID,1,1,:DESCRIZIONE,:PREZZO,:IMPORTO,:PRESTAZIONE,:PERCENTUALE)")};
        q.SetParam(QStringLiteral("ID"), id);
        q.SetParam(QStringLiteral("DESCRIZIONE"), descrizione);
        q.SetParam(QStringLiteral("PREZZO"), importo);
        q.SetParam(QStringLiteral("IMPORTO"), importo);
        q.SetParam(QStringLiteral("PRESTAZIONE"), TestoONull(prestazione));
        q.SetParam(QStringLiteral("PERCENTUALE"), percentuale);
        q.ExecSQL();
        return true;
    });
    return scritta ? Esito(true) : Esito::Errore(ErroreCompletamento);
}

Esito FatturaVisita::Rimuovi(qint64 id)
{
    QString numero;
    const bool rimosso = scrivi([&](IBQuery &q) {
        q.SQL = {"SELECT NFATTURA FROM " + d_.Testata() + " WHERE ID=:ID"};
        q.SetParam(QStringLiteral("ID"), id);
        q.Open();
        numero = q.Eof() ? QString() : q.Fields(0).AsString();
        q.Close();
        q.SQL = {"DELETE FROM " + d_.Righe() + " WHERE IDFATTURA=:ID"};
        q.SetParam(QStringLiteral("ID"), id);
        q.ExecSQL();
        q.SQL = {"DELETE FROM " + d_.Testata() + " WHERE ID=:ID"};
        q.SetParam(QStringLiteral("ID"), id);
        q.ExecSQL();
        return true;
    });
    if (rimosso)
        return true;
    return Esito::Errore("Errore interno: cancellare manualmente il documento incompleto con ID " +
                         QString::number(id) + (numero.isEmpty() ? QString() : " (numero " + numero + ")"));
}

} // namespace curavel
