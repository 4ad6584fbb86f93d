#include "documents/MedicinaSportiva.h"

#include <QDate>
#include <QLocale>
#include <cmath>
#include <memory>
#include <optional>

#include "document_data/TipiDocumento.h"
#include "document_output/StFattureForm.h"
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
    DatiVisita v;
    v.pagamento = pagamento;
    v.professionista = ApostrofoInAcuto(professionista);
    v.cliente = ApostrofoInAcuto(cliente);
    v.prestazione = ApostrofoInAcuto(prestazione);
    v.descrizione = ApostrofoInAcuto(descrizione);
    v.importo = importoDi(importo);
    v.percentuale = importoDi(percentuale);
    FatturaVisita fattura(dm, tipoDocumento);
    if (!MostraEsito(fattura.Controlla(v)))
        return 0;
    QString id;
    if (!MostraEsito(fattura.Emetti(v, id)))
        return 0;
    return id.toInt();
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
    // curavel-aree: contesto (the print reads the document in the snapshot it was saved in)
    IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
    // curavel-aree: contesto (the print reads the document in the snapshot it was saved in)
    t->IBTransaction1()->Assicura();
    StampaConCopie(nullptr, cella, id, tipoDocumento, q);
}

} // namespace curavel
