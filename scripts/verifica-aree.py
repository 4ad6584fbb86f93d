#!/usr/bin/env python3
"""Checks the areas' order of docs/ARCHITECTURE.md.

Includes: a file of src/<area>/, libs/, host/, tests/ or bench/ may include
the headers of its own area and of the areas its row of the table "Areas and
what each may use" names, nothing else of ours, and only headers that exist.
The table and the include graph of the areas must be one-way: a cycle in
either is named. The build's copy of the table (cmake/Aree.cmake) must say
the same, row by row.

Writes: each table belongs to the area whose schema file creates it (SCHEMI
below); a file of src/ writes (INSERT, UPDATE, DELETE, MERGE, UPDATE OR
INSERT with the table's name in its SQL text) only tables of its own area,
except the migration and the data recovery, which load whole tables, and the
known exceptions of ECCEZIONI, which fail once they no longer occur.

Names every offence; exit status 1 when there is one.

Usage: verifica-aree.py [repository folder]
"""
import functools
import os
import re
import sys

TITOLO = "## Areas and what each may use"
ESTENSIONI = (".h", ".hpp", ".cpp", ".cc")
# an include line, found in the whole text: no space it allows is a line break
INCLUDE_DA_CANCELLETTO = re.compile(r'#[^\S\n]*include[^\S\n]*([<"])([^">\n]+)[">]')
SPAZI_IN_RIGA = re.compile(r'[^\S\n]*')
# folders outside src/ that are areas of their own
CARTELLE = ("libs", "host", "tests", "bench")
# the include folders the build gives these areas beside src/
PERCORSI = {"tests": ["tests/support", "host"], "bench": ["tests/support"]}

# The build's copy of the table: curavel_usa(<area> <areas it may use>...),
# OGNI_AREA for every area of the rows above.
AREE_CMAKE = "cmake/Aree.cmake"
USA_CMAKE = re.compile(r"^\s*curavel_usa\(([^)]*)\)", re.M)

# The owner of the tables each schema file creates. A schema file that creates
# a table must be here; a name that two archives hold (the accounting
# program's CLIENTI, FATTURE, RIGHE, TABX beside the main archive's) has the
# owner of each.
SCHEMI = {
    "archivio.sql": "foundation",
    "archivio-agenda.sql": "agenda",
    "archivio-brimo-tabelle.sql": "clinical",
    "archivio-clienti.sql": "patients",
    "archivio-clinica.sql": "clinical",
    "archivio-docesterni.sql": "document_output",
    "archivio-documenti.sql": "document_data",
    "archivio-frasi.sql": "documents",
    "archivio-griglia.sql": "foundation",
    "archivio-intfatt.sql": "document_output",
    "archivio-messaggi.sql": "messaging",
    "archivio-migrazione.sql": "migration",
    "archivio-prestazioni-collegate.sql": "settings",
    "archivio-professionisti.sql": "registries",
    "archivio-radiologia.sql": "clinical",
    "archivio-referti.sql": "clinical",
    "archivio-registri.sql": "registries",
    "archivio-timbmul.sql": "documents",
    "archivio-tipispesa.sql": "settings",
    # the accounting program's archive, which the accounting transfer fills
    "contabilita.sql": "document_output",
    # the cadastral codes of the fiscal-code proposal
    "demo-ditta.sql": "patients",
    "prestazconsigliate.sql": "registries",
    # the radiology system's worklist, which the x-ray labels fill
    "radiologia.sql": "clinical",
    "utenti.sql": "foundation",
}
# Tables a schema file creates for another area: the base file creates the
# tables that the foundation locks and checks, which their areas complete and
# keep; the professionals registry keeps their supplier records.
ALTRI_PROPRIETARI = {
    "archivio.sql": {
        "PROFESS": "registries", "PERSONE": "registries", "PRESTAZ": "registries",
        "PRESTSTD": "registries", "GRPREST": "registries",
        "PRESTAZCONSIGLIATE": "registries", "RICHIAMI": "messaging",
    },
    "contabilita.sql": {"FORNITO": "registries"},
}
CREA_TABELLA = re.compile(r'^\s*CREATE\s+(?:GLOBAL\s+TEMPORARY\s+)?TABLE\s+"?(\w+)', re.M | re.I)

# They load whole tables of every area, and may write them directly.
CARICANO_TABELLE = ("src/migration/", "src/settings/OperazioniRecupero.cpp")

# Writes of another area's table that are there today: file, table, why and
# what moves it. The check fails on a line that no longer occurs, so that the
# list only shrinks.
ECCEZIONI = [
]

# A write and the table it names, in SQL text (Firebird's unquoted names are
# case-insensitive). An update that sets a column to itself only takes a row
# lock, and is no write.
SCRITTURA = re.compile(r'\b(UPDATE\s+OR\s+INSERT\s+INTO|INSERT\s+INTO|DELETE\s+FROM|MERGE\s+INTO|UPDATE)\s+'
                       r'("?)([A-Za-z_][A-Za-z0-9_$]*)\2', re.I)
BLOCCO = re.compile(r'\s+SET\s+(\w+)\s*=\s*(\w+)\s*(?:WHERE\b|$)', re.I)
# What may stand between two literals of one statement: adjacent literals,
# the lines of a list, wrappers such as QStringLiteral(...), a concatenation.
FRA_LETTERALI = re.compile(r'(?:\s|[,(){}+]|<<|\b(?:QStringLiteral|QLatin1String|QLatin1StringView|QStringView'
                           r'|QString|QByteArray|QByteArrayLiteral|QStringList)\b)*')
RAW = re.compile(r'(?<![\w])(?:u8|u|U|L)?R$')
# a literal's encoding prefix before it, its suffix (as in "..."_s) after it
PREFISSO = re.compile(r'(?<![\w])(?:u8|u|U|L)?R?$')
SUFFISSO = re.compile(r'^\w+')
COMMENTO = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
# Outside comments, FRA_LETTERALI holds only these; the cleaning above only
# takes word characters away.
ESTRANEO = re.compile(r"[^\s\w,(){}+<]")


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


# The same headers are looked for from hundreds of files: each path is asked once.
cartella_esiste = functools.lru_cache(maxsize=None)(os.path.isdir)
cartella_reale = functools.lru_cache(maxsize=None)(os.path.realpath)


@functools.lru_cache(maxsize=None)
def esiste(file):
    """os.path.isfile, its folder asked first, once: most headers looked for
    beside a source would be under a folder that is not there."""
    cartella = os.path.dirname(file)
    return (not cartella or cartella_esiste(cartella)) and os.path.isfile(file)


@functools.lru_cache(maxsize=None)
def percorso_reale(file):
    """os.path.realpath of an existing file: its folder's is worked out once,
    the file's own name kept unless it is a link."""
    cartella, nome = os.path.split(file)
    if nome in ("", ".", "..") or os.path.islink(file):
        return os.path.realpath(file)
    return os.path.join(cartella_reale(cartella), nome)


def percorso_in(radice, file):
    """os.path.relpath of a path walked from radice, by slicing: radice is absolute and normalised."""
    return file[len(radice.rstrip(os.sep)) + 1:]


@functools.lru_cache(maxsize=None)
def area_inclusa(radice, cartella, area, incluso, angolare, aree):
    """The area of an included header, from a file of cartella: None when it
    is not one of ours, "" when it names one of our areas but does not exist.
    aree: the areas' names."""
    candidati = [] if angolare else [os.path.join(cartella, incluso)]
    candidati += [os.path.join(radice, "src", incluso), os.path.join(radice, incluso)]
    if not angolare:
        candidati += [os.path.join(radice, p, incluso) for p in PERCORSI.get(area, [])]
    for c in candidati:
        if esiste(c):
            # real paths are absolute and normalised: under the root's, relpath is a slice
            reale, base = percorso_reale(c), os.path.join(cartella_reale(radice), "")
            dentro = reale[len(base):] if reale.startswith(base) else os.path.relpath(reale, base)
            if dentro.startswith(".."):
                return None
            trovata = nome_area(dentro.replace(os.sep, "/"))
            return trovata if trovata else "(" + dentro + ")"
    if angolare and incluso.split("/")[0] not in aree:
        return None  # a system or outside library's header
    return ""


def inclusioni_del_testo(testo):
    """(line, "<" or '"', header) of each include of a source text."""
    n, contate = 1, 0
    # from each "#", which the search finds fast; only spaces may stand before it on its line
    for m in INCLUDE_DA_CANCELLETTO.finditer(testo):
        if not SPAZI_IN_RIGA.fullmatch(testo, testo.rfind("\n", 0, m.start()) + 1, m.start()):
            continue
        n += testo.count("\n", contate, m.start())
        contate = m.start()
        yield n, m.group(1), m.group(2)


def leggi_cmake(radice, ordine, regole):
    """The differences between the build's copy of the table and the table."""
    percorso = os.path.join(radice, AREE_CMAKE)
    try:
        with open(percorso, encoding="utf-8") as f:
            testo = "\n".join(r.split("#")[0] for r in f.read().splitlines())
    except OSError:
        return [f"{AREE_CMAKE}: manca, la tabella delle aree della compilazione"]
    errori = []
    righe = [m.group(1).split() for m in USA_CMAKE.finditer(testo)]
    aree = [r[0] for r in righe if r]
    if aree != ordine:
        errori.append(f"{AREE_CMAKE}: le aree, in ordine, sono {' '.join(aree)}; "
                      f"nella tabella di docs/ARCHITECTURE.md {' '.join(ordine)}")
    sopra = []
    for area, *usa in (r for r in righe if r):
        vede = set(sopra) if usa == ["OGNI_AREA"] else set(usa)
        vede.add(area)
        sopra.append(area)
        if area in regole and vede != regole[area]:
            differenza = [f"+{a}" for a in sorted(vede - regole[area])] + \
                [f"-{a}" for a in sorted(regole[area] - vede)]
            errori.append(f"{AREE_CMAKE}: l'area {area} vi usa altro che nella tabella di "
                          f"docs/ARCHITECTURE.md ({', '.join(differenza)})")
    return errori


def proprietari(radice, regole):
    """Table name -> {area: schema file} and the faults of the map."""
    errori = []
    tabelle = {}
    cartella = os.path.join(radice, "schema")
    nomi = sorted(n for n in os.listdir(cartella) if n.endswith(".sql")) if os.path.isdir(cartella) else []
    for nome in SCHEMI:
        if nome not in nomi:
            errori.append(f"scripts/verifica-aree.py: SCHEMI nomina schema/{nome}, che non esiste")
    for nome, area in list(SCHEMI.items()) + [(t, a) for v in ALTRI_PROPRIETARI.values() for t, a in v.items()]:
        if area not in regole:
            errori.append(f"scripts/verifica-aree.py: {nome} appartiene a {area}, che non è un'area")
    for nome in nomi:
        with open(os.path.join(cartella, nome), encoding="utf-8", errors="replace") as f:
            create = [m.group(1).upper() for m in CREA_TABELLA.finditer(f.read())]
        altri = ALTRI_PROPRIETARI.get(nome, {})
        for tabella in sorted(set(altri) - set(create)):
            errori.append(f"scripts/verifica-aree.py: schema/{nome} non crea {tabella}")
        if not create:
            if nome in SCHEMI:
                errori.append(f"scripts/verifica-aree.py: SCHEMI nomina schema/{nome}, che non crea tabelle")
            continue
        if nome not in SCHEMI:
            errori.append(f"schema/{nome}: crea {', '.join(create)} "
                          "ma non ha un'area in SCHEMI di scripts/verifica-aree.py")
            continue
        for tabella in create:
            tabelle.setdefault(tabella, {})[altri.get(tabella, SCHEMI[nome])] = nome
    return tabelle, errori


def fine_raw(testo, i):
    """Where the raw literal opening at i ends (after its closing quote) and its text."""
    aperta = testo.find("(", i)
    chiusura = ")" + testo[i + 1:aperta] + '"'
    fine = testo.find(chiusura, aperta)
    fine = len(testo) if fine < 0 else fine
    return fine + len(chiusura), testo[aperta + 1:fine]


# A comment or a literal from its start: an escape skips the character after
# it, a literal ends at its quote or after its line; one left open ends the
# text. Raw literals are told by the prefix before their quote. No group
# before the first character, which lets the search skip ahead; each loop
# starts with a character the one before it stops at, so nothing backtracks
# (no possessive repeats: Debian's Python 3.11.2 matches some of them wrong).
PEZZO = re.compile(r"""//[^\n]*|/\*[^*]*(?:\*+[^*/][^*]*)*(?:\*+/|\**\Z)"""
                   r"""|'([^'\n\\]*(?:\\[\s\S]?[^'\n\\]*)*['\n]?)"""
                   r"""|"([^"\n\\]*(?:\\[\s\S]?[^"\n\\]*)*)["\n]?""")
TIPO_PEZZO = {None: "c", 1: "'", 2: '"'}  # by the last group matched
# the last characters before the quote of a raw literal: RAW's R, at its end or before a line break
INIZIO_RAW = re.compile(r'R\n?"')


def pezzi(testo):
    """The comments and literals of a source text, in order: (start, end,
    kind, text), kind "c" for a comment, "'" or '"' for a literal, text that of
    a string literal."""
    if not INIZIO_RAW.search(testo):
        return [(m.start(), m.end(), TIPO_PEZZO[m.lastindex], m.group(2)) for m in PEZZO.finditer(testo)]
    trovati = []
    i = 0
    while True:
        # one regex pass, left only to skip a raw literal
        for m in PEZZO.finditer(testo, i):
            j = m.start()
            tipo = TIPO_PEZZO[m.lastindex]
            if tipo == '"' and "R" in testo[j - 2 if j > 1 else 0:j] and RAW.search(testo, max(0, j - 3), j):
                k, parte = fine_raw(testo, j)
                k = min(k, len(testo))
                trovati.append((j, k, '"', parte))
                i = k
                break
            trovati.append((j, m.end(), tipo, m.group(2)))
        else:
            return trovati


@functools.lru_cache(maxsize=None)
def leggi(file):
    """A source file's text, read once a run."""
    # read whole and decoded at once, faster than in text mode
    with open(file, "rb", buffering=0) as f:
        testo = f.read().decode("utf-8", "replace")
    # line breaks as text mode gives them
    return testo.replace("\r\n", "\n").replace("\r", "\n") if "\r" in testo else testo


@functools.lru_cache(maxsize=None)
def sorgente(file):
    """A source file's text and its comments and literals, found once a run."""
    testo = leggi(file)
    return testo, pezzi(testo)


def istruzioni(testo, trovati):
    """The SQL texts of a source file: its string literals outside comments,
    joined where they make one statement. (offset, text) each."""
    return [(parti[0][0], " ".join(p for _, p in parti)) for parti, _ in catene(testo, trovati)]


def catene_sql(testo, trovati):
    """As istruzioni, with the code that follows each text up to the next
    literal or the end of its statement: (offset, that code, text) each."""
    return [(parti[0][0], seguito, " ".join(p for _, p in parti)) for parti, seguito in catene(testo, trovati)]


def catene(testo, trovati):
    """The string literals of a source outside comments, in chains of those
    that make one statement: each chain's literals as (offset, text), and the
    code that follows the chain up to the next literal or a ";"."""
    trovate = []
    fine = None
    for j, k, tipo, parte in trovati:
        if tipo != '"':
            continue
        fra = None
        # most texts between hold a character that FRA_LETTERALI cannot, with
        # no comment before it to hide it: those are not cleaned
        estraneo = ESTRANEO.search(testo, fine, j) if fine is not None else None
        if fine is not None and (not estraneo or estraneo.group() == "/"):
            fra = PREFISSO.sub("", SUFFISSO.sub("", testo[fine:j]))
            fra = COMMENTO.sub(" ", fra)
        if fra is not None and FRA_LETTERALI.fullmatch(fra):
            trovate[-1][0].append((j, parte))
            trovate[-1][1] = k
        else:
            trovate.append([[(j, parte)], k])
        fine = k
    risultato = []
    for n, (parti, chiusa) in enumerate(trovate):
        dopo = trovate[n + 1][0][0][0] if n + 1 < len(trovate) else len(testo)
        risultato.append((parti, testo[chiusa:dopo].split(";", 1)[0]))
    return risultato


def scritture(file):
    """(line, verb, table) of each write of a source file."""
    testo, trovati = sorgente(file)
    trovate = []
    # A verb stands whole in one literal, and most files have none: they need
    # no statements. upper() folds case as SCRITTURA does, but for "İ", which
    # it keeps: INSERT is looked for as NSERT.
    letterali = "\0".join([parte for _, _, tipo, parte in trovati if tipo == '"']).upper()
    if not any(parola in letterali for parola in ("UPDATE", "NSERT", "DELETE", "MERGE")):
        return trovate
    for inizio, sql in istruzioni(testo, trovati):
        for m in SCRITTURA.finditer(sql):
            verbo = " ".join(m.group(1).upper().split())
            blocco = BLOCCO.match(sql, m.end()) if verbo == "UPDATE" else None
            if blocco and blocco.group(1).upper() == blocco.group(2).upper():
                continue
            trovate.append((testo.count("\n", 0, inizio) + 1, verbo, m.group(3).upper()))
    return trovate


# Tables named at run time from an area's own table of names belong to that
# area: a document's header and rows tables come from the kinds' table
# (DescrittoreDocumento's Testata() and Righe()), document_data's. The name
# is read in the code that completes the statement's text.
NOMI_DA_TABELLA = [
    (re.compile(r'\b(Testata|Righe)\s*\(\s*\)'), "document_data", "src/document_data/TipiDocumento.h"),
]


def scritture_per_nome(file):
    """(line, verb, name, owner, where the name comes from) of each write of
    a table named at run time by an area's table of names."""
    testo, trovati = sorgente(file)
    trovate = []
    for inizio, seguito, sql in catene_sql(testo, trovati):
        m = NOME_A_RUNTIME.search(" ".join(sql.split()))
        if not m:
            continue
        for nome, area, fonte in NOMI_DA_TABELLA:
            n = nome.search(seguito)
            if n:
                trovate.append((testo.count("\n", 0, inizio) + 1, " ".join(m.group(1).upper().split()),
                                n.group(1) + "()", area, fonte))
    return trovate


def sorgenti(radice, cartella):
    """The sources under cartella, in a fixed order: their path and their path
    from the root, with "/"."""
    for base, _, nomi in sorted(os.walk(cartella)):
        for nome in sorted(nomi):
            if nome.endswith(ESTENSIONI):
                file = os.path.join(base, nome)
                yield file, percorso_in(radice, file).replace(os.sep, "/")


def verifica_scritture(radice, tabelle):
    """Writes of another area's table, and exceptions that no longer occur."""
    errori = []
    usate = set()
    cartella_src = os.path.join(radice, "src")
    for area in sorted(os.listdir(cartella_src)):
        for file, relativo in sorgenti(radice, os.path.join(cartella_src, area)):
            if relativo.startswith(CARICANO_TABELLE):
                continue
            for riga, verbo, tabella in scritture(file):
                padroni = tabelle.get(tabella)
                if not padroni or area in padroni:
                    continue
                if (relativo, tabella) in {(f, t) for f, t, _ in ECCEZIONI}:
                    usate.add((relativo, tabella))
                    continue
                di = ", ".join(f"{a} (schema/{s})" for a, s in sorted(padroni.items()))
                errori.append(f"{relativo}:{riga}: {verbo} {tabella}, tabella di {di}: "
                              f"l'area {area} la scrive, invece di chiamarne le operazioni")
            for riga, verbo, nome, padrone, fonte in scritture_per_nome(file):
                if padrone == area:
                    continue
                if (relativo, nome) in {(f, t) for f, t, _ in ECCEZIONI}:
                    usate.add((relativo, nome))
                    continue
                errori.append(f"{relativo}:{riga}: {verbo} {nome}, tabella di {padrone} (il nome viene da "
                              f"{fonte}): l'area {area} la scrive, invece di chiamarne le operazioni")
    for file, tabella, perche in ECCEZIONI:
        if (file, tabella) not in usate:
            errori.append(f"scripts/verifica-aree.py: l'eccezione {file}, {tabella} non si verifica più "
                          f"({perche}): va tolta da ECCEZIONI")
    return errori


# A transaction ended by hand (commit or rollback written at the call) outside
# the database layer: writes go through GuardiaScrittura, restarts through
# RiavviaTransazione, private reads through LetturaIsolata. The files that
# still end transactions by hand, with how many ends each; a file may only go
# down, and one that no longer has any must leave the list.
FINE_TRANSAZIONE = re.compile(r'(?:->|\.)\s*(Commit|CommitRetaining|Rollback|RollbackRetaining)\s*\(\s*\)')
FINI_A_MANO = {
    "src/agenda/CollegamentiAgenda.cpp": 2,  # a failed or refused write is not rolled back
    "src/agenda/GenerazioneSchede.cpp": 2,  # batched commits keep what was written before a failure; a refused row is not rolled back
    "src/agenda/OperazioniAgenda.cpp": 1,  # status services added one by one, a failure keeps the transaction as it is
    "src/agenda/RigheAgenda.cpp": 1,  # a failed deletion is not rolled back
    "src/agenda/ScrittureAppuntamenti.cpp": 2,  # the caller chooses whether a failure rolls back
    "src/agenda/SettBForm.cpp": 3,  # failed updates and inserts are not rolled back
    "src/agenda/StApp1Form.cpp": 1,  # ends whatever the second transaction holds when no table was made
    "src/clinical/AssPrestazConsForm.cpp": 2,  # the end is chosen after the error is shown; a failed commit is not rolled back
    "src/clinical/DataModuleBrimo.cpp": 1,  # lock transactions released with the module
    "src/clinical/RitornaPrevBrimoForm.cpp": 1,  # the restart commits the documents' second transaction, which also writes
    "src/clinical/StRefertiForm.cpp": 2,  # restarts commit the second transaction, which also writes
    "src/clinical/TerapieAppuntamenti.cpp": 2,  # reads ended before the dialogs they lead to
    "src/document_output/BolloDocumenti.cpp": 1,  # a failed write is not rolled back: the shared transaction keeps the rest
    "src/document_output/StFattureForm.cpp": 1,  # the print tables' restart commits what they hold
    "src/document_output/TabelleStampaFatture.cpp": 1,  # a deleted document ends the retaining write closed
    "src/document_output/TrasferimentoContabilita.cpp": 2,  # the snapshot of the reads, several queries on it, ends with the transfer
    "src/documents/ComandiFatture.cpp": 1,  # the list's refresh commits the shared transaction when nothing of it is pending
    "src/documents/FattureForm.cpp": 1,  # ended before its database and options are set again
    "src/documents/FrameFattureTestoEdit.cpp": 1,  # ended before its database and options are set again
    "src/documents/FrameTimbMulEdit2.cpp": 1,  # ended before its database and options are set again
    "src/foundation/DataModuleCuravelF.cpp": 1,  # the data module's lock transactions, released without a restart
    "src/foundation/PersonalizzaGrigliaForm.cpp": 4,  # the window's session: edits posted as made, kept or dropped when it closes
    "src/foundation/ProtocolloEditazione.cpp": 1,  # the edit protocol drops a failed save written by its caller
    "src/messaging/SMSMultiForm.cpp": 1,  # the log's commit: a failed one is not rolled back
    "src/messaging/SMSSingoloForm.cpp": 1,  # the log's commit: a failed one is not rolled back
    "src/migration/ImportDatiForm.cpp": 4,  # a table's import ends as it went, a failed closing commit rolled back retaining; the old archive's read ends
    "src/migration/ImportFTForm.cpp": 5,  # the import keeps what it wrote when it fails or is stopped
    "src/migration/ImportaImpostazioni.cpp": 3,  # a failed commit is not rolled back; the old archive's read ends
    "src/migration/PagineImportDati.cpp": 4,  # the transfer's end shares its try with the closing of its queries; the origin's read ends
    "src/patients/ClientiForm.cpp": 1,  # the main transaction committed to see a new column: no rollback on failure
    "src/patients/DataModuleClienti.cpp": 1,  # the copy's failed insert is not rolled back: the shared transaction keeps what it holds
    "src/query/EsportaQuery.cpp": 3,  # an existing table ends the retaining write closed; the archive's final close; the workbook's read
    "src/query/MotoreQuery.cpp": 2,  # the answer's read ends with the window and with a computed answer
    "src/registries/ProfiloContabileProfess.cpp": 2,  # the accounting step commits retaining and its undo closes: no one guard end fits
    "src/settings/ImpVarForm.cpp": 1,  # a failed insert is not rolled back: the shared transaction keeps what it holds
    "src/settings/PopolaNomiForm.cpp": 1,  # the main transaction committed for a fresh snapshot: no rollback on failure
    "src/settings/RicAgeDaStoForm.cpp": 1,  # the main transaction committed for a fresh snapshot: no rollback on failure
    "src/settings/SincroDatiForm.cpp": 1,  # the main transaction committed for a fresh snapshot: no rollback on failure
}


def posizioni(testo, parola):
    """Where parola stands in testo, in order."""
    i = testo.find(parola)
    while i >= 0:
        yield i
        i = testo.find(parola, i + 1)


def fini_a_mano(testo):
    """The numbers of the lines of a text that end a transaction by hand, before any "//"."""
    righe = []
    n, dove = 1, 0  # the line that starts past dove
    # only the lines where one may stand are looked at, each once: a plain
    # search finds them faster than a regex
    for i in sorted([*posizioni(testo, "Commit"), *posizioni(testo, "Rollback")]):
        inizio = testo.rfind("\n", 0, i) + 1
        if inizio < dove:
            continue
        n += testo.count("\n", dove, inizio)
        dove = testo.find("\n", i)
        dove = len(testo) if dove < 0 else dove
        if FINE_TRANSAZIONE.search(testo[inizio:dove].split("//", 1)[0]):
            righe.append(n)
    return righe


def verifica_fini(radice):
    """Transactions ended by hand outside the database layer."""
    errori = []
    trovate = {}
    for file, relativo in sorgenti(radice, os.path.join(radice, "src")):
        if relativo.startswith("src/platform/"):
            continue
        righe = fini_a_mano(leggi(file))
        if righe:
            trovate[relativo] = righe
    for relativo, righe in sorted(trovate.items()):
        ammesse = FINI_A_MANO.get(relativo, 0)
        if len(righe) > ammesse:
            dove = ", ".join(str(r) for r in righe)
            errori.append(f"{relativo}:{righe[0]}: {len(righe)} fini di transazione scritte a mano "
                          f"(ammesse {ammesse}; righe {dove}): usare GuardiaScrittura, "
                          f"RiavviaTransazione o LetturaIsolata")
    for relativo, ammesse in sorted(FINI_A_MANO.items()):
        n = len(trovate.get(relativo, []))
        if n < ammesse:
            errori.append(f"scripts/verifica-aree.py: {relativo} ha ora {n} fini di transazione a mano, "
                          f"non {ammesse}: aggiornare FINI_A_MANO")
    return errori


# The SQL of a window's code: a window shows and asks, and an operation of its
# area reads or writes the archive (as ScrittureRegistri.h, ScrittureClienti.h,
# Decodifiche.h and the areas' Letture* do), criteria of a search included.
# Window code is told by what it does, not by its file's name: a .cpp of src/
# that declares a class of the user interface (a widget, an item model or
# delegate, deriving from Qt's or from one of ours), defines a member of one
# (TAgendaForm::... in a file by topic), or holds a function that takes a
# window of ours to work on (a window's command written beside it).
# A piece of SQL is a text that begins a statement (TESTO_SQL) or one that a
# statement is put together from (PEZZO_SQL): a clause or a condition
# ("AND(CODICE=", " ORDER BY ", "EXECUTE BLOCK AS BEGIN"), an expression
# ("CAST(:%1 AS VARCHAR(255))", "COALESCE(NOTE,'')"), a column compared
# ("CODICE="), in capitals as the sources write SQL; a message in words
# ("Errore interno di INSERT", "Delete failed") is neither.
# SQL_NELLE_FINESTRE lists only the mechanisms whose statements are their
# job, with how many statements each: the registry form's on the table it is
# configured with, the data grid's on its own query and stored layout, and the
# query tool, which builds and runs the user's query on the catalogue. The
# pieces they build around them are their job too, as they are of every
# window of the query tool (src/query/), whose document is the user's query;
# any other window holds no SQL at all. A count may only go down, and a file
# that no longer has any must leave the list.
# (a DELETE without FROM is a word of a message, "Delete failed", not a statement)
TESTO_SQL = re.compile(r'^\s*(SELECT|INSERT|UPDATE|DELETE\s+FROM|MERGE|EXECUTE\s+(?:PROCEDURE|BLOCK|STATEMENT)|WITH)\b',
                       re.I)
PEZZO_SQL = re.compile(
    r'^[\s()]*(?:'
    r'(?:WHERE|AND|OR|NOT|ORDER\s+BY|GROUP\s+BY|HAVING|SET|VALUES|FROM|UNION|'
    r'(?:(?:LEFT|RIGHT|FULL|INNER|OUTER|CROSS)\s+)*JOIN|IS\s+(?:NOT\s+)?NULL|'
    r'(?:CREATE|RECREATE|ALTER|DROP)\s+(?:GLOBAL\s+TEMPORARY\s+)?(?:TABLE|VIEW|INDEX|PROCEDURE|TRIGGER|GENERATOR|SEQUENCE)|'
    r'COMMENT\s+ON)(?![\w$])'
    r'|IN\s*\('
    # an operator with its value to follow, not a caption that names it ("LIKE %")
    r"|(?:LIKE|CONTAINING|STARTING\s+WITH|BETWEEN)(?:\s*$|\s+(?:'|:|CAST\b|UPPER\b|\())"
    r'|(?:CAST|COALESCE|UPPER|LOWER|TRIM|EXTRACT|SUBSTRING|IIF|NULLIF|DATEADD|DATEDIFF|GEN_ID)\s*\('
    r'|\.?[A-Z_][A-Z0-9_$]+(?:\.[A-Z_][A-Z0-9_$]+)?\s*(?:=|<>|!=|>=|<=)(?!=)'
    r')')
STRUMENTO_QUERY = "src/query/"
SQL_NELLE_FINESTRE = {
    "src/foundation/FormRegistro.cpp": 5,
    "src/foundation/RVMGrid.cpp": 2,
    "src/query/EsportaQuery.cpp": 3,
    "src/query/SQLParadox.cpp": 6,
    "src/query/TabelleCollegate.cpp": 1,
}

# Declarations of classes and their first base; Qt's classes of the user
# interface: its widgets (of which a window is made) and the models, delegates
# and validators that serve them.
DICHIARAZIONE_CLASSE = re.compile(r'\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*(?:(?:public|protected|private)\s+)?'
                                  r'(?:\w+::)*(\w+)')
WIDGET_QT = re.compile(r'^Q(?:Widget|Dialog|Frame|MainWindow|\w*(?:View|Edit|Box|Button|Label|Area|Bar|Widget))$')
INTERFACCIA_QT = re.compile(r'^Q\w*(?:Model|Delegate|Validator)$')
# a member defined at the start of a line: Classe::nome( or Classe::~Classe(
MEMBRO_DEFINITO = re.compile(r'^(?!return\b)(?:[\w:<>*&,]+[ \t]+)*[*&]*(\w+)::~?\w+\s*\(', re.M)
# the parameter list of a function defined at the start of a line
PARAMETRI_FUNZIONE = re.compile(r'^(?![ \t])[^\n;{}()]*?\b\w+\s*\(([^()]*)\)\s*(?:const\s*)?\{', re.M)
TIPO_PARAMETRO = re.compile(r'\b(\w+)\s*[*&]')


@functools.lru_cache(maxsize=None)
def classi_interfaccia(radice):
    """The classes of src/ that are of the user interface, and those of them
    that are widgets: each derives from one of Qt's or from another of them."""
    basi = {}
    for file, _ in sorgenti(radice, os.path.join(radice, "src")):
        for m in DICHIARAZIONE_CLASSE.finditer(spoglia(*sorgente(file))):
            basi.setdefault(m.group(1), set()).add(m.group(2))
    widget, interfaccia = set(), set()
    cambiato = True
    while cambiato:
        cambiato = False
        for classe, sue in basi.items():
            if classe not in widget and any(WIDGET_QT.match(b) or b in widget for b in sue):
                widget.add(classe)
                cambiato = True
            if classe not in interfaccia and any(WIDGET_QT.match(b) or INTERFACCIA_QT.match(b) or b in interfaccia
                                                 for b in sue):
                interfaccia.add(classe)
                cambiato = True
    return frozenset(interfaccia), frozenset(widget)


@functools.lru_cache(maxsize=None)
def finestra(radice, relativo):
    """A .cpp of src/ that holds a window's code: a class of the user
    interface declared or one of its members defined, or a function that
    takes one of our widgets."""
    if not (relativo.startswith("src/") and relativo.endswith(".cpp")):
        return False
    interfaccia, widget = classi_interfaccia(radice)
    pulito = spoglia(*sorgente(os.path.join(radice, relativo)))
    if any(m.group(1) in interfaccia for m in DICHIARAZIONE_CLASSE.finditer(pulito)):
        return True
    if any(m.group(1) in interfaccia for m in MEMBRO_DEFINITO.finditer(pulito)):
        return True
    return any(t in widget for m in PARAMETRI_FUNZIONE.finditer(pulito) for t in TIPO_PARAMETRO.findall(m.group(1)))


def pezzi_sql(testo, trovati):
    """(line, text) of each piece of SQL a source's literals hold, and how
    many of them begin a statement. A chain of literals that makes one
    statement is one piece, and any of its literals may be the one that
    shows it ({"NOTE", "COALESCE(NOTE,'')"})."""
    trovate, istruzioni_intere = [], 0
    for parti, _ in catene(testo, trovati):
        sql = " ".join(p for _, p in parti)
        intera = bool(TESTO_SQL.match(sql))
        inizio = parti[0][0] if intera else next((j for j, p in parti if PEZZO_SQL.match(p)), None)
        if inizio is not None:
            trovate.append((testo.count("\n", 0, inizio) + 1, sql))
            istruzioni_intere += intera
    return trovate, istruzioni_intere


def verifica_sql_finestre(radice):
    """SQL in window files beyond the listed mechanisms' statements, and counts gone down."""
    errori = []
    trovate = {}
    for file, relativo in sorgenti(radice, os.path.join(radice, "src")):
        if not finestra(radice, relativo):
            continue
        pezzi_file, intere = pezzi_sql(*sorgente(file))
        if intere:
            trovate[relativo] = intere
        ammessi = SQL_NELLE_FINESTRE.get(relativo, 0)
        if relativo in SQL_NELLE_FINESTRE or relativo.startswith(STRUMENTO_QUERY):
            # a mechanism: its statements are counted, the pieces around them are its job
            if intere > ammessi:
                righe = ", ".join(str(r) for r, sql in pezzi_file if TESTO_SQL.match(sql))
                errori.append(f"{relativo}: {intere} testi SQL in una finestra (ammessi {ammessi}), alle righe "
                              f"{righe}: leggere e scrivere l'archivio con le operazioni dell'area, non dalla finestra")
        elif pezzi_file:
            righe = ", ".join(str(r) for r, _ in pezzi_file)
            errori.append(f"{relativo}: {len(pezzi_file)} testi SQL in una finestra (ammessi 0), alle righe {righe}: "
                          f"leggere e scrivere l'archivio, criteri di ricerca compresi, con le operazioni dell'area "
                          f"(Letture*, Operazioni*), non dalla finestra")
    for relativo, ammessi in sorted(SQL_NELLE_FINESTRE.items()):
        n = trovate.get(relativo, 0)
        if n < ammessi:
            errori.append(f"scripts/verifica-aree.py: {relativo} ha ora {n} testi SQL, non {ammessi}: "
                          f"aggiornare SQL_NELLE_FINESTRE")
    return errori


# The data layer shows no dialog: an operation returns its message (a
# Segnalazione, an Esito) or throws its reason, the window shows it, and a
# question asked midway is a callback its caller passes in (a Domanda). The
# data layer's files: every file of src/document_data/, the data modules and
# operations of every area (DataModule*, Scritture*, Operazioni*, Letture*),
# and any other .cpp of src/ that holds SQL and no window's code (told by what
# the file does, as for the SQL in windows). A dialog is a call, not an
# include: of the dialogs service (src/platform/Dialoghi.h: its boxes, its
# one-line messages, its input boxes and modal windows), of the form kit's
# warnings, questions and refusals (Avviso, Conferma, RifiutaCampo...) and the
# dates' (VerificaCampoData), of MostraEsito, ScegliFont, the command wrapper
# that shows a command's error (EseguiComando) and the message of an opener
# not linked (ApritoreNonDisponibile), or a box of Qt's own. The opening of an archive
# tells and asks through the DialoghiApertura its caller passes in.
# The files that still show one, with the count of their dialogs: a list that
# may only shrink.
DIALOGHI_NEI_DATI = {
    # asking is their job: the edit protocol of the windows (its error box),
    # and the opening of a query, which asks for what to open and says why it cannot
    "src/foundation/ProtocolloEditazione.cpp": 1,
    "src/migration/ArchivioVecchio.cpp": 2,
    "src/query/ApriQuery.cpp": 7,
}
DIALOGO = re.compile(r'(?<![\w.>:~])(MessageDlg|MostraSegnalazione|ShowMessage|Avviso|InputQuery|ExecModal|MostraEsito|ScegliFont|Conferma'
                     r'|RifiutaCampo|RifiutaTesto|CampoRichiesto|CampoEsistente|VerificaCampoNumero'
                     r'|UscitaCodiceFiscale|ControlloNumero|VerificaCampoData|VerificaDate|EseguiComando'
                     r'|ApritoreNonDisponibile)\s*\(|\bQ(?:MessageBox|InputDialog|FileDialog|ColorDialog|FontDialog)::')
# the name declared or defined, not called: a return type before it
DICHIARATO = re.compile(r'\b(?:void|bool|int|QString|auto)\s+$')


def strato_dati(radice, relativo, testo, trovati):
    """A file of the data layer of src/ (the .cpp's text and its literals given)."""
    nome = relativo.rsplit("/", 1)[-1]
    if relativo.startswith("src/document_data/") or (
            relativo.startswith("src/") and nome.startswith(("DataModule", "Scritture", "Operazioni", "Letture"))):
        return True
    if not (relativo.startswith("src/") and nome.endswith(".cpp")) or finestra(radice, relativo):
        return False
    return bool(pezzi_sql(testo, trovati)[0])


def dialoghi(testo, trovati):
    """The dialogs a source's code shows, outside its comments and literals."""
    pulito = spoglia(testo, trovati)
    return [m for m in DIALOGO.finditer(pulito) if not DICHIARATO.search(pulito, max(0, m.start() - 12), m.start())]


def verifica_dialoghi_dati(radice):
    """Dialogs shown by the data layer beyond those listed, and counts gone down."""
    errori = []
    trovati = {}
    for file, relativo in sorgenti(radice, os.path.join(radice, "src")):
        testo, trovati_sql = sorgente(file)
        if not strato_dati(radice, relativo, testo, trovati_sql):
            continue
        mostrati = dialoghi(testo, trovati_sql)
        # the blanked text keeps the lines
        pulito = spoglia(testo, trovati_sql) if mostrati else ""
        if mostrati:
            trovati[relativo] = len(mostrati)
        ammessi = DIALOGHI_NEI_DATI.get(relativo, 0)
        if len(mostrati) > ammessi:
            righe = ", ".join(str(pulito.count("\n", 0, m.start()) + 1) for m in mostrati)
            errori.append(f"{relativo}:{pulito.count(chr(10), 0, mostrati[0].start()) + 1}: "
                          f"{mostrati[0].group(0).strip()} nello strato dei dati ({len(mostrati)}, ammessi {ammessi}; "
                          f"righe {righe}): l'operazione restituisce il messaggio (Segnalazione, Esito) o riceve una "
                          f"Domanda dal chiamante, la finestra lo mostra")
    for relativo, ammessi in sorted(DIALOGHI_NEI_DATI.items()):
        if trovati.get(relativo, 0) < ammessi:
            errori.append(f"scripts/verifica-aree.py: {relativo} ha ora {trovati.get(relativo, 0)} dialoghi, "
                          f"non {ammessi}: aggiornare DIALOGHI_NEI_DATI")
    return errori


# A write whose table name is built at run time ("DELETE FROM %1", "UPDATE " +
# tabella): the owners' check cannot see its table. Refused unless its file is
# listed here with the reason; a file that no longer has one must leave the list.
# A name inside the SQL joined to the verb at run time ("EXECUTE STATEMENT
# 'DELETE FROM ' || :T") is one too.
NOME_A_RUNTIME = re.compile(r'(?<!FOR )\b(UPDATE\s+OR\s+INSERT\s+INTO|INSERT\s+INTO|DELETE\s+FROM|MERGE\s+INTO|UPDATE)'
                            r"\s*(?:%\d|$|'\s*\|\|)", re.I)
NOMI_A_RUNTIME = {
    "src/agenda/StampaAppuntamenti.cpp": "the print tables made for the user, named with the user's code",
    "src/clinical/DataModuleBrimo.cpp": "the clinical chart's lock rows, by the table of the record it guards",
    "src/clinical/OperazioniReferti.cpp": "the print tables made for the user, named with the user's code",
    "src/clinical/TabelleStampaTerapie.cpp": "the print tables made for the user, named with the user's code",
    "src/document_data/DataModuleDocumenti.cpp": "the documents' prepared statements: the kind's own tables, from the kinds' table (document_data)",
    "src/document_data/FattureInterne.cpp": "the internal documents: the kind's own tables, from the kinds' table (document_data)",
    "src/document_data/ScrittureDocumenti.cpp": "the documents' operations for other areas: the kind's own tables, from the kinds' table (document_data)",
    "src/document_output/OperazioniStampaFatture.cpp": "the print tables made for the user, named with the user's code",
    "src/foundation/AspettoGriglia.cpp": "the grids' stored layouts, in the table the layout's archive names",
    "src/foundation/DataModuleLock.cpp": "the row locks, by the table of the record they guard",
    "src/foundation/FormRegistro.cpp": "the registry form's configured table",
    "src/foundation/IstruzioniAggiornamento.cpp": "the modify and insert statements of the table the caller names (the position tables, the grids' stored layouts)",
    "src/foundation/PersonalizzazioneAspetto.cpp": "the grids' stored layouts, in the table the layout's archive names",
    "src/foundation/ProtocolloEditazione.cpp": "the edit protocol's save of its caller's table",
    "src/foundation/TabelleModificabili.cpp": "the grid editor's save of the grid's own table",
    "src/foundation/TabelleStampa.cpp": "the print tables made for the user, named with the user's code",
    "src/migration/FattureImport.cpp": "the migration loads whole tables of every area",
    "src/migration/ImportTabella.cpp": "the migration loads whole tables of every area",
    "src/migration/MembriStampe.cpp": "the migration loads whole tables of every area",
    "src/migration/TabelleImport.cpp": "the migration loads whole tables of every area",
    "src/query/EsportaQuery.cpp": "the export's table, named by the operator in the exported archive",
    "src/query/SQLParadox.cpp": "the Paradox tables the query tool writes, named by the query",
    "src/settings/OperazioniRecupero.cpp": "the data recovery loads whole tables of every area",
}


def verifica_nomi_a_runtime(radice):
    """Writes of a table named at run time outside the listed files."""
    errori = []
    trovati = set()
    for file, relativo in sorgenti(radice, os.path.join(radice, "src")):
        testo, pezzi_file = sorgente(file)
        for inizio, sql in istruzioni(testo, pezzi_file):
            m = NOME_A_RUNTIME.search(" ".join(sql.split()))
            if not m:
                continue
            trovati.add(relativo)
            if relativo not in NOMI_A_RUNTIME:
                errori.append(f"{relativo}:{testo.count(chr(10), 0, inizio) + 1}: {m.group(1).upper()} di una "
                              f"tabella il cui nome si compone durante l'esecuzione: il controllo dei proprietari "
                              f"non la vede; scriverla con le operazioni dell'area che la possiede")
    for relativo, perche in sorted(NOMI_A_RUNTIME.items()):
        if relativo not in trovati:
            errori.append(f"scripts/verifica-aree.py: {relativo} non scrive più tabelle nominate durante "
                          f"l'esecuzione ({perche}): va tolto da NOMI_A_RUNTIME")
    return errori


LUNGHEZZA_MASSIMA = 150
MOTIVO_LUNGHEZZA = re.compile(r'^\s*//\s*Long:')
TESTA_NAMESPACE = re.compile(r'(?:^|\s)(?:namespace\b[\w:\s]*|extern\s*"\s*")$')
TESTA_TIPO = re.compile(r'(?:^|[\s>])(?:class|struct|union|enum)\b')
NOME_FUNZIONE = re.compile(r'([~\w:]+(?:\s*<[^()]*>)?)\s*$')
GRAFFA = re.compile(r"[{}]")


def spoglia(testo, trovati):
    """The text with its comments and literals blanked, lines kept."""
    parti = []
    i = 0
    for j, k, _, _ in trovati:
        parti.append(testo[i:j])
        # only the lines count: the blanked piece keeps its line breaks
        parti.append("\n" * testo.count("\n", j, k) + " ")
        i = k
    parti.append(testo[i:])
    return "".join(parti)


def chiusa(testo, i):
    """Where the block opened just before i closes (its closing brace), -1 when it does not."""
    aperte = 1
    while True:
        k = testo.find("}", i)
        if k < 0:
            return -1
        aperte += testo.count("{", i, k) - 1
        if not aperte:
            return k
        i = k + 1


def funzioni_lunghe(testo, trovati):
    """(line, name, length) of each function body over the limit, named on the
    line of its parameter list and counted to its closing brace."""
    pulito = spoglia(testo, trovati)
    pila = []  # each open block: its kind ("namespace", "tipo", "funzione", "altro"), a function's head
    sopra = []  # the kinds, namespaces left out
    trovate = []
    inizio_testa = 0
    i = 0
    while True:
        m = GRAFFA.search(pulito, i)
        if not m:
            return trovate
        # a head starts after the last statement or block before it
        punto = pulito.rfind(";", i, m.start())
        if punto >= 0:
            inizio_testa = punto + 1
        i = m.end()
        if m.group() == "}":
            if pila:
                tipo, (aperta, testa) = pila.pop()
                if tipo != "namespace":
                    sopra.pop()
                if tipo == "funzione":
                    # from its parameter list; the line and the name are worked out only for the long ones
                    lunghezza = pulito.count("\n", aperta, m.start())
                    if lunghezza > LUNGHEZZA_MASSIMA:
                        trovato = NOME_FUNZIONE.search(testa)
                        trovate.append((pulito.count("\n", 0, aperta) + 1, trovato.group(1) if trovato else "?",
                                        lunghezza))
            inizio_testa = i
            continue
        testa = pulito[inizio_testa:m.start()]
        tipo, funzione = "altro", (0, "")
        if not sopra and ("namespace" in testa or "extern" in testa) and TESTA_NAMESPACE.search(testa.strip()):
            tipo = "namespace"
        elif not sopra or sopra == ["tipo"]:
            aperta = testa.find("(")
            if TESTA_TIPO.search(testa) and (aperta < 0 or TESTA_TIPO.search(testa[:aperta])):
                tipo = "tipo"
            elif aperta >= 0 and "=" not in testa[:aperta] and ")" in testa:
                tipo, funzione = "funzione", (inizio_testa + aperta, testa[:aperta])
        if tipo != "namespace":
            sopra.append(tipo)
        pila.append((tipo, funzione))
        if tipo in ("funzione", "altro") or len(sopra) > 1:
            # whatever opens inside is one more block of no interest: straight to its end
            i = chiusa(pulito, i)
            if i < 0:
                return trovate
        else:
            inizio_testa = i


# the folders whose functions the length rule covers
CARTELLE_LUNGHEZZE = ("src", "host", "libs")


def verifica_lunghezze(radice):
    """Functions of src/, host/ and libs/ over the limit without the reason written above them."""
    errori = []
    file_sorgenti = (f for c in CARTELLE_LUNGHEZZE for f in sorgenti(radice, os.path.join(radice, c)))
    for file, relativo in file_sorgenti:
        testo, trovati = sorgente(file)
        lunghe = funzioni_lunghe(testo, trovati)
        righe = testo.split("\n") if lunghe else []
        for riga, nome, lunghezza in lunghe:
            # the comment block right above the declaration, past its return type and template lines
            k = riga - 2
            while k >= 0 and righe[k].strip() and not righe[k].lstrip().startswith("//") \
                    and not righe[k].rstrip().endswith((";", "}", "{")):
                k -= 1
            commento = []
            while k >= 0 and righe[k].lstrip().startswith("//"):
                commento.append(righe[k])
                k -= 1
            if not any(MOTIVO_LUNGHEZZA.match(r) for r in commento):
                errori.append(f"{relativo}:{riga}: {nome} è lunga {lunghezza} righe (più di "
                              f"{LUNGHEZZA_MASSIMA}): dividerla, o scriverne il perché sopra, "
                              f"in un commento \"// Long: ...\"")
    return errori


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
    errori += leggi_cmake(radice, ordine, regole)
    tabelle, errori_schemi = proprietari(radice, regole)
    errori += errori_schemi
    errori += verifica_scritture(radice, tabelle)
    errori += verifica_fini(radice)
    errori += verifica_sql_finestre(radice)
    errori += verifica_dialoghi_dati(radice)
    errori += verifica_nomi_a_runtime(radice)
    errori += verifica_lunghezze(radice)

    cartelle = [os.path.join(radice, "src", d) for d in sorted(os.listdir(os.path.join(radice, "src")))]
    cartelle += [os.path.join(radice, d) for d in CARTELLE if os.path.isdir(os.path.join(radice, d))]
    inclusioni = {}  # (area, included area) -> first include that makes the edge
    nomi_aree = frozenset(regole)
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
                testo = leggi(file)
                cartella_file, relativo = os.path.dirname(file), percorso_in(radice, file)
                for n, segno, incluso in inclusioni_del_testo(testo):
                    angolare = segno == "<"
                    # an angle include is looked for in the same places from every file
                    altra = area_inclusa(radice, None if angolare else cartella_file, None if angolare else area,
                                         incluso, angolare, nomi_aree)
                    if altra is None or altra == area:
                        continue  # the most of them: their text is not needed
                    scritto = f"{segno}{incluso}{'>' if angolare else chr(34)}"
                    dove = f"{relativo}:{n}"
                    if altra == "":
                        errori.append(f"{dove}: include {scritto}, che non esiste")
                    else:
                        if altra not in regole[area]:
                            errori.append(f"{dove}: include {scritto} ({altra}), che l'area {area} non può usare")
                        if altra != area and altra in regole:
                            inclusioni.setdefault((area, altra), f"{dove} include {scritto}")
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
    print(f"aree verificate, dal basso: {', '.join(ordine)}; "
          f"scritture di tabelle d'altre aree ancora da spostare: {len(ECCEZIONI)}; "
          f"file con fini di transazione a mano: {len(FINI_A_MANO)}; "
          f"testi SQL nelle finestre: {sum(SQL_NELLE_FINESTRE.values())} in {len(SQL_NELLE_FINESTRE)} file; "
          f"dialoghi nello strato dei dati: {sum(DIALOGHI_NEI_DATI.values())} in {len(DIALOGHI_NEI_DATI)} file")
    return 0


if __name__ == "__main__":
    sys.exit(main())
