#pragma once
// The medical reports' reads and writes: the document a report refers to
// (its client decoded as the documents' frames do), a new report made from a
// document, and the report's print tables (per-user heads and rows tables
// named by the print window), made and filled; the reports' search criteria.
// Each works in the caller's transaction, commits nothing and throws IBError
// on failure; codes are bound as given.
#include <QDate>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace curavel {

class IBTransaction;
struct DescrittoreDocumento;

// ---- the document of a report

// Date (invalid for none) and number of the document of the kind (an invoice
// for a kind outside the kinds); none when it is gone.
struct EstremiDocumento {
    QDate data;
    QString numero;
};
std::optional<EstremiDocumento> EstremiDocumentoReferto(IBTransaction *tr, int tipo, qint64 id);

// ---- a report from a document

// The client, professional and service description (NULL when the price list has none) of a document.
struct DocumentoDaRefertare {
    QString cliente, professionista;
    QVariant prestazione;
};
std::optional<DocumentoDaRefertare> LeggiDocumentoDaRefertare(IBTransaction *tr, const DescrittoreDocumento &d,
                                                              qint64 id);
// A new report of today for the document of the kind (an invoice stored as no kind).
void InserisciRefertoDaDocumento(IBTransaction *tr, qint64 codice, qint64 idDocumento, int tipoDocumento,
                                 const DocumentoDaRefertare &documento);

// ---- the print tables

void CreaTestateStampaReferto(IBTransaction *tr, const QString &tabella);
void CreaRigheStampaReferto(IBTransaction *tr, const QString &tabella);
// The report as printed: the professional by speciality, else title and name.
struct RefertoDaStampare {
    QVariant data;
    QString cliente, professionista;
    QVariant prestazione, testo;
};
// None when the report is gone.
std::optional<RefertoDaStampare> LeggiRefertoDaStampare(IBTransaction *tr, qint64 codice);
// The head row (page 1, with the company's city) and the one row; texts cut to their columns, empty as NULL.
void ScriviStampaReferto(IBTransaction *tr, const QString &testate, const QString &righe, const QString &citta,
                         const RefertoDaStampare &r);

// The reports' search, as the registry form's criteria lines and summary: each
// value given is one criterion; the client's and the professional's codes as
// typed (stored with "´"), the date shown in the summary as typed.
struct RicercaReferti {
    std::optional<qint64> codice, idFattura;
    std::optional<QDate> data;
    QString dataDigitata, paziente, professionista;
};
void CriteriRicercaReferti(const RicercaReferti &r, QStringList &sql, QString &sommario);

} // namespace curavel
