#pragma once
// The agenda profiles' reads of their registry window (TProfAppForm): the
// classifications a profile may take, and what stops a profile's deletion;
// the profiles' codes the agenda's selections list.
// Each reads in the transaction given and throws IBError on failure.
#include <QString>
#include <QStringList>

namespace curavel {

class IBDatabase;
class IBTransaction;

// The classifications' descriptions (C1PAPP), in order.
QStringList ClassificazioniProfiliAgenda(IBDatabase *db, IBTransaction *tr);
// Every profile's code, in order.
QStringList CodiciProfiliAgenda(IBDatabase *db, IBTransaction *tr);
// Whether the profile has a weekly template (SETTB rows).
bool ProfiloConSettimanaBase(IBDatabase *db, IBTransaction *tr, const QString &codice);
// Whether professionals are linked to the profile (PROFCOL rows).
bool ProfiloConProfessionistiCollegati(IBDatabase *db, IBTransaction *tr, const QString &codice);

} // namespace curavel
