#pragma once
// Edit boxes for dates typed as dd/mm/yyyy: after the day they add the slash,
// after the month the second slash, and a two-digit year becomes four digits;
// a day or month out of range is selected so that the user types it again.
// Whether the whole date is valid is left to the form that reads the text.
#include <QLineEdit>
#include <QString>
#include <QVariant>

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

} // namespace curavel
