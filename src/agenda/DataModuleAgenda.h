#pragma once
// The agenda's facet of the data module: sheet generation, time rows,
// renumbering and the appointment history.
#include <QDate>
#include <QString>
#include <functional>
#include <vector>

#include "foundation/DataModuleCuravelF.h"

namespace curavel {

class TDataModuleAgenda : public EstensioneDataModule {
public:
    explicit TDataModuleAgenda(TDataModuleCuravelF *dm) : dm_(dm) {}

    TDataModuleCuravelF *DataModule() const { return dm_; }
    TTabXForm *TabX() const { return dm_->TabX(); }

    // ---- sheets and time rows (GenerazioneSchede.cpp)
    // Sheets and free time rows from the weekly templates, for the weekdays named in
    // giorni ("LUN" ... "DOM", any separator) from dataInizio to dataFine inclusive.
    bool GeneraSchede(const QString &giorni, const QString &codiceProfessionista, const QDate &dataInizio,
                      const QDate &dataFine, const QString &testoAvanzamento, bool silenzioso);
    bool VerificaEsistenzaRecordAgeRig(const QString &idScheda, const QString &ora, const QString &codiceStanza);
    // The service is in the x-ray list (NOMIRAD): its appointments carry the x-ray mark.
    bool VerificaPrestazioneRadiologica(const QString &codicePrestazione);
    // A free row within the standard working hours; false with the message already shown.
    bool InserisciRecordAgeRig(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                               const QString &colore);
    // PROGRESSIVO of one sheet's rows (idScheda) or of every sheet dated in the range;
    // false with messaggio "Nessuna scheda trovata" when no sheet matches.
    bool RinumeraAppuntamenti(const QString &idScheda, QString &messaggio, const QDate &dataInizio,
                              const QDate &dataFine);

    // ---- appointment history (STOAGE)
    // Operation codes of the history routines.
    enum OperazioneStorico : quint8 { StoNuovo = 0, StoEdita = 1, StoElimina = 2, StoCambioOra = 3 };
    // AbStoricoAge is "1": callers then wrap their writes of AGERIG in the two routines below.
    bool StoricoAgendaAttivo();
    // Copies the time row as it is before the change into a new history row (idStorico);
    // false, with the message shown, when the row is not there or the insert fails.
    bool RiversaRecordInStorico(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                                quint8 operazione, QString &idStorico);
    // Completes that history row from the time row as it is after the change.
    bool AggiornaRecordInStorico(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                                 quint8 operazione, const QString &idStorico);
    // The change of a time row (scrittura, which shows its own message and commits
    // nothing) between the two history routines when the history is on, all in
    // IBTransaction1 and committed once: row and history stand or fall together.
    bool ScriviRigaConStorico(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                              quint8 operazione, const QString &oraDopo, quint8 operazioneDopo,
                              const std::function<bool()> &scrittura);
    // One time row by its key.
    struct RigaAgenda {
        QString idScheda, ora, codiceStanza;
    };
    // The same change over several time rows (scrittura, called per row), each
    // row between the history routines when the history is on, all committed
    // once or rolled back whole: no row changes unless every row does.
    bool ScriviRigheConStorico(const std::vector<RigaAgenda> &righe, quint8 operazione,
                               const std::function<bool(const RigaAgenda &)> &scrittura);

private:
    TDataModuleCuravelF *dm_;
    bool storicoInSospeso_ = false; // the history routines leave their commit to the caller
};

// The agenda's operations of a data module.
inline TDataModuleAgenda &Agenda(TDataModuleCuravelF *dm) { return dm->Estensione<TDataModuleAgenda>(); }

} // namespace curavel
