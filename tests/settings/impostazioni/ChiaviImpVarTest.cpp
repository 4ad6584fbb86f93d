// Every key of the general settings window: stored, loaded, saved and read
// back, globally and per user; the popup switches; the accounting lists; what
// the readers of other areas see.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <gtest/gtest.h>
#include <map>

#include "Installazione.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "settings/ImpVarForm.h"

// Drives the settings window through its exported entry function and compares what it shows with
// the rows of TABX. The fixture seeds colours, professionals, paths and files, then opens the
// window for a user and keeps it in a field that the helpers and tests share. A test seeds its
// rows first, because the window is expected to show them once opened, then works on the controls,
// clicks Ok and queries the archive. Before opening a second window it closes the first, since the
// lookup goes by type and visibility.
extern "C" int ShowImpVarFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

using K = ControlloImpostazione;

// The values that assegna types refer to the rows and files made by SetUp, so the two must change
// together.
class ChiaviImpVar : public ConContesto {
protected:
    // Set by apri, cleared by chiudi. Tests still read it after Ok has hidden the window, so
    // deferred deletions must not be flushed before those reads.
    TImpVarForm *f = nullptr;
    void SetUp() override
    {
        inst.SQLArchivio("INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('A', 255, 'Rosso')");
        inst.SQLArchivio("INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('ROSSI', 'Dott. Rossi')");
        QDir().mkpath(inst.bin + "Report");
        // Opening for writing is enough to create the file, left empty; the temporary object
        // closes it at the end of the statement.
        QFile(inst.bin + "Report/terapie.lst").open(QIODevice::WriteOnly);
        QFile(inst.host + "fuji.fdb").open(QIODevice::WriteOnly);
        QFile(inst.host + "alt.fdb").open(QIODevice::WriteOnly);
        // The path fields get base "1" and part "fatture": with row 1 of PERCORSIBASE pointing at
        // pdf, the pair leads to this folder.
        QDir().mkpath(inst.host + "pdf/fatture");
        inst.SQLArchivio("INSERT INTO PERCORSIBASE (ID, DESCRIZIONE, PERCORSO) VALUES (1, 'PDF', '" + inst.host +
                         "pdf')");
    }
    void TearDown() override
    {
        chiudi();
        ConContesto::TearDown();
    }
    void chiudi()
    {
        // topLevelWidgets returns a list of its own, so closing windows inside the loop does not
        // disturb the iteration.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TImpVarForm *>(w) && w->isVisible())
                w->close();
        // Objects released with deleteLater go when this event is delivered, and no event loop
        // runs here to do it. The null receiver covers all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = nullptr;
    }
    // Returns null when no visible window is found, so callers assert on the result. The check
    // inside is an EXPECT because gtest's ASSERT macros need a function returning void.
    TImpVarForm *apri(int utente = 1)
    {
        f = nullptr;
        EXPECT_EQ(ShowImpVarFormX(utente, 7), 0);
        // The last visible match wins, so a window left open from before could be taken for the
        // new one.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TImpVarForm *>(w); x && x->isVisible())
                f = x;
        return f;
    }
    // User 0 means the global row: tabx(n) asks for "UTENTE IS NULL", tabx(n, 2) for "UTENTE =2".
    QVariant tabx(const QString &nome, int utente = 0)
    {
        // The catalogue entry tells which column holds the value. The result is dereferenced at
        // once, so the name must be a catalogue key.
        const bool memo = Impostazione::Cerca(nome)->genere == GenereImpostazione::Memo;
        return LeggiValore(inst.archivio, QString("SELECT ") + (memo ? "MEMO" : "TESTO") + " FROM TABX WHERE NOME='" +
                                              nome + "' AND UTENTE " +
                                              (utente ? "=" + QString::number(utente) : QStringLiteral("IS NULL")));
    }
    static bool perUtente(const VoceImpVar &v)
    {
        return Impostazione::Descrittore(v.chiave).ambito == AmbitoImpostazione::PerUtente;
    }
    // A value of its own for each control, one that passes the checks; the
    // per-user ones differ with the user.
    QString assegna(const TImpVarForm::Controllo &c, int i, int utente)
    {
        const QString nome = QString::fromLatin1(c.voce->nomeControllo);
        // Fields that name a record or a file get one that SetUp created; other text fields fall
        // back to a generated value.
        static const std::map<QString, QString> fissi = {
            {"EditProfessionista1", "ROSSI"},       {"EditProfessionista2", "ROSSI"},
            {"EditProfessionista3", "ROSSI"},       {"EditProfessionista4", "ROSSI"},
            {"EditProfessionista5", "ROSSI"},       {"EditProfessionistaNote", "ROSSI"},
            {"EditPercIncrementoPrest", "3,5"},     {"EditNomeReport", "terapie.lst"},
            {"EditNomeReportSt3", "terapie.lst"},   {"EditDirBasePDFFatture", "1"},
            {"EditDirBasePDFFatture2", "1"},        {"EditDirBasePDFFatture3", "1"},
            {"EditDirBasePDFFatturePro", "1"},      {"EditDirParzPDFFatture", "fatture"},
            {"EditDirParzPDFFatture2", "fatture"},  {"EditDirParzPDFFatture3", "fatture"},
            {"EditDirParzPDFFatturePro", "fatture"}};
        // The casts are unchecked: the kind declared in the catalogue entry must match the real
        // class of the widget.
        switch (c.voce->controllo) {
        case K::Flag: static_cast<QCheckBox *>(c.widget)->setChecked(true); break;
        case K::DueScelte: static_cast<TGruppoRadio *>(c.widget)->SetItemIndex(1); break;
        case K::Indice: {
            auto *r = static_cast<TGruppoRadio *>(c.widget);
            // User 1 takes the last item, another user the one before: with four items, 3 and 2.
            // The group therefore needs at least two items.
            r->SetItemIndex(int(r->Voci().size()) - (utente == 1 ? 1 : 2));
            break;
        }
        // Colours are set in the window's map, under the key's name, not through the widget.
        // Adding i keeps them distinct.
        case K::Colore: f->Colori[Impostazione::NomeVoce(*c.voce)] = 1000 + i; break;
        case K::CodiceColore: static_cast<QLineEdit *>(c.widget)->setText("A"); break;
        case K::Testo:
        case K::Segreto:
        case K::Percorso: {
            // The apostrophe is there on purpose, to exercise its conversion on saving: for i = 12
            // the text is v'12 and v´12 is expected in the archive.
            QString v = fissi.count(nome) ? fissi.at(nome) : "v'" + QString::number(i);
            // These two paths depend on the installation of the running test, so they cannot sit
            // in the static map, which is built once and outlives it.
            if (nome == "EditArchivioFuji")
                v = inst.host + "fuji.fdb";
            if (nome == "EditArchivioAlt")
                v = inst.host + "alt.fdb";
            static_cast<QLineEdit *>(c.widget)->setText(v);
            break;
        }
        // Two lines, so that a line break makes the round trip as well.
        case K::Memo:
            static_cast<QPlainTextEdit *>(c.widget)->setPlainText("memo " + QString::number(i) + "\r\nseconda riga");
            break;
        case K::Numero: static_cast<QSpinBox *>(c.widget)->setValue(utente == 1 ? 42 : 7); break;
        case K::Unita: static_cast<QComboBox *>(c.widget)->setCurrentText("K"); break;
        case K::Lista: {
            auto *l = static_cast<QComboBox *>(c.widget);
            // The list may offer nothing to choose, so an item of its own is added and selected.
            l->addItem("L" + QString::number(i));
            l->setCurrentIndex(l->count() - 1);
            break;
        }
        }
        // Hands back the window's own encoding of the value, not the text typed, so the caller can
        // compare it with the stored row.
        return f->Valore(c);
    }
};

} // namespace

// Each key stored as its control encodes it, loaded back as it was, and kept
// apart per user where the catalogue says so.
TEST_F(ChiaviImpVar, OgniChiaveFaIlGiroCompleto)
{
    ASSERT_NE(apri(1), nullptr);
    std::map<QString, QString> attesi;
    int i = 0;
    // The running number makes most text values differ, so two keys swapped on saving would show
    // up.
    for (const TImpVarForm::Controllo &c : f->Controlli)
        attesi[Impostazione::NomeVoce(*c.voce)] = assegna(c, i++, 1);
    // The map is keyed by name, so two controls sharing a key would lower the count. Adding or
    // removing a key means changing this number.
    EXPECT_EQ(attesi.size(), 166u);
    // The expected values come from the window itself, so an encoding error would pass unnoticed
    // in the comparison below; these literals pin a few encodings independently.
    EXPECT_EQ(attesi["PrefatturePreventivi"], "1");
    EXPECT_EQ(attesi["PersonalizzazioneF7"], "2");
    EXPECT_EQ(attesi["TipoReportStampa2Terapie"], "B");
    EXPECT_EQ(attesi["FTE_GenFTElettronica"], "3");
    EXPECT_EQ(attesi["UnitaDiscoAlt2"], "K");
    f->ButtonOk->click();
    // A window still open means the save did not complete, and the comparisons below would make no
    // sense.
    ASSERT_FALSE(f->isVisible());
    for (const TImpVarForm::Controllo &c : f->Controlli) {
        const QString nome = Impostazione::NomeVoce(*c.voce);
        // the apostrophe typed is stored as the acute accent
        QString atteso = attesi[nome];
        atteso.replace('\'', QStringLiteral("´"));
        const QVariant memorizzato = tabx(nome, perUtente(*c.voce) ? 1 : 0);
        // a password stays out of the archive: the second user reads it back below
        if (Impostazione::Descrittore(c.voce->chiave).ambito == AmbitoImpostazione::Riservata)
            EXPECT_TRUE(memorizzato.isNull()) << nome.toStdString();
        else
            EXPECT_EQ(memorizzato.toString(), atteso) << nome.toStdString();
    }
    chiudi();

    // the second user sees the global values and his own per-user ones
    ASSERT_NE(apri(2), nullptr);
    for (const TImpVarForm::Controllo &c : f->Controlli) {
        const QString nome = Impostazione::NomeVoce(*c.voce);
        QString atteso = attesi[nome];
        atteso.replace('\'', QStringLiteral("´"));
        // User 2 has no row of his own yet, so his per-user controls show "0" and not what user 1
        // chose.
        if (perUtente(*c.voce))
            EXPECT_EQ(f->Valore(c), "0") << nome.toStdString();
        else
            EXPECT_EQ(f->Valore(c), atteso) << nome.toStdString();
    }
    // Now user 2 stores different values for three per-user keys; the index passed is 0 because
    // their values do not depend on it.
    for (const char *n :
         {"CheckNascondiNomePazienteAuto", "SpinSecondiNascondiNomePazienteAuto", "RadioGenFTElettronica"})
        for (const TImpVarForm::Controllo &c : f->Controlli)
            if (c.widget->objectName() == n)
                assegna(c, 0, 2);
    f->ButtonOk->click();
    ASSERT_FALSE(f->isVisible());
    // User 1's row must survive the save made by user 2.
    EXPECT_EQ(tabx("SecondiNascondiNomePazienteAuto", 1).toString(), "42");
    EXPECT_EQ(tabx("SecondiNascondiNomePazienteAuto", 2).toString(), "7");
    EXPECT_EQ(tabx("FTE_GenFTElettronica", 1).toString(), "3");
    EXPECT_EQ(tabx("FTE_GenFTElettronica", 2).toString(), "2");

    // the readers of the other areas, through the catalogue, see the values saved here
    ApriContesto(1);
    // The context was opened for user 1, hence 42 and 3 below rather than user 2's 7 and 2.
    TTabXForm *t = dm->TabX();
    EXPECT_TRUE(Impostazione::Attiva(t, Chiave::NascondiNomePazienteAuto));
    EXPECT_EQ(Impostazione::Intero(t, Chiave::SecondiNascondiNomePazienteAuto), 42);
    EXPECT_TRUE(Impostazione::Attiva(t, Chiave::BolloVirtuale));
    EXPECT_TRUE(Impostazione::Attiva(t, Chiave::ClassFT, {"2", "Fattur3"}));
    EXPECT_EQ(Impostazione::Intero(t, Chiave::FTE_GenFTElettronica), 3);
    EXPECT_EQ(Impostazione::Testo(t, Chiave::ColoreFerieRig), "A");
    EXPECT_EQ(Impostazione::Testo(t, Chiave::PersonalizzazioneF7), "2");
    EXPECT_EQ(Impostazione::Testo(t, Chiave::UnitaDiscoAlt1), "K");
}

// With the popup radio on "No" the 24 boxes are disabled, keep their ticks and
// are saved as they are; never-stored items are saved "0".
TEST_F(ChiaviImpVar, VociDelMenuConLaGestioneSpenta)
{
    // UTENTE is left out and stays null, which makes this a global row, the kind tabx reads by
    // default.
    inst.SQLArchivio(
        "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'VocePopupRichiami1', '1')");
    inst.SQLArchivio(
        "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AbilitaGestVociPopup', '1')");
    ASSERT_NE(apri(), nullptr);
    f->TabSetImpVar->setCurrentIndex(5);
    auto *richiami = f->Cerca<QCheckBox>("CheckVocePopupRichiami1");
    EXPECT_TRUE(richiami->isEnabled());
    EXPECT_TRUE(richiami->isChecked());
    auto *radio = f->Cerca<TGruppoRadio>("RadioAbilitaGestVociPopup");
    // A real click, so that the button's signals fire as for a user. Item 0 is "No", saved below
    // as "0".
    radio->Voce(0)->click();
    EXPECT_FALSE(richiami->isEnabled());
    EXPECT_TRUE(richiami->isChecked());
    f->ButtonOk->click();
    ASSERT_FALSE(f->isVisible());
    EXPECT_EQ(tabx("AbilitaGestVociPopup").toString(), "0");
    EXPECT_EQ(tabx("VocePopupRichiami1").toString(), "1");
    // This key had no row before the save.
    EXPECT_EQ(tabx("VocePopupSegnapagato1").toString(), "0");
    // The key seeded above must be updated, not inserted again, or the count would be 25.
    // AbilitaGestVociPopup does not match the pattern.
    EXPECT_EQ(conta("SELECT * FROM TABX WHERE NOME LIKE 'VocePopup%'"), 24);
}

// The page "FT. Elettr.": with the link on, the lines of the accounting
// archive and the types of the chosen line; with it off, the stored values
// shown as the lists' only items and saved back unchanged.
TEST_F(ChiaviImpVar, ListeDellaContabilita)
{
    const QString contabilita = inst.ArchivioContabilita();
    SQLSuFile(contabilita, "CREATE TABLE LINEE (NOME VARCHAR(20) NOT NULL, TIPO VARCHAR(2))");
    SQLSuFile(contabilita, "CREATE TABLE TIPIDOC (LINEA VARCHAR(20) NOT NULL, TIPODOCUMENTO VARCHAR(20) NOT NULL)");
    // ACQ has another type, FA, and must not appear among the lines offered.
    for (const char *r : {"('VEN', 'FT')", "('ACQ', 'FA')", "('MED', 'FT')"})
        SQLSuFile(contabilita, QString("INSERT INTO LINEE (NOME, TIPO) VALUES ") + r);
    for (const char *r : {"('VEN', 'FTE')", "('VEN', 'FTM')", "('MED', 'TD1')"})
        SQLSuFile(contabilita, QString("INSERT INTO TIPIDOC (LINEA, TIPODOCUMENTO) VALUES ") + r);
    // VECCHIO is deliberately missing from TIPIDOC, to check that a stored value unknown to the
    // archive is not lost.
    const std::pair<const char *, const char *> salvati[] = {
        {"FTE_LineaFatture", "VEN"}, {"FTE_TipoDoc1Fatture", "FTE"}, {"FTE_TipoDoc2Fatture", "FTM"},
        {"FTE_LineaFattur2", "MED"}, {"FTE_TipoDoc1Fattur2", "TD1"}, {"FTE_TipoDoc2Fattur2", "VECCHIO"}};
    for (const auto &[nome, valore] : salvati)
        inst.SQLArchivio(QString("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '") +
                         nome + "', '" + valore + "')");
    const auto voci = [](QComboBox *c) {
        QStringList v;
        for (int i = 0; i < c->count(); ++i)
            v << c->itemText(i);
        return v;
    };

    // link off: nothing to fill the lists with; a save leaves the six keys as they were
    inst.Parametro(1, "Attiva contabilità", "No");
    ASSERT_NE(apri(), nullptr);
    // One item, without the blank entry that the lists have when the link is on.
    EXPECT_EQ(voci(f->Cerca<QComboBox>("ComboLineaQuarloFatture")), QStringList{"VEN"});
    f->ButtonOk->click();
    ASSERT_FALSE(f->isVisible());
    for (const auto &[nome, valore] : salvati)
        EXPECT_EQ(tabx(nome).toString(), QString::fromUtf8(valore)) << nome;
    chiudi();

    // link on with a Firebird accounting archive
    inst.SQLUtenti("DELETE FROM TABPLIMBAR WHERE PARAMETRO='Attiva contabilità'");
    inst.Parametro(1, "Attiva contabilità", "Si");
    inst.Parametro(1, "Standard Contabilità", "FB");
    ASSERT_NE(apri(), nullptr);
    auto *linea = f->Cerca<QComboBox>("ComboLineaQuarloFatture");
    auto *tipo1 = f->Cerca<QComboBox>("ComboTipoDoc1QuarloFatture");
    // A blank entry, then the FT lines by name: MED precedes VEN although it was inserted later.
    EXPECT_EQ(voci(linea), (QStringList{"", "MED", "VEN"}));
    EXPECT_EQ(linea->currentText(), "VEN");
    // The stored line VEN selects its two types; TD1 belongs to MED and stays out.
    EXPECT_EQ(voci(tipo1), (QStringList{"", "FTE", "FTM"}));
    EXPECT_EQ(tipo1->currentText(), "FTE");
    EXPECT_EQ(f->Cerca<QComboBox>("ComboTipoDoc2QuarloFatture")->currentText(), "FTM");
    // a stored type the line does not hold is kept
    EXPECT_EQ(f->Cerca<QComboBox>("ComboTipoDoc2QuarloFattur2")->currentText(), "VECCHIO");
    EXPECT_EQ(f->Cerca<QComboBox>("ComboTipoDoc1QuarloFattur2")->currentText(), "TD1");
    // choosing a line fills its types afresh, none chosen
    linea->setCurrentIndex(1);
    // Qt emits activated for a user's choice, not for setCurrentIndex, so the signal is sent by
    // hand. Index 1 is MED.
    emit linea->activated(1);
    EXPECT_EQ(voci(tipo1), (QStringList{"", "TD1"}));
    EXPECT_EQ(tipo1->currentText(), "");
}

// An accounting archive that lacks the tables of lines or of document types:
// the window opens all the same, the lists hold what could be read and the
// stored values, and choosing a line says nothing.
TEST_F(ChiaviImpVar, ArchivioContabileSenzaTabelle)
{
    const QString contabilita = inst.ArchivioContabilita();
    inst.Parametro(1, "Attiva contabilità", "Si");
    inst.Parametro(1, "Standard Contabilità", "FB");
    // A stored type with no stored line: it must still be shown when nothing can be read from the
    // archive.
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                     "'FTE_TipoDoc1Fatture', 'FTE')");
    const auto voci = [](QComboBox *c) {
        QStringList v;
        for (int i = 0; i < c->count(); ++i)
            v << c->itemText(i);
        return v;
    };
    // The cases share one archive and build on each other: the one without tables must run before
    // the other creates LINEE. An empty linee means not even a blank entry.
    const struct {
        const char *caso, *tabella;
        QStringList linee;
    } casi[] = {{"nessuna tabella", nullptr, {}},
                {"senza TIPIDOC", "CREATE TABLE LINEE (NOME VARCHAR(20) NOT NULL, TIPO VARCHAR(2))", {"", "VEN"}}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        if (c.tabella) {
            SQLSuFile(contabilita, QString::fromLatin1(c.tabella));
            SQLSuFile(contabilita, "INSERT INTO LINEE (NOME, TIPO) VALUES ('VEN', 'FT')");
        }
        ASSERT_NE(apri(), nullptr);
        // No message was announced to the script, so opening the window must not have shown one.
        VerificaCopione();
        auto *linea = f->Cerca<QComboBox>("ComboLineaQuarloFatture");
        auto *tipo1 = f->Cerca<QComboBox>("ComboTipoDoc1QuarloFatture");
        EXPECT_EQ(voci(linea), c.linee);
        EXPECT_EQ(voci(tipo1), (QStringList{"", "FTE"}));
        EXPECT_EQ(tipo1->currentText(), "FTE");
        // Without LINEE the list is empty and there is no line to choose.
        if (linea->count() > 1) {
            linea->setCurrentIndex(1);
            emit linea->activated(1);
            VerificaCopione();
            // After a choice the types are read again and none are found, so the blank entry
            // remains and the stored FTE is dropped from the list.
            EXPECT_EQ(voci(tipo1), QStringList{""});
        }
        // The next case opens a window of its own, which must read the tables added in the
        // meantime.
        chiudi();
    }
}

// A look at every page under the offscreen platform.
TEST_F(ChiaviImpVar, FotoDellePagine)
{
    ASSERT_NE(apri(), nullptr);
    const QString cartella = QStringLiteral(CURAVEL_BUILD_DIR) + "/foto-impostazioni";
    // Saving a picture does not create missing folders; mkpath also succeeds when the folder is
    // already there.
    QDir().mkpath(cartella);
    for (int i = 0; i < f->TabSetImpVar->count(); ++i) {
        f->TabSetImpVar->setCurrentIndex(i);
        // The page shown must follow the selected tab, index for index.
        EXPECT_EQ(f->NotebookImpVar->currentIndex(), i);
        // The number is padded to two digits and starts at zero: tab 3 gives pagina03.png. A later
        // run overwrites the same names.
        EXPECT_TRUE(f->grab().save(cartella + QString("/pagina%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    }
}
