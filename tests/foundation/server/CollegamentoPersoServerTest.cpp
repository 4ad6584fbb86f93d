// The archives' server stops under open windows: whatever layer meets the
// lost connection, the window says it once per command (never as an internal
// error, never a cascade of boxes), its next command closes it, an edit in
// progress is given up and said so, nothing is half-written; the server
// started again, every entry opens and works.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>

#include "ServerFirebird.h"
#include "foundation/Comandi.h"
#include "foundation/FormCuravel.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "patients/ClientiForm.h"
#include "patients/FrameClientiPagina1Edit1.h"
#include "patients/FrameClientiPagina1Edit2.h"
#include "platform/Formati.h"

extern "C" {
int ShowFatture3FormX(int utente, int finestra);
int ShowPrestStdFormX(int utente, int finestra);
int ShowTerapieFormX(int utente, int finestra);
int ShowPersoneFormX(int utente, int finestra);
int ShowMacchinFormX(int utente, int finestra);
int ShowStanzeFormX(int utente, int finestra);
int ShowProfAppFormX(int utente, int finestra);
int ShowProfessFormX(int utente, int finestra);
int ShowFrasiFormX(int utente, int finestra);
int ShowFatture2FormX(int utente, int finestra);
int ShowPreFattureFormX(int utente, int finestra);
int ShowFattureFormX(int utente, int finestra);
int ShowSettBFormX(int utente, int finestra);
int ShowClientiFormX(int utente, int finestra);
int ShowColoriFormX(int utente, int finestra);
}

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Perso = QStringLiteral("Il collegamento con il server degli archivi si è interrotto (il server è "
                                     "stato riavviato o la rete non risponde).\r\nChiudere questa finestra e "
                                     "riaprirla.");
const QString Perse = QStringLiteral("Le modifiche non salvate sono andate perse.");

// The entries that insert or edit, each with its window.
struct Voce {
    const char *nome;
    int (*apri)(int, int);
};
const Voce kVoci[] = {
    {"Fatture3", ShowFatture3FormX}, {"PrestStd", ShowPrestStdFormX}, {"Terapie", ShowTerapieFormX},
    {"Persone", ShowPersoneFormX},   {"Macchin", ShowMacchinFormX},   {"Stanze", ShowStanzeFormX},
    {"ProfApp", ShowProfAppFormX},   {"Profess", ShowProfessFormX},   {"Frasi", ShowFrasiFormX},
    {"Fatture", ShowFattureFormX},   {"SettB", ShowSettBFormX},       {"Clienti", ShowClientiFormX},
    {"Colori", ShowColoriFormX},
};

// The commands tried on each window, by their buttons, in the operator's order.
const std::vector<std::vector<const char *>> kComandi = {
    {"ButtonNuovo"}, {"ButtonEdita", "ButtonEdit"}, {"ButtonMemorizza"}, {"ButtonElimina"}, {"ButtonChiudi"}};

std::vector<TFormCuravel *> FinestreAperte()
{
    std::vector<TFormCuravel *> aperte;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormCuravel *>(w); f && f->isVisible())
            aperte.push_back(f);
    return aperte;
}

QPushButton *PulsanteAttivo(QWidget *finestra, const std::vector<const char *> &nomi)
{
    for (const char *nome : nomi)
        for (QPushButton *b : finestra->findChildren<QPushButton *>(QString::fromLatin1(nome)))
            if (b->isVisible() && b->isEnabled())
                return b;
    return nullptr;
}

// A server of the test's own, which it stops and starts again on its port.
class CollegamentoPerso : public ConServer {
protected:
    QTemporaryDir cartella{QDir::tempPath() + "/curavel-perso-XXXXXX"};
    ServerPrivato proprio;
    Installazione inst;

    void SetUp() override
    {
        ConServer::SetUp();
        if (IsSkipped())
            return;
        proprio = AvviaServer(cartella.path(), PasswordAmministratore(), QCoreApplication::applicationPid(),
                              UtenteServer(), PasswordServer());
        inst.CaricaDemo();
        NominaServer(inst.host + "user/", proprio.Nome());
        NominaServer(inst.host + "dati/", proprio.Nome());
        FormatiLibreria().ImpostaFormatiLibreria();
    }
    void TearDown() override
    {
        for (TFormCuravel *f : FinestreAperte())
            f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        if (proprio.pid > 0) {
            EXPECT_TRUE(FermaServer(proprio));
        }
        ConServer::TearDown();
    }
    void ferma() { ASSERT_TRUE(FermaServer(proprio)); }
    void riavvia()
    {
        proprio = AvviaServer(cartella.path(), PasswordAmministratore(), QCoreApplication::applicationPid(),
                              UtenteServer(), PasswordServer(), proprio.porta);
    }
    std::map<QString, int> righe()
    {
        // every table's rows, read through the test's own server
        IBDatabase db;
        db.DatabaseName = proprio.NomeDatabase(inst.archivio);
        db.Params = {"user_name=" + UtenteServer(), "password=" + PasswordServer()};
        db.Open();
        IBTransaction tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0 AND RDB$VIEW_BLR IS NULL"};
        QStringList conta;
        for (q.Open(); !q.Eof(); q.Next())
            conta << "SELECT CAST('" + q.Fields(0).AsString() + "' AS VARCHAR(63)), COUNT(*) FROM \"" +
                         q.Fields(0).AsString() + "\"";
        q.Close();
        std::map<QString, int> r;
        q.SQL = {conta.join(" UNION ALL ")};
        for (q.Open(); !q.Eof(); q.Next())
            r[q.Fields(0).AsString()] = q.Fields(1).AsInteger();
        q.Close();
        tr.Commit();
        return r;
    }
    // One command, as the operator gives it: the messages it showed (the
    // scripted answers of a code's prompt and of questions aside).
    QStringList comando(const std::function<void()> &azione)
    {
        CopioneDialoghi libero;
        libero.Input(QString(), QStringLiteral("9"));
        azione();
        QStringList messaggi;
        for (const QString &e : libero.Errori())
            if (e.startsWith(QStringLiteral("messaggio inatteso: ")))
                messaggi << e.mid(20);
        libero.Azzera();
        return messaggi;
    }
};

} // namespace

// Every entry that inserts or edits, opened on the server, which then stops:
// each command of its window (new, edit, save, delete, close) shows at most
// one message, the lost connection's, and the window is closed by the second
// at the latest; nothing of the archive changed. The server started again,
// each entry opens again, and its window closes without a word.
TEST_F(CollegamentoPerso, OgniVoceSenzaServer)
{
    const std::map<QString, int> prima = righe();
    std::vector<std::pair<const Voce *, TFormCuravel *>> finestre;
    for (const Voce &v : kVoci) {
        const size_t aperte = FinestreAperte().size();
        EXPECT_EQ(v.apri(1, 7), 0);
        VerificaCopione();
        const std::vector<TFormCuravel *> ora = FinestreAperte();
        ASSERT_EQ(ora.size(), aperte + 1) << v.nome;
        for (TFormCuravel *f : ora)
            if (std::none_of(finestre.begin(), finestre.end(), [f](const auto &p) { return p.second == f; }))
                finestre.emplace_back(&v, f);
    }
    ferma();
    for (auto &[voce, finestra] : finestre) {
        SCOPED_TRACE(voce->nome);
        QPointer<TFormCuravel> f = finestra;
        int detti = 0;
        for (const std::vector<const char *> &nomi : kComandi) {
            if (!f || !f->isVisible())
                break;
            QPushButton *b = PulsanteAttivo(f, nomi);
            if (!b)
                continue;
            const bool persoPrima = CollegamentoPersoIn(f);
            const int persi = CollegamentiPersi();
            const QStringList messaggi = comando([b] { QTest::mouseClick(b, Qt::LeftButton); });
            EXPECT_LE(messaggi.size(), 1) << nomi.front() << ": " << messaggi.join(" | ").toStdString();
            // a command that met the lost server, or ran after it, says that alone; one that
            // reached no database may refuse with its own check
            if (persoPrima || CollegamentiPersi() != persi) {
                for (const QString &m : messaggi)
                    EXPECT_TRUE(m == Perso || m == Perso + "\r\n" + Perse) << nomi.front() << ": " << m.toStdString();
            }
            detti += int(messaggi.size());
        }
        if (f && f->isVisible()) {
            // no button of its own closed it: the frame's close box
            const QStringList messaggi = comando([&] { f->close(); });
            EXPECT_LE(messaggi.size(), 1) << messaggi.join(" | ").toStdString();
        }
        EXPECT_TRUE(!f || !f->isVisible());
        EXPECT_GE(detti, 1);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);

    riavvia();
    EXPECT_EQ(righe(), prima);
    for (const Voce &v : kVoci) {
        SCOPED_TRACE(v.nome);
        EXPECT_EQ(v.apri(1, 7), 0);
        const std::vector<TFormCuravel *> ora = FinestreAperte();
        ASSERT_EQ(ora.size(), 1u);
        ora.front()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VerificaCopione();
    }
}

// The invoices' list with the server stopped: a click on a row (every frame
// of the window follows it), "Nuovo" and the next command each say the lost
// connection at most once, never as an internal error, and the window is
// closed by then.
TEST_F(CollegamentoPerso, FattureUnMessaggioPerComando)
{
    EXPECT_EQ(ShowFattureFormX(1, 7), 0);
    VerificaCopione();
    ASSERT_EQ(FinestreAperte().size(), 1u);
    QPointer<TFormCuravel> f = FinestreAperte().front();
    auto *griglia = f->findChild<TRVMGrid *>("GridFatture");
    ASSERT_NE(griglia, nullptr);
    ASSERT_GE(griglia->Modello()->rowCount(), 2);
    ferma();

    const QRect riga = griglia->visualRect(griglia->Modello()->index(1, 0));
    const std::function<void()> comandi[] = {
        [&] { QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, riga.center()); },
        [&] { QTest::mouseClick(PulsanteAttivo(f, {"ButtonNuovo"}), Qt::LeftButton); },
        [&] { QTest::mouseClick(PulsanteAttivo(f, {"ButtonNuovo"}), Qt::LeftButton); },
    };
    int detti = 0;
    for (const auto &c : comandi) {
        if (!f || !f->isVisible())
            break;
        const QStringList messaggi = comando(c);
        EXPECT_LE(messaggi.size(), 1) << messaggi.join(" | ").toStdString();
        for (const QString &m : messaggi)
            EXPECT_EQ(m, Perso);
        detti += int(messaggi.size());
    }
    EXPECT_EQ(detti, 2);
    EXPECT_TRUE(!f || !f->isVisible());
}

// The client card in an edit when the server restarts: the save says the
// connection is lost; the window's next command, or its close box, closes it
// saying that the unsaved changes are lost, and nothing was written. Opened
// again, the card is as it was, and free.
TEST_F(CollegamentoPerso, ClientiInModificaSiChiude)
{
    struct Caso {
        const char *nome;
        std::function<void(TClientiForm *)> chiudi;
        QString detto;
    };
    const Caso casi[] = {
        {"Annulla",
         [](TClientiForm *f) { QTest::mouseClick(f->FrameClientiPagina1Edit2_1->ButtonAnnulla, Qt::LeftButton); },
         Perso + "\r\n" + Perse},
        {"chiusura della cornice", [](TClientiForm *f) { f->close(); }, Perse},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ShowClientiFormX(1, 7), 0);
        VerificaCopione();
        ASSERT_EQ(FinestreAperte().size(), 1u);
        QPointer<TClientiForm> f = qobject_cast<TClientiForm *>(FinestreAperte().front());
        ASSERT_NE(f, nullptr);
        ASSERT_FALSE(f->ListaVuota());
        const QString codice = f->CodiceRiga();
        QTest::mouseClick(f->FrameClientiPagina1Edit1_1->ButtonEdita, Qt::LeftButton);
        ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
        const QString indirizzo = f->FrameClientiPagina1Edit2_1->EditIndirizzo->text();
        f->FrameClientiPagina1Edit2_1->EditIndirizzo->setText("VIA MAI SCRITTA");

        const std::map<QString, int> prima = righe();
        ferma();
        riavvia();
        EXPECT_EQ(comando([&] { QTest::mouseClick(f->FrameClientiPagina1Edit2_1->ButtonMemorizza, Qt::LeftButton); }),
                  QStringList{Perso});
        ASSERT_TRUE(f && f->isVisible());
        EXPECT_EQ(comando([&] { c.chiudi(f); }), QStringList{c.detto});
        EXPECT_TRUE(!f || !f->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(righe(), prima);

        EXPECT_EQ(ShowClientiFormX(1, 7), 0);
        ASSERT_EQ(FinestreAperte().size(), 1u);
        f = qobject_cast<TClientiForm *>(FinestreAperte().front());
        ASSERT_TRUE(f->Localizza(codice));
        QTest::mouseClick(f->FrameClientiPagina1Edit1_1->ButtonEdita, Qt::LeftButton);
        EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
        EXPECT_EQ(f->FrameClientiPagina1Edit2_1->EditIndirizzo->text(), indirizzo);
        QTest::mouseClick(f->FrameClientiPagina1Edit2_1->ButtonAnnulla, Qt::LeftButton);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VerificaCopione();
    }
}
