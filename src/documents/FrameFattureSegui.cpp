#include "documents/FrameFattureSegui.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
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

// The colour the panels under a field show where it stands: that of the
// nearest one that fills its background (its window), when that is one plain
// colour and the panels between draw nothing; invalid otherwise.
QColor ColoreSotto(const QWidget *campo)
{
    if (!qApp->styleSheet().isEmpty())
        return {};
    for (const QWidget *a = campo->parentWidget(); a; a = a->parentWidget()) {
        if (!a->styleSheet().isEmpty() || a->testAttribute(Qt::WA_StyledBackground) ||
            a->testAttribute(Qt::WA_OpaquePaintEvent))
            return {};
        // only panels that draw nothing but their background: plain ones,
        // frames without a frame, a window or a dialog of the system's
        const auto *f = qobject_cast<const QFrame *>(a);
        const bool spoglio =
            f ? f->frameShape() == QFrame::NoFrame && !qobject_cast<const QLabel *>(a) &&
                    !qobject_cast<const QAbstractScrollArea *>(a)
              : a->metaObject() == &QWidget::staticMetaObject ||
                    (a->isWindow() && (a->inherits("QDialog") || a->inherits("curavel::TFormCuravel")));
        if (!spoglio)
            return {};
        if (a->isWindow() || a->autoFillBackground()) {
            if (a->testAttribute(Qt::WA_NoSystemBackground) || a->testAttribute(Qt::WA_TranslucentBackground))
                return {};
            const QBrush b = a->palette().brush(a->autoFillBackground() ? a->backgroundRole() : QPalette::Window);
            return b.style() == Qt::SolidPattern && b.isOpaque() ? b.color() : QColor();
        }
    }
    return {};
}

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
        if (e == PE_PanelLineEdit && f && memorizza_ && w)
            fondo(*f, p, const_cast<QWidget *>(w));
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
    // A field that stands over one plain colour, the same as its own window
    // colour, paints that colour under its frame itself and is marked
    // opaque from its first drawing on: a change of its text draws it alone,
    // not the panels and the window under it. The same pixels, on the screen
    // and in a picture of the field alone. Marked opaque but no longer over
    // such a colour, it paints the colour under it this once and is drawn
    // again as any field.
    static void fondo(const QStyleOptionFrame &f, QPainter *p, QWidget *campo)
    {
        const QColor sotto = ColoreSotto(campo);
        const bool uguale = sotto.isValid() && sotto == campo->palette().color(QPalette::Window);
        if (!campo->testAttribute(Qt::WA_OpaquePaintEvent)) {
            if (uguale)
                campo->setAttribute(Qt::WA_OpaquePaintEvent);
            return;
        }
        p->fillRect(f.rect, sotto.isValid() ? sotto : campo->palette().color(QPalette::Window));
        if (!uguale) {
            campo->setAttribute(Qt::WA_OpaquePaintEvent, false);
            campo->update();
        }
    }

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

// Marked opaque by its frame's style, a field is drawn as any field again
// when anything its background depends on changes, until its next drawing
// tells.
class FondoCambiato : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::StyleChange:
        case QEvent::ParentChange:
        case QEvent::PaletteChange:
        case QEvent::EnabledChange: static_cast<QWidget *>(o)->setAttribute(Qt::WA_OpaquePaintEvent, false); break;
        default: break;
        }
        return false;
    }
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
    static QPointer<FondoCambiato> filtro;
    if (!filtro)
        filtro = new FondoCambiato(qApp);
    campo->installEventFilter(filtro);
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
