// Two receptionists on one agenda through the server: the second one's list
// read, the first one books, frees, changes or moves that row, and only then
// does the second one's command take the row. What the second one is shown
// is the row as it stands now, before anything is typed; a write from a list
// older than the other's change is refused plainly, never as an internal
// error, and nothing of either is lost.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#include "FinestraAgenda.h"
#include "ProprietarioContesto.h"
#include "ServerFirebird.h"
#include "agenda/AgendaForm.h"
#include "agenda/DataModuleAgenda.h"
#include "agenda/FtCicloForm.h"
#include "agenda/InsRapForm.h"
#include "agenda/StAppPForm.h"
#include "foundation/Avvio.h"
#include "foundation/BloccoRiga.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString ListaAggiornata = QStringLiteral("\rLa lista è stata aggiornata.");

// The other workstation: one agenda change per line ("PRENOTA|09:00|code|name|service",
// "LIBERA|09:40", "SPOSTA|09:40|10:30", "CAMBIA|09:40|code|name", "ELIMINA|09:40"), each on the row
// as it stands, under its lock, committed; "FATTO" or "ERRORE" with the reason.
const bool g_agenda = RegistraModo("agenda", [](CanalePostazione &c) {
    ImpostaCartellaProgramma(c.argomenti.value(0));
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(2);
    TDataModuleCuravelF *dm = *contesto.CellaDataModule;
    c.Rispondi("PRONTA");
    // "TIENI|09:40" holds the row's lock until "RILASCIA"
    BloccoRiga tenuto;
    for (QString riga = c.Leggi(); !riga.isEmpty(); riga = c.Leggi()) {
        const QStringList p = riga.split('|');
        const RigaAgenda r{"1", p.value(1), "0"};
        if (p[0] == "TIENI" || p[0] == "RILASCIA") {
            tenuto = p[0] == "TIENI" ? BloccoAgeRig(dm, r.idScheda, r.ora, r.codiceStanza, true) : BloccoRiga();
            c.Rispondi(p[0] == "RILASCIA" || tenuto ? "FATTO" : "ERRORE");
            continue;
        }
        RiavviaTransazione(Propria(dm->TabX()->IBTransaction1()));
        BloccoRiga blocco = BloccoAgeRig(dm, r.idScheda, r.ora, r.codiceStanza, true);
        if (!blocco) {
            c.Rispondi("ERRORE", "riga non presa");
            continue;
        }
        Esito e;
        if (p[0] == "PRENOTA")
            e = Agenda(dm).Prenota(r,
                                   {{"CODICECLIENTE", p.value(2), {}},
                                    {"COGNOMENOME", p.value(3), {}},
                                    {"CODICEPRESTAZIONE", p.value(4), {}}},
                                   "prenotazione fallita");
        else if (p[0] == "LIBERA")
            e = Agenda(dm).Libera(r, false);
        else if (p[0] == "ELIMINA") {
            // the row itself gone, as when its sheet is laid out again
            blocco = {};
            IBTransaction *tr = dm->TabX()->IBTransaction1();
            IBQuery q(nullptr, tr->DefaultDatabase(), tr);
            q.SQL = {"DELETE FROM AGERIG WHERE IDSCHEDA=1 AND ORA=:ORA"};
            q.SetParam("ORA", *FormatiLibreria().StrToTime(p.value(1)));
            q.ExecSQL();
            Propria(tr)->Commit();
        } else if (p[0] == "SPOSTA")
            e = Agenda(dm).ScriviAppuntamento(r, {{"ORA", *FormatiLibreria().StrToTime(p.value(2)), {}}},
                                              "spostamento fallito");
        else
            e = Agenda(dm).ScriviAppuntamento(r, {{"CODICECLIENTE", p.value(2), {}}, {"COGNOMENOME", p.value(3), {}}},
                                              "modifica fallita");
        if (e)
            c.Rispondi("FATTO");
        else
            c.Rispondi("ERRORE", e.Testo());
    }
});

class AgendaTraPostazioni : public ConServer {
protected:
    Installazione inst;
    std::unique_ptr<Postazione> altra;
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TAgendaForm> f;

    void SetUp() override
    {
        ConServer::SetUp();
        if (IsSkipped())
            return;
        EseguiSuFile(
            inst.archivio,
            {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO, CODICECOLLEGAMENTO) VALUES ('ROSSI', 'Rossi', 20, 'P1')",
             "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P1', 'VIS', "
             "'Visita')",
             "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000007', 'NERI ANNA')",
             "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000008', 'BIANCHI LUCA')",
             "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) VALUES (1, '2024-03-04', 'ROSSI', 20)",
             "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) VALUES (1, '09:00', 0, '2024-03-04')",
             "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME) "
             "VALUES (1, '09:40', 0, '2024-03-04', 'VIS', '0000007', 'NERI ANNA')",
             "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (100, 'AbStoricoAge', '1')",
             "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (101, 'AbBloccoAge', '1')",
             "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (102, 'PasswordEliminazioneAppInBlocco', 'Segreta1')",
             "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'VERDI ANNA')"});
        ServiInstallazione(inst);
        altra = std::make_unique<Postazione>("agenda", QStringList{inst.host});
        ASSERT_EQ(altra->Attendi("PRONTA"), "");
        FormatiLibreria().ImpostaFormatiLibreria();
        contesto = std::make_unique<ContestoFinestra>(1);
        f = std::make_unique<TAgendaForm>(nullptr, contesto->CellaDataModule);
        // as its entry opens it: the window its context was made for
        f->ProprietarioDelContesto = true;
        f->ApplicaData(QDate(2024, 3, 4));
    }
    void TearDown() override
    {
        f.reset();
        contesto.reset();
        if (altra) {
            EXPECT_TRUE(altra->Termina());
        }
        altra.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ContestiVivi(), 0);
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        ConServer::TearDown();
    }

    // This workstation's list on the row at the time.
    void Cella(const char *ora)
    {
        f->Posiziona("04/03/2024", "ROSSI", QString::fromLatin1(ora));
        ASSERT_EQ(ListaRighe(f)->FieldByName("ORA").AsTime().toString("hh:mm"), QString::fromLatin1(ora));
        GrigliaRighe(f)->setCurrentIndex(
            ModelloRighe(f)->index(ListaRighe(f)->RecNo() - 1, ModelloRighe(f)->ColonnaPerNome("CODICEPRESTAZIONE")));
    }

    // Runs the command with the other workstation's change committed the
    // moment this one's list has been read again for it, before its lock:
    // the list's snapshot is then older than the change.
    void ConCambioDopoLaLettura(const QString &cambio, const std::function<void()> &comando)
    {
        bool fatto = false;
        const QMetaObject::Connection c = QObject::connect(ModelloRighe(f), &QAbstractItemModel::modelReset, [&] {
            if (fatto || !ListaRighe(f)->Active())
                return;
            fatto = true;
            altra->Scrivi(cambio);
            EXPECT_EQ(altra->Attendi("FATTO"), "");
        });
        comando();
        QObject::disconnect(c);
        EXPECT_TRUE(fatto);
    }

    QString Nome(const char *ora)
    {
        return ValoreServer(inst.archivio,
                            QStringLiteral("SELECT COGNOMENOME FROM AGERIG WHERE IDSCHEDA=1 AND ORA='%1'")
                                .arg(QString::fromLatin1(ora)))
            .toString();
    }
    int Righe(const char *ora)
    {
        return RigheServer(
                   inst.archivio,
                   QStringLiteral("SELECT 1 FROM AGERIG WHERE IDSCHEDA=1 AND ORA='%1'").arg(QString::fromLatin1(ora)))
            .size();
    }
};

// One contested command: the row, the other's change, this one's command
// (an item of the rows' menu, or a button), what this one is told and what the row holds
// at the end (name at the time, or no row there).
struct Conteso {
    const char *nome;
    const char *ora;
    const char *cambio;
    const char *voce;
    QString avviso;
    const char *oraFinale;
    std::optional<QString> nomeFinale;
    // the change committed before the command, after this workstation's list was shown
    bool primaDelComando = false;
};

void PrintTo(const Conteso &c, std::ostream *os) { *os << c.nome; }

const Conteso kContesi[] = {
    // F10 on a row the list showed free, booked meanwhile: no quick entry on an empty row
    {"PrenotataNelFrattempo", "09:00", "PRENOTA|09:00|0000008|BIANCHI LUCA|VIS", "Inserimentoappuntamento1",
     "Attenzione: nel frattempo un'altra postazione ha occupato questo orario: ora c'è BIANCHI LUCA, prestazione VIS." +
         ListaAggiornata,
     "09:00", QString("BIANCHI LUCA")},
    // F10 ("Edita Orario") on an appointment given to another client meanwhile
    {"CambiataNelFrattempo", "09:40", "CAMBIA|09:40|0000008|BIANCHI LUCA", "Inserimentoappuntamento1",
     "Attenzione: nel frattempo un'altra postazione ha modificato questo appuntamento: ora c'è BIANCHI LUCA, "
     "prestazione VIS." +
         ListaAggiornata,
     "09:40", QString("BIANCHI LUCA")},
    // "Libera riga" on an appointment freed meanwhile
    {"LiberataNelFrattempo", "09:40", "LIBERA|09:40", "Liberarigadaapp1",
     "Attenzione: nel frattempo un'altra postazione ha liberato questo orario." + ListaAggiornata, "09:40", QString()},
    // F10 on an appointment freed meanwhile: no empty entry opened without a word
    {"LiberataPrimaDiF10", "09:40", "LIBERA|09:40", "Inserimentoappuntamento1",
     "Attenzione: nel frattempo un'altra postazione ha liberato questo orario." + ListaAggiornata, "09:40", QString()},
    // F10 on an appointment deleted meanwhile
    {"EliminataNelFrattempo", "09:40", "ELIMINA|09:40", "Inserimentoappuntamento1",
     "Attenzione: nel frattempo un'altra postazione ha spostato o eliminato questo orario." + ListaAggiornata, "09:40",
     std::nullopt},
    // F10 on an appointment moved to another time meanwhile
    {"SpostataNelFrattempo", "09:40", "SPOSTA|09:40|10:30", "Inserimentoappuntamento1",
     "Attenzione: nel frattempo un'altra postazione ha spostato o eliminato questo orario." + ListaAggiornata, "09:40",
     std::nullopt},
    // F10 on an appointment the list showed, freed before F10 reads the list again
    {"LiberataPrimaDellaRilettura", "09:40", "LIBERA|09:40", "Inserimentoappuntamento1",
     "Attenzione: nel frattempo un'altra postazione ha liberato questo orario." + ListaAggiornata, "09:40", QString(),
     true},
    // F10 on an appointment the list showed, given to another client before F10 reads the list again
    {"CambiataPrimaDellaRilettura", "09:40", "CAMBIA|09:40|0000008|BIANCHI LUCA", "Inserimentoappuntamento1",
     "Attenzione: nel frattempo un'altra postazione ha modificato questo appuntamento: ora c'è BIANCHI LUCA, "
     "prestazione VIS." +
         ListaAggiornata,
     "09:40", QString("BIANCHI LUCA"), true},
    // F8 (a minute later) on an appointment given to another client meanwhile: not moved
    {"CambiataPrimaDelloSpostamento", "09:40", "CAMBIA|09:40|0000008|BIANCHI LUCA", "ButtonPiuUnMinuto",
     "Attenzione: nel frattempo un'altra postazione ha modificato questo appuntamento: ora c'è BIANCHI LUCA, "
     "prestazione VIS." +
         ListaAggiornata,
     "09:40", QString("BIANCHI LUCA")},
};

class ComandoConteso : public AgendaTraPostazioni, public ::testing::WithParamInterface<Conteso> {};

} // namespace

TEST_P(ComandoConteso, DiceLaRigaComeOraEAggiornaLaLista)
{
    const Conteso &c = GetParam();
    Cella(c.ora);
    copione->Messaggio(c.avviso);
    const auto comando = [&] {
        if (QLatin1String(c.voce).startsWith(QLatin1String("Button")))
            BottoneAgenda(f, c.voce)->click();
        else
            VoceAgenda(f, c.voce)->trigger();
    };
    if (c.primaDelComando) {
        altra->Scrivi(QString::fromLatin1(c.cambio));
        EXPECT_EQ(altra->Attendi("FATTO"), "");
        comando();
    } else {
        ConCambioDopoLaLettura(QString::fromLatin1(c.cambio), comando);
    }
    VerificaCopione();
    if (c.nomeFinale) {
        EXPECT_EQ(Nome(c.oraFinale), *c.nomeFinale);
        // the list shows the row as it is now
        ASSERT_TRUE(ListaRighe(f)->Locate({"ORA"}, {FormatiLibreria().StrToTime(c.oraFinale).value()}));
        EXPECT_EQ(ListaRighe(f)->FieldByName("COGNOMENOME").AsString(), *c.nomeFinale);
    } else {
        EXPECT_EQ(Righe(c.oraFinale), 0);
        EXPECT_FALSE(ListaRighe(f)->Locate({"ORA"}, {FormatiLibreria().StrToTime(c.oraFinale).value()}));
    }
    // nothing of this workstation is held (a row deleted holds nothing)
    const char *sonda = c.nomeFinale ? c.oraFinale : "10:30";
    if (Righe(sonda) > 0) {
        altra->Scrivi(QStringLiteral("CAMBIA|%1|0000007|NERI ANNA").arg(sonda));
        EXPECT_EQ(altra->Attendi("FATTO"), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Contesi, ComandoConteso, ::testing::ValuesIn(kContesi),
                         [](const auto &info) { return std::string(info.param.nome); });

// A row the other workstation holds: every command refuses it naming the
// holder, as the server knows him (both processes run here, as this user),
// and leaves it as it is.
class RigaTenutaAltrove : public AgendaTraPostazioni, public ::testing::WithParamInterface<const char *> {};

TEST_P(RigaTenutaAltrove, InUsoNominaChiLaTiene)
{
    const passwd *pw = ::getpwuid(::geteuid());
    const QString titolare =
        QStringLiteral(" (%1 su %2)").arg(QString::fromLocal8Bit(pw ? pw->pw_name : ""), QSysInfo::machineHostName());
    Cella("09:40");
    altra->Scrivi("TIENI|09:40");
    ASSERT_EQ(altra->Attendi("FATTO"), "");
    copione->Messaggio("Attenzione: il record corrente è già in uso da parte di un altro operatore" + titolare);
    const QString voce = QString::fromLatin1(GetParam());
    if (voce.startsWith("Button"))
        BottoneAgenda(f, GetParam())->click();
    else
        VoceAgenda(f, GetParam())->trigger();
    VerificaCopione();
    altra->Scrivi("RILASCIA");
    EXPECT_EQ(altra->Attendi("FATTO"), "");
    EXPECT_EQ(Nome("09:40"), "NERI ANNA");
    EXPECT_EQ(ValoreServer(inst.archivio, "SELECT NOTE FROM AGERIG WHERE IDSCHEDA=1 AND ORA='09:40'").toString(), "");
}

INSTANTIATE_TEST_SUITE_P(Comandi, RigaTenutaAltrove,
                         ::testing::Values("Inserimentoappuntamento1", "Liberarigadaapp1", "ButtonFatturazF7_Pagina1",
                                           "Segnapagato1", "Segnafatturato1"));

// Unchanged meanwhile, the row booked through the quick entry goes through:
// the check costs the operator nothing.
TEST_F(AgendaTraPostazioni, RigaNonToccataSiPrenota)
{
    Cella("09:00");
    copione->Modale("InsRapForm", [](QDialog *d) {
        auto *r = static_cast<TInsRapForm *>(d);
        r->show();
        r->EditPrestaz->setText("VIS");
        r->EditCodiceCliente->setText("0000008");
        r->EditCognomeNome->setText("BIANCHI LUCA");
        r->ButtonRiporta->click();
        r->hide();
        return r->result();
    });
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(Nome("09:00"), "BIANCHI LUCA");
}

// The quick entry's save meeting the other workstation's booking (its lock let
// go just before the write, as every write does, and the row taken in that
// instant): the plain warning, the entry closed, since a second try would read
// the same old row, and the agenda on the row as the other booked it.
TEST_F(AgendaTraPostazioni, RiportaSuUnaRigaPresaInQuellIstante)
{
    Cella("09:00");
    copione->Modale("InsRapForm", [this](QDialog *d) {
        auto *r = static_cast<TInsRapForm *>(d);
        r->show();
        r->EditPrestaz->setText("VIS");
        r->EditCodiceCliente->setText("0000007");
        r->EditCognomeNome->setText("NERI ANNA");
        (*contesto->CellaDataModule)->RilasciaLock(Blocco::AgeRig);
        altra->Scrivi("PRENOTA|09:00|0000008|BIANCHI LUCA|VIS");
        EXPECT_EQ(altra->Attendi("FATTO"), "");
        copione->Messaggio(RigaContesa);
        r->ButtonRiporta->click();
        EXPECT_FALSE(r->isVisible());
        EXPECT_TRUE(r->Conteso());
        return r->result();
    });
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(Nome("09:00"), "BIANCHI LUCA");
    EXPECT_EQ(ListaRighe(f)->FieldByName("ORA").AsTime(), QTime(9, 0));
    EXPECT_EQ(ListaRighe(f)->FieldByName("COGNOMENOME").AsString(), "BIANCHI LUCA");
}

// Writes of the agenda from a snapshot older than the other workstation's
// change of the row: refused with the plain warning, never "Errore interno",
// and the other's change stays.
TEST_F(AgendaTraPostazioni, ScritturaDaUnaLetturaVecchiaNonEUnErroreInterno)
{
    TDataModuleCuravelF *dm = *contesto->CellaDataModule;
    struct Scrittura {
        const char *nome;
        std::function<Esito()> scrivi;
    };
    const RigaAgenda r{"1", "09:40", "0"};
    const Scrittura scritture[] = {
        {"Prenota",
         [&] {
             return Agenda(dm).Prenota(r, {{"COGNOMENOME", QString("VERDI"), {}}}, "Errore interno");
         }},
        {"Libera", [&] { return Agenda(dm).Libera(r, false); }},
        {"Sposta",
         [&] {
             return Agenda(dm).ScriviAppuntamento(r, {{"ORA", QTime(11, 0), {}}}, "Errore interno");
         }},
    };
    int giro = 0;
    for (const Scrittura &s : scritture) {
        SCOPED_TRACE(s.nome);
        // this workstation's snapshot, then the other's change
        RiavviaTransazione(Propria(dm->TabX()->IBTransaction1()));
        const QString nome = QStringLiteral("CLIENTE %1").arg(++giro);
        altra->Scrivi("CAMBIA|09:40|0000008|" + nome);
        ASSERT_EQ(altra->Attendi("FATTO"), "");
        IBQuery lettura(nullptr, dm->TabX()->IBDatabase1(), dm->TabX()->IBTransaction1());
        lettura.SQL = {"SELECT COGNOMENOME FROM AGERIG WHERE IDSCHEDA=1 AND ORA='09:40'"};
        lettura.Open();
        EXPECT_NE(lettura.FieldByName("COGNOMENOME").AsString(), nome) << "la lettura doveva essere vecchia";
        lettura.Close();
        const Esito e = s.scrivi();
        EXPECT_FALSE(e);
        ASSERT_TRUE(e.Messaggio());
        EXPECT_EQ(e.Messaggio()->genere, Segnalazione::Genere::Avviso);
        EXPECT_EQ(e.Testo(), RigaContesa);
        EXPECT_EQ(Nome("09:40"), nome);
    }
}

// Writes from a snapshot begun after the other workstation moved the row
// away: the row they name is no longer there, and each is refused as
// another workstation's change, never told as done with nothing written.
TEST_F(AgendaTraPostazioni, ScritturaSuUnaRigaSpostataNonRiesceInSilenzio)
{
    TDataModuleCuravelF *dm = *contesto->CellaDataModule;
    altra->Scrivi("SPOSTA|09:40|10:30");
    ASSERT_EQ(altra->Attendi("FATTO"), "");
    RiavviaTransazione(Propria(dm->TabX()->IBTransaction1()));
    const RigaAgenda r{"1", "09:40", "0"};
    const std::pair<const char *, std::function<Esito()>> scritture[] = {
        {"Modifica",
         [&] {
             return Agenda(dm).ScriviAppuntamento(r, {{"COGNOMENOME", QString("VERDI"), {}}}, "Errore interno");
         }},
        {"Sposta",
         [&] {
             return Agenda(dm).ScriviAppuntamento(r, {{"ORA", QTime(11, 0), {}}}, "Errore interno");
         }},
        {"Nota", [&] { return Agenda(dm).ScriviNota(r, "NOTE", QString("visto"), "Errore interno"); }},
        {"Serie",
         [&] {
             return Agenda(dm).ScriviAppuntamenti({{"1", "09:00", "0"}, r}, {{"COLORE", QString("R"), {}}},
                                                  "Errore interno");
         }},
    };
    for (const auto &[nome, scrivi] : scritture) {
        SCOPED_TRACE(nome);
        const Esito e = scrivi();
        EXPECT_FALSE(e);
        EXPECT_EQ(e.Testo(), RigaContesa);
    }
    // nothing of this workstation's: the moved row as the other left it, the series' other row untouched
    EXPECT_EQ(Nome("10:30"), "NERI ANNA");
    EXPECT_EQ(ValoreServer(inst.archivio, "SELECT NOTE FROM AGERIG WHERE IDSCHEDA=1 AND ORA='10:30'").toString(), "");
    EXPECT_EQ(ValoreServer(inst.archivio, "SELECT COLORE FROM AGERIG WHERE IDSCHEDA=1 AND ORA='09:00'").toString(), "");
    EXPECT_EQ(Righe("09:40") + Righe("11:00"), 0);
}

// Windows over a patient's appointments, their preview read before the other
// workstation's change of a row: the cycle invoicing and the block clearing
// tell the row as it is now once its lock is taken, and neither invoices nor
// clears it (nor any other row), the other's change standing.
struct Riletta {
    const char *nome;
    const char *cambio;
    QString avviso;
    std::optional<QString> nomeFinale; // at 09:40; none: no row there
    int anteprimaDopo;                 // the patient's appointments the preview then shows
};

void PrintTo(const Riletta &r, std::ostream *os) { *os << r.nome; }

const Riletta kRilette[] = {
    {"CambiataNelFrattempo", "CAMBIA|09:40|0000008|BIANCHI LUCA",
     "Attenzione: nel frattempo un'altra postazione ha modificato questo appuntamento: ora c'è BIANCHI LUCA, "
     "prestazione VIS." +
         ListaAggiornata,
     QString("BIANCHI LUCA"), 0},
    {"LiberataNelFrattempo", "LIBERA|09:40",
     "Attenzione: nel frattempo un'altra postazione ha liberato questo orario." + ListaAggiornata, QString(), 0},
    {"SpostataNelFrattempo", "SPOSTA|09:40|10:30",
     "Attenzione: nel frattempo un'altra postazione ha spostato o eliminato questo orario." + ListaAggiornata,
     std::nullopt, 1},
};

class AnteprimaVecchia : public AgendaTraPostazioni, public ::testing::WithParamInterface<Riletta> {
protected:
    void cambia()
    {
        altra->Scrivi(QString::fromLatin1(GetParam().cambio));
        ASSERT_EQ(altra->Attendi("FATTO"), "");
    }
    void verificaRiga()
    {
        const Riletta &r = GetParam();
        if (r.nomeFinale) {
            EXPECT_EQ(Nome("09:40"), *r.nomeFinale);
        } else {
            EXPECT_EQ(Righe("09:40"), 0);
            // a moved appointment is where the other put it, not cleared
            EXPECT_EQ(Nome("10:30"), "NERI ANNA");
        }
    }
};

TEST_P(AnteprimaVecchia, FatturazioneCicloDiceLaRigaComeOra)
{
    TFtCicloForm w(nullptr, contesto->CellaDataModule, QDate(2024, 3, 4), "0000007");
    w.show();
    ASSERT_EQ(w.SourceAnteprima->rowCount(), 1);
    ASSERT_EQ(w.EditCodiceProfessionista->text(), "P1");
    cambia();
    copione->Messaggio("Avviare la fatturazione ciclo?", mrYes);
    copione->Messaggio(GetParam().avviso);
    w.ButtonGeneraFattura->click();
    VerificaCopione(); // no "Elaborazione completata"
    EXPECT_EQ(RigheServer(inst.archivio, "SELECT 1 FROM FATTURE").size(), 0);
    verificaRiga();
    // the preview read again, as the warning says
    EXPECT_EQ(w.SourceAnteprima->rowCount(), GetParam().anteprimaDopo);
}

TEST_P(AnteprimaVecchia, EliminazioneInBloccoDiceLaRigaComeOra)
{
    TStAppPForm w(nullptr, contesto->CellaDataModule, "0000007", QDate(2024, 3, 1), QDate(2024, 3, 31));
    w.show();
    ASSERT_EQ(w.SourceAnteprima->Query()->RecordCount(), 1);
    cambia();
    copione->Modale("ElAppInBloccoForm", [](QDialog *d) {
        d->findChild<QLineEdit *>("EditPassword")->setText("Segreta1");
        d->findChild<QPushButton *>("ButtonOk")->click();
        return d->result();
    });
    copione->Messaggio(GetParam().avviso);
    w.ButtonEliminaApp->click();
    VerificaCopione();
    EXPECT_TRUE(w.isVisible());
    verificaRiga();
    // the preview read again, as the warning says
    ASSERT_TRUE(w.SourceAnteprima->Query()->Active());
    EXPECT_EQ(w.SourceAnteprima->Query()->RecordCount(), GetParam().anteprimaDopo);
}

INSTANTIATE_TEST_SUITE_P(Rilette, AnteprimaVecchia, ::testing::ValuesIn(kRilette),
                         [](const auto &info) { return std::string(info.param.nome); });
