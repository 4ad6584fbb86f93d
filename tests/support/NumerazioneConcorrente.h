#pragma once
// Workstations (processes) inserting documents of one table at the same
// moment, through whatever their installation's dati.ini names: every
// insertion succeeds without asking to repeat, every document is there,
// numbered, and the numbers run from 00001 without a gap or a repetition;
// and a workstation that dies at any step of an insertion leaves no document
// and no number behind.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "Installazione.h"

namespace curavel::test {

inline const QString ErroreNumerazione =
    QStringLiteral("Errore interno durante l'assegnazione del numero documento. Ripetere l'operazione");

using LettoreRighe = std::function<QList<QVariantList>(const QString &file, const QString &sql)>;

// Three workstations insert quanti documents each of the kind (a
// professional's invoices all for the professional "P1") without a pause,
// while a fourth, stopped with its document written and its number taken but
// not committed, is killed as they start. protocollo is what each
// workstation's connection must report ("TCPv4" through a server, empty in
// process); leggi reads the archive afterwards.
void ProvaNumerazioneConcorrente(const Installazione &inst, int quanti, const QString &protocollo,
                                 const LettoreRighe &leggi, int tipo = 0);

// For each step of an insertion, in turn: a workstation inserting a document
// of the kind is killed at that step while a second one waits for the
// series; the second goes on once the engine frees the dead one's lock, and
// its insertion succeeds.
void ProvaMorteDuranteNumerazione(const Installazione &inst, int tipo, const QString &protocollo,
                                  const LettoreRighe &leggi);

// A workstation holds the series a second with its document written and not
// committed: a second one waits, numbers nothing meanwhile, and takes the next
// number without a refusal or a message.
void ProvaSerieTenutaDaUnaPostazioneViva(const Installazione &inst, int tipo, const QString &protocollo,
                                         const LettoreRighe &leggi);

// A workstation holds the series with its document written and not
// committed for longer than a second one may wait: the second's wait ends
// once, at its limit, and it tells the operator another workstation is
// numbering a document of that kind; nothing of its own is written.
void ProvaSerieTenutaOltreLAttesa(const Installazione &inst, int tipo, const QString &protocollo,
                                  const LettoreRighe &leggi);

// The pre-invoice those transfers copy, client and rows, written on the
// archive's file (before a server serves it).
void PreparaPreFatturaDaRiversare(const Installazione &inst);

// A workstation turning a pre-invoice into invoices killed at the step where
// the new invoice is numbered, after its copies, then at random moments of a
// run of transfers (uccisioniACaso times): no invoice is left without its
// client or rows, no number given twice or lost; another workstation's
// transfer goes on. A random kill may fall inside the engine: in process, the
// engine's lock table shared by the workstations of one machine keeps the
// dead one's mutex and stops them all, so random kills go through a server.
void ProvaMorteDuranteRiversamenti(const Installazione &inst, const QString &protocollo, const LettoreRighe &leggi,
                                   int uccisioniACaso);

// Professionals' invoices dated today, yesterday and tomorrow in turn, by one
// workstation: a back-dated invoice never leaves the next one a number the
// year already holds, so every insertion succeeds without a message and the
// numbers run from 00001 without a gap or a repetition, each professional's
// own too. protocollo as above.
void ProvaFattureProfessionistiRetrodatate(const Installazione &inst, const QString &protocollo,
                                           const LettoreRighe &leggi);

} // namespace curavel::test
