/*
 * Builds search criteria by appending SQL and readable summary together, so what is shown follows
 * what is run.
 */
#include "foundation/CriteriRicerca.h"

#include "foundation/Utilita.h"

namespace curavel {

void CriterioContiene(QStringList &sql, QString &sommario, const QString &colonna, const QString &testo)
{
    const QString t = testo.toUpper();
    if (t.isEmpty())
        return;
    sql << "AND(UPPER(" + colonna + ") LIKE " + LetteraleSQL("%" + ApostrofoInAcuto(t) + "%") + ")";
    // With column A.NOME and text "ro" the summary gains "UPPER(NOME) LIKE %RO%;", without the
    // acute-accent substitution made in the SQL.
    sommario += "UPPER(" + colonna.section(QLatin1Char('.'), -1) + ") LIKE %" + t + "%;";
}

void CriterioUguale(QStringList &sql, QString &sommario, const QString &colonna, const QString &letterale,
                    const QString &mostrato)
{
    sql << "AND(" + colonna + "=" + letterale + ")";
    sommario += colonna.section(QLatin1Char('.'), -1) + "=" + mostrato + ";";
}

} // namespace curavel
