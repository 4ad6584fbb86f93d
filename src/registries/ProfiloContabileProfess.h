#pragma once
// A professional's accounting profile in the accounting program: the supplier
// record (FORNITO.DB, or FORNITO of the Firebird archive), his three accounts
// of one kind of medicine in the chart PCONTI.DB and the CONTIPR row that ties
// him to that kind and its revenue account. Built from "Pr&ofilo contab." of
// the professionals registry after the preview TAntPrForm.
//
// The three stores share no transaction: nothing is ever overwritten (each
// write is preceded by its own existence test, the Paradox ones under the
// table's lock), and a failure tells what was written, so that running the
// profile again completes the rest.
#include <QString>

class QWidget;

namespace curavel {

class TProfessForm;
class TTabXForm;

// The nature of an account's ledger (the PCONTI row of its first two
// characters); empty, after a warning, when the ledger is missing.
QString TrovaNaturaConto(TTabXForm *t, const QString &conto, QWidget *parent = nullptr);

// The code width of the accounting program's suppliers: NumCaratteri of
// DITTE.DB, or NumCarFor of DITCUST.DB when its FormattDiffCliFor is 1.
// Throws the table layer's error when a table cannot be read.
int LarghezzaCodiceFornitore(TTabXForm *t);

// The profile of the registry's current professional.
void ProfiloContabileProfessionista(TProfessForm *registro);

} // namespace curavel
