/*
 * Dialog that works out an Italian codice fiscale from surname, name, sex, birth date and
 * birthplace, and that loads the table of cadastral codes the birthplace part is taken from. The
 * button slots sit on top of methods that report a refusal by throwing ErroreProponiCF; the slots
 * turn it into a message box. ProponiCF checks the fields, then the table, then calls CalcolaCF,
 * which finds the municipality's code and passes it with the field values to CodiceFiscale. The
 * load runs in its own transaction, so the fields and the window's pending work are not involved
 * in it.
 */
#include "patients/ProponiCFForm.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Desktop.h"
#include "foundation/EditData.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/Utilita.h"
#include "patients/CodiciCatastali.h"
#include "patients/ComuniClienti.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/InterfacceLibrerie.h"

namespace curavel {

namespace {

// Prefix for the load's error messages; the detail is appended after the closing line break.
const QString ErroreAggiornamento =
    QStringLiteral("Errore interno durante l'aggiornamento della tabella dei codici catastali\r");

// Upper case for the letters a to z only, as the code's rules want.
QString maiuscoleAZ(const QString &s)
{
    // Accented letters pass through unchanged, so lettere() later skips them: "Nicolò" becomes
    // "NICOLò" and gives the consonants NCL and the vowels IO.
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return r;
}

// Consonants, then vowels, of an upper-case name; other characters take no part.
void lettere(const QString &s, QString &consonanti, QString &vocali)
{
    // The letters are appended to whatever the two strings already hold, so a caller that reuses
    // them has to clear them first.
    static const QString Consonanti = QStringLiteral("ZXCVBNMSDFGHJKLQWRTYP");
    static const QString Vocali = QStringLiteral("AEIOU");
    for (QChar c : s) {
        if (Consonanti.contains(c))
            consonanti += c;
        else if (Vocali.contains(c))
            vocali += c;
    }
}

// Three characters for one name part: consonants first, vowels to fill up, X for what is still
// lacking. "FO" has the consonant F and the vowel O and gives FOX; an empty name would give XXX.
QString treCaratteri(const QString &consonanti, const QString &vocali)
{
    return (consonanti + vocali).left(3).leftJustified(3, QLatin1Char('X'));
}

// A line of the operator's file: UTF-8 when the bytes are UTF-8, Windows-1252
// otherwise (the accented letters of a file saved by an older program).
QString decodificaRiga(const QByteArray &riga, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(riga);
    // Only bytes 0x80 to 0x9F need a table; from 0xA0 upwards Windows-1252 has the same values as
    // Unicode, so 0xE0 is simply U+00E0, an a with grave accent.
    static const char16_t alti[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString s;
    s.reserve(riga.size());
    for (char ch : riga) {
        // Plain char may be signed, in which case bytes from 0x80 up would be negative and miss
        // both the range test and the table index.
        const auto b = static_cast<unsigned char>(ch);
        s += b >= 0x80 && b < 0xA0 ? QChar(alti[b - 0x80]) : QChar(b);
    }
    return s;
}

// Tested on the whole file rather than line by line, so that one file is read in one encoding. A
// file of plain ASCII passes as UTF-8, which gives the same text either way.
bool eUtf8(const QByteArray &testo)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // the decoding runs only when its result is taken
    const QString decodificato = d.decode(testo);
    return !d.hasError();
}

// The data lines of a cadastral file, without its heading and without blank
// lines (a file's last line break).
QStringList righeFile(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroreProponiCF(ErroreAggiornamento + "Impossibile leggere il file " + file + ": " + f.errorString());
    const QByteArray tutto = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ErroreProponiCF(ErroreAggiornamento + "Impossibile leggere il file " + file + ": " + f.errorString());
    // The encoding is settled on the raw bytes before splitting. Cutting at the newline byte is
    // harmless in both encodings, because it never occurs inside a multi-byte UTF-8 sequence.
    const bool utf8 = eUtf8(tutto);
    QList<QByteArray> righe = tutto.split('\n');
    QStringList r;
    r.reserve(righe.size());
    for (qsizetype i = 1; i < righe.size(); ++i) { // the first line is the heading
        QByteArray riga = righe[i];
        // The file is opened without text translation, so lines ending in CR LF still carry their
        // CR here; left in place it would end up in the last field.
        if (riga.endsWith('\r'))
            riga.chop(1);
        if (i == 1 && riga.startsWith("\xEF\xBB\xBF"))
            riga.remove(0, 3);
        r << decodificaRiga(riga, utf8);
    }
    // Only blank lines at the end are dropped. One in the middle stays, which keeps the list in
    // step with the file's line numbers, and the load then refuses it for its missing fields.
    while (!r.isEmpty() && r.last().trimmed().isEmpty())
        r.removeLast();
    return r;
}

} // namespace

TProponiCFForm::TProponiCFForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("ProponiCFForm"));
    setWindowTitle(QStringLiteral("Calcolo codice fiscale"));
    // no border icons: the three buttons close it
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *griglia = new QGridLayout;
    MemoRagSoc = new QPlainTextEdit(this);
    MemoRagSoc->setObjectName(QStringLiteral("MemoRagSoc"));
    MemoRagSoc->setFixedHeight(48);
    MemoRagSoc->setTabChangesFocus(true);
    LimitaMemo(MemoRagSoc, 64);
    EditCognome = Campo(this, QStringLiteral("EditCognome"));
    EditNome = Campo(this, QStringLiteral("EditNome"));
    ComboSesso = new QComboBox(this);
    ComboSesso->setObjectName(QStringLiteral("ComboSesso"));
    // The first entry is empty and means that no sex has been chosen; VerificaDatiAnagrafici
    // relies on it being index 0.
    ComboSesso->addItems({QString(), QStringLiteral("M"), QStringLiteral("F")});
    ButtonProponiCognomeNome = Pulsante(this, QStringLiteral("ButtonProponiCognomeNome"),
                                        QStringLiteral("&Proponi suddivisione cognome nome"));
    EditDataNascita = new TEditData(this);
    EditDataNascita->setObjectName(QStringLiteral("EditDataNascita"));
    EditLuogoNascita = Campo(this, QStringLiteral("EditLuogoNascita"), 32);
    EditProvincia = Campo(this, QStringLiteral("EditProvincia"), 4);
    EditCF = Campo(this, QStringLiteral("EditCF"), 32);
    ButtonLuogoNascita = Pulsante(this, QStringLiteral("ButtonLuogoNascita"), QStringLiteral("&Luogo Nasc."));
    // Without a focus policy the button is skipped by Tab, and clicking it does not take the focus
    // from the field being edited.
    ButtonLuogoNascita->setFocusPolicy(Qt::NoFocus);
    ButtonCF = Pulsante(this, QStringLiteral("ButtonCF"), QStringLiteral("Cod. &Fisc."));
    ButtonCF->setFocusPolicy(Qt::NoFocus);

    int r = 0;
    // Places a caption and its field on row r and moves to the next. The counter is shared with
    // the name-splitting button, which takes row 4 without a caption, so the order of these calls
    // is the order on screen.
    auto riga = [&](QWidget *didascalia, QWidget *campo) {
        griglia->addWidget(didascalia, r, 0);
        griglia->addWidget(campo, r++, 1);
    };
    riga(PulsanteDidascalia(this, QStringLiteral("SpeedRagSoc"), QStringLiteral("Rag. Soc."), MemoRagSoc), MemoRagSoc);
    riga(PulsanteDidascalia(this, QStringLiteral("SpeedCognome"), QStringLiteral("Cognome"), EditCognome), EditCognome);
    riga(PulsanteDidascalia(this, QStringLiteral("SpeedNome"), QStringLiteral("Nome"), EditNome), EditNome);
    riga(PulsanteDidascalia(this, QStringLiteral("SpeedSesso"), QStringLiteral("Sesso"), ComboSesso), ComboSesso);
    griglia->addWidget(ButtonProponiCognomeNome, r++, 1);
    riga(PulsanteDidascalia(this, QStringLiteral("SpeedDataNascita"), QStringLiteral("Data nascita"), EditDataNascita),
         EditDataNascita);
    riga(ButtonLuogoNascita, EditLuogoNascita);
    riga(PulsanteDidascalia(this, QStringLiteral("SpeedProvincia"), QStringLiteral("Prov."), EditProvincia),
         EditProvincia);
    riga(ButtonCF, EditCF);

    ButtonAggCodCatastali =
        Pulsante(this, QStringLiteral("ButtonAggCodCatastali"), QStringLiteral("&Aggiorna codici catastali"));
    ButtonOk = Pulsante(this, QStringLiteral("ButtonOk"), QStringLiteral("Ok"));
    ButtonOk->setDefault(true);
    ButtonSalvaParziale = Pulsante(this, QStringLiteral("ButtonSalvaParziale"), QStringLiteral("Salva parziale"));
    ButtonCancel = Pulsante(this, QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ButtonAggCodCatastali);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonOk);
    pulsanti->addWidget(ButtonSalvaParziale);
    pulsanti->addWidget(ButtonCancel);
    auto *v = new QVBoxLayout(this);
    v->addLayout(griglia);
    v->addLayout(pulsanti);

    // Some of these slots deliberately let an IBError for an unreachable server escape to the
    // command wrapper, so they are bound with Collega. The two plain connects below just close the
    // dialog.
    Collega(ButtonProponiCognomeNome, &QPushButton::clicked, this, &TProponiCFForm::proponiSuddivisione);
    Collega(ButtonCF, &QPushButton::clicked, this, &TProponiCFForm::proponiCodice);
    Collega(ButtonAggCodCatastali, &QPushButton::clicked, this, &TProponiCFForm::aggiornaCodici);
    Collega(ButtonLuogoNascita, &QPushButton::clicked, this, &TProponiCFForm::luogoNascita);
    Collega(ButtonOk, &QPushButton::clicked, this, &TProponiCFForm::ok);
    // Closes with the same result as Ok but without its checks, so a caller that receives mrOk
    // cannot assume that the fields are complete or the code present.
    connect(ButtonSalvaParziale, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    adjustSize();
    CentraSulloSchermo(this, parentWidget());
}

// ---------------------------------------------------------------- cadastral table

bool TProponiCFForm::VerificaCodiciCatastali()
{
    // No value means that the table does not exist, zero that it has no rows; each has its own
    // message. The method either returns true or throws.
    const std::optional<int> righe = ContaCodiciCatastali(TabX()->IBDatabase1());
    if (!righe)
        throw ErroreProponiCF(QStringLiteral(
            "Tabella dei codici catastali mancante:\rè necessario acquisire il file dei codici catastali"));
    if (*righe == 0)
        throw ErroreProponiCF(
            QStringLiteral("Tabella dei codici catastali vuota:\rè necessario acquisire il file dei codici catastali"));
    return true;
}

// False means that the operator gave up choosing a file. A failed load throws instead, so a caller
// can take true as a completed update.
bool TProponiCFForm::AggiornaCodiciCatastali()
{
    QFileDialog dlg(this, QStringLiteral("Acquisizione file codici catastali"));
    dlg.setObjectName(QStringLiteral("DialogoFileCodiciCatastali"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // the same dialog on every desktop, and the one the dialogs service can drive
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (ExecModal(&dlg) != mrOk || dlg.selectedFiles().isEmpty())
        return false;
    CaricaCodiciCatastali(dlg.selectedFiles().constFirst());
    return true;
}

void TProponiCFForm::CaricaCodiciCatastali(const QString &file)
{
    // Read and decoded before the progress window and the transaction exist, so an unreadable file
    // fails without touching the database.
    const QStringList righe = righeFile(file);

    TInfoElabForm info(this);
    // The loop below has no way to stop halfway, so the cancel button is not offered.
    info.ButtonAnnulla->hide();
    info.Label1->setText(QStringLiteral("Aggiornamento tabella in corso..."));
    info.BarraProgresso->setValue(0);
    info.Mostra();

    IBDatabase *db = TabX()->IBDatabase1();
    bool creata = false;
    // The whole load in a transaction of its own: the window's transaction
    // keeps its own work, and a failing line leaves the table as it was.
    TransazionePropria tr(nullptr, db);
    // With NoWait a conflict with another transaction's lock fails at once instead of leaving the
    // window hanging; Concurrency is Firebird's snapshot isolation.
    tr.Params = {OpzioneTransazione::Write, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    try {
        // Held in an optional because the load may need two guards in turn on the same
        // transaction, one for creating the table and one for filling it.
        std::optional<GuardiaScrittura> g(std::in_place, &tr, GuardiaScrittura::Fine::Chiudendo);
        if (!TabellaCodiciCatastaliPresente(&tr)) {
            // a table only: nothing of the operator's is lost by creating it first
            CreaTabellaCodiciCatastali(&tr);
            // Firebird does not let a transaction write rows into a table it has just created
            // until the creation is committed, hence the confirmation and the new guard. The flag
            // is set after the confirmation, so the handler below drops the table only if it was
            // really created.
            g->Conferma();
            creata = true;
            g.emplace(&tr, GuardiaScrittura::Fine::Chiudendo);
        }
        SvuotaCodiciCatastali(&tr);
        ScritturaCodiciCatastali scrittura(&tr);
        const qint64 totale = righe.size();
        // Starting at -1 makes the first row refresh the bar even at 0 per cent. With 8000 rows
        // the next refresh comes at row 80, and a whole load makes at most 101 of them.
        int percentuale = -1;
        for (qint64 n = 0; n < totale; ++n) {
            const QString &riga = righe[n];
            if (riga.count(QLatin1Char(';')) < 2)
                throw ErroreProponiCF(ErroreAggiornamento + "La riga " + QString::number(n + 2) +
                                      " del file non contiene i tre campi richiesti: " + riga);
            // the bar moves by whole percentages, which also keeps the window alive
            const int p = totale > 0 ? int((n + 1) * 100 / totale) : 100;
            if (p != percentuale) {
                percentuale = p;
                info.Avanzamento(n + 1, totale);
            }
            try {
                scrittura.Scrivi(EstraiElementoW(riga, 1, QLatin1Char(';')), EstraiElementoW(riga, 2, QLatin1Char(';')),
                                 EstraiElementoW(riga, 3, QLatin1Char(';')));
            } catch (const IBError &e) {
                // Losing the server is passed on as it is, since it has nothing to do with the
                // row. Other database errors are tied to the line that caused them.
                if (e.ServerNonRaggiungibile())
                    throw; // the window's command wrapper says it
                throw ErroreProponiCF(ErroreAggiornamento + "Riga " + QString::number(n + 2) + ": " + e.Messaggio());
            }
        }
        scrittura.Chiudi();
        g->Conferma();
    } catch (...) {
        // a table made for this load and left empty by it goes again
        if (creata) {
            try {
                GuardiaScrittura d(&tr, GuardiaScrittura::Fine::Chiudendo);
                EliminaTabellaCodiciCatastali(&tr);
                d.Conferma();
            } catch (const IBError &) {
                // the empty table stays for the next load to fill; the load's failure is told below
            }
        }
        // The inner handler has finished, so this rethrows the load's original failure, not one
        // from the drop. It is rethrown here to sort it by type: database errors get the prefix,
        // and anything that is not an IBError leaves unchanged.
        try {
            throw;
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            throw ErroreProponiCF(ErroreAggiornamento + e.Messaggio());
        }
    }
}

// ---------------------------------------------------------------- names and data

void TProponiCFForm::SuddividiNominativo()
{
    QString testo = MemoRagSoc->toPlainText();
    // The CR LF pair goes first, so that it becomes one space and not two.
    testo.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    testo.replace(QLatin1Char('\r'), QLatin1Char(' '));
    testo.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The last space divides the two parts: "DE LUCA MARIO" gives the surname "DE LUCA" and the
    // name "MARIO". It is a proposal that the operator can correct in the fields. A trailing space
    // leaves the name empty, and VerificaDatiAnagrafici will then ask for it.
    const qsizetype p = testo.lastIndexOf(QLatin1Char(' '));
    // Without a space the whole text becomes the surname, and any earlier name is cleared so that
    // it is not combined with the new surname.
    if (p < 0) {
        EditCognome->setText(testo);
        EditNome->clear();
    } else {
        EditCognome->setText(testo.left(p));
        EditNome->setText(testo.mid(p + 1));
    }
}

// Stops at the first field that fails, so the operator gets one message at a time, with the focus
// already on the field to correct. Returning true means that every check passed.
bool TProponiCFForm::VerificaDatiAnagrafici()
{
    // Never returns: it throws after moving the focus, which is why the checks below need no else
    // or return.
    auto manca = [](QWidget *campo, const char *testo) {
        campo->setFocus();
        throw ErroreProponiCF(QString::fromUtf8(testo));
    };
    if (EditCognome->text().isEmpty())
        manca(EditCognome, "Attenzione: Manca il cognome");
    if (EditNome->text().isEmpty())
        manca(EditNome, "Attenzione: Manca il nome");
    if (ComboSesso->currentIndex() <= 0)
        manca(ComboSesso, "Attenzione: Manca il sesso");
    if (EditDataNascita->text().isEmpty())
        manca(EditDataNascita, "Attenzione: Manca la data nascita");
    // Comes after the test for an empty field so that a missing date and an invalid one get
    // different messages. CalcolaCF depends on this check for a usable date.
    if (!FormatiLibreria().StrToDate(EditDataNascita->text()))
        manca(EditDataNascita, "Attenzione: Data di nascita non valida");
    if (EditLuogoNascita->text().isEmpty())
        manca(EditLuogoNascita, "Attenzione: Manca il luogo di nascita");
    if (EditProvincia->text().isEmpty())
        manca(EditProvincia, "Attenzione: Manca la provincia di nascita");
    return true;
}

// Builds the code from left to right: surname, name, year, month, day, cadastral code, check
// character. Rossi Mario, M, born on 5 March 1980 starts RSSMRA80C05; with sex F the day would be
// 45. It uses its arguments alone and does not validate them, so the caller must have checked
// them.
QString TProponiCFForm::CodiceFiscale(const QString &cognome, const QString &nome, const QString &sesso,
                                      const QDate &nascita, const QString &codiceCatastale)
{
    QString consonanti, vocali;
    lettere(maiuscoleAZ(TogliSpazi(cognome)), consonanti, vocali);
    QString codice = treCaratteri(consonanti, vocali);

    consonanti.clear();
    vocali.clear();
    lettere(maiuscoleAZ(TogliSpazi(nome)), consonanti, vocali);
    // With four or more consonants a first name uses the first, third and fourth, so the second is
    // removed before taking three: Gianfranco has GNFRNC, becomes GFRNC and gives GFR. Exactly
    // three stay as they are, Marta giving MRT. Surnames have no such step.
    if (consonanti.size() > 3)
        consonanti.remove(1, 1);
    codice += treCaratteri(consonanti, vocali);

    static const char mesi[] = "ABCDEHLMPRST";
    // The year is padded to four digits first, so that taking the last two works for any year up
    // to 9999.
    codice += QString::number(nascita.year()).rightJustified(4, QLatin1Char('0')).mid(2, 2);
    // One letter for each month, with some letters skipped, so the letter cannot be calculated
    // from the month number. The clamp keeps the index inside the string even for an invalid date,
    // whose month is 0.
    codice += QLatin1Char(mesi[std::clamp(nascita.month(), 1, 12) - 1]);
    // Anything other than "M" is treated as female, so an empty sex must be refused before this
    // point.
    const int giorno = sesso == QLatin1String("M") ? nascita.day() : nascita.day() + 40;
    codice += QString::number(giorno).rightJustified(2, QLatin1Char('0'));
    codice += codiceCatastale;

    int somma = 0;
    // The rule counts positions from 1 while i counts from 0, so an even i is an odd position and
    // takes the odd-position value. Negative values count as 0. The remainder by 26 then always
    // falls between 0 and 25.
    for (qsizetype i = 0; i < codice.size(); ++i)
        somma += std::max(0, i % 2 == 0 ? ValoreDispari(codice.at(i)) : ValorePari(codice.at(i)));
    return codice + CarattereControllo(somma % 26);
}

// Expects the fields to have passed VerificaDatiAnagrafici. Place and province are normalised in
// the same way before the search, so the operator's use of upper or lower case for a to z does not
// matter.
QString TProponiCFForm::CalcolaCF()
{
    const QStringList codici =
        CodiciCatastaliComune(TabX()->IBDatabase1(), ApostrofoInAcuto(maiuscoleAZ(EditLuogoNascita->text())),
                              ApostrofoInAcuto(maiuscoleAZ(EditProvincia->text())));
    // No match and several matches are both refused, because taking the first of several could
    // give a valid-looking code for the wrong municipality.
    if (codici.size() != 1)
        throw ErroreProponiCF(QStringLiteral("Non è stato possibile identificare chiaramente il luogo di nascita"));
    // The fallback to a null date is not reached through ProponiCF, which has already parsed the
    // same text successfully.
    const QDate nascita = FormatiLibreria().StrToDate(EditDataNascita->text()).value_or(QDate());
    return CodiceFiscale(EditCognome->text(), EditNome->text(), ComboSesso->currentText(), nascita, codici.first());
}

// The order matters: the field checks guarantee what CalcolaCF assumes, and the table check tells
// a missing or empty table apart from an unknown birthplace. EditCF is written last, so any
// failure leaves its previous content.
void TProponiCFForm::ProponiCF()
{
    VerificaDatiAnagrafici();
    VerificaCodiciCatastali();
    const QString codice = CalcolaCF();
    EditCF->setText(codice);
}

// ---------------------------------------------------------------- buttons

void TProponiCFForm::proponiSuddivisione()
{
    if (MemoRagSoc->toPlainText().isEmpty()) {
        RifiutaCampo(MemoRagSoc, QStringLiteral("Rag. Soc. non compilata"), this);
        return;
    }
    SuddividiNominativo();
}

// Refusals and ordinary database errors both end as a warning here, and the dialog stays open for
// a correction.
void TProponiCFForm::proponiCodice()
{
    try {
        ProponiCF();
        EditCF->setFocus();
    } catch (const ErroreProponiCF &e) {
        MessageDlg(e.Messaggio(), TipoMsg::Warning, mbOK, this);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(e.Messaggio(), TipoMsg::Warning, mbOK, this);
    }
}

// Only ErroreProponiCF is caught, because the load already turns its database errors into that
// type, apart from an unreachable server, which goes on to the command wrapper.
void TProponiCFForm::aggiornaCodici()
{
    if (MessageDlg(QStringLiteral("Effettuare l'aggiornamento della tabella dei codici catastali?"),
                   TipoMsg::Confirmation, mbYesNo, this) != mrYes)
        return;
    try {
        if (AggiornaCodiciCatastali())
            MessageDlg(QStringLiteral("Aggiornamento completato"), TipoMsg::Information, mbOK, this);
    } catch (const ErroreProponiCF &e) {
        MessageDlg(e.Messaggio(), TipoMsg::Error, mbOK, this);
    }
}

// EditCF only has to be filled in: the code is not recalculated here, so one typed by hand is
// kept, and changing a field after the proposal does not update it.
void TProponiCFForm::ok()
{
    if (MemoRagSoc->toPlainText().isEmpty()) {
        RifiutaCampo(MemoRagSoc, QStringLiteral("Attenzione: manca la ragione sociale"), this);
        return;
    }
    try {
        VerificaDatiAnagrafici();
    } catch (const ErroreProponiCF &e) {
        MessageDlg(e.Messaggio(), TipoMsg::Warning, mbOK, this);
        return;
    }
    if (!CampoRichiesto(EditCF, QStringLiteral("Attenzione: manca il codice fiscale"), this))
        return;
    done(mrOk);
}

void TProponiCFForm::luogoNascita()
{
    TDataModuleCuravelF *dm = DataModule();
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("CFCODICICATASTALI");
    r.CodiceProgettoForm = dm->CodiceProgetto;
    r.SituazioneForm = dm->Situazioni().FormRicCFCodiciCatastali;
    r.CodiceProgetto = dm->CodiceProgetto;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicCFCodiciCatastali;
    r.CampiRic = {{QStringLiteral("COMUNE"), QStringLiteral("Comune")},
                  {QStringLiteral("PROVINCIA"), QStringLiteral("Provinca")}};
    r.FocusIniziale = QStringLiteral("COMUNE");
    // The order of these return fields decides how the answer is split below: the municipality is
    // element 1 and the province element 2.
    r.CampiRitorno = {QStringLiteral("COMUNE"), QStringLiteral("PROVINCIA")};
    // What is already typed positions the search. The province is added only together with a
    // municipality, since it serves to tell apart places of the same name.
    if (!EditLuogoNascita->text().isEmpty()) {
        r.Posiziona.emplace_back(QStringLiteral("COMUNE"), EditLuogoNascita->text());
        if (!EditProvincia->text().isEmpty())
            r.Posiziona.emplace_back(QStringLiteral("PROVINCIA"), EditProvincia->text());
    }

    // this look-up names what is missing in its own words
    const QString scelta = EseguiRicercaRVM(TabX()->GetNumUser(), this, r.Testo(), MancanzaLibreria::Errore);
    // An empty answer means that nothing was chosen, so both fields keep what they had.
    if (scelta.isEmpty())
        return;
    EditLuogoNascita->setText(EstraiElementoW(scelta, 1, QLatin1Char(';')));
    EditLuogoNascita->setFocus();
    EditProvincia->setText(EstraiElementoW(scelta, 2, QLatin1Char(';')));
}

} // namespace curavel
