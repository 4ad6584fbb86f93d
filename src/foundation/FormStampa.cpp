/*
 * Runs the print actions of a window over two work tables. A click reaches Esegui, which has the
 * derived window fill the tables through Popola; when that returns true, Consegna builds a request
 * with Richiesta and runs it on them, and Svuota follows either way. NominaTabelle has to run
 * before the first action, because the fill, the request and the emptying share the two names it
 * sets.
 */
#include "foundation/FormStampa.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QPushButton>

#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "foundation/TabelleStampa.h"
#include "platform/IBDatabase.h"

namespace curavel {

TFormStampa::TFormStampa(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule) {}

// QueryAux1 and QueryAux2 share this one transaction, so restarting it affects both; until this
// runs, all three pointers stay null.
void TFormStampa::CreaTransazione()
{
    IBDatabase *db = TabX()->IBDatabase1();
    Transazione2 = new TransazionePropria(this, db);
    Transazione2->setObjectName(QStringLiteral("Transazione2"));
    Transazione2->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    QueryAux1 = new IBQuery(this, db, Transazione2);
    QueryAux1->setObjectName(QStringLiteral("QueryAux1"));
    QueryAux2 = new IBQuery(this, db, Transazione2);
    QueryAux2->setObjectName(QStringLiteral("QueryAux2"));
}

void TFormStampa::CreaPulsanti(QBoxLayout *colonna, int spazioInFondo)
{
    ButtonAnteprima = Pulsante(this, QStringLiteral("ButtonAnteprima"), QStringLiteral("&Anteprima"));
    ButtonStampa = Pulsante(this, QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonStampaMultiOpz = Pulsante(this, QStringLiteral("ButtonStampaMultiOpz"), QStringLiteral("Stampa &Multiop."));
    ButtonEdita = Pulsante(this, QStringLiteral("ButtonEdita"), QStringLiteral("&Edita Report"));
    ButtonMailConPdf = Pulsante(this, QStringLiteral("ButtonMailConPdf"), QStringLiteral("Mail Con &PDF"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    for (QPushButton *b :
         {ButtonAnteprima, ButtonStampa, ButtonStampaMultiOpz, ButtonEdita, ButtonMailConPdf, ButtonChiudi})
        colonna->addWidget(b);
    // Zero still adds a stretch item; only a negative value leaves the column without one.
    if (spazioInFondo >= 0)
        colonna->addStretch(spazioInFondo);
    // The mail button is created above but not connected here, so a window offering it connects
    // its own handler.
    Collega(ButtonAnteprima, &QPushButton::clicked, this, [this] { Esegui(Anteprima); });
    Collega(ButtonStampa, &QPushButton::clicked, this, [this] { Esegui(Stampa); });
    Collega(ButtonStampaMultiOpz, &QPushButton::clicked, this, [this] { Esegui(StampaMultiOpz); });
    Collega(ButtonEdita, &QPushButton::clicked, this, [this] { Esegui(Edita); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
}

void TFormStampa::NominaTabelle()
{
    const QString base = NuoveTabelleStampa(TabX());
    tabellaTestate_ = base + "_T";
    tabellaRighe_ = base + "_R";
}

TRichiestaStampa TFormStampa::Richiesta(Azione azione)
{
    // The request carries the bare file name: a project "x/y/piano.rep" gives "piano.rep", and an
    // empty project gives an empty name.
    TRichiestaStampa r(TabX());
    r.NomeFileReport = progetto_.isEmpty() ? QString() : QFileInfo(progetto_).fileName();
    r.TitoloStampa = Titolo(azione);
    switch (azione) {
    case Anteprima: r.Modo = TRichiestaStampa::Anteprima; break;
    case Stampa: r.Modo = TRichiestaStampa::Stampa; break;
    case StampaMultiOpz: r.Modo = TRichiestaStampa::StampaConOpzioni; break;
    case Edita: r.Modo = TRichiestaStampa::Progettazione; break;
    case Mail: r.Modo = TRichiestaStampa::Nessuna; break;
    }
    return r;
}

void TFormStampa::Consegna(Azione azione)
{
    TRichiestaStampa r = Richiesta(azione);
    r.EseguiSuTabelle(tabellaTestate_, tabellaRighe_);
    // Cleaning needs the full project path, not the bare name in the request, and comes after the
    // design run has returned.
    if (azione == Edita)
        DataModule()->PuliziaFileTemporaneiStampa(progetto_);
}

void TFormStampa::Esegui(Azione azione)
{
    // Whatever ends the action empties the tables: the next fill meets none of these rows.
    try {
        if (Popola())
            Consegna(azione);
    } catch (...) {
        Svuota();
        throw;
    }
    // Kept outside the try, so that a failure while emptying is not caught above and Svuota run a
    // second time.
    Svuota();
}

} // namespace curavel
