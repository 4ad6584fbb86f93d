#pragma once
// The openers the registries install for the areas below them and for the
// agenda: the professionals registry on one professional. Done when the
// library loads.

namespace curavel {

void InstallaApritoriAnagrafiche();

} // namespace curavel
