/*
 * Splits the full names of clients into surname and name, using the first six characters of the
 * fiscal code to decide where the surname ends. ButtonElaboraClick counts the candidates, asks for
 * confirmation, reads them into a list and passes each through ParoleRagioneSociale and separa. A
 * client that cannot be split is logged in the memo and passed over, while a database error ends
 * the run. All updates share one transaction, confirmed once at the end, so a run saves either all
 * its updates or none. The starter at the bottom opens the window after asking for the archive
 * check.
 */
#include "settings/PopolaNomiForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "patients/ScrittureClienti.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "settings/ClientiSenzaNome.h"

namespace curavel {

// The count of words decides the path in separa, so stray spaces matter: "ROSSI  MARIO" with two
// spaces gives "ROSSI", "" and "MARIO", three words, while "ROSSI MARIO " with a trailing space
// still gives two. An empty text gives an empty list.
QStringList ParoleRagioneSociale(const QString &ragioneSociale)
{
    QStringList parole;
    QString parola;
    for (const QChar c : ragioneSociale) {
        if (c == QLatin1Char(' ')) {
            parole << parola;
            parola.clear();
        } else {
            parola += c;
        }
    }
    if (!parola.isEmpty())
        parole << parola;
    return parole;
}

// Repeated letters are not counted: for "RSS" the letter S is looked up twice and one S in the
// text satisfies both. An empty set of letters is contained in any text.
bool ContieneLettere(const QString &testo, const QString &lettere)
{
    for (const QChar c : lettere)
        if (!testo.contains(c, Qt::CaseSensitive))
            return false;
    return true;
}

namespace {

// The outcome selects the log line of the client; cognome and nome are filled only with Riuscita
// and stay as passed in the other three cases.
enum class Separazione { Riuscita, PocheParole, CognomeMancante, NomeMancante };

// The matching of the words against the surname and name letters.
Separazione separa(const QStringList &parole, const QString &lettereCognome, const QString &lettereNome,
                   QString &cognome, QString &nome)
{
    // Also covers the empty list, so indexes 0 and 1 are valid below. The caller has already
    // turned away more than three words, so past the two-word case there are exactly three and
    // parole[2] exists.
    if (parole.size() < 2)
        return Separazione::PocheParole;
    if (parole.size() == 2) {
        if (!ContieneLettere(parole[0], lettereCognome))
            return Separazione::CognomeMancante;
        if (!ContieneLettere(parole[1], lettereNome))
            return Separazione::NomeMancante;
        cognome = parole[0];
        nome = parole[1];
        return Separazione::Riuscita;
    }
    // The one-word surname is tried first and wins when it matches: a name mismatch then ends as
    // NomeMancante, without trying the first two words as surname.
    if (ContieneLettere(parole[0], lettereCognome)) {
        // The two name words are joined because the letters may be spread over both: with "MLS",
        // MARIA lacks the L and LUISA lacks the M, but MARIALUISA has all three.
        if (!ContieneLettere(parole[1] + parole[2], lettereNome))
            return Separazione::NomeMancante;
        cognome = parole[0];
        nome = parole[1] + " " + parole[2];
        return Separazione::Riuscita;
    }
    // a surname of two words: the name letters are not looked for
    if (!ContieneLettere(parole[0] + parole[1], lettereCognome))
        return Separazione::CognomeMancante;
    // For example "DE ROSSI MARIO" with the letters "DRS": DE alone has no R, DEROSSI has all
    // three, so the surname is "DE ROSSI" and the name "MARIO".
    cognome = parole[0] + " " + parole[1];
    nome = parole[2];
    return Separazione::Riuscita;
}

// One digit from 0 to 9 is enough. The caller passes the first six characters of the fiscal code,
// which must be letters to be compared with the words.
bool conCifre(const QString &testo)
{
    for (const QChar c : testo)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    return false;
}

} // namespace

TPopolaNomiForm::TPopolaNomiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("PopolaNomiForm"));
    auto *v = new QVBoxLayout(this);
    Label1 = Etichetta(this, QStringLiteral("Label1"),
                       QStringLiteral("Questa elaborazione valorizza i campi COGNOME e NOME dell'anagrafica clienti"));
    v->addWidget(Label1);
    auto *h = new QHBoxLayout;
    ButtonElabora = Pulsante(this, QStringLiteral("ButtonElabora"), QStringLiteral("&Elabora"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    h->addWidget(ButtonElabora);
    h->addWidget(ButtonChiudi);
    h->addStretch(1);
    v->addLayout(h);
    MemoRiepilogo = new QPlainTextEdit(this);
    MemoRiepilogo->setObjectName(QStringLiteral("MemoRiepilogo"));
    MemoRiepilogo->setReadOnly(true);
    MemoRiepilogo->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(MemoRiepilogo, 1);
    Collega(ButtonElabora, &QPushButton::clicked, this, &TPopolaNomiForm::ButtonElaboraClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &TPopolaNomiForm::ButtonChiudiClick);
    // The default size is set before Inizializzazione, whose CaricaPosizione therefore has the
    // last word on the window's geometry.
    resize(640, 420);
    Inizializzazione();
}

int TPopolaNomiForm::SituazioneForm() const { return DataModule()->Situazioni().FormPopolaNomi; }

void TPopolaNomiForm::Inizializzazione()
{
    CaricaIconaCuravel(this);
    ImpostaTitolo(QStringLiteral("Popola cognome e nome"));
    AperturaAutonoma = false;
    CaricaPosizione();
}

void TPopolaNomiForm::registra(const QString &riga) { MemoRiepilogo->appendPlainText(riga); }

namespace {

// A client another workstation holds (its own run, or the client's card in edit).
QString ClienteConteso(const QString &codice)
{
    // With a code the text names that client, as in "il cliente C12 è in uso"; an empty code gives
    // the plural wording, for a conflict that cannot be tied to one client.
    return QStringLiteral("Attenzione: ") +
           (codice.isEmpty() ? QStringLiteral("alcuni clienti sono") : "il cliente " + codice + " è") +
           QStringLiteral(" in uso da parte di un'altra postazione (un altro popolamento in corso, o la scheda del "
                          "cliente in modifica): nessun cognome e nome è stato salvato. Ripetere l'elaborazione più "
                          "tardi");
}

} // namespace

// Runs in three stages: count and confirmation, the walk with its updates, then the commit.
// Skipped clients do not make the run fail; a failed update does, and the updates already made are
// then given up with it. Loss of the server is rethrown at every stage.
void TPopolaNomiForm::ButtonElaboraClick()
{
    TTabXForm *t = TabX();
    // the run's own transaction: its fresh snapshot makes the clients entered
    // since the window opened candidates too, and the context's is left be
    TransazionePropria propria(nullptr, t->IBDatabase1());
    // Concurrency gives the transaction a stable snapshot; NoWait makes a row held by another
    // transaction fail at once as a lock conflict, instead of leaving the window blocked until the
    // other one finishes.
    propria.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBTransaction *tr = &propria;
    qint64 totale = 0;
    std::vector<ClienteSenzaNome> clienti;
    try {
        tr->Assicura();
        totale = ContaClientiSenzaNome(tr);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante il popolamento"), TipoMsg::Error, mbOK, this);
        return;
    }
    // Besides sparing an empty run, this guarantees that totale is not zero when the percentage is
    // divided by it.
    if (totale == 0) {
        MessageDlg(QStringLiteral("Nessun cliente da elaborare"), TipoMsg::Information, mbOK, this);
        return;
    }
    if (!Conferma("Avviare l'elaborazione per i " + QString::number(totale) + " clienti con codice fiscale?", this))
        return;

    TInfoElabForm info(this);
    info.setWindowIcon(windowIcon());
    info.ButtonAnnulla->hide();
    info.Label1->setText(QStringLiteral("Elaborazione in corso..."));
    info.BarraProgresso->setValue(0);
    info.Mostra();
    MemoRiepilogo->clear();
    registra(QStringLiteral("Inizio popolamento cognome e nome"));

    // the candidates are read once: the updates of the run do not change the list walked
    bool riuscito = true;
    QString conteso;
    qint64 valorizzati = 0, contatore = 0;
    int percentuale = -1;
    // Optional so that it can be started inside the try and released early on failure. It is
    // declared after propria and so destroyed before it, also when an exception leaves the method.
    std::optional<GuardiaScrittura> g;
    try {
        g.emplace(tr);
        clienti = ClientiSenzaNome(tr);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // The list is still empty here, so the loop does nothing and control reaches the common
        // failure message below.
        riuscito = false;
    }
    // the run takes no input until it ends: it only repaints its progress
    for (const ClienteSenzaNome &c : clienti) {
        // A failed write is noticed here, at the next pass, before another client is counted or
        // written.
        if (!riuscito)
            break;
        // Skipped clients count too, so the bar measures the clients examined and not those
        // filled.
        ++contatore;
        // curavel-importi: consenti (a count of names, for the bar)
        const int p = int(std::lround(double(contatore) * 100.0 / double(totale)));
        // Repaints only when the whole percentage changes: 1000 clients need at most 101 repaints,
        // for 0 to 100. The starting value -1 lets a first 0 be painted.
        if (p != percentuale) {
            percentuale = p;
            info.BarraProgresso->setValue(std::min(p, 100));
            info.BarraProgresso->repaint();
        }
        // a code shorter than six characters cannot be split by its letters either
        if (c.cf.size() < 6 || conCifre(c.cf.left(6))) {
            registra("Il codice fiscale del cliente " + c.codice +
                     " non è utilizzabile per la separazione di cognome e " + "nome " + "(" + c.cf + ")");
            continue;
        }
        const QStringList parole = ParoleRagioneSociale(c.ragSoc);
        // Only spaces separate words, so a hyphen brings a name within the limit: "DE ROSSI MARIA
        // LUISA" has four words, "DE-ROSSI MARIA LUISA" has three and can be split.
        if (parole.size() > 3) {
            registra("Il cliente " + c.codice + " contiene troppe parole nella ragione sociale per " +
                     "la separazione cognome nome automatica. Unire parole " + "del nome o del cognome con trattino");
            continue;
        }
        QString cognome, nome;
        const QString pezzi = " (" + c.ragSoc + ") " + "utilizzando il suo codice fiscale: " + c.cf;
        // The length check above ensures two full groups of three. With a code starting "RSSMRA"
        // the surname is matched against "RSS" and the name against "MRA", so "ROSSI MARIO" gives
        // ROSSI and MARIO.
        switch (separa(parole, c.cf.mid(0, 3), c.cf.mid(3, 3), cognome, nome)) {
        case Separazione::PocheParole:
            // nothing to split: the client stays as it is, and is offered again next time
            registra("Il cliente " + c.codice + " (" + c.ragSoc +
                     ") ha meno di due parole nella ragione sociale: " + "cognome e nome non valorizzati");
            continue;
        case Separazione::CognomeMancante:
            registra("Non è possibile individuare il cognome per il cliente " + c.codice + pezzi);
            continue;
        case Separazione::NomeMancante:
            registra("Non è possibile individuare il nome per il cliente " + c.codice + pezzi);
            continue;
        // This break leaves only the switch and goes on to the write; the continue of the other
        // cases moves the for loop to the next client.
        case Separazione::Riuscita: break;
        }
        QString istruzione;
        try {
            ScriviCognomeNome(tr, c.codice, cognome, nome, &istruzione);
            // Reached only when the write did not throw, so a failed update is not counted.
            ++valorizzati;
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            riuscito = false;
            // another workstation's run, or its card of the client, is no internal fault
            if (e.ConflittoLock())
                conteso = c.codice;
            else {
                registra(QStringLiteral("Errore interno SQL:"));
                registra(istruzione);
            }
        }
    }
    // Closed before any message box, on the successful and the failed path alike.
    info.close();
    if (!riuscito) {
        // Releases the guard without Conferma before the message appears, so the abandoned updates
        // are not kept pending while the user reads it.
        g.reset();
        if (!conteso.isEmpty()) {
            const QString testo = ClienteConteso(conteso);
            registra(testo);
            Avviso(testo, this);
            return;
        }
        MessageDlg(QStringLiteral("Errore interno durante il popolamento"), TipoMsg::Error, mbOK, this);
        return;
    }
    try {
        // The single point where the names become permanent. A conflict can still surface here,
        // and since it concerns the whole run no client code is at hand: the message takes the
        // plural form.
        g->Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        if (e.ConflittoLock()) {
            g.reset();
            const QString testo = ClienteConteso(QString());
            registra(testo);
            Avviso(testo, this);
            return;
        }
        registra(QStringLiteral("Errore interno SQL:"));
        registra(e.Messaggio());
        g.reset();
        MessageDlg(QStringLiteral("Errore interno durante il popolamento"), TipoMsg::Error, mbOK, this);
        return;
    }
    // Logged only after the commit went through. The clients missing from the count have their own
    // line above: with 10 candidates and 2 skipped, the memo ends with "Valorizzati 8 clienti su
    // 10".
    registra(QStringLiteral("Elaborazione terminata"));
    registra("Valorizzati " + QString::number(valorizzati) + " clienti su " + QString::number(totale));
    MessageDlg(QStringLiteral("Elaborazione completata"), TipoMsg::Information, mbOK, this);
}

void AvviaPopolaNomiForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    // The window has no owner widget and works on the data module that AvviaFinestra hands to the
    // function.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TPopolaNomiForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
