// The accounting look-ups on the Paradox tables of a test accounting folder,
// driven through their buttons: key searches with their markers and column
// orders, the bank's ABI/CAB key, the free-text search with and without memo
// fields, the query window through a stand-in opener, and opening failures.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "Contabilita.h"
#include "foundation/TabXForm.h"
#include "patients/Ins2ValForm.h"
#include "patients/RPagamenForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The fixture for the accounting look-ups. A test may change the Paradox files first, then opens
// the context and builds a look-up window on it. Answers are scripted in copione before the button
// is clicked, and the checks compare the table's current record with the grid row, marker and
// column order, which must move together. The query window is replaced through FinestraQuery(), so
// no query library is needed.
class Ricerche : public ConContabilita {
protected:
    void clic(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    QStringList prime(TRicercaContabForm &f, int n) { return f.Modello->Colonne().mid(0, n); }
    // The ABI/CAB dialog answered with these two values.
    void abiCab(TRBancaForm &f, const QString &abi, const QString &cab, int esito = mrOk)
    {
        // The dialog is filled in before the outcome is returned, so with mrCancel it holds typed
        // values that the window must ignore. The script is checked right after the click, which
        // ties it to this one call.
        copione->Modale("Ins2ValForm", [=](QDialog *d) {
            auto *dlg = static_cast<TIns2ValForm *>(d);
            EXPECT_EQ(dlg->windowTitle(), QString("RICERCA PER CODICE ABI/CAB"));
            EXPECT_EQ(dlg->Button1->text(), QString("Codice ABI"));
            EXPECT_EQ(dlg->Button2->text(), QString("Codice CAB"));
            dlg->Edit1->setText(abi);
            dlg->Edit2->setText(cab);
            return esito;
        });
        clic(f.ButtonAbiCab);
        VerificaCopione();
    }
};

TEST_F(Ricerche, PagamentoPerCodiceSiPosizionaSulPiuVicinoEAnnullareNonCambiaNulla)
{
    ApriContesto();
    TRPagamenForm f(nullptr, cella());
    EXPECT_EQ(f.windowTitle(), QString("Ricerca pagamento"));
    ASSERT_EQ(f.Griglia->model()->rowCount(), 3);
    // No marker is shown until a search has been made; afterwards its number is that of the search
    // button used.
    EXPECT_EQ(f.MarcatoreVisibile(), -1);

    // No payment has the code B, so the table stops at B2, the first code from there on, and the
    // grid moves to row 1 with it.
    copione->Input("Inserisci il codice pagamento:", "B");
    clic(f.PulsantiRicerca[0]);
    VerificaCopione();
    EXPECT_EQ(f.TabPagament->Testo("Codice"), QString("B2"));
    EXPECT_EQ(f.Griglia->currentIndex().row(), 1);
    EXPECT_EQ(f.MarcatoreVisibile(), 0);
    EXPECT_EQ(f.CampiRiga[1]->text(), QString("Ri.Ba. 30 gg"));

    // The last argument cancels the input box. The typed C would lead to C3, so staying on B2
    // shows that the text was not used.
    copione->Input("Inserisci il codice pagamento:", "C", false);
    clic(f.PulsantiRicerca[0]);
    VerificaCopione();
    EXPECT_EQ(f.TabPagament->Testo("Codice"), QString("B2"));

    // the navigator moves the table, the grid follows
    clic(f.ButtonUltimo);
    EXPECT_EQ(f.TabPagament->Testo("Codice"), QString("C3"));
    // The link works both ways: here the table moved and the grid followed, while below a row is
    // selected and the table has to follow.
    EXPECT_EQ(f.Griglia->currentIndex().row(), 2);
    // and the table follows the row the operator selects
    f.Griglia->setCurrentIndex(f.Modello->index(0, 1));
    EXPECT_EQ(f.TabPagament->Testo("Codice"), QString("A1"));
    clic(f.ButtonRitorna);
    EXPECT_EQ(f.result(), int(mrOk));
}

TEST_F(Ricerche, BancaRicercheConMarcatoriEOrdiniDiColonne)
{
    // The fourth bank is added before the context opens. Its description sorts before Banca
    // Popolare and its ABI code is unlike those searched later, so the searches below must really
    // tell the banks apart.
    contab->Aggiungi("INITAB\\BANCHE", "BANCHE.DB",
                     {{{"Codice", "00004"},
                       {"Conto", "06001000004"},
                       {"Descrizione", "Banca Alfa"},
                       {"CodiceBancaABI", "01234"},
                       {"CodiceSportelloCAB", "00500"}}});
    ApriContesto();
    TRBancaForm f(nullptr, cella());
    // Each case gives the button, its prompt, the typed value, the bank expected and the first
    // three columns. The button's index is also the marker's index.
    const struct {
        int pulsante;
        const char *prompt, *valore, *codice;
        QStringList colonne;
    } casi[] = {
        {0, "Inserisci il codice della banca:", "00002", "00002", {"Codice", "Conto", "Descrizione"}},
        {1, "Inserisci il conto della banca:", "06001000003", "00003", {"Conto", "Codice", "Descrizione"}},
        {2, "Inserisci la descrizione della banca:", "cred", "00002", {"Descrizione", "Codice", "Conto"}},
        {2, "Inserisci la descrizione della banca:", "Banca P", "00001", {"Descrizione", "Codice", "Conto"}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.prompt);
        // The description search takes a beginning in either case: cred finds Credito
        // Valtellinese, and Banca P passes over Banca Alfa to reach Banca Popolare.
        copione->Input(c.prompt, c.valore);
        clic(f.PulsantiRicerca[size_t(c.pulsante)]);
        VerificaCopione();
        EXPECT_EQ(f.TabBanche->Testo("Codice"), QString(c.codice));
        EXPECT_EQ(f.MarcatoreVisibile(), c.pulsante);
        EXPECT_EQ(prime(f, 3), c.colonne);
    }

    // ABI 1234 with no CAB looks up 01234 and an empty CAB part
    abiCab(f, "1234", "");
    // The CAB was left empty, so the search settles on the first agency of ABI 01234, whose CAB is
    // 00500.
    EXPECT_EQ(f.TabBanche->Testo("Codice"), QString("00004"));
    EXPECT_EQ(f.TabBanche->Indice(), QString("AbiCab"));
    EXPECT_EQ(f.MarcatoreVisibile(), 3);
    // The two parts of the key lead, and the usual code, account and description follow.
    EXPECT_EQ(prime(f, 5), QStringList({"CodiceBancaABI", "CodiceSportelloCAB", "Codice", "Conto", "Descrizione"}));
    abiCab(f, "5216", "11");
    EXPECT_EQ(f.TabBanche->Testo("Codice"), QString("00002")); // 05216 11000 is the first from 05216 00011
    // cancelled: nothing changes
    f.MostraMarcatore(0);
    // The marker was moved to 0 just before, so a cancelled search that still showed its own
    // marker 3 would be noticed.
    abiCab(f, "3069", "11010", mrCancel);
    EXPECT_EQ(f.TabBanche->Testo("Codice"), QString("00002"));
    EXPECT_EQ(f.MarcatoreVisibile(), 0);

    // A part is trimmed, filled with zeros to five digits on the left and cut after five: 1234567
    // becomes 12345. Empty stays empty, which is what lets a search go by ABI alone.
    for (const auto &[dato, atteso] : std::vector<std::pair<QString, QString>>{
             {"123", "00123"}, {"1234567", "12345"}, {"", ""}, {" 12", "00012"}, {"5696", "05696"}})
        EXPECT_EQ(TRBancaForm::ParteAbiCab(dato), atteso) << dato.toStdString();
}

TEST_F(Ricerche, RicercaGenericaSullaTabellaParadoxConESenzaMemo)
{
    ApriContesto();
    TRPagamenForm f(nullptr, cella());
    // The message is scripted now but is used up by the third click: the first finds A1, the
    // second B2, and the third has nothing left to find.
    copione->Input("Inserisci il dato generico:", "ri").Messaggio("ri non trovato");
    clic(f.ButtonRicGenerica);
    EXPECT_EQ(f.TabPagament->Testo("Codice"), QString("A1")); // "Rimessa diretta"
    // ColonnaRicerca is an index into the model's present column order, so it is turned into a
    // field name before comparing.
    EXPECT_EQ(f.Modello->Colonne()[f.ColonnaRicerca], QString("Descrizione"));
    EXPECT_EQ(f.LabelTotale->text(), QString("3"));
    EXPECT_EQ(f.LabelRecord->text(), QString("1"));
    clic(f.ButtonRicSuccessiva);
    EXPECT_EQ(f.TabPagament->Testo("Codice"), QString("B2")); // "Ri.Ba. 30 gg"
    EXPECT_EQ(f.CampiRiga[0]->text(), QString("B2"));
    clic(f.ButtonRicSuccessiva); // "Bonifico" holds no "ri"
    VerificaCopione();
    // A search that finds nothing more leaves the table on the last match.
    EXPECT_EQ(f.TabPagament->Testo("Codice"), QString("B2"));

    // the memo field only in the memo variant
    copione->Input("Inserisci il dato generico:", "FINE MESE").Messaggio("FINE MESE non trovato");
    clic(f.ButtonRicGenerica);
    VerificaCopione();
    // The grid is put on its last row before the new search. Finding B2, which comes earlier,
    // shows that a new generic search doesn't go on from the current row.
    f.Griglia->setCurrentIndex(f.Modello->index(2, 0));
    copione->Input("Inserisci il dato generico:", "fine mese");
    clic(f.ButtonRicGenericaMemo);
    VerificaCopione();
    EXPECT_EQ(f.TabPagament->Testo("Codice"), QString("B2"));
    // The match lies in the memo field, so the search column becomes Note and the whole memo text
    // is shown.
    EXPECT_EQ(f.Modello->Colonne()[f.ColonnaRicerca], QString("Note"));
    EXPECT_EQ(f.MemoRicerca->toPlainText(), QString("Scadenza a fine mese, salvo accordi"));
}

TEST_F(Ricerche, TabelleMancantiODanneggiateLascianoLaFinestraApertaSenzaDati)
{
    // Two kinds of failure are prepared before the context opens: a bank table that is missing,
    // and one for the legal nature that exists but holds no readable Paradox structure.
    QFile::remove(contab->Percorso("INITAB\\BANCHE", "BANCHE.DB"));
    QFile rotta(contab->Percorso("INITAB\\NATGIU", "NATGIU.DB"));
    ASSERT_TRUE(rotta.open(QIODevice::WriteOnly));
    rotta.write(QByteArray(4096, '\x33'));
    // Closing writes the bytes out and frees the file before the window tries to open it.
    rotta.close();
    ApriContesto();
    {
        copione->Messaggio("Errore durante la connessione all'archivio delle banche");
        TRBancaForm f(nullptr, cella());
        VerificaCopione();
        EXPECT_EQ(f.Griglia->model()->rowCount(), 0);
        // the buttons do nothing harmful on no data
        copione->Input("Inserisci il codice della banca:", "1");
        // The prompt still appears with no table open, and the search then ends without a message
        // or a record. The generic search below behaves the same way.
        clic(f.PulsantiRicerca[0]);
        copione->Input("Inserisci il dato generico:", "x");
        clic(f.ButtonRicGenerica);
        VerificaCopione();
    }
    copione->Messaggio("Errore durante la connessione all'archivio della natura  giuridica");
    TRNatGiuForm n(nullptr, cella());
    VerificaCopione();
    EXPECT_FALSE(n.TabNatGiu->Aperta());
}

TEST_F(Ricerche, FinestraQueryRitornaIlCodiceOAvvisaSeManca)
{
    ApriContesto();
    TRBancaForm f(nullptr, cella());
    // without the query library (it installs its window when it loads)
    FinestraQuery() = nullptr;
    // With no opener installed both query buttons report it, so the message is scripted once for
    // each click.
    copione->Messaggio("Query non disponibile");
    clic(f.ButtonQuery);
    copione->Messaggio("Query non disponibile");
    clic(f.ButtonCappotta);
    VerificaCopione();

    RichiestaFinestraQuery vista;
    RispostaFinestraQuery risposta;
    FinestraQuery() = [&](QWidget *, const RichiestaFinestraQuery &r) {
        vista = r;
        return risposta;
    };
    // This leaves the table in description order on bank 00001, so the next step can show both a
    // change of record and a return to the same order.
    copione->Input("Inserisci la descrizione della banca:", "Banca");
    clic(f.PulsantiRicerca[2]);
    VerificaCopione();
    ASSERT_EQ(f.TabBanche->Testo("Codice"), QString("00001"));

    risposta = {true, QString("00003")};
    clic(f.ButtonQuery);
    EXPECT_EQ(vista.Tabella, f.TabBanche);
    EXPECT_TRUE(vista.ConRitorna);
    EXPECT_EQ(vista.TestoRitornaQuery, QString("S&trutt."));
    EXPECT_EQ(vista.NomeDitta, f.TabX()->Ditta());
    EXPECT_FALSE(vista.Storico);
    // The returned code is looked up by code, and the previous order is then put back, with the
    // grid on the same record.
    EXPECT_EQ(f.TabBanche->Testo("Codice"), QString("00003"));
    EXPECT_EQ(f.TabBanche->Indice(), QString("Descrizione")); // the order in use before
    EXPECT_EQ(f.Griglia->currentIndex().row(), f.TabBanche->RecNo());

    // an answer without Codice, and a query closed without "&Ritorna"
    risposta = {true, std::nullopt};
    copione->Messaggio("Attenzione: Mancano i campi chiave per poter ritornare la banca selezionata!");
    clic(f.ButtonQuery);
    VerificaCopione();
    // The flag says the query was closed without returning, so its code 00001 must be ignored and
    // the table stays on 00003.
    risposta = {false, QString("00001")};
    clic(f.ButtonQuery);
    EXPECT_EQ(f.TabBanche->Testo("Codice"), QString("00003"));

    // This button opens the query on the current bank alone, with a condition built from its code,
    // and takes nothing back. The table is therefore still on 00003 from the steps above.
    clic(f.ButtonCappotta);
    EXPECT_FALSE(vista.ConRitorna);
    EXPECT_TRUE(vista.Storico);
    EXPECT_EQ(vista.ChiaveStorico1, 1000);
    EXPECT_EQ(vista.ChiaveStorico2, 2);
    EXPECT_EQ(vista.RigaCondizione, 1);
    EXPECT_EQ(vista.Condizione, QString("(Codice = '00003')"));
    EXPECT_TRUE(vista.EseguiAllAttivazione);
    EXPECT_TRUE(vista.UnRecordAllaVolta);
    EXPECT_EQ(vista.CartellaTabelle, f.TabX()->GetV(ChiaveContesto::ContabDir));
    EXPECT_EQ(vista.Dimensioni, QSize(800, 600));
    EXPECT_TRUE(vista.Centrata);

    TRPagamenForm p(nullptr, cella());
    risposta = {true, std::nullopt};
    // The payment window words the same warning for its own record, so the text belongs to the
    // window and not to the shared search code.
    copione->Messaggio("Attenzione: Mancano i campi chiave per poter ritornare il pagamento selezionato!");
    clic(p.ButtonQuery);
    VerificaCopione();
}

} // namespace
