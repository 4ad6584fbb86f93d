/*
 * Tests what a data module sets up around one user's context object and the lookups it then
 * offers. A test first writes parameters and rows into the installation, then calls crea, because
 * the archive is opened and the context filled while the data module is being built. From there
 * the tests read the context, the lock transactions and the lookups for colours, paths and groups,
 * or connect the optional archives. That last part plays scripted dialogs and follows the retries
 * from one drive to the next.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/DataModuleCuravelF.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Unlike a fixture that opens its window at once, this one leaves that to crea, so each test can
// prepare the archive beforehand. Until then the pointers are null.
class DataModuleTest : public ConCopione {
protected:
    Installazione inst;
    TTabXForm *tabx = nullptr;
    // A separately allocated pointer to the context object, since the data module wants the
    // address of such a pointer.
    TTabXForm **cella = nullptr;
    std::unique_ptr<TDataModuleCuravelF> dm;

    // Must be called after the rows and parameters it should see have been written. The user
    // number goes into the context before the data module is built on it.
    void crea(int utente = 1)
    {
        tabx = new TTabXForm(nullptr, 0);
        tabx->SetUserPerNum(utente);
        cella = new TTabXForm *(tabx);
        dm = std::make_unique<TDataModuleCuravelF>(nullptr, cella);
    }
    // The data module goes before the context object it works on, and the pointer it was given
    // goes after both. If crea was never called these are null and the deletions do nothing. The
    // base class's own cleanup comes last.
    void TearDown() override
    {
        dm.reset();
        delete tabx;
        delete cella;
        ConCopione::TearDown();
    }
};

// The line the connection's progress window shows now; empty when none shows.
QString rigaAvanzamento()
{
    // Qt also lists hidden top-level windows, so visibility is checked: a progress window that was
    // closed but not yet destroyed must not count as showing.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("InfoElabForm") && w->isVisible())
            if (auto *riga = w->findChild<QLabel *>(QStringLiteral("Label1")))
                return riga->text();
    return {};
}

} // namespace

TEST_F(DataModuleTest, ParametriCodiciEArchivio)
{
    // Written before crea, as the data module copies the parameters into the context while it is
    // built.
    inst.Parametro(1, "Attiva contabilità", "No");
    inst.Parametro(1, "Standard Contabilità", "FB");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'ArchivioAlt', '/altrove/alt.fdb')");
    crea();
    EXPECT_TRUE(tabx->IBDatabase1()->Connected());
    EXPECT_EQ(tabx->GetV(ChiaveContesto::Archivio), inst.archivio);
    EXPECT_EQ(tabx->GetV(ChiaveContesto::BinDir), inst.bin);
    EXPECT_EQ(tabx->GetV(ChiaveContesto::TabTempDir), inst.temp);
    EXPECT_EQ(tabx->GetV(ChiaveContesto::AttivaContabilita), QString("No"));
    EXPECT_EQ(tabx->GetV(ChiaveContesto::StandardContabilita), QString("FB"));
    EXPECT_EQ(tabx->GetV(ChiaveContesto::ContabDir), QString());
    EXPECT_EQ(tabx->GetV(ChiaveContesto::ArchivioAlt), QString("/altrove/alt.fdb"));
    // the eleven parameters, in order, then the archive value
    std::vector<QString> nomi;
    for (auto &r : tabx->memTabX().Righe())
        nomi.push_back(r.Tipo + ":" + r.Nome);
    // Eleven PLX parameters and one TBX value make twelve entries; index 10 is therefore the last
    // parameter and the archive's value follows it.
    EXPECT_EQ(nomi.size(), 12u);
    EXPECT_EQ(nomi.front(), QString("PLX:Archivio"));
    EXPECT_EQ(nomi[10], QString("PLX:StandardContabilita"));
    EXPECT_EQ(nomi.back(), QString("TBX:ArchivioAlt"));
    EXPECT_EQ(dm->CodiceProgetto, 511);
    EXPECT_EQ(dm->Situazioni().FormAgenda, 2);
    EXPECT_EQ(dm->Situazioni().FormImportDati, 1);
    EXPECT_EQ(dm->Situazioni().RVMGridRicCodIva, 146);
    EXPECT_EQ(dm->Situazioni().FormRicClienti, 0);
    EXPECT_EQ(dm->Situazioni().RVMGridRicClienti, 0);
    // A lock transaction belongs to the database where its table lives: the main archive for the
    // time rows, the third database for the recommended services.
    EXPECT_EQ(dm->TransazioneLock(Blocco::AgeRig)->DefaultDatabase(), tabx->IBDatabase1());
    EXPECT_EQ(dm->TransazioneLock(Blocco::PrestCons)->DefaultDatabase(), tabx->IBDatabase3());
    // With nowait a conflicting lock fails at once instead of waiting for the other user to
    // finish; concurrency gives the transaction a stable view of the data.
    EXPECT_EQ(dm->TransazioneLock(Blocco::Clienti)->Params.Nomi(), (QStringList{"concurrency", "nowait"}));
}

TEST_F(DataModuleTest, ArchivioMancanteNienteCodici)
{
    inst.SQLUtenti("UPDATE TABPLIMBAR SET VALORE='/non/esiste.fdb' WHERE PARAMETRO='Archivio Curavel'");
    crea();
    // A missing archive does not make the constructor throw. The failure is kept and can be asked
    // for more than once, so whoever creates a data module has to check Apertura before using it.
    EXPECT_FALSE(dm->Apertura());
    EXPECT_EQ(dm->Apertura().Testo(), "Attenzione: l'archivio Curavel non è stato trovato.\r\nPercorso cercato: "
                                      "/non/esiste.fdb (il file non c'è, e il file /non/dati.ini non nomina "
                                      "un server). Controllare \"Archivio Curavel\" in Personalizzazioni, "
                                      "pagina Percorsi.\r\nImpossibile procedere");
    EXPECT_FALSE(tabx->IBDatabase1()->Connected());
    // The codes stay at zero when the archive could not be opened, where the previous test finds
    // them filled.
    EXPECT_EQ(dm->CodiceProgetto, 0);
    EXPECT_EQ(dm->Situazioni().FormAgenda, 0);
    // The failed attempt must not leave a new, empty database at the path that was looked for.
    EXPECT_FALSE(QFile::exists("/non/esiste.fdb"));
}

TEST_F(DataModuleTest, PuliziaFileDiLavoroDelleStampe)
{
    crea();
    const QString r = inst.bin + "Report/";
    QDir().mkpath(r);
    // Seven files share the name Fatt0, the list itself and six with other extensions; the eighth
    // belongs to another report.
    const QStringList tutti = {"Fatt0.LST", "Fatt0.lsv", "Fatt0.lsp",  "Fatt0.~lst",
                               "Fatt0.lbv", "Fatt0.lbp", "Fatt0.~lbl", "Fatt1.lsv"};
    for (const QString &f : tutti) {
        QFile x(r + f);
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    }
    dm->PuliziaFileTemporaneiStampa(r + "Fatt0.LST");
    // The six companions are gone. The list passed to the call survives, and so does Fatt1.lsv,
    // although its extension is one of those removed for Fatt0.
    EXPECT_EQ(QDir(r).entryList(QDir::Files, QDir::Name), (QStringList{"Fatt0.LST", "Fatt1.lsv"}));
}

TEST_F(DataModuleTest, ColoriPercorsiBaseEGruppi)
{
    inst.SQLArchivio("INSERT INTO COLORI (CODICE, COLORE) VALUES ('A', 255)");
    inst.SQLArchivio("INSERT INTO COLORI (CODICE, COLORE) VALUES ('B', NULL)");
    inst.SQLArchivio("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (1, '/pdf/')");
    inst.SQLArchivio("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (2, '/foto/')");
    // User 1 has a path of their own for entry 2 and none for entry 1, so the first takes the
    // place of the base path and the second falls back to it.
    inst.SQLArchivio("INSERT INTO PERCORSIUTENTI (IDUTENTE, IDPERCORSO, PERCORSO) VALUES (1, 2, '/mario/foto/')");
    inst.SQLArchivio("INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('G1', 'Fisioterapia')");
    crea();
    EXPECT_EQ(dm->OttieniColore("A"), 255);
    // A colour stored as NULL and a code that does not exist both give 0; VerificaEsistenza is
    // what tells whether a code is there.
    EXPECT_EQ(dm->OttieniColore("B"), 0);
    EXPECT_EQ(dm->OttieniColore("Z"), 0);
    EXPECT_TRUE(dm->VerificaEsistenza(Blocco::Colori, {"A"}));
    EXPECT_FALSE(dm->VerificaEsistenza(Blocco::Colori, {"' OR '1'='1"}));
    QString p;
    EXPECT_TRUE(dm->DecodificaPercorsoBase("1", p));
    EXPECT_EQ(p, QString("/pdf/"));
    EXPECT_TRUE(dm->DecodificaPercorsoBase("2", p));
    EXPECT_EQ(p, QString("/mario/foto/"));
    EXPECT_FALSE(dm->DecodificaPercorsoBase("9", p));
    // The failed lookup empties the output, which still held /mario/foto/ from the call before.
    // The group lookup below does the same.
    EXPECT_EQ(p, QString());
    QString d;
    EXPECT_TRUE(dm->DecodificaGrPrest("G1", d));
    EXPECT_EQ(d, QString("Fisioterapia"));
    EXPECT_FALSE(dm->DecodificaGrPrest("G2", d));
    EXPECT_EQ(d, QString());
}

// Drive letters are the first character of a path: folders named C, D and E
// under the working folder stand for the disks of a workstation.
TEST_F(DataModuleTest, ArchiviOpzionaliRitentanoSulleUnitaAlternative)
{
    // The paths below are relative, so they resolve against the process's working folder. It is
    // shared by the whole test program and has to be restored at the end.
    const QString vecchia = QDir::currentPath();
    QDir::setCurrent(inst.dir.path());
    QDir().mkpath("D/dati");
    QDir().mkpath("D/cons");
    // Just the Fuji archive exists, and on D alone. The configured path is on C and the
    // alternatives are E and then D, so the third try is the one that finds it.
    CreaDatabase("D/dati/fuji.fdb", {});
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'ArchivioFuji', 'C/dati/fuji.fdb')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (2, 'UnitaDiscoAlt1', 'E')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (3, 'UnitaDiscoAlt2', 'D')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (4, 'AbilitaPrestazConsigliate', '1')");
    inst.SQLArchivio(
        "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (5, 'ArchivioPrestazConsigliate', 'C/cons/cons.fdb')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (6, 'AbilitaArchiviAlt', '0')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (7, 'ArchivioAlt', 'C/alt/alt.fdb')");
    crea();
    tabx->Inserisci("PLX", ChiaveContesto::ArchivioFuji, "", tabx->ValoreTabX("ArchivioFuji", false), "", "", "", "",
                    "1");
    tabx->Inserisci("PLX", ChiaveContesto::ArchivioPrestazConsigliate, "", "C/cons/cons.fdb", "", "", "", "", "1");
    // each try that fails asks for the server, over the progress window that
    // names the try; the re-basing tells what was found
    QStringList righe;
    // Scripts one failed try: a message, the server dialog, which is cancelled, and a closing
    // message. The progress line is read while the dialog is open, as the progress window is gone
    // once the call returns.
    auto tentativoFallito = [&] {
        copione->Messaggio("Non trovato dati.ini")
            .Modale("QelIn2Form",
                    [&](QDialog *) {
                        righe << rigaAvanzamento();
                        return mrCancel;
                    })
            .Messaggio("Apertura / creazione del database non riuscita!");
    };
    tentativoFallito(); // C, missing
    tentativoFallito(); // E, missing
    copione->Messaggio("Reimpostazione dei seguenti percorsi sulla base della prima unità disco alternativa:"
                       "\r- Archivio Fuji\r- Archivio prestazioni consigliate");
    MostraEsito(dm->ConnettiArchiviFuji());
    // Two lines for three tries: the line is noted by the dialog of a failed try, and the third
    // one opened the archive.
    EXPECT_EQ(righe, QStringList({"Connessione all'archivio Fuji", "2° tentativo di connessione all'archivio Fuji"}));
    EXPECT_EQ(rigaAvanzamento(), QString());
    EXPECT_TRUE(tabx->IBDatabase4()->Connected());
    EXPECT_EQ(tabx->GetV(ChiaveContesto::ArchivioFuji), QString("D/dati/fuji.fdb"));
    // The new path is saved in the archive as well as in the context: the first character changes
    // from C to D and the rest stays.
    EXPECT_EQ(tabx->ValoreTabX("ArchivioFuji", false), QString("D/dati/fuji.fdb"));
    // the enabled archive is re-based, the disabled one is left alone
    EXPECT_EQ(tabx->ValoreTabX("ArchivioPrestazConsigliate", false), QString("D/cons/cons.fdb"));
    EXPECT_EQ(tabx->GetV(ChiaveContesto::ArchivioPrestazConsigliate), QString("D/cons/cons.fdb"));
    EXPECT_EQ(tabx->ValoreTabX("ArchivioAlt", false), QString("C/alt/alt.fdb"));
    VerificaCopione();

    // on no drive: the window goes on, told once why each try failed
    for (int i = 0; i < 3; ++i)
        tentativoFallito();
    copione->Messaggio("Errore apertura archivio:\r\nC/alt/alt.fdb: il file non esiste.\r\n\r\n"
                       "Errore apertura archivio:\r\nE/alt/alt.fdb: il file non esiste.\r\n\r\n"
                       "Errore apertura archivio:\r\nD/alt/alt.fdb: il file non esiste.");
    righe.clear();
    // Not finding this archive on C, E or D still counts as success, so the window can open
    // without it; the three errors are gathered in a single message, in the order tried.
    EXPECT_TRUE(MostraEsito(dm->ConnettiArchivioAlt()));
    EXPECT_EQ(righe, QStringList({"Connessione all'archivio ditta alternativa",
                                  "2° tentativo di connessione all'archivio ditta alternativa",
                                  "3° tentativo di connessione all'archivio ditta alternativa"}));
    EXPECT_EQ(rigaAvanzamento(), QString());
    EXPECT_FALSE(tabx->IBDatabase2()->Connected());
    VerificaCopione();
    // The database was opened through a relative path, so it is closed before the working folder
    // changes back.
    tabx->IBDatabase4()->Close();
    QDir::setCurrent(vecchia);
}
