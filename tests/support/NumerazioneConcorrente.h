#pragma once
// Two workstations (two processes) inserting documents of one table at the
// same moment, through whatever their installation's dati.ini names: every
// document is there and numbered, no number is given twice; and a
// workstation that dies at any step of an insertion leaves no document
// without its number and no number given twice.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "Installazione.h"

namespace curavel::test {

inline const QString ErroreNumerazione =
    QStringLiteral("Errore interno durante l'assegnazione del numero documento. Ripetere l'operazione");

using LettoreRighe = std::function<QList<QVariantList>(const QString &file, const QString &sql)>;

// Each workstation inserts quanti documents of the kind (a professional's
// invoices all for the professional "P1"); an insertion that overlapped the
// other is repeated, as the operator would. protocollo is what each
// workstation's connection must report ("TCPv4" through a server, empty in
// process); leggi reads the archive afterwards.
void ProvaNumerazioneConcorrente(const Installazione &inst, int quanti, const QString &protocollo,
                                 const LettoreRighe &leggi, int tipo = 0);

// For each step of an insertion and its numbering guard, in turn: a
// workstation inserting a document of the kind is killed at that step while
// a second one overlaps it (bumped after it, its number computed before the
// first one's was written); the second goes on, and repeats when told to.
void ProvaMorteDuranteNumerazione(const Installazione &inst, int tipo, const QString &protocollo,
                                  const LettoreRighe &leggi);

} // namespace curavel::test
