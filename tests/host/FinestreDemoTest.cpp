// The windows of the demo as a newcomer opens them: each entry on the demo
// archive shows grids with readable titles (never a raw column name) and fits
// a 1366x768 laptop screen, offscreen and again on a virtual screen with
// Debian's window manager, where every frame lies inside the screen's free
// area. With CURAVEL_SCHERMATE set, a picture of each window is left in that
// folder.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSizeGrip>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <unistd.h>

#include "../foundation/richieste/Sostituti.h"
#include "FinestreQuery.h"
#include "Installazione.h"
#include "Parti.h"
#include "VociFinestre.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/FtCicloForm.h"
#include "agenda/ImpStanForm.h"
#include "agenda/InsRapForm.h"
#include "agenda/StApp1Form.h"
#include "agenda/StAppPForm.h"
#include "clinical/AssPrestazConsForm.h"
#include "clinical/RBPrestazForm.h"
#include "clinical/RefertiForm.h"
#include "clinical/RitornaPrevBrimoForm.h"
#include "document_data/TipiDocumento.h"
#include "document_output/StFattureForm.h"
#include "documents/CostiNetForm.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/FattureForm.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureEdit2.h"
#include "documents/FrameFattureTestoButton.h"
#include "documents/FrameFattureTestoEdit.h"
#include "documents/InsSconForm.h"
#include "documents/ProfRipForm.h"
#include "foundation/Avvio.h"
#include "foundation/Desktop.h"
#include "foundation/FormCuravel.h"
#include "foundation/FormRegistro.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "messaging/InsRichiamoForm.h"
#include "messaging/RichiamiForm.h"
#include "messaging/SMSSingoloForm.h"
#include "patients/ClientiForm.h"
#include "patients/ProponiCFForm.h"
#include "patients/RClientiAltForm.h"
#include "patients/RegBrimoForm.h"
#include "platform/Dialoghi.h"
#include "platform/DialoghiFinestre.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/InterfacceLibrerie.h"
#include "query/GraficoForm.h"
#include "query/GrigliaCampi.h"
#include "registries/AntPrForm.h"
#include "settings/ImpVarForm.h"
#include "settings/OrarioLForm.h"
#include "settings/RicAgeDaStoForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// A widget's name for the list of offenders: its object name, else its class and text.
QString NomeWidget(const QWidget *w)
{
    QString n = w->objectName();
    if (n.isEmpty()) {
        n = QString::fromLatin1(w->metaObject()->className());
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            n += " \"" + b->text() + "\"";
        else if (auto *l = qobject_cast<const QLabel *>(w))
            n += " \"" + l->text().left(30) + "\"";
    }
    return n;
}

// The widgets whose children are their own parts, not controls laid out by a window.
bool Composto(const QWidget *w)
{
    return qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QTabBar *>(w) || qobject_cast<const QAbstractButton *>(w);
}

// A title as a program names a field rather than as a person reads it: an
// upper-case word of four letters or more (CODICESTANZA) or words run
// together (CodCli, PrestazConsigliata).
bool TitoloGrezzo(const QString &titolo)
{
    static const QRegularExpression maiuscole(QStringLiteral("^[A-Z0-9_]{4,}$"));
    static const QRegularExpression attaccate(QStringLiteral("^[A-Za-z0-9_]*[a-z][A-Z][A-Za-z0-9_]*$"));
    return maiuscole.match(titolo).hasMatch() || attaccate.match(titolo).hasMatch();
}

// What a grid's visible columns show wrong: a raw title, and for a column of
// dates, numbers or codes (texts of at most 12 characters) a value of the
// first rows cut by the column's width.
QStringList ColonneDifettose(QTableView *g)
{
    QStringList d;
    QAbstractItemModel *m = g->model();
    if (!m)
        return d;
    auto *q = qobject_cast<TModelloQuery *>(m);
    const QString griglia = NomeWidget(g);
    // the cell's text between the frame's margins, as the item delegate lays it
    const int margini = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (g->isColumnHidden(c))
            continue;
        const QString titolo = m->headerData(c, Qt::Horizontal).toString();
        if (TitoloGrezzo(titolo) || (q && titolo == q->NomeCampo(c)))
            d << griglia + ": colonna " + titolo;
        if (!q || !q->Query())
            continue;
        const auto &campo = q->Query()->Colonne()[size_t(q->CampoDiColonna(c))];
        const bool codice = q->Genere(c) == GenereCampo::Testo && campo.lunghezza / (campo.charset == 4 ? 4 : 1) <= 12;
        if (q->Genere(c) != GenereCampo::Data && q->Genere(c) != GenereCampo::Numero && !codice)
            continue;
        for (int r = 0; r < std::min(q->rowCount(), 50); ++r) {
            const QString testo = q->data(q->index(r, c)).toString();
            if (g->fontMetrics().horizontalAdvance(testo) + margini > g->columnWidth(c)) {
                d << QString("%1: colonna \"%2\" larga %3 per \"%4\"")
                         .arg(griglia, titolo)
                         .arg(g->columnWidth(c))
                         .arg(testo);
                break;
            }
        }
    }
    return d;
}

// Set in the program that the window manager's test starts on its virtual screen.
bool SottoGestore() { return qEnvironmentVariableIsSet("CURAVEL_GESTORE_FINESTRE"); }

// A shown window's frame, title bar included, as the platform knows it.
QRect Cornice(const QWidget *f) { return f->windowHandle() ? f->windowHandle()->frameGeometry() : f->frameGeometry(); }

// Under the window manager: the window decorated and its frame standing still
// a while (the manager reparents and places it on its own time, late on a busy
// machine), so that what is read, or a move made, meets the placed window.
void Assestata(const QWidget *f)
{
    if (!SottoGestore())
        return;
    QRect ora = Cornice(f);
    QElapsedTimer ferma;
    ferma.start();
    (void)QTest::qWaitFor(
        [&] {
            if (const QRect letta = Cornice(f); letta != ora) {
                ora = letta;
                ferma.restart();
            }
            return f->windowHandle() && f->windowHandle()->frameMargins().top() > 0 && ferma.elapsed() >= 200;
        },
        10000);
}

// The title bar as the manager drew it, once it has stood still a while
// (the manager draws a title, and the shade of the window in focus, on its
// own time): the strip of the frame above the window, read from the screen.
QImage BarraDelTitolo(const QWidget *f, const QImage &diversaDa = {})
{
    const auto leggi = [f] {
        const QRect c = Cornice(f);
        return f->screen()->grabWindow(0, c.x(), c.y(), c.width(), f->windowHandle()->frameMargins().top()).toImage();
    };
    QImage ora = leggi();
    QElapsedTimer ferma;
    ferma.start();
    (void)QTest::qWaitFor(
        [&] {
            if (QImage letta = leggi(); letta != ora) {
                ora = std::move(letta);
                ferma.restart();
            }
            return ferma.elapsed() >= 150 && ora != diversaDa;
        },
        3000);
    return ora;
}

// How wide the manager drew the window's title: the columns of its title bar
// that change when the title is made a dot (the icon and the buttons stay).
// The dot goes to the native window only: the dialog itself keeps its title,
// and so its width.
int TitoloDisegnato(QWidget *f)
{
    QWindow *finestra = f->windowHandle();
    const QString titolo = finestra->title();
    // in focus, as the operator sees it, and alike on every reading
    f->activateWindow();
    (void)QTest::qWaitForWindowActive(f, 2000);
    const QImage con = BarraDelTitolo(f);
    finestra->setTitle(QStringLiteral("."));
    const QImage senza = BarraDelTitolo(f, con);
    finestra->setTitle(titolo);
    (void)BarraDelTitolo(f, senza);
    if (con.size() != senza.size())
        return 0;
    int primo = -1, ultimo = -1;
    for (int x = 0; x < con.width(); ++x)
        for (int y = 0; y < con.height(); ++y)
            if (con.pixel(x, y) != senza.pixel(x, y)) {
                ultimo = x;
                primo = primo < 0 ? x : primo;
                break;
            }
    return primo < 0 ? 0 : ultimo - primo + 1;
}

// How wide the manager draws a whole title: read on a window of its own as
// wide as the screen.
int TitoloIntero(const QString &titolo)
{
    static std::map<QString, int> letti;
    if (const auto it = letti.find(titolo); it != letti.end())
        return it->second;
    QWidget campione;
    campione.setWindowTitle(titolo);
    campione.resize(campione.screen()->availableGeometry().width() - 40, 40);
    campione.show();
    (void)QTest::qWaitFor([&] { return campione.windowHandle() && campione.windowHandle()->frameMargins().top() > 0; },
                          3000);
    return letti[titolo] = TitoloDisegnato(&campione);
}

// What a window's frame shows wrong on a desktop. Under the window manager:
// no frame drawn, a frame, title bar included, out of the screen's free area
// (the manager decorates and places a window on its own time: its frame is
// awaited), or a title the frame shows cut, read from the screen. Elsewhere:
// a frame narrower than the title bar of Debian's window manager needs for
// the whole title (Sans 8 bold between the window's icon and its three
// buttons).
QStringList DifettiCornice(QWidget *f)
{
    QStringList d;
    if (SottoGestore()) {
        const QRect libera = f->screen()->availableGeometry();
        const auto decorata = [f] { return f->windowHandle() && f->windowHandle()->frameMargins().top() > 0; };
        (void)QTest::qWaitFor([&] { return decorata() && libera.contains(Cornice(f)); }, 3000);
        const QRect c = Cornice(f);
        if (!decorata())
            return d << "nessuna cornice del gestore di finestre";
        if (!libera.contains(c))
            d << QString("cornice %1,%2 %3x%4 fuori dall'area libera %5x%6")
                     .arg(c.x())
                     .arg(c.y())
                     .arg(c.width())
                     .arg(c.height())
                     .arg(libera.width())
                     .arg(libera.height());
        // a whole title is drawn as wide as on a wide window (a pixel for the shade of a window not in focus)
        const int disegnato = TitoloDisegnato(f), intero = TitoloIntero(f->windowTitle());
        if (disegnato < intero - 1)
            d << QString("titolo tagliato: la cornice larga %1 ne mostra %2 pixel su %3 di \"%4\"")
                     .arg(c.width())
                     .arg(disegnato)
                     .arg(intero)
                     .arg(f->windowTitle());
        return d;
    }
    QFont carattere(QStringLiteral("Sans"));
    carattere.setPointSize(8);
    carattere.setBold(true);
    const int titolo = QFontMetrics(carattere).horizontalAdvance(f->windowTitle()) + 90;
    if (titolo > Cornice(f).width())
        d << QString("titolo tagliato: cornice larga %1 per \"%2\"").arg(Cornice(f).width()).arg(f->windowTitle());
    return d;
}

// What a newcomer with a laptop sees wrong in a shown window: a frame larger
// than the screen or out of it, a title cut, a caption shown shorter than its
// text, controls lying on one another, a grid with room for less than three
// rows, a grid's column titled with its raw field name or too narrow for its
// dates, numbers or codes, a button with no caption, an untitled window.
QStringList Difetti(QWidget *f)
{
    QStringList d = DifettiCornice(f);
    // the laptop's screen less a panel; under the window manager its free area is checked above
    const QSize schermo = SottoGestore() ? f->screen()->availableGeometry().size() : QSize(1366, 740);
    const QSize minima = f->minimumSizeHint().expandedTo(f->minimumSize());
    if (Cornice(f).width() > schermo.width() || Cornice(f).height() > schermo.height())
        d << QString("cornice %1x%2").arg(Cornice(f).width()).arg(Cornice(f).height());
    if (minima.width() > schermo.width() || minima.height() > schermo.height())
        d << QString("minimo %1x%2").arg(minima.width()).arg(minima.height());
    const QString titolo = f->windowTitle();
    if (titolo.isEmpty() || titolo == "Dialog" || titolo == "Form")
        d << "titolo \"" + titolo + "\"";
    // the checks below on what the laptop shows
    f->resize(f->size().boundedTo(schermo));
    QCoreApplication::processEvents();

    QList<QWidget *> tutti = f->findChildren<QWidget *>();
    tutti.prepend(f);
    for (QWidget *w : tutti) {
        if (!w->isVisible() || w->isWindow() != (w == f))
            continue;
        bool interno = false;
        for (QWidget *p = w->parentWidget(); p && p != f && !interno; p = p->parentWidget())
            interno = Composto(p) && !qobject_cast<QAbstractScrollArea *>(p);
        // a scroll area's contents are the window's own controls; its frame parts are not
        if (interno)
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            QString t = b->text();
            t.replace("&&", "\x01").remove('&').replace("\x01", "&");
            if (t.isEmpty() && b->icon().isNull())
                d << NomeWidget(w) + ": pulsante senza didascalia";
            const int icona = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            const int serve = std::min(b->sizeHint().width(), fm.horizontalAdvance(t) + icona + 8);
            if (!t.isEmpty() && (b->width() < serve || b->height() < fm.height()))
                d << QString("%1: %2x%3 per \"%4\"").arg(NomeWidget(w)).arg(b->width()).arg(b->height()).arg(t);
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            auto *b = static_cast<QAbstractButton *>(w);
            if (!b->text().isEmpty() && (b->width() < b->sizeHint().width() || b->height() < fm.height()))
                d << QString("%1: %2x%3 per \"%4\"").arg(NomeWidget(w)).arg(b->width()).arg(b->height()).arg(b->text());
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            if (!l->text().isEmpty() && l->pixmap().isNull()) {
                const bool corta = l->wordWrap() ? l->height() < l->heightForWidth(l->width())
                                                 : l->width() < l->sizeHint().width() || l->height() < fm.height();
                if (corta)
                    d << QString("%1: %2x%3 per \"%4\"")
                             .arg(NomeWidget(w))
                             .arg(l->width())
                             .arg(l->height())
                             .arg(l->text());
            }
        } else if (auto *g = qobject_cast<QTableView *>(w)) {
            const int riga = g->verticalHeader()->defaultSectionSize();
            if (g->viewport()->height() < 3 * riga)
                d << QString("%1: griglia alta %2").arg(NomeWidget(w)).arg(g->viewport()->height());
            d << ColonneDifettose(g);
        }
        if (Composto(w) || qobject_cast<QAbstractButton *>(w))
            continue;
        // the controls laid in this one: none over another
        QList<QWidget *> figli;
        for (QObject *o : w->children())
            if (auto *c = qobject_cast<QWidget *>(o); c && !c->isWindow() && c->isVisible())
                figli << c;
        for (int i = 0; i < figli.size(); ++i)
            for (int j = i + 1; j < figli.size(); ++j) {
                const QRect x = figli[i]->geometry() & figli[j]->geometry();
                // an empty frame drawn around a control marks it, it does not cover it
                const auto segno = [](QWidget *a, QWidget *b) {
                    return QString::fromLatin1(a->metaObject()->className()) == "QFrame" &&
                           a->findChildren<QWidget *>().isEmpty() && a->geometry().contains(b->geometry());
                };
                // a window's size grip lies in its corner by design: it covers only a control under it
                const auto presa = [](QWidget *a, QWidget *b) {
                    if (!qobject_cast<QSizeGrip *>(a))
                        return false;
                    QList<QWidget *> sotto = b->findChildren<QWidget *>();
                    sotto << b;
                    for (QWidget *c : sotto)
                        if (c->isVisible() && c->findChildren<QWidget *>().isEmpty() &&
                            QRect(c->mapTo(b->parentWidget(), QPoint()), c->size()).intersects(a->geometry()))
                            return false;
                    return true;
                };
                if (x.width() > 2 && x.height() > 2 && !segno(figli[i], figli[j]) && !segno(figli[j], figli[i]) &&
                    !presa(figli[i], figli[j]) && !presa(figli[j], figli[i]))
                    d << QString("%1 sopra %2").arg(NomeWidget(figli[i]), NomeWidget(figli[j]));
            }
    }
    d.removeDuplicates();
    return d;
}

// Where Tab, pressed from the window's first control, fails to go: it must
// reach the window's default button (any button when it has none) within a
// turn of its controls, through its grids too, and Shift+Tab must come back.
QStringList DifettiTab(QWidget *f)
{
    QList<QWidget *> catena;
    for (QWidget *w : f->findChildren<QWidget *>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == f)
            catena << w;
    QPushButton *meta = nullptr;
    for (QPushButton *b : f->findChildren<QPushButton *>())
        if (catena.contains(b) && (!meta || (b->isDefault() && !meta->isDefault())))
            meta = b;
    if (!meta)
        return {};
    f->activateWindow();
    (void)QTest::qWaitForWindowActive(f, 1000);
    QWidget *inizio = f->focusWidget() ? f->focusWidget() : catena.first();
    inizio->setFocus(Qt::TabFocusReason);
    QWidget *corrente = inizio;
    QStringList passi;
    for (int i = 0; i <= catena.size() + 1 && corrente != meta; ++i) {
        QTest::keyClick(corrente, Qt::Key_Tab);
        QWidget *dopo = f->focusWidget();
        if (!dopo || dopo == corrente)
            return {QString("Tab fermo su %1").arg(NomeWidget(corrente))};
        corrente = dopo;
        passi << NomeWidget(corrente);
    }
    if (corrente != meta)
        return {QString("Tab non raggiunge %1: %2").arg(NomeWidget(meta), passi.join(" > "))};
    QTest::keyClick(meta, Qt::Key_Backtab);
    if (f->focusWidget() == meta)
        return {QString("Maiusc+Tab fermo su %1").arg(NomeWidget(meta))};
    return {};
}

// A registry's fields that its frame shows only by scrolling, on the laptop.
QStringList CampiNascosti(QWidget *frame, const QString &nome)
{
    QStringList d;
    QCoreApplication::processEvents();
    for (QScrollArea *a : frame->findChildren<QScrollArea *>())
        if (a->isVisible() && a->widget() && a->viewport()->height() < a->widget()->minimumSizeHint().height())
            d << QString("%1: campi alti %2 in %3")
                     .arg(nome)
                     .arg(a->widget()->minimumSizeHint().height())
                     .arg(a->viewport()->height());
    return d;
}

// A window or dialog shown as the program shows it, then looked at; with
// CURAVEL_SCHERMATE set its picture is left there under `nome`.
QStringList DifettiMostrata(QWidget *w, const QString &nome)
{
    w->show();
    QCoreApplication::processEvents();
    QStringList d = Difetti(w);
    if (qEnvironmentVariableIsSet("CURAVEL_SCHERMATE"))
        w->grab().save(qEnvironmentVariable("CURAVEL_SCHERMATE") + "/" + nome + ".png");
    for (QString &e : d)
        e.prepend(nome + ": ");
    return d;
}

class FinestreDemo : public ConCopione {
protected:
    Installazione inst;

    void SetUp() override { inst.CaricaDemo(); }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w))
                f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConCopione::TearDown();
    }
    // The window an entry opened.
    static TFormCuravel *Aperta()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w); f && f->isVisible())
                return f;
        return nullptr;
    }
};

TEST_F(FinestreDemo, TitoliLeggibiliEFinestreCheStannoSulloSchermo)
{
    const struct {
        const char *nome;
        int (*voce)(int, int);
        bool misura; // the professionals' window is still taller than a laptop's screen
    } voci[] = {{"agenda", ShowAgendaFormX, true},           {"clienti", ShowClientiFormX, true},
                {"fatture", ShowFattureFormX, true},         {"prefatture", ShowPreFattureFormX, true},
                {"fatture2", ShowFatture2FormX, true},       {"fatture3", ShowFatture3FormX, true},
                {"professionisti", ShowProfessFormX, false}, {"settimana", ShowSettBFormX, true}};
    for (const auto &v : voci) {
        SCOPED_TRACE(v.nome);
        v.voce(1, 7);
        TFormCuravel *f = Aperta();
        ASSERT_NE(f, nullptr);
        f->resize(1366, 740);
        QCoreApplication::processEvents();
        const QSize minima = f->minimumSizeHint().expandedTo(f->minimumSize());
        if (v.misura) {
            EXPECT_LE(minima.width(), 1366);
            EXPECT_LE(minima.height(), 740);
        }
        for (QTableView *g : f->findChildren<QTableView *>()) {
            auto *m = qobject_cast<TModelloQuery *>(g->model());
            if (!m || !g->isVisible())
                continue;
            for (int c = 0; c < m->columnCount(); ++c) {
                if (g->isColumnHidden(c))
                    continue;
                const QString titolo = m->headerData(c, Qt::Horizontal).toString();
                EXPECT_NE(titolo, m->NomeCampo(c)) << g->objectName().toStdString() << " " << titolo.toStdString();
            }
        }
        if (qEnvironmentVariableIsSet("CURAVEL_SCHERMATE"))
            f->grab().save(qEnvironmentVariable("CURAVEL_SCHERMATE") + "/" + v.nome + ".png");
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VerificaCopione();
    }
}

// Every window of the exported entries on a laptop's screen, each offender
// named at once. Windows still on the list below may offend; one that no
// longer does must leave it.
TEST_F(FinestreDemo, OgniFinestraSulloSchermoDiUnPortatile)
{
    const auto &voci = VociFinestre;
    // what an entry asks before its window, answered as the operator would; a
    // dialog met on the way is looked at too
    QStringList suoi;
    const auto esamina = [&suoi](const QString &nome) {
        return [&suoi, nome](QDialog *d) {
            suoi << DifettiMostrata(d, nome);
            return int(mrCancel);
        };
    };
    const QString professionista =
        LeggiValore(inst.archivio, "SELECT FIRST 1 CODICE FROM PROFESS ORDER BY CODICE").toString();
    const std::map<QString, std::function<void()>> prima = {
        // windows that need an archive the demo has not: their refusal only
        {"ShowPrestConsFormX", [&] { copione->Messaggio("Gestione prestazioni consigliate non abilitata"); }},
        {"ShowRegBrimoFormX", [&] { copione->Messaggio("Collegamento Brimo non attivo"); }},
        {"ShowImpProfFormX",
         [&] {
             copione->Messaggio("Questa finestra è disponibile solo se è attivo il collegamento con la contabilità");
         }},
        {"ShowFattureProfFormX",
         [&] {
             copione->Modale("SelPrFtForm", [&](QDialog *d) {
                 esamina("SelPrFtForm")(d);
                 d->findChild<QLineEdit *>("EditCodiceProfessionista")->setText(professionista);
                 return int(mrOk);
             });
         }},
        {"ShowImportFTFormX", [&] { copione->Messaggio("Attenzione: impossibile effettuare l'import"); }},
    };
    const QStringList noti = {};
    QStringList difetti, ancoraNoti;
    for (const auto &v : voci) {
        suoi.clear();
        if (auto p = prima.find(QString::fromLatin1(v.nome)); p != prima.end())
            p->second();
        v.voce(1, 7);
        const bool rifiutata = QString::fromLatin1(v.nome).contains(QRegularExpression("PrestCons|RegBrimo|ImpProf"));
        if (TFormCuravel *f = Aperta()) {
            suoi << Difetti(f) << DifettiTab(f);
            if (qEnvironmentVariableIsSet("CURAVEL_SCHERMATE"))
                f->grab().save(qEnvironmentVariable("CURAVEL_SCHERMATE") + "/" + QString::fromLatin1(v.nome) + ".png");
        } else if (!rifiutata)
            suoi << "nessuna finestra aperta";
        for (const QString &e : copione->Errori())
            suoi << "dialogo: " + e;
        copione->Azzera();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w))
                f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString nome = QString::fromLatin1(v.nome);
        if (noti.contains(nome)) {
            if (suoi.isEmpty())
                ancoraNoti << nome;
            continue;
        }
        for (const QString &e : suoi)
            difetti << nome + ": " + e;
    }
    EXPECT_TRUE(difetti.isEmpty()) << difetti.join('\n').toStdString();
    EXPECT_TRUE(ancoraNoti.isEmpty()) << "ora in ordine, da togliere dall'elenco: "
                                      << ancoraNoti.join(' ').toStdString();
}

// "Annulla" never traps a window: a button that gives up an edit, in every
// entry's window and its frames (the system's dialogs aside), shown or not
// yet, takes no focus from the
// field it throws away, so no check of that field's text can refuse and take
// the click.
TEST_F(FinestreDemo, AnnullaNonPrendeIlFuoco)
{
    QStringList difetti;
    for (const VoceFinestra &v : VociFinestre) {
        CopioneDialoghi libero; // what an entry asks first is not looked at here
        v.voce(1, 7);
        if (TFormCuravel *f = Aperta())
            for (QAbstractButton *b : f->findChildren<QAbstractButton *>()) {
                const QString testo = b->text().remove('&').trimmed();
                if ((testo == QLatin1String("Annulla") || testo == QLatin1String("Cancel")) && b->window() == f &&
                    (b->focusPolicy() & Qt::ClickFocus))
                    difetti << QString::fromLatin1(v.nome) + ": " + b->objectName();
            }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w))
                f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(difetti.isEmpty()) << difetti.join('\n').toStdString();
}

// An invoice row's price refused ("1,234,56"): one click on "Annulla" asks
// only its own question and gives the typed text up, with no warning, and
// the field shows the row's price again; whether the refusal was said
// already or the field was never left.
TEST_F(FinestreDemo, AnnullaLasciaLaRigaComEra)
{
    for (const bool detto : {false, true}) {
        SCOPED_TRACE(detto ? "rifiuto già detto" : "campo mai lasciato");
        ShowFattureFormX(1, 7);
        auto *ft = qobject_cast<TFattureForm *>(Aperta());
        ASSERT_NE(ft, nullptr);
        ft->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ft));
        Parte<TFrameFattureEdit1>(*ft, "FrameFattureEdit1_1")->ButtonTesto->click();
        auto *righe = Parte<TFrameFattureTestoEdit>(*ft, "FrameFattureTestoEdit1");
        auto *pulsanti = Parte<TFrameFattureTestoButton>(*ft, "FrameFattureTestoButton1");
        QLineEdit *prezzo = righe->EditPrezzoUnitario;
        ASSERT_TRUE(prezzo->isVisible() && prezzo->isEnabled());
        const QString primo = prezzo->text();
        prezzo->setFocus();
        prezzo->selectAll();
        QTest::keyClicks(prezzo, "1.234,56");
        ASSERT_EQ(prezzo->text(), "1,234,56");
        if (detto) {
            copione->MessaggioCon("non valido per Prezzo unitario");
            QTest::keyClick(prezzo, Qt::Key_Return);
            VerificaCopione();
        }
        copione->Messaggio("Annullare le modifiche apportate?", mrYes);
        QTest::mouseClick(pulsanti->ButtonAnnulla, Qt::LeftButton);
        VerificaCopione();
        // the field is left freely now, and shows the row's price again
        QTest::keyClick(prezzo, Qt::Key_Tab);
        QCoreApplication::processEvents();
        VerificaCopione();
        EXPECT_EQ(prezzo->text(), primo);
        ft->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VerificaCopione();
    }
}

// What the main buttons of the everyday windows open, on the same laptop: a
// dialog the window shows through the dialogs service is looked at and
// cancelled; a page the window turns to is looked at in the window itself.
// A defect on the list below is known; one that no longer shows must leave it.
TEST_F(FinestreDemo, DialoghiDelleFinestreSulloSchermoDiUnPortatile)
{
    QStringList difetti;
    const auto esamina = [&difetti](const QString &nome) {
        return [&difetti, nome](QDialog *d) {
            difetti << DifettiMostrata(d, nome);
            return int(mrCancel);
        };
    };
    const QString appuntamento =
        LeggiValore(inst.archivio, "SELECT FIRST 1 IDSCHEDA || '|' || SUBSTRING(CAST(ORA AS VARCHAR(20)) "
                                   "FROM 1 FOR 5) || '|' || CODICESTANZA FROM AGERIG "
                                   "WHERE COALESCE(CODICECLIENTE, '') <> '' ORDER BY DATA, ORA")
            .toString();
    ASSERT_EQ(appuntamento.count('|'), 2) << appuntamento.toStdString();
    QDir().mkpath(inst.bin + "Report");
    ASSERT_TRUE(QFile::copy(CURAVEL_SOURCE_DIR "/report/QGr01N.RPT", inst.bin + "Report/QGr01N.RPT"));
    // a registry's record being edited, as its "Edit" button shows it
    const auto modifica = [&](const QString &nome) {
        return [&difetti, nome](TFormCuravel &f) {
            auto &r = static_cast<TFormRegistro &>(f);
            r.EditX();
            EXPECT_EQ(r.StatoEditazione(), StatoEdit::Editazione) << nome.toStdString();
            difetti << DifettiMostrata(&r, nome);
            r.Annulla();
        };
    };
    const struct {
        const char *nome;
        int (*voce)(int, int);
        std::function<void(TFormCuravel &)> apri;
    } casi[] = {
        {"colori", ShowColoriFormX, modifica("colore in modifica")},
        {"profili", ShowProfAppFormX, modifica("profilo in modifica")},
        {"stanze", ShowStanzeFormX, modifica("stanza in modifica")},
        {"terapie", ShowTerapieFormX, modifica("terapia in modifica")},
        // the report's text, the doctor's own field, with most of a laptop's height
        {"referti", ShowRefertiFormX,
         [&](TFormCuravel &f) {
             auto &r = static_cast<TRefertiForm &>(f);
             modifica("referto in modifica")(r);
             QCoreApplication::processEvents();
             EXPECT_GT(r.MemoTesto1->height(), r.height() / 3);
             r.EditX();
             QCoreApplication::processEvents();
             EXPECT_GT(r.MemoTesto2->height(), r.height() / 3);
             r.Annulla();
         }},
        {"richiamo", ShowRichiamiFormX, modifica("richiamo in modifica")},
        // the fields of the registries with a short list, whole above it
        // (a recall's many fields being edited still scroll)
        {"campi dei registri", ShowMacchinFormX,
         [&](TFormCuravel &f) {
             auto &r = static_cast<TFormRegistro &>(f);
             difetti << CampiNascosti(Parte<QWidget>(r, "FrameConsultazione"), "macchine");
             r.EditX();
             difetti << CampiNascosti(Parte<QWidget>(r, "FrameEditazione"), "macchina in modifica");
             r.Annulla();
             ShowRichiamiFormX(1, 7);
             for (QWidget *w : QApplication::topLevelWidgets())
                 if (auto *c = qobject_cast<TFormRegistro *>(w); c && c != &r && c->isVisible()) {
                     difetti << CampiNascosti(Parte<QWidget>(c, "FrameConsultazione"), "richiami");
                 }
         }},
        {"frasi", ShowFrasiFormX, modifica("frase in modifica")},
        {"clienti", ShowClientiFormX,
         [&](TFormCuravel &f) {
             auto &c = static_cast<TClientiForm &>(f);
             c.Edita();
             EXPECT_EQ(c.StatoEditazione(), StatoEdit::Editazione);
             difetti << DifettiMostrata(&c, "cliente in modifica");
             c.Annulla();
             {
                 TRClientiAltForm d(&c, c.RifDataModule);
                 difetti << DifettiMostrata(&d, "ricerca clienti");
             }
             {
                 TProponiCFForm d(&c, c.RifDataModule);
                 difetti << DifettiMostrata(&d, "codice fiscale");
             }
             {
                 TStAppPForm d(&c, c.RifDataModule, "000001", QDate(2026, 1, 1), QDate(2026, 12, 31));
                 difetti << DifettiMostrata(&d, "appuntamenti del cliente");
             }
         }},
        // the query on the clients' grid, its chart and its print options
        {"query", ShowClientiFormX,
         [&](TFormCuravel &f) {
             copione->Modale("IBLQueryForm", [&](QDialog *d) {
                 auto &q = *static_cast<TQueryForm *>(d);
                 difetti << DifettiMostrata(&q, "query");
                 // on first open the conditions have the grid's room beside the names
                 const int condizione = GrigliaCampi(q)->columnWidth(TModelloGriglia::ColCondizione);
                 const int resto = GrigliaCampi(q)->viewport()->width() -
                                   GrigliaCampi(q)->columnWidth(TModelloGriglia::ColNome) -
                                   GrigliaCampi(q)->columnWidth(TModelloGriglia::ColMostra);
                 if (condizione < resto / 2)
                     difetti << QString("query: colonna Condizione larga %1 su %2").arg(condizione).arg(resto);
                 clic(Parte<QPushButton>(q, "ButtonEseguiInterrogazione"));
                 copione->Modale("GraficoForm", [&](QDialog *d) {
                     auto &g = *static_cast<TGraficoForm *>(d);
                     difetti << DifettiMostrata(&g, "grafico");
                     // the page of the extra value fields
                     g.EditDescrizione1->setCurrentIndex(0);
                     g.EditValore->setCurrentIndex(0);
                     clic(g.ButtonCampiValoriAggiuntivi);
                     difetti << DifettiMostrata(&g, "valori aggiuntivi del grafico");
                     clic(g.ButtonCancel);
                     // the chart drawn
                     g.RadioGroup1->SetItemIndex(0);
                     copione->Modale("StampaGrafico", esamina("stampa grafico"));
                     clic(g.ButtonVisualizza);
                     return int(mrCancel);
                 });
                 clic(Parte<QPushButton>(q, "ButtonGrafico"));
                 copione->Modale("TitStForm", esamina("opzioni di stampa"));
                 clic(Parte<QPushButton>(q, "ButtonStampa"));
                 clic(Parte<QPushButton>(q, "ButtonRitornaQuery"));
                 clic(Parte<QPushButton>(q, "ButtonChiudi"));
                 return int(mrOk);
             });
             QTest::keyPress(f.findChild<TRVMGrid *>("GridClienti"), Qt::Key_F8);
         }},
        // the agenda: an appointment booked and looked at on a booked slot of
        // the demo, the choices of what to show, a new schedule, a recall
        {"agenda", ShowAgendaFormX,
         [&](TFormCuravel &f) {
             const QStringList k = appuntamento.split('|');
             {
                 TInsRapForm d(&f, f.RifDataModule, "COGNOMENOME", k[0], k[1], k[2]);
                 difetti << DifettiMostrata(&d, "appuntamento");
             }
             {
                 TInfoRapForm d(&f, f.RifDataModule, k[0], k[1], k[2]);
                 difetti << DifettiMostrata(&d, "informazioni appuntamento");
             }
             {
                 TSelProfForm d(&f, f.RifDataModule, {});
                 difetti << DifettiMostrata(&d, "scelta professionisti");
             }
             {
                 TSelTuttiAppForm d(&f);
                 difetti << DifettiMostrata(&d, "tutti gli appuntamenti");
             }
             {
                 TSelTuttiAppProfForm d(&f, f.RifDataModule, {}, {}, {}, {});
                 difetti << DifettiMostrata(&d, "appuntamenti dei professionisti");
             }
             {
                 TNuovaScForm d(&f, f.RifDataModule);
                 difetti << DifettiMostrata(&d, "nuova scheda");
             }
             {
                 TImpStanForm d(&f, f.RifDataModule, QDate::currentDate());
                 difetti << DifettiMostrata(&d, "stanze del giorno");
             }
             {
                 TFtCicloForm d(&f, f.RifDataModule, QDate::currentDate(), "000001");
                 difetti << DifettiMostrata(&d, "fatturazione del ciclo");
             }
             {
                 TInsRichiamoForm d(&f, f.RifDataModule);
                 difetti << DifettiMostrata(&d, "nuovo richiamo");
             }
         }},
        // an invoice edited, its rows, and the choice of a new document's kind
        {"fattura", ShowFattureFormX,
         [&](TFormCuravel &f) {
             auto &ft = static_cast<TFattureForm &>(f);
             TFrameFattureEdit1 *testata = Parte<TFrameFattureEdit1>(ft, "FrameFattureEdit1_1");
             testata->ButtonEdit->click();
             EXPECT_EQ(ft.StatoEditazione(), StatoEdit::Editazione);
             difetti << DifettiMostrata(&ft, "fattura in modifica");
             Parte<TFrameFattureEdit2>(ft, "FrameFattureEdit2_1")->ButtonAnnulla->click();
             testata->ButtonTesto->click();
             EXPECT_TRUE(Parte<TFrameFattureTestoEdit>(ft, "FrameFattureTestoEdit1")->isVisible());
             difetti << DifettiMostrata(&ft, "righe della fattura");
             copione->Messaggio("Nessuna modifica da annullare");
             Parte<TFrameFattureTestoButton>(ft, "FrameFattureTestoButton1")->ButtonAnnulla->click();
             ft.CambiaPagina(0);
             copione->Modale("PersFattForm", esamina("nuovo documento"));
             testata->ButtonNuovoPers->click();
             {
                 TProfRipForm d(&ft, ft.Tipo()->tipo, ft.IdCorrente(), ft.RifDataModule);
                 difetti << DifettiMostrata(&d, "ripartizioni");
             }
             {
                 TCambioDataNumDocForm d(&ft);
                 difetti << DifettiMostrata(&d, "data e numero");
             }
         }},
        // an invoice of a patient with an open recommendation: the dialog that
        // "Visualizza" shows first, with the association found by itself
        {"prestazioni consigliate", ShowFattureFormX,
         [&](TFormCuravel &f) {
             const QStringList fattura =
                 LeggiValore(inst.archivio,
                             "SELECT FIRST 1 F.ID || '|' || F.CODICEPRESTAZIONE || '|' || P.CODICE "
                             "FROM FATTURE F JOIN PROFAPP P ON P.CODICECOLLEGAMENTO = F.CODICEPROFESSIONISTA "
                             "WHERE F.CODICECLIENTE = '000001' AND F.CODICEPRESTAZIONE IS NOT NULL ORDER BY F.ID")
                     .toString()
                     .split('|');
             ASSERT_EQ(fattura.size(), 3);
             inst.SQLArchivio(
                 "INSERT INTO PRESTAZCONSIGLIATE (ID, OPERATORE, DITTA, DITTADESTINAZIONE, CODICEPAZIENTE, "
                 "NOMEPAZIENTE, NOMEMEDICOINSERIMENTO, CODICEMEDICOCONSIGLIATO, NOMEMEDICOCONSIGLIATO, "
                 "CODICEPRESTAZCONSIGLIATA, DATAINSERIMENTO) VALUES (900, 1, 'STUDIO', '" +
                 f.TabX()->Ditta() + "', '000001', 'ROSSI MARIO', 'Dott.ssa Anna Verdi', '" + fattura[2] +
                 "', 'Dott. Luca Bianchi', '" + fattura[1] + "', CURRENT_DATE)");
             TAssPrestazConsForm d(&f, f.RifDataModule, fattura[0], TipoFattura);
             EXPECT_EQ(d.PrestazioniConsigliate(), 1);
             EXPECT_EQ(d.GridAss->model()->rowCount(), 1);
             difetti << DifettiMostrata(&d, "associazione prestazioni consigliate");
         }},
        // the agenda's history of a professional, as the README's BIANCHI lists it
        {"storico", ShowRicAgeDaStoFormX,
         [&](TFormCuravel &f) {
             auto &r = static_cast<TRicAgeDaStoForm &>(f);
             r.EditProfessionista->setText("BIANCHI");
             r.EditDataInizio->setDate(QDate::currentDate().addDays(-30));
             r.EditDataFine->setDate(QDate::currentDate().addDays(30));
             clic(r.ButtonAnteprima);
             EXPECT_GT(r.GridAnteprima->model()->rowCount(), 0);
             difetti << DifettiMostrata(&r, "storico agenda");
         }},
        // the settings: the agenda's options and the dates of the numbering check
        {"impostazioni", ShowImpVarFormX,
         [&](TFormCuravel &f) {
             TOpzAgeForm d(&f, f.RifDataModule);
             difetti << DifettiMostrata(&d, "opzioni agenda");
             copione->Modale("SelData2Form", esamina("date"));
             auto &iv = static_cast<TImpVarForm &>(f);
             iv.ButtonAppNumClick();
             // page 3's linked services, their box ticked
             iv.NotebookImpVar->setCurrentIndex(2);
             iv.Cerca<QCheckBox>("CheckAbGestPrestColl")->setChecked(true);
             iv.CheckAbGestPrestCollClick();
             difetti << DifettiMostrata(&iv, "prestazioni collegate");
         }},
        // the recalls: the send page and the single text message
        {"richiami", ShowRichiamiFormX,
         [&](TFormCuravel &f) {
             auto &r = static_cast<TRichiamiForm &>(f);
             r.InviaRichiami();
             EXPECT_TRUE(r.PaginaInvio->isVisible());
             difetti << DifettiMostrata(&r, "invio richiami");
             r.ChiudiInvio();
             TSMSSingoloForm d(&f, f.RifDataModule, "3331234567");
             difetti << DifettiMostrata(&d, "sms");
         }},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        c.voce(1, 7);
        TFormCuravel *f = Aperta();
        ASSERT_NE(f, nullptr);
        c.apri(*f);
        for (const QString &e : copione->Errori())
            difetti << QString::fromLatin1(c.nome) + ": dialogo: " + e;
        copione->Azzera();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<TFormCuravel *>(w))
                t->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // each known defect by the start of its description
    const QStringList difettiNoti = {};
    QStringList ancoraNoti;
    for (const QString &n : difettiNoti)
        if (difetti.removeIf([&n](const QString &e) { return e.startsWith(n); }) == 0)
            ancoraNoti << n;
    EXPECT_TRUE(difetti.isEmpty()) << difetti.join('\n').toStdString();
    EXPECT_TRUE(ancoraNoti.isEmpty()) << "ora in ordine, da togliere dall'elenco: "
                                      << ancoraNoti.join(", ").toStdString();
}

// The registries of many fields keep half their height for the list: at
// least as many rows in sight as a registry of few fields shows.
TEST_F(FinestreDemo, RegistriConElencoInVista)
{
    const auto righe = [](int (*voce)(int, int)) {
        voce(1, 7);
        TFormCuravel *f = Aperta();
        if (!f)
            return 0;
        QCoreApplication::processEvents();
        auto *g = static_cast<TFormRegistro *>(f)->Griglia();
        const int n = g->viewport()->height() / g->verticalHeader()->defaultSectionSize();
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return n;
    };
    const int poche = std::min(righe(ShowStanzeFormX), 12);
    EXPECT_GE(poche, 10);
    EXPECT_GE(righe(ShowPersoneFormX), poche);
    EXPECT_GE(righe(ShowProfessFormX), poche);
}

// Each entry's window moved, closed and opened again comes back where it was
// left, frame and size, when it keeps its place (a row of its own in the
// user's positions); one that keeps none opens centred on the screen, never
// in a corner. A place kept off the screen (a monitor taken away) brings the
// window back whole into the screen's free area.
TEST_F(FinestreDemo, OgniFinestraTornaDoveLasciata)
{
    const QString professionista =
        LeggiValore(inst.archivio, "SELECT FIRST 1 CODICE FROM PROFESS ORDER BY CODICE").toString();
    const auto posizioni = [&] {
        std::map<QString, QString> p;
        for (const QVariantList &r :
             LeggiRighe(inst.archivio, "SELECT CODICESITUAZIONE, CODICEPROGETTO, POSX, POSY, DIMX, DIMY FROM STOPOS1 "
                                       "WHERE CODICEUTENTE = 1"))
            p[r[0].toString() + "|" + r[1].toString()] =
                QStringList{r[2].toString(), r[3].toString(), r[4].toString(), r[5].toString()}.join(',');
        return p;
    };
    // an entry's window shown and, under the window manager, decorated
    const auto apri = [&](const VoceFinestra &v) -> TFormCuravel * {
        const QString nome = QString::fromLatin1(v.nome);
        if (nome == "ShowFattureProfFormX")
            copione->Modale("SelPrFtForm", [&](QDialog *d) {
                d->findChild<QLineEdit *>("EditCodiceProfessionista")->setText(professionista);
                return int(mrOk);
            });
        else if (nome == "ShowImportFTFormX")
            copione->Messaggio("Attenzione: impossibile effettuare l'import");
        v.voce(1, 7);
        TFormCuravel *f = Aperta();
        if (f)
            Assestata(f);
        QCoreApplication::processEvents();
        return f;
    };
    const auto chiudi = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<TFormCuravel *>(w))
                t->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto testo = [](const QRect &r) {
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QStringList difetti;
    for (const VoceFinestra &v : VociFinestre) {
        const QString nome = QString::fromLatin1(v.nome);
        if (nome.contains(QRegularExpression("PrestCons|RegBrimo|ImpProf")))
            continue; // refused on the demo
        const auto prima = posizioni();
        TFormCuravel *f = apri(v);
        if (!f) {
            difetti << nome + ": nessuna finestra aperta";
            continue;
        }
        const QRect libera = f->screen()->availableGeometry();
        const QRect aperta = Cornice(f);
        // somewhere else on the screen, whole
        const QPoint voluta(libera.left() + std::max(0, (libera.width() - aperta.width()) / 3),
                            libera.top() + std::max(0, (libera.height() - aperta.height()) / 4));
        f->move(voluta);
        (void)QTest::qWaitFor([&] { return Cornice(f).topLeft() == voluta; }, 3000);
        Assestata(f);
        const QRect lasciata = Cornice(f);
        const QSize dimensione = f->size();
        chiudi();
        const auto dopo = posizioni();
        QString chiave;
        for (const auto &[k, valore] : dopo)
            if (auto p = prima.find(k); p == prima.end() || p->second != valore)
                chiave = k;
        f = apri(v);
        if (!f) {
            difetti << nome + ": non riaperta";
            continue;
        }
        if (!chiave.isEmpty()) {
            if (Cornice(f) != lasciata || f->size() != dimensione)
                difetti << QString("%1: lasciata a %2, riaperta a %3").arg(nome, testo(lasciata), testo(Cornice(f)));
        } else {
            // centred within the frame's thickness: a window may centre itself before its frame is known
            const QMargins c = f->windowHandle() ? f->windowHandle()->frameMargins() : QMargins();
            const int tolleranza = std::max({c.left(), c.top(), c.right(), c.bottom()}) + 2;
            const QPoint scarto = Cornice(f).center() - libera.center();
            if (std::abs(scarto.x()) > tolleranza || std::abs(scarto.y()) > tolleranza)
                difetti << QString("%1: senza posizione propria, aperta a %2 e non al centro dello schermo")
                               .arg(nome, testo(Cornice(f)));
        }
        chiudi();
        if (chiave.isEmpty())
            continue;
        // a place kept on a monitor that is gone, to the right of and below this screen
        const QStringList k = chiave.split('|');
        inst.SQLArchivio(QString("UPDATE STOPOS1 SET POSX = %1, POSY = %2 WHERE CODICEUTENTE = 1 AND "
                                 "CODICESITUAZIONE = %3 AND CODICEPROGETTO = %4")
                             .arg(libera.right() - 40)
                             .arg(libera.bottom() - 30)
                             .arg(k[0], k[1]));
        f = apri(v);
        if (!f) {
            difetti << nome + ": non riaperta fuori schermo";
            continue;
        }
        (void)QTest::qWaitFor([&] { return libera.contains(Cornice(f)); }, 3000);
        if (!libera.contains(Cornice(f)))
            difetti << QString("%1: posizione fuori schermo, aperta a %2").arg(nome, testo(Cornice(f)));
        chiudi();
        for (const QString &e : copione->Errori())
            difetti << nome + ": dialogo: " + e;
        copione->Azzera();
    }
    EXPECT_TRUE(difetti.isEmpty()) << difetti.join('\n').toStdString();
}

// The demo's invoice of 2025 printed with the practice's fiscal data: its
// service in the body, the practice's name and own lines, the patient's
// address and fiscal code.
TEST_F(FinestreDemo, FatturaDimostrativaStampata)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
    QDir().mkpath(inst.bin + "Report");
    ASSERT_TRUE(QFile::copy(FileCompilato("Report/Fatt0.LST"), inst.bin + "Report/Fatt0.LST"));
    const QString id =
        LeggiValore(inst.archivio, "SELECT ID FROM FATTURE WHERE NFATTURA='00001' AND DATAFATTURA='2025-02-03'")
            .toString();
    ASSERT_FALSE(id.isEmpty());
    ContestoFinestra contesto(1);
    QStringList pagine;
    {
        TStFattureForm f(nullptr, contesto.CellaDataModule, id, 0);
        f.CheckDatiDitta->setChecked(true);
        ASSERT_TRUE(f.PopolaTabelle());
        const QString file = inst.temp + "fattura.pdf";
        ScritturaRVM w;
        w.Apri("RVMForm")
            .Elemento("ParametroArchivio", "Archivio Curavel")
            .Elemento("NomeReport", inst.bin + "Report/Fatt0.LST")
            .Elemento("TitoloStampa", "Stampa fattura")
            .Elemento("PercorsoTemporaneo", inst.temp)
            .Elemento("NascondiOpzioniPrint", 1)
            .Elemento("TabellaTestate", f.TabellaTestate())
            .Elemento("TabellaRighe", f.TabellaRighe())
            .Elemento("GeneraPDFStorico", 1)
            .Elemento("FilePDFStorico", file)
            .Chiudi("RVMForm");
        {
            LibreriaPerChiamata lib(QString::fromLatin1(LibreriaStampe));
            auto stampa = reinterpret_cast<FunzShowPlevon11UniFormD>(lib.Funzione("ShowPlevon11UniFormD"));
            ASSERT_TRUE(stampa);
            char errore[512] = "";
            EXPECT_EQ(stampa(1, 0, w.Testo().toUtf8().constData(), errore, sizeof errore), 0) << errore;
        }
        pagine = TestoPDF(file).split('\f');
        if (qEnvironmentVariableIsSet("CURAVEL_SCHERMATE"))
            QFile::copy(file, qEnvironmentVariable("CURAVEL_SCHERMATE") + "/fattura.pdf");
        f.EliminaTabelle();
    }
    ASSERT_FALSE(pagine.isEmpty());
    const QString testo = pagine.first();
    for (const char *atteso : {"Visita ortopedica con ecografia", "Studio Medico Demo", "Viale Roma 10", "03456780240",
                               "DE ROSSI ELENA", "Via San Marco 21", "DRSLNE78D59A703X"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
}

// The demo tells one story: what it invoices names whom, what is still to
// come is only booked, its reminders speak for the practice it is, and the
// day's print finds the five professionals it needs.
TEST_F(FinestreDemo, DatiDimostrativiCoerenti)
{
    const struct {
        const char *cosa, *conta;
    } incoerenze[] = {
        {"pazienti fatturati senza codice fiscale o indirizzo",
         "SELECT COUNT(*) FROM FATTURE F JOIN CLIENTI C ON C.CODICE = F.CODICECLIENTE "
         "WHERE COALESCE(C.CF, '') = '' OR COALESCE(C.INDIRIZZO, '') = '' OR COALESCE(C.CITTA, '') = ''"},
        // today's later times too: the demo is laid out before this test reads it
        {"appuntamenti futuri gia' fatturati, pagati, venuti, erogati, eseguiti o assenti",
         "SELECT COUNT(*) FROM AGERIG WHERE (DATA > CURRENT_DATE OR (DATA = CURRENT_DATE AND ORA > CURRENT_TIME)) "
         "AND (TIPOPRESTAZIONE = 'P' OR NOTE CONTAINING '++' OR NOTE CONTAINING '==' OR NOTE CONTAINING '@@' "
         "OR NOTE CONTAINING '^^' OR EFFETTUATA = 1)"},
        {"testi firmati da un altro studio",
         "SELECT COUNT(*) FROM TABX WHERE CAST(COALESCE(MEMO, TESTO) AS VARCHAR(2000)) CONTAINING 'Rossi'"},
        {"preventivi senza durata piano o periodicita' controlli",
         "SELECT COUNT(*) FROM PREFATT WHERE DURATAPIANO IS NULL OR PERIODCONTROLLI IS NULL"},
        {"documenti il cui totale non e' quello delle righe col bollo",
         "SELECT COUNT(*) FROM PREFATT P WHERE P.TIPOIVA = 0 AND (P.TOTALEIMPORTI IS DISTINCT FROM "
         "(SELECT SUM(R.IMPORTO) FROM PRERIGH R WHERE R.IDFATTURA = P.ID) OR P.TOTALEFATTURA IS DISTINCT FROM "
         "P.TOTALEIMPORTI + COALESCE(P.FLAG1, 0))"},
    };
    for (const auto &i : incoerenze)
        EXPECT_EQ(LeggiValore(inst.archivio, i.conta).toInt(), 0) << i.cosa;
    // the marks are there on the days gone
    EXPECT_GT(
        LeggiValore(inst.archivio, "SELECT COUNT(*) FROM AGERIG WHERE DATA < CURRENT_DATE AND NOTE CONTAINING '++'")
            .toInt(),
        0);

    ShowStApp1FormX(1, 7);
    auto *f = qobject_cast<TStApp1Form *>(Aperta());
    ASSERT_NE(f, nullptr);
    f->RadioModoStampa->SetItemIndex(1);
    f->EditDataIniziale->setDate(QDate::currentDate().addDays(-1));
    EXPECT_TRUE(f->ControlliPreStampa());
    VerificaCopione();
}

// A newcomer's first query on the demo: F8 on the clients' grid (the key's
// release reaching the window, as it does), the whole table with "Esegui Query"
// and "N.Rec.", then name and city of the clients of one city, the condition
// written as the legend shows it or as a text to find in the field.
TEST_F(FinestreDemo, QueryDallaGrigliaDeiClienti)
{
    const int clienti = LeggiValore(inst.archivio, "SELECT COUNT(*) FROM CLIENTI").toInt();
    const int campi =
        LeggiValore(inst.archivio, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='CLIENTI'")
            .toInt();
    const QStringList vicenza = {"COLOMBO SOFIA|VICENZA", "FERRARI CHIARA|VICENZA", "ROSSI MARIO|VICENZA"};
    ShowClientiFormX(1, 7);
    TFormCuravel *f = Aperta();
    ASSERT_NE(f, nullptr);
    auto *griglia = f->findChild<TRVMGrid *>("GridClienti");
    ASSERT_NE(griglia, nullptr);
    copione->Modale("IBLQueryForm", [&](QDialog *d) {
        auto &q = *static_cast<TQueryForm *>(d);
        q.show();
        riga(q, "CODICE");
        QTest::keyRelease(GrigliaCampi(q), Qt::Key_F8);
        clic(Parte<QPushButton>(q, "ButtonEseguiInterrogazione"));
        EXPECT_EQ(titoli(q).size(), campi);
        EXPECT_EQ(risposta(q).size(), clienti);
        copione->Messaggio(QStringLiteral("Numero record presenti: %1").arg(clienti));
        clic(Parte<QPushButton>(q, "ButtonNumeroRecord"));
        for (const char *condizione : {"(CITTA='VICENZA')", "vicenza"}) {
            SCOPED_TRACE(condizione);
            clic(Parte<QPushButton>(q, "ButtonRitornaQuery"));
            mostra(q, {"RAGSOC", "CITTA"});
            scrivi(q, "CITTA", QString::fromLatin1(condizione));
            clic(Parte<QPushButton>(q, "ButtonEseguiInterrogazione"));
            QStringList righe = risposta(q);
            righe.sort();
            EXPECT_EQ(righe, vicenza);
        }
        clic(Parte<QPushButton>(q, "ButtonRitornaQuery"));
        clic(Parte<QPushButton>(q, "ButtonChiudi"));
        return mrOk;
    });
    QTest::keyPress(griglia, Qt::Key_F8);
    VerificaCopione();
}

// The laptop's screen with a larger monitor on its right, as the two-screen
// test writes it for the program it starts.
constexpr const char *DueSchermi =
    R"({"screens": [{"name": "portatile", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, )"
    R"("logicalBaseDpi": 96, "dpr": 1}, {"name": "monitor", "x": 1366, "y": 0, "width": 1920, "height": 1080, )"
    R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

// A window moved to the second monitor: the query and search dialogs, the
// quick entry and the small dialogs it opens show on that monitor, never on
// the laptop's screen. Run by the two-screen test (FinestreDueSchermi).
TEST_F(FinestreDemo, DialoghiSulloSchermoDelProprietario)
{
    if (QGuiApplication::screens().size() < 2)
        GTEST_SKIP() << "un solo schermo: la prova la avvia FinestreDueSchermi";
    QScreen *monitor = QGuiApplication::screens().at(1);
    const QRect libera = monitor->availableGeometry();
    QStringList difetti;
    const auto esamina = [&](QWidget *d, const QString &nome) {
        d->show();
        QCoreApplication::processEvents();
        const QRect c = Cornice(d);
        if (!libera.contains(c))
            difetti << QString("%1: aperta a %2,%3 %4x%5, fuori dal monitor della sua finestra")
                           .arg(nome)
                           .arg(c.x())
                           .arg(c.y())
                           .arg(c.width())
                           .arg(c.height());
    };
    const auto sulMonitor = [&](int (*voce)(int, int)) {
        voce(1, 7);
        TFormCuravel *f = Aperta();
        if (f) {
            f->move(libera.topLeft() + QPoint(40, 40));
            QCoreApplication::processEvents();
            EXPECT_EQ(SchermoDi(f), monitor);
        }
        return f;
    };

    const QString appuntamento =
        LeggiValore(inst.archivio, "SELECT FIRST 1 IDSCHEDA || '|' || SUBSTRING(CAST(ORA AS VARCHAR(20)) "
                                   "FROM 1 FOR 5) || '|' || CODICESTANZA FROM AGERIG "
                                   "WHERE COALESCE(CODICECLIENTE, '') <> '' ORDER BY DATA, ORA")
            .toString();
    const QStringList k = appuntamento.split('|');
    ASSERT_EQ(k.size(), 3) << appuntamento.toStdString();
    TFormCuravel *agenda = sulMonitor(ShowAgendaFormX);
    ASSERT_TRUE(agenda);
    {
        TInsRapForm d(agenda, agenda->RifDataModule, "COGNOMENOME", k[0], k[1], k[2]);
        esamina(&d, "appuntamento");
    }
    {
        TInfoRapForm d(agenda, agenda->RifDataModule, k[0], k[1], k[2]);
        esamina(&d, "informazioni appuntamento");
    }
    {
        TInsRichiamoForm d(agenda, agenda->RifDataModule);
        esamina(&d, "nuovo richiamo");
    }
    {
        TInsSconForm d(agenda, Importo::DaDecimillesimi(1000000));
        esamina(&d, "sconto");
    }
    {
        TCostiNetForm d(agenda, Importo(), Importo::DaDecimillesimi(1000000));
        esamina(&d, "costo netto");
    }
    {
        TRitornaPrevBrimoForm d(agenda);
        esamina(&d, "preventivo");
    }
    {
        TAntPrForm d(agenda);
        esamina(&d, "anteprima");
    }
    agenda->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // the clients' grid: its search and its query
    TFormCuravel *clienti = sulMonitor(ShowClientiFormX);
    ASSERT_TRUE(clienti);
    auto *griglia = clienti->findChild<TRVMGrid *>("GridClienti");
    ASSERT_TRUE(griglia);
    griglia->setFocus();
    copione->Modale("RRVMGridForm", [&](QDialog *d) {
        esamina(d, "ricerca nella griglia");
        return int(mrCancel);
    });
    QTest::keyClick(griglia, Qt::Key_F5);
    copione->Modale("IBLQueryForm", [&](QDialog *d) {
        esamina(d, "query");
        clic(Parte<QPushButton>(*d, "ButtonChiudi"));
        return int(mrOk);
    });
    QTest::keyPress(griglia, Qt::Key_F8);
    VerificaCopione();
    EXPECT_TRUE(difetti.isEmpty()) << difetti.join('\n').toStdString();
}

// This program run again on these tests in that environment: the tests whole,
// whatever share of this program's tests this run has; its own time limit
// bounds the wait.
void RilanciaProgramma(QProcessEnvironment ambiente, const QString &filtro, const QString &passati)
{
    for (const char *v : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_OUTPUT", "GTEST_FILTER"})
        ambiente.remove(QString::fromLatin1(v));
    QProcess prova;
    prova.setProcessEnvironment(ambiente);
    prova.setProcessChannelMode(QProcess::MergedChannels);
    prova.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filtro});
    ASSERT_TRUE(prova.waitForStarted()) << prova.errorString().toStdString();
    prova.waitForFinished(-1);
    const QString uscita = QString::fromUtf8(prova.readAll());
    EXPECT_EQ(prova.exitStatus(), QProcess::NormalExit) << uscita.toStdString();
    EXPECT_EQ(prova.exitCode(), 0) << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(passati)) << uscita.toStdString();
}

// The dialogs' screen checked in a program of its own, whose offscreen
// platform has two screens.
TEST(FinestreDueSchermi, DialoghiSulloSchermoDelProprietario)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    QFile configurazione(cartella.filePath(QStringLiteral("schermi.json")));
    ASSERT_TRUE(configurazione.open(QIODevice::WriteOnly));
    ASSERT_GT(configurazione.write(DueSchermi), 0);
    configurazione.close();
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), "offscreen:configfile=" + configurazione.fileName());
    RilanciaProgramma(ambiente, QStringLiteral("FinestreDemo.DialoghiSulloSchermoDelProprietario"),
                      QStringLiteral("[  PASSED  ] 1 test"));
}

// A virtual screen of a laptop's size (Xvfb, on a display it picks free) with
// Debian's window manager (openbox, its configuration as installed) running
// on it; both stopped with the object.
class SchermoConGestore {
public:
    SchermoConGestore()
    {
        int canale[2];
        if (pipe(canale) != 0) {
            errore_ = "canale per Xvfb non creato";
            return;
        }
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QString::number(canale[1]), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-dpi"), QStringLiteral("96"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        close(canale[1]);
        // the display's number, once the server listens
        QByteArray numero;
        pollfd attesa{canale[0], POLLIN, 0};
        char c;
        while (!numero.endsWith('\n') && poll(&attesa, 1, 20000) > 0 && read(canale[0], &c, 1) == 1)
            numero += c;
        close(canale[0]);
        if (!numero.endsWith('\n')) {
            errore_ = "Xvfb non avviato: " + server_.errorString() + " " + server_.readAllStandardError();
            return;
        }
        display_ = ":" + QString::fromLatin1(numero.trimmed());
        // the manager's own settings as installed, none of this user's
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("DISPLAY"), display_);
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), cartella_.path());
        gestore_.setProcessEnvironment(ambiente);
        const QString pronto = cartella_.filePath(QStringLiteral("pronto"));
        gestore_.start(QStringLiteral("openbox"),
                       {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), "touch " + pronto});
        if (!QTest::qWaitFor([&] { return QFile::exists(pronto) || gestore_.state() == QProcess::NotRunning; },
                             20000) ||
            !QFile::exists(pronto))
            errore_ = "openbox non avviato: " + gestore_.errorString() + " " + gestore_.readAllStandardError();
    }
    ~SchermoConGestore()
    {
        for (QProcess *p : {&gestore_, &server_}) {
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
            p->waitForFinished();
        }
    }
    QString Display() const { return display_; }
    // Empty when both run.
    QString Errore() const { return errore_; }

private:
    QTemporaryDir cartella_;
    QProcess server_, gestore_;
    QString display_, errore_;
};

// The laptop's two checks of every entry's window and of the everyday
// windows' dialogs run again, in a program of their own on the virtual
// screen with the window manager: what the manager draws and where it places
// it is checked too.
TEST(FinestreSottoGestore, CorniciDentroLoSchermo)
{
    ASSERT_FALSE(SottoGestore());
    SchermoConGestore schermo;
    ASSERT_TRUE(schermo.Errore().isEmpty()) << schermo.Errore().toStdString();
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    ambiente.insert(QStringLiteral("DISPLAY"), schermo.Display());
    ambiente.insert(QStringLiteral("CURAVEL_GESTORE_FINESTRE"), QStringLiteral("1"));
    RilanciaProgramma(ambiente,
                      QStringLiteral("FinestreDemo.OgniFinestraSulloSchermoDiUnPortatile:"
                                     "FinestreDemo.DialoghiDelleFinestreSulloSchermoDiUnPortatile:"
                                     "FinestreDemo.OgniFinestraTornaDoveLasciata:"
                                     "TitoliNellaCornice.*"),
                      QStringLiteral("[  PASSED  ] 5 tests"));
}

// The title read from the frame, on dialogs that the manager must cut and on
// the same dialogs as wide as the dialogs service makes them for their title.
TEST(TitoliNellaCornice, TagliatoSoloSeStretta)
{
    if (!SottoGestore())
        GTEST_SKIP() << "solo sullo schermo con il gestore di finestre (FinestreSottoGestore)";
    for (const char *titolo : {"Numero fattura professionista", "Elaborazioni avanzate - Ditta: STUDIO DEMO"})
        for (const bool stretta : {true, false}) {
            SCOPED_TRACE(std::string(titolo) + (stretta ? " stretta" : " larga"));
            QDialog d;
            d.setWindowTitle(QString::fromUtf8(titolo));
            d.setFixedSize(stretta ? 200 : LarghezzaTitolo(&d), 80);
            d.show();
            const QStringList difetti = DifettiCornice(&d);
            EXPECT_EQ(difetti.join(' ').contains(QStringLiteral("titolo tagliato")), stretta)
                << difetti.join(' ').toStdString();
        }
}

// The titles of the input boxes the product opens, as its sources give them:
// the boxes' own, the registries' new-code boxes' and the search boxes'.
QStringList TitoliDelleCaselle()
{
    static const QRegularExpression modi[] = {
        QRegularExpression(R"re(InputQuery(?:Digitata)?\(\s*(?:QStringLiteral\()?"([^"]+)")re"),
        QRegularExpression(R"re(TitoloNuovo = QStringLiteral\("([^"]+)")re"),
        QRegularExpression(R"re("(RICERCA PER [^"]+)")re")};
    QStringList titoli;
    for (const char *cartella : {"/src", "/libs"})
        for (QDirIterator it(CURAVEL_SOURCE_DIR + QString::fromLatin1(cartella), {"*.cpp"}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString testo = QString::fromUtf8(f.readAll());
            for (const auto &modo : modi)
                for (auto m = modo.globalMatch(testo); m.hasNext();)
                    titoli << m.next().captured(1);
        }
    titoli.removeDuplicates();
    titoli.sort();
    return titoli;
}

// Every input box the product opens shows its whole title in its frame, the
// box shown as the dialogs service shows it.
TEST(TitoliNellaCornice, OgniCasellaDiInput)
{
    if (!SottoGestore())
        GTEST_SKIP() << "solo sullo schermo con il gestore di finestre (FinestreSottoGestore)";
    const QStringList titoli = TitoliDelleCaselle();
    ASSERT_GE(titoli.size(), 25) << titoli.join(", ").toStdString();
    for (const QString &titolo : titoli) {
        SCOPED_TRACE(titolo.toStdString());
        QStringList difetti;
        bool vista = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            vista = true;
            difetti = DifettiCornice(d);
            d->reject();
        });
        QString valore = "1";
        EXPECT_FALSE(InputQuery(titolo, QStringLiteral("Valore:"), valore));
        EXPECT_TRUE(vista);
        EXPECT_TRUE(difetti.isEmpty()) << difetti.join(' ').toStdString();
    }
}

} // namespace
