#!/usr/bin/env python3
"""Checks the includes of every area against the table "Areas and what each
may use" of docs/ARCHITECTURE.md: a file of src/<area>/ or libs/ may include
the headers of its own area and of the areas its row names, nothing else of
ours. Names each offending file and include; exit status 1 when there is one.

Usage: verifica-aree.py [repository folder]
"""
import os
import re
import sys

TITOLO = "## Areas and what each may use"
ESTENSIONI = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def leggi_tabella(documento):
    """Area -> set of areas it may use, from the table under TITOLO."""
    with open(documento, encoding="utf-8") as f:
        righe = f.read().splitlines()
    try:
        i = righe.index(TITOLO)
    except ValueError:
        sys.exit(f"{documento}: manca la sezione \"{TITOLO}\"")
    celle = []
    for riga in righe[i + 1:]:
        if riga.startswith("## "):
            break
        if riga.startswith("|"):
            celle.append([c.strip() for c in riga.strip().strip("|").split("|")])
    aree = {}
    for c in celle[2:]:  # header and separator first
        m = re.fullmatch(r"`(src/[\w-]+/|libs/)`", c[0])
        if not m:
            sys.exit(f"{documento}: riga della tabella delle aree non riconosciuta: {c[0]}")
        aree[nome_area(m.group(1))] = c[-1]
    regole = {}
    for area, testo in aree.items():
        # "(...)" holds remarks, not names
        voci = [v.strip() for v in re.sub(r"\([^)]*\)", "", testo).split(",")]
        if any(v.startswith("every area") for v in voci):
            regole[area] = set(aree)
        else:
            # names that are not areas are outside libraries (Qt, Firebird)
            regole[area] = {v for v in voci if v in aree}
        regole[area].add(area)
    return regole


def nome_area(percorso):
    parti = percorso.strip("/").split("/")
    if parti[0] == "libs":
        return "libs"
    if parti[0] == "src" and len(parti) > 1:
        return parti[1]
    return None


def area_inclusa(radice, file, incluso, aree):
    """The area of an included header, None when it is not one of ours."""
    candidati = [os.path.join(os.path.dirname(file), incluso),
                 os.path.join(radice, "src", incluso),
                 os.path.join(radice, incluso)]
    for c in candidati:
        if os.path.isfile(c):
            relativo = os.path.relpath(os.path.realpath(c), os.path.realpath(radice))
            if relativo.startswith(".."):
                return None
            area = nome_area(relativo.replace(os.sep, "/"))
            return area if area else "(" + relativo + ")"
    # a header of an area that does not exist (yet) still names the area
    primo = incluso.split("/")[0]
    if "/" in incluso and primo in aree:
        return primo
    return None


def main():
    radice = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                             os.path.join(os.path.dirname(__file__), ".."))
    regole = leggi_tabella(os.path.join(radice, "docs", "ARCHITECTURE.md"))
    errori = []
    cartelle = [os.path.join(radice, "src", d) for d in sorted(os.listdir(os.path.join(radice, "src")))]
    if os.path.isdir(os.path.join(radice, "libs")):
        cartelle.append(os.path.join(radice, "libs"))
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
                        altra = area_inclusa(radice, file, m.group(2), regole)
                        if altra is not None and altra not in regole[area]:
                            errori.append(f"{os.path.relpath(file, radice)}:{n}: include {m.group(1)}{m.group(2)}"
                                          f"{'>' if m.group(1) == '<' else chr(34)} ({altra}),"
                                          f" che l'area {area} non può usare")
    for e in errori:
        print(e, file=sys.stderr)
    if errori:
        print(f"{len(errori)} inclusioni fuori dalle regole delle aree (docs/ARCHITECTURE.md)", file=sys.stderr)
        return 1
    print(f"aree verificate: {', '.join(sorted(regole))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
