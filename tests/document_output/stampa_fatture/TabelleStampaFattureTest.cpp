// The print tables of the invoice print form: both layouts as the report
// projects read them, the normal fill at page boundaries, the header's
// values, the basic mode's groups and pages, emptying and dropping.
#include <QCheckBox>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "Documenti.h"
#include "platform/CalcoliImporto.h"
#include "platform/Importo.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Adds to the shared fixture a way to read a print table's layout back from the database
// catalogue, so the tests compare the tables as the engine holds them and not the statement that
// created them.
class TabelleStampa : public StampaFatture {
protected:
    // "NAME TYPE" of every column in order, then "PK(...)".
    QStringList struttura(const QString &tabella)
    {
        // The table name goes into the query as it stands and is matched against the catalogue, so
        // it must have the exact case stored there. A name that isn't found gives no columns and
        // just "PK()", which fails the comparison instead of passing unnoticed.
        QStringList r;
        // The catalogue pads its names with blanks, hence the TRIM. The order by field position
        // matters because the result is compared as a list, so two swapped columns count as a
        // difference.
        for (const QVariantList &c :
             leggi("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_PRECISION, "
                   "F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH, RF.RDB$NULL_FLAG FROM RDB$RELATION_FIELDS RF "
                   "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = '" +
                   tabella + "' ORDER BY RF.RDB$FIELD_POSITION")) {
            QString tipo;
            // The numbers are the engine's own field type codes. Only the types that the two
            // layouts use are translated.
            switch (c[1].toInt()) {
            case 7: tipo = "SMALLINT"; break;
            case 8: tipo = "INTEGER"; break;
            case 12: tipo = "DATE"; break;
            case 37: tipo = QStringLiteral("VARCHAR(%1)").arg(c[5].toInt()); break;
            // A 64-bit integer column is a DECIMAL when its subtype is 2. The catalogue keeps the
            // scale as a negative number, so precision 15 with scale -2 becomes DECIMAL(15,2). Any
            // other subtype, NUMERIC included, comes out as BIGINT.
            case 16:
                tipo = c[2].toInt() == 2 ? QStringLiteral("DECIMAL(%1,%2)").arg(c[3].toInt()).arg(-c[4].toInt())
                                         : QStringLiteral("BIGINT");
                break;
            // An unforeseen type keeps its code after a question mark, so it can't match an
            // expected entry and the failure message shows which code was met.
            default: tipo = "?" + c[1].toString();
            }
            // The null flag is 1 for a NOT NULL column and NULL otherwise. A NULL reads as 0 here,
            // so nullable columns get no suffix.
            r << c[0].toString() + " " + tipo + (c[6].toInt() == 1 ? " NOT NULL" : "");
        }
        // The key columns come from the segments of the index behind the primary key constraint,
        // in key order: PK(NPAGINA,NRIGA) and PK(NRIGA,NPAGINA) would be different results.
        QStringList chiave;
        for (const QVariantList &c :
             leggi("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C JOIN "
                   "RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME WHERE "
                   "C.RDB$RELATION_NAME = '" +
                   tabella + "' AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY S.RDB$FIELD_POSITION"))
            chiave << c[0].toString();
        r << "PK(" + chiave.join(',') + ")";
        return r;
    }
};

// The amounts block of the normal header, placed by testataNormale between TIPOIVA and the
// client's columns. The order of the entries is part of what is checked.
const QStringList ImportiTestata = {
    "IMPONIBILE1 DECIMAL(15,2)",   "ALIQUOTA1 DECIMAL(15,2)", "IMPOSTA1 DECIMAL(15,2)",
    "IMPONIBILE2 DECIMAL(15,2)",   "ALIQUOTA2 DECIMAL(15,2)", "IMPOSTA2 DECIMAL(15,2)",
    "IMPONIBILE3 DECIMAL(15,2)",   "ALIQUOTA3 DECIMAL(15,2)", "IMPOSTA3 DECIMAL(15,2)",
    "TOTALEIMPORTI DECIMAL(15,2)", "PERCIVA DECIMAL(15,2)",   "IMPORTOIVA DECIMAL(15,2)"};

// Builds the expected normal header. The kinds of document differ in the fifth column alone, so
// the caller passes that whole entry: "PAGAMENTO SMALLINT" or, for the professional's invoices,
// "NFTPROF VARCHAR(12)".
QStringList testataNormale(const QString &quinta)
{
    QStringList r{
        "NPAGINA SMALLINT NOT NULL", "FLAG1 DECIMAL(15,2)",  "FLAG2 SMALLINT",  "TOTALEFATTURA DECIMAL(15,2)", quinta,
        "DATAFATTURA DATE",          "NFATTURA VARCHAR(12)", "TIPOIVA SMALLINT"};
    r << ImportiTestata;
    r << QStringList{"RAGSOCCLIENTE VARCHAR(64)",
                     "INDIRIZZO VARCHAR(32)",
                     "CITTA VARCHAR(78)",
                     "CFPI VARCHAR(28)",
                     "DATANASCITA DATE",
                     "LUOGONASCITA VARCHAR(32)",
                     "CITTARESIDENZA VARCHAR(32)",
                     "TITOLO VARCHAR(5)",
                     "RAGSOC VARCHAR(64)",
                     "SPECIALITA VARCHAR(70)",
                     "INDIRIZZOPROF VARCHAR(32)",
                     "CITTAPROF VARCHAR(32)",
                     "CF VARCHAR(16)",
                     "PI VARCHAR(11)",
                     "TITOLO1 VARCHAR(64)",
                     "DATIDITTA VARCHAR(2)",
                     "RAGSOCDITTA VARCHAR(64)",
                     "INDIRIZZODITTA VARCHAR(32)",
                     "CAPDITTA VARCHAR(5)",
                     "CITTADITTA VARCHAR(32)",
                     "PROVINCIADITTA VARCHAR(2)",
                     "PIDITTA VARCHAR(11)",
                     "BOLLOVIRTUALE SMALLINT",
                     "TIPODOCUMENTO VARCHAR(12)",
                     "INIBIZIONEBOLLO SMALLINT",
                     "PK(NPAGINA)"};
    return r;
}

} // namespace

// Both layouts with their names, types, order and keys; the tables are named
// per user and per form, and go when the form closes.
TEST_F(TabelleStampa, Strutture)
{
    // The lines' key joins page and line number because line numbers start again from 1 on each
    // page.
    const QStringList righeNormale{"NPAGINA INTEGER NOT NULL",      "NRIGA SMALLINT NOT NULL",
                                   "QUANTITA DECIMAL(15,2)",        "DESCRIZIONE VARCHAR(50)",
                                   "PREZZOUNITARIO DECIMAL(15,2)",  "IMPORTO DECIMAL(15,2)",
                                   "CODICEPRESTAZIONE VARCHAR(10)", "PERCENTUALE DECIMAL(15,2)",
                                   "ALIQUOTAIVA DECIMAL(15,2)",     "PK(NPAGINA,NRIGA)"};
    const QStringList testataBasic{"NPAGINA SMALLINT NOT NULL",   "DATAFATTURA DATE",
                                   "NFATTURA VARCHAR(12)",        "RAGSOC VARCHAR(64)",
                                   "INDIRIZZO VARCHAR(32)",       "CAP VARCHAR(6)",
                                   "CITTA VARCHAR(32)",           "PROVINCIA VARCHAR(4)",
                                   "TOTALEFATTURA DECIMAL(15,2)", "DURATAPIANO INTEGER",
                                   "PERIODCONTROLLI INTEGER",     "TOTURGENTE DECIMAL(15,2)",
                                   "TIPOPAGINA INTEGER",          "TOTALEIMPORTI DECIMAL(15,2)",
                                   "FLAG1 DECIMAL(15,2)",         "PK(NPAGINA)"};
    const QStringList righeBasic{"NPAGINA INTEGER NOT NULL", "NRIGA SMALLINT NOT NULL", "QUANTITA DECIMAL(15,2)",
                                 "DESCRIZIONE VARCHAR(50)",  "IMPORTO DECIMAL(15,2)",   "DENTE VARCHAR(3)",
                                 "URGENTE SMALLINT",         "TIPORIGA SMALLINT",       "PK(NPAGINA,NRIGA)"};
    // Set before any form is opened and left on for all four cases, so the first three also prove
    // that the setting doesn't change the layout of documents other than pre-invoices.
    impostazione("ModalitaOpBasic", "1");
    // One document numbered 7 for each kind from 0 to 4, so every case below can open the same id.
    for (int t = 0; t <= 4; ++t)
        documento(t, 7);
    struct Caso {
        int tipo;
        QStringList testate, righe;
    } casi[] = {
        {TipoFattura, testataNormale("PAGAMENTO SMALLINT"), righeNormale},
        {TipoFattura3, testataNormale("PAGAMENTO SMALLINT"), righeNormale},
        {TipoFatturaProf, testataNormale("NFTPROF VARCHAR(12)"), righeNormale},
        {TipoPreFattura, testataBasic, righeBasic}, // basic mode is for pre-invoices only
    };
    QStringList nomi;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipo);
        apri(c.tipo, 7);
        EXPECT_TRUE(f->TabellaTestate().startsWith("TMP_ST_USER1_"));
        // The two names share everything but their last two characters: the lines' table is the
        // header's name with that ending replaced by "_R". Code that knows one name can derive the
        // other.
        EXPECT_EQ(f->TabellaRighe(), f->TabellaTestate().chopped(2) + "_R");
        EXPECT_EQ(struttura(f->TabellaTestate()), c.testate);
        EXPECT_EQ(struttura(f->TabellaRighe()), c.righe);
        nomi << f->TabellaTestate();
        // the form used without being shown leaves its tables to the caller
        EXPECT_TRUE(f->EliminaTabelle());
        // Checked before the form is released, so a table left by one case shows up in that case
        // and not in the next.
        EXPECT_EQ(tabelleStampa(), 0);
        f.reset();
    }
    // Without repeated names the list keeps its four entries. A number used twice would shorten
    // it.
    nomi.removeDuplicates();
    EXPECT_EQ(nomi.size(), 4); // a new number for each form
}

// The normal fill at page boundaries: pages, lines within the page, the
// document's rows in NRIGA order and the padding of the last page.
TEST_F(TabelleStampa, PagineNormali)
{
    // ultimaPagina and ultimaRiga say where the document's last row must land. With 120 rows at 99
    // per page, the last is row 21 of page 2, since 120 - 99 = 21. The zeros of the first case are
    // never compared.
    struct Caso {
        int righe, perPagina, pagine, ultimaPagina, ultimaRiga;
    } casi[] = {
        {0, 30, 1, 0, 0},   // one page of blank lines
        {30, 30, 1, 1, 30}, // full page, no padding
        {31, 30, 2, 2, 1},  // the 31st row opens page 2
        {5, 2, 3, 3, 1},    {1, 1, 1, 1, 1}, {120, 99, 2, 2, 21},
    };
    int id = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(QStringLiteral("%1 righe, %2 per pagina").arg(c.righe).arg(c.perPagina).toStdString());
        // Each case has a document of its own, so the rows of an earlier case can't add to the
        // count.
        documento(TipoFattura, ++id);
        // The checks below rely on the k-th generated row having "Riga k" as its description and k
        // as its amount: that is how a printed line is traced back to its row.
        righe(TipoFattura, id, c.righe);
        // The page size must be set before the fill, which lays out the pages by it. A spin box
        // silently clamps values outside its range, so a new case has to stay within the control's
        // limits.
        apri(TipoFattura, id).EditRighePerPag->setValue(c.perPagina);
        ASSERT_TRUE(f->PopolaTabelle());
        const QString r = f->TabellaRighe();
        // One header row for each page, even for a document without rows, which still gets one
        // page.
        EXPECT_EQ(conta("SELECT * FROM " + f->TabellaTestate()), c.pagine);
        // Every page is filled to its last line: 31 rows at 30 per page give 2 * 30 = 60 lines, of
        // which 29 are padding.
        EXPECT_EQ(conta("SELECT * FROM " + r), c.pagine * c.perPagina);
        // Line numbers restart on each page and stay between 1 and the page size. A running number
        // over the whole document would fail here from the second page on.
        EXPECT_EQ(conta("SELECT * FROM " + r + " WHERE NRIGA < 1 OR NRIGA > " + QString::number(c.perPagina)), 0);
        // padding: page, line and a blank, nothing else
        EXPECT_EQ(conta("SELECT * FROM " + r +
                        " WHERE DESCRIZIONE = ' ' AND QUANTITA IS NULL AND IMPORTO IS NULL AND "
                        "PREZZOUNITARIO IS NULL AND CODICEPRESTAZIONE IS NULL"),
                  c.pagine * c.perPagina - c.righe);
        // A document without rows has no last row to look for; the counts above already cover it.
        if (c.righe > 0) {
            const auto ultima = leggi("SELECT NPAGINA, NRIGA FROM " + r + " WHERE DESCRIZIONE = 'Riga " +
                                      QString::number(c.righe) + "'");
            // Exactly one match: a row lost at a page break or written on both pages stops the
            // test before the indexing below.
            ASSERT_EQ(ultima.size(), 1);
            EXPECT_EQ(ultima[0][0].toInt(), c.ultimaPagina);
            EXPECT_EQ(ultima[0][1].toInt(), c.ultimaRiga);
            // the document's order: line k of page p holds row (p-1)*R + k
            EXPECT_EQ(conta("SELECT * FROM " + r + " WHERE DESCRIZIONE <> ' ' AND IMPORTO <> (NPAGINA - 1) * " +
                            QString::number(c.perPagina) + " + NRIGA"),
                      0);
        }
        // Emptying removes the rows but not the tables; those go when the form is closed just
        // after.
        EXPECT_TRUE(f->SvuotaTabelle());
        EXPECT_EQ(righeStampa(), 0);
        chiudi();
    }
}

// The header's values: client and professional lines, empty values as NULL
// or 0, the professional's title from the notes, the company columns, the
// kind's own column; a quote in a value reaches the table as it is.
TEST_F(TabelleStampa, ValoriTestataNormale)
{
    // The doubled quote is SQL escaping, so the stored name is D'Amico Anna. With no CAP the
    // expected city line keeps the separating blank in front, " Milano (MI)", while CITTARESIDENZA
    // is the bare city. Having both tax codes gives them joined by a backslash.
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, CF, PI, DATANASCITA, "
                     "LUOGONASCITA) VALUES ('C1', 'D''Amico Anna', 'Via Roma 1', NULL, 'Milano', 'MI', "
                     "'DMCNNA80A41F205X', '01234567890', '1980-01-01', 'Pavia')");
    // The opposite case: a CAP but no province gives "20100 Milano" without brackets, and the PI
    // alone is written without the backslash. The missing name must arrive as NULL.
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, CAP, CITTA, PI) VALUES ('C2', '20100', 'Milano', '09876543210')");
    // The title is the text between "***TITOLO1:" and the next "***" in the notes; the words
    // around it are left out. Its 70 letters exceed the column's 64, so the expected value is cut
    // to 64 instead of the insert failing.
    inst.SQLArchivio("INSERT INTO PROFESS (CODICE, TITOLO, RAGSOC, SPECIALITA, INDIRIZZO, CITTA, CF, PI, NOTE) VALUES "
                     "('P1', 'Dott.', 'Rossi Mario', 'Cardiologia', 'Via Po 2', 'Torino', 'RSSMRA70A01L219X', "
                     "'11122233344', 'prima ***TITOLO1:" +
                     QString(70, 'T') + "*** dopo')");
    documento(TipoFattura, 1,
              "CODICECLIENTE, CODICEPROFESSIONISTA, BOLLOVIRTUALE, TOTALEFATTURA, IMPONIBILE1, ALIQUOTA1",
              "'C1', 'P1', 1, 122.5, 100, 22");
    // PAGAMENTO is given a value here although this kind's print table has no such column: NFTPROF
    // stands in its place.
    documento(TipoFatturaProf, 2, "CODICECLIENTE, NFTPROF, FLAG1, FLAG2, INIBIZIONEBOLLO, PAGAMENTO",
              "'C2', 'P/17', 2, 1, 1, 3");
    // Codes that match no client and no professional: the fill must still succeed and leave their
    // columns NULL.
    documento(TipoFattura2, 3, "CODICECLIENTE, CODICEPROFESSIONISTA", "'NESSUNO', 'NESSUNO'");
    righe(TipoFattura, 1, 1);
    inst.SQLArchivio(
        "UPDATE RIGHE SET DESCRIZIONE = 'Visita d''urgenza', CODICEPRESTAZIONE = 'V1' WHERE IDFATTURA = 1");
    // PROVINCIADITTA has no setting here and is expected as NULL. The company columns are filled
    // whether or not the check box is ticked; the box decides just the "Si" or "No" in DATIDITTA.
    for (const auto &[nome, valore] : {std::pair{"RagSocDitta", "Poliambulatorio Duomo"},
                                       std::pair{"IndirizzoDitta", "Corso Italia 3"}, std::pair{"CapDitta", "20122"},
                                       std::pair{"CittaDitta", "Milano"}, std::pair{"PartitaIVADitta", "55566677788"}})
        impostazione(nome, valore);

    // The order here is the order of the expected values in each case, so a column added in one
    // place must be added in the other. The ", " separator is also used to split the list into
    // names for the failure messages.
    const QString colonne =
        "FLAG1, FLAG2, TOTALEFATTURA, %1, DATAFATTURA, NFATTURA, TIPOIVA, IMPONIBILE1, ALIQUOTA1, "
        "IMPOSTA1, RAGSOCCLIENTE, INDIRIZZO, CITTA, CFPI, DATANASCITA, LUOGONASCITA, CITTARESIDENZA, "
        "TITOLO, RAGSOC, SPECIALITA, INDIRIZZOPROF, CITTAPROF, CF, PI, TITOLO1, DATIDITTA, "
        "RAGSOCDITTA, INDIRIZZODITTA, CAPDITTA, CITTADITTA, PROVINCIADITTA, PIDITTA, BOLLOVIRTUALE, TIPODOCUMENTO, "
        "INIBIZIONEBOLLO";
    // QVariant() stands for an expected NULL. The difference from 0 is deliberate: an unset FLAG1
    // or BOLLOVIRTUALE is stored as 0, an unset TOTALEFATTURA or IMPONIBILE1 as NULL.
    struct Caso {
        int tipo, id;
        bool datiDitta;
        QVariantList atteso;
    } casi[] = {
        {TipoFattura,
         1,
         true,
         {0.0,
          0,
          122.5,
          0,
          QDate(2025, 3, 14),
          "00042",
          0,
          100.0,
          22.0,
          QVariant(),
          "D'Amico Anna",
          "Via Roma 1",
          " Milano (MI)",
          "DMCNNA80A41F205X\\01234567890",
          QDate(1980, 1, 1),
          "Pavia",
          "Milano",
          "Dott.",
          "Rossi Mario",
          "Cardiologia",
          "Via Po 2",
          "Torino",
          "RSSMRA70A01L219X",
          "11122233344",
          QString(64, 'T'),
          "Si",
          "Poliambulatorio Duomo",
          "Corso Italia 3",
          "20122",
          "Milano",
          QVariant(),
          "55566677788",
          1,
          "FATTURE",
          0}},
        {TipoFatturaProf,
         2,
         false,
         {2.0,
          1,
          QVariant(),
          "P/17",
          QDate(2025, 3, 14),
          "00042",
          0,
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          "20100 Milano",
          "09876543210",
          QVariant(),
          QVariant(),
          "Milano",
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          "No",
          "Poliambulatorio Duomo",
          "Corso Italia 3",
          "20122",
          "Milano",
          QVariant(),
          "55566677788",
          0,
          "FATTUREPROF",
          1}},
        // client and professional missing: their values empty
        {TipoFattura2,
         3,
         false,
         {0.0,
          0,
          QVariant(),
          0,
          QDate(2025, 3, 14),
          "00042",
          0,
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          QVariant(),
          "No",
          "Poliambulatorio Duomo",
          "Corso Italia 3",
          "20122",
          "Milano",
          QVariant(),
          "55566677788",
          0,
          "FATTURE2",
          0}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipo);
        // The box is set before the fill because its state is written into the header row.
        apri(c.tipo, c.id).CheckDatiDitta->setChecked(c.datiDitta);
        ASSERT_TRUE(f->PopolaTabelle());
        // The placeholder takes the kind's own column, as naming a column the table lacks would
        // make the query fail.
        const auto r = leggi("SELECT " + colonne.arg(c.tipo == TipoFatturaProf ? "NFTPROF" : "PAGAMENTO") + " FROM " +
                             f->TabellaTestate());
        ASSERT_EQ(r.size(), 1);
        // The loop indexes both lists with the same i, so their lengths must agree before it
        // starts.
        ASSERT_EQ(r[0].size(), c.atteso.size());
        for (int i = 0; i < c.atteso.size(); ++i) {
            // a NUMERIC column reads as an exact amount: compared as one
            if (r[0][i].metaType() == QMetaType::fromType<Importo>()) {
                EXPECT_EQ(r[0][i].value<Importo>(), Importo::DaValore(c.atteso[i]))
                    << colonne.split(", ")[i].toStdString();
                continue;
            }
            // The other values are compared as text, so an integer 0 matches a SMALLINT 0 and a
            // date matches by its text form. NULL becomes a word of its own, which keeps it
            // distinct from 0 and from an empty text.
            EXPECT_EQ(r[0][i].isNull() ? QString("NULL") : r[0][i].toString(),
                      c.atteso[i].isNull() ? QString("NULL") : c.atteso[i].toString())
                << colonne.split(", ")[i].toStdString();
        }
        chiudi();
    }
    // The loop closed its forms and their tables went with them, so the invoice is opened and
    // filled again to look at its lines.
    apri(TipoFattura, 1);
    ASSERT_TRUE(f->PopolaTabelle());
    const auto riga =
        leggi("SELECT DESCRIZIONE, CODICEPRESTAZIONE FROM " + f->TabellaRighe() + " WHERE NPAGINA = 1 AND NRIGA = 1");
    ASSERT_EQ(riga.size(), 1);
    EXPECT_EQ(riga[0][0].toString(), "Visita d'urgenza");
    EXPECT_EQ(riga[0][1].toString(), "V1");
}

// Texts stored with the acute accent in place of the apostrophe go on paper
// with the apostrophe: the client's lines, the professional's, the rows (the
// professional's stamp among them).
TEST_F(TabelleStampa, ApostrofiSullaCarta)
{
    // The acute accent is an ordinary character to SQL and needs no doubling. It is outside ASCII,
    // so the literal is decoded explicitly as UTF-8.
    inst.SQLArchivio(QString::fromUtf8("INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CITTA, LUOGONASCITA) VALUES "
                                       "('C1', 'D´Amico Anna', 'Via dell´Orto 1', 'Sant´Ilario', 'L´Aquila')"));
    inst.SQLArchivio(QString::fromUtf8("INSERT INTO PROFESS (CODICE, RAGSOC, SPECIALITA) VALUES "
                                       "('P1', 'D´Angelo Luca', 'Medicina dell´Esercizio')"));
    documento(TipoFattura, 1, "CODICECLIENTE, CODICEPROFESSIONISTA", "'C1', 'P1'");
    righe(TipoFattura, 1, 2);
    inst.SQLArchivio(QString::fromUtf8("UPDATE RIGHE SET DESCRIZIONE = 'Iscrizione all´Ordine dei Medici N°: 12' "
                                       "WHERE IDFATTURA = 1 AND NRIGA = 20"));
    apri(TipoFattura, 1);
    ASSERT_TRUE(f->PopolaTabelle());
    const auto t =
        leggi("SELECT RAGSOCCLIENTE, INDIRIZZO, CITTA, LUOGONASCITA, CITTARESIDENZA, RAGSOC, SPECIALITA FROM " +
              f->TabellaTestate());
    ASSERT_EQ(t.size(), 1);
    // In the order of the SELECT above. The third entry starts with a blank because the client has
    // no CAP, and has no brackets because there is no province.
    const QStringList attesi{"D'Amico Anna", "Via dell'Orto 1", " Sant'Ilario",           "L'Aquila",
                             "Sant'Ilario",  "D'Angelo Luca",   "Medicina dell'Esercizio"};
    for (int i = 0; i < attesi.size(); ++i)
        EXPECT_EQ(t[0][i].toString(), attesi[i]) << i;
    const auto r = leggi("SELECT DESCRIZIONE FROM " + f->TabellaRighe() + " WHERE NPAGINA = 1 AND NRIGA = 2");
    ASSERT_EQ(r.size(), 1);
    // The degree sign must come through unchanged: the accent is the one character replaced.
    EXPECT_EQ(r[0][0].toString(), QString::fromUtf8("Iscrizione all'Ordine dei Medici N°: 12"));
    chiudi();
}

// The basic mode: service groups with headings and subtotals, a group moved
// to the next page when it does not fit, the closing page, the header on
// every page with the urgent total.
TEST_F(TabelleStampa, Basic)
{
    impostazione("ModalitaOpBasic", "1");
    // The second group's description is 60 letters long, more than the 50 of the lines'
    // DESCRIZIONE, so its heading is expected cut to 50.
    inst.SQLArchivio("INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('DIAGN', 'Diagnostica')");
    inst.SQLArchivio("INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('VISITE', '" + QString(60, 'V') +
                     "')");
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('C1', 'D''Amico Anna', 'Milano')");
    // The total of 65 is the sum of the four rows below, 30 + 20 + 10 + 5, and 67 adds the 2 of
    // FLAG1.
    documento(TipoPreFattura, 1, "CODICECLIENTE, TOTALEIMPORTI, FLAG1, TOTALEFATTURA, DURATAPIANO, PERIODCONTROLLI",
              "'C1', 65, 2, 67, 6, 3");
    documento(TipoPreFattura, 2);
    // Inserted in reverse NRIGA order, so the printed order can't come from the order of
    // insertion. The urgent rows are Visita and Radiografia: 30 + 10 = 40, the amounts as stored
    // and not multiplied by the quantity of 2. The row with no group and a NULL urgent flag is
    // expected first, with the flag printed as 0.
    for (const char *s :
         {"(1, 40, 1, 'Visita', 30, '11', 1, 'VISITE')", "(1, 30, 1, 'Ecografia', 20, NULL, 0, 'DIAGN')",
          "(1, 20, 2, 'Radiografia', 10, '21', 1, 'DIAGN')", "(1, 10, 1, 'Senza gruppo', 5, NULL, NULL, NULL)"})
        inst.SQLArchivio(QStringLiteral("INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, IMPORTO, DENTE, "
                                        "URGENTE, CODICEGRUPPO) VALUES ") +
                         s);
    const QString v50(50, 'V');
    struct Caso {
        int id, perPagina;
        QStringList righe; // page.line kind description amount [quantity tooth urgent]
        QList<int> tipiPagina;
    } casi[] = {
        {1,
         8,
         {"1.1 3 Senza gruppo 5 1 - 0", "1.2 4 - 5", "1.3 5 - -", "1.4 1 Diagnostica -", "1.5 2 - -",
          "1.6 3 Radiografia 10 2 21 1", "1.7 3 Ecografia 20 1 - 0", "1.8 4 - 30", "2.1 1 " + v50 + " -", "2.2 2 - -",
          "2.3 3 Visita 30 1 11 1", "2.4 4 - 30", "3.1 6 - -"},
         {0, 1, 2}},
        // five lines: the group that would not fit starts a page
        {1,
         5,
         {"1.1 3 Senza gruppo 5 1 - 0", "1.2 4 - 5", "1.3 5 - -", "2.1 1 Diagnostica -", "2.2 2 - -",
          "2.3 3 Radiografia 10 2 21 1", "2.4 3 Ecografia 20 1 - 0", "2.5 4 - 30", "3.1 1 " + v50 + " -", "3.2 2 - -",
          "3.3 3 Visita 30 1 11 1", "3.4 4 - 30", "4.1 6 - -"},
         {0, 0, 1, 2}},
        // no rows: an empty page and the closing one
        {2, 8, {"2.1 6 - -"}, {1, 2}},
    };
    // an amount as its decimals held ("5", "12,5")
    auto t = [](const QVariant &v) {
        // A dash marks NULL, so a missing value can't be taken for a 0 or an empty text in the
        // composed line.
        if (v.isNull())
            return QString("-");
        return v.metaType() == QMetaType::fromType<Importo>() ? TestoBreve(v.value<Importo>()) : v.toString();
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.perPagina);
        apri(TipoPreFattura, c.id).EditRighePerPag->setValue(c.perPagina);
        // Confirms the mode first: the normal layout has no TIPORIGA or TIPOPAGINA, and the
        // queries below would fail for a less obvious reason.
        ASSERT_TRUE(f->ModalitaBasic());
        ASSERT_TRUE(f->PopolaTabelle());
        QStringList righe;
        for (const QVariantList &r :
             leggi("SELECT NPAGINA, NRIGA, TIPORIGA, DESCRIZIONE, IMPORTO, QUANTITA, DENTE, URGENTE "
                   "FROM " +
                   f->TabellaRighe() + " ORDER BY NPAGINA, NRIGA")) {
            // The last two texts go in through a single call, which replaces both placeholders in
            // one pass, so a percent sign in a description can't be taken for a placeholder.
            QString s = QStringLiteral("%1.%2 %3 %4 %5")
                            .arg(r[0].toInt())
                            .arg(r[1].toInt())
                            .arg(r[2].toInt())
                            .arg(t(r[3]), t(r[4]));
            // Quantity, tooth and urgent flag belong to service lines alone. On headings,
            // subtotals and spacing lines they must be NULL, not 0.
            if (r[2].toInt() == 3)
                s += QStringLiteral(" %1 %2 %3").arg(t(r[5]), t(r[6]), t(r[7]));
            else
                EXPECT_TRUE(r[5].isNull() && r[6].isNull() && r[7].isNull()) << s.toStdString();
            righe << s;
        }
        EXPECT_EQ(righe, c.righe);
        QList<int> tipi;
        // The header table has a row for each page, including those without service lines, so the
        // list also checks the number of pages.
        for (const QVariantList &r : leggi("SELECT TIPOPAGINA FROM " + f->TabellaTestate() + " ORDER BY NPAGINA"))
            tipi << r[0].toInt();
        EXPECT_EQ(tipi, c.tipiPagina);
        if (c.id == 1) {
            // every page the same header; apostrophes as the acute accent
            EXPECT_EQ(
                conta("SELECT * FROM " + f->TabellaTestate() +
                      " WHERE RAGSOC = 'D´Amico Anna' AND CITTA = 'Milano' "
                      "AND TOTURGENTE = 40 AND TOTALEFATTURA = 67 AND DURATAPIANO = 6 AND PERIODCONTROLLI = 3 AND "
                      "NFATTURA = '00042' AND DATAFATTURA = '2025-03-14' AND CAP IS NULL "
                      "AND TOTALEIMPORTI = 65 AND FLAG1 = 2"),
                c.tipiPagina.size());
        } else {
            // no stamp is a stamp of 0, as in the normal layout
            EXPECT_EQ(conta("SELECT * FROM " + f->TabellaTestate() + " WHERE FLAG1 = 0 AND TOTALEIMPORTI IS NULL"),
                      c.tipiPagina.size());
        }
        chiudi();
    }
}

// Emptying after a fill, dropping on close: the tables are the form's own,
// and a second form of the same user works beside the first.
TEST_F(TabelleStampa, SvuotaEElimina)
{
    documento(TipoFattura, 1);
    righe(TipoFattura, 1, 3);
    apri(TipoFattura, 1);
    // Opened on the same invoice with the same data module, so only the tables' names keep the two
    // fills apart.
    TStFattureForm altra(nullptr, contesto->CellaDataModule, "1", TipoFattura);
    ASSERT_NE(altra.TabellaTestate(), f->TabellaTestate());
    ASSERT_TRUE(f->PopolaTabelle());
    ASSERT_TRUE(altra.PopolaTabelle());
    // One header row plus a page of 30 lines. The second form is filled too, so this count covers
    // only the tables of f.
    EXPECT_EQ(righeStampa(), 31);
    EXPECT_TRUE(f->SvuotaTabelle());
    EXPECT_EQ(righeStampa(), 0);
    // Emptying one form must leave the other's lines in place: 3 rows and 27 lines of padding.
    EXPECT_EQ(conta("SELECT * FROM " + altra.TabellaRighe()), 30);
    // a second fill of the same form after emptying
    ASSERT_TRUE(f->PopolaTabelle());
    EXPECT_EQ(righeStampa(), 31);
    EXPECT_TRUE(f->SvuotaTabelle());
    // Shown before it is closed, because a form that was never shown leaves its tables to the
    // caller.
    altra.show();
    altra.close();
    // The two left are the header and lines tables of f, emptied but not dropped, as that form is
    // still open.
    EXPECT_EQ(tabelleStampa(), 2);
}
