#!/usr/bin/env python3
"""scripts/verifica-aree.py on a copy of the tree with a fault planted in it:
the copy as it is passes; each fault makes it fail and is named.

Usage: cicli_test.py <repository folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

RADICE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                         os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(RADICE, "scripts", "verifica-aree.py")
SORGENTI = (".h", ".hpp", ".cpp", ".cc", ".def", ".md")


def copia(destinazione):
    """The table, its copy for the build, the schema and the sources of every area with
    their CMakeLists.txt (which name the files read alone), nothing else: a
    copy is read in the same groups as the tree, and finds the tree's readings
    in the cache."""
    os.makedirs(os.path.join(destinazione, "docs"))
    shutil.copy(os.path.join(RADICE, "docs", "ARCHITECTURE.md"), os.path.join(destinazione, "docs"))
    os.makedirs(os.path.join(destinazione, "cmake"))
    # the table's copy for the build, and the header the build gives every compile step
    for nome in ("Aree.cmake", "InclusiQt.h"):
        shutil.copy(os.path.join(RADICE, "cmake", nome), os.path.join(destinazione, "cmake"))
    shutil.copytree(os.path.join(RADICE, "schema"), os.path.join(destinazione, "schema"),
                    ignore=lambda cartella, nomi: [n for n in nomi if not n.endswith(".sql")])
    for d in ("src", "libs", "host", "tests", "bench"):
        if os.path.isdir(os.path.join(RADICE, d)):
            shutil.copytree(os.path.join(RADICE, d), os.path.join(destinazione, d),
                            ignore=lambda cartella, nomi: [n for n in nomi if not n.endswith(SORGENTI)
                                                           and n != "CMakeLists.txt"
                                                           and not os.path.isdir(os.path.join(cartella, n))])


def riscrivi(file, cambia):
    """A new file in place of the old one: the copies share the model's files as links."""
    with open(file, encoding="utf-8") as f:
        testo = cambia(f.read())
    with open(file + ".nuovo", "w", encoding="utf-8") as f:
        f.write(testo)
    os.replace(file + ".nuovo", file)


def sostituisci(file, vecchio, nuovo):
    def cambia(testo):
        if vecchio not in testo:
            raise AssertionError(f"{file}: manca {vecchio!r}")
        return testo.replace(vecchio, nuovo, 1)
    riscrivi(file, cambia)


def aggiungi_include(file, include):
    riscrivi(file, lambda testo: f"#include {include}\n" + testo)


def nuovo_file(file, testo):
    with open(file, "w", encoding="utf-8") as f:
        f.write(testo)


def aggiungi_in_fondo(file, righe):
    riscrivi(file, lambda testo: testo + "\n" + righe)


def eccezione(albero, file, tabella):
    """A copy of the script in the tree whose ECCEZIONI lists file, tabella."""
    os.makedirs(os.path.join(albero, "scripts"), exist_ok=True)
    with open(SCRIPT, encoding="utf-8") as f:
        testo = f.read()
    if "ECCEZIONI = [\n" not in testo:
        raise AssertionError(f"{SCRIPT}: manca ECCEZIONI")
    testo = testo.replace("ECCEZIONI = [\n", f"ECCEZIONI = [\n    ({file!r}, {tabella!r}, 'piantata dalla prova'),\n", 1)
    nuovo_file(os.path.join(albero, "scripts", "verifica-aree.py"), testo)


class VerificaAree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # the tree's own run configures the compile commands the copies are read
        # with, and fills the cache that spares the copies' unchanged files
        subprocess.run([sys.executable, SCRIPT, RADICE], capture_output=True)
        cls.tmp = tempfile.TemporaryDirectory()
        cls.modello = os.path.join(cls.tmp.name, "modello")
        copia(cls.modello)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def esegui(self, guasto, compila=True):
        """The check's exit status and messages on a copy of the tree with the
        fault planted; what is planted compiles, unless told."""
        albero = tempfile.mkdtemp(dir=self.tmp.name)
        os.rmdir(albero)
        shutil.copytree(self.modello, albero, copy_function=os.link)
        guasto(albero)
        # a fault may plant its own copy of the script (a list of exceptions)
        script = os.path.join(albero, "scripts", "verifica-aree.py")
        r = subprocess.run([sys.executable, script if os.path.isfile(script) else SCRIPT, albero,
                            "--compilazioni", os.path.join(RADICE, "build-stile")],
                           capture_output=True, text=True)
        if compila:
            self.assertNotIn("(leggendo ", r.stderr)
        return r.returncode, r.stderr

    def test_copia_intatta(self):
        rc, err = self.esegui(lambda albero: None)
        self.assertEqual(rc, 0, err)

    def test_guasti(self):
        tabella = lambda a: os.path.join(a, "docs", "ARCHITECTURE.md")
        registri = "| rooms, machines, persons, services, professionals | foundation, platform, patients, query |"
        registri_e_agenda = registri.replace("query |", "query, agenda |")
        casi = [
            # the table lets two areas use each other
            ("ciclo nella tabella",
             lambda a: sostituisci(tabella(a), registri, registri_e_agenda),
             ["ciclo nella tabella delle aree: ", "-> registries -> agenda"]),
            # ... and the code follows it: the include graph names the cycle and its includes
            ("ciclo di inclusioni",
             lambda a: (sostituisci(tabella(a), registri, registri_e_agenda),
                        aggiungi_include(os.path.join(a, "src", "registries", "StanzeForm.cpp"),
                                         '"agenda/ColoriForm.h"')),
             # the agenda reaches the registries through more than one path: the
             # cycle is named from the agenda, and ends with the planted include
             ["ciclo di inclusioni fra le aree: agenda -> ", "-> registries -> agenda (src/agenda/",
              "src/registries/StanzeForm.cpp:1 include \"agenda/ColoriForm.h\")"]),
            # an area includes a header of an area above it
            ("inclusione verso l'alto",
             lambda a: aggiungi_include(os.path.join(a, "src", "document_output", "StFattureForm.cpp"),
                                        '"documents/FattureForm.h"'),
             ["src/document_output/StFattureForm.cpp:1: include \"documents/FattureForm.h\" (documents), "
              "che l'area document_output non può usare",
              "ciclo di inclusioni fra le aree: document_output -> documents -> document_output"]),
            # the host reaches past the foundation
            ("host oltre la foundation",
             lambda a: aggiungi_include(os.path.join(a, "host", "Ospite.cpp"), '"agenda/AgendaForm.h"'),
             ["host/Ospite.cpp:1: include \"agenda/AgendaForm.h\" (agenda), che l'area host non può usare"]),
            # headers that do not exist, in the tests and in the benchmarks
            ("header inesistente nei test",
             lambda a: aggiungi_include(os.path.join(a, "tests", "agenda", "agenda", "AgendaFormTest.cpp"),
                                        '"agenda/Inesistente.h"'),
             ["tests/agenda/agenda/AgendaFormTest.cpp:1: include \"agenda/Inesistente.h\", che non esiste"]),
            ("header inesistente nei bench",
             lambda a: aggiungi_include(os.path.join(a, "bench", "DocumentiBench.cpp"), '<documents/Inesistente.h>'),
             ["bench/DocumentiBench.cpp:1: include <documents/Inesistente.h>, che non esiste"]),
        ]
        for nome, guasto, attesi in casi:
            with self.subTest(nome):
                rc, err = self.esegui(guasto)
                self.assertEqual(rc, 1, err)
                for atteso in attesi:
                    self.assertIn(atteso, err)
        # a file the compiler cannot read is named, not passed over
        rc, err = self.esegui(lambda a: nuovo_file(os.path.join(a, "src", "agenda", "Rotta.cpp"),
                                                   "int rotta() { return 1 + ; }\nconst char *s = \"DELETE FROM CLIENTI\";\n"),
                              compila=False)
        self.assertEqual(rc, 1, err)
        self.assertIn("src/agenda/Rotta.cpp:1: ", err)
        self.assertIn("(leggendo src/agenda/Rotta.cpp)", err)

    def test_eccezione_presente(self):
        # a listed write of another area's table passes; the same write unlisted fails
        scrittura = lambda a: nuovo_file(os.path.join(a, "src", "settings", "ScrittureProva.cpp"),
                                         'static const char *e = "UPDATE CLIENTI SET NOME=:NOME";\n')
        rc, err = self.esegui(lambda a: (scrittura(a), eccezione(a, "src/settings/ScrittureProva.cpp", "CLIENTI")))
        self.assertEqual(rc, 0, err)
        rc, err = self.esegui(scrittura)
        self.assertEqual(rc, 1, err)
        self.assertIn("UPDATE CLIENTI, tabella di ", err)

    def test_funzioni_lunghe(self):
        # braces inside literals and comments do not count; a long table of data is no function
        corpo = "\n".join(f"    x += {i}; // {{" for i in range(159))
        lunga = (f"int SommaLunga(int x)\n{{\n    const char *t = \"{{ }} }}\";\n{corpo}\n    return x;\n}}\n")
        tabella = "static const int TabellaLunga[] = {\n" + "\n".join(f"    {i}," for i in range(200)) + "\n};\n"
        file = lambda a: os.path.join(a, "src", "settings", "PopolaNomiForm.cpp")
        rc, err = self.esegui(lambda a: aggiungi_in_fondo(file(a), tabella + lunga))
        self.assertEqual(rc, 1, err)
        self.assertIn("src/settings/PopolaNomiForm.cpp:", err)
        self.assertIn(": SommaLunga è lunga 163 righe (più di 150)", err)
        self.assertNotIn("TabellaLunga", err)
        # the reason written above it lets it stand
        rc, err = self.esegui(lambda a: aggiungi_in_fondo(file(a), "// Long: one step per line of the form.\n" + lunga))
        self.assertEqual(rc, 0, err)
        # the same rule outside src/: the host and the libraries
        ospite = lambda a: os.path.join(a, "host", "Ospite.cpp")
        libreria = lambda a: os.path.join(a, "libs", "plevon", "DisegnoReport.cpp")
        rc, err = self.esegui(lambda a: (aggiungi_in_fondo(ospite(a), lunga), aggiungi_in_fondo(libreria(a), lunga)))
        self.assertEqual(rc, 1, err)
        self.assertRegex(err, r"host/Ospite\.cpp:\d+: SommaLunga è lunga 163 righe \(più di 150\)")
        self.assertRegex(err, r"libs/plevon/DisegnoReport\.cpp:\d+: SommaLunga è lunga 163 righe \(più di 150\)")
        rc, err = self.esegui(lambda a: aggiungi_in_fondo(libreria(a), "// Long: one step per line of the form.\n" + lunga))
        self.assertEqual(rc, 0, err)

    def test_sql_finestre(self):
        # a window reads the archive itself: one SQL text more than its list allows fails
        lettura = 'static const QStringList q = {"SELECT NOME", "FROM COLORI"};\n'
        rc, err = self.esegui(lambda a: aggiungi_in_fondo(os.path.join(a, "src", "agenda", "ColoriForm.cpp"), lettura))
        self.assertEqual(rc, 1, err)
        self.assertIn("src/agenda/ColoriForm.cpp: 1 testi SQL in una finestra non segnati", err)
        # a message that starts with a verb of SQL is no statement
        rc, err = self.esegui(lambda a: aggiungi_in_fondo(os.path.join(a, "src", "agenda", "ColoriForm.cpp"),
                                                          'static const char *m = "Delete failed";\n'))
        self.assertEqual(rc, 0, err)
        # an operation of the area may hold it
        rc, err = self.esegui(lambda a: aggiungi_in_fondo(os.path.join(a, "src", "agenda", "OperazioniAgenda.cpp"), lettura))
        self.assertEqual(rc, 0, err)
        # a window's members in a file of their own, or a widget class of a file, are a window's code
        pannello = ("#pragma once\n#include <QFrame>\nnamespace curavel {\nclass PannelloColori : public QFrame {\n"
                    "public:\n    void Colori();\n};\n} // namespace curavel\n")
        for nome, codice in [("ColoriAgenda.cpp", '#include "agenda/PannelloColori.h"\n'
                                                  "void curavel::PannelloColori::Colori() {}\n"),
                             ("PannelloColori.cpp", "#include <QFrame>\nclass PannelloColori : public QFrame {};\n")]:
            rc, err = self.esegui(lambda a: (nuovo_file(os.path.join(a, "src", "agenda", "PannelloColori.h"), pannello),
                                             nuovo_file(os.path.join(a, "src", "agenda", nome),
                                                        "#include <QStringList>\n" + codice + lettura)))
            self.assertEqual(rc, 1, err)
            self.assertIn(f"src/agenda/{nome}: 1 testi SQL in una finestra non segnati", err)
        # a file that reads the archive and is no window is of the data layer
        rc, err = self.esegui(lambda a: nuovo_file(
            os.path.join(a, "src", "agenda", "ColoriAgenda.cpp"),
            '#include "platform/Dialoghi.h"\n' + lettura + 'static const int d = curavel::MessageDlg('
            'QStringLiteral("Errore"), curavel::TipoMsg::Error, curavel::mbOK);\n'))
        self.assertEqual(rc, 1, err)
        self.assertIn("src/agenda/ColoriAgenda.cpp:", err)
        self.assertIn("nello strato dei dati (1 non segnati;", err)
        # a write of a table named at run time, which the owners' check cannot see, outside the listed files
        per_nome = ('static QStringList cancella(const QString &t) { return {"DELETE FROM " + t, "WHERE ID=:ID"}; }\n'
                    'static const QString s = QStringLiteral("UPDATE %1 SET NOTE=NULL").arg(QString());\n')
        rc, err = self.esegui(lambda a: aggiungi_in_fondo(os.path.join(a, "src", "agenda", "AppuntamentiAgenda.cpp"), per_nome))
        self.assertEqual(rc, 1, err)
        self.assertIn(": DELETE FROM di una tabella il cui nome si compone durante l'esecuzione", err)
        self.assertIn(": UPDATE di una tabella il cui nome si compone durante l'esecuzione", err)
        # the data layer shows no dialog; a window does. A data file's target
        # refuses the service's header, and the call is still found
        dialogo = ('#include "platform/Dialoghi.h"\nstatic const int d = curavel::MessageDlg(QStringLiteral("Errore"), '
                   'curavel::TipoMsg::Error, curavel::mbOK);\n')
        for file, atteso in [(("src", "document_data", "TotaliDocumenti.cpp"), 1),
                             (("src", "agenda", "OperazioniAgenda.cpp"), 1),
                             (("src", "agenda", "ColoriForm.cpp"), 0)]:
            rc, err = self.esegui(lambda a: aggiungi_in_fondo(os.path.join(a, *file), dialogo), not atteso)
            self.assertEqual(rc, atteso, err)
            if atteso:
                self.assertIn(f"{'/'.join(file)}:", err)
                self.assertIn("Il servizio dei dialoghi appartiene alle finestre", err)
                self.assertIn("MessageDlg nello strato dei dati (1 non segnati;", err)
        # a lock taken with SELECT ... FOR UPDATE is no write
        rc, err = self.esegui(lambda a: aggiungi_in_fondo(os.path.join(a, "src", "agenda", "OperazioniAgenda.cpp"),
                                                          'static const char *b = "SELECT ID FROM AGERIG FOR UPDATE";\n'))
        self.assertEqual(rc, 0, err)

    def test_contenuto(self):
        # each file is judged by what it does, not by its name
        colori = lambda a: os.path.join(a, "src", "agenda", "ColoriForm.cpp")
        agenda = lambda a, nome: os.path.join(a, "src", "agenda", nome)
        casi = [
            # a window builds the criteria of a search itself: a piece of SQL with its value pasted in
            ("criterio in una finestra",
             lambda a: aggiungi_in_fondo(colori(a), '#include "foundation/Utilita.h"\n'
                                                    'void criterio(QStringList &sql, const QString &c) '
                                                    '{ sql << "AND(CODICE=" + curavel::LetteraleSQL(c) + ")"; }\n'),
             1, ["src/agenda/ColoriForm.cpp: 1 testi SQL in una finestra non segnati"]),
            # ... or runs a block of its own
            ("blocco in una finestra",
             lambda a: aggiungi_in_fondo(os.path.join(a, "src", "document_output", "StFattureForm.cpp"),
                                         'static const QStringList b = {"EXECUTE BLOCK AS BEGIN", "END"};\n'),
             1, ["src/document_output/StFattureForm.cpp: 1 testi SQL in una finestra non segnati"]),
            # a caption that names an operator, and a message with a verb of SQL, are no SQL
            ("didascalie",
             lambda a: aggiungi_in_fondo(colori(a), 'static const QStringList t = {"LIKE %", "Errore interno di '
                                                    'INSERT", "Delete failed"};\n'),
             0, []),
            # a window's command in a file of its own: a function that takes one of our windows
            ("comando di una finestra",
             lambda a: nuovo_file(agenda(a, "ComandiColori.cpp"),
                                  '#include "agenda/ColoriForm.h"\n'
                                  'void ApplicaColore(curavel::TColoriForm *f) { f->setWindowTitle("COLORE=1"); }\n'),
             1, ["src/agenda/ComandiColori.cpp: 1 testi SQL in una finestra non segnati"]),
            # a file named as a window that is none (no widget in it) and reads the archive is of the data layer
            ("finta finestra",
             lambda a: nuovo_file(agenda(a, "RegoleForm.cpp"), '#include "foundation/KitForm.h"\n'
                                  'static const char *q = "SELECT NOME FROM COLORI";\n'
                                  'static const bool d = curavel::Conferma(QStringLiteral("Errore"));\n'),
             1, ["src/agenda/RegoleForm.cpp:3: Conferma nello strato dei dati (1 non segnati;"]),
            # a data file does not see the dialogs service: its header is refused there
            ("include dei dialoghi",
             lambda a: aggiungi_include(os.path.join(a, "src", "agenda", "OperazioniAgenda.cpp"), '"platform/Dialoghi.h"'),
             1, ["src/platform/Dialoghi.h:", "Il servizio dei dialoghi appartiene alle finestre",
                 "(leggendo src/agenda/OperazioniAgenda.cpp)"], False),
            # a data file builds on Qt Core alone: a box of Qt's own is refused at its include
            ("scatola di Qt",
             lambda a: aggiungi_in_fondo(os.path.join(a, "src", "agenda", "OperazioniAgenda.cpp"),
                                         '#include <QMessageBox>\n'
                                         'void avvisa() { QMessageBox::warning(nullptr, "", ""); }\n'),
             1, ["src/agenda/OperazioniAgenda.cpp:", "'QMessageBox' file not found"], False),
            # the one-line messages of the dialogs service and of the form kit, the dates' refusals,
            # the command wrapper that shows the error and an opener's message are dialogs too
            *[(f"dialogo {chiamata.split('(')[0].split()[-1]}",
               lambda a, chiamata=chiamata: aggiungi_in_fondo(
                   agenda(a, "OperazioniAgenda.cpp"),
                   '#include "foundation/Apritore.h"\n#include "foundation/Comandi.h"\n#include "foundation/EditData.h"\n'
                   '#include "foundation/KitForm.h"\n#include "platform/Dialoghi.h"\nnamespace curavel {\n'
                   f"void avvisa(QLineEdit *campo, TSelettoreData *da, TSelettoreData *a) {{\n"
                   f"    RegolaData regola;\n    RegolaNumero numero;\n    {chiamata};\n}}\n}}\n"),
               # the window headers that declare them are refused too; the call is still found
               1, ["src/agenda/OperazioniAgenda.cpp:", f"{chiamata.split('(')[0].split()[-1]} nello strato dei dati (1 non segnati;"],
               False)
              for chiamata in ['ShowMessage(QStringLiteral("Fatto"))', 'Avviso(QStringLiteral("Attenzione"), nullptr)',
                               "VerificaCampoData(campo, regola, nullptr)", "VerificaDate({da, a}, nullptr)",
                               "auto c = ControlloNumero(campo, numero)", "EseguiComando(nullptr, [] {})",
                               'ApritoreNonDisponibile(QStringLiteral("Agenda"), nullptr)']],
            # a file the build compiles in a data target is of the data layer by that alone, its
            # name and its reading aside: an opener's message declared in a data header is found
            ("dialogo in un obiettivo dei dati",
             lambda a: aggiungi_in_fondo(os.path.join(a, "src", "foundation", "MemTabX.cpp"),
                                         '#include "foundation/Apritore.h"\n'
                                         'void avvisa() { curavel::ApritoreNonDisponibile(QStringLiteral("Agenda"), '
                                         'nullptr); }\n'),
             1, ["src/foundation/MemTabX.cpp:", "ApritoreNonDisponibile nello strato dei dati (1 non segnati;"]),
            # ... but the warning an operation returns for its caller to show is none
            ("avviso restituito",
             lambda a: aggiungi_in_fondo(agenda(a, "OperazioniAgenda.cpp"),
                                         '#include "platform/Esito.h"\n'
                                         'curavel::Esito avvisa() { return curavel::Esito::Avviso(QStringLiteral("Attenzione")); }\n'),
             0, []),
            # a table named by the kinds' table of document_data, written from another area
            ("tabella d'un tipo di documento",
             lambda a: aggiungi_in_fondo(os.path.join(a, "src", "documents", "OperazioniTesto.cpp"),
                                         '#include "document_data/TipiDocumento.h"\n'
                                         'QString cancella(const curavel::DescrittoreDocumento &d) '
                                         '{ return "DELETE FROM " + d.Righe() + " WHERE ID=:ID"; }\n'),
             1, ["DELETE FROM Righe(), tabella di document_data (il nome viene da src/document_data/TipiDocumento.h): "
                 "l'area documents la scrive"]),
            # ... which document_data itself may write
            # (a name made at run time, marked where it stands)
            ("tabella d'un tipo di documento nella sua area",
             lambda a: aggiungi_in_fondo(os.path.join(a, "src", "document_data", "ScrittureDocumenti.cpp"),
                                         '#include "document_data/TipiDocumento.h"\n'
                                         '// curavel-aree: nome (the kind\'s own tables)\n'
                                         'QString cancella(const curavel::DescrittoreDocumento &d) '
                                         '{ return "DELETE FROM " + d.Righe() + " WHERE ID=:ID"; }\n'),
             0, []),
            # a name joined to the verb inside the SQL, at run time
            ("nome unito nell'SQL",
             lambda a: aggiungi_in_fondo(os.path.join(a, "src", "agenda", "OperazioniAgenda.cpp"),
                                         'static const char *s = "EXECUTE BLOCK (T VARCHAR(31) = :T) AS BEGIN '
                                         'EXECUTE STATEMENT \'DELETE FROM \' || :T; END";\n'),
             1, ["src/agenda/OperazioniAgenda.cpp:", ": DELETE FROM di una tabella il cui nome si compone durante "
                 "l'esecuzione"]),
        ]
        for nome, guasto, atteso, messaggi, *compila in casi:
            with self.subTest(nome):
                rc, err = self.esegui(guasto, *compila)
                self.assertEqual(rc, atteso, err)
                for messaggio in messaggi:
                    self.assertIn(messaggio, err)

    def test_scritture(self):
        cmake = lambda a: os.path.join(a, "cmake", "Aree.cmake")
        # the statement's pieces as the sources write them
        scritture = ('static const char *a = "UPDATE " /* the sheet */ "AGERIG SET NOTE=:NOTE";\n'
                     'const QStringList b = {QStringLiteral("DELETE FROM"), QStringLiteral("PRESTAZ")};\n'
                     '// "INSERT INTO CLIENTI (CODICE)"\n'
                     'static const char *c = "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE ID=:ID";\n'
                     'QString d(const QString &tabella) { return "INSERT INTO " + tabella + " (CODICE)"; }\n')
        casi = [
            # every write of another area's table is named, in every file
            ("scritture d'altre aree",
             lambda a: (aggiungi_in_fondo(os.path.join(a, "src", "document_output", "StFattureForm.cpp"), scritture),
                        aggiungi_in_fondo(os.path.join(a, "src", "messaging", "InvioRichiami.cpp"),
                                          'auto e = R"(MERGE INTO\n  TERAPIE T)";\n')),
             ["UPDATE AGERIG, tabella di agenda (schema/archivio-agenda.sql): "
              "l'area document_output la scrive, invece di chiamarne le operazioni",
              "DELETE FROM PRESTAZ, tabella di registries (schema/archivio.sql)",
              "MERGE INTO TERAPIE, tabella di clinical (schema/archivio-clinica.sql): l'area messaging"],
             ["CLIENTI", "IDSCHEDA"]),
            # a known exception mended and still listed
            ("eccezione superata",
             lambda a: eccezione(a, "src/settings/PopolaNomiForm.cpp", "CLIENTI"),
             ["l'eccezione src/settings/PopolaNomiForm.cpp, CLIENTI non si verifica più"], []),
            # a table whose schema file has no owner
            ("schema senza area",
             lambda a: nuovo_file(os.path.join(a, "schema", "archivio-nuovo.sql"),
                                  "CREATE TABLE NUOVA (ID INTEGER);\n"),
             ["schema/archivio-nuovo.sql: crea NUOVA ma non ha un'area in SCHEMI"], []),
            # the build's copy of the table lets an area use more than the table
            ("tabella della compilazione diversa",
             lambda a: sostituisci(cmake(a), "curavel_usa(settings foundation platform patients document_data agenda)",
                                   "curavel_usa(settings foundation platform patients document_data agenda clinical)"),
             ["cmake/Aree.cmake: l'area settings vi usa altro che nella tabella di docs/ARCHITECTURE.md (+clinical)"],
             []),
            # ... or lists the areas in another order
            ("ordine della compilazione diverso",
             lambda a: sostituisci(cmake(a), "curavel_usa(migration foundation platform)\n", "")
             or sostituisci(cmake(a), "curavel_usa(exports OGNI_AREA)\n",
                            "curavel_usa(exports OGNI_AREA)\ncuravel_usa(migration foundation platform)\n"),
             ["cmake/Aree.cmake: le aree, in ordine, sono ", "exports migration host",
              "l'area exports vi usa altro che nella tabella di docs/ARCHITECTURE.md (-migration)"], []),
        ]
        for nome, guasto, attesi, assenti in casi:
            with self.subTest(nome):
                rc, err = self.esegui(guasto)
                self.assertEqual(rc, 1, err)
                for atteso in attesi:
                    self.assertIn(atteso, err)
                for assente in assenti:
                    self.assertNotIn(assente, err)

    def test_evasioni(self):
        # what a hurried change writes to slip past a reading of the text: the
        # check reads each file as the compiler does, so each is caught
        uscita = ("src", "document_output", "OperazioniProva.cpp")
        dati = ("src", "agenda", "OperazioniProva.cpp")
        pannello = ("src", "agenda", "PannelloProva.cpp")
        testa_uscita = ('#include "foundation/TabXForm.h"\n#include "platform/IBDatabase.h"\n'
                        '#include <QString>\n#include <QStringList>\nnamespace curavel {\n')
        testa_dati = ('#include "platform/Esito.h"\n#include "foundation/KitForm.h"\n#include "platform/Dialoghi.h"\n'
                      '#include <QMessageBox>\n#include <QString>\nnamespace curavel {\n')

        def finestra(corpo):
            return ('#include <QString>\n#include <QWidget>\n#include "platform/IBDatabase.h"\nnamespace curavel {\n'
                    'class PannelloProva : public QWidget {\npublic:\n' + corpo + '};\n} // namespace curavel\n')

        def scrittura(connessione, sql):
            return (f'void scrivi(TTabXForm *t)\n{{\n    TransazionePropria tr(nullptr, t->IBDatabase{connessione}()); '
                    f'IBQuery q(nullptr, t->IBDatabase{connessione}(), &tr);\n'
                    f'    q.SQL = {{QStringLiteral("{sql}")}};\n}}\n')

        casi = [
            # a write in lower case
            ("minuscole", {uscita: testa_uscita + 'QString s() { return QStringLiteral("update agerig set '
                           'note=:note where id=:id"); }\n}\n'},
             ["src/document_output/OperazioniProva.cpp:6: UPDATE AGERIG, tabella di agenda"]),
            # a verb split across adjacent literals
            ("letterali accostati", {uscita: testa_uscita + 'const char *s = "DELE" "TE FROM AGERIG WHERE ID=:ID";\n}\n'},
             ["src/document_output/OperazioniProva.cpp:6: DELETE FROM AGERIG, tabella di agenda"]),
            # a quoted table name
            ("nome tra virgolette", {uscita: testa_uscita + 'const char *s = "UPDATE \\"AGERIG\\" SET NOTE=:NOTE";\n}\n'},
             ["UPDATE AGERIG, tabella di agenda (schema/archivio-agenda.sql): l'area document_output"]),
            # the main archive's tables whose names the accounting archive also has, through the main connection
            *[(f"{tabella} dell'archivio principale",
               {uscita: testa_uscita + scrittura(1, sql) + "}\n"}, [messaggio])
              for tabella, sql, messaggio in [
                  ("FATTURE", "DELETE FROM FATTURE WHERE ID=:ID",
                   "DELETE FROM FATTURE, tabella di document_data (schema/archivio-documenti.sql)"),
                  ("RIGHE", "INSERT INTO RIGHE (ID) VALUES (:ID)",
                   "INSERT INTO RIGHE, tabella di document_data (schema/archivio-documenti.sql)"),
                  ("CLIENTI", "UPDATE CLIENTI SET NOTE=:NOTE", "UPDATE CLIENTI, tabella di patients"),
                  ("TABX", "UPDATE OR INSERT INTO TABX (NOME) VALUES (:NOME)",
                   "UPDATE OR INSERT INTO TABX, tabella di foundation (schema/archivio.sql)")]],
            # a statement of a window put together from pieces
            ("concatenazione in una finestra",
             {pannello: finestra('    QString q() const { return QStringLiteral("SEL") + "ECT NOME FROM COLORI"; }\n')},
             ["src/agenda/PannelloProva.cpp: 1 testi SQL in una finestra non segnati"]),
            # conditions a window builds
            *[(f"condizione {nome}", {pannello: finestra(corpo)},
               ["src/agenda/PannelloProva.cpp: 1 testi SQL in una finestra non segnati"])
              for nome, corpo in [
                  ("maggiore", '    QString c(const QString &v) const { return "IMPORTO > " + v; }\n'),
                  ("in", '    QString c() const { return QStringLiteral("CODICE IN (1, 2)"); }\n'),
                  ("like", '    QString c() const { return QStringLiteral("NOME LIKE :NOME"); }\n'),
                  ("between", '    QString c() const { return QStringLiteral("DATA BETWEEN :DA AND :A"); }\n'),
                  ("colonna in una variabile",
                   '    QString c(const QString &colonna) const { return colonna + QStringLiteral(" > :VALORE"); }\n'),
                  ("segnaposti",
                   '    QString c(const QString &colonna, const QString &valore) const\n'
                   '    {\n        return QStringLiteral("%1=\'%2\'").arg(colonna, valore);\n    }\n'),
                  ("minuscole", '    QString c() const { return QStringLiteral("codice=:codice"); }\n')]],
            # SQL in a window's header
            ("SQL nell'header d'una finestra",
             {("src", "agenda", "PannelloProva.h"): "#pragma once\n" + finestra(
                 '    QString q() const { return QStringLiteral("SELECT NOME FROM COLORI"); }\n'),
              pannello: '#include "agenda/PannelloProva.h"\n'},
             ["src/agenda/PannelloProva.h: 1 testi SQL in una finestra non segnati"]),
            # dialogs of the data layer, however they are called
            *[(f"dialogo {nome}", {dati: testa_dati + codice + "}\n"},
               [f"src/agenda/OperazioniProva.cpp:{riga}: {dialogo} nello strato dei dati (1 non segnati;"])
              for nome, codice, riga, dialogo in [
                  ("qualificato", 'void avvisa() { curavel::Avviso(QStringLiteral("Attenzione")); }\n', 7, "Avviso"),
                  ("per puntatore",
                   'void avvisa()\n{\n    void (*a)(const QString &, QWidget *) = &Avviso;\n'
                   '    a(QStringLiteral("Attenzione"), nullptr);\n}\n', 9, "Avviso"),
                  ("per macro", '#define AVVISA(t) Avviso(t)\nvoid avvisa() { AVVISA(QStringLiteral("Attenzione")); }\n',
                   8, "Avviso"),
                  ("scatola di Qt", 'int chiedi()\n{\n    QMessageBox box;\n    return box.exec();\n}\n', 9, "QMessageBox"),
                  ("del servizio", 'void avvisa() { ShowMessage(QStringLiteral("Fatto")); }\n', 7, "ShowMessage")]],
        ]
        for nome, file, attesi in casi:
            with self.subTest(nome):
                rc, err = self.esegui(lambda a: [nuovo_file(os.path.join(a, *f), testo) for f, testo in file.items()])
                self.assertEqual(rc, 1, err)
                for atteso in attesi:
                    self.assertIn(atteso, err)
        # the same code done right passes: the accounting archive's tables
        # through its own connection, a warning returned for the window to
        # show, captions that name SQL
        pulito = {
            uscita: testa_uscita + "".join(scrittura(5, sql).replace("scrivi", f"scrivi{i}") for i, sql in enumerate([
                "DELETE FROM FATTURE WHERE ID=:ID", "INSERT INTO RIGHE (ID) VALUES (:ID)",
                "UPDATE CLIENTI SET NOTE=:NOTE", "UPDATE OR INSERT INTO TABX (NOME) VALUES (:NOME)"])) + "}\n",
            dati: testa_dati + 'Esito avvisa() { return Esito::Avviso(QStringLiteral("Attenzione")); }\n}\n',
            pannello: finestra('    QStringList t() const\n    {\n        return {QStringLiteral("LIKE %"), '
                               'QStringLiteral("Errore interno di INSERT"), QStringLiteral("Delete failed"),\n'
                               '                QStringLiteral("Totale: %1").arg(3)};\n    }\n'),
        }
        rc, err = self.esegui(lambda a: [nuovo_file(os.path.join(a, *f), testo) for f, testo in pulito.items()])
        self.assertEqual(rc, 0, err)


    def test_varchi(self):
        # what slipped past the check before, planted together in one copy: a
        # window's query public through a smart pointer or a struct, a
        # transaction kept in a static, an owner's never ended, a table of
        # another area written through a builder of its statements, a table
        # named at run time or a handout of the context added beside marked
        # ones, a marker over nothing, with no reason, an empty one or the
        # stock one that fits any handout, and a file that reads the archive
        # and no window built with the widgets
        pannello = ("src", "agenda", "PannelloProva.cpp")
        stampa = ("src", "foundation", "TabelleStampa.cpp")
        settimana = ("src", "agenda", "SettBForm.cpp")
        colori = ("src", "agenda", "ColoriForm.cpp")
        con_finestre = ("src", "agenda", "SegniAgenda.cpp")
        codice = {
            pannello: ('#include <memory>\n#include <QWidget>\n#include "foundation/IstruzioniAggiornamento.h"\n'
                       '#include "platform/IBDatabase.h"\nnamespace curavel {\nstruct ListeProva {\n'
                       '    IBQuery *Clienti = nullptr;\n};\nclass PannelloProva : public QWidget {\npublic:\n'
                       '    std::unique_ptr<IBQuery> Query;\n    ListeProva Liste;\n};\n'
                       'void Tieni(IBTransaction *tr)\n{\n    static IBTransaction *tenuta = tr;\n'
                       '    static TransazionePropria propria;\n    (void)tenuta;\n'
                       '    (void)IstruzioniDaCampi(QStringLiteral("FATTURE"), {QStringLiteral("ID")});\n}\n'
                       '} // namespace curavel\n'),
        }
        aggiunte = {
            stampa: 'static QString svuota(const QString &tabella) { return QStringLiteral("DELETE FROM %1").arg(tabella); }\n',
            settimana: ('static curavel::IBTransaction *altra(curavel::TTabXForm *t) { return t->IBTransaction1(); }\n'
                        "// curavel-aree: contesto (The context's,  not yet its own read or the save's unit)\n"
                        'static curavel::IBTransaction *generica(curavel::TTabXForm *t) { return t->IBTransaction1(); }\n'
                        'static curavel::IBTransaction *vuota(curavel::TTabXForm *t)\n{\n'
                        '    return t->IBTransaction1(); // curavel-aree: contesto ( )\n}\n'),
            colori: ('// curavel-aree: contesto (left behind)\nstatic int nulla = 0;\n'
                     'static int altro = 0; // curavel-aree: fine\n'),
            con_finestre: 'static const char *lettura = "SELECT NOME FROM COLORI";\n',
        }

        def riga_aggiunta(a, file):
            with open(os.path.join(a, *file), encoding="utf-8") as f:
                return f.read().count("\n") + 2

        righe = {}

        def guasto(a):
            for file, testo in codice.items():
                nuovo_file(os.path.join(a, *file), testo)
            for file, testo in aggiunte.items():
                righe[file] = riga_aggiunta(a, file)
                aggiungi_in_fondo(os.path.join(a, *file), testo)

        rc, err = self.esegui(guasto)
        self.assertEqual(rc, 1, err)
        for atteso in [
                "src/agenda/PannelloProva.cpp:11: PannelloProva::Query pubblico, che è o tiene IBQuery",
                "src/agenda/PannelloProva.cpp:12: PannelloProva::Liste pubblico, che è o tiene IBQuery",
                "src/agenda/PannelloProva.cpp:16: tenuta, una variabile statica che è o tiene IBTransaction",
                "src/agenda/PannelloProva.cpp:17: propria, una variabile statica che è o tiene TransazionePropria",
                'src/agenda/PannelloProva.cpp:19: IstruzioniDaCampi("FATTURE") FATTURE, tabella di document_data',
                f"src/foundation/TabelleStampa.cpp:{righe[stampa]}: DELETE FROM di una tabella il cui nome si compone",
                f"src/agenda/SettBForm.cpp:{righe[settimana]}: IBTransaction1 preso dal contesto",
                f"src/agenda/SettBForm.cpp:{righe[settimana] + 1}: segno \"curavel-aree: contesto\" con un perché generico",
                f"src/agenda/SettBForm.cpp:{righe[settimana] + 5}: segno \"curavel-aree: contesto\" senza il perché",
                f"src/agenda/ColoriForm.cpp:{righe[colori]}: segno \"curavel-aree: contesto\" su una riga senza",
                f"src/agenda/ColoriForm.cpp:{righe[colori] + 2}: segno \"curavel-aree: fine\" senza il perché",
                "src/agenda/SegniAgenda.cpp:", "ma compilato con le finestre"]:
            self.assertIn(atteso, err)

    def test_letture_del_compilatore(self):
        # what only a reading of the syntax tree sees: a transaction ended by
        # hand however written, an amount of the archive made into a double
        # however converted, SQL built in pieces or kept in a variable, and a
        # write through a query handed in by the caller
        dati = ("src", "agenda", "OperazioniProva.cpp")
        uscita = ("src", "document_output", "OperazioniProva.cpp")
        pannello = ("src", "agenda", "PannelloProva.cpp")
        testa = ('#include "foundation/TabXForm.h"\n#include "platform/IBDatabase.h"\n#include "platform/Paradox.h"\n'
                 '#include <QString>\n#include <QStringList>\n#include <QVariant>\nnamespace curavel {\n')
        riga = len(testa.splitlines()) + 1  # the planted function's line

        def finestra(corpo):
            return ('#include <QString>\n#include <QWidget>\n#include "platform/IBDatabase.h"\nnamespace curavel {\n'
                    'class PannelloProva : public QWidget {\npublic:\n' + corpo + '};\n} // namespace curavel\n')

        casi = [
            # hand ends: through a member pointer, a macro, and as SQL text, in any case or split
            *[(f"fine a mano {nome}", {dati: testa + codice + "}\n"},
               [f"src/agenda/OperazioniProva.cpp:{riga + codice.count(chr(10)) - 1}: fine di transazione scritta "
                f"a mano ({come})"])
              for nome, codice, come in [
                  ("per puntatore a membro",
                   "void f(TransazionePropria *t) { auto fine = &TransazionePropria::Commit; (t->*fine)(); }\n",
                   "Commit"),
                  ("per macro",
                   "#define CHIUDI(t) (t)->RollbackRetaining()\nvoid f(TransazionePropria *t) { CHIUDI(t); }\n",
                   "RollbackRetaining"),
                  ("COMMIT come SQL",
                   'void f(IBQuery &q) { q.SQL = {QStringLiteral("commit")}; q.ExecSQL(); }\n', '"COMMIT"'),
                  ("SET TRANSACTION spezzato",
                   'void f(IBQuery &q) { q.SQL = {"SET " "TRANSACTION SNAPSHOT"}; q.ExecSQL(); }\n',
                   '"SET TRANSACTION SNAPSHOT"'),
                  ("ROLLBACK del proprietario", 'void f(TransazionePropria &t) { t.Rollback(); }\n', "Rollback")]],
            # amounts of the archive made into a double, through Importo's converter or AsFloat
            *[(f"importo {nome}", {dati: testa + codice + "}\n"},
               [f"src/agenda/OperazioniProva.cpp:{riga}: [{come}] un importo letto da {di} diventa un double"])
              for nome, codice, come, di in [
                  ("colonna in una variabile",
                   "double f(IBQuery &q, const QString &c) { return q.FieldByName(c).Value().toDouble(); }\n",
                   "toDouble", "una colonna che il codice non nomina (può essere NUMERIC)"),
                  ("qvariant_cast",
                   'double f(IBQuery &q) { return qvariant_cast<double>(q.FieldByName("PREZZO1").Value()); }\n',
                   "qvariant_cast", "la colonna NUMERIC PREZZO1"),
                  ("value<double>",
                   'double f(IBQuery &q) { return q.FieldByName(QStringLiteral("PREZZO1")).Value().value<double>(); }\n',
                   "value<double>", "la colonna NUMERIC PREZZO1"),
                  ("valore tenuto in una variabile",
                   'double f(IBQuery &q) { const QVariant v = q.Fields(0).Value(); return v.toDouble(); }\n',
                   "toDouble", "una colonna che il codice non nomina (può essere NUMERIC)"),
                  ("AsFloat d'un NUMERIC",
                   'double f(IBQuery &q) { const IBField c = q.FieldByName("PREZZO1"); return c.AsFloat(); }\n',
                   "AsFloat", "la colonna NUMERIC PREZZO1"),
                  ("BCD di Paradox",
                   "double f(const QVariant &v, TipoCampoParadox t) { switch (t) { case TipoCampoParadox::BCD: "
                   "return v.toDouble(); default: return 0; } }\n", "toDouble", "un BCD di Paradox")]],
            # SQL a window builds in pieces, or keeps in a variable
            *[(f"SQL {nome}", {pannello: finestra(corpo)},
               ["src/agenda/PannelloProva.cpp: 1 testi SQL in una finestra non segnati"])
              for nome, corpo in [
                  ("aggiunto a una variabile",
                   '    QString q(QString s) const { s += "SELECT NOME FROM COLORI"; return s; }\n'),
                  ("colonna tra parentesi", '    QString c() const { return QStringLiteral("(CODICE) IN ("); }\n'),
                  ("exists", '    QString c() const { return QStringLiteral("EXISTS (SELECT 1 FROM COLORI"); }\n'),
                  ("calcolo", '    QString c() const { return QStringLiteral("DATA + 1 > :D"); }\n'),
                  ("segnaposti tenuti in una variabile",
                   '    QString c(const QString &colonna, const QString &valore) const\n'
                   '    {\n        const QString f = QStringLiteral("%1=\'%2\'");\n'
                   '        return f.arg(colonna, valore);\n    }\n')]],
            # the main archive's CLIENTI written through the caller's query, in a
            # function that reads the accounting archive through its own
            ("scrittura per una query ricevuta",
             {uscita: testa + "void f(IBQuery &q, TTabXForm *t, IBTransaction *tr)\n{\n    IBQuery c(nullptr, "
                              "t->IBDatabase5(), tr);\n    c.SQL = {QStringLiteral(\"SELECT CODICE FROM CLIENTI\")};\n"
                              "    q.SQL = {QStringLiteral(\"UPDATE CLIENTI SET NOTE=:NOTE\")};\n}\n}\n"},
             [f"src/document_output/OperazioniProva.cpp:{riga + 4}: UPDATE CLIENTI, tabella di patients"]),
            # the context's shared transaction or kept statement taken by a file
            # not listed, however reached; a window's query, transaction or
            # connection left public, through a base class too
            *[(f"consegna del contesto {nome}", {dati: testa + codice + "}\n"},
               [f"src/agenda/OperazioniProva.cpp:{riga}: {come} preso dal contesto"])
              for nome, codice, come in [
                  ("per chiamata", "void f(TTabXForm *t) { IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1()); }\n",
                   "IBTransaction1"),
                  ("per puntatore a membro",
                   "void f(TTabXForm *t) { auto p = &TTabXForm::TransazioneUser; (void)(t->*p)(); }\n",
                   "TransazioneUser"),
                  ("istruzione tenuta",
                   'void f(TTabXForm *t) { (void)t->IstruzioneTenuta("X", t->IBDatabase1(), nullptr); }\n',
                   "IstruzioneTenuta")]],
            # a transaction received made into its owner's type, so that it can be ended
            # a transaction received made into its owner's type, so that it can be ended (a
            # static_cast, or one in C, does not compile: the handle is a virtual base), or cast
            # down by a template to whatever type it is given
            *[(f"conversione al proprietario {nome}", {pannello: finestra(corpo)},
               ["src/agenda/PannelloProva.cpp:7: conversione a ", "dichiarandola TransazionePropria"])
              for nome, corpo in [
                  ("reinterpret_cast",
                   "    static TransazionePropria *p(IBTransaction *t) { return reinterpret_cast<TransazionePropria *>(t); }\n"),
                  ("dynamic_cast per riferimento",
                   "    static void p(IBTransaction &t) { (void)dynamic_cast<TransazionePropria &>(t); }\n"),
                  ("static_cast d'un modello",
                   "    template <typename T> static T *p(IBTransaction *t) { return static_cast<T *>(t); }\n"),
                  ("dynamic_cast d'un modello",
                   "    template <typename T> static T *p(IBTransaction *t) { return dynamic_cast<T *>(t); }\n")]],
            *[(f"membro pubblico {nome}", {pannello: finestra(corpo)},
               [f"src/agenda/PannelloProva.cpp:7: PannelloProva::{membro} pubblico"])
              for nome, corpo, membro in [
                  ("query", "    IBQuery *QueryProva = nullptr;\n", "QueryProva"),
                  ("transazione", "    IBTransaction *Transazione2 = nullptr;\n", "Transazione2"),
                  ("connessione per riferimento", "    IBDatabase &db;\n", "db"),
                  ("schiera di query", "    IBQuery *righe[2] = {};\n", "righe")]],
        ]
        for nome, file, attesi in casi:
            with self.subTest(nome):
                rc, err = self.esegui(lambda a: [nuovo_file(os.path.join(a, *f), testo) for f, testo in file.items()])
                self.assertEqual(rc, 1, err)
                for atteso in attesi:
                    self.assertIn(atteso, err)
        # the same done right passes: a savepoint and a message that name the
        # SQL words, an amount read as Importo, a float column as a double, a
        # double that says why, a text's number, the accounting archive's own
        # CLIENTI through its connection
        pulito = {
            dati: testa + 'void f(IBQuery &q) { q.SQL = {QStringLiteral("ROLLBACK TO SAVEPOINT P")}; q.ExecSQL(); }\n'
                          'QString m() { return QStringLiteral("Commit fallito"); }\n'
                          'Importo g(IBQuery &q) { return q.FieldByName("PREZZO1").AsImporto(); }\n'
                          'double h(IBQuery &q) { return q.FieldByName("NUMERO").AsFloat(); }\n'
                          'double i(IBQuery &q)\n{\n    // curavel-importi: consenti (a chart\'s axis)\n'
                          '    return q.Fields(0).Value().toDouble();\n}\n'
                          'double l(const QString &t) { return QVariant(t).toDouble(); }\n}\n',
            uscita: testa + "void f(TTabXForm *t)\n{\n    TransazionePropria tr(nullptr, t->IBDatabase5());\n"
                            "    IBQuery q(nullptr, t->IBDatabase5(), &tr);\n"
                            "    q.SQL = {QStringLiteral(\"UPDATE CLIENTI SET NOTE=:NOTE\")};\n}\n}\n",
            # a window's members private, a request's public: it hands a transaction on
            pannello: ('#include <QWidget>\n#include "platform/IBDatabase.h"\nnamespace curavel {\n'
                       'struct RichiestaProva {\n    IBTransaction *Transazione = nullptr;\n};\n'
                       'class PannelloProva : public QWidget {\npublic:\n    int Righe = 0;\n'
                       'private:\n    IBQuery *QueryProva = nullptr;\n};\n} // namespace curavel\n'),
        }
        rc, err = self.esegui(lambda a: [nuovo_file(os.path.join(a, *f), testo) for f, testo in pulito.items()])
        self.assertEqual(rc, 0, err)


if __name__ == "__main__":
    unittest.main()
