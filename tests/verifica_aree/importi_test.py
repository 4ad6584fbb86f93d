"""The amounts check (scripts/verifica-importi.py): the project's tree passes;
on a small tree of its own each planted way of carrying an amount through a
double fails the run, naming file, line and rule, in a .cpp and in a header;
the same code with the allow comment, a double not named as an amount, a
comment and a string literal pass."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

RADICE = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
SCRIPT = RADICE / "scripts" / "verifica-importi.py"

# (rule, a line that carries an amount through a double)
GUASTI = [
    ("AsFloat", 'const auto x = q.FieldByName("DESCRIZIONE").AsFloat();'),
    ("AsFloat", "return riga->Fields(2)->AsFloat() == 1;"),
    ("ToDouble", "grafico.Aggiungi(somma.ToDouble());"),
    ("ToDouble", "return FormattaImporto(p->ToDouble());"),
    ("conversione", "const auto n = v.toDouble() + importo.toDouble();"),
    ("conversione", 'x += q->ValoreRiga(r, "PREZZOUNITARIO").toDouble();'),
    ("conversione", 'y = m.value("IMPORTOPAGATO").toDouble();'),
    ("conversione", "auto n = FormatiLibreria().StrToFloat(EditPrezzo->text());"),
    ("conversione", "w = static_cast<double>(totaleFattura);"),
    ("conversione", "z = double(CampoIva);"),
    ("dichiarazione", "double importo = 0;"),
    ("dichiarazione", "long double totaleRighe = 0;"),
    ("dichiarazione", "void Imposta(int n, const double &prezzoUnitario);"),
    ("dichiarazione", "float sconto_cliente;"),
    ("dichiarazione", "double TotaleIva() const;"),
    ("dichiarazione", "double ImponibileNetto(int riga)"),
    # a number read from a text, whatever the text names
    ("testo", 'const auto n = q.FieldByName("NETTO").AsString().toDouble();'),
    ("testo", "auto n = q->Fields(3).Value().toString().toDouble(&ok);"),
    ("testo", "const auto n = QLocale(QLocale::Italian).toDouble(EditCampo->text());"),
    ("testo", "n = locale.toDouble(t, &ok);"),
    ("testo", "const auto n = std::stod(t.toStdString());"),
    ("testo", "n = strtod(cifre, nullptr) + atof(altre);"),
    # an Importo's count made into a double
    ("decimillesimi", "const auto n = riga.Decimillesimi() / 10000.0;"),
    ("decimillesimi", "grafico.Aggiungi(static_cast<double>(somma.Decimillesimi()));"),
]

# lines that are no amount through a double, or say why they are
PULITI = [
    "double larghezza = 12.5 * scala;",
    "const double x = v.toDouble();",
    "const double percentualeBarra = double(fatti) / double(passi);",
    "// double importo = v.toDouble(); a comment is not code",
    'const QString s = "double importo = q.AsFloat();";',
    "double derivata = 0; // a word holding iva is not one",
    "Importo totale = q.FieldByName(\"TOTALE\").AsImporto();",
    "double importo = 0; // curavel-importi: consenti (a chart's axis)",
    "// curavel-importi: consenti (the host passes doubles)\ndouble prezzo,",
    "const qint64 intere = riga.Decimillesimi() / Importo::Unita;",
    "const int n = t.toInt(&ok);",
]


class VerificaImporti(unittest.TestCase):
    def setUp(self):
        self.dir = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.dir)
        (self.dir / "src" / "zona").mkdir(parents=True)

    def esegui(self, radice):
        return subprocess.run([sys.executable, str(SCRIPT), str(radice)], capture_output=True, text=True)

    def test_albero_del_progetto(self):
        r = self.esegui(RADICE)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_guasti(self):
        for estensione in ("cpp", "h"):
            for regola, riga in GUASTI:
                with self.subTest(regola=regola, riga=riga, file=estensione):
                    shutil.rmtree(self.dir / "src")
                    (self.dir / "src" / "zona").mkdir(parents=True)
                    (self.dir / "src" / "zona" / f"a.{estensione}").write_text(
                        "#include <QVariant>\n\nnamespace x {\n" + riga + "\n}\n")
                    r = self.esegui(self.dir)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertIn(f"src/zona/a.{estensione}:4: [{regola}]", r.stderr)

    def test_puliti(self):
        for riga in PULITI:
            with self.subTest(riga=riga):
                (self.dir / "src" / "zona" / "a.cpp").write_text("namespace x {\n" + riga + "\n}\n")
                r = self.esegui(self.dir)
                self.assertEqual(r.returncode, 0, r.stderr)

    def test_consenso_solo_sulla_riga_o_su_quella_prima(self):
        (self.dir / "src" / "zona" / "a.cpp").write_text(
            "// curavel-importi: consenti (too far)\n\ndouble prezzo = 0;\n")
        r = self.esegui(self.dir)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("src/zona/a.cpp:3: [dichiarazione]", r.stderr)


if __name__ == "__main__":
    unittest.main()
