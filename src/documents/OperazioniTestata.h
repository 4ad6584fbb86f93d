#pragma once
// The document window's reads of a header: the code lists its frames offer,
// the columns and the search criteria of the document list, the header of a document just inserted,
// a date and number already in use, the fresh read of a document its
// commands check, what its print checks of the client and the professional.
// The tables are the kind's, from the kinds' table. Each works in the
// transaction given (started when it is not), commits nothing and throws
// IBError on failure; texts are bound as given (callers store typed ones
// with "´"). The header's save, its date and number carried to the internal
// documents, its deletion and corrections are the documents' own writes
// (ScrittureDocumenti.h), which the window calls with these.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

#include "document_data/ScrittureDocumenti.h"
#include "platform/Importo.h"

namespace curavel {

class IBDatabase;
class IBTransaction;
class IBQuery;
struct DescrittoreDocumento;

// A code and its description, as a combo box offers them.
struct VoceCodice {
    QString codice, descrizione;
};
// The payment references (RIFINCASSI), by description.
std::vector<VoceCodice> RiferimentiIncasso(IBDatabase *db, IBTransaction *tr);
// The codes of classification 1-3 (CLASSFT1..3), by code.
std::vector<VoceCodice> Classificazioni(IBDatabase *db, IBTransaction *tr, int n);
// The classification search's list of classification n (1-3): the codes or
// descriptions holding the upper-case text (bound as given), every code for
// an empty one; the caller opens it.
void PreparaRicercaClassificazione(IBQuery &q, int n, const QString &testo);

// What the document list shows beside the columns every kind has.
struct OpzioniElencoDocumenti {
    bool pianoTerapie = false;             // the invoice's therapy plan (invoices only)
    std::array<bool, 3> classificazioni{}; // the classifications turned on
    bool basic = false;                    // the basic mode's columns (estimates only)
};
// The document list's statement up to its WHERE, the client's name joined;
// the caller adds its criteria as "AND(" lines.
QStringList ColonneElencoDocumenti(const DescrittoreDocumento &d, const OpzioniElencoDocumenti &o);
// The search frame's criteria of the document list, as its lines and their
// summary: the date (shown as typed) and, contained in any case, the number,
// the client's code and name, the professional's and the service's codes;
// an empty value is no criterion.
struct RicercaDocumenti {
    std::optional<QDate> data;
    QString dataDigitata, numero, cliente, ragioneSociale, professionista, prestazione;
};
void CriteriRicercaDocumenti(const DescrittoreDocumento &d, const RicercaDocumenti &r, QStringList &sql,
                             QString &sommario);
// The list of one professional's invoices: its criterion line, a literal
// (the grid runs the list's lines again as text).
QString CriterioProfessionistaDocumenti(const DescrittoreDocumento &d, const QString &professionista);

// DATAFATTURA, NFATTURA and TOTALEFATTURA (NULL: 0) of a document.
struct TotaleDocumento {
    QDate data;
    QString numero;
    Importo totale;
};
std::optional<TotaleDocumento> LeggiTotaleDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                    qint64 id);

// The columns of a document just inserted and numbered, as texts in the
// library's formats; nftprof and professionista for the professional's invoices.
struct DocumentoInserito {
    QString data, numero, tipoFatt, tipoIva, flag2, bolloVirtuale, nftprof, professionista;
};
std::optional<DocumentoInserito> LeggiDocumentoInserito(IBDatabase *db, IBTransaction *tr,
                                                        const DescrittoreDocumento &d, qint64 id);

// Another document of the kind (not id) has that date and number.
bool DataENumeroInUso(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, const QDate &data,
                      const QString &numero, qint64 id);

// What a command checks on a fresh read of the document; none when another
// user deleted it.
struct DocumentoRiletto {
    QDate data;
    QString numero, cliente, punteggio, tipoFatt;
};
std::optional<DocumentoRiletto> RileggiDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                 qint64 id);
// The document has rows of text.
bool DocumentoConTesto(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id);

// TIPOFATT, DATAFATTURA (as read: null for NULL) and NFATTURA of the
// document; empty values for an unknown one.
struct SuddivisioneDocumento {
    QString tipoFatt;
    QVariant data;
    QString numero;
};
SuddivisioneDocumento LeggiSuddivisioneDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                 qint64 id);
// The client has INVIATODA '0'.
bool ClienteInviatoDaZero(IBDatabase *db, const QString &cliente);
// The client is there with neither fiscal code nor VAT number.
bool ClienteSenzaCFEPI(IBDatabase *db, IBTransaction *tr, const QString &cliente);
// NOTE of the professional of a professional's invoice; empty for none.
QString NoteProfessionistaFatturaProf(IBDatabase *db, IBTransaction *tr, qint64 id);

} // namespace curavel
