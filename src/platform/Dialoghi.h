#pragma once
// The one service through which the system shows message boxes, questions,
// input boxes and modal windows. Tests install a script (CopioneDialoghi):
// each dialog is then checked against what the test expects and answered by it,
// and a dialog nobody expected is recorded as a failure instead of blocking.
// Only the windows show dialogs: the data layer's targets carry
// CURAVEL_STRATO_DATI, and there this header does not compile.
#ifdef CURAVEL_STRATO_DATI
#error "Il servizio dei dialoghi appartiene alle finestre: lo strato dei dati restituisce una Segnalazione o un Esito."
#endif
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "platform/CursoreOccupato.h"
#include "platform/Segnalazione.h"

class QDialog;
class QWidget;

namespace curavel {

enum class TipoMsg { Warning, Error, Information, Confirmation, Custom };

enum Pulsanti : unsigned {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
    mbYesNo = mbYes | mbNo,
    mbYesNoCancel = mbYes | mbNo | mbCancel,
    mbOKCancel = mbOK | mbCancel,
    mbPredefinitoNo = 128 // with mbNo: Enter answers No (a question whose Yes destroys data)
};

enum EsitoModale : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7
};

// Message box with an icon by kind; answers the button pressed (mr...).
int MessageDlg(const QString &testo, TipoMsg tipo, unsigned pulsanti, QWidget *parent = nullptr);
// The message an operation returned: an error, a warning or an information
// box, OK only; nothing when there is none.
void MostraSegnalazione(const std::optional<Segnalazione> &s, QWidget *parent = nullptr);
// Plain message box, no icon, OK only.
void ShowMessage(const QString &testo, QWidget *parent = nullptr);
// Input box: true when confirmed; valore in and out.
bool InputQuery(const QString &titolo, const QString &prompt, QString &valore, QWidget *parent = nullptr);
// Input box opened by a key typed on a list: the key's text is its first
// character, in place of the value proposed, and the keys typed while it
// opens, still queued for the list's window, reach the box in their order.
bool InputQueryDigitata(const QString &titolo, const QString &prompt, const QString &digitato, QString &valore,
                        QWidget *parent = nullptr);
// Shows a dialog modally and answers its result (mr... values for our own dialogs).
int ExecModal(QDialog *dlg);

// The user is waited on (a box, a modal window): no busy cursor meanwhile.
// When it ends inside work that goes on, the windows the box covered are
// repainted before the work resumes.
class AttesaUtente {
public:
    AttesaUtente();
    ~AttesaUtente();
    AttesaUtente(const AttesaUtente &) = delete;
    AttesaUtente &operator=(const AttesaUtente &) = delete;

private:
    bool attivo_;
};

// A test's script of dialogs.
class CopioneDialoghi {
public:
    struct Atteso {
        enum Genere { Messaggio, Input, Modale } genere = Messaggio;
        QString testo;                        // text (message or prompt) or object name of a modal window
        bool parziale = false;                // testo is only a part of the shown text
        int risposta = mrOk;                  // answer to give
        QString valore;                       // for input boxes
        std::function<int(QDialog *)> azione; // for modal windows: drives it, answers its result
        std::function<void()> mentre;         // for messages: what happens elsewhere while it is shown
    };

    CopioneDialoghi();
    ~CopioneDialoghi();

    // Expectations in the order they must appear.
    CopioneDialoghi &Messaggio(const QString &testo, int risposta = mrOk, std::function<void()> mentre = {});
    CopioneDialoghi &MessaggioCon(const QString &parte, int risposta = mrOk);
    CopioneDialoghi &Input(const QString &prompt, const QString &valore, bool conferma = true);
    CopioneDialoghi &Modale(const QString &nomeOggetto, std::function<int(QDialog *)> azione);
    // How the dialogs nobody expected are answered (still recorded as
    // unexpected): a message by its text and buttons (mb...), a modal window
    // driven. Unset, each is cancelled.
    CopioneDialoghi &Inattesi(std::function<int(const QString &, unsigned)> messaggio,
                              std::function<int(QDialog *)> modale);

    // Every dialog shown while the script was installed, expected or not.
    const QStringList &Mostrati() const { return mostrati_; }
    // Expectations that were not met, and dialogs that nobody expected.
    QStringList Errori() const;
    bool Esaurito() const { return attesi_.empty(); }
    void Azzera();

    // Used by the service.
    static CopioneDialoghi *Attivo();
    int RispondiMessaggio(const QString &testo, unsigned pulsanti = mbOK);
    bool RispondiInput(const QString &prompt, QString &valore);
    int RispondiModale(QDialog *dlg);

private:
    std::deque<Atteso> attesi_;
    std::function<int(const QString &, unsigned)> messaggioInatteso_;
    std::function<int(QDialog *)> modaleInattesa_;
    QStringList mostrati_;
    QStringList errori_;
    CopioneDialoghi *precedente_;
};

} // namespace curavel
