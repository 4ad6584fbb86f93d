/*
 * Prints one report by staging it in two print tables. The constructor starts the window's
 * transaction, drops tables left over from before and creates new ones; Popola and Svuota,
 * overridden for the base print form, then fill and empty them around each action, and closing the
 * window drops them. Everything runs on the one Transazione2, which is restarted before the tables
 * are created and before they are filled. An unreachable server is rethrown to the caller, while
 * other database errors caught here end in a message.
 */
#include "clinical/StRefertiForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "clinical/OperazioniReferti.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

const QString Progetto = QStringLiteral("Referti1.LST");

} // namespace

TStRefertiForm::TStRefertiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &codiceReferto)
    : TFormStampa(owner, rifDataModule), codice_(codiceReferto)
{
    setObjectName(QStringLiteral("StRefertiForm"));
    setWindowTitle(QStringLiteral("Stampa referti"));
    CreaTransazione();
    // With ParamCheck off, a colon in the SQL text is not taken for the start of a parameter.
    QueryAux1->ParamCheck = QueryAux2->ParamCheck = false;

    // a report is not mailed: the button is there and does nothing
    CreaPulsanti(new QVBoxLayout(this), -1);

    Inizializzazione();
    FinestraFissa(this, true);
}

// Drops nothing: the tables go in closeEvent, so a form that is never closed needs EliminaTabelle
// from its caller.
TStRefertiForm::~TStRefertiForm() = default;

void TStRefertiForm::CaricaIcona() { CaricaIconaCuravel(this); }

void TStRefertiForm::Inizializzazione()
{
    TTabXForm *t = TabX();
    CaricaIcona();
    Transazione2->StartTransaction();
    progetto_ = ConSeparatore(t->GetV(ChiaveContesto::BinDir)) + "Report/" + Progetto;
    NominaTabelle();
    // Tables are created only after a successful drop, since one still there would clash with the
    // new one of the same name.
    if (EliminaTabelle())
        CreaTabelle();
}

bool TStRefertiForm::EliminaTabelle()
{
    return EliminaTabelleStampa(TabX(), Transazione2, tabellaTestate_, tabellaRighe_);
}

void TStRefertiForm::CreaTabelle()
{
    // every write of the window's transaction ended in its guard: the restart gives up nothing
    RiavviaTransazione(Transazione2);
    GuardiaScrittura g(Transazione2, GuardiaScrittura::Fine::Chiudendo);
    try {
        CreaTestateStampaReferto(Transazione2, tabellaTestate_);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        g.Annulla();
        MessageDlg(
            QStringLiteral("Errore interno durante la creazione della tabella di appoggio testate per la stampa"),
            TipoMsg::Error, mbOK);
        return;
    }
    // The guard is confirmed only here, after the second table, so the two creations stand or fall
    // together.
    try {
        CreaRigheStampaReferto(Transazione2, tabellaRighe_);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        g.Annulla();
        MessageDlg(QStringLiteral("Errore interno durante la creazione della tabella di appoggio righe per la stampa"),
                   TipoMsg::Error, mbOK);
    }
}

bool TStRefertiForm::PopolaTabelle()
{
    RiavviaTransazione(Transazione2);
    // the statements are the operations' own, freed on return: a prepared
    // statement would keep the print tables in use and stop their drop
    try {
        // Declared inside the try, so an exception destroys the guard before the catch block opens
        // its message.
        GuardiaScrittura g(Transazione2);
        // The report is read again at each print, so one deleted since the window opened is
        // noticed here and nothing is printed.
        const auto referto = LeggiRefertoDaStampare(Transazione2, codice_.toLongLong());
        if (!referto) {
            g.Annulla();
            MessageDlg(QStringLiteral("Il record selezionato è stato cancellato da un altro utente"), TipoMsg::Warning,
                       mbOK);
            return false;
        }
        ScriviStampaReferto(Transazione2, tabellaTestate_, tabellaRighe_,
                            Impostazione::Testo(TabX(), Chiave::CittaDitta), *referto);
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante il riversamento dei dati nella tabella temporanea di stampa"),
                   TipoMsg::Error, mbOK);
        return false;
    }
}

void TStRefertiForm::SvuotaTabelle() { SvuotaTabelleStampa(TabX(), Transazione2, tabellaTestate_, tabellaRighe_); }

QString TStRefertiForm::Titolo(Azione azione)
{
    return azione == Edita ? QStringLiteral("Editazione stampa referti") : QStringLiteral("Stampa referto");
}

void TStRefertiForm::closeEvent(QCloseEvent *e)
{
    // A second close event skips the drop. The flag is set first, so a drop that throws is not
    // tried again either.
    if (!chiusa_) {
        chiusa_ = true;
        EliminaTabelle();
    }
    TFormCuravel::closeEvent(e);
}

} // namespace curavel
