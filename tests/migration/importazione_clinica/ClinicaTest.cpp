// The clinical records' and radiology's old tables through the migration
// window: therapy plans with their lines, orphan clean-up and generator (the
// next plan continues after the highest imported code), reports with their
// memos, the x-ray register numbered anew (and never colliding after a failed
// import), its code tables and the service groups.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "../importazione_tabelle/FixtureImport.h"
#include "Parti.h"
#include "clinical/RipRadForm.h"
#include "clinical/TerapieForm.h"
#include "foundation/FinestreAgenda.h"
#include "foundation/Utilita.h"
#include "migration/ImportTabella.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using T = TipoCampoParadox;
using Riga = std::vector<QVariant>;

// Four repetitions of 41 characters give 164, well past the 20 declared for the memo field
// Diagnosi, and each one holds an apostrophe, so the import has to carry over the whole text and
// convert it throughout.
const QString Lunga = QString("Diagnosi dell'anno scorso, con recidiva; ").repeated(4);

// The order here is the order in which the test rows list their values. Codice is text, although
// it ends up in the numeric ID of TERAPIE; that is why records such as "" and "5bis" can exist in
// the old table and have to be dealt with by the import.
std::vector<CampoParadox> CampiTERAPIE(bool conSoloEseguito = true)
{
    std::vector<CampoParadox> c{{"Codice", T::Alfa, 10},
                                {"Data", T::Data, 0},
                                {"Numero", T::Alfa, 5},
                                {"Cliente", T::Alfa, 10},
                                {"NumeroImpegnativaA", T::Alfa, 20},
                                {"NumeroImpegnativaB", T::Alfa, 20},
                                {"DataImpegnativa", T::Data, 0},
                                {"Diagnosi", T::Memo, 20},
                                {"DataIniziale", T::Data, 0},
                                {"DataFinale", T::Data, 0}};
    // The optional field goes last, so leaving it out does not shift the others: a row then simply
    // has ten values instead of eleven.
    if (conSoloEseguito)
        c.push_back({"SoloEseguito", T::Alfa, 1});
    return c;
}

std::vector<CampoParadox> CampiRIGHTER()
{
    return {{"CodiceTerapia", T::Lungo, 0},  {"NumeroRiga", T::Breve, 0},  {"Data", T::Data, 0},  {"Ora", T::Ora, 0},
            {"Professionista", T::Alfa, 10}, {"Prestazione", T::Alfa, 10}, {"Note", T::Alfa, 15}, {"PC", T::Alfa, 4}};
}

// The old register has no identifier of its own, so the import must number the records.
// CodiceCliente is 20 wide, which leaves room for the 17-character code that the failure test
// needs to store here and see refused later.
std::vector<CampoParadox> CampiSTORAD()
{
    return {{"DataPrestazione", T::Data, 0},
            {"CodiceCliente", T::Alfa, 20},
            {"RagSoc", T::Alfa, 64},
            {"Indirizzo", T::Alfa, 32},
            {"Cap", T::Alfa, 6},
            {"Citta", T::Alfa, 32},
            {"Provincia", T::Alfa, 4},
            {"LibrettoSanitario", T::Alfa, 15},
            {"Sesso", T::Alfa, 1},
            {"Eta", T::Breve, 0},
            {"TipoRadiografia", T::Alfa, 10},
            {"NumeroProiezioni", T::Breve, 0},
            {"TempoScopia", T::Numero, 0},
            {"Dap", T::Numero, 0}};
}

// Only the customer, the name and the age vary, enough to tell the records apart after the import.
// The fixed address contains an apostrophe, so each record also checks its conversion to the acute
// accent.
Riga lastra(const QString &cliente, const QString &ragSoc, int eta)
{
    return {d(2019, 4, 1), cliente, ragSoc, "Via dell'Olmo 3", "36100", "VICENZA", "VI", "LIB", "F", eta, "TOR", 2,
            5.0,           2.0};
}

// The tests write their old tables through these helpers before calling AltreTabelle() and apri(),
// then choose tables with scegli() and run them with importa(). Some write a table again while the
// window is open, to see the next run read the new contents.
class ImportClinica : public ImportDati {
protected:
    // The flag must agree with the rows passed in: eleven values each when it is true, ten when it
    // is false.
    void terapie(std::vector<Riga> righe, bool conSoloEseguito = true)
    {
        vecchia->Tabella("TERAPIE\\", "TERAPIE.DB", CampiTERAPIE(conSoloEseguito), 0, std::move(righe));
    }
    void righeTerapie(std::vector<Riga> righe)
    {
        vecchia->Tabella("TERAPIE\\RIGHTER\\", "RIGHTER.DB", CampiRIGHTER(), 0, std::move(righe));
    }
    void storad(std::vector<Riga> righe)
    {
        vecchia->Tabella("STORAD\\", "STORAD.DB", CampiSTORAD(), 0, std::move(righe));
    }
    // The code the therapy window gives a new plan.
    QString nuovoPiano()
    {
        // The code is read while the new plan is still being edited, and only then is the edit
        // given up with Annulla. A test that also checks IDTERAPIECOUNTER does so before calling
        // this, so that the check sees the value the import left.
        TTerapieForm t(nullptr, contesto->CellaDataModule);
        Parte<QPushButton>(t, "ButtonNuovo")->click();
        const QString codice = Parte<QLineEdit>(t, "EditCodiceEditazione")->text();
        Parte<QPushButton>(t, "ButtonAnnulla")->click();
        return codice;
    }
    // An x-ray registered from the agenda, as the radiology window does it.
    bool nuovaLastra()
    {
        // The answer to the dialog is prepared before the call that opens it, because a modal
        // dialog holds that call until it closes. The cast is unchecked, so the name given here
        // must belong to a TRipRadForm.
        copione->Modale("RipRadForm", [](QDialog *x) {
            auto *r = static_cast<TRipRadForm *>(x);
            // The timer is set off by hand instead of being waited for, and before the dose is
            // typed, so that its work cannot replace the 9.
            FaiScattare(r->TimerTipoRad);
            r->EditDAP->setText("9");
            r->ButtonOk->click();
            return r->result();
        });
        // Sheet 10, time 09:00 and room 1 pick out the appointment inserted by agendaRadiologia(),
        // which must have run first. The outcome is kept in a variable so that the script is
        // verified before returning.
        const bool fatto = RegistrazioneRadiografia()(nullptr, contesto->CellaDataModule, "10", "09:00", "1");
        VerificaCopione();
        return fatto;
    }
    // These are the rows one x-ray needs, tied together by their codes: the appointment on sheet
    // 10 names customer C1 and service RX1, and RX1 leads through NOMIRAD to exam TOR. The STORAD
    // import leaves them alone, so the same appointment serves for both x-rays of the test.
    void agendaRadiologia()
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        for (const char *s : {"INSERT INTO CLIENTI (CODICE, RAGSOC, SESSO) VALUES ('C1', 'ROSSI ANNA', 'F')",
                              "INSERT INTO NOMIRAD (CODICELISTINO, CODICE, DESCRIZIONE, TEMPOSCOPIA, DAP) VALUES "
                              "('RX1', 'TOR', 'Torace', 5, 3)",
                              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (10, '2026-03-02', 'RAD')",
                              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICEPRESTAZIONE, CODICECLIENTE, "
                              "NOTE) VALUES (10, '09:00', 1, 'RX1', 'C1', 'rx -- torace --')"})
            inst.SQLArchivio(QString::fromUtf8(s));
    }
};

// Plans with one record without code, lines of a run that imports both:
// RIGHTER first, then TERAPIE, whose clean-up removes the lines of plans
// that did not come; the generator at the highest code, so the next plan
// created in the therapy window is 58.
TEST_F(ImportClinica, TerapieERigheInUnaCorsa)
{
    // The three records cover a full plan, one without code that must be skipped, and one with
    // mostly empty fields. Both "" and a missing value are used, since either must arrive as NULL.
    terapie({{"3", d(2020, 1, 2), "00003", "C'1", "A1", QVariant(), d(2019, 12, 30), Lunga, d(2020, 1, 3),
              d(2020, 2, 3), "1"},
             {"", d(2020, 1, 5), "00004", "C2", "", "", QVariant(), "senza codice", QVariant(), QVariant(), "0"},
             {"57", d(2021, 6, 1), "00057", "C3", "", "B2", QVariant(), "", QVariant(), QVariant(), ""}});
    // The line of plan 99 has no plan in the old table, so it is the one the clean-up has to find.
    righeTerapie({{3, 1, d(2020, 1, 10), o(9, 5), "FIS", "LAS", "dell'anca, dx", "P"},
                  {57, 1, d(2021, 6, 2), o(15, 30), "MED", "VIS", "", ""},
                  {99, 1, d(2018, 1, 1), o(8, 0), "FIS", "LAS", "orfana", "P"}});
    // Plan 40 and its line exist only in the new archive. Neither may survive, because an import
    // replaces the contents of a table and does not add to them.
    inst.SQLArchivio("INSERT INTO TERAPIE (ID, NUMERO) VALUES (40, 'VEC')");
    inst.SQLArchivio("INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, NOTE) VALUES (40, 1, 'vecchia')");
    vecchia->AltreTabelle();
    apri();
    // The tables are chosen in the opposite order to the one they run in: the memo below shows
    // RIGHTER first, as the clean-up at the end of TERAPIE needs the lines already in place.
    scegli({"TERAPIE.DB", "RIGHTER.DB"});
    // The counts are those of the rows already in the new archive, one hand-made row in each
    // table, and not the three records waiting in each old one.
    importa("Avviare l'importazione delle 2 tabelle selezionate?", {"Elaborazione completata"},
            {"RIGHTER: 1 riga", "TERAPIE: 1 riga"});
    EXPECT_EQ(memo(),
              (QStringList{
                  "Inizio elaborazione", "Azzeramento tabella RIGHTER", "Inizio riversamento tabella RIGHTER",
                  "Riversamento dati RIGHTER completato: importati 3 record.", "", "Azzeramento tabella TERAPIE",
                  "Inizio riversamento tabella TERAPIE", "Eliminazione righe orfane",
                  "Riversamento dati TERAPIE completato: importati 2 su 3 record trovati", "", "Fine elaborazione"}));
    // The apostrophe of C'1 becomes an acute accent, empty texts become NULL, and TITOLO and
    // STATUS, which have no field in the old table, stay NULL.
    EXPECT_EQ(righe("SELECT ID, DATA, NUMERO, CLIENTE, NUMEROIMPEGNATIVAA, NUMEROIMPEGNATIVAB, DATAIMPEGNATIVA, "
                    "DATAINIZIALE, DATAFINALE, SOLOESEGUITO, TITOLO, STATUS FROM TERAPIE ORDER BY ID"),
              (QList<QVariantList>{{3, QDate(2020, 1, 2), "00003", "C´1", "A1", QVariant(), QDate(2019, 12, 30),
                                    QDate(2020, 1, 3), QDate(2020, 2, 3), "1", QVariant(), QVariant()},
                                   {57, QDate(2021, 6, 1), "00057", "C3", QVariant(), "B2", QVariant(), QVariant(),
                                    QVariant(), QVariant(), QVariant(), QVariant()}}));
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT DIAGNOSI FROM TERAPIE WHERE ID=3").toString(),
              ApostrofoInAcuto(Lunga));
    EXPECT_EQ(
        righe("SELECT IDTERAPIA, NUMERORIGA, DATA, ORA, PROFESSIONISTA, PRESTAZIONE, NOTE, PC, PRESTFIS, "
              "PROFPERS, DESCRPERS, IMPORTOPERS, AGE_IDSCHEDA, AGE_ORA, AGE_CODICESTANZA FROM RIGHTER "
              "ORDER BY IDTERAPIA"),
        (QList<QVariantList>{{3, 1, QDate(2020, 1, 10), QTime(9, 5), "FIS", "LAS", "dell´anca, dx", "P", QVariant(),
                              QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                             {57, 1, QDate(2021, 6, 2), QTime(15, 30), "MED", "VIS", QVariant(), QVariant(), QVariant(),
                              QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));
    // The generator holds the last code in use, not the next free one: 57 here makes the window
    // propose 58.
    EXPECT_EQ(generatore("IDTERAPIECOUNTER"), "57");
    EXPECT_EQ(nuovoPiano(), "58");
}

// RIGHTER alone keeps lines without plan; TERAPIE without records then
// removes every line and sets the generator to 1. Then TERAPIE without the
// field SoloEseguito: its plans without it, their lines kept.
TEST_F(ImportClinica, TerapieVuotaPoiSenzaSoloEseguito)
{
    terapie({}, false);
    righeTerapie({{2, 1, d(2020, 1, 10), o(9, 5), "FIS", "LAS", "", "P"},
                  {7, 1, d(2020, 1, 10), o(9, 5), "FIS", "LAS", "", ""}});
    vecchia->AltreTabelle();
    apri();
    scegli({"RIGHTER.DB"});
    importa("Avviare l'importazione della tabella selezionata?");
    // Both lines must be present at this point, otherwise the zero checked after the TERAPIE run
    // would prove nothing about its clean-up.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM RIGHTER"), 2);
    scegli({"TERAPIE.DB"});
    importa("Avviare l'importazione della tabella selezionata?");
    // An old table without records is a completed import and not a failure, so the new table is
    // still emptied and the clean-up still runs.
    EXPECT_TRUE(memo().contains("Riversamento dati TERAPIE completato: importati 0 su 0 record trovati"));
    EXPECT_EQ(numero("SELECT COUNT(*) FROM TERAPIE"), 0);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM RIGHTER"), 0);
    EXPECT_EQ(generatore("IDTERAPIECOUNTER"), "1");

    // the old tables changed while the window stays open
    terapie({{"2", d(2020, 1, 2), "00002", "C1", "", "", QVariant(), "", QVariant(), QVariant()}}, false);
    // RIGHTER has to be chosen again because the previous run removed its lines. It brings back
    // those of plans 2 and 7 from the unchanged old table.
    scegli({"RIGHTER.DB", "TERAPIE.DB"});
    importa("Avviare l'importazione delle 2 tabelle selezionate?");
    EXPECT_EQ(righe("SELECT ID, SOLOESEGUITO FROM TERAPIE"), (QList<QVariantList>{{2, QVariant()}}));
    // Plan 2 now exists, so its line stays, while the line of plan 7 is removed again.
    EXPECT_EQ(righe("SELECT IDTERAPIA FROM RIGHTER"), (QList<QVariantList>{{2}}));
    EXPECT_EQ(generatore("IDTERAPIECOUNTER"), "2");
}

// A code that is not a whole number: the plans as they were, the box, the run stops.
TEST_F(ImportClinica, CodiceTerapiaNonNumerico)
{
    // The faulty code is in the second record, after a good one, so the test also shows that plan
    // 5, already read, is not left behind.
    terapie({{"5", d(2020, 1, 2), "00005", "C1", "", "", QVariant(), "", QVariant(), QVariant(), ""},
             {"5bis", d(2020, 1, 2), "00006", "C1", "", "", QVariant(), "", QVariant(), QVariant(), ""}});
    // Row and generator agree at 1, the state that the failed run must give back.
    inst.SQLArchivio("INSERT INTO TERAPIE (ID, NUMERO) VALUES (1, '00001')");
    inst.SQLArchivio("SET GENERATOR IDTERAPIECOUNTER TO 1");
    vecchia->AltreTabelle();
    apri();
    scegli({"TERAPIE.DB"});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"TERAPIE: 1 riga"});
    // The first three entries are skipped to reach the error. It gives the file, the record
    // counted from 1, the field and the offending text in quotes, which is what the user needs to
    // find and correct the record.
    EXPECT_EQ(memo().mid(3, 2),
              (QStringList{"Tabella TERAPIE.DB, record 2, campo Codice: codice non numerico \"5bis\"", ""}));
    EXPECT_EQ(righe("SELECT ID, NUMERO FROM TERAPIE"), (QList<QVariantList>{{1, "00001"}}));
    // A proposal of 2 shows that the generator still stands at 1 and was not moved up to 5 by the
    // good record.
    EXPECT_EQ(nuovoPiano(), "2");
}

// The register numbered 1, 2, 3 in the old table's order; the next x-ray 4.
// Then an import refused at its third record: the register as it was, and
// the generator never below its highest identifier, even when it stood
// lower before (a register filled by hand): the next x-ray does not collide.
TEST_F(ImportClinica, StoradNumeratoDaCapoENessunaCollisioneDopoUnFallimento)
{
    agendaRadiologia();
    // The order follows neither code, name nor age (30, 10, 20), so identifiers 1, 2, 3 can only
    // come from the position in the old table.
    storad({lastra("C3", "TERZO", 30), lastra("C1", "PRIMO", 10), lastra("C'2", "SECONDO", 20)});
    vecchia->AltreTabelle();
    apri();
    scegli({"STORAD.DB"});
    importa("Avviare l'importazione della tabella selezionata?");
    EXPECT_TRUE(memo().contains("Riversamento dati STORAD completato: importati 3 record."));
    EXPECT_EQ(righe("SELECT ID, CODICECLIENTE, INDIRIZZO, ETA, TEMPOSCOPIA, DAP FROM STORAD ORDER BY ID"),
              (QList<QVariantList>{{1, "C3", "Via dell´Olmo 3", 30, 5, 2},
                                   {2, "C1", "Via dell´Olmo 3", 10, 5, 2},
                                   {3, "C´2", "Via dell´Olmo 3", 20, 5, 2}}));
    EXPECT_EQ(generatore("IDSTORADCOUNTER"), "3");
    // This must succeed for the rest to make sense: the row it adds, number 4, is part of the 6
    // counted further down.
    ASSERT_TRUE(nuovaLastra());
    EXPECT_EQ(numero("SELECT MAX(ID) FROM STORAD"), 4);

    // two more by hand, the generator left behind
    inst.SQLArchivio("INSERT INTO STORAD (ID, CODICECLIENTE) VALUES (5, 'MANO')");
    inst.SQLArchivio("INSERT INTO STORAD (ID, CODICECLIENTE) VALUES (6, 'MANO')");
    // The third customer code has 17 characters: it fits the old field of 20 but is refused by the
    // new table. Two good records come before it and one after, so the failure falls in the middle
    // of the work.
    storad({lastra("C4", "A", 1), lastra("C5", "B", 2), lastra("CODICETROPPOLUNGO", "C", 3), lastra("C6", "D", 4)});
    scegli({"STORAD.DB"});
    // The six rows are the 3 imported, the x-ray registered from the agenda and the 2 inserted by
    // hand.
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"STORAD: 6 righe"});
    // The emptying was already logged when the error came, yet the count below is still 6, so a
    // failed run must undo the emptying as well as the inserts.
    EXPECT_EQ(memo()[1], "Azzeramento tabella STORAD");
    EXPECT_TRUE(memo().contains("Errore interno esecuzione script SQL:"));
    EXPECT_EQ(numero("SELECT COUNT(*) FROM STORAD"), 6);
    // The rule is only that the generator may not be below the highest identifier. Had it gone
    // back to the 4 it held before the run, the next x-ray would have taken 5, which is in use.
    EXPECT_GE(generatore("IDSTORADCOUNTER").toInt(), 6);
    ASSERT_TRUE(nuovaLastra());
    EXPECT_EQ(numero("SELECT COUNT(*) FROM STORAD"), 7);
    EXPECT_EQ(numero("SELECT MAX(ID) FROM STORAD"), 7);
}

// The reports with their memos, the exam types with amounts and doses, the
// label descriptions, the two classifications and the groups, in one run;
// a second run gives the same tables.
TEST_F(ImportClinica, RefertiRadiologiaEGruppi)
{
    // Five lines of 40 characters make 200, again past the declared 20, this time with line breaks
    // that must survive along with the converted apostrophes.
    const QString testo = QString("Referto dell'esame: nulla da segnalare.\n").repeated(5);
    // The second report has only its code, patient and professional filled in, to show that an
    // empty memo, date or invoice arrives as NULL and does not stop the import.
    vecchia->Tabella(
        "REFERTI\\", "REFERTI.DB",
        {{"Codice", T::Lungo, 0},
         {"CodiceFattura", T::Lungo, 0},
         {"CodicePaziente", T::Alfa, 10},
         {"CodiceProfessionista", T::Alfa, 10},
         {"Data", T::Data, 0},
         {"Prestazione", T::Memo, 20},
         {"Testo", T::Memo, 20}},
        1, {{1, 12, "C'1", "P1", d(2020, 3, 4), "Ecografia", testo}, {2, QVariant(), "C2", "P1", QVariant(), "", ""}});
    // Apostrophes appear in codes as well as in descriptions, because both must be converted. The
    // second exam has no amount or doses, which must stay NULL and not become zero.
    vecchia->Tabella("INITAB\\NOMIRAD\\", "NOMIRAD.DB",
                     {{"Codice", T::Alfa, 10},
                      {"Descrizione", T::Alfa, 50},
                      {"Tariffa", T::Valuta, 0},
                      {"CodiceListino", T::Alfa, 10},
                      {"Classificazione1", T::Alfa, 40},
                      {"Classificazione2", T::Alfa, 40},
                      {"TempoScopia", T::Numero, 0},
                      {"Dap", T::Numero, 0}},
                     1,
                     {{"TOR", "Torace dell'adulto", 35.5, "RX1", "A", "", 5.0, 2.5},
                      {"R'A", "Rachide", QVariant(), "RX2", "", "", QVariant(), QVariant()}});
    vecchia->Tabella("INITAB\\PETICRX\\", "PETICRX.DB",
                     {{"CodicePrestazione", T::Alfa, 10}, {"DescrizionePrestazione", T::Alfa, 50}}, 1,
                     {{"RX'1", "Etichetta dell'esame"}});
    for (const char *t : {"CLRAD1", "CLRAD2"})
        vecchia->Tabella(QString("INITAB\\%1\\").arg(t), QString("%1.DB").arg(t),
                         {{"Codice", T::Alfa, 10}, {"Descrizione", T::Alfa, 40}}, 1,
                         {{"A", "Classe dell'esame"}, {"B", ""}});
    vecchia->Tabella("INITAB\\GRPREST\\", "GRPREST.DB",
                     {{"CodiceGruppo", T::Alfa, 10}, {"DescrizioneGruppo", T::Alfa, 40}}, 1,
                     {{"FIS'IO", "Fisioterapia dell'anca"}});
    // Only GRPREST holds a row beforehand, so in the first round it is the only table listed with
    // a count. The row must be gone after the import.
    inst.SQLArchivio("INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('VEC', 'vecchio')");
    vecchia->AltreTabelle();
    apri();
    const QStringList tabelle{"CLRAD1.DB", "CLRAD2.DB", "GRPREST.DB", "NOMIRAD.DB", "PETICRX.DB", "REFERTI.DB"};
    // The second round runs in the same window on tables filled by the first. Rows added instead
    // of replaced would show up as duplicates in the checks below.
    for (int giro = 0; giro < 2; ++giro) {
        SCOPED_TRACE(giro);
        scegli(tabelle);
        // From the second round on, the six tables all hold rows, so each is listed with the
        // number the first round imported.
        importa("Avviare l'importazione delle 6 tabelle selezionate?", {"Elaborazione completata"},
                giro == 0 ? QStringList{"GRPREST: 1 riga"}
                          : QStringList{"CLRAD1: 2 righe", "CLRAD2: 2 righe", "GRPREST: 1 riga", "NOMIRAD: 2 righe",
                                        "PETICRX: 1 riga", "REFERTI: 2 righe"});
        // The expected text is built again in each round, because the memo holds the current run
        // only and does not continue from the one before.
        QStringList atteso{"Inizio elaborazione"};
        // Each table adds four entries, the last one blank, so with the opening and closing lines
        // the memo has 1 + 6 × 4 + 1 = 26.
        for (const auto &[t, n] : std::vector<std::pair<QString, int>>{
                 {"CLRAD1", 2}, {"CLRAD2", 2}, {"GRPREST", 1}, {"NOMIRAD", 2}, {"PETICRX", 1}, {"REFERTI", 2}})
            atteso << "Azzeramento tabella " + t << "Inizio riversamento tabella " + t
                   << "Riversamento dati " + t + " completato: importati " + QString::number(n) + " record."
                   << "";
        EXPECT_EQ(memo(), atteso << "Fine elaborazione");
        EXPECT_EQ(righe("SELECT CODICE, IDFATTURA, CODICEPAZIENTE, CODICEPROFESSIONISTA, DATA, PRESTAZIONE, TESTO "
                        "FROM REFERTI ORDER BY CODICE"),
                  (QList<QVariantList>{{1, 12, "C´1", "P1", QDate(2020, 3, 4), "Ecografia", ApostrofoInAcuto(testo)},
                                       {2, QVariant(), "C2", "P1", QVariant(), QVariant(), QVariant()}}));
        // Amount and dose are scaled to whole numbers in the query, so the comparison does not
        // depend on how decimals are returned: 35.5 × 100 gives 3550 and 2.5 × 10 gives 25.
        EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE, CAST(TARIFFA * 100 AS INTEGER), CODICELISTINO, CLASSIFICAZIONE1, "
                        "CLASSIFICAZIONE2, TEMPOSCOPIA, CAST(DAP * 10 AS INTEGER) FROM NOMIRAD ORDER BY CODICELISTINO"),
                  (QList<QVariantList>{
                      {"TOR", "Torace dell´adulto", 3550, "RX1", "A", QVariant(), 5, 25},
                      {"R´A", "Rachide", QVariant(), "RX2", QVariant(), QVariant(), QVariant(), QVariant()}}));
        EXPECT_EQ(righe("SELECT CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE FROM PETICRX"),
                  (QList<QVariantList>{{"RX´1", "Etichetta dell´esame"}}));
        for (const char *t : {"CLRAD1", "CLRAD2"})
            EXPECT_EQ(righe(QString("SELECT CODICE, DESCRIZIONE FROM %1 ORDER BY CODICE").arg(t)),
                      (QList<QVariantList>{{"A", "Classe dell´esame"}, {"B", QVariant()}}));
        EXPECT_EQ(righe("SELECT CODICEGRUPPO, DESCRIZIONEGRUPPO FROM GRPREST"),
                  (QList<QVariantList>{{"FIS´IO", "Fisioterapia dell´anca"}}));
    }
}

// A memo file gone after the window opened: the reports as they were.
TEST_F(ImportClinica, RefertiSenzaFileDeiMemo)
{
    // The text is 240 characters long, beyond the 20 declared for the field, so this report cannot
    // be read without the memo file.
    vecchia->Tabella("REFERTI\\", "REFERTI.DB",
                     {{"Codice", T::Lungo, 0},
                      {"CodiceFattura", T::Lungo, 0},
                      {"CodicePaziente", T::Alfa, 10},
                      {"CodiceProfessionista", T::Alfa, 10},
                      {"Data", T::Data, 0},
                      {"Prestazione", T::Memo, 20},
                      {"Testo", T::Memo, 20}},
                     1, {{1, 12, "C1", "P1", d(2020, 3, 4), "Ecografia", QString("lungo ").repeated(40)}});
    inst.SQLArchivio("INSERT INTO REFERTI (CODICE, TESTO) VALUES (9, 'di prima')");
    vecchia->AltreTabelle();
    apri();
    const QString db = vecchia->File("REFERTI\\", "REFERTI.DB");
    // The last three characters, ".DB", are replaced by ".mb" to get the memo file's name. The
    // removal is asserted, since with the file still there the import would go through and the
    // checks below would mislead.
    ASSERT_TRUE(QFile::remove(db.left(db.size() - 3) + ".mb"));
    scegli({"REFERTI.DB"});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"}, {"REFERTI: 1 riga"});
    // The error follows the emptying directly, with no line announcing the transfer, and the
    // closing "Fine elaborazione" is absent because the run stops. Report 9 must still be there
    // even though the emptying was logged.
    EXPECT_EQ(memo(), (QStringList{"Inizio elaborazione", "Azzeramento tabella REFERTI",
                                   "Tabella REFERTI.DB (REFERTI\\) non accessibile: il file dei memo della tabella "
                                   "Referti.db è danneggiato o mancante",
                                   ""}));
    EXPECT_EQ(righe("SELECT CODICE, TESTO FROM REFERTI"), (QList<QVariantList>{{9, "di prima"}}));
}

// The treatment line's payment mark: its text with the decimal comma as a point.
TEST(RegolaDecimaleTesto, VirgolaInPunto)
{
    // The result is still text, "12.5" and not a number, because the same field can also hold
    // letters.
    EXPECT_EQ(ValoreDaRegola(Regola::DecimaleTesto, QVariant(), "12,5").valore, QVariant("12.5"));
    // A text without a comma passes unchanged and is not treated as an invalid number.
    EXPECT_EQ(ValoreDaRegola(Regola::DecimaleTesto, QVariant(), "P").valore, QVariant("P"));
    // An empty text gives NULL, in line with the way the table imports above treat empty fields.
    EXPECT_TRUE(ValoreDaRegola(Regola::DecimaleTesto, QVariant(), "").valore.isNull());
}

} // namespace
