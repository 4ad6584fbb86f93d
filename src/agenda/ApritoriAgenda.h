#pragma once
// The openers the agenda installs for the areas below it: the cycle invoicing
// (opened from the agenda's own grid through the invoicing hand-off) and the
// agenda profile of a professional, which the professionals registry opens;
// with them the appointment writes other areas reach (ScrittureAgenda) and the
// time rows' client column. Done when the library loads.

namespace curavel {

void InstallaApritoriAgenda();

} // namespace curavel
