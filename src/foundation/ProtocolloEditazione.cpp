// curavel-aree: finestre (tells a failed save in its window's box)
#include "foundation/ProtocolloEditazione.h"

#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

void erroreEditazione(const QString &testo, QWidget *finestra, TipoMsg tipo = TipoMsg::Error)
{
    // curavel-aree: dialogo (the edit protocol's error box is its job)
    MessageDlg(testo, tipo, mbOK, finestra);
}

QVariant chiave(const TabellaEditazione &t, const QString &codice)
{
    return t.ChiaveIntera ? QVariant(codice.toLongLong()) : QVariant(codice);
}

void scriviRigaChiave(IBQuery &q, const TabellaEditazione &t, const QString &codice)
{
    QString colonne = t.ColonnaChiave, valori = QStringLiteral(":CHIAVE");
    for (const auto &[colonna, valore] : t.ValoriRigaChiave) {
        colonne += "," + colonna;
        valori += "," + valore;
    }
    for (size_t i = 0; i < t.ParametriRigaChiave.size(); ++i) {
        colonne += "," + t.ParametriRigaChiave[i].first;
        valori += QStringLiteral(",:K%1").arg(i);
    }
    // curavel-aree: nome (the edit protocol's save of its caller's table)
    q.SQL = {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.Tabella, colonne, valori)};
    q.SetParam(QStringLiteral("CHIAVE"), chiave(t, codice));
    for (size_t i = 0; i < t.ParametriRigaChiave.size(); ++i)
        q.SetParam(QStringLiteral("K%1").arg(i), t.ParametriRigaChiave[i].second);
    q.ExecSQL();
}

} // namespace

// ---------------------------------------------------------------- the key row

void ScriviRigaChiave(const TabellaEditazione &t, const QString &codice)
{
    IBQuery q(nullptr, t.Database, t.Transazione);
    t.Transazione->Assicura();
    scriviRigaChiave(q, t, codice);
}

bool InserisciRigaChiave(const TabellaEditazione &t, const QString &codice, const QString &testo, QWidget *finestra)
{
    try {
        GuardiaScrittura g(t.Transazione);
        ScriviRigaChiave(t, codice);
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        erroreEditazione(testo, finestra);
        return false;
    }
}

bool CancellaRigaChiave(const TabellaEditazione &t, const QString &codice, QWidget *finestra)
{
    IBQuery q(nullptr, t.Database, t.Transazione);
    try {
        GuardiaScrittura g(t.Transazione);
        if (t.CancellazioneCollegata)
            t.CancellazioneCollegata(&q, codice);
        q.Close();
        // curavel-aree: nome (the edit protocol's save of its caller's table)
        q.SQL = {QStringLiteral("DELETE FROM %1 WHERE %2=%3").arg(t.Tabella, t.ColonnaChiave, t.Chiave)};
        q.SetParam(QStringLiteral("CHIAVE"), chiave(t, codice));
        q.ExecSQL();
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        erroreEditazione(MessaggiEditazione::RigaChiaveRimasta(t.ColonnaChiave, codice, e.ConflittoLock()), finestra,
                         TipoMsg::Warning);
        return false;
    }
}

void SalvataggioFallito(const TabellaEditazione &t, StatoEdit stato, const QString &codice, QWidget *finestra)
{
    SalvataggioFallito(
        stato, [&] { CancellaRigaChiave(t, codice, finestra); }, finestra);
}

void SalvataggioFallito(StatoEdit stato, const std::function<void()> &cancellaChiave, QWidget *finestra)
{
    erroreEditazione(MessaggiEditazione::ErroreMemorizzazione, finestra);
    if (stato == StatoEdit::Inserimento)
        cancellaChiave();
}

// ---------------------------------------------------------------- the protocol

ProtocolloEditazione::ProtocolloEditazione() = default;

ProtocolloEditazione::~ProtocolloEditazione() = default;

bool ProtocolloEditazione::Nuovo(const QString &codice)
{
    const bool inserita = cfg_.InserisciChiave
                              ? cfg_.InserisciChiave(codice)
                              : InserisciRigaChiave(cfg_.Tabella, codice, cfg_.ErroreInserimento, cfg_.Finestra);
    if (!inserita)
        return false;
    // a registry's new row is not held while it is filled, only a new document
    inserendo(codice, false);
    return true;
}

void ProtocolloEditazione::Inserito(const QString &codice)
{
    // another workstation's Edita on the new document is refused while it is filled
    inserendo(codice, true);
}

void ProtocolloEditazione::inserendo(const QString &codice, bool trattenuto)
{
    codice_ = codice;
    rigaChiave_ = true;
    stato_ = StatoEdit::Inserimento;
    if (trattenuto)
        prendiBlocco(true);
}

bool ProtocolloEditazione::prendiBlocco(bool silenzioso)
{
    blocco_.Rilascia();
    if (!cfg_.Lock)
        return true;
    auto lock = cfg_.Lock;
    const QString codice = codice_;
    blocco_ = BloccoRiga::Prendi([lock, codice](bool b) { return lock(codice, b); }, silenzioso);
    return bool(blocco_);
}

bool ProtocolloEditazione::Edita(const QString &codice)
{
    codice_ = codice;
    if (!prendiBlocco())
        return false;
    // the list was read before the lock: another operator may have saved since
    if (!rileggi()) {
        blocco_.Rilascia();
        erroreEditazione(MessaggiEditazione::GiaCancellato, cfg_.Finestra, TipoMsg::Warning);
        return false;
    }
    stato_ = StatoEdit::Editazione;
    return true;
}

bool ProtocolloEditazione::rileggi()
{
    if (!cfg_.Rileggi)
        return true;
    return cfg_.Rileggi(codice_);
}

Esito ProtocolloEditazione::Conflitto()
{
    RiprendiBlocco();
    if (!rileggi())
        return RigaSparita();
    return Esito::Avviso(MessaggiEditazione::ModificatoDaAltri);
}

UnitaDiLavoro::UnitaDiLavoro(IBTransaction *contesto, bool propria) : tr_(contesto)
{
    if (!propria)
        return;
    propria_ = std::make_unique<TransazionePropria>(nullptr, contesto->DefaultDatabase());
    propria_->Params = contesto->Params;
    tr_ = propria_.get();
}

UnitaDiLavoro::~UnitaDiLavoro() = default;

UnitaDiLavoro::UnitaDiLavoro(UnitaDiLavoro &&) noexcept = default;

UnitaDiLavoro ProtocolloEditazione::Lavoro() const
{
    // the caller's snapshot is older than what the edit showed, and its lists
    // read through it: the unit begins a transaction of its own, which sees
    // what is committed now and ends with the unit
    TTabXForm *chiamante = cfg_.ContestoDelChiamante ? cfg_.ContestoDelChiamante() : nullptr;
    // curavel-aree: contesto (a caller's unit of work is joined so that its own guard ends it)
    UnitaDiLavoro lavoro(chiamante ? chiamante->IBTransaction1() : cfg_.Tabella.Transazione, chiamante != nullptr);
    if (SalvataggioIniziato)
        SalvataggioIniziato(*lavoro.Transazione());
    return lavoro;
}

std::optional<bool> ProtocolloEditazione::Salva(const std::function<bool(IBTransaction *tr)> &scrivi, Esito &conflitto)
{
    const UnitaDiLavoro lavoro = Lavoro();
    try {
        return scrivi(lavoro.Transazione());
    } catch (const IBError &e) {
        if (!e.ConflittoLock())
            throw;
    }
    conflitto = Conflitto();
    return std::nullopt;
}

void ProtocolloEditazione::RiprendiBlocco()
{
    if (stato_ == StatoEdit::Consultazione)
        return;
    // taken again quietly: what went on is told once, by the caller
    prendiBlocco(true);
}

void ProtocolloEditazione::Memorizzato()
{
    blocco_.Rilascia();
    rigaChiave_ = false;
    stato_ = StatoEdit::Consultazione;
}

Esito ProtocolloEditazione::RigaSparita()
{
    Memorizzato();
    return Esito::Avviso(MessaggiEditazione::GiaCancellato);
}

void ProtocolloEditazione::Fallito(bool sparita)
{
    erroreEditazione(MessaggiEditazione::ErroreMemorizzazione, cfg_.Finestra);
    if (stato_ != StatoEdit::Inserimento)
        return;
    if (sparita)
        rigaChiave_ = false;
    else if (rigaChiave_)
        cancellaRigaChiave();
}

bool ProtocolloEditazione::cancellaRigaChiave()
{
    const bool cancellata =
        cfg_.CancellaChiave ? cfg_.CancellaChiave(codice_) : CancellaRigaChiave(cfg_.Tabella, codice_, cfg_.Finestra);
    if (cancellata)
        rigaChiave_ = false;
    return cancellata;
}

void ProtocolloEditazione::Annulla()
{
    // the lock is a write on the row itself: let go before the row goes
    blocco_.Rilascia();
    if (stato_ == StatoEdit::Inserimento && rigaChiave_)
        cancellaRigaChiave();
    rigaChiave_ = false;
    stato_ = StatoEdit::Consultazione;
}

bool ProtocolloEditazione::Abbandona()
{
    const bool aperta = InCorso();
    blocco_.Rilascia();
    rigaChiave_ = false;
    stato_ = StatoEdit::Consultazione;
    return aperta;
}

Esito ProtocolloEditazione::PuoChiudere() const
{
    if (!InCorso())
        return true;
    return Esito::Avviso(MessaggiEditazione::Chiusura);
}

} // namespace curavel
