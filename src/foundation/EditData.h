#pragma once
// Edit boxes for dates typed as dd/mm/yyyy: after the day they add the slash,
// after the month the second slash, and a two-digit year becomes four digits
// (00-49: 2000-2049, 50-99: 1950-1999, as Formati::StrToDate reads it); a
// year typed on in four digits is kept as typed ("18" shows 2018, "1899"
// stays 1899). A day or month out of range, or not written in digits, is
// selected so that the user types it again. Whether the whole date is valid
// is the check's below, run by the window before it uses the date.
#include <QDate>
#include <QLineEdit>
#include <QString>
#include <QVariant>
#include <initializer_list>

class QCalendarWidget;

namespace curavel {

class TEditData : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditData(QWidget *parent = nullptr);

    // Runs after every key release: completes the text or selects the wrong part.
    void KeyUp(int key, Qt::KeyboardModifiers shift);

    // The completed text, or "errore1" (day), "errore2" (month), "errore3" (year).
    static QString CompletaData(const QString &testo, int key);
    // The number written by the digits of the text; 0 without digits.
    static int NumeroDaTesto(const QString &testo);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    // The last two-digit year completed to four: the text as typed and as
    // completed, so that a third digit typed right after it goes on the year
    // typed ("01/01/18" + "9" is "01/01/189", not "01/01/20189").
    QString annoDigitato_, annoCompletato_;
};

// The same box bound to a field of a record: the form loads the field's value
// and reads it back when it saves.
class TDBEditData : public TEditData {
    Q_OBJECT
public:
    explicit TDBEditData(QWidget *parent = nullptr);

    QString DataField;

    // A date is shown in the library's format, NULL as an empty box.
    void SetValore(const QVariant &valore);
    // NULL for an empty box, the date when the text is one, otherwise the text.
    QVariant Valore() const;
};

// The date field of the windows that ask for a day or a range of days (the
// agenda's "Data", "Range date", "Tutti app.", the appointments' prints, the
// history rebuilding...): the completing box above holding a date, today's
// when made. Up and Down move it one day; the arrow at its right, Alt+Down or
// F4 open the month's calendar, whose chosen day it takes. A text that is no
// whole date has no date: the window checks its fields with VerificaDate
// before it uses them, and a field moved by a day checks itself first.
class TSelettoreData : public TEditData {
    Q_OBJECT
public:
    explicit TSelettoreData(QWidget *parent = nullptr, const QString &nome = {});

    // The typed date; invalid when the text is none.
    QDate date() const;
    // An invalid date changes nothing, as in Qt's date edit.
    void setDate(const QDate &d);
    // The date moved by some days; a text that is no date is refused as by
    // VerificaDate and stays as typed.
    bool SpostaGiorni(int giorni);
    // Opens the month's calendar under the field, on its date (today's when
    // none); the calendar while it is open, else null.
    void ApriCalendario();
    QCalendarWidget *Calendario() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QCalendarWidget *calendario_ = nullptr;
};

// The rule a typed date must keep for VerificaCampoData.
struct RegolaData {
    QString didascalia;        // the field's caption, named in the warning; may be empty
    bool vuotoAmmesso = false; // an empty field passes
    bool finoAOggi = false;    // a day after today is refused (a birth date)
};

// The warning for a text that is no date: the field's caption (when given)
// and what to type, with an example.
QString AvvisoDataNonValida(const QString &didascalia);

// A typed date checked before a window uses or saves it: true when the field
// holds a date that keeps the rule; otherwise the field is refused (focus
// back on it, its text selected, kept as typed) with a warning in Italian
// that says what to type. False, so that a save's check can return it.
bool VerificaCampoData(QLineEdit *campo, const RegolaData &regola, QWidget *parent);
// The date fields of a window, in order, each required to hold a date.
bool VerificaDate(std::initializer_list<TSelettoreData *> campi, QWidget *parent);

} // namespace curavel
