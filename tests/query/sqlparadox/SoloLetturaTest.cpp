// A query over the local tables only reads: a statement that would write
// (a file through ATTACH or VACUUM INTO, a table, a pragma) or load a library
// (load_extension) is refused in Italian before it runs, and so is a text
// holding a second statement, whose tail would otherwise be dropped unseen
// while the first ran as if all had.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Paradox.h"
#include "query/SQLParadox.h"

using namespace curavel;

namespace {

class SoloLettura : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString cartella = dir.path() + "/";
    QString fuori = dir.path() + "/fuori.db";

    void SetUp() override
    {
        TabellaParadox::Crea(cartella + "CLIENTI.DB",
                             {{"CODICE", TipoCampoParadox::Alfa, 5}, {"NOME", TipoCampoParadox::Alfa, 20}},
                             {{"001", "ROSSI"}, {"002", "BIANCHI"}});
    }

    Esito apri(TRispostaParadox &r, const QString &sql)
    {
        r.SQL = sql.split('\n');
        r.Cartella = cartella;
        return r.Apri();
    }
};

} // namespace

TEST_F(SoloLettura, ScrittureRifiutatePrimaDiEseguire)
{
    const QString f = "'" + fuori + "'";
    const QString daClienti = "SELECT CODICE FROM \"CLIENTI.DB\"";
    const struct {
        const char *caso;
        QString sql, errore;
    } casi[] = {
        {"attach", "ATTACH DATABASE " + f + " AS altro", MsgScritturaParadox},
        {"vacuum into", "VACUUM INTO " + f, MsgScritturaParadox},
        {"create table", "CREATE TABLE t AS " + daClienti, MsgScritturaParadox},
        {"pragma", "PRAGMA writable_schema = 1", MsgScritturaParadox},
        {"tabella d'un pragma", "SELECT * FROM pragma_journal_mode('wal')", MsgScritturaParadox},
        {"estensione", "SELECT load_extension('" + fuori + "')", MsgEstensioneParadox},
        {"estensione in una condizione", daClienti + " WHERE LOAD_EXTENSION('" + fuori + "') IS NULL",
         MsgEstensioneParadox},
        {"delete", "DELETE FROM \"CLIENTI.DB\"", MsgScritturaParadox},
        // a condition typed so as to close the query and add one of its own
        {"coda con vacuum", daClienti + " WHERE ((1=1)); VACUUM INTO " + f + "; --)", MsgScritturaParadox},
        {"coda con lettura", daClienti + "; SELECT 1", MsgPiuIstruzioniParadox},
        {"coda illeggibile", daClienti + "; questo non è sql", MsgPiuIstruzioniParadox},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        TRispostaParadox r;
        const Esito aperta = apri(r, c.sql);
        EXPECT_FALSE(aperta);
        EXPECT_EQ(aperta.Testo(), c.errore);
        EXPECT_FALSE(r.Attiva());
        EXPECT_FALSE(QFileInfo::exists(fuori));
    }
    // nothing written beside the table (its lock file aside)
    QStringList altri = QDir(cartella).entryList(QDir::Files | QDir::Hidden);
    altri.removeIf([](const QString &f) { return f.startsWith("CLIENTI.DB"); });
    EXPECT_TRUE(altri.isEmpty()) << altri.join(' ').toStdString();
}

TEST_F(SoloLettura, LettureEseguite)
{
    const struct {
        const char *caso;
        QString sql;
        std::vector<std::vector<QVariant>> righe;
    } casi[] = {
        {"con funzioni e il punto e virgola finale",
         "SELECT CODICE, UPPER(SUBSTR(NOME, 1, 3)) FROM \"CLIENTI.DB\" ORDER BY CODICE;  -- fine",
         {{"001", "ROS"}, {"002", "BIA"}}},
        {"sottoquery", "SELECT COUNT(*) FROM (SELECT * FROM \"CLIENTI.DB\" WHERE NOME LIKE 'B%')", {{qint64(1)}}},
        {"with ricorsivo",
         "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3) SELECT x FROM n",
         {{qint64(1)}, {qint64(2)}, {qint64(3)}}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        TRispostaParadox r;
        const Esito aperta = apri(r, c.sql);
        ASSERT_TRUE(aperta) << aperta.Testo().toStdString();
        EXPECT_EQ(r.Righe(), c.righe);
    }
}
