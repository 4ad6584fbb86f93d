// Invoicing of an agenda appointment: the client's invoice (or the
// professional's own invoice) of the appointment's service, with its rows,
// totals, stamp duty and internal documents, and the appointment marked as
// invoiced. The agenda's F7 reaches it through the documents' openers. Here
// the questions and messages; its own reads and writes are
// OperazioniFatturazioneAppuntamenti.h.
//
// Every question is asked before the writes begin, and every message is
// shown after they end: the invoice, its number, its rows and the
// appointment's mark are one unit of work in a transaction of its own,
// committed once or rolled back whole, so that a failure leaves neither an
// invoice nor a gap in the numbering.
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_output/DataModuleTesti.h"
#include "documents/DlgFattForm.h"
#include "documents/InsDataForm.h"
#include "documents/OperazioniFatturazioneAppuntamenti.h"
#include "foundation/Blocchi.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/KitForm.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/ScrittureAgenda.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString NonEmessa = QStringLiteral("La fattura non è stata emessa e l'appuntamento resta da fatturare.");
const QString ErroreFatturazione = QStringLiteral("Errore interno durante la fatturazione dell'appuntamento.");
const QString AppuntamentoConteso =
    QStringLiteral("Attenzione: un'altra postazione sta modificando questo appuntamento, o lo ha appena modificato.");
const QString DocumentoConteso =
    QStringLiteral("Attenzione: un'altra postazione sta modificando i dati che la fattura aggiorna.");
const QString AppuntamentoSparito =
    QStringLiteral("Attenzione: l'appuntamento è stato spostato o eliminato da un'altra postazione.");
const QString Ripetere = QStringLiteral("Aggiornare l'agenda e ripetere l'operazione.");

// A reason the unit stopped at (none given: an internal error), with what
// it means for the operator; an internal error stays one.
Esito nonEmessa(QString motivo, const QString &poi = {})
{
    if (motivo.isEmpty())
        motivo = ErroreFatturazione;
    const QString testo = motivo + QStringLiteral("\r") + NonEmessa + (poi.isEmpty() ? QString() : "\r" + poi);
    return motivo.startsWith(QLatin1String("Errore")) ? Esito::Errore(testo) : Esito::Avviso(testo);
}

} // namespace

bool TDataModuleDocumenti::FatturaAppuntamentoAgenda(const QString &idScheda, const QString &ora,
                                                     const QString &codiceStanza, const QString &codiceProfessionista,
                                                     bool ciclo, bool &fatturaProf, QString &id)
{
    fatturaProf = false;
    TTabXForm *tx = TabX();
    const Formati &fmt = FormatiLibreria();
    const QDate oggi = Oggi();

    DatiAppuntamento a;
    const bool letto =
        MostraEsito(LeggiAppuntamentoDaFatturare(tx, idScheda, ora, codiceStanza, codiceProfessionista, a));
    fatturaProf = a.tipo == TipoFatturaProf;
    if (!letto)
        return false;
    const int tipo = a.tipo;
    const DescrittoreDocumento &d = *Descrittore(tipo);

    QString scelta = QStringLiteral("NUOVA");
    if (!a.esistente.isEmpty()) {
        id = a.esistente;
        TDlgFattForm dlg;
        dlg.LabelDlgFatt->setText(a.cliente + QStringLiteral(" in data ") + fmt.DateToStr(a.dataAppuntamento));
        ExecModal(&dlg);
        scelta = dlg.Risultato;
    }
    QDate dataDocumento = a.dataAppuntamento;
    // a first document of the table has no earlier date to respect
    if (scelta == QLatin1String("NUOVA") && a.ultimaData.isValid() && a.dataAppuntamento < a.ultimaData) {
        TInsDataForm dlg(nullptr, fmt.DateToStr(a.ultimaData), oggi);
        if (ExecModal(&dlg) == mrOk)
            dataDocumento = dlg.DataFattura();
        else
            scelta = QStringLiteral("ANNULLA");
    }
    if (scelta == QLatin1String("ANNULLA"))
        return false;
    if (scelta == QLatin1String("CARICA"))
        return true;

    if (dataDocumento != oggi &&
        !Conferma(QStringLiteral("Attenzione: si sta per generare una fattura con data diversa da data corrente. "
                                 "Procedere lo stesso?")))
        return false;
    const int consenso = Impostazione::Attiva(tx, Chiave::AbilitaConsenso730)
                             ? DeterminaUltimoConsenso730(a.cliente, QString(), tipo)
                             : -1;

    // The unit: a transaction of its own, begun once every answer is in, so
    // that the agenda's snapshot is never written in and the appointment is
    // read as it stands.
    // curavel-aree: contesto (a caller's unit of work is joined so that the invoicing is one commit)
    const UnitaDiLavoro lavoro(tx->IBTransaction1(), true);
    IBTransaction *tr = lavoro.Transazione();
    if (ProtocolloEditazione::SalvataggioIniziato)
        ProtocolloEditazione::SalvataggioIniziato(*tr);
    const RigaAgenda riga{idScheda, ora, codiceStanza};
    TDataModuleTesti &testi = TestiDocumenti(DataModule());
    bool appuntamento = false;
    const auto scrivi = [&]() -> Esito {
        GuardiaScrittura g(tr, GuardiaScrittura::Fine::Chiudendo);
        if (!a.Fatturato()) {
            // the agenda's lock gives way to the unit, whose snapshot began
            // with the guard while it was held: nobody can change the row in
            // between without the unit's write meeting it
            DataModule()->RilasciaLock(Blocco::AgeRig);
            appuntamento = true;
            if (!PrendiAppuntamento(tr, riga))
                return nonEmessa(AppuntamentoSparito, Ripetere);
            appuntamento = false;
        }
        const EsitoDocumento inserito = d.numeroProfessionista
                                            ? ApriDocumento(tipo, id, 0, dataDocumento, a.professionista, tr)
                                            : ApriDocumento(tipo, id, 0, dataDocumento, QString(), tr);
        if (!inserito)
            return nonEmessa(inserito.Testo());
        const qint64 chiave = IdDocumento(id).value_or(0);
        if (!ScriviTestataAppuntamento(tr, d, a, consenso, chiave))
            return nonEmessa(ErroreFatturazione);
        bool timbro = false;
        if (a.testoAutomatico) {
            if (d.testi.timbro)
                timbro = testi.ValutaGenTestoTimbro(tipo, id, tr);
            if (testi.ValutaGenTestoPrestaz(tipo, id, tr)) {
                if (const Esito scritte = testi.GeneraTestoPrestaz(tipo, id, false, tr); !scritte)
                    return nonEmessa(scritte.Testo());
            }
        }
        if (const Esito scritte = testi.ValutaAggiuntaRigaPers(tipo, ciclo, id, false, tr); !scritte)
            return nonEmessa(scritte.Testo());
        if (timbro) {
            if (const Esito scritte = testi.GeneraTestoTimbro(tipo, id, false, tr); !scritte)
                return nonEmessa(scritte.Testo());
        }
        if (const EsitoDocumento totali = CalcolaImportiTotali(tipo, id, tr); !totali)
            return nonEmessa(totali.Testo());
        // a new document has no stamp yet: the check can only put one on,
        // and never has the removal to ask
        if (const EsitoDocumento bollo = testi.VerificaEAssegnaBollo(tipo, id, {}, tr); !bollo)
            return nonEmessa(bollo.Testo());
        // a new document is a single one: split among its services, nothing
        // to ask; a split that fails stops the invoice with it
        if (const EsitoDocumento interne = CheckFattureInterne(tr, id, tipo, {}); !interne || interne.Messaggio())
            return nonEmessa(interne.Testo());
        if (!a.Fatturato() && !SegnaAppuntamento(tr, riga, NotaAppuntamentoFatturato(tx, tr, d, a.nota, chiave)))
            return nonEmessa(AppuntamentoSparito, Ripetere);
        g.Conferma();
        return true;
    };
    // a document left open is taken back, its series let go, before anything is told
    Esito scritta(false);
    try {
        scritta = scrivi();
    } catch (const IBError &e) {
        AnnullaDocumento();
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        if (!e.ConflittoLock())
            scritta = nonEmessa(ErroreFatturazione);
        else if (appuntamento)
            scritta = nonEmessa(AppuntamentoConteso, Ripetere);
        else
            scritta = nonEmessa(DocumentoConteso, QStringLiteral("Ripetere l'operazione."));
    } catch (...) {
        AnnullaDocumento();
        throw;
    }
    if (!scritta) {
        AnnullaDocumento();
        MostraEsito(scritta);
        return false;
    }
    // committed: the series let go, the document checked there with its numbers
    return MostraEsito(ChiudiDocumento(false));
}

} // namespace curavel
