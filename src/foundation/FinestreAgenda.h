#pragma once
// Windows of the clinical records and of the recalls that the agenda opens on
// one of its rows: the x-ray register entry of an appointment, the x-ray label
// print of a day, the recall dialog and the recalls register, and the insert
// of the recall made there. The areas that build them install the openers;
// until they do, the calls say that the window is not available and nothing
// is written.
#include <QDate>
#include <QString>

#include "foundation/Apritore.h"

class QWidget;

namespace curavel {

class IBTransaction;
class TDataModuleCuravelF;

// The x-ray register entry of one agenda row, modal: true (mrOk) once it has
// recorded the x-ray and rewritten the row's note; false when nothing was saved.
using ApriRegistrazioneRadiografia = Apritore<bool(QWidget *owner, TDataModuleCuravelF **dm, const QString &idScheda,
                                                   const QString &ora, const QString &codiceStanza)>;
// The x-ray label print and worklist window on one day (first and last date), modal.
using ApriEtichetteRadiografie = Apritore<void(QWidget *owner, TDataModuleCuravelF **dm, const QDate &giorno)>;

// What the recall dialog opens with.
struct DatiRichiamo {
    QString paziente;                  // the patient label
    QString medico;                    // the doctor label: the sheet's agenda professional
    QString cellulare;                 // the client's recall mobile number
    bool cellulareModificabile = true; // false when the client already has one
    QString descrizioneVisita;         // composes the suggested text
};

// What the recall dialog answers after OK: the months of the radio button
// chosen (1, 3, 6, 9, 12, or the custom whole number), the mobile number in
// its edit and the text of its memo.
struct RispostaRichiamo {
    int mesi = 0;
    QString cellulare;
    QString testo;
};

// The recall dialog "Inserimento richiamo", modal: true on OK with the answer filled.
using ApriInserimentoRichiamo =
    Apritore<bool(QWidget *owner, TDataModuleCuravelF **dm, const DatiRichiamo &, RispostaRichiamo &)>;
// The recalls register, modal, positioned on one recall.
using ApriRegistroRichiami = Apritore<void(QWidget *owner, TDataModuleCuravelF **dm, int idRichiamo)>;

// A recall made from an appointment, sent by SMS, "DA SEGNALARE": the values
// as stored (the names and the number NULL when empty).
struct NuovoRichiamo {
    int id = 0;
    QDate dataCreazione, dataRichiamo;
    QString codiceCliente, nomeCliente, codiceProfessionista, nomeProfessionista, codicePrestazione, nomePrestazione,
        testoSuggerito, numCell;
};
// The recalls' insert in the caller's transaction tr, nothing committed;
// throws IBError. False when not installed.
using ScriviNuovoRichiamo = Apritore<bool(IBTransaction *tr, const NuovoRichiamo &)>;

ApriRegistrazioneRadiografia &RegistrazioneRadiografia();
ApriEtichetteRadiografie &EtichetteRadiografie();
ApriInserimentoRichiamo &InserimentoRichiamo();
ApriRegistroRichiami &RegistroRichiami();
ScriviNuovoRichiamo &ScritturaRichiamo();

} // namespace curavel
