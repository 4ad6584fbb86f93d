#pragma once
// The openers the documents install for the agenda: the appointment invoicing
// of one slot and the document form on the document it made. Done when the
// library loads.

namespace curavel {

void InstallaApritoriDocumenti();

} // namespace curavel
