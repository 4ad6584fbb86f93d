/*
 * Builds the export's option dialogs and progress windows with Qt widgets, and turns what the
 * operator typed into result fields. TEsportaDialogo creates the common fields, and its two
 * derived dialogs lay out the rest, swap the proposed file name when the format changes and fill
 * the results on confirmation. Data runs from stored settings into the widgets at construction,
 * then from the widgets into the public fields just before done() ends the dialog. Those fields
 * and Esito are therefore meaningful only after the dialog has ended. The export itself is not run
 * here.
 */
#include "query/DialoghiEsporta.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "query/ApriQuery.h"
#include "query/EsportaQuery.h"
#include "query/ParametriQuery.h"
#include "query/QueryForm.h"

namespace curavel {

// ---- the progress windows -----------------------------------------------------------------

TAvanzamentoForm::TAvanzamentoForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AvanzamentoForm"));
    setWindowTitle(QStringLiteral("Avanzamento"));
    auto *l = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The value set on the bar is a percentage: a caller counting rows has to scale its count to
    // 0-100 first.
    ProgressBar1->setRange(0, 100);
    l->addWidget(ProgressBar1);
    resize(300, 60);
}

TStatBarForm::TStatBarForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("StatBarForm"));
    auto *l = new QVBoxLayout(this);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    // With minimum and maximum both 0, Qt draws a busy indicator instead of a percentage, so no
    // total is needed beforehand.
    Gauge1->setRange(0, 0);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: red; }"));
    l->addWidget(Gauge1);
    resize(300, 60);
}

// ---- the option panel both dialogs share ------------------------------------------------

TEsportaDialogo::TEsportaDialogo(QWidget *owner, const QString &ditta, const QStringList &tipi) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Esporta - Ditta: ") + ditta);
    // Only rows 0 to 2 are filled here. The radio group and the two check boxes are created but
    // left out of the grid, so a derived dialog must place them itself, from row 3 on; otherwise
    // they would lie unmanaged over the other widgets.
    griglia_ = new QGridLayout(this);
    EditNomeFile = Campo(this, QStringLiteral("EditNomeFile"), 12);
    ButtonNomeFile =
        PulsanteDidascalia(this, QStringLiteral("ButtonNomeFile"), QStringLiteral("Nome del File"), EditNomeFile);
    EditSeparatore = Campo(this, QStringLiteral("EditSeparatore"), 1);
    auto *labelSep = Etichetta(this, QStringLiteral("LabelSeparatore"), QStringLiteral("Simbolo di separazione campi"));
    EditDirectory = Campo(this, QStringLiteral("EditDirectory"));
    ButtonSelezPercorso = Pulsante(this, QStringLiteral("ButtonSelezPercorso"), QStringLiteral("&Selez.Percorso"));
    CheckLunghezzaFissa = new QCheckBox(QStringLiteral("Imposta i campi a lunghezza fissa"), this);
    CheckLunghezzaFissa->setObjectName(QStringLiteral("CheckLunghezzaFissa"));
    CheckMemoEstesi = new QCheckBox(QStringLiteral("Esporta campi memo estesi"), this);
    CheckMemoEstesi->setObjectName(QStringLiteral("CheckMemoEstesi"));
    RadioGroupTipo = new TGruppoRadio(QStringLiteral("Formato"), tipi, this, 1);
    RadioGroupTipo->setObjectName(QStringLiteral("RadioGroupTipo"));
    griglia_->addWidget(ButtonNomeFile, 0, 0);
    griglia_->addWidget(EditNomeFile, 0, 1);
    griglia_->addWidget(labelSep, 1, 0);
    griglia_->addWidget(EditSeparatore, 1, 1);
    griglia_->addWidget(ButtonSelezPercorso, 2, 0);
    griglia_->addWidget(EditDirectory, 2, 1);
    EditSeparatore->setText(QStringLiteral(";"));
    // Only the two default separators are exchanged. With ";" in the field, ticking gives "|" and
    // unticking gives ";" again; a "," typed by the operator survives both. A "|" typed by hand
    // before ticking cannot be told from the automatic one, so unticking turns it into ";" as
    // well.
    connect(CheckLunghezzaFissa, &QCheckBox::toggled, this, [this](bool fissa) {
        if (fissa && EditSeparatore->text() == QStringLiteral(";"))
            EditSeparatore->setText(QStringLiteral("|"));
        else if (!fissa && EditSeparatore->text() == QStringLiteral("|"))
            EditSeparatore->setText(QStringLiteral(";"));
    });
}

// Hiding does not clear anything: the separator and the ticks keep their values under the other
// formats, and come back unchanged when the text format is chosen again. CopiaPercorso reads them
// whether they are visible or not.
void TEsportaDialogo::OpzioniTesto(bool testo)
{
    for (QWidget *w : std::initializer_list<QWidget *>{EditSeparatore, CheckLunghezzaFissa, CheckMemoEstesi}) {
        w->setVisible(testo);
        w->setEnabled(testo);
    }
    // The label is no member, so it is looked up by the object name given in the constructor; the
    // two strings must stay equal or the label would remain on screen without its field.
    if (QWidget *l = findChild<QWidget *>(QStringLiteral("LabelSeparatore")))
        l->setVisible(testo);
}

// The name comes as an argument instead of being read from the field, because the derived dialogs
// first pass a workbook's name through NomeFileXlsx.
void TEsportaDialogo::CopiaPercorso(const QString &nome)
{
    Cartella = EditDirectory->text();
    NomeFile = nome;
    // Built from the two members just assigned, so this must follow them; placed earlier it would
    // join the values of a previous confirmation.
    PercorsoFile = PercorsoEsportazione(Cartella, NomeFile);
    Separatore = EditSeparatore->text();
    LunghezzaFissa = CheckLunghezzaFissa->isChecked();
}

// ---- the Firebird dialog -------------------------------------------------------------------

TQIBEspForm::TQIBEspForm(QWidget *owner, TQueryForm *finestra, const QString &ditta, const QString &cartellaLavoro)
    : TEsportaDialogo(owner, ditta,
                      {QStringLiteral("Formato Testo"), QStringLiteral("Tabella Interbase"), QStringLiteral("Excel"),
                       QStringLiteral("Excel X")}),
      finestra_(finestra)
{
    Q_UNUSED(cartellaLavoro);
    setObjectName(QStringLiteral("QIBEspForm"));
    QGridLayout *g = Griglia();
    EditEseguibileExcel = Campo(this, QStringLiteral("EditEseguibileExcel"));
    ButtonEseguibileExcel =
        Pulsante(this, QStringLiteral("ButtonEseguibileExcel"), QStringLiteral("&Eseguibile Excel"));
    EditExcelPreimpostato = Campo(this, QStringLiteral("EditExcelPreimpostato"));
    ButtonExcelPreimpostato =
        Pulsante(this, QStringLiteral("ButtonExcelPreimpostato"), QStringLiteral("Excel preimpostato"));
    CheckNoIntestazioni = new QCheckBox(QStringLiteral("Non riportare le intestazioni colonne"), this);
    CheckNoIntestazioni->setObjectName(QStringLiteral("CheckNoIntestazioni"));
    CheckRTFInChiaro = new QCheckBox(QStringLiteral("Esporta memo RTF in chiaro"), this);
    CheckRTFInChiaro->setObjectName(QStringLiteral("CheckRTFInChiaro"));
    LabelTag = Etichetta(this, QStringLiteral("LabelTag"),
                         QStringLiteral("Tag (opzionale) per sostituzione ritorno a capo nei memo:"));
    EditTag = Campo(this, QStringLiteral("EditTag"));
    OKButton = Pulsante(this, QStringLiteral("OKButton"), QStringLiteral("OK"));
    OKButton->setDefault(true);
    CancelButton = Pulsante(this, QStringLiteral("CancelButton"), QStringLiteral("Annulla"));
    ButtonApriExcel = Pulsante(this, QStringLiteral("ButtonApriExcel"), QStringLiteral("Apri Excel"));
    // Rows 0 to 2 belong to the shared panel. A button and its field share a row, which is why r
    // advances only with the second of the two.
    int r = 3;
    g->addWidget(ButtonEseguibileExcel, r, 0);
    g->addWidget(EditEseguibileExcel, r++, 1);
    g->addWidget(ButtonExcelPreimpostato, r, 0);
    g->addWidget(EditExcelPreimpostato, r++, 1);
    g->addWidget(RadioGroupTipo, r++, 0, 1, 2);
    g->addWidget(CheckLunghezzaFissa, r++, 0, 1, 2);
    g->addWidget(CheckNoIntestazioni, r++, 0, 1, 2);
    g->addWidget(CheckMemoEstesi, r++, 0, 1, 2);
    g->addWidget(CheckRTFInChiaro, r++, 0, 1, 2);
    g->addWidget(LabelTag, r++, 0, 1, 2);
    g->addWidget(EditTag, r++, 0, 1, 2);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonApriExcel);
    pulsanti->addWidget(OKButton);
    pulsanti->addWidget(CancelButton);
    g->addLayout(pulsanti, r, 0, 1, 2);

    // The settings are loaded before any signal is connected, so ticking CheckMemoEstesi here does
    // not reach CheckRTFInChiaro, whose visibility is set by hand just below. For the same reason
    // RadioGroupTipoClick does not run for the initial choice, while the file name is still empty.
    CaricaImpostazioni();
    RadioGroupTipo->SetItemIndex(0);
    CheckRTFInChiaro->setVisible(CheckMemoEstesi->isChecked());
    connect(RadioGroupTipo, &TGruppoRadio::Scelta, this, &TQIBEspForm::RadioGroupTipoClick);
    connect(CheckMemoEstesi, &QCheckBox::toggled, CheckRTFInChiaro, &QWidget::setVisible);
    connect(ButtonSelezPercorso, &QPushButton::clicked, this, &TQIBEspForm::SelezPercorsoClick);
    connect(ButtonEseguibileExcel, &QPushButton::clicked, this, [this] {
        QFileDialog d(this, QStringLiteral("Eseguibile Excel"));
        d.setObjectName(QStringLiteral("DialogoEseguibileExcel"));
        d.setNameFilter(QStringLiteral("File exe (*.exe)"));
        d.setFileMode(QFileDialog::ExistingFile);
        d.setOption(QFileDialog::DontUseNativeDialog);
        if (ExecModal(&d) == mrOk && !d.selectedFiles().isEmpty())
            EditEseguibileExcel->setText(d.selectedFiles().constFirst());
    });
    connect(ButtonExcelPreimpostato, &QPushButton::clicked, this, [this] {
        QFileDialog d(this, QStringLiteral("Excel preimpostato"));
        d.setObjectName(QStringLiteral("DialogoExcelPreimpostato"));
        d.setFileMode(QFileDialog::ExistingFile);
        d.setOption(QFileDialog::DontUseNativeDialog);
        if (ExecModal(&d) == mrOk && !d.selectedFiles().isEmpty())
            EditExcelPreimpostato->setText(d.selectedFiles().constFirst());
    });
    connect(OKButton, &QPushButton::clicked, this, &TQIBEspForm::OKButtonClick);
    connect(ButtonApriExcel, &QPushButton::clicked, this, &TQIBEspForm::ApriExcelClick);
    // Cancel leaves through here without copiaRisultati, so the result fields keep their defaults
    // and the settings that OK would store are not written.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        Esito = mrCancel;
        done(mrCancel);
    });
    // A table named "clienti" is proposed as "CLIENTI.TXT", the name for the text format selected
    // above.
    EditNomeFile->setText(finestra_ ? finestra_->Impostazioni().NomeTabella.toUpper() + QStringLiteral(".TXT")
                                    : QString());
}

// Apart from the folder, the keys read here are the ones copiaRisultati writes back; a change to a
// key or its format has to be made in both.
void TQIBEspForm::CaricaImpostazioni()
{
    // unset, the account's documents folder: the clinic's temporary and bin
    // folders are every account's, where one's file would be in another's way
    EditDirectory->setText(
        CartellaEsportaProposta(LeggiChiaveEsporta(*finestra_, ChiaviEsporta::DirectoryExportQuery)));
    EditEseguibileExcel->setText(LeggiChiaveEsporta(*finestra_, ChiaviEsporta::ProgrammaRiferimentoExcel));
    EditExcelPreimpostato->setText(LeggiChiaveEsporta(*finestra_, ChiaviEsporta::ExcelPreimpostato));
    // Only the exact text "Si" ticks the box; an unset key, "No" or "si" leaves it clear.
    CheckMemoEstesi->setChecked(LeggiChiaveEsporta(*finestra_, ChiaviEsporta::StampaMemoEstesi) ==
                                QStringLiteral("Si"));
    EditTag->setText(LeggiChiaveEsporta(*finestra_, ChiaviEsporta::StampaMemoEstesiTag));
}

void TQIBEspForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The proposal is taken at the first show and not in the constructor, so a name the caller
    // puts in the field in between is the one remembered. The test keeps a later show from
    // replacing it with a name such as "EXPORT" left by another format.
    if (proposto_.isEmpty())
        proposto_ = EditNomeFile->text();
}

// The index follows the captions given to the constructor: 0 text, 1 database table, 2 and 3
// workbooks. Each choice rewrites the name from the proposal, so a name typed by hand is lost when
// the format changes.
void TQIBEspForm::RadioGroupTipoClick(int indice)
{
    const bool testo = indice == 0, ib = indice == 1;
    auto mostra = [](QWidget *w, bool si) {
        w->setVisible(si);
        w->setEnabled(si);
    };
    OpzioniTesto(testo);
    // Two conditions govern this box, the text format and the extended memos; the toggled
    // connection handles only the second, so both are tested again here.
    CheckRTFInChiaro->setVisible(testo && CheckMemoEstesi->isChecked());
    CheckNoIntestazioni->setVisible(testo);
    // A database table has a name but no folder, so the folder's field and button disappear for
    // it.
    mostra(EditDirectory, !ib);
    mostra(ButtonSelezPercorso, !ib);
    ButtonNomeFile->setText(ib ? QStringLiteral("Nome Tabella") : QStringLiteral("Nome del File"));
    // Before the first show nothing has been remembered yet, and the field's current text stands
    // in for the proposal.
    const QString proposto = proposto_.isEmpty() ? EditNomeFile->text() : proposto_;
    if (testo) {
        EditNomeFile->setText(proposto);
    } else if (ib) {
        EditNomeFile->setText(QStringLiteral("EXPORT"));
    } else {
        const QFileInfo fi(proposto);
        // Only the last extension is dropped: "CLIENTI.TXT" gives "CLIENTI.xlsx", "A.B.TXT" gives
        // "A.B.xlsx", and a name without a dot is kept whole.
        const QString base = fi.completeSuffix().isEmpty() ? proposto : proposto.left(proposto.lastIndexOf('.'));
        // both kinds write the same kind of workbook
        EditNomeFile->setText(base + QStringLiteral(".xlsx"));
    }
}

void TQIBEspForm::SelezPercorsoClick()
{
    QFileDialog d(this, QStringLiteral("Selez.Percorso"));
    d.setObjectName(QStringLiteral("DialogoSelezPercorso"));
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setDirectory(PercorsoLocale(EditDirectory->text()));
    // Closing the chooser without a folder leaves both the field and the stored setting as they
    // were.
    if (ExecModal(&d) != mrOk || d.selectedFiles().isEmpty())
        return;
    QString cartella = QDir::toNativeSeparators(d.selectedFiles().constFirst());
    // A chosen folder normally arrives without a final separator, while a root already ends with
    // one; the test avoids doubling it.
    if (!cartella.endsWith(QDir::separator()))
        cartella += QDir::separator();
    EditDirectory->setText(cartella);
    // The folder is stored at once, so it stays even if the export is then cancelled. A folder
    // typed by hand is used for this export but not stored, since copiaRisultati does not write
    // this key.
    ScriviChiaveEsporta(*finestra_, ChiaviEsporta::DirectoryExportQuery, cartella);
}

// Shared by OK and ButtonApriExcel: it fills the result fields and stores the options for the next
// time. It must run before done(), after which the caller may read the results.
void TQIBEspForm::copiaRisultati()
{
    // Same order as the radio captions in the constructor; a format added there needs its code
    // here at the same position.
    static const QStringList tipi = {QStringLiteral("Testo"), QStringLiteral("IB"), QStringLiteral("Excel"),
                                     QStringLiteral("ExcelX")};
    // With no button selected the index is outside the list and the text format is taken.
    TipoExport = tipi.value(RadioGroupTipo->ItemIndex(), tipi[0]);
    // The prefix matches both "Excel" and "ExcelX", so the two get a workbook's name; a text
    // file's or table's name passes as typed.
    CopiaPercorso(TipoExport.startsWith(QStringLiteral("Excel")) ? NomeFileXlsx(EditNomeFile->text())
                                                                 : EditNomeFile->text());
    Preimpostato = EditExcelPreimpostato->text();
    MemoEstesi = CheckMemoEstesi->isChecked() ? QStringLiteral("Si") : QStringLiteral("No");
    Tag = EditTag->text();
    NoIntestazioni = CheckNoIntestazioni->isChecked();
    RTFInChiaro = CheckRTFInChiaro->isChecked();
    ScriviChiaveEsporta(*finestra_, ChiaviEsporta::StampaMemoEstesi, MemoEstesi);
    ScriviChiaveEsporta(*finestra_, ChiaviEsporta::StampaMemoEstesiTag, Tag);
    ScriviChiaveEsporta(*finestra_, ChiaviEsporta::ProgrammaRiferimentoExcel, EditEseguibileExcel->text());
    ScriviChiaveEsporta(*finestra_, ChiaviEsporta::ExcelPreimpostato, Preimpostato);
}

void TQIBEspForm::OKButtonClick()
{
    copiaRisultati();
    Esito = mrOk;
    done(mrOk);
}

void TQIBEspForm::ApriExcelClick()
{
    // Without a program there is nothing to open: the dialog stays up, and neither results nor
    // settings are touched.
    if (EditEseguibileExcel->text().isEmpty()) {
        MessageDlg(MsgImpostareExcel, TipoMsg::Warning, mbOK, this);
        return;
    }
    copiaRisultati();
    // The results are the same as after OK; only the code 8, given both in Esito and as the modal
    // result, tells the two exits apart.
    Esito = 8;
    done(8);
}

// ---- the Paradox dialog and its folder chooser -------------------------------------------

TQelGDirForm::TQelGDirForm(QWidget *owner, const QString &ditta, const QString &cartella) : QDialog(owner)
{
    setObjectName(QStringLiteral("QelGDirForm"));
    setWindowTitle(QStringLiteral("Selezione directory file export - Ditta: ") + ditta);
    auto *l = new QVBoxLayout(this);
    LabelCartella = Etichetta(this, QStringLiteral("LabelCartella"), cartella);
    EditCartella = Campo(this, QStringLiteral("EditCartella"));
    EditCartella->setText(cartella);
    // Connected after the initial text, which the label already received at creation; from here on
    // it mirrors what is typed.
    connect(EditCartella, &QLineEdit::textChanged, LabelCartella, &QLabel::setText);
    l->addWidget(LabelCartella);
    l->addWidget(EditCartella);
    l->addLayout(RigaOkCancel(this, OKButton, CancelButton, QStringLiteral("OK"), QStringLiteral("Annulla")));
    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
}

// The field keeps the text as typed; ConSeparatore is applied only to the value handed out.
QString TQelGDirForm::Cartella() const { return ConSeparatore(EditCartella->text()); }

void TQelGDirForm::closeEvent(QCloseEvent *e)
{
    // closing the window counts as OK
    e->accept();
    // The base class's closeEvent is not called, as it would reject the dialog. With mrOk,
    // SelezPercorsoClick takes the folder even when the window is closed from its title bar.
    done(mrOk);
}

TQEsportaForm::TQEsportaForm(QWidget *owner, const QString &ditta, const QString &tabella)
    : TEsportaDialogo(owner, ditta,
                      {QStringLiteral("Formato testo"), QStringLiteral("Tabella Paradox"),
                       QStringLiteral("Tabella DBF"), QStringLiteral("Excel")}),
      ditta_(ditta)
{
    setObjectName(QStringLiteral("QEsportaForm"));
    QGridLayout *g = Griglia();
    int r = 3;
    g->addWidget(RadioGroupTipo, r++, 0, 1, 2);
    g->addWidget(CheckLunghezzaFissa, r++, 0, 1, 2);
    g->addWidget(CheckMemoEstesi, r++, 0, 1, 2);
    // RigaOkCancel sets OKButton and CancelButton, which are null until then, so this has to
    // precede their connections below.
    g->addLayout(RigaOkCancel(this, OKButton, CancelButton, QStringLiteral("OK"), QStringLiteral("Annulla")), r, 0, 1,
                 2);

    // The last three characters are cut whatever they are, on the assumption of a ".db" ending:
    // "clienti.db" gives "CLIENTI.TXT". A name of three characters or fewer leaves just ".TXT".
    proposto_ = (tabella.size() > 3 ? tabella.left(tabella.size() - 3) : QString()).toUpper() + QStringLiteral(".TXT");
    EditNomeFile->setText(proposto_);
    EditDirectory->setText(CartellaEsportaProposta(QString()));
    CheckMemoEstesi->setChecked(LeggiIniQuery(ditta, IniQuery::StampaMemoEstesi) == QStringLiteral("Si"));
    // Selected before the connection, so RadioGroupTipoClick does not run and the name proposed
    // above stands.
    RadioGroupTipo->SetItemIndex(0);
    connect(RadioGroupTipo, &TGruppoRadio::Scelta, this, &TQEsportaForm::RadioGroupTipoClick);
    connect(ButtonSelezPercorso, &QPushButton::clicked, this, &TQEsportaForm::SelezPercorsoClick);
    connect(OKButton, &QPushButton::clicked, this, &TQEsportaForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, [this] { Esito = mrCancel; });
}

void TQEsportaForm::RadioGroupTipoClick(int indice)
{
    const bool testo = indice == 0;
    OpzioniTesto(testo);
    // a workbook gets a workbook's name, never the dBase table's
    static const QStringList nomi = {QString(), QStringLiteral("EXPORT.DB"), QStringLiteral("EXPORT.DBF"),
                                     QStringLiteral("EXPORT.XLSX")};
    // The list's first entry is only a placeholder keeping the positions equal to the radio
    // indexes, as the text format takes the proposal instead. Going back to text restores that
    // proposal, not a name typed meanwhile.
    EditNomeFile->setText(testo ? proposto_ : nomi.value(indice));
}

// Unlike the other export dialog's chooser, this one stores no setting: the folder lasts as long
// as the dialog.
void TQEsportaForm::SelezPercorsoClick()
{
    TQelGDirForm d(this, ditta_, EditDirectory->text());
    if (ExecModal(&d) == mrOk)
        EditDirectory->setText(d.Cartella());
}

void TQEsportaForm::OKButtonClick()
{
    // No selection gives -1, which becomes 0, the text format.
    Tipo = std::max(0, RadioGroupTipo->ItemIndex());
    CopiaPercorso(Tipo == 3 ? NomeFileXlsx(EditNomeFile->text()) : EditNomeFile->text());
    MemoEstesi = CheckMemoEstesi->isChecked();
    // The memo option is the only one kept for the next time; it is written under the same key the
    // constructor reads, and only on OK.
    ScriviIniQuery(ditta_, {{IniQuery::StampaMemoEstesi, MemoEstesi ? QStringLiteral("Si") : QStringLiteral("No")}});
    Esito = mrOk;
    done(mrOk);
}

} // namespace curavel
