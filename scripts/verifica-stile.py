#!/usr/bin/env python3
"""The house style of the C++ files: their layout (.clang-format) and the
bugprone and performance checks (.clang-tidy).

    scripts/verifica-stile.py [--radice DIR] [--compilazioni DIR] [--cache DIR] [--formatta] [--tutto]

Layout: every C++ file of src/, tests/, bench/, host/ and libs/ as clang-format
would write it (--formatta rewrites them instead of failing).
Checks: clang-tidy on the files of src/, host/ and libs/ that changed since
the last release (a build folder configured by the script gives their compile
commands, files one by one, not in batches). The release's files are listed
with their SHA-256 in scripts/stile-rilascio.txt: a .cpp whose text differs
from the list (or is not in it) is read; a header that differs is read
through its own .cpp, or else through the first file that includes it. With
--tutto every file is read, and when all are clean the list is written anew:
scripts/verifica-stile-rilascio.sh runs it before a release.
A file found clean is also remembered in the cache, so that a run on this
machine reads again only what changed since (a change of layout alone reads
nothing again): under the hash of its own text, of the headers it reads for
the check (those whose reader it is, as above) and of the command and the
checks' configuration; a header that changes is thus read again through its
one reader, not through every file that includes it. With --tutto, under the
hash of all the compiler reads (the file with every header it includes,
preprocessed). The cache lives in $XDG_CACHE_HOME/curavel-stile (or
~/.cache/curavel-stile).
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys

CARTELLE = ("src", "tests", "bench", "host", "libs")
# the checks read the product's files; the tests and benchmarks are laid out alike
PRODOTTO = ("src", "host", "libs")
ESTENSIONI = (".cpp", ".h")
# the files of the last release checked whole, with their SHA-256
RILASCIO = pathlib.Path("scripts/stile-rilascio.txt")


def file_cpp(radice):
    for cartella in CARTELLE:
        base = radice / cartella
        if base.is_dir():
            yield from sorted(p for p in base.rglob("*") if p.suffix in ESTENSIONI and p.is_file())


def verifica_formato(radice, formatta):
    """The files clang-format would write otherwise (or rewrites them)."""
    file = [str(p) for p in file_cpp(radice)]
    errori = []
    for i in range(0, len(file), 100):
        parte = file[i:i + 100]
        if formatta:
            subprocess.run(["clang-format", "-i", *parte], check=True, cwd=radice)
            continue
        r = subprocess.run(["clang-format", "--dry-run", "--Werror", *parte], cwd=radice,
                           capture_output=True, text=True)
        if r.returncode:
            diversi = sorted({riga.split(":", 1)[0] for riga in r.stderr.splitlines() if ": error:" in riga})
            errori += [f"{os.path.relpath(f, radice)}: impaginazione diversa da .clang-format "
                       f"(scripts/verifica-stile.py --formatta)" for f in diversi] or [r.stderr.strip()]
    return errori


def configura(radice):
    """A build folder with one compile command per file."""
    cartella = radice / "build-stile"
    subprocess.run(["cmake", "-S", str(radice), "-B", str(cartella), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
                    "-DCURAVEL_UNITA=OFF", "-DCURAVEL_TESTS=OFF", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    return cartella


def versione_tidy():
    return subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True, check=True).stdout


def preprocessato(voce):
    """What the compiler reads for this command: the file with its headers."""
    argomenti = voce.get("arguments") or shlex.split(voce["command"])
    togli, comando = False, []
    for a in argomenti:
        if togli:
            togli = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            togli = True
            continue
        if a in ("-c", "-MD", "-MMD") or a.startswith("-fdiagnostics"):
            continue
        comando.append(a)
    # the compiler cache's launcher in front of the compiler is not needed to preprocess
    while comando and not comando[0].endswith(("g++", "c++", "clang++", "gcc", "cc", "clang")):
        comando.pop(0)
    # comments kept: a NOLINT, or a /*name=*/ before an argument, changes the result
    r = subprocess.run(comando + ["-E", "-P", "-C"], cwd=voce["directory"], capture_output=True)
    return r.stdout if r.returncode == 0 else None


def chiave(voce, comune, radice, propri_h=None):
    """The file's hash, the same in every clone of the tree: the tree's own
    folder stands as "@" in the command and the text. propri_h: the headers
    the file reads for the check, whose text counts with its own; None for
    all the compiler reads, preprocessed."""
    qui = str(radice).encode()
    h = hashlib.sha256(comune)
    h.update(json.dumps(voce, sort_keys=True).encode().replace(qui, b"@"))
    if propri_h is None:
        testi = [preprocessato(voce)]
        if testi[0] is None:
            return None
    else:
        h.update(b"\0leggera")
        file = pathlib.Path(voce["directory"], voce["file"])
        testi = [file.read_bytes()] + [n.encode() + b"\0" + (radice / n).read_bytes() for n in sorted(propri_h)]
    # blanks aside: a file only laid out again needs no new reading
    for testo in testi:
        h.update(re.sub(rb"\s+", b" ", testo.replace(qui, b"@")))
    return h.hexdigest()


# the headers whose findings are shown: the product's, as the compiler reaches
# them, through the tree or through the build's linked include folders
FILTRO_INTESTAZIONI = "/(src|host|libs)/|/aree/"


def argomenti_tidy(radice, compilazioni):
    # the tree's own configuration, whatever a folder below may hold; the
    # compiler's own warnings are the -Werror build's, and clang does not know
    # every g++ option the commands carry
    return ["clang-tidy", "--quiet", f"--config-file={radice / '.clang-tidy'}", "-p", str(compilazioni),
            f"--header-filter={FILTRO_INTESTAZIONI}",
            "--extra-arg=-Wno-error", "--extra-arg=-Wno-unknown-warning-option"]


def tidy(voce, argomenti):
    r = subprocess.run(argomenti + [voce["file"]],
                       capture_output=True, text=True)
    avvisi = [reale(riga, voce["directory"]) for riga in r.stdout.splitlines()
              if ": warning:" in riga or ": error:" in riga]
    return avvisi if (avvisi or r.returncode) else [], r


def reale(riga, cartella):
    """The finding under the file's own path: a header is reached through the
    build's linked include folders (<build>/aree/<area>/<area>/...)."""
    file, sep, resto = riga.partition(":")
    return os.path.realpath(os.path.join(cartella, file)) + sep + resto if sep and file else riga


def propri(radice, file):
    return file.is_relative_to(radice) and file.relative_to(radice).parts[0] in PRODOTTO


def impronta(file):
    return hashlib.sha256(file.read_bytes()).hexdigest()


def file_prodotto(radice):
    """The product's C++ files, relative to the tree."""
    return [p.relative_to(radice).as_posix() for p in file_cpp(radice) if p.relative_to(radice).parts[0] in PRODOTTO]


def letti_al_rilascio(radice):
    elenco = radice / RILASCIO
    if not elenco.exists():
        return {}
    righe = (r.split(maxsplit=1) for r in elenco.read_text().splitlines() if r.strip())
    return {nome: h for h, nome in righe}


def registra_rilascio(radice):
    """The files read clean: every .cpp, and every header one of them reaches
    (a header no file includes was never read)."""
    file = file_prodotto(radice)
    sorgenti = {f for f in file if f.endswith(".cpp")}
    chi = inclusori(radice, file)
    righe = [f"{impronta(radice / f)}  {f}\n" for f in file if f in sorgenti or lettore(f, chi, sorgenti)]
    (radice / RILASCIO).write_text("".join(righe))


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def inclusori(radice, file):
    """For each product file, the product files that include it directly. An
    include names a file beside the includer, or one under src/ (an area's
    folder, as the build's include folders give it), libs/ or host/."""
    presenti = set(file)
    chi = {f: set() for f in file}
    for f in file:
        cartella = pathlib.PurePosixPath(f).parent
        for i in INCLUDE.findall((radice / f).read_text(errors="replace")):
            for base in (cartella, "src", "libs", "host", "."):
                candidato = os.path.normpath(f"{base}/{i}")
                if candidato in presenti:
                    chi[candidato].add(f)
                    break
    return chi


def lettore(h, chi, sorgenti):
    """The .cpp that reads header h: its own, or the nearest file that
    includes it, through other headers if need be."""
    proprio = h[:-2] + ".cpp"
    if proprio in sorgenti:
        return proprio
    visti, livello = {h}, [h]
    while livello:
        prossimi = sorted({i for f in livello for i in chi.get(f, ())} - visti)
        cpp = [f for f in prossimi if f in sorgenti]
        if cpp:
            return cpp[0]
        visti.update(prossimi)
        livello = prossimi
    return None


def da_leggere(radice, tutto):
    """The .cpp files to read: every one, or those that changed since the
    release and one for each header that changed. A header's findings show
    through any file that includes it, however deep. With them, for each, the
    headers it is the reader of."""
    file = file_prodotto(radice)
    sorgenti = {f for f in file if f.endswith(".cpp")}
    if tutto:
        return {f: None for f in sorgenti}
    rilascio = letti_al_rilascio(radice)
    cambiati = [f for f in file if rilascio.get(f) != impronta(radice / f)]
    scelti = {f for f in cambiati if f.endswith(".cpp")}
    chi = inclusori(radice, file) if cambiati else {}
    lettori = {h: lettore(h, chi, sorgenti) for h in file if h.endswith(".h")}
    for h in (f for f in cambiati if f.endswith(".h")):
        if lettori[h]:
            scelti.add(lettori[h])
    return {f: {h for h, l in lettori.items() if l == f} for f in scelti}


def verifica_tidy(radice, compilazioni, cache, scelti):
    voci = json.loads((compilazioni / "compile_commands.json").read_text())
    # only the tree's own files, not those the build generates, and of them those chosen
    voci = [v for v in voci if propri(radice, pathlib.Path(v["directory"], v["file"]).resolve())
            and pathlib.Path(v["directory"], v["file"]).resolve().relative_to(radice).as_posix() in scelti]
    argomenti = argomenti_tidy(radice, compilazioni)
    comune = (versione_tidy() + (radice / ".clang-tidy").read_text()).encode()
    # the flags, not the folders they name
    comune += " ".join(a if a.startswith("--extra-arg") else a.split("=")[0]
                       for a in argomenti if a not in ("-p", str(compilazioni))).encode()
    cache.mkdir(parents=True, exist_ok=True)

    def una(voce):
        k = chiave(voce, comune, radice, scelti[pathlib.Path(voce["directory"], voce["file"]).resolve()
                                                .relative_to(radice).as_posix()])
        if k and (cache / k).exists():
            return voce["file"], [], True
        avvisi, r = tidy(voce, argomenti)
        if not avvisi and r.returncode == 0 and k:
            (cache / k).touch()
        elif not avvisi:
            avvisi = [f"{voce['file']}: clang-tidy terminato con {r.returncode}: {r.stderr.strip()[-500:]}"]
        return voce["file"], avvisi, False

    errori, letti = [], 0
    # the cores this process may run on, not all the machine's
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0)) or 2) as ex:
        for file, avvisi, dalla_cache in ex.map(una, voci):
            letti += not dalla_cache
            errori += [a.replace(str(radice) + "/", "") for a in avvisi]
    print(f"clang-tidy: {len(voci)} file cambiati dal rilascio, {letti} letti, "
          f"{len(voci) - letti} invariati dall'ultima lettura pulita")
    return sorted(set(errori))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--radice", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    ap.add_argument("--compilazioni", type=pathlib.Path, help="cartella con compile_commands.json")
    ap.add_argument("--cache", type=pathlib.Path,
                    default=pathlib.Path(os.environ.get("XDG_CACHE_HOME", pathlib.Path.home() / ".cache"))
                    / "curavel-stile")
    ap.add_argument("--formatta", action="store_true", help="riscrive i file come vuole .clang-format")
    ap.add_argument("--tutto", action="store_true",
                    help="legge ogni file e, se tutti sono puliti, li registra come rilascio")
    arg = ap.parse_args()
    radice = arg.radice.resolve()
    errori = verifica_formato(radice, arg.formatta)
    if arg.formatta:
        return 0
    scelti = da_leggere(radice, arg.tutto)
    if scelti:
        compilazioni = arg.compilazioni or configura(radice)
        errori += verifica_tidy(radice, compilazioni, arg.cache, scelti)
    else:
        print("clang-tidy: nessun file cambiato dal rilascio")
    for e in errori:
        print(e, file=sys.stderr)
    if arg.tutto and not errori:
        registra_rilascio(radice)
        print(f"rilascio registrato in {RILASCIO}")
    return 1 if errori else 0


if __name__ == "__main__":
    sys.exit(main())
