#pragma once
// The form kit: the small pieces the dialogs are built from, so that every
// window names its controls, lays out Ok and Cancel and raises its warnings
// the same way. Controls keep the object names the callers give: tests and
// saved layouts find them by name.
#include <QGroupBox>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QValidator>

#include <functional>
#include <optional>

#include "platform/Importo.h"

class QBoxLayout;
class QButtonGroup;
class QRadioButton;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QTimer;
class QWidget;

namespace curavel {

// A push button that never turns into the default button when it takes the focus.
QPushButton *Pulsante(QWidget *parent, const QString &nome, const QString &testo);

// The caption of a field as a button beside it: a click only moves the focus
// to the field (none when `campo` is null: the caller wires the click). It
// takes no keyboard focus, so that Tab goes from field to field; its
// mnemonic still works.
QPushButton *PulsanteDidascalia(QWidget *parent, const QString &nome, const QString &testo, QWidget *campo = nullptr);

// The typing limit of a field. It applies to typing only: a longer text read
// from the archive (a note with its marks) is shown whole and may still be
// shortened. The field's own text is already the changed one while it
// validates: the length before the change is kept apart.
class Lunghezza : public QValidator {
public:
    Lunghezza(QLineEdit *campo, int massimo);
    State validate(QString &testo, int &posizione) const override;

private:
    const QLineEdit *campo_;
    int massimo_;
    int prima_;
};

// A line edit; with `massimo` > 0 it takes a typing limit of that many characters.
QLineEdit *Campo(QWidget *parent, const QString &nome, int massimo = 0);
// A true here would silently become a limit of one character.
QLineEdit *Campo(QWidget *parent, const QString &nome, bool) = delete;
QLineEdit *CampoSolaLettura(QWidget *parent, const QString &nome);
// A date field: the one completing date edit (TEditData). It takes every key
// typed: an eleventh one ("01/01/20266") is kept, so that the date check
// refuses the date typed instead of reading the one left.
QLineEdit *CampoEditData(QWidget *parent, const QString &nome);

QLabel *Etichetta(QWidget *parent, const QString &nome, const QString &testo);

// A window's fields laid out by `campi` in a frameless area that scrolls when
// the screen is shorter than they are: the window stays within a laptop's
// screen and its grids keep their rows, whatever the number of fields.
QWidget *CampiScorrevoli(QWidget *parent, const QString &nome, QLayout *campi);

// Controls placed by hand in a row, left to right: each one narrower than its
// text takes its size hint's width, and the ones after it move right by as
// much, keeping their gaps. Returns the right edge of the last one.
int AllargaInRiga(const QList<QWidget *> &riga);

// A standard icon of the widget's style, decoded once: the style reads it
// from its image file at every call, and a window asks at every opening.
QIcon IconaStile(const QWidget *w, QStyle::StandardPixmap icona);

// The bar of the active search below a window's pages: "SELEZIONE ATTIVA:",
// the criteria's description and the "Annulla Selez." button; hidden until a
// selection is made active.
struct BarraSelezione {
    QWidget *pannello;
    QLineEdit *descrizione;
    QPushButton *annulla;
};
BarraSelezione CreaBarraSelezione(QWidget *parent, const QString &nomePulsante);

// The single-shot 400 ms timer that starts a search or a decoding once the user stops typing.
QTimer *TimerDigitazione(QObject *parent, const QString &nome);

// Ok and Cancel at the right of a new row ("ButtonOk", "ButtonCancel"), with
// the captions the window gives. Ok is the default button and what it does is
// the caller's; Cancel closes the dialog with mrCancel.
QHBoxLayout *RigaOkCancel(QDialog *d, QPushButton *&ok, QPushButton *&cancel, const QString &testoOk,
                          const QString &testoCancel);

// The small fixed dialogs: no resizing, a title bar with or without the close
// box, as wide as their whole title needs.
void FinestraFissa(QDialog *d, bool conChiusura);

// The one-line messages over MessageDlg.
void Avviso(const QString &testo, QWidget *parent = nullptr);
// A Yes/No question: true for Yes.
bool Conferma(const QString &testo, QWidget *parent = nullptr);

// A save's check refusing a field: the focus back on it, then the warning;
// false, so that a check can return it.
bool RifiutaCampo(QWidget *campo, const QString &avviso, QWidget *parent);
// A required field: true when it holds text (spaces count), else refused.
bool CampoRichiesto(QLineEdit *campo, const QString &avviso, QWidget *parent);
// A code that must name a record: true when the field is empty (optional, or
// already refused as required) or `esiste` finds its text, else refused.
bool CampoEsistente(QLineEdit *campo, const std::function<bool(const QString &)> &esiste, const QString &avviso,
                    QWidget *parent);

// A field refused with its text kept as typed: the focus back on it, the
// text selected (typing replaces it), then the warning; false.
bool RifiutaTesto(QLineEdit *campo, const QString &avviso, QWidget *parent);

// The rule a typed number must keep: what its field holds. Every typed number
// is read whole by Formati::LeggiNumero; a text that reads as no number, or
// as a number its field cannot hold as it reads (more decimals, beyond the
// range), is refused, never cut to what fits.
struct RegolaNumero {
    QString didascalia;       // the field's caption, named in the warnings
    int decimali = 2;         // the decimals held (0: whole numbers), at most Importo::Decimali
    Importo minimo, massimo;  // the range, both ends included
    bool vuotoAmmesso = true; // an empty field passes, with no value
    // The window's own warning for a text that is no number (and for an empty
    // one, when required); empty: the kit's.
    QString avvisoNonNumero;

    // What a column NUMERIC(cifre, decimali) holds, either sign.
    static RegolaNumero Colonna(const QString &didascalia, int cifre, int decimali);
    // A percentage of a whole: from 0 to 100, two decimals.
    static RegolaNumero Percentuale(const QString &didascalia);
    // A whole number from minimo to massimo.
    static RegolaNumero Intero(const QString &didascalia, qint64 minimo, qint64 massimo);
    // The same rule with the window's own warning for a text that is no number.
    RegolaNumero ConAvviso(const QString &avviso) const
    {
        RegolaNumero r = *this;
        r.avvisoNonNumero = avviso;
        return r;
    }
};

// A typed text read by its rule: the value (none for an empty text the rule
// admits) when the field holds it as it reads; otherwise the warning, in
// Italian, that says what to type.
struct LetturaNumero {
    std::optional<Importo> valore;
    QString avviso;
    bool Valida() const { return avviso.isEmpty(); }
};
LetturaNumero LeggiNumeroDigitato(const QString &testo, const RegolaNumero &regola);
// A typed number checked before a window uses or saves it: true, with the
// value read into `valore` when given; otherwise the field refused as by
// RifiutaTesto. False, so that a save's check can return it.
bool VerificaCampoNumero(QLineEdit *campo, const RegolaNumero &regola, QWidget *parent,
                         std::optional<Importo> *valore = nullptr);
// The same check as one of a save's checks (a registry's Controlli), the
// warning over the field's window.
std::function<bool()> ControlloNumero(QLineEdit *campo, RegolaNumero regola);

// Leaving a fiscal-code field: an empty or valid code goes on; a VAT number in
// its place is warned once and let through on the next exit (the flag keeps
// which); anything else gets the check's reason. False: back to the field.
bool UscitaCodiceFiscale(const QString &codice, bool &avvisoPartitaIva, QWidget *parent);

// A captioned group of radio items laid out in columns (0: all in one row),
// with one item index (-1: none chosen) and the operator's choice as a signal.
class TGruppoRadio : public QGroupBox {
    Q_OBJECT
public:
    TGruppoRadio(const QString &titolo, const QStringList &voci, QWidget *parent = nullptr, int colonne = 0);
    void ImpostaVoci(const QStringList &voci);
    QStringList Voci() const { return voci_; }
    int ItemIndex() const;
    // -1: no item; an index beyond the items changes nothing.
    void SetItemIndex(int indice);
    QRadioButton *Voce(int indice) const;

signals:
    // An item chosen by the operator.
    void Scelta(int indice);

private:
    QButtonGroup *gruppo_;
    QStringList voci_;
    int colonne_;
};

} // namespace curavel
