/*
 * Puts, changes or removes the lock of a query, and lets the user pick a stored query from the
 * catalogue. The lock lives in two places of the caller, a row of the field grid and a flag:
 * TBloccaQForm reads both when built, its check boxes and key field only collect what is wanted,
 * and ButtonOKClick runs the one operation that leads from the old kind of lock to the new. Keys
 * are stored and compared only in the form CriptaChiave gives. TRQueryForm copies the chosen
 * catalogue row into its public fields, which count only when Risultato is 1.
 */
#include "query/BloccoQuery.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "query/GrigliaCampi.h"
#include "query/QueryForm.h"
#include "query/StoricoQuery.h"

namespace curavel {

namespace {

// Two fixed masks, the same for a new key and for a typed one.
constexpr unsigned MascheraA = 0xB4, MascheraB = 0x4B;

void centra(QWidget *w) { CentraSulloSchermo(w, w->parentWidget()); }

} // namespace

// Each number mixes a character with the one before it, the first with the last. The two masks
// share no bit and together cover all eight, so each result bit comes from exactly one of the two
// characters, inverted at the end. For "12" (0x31, 0x32) the first number is ~(0x30 | 0x01) = 0xCE
// = 206 and the second ~(0x30 | 0x02) = 0xCD = 205, stored as "206 205". Keys already stored match
// only while masks, pairing and separator stay as they are.
QString CriptaChiave(const QString &chiave)
{
    const int n = int(chiave.size());
    QStringList numeri;
    for (int k = 0; k < n; ++k) {
        // the first number pairs the last character with the first
        const unsigned prima = chiave.at(k == 0 ? n - 1 : k - 1).unicode() & 0xFF;
        const unsigned altra = chiave.at(k).unicode() & 0xFF;
        numeri << QString::number(~((prima & MascheraA) | (altra & MascheraB)) & 0xFF);
    }
    return numeri.join(' ');
}

// The grid and the flag stay the caller's and must outlive the dialog, because the lock operations
// write straight into them. tipo_ is settled here and does not change afterwards: it is the
// starting point ButtonOKClick compares with.
TBloccaQForm::TBloccaQForm(QWidget *owner, TGrigliaCampi *griglia, const QString &ditta, bool *bloccata)
    : QDialog(owner), griglia_(griglia), bloccata_(bloccata)
{
    setObjectName(QStringLiteral("BloccaQForm"));
    setWindowTitle(QStringLiteral("Elaborazione Blocco/Sblocco query - Ditta: ") + ditta);
    auto *l = new QVBoxLayout(this);
    ButtonQueryBloccata = new QCheckBox(QStringLiteral("Query bloccata"), this);
    ButtonQueryBloccata->setObjectName(QStringLiteral("ButtonQueryBloccata"));
    ButtonBloccoConChiave = new QCheckBox(QStringLiteral("Blocco con chiave"), this);
    ButtonBloccoConChiave->setObjectName(QStringLiteral("ButtonBloccoConChiave"));
    l->addWidget(ButtonQueryBloccata);
    l->addWidget(ButtonBloccoConChiave);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *p = new QHBoxLayout(Panel2);
    EditChiave = Campo(Panel2, QStringLiteral("EditChiave"), 6);
    p->addWidget(Etichetta(Panel2, QStringLiteral("Label1"), QStringLiteral("Chiave:")));
    p->addWidget(EditChiave);
    ButtonAccettaChiave = Pulsante(Panel2, QStringLiteral("ButtonAccettaChiave"), QStringLiteral("&Accetta chiave"));
    p->addWidget(ButtonAccettaChiave);
    l->addWidget(Panel2);
    auto *b = new QHBoxLayout;
    ButtonOK = Pulsante(this, QStringLiteral("ButtonOK"), QStringLiteral("OK"));
    ButtonCancel = Pulsante(this, QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"));
    b->addStretch();
    b->addWidget(ButtonOK);
    b->addWidget(ButtonCancel);
    l->addLayout(b);

    // The flag decides whether the grid is searched at all. The first lock row found gives the
    // kind, an empty Condizione meaning a simple lock; with the flag set but no such row the
    // dialog starts from Nessuno.
    if (bloccata_ && *bloccata_) {
        for (const RigaGriglia &r : griglia_->Righe())
            if (r.Mostra == Mostra::Blocco) {
                tipo_ = r.Condizione.isEmpty() ? Tipo::Semplice : Tipo::ConChiave;
                chiaveMemorizzata_ = r.Condizione;
                break;
            }
    }
    ButtonQueryBloccata->setChecked(tipo_ != Tipo::Nessuno);
    // A lock with key starts with both boxes ticked and disabled, and only the key panel can be
    // used. ButtonAccettaChiaveClick gives back the key box, and unticking that one gives back the
    // other.
    ButtonQueryBloccata->setEnabled(tipo_ != Tipo::ConChiave);
    ButtonBloccoConChiave->setVisible(tipo_ != Tipo::Nessuno);
    ButtonBloccoConChiave->setChecked(tipo_ == Tipo::ConChiave);
    ButtonBloccoConChiave->setEnabled(tipo_ != Tipo::ConChiave);
    Panel2->setVisible(tipo_ == Tipo::ConChiave);
    adjustSize();
    centra(this);

    Collega(ButtonQueryBloccata, &QCheckBox::clicked, this, &TBloccaQForm::ButtonQueryBloccataClick);
    Collega(ButtonBloccoConChiave, &QCheckBox::clicked, this, &TBloccaQForm::ButtonBloccoConChiaveClick);
    Collega(ButtonAccettaChiave, &QPushButton::clicked, this, &TBloccaQForm::ButtonAccettaChiaveClick);
    Collega(ButtonOK, &QPushButton::clicked, this, &TBloccaQForm::ButtonOKClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// The key box can be hidden without a look at its state: while it is ticked this box is disabled,
// so a hidden key box is an unticked one.
void TBloccaQForm::ButtonQueryBloccataClick() { ButtonBloccoConChiave->setVisible(ButtonQueryBloccata->isChecked()); }

void TBloccaQForm::ButtonBloccoConChiaveClick()
{
    const bool chiave = ButtonBloccoConChiave->isChecked();
    Panel2->setVisible(chiave);
    // Keeps the rule that a ticked key box implies a ticked lock box, on which the reading order
    // in ButtonOKClick relies.
    ButtonQueryBloccata->setEnabled(!chiave);
}

bool TBloccaQForm::chiaveNuovaValida() const
{
    const QString c = EditChiave->text();
    // The length is tested first, so at(0) is not reached with an empty text. "AAAAAA" is refused
    // because the first character occurs six times, "AAAAAB" passes.
    return c.size() == 6 && c.count(c.at(0)) != 6;
}

// Has two uses, by the kind of lock found at the start. With a key already stored the typed one
// must match it, and only then can the lock be lifted or made simple. Otherwise the button just
// tells the user that the new key is well formed: MettiBloccoConChiave and TraformaBloccoSemplice
// check the field again by themselves, so pressing it before OK is optional.
void TBloccaQForm::ButtonAccettaChiaveClick()
{
    const QString c = EditChiave->text();
    if (c.isEmpty()) {
        Avviso(QStringLiteral("Inserire una chiave"), this);
    } else if (c.size() != 6) {
        Avviso(QStringLiteral("La chiave inserita deve essere composta da sei caratteri!"), this);
    } else if (c.count(c.at(0)) == 6) {
        Avviso(QStringLiteral("Impossibile inserire una chiave con tutti i caratteri uguali!"), this);
    } else if (tipo_ == Tipo::ConChiave) {
        if (!ValidaChiave(c)) {
            Avviso(QStringLiteral("Chiave Errata"), this);
            return;
        }
        chiaveAccettata_ = true;
        ButtonBloccoConChiave->setEnabled(true);
        // The accepted key is frozen and the field painted in the window's colour, so that it
        // looks as closed as it is.
        EditChiave->setReadOnly(true);
        QPalette pal = EditChiave->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        EditChiave->setPalette(pal);
        ButtonAccettaChiave->setEnabled(false);
    } else {
        chiaveAccettata_ = true;
        MessageDlg(QStringLiteral("Nuova chiave corretta"), TipoMsg::Information, mbOK, this);
    }
}

void TBloccaQForm::chiaveNonValida() { Avviso(QStringLiteral("Impossibile proseguire: Chiave non valida"), this); }

void TBloccaQForm::scrivi(bool acceso) { griglia_->ModificaInterna = acceso; }

// The boxes give the wanted kind, and only a difference from tipo_ touches the grid: from Semplice
// to ConChiave, for example, runs TraformaBloccoSemplice, while a lock with key left ticked writes
// nothing. The dialog closes with mrOk whatever the operation returned; a refusal has already been
// shown by chiaveNonValida.
void TBloccaQForm::ButtonOKClick()
{
    const Tipo voluto = ButtonBloccoConChiave->isChecked() ? Tipo::ConChiave
                        : ButtonQueryBloccata->isChecked() ? Tipo::Semplice
                                                           : Tipo::Nessuno;
    if (voluto != tipo_) {
        // The previous value is kept and put back, not simply cleared, so an owner that had
        // already marked its changes as internal finds the mark still on.
        const bool prima = griglia_->ModificaInterna;
        scrivi(true);
        if (tipo_ == Tipo::Nessuno)
            voluto == Tipo::Semplice ? MettiBloccoSemplice() : MettiBloccoConChiave();
        else if (tipo_ == Tipo::Semplice)
            voluto == Tipo::Nessuno ? TogliBloccoSemplice() : TraformaBloccoSemplice();
        else
            voluto == Tipo::Semplice ? TraformaBloccoConChiave() : TogliBloccoConChiave();
        scrivi(prima);
    }
    done(mrOk);
}

bool TBloccaQForm::MettiBloccoSemplice()
{
    griglia_->Aggiungi(NomeRigaBlocco, Mostra::Blocco);
    *bloccata_ = true;
    return true;
}

bool TBloccaQForm::MettiBloccoConChiave()
{
    // The check comes before any write: a refused key leaves both grid and flag untouched.
    if (!chiaveNuovaValida()) {
        chiaveNonValida();
        return false;
    }
    griglia_->Aggiungi(NomeRigaBlocco, Mostra::Blocco, CriptaChiave(EditChiave->text()));
    *bloccata_ = true;
    return true;
}

bool TBloccaQForm::TogliBloccoSemplice()
{
    // Runs from the last row to the first because a deletion shifts the rows below it: going down
    // the grid, the row after a deleted one would be skipped.
    for (int i = griglia_->Conta() - 1; i >= 0; --i)
        if (griglia_->Riga(i).Mostra == Mostra::Blocco)
            griglia_->Elimina(i);
    *bloccata_ = false;
    return true;
}

bool TBloccaQForm::TogliBloccoConChiave()
{
    if (!chiaveAccettata_) {
        chiaveNonValida();
        return false;
    }
    // Unlike TogliBloccoSemplice, takes away only lock rows that hold a key, again from the bottom
    // up.
    for (int i = griglia_->Conta() - 1; i >= 0; --i)
        if (griglia_->Riga(i).Mostra == Mostra::Blocco && !griglia_->Riga(i).Condizione.isEmpty())
            griglia_->Elimina(i);
    *bloccata_ = false;
    return true;
}

bool TBloccaQForm::TraformaBloccoSemplice()
{
    if (!chiaveNuovaValida()) {
        chiaveNonValida();
        return false;
    }
    // The lock row is looked for at the end of the grid only. An empty grid gives -1 and is left
    // alone.
    const int ultima = griglia_->Conta() - 1;
    if (ultima >= 0 && griglia_->Riga(ultima).Mostra == Mostra::Blocco && griglia_->Riga(ultima).Condizione.isEmpty()) {
        // The whole row is copied and put back, so name and Mostra stay and only Condizione
        // changes, from empty to the scrambled key. The query stays locked, hence no write to the
        // flag.
        RigaGriglia r = griglia_->Riga(ultima);
        r.Condizione = CriptaChiave(EditChiave->text());
        griglia_->SostituisciRiga(ultima, r);
    }
    return true;
}

bool TBloccaQForm::TraformaBloccoConChiave()
{
    if (!chiaveAccettata_) {
        chiaveNonValida();
        return false;
    }
    const int ultima = griglia_->Conta() - 1;
    if (ultima >= 0 && griglia_->Riga(ultima).Mostra == Mostra::Blocco &&
        !griglia_->Riga(ultima).Condizione.isEmpty()) {
        RigaGriglia r = griglia_->Riga(ultima);
        // Emptying Condizione is all it takes to turn a lock with key into a simple one, since the
        // kind is read from that field alone.
        r.Condizione.clear();
        griglia_->SostituisciRiga(ultima, r);
    }
    return true;
}

// ---- the chooser of stored queries

TRQueryForm::TRQueryForm(QWidget *owner, const QString &cartellaDati, const QString &, const QString &,
                         const QString &ditta, int, double codice2Storico)
    : QDialog(owner), cartellaDati_(cartellaDati), codice2_(codice2Storico)
{
    setObjectName(QStringLiteral("RQueryForm"));
    setWindowTitle(QStringLiteral("Selezione Query che generano risposte da collegare - Ditta: ") + ditta);
    resize(620, 360);
    auto *l = new QVBoxLayout(this);
    auto *nav = new QHBoxLayout;
    ButtonFirst = Pulsante(this, QStringLiteral("ButtonFirst"), QStringLiteral("|<"));
    ButtonPrior = Pulsante(this, QStringLiteral("ButtonPrior"), QStringLiteral("<"));
    ButtonNext = Pulsante(this, QStringLiteral("ButtonNext"), QStringLiteral(">"));
    ButtonLast = Pulsante(this, QStringLiteral("ButtonLast"), QStringLiteral(">|"));
    for (QPushButton *b : {ButtonFirst, ButtonPrior, ButtonNext, ButtonLast})
        nav->addWidget(b);
    nav->addStretch();
    l->addLayout(nav);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(DBGrid1);
    auto *b = new QHBoxLayout;
    ButtonRitorna = Pulsante(this, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    b->addStretch();
    b->addWidget(ButtonRitorna);
    b->addWidget(ButtonChiudi);
    l->addLayout(b);

    // a missing catalogue is the table layer's error: the step that opened the chooser stops
    Table1.Apri(FileStoQuer(cartellaDati_));
    modello_ = new ModelloParadox(&Table1, this);
    QStringList campi;
    for (const CampoParadox &c : Table1.Campi())
        campi << c.nome;
    modello_->SetColonne(campi);
    DBGrid1->setModel(modello_);
    // Starting on the first row lets ButtonRitorna work at once; with an empty catalogue there is
    // no current row and ButtonRitornaClick does nothing.
    if (modello_->rowCount() > 0)
        DBGrid1->setCurrentIndex(modello_->index(0, 0));
    // The four movement buttons share this step, which holds the row inside the table: with 5
    // rows, ">" on row 4 asks for 5 and stays on 4, "<" on row 0 asks for -1 and stays on 0. The
    // test on n is needed because std::clamp requires a lower bound not above the upper one.
    auto vai = [this](int riga) {
        const int n = modello_->rowCount();
        if (n > 0)
            DBGrid1->setCurrentIndex(modello_->index(std::clamp(riga, 0, n - 1), 0));
    };
    Collega(ButtonFirst, &QPushButton::clicked, this, [vai] { vai(0); });
    Collega(ButtonPrior, &QPushButton::clicked, this, [this, vai] { vai(DBGrid1->currentIndex().row() - 1); });
    Collega(ButtonNext, &QPushButton::clicked, this, [this, vai] { vai(DBGrid1->currentIndex().row() + 1); });
    Collega(ButtonLast, &QPushButton::clicked, this, [this, vai] { vai(modello_->rowCount() - 1); });
    Collega(ButtonRitorna, &QPushButton::clicked, this, &TRQueryForm::ButtonRitornaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &TRQueryForm::ButtonChiudiClick);
}

TRQueryForm::~TRQueryForm() = default;

void TRQueryForm::ButtonRitornaClick()
{
    const int riga = DBGrid1->currentIndex().row();
    if (riga < 0)
        return;
    // The row number in the view is used as the record number of the table, so the view must keep
    // the table's order.
    Table1.MoveTo(riga);
    Codice = Table1.Valore(QStringLiteral("Codice")).toDouble();
    Titolo = Table1.Testo(QStringLiteral("Titolo"));
    Tabella = Table1.Testo(QStringLiteral("Tabella"));
    Percorso = Table1.Testo(QStringLiteral("Percorso"));
    // A path without a drive colon is taken as relative to the data folder: "ARC/" under "/dati/"
    // becomes "/dati/ARC/". No separator is added between the two.
    if (!Percorso.contains(':'))
        Percorso.prepend(cartellaDati_);
    // The public fields are already filled when the calling query is refused, but Risultato is
    // still 2 and the dialog stays open for another choice.
    if (Codice == codice2_) {
        MessageDlg(QStringLiteral("Attenzione: non è possibile collegare la query di partenza"), TipoMsg::Warning, mbOK,
                   this);
        return;
    }
    Risultato = 1;
    done(mrOk);
}

// Empties the fields because a refused choice may have left its values in them.
void TRQueryForm::ButtonChiudiClick()
{
    Codice = 0;
    Titolo.clear();
    Tabella.clear();
    Percorso.clear();
    Risultato = 2;
    done(mrCancel);
}

// The dialog works directly on the window's grid and on its QueryBloccata flag, and being modal
// and local it ends before either of them.
void InstallaStrumentiBlocco()
{
    TQueryForm::Strumenti()[IdStrumento::BloccaQuery] = [](TQueryForm &f) {
        TBloccaQForm d(&f, &f.Griglia(), f.Impostazioni().Ditta, &f.Stato().QueryBloccata);
        ExecModal(&d);
    };
}

} // namespace curavel
