/*
 * Reads the field names out of SOMMAPROG and INTERORVM expressions and appends the computed
 * columns to an in-memory answer. A running total depends on the order of the rows, so
 * OrdinaTabellaCalcolata has to run before AggiungiSommaProgressiva. Both column functions look
 * the source up first and then add one name, one type and one value per row, which keeps names,
 * types and rows equally wide.
 */
#include "query/CampiCalcolati.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/Importo.h"
#include "query/CostruzioneSQL.h"

namespace curavel {

// The full name is tried first, then the part after the first dot: "A.IMPORTO" finds a column
// IMPORTO when none is called "A.IMPORTO". The prefix is cut from the name asked for, not from the
// column names.
int TabellaCalcolata::Colonna(const QString &nome) const
{
    for (int i = 0; i < Nomi.size(); ++i)
        if (Nomi[i].compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    const int punto = nome.indexOf('.');
    return punto > 0 ? Colonna(nome.mid(punto + 1)) : -1;
}

void EliminaSpazzi(QString &testo) { testo.remove(' '); }

QString EstraiNomeCampoSommaProg(const QString &calc)
{
    // "... AS TOT ALE)" gives "TOTALE".
    const int as = calc.toUpper().indexOf(QLatin1String("AS "));
    if (as < 0)
        return QStringLiteral("XXXXXX");
    QString nome = calc.mid(as + 3);
    const int fine = nome.indexOf(')');
    if (fine >= 0)
        nome.truncate(fine);
    EliminaSpazzi(nome);
    return nome;
}

namespace {

// The text between the parentheses that follow the keyword, blanks removed.
QString argomenti(const QString &calc, const QString &parola)
{
    // The list ends at the first closing parenthesis, or at the end of the text if there is none.
    const int p = calc.toUpper().indexOf(parola);
    if (p < 0)
        return {};
    const int apre = calc.indexOf('(', p + parola.size());
    if (apre < 0)
        return {};
    const int chiude = calc.indexOf(')', apre + 1);
    QString dentro = chiude < 0 ? calc.mid(apre + 1) : calc.mid(apre + 1, chiude - apre - 1);
    EliminaSpazzi(dentro);
    return dentro;
}

// Values compared as the archive orders them: empty first, numbers as numbers.
bool prima(const QVariant &a, const QVariant &b)
{
    const bool na = a.isNull() || !a.isValid(), nb = b.isNull() || !b.isValid();
    if (na || nb)
        return na && !nb;
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

} // namespace

void EstraiNomeCampoDaSommare(const QString &calc, QString &ordinamento, QString &campo)
{
    // "SOMMAPROG(IMPORTO, DATA, NUMERO)" gives the field "IMPORTO" and the ordering "DATA,NUMERO".
    const QString dentro = argomenti(calc, QStringLiteral("SOMMAPROG"));
    const int virgola = dentro.indexOf(',');
    campo = virgola < 0 ? dentro : dentro.left(virgola);
    ordinamento = virgola < 0 ? QString() : dentro.mid(virgola + 1);
}

QString EstraiNomeCampoDaCalcolareIntero(const QString &calc) { return argomenti(calc, QStringLiteral("INTERORVM")); }

bool OrdinaTabellaCalcolata(TabellaCalcolata &t, const QString &ordinamento)
{
    std::vector<int> chiavi;
    // All names are resolved before a row moves. An empty ordering splits into one empty item and
    // so returns false.
    for (const QString &nome : ordinamento.split(',')) {
        const int c = t.Colonna(nome.trimmed());
        if (nome.trimmed().isEmpty() || c < 0)
            return false;
        chiavi.push_back(c);
    }
    // Row numbers are sorted and each row is then moved just once. Keys 3, 1, 2 give the order 1,
    // 2, 0.
    std::vector<size_t> ordine(t.Righe.size());
    std::iota(ordine.begin(), ordine.end(), size_t(0));
    std::stable_sort(ordine.begin(), ordine.end(), [&](size_t x, size_t y) {
        for (int c : chiavi) {
            const QVariant &a = t.Righe[x][size_t(c)], &b = t.Righe[y][size_t(c)];
            if (prima(a, b))
                return true;
            if (prima(b, a))
                return false;
        }
        return false;
    });
    std::vector<std::vector<QVariant>> righe;
    righe.reserve(ordine.size());
    for (size_t i : ordine)
        righe.push_back(std::move(t.Righe[i]));
    t.Righe = std::move(righe);
    return true;
}

bool AggiungiSommaProgressiva(TabellaCalcolata &t, const QString &campo, const QString &nome)
{
    const int c = t.Colonna(campo);
    if (c < 0)
        return false;
    t.Nomi << nome;
    t.Tipi.push_back(TipoCampo::Virgola);
    // amounts add up exactly; the column holds the total reached at each row
    Importo somma;
    // Values 10, empty, 5 give 10, 10, 15. The source value is read before emplace_back, which may
    // move the row's storage and leave v dangling.
    for (auto &r : t.Righe) {
        const QVariant &v = r[size_t(c)];
        somma += Importo::DaValore(v).value_or(Importo());
        r.emplace_back(QVariant::fromValue(somma));
    }
    return true;
}

bool AggiungiParteIntera(TabellaCalcolata &t, const QString &campo, const QString &nome)
{
    const int c = t.Colonna(campo);
    if (c < 0)
        return false;
    t.Nomi << nome;
    t.Tipi.push_back(TipoCampo::Virgola);
    for (auto &r : t.Righe) {
        const QVariant &v = r[size_t(c)];
        if (const auto i = Importo::DaValore(v); i || v.isNull()) {
            // an amount's whole units, exactly (an Importo has no "-0")
            const Importo imp = i.value_or(Importo());
            // Integer division cuts towards zero: -12.75 gives -12, and -0.5 gives 0.
            r.emplace_back(QVariant::fromValue(Importo::DaInteri(imp.Decimillesimi() / Importo::Unita)));
            continue;
        }
        const double intero = std::trunc(v.toDouble()); // curavel-importi: consenti (beyond any amount)
        r.emplace_back(intero == 0 ? 0.0 : intero);     // no "-0"
    }
    return true;
}

} // namespace curavel
