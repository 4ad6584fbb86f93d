/*
 * Turns the codes held in the client card's fields into the names shown beside them. A change of
 * text empties the name boxes at once and restarts a single-shot timer; when the timer runs out,
 * the matching decode method looks the code up and fills the box. The decode methods can also be
 * called directly, and then they cancel the wait. A derived frame must create the code fields
 * before it calls CollegaDecodifiche, and must fill the caption pointers and widget lists before
 * it switches to the light card.
 */
#include "patients/FrameClientiPagina1.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "patients/ComuniClienti.h"

namespace curavel {

namespace {

QLabel *casella(QWidget *p, const char *nome)
{
    QLabel *l = Etichetta(p, QString::fromLatin1(nome), QString());
    l->setFrameShape(QFrame::StyledPanel);
    // The label paints its own background from the palette's Window colour, which is the colour
    // that colora changes.
    l->setAutoFillBackground(true);
    l->setMinimumWidth(160);
    return l;
}

void colora(QLabel *l, bool giallo)
{
    QPalette p = l->palette();
    // The plain state borrows the parent's colour, so the box blends into the page again; the
    // label must therefore have a parent widget.
    p.setColor(QPalette::Window, giallo ? QColor(Qt::yellow) : l->parentWidget()->palette().color(QPalette::Window));
    l->setPalette(p);
}

} // namespace

// The data module must exist already, since its pointer is followed here to reach RifTabX. The
// name boxes are made here, before the derived class lays them out.
TFrameClientiPagina1::TFrameClientiPagina1(QWidget *parent, TDataModuleCuravelF **rifDataModule)
    : QFrame(parent), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX)
{
    StaticRagSocInviatoDa = casella(this, "StaticRagSocInviatoDa");
    StaticRagSocMedicoCurante = casella(this, "StaticRagSocMedicoCurante");
    StaticIntestatario = casella(this, "StaticIntestatario");
    StaticPersonaCollegata = casella(this, "StaticPersonaCollegata");
    StaticDescrizioneAsl = casella(this, "StaticDescrizioneAsl");
    StaticCodiceIstat = casella(this, "StaticCodiceIstat");
}

void TFrameClientiPagina1::CollegaDecodifiche()
{
    auto timer = [this](const char *nome, int ms) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->setSingleShot(true);
        t->setInterval(ms);
        return t;
    };
    TimerInviatoDa = timer("TimerInviatoDa", 400);
    TimerMedico = timer("TimerMedico", 400);
    TimerAsl = timer("TimerAsl", 400);
    TimerIntestatario = timer("TimerIntestatario", 200);
    TimerPersonaCollegata = timer("TimerPersonaCollegata", 200);
    Collega(TimerInviatoDa, &QTimer::timeout, this, [this] { DecodificaInviato(); });
    Collega(TimerMedico, &QTimer::timeout, this, [this] { DecodificaMedico(); });
    Collega(TimerAsl, &QTimer::timeout, this, [this] { DecodificaAsl(); });
    Collega(TimerIntestatario, &QTimer::timeout, this, [this] { DecodificaIntestatario(); });
    Collega(TimerPersonaCollegata, &QTimer::timeout, this, [this] { DecodificaPersonaCollegata(); });
    // textChanged also fires when the program sets the text, so loading a record starts the same
    // delayed lookup as typing.
    connect(EditInviatoDa, &QLineEdit::textChanged, this, [this] { riavvia(TimerInviatoDa, {StaticRagSocInviatoDa}); });
    connect(EditMedicoCurante, &QLineEdit::textChanged, this,
            [this] { riavvia(TimerMedico, {StaticRagSocMedicoCurante}); });
    connect(EditAsl, &QLineEdit::textChanged, this, [this] {
        riavvia(TimerAsl, {StaticDescrizioneAsl, StaticCodiceIstat});
    });
    connect(EditIntestatario, &QLineEdit::textChanged, this,
            [this] { riavvia(TimerIntestatario, {StaticIntestatario}); });
    connect(EditPersonaCollegata, &QLineEdit::textChanged, this,
            [this] { riavvia(TimerPersonaCollegata, {StaticPersonaCollegata}); });
}

void TFrameClientiPagina1::riavvia(QTimer *timer, std::initializer_list<QLabel *> caselle)
{
    // The old name goes before the wait begins, so it never stands beside a code it does not
    // belong to. With a 400 ms timer, changes at 0, 300 and 600 ms lead to one lookup, at about
    // 1000 ms.
    for (QLabel *l : caselle)
        l->clear();
    timer->stop();
    timer->start();
}

bool TFrameClientiPagina1::DecodificaInviato()
{
    // A direct call takes the place of the pending one, so the lookup is not run a second time.
    TimerInviatoDa->stop();
    QString nome;
    const bool trovato = DecodificaPersona(tabX(), EditInviatoDa->text(), nome);
    StaticRagSocInviatoDa->setText(nome);
    return trovato;
}

bool TFrameClientiPagina1::DecodificaMedico()
{
    TimerMedico->stop();
    QString nome;
    const bool trovato = DecodificaPersona(tabX(), EditMedicoCurante->text(), nome);
    StaticRagSocMedicoCurante->setText(nome);
    return trovato;
}

bool TFrameClientiPagina1::DecodificaAsl()
{
    TimerAsl->stop();
    QString descrizione, istat;
    // The namespace is spelled out because this method has the same name and would hide the free
    // function.
    const bool trovato = curavel::DecodificaAsl(tabX(), EditAsl->text(), descrizione, istat);
    StaticDescrizioneAsl->setText(descrizione);
    StaticCodiceIstat->setText(istat);
    return trovato;
}

bool TFrameClientiPagina1::DecodificaIntestatario()
{
    TimerIntestatario->stop();
    const QString codice = EditIntestatario->text();
    // An empty holder, or the client's own code, leaves the box plain: on client 12, holder 12 is
    // plain and holder 7 is yellow. The code field must already hold the right client when this
    // runs.
    colora(StaticIntestatario, !codice.isEmpty() && codice != EditCodice->text());
    QString nome;
    const bool trovato = DecodificaCliente(tabX(), codice, nome);
    StaticIntestatario->setText(nome);
    return trovato;
}

bool TFrameClientiPagina1::DecodificaPersonaCollegata()
{
    TimerPersonaCollegata->stop();
    QString nome;
    const bool trovato = DecodificaCliente(tabX(), EditPersonaCollegata->text(), nome);
    StaticPersonaCollegata->setText(nome);
    return trovato;
}

void TFrameClientiPagina1::MostraSchedaLeggera(QWidget *status, QWidget *ragSoc)
{
    for (const auto &[d, c] : righeSanitarie_) {
        d->hide();
        c->hide();
    }
    // This relies on the derived frame's layout: a horizontal box whose first item is the grid.
    auto *g = qobject_cast<QGridLayout *>(static_cast<QHBoxLayout *>(layout())->itemAt(0)->layout());
    int riga = 0, colonna = 0, rs = 0, cs = 0;
    g->getItemPosition(g->indexOf(didascaliaLibretto_), &riga, &colonna, &rs, &cs);
    // The booklet's caption and field keep their cells while hidden, so its row can still be
    // found, and the status pair moves into that row.
    g->addWidget(didascaliaStatus_, riga, 0);
    g->addWidget(status, riga, 1);
    for (QWidget *w : soloLeggera_)
        w->show();
    didascaliaRagSoc_->hide();
    ragSoc->hide();
}

} // namespace curavel
