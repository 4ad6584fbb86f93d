// The export of a query's answer, driven as the user drives it: "&Esporta",
// the dialog filled and confirmed, the end message; each kind read back
// (text byte for byte, the archive table by SELECT, the workbook through a
// reader, the Paradox and dBase tables through their libraries), the older
// export after a failure, "Apri Excel" starting a program that records its
// argument, and the refusals.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <shapefil.h>

#include "../../patients/contabilita/Contabilita.h"
#include "Installazione.h"
#include "PartiQuery.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestraQuery.h"
#include "foundation/KitForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/EsportaQuery.h"
#include "query/MotoreQuery.h"
#include "query/ParametriQuery.h"
#include "query/QueryForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

QByteArray leggi(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "<manca>";
    return f.readAll();
}

// The cells of a workbook's sheets, a line a row and a tab between cells,
// as Python's zip and XML readers find them.
QString leggiCartella(const QString &file)
{
    static const char *lettore = R"(
import sys, zipfile, re, xml.etree.ElementTree as ET
ns = {'s': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
condivise = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('s:si', ns):
        condivise.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['s'])))
fogli = sorted((n for n in z.namelist() if re.match(r'xl/worksheets/sheet\d+\.xml$', n)),
               key=lambda n: int(re.findall(r'\d+', n)[0]))
righe = []
for n in fogli:
    righe.append('#' + n.split('/')[-1])
    for r in ET.fromstring(z.read(n)).iter('{%s}row' % ns['s']):
        celle = []
        for c in r.findall('s:c', ns):
            v = c.find('s:v', ns)
            testo = '' if v is None else v.text
            if c.get('t') == 's':
                testo = condivise[int(testo)]
            elif c.get('t') == 'inlineStr':
                testo = ''.join(t.text or '' for t in c.iter('{%s}t' % ns['s']))
            testo = re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), testo)
            celle.append(testo)
        righe.append('\t'.join(celle))
sys.stdout.write('\n'.join(righe))
)";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(lettore), file});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// What a Python program of Debian's own readers (dbfread, openpyxl) prints of `file`.
QString leggiConPython(const char *programma, const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(programma), file});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// A dBase table's fields (name, type, width) and records, a line each, as dbfread reads them.
QString leggiDBF(const QString &file)
{
    return leggiConPython(R"(
import sys
from dbfread import DBF
t = DBF(sys.argv[1], encoding='cp1252')
print(' '.join('%s:%s%d' % (f.name, f.type, f.length) for f in t.fields))
for r in t:
    print('\t'.join('' if v is None else v.isoformat() if hasattr(v, 'isoformat') else str(v) for v in r.values()))
)",
                          file);
}

// A workbook's cells with their number formats, as openpyxl reads them.
QString leggiXlsx(const QString &file)
{
    return leggiConPython(R"(
import sys
from openpyxl import load_workbook
for riga in load_workbook(sys.argv[1]).active.iter_rows():
    print('\t'.join('' if c.value is None else
                    (c.value.isoformat() if hasattr(c.value, 'isoformat') else str(c.value)) + '@' + c.number_format
                    for c in riga))
)",
                          file);
}

// The account's documents folder, which an export proposes (and makes), in
// the installation's folder `cartella`, not made yet.
QString documentiNellInstallazione(const QString &cartella)
{
    const QString documenti = cartella + "casa/Documenti";
    const QString config = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    QDir().mkpath(config);
    QFile dirs(config + "/user-dirs.dirs");
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documenti) + "\"\n");
    return documenti;
}

void clic(QPushButton *b)
{
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
}

// ---------------------------------------------------------------- Firebird window

class EsportaFirebird : public ConContesto {
protected:
    void SetUp() override
    {
        InstallaApritoriQuery();
        documentiNellInstallazione(inst.temp);
        inst.SQLArchivio("CREATE TABLE ESP (CODICE VARCHAR(6) NOT NULL PRIMARY KEY, RAGSOC VARCHAR(40), "
                         "PREZZO DOUBLE PRECISION, NOTE BLOB SUB_TYPE 1)");
        inst.SQLArchivio("INSERT INTO ESP VALUES ('000012', 'ALFA', 1234.5, 'prima riga;' || ASCII_CHAR(13) || "
                         "ASCII_CHAR(10) || 'seconda')");
        inst.SQLArchivio("INSERT INTO ESP VALUES ('000013', 'D´AMICO àè €', 0, NULL)");
        ApriContesto();
        cartella = inst.temp + "EXPORT/";
        QDir().mkpath(cartella);
    }
    void TearDown() override
    {
        GestoreQueryGriglia() = nullptr;
        FinestraQuery() = nullptr;
        ConContesto::TearDown();
    }
    QString cartella;

    void apri(const std::function<void(TIBLQueryForm &)> &azione, int utente = 0, const QString &tabella = "ESP")
    {
        bool aperta = false;
        copione->Modale("IBLQueryForm", [&](QDialog *d) {
            aperta = true;
            auto *f = static_cast<TIBLQueryForm *>(d);
            f->show();
            azione(*f);
            return mrOk;
        });
        TTabXForm *t = dm->TabX();
        ApriQueryIBConnessione(tabella, t->IBTransaction1(), t->IBDatabase1(), inst.bin, inst.temp, inst.ditta, false,
                               {}, utente);
        EXPECT_TRUE(aperta);
        VerificaCopione();
    }

    // The export dialog as the user fills it; `prima` may tick boxes and
    // must leave the dialog to the button it names.
    static void dialogo(CopioneDialoghi &c, const std::function<QPushButton *(TQIBEspForm &)> &compila)
    {
        c.Modale("QIBEspForm", [compila](QDialog *d) {
            auto *e = static_cast<TQIBEspForm *>(d);
            e->show();
            QPushButton *b = compila(*e);
            if (b)
                b->click();
            return e->Esito;
        });
    }

    // The text export into `nome` of the export folder, its dialog filled by
    // `compila` first; `avviso` what its end message tells besides the end.
    void esportaTesto(TIBLQueryForm &f, const QString &nome, const std::function<void(TQIBEspForm &)> &compila,
                      const QString &avviso)
    {
        dialogo(*copione, [&](TQIBEspForm &e) {
            compila(e);
            e.EditNomeFile->setText(nome);
            e.EditDirectory->setText(cartella);
            return e.OKButton;
        });
        copione->Messaggio(MsgFineEsportazione(MsgExportFileTerminato, cartella + nome) + avviso);
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        VerificaCopione();
    }

    void esegui(TIBLQueryForm &f)
    {
        clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(f.RispostaAperta());
    }
};

// The text format, separated and fixed, with and without the header; the
// answer's amounts of kind 1 and 2; memos whole or cut; code page 1252, CR LF.
TEST_F(EsportaFirebird, FileDiTesto)
{
    struct Caso {
        const char *nome;
        bool fissa, noIntestazioni, memo;
        QString tag;
        int modo; // formatting kind of PREZZO
        QByteArray atteso;
        QString avviso; // what the end message tells of the values changed
    };
    // the memo "prima riga;" CR LF "seconda": cut, or whole with its ";" made ","
    const QString tagliato = "\r\n\r\nAttenzione:\r\nMemo troncati alla larghezza della colonna (\"Esporta campi memo "
                             "estesi\" non scelto): 1, nelle colonne NOTE (1)";
    const QString virgola = "\r\nMemo con \";\" scritti come \",\": 1, nelle colonne NOTE (1)";
    const QByteArray dAmico = QByteArray("D\xb4"
                                         "AMICO \xe0\xe8 \x80");
    auto pad = [](const QByteArray &t, int n) { return t + QByteArray(n - t.size(), ' '); };
    const std::vector<Caso> casi = {
        {"separato",
         false,
         false,
         false,
         {},
         0,
         "CODICE;RAGSOC;PREZZO;NOTE\r\n000012;ALFA;1234,5;prima riga\r\n000013;" + dAmico + ";0;\r\n",
         tagliato},
        {"importo, senza intestazioni",
         false,
         true,
         false,
         {},
         1,
         "000012;ALFA;  1.234,50;prima riga\r\n000013;" + dAmico + ";;\r\n",
         tagliato},
        {"intero, memo estesi con tag", false, false, true, "<BR>", 2,
         "CODICE;RAGSOC;PREZZO;NOTE\r\n000012;ALFA;     1.235;prima riga,<BR>seconda\r\n000013;" + dAmico + ";;\r\n",
         "\r\n\r\nAttenzione:" + virgola},
        {"memo estesi senza tag",
         false,
         true,
         true,
         {},
         0,
         "000012;ALFA;1234,5;prima riga,\r\nseconda\r\n000013;" + dAmico + ";0;\r\n",
         "\r\n\r\nAttenzione:\r\nMemo con ritorni a capo lasciati nel file: la riga continua sulle righe "
         "seguenti: 1, nelle colonne NOTE (1)" +
             virgola},
        {"lunghezza fissa",
         true,
         false,
         false,
         {},
         1,
         "CODICE|" + pad("RAGSOC", 40) + "|PREZZO    |NOTE      \r\n000012|" + pad("ALFA", 40) +
             "|  1.234,50|prima riga\r\n000013|" + pad(dAmico, 40) + "|          |          \r\n",
         tagliato},
    };
    apri([&](TIBLQueryForm &f) {
        esegui(f);
        for (const Caso &c : casi) {
            SCOPED_TRACE(c.nome);
            const int prezzo = f.IndiceCampoRisposta("PREZZO");
            Parte<QTableView>(f, "DBGrid2")
                ->setCurrentIndex(Parte<QTableView>(f, "DBGrid2")->model()->index(0, prezzo));
            while (f.RaggruppamentoCampo(prezzo) != c.modo)
                QTest::keyClick(Parte<QTableView>(f, "DBGrid2"), Qt::Key_F5);
            const QString nome = QString("T%1.TXT").arg(&c - casi.data());
            esportaTesto(
                f, nome,
                [&](TQIBEspForm &e) {
                    EXPECT_EQ(e.windowTitle(), "Esporta - Ditta: " + inst.ditta);
                    EXPECT_EQ(e.EditNomeFile->text(), "ESP.TXT");
                    EXPECT_EQ(e.EditSeparatore->text(), ";");
                    EXPECT_EQ(e.RadioGroupTipo->ItemIndex(), 0);
                    e.CheckLunghezzaFissa->setChecked(c.fissa);
                    EXPECT_EQ(e.EditSeparatore->text(), c.fissa ? "|" : ";");
                    e.CheckNoIntestazioni->setChecked(c.noIntestazioni);
                    e.CheckMemoEstesi->setChecked(c.memo);
                    EXPECT_EQ(e.CheckRTFInChiaro->isVisibleTo(&e), c.memo);
                    e.EditTag->setText(c.tag);
                },
                c.avviso);
            EXPECT_EQ(leggi(cartella + nome), c.atteso);
            EXPECT_FALSE(f.Stato().AttivazioneSospesa);
        }
    });
    // the choices of the dialog are kept in the query INI of the company
    IniFile ini(PercorsoLocale(IniQueryPredefinito));
    EXPECT_EQ(ini.ReadString(inst.ditta, "StampaMemoEstesi"), "No");
    EXPECT_TRUE(ini.SectionExists(inst.ditta));
}

// A number, a date or a time is written whole in both text formats (the
// fixed one widens its column to the widest value); a character code page
// 1252 lacks is written as byte 0x1A, and the end of the export says so.
TEST_F(EsportaFirebird, NumeriDateEOreMaiTroncati)
{
    inst.SQLArchivio("CREATE TABLE NUM (ID INTEGER NOT NULL PRIMARY KEY, VALORE DOUBLE PRECISION, ISTANTE TIMESTAMP, "
                     "GIORNO DATE, ORA TIME, NOME VARCHAR(5))");
    inst.SQLArchivio("INSERT INTO NUM VALUES (1, 123456789.123, '2099-12-31 23:59:59', '2099-12-31', '23:59:59', "
                     "'Ωmega')");
    inst.SQLArchivio("INSERT INTO NUM VALUES (2, 1.5, '2024-02-29 08:05:00', '1900-01-01', '00:00:01', 'abc')");
    auto pad = [](const QByteArray &t, int n) { return t + QByteArray(n - t.size(), ' '); };
    struct Caso {
        const char *nome;
        bool fissa;
        QByteArray atteso;
    };
    const std::vector<Caso> casi = {
        {"separato", false,
         "ID;VALORE;ISTANTE;GIORNO;ORA;NOME\r\n"
         "1;123456789,123;31/12/2099 23:59:59;31/12/2099;23:59:59;\x1a"
         "mega\r\n"
         "2;1,5;29/02/2024 08:05:00;01/01/1900;00:00:01;abc\r\n"},
        {"lunghezza fissa", true,
         pad("ID", 11) + "|" + pad("VALORE", 13) + "|" + pad("ISTANTE", 19) + "|GIORNO    |ORA       |NOME \r\n" +
             pad("1", 11) + "|123456789,123|31/12/2099 23:59:59|31/12/2099|23:59:59  |\x1a" + "mega\r\n" +
             pad("2", 11) + "|" + pad("1,5", 13) + "|29/02/2024 08:05:00|01/01/1900|00:00:01  |abc  \r\n"},
    };
    apri(
        [&](TIBLQueryForm &f) {
            esegui(f);
            for (const Caso &c : casi) {
                SCOPED_TRACE(c.nome);
                const QString nome = QString("N%1.TXT").arg(&c - casi.data());
                dialogo(*copione, [&](TQIBEspForm &e) {
                    e.EditNomeFile->setText(nome);
                    e.EditDirectory->setText(cartella);
                    e.CheckLunghezzaFissa->setChecked(c.fissa);
                    return e.OKButton;
                });
                copione->Messaggio(MsgFineEsportazione(MsgExportFileTerminato, cartella + nome) +
                                   "\r\n\r\nAttenzione:\r\nValori con caratteri che la code page 1252 non ha, "
                                   "scritti come byte 0x1A: 1, nelle colonne NOME (1)");
                clic(Parte<QPushButton>(f, "ButtonEsporta"));
                VerificaCopione();
                EXPECT_EQ(leggi(cartella + nome), c.atteso);
            }
        },
        0, "NUM");
}

// RTF memos made plain before they are written.
TEST_F(EsportaFirebird, MemoRTFInChiaro)
{
    struct Caso {
        const char *rtf;
        QString atteso;
    };
    const std::vector<Caso> casi = {
        {R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}\f0\fs20 Referto: D´Amico\par citt\'e0 \b ok\b0\par})",
         "Referto: D'Amico\r\ncittà ok"},
        {R"({\rtf1\ansi{\*\generator Msftedit;}\uc1 caff\u232?\tab fine})", "caffè\tfine"},
        {"testo semplice", "testo semplice"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(EsportaRTFInChiaro(QString::fromUtf8(c.rtf)), c.atteso) << c.rtf;

    inst.SQLArchivio("UPDATE ESP SET NOTE = '{\\rtf1\\ansi uno\\par due; tre}' WHERE CODICE = '000012'");
    apri([&](TIBLQueryForm &f) {
        esegui(f);
        dialogo(*copione, [&](TQIBEspForm &e) {
            e.EditNomeFile->setText("RTF.TXT");
            e.EditDirectory->setText(cartella);
            e.CheckNoIntestazioni->setChecked(true);
            e.CheckMemoEstesi->setChecked(true);
            e.CheckRTFInChiaro->setChecked(true);
            e.EditTag->setText("|");
            return e.OKButton;
        });
        copione->Messaggio(MsgFineEsportazione(MsgExportFileTerminato, cartella + "RTF.TXT") +
                           "\r\n\r\nAttenzione:\r\nMemo con \";\" scritti come \",\": 1, nelle colonne NOTE (1)");
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
    });
    EXPECT_TRUE(leggi(cartella + "RTF.TXT").startsWith("000012;ALFA;1234,5;uno|due, tre\r\n"));
}

// A long answer is written whole and in its order both when the window has
// read only its first rows and when it has read it to its end.
TEST_F(EsportaFirebird, RispostaLungaLettaInParteOTutta)
{
    inst.SQLArchivio("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 1100) DO BEGIN "
                     "INSERT INTO ESP (CODICE, RAGSOC) VALUES (LPAD(:I, 6, '0'), 'R' || :I); I = I + 1; END END");
    // a line break inside a text becomes blanks; its trailing blanks go
    inst.SQLArchivio(
        "UPDATE ESP SET RAGSOC = 'A' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'B  ' WHERE CODICE = '000100'");
    QByteArray atteso = "CODICE;RAGSOC;PREZZO;NOTE\r\n000012;ALFA;1234,5;prima riga\r\n000013;D\xb4"
                        "AMICO \xe0\xe8 \x80;0;\r\n000100;A  B;;\r\n";
    for (int i = 101; i < 1100; ++i)
        atteso += QByteArray::number(i).rightJustified(6, '0') + ";R" + QByteArray::number(i) + ";;\r\n";
    apri([&](TIBLQueryForm &f) {
        esegui(f);
        auto *motore = dynamic_cast<TIBFQuerForm *>(f.Motore());
        ASSERT_TRUE(motore);
        for (const char *nome : {"PARTE.TXT", "TUTTA.TXT"}) {
            SCOPED_TRACE(nome);
            if (QByteArray(nome) == "TUTTA.TXT") {
                EXPECT_EQ(f.ContaRisposta(), 1002);
                EXPECT_EQ(motore->RigheTutteLette(), 1002);
            } else {
                EXPECT_EQ(motore->RigheTutteLette(), std::nullopt);
            }
            dialogo(*copione, [&](TQIBEspForm &e) {
                e.EditNomeFile->setText(nome);
                e.EditDirectory->setText(cartella);
                return e.OKButton;
            });
            copione->Messaggio(MsgFineEsportazione(MsgExportFileTerminato, cartella + nome) +
                               "\r\n\r\nAttenzione:\r\nMemo troncati alla larghezza della colonna (\"Esporta campi "
                               "memo estesi\" non scelto): 1, nelle colonne NOTE (1)\r\nValori con ritorni a capo, "
                               "scritti come spazi: 1, nelle colonne RAGSOC (1)");
            clic(Parte<QPushButton>(f, "ButtonEsporta"));
            VerificaCopione();
            EXPECT_EQ(leggi(cartella + nome), atteso);
        }
    });
}

// "Tabella Interbase": the answer copied by one INSERT ... SELECT into a new
// table of the archive; a table that exists or a name that is not one is
// refused with its message, and the older export asks again.
TEST_F(EsportaFirebird, TabellaDellArchivio)
{
    apri([&](TIBLQueryForm &f) {
        esegui(f);
        dialogo(*copione, [&](TQIBEspForm &e) {
            e.RadioGroupTipo->Voce(1)->click();
            EXPECT_EQ(e.EditNomeFile->text(), "EXPORT");
            EXPECT_EQ(e.ButtonNomeFile->text(), "Nome Tabella");
            EXPECT_FALSE(e.EditDirectory->isVisible());
            EXPECT_FALSE(e.EditSeparatore->isVisible());
            e.EditNomeFile->setText("copia_1");
            return e.OKButton;
        });
        copione->Messaggio(MsgExportIBTerminato);
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        VerificaCopione();

        for (const QString &nome : {QString("ESP"), QString("A\";DROP TABLE ESP;--"), QString("x y")}) {
            SCOPED_TRACE(nome.toStdString());
            dialogo(*copione, [&](TQIBEspForm &e) {
                e.RadioGroupTipo->Voce(1)->click();
                e.EditNomeFile->setText(nome);
                return e.OKButton;
            });
            copione->MessaggioCon(nome == "ESP" ? MsgTabellaEsistente : MsgNomeTabellaNonValido);
            // the older export: the dialog again, cancelled
            dialogo(*copione, [&](TQIBEspForm &e) {
                EXPECT_EQ(e.RadioGroupTipo->ItemIndex(), 0);
                return e.CancelButton;
            });
            clic(Parte<QPushButton>(f, "ButtonEsporta"));
            VerificaCopione();
        }
    });
    const auto righe = LeggiRighe(inst.archivio, "SELECT CODICE, RAGSOC, PREZZO, NOTE FROM COPIA_1 ORDER BY CODICE");
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0][0].toString(), "000012");
    EXPECT_EQ(righe[1][1].toString(), "D´AMICO àè €");
    EXPECT_DOUBLE_EQ(righe[0][2].toDouble(), 1234.5);
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM ESP"), 2);
}

// The answer's statement holds the user's conditions and never runs where it
// could write: a statement only copied (never run, so never checked) that
// would move a generator is refused by the copy to a table, and the archive
// is left as it was.
TEST_F(EsportaFirebird, TabellaDellArchivioNonEseguiLaCondizioneInScrittura)
{
    inst.SQLArchivio("CREATE GENERATOR GEN_QPROVA");
    apri([&](TIBLQueryForm &f) {
        esegui(f);
        ASSERT_TRUE(f.Griglia().ImpostaCondizione(f.Griglia().IndiceDiNome("CODICE"),
                                                  "(CODICE = Q'{'}' OR CAST(GEN_ID(GEN_QPROVA, 1) AS VARCHAR(10)) = "
                                                  "'x' OR Q'{'}' = '')"));
        copione->Modale("IBFQuerForm", [](QDialog *) { return mrCancel; });
        Parte<QAction>(f, "CopiaSqlnelclipboard1")->trigger();
        VerificaCopione();
        dialogo(*copione, [&](TQIBEspForm &e) {
            e.RadioGroupTipo->Voce(1)->click();
            e.EditNomeFile->setText("COPIA_2");
            return e.OKButton;
        });
        copione->Messaggio(MsgGeneratoreQuery);
        dialogo(*copione, [&](TQIBEspForm &e) { return e.CancelButton; });
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        VerificaCopione();
    });
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT GEN_ID(GEN_QPROVA, 0) FROM RDB$DATABASE").toLongLong(), 0);
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'COPIA_2'"), 0);
}

// "Excel" and "Excel X": the workbook read back; "Apri Excel" starts the
// configured program with the file as its one argument; without a program
// the dialog says so and stays.
TEST_F(EsportaFirebird, CartellaDiLavoroEApriExcel)
{
    const QString registro = inst.temp + "aperto.txt";
    const QString programma = inst.temp + "foglio.sh";
    {
        QFile p(programma);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write(QString("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(registro).toUtf8());
        p.close();
        p.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    apri([&](TIBLQueryForm &f) {
        esegui(f);
        for (int tipo : {2, 3}) {
            SCOPED_TRACE(tipo);
            dialogo(*copione, [&](TQIBEspForm &e) {
                e.EditDirectory->setText(cartella);
                e.RadioGroupTipo->Voce(tipo)->click();
                // both kinds write an Office Open XML workbook: its name says so
                EXPECT_EQ(e.EditNomeFile->text(), "ESP.xlsx");
                EXPECT_FALSE(e.EditSeparatore->isVisible());
                return e.OKButton;
            });
            const QString file = cartella + "ESP.xlsx";
            copione->Messaggio("EXPORT SU FILE EXCEL TERMINATO !!!\r\n" + file);
            clic(Parte<QPushButton>(f, "ButtonEsporta"));
            VerificaCopione();
            EXPECT_EQ(leggiCartella(file), "#sheet1.xml\nCODICE\tRAGSOC\tPREZZO\tNOTE\n"
                                           "000012\tALFA\t1234.5\tprima riga;\r\nseconda\n"
                                           "000013\tD´AMICO àè €\t0");
        }
        // no program: the dialog stays; then one is chosen
        dialogo(*copione, [&](TQIBEspForm &e) {
            e.EditDirectory->setText(cartella);
            e.EditNomeFile->setText("APRI.TXT");
            e.EditEseguibileExcel->clear();
            copione->Messaggio(MsgImpostareExcel);
            e.ButtonApriExcel->click();
            EXPECT_TRUE(e.isVisible());
            e.EditEseguibileExcel->setText(programma);
            // "Apri Excel" shows no end message, but never leaves a change untold
            copione->Messaggio(MsgFineEsportazione(MsgExportFileTerminato, cartella + "APRI.TXT") +
                               "\r\n\r\nAttenzione:\r\nMemo troncati alla larghezza della colonna (\"Esporta campi "
                               "memo estesi\" non scelto): 1, nelle colonne NOTE (1)");
            return e.ButtonApriExcel;
        });
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        VerificaCopione();
    });
    // the program runs on its own: what it wrote is judged below
    (void)QTest::qWaitFor([&] { return QFile::exists(registro); }, 5000);
    EXPECT_EQ(leggi(registro), (cartella + "APRI.TXT|").toUtf8());
    EXPECT_TRUE(QFile::exists(cartella + "APRI.TXT"));
    EXPECT_EQ(IniFile(PercorsoLocale(IniQueryPredefinito)).ReadString(inst.ditta, "Programma riferimento Excel"),
              programma);
}

// A workbook is written under the extension of what it holds, whatever the
// name typed; the end message says where it went.
TEST_F(EsportaFirebird, CartellaSempreXlsx)
{
    struct Caso {
        const char *digitato, *scritto;
    };
    const std::vector<Caso> casi = {
        {"ESP.xls", "ESP.xlsx"},         {"EXPORT.XLS", "EXPORT.XLSX"}, {"Dati.Xls", "Dati.xlsx"},
        {"EXPORT.DBF", "EXPORT.XLSX"},   {"elenco", "elenco.xlsx"},     {"elenco.xlsx", "elenco.xlsx"},
        {"v1.2/dati", "v1.2/dati.xlsx"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(NomeFileXlsx(c.digitato), c.scritto) << c.digitato;

    apri([&](TIBLQueryForm &f) {
        esegui(f);
        for (int tipo : {2, 3}) {
            SCOPED_TRACE(tipo);
            const QString nome = QStringLiteral("ELENCO%1.xls").arg(tipo);
            dialogo(*copione, [&](TQIBEspForm &e) {
                e.EditDirectory->setText(cartella);
                e.RadioGroupTipo->Voce(tipo)->click();
                e.EditNomeFile->setText(nome);
                return e.OKButton;
            });
            copione->Messaggio(MsgFineEsportazione(MsgExportExcelTerminato, cartella + nome + "x"));
            clic(Parte<QPushButton>(f, "ButtonEsporta"));
            VerificaCopione();
            EXPECT_FALSE(QFileInfo::exists(cartella + nome));
            EXPECT_TRUE(leggiCartella(cartella + nome + "x").startsWith("#sheet1.xml\nCODICE\tRAGSOC"));
        }
    });
}

// Values of the archive a workbook cell cannot hold as they are, and a
// time's fraction in the text format: the workbook writes them as text and
// the end message names them, read back by openpyxl and Python's csv.
TEST_F(EsportaFirebird, ValoriCheLaCellaNonTieneScrittiComeTesto)
{
    inst.SQLArchivio("CREATE TABLE OSTILE (ID INTEGER NOT NULL PRIMARY KEY, GRANDE BIGINT, IMPORTO NUMERIC(18,4), "
                     "GIORNO DATE, ORA TIME, NOTE BLOB SUB_TYPE 1, NOME VARCHAR(5))");
    inst.SQLArchivio("INSERT INTO OSTILE VALUES (1, 9007199254740993, 12345678901234.5678, '1899-12-31', "
                     "'23:59:59.999', 'a;b', 'x😀y')");
    inst.SQLArchivio("INSERT INTO OSTILE VALUES (2, 123456789012345, 1234.5, '0001-01-01', '08:00:00', NULL, 'abc')");
    inst.SQLArchivio("INSERT INTO OSTILE VALUES (3, -5, -0.0001, '1900-03-01', NULL, NULL, NULL)");
    const QString nota = "\r\n\r\nAttenzione:";
    apri(
        [&](TIBLQueryForm &f) {
            esegui(f);
            dialogo(*copione, [&](TQIBEspForm &e) {
                e.EditDirectory->setText(cartella);
                e.RadioGroupTipo->Voce(3)->click();
                e.EditNomeFile->setText("OSTILE.xlsx");
                return e.OKButton;
            });
            copione->Messaggio(MsgFineEsportazione(MsgExportExcelTerminato, cartella + "OSTILE.xlsx") + nota +
                               "\r\nNumeri che una cella numerica non tiene esattamente, scritti come testo: 2, nelle "
                               "colonne GRANDE (1), IMPORTO (1)"
                               "\r\nDate che una cella data non tiene (prima del 1900), scritte come testo: 2, nelle "
                               "colonne GIORNO (2)");
            clic(Parte<QPushButton>(f, "ButtonEsporta"));
            VerificaCopione();

            dialogo(*copione, [&](TQIBEspForm &e) {
                e.EditDirectory->setText(cartella);
                e.EditNomeFile->setText("OSTILE.TXT");
                e.EditSeparatore->setText(",");
                return e.OKButton;
            });
            copione->Messaggio(MsgFineEsportazione(MsgExportFileTerminato, cartella + "OSTILE.TXT") + nota +
                               "\r\nValori con caratteri che la code page 1252 non ha, scritti come byte 0x1A: 1, "
                               "nelle colonne NOME (1)"
                               "\r\nValori con il separatore, non tra virgolette: la loro riga ha una colonna in più: "
                               "3, nelle colonne IMPORTO (3)"
                               "\r\nOrari con frazioni di secondo, scritti senza: 1, nelle colonne ORA (1)");
            clic(Parte<QPushButton>(f, "ButtonEsporta"));
            VerificaCopione();

            // fixed width: the emoji is one byte 0x1A, and its row as long as the others
            dialogo(*copione, [&](TQIBEspForm &e) {
                e.EditDirectory->setText(cartella);
                e.EditNomeFile->setText("FISSA.TXT");
                e.CheckLunghezzaFissa->setChecked(true);
                return e.OKButton;
            });
            copione->Messaggio(MsgFineEsportazione(MsgExportFileTerminato, cartella + "FISSA.TXT") + nota +
                               "\r\nValori con caratteri che la code page 1252 non ha, scritti come byte 0x1A: 1, "
                               "nelle colonne NOME (1)"
                               "\r\nOrari con frazioni di secondo, scritti senza: 1, nelle colonne ORA (1)");
            clic(Parte<QPushButton>(f, "ButtonEsporta"));
            VerificaCopione();
        },
        0, "OSTILE");
    const QList<QByteArray> linee = leggi(cartella + "FISSA.TXT").split('\n');
    ASSERT_EQ(linee.size(), 5);
    EXPECT_TRUE(linee[1].endsWith("|x\x1ay  \r")) << linee[1].toStdString();
    for (const QByteArray &l : linee.mid(1, 3))
        EXPECT_EQ(l.size(), linee[0].size()) << l.toStdString();
    EXPECT_EQ(leggiConPython(R"(
import sys
from openpyxl import load_workbook
for r in load_workbook(sys.argv[1]).active.iter_rows(min_row=2):
    print(' '.join(repr(c.value) for c in r))
)",
                             cartella + "OSTILE.xlsx"),
              "1 '9007199254740993' '12345678901234.5678' '31/12/1899' datetime.time(23, 59, 59, 999000) 'a;b' "
              "'x😀y'\n"
              "2 123456789012345 1234.5 '01/01/0001' datetime.time(8, 0) None 'abc'\n"
              "3 -5 -0.0001 datetime.datetime(1900, 3, 1, 0, 0) None None None\n");
    EXPECT_EQ(leggiConPython(R"(
import sys, csv
print(' '.join(str(len(r)) for r in csv.reader(open(sys.argv[1], encoding='cp1252', newline=''))))
)",
                             cartella + "OSTILE.TXT"),
              "7 8 8 8\n");
}

// No export folder configured: both dialogs propose the user's documents
// folder, never an empty one, nor the clinic's temporary or bin folder, which
// every account shares.
TEST_F(EsportaFirebird, CartellaPropostaSenzaImpostazioni)
{
    // a new account's documents folder, not made yet: proposed, it is made
    const QString nuova = documentiNellInstallazione(inst.temp);
    const QString documenti = ConSeparatore(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    ASSERT_EQ(documenti, nuova + "/");
    ASSERT_FALSE(QFileInfo::exists(nuova));
    EXPECT_EQ(CartellaEsportaProposta({}), documenti);
    EXPECT_TRUE(QFileInfo(nuova).isDir());
    EXPECT_EQ(CartellaEsportaProposta(cartella), cartella);
    ASSERT_TRUE(ScriviIniQuery(
        inst.ditta, {{IniQuery::DirectoryTabelleTemporanee, inst.temp}, {IniQuery::DirectoryBin, inst.bin}}));
    apri([&](TIBLQueryForm &f) {
        esegui(f);
        dialogo(*copione, [&](TQIBEspForm &e) {
            EXPECT_EQ(e.EditDirectory->text(), documenti);
            return e.CancelButton;
        });
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        VerificaCopione();
    });
    TQEsportaForm paradox(nullptr, inst.ditta, "ESPPX.DB");
    EXPECT_EQ(paradox.EditDirectory->text(), documenti);
}

// The window with a context of its own keeps the keys as company parameters.
TEST_F(EsportaFirebird, ChiaviNeiParametriDellaDitta)
{
    inst.Parametro(1, "Directory export Query", cartella);
    inst.Parametro(1, "StampaMemoEstesi", "Si");
    apri(
        [&](TIBLQueryForm &f) {
            esegui(f);
            dialogo(*copione, [&](TQIBEspForm &e) {
                EXPECT_EQ(e.EditDirectory->text(), cartella);
                EXPECT_TRUE(e.CheckMemoEstesi->isChecked());
                e.EditTag->setText("##");
                return e.CancelButton;
            });
            clic(Parte<QPushButton>(f, "ButtonEsporta"));
            VerificaCopione();
            dialogo(*copione, [&](TQIBEspForm &e) {
                e.EditTag->setText("##");
                return e.OKButton;
            });
            copione->Messaggio(MsgFineEsportazione(MsgExportFileTerminato, cartella + "ESP.TXT") +
                               "\r\n\r\nAttenzione:\r\nMemo con \";\" scritti come \",\": 1, nelle colonne NOTE (1)");
            clic(Parte<QPushButton>(f, "ButtonEsporta"));
        },
        1);
    EXPECT_EQ(
        LeggiValore(inst.path("user/user.fdb"), "SELECT VALORE FROM TABPLIMBAR WHERE PARAMETRO = 'StampaMemoEstesiTag'")
            .toString(),
        "##");
    EXPECT_TRUE(IniFile(PercorsoLocale(IniQueryPredefinito)).ReadString(inst.ditta, "StampaMemoEstesiTag").isEmpty());
    EXPECT_TRUE(QFile::exists(cartella + "ESP.TXT"));
}

// A folder that does not exist: the first OK says which file could not be
// made and why, and only then the older export asks again; its own failure
// is told the same way. Neither leaves a file or a folder.
TEST_F(EsportaFirebird, CartellaMancanteERipiego)
{
    const QString manca = inst.temp + "NON/ESISTE/";
    const QString perche =
        "Impossibile creare il file " + manca + "ESP.TXT: la cartella " + inst.temp + "NON/ESISTE non esiste";
    apri([&](TIBLQueryForm &f) {
        esegui(f);
        dialogo(*copione, [&](TQIBEspForm &e) {
            e.EditDirectory->setText(manca);
            return e.OKButton;
        });
        copione->Messaggio(MsgEsportazioneNonRiuscita + "\r\n" + perche + "\r\n\r\n" + MsgSegueEsportazioneGriglia);
        // the older export over the answer grid, into a folder that exists
        dialogo(*copione, [&](TQIBEspForm &e) {
            e.EditDirectory->setText(cartella);
            e.EditNomeFile->setText("VECCHIO.TXT");
            return e.OKButton;
        });
        copione->Messaggio("EXPORT SU FILE TERMINATO !!!\r\n" + cartella + "VECCHIO.TXT");
        Parte<QTableView>(f, "DBGrid2")->setColumnHidden(f.IndiceCampoRisposta("NOTE"), true);
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        VerificaCopione();
        EXPECT_FALSE(QFileInfo::exists(manca));
        // the answer grid's visible columns; the separator stays after the last visible one
        EXPECT_EQ(leggi(cartella + "VECCHIO.TXT"), "CODICE;RAGSOC;PREZZO;\r\n000012;ALFA;1234,5;\r\n000013;D\xb4"
                                                   "AMICO \xe0\xe8 \x80;0;\r\n");

        dialogo(*copione, [&](TQIBEspForm &e) {
            e.EditDirectory->setText(manca);
            return e.OKButton;
        });
        copione->Messaggio(MsgEsportazioneNonRiuscita + "\r\n" + perche + "\r\n\r\n" + MsgSegueEsportazioneGriglia);
        dialogo(*copione, [&](TQIBEspForm &e) {
            e.EditDirectory->setText(manca);
            return e.OKButton;
        });
        copione->Messaggio(MsgEsportazioneNonRiuscita + "\r\n" + perche);
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        VerificaCopione();
        EXPECT_FALSE(QFileInfo::exists(manca));
    });
}

// Every kind of the Firebird window writes where its end message says: a
// folder typed without its final separator is the folder, never the start of
// the file's name; into a folder that does not exist the workbook says which
// file and why.
TEST_F(EsportaFirebird, CartellaSenzaSeparatoreOMancante)
{
    const QString senza = inst.temp + "CARTELLA";
    QDir().mkpath(senza);
    const QString manca = inst.temp + "MANCA/";
    apri([&](TIBLQueryForm &f) {
        esegui(f);
        for (int tipo : {0, 3}) {
            SCOPED_TRACE(tipo);
            const QString nome = tipo == 0 ? "SENZA.CSV" : "SENZA.xlsx";
            dialogo(*copione, [&](TQIBEspForm &e) {
                e.RadioGroupTipo->Voce(tipo)->click();
                e.EditDirectory->setText(senza);
                e.EditNomeFile->setText(nome);
                return e.OKButton;
            });
            copione->MessaggioCon((tipo == 0 ? MsgExportFileTerminato : MsgExportExcelTerminato) + "\r\n" + senza +
                                  "/" + nome);
            clic(Parte<QPushButton>(f, "ButtonEsporta"));
            VerificaCopione();
            EXPECT_TRUE(QFileInfo::exists(senza + "/" + nome));
            EXPECT_FALSE(QFileInfo::exists(senza + nome));
        }
        EXPECT_TRUE(leggiCartella(senza + "/SENZA.xlsx").startsWith("#sheet1.xml\nCODICE\tRAGSOC"));

        dialogo(*copione, [&](TQIBEspForm &e) {
            e.RadioGroupTipo->Voce(3)->click();
            e.EditDirectory->setText(manca);
            return e.OKButton;
        });
        copione->Messaggio(MsgExportExcelErrore + "\r\nImpossibile creare il file " + manca + "ESP.xlsx: la cartella " +
                           inst.temp + "MANCA non esiste");
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        VerificaCopione();
        EXPECT_FALSE(QFileInfo::exists(manca));
    });
}

// Text values a reader would take otherwise: a value of blanks only is
// written whole; a value holding a quote, written unquoted as the format
// says, is told by column; a decomposed accent is written as the code page's
// one byte, never as 0x1A. Read back by Python's csv and byte by byte.
TEST_F(EsportaFirebird, ValoriOstiliDelTesto)
{
    inst.SQLArchivio("CREATE TABLE TESTI (ID INTEGER NOT NULL PRIMARY KEY, TESTO VARCHAR(30), ALTRO VARCHAR(4))");
    inst.SQLArchivio("INSERT INTO TESTI VALUES (1, '   ', 'a')");
    inst.SQLArchivio(QString::fromUtf8("INSERT INTO TESTI VALUES (2, 'cafe\u0301 Citta\u0300', 'b')"));
    inst.SQLArchivio("INSERT INTO TESTI VALUES (3, '\"Mario\" Rossi', 'c')");
    inst.SQLArchivio("INSERT INTO TESTI VALUES (4, '\"inizio senza fine', 'd')");
    inst.SQLArchivio("INSERT INTO TESTI VALUES (5, 'ultima', 'e')");
    apri(
        [&](TIBLQueryForm &f) {
            esegui(f);
            for (bool fissa : {false, true}) {
                SCOPED_TRACE(fissa);
                const QString nome = fissa ? "FISSA.TXT" : "TESTI.TXT";
                dialogo(*copione, [&](TQIBEspForm &e) {
                    e.EditDirectory->setText(cartella);
                    e.EditNomeFile->setText(nome);
                    e.CheckLunghezzaFissa->setChecked(fissa);
                    return e.OKButton;
                });
                copione->Messaggio(MsgFineEsportazione(MsgExportFileTerminato, cartella + nome) +
                                   "\r\n\r\nAttenzione:\r\nValori con virgolette (\"), non raddoppiate: un lettore "
                                   "CSV può leggerli diversamente: 2, nelle colonne TESTO (2)");
                clic(Parte<QPushButton>(f, "ButtonEsporta"));
                VerificaCopione();
            }
        },
        0, "TESTI");
    EXPECT_EQ(leggi(cartella + "TESTI.TXT"), "ID;TESTO;ALTRO\r\n1;   ;a\r\n2;caf\xe9 Citt\xe0;b\r\n"
                                             "3;\"Mario\" Rossi;c\r\n4;\"inizio senza fine;d\r\n5;ultima;e\r\n");
    // the rows before the quotes read back whole
    EXPECT_EQ(leggiConPython(R"(
import sys, csv
for r in list(csv.reader(open(sys.argv[1], encoding='cp1252', newline=''), delimiter=';'))[1:3]:
    print(repr(r))
)",
                             cartella + "TESTI.TXT"),
              "['1', '   ', 'a']\n['2', 'café Città', 'b']\n");
    // fixed width: the composed letter is one byte, its line as long as the others
    const QList<QByteArray> linee = leggi(cartella + "FISSA.TXT").split('\n');
    ASSERT_EQ(linee.size(), 7);
    for (const QByteArray &l : linee.mid(1, 5))
        EXPECT_EQ(l.size(), linee[0].size()) << l.toStdString();
}

// What each separator finds in the values written as they are: a text
// holding it, a quote, a line break; a decimal comma under ","; a memo cut
// just before an accent keeps the accented letter, as a composed one.
TEST_F(EsportaFirebird, SeparatoriVirgoletteEACapoTrovatiInOgniValore)
{
    inst.SQLArchivio("CREATE TABLE SEGNI (ID INTEGER NOT NULL PRIMARY KEY, TESTO VARCHAR(20), NOTE BLOB SUB_TYPE 1, "
                     "VALORE DOUBLE PRECISION, GIORNO DATE)");
    inst.SQLArchivio(QString::fromUtf8("INSERT INTO SEGNI VALUES (1, 'a;b§c', 'abcdefghie\u0301 dopo', 1.5, "
                                       "'2024-02-29')"));
    inst.SQLArchivio("INSERT INTO SEGNI VALUES (2, 'x\"y', 'breve', -0.25, NULL)");
    inst.SQLArchivio("INSERT INTO SEGNI VALUES (3, 'uno' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'due', NULL, NULL, "
                     "'1999-12-31')");
    // longer than a word of eight bytes: ";" and the quote in one, "," after
    inst.SQLArchivio("INSERT INTO SEGNI VALUES (4, 'parola;altra\"fine,x', NULL, NULL, NULL)");
    const auto nota = [](const QString &separatore) {
        return "\r\n\r\nAttenzione:\r\nMemo troncati alla larghezza della colonna (\"Esporta campi memo estesi\" non "
               "scelto): 1, nelle colonne NOTE (1)\r\nValori con il separatore, non tra virgolette: la loro riga ha "
               "una colonna in più: " +
               separatore +
               "\r\nValori con ritorni a capo, scritti come spazi: 1, nelle colonne TESTO (1)\r\nValori con "
               "virgolette (\"), non raddoppiate: un lettore CSV può leggerli diversamente: 2, nelle colonne TESTO "
               "(2)";
    };
    struct Caso {
        QString separatore;
        QByteArray atteso;
        QString avviso;
    };
    const std::vector<Caso> casi = {
        {";",
         "ID;TESTO;NOTE;VALORE;GIORNO\r\n1;a;b\xa7"
         "c;abcdefghi\xe9;1,5;29/02/2024\r\n2;x\"y;breve;-0,25;\r\n3;uno  due;;;31/12/1999\r\n"
         "4;parola;altra\"fine,x;;;\r\n",
         nota("2, nelle colonne TESTO (2)")},
        {",",
         "ID,TESTO,NOTE,VALORE,GIORNO\r\n1,a;b\xa7"
         "c,abcdefghi\xe9,1,5,29/02/2024\r\n2,x\"y,breve,-0,25,\r\n3,uno  due,,,31/12/1999\r\n"
         "4,parola;altra\"fine,x,,,\r\n",
         nota("3, nelle colonne VALORE (2), TESTO (1)")},
        {QString::fromUtf8("§"),
         "ID\xa7TESTO\xa7NOTE\xa7VALORE\xa7GIORNO\r\n1\xa7"
         "a;b\xa7"
         "c\xa7"
         "abcdefghi\xe9\xa7"
         "1,5\xa7"
         "29/02/2024\r\n2\xa7x\"y\xa7"
         "breve\xa7-0,25\xa7\r\n3\xa7uno  due\xa7\xa7\xa7"
         "31/12/1999\r\n4\xa7parola;altra\"fine,x\xa7\xa7\xa7\r\n",
         nota("1, nelle colonne TESTO (1)")},
    };
    apri(
        [&](TIBLQueryForm &f) {
            esegui(f);
            for (const Caso &c : casi) {
                SCOPED_TRACE(c.separatore.toStdString());
                const QString nome = QString("S%1.TXT").arg(&c - casi.data());
                esportaTesto(
                    f, nome, [&](TQIBEspForm &e) { e.EditSeparatore->setText(c.separatore); }, c.avviso);
                EXPECT_EQ(leggi(cartella + nome), c.atteso);
            }
        },
        0, "SEGNI");
}

// ---------------------------------------------------------------- Paradox window

class EsportaParadox : public ConContabilita {
protected:
    void SetUp() override
    {
        ConContabilita::SetUp();
        InstallaApritoriQuery();
        documentiNellInstallazione(inst.temp);
        const QString file = inst.temp + "PROVA/ESPPX.DB";
        QDir().mkpath(QFileInfo(file).path());
        TabellaParadox::Crea(
            file,
            {{"Codice", TipoCampoParadox::Alfa, 6},
             {"Nome", TipoCampoParadox::Alfa, 12},
             {"Importo", TipoCampoParadox::Numero, 0},
             {"Nota", TipoCampoParadox::Memo, 10}},
            1, {{"A1", "Alfa", 1234.5, "uno due tre quattro cinque sei"}, {"B2", "D´Amico", 0.0, QVariant()}});
        tabella.Apri(file);
        cartella = inst.temp + "USCITA/";
    }
    TabellaParadox tabella;
    QString cartella;

    void dialogo(int tipo, const QString &nome, bool memo = false, bool fissa = false, QString dove = {})
    {
        if (dove.isEmpty())
            dove = cartella;
        copione->Modale("QEsportaForm", [=, this](QDialog *d) {
            auto *e = static_cast<TQEsportaForm *>(d);
            e->show();
            EXPECT_EQ(e->windowTitle(), "Esporta - Ditta: " + inst.ditta);
            EXPECT_EQ(e->EditNomeFile->text(), "ESPPX.TXT");
            e->RadioGroupTipo->Voce(tipo)->click();
            if (!nome.isEmpty())
                e->EditNomeFile->setText(nome);
            e->EditDirectory->setText(dove);
            e->CheckMemoEstesi->setChecked(memo);
            e->CheckLunghezzaFissa->setChecked(fissa);
            e->OKButton->click();
            return e->Esito;
        });
    }
};

// Dates, timestamps and times of the Paradox window's dBase table and
// workbook read back by readers that are not ours: dates as dates, a
// timestamp with its time, a time as a time, headers whole; a text longer
// than dBase's 254 characters is cut and the end message says where.
TEST_F(EsportaParadox, DateOreETestiLunghiLettiDaAltri)
{
    const QString file = inst.temp + "PROVA/DATE.DB";
    const QString lungo(255, 'x');
    TabellaParadox::Crea(file,
                         {{"Codice", TipoCampoParadox::Alfa, 4},
                          {"DescrizioneLunga", TipoCampoParadox::Alfa, 4},
                          {"Giorno", TipoCampoParadox::Data, 0},
                          {"Istante", TipoCampoParadox::DataOra, 0},
                          {"Ora", TipoCampoParadox::Ora, 0},
                          {"Lungo", TipoCampoParadox::Alfa, 255}},
                         1,
                         {{"A1", "abcd", QDate(2024, 2, 29), QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)),
                           QTime(23, 59, 58), lungo},
                          {"B2", "ef", QDate(1900, 1, 1), QVariant(), QVariant(), "breve"}});
    TabellaParadox date;
    date.Apri(file);
    TQelQueryForm f(nullptr, &date, inst.temp, inst.bin, inst.ditta);
    f.show();
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    ASSERT_TRUE(f.RispostaAperta());
    auto esporta = [&](int tipo, const QString &nome, const QString &messaggio) {
        copione->Modale("QEsportaForm", [&](QDialog *d) {
            auto *e = static_cast<TQEsportaForm *>(d);
            e->RadioGroupTipo->Voce(tipo)->click();
            e->EditNomeFile->setText(nome);
            e->EditDirectory->setText(cartella);
            e->OKButton->click();
            return e->Esito;
        });
        copione->Messaggio(messaggio);
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        VerificaCopione();
    };

    esporta(2, "DATE.DBF",
            MsgFineEsportazione(MsgExportDBFTerminato, cartella + "DATE.DBF") +
                "\r\n\r\nAttenzione:\r\nColonne con un nome che il formato non tiene, rinominate: DescrizioneLunga "
                "\u2192 DESCRIZION\r\nValori troncati: 1, nelle colonne Lungo (1)");
    EXPECT_EQ(leggiDBF(cartella + "DATE.DBF"), "CODICE:C4 DESCRIZION:C4 GIORNO:D8 ISTANTE:C19 ORA:C10 LUNGO:C254\n"
                                               "A1\tabcd\t2024-02-29\t31/12/2099 23:59:59\t23:59:58\t" +
                                                   QString(254, 'x') +
                                                   "\n"
                                                   "B2\tef\t1900-01-01\t\t\tbreve\n");

    esporta(3, "DATE.XLSX", MsgFineEsportazione(MsgExportExcelTerminato, cartella + "DATE.XLSX"));
    EXPECT_EQ(leggiXlsx(cartella + "DATE.XLSX"),
              "Codice@General\tDescrizioneLunga@General\tGiorno@General\tIstante@General\tOra@General\t"
              "Lungo@General\n"
              "A1@General\tabcd@General\t2024-02-29T00:00:00@dd/mm/yyyy\t2099-12-31T23:59:59@dd/mm/yyyy "
              "hh:mm:ss\t23:59:58@hh:mm:ss\t" +
                  lungo +
                  "@General\n"
                  "B2@General\tef@General\t1900-01-01T00:00:00@dd/mm/yyyy\t\t\tbreve@General\n");
}

// Values hostile to each format, exported by the Paradox window and read back
// by readers not of the project: Python's csv, dbfread, openpyxl. Each reads
// the value whole, or the end message names how many values were changed,
// in which columns, and what happened to them.
class EsportaOstile : public EsportaParadox {
protected:
    void SetUp() override
    {
        EsportaParadox::SetUp();
        const QString file = inst.temp + "PROVA/OSTILE.DB";
        TabellaParadox::Crea(file,
                             {{"Codice", TipoCampoParadox::Alfa, 4},
                              {"DescrizioneLungaDelCampo", TipoCampoParadox::Alfa, 6},
                              {"Numero", TipoCampoParadox::Numero, 0},
                              {"Piccolo", TipoCampoParadox::Numero, 0},
                              {"Nota", TipoCampoParadox::Memo, 10},
                              {"Istante", TipoCampoParadox::DataOra, 0},
                              {"Giorno", TipoCampoParadox::Data, 0}},
                             1,
                             {{"A1", "a;b", 0.12345, 0.12345, "riga1\r\nriga2;x",
                               QDateTime(QDate(2024, 1, 1), QTime(23, 59, 59)), QDate(1899, 12, 31)},
                              {"A2", QString::fromUtf8("x─y"), 123456789012345.0, 1e-7, QString(40000, 'm'),
                               QDateTime(QDate(2024, 1, 2), QTime(8, 0)), QDate(1, 1, 1)},
                              {"A3", "c", -1.5, -1.5, QVariant(), QVariant(), QDate(2024, 2, 29)}},
                             850); // its "─" has no byte in code page 1252
        ostile.Apri(file);
        QDir().mkpath(cartella);
    }
    TabellaParadox ostile;

    // Runs the export of the kind, the name and the options given, and
    // answers the message it shows.
    QString esporta(TQelQueryForm &f, int tipo, const QString &nome, bool fissa = false)
    {
        copione->Modale("QEsportaForm", [&](QDialog *d) {
            auto *e = static_cast<TQEsportaForm *>(d);
            e->RadioGroupTipo->Voce(tipo)->click();
            e->EditNomeFile->setText(nome);
            e->EditDirectory->setText(cartella);
            e->CheckLunghezzaFissa->setChecked(fissa);
            e->OKButton->click();
            return e->Esito;
        });
        copione->MessaggioCon("");
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        const QString mostrato = copione->Mostrati().isEmpty() ? QString() : copione->Mostrati().constLast();
        VerificaCopione();
        return mostrato;
    }
};

TEST_F(EsportaOstile, OgniFormatoLettoDaAltri)
{
    TQelQueryForm f(nullptr, &ostile, inst.temp, inst.bin, inst.ditta);
    f.show();
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    ASSERT_TRUE(f.RispostaAperta());
    const QString nota = "\r\n\r\nAttenzione:";

    // separated text: the header whole, the row holding the separator told
    // (csv finds one field more there), every other row as wide as the header
    EXPECT_EQ(esporta(f, 0, "O.TXT"),
              MsgFineEsportazione(MsgExportFileTerminato, cartella + "O.TXT") + nota +
                  "\r\nValori con caratteri che la code page 1252 non ha, scritti come byte 0x1A: 1, nelle colonne "
                  "DescrizioneLungaDelCampo (1)"
                  "\r\nMemo troncati alla larghezza della colonna (\"Esporta campi memo estesi\" non scelto): 2, nelle "
                  "colonne Nota (2)"
                  "\r\nValori con il separatore, non tra virgolette: la loro riga ha una colonna in più: 1, nelle "
                  "colonne DescrizioneLungaDelCampo (1)"
                  "\r\nValori con ritorni a capo, scritti come spazi: 1, nelle colonne Nota (1)");
    EXPECT_EQ(leggiConPython(R"(
import sys, csv
righe = list(csv.reader(open(sys.argv[1], encoding='cp1252', newline=''), delimiter=';'))
print(righe[0])
print(' '.join(str(len(r)) for r in righe))
)",
                             cartella + "O.TXT"),
              "['Codice', 'DescrizioneLungaDelCampo', 'Numero', 'Piccolo', 'Nota', 'Istante', 'Giorno', '']\n"
              "8 9 8 8\n");

    // fixed width: every line as long as the others
    esporta(f, 0, "F.TXT", true);
    const QList<QByteArray> linee = leggi(cartella + "F.TXT").split('\n');
    ASSERT_EQ(linee.size(), 5);
    for (const QByteArray &l : linee.mid(1, 3))
        EXPECT_EQ(l.size(), linee[0].size()) << l.toStdString();

    // Paradox table (code page 1252): what it cannot hold becomes "?", told
    EXPECT_EQ(esporta(f, 1, "O.DB"),
              MsgFineEsportazione(MsgExportParadoxTerminato, cartella + "O.DB") + nota +
                  "\r\nValori con caratteri che la code page 1252 non ha, scritti come \"?\": 1, nelle colonne "
                  "DescrizioneLungaDelCampo (1)");
    {
        TabellaParadox t;
        t.Apri(cartella + "O.DB");
        ASSERT_EQ(t.RecordCount(), 3);
        t.MoveTo(1);
        EXPECT_EQ(t.Testo("DescrizioneLungaDelCampo"), "x?y");
        EXPECT_DOUBLE_EQ(t.Valore("Numero").toDouble(), 123456789012345.0);
    }

    // dBase: under the name typed; numbers whole, decimals kept where the
    // field's 19 characters hold them (a column of 15 whole digits keeps 3)
    for (const QString &nome : {QString("OSTILE.DBF"), QString("ALTRO.XYZ")}) {
        SCOPED_TRACE(nome.toStdString());
        EXPECT_EQ(esporta(f, 2, nome),
                  MsgFineEsportazione(MsgExportDBFTerminato, cartella + nome) + nota +
                      "\r\nColonne con un nome che il formato non tiene, rinominate: DescrizioneLungaDelCampo \u2192 "
                      "DESCRIZION"
                      "\r\nValori troncati: 1, nelle colonne Nota (1)"
                      "\r\nValori con caratteri che la code page 1252 non ha, scritti come byte 0x1A: 1, nelle "
                      "colonne DescrizioneLungaDelCampo (1)"
                      "\r\nNumeri arrotondati ai decimali del campo: 1, nelle colonne Numero (1)");
        EXPECT_EQ(QDir(cartella).entryList({QFileInfo(nome).completeBaseName() + ".*"}, QDir::Files),
                  QStringList{nome});
        EXPECT_EQ(leggiConPython(R"(
import sys
from dbfread import DBF
t = DBF(sys.argv[1], encoding='cp1252', ignorecase=False)
for r in t:
    print(repr(r['NUMERO']), repr(r['PICCOLO']), repr(r['GIORNO']), repr(r['DESCRIZION']))
)",
                                 cartella + nome),
                  "0.123 0.12345 datetime.date(1899, 12, 31) 'a;b'\n"
                  "123456789012345 1e-07 datetime.date(1, 1, 1) 'x\\x1ay'\n"
                  "-1.5 -1.5 datetime.date(2024, 2, 29) 'c'\n");
    }

    // the workbook: what a date cell cannot hold as text, told; a memo cut to a cell's most, told
    EXPECT_EQ(esporta(f, 3, "O.XLSX"),
              MsgFineEsportazione(MsgExportExcelTerminato, cartella + "O.XLSX") + nota +
                  "\r\nDate che una cella data non tiene (prima del 1900), scritte come testo: 2, nelle colonne "
                  "Giorno (2)"
                  "\r\nTesti troncati a 32.767 caratteri, il massimo di una cella: 1, nelle colonne Nota (1)");
    EXPECT_EQ(leggiConPython(R"(
import sys
from openpyxl import load_workbook
# the writer keeps a CR as _x000D_, which this reader leaves as it is
for r in load_workbook(sys.argv[1]).active.iter_rows(min_row=2):
    nota = (r[4].value or '').replace('_x000D_', '\r')
    print(repr(r[1].value), repr(r[2].value), repr(r[3].value), repr(nota) if len(nota) < 100 else len(nota),
          repr(r[6].value))
)",
                             cartella + "O.XLSX"),
              "'a;b' 0.12345 0.12345 'riga1\\r\\nriga2;x' '31/12/1899'\n"
              "'x─y' 123456789012345 1e-07 32767 '01/01/0001'\n"
              "'c' -1.5 -1.5 '' datetime.datetime(2024, 2, 29, 0, 0)\n");
}

// A number no dBase numeric field can hold stops the export before any file
// is written, naming the column and the value; the file the name held
// before stays as it was.
TEST_F(EsportaOstile, NumeroTroppoGrandePerDBaseNessunFile)
{
    const QString file = inst.temp + "PROVA/GRANDE.DB";
    TabellaParadox::Crea(file, {{"Codice", TipoCampoParadox::Alfa, 4}, {"Grande", TipoCampoParadox::Numero, 0}}, 1,
                         {{"A1", 1.0}, {"A2", 1e25}});
    TabellaParadox grande;
    grande.Apri(file);
    TQelQueryForm f(nullptr, &grande, inst.temp, inst.bin, inst.ditta);
    f.show();
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    ASSERT_TRUE(f.RispostaAperta());
    QFile prima(cartella + "EXPORT.DBF");
    ASSERT_TRUE(prima.open(QIODevice::WriteOnly));
    prima.write("di prima");
    prima.close();
    EXPECT_EQ(esporta(f, 2, "EXPORT.DBF"),
              "Il valore 10000000000000000905969664 della colonna Grande non entra in un campo numerico dBase (al più "
              "19 caratteri): la tabella DBF non è stata scritta.");
    EXPECT_EQ(QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"EXPORT.DBF"});
    EXPECT_EQ(leggi(cartella + "EXPORT.DBF"), "di prima");
}

TEST_F(EsportaParadox, OgniFormato)
{
    TQelQueryForm f(nullptr, &tabella, inst.temp, inst.bin, inst.ditta);
    f.show();
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    ASSERT_TRUE(f.RispostaAperta());

    // text: a separator after every value; a memo by lines of its width
    dialogo(0, "M.TXT", true, false, inst.temp);
    // the blanks the memo's lines wrap at, which the format leaves out, told
    copione->Messaggio(MsgFineEsportazione(MsgExportFileTerminato, inst.temp + "M.TXT") +
                       "\r\n\r\nAttenzione:\r\nSpazi a fine riga tolti dai memo divisi in righe: 3, nelle colonne "
                       "Nota (3)");
    clic(Parte<QPushButton>(f, "ButtonEsporta"));
    VerificaCopione();
    EXPECT_EQ(QString::fromLatin1(leggi(inst.temp + "M.TXT")), QString::fromLatin1("Codice;Nome;Importo;Nota;\r\n"
                                                                                   "A1;Alfa;1234,5;uno due;\r\n"
                                                                                   ";;;tre;\r\n"
                                                                                   ";;;quattro;\r\n"
                                                                                   ";;;cinque sei;\r\n"
                                                                                   "B2;D\xb4"
                                                                                   "Amico;0;;\r\n"));
    EXPECT_EQ(IniFile(PercorsoLocale(IniQueryPredefinito)).ReadString(inst.ditta, "StampaMemoEstesi"), "Si");

    // Paradox table, in a folder made for it
    EXPECT_FALSE(QFileInfo::exists(cartella));
    dialogo(1, {});
    copione->Messaggio(MsgFineEsportazione(MsgExportParadoxTerminato, cartella + "EXPORT.DB"));
    clic(Parte<QPushButton>(f, "ButtonEsporta"));
    VerificaCopione();
    {
        TabellaParadox t;
        t.Apri(cartella + "EXPORT.DB");
        ASSERT_EQ(t.RecordCount(), 2);
        t.First();
        EXPECT_EQ(t.Testo("Codice"), "A1");
        EXPECT_DOUBLE_EQ(t.Valore("Importo").toDouble(), 1234.5);
        EXPECT_EQ(t.Testo("Nota"), "uno due tre quattro cinque sei");
        t.Next();
        EXPECT_EQ(t.Testo("Nome"), "D´Amico");
    }

    // dBase table
    dialogo(2, {});
    copione->Messaggio(MsgFineEsportazione(MsgExportDBFTerminato, cartella + "EXPORT.DBF"));
    clic(Parte<QPushButton>(f, "ButtonEsporta"));
    VerificaCopione();
    {
        DBFHandle h = DBFOpen(QFile::encodeName(cartella + "EXPORT.DBF").constData(), "rb");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(DBFGetRecordCount(h), 2);
        EXPECT_EQ(DBFGetFieldCount(h), 4);
        char nome[12];
        DBFGetFieldInfo(h, 2, nome, nullptr, nullptr);
        EXPECT_STREQ(nome, "IMPORTO");
        EXPECT_STREQ(DBFReadStringAttribute(h, 0, 0), "A1");
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 0, 2), 1234.5);
        EXPECT_EQ(QByteArray(DBFReadStringAttribute(h, 1, 1)), QByteArray("D\xb4"
                                                                          "Amico"));
        EXPECT_STREQ(DBFGetCodePage(h), "LDID/87");
        DBFClose(h);
    }

    // the workbook gets a workbook's name, and the dBase export stays as it was
    const QByteArray dbf = leggi(cartella + "EXPORT.DBF");
    copione->Modale("QEsportaForm", [&](QDialog *d) {
        auto *e = static_cast<TQEsportaForm *>(d);
        e->RadioGroupTipo->Voce(3)->click();
        EXPECT_EQ(e->EditNomeFile->text(), "EXPORT.XLSX");
        e->EditDirectory->setText(cartella);
        e->OKButton->click();
        return e->Esito;
    });
    copione->Messaggio(MsgFineEsportazione(MsgExportExcelTerminato, cartella + "EXPORT.XLSX"));
    clic(Parte<QPushButton>(f, "ButtonEsporta"));
    VerificaCopione();
    EXPECT_EQ(leggi(cartella + "EXPORT.DBF"), dbf);
    EXPECT_EQ(leggiCartella(cartella + "EXPORT.XLSX"),
              "#sheet1.xml\nCodice\tNome\tImporto\tNota\nA1\tAlfa\t1234.5\tuno due tre quattro cinque sei\n"
              "B2\tD´Amico\t0");

    // Cancel exports nothing
    copione->Modale("QEsportaForm", [&](QDialog *d) {
        auto *e = static_cast<TQEsportaForm *>(d);
        e->CancelButton->click();
        return int(mrCancel);
    });
    clic(Parte<QPushButton>(f, "ButtonEsporta"));
    VerificaCopione();
}

// Field names dBase cannot hold (more than ten characters, letters with
// accents) are made unique in plain ASCII without taking another column's
// own name, and the end message names each one changed: dbfread finds each
// value under its column's name.
TEST_F(EsportaOstile, NomiDBaseUniciInAscii)
{
    const QString file = inst.temp + "PROVA/NOMI.DB";
    TabellaParadox::Crea(file,
                         {{"Codice", TipoCampoParadox::Alfa, 4},
                          {"DESCRIZIONE1", TipoCampoParadox::Alfa, 8},
                          {"DESCRIZIONE2", TipoCampoParadox::Alfa, 8},
                          {"DESCRIZIO1", TipoCampoParadox::Alfa, 8},
                          {"Città", TipoCampoParadox::Alfa, 8},
                          {"Straße", TipoCampoParadox::Alfa, 8}},
                         1, {{"A1", "val-E1", "val-E2", "val-O1", "Roma", "Via"}});
    TabellaParadox nomi;
    nomi.Apri(file);
    TQelQueryForm f(nullptr, &nomi, inst.temp, inst.bin, inst.ditta);
    f.show();
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    ASSERT_TRUE(f.RispostaAperta());
    EXPECT_EQ(esporta(f, 2, "NOMI.DBF"),
              MsgFineEsportazione(MsgExportDBFTerminato, cartella + "NOMI.DBF") +
                  "\r\n\r\nAttenzione:\r\nColonne con un nome che il formato non tiene, rinominate: DESCRIZIONE1 "
                  "\u2192 DESCRIZION, DESCRIZIONE2 \u2192 DESCRIZIO2, Città \u2192 CITTA, Straße \u2192 STRASSE");
    EXPECT_EQ(leggiConPython(R"(
import sys
from dbfread import DBF
for r in DBF(sys.argv[1], encoding='cp1252', ignorecase=False, raw=False):
    print(', '.join('%s: %s' % (k, v) for k, v in r.items()))
)",
                             cartella + "NOMI.DBF"),
              "CODICE: A1, DESCRIZION: val-E1, DESCRIZIO2: val-E2, DESCRIZIO1: val-O1, CITTA: Roma, STRASSE: Via\n");
}

// Each kind of the Paradox window writes where its end message says: a
// folder typed without its final separator is the folder; a folder missing
// is made for the tables (as their format says) and named, with the reason,
// by the text and the workbook, which write nothing.
TEST_F(EsportaParadox, CartellaSenzaSeparatoreOMancante)
{
    TQelQueryForm f(nullptr, &tabella, inst.temp, inst.bin, inst.ditta);
    f.show();
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    ASSERT_TRUE(f.RispostaAperta());
    const QString senza = inst.temp + "CARTELLA";
    QDir().mkpath(senza);
    struct Caso {
        int tipo;
        const char *nome;
        QString fatto;
    };
    const Caso casi[] = {{0, "SENZA.CSV", MsgExportFileTerminato},
                         {1, "SENZA.DB", MsgExportParadoxTerminato},
                         {2, "SENZA.DBF", MsgExportDBFTerminato},
                         {3, "SENZA.XLSX", MsgExportExcelTerminato}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        dialogo(c.tipo, c.nome, false, false, senza);
        copione->MessaggioCon(MsgFineEsportazione(c.fatto, senza + "/" + c.nome));
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        VerificaCopione();
        EXPECT_TRUE(QFileInfo::exists(senza + "/" + c.nome));
        EXPECT_FALSE(QFileInfo::exists(senza + c.nome));

        const QString manca = inst.temp + "MANCA" + QString::number(c.tipo) + "/";
        dialogo(c.tipo, c.nome, false, false, manca);
        if (c.tipo == 1 || c.tipo == 2)
            copione->MessaggioCon(MsgFineEsportazione(c.fatto, manca + c.nome));
        else
            copione->Messaggio(MsgEsportazioneNonRiuscita + "\r\nImpossibile creare il file " + manca + c.nome +
                               ": la cartella " + manca.chopped(1) + " non esiste");
        clic(Parte<QPushButton>(f, "ButtonEsporta"));
        VerificaCopione();
        EXPECT_EQ(QFileInfo::exists(manca + c.nome), c.tipo == 1 || c.tipo == 2);
    }
    EXPECT_EQ(leggiDBF(senza + "/SENZA.DBF").section('\n', 1, 1), "A1\tAlfa\t1234.5\tuno due tre quattro cinque sei");
}

// A workbook holds so many rows a sheet (the Paradox window's 65535 under
// the header): the rows beyond go on in the next sheet, and the end message
// says so. Every row read back once, in order.
TEST_F(EsportaParadox, CartellaOltreUnFoglio)
{
    const QString file = inst.temp + "PROVA/MOLTE.DB";
    std::vector<std::vector<QVariant>> righe;
    for (int i = 1; i <= 65537; ++i)
        righe.push_back({i});
    TabellaParadox::Crea(file, {{"Numero", TipoCampoParadox::Lungo, 0}}, 1, std::move(righe));
    TabellaParadox molte;
    molte.Apri(file);
    QDir().mkpath(cartella);
    TQelQueryForm f(nullptr, &molte, inst.temp, inst.bin, inst.ditta);
    f.show();
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    ASSERT_TRUE(f.RispostaAperta());
    copione->Modale("QEsportaForm", [&](QDialog *d) {
        auto *e = static_cast<TQEsportaForm *>(d);
        e->RadioGroupTipo->Voce(3)->click();
        e->EditNomeFile->setText("MOLTE.XLSX");
        e->EditDirectory->setText(cartella);
        e->OKButton->click();
        return e->Esito;
    });
    copione->Messaggio(MsgFineEsportazione(MsgExportExcelTerminato, cartella + "MOLTE.XLSX") +
                       "\r\n\r\nAttenzione:\r\nRighe oltre le 65535 che un foglio tiene sotto l'intestazione: "
                       "continuate sul foglio \"Sheet2\"");
    clic(Parte<QPushButton>(f, "ButtonEsporta"));
    VerificaCopione();
    EXPECT_EQ(leggiConPython(R"(
import sys
from openpyxl import load_workbook
for foglio in load_workbook(sys.argv[1], read_only=True).worksheets:
    v = [r[0] for r in foglio.iter_rows(values_only=True)]
    print(foglio.title, len(v), v[0], v[1], v[-1])
)",
                             cartella + "MOLTE.XLSX"),
              "Sheet1 65536 Numero 1 65535\nSheet2 3 Numero 65536 65537\n");
}

} // namespace

// The spreadsheet library's entries answer only a number: a failure, a server
// that does not answer included, is a negative one, never an exception.
TEST(LibreriaFoglio, FallimentoComeNumero)
{
    const QByteArray cartella = QDir::tempPath().toLocal8Bit() + "/";
    const struct {
        const char *caso, *database, *file;
    } casi[] = {
        {"senza file", "archivio.fdb", nullptr},
        {"server che non risponde", "127.0.0.1/1:/dati/archivio.fdb", "ESP.xlsx"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        int esito = 0;
        EXPECT_NO_THROW(esito = ExportXlsAnsi("SELECT 1 FROM RDB$DATABASE", c.database, cartella, c.file, nullptr));
        EXPECT_LT(esito, 0);
        EXPECT_NO_THROW(esito = ExportXlsXAnsi("SELECT 1 FROM RDB$DATABASE", c.database, cartella, c.file, nullptr));
        EXPECT_LT(esito, 0);
    }
}
