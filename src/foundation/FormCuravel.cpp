#include "foundation/FormCuravel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QWindow>
#include <algorithm>

#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Desktop.h"
#include "foundation/IconaCuravel.h"
#include "foundation/PosizioneForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/DialoghiFinestre.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {
int g_vive = 0;

// The frame the window manager draws around the program's windows: read from
// a window it has already decorated, else a generous guess (a title bar and
// thin borders), so that a window placed by it never sticks out.
QMargins CorniceStimata(const QWidget *esclusa)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == esclusa || !w->isVisible() || !w->windowHandle())
            continue;
        if (const QMargins m = w->windowHandle()->frameMargins(); m.top() > 0)
            return m;
    }
    return {8, 40, 8, 8};
}

// The free area of the screen the window lands on; false for a window that
// fills it by itself (maximised, full screen) or has no screen.
bool AreaLibera(const QWidget *finestra, QRect &libera)
{
    const QScreen *schermo = SchermoDi(finestra);
    if (!schermo || (finestra->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return false;
    libera = schermo->availableGeometry();
    return true;
}

// Where a span of `lunghezza` starting at `inizio` lies inside [minimo, massimo):
// moved in as little as it can, its start kept inside when it is longer.
int Dentro(int inizio, int lunghezza, int minimo, int massimo)
{
    return std::max(minimo, std::min(inizio, massimo - lunghezza));
}

// The size a window takes on the free area: within it, frame included, down
// to the window's minimum; as wide as its title when there is room and
// `titolo` asks for it.
QSize DimensioneAdatta(const QWidget *finestra, const QRect &libera, const QMargins &cornice, bool titolo = true)
{
    const QSize massima(libera.width() - cornice.left() - cornice.right(),
                        libera.height() - cornice.top() - cornice.bottom());
    QSize dimensione = finestra->size();
    if (titolo)
        dimensione.setWidth(std::max(dimensione.width(), std::min(LarghezzaTitolo(finestra), massima.width())));
    return dimensione.boundedTo(massima).expandedTo(finestra->minimumSize()).boundedTo(finestra->maximumSize());
}

// Set on a window that opens centred on its screen, not where it was left.
constexpr const char *CentrataNelloSchermo = "curavelCentrata";

// The window's frame centred on the free area of its screen (its top left
// corner kept inside); explicit, so that the window manager does not place it.
void CentraCornice(QWidget *finestra, const QMargins &cornice)
{
    QRect libera;
    if (!AreaLibera(finestra, libera))
        return;
    const QSize esterna = finestra->size().grownBy(cornice);
    const QPoint angolo(libera.left() + std::max(0, (libera.width() - esterna.width()) / 2),
                        libera.top() + std::max(0, (libera.height() - esterna.height()) / 2));
    finestra->setGeometry(QRect(angolo + QPoint(cornice.left(), cornice.top()), finestra->size()));
}

// The empty item of a fixed dialog's layout that holds the dialog as wide as
// its title needs.
class SpazioTitolo : public QObject {
public:
    static constexpr const char *Nome = "SpazioTitolo";

    explicit SpazioTitolo(QDialog *d) : QObject(d), dialogo_(d)
    {
        setObjectName(QLatin1String(Nome));
        spazio_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        d->layout()->addItem(spazio_);
        d->installEventFilter(this);
        aggiorna();
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == dialogo_ && (e->type() == QEvent::WindowTitleChange || e->type() == QEvent::Show))
            aggiorna();
        return false;
    }

private:
    void aggiorna()
    {
        QLayout *l = dialogo_->layout();
        int larghezza = LarghezzaTitolo(dialogo_);
        if (QRect libera; AreaLibera(dialogo_, libera)) {
            const QMargins cornice = CorniceStimata(dialogo_);
            larghezza = std::min(larghezza, libera.width() - cornice.left() - cornice.right());
        }
        larghezza = std::max(0, larghezza - l->contentsMargins().left() - l->contentsMargins().right());
        if (larghezza == spazio_->sizeHint().width())
            return;
        spazio_->changeSize(larghezza, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        l->invalidate();
    }

    QDialog *dialogo_;
    QSpacerItem *spazio_;
};

} // namespace

int TFormCuravel::Vive() { return g_vive; }

void TitoloInteroNellaCornice(QDialog *finestra)
{
    if (finestra->layout() &&
        !finestra->findChild<QObject *>(QLatin1String(SpazioTitolo::Nome), Qt::FindDirectChildrenOnly))
        new SpazioTitolo(finestra);
}

QScreen *SchermoDi(const QWidget *finestra)
{
    // the screen holding most of the window's frame
    const QRect area = finestra->frameGeometry();
    QScreen *scelto = nullptr;
    qint64 massima = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect comune = s->geometry() & area;
        if (const qint64 quanta = qint64(comune.width()) * comune.height(); comune.isValid() && quanta > massima) {
            massima = quanta;
            scelto = s;
        }
    }
    return scelto ? scelto : QGuiApplication::primaryScreen();
}

void CentraSulloSchermo(QWidget *finestra, const QWidget *proprietario)
{
    const QScreen *schermo = SchermoDi(proprietario ? proprietario->window() : finestra);
    if (!schermo)
        return;
    // its top left corner kept on the screen when it is the larger
    const QRect libera = schermo->availableGeometry();
    const QPoint centrata = libera.center() - finestra->rect().center();
    finestra->move(std::max(libera.left(), centrata.x()), std::max(libera.top(), centrata.y()));
}

void CollocaNelloSchermo(QWidget *finestra, const QMargins &cornice) { CollocaNelloSchermo(finestra, cornice, true); }

void CollocaNelloSchermo(QWidget *finestra, const QMargins &cornice, bool adattaTitolo)
{
    QRect libera;
    if (!AreaLibera(finestra, libera))
        return;
    const QSize dimensione = DimensioneAdatta(finestra, libera, cornice, adattaTitolo);
    // the frame moved inside the free area as little as it can; a window
    // still larger than the area keeps its title bar in reach
    const QRect fuori = QRect(finestra->geometry().topLeft(), dimensione).marginsAdded(cornice);
    const QPoint angolo(Dentro(fuori.x(), fuori.width(), libera.left(), libera.left() + libera.width()),
                        Dentro(fuori.y(), fuori.height(), libera.top(), libera.top() + libera.height()));
    // the client area's own place: where a frame's corner goes depends on the manager
    const QRect voluta(angolo + QPoint(cornice.left(), cornice.top()), dimensione);
    if (voluta != finestra->geometry())
        finestra->setGeometry(voluta);
}

TFormCuravel::TFormCuravel(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : QDialog(owner), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX)
{
    ++g_vive;
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    CaricaIconaCuravel(this);
    TabFraIControlliInOgniGriglia();
}

TFormCuravel::~TFormCuravel()
{
    --g_vive;
    delete RifForm;
}

void TFormCuravel::ImpostaTitolo(const QString &titolo)
{
    setWindowTitle(titolo + " - Utente: " + TabX()->GetNomeUser() + " - Ditta: " + TabX()->Ditta());
}

void TFormCuravel::RiavviaScrittureProprie()
{
    TransazionePropria *scritture = TabX()->ibTransaction1_;
    if (ProprietarioDelContesto && !scritture->InScrittura())
        RiavviaTransazione(scritture);
}

void TFormCuravel::CaricaPosizione(IBTransaction *transazione)
{
    const int situazione = SituazioneForm();
    if (situazione <= 0 || !TabX()->IBDatabase1()->Connected())
        return;
    // a stored row moves the window: its place is then kept as stored
    const bool mossa = testAttribute(Qt::WA_Moved);
    setAttribute(Qt::WA_Moved, false);
    try {
        TTabXForm *tx = TabX();
        // curavel-aree: contesto (the position read where the window hands, else in its context's snapshot)
        CaricaPosizioneForm(this, tx->GetNumUser(), situazione, DataModule()->CodiceProgetto, tx->IBDatabase1(),
                            transazione, &tx->IstruzioneTenuta(QStringLiteral("STOPOS1"), tx->IBDatabase1(), nullptr));
        posizioneSalvata_ = testAttribute(Qt::WA_Moved);
    } catch (const IBError &e) {
        // a window opens where the system places it when its position cannot be read
        qWarning().noquote() << "Posizione della finestra" << objectName() << "non letta:" << e.Messaggio();
    }
    if (mossa)
        setAttribute(Qt::WA_Moved);
}

void TFormCuravel::closeEvent(QCloseEvent *e)
{
    // a window whose connection is lost always closes: its checks would
    // refuse for an edit nobody can save, and its position cannot be stored
    const bool perso = CollegamentoPersoIn(this);
    if (perso) {
        if (AbbandonaModifiche())
            AvvisaModifichePerse(this);
    } else if (!PuoChiudere()) {
        e->ignore();
        return;
    }
    const int situazione = SituazioneForm();
    if (!perso && situazione > 0 && TabX()->IBDatabase1()->Connected()) {
        try {
            SalvaPosizioneForm(this, TabX()->GetNumUser(), situazione, DataModule()->CodiceProgetto,
                               TabX()->IBDatabase1());
        } catch (const IBError &e) {
            // the window still closes when its position cannot be stored
            // a lost server is said once, by the command that met it
            if (!e.ServerNonRaggiungibile())
                qWarning().noquote() << "Posizione della finestra" << objectName() << "non salvata:" << e.Messaggio();
        }
    }
    // QDialog's own handler would go through reject(), which closes again
    e->accept();
    if (AperturaAutonoma) {
        liberaContesto();
        setAttribute(Qt::WA_DeleteOnClose);
    }
}

void TFormCuravel::liberaContesto()
{
    TDataModuleCuravelF **dm = RifDataModule;
    TTabXForm **tx = RifTabX;
    delete *dm;
    delete dm;
    delete *tx;
    delete tx;
    RifDataModule = nullptr;
    RifTabX = nullptr;
    AperturaAutonoma = ProprietarioDelContesto = false;
}

void TFormCuravel::keyPressEvent(QKeyEvent *e)
{
    // A main window is not a dialog: Esc does not close it.
    if (e->key() == Qt::Key_Escape && isModal() == false) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFormCuravel::reject()
{
    // Closing by the frame goes through the same checks as any close.
    close();
}

void TFormCuravel::setVisible(bool visibile)
{
    // the size its controls need taken before it is shown: one shown at a
    // smaller size (its code's or a stored one) is widened by the window
    // manager a moment later, and could be closed and kept at the smaller one
    if (visibile && !isVisible())
        if (QLayout *l = layout()) {
            ensurePolished();
            // a layout keeps the size a control had when it was laid in (a
            // frame's buttons added after it): every control in sight is
            // measured again, as showing it would do a moment later
            for (QWidget *controllo : findChildren<QWidget *>())
                if (controllo->isVisibleTo(this))
                    controllo->updateGeometry();
            for (QLayout *interno : findChildren<QLayout *>())
                if (interno->parentWidget() == this || interno->parentWidget()->isVisibleTo(this))
                    interno->invalidate();
            l->activate();
        }
    QDialog::setVisible(visibile);
}

void TFormCuravel::showEvent(QShowEvent *e)
{
    // a stored position is applied as stored, then brought whole into the
    // free area of the screen it lands on (a monitor taken away, a smaller one)
    const bool prima = !mostrata_ && !e->spontaneous();
    const bool salvata = posizioneSalvata_;
    QRect libera;
    if (prima) {
        mostrata_ = true;
        if (QLayout *l = layout(); l && l->sizeConstraint() == QLayout::SetFixedSize)
            TitoloInteroNellaCornice(this);
        // sized before QDialog centres it; one placed by its own code keeps its centre
        if (!salvata && AreaLibera(this, libera)) {
            const QSize data = size();
            resize(DimensioneAdatta(this, libera, CorniceStimata(this)));
            if (testAttribute(Qt::WA_Moved) && size() != data)
                move(pos() - QPoint((width() - data.width()) / 2, (height() - data.height()) / 2));
        }
    }
    QDialog::showEvent(e);
    if (prima) {
        // one with no place of its own, stored or given by its code, is centred
        // by us, not left to the window manager's placement (a corner)
        const bool centrata = !salvata && !testAttribute(Qt::WA_Moved) && !parentWidget();
        setProperty(CentrataNelloSchermo, centrata);
        if (centrata)
            CentraCornice(this, CorniceStimata(this));
        // a stored place is judged by its client area until the real frame is
        // known, so that one left at the screen's edge stays where it was
        CollocaNelloSchermo(this, salvata ? QMargins() : CorniceStimata(this), !salvata);
        daCollocare_ = true;
    }
}

bool TFormCuravel::event(QEvent *e)
{
    const bool esito = QDialog::event(e);
    // the window manager has drawn its frame (seen at the first paint, or when
    // the manager moves or activates the window): the window placed again by it
    const QEvent::Type t = e->type();
    if (daCollocare_ && isVisible() &&
        (t == QEvent::Move || t == QEvent::Resize || t == QEvent::WindowActivate || t == QEvent::Paint)) {
        if (QWindow *w = windowHandle(); w && w->frameMargins().top() > 0) {
            daCollocare_ = false;
            if (property(CentrataNelloSchermo).toBool())
                CentraCornice(this, w->frameMargins());
            CollocaNelloSchermo(this, w->frameMargins(), !posizioneSalvata_);
        }
    } else if (t == QEvent::Resize && isVisible()) {
        // grown by its contents (another page, a longer list): brought back
        // whole into the free area when it would pass its edge
        QRect libera;
        if (QWindow *w = windowHandle(); w && w->frameMargins().top() > 0 && AreaLibera(this, libera) &&
                                         !libera.contains(geometry().marginsAdded(w->frameMargins())))
            CollocaNelloSchermo(this, w->frameMargins(), !posizioneSalvata_);
    }
    return esito;
}

} // namespace curavel
