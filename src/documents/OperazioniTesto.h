#pragma once
// The rows frame's reads and writes: the header it shows and the rows it
// loads and writes back whole, and what it reads while rows are typed (a
// service of the professional's price list, a standard service, a linked
// service, a stock phrase, the professional's stamp); the stock phrases'
// search criteria. The document's tables
// are the kind's, from the kinds' table. Each works in the transaction given,
// commits nothing and throws IBError on failure; codes are bound as given.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "documents/TabellaTesto.h"
#include "platform/Importo.h"

namespace curavel {

class IBDatabase;
class IBTransaction;
struct DescrittoreDocumento;

// The header above the rows, as texts in the library's formats; the
// professional is not read for the professional's invoices. An unknown
// document gives empty texts.
struct IntestazioneTesto {
    QString cliente, ragioneSociale, data, numero, tipoIva, professionista;
};
IntestazioneTesto LeggiIntestazioneTesto(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id);

// The document's rows by NRIGA, the first `campi` fields of each: decimals
// and whole numbers as Importo, texts as texts, NULL as a null value.
std::vector<TTableTesto::Riga> LeggiRigheTesto(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                               qint64 id, int campi);
// The document's rows replaced by those of the table (with the basic mode's
// fields when asked), through the documents' own writes
// (ScrittureDocumenti.h): an empty text and an empty number as NULL.
void ScriviRigheTesto(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, const TTableTesto &righe,
                      bool basic);

// NFATTURA and CODICEPROFESSIONISTA of the document (empty for none).
struct NumeroEProfessionista {
    QString numero, professionista;
};
NumeroEProfessionista LeggiNumeroEProfessionista(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                 qint64 id);

// A service of a professional's price list (PRESTAZ), its codes compared at
// any length (a longer one matches nothing); an amount NULL stays none.
struct PrestazioneListino {
    QString descrizione1, descrizione2;
    std::optional<Importo> prezzoUnitario, percentuale;
};
std::optional<PrestazioneListino> LeggiPrestazioneListino(IBDatabase *db, IBTransaction *tr,
                                                          const QString &professionista, const QString &prestazione);

// A standard service's (PRESTSTD) description and base price.
struct DatiPrestazioneStandard {
    QString descrizione;
    Importo prezzoBase;
};
std::optional<DatiPrestazioneStandard> LeggiPrestazioneStandard(IBDatabase *db, IBTransaction *tr,
                                                                const QString &codice);

// The service a professional's service brings along (PRCOLL).
struct PrestazioneCollegata {
    QString codice, testoAlternativo;
    Importo percentuale;
};
std::optional<PrestazioneCollegata>
LeggiPrestazioneCollegata(IBDatabase *db, IBTransaction *tr, const QString &professionista, const QString &prestazione);

// The text of a stock phrase (FRASI); empty when there is none.
QString TestoFrase(IBDatabase *db, IBTransaction *tr, const QString &codice);
// The stock phrases' search, as criteria lines and summary: the code, a whole
// number of the key's range, compared exactly; the title contained in any
// case; the phrase's text holding the typed one (CONTAINING, in any case).
// False when the code is no such number: it is left out, since it would fail
// the whole list.
bool CriteriRicercaFrasi(const QString &codice, const QString &titolo, const QString &frase, QStringList &sql,
                         QString &sommario);

// The professional's stamp as rows of text: the fields the professionals
// registry marks for printing, a blank row between name and address; none
// when the professional is unknown.
QStringList RigheTimbroProfessionista(IBDatabase *db, IBTransaction *tr, const QString &codice);

} // namespace curavel
