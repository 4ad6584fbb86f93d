// The SMS and FTP settings of the older archive: only the first row counts,
// the recall text kept when the old table lacks it, a required column missing
// writes nothing, and the FTP password never shown nor written out with a
// failed statement.
#include <QDir>
#include <gtest/gtest.h>

#include "FixtureImpostazioni.h"
#include "foundation/TabXForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Checks the import of the old archive's CONFSMS and FTPPARAM tables into the live settings. SetUp
// drops both tables and gives each key listed here the marker VIVO; a test then rebuilds the
// tables with the columns and rows it needs, opens the window, selects tables and runs the import.
// The outcome is read back from the memo, from the keys and, for refused writes, from Errore.sql.
// A key that still reads VIVO was not touched, while an empty or new text shows that the import
// wrote it.
const QStringList ChiaviSMS{"MittenteSMS",     "OggettoSMS", "PrefissoSMS",         "SuffissoHostingSMS",
                            "DestinazFileSMS", "AcqFileSMS", "PercorsoFileDestSMS", "DirectoryEsportazioneSMS",
                            "TestoSMS",        "SingoloSMS", "TestoRichiamiSMS"};
// The order of these names has no effect on the comparisons, because chiavi and tutte both build
// maps sorted by key. PwdFTP is the one the tests look for in the reserved store instead of TABX.
const QStringList ChiaviFTP{"HostHttpFTP", "HostFTP", "UserFTP",   "PwdFTP",       "TipoFTP",
                            "PassivoFTP",  "DirFTP",  "WwwDirFTP", "AbilitaPHPFTP"};
// The apostrophe forces both the doubling in SQL and the change to an acute accent on import. The
// checks for leaks search for s3gr, the part before it, which neither step alters.
const QString Segreta = "s3gr'eta!";

class ImpostazioniArchivio : public ImportImpostazioni {
protected:
    void SetUp() override
    {
        ImportImpostazioni::SetUp();
        vecchia->AltreTabelle();
        vecchia->ArchivioVecchio();
        // Both tables go away here so that confsms and ftpparam can create them again with just
        // the columns a test wants.
        vecchia->SQLVecchio({"DROP TABLE CONFSMS", "DROP TABLE FTPPARAM"});
        for (const QString &k : ChiaviSMS + ChiaviFTP)
            vivo(k);
    }
    // Creates CONFSMS without rows. With conRichiami false the table lacks TESTORICHIAMI; senza
    // names one more column to leave out, and its default leaves out none.
    void confsms(bool conRichiami, const QString &senza = {})
    {
        QStringList colonne{"MITTENTE VARCHAR(60)",
                            "OGGETTOSMS VARCHAR(60)",
                            "PREFISSO VARCHAR(5)",
                            "SUFFISSOHOSTING VARCHAR(40)",
                            "DESTINAZFILE BLOB SUB_TYPE 1",
                            "ACQFILE BLOB SUB_TYPE 1",
                            "PERCORSOFILEDESTSMS BLOB SUB_TYPE 1",
                            "DIRECTORYESPORTAZIONE BLOB SUB_TYPE 1",
                            "TESTOSMS BLOB SUB_TYPE 1",
                            "TESTOSMSSINGOLO BLOB SUB_TYPE 1"};
        if (conRichiami)
            colonne << "TESTORICHIAMI BLOB SUB_TYPE 1";
        // The space added to the name makes the match cover the whole column name: "TESTOSMS "
        // removes TESTOSMS but keeps TESTOSMSSINGOLO, which a bare prefix would remove too.
        if (!senza.isEmpty())
            colonne.removeIf([&](const QString &c) { return c.startsWith(senza + ' '); });
        vecchia->SQLVecchio({"CREATE TABLE CONFSMS (" + colonne.join(", ") + ")"});
    }
    void ftpparam(const QString &senza = {}, const QString &tipoPwd = "VARCHAR(40)")
    {
        // USER is a reserved word in Firebird, so the column name needs its quotes. The list order
        // matters as well, because righeFtp inserts by position.
        QStringList colonne{"HOST VARCHAR(60)", "HOSTFTP VARCHAR(60)", "\"USER\" VARCHAR(30)",
                            "PWD " + tipoPwd,   "TIPOFTP SMALLINT",    "PASSIVO SMALLINT",
                            "DIR VARCHAR(80)",  "WWWDIR VARCHAR(80)",  "ABILITAPHP VARCHAR(1)"};
        if (!senza.isEmpty())
            colonne.removeIf([&](const QString &c) { return c.startsWith(senza + ' '); });
        vecchia->SQLVecchio({"CREATE TABLE FTPPARAM (" + colonne.join(", ") + ")"});
    }
    // Needs the full nine columns, since the INSERT names none. The second row differs from the
    // first in every column, so a value taken from it would show up in the comparison.
    void righeFtp(const QString &pwd = Segreta)
    {
        // replace changes the string in place, so it works on a copy of the const argument:
        // s3gr'eta! becomes s3gr''eta! in the statement and is stored with a single apostrophe.
        QString p = pwd;
        vecchia->SQLVecchio({"INSERT INTO FTPPARAM VALUES ('www.studio.it', 'ftp.studio.it:21', 'studio', '" +
                                 p.replace("'", "''") + "', 1, 1, '/sms', '/www', '1')",
                             "INSERT INTO FTPPARAM VALUES ('altro', 'altro', 'altro', 'altra', 0, 0, 'x', 'y', '0')"});
    }
    // Reads through tabx, so asking for PwdFTP also checks that TABX holds no value for it.
    std::map<QString, QString> chiavi(const QStringList &nomi)
    {
        std::map<QString, QString> k;
        for (const QString &n : nomi)
            k[n] = tabx(n);
        return k;
    }
    // The expected map when the same text is due for every name, such as VIVO for untouched keys
    // or an empty text for emptied ones.
    static std::map<QString, QString> tutte(const QStringList &nomi, const QString &valore)
    {
        std::map<QString, QString> k;
        for (const QString &n : nomi)
            k[n] = valore;
        return k;
    }
};

TEST_F(ImpostazioniArchivio, PrimaRigaDiEntrambeEPasswordMaiMostrata)
{
    confsms(true);
    // The doubled apostrophe in the statement is stored as one, and the import is expected to turn
    // it into an acute accent. The second row holds only "altro", so any mixing of rows is
    // visible.
    vecchia->SQLVecchio({"INSERT INTO CONFSMS VALUES ('studio@rossi.it', 'Promemoria', '+39', '.studio.it', '/in', "
                         "'sms.php', 'c:\\sms\\file.txt', 'c:\\sms\\', 'Gentile cliente, l''appuntamento', 'Ciao', "
                         "'Le ricordiamo il controllo')",
                         "INSERT INTO CONFSMS VALUES ('altro', 'altro', 'altro', 'altro', 'altro', 'altro', 'altro', "
                         "'altro', 'altro', 'altro', 'altro')"});
    ftpparam();
    righeFtp();
    apri();
    scegli({"CONFSMS", "FTPPARAM"});
    importa("Avviare l'importazione delle 2 tabelle selezionate?");
    EXPECT_EQ(memo(), (QStringList{"Inizio elaborazione", "Inizio riversamento tabella CONFSMS",
                                   "Riversamento dati CONFSMS completato", "", "Inizio riversamento tabella FTPPARAM",
                                   "Riversamento dati FTPPARAM completato", "", "Fine elaborazione"}));
    EXPECT_EQ(chiavi(ChiaviSMS), (std::map<QString, QString>{{"MittenteSMS", "studio@rossi.it"},
                                                             {"OggettoSMS", "Promemoria"},
                                                             {"PrefissoSMS", "+39"},
                                                             {"SuffissoHostingSMS", ".studio.it"},
                                                             {"DestinazFileSMS", "/in"},
                                                             {"AcqFileSMS", "sms.php"},
                                                             {"PercorsoFileDestSMS", "c:\\sms\\file.txt"},
                                                             {"DirectoryEsportazioneSMS", "c:\\sms\\"},
                                                             {"TestoSMS", "Gentile cliente, l´appuntamento"},
                                                             {"SingoloSMS", "Ciao"},
                                                             {"TestoRichiamiSMS", "Le ricordiamo il controllo"}}));
    // TIPOFTP and PASSIVO are SMALLINT columns, yet the settings hold them as the text "1". The
    // password gets the same apostrophe change as the other texts.
    EXPECT_EQ(chiavi(ChiaviFTP), (std::map<QString, QString>{{"HostHttpFTP", "www.studio.it"},
                                                             {"HostFTP", "ftp.studio.it:21"},
                                                             {"UserFTP", "studio"},
                                                             {"PwdFTP", ApostrofoInAcuto(Segreta)},
                                                             {"TipoFTP", "1"},
                                                             {"PassivoFTP", "1"},
                                                             {"DirFTP", "/sms"},
                                                             {"WwwDirFTP", "/www"},
                                                             {"AbilitaPHPFTP", "1"}}));
    // the readers find them as the catalogue reads them
    EXPECT_TRUE(Impostazione::Attiva(f->TabX(), Chiave::PassivoFTP));
    EXPECT_EQ(Impostazione::Testo(f->TabX(), Chiave::TestoSMS), "Gentile cliente, l´appuntamento");
    EXPECT_FALSE(memo().join('\n').contains("s3gr"));

    // a second run leaves the same keys
    const auto sms = chiavi(ChiaviSMS), ftp = chiavi(ChiaviFTP);
    // The old rows are still in place, so this run writes over keys that already hold imported
    // values; the maps captured just before are the reference.
    scegli({"CONFSMS", "FTPPARAM"});
    importa("Avviare l'importazione delle 2 tabelle selezionate?");
    EXPECT_EQ(chiavi(ChiaviSMS), sms);
    EXPECT_EQ(chiavi(ChiaviFTP), ftp);
}

// No rows: every mapped key empty. CONFSMS without the recall text keeps it.
TEST_F(ImpostazioniArchivio, NessunaRigaESenzaTestoRichiami)
{
    confsms(false);
    ftpparam();
    apri();
    scegli({"CONFSMS", "FTPPARAM"});
    importa("Avviare l'importazione delle 2 tabelle selezionate?");
    // tabx returns an empty text both for a missing key and for a NULL value, so this comparison
    // accepts either form of "empty".
    auto attese = tutte(ChiaviSMS, "");
    attese["TestoRichiamiSMS"] = "VIVO";
    EXPECT_EQ(chiavi(ChiaviSMS), attese);
    EXPECT_EQ(chiavi(ChiaviFTP), tutte(ChiaviFTP, ""));
}

// A required column missing: nothing written, the member fails with the box.
TEST_F(ImpostazioniArchivio, ColonnaRichiestaMancanteNonScriveNulla)
{
    ftpparam("PWD");
    // Eight values, because the table was created without PWD and the INSERT goes by position.
    // With a row present, untouched keys cannot be explained by an empty table.
    vecchia->SQLVecchio({"INSERT INTO FTPPARAM VALUES ('h', 'hf', 'u', 1, 1, 'd', 'w', '1')"});
    confsms(true, "TESTOSMS");
    apri();
    // Each table runs on its own, and the memo is compared whole, so the second pass also shows
    // that the first one's lines are gone.
    for (const auto &[tabella, colonna] :
         std::vector<std::pair<QString, QString>>{{"FTPPARAM", "PWD"}, {"CONFSMS", "TESTOSMS"}}) {
        SCOPED_TRACE(tabella.toStdString());
        scegli({tabella});
        importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"});
        EXPECT_EQ(memo(),
                  (QStringList{
                      "Inizio elaborazione",
                      "La tabella " + tabella + " non ha il campo " + colonna + ": nessun parametro modificato", ""}));
    }
    // Read after both failed runs. The other columns were present, so VIVO on their keys shows
    // that the check on columns comes before any write.
    EXPECT_EQ(chiavi(ChiaviFTP), tutte(ChiaviFTP, "VIVO"));
    EXPECT_EQ(chiavi(ChiaviSMS), tutte(ChiaviSMS, "VIVO"));
}

// The password's key held by another workstation: the keys before it are
// written and stay, the rest keep their values; the failed statement in
// "Errore.sql" does not hold the password, nor does the memo.
TEST_F(ImpostazioniArchivio, PasswordRifiutataNonFinisceInErroreSql)
{
    ftpparam();
    righeFtp();
    apri();
    // A file left by an earlier run could satisfy or spoil the checks below, so it is removed
    // first.
    QFile::remove(QDir::current().filePath("Errore.sql"));
    // The lock is on user.fdb, where the reserved settings are kept, not on the archive that holds
    // TABX. It is taken after the window opens and lasts until the test ends, so it covers the
    // whole import.
    LockEsterno altro(inst.host + "user/user.fdb", "UPDATE IMPOSTAZIONIRISERVATE SET TESTO=TESTO WHERE NOME='PwdFTP'");
    scegli({"FTPPARAM"});
    importa("Avviare l'importazione della tabella selezionata?", {});
    EXPECT_EQ(memo(), (QStringList{"Inizio elaborazione", "Inizio riversamento tabella FTPPARAM",
                                   "Errore durante il salvataggio dei parametri"}));
    EXPECT_EQ(f->BarraProgresso2->value(), 100);
    // The three keys show where the run stopped: UserFTP was written before the password, PwdFTP
    // was refused, and TipoFTP comes after it and was never reached.
    EXPECT_EQ(tabx("UserFTP"), "studio");
    EXPECT_EQ(tabx("PwdFTP"), "VIVO");
    EXPECT_EQ(tabx("TipoFTP"), "VIVO");
    const QString e = errore();
    // errore gives an empty text when there is no file, and an empty text would pass the check for
    // the password. Finding the table name and the mask first proves that the statement was really
    // written out.
    EXPECT_TRUE(e.contains("IMPOSTAZIONIRISERVATE")) << e.toStdString();
    EXPECT_TRUE(e.contains("'***'")) << e.toStdString();
    EXPECT_FALSE(e.contains("s3gr")) << e.toStdString();
    EXPECT_FALSE(memo().join('\n').contains("s3gr"));
}

// A password longer than the settings hold is refused by the layer before it
// is sent; it is not written out either.
TEST_F(ImpostazioniArchivio, PasswordTroppoLungaNonFinisceInErroreSql)
{
    // 4 + 296 = 300 characters, exactly what the widened PWD column takes, so the old table stores
    // the password whole and the refusal happens on the settings side.
    const QString lunga = "s3gr" + QString(296, 'k');
    ftpparam({}, "VARCHAR(300)");
    righeFtp(lunga);
    apri();
    QFile::remove(QDir::current().filePath("Errore.sql"));
    scegli({"FTPPARAM"});
    importa("Avviare l'importazione della tabella selezionata?", {});
    EXPECT_TRUE(memo().contains("Errore durante il salvataggio dei parametri"));
    const QString e = errore();
    EXPECT_TRUE(e.contains("IMPOSTAZIONIRISERVATE")) << e.toStdString();
    EXPECT_FALSE(e.contains("s3gr")) << e.toStdString();
}

// The older archive gone after the window opened: the member only says so.
TEST_F(ImpostazioniArchivio, ArchivioVecchioChiusoDopoLApertura)
{
    confsms(true);
    apri();
    EXPECT_EQ(s("CONFSMS"), 1);
    // Closing the connection after apri leaves the table selectable in the window, so the failure
    // appears only when the run tries to read it.
    f->TabX()->IBDatabase2()->Close();
    scegli({"CONFSMS"});
    importa("Avviare l'importazione della tabella selezionata?", {});
    EXPECT_EQ(memo(), (QStringList{"Inizio elaborazione", "Tabella CONFSMS (FIREBIRD) non accessibile"}));
    EXPECT_EQ(chiavi(ChiaviSMS), tutte(ChiaviSMS, "VIVO"));
}

} // namespace
