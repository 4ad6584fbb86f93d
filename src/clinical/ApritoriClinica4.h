#pragma once
// The openers the clinical records install for the document form: the link
// of an invoice to a therapy plan, the recommended services of a document,
// the acceptance of an estimate; and the physiotherapy synthesis of the
// therapy plans' lines page.

namespace curavel {

void InstallaApritoriClinica4();

} // namespace curavel
