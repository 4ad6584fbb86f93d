/*
 * Lets the user pick a folder from a list of mounted volumes above a directory tree and hands it
 * back as a normalised path. The constructor fills both widgets, then places them on the starting
 * folder. Choosing a drive only moves the tree, so the tree's current item is what counts when Ok
 * is pressed. Ok stores the path, runs the caller's optional check and then ends with mrOk;
 * ScegliCartella wraps this exchange for callers that hold a text field.
 */
#include "settings/SelDirForm.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

// cleanPath drops doubled separators and a trailing one except on a root, so /dati//studio/
// becomes /dati/studio; the mount point comparison below relies on that form.
QString pulito(const QString &percorso) { return QDir::cleanPath(QDir::fromNativeSeparators(percorso)); }

} // namespace

TSelDirForm::TSelDirForm(QWidget *owner, const QString &percorsoIniziale)
    : QDialog(owner), PercorsoIniziale(percorsoIniziale)
{
    setObjectName(QStringLiteral("SelDirForm"));
    setWindowTitle(QStringLiteral("Selezione percorso"));
    CaricaIconaCuravel(this);
    auto *v = new QVBoxLayout(this);
    auto *riga = new QHBoxLayout;
    riga->addWidget(Etichetta(this, QStringLiteral("LabelUnita"), QStringLiteral("Unità disco:")));
    DirveComboBoxSelDir = new QComboBox(this);
    DirveComboBoxSelDir->setObjectName(QStringLiteral("DirveComboBoxSelDir"));
    QStringList radici;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady() && !radici.contains(s.rootPath()))
            radici << s.rootPath();
    radici.sort();
    DirveComboBoxSelDir->addItems(radici);
    riga->addWidget(DirveComboBoxSelDir, 1);
    v->addLayout(riga);

    ModelloCartelle = new QFileSystemModel(this);
    ModelloCartelle->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    ModelloCartelle->setRootPath(QDir::rootPath());
    DirectoryListBoxSelDir = new QTreeView(this);
    DirectoryListBoxSelDir->setObjectName(QStringLiteral("DirectoryListBoxSelDir"));
    DirectoryListBoxSelDir->setModel(ModelloCartelle);
    for (int c = 1; c < ModelloCartelle->columnCount(); ++c)
        DirectoryListBoxSelDir->hideColumn(c);
    DirectoryListBoxSelDir->header()->hide();
    v->addWidget(DirectoryListBoxSelDir, 1);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    resize(380, 420);

    // choosing a drive moves the tree to it
    Collega(DirveComboBoxSelDir, &QComboBox::activated, this,
            [this] { ImpostaCartella(DirveComboBoxSelDir->currentText()); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    SettaSuPercorsoIni();
}

QString TSelDirForm::CartellaCorrente() const
{
    const QModelIndex i = DirectoryListBoxSelDir->currentIndex();
    // With no current item in the tree the last stored path is returned, so Ok then keeps the
    // previous choice.
    return i.isValid() ? pulito(ModelloCartelle->filePath(i)) : PercorsoSelezionato;
}

void TSelDirForm::ImpostaCartella(const QString &cartella)
{
    const QModelIndex i = ModelloCartelle->index(cartella);
    DirectoryListBoxSelDir->setCurrentIndex(i);
    DirectoryListBoxSelDir->scrollTo(i);
    DirectoryListBoxSelDir->expand(i);
}

void TSelDirForm::SettaSuPercorsoIni()
{
    if (PercorsoIniziale.isEmpty() || !QFileInfo(PercorsoIniziale).isDir())
        PercorsoIniziale = CartellaProgramma();
    PercorsoIniziale = pulito(PercorsoIniziale);
    // the drive of the folder: the deepest mount point that holds it
    int scelta = -1, lunghezza = -1;
    for (int i = 0; i < DirveComboBoxSelDir->count(); ++i) {
        const QString radice = DirveComboBoxSelDir->itemText(i);
        // The added slash keeps /dati from claiming /dati2. For /dati/studio with mounts / and
        // /dati both match and the longer one wins; the root has its own case because adding a
        // slash to it would give two.
        const bool contiene = radice == QLatin1String("/") || PercorsoIniziale == radice ||
                              PercorsoIniziale.startsWith(radice + QLatin1Char('/'));
        if (contiene && radice.size() > lunghezza) {
            scelta = i;
            lunghezza = int(radice.size());
        }
    }
    // Without a match this is -1 and the combo shows no selection. setCurrentIndex does not emit
    // activated, so the tree needs its own call afterwards.
    DirveComboBoxSelDir->setCurrentIndex(scelta);
    ImpostaCartella(PercorsoIniziale);
    PercorsoSelezionato = PercorsoIniziale;
}

void TSelDirForm::ButtonOkClick()
{
    PercorsoSelezionato = CartellaCorrente();
    if (ControlloChiusura && !ControlloChiusura(this))
        return;
    done(mrOk);
}

QString ScegliCartella(QWidget *owner, const QString &testoCampo)
{
    const QString testo = QDir::fromNativeSeparators(testoCampo);
    const int ultimo = int(testo.lastIndexOf(QLatin1Char('/')));
    // Only the part up to the last slash must exist here: /dati/nuova passes if /dati/ is there,
    // and the dialog falls back to the program folder when /dati/nuova is no directory.
    const QString iniziale =
        !testo.isEmpty() && ultimo >= 0 && QFileInfo(testo.left(ultimo + 1)).isDir() ? testo : QString();
    TSelDirForm scelta(owner, iniziale);
    if (ExecModal(&scelta) != mrOk)
        return {};
    QString cartella = scelta.PercorsoSelezionato;
    if (!cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('/');
    return cartella;
}

} // namespace curavel
