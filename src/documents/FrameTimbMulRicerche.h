#pragma once
// The search side of the stamp presets: code and title criteria turned into
// conditions of the window's list and a short description of the selection,
// and beside them the preset on which the grid stands, read only. The four
// command buttons are the window's.
//
// The typed values enter the conditions as literals (LetteraleSQL), since the
// grid runs the window's lines again as text for its searches and sorts.
#include <QFrame>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QLineEdit;
class QPushButton;

namespace curavel {

class IBQuery;

class TFrameTimbMulRicerche : public QFrame {
    Q_OBJECT
public:
    explicit TFrameTimbMulRicerche(QWidget *parent);

    void SettaSorgenteTimbMul(IBQuery *query) { SourceTimbMul = query; } // the window's list

    void Inizializza() {}
    // The four command buttons.
    void AbilitaControlli(bool valore);
    void AnnullaCriteriDiRicerca();
    // One "AND(" line per criterion and the selection's description. A code
    // that is not a whole number adds nothing.
    void AggiungiSQLCriteriDiRicerca(QStringList &sql, QString &descrizione);

    // Follows a grid over SourceTimbMul, as the browse frame does.
    void CollegaGriglia(QAbstractItemView *griglia);
    void AggiornaRecord();

    // ---- criteria (Enter in them runs "Attiva &Selez.")
    QLineEdit *EditCodice, *EditTitolo;
    QPushButton *ButtonCodice, *ButtonTitolo;
    // ---- the current preset, read only
    QLineEdit *EditCodice2, *EditTitolo2;
    // ---- the window's buttons
    QPushButton *ButtonAttivaSel, *ButtonAnnullaSel, *ButtonRitorna, *ButtonChiudi;

private:
    IBQuery *SourceTimbMul = nullptr;
};

} // namespace curavel
