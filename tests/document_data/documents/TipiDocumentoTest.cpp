// The kinds' table against the archive it describes: every kind's tables,
// generators and columns are there, a kind's own columns on its tables only,
// and each kind's lock holds its own document.
#include <QSet>

#include "Documenti.h"
#include "foundation/CatalogoImpostazioni.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The columns every header and every rows table carries.
const QStringList ColonneTestata = {"ID",
                                    "DATAFATTURA",
                                    "NFATTURA",
                                    "CODICECLIENTE",
                                    "CODICEPROFESSIONISTA",
                                    "CODICEPRESTAZIONE",
                                    "TIPOIVA",
                                    "PERCIVA",
                                    "TOTALEIMPORTI",
                                    "IMPORTOIVA",
                                    "TOTALEFATTURA",
                                    "IMPONIBILE1",
                                    "ALIQUOTA1",
                                    "IMPOSTA1",
                                    "IMPONIBILE2",
                                    "ALIQUOTA2",
                                    "IMPOSTA2",
                                    "IMPONIBILE3",
                                    "ALIQUOTA3",
                                    "IMPOSTA3",
                                    "FLAG1",
                                    "FLAG2",
                                    "FLAG3",
                                    "PUNTEGGIO",
                                    "STAMPATO",
                                    "BOLLOVIRTUALE",
                                    "INIBIZIONEBOLLO",
                                    "PAGAMENTO",
                                    "RIFINCASSO",
                                    "CONSENSO730",
                                    "TIPOFATT",
                                    "GENERATAPRESTAZIONE",
                                    "GENERATOTIMBROPROF",
                                    "IDPREFT",
                                    "OP1",
                                    "OP2",
                                    "CLASSFT1",
                                    "CLASSFT2",
                                    "CLASSFT3",
                                    "PROGRESSIVOFTELETTRONICA",
                                    "DATAORACREAZIONE",
                                    "DATAORAULTIMAMODIFICA"};
// IDFATTURA ties a row to its header's ID, and NRIGA numbers it within that document.
const QStringList ColonneRighe = {"IDFATTURA",         "NRIGA",          "QUANTITA",
                                  "DESCRIZIONE",       "PREZZOUNITARIO", "IMPORTO",
                                  "CODICEPRESTAZIONE", "PERCENTUALE",    "ALIQUOTAIVA"};

// Asks the archive's own system tables what exists, so the kinds' table is compared with the real
// schema and not with another list kept in code. The expected columns above are written out by
// hand for the same reason.
class TipiDocumentoTest : public DocumentiTest {
protected:
    // The name is compared as a string literal, so it must be spelled as the archive stores it, in
    // capitals for ordinary tables. An unknown table raises no error: it gives an empty set, and
    // the caller's contains() checks then fail.
    QSet<QString> colonne(const QString &tabella)
    {
        // System names are blank-padded, so without TRIM a lookup of "ID" would miss.
        QSet<QString> s;
        for (const QVariantList &r : LeggiRighe(inst.archivio, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                                               "WHERE RDB$RELATION_NAME='" +
                                                                   tabella + "'"))
            s << r.first().toString();
        return s;
    }
    bool esisteGeneratore(const char *nome)
    {
        return conta(QStringLiteral("SELECT * FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='%1'")
                         .arg(QLatin1String(nome))) == 1;
    }
};

TEST_F(TipiDocumentoTest, LaTabellaDeiTipiDescriveLArchivio)
{
    // An assertion, not an expectation: the out-of-range checks at the end rely on there being
    // five kinds.
    ASSERT_EQ(Descrittori().size(), 5u);
    // The union of the own columns of all kinds. It must be complete before the next loop, because
    // each kind is also checked for the columns that belong to the others; hence two passes.
    QSet<QString> proprieTestata, proprieRighe;
    for (const DescrittoreDocumento &d : Descrittori()) {
        for (const char *c : d.colonneSoloTestata)
            proprieTestata << QString::fromLatin1(c);
        for (const char *c : d.colonneSoloRighe)
            proprieRighe << QString::fromLatin1(c);
    }
    for (const DescrittoreDocumento &d : Descrittori()) {
        SCOPED_TRACE(d.testata);
        // Compares addresses: the lookup by kind must return this very element of the table, so
        // the loop variable has to stay a reference.
        EXPECT_EQ(Descrittore(d.tipo), &d);
        const QSet<QString> testata = colonne(d.Testata()), righe = colonne(d.Righe());
        for (const QString &c : ColonneTestata)
            EXPECT_TRUE(testata.contains(c)) << c.toStdString();
        for (const QString &c : ColonneRighe)
            EXPECT_TRUE(righe.contains(c)) << c.toStdString();
        // a kind's own columns stand on its tables, and on no other kind's
        QSet<QString> mie, mieRighe;
        for (const char *c : d.colonneSoloTestata)
            mie << QString::fromLatin1(c);
        for (const char *c : d.colonneSoloRighe)
            mieRighe << QString::fromLatin1(c);
        // Both sides are booleans, so this checks presence and absence together. A column owned by
        // one kind must give true and true on that kind's header and false and false on the other
        // four; a column found on a table whose kind doesn't declare it fails.
        for (const QString &c : proprieTestata)
            EXPECT_EQ(testata.contains(c), mie.contains(c)) << c.toStdString();
        for (const QString &c : proprieRighe)
            EXPECT_EQ(righe.contains(c), mieRighe.contains(c)) << c.toStdString();
        EXPECT_TRUE(esisteGeneratore(d.generatoreId));
    }
    // Kinds count from 0 to 4, so 5 and -1 are the nearest values outside the range on either
    // side.
    EXPECT_EQ(Descrittore(5), nullptr);
    EXPECT_EQ(Descrittore(-1), nullptr);
    // the tables the header frame and the dialogs read
    for (const char *t : {"RIFINCASSI", "CLASSFT1", "CLASSFT2", "CLASSFT3"})
        EXPECT_TRUE(colonne(QString::fromLatin1(t)).contains("DESCRIZIONE")) << t;
    EXPECT_TRUE(colonne("CLASSFT2").contains("ID"));
}

// Each kind's lock holds its own header and rows, not another kind's; a
// dummy update leaves the last-change stamp alone.
TEST_F(TipiDocumentoTest, IlLockDiOgniTipo)
{
    // Every kind gets a document with the same ID 7. A lock taken on the wrong kind's table would
    // therefore find a row to hold and show up below, instead of passing unnoticed.
    for (const DescrittoreDocumento &d : Descrittori()) {
        esegui(QStringLiteral("INSERT INTO %1 (ID) VALUES (7)").arg(d.Testata()));
        esegui(QStringLiteral("INSERT INTO %1 (IDFATTURA, NRIGA) VALUES (7, 1)").arg(d.Righe()));
    }
    for (const DescrittoreDocumento &d : Descrittori()) {
        SCOPED_TRACE(d.testata);
        // Read as text, so that the two readings are compared as plain strings.
        const QString timbro =
            QStringLiteral("SELECT CAST(DATAORAULTIMAMODIFICA AS VARCHAR(30)) FROM %1 WHERE ID=7").arg(d.Testata());
        const QString prima = testo(timbro);
        // With no stamp at all, the final comparison would hold without proving anything.
        ASSERT_NE(prima, "NULL");
        // Held through the whole inner loop, while a separate transaction tries the tables of
        // every kind.
        ASSERT_TRUE(MostraEsito(doc().CheckLockDocumento(d.tipo, "7", true)));
        for (const DescrittoreDocumento &altro : Descrittori()) {
            Terzo terzo(inst.archivio);
            const bool mio = &altro == &d;
            // The expected result is !mio: the update must be refused on the locked kind and
            // succeed on the other four, for the header here and for the rows below.
            EXPECT_EQ(terzo.Esegui(QStringLiteral("UPDATE %1 SET ID=ID WHERE ID=7").arg(altro.Testata())), !mio)
                << altro.testata;
            EXPECT_EQ(terzo.Esegui(QStringLiteral("UPDATE %1 SET NRIGA=NRIGA WHERE IDFATTURA=7").arg(altro.Righe())),
                      !mio)
                << altro.righe;
            // The updates that succeeded hold their records until the transaction ends; left
            // pending, they would stand in the way of the next kind's lock.
            terzo.tr.Rollback();
        }
        // Released first, otherwise the committed update below would be refused like those in the
        // loop.
        ASSERT_TRUE(doc().CheckLockDocumento(d.tipo, "7", false));
        // a dummy update that is committed changes no stamp either
        Terzo terzo(inst.archivio);
        ASSERT_TRUE(terzo.Esegui(QStringLiteral("UPDATE %1 SET ID=ID WHERE ID=7").arg(d.Testata())));
        terzo.tr.Commit();
        EXPECT_EQ(testo(timbro), prima);
    }
}

// A row written without its number goes after the document's last one.
TEST_F(TipiDocumentoTest, RigaSenzaNumero)
{
    // Document 3 ends at row 4, so its unnumbered row becomes 5. Document 8 has no rows yet and
    // starts from 1, which shows that the count is kept per document and not over the whole table.
    esegui("INSERT INTO RIGHE2 (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (3, 4, 'prima')");
    esegui("INSERT INTO RIGHE2 (IDFATTURA, DESCRIZIONE) VALUES (3, 'dopo')");
    esegui("INSERT INTO RIGHE2 (IDFATTURA, DESCRIZIONE) VALUES (8, 'altro documento')");
    EXPECT_EQ(testo("SELECT NRIGA FROM RIGHE2 WHERE DESCRIZIONE='dopo'"), "5");
    EXPECT_EQ(testo("SELECT NRIGA FROM RIGHE2 WHERE IDFATTURA=8"), "1");
}

} // namespace

// The settings a kind names are read through the catalogue, by name: each is in it,
// with the scope and kind its reads expect.
TEST(TipiDocumentoImpostazioni, OgniImpostazioneDiUnTipoENelCatalogo)
{
    for (const DescrittoreDocumento &d : Descrittori()) {
        const DescrittoreImpostazione &fte =
            Impostazione::Descrittore(Impostazione::PerNome(QString::fromLatin1(d.stampa.impostazioneFTE)));
        EXPECT_EQ(fte.ambito, AmbitoImpostazione::PerUtente) << d.testata;
        EXPECT_EQ(fte.genere, GenereImpostazione::Flag) << d.testata;
        // A null name means the kind has no such setting, so there is nothing to look up.
        if (d.impostazioneMedicinaLavoro) {
            EXPECT_EQ(
                Impostazione::Descrittore(Impostazione::PerNome(QString::fromLatin1(d.impostazioneMedicinaLavoro)))
                    .genere,
                GenereImpostazione::Flag)
                << d.testata;
        }
        // Only the name's presence is checked here, not its scope or kind.
        if (d.impostazioneEstensione) {
            EXPECT_NO_THROW(Impostazione::PerNome(QString::fromLatin1(d.impostazioneEstensione))) << d.testata;
        }
        // This word is the ending of the kind's setting names, which are put together at run time.
        // A wrong word would give names the catalogue doesn't hold, and Cerca reports that with a
        // null pointer.
        const QString parola = QString::fromLatin1(d.parolaImpostazioni);
        for (const QString &nome : {"ClassFT1" + parola, "FTE_Linea" + parola, "FTE_TipoDoc2" + parola})
            EXPECT_NE(Impostazione::Cerca(nome), nullptr) << nome.toStdString();
    }
}
