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

// The accounting profile's statements: the professional's record, his kind
// of medicine (CONTIPR), his supplier record in the accounting program's
// Firebird archive (FORNITO, tr of IBDatabase5). Each works in the caller's
// transaction, commits nothing and throws IBError on failure.

// What the supplier record copies of the professional's record.
struct AnagraficaProfessionista {
    QString Codice, RagSoc, Indirizzo, Cap, Citta, Provincia, Telefono, TelAb, Pi, Cf, TelFax, Note;
};
// Nothing when there is no such professional.
std::optional<AnagraficaProfessionista> LeggiAnagraficaProfessionista(IBTransaction *tr, const QString &codice);
// The kind of his first CONTIPR row; empty when he has none.
QString TipoContoProfessionista(IBTransaction *tr, const QString &codice);
bool ContoProfessionistaEsistente(IBTransaction *tr, const QString &codice, const QString &tipo);
// A CONTIPR row of a new ID; an empty account as NULL.
void InserisciContoProfessionista(IBTransaction *tr, const QString &codice, const QString &tipo, const QString &conto);
bool FornitoreContabileEsistente(IBTransaction *tr, const QString &codice);
// The supplier record of code codice with that account and the
// professional's data; each empty text as NULL, the short description
// the first 20 characters of the name.
void InserisciFornitoreContabile(IBTransaction *tr, const QString &codice, const QString &conto,
                                 const AnagraficaProfessionista &p);

} // namespace curavel
