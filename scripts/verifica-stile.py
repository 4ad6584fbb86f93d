#!/usr/bin/env python3
"""The house style of the C++ files: their layout (.clang-format) and the
bugprone and performance checks (.clang-tidy).

    scripts/verifica-stile.py [--radice DIR] [--compilazioni DIR] [--cache DIR] [--formatta]

Layout: every C++ file of src/, tests/, bench/, host/ and libs/ as clang-format
would write it (--formatta rewrites them instead of failing).
Checks: every file of src/, host/ and libs/ in the compile commands (a
build folder configured by the script, files one by one, not in batches)
read by clang-tidy. A file
found clean is remembered in the cache under the hash of what the compiler
reads (the file with every header it includes, preprocessed), the command
and the checks' configuration: a run reads again only the files a change
touches, its headers included (a change of layout alone reads nothing
again). The cache lives in
$XDG_CACHE_HOME/curavel-stile (or ~/.cache/curavel-stile).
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


def chiave(voce, comune, radice):
    """The file's hash, the same in every clone of the tree: the tree's own
    folder stands as "@" in the command and the text."""
    testo = preprocessato(voce)
    if testo is None:
        return None
    qui = str(radice).encode()
    h = hashlib.sha256(comune)
    h.update(json.dumps(voce, sort_keys=True).encode().replace(qui, b"@"))
    # blanks aside: a file only laid out again needs no new reading
    h.update(re.sub(rb"\s+", b" ", testo.replace(qui, b"@")))
    return h.hexdigest()


def argomenti_tidy(radice, compilazioni):
    # the tree's own configuration, whatever a folder below may hold; the
    # compiler's own warnings are the -Werror build's, and clang does not know
    # every g++ option the commands carry
    return ["clang-tidy", "--quiet", f"--config-file={radice / '.clang-tidy'}", "-p", str(compilazioni),
            "--extra-arg=-Wno-error", "--extra-arg=-Wno-unknown-warning-option"]


def tidy(voce, argomenti):
    r = subprocess.run(argomenti + [voce["file"]],
                       capture_output=True, text=True)
    avvisi = [riga for riga in r.stdout.splitlines() if ": warning:" in riga or ": error:" in riga]
    return avvisi if (avvisi or r.returncode) else [], r


def propri(radice, file):
    return file.is_relative_to(radice) and file.relative_to(radice).parts[0] in PRODOTTO


def verifica_tidy(radice, compilazioni, cache):
    voci = json.loads((compilazioni / "compile_commands.json").read_text())
    # only the tree's own files, not those the build generates
    voci = [v for v in voci if propri(radice, pathlib.Path(v["directory"], v["file"]).resolve())]
    argomenti = argomenti_tidy(radice, compilazioni)
    comune = (versione_tidy() + (radice / ".clang-tidy").read_text()).encode()
    # the flags, not the folders they name
    comune += " ".join(a if a.startswith("--extra-arg") else a.split("=")[0]
                       for a in argomenti if a not in ("-p", str(compilazioni))).encode()
    cache.mkdir(parents=True, exist_ok=True)

    def una(voce):
        k = chiave(voce, comune, radice)
        if k and (cache / k).exists():
            return voce["file"], [], True
        avvisi, r = tidy(voce, argomenti)
        if not avvisi and r.returncode == 0 and k:
            (cache / k).touch()
        elif not avvisi:
            avvisi = [f"{voce['file']}: clang-tidy terminato con {r.returncode}: {r.stderr.strip()[-500:]}"]
        return voce["file"], avvisi, False

    errori, letti = [], 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as ex:
        for file, avvisi, dalla_cache in ex.map(una, voci):
            letti += not dalla_cache
            errori += [a.replace(str(radice) + "/", "") for a in avvisi]
    print(f"clang-tidy: {len(voci)} file, {letti} letti, {len(voci) - letti} invariati dall'ultima lettura pulita")
    return sorted(set(errori))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--radice", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    ap.add_argument("--compilazioni", type=pathlib.Path, help="cartella con compile_commands.json")
    ap.add_argument("--cache", type=pathlib.Path,
                    default=pathlib.Path(os.environ.get("XDG_CACHE_HOME", pathlib.Path.home() / ".cache"))
                    / "curavel-stile")
    ap.add_argument("--formatta", action="store_true", help="riscrive i file come vuole .clang-format")
    arg = ap.parse_args()
    radice = arg.radice.resolve()
    errori = verifica_formato(radice, arg.formatta)
    if arg.formatta:
        return 0
    compilazioni = arg.compilazioni or configura(radice)
    errori += verifica_tidy(radice, compilazioni, arg.cache)
    for e in errori:
        print(e, file=sys.stderr)
    return 1 if errori else 0


if __name__ == "__main__":
    sys.exit(main())
