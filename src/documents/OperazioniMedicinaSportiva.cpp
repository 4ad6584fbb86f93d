#include "documents/OperazioniMedicinaSportiva.h"

#include "document_data/DataModuleDocumenti.h"
#include "document_data/ScrittureDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "document_output/DataModuleTesti.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString ErroreCompletamento =
    QStringLiteral("Errore interno durante il completamento della fattura con i dati della visita");
const QString NonEmessa = QStringLiteral("La fattura non è stata emessa.");

Esito nonEmessa(QString motivo)
{
    if (motivo.isEmpty())
        motivo = ErroreCompletamento;
    const QString testo = motivo + QStringLiteral("\r") + NonEmessa;
    return motivo.startsWith(QLatin1String("Errore")) ? Esito::Errore(testo) : Esito::Avviso(testo);
}

} // namespace

Esito FatturaVisita::Controlla(const DatiVisita &v)
{
    if (v.professionista.isEmpty() || !dm_->VerificaEsistenza(Blocco::Profess, {v.professionista}))
        return Esito::Avviso("Attenzione: impostato un codice professionista inesistente");
    if (v.cliente.isEmpty() || !dm_->VerificaEsistenza(Blocco::Clienti, {v.cliente}))
        return Esito::Avviso("Attenzione: il cliente inserito è inesistente");
    if (!v.prestazione.isEmpty() && !dm_->VerificaEsistenza(Blocco::Prestaz, {v.professionista, v.prestazione}))
        return Esito::Avviso("Attenzione: impostata una prestazione inesistente per il professionista");
    if (!v.importo || !v.percentuale)
        return Esito::Avviso("Attenzione: importo o percentuale della visita non validi");
    return true;
}

Esito FatturaVisita::Emetti(const DatiVisita &v, QString &id)
{
    auto &doc = Documenti(dm_);
    auto &testi = TestiDocumenti(dm_);
    const DescrittoreDocumento &d = *Descrittore(tipo_);
    RigaDocumento riga;
    riga.nriga = 1;
    riga.quantita = QVariant::fromValue(Importo::DaInteri(1));
    riga.descrizione = v.descrizione;
    riga.prezzoUnitario = QVariant::fromValue(*v.importo);
    riga.importo = QVariant::fromValue(*v.importo);
    riga.codicePrestazione = TestoONull(v.prestazione);
    riga.percentuale = QVariant::fromValue(*v.percentuale);

    // nothing here waits for the operator: the series stays held from the
    // numbering to the one commit
    // curavel-aree: contesto (names the database of a unit of work of its own, which it does not end)
    const UnitaDiLavoro lavoro(dm_->TabX()->IBTransaction1(), true);
    IBTransaction *tr = lavoro.Transazione();
    if (ProtocolloEditazione::SalvataggioIniziato)
        ProtocolloEditazione::SalvataggioIniziato(*tr);
    const auto scrivi = [&]() -> Esito {
        GuardiaScrittura g(tr, GuardiaScrittura::Fine::Chiudendo);
        // a professional's invoice has its professional from the numbering
        const EsitoDocumento aperto =
            doc.ApriDocumento(tipo_, id, 0, doc.Oggi(), d.numeroProfessionista ? v.professionista : QString(), tr);
        if (!aperto)
            return nonEmessa(aperto.Testo());
        const qint64 chiave = IdDocumento(id).value_or(0);
        if (!CompletaDocumentoNuovo(tr, d, chiave, {v.professionista, v.cliente, v.prestazione, {}, v.pagamento}))
            return nonEmessa(ErroreCompletamento);
        // asked before the row exists: the stamp goes only on a document without rows
        const bool timbro = d.testi.timbro && testi.ValutaGenTestoTimbro(tipo_, id, tr);
        InserisciRigheDocumento(tr, d, chiave, {riga});
        if (timbro) {
            if (const Esito scritte = testi.GeneraTestoTimbro(tipo_, id, false, tr); !scritte)
                return nonEmessa(scritte.Testo());
        }
        if (const EsitoDocumento totali = doc.CalcolaImportiTotali(tipo_, id, tr); !totali)
            return nonEmessa(totali.Testo());
        // a new document has no stamp yet: the check can only put one on
        if (const EsitoDocumento bollo = testi.VerificaEAssegnaBollo(tipo_, id, {}, tr); !bollo)
            return nonEmessa(bollo.Testo());
        g.Conferma();
        return true;
    };
    // a document left open is taken back, its series let go, before anything is told
    Esito scritta(false);
    try {
        scritta = scrivi();
    } catch (const IBError &e) {
        doc.AnnullaDocumento();
        if (e.ServerNonRaggiungibile())
            throw; // the entry's wrapper says it
        scritta = nonEmessa(ErroreCompletamento);
    } catch (...) {
        doc.AnnullaDocumento();
        throw;
    }
    if (!scritta) {
        doc.AnnullaDocumento();
        id.clear();
        return scritta;
    }
    // committed: the series let go, the document checked there with its numbers
    const EsitoDocumento chiuso = doc.ChiudiDocumento(false);
    if (!chiuso)
        id.clear();
    return chiuso;
}

} // namespace curavel
