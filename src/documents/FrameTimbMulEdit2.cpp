/*
 * Builds the edit page of a stamp preset, fills its rows with defaults and writes the result.
 * Leaving a service field, or picking a service from the search, starts one chain: the code is
 * checked, an empty quantity becomes 1, a doctor gets the default share, and the price follows
 * from the shares. Look-ups read through Transazione2, restarted so that they see recent saves,
 * while Memorizza writes in the transaction its caller passes. Inizializza has to run before the
 * look-ups, and SettaSorgenteTimbMul before SettaPerEditazione. Throughout the helpers, a number
 * field that reads as zero counts as not filled yet.
 */
#include "documents/FrameTimbMulEdit2.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "documents/DecodificheDocumento.h"
#include "documents/OperazioniTesto.h"
#include "documents/OperazioniTimbri.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/FormRegistro.h"
#include "foundation/KitForm.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// A share equal to this gives the whole service to one doctor. The comparison is exact, so 99,99
// counts as a partial share.
const Importo Cento = Importo::DaInteri(100);
// Marks "no price list has this service", kept apart from a listed price of zero until
// AgganciaPrezzo shows both as zero.
const Importo NessunPrezzo = Importo::DaInteri(-1);

// A number as the fields show it: plain, with the decimal comma (33,33, 50, 12,5).
QString testoNumero(const Importo &v) { return TestoBreve(v); }

QString n(int i) { return QString::number(i); }

// The focus back to a field that refused its exit, once the focus change under way is over.
void rifocalizza(QWidget *campo)
{
    // A zero timer runs at the next turn of the event loop, whereas setFocus called straight from
    // the FocusOut handler would compete with the focus change still in progress. With campo as
    // context the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, campo, [campo] { campo->setFocus(Qt::OtherFocusReason); });
}

QLineEdit *campoNumero(QWidget *parent, const QString &nome)
{
    // every key typed is kept: the save reads the whole text
    QLineEdit *c = Campo(parent, nome);
    VirgolaDecimale(c);
    c->setMaximumWidth(80);
    return c;
}

} // namespace

// RifTabX is read through rifDataModule at once, so the data module must already exist and have
// its RifTabX set when the frame is built. Widgets, timers, query and transaction get the frame as
// parent.
TFrameTimbMulEdit2::TFrameTimbMulEdit2(QWidget *parent, TDataModuleCuravelF **rifDataModule)
    : QFrame(parent), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX)
{
    setObjectName(QStringLiteral("FrameTimbMulEdit2"));
    Transazione2 = new TransazionePropria(this);
    Transazione2->setObjectName(QStringLiteral("Transazione2"));
    QueryDecod = new IBQuery(this);
    QueryDecod->setObjectName(QStringLiteral("QueryDecod"));

    EditCodice = CampoSolaLettura(this, QStringLiteral("EditCodice"));
    EditCodice->setMaximumWidth(120);
    EditTitolo = Campo(this, QStringLiteral("EditTitolo"), 50);
    ButtonTitolo = PulsanteDidascalia(this, QStringLiteral("ButtonTitolo"), QStringLiteral("Titolo"), EditTitolo);

    auto *testata = new QGridLayout;
    testata->addWidget(PulsanteDidascalia(this, QStringLiteral("ButtonCodice"), QStringLiteral("Codice")), 0, 0);
    testata->addWidget(EditCodice, 0, 1);
    testata->addWidget(ButtonTitolo, 0, 2);
    testata->addWidget(EditTitolo, 0, 3, 1, 3);
    static const char *const lettere[NumeroMedici] = {"A", "B", "C"};
    for (int j = 0; j < NumeroMedici; ++j) {
        CheckMedico[j] = new QCheckBox(this);
        CheckMedico[j]->setObjectName("CheckMedico" + n(j + 1));
        // This box limits the service search and the default share to the ticked doctors. It is
        // not part of what Memorizza writes, and SettaPerInserimento leaves it as the operator set
        // it.
        CheckMedico[j]->setChecked(true);
        ButtonMedico[j] = PulsanteDidascalia(this, "ButtonMedico" + n(j + 1),
                                             "Medico " + n(j + 1) + " (&" + QLatin1String(lettere[j]) + ")");
        EditMedico[j] = Campo(this, "EditMedico" + n(j + 1), 10);
        EditMedico[j]->setMaximumWidth(120);
        StaticMedico[j] = CampoSolaLettura(this, "StaticMedico" + n(j + 1));
        StaticMedico[j]->setFocusPolicy(Qt::NoFocus);
        CheckTimbro[j] = new QCheckBox("T" + n(j + 1), this);
        CheckTimbro[j]->setObjectName("CheckTimbro" + n(j + 1));
        TimerMedico[j] = TimerDigitazione(this, "TimerMedico" + n(j + 1));
        testata->addWidget(CheckMedico[j], j + 1, 0);
        testata->addWidget(ButtonMedico[j], j + 1, 1);
        testata->addWidget(EditMedico[j], j + 1, 2);
        testata->addWidget(StaticMedico[j], j + 1, 3, 1, 2);
        testata->addWidget(CheckTimbro[j], j + 1, 5);
    }

    auto *righe = new QGridLayout;
    int colonna = 1;
    for (const char *titolo : {"Prestazioni", "Quantità", "% M1", "% M2", "% M3", "Prezzo", "Iva"}) {
        // The titles hold a non-ASCII letter, so they are decoded as UTF-8. The object name is
        // then reduced to plain letters and digits: "Quantità" gives ButtonTitoloQuantita and "%
        // M1" gives ButtonTitoloM1.
        const QString t = QString::fromUtf8(titolo);
        QString nome = t;
        nome.remove(QLatin1Char('%')).remove(QLatin1Char(' ')).replace(QStringLiteral("à"), QStringLiteral("a"));
        righe->addWidget(PulsanteDidascalia(this, "ButtonTitolo" + nome, t), 0, colonna++);
    }
    for (int i = 0; i < NumeroRighe; ++i) {
        ButtonPrestazione[i] = PulsanteDidascalia(this, "ButtonPrestazione" + n(i + 1), "&" + n(i + 1));
        EditPrestazione[i] = Campo(this, "EditPrestazione" + n(i + 1), 10);
        EditQtP[i] = campoNumero(this, "EditQtP" + n(i + 1));
        for (int j = 0; j < NumeroMedici; ++j)
            EditPercP[i][j] = campoNumero(this, "EditPercP" + n(i + 1) + "M" + n(j + 1));
        EditPrezzoP[i] = campoNumero(this, "EditPrezzoP" + n(i + 1));
        EditPercIvaP[i] = campoNumero(this, "EditPercIvaP" + n(i + 1));
        // The column counter must follow the order of the title buttons above. Column 0 is the
        // row's own button, which is why the titles start from column 1.
        int c = 0;
        righe->addWidget(ButtonPrestazione[i], i + 1, c++);
        righe->addWidget(EditPrestazione[i], i + 1, c++);
        righe->addWidget(EditQtP[i], i + 1, c++);
        for (int j = 0; j < NumeroMedici; ++j)
            righe->addWidget(EditPercP[i][j], i + 1, c++);
        righe->addWidget(EditPrezzoP[i], i + 1, c++);
        righe->addWidget(EditPercIvaP[i], i + 1, c++);
    }

    ButtonRipartisci = PulsanteDidascalia(this, QStringLiteral("ButtonRipartisci"), QStringLiteral("&/"));
    ButtonMemorizza = Pulsante(this, QStringLiteral("ButtonMemorizza"), QStringLiteral("&Memorizza"));
    ButtonAnnulla = Pulsante(this, QStringLiteral("ButtonAnnulla"), QStringLiteral("&Annulla"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ButtonRipartisci);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonMemorizza);
    pulsanti->addWidget(ButtonAnnulla);

    auto *v = new QVBoxLayout(this);
    v->addLayout(testata);
    v->addLayout(righe);
    v->addLayout(pulsanti);

    // title, each doctor's box, code and stamp, then row by row
    QWidget *prima = EditTitolo;
    // Each call links the previous widget to the new one and then moves prima on, so the order of
    // the calls below is the tab order itself. A new field has to be inserted at its place in this
    // sequence.
    auto segue = [&prima](QWidget *w) {
        setTabOrder(prima, w);
        prima = w;
    };
    for (int j = 0; j < NumeroMedici; ++j) {
        segue(CheckMedico[j]);
        segue(EditMedico[j]);
        segue(CheckTimbro[j]);
    }
    for (int i = 0; i < NumeroRighe; ++i) {
        segue(EditPrestazione[i]);
        segue(EditQtP[i]);
        for (int j = 0; j < NumeroMedici; ++j)
            segue(EditPercP[i][j]);
        segue(EditPrezzoP[i]);
        segue(EditPercIvaP[i]);
    }

    for (int j = 0; j < NumeroMedici; ++j) {
        // The name goes as soon as the code changes, so a name is never left beside a code it does
        // not belong to. Each keystroke restarts the timer, and the look-up waits for a pause in
        // the typing.
        Collega(EditMedico[j], &QLineEdit::textChanged, this, [this, j] {
            StaticMedico[j]->clear();
            TimerMedico[j]->start();
        });
        Collega(TimerMedico[j], &QTimer::timeout, this, [this, j] { DecodificaMedico(j + 1); });
        Collega(ButtonMedico[j], &QPushButton::clicked, this, [this, j] { RicercaMedico(j + 1); });
        // Only the doctor and service fields are filtered: they are the ones whose exit is checked
        // against the archive. Numbers are checked on saving.
        EditMedico[j]->installEventFilter(this);
    }
    for (int i = 0; i < NumeroRighe; ++i) {
        // A picked service gets its defaults right here, without waiting for the operator to leave
        // the field. When the search gives nothing the row is not touched.
        Collega(ButtonPrestazione[i], &QPushButton::clicked, this, [this, i] {
            if (RicercaPrestazione(i + 1))
                AgganciaPrestazione(i + 1);
        });
        EditPrestazione[i]->installEventFilter(this);
    }
    Collega(ButtonRipartisci, &QPushButton::clicked, this, [this] {
        // The split acts on the row where the focus stands. With the focus outside the rows'
        // recognised fields the result is 0 and the click does nothing.
        if (const int riga = rigaDelFuoco())
            RipartisciPercentuali(riga);
    });
}

// ---------------------------------------------------------------- what the form calls

void TFrameTimbMulEdit2::Inizializza()
{
    IBDatabase *db = tabX()->IBDatabase1();
    // curavel-aree: fine (ended before its database and options are set again)
    if (Transazione2->InTransaction())
        Transazione2->Commit();
    // Database and options have to be set while the transaction is stopped, and the query attached
    // to both before its first look-up. Concurrency gives a stable snapshot; NoWait reports a lock
    // conflict at once instead of waiting for the other user.
    Transazione2->SetDefaultDatabase(db);
    Transazione2->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    Transazione2->StartTransaction();
    QueryDecod->SetDatabase(db);
    QueryDecod->SetTransaction(Transazione2);
}

void TFrameTimbMulEdit2::SettaPerInserimento(const QString &codice)
{
    // This also empties the read-only fields, EditCodice among them, so the new code must be
    // written after the loop.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    for (QCheckBox *c : CheckTimbro)
        c->setChecked(false);
    EditCodice->setText(codice);
}

void TFrameTimbMulEdit2::SettaPerEditazione()
{
    // The values come from the row on which the list's cursor stands. The list must have been set,
    // be open and be positioned, since nothing here checks it.
    IBQuery *q = SourceTimbMul;
    auto testo = [q](const QString &colonna) { return q->FieldByName(colonna).AsString(); };
    MostraPresetTimbri(*this, testo);
}

void TFrameTimbMulEdit2::AbilitaControlli(bool valore)
{
    // Only saving, cancelling and the search buttons follow valore; the fields and the split
    // button keep their state.
    ButtonMemorizza->setEnabled(valore);
    ButtonAnnulla->setEnabled(valore);
    for (QPushButton *b : ButtonMedico)
        b->setEnabled(valore);
    for (QPushButton *b : ButtonPrestazione)
        b->setEnabled(valore);
}

// Works in three steps: the doctors' codes, then the numbers, then the write, so a refused field
// returns before anything is written. True means saved; false means that the operator has already
// been told why not. An unreachable server, and a lock conflict on an edited preset other than
// "0", leave as exceptions for the caller.
bool TFrameTimbMulEdit2::Memorizza(const QString &codice, StatoEdit stato, IBTransaction *tr)
{
    // An empty doctor is allowed. The codes are looked up again here because the check made on
    // leaving the field only warns and leaves the wrong code in place.
    for (int j = 0; j < NumeroMedici; ++j) {
        QString ragSoc;
        if (EditMedico[j]->text().isEmpty() || DecodificaProfess(EditMedico[j]->text(), ragSoc))
            continue;
        RifiutaCampo(EditMedico[j], "Attenzione: specificare un Medico " + n(j + 1) + " esistente", this);
        EditMedico[j]->clear();
        return false;
    }

    // each number as its column holds it (NUMERIC(15,2)); the doctors'
    // shares and the VAT rate are parts of 100, the price one of the rows'
    static const char *const etichette[] = {"Quantità", "% M1", "% M2", "% M3", "Prezzo", "Iva"};
    for (int i = 0; i < NumeroRighe; ++i) {
        // The order must match etichette, and k also selects the rule: 0 is the quantity, 1 to 3
        // the shares, 4 the price, 5 the VAT rate. Each share is checked by itself and their sum
        // is not, so an even split among three, or 50 and 20, can be saved.
        const std::array<QLineEdit *, 6> campi{EditQtP[i],      EditPercP[i][0], EditPercP[i][1],
                                               EditPercP[i][2], EditPrezzoP[i],  EditPercIvaP[i]};
        for (size_t k = 0; k < campi.size(); ++k) {
            const QString etichetta = QString::fromUtf8(etichette[k]);
            const QString didascalia = "\"" + etichetta + "\" (riga " + n(i + 1) + ")";
            RegolaNumero regola = k == 0   ? RegolaNumero::Colonna(didascalia, 15, 2)
                                  : k == 4 ? RegolaNumero::Colonna(didascalia, 13, 2)
                                           : RegolaNumero::Percentuale(didascalia);
            // the text stays as typed, to be corrected
            if (!VerificaCampoNumero(campi[k],
                                     regola.ConAvviso("Specificare un valore numerico valido per " + didascalia), this))
                return false;
        }
    }

    // texts with their apostrophes as "´", numbers as exact amounts
    ValoriTimbro v;
    auto testo = [](const QLineEdit *c) { return ApostrofoInAcuto(c->text()); };
    // An empty field stays without a value, distinct from a typed 0. The member function of the
    // same name reads both as zero, so it cannot be used for the save.
    auto numero = [](const QLineEdit *c) {
        return c->text().isEmpty() ? std::optional<Importo>() : Importo::DaTesto(c->text());
    };
    v.titolo = testo(EditTitolo);
    for (size_t j = 0; j < NumeroMedici; ++j) {
        v.medico[j] = testo(EditMedico[j]);
        v.timbro[j] = CheckTimbro[j]->isChecked();
    }
    for (size_t i = 0; i < NumeroRighe; ++i) {
        ValoriTimbro::Riga &riga = v.righe[i];
        riga.prestazione = testo(EditPrestazione[i]);
        riga.quantita = numero(EditQtP[i]);
        for (size_t j = 0; j < NumeroMedici; ++j)
            riga.percentuale[j] = numero(EditPercP[i][j]);
        riga.prezzo = numero(EditPrezzoP[i]);
        riga.aliquotaIva = numero(EditPercIvaP[i]);
    }

    TTabXForm *t = tabX();
    try {
        // Conferma is reached only if ScriviTimbro did not throw, and success is returned only
        // after it.
        GuardiaScrittura g(tr);
        ScriviTimbro(t->IBDatabase1(), tr, codice, v);
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // an edited preset that met another's save: its window shows it as it is now
        if (e.ConflittoLock() && stato == StatoEdit::Editazione && codice != QLatin1String("0"))
            throw;
        // told below as a failed save; a failed statement is in "Errore.sql"
    }
    // the key row of a new preset goes again; the temporary preset "0" stays, as an edited one
    SalvataggioFallito(TabellaEditazioneTimbri(t->IBDatabase1(), tr),
                       codice == QLatin1String("0") ? StatoEdit::Editazione : stato, codice, this);
    return false;
}

// ---------------------------------------------------------------- doctors

bool TFrameTimbMulEdit2::DecodificaProfess(const QString &codice, QString &ragSoc)
{
    // a fresh snapshot: the professional may have been saved a moment ago
    riavviaTransazione2();
    const QStringList v = DecodificaProfessionista(QueryDecod, codice);
    // value(0) gives an empty string on an empty list, so ragSoc is also cleared when the
    // professional is not found.
    ragSoc = v.value(0);
    return !v.isEmpty();
}

void TFrameTimbMulEdit2::DecodificaMedico(int medico) { MostraMedico(*this, medico); }

void TFrameTimbMulEdit2::RicercaMedico(int medico)
{
    RicercaProfessionistaInCampo(*RifDataModule, EditMedico[medico - 1]);
}

// j counts from 0 here, while medico() counts from 1. The wrong code stays in the field to be
// corrected, unlike an unknown service, which is cleared.
void TFrameTimbMulEdit2::uscitaMedico(int j)
{
    QLineEdit *campo = EditMedico[j];
    if (campo->text().isEmpty() || (*RifDataModule)->VerificaEsistenza(Blocco::Profess, {medico(j + 1)}))
        return;
    rifocalizza(campo);
    Avviso(QStringLiteral("Attenzione: impostato un codice professionista inesistente"), this);
}

// ---------------------------------------------------------------- services

QString TFrameTimbMulEdit2::medico(int j) const { return ApostrofoInAcuto(EditMedico[j - 1]->text()); }

QString TFrameTimbMulEdit2::prestazione(int riga) const { return ApostrofoInAcuto(EditPrestazione[riga - 1]->text()); }

void TFrameTimbMulEdit2::riavviaTransazione2() { RiavviaTransazione(Transazione2); }

bool TFrameTimbMulEdit2::leggiListino(const QString &medico, const QString &prestazione, Importo *prezzo)
{
    // The restart ends the previous snapshot, which would hide price lists saved since it began.
    riavviaTransazione2();
    const std::optional<PrestazioneListino> trovato =
        LeggiPrestazioneListino(tabX()->IBDatabase1(), Transazione2, medico, prestazione);
    // Callers that only ask whether the doctor offers the service pass a null prezzo. A listed
    // service without a price gives zero; when the service is not found, prezzo is left untouched.
    if (trovato && prezzo)
        *prezzo = trovato->prezzoUnitario.value_or(Importo());
    return trovato.has_value();
}

// True only when a service was chosen and written in the row. Filling in the defaults is left to
// the caller.
bool TFrameTimbMulEdit2::RicercaPrestazione(int riga)
{
    bool qualcuno = false;
    QStringList filtro;
    for (int j = 0; j < NumeroMedici; ++j) {
        const QString codice = EditMedico[j]->text();
        // One doctor's code, ticked or not, is enough to go on, but only the ticked ones enter the
        // filter. With doctors 1 and 2 filled and 2 unticked, the filter holds the code of doctor
        // 1 alone.
        qualcuno = qualcuno || !codice.isEmpty();
        if (!codice.isEmpty() && CheckMedico[j]->isChecked())
            filtro << codice;
    }
    if (!qualcuno) {
        Avviso(QStringLiteral("E' necessario selezionare almeno un medico"), this);
        return false;
    }
    QLineEdit *campo = EditPrestazione[riga - 1];
    const RichiestaRicercaRVM r = RicercaPrestazioniProfessionisti(*RifDataModule, filtro, campo->text());
    // The answer is a list separated by ";" whose first item is the service code. An empty one
    // leaves the field as it was.
    const QString codice = EstraiElementoW(EseguiRicercaRVM(tabX()->GetNumUser(), window(), r.Testo()), 1, ';');
    if (codice.isEmpty())
        return false;
    // Taking the focus puts the operator in this row, so the exit check runs again when the field
    // is left. That second pass is harmless because AgganciaPrestazione fills only what is still
    // zero.
    campo->setFocus();
    campo->setText(codice);
    return true;
}

// Looks in the standard catalogue, not in the doctors' price lists. A service can therefore be
// accepted although none of the row's doctors offers it.
bool TFrameTimbMulEdit2::VerificaPrestazioneStd(int riga)
{
    if (EditPrestazione[riga - 1]->text().isEmpty())
        return false;
    riavviaTransazione2();
    return DescrizionePrestazioneStandard(tabX()->IBDatabase1(), Transazione2, prestazione(riga)).has_value();
}

// An empty service is a valid exit and leaves the rest of the row alone. A known code gets its
// defaults each time the field is left, so a quantity emptied by hand comes back as 1 after the
// next exit from the service.
void TFrameTimbMulEdit2::uscitaPrestazione(int riga)
{
    QLineEdit *campo = EditPrestazione[riga - 1];
    if (campo->text().isEmpty())
        return;
    if (VerificaPrestazioneStd(riga)) {
        AgganciaPrestazione(riga);
        return;
    }
    campo->clear();
    rifocalizza(campo);
    Avviso(QStringLiteral("Attenzione: impostato codice prestazione inesistente"), this);
}

// Shares come before the price, because EstraiDatiPrestazione chooses the price lists to read from
// the shares. Values other than zero are kept, so the method can be repeated on the same row.
void TFrameTimbMulEdit2::AgganciaPrestazione(int riga)
{
    QLineEdit *quantita = EditQtP[riga - 1];
    if (numero(quantita).Zero())
        quantita->setText(QStringLiteral("1"));
    AssegnaRipartizione(riga);
    AgganciaPrezzo(riga);
}

void TFrameTimbMulEdit2::AssegnaRipartizione(int riga)
{
    // One share other than zero means that the row is already divided, and it is left as it is.
    for (const Importo &q : quote(riga))
        if (!q.Zero())
            return;
    // The first ticked doctor whose price list has the service takes it all. If doctor 1 lacks it
    // and doctor 2 has it, M2 becomes 100 and doctor 3 is not looked at. If none has it, the
    // shares stay empty.
    for (int j = 1; j <= NumeroMedici; ++j) {
        if (EditMedico[j - 1]->text().isEmpty() || !CheckMedico[j - 1]->isChecked())
            continue;
        if (leggiListino(medico(j), prestazione(riga), nullptr)) {
            EditPercP[riga - 1][j - 1]->setText(QStringLiteral("100"));
            return;
        }
    }
}

// Doctors at exactly 100 decide first. Only without one are the price lists of the doctors with a
// partial share compared, and the operator is asked when these disagree.
bool TFrameTimbMulEdit2::EstraiDatiPrestazione(int riga, Importo &prezzo)
{
    const std::array<Importo, NumeroMedici> q = quote(riga);
    Importo trovato;
    bool unico = false;
    for (int j = 1; j <= NumeroMedici; ++j) {
        if (q[j - 1] != Cento)
            continue;
        // A doctor at 100 settles the price even if his list lacks the service; the price is then
        // zero and no question is asked. With more than one at 100, the last one found counts.
        unico = true;
        Importo p;
        if (leggiListino(medico(j), prestazione(riga), &p))
            trovato = p;
    }
    if (unico) {
        prezzo = trovato;
        return true;
    }

    // The first price found is the reference, and the others are compared with it, not with each
    // other. With shares of 50 and 50, prices of 30,00 and 30,01 give 30,00 without a question,
    // while 30,00 and 30,02 lead to one. If no list has the service, diversi stays false and the
    // result is NessunPrezzo.
    std::optional<Importo> riferimento;
    bool diversi = false;
    for (int j = 1; j <= NumeroMedici; ++j) {
        Importo p;
        if (q[j - 1].Zero() || !leggiListino(medico(j), prestazione(riga), &p))
            continue;
        if (!riferimento)
            riferimento = p;
        else if (p - *riferimento > UnCentesimo || *riferimento - p > UnCentesimo)
            diversi = true;
    }
    if (!diversi) {
        prezzo = riferimento.value_or(NessunPrezzo);
        return true;
    }
    // Asked until a price is given, saying what to type; Cancel keeps the price the row had.
    RegolaNumero regola = RegolaNumero::Colonna(QStringLiteral("Prezzo"), 13, 2);
    // An empty answer is refused with a message and asked again, so that Cancel is the only way
    // out without a price.
    regola.vuotoAmmesso = false;
    QString risposta;
    for (;;) {
        if (!InputQuery(QStringLiteral("Assegna prezzo prestazione"),
                        QStringLiteral("Inserisci il prezzo della prestaz.:"), risposta, this))
            return false;
        const LetturaNumero l = LeggiNumeroDigitato(risposta, regola);
        if (l.Valida()) {
            prezzo = *l.valore;
            return true;
        }
        Avviso(l.avviso, this);
    }
}

void TFrameTimbMulEdit2::AgganciaPrezzo(int riga)
{
    QLineEdit *campo = EditPrezzoP[riga - 1];
    // A price already in the row is never replaced, even after the shares change. To have it
    // worked out again the field must be emptied or set to zero first.
    if (!numero(campo).Zero())
        return;
    Importo prezzo;
    if (!EstraiDatiPrestazione(riga, prezzo))
        return;
    campo->setText(testoNumero(prezzo == NessunPrezzo ? Importo() : prezzo));
}

void TFrameTimbMulEdit2::RipartisciPercentuali(int riga)
{
    const std::array<Importo, NumeroMedici> q = quote(riga);
    // Comparisons add 0 or 1 each. Shares of 100, 0, 0 give cento 1 and zeri 2, the state left by
    // the default share, and get the plain question; 50, 50, 0 give 0 and 1 and get the warning.
    // The answer to either leads to the same split.
    int cento = 0, zeri = 0;
    for (const Importo &v : q) {
        cento += v == Cento;
        zeri += v.Zero();
    }
    const QString domanda = cento == 1 && zeri == NumeroMedici - 1
                                ? QStringLiteral("Confermare ripartizione percentuale?")
                                : QStringLiteral("Attenzione: ripartizione già presente. Riassegnare le percentuali?");
    if (Conferma(domanda, this))
        AssegnaPercentuali(riga);
}

void TFrameTimbMulEdit2::AssegnaPercentuali(int riga)
{
    // Counts the doctors with a code, ticked or not. The count is the index into perNumero, which
    // needs one entry more than NumeroMedici: two doctors get 50 each, and with none the zero
    // entry is never shown because the shares are all cleared.
    int medici = 0;
    for (QLineEdit *m : EditMedico)
        medici += !m->text().isEmpty();
    // three doctors get 33,33 each, 99,99 in all
    static const Importo perNumero[] = {Importo(), Importo::DaInteri(100), Importo::DaInteri(50),
                                        Importo::DaDecimillesimi(333300)};
    const QString quota = testoNumero(perNumero[medici]);
    for (int j = 0; j < NumeroMedici; ++j) {
        if (EditMedico[j]->text().isEmpty())
            EditPercP[riga - 1][j]->clear();
        else
            EditPercP[riga - 1][j]->setText(quota);
    }
    // Must follow the new shares, which decide whose price lists are read.
    AgganciaPrezzo(riga);
}

// ---------------------------------------------------------------- helpers

Importo TFrameTimbMulEdit2::numero(const QLineEdit *campo) const
{
    // Empty or unreadable text becomes zero, so the helpers can run on half-typed rows without
    // raising an error.
    return Importo::DaTesto(campo->text()).value_or(Importo());
}

std::array<Importo, TFrameTimbMulEdit2::NumeroMedici> TFrameTimbMulEdit2::quote(int riga) const
{
    std::array<Importo, NumeroMedici> q;
    for (int j = 0; j < NumeroMedici; ++j)
        q[j] = numero(EditPercP[riga - 1][j]);
    return q;
}

int TFrameTimbMulEdit2::rigaDelFuoco() const
{
    // This is the frame's own focus widget. The VAT field is not among those recognised, so from
    // there the result is 0.
    const QWidget *f = focusWidget();
    for (int i = 0; i < NumeroRighe; ++i) {
        if (f == EditPrestazione[i] || f == EditQtP[i] || f == EditPrezzoP[i])
            return i + 1;
        for (QLineEdit *c : EditPercP[i])
            if (f == c)
                return i + 1;
    }
    return 0;
}

bool TFrameTimbMulEdit2::eventFilter(QObject *o, QEvent *e)
{
    // The checks can open message boxes, which move the focus and would bring another FocusOut in
    // here. uscita_ stays set while a check runs, so those are not taken for exits.
    if (e->type() == QEvent::FocusOut && !uscita_) {
        const auto motivo = static_cast<QFocusEvent *>(e)->reason();
        // a message box or another window taking the focus is no exit
        if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason) {
            uscita_ = true;
            EseguiComando(window(), [&] {
                for (int j = 0; j < NumeroMedici; ++j)
                    if (o == EditMedico[j])
                        uscitaMedico(j);
                for (int i = 0; i < NumeroRighe; ++i)
                    if (o == EditPrestazione[i])
                        uscitaPrestazione(i + 1);
            });
            uscita_ = false;
        }
    }
    // The event is passed on in each case, because the field still needs its own FocusOut
    // handling, such as hiding the cursor.
    return QFrame::eventFilter(o, e);
}

} // namespace curavel
