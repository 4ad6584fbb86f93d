#pragma once
// The cycle of a Paradox work table: ask its state, which empties a free
// table and, while another workstation holds the standard file, moves the
// table to the next numbered name; at the end hand it back, which deletes
// only such a numbered substitute.
#include <QString>

#include "platform/Paradox.h"

namespace curavel {

// A work table: its folder, its current file name and the table object.
struct TabellaLavoro {
    QString Cartella; // with or without a trailing separator
    QString Nome;     // "QUTMP1.DB"; StatoTabella may change it
    TabellaParadox Tabella;
    QString Percorso() const;
};

inline const QString StatoNonEsiste = QStringLiteral("Non Esiste");
inline const QString StatoEsisteLibera = QStringLiteral("Esiste Libera");
inline const QString StatoEsisteOccupata = QStringLiteral("Esiste Occupata");

// "Non Esiste": no file (the table stays closed). "Esiste Libera": opened
// exclusively and emptied. "Esiste Occupata": another workstation holds it;
// the table takes the next numbered names until one has no file (left
// closed, for the caller to create) or opens exclusively (left open and
// emptied). The answer is that of the first name tried.
QString StatoTabella(TabellaLavoro &t);

// A numbered substitute (a name other than the standard one) is closed and
// deleted; the standard table is left as it is.
void EliminaTabella(TabellaLavoro &t, const QString &nomeStandard);

} // namespace curavel
