#pragma once
// "Calcolo codice fiscale": the operator completes a client's personal data and
// gets the fiscal code computed from them. The birthplace becomes its cadastral
// code through CFCODICICATASTALI, a table of the main archive that the dialog
// itself creates and loads from the operator's ";" file. The dialog never
// writes the client: its callers fill the controls and read them back on mrOk.
#include <QDate>
#include <QString>
#include <stdexcept>

#include "foundation/FormCuravel.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace curavel {

class TEditData;

// A check of the dialog that failed: its message, in Italian.
class ErroreProponiCF : public std::runtime_error {
public:
    explicit ErroreProponiCF(const QString &messaggio)
        : std::runtime_error(messaggio.toStdString()), messaggio_(messaggio)
    {
    }
    const QString &Messaggio() const { return messaggio_; }

private:
    QString messaggio_;
};

class TProponiCFForm : public TFormCuravel {
    Q_OBJECT
public:
    TProponiCFForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QPlainTextEdit *MemoRagSoc;
    QLineEdit *EditCognome, *EditNome;
    QComboBox *ComboSesso;
    QPushButton *ButtonProponiCognomeNome;
    TEditData *EditDataNascita;
    QPushButton *ButtonLuogoNascita, *ButtonCF;
    QLineEdit *EditLuogoNascita, *EditProvincia, *EditCF;
    QPushButton *ButtonAggCodCatastali, *ButtonOk, *ButtonSalvaParziale, *ButtonCancel;

    // True when the cadastral table exists and holds a row; otherwise throws
    // ErroreProponiCF with what the operator must do.
    bool VerificaCodiciCatastali();
    // Asks for the file and loads it; false when the file dialog is cancelled.
    // Throws ErroreProponiCF when the load fails.
    bool AggiornaCodiciCatastali();
    // The load of one file, behind the progress window: all its lines or, on
    // any failure, none (the table keeps what it held). Throws ErroreProponiCF.
    void CaricaCodiciCatastali(const QString &file);

    void SuddividiNominativo();
    // True when the data the code needs are there; otherwise focuses the field and throws.
    bool VerificaDatiAnagrafici();
    // The code from the controls; throws when the birthplace is not identified.
    QString CalcolaCF();
    // Checks, computes and writes the code into EditCF; any failure throws before.
    void ProponiCF();

    // The fiscal code of a person: surname, first name, sex ("M" or other),
    // birth date and the four-character cadastral code of the birthplace.
    static QString CodiceFiscale(const QString &cognome, const QString &nome, const QString &sesso,
                                 const QDate &nascita, const QString &codiceCatastale);

private:
    void proponiSuddivisione();
    void proponiCodice();
    void aggiornaCodici();
    void ok();
    void luogoNascita();
};

} // namespace curavel
