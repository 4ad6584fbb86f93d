// The password: what the connections send is the setting of the clinic's own
// user, and no file the run writes holds it nor the administrator's, the
// server's own logs included; the administrator's is not even in the session.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include "ServerFirebird.h"
#include "foundation/Avvio.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Debian's build keeps the engine's own log in a folder of its own choosing.
const QString kLogSistema = QStringLiteral("/var/log/firebird/firebird3.0.log");

qint64 dimensione(const QString &file) { return QFileInfo(file).size(); }

// The files under a folder that hold the text, as the paths relative to it.
QStringList fileCon(const QString &cartella, const QByteArray &testo)
{
    QStringList trovati;
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(testo))
            trovati << QDir(cartella).relativeFilePath(f);
    }
    return trovati;
}

class PasswordSuServer : public ConServer {};

} // namespace

TEST_F(PasswordSuServer, DallImpostazioneMaiScritta)
{
    const QString cartellaTest = QDir::currentPath();
    const qint64 logPrima = dimensione(kLogSistema);
    Installazione inst;
    ServiInstallazione(inst);
    FormatiLibreria().ImpostaFormatiLibreria();
    {
        ContestoFinestra contesto(1);
        TTabXForm *tx = *contesto.CellaTabX;
        ASSERT_TRUE(tx->IBDatabase1()->Connected());
        EXPECT_TRUE(tx->IBDatabase1()->Params.contains("password=" + PasswordServer()));
        EXPECT_TRUE(tx->IBDatabase1()->Params.contains("user_name=" + UtenteServer()));
        // a statement that fails writes its text to Errore.sql
        IBQuery q(nullptr, tx->IBDatabase1(), tx->IBTransaction1());
        q.SQL = {"SELECT * FROM TABELLA_CHE_NON_CE"};
        EXPECT_THROW(q.Open(), IBError);
    }
    EXPECT_TRUE(QFileInfo::exists(inst.dir.path() + "/Errore.sql"));

    // the setting changed, the server refuses: the connections send the setting
    {
        const QByteArray giusta = qgetenv("ISC_PASSWORD");
        qputenv("ISC_PASSWORD", "un'altra");
        copione->Messaggio("Errore inizializzazione database utenti:\r\n" +
                           srv().NomeDatabase(inst.host + "user/user.fdb") +
                           ": il server ha rifiutato l'utente o la password (impostazioni ISC_USER e ISC_PASSWORD "
                           "della sessione).");
        {
            TTabXForm tx(nullptr, 0);
            MostraEsito(tx.Apertura());
            EXPECT_FALSE(tx.IBDatabaseUser()->Connected());
        }
        qputenv("ISC_PASSWORD", giusta);
        VerificaCopione();
    }

    ASSERT_FALSE(PasswordAmministratore().isEmpty());
    EXPECT_FALSE(QProcessEnvironment::systemEnvironment().toStringList().join('\n').contains(PasswordAmministratore()));

    QFile log(kLogSistema);
    const QByteArray scritto = log.open(QIODevice::ReadOnly) && log.seek(logPrima) ? log.readAll() : QByteArray();
    for (const QString &p : {PasswordServer(), PasswordAmministratore()}) {
        const QByteArray password = p.toUtf8();
        for (const QString &cartella : {inst.dir.path(), cartellaTest, srv().cartella})
            EXPECT_EQ(fileCon(cartella, password), QStringList()) << cartella.toStdString();
        EXPECT_FALSE(scritto.contains(password)) << kLogSistema.toStdString();
    }
}
