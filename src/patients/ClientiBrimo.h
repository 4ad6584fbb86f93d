#pragma once
// The clinical-chart program's clients (its Paradox CLIENTI.DB) as the
// practice's client registry takes them: the link check, the values each
// field gives a CLIENTI column, the comparison with a stored client and the
// statements that look a client up, read and write one.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "platform/Esito.h"

namespace curavel {

class IBQuery;
class TTabXForm;
class TabellaParadox;

// The clinical-chart client table: DirectoryBrimo + "STANDARD\CLIENTI\CLIENTI.DB".
QString PercorsoClientiBrimo(TTabXForm *tabX);

// The link checks in order; the first failure's text, empty when the table
// exists and opens.
QString ControllaCollegamentoBrimo(TTabXForm *tabX, bool apriTabella = true);
// The same, the failure as a warning for the caller to show; went through
// when the link works.
Esito VerificaCollegamentoBrimo(TTabXForm *tabX);

// The fields the practice reads, in the order of the registry's columns.
const QStringList &CampiBrimo();
// The sixteen required fields that a table lacks (empty: the table is usable).
QStringList CampiBrimoMancanti(const TabellaParadox &tabella);

// The CLIENTI columns written, in order, and the values the current row of
// the table gives them: apostrophes as "´", empty as NULL, the cuts of the
// registry; the e-mail from `campoMail` ("EMail" for the import, "Mail" for
// the regularisation), NULL when the table has no such field.
const QStringList &ColonneBrimo();
std::vector<QVariant> ValoriBrimo(const TabellaParadox &tabella, const QString &campoMail);

// The columns of a stored client (a query over ColonneBrimo() but CODICE)
// that differ from the current row of the table, by their labels.
QStringList DifferenzeBrimo(const TabellaParadox &tabella, const IBQuery &cliente);

// Prepares the read of a stored client's columns that DifferenzeBrimo
// compares; ApriClienteBrimo opens it on one code (none stored: Eof).
void PreparaLetturaClienteBrimo(IBQuery &q);
void ApriClienteBrimo(IBQuery &q, const QString &codice);

// Prepares the look-up of a code among the stored clients; CodiceInAnagrafica
// runs it, in the query's transaction, and leaves it closed.
void PreparaCodiceInAnagrafica(IBQuery &q);
bool CodiceInAnagrafica(IBQuery &q, const QString &codice);

// Prepares the INSERT (or UPDATE OR INSERT) of a client, every value bound.
void PreparaScritturaBrimo(IBQuery &q, bool aggiorna);
void ImpostaValoriBrimo(IBQuery &q, const std::vector<QVariant> &valori);

} // namespace curavel
