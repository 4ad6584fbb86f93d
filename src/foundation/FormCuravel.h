#pragma once
// Base of every window opened on a data module: the cells it was given, the
// ownership of a window opened by an exported entry (AperturaAutonoma), the
// caption, the icon and the position kept per user.
#include <QDialog>

namespace curavel {

class IBTransaction;
class TDataModuleCuravelF;
class TTabXForm;

class TFormCuravel : public QDialog {
    Q_OBJECT
public:
    TFormCuravel(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TFormCuravel() override;

    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;
    TFormCuravel **RifForm = nullptr; // the form's own cell, freed with the form
    bool AperturaAutonoma = false;    // opened by an entry: owns data module and context

    TDataModuleCuravelF *DataModule() const { return *RifDataModule; }
    TTabXForm *TabX() const { return *RifTabX; }

    // Title + " - Utente: " + user name + " - Ditta: " + company.
    void ImpostaTitolo(const QString &titolo);
    // Restores the stored position; windows call it at the end of their set-up,
    // handing their running transaction on the main archive when they have one.
    void CaricaPosizione(IBTransaction *transazione = nullptr);

    // Live windows, for the checks that nothing survives a closed window.
    static int Vive();

protected:
    // A window that must not close yet answers false after its own message.
    virtual bool PuoChiudere() { return true; }
    // Situation code under which the window keeps its position; 0 keeps none.
    virtual int SituazioneForm() const { return 0; }

    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;

private:
    void liberaContesto();
};

} // namespace curavel
