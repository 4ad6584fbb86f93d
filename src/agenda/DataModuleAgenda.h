#pragma once
// The agenda's facet of the data module: sheet generation, time rows,
// renumbering, the appointment history and every write of an appointment.
#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

#include "foundation/DataModuleCuravelF.h"
#include "foundation/ScrittureAgenda.h"

namespace curavel {

// The time of the one row of a day the weekly template leaves empty, as the
// operator typed it; none when the operator declines.
using OraRigaSingola = std::function<std::optional<QString>()>;

class TDataModuleAgenda : public EstensioneDataModule {
public:
    explicit TDataModuleAgenda(TDataModuleCuravelF *dm) : dm_(dm) {}

    TDataModuleCuravelF *DataModule() const { return dm_; }
    TTabXForm *TabX() const { return dm_->TabX(); }

    // ---- sheets and time rows (GenerazioneSchede.cpp)
    // Sheets and free time rows from the weekly templates, for the weekdays named in
    // giorni ("LUN" ... "DOM", any separator) from dataInizio to dataFine inclusive;
    // a day without template rows skipped when rigaSingola is empty, else given one
    // row at the time it returns (the operator's, asked by the window). Refused with
    // the reason to show when it stops (silently when the operator stopped it or
    // gave no time); what was written before stays.
    Esito GeneraSchede(const QString &giorni, const QString &codiceProfessionista, const QDate &dataInizio,
                       const QDate &dataFine, const QString &testoAvanzamento, const OraRigaSingola &rigaSingola = {});
    bool VerificaEsistenzaRecordAgeRig(const QString &idScheda, const QString &ora, const QString &codiceStanza);
    // The service is in the x-ray list (NOMIRAD): its appointments carry the x-ray mark.
    bool VerificaPrestazioneRadiologica(const QString &codicePrestazione);
    // A free row within the standard working hours; refused with the message to show.
    Esito InserisciRecordAgeRig(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                                const QString &colore);
    // PROGRESSIVO of one sheet's rows (idScheda) or of every sheet dated in the range:
    // a warning "Nessuna scheda trovata" when no sheet matches; gone through, the rows
    // another user held (a line each, kept with their old numbers) as its message's text.
    Esito Rinumera(const QString &idScheda, const QDate &dataInizio, const QDate &dataFine);
    bool RinumeraAppuntamenti(const QString &idScheda, QString &messaggio, const QDate &dataInizio,
                              const QDate &dataFine)
    {
        const Esito e = Rinumera(idScheda, dataInizio, dataFine);
        messaggio = e.Testo();
        return bool(e);
    }

    // ---- appointment history (STOAGE)
    // Operation codes of the history routines.
    enum OperazioneStorico : quint8 { StoNuovo = 0, StoEdita = 1, StoElimina = 2, StoCambioOra = 3 };
    // AbStoricoAge is "1": callers then wrap their writes of AGERIG in the two routines below.
    bool StoricoAgendaAttivo();
    // Copies the time row as it is before the change into a new history row (idStorico);
    // refused with the error to show when the row is not there or the insert fails.
    // In tr, a unit of work's, or IBTransaction1.
    Esito RiversaRecordInStorico(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                                 quint8 operazione, QString &idStorico, IBTransaction *tr = nullptr);
    // Completes that history row from the time row as it is after the change; refused the same way.
    Esito AggiornaRecordInStorico(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                                  quint8 operazione, const QString &idStorico, IBTransaction *tr = nullptr);
    // The change of a time row (scrittura, which commits nothing) between the two
    // history routines when the history is on, all in IBTransaction1 and committed
    // once: row and history stand or fall together. A failed history step or
    // commit is refused with its error to show; a failed scrittura silently (it
    // tells its own).
    Esito ScriviRigaConStorico(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                               quint8 operazione, const QString &oraDopo, quint8 operazioneDopo,
                               const std::function<bool()> &scrittura);
    // One time row by its key.
    using RigaAgenda = curavel::RigaAgenda;
    // The same change over several time rows (scrittura, called per row), each
    // row between the history routines when the history is on, all committed
    // once or rolled back whole: no row changes unless every row does. Refused
    // as ScriviRigaConStorico is. In tr, a unit of work's, or IBTransaction1.
    Esito ScriviRigheConStorico(const std::vector<RigaAgenda> &righe, quint8 operazione,
                                const std::function<bool(const RigaAgenda &)> &scrittura, IBTransaction *tr = nullptr);

    // ---- an appointment's writes (ScrittureAppuntamenti.cpp): the one place that
    // writes an appointment's columns; other areas reach it through ScrittureAppuntamenti().
    // The UPDATE of one row's columns, values bound, in IBTransaction1; commits
    // nothing. Throws IBError (its text in "Errore.sql"), also when a row it
    // names is no longer there (moved or deleted meanwhile).
    void AggiornaAppuntamento(const RigaAgenda &r, const ValoriAppuntamento &valori);
    // The same values over several rows in one statement (the caller keeps the batches small).
    void AggiornaAppuntamenti(const std::vector<RigaAgenda> &righe, const ValoriAppuntamento &valori);
    // The caller's row lock released, the row written under a write guard;
    // on failure rolled back and refused with errore, an error
    // for the window to show (silently when empty), or else with RigaContesa
    // when another workstation holds or changed the row.
    Esito ScriviAppuntamento(const RigaAgenda &r, const ValoriAppuntamento &valori, const QString &errore);
    // The same values over several rows (a series) in one statement; the lock released is the first row's.
    Esito ScriviAppuntamenti(const std::vector<RigaAgenda> &righe, const ValoriAppuntamento &valori,
                             const QString &errore);
    // The same between the history routines (ScriviRigaConStorico); a failed
    // write is refused with errore, the engine's text after it when dettaglio
    // (a failed history step with its own), RigaContesa when another
    // workstation holds or changed the row; tentata tells whether the
    // write was tried (a failed history copy stops before it).
    Esito ScriviAppuntamentoConStorico(const RigaAgenda &r, const ValoriAppuntamento &valori, quint8 operazione,
                                       const QString &oraDopo, quint8 operazioneDopo, const QString &errore,
                                       bool dettaglio, bool *tentata = nullptr);
    // Booking: a new appointment in the history.
    Esito Prenota(const RigaAgenda &r, const ValoriAppuntamento &valori, const QString &errore);
    // Freeing: every appointment column emptied, the colour too when azzeraColore.
    static ValoriAppuntamento ValoriLiberazione(bool azzeraColore);
    Esito Libera(const RigaAgenda &r, bool azzeraColore, bool *tentata = nullptr);
    // A text or a mark: one column.
    Esito ScriviNota(const RigaAgenda &r, const QString &colonna, const QVariant &testo, const QString &errore);
    Esito Segna(const RigaAgenda &r, const QString &colonna, const QVariant &valore, const QString &errore);
    // The invoice mark: NOTE becomes nota; refused, rolled back and silent, on failure.
    Esito SegnaFatturato(const RigaAgenda &r, const QString &nota);

private:
    TDataModuleCuravelF *dm_;
};

// A write of a time row refused because another workstation holds the row,
// or changed it after this one read it: nothing was written.
inline const QString RigaContesa =
    QStringLiteral("Attenzione: un'altra postazione sta modificando questo orario, o lo ha appena modificato: "
                   "la modifica non è stata salvata.\rAggiornare la lista e ripetere l'operazione.");

// A move refused because the slot's plan lines are held by a plan's lines page.
inline const QString PianoAperto =
    QStringLiteral("Attenzione: l'appuntamento è collegato a un ciclo di cura la cui lista è aperta in questo "
                   "momento: chiuderla e ripetere l'operazione.");

// The agenda's operations of a data module.
inline TDataModuleAgenda &Agenda(TDataModuleCuravelF *dm) { return dm->Estensione<TDataModuleAgenda>(); }

// The UPDATE of one row's columns in the caller's transaction tr, the key bound
// as given, values bound; with cliente, only while the row still names that
// client. Releases no lock, commits nothing; the rows written. Throws IBError.
qint64 AggiornaAppuntamentoInTransazione(IBTransaction *tr, const ChiaveAppuntamento &k,
                                         const ValoriAppuntamento &valori, const QString *cliente = nullptr);

// Installs the appointment writes above as ScrittureAppuntamenti() (done when the library loads).
void InstallaScrittureAppuntamenti();
// The time rows' client column, for the clients registry's refusal.
void RegistraRiferimentiAgenda();

} // namespace curavel
