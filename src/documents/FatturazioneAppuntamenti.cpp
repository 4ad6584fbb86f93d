// Invoicing of an agenda appointment: the client's invoice (or the
// professional's own invoice) of the appointment's service, with its rows,
// totals, stamp duty and internal documents, and the appointment marked as
// invoiced. The agenda's F7 reaches it through the documents' openers. Here
// the questions and messages; its own reads and writes are
// OperazioniFatturazioneAppuntamenti.h.
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_output/DataModuleTesti.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/DlgFattForm.h"
#include "documents/InsDataForm.h"
#include "documents/OperazioniFatturazioneAppuntamenti.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/KitForm.h"
#include "foundation/ScrittureAgenda.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"

namespace curavel {

namespace {

const QString ErroreFatturazione = QStringLiteral("Errore interno durante la fatturazione dell'appuntamento.");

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

    const EsitoDocumento inserito = d.numeroProfessionista
                                        ? InserisciFatturaProf(id, a.professionista, dataDocumento, 0)
                                        : InserisciFattura(id, 0, dataDocumento);
    MostraSegnalazione(inserito.Messaggio());
    if (!inserito)
        return false;

    // from here on a failure leaves the document, which the operator is told to delete
    QString errore;
    bool esito = true;
    const std::optional<qint64> chiave = IdDocumento(id);

    const int consenso = Impostazione::Attiva(tx, Chiave::AbilitaConsenso730)
                             ? DeterminaUltimoConsenso730(a.cliente, QString(), tipo)
                             : -1;
    if (!ScriviTestataAppuntamento(tx, d, a, consenso, chiave.value_or(0))) {
        errore = ErroreFatturazione;
        esito = false;
    }

    TDataModuleTesti &testi = TestiDocumenti(DataModule());
    bool timbro = false;
    if (esito && a.testoAutomatico) {
        if (d.testi.timbro)
            timbro = testi.ValutaGenTestoTimbro(tipo, id);
        if (testi.ValutaGenTestoPrestaz(tipo, id))
            esito = testi.GeneraTestoPrestaz(tipo, id, true, errore);
    }
    if (esito)
        esito = testi.ValutaAggiuntaRigaPers(tipo, ciclo, id, true, errore);
    if (esito && timbro)
        esito = testi.GeneraTestoTimbro(tipo, id, true, errore);
    if (esito) {
        // told as the totals tell it, and passed on
        const EsitoDocumento totali = CalcolaImportiTotali(tipo, id, true);
        MostraSegnalazione(totali.Messaggio());
        errore = totali.Testo();
        esito = bool(totali);
    }
    if (esito) {
        // told once, in the closing warning
        const EsitoDocumento bollo = testi.VerificaEAssegnaBollo(tipo, id, ChiediRimozioneBollo);
        errore = bollo.Testo();
        esito = bool(bollo);
    }
    // its own messages only: nothing to add
    if (esito) {
        const EsitoDocumento interne = CheckFattureInterne(tx->IBTransaction1(), id, tipo,
                                                           [](const QString &domanda) { return Conferma(domanda); });
        MostraSegnalazione(interne.Messaggio());
        esito = bool(interne);
    }

    if (esito && !a.Fatturato()) {
        const QString nuova = NotaAppuntamentoFatturato(tx, d, a.nota, chiave.value_or(0));
        // the agenda writes its own row, letting go of its lock on it first
        if (!MostraEsito(ScrittureAppuntamenti().SegnaFatturato(DataModule(), {idScheda, ora, codiceStanza}, nuova))) {
            errore = ErroreFatturazione;
            esito = false;
        }
    }

    if (!esito && !errore.isEmpty())
        Avviso(errore + QStringLiteral("\r\r") + QStringLiteral("Eliminare manualmente la fattura con ") +
               QStringLiteral("ID ") + id);
    return esito;
}

} // namespace curavel
