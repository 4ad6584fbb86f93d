#include "documents/FrameFattureSegui.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QWidget>

#include "foundation/Comandi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Moves closer than this are one move: a key's auto-repeat comes every 30 to
// 40 ms, a click after a move takes longer.
constexpr int QuieteMs = 100;

// The application's style, but for the panel of a line edit, drawn into a
// pixmap the first time and copied after. Only where that drawing depends on
// the option alone: in the styles named below, on a painter that moves by
// whole pixels and blends as usual.
class StileCornici : public QProxyStyle {
public:
    explicit StileCornici(QStyle *base) : QProxyStyle(base)
    {
        const QString nome = base->name().toLower();
        memorizza_ = nome == QLatin1String("fusion") || nome == QLatin1String("windows");
    }

    void drawPrimitive(PrimitiveElement e, const QStyleOption *o, QPainter *p, const QWidget *w) const override
    {
        const auto *f = qstyleoption_cast<const QStyleOptionFrame *>(o);
        if (e != PE_PanelLineEdit || !f || !memorizza_ || !copiabile(*f, p)) {
            QProxyStyle::drawPrimitive(e, o, p, w);
            return;
        }
        const Aspetto a{f->rect.size(),        p->device() ? p->device()->devicePixelRatio() : 1.0,
                        f->palette.cacheKey(), int(f->state),
                        int(f->direction),     int(f->palette.currentColorGroup()),
                        f->lineWidth,          f->midLineWidth,
                        int(f->features),      int(f->frameShape)};
        auto c = cornici_.constFind(a);
        if (c == cornici_.cend()) {
            // a handful of looks at a time: past that, most were of windows gone
            if (cornici_.size() >= 256)
                cornici_.clear();
            QPixmap cornice(a.dimensione * a.dpr);
            cornice.setDevicePixelRatio(a.dpr);
            cornice.fill(Qt::transparent);
            QStyleOptionFrame origine = *f;
            origine.rect.moveTo(0, 0);
            QPainter q(&cornice);
            QProxyStyle::drawPrimitive(e, &origine, &q, w);
            q.end();
            c = cornici_.insert(a, cornice);
        }
        p->drawPixmap(f->rect.topLeft(), *c);
    }

private:
    // what the drawing of a line edit's panel depends on
    struct Aspetto {
        QSize dimensione;
        qreal dpr;
        qint64 tavolozza;
        int stato, direzione, gruppo, linea, lineaMedia, caratteristiche, forma;
        bool operator==(const Aspetto &b) const
        {
            return dimensione == b.dimensione && dpr == b.dpr && tavolozza == b.tavolozza && stato == b.stato &&
                   direzione == b.direzione && gruppo == b.gruppo && linea == b.linea && lineaMedia == b.lineaMedia &&
                   caratteristiche == b.caratteristiche && forma == b.forma;
        }
        friend size_t qHash(const Aspetto &a, size_t seed = 0)
        {
            return qHashMulti(seed, a.dimensione.width(), a.dimensione.height(), a.dpr, a.tavolozza, a.stato,
                              a.direzione, a.gruppo, a.linea, a.lineaMedia, a.caratteristiche, a.forma);
        }
    };
    static bool copiabile(const QStyleOptionFrame &f, const QPainter *p)
    {
        return !f.rect.isEmpty() && p->transform().type() <= QTransform::TxTranslate &&
               p->transform().dx() == qRound(p->transform().dx()) &&
               p->transform().dy() == qRound(p->transform().dy()) && p->opacity() == 1.0 &&
               p->compositionMode() == QPainter::CompositionMode_SourceOver &&
               f.palette.brush(QPalette::Base).style() == Qt::SolidPattern;
    }

    bool memorizza_ = false;
    mutable QHash<Aspetto, QPixmap> cornici_;
};

} // namespace

void CorniceMemorizzata(QLineEdit *campo)
{
    // one for the whole program, over the application's style
    static QPointer<StileCornici> stile;
    if (!stile) {
        QStyle *base = QStyleFactory::create(QApplication::style()->name());
        if (!base)
            return;
        stile = new StileCornici(base);
        stile->setParent(qApp);
    }
    campo->setStyle(stile);
}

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
