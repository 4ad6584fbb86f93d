#pragma once
// Base of every window opened on a data module: the cells it was given, the
// ownership of a window opened by an exported entry (AperturaAutonoma), the
// caption, the icon, the position kept per user and the place where a window
// with none kept opens on the desktop.
#include <QDialog>
#include <QMargins>

namespace curavel {

class IBTransaction;
class TDataModuleCuravelF;
class TTabXForm;

// The width a window's title bar needs to show the whole title beside the
// window's icon and buttons, as window managers draw it.
int LarghezzaTitolo(const QWidget *finestra);

// A fixed-size dialog (its layout sets its size) kept at least as wide as its
// title needs, whenever the title changes.
void TitoloInteroNellaCornice(QDialog *finestra);

// A top-level window shown by the program, placed on its screen's free area:
// its frame, title bar included, inside it (a window taller or wider than the
// area made to fit, down to its minimum size), and wide enough for its whole
// title when the area allows. `cornice` is the window manager's frame around
// it, or the best guess of it before the window is first decorated.
void CollocaNelloSchermo(QWidget *finestra, const QMargins &cornice);

class TFormCuravel : public QDialog {
    Q_OBJECT
public:
    TFormCuravel(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TFormCuravel() override;

    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;
    TFormCuravel **RifForm = nullptr; // the form's own cell, freed with the form
    bool AperturaAutonoma = false;    // opened by an entry: owns data module and context
    // The window its context was made for (an entry's, or a test's playing
    // one): alone it begins the context's writes again (RiavviaScrittureProprie).
    bool ProprietarioDelContesto = false;

    TDataModuleCuravelF *DataModule() const { return *RifDataModule; }
    TTabXForm *TabX() const { return *RifTabX; }

    // Title + " - Utente: " + user name + " - Ditta: " + company.
    void ImpostaTitolo(const QString &titolo);
    // Restores the stored position; windows call it at the end of their set-up,
    // handing their running transaction on the main archive when they have one.
    void CaricaPosizione(IBTransaction *transazione = nullptr);

    // Live windows, for the checks that nothing survives a closed window.
    static int Vive();

    // The connection with the server lost: the edit in progress given up
    // without a write (its lock and key row went with the connection), so
    // that the window closes; true when there was one.
    virtual bool AbbandonaModifiche() { return false; }

    void setVisible(bool visibile) override;

protected:
    // The main archive's writes begun again, to see what others committed,
    // on a window that owns its context and has no write under way; a window
    // on its caller's context keeps its caller's snapshot.
    void RiavviaScrittureProprie();

    // A window that must not close yet answers false after its own message.
    virtual bool PuoChiudere() { return true; }
    // Situation code under which the window keeps its position; 0 keeps none.
    virtual int SituazioneForm() const { return 0; }

    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;

private:
    void liberaContesto();

    // A window with no stored position is placed on its first showing with the
    // frame guessed, and placed again once the window manager's frame is known.
    bool mostrata_ = false;
    bool daCollocare_ = false;
    bool posizioneSalvata_ = false;
};

} // namespace curavel
