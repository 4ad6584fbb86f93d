#pragma once
// The professionals (PROFESS) as the registry reads them: the code to
// propose, a code still named by other rows, the professional's presence,
// heading and print. Each reads in the caller's transaction, ends nothing and
// throws IBError on failure; codes are bound as given.
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

namespace curavel {

class IBTransaction;

// The highest code, as stored; empty when there is none.
QString CodiceProfessionistaMassimo(IBTransaction *tr);
// A row of the price lists, the accounting profiles or the documents names the code.
bool CodiceProfessionistaOccupato(IBTransaction *tr, const QString &codice);
bool ProfessionistaEsistente(IBTransaction *tr, const QString &codice);

// What the professional's print shows: his record (CODICE, RAGSOC, TITOLO,
// SPECIALITA, ISCROM, PI, CF, INDIRIZZO, CAP, CITTA, PROVINCIA, TELEFONO,
// TELAB, TELUFF, TELCEL, TELFAX, NOTE, DATANASCITA, LUOGONASCITA) and his
// price list by service (CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2,
// PREZZOUNITARIO, PERCENTUALE, PUNTEGGIO), NULL as a null value.
struct StampaProfessionista {
    QVariantList testata;
    std::vector<QVariantList> righe;
};
// Nothing when there is no such professional.
std::optional<StampaProfessionista> LeggiStampaProfessionista(IBTransaction *tr, const QString &codice);

} // namespace curavel
