#!/usr/bin/env python3
"""Checks the areas' order of docs/ARCHITECTURE.md.

Includes: a file of src/<area>/, libs/, host/, tests/ or bench/ may include
the headers of its own area and of the areas its row of the table "Areas and
what each may use" names, nothing else of ours, and only headers that exist.
The table and the include graph of the areas must be one-way: a cycle in
either is named. The build's copy of the table (cmake/Aree.cmake) must say
the same, row by row.

Writes: each table belongs to the area whose schema file creates it (SCHEMI
below), in the archive that schema makes; a file of src/ writes (INSERT,
UPDATE, DELETE, MERGE, UPDATE OR INSERT with the table's name in its SQL
text) only tables of its own area, except the migration and the data
recovery, which load whole tables, and the known exceptions of ECCEZIONI,
which fail once they no longer occur; the archive a statement goes to is
that of the query it is bound to. Then the SQL of the windows, the dialogs
of the data layer, the tables named at run time, the transactions ended by
hand, the amounts of the archive made into a double and the functions'
lengths (each rule below says its own).

The code is read as the compiler reads it (libclang, Debian's python3-clang):
each translation unit of src/ with its headers and its compile command, its
string literals joined as the compiler joins them, its calls resolved to
their declarations (see "reading the code" below). A unit that does not
compile is named.

Names every offence; exit status 1 when there is one.

Usage: verifica-aree.py [repository folder] [--compilazioni BUILD]
  BUILD: a build folder configured with compile commands (by default the
  tree's build-stile, configured when missing); another tree's build stands
  for this one, its paths read as this tree's.
"""
import concurrent.futures
import functools
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

try:
    import clang.cindex  # noqa: F401 (the workers import it again)
except ImportError:
    # Debian's libclang module is installed for Debian's Python (python3-clang)
    if os.path.isfile("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", os.path.abspath(__file__), *sys.argv[1:]])
    sys.exit("verifica-aree.py: manca libclang per Python (python3-clang, scripts/install-deps.sh)")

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
# The archive each schema file makes (the others are the main archive's), and
# the archive each connection of the code reaches (ARCHIVI_CONNESSIONI below):
# a write is judged against the tables of the archive it goes to.
ARCHIVI_SCHEMI = {
    "contabilita.sql": "contabilita",
    "prestazconsigliate.sql": "prestazconsigliate",
    "radiologia.sql": "radiologia",
    "utenti.sql": "utenti",
}
ARCHIVIO_PRINCIPALE = "principale"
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
SCRITTURA = re.compile(r'(?<!FOR )\b(UPDATE\s+OR\s+INSERT\s+INTO|INSERT\s+INTO|DELETE\s+FROM|MERGE\s+INTO|UPDATE)\s+'
                       r'("?)([A-Za-z_][A-Za-z0-9_$]*)\2', re.I)
BLOCCO = re.compile(r'\s+SET\s+(\w+)\s*=\s*(\w+)\s*(?:WHERE\b|$)', re.I)
# the raw literals' prefix, for the blanking of comments and literals
RAW = re.compile(r'(?<![\w])(?:u8|u|U|L)?R$')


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
    """Archive -> table name -> {area: schema file}, and the faults of the map."""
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
        archivio = tabelle.setdefault(ARCHIVI_SCHEMI.get(nome, ARCHIVIO_PRINCIPALE), {})
        for tabella in create:
            archivio.setdefault(tabella, {})[altri.get(tabella, SCHEMI[nome])] = nome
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


# Tables named at run time from an area's own table of names belong to that
# area: a document's header and rows tables come from the kinds' table
# (DescrittoreDocumento's Testata() and Righe()), document_data's: the
# function a value of the statement's text comes from, resolved to its
# declaration.
NOMI_DA_TABELLA = [
    ("Testata", "document_data", "src/document_data/TipiDocumento.h"),
    ("Righe", "document_data", "src/document_data/TipiDocumento.h"),
]


def sorgenti(radice, cartella):
    """The sources under cartella, in a fixed order: their path and their path
    from the root, with "/"."""
    for base, _, nomi in sorted(os.walk(cartella)):
        for nome in sorted(nomi):
            if nome.endswith(ESTENSIONI):
                file = os.path.join(base, nome)
                yield file, percorso_in(radice, file).replace(os.sep, "/")


# ---- reading the code as the compiler does
# Each translation unit of src/ is parsed by libclang with its compile command
# (the build folder that scripts/verifica-stile.py configures, build-stile),
# its headers with it; what the rules need is taken from the syntax tree, by
# file and line of our tree:
#   "s"  a text the code builds: string literals joined as the compiler joins
#        them, the pieces of a "+", "%" or "<<" and the items of a list of
#        texts joined, the placeholders of .arg() filled with a literal
#        argument, every other value standing as SEGNAPOSTO; with the archive
#        its statement goes to, when the connection used tells it
#   "c"  a class of the user interface defined ("w" a widget, "i" a model,
#        delegate or validator), "m" a member of one defined out of the class,
#        "p" a function that takes one of our widgets
#   "d"  a dialog used: called, its address taken or its box built
#   "t"  a transaction ended by hand: IBTransaction's Commit*/Rollback*
#        called or its address taken (a member pointer)
#   "f"  a double made of a value read from the archive (IBField::AsFloat,
#        a field's Value() through toDouble, value<double>, qvariant_cast),
#        with the column: its name when written as a literal, "?" when not;
#        or of any value in a case of a Paradox BCD ("BCD")
#   "u"  a public data member of a class that is a query, a transaction or
#        a connection, points to one or holds one (a smart pointer, a
#        container), or is a class of ours: class, member, type, whether the
#        class is a QObject
#   "v"  a variable of static storage (a global, a static local or member)
#        that is or holds a query, a transaction or a connection: name, type
#   "w"  a table the code writes through a builder of its statements
#        (IstruzioniDaCampi): the table's name, "?" when not a literal
#   "x"  a transaction or a kept statement taken from the context object
#        (TTabXForm's IBTransactionN, TransazioneUser, IstruzioneTenuta)
#   "o"  a cast to the owner's type of a transaction (TransazionePropria),
#        or any cast down from the handle (IBTransaction) to a type other
#        than its own, a template's parameter among them
# The facts of a unit are kept in the cache under the hash of its command,
# its file and this part of the script, checked against the hashes of the
# headers it read; a run reads again only the units whose text changed.
SEGNAPOSTO = "__X__"
# the connections of TTabXForm and the archive each one reaches
ARCHIVI_CONNESSIONI = {
    "IBDatabase1": "principale", "IBTransaction1": "principale",
    "IBDatabase2": "principale", "IBTransaction2": "principale",
    "IBDatabase3": "prestazconsigliate", "IBTransaction3": "prestazconsigliate",
    "IBDatabase4": "radiologia", "IBTransaction4": "radiologia",
    "IBDatabase5": "contabilita", "IBTransaction5": "contabilita",
    "IBDatabaseUser": "utenti", "TransazioneUser": "utenti",
}
# what the context object hands out that ends or holds a transaction
CONSEGNE_CONTESTO = {"IBTransaction1", "IBTransaction2", "IBTransaction3", "IBTransaction4", "IBTransaction5",
                     "TransazioneUser", "IstruzioneTenuta"}
# the database layer's objects no class shows as a public data member
TIPI_DATI = {"IBQuery", "IBTransaction", "IBDatabase", "TransazionePropria", "LetturaIsolata"}
# the builders of a write's statements on the table an argument names: function, argument
COSTRUTTORI_SCRITTURE = {"IstruzioniDaCampi": 0, "ComponiSQLAggiornamento": 1}
# the owner's type of a transaction: only the class that begins one ends it
PROPRIETARIO = "TransazionePropria"
# the transaction's ends by hand, and what makes a double of a value
FINI_TRANSAZIONE = {"Commit", "CommitRetaining", "Rollback", "RollbackRetaining"}
IN_DOUBLE = {"toDouble", "toFloat", "toReal", "value", "qvariant_cast"}
# a dialog: a free function of the dialogs service, or one of these wherever
# declared (the form kit's warnings and refusals...), or a box of Qt's own
DIALOGHI_SERVIZIO = "src/platform/Dialoghi.h"
NOMI_DIALOGHI = {
    "MessageDlg", "MostraSegnalazione", "ShowMessage", "Avviso", "InputQuery", "ExecModal", "MostraEsito",
    "ScegliFont", "Conferma", "RifiutaCampo", "RifiutaTesto", "CampoRichiesto", "CampoEsistente",
    "VerificaCampoNumero", "UscitaCodiceFiscale", "ControlloNumero", "VerificaCampoData", "VerificaDate",
    "EseguiComando", "ApritoreNonDisponibile",
}
SCATOLE_QT = {"QMessageBox", "QInputDialog", "QFileDialog", "QColorDialog", "QFontDialog"}
# Qt's roots of the user interface's classes
RADICI_WIDGET = {"QWidget"}
RADICI_INTERFACCIA = {"QAbstractItemModel", "QAbstractItemDelegate", "QValidator"}
# calls and conversions that hand a text on unchanged
TRAMITI = {"qMakeStringPrivate", "fromUtf8", "fromLatin1", "fromLocal8Bit", "fromStdString", "fromRawData",
           "QLatin1String", "QLatin1StringView", "QStringView", "QString", "QByteArray", "QStringLiteral",
           "toUpper", "trimmed", "simplified", "toUtf8", "toLatin1", "toStdString"}
UNIONI = {"operator+", "operator%", "operator+="}
ARG_N = re.compile(r"%(\d+)")
SEQUENZA = re.compile(r"\\(?:u([0-9A-Fa-f]{4})|U([0-9A-Fa-f]{8})|x([0-9A-Fa-f]+)|([0-7]{1,3})|(.))", re.S)
SEMPLICI = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def valore_letterale(ortografia):
    """The text of a string literal as libclang spells it (prefix, quotes, escapes)."""
    corpo = ortografia[ortografia.find('"') + 1:ortografia.rfind('"')]
    if "\\" not in corpo:
        return corpo

    def sostituisci(m):
        u, U, x, o, c = m.groups()
        if u or U or x:
            return chr(int(u or U or x, 16) & 0x10FFFF)
        if o:
            return chr(int(o, 8))
        return SEMPLICI.get(c, c)
    return SEQUENZA.sub(sostituisci, corpo)


def lettore_unita(cindex, radice):
    """The function that reads one unit's facts, libclang's module given."""
    K = cindex.CursorKind
    # kinds newer than the module's list (Qt's headers use some) are no error
    da_id = K.from_id

    def tipo_qualsiasi(numero):
        try:
            return da_id(numero)
        except ValueError:
            return K(numero)
    K.from_id = staticmethod(tipo_qualsiasi)
    radice_src = os.path.join(radice, "src") + os.sep
    FUNZIONI = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.FUNCTION_TEMPLATE,
                K.CONVERSION_FUNCTION}
    CLASSI = {K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE, K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
    CONTENITORI = {K.NAMESPACE, K.LINKAGE_SPEC, K.UNEXPOSED_DECL}
    TRASPARENTI = {K.UNEXPOSED_EXPR, K.PAREN_EXPR, K.CXX_FUNCTIONAL_CAST_EXPR, K.CSTYLE_CAST_EXPR,
                   K.CXX_STATIC_CAST_EXPR, K.CXX_CONST_CAST_EXPR}
    RIFERIMENTI = {K.DECL_REF_EXPR, K.MEMBER_REF_EXPR}
    NOMI_DI_TIPO = {K.TYPE_REF, K.NAMESPACE_REF, K.TEMPLATE_REF}

    def utili(c):
        """The children of an expression, the names of types and namespaces left out."""
        return [f for f in c.get_children() if f.kind not in NOMI_DI_TIPO]
    # libclang's own names of a few kinds, which this version may not list
    ELENCO = getattr(K, "INIT_LIST_EXPR", None)

    def relativo(f):
        nome = f.name if f is not None else ""
        return nome[len(radice) + 1:] if nome.startswith(radice_src) else None

    def dove(c):
        loc = c.location
        return relativo(loc.file), loc.line

    memo_ui = {}

    def ui_classe(decl):
        """(widget, of the interface) of a class declaration, through its bases."""
        if decl is None:
            return False, False
        definizione = decl.get_definition() or decl
        chiave = definizione.get_usr() or definizione.spelling
        if chiave in memo_ui:
            return memo_ui[chiave]
        memo_ui[chiave] = (False, False)
        nome = definizione.spelling
        if nome in RADICI_WIDGET:
            esito = (True, True)
        elif nome in RADICI_INTERFACCIA:
            esito = (False, True)
        else:
            w = i = False
            for b in definizione.get_children():
                if b.kind != K.CXX_BASE_SPECIFIER:
                    continue
                base = b.type.get_declaration()
                if base is None or base.kind == K.NO_DECL_FOUND:
                    base = b.referenced
                bw, bi = ui_classe(base)
                w, i = w or bw, i or bi
            esito = (w, i)
        memo_ui[chiave] = esito
        return esito

    memo_qobject = {}

    def di_qobject(decl):
        """Whether a class declaration is a QObject, through its bases."""
        if decl is None or decl.kind == K.NO_DECL_FOUND:
            return False
        definizione = decl.get_definition() or decl
        chiave = definizione.get_usr() or definizione.spelling
        if chiave not in memo_qobject:
            memo_qobject[chiave] = definizione.spelling == "QObject"
            for b in definizione.get_children():
                if b.kind == K.CXX_BASE_SPECIFIER and not memo_qobject[chiave]:
                    base = b.type.get_declaration()
                    if base is None or base.kind == K.NO_DECL_FOUND:
                        base = b.referenced
                    memo_qobject[chiave] = di_qobject(base)
        return memo_qobject[chiave]

    def tipo_dati(t, nostre=False, profondita=0):
        """The database layer's class a member's type is, points to or holds
        (in an array, a smart pointer, a container), or None; with nostre, a
        class of ours it is or holds too."""
        T = cindex.TypeKind
        while t.kind in (T.POINTER, T.LVALUEREFERENCE, T.RVALUEREFERENCE, T.CONSTANTARRAY):
            t = t.element_type if t.kind == T.CONSTANTARRAY else t.get_pointee()
        t = t.get_canonical()
        decl = t.get_declaration()
        nome = decl.spelling
        if nome in TIPI_DATI:
            return nome
        if profondita < 3:
            try:
                argomenti = [t.get_template_argument_type(i) for i in range(max(0, t.get_num_template_arguments()))]
            except Exception:  # an older libclang
                argomenti = []
            for a in argomenti:
                if a.kind != T.INVALID:
                    trovato = tipo_dati(a, nostre, profondita + 1)
                    if trovato:
                        return trovato
        if nostre and decl.kind in CLASSI and nostra(decl):
            return nome
        return None

    def statica(c):
        """Whether a variable has static storage: a global, a static local or member."""
        padre = c.semantic_parent
        if padre is not None and padre.kind in CLASSI | {K.TRANSLATION_UNIT} | CONTENITORI:
            return True
        try:
            return c.storage_class == cindex.StorageClass.STATIC or c.tls_kind != cindex.TLSKind.NONE
        except Exception:  # an older libclang
            return False

    CAST_ESPLICITI = {K.CSTYLE_CAST_EXPR, K.CXX_STATIC_CAST_EXPR, K.CXX_DYNAMIC_CAST_EXPR,
                      K.CXX_REINTERPRET_CAST_EXPR, K.CXX_CONST_CAST_EXPR, K.CXX_FUNCTIONAL_CAST_EXPR}

    def cast_a_proprietario(c):
        """Whether c casts to a pointer or reference to the owner's type of a
        transaction, or down from the handle to any other type (a template's
        parameter, which names no type until it is used)."""
        if c.kind not in CAST_ESPLICITI:
            return False
        T = cindex.TypeKind

        def spoglio(t):
            while t.kind in (T.POINTER, T.LVALUEREFERENCE, T.RVALUEREFERENCE):
                t = t.get_pointee()
            return t

        destinazione = spoglio(c.type)
        if destinazione.get_canonical().get_declaration().spelling == PROPRIETARIO:
            return True
        operandi = [f for f in c.get_children() if f.kind not in NOMI_DI_TIPO]
        if not operandi or c.type.kind not in (T.POINTER, T.LVALUEREFERENCE, T.RVALUEREFERENCE, T.UNEXPOSED,
                                               T.DEPENDENT):
            return False
        origine = spoglio(operandi[-1].type).get_canonical().get_declaration().spelling
        if origine != "IBTransaction":
            return False
        return destinazione.get_canonical().get_declaration().spelling not in ("IBTransaction", "QObject") \
            and destinazione.get_canonical().kind != T.VOID

    def nostra(decl):
        return decl is not None and decl.location.file is not None and \
            decl.location.file.name.startswith(radice_src)

    def dialogo(c):
        """The name of the dialog a reference or construction uses, or None."""
        ref = c.referenced
        if ref is None:
            return None
        if c.kind == K.CALL_EXPR:
            if ref.kind == K.CONSTRUCTOR and ref.semantic_parent is not None and \
                    ref.semantic_parent.spelling in SCATOLE_QT:
                return ref.semantic_parent.spelling
            return None
        if ref.kind not in FUNZIONI:
            return None
        padre = ref.semantic_parent
        if padre is not None and padre.kind in CLASSI:
            return f"{padre.spelling}::" if padre.spelling in SCATOLE_QT else None
        file = relativo(ref.location.file)
        if file == DIALOGHI_SERVIZIO or (file is not None and ref.spelling in NOMI_DIALOGHI):
            return ref.spelling
        return None

    def connessione(c):
        if c.kind in RIFERIMENTI and c.spelling in ARCHIVI_CONNESSIONI:
            return ARCHIVI_CONNESSIONI[c.spelling]
        return None

    def leggi(unita):
        fatti = []
        variabili = {}  # a variable's hash -> archive its initializer names
        campi = {}  # a variable's hash -> the column of the field its value is read from

        def e_query(t):
            while t.kind in (cindex.TypeKind.POINTER, cindex.TypeKind.LVALUEREFERENCE,
                             cindex.TypeKind.RVALUEREFERENCE):
                t = t.get_pointee()
            d = t.get_canonical().get_declaration()
            return d is not None and d.spelling == "IBQuery"

        def interrogazione_data(c):
            """A parameter of the function, a query, named in the statement."""
            return any(d.kind == K.DECL_REF_EXPR and d.referenced is not None and d.referenced.kind == K.PARM_DECL
                       and e_query(d.referenced.type) for d in c.walk_preorder())

        def colonna_di(c):
            """The column of an expression that gives an IBField: its name, "?" when not a literal."""
            c = nudo(c)
            if c.kind == K.CALL_EXPR and c.spelling == "FieldByName":
                _, argomenti = chiamata(c)
                if argomenti:
                    # a name written whole: literals only, no value of the code
                    letterali, valori = [], False
                    for d in argomenti[0].walk_preorder():
                        if d.kind == K.STRING_LITERAL:
                            letterali.append(valore_letterale(d.spelling))
                        elif d.kind in RIFERIMENTI and d.referenced is not None and \
                                d.referenced.kind in (K.VAR_DECL, K.PARM_DECL, K.FIELD_DECL):
                            valori = True
                    if letterali and not valori:
                        return "".join(letterali).strip().strip('"').upper()
            if c.kind == K.DECL_REF_EXPR and c.referenced is not None and c.referenced.hash in campi:
                return campi[c.referenced.hash]
            return "?"

        def da_campo(c):
            """The column a value is read from (IBField::Value()), or None."""
            c = nudo(c)
            if c.kind == K.DECL_REF_EXPR and c.referenced is not None:
                return campi.get(c.referenced.hash)
            if c.kind == K.CALL_EXPR and c.spelling == "Value":
                ref = c.referenced
                if ref is not None and ref.semantic_parent is not None and ref.semantic_parent.spelling == "IBField":
                    oggetto, _ = chiamata(c)
                    return colonna_di(oggetto) if oggetto is not None else "?"
            if c.kind == K.CALL_EXPR:
                ref = c.referenced
                # a copy or conversion of the value keeps its column
                if ref is not None and ref.kind in (K.CONSTRUCTOR, K.CONVERSION_FUNCTION):
                    figli = utili(c)
                    if len(figli) == 1:
                        return da_campo(figli[0])
            return None

        def in_double(c, ctx):
            """(how, column) of a call that makes a double of an archive's value, or None."""
            nome = c.spelling
            if nome not in IN_DOUBLE and nome != "AsFloat":
                return None
            ref = c.referenced
            if ref is None:
                return None
            padre = ref.semantic_parent.spelling if ref.semantic_parent is not None else ""
            oggetto, argomenti = chiamata(c)
            if nome == "AsFloat":
                if padre != "IBField":
                    return None
                return "AsFloat", colonna_di(oggetto) if oggetto is not None else "?"
            if c.type.get_canonical().kind not in (cindex.TypeKind.DOUBLE, cindex.TypeKind.FLOAT,
                                                   cindex.TypeKind.LONGDOUBLE):
                return None
            if nome == "qvariant_cast":
                valore = argomenti[0] if argomenti else None
            elif padre == "QVariant":
                valore = oggetto
            else:
                return None
            if valore is None:
                return None
            colonna = da_campo(valore)
            if colonna is None and ctx[2]:
                colonna = "BCD"
            return (nome if nome != "value" else "value<double>", colonna) if colonna is not None else None

        def archivi_in(c, anche_variabili):
            trovati = set()
            for d in c.walk_preorder():
                a = connessione(d)
                if a:
                    trovati.add(a)
                elif anche_variabili and d.kind == K.DECL_REF_EXPR and d.referenced is not None:
                    a = variabili.get(d.referenced.hash)
                    if a:
                        trovati.add(a)
            return trovati

        def nome_valore(c):
            """The declaration a value comes from, "file:name", for the tables named at run time."""
            for d in c.walk_preorder():
                if d.kind in RIFERIMENTI and d.referenced is not None and d.referenced.kind in FUNZIONI:
                    return f"{relativo(d.referenced.location.file) or ''}:{d.referenced.spelling}"
            return ""

        def nudo(c):
            while c.kind in TRASPARENTI:
                figli = utili(c)
                if len(figli) != 1:
                    break
                c = figli[0]
            return c

        def chiamata(c):
            """(object of a member call or None, arguments) of a call, its callee left out."""
            figli = utili(c)
            oggetto = None
            if figli:
                n = nudo(figli[0])
                if n.kind in RIFERIMENTI | {K.OVERLOADED_DECL_REF} and n.spelling == c.spelling:
                    figli = figli[1:]
                    if n.kind == K.MEMBER_REF_EXPR:
                        sotto = list(n.get_children())
                        oggetto = sotto[0] if sotto else None
            return oggetto, figli

        def operandi(c):
            return [f for f in c.get_children()
                    if not (nudo(f).kind in RIFERIMENTI and nudo(f).spelling.startswith("operator"))]

        def operatore(c, sinistra):
            fine = sinistra.extent.end.offset
            for t in c.get_tokens():
                if t.extent.start.offset >= fine:
                    return t.spelling
            return ""

        def unisci(c, ctx):
            """(text, literal parts, names of the values) of an expression that
            makes a text; the texts inside a value are read on their own."""
            k = c.kind
            if k == K.STRING_LITERAL:
                v = valore_letterale(c.spelling)
                return v, [v], []
            if k in TRASPARENTI:
                figli = utili(c)
                if len(figli) == 1:
                    return unisci(figli[0], ctx)
            if k == K.CALL_EXPR:
                nome = c.spelling
                if nome in UNIONI or nome == "operator<<":
                    parti = [unisci(f, ctx) for f in operandi(c)]
                    sep = " " if nome == "operator<<" else ""
                    return sep.join(p[0] for p in parti), [x for p in parti for x in p[1]], \
                        [x for p in parti for x in p[2]]
                oggetto, argomenti = chiamata(c)
                if nome == "arg" and oggetto is not None:
                    testo, parti, nomi = unisci(oggetto, ctx)
                    uniti = [unisci(f, ctx) for f in argomenti]
                    valori = [a[0] if a[1] and SEGNAPOSTO not in a[0] else SEGNAPOSTO for a in uniti]
                    nomi = nomi + [x for a in uniti for x in a[2]]
                    testo = ARG_N.sub(lambda m: valori[int(m.group(1)) - 1]
                                      if 0 < int(m.group(1)) <= len(valori) else SEGNAPOSTO, testo)
                    return testo, parti + [x for a in uniti for x in a[1]], nomi
                ref = c.referenced
                if nome in TRAMITI or (ref is not None and ref.kind in (K.CONSTRUCTOR, K.CONVERSION_FUNCTION)):
                    if oggetto is not None and not argomenti:
                        return unisci(oggetto, ctx)
                    if oggetto is None and len(argomenti) == 1:
                        return unisci(argomenti[0], ctx)
            if k == K.BINARY_OPERATOR:
                figli = list(c.get_children())
                if len(figli) == 2:
                    sinistra, destra = unisci(figli[0], ctx), unisci(figli[1], ctx)
                    if (sinistra[1] or destra[1]) and operatore(c, figli[0]) == "+":
                        return sinistra[0] + destra[0], sinistra[1] + destra[1], sinistra[2] + destra[2]
                    for p, f in ((sinistra, figli[0]), (destra, figli[1])):
                        if p[1]:
                            registra(f, p, ctx)
                    return SEGNAPOSTO, [], []
            if k == ELENCO:
                figli = list(c.get_children())
                if figli:
                    parti = [unisci(f, ctx) for f in figli]
                    if all(p[1] for p in parti):
                        return " ".join(p[0] for p in parti), [x for p in parti for x in p[1]], \
                            [x for p in parti for x in p[2]]
                    for p, f in zip(parti, figli):
                        if p[1]:
                            registra(f, p, ctx)
                    return SEGNAPOSTO, [], []
            # a value: the texts and dialogs inside it are read on their own
            for f in c.get_children():
                visita(f, ctx)
            return SEGNAPOSTO, [], [nome_valore(c)]

        def registra(c, unito, ctx):
            testo, parti, nomi = unito
            file, riga = dove(c)
            if file is None or not parti:
                return
            funzione, istruzione = ctx[0], ctx[1]
            archivio, ignoto = None, False
            if istruzione is not None:
                trovati = archivi_in(istruzione, True)
                if len(trovati) == 1:
                    archivio = trovati.pop()
                # a query handed in: its connection is the caller's, whatever this function names
                ignoto = archivio is None and interrogazione_data(istruzione)
            if archivio is None and funzione is not None and not ignoto:
                if len(funzione) == 1:
                    archivio = next(iter(funzione))
            fatti.append(["s", file, riga, testo, parti, archivio, nomi])

        def e_testo(c):
            k = c.kind
            if k == K.STRING_LITERAL or k == K.BINARY_OPERATOR or k == ELENCO:
                return True
            return k == K.CALL_EXPR and (c.spelling in UNIONI or c.spelling in ("operator<<", "arg"))

        def visita(c, ctx):
            k = c.kind
            if e_testo(c):
                unito = unisci(c, ctx)
                if unito[1]:
                    registra(c, unito, ctx)
                return
            if k in RIFERIMENTI:
                ref = c.referenced
                if ref is not None and ref.spelling in FINI_TRANSAZIONE and ref.kind == K.CXX_METHOD and \
                        ref.semantic_parent is not None and ref.semantic_parent.spelling == "IBTransaction":
                    file, riga = dove(c)
                    if file:
                        fatti.append(["t", file, riga, ref.spelling])
                if ref is not None and ref.spelling in CONSEGNE_CONTESTO and ref.kind == K.CXX_METHOD and \
                        ref.semantic_parent is not None and ref.semantic_parent.spelling == "TTabXForm":
                    file, riga = dove(c)
                    if file:
                        fatti.append(["x", file, riga, ref.spelling])
            if cast_a_proprietario(c):
                file, riga = dove(c)
                if file:
                    fatti.append(["o", file, riga, c.type.spelling])
            if k == K.CALL_EXPR:
                doppio = in_double(c, ctx)
                if doppio:
                    file, riga = dove(c)
                    if file:
                        fatti.append(["f", file, riga, *doppio])
            if k == K.CASE_STMT:
                figli = list(c.get_children())
                if figli and any(d.kind == K.DECL_REF_EXPR and d.spelling == "BCD" and d.referenced is not None
                                 and d.referenced.kind == K.ENUM_CONSTANT_DECL for d in figli[0].walk_preorder()):
                    for f in figli:
                        visita(f, (ctx[0], ctx[1], True))
                    return
            if k in RIFERIMENTI or k == K.CALL_EXPR or k == K.OVERLOADED_DECL_REF:
                nome = dialogo(c) if k != K.OVERLOADED_DECL_REF else (
                    c.spelling if c.spelling in NOMI_DIALOGHI else None)
                if nome:
                    file, riga = dove(c)
                    if file:
                        fatti.append(["d", file, riga, nome])
            if k == K.VAR_DECL and statica(c):
                tipo = tipo_dati(c.type)
                if tipo:
                    file, riga = dove(c)
                    if file:
                        fatti.append(["v", file, riga, c.spelling, tipo])
            if k == K.CALL_EXPR and c.spelling in COSTRUTTORI_SCRITTURE and c.referenced is not None \
                    and nostra(c.referenced):
                _, argomenti = chiamata(c)
                i = COSTRUTTORI_SCRITTURE[c.spelling]
                if len(argomenti) > i:
                    letterali, valori = [], False
                    for d in argomenti[i].walk_preorder():
                        if d.kind == K.STRING_LITERAL:
                            letterali.append(valore_letterale(d.spelling))
                        elif d.kind in RIFERIMENTI and d.referenced is not None and \
                                d.referenced.kind in (K.VAR_DECL, K.PARM_DECL, K.FIELD_DECL):
                            valori = True
                    file, riga = dove(c)
                    if file:
                        nome = "".join(letterali).strip().upper() if letterali and not valori else "?"
                        fatti.append(["w", file, riga, c.spelling, nome])
            if k == K.VAR_DECL and ctx[0] is not None:
                a = archivi_in(c, True)
                if len(a) == 1:
                    variabili[c.hash] = next(iter(a))
                figli = utili(c)
                if figli:
                    t = c.type
                    while t.kind in (cindex.TypeKind.LVALUEREFERENCE, cindex.TypeKind.RVALUEREFERENCE):
                        t = t.get_pointee()
                    if t.get_canonical().get_declaration().spelling == "IBField":
                        campi[c.hash] = colonna_di(figli[-1])
                    else:
                        colonna = da_campo(figli[-1])
                        if colonna is not None:
                            campi[c.hash] = colonna
            if k == K.COMPOUND_STMT:
                for f in c.get_children():
                    visita(f, (ctx[0], f, ctx[2]))
                return
            for f in c.get_children():
                visita(f, ctx)

        def dichiarazione(c):
            k = c.kind
            file, riga = dove(c)
            if file is None:
                return
            if k in CONTENITORI:
                for f in c.get_children():
                    dichiarazione(f)
                return
            if k in CLASSI and c.is_definition():
                w, i = ui_classe(c)
                if i:
                    fatti.append(["c", file, riga, c.spelling, "w" if w else "i"])
                qobject = di_qobject(c)
                for f in c.get_children():
                    if f.kind == K.FIELD_DECL and f.access_specifier == cindex.AccessSpecifier.PUBLIC:
                        tipo = tipo_dati(f.type, nostre=True)
                        if tipo:
                            fatti.append(["u", *dove(f), c.spelling, f.spelling, tipo, qobject])
                    dichiarazione(f)
                return
            if k in FUNZIONI:
                if c.is_definition():
                    padre = c.semantic_parent
                    if padre is not None and padre.kind in CLASSI and c.lexical_parent != padre \
                            and ui_classe(padre)[1]:
                        fatti.append(["m", file, riga, padre.spelling])
                    for p in c.get_arguments() or []:
                        t = p.type
                        if t.kind in (cindex.TypeKind.POINTER, cindex.TypeKind.LVALUEREFERENCE):
                            d = t.get_pointee().get_declaration()
                            if nostra(d) and ui_classe(d)[0]:
                                fatti.append(["p", file, riga, d.spelling])
                                break
                    funzione = archivi_in(c, False)
                    for f in c.get_children():
                        visita(f, (funzione, None, False))
                return
            visita(c, (None, None, False))

        for c in unita.cursor.get_children():
            dichiarazione(c)
        return fatti

    return leggi


def lavora_unita(compito):
    """In a worker: the facts, the headers read and the errors of a group of
    units of one compile command, read as one text that includes each (the
    headers they share parsed and walked once, as the build's batches
    compile them); a group that does not compile so is read unit by unit,
    and a unit's errors are named with it."""
    import clang.cindex as cindex
    file, argomenti, radice = compito
    sys.setrecursionlimit(20000)
    indice = cindex.Index.create()
    gruppo = file if isinstance(file, list) else [file]
    if len(gruppo) == 1:
        file, insieme = gruppo[0], None
    else:
        file = os.path.join(os.path.dirname(gruppo[0]), ".lettura-insieme.cpp")
        insieme = [(file, "".join(f'#include "{g}"\n' for g in gruppo))]
    try:
        unita = indice.parse(file, args=argomenti, unsaved_files=insieme)
    except cindex.TranslationUnitLoadError as e:
        if insieme:
            return unisci_esiti([lavora_unita((g, argomenti, radice)) for g in gruppo])
        return {"errori": [f"{os.path.relpath(file, radice)}: libclang non la legge ({e})"], "fatti": [],
                "dipendenze": {}}
    errori = []
    for d in unita.diagnostics:
        if d.severity >= cindex.Diagnostic.Error:
            if insieme:
                return unisci_esiti([lavora_unita((g, argomenti, radice)) for g in gruppo])
            f = d.location.file.name if d.location.file else file
            errori.append(f"{os.path.relpath(f, radice)}:{d.location.line}: {d.spelling} "
                          f"(leggendo {os.path.relpath(file, radice)})")
            if len(errori) >= 3:
                break
    dipendenze = {}
    base = radice + os.sep
    for inc in unita.get_includes():
        nome = inc.include.name
        if nome.startswith(base):
            dipendenze[nome[len(base):]] = impronta_file(nome)
    fatti = lettore_unita(cindex, radice)(unita)
    return {"errori": errori, "fatti": fatti, "dipendenze": dipendenze}


def unisci_esiti(esiti):
    """The readings of several units as one: a header's facts from the first that read it."""
    uniti = {"errori": [], "fatti": [], "dipendenze": {}}
    da = {}
    for i, esito in enumerate(esiti):
        uniti["errori"] += esito["errori"]
        uniti["dipendenze"].update(esito["dipendenze"])
        uniti["fatti"] += [f for f in esito["fatti"] if da.setdefault(f[1], i) == i]
    return uniti


def impronta_file(file):
    with open(file, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def cartella_cache():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "curavel-aree")


def impronta_lettura():
    """The hash of this part of the script: a new reading makes the cache new."""
    with open(os.path.abspath(__file__), encoding="utf-8") as f:
        testo = f.read()
    inizio, fine = testo.find("# ---- reading the code"), testo.find("# ---- end of the reading")
    return hashlib.sha256(testo[inizio:fine].encode()).hexdigest()


def configura(radice):
    """The build folder of the style check, configured when it is missing or
    does not yet know a source file of src/ (one added since: its flags would
    be guessed from another's)."""
    cartella = os.path.join(radice, "build-stile")
    elenco = os.path.join(cartella, "compile_commands.json")
    noti = set()
    if os.path.isfile(elenco):
        with open(elenco, encoding="utf-8") as f:
            noti = {os.path.realpath(os.path.join(v.get("directory", ""), v["file"])) for v in json.load(f)}
    sorgenti = {os.path.realpath(os.path.join(d, n)) for d, _, nomi in os.walk(os.path.join(radice, "src"))
                for n in nomi if n.endswith(".cpp")}
    if not noti or not sorgenti <= noti:
        subprocess.run(["cmake", "-S", radice, "-B", cartella, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
                        "-DCURAVEL_UNITA=OFF", "-DCURAVEL_TESTS=OFF", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"],
                       check=True, stdout=subprocess.DEVNULL)
    return cartella


def origine_compilazione(cartella):
    """The source folder a build folder was configured from."""
    try:
        with open(os.path.join(cartella, "CMakeCache.txt"), encoding="utf-8") as f:
            for riga in f:
                if riga.startswith("CMAKE_HOME_DIRECTORY:"):
                    return os.path.realpath(riga.split("=", 1)[1].strip())
    except OSError:
        pass
    return None


@functools.lru_cache(maxsize=None)
def comandi(radice, cartella):
    """Path from the root -> the arguments that parse it, for the files of src/
    that the build compiles; the build's folder may be another tree's, whose
    paths stand for the root's. The areas' include folders of the build
    (links into src/) become src/ itself, so that every header is read where
    it stands. Read once a run: the reading and the data layer's files both
    ask."""
    with open(os.path.join(cartella, "compile_commands.json"), encoding="utf-8") as f:
        voci = json.load(f)
    origine = origine_compilazione(cartella) or radice
    cartella_reale = os.path.realpath(cartella)
    risultato = {}
    for voce in voci:
        file = os.path.realpath(os.path.join(voce["directory"], voce["file"]))
        if not file.startswith(os.path.join(origine, "src") + os.sep):
            continue
        comando = voce.get("command", "")
        # a command with no quote or escape splits at its spaces, as the shell splits it
        argomenti = voce.get("arguments") or (shlex.split(comando) if any(c in comando for c in "\"'\\")
                                              else comando.split())
        fuori, salta = [], False
        for a in argomenti[1:]:
            if salta:
                salta = False
                continue
            if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
                salta = True
                continue
            # the file itself (no option names it)
            if a in ("-MD", "-MMD", "-g", "-fPIC", "-Werror") or a.startswith(("-W", "-fdiagnostics")) \
                    or (not a.startswith("-") and os.path.realpath(os.path.join(voce["directory"], a)) == file):
                continue
            if a.startswith("-I"):
                percorso = os.path.realpath(a[2:])
                if percorso.startswith(cartella_reale + os.sep):
                    a = "-I" + os.path.join(radice, "src")
                    if a in fuori:
                        continue
                elif percorso.startswith(origine + os.sep):
                    a = "-I" + radice + percorso[len(origine):]
            elif a.startswith(origine + os.sep):
                proprio = radice + a[len(origine):]
                a = proprio if os.path.exists(proprio) else a
            fuori.append(a)
        risultato[file[len(origine) + 1:]] = fuori
    return risultato


def comando_di(comandi_noti, relativo):
    """The arguments of a file the build does not list: those of a file of
    its folder, or of its area, or of any file of src/."""
    if relativo in comandi_noti:
        return comandi_noti[relativo]
    cartella, area = os.path.dirname(relativo), "/".join(relativo.split("/")[:2])
    for prefisso in (cartella + "/", area + "/", "src/"):
        for nome, argomenti in sorted(comandi_noti.items()):
            if nome.startswith(prefisso) and nome.endswith(".cpp"):
                return argomenti
    return []


@functools.lru_cache(maxsize=None)
def versione_clang():
    return subprocess.run(["clang++", "--version"], capture_output=True, text=True).stdout


def intestazione_precompilata(argomenti, cache):
    """A precompiled header of Qt and the standard library for these
    arguments (their defines and system folders), made once in the cache;
    None when it cannot be made."""
    base = []
    for i, a in enumerate(argomenti):
        if a.startswith(("-D", "-U", "-std", "-isystem", "-resource-dir")) or (i and argomenti[i - 1] == "-isystem"):
            base.append(a)
    moduli = sorted({os.path.basename(a) for a in base if re.search(r"/qt6/Qt\w+$", a)})
    testo = "".join(f"#include <{m}/{m}>\n" for m in moduli) + "".join(
        f"#include <{h}>\n" for h in ("algorithm", "functional", "map", "memory", "optional", "set", "vector"))
    chiave = hashlib.sha256((versione_clang() + testo + "\0".join(base)).encode()).hexdigest()[:24]
    pch = os.path.join(cache, "pch", chiave + ".pch")
    if os.path.isfile(pch):
        return pch
    os.makedirs(os.path.dirname(pch), exist_ok=True)
    # the header stays beside it: the precompiled one names it
    sorgente_h = pch[:-4] + ".h"
    with open(sorgente_h + f".{os.getpid()}", "w", encoding="utf-8") as f:
        f.write(testo)
    os.replace(sorgente_h + f".{os.getpid()}", sorgente_h)
    r = subprocess.run(["clang++", *base, "-x", "c++-header", sorgente_h, "-o", pch + f".{os.getpid()}"],
                       capture_output=True)
    if r.returncode:
        return None
    os.replace(pch + f".{os.getpid()}", pch)
    return pch


def cartella_risorse():
    r = subprocess.run(["clang++", "-print-resource-dir"], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else ""


# units read together: those of a folder with the same command, in groups of
# about LETTURA_INSIEME, each unit's group fixed by its name's hash, so that a
# unit changed reads again its own group only; the files the folder's
# CMakeLists.txt compiles outside the build's batches (their file-local names
# clash) are read alone, and so are those the build does not list yet (a file
# added since it was configured): they leave the groups the cache holds as
# they are
LETTURA_INSIEME = 8
FUORI_DAI_LOTTI = re.compile(r"set_source_files_properties\(([^)]*?)PROPERTIES\s+SKIP_UNITY_BUILD_INCLUSION\s+ON", re.S)


def gruppi_di_lettura(radice, unita, elencati):
    """[([rel...], arguments)] of the units, grouped for reading; elencati:
    the units the build lists."""
    insiemi, gruppi = {}, []
    soli = {}
    for rel, argomenti in unita:
        if rel not in elencati:
            gruppi.append(([rel], argomenti))
            continue
        cartella = os.path.dirname(rel)
        if cartella not in soli:
            soli[cartella] = set()
            try:
                with open(os.path.join(radice, cartella, "CMakeLists.txt"), encoding="utf-8") as f:
                    for m in FUORI_DAI_LOTTI.finditer(f.read()):
                        soli[cartella].update(os.path.join(cartella, n) for n in m.group(1).split())
            except OSError:
                pass
        if rel in soli[cartella]:
            gruppi.append(([rel], argomenti))
        else:
            insiemi.setdefault((cartella, tuple(argomenti)), []).append(rel)
    for (_, argomenti), rels in sorted(insiemi.items()):
        n = max(1, round(len(rels) / LETTURA_INSIEME))
        lotti = {}
        for rel in rels:
            lotti.setdefault(int(hashlib.sha256(rel.encode()).hexdigest()[:8], 16) % n, []).append(rel)
        gruppi += [(sorted(l), list(argomenti)) for _, l in sorted(lotti.items())]
    return gruppi


def leggi_codice(radice, cartella_compilazioni):
    """file of src/ -> its facts, and the errors of the units that do not compile."""
    cache = cartella_cache()
    cartella = cartella_compilazioni or configura(radice)
    noti = comandi(radice, cartella)
    risorse = cartella_risorse()
    extra = ["-Wno-everything"] + ([f"-resource-dir={risorse}"] if risorse else [])
    unita = []
    intestazioni = []
    for file, relativo in sorgenti(radice, os.path.join(radice, "src")):
        if relativo.endswith((".cpp", ".cc")):
            unita.append((relativo, comando_di(noti, relativo) + extra))
        else:
            intestazioni.append(relativo)
    versione = impronta_lettura()
    impronte = {}

    def impronta(rel):
        if rel not in impronte:
            try:
                impronte[rel] = impronta_file(os.path.join(radice, rel))
            except OSError:
                impronte[rel] = None
        return impronte[rel]

    def chiave(rels, argomenti):
        testo = "\0".join([versione, *(x for r in rels for x in (r, impronta(r) or "")), *argomenti])
        return hashlib.sha256(testo.replace(radice, "@").encode()).hexdigest()

    def salvato(percorso):
        """The reading kept for this command, while every file it read is unchanged."""
        try:
            with open(percorso, encoding="utf-8") as f:
                letto = json.load(f)
            if all(impronta(d) == h for d, h in letto["dipendenze"].items()):
                return letto
        except (OSError, ValueError, KeyError):
            pass
        return None

    risultati, da_leggere = {}, []

    def dalla_cache(rels, argomenti, mancanti):
        """The group's kept reading, or the group added to those to read."""
        percorso = os.path.join(cache, "unita", chiave(rels, argomenti) + ".json")
        letto = salvato(percorso)
        if letto is not None:
            risultati[rels[0]] = letto
        else:
            mancanti.append((rels, argomenti, percorso))

    for rels, argomenti in gruppi_di_lettura(radice, unita, noti):
        dalla_cache(rels, argomenti, da_leggere)

    def lettura(gruppo, intestazione=False):
        compiti = []
        for rels, argomenti, _ in gruppo:
            pch = intestazione_precompilata(argomenti, cache)
            davanti = ["-include-pch", pch] if pch else []
            if intestazione:
                davanti += ["-x", "c++-header"]
            compiti.append(([os.path.join(radice, r) for r in rels], davanti + argomenti, radice))
        if not compiti:
            return
        processi = max(1, len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count())
        with concurrent.futures.ProcessPoolExecutor(max_workers=min(processi, len(compiti))) as pool:
            for (rels, _, percorso), esito in zip(gruppo, pool.map(lavora_unita, compiti, chunksize=1)):
                risultati[rels[0]] = esito
                if not esito["errori"]:
                    os.makedirs(os.path.dirname(percorso), exist_ok=True)
                    with open(percorso + f".{os.getpid()}", "w", encoding="utf-8") as f:
                        json.dump(esito, f)
                    os.replace(percorso + f".{os.getpid()}", percorso)

    lettura(da_leggere)
    # a header no unit includes is read on its own
    lette = {d for r in risultati.values() for d in r["dipendenze"]}
    sole = []
    for rel in intestazioni:
        if rel in lette:
            continue
        dalla_cache([rel], comando_di(noti, rel) + extra, sole)
    lettura(sole, intestazione=True)

    # a header's facts from the first unit that read it, the .cpp's from its own
    fatti, errori, da = {}, [], {}
    for rel in sorted(risultati, key=lambda r: (not r.endswith((".cpp", ".cc")), r)):
        errori += risultati[rel]["errori"]
        for fatto in risultati[rel]["fatti"]:
            if da.setdefault(fatto[1], rel) == rel:
                fatti.setdefault(fatto[1], []).append(fatto)
    return fatti, errori
# ---- end of the reading


def scritture(fatti_file):
    """(line, verb, table, archive) of each write of a file's texts, and of
    each builder of a write's statements on a table named as a literal."""
    for fatto in fatti_file:
        if fatto[0] == "w" and fatto[4] != "?":
            yield fatto[2], f"{fatto[3]}(\"{fatto[4]}\")", fatto[4], None
        if fatto[0] != "s":
            continue
        _, _, riga, sql, _, archivio, _ = fatto
        for m in SCRITTURA.finditer(sql):
            tabella = m.group(3).upper()
            if tabella == SEGNAPOSTO:
                continue
            verbo = " ".join(m.group(1).upper().split())
            blocco = BLOCCO.match(sql, m.end()) if verbo == "UPDATE" else None
            if blocco and blocco.group(1).upper() == blocco.group(2).upper():
                continue
            yield riga, verbo, tabella, archivio


def scritture_per_nome(fatti_file):
    """(line, verb, name, owner, where the name comes from) of each write of
    a table named at run time by an area's table of names."""
    for fatto in fatti_file:
        if fatto[0] != "s":
            continue
        m = NOME_A_RUNTIME.search(" ".join(fatto[3].split()))
        if not m:
            continue
        for nome, area, fonte in NOMI_DA_TABELLA:
            if any(v == f"{fonte}:{nome}" for v in fatto[6]):
                yield fatto[2], " ".join(m.group(1).upper().split()), nome + "()", area, fonte


def padroni_di(tabelle, archivio, tabella):
    """The owners of a table in the archive a write goes to; where the code
    does not tell the archive, the main archive's, else any archive's."""
    if archivio:
        return tabelle.get(archivio, {}).get(tabella)
    if tabella in tabelle.get(ARCHIVIO_PRINCIPALE, {}):
        return tabelle[ARCHIVIO_PRINCIPALE][tabella]
    unione = {}
    for _, suoi in sorted(tabelle.items()):
        unione.update(suoi.get(tabella, {}))
    return unione or None


def verifica_scritture(radice, tabelle, fatti):
    """Writes of another area's table, and exceptions that no longer occur."""
    errori = []
    usate = set()
    eccezioni = {(f, t) for f, t, _ in ECCEZIONI}
    for relativo in sorted(fatti):
        area = nome_area(relativo)
        if relativo.startswith(CARICANO_TABELLE):
            continue
        for riga, verbo, tabella, archivio in scritture(fatti[relativo]):
            padroni = padroni_di(tabelle, archivio, tabella)
            if not padroni or area in padroni:
                continue
            if (relativo, tabella) in eccezioni:
                usate.add((relativo, tabella))
                continue
            di = ", ".join(f"{a} (schema/{s})" for a, s in sorted(padroni.items()))
            errori.append(f"{relativo}:{riga}: {verbo} {tabella}, tabella di {di}: "
                          f"l'area {area} la scrive, invece di chiamarne le operazioni")
        for riga, verbo, nome, padrone, fonte in scritture_per_nome(fatti[relativo]):
            if padrone == area:
                continue
            if (relativo, nome) in eccezioni:
                usate.add((relativo, nome))
                continue
            errori.append(f"{relativo}:{riga}: {verbo} {nome}, tabella di {padrone} (il nome viene da "
                          f"{fonte}): l'area {area} la scrive, invece di chiamarne le operazioni")
    for file, tabella, perche in ECCEZIONI:
        if (file, tabella) not in usate:
            errori.append(f"scripts/verifica-aree.py: l'eccezione {file}, {tabella} non si verifica più "
                          f"({perche}): va tolta da ECCEZIONI")
    return errori


# ---- exceptions marked where they stand
# What a rule still lets stand is marked where it stands, with its reason:
#     // curavel-aree: <kind> (<why>)
# alone on a line of the comment block right above the statement that holds
# it (the marker covers the statement's lines, to its ";", "{" or "}"), or at
# the end of its line. A fact of a rule with no marker of its kind is
# refused; a marker with no reason or a stock one that fits any (PERCHE_GENERICI),
# of no known kind, or over a statement with nothing of its kind is refused
# too, so that a marker says why and leaves with what it marks.
SEGNO = "curavel-aree:"
MARCA = re.compile(r'//\s*curavel-aree:\s*([\w-]*)\s*(\((?:.*\S.*)\))?')
TIPI_SEGNO = {
    "fine": "una fine di transazione a mano",
    "contesto": "una transazione o istruzione presa dal contesto",
    "sql": "un testo SQL in una finestra",
    "dialogo": "un dialogo nello strato dei dati",
    "nome": "una scrittura d'una tabella nominata durante l'esecuzione",
    "finestre": "un file dello strato dei dati compilato con le finestre",
}
# the most lines of one statement a marker above it covers
RIGHE_ISTRUZIONE = 20
# the stock reasons, which fit any marker of their kind
PERCHE_GENERICI = {
    "contesto": {"the context's, not yet its own read or the save's unit"},
}


def perche_generico(tipo, perche):
    """Whether a marker's reason, its brackets included, is a stock one of its kind."""
    return " ".join(perche[1:-1].split()).lower() in PERCHE_GENERICI.get(tipo, set())


def fine_istruzione(codice):
    """Whether a line of code (comments and literals blanked) ends a statement or a block's head."""
    c = codice.strip()
    return c.endswith((";", "{", "}")) or c.startswith("#")


@functools.lru_cache(maxsize=None)
def segni(radice, relativo):
    """Line -> {kind: the marker's line} of the markers over each line of a
    file, and [(line, kind, reason)] of every marker in it."""
    try:
        testo, trovati = sorgente(os.path.join(radice, relativo))
    except OSError:
        return {}, []
    if SEGNO not in testo:
        return {}, []
    righe = testo.split("\n")
    codice = spoglia(testo, trovati).split("\n")
    su, tutti, sopra = {}, [], []
    for n, riga in enumerate(righe, 1):
        m = MARCA.search(riga)
        solo_commento = riga.strip().startswith("//")
        if m:
            tutti.append((n, m.group(1), m.group(2)))
            if solo_commento:
                sopra.append((n, m.group(1)))
                continue
            su.setdefault(n, {})[m.group(1)] = n
        if solo_commento or not codice[n - 1].strip():
            continue
        if sopra:
            # the statement from this line on
            k = n
            while k < len(righe) and k - n < RIGHE_ISTRUZIONE:
                for s, tipo in sopra:
                    su.setdefault(k, {})[tipo] = s
                if fine_istruzione(codice[k - 1]):
                    break
                k += 1
        sopra = []
    return su, tutti


class Segnati:
    """The marked exceptions a run has met, for the markers' own check."""

    def __init__(self, radice):
        self.radice = radice
        self.usati = set()

    def segnato(self, relativo, riga, tipo):
        """Whether the line stands under a marker of the kind; it is then used."""
        segno = segni(self.radice, relativo)[0].get(riga, {}).get(tipo)
        if segno is None:
            return False
        self.usati.add((relativo, segno, tipo))
        return True

    def errori(self):
        """Markers with no reason or a stock one, of no kind, or over nothing of their kind."""
        errori = []
        for _, relativo in sorgenti(self.radice, os.path.join(self.radice, "src")):
            for riga, tipo, perche in segni(self.radice, relativo)[1]:
                if tipo not in TIPI_SEGNO:
                    errori.append(f"{relativo}:{riga}: segno \"{SEGNO} {tipo}\" di nessun tipo noto "
                                  f"({', '.join(sorted(TIPI_SEGNO))})")
                elif not perche:
                    errori.append(f"{relativo}:{riga}: segno \"{SEGNO} {tipo}\" senza il perché, "
                                  f"che va tra parentesi")
                elif perche_generico(tipo, perche):
                    errori.append(f"{relativo}:{riga}: segno \"{SEGNO} {tipo}\" con un perché generico "
                                  f"{perche}: dire perché qui resta {TIPI_SEGNO[tipo]}")
                elif (relativo, riga, tipo) not in self.usati:
                    errori.append(f"{relativo}:{riga}: segno \"{SEGNO} {tipo}\" su una riga senza "
                                  f"{TIPI_SEGNO[tipo]}: va tolto")
        return errori


def rifiuta_non_segnati(segnati, trovati, tipo, rimedio):
    """trovati: file -> [(line, what)]; each line not marked is refused."""
    errori = []
    for relativo in sorted(trovati):
        for riga, cosa in sorted(set(trovati[relativo])):
            if not segnati.segnato(relativo, riga, tipo):
                errori.append(f"{relativo}:{riga}: {cosa}: {rimedio}; o, dove resta, "
                              f"`// {SEGNO} {tipo} (perché)`")
    return errori


# A transaction ended by hand outside the database layer: a call of
# IBTransaction's Commit, CommitRetaining, Rollback or RollbackRetaining
# (resolved to the method, so a member pointer or a macro is one too), or a
# transaction statement run as SQL text (COMMIT, ROLLBACK, SET TRANSACTION,
# which the layer also refuses when it runs). Writes go through
# GuardiaScrittura, restarts through RiavviaTransazione, private reads
# through LetturaIsolata. One that stays is marked "fine".
TRANSAZIONE_SQL = re.compile(r'^\s*(?:(?:COMMIT|ROLLBACK)(?:\s+(?:WORK|RETAIN)\b.*)?\s*;?|SET\s+TRANSACTION\b.*)\s*$',
                             re.I | re.S)
def fini_a_mano(fatti_file):
    """(line, what) of each hand end of a file's facts."""
    for fatto in fatti_file:
        if fatto[0] == "t":
            yield fatto[2], fatto[3]
        elif fatto[0] == "s" and TRANSAZIONE_SQL.match(fatto[3]):
            yield fatto[2], f'"{" ".join(fatto[3].split()).upper()}"'


def verifica_fini(fatti, segnati):
    """Transactions ended by hand outside the database layer."""
    trovate = {}
    for relativo in sorted(fatti):
        if relativo.startswith("src/platform/"):
            continue
        for riga, come in fini_a_mano(fatti[relativo]):
            trovate.setdefault(relativo, []).append((riga, f"fine di transazione scritta a mano ({come})"))
    return rifiuta_non_segnati(segnati, trovate, "fine", "usare GuardiaScrittura, RiavviaTransazione o LetturaIsolata")


# A transaction is ended only by its owner, the class that began it and
# declares it TransazionePropria; everyone else gets it as IBTransaction *,
# which cannot end it. A cast from the handle to the owner's type would end
# what its holder did not begin: none is allowed outside the database layer.
def fuori_dallo_strato(fatti, tipo, messaggio):
    """Each fact of the kind outside the database layer, told by messaggio(fact)."""
    errori = []
    for relativo in sorted(fatti):
        if relativo.startswith("src/platform/"):
            continue
        for f in sorted((f for f in fatti[relativo] if f[0] == tipo), key=lambda f: f[2]):
            errori.append(f"{relativo}:{f[2]}: {messaggio(f)}")
    return errori


def verifica_cast_proprietario(fatti):
    return fuori_dallo_strato(fatti, "o", lambda f: f"conversione a {f[3]}: una transazione ricevuta non si chiude "
                                                    f"né si riavvia; la chiude chi la comincia, dichiarandola "
                                                    f"{PROPRIETARIO}")


# A class of the windows (a QObject) showing a query, a transaction or a
# connection as a public data member lets anyone end or rebind what the
# window reads and writes through: members are private, with an accessor
# only where another class needs one (tests reach widgets through Parte<T>).
# Through a smart pointer or a container, or a public struct of ours that
# holds one, it is the same (a plain struct, a request or a data routine's
# statements, may hold them).
def verifica_membri_pubblici(fatti):
    errori = []
    membri = [f for v in fatti.values() for f in v if f[0] == "u"]
    # the structs of ours and the database objects each holds in public, through each other too
    tiene = {}
    for f in membri:
        if not f[6]:
            tiene.setdefault(f[3], set()).add(f[5])
    cambiato = True
    while cambiato:
        cambiato = False
        for struttura, tipi in tiene.items():
            for altro in [x for x in tipi if x in tiene and x != struttura]:
                if not tiene[altro] <= tipi:
                    tipi |= tiene[altro]
                    cambiato = True
    for relativo in sorted(fatti):
        for f in sorted((f for f in fatti[relativo] if f[0] == "u"), key=lambda f: f[2]):
            _, _, riga, classe, membro, tipo, qobject = f
            dati = {tipo} & TIPI_DATI or tiene.get(tipo, set()) & TIPI_DATI
            if qobject and dati:
                errori.append(f"{relativo}:{riga}: {classe}::{membro} pubblico, che è o tiene {', '.join(sorted(dati))}: "
                              f"renderlo privato, con un accessore solo se un'altra classe ne ha bisogno")
    return errori


# A transaction or a query kept in a variable of static storage outlives
# the call that received it and is shared by every window; an owner's there
# is never ended. The database layer's objects live in a window, a request
# or a call.
def verifica_statiche(fatti):
    return fuori_dallo_strato(fatti, "v", lambda f: f"{f[3]}, una variabile statica che è o tiene {f[4]}: una "
                                                    f"transazione ricevuta non si tiene oltre la chiamata, e una "
                                                    f"propria vive in chi la comincia e la chiude")


# The context object's transactions and kept statements are the windows'
# shared ones: a read takes a snapshot of its own (LetturaIsolata, a list's
# TransazioneLista) and a write the save's unit of work (the edit protocol's
# Salva, a GuardiaScrittura on a transaction handed in). A use that stays is
# marked "contesto".
def verifica_consegne(fatti, segnati):
    trovate = {}
    for relativo in sorted(fatti):
        # the context object's own code keeps its statements
        if relativo.startswith("src/foundation/TabXForm."):
            continue
        for f in fatti[relativo]:
            if f[0] == "x":
                trovate.setdefault(relativo, []).append((f[2], f"{f[3]} preso dal contesto"))
    return rifiuta_non_segnati(segnati, trovate, "contesto",
                               "leggere con LetturaIsolata o TransazioneLista, scrivere nella transazione "
                               "del salvataggio ricevuta")


# A double made of an amount read from the archive: a NUMERIC or DECIMAL
# column reaches the code as Importo (IBField::AsImporto), and its value
# turned into a double (Value().toDouble(), value<double>(), qvariant_cast,
# which compile through Importo's converter, or AsFloat) loses its exactness.
# A column named as a literal is looked up in the schema; one named at run
# time, or read by its index, may be any: it is refused too. A value in a
# case of a Paradox BCD is an exact decimal as well. The allow comment of
# scripts/verifica-importi.py, on the line or the one before, lets one stand.
CONSENTI_IMPORTI = "curavel-importi: consenti"
COLONNA_DECIMALE = re.compile(r'(?:^|,|\(|\bADD\s)\s*"?([A-Za-z_][A-Za-z0-9_$]*)"?\s+(?:NUMERIC|DECIMAL)\b',
                              re.M | re.I)


def colonne_decimali(radice):
    """The names of the NUMERIC and DECIMAL columns of every schema file."""
    nomi = set()
    cartella = os.path.join(radice, "schema")
    for nome in sorted(os.listdir(cartella)) if os.path.isdir(cartella) else []:
        if nome.endswith(".sql"):
            nomi.update(m.group(1).upper() for m in COLONNA_DECIMALE.finditer(leggi(os.path.join(cartella, nome))))
    return nomi


def verifica_importi_letti(radice, fatti):
    """Amounts of the archive made into a double."""
    errori = []
    decimali = colonne_decimali(radice)
    for relativo in sorted(fatti):
        righe = None
        for fatto in sorted((f for f in fatti[relativo] if f[0] == "f"), key=lambda f: f[2]):
            _, _, riga, come, colonna = fatto
            if colonna not in ("?", "BCD") and colonna not in decimali:
                continue
            if righe is None:
                righe = leggi(os.path.join(radice, relativo)).split("\n")
            if any(CONSENTI_IMPORTI in righe[n] for n in (riga - 1, riga - 2) if 0 <= n < len(righe)):
                continue
            di = {"?": "una colonna che il codice non nomina (può essere NUMERIC)",
                  "BCD": "un BCD di Paradox"}.get(colonna, f"la colonna NUMERIC {colonna}")
            errori.append(f"{relativo}:{riga}: [{come}] un importo letto da {di} diventa un double: "
                          f"leggerlo come Importo (AsImporto), o `// {CONSENTI_IMPORTI} (motivo)`")
    return errori


# The SQL of a window's code: a window shows and asks, and an operation of its
# area reads or writes the archive (as ScrittureRegistri.h, ScrittureClienti.h,
# Decodifiche.h and the areas' Letture* do), criteria of a search included.
# Window code is told by what it does, not by its file's name: a file of src/
# (a .cpp or a header) that defines a class of the user interface (a widget,
# an item model, delegate or validator, deriving from Qt's through any of
# ours), defines a member of one (TAgendaForm::... in a file by topic), or
# holds a function that takes a widget of ours to work on (a window's command
# written beside it).
# A piece of SQL is a text the code builds (joined as the compiler joins it,
# a value of the code standing as SEGNAPOSTO) that begins a statement
# (TESTO_SQL) or that a statement is put together from (PEZZO_SQL): a clause
# or a condition ("AND(CODICE=", " ORDER BY ", "EXECUTE BLOCK AS BEGIN",
# "NOME LIKE :N", "CODICE IN (", colonna + " > :V", "%1='%2'"), an expression
# ("CAST(:%1 AS VARCHAR(255))", "COALESCE(NOTE,'')"), a column compared
# ("CODICE=", or in any case with a value of SQL after it); a message in
# words ("Errore interno di INSERT", "Delete failed") is neither.
# Only the mechanisms whose statements are their job hold SQL in a window,
# each statement marked "sql": the registry form's on the table it is
# configured with, the data grid's on its own query and stored layout, and the
# query tool, which builds and runs the user's query on the catalogue. The
# pieces they build around them are their job too (a file with a marked
# statement), as they are of every window of the query tool (src/query/),
# whose document is the user's query; any other window holds no SQL at all.
# (a DELETE without FROM is a word of a message, "Delete failed", not a statement)
TESTO_SQL = re.compile(r'^\s*(SELECT|INSERT|UPDATE|DELETE\s+FROM|MERGE|EXECUTE\s+(?:PROCEDURE|BLOCK|STATEMENT)|WITH)\b',
                       re.I)
_COLONNA = r'\.?[A-Za-z_][A-Za-z0-9_$]*(?:\.[A-Za-z_][A-Za-z0-9_$]*)?\)*'
# a column in an expression before the operator ("DATA + 1 > :D")
_CALCOLO = r'(?:\s*[-+*/]\s*(?:[A-Za-z_][A-Za-z0-9_$]*|\d+)\)*)*'
_CONFRONTO = r'(?:=|<>|!=|>=|<=|>(?![>=])|<(?![<=>]))(?!=)'
# a value of SQL after an operator: a parameter, a value the code puts in, a quoted text, a number
_VALORE = r"(?::\w|\?|__X__|'|\d)"
PEZZO_SQL = re.compile(
    r'^[\s()]*(?:'
    r'(?i:WHERE|AND|OR|NOT|ORDER\s+BY|GROUP\s+BY|HAVING|SET|VALUES|FROM|UNION|'
    r'(?:(?:LEFT|RIGHT|FULL|INNER|OUTER|CROSS)\s+)*JOIN|IS\s+(?:NOT\s+)?NULL|'
    r'(?:CREATE|RECREATE|ALTER|DROP)\s+(?:GLOBAL\s+TEMPORARY\s+)?(?:TABLE|VIEW|INDEX|PROCEDURE|TRIGGER|GENERATOR|SEQUENCE)|'
    r'COMMENT\s+ON)(?![\w$])'
    r'|(?i:IN)\s*\('
    r'|(?i:(?:NOT\s+)?EXISTS)\s*\(\s*(?i:SELECT)\b'
    # an operator with its value to follow, not a caption that names it ("LIKE %")
    r"|(?i:LIKE|CONTAINING|STARTING\s+WITH|BETWEEN)(?:\s*$|\s+(?:'|:|(?i:CAST|UPPER)\b|\(|__X__))"
    r'|(?i:CAST|COALESCE|UPPER|LOWER|TRIM|EXTRACT|SUBSTRING|IIF|NULLIF|DATEADD|DATEDIFF|GEN_ID)\s*\('
    # a column compared: in capitals as the sources write SQL, or with a value of SQL after it
    r'|\.?[A-Z_][A-Z0-9_$]+(?:\.[A-Z_][A-Z0-9_$]+)?\)*' + _CALCOLO + r'\s*' + _CONFRONTO +
    r'|' + _COLONNA + _CALCOLO + r'\s*' + _CONFRONTO + r'\s*' + _VALORE +
    r'|' + _COLONNA + r'\s+(?i:(?:NOT\s+)?IN\s*\(|(?:NOT\s+)?(?:LIKE|BETWEEN|CONTAINING|STARTING\s+WITH)\s+'
    + _VALORE + r'|IS\s+(?:NOT\s+)?NULL\b)'
    # the operator and its value after a column the code holds in a variable
    r'|' + _CONFRONTO + r'\s*' + _VALORE +
    r')')
STRUMENTO_QUERY = "src/query/"


def finestra(relativo, fatti_file):
    """A file of src/ that holds a window's code: a class of the user
    interface defined or one of its members, or a function that takes one of
    our widgets."""
    return relativo.startswith("src/") and any(f[0] in ("c", "m", "p") for f in fatti_file)


def pezzi_sql(fatti_file):
    """(line, text) of each piece of SQL among a file's texts, and the lines
    of those that begin a statement. A text joined from several literals is one
    piece, and any of its literals may be the one that shows it
    ({"NOTE", "COALESCE(NOTE,'')"})."""
    trovate, istruzioni_intere = [], []
    for fatto in fatti_file:
        if fatto[0] != "s":
            continue
        # a literal is read also on its own (added to a text the code holds,
        # `s += "SELECT ..."`) and with its placeholders standing for values
        # (a text kept in a variable, .arg-ed later)
        sql = fatto[3]
        parti = [p for x in fatto[4] for p in {x, ARG_N.sub(SEGNAPOSTO, x)}]
        intera = bool(TESTO_SQL.match(sql)) or any(TESTO_SQL.match(p) for p in parti)
        if intera or PEZZO_SQL.match(sql) or any(PEZZO_SQL.match(p) for p in parti):
            trovate.append((fatto[2], sql))
            if intera:
                istruzioni_intere.append(fatto[2])
    return sorted(trovate), sorted(istruzioni_intere)


def verifica_sql_finestre(fatti, segnati):
    """SQL in window files beyond the mechanisms' marked statements."""
    errori = []
    for relativo in sorted(fatti):
        if not finestra(relativo, fatti[relativo]):
            continue
        pezzi_file, intere = pezzi_sql(fatti[relativo])
        segnate = [r for r in intere if segnati.segnato(relativo, r, "sql")]
        if segnate or relativo.startswith(STRUMENTO_QUERY):
            # a mechanism: its statements are marked, the pieces around them are its job
            for r in intere:
                if r not in segnate:
                    errori.append(f"{relativo}:{r}: testo SQL in una finestra: leggere e scrivere l'archivio con "
                                  f"le operazioni dell'area, non dalla finestra; o, dove resta, "
                                  f"`// {SEGNO} sql (perché)`")
        elif pezzi_file:
            righe = ", ".join(str(r) for r, _ in pezzi_file)
            errori.append(f"{relativo}: {len(pezzi_file)} testi SQL in una finestra non segnati, alle righe {righe}: "
                          f"leggere e scrivere l'archivio, criteri di ricerca compresi, con le operazioni dell'area "
                          f"(Letture*, Operazioni*), non dalla finestra")
    return errori


# The data layer shows no dialog: an operation returns its message (a
# Segnalazione, an Esito) or throws its reason, the window shows it, and a
# question asked midway is a callback its caller passes in (a Domanda). The
# data layer's files: every file of src/document_data/, the data modules and
# operations of every area (DataModule*, Scritture*, Operazioni*, Letture*),
# every file the build compiles in a data target (CURAVEL_STRATO_DATI, where
# the dialogs service's headers do not compile) and the header beside it, and
# any other file of src/ that holds SQL and no window's code (told by what
# the file does, as for the SQL in windows). A dialog is a use of a dialog's
# function, resolved to its declaration (a call however written: qualified,
# through a macro, its address taken), not an include: of the dialogs service (src/platform/Dialoghi.h: its boxes, its
# one-line messages, its input boxes and modal windows), of the form kit's
# warnings, questions and refusals (Avviso, Conferma, RifiutaCampo...) and the
# dates' (VerificaCampoData), of MostraEsito, ScegliFont, the command wrapper
# that shows a command's error (EseguiComando) and the message of an opener
# not linked (ApritoreNonDisponibile), or a box of Qt's own. The opening of an archive
# tells and asks through the DialoghiApertura its caller passes in.
# One that stays is marked "dialogo" (asking is the job of the edit
# protocol's error box and of the opening of a query).
DEFINIZIONE_DATI = "-DCURAVEL_STRATO_DATI"


def file_dati(comandi_noti):
    """The files of src/ the build compiles in a data target."""
    return {rel for rel, argomenti in comandi_noti.items() if DEFINIZIONE_DATI in argomenti}


def strato_dati(relativo, fatti_file, dati=frozenset()):
    """A file of the data layer of src/; dati: those the build compiles in a data target."""
    nome = relativo.rsplit("/", 1)[-1]
    if relativo.startswith("src/document_data/") or (
            relativo.startswith("src/") and nome.startswith(("DataModule", "Scritture", "Operazioni", "Letture"))):
        return True
    if relativo in dati or re.sub(r"\.h$", ".cpp", relativo) in dati:
        return True
    if not relativo.startswith("src/") or finestra(relativo, fatti_file):
        return False
    return bool(pezzi_sql(fatti_file)[0])


def verifica_dialoghi_dati(fatti, segnati, dati=frozenset()):
    """Dialogs shown by the data layer that are not marked."""
    errori = []
    for relativo in sorted(fatti):
        if not strato_dati(relativo, fatti[relativo], dati):
            continue
        mostrati = sorted((f[2], f[3]) for f in fatti[relativo] if f[0] == "d")
        mostrati = [(r, n) for r, n in mostrati if not segnati.segnato(relativo, r, "dialogo")]
        if mostrati:
            righe = ", ".join(str(r) for r, _ in mostrati)
            errori.append(f"{relativo}:{mostrati[0][0]}: {mostrati[0][1]} nello strato dei dati ({len(mostrati)} non "
                          f"segnati; righe {righe}): l'operazione restituisce il messaggio (Segnalazione, Esito) o "
                          f"riceve una Domanda dal chiamante, la finestra lo mostra")
    return errori


# The build's data targets and the check see the same data layer: a file the
# check takes for data (by its folder or name, or holding SQL and no window's
# code) builds in its area's data target, where a widget, Gui or print header
# does not compile; one that builds with the windows would show what it liked
# unseen. One that still needs a widget is marked "finestre" above its first
# line of code, saying which.
PRIMA_RIGA = re.compile(r'^[^\S\n]*(?!//|\n)\S', re.M)


def verifica_dati_compilati(radice, fatti, dati, compilati, segnati):
    trovati = {}
    for relativo in sorted(fatti):
        if not relativo.endswith(".cpp") or relativo not in compilati or relativo in dati:
            continue
        if strato_dati(relativo, fatti[relativo]):
            testo = leggi(os.path.join(radice, relativo))
            m = PRIMA_RIGA.search(testo)
            riga = testo.count("\n", 0, m.start()) + 1 if m else 1
            trovati[relativo] = [(riga, "dello strato dei dati (nome, cartella, o SQL senza finestre) ma compilato "
                                        "con le finestre")]
    return rifiuta_non_segnati(segnati, trovati, "finestre", "elencarlo fra i DATI del CMakeLists.txt della sua "
                                                             "area, o separarne la parte delle finestre")


# A write whose table name is built at run time ("DELETE FROM %1", "UPDATE " +
# tabella, a builder's statements on a table in a variable): the owners' check
# cannot see its table. Refused unless marked "nome" with the reason.
# A name inside the SQL joined to the verb at run time ("EXECUTE STATEMENT
# 'DELETE FROM ' || :T") is one too.
NOME_A_RUNTIME = re.compile(r'(?<!FOR )\b(UPDATE\s+OR\s+INSERT\s+INTO|INSERT\s+INTO|DELETE\s+FROM|MERGE\s+INTO|UPDATE)'
                            r"\s*(?:%\d|__X__|$|'\s*\|\|)", re.I)
def verifica_nomi_a_runtime(fatti, segnati):
    """Writes of a table named at run time that are not marked."""
    trovati = {}
    for relativo in sorted(fatti):
        for fatto in fatti[relativo]:
            if fatto[0] == "w" and fatto[4] == "?":
                trovati.setdefault(relativo, []).append((fatto[2], f"{fatto[3]} su una tabella nominata durante "
                                                                   f"l'esecuzione"))
            if fatto[0] != "s":
                continue
            m = NOME_A_RUNTIME.search(" ".join(fatto[3].split()))
            if m:
                trovati.setdefault(relativo, []).append(
                    (fatto[2], f"{m.group(1).upper()} di una tabella il cui nome si compone durante l'esecuzione"))
    return rifiuta_non_segnati(segnati, trovati, "nome", "il controllo dei proprietari non la vede; scriverla con "
                                                         "le operazioni dell'area che la possiede")


LUNGHEZZA_MASSIMA = 150
RIGA_SEGNO = re.compile(r'\s*//\s*curavel-aree:')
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
                    # from its parameter list; the line and the name are worked out only for the long ones;
                    # the markers of exceptions on lines of their own are no code
                    lunghezza = pulito.count("\n", aperta, m.start())
                    if lunghezza > LUNGHEZZA_MASSIMA and SEGNO in testo:
                        prima = pulito.count("\n", 0, aperta)
                        righe = testo.split("\n")[prima:prima + lunghezza + 1]
                        lunghezza -= sum(1 for r in righe if RIGA_SEGNO.match(r))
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
    argomenti = sys.argv[1:]
    compilazioni = None
    if "--compilazioni" in argomenti:
        i = argomenti.index("--compilazioni")
        compilazioni = os.path.abspath(argomenti[i + 1])
        del argomenti[i:i + 2]
    radice = os.path.realpath(argomenti[0] if argomenti else os.path.join(os.path.dirname(__file__), ".."))
    ordine, regole = leggi_tabella(os.path.join(radice, "docs", "ARCHITECTURE.md"))
    errori = []
    for c in cicli({a: r - {a} for a, r in regole.items()}):
        errori.append(f"docs/ARCHITECTURE.md: ciclo nella tabella delle aree: {' -> '.join(c)}")
    errori += leggi_cmake(radice, ordine, regole)
    tabelle, errori_schemi = proprietari(radice, regole)
    errori += errori_schemi
    fatti, errori_lettura = leggi_codice(radice, compilazioni)
    errori += errori_lettura
    errori += verifica_scritture(radice, tabelle, fatti)
    segnati = Segnati(radice)
    errori += verifica_fini(fatti, segnati)
    errori += verifica_cast_proprietario(fatti)
    errori += verifica_membri_pubblici(fatti)
    errori += verifica_statiche(fatti)
    errori += verifica_consegne(fatti, segnati)
    errori += verifica_importi_letti(radice, fatti)
    errori += verifica_sql_finestre(fatti, segnati)
    compilati = comandi(radice, compilazioni or configura(radice))
    errori += verifica_dialoghi_dati(fatti, segnati, file_dati(compilati))
    errori += verifica_dati_compilati(radice, fatti, file_dati(compilati), compilati, segnati)
    errori += verifica_nomi_a_runtime(fatti, segnati)
    errori += segnati.errori()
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
    conta = {}
    for _, relativo in sorgenti(radice, os.path.join(radice, "src")):
        for _, tipo, _ in segni(radice, relativo)[1]:
            conta[tipo] = conta.get(tipo, 0) + 1
    print(f"aree verificate, dal basso: {', '.join(ordine)}; "
          f"scritture di tabelle d'altre aree ancora da spostare: {len(ECCEZIONI)}; eccezioni segnate dove "
          f"stanno: {', '.join(f'{n} {tipo}' for tipo, n in sorted(conta.items())) or 'nessuna'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
