#pragma once
// Products, percentages and ratios of amounts rounded once, half away from
// zero, from their exact value to the decimals asked (0..4; 2: cents): a row's
// amount, a VAT, a discounted price or a percentage never pass through a
// double nor through a second rounding. Overflow throws std::overflow_error.
#include <QString>

#include "platform/Importo.h"

namespace curavel {

// importo * quantita.
Importo ProdottoArrotondato(Importo importo, Importo quantita, int decimali);
// percentuale % of importo (22 for 22%).
Importo PercentualeArrotondata(Importo importo, Importo percentuale, int decimali);
// Which percentage of intero parte is (25 of 200: 12,5); intero 0 throws std::domain_error.
Importo PercentualeDi(Importo parte, Importo intero, int decimali);
// The percentage taken off prezzo to leave netto, 100 - netto*100/prezzo (8 and
// 4,15: 48,13); 0 for a price below one cent, which has no share to take.
Importo PercentualeSconto(Importo prezzo, Importo netto, int decimali);

// Whether the amount, rounded to `decimali`, fits a NUMERIC(cifre, decimali)
// column (15, 2: up to 9.999.999.999.999,99 either way). The engine stores any
// 64-bit value in such a column: keeping within the type is ours to do.
bool EntroNumerico(Importo importo, int cifre, int decimali);
// The largest amount such a column holds.
Importo MassimoNumerico(int cifre, int decimali);

// Only the decimals held, no thousands separator: "12,5", "70", "-0,05" (how
// the price dialogs and the VAT panels' local totals show a number).
QString TestoBreve(Importo importo);

} // namespace curavel
