#include "documents/FrameFattureSegui.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTimer>
#include <QWidget>

#include "foundation/Comandi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Moves closer than this are one move: a key's auto-repeat comes every 30 to
// 40 ms, a click after a move takes longer.
constexpr int QuieteMs = 100;

} // namespace

SeguiGriglia::SeguiGriglia(QWidget *frame, QAbstractItemView *griglia, IBQuery *sorgente, std::function<void()> mostra)
    : QObject(frame), frame_(frame), mostra_(std::move(mostra)), quiete_(new QTimer(this))
{
    quiete_->setObjectName(QStringLiteral("TimerRiga"));
    quiete_->setSingleShot(true);
    quiete_->setInterval(QuieteMs);
    // the frame receives: the window undoes these links by the frame's name on its way out
    Collega(griglia->selectionModel(), &QItemSelectionModel::currentChanged, frame,
            [this, sorgente](const QModelIndex &i) {
                if (sorgente && i.isValid())
                    sorgente->MoveTo(i.row());
                spostata();
            });
    Collega(griglia->model(), &QAbstractItemModel::modelReset, frame, [this] {
        if (inVista())
            mostraOra();
        else
            dovuta_ = true;
    });
    Collega(quiete_, &QTimer::timeout, frame, [this] {
        if (!dovuta_ || !inVista())
            return;
        mostraOra();
        // a key still held: the next showing a moment later again
        quiete_->start();
    });
}

bool SeguiGriglia::inVista() const { return frame_->isVisibleTo(frame_->window()); }

void SeguiGriglia::spostata()
{
    if (!inVista() || quiete_->isActive()) {
        dovuta_ = true;
        return;
    }
    mostraOra();
    quiete_->start();
}

void SeguiGriglia::Assesta()
{
    if (dovuta_ && inVista())
        mostraOra();
}

void SeguiGriglia::mostraOra()
{
    dovuta_ = false;
    mostra_();
}

} // namespace curavel
