"""The style check (scripts/verifica-stile.py) on a small tree of its own
with the project's .clang-format and .clang-tidy: a clean file passes and is
then skipped until it or a header it includes changes; a release recorded by
--tutto leaves out of later runs the files it holds unchanged, whatever the
cache; a layout fault and a bugprone fault each fail the run, naming the
file, in a .cpp and in a header reached as the build reaches it (through a
linked include folder, and through another header)."""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

RADICE = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
SCRIPT = RADICE / "scripts" / "verifica-stile.py"

PULITO = """#include "zona/b.h"

int Doppio(int n) { return 2 * Valore(n); }
"""
INTESTAZIONE = "inline int Valore(int n) { return n; }\n"
SPOSTAMENTO = """#include <string>
#include <utility>

inline std::string Unisci(std::string s)
{
    std::string t = std::move(s);
    return s + t;
}
"""


class VerificaStile(unittest.TestCase):
    def setUp(self):
        self.dir = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.dir)
        for f in (".clang-format", ".clang-tidy"):
            shutil.copy(RADICE / f, self.dir / f)
        (self.dir / "src" / "zona").mkdir(parents=True)
        self.scrivi("src/zona/b.h", INTESTAZIONE)
        self.scrivi("src/zona/a.cpp", PULITO)
        self.comandi()

    def comandi(self, sorgenti=("a",)):
        # as the build reaches the headers: an include folder of links,
        # <build>/aree/<area>/<area> -> src/<area>
        aree = self.dir / "build" / "aree" / "a"
        shutil.rmtree(self.dir / "build", ignore_errors=True)
        aree.mkdir(parents=True)
        (aree / "zona").symlink_to(self.dir / "src" / "zona")
        # as CI's build writes them: -Werror, and an option only g++ knows
        (self.dir / "compile_commands.json").write_text(json.dumps([{
            "directory": str(self.dir), "file": str(self.dir / f"src/zona/{n}.cpp"),
            "command": f"c++ -std=c++17 -Wall -Wextra -Werror -Wno-subobject-linkage -I{aree} "
                       f"-c {self.dir / f'src/zona/{n}.cpp'} -o {n}.o"} for n in sorgenti]))

    def scrivi(self, nome, testo):
        (self.dir / nome).write_text(testo)
        # laid out as the project wants, so that only the fault planted counts
        subprocess.run(["clang-format", "-i", str(self.dir / nome)], check=True, cwd=self.dir)

    def verifica(self, cache=None, *altri):
        return subprocess.run([sys.executable, str(SCRIPT), "--radice", str(self.dir), "--compilazioni", str(self.dir),
                               "--cache", str(cache or self.dir / "cache"), *altri], capture_output=True, text=True)

    def test_rilascio(self):
        (self.dir / "scripts").mkdir()
        r = self.verifica(None, "--tutto")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("1 letti", r.stdout)
        self.assertIn("src/zona/a.cpp", (self.dir / "scripts/stile-rilascio.txt").read_text())
        casi = [("nulla cambiato dal rilascio, cache vuota", None, "nessun file cambiato dal rilascio"),
                ("cambiata l'intestazione: letto chi la include",
                 ("src/zona/b.h", INTESTAZIONE + "inline int Altro() { return 1; }\n"), "1 file cambiati dal rilascio")]
        for nome, modifica, atteso in casi:
            with self.subTest(nome):
                if modifica:
                    self.scrivi(*modifica)
                vuota = pathlib.Path(tempfile.mkdtemp())
                self.addCleanup(shutil.rmtree, vuota)
                r = self.verifica(vuota)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn(atteso, r.stdout)
        # a fault planted after the release is found
        self.scrivi("src/zona/a.cpp", """#include <string>
#include <utility>

std::string Unisci(std::string s)
{
    std::string t = std::move(s);
    return s + t;
}
""")
        r = self.verifica()
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertIn("[bugprone-use-after-move]", r.stderr)

    def test_intestazione_inclusa_da_un_altra(self):
        # c.h is reached only through b.h: after the release, a fault planted
        # in it alone is read through a.cpp and named under its own path
        self.scrivi("src/zona/c.h", "inline int Zero() { return 0; }\n")
        self.scrivi("src/zona/b.h", '#include "zona/c.h"\n\n' + INTESTAZIONE)
        (self.dir / "scripts").mkdir()
        r = self.verifica(None, "--tutto")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.scrivi("src/zona/c.h", SPOSTAMENTO)
        r = self.verifica()
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertIn("1 file cambiati dal rilascio", r.stdout)
        self.assertIn("src/zona/c.h:7:12: warning:", r.stderr)
        self.assertIn("[bugprone-use-after-move]", r.stderr)
        self.assertNotIn("build/aree", r.stderr)

    def test_pulito_poi_riletto_solo_se_cambia(self):
        casi = [("prima lettura", None, "1 letti"),
                ("nulla cambiato", None, "0 letti"),
                ("cambiata l'intestazione inclusa", ("src/zona/b.h", INTESTAZIONE + "inline int Altro() { return 1; }\n"),
                 "1 letti"),
                ("di nuovo nulla cambiato", None, "0 letti")]
        for nome, modifica, atteso in casi:
            with self.subTest(nome):
                if modifica:
                    self.scrivi(*modifica)
                r = self.verifica()
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn(atteso, r.stdout)
        # a clone of the tree in another folder (CI's) finds its files already read
        cache = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, cache)
        shutil.copytree(self.dir / "cache", cache, dirs_exist_ok=True)
        altrove = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, altrove)
        shutil.copytree(self.dir, altrove / "clone", ignore=shutil.ignore_patterns("cache"))
        self.dir = altrove / "clone"
        self.comandi()
        r = self.verifica(cache)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("0 letti", r.stdout)

    def test_intestazione_inclusa_da_molti(self):
        # a header every file includes, every file changed since the release
        # and read clean: a fault planted in the header is read through its
        # one reader, not through every file that includes it
        altri = [f"x{i}" for i in range(5)]
        self.scrivi("src/zona/b.h", '#include "zona/w.h"\n\n' + INTESTAZIONE)
        self.scrivi("src/zona/w.h", "inline int Uno() { return 1; }\n")
        for i, n in enumerate(altri):
            self.scrivi(f"src/zona/{n}.cpp", f'#include "zona/w.h"\n\nint F{i}() {{ return Uno() + {i}; }}\n')
        self.comandi(["a", *altri])
        r = self.verifica()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("6 file cambiati dal rilascio, 6 letti", r.stdout)
        uno = "\ninline int Uno() { return 1; }\n"
        self.scrivi("src/zona/w.h", SPOSTAMENTO + uno)
        r = self.verifica()
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertIn("6 file cambiati dal rilascio, 1 letti", r.stdout)
        self.assertIn("src/zona/w.h:7:12: warning:", r.stderr)
        self.assertIn("[bugprone-use-after-move]", r.stderr)
        # mended, it is read again through the same file and passes
        self.scrivi("src/zona/w.h", SPOSTAMENTO.replace("return s + t;", "return t;") + uno)
        r = self.verifica()
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("1 letti", r.stdout)

    def nolint_tolto(self):
        spostamento = """#include <string>
#include <utility>

std::string Unisci(std::string s)
{
    std::string t = std::move(s);
    return s + t; // NOLINT(bugprone-use-after-move)
}
"""
        self.scrivi("src/zona/a.cpp", spostamento)
        r = self.verifica()
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.scrivi("src/zona/a.cpp", spostamento.replace(" // NOLINT(bugprone-use-after-move)", ""))

    def test_guasti(self):
        spostato = "[bugprone-use-after-move]"
        casi = [
            ("impaginazione", lambda: (self.dir / "src/zona/a.cpp").write_text(PULITO.replace("{ return", "{return")),
             "src/zona/a.cpp: impaginazione diversa da .clang-format", None),
            ("NOLINT tolto a un file già letto pulito", self.nolint_tolto, "src/zona/a.cpp:7:12: warning:", spostato),
            ("uso dopo lo spostamento", lambda: self.scrivi("src/zona/a.cpp", SPOSTAMENTO.replace("inline ", "")),
             "src/zona/a.cpp:7:12: warning:", spostato),
            ("uso dopo lo spostamento in un'intestazione, per la cartella di collegamenti della build",
             lambda: self.scrivi("src/zona/b.h", INTESTAZIONE + "\n" + SPOSTAMENTO), "src/zona/b.h:", spostato),
        ]
        for nome, guasto, file, controllo in casi:
            with self.subTest(nome):
                self.setUp()
                guasto()
                r = self.verifica()
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                self.assertIn(file, r.stderr)
                if controllo:
                    self.assertIn(controllo, r.stderr)


if __name__ == "__main__":
    unittest.main()
