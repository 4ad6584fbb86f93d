/*
 * Puts message boxes, input boxes and modal windows on screen, or lets the most recently installed
 * CopioneDialoghi answer them instead. The simpler calls funnel into MessageDlg, casellaDiInput or
 * ExecModal, and each of these opens an AttesaUtente before it looks for a script. That wait and
 * CursoreOccupato share counters kept by wait level, so a box lifts the busy cursor of the work
 * around it and gives it back on closing. The counters have no lock: objects made off the
 * application's thread leave them alone. A script takes its expectations from the front of a queue
 * and records mismatches rather than stopping.
 */
#include "platform/Dialoghi.h"
#include "platform/CartellaBlocchi.h"
#include "platform/DialoghiFinestre.h"
#include "platform/DialogoFont.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace curavel {

namespace {
// Innermost script installed; null sends the dialogs to the screen.
CopioneDialoghi *g_copione = nullptr;
// May be empty, so it is tested before being called.
std::function<bool()> g_taciuti;

// The lock folder's refusal, in a box once the program has windows (or a
// test's script answers it); before that the database layer writes it out.
bool avvisoCartellaBlocchi(const QString &testo)
{
    QCoreApplication *app = QCoreApplication::instance();
    // A QMessageBox needs a QApplication: with none yet, or a plain QCoreApplication, only a
    // script can answer.
    if (!CopioneDialoghi::Attivo() && !(app && app->inherits("QApplication")))
        return false;
    MessageDlg(testo, TipoMsg::Error, mbOK);
    return true;
}
// Installs the handler during static initialisation, before any call from main; the comma only
// gives the constant a value.
[[maybe_unused]] const bool g_avvisoCartellaBlocchi = (AvvisoCartellaBlocchi() = avvisoCartellaBlocchi, true);

// For the screen only: a script is handed the text with its line ends unchanged.
QString testoVisibile(QString t)
{
    t.replace("\r\n", "\n");
    return t;
}

// With no active window either, the result is null and the box has no parent.
QWidget *genitore(QWidget *parent) { return parent ? parent : QApplication::activeWindow(); }

// A dialog at least as wide as its whole title needs, within its screen's free
// area: the window manager cuts a longer title in the middle.
void titoloIntero(QDialog *d)
{
    int larghezza = LarghezzaTitolo(d);
    if (const QScreen *s = (d->parentWidget() ? d->parentWidget()->window() : d)->screen())
        larghezza = std::min(larghezza, s->availableGeometry().width() - 20);
    // Nothing to do when the dialog is already wide enough; one whose maximum width is smaller
    // keeps its own size.
    if (d->minimumWidth() >= larghezza || d->maximumWidth() < larghezza)
        return;
    // an input box sets its own minimum width from its contents when shown:
    // the width goes to its field
    if (auto *box = qobject_cast<QInputDialog *>(d))
        if (auto *campo = box->findChild<QLineEdit *>()) {
            // The margins are taken off so that field and margins together make the width: 420
            // with margins of 9 and 9 leaves 402 for the field.
            const int margini = box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, box) +
                                box->style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, box);
            campo->setMinimumWidth(larghezza - margini);
        }
    d->setMinimumWidth(larghezza);
}

// While a box opened by a typed key is made ready, the keys given to the
// windows are kept for it (the clicks are dropped, as the box would): once the
// box is shown they would go to the window it blocks, and be lost.
class TastiInAttesa : public QObject {
public:
    // Installed on the application, the filter sees an event before the object it is meant for.
    TastiInAttesa() { QCoreApplication::instance()->installEventFilter(this); }
    ~TastiInAttesa() override { QCoreApplication::instance()->removeEventFilter(this); }
    TastiInAttesa(const TastiInAttesa &) = delete;
    TastiInAttesa &operator=(const TastiInAttesa &) = delete;

    // The keys queued so far, taken from the queue.
    void Raccogli() { QCoreApplication::processEvents(); }
    // Given to the box's field in their order.
    void Consegna(QWidget *campo)
    {
        // The filter must go first: it would otherwise catch the copies sent below, swallow them
        // and add them to tasti_ while the loop is walking it.
        QCoreApplication::instance()->removeEventFilter(this);
        for (const auto &t : tasti_) {
            QKeyEvent copia(t->type(), t->key(), t->modifiers(), t->text(), t->isAutoRepeat(), t->count());
            QCoreApplication::sendEvent(campo, &copia);
        }
        tasti_.clear();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Copied because Qt's event does not outlive its delivery, while the keys are handed
            // over later.
            const auto *k = static_cast<QKeyEvent *>(e);
            tasti_.push_back(std::make_unique<QKeyEvent>(k->type(), k->key(), k->modifiers(), k->text(),
                                                         k->isAutoRepeat(), k->count()));
            // Stopping the key at the first object it is offered to also keeps it from being
            // recorded again further along its way.
            return true;
        }
        case QEvent::ShortcutOverride:
            // taken as a key, not as a window's shortcut
            e->accept();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu: return true;
        default: return false;
        }
    }

private:
    std::vector<std::unique_ptr<QKeyEvent>> tasti_;
};

// With digitato the field starts from that text instead of valore; valore is written only on
// confirmation, so a cancelled box leaves it as it was.
bool casellaDiInput(const QString &titolo, const QString &prompt, QString &valore, QWidget *parent,
                    const std::optional<QString> &digitato)
{
    const AttesaUtente utente;
    if (auto *c = CopioneDialoghi::Attivo())
        return c->RispondiInput(prompt, valore);
    // Declared before the box, so it is destroyed after it, and the lambda that refers to it
    // cannot outlive it. The filter stays on until Consegna, catching keys that arrive while the
    // box is being built.
    std::optional<TastiInAttesa> tasti;
    if (digitato) {
        tasti.emplace();
        tasti->Raccogli();
    }
    QInputDialog d(genitore(parent));
    d.setWindowTitle(titolo);
    d.setLabelText(testoVisibile(prompt));
    d.setTextValue(digitato ? *digitato : valore);
    titoloIntero(&d);
    if (tasti)
        // once shown (which selects the whole text): the typed key stays, the
        // keys that followed it are typed after it
        QTimer::singleShot(0, &d, [&] {
            // Moves to the end and drops the selection: with "a" typed and "b", "c" waiting the
            // field becomes "abc", while with the text still selected "b" would replace "a".
            QLineEdit *campo = d.findChild<QLineEdit *>();
            campo->end(false);
            tasti->Consegna(campo);
        });
    if (d.exec() != QDialog::Accepted)
        return false;
    valore = d.textValue();
    return true;
}

// The busy cursor's holders, by the number of the user's waits open when each
// was made, and the user's waits now open, on the application's thread: work
// begun inside a modal window shows the cursor, the work around it does not.
std::map<int, int> g_occupati;
// The level each holder was counted under, since g_attesaUtente may have changed by the time it is
// destroyed.
std::map<const CursoreOccupato *, int> g_livelli;
int g_attesaUtente = 0;
// Whether our own override is in place, so that each set is paired with one restore.
bool g_cursoreMostrato = false;

// Looks at the current level only. Work at level 0 gives {0:1} and a cursor; a box raises the
// level to 1, where nothing is counted, and the cursor goes; work started inside the box gives
// {0:1, 1:1} and it returns.
int occupatiOra()
{
    const auto it = g_occupati.find(g_attesaUtente);
    return it == g_occupati.end() ? 0 : it->second;
}

bool threadApplicazione()
{
    // With no application the cast gives null and thread() is not reached.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void aggiornaCursore()
{
    const bool voluto = occupatiOra() > 0;
    // Qt keeps override cursors on a stack, so acting only on a change holds ours to a single
    // entry however many holders there are.
    if (voluto == g_cursoreMostrato)
        return;
    if (voluto)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    g_cursoreMostrato = voluto;
}
} // namespace

// The thread is judged once, so the destructor undoes exactly what the constructor did.
CursoreOccupato::CursoreOccupato() : attivo_(threadApplicazione())
{
    if (!attivo_)
        return;
    g_livelli[this] = g_attesaUtente;
    ++g_occupati[g_attesaUtente];
    aggiornaCursore();
}

CursoreOccupato::~CursoreOccupato()
{
    if (!attivo_)
        return;
    const auto it = g_livelli.find(this);
    const int livello = it->second;
    g_livelli.erase(it);
    // Empty levels are removed, leaving in the map only those with live holders.
    if (--g_occupati[livello] == 0)
        g_occupati.erase(livello);
    aggiornaCursore();
}

bool CursoreOccupato::Mostrato() { return g_cursoreMostrato; }

AttesaUtente::AttesaUtente() : attivo_(threadApplicazione())
{
    if (!attivo_)
        return;
    // Opens a new level; holders made before it stay counted under theirs.
    ++g_attesaUtente;
    aggiornaCursore();
}

AttesaUtente::~AttesaUtente()
{
    if (!attivo_)
        return;
    --g_attesaUtente;
    // Read after the decrement, so it tells whether the level returned to has work in progress.
    const bool riprende = occupatiOra() > 0;
    aggiornaCursore();
    // the work goes on: the windows the box covered are painted again first,
    // or the box stays on screen until the work ends; painted, not given
    // their events, which would run the window's handlers in mid-command
    if (riprende)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->repaint();
}

// Replaces the previous function; an empty one ends the muting.
void ImpostaMessaggiTaciuti(std::function<bool()> taciuti) { g_taciuti = std::move(taciuti); }

int MessageDlg(const QString &testo, TipoMsg tipo, unsigned pulsanti, QWidget *parent)
{
    // Comes before the script too, so a muted box is not recorded as shown. Confirmations and
    // boxes with other buttons are excluded, because their answer decides something.
    if (pulsanti == mbOK && tipo != TipoMsg::Confirmation && g_taciuti && g_taciuti())
        return mrOk;
    const AttesaUtente utente;
    if (auto *c = CopioneDialoghi::Attivo())
        return c->RispondiMessaggio(testo, pulsanti);

    QMessageBox box(genitore(parent));
    switch (tipo) {
    case TipoMsg::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle("Attenzione");
        break;
    case TipoMsg::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle("Errore");
        break;
    case TipoMsg::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle("Informazione");
        break;
    case TipoMsg::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle("Conferma");
        break;
    case TipoMsg::Custom: box.setWindowTitle(QApplication::applicationName()); break;
    }
    box.setText(testoVisibile(testo));
    // Buttons are added in the order of these rows, whatever the order of the flags.
    struct {
        unsigned b;
        const char *t;
        int r;
        QMessageBox::ButtonRole ruolo;
    } tab[] = {{mbYes, "&Sì", mrYes, QMessageBox::YesRole},
               {mbNo, "&No", mrNo, QMessageBox::NoRole},
               {mbOK, "OK", mrOk, QMessageBox::AcceptRole},
               {mbCancel, "Annulla", mrCancel, QMessageBox::RejectRole},
               {mbAbort, "&Interrompi", mrAbort, QMessageBox::RejectRole},
               {mbRetry, "&Riprova", mrRetry, QMessageBox::AcceptRole},
               {mbIgnore, "I&gnora", mrIgnore, QMessageBox::AcceptRole}};
    std::vector<std::pair<QAbstractButton *, int>> mappa;
    // Yes, No and default No make 1 + 2 + 128 = 131: only the mbYes and mbNo rows match, and No
    // becomes the default.
    for (auto &e : tab)
        if (pulsanti & e.b) {
            mappa.emplace_back(box.addButton(QString::fromUtf8(e.t), e.ruolo), e.r);
            if (e.b == mbNo && (pulsanti & mbPredefinitoNo))
                box.setDefaultButton(static_cast<QPushButton *>(mappa.back().first));
        }
    // Reached when no row matches, as with 0 or mbPredefinitoNo alone; the box still needs a way
    // out.
    if (mappa.empty())
        mappa.emplace_back(box.addButton("OK", QMessageBox::AcceptRole), mrOk);
    box.exec();
    for (auto &[b, r] : mappa)
        if (box.clickedButton() == b)
            return r;
    // When none of our buttons is reported as clicked, the refusing answer is given: mbYesNo
    // yields mrNo, mbOK alone yields mrCancel.
    return (pulsanti & mbCancel) ? mrCancel : (pulsanti & mbNo) ? mrNo : mrCancel;
}

void MostraSegnalazione(const std::optional<Segnalazione> &s, QWidget *parent)
{
    if (!s)
        return;
    // Any kind other than Errore and Avviso is shown as information.
    const TipoMsg tipo = s->genere == Segnalazione::Genere::Errore   ? TipoMsg::Error
                         : s->genere == Segnalazione::Genere::Avviso ? TipoMsg::Warning
                                                                     : TipoMsg::Information;
    MessageDlg(s->testo, tipo, mbOK, parent);
}

// Being OK only and not a confirmation, this box too can be muted.
void ShowMessage(const QString &testo, QWidget *parent) { MessageDlg(testo, TipoMsg::Custom, mbOK, parent); }

bool InputQuery(const QString &titolo, const QString &prompt, QString &valore, QWidget *parent)
{
    return casellaDiInput(titolo, prompt, valore, parent, std::nullopt);
}

bool InputQueryDigitata(const QString &titolo, const QString &prompt, const QString &digitato, QString &valore,
                        QWidget *parent)
{
    return casellaDiInput(titolo, prompt, valore, parent, digitato);
}

int ExecModal(QDialog *dlg)
{
    // Covers the scripted run as well, so work done by the script's action counts at the inner
    // level.
    const AttesaUtente utente;
    titoloIntero(dlg);
    if (auto *c = CopioneDialoghi::Attivo())
        return c->RispondiModale(dlg);
    return dlg->exec();
}

int LarghezzaTitolo(const QWidget *finestra)
{
    // the window manager writes the title in a bold face about the program's size
    QFont carattere = QApplication::font();
    carattere.setBold(true);
    // the window's icon on the left, three buttons on the right, and their gaps
    const int decorazioni = 120;
    // A title 300 pixels wide asks for 420.
    return QFontMetrics(carattere).horizontalAdvance(finestra->windowTitle()) + decorazioni;
}

bool ScegliFont(QFont &font, const QString &nome, QWidget *parent)
{
    QFontDialog d(genitore(parent));
    // The name by which a script recognises this window.
    d.setObjectName(nome);
    d.setOption(QFontDialog::DontUseNativeDialog);
    d.setCurrentFont(font);
    // mrOk has the value of QDialog::Accepted, so the comparison holds for Qt's own dialogs; on
    // any other result font is untouched.
    if (ExecModal(&d) != mrOk)
        return false;
    font = d.currentFont();
    return true;
}

// ---- script ----

CopioneDialoghi::CopioneDialoghi() : precedente_(g_copione) { g_copione = this; }
// Scripts nest, so they must be destroyed in the reverse order of their creation, or g_copione
// would point to the wrong one.
CopioneDialoghi::~CopioneDialoghi() { g_copione = precedente_; }
CopioneDialoghi *CopioneDialoghi::Attivo() { return g_copione; }

CopioneDialoghi &CopioneDialoghi::Messaggio(const QString &testo, int risposta, std::function<void()> mentre)
{
    Atteso a;
    a.genere = Atteso::Messaggio;
    a.testo = testo;
    a.risposta = risposta;
    a.mentre = std::move(mentre);
    attesi_.push_back(a);
    return *this;
}

// Matches when the shown text contains parte, where Messaggio wants it identical.
CopioneDialoghi &CopioneDialoghi::MessaggioCon(const QString &parte, int risposta)
{
    Atteso a;
    a.genere = Atteso::Messaggio;
    a.testo = parte;
    a.parziale = true;
    a.risposta = risposta;
    attesi_.push_back(a);
    return *this;
}

CopioneDialoghi &CopioneDialoghi::Input(const QString &prompt, const QString &valore, bool conferma)
{
    Atteso a;
    a.genere = Atteso::Input;
    a.testo = prompt;
    a.valore = valore;
    // Input has no answer of its own kind: mrOk stands for confirmed, and RispondiInput treats
    // anything else as cancelled.
    a.risposta = conferma ? mrOk : mrCancel;
    attesi_.push_back(a);
    return *this;
}

CopioneDialoghi &CopioneDialoghi::Modale(const QString &nomeOggetto, std::function<int(QDialog *)> azione)
{
    Atteso a;
    a.genere = Atteso::Modale;
    a.testo = nomeOggetto;
    a.azione = std::move(azione);
    attesi_.push_back(a);
    return *this;
}

CopioneDialoghi &CopioneDialoghi::Inattesi(std::function<int(const QString &, unsigned)> messaggio,
                                           std::function<int(QDialog *)> modale)
{
    messaggioInatteso_ = std::move(messaggio);
    modaleInattesa_ = std::move(modale);
    return *this;
}

// Works on a copy and consumes nothing; called midway, it also lists the expectations still
// waiting their turn.
QStringList CopioneDialoghi::Errori() const
{
    QStringList e = errori_;
    for (const auto &a : attesi_)
        e << QStringLiteral("dialogo atteso e mai mostrato: ") + a.testo;
    return e;
}

// The script stays installed and keeps its handlers for unexpected dialogs.
void CopioneDialoghi::Azzera()
{
    attesi_.clear();
    mostrati_.clear();
    errori_.clear();
}

int CopioneDialoghi::RispondiMessaggio(const QString &testo, unsigned pulsanti)
{
    mostrati_ << testo;
    // An expectation of another kind stays at the front: it can still be met by a later dialog,
    // and Errori reports it if it is not.
    if (attesi_.empty() || attesi_.front().genere != Atteso::Messaggio) {
        errori_ << QStringLiteral("messaggio inatteso: ") + testo;
        return messaggioInatteso_ ? messaggioInatteso_(testo, pulsanti) : mrCancel;
    }
    // Copied and removed before mentre runs, since that may show another dialog, which must find
    // the next expectation in front.
    Atteso a = attesi_.front();
    attesi_.pop_front();
    const bool ok = a.parziale ? testo.contains(a.testo) : testo == a.testo;
    // A different text is recorded, yet the planned answer is still given, so the test goes on.
    if (!ok)
        errori_ << QStringLiteral("messaggio diverso: atteso «%1», mostrato «%2»").arg(a.testo, testo);
    if (a.mentre)
        a.mentre();
    return a.risposta;
}

bool CopioneDialoghi::RispondiInput(const QString &prompt, QString &valore)
{
    mostrati_ << prompt;
    if (attesi_.empty() || attesi_.front().genere != Atteso::Input) {
        errori_ << QStringLiteral("input inatteso: ") + prompt;
        return false;
    }
    Atteso a = attesi_.front();
    attesi_.pop_front();
    // The prompt needs only to contain the expected text, unlike a message added with Messaggio.
    if (!prompt.contains(a.testo))
        errori_ << QStringLiteral("input diverso: atteso «%1», mostrato «%2»").arg(a.testo, prompt);
    if (a.risposta != mrOk)
        return false;
    valore = a.valore;
    return true;
}

int CopioneDialoghi::RispondiModale(QDialog *dlg)
{
    const QString nome = dlg->objectName();
    mostrati_ << nome;
    if (attesi_.empty() || attesi_.front().genere != Atteso::Modale) {
        errori_ << QStringLiteral("finestra modale inattesa: ") + nome;
        return modaleInattesa_ ? modaleInattesa_(dlg) : mrCancel;
    }
    Atteso a = attesi_.front();
    attesi_.pop_front();
    if (nome != a.testo)
        errori_ << QStringLiteral("finestra modale diversa: attesa «%1», mostrata «%2»").arg(a.testo, nome);
    // Without an action the window counts as cancelled; with one, its return value becomes
    // ExecModal's result.
    return a.azione ? a.azione(dlg) : mrCancel;
}

} // namespace curavel
