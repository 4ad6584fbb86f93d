// Windows over an archive of their own, reached through the server, that they
// cannot use: the recommended-services register does not open on an archive
// still the administrator's, and the data recovery says why its reference did
// not connect, as every other opening says it.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ServerFirebird.h"
#include "foundation/Avvio.h"
#include "foundation/FormCuravel.h"
#include "platform/Formati.h"
#include "settings/SincroDatiForm.h"

extern "C" int ShowPrestConsFormX(int utente, int finestra);
extern "C" int ShowSincroDatiFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

// A file made on a single machine, still the administrator's, with the tables
// of the schema files given: the clinic's user may not use them.
void ArchivioDiSysdba(const QString &file, const QStringList &schemi)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Params = {"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
    db.CreateDatabase();
    for (const QString &schema : schemi)
        EseguiScriptSQL(db, TestoSchema(schema));
}

QString DiSysdba(const QString &nome)
{
    return QStringLiteral("L'archivio %1 appartiene all'utente SYSDBA del server, non all'utente %2 con cui il "
                          "programma si collega, che non può modificarne le tabelle. Con tutte le postazioni chiuse, "
                          "farne una copia con gbak come SYSDBA e ripristinarla come %2 (gbak -c), poi sostituire il "
                          "file con la copia ripristinata.")
        .arg(nome, UtenteServer());
}

void Imposta(Installazione &inst, const QString &nome, const QString &testo)
{
    inst.SQLArchivio("DELETE FROM TABX WHERE NOME='" + nome + "'");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '" + nome + "', '" +
                     testo + "')");
}

template <class T>
T *Aperta()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *x = qobject_cast<T *>(w); x && x->isVisible())
            return x;
    return nullptr;
}

class FinestreSuArchivi : public ConServer {
protected:
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormCuravel *>(w) && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(ContestiVivi(), 0);
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        ConServer::TearDown();
    }
};

} // namespace

// The register's archive, still the administrator's: after the message that
// says whose it is and how to hand it over, no window opens (it would show
// nothing, and refuse "Nuovo" with an internal error), and nothing is left.
TEST_F(FinestreSuArchivi, PrestazioniConsigliateSuUnArchivioDiAltri)
{
    Installazione inst;
    const QString consigliate = inst.host + "dati/prestazconsigliate.fdb";
    ArchivioDiSysdba(consigliate, SchemiPrestazConsigliate());
    Imposta(inst, "AbilitaPrestazConsigliate", "1");
    Imposta(inst, "ArchivioPrestazConsigliate", consigliate);
    ServiInstallazione(inst);
    FormatiLibreria().ImpostaFormatiLibreria();
    copione->Messaggio(DiSysdba(srv().NomeDatabase(consigliate)));
    EXPECT_EQ(ShowPrestConsFormX(1, 7), 0);
    VerificaCopione();
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(DataModuleVivi(), 0);
}

// "Recupero dati": a reference the server lacks (the setting read at the
// opening) and one still the administrator's (chosen with the button), each
// refused with the reason after the window's own words.
TEST_F(FinestreSuArchivi, RecuperoDatiDiceIlMotivo)
{
    Installazione inst;
    const QString cartella = inst.host + "rif/";
    QDir().mkpath(cartella);
    const QString perso = cartella + "perso.fdb", altrui = cartella + "sysdba.fdb";
    ArchivioDiSysdba(altrui, {});
    Imposta(inst, "DatabaseRifSincroDati", perso);
    ServiInstallazione(inst);
    NominaServer(cartella, srv().Nome());
    FormatiLibreria().ImpostaFormatiLibreria();
    const QString intestazione = QStringLiteral("Impossibile connettersi al database di riferimento:\r\n");

    copione->Messaggio(intestazione + srv().NomeDatabase(perso) + ": il file non esiste sul server.");
    EXPECT_EQ(ShowSincroDatiFormX(1, 7), 0);
    VerificaCopione();
    auto *f = Aperta<TSincroDatiForm>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->EditDatabaseRif->text().isEmpty());

    copione->Modale("DialogDatabaseRif", [altrui](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(altrui);
        return int(mrOk);
    });
    copione->Messaggio(intestazione + DiSysdba(srv().NomeDatabase(altrui)));
    QTest::mouseClick(f->ButtonDatabaseRif, Qt::LeftButton);
    VerificaCopione();
    EXPECT_TRUE(f->EditDatabaseRif->text().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(perso));
}
