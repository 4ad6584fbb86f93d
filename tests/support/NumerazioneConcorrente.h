#pragma once
// Two workstations (two processes) inserting invoices of one table at the same
// moment, through whatever their installation's dati.ini names: every document
// is there and numbered, no number is given twice.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "Installazione.h"

namespace curavel::test {

inline const QString ErroreNumerazione =
    QStringLiteral("Errore interno durante l'assegnazione del numero documento. Ripetere l'operazione");

using LettoreRighe = std::function<QList<QVariantList>(const QString &file, const QString &sql)>;

// Each workstation inserts quanti invoices; an insertion that overlapped the
// other is repeated, as the operator would. protocollo is what each
// workstation's connection must report ("TCPv4" through a server, empty in
// process); leggi reads the archive afterwards.
void ProvaNumerazioneConcorrente(const Installazione &inst, int quanti, const QString &protocollo,
                                 const LettoreRighe &leggi);

} // namespace curavel::test
