#pragma once
// What the invoice print window reads and writes of the archive: the
// document's VAT kind and client's mail address, the print tables of this
// user that an attachment gone left behind, and the document's printed mark.
// The tables are the kind's, from the kinds' table. The reads work in the
// transaction given; each throws IBError on failure.
#include <QString>
#include <QStringList>
#include <optional>

namespace curavel {

class IBDatabase;
class IBTransaction;
struct DescrittoreDocumento;

// TIPOIVA of the document.
std::optional<int> TipoIvaDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id);
// EMAIL of the document's client; empty when there is none.
QString EmailClienteDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id);

// This user's tables whose name begins with prefisso and whose comment is
// marca followed by an attachment that is gone, in a snapshot of its own.
QStringList TabelleStampaAbbandonate(IBDatabase *db, const QString &prefisso, const QString &marca);

// STAMPATO of the document set, in a transaction of its own committed here:
// the window's shared snapshot may be older than the electronic invoice's
// number just stored on this row, and would take that write for a concurrent
// update. A failure rolls it back.
void SegnaDocumentoStampato(IBDatabase *db, const DescrittoreDocumento &d, qint64 id);

} // namespace curavel
