#pragma once
// The lines of a search of the registry form and of the windows built like
// it: each criterion one "AND(...)" line of SQL and its part of the summary
// the window shows. Values are written as literals (LetteraleSQL), since the
// grid runs its SQL again as text. The areas' search criteria (their
// Letture* and Operazioni*) are made of these.
#include <QString>
#include <QStringList>

namespace curavel {

// "The column contains the typed text", in any case; the summary names the
// column without its table. Nothing for an empty text.
void CriterioContiene(QStringList &sql, QString &sommario, const QString &colonna, const QString &testo);
// "The column equals the value", given as its literal (LetteraleSQL,
// LetteraleSQLData) and as the summary shows it.
void CriterioUguale(QStringList &sql, QString &sommario, const QString &colonna, const QString &letterale,
                    const QString &mostrato);

} // namespace curavel
