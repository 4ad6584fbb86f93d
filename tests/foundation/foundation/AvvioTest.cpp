/*
 * Exercises the sequence that opens a window, from its checks through data module and form to the
 * release of everything at closing. A test changes settings or tables in the fixture's
 * installation, scripts the messages it expects, then calls AvviaFinestra, AvviaFinestraModale or
 * EseguiVoce. The Avvio recipe carries the checks to run, the form factory and optional hooks that
 * can stop the opening or look at the form before it shows. Global counters of forms, contexts,
 * data modules and attachments tell whether anything stayed alive. A message has to be scripted
 * before the call that shows it.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FormCuravel.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The main archive's warning: the path looked for and the dati.ini beside it.
QString ArchivioNonTrovato(const QString &cartella, const QString &file)
{
    // The folder is joined to the file name with nothing between, so cartella must end with a
    // slash: "dati/" and "manca.fdb" give "dati/manca.fdb".
    return "Attenzione: l'archivio Curavel non è stato trovato.\r\nPercorso cercato: " + cartella + file +
           " (il file non c'è, e il file " + cartella +
           "dati.ini non nomina un server). Controllare \"Archivio Curavel\" in Personalizzazioni, pagina "
           "Percorsi.\r\nImpossibile procedere";
}

// A window that exists only here, opened through the shared sequence.
class TFormProva : public TFormCuravel {
public:
    // The object name is the one the modal test scripts its answer for. CaricaPosizione comes
    // after the default size, so a position saved by an earlier window has the last word.
    explicit TFormProva(TDataModuleCuravelF **dm) : TFormCuravel(nullptr, dm)
    {
        setObjectName("FormProva");
        ImpostaTitolo("Prova");
        resize(300, 200);
        CaricaPosizione();
    }
    // A test that sets this to false must set it back before it ends, because TearDown closes the
    // window and expects none alive.
    bool chiudibile = true;

protected:
    // A refusal also shows a message, so each refused close needs its line in the script.
    bool PuoChiudere() override
    {
        if (!chiudibile)
            MessageDlg("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra", TipoMsg::Warning,
                       mbOK);
        return chiudibile;
    }
    // Borrows an existing situation code to store the position under; the first test reads the row
    // back with CODICESITUAZIONE=5.
    int SituazioneForm() const override { return DataModule()->Situazioni().FormColori; }
};

class AvvioTest : public ConCopione {
protected:
    // Built anew for each test with the fixture and destroyed only after TearDown, so the database
    // files are still there while the last windows close.
    Installazione inst;
    // Builds the recipe the tests start from, with the archive, folder and accounting checks on
    // unless the caller passes others. Each call returns a separate copy, so hooks added by one
    // test don't reach another.
    Avvio avvio(unsigned controlli = ControlloArchivio | ControlloCartelle | ControlloContabilita)
    {
        Avvio a;
        a.controlli = controlli;
        a.creaForm = [](TDataModuleCuravelF **dm) { return new TFormProva(dm); };
        return a;
    }
    // Deletes before inserting, so user 1 has one row at most for the name. A null QString only
    // deletes, which makes the setting missing; an empty but non-null string would be stored.
    void parametro(const QString &nome, const QString &valore)
    {
        inst.SQLUtenti(QStringLiteral("DELETE FROM TABPLIMBAR WHERE UTENTE='1' AND PARAMETRO='%1'").arg(nome));
        if (!valore.isNull())
            inst.Parametro(1, nome, valore);
    }
    // Closes the windows a test left open, then checks that nothing survived. Tests may therefore
    // end with a window still showing, provided it agrees to close.
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w))
                f->close();
        // No event loop runs here, so deletions put off by close() must be delivered by hand
        // before the counters are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TFormCuravel::Vive(), 0);
        EXPECT_EQ(ContestiVivi(), 0);
        EXPECT_EQ(DataModuleVivi(), 0);
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        ConCopione::TearDown();
    }
};

} // namespace

TEST_F(AvvioTest, FinestraApertaRegistrataELiberataAllaChiusura)
{
    TFormCuravel *f = AvviaFinestra(1, 7, avvio());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->AperturaAutonoma);
    EXPECT_EQ(f->windowTitle(), QString("Prova - Utente: MARIO - Ditta: STUDIO ROSSI"));
    EXPECT_EQ(*f->RifForm, f);
    // The log keeps the native window handle as decimal text, hence the comparison with a number
    // turned into a string.
    EXPECT_EQ(LeggiValore(inst.host + "user/user.fdb", "SELECT HANDLEFINESTRA FROM QUARLLOGFUNZ WHERE IDFINESTRA=7")
                  .toString(),
              QString::number(qint64(f->winId())));
    EXPECT_EQ(ContestiVivi(), 1);
    EXPECT_EQ(DataModuleVivi(), 1);
    EXPECT_EQ(f->TabX()->GetV(ChiaveContesto::BinDir), inst.bin);
    f->move(40, 50);
    f->close();
    // Without this the closed form would still be counted, since its deletion is only queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(
        LeggiValore(inst.archivio, "SELECT POSX FROM STOPOS1 WHERE CODICESITUAZIONE=5 AND CODICEUTENTE=1").toInt(), 40);

    // opened again, it comes back where it was left
    TFormCuravel *g = AvviaFinestra(1, 7, avvio());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x(), 40);
    EXPECT_EQ(g->y(), 50);
}

// Both calls use window number 7 but different users, so a context or connection shared by window
// number would show up here.
TEST_F(AvvioTest, DueChiamateDueFinestreIndipendenti)
{
    TFormCuravel *a = AvviaFinestra(1, 7, avvio());
    TFormCuravel *b = AvviaFinestra(2, 7, avvio());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->TabX(), b->TabX());
    EXPECT_NE(a->TabX()->IBDatabase1(), b->TabX()->IBDatabase1());
    EXPECT_EQ(b->TabX()->GetNomeUser(), QString("LUCIA"));
    EXPECT_EQ(ContestiVivi(), 2);
}

TEST_F(AvvioTest, UnaFinestraConModificheInCorsoNonSiChiude)
{
    auto *f = static_cast<TFormProva *>(AvviaFinestra(1, 7, avvio()));
    ASSERT_NE(f, nullptr);
    f->chiudibile = false;
    copione->Messaggio("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra");
    f->close();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(ContestiVivi(), 1);
    // Lets TearDown close the window; otherwise it would refuse again and show a message nobody
    // scripted.
    f->chiudibile = true;
}

// Each failed check shows its own message, in the table's order, and leaves nothing alive.
TEST_F(AvvioTest, ControlliFallitiNonApronoNulla)
{
    // One way to break the configuration: prepara spoils the settings, messaggi lists what must
    // appear, in order.
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QStringList messaggi;
    };
    const QString assente = inst.host + "non/esiste/";
    std::vector<Caso> casi = {
        {"archivio",
         [&] { parametro("Archivio Curavel", inst.host + "dati/manca.fdb"); },
         {ArchivioNonTrovato(inst.host + "dati/", "manca.fdb")}},
        {"archivio non indicato",
         [&] { parametro("Archivio Curavel", QString()); },
         {"Attenzione: l'archivio Curavel non è stato trovato.\r\nNessun archivio indicato. Controllare "
          "\"Archivio Curavel\" in Personalizzazioni, pagina Percorsi.\r\nImpossibile procedere"}},
        {"bin",
         [&] { parametro("Directory bin", assente); },
         {"Attenzione: la directory bin non è stata trovata.\r\nPercorso cercato: " + assente +
          " (impostazione \"Directory bin\" in Personalizzazioni, pagina Percorsi).\r\nImpossibile procedere"}},
        {"temporanee",
         [&] { parametro("Directory tabelle temporanee", QString()); },
         {"Attenzione: la directory tabelle temporanee non è stata trovata.\r\nNessuna cartella indicata "
          "(impostazione \"Directory tabelle temporanee\" in Personalizzazioni, pagina Percorsi).\r\nImpossibile "
          "procedere"}},
        {"contabilita",
         [&] {
             // Accounting has to be switched on first, or the missing folder would not be looked
             // at.
             parametro("Attiva contabilità", "Si");
             parametro("Directory contabilità", assente);
         },
         {"Attenzione: la directory contabilità non è stata trovata.\r\nImpossibile procedere"}},
        {"quarlo",
         [&] {
             // The accounting folder points to bin, which exists, so the folder check passes and
             // the sequence gets as far as the missing Quarlo archive.
             parametro("Attiva contabilità", "Si");
             parametro("Directory contabilità", inst.bin);
             parametro("Standard Contabilità", "FB");
             parametro("Archivio Quarlo FB", inst.host + "dati/quarlo.fdb");
         },
         {"Attenzione: l'archivio Quarlo FB non è stato trovato.\r\nImpossibile procedere"}},
    };
    for (auto &c : casi) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        for (const QString &m : c.messaggi)
            copione->Messaggio(m);
        EXPECT_EQ(AvviaFinestra(1, 7, avvio()), nullptr);
        EXPECT_EQ(ContestiVivi(), 0);
        EXPECT_EQ(DataModuleVivi(), 0);
        EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
        // Checked inside the loop, so a message that never appeared is blamed on its own case and
        // not on a later one.
        VerificaCopione();
        // back to a good configuration for the next case
        parametro("Archivio Curavel", inst.archivio);
        // The accounting folder and the Quarlo path stay as the case left them; with accounting
        // switched off they are not checked.
        parametro("Directory bin", inst.bin);
        parametro("Directory tabelle temporanee", inst.temp);
        parametro("Attiva contabilità", QString());
        parametro("Standard Contabilità", QString());
    }
}

// The folder is missing on purpose: the window can open only if lower case "si" leaves accounting
// off and the folder check is skipped.
TEST_F(AvvioTest, ContabilitaAccesaSoloConSiEsatto)
{
    parametro("Attiva contabilità", "si");
    parametro("Directory contabilità", inst.host + "manca/");
    EXPECT_NE(AvviaFinestra(1, 7, avvio()), nullptr);
}

TEST_F(AvvioTest, ArchivioContabileCheNonSiApreFaPassareIlControllo)
{
    parametro("Attiva contabilità", "Si");
    parametro("Directory contabilità", inst.bin);
    parametro("Standard Contabilità", "FB");
    QFile f(inst.host + "dati/quarlo.fdb");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists, so the existence check passes, but its content is no database and the
    // connection fails. Unlike a missing file, this is reported and the window still opens, with
    // IBDatabase5 not connected.
    f.write(QByteArray(4096, 'q'));
    f.close();
    parametro("Archivio Quarlo FB", inst.host + "dati/quarlo.fdb");
    // why, once, and no server asked for
    copione->Messaggio("Errore apertura archivio:\r\n" + inst.host +
                       "dati/quarlo.fdb: il file non è un archivio Firebird (è di altro tipo, o danneggiato).");
    TFormCuravel *form = AvviaFinestra(1, 7, avvio());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->TabX()->IBDatabase5()->Connected());
}

TEST_F(AvvioTest, CondizioneDelleVociConFiltro)
{
    Avvio a = avvio(ControlloArchivio);
    // Runs with the data module already built, so it can read settings. A missing setting doesn't
    // equal "1" and stops the opening.
    a.condizione = [](TDataModuleCuravelF *dm) {
        if (dm->TabX()->ValoreTabX("AbStoricoAge", false) != "1") {
            MessageDlg("Attenzione: storico disattivato", TipoMsg::Warning, mbOK);
            return false;
        }
        return true;
    };
    copione->Messaggio("Attenzione: storico disattivato");
    EXPECT_EQ(AvviaFinestra(1, 7, a), nullptr);
    VerificaCopione();
    // The same recipe is used again: the second start builds a new context, which finds the row
    // just added.
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'AbStoricoAge', '1')");
    EXPECT_NE(AvviaFinestra(1, 7, a), nullptr);
}

TEST_F(AvvioTest, OgniVoceImponeIFormatiDellaLibreria)
{
    // A reference to the shared formats, so the checks after EseguiVoce see what it reset. With
    // the values set here, 5 March 2026 would come out as 03-05-2026 and not 05/03/2026.
    Formati &f = FormatiLibreria();
    f.DecimalSeparator = '.';
    f.ShortDateFormat = "MM-dd-yyyy";
    f.DateSeparator = '-';
    bool chiamato = false;
    EseguiVoce([&] {
        chiamato = true;
        EXPECT_EQ(FormatiLibreria().DecimalSeparator, QChar(','));
    });
    EXPECT_TRUE(chiamato);
    EXPECT_EQ(f.DecimalSeparator, QChar(','));
    EXPECT_EQ(f.ThousandSeparator, QChar('.'));
    EXPECT_EQ(f.DateToStr(QDate(2026, 3, 5)), QString("05/03/2026"));
    EXPECT_EQ(f.TimeToStr(QTime(9, 5, 7)), QString("09:05:07"));
    EXPECT_EQ(f.FloatToStr(1.5), QString("1,5"));

    copione->MessaggioCon("Errore interno durante l'apertura della finestra");
    // The exception must stop inside EseguiVoce and become a message; if it escaped, the test
    // would fail.
    EseguiVoce([] { throw IBError("guasto", 0, {}); });
}

TEST_F(AvvioTest, FinestraModaleLiberaTuttoAllaChiusura)
{
    bool posizionata = false;
    Avvio a = avvio();
    // Runs before the form shows and finds it without the marks of a window opened on its own:
    // AperturaAutonoma is false and RifForm null.
    a.primaDiMostrare = [&](TFormCuravel *f) {
        posizionata = true;
        EXPECT_FALSE(f->AperturaAutonoma);
        EXPECT_EQ(f->RifForm, nullptr);
    };
    copione->Modale("FormProva", [&](QDialog *d) {
        EXPECT_TRUE(d->isModal() || d->windowModality() == Qt::ApplicationModal);
        EXPECT_EQ(ContestiVivi(), 1);
        return int(mrOk);
    });
    AvviaFinestraModale(1, a);
    EXPECT_TRUE(posizionata);
    // No queued events are delivered by the test first: everything must be gone by the time the
    // modal call returns.
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(DataModuleVivi(), 0);
    EXPECT_EQ(TFormCuravel::Vive(), 0);
    // no window log for the modal window
    EXPECT_TRUE(LeggiValore(inst.host + "user/user.fdb", "SELECT HANDLEFINESTRA FROM QUARLLOGFUNZ WHERE IDFINESTRA=7")
                    .isNull());
}

// The personalisation window opens without any check, also without the archive.
TEST_F(AvvioTest, SenzaControlliSiApreAncheSenzaArchivio)
{
    parametro("Archivio Curavel", inst.host + "dati/manca.fdb");
    copione->Messaggio(ArchivioNonTrovato(inst.host + "dati/", "manca.fdb"));
    // Turning the checks off removes the stop, not the warning: the missing archive is still
    // reported once, then the window opens unconnected.
    TFormCuravel *f = AvviaFinestra(1, 7, avvio(ControlloNessuno));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->TabX()->IBDatabase1()->Connected());
}

// A step before the window (a choice the user may cancel): cancelled, nothing
// opens and nothing stays alive; confirmed, the window opens as usual.
TEST_F(AvvioTest, PassoPrimaDellaFinestra)
{
    Avvio a = avvio();
    bool conferma = false;
    // Captures conferma by reference, so one recipe serves both the cancelled and the confirmed
    // run. The data module already exists at this point, so a refusal has to release it.
    a.primaDelForm = [&](TDataModuleCuravelF **dm) {
        EXPECT_NE(*dm, nullptr);
        return conferma;
    };
    EXPECT_EQ(AvviaFinestra(1, 7, a), nullptr);
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(DataModuleVivi(), 0);
    EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
    conferma = true;
    EXPECT_NE(AvviaFinestra(1, 7, a), nullptr);
}

// A users database without the host's tables: the data module fails while it
// reads the company parameters. The entry reports it and nothing stays alive.
TEST_F(AvvioTest, AvvioFallitoNelDataModuleNonLasciaNulla)
{
    inst.SQLUtenti("DROP TABLE TABPLIMBAR");
    copione->MessaggioCon("Errore interno durante l'apertura della finestra:");
    // A marker that is never dereferenced. Null would not do, since AvviaFinestra returns null for
    // a failed check; the marker surviving shows that the exception skipped the assignment.
    TFormCuravel *f = reinterpret_cast<TFormCuravel *>(1);
    EseguiVoce([&] { f = AvviaFinestra(1, 7, avvio()); });
    EXPECT_EQ(f, reinterpret_cast<TFormCuravel *>(1)); // the starter never returned
    EXPECT_EQ(ContestiVivi(), 0);
    EXPECT_EQ(DataModuleVivi(), 0);
    EXPECT_EQ(IBDatabase::AttachmentAperti(), 0);
}

// Qt's own texts speak Italian once an entry has run, whatever the locale of
// the machine; the captions the windows give stay as given.
TEST(LinguaQt, TestiDiQtInItaliano)
{
    // Starts from English so that the Italian texts can't come from the machine's own locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EseguiVoce([] {});
    // Created after EseguiVoce, because the standard buttons take their text when they are made.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString("Annulla"));
    // Qt counts days from Monday as 1 and months from January as 1.
    EXPECT_EQ(QLocale().dayName(1), QString("lunedì"));
    EXPECT_EQ(QLocale().monthName(3), QString("marzo"));
}
