// The document form's rows page on a real archive, driven by its buttons:
// rows typed, inserted, deleted, stored, discarded and left (with the stamp
// duty), the three read-only reasons (one held by a second workstation),
// descriptive rows and clearing with internal documents, phrases, the
// percentage discount and the chart page with and without its frame.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "../../document_data/documents/Documenti.h"
#include "Installazione.h"
#include "Parti.h"
#include "document_data/TipiDocumento.h"
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureEdit2.h"
#include "documents/FrameFattureTestoButton.h"
#include "documents/FrameFattureTestoEdit.h"
#include "documents/FrameTimbMulEdit1.h"
#include "documents/TabellaTesto.h"
#include "documents/TimbMulForm.h"
#include "foundation/Avvio.h"
#include "platform/Dialoghi.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using T = TTableTesto;
const QString AvvisoRecord =
    QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");

class PaginaTesto : public DocumentiTest {
protected:
    std::unique_ptr<TFattureForm> f;
    TTableTesto *t = nullptr;
    TFrameFattureTestoButton *b = nullptr;
    std::unique_ptr<ContestoFinestra> secondo;

    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'BIANCHI ANNA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC, TRAGSOC) VALUES ('P1', 'VERDI ANNA', '1')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2, "
                 "PREZZOUNITARIO, PERCENTUALE) VALUES ('P1', 'VIS', 'Visita', 'con referto', 100, 60)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, TIPOFATT, "
                 "TIPOIVA) VALUES (1, '2025-03-10', '00001', 'C1', 'P1', 'STD UNO', 0)",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, PERCENTUALE) VALUES (1, 1, 1, 'Visita', 100, 100, 'VIS', 50)",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (1, 2, 'seconda')",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, PERCENTUALE) VALUES (1, 3, 2, 'Controllo', 10, 20, 'CTR', 0)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, PUNTEGGIO) "
                 "VALUES (2, '2025-03-11', '00002', 'C1', 'STD UNO', '1')",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (2, 1, 'contabilizzata')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, TIPOFATT) "
                 "VALUES (3, '2025-03-12', '00003', 'C1', 'P1', 'STD MOLTI')",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE) VALUES (3, 1, 1, 'Visita', 100, 100, 'VIS')",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (3, 2, 'nota')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT) "
                 "VALUES (4, '2025-03-12', '00003INT01', 'C1', 'INT UNO')",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE) VALUES (4, 1, 1, 'Visita', 100, 100, 'VIS')",
                 // another day's document with a number that starts alike stays
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT) "
                 "VALUES (6, '2025-03-13', '00003INT01', 'C2', 'INT UNO')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA) "
                 "VALUES (5, '2025-03-13', '00005', 'C1', 'STD UNO', 0)",
                 "INSERT INTO FRASI (CODICE, MEMOFRASI) VALUES (1, 'Prima riga della frase')",
             })
            esegui(QString::fromUtf8(s));
        // internal documents are numbered past the fixture's
        for (const DescrittoreDocumento &d : Descrittori())
            esegui(QStringLiteral("SET GENERATOR %1 TO 100").arg(QLatin1String(d.generatoreId)));
        DocumentiTest::SetUp();
    }
    void TearDown() override
    {
        f.reset();
        secondo.reset();
        GraficaDocumentoForm() = nullptr;
        DocumentiTest::TearDown();
    }

    void apri()
    {
        f = std::make_unique<TFattureForm>(nullptr, contesto->CellaDataModule, TipoFattura);
        t = Parte<TTableTesto>(f, "TableTesto");
        b = Parte<TFrameFattureTestoButton>(f, "FrameFattureTestoButton1");
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    }
    void vaiAlTesto(const QString &id)
    {
        ASSERT_TRUE(f->Posiziona(id));
        Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonTesto->click();
    }
    // Nothing left to store on the rows page: Memorizza says so.
    void nienteDaSalvare()
    {
        copione->Messaggio("Nessuna modifica da salvare");
        b->ButtonMemorizza->click();
        VerificaCopione();
    }
    int pagina() const { return Parte<QStackedWidget>(f, "NotebookFatture")->currentIndex(); }
    TDataModuleCuravelF *altro()
    {
        if (!secondo)
            secondo = std::make_unique<ContestoFinestra>(1);
        return *secondo->CellaDataModule;
    }
    // Whether a second workstation could take the document now (it lets it go again).
    bool libero(const QString &id)
    {
        copione->Azzera();
        const bool preso = MostraEsito(altro()->CheckLock(Blocco::Fatture, {id}, true));
        altro()->RilasciaLock(Blocco::Fatture);
        copione->Azzera();
        return preso;
    }
    QStringList numeri() const
    {
        QStringList r;
        for (int i = 0; i < t->Righe(); ++i)
            r << t->ValoreRiga(i, T::NRiga).toString();
        return r;
    }
    // The stored rows: "n|description|amount|service".
    QStringList archivio(int id)
    {
        QStringList r;
        for (const QVariantList &v :
             LeggiRighe(inst.archivio, QStringLiteral("SELECT NRIGA,DESCRIZIONE,IMPORTO,"
                                                      "CODICEPRESTAZIONE,PERCENTUALE FROM RIGHE "
                                                      "WHERE IDFATTURA=%1 ORDER BY NRIGA")
                                           .arg(id))) {
            QStringList c;
            for (const QVariant &x : v)
                c << (x.isNull()                        ? QString()
                      : x.typeId() == QMetaType::Double ? QString::number(x.toDouble(), 'f', 2)
                                                        : x.toString());
            r << c.join('|');
        }
        return r;
    }
    static void scrivi(QLineEdit *e, const QString &s)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, s);
    }
};

// The rows of a document: opened under its lock, rows added, inserted and
// deleted with their numbers following, stored (the lock held again),
// discarded, and left: the stamp duty assigned, the lock released.
TEST_F(PaginaTesto, RigheMemorizzateAnnullateELasciate)
{
    impostazione("BolloObbligatorio", "1");
    impostazione("MinBollo", "10,00");
    impostazione("ValBollo", "2,00");
    apri();
    vaiAlTesto("1");
    ASSERT_EQ(pagina(), 1);
    EXPECT_EQ(t->Righe(), 3);
    EXPECT_TRUE(Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1")->LabelSolaLettura->text().isEmpty());
    EXPECT_FALSE(libero("1"));

    copione->Messaggio("Nessuna modifica da salvare");
    b->ButtonMemorizza->click();
    copione->Messaggio("Nessuna modifica da annullare");
    b->ButtonAnnulla->click();
    VerificaCopione();

    b->ButtonNuovo->click();
    scrivi(Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1")->EditDescrizione, "in fondo");
    t->Vai(1);
    b->ButtonInserisci->click();
    scrivi(Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1")->EditDescrizione, "inserita");
    EXPECT_EQ(numeri(), QStringList({"1", "2", "3", "4", "5"}));
    t->Vai(0);
    copione->Messaggio("Eliminare la riga selezionata?", mrNo);
    b->ButtonElimina->click();
    EXPECT_EQ(t->Righe(), 5);
    copione->Messaggio("Eliminare la riga selezionata?", mrYes);
    b->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(numeri(), QStringList({"1", "2", "3", "4"}));

    b->ButtonMemorizza->click();
    nienteDaSalvare();
    EXPECT_EQ(archivio(1), QStringList({"1|inserita|0.00||", "2|seconda|0.00||", "3|Controllo|20.00|CTR|0.00",
                                        "4|in fondo|0.00||"}));
    EXPECT_FALSE(libero("1"));

    // a change taken back: the stored rows again
    t->Vai(0);
    scrivi(Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1")->EditDescrizione, "cambiata");
    copione->Messaggio("Annullare le modifiche apportate?", mrNo);
    b->ButtonAnnulla->click();
    EXPECT_EQ(t->ValoreRiga(0, T::Descrizione).toString(), "cambiata");
    copione->Messaggio("Annullare le modifiche apportate?", mrYes);
    b->ButtonAnnulla->click();
    VerificaCopione();
    EXPECT_EQ(t->ValoreRiga(0, T::Descrizione).toString(), "inserita");
    nienteDaSalvare();

    // left with a new row: stored, the stamp duty on the total, the list on the document
    b->ButtonNuovo->click();
    scrivi(Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1")->EditDescrizione, "ultima");
    b->ButtonChiudi->click();
    VerificaCopione();
    EXPECT_EQ(pagina(), 0);
    EXPECT_EQ(f->IdCorrente(), "1");
    EXPECT_EQ(archivio(1).size(), 5);
    EXPECT_EQ(testo("SELECT FLAG1 FROM FATTURE WHERE ID=1"), "2.00");
    EXPECT_TRUE(libero("1"));
}

// A stamp on a document below the minimum: leaving the rows asks whether to
// remove it, and Yes takes it off.
TEST_F(PaginaTesto, BolloSottoIlMinimoChiestoAllUscita)
{
    impostazione("BolloObbligatorio", "1");
    impostazione("MinBollo", "500,00");
    impostazione("ValBollo", "2,00");
    esegui("UPDATE FATTURE SET FLAG1=2 WHERE ID=1");
    rinfresca();
    apri();
    vaiAlTesto("1");
    ASSERT_EQ(pagina(), 1);
    b->ButtonNuovo->click();
    scrivi(Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1")->EditDescrizione, "ultima");
    copione->Messaggio(
        "Attenzione: l'importo del documento non raggiunge il minimo per il bollo (500). Rimuovere il bollo?", mrYes);
    b->ButtonChiudi->click();
    VerificaCopione();
    EXPECT_EQ(testo("SELECT FLAG1 FROM FATTURE WHERE ID=1"), "0.00");
}

// Totals refused once the stamp duty is on: the stamp goes back with them
// (never a stamp the total does not count), the failure is told once, and
// the page stays on the document, held again.
TEST_F(PaginaTesto, TotaliRifiutatiDopoIlBolloDettiUnaVolta)
{
    impostazione("BolloObbligatorio", "1");
    impostazione("MinBollo", "10,00");
    impostazione("ValBollo", "2,00");
    esegui("CREATE EXCEPTION TOTALI_RIFIUTATI 'totali rifiutati'");
    esegui("CREATE TRIGGER FATTURE_TOTALI FOR FATTURE BEFORE UPDATE AS BEGIN IF (NEW.FLAG1 IS NOT NULL AND "
           "NEW.TOTALEFATTURA IS DISTINCT FROM OLD.TOTALEFATTURA) THEN EXCEPTION TOTALI_RIFIUTATI; END");
    apri();
    vaiAlTesto("1");
    ASSERT_EQ(pagina(), 1);
    b->ButtonNuovo->click();
    scrivi(Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1")->EditDescrizione, "ultima");
    copione->Messaggio(QStringLiteral("Errore interno durante la gestione del bollo"));
    b->ButtonChiudi->click();
    VerificaCopione();
    EXPECT_EQ(pagina(), 1);
    EXPECT_EQ(testo("SELECT FLAG1 FROM FATTURE WHERE ID=1"), "NULL");
    EXPECT_FALSE(libero("1"));
}

// A row's amount follows its quantity and price when the row is left; an
// amount above a cent without a service is zeroed with the warning, which
// says so.
TEST_F(PaginaTesto, ImportoSenzaPrestazione)
{
    apri();
    vaiAlTesto("5");
    ASSERT_EQ(t->Righe(), 1); // an empty document opens on a first row
    TFrameFattureTestoEdit *te = Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1");
    scrivi(te->EditQuantita, "1");
    scrivi(te->EditPrezzoUnitario, "0,01");
    b->ButtonNuovo->click();
    VerificaCopione();
    EXPECT_EQ(t->ValoreRiga(0, T::Importo).value<Importo>(), Importo::DaDecimillesimi(100));
    scrivi(te->EditQuantita, "2");
    scrivi(te->EditPrezzoUnitario, "5");
    copione->Messaggio("Attenzione: ad ogni importo deve risultare associata una prestazione\r\n"
                       "Prezzo e importo della riga sono stati azzerati");
    t->Vai(0);
    VerificaCopione();
    EXPECT_TRUE(t->ValoreRiga(1, T::Importo).value<Importo>().Zero());
    EXPECT_TRUE(t->ValoreRiga(1, T::PrezzoUnitario).value<Importo>().Zero());
}

// The three read-only reasons in their order, one of them a second
// workstation holding the document: nothing can be changed, Chiudi leaves.
TEST_F(PaginaTesto, SolaLettura)
{
    apri();
    struct Caso {
        const char *id;
        const char *etichetta;
        bool occupato;
    };
    const Caso casi[] = {{"5", "TESTO OCCUPATO DA UN ALTRO UTENTE", true},
                         {"2", "DOCUMENTO GIA' CONTABILIZZATO", false},
                         {"4", "DOCUMENTO INTERNO NON MODIFICABILE", false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.id);
        if (c.occupato) {
            ASSERT_TRUE(MostraEsito(altro()->CheckLock(Blocco::Fatture, {c.id}, true)));
            copione->Messaggio(AvvisoRecord);
        }
        vaiAlTesto(c.id);
        VerificaCopione();
        ASSERT_EQ(pagina(), 1);
        EXPECT_EQ(Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1")->LabelSolaLettura->text(), c.etichetta);
        EXPECT_TRUE(t->SolaLettura);
        EXPECT_FALSE(b->ButtonNuovo->isEnabled());
        EXPECT_FALSE(b->ButtonAzzeraTutto->isEnabled());
        EXPECT_FALSE(Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1")->EditDescrizione->isEnabled());
        EXPECT_TRUE(b->ButtonChiudi->isEnabled());
        const QStringList prima = archivio(QString(c.id).toInt());
        b->ButtonChiudi->click();
        VerificaCopione();
        EXPECT_EQ(pagina(), 0);
        EXPECT_EQ(archivio(QString(c.id).toInt()), prima);
        if (c.occupato) {
            altro()->RilasciaLock(Blocco::Fatture);
        } else {
            EXPECT_TRUE(libero(c.id));
        }
    }
}

// Changes taken back: the stored rows again as they were, a text-only row
// without an amount, the fields as the page opened them (the rate too); the
// description as wide as the grid leaves it, before and after.
TEST_F(PaginaTesto, AnnullaRiportaLeRigheDiSoloTesto)
{
    apri();
    f->resize(1366, 700);
    vaiAlTesto("1");
    auto *te = Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1");
    auto *g = Parte<QTableView>(f, "GridTesto");
    const auto importi = [&] {
        QStringList r;
        for (int i = 0; i < t->Righe(); ++i)
            r << t->ValoreRiga(i, T::Descrizione).toString() + "=" +
                     (t->ValoreRiga(i, T::Importo).isNull()
                          ? QString()
                          : t->ValoreRiga(i, T::Importo).value<Importo>().Formatta(2));
        return r;
    };
    // per row: the rate's field enabled and writable, the row's amount writable
    const auto campi = [&] {
        QStringList r;
        for (int i = 0; i < t->Righe(); ++i) {
            t->Vai(i);
            QCoreApplication::processEvents();
            r << QStringLiteral("%1:%2%3%4")
                     .arg(i)
                     .arg(te->EditAliquotaIva->isEnabled())
                     .arg(!te->EditAliquotaIva->isReadOnly())
                     .arg(!te->EditImporto->isReadOnly());
        }
        t->Vai(0);
        return r;
    };
    // the description takes the width the other columns leave in sight
    const auto descrizioneLarga = [&] {
        QCoreApplication::processEvents();
        EXPECT_GE(g->horizontalHeader()->length(), g->viewport()->width());
        EXPECT_GT(g->columnWidth(T::Descrizione), 2 * g->horizontalHeader()->defaultSectionSize());
    };
    const QStringList caricate = importi();
    EXPECT_EQ(caricate, QStringList({"Visita=100,00", "seconda=", "Controllo=20,00"}));
    const QStringList aperti = campi();
    descrizioneLarga();
    t->Vai(1);
    scrivi(te->EditDescrizione, "cambiata");
    t->Vai(0);
    copione->Messaggio("Annullare le modifiche apportate?", mrYes);
    b->ButtonAnnulla->click();
    VerificaCopione();
    EXPECT_EQ(importi(), caricate);
    EXPECT_EQ(campi(), aperti);
    descrizioneLarga();
}

// A document split among professionals: only descriptive rows, a row with
// a service is not deleted; clearing it removes its internal documents and
// makes it single at once, even when the emptied rows are then discarded.
TEST_F(PaginaTesto, RigheDescrittiveEAzzeraTutto)
{
    apri();
    vaiAlTesto("3");
    // only descriptive rows: the service is read-only
    ASSERT_TRUE(t->CampoSolaLettura(T::CodicePrestazione));
    EXPECT_FALSE(Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1")->EditQuantita->isEnabled());
    t->Vai(0);
    copione->Messaggio("Eliminare la riga selezionata?", mrYes)
        .Messaggio("Non è possibile eliminare una riga con prestazione in questo documento");
    b->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(numeri(), QStringList({"1", "2"}));

    copione->Messaggio("Eliminare tutte le righe e le eventuali interne collegate?", mrNo);
    b->ButtonAzzeraTutto->click();
    VerificaCopione();
    EXPECT_EQ(t->Righe(), 2);
    copione->Messaggio("Eliminare tutte le righe e le eventuali interne collegate?", mrYes);
    b->ButtonAzzeraTutto->click();
    VerificaCopione();
    EXPECT_TRUE(t->Vuota());
    EXPECT_FALSE(t->CampoSolaLettura(T::CodicePrestazione));
    EXPECT_EQ(conta("SELECT * FROM FATTURE WHERE ID=4"), 0);
    EXPECT_EQ(conta("SELECT * FROM RIGHE WHERE IDFATTURA=4"), 0);
    EXPECT_EQ(conta("SELECT * FROM FATTURE WHERE ID=6"), 1);
    EXPECT_EQ(testo("SELECT TIPOFATT FROM FATTURE WHERE ID=3"), "STD UNO");
    EXPECT_EQ(testo("SELECT OP2 FROM FATTURE WHERE ID=3"), "2");
    EXPECT_FALSE(libero("3"));

    copione->Messaggio("Annullare le modifiche apportate?", mrYes);
    b->ButtonAnnulla->click();
    VerificaCopione();
    EXPECT_EQ(t->Righe(), 2);
    EXPECT_EQ(testo("SELECT TIPOFATT FROM FATTURE WHERE ID=3"), "STD UNO");
    EXPECT_EQ(archivio(3).size(), 2);

    // a single document asks the plain question
    b->ButtonChiudi->click();
    vaiAlTesto("1");
    copione->Messaggio("Eliminare tutte le righe?", mrYes);
    b->ButtonAzzeraTutto->click();
    VerificaCopione();
    EXPECT_TRUE(t->Vuota());
    copione->Messaggio("Nessuna riga presente");
    b->ButtonAzzeraTutto->click();
    copione->Messaggio("Nessuna riga presente");
    b->ButtonElimina->click();
    VerificaCopione();
}

// A stock phrase on a page with a single row goes before it; the discount
// row weighs the professionals' percentages, refuses letters and a total of
// zero, and is stored at once.
TEST_F(PaginaTesto, FraseEScontoPercentuale)
{
    apri();
    vaiAlTesto("5");
    copione->Modale("FrasiForm", [](QDialog *) { return int(mrOk); });
    b->ButtonFrasi->click();
    VerificaCopione();
    ASSERT_EQ(t->Righe(), 2);
    EXPECT_EQ(t->ValoreRiga(0, T::Descrizione).toString(), "Prima riga della frase");
    EXPECT_TRUE(t->ValoreRiga(1, T::Descrizione).toString().isEmpty());
    b->ButtonChiudi->click();

    // 100,00 at 50% and 20,00 at 0%: 10% off is -12,00 at 41,67%
    vaiAlTesto("1");
    t->Vai(1);
    copione->Messaggio("Eliminare la riga selezionata?", mrYes);
    b->ButtonElimina->click();
    copione->Input("Impostare un valore:", "dieci")
        .Messaggio("Attenzione: inserire una percentuale valida")
        .Input("Impostare un valore:", "10");
    Parte<QAction>(f, "InserisciSconto1")->trigger();
    VerificaCopione();
    EXPECT_EQ(archivio(1), QStringList({"1|Visita|100.00|VIS|50.00", "2|Controllo|20.00|CTR|0.00", "3||0.00||",
                                        "4|Sconto 10%|-12.00|Sconto|41.67"}));
    EXPECT_FALSE(libero("1"));

    // cancelled: nothing added
    copione->Input("Impostare un valore:", "", false);
    Parte<QAction>(f, "InserisciSconto1")->trigger();
    VerificaCopione();
    EXPECT_EQ(t->Righe(), 4);
    b->ButtonChiudi->click();

    // rows that sum to zero have no weighted percentage
    esegui("INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, CODICEPRESTAZIONE) "
           "VALUES (5, 3, 1, 'Acconto', 10, 10, 'VIS')");
    esegui("INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, CODICEPRESTAZIONE) "
           "VALUES (5, 4, 1, 'Storno', -10, -10, 'VIS')");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonAggiorna->click();
    vaiAlTesto("5");
    copione->Input("Impostare un valore:", "5").MessaggioCon("il totale delle righe è zero");
    Parte<QAction>(f, "InserisciSconto1")->trigger();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM RIGHE WHERE IDFATTURA=5 AND CODICEPRESTAZIONE='Sconto'"), 0);
}

// The chart frame the clinical records install, played here.
class GraficaFinta : public GraficaDocumento {
public:
    explicit GraficaFinta(QWidget *pagina) : frame_(new QFrame(pagina)) {}
    QWidget *Frame() override { return frame_; }
    void Carica(const QString &id, bool solaLettura, const QString &motivo) override
    {
        caricati << id + (solaLettura ? "|sola lettura|" + motivo : QString());
    }
    void Concludi() override { ++conclusi; }
    void AbilitaControlli(bool) override {}
    QStringList caricati;
    int conclusi = 0;

private:
    QFrame *frame_;
};

// "Mappa dentale" without the chart says so and holds nothing; with it, the
// chart opens under the document lock (read-only with its reason) and its
// Main and Testo buttons lead back.
TEST_F(PaginaTesto, PaginaGrafica)
{
    GraficaDocumentoForm() = nullptr; // the library installs the real chart when it loads
    apri();
    ASSERT_TRUE(f->Posiziona("1"));
    copione->Messaggio("Mappa dentale non disponibile");
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonMappaDentale->click();
    VerificaCopione();
    EXPECT_EQ(pagina(), 0);
    EXPECT_TRUE(libero("1"));

    GraficaFinta *grafica = nullptr;
    GraficaDocumentoForm() = [&grafica](QWidget *pagina, TDataModuleCuravelF **, int) {
        auto g = std::make_unique<GraficaFinta>(pagina);
        grafica = g.get();
        return std::unique_ptr<GraficaDocumento>(std::move(g));
    };
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonMappaDentale->click();
    ASSERT_TRUE(grafica);
    EXPECT_EQ(pagina(), 3);
    EXPECT_EQ(grafica->caricati, QStringList({"1"}));
    EXPECT_FALSE(libero("1"));
    grafica->Main();
    EXPECT_EQ(pagina(), 0);
    EXPECT_EQ(grafica->conclusi, 1);
    EXPECT_TRUE(libero("1"));

    ASSERT_TRUE(f->Posiziona("2"));
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonMappaDentale->click();
    EXPECT_EQ(grafica->caricati.last(), "2|sola lettura|DOCUMENTO GIA' CONTABILIZZATO");
    grafica->Testo();
    EXPECT_EQ(pagina(), 1);
    EXPECT_EQ(t->ValoreRiga(0, T::Descrizione).toString(), "contabilizzata");

    // from the rows page: stored and left first
    b->ButtonChiudi->click();
    vaiAlTesto("1");
    b->ButtonNuovo->click();
    Parte<TFrameFattureTestoEdit>(f, "FrameFattureTestoEdit1")->ButtonMappaDentale->click();
    EXPECT_EQ(pagina(), 3);
    EXPECT_EQ(archivio(1).size(), 4);
}

// The edit frame's "&Testo" stores the header, then opens its rows.
TEST_F(PaginaTesto, TestoDallEditazione)
{
    apri();
    ASSERT_TRUE(f->Posiziona("1"));
    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonEdit->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->EditCodiceCliente->setText("C2");
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonTesto->click();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(testo("SELECT CODICECLIENTE FROM FATTURE WHERE ID=1"), "C2");
    EXPECT_EQ(pagina(), 1);
    EXPECT_EQ(t->Righe(), 3);
}

// Stamp presets applied to documents: their professionals, services and
// shares in a price list, and documents to apply them to.
class TimbroDocumento : public PaginaTesto {
protected:
    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO PROFESS (CODICE, RAGSOC, TRAGSOC) VALUES ('P2', 'NERI LUCA', '1')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PERCENTUALE) "
                 "VALUES ('P2', 'VIS', 'Visita di controllo', 40)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PERCENTUALE) "
                 "VALUES ('P1', 'ECO', 'Ecografia', 20)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PERCENTUALE) "
                 "VALUES ('P1', 'RX', 'Radiografia', 10)",
                 "INSERT INTO TIMBMUL (CODICE, TITOLO, MEDICO1, TIMBRO1, TIMBRO2, TIMBRO3, PRESTAZIONE1, QTP1, "
                 "PERCP1M1, PREZZOP1) VALUES ('13', 'Radiografia', 'P1', '0', '0', '0', 'RX', 1, 100, 30)",
                 // half of 33,33% is 16,665%: to the even cent, 16,66
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PERCENTUALE) "
                 "VALUES ('P1', 'TAC', 'Tomografia', 33.33)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PERCENTUALE) "
                 "VALUES ('P2', 'TAC', 'Tomografia', 0)",
                 "INSERT INTO TIMBMUL (CODICE, TITOLO, MEDICO1, MEDICO2, TIMBRO1, TIMBRO2, TIMBRO3, PRESTAZIONE1, "
                 "QTP1, PERCP1M1, PERCP1M2, PREZZOP1) VALUES ('14', 'Tomografia in due', 'P1', 'P2', '0', '0', '0', "
                 "'TAC', 1, 50, 50, 200)",
                 // one doctor, one service, his stamp
                 "INSERT INTO TIMBMUL (CODICE, TITOLO, MEDICO1, TIMBRO1, TIMBRO2, TIMBRO3, PRESTAZIONE1, QTP1, "
                 "PERCP1M1, PREZZOP1) VALUES ('10', 'Visita', 'P1', '1', '0', '0', 'VIS', 1, 100, 100)",
                 "INSERT INTO TIMBMUL (CODICE, TITOLO, MEDICO1, TIMBRO1, TIMBRO2, TIMBRO3, PRESTAZIONE1, QTP1, "
                 "PERCP1M1, PREZZOP1) VALUES ('12', 'Ecografia', 'P1', '1', '0', '0', 'ECO', 2, 100, 50)",
                 // one visit shared half and half
                 "INSERT INTO TIMBMUL (CODICE, TITOLO, MEDICO1, MEDICO2, TIMBRO1, TIMBRO2, TIMBRO3, PRESTAZIONE1, "
                 "QTP1, PERCP1M1, PERCP1M2, PREZZOP1) VALUES ('11', 'Visita in due', 'P1', 'P2', '1', '1', '0', "
                 "'VIS', 1, 50, 50, 100)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, TIPOFATT, "
                 "TIPOIVA) VALUES (7, '2025-03-14', '00007', 'C1', 'P1', 'STD UNO', 0)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, TIPOFATT, "
                 "TIPOIVA) VALUES (8, '2025-03-14', '00008', 'C1', 'P1', 'STD UNO', 0)",
             })
            esegui(QString::fromUtf8(s));
        PaginaTesto::SetUp();
    }
    // "Aggiungi &Timbro" with the preset chosen and returned.
    void timbro(const QString &codice)
    {
        scegli(codice);
        b->ButtonAggiungiTimbro->click();
    }
    // The preset the registry will return.
    void scegli(const QString &codice)
    {
        copione->Modale("TimbMulForm", [codice](QDialog *d) {
            auto *r = static_cast<TTimbMulForm *>(d);
            EXPECT_TRUE(Parte<IBQuery>(r, "QueryTimbMul")->Locate({QStringLiteral("CODICE")}, {codice}));
            r->FrameTimbMulEdit1_1->ButtonRitorna->click();
            return r->result();
        });
    }
    int interne(const QString &numero)
    {
        return conta("SELECT * FROM FATTURE WHERE TIPOFATT='INT UNO' AND NFATTURA STARTING WITH '" + numero + "INT'");
    }
};

// One doctor: the service row with his percentage and the price list's two
// descriptions, quantity 1 for an empty one, one "Prestazione effettuata da: "
// block with his stamp; no internal documents for a single service. A second
// service of his makes the document split: internal documents, descriptive rows.
TEST_F(TimbroDocumento, UnMedico)
{
    apri();
    vaiAlTesto("7");
    timbro("10");
    VerificaCopione();
    // the row the empty document opened on, a blank row, the service
    EXPECT_EQ(archivio(7),
              QStringList({"1||0.00||", "2||0.00||", "3|Visita|100.00|VIS|60.00", "4|con referto|0.00||", "5||0.00||",
                           "6|Prestazione effettuata da: |0.00||", "7|VERDI ANNA|0.00||", "8||||"}));
    EXPECT_EQ(interne("00007"), 0);
    EXPECT_FALSE(libero("7"));

    timbro("12");
    VerificaCopione();
    const QStringList righe = archivio(7);
    EXPECT_EQ(righe.mid(8), QStringList({"9||0.00||", "10|Ecografia|100.00|ECO|20.00", "11||0.00||",
                                         "12|Prestazione effettuata da: |0.00||", "13|VERDI ANNA|0.00||", "14||||"}));
    EXPECT_EQ(interne("00007"), 2);
    EXPECT_EQ(testo("SELECT TIPOFATT FROM FATTURE WHERE ID=7"), "STD MOLTI");
    EXPECT_TRUE(t->CampoSolaLettura(T::CodicePrestazione));

    // applied in the descriptive-rows mode: its service row still written (after a
    // blank row; no stamp wanted), a third internal document, the mode in force after
    timbro("13");
    VerificaCopione();
    EXPECT_EQ(archivio(7).mid(14), QStringList({"15||0.00||", "16|Radiografia|30.00|RX|10.00"}));
    EXPECT_EQ(interne("00007"), 3);
    EXPECT_TRUE(t->CampoSolaLettura(T::CodicePrestazione));
}

// A visit shared half and half: the weighted percentage (60 and 40 give 50),
// the stamps of both after one "Prestazioni effettuate da: ", and one
// internal document for each doctor.
TEST_F(TimbroDocumento, DueMedici)
{
    apri();
    vaiAlTesto("8");
    timbro("11");
    VerificaCopione();
    EXPECT_EQ(archivio(8), QStringList({"1||0.00||", "2||0.00||", "3|Visita|100.00|VIS|50.00", "4|con referto|0.00||",
                                        "5||0.00||", "6|Prestazioni effettuate da: |0.00||", "7|VERDI ANNA|0.00||",
                                        "8||0.00||", "9|NERI LUCA|0.00||", "10||||"}));
    EXPECT_EQ(interne("00008"), 2);
    EXPECT_EQ(testo("SELECT SUM(TOTALEIMPORTI) FROM FATTURE WHERE NFATTURA STARTING WITH '00008INT'"), "100.00");
    b->ButtonChiudi->click();

    vaiAlTesto("5");
    timbro("14");
    VerificaCopione();
    EXPECT_EQ(testo("SELECT PERCENTUALE FROM RIGHE WHERE IDFATTURA=5 AND CODICEPRESTAZIONE='TAC'"), "16.66");
}

// The same doctor and service twice in the split: the error, the rows
// stored, no internal documents; the temporary preset held by another
// workstation keeps the presets closed.
TEST_F(TimbroDocumento, Rifiuti)
{
    apri();
    vaiAlTesto("1");
    const int prima = t->Righe();
    scegli("10");
    copione->Messaggio("Problemi con l'aggiornamento automatico delle fatture interne");
    b->ButtonAggiungiTimbro->click();
    VerificaCopione();
    EXPECT_EQ(archivio(1).size(), prima + 6);
    EXPECT_EQ(interne("00001"), 0);

    esegui("INSERT INTO TIMBMUL (CODICE, TITOLO) VALUES ('0', 'Temporaneo personalizzato')");
    Terzo terzo(inst.archivio);
    ASSERT_TRUE(terzo.Esegui("UPDATE TIMBMUL SET CODICE=CODICE WHERE CODICE='0'"));
    copione->Messaggio("Attenzione: un altro utente sta utilizzando il timbro predefinito. Attendere che lo liberi");
    b->ButtonAggiungiTimbro->click();
    VerificaCopione();
    EXPECT_EQ(archivio(1).size(), prima + 6);
}

} // namespace
