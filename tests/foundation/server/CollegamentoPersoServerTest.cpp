// The archives' server stops under open windows: whatever layer meets the
// lost connection, the window says it once per command (never as an internal
// error, never a cascade of boxes), its next command closes it, an edit in
// progress is given up and said so, nothing is half-written; the server
// started again, every entry opens and works.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "ServerFirebird.h"
#include "VociFinestre.h"
#include "foundation/Comandi.h"
#include "foundation/Decodifiche.h"
#include "foundation/FormCuravel.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "patients/ClientiForm.h"
#include "patients/FrameClientiPagina1Edit1.h"
#include "patients/FrameClientiPagina1Edit2.h"
#include "platform/Formati.h"
#include "query/ApriQuery.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Perso = QStringLiteral("Il collegamento con il server degli archivi si è interrotto (il server è "
                                     "stato riavviato o la rete non risponde).\r\nChiudere questa finestra e "
                                     "riaprirla.");
const QString Perse = QStringLiteral("Le modifiche non salvate sono andate perse.");

// The entries that refuse to open on the demo installation's settings (said
// once at the opening): they have no window to sweep.
const QStringList VociSenzaFinestraSulDemo = {"ShowRegBrimoFormX", "ShowPrestConsFormX", "ShowImpProfFormX"};

// The entries whose window begins an edit of a record of the demo's (the
// agenda turns to its second page).
const QStringList VociConModificaSulDemo = {
    "ShowAgendaFormX",     "ShowClientiFormX",     "ShowColoriFormX",  "ShowFatture2FormX", "ShowFatture3FormX",
    "ShowFattureFormX",    "ShowFattureProfFormX", "ShowFrasiFormX",   "ShowMacchinFormX",  "ShowPersoneFormX",
    "ShowPreFattureFormX", "ShowPrestStdFormX",    "ShowProfAppFormX", "ShowProfessFormX",  "ShowRefertiFormX",
    "ShowRichiamiFormX",   "ShowStanzeFormX",      "ShowTerapieFormX"};

std::vector<TFormCuravel *> FinestreAperte()
{
    std::vector<TFormCuravel *> aperte;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormCuravel *>(w); f && f->isVisible())
            aperte.push_back(f);
    return aperte;
}

QPushButton *PulsanteAttivo(QWidget *finestra, const std::vector<const char *> &nomi)
{
    for (const char *nome : nomi)
        for (QPushButton *b : finestra->findChildren<QPushButton *>(QString::fromLatin1(nome)))
            if (b->isVisible() && b->isEnabled())
                return b;
    return nullptr;
}

// A click as the operator's reaches the program's window first, then the
// widget under the pointer (a press moves the focus in between), both with
// the click's time stamp; nothing else runs meanwhile. One on a widget
// covered where it is clicked goes to the widget.
void Clic(QWidget *w)
{
    const QPoint punto = w->rect().center();
    QWidget *finestra = w->window();
    const QPoint nellaFinestra = w->mapTo(finestra, punto);
    QWidget *sotto = finestra->childAt(nellaFinestra);
    finestra->activateWindow();
    QWindow *handle = finestra->windowHandle();
    if (!handle || !(sotto == w || w->isAncestorOf(sotto))) {
        QTest::mouseClick(w, Qt::LeftButton, {}, punto);
        return;
    }
    const QPointer<QWindow> h = handle;
    for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        if (!h)
            return;
        QTest::lastMouseTimestamp += 1;
        const bool premuto = tipo == QEvent::MouseButtonPress;
        QMouseEvent e(tipo, QPointF(nellaFinestra), h->mapToGlobal(QPointF(nellaFinestra)), Qt::LeftButton,
                      premuto ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        e.setTimestamp(ulong(QTest::lastMouseTimestamp));
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::sendEvent(h, &e);
    }
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

// The commands of one window as the operator gives them: each visible, enabled
// button of its own (those that close it last), then each F-key on the field
// that has the focus and on each list. A command is named by what the
// operator presses.
struct ComandoFinestra {
    QString nome;
    std::function<bool(QWidget *)> dai; // false when the command is no longer there to give
    bool tasto = false;                 // a key the window may not take at all
    bool voce = false;                  // an item of a popup menu
    bool si = false;                    // its questions answered yes (else no, or cancel)
};

// A button whose click runs nothing, or a field's caption, is no command.
struct PulsanteSpiato : QPushButton {
    using QObject::receivers;
};
bool UnComando(QPushButton *b)
{
    return !b->property("didascalia").toBool() &&
           static_cast<PulsanteSpiato *>(b)->receivers(SIGNAL(clicked(bool))) > 0;
}

struct VoceSpiata : QAction {
    using QObject::receivers;
};
bool UnaVoce(QAction *a)
{
    return !a->isSeparator() && !a->menu() && static_cast<VoceSpiata *>(a)->receivers(SIGNAL(triggered(bool))) > 0;
}

bool PulsanteDiChiusura(const QPushButton *b)
{
    const QString n = b->objectName() + ' ' + b->text();
    return n.contains(QStringLiteral("Chiudi"), Qt::CaseInsensitive) ||
           n.contains(QStringLiteral("Esci"), Qt::CaseInsensitive);
}

std::vector<ComandoFinestra> ComandiDi(QWidget *finestra)
{
    std::vector<ComandoFinestra> comandi, chiusura;
    int n = 0;
    for (QPushButton *b : finestra->findChildren<QPushButton *>()) {
        ++n;
        if (b->window() != finestra || !b->isVisible() || !b->isEnabled() || !UnComando(b))
            continue;
        const QString nome =
            b->objectName().isEmpty() ? QStringLiteral("pulsante %1 \"%2\"").arg(n).arg(b->text()) : b->objectName();
        QPointer<QPushButton> p = b;
        ComandoFinestra c{nome, [p](QWidget *) {
                              if (!p || !p->isVisible() || !p->isEnabled())
                                  return false;
                              Clic(p);
                              return true;
                          }};
        (PulsanteDiChiusura(b) ? chiusura : comandi).push_back(std::move(c));
    }
    // each item of the window's popup menus, as it stands once its menu is about to show
    for (QMenu *m : finestra->findChildren<QMenu *>()) {
        if (!m->parentWidget() || m->parentWidget()->window() != finestra)
            continue;
        for (QAction *a : m->actions()) {
            if (!UnaVoce(a))
                continue;
            const QString nome = QStringLiteral("voce %1/%2")
                                     .arg(m->objectName(), a->objectName().isEmpty() ? a->text() : a->objectName());
            QPointer<QMenu> pm = m;
            QPointer<QAction> pa = a;
            // the menu shown, and the item clicked, as the operator chooses it
            comandi.push_back({nome,
                               [pm, pa](QWidget *f) {
                                   // a list disabled in an edit shows no menu
                                   if (!pm || !pa || !f->isVisible() || !pm->parentWidget()->isVisible() ||
                                       !pm->parentWidget()->isEnabled())
                                       return false;
                                   f->activateWindow();
                                   pm->popup(f->mapToGlobal(QPoint(10, 10)));
                                   if (!f->isVisible()) { // showing it met the loss
                                       if (pm)
                                           pm->close();
                                       return true;
                                   }
                                   if (!pm || !pa || !pm->isVisible() || !pa->isVisible() || !pa->isEnabled()) {
                                       if (pm)
                                           pm->close();
                                       return false;
                                   }
                                   QTest::mouseClick(pm, Qt::LeftButton, {}, pm->actionGeometry(pa).center());
                                   if (pm && pm->isVisible())
                                       pm->close();
                                   return true;
                               },
                               false, true});
        }
    }
    std::vector<QPointer<QWidget>> bersagli{finestra->focusWidget() ? finestra->focusWidget() : finestra};
    for (QAbstractItemView *v : finestra->findChildren<QAbstractItemView *>())
        if (v->window() == finestra && v->isVisible() && v != bersagli.front())
            bersagli.emplace_back(v);
    for (const QPointer<QWidget> &w : bersagli)
        for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
            comandi.push_back({QStringLiteral("F%1 su %2")
                                   .arg(k - Qt::Key_F1 + 1)
                                   .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                  : w->objectName()),
                               [w, k](QWidget *f) {
                                   if (!w || !w->isVisible())
                                       return false;
                                   f->activateWindow();
                                   w->setFocus();
                                   QTest::keyClick(w, Qt::Key(k));
                                   return true;
                               },
                               true});
    comandi.insert(comandi.end(), chiusura.begin(), chiusura.end());
    return comandi;
}

// One command after the loss, as it went: the boxes it showed, whether an
// earlier command of the window had met the loss, whether this one met it,
// and whether the window is still open after it.
struct EsitoComando {
    QStringList messaggi;
    bool persoPrima = false;
    bool persoOra = false;
    bool aperta = true;
    bool tasto = false;
    bool dettoInModale = false;
    bool modale = false;
};

// The engine's own words of a server gone, which no box may show.
bool TestoDelMotore(const QString &m)
{
    for (const char *t : {"network request", "establish a connection", "reading data from the connection",
                          "writing data to the connection", "connection lost", "connection shutdown"})
        if (m.contains(QLatin1String(t), Qt::CaseInsensitive))
            return true;
    return false;
}

// The loss's box, with what the command's work left (an edit given up, a
// save's first unit kept).
bool BoxDellaPerdita(const QString &m) { return m == Perso || m.startsWith(Perso + "\r\n"); }

// What is wrong with one command's outcome; empty when nothing is. A command
// that met the loss, or came after it, says the loss exactly once (one that
// closed its window on meeting it may say nothing, one whose modal window
// said it says no more); one that reached no
// database may refuse with its own check, once. A key after the loss that
// meets nothing may be no command of the window; a button always is one, but
// for the one that closes a modal window without reaching the archive.
// The engine's words are never shown.
QString Giudica(const EsitoComando &e)
{
    const qsizetype n = e.messaggi.size();
    const bool dopo = e.persoPrima || e.persoOra;
    QStringList guasti;
    for (const QString &m : e.messaggi)
        if (TestoDelMotore(m))
            guasti << QStringLiteral("il testo del motore: ") + m;
    if (n > 1)
        guasti << QStringLiteral("%1 messaggi invece di uno: ").arg(n) + e.messaggi.join(QStringLiteral(" | "));
    if (n == 0 && !e.dettoInModale &&
        ((e.persoOra && e.aperta) || (e.persoPrima && !e.tasto && !(e.modale && !e.aperta && !e.persoOra))))
        guasti << QStringLiteral("nessun messaggio dopo la perdita del collegamento");
    if (dopo && n == 1 && !BoxDellaPerdita(e.messaggi.front()))
        guasti << QStringLiteral("un messaggio che non dice la perdita del collegamento: ") + e.messaggi.front();
    return guasti.join(QStringLiteral("; "));
}

// A window of a test's own, freed when closed, with one button.
QWidget *FinestraConPulsante(const QString &testo, QPushButton *&pulsante)
{
    auto *w = new QWidget;
    w->setAttribute(Qt::WA_DeleteOnClose);
    pulsante = new QPushButton(testo, w);
    return w;
}

// The tables whose rows changed, with their counts before and after.
QStringList Cambiate(const std::map<QString, int> &prima, const std::map<QString, int> &dopo)
{
    QStringList cambiate;
    for (const auto &[tabella, n] : dopo)
        if (auto p = prima.find(tabella); p == prima.end() || p->second != n)
            cambiate << QStringLiteral("%1: %2 -> %3").arg(tabella).arg(p == prima.end() ? -1 : p->second).arg(n);
    return cambiate;
}

// A menu or a window the dialogs service does not show, closed as soon as it
// shows, so that no command waits on it.
class ChiudiImprevisti {
public:
    ChiudiImprevisti()
    {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            for (QWidget *w : {QApplication::activePopupWidget(), QApplication::activeModalWidget()})
                if (w)
                    w->close();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// What one command showed besides its boxes: a question, and the loss said
// in a modal window it opened.
struct Risposte {
    bool domanda = false;
    QStringList domandePrima; // the questions asked before the command met the loss
    bool dettoInModale = false;
};
// Gives one command (with its questions answered yes, or no) and answers the
// messages it showed.
using DaiComando = std::function<QStringList(const std::function<void()> &, bool si, Risposte &)>;

// A command that asked a question is given again, its questions answered
// yes: "?" and its name, in fatti, mark it.
std::vector<ComandoFinestra> ComandiConRisposte(QWidget *finestra, const std::set<QString> &fatti)
{
    std::vector<ComandoFinestra> comandi = ComandiDi(finestra);
    const size_t n = comandi.size();
    for (size_t i = 0; i < n; ++i)
        if (fatti.count('?' + comandi[i].nome)) {
            ComandoFinestra si = comandi[i];
            si.nome += QStringLiteral(" (sì)");
            si.si = true;
            comandi.push_back(std::move(si));
        }
    return comandi;
}

// One window's commands after the loss: first those not given in an earlier
// round (fatti names those), then the window's commands as it then stands,
// twice over, until the window is gone. The faults found, each named by its
// command.
QStringList Spazza(QWidget *finestra, std::set<QString> &fatti, const DaiComando &comando, bool modale = false)
{
    QPointer<QWidget> f = finestra;
    QStringList guasti;
    bool perso = false;
    // the commands of the window as it stands: a page turned shows others
    for (int giro = 0; giro < 3 && f && f->isVisible(); ++giro) {
        std::vector<ComandoFinestra> comandi = ComandiConRisposte(f, fatti);
        if (giro == 0)
            std::stable_partition(comandi.begin(), comandi.end(),
                                  [&fatti](const ComandoFinestra &c) { return !fatti.count(c.nome); });
        for (const ComandoFinestra &c : comandi) {
            if (!f || !f->isVisible())
                break;
            const int persi = CollegamentiPersi();
            bool dato = false;
            Risposte r;
            EsitoComando e;
            e.persoPrima = perso;
            e.tasto = c.tasto;
            e.modale = modale;
            e.messaggi = comando([&] { dato = c.dai(f); }, c.si, r);
            // a question answered before the loss is the command's own
            for (const QString &d : r.domandePrima)
                e.messaggi.removeOne(d);
            e.dettoInModale = r.dettoInModale;
            if (!dato)
                continue;
            if (!perso)
                fatti.insert(c.nome);
            if (r.domanda && !c.si)
                fatti.insert('?' + c.nome);
            e.persoOra = CollegamentiPersi() != persi;
            e.aperta = f && f->isVisible();
            if (const QString g = Giudica(e); !g.isEmpty())
                guasti << c.nome + ": " + g;
            perso = perso || e.persoOra;
        }
    }
    if (f && f->isVisible())
        guasti << QStringLiteral("resta aperta dopo i suoi comandi");
    return guasti;
}

// The names of the window's commands not given yet. Its popup menus' items
// are given in the rounds its other commands ask for, first after the loss
// when their turn comes, but ask for no round of their own: the agenda's
// alone would ask for forty.
QStringList DaDare(QWidget *finestra, const std::set<QString> &fatti)
{
    QStringList restano;
    for (const ComandoFinestra &c : ComandiConRisposte(finestra, fatti))
        if (!fatti.count(c.nome) && !c.voce)
            restano << c.nome;
    return restano;
}

// A server of the test's own, which it stops and starts again on its port.
class CollegamentoPerso : public ConServer {
protected:
    QTemporaryDir cartella{QDir::tempPath() + "/curavel-perso-XXXXXX"};
    ServerPrivato proprio;
    Installazione inst;
    QString professionista;

    void SetUp() override
    {
        ConServer::SetUp();
        if (IsSkipped())
            return;
        proprio = AvviaServer(cartella.path(), PasswordAmministratore(), QCoreApplication::applicationPid(),
                              UtenteServer(), PasswordServer());
        inst.CaricaDemo();
        professionista = LeggiValore(inst.archivio, "SELECT FIRST 1 CODICE FROM PROFESS ORDER BY CODICE").toString();
        NominaServer(inst.host + "user/", proprio.Nome());
        NominaServer(inst.host + "dati/", proprio.Nome());
        FormatiLibreria().ImpostaFormatiLibreria();
    }
    void TearDown() override
    {
        for (TFormCuravel *f : FinestreAperte())
            f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        if (proprio.pid > 0) {
            EXPECT_TRUE(FermaServer(proprio));
        }
        ConServer::TearDown();
    }
    void ferma() { ASSERT_TRUE(FermaServer(proprio)); }
    void riavvia()
    {
        proprio = AvviaServer(cartella.path(), PasswordAmministratore(), QCoreApplication::applicationPid(),
                              UtenteServer(), PasswordServer(), proprio.porta);
    }
    // An attachment of the test's own to the archive, through its server.
    void attacca(IBDatabase &db)
    {
        db.DatabaseName = proprio.NomeDatabase(inst.archivio);
        db.Params = {"user_name=" + UtenteServer(), "password=" + PasswordServer()};
        db.Open();
    }
    static void leggiSu(IBDatabase &db)
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT 1 FROM RDB$DATABASE"};
        q.Open();
        q.Close();
        tr.Commit();
    }
    static void chiudiDopoLaPerdita(IBDatabase &db)
    {
        try {
            db.Close();
        } catch (const IBError &) {
            // the attachment died with the server: closing it only frees it
        }
    }
    std::map<QString, int> righe()
    {
        // every table's rows, read through the test's own server
        IBDatabase db;
        attacca(db);
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0 AND RDB$VIEW_BLR IS NULL"};
        QStringList conta;
        for (q.Open(); !q.Eof(); q.Next())
            conta << "SELECT CAST('" + q.Fields(0).AsString() + "' AS VARCHAR(63)), COUNT(*) FROM \"" +
                         q.Fields(0).AsString() + "\"";
        q.Close();
        std::map<QString, int> r;
        q.SQL = {conta.join(" UNION ALL ")};
        for (q.Open(); !q.Eof(); q.Next())
            r[q.Fields(0).AsString()] = q.Fields(1).AsInteger();
        q.Close();
        tr.Commit();
        return r;
    }
    // The windows an entry opened. One that refuses on the demo's settings
    // opens nothing, said once; the professionals' invoices ask whose first.
    std::vector<TFormCuravel *> apri(const VoceFinestra &v)
    {
        const std::vector<TFormCuravel *> aperte = FinestreAperte();
        {
            CopioneDialoghi apertura;
            apertura.Modale("SelPrFtForm", [this](QDialog *d) {
                d->findChild<QLineEdit *>("EditCodiceProfessionista")->setText(professionista);
                return int(mrOk);
            });
            EXPECT_EQ(v.voce(1, 7), 0);
            EXPECT_LE(apertura.Mostrati().size(), 1) << apertura.Mostrati().join(" | ").toStdString();
        }
        std::vector<TFormCuravel *> nuove;
        for (TFormCuravel *f : FinestreAperte())
            if (std::find(aperte.begin(), aperte.end(), f) == aperte.end())
                nuove.push_back(f);
        return nuove;
    }
    // One command, as the operator gives it: the messages it showed (the
    // scripted answers of a code's prompt and of questions aside).
    QStringList comando(const std::function<void()> &azione)
    {
        Risposte r;
        return comando(azione, false, r);
    }
    // A question answered yes (or OK) when si, else cancelled, or no; a modal
    // window swept in a sweep, else cancelled.
    QStringList comando(const std::function<void()> &azione, bool si, Risposte &r)
    {
        CopioneDialoghi libero;
        libero.Input(QString(), QStringLiteral("9"));
        libero.Inattesi(
            [si, &r, persi = CollegamentiPersi()](const QString &testo, unsigned pulsanti) {
                const unsigned scelte = pulsanti & (mbYes | mbNo | mbOK | mbCancel);
                if ((scelte & (scelte - 1)) != 0) {
                    r.domanda = true;
                    if (CollegamentiPersi() == persi)
                        r.domandePrima << testo;
                }
                if (si && (pulsanti & (mbYes | mbOK)))
                    return int(pulsanti & mbYes ? mrYes : mrOk);
                return int(pulsanti & mbCancel ? mrCancel : pulsanti & mbNo ? mrNo : mrOk);
            },
            [this, &r](QDialog *d) { return spazzaModale(d, r); });
        const QWidgetList prima = QApplication::topLevelWidgets();
        {
            const ChiudiImprevisti imprevisti;
            azione();
        }
        QStringList messaggi;
        for (const QString &e : libero.Errori())
            if (e.startsWith(QStringLiteral("messaggio inatteso: ")))
                messaggi << e.mid(20);
        perditeDette += int(std::count_if(messaggi.begin(), messaggi.end(), BoxDellaPerdita));
        // a window of the program that the command opened is swept in its
        // turn (aperteDaComandi); any other goes, whatever it says
        CopioneDialoghi altrove;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !prima.contains(w) && !qobject_cast<QMenu *>(w)) {
                if (tieniAperte && qobject_cast<TFormCuravel *>(w) && !w->isModal())
                    aperteDaComandi.emplace_back(w);
                else
                    w->close();
            }
        libero.Azzera();
        return messaggi;
    }
    bool tieniAperte = false;
    std::vector<QPointer<QWidget>> aperteDaComandi;
    DaiComando dai()
    {
        return [this](const std::function<void()> &a, bool si, Risposte &r) { return comando(a, si, r); };
    }
    // A modal window of the program a command opened, in a sweep: shown,
    // swept as the program's windows are, closed if its commands left it
    // open; it answers what it ended with. Its faults are told with its
    // opener's. The toolkit's own (colours, fonts) reach no archive.
    std::map<QString, std::set<QString>> fattiModali;
    QStringList guastiModali;
    int modaliAperte = 0;
    int perditeDette = 0; // the loss's boxes the commands showed
    int spazzaModale(QDialog *d, Risposte &r)
    {
        const QString nome = QString::fromLatin1(d->metaObject()->className()) + ' ' + d->objectName();
        if (!tieniAperte || modaliAperte > 1 || !nome.startsWith(QStringLiteral("curavel::")))
            return mrCancel;
        std::set<QString> &suoi = fattiModali[nome];
        QPointer<QDialog> p = d;
        d->setWindowModality(Qt::NonModal);
        d->show();
        if (DaDare(d, suoi).isEmpty()) {
            d->reject();
            return mrCancel;
        }
        ++modaliAperte;
        const int detti = perditeDette;
        for (const QString &g : Spazza(d, suoi, dai(), true))
            guastiModali << QStringLiteral("%1, finestra modale: %2").arg(nome, g);
        --modaliAperte;
        // its sweep judged what its commands said of the loss
        r.dettoInModale = r.dettoInModale || perditeDette != detti;
        if (!p)
            return mrCancel;
        if (p->isVisible())
            p->reject(); // told as a fault above
        return p->result() == QDialog::Rejected ? int(mrCancel) : p->result();
    }
    // The sweep of one window, then of those its commands opened, by class.
    QStringList spazzaConAperte(QWidget *finestra, std::set<QString> &fatti,
                                std::map<QString, std::set<QString>> &fattiAperte)
    {
        guastiModali.clear();
        QStringList guasti = Spazza(finestra, fatti, dai());
        for (size_t i = 0; i < aperteDaComandi.size() && i < 20; ++i) {
            const QPointer<QWidget> w = aperteDaComandi[i];
            if (!w || !w->isVisible())
                continue;
            const QString classe = QString::fromLatin1(w->metaObject()->className());
            for (const QString &g : Spazza(w, fattiAperte[classe], dai()))
                guasti << QStringLiteral("%1, aperta da un comando: %2").arg(classe, g);
            if (w && w->isVisible())
                w->close(); // told as a fault above
        }
        aperteDaComandi.clear();
        return guasti + guastiModali;
    }
    // Whether the window's edit began: the first of its edit buttons pressed
    // shows other commands (Memorizza, Annulla) than it had. The agenda has
    // none: its list of every appointment, on its second page, stands for it.
    bool iniziaModifica(QWidget *finestra)
    {
        QPushButton *b = PulsanteAttivo(finestra, {"ButtonEdit", "ButtonEdita", "ButtonTuttiApp_Pagina1"});
        if (!b)
            return false;
        QStringList prima;
        for (const ComandoFinestra &c : ComandiDi(finestra))
            prima << c.nome;
        comando([&] { QTest::mouseClick(b, Qt::LeftButton); });
        if (!finestra->isVisible())
            return false;
        QStringList ora;
        for (const ComandoFinestra &c : ComandiDi(finestra))
            ora << c.nome;
        return ora != prima;
    }
    // Every entry's window, opened on the server, in an edit when inModifica
    // (those with no edit to begin are left to the other sweep), which then
    // stops, swept in rounds: each round opens again the windows with
    // commands not yet given first after the loss, and stops the server under
    // them. conFinestra: the entries that opened a window (and began an edit).
    void spazzaOgniVoce(bool inModifica, std::set<const VoceFinestra *> &conFinestra)
    {
        std::map<QString, std::set<QString>> fatti, fattiAperte;
        std::vector<const VoceFinestra *> daAprire;
        for (const VoceFinestra &v : VociFinestre)
            daAprire.push_back(&v);
        tieniAperte = true;
        for (int giro = 0; !daAprire.empty(); ++giro) {
            ASSERT_LT(giro, 80) << "comandi mai dati per primi dopo la perdita del collegamento";
            if (giro > 0)
                riavvia();
            std::vector<std::pair<const VoceFinestra *, QPointer<QWidget>>> finestre;
            for (const VoceFinestra *v : daAprire) {
                SCOPED_TRACE(v->nome);
                for (TFormCuravel *f : apri(*v)) {
                    if (inModifica && !iniziaModifica(f)) {
                        f->close();
                        continue;
                    }
                    finestre.emplace_back(v, f);
                    conFinestra.insert(v);
                }
            }
            aperteDaComandi.clear();
            ferma();
            daAprire.clear();
            for (auto &[voce, finestra] : finestre) {
                SCOPED_TRACE(voce->nome);
                if (!finestra || !finestra->isVisible())
                    continue; // closed by another window's command
                std::set<QString> &suoi = fatti[QString::fromLatin1(voce->nome)];
                const QStringList restavano = DaDare(finestra, suoi);
                const QStringList guasti = spazzaConAperte(finestra, suoi, fattiAperte);
                EXPECT_TRUE(guasti.isEmpty()) << guasti.join("\n").toStdString();
                if (finestra && finestra->isVisible())
                    finestra->close(); // told as a fault above
                if (restavano.size() > 1 && std::find(daAprire.begin(), daAprire.end(), voce) == daAprire.end())
                    daAprire.push_back(voce);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        }
        tieniAperte = false;
    }
    // The sweep, then the server started again: nothing of the archive changed.
    std::set<const VoceFinestra *> spazzaSenzaScritture(bool inModifica)
    {
        const std::map<QString, int> prima = righe();
        std::set<const VoceFinestra *> aperte;
        spazzaOgniVoce(inModifica, aperte);
        riavvia();
        EXPECT_EQ(Cambiate(prima, righe()), QStringList{});
        return aperte;
    }
};

} // namespace

// Every entry's window, opened on the server, which then stops: each command
// button, popup menu item and F-key of the window, and of each window its
// commands open, says the lost connection exactly once, the window's own
// commands close it, and nothing of the archive changed. A window closes at
// its second command after the loss, so the sweep goes in rounds: each round
// opens again the windows with commands not yet given first after the loss,
// and stops the server under them. The server started again, each entry
// opens again, and its window closes without a word; the entries that open
// no window on the demo are named.
TEST_F(CollegamentoPerso, OgniVoceSenzaServer)
{
    const std::set<const VoceFinestra *> conFinestra = spazzaSenzaScritture(false);
    QStringList senzaFinestra;
    for (const VoceFinestra &v : VociFinestre)
        if (!conFinestra.count(&v))
            senzaFinestra << QString::fromLatin1(v.nome);
    EXPECT_EQ(senzaFinestra, VociSenzaFinestraSulDemo);
    for (const VoceFinestra *v : conFinestra) {
        SCOPED_TRACE(v->nome);
        const std::vector<TFormCuravel *> ora = apri(*v);
        ASSERT_EQ(ora.size(), 1u);
        ora.front()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VerificaCopione();
    }
}

// The same, each window in an edit when the server stops: the commands the
// edit shows (Memorizza, Annulla, the fields' look-ups) say the loss once,
// and nothing of the edit is written. The server started again, each record
// is free: its edit begins again, and is given up.
TEST_F(CollegamentoPerso, OgniVoceInModificaSenzaServer)
{
    // the windows with no edit close with the server up: what each window
    // stores of itself at its first closing (its place, its lists' columns)
    // is stored before the count
    for (const VoceFinestra &v : VociFinestre)
        for (TFormCuravel *f : apri(v))
            f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::set<const VoceFinestra *> inModifica = spazzaSenzaScritture(true);
    QStringList nomi;
    for (const VoceFinestra *v : inModifica)
        nomi << QString::fromLatin1(v->nome);
    nomi.sort();
    EXPECT_EQ(nomi, VociConModificaSulDemo);
    for (const VoceFinestra *v : inModifica) {
        SCOPED_TRACE(v->nome);
        const std::vector<TFormCuravel *> ora = apri(*v);
        ASSERT_EQ(ora.size(), 1u);
        // the agenda holds no record to find free
        if (v->voce != ShowAgendaFormX) {
            EXPECT_TRUE(iniziaModifica(ora.front()));
            QPushButton *annulla = PulsanteAttivo(ora.front(), {"ButtonAnnulla"});
            ASSERT_NE(annulla, nullptr);
            EXPECT_EQ(comando([&] { Clic(annulla); }), QStringList{});
        }
        ora.front()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VerificaCopione();
    }
}

// The sweep's checks, each shown to fail on a window planted with its fault:
// commands that say two boxes, none, another text than the loss's, a window
// that its commands never close, a routine under the command wrapper whose
// catch keeps the loss to itself and goes on to ask the operator, and two
// boxes only when a question is answered yes. Each
// planted command reads the archive through an attachment of its own on the
// server that stops.
TEST_F(CollegamentoPerso, LaSpazzataTrovaIGuasti)
{
    IBDatabase db;
    attacca(db);
    auto leggi = [&db] { leggiSu(db); };
    // a routine's attachment of its own, made after the loss
    auto attaccaProprio = [&db] {
        IBDatabase propria;
        propria.DatabaseName = db.DatabaseName;
        propria.Params = db.Params;
        propria.Open();
    };
    struct Caso {
        const char *guasto;
        std::function<void()> comando;
        const char *trovato;
        bool sottoComando = false; // connected through the command wrapper, or outside it
    };
    auto dueMessaggi = [&] {
        try {
            leggi();
        } catch (const IBError &) {
            MessageDlg(QStringLiteral("Errore interno"), TipoMsg::Error, mbOK);
            MessageDlg(Perso, TipoMsg::Error, mbOK);
        }
    };
    const Caso casi[] = {
        {"due messaggi", dueMessaggi, "2 messaggi invece di uno"},
        {"nessun messaggio",
         [&] {
             try {
                 leggi();
             } catch (const IBError &) {
             }
         },
         "nessun messaggio dopo la perdita"},
        {"un altro testo",
         [&] {
             try {
                 leggi();
             } catch (const IBError &e) {
                 MessageDlg(e.Messaggio(), TipoMsg::Error, mbOK);
             }
         },
         "non dice la perdita"},
        {"mai chiusa",
         [&] {
             try {
                 leggi();
             } catch (const IBError &) {
                 MessageDlg(Perso, TipoMsg::Error, mbOK);
             }
         },
         "resta aperta dopo i suoi comandi"},
        {"la perdita tenuta per sé",
         [&] {
             try {
                 leggi();
             } catch (const IBError &) {
                 MessageDlg(QStringLiteral("Errore interno durante l'elaborazione"), TipoMsg::Error, mbOK);
             }
             MessageDlg(QStringLiteral("Proseguire con i dati letti?"), TipoMsg::Confirmation, mbYesNo);
         },
         "2 messaggi invece di uno", true},
        {"un attacco proprio con il testo del motore",
         [&] {
             try {
                 attaccaProprio();
             } catch (const IBError &e) {
                 MessageDlg(QStringLiteral("Impossibile collegarsi:\r\n") + e.Messaggio(), TipoMsg::Error, mbOK);
             }
         },
         "il testo del motore"},
        {"due messaggi dopo una domanda, se la risposta è sì",
         [&] {
             if (MessageDlg(QStringLiteral("Elaborare?"), TipoMsg::Confirmation, mbYesNo) == mrYes)
                 dueMessaggi();
         },
         "ButtonElabora (sì): 2 messaggi invece di uno"},
        {"un attacco proprio che tace",
         [&] {
             try {
                 attaccaProprio();
             } catch (const IBError &) {
             }
         },
         "nessun messaggio dopo la perdita"},
    };
    std::vector<std::unique_ptr<QWidget>> finestre;
    for (const Caso &c : casi) {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(QString::fromUtf8(c.guasto));
        auto *b = new QPushButton(QStringLiteral("Elabora"), w.get());
        b->setObjectName(QStringLiteral("ButtonElabora"));
        if (c.sottoComando)
            Collega(b, &QPushButton::clicked, b, c.comando);
        else
            QObject::connect(b, &QPushButton::clicked, b, c.comando);
        w->show();
        finestre.push_back(std::move(w));
    }
    leggi();
    ferma();
    for (size_t i = 0; i < std::size(casi); ++i) {
        SCOPED_TRACE(casi[i].guasto);
        std::set<QString> fatti;
        const QStringList guasti = Spazza(finestre[i].get(), fatti, dai());
        EXPECT_TRUE(guasti.join("\n").contains(QString::fromUtf8(casi[i].trovato))) << guasti.join("\n").toStdString();
    }
    finestre.clear();
    chiudiDopoLaPerdita(db);
}

// The invoices' list with the server stopped: a click on a row (every frame
// of the window follows it), "Nuovo" and the next command each say the lost
// connection at most once, never as an internal error, and the window is
// closed by then.
TEST_F(CollegamentoPerso, FattureUnMessaggioPerComando)
{
    EXPECT_EQ(ShowFattureFormX(1, 7), 0);
    VerificaCopione();
    ASSERT_EQ(FinestreAperte().size(), 1u);
    QPointer<TFormCuravel> f = FinestreAperte().front();
    auto *griglia = f->findChild<TRVMGrid *>("GridFatture");
    ASSERT_NE(griglia, nullptr);
    ASSERT_GE(griglia->Modello()->rowCount(), 2);
    ferma();

    const QRect riga = griglia->visualRect(griglia->Modello()->index(1, 0));
    const std::function<void()> comandi[] = {
        [&] { QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, riga.center()); },
        [&] { QTest::mouseClick(PulsanteAttivo(f, {"ButtonNuovo"}), Qt::LeftButton); },
        [&] { QTest::mouseClick(PulsanteAttivo(f, {"ButtonNuovo"}), Qt::LeftButton); },
    };
    int detti = 0;
    for (const auto &c : comandi) {
        if (!f || !f->isVisible())
            break;
        const QStringList messaggi = comando(c);
        EXPECT_LE(messaggi.size(), 1) << messaggi.join(" | ").toStdString();
        for (const QString &m : messaggi)
            EXPECT_EQ(m, Perso);
        detti += int(messaggi.size());
    }
    EXPECT_EQ(detti, 2);
    EXPECT_TRUE(!f || !f->isVisible());
}

// An invoice in an edit when the server stops: the save, and the look-ups
// of its client and professional that open their registries, clicked as the
// operator does (leaving the code's field checks it first), say the loss
// once; the next command gives the edit up, says so and closes the window,
// nothing written.
TEST_F(CollegamentoPerso, FatturaInModificaUnMessaggio)
{
    for (const char *pulsante : {"ButtonMemorizza", "ButtonEditaCliente", "ButtonEditaProfessionista"}) {
        SCOPED_TRACE(pulsante);
        EXPECT_EQ(ShowFattureFormX(1, 7), 0);
        VerificaCopione();
        ASSERT_EQ(FinestreAperte().size(), 1u);
        QPointer<TFormCuravel> f = FinestreAperte().front();
        ASSERT_TRUE(iniziaModifica(f));
        // the edit leaves the focus on the client's code, which its leaving checks
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), "EditCodiceCliente");
        const std::map<QString, int> prima = righe();
        ferma();
        EXPECT_EQ(comando([&] { Clic(PulsanteAttivo(f, {pulsante})); }), QStringList{Perso});
        ASSERT_TRUE(f && f->isVisible());
        EXPECT_EQ(comando([&] { Clic(PulsanteAttivo(f, {"ButtonAnnulla"})); }), QStringList{Perso + "\r\n" + Perse});
        EXPECT_TRUE(!f || !f->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        riavvia();
        EXPECT_EQ(righe(), prima);
    }
}

// The client card in an edit when the server restarts: the save says the
// connection is lost; the window's next command, or its close box, closes it
// saying that the unsaved changes are lost, and nothing was written. Opened
// again, the card is as it was, and free.
TEST_F(CollegamentoPerso, ClientiInModificaSiChiude)
{
    struct Caso {
        const char *nome;
        std::function<void(TClientiForm *)> chiudi;
        QString detto;
    };
    const Caso casi[] = {
        {"Annulla",
         [](TClientiForm *f) { QTest::mouseClick(f->FrameClientiPagina1Edit2_1->ButtonAnnulla, Qt::LeftButton); },
         Perso + "\r\n" + Perse},
        {"chiusura della cornice", [](TClientiForm *f) { f->close(); }, Perse},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ShowClientiFormX(1, 7), 0);
        VerificaCopione();
        ASSERT_EQ(FinestreAperte().size(), 1u);
        QPointer<TClientiForm> f = qobject_cast<TClientiForm *>(FinestreAperte().front());
        ASSERT_NE(f, nullptr);
        ASSERT_FALSE(f->ListaVuota());
        const QString codice = f->CodiceRiga();
        QTest::mouseClick(f->FrameClientiPagina1Edit1_1->ButtonEdita, Qt::LeftButton);
        ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
        const QString indirizzo = f->FrameClientiPagina1Edit2_1->EditIndirizzo->text();
        f->FrameClientiPagina1Edit2_1->EditIndirizzo->setText("VIA MAI SCRITTA");

        const std::map<QString, int> prima = righe();
        ferma();
        riavvia();
        EXPECT_EQ(comando([&] { QTest::mouseClick(f->FrameClientiPagina1Edit2_1->ButtonMemorizza, Qt::LeftButton); }),
                  QStringList{Perso});
        ASSERT_TRUE(f && f->isVisible());
        EXPECT_EQ(comando([&] { c.chiudi(f); }), QStringList{c.detto});
        EXPECT_TRUE(!f || !f->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(righe(), prima);

        EXPECT_EQ(ShowClientiFormX(1, 7), 0);
        ASSERT_EQ(FinestreAperte().size(), 1u);
        f = qobject_cast<TClientiForm *>(FinestreAperte().front());
        ASSERT_TRUE(f->Localizza(codice));
        QTest::mouseClick(f->FrameClientiPagina1Edit1_1->ButtonEdita, Qt::LeftButton);
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
        EXPECT_EQ(f->FrameClientiPagina1Edit2_1->EditIndirizzo->text(), indirizzo);
        QTest::mouseClick(f->FrameClientiPagina1Edit2_1->ButtonAnnulla, Qt::LeftButton);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VerificaCopione();
    }
}

// F8 on a list after the loss: the query window's own attachment fails on
// the server gone, said as the loss, once, never in the engine's words; the
// window is marked lost, and its next command closes it.
TEST_F(CollegamentoPerso, QueryDellaGrigliaDopoLaPerdita)
{
    InstallaApritoriQuery(); // another test may have taken them away
    EXPECT_EQ(ShowFattureFormX(1, 7), 0);
    VerificaCopione();
    ASSERT_EQ(FinestreAperte().size(), 1u);
    QPointer<TFormCuravel> f = FinestreAperte().front();
    auto *griglia = f->findChild<TRVMGrid *>("GridFatture");
    ASSERT_NE(griglia, nullptr);
    ferma();

    EXPECT_EQ(comando([&] {
                  f->activateWindow();
                  griglia->setFocus();
                  QTest::keyClick(griglia, Qt::Key_F8);
              }),
              QStringList{Perso});
    ASSERT_TRUE(f && f->isVisible());
    EXPECT_TRUE(CollegamentoPersoIn(f));
    EXPECT_EQ(comando([&] { QTest::mouseClick(PulsanteAttivo(f, {"ButtonNuovo"}), Qt::LeftButton); }),
              QStringList{Perso});
    EXPECT_TRUE(!f || !f->isVisible());
}

// A look-up timer that meets the loss, nobody having touched anything: no
// box, the window marked lost and left open, the timer's command run no
// more; the user's next command says the loss once and closes the window.
TEST_F(CollegamentoPerso, UnTimerTaceFinoAlComandoDellUtente)
{
    IBDatabase db;
    attacca(db);
    auto leggi = [&db] { leggiSu(db); };
    QPushButton *b = nullptr;
    QPointer<QWidget> w = FinestraConPulsante(QStringLiteral("Elabora"), b);
    auto *timer = new QTimer(w);
    timer->setSingleShot(true);
    int scatti = 0;
    Collega(timer, &QTimer::timeout, w.data(), [&] {
        ++scatti;
        leggi();
    });
    Collega(b, &QPushButton::clicked, w.data(), leggi);
    w->show();
    leggi();
    ferma();

    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        EXPECT_EQ(comando([&] {
                      timer->start(0);
                      QTest::qWait(50);
                  }),
                  QStringList{});
        ASSERT_TRUE(w && w->isVisible());
        EXPECT_TRUE(CollegamentoPersoIn(w));
    }
    EXPECT_EQ(scatti, 1);
    EXPECT_EQ(comando([&] { QTest::mouseClick(b, Qt::LeftButton); }), QStringList{Perso});
    EXPECT_TRUE(!w || !w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    chiudiDopoLaPerdita(db);
}

// A modal window whose command met the loss, inside the command that opened
// it: the user's next command there says the loss again and closes it, as
// in any window; its opener, meeting the loss after it, says no more, and is
// closed by the user's next command.
TEST_F(CollegamentoPerso, UnaModaleSiChiudeDopoLaPerdita)
{
    IBDatabase db;
    attacca(db);
    auto leggi = [&db] { leggiSu(db); };
    QPushButton *apri = nullptr;
    QPointer<QWidget> w = FinestraConPulsante(QStringLiteral("Apri"), apri);
    Collega(apri, &QPushButton::clicked, w.data(), [&] {
        QDialog d(w);
        d.setObjectName(QStringLiteral("Modale"));
        auto *riga = new QHBoxLayout(&d);
        for (const char *nome : {"Verifica", "Altro"}) {
            auto *b = new QPushButton(QString::fromLatin1(nome), &d);
            b->setObjectName(QString::fromLatin1(nome));
            riga->addWidget(b);
            Collega(b, &QPushButton::clicked, &d, leggi);
        }
        ExecModal(&d);
        leggi();
    });
    w->show();
    leggi();
    ferma();

    QStringList detti[2];
    bool apertaDopo = true;
    {
        CopioneDialoghi copione;
        copione.Modale(QStringLiteral("Modale"), [&](QDialog *d) {
            d->show();
            detti[0] = comando([&] { Clic(d->findChild<QPushButton *>("Verifica")); });
            detti[1] = comando([&] { Clic(d->findChild<QPushButton *>("Altro")); });
            apertaDopo = d->isVisible();
            return d->result();
        });
        Clic(apri);
        EXPECT_EQ(copione.Errori(), QStringList{});
    }
    EXPECT_EQ(detti[0], QStringList{Perso});
    EXPECT_EQ(detti[1], QStringList{Perso});
    EXPECT_FALSE(apertaDopo);
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(CollegamentoPersoIn(w));
    EXPECT_EQ(comando([&] { Clic(apri); }), QStringList{Perso});
    EXPECT_TRUE(!w || !w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    chiudiDopoLaPerdita(db);
}

// The rows a write touched, asked once the server is gone: the loss is
// thrown and counted, at each ask, never read as no row.
TEST_F(CollegamentoPerso, RigheToccateDopoLaPerdita)
{
    IBDatabase db;
    attacca(db);
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"UPDATE PROFESS SET CODICE=CODICE WHERE CODICE=:CODICE"};
        q.SetParam("CODICE", professionista);
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 1);
        q.ExecSQL();
        ferma();
        for (int volta = 0; volta < 2; ++volta) {
            const int persi = CollegamentiPersi();
            try {
                const qint64 righe = q.RowsAffected();
                ADD_FAILURE() << "read as " << righe << " rows";
            } catch (const IBError &e) {
                EXPECT_TRUE(e.ServerNonRaggiungibile()) << e.Messaggio().toStdString();
            }
            EXPECT_EQ(CollegamentiPersi(), persi + 1);
        }
    }
    chiudiDopoLaPerdita(db);
}

// A decoding whose statement the attachment keeps prepared, run after the
// server is lost: the loss is thrown, the attachment closes and goes without
// harm, and once the server is back a new attachment prepares it again.
TEST_F(CollegamentoPerso, DecodificaRiusataDopoLaPerdita)
{
    IBDatabase db;
    attacca(db);
    {
        TransazionePropria tr(nullptr, &db);
        EXPECT_TRUE(NomeProfessionista(&db, &tr, professionista).has_value());
        ferma();
        try {
            NomeProfessionista(&db, &tr, professionista);
            ADD_FAILURE() << "decoded with no server";
        } catch (const IBError &e) {
            EXPECT_TRUE(e.ServerNonRaggiungibile()) << e.Messaggio().toStdString();
        }
    }
    chiudiDopoLaPerdita(db);
    riavvia();
    attacca(db);
    {
        TransazionePropria tr(nullptr, &db);
        EXPECT_TRUE(NomeProfessionista(&db, &tr, professionista).has_value());
    }
    db.Close();
}
