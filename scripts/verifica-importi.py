#!/usr/bin/env python3
"""No amount goes through a double: NUMERIC and DECIMAL columns reach the code
as Importo (IBField::AsImporto, an Importo in the field's QVariant), and sums,
products and texts of amounts stay exact. This check reads src/ (.cpp and .h)
and fails on each of these, naming file and line:

  AsFloat    a field read as a double: `.AsFloat()` / `->AsFloat()`.
  ToDouble   an Importo turned into a double: `.ToDouble()` / `->ToDouble()`.
  conversione  a double made of an amount: `toDouble()` called on, or
             `StrToFloat(...)`, `double(...)`, `static_cast<double>(...)`,
             `float(...)` applied to, an expression that names an amount.
  dichiarazione  a `double`, `long double` or `float` variable, parameter,
             member or function whose name says amount.
  testo      a number read from a text into a double, whatever the text
             names: a field's text (`AsString().toDouble()`), a value's
             (`.toString().toDouble()`), a locale's reading (`QLocale`'s
             `toDouble`), the C library's (`std::stod`, `strtod`, `atof`).
             A typed number is read whole by Formati::LeggiNumero, a field
             by AsImporto.
  decimillesimi  an Importo's count made into a double
             (`Decimillesimi() / 10000.0`, `double(x.Decimillesimi())`).

An expression or a name "says amount" when one of its identifiers holds, as a
word of its camelCase or snake_case parts, one of PAROLE (importo, prezzo,
totale, iva, sconto...), or when a string literal in it (a column's name,
"PREZZO1", "IMPORTOPAGATO") holds one of them. Comments are not read.

A legitimate double (a percentage, a chart's axis, a float column, a number
beyond any amount) carries the comment `curavel-importi: consenti (why)` on
its line or on the line before it.

What a name cannot tell is read from the syntax tree by the areas check
(scripts/verifica-aree.py), under the same comment: a field's value made
into a double (`Value().toDouble()` with the column in a variable,
`value<double>()`, `qvariant_cast<double>`, which compile through Importo's
converter) and `AsFloat()` on a NUMERIC column.

Usage: verifica-importi.py [root]   (root: the tree holding src/; default this
checkout). Exit 0 when clean, 1 with the findings on stderr.
"""
import pathlib
import re
import sys

CONSENTI = "curavel-importi: consenti"
PAROLE = {
    "importo", "importi", "prezzo", "prezzi", "totale", "totali", "iva", "sconto", "sconti",
    "imponibile", "imponibili", "costo", "costi", "saldo", "saldi", "acconto", "acconti",
    "tariffa", "tariffe", "netto", "lordo", "ritenuta", "ritenute", "incasso", "incassi",
    "euro", "bollo", "onorario", "compenso", "pagato", "residuo",
}
# inside an upper-case column name the words run together: the longer ones
# are looked for as parts, IVA only at the start or after an underscore
PAROLE_COLONNA = sorted((p.upper() for p in PAROLE if len(p) > 4), key=len, reverse=True)
IVA_COLONNA = re.compile(r"(?:^|_)IVA")

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
STRINGA = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def parole_identificatore(nome):
    """The words of a camelCase or snake_case identifier, lower case."""
    parti = []
    for pezzo in nome.split("_"):
        parti += re.findall(r"[A-Z]+(?=[A-Z][a-z]|\d|$)|[A-Z]?[a-z]+|[A-Z]+|\d+", pezzo)
    return [p.lower() for p in parti]


def nome_di_importo(nome):
    return any(p in PAROLE for p in parole_identificatore(nome))


def stringa_di_importo(testo):
    t = testo.upper()
    return bool(IVA_COLONNA.search(t)) or any(p in t for p in PAROLE_COLONNA)


def parla_di_importi(espressione):
    for s in STRINGA.findall(espressione):
        if stringa_di_importo(s[1:-1]):
            return True
    senza = STRINGA.sub(" ", espressione)
    return any(nome_di_importo(n) for n in IDENT.findall(senza))


LESSEMI = re.compile(r'R"([^(\s"]*)\((?:.|\n)*?\)\1"|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*(?:.|\n)*?\*/')


def togli_commenti(testo, stringhe_vuote=False):
    """The text with comments blanked (line breaks kept); strings and
    character literals are left as they stand, or with their insides blanked
    (same length, so that positions match)."""

    def sostituisci(m):
        t = m.group(0)
        if t.startswith("//") or t.startswith("/*"):
            return re.sub(r"[^\n]", " ", t)
        if not stringhe_vuote:
            return t
        inizio = t.index(t[-1]) + 1 if t[0] == "R" else 1
        return t[:inizio] + re.sub(r"[^\n]", " ", t[inizio:-1]) + t[-1]

    return LESSEMI.sub(sostituisci, testo)


def ricevente(riga, fine):
    """The expression a member call at riga[fine:] is made on: identifiers,
    calls with their arguments, `.`, `->`, `::` and subscripts, read backwards."""
    i = fine
    profondita = 0
    while i > 0:
        c = riga[i - 1]
        if c in ")]":
            profondita += 1
        elif c in "([":
            if profondita == 0:
                break
            profondita -= 1
        elif profondita == 0 and not (c.isalnum() or c in "_.:>-" or c == '"'):
            break
        if profondita == 0 and c == ">" and not riga[:i].endswith("->"):
            break
        i -= 1
    return riga[i:fine]


def argomento(riga, inizio):
    """The text between the parenthesis at riga[inizio] and its match (the rest of the line when open)."""
    profondita = 0
    for j in range(inizio, len(riga)):
        if riga[j] == "(":
            profondita += 1
        elif riga[j] == ")":
            profondita -= 1
            if profondita == 0:
                return riga[inizio + 1:j]
    return riga[inizio + 1:]


CHIAMATA_FLOAT = re.compile(r"(?:\.|->)\s*AsFloat\s*\(")
CHIAMATA_TODOUBLE_IMPORTO = re.compile(r"(?:\.|->)\s*ToDouble\s*\(")
CHIAMATA_TODOUBLE = re.compile(r"(?:\.|->)\s*toDouble\s*\(")
CONVERSIONE = re.compile(r"(?:\bStrToFloat|\bstatic_cast\s*<\s*(?:long\s+)?double\s*>|(?<![\w:])(?:double|float))\s*(?=\()")
TESTO_IN_DOUBLE = re.compile(
    r"(?:\bAsString|\btoString)\s*\(\s*\)\s*(?:\.|->)\s*to(?:Double|Float)\s*\("
    r"|\bQLocale\b[^;]*?(?:\.|->|::)\s*to(?:Double|Float)\s*\("
    r"|\b\w*[Ll]ocal[ea]?\w*(?:\s*\(\s*\))?\s*(?:\.|->)\s*to(?:Double|Float)\s*\("
    r"|(?<![\w.>])(?:std\s*::\s*)?(?:stod|stof|stold|strtod|strtof|strtold|atof)\s*\(")
DECIMILLESIMI_IN_DOUBLE = re.compile(
    r"\bDecimillesimi\s*\(\s*\)[^;]*?[/*]\s*(?:\d+\.\d*|\.\d+|\d+(?:\.\d*)?[eE])"
    r"|(?:\bdouble|\bfloat|static_cast\s*<\s*(?:long\s+)?double\s*>)\s*\([^;]*?\bDecimillesimi\s*\(")
DICHIARAZIONE = re.compile(
    r"(?<![\w:<])(?:long\s+)?(?:double|float)\s*(?:const\s*)?[&*]?\s*(?:[A-Za-z_]\w*::)?([A-Za-z_]\w*)\s*(?=[=;,(){\[]|$)")


def trova(testo):
    """(line, rule, text) for each finding in one file's text."""
    righe_originali = testo.split("\n")
    righe = togli_commenti(testo).split("\n")
    codice = togli_commenti(testo, stringhe_vuote=True).split("\n")
    trovati = []

    def consentito(n):
        return CONSENTI in righe_originali[n] or (n > 0 and CONSENTI in righe_originali[n - 1])

    for n, riga in enumerate(righe):
        if consentito(n):
            continue
        # the rules read the code without the strings' insides; a receiver
        # or an argument is read whole, strings included
        solo = codice[n]
        regole = []
        if CHIAMATA_FLOAT.search(solo):
            regole.append("AsFloat")
        if CHIAMATA_TODOUBLE_IMPORTO.search(solo):
            regole.append("ToDouble")
        for m in CHIAMATA_TODOUBLE.finditer(solo):
            if parla_di_importi(ricevente(riga, m.start())):
                regole.append("conversione")
                break
        else:
            for m in CONVERSIONE.finditer(solo):
                if parla_di_importi(argomento(riga, m.end())):
                    regole.append("conversione")
                    break
        if TESTO_IN_DOUBLE.search(solo):
            regole.append("testo")
        if DECIMILLESIMI_IN_DOUBLE.search(solo):
            regole.append("decimillesimi")
        for m in DICHIARAZIONE.finditer(solo):
            if nome_di_importo(m.group(1)):
                regole.append("dichiarazione")
                break
        for r in regole:
            trovati.append((n + 1, r, righe_originali[n].strip()))
    return trovati


def main():
    radice = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1]
    errori = []
    for f in sorted((radice / "src").rglob("*")):
        if f.suffix not in (".cpp", ".h") or not f.is_file():
            continue
        for riga, regola, testo in trova(f.read_text(encoding="utf-8", errors="replace")):
            errori.append(f"{f.relative_to(radice)}:{riga}: [{regola}] {testo}")
    if errori:
        print("Importi attraverso un double (usare Importo, o `// " + CONSENTI + " (motivo)`):", file=sys.stderr)
        for e in errori:
            print("  " + e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
