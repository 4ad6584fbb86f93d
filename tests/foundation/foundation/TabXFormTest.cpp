#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

#include "ContestoSuArchivio.h"
#include "Installazione.h"
#include "ProprietarioContesto.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/IndiciArchivio.h"
#include "foundation/InfoElabForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class ContestoTest : public ContestiSuArchivio {};

} // namespace

TEST(Contesto, PrimoUsoCreaDatabaseUtentiETabScript)
{
    QTemporaryDir dir;
    ImpostaCartellaProgramma(dir.path());
    CopioneDialoghi copione;
    copione.Messaggio("Effettuata creazione data base");
    {
        TTabXForm t(nullptr, 0);
        EXPECT_TRUE(t.IBDatabaseUser()->Connected());
        EXPECT_TRUE(t.Apertura());
        t.SetUserPerNum(1);
        EXPECT_EQ(t.NomeUser(), QString());
        EXPECT_EQ(t.Ditta(), QString());
    }
    EXPECT_TRUE(QFile::exists(dir.path() + "/user/user.fdb"));
    EXPECT_EQ(LeggiValore(dir.path() + "/user/user.fdb",
                          "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('TABSCRIPT','UTENTI')")
                  .toInt(),
              1);
    // the second start finds everything in place: no message
    copione.Azzera();
    {
        TTabXForm t(nullptr, 0);
    }
    EXPECT_TRUE(copione.Errori().isEmpty());
    EXPECT_TRUE(copione.Mostrati().isEmpty());
    ImpostaCartellaProgramma(QString());
}

TEST_F(ContestoTest, UtentiNomiDitteEPassword)
{
    inst.SQLUtenti("INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (3, 'D''ANGELO', 'X')");
    TTabXForm t(nullptr, 0);
    t.SetUserPerNum(1);
    EXPECT_EQ(t.GetNomeUser(), QString("MARIO"));
    EXPECT_EQ(t.Ditta(), QString("STUDIO ROSSI"));
    EXPECT_EQ(t.PwdUser(), QString("segreta"));
    t.SetUserPerNum(42);
    EXPECT_EQ(t.GetNomeUser(), QString());
    EXPECT_EQ(t.Ditta(), QString());
    EXPECT_EQ(t.GetNumUser(), 42);

    struct {
        QString nome, pwd;
        bool atteso;
    } casi[] = {
        {"MARIO", "segreta", true},   {"MARIO", "SEGRETA", false}, {"MARIO", "", false},
        {"LUCIA", "qualsiasi", true}, {"NESSUNO", "", false},      {"D'ANGELO", "x", true},
        {"' OR '1'='1", "", false},
    };
    for (auto &c : casi)
        EXPECT_EQ(t.VerificaPasswordUser(c.nome, c.pwd), c.atteso) << c.nome.toStdString();
    EXPECT_EQ(t.LeggiCodiceUser("D'ANGELO"), 3);
    t.SetUserPerNome("LUCIA");
    EXPECT_EQ(t.GetNumUser(), 2);
    EXPECT_EQ(t.DecodificaNomeUser(1), QString("MARIO"));
    QStringList nomi;
    t.CaricaUser(nomi);
    EXPECT_EQ(nomi, (QStringList{"MARIO", "LUCIA", "D'ANGELO"}));
    inst.SQLUtenti("UPDATE UTENTI SET PROFILOSICUREZZA=5 WHERE CODICE=2");
    EXPECT_EQ(t.ProfiloSicurezzaUtente(), 5);
}

TEST_F(ContestoTest, UtentiDaFileIni)
{
    QDir().mkpath(inst.host + "NOMIDIT/USERCFG");
    IniFile utenti(inst.host + "NOMIDIT/UTENTI.INI");
    utenti.WriteString("1 ANNA", "x", "1");
    utenti.WriteString("2 PIERO", "x", "1");
    utenti.WriteString("3 GINO1", "x", "1");
    IniFile cfg(inst.host + "NOMIDIT/USERCFG/1 GINO1.INI");
    cfg.WriteString("STATUS MACCHINA", "UltimaDitta", "STUDIO BIANCHI");
    cfg.WriteString("STUDIO BIANCHI", "Directory bin", "/opt/bin/");
    TTabXForm t(nullptr, 1);
    t.SetUserPerNum(1);
    // two names contain "1": the later one wins, less its first two characters
    EXPECT_EQ(t.NomeUser(), QString("GINO1"));
    EXPECT_EQ(t.Ditta(), QString("STUDIO BIANCHI"));
    EXPECT_EQ(t.CaricaParametro("Directory bin"), QString("/opt/bin/"));
    EXPECT_TRUE(t.VerificaPasswordUser("chiunque", "x"));
}

TEST_F(ContestoTest, RegistroFinestre)
{
    auto t = contesto(1);
    EXPECT_TRUE(t->ScritturaHandleDiApertura(7, 123456789));
    EXPECT_EQ(LeggiValore(inst.host + "user/user.fdb", "SELECT HANDLEFINESTRA FROM QUARLLOGFUNZ WHERE IDFINESTRA=7")
                  .toString(),
              QString("123456789"));
    // a window slot the host does not know: no row changed, still true
    EXPECT_TRUE(t->ScritturaHandleDiApertura(99, 1));
    EXPECT_EQ(LeggiValore(inst.host + "user/user.fdb", "SELECT COUNT(*) FROM QUARLLOGFUNZ").toInt(), 1);
    // a write that cannot be made says which window and why
    t->IBDatabaseUser()->Close();
    const Esito chiuso = t->ScritturaHandleDiApertura(7, 1);
    EXPECT_FALSE(chiuso);
    EXPECT_EQ(chiuso.Testo(), "Registro delle finestre: finestra 7 non registrata: archivio utenti non collegato");
    EXPECT_EQ(LeggiValore(inst.host + "user/user.fdb", "SELECT HANDLEFINESTRA FROM QUARLLOGFUNZ WHERE IDFINESTRA=7")
                  .toString(),
              QString("123456789"));
}

TEST_F(ContestoTest, ImpostazioniGlobaliEPerUtente)
{
    auto mario = contesto(1);
    auto lucia = contesto(2);

    EXPECT_EQ(mario->ValoreTabX("Colore", false), QString());
    EXPECT_TRUE(mario->SettaValoreTabX("Colore", "l'azzurro", true));
    EXPECT_EQ(mario->ValoreTabX("Colore", true), QString("l´azzurro"));
    // a global read finds another user's row when there is no global one
    EXPECT_EQ(lucia->ValoreTabX("Colore", false), QString("l´azzurro"));
    EXPECT_EQ(lucia->ValoreTabX("Colore", true), QString());
    EXPECT_TRUE(lucia->SettaValoreTabX("Colore", "verde", true));
    EXPECT_EQ(mario->ValoreTabX("Colore", true), QString("l´azzurro"));
    EXPECT_EQ(lucia->ValoreTabX("Colore", true), QString("verde"));
    // a global write on a key with per-user rows updates all of them
    Propria(mario->IBTransaction1())->Rollback(); // a refresh: mario now sees lucia's row
    EXPECT_TRUE(mario->SettaValoreTabX("Colore", "rosso", false));
    EXPECT_EQ(mario->ValoreTabX("Colore", true), QString("rosso"));
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COUNT(*) FROM TABX WHERE NOME='Colore' AND TESTO='rosso'").toInt(), 2);

    // empty text: NULL on a new key, empty string on an existing one
    EXPECT_TRUE(mario->SettaValoreTabX("Nuova", "", false));
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='Nuova'"), 1);
    EXPECT_TRUE(LeggiValore(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='Nuova'").isNull());
    EXPECT_TRUE(mario->SettaValoreTabX("Colore", "", true));
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='Colore' AND UTENTE=1").toString(),
              QString(""));
    EXPECT_EQ(mario->ValoreTabX("Nuova", false), QString());

    // memo twins, SQL metacharacters kept as text
    const QString memo = "riga 1\r\nriga 2; DROP TABLE TABX; --'";
    EXPECT_TRUE(mario->SettaValoreMTabX("Note", memo, false));
    Propria(lucia->IBTransaction1())->Rollback();
    EXPECT_EQ(lucia->ValoreMTabX("Note", false), QString("riga 1\r\nriga 2; DROP TABLE TABX; --´"));
    EXPECT_EQ(mario->ValoreTabX("'; DROP TABLE TABX; --", false), QString());
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COUNT(*) FROM TABX").toInt() > 0, true);
}

TEST_F(ContestoTest, DueUtentiSullaStessaChiaveIlSecondoFallisce)
{
    auto mario = contesto(1);
    auto lucia = contesto(2);
    ASSERT_TRUE(mario->SettaValoreTabX("Chiave", "uno", false));
    Propria(lucia->IBTransaction1())->Rollback(); // lucia sees the committed row
    // mario holds the row with an update in flight
    IBQuery q(nullptr, mario->IBDatabase1(), mario->IBTransaction1());
    q.SQL = {"UPDATE TABX SET TESTO=TESTO WHERE NOME='Chiave'"};
    q.ExecSQL();
    EXPECT_FALSE(lucia->SettaValoreTabX("Chiave", "due", false));
    Propria(mario->IBTransaction1())->Rollback();
    Propria(lucia->IBTransaction1())->Rollback();
    EXPECT_TRUE(lucia->SettaValoreTabX("Chiave", "due", false));
}

// A text longer than its column is refused; what was stored stays as it was.
TEST_F(ContestoTest, TestiTroppoLunghiNonCancellanoNulla)
{
    auto t = contesto(1);
    ASSERT_TRUE(t->SettaValoreTabX("Intestazione", "Studio Rossi", false));
    EXPECT_FALSE(t->SettaValoreTabX("Intestazione", QString(300, 'x'), false));
    EXPECT_FALSE(t->SettaValoreTabX(QString(100, 'k'), "valore", false));
    Propria(t->IBTransaction1())->Rollback();
    EXPECT_EQ(t->ValoreTabX("Intestazione", false), QString("Studio Rossi"));
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM TABX"), 1);

    const Esito troppoLungo = t->ScriviParametroPlimbar("STUDIO ROSSI", "Nota", QString(2000, 'n'));
    EXPECT_FALSE(troppoLungo);
    EXPECT_EQ(troppoLungo.Testo(),
              QString("Errore interno di INSERT: impossibile aggiornare la tabella dei parametri"));
    EXPECT_EQ(ContaRighe(inst.host + "user/user.fdb", "SELECT * FROM TABPLIMBAR WHERE PARAMETRO='Nota'"), 0);
    EXPECT_EQ(t->CaricaParametro("Directory bin"), inst.bin);
}

TEST_F(ContestoTest, TabellaInMemoria)
{
    TTabXForm t(nullptr, 3);
    // a setting with no row yet is not made by a write
    EXPECT_FALSE(t.SetV(ChiaveContesto::BinDir, "x"));
    EXPECT_EQ(t.GetV(ChiaveContesto::BinDir), QString());
    t.Inserisci("PLX", ChiaveContesto::BinDir, "", "/uno/", "", "", "", "", "1");
    t.Inserisci("TBX", ChiaveContesto::BinDir, "", "/due/", "", "", "", "", "1");
    EXPECT_EQ(t.GetV(ChiaveContesto::BinDir), QString("/uno/"));
    t.Inserisci("PLX", ChiaveContesto::BinDir, "", "/tre/", "", "memo", "", "", "1");
    EXPECT_EQ(t.GetV(ChiaveContesto::BinDir), QString("/tre/"));
    EXPECT_EQ(t.GetM(ChiaveContesto::BinDir), QString("memo"));
    EXPECT_EQ(t.memTabX().Righe().size(), 2u);
    const QString lungo(200, 'x');
    EXPECT_TRUE(t.SetV(ChiaveContesto::BinDir, lungo));
    EXPECT_EQ(t.GetV(ChiaveContesto::BinDir), lungo.left(128));
    EXPECT_FALSE(t.IBDatabaseUser()->Connected());
}

// A row keeps 64 characters of its name: a longer one would never be found
// again. The optional archives' paths are named as their settings, which the
// re-basing on another drive writes back.
TEST(Contesto, NomiDeiValoriInMemoria)
{
    QSet<QString> nomi;
    for (int i = 0; i < QuanteChiaviContesto; ++i) {
        const QString nome = NomeContesto(ChiaveContesto(i));
        EXPECT_FALSE(nome.isEmpty()) << i;
        EXPECT_LE(nome.size(), 64) << nome.toStdString();
        EXPECT_FALSE(nomi.contains(nome)) << nome.toStdString();
        nomi.insert(nome);
    }
    EXPECT_EQ(NomeContesto(ChiaveContesto::BinDir), QString("BinDir"));
    EXPECT_EQ(NomeContesto(ChiaveContesto::ArchivioFuji), Impostazione::Nome(Chiave::ArchivioFuji));
    EXPECT_EQ(NomeContesto(ChiaveContesto::ArchivioPrestazConsigliate),
              Impostazione::Nome(Chiave::ArchivioPrestazConsigliate));
    EXPECT_EQ(NomeContesto(ChiaveContesto::ArchivioAlt), Impostazione::Nome(Chiave::ArchivioAlt));
}

TEST_F(ContestoTest, ParametriDittaESpecchio)
{
    inst.SQLUtenti("INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (5, 'NUOVO', 'BETA')");
    TTabXForm t(nullptr, 0);
    t.SetUserPerNum(5);
    EXPECT_EQ(t.CaricaParametro("Directory bin"), QString());
    EXPECT_TRUE(t.ScriviParametroPlimbar("BETA", "Directory bin", "/b/"));
    EXPECT_EQ(LeggiValore(inst.host + "user/user.fdb", "SELECT PROGRESSIVO FROM TABPLIMBAR WHERE UTENTE='5'").toInt(),
              1);
    EXPECT_TRUE(t.ScriviParametroPlimbar("ALFA", "Archivio Curavel", "/a/archivio.fdb"));
    EXPECT_TRUE(t.ScriviParametroPlimbar("BETA", "Nota", ""));
    EXPECT_TRUE(t.ScriviParametroPlimbar("BETA", "Directory bin", "/b2/"));
    EXPECT_EQ(t.CaricaParametro("Directory bin"), QString("/b2/"));
    EXPECT_EQ(ContaRighe(inst.host + "user/user.fdb", "SELECT VALORE FROM TABPLIMBAR WHERE PARAMETRO='Nota'"), 1);
    EXPECT_TRUE(
        LeggiValore(inst.host + "user/user.fdb", "SELECT VALORE FROM TABPLIMBAR WHERE PARAMETRO='Nota'").isNull());
    EXPECT_EQ(LeggiValore(inst.host + "user/user.fdb", "SELECT PLIMBAR FROM UTENTI WHERE CODICE=5").toString(),
              QString("[ALFA]\nArchivio Curavel=/a/archivio.fdb\n[BETA]\nDirectory bin=/b2/\nNota=\n"));
    // a value with an apostrophe is stored as it is
    EXPECT_TRUE(t.ScriviParametroPlimbar("BETA", "Intestazione", "Studio dell'Orso"));
    EXPECT_EQ(t.CaricaParametro("Intestazione"), QString("Studio dell'Orso"));
}

TEST_F(ContestoTest, RigheTBXEGeneratori)
{
    auto t = contesto(1);
    EXPECT_FALSE(t->VerificaEsistenzaInTabX("511", "2", ""));
    EXPECT_TRUE(t->AggiungiParametroInTabX("511", "2", "Larghezza", "12,5", "l'ampia", "05/03/2024", "m", "", ""));
    EXPECT_TRUE(t->VerificaEsistenzaInTabX("511", "2", "Larghezza"));
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT NUMERO FROM TABX WHERE NOME='Larghezza'").toDouble(), 12.5);
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT DATA FROM TABX WHERE NOME='Larghezza'").toDate(), QDate(2024, 3, 5));
    EXPECT_TRUE(t->AggiungiParametroInTabX("511", "2", "Larghezza", "1", "", "", "", "", "")); // exists: untouched
    EXPECT_FALSE(t->ScriviParametroInTabX("511", "3", "Larghezza", "", "x", "", ""));
    EXPECT_TRUE(t->ScriviParametroInTabX("511", "2", "Larghezza", "", "stretta", "", ""));
    EXPECT_FALSE(t->CaricaParametroDaTabX("511", "2", "Larghezza")); // no MemTabX row of that name yet
    t->AggiornaParametriTabX();
    EXPECT_EQ(t->memTabX().GetV("Larghezza"), QString("stretta"));
    EXPECT_TRUE(t->CaricaParametroDaTabX("511", "2", "Larghezza"));

    const int a = t->ValoreGeneratore("CODICETABXCOUNTER").toInt();
    EXPECT_EQ(t->ValoreGeneratore("CODICETABXCOUNTER").toInt(), a + 1);
    EXPECT_THROW(t->ValoreGeneratore("X FROM RDB$DATABASE; --"), IBError);
}

TEST_F(ContestoTest, ArchivioCheNonSiApreDaErrore)
{
    TTabXForm t(nullptr, 0);
    t.SetUserPerNum(1);
    QFile f(inst.host + "dati/rotto.fdb");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'z'));
    f.close();
    t.Inserisci("PLX", ChiaveContesto::Archivio, "", inst.host + "dati/rotto.fdb", "", "", "", "", "1");
    // a file of this disk that is no archive: said once, with no server asked for
    const Esito connessione = t.ConnettiDatabase1(ChiaveContesto::Archivio);
    EXPECT_FALSE(connessione);
    EXPECT_EQ(connessione.Testo(), "Errore apertura archivio:\r\n" + inst.host +
                                       "dati/rotto.fdb: il file non è un archivio Firebird (è di altro tipo, o "
                                       "danneggiato).");
    EXPECT_FALSE(t.IBDatabase1()->Connected());
    QFile g(inst.host + "dati/rotto.fdb");
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray(8192, 'z'));
}

namespace {

// The names of IndiciArchivio() the archive holds, active.
QStringList indiciAttivi(const QString &archivio)
{
    QStringList nomi, presenti;
    for (const IndiceArchivio &i : IndiciArchivio())
        nomi << "'" + QString::fromLatin1(i.nome) + "'";
    for (const QVariantList &r :
         LeggiRighe(archivio, "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$INDEX_INACTIVE, 0) = 0 "
                              "AND RDB$INDEX_NAME IN (" +
                                  nomi.join(',') + ") ORDER BY 1"))
        presenti << r[0].toString();
    return presenti;
}

QStringList nomiIndici()
{
    QStringList nomi;
    for (const IndiceArchivio &i : IndiciArchivio())
        nomi << QString::fromLatin1(i.nome);
    nomi.sort();
    return nomi;
}

} // namespace

// A new archive has the join and search indexes from its schema; one made
// before them (here: the same archive without them) gets them back when a
// workstation opens it, and the next opening finds nothing to add.
TEST_F(ContestoTest, IndiciDeiCollegamentiNelloSchemaEAggiuntiAllApertura)
{
    EXPECT_EQ(indiciAttivi(inst.archivio), nomiIndici());
    for (const QString &nome : nomiIndici())
        inst.SQLArchivio("DROP INDEX " + nome);
    ASSERT_TRUE(indiciAttivi(inst.archivio).isEmpty());
    {
        auto t = contesto(1);
        EXPECT_EQ(indiciAttivi(inst.archivio), nomiIndici());
        EXPECT_TRUE(AssicuraIndiciArchivio(t->IBDatabase1()).isEmpty());
    }
    // the upper-case forms are the ones the searches compare
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT TRIM(CAST(RDB$EXPRESSION_SOURCE AS VARCHAR(100))) FROM RDB$INDICES "
                                         "WHERE RDB$INDEX_NAME = 'CLIENTI_CF_MAIUSCOLE'")
                  .toString(),
              "(UPPER(CF))");
}

namespace {

void esegui(IBDatabase *db, IBTransaction &tr, const QString &sql)
{
    IBQuery q(nullptr, db, &tr);
    q.ParamCheck = false;
    q.SQL = {sql};
    q.ExecSQL();
}

} // namespace

// The first opening that builds the indexes says so before each, in a window
// with a line of text under the busy cursor; one another workstation is
// building is waited for, and the window says that too; the building of the
// other one is the one that counts.
TEST_F(ContestoTest, IndiciCostruitiDiconoCosaFannoEAttendonoLAltraPostazione)
{
    auto a = contesto(1);
    auto b = contesto(2);
    {
        TransazionePropria tr(nullptr, a->IBDatabase1());
        for (const QString &nome : nomiIndici())
            esegui(a->IBDatabase1(), tr, "DROP INDEX " + nome);
        tr.Commit();
    }
    ASSERT_TRUE(indiciAttivi(inst.archivio).isEmpty());
    // the other workstation in the middle of building the third of the list
    const QString altrui = QString::fromLatin1(IndiciArchivio()[2].nome);
    TransazionePropria altra(nullptr, b->IBDatabase1());
    esegui(b->IBDatabase1(), altra, QString::fromLatin1(IndiciArchivio()[2].istruzione));

    struct Visto {
        int fatti, totale;
        QString nome;
        bool attesa;
        QString riga;
        bool cursore;
    };
    std::vector<Visto> visti;
    SegnalaIndici aVideo = AvanzamentoIndiciAVideo();
    ASSERT_TRUE(aVideo);
    const QStringList creati = AssicuraIndiciArchivio(a->IBDatabase1(), [&](const AvanzamentoIndici &av) {
        aVideo(av);
        QString riga;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TInfoElabForm *>(w); f && f->isVisible())
                riga = f->Label1->text() + " | " + f->Label2->text();
        visti.push_back({av.fatti, av.totale, av.nome, av.attesa, riga, CursoreOccupato::Mostrato()});
        if (av.attesa)
            altra.Commit(); // the other workstation ends its build
    });

    // before each index, again for the one waited for, and at the end
    const int n = int(IndiciArchivio().size());
    std::vector<std::pair<int, bool>> attesi;
    for (int i = 0; i < n; ++i) {
        attesi.emplace_back(i, false);
        if (QString::fromLatin1(IndiciArchivio()[size_t(i)].nome) == altrui)
            attesi.emplace_back(i, true);
    }
    attesi.emplace_back(n, false);
    ASSERT_EQ(visti.size(), attesi.size());
    for (size_t i = 0; i < visti.size(); ++i) {
        const Visto &v = visti[i];
        SCOPED_TRACE(v.riga.toStdString());
        EXPECT_EQ(std::pair(v.fatti, v.attesa), attesi[i]);
        EXPECT_EQ(v.totale, n);
        EXPECT_TRUE(v.cursore);
        EXPECT_TRUE(v.riga.startsWith("Creazione degli indici dell'archivio in corso"));
        if (v.fatti == n)
            continue;
        EXPECT_EQ(v.nome, QString::fromLatin1(IndiciArchivio()[size_t(v.fatti)].nome));
        EXPECT_TRUE(
            v.riga.endsWith(v.attesa ? QString("Un'altra postazione sta creando gli indici: attendere che finisca...")
                                     : QString("Indice %1 di %2").arg(v.fatti + 1).arg(n)));
    }
    QStringList propri = nomiIndici();
    propri.removeOne(altrui);
    QStringList fatti = creati;
    fatti.sort();
    EXPECT_EQ(fatti, propri);
    EXPECT_EQ(indiciAttivi(inst.archivio), nomiIndici());
    // the window and the cursor go with the report
    aVideo = nullptr;
    EXPECT_FALSE(CursoreOccupato::Mostrato());
}

// A window's script row: written when missing; then rewritten only when its
// script is empty or the write is forced. Each write is committed.
TEST_F(ContestoTest, RigaScriptScrittaSeMancaVuotaOForzata)
{
    auto t = contesto(1);
    const QString utenti = inst.host + "user/user.fdb";
    struct {
        QString script, forza, atteso;
    } casi[] = {
        {"primo", "0", "primo"},   // missing: inserted
        {"secondo", "0", "primo"}, // there: kept
        {"", "1", ""},             // forced
        {"terzo", "0", "terzo"},   // empty: rewritten
    };
    const QDate prima = QDate::currentDate();
    for (const auto &c : casi) {
        t->IniScriptForm("511", "AGENDA", "2", "1", c.script, c.forza);
        EXPECT_EQ(
            LeggiValore(utenti, "SELECT SCRIPT FROM TABSCRIPT WHERE PROGETTO='511' AND SCRIPTFORM='AGENDA'").toString(),
            c.atteso)
            << c.script.toStdString();
    }
    EXPECT_EQ(ContaRighe(utenti, "SELECT * FROM TABSCRIPT"), 1);
    // the day of the write: the one before or after it, should midnight fall between
    const QDate scritta = LeggiValore(utenti, "SELECT DATAULTIMAMODIFICA FROM TABSCRIPT").toDate();
    EXPECT_TRUE(scritta == prima || scritta == QDate::currentDate()) << scritta.toString(Qt::ISODate).toStdString();
}

// A settings write commits retaining on the window's transaction: a list the
// window holds open on it stays open on its row, and others see the write.
TEST_F(ContestoTest, ScrittureDelleImpostazioniLascianoAperteLeListe)
{
    auto t = contesto(1);
    ASSERT_TRUE(t->AggiungiParametroInTabX("511", "2", "Esistente", "", "prima", "", "", "", ""));
    struct {
        const char *caso;
        std::function<bool(TTabXForm &)> scrivi;
        QString sql, atteso;
    } casi[] = {
        {"testo", [](TTabXForm &x) { return x.SettaValoreTabX("Colore", "blu", false); },
         "SELECT TESTO FROM TABX WHERE NOME='Colore'", "blu"},
        {"memo", [](TTabXForm &x) { return x.SettaValoreMTabX("Note", "una nota", true); },
         "SELECT MEMO FROM TABX WHERE NOME='Note'", "una nota"},
        {"pagina",
         [](TTabXForm &x) {
             return x.SettaValoriTabX({{"Primo", "1"}, {"Secondo", "2"}}, false);
         },
         "SELECT TESTO FROM TABX WHERE NOME='Secondo'", "2"},
        {"parametro nuovo",
         [](TTabXForm &x) {
             return static_cast<bool>(x.AggiungiParametroInTabX("511", "2", "Nuovo", "", "n", "", "", "", ""));
         },
         "SELECT TESTO FROM TABX WHERE NOME='Nuovo'", "n"},
        {"parametro esistente",
         [](TTabXForm &x) {
             return static_cast<bool>(x.ScriviParametroInTabX("511", "2", "Esistente", "", "dopo", "", ""));
         },
         "SELECT TESTO FROM TABX WHERE NOME='Esistente'", "dopo"},
    };
    IBQuery lista(nullptr, t->IBDatabase1(), t->IBTransaction1());
    lista.SQL = {"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS ORDER BY 1"};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        lista.Open();
        lista.Next();
        const QString corrente = lista.Fields(0).AsString();
        EXPECT_TRUE(c.scrivi(*t));
        ASSERT_TRUE(lista.Active());
        EXPECT_EQ(lista.Fields(0).AsString(), corrente);
        lista.Next();
        EXPECT_FALSE(lista.Eof());
        EXPECT_EQ(LeggiValore(inst.archivio, c.sql).toString(), c.atteso);
        lista.Close();
    }
}

// A write that fails ends through its guard: nothing of it is kept, the
// window's list stays open and the reason comes back to the window. Within a
// write of the window's own it joins that write, which then keeps nothing.
TEST_F(ContestoTest, ScritturaFallitaAnnullataDallaGuardia)
{
    auto t = contesto(1);
    ASSERT_TRUE(t->AggiungiParametroInTabX("511", "2", "Larghezza", "", "corta", "", "", "", ""));
    IBQuery lista(nullptr, t->IBDatabase1(), t->IBTransaction1());
    lista.SQL = {"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS ORDER BY 1"};
    lista.Open();
    lista.Next();
    const QString lungo(300, 'x');

    QString fallito;
    EXPECT_FALSE(t->SettaValoriTabX({{"Primo", "1"}, {"Secondo", lungo}}, false, &fallito));
    EXPECT_EQ(fallito, QString("Secondo"));
    struct {
        const char *caso;
        Esito esito;
        QString messaggio;
    } casi[] = {
        {"parametro nuovo", t->AggiungiParametroInTabX("511", "2", "Altro", "", lungo, "", "", "", ""),
         "Errore interno di INSERT: impossibile aggiungere il parametro Altro"},
        {"parametro esistente", t->ScriviParametroInTabX("511", "2", "Larghezza", "", lungo, "", ""),
         "Errore interno di UPDATE: impossibile settare il parametro Larghezza"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        EXPECT_FALSE(c.esito);
        EXPECT_EQ(c.esito.Testo(), c.messaggio);
    }
    EXPECT_TRUE(lista.Active());
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM TABX WHERE NOME IN ('Primo','Secondo','Altro')"), 0);
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='Larghezza'").toString(), QString("corta"));

    {
        GuardiaScrittura finestra(t->IBTransaction1());
        IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
        q.SQL = {"INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER,1), 'DellaFinestra', 'f')"};
        q.ExecSQL();
        EXPECT_TRUE(t->SettaValoreTabX("Unita", "u", false));
        EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM TABX WHERE NOME IN ('DellaFinestra','Unita')"), 0);
        EXPECT_FALSE(t->SettaValoreTabX("Troppo", lungo, false));
        EXPECT_THROW(finestra.Conferma(), IBError);
    }
    EXPECT_TRUE(lista.Active());
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM TABX WHERE NOME IN ('DellaFinestra','Unita','Troppo')"), 0);
    // the next write goes through as ever
    EXPECT_TRUE(t->SettaValoreTabX("Unita", "u", false));
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM TABX WHERE NOME='Unita'"), 1);
}
