/*
 * Builds a settings window from a fixed table of rows, fills it from the stored settings and
 * writes them back on Ok. Account rows carry a read-only description that a typing timer refreshes
 * by looking the code up in the chart; prefix rows have a field alone. Ok runs the check and then
 * the save, and closes the window only when both succeed, while Cancel closes it without writing.
 * The chart table is opened during construction and then shared by the decoding at load, after
 * typing and at the check.
 */
#include "patients/ImpProfForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "patients/RPContiForm.h"
#include "platform/Dialoghi.h"

namespace curavel {

namespace {

// The flag conto decides the kind of row: when true the constructor adds a description, a timer
// and a warning, and the presence of that timer later marks the row as one to be checked.
struct Voce {
    const char *chiave, *didascalia, *pulsante;
    bool conto;
};
// The order here is the order on screen, in the check and in the save. Each key also forms the
// names given to the widgets, so ContoPrestMedicheMS yields EditContoPrestMedicheMS; changing a
// key also changes which setting is read and written.
const Voce Voci[] = {
    {"ContoFornMedicoMS", "Conto fornitore medico MS", "ButtonContoFornMedicoMS", true},
    {"ContoFornMedicoML", "Conto fornitore medico ML", "ButtonContoFornMedicoML", true},
    {"ContoAcqDaFornMedMS", "Conto acq. da forn.med. MS", "ButtonContoAcqDaFornMedMS", true},
    {"ContoAcqDaFornMedML", "Conto acq. da forn.med. ML", "ButtonContoAcqDaFornMedML", true},
    {"ContoPrestMedicheMS", "Conto prest. mediche MS", "ButtonContoPrestMedicheMS", true},
    {"ContoPrestMedicheML", "Conto prest. mediche ML", "ButtonContoPrestMedicheML", true},
    {"PrefDescrConAcq", "Prefisso Descr Conto Acq.", "ButtonPrefDescrConAcq", false},
    {"PrefDescrConPres", "Prefisso Descr Conto Prest.", "ButtonPrefDescrConPres", false},
};

} // namespace

TImpProfForm::TImpProfForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("ImpProfForm"));
    auto *v = new QVBoxLayout(this);
    auto *griglia = new QGridLayout;
    griglia->setColumnStretch(2, 1);
    for (const Voce &x : Voci) {
        Impostazione i;
        i.chiave = QString::fromLatin1(x.chiave);
        i.didascalia = QString::fromUtf8(x.didascalia);
        // The qualifier is needed: inside the class a bare Campo finds the member that looks a
        // field up by key.
        i.campo = curavel::Campo(this, "Edit" + i.chiave, x.conto ? 11 : 40);
        i.pulsante = Pulsante(this, QString::fromLatin1(x.pulsante), i.didascalia);
        // Read once before anything is added, so that button, field and description share a row.
        // An empty QGridLayout already counts one row, so the first setting lands on row 1.
        const int r = griglia->rowCount();
        griglia->addWidget(i.pulsante, r, 0);
        griglia->addWidget(i.campo, r, 1);
        if (x.conto) {
            i.descrizione = CampoSolaLettura(this, "Static" + i.chiave);
            griglia->addWidget(i.descrizione, r, 2);
            i.timer = TimerDigitazione(this, "Timer" + i.chiave);
            i.avviso = "Attenzione: E' stato impostato un " + i.didascalia + " inesistente";
            // The lambdas below copy these pointers because i is local to one pass of the loop; a
            // reference to it would dangle.
            QLineEdit *campo = i.campo, *descrizione = i.descrizione;
            QTimer *timer = i.timer;
            // The old description goes at once, so it never stands beside a code it does not
            // belong to, and each change restarts the wait.
            Collega(campo, &QLineEdit::textChanged, this, [descrizione, timer] {
                descrizione->clear();
                timer->start();
            });
            // The timer stops before the lookup, which may open a modal message whose event loop
            // would let a repeating timer fire again.
            Collega(timer, &QTimer::timeout, this, [this, campo, descrizione, timer] {
                timer->stop();
                QString testo;
                if (!campo->text().isEmpty())
                    DecodificaConto(campo->text(), testo);
                descrizione->setText(testo);
            });
            // Setting the chosen code fires textChanged, so it is decoded by the same timer as a
            // typed one.
            Collega(i.pulsante, &QPushButton::clicked, this, [this, campo] {
                campo->setFocus();
                QString codice;
                if (RicercaConto(codice))
                    campo->setText(codice);
            });
        } else {
            QLineEdit *campo = i.campo;
            Collega(i.pulsante, &QPushButton::clicked, this, [campo] { campo->setFocus(); });
        }
        Impostazioni.push_back(i);
    }
    v->addLayout(griglia);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    ButtonOk = Pulsante(this, QStringLiteral("ButtonOk"), QStringLiteral("Ok"));
    ButtonOk->setDefault(true);
    ButtonCancel = Pulsante(this, QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"));
    pulsanti->addWidget(ButtonOk);
    pulsanti->addWidget(ButtonCancel);
    v->addLayout(pulsanti);
    resize(620, sizeHint().height());

    Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        if (ControllaDati() && SalvaDati())
            close();
    });
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { close(); });
    Inizializzazione();
}

TImpProfForm::~TImpProfForm() = default;

int TImpProfForm::SituazioneForm() const { return DataModule()->Situazioni().FormImpProf; }

// An exact match on the key; an unknown key gives null, which the caller has to test.
QLineEdit *TImpProfForm::Campo(const QString &chiave) const
{
    for (const Impostazione &i : Impostazioni)
        if (i.chiave == chiave)
            return i.campo;
    return nullptr;
}

// The chart is opened before the values are loaded because loading decodes them. If it cannot be
// opened the window still appears with its values, but the descriptions stay blank.
void TImpProfForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Impostazioni professionisti"));
    try {
        TabPConti.Apri(PercorsoParadox(TabX()->GetV(ChiaveContesto::ContabDir), QStringLiteral("PCONTI"),
                                       QStringLiteral("PCONTI.DB")));
    } catch (const ParadoxError &) {
        MessageDlg(QStringLiteral("Errore durante la connessione all'archivio dei conti"), TipoMsg::Error, mbOK, this);
    }
    CaricaDati();
    CaricaPosizione();
}

void TImpProfForm::CaricaDati()
{
    for (Impostazione &i : Impostazioni) {
        i.campo->setText(curavel::Impostazione::TestoDi(TabX(), i.chiave));
        // the descriptions at once, not after the typing pause
        if (i.timer) {
            // The setText above has started this timer through textChanged; left running, it would
            // repeat the lookup a moment later.
            i.timer->stop();
            QString testo;
            if (!i.campo->text().isEmpty())
                DecodificaConto(i.campo->text(), testo);
            i.descrizione->setText(testo);
        }
    }
}

// False means a closed table, a code the chart lacks or a read error, and only the last shows a
// message. The description is emptied first, so callers that ignore the result show a blank.
bool TImpProfForm::DecodificaConto(const QString &codice, QString &descrizione)
{
    descrizione.clear();
    if (!TabPConti.Aperta())
        return false;
    try {
        TabPConti.Aggiorna();
        TabPConti.SetIndice();
        if (!TabPConti.FindKey({codice}))
            return false;
        descrizione = TabPConti.Testo(QStringLiteral("Descrizione"));
        return true;
    } catch (const ParadoxError &e) {
        MessageDlg("Errore durante la lettura del conto " + codice + ":\r\n" + e.Messaggio(), TipoMsg::Error, mbOK,
                   this);
        return false;
    }
}

bool TImpProfForm::RicercaConto(QString &codice)
{
    TRPContiForm ricerca(this, RifTabX);
    if (!ricerca.TabPConti->Aperta())
        return false;
    // accounts only
    ricerca.TabPConti->SetIndice(QStringLiteral("Tipo"), TRPContiForm::IndiceTipo);
    // From 2 to 2 over the index just chosen, so SetIndice has to come first.
    ricerca.TabPConti->SetRange({2}, {2});
    // Eof covers an Ok given with no row to read; codice then stays untouched, as on a cancel.
    if (ExecModal(&ricerca) != mrOk || ricerca.TabPConti->Eof())
        return false;
    codice = ricerca.TabPConti->Testo(QStringLiteral("Codice"));
    return true;
}

// Each filled account is decoded afresh, since Ok may come before the timer has fired. Empty
// accounts and prefixes pass, and the first account that fails ends the check.
bool TImpProfForm::ControllaDati()
{
    for (const Impostazione &i : Impostazioni) {
        if (!i.timer || i.campo->text().isEmpty())
            continue;
        QString descrizione;
        if (!DecodificaConto(i.campo->text(), descrizione))
            return RifiutaCampo(i.campo, i.avviso, this);
    }
    return true;
}

bool TImpProfForm::SalvaDati()
{
    // all the keys or none: a failure leaves the settings as they were
    std::vector<std::pair<QString, QString>> valori;
    for (const Impostazione &i : Impostazioni)
        valori.emplace_back(i.chiave, i.campo->text());
    QString fallito;
    if (TabX()->SettaValoriTabX(valori, false, &fallito))
        return true;
    // Starts as the raw key, so the message still names something if no row matches;
    // PrefDescrConAcq, for instance, becomes "Prefisso Descr Conto Acq.".
    QString didascalia = fallito;
    for (const Impostazione &i : Impostazioni)
        if (i.chiave == fallito)
            didascalia = i.didascalia;
    MessageDlg("Errore durante il salvataggio del parametro " + didascalia, TipoMsg::Error, mbOK, this);
    return false;
}

void AvviaImpProfForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloContabilita;
    // Only the exact text "Si" lets the window open; any other value gives the message and
    // refuses.
    a.condizione = [](TDataModuleCuravelF *dm) {
        if (dm->TabX()->CaricaParametro(QStringLiteral("Attiva contabilità")) == QLatin1String("Si"))
            return true;
        MessageDlg(QStringLiteral("Questa finestra è disponibile solo se è attivo il collegamento con la contabilità"),
                   TipoMsg::Information, mbOK);
        return false;
    };
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TImpProfForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
