/*
 * Gathers what a query grid needs from the user through five dialogs: the two ends of a range, a
 * single date, a condition's text, a formula, and an advanced operation. In the first four the
 * outcome is left in Esito, 1 for a confirmed entry and 2 for Cancel, and a caller has to read
 * that rather than the dialog's result code, because a refused entry can also close with mrOk. The
 * last one writes its answer through a pointer to the caller's optional instead. The entered text
 * stays in the edit widgets after closing. Small helpers at the top handle button placement, date
 * rewriting and the split between numeric and other field types.
 */
#include "query/DialoghiCondizione.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "foundation/EditData.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "query/CostruzioneSQL.h"
#include "query/GrigliaCampi.h"
#include "query/QueryForm.h"

namespace curavel {

namespace {

void centra(QWidget *w) { CentraSulloSchermo(w, w->parentWidget()); }

// Serves the dialogs with a fixed size, where the caller gives the exact rectangle; the dialogs
// using a layout call Pulsante directly and let the layout place the button.
QPushButton *pulsanteIn(QWidget *d, const QString &nome, const QString &testo, const QRect &r)
{
    QPushButton *b = Pulsante(d, nome, testo);
    b->setGeometry(r);
    return b;
}

// Decides whether TRangeForm::valido compares the two ends as numbers or as text. Codes not
// listed, such as text, logical, time and memo, fall to the default and are compared as text.
bool campoNumerico(int tipo)
{
    switch (tipo) {
    case TipoCampo::Breve:
    case TipoCampo::Intero:
    case 4: // word
    case TipoCampo::Virgola:
    case TipoCampo::Valuta:
    case TipoCampo::Decimale:
    case TipoCampo::Lungo: return true;
    default: return false;
    }
}

// A date edit's text rewritten in the library's short format when it reads as a date.
bool normalizzaData(TEditData *e)
{
    const QString t = e->text().trimmed();
    // An empty edit counts as valid and stays empty, so a range of dates can be left open at
    // either end.
    if (t.isEmpty())
        return true;
    const auto d = FormatiLibreria().StrToDate(t);
    if (!d)
        return false;
    // Reached only when the text was read as a date; on failure the edit keeps what the user
    // typed, so it can still be corrected.
    e->setText(FormatiLibreria().DateToStr(*d));
    return true;
}

} // namespace

// ---- range ------------------------------------------------------------------------

TRangeForm::TRangeForm(QWidget *owner) : QDialog(owner)
{
    // Two pairs of edits are laid over each other, plain ones for general values and date ones for
    // dates. Both pairs start hidden and showEvent reveals one, so the kind of range can be chosen
    // after construction.
    setObjectName(QStringLiteral("RangeForm"));
    setWindowTitle(QStringLiteral("Range Valori"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(329, 159);
    Label1 = Etichetta(this, QStringLiteral("Label1"), QStringLiteral("Inserisci i valori dell' intervallo"));
    Label1->setGeometry(16, 12, 220, 16);
    Label2 = Etichetta(this, QStringLiteral("Label2"), QStringLiteral("iniziale:"));
    Label2->setGeometry(16, 44, 60, 16);
    Label3 = Etichetta(this, QStringLiteral("Label3"), QStringLiteral("finale  :"));
    Label3->setGeometry(16, 84, 60, 16);
    Edit1 = Campo(this, QStringLiteral("Edit1"));
    Edit2 = Campo(this, QStringLiteral("Edit2"));
    EditData1 = new TEditData(this);
    EditData1->setObjectName(QStringLiteral("EditData1"));
    EditData2 = new TEditData(this);
    EditData2->setObjectName(QStringLiteral("EditData2"));
    Edit1->setGeometry(80, 40, 150, 21);
    EditData1->setGeometry(80, 40, 150, 21);
    Edit2->setGeometry(80, 80, 150, 21);
    EditData2->setGeometry(80, 80, 150, 21);
    // The casts give the list a single element type; with TEditData pointers mixed in, the loop
    // could not deduce one.
    for (QLineEdit *e : {Edit1, Edit2, static_cast<QLineEdit *>(EditData1), static_cast<QLineEdit *>(EditData2)})
        e->hide();
    // The dialog watches its date edits itself, so that eventFilter can rewrite a date when focus
    // leaves the edit.
    EditData1->installEventFilter(this);
    EditData2->installEventFilter(this);
    OKBtn = pulsanteIn(this, QStringLiteral("OKBtn"), QStringLiteral("OK"), QRect(244, 8, 75, 25));
    OKBtn->setDefault(true);
    CancelBtn = pulsanteIn(this, QStringLiteral("CancelBtn"), QStringLiteral("Cancel"), QRect(244, 38, 75, 25));
    Collega(OKBtn, &QPushButton::clicked, this, &TRangeForm::OKBtnClick);
    Collega(CancelBtn, &QPushButton::clicked, this, &TRangeForm::CancelBtnClick);
}

// TipoRange must be set before the dialog is shown, since the visible pair of edits and the
// initial focus are chosen here. The value "Data" selects the date edits and any other value the
// plain ones.
void TRangeForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centra(this);
    const bool data = TipoRange == QLatin1String("Data");
    EditData1->setVisible(data);
    EditData2->setVisible(data);
    Edit1->setVisible(!data);
    Edit2->setVisible(!data);
    (data ? static_cast<QLineEdit *>(EditData1) : Edit1)->setFocus();
}

// Leaving a date edit rewrites its text in the short date format. The result is ignored at this
// point: unreadable text raises no message until OK is pressed. The event is then passed on, so
// the edit still handles its own loss of focus.
bool TRangeForm::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut && (o == EditData1 || o == EditData2))
        normalizzaData(static_cast<TEditData *>(o));
    return QDialog::eventFilter(o, e);
}

// Tells whether the two ends form an acceptable range, reading TipoRange first and TipoCampo only
// when the range is not of dates. An empty end leaves that side open, and equal ends are accepted.
bool TRangeForm::valido()
{
    if (TipoRange == QLatin1String("Data")) {
        // the order of the two dates is the user's
        const bool primo = normalizzaData(EditData1);
        // Both calls are made before the && so that the second date is rewritten even when the
        // first cannot be read.
        const bool secondo = normalizzaData(EditData2);
        return primo && secondo;
    }
    const QString a = Edit1->text(), b = Edit2->text();
    if (campoNumerico(TipoCampo)) {
        bool okA = true, okB = true;
        const double x = a.isEmpty() ? 0 : a.toDouble(&okA);
        const double y = b.isEmpty() ? 0 : b.toDouble(&okB);
        if (!okA || !okB)
            return false;
        return a.isEmpty() || b.isEmpty() || x <= y;
    }
    // Text is compared character by character and case counts: "10" to "9" passes because '1'
    // comes before '9', while "9" to "10" is refused. On a numeric field the same pairs give the
    // opposite answers.
    return a.isEmpty() || b.isEmpty() || QString::compare(a, b, Qt::CaseSensitive) <= 0;
}

// The dialog closes with mrOk whether or not the range is valid. After the warning Esito keeps the
// value it had before, so Esito equal to 1 is what marks an accepted range.
void TRangeForm::OKBtnClick()
{
    if (valido())
        Esito = 1;
    else
        MessageDlg(MsgRangeNonValido, TipoMsg::Warning, mbOK, this);
    done(mrOk);
}

void TRangeForm::CancelBtnClick()
{
    Esito = 2;
    done(mrCancel);
}

// ---- date -------------------------------------------------------------------------

TQelDataForm::TQelDataForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("QelDataForm"));
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(317, 148);
    Label1 = Etichetta(this, QStringLiteral("Label1"), QStringLiteral("Inserisci la data:"));
    Label1->setGeometry(20, 24, 200, 16);
    EditData1 = new TEditData(this);
    EditData1->setObjectName(QStringLiteral("EditData1"));
    EditData1->setGeometry(20, 56, 190, 21);
    OKBtn = pulsanteIn(this, QStringLiteral("OKBtn"), QStringLiteral("OK"), QRect(232, 8, 75, 25));
    OKBtn->setDefault(true);
    CancelBtn = pulsanteIn(this, QStringLiteral("CancelBtn"), QStringLiteral("Cancel"), QRect(232, 38, 75, 25));
    // OK and Cancel set Esito and call done directly, without passing through reject, so the code
    // there concerns only Esc and the frame's close box.
    Collega(OKBtn, &QPushButton::clicked, this, [this] {
        Esito = 1;
        done(mrOk);
    });
    Collega(CancelBtn, &QPushButton::clicked, this, [this] {
        Esito = 2;
        done(mrCancel);
    });
}

void TQelDataForm::reject()
{
    // Esc is Cancel; the frame's close box comes through closeEvent
    if (!chiusura_)
        Esito = 2;
    QDialog::reject();
}

// Closing from the frame is reported as Esito 0, distinct from Cancel's 2. QDialog::closeEvent
// calls reject in turn, and without the flag raised around it reject would overwrite the 0 with 2.
void TQelDataForm::closeEvent(QCloseEvent *e)
{
    Esito = 0;
    chiusura_ = true;
    QDialog::closeEvent(e);
    // Lowered again so that an Esc at a later showing of the same dialog is still recorded as
    // Cancel.
    chiusura_ = false;
}

void TQelDataForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centra(this);
    EditData1->setFocus();
}

// ---- condition editor ------------------------------------------------------------

TEditCondForm::TEditCondForm(QWidget *owner, int lunghezza) : QDialog(owner), LunghezzaMassima(lunghezza)
{
    setObjectName(QStringLiteral("EditCondForm"));
    setWindowTitle(QStringLiteral("EDITAZIONE CONDIZIONE QUERY"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(664, 205);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    l->addWidget(Memo1, 1);
    auto *barra = new QHBoxLayout;
    barra->setContentsMargins(4, 4, 4, 4);
    ButtonOk = Pulsante(this, QStringLiteral("ButtonOk"), QStringLiteral("OK"));
    ButtonCancel = Pulsante(this, QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"));
    barra->addStretch();
    barra->addWidget(ButtonOk);
    barra->addWidget(ButtonCancel);
    l->addLayout(barra);
    // the grid keeps so many characters: more are never typed, so nothing is cut later
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TEditCondForm::limita);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        Esito = 1;
        done(mrOk);
    });
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] {
        Esito = 2;
        done(mrCancel);
    });
}

// Cuts the text to its first LunghezzaMassima characters after each change, so typing and pasting
// are both covered. With a limit of 10, pasting 12 characters at the end keeps the first 10 and
// leaves the cursor at 10.
void TEditCondForm::limita()
{
    const QString t = Memo1->toPlainText();
    if (t.size() <= LunghezzaMassima)
        return;
    // setPlainText would emit textChanged and enter this method again; the blocker silences the
    // memo until the method returns.
    const QSignalBlocker b(Memo1);
    // The position is read before the text is replaced, because setPlainText sends the cursor back
    // to the start. It is held to the limit since a position beyond the shortened text would not
    // exist.
    const int cursore = std::min(Memo1->textCursor().position(), LunghezzaMassima);
    Memo1->setPlainText(t.left(LunghezzaMassima));
    QTextCursor c = Memo1->textCursor();
    c.setPosition(cursore);
    Memo1->setTextCursor(c);
}

void TEditCondForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centra(this);
    // Cancel is the outcome assumed at each showing, so leaving by Esc or by the frame's close
    // box, which set nothing here, counts as Cancel. Only the OK button changes it to 1.
    Esito = 2;
    // Text placed in the memo before the dialog appears is held to the same limit as typed text.
    limita();
    Memo1->setFocus();
}

// ---- formulas ---------------------------------------------------------------------

TFormuleForm::TFormuleForm(QWidget *owner, const TGrigliaCampi *griglia, int corrente) : QDialog(owner)
{
    // The grid is read only during construction, to fill the list of field names; later changes to
    // its rows do not reach an open dialog. The pointer must not be null, while `corrente` may lie
    // outside the rows.
    setObjectName(QStringLiteral("FormuleForm"));
    setWindowTitle(QStringLiteral("Inserisci Formule"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(632, 453);
    EditNomiCampi = new QComboBox(this);
    EditNomiCampi->setObjectName(QStringLiteral("EditNomiCampi"));
    EditNomiCampi->setGeometry(16, 12, 240, 24);
    ButtonAggiungiCampo = pulsanteIn(this, QStringLiteral("ButtonAggiungiCampo"),
                                     QStringLiteral("Aggiungi campo alla formula"), QRect(268, 12, 200, 25));
    Etichetta(this, QStringLiteral("Label1"), QStringLiteral("Formula:"))->setGeometry(16, 44, 200, 16);
    EditFormula = Campo(this, QStringLiteral("EditFormula"));
    EditFormula->setGeometry(16, 60, 600, 21);
    Etichetta(this, QStringLiteral("Label2"), QStringLiteral("Nome campo di risposta:"))->setGeometry(16, 88, 200, 16);
    EditNomeCampoRisposta = Campo(this, QStringLiteral("EditNomeCampoRisposta"));
    EditNomeCampoRisposta->setGeometry(16, 104, 240, 21);

    // the legend of operators and functions
    auto *aiuto = new QWidget(this);
    aiuto->setObjectName(QStringLiteral("PanelAiuto"));
    aiuto->setGeometry(16, 132, 600, 280);
    auto *g = new QGridLayout(aiuto);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(0);
    const QStringList colonne[] = {{QStringLiteral("Operatori"), QStringLiteral("fra numeri:"), QStringLiteral("x+y"),
                                    QStringLiteral("x-y"), QStringLiteral("x/y"), QStringLiteral("x*y")},
                                   {QStringLiteral("Operatori"), QStringLiteral("fra date:"), QStringLiteral("x+n"),
                                    QStringLiteral("x-n"), QStringLiteral("Operatori"), QStringLiteral("fra stringhe:"),
                                    QStringLiteral("x+y"), QStringLiteral("UPPER()")},
                                   {QStringLiteral("Funzioni:"), QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                    QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("AVG"),
                                    QStringLiteral("SUMNOGROUP"), QStringLiteral("SOMMAPROG")},
                                   {QStringLiteral("Funzioni procedurali:*"), QStringLiteral("SUMNOGROUP"),
                                    QStringLiteral("SOMMAPROG"), QStringLiteral("INTERORVM")}};
    // Each list fills one column of the legend from row 0 down. The longest have 8 entries and end
    // at row 7, clear of the note at row 9; a list of more than 9 would run into it. The bound 4
    // has to follow the number of lists.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < colonne[c].size(); ++r)
            g->addWidget(new QLabel(colonne[c][r], aiuto), r, c, Qt::AlignTop | Qt::AlignLeft);
    auto *nota =
        new QLabel(QStringLiteral("* Le funzioni procedurali non sono implementate avvalendosi del solo motore\n"
                                  "SQL. Presentano pertanto dei limiti:\n"
                                  "- Non sono abbinabili ad altre funzioni in una espressione;\n"
                                  "- Il campo a cui si applica la funzione procedurale deve risultare\n"
                                  "selezionato;\n"
                                  "- In generale si consiglia di usare una funzione procedurale da sola \n"
                                  "nell'ambito di una query e usare altre funzioni nelle query successive.\n"
                                  "Parametri SOMMAPROG: (CampoDaSommare,CampoOrdinamento1,..CampoOrdinamentoN)"),
                   aiuto);
    nota->setObjectName(QStringLiteral("LabelNota"));
    g->addWidget(nota, 9, 0, 1, 4);

    OKBtn = pulsanteIn(this, QStringLiteral("OKBtn"), QStringLiteral("OK"), QRect(452, 418, 75, 25));
    OKBtn->setDefault(true);
    CancelBtn = pulsanteIn(this, QStringLiteral("CancelBtn"), QStringLiteral("Cancel"), QRect(540, 418, 75, 25));

    // Only rows marked shown or hidden offer their field; rows with another Mostra value are left
    // out.
    for (const RigaGriglia &r : griglia->Righe())
        if (r.Mostra == Mostra::Mostrato || r.Mostra == Mostra::Nascosto)
            EditNomiCampi->addItem(r.Nome);
    if (corrente >= 0 && corrente < griglia->Conta()) {
        // The current row's field is preselected when it is in the list. It may be missing,
        // because the loop above skipped that row, and then the combo keeps its own selection.
        const int i = EditNomiCampi->findText(griglia->Riga(corrente).Nome, Qt::MatchExactly);
        if (i >= 0)
            EditNomiCampi->setCurrentIndex(i);
    }
    Collega(ButtonAggiungiCampo, &QPushButton::clicked, this, &TFormuleForm::ButtonAggiungiCampoClick);
    Collega(OKBtn, &QPushButton::clicked, this, &TFormuleForm::OKBtnClick);
    Collega(CancelBtn, &QPushButton::clicked, this, [this] {
        Esito = 2;
        done(mrCancel);
    });
}

void TFormuleForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centra(this);
    EditFormula->setFocus();
}

// The name goes at the end of the formula wherever the cursor stands, with no separator added:
// "SUM(" followed by the field IMPORTO becomes "SUM(IMPORTO", and the user types the closing
// bracket.
void TFormuleForm::ButtonAggiungiCampoClick()
{
    EditFormula->setText(EditFormula->text() + EditNomiCampi->currentText());
}

// An empty formula gives a warning and Esito 2, the same as Cancel, yet the dialog still closes
// with mrOk. The test does not trim, so a formula of blanks alone counts as entered.
void TFormuleForm::OKBtnClick()
{
    if (EditFormula->text().isEmpty()) {
        MessageDlg(MsgFormulaNonImpostata, TipoMsg::Warning, mbOK, this);
        Esito = 2;
    } else {
        Esito = 1;
    }
    done(mrOk);
}

// ---- advanced operations ---------------------------------------------------------

TElabAvanForm::TElabAvanForm(QWidget *owner, const QString &ditta, std::optional<IdStrumento> *scelta, bool bloccata,
                             bool affiancata, bool successiva, int livello)
    : QDialog(owner), scelta_(scelta), bloccata_(bloccata), affiancata_(affiancata), successiva_(successiva),
      livello_(livello)
{
    // The state of the query arrives as plain values and is not refreshed while the dialog is
    // open. `scelta` may be null; otherwise it must outlive the dialog, since the buttons write
    // through it.
    setObjectName(QStringLiteral("ElabAvanForm"));
    setWindowTitle(QStringLiteral("Elaborazioni avanzate - Ditta: ") + ditta);
    resize(249, 287);
    auto *l = new QVBoxLayout(this);
    auto pulsante = [&](const QString &nome, const QString &testo) {
        QPushButton *b = Pulsante(this, nome, testo);
        l->addWidget(b);
        return b;
    };
    ButtonCampiVisibili = pulsante(QStringLiteral("ButtonCampiVisibili"), QStringLiteral("&Campi visibili"));
    ButtonBloccaQuery = pulsante(QStringLiteral("ButtonBloccaQuery"), QStringLiteral("&Blocca Query"));
    ButtonQueryAffiancata =
        pulsante(QStringLiteral("ButtonQueryAffiancata"), QStringLiteral("&Aggiungi query affiancata"));
    ButtonTogliQueryAffiancata =
        pulsante(QStringLiteral("ButtonTogliQueryAffiancata"), QStringLiteral("&Togli query affiancata"));
    ButtonPassaPrecedente =
        pulsante(QStringLiteral("ButtonPassaPrecedente"), QStringLiteral("Passa a query &precedente"));
    ButtonPassaSuccessiva =
        pulsante(QStringLiteral("ButtonPassaSuccessiva"), QStringLiteral("Passa a query &successiva"));
    ButtonEliminaSuccessiva =
        pulsante(QStringLiteral("ButtonEliminaSuccessiva"), QStringLiteral("&Elimina query successiva"));
    ButtonChiudi = pulsante(QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    CentraSulloSchermo(this, parentWidget());
    // Cleared at once, so that closing the window without pressing a button leaves no operation
    // chosen.
    if (scelta_)
        scelta_->reset();

    const QString pre = QStringLiteral("Attenzione: operazione non possibile, ");
    // Each handler passes scegli an operation and a reason for refusal, empty when the operation
    // is allowed. The conditions are tested in order and the first that holds gives the message: a
    // query both locked and successive is refused here as locked.
    Collega(ButtonCampiVisibili, &QPushButton::clicked, this, [=, this] {
        scegli(IdStrumento::CampiVisibili, bloccata_     ? pre + QStringLiteral("la Query è bloccata!")
                                           : successiva_ ? pre + QStringLiteral("la Query è successiva!")
                                                         : QString());
    });
    Collega(ButtonBloccaQuery, &QPushButton::clicked, this, [=, this] {
        scegli(IdStrumento::BloccaQuery, affiancata_ ? pre + QStringLiteral("la Query è affiancata!") : QString());
    });
    Collega(ButtonQueryAffiancata, &QPushButton::clicked, this, [=, this] {
        scegli(IdStrumento::QueryAffiancata,
               bloccata_ ? QString() : pre + QStringLiteral("la Query deve essere bloccata!"));
    });
    Collega(ButtonTogliQueryAffiancata, &QPushButton::clicked, this, [=, this] {
        scegli(IdStrumento::TogliQueryAffiancata,
               affiancata_ ? QString() : pre + QStringLiteral("la Query deve avere almeno un affiancamento!"));
    });
    // Going back takes a successive query at a level other than 0; at level 0 there is no earlier
    // query to return to.
    Collega(ButtonPassaPrecedente, &QPushButton::clicked, this, [=, this] {
        scegli(IdStrumento::PassaPrecedente, !successiva_    ? pre + QStringLiteral("la Query non è successiva!")
                                             : livello_ == 0 ? pre + QStringLiteral("nessuna query precedente!")
                                                             : QString());
    });
    Collega(ButtonPassaSuccessiva, &QPushButton::clicked, this, [this] { scegli(IdStrumento::PassaSuccessiva); });
    // Deleting needs a successive query, a level other than 0 and no lock, tested in that order.
    // With a successive query at level 1 that is locked, the first two tests pass and the message
    // is "query bloccata!".
    Collega(ButtonEliminaSuccessiva, &QPushButton::clicked, this, [=, this] {
        scegli(IdStrumento::EliminaSuccessiva, !successiva_ ? pre + QStringLiteral("nessuna query successiva presente!")
                                               : livello_ == 0 ? pre + QStringLiteral("query iniziale!")
                                               : bloccata_     ? pre + QStringLiteral("query bloccata!")
                                                               : QString());
    });
    // Closing by this button also ends with mrOk, so an empty optional is what tells the caller
    // that no operation was requested.
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { scegli(std::nullopt); });
}

// Ends the dialog with the operation chosen, or refuses it. A refusal empties the caller's
// optional, shows the reason and leaves the dialog open for another choice; otherwise the choice
// is stored before done, so it is in place when the caller resumes.
void TElabAvanForm::scegli(std::optional<IdStrumento> scelta, const QString &rifiuto)
{
    if (!rifiuto.isEmpty()) {
        if (scelta_)
            scelta_->reset();
        MessageDlg(rifiuto, TipoMsg::Warning, mbOK, this);
        return;
    }
    if (scelta_)
        *scelta_ = scelta;
    done(mrOk);
}

} // namespace curavel
