// The x-ray labels window opened as the agenda opens it on a day: the
// preview and its selection, the labels' request to the report library, and
// the worklist of a radiology database made here, sent, sent again and
// partly refused.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "clinical/StEtRXForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestreAgenda.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Builds the closing message of a sending, with the counts in the order inserted, already present,
// refused. esito(1, 0, 1) reads as one row inserted, none found, one failed. The \r separators and
// the accented text are part of what the script expects, so a change of wording in the window has
// to be repeated here.
QString esito(int inseriti, int presenti, int falliti)
{
    return QString("Aggiornamento completato.\rRecord inseriti: %1\rRecord già presenti: %2\rRecord non inseriti per "
                   "fallimento operazione: %3")
        .arg(inseriti)
        .arg(presenti)
        .arg(falliti);
}

// Flattens a database row to one string, so that a single comparison covers the values and the
// column order too.
QString testo(const QVariantList &riga)
{
    QStringList l;
    // A null gets its own mark, because toString would turn it into an empty string and the two
    // could no longer be told apart.
    for (const QVariant &v : riga)
        l << (v.isNull() ? QStringLiteral("<NULL>") : v.toString());
    return l.join('|');
}

// Fixture with one day of appointments, a substitute for the report library and, on request, a
// radiology database. The appointments are written in SetUp; a test that needs the worklist calls
// conFuji before apri, so that the settings are already stored when the window opens.
class EtichetteRX : public ConContesto {
protected:
    std::unique_ptr<Sostituto> plevon;
    // Path of the radiology database; empty until conFuji runs.
    QString radiologia;

    void SetUp() override
    {
        ConContesto::SetUp();
        FormatiLibreria().ImpostaFormatiLibreria();
        // Four appointments on 2 March 2026, each for a different case. RX1 has its description in
        // PETICRX, RX2 only in PRESTSTD, RX3 in neither. VIS is not in PETICRX, so it must not be
        // listed. C2 has no birth date, which keeps the second row out of the selection, and C3
        // has no sex, which shows up later in the worklist row.
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA, SESSO, DATANASCITA) VALUES ('C1', 'ROSSI MARIO', "
                 "'VICENZA', 'M', '1980-05-10')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'BIANCHI ANNA')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, DATANASCITA) VALUES ('C3', 'VERDI LUCA', '1990-01-02')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE) VALUES ('RX2', 'Rachide')",
                 "INSERT INTO PETICRX (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE) VALUES ('RX1', 'Torace')",
                 "INSERT INTO PETICRX (CODICEPRESTAZIONE) VALUES ('RX2')",
                 "INSERT INTO PETICRX (CODICEPRESTAZIONE) VALUES ('RX3')",
                 "INSERT INTO ECOMAMMOFUJI (CODICEPRESTAZIONE, MODALITA) VALUES ('RX2', 'MG')",
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (10, '2026-03-02', 'RAD')",
                 "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME) "
                 "VALUES (10, '09:30', 1, 'RX1', 'C1', 'ROSSI MARIO')",
                 "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME) "
                 "VALUES (10, '10:00', 1, 'RX2', 'C2', 'BIANCHI ANNA')",
                 // a service without any description
                 "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME) "
                 "VALUES (10, '11:00', 1, 'RX3', 'C3', 'VERDI LUCA')",
                 "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, CODICECLIENTE) VALUES (10, "
                 "'12:00', 1, 'VIS', 'C1')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        plevon = std::make_unique<Sostituto>(inst, "libPlevon.so");
    }
    // Creates the radiology database from its schema, adds a trigger that can refuse a row, then
    // stores in TABX the settings that enable the sending, give the database path and name the
    // x-ray room.
    void conFuji()
    {
        radiologia = inst.temp + "radiologia.fdb";
        IBDatabase db;
        db.DatabaseName = radiologia;
        db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
        db.CreateDatabase();
        EseguiScriptSQL(db, TestoSchema("radiologia.sql"));
        // the radiology system refuses the first patient once the first two studies are in
        EseguiScriptSQL(db, "CREATE EXCEPTION RIFIUTATO 'rifiutato';\n"
                            "SET TERM ^ ;\n"
                            "CREATE TRIGGER WORKLIST_PROVA FOR WORKLIST BEFORE INSERT AS BEGIN "
                            "IF (NEW.ID_PAZIENTE = 'C1' AND NEW.CODICE > 2) THEN EXCEPTION RIFIUTATO; END^\n"
                            "SET TERM ; ^\n");
        db.Close();
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AbilitaFuji', "
                         "'1')");
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                         "'ArchivioFuji', '" +
                         radiologia + "')");
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                         "'NomeRadioGrafico', 'SALA 1')");
    }
    // Opens the window on the day of the appointments and runs azione inside it. The handler is
    // registered first because the window is modal: the opening call returns only once the handler
    // has closed it. An ASSERT that fails in azione leaves only that function, so the close button
    // is still clicked.
    void apri(std::function<void(TStEtRXForm *)> azione)
    {
        ApriContesto();
        copione->Modale("StEtRXForm", [azione](QDialog *d) {
            auto *e = static_cast<TStEtRXForm *>(d);
            azione(e);
            e->ButtonChiudi->click();
            return e->result();
        });
        EtichetteRadiografie()(nullptr, contesto->CellaDataModule, QDate(2026, 3, 2));
        VerificaCopione();
    }
};

// The listed services of the day, in time order; rows with a birth date
// selected; F3 toggles, the select-all counts the rows left out; the date
// checks of the preview.
TEST_F(EtichetteRX, AnteprimaESelezione)
{
    apri([this](TStEtRXForm *e) {
        EXPECT_TRUE(e->ButtonInviaFuji->isHidden());
        // Three rows out of four appointments: the VIS one is left out.
        ASSERT_EQ(e->TabAnteprima.size(), 3u);
        EXPECT_EQ(e->TabAnteprima[0].DescrizionePrestazione, "Torace");
        EXPECT_EQ(e->TabAnteprima[1].DescrizionePrestazione, "Rachide");
        EXPECT_EQ(e->TabAnteprima[2].DescrizionePrestazione, "");
        // The selection holds row numbers from 1, while TabAnteprima counts from 0: 1 and 3 are C1
        // and C3.
        EXPECT_EQ(e->Selezione, QSet<int>({1, 3}));
        e->GridAnteprima->setCurrentIndex(e->GridAnteprima->model()->index(1, 0));
        copione->Messaggio("Il cliente selezionato non ha la data di nascita");
        // The key is sent as a release, and sendEvent delivers it at once, so the expected message
        // has already appeared when the script is checked.
        QKeyEvent f3(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(e->GridAnteprima, &f3);
        VerificaCopione();
        e->GridAnteprima->setCurrentIndex(e->GridAnteprima->model()->index(0, 0));
        // The current row is the first, selected until now, so the toggle removes 1 and leaves 3.
        e->CambiaSelezione();
        EXPECT_EQ(e->Selezione, QSet<int>({3}));
        copione->Messaggio("Esclusi 1 record per data di nascita mancante");
        e->ButtonSelez->click();
        VerificaCopione();
        EXPECT_EQ(e->Selezione, QSet<int>({1, 3}));
        // With an empty selection the print stops at the message and no request reaches the
        // library.
        e->ButtonDeselez->click();
        copione->Messaggio("Nessun record selezionato");
        e->ButtonStampa->click();
        VerificaCopione();
        EXPECT_TRUE(plevon->Chiamate().isEmpty());
        // Each case has one faulty date beside a valid one, so the message can only come from that
        // fault: a missing end, a start that is not a date, and 31 February, well formed but not
        // in the calendar.
        const std::tuple<const char *, const char *, const char *> casi[] = {
            {"02/03/2026", "", "Specificare un range date"},
            {"x", "02/03/2026", "Indicare una data iniziale valida"},
            {"02/03/2026", "31/02/2026", "Indicare una data finale valida"},
        };
        for (const auto &[inizio, fine, messaggio] : casi) {
            e->EditDataIniziale->setText(inizio);
            e->EditDataFinale->setText(fine);
            copione->Messaggio(messaggio);
            e->ButtonAnteprima->click();
            VerificaCopione();
        }
        // a day without listed services
        e->EditDataIniziale->setText("03/03/2026");
        e->EditDataFinale->setText("03/03/2026");
        e->ButtonAnteprima->click();
        EXPECT_TRUE(e->TabAnteprima.empty());
        EXPECT_TRUE(e->Selezione.isEmpty());
    });
}

// Rectangular labels: each selected appointment twice in the one-shot
// table, named to the library through SQLStampa; the table gone afterwards.
TEST_F(EtichetteRX, Etichette)
{
    apri([this](TStEtRXForm *e) {
        e->ButtonStampa->click();
        ASSERT_EQ(plevon->Chiamate().size(), 1);
        const QString r = plevon->Richiesta();
        EXPECT_TRUE(r.contains("Report/PRETRX.LBL</NomeReport>")) << r.toStdString();
        EXPECT_TRUE(r.contains("<TitoloStampa>Stampa etichette radiografie</TitoloStampa>"));
        // Only the start of the table name is compared, as the rest follows the prefix and is not
        // fixed here.
        EXPECT_TRUE(r.contains("<SQLStampa>SELECT * FROM TMP_ST_USER1_")) << r.toStdString();
        EXPECT_TRUE(r.contains("<AnteprimaDiretta>1</AnteprimaDiretta>"));
        // The CD choice switches the report from PRETRX to PRETRX2, and the edit box adds its own
        // flag to the request. Richiesta counts from 0, so 1 is this second print.
        e->RadioCD->setChecked(true);
        e->CheckEditReport->setChecked(true);
        e->ButtonStampa->click();
        EXPECT_TRUE(plevon->Richiesta(1).contains("Report/PRETRX2.LBL</NomeReport>"));
        EXPECT_TRUE(plevon->Richiesta(1).contains("<EditaReportDiretto>1</EditaReportDiretto>"));
    });
    // Checked after the window has closed, in the system table that lists the relations. STARTING
    // WITH takes the underscores literally, where LIKE would treat them as wildcards.
    EXPECT_EQ(conta("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_'"), 0);
}

// The worklist: the rows by position; a second sending finds every row, the
// one with no description too; a refused row is counted and the others go on.
TEST_F(EtichetteRX, Worklist)
{
    conFuji();
    apri([this](TStEtRXForm *e) {
        EXPECT_FALSE(e->ButtonInviaFuji->isHidden());
        copione->Messaggio("Confermare l'aggiornamento dell'archivio fuji dei record selezionati?", mrYes);
        copione->Messaggio(esito(2, 0, 0));
        e->ButtonInviaFuji->click();
        VerificaCopione();
        const auto righe = LeggiRighe(radiologia, "SELECT * FROM WORKLIST ORDER BY CODICE");
        ASSERT_EQ(righe.size(), 2);
        // The values follow the column order of the schema. Date and time lose their separators,
        // surname and name are joined by ^, and the last field combines the sheet number and the
        // time: 10 and 09:30 give 10_093000.
        EXPECT_EQ(testo(righe[0]), "1|SALA 1|20260302|093000|CR|RX1 Torace|ROSSI^MARIO|C1|19800510|M|10_093000");
        // no description: NULL, as the presence check compares it
        EXPECT_EQ(testo(righe[1]), "2|SALA 1|20260302|110000|CR|<NULL>|VERDI^LUCA|C3|19900102|O|10_110000");
        // Same selection, nothing changed in between: both rows must be recognised as present, and
        // the count in the table stays at 2.
        copione->Messaggio("Confermare l'aggiornamento dell'archivio fuji dei record selezionati?", mrYes);
        copione->Messaggio(esito(0, 2, 0));
        e->ButtonInviaFuji->click();
        VerificaCopione();
        EXPECT_EQ(ContaRighe(radiologia, "SELECT 1 FROM WORKLIST"), 2);

        // the radiology system refuses one patient: the other row still goes
        {
            // The inner block closes this connection before the window sends again, and the commit
            // makes the deletion visible to it.
            IBDatabase db;
            db.DatabaseName = radiologia;
            db.Open();
            TransazionePropria tr(nullptr, &db);
            IBQuery q(nullptr, &db, &tr);
            q.ParamCheck = false;
            q.SQL = {"DELETE FROM WORKLIST"};
            q.ExecSQL();
            tr.Commit();
        }
        copione->Messaggio("Confermare l'aggiornamento dell'archivio fuji dei record selezionati?", mrYes);
        // The table is empty but the codes go on from 2, so C1 gets a code above 2 and the trigger
        // refuses it. The error message comes before the totals, and C3 is still inserted: one in,
        // none present, one failed.
        copione->Messaggio("Impossibile inserire nell'archivio Fuji");
        copione->Messaggio(esito(1, 0, 1));
        e->ButtonInviaFuji->click();
        VerificaCopione();
        EXPECT_EQ(ContaRighe(radiologia, "SELECT 1 FROM WORKLIST"), 1);
        EXPECT_EQ(LeggiValore(radiologia, "SELECT ID_PAZIENTE FROM WORKLIST").toString(), "C3");
    });
}

} // namespace
