// The client card's accounting page in a small host, as the registry will
// hold it, over both stores of the accounting client record: the Paradox
// CLIENTI.DB of an accounting folder made by the test, and the accounting
// program's Firebird archive. Driven through its buttons, typed fields, focus
// changes, the decoding timers and scripted answers.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

#include "ContabilitaParadox.h"
#include "Installazione.h"
#include "ProprietarioContesto.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "patients/ContoForm.h"
#include "patients/FrameClientiPagina2Edit1.h"
#include "patients/FrameClientiPagina2Edit2.h"
#include "patients/Pagina2Clienti.h"
#include "patients/RPagamenForm.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The acute accent that stands for the apostrophe in the card's archive. The copy turns it into a
// plain apostrophe for Paradox and keeps it for Firebird, where a typed apostrophe in the bank
// description becomes an accent too.
const QString Acuto = QStringLiteral("\u00B4");
const QString InUso = QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");
// This message ends a removal at once; the question below is asked when the account has no
// movements, and the removal goes on whichever way it is answered.
const QString ConMovimenti =
    QStringLiteral("Attenzione: il cliente non si può eliminare perché associato ad un conto con movimenti");
const QString SenzaMovimenti =
    QStringLiteral("Attenzione: il cliente è associato ad un conto senza movimenti. Elimino tale conto?");
// Asked after the question about the account, if there is one. It decides for both: No keeps the
// account even when its deletion was accepted.
const QString EliminaCliente = QStringLiteral("Eliminare il cliente dalla contabilità?");

// The registry's place for the page until it holds it: its client query and the page.
struct Ospite : QDialog {
    // The query and the page are children of the dialog, so Qt deletes them with it.
    IBQuery *query;
    TPagina2Clienti *pagina;
    int aperture = 0, chiusure = 0;
    // Takes the address of the context's data module pointer, because the page is built on that
    // same cell. The query works in the module's first transaction, so the host must be gone
    // before the context is.
    explicit Ospite(TDataModuleCuravelF **dm)
    {
        TTabXForm *t = (*dm)->TabX();
        query = new IBQuery(this, t->IBDatabase1(), t->IBTransaction1());
        query->SQL = {"SELECT * FROM CLIENTI ORDER BY CODICE"};
        pagina = new TPagina2Clienti(this, dm);
        pagina->SettaSorgenteClienti(query);
        auto *h = new QHBoxLayout(this);
        h->addWidget(pagina);
        // The counters record how often the page asked to be shown or closed. The host doesn't act
        // on either signal, so a test can tell a refused entry from an accepted one.
        connect(pagina, &TPagina2Clienti::Aperta, this, [this] { ++aperture; });
        connect(pagina, &TPagina2Clienti::Chiusa, this, [this] { ++chiusure; });
    }
    // The registry's cursor on a client, read afresh.
    void vaiA(const QString &codice)
    {
        // The query is closed and its transaction committed and restarted before reading again, so
        // that rows changed by the test through another connection are seen. A transaction left
        // open could go on showing the old card.
        query->Close();
        TransazionePropria *tr = Propria(query->Transaction());
        if (tr->Active())
            tr->Commit();
        tr->StartTransaction();
        query->Open();
        ASSERT_TRUE(query->Locate({"CODICE"}, {codice}));
        // The page takes the client from CodiceCorrente as well as from the query, so both are
        // moved together.
        pagina->CodiceCorrente = codice;
    }
};

// The fixture for the accounting page over its two stores. SetUp() lays out the Paradox folder,
// two clients and the settings; a test may then call usaFirebird() or spoil a file, and apri()
// builds the context and the host. From there entra() copies a card into the accounting record and
// shows it, while vaiA() with SettaggioInterfacciaPagina2(0) shows a record without copying. The
// helpers that read or write records choose the store by whether fb is empty, so one test body can
// serve both.
class Pagina2 : public ConContesto {
protected:
    std::unique_ptr<Ospite> ospite;
    std::unique_ptr<ContabilitaParadox> contab;
    // The path of the Firebird archive, empty while the client record is kept in Paradox. The code
    // tables, the chart of accounts among them, stay in the Paradox folder in both cases.
    QString fb;
    // The next key for rows added to TABX. It grows with each call of imposta(), so two settings
    // in one test don't clash.
    int tabx_ = 400;

    void SetUp() override
    {
        contab = std::make_unique<ContabilitaParadox>(inst.host + "contab/");
        contab->RigheDiProva();
        // One movement on account 06001000001. The removal tests rely on it: that account can't be
        // deleted, while 06001000003 has no movement and can.
        contab->Aggiungi("PNOTA\\PNOTAMOV", "PNOTAMOV.DB",
                         {{{"NumeroRegistrazione", 1},
                           {"Riga", 1},
                           {"Data", QDate(2026, 1, 10)},
                           {"Conto", "06001000001"},
                           {"Dare", 100.0},
                           {"Descrizione", "Fattura 1"}}});
        // The first card has accents in most text columns and a province and telephone longer than
        // the Firebird columns, for the copy tests. The two cards differ in INVIATODA, 0 and 5.
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF, "
                 "TELEFONO, TELAB, TELFAX, NOTE, INVIATODA) VALUES ('0000001', 'D´AMICO LUCA', 'D´AMICO', 'LUCA', "
                 "'Via dell´Orto 3', '23017', 'Sant´Angelo', 'SOND', '01234567890', 'DMCLCU80A01H501X', "
                 "'0342 123456 / 0342 654321 int. 22', '0342 1´1', '0342 9', 'Nota dell´anno', '0')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, INVIATODA) VALUES ('0000002', 'BIANCHI LUCIA', '5')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        // The settings are kept per user, so both users of the installation get them, here and in
        // usaFirebird().
        for (int u : {1, 2}) {
            inst.Parametro(u, "Attiva contabilità", "Si");
            inst.Parametro(u, "Directory contabilità", contab->Cartella());
        }
    }
    void TearDown() override
    {
        // The host goes first, because its page and query still use the data module that the base
        // class takes down.
        ospite.reset();
        ConContesto::TearDown();
    }
    void imposta(const QString &nome, const QString &valore)
    {
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                             .arg(tabx_++)
                             .arg(nome, valore));
    }
    void usaFirebird()
    {
        // Call this before apri(), since the page reads the setting when it starts. Nothing sets
        // fb back to empty, which is why the tests over both stores run Paradox first.
        fb = inst.ArchivioContabilita();
        for (int u : {1, 2})
            inst.Parametro(u, "Standard Contabilità", "FB");
    }
    // The window's context and the page, started as the registry starts it.
    void apri(bool menuPrincipale = true)
    {
        ApriContesto();
        ASSERT_TRUE(dm->VerificaCollContabilita());
        ospite = std::make_unique<Ospite>(contesto->CellaDataModule);
        pagina()->Inizializza();
        // With Firebird the links are opened by a separate call, as from the main menu. It is
        // skipped when the page found accounting unavailable, so that a test can look at that
        // state.
        if (!fb.isEmpty() && menuPrincipale && pagina()->CollegamentoContabilitaAttivo) {
            ASSERT_TRUE(pagina()->AttivaCollegamentiContabilita());
        }
        ospite->show();
        ospite->activateWindow();
        // Focus changes reach the fields just when the window is active, and much of the page's
        // checking runs on leaving a field.
        ASSERT_TRUE(QTest::qWaitForWindowActive(ospite.get()));
    }
    TPagina2Clienti *pagina() { return ospite->pagina; }
    TFrameClientiPagina2Edit1 *f1() { return pagina()->FrameClientiPagina2Edit1_1; }
    TFrameClientiPagina2Edit2 *f2() { return pagina()->FrameClientiPagina2Edit2_1; }

    // Into page 2 as from the registry's "Pagina 2": the copy, then the view.
    void entra(const QString &codice)
    {
        ospite->vaiA(codice);
        // A failed ASSERT ends this helper and not the test that called it, though the test is
        // still marked as failed.
        ASSERT_TRUE(pagina()->VaiADatiContabili());
        ASSERT_EQ(pagina()->StatoEditazionePagina2, 0);
    }
    void clic(QPushButton *b)
    {
        // A mouse click on a disabled button does nothing, so without this check a wrong state
        // would show up later as a puzzling difference.
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types into a field and leaves it with Tab, as the operator does.
    void digita(QLineEdit *campo, const QString &testo)
    {
        // The whole text is selected so that typing replaces it. An empty text needs the Delete
        // key, since typing nothing would leave the old value. The focus stays in the field;
        // esci() is what leaves it.
        campo->setFocus();
        QApplication::processEvents();
        campo->selectAll();
        if (testo.isEmpty())
            QTest::keyClick(campo, Qt::Key_Delete);
        else
            QTest::keyClicks(campo, testo);
    }
    void esci(QLineEdit *campo)
    {
        // The field must have the focus before Tab is sent, or the exit check wouldn't run. A
        // message expected from that check has to be scripted before this call.
        campo->setFocus();
        QApplication::processEvents();
        QTest::keyClick(campo, Qt::Key_Tab);
        // a field that refuses the exit takes the focus back once the exit is over (a posted call)
        QApplication::processEvents();
    }
    static void attendi(QTimer *t) { EXPECT_TRUE(FaiScattareFinoAllaQuiete(t)); }

    // The accounting record in CLIENTI.DB, every field by name; empty when missing.
    QVariantMap recordParadox(const QString &codice)
    {
        // A table of its own is opened on the file, so the values are those stored and not those
        // held by the page. A missing record gives an empty map, which inContabilita() takes as
        // absent.
        TabellaParadox t;
        t.Apri(contab->Percorso("CLIENTI", "CLIENTI.DB"));
        QVariantMap r;
        if (t.FindKey({codice}))
            for (const CampoParadox &c : t.Campi())
                r[c.nome] = t.Valore(c.nome);
        return r;
    }
    bool inParadox(const QString &relativa, const QString &file, const QString &codice)
    {
        TabellaParadox t;
        t.Apri(contab->Percorso(relativa, file));
        return t.FindKey({codice});
    }
    // Another workstation removes a record of a Paradox table.
    void eliminaParadox(const QString &relativa, const QString &file, const QString &codice)
    {
        TabellaParadox t;
        t.Apri(contab->Percorso(relativa, file));
        // The record must exist beforehand, or the test would go on without the removal it is
        // meant to show.
        ASSERT_TRUE(t.FindKey({codice}));
        t.Delete();
    }
    QList<QVariantList> rigaFB(const QString &colonne, const QString &codice)
    {
        // Returns a list of rows, so a missing client is an empty list and can't be mistaken for a
        // row of NULLs.
        return LeggiRighe(fb, "SELECT " + colonne + " FROM CLIENTI WHERE CODICE = '" + codice + "'");
    }
    // A record of the accounting archive, as the page shows it.
    void recordContabile(const QString &codice, const QString &conto, const QString &spese = QString())
    {
        // Adds the record straight to the store in use, without the page's copy. An empty
        // collection charge is bound as NULL in Firebird.
        if (fb.isEmpty())
            contab->Aggiungi(
                "CLIENTI", "CLIENTI.DB",
                {{{"Codice", codice}, {"RagSoc", "CLIENTE " + codice}, {"Conto", conto}, {"SpeseIncasso", spese}}});
        else
            SQLSuFile(fb, "INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO, SPESEINCASSO) VALUES (?, ?, ?, ?)",
                      {{codice, "CLIENTE " + codice, conto, spese.isEmpty() ? QVariant() : QVariant(spese)}});
    }
    bool inContabilita(const QString &codice)
    {
        return fb.isEmpty() ? !recordParadox(codice).isEmpty() : !rigaFB("CODICE", codice).isEmpty();
    }
};

// ---------------------------------------------------------------- the copy

TEST_F(Pagina2, CopiaInParadoxConGliApostrofi)
{
    // The copy is checked field by field in the file: the accents have become apostrophes, TELAB
    // has gone to Telefono2 and TELFAX to Fax.
    apri();
    ASSERT_TRUE(pagina()->CollegamentoContabilitaAttivo);
    entra("0000001");
    EXPECT_EQ(ospite->aperture, 1);
    const QVariantMap r = recordParadox("0000001");
    EXPECT_EQ(r["RagSoc"], QVariant("D'AMICO LUCA"));
    EXPECT_EQ(r["Indirizzo"], QVariant("Via dell'Orto 3"));
    EXPECT_EQ(r["Citta"], QVariant("Sant'Angelo"));
    EXPECT_EQ(r["Telefono2"], QVariant("0342 1'1"));
    EXPECT_EQ(r["Note"], QVariant("Nota dell'anno"));
    EXPECT_EQ(r["Pi"], QVariant("01234567890"));
    EXPECT_EQ(r["Cf"], QVariant("DMCLCU80A01H501X"));
    EXPECT_EQ(r["Cap"], QVariant("23017"));
    EXPECT_EQ(r["Fax"], QVariant("0342 9"));
    // the view shows the new record
    EXPECT_EQ(f1()->EditCodice->text(), QString("0000001"));
    EXPECT_EQ(pagina()->currentWidget(), f1());
    EXPECT_TRUE(f1()->ButtonEdita->isEnabled());
    EXPECT_FALSE(f2()->ButtonMemorizza->isEnabled());

    // a second copy edits the same record and leaves the page's own fields alone
    contab->Aggiungi("CLIENTI", "CLIENTI.DB", {});
    {
        // A payment code is written into the record as if saved earlier. The block closes this
        // table before the page copies the card again.
        TabellaParadox t;
        t.Apri(contab->Percorso("CLIENTI", "CLIENTI.DB"));
        ASSERT_TRUE(t.FindKey({"0000001"}));
        t.Edit();
        t.SetValore("CodicePagamento", "A1");
        t.Post();
    }
    // The second copy must overwrite the name and also empty the fax: a NULL on the card has to
    // clear the old value instead of being skipped.
    inst.SQLArchivio("UPDATE CLIENTI SET RAGSOC='D´AMICO LUCA ANTONIO', TELFAX=NULL WHERE CODICE='0000001'");
    entra("0000001");
    const QVariantMap r2 = recordParadox("0000001");
    EXPECT_EQ(r2["RagSoc"], QVariant("D'AMICO LUCA ANTONIO"));
    EXPECT_TRUE(r2["Fax"].isNull());
    EXPECT_EQ(r2["CodicePagamento"], QVariant("A1"));
    TabellaParadox t;
    t.Apri(contab->Percorso("CLIENTI", "CLIENTI.DB"));
    // Still one record: the second copy found the client by code and edited it, without appending
    // another.
    EXPECT_EQ(t.RecordCount(), 1);
}

TEST_F(Pagina2, CopiaInFirebirdTieneLAccentoETaglia)
{
    usaFirebird();
    // With surname and first name missing on the card, the copy must write NULL for them, as it
    // does for the other empty columns.
    inst.SQLArchivio("UPDATE CLIENTI SET COGNOME=NULL, NOME=NULL WHERE CODICE='0000002'");
    apri();
    entra("0000001");
    // The texts are cut to what this store takes: SOND becomes SO, and the telephone stops after
    // 20 characters, at "0342 123456 / 0342 6". Without the cut the long values would not match
    // the columns.
    EXPECT_EQ(rigaFB("RAGSOC, INDIRIZZO, CITTA, PROVINCIA, TELEFONO1, TELEFONO2, FAX, NOTE, PI, CF, CAP, PFCOGNOME, "
                     "PFNOME",
                     "0000001"),
              (QList<QVariantList>{{"D" + Acuto + "AMICO LUCA", "Via dell" + Acuto + "Orto 3",
                                    "Sant" + Acuto + "Angelo", "SO", "0342 123456 / 0342 6", "0342 1" + Acuto + "1",
                                    "0342 9", "Nota dell" + Acuto + "anno", "01234567890", "DMCLCU80A01H501X", "23017",
                                    "D" + Acuto + "AMICO", "LUCA"}}));
    // empty columns of the card, surname and first name included, are NULL
    entra("0000002");
    EXPECT_EQ(rigaFB("RAGSOC, INDIRIZZO, PROVINCIA, TELEFONO1, PFCOGNOME, PFNOME", "0000002"),
              (QList<QVariantList>{{"BIANCHI LUCIA", QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));
    // a copy over an existing record keeps the page's fields
    SQLSuFile(fb, "UPDATE CLIENTI SET CONTO='06001000003' WHERE CODICE='0000002'");
    inst.SQLArchivio("UPDATE CLIENTI SET RAGSOC='BIANCHI LUCIA MARIA' WHERE CODICE='0000002'");
    entra("0000002");
    EXPECT_EQ(rigaFB("RAGSOC, CONTO", "0000002"), (QList<QVariantList>{{"BIANCHI LUCIA MARIA", "06001000003"}}));
    EXPECT_EQ(f1()->EditConto->text(), QString("06001000003"));
    // The account's description comes from the Paradox chart even though the client record is in
    // Firebird.
    EXPECT_EQ(f1()->StaticConto->text(), QString("Bianchi Lucia"));
}

TEST_F(Pagina2, CopiaNonRiuscitaRestaSullaPagina1)
{
    apri();
    // CLIENTI.DB damaged after the start: reported, not a crash, page 2 not shown
    QFile f(contab->Percorso("CLIENTI", "CLIENTI.DB"));
    // The file is overwritten after apri() has succeeded, so the failure meets the copy and not
    // the opening check.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'x'));
    f.close();
    ospite->vaiA("0000001");
    // The text expected here is the beginning of the message; what follows the line break depends
    // on the error.
    copione->MessaggioCon("Errore interno durante l'aggiornamento dei dati del cliente 0000001 nell'anagrafica "
                          "della contabilità:\r\n");
    EXPECT_FALSE(pagina()->VaiADatiContabili());
    // The page didn't signal that it was opened, so the registry has no reason to leave page 1.
    EXPECT_EQ(ospite->aperture, 0);
}

// ---------------------------------------------------------------- availability and entry

TEST_F(Pagina2, Disponibilita)
{
    // One case gives a way to spoil the installation, the messages expected in order while the
    // page starts, and whether accounting is still available afterwards.
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QStringList messaggi;
        bool attivo;
    };
    // A missing client table switches accounting off, while missing payments or accounts are
    // reported and the page stays in use. The case that changes the user setting stands last
    // because the installation is shared: the folder is laid out again for each case, but that
    // setting is not put back.
    std::vector<Caso> casi = {
        {"CLIENTI.DB mancante",
         [&] { QFile::remove(contab->Percorso("CLIENTI", "CLIENTI.DB")); },
         {"Attenzione: Problema con l'apertura della tabella Clienti della contabilita!"},
         false},
        {"PAGAMENT e PCONTI mancanti",
         [&] {
             QFile::remove(contab->Percorso("INITAB\\PAGAMENT", "PAGAMENT.DB"));
             QFile::remove(contab->Percorso("PCONTI", "PCONTI.DB"));
         },
         {"Errore durante la connessione all'archivio dei pagamenti",
          "Errore durante la connessione all'archivio dei conti"},
         true},
        // the setting wants "Si" exactly
        {"contabilità spenta",
         [&] { inst.SQLUtenti("UPDATE TABPLIMBAR SET VALORE='si' WHERE PARAMETRO='Attiva contabilità'"); },
         {},
         false},
    };
    // one installation: each case lays the accounting folder out again and spoils it
    for (auto &c : casi) {
        SCOPED_TRACE(c.nome);
        contab = std::make_unique<ContabilitaParadox>(inst.host + "contab/");
        contab->RigheDiProva();
        // The spoiling comes after the rows are laid out and before apri(), since the page looks
        // at the tables while it starts.
        c.prepara();
        for (const QString &m : c.messaggi)
            copione->Messaggio(m);
        apri();
        EXPECT_EQ(pagina()->CollegamentoContabilitaAttivo, c.attivo);
        VerificaCopione();
        // The host is dropped before the context it works on, and both must go before the next
        // case opens new ones.
        ospite.reset();
        contesto.reset();
    }
}

TEST_F(Pagina2, FirebirdSoloDalMenuPrincipale)
{
    usaFirebird();
    // Opened without the activation, so accounting counts as available but its links are not yet
    // active. The refusals below come from that difference.
    apri(false);
    ASSERT_TRUE(pagina()->CollegamentoContabilitaAttivo);
    EXPECT_FALSE(pagina()->CollegamentiAttivati);
    // the code tables wait for an opening from the main menu
    EXPECT_FALSE(pagina()->TabPagamenBDE->Aperta());
    copione->Messaggio("Questa sezione è utilizzabile solo se si accede all'anagrafica clienti dal menu principale");
    EXPECT_FALSE(pagina()->AccessoConsentito("0", false));
    copione->Messaggio("L'eliminazione è consentita solo se si accede all'anagrafica clienti dal menu principale");
    // The removal check refuses as well, with its own wording, so page 1 can't delete a client
    // whose accounting record can't be reached.
    EXPECT_FALSE(pagina()->ControlloEliminazioneCliente("0000001").Consentito);
    VerificaCopione();
    // from the edit page the sender is checked before the store
    copione->Messaggio("Operazione non consentita");
    // The same sender, 5, is refused in two ways. With the second argument true the sender itself
    // is rejected first; with false the missing activation is reported.
    EXPECT_FALSE(pagina()->AccessoConsentito("5", true));
    copione->Messaggio("Questa sezione è utilizzabile solo se si accede all'anagrafica clienti dal menu principale");
    EXPECT_FALSE(pagina()->AccessoConsentito("5", false));
    VerificaCopione();
    // After the activation the same call for sender 0 succeeds, which ties the earlier refusal to
    // the links. An empty sender is still refused.
    ASSERT_TRUE(pagina()->AttivaCollegamentiContabilita());
    EXPECT_TRUE(pagina()->TabPagamenBDE->Aperta());
    EXPECT_EQ(f2()->ComboSpeseIncasso->count(), 3);
    EXPECT_TRUE(pagina()->AccessoConsentito("0", false));
    copione->Messaggio("Operazione non consentita");
    EXPECT_FALSE(pagina()->AccessoConsentito("", false));
    EXPECT_FALSE(pagina()->DaSincronizzare("5"));
    EXPECT_TRUE(pagina()->DaSincronizzare("0"));
}

TEST_F(Pagina2, TuttiIClientiInContabilita)
{
    // With these settings the sender no longer matters: 5 gets in and an empty one is
    // synchronised, both refused in the test before this.
    imposta("ContTuttiCliFT2", "1");
    imposta("ContTuttiCliFT", "0");
    apri();
    EXPECT_TRUE(pagina()->ContabilizzaTuttiClienti);
    EXPECT_TRUE(pagina()->AccessoConsentito("5", true));
    EXPECT_TRUE(pagina()->DaSincronizzare(""));
}

TEST_F(Pagina2, ArchivioFirebirdSenzaClienti)
{
    usaFirebird();
    // The table is dropped before the page opens. The page reports it and marks accounting as
    // unavailable, and apri() then skips the activation.
    SQLSuFile(fb, "DROP TABLE CLIENTI");
    copione->Messaggio("Attenzione: Problema con l'apertura dei Clienti della contabilita!");
    apri();
    EXPECT_FALSE(pagina()->CollegamentoContabilitaAttivo);
    copione->Messaggio("Operazione non consentita");
    EXPECT_FALSE(pagina()->AccessoConsentito("0", false));
}

// ---------------------------------------------------------------- view and edit

TEST_F(Pagina2, ModificaInParadox)
{
    apri();
    entra("0000001");
    clic(f1()->ButtonEdita);
    // State 2 is editing and 0 is viewing. The two frames swap their buttons with it, so Edita
    // can't be pressed again while a change is open.
    EXPECT_EQ(pagina()->StatoEditazionePagina2, 2);
    EXPECT_EQ(pagina()->currentWidget(), f2());
    EXPECT_FALSE(f1()->ButtonEdita->isEnabled());
    EXPECT_TRUE(f2()->ButtonMemorizza->isEnabled());
    EXPECT_EQ(f2()->EditCodice->text(), QString("0000001"));
    EXPECT_EQ(f2()->ComboSpeseIncasso->currentIndex(), 0);

    // a typed code is decoded a moment later; an unknown one is refused on leaving
    digita(f2()->EditCodicePagamento, "B2");
    // Typing alone decodes nothing: it starts a timer of 400 milliseconds, and the description
    // appears when that runs out.
    EXPECT_TRUE(f2()->StaticPagamento->text().isEmpty());
    EXPECT_EQ(f2()->TimerPagamento->interval(), 400);
    attendi(f2()->TimerPagamento);
    EXPECT_EQ(f2()->StaticPagamento->text(), QString("Ri.Ba. 30 gg"));
    digita(f2()->EditNaturaGiuridica, "XX");
    // The check runs on leaving the field. An unknown code is reported and cleared, and the focus
    // comes back so the operator can type another.
    copione->Messaggio("Attenzione: impostato codice natura giuridica inesistente");
    esci(f2()->EditNaturaGiuridica);
    VerificaCopione();
    EXPECT_TRUE(f2()->EditNaturaGiuridica->text().isEmpty());
    EXPECT_TRUE(f2()->EditNaturaGiuridica->hasFocus());
    digita(f2()->EditNaturaGiuridica, "SRL");
    esci(f2()->EditNaturaGiuridica);
    digita(f2()->EditConto, "06001000009");
    copione->Messaggio("Attenzione: impostato codice conto inesistente");
    esci(f2()->EditConto);
    VerificaCopione();
    digita(f2()->EditConto, "06001000003");
    esci(f2()->EditConto);

    // our bank's pending decoding runs on entering the client's bank
    digita(f2()->EditCodiceNsBanca, "00003");
    // The timer must still be running here, or the next step would prove nothing: moving to the
    // client's bank has to finish the decoding at once and stop the timer.
    ASSERT_TRUE(f2()->TimerNsBanca->isActive());
    f2()->EditCodiceBanca->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(f2()->TimerNsBanca->isActive());
    EXPECT_EQ(f2()->StaticDescrizioneNsBanca->text(), QString("Intesa Sanpaolo"));

    // the client's bank fills only what is empty, with its agency
    f2()->EditCodiceSportelloCAB->setText("99999");
    digita(f2()->EditCodiceBanca, "00001");
    esci(f2()->EditCodiceBanca);
    // The description is the bank's name followed by Ag. and its agency. The CAB typed beforehand,
    // 99999, is kept because the bank fills just the empty fields.
    EXPECT_EQ(f2()->EditDescrizioneBanca->text(), QString("Banca Popolare di Sondrio Ag. Morbegno"));
    EXPECT_EQ(f2()->EditCodiceBancaABI->text(), QString("05696"));
    EXPECT_EQ(f2()->EditCodiceSportelloCAB->text(), QString("99999"));
    EXPECT_EQ(f2()->EditNContoCorrente->text(), QString("000001234567"));
    // the same code left again is not checked again
    f2()->EditCodiceBancaABI->clear();
    // The ABI field was cleared just before. If leaving the unchanged bank code checked it again,
    // 05696 would come back; it stays empty because the code equals the last one checked.
    esci(f2()->EditCodiceBanca);
    EXPECT_TRUE(f2()->EditCodiceBancaABI->text().isEmpty());
    EXPECT_EQ(f2()->UltimaBancaVerificata(), QString("00001"));
    // a bank without agency: the description alone
    for (QLineEdit *e : {f2()->EditDescrizioneBanca, f2()->EditCodiceSportelloCAB, f2()->EditNContoCorrente})
        e->clear();
    digita(f2()->EditCodiceBanca, "00002");
    esci(f2()->EditCodiceBanca);
    EXPECT_EQ(f2()->EditDescrizioneBanca->text(), QString("Credito Valtellinese"));
    EXPECT_EQ(f2()->EditCodiceBancaABI->text(), QString("05216"));
    // Bank 00002 has no account number to give, so the field stays empty and is saved as NULL
    // further down.
    EXPECT_TRUE(f2()->EditNContoCorrente->text().isEmpty());
    digita(f2()->EditCodiceBanca, "77777");
    copione->Messaggio("Attenzione: impostato codice banca inesistente");
    esci(f2()->EditCodiceBanca);
    VerificaCopione();
    EXPECT_TRUE(f2()->EditCodiceBanca->text().isEmpty());
    EXPECT_TRUE(f2()->EditCodiceBanca->hasFocus());
    digita(f2()->EditCodiceBanca, "00002");
    esci(f2()->EditCodiceBanca);

    // The entry at index 2 is saved as code 02 and shown in the view as Spese bonifico.
    f2()->ComboSpeseIncasso->setCurrentIndex(2);
    f2()->EditDescrizioneBanca->setText("Credito dell'Adda");
    clic(f2()->ButtonMemorizza);
    EXPECT_EQ(pagina()->StatoEditazionePagina2, 0);
    const QVariantMap r = recordParadox("0000001");
    EXPECT_EQ(r["CodicePagamento"], QVariant("B2"));
    EXPECT_EQ(r["CodiceBanca"], QVariant("00002"));
    EXPECT_EQ(r["DescrizioneBanca"], QVariant("Credito dell'Adda"));
    EXPECT_EQ(r["CodiceSportelloCAB"], QVariant("11000"));
    EXPECT_TRUE(r["NContoCorrente"].isNull());
    EXPECT_EQ(r["SpeseIncasso"], QVariant("02"));
    // The code of our own bank is kept in the field Info2, apart from the client's bank in
    // CodiceBanca.
    EXPECT_EQ(r["Info2"], QVariant("00003"));
    EXPECT_EQ(r["NaturaGiuridica"], QVariant("SRL"));
    EXPECT_EQ(r["Conto"], QVariant("06001000003"));
    // Saving page 2 leaves the fields copied from the card as they were.
    EXPECT_EQ(r["RagSoc"], QVariant("D'AMICO LUCA"));
    // the view decodes what was saved
    EXPECT_EQ(f1()->StaticPagamento->text(), QString("Ri.Ba. 30 gg"));
    EXPECT_EQ(f1()->StaticSpeseIncasso->text(), QString("Spese bonifico"));
    EXPECT_EQ(f1()->StaticDescrizioneNsBanca->text(), QString("Intesa Sanpaolo"));
    EXPECT_EQ(f1()->StaticNaturaGiuridica->text(), QString("Società a responsabilità limitata"));
    EXPECT_EQ(f1()->StaticConto->text(), QString("Bianchi Lucia"));
    EXPECT_EQ(f1()->EditDescrizioneBanca->text(), QString("Credito dell'Adda"));

    // Annulla writes nothing
    clic(f1()->ButtonEdita);
    EXPECT_EQ(f2()->ComboSpeseIncasso->currentIndex(), 2);
    // The new code is typed but not saved. Annulla must go back to the view with B2 still in the
    // file.
    digita(f2()->EditCodicePagamento, "C3");
    clic(f2()->ButtonAnnulla);
    EXPECT_EQ(pagina()->StatoEditazionePagina2, 0);
    EXPECT_EQ(recordParadox("0000001")["CodicePagamento"], QVariant("B2"));
    clic(f1()->ButtonChiudi);
    EXPECT_EQ(ospite->chiusure, 1);
}

TEST_F(Pagina2, SpesaIncassoSconosciuta)
{
    // The second pass can't go back to Paradox once usaFirebird() has run, so the order of the two
    // values matters.
    for (bool firebird : {false, true}) {
        SCOPED_TRACE(firebird ? "FB" : "Paradox");
        if (firebird)
            usaFirebird();
        recordContabile("0000002", QString(), "99");
        apri();
        ospite->vaiA("0000002");
        // Shows the record as it stands. Going through entra() would copy the card first, which
        // isn't wanted here.
        pagina()->SettaggioInterfacciaPagina2(0);
        EXPECT_TRUE(f1()->StaticSpeseIncasso->text().isEmpty());
        clic(f1()->ButtonEdita);
        // Code 99 is not in the table of charges, so the view shows no text and the combo has no
        // selection. Saving in that state writes NULL, and the unknown code is lost.
        EXPECT_EQ(f2()->ComboSpeseIncasso->currentIndex(), -1);
        clic(f2()->ButtonMemorizza);
        EXPECT_EQ(pagina()->StatoEditazionePagina2, 0);
        if (firebird) {
            EXPECT_EQ(rigaFB("SPESEINCASSO", "0000002"), (QList<QVariantList>{{QVariant()}}));
        } else {
            EXPECT_TRUE(recordParadox("0000002")["SpeseIncasso"].isNull());
        }
        ospite.reset();
        contesto.reset();
    }
}

TEST_F(Pagina2, ModificaInFirebirdConValoriLegati)
{
    usaFirebird();
    apri();
    entra("0000001");
    clic(f1()->ButtonEdita);
    digita(f2()->EditCodicePagamento, "A1");
    esci(f2()->EditCodicePagamento);
    // The apostrophe in a description is stored as the accent, while the one in the account number
    // is kept, so the two kinds of field are treated differently on saving.
    f2()->EditDescrizioneBanca->setText("Banca dell'Adda");
    // codes are values: an apostrophe in one reaches the archive as it stands
    f2()->EditNContoCorrente->setText("12'4");
    f2()->ComboSpeseIncasso->setCurrentIndex(1);
    clic(f2()->ButtonMemorizza);
    EXPECT_EQ(pagina()->StatoEditazionePagina2, 0);
    // Fields left empty in the form arrive as NULL and not as empty text, and the client's name is
    // untouched by this save.
    EXPECT_EQ(rigaFB("CODICEPAGAMENTO, DESCRIZIONEBANCA, NCONTOCORRENTE, SPESEINCASSO, CODICEBANCA, CONTO, RAGSOC",
                     "0000001"),
              (QList<QVariantList>{{"A1", "Banca dell" + Acuto + "Adda", "12'4", "01", QVariant(), QVariant(),
                                    "D" + Acuto + "AMICO LUCA"}}));
    EXPECT_EQ(f1()->EditDescrizioneBanca->text(), "Banca dell" + Acuto + "Adda");
    EXPECT_EQ(f1()->StaticPagamento->text(), QString("Rimessa diretta"));
}

// A record removed meanwhile by another workstation: the save says so and
// writes nothing, in either store; the page stays in editing.
TEST_F(Pagina2, SalvataggioSuRecordScomparso)
{
    for (bool firebird : {false, true}) {
        SCOPED_TRACE(firebird ? "FB" : "Paradox");
        if (firebird)
            usaFirebird();
        apri();
        entra("0000001");
        clic(f1()->ButtonEdita);
        digita(f2()->EditCodicePagamento, "A1");
        // The record disappears after editing has begun, so the page holds data for a client that
        // is no longer in the store.
        if (firebird)
            SQLSuFile(fb, "DELETE FROM CLIENTI WHERE CODICE='0000001'");
        else
            eliminaParadox("CLIENTI", "CLIENTI.DB", "0000001");
        copione->MessaggioCon("Errore interno durante l'aggiornamento dei dati del cliente 0000001 nell'anagrafica "
                              "della contabilità\r\n");
        clic(f2()->ButtonMemorizza);
        VerificaCopione();
        // The save must not create the record again. The page stays in editing with the typed
        // code, so the operator's work is still on the screen.
        EXPECT_EQ(pagina()->StatoEditazionePagina2, 2);
        EXPECT_EQ(f2()->EditCodicePagamento->text(), QString("A1"));
        EXPECT_FALSE(inContabilita("0000001"));
        ospite.reset();
        contesto.reset();
    }
}

// ---------------------------------------------------------------- removal

TEST_F(Pagina2, EliminaConContoConMovimenti)
{
    // The record is linked to the account that has the movement laid down in SetUp().
    recordContabile("0000001", "06001000001");
    apri();
    ospite->vaiA("0000001");
    pagina()->SettaggioInterfacciaPagina2(0);
    EXPECT_EQ(f1()->StaticConto->text(), QString("Rossi Mario"));
    // refused before any question
    copione->Messaggio(ConMovimenti);
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_TRUE(inContabilita("0000001"));
    EXPECT_TRUE(inParadox("PCONTI", "PCONTI.DB", "06001000001"));
    EXPECT_EQ(ospite->chiusure, 0);
    // the deletion on page 1 gets the same refusal before its own question
    copione->Messaggio(ConMovimenti);
    const ControlloContoCliente c = pagina()->ControlloEliminazioneCliente("0000001");
    EXPECT_FALSE(c.Consentito);
}

// The account offered for deletion goes only with the client: a declined
// removal keeps it, an accepted one takes both; in both stores.
TEST_F(Pagina2, EliminaConContoSenzaMovimenti)
{
    for (bool firebird : {false, true}) {
        SCOPED_TRACE(firebird ? "FB" : "Paradox");
        if (firebird)
            usaFirebird();
        recordContabile("0000002", "06001000003");
        apri();
        ospite->vaiA("0000002");
        pagina()->SettaggioInterfacciaPagina2(0);

        // Yes to the account and No to the client. If the account were deleted as soon as its
        // question was answered, it would be missing from the chart afterwards.
        copione->Messaggio(SenzaMovimenti, mrYes).Messaggio(EliminaCliente, mrNo);
        clic(f1()->ButtonElimina);
        VerificaCopione();
        EXPECT_TRUE(inContabilita("0000002"));
        EXPECT_TRUE(inParadox("PCONTI", "PCONTI.DB", "06001000003"));
        EXPECT_EQ(ospite->chiusure, 0);

        // No to the account and Yes to the client: the client goes, the account stays, and the
        // page closes.
        copione->Messaggio(SenzaMovimenti, mrNo).Messaggio(EliminaCliente, mrYes);
        clic(f1()->ButtonElimina);
        VerificaCopione();
        EXPECT_FALSE(inContabilita("0000002"));
        EXPECT_TRUE(inParadox("PCONTI", "PCONTI.DB", "06001000003"));
        EXPECT_EQ(ospite->chiusure, 1);

        // The round before removed the client, so the record is added again for the case where
        // both answers are Yes.
        recordContabile("0000002", "06001000003");
        pagina()->SettaggioInterfacciaPagina2(0);
        copione->Messaggio(SenzaMovimenti, mrYes).Messaggio(EliminaCliente, mrYes);
        clic(f1()->ButtonElimina);
        VerificaCopione();
        EXPECT_FALSE(inContabilita("0000002"));
        EXPECT_FALSE(inParadox("PCONTI", "PCONTI.DB", "06001000003"));
        EXPECT_EQ(ospite->chiusure, 2);
        ospite.reset();
        contesto.reset();
        // The last round deleted the account from the chart, which both stores share, so it is put
        // back for the Firebird pass.
        contab->Aggiungi(
            "PCONTI", "PCONTI.DB",
            {{{"Codice", "06001000003"}, {"Mastro", "06"}, {"Tipo", 3}, {"Descrizione", "Bianchi Lucia"}}});
    }
}

TEST_F(Pagina2, EliminaSenzaContoEConClienteInUso)
{
    // The record has no account, so there is nothing to check for movements.
    recordContabile("0000002", QString());
    apri();
    ospite->vaiA("0000002");
    pagina()->SettaggioInterfacciaPagina2(0);
    {
        // another operator is editing the client: nothing else happens
        LockEsterno lock(inst.archivio, "UPDATE CLIENTI SET CODICE=CODICE WHERE CODICE='0000002'");
        // The lock on the client's row is held until the block ends. The page must meet it before
        // asking for anything, and the same button works once the lock is released.
        copione->Messaggio(InUso);
        clic(f1()->ButtonElimina);
        VerificaCopione();
        EXPECT_TRUE(inContabilita("0000002"));
    }
    // no account: only the removal's own question
    copione->Messaggio(EliminaCliente, mrYes);
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_FALSE(inContabilita("0000002"));
    EXPECT_EQ(ospite->chiusure, 1);
}

// The deletion of a client on page 1: the check before its confirmation, the
// accounting record and then the account after the main row.
TEST_F(Pagina2, EliminazioneDallaPagina1)
{
    for (bool firebird : {false, true}) {
        SCOPED_TRACE(firebird ? "FB" : "Paradox");
        if (firebird)
            usaFirebird();
        recordContabile("0000002", "06001000003");
        apri();
        copione->Messaggio(SenzaMovimenti, mrYes);
        // The check asks about the account and returns the answer without acting on it.
        // EliminaDaContabilita() gets this result later, so the operator can still give up in
        // between.
        const ControlloContoCliente c = pagina()->ControlloEliminazioneCliente("0000002");
        VerificaCopione();
        EXPECT_TRUE(c.Consentito);
        EXPECT_TRUE(c.Trovato);
        EXPECT_TRUE(c.EliminaConto);
        // the registry asks its own question meanwhile: the account is still there
        EXPECT_TRUE(inParadox("PCONTI", "PCONTI.DB", "06001000003"));
        ASSERT_TRUE(pagina()->EliminaDaContabilita("0000002", c));
        EXPECT_FALSE(inContabilita("0000002"));
        EXPECT_FALSE(inParadox("PCONTI", "PCONTI.DB", "06001000003"));
        // a client with no accounting record: no question, nothing to delete
        const ControlloContoCliente nessuno = pagina()->ControlloEliminazioneCliente("0000001");
        EXPECT_TRUE(nessuno.Consentito);
        EXPECT_FALSE(nessuno.Trovato);
        EXPECT_TRUE(pagina()->EliminaDaContabilita("0000001", nessuno));
        ospite.reset();
        contesto.reset();
        contab->Aggiungi(
            "PCONTI", "PCONTI.DB",
            {{{"Codice", "06001000003"}, {"Mastro", "06"}, {"Tipo", 3}, {"Descrizione", "Bianchi Lucia"}}});
    }
}

// The look-up buttons put the focus on their field; a look-up closed without
// a choice leaves the field as it was, a choice fills it (the bank also the
// empty bank fields).
TEST_F(Pagina2, PulsantiDiRicercaEDidascalie)
{
    apri();
    entra("0000001");
    clic(f1()->ButtonEdita);
    // A value is put in beforehand so that a cancelled look-up can be shown to leave it alone.
    f2()->EditCodicePagamento->setText("A1");
    const std::pair<QPushButton *, QWidget *> coppie[] = {
        {f2()->ButtonPagamento, f2()->EditCodicePagamento},
        {f2()->ButtonBanca, f2()->EditCodiceBanca},
        {f2()->ButtonNsBanca, f2()->EditCodiceNsBanca},
        {f2()->ButtonNaturaGiuridica, f2()->EditNaturaGiuridica},
        {f2()->ButtonConto, f2()->EditConto},
        {f2()->SpeedABI, f2()->EditCodiceBancaABI},
        {f2()->SpeedCAB, f2()->EditCodiceSportelloCAB},
        {f2()->SpeedCC, f2()->EditNContoCorrente},
        {f2()->SpeedSpeseIncasso, f2()->ComboSpeseIncasso},
    };
    // The buttons listed here open a window, which the loop cancels. The others are missing from
    // the map because they just move the focus to their field, so no answer is scripted for them.
    const std::map<QString, QString> finestre = {{"ButtonPagamento", "RPagamenForm"},
                                                 {"ButtonBanca", "RBancaForm"},
                                                 {"ButtonNsBanca", "RBancaForm"},
                                                 {"ButtonNaturaGiuridica", "RNatGiuForm"},
                                                 {"ButtonConto", "ContoForm"}};
    for (const auto &[b, campo] : coppie) {
        SCOPED_TRACE(b->objectName().toStdString());
        if (finestre.count(b->objectName()))
            copione->Modale(finestre.at(b->objectName()), [](QDialog *) { return int(mrCancel); });
        clic(b);
        // Lets pending focus changes take place before the field is checked.
        QApplication::processEvents();
        VerificaCopione();
        EXPECT_TRUE(campo->hasFocus());
    }
    EXPECT_EQ(f2()->EditCodicePagamento->text(), QString("A1"));
    EXPECT_EQ(f2()->ButtonConto->text(), QString("C&onto"));
    EXPECT_EQ(f2()->ButtonNaturaGiuridica->text(), QString("Nat. &Giur."));

    // a choice in each look-up
    auto scegli = [this](const QString &finestra, const QString &codice) {
        // The code is captured by value because the function runs at a later click, when the
        // argument of this call no longer exists.
        copione->Modale(finestra, [codice](QDialog *d) {
            auto *r = static_cast<TRicercaContabForm *>(d);
            // Goes back to the table's main order, so that the key given to FindKey() is compared
            // with the code. A code that isn't found cancels the window, and the check on the
            // field then fails.
            r->Tabella.SetIndice();
            return r->Tabella.FindKey({codice}) ? int(mrOk) : int(mrCancel);
        });
    };
    scegli("RPagamenForm", "C3");
    clic(f2()->ButtonPagamento);
    EXPECT_EQ(f2()->EditCodicePagamento->text(), QString("C3"));
    for (QLineEdit *e :
         {f2()->EditDescrizioneBanca, f2()->EditCodiceBancaABI, f2()->EditCodiceSportelloCAB, f2()->EditNContoCorrente})
        e->clear();
    // The other bank fields are empty but this one is not, so choosing bank 00001 must fill three
    // of them and leave 99999, as typing the code does.
    f2()->EditCodiceSportelloCAB->setText("99999");
    scegli("RBancaForm", "00001");
    clic(f2()->ButtonBanca);
    EXPECT_EQ(f2()->EditCodiceBanca->text(), QString("00001"));
    EXPECT_EQ(f2()->EditDescrizioneBanca->text(), QString("Banca Popolare di Sondrio Ag. Morbegno"));
    EXPECT_EQ(f2()->EditCodiceBancaABI->text(), QString("05696"));
    EXPECT_EQ(f2()->EditCodiceSportelloCAB->text(), QString("99999"));
    EXPECT_EQ(f2()->EditNContoCorrente->text(), QString("000001234567"));
    scegli("RBancaForm", "00003");
    // For our own bank the choice goes to its own code field.
    clic(f2()->ButtonNsBanca);
    EXPECT_EQ(f2()->EditCodiceNsBanca->text(), QString("00003"));
    scegli("RNatGiuForm", "SRL");
    clic(f2()->ButtonNaturaGiuridica);
    EXPECT_EQ(f2()->EditNaturaGiuridica->text(), QString("SRL"));
    // This window hands its choice back in ContoAssociato and not through a table, so the script
    // sets that field and closes with OK.
    copione->Modale("ContoForm", [](QDialog *d) {
        static_cast<TContoForm *>(d)->ContoAssociato = "06001000003";
        return int(mrOk);
    });
    clic(f2()->ButtonConto);
    EXPECT_EQ(f2()->EditConto->text(), QString("06001000003"));
    VerificaCopione();
}

} // namespace
