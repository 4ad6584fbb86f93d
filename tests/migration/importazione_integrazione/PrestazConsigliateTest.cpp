// The recommended-services transfer on the page "Prestaz. Consigliate": both
// archives chosen through the file dialogs and opened on connections of their
// own; every transfer appends under new identifiers, whole or not at all; the
// emptying of the destination asks first.
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "../importazione_tabelle/FixtureImport.h"
#include "foundation/InfoElabForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The older archive's layout: some values kept as texts with a decimal comma,
// the insertion date with its time of day.
const char *TabellaVecchia =
    "CREATE TABLE PRESTAZCONSIGLIATE (ID INTEGER NOT NULL PRIMARY KEY, OPERATORE INTEGER, DITTA VARCHAR(100), "
    "DATAINSERIMENTO TIMESTAMP, CODICEMEDICOINSERIMENTO VARCHAR(10), NOMEMEDICOINSERIMENTO VARCHAR(64), "
    "CODICEPAZIENTE VARCHAR(10), NOMEPAZIENTE VARCHAR(64), DITTADESTINAZIONE VARCHAR(100), "
    "CODICEPRESTAZCONSIGLIATA VARCHAR(10), CODICEMEDICOCONSIGLIATO VARCHAR(10), NOMEMEDICOCONSIGLIATO VARCHAR(64), "
    "DATAESECUZIONECONSIGLIATA DATE, DATARIFINSERIMENTO DATE, NUMERORIFINSERIMENTO VARCHAR(20), "
    "TIPORIFINSERIMENTO VARCHAR(20), DATARIFESECUZIONE DATE, NUMERORIFESECUZIONE VARCHAR(20), "
    "TIPORIFESECUZIONE VARCHAR(20), CODICEPRESTAZESECUZIONE VARCHAR(10), CODICEMEDICOESECUZIONE VARCHAR(10), "
    "QUANTITA NUMERIC(15,2), VALOREUNITARIO VARCHAR(20), VALORETOTALE VARCHAR(20), PERCENTUALE NUMERIC(15,2))";

// Each test starts from a destination holding rows 1 and 2 with its generator on 2, so the first
// row a transfer appends takes ID 3; the counts and identifiers expected below build on that.
class PrestazConsigliate : public ImportDati {
protected:
    QString destinazione;

    // The base SetUp comes first because the rest uses the vecchia and inst it leaves ready. The
    // window is not opened here: each test calls apri() itself, once its own data are in place.
    void SetUp() override
    {
        ImportDati::SetUp();
        vecchia->ArchivioVecchio();
        destinazione = inst.ArchivioPrestazConsigliate();
        // two rows already there, under the destination's own generator
        for (const char *s : {"INSERT INTO PRESTAZCONSIGLIATE (ID, NOMEPAZIENTE) VALUES (1, 'GIA PRESENTE')",
                              "INSERT INTO PRESTAZCONSIGLIATE (ID, NOMEPAZIENTE) VALUES (2, 'ANCHE')",
                              "SET GENERATOR IDPRESTAZCONSIGLIATECOUNTER TO 2"})
            esegui(destinazione, s);
    }
    // Runs one statement on a connection of its own and closes it again, so the test holds no
    // connection to the destination when the window opens the same file.
    static void esegui(const QString &file, const QString &sql)
    {
        IBDatabase db;
        db.DatabaseName = file;
        db.Params = {"user_name=SYSDBA", "password=masterkey"};
        db.Open();
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = QStringList{sql};
        // With ParamCheck off, a colon in the statement stays plain text instead of being taken
        // for a parameter.
        q.ParamCheck = false;
        q.ExecSQL();
        // The commit has to precede the close: the window reads through another connection, which
        // sees only committed rows.
        tr.Commit();
        db.Close();
    }
    // The origin table of the older archive with n rows.
    void origine(int n)
    {
        // The table is created by a call of its own, ahead of the rows, because the block that
        // fills it can only be compiled once the table exists.
        vecchia->SQLVecchio({TabellaVecchia});
        QStringList sql;
        // With n = 0 the table stays there but empty, a different case from a missing table.
        // Otherwise the identifiers run from 101 to 100 + n, well away from the destination's, so
        // a transfer that copied them instead of drawing new ones would show.
        if (n > 0)
            sql << "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + QString::number(n) +
                       ") DO BEGIN "
                       "INSERT INTO PRESTAZCONSIGLIATE (ID, OPERATORE, DITTA, DATAINSERIMENTO, CODICEPAZIENTE, "
                       "NOMEPAZIENTE, CODICEPRESTAZCONSIGLIATA, DATAESECUZIONECONSIGLIATA, QUANTITA, VALOREUNITARIO, "
                       "VALORETOTALE, PERCENTUALE, TIPORIFESECUZIONE) VALUES (100 + :I, 2, 'STUDIO ROSSI', "
                       "TIMESTAMP '2024-05-06 10:30:00', 'C' || :I, 'PAZIENTE ' || :I, 'ECG', DATE '2024-06-01', 1, "
                       "'12,5', '25,0', 10, ''); I = I + 1; END END";
        if (!sql.isEmpty())
            vecchia->SQLVecchio(sql);
    }
    void pagina() { f->TabSetImportDati->setCurrentIndex(2); }
    // A file chosen through the page's dialog.
    void scegliFile(QPushButton *pulsante, const QString &file)
    {
        // The answer is prepared before the click, since the click returns only when the modal
        // dialog has closed. The lambda plays the user: it checks the title, picks the file and
        // gives back the dialog's result.
        copione->Modale("DialogApri", [file](QDialog *d) {
            auto *fd = static_cast<QFileDialog *>(d);
            EXPECT_EQ(fd->windowTitle(), "Selezione archivio");
            // The folder is set first, so that the file is selected in the folder that holds it.
            fd->setDirectory(QFileInfo(file).path());
            fd->selectFile(file);
            return int(mrOk);
        });
        pulsante->click();
        VerificaCopione();
    }
    // Queues the expected messages in their order, then clicks; the transfer is over when the
    // click returns, so callers can check the destination at once. A question to be answered
    // during the run must be queued before this call.
    void importa(const QStringList &messaggi)
    {
        for (const QString &m : messaggi)
            copione->Messaggio(m);
        f->ButtonImportPrCons->click();
        VerificaCopione();
    }
    // The condition is appended as it stands, so it must bring its own WHERE; left out, every row
    // is counted.
    qint64 contaDestinazione(const QString &dove = {})
    {
        return LeggiValore(destinazione, "SELECT COUNT(*) FROM PRESTAZCONSIGLIATE " + dove).toLongLong();
    }
};

// Ten rows transferred twice: twenty new rows, identifiers all different and
// above the two already there; the values by their rules.
TEST_F(PrestazConsigliate, DueTrasferimentiAccodano)
{
    origine(10);
    // Row 101 is the one read back as ID 3: '1,234' must arrive as 1.23, rounded to two decimals,
    // and the apostrophe must survive unchanged.
    vecchia->SQLVecchio({"UPDATE PRESTAZCONSIGLIATE SET NOMEPAZIENTE = 'D''ANGELO LUCA', VALOREUNITARIO = '1,234' "
                         "WHERE ID = 101"});
    apri();
    pagina();
    EXPECT_EQ(f->EditOriginePrCons->text(), vecchia->archivio);
    EXPECT_EQ(f->EditDestinazionePrCons->text(), inst.archivio); // no archive of their own: the main one
    EXPECT_TRUE(f->EditOriginePrCons->isReadOnly());
    scegliFile(f->ButtonDestinazionePrCons, destinazione);
    EXPECT_EQ(f->EditDestinazionePrCons->text(), destinazione);

    // The same ten rows go over twice, with no check for duplicates: 2 + 10 + 10 = 22.
    importa({"Importati 10 record"});
    importa({"Importati 10 record"});
    EXPECT_EQ(contaDestinazione(), 22);
    // Gives 20 only if no new identifier repeats and none falls on 1 or 2.
    EXPECT_EQ(LeggiValore(destinazione, "SELECT COUNT(DISTINCT ID) FROM PRESTAZCONSIGLIATE WHERE ID > 2").toInt(), 20);
    // The insertion time 10:30 is dropped and only the date remains, the texts with a comma become
    // numbers, and the empty TIPORIFESECUZIONE becomes NULL.
    EXPECT_EQ(LeggiRighe(destinazione,
                         "SELECT OPERATORE, DITTA, DATAINSERIMENTO, CODICEPAZIENTE, NOMEPAZIENTE, "
                         "DATAESECUZIONECONSIGLIATA, QUANTITA, VALOREUNITARIO, VALORETOTALE, PERCENTUALE, "
                         "TIPORIFESECUZIONE FROM PRESTAZCONSIGLIATE WHERE ID = 3"),
              (QList<QVariantList>{{2, "STUDIO ROSSI", QDate(2024, 5, 6), "C1", "D'ANGELO LUCA", QDate(2024, 6, 1), 1.0,
                                    1.23, 25.0, 10.0, QVariant()}}));
    // ID 4 comes from origin row 102, which the update left alone: '12,5' is read as 12.5.
    EXPECT_EQ(LeggiValore(destinazione, "SELECT VALOREUNITARIO FROM PRESTAZCONSIGLIATE WHERE ID = 4").toDouble(), 12.5);
    // the origin untouched
    EXPECT_EQ(LeggiValore(vecchia->archivio, "SELECT COUNT(*) FROM PRESTAZCONSIGLIATE").toInt(), 10);
}

TEST_F(PrestazConsigliate, AzzeramentoConfermatoORifiutato)
{
    // The path is stored before apri() because the window takes its proposed destination from this
    // TABX row; without the row it proposes the main archive.
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                     "'ArchivioPrestazConsigliate', '" +
                     destinazione + "')");
    apri();
    pagina();
    EXPECT_EQ(f->EditDestinazionePrCons->text(), destinazione);
    // The question carries the full path, so the user sees which archive would be emptied. It is
    // asked twice: "No" must leave both rows, "Yes" none.
    const QString domanda =
        "Eliminare tutte le prestazioni consigliate dell'archivio di destinazione\r\n" + destinazione + "?";
    copione->Messaggio(domanda, mrNo);
    f->ButtonAzzeraPrCons->click();
    VerificaCopione();
    EXPECT_EQ(contaDestinazione(), 2);
    copione->Messaggio(domanda, mrYes);
    f->ButtonAzzeraPrCons->click();
    VerificaCopione();
    EXPECT_EQ(contaDestinazione(), 0);
}

// "Annulla" during the transfer: the rows appended before it are taken away.
TEST_F(PrestazConsigliate, TrasferimentoAnnullatoDisfatto)
{
    // Enough rows for the bar to reach 30 while the transfer is still running.
    origine(300);
    apri();
    pagina();
    scegliFile(f->ButtonDestinazionePrCons, destinazione);
    bool bloccati = false;
    QTimer controllo;
    // Interval 0 fires at every pass of the event loop. The click below blocks the test, so the
    // check runs only when the transfer lets events through.
    controllo.setInterval(0);
    QObject::connect(&controllo, &QTimer::timeout, f.get(), [&] {
        // InfoElab is null until the progress window exists, so it is tested before the bar is
        // read.
        if (f->InfoElab && f->InfoElab->BarraProgresso->value() >= 30) {
            // Stopped before the click on "Annulla", whose question would let events through and
            // enter this function again.
            controllo.stop();
            bloccati = !f->ButtonImportPrCons->isEnabled() && !f->ButtonAzzeraPrCons->isEnabled() &&
                       !f->TabSetImportDati->isEnabled();
            f->InfoElab->ButtonAnnulla->click();
        }
    });
    controllo.start();
    // Queued ahead of importa(), which adds the closing message: the confirmation appears first.
    copione->Messaggio("Annullare l'elaborazione?", mrYes);
    importa({"Importazione annullata"});
    EXPECT_TRUE(bloccati);
    EXPECT_EQ(contaDestinazione(), 2);
    EXPECT_TRUE(f->ButtonImportPrCons->isEnabled());
}

// The checks of the paths and of the tables, each with its message and nothing written.
TEST_F(PrestazConsigliate, ControlliDiArchiviETabelle)
{
    const QString vuoto = inst.path("vuoto.fdb");
    CreaDatabase(vuoto, {});
    apri();
    pagina();
    struct Caso {
        QString origine, destinazione;
        QStringList messaggi;
    };
    const QString manca = inst.path("manca.fdb");
    // Cases 2 and 4 use an older archive that has no table yet, and still expect the message about
    // the destination's path: both paths are checked before any table is looked for. The last case
    // takes destinazione as its origin because that file does have the table.
    const std::vector<Caso> casi{
        {"", destinazione, {"E' necessario specificare il database di origine"}},
        {vecchia->archivio, "", {"E' necessario specificare il database di destinazione"}},
        {manca, destinazione, {"Il database di origine non esiste"}},
        {vecchia->archivio, manca, {"Il database di destinazione non esiste"}},
        {vuoto,
         destinazione,
         {"Attenzione: non è stata trovata la tabella delle prestazioni consigliate nell'archivio di origine"}},
        {destinazione,
         vuoto,
         {"Attenzione: non è stata trovata la tabella delle prestazioni consigliate nell'archivio di destinazione"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.messaggi.first().toStdString());
        f->EditOriginePrCons->setText(c.origine);
        f->EditDestinazionePrCons->setText(c.destinazione);
        importa(c.messaggi);
    }
    // an origin whose table is empty
    origine(0);
    // The table now exists in the origin without rows, so every check passes and the transfer
    // itself finds nothing to do.
    f->EditOriginePrCons->setText(vecchia->archivio);
    f->EditDestinazionePrCons->setText(destinazione);
    importa({"Non sono state trovate prestazioni da importare"});
    EXPECT_EQ(contaDestinazione(), 2);

    // emptying a destination without the table
    f->EditDestinazionePrCons->setText(vuoto);
    // The question comes before the table is touched, so its absence shows only after "Yes".
    copione->Messaggio("Eliminare tutte le prestazioni consigliate dell'archivio di destinazione\r\n" + vuoto + "?",
                       mrYes);
    copione->Messaggio("Errore interno durante l'azzeramento della tabella");
    f->ButtonAzzeraPrCons->click();
    VerificaCopione();
    f->EditDestinazionePrCons->setText("");
    // With no path the question is not asked at all: this message is the only one.
    copione->Messaggio("E' necessario specificare il database di destinazione");
    f->ButtonAzzeraPrCons->click();
    VerificaCopione();
}

// Origin and destination one file: its rows doubled once.
TEST_F(PrestazConsigliate, StessoArchivioRaddoppiato)
{
    apri();
    pagina();
    f->EditOriginePrCons->setText(destinazione);
    f->EditDestinazionePrCons->setText(destinazione);
    // Only the two rows present at the start are read; the copies appended to the same table are
    // not picked up again, so the count stops at 4.
    importa({"Importati 2 record"});
    EXPECT_EQ(contaDestinazione(), 4);
    EXPECT_EQ(contaDestinazione("WHERE NOMEPAZIENTE = 'GIA PRESENTE'"), 2);
}

} // namespace
