// The agenda's links to other windows, driven from its rows as the operator
// does (popup items and keys, scripted dialogs): the x-ray register entry and
// labels, the patient's appointments, the first free appointment, the contact
// notes, the clinical-chart program's library, the patient's recall with its
// rows, the room occupancy and its round trip, and the cycle invoicing.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "FinestraAgenda.h"
#include "Installazione.h"
#include "ProprietarioContesto.h"
#include "agenda/AgendaForm.h"
#include "agenda/ApritoriAgenda.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/FtCicloForm.h"
#include "agenda/ImpStanForm.h"
#include "agenda/StAppPForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/FatturazioneAgenda.h"
#include "foundation/FinestreAgenda.h"
#include "foundation/ModelloQuery.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The text expected whenever a row is held by another connection; the x-ray entry, the client's
// number and the cycle invoicing all give it.
const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
// Read once when the program loads, so the inserted sheets and the expected dates share the same
// day.
const QDate Oggi = QDate::currentDate();

// A double click on a cell as the mouse gives it: the press that picks the cell first.
void doppioClic(QTableView *g, const QModelIndex &i)
{
    // visualRect answers in viewport coordinates, so the events go to the viewport and not to the
    // view. Callers make the cell current first, which also scrolls it into sight; a point outside
    // the visible area would hit no cell.
    const QPoint p = g->visualRect(i).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
}

// ROSSI (invoicing professional P1) has today's sheet 1 and an empty one
// tomorrow; VERDI (P2) today's sheet 2 and tomorrow's sheet 4 with a booking
// in the gym at 11:10; BIANCHI (no invoicing professional) a sheet in two
// days with a free row at 08:30.
class Collegamenti : public ConCopione {
protected:
    Installazione inst;
    std::unique_ptr<ContestoFinestra> contesto;
    // Built on the data module cell owned by contesto, so it has to be destroyed before it.
    std::unique_ptr<TAgendaForm> f;
    QString cartellaPrima;
    // Incremented before use, so the first setting a test adds gets code 701.
    int codiceTabX = 700;

    void SetUp() override
    {
        FormatiLibreria().ImpostaFormatiLibreria();
        cartellaPrima = QDir::currentPath();
        QDir::setCurrent(inst.dir.path());
        InstallaApritoriAgenda();
        for (const char *s : {
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('ROSSI', 'Dott. Rossi', 'P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('VERDI', 'Dott. Verdi', 'P2')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('BIANCHI', 'Dott. Bianchi')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'Dott. Mario Rossi')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'Dott. Ugo Neri')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('D´AMICO', 'Dott. Lia D´Amico')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) "
                 "VALUES ('P1', 'VIS', 'Visita fisiatrica')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE) VALUES ('VIS', 'Visita')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'BIANCHI ANNA')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CELLRICHIAMIEAVVISI) VALUES ('C2', 'VERDI GINO', '3401112223')",
                 "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (1, 'Ambulatorio')",
                 "INSERT INTO STANZE (CODICE, DESCRIZIONE) VALUES (2, 'Palestra')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        // Sheets come before their rows, because riga() copies the date from the sheet with INSERT
        // ... SELECT. For a sheet that does not exist it would insert nothing and raise no error.
        scheda(1, Oggi, "ROSSI");
        scheda(2, Oggi, "VERDI");
        scheda(4, Oggi.addDays(1), "VERDI");
        scheda(6, Oggi.addDays(1), "ROSSI");
        scheda(5, Oggi.addDays(2), "BIANCHI");
        // ora, stanza, prestazione, cliente, nome, note
        riga(1, "09:00", 0, "VIS", "C1", "BIANCHI ANNA", nullptr);
        // Each row of sheet 1 stands for one situation the tests need: 09:00 is complete, 09:10
        // has an x-ray mark and a client with a phone number, 09:20 is free, 09:30 has a name
        // without client code, 09:40 has no service, and 09:50 has a client code missing from
        // CLIENTI. Changing one affects several tests.
        riga(1, "09:10", 0, "RX", "C2", "VERDI GINO", "--");
        riga(1, "09:20", 0, nullptr, nullptr, nullptr, nullptr);
        riga(1, "09:30", 0, "VIS", nullptr, "PASSANTE", nullptr);
        riga(1, "09:40", 0, nullptr, "C1", "BIANCHI ANNA", nullptr);
        riga(1, "09:50", 0, "VIS", "C9", "SCONOSCIUTO", nullptr);
        riga(2, "10:00", 0, nullptr, nullptr, nullptr, nullptr);
        riga(4, "11:00", 1, nullptr, nullptr, nullptr, nullptr);
        riga(4, "11:10", 2, "VIS", "C1", "BIANCHI ANNA", nullptr);
        riga(5, "08:00", 0, "VIS", "C1", "BIANCHI ANNA", nullptr);
        riga(5, "08:30", 0, nullptr, nullptr, nullptr, nullptr);
    }

    // The hooks are cleared first: they are global and the tests' lambdas capture local variables
    // by reference, which are gone by now. The window follows, then its context.
    void TearDown() override
    {
        FatturazioneAppuntamento() = nullptr;
        RegistrazioneRadiografia() = nullptr;
        EtichetteRadiografie() = nullptr;
        InserimentoRichiamo() = nullptr;
        RegistroRichiami() = nullptr;
        f.reset();
        contesto.reset();
        // The variable belongs to the whole process and would otherwise reach the tests that run
        // later.
        qunsetenv("QUIRSA_REGISTRO");
        QDir::setCurrent(cartellaPrima);
        // Both counters must be back to zero, so a window or context that outlives its test fails
        // here. Windows that a test builds itself are locals and are already destroyed.
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(ContestiVivi(), 0);
        ConCopione::TearDown();
    }

    void scheda(int id, const QDate &data, const char *prof)
    {
        inst.SQLArchivio(QStringLiteral("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) "
                                        "VALUES (%1, '%2', '%3', 0, 10)")
                             .arg(id)
                             .arg(data.toString(Qt::ISODate), prof));
    }
    // A null pointer becomes SQL NULL. Other texts are put between quotes as they are, so a caller
    // must not pass a straight apostrophe; the names in this data use the acute accent instead.
    void riga(int scheda, const char *ora, int stanza, const char *prest, const char *cliente, const char *nome,
              const char *note)
    {
        const auto v = [](const char *t) { return t ? "'" + QString::fromUtf8(t) + "'" : QStringLiteral("NULL"); };
        inst.SQLArchivio(QStringLiteral("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, "
                                        "CODICECLIENTE, COGNOMENOME, NOTE) SELECT %1, '%2', %3, DATA, %4, %5, %6, %7 "
                                        "FROM AGETEST WHERE ID=%1")
                             .arg(scheda)
                             .arg(ora)
                             .arg(stanza)
                             .arg(v(prest), v(cliente), v(nome), v(note)));
    }
    // Texts are quoted without escaping here too. Tests add their settings before building the
    // context and the window that use them, or rebuild both afterwards.
    void impostazione(const QString &nome, const QString &valore)
    {
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                             .arg(++codiceTabX)
                             .arg(nome, valore));
    }

    void apri()
    {
        contesto = std::make_unique<ContestoFinestra>(1);
        f = std::make_unique<TAgendaForm>(nullptr, contesto->CellaDataModule);
        // as its entry opens it: the window its context was made for
        f->ProprietarioDelContesto = true;
        f->show();
        // Qt matches shortcuts such as F11 and Alt+A only in the active window, so without this
        // the simulated keys would not reach their actions.
        QApplication::setActiveWindow(f.get());
    }
    TDataModuleCuravelF *dm() { return *contesto->CellaDataModule; }
    // Modes 0 to 2 show the rows of one sheet at a time, higher ones the list of all appointments.
    // The helpers below ask again at each call, so the same test steps work on either page after a
    // change of mode.
    bool p1() { return f->Modo() <= 2; }
    QTableView *griglia() { return p1() ? GrigliaRighe(f) : GrigliaTuttiApp(f); }
    IBQuery *lista() { return p1() ? ListaRighe(f) : ListaTuttiApp(f); }
    TModelloAgenda *modello() { return p1() ? ModelloRighe(f) : ModelloTuttiApp(f); }
    // Puts the cursor on a row as the operator would. On the first page the hour alone finds the
    // row and the sheet number is ignored; the other page mixes sheets, so the sheet is needed as
    // well. A failed assertion leaves just this helper, and the test goes on.
    void cella(const QString &ora, const QString &colonna = "NOTE", int scheda = 1)
    {
        IBQuery *q = lista();
        const QTime t = QTime::fromString(ora, "hh:mm");
        ASSERT_TRUE(p1() ? q->Locate({"ORA"}, {t}) : q->Locate({"ID", "ORA"}, {scheda, t})) << ora.toStdString();
        // RecNo counts from 1 and model rows from 0.
        griglia()->setCurrentIndex(modello()->index(q->RecNo() - 1, modello()->ColonnaPerNome(colonna)));
        griglia()->setFocus();
    }
    void tasto(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(griglia(), Qt::Key(k), m); }
    QString oraCorrente() { return lista()->FieldByName("ORA").AsTime().toString("hh:mm"); }
    QString profCorrente() { return ListaSchede(f)->FieldByName("CODICEPROFESSIONISTA").AsString(); }
    // Holds a row from a second connection with an update that changes nothing, for as long as the
    // returned object lives. If the row is already held it throws std::runtime_error, so the tests
    // also use it as a probe: a call whose result is dropped at once shows whether the agenda has
    // let the row go.
    std::unique_ptr<LockEsterno> blocca(int scheda, const QString &ora, int stanza = 0)
    {
        return std::make_unique<LockEsterno>(
            inst.archivio, QStringLiteral("UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=%1 AND ORA='%2' "
                                          "AND CODICESTANZA=%3")
                               .arg(scheda)
                               .arg(ora)
                               .arg(stanza));
    }
    int conta(const QString &sql) { return ContaRighe(inst.archivio, sql); }
};

} // namespace

// ---------------------------------------------------------------- items, keys, unavailable windows

TEST_F(Collegamenti, VociEWindowsNonAncoraDisponibili)
{
    // the library installs the x-ray windows and the recall dialog when it loads: without them
    RegistrazioneRadiografia() = nullptr;
    EtichetteRadiografie() = nullptr;
    InserimentoRichiamo() = nullptr;
    apri();
    // Names are collected in menu order without the separators, so a new, moved or renamed item
    // must be reflected in the list below, while a separator may move freely.
    QStringList voci;
    for (QAction *a : ParteAgenda<QMenu>(f, "PopupMenuDettagli")->actions())
        if (!a->isSeparator())
            voci << a->objectName();
    EXPECT_EQ(voci, QStringList({"Editazioneestesa1",
                                 "Fatturazioneciclo1",
                                 "Stampaappuntamentipaziente1",
                                 "Assegnacoloreapp1",
                                 "Inserimentoappuntamento1",
                                 "RiportaRadiografia1",
                                 "Stampaetichetteradiografie1",
                                 "Impegnostanze1",
                                 "Cambiocoloreorario1",
                                 "RinumerazioneAppuntamenti1",
                                 "Cambiastanzadellinterascheda1",
                                 "RiempicomeRigaSopra1",
                                 "Liberarigadaapp1",
                                 "Segnafatturato1",
                                 "Segnapagato1",
                                 "InserisciValore1",
                                 "Trovaprimoappuntamentodisponibile1",
                                 "Inseriscinotetramitegestionecontatti1",
                                 "Consultatuttelenotedigestionecontatti1",
                                 "Eliminanotecollegateingestionecontatti1",
                                 "NascondiMostranomepaziente1",
                                 "SchedaBrimo1",
                                 "PreventiviBrimo1",
                                 "Richiami1"}));
    EXPECT_EQ(ParteAgenda<QMenu>(f, "PopupMenuTuttiApp")->actions().first(), VoceAgenda(f, "RiportaRadiografia2"));
    EXPECT_EQ(VoceAgenda(f, "Trovaprimoappuntamentodisponibile1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A));
    EXPECT_EQ(VoceAgenda(f, "RiportaRadiografia1")->shortcut(), QKeySequence(Qt::Key_F11));

    // the x-ray item answers for the row under the cursor when the menu opens
    cella("09:00");
    // The menu is not really opened; the signal is emitted by hand because the item's state is
    // worked out when the menu is about to show. The note is empty at 09:00 and holds "--" at
    // 09:10.
    emit ParteAgenda<QMenu>(f, "PopupMenuDettagli")->aboutToShow();
    EXPECT_FALSE(VoceAgenda(f, "RiportaRadiografia1")->isEnabled());
    cella("09:10");
    emit ParteAgenda<QMenu>(f, "PopupMenuDettagli")->aboutToShow();
    EXPECT_TRUE(VoceAgenda(f, "RiportaRadiografia1")->isEnabled());

    // windows of later areas: said, nothing written, the row left free
    cella("09:10");
    // The expected dialog is queued before the key press: a modal dialog opens and must be
    // answered while the key is still being handled, before the next statement runs.
    copione->Messaggio("Registro radiografie non disponibile");
    tasto(Qt::Key_F11);
    VerificaCopione();
    // The probe would throw if the refused entry had kept the row locked.
    EXPECT_NO_THROW(blocca(1, "09:10"));
    copione->Messaggio("Stampa etichette radiografie non disponibile");
    tasto(Qt::Key_F12);
    VerificaCopione();
    cella("09:00");
    copione->Messaggio("Inserimento richiamo non disponibile");
    VoceAgenda(f, "Richiami1")->trigger();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM RICHIAMI"), 0);
    // C1 has no number at the start, so a NULL here shows that the missing dialog was noticed
    // before the client was touched.
    EXPECT_TRUE(LeggiValore(inst.archivio, "SELECT CELLRICHIAMIEAVVISI FROM CLIENTI WHERE CODICE='C1'").isNull());
    for (QAction *a : {VoceAgenda(f, "Inseriscinotetramitegestionecontatti1"),
                       VoceAgenda(f, "Consultatuttelenotedigestionecontatti1"),
                       VoceAgenda(f, "Eliminanotecollegateingestionecontatti1")}) {
        copione->Messaggio("Da implementare");
        a->trigger();
    }
}

// Follows the x-ray entry's lock from start to end: the agenda takes the row, the entry finds it
// held and releases it to write, and afterwards another user can take it. The hook counts its
// calls, which shows that refused rows never get there.
TEST_F(Collegamenti, RadiografiaConLaRigaTenutaEdEtichetteDelGiorno)
{
    struct {
        QString id, ora, stanza;
        int volte = 0;
    } chiesta;
    // Decides both whether the entry writes "##" and what it returns. The lambda reads it by
    // reference, so changing it later in the test alters the next call.
    bool registra = true;
    RegistrazioneRadiografia() = [&](QWidget *, TDataModuleCuravelF **d, const QString &id, const QString &ora,
                                     const QString &stanza) {
        // The old count is read before the assignment replaces the whole structure, so it survives
        // and grows by one.
        chiesta = {id, ora, stanza, chiesta.volte + 1};
        // the slot is the operator's while the entry is open; the entry lets go to write
        EXPECT_THROW(blocca(1, "09:10"), std::runtime_error);
        (*d)->RilasciaLock(Blocco::AgeRig);
        if (registra)
            inst.SQLArchivio("UPDATE AGERIG SET NOTE='##' WHERE IDSCHEDA=1 AND ORA='09:10'");
        return registra;
    };
    QDate giornoEtichette;
    EtichetteRadiografie() = [&](QWidget *, TDataModuleCuravelF **, const QDate &g) { giornoEtichette = g; };
    apri();
    cella("09:10");
    tasto(Qt::Key_F11);
    EXPECT_EQ(chiesta.volte, 1);
    EXPECT_EQ(chiesta.id, "1");
    EXPECT_EQ(chiesta.ora, "09:10");
    EXPECT_EQ(chiesta.stanza, "0");
    EXPECT_EQ(oraCorrente(), "09:10"); // reopened on the row
    // The new mark was written outside the agenda's list, so seeing it here means the list was
    // read again after the entry returned true.
    EXPECT_EQ(lista()->FieldByName("NOTE").AsString(), "##");
    EXPECT_NO_THROW(blocca(1, "09:10"));
    // guards, and a row held elsewhere never reaches the entry
    cella("09:20");
    copione->Messaggio("La riga non contiene un'appuntamento");
    tasto(Qt::Key_F11);
    VerificaCopione();
    {
        // The second connection holds the row until the end of this block; the steps after it need
        // the row free again.
        auto altro = blocca(1, "09:10");
        cella("09:10");
        copione->Messaggio(AvvisoRecord);
        tasto(Qt::Key_F11);
        VerificaCopione();
    }
    // Still one call: neither the free row nor the held one got as far as the entry.
    EXPECT_EQ(chiesta.volte, 1);
    // page 2 the same; an entry cancelled leaves the list as it was
    registra = false;
    f->ApplicaTuttiApp(Oggi, Oggi, QTime(8, 0), QTime(20, 0));
    // On this page the sheet number matters, since the sheets of ROSSI and VERDI for today are
    // listed together.
    cella("09:10", "NOTE", 1);
    tasto(Qt::Key_F11);
    EXPECT_EQ(chiesta.volte, 2);
    EXPECT_NO_THROW(blocca(1, "09:10"));

    f->ApplicaData(Oggi.addDays(1));
    griglia()->setFocus(); // no row needed: the day is enough
    tasto(Qt::Key_F12);
    EXPECT_EQ(giornoEtichette, Oggi.addDays(1));
}

// ---------------------------------------------------------------- patient's appointments, first free slot

TEST_F(Collegamenti, AppuntamentiDelPazienteEPrimoLibero)
{
    apri();
    cella("09:00");
    // The handler runs while the dialog is open, and what it returns becomes the dialog's result.
    // Cancelling here ends the step once the proposed client and dates have been read.
    copione->Modale("StAppPForm", [](QDialog *d) {
        auto *s = static_cast<TStAppPForm *>(d);
        EXPECT_EQ(s->EditCodiceCliente->text(), "C1");
        EXPECT_EQ(s->EditDataIniziale->date(), Oggi);
        EXPECT_EQ(s->EditDataFinale->date(), Oggi);
        return int(mrCancel);
    });
    tasto(Qt::Key_F2);
    VerificaCopione();

    // Runs one whole search: answers the options dialog with a professional and a result, queues
    // the closing message if one is expected, presses Alt+A and checks that the script was used
    // up. The order of the queue is the order in which the dialogs appear.
    const auto cerca = [this](const QString &prof, int esito = mrOk, const QString &messaggio = {}) {
        copione->Modale("OpzRicAppForm", [prof, esito](QDialog *d) {
            static_cast<TOpzRicAppForm *>(d)->EditProfessionista->setText(prof);
            return esito;
        });
        if (!messaggio.isEmpty())
            copione->Messaggio(messaggio);
        tasto(Qt::Key_A, Qt::AltModifier);
        VerificaCopione();
    };
    // the current sheet's own professional and day: only the cursor moves
    cella("09:00");
    cerca("ROSSI");
    EXPECT_EQ(f->Modo(), 0);
    // 09:00 and 09:10 are taken, so 09:20 is the first row of sheet 1 without an appointment.
    EXPECT_EQ(oraCorrente(), "09:20");
    // cancelled: nothing
    cella("09:00");
    cerca("ROSSI", mrCancel);
    EXPECT_EQ(oraCorrente(), "09:00");
    // another professional and day: that professional alone on that day
    cerca("BIANCHI");
    // The search had to leave ROSSI's sheet, so the mode changes and the list of professionals is
    // narrowed to one, kept with its quotes. On sheet 5 the 08:00 row is taken and 08:30 is free.
    EXPECT_EQ(f->Modo(), 2);
    EXPECT_EQ(f->ListaProfessionisti(), QStringList{"'BIANCHI'"});
    EXPECT_EQ(f->DataCorrente(), Oggi.addDays(2));
    EXPECT_EQ(profCorrente(), "BIANCHI");
    EXPECT_EQ(oraCorrente(), "08:30");
    // nothing free from the first date on
    inst.SQLArchivio("UPDATE AGERIG SET COGNOMENOME='OCCUPATO' WHERE IDSCHEDA=5 AND ORA='08:30'");
    // The update above filled in just the name, with no client or service, and that is enough for
    // the slot to count as taken.
    cerca("BIANCHI", mrOk, "Nessun appuntamento trovato");
}

// ---------------------------------------------------------------- clinical-chart program

TEST_F(Collegamenti, SchedaEPreventiviBrimoCaricanoELiberanoLaLibreria)
{
    const QString registro = inst.dir.path() + "/quirsa.log";
    // The library learns from this variable where to write its log, so it is set before anything
    // can load it.
    qputenv("QUIRSA_REGISTRO", QFile::encodeName(registro));
    const QString libreria = inst.host + "libQuirsa.so";
    // Returns the lines written since the previous call, because it deletes the log after reading
    // it. A missing file gives an empty list, which is how the tests see that the library was not
    // loaded.
    const auto righe = [&] {
        QFile file(registro);
        QStringList r;
        if (file.open(QIODevice::ReadOnly))
            r = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        file.remove();
        return r;
    };
    const auto installa = [&](const char *origine) {
        // QFile::copy refuses to overwrite, so the library of the previous step has to be removed
        // first.
        QFile::remove(libreria);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(origine), libreria));
    };
    const QString cartella = inst.dir.path() + "/brimo/";

    apri();
    cella("09:00");
    // the link off, then a folder that does not exist: the library is never loaded
    installa(QUIRSA_PROVA);
    copione->Messaggio("Il collegamento con il Brimo non è attivo: abilitarlo in Impostazioni varie");
    VoceAgenda(f, "SchedaBrimo1")->trigger();
    VerificaCopione();
    // The window and its context are built again after the settings are added, the window going
    // first because it uses the context.
    f.reset();
    contesto.reset();
    impostazione("AttivaBrimo", "1");
    impostazione("DirectoryBrimo", cartella);
    apri();
    cella("09:00");
    copione->Messaggio(
        "Collegamento con il Brimo non valido: controllare il percorso degli archivi in Impostazioni varie");
    VoceAgenda(f, "PreventiviBrimo1")->trigger();
    VerificaCopione();
    EXPECT_TRUE(righe().isEmpty());
    // The folder is created while the window stays open, and the next item works: the path is
    // checked at each call and not once at opening.
    QDir().mkpath(cartella);

    // the chart and the estimates with the user and the client, freed after the call
    VoceAgenda(f, "SchedaBrimo1")->trigger();
    EXPECT_EQ(righe(), QStringList({"carica", "ShowGestPresPazienteFormD 1 C1", "libera"}));
    VoceAgenda(f, "PreventiviBrimo1")->trigger();
    EXPECT_EQ(righe(), QStringList({"carica", "ShowCommessPazienteFormD 1 C1", "libera"}));
    // With RTLD_NOLOAD dlopen loads nothing and returns a handle only if the library is still in
    // memory, so a null pointer proves that it was really freed.
    EXPECT_EQ(dlopen(QFile::encodeName(libreria).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);

    // a call that fails: its message, the library freed all the same
    inst.SQLArchivio("UPDATE AGERIG SET CODICECLIENTE='GUASTO' WHERE IDSCHEDA=1 AND ORA='09:00'");
    // The client code was changed directly in the archive; the agenda's list must be read again
    // before the row carries it.
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->click();
    cella("09:00");
    // The fixed text is followed by the reason given for the failure, after two carriage returns.
    copione->Messaggio("Errore nell'accesso alla DLL esterna per i preventivi Brimo\r\rscheda illeggibile");
    VoceAgenda(f, "PreventiviBrimo1")->trigger();
    VerificaCopione();
    EXPECT_EQ(righe(), QStringList({"carica", "ShowCommessPazienteFormD 1 GUASTO", "libera"}));

    // guards on the row
    cella("09:30");
    copione->Messaggio("Nessun paziente collegato all'appuntamento selezionato");
    VoceAgenda(f, "SchedaBrimo1")->trigger();
    VerificaCopione();
    // No sheet exists ten days ahead, so there is no current row at all, unlike the row without a
    // client just above.
    f->ApplicaData(Oggi.addDays(10));
    copione->Messaggio("Nessun appuntamento selezionato");
    VoceAgenda(f, "SchedaBrimo1")->trigger();
    VerificaCopione();
    f->ApplicaData(Oggi);
    cella("09:10");

    // a library without the entries is freed too; a missing one is said
    installa(QUIRSA_SENZA_VOCI);
    copione->Messaggio("Non trovata funzione ShowGestPresPazienteFormD nel file libQuirsa.so");
    VoceAgenda(f, "SchedaBrimo1")->trigger();
    copione->Messaggio("Non trovata funzione ShowCommessPazienteFormD nel file libQuirsa.so");
    VoceAgenda(f, "PreventiviBrimo1")->trigger();
    VerificaCopione();
    // Two items were tried and the log is read once, so it holds two loads and two releases with
    // no call between them.
    EXPECT_EQ(righe(), QStringList({"carica", "libera", "carica", "libera"}));
    QFile::remove(libreria);
    copione->Messaggio("Non trovato il file libQuirsa.so");
    VoceAgenda(f, "SchedaBrimo1")->trigger();
    VerificaCopione();
    EXPECT_TRUE(righe().isEmpty());
}

// ---------------------------------------------------------------- the patient's recall

TEST_F(Collegamenti, RichiamoScrittoNelClienteENeiRichiami)
{
    DatiRichiamo visti;
    RispostaRichiamo risposta{3, "+39 333 1234567", "Controllo dell'anno"};
    InserimentoRichiamo() = [&](QWidget *, TDataModuleCuravelF **, const DatiRichiamo &d, RispostaRichiamo &r) {
        visti = d;
        r = risposta;
        return true;
    };
    int registro = 0;
    RegistroRichiami() = [&](QWidget *, TDataModuleCuravelF **, int id) { registro = id; };
    // the professional's name is read under the sheet's agenda professional code
    inst.SQLArchivio("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('ROSSI', 'Dott. Mario Rossi')");
    // the columns written besides the key, as texts
    const auto richiamo = [&](int id) {
        QStringList r;
        for (const QVariant &v :
             LeggiRighe(inst.archivio,
                        QStringLiteral("SELECT DATACREAZIONE,DATARICHIAMO,TIPOINVIO,CODICECLIENTE,NOMECLIENTE,"
                                       "CODICEPROFESSIONISTA,NOMEPROFESSIONISTA,CODICEPRESTAZIONE,NOMEPRESTAZIONE,"
                                       "STATUS,TESTOSUGGERITO,NUMCELL FROM RICHIAMI WHERE ID=%1")
                            .arg(id))
                 .value(0))
            r << (v.isNull()                       ? QStringLiteral("NULL")
                  : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                   : v.toString());
        // NULL is spelled out in the list, so a column left without a value cannot pass for one
        // holding an empty text.
        return r;
    };
    const auto cellulare = [&](const char *c) {
        return LeggiValore(inst.archivio,
                           QStringLiteral("SELECT CELLRICHIAMIEAVVISI FROM CLIENTI WHERE CODICE='%1'").arg(c));
    };
    apri();

    // a client without a number: the typed one goes to the client and the recall
    cella("09:00");
    VoceAgenda(f, "Richiami1")->trigger();
    EXPECT_EQ(visti.paziente, "BIANCHI ANNA");
    EXPECT_EQ(visti.medico, "ROSSI");
    // The description comes from the price list of P1, the invoicing professional linked to ROSSI.
    // The standard list has just "Visita" for the same service.
    EXPECT_EQ(visti.descrizioneVisita, "Visita fisiatrica");
    EXPECT_TRUE(visti.cellulareModificabile);
    EXPECT_EQ(cellulare("C1").toString(), "+39 333 1234567");
    ASSERT_GT(registro, 0);
    // The recall falls three months after the sheet's day, as answered. The straight apostrophe
    // typed in the text is stored as an acute accent, and the name comes from the PROFESS row
    // added under the code ROSSI.
    EXPECT_EQ(richiamo(registro),
              QStringList({Oggi.toString(Qt::ISODate), Oggi.addMonths(3).toString(Qt::ISODate), "SMS", "C1",
                           "BIANCHI ANNA", "ROSSI", "Dott. Mario Rossi", "VIS", "Visita fisiatrica", "DA SEGNALARE",
                           QString::fromUtf8("Controllo dell´anno"), "+39 333 1234567"}));
    const int primo = registro;

    // a client with a number: read only, the client left as it was
    cella("09:10");
    // A number the dialog should not have changed: C2 already has one, so this answer must be
    // ignored.
    risposta.cellulare = "999";
    VoceAgenda(f, "Richiami1")->trigger();
    EXPECT_FALSE(visti.cellulareModificabile);
    EXPECT_EQ(visti.cellulare, "3401112223");
    // Numbers are given out one after the other; a later test relies on this to provoke a
    // collision.
    EXPECT_EQ(registro, primo + 1);
    EXPECT_EQ(richiamo(registro).value(11), "3401112223");
    EXPECT_EQ(cellulare("C2").toString(), "3401112223");

    // a sheet without invoicing professional: the standard description, no professional's name
    f->ApplicaData(Oggi.addDays(2));
    cella("08:00");
    risposta.mesi = 1;
    VoceAgenda(f, "Richiami1")->trigger();
    // BIANCHI has no linked invoicing professional, so no price list applies and the description
    // falls back to the standard one. PROFESS has no row under that code either, hence the NULL in
    // place of the name.
    EXPECT_EQ(visti.descrizioneVisita, "Visita");
    EXPECT_EQ(richiamo(registro).value(6), "NULL");
}

// The recall date is counted in months from the day of the sheet, not from today. When the target
// month is shorter the day moves back to its last one: 31 January plus one month is 28 February in
// 2025 and 29 February in 2024.
TEST_F(Collegamenti, DataDelRichiamoSempreValida)
{
    RispostaRichiamo risposta{0, QString(), "x"};
    InserimentoRichiamo() = [&](QWidget *, TDataModuleCuravelF **, const DatiRichiamo &, RispostaRichiamo &r) {
        r = risposta;
        return true;
    };
    int id = 0;
    RegistroRichiami() = [&](QWidget *, TDataModuleCuravelF **, int n) { id = n; };
    // With a number already on the client the empty one in the answer is not used, so the number
    // check cannot stop these recalls.
    inst.SQLArchivio("UPDATE CLIENTI SET CELLRICHIAMIEAVVISI='3331234567' WHERE CODICE='C1'");
    // Besides the short months, the cases cross the end of a year, go beyond two years (15 March
    // 2025 plus 25 months is 15 April 2027) and leave the date alone for zero months.
    const struct {
        QDate giorno;
        int mesi;
        QDate attesa;
    } casi[] = {
        {QDate(2025, 11, 15), 3, QDate(2026, 2, 15)}, {QDate(2025, 10, 15), 12, QDate(2026, 10, 15)},
        {QDate(2025, 1, 31), 1, QDate(2025, 2, 28)},  {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)},
        {QDate(2025, 8, 31), 1, QDate(2025, 9, 30)},  {QDate(2025, 3, 15), 25, QDate(2027, 4, 15)},
        {QDate(2025, 4, 15), 0, QDate(2025, 4, 15)},
    };
    // Incremented before use, so these sheets take the numbers from 11 on, clear of 1 to 6 used by
    // the fixture.
    int n = 10;
    for (const auto &c : casi) {
        scheda(++n, c.giorno, "ROSSI");
        riga(n, "10:00", 0, "VIS", "C1", "BIANCHI ANNA", nullptr);
    }
    apri();
    for (const auto &c : casi) {
        SCOPED_TRACE(c.giorno.toString(Qt::ISODate).toStdString() + " + " + std::to_string(c.mesi));
        f->ApplicaData(c.giorno);
        cella("10:00");
        risposta.mesi = c.mesi;
        VoceAgenda(f, "Richiami1")->trigger();
        EXPECT_EQ(LeggiValore(inst.archivio, QStringLiteral("SELECT DATARICHIAMO FROM RICHIAMI WHERE ID=%1").arg(id))
                      .toDate(),
                  c.attesa);
    }
}

// Separates three kinds of failure: an invalid number stops everything, a client held elsewhere
// costs only the update of the client, and a recall that cannot be written keeps the register
// closed.
TEST_F(Collegamenti, CellulareNonValidoOClienteTenutoAltrove)
{
    RispostaRichiamo risposta{1, QString(), "x"};
    int chiesto = 0;
    InserimentoRichiamo() = [&](QWidget *, TDataModuleCuravelF **, const DatiRichiamo &, RispostaRichiamo &r) {
        ++chiesto;
        r = risposta;
        return true;
    };
    int registro = 0;
    RegistroRichiami() = [&](QWidget *, TDataModuleCuravelF **, int id) { registro = id; };
    apri();
    cella("09:00");
    // Each number breaks one rule: a letter, a character that is no separator, too few digits, too
    // many, a plus sign in the middle, two plus signs. Blanks, slashes, dots and hyphens are
    // accepted, as the numbers used further on show.
    for (const char *numero :
         {"333 12a4567", "333#1234567", "12345", "3331234567890123", "333+1234567", "++393331234"}) {
        SCOPED_TRACE(numero);
        risposta.cellulare = numero;
        copione->MessaggioCon("Numero di cellulare non valido");
        VoceAgenda(f, "Richiami1")->trigger();
        VerificaCopione();
    }
    EXPECT_EQ(conta("SELECT * FROM RICHIAMI"), 0);
    EXPECT_TRUE(LeggiValore(inst.archivio, "SELECT CELLRICHIAMIEAVVISI FROM CLIENTI WHERE CODICE='C1'").isNull());
    EXPECT_EQ(registro, 0);

    // a client another user holds keeps its number; the recall is written all the same
    {
        // The client is held just for this block, while the number "333/123.45-67" is valid and
        // would normally be saved on it.
        LockEsterno altro(inst.archivio, "UPDATE CLIENTI SET CODICE=CODICE WHERE CODICE='C1'");
        risposta.cellulare = "333/123.45-67";
        copione->Messaggio(AvvisoRecord);
        VoceAgenda(f, "Richiami1")->trigger();
        VerificaCopione();
    }
    // The two results part here: the client still has no number, while the recall carries the
    // typed one.
    EXPECT_TRUE(LeggiValore(inst.archivio, "SELECT CELLRICHIAMIEAVVISI FROM CLIENTI WHERE CODICE='C1'").isNull());
    EXPECT_EQ(
        LeggiValore(inst.archivio, QStringLiteral("SELECT NUMCELL FROM RICHIAMI WHERE ID=%1").arg(registro)).toString(),
        "333/123.45-67");

    // a recall that cannot be written: said, the register not opened
    inst.SQLArchivio(QStringLiteral("INSERT INTO RICHIAMI (ID) VALUES (%1)").arg(registro + 1));
    // The row inserted just above already occupies the next number, so writing the recall fails on
    // its key.
    const int prima = registro;
    risposta.cellulare = "+39 3331234567";
    copione->Messaggio("Errore interno durante l'inserimento del richiamo");
    VoceAgenda(f, "Richiami1")->trigger();
    VerificaCopione();
    EXPECT_EQ(registro, prima);
    EXPECT_TRUE(QFile::exists(inst.dir.path() + "/Errore.sql"));

    // guards: nothing asked, nothing written
    const std::pair<const char *, const char *> guardie[] = {
        {"09:30", "Nessun paziente associato all'appuntamento"},
        {"09:40", "Nessuna prestazione associata all'appuntamento"},
        {"09:50", "Paziente inesistente"},
    };
    // Recalls exist by now, so the guards are checked against this count and not against zero.
    const int righe = conta("SELECT * FROM RICHIAMI");
    // At 09:30 there is a name but no client code, at 09:40 a client but no service, and at 09:50
    // the code C9, which CLIENTI does not have.
    for (const auto &[ora, messaggio] : guardie) {
        cella(ora);
        copione->Messaggio(messaggio);
        VoceAgenda(f, "Richiami1")->trigger();
        VerificaCopione();
    }
    f->ApplicaData(Oggi.addDays(10));
    copione->Messaggio("Selezionare una giornata");
    VoceAgenda(f, "Richiami1")->trigger();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM RICHIAMI"), righe);
    // Six invalid numbers, the held client and the failed write make eight. The guards add none,
    // so they act before the dialog opens, whereas the number is checked after it.
    EXPECT_EQ(chiesto, 8);
}

// ---------------------------------------------------------------- room occupancy

TEST_F(Collegamenti, ImpegnoStanzeDelGiorno)
{
    const QDate giorno(2025, 3, 10);
    scheda(10, giorno, "ROSSI");
    scheda(11, giorno, "VERDI");
    // The first three rows fall in the same half hour of room 1, from two sheets, and the fourth
    // in the next one. Room 2 gets just rows that must not show, and the last row is in room 9,
    // which STANZE does not have.
    riga(10, "09:00", 1, "VIS", "C1", "BIANCHI ANNA", nullptr);
    riga(10, "09:20", 1, "VIS", "C2", "VERDI GINO", nullptr);
    riga(11, "09:10", 1, "VIS", "C2", "VERDI GINO", nullptr);
    riga(10, "09:30", 1, "FERIE", nullptr, nullptr, nullptr);
    riga(10, "10:00", 2, nullptr, "C1", "BIANCHI ANNA", nullptr);
    riga(10, "20:00", 2, "VIS", "C1", "BIANCHI ANNA", nullptr);
    riga(10, "07:00", 2, "VIS", "C1", "BIANCHI ANNA", nullptr);
    riga(10, "12:00", 9, "VIS", "C1", "BIANCHI ANNA", nullptr);
    contesto = std::make_unique<ContestoFinestra>(1);
    TImpStanForm w(nullptr, contesto->CellaDataModule, giorno);
    w.show();
    TTabImpegno *t = w.TabImpegno;
    // Two leading columns, one hidden and one with the room's name, then a column for each half
    // hour from 08:00 to 20:00 with both ends included: 24 intervals plus one.
    ASSERT_EQ(t->columnCount(), 2 + 25);
    EXPECT_EQ(t->Campi().value(2), "0800");
    EXPECT_EQ(t->Campi().last(), "2000");
    QStringList titoli;
    for (int c = 2; c < t->columnCount(); ++c)
        titoli << t->headerData(c, Qt::Horizontal).toString();
    // Full hours have a title and half hours a blank.
    EXPECT_EQ(titoli.mid(0, 4), QStringList({"08", " ", "09", " "}));
    EXPECT_EQ(titoli.last(), "20");
    EXPECT_TRUE(w.GridImpegno->isColumnHidden(0));
    EXPECT_EQ(w.LabelGiorno->text(), "10/03/2025");
    // rooms by name; what each half hour holds
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->Valore(0, 1), "Ambulatorio");
    const auto segnate = [&](int r) {
        QStringList s;
        for (int c = 2; c < t->columnCount(); ++c)
            if (t->Valore(r, c) == "1")
                s << t->Campi().value(c);
        return s;
    };
    // 09:00, 09:10 and 09:20 fill a single cell. The 09:30 row has a service and no name and still
    // counts as occupied.
    EXPECT_EQ(segnate(0), QStringList({"0900", "0930"}));
    EXPECT_TRUE(segnate(1).isEmpty()); // a name without service, the end time, before the start
    EXPECT_EQ(t->data(t->index(0, t->ColonnaPerNome("0900")), Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));

    // a double click on a booked cell: the first appointment of that half hour
    const auto clicCella = [&](int r, const QString &campo) {
        const QModelIndex i = t->index(r, t->ColonnaPerNome(campo));
        w.GridImpegno->setCurrentIndex(i);
        doppioClic(w.GridImpegno, i);
    };
    // On an empty cell the double click must do nothing: the window stays open and no choice is
    // recorded.
    clicCella(1, "1000");
    EXPECT_NE(w.result(), int(mrOk));
    EXPECT_TRUE(w.isVisible());
    clicCella(0, "0900");
    EXPECT_EQ(w.result(), int(mrOk));
    // The cell holds 09:00 and 09:20 of ROSSI and 09:10 of VERDI; the earliest one decides the
    // professional and the time.
    EXPECT_EQ(w.CodiceProfessionista, "ROSSI");
    EXPECT_EQ(w.Ora, QTime(9, 0));

    // another day without sheets; the working day of the settings
    w.ButtonGiornoSucc->click();
    EXPECT_EQ(w.Giorno, giorno.addDays(1));
    EXPECT_TRUE(segnate(0).isEmpty());
    // The rooms are listed even on a day without appointments.
    EXPECT_EQ(t->rowCount(), 2);
}

// Goes from the agenda to the room window and back: the chosen cell must bring the agenda to the
// day, professional and row of that appointment.
TEST_F(Collegamenti, ImpegnoStanzeRitornaAllAgenda)
{
    apri();
    cella("09:00");
    copione->Modale("ImpStanForm", [](QDialog *d) {
        auto *w = static_cast<TImpStanForm *>(d);
        // Shown explicitly inside the handler, because the double click below needs a grid that is
        // laid out on screen.
        w->show();
        EXPECT_EQ(w->Giorno, Oggi);
        w->ButtonGiornoSucc->click();
        TTabImpegno *t = w->TabImpegno;
        // Rows are sorted by room name, so the row is looked up from the room code and not
        // assumed.
        const QModelIndex i = t->index(t->RigaStanza(2), t->ColonnaPerNome("1100"));
        EXPECT_EQ(t->Valore(i.row(), i.column()), "1");
        w->GridImpegno->setCurrentIndex(i);
        doppioClic(w->GridImpegno, i);
        // The double click has already closed the window with its result, which is passed on as
        // the outcome of the modal call.
        return w->result();
    });
    VoceAgenda(f, "Impegnostanze1")->trigger();
    VerificaCopione();
    // Tomorrow has sheets of both ROSSI and VERDI, and VERDI's has an earlier row at 11:00 in
    // another room. Landing on 11:10 shows that professional and time were both used.
    EXPECT_EQ(f->Modo(), 0);
    EXPECT_EQ(f->DataCorrente(), Oggi.addDays(1));
    EXPECT_EQ(profCorrente(), "VERDI");
    EXPECT_EQ(oraCorrente(), "11:10");

    // closed without choosing: the agenda stays where it was
    copione->Modale("ImpStanForm", [](QDialog *d) {
        static_cast<TImpStanForm *>(d)->ButtonChiudi->click();
        return d->result();
    });
    VoceAgenda(f, "Impegnostanze1")->trigger();
    VerificaCopione();
    EXPECT_EQ(f->DataCorrente(), Oggi.addDays(1));
}

TEST_F(Collegamenti, OrarioDiLavoroDalleImpostazioni)
{
    impostazione("OraInizioDefault", "07:30");
    impostazione("OraFineDefault", "pomeriggio"); // not a time: 20:00
    contesto = std::make_unique<ContestoFinestra>(1);
    TImpStanForm w(nullptr, contesto->CellaDataModule, Oggi);
    // The day starts on a half hour, so the first column has a blank title and the hour 08 appears
    // on the second.
    EXPECT_EQ(w.TabImpegno->Campi().value(2), "0730");
    EXPECT_EQ(w.TabImpegno->headerData(2, Qt::Horizontal).toString(), " ");
    EXPECT_EQ(w.TabImpegno->headerData(3, Qt::Horizontal).toString(), "08");
    EXPECT_EQ(w.TabImpegno->Campi().last(), "2000");
}

// ---------------------------------------------------------------- cycle invoicing

namespace {

// Client C5 has five appointments of ROSSI not yet invoiced, one a day from
// 5 May 2025 at 10:00, and one already invoiced after them.
class Ciclo : public Collegamenti {
protected:
    const QDate inizio{2025, 5, 5};
    // Requests in the order they arrived; the tests read from it both which appointments were
    // invoiced and in what sequence.
    std::vector<RichiestaFatturaAppuntamento> chiamate;
    // Position, counted from 1, of the call that is to fail; with 0 none does, as the list already
    // has one element when it is compared.
    int fallisceAlla = 0;
    int bloccataAlla = 0;

    void SetUp() override
    {
        Collegamenti::SetUp();
        inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C5', 'CICLO CARLA')");
        // Sheets 20 to 26 take one day each. The last two already carry "++", which leaves 20 to
        // 24 to be invoiced.
        for (int i = 0; i < 7; ++i) {
            scheda(20 + i, inizio.addDays(i), "ROSSI");
            riga(20 + i, "10:00", 0, "VIS", "C5", "CICLO CARLA", i >= 5 ? "++" : nullptr);
        }
        // the invoicing as the documents area does it, scripted: the slot is
        // held for it, it lets go and writes the mark on the window's transaction
        FatturazioneAppuntamento() = [this](TDataModuleCuravelF *d, const RichiestaFatturaAppuntamento &r,
                                            EsitoFatturaAppuntamento &e) {
            chiamate.push_back(r);
            // The cycle must have locked this very row before asking for the invoice, so a second
            // connection is refused here.
            EXPECT_THROW(blocca(r.idScheda.toInt(), r.ora, r.codiceStanza.toInt()), std::runtime_error)
                << r.idScheda.toStdString();
            // A failure returns with the lock still held, so letting the row go is up to the
            // caller; a test probes for that afterwards.
            if (int(chiamate.size()) == fallisceAlla)
                return false;
            d->RilasciaLock(Blocco::AgeRig);
            // The lock is released first, then the mark is written through the window's own
            // connection and transaction.
            TTabXForm *tx = *d->RifTabX;
            IBQuery q(nullptr, tx->IBDatabase1(), tx->IBTransaction1());
            // In SQL joining NULL to a text gives NULL, and these notes start as NULL: without
            // COALESCE the mark would be lost.
            q.SQL = {"UPDATE AGERIG SET NOTE=COALESCE(NOTE,'')||'++' WHERE IDSCHEDA=:ID AND ORA=:ORA "
                     "AND CODICESTANZA=:STANZA"};
            q.SetParam("ID", r.idScheda.toInt());
            q.SetParam("ORA", QTime::fromString(r.ora, "hh:mm"));
            q.SetParam("STANZA", r.codiceStanza.toInt());
            q.ExecSQL();
            // The commit makes the mark visible to other connections while the transaction stays
            // open for the window that is still using it.
            Propria(tx->IBTransaction1())->CommitRetaining();
            e.idDocumento = QString::number(chiamate.size());
            return true;
        };
    }

    // The context is made once and shared by the windows of a test. The returned window uses it,
    // so it must be destroyed before the fixture drops the context.
    std::unique_ptr<TFtCicloForm> apriCiclo(const QString &cliente = "C5")
    {
        if (!contesto)
            contesto = std::make_unique<ContestoFinestra>(1);
        auto w = std::make_unique<TFtCicloForm>(nullptr, contesto->CellaDataModule, inizio, cliente);
        w->show();
        return w;
    }
    // Turns the preview into texts, one for each row: the date from column 1, with an asterisk if
    // the row is selected. Order and selection are thus compared together.
    static QStringList elenco(TFtCicloForm *w)
    {
        QStringList r;
        for (int i = 0; i < w->SourceAnteprima->rowCount(); ++i)
            r << w->SourceAnteprima->data(w->SourceAnteprima->index(i, 1)).toString() + (w->Selezionata(i) ? "*" : "");
        return r;
    }
    // Builds the expected counterpart of elenco() from day offsets, with each row selected: 0 is
    // the first day of the cycle and 4 the last one to invoice.
    QStringList giorni(std::initializer_list<int> dal)
    {
        QStringList r;
        for (int d : dal)
            r << FormatiLibreria().DateToStr(inizio.addDays(d)) + "*";
        return r;
    }
    QStringList fatturate()
    {
        QStringList r;
        for (const auto &c : chiamate)
            r << c.idScheda;
        return r;
    }
    // Counts the two rows marked from the start as well, so a complete run gives 7 and one stopped
    // after two invoices gives 4.
    int segnate() { return conta("SELECT * FROM AGERIG WHERE CODICECLIENTE='C5' AND NOTE CONTAINING '++'"); }
};

} // namespace

// Appointments invoiced by a unit of its own after the caller's snapshot
// began: the dates and the professional are proposed as committed now.
TEST_F(Ciclo, DateProposteComeOra)
{
    contesto = std::make_unique<ContestoFinestra>(1);
    TTabXForm *tx = (*contesto->CellaDataModule)->TabX();
    // Running a query starts the window's transaction, which keeps its view of the data even after
    // the query is closed. The update that follows is committed from outside, later than that
    // view.
    IBQuery prima(nullptr, tx->IBDatabase1(), tx->IBTransaction1());
    prima.SQL = {"SELECT COUNT(*) FROM AGERIG"};
    prima.Open();
    prima.Close();
    inst.SQLArchivio("UPDATE AGERIG SET NOTE='++' WHERE CODICECLIENTE='C5' AND IDSCHEDA IN (23, 24)");
    const auto w = apriCiclo();
    // Sheets 23 and 24 are marked by now, so the last day to invoice is that of sheet 22. A
    // proposal read from the old view would give the fourth day after the start.
    EXPECT_EQ(w->EditDataFine->date(), inizio.addDays(2));
    EXPECT_EQ(w->EditCodiceProfessionista->text(), "P1");
}

TEST_F(Ciclo, CinqueAppuntamentiFatturatiDallAgenda)
{
    apri();
    f->ApplicaData(inizio);
    cella("10:00");
    // The whole run takes place inside this handler, while the agenda waits for the dialog. The
    // two messages are queued here because they open on top of it.
    copione->Modale("FtCicloForm", [this](QDialog *d) {
        auto *w = static_cast<TFtCicloForm *>(d);
        EXPECT_EQ(w->windowTitle(), "FtCicloForm");
        EXPECT_EQ(w->EditDataInizio->date(), inizio);
        EXPECT_EQ(w->EditDataFine->date(), inizio.addDays(4));
        EXPECT_EQ(w->EditCodiceProfessionista->text(), "P1");
        EXPECT_EQ(elenco(w), giorni({0, 1, 2, 3, 4}));
        EXPECT_TRUE(w->GridAnteprima->isColumnHidden(w->SourceAnteprima->ColonnaPerNome("CODICESTANZA")));
        copione->Messaggio("Avviare la fatturazione ciclo?", mrYes);
        copione->Messaggio("Elaborazione completata");
        w->ButtonGeneraFattura->click();
        // The preview is read again after the run, and the invoiced rows no longer belong to it.
        EXPECT_TRUE(elenco(w).isEmpty());
        return int(mrCancel);
    });
    VoceAgenda(f, "Fatturazioneciclo1")->trigger();
    VerificaCopione();
    EXPECT_EQ(fatturate(), QStringList({"20", "21", "22", "23", "24"}));
    for (const auto &c : chiamate) {
        EXPECT_TRUE(c.ciclo);
        EXPECT_EQ(c.codiceProfessionista, "P1");
        EXPECT_EQ(c.ora, "10:00");
        EXPECT_EQ(c.codiceStanza, "0");
    }
    EXPECT_EQ(segnate(), 7);
    EXPECT_EQ(oraCorrente(), "10:00"); // the agenda back on its row
}

// Stops a run in two ways, by an invoice that fails and by a row held elsewhere. In both the
// earlier invoices stay and the preview keeps just what remains.
TEST_F(Ciclo, FermatoAlTerzoOAUnaRigaTenutaAltrove)
{
    fallisceAlla = 3;
    auto w = apriCiclo();
    // the appointments' times as hours and minutes
    {
        TModelloQuery *m = w->SourceAnteprima;
        ASSERT_GT(m->rowCount(), 0);
        EXPECT_EQ(m->index(0, m->ColonnaPerNome("ORA")).data().toString(), "10:00");
    }
    copione->Messaggio("Avviare la fatturazione ciclo?", mrYes);
    w->ButtonGeneraFattura->click();
    VerificaCopione(); // no "Elaborazione completata"
    // Three requests but two invoices: sheet 22 was asked for and refused, so it gets no mark and
    // heads the list that remains.
    EXPECT_EQ(fatturate(), QStringList({"20", "21", "22"}));
    EXPECT_EQ(segnate(), 4);
    EXPECT_EQ(elenco(w.get()), giorni({2, 3, 4}));
    EXPECT_NO_THROW(blocca(22, "10:00")); // let go after the failure

    // the next row held by another user: the run stops before invoicing it
    chiamate.clear();
    // The list was emptied, so the count starts again, and zero lets all the calls succeed.
    fallisceAlla = 0;
    {
        auto altro = blocca(23, "10:00");
        copione->Messaggio("Avviare la fatturazione ciclo?", mrYes);
        copione->Messaggio(AvvisoRecord);
        w->ButtonGeneraFattura->click();
        VerificaCopione();
    }
    // Sheet 22 now goes through. Sheet 23 is missing from the requests because its lock is taken
    // before the invoice is asked for.
    EXPECT_EQ(fatturate(), QStringList({"22"}));
    EXPECT_EQ(elenco(w.get()), giorni({3, 4}));
}

// Covers what the operator can do before starting: choosing rows by key, double click and buttons,
// being stopped by each check, and changing the order in which the invoices are made.
TEST_F(Ciclo, SelezioneEControlliPrimaDiFatturare)
{
    auto w = apriCiclo();
    // toggled twice: as it was; rows toggled back in come after the others
    w->GridAnteprima->setFocus();
    w->GridAnteprima->setCurrentIndex(w->SourceAnteprima->index(1, 1));
    QTest::keyClick(w->GridAnteprima, Qt::Key_F3);
    EXPECT_EQ(elenco(w.get()).value(1), FormatiLibreria().DateToStr(inizio.addDays(1)));
    QTest::keyClick(w->GridAnteprima, Qt::Key_F3);
    w->GridAnteprima->setCurrentIndex(w->SourceAnteprima->index(0, 1));
    QTest::keyClick(w->GridAnteprima, Qt::Key_F3);
    QTest::keyClick(w->GridAnteprima, Qt::Key_F3);
    EXPECT_EQ(elenco(w.get()), giorni({0, 1, 2, 3, 4}));

    // the checks, each stopping before anything is invoiced
    w->ButtonDeselezTutto->click();
    // Each check shows its message and ends the attempt, so the steps correct one thing at a time
    // to reach the next check. The last one refuses the confirmation itself.
    copione->Messaggio("Attenzione: nessun record selezionato");
    w->ButtonGeneraFattura->click();
    w->ButtonSelezTutto->click();
    w->EditCodiceProfessionista->clear();
    copione->Messaggio("Attenzione: è necessario specificare un professionista per la fatturazione");
    w->ButtonGeneraFattura->click();
    // No PROFESS row has this code, unlike the empty field above, which has a message of its own.
    w->EditCodiceProfessionista->setText("P9");
    copione->Messaggio("Attenzione: il professionista impostato è inesistente");
    w->ButtonGeneraFattura->click();
    w->EditCodiceProfessionista->setText("P1");
    copione->Messaggio("Avviare la fatturazione ciclo?", mrNo);
    w->ButtonGeneraFattura->click();
    VerificaCopione();
    EXPECT_TRUE(chiamate.empty());

    // a professional with an apostrophe travels as stored; dates take effect on "&Interroga"
    w->EditCodiceProfessionista->setText("D'AMICO");
    w->EditDataFine->setDate(inizio.addDays(1));
    // The end date has changed but the preview still has all five rows, as it follows the dates
    // only when the button is pressed.
    EXPECT_EQ(elenco(w.get()).size(), 5);
    w->ButtonInterroga->click();
    EXPECT_EQ(elenco(w.get()), giorni({0, 1}));
    // out by a double click, back in by F3: now after the other
    w->GridAnteprima->setCurrentIndex(w->SourceAnteprima->index(0, 1));
    doppioClic(w->GridAnteprima, w->SourceAnteprima->index(0, 1));
    // The asterisk is missing: the double click has taken the row out of the selection, though not
    // out of the list.
    EXPECT_EQ(elenco(w.get()).value(0), FormatiLibreria().DateToStr(inizio));
    w->GridAnteprima->setCurrentIndex(w->SourceAnteprima->index(0, 1));
    QTest::keyClick(w->GridAnteprima, Qt::Key_F3);
    copione->Messaggio("Avviare la fatturazione ciclo?", mrYes);
    copione->Messaggio("Elaborazione completata");
    w->ButtonGeneraFattura->click();
    VerificaCopione();
    // The list shows sheet 20 first, but invoices follow the order of selection: taken out and put
    // back, 20 comes after 21.
    EXPECT_EQ(fatturate(), QStringList({"21", "20"}));
    // The straight apostrophe typed in the field has become the acute accent under which the
    // professional is stored.
    EXPECT_EQ(chiamate.front().codiceProfessionista, QString::fromUtf8("D´AMICO"));
}

TEST_F(Ciclo, ProfessionistaPropostoSoloSeUnico)
{
    // an appointment of VERDI (P2) among ROSSI's (P1): none proposed
    inst.SQLArchivio("UPDATE AGETEST SET CODICEPROFESSIONISTA='VERDI' WHERE ID=22");
    auto w = apriCiclo();
    // Sheet 22 now leads to P2 and the others to P1. With two candidates the field stays empty and
    // the operator has to choose.
    EXPECT_TRUE(w->EditCodiceProfessionista->text().isEmpty());
    w.reset();
    // a client with nothing left to invoice: the end date is the start, the list empty
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C6', 'NESSUNO')");
    w = apriCiclo("C6");
    // With no appointment to take the last day from, the end date falls back to the start, and the
    // invoicing stops at the check on the selection.
    EXPECT_EQ(w->EditDataFine->date(), inizio);
    EXPECT_TRUE(elenco(w.get()).isEmpty());
    copione->Messaggio("Attenzione: nessun record selezionato");
    w->ButtonGeneraFattura->click();
}
