// The fee split dialog on a real archive, driven as the operator would: the
// amounts and percentages typed and left, the professionals' and services'
// look-ups answered, the questions answered, "Ok" refused for each reason and
// accepted, and refused while another workstation edits the document. The
// test plays the document form that opens it: created for the kind and the
// document, shown modally, the document read again.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>

#include "../../foundation/richieste/Sostituti.h"
#include "../fatturazione/Fatturazione.h"
#include "documents/ProfRipForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString DomandaGenera = "Genero le fatture interne ai professionisti inseriti nella ripartizione?";
const QString DomandaAggiorna = "Aggiorno le fatture interne ai professionisti inseriti nella ripartizione?";
const QString NuovaRiga = "Creo nuova riga?";
const QString ModificoProfessionista = "Modifico il professionista?";
const QString RigaIncompleta = "Attenzione: Ogni riga deve avere un professionista ed una prestazione da ripartire";
const QString CoppiaRipetuta = "Attenzione: uno stesso medico non può avere ripartita più volte la stessa prestazione";
const QString TotaleErrato = "Attenzione:\r\nIl totale importi non è stato ripartito correttamente.\r\nPer poter "
                             "continuare, è necessario correggere gli importi da ripartire";
const QString ProfessionistaAssente =
    "Attenzione: il professionista inserito nella fattura principale:\r\nP1 ROSSI "
    "MARIO\r\nnon compare nella ripartizione dell'importo della fattura.\r\nPer poter "
    "continuare, è necessario inserirlo.";

class RipartizioneTest : public FatturazioneTest {
protected:
    std::unique_ptr<Sostituto> torvik;

    void SetUp() override
    {
        FatturazioneTest::SetUp();
        torvik = std::make_unique<Sostituto>(inst, "libTorvik.so");
    }

    // The document form's part: the dialog for the document, shown modally
    // (the script hands it to azione, which drives it), then the document
    // read again. The dialog's result, as the form's, is not read.
    void apri(int tipo, int id, const std::function<void(TProfRipForm &)> &azione)
    {
        copione->Modale("ProfRipForm", [&](QDialog *d) {
            auto &f = *static_cast<TProfRipForm *>(d);
            f.show();
            f.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
            azione(f);
            return f.result();
        });
        {
            TProfRipForm f(nullptr, tipo, QString::number(id), contesto->CellaDataModule);
            ExecModal(&f);
        }
        VerificaCopione();
        rinfresca();
    }

    // Typed into a field that is then left with Tab.
    static void digita(QLineEdit *campo, const QString &testo)
    {
        campo->setFocus();
        campo->selectAll();
        if (testo.isEmpty())
            QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, testo);
        QTest::keyClick(campo, Qt::Key_Tab);
    }
    static void riga(TProfRipForm &f, int n)
    {
        f.GridProfRip->setFocus();
        f.GridProfRip->setCurrentIndex(f.ModelloProfRip->index(n, 0));
    }
    // The split as the grid shows it: "professional|name|%|amount|service|service %|VAT".
    static QStringList griglia(TProfRipForm &f)
    {
        QStringList l;
        for (int r = 0; r < f.ModelloProfRip->rowCount(); ++r) {
            QStringList c;
            for (int k = 0; k < TModelloRipartizione::ColNRiga; ++k)
                c << f.ModelloProfRip->data(f.ModelloProfRip->index(r, k)).toString();
            l << c.join('|');
        }
        return l;
    }
    // A professional chosen in the look-up for a new row.
    void nuovoProfessionista(TProfRipForm &f, const QString &codice)
    {
        copione->Messaggio(NuovaRiga, mrYes);
        torvik->Risposta(codice + ";");
        f.ButtonProfessionista->click();
    }
    void prestazione(TProfRipForm &f, const QString &codice)
    {
        torvik->Risposta(codice + ";");
        f.ButtonPrestazione->click();
    }
};

} // namespace

// On a document of 200,00: 25 typed as the percentage gives 50,00; the
// amount 50 typed on a new row of P2 gives 25 percent; the total is refused
// until it reaches the document's, then the three rows become the internal
// documents and the dialog closes.
TEST_F(RipartizioneTest, PercentualiEImportiFinoAlleInterne)
{
    madre(TipoFattura, 5, "00012", {"200.00 VIS", "0 -"});
    apri(TipoFattura, 5, [&](TProfRipForm &f) {
        EXPECT_EQ(f.windowTitle(), "Ripartizione importo fattura fra più professionisti");
        EXPECT_EQ(griglia(f), QStringList({"P1|ROSSI MARIO|100,00|200,00|VIS|25,00|0,00"}));
        EXPECT_EQ(f.StaticTotImporti->text(), "200,00");
        EXPECT_EQ(f.StaticTotRip->text(), "200,00");

        digita(f.EditPerc, "25");
        EXPECT_EQ(f.EditImporto->text(), "50,00");
        EXPECT_EQ(f.StaticTotRip->text(), "50,00");

        nuovoProfessionista(f, "P2");
        VerificaCopione();
        // positioned on the current row's professional
        EXPECT_TRUE(torvik->Richiesta(0).contains("P1"));
        EXPECT_TRUE(torvik->Richiesta(0).contains("PROFESS"));
        EXPECT_EQ(f.EditProfessionista->text(), "P2");
        EXPECT_EQ(f.EditRagSoc->text(), "VERDI ANNA");
        EXPECT_TRUE(f.EditProfessionista->hasFocus());
        prestazione(f, "VIS");
        // the services of the row's professional only
        EXPECT_TRUE(torvik->Richiesta(1).contains("PRESTAZ"));
        EXPECT_TRUE(torvik->Richiesta(1).contains(QString::fromUtf8("´P2´")));
        EXPECT_EQ(f.EditPercPrestaz->text(), "40,00");
        digita(f.EditImporto, "50");
        EXPECT_EQ(f.EditPerc->text(), "25,00");
        EXPECT_EQ(f.StaticTotRip->text(), "100,00");

        copione->Messaggio(TotaleErrato);
        f.ButtonOk->click();
        VerificaCopione();
        EXPECT_TRUE(f.isVisible());

        nuovoProfessionista(f, "P1");
        prestazione(f, "ECO");
        digita(f.EditImporto, "100");
        EXPECT_EQ(f.StaticTotRip->text(), "200,00");
        EXPECT_EQ(griglia(f),
                  QStringList({"P1|ROSSI MARIO|25,00|50,00|VIS|25,00|0,00", "P2|VERDI ANNA|25,00|50,00|VIS|40,00|0,00",
                               "P1|ROSSI MARIO|50,00|100,00|ECO|20,00|0,00"}));
        // F3 fills an empty percentage from the amount
        riga(f, 0);
        f.EditPerc->setFocus();
        f.EditPerc->selectAll();
        QTest::keyClicks(f.EditPerc, "0");
        QTest::keyClick(f.EditPerc, Qt::Key_F3);
        EXPECT_EQ(f.EditPerc->text(), "25,00");

        copione->Messaggio(DomandaGenera, mrYes);
        f.ButtonOk->click();
        VerificaCopione();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(interne(TipoFattura, "00012"),
              QStringList({"00012INT01|P1|VIS|50.00|0|0.00|-|50.00 / 1|1.00|50.00|50.00|VIS|25.00|Visita specialistica",
                           "00012INT02|P2|VIS|50.00|0|0.00|-|50.00 / 1|1.00|50.00|50.00|VIS|40.00|Visita (Verdi)",
                           "00012INT03|P1|ECO|100.00|0|0.00|-|100.00 / 1|1.00|100.00|100.00|ECO|20.00|Ecografia"}));
    EXPECT_EQ(tipoFatt(TipoFattura, 5), "STD MOLTI");
    EXPECT_EQ(numero("SELECT OP2 FROM FATTURE WHERE ID=5"), 2);
    doc().RilasciaLockDocumento(TipoFattura);
}

// Each refusal of "Ok" with its warnings, the dialog left open and nothing
// written; then "Cancel".
TEST_F(RipartizioneTest, RifiutiDellaRipartizione)
{
    madre(TipoFattura, 5, "00012", {"60.00 VIS", "40.00 ECO"});
    struct Caso {
        const char *nome;
        std::function<void(TProfRipForm &)> modifica;
        QStringList avvisi;
    };
    const std::vector<Caso> casi = {
        {"professionista del documento assente",
         [](TProfRipForm &f) {
             riga(f, 0);
             digita(f.EditProfessionista, "P2");
             riga(f, 1);
             digita(f.EditProfessionista, "P2");
         },
         {ProfessionistaAssente}},
        {"totale fuori di più di un centesimo",
         [](TProfRipForm &f) {
             riga(f, 1);
             digita(f.EditImporto, "39,98");
         },
         {TotaleErrato}},
        {"tre righe incomplete",
         [this](TProfRipForm &f) {
             for (int i = 0; i < 3; ++i)
                 nuovoProfessionista(f, "P2");
         },
         {RigaIncompleta, RigaIncompleta, RigaIncompleta}},
        {"stesso professionista e stessa prestazione due volte",
         [](TProfRipForm &f) {
             riga(f, 1);
             digita(f.EditPrestazione, "VIS");
         },
         {CoppiaRipetuta}},
        {"riga incompleta prima di una coppia ripetuta",
         [this](TProfRipForm &f) {
             riga(f, 1);
             digita(f.EditPrestazione, "VIS");
             riga(f, 0);
             digita(f.EditPrestazione, "");
             nuovoProfessionista(f, "P1");
             prestazione(f, "VIS");
         },
         {RigaIncompleta}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        apri(TipoFattura, 5, [&](TProfRipForm &f) {
            c.modifica(f);
            VerificaCopione();
            for (const QString &a : c.avvisi)
                copione->Messaggio(a);
            f.ButtonOk->click();
            VerificaCopione();
            EXPECT_TRUE(f.isVisible());
            // back on the first row
            EXPECT_EQ(f.GridProfRip->currentIndex().row(), 0);
            f.ButtonCancel->click();
        });
        EXPECT_TRUE(interne(TipoFattura, "00012").isEmpty());
        EXPECT_EQ(tipoFatt(TipoFattura, 5), "STD UNO");
        EXPECT_TRUE(liberoAltrove(TipoFattura, 5));
    }
}

// Texts that are not numbers are refused in the edits and in the grid; the
// row keeps its value. The same professional with two services is accepted.
TEST_F(RipartizioneTest, NumeriNonValidiEStessoMedicoDuePrestazioni)
{
    madre(TipoFattura, 5, "00012", {"60.00 VIS", "40.00 ECO"});
    apri(TipoFattura, 5, [&](TProfRipForm &f) {
        riga(f, 1);
        copione->Messaggio("'quaranta' non è un valore numerico valido");
        digita(f.EditImporto, "quaranta");
        VerificaCopione();
        // the text stays as typed, the row keeps its value until it is mended
        EXPECT_EQ(f.EditImporto->text(), "quaranta");
        EXPECT_TRUE(f.EditImporto->hasFocus());
        EXPECT_EQ(f.ModelloProfRip->data(f.ModelloProfRip->index(1, TModelloRipartizione::ColImporto)).toString(),
                  "40,00");
        // a share beyond the whole, an amount with a third decimal
        copione->Messaggio("Valore \"150\" non valido per Perc.: sono ammessi valori da 0 a 100");
        digita(f.EditPerc, "150");
        copione->Messaggio("Valore \"40,005\" non valido per Importo: sono ammessi al massimo 2 decimali");
        digita(f.EditImporto, "40,005");
        VerificaCopione();
        EXPECT_EQ(f.EditImporto->text(), "40,005");
        digita(f.EditImporto, "40,00");
        digita(f.EditPerc, "40");
        // typed in the grid's cell
        const QModelIndex cella = f.ModelloProfRip->index(0, TModelloRipartizione::ColAliquotaIva);
        f.GridProfRip->setFocus();
        f.GridProfRip->setCurrentIndex(cella);
        f.GridProfRip->edit(cella);
        auto *editor = f.GridProfRip->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText("22%");
        copione->Messaggio("'22%' non è un valore numerico valido");
        QTest::keyClick(editor, Qt::Key_Return);
        // the view commits a closing editor through a posted call
        QCoreApplication::processEvents();
        VerificaCopione();
        EXPECT_EQ(f.ModelloProfRip->data(cella).toString(), "0,00");
        EXPECT_EQ(f.StaticTotRip->text(), "100,00");

        copione->Messaggio(DomandaGenera, mrYes);
        f.ButtonOk->click();
        VerificaCopione();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(interne(TipoFattura, "00012").size(), 2);
    doc().RilasciaLockDocumento(TipoFattura);
}

// "&Elimina": nothing to delete on an empty split; a row deleted after the
// question moves the total. The service look-up wants a row and its professional.
TEST_F(RipartizioneTest, EliminaERicercaPrestazione)
{
    madre(TipoFattura, 5, "00012", {"0 -"});
    madre(TipoFattura, 6, "00013", {"60.00 VIS", "40.00 ECO"});
    apri(TipoFattura, 5, [&](TProfRipForm &f) {
        EXPECT_TRUE(griglia(f).isEmpty());
        copione->Messaggio("Nessun record presente");
        f.ButtonElimina->click();
        copione->Messaggio("Nessun record presente");
        f.ButtonPrestazione->click();
        VerificaCopione();
        EXPECT_TRUE(torvik->Chiamate().isEmpty());
        f.ButtonCancel->click();
    });
    apri(TipoFattura, 6, [&](TProfRipForm &f) {
        riga(f, 1);
        copione->Messaggio("Elimino il record selezionato?", mrNo);
        f.ButtonElimina->click();
        VerificaCopione();
        EXPECT_EQ(griglia(f).size(), 2);
        copione->Messaggio("Elimino il record selezionato?", mrYes);
        f.ButtonElimina->click();
        VerificaCopione();
        EXPECT_EQ(griglia(f), QStringList({"P1|ROSSI MARIO|60,00|60,00|VIS|25,00|0,00"}));
        EXPECT_EQ(f.StaticTotRip->text(), "60,00");
        // a row without a professional: the service waits for one
        copione->Messaggio(NuovaRiga, mrYes);
        torvik->Risposta("");
        f.ButtonProfessionista->click();
        VerificaCopione();
        EXPECT_EQ(griglia(f).size(), 1);
        riga(f, 0);
        digita(f.EditProfessionista, "");
        copione->Messaggio("E' necessario specificare prima il professionista");
        f.ButtonPrestazione->click();
        VerificaCopione();
        EXPECT_TRUE(f.EditProfessionista->hasFocus());
        // the look-up library failing
        digita(f.EditProfessionista, "P1");
        torvik->Risposta("!eccezione");
        copione->Messaggio("Errore nell'accesso alla DLL Torvik\r\nguasto simulato");
        f.ButtonPrestazione->click();
        VerificaCopione();
        f.ButtonCancel->click();
    });
    EXPECT_EQ(tipoFatt(TipoFattura, 6), "STD UNO");
}

// A professional and his price list saved after the context's snapshot
// began (by a registry opened from the document, in a transaction of its
// own): the new row decodes him and takes the service's percentage.
TEST_F(RipartizioneTest, ProfessionistaRegistratoUnMomentoPrima)
{
    madre(TipoFattura, 7, "00014", {"60.00 VIS"});
    tx()->IBTransaction1()->Assicura();
    esegui("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P9', 'GIALLI EVA')");
    esegui("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, PERCENTUALE) "
           "VALUES ('P9', 'DER', 'Visita dermatologica', 80, 35)");
    apri(TipoFattura, 7, [&](TProfRipForm &f) {
        nuovoProfessionista(f, "P9");
        VerificaCopione();
        prestazione(f, "DER");
        const QStringList g = griglia(f);
        ASSERT_EQ(g.size(), 2);
        EXPECT_TRUE(g[1].startsWith("P9|GIALLI EVA|")) << g[1].toStdString();
        EXPECT_TRUE(g[1].contains("|DER|35,00|")) << g[1].toStdString();
        f.ButtonCancel->click();
    });
}

// A share moved to another professional, amounts and services unchanged, is
// a change: the internal documents are made again with it.
TEST_F(RipartizioneTest, QuotaRiassegnataApplicata)
{
    madre(TipoFattura, 5, "00012", {"60.00 VIS", "40.00 ECO"});
    ASSERT_TRUE(doc().CheckFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore));
    doc().RilasciaLockDocumento(TipoFattura);
    rinfresca();
    apri(TipoFattura, 5, [&](TProfRipForm &f) {
        EXPECT_EQ(griglia(f), QStringList({"P1|ROSSI MARIO|60,00|60,00|VIS|30,00|0,00",
                                           "P1|ROSSI MARIO|40,00|40,00|ECO|20,00|0,00"}));
        riga(f, 0);
        copione->Messaggio(NuovaRiga, mrNo).Messaggio(ModificoProfessionista, mrYes);
        torvik->Risposta("P2;");
        f.ButtonProfessionista->click();
        VerificaCopione();
        EXPECT_EQ(griglia(f).first(), "P2|VERDI ANNA|60,00|60,00|VIS|30,00|0,00");
        copione->Messaggio(DomandaAggiorna, mrYes);
        f.ButtonOk->click();
        VerificaCopione();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(interne(TipoFattura, "00012"),
              QStringList({"00012INT01|P2|VIS|60.00|0|0.00|-|60.00 / 1|1.00|60.00|60.00|VIS|30.00|Visita (Verdi)",
                           "00012INT02|P1|ECO|40.00|0|0.00|-|40.00 / 1|1.00|40.00|40.00|ECO|20.00|Ecografia"}));
    doc().RilasciaLockDocumento(TipoFattura);
}

// Another workstation editing the document: "Ok" is refused with the lock's
// warning and the dialog stays open with its split; once it lets go, "Ok"
// goes through. A pre-invoice is split the same way.
TEST_F(RipartizioneTest, DocumentoInUsoAltrove)
{
    madre(TipoPreFattura, 5, "00004", {"100.00 VIS"});
    auto altro = bloccaAltrove(TipoPreFattura, 5);
    apri(TipoPreFattura, 5, [&](TProfRipForm &f) {
        digita(f.EditImporto, "70");
        nuovoProfessionista(f, "P2");
        prestazione(f, "VIS");
        digita(f.EditImporto, "30");
        const QStringList prima = griglia(f);
        copione->Messaggio(DomandaGenera, mrYes).Messaggio(AvvisoRecord);
        f.ButtonOk->click();
        VerificaCopione();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(griglia(f), prima);
        EXPECT_TRUE(interne(TipoPreFattura, "00004").isEmpty());

        altro.reset();
        copione->Messaggio(DomandaGenera, mrYes);
        f.ButtonOk->click();
        VerificaCopione();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(interne(TipoPreFattura, "00004"),
              QStringList({"00004INT01|P1|VIS|70.00|0|0.00|-|70.00 / 1|1.00|70.00|70.00|VIS|25.00|Visita specialistica",
                           "00004INT02|P2|VIS|30.00|0|0.00|-|30.00 / 1|1.00|30.00|30.00|VIS|40.00|Visita (Verdi)"}));
    EXPECT_EQ(tipoFatt(TipoPreFattura, 5), "STD MOLTI");
    doc().RilasciaLockDocumento(TipoPreFattura);
}
