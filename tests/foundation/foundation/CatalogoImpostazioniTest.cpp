#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>

#include "ContestoSuArchivio.h"
#include "Installazione.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using G = GenereImpostazione;

// A read or write of the settings store, or a read by name through the
// catalogue, whose key is a literal: the key is the literal, or begins with it
// when the name is built ("TitoloClassFT" + n).
const QRegularExpression LetturaLetterale(QString::fromLatin1(
    R"re((?<![\w])(?:ValoreTabX|ValoreMTabX|SettaValoreTabX|SettaValoreMTabX|TestoDi|PerNome|impostazione)\(\s*)re"
    R"re((?:[\w>()*-]+,\s*)?(?:QStringLiteral\(|QString::fromLatin1\(|QLatin1String\()?"([^"]*)"(\)?\s*\+)?)re"));

bool NelCatalogo(const QString &nome, bool prefisso)
{
    if (Impostazione::Cerca(nome))
        return true;
    for (const DescrittoreImpostazione &d : Impostazione::Catalogo()) {
        const QString modello = QString::fromLatin1(d.nome);
        if (modello == nome)
            return true;
        if (prefisso && modello.contains(QLatin1Char('%')) && modello.startsWith(nome))
            return true;
    }
    return false;
}

// The literal keys of a text that the catalogue does not know.
QStringList ChiaviIgnote(const QString &testo)
{
    QStringList ignote;
    for (auto it = LetturaLetterale.globalMatch(testo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!NelCatalogo(m.captured(1), m.capturedLength(2) > 0))
            ignote << m.captured(1);
    }
    return ignote;
}

class ImpostazioniTest : public ContestiSuArchivio {};

} // namespace

TEST(CatalogoImpostazioni, OgniChiaveUnaVoltaConDefaultDelSuoGenere)
{
    QSet<QString> nomi;
    int i = 0;
    for (const DescrittoreImpostazione &d : Impostazione::Catalogo()) {
        const QString nome = QString::fromLatin1(d.nome);
        EXPECT_EQ(int(d.chiave), i++) << d.nome;
        EXPECT_FALSE(nomi.contains(nome)) << d.nome;
        nomi.insert(nome);
        EXPECT_FALSE(QString::fromUtf8(d.descrizione).isEmpty()) << d.nome;
        EXPECT_LE(nome.size(), 64) << d.nome;
        const QString predefinito = QString::fromLatin1(d.predefinito);
        if (d.genere == G::Flag || d.genere == G::FlagNonZero) {
            EXPECT_FALSE(Impostazione::FlagAcceso(d.genere, predefinito)) << d.nome;
        }
        if ((d.genere == G::Intero || d.genere == G::Colore) && !predefinito.isEmpty()) {
            bool ok = false;
            predefinito.toInt(&ok);
            EXPECT_TRUE(ok) << d.nome;
        }
        // an exact name is found as itself, not as a member of a family
        if (!nome.contains(QLatin1Char('%'))) {
            EXPECT_EQ(Impostazione::Cerca(nome), &d) << d.nome;
        }
    }
}

TEST(CatalogoImpostazioni, FamiglieENomiFuoriCatalogo)
{
    EXPECT_EQ(Impostazione::Nome(Chiave::ClassFT, {"2", "Fattur2"}), QString("ClassFT2Fattur2"));
    EXPECT_EQ(Impostazione::Nome(Chiave::FTE_TipoDoc, {"1", "Fatture"}), QString("FTE_TipoDoc1Fatture"));
    EXPECT_EQ(Impostazione::Cerca("ClassFT3FtProf")->chiave, Chiave::ClassFT);
    EXPECT_EQ(Impostazione::Cerca("Prof4StApp")->chiave, Chiave::ProfStApp);
    EXPECT_EQ(Impostazione::Cerca("ProfNoteStApp")->chiave, Chiave::ProfNoteStApp);
    EXPECT_EQ(Impostazione::Cerca("DIM_COL_ORA_D")->ambito, AmbitoImpostazione::PerUtente);
    EXPECT_EQ(Impostazione::Cerca("ClassFT"), nullptr);
    EXPECT_EQ(Impostazione::Cerca("Sconosciuta"), nullptr);
    EXPECT_EQ(Impostazione::PerNome("EstFatt2"), Chiave::EstFatt2);
    EXPECT_THROW(Impostazione::PerNome("Sconosciuta"), std::invalid_argument);
    // a family is read through its key and parts, not as one name
    EXPECT_THROW(Impostazione::PerNome("ClassFT1Fatture"), std::invalid_argument);
}

// Every key that the sources read or write by a literal name is in the catalogue.
TEST(CatalogoImpostazioni, OgniChiaveLettaDalCodiceENelCatalogo)
{
    // the scan itself finds an unknown key in each form of read
    EXPECT_EQ(ChiaviIgnote(R"re(t->ValoreTabX(QStringLiteral("NonCatalogata"), false) == "1";
        tx->ValoreMTabX("Memo2", false); impostazione("Abc" + n); Impostazione::TestoDi(tx, QStringLiteral("Xy"));
        t->ValoreTabX("TitoloClassFT" + n, false); impostazione(QStringLiteral("ModalitaOpBasic")))re"),
              (QStringList{"NonCatalogata", "Memo2", "Abc", "Xy"}));

    const QString radice = QStringLiteral(CURAVEL_SOURCE_DIR);
    int file = 0;
    for (const char *cartella : {"src", "libs"}) {
        QDirIterator it(radice + "/" + cartella, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString percorso = it.next();
            QFile f(percorso);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << percorso.toStdString();
            ++file;
            const QStringList ignote = ChiaviIgnote(QString::fromUtf8(f.readAll()));
            EXPECT_TRUE(ignote.isEmpty()) << percorso.toStdString() << ": " << ignote.join(", ").toStdString();
        }
    }
    EXPECT_GT(file, 100);
}

// What each kind makes of what is stored: missing, "1", "Si", "0", empty, garbage.
TEST_F(ImpostazioniTest, LettureTipizzateSecondoIlGenere)
{
    auto t = contesto(1);
    struct Caso {
        const char *valore; // null: the key is missing
        bool flag, nonZero;
        std::optional<int> secondi; // per-user whole number, default 0
        std::optional<int> colore;  // colour, default the grid's own
        std::optional<QTime> ora;
        std::optional<qint64> bolloCentesimi;
    };
    constexpr int finestra = int(0xFF000005);
    const Caso casi[] = {
        {nullptr, false, false, 0, finestra, std::nullopt, std::nullopt},
        {"1", true, true, 1, 1, std::nullopt, 100},
        {"Si", false, true, 0, finestra, std::nullopt, std::nullopt},
        {"0", false, false, 0, 0, std::nullopt, 0},
        {"", false, false, 0, finestra, std::nullopt, std::nullopt},
        {"x9", false, true, 0, finestra, std::nullopt, std::nullopt},
        {" 12 ", false, true, 12, 12, std::nullopt, 1200},
        {"8:30", false, true, 0, finestra, QTime(8, 30), std::nullopt},
        {"77,475", false, true, 0, finestra, std::nullopt, 7748},
    };
    for (const Caso &c : casi) {
        const std::string voce = c.valore ? c.valore : "(manca)";
        for (Chiave k : {Chiave::AttivaBrimo, Chiave::ContTuttiCliFT, Chiave::SecondiNascondiNomePazienteAuto,
                         Chiave::ColoreFerie, Chiave::OraInizioDefault, Chiave::ValBollo}) {
            if (c.valore)
                ASSERT_TRUE(Impostazione::Scrivi(t.get(), k, QString::fromLatin1(c.valore)));
            else
                inst.SQLArchivio("DELETE FROM TABX WHERE NOME='" + Impostazione::Nome(k) + "'");
        }
        EXPECT_EQ(Impostazione::Attiva(t.get(), Chiave::AttivaBrimo), c.flag) << voce;
        EXPECT_EQ(Impostazione::Attiva(t.get(), Chiave::ContTuttiCliFT), c.nonZero) << voce;
        EXPECT_EQ(Impostazione::Intero(t.get(), Chiave::SecondiNascondiNomePazienteAuto), c.secondi) << voce;
        EXPECT_EQ(Impostazione::Intero(t.get(), Chiave::ColoreFerie), c.colore) << voce;
        EXPECT_EQ(Impostazione::Ora(t.get(), Chiave::OraInizioDefault), c.ora) << voce;
        const std::optional<Importo> bollo = Impostazione::Ammontare(t.get(), Chiave::ValBollo);
        EXPECT_EQ(bollo ? std::optional<qint64>(bollo->Decimillesimi() / 100) : std::nullopt, c.bolloCentesimi) << voce;
        // the text is always what is stored
        EXPECT_EQ(Impostazione::Testo(t.get(), Chiave::AttivaBrimo), QString::fromLatin1(c.valore ? c.valore : ""))
            << voce;
    }
    // a whole number with no default is none when missing or unreadable
    EXPECT_EQ(Impostazione::Intero(t.get(), Chiave::DimensioneColonnaAgenda, {"ORA"}), std::nullopt);
    ASSERT_TRUE(Impostazione::Scrivi(t.get(), Chiave::DimensioneColonnaAgenda, "abc", {"ORA"}));
    EXPECT_EQ(Impostazione::Intero(t.get(), Chiave::DimensioneColonnaAgenda, {"ORA"}), std::nullopt);
}

// Per-user keys belong to the user who wrote them, global ones to everybody;
// a memo key lives in the MEMO column.
TEST_F(ImpostazioniTest, AmbitoEColonna)
{
    auto mario = contesto(1);
    auto lucia = contesto(2);
    ASSERT_TRUE(Impostazione::ScriviFlag(mario.get(), Chiave::NascondiNomePazienteAuto, true));
    ASSERT_TRUE(Impostazione::ScriviFlag(mario.get(), Chiave::AppNum, true));
    // written before lucia's first read: her snapshot starts there
    ASSERT_TRUE(Impostazione::Scrivi(mario.get(), Chiave::TestoComSpe, "Avviso"));
    ASSERT_TRUE(Impostazione::Scrivi(mario.get(), Chiave::ClassFT, "1", {"2", "Fattur2"}));
    EXPECT_TRUE(Impostazione::Attiva(mario.get(), Chiave::NascondiNomePazienteAuto));
    EXPECT_FALSE(Impostazione::Attiva(lucia.get(), Chiave::NascondiNomePazienteAuto));
    EXPECT_TRUE(Impostazione::Attiva(lucia.get(), Chiave::AppNum));
    EXPECT_EQ(mario->ValoreTabX("NascondiNomePazienteAuto", true), QString("1"));
    EXPECT_EQ(mario->ValoreTabX("AppNum", false), QString("1"));

    EXPECT_EQ(Impostazione::Testo(lucia.get(), Chiave::TestoComSpe), QString("Avviso"));
    EXPECT_EQ(mario->ValoreMTabX("TestoComSpe", false), QString("Avviso"));
    EXPECT_EQ(mario->ValoreTabX("TestoComSpe", false), QString());

    // a name held in another table reads as its descriptor says
    EXPECT_EQ(Impostazione::TestoDi(lucia.get(), "ClassFT2Fattur2"), QString("1"));
    EXPECT_TRUE(Impostazione::Attiva(lucia.get(), Chiave::ClassFT, {"2", "Fattur2"}));
    EXPECT_FALSE(Impostazione::Attiva(lucia.get(), Chiave::ClassFT, {"1", "Fattur2"}));
    EXPECT_THROW(Impostazione::TestoDi(lucia.get(), "Sconosciuta"), std::invalid_argument);
}

// The passwords live in the users database, not in the archive: a workstation
// reads at once what another saved, each archive keeps its own, and with no
// users database nothing is kept (never a clear copy in TABX instead).
TEST_F(ImpostazioniTest, SegretiNelDatabaseUtentiPerArchivio)
{
    auto mario = contesto(1);
    auto lucia = contesto(2);
    const std::pair<Chiave, QString> segreti[] = {{Chiave::Password, "pop'Segreto1"},
                                                  {Chiave::PasswordAuth, "smtpSegreto2"},
                                                  {Chiave::AuthSecretSMS, "gwSegreto3"},
                                                  {Chiave::PwdFTP, "ftpSegreto4"}};
    for (const auto &[k, v] : segreti) {
        ASSERT_TRUE(Impostazione::Scrivi(mario.get(), k, v));
        // stored as every setting is: the apostrophe as the acute accent
        EXPECT_EQ(Impostazione::Testo(lucia.get(), k), QString(v).replace('\'', QStringLiteral("´")));
        EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM TABX WHERE NOME='" + Impostazione::Nome(k) + "'"), 0);
    }
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM TABX WHERE TESTO CONTAINING 'Segreto'"), 0);
    EXPECT_EQ(ContaRighe(inst.path("user/user.fdb"), "SELECT * FROM IMPOSTAZIONIRISERVATE"), 4);
    ASSERT_TRUE(Impostazione::Scrivi(lucia.get(), Chiave::PwdFTP, "nuova"));
    EXPECT_EQ(Impostazione::Testo(mario.get(), Chiave::PwdFTP), "nuova");

    // another company's archive beside it, on the same users database
    const QString altro = inst.path("altro.fdb");
    CreaDatabase(altro, SchemiArchivio());
    TTabXForm t(nullptr, 0);
    t.SetUserPerNum(1);
    t.Inserisci("PLX", ChiaveContesto::Archivio, "", altro, "", "", "", "", "1");
    ASSERT_TRUE(t.ConnettiDatabase1(ChiaveContesto::Archivio));
    EXPECT_EQ(Impostazione::Testo(&t, Chiave::PwdFTP), QString());
    ASSERT_TRUE(Impostazione::Scrivi(&t, Chiave::PwdFTP, "altra"));
    EXPECT_EQ(Impostazione::Testo(&t, Chiave::PwdFTP), "altra");
    EXPECT_EQ(Impostazione::Testo(mario.get(), Chiave::PwdFTP), "nuova");

    TTabXForm senza(nullptr, 3);
    senza.Inserisci("PLX", ChiaveContesto::Archivio, "", inst.archivio, "", "", "", "", "1");
    ASSERT_TRUE(senza.ConnettiDatabase1(ChiaveContesto::Archivio));
    EXPECT_FALSE(Impostazione::Scrivi(&senza, Chiave::PwdFTP, "persa"));
    EXPECT_EQ(Impostazione::Testo(&senza, Chiave::PwdFTP), QString());
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM TABX WHERE NOME='PwdFTP'"), 0);
}

// A clear copy an older version left in TABX moves to the users database on
// the first read, or gives way to a value saved there, and is removed either
// way; a save removes it too.
TEST_F(ImpostazioniTest, CopiaInChiaroSpostataEDopoRimossa)
{
    auto mario = contesto(1);
    auto lucia = contesto(2);
    const struct {
        Chiave chiave;
        const char *chiaro;
        const char *salvato; // saved through the store before the copy appeared; null: none
        const char *scritto; // saved after it; null: only read
        const char *atteso;
    } casi[] = {
        {Chiave::PwdFTP, "vecchia", nullptr, nullptr, "vecchia"},
        {Chiave::Password, "vecchia", "nuova", nullptr, "nuova"},
        {Chiave::AuthSecretSMS, "vecchia", nullptr, "scritta", "scritta"},
    };
    for (const auto &c : casi) {
        const QString nome = Impostazione::Nome(c.chiave);
        SCOPED_TRACE(nome.toStdString());
        if (c.salvato) {
            ASSERT_TRUE(Impostazione::Scrivi(mario.get(), c.chiave, c.salvato));
        }
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '" + nome +
                         "', '" + c.chiaro + "')");
        if (c.scritto) {
            ASSERT_TRUE(Impostazione::Scrivi(mario.get(), c.chiave, c.scritto));
        }
        EXPECT_EQ(Impostazione::Testo(lucia.get(), c.chiave), c.atteso);
        EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM TABX WHERE NOME='" + nome + "'"), 0);
        EXPECT_EQ(Impostazione::Testo(mario.get(), c.chiave), c.atteso);
    }
}
