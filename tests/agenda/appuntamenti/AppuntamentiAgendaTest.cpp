/*
 * Drives the agenda window against a seeded archive and checks what its function keys, buttons and
 * popup items write to the AGERIG rows. A test normally opens the window with apri, puts the
 * cursor on a slot with cella, queues the expected dialogs, messages or search answers, and then
 * clicks. Queuing comes first because the click runs the whole exchange before it returns. Results
 * are read back from the archive by valore, nullo and colori, while posizione and riga tell where
 * the cursor ended and slotLibero tells whether the row's lock was given back. The registry and
 * two-company search hooks are globals shared by the process, so the fixture clears them after a
 * test.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "FinestraAgenda.h"
#include "Installazione.h"
#include "Parti.h"
#include "agenda/AgendaForm.h"
#include "agenda/AppuntamentiAgenda.h"
#include "agenda/ColoriForm.h"
#include "agenda/DataModuleAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "agenda/InsRapForm.h"
#include "agenda/OperazioniAgenda.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/RVMGrid.h"
#include "foundation/RegistroClienti.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"

// readable failures
using namespace curavel;
using namespace curavel::test;

namespace {

// Shown when the lock taken before an operation is refused. A write that fails later because
// another workstation holds the row reports RigaContesa instead, so the two texts tell at which
// step the contention was met.
const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
// Expected when the write itself is refused for a reason other than contention, here the duplicate
// key met by moving a row into an occupied room.
const QString ErroreSalvataggio = "Errore interno durante il salvataggio della modifica";
// Expected when the colour is changed from a later row of a series, such as 09:40 or 10:00 in the
// seeded data; 09:00 is the row that may change it.
const QString AvvisoSerie = "Attenzione: per modificare il colore ad una serie di appuntamenti è necessario "
                            "applicare la modifica al primo appuntamento";
const QString AvvisoCollegato = "Non è possibile modificare il colore di un appuntamento collegato";

// Today's sheets of two professionals; ROSSI's rows hold a series of one
// appointment (09:00, 09:40, 10:00) with another appointment in between.
class Appuntamenti : public ConCopione {
protected:
    // Declared before the context and the window because members are destroyed in reverse order:
    // the window goes first, then the context it was built on, then the archive both work on.
    Installazione inst;
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TAgendaForm> f;
    // The working directory belongs to the whole process, so the one found at the start is kept
    // here and put back in TearDown.
    QString cartellaPrima;

    // Seeds professionals, sheets, rooms, colours, clients and rows before a window exists; apri
    // is left to the tests so that they can still add settings or change rows first.
    void SetUp() override
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        cartellaPrima = QDir::currentPath();
        QDir::setCurrent(inst.dir.path()); // a failed statement leaves Errore.sql here
        // Details that later checks lean on: VERDI has the linked code P1 and ROSSI has none,
        // which decides the list of services searched; C2 has spaces around ORO, an acute accent
        // in the name and a phone, while C1 has no phone; clients C3 and C4 appear in the rows but
        // not in CLIENTI; room 0 is not in STANZE.
        for (const char *s : {
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('ROSSI', 'Dott. Rossi')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('VERDI', 'Dott. Verdi', 'P1')",
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS) VALUES (1, CURRENT_DATE, 'ROSSI', 0)",
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS) VALUES (2, CURRENT_DATE, 'VERDI', 0)",
                 "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (1, 'Palestra')",
                 "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (2, 'Studio')",
                 "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('R', 255, 'Urgenze')",
                 "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('G', 65535, 'Controlli')",
                 "INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('V', 32768, 'Giro visite')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CLASSIFICAZIONE1, CLASSIFICAZIONE2) "
                 "VALUES ('C1', 'BIANCHI ANNA', 'A', 'B')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, TELEFONO, CLASSIFICAZIONE1, CLASSIFICAZIONE2) "
                 "VALUES ('C2', 'D´ANGELO LUCA', '0612345', ' ORO ', 'ARGENTO')",
                 "INSERT INTO NOMIRAD (CODICELISTINO) VALUES ('RX')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        // The 09:40 row has an empty service type where 09:00 and 10:00 have NULL, and the three
        // must still count as one series. The 10:40 row shares client and service but has colour
        // G, so it stays out. The 11:00 row carries link 7, 10:20 is free, and 09:00 exists in two
        // rooms, so a time alone doesn't identify a row.
        const char *righe[] = {
            // ora, stanza, colore, prestazione, tipo, cliente, nome, tel, note, collegamento
            "(1, '09:00', 0, 'R', 'VIS', NULL, 'C1', 'BIANCHI ANNA', '333', 'prima', NULL)",
            "(1, '09:20', 0, 'R', 'ECO', NULL, 'C3', 'NERI PIA', NULL, NULL, NULL)",
            "(1, '09:40', 0, 'R', 'VIS', '', 'C1', 'BIANCHI ANNA', '333', NULL, NULL)",
            "(1, '10:00', 0, 'R', 'VIS', NULL, 'C1', 'BIANCHI ANNA', '333', NULL, NULL)",
            "(1, '10:20', 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
            "(1, '10:40', 0, 'G', 'VIS', NULL, 'C1', 'BIANCHI ANNA', '333', NULL, NULL)",
            "(1, '11:00', 0, 'R', 'ECO', NULL, 'C4', 'ROSSI LEA', NULL, NULL, 7)",
            "(1, '09:00', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
            "(2, '15:00', 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
        };
        for (const char *r : righe)
            inst.SQLArchivio(QStringLiteral("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, COLORE, "
                                            "CODICEPRESTAZIONE, TIPOPRESTAZIONE, CODICECLIENTE, COGNOMENOME, TEL, "
                                            "NOTE, CODICECOLLEGAMENTO) VALUES ") +
                             r);
        // Without a WHERE clause this reaches the free rows too. It fills the columns that
        // clearing must empty, and gives an old date and operator 2, so a test can tell an
        // operation that stamps the row from one that leaves the stamp alone.
        inst.SQLArchivio("UPDATE AGERIG SET DATA=CURRENT_DATE, DATAULTIMAMODIFICA='2024-01-02', OPERATORE=2, "
                         "NOTE1='vecchia', INF='ABC', NUMEROCICLOTERAPIA=3, EFFETTUATA=1, VALOREPRESTAZIONE=12.5");
    }

    // Releases things in dependency order, then checks that no form or context has survived the
    // test.
    void TearDown() override
    {
        // The hooks hold lambdas that capture the fixture or locals of the test body, which are
        // gone or about to go; left in place, they would be called by a later test with dangling
        // references.
        RegistroClienti() = nullptr;
        RicercaClientiAlt() = nullptr;
        // The window was built on the context's data module cell, so it must be destroyed before
        // the context. The counts below are meaningful once both are gone.
        f.reset();
        contesto.reset();
        QDir::setCurrent(cartellaPrima);
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(ContestiVivi(), 0);
        ConCopione::TearDown();
    }

    // Adds one agenda setting to TABX. The tests call it before apri, so the window opens with the
    // setting already stored. The value goes into the SQL text as it is, so it must not contain an
    // apostrophe.
    void impostazione(const QString &nome, const QString &valore)
    {
        // Static, so the codes keep rising across tests run in the same process (101, 102 and so
        // on) and two settings in one archive don't share a code.
        static int codice = 100;
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                             .arg(++codice)
                             .arg(nome, valore));
    }

    // The agenda on today, page 1, on ROSSI's sheet.
    void apri(const QString &professionista = "ROSSI")
    {
        // Assigning here would destroy an earlier context while its window still lived, so a test
        // that opens the agenda more than once resets f and contesto itself before calling apri
        // again.
        contesto = std::make_unique<ContestoFinestra>(1);
        f = std::make_unique<TAgendaForm>(nullptr, contesto->CellaDataModule);
        // as its entry opens it: the window its context was made for
        f->ProprietarioDelContesto = true;
        // An ASSERT in a helper returns from the helper and not from the test that called it; the
        // failure is recorded and the test goes on with its next line. The same holds in cella.
        ASSERT_TRUE(ListaSchede(f)->Locate({"CODICEPROFESSIONISTA"}, {professionista}));
        // RecNo counts from 1 and model rows from 0, hence the minus one. The check that follows
        // makes sure that moving the grid's cursor left the query on the wanted professional.
        GrigliaSchede(f)->setCurrentIndex(ModelloSchede(f)->index(ListaSchede(f)->RecNo() - 1, 0));
        ASSERT_EQ(ListaSchede(f)->FieldByName("CODICEPROFESSIONISTA").AsString(), professionista);
    }

    // The cell of a row of the current page under the cursor.
    void cella(const QString &ora, int stanza, const QString &colonna)
    {
        // Modes up to 2 belong to page 1, the rows of one sheet; above that the window shows page
        // 2, the list across sheets, with a query, model and grid of its own. ApplicaTuttiApp
        // leads to mode 3.
        const bool p1 = f->Modo() <= 2;
        IBQuery *q = p1 ? ListaRighe(f) : ListaTuttiApp(f);
        TModelloAgenda *m = p1 ? ModelloRighe(f) : ModelloTuttiApp(f);
        QTableView *g = p1 ? GrigliaRighe(f) : GrigliaTuttiApp(f);
        // The search is by time and room without the sheet. That is enough on page 2 as well,
        // because the seeded sheets have no time in common: ROSSI's rows run from 09:00 to 11:00
        // and VERDI's is at 15:00.
        ASSERT_TRUE(q->Locate({"ORA", "CODICESTANZA"}, {QTime::fromString(ora, "hh:mm"), stanza})) << ora.toStdString();
        // The column is part of the test's input, since F4 chooses what to do from the column
        // under the cursor. A name the model lacks gives a negative index, which the next check
        // stops.
        const int c = m->ColonnaPerNome(colonna);
        ASSERT_GE(c, 0) << colonna.toStdString();
        g->setCurrentIndex(m->index(q->RecNo() - 1, c));
    }

    // The current row of the page: "hh:mm/room".
    QString riga() { return posizione().section(' ', 0, 0); }
    // The current row and the column under the cursor.
    QString posizione()
    {
        // The row comes from the query and the column from the grid, so a comparison such as
        // "10:00/2 STANZA" covers both the record and the cursor after a refresh.
        const bool p1 = f->Modo() <= 2;
        IBQuery *q = p1 ? ListaRighe(f) : ListaTuttiApp(f);
        TModelloAgenda *m = p1 ? ModelloRighe(f) : ModelloTuttiApp(f);
        QTableView *g = p1 ? GrigliaRighe(f) : GrigliaTuttiApp(f);
        return q->FieldByName("ORA").AsTime().toString("hh:mm") + "/" + q->FieldByName("CODICESTANZA").AsString() +
               " " + m->NomeCampo(g->currentIndex().column());
    }

    // Reads the row from the archive and not from the window's queries, so a stale list can't hide
    // a missing write. Sheet, time and room together pick the row. NULL comes back as an empty
    // string; use nullo where the difference matters.
    QString valore(const QString &colonna, const QString &ora, int stanza = 0, int scheda = 1)
    {
        return LeggiValore(inst.archivio, QStringLiteral("SELECT %1 FROM AGERIG WHERE IDSCHEDA=%2 AND ORA='%3' "
                                                         "AND CODICESTANZA=%4")
                                              .arg(colonna)
                                              .arg(scheda)
                                              .arg(ora)
                                              .arg(stanza))
            .toString();
    }
    // Tells NULL from an empty string, which valore can't do. It looks at sheet 1, so it serves
    // ROSSI's rows and not VERDI's.
    bool nullo(const QString &colonna, const QString &ora, int stanza = 0)
    {
        return LeggiValore(inst.archivio, QStringLiteral("SELECT %1 FROM AGERIG WHERE IDSCHEDA=1 AND ORA='%2' "
                                                         "AND CODICESTANZA=%3")
                                              .arg(colonna, ora)
                                              .arg(stanza))
            .isNull();
    }
    // Joins the colours of ROSSI's seven room 0 rows in time order, so one comparison shows both
    // what changed and what didn't. The free 10:20 row leaves an empty place: the seeded data give
    // "R,R,R,R,,G,R".
    QString colori()
    {
        QStringList r;
        for (const char *o : {"09:00", "09:20", "09:40", "10:00", "10:20", "10:40", "11:00"})
            r << valore("COLORE", o);
        return r.join(',');
    }
    // Another workstation can take the slot's lock: nobody holds it.
    void slotLibero(const QString &ora, int stanza = 0)
    {
        // Setting IDSCHEDA to itself changes no data but still needs the row's write lock, so it
        // throws if the window has kept the lock. The object is a temporary and ends with the
        // statement, so the check doesn't hold the row for the rest of the test.
        EXPECT_NO_THROW(LockEsterno(inst.archivio, QStringLiteral("UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE "
                                                                  "IDSCHEDA=1 AND ORA='%1' AND CODICESTANZA=%2")
                                                       .arg(ora)
                                                       .arg(stanza)));
    }
    // The colours registry answers with the code chosen (empty: cancelled).
    void sceltaColore(const QString &atteso, const QString &codice)
    {
        // Queues the picker's script before the click that opens it. The lambda runs after this
        // helper has returned, so it copies both strings instead of referring to them. The first
        // argument is the code the picker must be standing on when it opens, the second the one to
        // choose.
        copione->Modale("ColoriForm", [atteso, codice](QDialog *d) {
            auto *c = static_cast<TColoriForm *>(d);
            EXPECT_TRUE(c->ModalitaRitorno());
            EXPECT_EQ(Parte<IBQuery>(c, "QueryColori")->FieldByName("CODICE").AsString(), atteso);
            if (codice.isEmpty()) {
                Parte<QPushButton>(c, "ButtonChiudiRicerche")->click();
                return d->result();
            }
            EXPECT_TRUE(Parte<IBQuery>(c, "QueryColori")->Locate({"CODICE"}, {codice}));
            // Locate moves the query; the grid's cursor is then set to the same row, so that both
            // agree when the return button is pressed.
            c->GridColori->setCurrentIndex(c->SourceColori->index(Parte<IBQuery>(c, "QueryColori")->RecNo() - 1, 1));
            Parte<QPushButton>(c, "ButtonRitorna")->click();
            return d->result();
        });
    }
};

} // namespace

// ---------------------------------------------------------------- guards and locks

TEST_F(Appuntamenti, GuardieDellePagine)
{
    // Leaves VERDI's sheet in place but without rows, a different case from a day that has no
    // sheet at all.
    inst.SQLArchivio("DELETE FROM AGERIG WHERE IDSCHEDA=2");
    apri("VERDI");
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        const char *bottone;
        QString avviso;
    };
    // The cases run in order and build on each other: an empty preparation keeps the state left by
    // the case before. The first pair sees a sheet without rows, the second moves to tomorrow,
    // where no sheet exists, and the third goes to page 2 with an empty list. Reordering them
    // changes what they test.
    const Caso casi[] = {
        {"F4 scheda senza righe", [] {}, "ButtonRicercheF4_Pagina1", "Nessun appuntamento già presente"},
        {"F5 scheda senza righe", [] {}, "ButtonEditaClienteF5_Pagina1", "Selezionare un'appuntamento"},
        {"F4 giorno vuoto", [this] { f->ApplicaData(QDate::currentDate().addDays(1)); }, "ButtonRicercheF4_Pagina1",
         "Selezionare una giornata"},
        {"F5 giorno vuoto", [] {}, "ButtonEditaClienteF5_Pagina1", "Selezionare una giornata"},
        {"F4 lista vuota",
         [this] {
             f->ApplicaTuttiApp(QDate::currentDate().addDays(1), QDate::currentDate().addDays(1), QTime(8, 0),
                                QTime(20, 0));
         },
         "ButtonRicercheF4_Pagina2", "Selezionare un'appuntamento"},
        {"F5 lista vuota", [] {}, "ButtonEditaClienteF5_Pagina2", "Selezionare un'appuntamento"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        copione->Messaggio(c.avviso);
        BottoneAgenda(f, c.bottone)->click();
        VerificaCopione();
    }
    // The loop ends on page 2 with its list empty, which is why the page 2 popup item is used
    // here; ApplicaData then brings page 1 back for the other two items.
    copione->Messaggio("Selezionare un orario");
    VoceAgenda(f, "Liberarigadaappuntamento1")->trigger();
    VerificaCopione();
    f->ApplicaData(QDate::currentDate().addDays(1));
    copione->Messaggio("Selezionare un orario");
    VoceAgenda(f, "Liberarigadaapp1")->trigger();
    copione->Messaggio("Selezionare una giornata");
    VoceAgenda(f, "Assegnacoloreapp1")->trigger();
}

TEST_F(Appuntamenti, UnaRigaInUsoAltroveRifiutaOgniOperazione)
{
    // The registry must not be opened when the row can't be locked, so being called is itself a
    // failure.
    RegistroClienti() = [](QWidget *, TDataModuleCuravelF **, const RichiestaRegistroClienti &, ClienteScelto &) {
        ADD_FAILURE() << "registro aperto su una riga bloccata";
        return false;
    };
    apri();
    // Holds the row until the test ends, so the actions below all meet the same lock.
    LockEsterno altro(inst.archivio, "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=1 AND ORA='09:00' "
                                     "AND CODICESTANZA=0");
    // The column decides what F4 attempts, so the same button appears twice, for the room and for
    // the colour. No picker is queued: the refusal has to come before one would open.
    const std::pair<const char *, std::function<void()>> azioni[] = {
        {"CODICECLIENTE", [this] { BottoneAgenda(f, "ButtonEditaClienteF5_Pagina1")->click(); }},
        {"STANZA", [this] { BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click(); }},
        {"ORA", [this] { BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click(); }},
        {"ORA", [this] { VoceAgenda(f, "Assegnacoloreapp1")->trigger(); }},
        {"NOTE", [this] { VoceAgenda(f, "Liberarigadaapp1")->trigger(); }},
    };
    for (const auto &[colonna, azione] : azioni) {
        // The cursor is placed again for each action, so that a refused one can't influence which
        // row or column the next works on.
        cella("09:00", 0, colonna);
        copione->Messaggio(AvvisoRecord);
        azione();
        VerificaCopione();
    }
    EXPECT_EQ(valore("CODICECLIENTE", "09:00"), "C1");
    EXPECT_EQ(valore("COLORE", "09:00"), "R");
}

// ---------------------------------------------------------------- F4: room

TEST_F(Appuntamenti, F4SullaStanzaSpostaLaRiga)
{
    apri();
    cella("10:00", 0, "STANZA");
    copione->Modale("RStanzeForm", [](QDialog *d) {
        auto *s = static_cast<TRStanzeForm *>(d);
        EXPECT_EQ(s->ComboCodStanza->currentText(), QString()); // room 0 is no room of the list
        s->ComboStanza->setCurrentIndex(s->ComboStanza->findText("Studio"));
        s->ButtonOk->click();
        return d->result();
    });
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    VerificaCopione();
    EXPECT_EQ(valore("CODICECLIENTE", "10:00", 2), "C1");
    // The room is part of what identifies a row, so the change must move the row from room 0 to
    // room 2. One row left at 10:00 shows that it was moved and not copied.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM AGERIG WHERE IDSCHEDA=1 AND ORA='10:00'"), 1);
    EXPECT_EQ(posizione(), "10:00/2 STANZA");
    EXPECT_EQ(f->SlotCorrente().codiceStanza, "2");
    slotLibero("10:00", 2);

    // a room that already has a row at that time: the key refuses, both rows stay
    cella("09:00", 0, "STANZA");
    // Removes a file left by an earlier failure, so that finding it below proves that this write
    // produced it.
    QFile::remove("Errore.sql");
    copione->Modale("RStanzeForm", [](QDialog *d) {
        auto *s = static_cast<TRStanzeForm *>(d);
        s->ComboStanza->setCurrentIndex(s->ComboStanza->findText("Palestra"));
        s->ButtonOk->click();
        return d->result();
    });
    // The lock on the 09:00 row is granted and the write then fails on the existing row in room 1.
    // That is reported as an internal error and not as a row in use elsewhere.
    copione->Messaggio(ErroreSalvataggio);
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    VerificaCopione();
    EXPECT_TRUE(QFile::exists("Errore.sql"));
    EXPECT_EQ(valore("CODICECLIENTE", "09:00", 0), "C1");
    EXPECT_TRUE(nullo("CODICECLIENTE", "09:00", 1));
    slotLibero("09:00");

    // cancelled: nothing changes
    copione->Modale("RStanzeForm", [](QDialog *) { return int(mrCancel); });
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    EXPECT_EQ(valore("CODICECLIENTE", "09:00", 0), "C1");
}

// ---------------------------------------------------------------- F4: service

TEST_F(Appuntamenti, F4SullaPrestazioneConLaRicerca)
{
    // Stands in for the search library: Risposta prepares the code the next search returns, with
    // an empty one meaning cancelled, and Richiesta gives back the requests received, counted from
    // 0.
    Sostituto torvik(inst, "libTorvik.so");
    inst.Parametro(1, "Attiva gestione radiografie", "Si");
    apri("VERDI");
    cella("15:00", 0, "CODICEPRESTAZIONE");
    torvik.Risposta("ECO");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    EXPECT_EQ(valore("CODICEPRESTAZIONE", "15:00", 0, 2), "ECO");
    // the invoicing professional's services, positioned on none
    EXPECT_EQ(torvik.Richiesta(0),
              "<RVMForm><NomeTabella>PRESTAZ</NomeTabella><ParametroArchivio>Archivio Curavel</ParametroArchivio>"
              "<CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>33</SituazioneForm>"
              "<CodiceProgetto>511</CodiceProgetto><SituazioneRVMGrid>34</SituazioneRVMGrid><CampiRic>"
              "<CampoRic><Nome>CODICEPRESTAZIONE</Nome><Etichetta>Codice</Etichetta></CampoRic>"
              "<CampoRic><Nome>DESCRIZIONE1</Nome><Etichetta>Descrizione 1</Etichetta></CampoRic>"
              "<CampoRic><Nome>DESCRIZIONE2</Nome><Etichetta>Descrizione 2</Etichetta></CampoRic></CampiRic>"
              "<FocusIniziale>CODICEPRESTAZIONE</FocusIniziale>"
              "<CampiRitorno><CampoRitorno>CODICEPRESTAZIONE</CampoRitorno></CampiRitorno>"
              "<Filtro><Query>´P1´</Query><CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro></Filtro></RVMForm>");
    // The refresh after the write must put the cursor back on the same cell; the next click relies
    // on it and doesn't call cella again.
    EXPECT_EQ(posizione(), "15:00/0 CODICEPRESTAZIONE");
    // again: positioned on the service the row now holds
    torvik.Risposta("");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    EXPECT_TRUE(torvik.Richiesta(1).contains("<PosizionaCampo><Campo><NomeCampo>CODICEPRESTAZIONE</NomeCampo>"
                                             "<ValoreCampo>ECO</ValoreCampo></Campo></PosizionaCampo>"));
    EXPECT_EQ(valore("CODICEPRESTAZIONE", "15:00", 0, 2), "ECO");

    // without an invoicing professional: the standard services
    GrigliaSchede(f)->setCurrentIndex(ModelloSchede(f)->index(0, 0));
    // Checks that row 0 of the sheets really is ROSSI, the professional without a linked code; on
    // VERDI the request would go to PRESTAZ with the P1 filter instead.
    ASSERT_EQ(ListaSchede(f)->FieldByName("CODICEPROFESSIONISTA").AsString(), "ROSSI");
    cella("10:20", 0, "CODICEPRESTAZIONE");
    torvik.Risposta("MAS");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    const QString r = torvik.Richiesta(2);
    EXPECT_TRUE(r.startsWith("<RVMForm><NomeTabella>PRESTSTD</NomeTabella>")) << r.toStdString();
    EXPECT_TRUE(r.contains("<SituazioneForm>31</SituazioneForm>"));
    EXPECT_TRUE(r.contains("<SituazioneRVMGrid>32</SituazioneRVMGrid>"));
    EXPECT_TRUE(r.contains("<CampoRic><Nome>PREZZO3</Nome><Etichetta>Prezzo 3</Etichetta></CampoRic>"));
    // No linked professional means no filter, and the free 10:20 row has no service yet, so there
    // is nothing to position on.
    EXPECT_FALSE(r.contains("<Filtro>"));
    EXPECT_FALSE(r.contains("<PosizionaCampo>"));
    EXPECT_EQ(valore("CODICEPRESTAZIONE", "10:20"), "MAS");
    slotLibero("10:20");

    // a failure inside the library: its error, nothing written
    torvik.Risposta("!eccezione");
    copione->Messaggio("Errore nell'accesso alla DLL Torvik\r\nguasto simulato");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    VerificaCopione();
    EXPECT_EQ(valore("CODICEPRESTAZIONE", "10:20"), "MAS");
}

TEST_F(Appuntamenti, F4RadiografiaSegnaLaNota)
{
    Sostituto torvik(inst, "libTorvik.so");
    struct Caso {
        const char *nome, *parametro, *nota, *codice, *attesa;
    };
    // The mark "--" is added when the setting is on and the chosen service is listed in NOMIRAD,
    // as RX is and ECO isn't. So "dolore" becomes "dolore--" and a NULL note becomes "--", while
    // "x##" stays as it is.
    const Caso casi[] = {
        {"nota vuota", "Si", nullptr, "RX", "--"},           {"nota scritta", "Si", "dolore", "RX", "dolore--"},
        {"già registrata", "Si", "x##", "RX", "x##"},        {"non radiografia", "Si", "dolore", "ECO", "dolore"},
        {"gestione spenta", "No", "dolore", "RX", "dolore"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Each pass inserts the parameter again, so the previous one is deleted first; otherwise
        // the "No" of the last case would stand beside an earlier "Si".
        inst.SQLUtenti("DELETE FROM TABPLIMBAR WHERE PARAMETRO='Attiva gestione radiografie'");
        inst.Parametro(1, "Attiva gestione radiografie", c.parametro);
        inst.SQLArchivio(QStringLiteral("UPDATE AGERIG SET CODICEPRESTAZIONE=NULL, NOTE=%1 WHERE ORA='10:20'")
                             .arg(c.nota ? QStringLiteral("'%1'").arg(c.nota) : QStringLiteral("NULL")));
        apri();
        cella("10:20", 0, "CODICEPRESTAZIONE");
        torvik.Risposta(c.codice);
        BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
        EXPECT_EQ(valore("CODICEPRESTAZIONE", "10:20"), c.codice);
        EXPECT_EQ(valore("NOTE", "10:20"), c.attesa);
        // The next pass needs a window opened after its own parameter was stored. The window is
        // reset before its context, since apri would otherwise replace the context under a live
        // window.
        f.reset();
        contesto.reset();
    }
}

// ---------------------------------------------------------------- F4: client

TEST_F(Appuntamenti, F4SulClienteConLaRicerca)
{
    Sostituto torvik(inst, "libTorvik.so");
    impostazione("RiportaClass1InAge", "1");
    impostazione("RiportaClass2InAge", "1");
    apri();
    cella("09:20", 0, "CODICECLIENTE");
    torvik.Risposta("C2");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    EXPECT_EQ(valore("CODICECLIENTE", "09:20"), "C2");
    EXPECT_EQ(valore("COGNOMENOME", "09:20"), "D´ANGELO LUCA");
    EXPECT_EQ(valore("TEL", "09:20"), "0612345");
    // The two classifications are trimmed and joined by one space: ' ORO ' and 'ARGENTO' give "ORO
    // ARGENTO", replacing the seeded "vecchia".
    EXPECT_EQ(valore("NOTE1", "09:20"), "ORO ARGENTO");
    // the operator and the day of the change stay as they were
    EXPECT_EQ(valore("OPERATORE", "09:20"), "2");
    EXPECT_EQ(valore("CODICEPRESTAZIONE", "09:20"), "ECO");
    // The search is positioned on C3, the code the row holds, even though CLIENTI has no such
    // client.
    EXPECT_EQ(torvik.Richiesta(0),
              "<RVMForm><NomeTabella>CLIENTI</NomeTabella><ParametroArchivio>Archivio Curavel</ParametroArchivio>"
              "<CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>0</SituazioneForm>"
              "<CodiceProgetto>511</CodiceProgetto><SituazioneRVMGrid>0</SituazioneRVMGrid><CampiRic>"
              "<CampoRic><Nome>CODICE</Nome><Etichetta>Codice</Etichetta></CampoRic>"
              "<CampoRic><Nome>RAGSOC</Nome><Etichetta>Rag. Soc.</Etichetta></CampoRic></CampiRic>"
              "<FocusIniziale>RAGSOC</FocusIniziale><CampiRitorno><CampoRitorno>CODICE</CampoRitorno></CampiRitorno>"
              "<PosizionaCampo><Campo><NomeCampo>CODICE</NomeCampo><ValoreCampo>C3</ValoreCampo></Campo>"
              "</PosizionaCampo></RVMForm>");
    EXPECT_EQ(posizione(), "09:20/0 CODICECLIENTE");

    // a code the archive does not hold: the name and phones are emptied
    torvik.Risposta("ZZ");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    // The code returned is stored even though no client matches it. Name and phone are emptied so
    // that the previous client's don't stay beside the new code, while NOTE1 is left alone.
    EXPECT_EQ(valore("CODICECLIENTE", "09:20"), "ZZ");
    EXPECT_TRUE(nullo("COGNOMENOME", "09:20"));
    EXPECT_TRUE(nullo("TEL", "09:20"));
    EXPECT_EQ(valore("NOTE1", "09:20"), "ORO ARGENTO");

    // cancelled
    torvik.Risposta("");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    EXPECT_EQ(valore("CODICECLIENTE", "09:20"), "ZZ");
    slotLibero("09:20");
}

TEST_F(Appuntamenti, F4SulClienteDalleDueDitte)
{
    impostazione("AbilitaArchiviAlt", "1");
    impostazione("ArchivioAlt", inst.archivio);
    SceltaClientiAlt risposta;
    int chiamate = 0;
    // The answer is captured by reference, so the test changes it between clicks without
    // installing the hook again. False, meaning cancelled, is returned when neither an archive nor
    // a code was chosen.
    RicercaClientiAlt() = [&](QWidget *, TDataModuleCuravelF **, SceltaClientiAlt &s) {
        ++chiamate;
        s = risposta;
        return risposta.archivio != SceltaClientiAlt::Nessuno || !risposta.codice.isEmpty();
    };
    apri();
    cella("09:20", 0, "CODICECLIENTE");
    // the current company's list
    risposta = {SceltaClientiAlt::Corrente, "C2"};
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    EXPECT_EQ(valore("CODICECLIENTE", "09:20"), "C2");
    EXPECT_EQ(valore("COGNOMENOME", "09:20"), "D´ANGELO LUCA");
    // confirmed without entering a list: the row's own client, read again
    inst.SQLArchivio("UPDATE CLIENTI SET RAGSOC='D´ANGELO LUCA MARIA' WHERE CODICE='C2'");
    // The code "x" makes the hook return true without naming an archive. It must not reach the
    // row: the window keeps C2 and reads its name again, which is why the name was changed in
    // CLIENTI just before.
    risposta = {SceltaClientiAlt::Nessuno, "x"};
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    EXPECT_EQ(valore("COGNOMENOME", "09:20"), "D´ANGELO LUCA MARIA");
    // cancelled
    risposta = {SceltaClientiAlt::Nessuno, QString()};
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    EXPECT_EQ(valore("CODICECLIENTE", "09:20"), "C2");
    EXPECT_EQ(chiamate, 3);
}

// ---------------------------------------------------------------- colour and series

TEST_F(Appuntamenti, LaSerieDiUnaRiga)
{
    apri();
    // read in the lists' transaction, as the colour's picker reads it
    const auto serie = [this](const QString &ora, int stanza, QStringList &orari) {
        // Returns true when the row belongs to a series but isn't its first. For the first row it
        // returns false and fills the list with the later times, so false with an empty list means
        // an appointment on its own.
        return CheckAppuntamentiAdiacenti(f->TabX()->IBDatabase1(), f->TabX()->IBTransaction1(), "1", ora,
                                          QString::number(stanza), orari);
    };
    struct Caso {
        const char *ora;
        int stanza;
        bool nonPrima;
        QStringList orari;
    };
    const Caso casi[] = {
        {"09:00", 0, false, {"09:40", "10:00"}}, // the first: the later rows, across another appointment
        {"09:40", 0, true, {}},
        {"10:00", 0, true, {}},
        {"09:20", 0, false, {}}, // an appointment of its own
        {"10:20", 0, false, {}}, // free, no colour
        {"10:40", 0, false, {}}, // same appointment, another colour
        {"09:00", 1, false, {}}, // another room
    };
    for (const Caso &c : casi) {
        // The leftover entry shows that the function empties the list itself, also where it finds
        // nothing to add.
        QStringList orari = {"vecchio"};
        EXPECT_EQ(serie(c.ora, c.stanza, orari), c.nonPrima) << c.ora;
        // The order in which the times arrive isn't part of the check, so they are sorted before
        // the comparison.
        orari.sort();
        EXPECT_EQ(orari, c.orari) << c.ora;
    }
    // a row without a colour is never part of a series
    inst.SQLArchivio("UPDATE AGERIG SET COLORE=NULL WHERE ORA IN ('09:00','09:40','10:00')");
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->click(); // a new snapshot sees the change
    QStringList orari;
    // The three rows still share client and service; without a colour that isn't enough, so 09:40
    // is no longer a later row of anything.
    EXPECT_FALSE(serie("09:40", 0, orari));
    EXPECT_TRUE(orari.isEmpty());
}

TEST_F(Appuntamenti, F4SullOraColoraTuttaLaSerie)
{
    apri();
    // not the first row of its series: refused before any picker
    cella("09:40", 0, "ORA");
    copione->Messaggio(AvvisoSerie);
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    VerificaCopione();
    // a linked appointment: refused before the lock
    cella("11:00", 0, "ORA");
    copione->Messaggio(AvvisoCollegato);
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    VerificaCopione();
    copione->Messaggio(AvvisoCollegato);
    VoceAgenda(f, "Assegnacoloreapp1")->trigger();
    VerificaCopione();
    EXPECT_EQ(colori(), "R,R,R,R,,G,R");

    // the first: the whole series in one go, the appointment between keeps its colour
    cella("09:00", 0, "ORA");
    // From "R,R,R,R,,G,R" the choice of G recolours 09:00, 09:40 and 10:00 and skips 09:20, which
    // belongs to another client, giving "G,R,G,G,,G,R".
    sceltaColore("R", "G");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    VerificaCopione();
    EXPECT_EQ(colori(), "G,R,G,G,,G,R");
    EXPECT_EQ(posizione(), "09:00/0 ORA");
    slotLibero("09:00");

    // cancelled: nothing
    sceltaColore("G", "");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    VerificaCopione();
    EXPECT_EQ(colori(), "G,R,G,G,,G,R");

    // from the popup item, on the appointment between
    cella("09:20", 0, "COGNOMENOME");
    // The popup item works from the name column, where F4 would do nothing; it doesn't depend on
    // the column under the cursor.
    sceltaColore("R", "G");
    VoceAgenda(f, "Assegnacoloreapp1")->trigger();
    EXPECT_EQ(colori(), "G,G,G,G,,G,R");
    EXPECT_EQ(riga(), "09:20/0");
}

TEST_F(Appuntamenti, IlColoreDelGiroPrenotaLaRiga)
{
    // The setting holds the colour's value and not its code: 32768 is the COLORE of the seeded
    // colour V.
    impostazione("ColoreGiroDaAgenda", "32768");
    apri();
    // a free row: the placeholder service too
    cella("10:20", 0, "ORA");
    // The row has no colour, so the picker stays on the first of its list, which is G.
    sceltaColore(QString("G"), "V");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    VerificaCopione();
    EXPECT_EQ(valore("COLORE", "10:20"), "V");
    EXPECT_EQ(valore("CODICEPRESTAZIONE", "10:20"), ".");
    // a row with its service keeps it
    cella("09:20", 0, "ORA");
    sceltaColore("R", "V");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    EXPECT_EQ(valore("COLORE", "09:20"), "V");
    EXPECT_EQ(valore("CODICEPRESTAZIONE", "09:20"), "ECO");
    // another colour on a free row leaves the service empty
    inst.SQLArchivio("UPDATE AGERIG SET COLORE=NULL, CODICEPRESTAZIONE=NULL WHERE ORA='10:20'");
    cella("10:20", 0, "ORA");
    sceltaColore("G", "R");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    EXPECT_EQ(valore("COLORE", "10:20"), "R");
    EXPECT_TRUE(nullo("CODICEPRESTAZIONE", "10:20"));
}

TEST_F(Appuntamenti, F4SuUnAltraColonnaNonCambiaNulla)
{
    // No dialog or message is queued: on a column without a search F4 must change nothing and must
    // not leave the row locked.
    apri();
    cella("09:00", 0, "COGNOMENOME");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina1")->click();
    EXPECT_EQ(posizione(), "09:00/0 COGNOMENOME");
    EXPECT_EQ(valore("COGNOMENOME", "09:00"), "BIANCHI ANNA");
    slotLibero("09:00");
}

// ---------------------------------------------------------------- clearing

TEST_F(Appuntamenti, LiberaRigaSvuotaLAppuntamento)
{
    // Turns on the history of changes in STOAGE; the test that clears a row without this setting
    // expects the table to stay empty.
    impostazione("AbStoricoAge", "1");
    apri();
    cella("09:00", 0, "NOTE");
    copione->Messaggio("Liberare la riga?", mrNo);
    VoceAgenda(f, "Liberarigadaapp1")->trigger();
    VerificaCopione();
    EXPECT_EQ(valore("CODICECLIENTE", "09:00"), "C1");
    slotLibero("09:00");

    copione->Messaggio("Liberare la riga?", mrYes);
    VoceAgenda(f, "Liberarigadaapp1")->trigger();
    VerificaCopione();
    // Clearing empties the row's content and not the row itself: the slot stays in the sheet, and
    // so does the date of the last change, checked separately below.
    for (const char *c : {"CODICEPRESTAZIONE", "CODICECLIENTE", "COGNOMENOME", "TEL", "NOTE", "NOTE1", "OPERATORE",
                          "COLORE", "INF", "NUMEROCICLOTERAPIA", "EFFETTUATA", "VALOREPRESTAZIONE"})
        EXPECT_TRUE(nullo(c, "09:00")) << c;
    EXPECT_EQ(valore("DATAULTIMAMODIFICA", "09:00"), "2024-01-02");
    // The history must hold the values from before the clearing, together with the professional,
    // who is stored on the sheet and not on the row.
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM STOAGE WHERE OPERAZIONE='ELIMINA' AND CODICECLIENTE='C1' "
                                        "AND NOTE='prima' AND CODICEPROFESSIONISTA='ROSSI'"),
              1);
    EXPECT_EQ(riga(), "09:00/0");
    slotLibero("09:00");

    // already free
    copione->Messaggio("La riga è già libera");
    VoceAgenda(f, "Liberarigadaapp1")->trigger();
    VerificaCopione();

    // the agenda's freeing on its own may keep the colour
    EXPECT_TRUE(MostraEsito(Agenda(f->DataModule()).Libera({"1", "09:20", "0"}, false)));
    EXPECT_TRUE(nullo("CODICECLIENTE", "09:20"));
    EXPECT_EQ(valore("COLORE", "09:20"), "R");
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM STOAGE"), 2);
}

TEST_F(Appuntamenti, LiberaRigaSenzaStoricoEDallaSecondaPagina)
{
    apri();
    f->ApplicaTuttiApp(QDate::currentDate(), QDate::currentDate(), QTime(8, 0), QTime(20, 0));
    // cella, riga and posizione choose their grid from the mode, so the test stops here if page 2
    // isn't the one showing.
    ASSERT_EQ(f->Modo(), 3);
    cella("10:00", 0, "COGNOMENOME");
    copione->Messaggio("Liberare la riga?", mrYes);
    VoceAgenda(f, "Liberarigadaappuntamento1")->trigger();
    VerificaCopione();
    EXPECT_TRUE(nullo("CODICECLIENTE", "10:00"));
    EXPECT_TRUE(nullo("COLORE", "10:00"));
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM STOAGE"), 0);
    EXPECT_EQ(riga(), "10:00/0");
}

TEST_F(Appuntamenti, LiberaRigaCheNonSiPuoScrivere)
{
    apri();
    LockEsterno altro(inst.archivio, "UPDATE AGERIG SET NOTE=NOTE WHERE IDSCHEDA=1 AND ORA='09:20'");
    QFile::remove("Errore.sql");
    // another workstation's row, not an internal error
    copione->Messaggio(RigaContesa);
    // Going through the popup item would stop at the window's own lock with AvvisoRecord. The
    // direct call gets as far as the write, which is the failure wanted here.
    EXPECT_FALSE(MostraEsito(Agenda(f->DataModule()).Libera({"1", "09:20", "0"}, true)));
    VerificaCopione();
    EXPECT_TRUE(QFile::exists("Errore.sql"));
    EXPECT_EQ(valore("CODICECLIENTE", "09:20"), "C3");
}

// Each routine, its row held by another workstation's uncommitted change:
// the write fails, leaves its text in Errore.sql and says that another
// workstation has the row, never as an internal error.
TEST_F(Appuntamenti, UnaScritturaFallitaLoDice)
{
    Sostituto torvik(inst, "libTorvik.so");
    RegistroClienti() = [](QWidget *, TDataModuleCuravelF **, const RichiestaRegistroClienti &, ClienteScelto &s) {
        s = {"C2", "D´ANGELO LUCA", "", ""};
        return true;
    };
    apri();
    LockEsterno altro(inst.archivio, "UPDATE AGERIG SET NOTE=NOTE WHERE IDSCHEDA=1 AND ORA='09:20'");
    // The copione member prepares the answers a routine will ask for and routine then runs it. The
    // routines are called directly, past the window's lock, so that the choice is made first and
    // it is the write that meets the held row.
    struct Caso {
        const char *nome;
        std::function<void()> copione;
        std::function<bool()> routine;
    };
    const Caso casi[] = {
        {"cliente dal registro", [] {},
         [this] { return EditaCliente(f.get(), contesto->CellaDataModule, "1", "09:20", "0", "C3"); }},
        {"cliente dalla ricerca", [&] { torvik.Risposta("C1"); },
         [this] { return RicercaAssegnaCliente(f.get(), contesto->CellaDataModule, "1", "09:20", "0", "C3"); }},
        {"prestazione", [&] { torvik.Risposta("RX"); },
         [this] {
             return RicercaAssegnaPrestazione(f.get(), contesto->CellaDataModule, "1", "09:20", "0", "", "ECO");
         }},
        {"stanza",
         [this] {
             copione->Modale("RStanzeForm", [](QDialog *d) {
                 auto *s = static_cast<TRStanzeForm *>(d);
                 s->ComboStanza->setCurrentIndex(s->ComboStanza->findText("Studio"));
                 s->ButtonOk->click();
                 return d->result();
             });
         },
         [this] {
             // The room is passed by reference. A failed write must leave it at "0", or the caller
             // would look for the row in a room it never reached.
             QString stanza = "0";
             const bool ok = RicercaAssegnaStanza(f.get(), contesto->CellaDataModule, "1", "09:20", stanza);
             EXPECT_EQ(stanza, "0");
             return ok;
         }},
        {"colore", [this] { sceltaColore("R", "G"); },
         [this] {
             return RicercaAssegnaColore(f.get(), contesto->CellaDataModule,
                                         ImpostazioniAgenda::Leggi(f->TabX()).ColoreGiroDaAgenda, "1", "09:20", "0",
                                         "ECO", "R");
         }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Done for each case, so that the file found at the end of a pass comes from that pass.
        QFile::remove("Errore.sql");
        c.copione();
        copione->Messaggio(RigaContesa);
        EXPECT_FALSE(c.routine());
        VerificaCopione();
        EXPECT_TRUE(QFile::exists("Errore.sql"));
    }
    EXPECT_EQ(valore("CODICECLIENTE", "09:20"), "C3");
    EXPECT_EQ(valore("CODICEPRESTAZIONE", "09:20"), "ECO");
    EXPECT_EQ(valore("COLORE", "09:20"), "R");
}

// ---------------------------------------------------------------- F5

TEST_F(Appuntamenti, F5ScegleIlClienteDalRegistro)
{
    impostazione("RiportaClass1InAge", "1");
    impostazione("RiportaClass2InAge", "1");
    QList<RichiestaRegistroClienti> richieste;
    ClienteScelto risposta;
    bool conferma = true;
    // Records what the window asks and answers with whatever the test has set by then; both answer
    // and confirmation are captured by reference, so they can change between clicks.
    RegistroClienti() = [&](QWidget *, TDataModuleCuravelF **, const RichiestaRegistroClienti &r, ClienteScelto &s) {
        richieste << r;
        s = risposta;
        return conferma;
    };
    apri();
    // a free row: the registry opens on no client
    cella("10:20", 0, "COGNOMENOME");
    risposta = {"C2", "D'ANGELO LUCA", "ORO", "ARGENTO"};
    BottoneAgenda(f, "ButtonEditaClienteF5_Pagina1")->click();
    // An ASSERT, because the lines that follow read the first request and would go past the end of
    // an empty list.
    ASSERT_EQ(richieste.size(), 1);
    EXPECT_EQ(richieste[0].codice, QString());
    EXPECT_FALSE(richieste[0].nuovo);
    EXPECT_EQ(valore("CODICECLIENTE", "10:20"), "C2");
    // The registry returns a plain apostrophe and the row receives the acute accent, as the name
    // is written in CLIENTI. The phone isn't in the registry's answer; it is read from the
    // client's record.
    EXPECT_EQ(valore("COGNOMENOME", "10:20"), "D´ANGELO LUCA");
    EXPECT_EQ(valore("TEL", "10:20"), "0612345");
    EXPECT_EQ(valore("NOTE1", "10:20"), "ORO ARGENTO");
    // F5 stamps the row with the current operator and day, replacing the seeded 2 and 2024-01-02,
    // while the F4 search leaves the operator as it was.
    EXPECT_EQ(valore("OPERATORE", "10:20"), "1");
    EXPECT_EQ(valore("DATAULTIMAMODIFICA", "10:20"), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_TRUE(nullo("CODICEPRESTAZIONE", "10:20"));
    EXPECT_EQ(riga(), "10:20/0");
    slotLibero("10:20");

    // long classifications are cut to the column
    risposta = {"C1", "BIANCHI ANNA", QString(30, 'a'), QString(20, 'b')};
    BottoneAgenda(f, "ButtonEditaClienteF5_Pagina1")->click();
    EXPECT_EQ(richieste.last().codice, "C2");
    // The two classifications with their space would take 30 + 1 + 20 = 51 characters. What is
    // stored is 30 + 1 + 9 = 40, so the cut falls on the second one.
    EXPECT_EQ(valore("NOTE1", "10:20"), QString(30, 'a') + " " + QString(9, 'b'));
    // C1 has no phone in the archive, so the number copied from C2 a moment before must not remain
    // on the row.
    EXPECT_TRUE(nullo("TEL", "10:20"));

    // cancelled: nothing written
    conferma = false;
    risposta = {"C2", "X", "", ""};
    BottoneAgenda(f, "ButtonEditaClienteF5_Pagina1")->click();
    EXPECT_EQ(valore("CODICECLIENTE", "10:20"), "C1");

    // page 2
    conferma = true;
    f->ApplicaTuttiApp(QDate::currentDate(), QDate::currentDate(), QTime(8, 0), QTime(20, 0));
    cella("09:20", 0, "CODICECLIENTE");
    risposta = {"C1", "BIANCHI ANNA", "", ""};
    BottoneAgenda(f, "ButtonEditaClienteF5_Pagina2")->click();
    EXPECT_EQ(richieste.last().codice, "C3");
    EXPECT_EQ(valore("CODICECLIENTE", "09:20"), "C1");
    EXPECT_EQ(valore("NOTE1", "09:20"), "vecchia"); // nothing to copy: the note stays
    EXPECT_EQ(riga(), "09:20/0");
}

// A client the registry has just saved, in a transaction of its own after
// the agenda's snapshot began: its phones reach the row as committed now.
TEST_F(Appuntamenti, ClienteAppenaSalvatoPortaIlTelefono)
{
    RegistroClienti() = [this](QWidget *, TDataModuleCuravelF **, const RichiestaRegistroClienti &, ClienteScelto &s) {
        // Inserted from inside the hook, with the window already open, so a read in the
        // transaction the lists began earlier wouldn't find this client and the phone would stay
        // empty.
        inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC, TELEFONO) VALUES ('C8', 'VERDI NINA', '0698765')");
        s = {"C8", "VERDI NINA", "", ""};
        return true;
    };
    apri();
    cella("10:20", 0, "COGNOMENOME");
    BottoneAgenda(f, "ButtonEditaClienteF5_Pagina1")->click();
    EXPECT_EQ(valore("CODICECLIENTE", "10:20"), "C8");
    EXPECT_EQ(valore("TEL", "10:20"), "0698765");
}

TEST_F(Appuntamenti, F5SenzaRegistro)
{
    // the registry installs itself with the library: taken away, as where it is not built
    RegistroClienti() = nullptr;
    apri();
    cella("10:20", 0, "COGNOMENOME");
    copione->Messaggio("Anagrafica clienti non disponibile");
    BottoneAgenda(f, "ButtonEditaClienteF5_Pagina1")->click();
    VerificaCopione();
    EXPECT_TRUE(nullo("CODICECLIENTE", "10:20"));
    slotLibero("10:20");
}

// ---------------------------------------------------------------- F4 on page 2

TEST_F(Appuntamenti, F4DallaSecondaPagina)
{
    Sostituto torvik(inst, "libTorvik.so");
    apri();
    f->ApplicaTuttiApp(QDate::currentDate(), QDate::currentDate(), QTime(8, 0), QTime(20, 0));
    // the invoicing professional comes from the list's own row
    ASSERT_TRUE(ListaTuttiApp(f)->Locate({"CODICEPROFESSIONISTA"}, {"VERDI"}));
    // Set by hand instead of through cella, because the row was found by its professional. ROSSI
    // is the sheet selected on page 1, so a request filtered on P1 shows that the professional
    // wasn't taken from there.
    GrigliaTuttiApp(f)->setCurrentIndex(ModelloTuttiApp(f)->index(
        ListaTuttiApp(f)->RecNo() - 1, ModelloTuttiApp(f)->ColonnaPerNome("CODICEPRESTAZIONE")));
    torvik.Risposta("ECO");
    BottoneAgenda(f, "ButtonRicercheF4_Pagina2")->click();
    EXPECT_TRUE(torvik.Richiesta(0).contains("<Query>´P1´</Query>"));
    EXPECT_EQ(valore("CODICEPRESTAZIONE", "15:00", 0, 2), "ECO");

    // The refusals for series and linked rows must be the same as on page 1, though the slot now
    // comes from another query.
    cella("09:40", 0, "ORA");
    copione->Messaggio(AvvisoSerie);
    BottoneAgenda(f, "ButtonRicercheF4_Pagina2")->click();
    VerificaCopione();
    cella("11:00", 0, "ORA");
    copione->Messaggio(AvvisoCollegato);
    BottoneAgenda(f, "ButtonRicercheF4_Pagina2")->click();
    VerificaCopione();

    cella("10:40", 0, "STANZA");
    copione->Modale("RStanzeForm", [](QDialog *d) {
        auto *s = static_cast<TRStanzeForm *>(d);
        s->ComboStanza->setCurrentIndex(s->ComboStanza->findText("Palestra"));
        s->ButtonOk->click();
        return d->result();
    });
    BottoneAgenda(f, "ButtonRicercheF4_Pagina2")->click();
    VerificaCopione();
    EXPECT_EQ(valore("CODICECLIENTE", "10:40", 1), "C1");
    // The row's room has changed, so the refreshed list must look for it under room 1; searching
    // with the old room would lose the position.
    EXPECT_EQ(posizione(), "10:40/1 STANZA");
}

// ---------------------------------------------------------------- booking through the quick entry

TEST_F(Appuntamenti, LaSchedaRapidaRiposizionaSullOraScelta)
{
    apri();
    // F10 on a free time; confirmed: the list follows the time the dialog ends on
    cella("10:20", 0, "CODICECLIENTE");
    // The script replaces the whole dialog: it changes the time and returns a result without
    // saving. What is tested is how the window repositions itself, and the unchanged colours at
    // the end confirm that nothing was booked.
    copione->Modale("InsRapForm", [](QDialog *d) {
        auto *r = static_cast<TInsRapForm *>(d);
        EXPECT_EQ(r->EditOra->text(), "10:20");
        r->EditOra->setText("10:40");
        return int(mrOk);
    });
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(riga(), "10:40/0");
    // cancelled: the list stays where it was
    cella("10:20", 0, "CODICECLIENTE");
    copione->Modale("InsRapForm", [](QDialog *d) {
        static_cast<TInsRapForm *>(d)->EditOra->setText("09:00");
        return int(mrCancel);
    });
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(riga(), "10:20/0");
    EXPECT_EQ(colori(), "R,R,R,R,,G,R");
}

// ---------------------------------------------------------------- the colours picker

TEST_F(Appuntamenti, IlSelettoreDeiColori)
{
    apri();
    // A local object, so it is destroyed at the end of the test body, before TearDown resets the
    // context and counts the forms still alive.
    TColoriForm c(nullptr, contesto->CellaDataModule);
    EXPECT_EQ(c.objectName(), "ColoriForm");
    EXPECT_FALSE(c.ModalitaRitorno());
    // The rows follow the code, G, R, V, and not the description, which would put "Giro visite"
    // before "Urgenze".
    ASSERT_EQ(c.SourceColori->rowCount(), 3);
    EXPECT_EQ(c.DelegatoColori->Testo(c.SourceColori->index(0, 1)), "Giallo");
    EXPECT_EQ(c.DelegatoColori->Testo(c.SourceColori->index(1, 1)), "Rosso");
    // The colour number has red in its lowest byte, then green, then blue. So 255 is pure red, and
    // 65535, with red and green both full, is the yellow of the first row.
    EXPECT_EQ(c.DelegatoColori->Sfondo(c.SourceColori->index(1, 1)), QColor(255, 0, 0));
    EXPECT_EQ(c.SourceColori->data(c.SourceColori->index(2, 2)).toString(), "Giro visite");
    // Positions the picker on a code and switches it to return mode, the mode sceltaColore expects
    // when the agenda opens it.
    c.SettaPerRicerca("V");
    EXPECT_TRUE(c.ModalitaRitorno());
    EXPECT_EQ(Parte<IBQuery>(c, "QueryColori")->FieldByName("CODICE").AsString(), "V");
    EXPECT_EQ(c.GridColori->currentIndex().row(), 2);
    // codes are case-sensitive; an unknown code leaves the position
    c.SettaPerRicerca("v");
    EXPECT_EQ(Parte<IBQuery>(c, "QueryColori")->FieldByName("CODICE").AsString(), "V");
    // 8421376 is 128 * 65536 + 128 * 256, that is blue and green at 128 with no red. A value
    // without a name of its own, such as 1, gives an empty string.
    EXPECT_EQ(NomeColore(8421376), "Verde Mare");
    EXPECT_EQ(NomeColore(1), QString());
}
