#pragma once
// The openers of the dental chart: its page on the document form and the
// drawing of the standard services' symbol preview.

namespace curavel {

void InstallaApritoriGrafica();

} // namespace curavel
