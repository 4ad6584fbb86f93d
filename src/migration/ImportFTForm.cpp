/*
 * Copies invoices from the old Paradox tables into the archive, for a range of dates and numbers
 * typed by the operator, and can delete the invoices of such a range. An import opens the headers
 * of the range, picks their rows, opens only the lines that belong to them and then runs four
 * phases: invoices, clients, professionals, services. The chosen row numbers and the open header
 * table pass from phase to phase, while the second table object is reopened on a new source when a
 * phase needs one. Writes share one transaction under one guard, and each invoice has its own
 * savepoint inside it. Whatever ends a run early must decide between confirming the guard, which
 * keeps the work done so far, and leaving it unconfirmed.
 */
#include "migration/ImportFTForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>
#include <variant>

#include "foundation/Avvio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/IconaCuravel.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "foundation/TabelleModificabili.h"
#include "foundation/Utilita.h"
#include "migration/ArchivioVecchio.h"
#include "migration/FattureImport.h"
#include "migration/ImportTabella.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString kErroreSQL = QStringLiteral("Errore interno esecuzione script SQL:");
// One name serves each invoice in turn. fase1 sets, releases and rolls back this savepoint, and
// annullaFattura rolls back to the same name, so both must keep using this constant.
const char *const kPunto = "IMPORTFT_FATTURA";
// the progress window is painted at most this often: an invoice takes far less
constexpr int PassoAvanzamentoMs = 50;

// Texts in the order of the old tables' indexes: whatever the case first, then exactly.
int confrontaTesto(const QString &a, const QString &b)
{
    // The second comparison makes this a total order: "Rossi" and "ROSSI" tie at first, then are
    // told apart, and 0 comes out only for identical texts. The sets and sorts of keys below rely
    // on that to keep codes that differ only in case. Numbers go as text, so "10" comes before
    // "9".
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c : a.compare(b);
}

// A value of the older archive as text, as the Paradox layer gives its own.
QString testoArchivio(const QVariant &v)
{
    // Importo is a type of the program with no constant id, so it cannot be a case of the switch
    // and is tested first.
    if (v.metaType() == QMetaType::fromType<Importo>())
        return TestoParadox(v, TipoCampoParadox::Numero);
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::QDate: return TestoParadox(v, TipoCampoParadox::Data);
    case QMetaType::QTime: return TestoParadox(v, TipoCampoParadox::Ora);
    case QMetaType::QDateTime: return TestoParadox(v, TipoCampoParadox::DataOra);
    case QMetaType::Double: return TestoParadox(v, TipoCampoParadox::Numero);
    // Types without a case of their own, whole numbers for instance, end here, and a null one
    // becomes an empty text.
    default: return v.isNull() ? QString() : v.toString();
    }
}

// Binds the values of one source row to the member's statement (":V<n>").
// `grezzo` gives a field's value, -1 when the source lacks the field. An empty
// answer means every value is bound; otherwise the reason one cannot be.
template <class Grezzo, class Testo>
QString legaRiga(IBQuery *q, const MembroImport &m, const std::vector<int> &campi, Grezzo grezzo, Testo testo,
                 bool archivio)
{
    // The parameter number is the column's position in the member plus one, counted over fixed
    // columns too. With three columns of which the second is Fissa, V1 and V3 are bound and V2 is
    // skipped, which has to match the numbering in the statement.
    for (size_t i = 0; i < m.colonne.size(); ++i) {
        const ColonnaImport &c = m.colonne[i];
        if (c.regola == Regola::Fissa)
            continue;
        const QString nome = "V" + QString::number(i + 1);
        // The null is bound explicitly because the same statement is reused from row to row:
        // without it the parameter would still hold what the row before had put there.
        if (campi[i] < 0) {
            q->SetParam(nome, QVariant());
            continue;
        }
        // the clients' incomplete-data option is the migration window's: here the values go as they stand
        const Regola regola =
            c.regola == Regola::DatiIncompleti || c.regola == Regola::Classificazione1 ? c.altrimenti : c.regola;
        // With Classificazione1 replaced by its fallback rule, the column's fixed value is not
        // handed on: the fallback gets an empty one. DatiIncompleti and the other rules keep
        // theirs.
        const QString fissa = c.regola == Regola::Classificazione1 ? QString() : c.fissa;
        const QVariant g = grezzo(campi[i]);
        ValoreImport v = ValoreDaRegola(regola, g, testo(campi[i]), fissa);
        // Rows of the older archive come with typed values. When a text or key rule accepts a
        // value that is not a text, the typed value itself is bound in place of its text form. A
        // null given by the rule stays null, and values from Paradox tables skip this step.
        if (archivio && v.errore.isEmpty() && !v.valore.isNull() &&
            (regola == Regola::Testo || regola == Regola::Chiave) && g.typeId() != QMetaType::QString && !g.isNull())
            v.valore = g;
        // The columns before this one are already bound and those after it still hold older
        // values, so the caller must not execute the statement after a non-empty answer. The text
        // names the field, ready for the memo.
        if (!v.errore.isEmpty())
            return c.campo + ": " + v.errore;
        q->SetParam(nome, v.valore);
    }
    return {};
}

// The fields of a source for the member's columns; the missing required ones in `mancanti`.
template <class Indice>
std::vector<int> campiMembro(const MembroImport &m, Indice indice, QStringList &mancanti)
{
    // The result runs parallel to the member's columns: campi[i] belongs to colonne[i]. It stays
    // -1 for fixed columns, which legaRiga skips, and for fields the source lacks, which it binds
    // as null.
    std::vector<int> campi(m.colonne.size(), -1);
    for (size_t i = 0; i < m.colonne.size(); ++i) {
        const ColonnaImport &c = m.colonne[i];
        if (c.regola == Regola::Fissa)
            continue;
        campi[i] = indice(c.campo);
        // An optional field may be absent without a word. A required one is only collected here:
        // the caller decides whether the list stops the run.
        if (campi[i] < 0 && !c.facoltativo)
            mancanti << c.campo;
    }
    return campi;
}

} // namespace

// Builds the controls, the two queries and the connections, and runs Inizializzazione last,
// because that reads and disables the controls made here and may already show messages.
TImportFTForm::TImportFTForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("ImportFTForm"));
    auto *g = new QGridLayout(this);
    EditDataInizio = new TEditData(this);
    EditDataInizio->setObjectName(QStringLiteral("EditDataInizio"));
    EditDataFine = new TEditData(this);
    EditDataFine->setObjectName(QStringLiteral("EditDataFine"));
    EditNumeroInizio = Campo(this, QStringLiteral("EditNumeroInizio"));
    EditNumeroFine = Campo(this, QStringLiteral("EditNumeroFine"));
    ButtonDataInizio = Pulsante(this, QStringLiteral("ButtonDataInizio"), QStringLiteral("Data inizio"));
    ButtonNumeroInizio = Pulsante(this, QStringLiteral("ButtonNumeroInizio"), QStringLiteral("Numero inizio"));
    ButtonDataFine = Pulsante(this, QStringLiteral("ButtonDataFine"), QStringLiteral("Data fine"));
    ButtonNumeroFine = Pulsante(this, QStringLiteral("ButtonNumeroFine"), QStringLiteral("Numero fine"));
    CheckClientiPX = new QCheckBox(QStringLiteral("Clienti PX"), this);
    CheckClientiPX->setObjectName(QStringLiteral("CheckClientiPX"));
    ButtonImporta = Pulsante(this, QStringLiteral("ButtonImporta"), QStringLiteral("&Importa"));
    ButtonElimina = Pulsante(this, QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    LabelRiepilogo = Etichetta(this, QStringLiteral("LabelRiepilogo"), QStringLiteral("Riepilogo:"));
    MemoRiepilogo = new QPlainTextEdit(this);
    MemoRiepilogo->setObjectName(QStringLiteral("MemoRiepilogo"));
    MemoRiepilogo->setReadOnly(true);
    MemoRiepilogo->setLineWrapMode(QPlainTextEdit::NoWrap);

    g->addWidget(ButtonDataInizio, 0, 0);
    g->addWidget(EditDataInizio, 0, 1);
    g->addWidget(ButtonNumeroInizio, 0, 2);
    g->addWidget(EditNumeroInizio, 0, 3);
    g->addWidget(ButtonDataFine, 1, 0);
    g->addWidget(EditDataFine, 1, 1);
    g->addWidget(ButtonNumeroFine, 1, 2);
    g->addWidget(EditNumeroFine, 1, 3);
    g->addWidget(CheckClientiPX, 2, 0, 1, 2);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ButtonImporta);
    pulsanti->addWidget(ButtonElimina);
    pulsanti->addStretch(1);
    pulsanti->addWidget(ButtonChiudi);
    g->addLayout(pulsanti, 3, 0, 1, 4);
    g->addWidget(LabelRiepilogo, 4, 0, 1, 4);
    g->addWidget(MemoRiepilogo, 5, 0, 1, 4);
    g->setRowStretch(5, 1);

    // Both queries work on the context's connections. QueryFDB1 is on the same transaction that
    // ButtonEliminaClick guards, so its deletions fall under that guard. QueryVintrelOld reads
    // clients from the older archive in phase 2.
    TTabXForm *t = TabX();
    // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
    QueryFDB1 = new IBQuery(this, t->IBDatabase1(), t->IBTransaction1());
    QueryFDB1->setObjectName(QStringLiteral("QueryFDB1"));
    // curavel-aree: contesto (the old archive has one transaction, the context's)
    QueryVintrelOld = new IBQuery(this, t->IBDatabase2(), t->IBTransaction2());
    QueryVintrelOld->setObjectName(QStringLiteral("QueryVintrelOld"));

    Collega(ButtonImporta, &QPushButton::clicked, this, &TImportFTForm::ButtonImportaClick);
    Collega(ButtonElimina, &QPushButton::clicked, this, &TImportFTForm::ButtonEliminaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    // The four buttons beside the fields act as labels: a click moves the focus to the matching
    // edit.
    for (auto [b, e] : {std::pair<QPushButton *, QLineEdit *>{ButtonDataInizio, EditDataInizio},
                        {ButtonNumeroInizio, EditNumeroInizio},
                        {ButtonDataFine, EditDataFine},
                        {ButtonNumeroFine, EditNumeroFine}}) {
        // A name from a structured binding cannot be captured by a lambda in C++17, hence the
        // plain copy of the pointer.
        QLineEdit *campo = e;
        Collega(b, &QPushButton::clicked, this, [campo] { campo->setFocus(); });
    }

    resize(560, 460);
    Inizializzazione();
}

TImportFTForm::~TImportFTForm() = default;

int TImportFTForm::SituazioneForm() const { return DataModule()->Situazioni().FormImportFT; }

// The folder is joined to names such as "FATTURE\\" with no separator between them, so the stored
// value has to end with its own.
QString TImportFTForm::lavoro() const { return TabX()->GetV(ChiaveContesto::LavoroDir); }

void TImportFTForm::Riga(const QString &testo) { MemoRiepilogo->appendPlainText(testo); }

bool TImportFTForm::apriArchivioVecchio() { return ApriArchivioVecchio(TabX(), this); }

// Checks at opening that the sources and the target tables are there, disables what cannot work,
// and proposes a range when the import is still possible. The checks go on after a failure, so
// that the memo lists all the problems found and not just the first.
void TImportFTForm::Inizializzazione()
{
    CaricaIconaCuravel(this);
    setWindowTitle("Import fatture - Utente: " + TabX()->GetNomeUser() + " - Ditta: " + TabX()->Ditta());
    // read before the progress window gives this one its native window: a
    // place applied afterwards would move the client area, not the frame
    CaricaPosizione();
    // The result is not used here: the check of the older archive's CLIENTI further down decides
    // whether clients can come from there.
    apriArchivioVecchio();
    {
        // The block ends the progress window's life before the range is proposed or the warning
        // box is shown.
        TInfoElabForm info(this);
        info.setWindowTitle(QStringLiteral("Comunicazione applicazione"));
        info.Label2->setText(QStringLiteral("Analisi tabelle"));
        info.Label2->setAlignment(Qt::AlignCenter);
        info.BarraProgresso->hide();
        info.ButtonAnnulla->hide();
        info.Mostra();

        for (const char *t : {"FATTURE", "RIGHE", "CLIENTI", "PROFESS", "PRESTAZ"})
            if (!CheckTabellaFDB(QString::fromLatin1(t))) {
                ButtonImporta->setEnabled(false);
                Riga("Tabella " + QString::fromLatin1(t) + " non trovata");
            }
        const QString l = lavoro();
        // each table read through, none of its rows kept: what matters here is that it can be read
        auto px = [&](const QString &cartella, const QString &file) {
            // The row filter refuses everything, so the answer tells whether the table can be read
            // without holding its rows in memory. TabBDE1 passes from one table to the next, and
            // only the result is used.
            if (ApriTabellaVecchia(TabBDE1, l + cartella, file, {},
                                   [](const std::vector<QVariant> &) { return false; }))
                return true;
            Riga("Impossibile accedere alla tabella " + l + cartella + file);
            return false;
        };
        if (!px(QStringLiteral("FATTURE\\"), QStringLiteral("FATTURE.DB")))
            ButtonImporta->setEnabled(false);
        if (!px(QStringLiteral("FATTURE\\RIGHE\\"), QStringLiteral("RIGHE.DB")))
            ButtonImporta->setEnabled(false);
        if (!px(QStringLiteral("CLIENTI\\"), QStringLiteral("CLIENTI.DB")))
            CheckClientiPX->setEnabled(false);
        // Clients need one readable source of two. If the older archive fails and the Paradox
        // table is readable, the box is ticked and locked; if both fail, the import is disabled.
        // If only the Paradox table fails, the box is already disabled and unticked, so phase 2
        // reads the older archive. With both readable the operator chooses.
        if (!CheckTabellaFDBVintrelOld(QStringLiteral("CLIENTI"))) {
            if (CheckClientiPX->isEnabled()) {
                CheckClientiPX->setChecked(true);
                CheckClientiPX->setEnabled(false);
            } else {
                ButtonImporta->setEnabled(false);
            }
            Riga(QStringLiteral("Impossibile accedere alla tabella CLIENTI del vecchio vintrel"));
        }
        if (!px(QStringLiteral("PROFESS\\"), QStringLiteral("PROFESS.DB")))
            ButtonImporta->setEnabled(false);
        if (!px(QStringLiteral("PROFESS\\PRESTAZ\\"), QStringLiteral("PRESTAZ.DB")))
            ButtonImporta->setEnabled(false);
    }
    if (ButtonImporta->isEnabled()) {
        // A failure while reading the headers only leaves the range fields unfilled: the operator
        // can still type a range and start the import.
        try {
            proponiIntervallo();
        } catch (const ParadoxError &e) {
            Riga(e.Messaggio());
        }
    } else
        MessageDlg(QStringLiteral("Attenzione: impossibile effettuare l'import"), TipoMsg::Warning, mbOK, this);
    TabBDE1.Chiudi();
    TabFatture.Chiudi();
}

bool TImportFTForm::CheckTabellaPX(const QString &cartella, const QString &file)
{
    // On success the table stays open in TabBDE1, in place of whatever was there before. The
    // client and register phases count on this: they set an index and look up keys on it straight
    // after the check.
    return apri(TabBDE1, cartella, file);
}

bool TImportFTForm::apri(TabellaParadox &t, const QString &cartella, const QString &file)
{
    return bool(ApriTabellaVecchia(t, cartella, file));
}

bool TImportFTForm::CheckTabellaFDB(const QString &tabella) { return TabellaPresente(TabX()->IBDatabase1(), tabella); }

bool TImportFTForm::CheckTabellaFDBVintrelOld(const QString &tabella)
{
    return TabellaPresente(TabX()->IBDatabase2(), tabella);
}

// ---------------------------------------------------------------- the proposed range

namespace {

// The old headers opened in (DataFattura, NFattura) order.
void ordineFatture(TabellaParadox &t)
{
    // Row numbers used after this call follow the new order, so it has to come before any row
    // number is stored. proponiIntervallo also takes row n - 1 as the last invoice because of it.
    t.SetIndice(QStringLiteral("DataNumero"), {QStringLiteral("DataFattura"), QStringLiteral("NFattura")});
}

// A header's date: a date field, or a text field holding dd/MM/yyyy.
QDate dataDi(const QVariant &v)
{
    // Gives an invalid date for a null, for a text in another form and for other types. The
    // callers test for validity or compare, so an undated header is left out of a range without
    // raising an error.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString(), QStringLiteral("dd/MM/yyyy"));
    return {};
}

QDate dataRiga(const TabellaParadox &t, int riga, int campo) { return dataDi(t.ValoreRiga(riga, campo)); }

} // namespace

// Fills the four range fields with the invoices that follow the archive's newest one. With no
// invoice in the archive the proposal covers the whole old table.
void TImportFTForm::proponiIntervallo()
{
    const std::optional<UltimaFattura> ultima = UltimaFatturaArchivio(TabX()->IBDatabase1());
    // the range starts after the archive's newest invoice and ends at the old
    // tables' last one: the headers before that day are not read whole
    const QDate dal = ultima ? ultima->data : QDate();
    // The newest day itself is kept (>= and not >), because invoices of that same day with a
    // higher number may still be missing from the archive. An invalid dal, when the archive is
    // empty, lets all rows through.
    if (!ApriTabellaVecchia(TabBDE1, lavoro() + "FATTURE\\", QStringLiteral("FATTURE.DB"),
                            {QStringLiteral("DataFattura")},
                            [dal](const std::vector<QVariant> &v) { return !dal.isValid() || dataDi(v[0]) >= dal; }))
        return;
    ordineFatture(TabBDE1);
    const int data = TabBDE1.IndiceCampo(QStringLiteral("DataFattura"));
    const int numero = TabBDE1.IndiceCampo(QStringLiteral("NFattura"));
    const int n = TabBDE1.RecordCount();
    int primo = 0;
    // Say the archive ends with number "120" of 31/12. Rows "118" and "119" of that day are passed
    // over, the loop stops at "120", and the test after it moves one further, to "121" or to the
    // first row of the next date. If "120" is not in the old table, the loop stops at the first
    // row beyond it and the extra step does not apply.
    if (ultima) {
        const QDate &ultimaData = ultima->data;
        const QString &ultimoNumero = ultima->numero;
        // the first at or after the newest present one, then past it when it is that one
        while (primo < n) {
            const QDate dr = dataRiga(TabBDE1, primo, data);
            if (dr > ultimaData ||
                (dr == ultimaData && confrontaTesto(TabBDE1.TestoRiga(primo, numero), ultimoNumero) >= 0))
                break;
            ++primo;
        }
        if (primo < n && dataRiga(TabBDE1, primo, data) == ultimaData &&
            TabBDE1.TestoRiga(primo, numero) == ultimoNumero)
            ++primo;
    }
    // Nothing in the old table is newer than the archive, so the fields stay empty.
    if (primo >= n)
        return;
    EditDataInizio->setText(TabBDE1.TestoRiga(primo, data));
    EditNumeroInizio->setText(TabBDE1.TestoRiga(primo, numero));
    // The table is in date and number order, so the last row gives the upper end. That number is
    // the greatest of the last day only, not of the whole range.
    EditDataFine->setText(TabBDE1.TestoRiga(n - 1, data));
    EditNumeroFine->setText(TabBDE1.TestoRiga(n - 1, numero));
}

// ---------------------------------------------------------------- the range

bool TImportFTForm::leggiDate(IntervalloFatture &c)
{
    // Dates are required, numbers are not: an empty number bound means no limit on that side.
    if (EditDataInizio->text().trimmed().isEmpty() || EditDataFine->text().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Attenzione: è necessario specificare almeno un range di date"), TipoMsg::Warning,
                   mbOK, this);
        return false;
    }
    // The start date is handled first and stored before the end date is read, so after a false
    // answer the range may be half filled and must not be used.
    for (auto [edit, data, testo] : {std::tuple<TEditData *, QDate *, const char *>{
                                         EditDataInizio, &c.inizio, "Attenzione: specificare una data inizio valida"},
                                     {EditDataFine, &c.fine, "Attenzione: specificare una data fine valida"}}) {
        // A date that cannot be read is cleared from its field, and RifiutaCampo's answer becomes
        // the result. The two dates are not compared with each other: a start later than the end
        // selects nothing in selezione.
        const auto d = FormatiLibreria().StrToDate(edit->text().trimmed());
        if (!d || !d->isValid()) {
            edit->clear();
            return RifiutaCampo(edit, QString::fromUtf8(testo), this);
        }
        *data = *d;
    }
    c.numeroInizio = EditNumeroInizio->text();
    c.numeroFine = EditNumeroFine->text();
    return true;
}

// Returns the row numbers of TabFatture that fall in the range, valid only while that table stays
// open in its present order. The number bounds apply to all the days, not just to the first and
// the last.
std::vector<int> TImportFTForm::selezione(const IntervalloFatture &c)
{
    const int data = TabFatture.IndiceCampo(QStringLiteral("DataFattura"));
    const int numero = TabFatture.IndiceCampo(QStringLiteral("NFattura"));
    // the number bounds are compared as text, so "9" lies after "10"
    const QString da = ApostrofoInAcuto(c.numeroInizio), a = ApostrofoInAcuto(c.numeroFine);
    std::vector<int> righe;
    for (int r = 0; r < TabFatture.RecordCount(); ++r) {
        const QDate d = dataRiga(TabFatture, r, data);
        // A header without a readable date is left out, whatever its number.
        if (!d.isValid() || d < c.inizio || d > c.fine)
            continue;
        const QString n = TabFatture.TestoRiga(r, numero);
        // With bounds "10" and "20" the text order keeps "100" and "15" and drops "5" and "9",
        // which come after "20".
        if (!da.isEmpty() && confrontaTesto(n, da) < 0)
            continue;
        if (!a.isEmpty() && confrontaTesto(n, a) > 0)
            continue;
        righe.push_back(r);
    }
    return righe;
}

namespace {

// An invoice code as the lines' range compares it: a whole number, whether
// the field holds it as a number or as its text, else its text.
std::variant<qint64, QString> chiaveCodice(const QVariant &v)
{
    // Brings both sides of the header-to-line link to one form, since the two tables may store the
    // code with different types. The number 12.0 and the text "12" both become 12, while 12.5
    // stays a text.
    bool intero = false;
    qint64 n = 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return v.toLongLong();
    case QMetaType::Double:
        // Only whole values below 1e15 in size are converted. A double holds whole numbers exactly
        // up to 2^53, about 9e15, so nothing is lost within this limit.
        if (const double d = v.toDouble(); std::trunc(d) == d && std::abs(d) < 1e15)
            return qint64(d);
        break;
    case QMetaType::QString:
        n = v.toString().toLongLong(&intero);
        // The number must print back as the same text. "012" reads as 12 but prints "12", so it
        // stays a text and does not match invoice 12.
        if (intero && QString::number(n) == v.toString())
            return n;
        break;
    default: break;
    }
    return testoArchivio(v);
}

// The lines' choice: those whose CodiceFattura is the code of a chosen header.
TabellaParadox::SceltaRighe codiciScelti(const TabellaParadox &fatture, const std::vector<int> &righe)
{
    // The sets are shared with the returned filter because the table goes on calling it after this
    // function has ended, and copies of the filter then use the same sets.
    auto numeri = std::make_shared<std::unordered_set<qint64>>();
    auto testi = std::make_shared<std::unordered_set<QString>>();
    const int codice = fatture.IndiceCampo(QStringLiteral("Codice"));
    for (int r : righe) {
        // Without a Codice column both sets stay empty and no line is chosen; fase1 then reports
        // the absent field and stops.
        if (codice < 0)
            continue;
        const auto k = chiaveCodice(fatture.ValoreRiga(r, codice));
        if (const qint64 *n = std::get_if<qint64>(&k))
            numeri->insert(*n);
        else
            testi->insert(std::get<QString>(k));
    }
    // v holds just the fields named when the table is opened, here CodiceFattura alone, so v[0] is
    // the line's invoice code.
    return [numeri, testi](const std::vector<QVariant> &v) {
        const auto k = chiaveCodice(v[0]);
        const qint64 *n = std::get_if<qint64>(&k);
        return n ? numeri->count(*n) > 0 : testi->count(std::get<QString>(k)) > 0;
    };
}

} // namespace

// ---------------------------------------------------------------- the import

void TImportFTForm::annullaFattura(bool dentro)
{
    // Called from the error handlers of fase1. When dentro is false the savepoint was not set or
    // is already released, and a rollback to it would itself fail.
    if (!dentro)
        return;
    try {
        // curavel-aree: contesto (one invoice undone inside the import's single guard)
        TabX()->IBTransaction1()->RollbackToSavepoint(kPunto);
    } catch (const IBError &) {
        // the commit that follows keeps only what the savepoint let through
    }
}

// Makes sure the invoice series of a year is locked for this run, taking the lock once: tenuti
// holds the years already taken, so a second invoice of 2019 returns at the first line. On false
// the message has been given and the import already brought to an end, so the caller only has to
// stop.
bool TImportFTForm::serieTenuta(IBQuery &q, int anno, std::set<int> &tenuti, const QString &fattura)
{
    if (tenuti.count(anno))
        return true;
    try {
        q.Transaction()->Assicura();
        // False means that another workstation holds the year, which has its own message. A
        // database error goes through fallimento instead.
        if (!BloccaSerieFatture(q, anno)) {
            serieInUso(anno);
            return false;
        }
    } catch (const IBError &e) {
        Riga(fattura + ": " + e.Messaggio().simplified());
        fallimento(&q, fattura + " non importata");
        return false;
    }
    // Noted only after the lock has succeeded, so a refused year is not taken for a held one.
    tenuti.insert(anno);
    return true;
}

void TImportFTForm::serieInUso(int anno)
{
    const QString testo = "Attenzione: le fatture del " + QString::number(anno) +
                          " sono in uso da parte di un'altra postazione (importazione o numerazione in corso, o "
                          "appena conclusa): le fatture di quell'anno non sono state importate. Ripetere "
                          "l'importazione: quelle già presenti verranno saltate";
    // The commit made by interrompi comes before the box on purpose: the transaction and its locks
    // do not wait for the operator to close the message.
    Riga(testo);
    // the invoices of the years before are kept
    interrompi();
    Avviso(testo, this);
}

// Ends the run early while keeping what was written: it confirms the guard and hides the progress
// window. A failing commit is only written in the memo, because the callers show a box of their
// own straight after.
void TImportFTForm::interrompi()
{
    try {
        confermaImportazione();
    } catch (const IBError &e) {
        Riga(e.Messaggio());
    }
    if (InfoElab)
        InfoElab->hide();
}

// Confirms the import once. After that importazione_ is empty, so later calls return at once and
// the cleanup at the end of the click finds nothing left to drop.
void TImportFTForm::confermaImportazione()
{
    if (!importazione_)
        return;
    // gone before it ends: a Conferma that throws has already rolled back
    const std::unique_ptr<GuardiaScrittura> g = std::move(importazione_);
    g->Conferma();
}

// The statement's text with its values is taken here, before the other overload confirms the
// transaction.
void TImportFTForm::fallimento(IBQuery *q, const QString &cosa) { fallimento(q->TestoConValori(), cosa); }

// The common end of a failed step: statement and reason to the memo, then commit through
// interrompi, then the box. Since it commits, a caller in the middle of an invoice must first roll
// back to the savepoint, or half an invoice would be kept. An empty cosa means that the caller has
// already written the reason.
void TImportFTForm::fallimento(const QString &istruzione, const QString &cosa)
{
    // the layer has written the statement, values included, to "Errore.sql"
    Riga(kErroreSQL);
    for (const QString &r : istruzione.split(QStringLiteral("\r\n")))
        Riga(r);
    if (!cosa.isEmpty())
        Riga(cosa);
    interrompi();
    MessageDlg(QStringLiteral("Elaborazione fallita"), TipoMsg::Error, mbOK, this);
}

// Runs a whole import: reads the range, opens the guard, loads headers and lines, asks for
// confirmation and goes through the four phases.
void TImportFTForm::ButtonImportaClick()
{
    MemoRiepilogo->clear();
    auto info = std::make_unique<TInfoElabForm>(this);
    InfoElab = info.get();
    // Cleans up on all the ways out, early returns included. It is declared after info and so
    // destroyed before it: InfoElab is null before the window it points to is gone. A guard still
    // present here, for instance after the operator answers no, is dropped without Conferma.
    struct Fine {
        TImportFTForm *f;
        ~Fine()
        {
            f->InfoElab = nullptr;
            f->TabBDE1.Chiudi();
            f->TabFatture.Chiudi();
            f->importazione_.reset();
        }
    } fine{this};

    IntervalloFatture c;
    if (!leggiDate(c))
        return;
    const QString l = lavoro();
    // what other workstations imported since the window opened is present
    RiavviaScrittureProprie();
    // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
    importazione_ = std::make_unique<GuardiaScrittura>(TabX()->IBTransaction1());
    InfoElab->Label1->setText(QStringLiteral("Importazione fatture (fase 1 di 4)"));
    InfoElab->Label2->setText(QStringLiteral("Analisi in corso"));
    InfoElab->BarraProgresso->setValue(0);
    InfoElab->Mostra();
    // Of the old tables only the range's headers and their lines are read
    // whole: the others are passed over on their date and invoice code. The
    // headers stay open beside the table that moves from source to source.
    // the table keeps its choice for every later read: the dates go by value
    const auto nelleDate = [inizio = c.inizio, fine = c.fine](const std::vector<QVariant> &v) {
        // The filter works on dates only. The number bounds are applied later by selezione, so the
        // table may hold more headers than the import will use.
        const QDate d = dataDi(v[0]);
        return d.isValid() && d >= inizio && d <= fine;
    };
    if (!ApriTabellaVecchia(TabFatture, l + "FATTURE\\", QStringLiteral("FATTURE.DB"), {QStringLiteral("DataFattura")},
                            nelleDate)) {
        InfoElab->hide();
        Riga("Impossibile accedere alla tabella " + l + "FATTURE\\FATTURE.DB");
        return;
    }
    if (const QString avviso = AvvisoCodepage(TabFatture, QStringLiteral("FATTURE")); !avviso.isEmpty())
        Riga(avviso);
    std::vector<int> righe;
    // Collects the reason from both kinds of failure, a table that does not open and a Paradox
    // error, so that a single place below hides the progress window and reports it.
    QString motivo;
    try {
        // The sequence matters: the index fixes the row numbers, selezione returns numbers in that
        // order, and codiciScelti reads the codes at those same rows. A change of index afterwards
        // would make righe point to other invoices.
        ordineFatture(TabFatture);
        righe = selezione(c);
        // the lines of an invoice: a range of this order
        if (!ApriTabellaVecchia(TabBDE1, l + "FATTURE\\RIGHE\\", QStringLiteral("RIGHE.DB"),
                                {QStringLiteral("CodiceFattura")}, codiciScelti(TabFatture, righe)))
            motivo = "Impossibile accedere alla tabella " + l + "FATTURE\\RIGHE\\RIGHE.DB";
        else {
            // CodiceFattura comes first so that SetRange in fase1 can isolate the lines of one
            // invoice, and NRiga second so that they are written in line order.
            TabBDE1.SetIndice(QStringLiteral("Fattura"), {QStringLiteral("CodiceFattura"), QStringLiteral("NRiga")});
            if (const QString avviso = AvvisoCodepage(TabBDE1, QStringLiteral("RIGHE")); !avviso.isEmpty())
                Riga(avviso);
        }
    } catch (const ParadoxError &e) {
        motivo = e.Messaggio();
    }
    InfoElab->hide();
    if (!motivo.isEmpty()) {
        Riga(motivo);
        return;
    }
    if (righe.empty()) {
        MessageDlg(QStringLiteral("Nessuna fattura trovata con i criteri impostati"), TipoMsg::Warning, mbOK, this);
        return;
    }
    if (MessageDlg("Importare le " + QString::number(righe.size()) + " fatture individuate?", TipoMsg::Confirmation,
                   mbYesNo, this) != mrYes)
        return;

    bool corsa = true;
    // The phases run in this order and the first false stops the rest. Clients, professionals and
    // services come after the invoices because they are searched for by the codes found on the
    // same headers.
    const bool completa = fase1(righe, corsa) && fase2(righe, corsa) && fase3(righe, corsa) && fase4(righe, corsa);
    TabBDE1.Chiudi();
    TabFatture.Chiudi();
    info.reset();
    InfoElab = nullptr;
    // Only a run through all four phases is confirmed here. A phase that stopped has either
    // confirmed already, after a cancellation or a failed row, or left the guard unconfirmed, as
    // when a table could not be opened.
    if (completa && corsa) {
        confermaImportazione();
        MessageDlg(QStringLiteral("Elaborazione completata"), TipoMsg::Information, mbOK, this);
    }
}

namespace {

// A cancellation asked for on the progress window: what was completed is
// kept, what follows is skipped.
bool annullata(TInfoElabForm *info) { return info && info->Annullato; }

} // namespace

// Writes the chosen invoices with their lines. An invoice is all or nothing through its savepoint,
// and the first failure ends the phase, keeping the invoices written before it. Those already in
// the archive are noted in the memo and skipped, so the same range can be run again.
bool TImportFTForm::fase1(const std::vector<int> &righe, bool &corsa)
{
    Riga(QStringLiteral("Inizio importazione fatture"));
    int contatore = 0;
    const int totale = int(righe.size());
    InfoElab->Label2->clear();
    InfoElab->Mostra();

    TTabXForm *t = TabX();
    const MembroImport testata = MembroTestataFatture(), linee = MembroRigheFatture();
    // One list serves headers and lines, so a single message names the absent fields of both
    // tables.
    QStringList mancanti;
    const std::vector<int> campiTestata = campiMembro(
        testata, [&](const QString &n) { return TabFatture.IndiceCampo(n); }, mancanti);
    const std::vector<int> campiRighe = campiMembro(
        linee, [&](const QString &n) { return TabBDE1.IndiceCampo(n); }, mancanti);
    const int data = TabFatture.IndiceCampo(QStringLiteral("DataFattura"));
    const int numero = TabFatture.IndiceCampo(QStringLiteral("NFattura"));
    const int codice = TabFatture.IndiceCampo(QStringLiteral("Codice"));
    // Codice is asked for separately because it is the link to the lines, whether or not the
    // header member has a column for it.
    if (codice < 0)
        mancanti << QStringLiteral("Codice");
    if (!mancanti.isEmpty()) {
        Riga("Campi mancanti nelle tabelle delle fatture: " + mancanti.join(QStringLiteral(", ")));
        corsa = false;
        InfoElab->hide();
        MessageDlg(QStringLiteral("Elaborazione fallita"), TipoMsg::Error, mbOK, this);
        return false;
    }

    // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
    IBQuery presenza(nullptr, t->IBDatabase1(), t->IBTransaction1());
    // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
    IBQuery qTestata(nullptr, t->IBDatabase1(), t->IBTransaction1());
    qTestata.SQL = IstruzioneMembro(testata);
    // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
    IBQuery qRiga(nullptr, t->IBDatabase1(), t->IBTransaction1());
    qRiga.SQL = IstruzioneMembro(linee);
    // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
    ValoriGeneratore identificativi(t->IBDatabase1(), t->IBTransaction1(), QStringLiteral("IDFATTURECOUNTER"));
    // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
    IBTransaction *tr = t->IBTransaction1();
    // It refreshes the window at most once in PassoAvanzamentoMs. The text comes as a function, so
    // the caller does not build it beforehand.
    AvanzamentoCadenzato avanzamento(*InfoElab, totale, PassoAvanzamentoMs);

    bool esito = true;
    std::set<int> anniTenuti;
    for (int i = 0; i < totale && esito; ++i) {
        // i counts the chosen invoices and r is the row in TabFatture. The two differ as soon as
        // the selection skips a header.
        const int r = righe[size_t(i)];
        const QString nFattura = TabFatture.TestoRiga(r, numero);
        const QString dFattura = TabFatture.TestoRiga(r, data);
        // the presence and the writes of a year are one unit: its series held until the commit
        if (!serieTenuta(presenza, dataRiga(TabFatture, r, data).year(), anniTenuti,
                         "Fattura " + nFattura + " del " + dFattura)) {
            esito = false;
            break;
        }
        avanzamento(i + 1, InfoElab->Label2, [&] { return "Fattura " + nFattura + " del " + dFattura; });

        // the statement under way, or the savepoint's when it is not a query's
        IBQuery *corrente = &presenza;
        QString punto;
        bool dentro = false;
        try {
            tr->Assicura();
            // Presence is judged by date and number, not by the old code, which is used here only
            // to find the lines.
            if (FatturaPresente(presenza, dataRiga(TabFatture, r, data), nFattura)) {
                Riga(nFattura + " del " + dFattura + " già presente");
            } else {
                // the invoice is written whole or not at all
                corrente = nullptr;
                punto = QStringLiteral("SAVEPOINT ") + QLatin1String(kPunto);
                // dentro becomes true only after the savepoint exists. If setting it fails, the
                // handler sees false and does not try to go back to a mark that is not there.
                tr->Savepoint(kPunto);
                dentro = true;
                corrente = &qTestata;
                // as the archive's own identifiers: a whole number of 32 bits
                const qint64 id = qint32(identificativi.Prossimo());
                // The invoice gets a new identifier from the generator, and the same value goes
                // into IDFATTURA of its lines. The old code does not link the rows in the archive.
                qTestata.SetParam(QStringLiteral("ID"), id);
                // fallita remembers the statement whose values could not be bound, while corrente
                // names the one to show if the database throws. They part when the savepoint is
                // undone, where corrente becomes null.
                IBQuery *fallita = &qTestata;
                QString errore = legaRiga(
                    &qTestata, testata, campiTestata, [&](int k) { return TabFatture.ValoreRiga(r, k); },
                    [&](int k) { return TabFatture.TestoRiga(r, k); }, false);
                if (errore.isEmpty())
                    qTestata.ExecSQL();
                // its lines: the range of the old code on the lines' key
                TabBDE1.SetRange({TabFatture.ValoreRiga(r, codice)}, {TabFatture.ValoreRiga(r, codice)});
                for (int k = 0; errore.isEmpty() && k < TabBDE1.RecordCount(); ++k) {
                    corrente = fallita = &qRiga;
                    qRiga.SetParam(QStringLiteral("IDFATTURA"), id);
                    errore = legaRiga(
                        &qRiga, linee, campiRighe, [&](int c) { return TabBDE1.ValoreRiga(k, c); },
                        [&](int c) { return TabBDE1.TestoRiga(k, c); }, false);
                    if (errore.isEmpty())
                        qRiga.ExecSQL();
                    else
                        errore = "riga " + TabBDE1.TestoRiga(k, TabBDE1.IndiceCampo(QStringLiteral("NRiga"))) + ", " +
                                 errore;
                }
                // A value that could not be bound raises no exception, so the undoing is done
                // here, and before fallimento, which commits. dentro is still true: if this
                // rollback throws, the handler below tries once more.
                if (!errore.isEmpty()) {
                    corrente = nullptr;
                    punto = QStringLiteral("ROLLBACK TO SAVEPOINT ") + QLatin1String(kPunto);
                    tr->RollbackToSavepoint(kPunto);
                    Riga("Fattura " + nFattura + " del " + dFattura + ": " + errore);
                    Riga("Fattura " + nFattura + " del " + dFattura + " non importata");
                    fallimento(fallita, QString());
                    esito = false;
                    break;
                }
                corrente = nullptr;
                punto = QStringLiteral("RELEASE SAVEPOINT ") + QLatin1String(kPunto) + QStringLiteral(" ONLY");
                // The release drops the mark but leaves the writes pending in the transaction, and
                // frees the name for the next invoice. The counter rises only after it, so it
                // counts complete invoices.
                tr->ReleaseSavepoint(kPunto);
                dentro = false;
                ++contatore;
            }
        } catch (const IBError &e) {
            // The rollback has to come first, since fallimento confirms the transaction and would
            // otherwise keep the header and the lines written so far.
            annullaFattura(dentro);
            Riga("Fattura " + nFattura + " del " + dFattura + ": " + e.Messaggio().simplified());
            // With no query under way the failure belongs to a savepoint command, whose text was
            // put in punto just before it ran.
            fallimento(corrente ? corrente->TestoConValori() : punto,
                       "Fattura " + nFattura + " del " + dFattura + " non importata");
            esito = false;
        } catch (const ParadoxError &e) {
            // nothing of the invoice may reach the commit that keeps the ones before
            annullaFattura(dentro);
            Riga(e.Messaggio());
            fallimento(punto, "Fattura " + nFattura + " del " + dFattura + " non importata");
            esito = false;
        }
        // Cancellation is looked at between invoices, after the release of the savepoint, so it
        // does not cut one in half.
        if (esito && annullata(InfoElab))
            break;
    }
    // Lifts the range of the last invoice, which would otherwise still limit the lines table.
    TabBDE1.CancelRange();
    Riga(QStringLiteral("Fine importazione fatture"));
    Riga("Importate " + QString::number(contatore) + " fatture su " + QString::number(totale) + " rilevate");
    for (const auto &[tabella, nome] :
         {std::pair{&TabFatture, QStringLiteral("FATTURE")}, {&TabBDE1, QStringLiteral("RIGHE")}})
        if (const QString avviso = AvvisoByteNonDecodificati(*tabella, nome); !avviso.isEmpty())
            Riga(avviso);
    if (!esito) {
        corsa = false;
        return false;
    }
    // Cancelling keeps the invoices written and skips the other phases, so their clients,
    // professionals and services are not brought over in this run.
    if (annullata(InfoElab)) {
        confermaImportazione();
        Riga("Elaborazione annullata: importate " + QString::number(contatore) + " fatture");
        InfoElab->hide();
        corsa = false;
        return false;
    }
    return true;
}

namespace {

// The distinct texts of a field over the selected headers, in order.
std::vector<QString> distinti(const TabellaParadox &t, const std::vector<int> &righe, const QString &campo)
{
    const int c = t.IndiceCampo(campo);
    // The set compares with confrontaTesto, so codes come out in the order of the old indexes, and
    // two that differ only in case count as two.
    std::set<QString, bool (*)(const QString &, const QString &)> s(
        [](const QString &a, const QString &b) { return confrontaTesto(a, b) < 0; });
    for (int r : righe)
        s.insert(c < 0 ? QString() : t.TestoRiga(r, c));
    return {s.begin(), s.end()};
}

} // namespace

// Adds the clients named on the chosen headers that the archive does not have yet; existing ones
// are left as they are. The source is the Paradox table or the older archive, depending on the
// box.
bool TImportFTForm::fase2(const std::vector<int> &righe, bool &corsa)
{
    const bool px = CheckClientiPX->isChecked();
    const QString l = lavoro();
    // This opens CLIENTI in TabBDE1 in place of the invoice lines, which are no longer needed. The
    // headers stay open in TabFatture, where the codes are read. On failure the phase leaves
    // without confirming the guard.
    if (px && !CheckTabellaPX(l + "CLIENTI\\", QStringLiteral("CLIENTI.DB"))) {
        Riga("Impossibile accedere alla tabella " + l + "CLIENTI\\CLIENTI.DB");
        InfoElab->hide();
        MessageDlg(QStringLiteral("Elaborazione interrotta"), TipoMsg::Warning, mbOK, this);
        corsa = false;
        return false;
    }
    Riga(QStringLiteral("Inizio importazione clienti"));
    int contatore = 0;
    InfoElab->Label1->setText(QStringLiteral("Importazione clienti (fase 2 di 4)"));
    InfoElab->Label2->setText(QStringLiteral("Analisi in corso"));
    InfoElab->BarraProgresso->setValue(0);
    QCoreApplication::processEvents();
    const std::vector<QString> codici = distinti(TabFatture, righe, QStringLiteral("CodiceCliente"));
    const int totale = int(codici.size());

    TTabXForm *t = TabX();
    const MembroImport m = px ? MembroCLIENTIPX() : MembroCLIENTIFDB();
    // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
    IBQuery presenza(nullptr, t->IBDatabase1(), t->IBTransaction1());
    // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
    IBQuery inserimento(nullptr, t->IBDatabase1(), t->IBTransaction1());
    inserimento.SQL = IstruzioneMembro(m);
    QueryVintrelOld->Close();
    // exact look-ups by code, in an order made once
    try {
        if (px)
            TabBDE1.SetIndice(QStringLiteral("Codice"), {QStringLiteral("Codice")});
    } catch (const ParadoxError &e) {
        Riga(e.Messaggio());
        InfoElab->hide();
        MessageDlg(QStringLiteral("Elaborazione interrotta"), TipoMsg::Warning, mbOK, this);
        corsa = false;
        return false;
    }

    AvanzamentoCadenzato avanzamento(*InfoElab, totale, PassoAvanzamentoMs);
    bool esito = true;
    for (int i = 0; i < totale && esito; ++i) {
        const QString &codice = codici[size_t(i)];
        avanzamento(i + 1, InfoElab->Label2, [&] { return "Cliente " + codice; });
        // Follows the step under way, the presence check, the read from the older archive or the
        // insert, so that the handler shows the statement that failed.
        IBQuery *corrente = &presenza;
        try {
            // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
            t->IBTransaction1()->Assicura();
            if (ClientePresente(presenza, codice)) {
                Riga(codice + " già presente");
            } else {
                QString errore;
                bool trovato = false;
                if (px) {
                    // FindKey moves to the row with exactly this code, and RecNo then gives its
                    // number for reading the values. It needs the index on Codice set above.
                    trovato = TabBDE1.FindKey({codice});
                    if (trovato) {
                        QStringList mancanti;
                        const auto campi = campiMembro(
                            m, [&](const QString &n) { return TabBDE1.IndiceCampo(n); }, mancanti);
                        const int k = TabBDE1.RecNo();
                        errore = legaRiga(
                            &inserimento, m, campi, [&](int c) { return TabBDE1.ValoreRiga(k, c); },
                            [&](int c) { return TabBDE1.TestoRiga(k, c); }, false);
                    }
                } else {
                    corrente = QueryVintrelOld;
                    trovato = ApriClienteVecchio(*QueryVintrelOld, codice);
                    if (trovato) {
                        QStringList mancanti;
                        const auto campi = campiMembro(
                            m, [&](const QString &n) { return QueryVintrelOld->IndiceCampo(n); }, mancanti);
                        // The true at the end tells legaRiga that the values come typed from the
                        // older archive. The query is closed only after this, because the row's
                        // fields are read while binding.
                        errore = legaRiga(
                            &inserimento, m, campi, [&](int c) { return QueryVintrelOld->Fields(c).Value(); },
                            [&](int c) { return testoArchivio(QueryVintrelOld->Fields(c).Value()); }, true);
                    }
                    QueryVintrelOld->Close();
                }
                // A client that is not found is only noted and the run goes on. A value that
                // cannot be bound stops the phase, and fallimento keeps the invoices and the
                // clients written before it.
                if (!trovato) {
                    Riga(codice + " non trovato");
                } else if (!errore.isEmpty()) {
                    Riga("Cliente " + codice + ": " + errore);
                    fallimento(&inserimento, QString());
                    esito = false;
                } else {
                    corrente = &inserimento;
                    // A client is a single insert, so there is no partial state to undo and no
                    // savepoint is needed here, unlike an invoice with its lines.
                    inserimento.ExecSQL();
                    ++contatore;
                }
            }
        } catch (const IBError &e) {
            Riga("Cliente " + codice + ": " + e.Messaggio().simplified());
            fallimento(corrente, "Cliente " + codice + " non importato");
            esito = false;
        } catch (const ParadoxError &e) {
            Riga(e.Messaggio());
            fallimento(&inserimento, "Cliente " + codice + " non importato");
            esito = false;
        }
        if (esito && annullata(InfoElab))
            break;
    }
    Riga(QStringLiteral("Fine importazione clienti"));
    Riga("Importati " + QString::number(contatore) + " clienti su " + QString::number(totale) + " rilevati");
    if (!esito) {
        corsa = false;
        return false;
    }
    if (annullata(InfoElab)) {
        confermaImportazione();
        Riga("Elaborazione annullata: importati " + QString::number(contatore) + " clienti");
        InfoElab->hide();
        corsa = false;
        return false;
    }
    return true;
}

// Phases 3 and 4 share their steps; the flag picks the table, the key, the member and the texts.
bool TImportFTForm::fase3(const std::vector<int> &righe, bool &corsa) { return faseRegistro(false, righe, corsa); }
bool TImportFTForm::fase4(const std::vector<int> &righe, bool &corsa) { return faseRegistro(true, righe, corsa); }

// The professionals (phase 3) or their services (phase 4) the headers name,
// each looked up by its key in the old table and written over the archive's.
bool TImportFTForm::faseRegistro(bool prestazioni, const std::vector<int> &righe, bool &corsa)
{
    const QString l = lavoro();
    const QString cartella = prestazioni ? QStringLiteral("PROFESS\\PRESTAZ\\") : QStringLiteral("PROFESS\\");
    const QString file = prestazioni ? QStringLiteral("PRESTAZ.DB") : QStringLiteral("PROFESS.DB");
    // Reopens TabBDE1 on the register, taking the place of the source used by the phase before. On
    // failure the guard is left unconfirmed.
    if (!CheckTabellaPX(l + cartella, file)) {
        Riga("Impossibile accedere alla tabella " + l + cartella + file);
        InfoElab->hide();
        MessageDlg(QStringLiteral("Elaborazione interrotta"), TipoMsg::Warning, mbOK, this);
        corsa = false;
        return false;
    }
    Riga(prestazioni ? QStringLiteral("Inizio importazione prestazioni")
                     : QStringLiteral("Inizio importazione professionisti"));
    int contatore = 0;
    InfoElab->Label1->setText(prestazioni ? QStringLiteral("Importazione prestazioni (fase 4 di 4)")
                                          : QStringLiteral("Importazione professionisti (fase 3 di 4)"));
    InfoElab->Label2->setText(QStringLiteral("Analisi in corso"));
    InfoElab->BarraProgresso->setValue(0);
    QCoreApplication::processEvents();

    // the keys: professional codes, or (professional, service) pairs, distinct and in order
    std::vector<std::pair<QString, QString>> chiavi;
    {
        // For professionals the second half of the pair stays empty, so one list and one
        // comparison serve both phases.
        const int p = TabFatture.IndiceCampo(QStringLiteral("CodiceProfessionista"));
        const int s = TabFatture.IndiceCampo(QStringLiteral("CodicePrestazione"));
        for (int r : righe)
            chiavi.emplace_back(p < 0 ? QString() : TabFatture.TestoRiga(r, p),
                                prestazioni && s >= 0 ? TabFatture.TestoRiga(r, s) : QString());
        // Orders by professional, then by service, as texts: ("A", "10") comes before ("A", "2"),
        // and both before ("B", "1").
        auto minore = [](const std::pair<QString, QString> &a, const std::pair<QString, QString> &b) {
            const int c = confrontaTesto(a.first, b.first);
            return c != 0 ? c < 0 : confrontaTesto(a.second, b.second) < 0;
        };
        // unique drops only neighbours, so the sort must come first. Since the comparison ties
        // only on identical texts, equal pairs end up side by side: ten invoices with the same
        // professional and service give one look-up.
        std::sort(chiavi.begin(), chiavi.end(), minore);
        chiavi.erase(std::unique(chiavi.begin(), chiavi.end()), chiavi.end());
    }
    const int totale = int(chiavi.size());

    TTabXForm *t = TabX();
    const MembroImport m = prestazioni ? MembroPrestazioniFatture() : MembroProfessionistiFatture();
    // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
    IBQuery scrittura(nullptr, t->IBDatabase1(), t->IBTransaction1());
    scrittura.SQL = IstruzioneMembro(m);
    bool esito = true;
    try {
        // exact look-ups by key, in an order made once
        if (prestazioni)
            TabBDE1.SetIndice(QStringLiteral("Chiave"),
                              {QStringLiteral("CodiceProfessionista"), QStringLiteral("CodicePrestazione")});
        else
            TabBDE1.SetIndice(QStringLiteral("Chiave"), {QStringLiteral("Codice")});
        QStringList mancanti;
        const auto campi = campiMembro(
            m, [&](const QString &n) { return TabBDE1.IndiceCampo(n); }, mancanti);
        // A required field that the old table lacks stops the phase before any row is written,
        // because esito turns false and the loop is not entered.
        if (!mancanti.isEmpty()) {
            Riga("La tabella " + file + " non ha i campi " + mancanti.join(QStringLiteral(", ")));
            InfoElab->hide();
            MessageDlg(QStringLiteral("Elaborazione fallita"), TipoMsg::Error, mbOK, this);
            esito = false;
        }
        AvanzamentoCadenzato avanzamento(*InfoElab, totale, PassoAvanzamentoMs);
        for (int i = 0; i < totale && esito; ++i) {
            const QString &professionista = chiavi[size_t(i)].first, &prestazione = chiavi[size_t(i)].second;
            avanzamento(i + 1, InfoElab->Label2, [&] {
                return prestazioni ? "Prestazione " + prestazione + " (Prof.: " + professionista + ")"
                                   : "Professionista " + professionista;
            });
            // The key has as many parts as the index made above, two for services and one for
            // professionals, in the same order.
            const bool trovato =
                prestazioni ? TabBDE1.FindKey({professionista, prestazione}) : TabBDE1.FindKey({professionista});
            // A key absent from the old table is noted in the memo and does not stop the run.
            if (!trovato) {
                Riga(prestazioni ? prestazione + " (Prof.: " + professionista + ") non trovata"
                                 : professionista + " non trovato");
            } else {
                const int k = TabBDE1.RecNo();
                const QString errore = legaRiga(
                    &scrittura, m, campi, [&](int c) { return TabBDE1.ValoreRiga(k, c); },
                    [&](int c) { return TabBDE1.TestoRiga(k, c); }, false);
                if (!errore.isEmpty()) {
                    Riga((prestazioni ? "Prestazione " + prestazione + " (Prof.: " + professionista + "): "
                                      : "Professionista " + professionista + ": ") +
                         errore);
                    fallimento(&scrittura, QString());
                    esito = false;
                    break;
                }
                // curavel-aree: contesto (the whole import is one write under one guard on the context, all or none)
                t->IBTransaction1()->Assicura();
                scrittura.ExecSQL();
                // There is no presence check here, unlike the clients: the statement runs for each
                // key found, so the count covers rows added and rows updated alike.
                ++contatore;
            }
            if (annullata(InfoElab))
                break;
        }
    } catch (const IBError &) {
        // Whether the database or the old table failed, fallimento confirms what came before, so
        // the rows of the earlier phases are kept.
        fallimento(&scrittura, QString());
        esito = false;
    } catch (const ParadoxError &e) {
        Riga(e.Messaggio());
        fallimento(&scrittura, QString());
        esito = false;
    }
    if (prestazioni) {
        Riga(QStringLiteral("Fine importazione prestazioni"));
        Riga("Importate e/o aggiornate " + QString::number(contatore) + " prestazioni");
    } else {
        Riga(QStringLiteral("Fine importazione professionisti"));
        Riga("Importati e/o aggiornati " + QString::number(contatore) + " professionisti");
    }
    if (!esito) {
        corsa = false;
        return false;
    }
    // As in the other phases, a cancellation confirms the rows written so far. Clearing corsa
    // keeps the click from announcing a completed run.
    if (annullata(InfoElab)) {
        confermaImportazione();
        Riga("Elaborazione annullata: importati e/o aggiornati " + QString::number(contatore) +
             (prestazioni ? " prestazioni" : " professionisti"));
        InfoElab->hide();
        corsa = false;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the deletion

void TImportFTForm::ButtonEliminaClick()
{
    // Deletes the archive's invoices in the typed range with their lines, after showing how many
    // there are. It selects by date and number alone, so invoices that did not come from an import
    // are included if they fall in the range.
    TInfoElabForm info(this);
    IntervalloFatture c;
    if (!leggiDate(c))
        return;
    TTabXForm *t = TabX();
    // curavel-aree: contesto (the imported invoices' deletion is one write under one guard on the context)
    IBTransaction *tr = t->IBTransaction1();
    // the count as committed now
    RiavviaScrittureProprie();

    // The count uses the same range as the two deletions, and nothing is deleted before the
    // operator has seen it and agreed.
    const qint64 tot = ContaFattureIntervallo(*QueryFDB1, c);
    if (tot == 0) {
        MessageDlg(QStringLiteral("Nessuna fattura trovata con i criteri impostati"), TipoMsg::Warning, mbOK, this);
        return;
    }
    if (MessageDlg("Trovate " + QString::number(tot) + " fatture: procedere con l'eliminazione?", TipoMsg::Confirmation,
                   mbYesNo, this) != mrYes)
        return;
    info.setWindowTitle(QStringLiteral("Comunicazione applicazione"));
    info.Label2->setText(QStringLiteral("Elaborazione in corso"));
    info.Label2->setAlignment(Qt::AlignCenter);
    info.BarraProgresso->hide();
    info.ButtonAnnulla->hide();
    info.Mostra();

    // the rows and their invoices go together or not at all
    GuardiaScrittura g(tr);
    try {
        // The lines go first: they are tied to their header by its identifier, while the range
        // speaks of dates and numbers. A failure returns with the guard unconfirmed.
        EliminaRigheFattureIntervallo(*QueryFDB1, c);
    } catch (const IBError &) {
        info.hide();
        MessageDlg(QStringLiteral("Errore interno: impossibile eliminare le righe fatture"), TipoMsg::Error, mbOK,
                   this);
        return;
    }
    try {
        EliminaFattureIntervallo(*QueryFDB1, c);
        // The confirmation is inside the try, so a commit that fails gives the error box and not
        // the one announcing success.
        g.Conferma();
        info.hide();
        MessageDlg(QStringLiteral("Eliminazione effettuata"), TipoMsg::Information, mbOK, this);
    } catch (const IBError &) {
        info.hide();
        MessageDlg(QStringLiteral("Errore interno: impossibile eliminare le fatture"), TipoMsg::Error, mbOK, this);
    }
}

// ---------------------------------------------------------------- start-up

void AvviaImportFTForm(int utente, int finestra)
{
    // Describes the start to AvviaFinestra: which controls to run and how to build the window. The
    // window has no owner and is made by the lambda, once the data module pointer can be handed to
    // it.
    Avvio a;
    a.controlli = ControlloArchivio | ControlloContabilita;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TImportFTForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
