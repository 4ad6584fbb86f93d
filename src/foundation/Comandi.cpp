#include "foundation/Comandi.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <exception>
#include <utility>

#include "foundation/FormCuravel.h"
#include "platform/Dialoghi.h"
#include "platform/DialoghiFinestre.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {
const QString Intestazione = QStringLiteral("Errore interno durante l'esecuzione del comando:\r\n");
// The window's attachments died with the connection (a server restarted, the
// network down): nothing of it works again until it is opened anew.
const QString CollegamentoPerso =
    QStringLiteral("Il collegamento con il server degli archivi si è interrotto (il server è stato riavviato o la "
                   "rete non risponde).\r\nChiudere questa finestra e riaprirla.");
const QString ModifichePerse = QStringLiteral("Le modifiche non salvate sono andate perse.");
// Set on a window once its connection was found lost; "in chiusura" while the
// wrapper closes it.
const char *const Perso = "curavelCollegamentoPerso";
const char *const InChiusura = "curavelChiusuraDopoCollegamentoPerso";

// The user's actions: the commands that one action runs (each slot of a
// signal, a signal that sets off another, a click's press and its release,
// what it queued or a timer ran in between) run under one number, so a loss
// said at one number is not said again at the same number. A timer's own
// command says nothing of the loss (EseguiComando). One input reaches the
// program's window, then its widget (a key its shortcuts first), each time
// with the input's time stamp: one action. A press moves the focus in
// between, so what leaving a field runs is the click's.
class ContaEventi : public QObject {
public:
    quint64 numero = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: // a key a shortcut takes reaches no filter as a press
        case QEvent::Wheel: {
            const quint64 ora = static_cast<QInputEvent *>(e)->timestamp();
            if (ora == 0 || ora != ultimo_)
                ++numero;
            ultimo_ = ora;
            break;
        }
        default: break;
        }
        return false;
    }

private:
    quint64 ultimo_ = 0;
};

quint64 numeroEvento()
{
    static ContaEventi *conta = nullptr;
    if (!conta && QCoreApplication::instance()) {
        conta = new ContaEventi;
        QCoreApplication::instance()->installEventFilter(conta);
    }
    return conta ? conta->numero : 0;
}

// The commands running now, one inside the other (a dialog's check inside
// the command that showed it), and whether the loss was said in them.
int g_profondita = 0;
bool g_dettoNelComando = false;
// The event at which a loss was last said.
bool g_detto = false;
quint64 g_eventoDetto = 0;
// The losses counted when the outermost command began; the wrapper's own box
// is shown while g_dicendo.
int g_persiAllInizio = 0;
bool g_dicendo = false;
// What the loss's box adds in this command (NotaSullaPerdita).
QString g_nota;
// A timer's command runs, begun at this event: what it runs at that event is its own.
bool g_timer = false;
quint64 g_eventoTimer = 0;

QString nota() { return g_nota.isEmpty() ? QString() : QStringLiteral("\r\n") + g_nota; }

bool dettoAQuestoEvento() { return g_detto && g_eventoDetto == numeroEvento(); }
bool giaDetto() { return g_dettoNelComando || dettoAQuestoEvento(); }

void dici(const QString &testo, QWidget *finestra)
{
    g_dicendo = true;
    MessageDlg(testo, TipoMsg::Error, mbOK, finestra);
    g_dicendo = false;
    g_dettoNelComando = true;
    g_detto = true;
    g_eventoDetto = numeroEvento(); // after the box, whose own events do not count
}

void segnaPerso(QWidget *finestra)
{
    if (finestra)
        finestra->setProperty(Perso, true);
}

struct Livello {
    Livello()
    {
        if (g_profondita++ == 0) {
            g_dettoNelComando = false;
            g_persiAllInizio = CollegamentiPersi();
            g_nota.clear();
        }
    }
    ~Livello() { --g_profondita; }
    Livello(const Livello &) = delete;
    Livello &operator=(const Livello &) = delete;
};
} // namespace

bool CollegamentoPersoIn(const QWidget *finestra) { return finestra && finestra->property(Perso).toBool(); }

void AvvisaModifichePerse(QWidget *finestra) { MessageDlg(ModifichePerse, TipoMsg::Warning, mbOK, finestra); }

NotaSullaPerdita::NotaSullaPerdita(QString nota)
    : nota_(std::move(nota)), persi_(CollegamentiPersi()), eccezioni_(std::uncaught_exceptions())
{
}

NotaSullaPerdita::~NotaSullaPerdita()
{
    // said only if the wrapper says the loss: another failure ignores it
    if (std::uncaught_exceptions() > eccezioni_ || CollegamentiPersi() != persi_)
        g_nota = nota_;
}

bool EseguiComando(QWidget *finestra, const std::function<void()> &comando, bool dalTimer)
{
    // a grid's or a frame's command is its window's: the window is the one lost
    finestra = finestra ? finestra->window() : nullptr;
    numeroEvento();
    // A routine that met the loss and told it in its own words ("Errore
    // interno...") would give a second box before the wrapper's: once the
    // command has met it, a box that only informs is not shown.
    static const bool silenzio = [] {
        ImpostaMessaggiTaciuti(
            [] { return g_profondita > 0 && !g_dicendo && CollegamentiPersi() != g_persiAllInizio; });
        return true;
    }();
    static_cast<void>(silenzio);
    const Livello livello;
    // nobody gave a timer's command, nor what it runs meanwhile (a grid's search)
    dalTimer = dalTimer || (g_timer && g_eventoTimer == numeroEvento());
    const bool timerPrima = std::exchange(g_timer, dalTimer);
    const quint64 eventoPrima = std::exchange(g_eventoTimer, numeroEvento());
    struct Ripristina {
        bool timer;
        quint64 evento;
        ~Ripristina()
        {
            g_timer = timer;
            g_eventoTimer = evento;
        }
    } ripristina{timerPrima, eventoPrima};
    // A command of a window whose connection died would find its lists
    // emptied and its locks gone, and end doing nothing. A user's command
    // says so again and closes the window, its edit given up; what runs
    // while it is hidden or going (focus leaving its fields, its other
    // frames following the same click) runs no more. A modal window that met
    // the loss inside the command that opened it closes at the user's next
    // action the same way.
    if (CollegamentoPersoIn(finestra)) {
        if (dalTimer || !finestra->isVisible() || finestra->property(InChiusura).toBool() || dettoAQuestoEvento())
            return false;
        auto *form = qobject_cast<TFormCuravel *>(finestra);
        const bool perse = form && form->AbbandonaModifiche();
        dici(perse ? CollegamentoPerso + "\r\n" + ModifichePerse : CollegamentoPerso, finestra);
        finestra->setProperty(InChiusura, true);
        finestra->close(); // a window that frees itself on closing goes later, not here
        finestra->setProperty(InChiusura, false);
        return false;
    }
    const int persi = CollegamentiPersi();
    // a loss that a routine inside swallowed (its error told in its own
    // words, or only logged) is found all the same; a window this command
    // closed (its close could not store its layout) needs no word
    auto perso = [&] {
        segnaPerso(finestra);
        if (!dalTimer && !giaDetto() && (!finestra || finestra->isVisible()))
            dici(CollegamentoPerso + nota(), finestra);
    };
    try {
        const CursoreOccupato occupato;
        comando();
        if (CollegamentiPersi() == persi)
            return true;
        perso();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile() || CollegamentiPersi() != persi)
            perso();
        else
            MessageDlg(Intestazione + e.Messaggio(), TipoMsg::Error, mbOK, finestra);
    } catch (const std::exception &e) {
        if (CollegamentiPersi() != persi)
            perso();
        else
            MessageDlg(Intestazione + QString::fromUtf8(e.what()), TipoMsg::Error, mbOK, finestra);
    }
    return false;
}

} // namespace curavel
