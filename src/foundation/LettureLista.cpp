/*
 * Rewrites the text of a list's SELECT and runs two small queries of its own about a column's
 * indexes and values. The rewriters find their clause words through one scanner that looks only at
 * the statement's own level, so a FROM or WHERE in a subquery, a quoted text or a comment is not
 * taken for the list's. A shape they do not recognise gives an empty string, or the text unchanged
 * where joins are dropped. The row count chains two of them: the selected values are replaced
 * first, then the joins that nothing names any longer go.
 */
#include "foundation/LettureLista.h"

#include "platform/IBDatabase.h"

#include <QRegularExpression>
#include <tuple>

namespace curavel {

namespace {

// Where a word of the statement's own level starts (outside brackets, texts,
// quoted names and comments), from `da` on; -1 when it is not there.
int parolaPrincipale(const QString &t, const QString &parola, int da = 0)
{
    int livello = 0;
    // What may stand inside a name. The word found must have none of these on either side, so that
    // FROM is not seen in VALID_FROM.
    auto lettera = [&](int i) {
        return i >= 0 && i < t.size() && (t[i].isLetterOrNumber() || t[i] == '_' || t[i] == '$');
    };
    // The scan starts from 0 even when `da` is further on, because the bracket level and the
    // quotes at `da` depend on all the text before it; `da` only holds back the match.
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // A doubled quote, as in 'L''ora', closes one text and opens the next at once, so the scan
        // stays in step. A quote never closed gives -1.
        if (c == '\'' || c == '"') {
            const int fine = t.indexOf(c, i + 1);
            if (fine < 0)
                return -1;
            i = fine;
        } else if (c == '-' && i + 1 < t.size() && t[i + 1] == '-') {
            const int fine = t.indexOf('\n', i);
            i = fine < 0 ? int(t.size()) : fine;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            const int fine = t.indexOf(QLatin1String("*/"), i + 2);
            i = fine < 0 ? int(t.size()) : fine + 1;
        } else if (c == '(') {
            ++livello;
        } else if (c == ')') {
            --livello;
        } else if (livello == 0 && i >= da && !lettera(i - 1) &&
                   t.mid(i, parola.size()).compare(parola, Qt::CaseInsensitive) == 0 &&
                   !lettera(i + int(parola.size()))) {
            return i;
        }
    }
    return -1;
}

} // namespace

QString ConCondizione(const QStringList &sql, const QString &condizione)
{
    // Line breaks, not spaces, join the lines: a -- comment must end with its own line.
    const QString t = sql.join('\n');
    const int from = parolaPrincipale(t, QStringLiteral("FROM"));
    if (from < 0)
        return {};
    // With one of these after the FROM, a condition added at the end would land past its place or
    // touch one SELECT of a UNION only, so the caller gets an empty string.
    for (const char *altra : {"GROUP", "HAVING", "UNION", "PLAN", "ORDER", "ROWS"})
        if (parolaPrincipale(t, QLatin1String(altra), from) >= 0)
            return {};
    const int where = parolaPrincipale(t, QStringLiteral("WHERE"), from);
    if (where < 0)
        return t + "\nWHERE " + condizione;
    // The 5 is the length of WHERE. With Z=3 added, "WHERE X=1 OR Y=2" becomes "WHERE ( X=1 OR
    // Y=2)" and then "AND Z=3" on a new line.
    return t.left(where) + "WHERE (" + t.mid(where + 5) + ")\nAND " + condizione;
}

QString ConValori(const QString &testo, const QStringList &valori)
{
    // All that stands before the FROM is replaced, a DISTINCT or FIRST included; a caller that
    // needs one puts it in the first of `valori`.
    const int from = parolaPrincipale(testo, QStringLiteral("FROM"));
    return from < 0 ? QString() : "SELECT " + valori.join(',') + '\n' + testo.mid(from);
}

QString SenzaGiunzioniInutili(const QString &testo)
{
    // Group 1 is the joined table and group 2 its alias; the lookahead keeps ON from being read as
    // an alias. The match ends on the condition's opening bracket, where the count below starts.
    static const QRegularExpression giunzione(
        QStringLiteral(
            "^LEFT\\s+(?:OUTER\\s+)?JOIN\\s+([A-Za-z_][\\w$]*)(?:\\s+(?!ON\\b)([A-Za-z_][\\w$]*))?\\s+ON\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    QString t = testo;
    for (int da = 0;;) {
        const int left = parolaPrincipale(t, QStringLiteral("LEFT"), da);
        if (left < 0)
            return t;
        da = left + 4;
        const QRegularExpressionMatch m = giunzione.match(t.mid(left));
        if (!m.hasMatch())
            continue;
        // the ON's brackets closed, texts and quoted names skipped
        int livello = 0, fine = -1;
        for (int i = left + int(m.capturedEnd(0)) - 1; i < t.size() && fine < 0; ++i) {
            if (t[i] == '\'' || t[i] == '"') {
                const int chiusa = t.indexOf(t[i], i + 1);
                if (chiusa < 0)
                    return t;
                i = chiusa;
            } else if (t[i] == '(') {
                ++livello;
            } else if (t[i] == ')' && --livello == 0) {
                fine = i + 1;
            }
        }
        if (fine < 0)
            return t;
        // The join is dropped only if the rest of the statement never has its table or alias
        // followed by a dot. The search covers the whole rest, texts and comments included, so a
        // chance mention keeps the join.
        const QString senza = t.left(left) + t.mid(fine);
        bool nominata = false;
        for (const QString &nome : {m.captured(1), m.captured(2)})
            if (!nome.isEmpty())
                nominata =
                    nominata ||
                    senza.contains(QRegularExpression("(^|[^\\w$])" + QRegularExpression::escape(nome) + "\\s*\\.",
                                                      QRegularExpression::CaseInsensitiveOption));
        if (!nominata) {
            t = senza;
            // The text after the removed join has moved to `left`, so the scan resumes there and
            // not past it. It does not go back: an earlier join that only this one named stays.
            da = left;
        }
    }
}

QString ConteggioFinoA(const QString &testo, int righe)
{
    // The constant needs a name because it is a column of a derived table. With `righe` 500, a
    // list of 20000 rows counts 500 and one of 30 counts 30, so a result equal to `righe` means at
    // least that many.
    const QString prime = ConValori(testo, {QStringLiteral("FIRST %1 1 RVMGRID_UNO").arg(righe)});
    return prime.isEmpty() ? QString() : "SELECT COUNT(*) FROM (" + SenzaGiunzioniInutili(prime) + ")";
}

QString ConGiunzioneInterna(const QString &testo, const QString &tabella)
{
    // the words after a LEFT of the statement's own level, blanks between
    auto parolaDopo = [&](int da, int &fine) {
        int i = da;
        while (i < testo.size() && testo[i].isSpace())
            ++i;
        int j = i;
        while (j < testo.size() && (testo[j].isLetterOrNumber() || testo[j] == '_' || testo[j] == '$'))
            ++j;
        fine = j;
        return testo.mid(i, j - i);
    };
    int trovata = -1, fineJoin = -1;
    for (int da = 0;;) {
        const int left = parolaPrincipale(testo, QStringLiteral("LEFT"), da);
        if (left < 0)
            break;
        da = left + 4;
        int fine = 0;
        QString parola = parolaDopo(left + 4, fine);
        // OUTER is optional: when present, the word after it must be JOIN. `fine` then marks the
        // end of JOIN, from which the rest of the statement is copied.
        if (parola.compare(QLatin1String("OUTER"), Qt::CaseInsensitive) == 0)
            parola = parolaDopo(fine, fine);
        if (parola.compare(QLatin1String("JOIN"), Qt::CaseInsensitive) != 0)
            continue;
        int fineNome = 0;
        if (parolaDopo(fine, fineNome).compare(tabella, Qt::CaseInsensitive) != 0)
            continue;
        // The scan goes on after the first match to get here: with `tabella` joined twice, nothing
        // tells which join is meant.
        if (trovata >= 0)
            return {};
        trovata = left;
        fineJoin = fine;
    }
    if (trovata < 0)
        return {};
    return testo.left(trovata) + QStringLiteral("JOIN") + testo.mid(fineJoin);
}

QString DaiNonGiunti(const QString &testo, const QString &tabella, const QString &colonna)
{
    const int from = parolaPrincipale(testo, QStringLiteral("FROM"));
    if (from < 0)
        return {};
    // FROM T [alias] LEFT [OUTER] JOIN tabella ON (x.a = y.b), then the rest
    static const QRegularExpression forma(
        QStringLiteral("^FROM\\s+([A-Za-z_][\\w$]*)(\\s+(?!LEFT\\b)[A-Za-z_][\\w$]*)?\\s+LEFT\\s+(?:OUTER\\s+)?JOIN\\s+"
                       "([A-Za-z_][\\w$]*)\\s+ON\\s*(\\(\\s*)?([A-Za-z_][\\w$]*)\\.([A-Za-z_][\\w$]*)\\s*=\\s*"
                       "([A-Za-z_][\\w$]*)\\.([A-Za-z_][\\w$]*)\\s*(\\))?(?=\\s|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString dalFrom = testo.mid(from);
    const QRegularExpressionMatch m = forma.match(dalFrom);
    // The brackets must be both there or both missing: an opening one alone means that the
    // condition goes on past the equality.
    if (!m.hasMatch() || m.captured(3).compare(tabella, Qt::CaseInsensitive) != 0 ||
        m.captured(4).isEmpty() != m.captured(9).isEmpty())
        return {};
    // what follows the join must not go on with its condition
    const QString resto = dalFrom.mid(m.capturedEnd(0));
    static const QRegularExpression seguito(QStringLiteral("^\\s*(AND|OR)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (seguito.match(resto).hasMatch())
        return {};
    const QString t = m.captured(1), nomeT = m.captured(2).trimmed().isEmpty() ? t : m.captured(2).trimmed();
    QString colonnaT, colonnaJ;
    // The equality may be written either way round, A.K = B.ID or B.ID = A.K, so both are tried.
    // The list's side must use the alias when there is one.
    for (const auto &[q, c, qa, ca] : {std::tuple{5, 6, 7, 8}, std::tuple{7, 8, 5, 6}})
        if (m.captured(q).compare(nomeT, Qt::CaseInsensitive) == 0 &&
            m.captured(qa).compare(tabella, Qt::CaseInsensitive) == 0) {
            colonnaT = m.captured(c);
            colonnaJ = m.captured(ca);
        }
    if (colonnaT.isEmpty())
        return {};
    // the keys of the list's table (NULL too) that no row of `tabella` with
    // a value shares: their group holds the list's mark alone. ROWS keeps
    // the group's condition before the join: the engine would test it after
    // reading the rows of every key.
    const QString chiavi =
        "(SELECT RVMGRID_CODICE FROM (SELECT " + colonnaT + " RVMGRID_CODICE, 1 RVMGRID_DA FROM " + t +
        " UNION ALL SELECT " + colonnaJ + ", 2 FROM " + tabella + " WHERE " + colonna +
        " IS NOT NULL) RVMGRID_CHIAVI GROUP BY RVMGRID_CODICE HAVING MAX(RVMGRID_DA) = 1 ROWS 2147483647) "
        "RVMGRID_NON_GIUNTE";
    const int dopoT = int(m.capturedEnd(2) > 0 ? m.capturedEnd(2) : m.capturedEnd(1));
    // IS NOT DISTINCT FROM also pairs NULL with NULL, where a plain = would lose the rows without
    // a key. The text from `dopoT` on still holds the LEFT JOIN, so `colonna` can still be named
    // by the caller's condition.
    return testo.left(from) + "FROM " + chiavi + "\nJOIN " + dalFrom.mid(5, dopoT - 5).trimmed() + " ON " + nomeT +
           "." + colonnaT + " IS NOT DISTINCT FROM RVMGRID_NON_GIUNTE.RVMGRID_CODICE\n" + dalFrom.mid(dopoT).trimmed();
}

bool IndicizzataNeiDueVersi(IBDatabase *db, IBTransaction *tr, const QString &tabella, const QString &colonna)
{
    IBQuery q(nullptr, db, tr);
    // The type is 1 for a descending index and 0 or NULL for an ascending one, so 2 distinct
    // values mean both; two ascending indexes count as 1. Only active indexes with the column in
    // first position are considered.
    q.SQL = {QStringLiteral("SELECT COUNT(DISTINCT COALESCE(I.RDB$INDEX_TYPE, 0)) FROM RDB$INDICES I"),
             QStringLiteral("JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"),
             QStringLiteral("WHERE I.RDB$RELATION_NAME = :TABELLA AND S.RDB$FIELD_NAME = :COLONNA"),
             QStringLiteral("AND S.RDB$FIELD_POSITION = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0")};
    // The system tables hold unquoted names in capitals.
    q.SetParam(QStringLiteral("TABELLA"), tabella.toUpper());
    q.SetParam(QStringLiteral("COLONNA"), colonna.toUpper());
    q.Open();
    return q.Fields(0).AsInteger() == 2;
}

QVariant ValoreDopo(IBDatabase *db, IBTransaction *tr, const QString &tabella, const QString &colonna,
                    const QVariant &da, int passi, bool discendente)
{
    IBQuery q(nullptr, db, tr);
    // With values 10, 20, 30, 40, `da` 10 and `passi` 1, the rows past 10 start at 20, one is
    // skipped and 30 comes back. SKIP counts rows, so repeated values count once per row, while
    // the strict comparison leaves out every row equal to `da`. NULLs are left out in both forms.
    q.SQL = {QStringLiteral("SELECT FIRST 1 SKIP %1 %2 FROM %3").arg(passi).arg(colonna, tabella),
             da.isNull() ? "WHERE " + colonna + " IS NOT NULL"
                         : "WHERE " + colonna + (discendente ? QStringLiteral(" < :DA") : QStringLiteral(" > :DA")),
             "ORDER BY " + colonna + (discendente ? QStringLiteral(" DESC") : QString())};
    // Without a start value the statement has no :DA to set.
    if (!da.isNull())
        q.SetParam(QStringLiteral("DA"), da);
    q.Open();
    return q.Eof() ? QVariant() : q.Fields(0).Value();
}

} // namespace curavel
