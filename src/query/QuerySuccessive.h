#pragma once
// Successive queries of the Paradox query window in history mode: a query
// over the answer of the query before it. Each link of the chain is stored
// in STOINT under Codice1 2000 and its own number; the query before ends
// with a forward link row ("QUERY SUCCESSIVA", Mostra 4, the number), the
// successive query starts with a back link ("QUERY PRECEDENTE", the number
// of the query before). The answer of the query at level d is copied into
// RSUCCdd.DB of the work folder's QUERY/RISPTMP/RISPSUCC, which the query
// at level d + 1 reads.
//
// A new number is taken and the forward link stored in one write under
// STOINT's lock, so two workstations creating successive queries at once
// take different numbers.
namespace curavel {

class TQueryForm;

inline constexpr int LivelliPuliti = 30;

// Passes to the successive query, creating it when the grid has no forward link.
void PassaAQuerySuccessiva(TQueryForm &f);
// The number a new successive query would take now.
double NumeroQuerySuccessiva(TQueryForm &f);
// Back to the query before; `chiedi`: a changed grid may be stored first.
void PassaAQueryPrecedente(TQueryForm &f, bool chiedi);
// Deletes the shown successive query when it is the last of its chain.
void EliminaUltimaQuerySuccessiva(TQueryForm &f);
// F11 and F12 of the field grid: pass back or forward when the window
// can, otherwise close, respectively run the query.
void Precedente1Click(TQueryForm &f);
void Successiva1Click(TQueryForm &f);

// Installs "PassaPrecedente", "PassaSuccessiva", "EliminaSuccessiva",
// "Precedente", "Successiva" and "PassaAQueryPrecedente" among the window's tools.
void InstallaStrumentiSuccessive();

} // namespace curavel
