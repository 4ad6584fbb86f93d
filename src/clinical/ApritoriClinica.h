#pragma once
// The openers the clinical records install for the areas below: the therapy
// plans of one client for the clients registry, the x-ray register entry and
// the x-ray labels for the agenda. Done when the library loads.

namespace curavel {

void InstallaApritoriClinica();
// The clinical tables that name a patient, for the clients registry's refusal.
void RegistraRiferimentiClinica();

} // namespace curavel
