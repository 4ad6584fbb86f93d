#pragma once
// The central data module of one window: the company parameters copied into
// the context object, the main archive opened, the row-lock transactions, the
// project and situation codes under which layouts are stored, the start-up
// checks, the optional archives and the shared database operations. It shows
// nothing: a refusal answers its message to the window (Esito).
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

#include "foundation/Blocchi.h"
#include "foundation/CodiciSituazione.h"
#include "foundation/TabXForm.h"
#include "platform/Esito.h"

namespace curavel {

class TransazionePropria;

class EstensioneDataModule {
public:
    virtual ~EstensioneDataModule() = default;
};

// What shows a connection to an optional archive while it is tried: made
// with the first try's line, told each next try's, gone when the tries end.
class AvanzamentoConnessione {
public:
    virtual ~AvanzamentoConnessione() = default;
    virtual void Tentativo(const QString &riga) = 0;
};
// The windows install theirs when the library loads (the progress window,
// InfoElabForm.cpp): the data module shows nothing itself, and without one
// the tries go unseen.
std::function<std::unique_ptr<AvanzamentoConnessione>(const QString &riga)> &MostraAvanzamentoConnessione();

class TDataModuleCuravelF : public QObject {
    Q_OBJECT
public:
    // rifTabX: the context cell of the window (a cell holding the context object).
    TDataModuleCuravelF(QObject *owner, TTabXForm **rifTabX);
    ~TDataModuleCuravelF() override;

    TTabXForm **RifTabX;
    TTabXForm *TabX() const { return *RifTabX; }

    // ---- project and situation codes
    int CodiceProgetto = 0;
    // The situation codes, all 0 until the archive is reached: callers tell a
    // data module without its archive by them.
    const CodiciSituazione &Situazioni() const { return *situazioni_; }

    // ---- start-up checks: refused with the warning the starter shows
    // The main archive reached at construction, or the warning why not.
    const Esito &Apertura() const { return apertura_; }
    Esito VerificaBinDir();
    Esito VerificaCollContabilita();

    // ---- colours, report work files, decoders
    int OttieniColore(const QString &codice);
    void PuliziaFileTemporaneiStampa(const QString &nomeFile);
    // Read in tr when given (a caller already reading in a fresh snapshot), else in a read of its own.
    bool DecodificaPercorsoBase(const QString &id, QString &percorso, IBTransaction *tr = nullptr);
    bool DecodificaGrPrest(const QString &codice, QString &descrizione);

    // ---- optional archives, three tries over alternative drive letters; a
    // connection on another letter answers the paths set again on it, and
    // none the reason each try failed, for the window to tell
    Esito ConnettiArchiviFuji();
    Esito ConnettiArchiviPrestazConsigliate();
    Esito ConnettiArchivioAlt();

    // ---- row locks and existence checks (DataModuleLock.cpp)
    // The row of the kind named by its key (a time row: sheet, time, room) held
    // in the kind's lock transaction, after the kind's previous row is let go;
    // without blocca only let go. Nothing is shown: a refusal carries its
    // warning, avvisoInUso in place of the kind's own when another operator
    // holds the row.
    Esito CheckLock(Blocco tipo, const QStringList &chiave, bool blocca, const QString &avvisoInUso = {});
    // Lets go of the kind's row (CheckLock without blocca): a write of the
    // row itself, or a window done with it.
    void RilasciaLock(Blocco tipo);
    // True when the kind's table has the row (a service: professional and
    // service), read in a snapshot of its own.
    bool VerificaEsistenza(Blocco tipo, const QStringList &chiave);
    // The lock transaction of a kind; of an area's table, by its name, made on
    // first use (no-wait, concurrency, on the main archive) and apart from the
    // kinds' even when the name is a kind's table.
    IBTransaction *TransazioneLock(Blocco tipo);
    // The area's own, which it may restart.
    TransazionePropria *TransazioneLock(const QString &nome);

    // ---- new codes
    // Highest PERSONE.CODICE plus one, zero-padded to its width; refused with
    // the reason when the highest is no number.
    Esito NuovoCodicePersone(QString &codice);
    void NumeroTerapia(QString &numero);

    // ---- areas' own operations
    // An area's facet of the data module (its operations and their state), made
    // on first use and freed with the data module: an area adds operations in
    // its own folder, without touching this header.
    template <class E>
    E &Estensione()
    {
        std::unique_ptr<EstensioneDataModule> &e = estensioni_[std::type_index(typeid(E))];
        if (!e)
            e = std::make_unique<E>(this);
        return static_cast<E &>(*e);
    }

private:
    static constexpr CodiciSituazione nessunCodice_{};
    const CodiciSituazione *situazioni_ = &nessunCodice_;
    Esito apertura_;
    std::map<std::type_index, std::unique_ptr<EstensioneDataModule>> estensioni_;
    // the kinds' lock transactions by table (made with the data module), and the
    // areas' own by name apart: an area's name that is also a kind's table must
    // not end the kind's transaction
    std::map<QString, TransazionePropria *> transazioniLock_;
    std::map<QString, TransazionePropria *> transazioniAree_;
    void inizializza();
    void rilasciaLock();
    void creaTransazioniLock();
    void preparaTransazioniLock();
    void impostaCodici();
    Esito connettiOpzionale(int quale);
    Esito reimpostaPercorsi(int quale, const QString &lettera);
};

} // namespace curavel
