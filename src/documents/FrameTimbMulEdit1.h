#pragma once
// The browse page of the stamp presets: the preset on which the window's grid
// stands, read only (doctors with their names and stamp flags, the seven
// service rows), and the page's buttons, whose clicks the window handles.
#include <QFrame>
#include <QString>
#include <array>

class QAbstractItemView;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace curavel {

class IBQuery;
class TransazionePropria;
class TDataModuleCuravelF;
class TTabXForm;

class TFrameTimbMulEdit1 : public QFrame {
    Q_OBJECT
public:
    static constexpr int NumeroMedici = 3;
    static constexpr int NumeroRighe = 7;

    TFrameTimbMulEdit1(QWidget *parent, TDataModuleCuravelF **rifDataModule);

    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;
    // The window's list of presets.
    void SettaSorgenteTimbMul(IBQuery *query) { SourceTimbMul = query; }

    // QueryDecod on the main archive, read committed.
    void Inizializza();
    // The seven buttons together.
    void AbilitaControlli(bool valore);
    // RAGSOC of the professional; false when there is none.
    bool DecodificaProfess(const QString &codice, QString &ragSoc);

    // Follows a grid over SourceTimbMul: each move of its cursor and each
    // reopening of its model shows the current preset.
    void CollegaGriglia(QAbstractItemView *griglia);
    // Shows the list's current row (everything empty on a closed or empty list).
    void AggiornaRecord();
    // A doctor's timer: the name of the code shown, when there is one.
    void DecodificaMedico(int medico);

    // ---- read only, index 0 is doctor 1, row 1
    QLineEdit *EditCodice, *EditTitolo;
    std::array<QLineEdit *, NumeroMedici> EditMedico, StaticMedico;
    std::array<QCheckBox *, NumeroMedici> CheckTimbro;
    std::array<QTimer *, NumeroMedici> TimerMedico;
    std::array<QLineEdit *, NumeroRighe> EditPrestazione, EditQtP, EditPrezzoP, EditPercIvaP;
    std::array<std::array<QLineEdit *, NumeroMedici>, NumeroRighe> EditPercP;

    QPushButton *ButtonNuovo, *ButtonEdit, *ButtonElimina, *ButtonRicerche, *ButtonVerifica, *ButtonRitorna,
        *ButtonChiudi;

private:
    IBQuery *SourceTimbMul = nullptr;
    IBQuery *QueryDecod;
    TransazionePropria *Letture; // read committed: the professionals' look-up
    TTabXForm *tabX() const { return *RifTabX; }
};

} // namespace curavel
