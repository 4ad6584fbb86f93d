/*
 * Keeps a progress window alive while a long job holds the thread: the window is drawn and its
 * button answered when the job's own calls pump events. AvanzamentoCadenzato asks dovuto() whether
 * a step is worth showing, and a step that is goes on to AvanzaBarra, which sets the bar and
 * pumps. A cancel click delivered in that pump raises Annullato after a confirmation, and the job
 * has to look at it. A second, barless use of the window serves connection tries.
 */
#include "foundation/InfoElabForm.h"
#include "foundation/Comandi.h"
#include "foundation/Desktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "foundation/DataModuleCuravelF.h"
#include "platform/Dialoghi.h"

namespace curavel {

namespace {

// A connection's tries in the progress window: its lines centred, no bar and
// no cancelling, each new line drawn before the try runs.
class ConnessioneInCorso : public AvanzamentoConnessione {
public:
    explicit ConnessioneInCorso(const QString &riga)
    {
        info_.ButtonAnnulla->hide();
        info_.BarraProgresso->hide();
        info_.Label1->setAlignment(Qt::AlignCenter);
        info_.Label2->setAlignment(Qt::AlignCenter);
        info_.Label1->setText(riga);
        info_.Mostra();
    }
    void Tentativo(const QString &riga) override
    {
        info_.Label1->setText(riga);
        QCoreApplication::processEvents();
    }

private:
    TInfoElabForm info_;
};

std::unique_ptr<AvanzamentoConnessione> connessioneInCorso(const QString &riga)
{
    return std::make_unique<ConnessioneInCorso>(riga);
}
// Stores the factory in the hook before main runs, as a side effect of initialising this constant.
// Only a function is stored then; the window waits for the factory's call.
[[maybe_unused]] const bool g_avanzamentoConnessione = (MostraAvanzamentoConnessione() = connessioneInCorso, true);

} // namespace

TInfoElabForm::TInfoElabForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("InfoElabForm"));
    setWindowTitle(QStringLiteral("Elaborazione in corso . . ."));
    // no border icons: the window goes away only when the job ends
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(418, 150);

    auto *esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    PanelElab = new QFrame(this);
    PanelElab->setObjectName(QStringLiteral("PanelElab"));
    PanelElab->setFrameShape(QFrame::StyledPanel);
    PanelElab->setFrameShadow(QFrame::Raised);
    esterno->addWidget(PanelElab);

    auto *v = new QVBoxLayout(PanelElab);
    Label1 = new QLabel(PanelElab);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFixedWidth(393);
    Label2 = new QLabel(PanelElab);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFixedWidth(393);
    BarraProgresso = new QProgressBar(PanelElab);
    BarraProgresso->setObjectName(QStringLiteral("BarraProgresso"));
    BarraProgresso->setRange(0, 100);
    BarraProgresso->setValue(0);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), PanelElab);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    ButtonAnnulla->setAutoDefault(false);
    v->addWidget(Label1);
    v->addWidget(Label2);
    v->addWidget(BarraProgresso);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(ButtonAnnulla);
    riga->addStretch();
    v->addLayout(riga);

    Collega(ButtonAnnulla, &QPushButton::clicked, this, &TInfoElabForm::annulla);

    CentraSulloSchermo(this, parentWidget());
}

void TInfoElabForm::annulla()
{
    // Runs inside the job's own event pumping, so the job stands still until the question is
    // answered. A yes only raises the flag; nothing here stops the job.
    if (MessageDlg(QStringLiteral("Annullare l'elaborazione?"), TipoMsg::Warning, mbYesNo, this) == mrYes)
        Annullato = true;
}

void TInfoElabForm::reject()
{
    // Esc does not close the window: only the job ends it.
}

void TInfoElabForm::Mostra()
{
    show();
    // a window that says it works shows what it does before the work starts:
    // the window system draws it only once it is exposed
    QDeadlineTimer limite(500);
    // Waits half a second at most, so a window that is never exposed cannot hold up the job. User
    // input stays queued until the last processEvents.
    while (windowHandle() && !windowHandle()->isExposed() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    repaint();
    QCoreApplication::processEvents();
}

void TInfoElabForm::Avanzamento(qint64 fatto, qint64 totale) { AvanzaBarra(BarraProgresso, fatto, totale); }

void AvanzaBarra(QProgressBar *barra, qint64 fatto, qint64 totale)
{
    // Rounded, so 2 of 3 shows 67. The clamp keeps a count that runs past its total at 100.
    if (totale > 0)
        // curavel-importi: consenti (a count of steps, for the bar)
        barra->setValue(std::clamp(int(std::lround(double(fatto) / double(totale) * 100.0)), 0, 100));
    QCoreApplication::processEvents();
}

bool AvanzamentoCadenzato::dovuto(qint64 fatto)
{
    // Truncated: with a total of 1000, steps 10 to 19 all give 1. Without a total it stays at 100,
    // so after the first report only the 100 ms clock lets steps through.
    const int percento = totale_ > 0 ? int(fatto * 100 / totale_) : 100;
    // The first report passes at once. With minimoMs_ at 40, a new percentage after 15 ms is held
    // back; ultimo_ is left alone, so it still counts as new at 40.
    const bool nuovo = percento != ultimo_ && (ultimo_ < 0 || minimoMs_ == 0 || tempo_.elapsed() >= minimoMs_);
    if (!nuovo && tempo_.elapsed() < 100)
        return false;
    ultimo_ = percento;
    tempo_.restart();
    return true;
}

void AvanzamentoCadenzato::avanza(qint64 fatto) { AvanzaBarra(info_ ? info_->BarraProgresso : barra_, fatto, totale_); }

void AvanzamentoCadenzato::operator()(qint64 fatto)
{
    if (dovuto(fatto))
        avanza(fatto);
}

void AvanzamentoCadenzato::operator()(qint64 fatto, QLabel *riga, const std::function<QString()> &testo)
{
    if (!dovuto(fatto))
        return;
    // Set before the bar moves, because avanza() pumps the events that paint both.
    riga->setText(testo());
    avanza(fatto);
}

} // namespace curavel
