/*
 * Creates what the accounting side needs for the professional on the register's current row: a
 * supplier record, up to six accounts in the chart, and a row giving his kind and revenue account.
 * Profilo::Esegui reads his data and the code widths, builds the proposals, shows them in
 * TAntPrForm and writes what the dialog leaves marked as missing. Each write goes through passo,
 * which looks for the row again first. The writes share no transaction, so one that fails leaves
 * the others in place and a second run fills the gaps. Suppliers are kept in a Paradox table or in
 * a database, as ContabilitaFB tells; the chart is a Paradox table in both cases.
 */
#include "registries/ProfiloContabileProfess.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <functional>
#include <optional>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ContabilitaClienti.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"
#include "registries/AntPrForm.h"
#include "registries/OperazioniProfessionisti.h"
#include "registries/ProfessForm.h"

namespace curavel {

namespace {

using Colore = TAntPrForm::Colore;

// The whole account: 2 characters of ledger, 3 of account and 6 of sub-account, the split made by
// scriviConto.
constexpr int LunghezzaContoProfilo = 11;
constexpr int LunghezzaSottoConto = 6;

QString PercorsoPConti(TTabXForm *t)
{
    return PercorsoContabilita(t, QStringLiteral("PCONTI"), QStringLiteral("PCONTI.DB"));
}

// Presente covers both a row found before writing and one found after a refused write; neither is
// an error.
enum class Esito { Scritto, Presente, Errore };

// One run for one professional. Esegui must set fb_, fill p_ and open the tables before the other
// methods are used, because they read these members without checking them.
class Profilo {
public:
    explicit Profilo(TProfessForm *registro) : r_(registro), t_(registro->TabX()) {}
    void Esegui();

private:
    bool leggiProfessionista(const QString &codice);
    QString leggiTipo();
    bool fornitoreEsiste(const QString &codice);
    bool contoEsiste(const QString &conto);
    // One write of the profile: tested again right before it, never over what
    // exists. A write refused because another workstation made the same row
    // meanwhile counts as found.
    Esito passo(const QString &voce, const std::function<bool()> &esiste, const std::function<void()> &scrivi,
                const std::function<void()> &annulla, const QString &messaggio);
    void scriviFornitore(const QString &codice, const QString &conto);
    void scriviConto(const QString &conto, const QString &descrizione);
    void scriviContipr(const QString &tipo, const QString &contoRicavo);

    TProfessForm *r_;
    TTabXForm *t_;
    // True when suppliers are in the database behind IBDatabase5; fornito_ is then never opened
    // and must not be touched.
    bool fb_ = false;
    // Read once at the start of Esegui; the dialog and all the writes work on this copy.
    AnagraficaProfessionista p_;
    TabellaParadox fornito_, pconti_;
    // The first two hold short names of the rows for the final report, errori_ the full messages.
    // A row found already there goes into none of them.
    QStringList scritti_, nonScritti_, errori_;
};

void ImpostaTesto(TabellaParadox &tab, const char *campo, const QString &valore)
{
    tab.SetValore(QString::fromLatin1(campo), valore);
}

bool Profilo::leggiProfessionista(const QString &codice)
{
    LetturaIsolata lettura(t_->IBDatabase1());
    const std::optional<AnagraficaProfessionista> p = LeggiAnagraficaProfessionista(&lettura.Transazione(), codice);
    if (!p)
        return false;
    p_ = *p;
    return true;
}

// An empty result means that no kind is recorded yet. It needs p_.Codice, so leggiProfessionista
// has to succeed first.
QString Profilo::leggiTipo()
{
    LetturaIsolata lettura(t_->IBDatabase1());
    return TipoContoProfessionista(&lettura.Transazione(), p_.Codice);
}

bool Profilo::fornitoreEsiste(const QString &codice)
{
    if (!fb_) {
        // Refreshed before each search, so that rows added by other workstations since the table
        // was opened are taken into account.
        fornito_.Aggiorna();
        return fornito_.FindKey({codice});
    }
    // as committed now, whatever the context's snapshot saw
    LetturaIsolata lettura(t_->IBDatabase5());
    return FornitoreContabileEsistente(&lettura.Transazione(), codice);
}

bool Profilo::contoEsiste(const QString &conto)
{
    pconti_.Aggiorna();
    return pconti_.FindKey({conto});
}

// Runs test, write and, on failure, undo and a second test. The first test is inside the try as
// well, so a table that cannot be searched is recorded as a failed write instead of stopping the
// steps that follow.
Esito Profilo::passo(const QString &voce, const std::function<bool()> &esiste, const std::function<void()> &scrivi,
                     const std::function<void()> &annulla, const QString &messaggio)
{
    try {
        if (esiste())
            return Esito::Presente;
        scrivi();
        // Reached only when scrivi has returned without throwing, so the report never claims a row
        // that failed half way.
        scritti_ << voce;
        return Esito::Scritto;
    } catch (const std::exception &e) {
        const QString testo = TestoErrore(e);
        try {
            // The undo comes before the second test: a Paradox row still being appended has to be
            // dropped before the table is searched again. If the undo itself throws, the second
            // test is skipped and the first error is reported.
            annulla();
            if (esiste())
                return Esito::Presente;
        } catch (const std::exception &) {
            // the write's own failure is told below all the same
        }
        errori_ << messaggio + testo;
        nonScritti_ << voce;
        return Esito::Errore;
    }
}

// The same supplier for the two kinds of archive. Only the write and its undo differ; the name in
// the report and the message are shared.
void Profilo::scriviFornitore(const QString &codice, const QString &conto)
{
    const QString voce = "fornitore " + codice;
    const QString messaggio = QStringLiteral("Errore interno durante l'inserimento del profilo contabile:\r");
    if (!fb_) {
        passo(
            voce, [&] { return fornitoreEsiste(codice); },
            [&] {
                fornito_.Append();
                ImpostaTesto(fornito_, "Codice", codice);
                ImpostaTesto(fornito_, "Conto", conto);
                ImpostaTesto(fornito_, "RagSoc", p_.RagSoc);
                // The short description is the first 20 characters of the name; a shorter name is
                // taken whole.
                ImpostaTesto(fornito_, "DescrizioneSintetica", p_.RagSoc.left(20));
                ImpostaTesto(fornito_, "Indirizzo", p_.Indirizzo);
                ImpostaTesto(fornito_, "Cap", p_.Cap);
                ImpostaTesto(fornito_, "Citta", p_.Citta);
                ImpostaTesto(fornito_, "Provincia", p_.Provincia);
                ImpostaTesto(fornito_, "Telefono1", p_.Telefono);
                ImpostaTesto(fornito_, "Telefono2", p_.TelAb);
                ImpostaTesto(fornito_, "Note", p_.Note);
                ImpostaTesto(fornito_, "Pi", p_.Pi);
                ImpostaTesto(fornito_, "Cf", p_.Cf);
                ImpostaTesto(fornito_, "Fax", p_.TelFax);
                fornito_.Post();
            },
            [&] { fornito_.Cancel(); }, messaggio);
        return;
    }
    passo(
        voce, [&] { return fornitoreEsiste(codice); },
        [&] {
            // a unit of its own, rolled back by its guard when it fails
            // curavel-aree: contesto (the accounting archive has one transaction, the context's)
            UnitaDiLavoro lavoro(t_->IBTransaction5(), true);
            // Declared after the unit of work and therefore destroyed before it, so the rollback
            // happens while the transaction's owner still exists.
            GuardiaScrittura g(lavoro.Transazione(), GuardiaScrittura::Fine::Chiudendo);
            InserisciFornitoreContabile(lavoro.Transazione(), codice, conto, p_);
            g.Conferma();
        },
        [] {}, messaggio);
}

void Profilo::scriviConto(const QString &conto, const QString &descrizione)
{
    // The ledger lookup is inside the write, so an account that already exists gives no warning.
    // It also comes before Append, so no half-filled row is pending while the warning waits for an
    // answer.
    passo(
        "conto " + conto, [&] { return contoEsiste(conto); },
        [&] {
            // a missing ledger is said and the account still written, of no nature
            const QString natura = TrovaNaturaConto(t_, conto, r_);
            pconti_.Append();
            ImpostaTesto(pconti_, "Codice", conto);
            // The parts are cut by position: "40100000012" gives ledger "40", account "100" and
            // sub-account "000012".
            ImpostaTesto(pconti_, "Mastro", conto.left(2));
            ImpostaTesto(pconti_, "Conto", conto.mid(2, 3));
            ImpostaTesto(pconti_, "SottoConto", conto.mid(5, LunghezzaSottoConto));
            ImpostaTesto(pconti_, "Descrizione", descrizione);
            ImpostaTesto(pconti_, "Natura", natura);
            pconti_.SetValore(QStringLiteral("Tipo"), 3);
            pconti_.SetValore(QStringLiteral("DataUltimoAggiornamento"), QDate::currentDate());
            pconti_.Post();
        },
        [&] { pconti_.Cancel(); }, "Errore durante la creazione del conto " + conto + ":\r");
}

void Profilo::scriviContipr(const QString &tipo, const QString &contoRicavo)
{
    TransazionePropria tr(nullptr, t_->IBDatabase1());
    // Concurrency gives the transaction a fixed view of the data from its start; NoWait makes a
    // clash with another operator's lock fail at once instead of hanging the window.
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    passo(
        "riga " + tipo + " della tabella conti professionisti",
        [&] {
            // Restarted at each test, because the fixed view would otherwise hide a row committed
            // meanwhile, above all in the second test after a refused write. The write then runs
            // in the transaction started here.
            RiavviaTransazione(&tr);
            return ContoProfessionistaEsistente(&tr, p_.Codice, tipo);
        },
        [&] {
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            InserisciContoProfessionista(&tr, p_.Codice, tipo, contoRicavo);
            g.Conferma();
        },
        [] {
            // the write's guard has already rolled it back
        },
        QStringLiteral("Errore interno durante il salvataggio delle modifiche\r"));
}

// Everything that can fail on reading comes before the dialog, and nothing is written until the
// dialog returns mrOk. After that a failed step does not stop the next ones; the errors are
// gathered and shown together at the end.
void Profilo::Esegui()
{
    if (r_->ListaVuota()) {
        Avviso(MessaggiEditazione::TabellaVuota, r_);
        return;
    }
    fb_ = ContabilitaFB(t_);
    int larghezza = 0;
    try {
        // Read again from the database, since another operator may have deleted the professional
        // after the list was loaded.
        if (!leggiProfessionista(r_->CodiceRiga())) {
            Avviso(MessaggiEditazione::GiaCancellato, r_);
            return;
        }
        if (!fb_)
            fornito_.Apri(PercorsoContabilita(t_, QStringLiteral("FORNITO"), QStringLiteral("FORNITO.DB")));
        pconti_.Apri(PercorsoPConti(t_));
        larghezza = LarghezzaCodiceFornitore(t_);
    } catch (const std::exception &e) {
        MessageDlg(TestoErrore(e), TipoMsg::Error, mbOK, r_);
        return;
    }

    QString fornitore = p_.Codice;
    RiempiZeriStr(fornitore, larghezza, larghezza);
    // Built from the supplier code already widened, then filled to six characters, so that
    // supplier and accounts carry the same digits.
    QString sottoConto = fornitore;
    RiempiZeriStr(sottoConto, LunghezzaSottoConto, LunghezzaSottoConto);

    // the six accounts: the setting's prefix and the sub-account; no setting, no account
    const Chiave chiavi[6] = {Chiave::ContoFornMedicoMS, Chiave::ContoAcqDaFornMedMS, Chiave::ContoPrestMedicheMS,
                              Chiave::ContoFornMedicoML, Chiave::ContoAcqDaFornMedML, Chiave::ContoPrestMedicheML};
    QStringList proposte, troppoLunghi;
    for (Chiave k : chiavi) {
        const QString prefisso = Impostazione::Testo(t_, k);
        // A missing setting leaves an empty string in its place, so that the positions still match
        // the fields. Prefix "40100" with sub-account "000012" makes 11 characters and fits; a
        // sub-account of seven would make 12 and clear all six proposals.
        proposte << (prefisso.isEmpty() ? QString() : prefisso + sottoConto);
        if (proposte.back().size() > LunghezzaContoProfilo)
            troppoLunghi << proposte.back();
    }
    // the chart has no room for them: none is proposed, so none is written
    if (!troppoLunghi.isEmpty()) {
        Avviso("Attenzione: i conti del professionista supererebbero gli 11 caratteri del piano dei conti (" +
                   troppoLunghi.join(QStringLiteral(", ")) + ") con il codice fornitore " + fornitore +
                   ": nessun conto verrà creato",
               r_);
        for (QString &c : proposte)
            c.clear();
    }

    TAntPrForm a(r_);
    bool esisteFornitore = false, esisteTipo = false;
    QString tipo;
    try {
        esisteFornitore = fornitoreEsiste(fornitore);
        tipo = leggiTipo();
    } catch (const std::exception &e) {
        MessageDlg(TestoErrore(e), TipoMsg::Error, mbOK, r_);
        return;
    }
    a.EditCodiceProfess->setText(fornitore);
    a.EditCodiceProfess->setReadOnly(esisteFornitore);
    // The colour is more than decoration: after the dialog closes, Lime on a field is what decides
    // that its row gets written, and Rosso marks a row already there.
    TAntPrForm::Colora(a.EditCodiceProfess, esisteFornitore ? Colore::Rosso : Colore::Lime);
    esisteTipo = !tipo.isEmpty();
    if (esisteTipo) {
        // A recorded kind that the combo does not offer is added, so that it can be shown as it
        // is.
        if (a.ComboTipoMed->findText(tipo) < 0)
            a.ComboTipoMed->addItem(tipo);
        a.ComboTipoMed->setCurrentIndex(a.ComboTipoMed->findText(tipo));
    } else {
        a.ComboTipoMed->setCurrentIndex(0);
    }
    // A recorded kind cannot be changed from here. The disabled state of the second combo is also
    // tested after the dialog, and keeps the row from being written twice.
    a.ComboTipoMed->setEnabled(!esisteTipo);
    a.ComboRibaltatoSuContiPr->setCurrentIndex(0);
    a.ComboRibaltatoSuContiPr->setEnabled(!esisteTipo);
    for (QWidget *w : {static_cast<QWidget *>(a.ComboTipoMed), static_cast<QWidget *>(a.ComboRibaltatoSuContiPr)})
        TAntPrForm::Colora(w, esisteTipo ? Colore::Rosso : Colore::Lime);
    QLineEdit *const campi[6] = {a.EditContoFornMS, a.EditContoAcqFornMS, a.EditContoPrestFornMS,
                                 a.EditContoFornML, a.EditContoAcqFornML, a.EditContoPrestFornML};
    for (int i = 0; i < 6; ++i)
        campi[i]->setText(proposte[i]);
    // Lets the dialog ask whether an account is in the chart. It captures this object, which
    // outlives the dialog because both end with Esegui.
    a.ContoEsistente = [this](const QString &conto) {
        try {
            return contoEsiste(conto);
        } catch (const std::exception &) {
            // shown as one to write: the write looks again and tells its own failure
            return false;
        }
    };
    if (ExecModal(&a) != mrOk)
        return;

    const QString tipoScelto = a.ComboTipoMed->currentText();
    // 1. the supplier, with the supplier account of the kind chosen
    if (TAntPrForm::ColoreDi(a.EditCodiceProfess) == Colore::Lime) {
        const QString conto =
            !a.EditContoFornMS->text().isEmpty() ? a.EditContoFornMS->text() : a.EditContoFornML->text();
        scriviFornitore(a.EditCodiceProfess->text(), conto);
    }
    // 2. the accounts still to create
    const QString prefAcq = TogliSpaziFinali(Impostazione::Testo(t_, Chiave::PrefDescrConAcq));
    const QString prefPres = TogliSpaziFinali(Impostazione::Testo(t_, Chiave::PrefDescrConPres));
    // Trailing spaces were cut from the prefixes, so exactly one space separates prefix and name;
    // without a prefix the name stands alone, with no leading space.
    auto descrizione = [&](const QString &prefisso) {
        return prefisso.isEmpty() ? p_.RagSoc : prefisso + QLatin1Char(' ') + p_.RagSoc;
    };
    for (int i = 0; i < 6; ++i) {
        QLineEdit *e = campi[i];
        // Passes over accounts already in the chart and fields left empty, as when the setting is
        // missing or the proposals were cleared.
        if (TAntPrForm::ColoreDi(e) != Colore::Lime || e->text().isEmpty())
            continue;
        // For example i = 4 gives 1, the ML purchase account, and i = 5 gives 2, the ML revenue
        // account.
        const int genere = i % 3; // supplier, purchase, revenue
        scriviConto(e->text(), genere == 0 ? p_.RagSoc : descrizione(genere == 1 ? prefAcq : prefPres));
    }
    // 3. the professional's kind and revenue account
    if (a.ComboRibaltatoSuContiPr->isEnabled() && a.ComboRibaltatoSuContiPr->currentText() == QLatin1String("Si"))
        scriviContipr(tipoScelto, tipoScelto == QLatin1String("MS") ? a.EditContoPrestFornMS->text()
                                                                    : a.EditContoPrestFornML->text());

    // Shown only when some step failed; rows found already present are not mentioned.
    if (!errori_.isEmpty())
        MessageDlg(errori_.join(QStringLiteral("\r\r")) + "\r\rProfilo contabile incompleto.\rScritto: " +
                       (scritti_.isEmpty() ? QStringLiteral("nulla") : scritti_.join(QStringLiteral(", "))) +
                       ".\rNon scritto: " + nonScritti_.join(QStringLiteral(", ")) +
                       ".\rRipetere il profilo contabile per completarlo: quanto già scritto resta com'è.",
                   TipoMsg::Error, mbOK, r_);
}

} // namespace

// Takes the nature from the ledger row, whose key is the first two characters of the account: "40"
// for "40100000012". An empty account, a missing ledger, a blank nature and a Paradox error all
// end in the same warning and an empty result; other exceptions go on to the caller.
QString TrovaNaturaConto(TTabXForm *t, const QString &conto, QWidget *parent)
{
    QString natura, motivo;
    if (!conto.isEmpty()) {
        try {
            // A table object of its own, so the search does not move the position of a chart the
            // caller has open.
            TabellaParadox pconti;
            pconti.Apri(PercorsoPConti(t));
            if (pconti.FindKey({conto.left(2)}))
                natura = pconti.Testo(QStringLiteral("Natura"));
        } catch (const ParadoxError &e) {
            motivo = "\r\n" + e.Messaggio();
        }
    }
    if (natura.isEmpty())
        Avviso("Attenzione: Impossibile trovare il mastro del conto " + conto + motivo, parent);
    return natura;
}

// The width of supplier codes, taken from the first row of each of two settings tables. The second
// wins only when its flag is 1: with NumCaratteri 4 and NumCarFor 6 the result is 6 with the flag
// and 4 without. It is 0 when neither table supplies a value, and a table that cannot be opened
// throws to the caller.
int LarghezzaCodiceFornitore(TTabXForm *t)
{
    int larghezza = 0;
    TabellaParadox ditte;
    ditte.Apri(PercorsoContabilita(t, QStringLiteral("INITAB\\DITTE"), QStringLiteral("DITTE.DB")));
    if (ditte.RecordCount() > 0) {
        ditte.First();
        larghezza = ditte.Valore(QStringLiteral("NumCaratteri")).toInt();
    }
    TabellaParadox ditcust;
    ditcust.Apri(PercorsoContabilita(t, QStringLiteral("INITAB\\DITTE\\DITCUST"), QStringLiteral("DITCUST.DB")));
    if (ditcust.RecordCount() > 0) {
        ditcust.First();
        if (ditcust.Valore(QStringLiteral("FormattDiffCliFor")).toInt() == 1)
            larghezza = ditcust.Valore(QStringLiteral("NumCarFor")).toInt();
    }
    return larghezza;
}

// A new object for each call, so results and errors of an earlier run do not carry over.
void ProfiloContabileProfessionista(TProfessForm *registro) { Profilo(registro).Esegui(); }

} // namespace curavel
