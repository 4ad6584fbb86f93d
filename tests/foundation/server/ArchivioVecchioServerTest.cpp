// The older archive of the migration windows through a server: opened as the
// session's user with the session's password, like every other archive; the
// administrator's password is nowhere in the session.
#include <QDir>
#include <QFile>

#include "ServerFirebird.h"
#include "foundation/Avvio.h"
#include "foundation/TabXForm.h"
#include "migration/ArchivioVecchio.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class ArchivioVecchioSuServer : public ConServer {};

} // namespace

TEST_F(ArchivioVecchioSuServer, ApertoComeUtenteDellaSessione)
{
    Installazione inst;
    ServiInstallazione(inst);
    const QString cartella = inst.host + "vecchio/";
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QString vecchio = cartella + "vintrel.fdb";
    ASSERT_TRUE(QFile::copy(inst.archivio, vecchio));
    NominaServer(cartella, srv().Nome());
    inst.Parametro(1, "Archivio Vintrel Old", vecchio);

    ContestoFinestra contesto(1);
    TTabXForm *tx = *contesto.CellaTabX;
    ASSERT_TRUE(ApriArchivioVecchio(tx, nullptr));
    IBDatabase *db = tx->IBDatabase2();
    EXPECT_TRUE(db->Connected());
    EXPECT_EQ(db->DatabaseName, srv().NomeDatabase(vecchio));
    EXPECT_TRUE(db->Params.contains("user_name=" + UtenteServer())) << db->Params.join(' ').toStdString();
    EXPECT_TRUE(db->Params.contains("password=" + PasswordServer()));
    EXPECT_TRUE(TabellaPresente(db, "CLIENTI"));
    db->Close();
    VerificaCopione();
}

// With the users database on the server, an older archive whose folder does
// not name the server is not opened by this process: the migration window's
// box says why, naming the archive and the dati.ini to write, not a bare error.
TEST_F(ArchivioVecchioSuServer, RifiutoConIlMotivo)
{
    Installazione inst;
    ServiInstallazione(inst);
    const QString cartella = inst.host + "vecchio/";
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QString vecchio = cartella + "vintrel.fdb";
    ASSERT_TRUE(QFile::copy(inst.archivio, vecchio));
    inst.Parametro(1, "Archivio Vintrel Old", vecchio);

    ContestoFinestra contesto(1);
    copione->MessaggioCon("Errore apertura archivio:\r\n" + vecchio +
                          ": l'archivio non viene aperto da questo computer da solo, perché il database degli utenti "
                          "è sul server " +
                          srv().Nome() + ": ");
    EXPECT_FALSE(ApriArchivioVecchio(*contesto.CellaTabX, nullptr));
    EXPECT_FALSE((*contesto.CellaTabX)->IBDatabase2()->Connected());
    VerificaCopione();
    EXPECT_FALSE(QFile::exists(cartella + "dati.ini"));
}
