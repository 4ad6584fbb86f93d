// Invoicing of agenda appointments on a real archive, driven from the agenda's
// F7 as the operator does: the document with its rows, totals, stamp duty and
// consent, the mark in the note, the dialogs of an existing document and of
// the date, the professional's own invoice, the cycle and the refusals.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "../../foundation/richieste/Sostituti.h"
#include "Fatturazione.h"
#include "FinestraAgenda.h"
#include "Parti.h"
#include "agenda/AgendaForm.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/InsRapForm.h"
#include "document_data/TipiDocumento.h"
#include "documents/ApritoriDocumenti.h"
#include "documents/DlgFattForm.h"
#include "documents/FattureForm.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/InsDataForm.h"
#include "foundation/BloccoRiga.h"
#include "foundation/EditData.h"
#include "foundation/FatturazioneAgenda.h"
#include "foundation/ProtocolloEditazione.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString NonDisponibile = "Gestione documenti non disponibile";
const QString NonEmessa = "La fattura non è stata emessa e l'appuntamento resta da fatturare.";
const QString DataDiversa =
    "Attenzione: si sta per generare una fattura con data diversa da data corrente. Procedere lo stesso?";

// Today's sheet of the agenda professional ROSSI, invoiced as P1, with its appointments.
class F7Test : public FatturazioneTest {
protected:
    std::unique_ptr<TAgendaForm> f;
    int codiceTabX = 900;

    void SetUp() override
    {
        FatturazioneTest::SetUp();
        oggi = QDate::currentDate();
        InstallaApritoriDocumenti();
        // the document window installs itself with the library: these tests look at the invoicing alone
        DocumentoDaAgenda() = nullptr;
        for (const char *s : {
                 "UPDATE PROFESS SET TRAGSOC='1' WHERE CODICE='P1'",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('ROSSI', 'Dott. Rossi', 'P1')",
                 "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) "
                 "VALUES (1, CURRENT_DATE, 'ROSSI', 0, 10)",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'BIANCHI ANNA')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'NERI PIA')",
             })
            esegui(QString::fromUtf8(s));
        const char *righe[] = {
            // ora, prestazione, cliente, nome, note
            "(1, '09:00', 'VIS', 'C1', 'BIANCHI ANNA', 'pagato==')",
            "(1, '09:10', 'VIS', 'C2', 'NERI PIA', '<no testo>')",
            "(1, '09:20', 'VIS', 'C1', 'BIANCHI ANNA', 'visto++')",
            "(1, '09:30', 'VIS', NULL, NULL, 'senza cliente')",
            "(1, '09:40', NULL, NULL, NULL, NULL)",
        };
        for (const char *r : righe)
            esegui(QStringLiteral("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME, "
                                  "NOTE) VALUES ") +
                   r);
        esegui("UPDATE AGERIG SET CODICESTANZA=0, DATA=CURRENT_DATE, OPERATORE=2");
        rinfresca();
    }
    void TearDown() override
    {
        f.reset();
        FatturazioneTest::TearDown();
    }

    void impostazioneGlobale(const QString &nome, const QString &valore)
    {
        esegui(QStringLiteral("DELETE FROM TABX WHERE NOME='%1'").arg(nome));
        esegui(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                   .arg(++codiceTabX)
                   .arg(nome, valore));
        rinfresca();
    }

    void apri()
    {
        f = std::make_unique<TAgendaForm>(nullptr, contesto->CellaDataModule);
        // as its entry opens it: the window its context was made for
        f->ProprietarioDelContesto = true;
        f->show();
        QApplication::setActiveWindow(f.get());
    }
    // F7 on today's row at that time.
    void f7(const QString &ora)
    {
        if (!f)
            apri();
        BottoneAgenda(f, "ButtonAggRete_Pagina1")->click();
        IBQuery *q = ListaRighe(f);
        ASSERT_TRUE(q->Locate({"ORA"}, {QTime::fromString(ora, "hh:mm")})) << ora.toStdString();
        const int c = ModelloRighe(f)->ColonnaPerNome("NOTE");
        GrigliaRighe(f)->setCurrentIndex(ModelloRighe(f)->index(q->RecNo() - 1, c));
        GrigliaRighe(f)->setFocus();
        QTest::keyClick(GrigliaRighe(f), Qt::Key_F7);
    }
    QString nota(const QString &ora)
    {
        return LeggiValore(inst.archivio, QString("SELECT NOTE FROM AGERIG WHERE IDSCHEDA=1 AND ORA='%1'").arg(ora))
            .toString();
    }
    int documenti(int tipo = TipoFattura) { return numero(QString("SELECT COUNT(*) FROM %1").arg(testata(tipo))); }
    // The last document drawn by the workstation (others' are written with higher identifiers).
    QString ultimo(int tipo = TipoFattura)
    {
        return QString::number(generatore(QString::fromLatin1(Descrittore(tipo)->generatoreId)));
    }
    QString colonna(const QString &nome, int tipo = TipoFattura)
    {
        return testo(QString("SELECT %1 FROM %2 WHERE ID=%3").arg(nome, testata(tipo), ultimo(tipo)));
    }
    QStringList descrizioni(int tipo = TipoFattura)
    {
        QStringList l;
        for (const QVariantList &r :
             LeggiRighe(inst.archivio, QString("SELECT DESCRIZIONE FROM %1 WHERE IDFATTURA=%2 ORDER BY NRIGA")
                                           .arg(tabellaRighe(tipo), ultimo(tipo))))
            l << r.first().toString();
        return l;
    }
    // A document committed by another workstation.
    void documento(int id, const QString &data, const QString &cliente, const QString &consenso = "NULL")
    {
        esegui(QString("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, CODICECLIENTE, CONSENSO730) "
                       "VALUES (%1, '%2', '%3', 'STD UNO', '%4', %5)")
                   .arg(id)
                   .arg(data, QString::number(id).rightJustified(5, QChar('0')), cliente, consenso));
        rinfresca();
    }
};

} // namespace

TEST_F(F7Test, FatturaConRigheTotaliBolloEConsenso)
{
    impostazioneGlobale("BolloObbligatorio", "1");
    impostazioneGlobale("MinBollo", "77,47");
    impostazioneGlobale("ValBollo", "2");
    impostazioneGlobale("AbilitaConsenso730", "1");
    // the client's latest document carries consent 2, an older one 1
    documento(50, oggi.addDays(-20).toString(Qt::ISODate), "C1", "1");
    documento(51, oggi.addDays(-10).toString(Qt::ISODate), "C1", "2");
    copione->Messaggio(NonDisponibile);
    f7("09:00");
    VerificaCopione();
    EXPECT_EQ(documenti(), 3);
    EXPECT_EQ(colonna("CODICECLIENTE"), "C1");
    EXPECT_EQ(colonna("CODICEPROFESSIONISTA"), "P1");
    EXPECT_EQ(colonna("CODICEPRESTAZIONE"), "VIS");
    EXPECT_EQ(colonna("CONSENSO730"), "2");
    EXPECT_EQ(colonna("DATAFATTURA"), oggi.toString(Qt::ISODate));
    EXPECT_EQ(colonna("TIPOFATT"), "STD UNO");
    EXPECT_NE(colonna("NFATTURA"), "NULL");
    // the service row priced from P1's list, then the stamp
    const QStringList righe = descrizioni();
    ASSERT_GE(righe.size(), 4);
    EXPECT_EQ(righe[0], "Visita specialistica");
    EXPECT_TRUE(righe.contains("Prestazione effettuata da:"));
    EXPECT_TRUE(righe.contains("ROSSI MARIO"));
    EXPECT_EQ(colonna("TOTALEIMPORTI"), "100.00");
    EXPECT_EQ(colonna("FLAG1"), "2.00");
    EXPECT_EQ(colonna("TOTALEFATTURA"), "102.00");
    EXPECT_EQ(nota("09:00"), "pagato==++");

    // a client without any consent: the column stays empty
    copione->Messaggio(NonDisponibile);
    f7("09:10");
    VerificaCopione();
    EXPECT_EQ(colonna("CODICECLIENTE"), "C2");
    EXPECT_EQ(colonna("CONSENSO730"), "NULL");
}

TEST_F(F7Test, SegnoNellaNotaSecondoLeImpostazioni)
{
    esegui("UPDATE PRESTAZ SET PREZZOUNITARIO=1234.50 WHERE CODICEPROFESSIONISTA='P1' AND CODICEPRESTAZIONE='VIS'");
    struct Caso {
        const char *personalizzazione, *riporta, *attesa;
    };
    for (const Caso c :
         {Caso{"2", "0", "pagato++"}, Caso{"2", "1", "pagato++(1.234,50)"}, Caso{"0", "1", "pagato==++(1.234,50)"}}) {
        SCOPED_TRACE(c.attesa);
        impostazioneGlobale("PersonalizzazioneF7", c.personalizzazione);
        impostazioneGlobale("RiportaImportoFattAge", c.riporta);
        esegui("UPDATE AGERIG SET NOTE='pagato==' WHERE ORA='09:00'");
        esegui("DELETE FROM RIGHE");
        esegui("DELETE FROM FATTURE");
        rinfresca();
        // with the status variant the agenda asks what to do first
        if (QString(c.personalizzazione) == "2")
            copione->Modale("PersF7Form", [](QDialog *d) {
                static_cast<TPersF7Form *>(d)->RadioAzione[TPersF7Form::Fattura]->setChecked(true);
                return int(mrOk);
            });
        copione->Messaggio(NonDisponibile);
        f7("09:00");
        VerificaCopione();
        EXPECT_EQ(nota("09:00"), c.attesa);
        EXPECT_EQ(colonna("TOTALEFATTURA"), "1234.50");
        f.reset();
    }
}

TEST_F(F7Test, NoTestoEGiaFatturato)
{
    impostazioneGlobale("RigaPersAge", "Grazie per la visita");
    // the marker in lower case: no service or stamp rows, the rest comes
    copione->Messaggio(NonDisponibile);
    f7("09:10");
    VerificaCopione();
    EXPECT_EQ(descrizioni(), QStringList({"", "Grazie per la visita"}));
    EXPECT_EQ(colonna("TOTALEIMPORTI"), "0.00");
    EXPECT_EQ(nota("09:10"), "<no testo>++");
    // already marked: invoiced again, the note left as it is
    copione->Messaggio(NonDisponibile);
    f7("09:20");
    VerificaCopione();
    EXPECT_EQ(documenti(), 2);
    EXPECT_EQ(nota("09:20"), "visto++");
    EXPECT_EQ(descrizioni().first(), "Visita specialistica");
}

TEST_F(F7Test, DocumentoGiaPresenteDelCliente)
{
    documento(40, oggi.toString(Qt::ISODate), "C1");
    const auto scegli = [this](const char *pulsante) {
        copione->Modale("DlgFattForm", [pulsante](QDialog *d) {
            auto *dlg = static_cast<TDlgFattForm *>(d);
            EXPECT_EQ(dlg->LabelDlgFatt->text(), "C1 in data " + FormatiLibreria().DateToStr(QDate::currentDate()));
            dlg->findChild<QPushButton *>(pulsante)->click();
            return dlg->result();
        });
    };
    // give up: nothing written, nothing opened
    scegli("ButtonAnnulla");
    f7("09:00");
    VerificaCopione();
    EXPECT_EQ(documenti(), 1);
    EXPECT_EQ(nota("09:00"), "pagato==");
    // load the one there: the agenda opens it, nothing written
    std::optional<QString> aperto;
    DocumentoDaAgenda() = [&](QWidget *, TDataModuleCuravelF **, int tipo, const QString &, const QString &id) {
        EXPECT_EQ(tipo, 0);
        aperto = id;
    };
    scegli("ButtonCaricaPresente");
    f7("09:00");
    VerificaCopione();
    EXPECT_EQ(aperto, "40");
    EXPECT_EQ(documenti(), 1);
    EXPECT_EQ(nota("09:00"), "pagato==");
    // a new one beside it
    scegli("ButtonGeneraNuovo");
    f7("09:00");
    VerificaCopione();
    DocumentoDaAgenda() = nullptr;
    EXPECT_EQ(documenti(), 2);
    EXPECT_EQ(aperto, ultimo());
    EXPECT_EQ(nota("09:00"), "pagato==++");
}

TEST_F(F7Test, DataPrimaDellUltimaFattura)
{
    const QDate ultima = oggi.addDays(5);
    documento(40, ultima.toString(Qt::ISODate), "C9");
    const Formati &fmt = FormatiLibreria();
    // cancelled: nothing written
    copione->Modale("InsDataForm", [&](QDialog *d) {
        auto *dlg = static_cast<TInsDataForm *>(d);
        EXPECT_EQ(dlg->LabelUltimaDataFattura->text(), fmt.DateToStr(ultima));
        // today is earlier than the last invoice: the last date is proposed
        EXPECT_EQ(dlg->EditDataFattura->text(), fmt.DateToStr(ultima));
        dlg->ButtonCancel->click();
        return dlg->result();
    });
    f7("09:00");
    VerificaCopione();
    EXPECT_EQ(documenti(), 1);
    // a date before the last one is refused; a later one asks because it is not today
    copione->Modale("InsDataForm", [&](QDialog *d) {
        auto *dlg = static_cast<TInsDataForm *>(d);
        dlg->EditDataFattura->setText(fmt.DateToStr(ultima.addDays(-1)));
        dlg->ButtonOk->click();
        EXPECT_EQ(dlg->result(), 0);
        dlg->EditDataFattura->setText("31/02/2025");
        dlg->ButtonOk->click();
        EXPECT_EQ(dlg->result(), 0);
        dlg->EditDataFattura->setText(fmt.DateToStr(ultima.addDays(1)));
        dlg->ButtonOk->click();
        return dlg->result();
    });
    copione->Messaggio("Impostare una data valida").Messaggio("Impostare una data valida");
    copione->Messaggio(DataDiversa, mrNo);
    f7("09:00");
    VerificaCopione();
    EXPECT_EQ(documenti(), 1);
    EXPECT_EQ(nota("09:00"), "pagato==");
    copione->Modale("InsDataForm", [&](QDialog *d) {
        auto *dlg = static_cast<TInsDataForm *>(d);
        dlg->EditDataFattura->setText(fmt.DateToStr(ultima.addDays(1)));
        dlg->ButtonOk->click();
        return dlg->result();
    });
    copione->Messaggio(DataDiversa, mrYes).Messaggio(NonDisponibile);
    f7("09:00");
    VerificaCopione();
    EXPECT_EQ(documenti(), 2);
    EXPECT_EQ(colonna("DATAFATTURA"), ultima.addDays(1).toString(Qt::ISODate));
}

TEST_F(F7Test, FatturaDelProfessionista)
{
    // P2 issues his own invoices; the sheet invoices as P2
    esegui("INSERT INTO PROFESS (CODICE, RAGSOC, NOTE) VALUES ('P3', 'GIALLI UGO', NULL)");
    esegui("UPDATE PROFESS SET NOTE='ok <fattura emessa dal professionista>' WHERE CODICE='P2'");
    esegui("UPDATE PROFAPP SET CODICECOLLEGAMENTO='P2' WHERE CODICE='ROSSI'");
    // another professional's invoice of the client today is not the same document
    esegui(QString("INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, NFTPROF, TIPOFATT, CODICECLIENTE, "
                   "CODICEPROFESSIONISTA) VALUES (30, '%1', '00001', '00001', 'STD UNO', 'C1', 'P3')")
               .arg(oggi.toString(Qt::ISODate)));
    rinfresca();
    int tipoAperto = -1;
    DocumentoDaAgenda() = [&](QWidget *, TDataModuleCuravelF **, int tipo, const QString &, const QString &) {
        tipoAperto = tipo;
    };
    f7("09:00");
    VerificaCopione();
    DocumentoDaAgenda() = nullptr;
    EXPECT_EQ(tipoAperto, 4);
    EXPECT_EQ(documenti(TipoFattura), 0);
    EXPECT_EQ(documenti(TipoFatturaProf), 2);
    EXPECT_EQ(colonna("CODICEPROFESSIONISTA", TipoFatturaProf), "P2");
    EXPECT_EQ(colonna("NFTPROF", TipoFatturaProf), "00001");
    EXPECT_EQ(colonna("CODICECLIENTE", TipoFatturaProf), "C1");
    EXPECT_EQ(descrizioni(TipoFatturaProf).first(), "Visita (Verdi)");
    EXPECT_EQ(colonna("TOTALEIMPORTI", TipoFatturaProf), "100.00");
    EXPECT_EQ(nota("09:00"), "pagato==++");
}

TEST_F(F7Test, CicloECodiciConApostrofo)
{
    impostazioneGlobale("RigaPersAge", "Riga agenda");
    impostazioneGlobale("RigaPersCiclo", "Ciclo di terapie");
    // codes that would break a statement built as text
    esegui("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P''4', 'D''AMICO')");
    esegui("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) "
           "VALUES ('P''4', 'V''S', 'Seduta', 30)");
    esegui("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C''7', 'D''ORO')");
    esegui("UPDATE AGERIG SET CODICECLIENTE='C''7', CODICEPRESTAZIONE='V''S' WHERE ORA='09:10'");
    rinfresca();
    RichiestaFatturaAppuntamento r;
    r.idScheda = "1";
    r.ora = "09:10";
    r.codiceStanza = "0";
    r.codiceProfessionista = "P'4";
    r.ciclo = true;
    esegui("UPDATE AGERIG SET NOTE=NULL WHERE ORA='09:10'");
    rinfresca();
    EsitoFatturaAppuntamento e;
    ASSERT_TRUE(FatturazioneAppuntamento()(dm, r, e));
    VerificaCopione();
    EXPECT_FALSE(e.fatturaProfessionista);
    EXPECT_EQ(e.idDocumento, ultimo());
    EXPECT_EQ(colonna("CODICECLIENTE"), "C'7");
    EXPECT_EQ(colonna("CODICEPROFESSIONISTA"), "P'4");
    EXPECT_EQ(descrizioni(), QStringList({"Seduta", "", "Ciclo di terapie"}));
    EXPECT_EQ(colonna("TOTALEIMPORTI"), "30.00");
    EXPECT_EQ(nota("09:10"), "++");
}

TEST_F(F7Test, SenzaClienteEFallimentoDelSegno)
{
    // no client: the message, nothing written
    RichiestaFatturaAppuntamento r;
    r.idScheda = "1";
    r.ora = "09:30";
    r.codiceStanza = "0";
    EsitoFatturaAppuntamento e;
    copione->Messaggio("Manca il codice paziente");
    EXPECT_FALSE(FatturazioneAppuntamento()(dm, r, e));
    VerificaCopione();
    EXPECT_EQ(documenti(), 0);
    EXPECT_EQ(nota("09:30"), "senza cliente");

    // a note that cannot take its mark: the invoice goes with it, its number
    // given to the next one
    QString atteso;
    ASSERT_TRUE(doc().NumeroDocumento(TipoFattura, atteso));
    const QString lunga(119, QChar('x'));
    esegui(QString("UPDATE AGERIG SET NOTE='%1' WHERE ORA='09:00'").arg(lunga));
    rinfresca();
    r.ora = "09:00";
    copione->Messaggio("Errore interno durante la fatturazione dell'appuntamento.\r" + NonEmessa);
    EXPECT_FALSE(FatturazioneAppuntamento()(dm, r, e));
    VerificaCopione();
    EXPECT_EQ(documenti(), 0);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM RIGHE"), 0);
    EXPECT_EQ(nota("09:00"), lunga);
    esegui("UPDATE AGERIG SET NOTE='breve' WHERE ORA='09:00'");
    rinfresca();
    ASSERT_TRUE(FatturazioneAppuntamento()(dm, r, e));
    VerificaCopione();
    EXPECT_EQ(colonna("NFATTURA"), atteso);
    EXPECT_EQ(nota("09:00"), "breve++");
}

// The invoicing fails at each of its writes in turn (the engine refusing the
// Nth statement), with every step at work: consent, the service and the
// service it brings along, the agenda's sentence, the stamp, the split into
// internal documents and the total in the note. The archive then holds no
// invoice, no row and the appointment as it was, and neither the
// appointment nor the series stays held; the invoicing that goes through
// writes it all, numbered as if none had failed.
TEST_F(F7Test, GuastoAOgniScritturaDellaFatturazione)
{
    impostazioneGlobale("BolloObbligatorio", "1");
    impostazioneGlobale("MinBollo", "77,47");
    impostazioneGlobale("ValBollo", "2");
    impostazioneGlobale("AbilitaConsenso730", "1");
    impostazioneGlobale("RigaPersAge", "Grazie per la visita");
    impostazioneGlobale("RiportaImportoFattAge", "1");
    impostazioneGlobale("AbGestPrestColl", "1");
    esegui("INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE) VALUES ('ECO', 'Ecografia', "
           "40)");
    esegui("INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, CODICEPRESTCOLLEGATA) VALUES ('P1', "
           "'VIS', 'ECO')");
    // the client's consent, on a document of the day before
    documento(50, oggi.addDays(-1).toString(Qt::ISODate), "C1", "2");
    const QString prima = nota("09:00");
    QString atteso;
    ASSERT_TRUE(doc().NumeroDocumento(TipoFattura, atteso));

    int scritte = 0, guasto = 0;
    struct Ripristino {
        ~Ripristino() { ProtocolloEditazione::SalvataggioIniziato = nullptr; }
    } ripristino;
    ProtocolloEditazione::SalvataggioIniziato = [&](IBTransaction &tr) {
        tr.DopoScrittura = [&] {
            if (++scritte == guasto)
                throw IBError(QStringLiteral("guasto simulato"), -901, {});
        };
    };
    // as the agenda's F7 calls it, holding the appointment's lock
    const auto fattura = [&](int n) {
        scritte = 0;
        guasto = n;
        const BloccoRiga blocco = BloccoAgeRig(dm, "1", "09:00", "0");
        EXPECT_TRUE(blocco);
        RichiestaFatturaAppuntamento r;
        r.idScheda = "1";
        r.ora = "09:00";
        r.codiceStanza = "0";
        EsitoFatturaAppuntamento e;
        return FatturazioneAppuntamento()(dm, r, e);
    };
    int n = 1;
    for (; n < 100; ++n) {
        SCOPED_TRACE(n);
        copione->MessaggioCon(NonEmessa);
        if (fattura(n)) {
            copione->Azzera();
            break;
        }
        VerificaCopione();
        EXPECT_EQ(documenti(), 1);
        EXPECT_EQ(numero("SELECT COUNT(*) FROM RIGHE"), 0);
        EXPECT_EQ(nota("09:00"), prima);
        EXPECT_NO_THROW(LockEsterno(inst.archivio, "UPDATE AGERIG SET NOTE=NOTE WHERE IDSCHEDA=1 AND ORA='09:00'"));
        EXPECT_NO_THROW(LockEsterno(inst.archivio, "UPDATE NUMERAZIONI SET ANNO=ANNO WHERE TABELLA='FATTURE'"));
    }
    ProtocolloEditazione::SalvataggioIniziato = nullptr;
    EXPECT_GE(n, 20) << "the appointment, the header, the rows, totals, stamp, split and mark";
    EXPECT_EQ(scritte, n - 1);

    const QString id = testo("SELECT ID FROM FATTURE WHERE TIPOFATT='STD MOLTI'");
    const auto campo = [&](const char *c) { return testo(QString("SELECT %1 FROM FATTURE WHERE ID=%2").arg(c, id)); };
    EXPECT_EQ(campo("NFATTURA"), atteso);
    EXPECT_EQ(campo("CODICECLIENTE"), "C1");
    EXPECT_EQ(campo("CONSENSO730"), "2");
    EXPECT_EQ(campo("TOTALEIMPORTI"), "140.00");
    EXPECT_EQ(campo("FLAG1"), "2.00");
    EXPECT_EQ(campo("TOTALEFATTURA"), "142.00");
    EXPECT_EQ(
        numero(QString("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=%1 AND CODICEPRESTAZIONE IS NOT NULL").arg(id)), 2);
    EXPECT_EQ(
        numero(QString("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=%1 AND DESCRIZIONE='Grazie per la visita'").arg(id)),
        1);
    EXPECT_EQ(interne(TipoFattura, atteso).size(), 2);
    EXPECT_EQ(nota("09:00"), "pagato==++(142,00)");
}

// Another workstation holds the appointment when the invoice is written: told
// plainly once, nothing written, and the next invoicing takes the number. The
// newest invoice held elsewhere stops nothing.
TEST_F(F7Test, AppuntamentoTenutoAltrove)
{
    documento(40, oggi.toString(Qt::ISODate), "C2");
    QString atteso;
    ASSERT_TRUE(doc().NumeroDocumento(TipoFattura, atteso));
    RichiestaFatturaAppuntamento r;
    r.idScheda = "1";
    r.ora = "09:00";
    r.codiceStanza = "0";
    EsitoFatturaAppuntamento e;
    {
        const LockEsterno altrove(inst.archivio, "UPDATE AGERIG SET NOTE=NOTE WHERE IDSCHEDA=1 AND ORA='09:00'");
        copione->Messaggio("Attenzione: un'altra postazione sta modificando questo appuntamento, o lo ha appena "
                           "modificato.\r" +
                           NonEmessa + "\rAggiornare l'agenda e ripetere l'operazione.");
        EXPECT_FALSE(FatturazioneAppuntamento()(dm, r, e));
        VerificaCopione();
        EXPECT_EQ(documenti(), 1);
        EXPECT_EQ(nota("09:00"), "pagato==");
    }
    {
        const LockEsterno altrove(inst.archivio, "UPDATE FATTURE SET ID=ID WHERE ID=40");
        ASSERT_TRUE(FatturazioneAppuntamento()(dm, r, e));
        VerificaCopione();
    }
    EXPECT_EQ(colonna("NFATTURA"), atteso);
    EXPECT_EQ(colonna("CODICECLIENTE"), "C1");
    EXPECT_EQ(nota("09:00"), "pagato==++");
}

// The typical road: a free time booked through the quick entry, F7 invoices
// it and the document window opens modally on the new invoice with its
// client, professional, service and totals; once it is closed the agenda row
// carries "++". An invoice without an amount cannot be closed until the
// setting allows it.
TEST_F(F7Test, PrenotazioneFatturaEDocumento)
{
    InstallaApritoriDocumenti();
    esegui(
        "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P1', 'OMA', 'Omaggio')");
    esegui("UPDATE AGERIG SET CODICEPRESTAZIONE='OMA', CODICECLIENTE='C1', COGNOMENOME='BIANCHI ANNA' WHERE IDSCHEDA=1 "
           "AND ORA='09:10'");
    rinfresca();
    apri();
    BottoneAgenda(f, "ButtonAggRete_Pagina1")->click();
    ASSERT_TRUE(ListaRighe(f)->Locate({"ORA"}, {QTime(9, 40)}));
    GrigliaRighe(f)->setCurrentIndex(
        ModelloRighe(f)->index(ListaRighe(f)->RecNo() - 1, ModelloRighe(f)->ColonnaPerNome("CODICEPRESTAZIONE")));
    copione->Modale("InsRapForm", [](QDialog *d) {
        auto *r = static_cast<TInsRapForm *>(d);
        r->show();
        QTest::keyClicks(r->EditPrestaz, "VIS");
        QTest::keyClicks(r->EditCodiceCliente, "C2");
        QTest::keyClicks(r->EditCognomeNome, "NERI PIA");
        r->ButtonRiporta->click();
        r->hide();
        return r->result();
    });
    VoceAgenda(f, "Inserimentoappuntamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(testo("SELECT CODICECLIENTE FROM AGERIG WHERE IDSCHEDA=1 AND ORA='09:40'"), "C2");

    bool aperta = false;
    copione->Modale("FattureForm", [&](QDialog *d) {
        auto *w = static_cast<TFattureForm *>(d);
        aperta = true;
        w->show();
        EXPECT_EQ(w->Tipo()->tipo, TipoFattura);
        EXPECT_EQ(w->IdCorrente(), ultimo());
        TFrameFattureEdit1 *e = Parte<TFrameFattureEdit1>(w, "FrameFattureEdit1_1");
        EXPECT_EQ(e->EditCodiceCliente->text(), "C2");
        EXPECT_EQ(e->EditCodiceProfessionista->text(), "P1");
        EXPECT_EQ(e->EditCodicePrestazione->text(), "VIS");
        EXPECT_EQ(e->EditTotaleImportiT0->text(), "100,00");
        w->close();
        EXPECT_FALSE(w->isVisible());
        return w->result();
    });
    f7("09:40");
    VerificaCopione();
    EXPECT_TRUE(aperta);
    EXPECT_TRUE(nota("09:40").endsWith("++"));

    // a service without a price: the invoice has no amount
    copione->Modale("FattureForm", [&](QDialog *d) {
        auto *w = static_cast<TFattureForm *>(d);
        w->show();
        copione->Messaggio("Attenzione: la fattura n° " + colonna("NFATTURA") + " del " + oggi.toString("dd/MM/yyyy") +
                           " generata dall'agenda è senza importo");
        w->close();
        EXPECT_TRUE(w->isVisible());
        impostazioneGlobale("EscludiBloccoFattDaAge0", "1");
        w->close();
        EXPECT_FALSE(w->isVisible());
        return w->result();
    });
    f7("09:10");
    VerificaCopione();
    EXPECT_EQ(colonna("CODICEPRESTAZIONE"), "OMA");
    EXPECT_TRUE(nota("09:10").endsWith("++"));
}

// The road of a document to the accounting program: the agenda's invoice,
// printed from the document window with the transfer setting, ends in the
// accounting archive with its client and rows.
TEST_F(F7Test, FatturaDaAgendaInContabilita)
{
    const QString fb = inst.ArchivioContabilita();
    ASSERT_TRUE(QDir().mkpath(inst.host + "CONTAB"));
    inst.Parametro(2, "Attiva contabilità", "Si");
    inst.Parametro(2, "Directory contabilità", QString(inst.host + "CONTAB/").replace('/', '\\'));
    inst.Parametro(2, "Standard Contabilità", "FB");
    for (const auto &[nome, valore] : std::vector<std::pair<QString, QString>>{{"FTE_AliquotaIVA1", "22"},
                                                                               {"FTE_CodIVAQuarlo1", "22"},
                                                                               {"FTE_CodIVAQuarloEs", "E1"},
                                                                               {"FTE_LineaFatture", "L1"},
                                                                               {"FTE_TipoDoc1Fatture", "FT"},
                                                                               {"FTE_TipoDoc2Fatture", "FTML"}})
        impostazioneGlobale(nome, valore);
    esegui("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (990, 'FTE_GenFTElettronica', '2', 2)");
    Sostituto plevon(inst, "libPlevon.so");
    // the accounting link is read when the window's context is made
    contesto.reset();
    ApriContesto(2);
    doc().Oggi = [this] { return oggi; };
    ASSERT_TRUE(dm->VerificaCollContabilita());
    InstallaApritoriDocumenti();

    copione->Modale("FattureForm", [&](QDialog *d) {
        auto *w = static_cast<TFattureForm *>(d);
        w->show();
        copione->Modale("ConfStFtForm", [](QDialog *) { return int(mrOk); });
        Parte<TFrameFattureEdit1>(w, "FrameFattureEdit1_1")->ButtonStampa->click();
        w->close();
        return w->result();
    });
    f7("09:00");
    VerificaCopione();
    EXPECT_EQ(plevon.Chiamate().size(), 1);
    EXPECT_EQ(ContaRighe(fb, "SELECT * FROM FATTURE WHERE CODICECLIENTE='C1' AND LINEA='L1' AND TIPODOCUMENTO='FT'"),
              1);
    EXPECT_EQ(ContaRighe(fb, "SELECT * FROM CLIENTI WHERE CODICE='C1' AND RAGSOC='BIANCHI ANNA'"), 1);
    EXPECT_EQ(ContaRighe(fb, "SELECT * FROM RIGHE"),
              ContaRighe(inst.archivio, "SELECT * FROM RIGHE WHERE IDFATTURA=" + ultimo()));
}
