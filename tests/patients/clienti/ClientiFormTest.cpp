// The clients registry window on real archives, driven as the operator does:
// the code dialog of Nuovo, edit, save and cancel under the row lock, the
// deletion with its references and the accounting record (Paradox tables and
// the Firebird archive), page 2 from both pages, both searches with the copy,
// the fiscal code from the browse page, the callers' protocol (mrOk only
// through Ritorna), the entry with its refresh, the name columns added to an
// older archive and two workstations on one client.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

#include "../../foundation/richieste/Sostituti.h"
#include "../ribaltamento/DueDitte.h"
#include "ContabilitaParadox.h"
#include "Installazione.h"
#include "Parti.h"
#include "agenda/InsRapForm.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/FinestreCliente.h"
#include "foundation/RVMGrid.h"
#include "foundation/RegistroClienti.h"
#include "foundation/TabXForm.h"
#include "patients/ApritoriClienti.h"
#include "patients/ClientiForm.h"
#include "patients/FrameClientiPagina1Edit1.h"
#include "patients/FrameClientiPagina1Edit2.h"
#include "patients/FrameClientiPagina2Edit1.h"
#include "patients/Pagina2Clienti.h"
#include "patients/ProponiCFForm.h"
#include "patients/RClientiAltForm.h"
#include "platform/Formati.h"
#include "platform/Paradox.h"
#include "query/QelIn1Form.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Acuto = QStringLiteral("\u00B4");
const QString InUso = QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");
const QString EliminareRecord = QStringLiteral("Eliminare il record selezionato?");
const QString SenzaMovimenti =
    QStringLiteral("Attenzione: il cliente è associato ad un conto senza movimenti. Elimino tale conto?");
const QString ConMovimenti =
    QStringLiteral("Attenzione: il cliente non si può eliminare perché associato ad un conto con movimenti");
const QString Chiusura = QStringLiteral("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra");

// What the registry's windows share in these tests: a few clients, the
// window on the context's data module and the helpers that drive it.
class Registro : public DueDitte {
protected:
    std::unique_ptr<TClientiForm> f;
    std::unique_ptr<ContabilitaParadox> contab;

    void SetUp() override
    {
        // the alternative archive exists; its search is switched on where a test needs it
        alt = inst.host + "dati/alternativo.fdb";
        CreaDatabase(alt, SchemiArchivio());
        Imposta("ArchivioAlt", alt);
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, TELCEL, CELLRICHIAMIEAVVISI, INVIATODA, CLASSIFICAZIONE1) "
                 "VALUES ('0000001', 'ROSSI MARIO', '333 1', NULL, '0', 'ORO')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, TELCEL, CELLRICHIAMIEAVVISI, INVIATODA) "
                 "VALUES ('0000002', 'D´ANGELO LUCA', '333 2', '347 9', '0')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, INVIATODA) VALUES ('0000003', 'BIANCHI ANNA', '5')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        f.reset();
        TerapieCliente() = nullptr;
        SMSSingolo() = nullptr;
        GestoreQueryGriglia() = nullptr;
        InstallaApritoriClienti();
        DueDitte::TearDown();
    }
    // The accounting folder's Paradox tables with the link on.
    void contabilitaParadox()
    {
        TabellaParadox::SetAttesaBlocco(200);
        contab = std::make_unique<ContabilitaParadox>(inst.host + "contab/");
        contab->RigheDiProva();
        for (int u : {1, 2}) {
            inst.Parametro(u, "Attiva contabilità", "Si");
            inst.Parametro(u, "Directory contabilità", contab->Cartella());
        }
    }
    void apri(int utente = 1)
    {
        ApriContesto(utente);
        mostra();
    }
    // The window on the context already open, a caller's.
    void mostra()
    {
        f = std::make_unique<TClientiForm>(nullptr, contesto->CellaDataModule);
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    }
    TFrameClientiPagina1Edit1 *f1() { return f->FrameClientiPagina1Edit1_1; }
    TFrameClientiPagina1Edit2 *f2() { return f->FrameClientiPagina1Edit2_1; }
    void clic(QPushButton *b)
    {
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QVariant campo(const QString &colonna, const QString &codice)
    {
        return LeggiValore(inst.archivio, "SELECT " + colonna + " FROM CLIENTI WHERE CODICE='" + codice + "'");
    }
    int clienti() { return conta("SELECT * FROM CLIENTI"); }
    // The code dialog of Nuovo: its text typed, then OK.
    static std::function<int(QDialog *)> codice(const QString &testo)
    {
        return [testo](QDialog *d) {
            auto *q = static_cast<TQelIn1Form *>(d);
            q->Edit1->setText(testo);
            q->OKBtn->click();
            return q->result();
        };
    }
};

// ---------------------------------------------------------------- new client

TEST_F(Registro, NuovoConIlDialogoDelCodice)
{
    apri();
    EXPECT_EQ(f->windowTitle(), "Gestione clienti - Utente: " + dm->TabX()->GetNomeUser() + " - Ditta: " + inst.ditta);
    // each refusal keeps the dialog open: the operator types again
    copione->Modale("QelIn1Form", [](QDialog *d) {
        auto *q = static_cast<TQelIn1Form *>(d);
        EXPECT_EQ(q->windowTitle(), QString("Inserisci nuovo codice"));
        EXPECT_EQ(q->Label1->text(), QString("Impostare un valore:"));
        EXPECT_EQ(q->Edit1->text(), QString("0000004"));
        EXPECT_EQ(q->Edit1->maxLength(), 10);
        for (const char *t : {"", "12A", "0000002", "0000002' OR '1'='1"}) {
            q->Edit1->setText(QString::fromLatin1(t));
            q->OKBtn->click();
            EXPECT_EQ(q->Risultato, 0) << t;
        }
        q->Edit1->setText("0000010");
        q->OKBtn->click();
        EXPECT_EQ(q->Risultato, 1);
        return q->result();
    });
    copione->Messaggio("Inserire un codice")
        .Messaggio("Inserire un codice numerico valido")
        .Messaggio("Il codice inserito è già in uso")
        .Messaggio("Inserire un codice numerico valido");
    clic(f1()->ButtonNuovo);
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    EXPECT_EQ(f->NotebookPagina1->currentIndex(), 1);
    EXPECT_FALSE(f->GridClienti->isEnabled());
    EXPECT_EQ(f2()->EditCodice->text(), "0000010");
    EXPECT_EQ(clienti(), 4); // the key row holds the code

    // no closing while the card is open
    copione->Messaggio(Chiusura);
    f->close();
    VerificaCopione();
    EXPECT_TRUE(f->isVisible());

    QTest::keyClicks(f2()->MemoRagSoc, "DELL'ORTO PIA");
    f2()->EditTelefono->setText("0444 1");
    clic(f2()->ButtonMemorizza);
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(f->CodiceRiga(), "0000010");
    EXPECT_EQ(campo("RAGSOC", "0000010").toString(), "DELL" + Acuto + "ORTO PIA");
    EXPECT_EQ(f1()->EditTelefono->text(), "0444 1");

    // Nuovo, then Annulla: the key row goes again
    copione->Modale("QelIn1Form", codice("0000011"));
    clic(f1()->ButtonNuovo);
    EXPECT_EQ(clienti(), 5);
    clic(f2()->ButtonAnnulla);
    EXPECT_EQ(clienti(), 4);
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_TRUE(f->GridClienti->isEnabled());

    // the dialog cancelled: nothing inserted
    copione->Modale("QelIn1Form", [](QDialog *d) {
        static_cast<TQelIn1Form *>(d)->CancelBtn->click();
        return d->result();
    });
    clic(f1()->ButtonNuovo);
    VerificaCopione();
    EXPECT_EQ(clienti(), 4);
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
}

TEST_F(Registro, NuovoSuArchivioVuoto)
{
    inst.SQLArchivio("DELETE FROM CLIENTI");
    apri();
    copione->Modale("QelIn1Form", [](QDialog *d) {
        auto *q = static_cast<TQelIn1Form *>(d);
        EXPECT_EQ(q->Edit1->text(), QString("0000001"));
        q->OKBtn->click();
        return q->result();
    });
    clic(f1()->ButtonNuovo);
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
    clic(f2()->ButtonAnnulla);
    EXPECT_EQ(clienti(), 0);
    // an empty list
    for (QPushButton *b : {f1()->ButtonEdita, f1()->ButtonProponiCF, f1()->ButtonElimina, f1()->ButtonTerapie,
                           f1()->ButtonStampa, f1()->ButtonSMS}) {
        const bool info = b == f1()->ButtonEdita || b == f1()->ButtonProponiCF;
        const bool sms = b == f1()->ButtonSMS;
        copione->Messaggio(info  ? "Premere Nuovo per inserire un nuovo record"
                           : sms ? "Nessun cliente selezionato"
                                 : "La tabella è vuota");
        clic(b);
        VerificaCopione();
    }
}

// ---------------------------------------------------------------- edit, save, cancel

TEST_F(Registro, EditaMemorizzaAnnullaSottoIlLock)
{
    apri();
    ASSERT_TRUE(f->Localizza("0000002"));
    clic(f1()->ButtonEdita);
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(f2()->MemoRagSoc->toPlainText(), "D" + Acuto + "ANGELO LUCA");
    {
        // another workstation cannot touch the row meanwhile
        Terzo altro(inst.archivio);
        EXPECT_FALSE(altro.Esegui("UPDATE CLIENTI SET NOTE='x' WHERE CODICE='0000002'"));
    }
    f2()->MemoRagSoc->setPlainText("D'ANGELO LUCA MARIA");
    clic(f2()->ButtonMemorizza);
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(f->CodiceRiga(), "0000002");
    EXPECT_EQ(campo("RAGSOC", "0000002").toString(), "D" + Acuto + "ANGELO LUCA MARIA");
    {
        Terzo altro(inst.archivio);
        EXPECT_TRUE(altro.Esegui("UPDATE CLIENTI SET NOTE='x' WHERE CODICE='0000002'"));
    }

    // Annulla: nothing written, the lock given back
    clic(f1()->ButtonEdita);
    f2()->MemoRagSoc->setPlainText("ALTRO");
    clic(f2()->ButtonAnnulla);
    EXPECT_EQ(campo("RAGSOC", "0000002").toString(), "D" + Acuto + "ANGELO LUCA MARIA");
    Terzo altro(inst.archivio);
    EXPECT_TRUE(altro.Esegui("UPDATE CLIENTI SET NOTE='y' WHERE CODICE='0000002'"));
}

// "Edita" and "Annulla" leave the card where it was: every caption and field
// the two pages share keeps its column and width, on a laptop's screen.
TEST_F(Registro, EditaLasciaICampiAlLoroPosto)
{
    apri();
    f->resize(1366, 740);
    ASSERT_TRUE(f->Localizza("0000002"));
    // "name x+width" of what a page shows, by name, in the window's coordinates
    const auto posti = [this](QWidget *pagina) {
        QCoreApplication::processEvents();
        std::map<QString, QString> p;
        for (QWidget *w : pagina->findChildren<QWidget *>())
            if (!w->objectName().isEmpty() && w->isVisible() &&
                (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
                 w->objectName().startsWith("Speed")))
                p[w->objectName()] = QStringLiteral("%1+%2").arg(w->mapTo(f.get(), QPoint()).x()).arg(w->width());
        return p;
    };
    const std::map<QString, QString> consultazione = posti(f1());
    clic(f1()->ButtonEdita);
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    const std::map<QString, QString> modifica = posti(f2());
    QStringList spostati;
    for (const auto &[nome, posto] : modifica)
        if (auto c = consultazione.find(nome); c != consultazione.end() && c->second != posto)
            spostati << nome + ": " + c->second + " -> " + posto;
    EXPECT_GT(modifica.size(), 30u);
    EXPECT_TRUE(spostati.isEmpty()) << spostati.join('\n').toStdString();
    clic(f2()->ButtonAnnulla);
    EXPECT_EQ(posti(f1()), consultazione);
}

// A save refused by a check keeps the client held while the edit goes on: another
// workstation cannot change it meanwhile, and the next save writes.
TEST_F(Registro, SalvataggioRifiutatoTieneIlLock)
{
    apri();
    ASSERT_TRUE(f->Localizza("0000002"));
    clic(f1()->ButtonEdita);
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    f2()->MemoRagSoc->setPlainText("D'ANGELO LUCA");
    f2()->EditDataNascita->setText("31/02/1980");
    copione->Messaggio(AvvisoDataNonValida("Nato il"));
    clic(f2()->ButtonMemorizza);
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    {
        Terzo altro(inst.archivio);
        EXPECT_FALSE(altro.Esegui("UPDATE CLIENTI SET NOTE='altrove' WHERE CODICE='0000002'"));
    }
    f2()->EditDataNascita->setText("28/02/1980");
    clic(f2()->ButtonMemorizza);
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(campo("DATANASCITA", "0000002").toDate(), QDate(1980, 2, 28));
    EXPECT_TRUE(campo("NOTE", "0000002").isNull());
}

// Tab in a memo of the card moves to the next field and types nothing.
TEST_F(Registro, TabNeiMemoPassaAlCampoSeguente)
{
    apri();
    ASSERT_TRUE(f->Localizza("0000002"));
    clic(f1()->ButtonEdita);
    int provati = 0;
    for (QPlainTextEdit *m : f->findChildren<QPlainTextEdit *>()) {
        if (!m->isVisible() || !m->isEnabled())
            continue;
        ++provati;
        const QString prima = m->toPlainText();
        m->setFocus();
        QTest::keyClick(m, Qt::Key_Tab);
        EXPECT_EQ(m->toPlainText(), prima) << m->objectName().toStdString();
        EXPECT_NE(QApplication::focusWidget(), m) << m->objectName().toStdString();
    }
    EXPECT_GE(provati, 2);
    clic(f2()->ButtonAnnulla);
}

// Two workstations: the second can neither edit nor delete the client the first holds.
TEST_F(Registro, DuePostazioni)
{
    apri(1);
    ASSERT_TRUE(f->Localizza("0000001"));
    clic(f1()->ButtonEdita);
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);

    ContestoFinestra secondo(2);
    TClientiForm g(nullptr, secondo.CellaDataModule);
    ASSERT_TRUE(g.Localizza("0000001"));
    copione->Messaggio(InUso);
    g.FrameClientiPagina1Edit1_1->ButtonEdita->click();
    VerificaCopione();
    EXPECT_EQ(g.StatoEditazione(), StatoEdit::Consultazione);
    copione->Messaggio(InUso);
    g.FrameClientiPagina1Edit1_1->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(clienti(), 3);
    // once the first lets go the second edits
    clic(f2()->ButtonAnnulla);
    g.FrameClientiPagina1Edit1_1->ButtonEdita->click();
    EXPECT_EQ(g.StatoEditazione(), StatoEdit::Editazione);
    g.FrameClientiPagina1Edit2_1->ButtonAnnulla->click();
}

// ---------------------------------------------------------------- deletion

TEST_F(Registro, EliminaSenzaContabilita)
{
    apri();
    ASSERT_TRUE(f->Localizza("0000002"));
    copione->Messaggio(EliminareRecord, mrNo);
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_EQ(clienti(), 3);
    copione->Messaggio(EliminareRecord, mrYes);
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_EQ(clienti(), 2);
    EXPECT_EQ(f->CodiceRiga(), "0000003"); // the row that took its place

    // gone meanwhile on another workstation
    inst.SQLArchivio("DELETE FROM CLIENTI WHERE CODICE='0000003'");
    copione->Messaggio("Il record selezionato è già stato cancellato da un altro utente");
    clic(f1()->ButtonElimina);
    VerificaCopione();
}

// Past the rows the list read at its opening, the deleted client's place
// goes to the one that followed it, shown on the card.
TEST_F(Registro, EliminaOltreLeRigheLette)
{
    inst.SQLArchivio("EXECUTE BLOCK AS DECLARE I INTEGER = 1001; BEGIN WHILE (I <= 1300) DO BEGIN "
                     "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES (LPAD(:I, 7, '0'), 'CLIENTE ' || :I); "
                     "I = I + 1; END END");
    apri();
    ASSERT_TRUE(f->Localizza("0001281"));
    copione->Messaggio(EliminareRecord, mrYes);
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_EQ(f->CodiceRiga(), "0001282");
    EXPECT_EQ(f1()->EditRagSoc->toPlainText(), "CLIENTE 1282");
    TModelloQuery *m = f->GridClienti->Modello();
    EXPECT_EQ(m->data(m->index(f->GridClienti->currentIndex().row(), m->ColonnaPerNome("CODICE"))).toString(),
              "0001282");
}

// A client still named by any table that names one (a medical report alone
// too) stays, with the table's own reason.
TEST_F(Registro, EliminaRifiutataSeRiferito)
{
    const struct {
        const char *riga, *avviso;
    } casi[] = {
        {"INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICECLIENTE) VALUES (1, '09:00', 0, '0000002')",
         "negli appuntamenti dell'agenda"},
        {"INSERT INTO FATTURE (ID, CODICECLIENTE) VALUES (1, '0000002')", "nelle fatture"},
        {"INSERT INTO PREFATT (ID, CODICECLIENTE) VALUES (1, '0000002')", "nelle prefatture e nei preventivi"},
        {"INSERT INTO FATTUR2 (ID, CODICECLIENTE) VALUES (1, '0000002')", "nelle fatture della linea 2"},
        {"INSERT INTO FATTUR3 (ID, CODICECLIENTE) VALUES (1, '0000002')", "nelle fatture della linea 3"},
        {"INSERT INTO FTPROF (ID, CODICECLIENTE) VALUES (1, '0000002')", "nelle fatture dei professionisti"},
        {"INSERT INTO TERAPIE (ID, CLIENTE) VALUES (1, '0000002')", "nei piani di terapia"},
        {"INSERT INTO REFERTI (CODICE, CODICEPAZIENTE) VALUES ('1', '0000002')", "nei referti"},
        {"INSERT INTO STORAD (ID, CODICECLIENTE) VALUES (1, '0000002')", "nel registro di radiologia"},
        {"INSERT INTO B_ESEGUITO (ID, CODICEPAZIENTE) VALUES (1, '0000002')",
         "nelle prestazioni della cartella clinica"},
        {"INSERT INTO PRESTAZCONSIGLIATE (ID, CODICEPAZIENTE) VALUES (1, '0000002')", "nelle prestazioni consigliate"},
        {"INSERT INTO RICHIAMI (ID, CODICECLIENTE) VALUES (1, '0000002')", "nei richiami"},
    };
    apri();
    for (const auto &c : casi) {
        const QString riga = QString::fromLatin1(c.riga);
        inst.SQLArchivio(riga);
        ASSERT_TRUE(f->Localizza("0000002"));
        copione->Messaggio("Attenzione: il cliente non si può eliminare perché è presente " +
                           QString::fromUtf8(c.avviso));
        clic(f1()->ButtonElimina);
        VerificaCopione();
        EXPECT_EQ(clienti(), 3) << c.riga;
        const QString tabella = riga.section(' ', 2, 2);
        inst.SQLArchivio("DELETE FROM " + tabella);
    }
}

// A client booked on another workstation while the deletion's question is
// shown stays: the references are looked for again after the Yes.
TEST_F(Registro, EliminaRifiutataSeRiferitoDuranteLaDomanda)
{
    apri();
    ASSERT_TRUE(f->Localizza("0000002"));
    copione->Messaggio(EliminareRecord, mrYes, [&] {
        inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICECLIENTE) "
                         "VALUES (1, '09:00', 0, '0000002')");
    });
    copione->Messaggio("Attenzione: il cliente non si può eliminare perché è presente negli appuntamenti dell'agenda");
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_EQ(clienti(), 3);
}

// Recommended services kept in an archive of their own are looked for there:
// the client they name stays, one named only by the main archive's table
// (not the register's any more) goes.
TEST_F(Registro, EliminaRifiutataSePrestazioniConsigliateInArchivioProprio)
{
    const QString consigliate = inst.ArchivioPrestazConsigliate();
    Imposta("ArchivioPrestazConsigliate", consigliate);
    EseguiSu(consigliate, "INSERT INTO PRESTAZCONSIGLIATE (ID, CODICEPAZIENTE) VALUES (1, '0000002')");
    inst.SQLArchivio("INSERT INTO PRESTAZCONSIGLIATE (ID, CODICEPAZIENTE) VALUES (1, '0000003')");
    apri();
    ASSERT_TRUE(f->Localizza("0000002"));
    copione->Messaggio("Attenzione: il cliente non si può eliminare perché è presente nelle prestazioni consigliate");
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_EQ(clienti(), 3);

    ASSERT_TRUE(f->Localizza("0000003"));
    copione->Messaggio(EliminareRecord, mrYes);
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_EQ(clienti(), 2);
}

// An archive of theirs that does not open refuses the deletion: the client may be named there.
TEST_F(Registro, EliminaRifiutataSeArchivioPrestazioniConsigliateNonSiApre)
{
    const QString mancante = inst.host + "dati/mancante.fdb";
    Imposta("ArchivioPrestazConsigliate", mancante);
    apri();
    ASSERT_TRUE(f->Localizza("0000001"));
    copione->MessaggioCon("Attenzione: il cliente non si può eliminare perché non si può verificare se è presente "
                          "nelle prestazioni consigliate:\r\n");
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_EQ(clienti(), 3);
    EXPECT_FALSE(QFileInfo::exists(mancante)) << "never created by the check";
}

class RegistroContabilita : public Registro {
protected:
    void SetUp() override
    {
        Registro::SetUp();
        contabilitaParadox();
        // the accounting records of two clients: one on an account with movements, one without
        contab->Aggiungi("CLIENTI", "CLIENTI.DB",
                         {{{"Codice", "0000001"}, {"RagSoc", "ROSSI MARIO"}, {"Conto", "06001000001"}},
                          {{"Codice", "0000002"}, {"RagSoc", "D'ANGELO LUCA"}, {"Conto", "06001000003"}}});
        contab->Aggiungi("PNOTA\\PNOTAMOV", "PNOTAMOV.DB",
                         {{{"NumeroRegistrazione", 1},
                           {"Riga", 1},
                           {"Data", QDate(2026, 1, 10)},
                           {"Conto", "06001000001"},
                           {"Dare", 100.0},
                           {"Descrizione", "Fattura 1"}}});
    }
    bool inParadox(const QString &relativa, const QString &file, const QString &codice)
    {
        TabellaParadox t;
        t.Apri(contab->Percorso(relativa, file));
        return t.FindKey({codice});
    }
};

TEST_F(RegistroContabilita, EliminaConIlContoContabile)
{
    ASSERT_TRUE(inParadox("PCONTI", "PCONTI.DB", "06001000003"));
    apri();
    ASSERT_TRUE(f->Pagina2->CollegamentoContabilitaAttivo);

    // an account with movements: refused before the confirmation
    ASSERT_TRUE(f->Localizza("0000001"));
    copione->Messaggio(ConMovimenti);
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_EQ(clienti(), 3);

    // Yes to the account, No to the client: both stay
    ASSERT_TRUE(f->Localizza("0000002"));
    copione->Messaggio(SenzaMovimenti, mrYes).Messaggio(EliminareRecord, mrNo);
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_EQ(clienti(), 3);
    EXPECT_TRUE(inParadox("PCONTI", "PCONTI.DB", "06001000003"));
    EXPECT_TRUE(inParadox("CLIENTI", "CLIENTI.DB", "0000002"));

    // Yes, Yes: the client, its accounting record and its account
    copione->Messaggio(SenzaMovimenti, mrYes).Messaggio(EliminareRecord, mrYes);
    clic(f1()->ButtonElimina);
    VerificaCopione();
    EXPECT_EQ(clienti(), 2);
    EXPECT_FALSE(inParadox("CLIENTI", "CLIENTI.DB", "0000002"));
    EXPECT_FALSE(inParadox("PCONTI", "PCONTI.DB", "06001000003"));
    EXPECT_TRUE(inParadox("CLIENTI", "CLIENTI.DB", "0000001"));

    // a client referred to keeps its account whatever the answer would have been
    inst.SQLArchivio("INSERT INTO FATTURE (ID, CODICECLIENTE) VALUES (1, '0000001')");
    ASSERT_TRUE(f->Localizza("0000001"));
    copione->Messaggio("Attenzione: il cliente non si può eliminare perché è presente nelle fatture");
    clic(f1()->ButtonElimina);
    VerificaCopione();
}

TEST_F(RegistroContabilita, Pagina2DaEntrambeLePagine)
{
    apri();
    // browse page: the personal data copied into the accounting record, the page shown
    ASSERT_TRUE(f->Localizza("0000002"));
    inst.SQLArchivio("UPDATE CLIENTI SET CITTA='SCHIO' WHERE CODICE='0000002'");
    clic(f1()->ButtonPagina2);
    ASSERT_EQ(f->NotebookPagine->currentIndex(), 1);
    EXPECT_FALSE(f->GridClienti->isEnabled());
    EXPECT_EQ(f->Pagina2->CodiceCorrente, "0000002");
    {
        TabellaParadox t;
        t.Apri(contab->Percorso("CLIENTI", "CLIENTI.DB"));
        ASSERT_TRUE(t.FindKey({"0000002"}));
        EXPECT_EQ(t.Valore("RagSoc").toString(), "D'ANGELO LUCA");
    }
    // no closing while page 2 edits
    clic(f->Pagina2->FrameClientiPagina2Edit1_1->ButtonEdita);
    copione->Messaggio(Chiusura);
    f->close();
    VerificaCopione();
    f->Pagina2->SettaggioInterfacciaPagina2(0);
    clic(f->Pagina2->FrameClientiPagina2Edit1_1->ButtonChiudi);
    EXPECT_EQ(f->NotebookPagine->currentIndex(), 0);
    EXPECT_TRUE(f->GridClienti->isEnabled());

    // a client not sent by "0": refused
    ASSERT_TRUE(f->Localizza("0000003"));
    copione->Messaggio("Operazione non consentita");
    clic(f1()->ButtonPagina2);
    VerificaCopione();
    EXPECT_EQ(f->NotebookPagine->currentIndex(), 0);

    // edit page: No keeps the card; Yes saves it, edits again and opens page 2
    ASSERT_TRUE(f->Localizza("0000001"));
    clic(f1()->ButtonEdita);
    f2()->MemoRagSoc->setPlainText("ROSSI MARIO LUIGI");
    const QString domanda = "Attenzione: per passare alla Pagina 2 è necessario salvare prima le modifiche. Procedere?";
    copione->Messaggio(domanda, mrNo);
    clic(f2()->ButtonPagina2);
    VerificaCopione();
    EXPECT_EQ(f->NotebookPagine->currentIndex(), 0);
    EXPECT_EQ(campo("RAGSOC", "0000001").toString(), "ROSSI MARIO");
    copione->Messaggio(domanda, mrYes);
    clic(f2()->ButtonPagina2);
    VerificaCopione();
    EXPECT_EQ(campo("RAGSOC", "0000001").toString(), "ROSSI MARIO LUIGI");
    EXPECT_EQ(f->NotebookPagine->currentIndex(), 1);
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione); // editing again, under the lock
    {
        Terzo altro(inst.archivio);
        EXPECT_FALSE(altro.Esegui("UPDATE CLIENTI SET NOTE='x' WHERE CODICE='0000001'"));
    }
    {
        TabellaParadox t;
        t.Apri(contab->Percorso("CLIENTI", "CLIENTI.DB"));
        ASSERT_TRUE(t.FindKey({"0000001"}));
        EXPECT_EQ(t.Valore("RagSoc").toString(), "ROSSI MARIO LUIGI");
    }
    clic(f->Pagina2->FrameClientiPagina2Edit1_1->ButtonChiudi);
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_FALSE(f->GridClienti->isEnabled());
    clic(f2()->ButtonAnnulla);
}

// The Firebird accounting archive: page 2 and the deletion only from the main menu.
TEST_F(Registro, ContabilitaFirebird)
{
    const QString fb = inst.ArchivioContabilita();
    contabilitaParadox();
    for (int u : {1, 2})
        inst.Parametro(u, "Standard Contabilità", "FB");
    EseguiSu(fb, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000002', 'D´ANGELO LUCA')");
    ApriContesto();
    ASSERT_TRUE(dm->VerificaCollContabilita());
    // opened by another window
    f = std::make_unique<TClientiForm>(nullptr, contesto->CellaDataModule);
    ASSERT_TRUE(f->Localizza("0000002"));
    const QString menu = "dal menu principale";
    copione->MessaggioCon(menu);
    f1()->ButtonPagina2->click();
    copione->Messaggio("L'eliminazione è consentita solo se si accede all'anagrafica clienti dal menu principale");
    f1()->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(clienti(), 3);

    // as the entry opens it
    ASSERT_TRUE(f->AttivaCollegamentiContabilita());
    f1()->ButtonPagina2->click();
    EXPECT_EQ(f->NotebookPagine->currentIndex(), 1);
    clic(f->Pagina2->FrameClientiPagina2Edit1_1->ButtonChiudi);
    copione->Messaggio(EliminareRecord, mrYes);
    f1()->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(clienti(), 2);
    EXPECT_EQ(ContaRighe(fb, "SELECT * FROM CLIENTI WHERE CODICE='0000002'"), 0);
}

// ---------------------------------------------------------------- searches

TEST_F(Registro, RicercaConLaLibreria)
{
    Sostituto torvik(inst, "libTorvik.so");
    apri();
    ASSERT_TRUE(f->Localizza("0000001"));
    torvik.Risposta("0000003");
    clic(f1()->ButtonRicerche);
    EXPECT_EQ(f->CodiceRiga(), "0000003");
    const QString r = torvik.Richiesta(0);
    EXPECT_TRUE(r.contains("<NomeTabella>CLIENTI</NomeTabella>"));
    EXPECT_TRUE(r.contains("<Nome>CF</Nome><Etichetta>Cod. Fiscale</Etichetta>"));
    EXPECT_TRUE(r.contains("<FocusIniziale>RAGSOC</FocusIniziale>"));
    EXPECT_TRUE(r.contains("<ValoreCampo>0000001</ValoreCampo>"));
    // nothing chosen: the list stays
    torvik.Risposta("");
    clic(f1()->ButtonRicerche);
    EXPECT_EQ(f->CodiceRiga(), "0000003");
}

TEST_F(Registro, RicercaSuDueArchiviConCopia)
{
    Imposta("AbilitaArchiviAlt", "1");
    Imposta("ModalitaRicercaClienti", "M");
    Cliente(true, "'0000001', 'VERDI PIA', '1980-01-02', 'PADOVA'");
    apri();
    ASSERT_TRUE(dm->TabX()->IBDatabase2()->Connected());
    // the current archive's client
    copione->Modale("RClientiAltForm", [](QDialog *d) {
        auto *r = static_cast<TRClientiAltForm *>(d);
        r->show();
        r->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(r));
        QTest::keyClicks(r->EditNominativo, "BIANCHI");
        EXPECT_TRUE(FaiScattareFinoAllaQuiete(r->TimerNominativo));
        r->GridCliCorr->setFocus();
        QApplication::processEvents();
        r->ButtonRitorna->click();
        return r->result();
    });
    clic(f1()->ButtonRicerche);
    VerificaCopione();
    EXPECT_EQ(f->CodiceRiga(), "0000003");
    // the alternative archive's client: copied under a new code and shown
    copione->Modale("RClientiAltForm", [](QDialog *d) {
        auto *r = static_cast<TRClientiAltForm *>(d);
        r->show();
        r->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(r));
        QTest::keyClicks(r->EditNominativo, "VERDI");
        EXPECT_TRUE(FaiScattareFinoAllaQuiete(r->TimerNominativo));
        r->GridCliAlt->setFocus();
        QApplication::processEvents();
        r->ButtonRitorna->click();
        return r->result();
    });
    copione->Messaggio("Confermare il ribaltamento del paziente selezionato dagli archivi alternativi agli archivi "
                       "correnti?",
                       mrYes);
    clic(f1()->ButtonRicerche);
    VerificaCopione();
    EXPECT_EQ(f->CodiceRiga(), "0000004");
    EXPECT_EQ(campo("RAGSOC", "0000004").toString(), "VERDI PIA");
    EXPECT_EQ(f1()->EditRagSoc->toPlainText(), "VERDI PIA");
}

// ---------------------------------------------------------------- fiscal code

TEST_F(Registro, ProponiDallaConsultazione)
{
    inst.SQLArchivio("CREATE TABLE CFCODICICATASTALI (COMUNE VARCHAR(100), PROVINCIA VARCHAR(5), "
                     "CODICECATASTALE VARCHAR(4), CONSTRAINT CFCODICICATASTALI_PK PRIMARY KEY "
                     "(COMUNE,PROVINCIA,CODICECATASTALE))");
    inst.SQLArchivio("INSERT INTO CFCODICICATASTALI VALUES ('VICENZA', 'VI', 'L840')");
    inst.SQLArchivio("UPDATE CLIENTI SET SESSO='F', DATANASCITA='1985-03-05', LUOGONASCITA='VICENZA', "
                     "PROVINCIADINASCITA='VI' WHERE CODICE='0000003'");
    apri();
    ASSERT_TRUE(f->Localizza("0000003"));
    QString proposto;
    copione->Modale("ProponiCFForm", [&](QDialog *d) {
        auto *p = static_cast<TProponiCFForm *>(d);
        EXPECT_EQ(p->EditCognome->text(), QString("BIANCHI"));
        EXPECT_EQ(p->EditNome->text(), QString("ANNA"));
        proposto = p->EditCF->text();
        {
            // the client is held while the dialog is open
            Terzo altro(inst.archivio);
            EXPECT_FALSE(altro.Esegui("UPDATE CLIENTI SET NOTE='x' WHERE CODICE='0000003'"));
        }
        p->EditCognome->setText("D'ORIA");
        p->MemoRagSoc->setPlainText("D'ORIA ANNA");
        return int(mrOk);
    });
    clic(f1()->ButtonProponiCF);
    VerificaCopione();
    EXPECT_EQ(proposto, TProponiCFForm::CodiceFiscale("BIANCHI", "ANNA", "F", {1985, 3, 5}, "L840"));
    EXPECT_EQ(LeggiRighe(inst.archivio, "SELECT RAGSOC, COGNOME, NOME, CF FROM CLIENTI WHERE CODICE='0000003'"),
              (QList<QVariantList>{{"D" + Acuto + "ORIA ANNA", "D" + Acuto + "ORIA", "ANNA", proposto}}));
    EXPECT_EQ(f->CodiceRiga(), "0000003");
    Terzo altro(inst.archivio);
    EXPECT_TRUE(altro.Esegui("UPDATE CLIENTI SET NOTE='x' WHERE CODICE='0000003'"));
}

// ---------------------------------------------------------------- other windows

TEST_F(Registro, TerapieSMSEStampaAttraversoGliApritori)
{
    // the library installs its openers when it loads: first without them
    TerapieCliente() = nullptr;
    SMSSingolo() = nullptr;
    GestoreQueryGriglia() = nullptr;
    apri();
    ASSERT_TRUE(f->Localizza("0000001"));
    copione->Messaggio("Gestione terapie non disponibile")
        .Messaggio("Invio SMS non disponibile")
        .Messaggio("Query non disponibile");
    clic(f1()->ButtonTerapie);
    clic(f1()->ButtonSMS);
    clic(f1()->ButtonStampa);
    VerificaCopione();

    QStringList chiamate;
    TerapieCliente() = [&](QWidget *, TDataModuleCuravelF **, const QString &c) { chiamate << "T" + c; };
    SMSSingolo() = [&](QWidget *, TDataModuleCuravelF **, const QString &n) { chiamate << "S" + n; };
    GestoreQueryGriglia() = [&](const TRichiestaQueryGriglia &r) { chiamate << "Q" + r.Tabella; };
    clic(f1()->ButtonTerapie);
    clic(f1()->ButtonSMS); // no recall number: the mobile
    ASSERT_TRUE(f->Localizza("0000002"));
    clic(f1()->ButtonSMS);
    clic(f1()->ButtonStampa);
    EXPECT_EQ(chiamate, (QStringList{"T0000001", "S333 1", "S347 9", "QCLIENTI"}));
}

// ---------------------------------------------------------------- callers

// The agenda's picker: mrOk only through Ritorna, with the current client read back.
TEST_F(Registro, ProtocolloDeiChiamanti)
{
    ApriContesto();
    ClienteScelto scelto;
    RichiestaRegistroClienti r;
    r.codice = "0000001";
    // positioned on the caller's client, no refresh; a save does not end the window
    copione->Modale("ClientiForm", [](QDialog *d) {
        auto *c = static_cast<TClientiForm *>(d);
        EXPECT_EQ(c->CodiceRiga(), QString("0000001"));
        EXPECT_TRUE(c->FrameClientiPagina1Edit1_1->ButtonRitorna->isVisibleTo(c));
        EXPECT_FALSE(c->FrameClientiPagina1Edit1_1->ButtonAggRete->isVisibleTo(c));
        c->FrameClientiPagina1Edit1_1->ButtonEdita->click();
        c->FrameClientiPagina1Edit2_1->MemoRagSoc->setPlainText("ROSSI MARIO ALDO");
        c->FrameClientiPagina1Edit2_1->ButtonMemorizza->click();
        EXPECT_NE(c->result(), int(mrOk));
        return c->result();
    });
    EXPECT_FALSE(RegistroClienti()(nullptr, contesto->CellaDataModule, r, scelto));
    copione->Modale("ClientiForm", [](QDialog *d) {
        auto *c = static_cast<TClientiForm *>(d);
        c->FrameClientiPagina1Edit1_1->ButtonRitorna->click();
        return c->result();
    });
    ASSERT_TRUE(RegistroClienti()(nullptr, contesto->CellaDataModule, r, scelto));
    VerificaCopione();
    EXPECT_EQ(scelto.codice, "0000001");
    EXPECT_EQ(scelto.ragSoc, "ROSSI MARIO ALDO");

    // Chiudi: mrCancel
    copione->Modale("ClientiForm", [](QDialog *d) {
        auto *c = static_cast<TClientiForm *>(d);
        c->FrameClientiPagina1Edit1_1->ButtonChiudi->click();
        return c->result();
    });
    EXPECT_FALSE(RegistroClienti()(nullptr, contesto->CellaDataModule, r, scelto));

    // a new client with the name and phone typed in the agenda
    RichiestaRegistroClienti nuovo;
    nuovo.nuovo = true;
    nuovo.nome = "NERI UGO";
    nuovo.telefono = "0444 99";
    copione->Modale("QelIn1Form", codice("0000004")).Modale("ClientiForm", [](QDialog *d) {
        auto *c = static_cast<TClientiForm *>(d);
        EXPECT_EQ(c->StatoEditazione(), StatoEdit::Inserimento);
        EXPECT_EQ(c->FrameClientiPagina1Edit2_1->MemoRagSoc->toPlainText(), QString("NERI UGO"));
        c->FrameClientiPagina1Edit2_1->ButtonMemorizza->click();
        c->FrameClientiPagina1Edit1_1->ButtonRitorna->click();
        return c->result();
    });
    ASSERT_TRUE(RegistroClienti()(nullptr, contesto->CellaDataModule, nuovo, scelto));
    VerificaCopione();
    EXPECT_EQ(scelto.codice, "0000004");
    EXPECT_EQ(campo("TELEFONO", "0000004").toString(), "0444 99");

    // the documents' and clinical records' ways: edit, consult
    TClientiForm e(nullptr, contesto->CellaDataModule);
    e.AbilitaRitorno(true);
    e.DisabilitaRefresh();
    EXPECT_FALSE(e.SettaPerEditazione("9999999"));
    EXPECT_EQ(e.StatoEditazione(), StatoEdit::Consultazione);
    ASSERT_TRUE(e.SettaPerEditazione("0000002"));
    EXPECT_EQ(e.StatoEditazione(), StatoEdit::Editazione);
    e.FrameClientiPagina1Edit2_1->ButtonAnnulla->click();
    EXPECT_EQ(e.result(), int(mrCancel));
    // Esc on the card being edited offers what "Annulla" does
    TClientiForm x(nullptr, contesto->CellaDataModule);
    x.DisabilitaRefresh();
    ASSERT_TRUE(x.SettaPerEditazione("0000002"));
    QTest::keyClick(x.FrameClientiPagina1Edit2_1->MemoRagSoc, Qt::Key_Escape);
    EXPECT_EQ(x.StatoEditazione(), StatoEdit::Consultazione);
    TClientiForm c(nullptr, contesto->CellaDataModule);
    EXPECT_FALSE(c.SettaPerConsultazione("9999999"));
    EXPECT_TRUE(c.SettaPerConsultazione("0000003"));
    EXPECT_FALSE(c.FrameClientiPagina1Edit1_1->ButtonNuovo->isEnabled());
    EXPECT_FALSE(c.FrameClientiPagina1Edit1_1->ButtonElimina->isEnabled());

    // a private data module for a caller in the middle of an edit
    std::unique_ptr<TClientiForm> p(TClientiForm::CreateDaTabX(nullptr, contesto->CellaTabX));
    EXPECT_TRUE(p->DataModuleProprio);
    EXPECT_NE(p->DataModule(), dm);
    EXPECT_TRUE(p->SettaPerConsultazione("0000001"));
}

// The agenda's quick entry: F5 on the booked client and F6 booking a new one, through the real registry.
TEST_F(Registro, DallInserimentoRapido)
{
    for (const char *s : {
             "INSERT INTO PROFAPP (CODICE, DESCRIZIONE) VALUES ('ROSSI', 'Dott. Rossi')",
             "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (1, '2024-03-04', 'ROSSI')",
             "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE, COGNOMENOME) "
             "VALUES (1, '09:30', 0, '2024-03-04', '0000002', 'D´ANGELO LUCA')",
         })
        inst.SQLArchivio(QString::fromUtf8(s));
    ApriContesto();
    TInsRapForm ir(nullptr, contesto->CellaDataModule, "NOTE", "1", "09:30", "0");
    ir.show();
    copione->Modale("ClientiForm", [](QDialog *d) {
        auto *c = static_cast<TClientiForm *>(d);
        EXPECT_EQ(c->CodiceRiga(), QString("0000002"));
        c->FrameClientiPagina1Edit1_1->ButtonRitorna->click();
        return c->result();
    });
    QTest::keyClick(ir.EditNote, Qt::Key_F5);
    VerificaCopione();
    EXPECT_EQ(ir.EditCodiceCliente->text(), "0000002");

    ir.EditCognomeNome->setText("NUOVO PAZIENTE");
    copione->Modale("QelIn1Form", codice("0000004")).Modale("ClientiForm", [](QDialog *d) {
        auto *c = static_cast<TClientiForm *>(d);
        EXPECT_EQ(c->StatoEditazione(), StatoEdit::Inserimento);
        c->FrameClientiPagina1Edit2_1->ButtonMemorizza->click();
        c->FrameClientiPagina1Edit1_1->ButtonRitorna->click();
        return c->result();
    });
    QTest::keyClick(ir.EditNote, Qt::Key_F6);
    VerificaCopione();
    EXPECT_EQ(ir.EditCodiceCliente->text(), "0000004");
    EXPECT_EQ(campo("RAGSOC", "0000004").toString(), "NUOVO PAZIENTE");
}

// ---------------------------------------------------------------- the entry

TEST_F(Registro, VoceConAggiornamento)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    const int prima = TFormCuravel::Vive();
    AvviaClientiForm(1, 0);
    ASSERT_EQ(TFormCuravel::Vive(), prima + 1);
    TClientiForm *v = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TClientiForm *>(w); c && c->isVisible())
            v = c;
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->AperturaAutonoma);
    ASSERT_TRUE(v->FrameClientiPagina1Edit1_1->ButtonAggRete->isVisible());
    // another workstation's new client shows after the refresh
    IBQuery *lista = Parte<IBQuery>(v, "QueryClienti");
    auto nellaLista = [&] {
        lista->RecordCount();
        const int f = lista->IndiceCampo("CODICE");
        for (int r = 0; r < lista->FetchedCount(); ++r)
            if (lista->ValoreRiga(r, f).toString() == "0000009")
                return true;
        return false;
    };
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000009', 'NUOVO ALTROVE')");
    EXPECT_FALSE(nellaLista());
    v->FrameClientiPagina1Edit1_1->ButtonAggRete->click();
    EXPECT_TRUE(nellaLista());
    EXPECT_TRUE(v->Localizza("0000009"));
    v->FrameClientiPagina1Edit1_1->ButtonChiudi->click();
    (void)QTest::qWaitFor([&] { return TFormCuravel::Vive() == prima; }, 3000); // judged below
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormCuravel::Vive(), prima);
}

// An archive from before the name columns gets them, once, and the caller
// whose context the window opens on keeps its open list and its snapshot.
TEST_F(Registro, ColonneNomeAggiunte)
{
    // an archive from before the light card: neither the columns nor the trigger that reads them
    inst.SQLArchivio("DROP TRIGGER CLIENTI_BU");
    inst.SQLArchivio("ALTER TABLE CLIENTI DROP COGNOME");
    inst.SQLArchivio("ALTER TABLE CLIENTI DROP NOME");
    ApriContesto();
    {
        IBTransaction *delChiamante = dm->TabX()->IBTransaction1();
        delChiamante->Assicura();
        IBQuery lista(nullptr, dm->TabX()->IBDatabase1(), delChiamante);
        lista.SQL = {"SELECT CODICE FROM CLIENTI ORDER BY CODICE"};
        lista.Open();
        auto nelloScatto = [&] {
            IBQuery q(nullptr, dm->TabX()->IBDatabase1(), delChiamante);
            q.SQL = {"SELECT COUNT(*) FROM CLIENTI"};
            q.Open();
            return q.Fields(0).AsInteger();
        };
        ASSERT_EQ(nelloScatto(), 3);
        // another workstation's client, committed after the caller's snapshot began
        inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000009', 'NUOVO ALTROVE')");
        copione->Messaggio("Campo COGNOME mancante. Verrà aggiunto ora")
            .Messaggio("Campo NOME mancante. Verrà aggiunto ora");
        mostra();
        VerificaCopione();
        EXPECT_TRUE(lista.Active());
        EXPECT_EQ(lista.FieldByName("CODICE").AsString(), "0000001");
        EXPECT_EQ(nelloScatto(), 3);
        lista.Close();
    }
    EXPECT_EQ(conta("SELECT * FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='CLIENTI' AND "
                    "RDB$FIELD_NAME IN ('COGNOME','NOME')"),
              2);
    EXPECT_GE(Parte<IBQuery>(f, "QueryClienti")->IndiceCampo("COGNOME"), 0);
    ASSERT_TRUE(f->Localizza("0000001"));
    clic(f1()->ButtonEdita);
    clic(f2()->ButtonMemorizza);
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    f.reset();
    // a second opening finds them
    apri();
    VerificaCopione();
}

} // namespace
