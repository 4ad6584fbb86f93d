/*
 * Edits the program's paths and a few switches on two pages, one for folders and archives and one
 * for accounting and radiography options. The widgets are the only working copy: they are filled
 * from named parameters at construction, changed through buttons that open a file or folder
 * chooser, and written back on "Ok". Saving is preceded by a check that stops at the first problem
 * and keeps the window open. The window also works while the archive is not connected, in which
 * case its saved position is left alone. Parameter names tie loading to saving, so a name has to
 * be changed in both places together.
 */
#include "settings/PersonalForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "settings/SelDirForm.h"

namespace curavel {

namespace {

// Both the text written for a ticked or cleared box and, for Si, the text compared on loading;
// changing it would make boxes already stored as ticked load as cleared.
const QString Si = QStringLiteral("Si"), No = QStringLiteral("No");

// Both tests are false for an empty path, and each rejects the other kind: a folder does not pass
// as a file, nor a file as a folder.
bool fileEsiste(const QString &percorso) { return QFileInfo(percorso).isFile(); }
bool cartellaEsiste(const QString &percorso) { return QFileInfo(percorso).isDir(); }

} // namespace

TPersonalForm::TPersonalForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("PersonalForm"));
    auto *v = new QVBoxLayout(this);
    NotebookPersonal = new QStackedWidget(this);
    NotebookPersonal->setObjectName(QStringLiteral("NotebookPersonal"));
    v->addWidget(NotebookPersonal, 1);
    TabsetPersonal = new QTabBar(this);
    TabsetPersonal->setObjectName(QStringLiteral("TabsetPersonal"));
    TabsetPersonal->setShape(QTabBar::RoundedSouth);
    // The order of the tabs has to match the order in which the pages are added to the stack,
    // because the tab's index is used directly as the page's index.
    TabsetPersonal->addTab(QStringLiteral("Percorsi"));
    TabsetPersonal->addTab(QStringLiteral("Varie"));
    v->addWidget(TabsetPersonal);

    auto *percorsi = new QWidget;
    percorsi->setObjectName(QStringLiteral("PanelPercorsi"));
    auto *g = new QGridLayout(percorsi);
    g->setColumnStretch(1, 1);
    // One line of the paths page. The double pointers refer to the form's own members, which the
    // loop below fills with the widgets it creates; file tells whether the button chooses a file
    // or a folder.
    struct Riga {
        const char *campo, *pulsante, *testo;
        QLineEdit **e;
        QPushButton **b;
        bool file;
    };
    const Riga righe[] = {
        {"EditArchivioCuravel", "ButtonArchivioCuravel", "&1. Archivio", &EditArchivioCuravel, &ButtonArchivioCuravel,
         true},
        {"EditContabDir", "ButtonContabDir", "&2. Directory archivi contabilità", &EditContabDir, &ButtonContabDir,
         false},
        {"EditBinDir", "ButtonBinDir", "&3. Directory bin", &EditBinDir, &ButtonBinDir, false},
        {"EditTempDir", "ButtonTempDir", "&4. Directory tabelle temporanee", &EditTempDir, &ButtonTempDir, false},
        {"EditLavoroDirCuravelOld", "ButtonLavoroDirCuravelOld",
         "&5. Directory vecchi archivi agenda (solo per l'importazione)", &EditLavoroDirCuravelOld,
         &ButtonLavoroDirCuravelOld, false},
        {"EditVintrelOld", "ButtonVintrelOld", "&6. Vecchio archivio vintrel (solo per l'importazione)",
         &EditVintrelOld, &ButtonVintrelOld, true},
        {"EditArchivioQuarloFB", "ButtonArchivioQuarloFB", "&7. Archivio Quarlo FB", &EditArchivioQuarloFB,
         &ButtonArchivioQuarloFB, true},
    };
    // Counts the grid rows. It is raised only when the field is added, so the button and its field
    // share a row; after the seven entries it is 7.
    int r = 0;
    for (const Riga &riga : righe) {
        // The field is read only, so a path can be changed only through its button. The click
        // handlers capture the pointer e by value, as the loop variable is gone by the time they
        // run.
        QLineEdit *e = CampoSolaLettura(percorsi, QString::fromLatin1(riga.campo));
        // The caption is read as UTF-8 because some contain accented letters; the object names are
        // plain ASCII. The "&" before the digit makes it the button's keyboard shortcut.
        QPushButton *b = Pulsante(percorsi, QString::fromLatin1(riga.pulsante), QString::fromUtf8(riga.testo));
        *riga.e = e;
        *riga.b = b;
        g->addWidget(b, r, 0);
        g->addWidget(e, r++, 1);
        if (riga.file)
            Collega(b, &QPushButton::clicked, this, [this, e] { SceltaArchivio(e); });
        else
            Collega(b, &QPushButton::clicked, this, [this, e] { SceltaCartella(e); });
    }
    // Row 7, the empty one after the last entry, takes the spare height and keeps the rows
    // together at the top.
    g->setRowStretch(r, 1);
    NotebookPersonal->addWidget(percorsi);

    auto *varie = new QWidget;
    varie->setObjectName(QStringLiteral("PanelVarie"));
    auto *gv = new QVBoxLayout(varie);
    CheckAttivaContabilita = new QCheckBox(QStringLiteral("Attiva collegamenti con contabilità"), varie);
    CheckAttivaContabilita->setObjectName(QStringLiteral("CheckAttivaContabilita"));
    CheckAttivaRadiografie = new QCheckBox(QStringLiteral("Attiva gestione radiografie"), varie);
    CheckAttivaRadiografie->setObjectName(QStringLiteral("CheckAttivaRadiografie"));
    RadioStandardContabilita = new TGruppoRadio(QStringLiteral("Tipo standard contabilità"),
                                                {QStringLiteral("Quarlo PX"), QStringLiteral("Quarlo FB")}, varie);
    RadioStandardContabilita->setObjectName(QStringLiteral("RadioStandardContabilita"));
    gv->addWidget(CheckAttivaContabilita);
    gv->addWidget(CheckAttivaRadiografie);
    gv->addWidget(RadioStandardContabilita);
    gv->addStretch(1);
    NotebookPersonal->addWidget(varie);

    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    // Removes the connections Cancel already has to this form, leaving the close() below as its
    // only action here.
    disconnect(ButtonCancel, nullptr, this, nullptr);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { close(); });
    // Connected after the tabs were added: adding the first one makes it current and emits this
    // signal, which would otherwise reach the handler during construction. The page is switched
    // first, because NotebookPersonalPageChanged reads the stack's current index.
    Collega(TabsetPersonal, &QTabBar::currentChanged, this, [this](int i) {
        NotebookPersonal->setCurrentIndex(i);
        NotebookPersonalPageChanged();
    });
    // A starting size, set before Inizializzazione so that a saved position loaded there has the
    // last word.
    resize(640, 360);
    Inizializzazione();
}

// Returns 0 while the archive is not connected, without touching the data module; Inizializzazione
// takes 0 as "no saved position to load".
int TPersonalForm::SituazioneForm() const
{
    return TabX()->IBDatabase1()->Connected() ? DataModule()->Situazioni().FormPersonal : 0;
}

void TPersonalForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Personalizzazioni"));
    CaricaDati();
    TabsetPersonal->setCurrentIndex(0);
    NotebookPersonal->setCurrentIndex(0);
    // Called by hand because the first tab is already current after construction: setting index 0
    // again emits no signal, and the buttons would not be brought in line with the page.
    NotebookPersonalPageChanged();
    if (SituazioneForm() != 0)
        CaricaPosizione();
}

// Fills the widgets from the parameters, whose names differ in places from the captions: the old
// agenda folder, for instance, is kept under "Directory di lavoro Curavel". SalvaDati uses the
// same names.
void TPersonalForm::CaricaDati()
{
    TTabXForm *tx = TabX();
    EditArchivioCuravel->setText(tx->CaricaParametro(QStringLiteral("Archivio Curavel")));
    EditContabDir->setText(tx->CaricaParametro(QStringLiteral("Directory contabilità")));
    EditBinDir->setText(tx->CaricaParametro(QStringLiteral("Directory bin")));
    EditTempDir->setText(tx->CaricaParametro(QStringLiteral("Directory tabelle temporanee")));
    EditLavoroDirCuravelOld->setText(tx->CaricaParametro(QStringLiteral("Directory di lavoro Curavel")));
    EditVintrelOld->setText(tx->CaricaParametro(QStringLiteral("Archivio Vintrel Old")));
    EditArchivioQuarloFB->setText(tx->CaricaParametro(QStringLiteral("Archivio Quarlo FB")));
    // Only the exact text "Si" ticks a box; a missing value, "No" or a different capitalisation
    // leaves it cleared.
    CheckAttivaContabilita->setChecked(tx->CaricaParametro(QStringLiteral("Attiva contabilità")) == Si);
    CheckAttivaRadiografie->setChecked(tx->CaricaParametro(QStringLiteral("Attiva gestione radiografie")) == Si);
    // "FB" selects the second choice, index 1. Whatever else is stored, nothing included, selects
    // the first, which SalvaDati then writes as "PX".
    RadioStandardContabilita->SetItemIndex(
        tx->CaricaParametro(QStringLiteral("Standard Contabilità")) == QLatin1String("FB") ? 1 : 0);
}

void TPersonalForm::AbilitaControlliPercorsi(bool abilita)
{
    for (QPushButton *b : {ButtonArchivioCuravel, ButtonContabDir, ButtonBinDir, ButtonTempDir,
                           ButtonLavoroDirCuravelOld, ButtonVintrelOld})
        b->setEnabled(abilita);
}

// Turns the path buttons off and then on again only when the paths page, index 0, is showing.
void TPersonalForm::NotebookPersonalPageChanged()
{
    AbilitaControlliPercorsi(false);
    if (NotebookPersonal->currentIndex() == 0)
        AbilitaControlliPercorsi(true);
}

// Returns true when nothing fails, otherwise shows one warning and returns false. The order of the
// table is the order of the warnings: each "missing" test stands before its "does not exist" test,
// since an empty path fails both. With no archive set, the first two entries are true and only the
// first is shown.
bool TPersonalForm::ControllaDati()
{
    // The Quarlo FB archive is required, and has to exist, only when the second standard is
    // chosen; with the first one its field is not examined.
    const bool fb = RadioStandardContabilita->ItemIndex() == 1;
    // The conditions are all worked out while the table is built, before the loop looks at them,
    // so each has to be harmless to evaluate on empty fields. Optional paths are tested for
    // existence only when they are filled in.
    const struct {
        bool fallisce;
        const char *avviso;
    } controlli[] = {
        {EditArchivioCuravel->text().isEmpty(), "Attenzione: \"Archivio\" mancante"},
        {!fileEsiste(EditArchivioCuravel->text()), "Attenzione: \"Archivio\" inesisente"},
        {!EditContabDir->text().isEmpty() && !cartellaEsiste(EditContabDir->text()),
         "Attenzione: \"Directory archivi contabilità\" inesistente"},
        {EditBinDir->text().isEmpty(), "Attenzione: \"Directory bin\" mancante"},
        {!cartellaEsiste(EditBinDir->text()), "Attenzione: \"Directory bin\" inesistente"},
        {EditTempDir->text().isEmpty(), "Attenzione: \"Directory tabelle temporanee\" mancante"},
        {!cartellaEsiste(EditTempDir->text()), "Attenzione: \"Directory tabelle temporanee\" inesistente"},
        {!EditLavoroDirCuravelOld->text().isEmpty() && !cartellaEsiste(EditLavoroDirCuravelOld->text()),
         "Attenzione: \"Directory vecchi archivi agenda inesistente"},
        {!EditVintrelOld->text().isEmpty() && !fileEsiste(EditVintrelOld->text()),
         "Attenzione: \"Vecchio archivio vintrel\" inesistente"},
        {fb && EditArchivioQuarloFB->text().isEmpty(), "Attenzione: \"Archivio Quarlo FB\" mancante"},
        {fb && !fileEsiste(EditArchivioQuarloFB->text()), "Attenzione: \"Archivio Quarlo FB\" inesisente"},
        {CheckAttivaContabilita->isChecked() && EditContabDir->text().isEmpty(),
         "Attenzione: se \"Attiva collegamenti con contabilità\" è settato allora bisogna impostare anche \"Directory "
         "archivi contabilità\""},
    };
    for (const auto &c : controlli)
        if (c.fallisce) {
            MessageDlg(QString::fromUtf8(c.avviso), TipoMsg::Warning, mbOK, this);
            return false;
        }
    return true;
}

bool TPersonalForm::SalvaDati()
{
    TTabXForm *tx = TabX();
    // Pairs each parameter name with the text to store. The names have to be the ones CaricaDati
    // reads, accents included, which is why they are decoded as UTF-8 below.
    const std::pair<const char *, QString> valori[] = {
        {"Archivio Curavel", EditArchivioCuravel->text()},
        {"Directory contabilità", EditContabDir->text()},
        {"Directory bin", EditBinDir->text()},
        {"Directory tabelle temporanee", EditTempDir->text()},
        {"Directory di lavoro Curavel", EditLavoroDirCuravelOld->text()},
        {"Archivio Vintrel Old", EditVintrelOld->text()},
        {"Archivio Quarlo FB", EditArchivioQuarloFB->text()},
        {"Attiva contabilità", CheckAttivaContabilita->isChecked() ? Si : No},
        {"Attiva gestione radiografie", CheckAttivaRadiografie->isChecked() ? Si : No},
        {"Standard Contabilità",
         RadioStandardContabilita->ItemIndex() == 1 ? QStringLiteral("FB") : QStringLiteral("PX")},
    };
    // each write reports its own failure and the others go on
    for (const auto &[nome, valore] : valori)
        MostraEsito(tx->ScriviParametroPlimbar(tx->Ditta(), QString::fromUtf8(nome), valore));
    return true;
}

// The check comes first and the && stops there on failure, so nothing is written and the window
// stays open for the user to correct.
void TPersonalForm::ButtonOkClick()
{
    if (ControllaDati() && SalvaDati())
        close();
}

// Lets the user pick an existing archive and puts its path in the field; cancelling leaves the
// field as it was. Nothing is stored until "Ok".
void TPersonalForm::SceltaArchivio(QLineEdit *campo)
{
    QFileDialog d(this, QStringLiteral("Selezione archivio"));
    d.setObjectName(QStringLiteral("DialogApri"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setNameFilter(QStringLiteral("Archivi Interbase (*.gdb *.fdb)"));
    d.setFileMode(QFileDialog::ExistingFile);
    // Opens in the folder of the present path when that folder still exists, even if the file
    // itself has gone: for /dati/a.gdb it tests and opens /dati. Otherwise the dialog keeps its
    // own starting folder.
    if (!campo->text().isEmpty() && cartellaEsiste(QFileInfo(campo->text()).absolutePath()))
        d.setDirectory(QFileInfo(campo->text()).absolutePath());
    if (ExecModal(&d) != mrOk || d.selectedFiles().isEmpty())
        return;
    campo->setText(d.selectedFiles().first());
}

void TPersonalForm::SceltaCartella(QLineEdit *campo)
{
    // The present path is passed along to the chooser; an empty answer means no choice, and the
    // field keeps its value.
    const QString cartella = ScegliCartella(this, campo->text());
    if (!cartella.isEmpty())
        campo->setText(cartella);
}

void AvviaPersonalForm(int utente, int finestra)
{
    Avvio a;
    // No check is asked for at the start, in keeping with SituazioneForm, which allows for an
    // archive that is not connected: this is the window where the archive's path is set.
    a.controlli = ControlloNessuno;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TPersonalForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
