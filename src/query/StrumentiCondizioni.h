#pragma once
// The query window's tools for conditions, computed columns, sort, totals
// and sums, installed in TQueryForm::Strumenti(): InserisciRange (F6),
// InserisciFormule (F7), RaggruppaMesi (F8), EditorCondizione (F9),
// InserisciValore (F10), ElabAvanzate, InserisciSomma, and on the answer
// Somma and Ordina.
//
// "Elab. a&vanzate" hands its choice to that tool (CampiVisibili,
// BloccaQuery, QueryAffiancata, TogliQueryAffiancata, PassaPrecedente,
// PassaSuccessiva, EliminaSuccessiva), which says it is not available until
// installed.
#include <QStringList>

namespace curavel {

class TQueryForm;

void InstallaStrumentiCondizioni();

// The answer's sort after the engine's codes: the ORDER BY lines of a sort
// appended to the answer's statement (those of the previous sort removed), or
// removed when no column is sorted; the answer reopened.
void ApplicaOrdinamento(TQueryForm &f);

// The statement without the lines of its last ORDER BY.
QStringList TogliOrdinamento(QStringList sql);

} // namespace curavel
