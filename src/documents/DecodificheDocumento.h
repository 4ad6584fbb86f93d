#pragma once
// The decodings of a document header's codes that its frames show: client,
// professional, and the service of that professional's price list. Codes as
// typed (stored with "´"); the values come back in the columns' order, none
// when nothing matches.
#include <QString>
#include <QStringList>

namespace curavel {

class IBQuery;

// RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF
QStringList DecodificaCliente(IBQuery *q, const QString &codice);
// RAGSOC, TITOLO, ISCROM, SPECIALITA
QStringList DecodificaProfessionista(IBQuery *q, const QString &codice);
// DESCRIZIONE1, DESCRIZIONE2
QStringList DecodificaPrestazione(IBQuery *q, const QString &professionista, const QString &prestazione);

} // namespace curavel
