// Insertion and numbering of the five document kinds on a real archive: the
// defaults and settings of each kind, the numbering rules as tables of cases,
// the year of the day of insertion, the professional's own numbers, failures
// that leave nothing behind, and numbers given meanwhile by a second
// workstation, which the insertion resolves itself.
#include <QDate>
#include <functional>
#include <memory>
#include <tuple>

#include "Documenti.h"
#include "ProprietarioContesto.h"
#include "foundation/Avvio.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const char *const Tabelle[] = {"FATTURE", "PREFATT", "FATTUR2", "FATTUR3", "FTPROF"};

// A header of a table, committed by another attachment; its identifier far
// from those the generators give.
QString documento(const char *tabella, int id, const char *data, const char *numero)
{
    return QStringLiteral("INSERT INTO %1 (ID, DATAFATTURA, NFATTURA) VALUES (%2, '%3', %4)")
        .arg(QLatin1String(tabella))
        .arg(100000 + id)
        .arg(QLatin1String(data))
        .arg(numero ? LetteraleSQL(QString::fromUtf8(numero)) : QStringLiteral("NULL"));
}

QString documentoProf(int id, const char *prof, const char *data, const char *nftprof)
{
    return QStringLiteral("INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, CODICEPROFESSIONISTA, NFTPROF) "
                          "VALUES (%1, '%2', '00001', %3, %4)")
        .arg(100000 + id)
        .arg(QLatin1String(data), LetteraleSQL(QString::fromUtf8(prof)), LetteraleSQL(QString::fromUtf8(nftprof)));
}

class InserimentoTest : public DocumentiTest {
protected:
    void svuota()
    {
        for (const char *t : Tabelle)
            esegui(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    int documenti()
    {
        int n = 0;
        for (const char *t : Tabelle)
            n += conta(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
        return n;
    }
    // The identifier generators of every kind, to see that nothing moved.
    QList<qint64> generatori()
    {
        QList<qint64> l;
        for (const DescrittoreDocumento &d : Descrittori())
            l << generatore(QString::fromLatin1(d.generatoreId));
        return l;
    }
    QString campo(const char *tabella, const QString &id, const char *colonna)
    {
        return testo(
            QStringLiteral("SELECT %1 FROM %2 WHERE ID=%3").arg(QLatin1String(colonna), QLatin1String(tabella), id));
    }
};

// ---- insertion: defaults and settings of each kind, through its own member

using Inserimento = std::function<EsitoDocumento(TDataModuleDocumenti &, QString &, int, const QDate &)>;

struct CasoInserimento {
    const char *nome;
    Inserimento inserisci;
    const char *tabella;
    const char *generatore;
    int tipoIva;
    QStringList impostazioni; // name=value
    const char *flag2, *bolloVirtuale, *numero;
};

const CasoInserimento kCasiInserimento[] = {
    {"fattura",
     [](auto &d, auto &id, int iva, auto &data) { return d.InserisciFattura(id, iva, data); },
     "FATTURE",
     "IDFATTURECOUNTER",
     1,
     {},
     "0",
     "0",
     "00001"},
    {"fattura con bollo virtuale",
     [](auto &d, auto &id, int iva, auto &data) { return d.InserisciFattura(id, iva, data); },
     "FATTURE",
     "IDFATTURECOUNTER",
     0,
     {"BolloVirtuale=1", "AbilitaMedicinaLavoroFt2=1"},
     "0",
     "1",
     "00002"},
    {"prefattura",
     [](auto &d, auto &id, int iva, auto &data) { return d.InserisciPreFattura(id, iva, data); },
     "PREFATT",
     "IDPREFATTCOUNTER",
     0,
     {"AbilitaMedicinaLavoroFt2=1", "EstFatt2=/2"},
     "0",
     "0",
     "00001"},
    {"linea 2 senza impostazioni",
     [](auto &d, auto &id, int iva, auto &data) { return d.InserisciFattura2(id, iva, data); },
     "FATTUR2",
     "IDFATTUR2COUNTER",
     2,
     {},
     "0",
     "0",
     "00001"},
    {"linea 2 medicina del lavoro",
     [](auto &d, auto &id, int iva, auto &data) { return d.InserisciFattura2(id, iva, data); },
     "FATTUR2",
     "IDFATTUR2COUNTER",
     1,
     {"AbilitaMedicinaLavoroFt2=1", "EstFatt2=/2"},
     "1",
     "0",
     "00002/2"},
    {"linea 3",
     [](auto &d, auto &id, int iva, auto &data) { return d.InserisciFattura3(id, iva, data); },
     "FATTUR3",
     "IDFATTUR3COUNTER",
     2,
     {"EstFatt3=/3", "BolloVirtuale=1", "AbilitaMedicinaLavoroFt2=1"},
     "0",
     "1",
     "00001/3"},
    {"professionista",
     [](auto &d, auto &id, int iva, auto &data) { return d.InserisciFatturaProf(id, "P1", data, iva); },
     "FTPROF",
     "IDFTPROFCOUNTER",
     2,
     {"BolloVirtuale=1"},
     "0",
     "1",
     "00001"},
};

TEST_F(InserimentoTest, OgniTipoConISuoiValoriIniziali)
{
    const QDate data(2025, 2, 14);
    for (const CasoInserimento &c : kCasiInserimento) {
        SCOPED_TRACE(c.nome);
        for (const char *k : {"BolloVirtuale", "AbilitaMedicinaLavoroFt2", "EstFatt2", "EstFatt3"})
            impostazione(QString::fromLatin1(k), QString());
        for (const QString &i : c.impostazioni)
            impostazione(i.section('=', 0, 0), i.section('=', 1));

        QString id;
        ASSERT_TRUE(c.inserisci(doc(), id, c.tipoIva, data));
        VerificaCopione();
        EXPECT_EQ(id.toLongLong(), generatore(QString::fromLatin1(c.generatore)));
        const QString dove = QStringLiteral(" FROM %1 WHERE ID=%2").arg(QLatin1String(c.tabella), id);
        EXPECT_EQ(valore("SELECT DATAFATTURA" + dove).toDate(), data);
        EXPECT_EQ(testo("SELECT NFATTURA" + dove), QLatin1String(c.numero));
        EXPECT_EQ(testo("SELECT TIPOFATT" + dove), "STD UNO");
        EXPECT_EQ(testo("SELECT TIPOIVA" + dove), QString::number(c.tipoIva));
        EXPECT_EQ(testo("SELECT FLAG2" + dove), QLatin1String(c.flag2));
        EXPECT_EQ(testo("SELECT BOLLOVIRTUALE" + dove), QLatin1String(c.bolloVirtuale));
        EXPECT_EQ(testo("SELECT PUNTEGGIO || '/' || FLAG3 || '/' || PAGAMENTO" + dove), "0/0/0");
        EXPECT_EQ(testo("SELECT OP1" + dove), "2"); // the user of the window
        // what the insertion does not set stays empty; the archive stamps the creation
        EXPECT_EQ(testo("SELECT COALESCE(CODICECLIENTE, TOTALEFATTURA, STAMPATO, INIBIZIONEBOLLO, OP2, "
                        "CONSENSO730, FLAG1)" +
                        dove),
                  "NULL");
        EXPECT_NE(testo("SELECT DATAORACREAZIONE" + dove), "NULL");
        if (QLatin1String(c.tabella) == QLatin1String("FTPROF")) {
            EXPECT_EQ(testo("SELECT NFTPROF" + dove), "00001");
            EXPECT_EQ(testo("SELECT CODICEPROFESSIONISTA" + dove), "P1");
        }
    }
}

// ---- the next number: one table of cases over the five tables

struct CasoNumero {
    const char *nome;
    int tipo;
    const char *estensione; // EstFatt2 or EstFatt3, by the kind
    QStringList esistenti;
    const char *atteso;
};

const CasoNumero kCasiNumero[] = {
    {"primo dell'anno", TipoFattura, "", {documento("FATTURE", 1, "2024-12-30", "00200")}, "00001"},
    {"suffisso del più alto",
     TipoFattura,
     "",
     {documento("FATTURE", 1, "2025-01-10", "00011/A"), documento("FATTURE", 2, "2025-02-01", "00012/A")},
     "00013/A"},
    {"dopo un documento interno",
     TipoFattura,
     "",
     {documento("FATTURE", 1, "2025-01-10", "00012"), documento("FATTURE", 2, "2025-01-10", "00012INT03")},
     "00013"},
    {"dopo un interno con suffisso",
     TipoFattura,
     "",
     {documento("FATTURE", 1, "2025-01-10", "00012/A"), documento("FATTURE", 2, "2025-01-10", "00012/AINT01")},
     "00013/A"},
    {"ordine di testo",
     TipoFattura,
     "",
     {documento("FATTURE", 1, "2025-01-10", "00999"), documento("FATTURE", 2, "2025-01-11", "123")},
     "00124"},
    {"inizio non numerico",
     TipoFattura,
     "",
     {documento("FATTURE", 1, "2025-01-10", "00999"), documento("FATTURE", 2, "2025-01-11", "ABCDE/X")},
     "00001/X"},
    // the rule's number already held: the first free one above the year's highest
    {"ordine di testo, numero già dato",
     TipoFattura,
     "",
     {documento("FATTURE", 1, "2025-01-10", "00999"), documento("FATTURE", 2, "2025-01-10", "00124"),
      documento("FATTURE", 3, "2025-01-11", "123")},
     "01000"},
    {"inizio non numerico, numero già dato",
     TipoFattura,
     "",
     {documento("FATTURE", 1, "2025-01-10", "00001"), documento("FATTURE", 2, "2025-01-10", "00002"),
      documento("FATTURE", 3, "2025-01-11", "ABC")},
     "00003"},
    {"linea 2: numero già dato con l'estensione",
     TipoFattura2,
     "/2",
     {documento("FATTUR2", 1, "2025-01-10", "00001/2"), documento("FATTUR2", 2, "2025-01-10", "00004/2"),
      documento("FATTUR2", 3, "2025-01-11", "X")},
     "00005/2"},
    {"apostrofo nel suffisso", TipoFattura, "", {documento("FATTURE", 1, "2025-01-10", "00004'X")}, "00005'X"},
    {"altri anni ignorati",
     TipoFattura,
     "",
     {documento("FATTURE", 1, "2024-06-01", "00050"), documento("FATTURE", 2, "2025-01-10", "00003"),
      documento("FATTURE", 3, "2026-01-10", "00077")},
     "00004"},
    {"documento non ancora numerato",
     TipoFattura,
     "",
     {documento("FATTURE", 1, "2025-01-10", "00003"), documento("FATTURE", 2, "2025-03-09", nullptr)},
     "00004"},
    {"contati per tabella", TipoPreFattura, "", {documento("FATTURE", 1, "2025-01-10", "00010")}, "00001"},
    {"prefatture", TipoPreFattura, "", {documento("PREFATT", 1, "2025-01-10", "00002")}, "00003"},
    {"linea 2: primo con estensione", TipoFattura2, "/2", {}, "00001/2"},
    {"linea 2: dopo l'estensione", TipoFattura2, "/2", {documento("FATTUR2", 1, "2025-01-10", "00007/2")}, "00008/2"},
    {"linea 2: altro suffisso", TipoFattura2, "/2", {documento("FATTUR2", 1, "2025-01-10", "00005/B")}, "00006/B"},
    {"linea 2: dopo un interno",
     TipoFattura2,
     "/2",
     {documento("FATTUR2", 1, "2025-01-10", "00012/2"), documento("FATTUR2", 2, "2025-01-10", "00012/2INT01")},
     "00013/2"},
    {"linea 2: interno senza suffisso",
     TipoFattura2,
     "/2",
     {documento("FATTUR2", 1, "2025-01-10", "00012INT01")},
     "00013/2"},
    {"linea 2 senza estensione", TipoFattura2, "", {documento("FATTUR2", 1, "2025-01-10", "00003")}, "00004"},
    {"linea 3 con estensione", TipoFattura3, "/3", {documento("FATTUR2", 1, "2025-01-10", "00009/3")}, "00001/3"},
    {"linea 3: estensione con spazi",
     TipoFattura3,
     "  L3 ",
     {documento("FATTUR3", 1, "2025-01-10", "00002L3")},
     "00003L3"},
    // the setting keeps a typed apostrophe as the acute accent
    {"linea 3: apostrofo nell'estensione", TipoFattura3, "/3'", {}, "00001/3\u00b4"},
    {"professionista: data più recente",
     TipoFatturaProf,
     "",
     {documento("FTPROF", 1, "2025-03-01", "00009"), documento("FTPROF", 2, "2025-03-05", "00004")},
     "00005"},
    {"professionista: non numerato alla data più recente",
     TipoFatturaProf,
     "",
     {documento("FTPROF", 1, "2025-03-01", "00009"), documento("FTPROF", 2, "2025-03-05", "00004"),
      documento("FTPROF", 3, "2025-03-06", nullptr)},
     "00005"},
    {"professionista: documento retrodatato",
     TipoFatturaProf,
     "",
     {documento("FTPROF", 1, "2025-03-05", "00001"), documento("FTPROF", 2, "2025-03-01", "00002")},
     "00003"},
    {"professionista: l'anno prima non conta",
     TipoFatturaProf,
     "",
     {documento("FTPROF", 1, "2024-12-31", "00300"), documento("FTPROF", 2, "2025-01-05", "00002")},
     "00003"},
};

TEST_F(InserimentoTest, NumeroSuccessivo)
{
    for (const CasoNumero &c : kCasiNumero) {
        SCOPED_TRACE(c.nome);
        svuota();
        for (const QString &s : c.esistenti)
            esegui(s);
        impostazione("EstFatt2", c.tipo == TipoFattura2 ? QString::fromUtf8(c.estensione) : QString());
        impostazione("EstFatt3", c.tipo == TipoFattura3 ? QString::fromUtf8(c.estensione) : QString());

        QString proposto;
        ASSERT_TRUE(doc().NumeroDocumento(c.tipo, proposto));
        EXPECT_EQ(proposto, QString::fromUtf8(c.atteso));
        QString id;
        ASSERT_TRUE(doc().InserisciDocumento(c.tipo, id, 0, oggi, "P9"));
        EXPECT_EQ(campo(Tabelle[c.tipo], id, "NFATTURA"), QString::fromUtf8(c.atteso));
    }
}

// The number counts in the year of the day of insertion, not of the document's date.
TEST_F(InserimentoTest, AnnoDelGiornoDiInserimento)
{
    oggi = QDate(2025, 1, 2);
    esegui(documento("FATTURE", 1, "2024-12-30", "00200"));
    esegui(documentoProf(1, "P1", "2024-12-30", "00040"));

    QString id;
    ASSERT_TRUE(doc().InserisciFattura(id, 0, QDate(2024, 12, 31)));
    EXPECT_EQ(campo("FATTURE", id, "NFATTURA"), "00001");
    EXPECT_EQ(valore("SELECT DATAFATTURA FROM FATTURE WHERE ID=" + id).toDate(), QDate(2024, 12, 31));

    ASSERT_TRUE(doc().InserisciFatturaProf(id, "P1", QDate(2024, 12, 31), 0));
    EXPECT_EQ(campo("FTPROF", id, "NFTPROF"), "00001");

    // the same document inserted a day earlier continues the old year
    oggi = QDate(2024, 12, 31);
    ASSERT_TRUE(doc().InserisciFattura(id, 0, QDate(2024, 12, 31)));
    EXPECT_EQ(campo("FATTURE", id, "NFATTURA"), "00201");
}

// NFTPROF counts per professional and year, beside NFATTURA.
TEST_F(InserimentoTest, NumeroDelProfessionista)
{
    int id = 1;
    for (const auto &[prof, data, numero] : std::initializer_list<std::tuple<const char *, const char *, const char *>>{
             {"P1", "2025-01-10", "00003"},
             {"P1", "2024-05-10", "00099"},
             {"P2", "2025-02-10", "00010"},
             {"P4", "2025-02-10", "00007/R"},
             {"D'ANGELO", "2025-01-10", "00002"},
             {"P5", "2025-01-10", "00099"},
             {"P5", "2025-01-11", "123"},
             {"P6", "2025-01-10", "00010"},
             {"P6", "2025-01-11", "9"},
             {"P1", "2026-01-10", "00500"}})
        esegui(documentoProf(id++, prof, data, numero));

    const std::pair<const char *, const char *> attesi[] = {{"P1", "00004"},
                                                            {"P2", "00011"},
                                                            {"P3", "00001"},
                                                            {"P4", "00008/R"},
                                                            {"D'ANGELO", "00003"},
                                                            {"P5", "00124"},
                                                            // the rule's 00010 is held
                                                            {"P6", "00011"}};
    for (const auto &[prof, atteso] : attesi) {
        SCOPED_TRACE(prof);
        QString numero;
        ASSERT_TRUE(doc().NumeroFatturaProf(QString::fromUtf8(prof), numero));
        EXPECT_EQ(numero, QString::fromUtf8(atteso));
        QString nuovo;
        ASSERT_TRUE(doc().InserisciFatturaProf(nuovo, QString::fromUtf8(prof), oggi, 1));
        EXPECT_EQ(campo("FTPROF", nuovo, "NFTPROF"), QString::fromUtf8(atteso));
        EXPECT_EQ(campo("FTPROF", nuovo, "CODICEPROFESSIONISTA"), QString::fromUtf8(prof));
    }
    // NFATTURA of the table went on beside the professionals' own numbers
    EXPECT_EQ(testo("SELECT MAX(NFATTURA) FROM FTPROF WHERE DATAFATTURA='2025-03-10'"), "00008");
}

// A highest NFTPROF that does not begin with a number stops the invoice before
// anything is written: no row, no identifier or guard drawn.
TEST_F(InserimentoTest, NumeroProfessionistaIlleggibileFermaLaFattura)
{
    esegui(documentoProf(1, "P6", "2025-01-10", "00005"));
    esegui(documentoProf(2, "P6", "2025-01-11", "AB/1"));
    const QList<qint64> prima = generatori();
    const int righe = documenti();

    QString id;
    const QString esito = Resoconto(doc().InserisciFatturaProf(id, "P6", oggi, 0));
    EXPECT_TRUE(esito.startsWith("no, avviso: Attenzione:") && esito.contains("professionista P6 è \"AB/1\""))
        << esito.toStdString();
    VerificaCopione();
    EXPECT_EQ(documenti(), righe);
    EXPECT_EQ(generatori(), prima);

    QString numero;
    EXPECT_TRUE(Resoconto(doc().NumeroFatturaProf("P6", numero)).startsWith("no, avviso: Attenzione:"));
    EXPECT_TRUE(numero.isEmpty());
}

// ---- bad input: the message, and nothing written

TEST_F(InserimentoTest, DatiNonValidiNonScrivonoNulla)
{
    esegui(documento("FATTURE", 1, "2025-01-10", "00003"));
    const QList<qint64> prima = generatori();
    const int righe = documenti();
    struct Caso {
        const char *nome;
        std::function<EsitoDocumento(TDataModuleDocumenti &)> prova;
        QString esito; // "no" and what the caller is given to show
    };
    QString id;
    const Caso casi[] = {
        {"tipo 5", [&](auto &d) { return d.InserisciDocumento(5, id, 0, oggi); },
         "no, errore: Errore interno: tipo documento non valido (5)"},
        {"tipo -1", [&](auto &d) { return d.InserisciDocumento(-1, id, 0, oggi); },
         "no, errore: Errore interno: tipo documento non valido (-1)"},
        {"tipo IVA 3", [&](auto &d) { return d.InserisciFattura(id, 3, oggi); },
         "no, errore: Errore interno: tipo IVA non valido (3)"},
        {"data non valida", [&](auto &d) { return d.InserisciFattura(id, 0, QDate()); },
         "no, errore: Errore: data del documento non valida"},
        {"numero di un tipo inesistente",
         [&](auto &d) {
             QString n;
             return d.NumeroDocumento(7, n) || !n.isEmpty();
         },
         "no"},
        {"numerazione di un tipo inesistente", [&](auto &d) { return d.AssegnaNumeroDocumento("1", 5); }, "no"},
        {"identificativo non numerico", [&](auto &d) { return d.AssegnaNumeroDocumento("abc", 0); }, "no"},
        {"identificativo con istruzione", [&](auto &d) { return d.AssegnaNumeroDocumento("1 OR 1=1", 0); }, "no"},
        {"identificativo vuoto", [&](auto &d) { return d.AssegnaNumeroDocumento("", 0); }, "no"},
        {"identificativo fuori misura", [&](auto &d) { return d.AssegnaNumeroDocumento("99999999999", 0); }, "no"},
        {"lock di un tipo inesistente", [&](auto &d) { return d.CheckLockDocumento(5, "1", true); }, "no"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Resoconto(c.prova(doc())), c.esito);
        VerificaCopione();
    }
    EXPECT_EQ(documenti(), righe);
    EXPECT_EQ(generatori(), prima);
    EXPECT_EQ(testo("SELECT NFATTURA FROM FATTURE WHERE ID=100001"), "00003");
}

// An extension that leaves no room for the counter, or reads as an internal
// document's number, stops the document before anything is written.
TEST_F(InserimentoTest, EstensioneInutilizzabile)
{
    const QList<qint64> prima = generatori();
    struct Caso {
        const char *impostazione, *valore;
        int tipo;
        const char *parte;
    } casi[] = {
        {"EstFatt2", "/ABCDEFGH", TipoFattura2, "EstFatt2 (\"/ABCDEFGH\") supera i 7 caratteri"},
        {"EstFatt3", "/INT", TipoFattura3, "EstFatt3 (\"/INT\") contiene \"INT\""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.impostazione);
        impostazione(QString::fromLatin1(c.impostazione), QString::fromLatin1(c.valore));
        QString id;
        const QString esito = Resoconto(doc().InserisciDocumento(c.tipo, id, 0, oggi));
        EXPECT_TRUE(esito.startsWith("no, avviso: Attenzione:") && esito.contains(QString::fromUtf8(c.parte)))
            << esito.toStdString();
        VerificaCopione();
        QString numero;
        const QString calcolo = Resoconto(doc().NumeroDocumento(c.tipo, numero));
        EXPECT_TRUE(calcolo.startsWith("no, avviso: Attenzione:") && calcolo.contains(QString::fromUtf8(c.parte)))
            << calcolo.toStdString();
    }
    EXPECT_EQ(documenti(), 0);
    EXPECT_EQ(generatori(), prima);
    // seven characters still fit the number
    impostazione("EstFatt2", "/ABCDEF");
    QString id;
    ASSERT_TRUE(doc().InserisciFattura2(id, 0, oggi));
    EXPECT_EQ(campo("FATTUR2", id, "NFATTURA"), "00001/ABCDEF");
}

// ---- failures of the statements: the message, "Errore.sql", no document

TEST_F(InserimentoTest, InserimentoRifiutatoDallArchivio)
{
    esegui("CREATE EXCEPTION NO_DOCUMENTI 'rifiutato'");
    esegui(
        "CREATE TRIGGER FATTURE_NO FOR FATTURE ACTIVE BEFORE INSERT POSITION 5 AS BEGIN EXCEPTION NO_DOCUMENTI; END");
    QString id;
    EXPECT_EQ(Resoconto(doc().InserisciFattura(id, 1, oggi)), "no, errore: " + ErroreInserimento);
    VerificaCopione();
    // the identifier was drawn; no document carries it
    EXPECT_EQ(id.toLongLong(), generatore("IDFATTURECOUNTER"));
    EXPECT_EQ(conta("SELECT * FROM FATTURE"), 0);
    const QString sql = erroreSql();
    EXPECT_TRUE(sql.startsWith("INSERT INTO FATTURE (ID,DATAFATTURA,TIPOFATT,TIPOIVA,")) << sql.toStdString();
    EXPECT_TRUE(sql.contains(id + ",\r\n'03/10/2025',\r\n'STD UNO',\r\n1,")) << sql.toStdString();
}

// Another workstation holds the number in a document it keeps uncommitted
// through every attempt: the operator is told to repeat, nothing is
// written, and once the other lets it go the next insertion takes it.
TEST_F(InserimentoTest, NumeroSempreRifiutatoDallArchivio)
{
    ContestoFinestra altra(1);
    TTabXForm *tx = (*altra.CellaDataModule)->TabX();
    IBQuery q(nullptr, tx->IBDatabase1(), tx->IBTransaction1());
    tx->IBTransaction1()->Assicura();
    q.SQL = {"INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, ANNONUMERO) VALUES (100001, '2025-03-10', '00001', 2025)"};
    q.ExecSQL();
    int tentativi = 0;
    doc().TraIPassi = [&](TDataModuleDocumenti::PassoNumerazione p) {
        if (p == TDataModuleDocumenti::DopoCalcolo)
            ++tentativi;
    };
    QString id;
    EXPECT_EQ(Resoconto(doc().InserisciFatturaProf(id, "P1", oggi, 0)), "no, errore: " + ErroreNumerazione);
    VerificaCopione();
    doc().TraIPassi = nullptr;
    EXPECT_GT(tentativi, 1);
    Propria(tx->IBTransaction1())->Rollback();
    rinfresca();
    EXPECT_EQ(conta("SELECT * FROM FTPROF"), 0);
    // the window's transaction is usable and the next document goes in
    ASSERT_TRUE(doc().InserisciFatturaProf(id, "P1", oggi, 0));
    EXPECT_EQ(campo("FTPROF", id, "NFATTURA"), "00001");
}

// A professional's code longer than its column: refused before it is sent.
TEST_F(InserimentoTest, CodiceProfessionistaTroppoLungo)
{
    QString id;
    EXPECT_EQ(Resoconto(doc().InserisciFatturaProf(id, "PROFESSIONISTA1", oggi, 0)),
              "no, errore: " + ErroreInserimento);
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM FTPROF"), 0);
    EXPECT_TRUE(erroreSql().contains("PROFESSIONISTA1")) << erroreSql().toStdString();
}

// ---- a writer that takes no series (a number typed, another program)
// commits the number between the computing of this one's numbers and their
// writing: the archive refuses it, the attempt is taken back whole and the
// numbers computed again, and nobody is asked to repeat

struct CasoSovrapposizione {
    const char *nome;
    int tipo;
    const char *altro;            // the other writer's document
    const char *numero, *nftprof; // this one's numbers
};

const CasoSovrapposizione kCasiSovrapposizione[] = {
    {"fattura", TipoFattura,
     "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, ANNONUMERO) VALUES (100001, '2025-03-10', '00001', 2025)",
     "00002", ""},
    {"linea 2", TipoFattura2,
     "INSERT INTO FATTUR2 (ID, DATAFATTURA, NFATTURA, ANNONUMERO) VALUES (100001, '2025-03-10', '00001', 2025)",
     "00002", ""},
    {"professionista, lo stesso", TipoFatturaProf,
     "INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, NFTPROF, CODICEPROFESSIONISTA, ANNONUMERO) VALUES (100001, "
     "'2025-03-10', '00001', '00001', 'P1', 2025)",
     "00002", "00002"},
    {"professionista, un altro", TipoFatturaProf,
     "INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, NFTPROF, CODICEPROFESSIONISTA, ANNONUMERO) VALUES (100001, "
     "'2025-03-10', '00001', '00001', 'P2', 2025)",
     "00002", "00001"},
};

TEST_F(InserimentoTest, NumeroDatoNelFrattempoFuoriDallaSerie)
{
    for (const CasoSovrapposizione &c : kCasiSovrapposizione) {
        SCOPED_TRACE(c.nome);
        svuota();
        int calcoli = 0;
        doc().TraIPassi = [&](TDataModuleDocumenti::PassoNumerazione p) {
            if (p == TDataModuleDocumenti::DopoCalcolo && ++calcoli == 1)
                esegui(QString::fromUtf8(c.altro));
        };
        QString id;
        EXPECT_TRUE(doc().InserisciDocumento(c.tipo, id, 0, oggi, "P1"));
        VerificaCopione();
        doc().TraIPassi = nullptr;
        EXPECT_EQ(calcoli, 2);
        const char *tabella = Tabelle[c.tipo];
        EXPECT_EQ(campo(tabella, id, "NFATTURA"), QString::fromUtf8(c.numero));
        if (c.tipo == TipoFatturaProf) {
            EXPECT_EQ(campo(tabella, id, "NFTPROF"), QString::fromUtf8(c.nftprof));
        }
        // the refused attempt left no row behind for the window's next commit
        rinfresca();
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tabella))), 2);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM %1 WHERE ID=%2").arg(QLatin1String(tabella), id)), 1);
    }
}

// What a refused attempt's triggers wrote goes with it: only the stored
// document's insertion leaves its trace.
TEST_F(InserimentoTest, TentativoRifiutatoSenzaTracceDeiTrigger)
{
    esegui("CREATE TABLE TRACCIA (ID INTEGER)");
    esegui("CREATE TRIGGER FATTURE_TRACCIA FOR FATTURE ACTIVE BEFORE INSERT POSITION 5 AS BEGIN "
           "INSERT INTO TRACCIA (ID) VALUES (NEW.ID); END");
    int calcoli = 0;
    doc().TraIPassi = [&](TDataModuleDocumenti::PassoNumerazione p) {
        if (p == TDataModuleDocumenti::DopoCalcolo && ++calcoli == 1)
            esegui(QString::fromUtf8(kCasiSovrapposizione[0].altro));
    };
    QString id;
    ASSERT_TRUE(doc().InserisciFattura(id, 0, oggi));
    doc().TraIPassi = nullptr;
    EXPECT_EQ(calcoli, 2);
    EXPECT_EQ(campo("FATTURE", id, "NFATTURA"), "00002");
    EXPECT_EQ(conta("SELECT * FROM TRACCIA"), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM TRACCIA WHERE ID=%1").arg(id)), 1);
}

// The document's own key already taken (a row written with the identifier
// the generator gives next): not a number given meanwhile, so not tried
// again; the operator is told, and nothing of the attempt reaches the
// window's next commit.
TEST_F(InserimentoTest, ChiaveDelDocumentoGiaPresenteNonERitentata)
{
    const qint64 prossimo = generatore("IDFATTURECOUNTER") + 1;
    esegui(QStringLiteral("INSERT INTO FATTURE (ID, DATAFATTURA) VALUES (%1, '2025-01-10')").arg(prossimo));
    int calcoli = 0;
    doc().TraIPassi = [&](TDataModuleDocumenti::PassoNumerazione p) {
        if (p == TDataModuleDocumenti::DopoCalcolo)
            ++calcoli;
    };
    QString id;
    EXPECT_EQ(Resoconto(doc().InserisciFattura(id, 0, oggi)), "no, errore: " + ErroreInserimento);
    VerificaCopione();
    doc().TraIPassi = nullptr;
    EXPECT_EQ(calcoli, 1);
    rinfresca();
    EXPECT_EQ(conta("SELECT * FROM FATTURE"), 1);
    // the series is free: the next insertion goes in
    ASSERT_TRUE(doc().InserisciFattura(id, 0, oggi));
    EXPECT_EQ(campo("FATTURE", id, "NFATTURA"), "00001");
}

// The other workstation holds the number in a document it has not committed
// yet: this one waits for it, and takes the next number when the other
// commits, the same number when the other takes its document back.
TEST_F(InserimentoTest, NumeroTenutoDaUnDocumentoNonConfermato)
{
    for (const bool conferma : {true, false}) {
        SCOPED_TRACE(conferma ? "confermato" : "annullato");
        svuota();
        ContestoFinestra altra(1);
        TTabXForm *tx = (*altra.CellaDataModule)->TabX();
        IBQuery q(nullptr, tx->IBDatabase1(), tx->IBTransaction1());
        tx->IBTransaction1()->Assicura();
        q.SQL = {
            "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, ANNONUMERO) VALUES (100001, '2025-03-10', '00001', 2025)"};
        q.ExecSQL();
        int calcoli = 0;
        doc().TraIPassi = [&](TDataModuleDocumenti::PassoNumerazione p) {
            if (p == TDataModuleDocumenti::DopoCalcolo && ++calcoli == 2) {
                if (conferma)
                    Propria(tx->IBTransaction1())->Commit();
                else
                    Propria(tx->IBTransaction1())->Rollback();
            }
        };
        QString id;
        EXPECT_TRUE(doc().InserisciFattura(id, 0, oggi));
        VerificaCopione();
        doc().TraIPassi = nullptr;
        // committed while the second attempt wrote the same number: a third one
        EXPECT_EQ(calcoli, conferma ? 3 : 2);
        EXPECT_EQ(campo("FATTURE", id, "NFATTURA"), conferma ? "00002" : "00001");
        EXPECT_EQ(conta("SELECT * FROM FATTURE"), conferma ? 2 : 1);
    }
}

// An archive made before the numbering's series: its first numbering makes
// their table, and the documents go on from the year's highest number.
TEST_F(InserimentoTest, ArchivioSenzaLaTabellaDelleSerie)
{
    esegui("DROP TABLE NUMERAZIONI");
    esegui("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, ANNONUMERO) VALUES (100001, '2025-02-01', '00007', 2025)");
    QString id;
    ASSERT_TRUE(doc().InserisciFattura(id, 0, oggi));
    VerificaCopione();
    EXPECT_EQ(campo("FATTURE", id, "NFATTURA"), "00008");
    ASSERT_TRUE(doc().InserisciFattura(id, 0, oggi));
    EXPECT_EQ(campo("FATTURE", id, "NFATTURA"), "00009");
    EXPECT_EQ(conta("SELECT * FROM NUMERAZIONI WHERE TABELLA='FATTURE' AND ANNO=2025"), 1);
}

// Another table's numbering does not disturb this one's.
TEST_F(InserimentoTest, NumerazioneDiUnAltraTabellaNonSovrappone)
{
    ContestoFinestra altra(1);
    TDataModuleDocumenti &altro = Documenti(*altra.CellaDataModule);
    altro.Oggi = [this] { return oggi; };
    doc().TraIPassi = [&](TDataModuleDocumenti::PassoNumerazione p) {
        QString idAltro;
        if (p == TDataModuleDocumenti::DopoCalcolo) {
            EXPECT_TRUE(altro.InserisciPreFattura(idAltro, 0, oggi));
        }
    };
    QString id;
    EXPECT_TRUE(doc().InserisciFattura(id, 0, oggi));
    doc().TraIPassi = nullptr;
    EXPECT_EQ(campo("FATTURE", id, "NFATTURA"), "00001");
    EXPECT_EQ(testo("SELECT NFATTURA FROM PREFATT"), "00001");
}

} // namespace
