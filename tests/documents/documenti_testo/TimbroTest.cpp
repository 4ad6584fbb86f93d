// The professional's stamp on a real archive: the rows for chosen flags, the
// apostrophes of kind 0 against kinds 1-3, no stamp for kind 4, the
// predicate, and the rows appended after the document's own.
#include "Testi.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Stores professionals and documents in the archive, asks the library whether a stamp is due and
// has it written, then reads the rows back and compares them in order. A document reaches its
// professional through CODICEPROFESSIONISTA, and the professional's own flag columns choose what
// is printed. ValutaGenTestoTimbro only answers yes or no, while GeneraTestoTimbro writes the
// rows, so the tests check the two calls separately. The helper below serves the table of full
// stamps; the other tests insert just the columns they need.
class TimbroTest : public TestiTest {
protected:
    // A document of kind tipo and the professional, with his flags ("TRAGSOC,TCAP") set.
    void conProfessionista(int tipo, int id, const QString &codice, const QString &valori, const QStringList &flag)
    {
        // The values in valori are matched by position, so they must be fifteen, in this order,
        // with NULL or '' holding the place of a missing one.
        QString colonne = "TITOLO,RAGSOC,SPECIALITA,ISCROM,PI,CF,INDIRIZZO,CAP,CITTA,PROVINCIA,TELEFONO,TELAB,"
                          "TELUFF,TELCEL,TELFAX";
        QString v = valori;
        // Each flag adds one column and one '1', which keeps the two lists the same length:
        // TRAGSOC and TCAP make 17 of each. Flags not asked for stay out of the insert.
        for (const QString &f : flag) {
            colonne += "," + f;
            v += ",'1'";
        }
        professionista(codice, colonne, v);
        // The code goes in raw for the professional but as a quoted SQL literal here, because
        // documento takes its values as SQL text.
        documento(tipo, id, "CODICEPROFESSIONISTA", LetteraleSQL(codice));
    }
};

const char *const Completo = "'Dott.','Rossi Mario','Cardiologia','12345','01234567890','RSSMRA70A01F205X',"
                             "'Via Roma 1','20100','Milano','MI','02 123','02 456','02 789','333 1','02 999'";
// Each flag is the name of its data column with a T in front.
const QStringList TuttiIFlag = {"TTITOLO",   "TRAGSOC",    "TSPECIALITA", "TISCROM", "TPI",
                                "TCF",       "TINDIRIZZO", "TCAP",        "TCITTA",  "TPROVINCIA",
                                "TTELEFONO", "TTELAB",     "TTELUFF",     "TTELCEL", "TTELFAX"};

// attese lists the whole stamp in row order; the Nullo entries are rows too and count in the
// comparison.
struct CasoTimbro {
    const char *nome;
    QString valori;
    QStringList flag;
    QStringList attese;
};

TEST_F(TimbroTest, RigheSecondoIFlag)
{
    const QString ragsoc = QStringList(12, "Abcd").join(' ') + " Xy"; // 62 characters, 68 with the title
    // The spaces in the expected rows matter: a CAP alone keeps the one after it, a province alone
    // the one before it. The tax code is split 3-3-5-5, so "ABC" still gets its three separators
    // and ends in three spaces. In the long name the first row stops at 46 characters, trailing
    // space included; the next word and its space would bring it to 51.
    const CasoTimbro casi[] = {
        {"solo il nome", Completo, {"TRAGSOC"}, {Nullo, "Prestazione effettuata da:", "Rossi Mario", Nullo}},
        {"titolo senza nome: il nome c'e comunque",
         Completo,
         {"TTITOLO"},
         {Nullo, "Prestazione effettuata da:", "Dott. Rossi Mario", Nullo}},
        {"solo il CAP",
         Completo,
         {"TRAGSOC", "TCAP"},
         {Nullo, "Prestazione effettuata da:", "Rossi Mario", Nullo, "20100 "}},
        {"solo la provincia",
         Completo,
         {"TRAGSOC", "TPROVINCIA"},
         {Nullo, "Prestazione effettuata da:", "Rossi Mario", Nullo, " (MI)"}},
        {"tutti i campi",
         Completo,
         TuttiIFlag,
         {Nullo, "Prestazione effettuata da:", "Dott. Rossi Mario", "Cardiologia",
          "Iscrizione all´Ordine dei Medici N°: 12345", "Partita IVA 01234567890", "Cod. Fisc. RSS MRA 70A01 F205X",
          Nullo, "Via Roma 1", "20100 Milano (MI)", "Telefono: 02 123", "Telefono abitazione: 02 456",
          "Telefono ufficio: 02 789", "Telefono cellulare: 333 1", "Fax: 02 999"}},
        {"campi vuoti saltati",
         "NULL,'Bianchi',NULL,'',NULL,'ABC',NULL,NULL,NULL,NULL,'',NULL,NULL,NULL,NULL",
         TuttiIFlag,
         {Nullo, "Prestazione effettuata da:", "Bianchi", "Cod. Fisc. ABC   ", Nullo}},
        {"nome lungo su due righe",
         "'Prof.'," + LetteraleSQL(ragsoc) + ",NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL",
         {"TTITOLO", "TRAGSOC"},
         {Nullo, "Prestazione effettuata da:", "Prof. " + QStringList(8, "Abcd").join(' ') + " ",
          QStringList(4, "Abcd").join(' ') + " Xy", Nullo}},
        {"specialita tagliata a 50",
         "NULL,'Verdi'," + LetteraleSQL(QString(60, 's')) +
             ",NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL",
         {"TRAGSOC", "TSPECIALITA"},
         {Nullo, "Prestazione effettuata da:", "Verdi", QString(50, 's'), Nullo}},
    };
    int n = 0;
    for (const CasoTimbro &c : casi) {
        ++n;
        // A new document and professional for each case, 101 with PR1, 102 with PR2 and so on, so
        // no case finds the rows or flags of an earlier one.
        const int id = 100 + n;
        conProfessionista(TipoPreFattura, id, QString("PR%1").arg(n), c.valori, c.flag);
        ASSERT_TRUE(testi().ValutaGenTestoPreFattureTimbro(QString::number(id))) << c.nome;
        QString errore = "intatto";
        ASSERT_TRUE(testi().GeneraTestoPreFattureTimbro(QString::number(id), true, errore)) << c.nome;
        EXPECT_EQ(errore, "intatto") << "il testo d'errore si tocca solo in caso di errore";
        EXPECT_EQ(descrizioni(TipoPreFattura, id), c.attese) << c.nome;
    }
}

// Kind 0 turns each apostrophe into "´", kinds 1-3 keep it; kind 4 has no stamp.
TEST_F(TimbroTest, ApostrofiPerTipoENessunTimbroPerIProfessionisti)
{
    professionista("P1", "RAGSOC,SPECIALITA,TRAGSOC,TSPECIALITA", "'D''Amico Anna','Medicina dell''apparato','1','1'");
    // Indexed by kind, so the order of the entries matters.
    const char *attesi[] = {"D´Amico Anna|Medicina dell´apparato", "D'Amico Anna|Medicina dell'apparato",
                            "D'Amico Anna|Medicina dell'apparato", "D'Amico Anna|Medicina dell'apparato"};
    for (int tipo = 0; tipo <= 3; ++tipo) {
        const int id = 10 + tipo;
        documento(tipo, id, "CODICEPROFESSIONISTA", "'P1'");
        ASSERT_TRUE(testi().ValutaGenTestoTimbro(tipo, QString::number(id)));
        ASSERT_TRUE(testi().GeneraTestoTimbro(tipo, QString::number(id), true)) << nomeTipo(tipo).toStdString();
        const QStringList d = descrizioni(tipo, id);
        // Two opening rows, name, specialty and the closing empty row; stopping here on another
        // size keeps d[2] and d[3] within the list.
        ASSERT_EQ(d.size(), 5);
        EXPECT_EQ(d[2] + "|" + d[3], QString::fromUtf8(attesi[tipo])) << nomeTipo(tipo).toStdString();
    }
    // The same professional has just been stamped on kinds 0-3, so only the kind can explain the
    // refusal.
    documento(TipoFatturaProf, 20, "CODICEPROFESSIONISTA", "'P1'");
    EXPECT_FALSE(testi().ValutaGenTestoTimbro(TipoFatturaProf, "20"));
    EXPECT_FALSE(testi().GeneraTestoTimbro(TipoFatturaProf, "20", true));
    EXPECT_TRUE(righe(TipoFatturaProf, 20).isEmpty());
}

TEST_F(TimbroTest, PredicatoDelTimbro)
{
    professionista("P1", "RAGSOC,TRAGSOC", "'Rossi','1'");
    // Name and specialty are filled in but not flagged, and the flags that are set do not count
    // for the predicate.
    professionista("P2", "RAGSOC,SPECIALITA,TPI,TCF,TTELEFONO", "'Neri','Ortopedia','1','1','1'");
    professionista("P3", "RAGSOC,SPECIALITA,TSPECIALITA", "'Gialli','Ortopedia','1'");
    struct {
        const char *nome, *colonne, *valori;
        bool conRiga, atteso;
    } casi[] = {
        {"nome stampato", "CODICEPROFESSIONISTA", "'P1'", false, true},
        {"solo la specialita stampata", "CODICEPROFESSIONISTA", "'P3'", false, true},
        {"GENERATOTIMBROPROF 0", "CODICEPROFESSIONISTA, GENERATOTIMBROPROF", "'P1', 0", false, true},
        {"GENERATOTIMBROPROF 1", "CODICEPROFESSIONISTA, GENERATOTIMBROPROF", "'P1', 1", false, false},
        {"documento con righe", "CODICEPROFESSIONISTA", "'P1'", true, false},
        {"senza professionista", "CODICEPRESTAZIONE", "'VIS'", false, false},
        {"professionista inesistente", "CODICEPROFESSIONISTA", "'NESSUNO'", false, false},
        {"ne nome ne titolo ne specialita", "CODICEPROFESSIONISTA", "'P2'", false, false},
    };
    int id = 200;
    for (const auto &c : casi)
        for (int tipo = 0; tipo <= 3; ++tipo) {
            // The identifier grows for each kind as well as each case, from 201 to 232, so every
            // check has a document of its own.
            documento(tipo, ++id, c.colonne, c.valori);
            if (c.conRiga)
                riga(tipo, id, 1, "nota");
            EXPECT_EQ(testi().ValutaGenTestoTimbro(tipo, QString::number(id)), c.atteso)
                << c.nome << " " << nomeTipo(tipo).toStdString();
        }
}

// Called on a document that has rows, the writer appends after the highest one.
TEST_F(TimbroTest, RigheAccodateDopoLaPiuAlta)
{
    professionista("P1", "RAGSOC,TRAGSOC", "'Rossi','1'");
    documento(TipoFattura3, 50, "CODICEPROFESSIONISTA", "'P1'");
    riga(TipoFattura3, 50, 1, "prima");
    riga(TipoFattura3, 50, 7, "settima");
    QString errore;
    // The writer is called without the predicate, which answers false once a document has rows.
    ASSERT_TRUE(testi().GeneraTestoFattur3Timbro("50", true, errore));
    // Numbering goes on from the highest number, 7, and not from the count of rows, which would
    // give 3; the gap between 1 and 7 stays.
    EXPECT_EQ(numeri(TipoFattura3, 50), (QList<int>{1, 7, 8, 9, 10, 11}));
    EXPECT_EQ(descrizioni(TipoFattura3, 50),
              (QStringList{"prima", "settima", Nullo, "Prestazione effettuata da:", "Rossi", Nullo}));
}

} // namespace
