// The document window's payment schedule (the payment-schedule library on
// the current document, under its lock) and the check, before a print, that
// a document paid by bank receipt has its due dates in the accounting program.
#include "document_data/TipiDocumento.h"
#include "documents/FattureForm.h"
#include "documents/FrameFattureEdit1.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/ScadenzeContabilita.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ContabilitaClienti.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

namespace curavel {

// Opens the external library's due-date window on the current document and, separately, warns when
// a document paid by bank receipt has no due dates. The first path rereads the document and takes
// its lock before loading the library, so a deleted or contended document never reaches it. The
// second narrows down by early returns, from the row's fields and settings to the client's
// accounting data, then the payment-code lists, and last the count of due dates. Both work on the
// row where QueryFatture stands.
void TFattureForm::GestioneScadenze()
{
    if (!QueryFatture->Active() || QueryFatture->IsEmpty()) {
        MessageDlg(MessaggiEditazione::PremereNuovo, TipoMsg::Information, mbOK, this);
        return;
    }
    CodiceCorrente = IdCorrente();
    const qint64 id = CodiceCorrente.toLongLong();
    if (!rileggiDocumento(id)) {
        Avviso(MessaggiEditazione::Cancellato, this);
        return;
    }
    // held while the schedule is open, released on every way out
    BloccoRiga blocco = bloccaDocumento(CodiceCorrente);
    if (!blocco)
        return;
    LibreriaPerChiamata libreria(QStringLiteral("libOrlen.so"));
    if (!libreria.Caricata()) {
        MessageDlg(QStringLiteral("DLL Orlen non trovata"), TipoMsg::Error, mbOK, this);
        return;
    }
    using Voce = void (*)(int, void *, int);
    // The entry's name comes from the document kind's descriptor, while the cast alone fixes its
    // signature: user number, native window handle, document id. The compiler cannot check it
    // against the library, so Voce must change together with the export.
    auto voce = reinterpret_cast<Voce>(libreria.Funzione(tipo_->finestra.voceScadenze));
    if (!voce) {
        MessageDlg(QStringLiteral("Errore nell'accesso alla DLL Orlen"), TipoMsg::Error, mbOK, this);
        return;
    }
    try {
        voce(TabX()->GetNumUser(), reinterpret_cast<void *>(winId()), int(id));
    } catch (...) {
        MessageDlg(QStringLiteral("Errore nell'accesso alla DLL Orlen"), TipoMsg::Error, mbOK, this);
    }
}

// Runs after stampa has reopened the list on the completed document, so the fields read here are
// the current ones. Its warning does not stop the print.
void TFattureForm::ControlloScadenzeRiba()
{
    if (!QueryFatture->Active() || QueryFatture->IsEmpty())
        return;
    const QString cliente = campoCorrente("CODICECLIENTE");
    if (cliente.isEmpty() || TabX()->GetV(ChiaveContesto::AttivaContabilita) != QLatin1String("Si"))
        return;
    const bool inviatoDaZero = ClienteInviatoDaZero(QueryAux1->Database(), cliente);
    if (!inviatoDaZero)
        return;

    DatiContabiliCliente dati;
    try {
        if (!LeggiDatiContabili(TabX(), cliente, dati))
            return;
    } catch (const std::exception &e) {
        TabellaContabilitaIlleggibile(ContabilitaFB(TabX()) ? QStringLiteral("CLIENTI") : QStringLiteral("CLIENTI.DB"),
                                      e);
    }
    bool riba = false;
    try {
        TabellaParadox impstat;
        impstat.Apri(PercorsoParadox(TabX()->GetV(ChiaveContesto::ContabDir), QStringLiteral("INITAB\\IMPSTAT"),
                                     QStringLiteral("IMPSTAT.DB")));
        impstat.First();
        // an empty item ends a list: the codes after it do not count
        for (const char *lista : {"CodiciPagRiBa", "CodiciPagRiBa2"}) {
            // An empty table yields an empty list, so both passes end at their first item and riba
            // stays false.
            const QString codici = impstat.Eof() ? QString() : impstat.Testo(QString::fromLatin1(lista));
            // Items count from 1. With "A;B;;C" and payment code C, the third item is empty and
            // ends the pass, so C is not matched and the second list is tried. An empty payment
            // code can never match, because the break comes before the comparison.
            for (int n = 1; !riba; ++n) {
                const QString voce = EstraiElementoW(codici, n, QLatin1Char(';'));
                if (voce.isEmpty())
                    break;
                riba = voce == dati.CodicePagamento;
            }
            if (riba)
                break;
        }
        impstat.Chiudi();
    } catch (const std::exception &e) {
        TabellaContabilitaIlleggibile(QStringLiteral("IMPSTAT.DB"), e);
    }
    if (!riba)
        return;
    const QDate data = QueryFatture->FieldByName(QStringLiteral("DATAFATTURA")).AsDate();
    if (ScadenzeDocumento(TabX(), data, campoCorrente("NFATTURA"), cliente) == 0)
        Avviso(QStringLiteral("Attenzione: Non sono state generate le scadenze del documento"), this);
}

} // namespace curavel
