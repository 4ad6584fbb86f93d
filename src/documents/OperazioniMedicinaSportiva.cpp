#include "documents/OperazioniMedicinaSportiva.h"

#include "document_data/DataModuleDocumenti.h"
#include "document_data/ScrittureDocumenti.h"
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
    // curavel-aree: contesto (the context's, not yet its own read or the save's unit)
    IBTransaction *tr = dm_->TabX()->IBTransaction1();
    try {
        GuardiaScrittura g(tr);
        if (!f(tr)) {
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
    // a professional's invoice has its professional from the insertion
    const bool scritta = scrivi([&](IBTransaction *tr) {
        return CompletaDocumentoNuovo(tr, d_, id, {professionista, cliente, prestazione, {}, pagamento});
    });
    return scritta ? Esito(true) : Esito::Errore(ErroreCompletamento);
}

Esito FatturaVisita::Riga(qint64 id, const QString &descrizione, Importo importo, const QString &prestazione,
                          Importo percentuale)
{
    RigaDocumento riga;
    riga.nriga = 1;
    riga.quantita = QVariant::fromValue(Importo::DaInteri(1));
    riga.descrizione = descrizione;
    riga.prezzoUnitario = QVariant::fromValue(importo);
    riga.importo = QVariant::fromValue(importo);
    riga.codicePrestazione = TestoONull(prestazione);
    riga.percentuale = QVariant::fromValue(percentuale);
    const bool scritta = scrivi([&](IBTransaction *tr) {
        InserisciRigheDocumento(tr, d_, id, {riga});
        return true;
    });
    return scritta ? Esito(true) : Esito::Errore(ErroreCompletamento);
}

Esito FatturaVisita::Rimuovi(qint64 id)
{
    QString numero;
    const bool rimosso = scrivi([&](IBTransaction *tr) {
        IBQuery q(nullptr, tr->DefaultDatabase(), tr);
        q.SQL = {"SELECT NFATTURA FROM " + d_.Testata() + " WHERE ID=:ID"};
        q.SetParam(QStringLiteral("ID"), id);
        q.Open();
        numero = q.Eof() ? QString() : q.Fields(0).AsString();
        q.Close();
        EliminaRigheDocumento(tr, d_.tipo, id);
        (void)EliminaTestataDocumento(tr, d_.tipo, id);
        return true;
    });
    if (rimosso)
        return true;
    return Esito::Errore("Errore interno: cancellare manualmente il documento incompleto con ID " +
                         QString::number(id) + (numero.isEmpty() ? QString() : " (numero " + numero + ")"));
}

} // namespace curavel
