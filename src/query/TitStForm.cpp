/*
 * A modal dialog that collects the print options of a query: title, notes, report kind,
 * orientation, lines per page and report name. The constructor fills the controls from the
 * company's query settings, and the chosen report kind then decides which controls show. OK checks
 * the lines per page, stores the choices and hands title, notes and page numbering to the members
 * initialised from the constructor's arguments; the other ways out leave those alone. Esito tells
 * the exits apart: 1 for OK, 2 for Cancel or Esc, 0 for the frame's close box.
 */
#include "query/TitStForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "query/ParametriQuery.h"

namespace curavel {

namespace {

// Turns the style flags off explicitly, so the result differs from another call's only in family
// and size.
QFont carattere(const QString &nome, int punti)
{
    QFont f(nome, punti);
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

// A folder compared without regard to case, always with its trailing separator.
QString cartellaConfronto(const QString &cartella)
{
    // Cleaning drops the trailing separator and any "." or ".." parts, upper case levels the
    // letters, and the separator is put back last. So "/dati/x/../Report/" and "/DATI/report"
    // compare as equal.
    return ConSeparatore(QDir::cleanPath(QDir::fromNativeSeparators(cartella)).toUpper());
}

} // namespace

// Of the three reference arguments only titolo is shown; numeraPagine and note are not read here,
// as the page box starts ticked and the notes come from the settings. The order matters: widgets
// first, then stored values, then the signal connections, so that filling the controls does not
// fire the handlers.
TTitStForm::TTitStForm(QWidget *owner, QString &titolo, bool &numeraPagine, const QString &ditta, QString &note)
    : QDialog(owner), Ditta(ditta), titolo_(titolo), numeraPagine_(numeraPagine), note_(note)
{
    setObjectName(QStringLiteral("TitStForm"));
    // the designer's placeholder title told the user nothing
    setWindowTitle(QStringLiteral("Opzioni di stampa"));

    // the fields and the buttons side by side in a column of their own: what
    // holds the dialog as wide as its title goes under them, never beside
    auto *colonna = new QVBoxLayout(this);
    auto *principale = new QHBoxLayout;
    colonna->addLayout(principale);
    auto *griglia = new QGridLayout;
    principale->addLayout(griglia, 1);
    // Advanced by the last widget of each grid row, so widgets sharing a row must use it before
    // the increment: the heading takes row 0, the title row 1, and the font and edit buttons end
    // on row 8.
    int riga = 0;
    Label1 = Etichetta(this, QStringLiteral("Label1"), QStringLiteral("Seleziona le opzioni di stampa:"));
    griglia->addWidget(Label1, riga++, 0, 1, 3);
    Label2 = Etichetta(this, QStringLiteral("Label2"), QStringLiteral("Titolo:"));
    EditTitolo = Campo(this, QStringLiteral("EditTitolo"));
    griglia->addWidget(Label2, riga, 0);
    griglia->addWidget(EditTitolo, riga++, 1, 1, 2);
    Label4 = Etichetta(this, QStringLiteral("Label4"), QStringLiteral("Note def.:"));
    EditNoteDefault = Campo(this, QStringLiteral("EditNoteDefault"));
    griglia->addWidget(Label4, riga, 0);
    griglia->addWidget(EditNoteDefault, riga++, 1, 1, 2);
    // The item's position is the report kind: TipoReport returns it and OK stores it as a number.
    // The order must match TipoAvanzato, TipoSemplice and TipoCrystal, or settings already stored
    // would select another kind.
    RadioGroup1 = new TGruppoRadio(QStringLiteral("Tipo report:"),
                                   {QStringLiteral("Avanzato personalizzabile (tecn. Combit (R))"),
                                    QStringLiteral("Semplice personalizzabile (tecn. Combit (R))"),
                                    QStringLiteral("Semplice/Veloce (tecn. Cristal Report (TM))")},
                                   this, 1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    griglia->addWidget(RadioGroup1, riga++, 0, 1, 3);
    CheckNumeraPagine = new QCheckBox(QStringLiteral("Numera pagine"), this);
    CheckNumeraPagine->setObjectName(QStringLiteral("CheckNumeraPagine"));
    CheckStampaMemoEstesi = new QCheckBox(QStringLiteral("Stampa campi memo estesi"), this);
    CheckStampaMemoEstesi->setObjectName(QStringLiteral("CheckStampaMemoEstesi"));
    griglia->addWidget(CheckNumeraPagine, riga, 0);
    griglia->addWidget(CheckStampaMemoEstesi, riga++, 1, 1, 2);
    // Position 0 is vertical and 1 horizontal; this index too is what gets stored.
    RadioGroup2 = new TGruppoRadio(QString(),
                                   {QStringLiteral("Stampa Verticale"), QStringLiteral("Stampa Orizzontale")}, this, 2);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    griglia->addWidget(RadioGroup2, riga++, 0, 1, 3);
    Label3 = Etichetta(this, QStringLiteral("Label3"), QStringLiteral("Numero righe per pagina:"));
    EditNumeroRigheStQuery = Campo(this, QStringLiteral("EditNumeroRigheStQuery"));
    griglia->addWidget(Label3, riga, 0);
    griglia->addWidget(EditNumeroRigheStQuery, riga++, 1);
    Label5 = Etichetta(this, QStringLiteral("Label5"), QStringLiteral("Nome file report:"));
    EditNomeReport = Campo(this, QStringLiteral("EditNomeReport"));
    ButtonSfoglia = Pulsante(this, QStringLiteral("ButtonSfoglia"), QStringLiteral("Sfoglia"));
    griglia->addWidget(Label5, riga, 0);
    griglia->addWidget(EditNomeReport, riga, 1);
    griglia->addWidget(ButtonSfoglia, riga++, 2);
    ButtonFontStampa = Pulsante(this, QStringLiteral("ButtonFontStampa"), QStringLiteral("Font"));
    ButtonEditReport = Pulsante(this, QStringLiteral("ButtonEditReport"), QStringLiteral("Edita report"));
    griglia->addWidget(ButtonFontStampa, riga, 0);
    griglia->addWidget(ButtonEditReport, riga++, 1);

    auto *pulsanti = new QVBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    pulsanti->addWidget(OKBtn);
    pulsanti->addWidget(CancelBtn);
    pulsanti->addStretch();
    principale->addLayout(pulsanti);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    FinestraFissa(this, true);

    // the choices kept for the company
    EditTitolo->setText(titolo);
    RigheStampa = LeggiIniQuery(Ditta, IniQuery::RigheStampaQuery);
    FileReport = LeggiIniQuery(Ditta, IniQuery::ReportQuery);
    EditNoteDefault->setText(LeggiIniQuery(Ditta, IniQuery::NoteStampaDefault));
    MemoEstesi = LeggiIniQuery(Ditta, IniQuery::StampaMemoEstesi);
    // a stored number beyond the items counts as the default item: a dialog
    // without a kind would print nothing at all
    const int tipo = LeggiIniQueryIntero(Ditta, IniQuery::TipoStampa);
    RadioGroup1->SetItemIndex(tipo >= 0 && tipo <= TipoCrystal ? tipo : TipoAvanzato);
    const int orientamento = LeggiIniQueryIntero(Ditta, IniQuery::OrientamentoStampa);
    // Only a stored 1 selects horizontal; 0, 7 or -1 all fall back to vertical.
    RadioGroup2->SetItemIndex(orientamento == 1 ? 1 : 0);
    EditNumeroRigheStQuery->setText(RigheStampa);
    // The comparison is exact: "Si" ticks the box, while "SI", "No" or an empty value leave it
    // clear.
    CheckStampaMemoEstesi->setChecked(MemoEstesi == QStringLiteral("Si"));
    CheckNumeraPagine->setChecked(true);
    FontStampa = carattere(QStringLiteral("Arial"), 10);
    // Must be set before RadioGroup1Click runs, because the advanced kind copies it into
    // FontStampa. With that kind the dialog therefore opens on Arial 8, not on the Arial 10 set
    // just above.
    FontBase = carattere(QStringLiteral("Arial"), 8);
    // Called by hand because the radio group is not connected yet; it brings visibility and font
    // in line with the stored kind.
    RadioGroup1Click();
    // the stored name survives the kind's clearing
    EditNomeReport->setText(FileReport);

    Collega(OKBtn, &QPushButton::clicked, this, &TTitStForm::OKBtnClick);
    Collega(CancelBtn, &QPushButton::clicked, this, &TTitStForm::CancelBtnClick);
    // Connected after the stored report name is back in its field; from here on each change of
    // kind replaces that name.
    Collega(RadioGroup1, &TGruppoRadio::Scelta, this, [this](int) { RadioGroup1Click(); });
    Collega(ButtonSfoglia, &QPushButton::clicked, this, &TTitStForm::ButtonSfogliaClick);
}

int TTitStForm::TipoReport() const { return RadioGroup1->ItemIndex(); }
int TTitStForm::Orientamento() const { return RadioGroup2->ItemIndex(); }

// Adapts the dialog to the chosen kind. Orientation belongs to the advanced kind, lines per page
// to the other two, and the font button to all but Crystal. An index outside the known kinds
// leaves everything as it is.
void TTitStForm::RadioGroup1Click()
{
    const int tipo = TipoReport();
    if (tipo < TipoAvanzato || tipo > TipoCrystal)
        return;
    const bool avanzato = tipo == TipoAvanzato;
    ButtonEditReport->setVisible(avanzato);
    ButtonFontStampa->setVisible(tipo != TipoCrystal);
    // Whatever name was typed or browsed is dropped on a change of kind: choosing Crystal puts
    // "TEXT" in the field, and going back to another kind empties it.
    EditNomeReport->setText(tipo == TipoCrystal ? QStringLiteral("TEXT") : QString());
    // Crystal has no branch here, so FontStampa keeps the font of the kind selected before, or
    // Arial 10 if the dialog opened on Crystal.
    if (avanzato)
        FontStampa = FontBase;
    else if (tipo == TipoSemplice)
        FontStampa = carattere(QStringLiteral("Courier New"), 8);
    RadioGroup2->setVisible(avanzato);
    Label3->setVisible(!avanzato);
    EditNumeroRigheStQuery->setVisible(!avanzato);
}

// Reads the loaded or last accepted text, not what is being typed. The text may not be a number,
// since the advanced kind stores its hidden field unchecked: " 60 " gives 60, while "abc" or an
// empty text gives the setting's default.
int TTitStForm::RighePerPagina() const
{
    bool ok = false;
    const int n = RigheStampa.trimmed().toInt(&ok);
    return ok ? n : IniQuery::RigheStampaQuery.Predefinito.toInt();
}

bool TTitStForm::righeValide(QString &messaggio) const
{
    // the advanced kind pages by itself: its hidden field is not read
    if (TipoReport() == TipoAvanzato)
        return true;
    const bool numera = CheckNumeraPagine->isChecked();
    // A page must hold the heading, the footer when pages are numbered, and at least one data row.
    // Unticking the page numbers therefore lowers the minimum by RighePiede, and the same text can
    // pass or fail depending on that box.
    const int minimo = RigheIntestazione + (numera ? RighePiede : 0) + 1;
    bool ok = false;
    const int n = EditNumeroRigheStQuery->text().trimmed().toInt(&ok);
    if (ok && n >= minimo && n <= MassimoRighePerPagina)
        return true;
    messaggio = QStringLiteral("Attenzione: il numero di righe per pagina deve essere un numero intero da %1 a %2: "
                               "ogni pagina contiene %3 righe di intestazione, %4almeno una riga di dati.")
                    .arg(minimo)
                    .arg(MassimoRighePerPagina)
                    .arg(RigheIntestazione)
                    .arg(numera ? QStringLiteral("%1 righe di piè di pagina e ").arg(RighePiede) : QString());
    return false;
}

// A refused number returns before anything is assigned or stored, and the dialog stays open with
// the text selected for retyping.
void TTitStForm::OKBtnClick()
{
    QString messaggio;
    if (!righeValide(messaggio)) {
        RifiutaCampo(EditNumeroRigheStQuery, messaggio, this);
        EditNumeroRigheStQuery->selectAll();
        return;
    }
    RigheStampa = EditNumeroRigheStQuery->text();
    FileReport = EditNomeReport->text();
    MemoEstesi = CheckStampaMemoEstesi->isChecked() ? QStringLiteral("Si") : QStringLiteral("No");
    // A failed save only warns: the choices still apply to this print and the dialog closes as
    // accepted.
    if (!ScriviIniQuery(Ditta, {{IniQuery::RigheStampaQuery, RigheStampa},
                                {IniQuery::ReportQuery, FileReport},
                                {IniQuery::NoteStampaDefault, EditNoteDefault->text()},
                                {IniQuery::StampaMemoEstesi, MemoEstesi},
                                {IniQuery::TipoStampa, QString::number(TipoReport())},
                                {IniQuery::OrientamentoStampa, QString::number(Orientamento())}}))
        MessageDlg(QStringLiteral("Attenzione: impossibile salvare le opzioni di stampa nel file ") + FileIniQuery(),
                   TipoMsg::Warning, mbOK, this);
    note_ = EditNoteDefault->text();
    Esito = 1;
    numeraPagine_ = CheckNumeraPagine->isChecked();
    titolo_ = EditTitolo->text();
    done(mrOk);
}

void TTitStForm::CancelBtnClick()
{
    Esito = 2;
    done(mrCancel);
}

void TTitStForm::reject()
{
    // Esc is Cancel; the frame's close box comes through closeEvent
    if (chiusura_)
        done(mrCancel);
    else
        CancelBtnClick();
}

// QDialog::closeEvent calls reject on a visible dialog. The flag makes reject skip CancelBtnClick,
// which would overwrite Esito with 2, and it is cleared afterwards so that a later Esc counts as
// Cancel again.
void TTitStForm::closeEvent(QCloseEvent *e)
{
    Esito = 0;
    chiusura_ = true;
    QDialog::closeEvent(e);
    chiusura_ = false;
}

void TTitStForm::FormActivate() { EditTitolo->setFocus(); }

void TTitStForm::showEvent(QShowEvent *e)
{
    // the proposed title whole in its field, in the font the dialog was given, within the screen
    const QFontMetrics fm(EditTitolo->font());
    // The two extra letters leave room for the field's frame and the cursor; a very long title is
    // then capped at half the screen's usable width.
    int titolo = fm.horizontalAdvance(EditTitolo->text() + QStringLiteral("MM"));
    if (const QScreen *s = screen())
        titolo = std::min(titolo, s->availableGeometry().width() / 2);
    EditTitolo->setMinimumWidth(titolo);
    // Applies the new minimum width before the dialog is shown, so that the centring below works
    // on the final size.
    layout()->activate();
    QDialog::showEvent(e);
    CentraSulloSchermo(this, parentWidget());
    FormActivate();
}

void TTitStForm::ButtonSfogliaClick()
{
    OpenDialog1->setNameFilter(TipoReport() == TipoCrystal
                                   ? QStringLiteral("File report Crystal Report (*.rpt);;Tutti i file (*)")
                                   : QStringLiteral("File report List & Label (*.lst);;Tutti i file (*)"));
    if (!CartellaReport.isEmpty())
        OpenDialog1->setDirectory(CartellaReport);
    if (ExecModal(OpenDialog1) != mrOk || OpenDialog1->selectedFiles().isEmpty())
        return;
    const QFileInfo scelto(OpenDialog1->selectedFiles().first());
    // Only the bare file name is kept, so a report from another folder could not be found again
    // from it; such a choice is refused and the field stays unchanged.
    if (cartellaConfronto(CartellaReport) != cartellaConfronto(scelto.absolutePath())) {
        MessageDlg(MsgReportFuoriCartella + CartellaReport, TipoMsg::Warning, mbOK, this);
        return;
    }
    // Drops only the last extension: "lista.v2.lst" becomes "lista.v2". The stored setting changes
    // only on OK.
    FileReport = scelto.completeBaseName();
    EditNomeReport->setText(FileReport);
}

} // namespace curavel
