#pragma once
// The openers the documents install for the agenda: the appointment invoicing
// of one slot and the document form on the document it made, with the
// documents' client columns. Done when the library loads.

namespace curavel {

void InstallaApritoriDocumenti();
// The documents' header tables, which name clients (run by the installer).
void RegistraRiferimentiDocumenti();

} // namespace curavel
