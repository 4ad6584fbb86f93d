// The invoice print tables of TStFattureForm: made with the columns the
// report projects read by name, filled in the normal layout or in the basic
// mode's layout of service groups (OperazioniStampaFatture.h), emptied and
// dropped.
#include <QCheckBox>
#include <QSpinBox>

#include "document_data/TipiDocumento.h"
#include "document_output/OperazioniStampaFatture.h"
#include "document_output/StFattureForm.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString ErroreRiversamento =
    QStringLiteral("Errore interno durante il riversamento dei dati nella tabella temporanea di stampa");
// Ends in a colon and a carriage return because PopolaTabelleBasic appends the database's own
// message to it; ErroreRiversamento is shown alone.
const QString ErrorePopolamento = QStringLiteral("Errore interno durante il popolamento della tabella di stampa:\r");
const QString DocumentoCancellato = MessaggiEditazione::Cancellato;

} // namespace

// Drops both print tables, header and rows, by the names the form holds. Filling them again needs
// a new CreaTabelle first.
bool TStFattureForm::EliminaTabelle()
{
    return EliminaTabelleStampa(TabX(), Transazione2, tabellaTestate_, tabellaRighe_);
}

void TStFattureForm::CreaTabelle()
{
    // The basic_ flag given here fixes the layout of the tables, and PopolaTabelle chooses the
    // filler by the same flag. It must not change between the two calls, or one layout's rows
    // would go into the other layout's tables.
    MostraEsito(CreaTabelleStampaFatture(TabX()->IBDatabase1(), Transazione2, {tabellaTestate_, tabellaRighe_}, basic_,
                                         tipo_ == TipoFatturaProf));
}

bool TStFattureForm::PopolaTabelle()
{
    // a fresh snapshot: the document as it stands now
    riavvia();
    return basic_ ? PopolaTabelleBasic() : PopolaTabelleNormale();
}

// Removes the rows but keeps the tables, so the next action can fill them again without
// CreaTabelle.
bool TStFattureForm::SvuotaTabelle()
{
    return SvuotaTabelleStampa(TabX(), Transazione2, tabellaTestate_, tabellaRighe_);
}

// ---------------------------------------------------------------- layouts

bool TStFattureForm::PopolaTabelleNormale()
{
    TTabXForm *t = TabX();
    // An identifier that does not parse becomes 0 instead of stopping here; the filler's own
    // search for the document then decides the outcome.
    const auto id = curavel::IdDocumento(id_);
    // Initialised by position: the check box first, then name, address, postal code, city,
    // province and VAT number. A field added or moved in the struct must be moved here too.
    const DatiDittaStampa ditta{CheckDatiDitta->isChecked(),
                                Impostazione::Testo(t, Chiave::RagSocDitta),
                                Impostazione::Testo(t, Chiave::IndirizzoDitta),
                                Impostazione::Testo(t, Chiave::CapDitta),
                                Impostazione::Testo(t, Chiave::CittaDitta),
                                Impostazione::Testo(t, Chiave::ProvinciaDitta),
                                Impostazione::Testo(t, Chiave::PartitaIVADitta)};
    try {
        // The guard lives inside the try block, so on a database error it is destroyed unconfirmed
        // before the handler opens its message box.
        GuardiaScrittura g(Transazione2);
        // the document first: one deleted meanwhile writes nothing
        if (!PopolaStampaNormale(t->IBDatabase1(), Transazione2, *d_, id ? *id : qint64(0),
                                 {tabellaTestate_, tabellaRighe_}, EditRighePerPag->value(), ditta)) {
            // curavel-aree: fine (a deleted document ends the retaining write closed)
            Transazione2->Rollback();
            // Shown after the rollback, so the write is not held open while the user reads the
            // message.
            MessageDlg(DocumentoCancellato, TipoMsg::Warning, mbOK);
            return false;
        }
        g.Conferma();
        return true;
    } catch (const IBError &) {
        MessageDlg(ErroreRiversamento, TipoMsg::Error, mbOK);
        return false;
    }
}

// Same contract as the normal filler, without the company's data. Here the guard is told to end by
// closing, so a deleted document needs only Annulla and no explicit rollback.
bool TStFattureForm::PopolaTabelleBasic()
{
    const auto id = curavel::IdDocumento(id_);
    try {
        GuardiaScrittura g(Transazione2, GuardiaScrittura::Fine::Chiudendo);
        if (!PopolaStampaBasic(TabX()->IBDatabase1(), Transazione2, *d_, id ? *id : qint64(0),
                               {tabellaTestate_, tabellaRighe_}, EditRighePerPag->value())) {
            g.Annulla();
            MessageDlg(DocumentoCancellato, TipoMsg::Warning, mbOK);
            return false;
        }
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        // Only database errors become a message and false; another exception passes through to the
        // caller.
        MessageDlg(ErrorePopolamento + e.Messaggio(), TipoMsg::Error, mbOK);
        return false;
    }
}

} // namespace curavel
