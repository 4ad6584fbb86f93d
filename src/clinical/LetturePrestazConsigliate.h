#pragma once
// The reads of the association of a patient's recommended services with the
// services of a document: the document's header, and the two lists the
// window shows (the open recommendations for a company, the services of the
// document with its internal documents), prepared here and opened by the
// window. Each reads in the caller's transaction and throws IBError on failure.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace curavel {

class IBQuery;
class IBTransaction;
struct DescrittoreDocumento;

struct TestataDaAssociare {
    QDate data;
    QString numero, cliente;
};
// DATAFATTURA, NFATTURA, CODICECLIENTE of the document of the kind; none when
// it is gone. The dental chart shows the same header.
std::optional<TestataDaAssociare> LeggiTestataDaAssociare(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id);

// The client's recommendations for the company not yet carried out, by ID.
void PreparaElencoPrestazConsigliate(IBQuery &q, const QString &cliente, const QString &ditta);
// Of the recommendations given, those no longer open (carried out, or gone).
std::vector<qint64> PrestazConsigliateNonAperte(IBTransaction *tr, const std::vector<qint64> &id);
// The services of the documents of that date whose number begins with the
// document's (the document and its internal documents), with their
// professional, quantity, prices and the price list's percentage.
void PreparaElencoPrestazioniDocumento(IBQuery &q, const DescrittoreDocumento &d, const QDate &data,
                                       const QString &numero);

} // namespace curavel
