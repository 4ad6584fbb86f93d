#pragma once
// "Popola cognome e nome": fills the separate surname and first-name columns
// of the clients that have neither, from their full name and the letters of
// their fiscal code (letters 1-3 come from the surname, 4-6 from the name).
#include <QString>
#include <QStringList>

#include "foundation/FormCuravel.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace curavel {

// The full name cut at every space: each space ends a word, an empty one too;
// the last word counts only when it is not empty.
QStringList ParoleRagioneSociale(const QString &ragioneSociale);
// Whether each of the three letters occurs in the text, in any order and
// place, with their case.
bool ContieneLettere(const QString &testo, const QString &lettere);

class TPopolaNomiForm : public TFormCuravel {
    Q_OBJECT
public:
    TPopolaNomiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    QLabel *Label1;
    QPushButton *ButtonElabora, *ButtonChiudi;
    QPlainTextEdit *MemoRiepilogo;

    void Inizializzazione();
    void ButtonElaboraClick();
    void ButtonChiudiClick() { close(); }

protected:
    int SituazioneForm() const override;

private:
    void registra(const QString &riga);
};

// Starter of ShowPopolaNomiFormX.
void AvviaPopolaNomiForm(int utente, int finestra);

} // namespace curavel
