#pragma once
// The accounting program's due dates of the documents: the Paradox table
// SCADCLI.DB under ContabDir + "SCADCLI", one row per instalment, whose
// primary key begins with the document's date, number and client. The
// payment-schedule library writes it; deleting and printing a document read it.
#include <QDate>
#include <QString>
#include <vector>

#include "platform/Paradox.h"

namespace curavel {

class TTabXForm;

// The table's fields; the first four (date, number, client, instalment) are the key.
const std::vector<CampoParadox> &CampiScadCli();
constexpr int ChiaviScadCli = 4;
QString PercorsoScadCli(TTabXForm *t);

// The instalments of a document. A table that cannot be read raises an
// error naming it.
int ScadenzeDocumento(TTabXForm *t, const QDate &data, const QString &numero, const QString &cliente);

// A table of the accounting folder that cannot be read: the Italian reason,
// naming the table.
[[noreturn]] void TabellaContabilitaIlleggibile(const QString &tabella, const std::exception &e);

} // namespace curavel
