/*
 * Lets the user tie a person to a sub-account of PCONTI.DB, whose codes are built from a
 * five-character group and a six-character part. The constructor opens the chart, fills the group
 * list, then either shows the linked row or prepares a proposal. From there codiceMostrato_ (the
 * row on screen) and ContoAssociato (the link handed back) steer Ok, which compares them with the
 * code composed from the fields and then creates a row, loads an existing one or updates the one
 * shown. TabPConti is a single shared cursor that each lookup moves, so a method finds its row
 * again before reading or editing it.
 */
#include "patients/ContoForm.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/NormConForm.h"
#include "patients/SchedaClienti.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

// Field names in PCONTI.DB and, after "Edit" or "Label", widget names. The order must match the
// arrays of line edits in the constructor and in mostraConto, and debit and credit must alternate,
// because the layout puts two consecutive entries on one row.
const char *const Totali[] = {"ProgrDare",     "ProgrAvere",        "TotaleAPDare",
                              "TotaleAPAvere", "SaldoAperturaDare", "SaldoAperturaAvere"};

// With a point and the decimals held, exactly.
QString testoNumero(const QVariant &v)
{
    // A value that gives no amount is shown as "0", so the total fields are not left blank.
    const auto importo = Importo::DaValore(v);
    return importo ? importo->NumeroSQL() : QStringLiteral("0");
}

} // namespace

// The order of the steps matters: the client's name is read before proponiNuovo takes the
// description from it, the chart is opened before caricaCombo looks up its descriptions, and the
// list is filled before mostraConto selects in it.
TContoForm::TContoForm(QWidget *owner, const QString &codicePersona, const QString &tipoSoggetto,
                       const QString &contoAttuale, TTabXForm **rifTabX)
    : QDialog(owner), RifTabX(rifTabX), CodicePersona(codicePersona), TipoSoggetto(tipoSoggetto),
      ContoAssociato(contoAttuale)
{
    setObjectName(QStringLiteral("ContoForm"));
    setWindowTitle(QStringLiteral("Conto associato"));
    const QString icona = CartellaProgramma() + "Grafica/ORLEN.ICO";
    if (QFileInfo::exists(icona))
        setWindowIcon(QIcon(icona));

    EditPersona = CampoSolaLettura(this, QStringLiteral("EditPersona"));
    EditPersona->setText(CodicePersona);
    MemoRagSoc = new QPlainTextEdit(this);
    MemoRagSoc->setObjectName(QStringLiteral("MemoRagSoc"));
    MemoRagSoc->setReadOnly(true);
    // Tab moves on to the next field instead of being kept by the multi-line box.
    MemoRagSoc->setTabChangesFocus(true);
    MemoRagSoc->setFixedHeight(48);
    ComboMastroConto = new QComboBox(this);
    ComboMastroConto->setObjectName(QStringLiteral("ComboMastroConto"));
    EditSottoConto = Campo(this, QStringLiteral("EditSottoConto"), 6);
    EditDescrizione = Campo(this, QStringLiteral("EditDescrizione"), 40);
    EditNatura = CampoSolaLettura(this, QStringLiteral("EditNatura"));
    EditDataUltimoAggiornamento = CampoSolaLettura(this, QStringLiteral("EditDataUltimoAggiornamento"));
    // Addresses of the members, not their values: the line edits do not exist yet and the loop
    // below assigns them.
    QLineEdit **totali[] = {&EditProgrDare,     &EditProgrAvere,        &EditTotaleAPDare,
                            &EditTotaleAPAvere, &EditSaldoAperturaDare, &EditSaldoAperturaAvere};
    for (int i = 0; i < 6; ++i)
        *totali[i] = CampoSolaLettura(this, "Edit" + QString::fromLatin1(Totali[i]));
    ButtonMastroConto = PulsanteDidascalia(this, QStringLiteral("ButtonMastroConto"), QStringLiteral("Mastro e Conto"),
                                           ComboMastroConto);
    ButtonSottoConto =
        PulsanteDidascalia(this, QStringLiteral("ButtonSottoConto"), QStringLiteral("Sottoconto"), EditSottoConto);
    ButtonDescrizione =
        PulsanteDidascalia(this, QStringLiteral("ButtonDescrizione"), QStringLiteral("Descrizione"), EditDescrizione);

    auto *g = new QGridLayout;
    int r = 0;
    // Adds one caption and field per row and advances r; the field spans the three columns that
    // the totals further down use for two pairs.
    auto riga = [&](QWidget *didascalia, QWidget *campo) {
        g->addWidget(didascalia, r, 0);
        g->addWidget(campo, r++, 1, 1, 3);
    };
    riga(Etichetta(this, QStringLiteral("LabelPersona"), QStringLiteral("Codice")), EditPersona);
    riga(Etichetta(this, QStringLiteral("LabelRagSoc"), QStringLiteral("Rag. Soc.")), MemoRagSoc);
    riga(ButtonMastroConto, ComboMastroConto);
    riga(ButtonSottoConto, EditSottoConto);
    riga(ButtonDescrizione, EditDescrizione);
    riga(Etichetta(this, QStringLiteral("LabelNatura"), QStringLiteral("Natura")), EditNatura);
    riga(Etichetta(this, QStringLiteral("LabelData"), QStringLiteral("Ultimo aggiornamento")),
         EditDataUltimoAggiornamento);
    const char *titoli[] = {"Progr. dare",     "Progr. avere",   "Tot. a.p. dare",
                            "Tot. a.p. avere", "Saldo ap. dare", "Saldo ap. avere"};
    // Two totals per row: i = 0 places ProgrDare and ProgrAvere side by side, i = 2 the next pair.
    for (int i = 0; i < 6; i += 2) {
        g->addWidget(Etichetta(this, QString("Label") + Totali[i], titoli[i]), r, 0);
        g->addWidget(*totali[i], r, 1);
        g->addWidget(Etichetta(this, QString("Label") + Totali[i + 1], titoli[i + 1]), r, 2);
        g->addWidget(*totali[i + 1], r++, 3);
    }
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    Collega(ButtonOk, &QPushButton::clicked, this, &TContoForm::Ok);

    // the client's name, from the main archive
    if (TipoSoggetto == "cliente" && TabX()->IBDatabase1()->Connected()) {
        if (const auto ragSoc = RagioneSocialeCliente(TabX()->IBDatabase1(), CodicePersona))
            MemoRagSoc->setPlainText(*ragSoc);
    }

    const QString contab = TabX()->GetV(ChiaveContesto::ContabDir);
    // A failure here does not close the dialog: it opens with the chart closed, so no account is
    // shown or proposed and the group list gets no accounts.
    try {
        TabPConti.Apri(PercorsoParadox(contab, "PCONTI", "PCONTI.DB"));
    } catch (const ParadoxError &) {
        MessageDlg("Errore durante la connessione all'archivio dei conti", TipoMsg::Error, mbOK, this);
    }
    caricaCombo();
    if (TabPConti.Aperta()) {
        // NormConto works on a copy, so ContoAssociato keeps the code the caller passed.
        QString conto = ContoAssociato, descrizione;
        TNormConForm(this, RifTabX).NormConto(conto, descrizione);
        // A full code has 11 characters: 2 of Mastro, 3 of Conto and 6 of SottoConto. A shorter
        // one, or one missing from the chart, leads to a proposal.
        if (conto.size() == 11 && TabPConti.FindKey({conto}))
            mostraConto(conto);
        else
            proponiNuovo(ContoAssociato);
    }
    adjustSize();
}

// Lists the accounts under which a sub-account may be created, read from the row "1" of DITTE.DB.
// If that table or row cannot be had the list stays empty, and Ok then stops at its
// incomplete-data warning.
void TContoForm::caricaCombo()
{
    ComboMastroConto->clear();
    TabellaParadox ditte;
    try {
        ditte.Apri(PercorsoParadox(TabX()->GetV(ChiaveContesto::ContabDir), "INITAB\\DITTE", "DITTE.DB"));
    } catch (const ParadoxError &) {
        MessageDlg("Errore durante la connessione all'archivio delle impostazioni ditta", TipoMsg::Error, mbOK, this);
        return;
    }
    if (!ditte.FindKey({QStringLiteral("1")}))
        return;
    // The blank entry comes first and is current until a choice is made, so Ok refuses to go on
    // without an explicit group.
    ComboMastroConto->addItem(QString());
    const QString campo =
        TipoSoggetto == "cliente" ? QStringLiteral("MastroClienti") : QStringLiteral("MastroFornitori");
    // Reads MastroClienti1 to MastroClienti5, or the MastroFornitori fields. A code absent from
    // the chart is skipped. The entry must start with the code, since mostraConto and Ok take its
    // first five characters.
    for (int n = 1; n <= 5; ++n) {
        const QString codice = ditte.Testo(campo + QString::number(n));
        if (!codice.isEmpty() && TabPConti.Aperta() && TabPConti.FindKey({codice}))
            ComboMastroConto->addItem(codice + " - " + TabPConti.Testo("Descrizione"));
    }
}

// Loads a chart row into the fields. If the code is not found, the fields and codiceMostrato_ stay
// as they were.
void TContoForm::mostraConto(const QString &codice)
{
    if (!TabPConti.FindKey({codice}))
        return;
    codiceMostrato_ = codice;
    EditSottoConto->setText(TabPConti.Testo("SottoConto"));
    EditDescrizione->setText(TabPConti.Testo("Descrizione"));
    EditNatura->setText(TabPConti.Testo("Natura"));
    EditDataUltimoAggiornamento->setText(TabPConti.Testo("DataUltimoAggiornamento"));
    QLineEdit *totali[] = {EditProgrDare,     EditProgrAvere,        EditTotaleAPDare,
                           EditTotaleAPAvere, EditSaldoAperturaDare, EditSaldoAperturaAvere};
    for (int i = 0; i < 6; ++i)
        totali[i]->setText(testoNumero(TabPConti.Valore(QString::fromLatin1(Totali[i]))));
    // Index 0, the blank entry, remains when no group matches. For "14003000012" the entry
    // starting with "14003" is selected; an empty list gets -1.
    int scelta = 0;
    for (int i = 0; i < ComboMastroConto->count(); ++i)
        if (!ComboMastroConto->itemText(i).isEmpty() && ComboMastroConto->itemText(i).left(5) == codice.left(5))
            scelta = i;
    ComboMastroConto->setCurrentIndex(ComboMastroConto->count() > 0 ? scelta : -1);
}

// Fills the fields for a row that does not exist yet; nothing is written until Ok. Clearing
// codiceMostrato_ is what sends Ok to the creation branch instead of the update.
void TContoForm::proponiNuovo(const QString &contoAttuale)
{
    codiceMostrato_.clear();
    // The proposed sub-account comes from the end of the person's code: "0001234" gives "001234".
    const QString ultimi = CodicePersona.right(6);
    bool intero = false;
    // Only whether the current account reads as a number matters here, not its value; an empty one
    // does not, and takes the PaddaParte branch.
    contoAttuale.toLongLong(&intero);
    EditSottoConto->setText(intero ? QString::number(ultimi.toLongLong()).rightJustified(6, QLatin1Char('0'))
                                   : TNormConForm::PaddaParte(ultimi, 6));
    QString riga;
    EstraiRigaTesto(MemoRagSoc->toPlainText(), riga, 0, 32);
    EditDescrizione->setText(riga);
    // The same nature, date and zero totals that crea writes, so the proposal shows what will be
    // stored.
    EditNatura->setText(TipoSoggetto == "cliente" ? QStringLiteral("PA") : QStringLiteral("PP"));
    EditDataUltimoAggiornamento->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    for (QLineEdit *e : {EditProgrDare, EditProgrAvere, EditTotaleAPDare, EditTotaleAPAvere, EditSaldoAperturaDare,
                         EditSaldoAperturaAvere})
        e->setText(QStringLiteral("0"));
}

// Also moves TabPConti to the row when found; a closed chart counts as not found.
bool TContoForm::esiste(const QString &codice) { return TabPConti.Aperta() && TabPConti.FindKey({codice}); }

// The dialog stays open after Yes, with the link and the row shown now equal, so a further Ok with
// the same code updates that account. No changes nothing.
void TContoForm::offriEsistente(const QString &codice)
{
    if (MessageDlg("Attenzione: impossibile creare il conto impostato perchè esistente. Carico il conto esistente?",
                   TipoMsg::Confirmation, mbYesNo, this) == mrYes) {
        mostraConto(codice);
        ContoAssociato = codice;
    }
}

bool TContoForm::crea(const QString &codice)
{
    try {
        // the write takes the table's exclusive lock and checks the code again under it
        TabPConti.Append();
        // "14003000012" gives Mastro "14" and Conto "003".
        TabPConti.SetValore("Codice", codice);
        TabPConti.SetValore("Mastro", codice.left(2));
        TabPConti.SetValore("Conto", codice.mid(2, 3));
        TabPConti.SetValore("Tipo", 3);
        TabPConti.SetValore("Descrizione", EditDescrizione->text());
        TabPConti.SetValore("SottoConto", EditSottoConto->text());
        TabPConti.SetValore("Natura", TipoSoggetto == "cliente" ? QStringLiteral("PA") : QStringLiteral("PP"));
        TabPConti.SetValore("DataUltimoAggiornamento", QDate::currentDate());
        for (const char *t : Totali)
            TabPConti.SetValore(QString::fromLatin1(t), 0.0);
        TabPConti.Post();
        return true;
    } catch (const ParadoxError &e) {
        // The pending row is dropped before the table is read again, and the fresh read lets
        // esiste see a row written by others.
        TabPConti.Cancel();
        // another workstation created it meanwhile
        try {
            TabPConti.Aggiorna();
        } catch (const ParadoxError &) {
            // the rows as last read: the creation's own failure is told below
        }
        if (esiste(codice))
            offriEsistente(codice);
        else
            MessageDlg("Errore durante la creazione del conto " + codice + ":\r" + e.Messaggio(), TipoMsg::Error, mbOK,
                       this);
        // False even when the user accepted the existing account, so Ok leaves the dialog open on
        // the row just loaded.
        return false;
    }
}

// Writes only the description and the date; nature and totals keep their stored values. False
// after the message, and the dialog then stays open.
bool TContoForm::aggiornaMostrato()
{
    try {
        // Looked up again because a check by esiste may have moved the cursor. The exception goes
        // to the handler below, so a vanished row is reported like a failed write.
        if (!TabPConti.FindKey({codiceMostrato_}))
            throw ParadoxError("Il record della tabella PCONTI.DB è stato cancellato da un altro utente");
        TabPConti.Edit();
        TabPConti.SetValore("Descrizione", EditDescrizione->text());
        TabPConti.SetValore("DataUltimoAggiornamento", QDate::currentDate());
        TabPConti.Post();
        return true;
    } catch (const ParadoxError &e) {
        TabPConti.Cancel();
        MessageDlg("Errore durante l'aggiornamento del conto " + codiceMostrato_ + ":\r" + e.Messaggio(),
                   TipoMsg::Error, mbOK, this);
        return false;
    }
}

void TContoForm::Ok()
{
    const QString mastroConto = ComboMastroConto->currentText().left(5);
    const QString sotto = EditSottoConto->text();
    if (mastroConto.isEmpty() || sotto.isEmpty()) {
        MessageDlg("Attenzione: dati incompleti per creare un nuovo conto associato al " + TipoSoggetto,
                   TipoMsg::Warning, mbOK, this);
        return;
    }
    // Composes the full code, such as "14003" with "000012" into "14003000012".
    const QString nuovo = mastroConto + TNormConForm::PaddaParte(sotto, 6);
    // The person already has an account and the fields now name another one.
    if (!ContoAssociato.isEmpty() && ContoAssociato != nuovo) {
        if (MessageDlg("Abbandono il conto " + ContoAssociato + " e creo il " + nuovo + " a " + "cui collegare il " +
                           TipoSoggetto + "?",
                       TipoMsg::Confirmation, mbYesNo, this) != mrYes) {
            // No keeps the existing link: the dialog closes with mrOk, ContoAssociato unchanged
            // and nothing written to the chart.
            done(mrOk);
            return;
        }
        if (esiste(nuovo)) {
            offriEsistente(nuovo);
            return;
        }
        // The link changes only once the row is written, so a failed creation does not leave
        // ContoAssociato pointing at an account that was not made.
        if (crea(nuovo)) {
            ContoAssociato = nuovo;
            done(mrOk);
        }
        return;
    }
    // Reached with no link yet, or with a link equal to the composed code. The second case still
    // creates when the linked account was not found in the chart, since codiceMostrato_ is then
    // empty.
    if (codiceMostrato_.isEmpty() || ContoAssociato != codiceMostrato_) {
        if (esiste(nuovo)) {
            offriEsistente(nuovo);
            return;
        }
        if (MessageDlg("Creo un nuovo conto e aggiorno la scheda " + TipoSoggetto + "?", TipoMsg::Confirmation, mbYesNo,
                       this) != mrYes)
            return;
        if (crea(nuovo)) {
            ContoAssociato = nuovo;
            done(mrOk);
        }
        return;
    }
    // Here the link, the row shown and the composed code are all the same account, so only its own
    // data can have changed.
    if (aggiornaMostrato())
        done(mrOk);
}

} // namespace curavel
