// curavel-aree: finestre (the query tool's engine, which has no data target)
#include "query/CostruzioneSQL.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>

#include "foundation/Utilita.h"

namespace curavel {

namespace {

// A field as the grid names it in the main archive: NOME or A.NOME.
bool nomeCampoValido(const QString &nome)
{
    // The pattern allows at most one alias letter and a dot before the name, so A.CITTA and CITTA
    // pass while AB.CITTA and 1CITTA do not. Firebird field names are written unquoted, hence the
    // strict character set.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]\\.)?[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(nome).hasMatch();
}

bool nomeTabellaValido(const QString &nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(nome).hasMatch();
}

bool haPunto(const QString &nome) { return nome.size() > 1 && nome.at(1) == '.'; }

// A condition with CALC or EXTRACT describes a column to compute, not a filter: select writes it
// out, while righeFrom and righeWhere skip it through this test.
bool calcolata(const QString &condizione)
{
    return !EstraiCalc(condizione).isEmpty() || !EstraiExtract(condizione).isEmpty();
}

// Builds one SELECT from the rows in r, into out. Call verifica first and write no clause if it
// fails; select must precede groupBy, which reads the Raggruppa flag that select sets. The row and
// callback members are references, so what they refer to must outlive the object.
struct Costruttore {
    Dialetto d;
    const std::vector<RigaGriglia> &tutte;
    std::vector<const RigaGriglia *> r; // the rows of the range
    QString tabella, cartellaDati;
    const FonteTipiCampo &tipo;
    const FonteTotale &totale;
    SQLInterrogazione out;

    bool fb() const { return d == Dialetto::Firebird; }

    // A name that already bears an alias stays as it is. Otherwise Firebird gets the main table's
    // alias XX, which righeFrom declares, so CITTA becomes XX.CITTA; the other dialect gets the
    // quoted table name before the quoted field.
    QString campo(const RigaGriglia &x) const
    {
        if (haPunto(x.Nome))
            return x.Nome;
        if (fb())
            return QStringLiteral("XX.") + x.Nome;
        return '"' + tabella + QStringLiteral("\".\"") + x.Nome + '"';
    }
    QString qualificato(const QString &nome) const
    {
        if (!fb() || nome.contains('.'))
            return nome;
        return QStringLiteral("XX.") + nome;
    }
    // The cast lets numbers and dates be searched as text too, and UPPER on both sides makes the
    // match ignore case. The percent signs are added before LetteraleSQL, so they belong to the
    // literal and the value matches anywhere in the field.
    QString ricercaTesto(const QString &nome, const QString &valore) const
    {
        return QStringLiteral("(UPPER (CAST(") + qualificato(nome) + QStringLiteral(" AS CHARACTER(256)) ") +
               QStringLiteral(") LIKE UPPER(") + LetteraleSQL(QLatin1Char('%') + valore + QLatin1Char('%')) +
               QStringLiteral("))");
    }
    // Memo and blob fields are compared without the cast used for other fields. The Firebird form
    // puts the field in capitals and takes the literal as it is given.
    QString ricercaMemo(const QString &nome, const QString &valore) const
    {
        const QString lett = LetteraleSQL(QLatin1Char('%') + valore + QLatin1Char('%'));
        if (fb())
            return QStringLiteral("(UPPER(") + qualificato(nome) + QStringLiteral(") LIKE (") + lett +
                   QStringLiteral("))");
        return '(' + nome + QStringLiteral(" LIKE (") + lett + QStringLiteral("))");
    }
    // A value that opens with a parenthesis is a raw SQL condition and passes through with its
    // dates converted; anything else is text to search for. Without a type source the field counts
    // as NonTrovato and gets the plain text search. Blob is treated as a memo for Firebird alone.
    QString elemento(const RigaGriglia &x, const QString &valore) const
    {
        if (valore.startsWith('('))
            return ConvertiDateSQL(valore);
        const int t = tipo ? tipo(x.Nome) : TipoCampo::NonTrovato;
        const bool memo = fb() ? (t == TipoCampo::Blob || t == TipoCampo::Memo) : t == TipoCampo::Memo;
        return memo ? ricercaMemo(x.Nome, valore) : ricercaTesto(x.Nome, valore);
    }

    // Stops at the first row that cannot be written as SQL and leaves its number and name in
    // out.Errore. It runs before any clause is built, so on failure out.Righe is still empty.
    bool verifica()
    {
        auto errore = [&](const RigaGriglia &x) {
            out.Errore = QStringLiteral("La riga %1 della griglia (%2) non descrive un campo o un collegamento "
                                        "valido.")
                             .arg(x.Numero)
                             .arg(x.Nome);
            return false;
        };
        if (fb() && !nomeTabellaValido(tabella)) {
            out.Errore = QStringLiteral("Il nome della tabella %1 non è valido.").arg(tabella);
            return false;
        }
        // The table name is written between double quotes, and a quote inside it would end the
        // name early.
        if (!fb() && tabella.contains('"')) {
            out.Errore = QStringLiteral("Il nome della tabella %1 non è valido.").arg(tabella);
            return false;
        }
        for (const RigaGriglia *x : r) {
            if (RigaCampo(x->Mostra)) {
                if (fb() ? !nomeCampoValido(x->Nome) : (x->Nome.isEmpty() || x->Nome.contains('"')))
                    return errore(*x);
            } else if (x->Mostra == Mostra::Join) {
                if (fb() ? (!nomeCampoValido(x->Nome) || !nomeCampoValido(x->Condizione))
                         : (x->Nome.contains('"') || x->Condizione.contains('"') || x->Condizione.contains('\'')))
                    return errore(*x);
            } else if (RigaTabellaCollegata(x->Mostra)) {
                // For Firebird the condition of a linked table is put in front of its name inside
                // the quotes, so it must be empty. The one exception is the "P" mark on a left
                // join, which righeFrom leaves out of the name.
                if (fb() && !(x->Mostra == Mostra::TabellaLeft && x->Condizione == QLatin1String("P")) &&
                    !x->Condizione.isEmpty())
                    return errore(*x);
                // The row must read as table, " = " and one alias character. "CLIENTI = A" has 11
                // characters, so the separator is looked for at position 7 and the table is the
                // first 7 characters. Five is the shortest length that leaves a table name of one
                // character.
                if (x->Nome.size() < 5 || x->Nome.mid(x->Nome.size() - 4, 3) != QLatin1String(" = "))
                    return errore(*x);
                const QString t = x->Nome.left(x->Nome.size() - 4);
                if (fb() ? !nomeTabellaValido(t) : (t.contains('"') || x->Condizione.contains('"')))
                    return errore(*x);
            }
        }
        return true;
    }

    // Writes the columns and, on the way, sets the flags SommaProg, Intero and Raggruppa. One row
    // can give two columns: its field, when shown, and its computed expression.
    void select()
    {
        out.Righe << QStringLiteral("SELECT");
        // The latest column is held back until another one follows, so every column but the last
        // gets a comma.
        QString attesa;
        auto scrivi = [&](const QString &nuovo) {
            if (!attesa.isEmpty())
                out.Righe << attesa + ',';
            attesa = nuovo;
        };
        for (const RigaGriglia *x : r) {
            if (RigaMostrata(x->Mostra))
                scrivi(campo(*x));
            QString c = EstraiCalc(x->Condizione);
            // SOMMAPROG and INTERORVM are marks rather than SQL: the expression is dropped and a
            // flag in out records the request.
            if (c.toUpper().contains(QLatin1String("SOMMAPROG"))) {
                c.clear();
                out.SommaProg = true;
            } else if (c.toUpper().contains(QLatin1String("INTERORVM"))) {
                c.clear();
                out.Intero = true;
            } else if (c.toUpper().contains(QLatin1String("SUMNOGROUP"))) {
                // This must come before TestGroupBy: SUMNOGROUP contains SUM and would turn
                // grouping on, whereas the total that replaces it is a value already worked out.
                // An empty result drops the expression.
                c = sumNoGroup(c);
            }
            if (c.isEmpty())
                c = EstraiExtract(x->Condizione);
            if (TestGroupBy(c))
                out.Raggruppa = true;
            if (!c.isEmpty()) {
                // SET is an SQL keyword, so a field of that name has to be quoted and qualified:
                // with table T, SUM(Set) becomes SUM("T"."Set").
                const int set = c.indexOf(QLatin1String("(Set)"), 0, Qt::CaseInsensitive);
                if (set >= 0)
                    c.replace(set, 5, QStringLiteral("(\"") + tabella + QStringLiteral("\".\"Set\")"));
                scrivi(c);
            }
        }
        if (!attesa.isEmpty())
            out.Righe << attesa;
    }

    // The rows of "P" blocks: their conditions go into the join.
    std::vector<bool> blocchiP() const
    {
        // One flag for each row of r, at the same index. A block is the "P" table row and the
        // field rows of Mostra 0 or 1 and join rows right after it; the first row of another kind
        // ends it. righeWhere leaves the flagged rows out.
        std::vector<bool> in(r.size(), false);
        if (!fb())
            return in;
        for (size_t i = 0; i < r.size(); ++i) {
            if (r[i]->Mostra != Mostra::TabellaLeft || r[i]->Condizione != QLatin1String("P"))
                continue;
            in[i] = true;
            for (size_t k = i + 1; k < r.size(); ++k) {
                const int m = r[k]->Mostra;
                if (m != 0 && m != 1 && m != Mostra::Join)
                    break;
                in[k] = true;
            }
        }
        return in;
    }

    // The CALC text with its first SUMNOGROUP(...) replaced by the total over
    // the query's tables and filters; empty without a total.
    QString sumNoGroup(const QString &x) const
    {
        if (!totale)
            return {};
        // The caller has already found SUMNOGROUP in the text, so p is not negative. The word is
        // 10 characters long, and SUMNOGROUP(IMPORTO) is asked for as SUM(IMPORTO).
        const int p = x.indexOf(QLatin1String("SUMNOGROUP"), 0, Qt::CaseInsensitive);
        QString somma = x.left(p) + QStringLiteral("SUM") + x.mid(p + 10);
        const int set = somma.indexOf(QLatin1String("(Set)"), 0, Qt::CaseInsensitive);
        if (set >= 0)
            somma.replace(set, 5, QStringLiteral("(\"") + tabella + QStringLiteral("\".\"Set\")"));
        // The total is asked for while the outer SELECT is still being built. That is why
        // righeFrom and righeWhere return their lines instead of appending to out, and why the
        // same tables and filters apply to both statements.
        const std::optional<QString> t =
            totale(QStringList{QStringLiteral("SELECT ")} << somma << righeFrom() << righeWhere());
        if (!t)
            return {};
        // the expression inside ends at its first closing parenthesis
        const int chiusa = x.indexOf(')', p);
        return x.left(p) + *t + (chiusa < 0 ? QString() : x.mid(chiusa + 1));
    }

    void from() { out.Righe << righeFrom(); }

    // The first entry of l is the main table; each linked table then adds exactly two entries, its
    // JOIN line and its ON line. The bracketing at the end of the loop depends on this layout.
    QStringList righeFrom() const
    {
        QStringList righe{QStringLiteral("FROM ")};
        QStringList l;
        l << (fb() ? '"' + tabella + QStringLiteral("\" XX ") : '"' + tabella + '"');
        int j = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            const RigaGriglia &t = *r[i];
            if (!(t.Mostra == Mostra::TabellaLeft || (fb() && t.Mostra == Mostra::TabellaRight)))
                continue;
            ++j;
            const QString nomeTab = t.Nome.left(t.Nome.size() - 4);
            // The last two characters are the space and the alias, so "CLIENTI = A" gives " A".
            const QString lettera = t.Nome.right(2);
            const bool p = fb() && t.Mostra == Mostra::TabellaLeft && t.Condizione == QLatin1String("P");
            QString testa;
            if (fb()) {
                testa = (t.Mostra == Mostra::TabellaLeft ? QStringLiteral("LEFT JOIN \"")
                                                         : QStringLiteral("RIGHT JOIN \"")) +
                        (p ? QString() : t.Condizione) + nomeTab + QStringLiteral("\" ") + lettera;
            } else {
                // a folder with a drive, or from the root, is whole; any other lies below the data folder
                const bool intera = t.Condizione.contains(':') || t.Condizione.startsWith('/');
                const QString cartella = intera ? t.Condizione : cartellaDati + t.Condizione;
                testa = QStringLiteral("LEFT JOIN \"") + cartella + nomeTab + QStringLiteral("\" ") + lettera;
            }
            // The opening parenthesis alone has size 1, which tells the first condition from later
            // ones. For Firebird, rows A.COD with COD and A.ANNO with ANNO give ON ((A.COD=XX.COD)
            // AND (A.ANNO=XX.ANNO)).
            QString on = QStringLiteral("(");
            size_t k = i + 1;
            // The join rows must directly follow their table row: the first row of another kind
            // ends the list, and k stays there for the "P" filters.
            for (; k < r.size() && r[k]->Mostra == Mostra::Join; ++k) {
                if (on.size() > 1)
                    on += QStringLiteral(") AND (");
                const QString &altro = r[k]->Condizione;
                on += r[k]->Nome + '=' + (fb() && !altro.contains('.') ? QStringLiteral("XX.") + altro : altro);
            }
            // In the ON clause these filters restrict the linked rows and keep the main rows that
            // have no match. In WHERE they would drop those rows, because the linked fields are
            // null there.
            if (p) {
                for (; k < r.size() && (r[k]->Mostra == 0 || r[k]->Mostra == 1); ++k) {
                    const RigaGriglia &c = *r[k];
                    if (c.Condizione.isEmpty() || calcolata(c.Condizione))
                        continue;
                    if (on.size() > 1)
                        on += QStringLiteral(") AND (");
                    on += c.Condizione.startsWith('(') ? ConvertiDateSQL(c.Condizione)
                                                       : ricercaTesto(c.Nome, c.Condizione);
                }
            }
            on += ')';
            l << testa << (fb() ? QStringLiteral("ON (") + on + ')' : QStringLiteral("ON ") + on);
            // From the second link on, everything joined so far is enclosed in parentheses. With
            // two links l has 5 entries, so the closing one goes to l[2], the first link's ON
            // line, and the opening one before the main table.
            if (j > 1) {
                l[0].prepend('(');
                l[l.size() - 3] += ')';
            }
        }
        return righe << l;
    }

    void where() { out.Righe << righeWhere(); }

    // Returns no lines at all when no row filters, so that no WHERE stands without a condition.
    QStringList righeWhere() const
    {
        QStringList righe;
        const std::vector<bool> p = blocchiP();
        auto filtro = [&](size_t i) {
            const RigaGriglia &x = *r[i];
            return !p[i] && RigaCampo(x.Mostra) && !x.Condizione.isEmpty() && !calcolata(x.Condizione);
        };
        bool presente = false;
        for (size_t i = 0; i < r.size() && !presente; ++i)
            presente = filtro(i);
        if (!presente)
            return righe;
        righe << (fb() ? QStringLiteral("WHERE ") : QStringLiteral("WHERE"));
        QString attesa;
        for (size_t i = 0; i < r.size(); ++i) {
            if (!filtro(i))
                continue;
            const RigaGriglia &x = *r[i];
            QString v = x.Condizione;
            // Capitals are needed because QualificaCampo compares names exactly: (citta = 'x')
            // would not match the field CITTA. A text with a dot may already name its tables and
            // is left as written.
            if (fb() && !v.contains('.')) {
                v = v.toUpper();
                // a raw condition names its field; a searched text is only text
                if (v.startsWith('('))
                    v = QualificaCampo(v, x.Nome);
            }
            // Each condition gets its own parentheses, so an OR inside a raw condition cannot mix
            // with the AND between rows. As in select, the last one is held back because no "and"
            // may follow it.
            if (!attesa.isEmpty())
                righe << '(' + attesa + QStringLiteral(") and");
            attesa = elemento(x, v);
        }
        if (!attesa.isEmpty())
            righe << '(' + attesa + ')';
        return righe;
    }

    void groupBy()
    {
        if (!out.Raggruppa)
            return;
        QStringList campi;
        for (const RigaGriglia *x : r)
            if (RigaMostrata(x->Mostra))
                campi << campo(*x);
        // With aggregates alone there is nothing to group by and the query gives a single row; the
        // flag is cleared so that out agrees with the statement.
        if (campi.isEmpty()) {
            out.Raggruppa = false;
            return;
        }
        out.Righe << QStringLiteral("GROUP BY");
        for (int i = 0; i < campi.size(); ++i)
            out.Righe << campi[i] + (i + 1 < campi.size() ? QStringLiteral(",") : QString());
    }
};

} // namespace

// Takes at most 255 characters after the first CALC, in any case, up to the parenthesis that
// closes one opened before it. In "(CALC SUM(X)*2)" the depth goes to 1, back to 0 and then to -1
// at the last character, which leaves " SUM(X)*2".
QString EstraiCalc(const QString &testo)
{
    const int p = testo.toUpper().indexOf(QLatin1String("CALC"));
    if (p < 0)
        return {};
    const QString resto = testo.mid(p + 4, 255);
    QString risultato;
    int profondita = 0;
    for (const QChar c : resto) {
        if (c == '(')
            ++profondita;
        else if (c == ')')
            --profondita;
        if (profondita < 0)
            break;
        risultato += c;
    }
    return risultato;
}

// Returns the whole text in capitals, not just the EXTRACT call, since the condition itself is the
// column.
QString EstraiExtract(const QString &testo)
{
    const QString su = testo.toUpper();
    return su.contains(QLatin1String("EXTRACT")) ? su : QString();
}

bool TestGroupBy(const QString &testo)
{
    const QString su = testo.toUpper();
    for (const char *f : {"SUM", "COUNT", "MIN", "MAX", "AVG"})
        if (su.contains(QLatin1String(f)))
            return true;
    return false;
}

namespace {

bool letteraAscii(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool cifraAscii(char16_t c) { return c >= '0' && c <= '9'; }
bool carattereIdentificatore(char16_t c) { return letteraAscii(c) || cifraAscii(c) || c == '_' || c == '$'; }
bool esadecimale(char16_t c) { return cifraAscii(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Where the engine ends a number starting at i; -1 when it takes it for no
// number at all (then its first character stands alone).
int fineNumero(const QString &s, int i)
{
    const int n = int(s.size());
    // At least one hexadecimal digit must follow the x. Otherwise "0x" is read as the number 0
    // touching a name, which scorriSQL refuses.
    if (s.at(i) == '0' && i + 2 < n && (s.at(i + 1) == 'x' || s.at(i + 1) == 'X') &&
        esadecimale(s.at(i + 2).unicode())) {
        int f = i + 2;
        while (f < n && esadecimale(s.at(f).unicode()))
            ++f;
        // beyond 16 digits the engines' versions part ways: never a guess
        return f - i - 2 > 16 ? -2 : f;
    }
    // The flags follow digits, one decimal point, then an exponent with an optional sign. "12.5)"
    // ends at the parenthesis and "1E5" after the 5, while "1.2.3" and "1E+X" return -1. The first
    // exponent digit sets segno too, as no sign may come after it.
    bool cifra = false, decimali = false, esponente = false, segno = false, cifraEsponente = false;
    int f = i;
    for (; f < n; ++f) {
        const char16_t c = s.at(f).unicode();
        if (cifraEsponente && !cifraAscii(c))
            break;
        if (segno && !cifraAscii(c))
            return -1;
        if (esponente) {
            if (c == '-' || c == '+')
                segno = true;
            else if (cifraAscii(c))
                cifraEsponente = segno = true;
            else
                return -1;
        } else if (c == '.') {
            if (decimali)
                return -1;
            decimali = true;
        } else if (cifraAscii(c)) {
            cifra = true;
        } else if ((c == 'E' || c == 'e') && cifra) {
            esponente = true;
        } else {
            break;
        }
    }
    return f;
}

} // namespace

namespace {

enum class Lessema { Testo, Nome, NomeTraVirgolette, Numero, Simbolo };

// Walks the statement's tokens as the engine reads them, blanks and comments
// left out; `visita` gets each token's kind and span. False when the text
// cannot be read with certainty (see RischioScrittura).
bool scorriSQL(const QString &sql, const std::function<void(Lessema, int inizio, int fine)> &visita)
{
    const int n = int(sql.size());
    // Reads past the end give 0, which is no quote, digit or letter, so looking one character
    // ahead needs no bounds check.
    auto at = [&](int i) -> char16_t { return i < n ? sql.at(i).unicode() : 0; };
    int i = 0;
    while (i < n) {
        const char16_t c = at(i);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '-' && at(i + 1) == '-') {
            int f = i + 2;
            for (; f < n && at(f) != '\n'; ++f)
                if (at(f) == '\r' && at(f + 1) != '\n')
                    return false; // a lone CR ends the comment for some engines and not for others
            // When the comment runs to the end of the text, i becomes n + 1 and the outer loop
            // simply ends.
            i = f + 1;
            continue;
        }
        if (c == '/' && at(i + 1) == '*') {
            const int f = int(sql.indexOf(QLatin1String("*/"), i + 2));
            if (f < 0)
                return false;
            i = f + 2;
            continue;
        }
        // Outside quoted text and comments, anything but printable ASCII makes the statement
        // unreadable. Accented letters inside quotes are accepted, because those branches skip
        // over them.
        if (c < 0x20 || c > 0x7e)
            return false;
        if (c == '\'' || c == '"') {
            // a doubled quote stays inside
            int f = i + 1;
            for (;; ++f) {
                if (f >= n)
                    return false;
                if (at(f) == c) {
                    if (at(f + 1) != c)
                        break;
                    ++f;
                }
            }
            visita(c == '"' ? Lessema::NomeTraVirgolette : Lessema::Testo, i, f + 1);
            i = f + 1;
            continue;
        }
        // The shortest such text, q'()', takes 5 characters, hence the bound. An opening bracket
        // is closed by its counterpart, any other delimiter by itself, and an apostrophe ends the
        // text when it follows that delimiter: q'{it's}' is one token.
        if ((c == 'q' || c == 'Q') && at(i + 1) == '\'' && i + 4 < n) {
            char16_t fine = at(i + 2);
            if (fine > 0x7e)
                return false;
            switch (fine) {
            case '(': fine = ')'; break;
            case '[': fine = ']'; break;
            case '{': fine = '}'; break;
            case '<': fine = '>'; break;
            default: break;
            }
            int f = i + 3;
            while (f + 1 < n && !(at(f) == fine && at(f + 1) == '\''))
                ++f;
            if (f + 1 < n) {
                visita(Lessema::Testo, i, f + 2);
                i = f + 2;
                continue;
            }
            // never closed: the engine reads Q as a name and the quote as plain quoted text
        }
        if (cifraAscii(c) || (c == '.' && cifraAscii(at(i + 1)))) {
            const int f = fineNumero(sql, i);
            if (f == -2)
                return false;
            if (f < 0) {
                visita(Lessema::Simbolo, i, i + 1);
                ++i;
                continue;
            }
            // A number that touches a name or a quote, such as 12AB, could be split in more than
            // one way, so the whole text is refused.
            if (carattereIdentificatore(at(f)) || at(f) == '\'' || at(f) == '"')
                return false;
            visita(Lessema::Numero, i, f);
            i = f;
            continue;
        }
        // a leading "_" is a character set's introducer: the name starts after it
        if (letteraAscii(c)) {
            int f = i + 1;
            while (f < n && carattereIdentificatore(at(f)))
                ++f;
            visita(Lessema::Nome, i, f);
            i = f;
            continue;
        }
        visita(Lessema::Simbolo, i, i + 1);
        ++i;
    }
    return true;
}

} // namespace

// Keeps the highest risk met, so the order of the RischioSQL values matters here. Text that cannot
// be read to its end gives Illeggibile, whatever was found before. Unquoted words are compared in
// capitals, so routine must hold such names in capitals.
RischioSQL RischioScrittura(const QString &sql, const QSet<QString> &routine)
{
    RischioSQL rischio = RischioSQL::Nessuno;
    QString prima; // the word before, through blanks and comments: NEXT VALUE FOR
    const bool letto = scorriSQL(sql, [&](Lessema l, int inizio, int fine) {
        QString parola;
        if (l == Lessema::Nome) {
            parola = sql.mid(inizio, fine - inizio).toUpper();
            if (parola == QLatin1String("GEN_ID") ||
                (prima == QLatin1String("NEXT") && parola == QLatin1String("VALUE")))
                rischio = std::max(rischio, RischioSQL::Generatore);
            if (parola == QLatin1String("EXECUTE") || routine.contains(parola))
                rischio = std::max(rischio, RischioSQL::Routine);
        } else if (l == Lessema::NomeTraVirgolette &&
                   routine.contains(
                       sql.mid(inizio + 1, fine - inizio - 2).replace(QLatin1String("\"\""), QLatin1String("\"")))) {
            // A quoted name keeps its case and is compared without its outer quotes, with doubled
            // quotes made single: "A""B" is looked up as A"B.
            rischio = std::max(rischio, RischioSQL::Routine);
        }
        // Any token that is not a plain word leaves this empty, so NEXT and VALUE count together
        // when nothing but blanks or comments lies between them.
        prima = parola;
    });
    return letto ? rischio : RischioSQL::Illeggibile;
}

// With CITTA, the condition (CITTA = 'CITTA' or A.CITTA = 'X') becomes (XX.CITTA = 'CITTA' or
// A.CITTA = 'X'): the quoted text and the name after a dot stay untouched.
QString QualificaCampo(const QString &condizione, const QString &nome)
{
    if (nome.isEmpty())
        return condizione;
    // every whole name outside quoted text and not after a dot; unreadable text stays as it is, and is refused when run
    std::vector<int> posti;
    if (!scorriSQL(condizione, [&](Lessema l, int inizio, int fine) {
            if (l == Lessema::Nome && condizione.mid(inizio, fine - inizio) == nome &&
                !(inizio > 0 && condizione.at(inizio - 1) == '.'))
                posti.push_back(inizio);
        }))
        return condizione;
    QString out = condizione;
    // Inserting from the last position back keeps the earlier ones valid, since each insertion
    // shifts the text after it.
    for (auto p = posti.rbegin(); p != posti.rend(); ++p)
        out.insert(*p, QStringLiteral("XX."));
    return out;
}

QStringList RaddoppiaApostrofi(const QStringList &righe)
{
    QStringList out;
    for (const QString &r : righe)
        out << QString(r).replace('\'', QStringLiteral("''"));
    return out;
}

SQLInterrogazione CostruisciSQL(Dialetto dialetto, const std::vector<RigaGriglia> &righe, int primo, int ultimo,
                                const QString &tabella, const QString &cartellaDati, const FonteTipiCampo &tipo,
                                const FonteTotale &totale)
{
    // The values go to the members by position, so this list must follow their order in
    // Costruttore; r starts empty and is filled below.
    Costruttore c{dialetto, righe, {}, tabella, cartellaDati, tipo, totale, {}};
    // A union part names its linked tables "UNION": each one joins, with its
    // own aliases inside the part's SELECT, the table of the query's row at
    // the same place.
    std::vector<const RigaGriglia *> query;
    for (const RigaGriglia &x : righe) {
        if (x.Mostra == Mostra::Blocco)
            break;
        query.push_back(&x);
    }
    std::vector<RigaGriglia> unione;
    // c.r keeps pointers to elements of this vector, so it must not reallocate. At most one row is
    // added for each row of the grid, and this capacity is enough.
    unione.reserve(righe.size());
    size_t k = 0;
    for (const RigaGriglia &x : righe) {
        if (x.Numero < primo || x.Numero > ultimo)
            continue;
        const RigaGriglia *riga = &x;
        if (dialetto == Dialetto::Firebird && RigaTabellaCollegata(x.Mostra) && x.Nome == QLatin1String("UNION") &&
            k < query.size() && RigaTabellaCollegata(query[k]->Mostra)) {
            // The copy takes the query row's table and condition but keeps the part's own row
            // number, so that an error names the row the operator sees in that part.
            unione.push_back(*query[k]);
            unione.back().Numero = x.Numero;
            riga = &unione.back();
        }
        c.r.push_back(riga);
        // Counts the rows of the range, replaced or not, to stay level with the same position in
        // query.
        ++k;
    }
    if (!c.verifica())
        return c.out;
    c.select();
    c.from();
    c.where();
    c.groupBy();
    return c.out;
}

// Gives the first and last row number of each part, the closing row included. With a block row at
// 3, a linked table at 4, fields at 5 and a block row at 6, the result is (1,3) and (5,6). Rows
// after the last closing row form no part.
std::vector<std::pair<int, int>> PartiGriglia(const std::vector<RigaGriglia> &righe)
{
    std::vector<std::pair<int, int>> parti;
    if (righe.empty())
        return parti;
    int inizio = 1;
    for (size_t i = 0; i < righe.size(); ++i) {
        const int m = righe[i].Mostra;
        // A Successiva row closes a part once the start has moved from 1; before that it is an
        // ordinary row of the first part.
        if (!(m == Mostra::Blocco || (m == Mostra::Successiva && inizio != 1)))
            continue;
        parti.emplace_back(inizio, righe[i].Numero);
        if (i + 1 < righe.size() && RigaTabellaCollegata(righe[i + 1].Mostra)) {
            if (i + 2 < righe.size())
                inizio = righe[i + 2].Numero;
            ++i;
        } else {
            ++i; // passed over
        }
    }
    return parti;
}

// UNION stands on a line of its own between two parts, so a single part comes back unchanged.
// Plain UNION also removes duplicate rows from the combined answer.
QStringList UnisciParti(const std::vector<QStringList> &parti)
{
    QStringList out;
    for (size_t i = 0; i < parti.size(); ++i) {
        if (i > 0)
            out << QStringLiteral("UNION");
        out << parti[i];
    }
    return out;
}

} // namespace curavel
