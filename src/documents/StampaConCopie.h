#pragma once
// The direct print of a document: the copies dialog "Conferma", proposed from
// the kind's copies parameter or from the "<NCOPIEFT n>" tag of the
// professional's notes (kind 4); on Ok the choice is stored (not when it came
// from the tag) and the invoice print form prints that many copies.
#include <QString>

class QWidget;

namespace curavel {

class IBQuery;
class TDataModuleCuravelF;

// query: a reading query of the caller, on a running transaction.
void StampaConCopie(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &id, int tipo, IBQuery &query);

} // namespace curavel
