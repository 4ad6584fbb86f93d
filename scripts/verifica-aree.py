#!/usr/bin/env python3
"""Checks the includes of every area against the table "Areas and what each
may use" of docs/ARCHITECTURE.md: a file of src/<area>/, libs/, host/, tests/
or bench/ may include the headers of its own area and of the areas its row
names, nothing else of ours, and only headers that exist. The table and the
include graph of the areas must be one-way: a cycle in either is named.
Names each offending file and include; exit status 1 when there is one.

Usage: verifica-aree.py [repository folder]
"""
import os
import re
import sys

TITOLO = "## Areas and what each may use"
ESTENSIONI = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
# folders outside src/ that are areas of their own
CARTELLE = ("libs", "host", "tests", "bench")
# the include folders the build gives these areas beside src/
PERCORSI = {"tests": ["tests/support", "host"], "bench": ["tests/support"]}


def leggi_tabella(documento):
    """The areas in the table's order and area -> set of areas it may use.
    "every area" is every area of the rows above."""
    with open(documento, encoding="utf-8") as f:
        righe = f.read().splitlines()
    try:
        i = righe.index(TITOLO)
    except ValueError:
        sys.exit(f"{documento}: manca la sezione \"{TITOLO}\"")
    celle = []
    for riga in righe[i + 1:]:
        if riga.startswith("## ") or (celle and not riga.startswith("|")):
            break  # the section's first table only
        if riga.startswith("|"):
            celle.append([c.strip() for c in riga.strip().strip("|").split("|")])
    aree = {}
    for c in celle[2:]:  # header and separator first
        m = re.fullmatch(r"`(src/[\w-]+/|(?:%s)/)`" % "|".join(CARTELLE), c[0])
        if not m:
            sys.exit(f"{documento}: riga della tabella delle aree non riconosciuta: {c[0]}")
        aree[nome_area(m.group(1))] = c[-1]
    regole = {}
    sopra = []
    for area, testo in aree.items():
        # "(...)" holds remarks, not names
        voci = [v.strip() for v in re.sub(r"\([^)]*\)", "", testo).split(",")]
        if any(v.startswith("every area") for v in voci):
            regole[area] = set(sopra)
        else:
            # names that are not areas are outside libraries (Qt, Firebird)
            regole[area] = {v for v in voci if v in aree}
        regole[area].add(area)
        sopra.append(area)
    return list(aree), regole


def nome_area(percorso):
    parti = percorso.strip("/").split("/")
    if parti[0] in CARTELLE:
        return parti[0]
    if parti[0] == "src" and len(parti) > 1:
        return parti[1]
    return None


def area_inclusa(radice, file, area, incluso, angolare, aree):
    """The area of an included header: None when it is not one of ours, ""
    when it names one of our areas but does not exist."""
    candidati = [] if angolare else [os.path.join(os.path.dirname(file), incluso)]
    candidati += [os.path.join(radice, "src", incluso), os.path.join(radice, incluso)]
    if not angolare:
        candidati += [os.path.join(radice, p, incluso) for p in PERCORSI.get(area, [])]
    for c in candidati:
        if os.path.isfile(c):
            relativo = os.path.relpath(os.path.realpath(c), os.path.realpath(radice))
            if relativo.startswith(".."):
                return None
            trovata = nome_area(relativo.replace(os.sep, "/"))
            return trovata if trovata else "(" + relativo + ")"
    if angolare and incluso.split("/")[0] not in aree:
        return None  # a system or outside library's header
    return ""


def ciclo(grafo):
    """A cycle of the graph as a list of nodes (first repeated at the end), or None."""
    stato = {}
    pila = []

    def visita(n):
        stato[n] = 1
        pila.append(n)
        for m in sorted(grafo.get(n, ())):
            if stato.get(m) == 1:
                # named from its first node by name, whichever node the search met first
                giro = pila[pila.index(m):]
                i = giro.index(min(giro))
                giro = giro[i:] + giro[:i]
                return giro + [giro[0]]
            if m not in stato:
                trovato = visita(m)
                if trovato:
                    return trovato
        pila.pop()
        stato[n] = 2
        return None

    for n in sorted(grafo):
        if n not in stato:
            trovato = visita(n)
            if trovato:
                return trovato
    return None


def cicli(grafo):
    """Every cycle found, each broken after it is named, so that one cycle
    does not hide another."""
    grafo = {n: set(v) for n, v in grafo.items()}
    trovati = []
    while True:
        c = ciclo(grafo)
        if not c:
            return trovati
        trovati.append(c)
        grafo[c[-2]].discard(c[-1])


def main():
    radice = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                             os.path.join(os.path.dirname(__file__), ".."))
    ordine, regole = leggi_tabella(os.path.join(radice, "docs", "ARCHITECTURE.md"))
    errori = []
    for c in cicli({a: r - {a} for a, r in regole.items()}):
        errori.append(f"docs/ARCHITECTURE.md: ciclo nella tabella delle aree: {' -> '.join(c)}")

    cartelle = [os.path.join(radice, "src", d) for d in sorted(os.listdir(os.path.join(radice, "src")))]
    cartelle += [os.path.join(radice, d) for d in CARTELLE if os.path.isdir(os.path.join(radice, d))]
    inclusioni = {}  # (area, included area) -> first include that makes the edge
    for cartella in cartelle:
        if not os.path.isdir(cartella):
            continue
        area = nome_area(os.path.relpath(cartella, radice).replace(os.sep, "/"))
        if area not in regole:
            errori.append(f"{os.path.relpath(cartella, radice)}/: area assente dalla tabella di docs/ARCHITECTURE.md")
            continue
        for base, _, nomi in os.walk(cartella):
            for nome in sorted(nomi):
                if not nome.endswith(ESTENSIONI):
                    continue
                file = os.path.join(base, nome)
                with open(file, encoding="utf-8", errors="replace") as f:
                    for n, riga in enumerate(f, 1):
                        m = INCLUDE.match(riga)
                        if not m:
                            continue
                        angolare = m.group(1) == "<"
                        testo = f"{m.group(1)}{m.group(2)}{'>' if angolare else chr(34)}"
                        dove = f"{os.path.relpath(file, radice)}:{n}"
                        altra = area_inclusa(radice, file, area, m.group(2), angolare, regole)
                        if altra == "":
                            errori.append(f"{dove}: include {testo}, che non esiste")
                        elif altra is not None:
                            if altra not in regole[area]:
                                errori.append(f"{dove}: include {testo} ({altra}), che l'area {area} non può usare")
                            if altra != area and altra in regole:
                                inclusioni.setdefault((area, altra), f"{dove} include {testo}")
    grafo = {}
    for a, b in inclusioni:
        grafo.setdefault(a, set()).add(b)
    for c in cicli(grafo):
        passi = "; ".join(inclusioni[(a, b)] for a, b in zip(c, c[1:]))
        errori.append(f"ciclo di inclusioni fra le aree: {' -> '.join(c)} ({passi})")

    for e in errori:
        print(e, file=sys.stderr)
    if errori:
        print(f"{len(errori)} errori nelle regole delle aree (docs/ARCHITECTURE.md)", file=sys.stderr)
        return 1
    print(f"aree verificate, dal basso: {', '.join(ordine)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
