// The per-user print tables a process left when it died mid-print (its
// attachment gone from the server): the next print drops them, saying
// nothing, and never those of an attachment still alive under the same user
// (another workstation printing now).
#include <QStringList>
#include <memory>

#include "ServerFirebird.h"
#include "foundation/TabelleStampa.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class TabelleStampaServer : public ConServer {
protected:
    Installazione inst;

    void SetUp() override
    {
        ConServer::SetUp();
        if (!IsSkipped())
            ServiInstallazione(inst);
    }
    std::unique_ptr<IBDatabase> attacca()
    {
        auto db = std::make_unique<IBDatabase>();
        db->DatabaseName = srv().NomeDatabase(inst.archivio);
        db->Params = {"user_name=" + UtenteServer(), "password=" + PasswordServer()};
        db->Open();
        return db;
    }
    // A print's tables, made and marked as a print makes them.
    static void crea(IBDatabase *db, const QStringList &tabelle)
    {
        TransazionePropria tr(nullptr, db);
        IBQuery q(nullptr, db, &tr);
        tr.StartTransaction();
        for (const QString &t : tabelle)
            CreaTabellaStampa(q, t, {QStringLiteral("NPAGINA INTEGER NOT NULL"), QStringLiteral("TESTO VARCHAR(20)")},
                              {QStringLiteral("NPAGINA")}, QStringLiteral("_PK"));
        tr.Commit();
    }
    // A table made by a program that did not mark its print tables yet.
    static void creaSenzaMarca(IBDatabase *db, const QString &tabella)
    {
        TransazionePropria tr(nullptr, db);
        IBQuery q(nullptr, db, &tr);
        q.SQL = {"CREATE TABLE " + tabella + " (NPAGINA INTEGER)"};
        q.ExecSQL();
        tr.Commit();
    }
    QStringList tabelle()
    {
        QStringList r;
        for (const QVariantList &v :
             RigheServer(inst.archivio, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0 "
                                        "AND (RDB$RELATION_NAME STARTING WITH 'TMP_') ORDER BY 1"))
            r << v.value(0).toString();
        return r;
    }
};

} // namespace

// One workstation died with its day print's preview up, another prints now,
// a third prints next: the dead one's tables go, the living one's stay, and
// so do the unmarked ones while any other attachment of the user is open;
// the tables of nothing else are touched.
TEST_F(TabelleStampaServer, LeTabelleDiUnaStampaMortaVanno)
{
    {
        auto morta = attacca();
        crea(morta.get(), {"TMP_ST_USER1_1_T", "TMP_ST_USER1_1_R"});
        creaSenzaMarca(morta.get(), "TMP_ST_USER1_0_R");
        creaSenzaMarca(morta.get(), "TMP_ALTRO");
    } // its attachment gone, as with a process killed
    auto viva = attacca();
    crea(viva.get(), {"TMP_ST_USER1_2_T", "TMP_ST_USER1_2_R"});
    ASSERT_EQ(tabelle(), (QStringList{"TMP_ALTRO", "TMP_ST_USER1_0_R", "TMP_ST_USER1_1_R", "TMP_ST_USER1_1_T",
                                      "TMP_ST_USER1_2_R", "TMP_ST_USER1_2_T"}));

    auto prossima = attacca();
    EliminaTabelleStampaAbbandonate(prossima.get());
    EXPECT_EQ(tabelle(), (QStringList{"TMP_ALTRO", "TMP_ST_USER1_0_R", "TMP_ST_USER1_2_R", "TMP_ST_USER1_2_T"}));
    // the living one still prints over its own
    {
        TransazionePropria tr(nullptr, viva.get());
        IBQuery q(nullptr, viva.get(), &tr);
        q.SQL = {"INSERT INTO TMP_ST_USER1_2_T (NPAGINA, TESTO) VALUES (1, 'pagina')"};
        EXPECT_NO_THROW(q.ExecSQL());
        tr.Commit();
    }

    viva.reset();
    EliminaTabelleStampaAbbandonate(prossima.get());
    EXPECT_EQ(tabelle(), QStringList{"TMP_ALTRO"});
}
