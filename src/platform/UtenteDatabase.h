#pragma once
// Who an attachment is: the database layer's rule for a user that its
// parameters do not name (src/platform/IBDatabase.cpp).
#include <QString>

namespace curavel {

// True when a database name reaches a server: "host:path" or "host/port:path"
// (the port or service after the slash), as opposed to a path on this machine.
bool NomeSuServer(const QString &nome);

// The user of an attachment whose parameters name none. Through a server the
// session's ISC_USER, as Firebird's own tools read it, else SYSDBA: a clinic
// gives its workstations a user of its own instead of the administrator. The
// engine in this process checks no password, and the user there only decides
// whose the objects are: always SYSDBA, whatever the session says, so that a
// local installation stays as it is.
QString UtentePredefinito(const QString &nomeDatabase);

} // namespace curavel
