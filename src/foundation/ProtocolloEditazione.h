#pragma once
// The one edit protocol of a window over a table of codes: browse, inserting
// (the bare key row is committed at Nuovo, so that its code is taken) and
// editing (the row lock held in a BloccoRiga for the whole edit). The window
// keeps its fields, checks and UPDATE; the protocol keeps the state, the key
// row, the lock and the standard messages, so that a failed first save
// deletes the key row, Annulla gives the row or the lock back and closing is
// refused while an edit is open. A new numbered document is held by its
// creator as an edited row is. An edit starts from the row as committed when its lock was
// taken, and a save that meets another's change shows the row as it is then,
// so that the next save writes over it. A save is one unit of work in one
// transaction the protocol hands to the window's writes (Salva).
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/BloccoRiga.h"
#include "foundation/MessaggiEditazione.h"

class QWidget;

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;
class TransazionePropria;
class TTabXForm;

enum class StatoEdit { Consultazione = 0, Inserimento = 1, Editazione = 2 };

// The transaction of one unit of work of a window (a save, a correction, a
// split), handed to every routine that writes it and ended once by its
// GuardiaScrittura: the context's writes' transaction on a window that owns
// it, one of its own on a caller's context, begun with the unit and gone
// with it, so that the caller's snapshot is never written in under it.
class UnitaDiLavoro {
public:
    UnitaDiLavoro(IBTransaction *contesto, bool propria);
    ~UnitaDiLavoro();
    UnitaDiLavoro(UnitaDiLavoro &&) noexcept;
    UnitaDiLavoro(const UnitaDiLavoro &) = delete;
    UnitaDiLavoro &operator=(const UnitaDiLavoro &) = delete;
    UnitaDiLavoro &operator=(UnitaDiLavoro &&) = delete;
    IBTransaction *Transazione() const { return tr_; }

private:
    std::unique_ptr<TransazionePropria> propria_;
    IBTransaction *tr_;
};

// The table of the key row and how its key is written; every value bound.
struct TabellaEditazione {
    IBDatabase *Database = nullptr;
    IBTransaction *Transazione = nullptr; // the writes, committed retaining
    QString Tabella;
    QString ColonnaChiave = QStringLiteral("CODICE");
    // the key as the statements compare it (":CHIAVE", "CAST(:CHIAVE AS VARCHAR(255))")
    QString Chiave = QStringLiteral(":CHIAVE");
    bool ChiaveIntera = false; // a generated ID, bound as a number
    // the key row's other columns: constant SQL expressions ("'0'", "'NOW'") and bound values
    std::vector<std::pair<QString, QString>> ValoriRigaChiave;
    std::vector<std::pair<QString, QVariant>> ParametriRigaChiave;
    // rows of other tables deleted with the key row, before it, in its transaction
    std::function<void(IBQuery *q, const QString &codice)> CancellazioneCollegata;
};

// The key row written in the table's transaction, not committed (a save that
// makes it again with its UPDATE). A failure is passed on.
void ScriviRigaChiave(const TabellaEditazione &t, const QString &codice);
// The key row inserted and committed; on failure "Errore.sql", the transaction
// rolled back, the error shown and false.
bool InserisciRigaChiave(const TabellaEditazione &t, const QString &codice, const QString &errore,
                         QWidget *finestra = nullptr);
// The key row deleted and committed; on failure the operator is told it stays.
bool CancellaRigaChiave(const TabellaEditazione &t, const QString &codice, QWidget *finestra = nullptr);
// A save that failed, rolled back by its write guard: reported; a new row's
// key row goes with it.
void SalvataggioFallito(const TabellaEditazione &t, StatoEdit stato, const QString &codice,
                        QWidget *finestra = nullptr);
// ... its key row removed by a routine of its own (the data module's, with its message).
void SalvataggioFallito(StatoEdit stato, const std::function<void()> &cancellaChiave, QWidget *finestra = nullptr);

struct ConfigurazioneEditazione {
    QWidget *Finestra = nullptr; // parent of the messages
    TabellaEditazione Tabella;
    QString ErroreInserimento = MessaggiEditazione::ErroreInserimento;
    // The data module's CheckLock of the table's kind.
    std::function<Esito(const QString &codice, bool blocca)> Lock;
    // The key row written and removed by routines of their own (the data
    // module's), each with its messages, in place of the table's statements.
    std::function<bool(const QString &codice)> InserisciChiave, CancellaChiave;
    // The row read again as committed now and shown in the edit's fields,
    // once its lock is taken and after a save that met another operator's
    // change; false when the row is gone (the protocol says so). The window
    // reads it as its refresh does, in a new snapshot of the writes'
    // transaction, so that the save does not meet as a conflict what was
    // read here (a window on its caller's context keeps its caller's snapshot).
    std::function<bool(const QString &codice)> Rileggi;
    // The context the window writes through when it is its caller's (a
    // picker, a window opened from another), null when the window owns it:
    // the caller's snapshot may not be written in under the caller, so each
    // save runs in a transaction of its own, begun with it (Salva).
    std::function<TTabXForm *()> ContestoDelChiamante;
};

class ProtocolloEditazione {
public:
    ProtocolloEditazione();
    ~ProtocolloEditazione();
    ProtocolloEditazione(const ProtocolloEditazione &) = delete;
    ProtocolloEditazione &operator=(const ProtocolloEditazione &) = delete;

    void Configura(ConfigurazioneEditazione configurazione) { cfg_ = std::move(configurazione); }
    const ConfigurazioneEditazione &Configurazione() const { return cfg_; }

    StatoEdit Stato() const { return stato_; }
    bool InCorso() const { return stato_ != StatoEdit::Consultazione; }
    const QString &Codice() const { return codice_; }
    void ImpostaCodice(const QString &codice) { codice_ = codice; }
    // The window shows a state (its interface setter); entering inserting, the key row is there.
    void ImpostaStato(StatoEdit stato)
    {
        if (stato == StatoEdit::Inserimento && stato_ != StatoEdit::Inserimento)
            rigaChiave_ = true;
        stato_ = stato;
    }
    // Inserting and the key row gone with a failed save: the next save writes it again.
    bool RicreaRigaChiave() const { return stato_ == StatoEdit::Inserimento && !rigaChiave_; }
    // The window's own failed save took the key row away: Annulla has none to delete.
    void RigaChiaveAndata() { rigaChiave_ = false; }

    // Nuovo: the key row committed, inserting; false after the error.
    bool Nuovo(const QString &codice);
    // Nuovo on a key row the caller made and committed (a numbered document);
    // the document held by its creator until Memorizza or Annulla, as an edit is.
    void Inserito(const QString &codice);
    // Edit: the row lock taken and held, the row read again as committed
    // now, editing; false after the lock's own warning, or the row's gone.
    bool Edita(const QString &codice);
    // Before the checks of a save: a refused save goes on without the lock.
    void RilasciaBlocco() { blocco_.Rilascia(); }
    // An edit whose save was refused is held again.
    void RiprendiBlocco();

    // The save written: back to browse.
    void Memorizzato();
    // The edited row deleted meanwhile by another user: back to browse, with
    // the warning the window shows (MostraEsito).
    Esito RigaSparita();
    // The save met another operator's change to the row (an update
    // conflict), rolled back: the lock taken again, the row shown as it is
    // now, the edit (or the new row) going on; the warning the window shows
    // (MostraEsito). The row gone meanwhile: as RigaSparita.
    Esito Conflitto();
    // The window's save (its checks and writes; false when refused), as one
    // unit of work: every write of it goes to `tr`, which the window ends
    // once with one GuardiaScrittura (its commit, or the rollback of the
    // whole). `tr` is the context's writes' transaction on a window that owns
    // it, a transaction of the save's own, begun now and gone after it, on a
    // caller's context. An update conflict it meets becomes Conflitto: the
    // answer is then none, the edit going on, and `conflitto` the warning the
    // window shows (MostraEsito).
    std::optional<bool> Salva(const std::function<bool(IBTransaction *tr)> &scrivi, Esito &conflitto);
    // A unit of work of the window outside an edit (the rows page, a
    // correction, a split), in the transaction Salva would hand a save.
    UnitaDiLavoro Lavoro() const;
    // Each unit's transaction as it begins: the tests put a failure between
    // two of its writes (IBTransaction::DopoScrittura).
    static inline std::function<void(IBTransaction &)> SalvataggioIniziato;
    // The save failed: the error; while inserting the key row is deleted, or,
    // gone already (sparita), written again by the next save.
    void Fallito(bool sparita = false);
    // Annulla: the lock given back, a new row's key row deleted, back to browse.
    void Annulla();
    // The protocol's row lock is held now (an edit, a new row being filled).
    bool Bloccato() const { return bool(blocco_); }
    // Closing: refused while inserting or editing, with the warning the window shows (MostraEsito).
    Esito PuoChiudere() const;
    // The connection lost: the edit given up, nothing written (the lock and
    // a new row's key row cannot be reached to release or delete), back to
    // browse; true when one was open.
    bool Abbandona();

private:
    // inserting the key row just made; held by its creator when trattenuto
    void inserendo(const QString &codice, bool trattenuto);
    bool cancellaRigaChiave();
    bool rileggi();
    bool prendiBlocco(bool silenzioso = false);

    ConfigurazioneEditazione cfg_;
    StatoEdit stato_ = StatoEdit::Consultazione;
    QString codice_;
    bool rigaChiave_ = false; // inserting: the key row is in the table
    BloccoRiga blocco_;
};

} // namespace curavel
