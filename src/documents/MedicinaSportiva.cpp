#include "documents/MedicinaSportiva.h"

#include <QDate>
#include <QLocale>
#include <cmath>
#include <memory>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "document_output/DataModuleTesti.h"
#include "document_output/StFattureForm.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/OperazioniMedicinaSportiva.h"
#include "documents/StampaConCopie.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

// The host's numbers as the shortest decimal text, then exactly as amounts.
std::optional<Importo> importoDi(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    return Importo::DaTesto(QString::number(v, 'f', QLocale::FloatingPointShortest).replace('.', ','));
}

} // namespace

int AvviaInserisciFtMedSport(int utente, int pagamento, int tipo, const QString &professionista, const QString &cliente,
                             // curavel-importi: consenti (the exported entry's doubles, read at once to their decimals)
                             const QString &prestazione, const QString &descrizione, double importo, double percentuale)
{
    ContestoFinestra contesto(utente);
    if (!contesto.Verifica(ControlloArchivio))
        return 0;
    TDataModuleCuravelF *dm = *contesto.CellaDataModule;
    const int tipoDocumento = tipo == 1 ? TipoFatturaProf : TipoFattura;
    // the host's texts as the archive keeps them
    const QString prof = ApostrofoInAcuto(professionista), cli = ApostrofoInAcuto(cliente),
                  prest = ApostrofoInAcuto(prestazione), descr = ApostrofoInAcuto(descrizione);
    const auto somma = importoDi(importo), quota = importoDi(percentuale);
    FatturaVisita v(dm, tipoDocumento);
    if (!MostraEsito(v.Controlla(prof, cli, prest, somma, quota)))
        return 0;

    QString idTesto;
    if (!MostraEsito(v.Inserisci(idTesto, prof)))
        return 0;
    const qint64 id = idTesto.toLongLong();
    if (id <= 0)
        return 0;

    // the incomplete document goes; when it cannot, the operator is told which one
    auto fallita = [&]() {
        MostraEsito(v.Rimuovi(id));
        return 0;
    };
    if (!MostraEsito(v.Completa(id, pagamento, prof, cli, prest)))
        return fallita();
    auto &testi = TestiDocumenti(dm);
    // asked before the row exists: the stamp goes only on a document without rows
    const bool timbro = tipoDocumento == TipoFattura && testi.ValutaGenTestoFattureTimbro(idTesto);
    if (!MostraEsito(v.Riga(id, descr, *somma, prest, *quota)))
        return fallita();
    QString errore;
    if (timbro && !testi.GeneraTestoFattureTimbro(idTesto, true, errore)) {
        MessageDlg(errore, TipoMsg::Warning, mbOK);
        return fallita();
    }
    // the totals' failure is told as they tell it
    if (!MostraEsito(Documenti(dm).CalcolaImportiTotali(tipoDocumento, idTesto, true)))
        return fallita();
    if (!MostraEsito(testi.VerificaEAssegnaBollo(tipoDocumento, idTesto, ChiediRimozioneBollo)))
        return fallita();
    return int(id);
}

void AvviaStFtMedSport(int utente, int idDocumento, int tipo, const QString &cartellaProgramma, int conferma)
{
    ContestoFinestra contesto(utente);
    if (!contesto.Verifica(ControlloArchivio))
        return;
    TDataModuleCuravelF **cella = contesto.CellaDataModule;
    TTabXForm *t = (*cella)->TabX();
    // the report projects of this call lie under the host's folder
    t->SetV(ChiaveContesto::BinDir, cartellaProgramma);
    const int tipoDocumento = tipo == 1 ? TipoFatturaProf : TipoFattura;
    const QString id = QString::number(idDocumento);
    const bool esiste = tipoDocumento == TipoFatturaProf ? (*cella)->VerificaEsistenza(Blocco::FtProf, {id})
                                                         : (*cella)->VerificaEsistenza(Blocco::Fatture, {id});
    if (!esiste) {
        MessageDlg("Impossibile trovare la fattura con ID " + id, TipoMsg::Warning, mbOK);
        return;
    }
    if (conferma == 0) {
        TStFattureForm stampa(nullptr, cella, id, tipoDocumento);
        stampa.UnaSolaCopia = true;
        ExecModal(&stampa);
        // however the window ended, its tables go with it
        stampa.EliminaTabelle();
        return;
    }
    // curavel-aree: contesto (the context's, not yet its own read or the save's unit)
    IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
    // curavel-aree: contesto (the context's, not yet its own read or the save's unit)
    t->IBTransaction1()->Assicura();
    StampaConCopie(nullptr, cella, id, tipoDocumento, q);
}

} // namespace curavel
