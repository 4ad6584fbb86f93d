#pragma once
// "Selezione percorso": the library's one folder chooser, a drive list (the
// mount points) over a folder tree. The caller reads PercorsoSelezionato after
// mrOk; a caller's close check may refuse the folder and keep it open.
#include <QDialog>
#include <functional>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace curavel {

class TSelDirForm : public QDialog {
    Q_OBJECT
public:
    TSelDirForm(QWidget *owner, const QString &percorsoIniziale);

    QString PercorsoIniziale;
    // Full path of the folder, without a trailing separator except for a root.
    QString PercorsoSelezionato;
    QComboBox *DirveComboBoxSelDir;
    QTreeView *DirectoryListBoxSelDir;
    QFileSystemModel *ModelloCartelle;
    QPushButton *ButtonOk, *ButtonCancel;
    // Run on "Ok" after PercorsoSelezionato is set: false keeps the dialog open.
    std::function<bool(TSelDirForm *)> ControlloChiusura;

    void SettaSuPercorsoIni();
    // The folder tree's current folder.
    QString CartellaCorrente() const;
    void ImpostaCartella(const QString &cartella);
    void ButtonOkClick();
};

// The callers' common use: the initial folder is the field's text when its
// folder part exists; after "Ok" the chosen folder with a trailing "/".
// Empty when the chooser was cancelled.
QString ScegliCartella(QWidget *owner, const QString &testoCampo);

} // namespace curavel
