// The quantity of a row holds a 32-bit whole number: a typed value beyond
// its range, or with decimals, is refused with its reason when the field (or
// the grid's cell) is left, the text kept as typed and the focus back on it,
// and the row keeps what it held; the values at the range's ends are kept
// whole, amount and archive included.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "../../document_data/documents/Documenti.h"
#include "FinestraRighe.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using T = TTableTesto;

QString fuoriLimite(const QString &testo)
{
    return "Valore \"" + testo + "\" non valido per Quantità: sono ammessi valori da -2.147.483.648 a 2.147.483.647";
}

class Quantita : public DocumentiTest {
protected:
    std::unique_ptr<FinestraRighe> finestra;
    TTableTesto *t = nullptr;
    TFrameFattureTestoEdit *f = nullptr;

    void SetUp() override
    {
        DocumentiTest::SetUp();
        esegui("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')");
        esegui("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA, CODICECLIENTE, "
               "CODICEPROFESSIONISTA) VALUES (1, '2025-03-10', '00001', 'STD UNO', 0, 'C1', 'P1')");
        esegui("INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
               "CODICEPRESTAZIONE, PERCENTUALE, ALIQUOTAIVA) VALUES (1, 1, 3, 'Visita', 10, 30, 'VIS', 30, 22)");
        finestra = std::make_unique<FinestraRighe>(contesto->CellaTabX, contesto->CellaDataModule, TipoFattura, "P1");
        t = finestra->TableTesto;
        f = finestra->Edit;
        finestra->show();
        finestra->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
        rinfresca();
        finestra->ApriTesto("1");
    }
    void TearDown() override
    {
        finestra.reset();
        DocumentiTest::TearDown();
    }
    void scrivi(const QString &testo)
    {
        f->EditQuantita->setFocus();
        f->EditQuantita->selectAll();
        QTest::keyClick(f->EditQuantita, Qt::Key_Delete);
        QTest::keyClicks(f->EditQuantita, testo);
    }
    void esci()
    {
        QTest::keyClick(f->EditQuantita, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
};

} // namespace

// Each refused text: its message on leaving the field, which keeps the text
// and the focus; the quantity and the amount as they were. Esc gives the
// text up.
TEST_F(Quantita, FuoriLimiteODecimaliRifiutati)
{
    const std::pair<QString, QString> casi[] = {
        {"3000000000", fuoriLimite("3000000000")},
        {"2147483648", fuoriLimite("2147483648")},
        {"99999999999999", fuoriLimite("99999999999999")},
        {"-2147483649", fuoriLimite("-2147483649")},
        {"1,5", "Valore \"1,5\" non valido per Quantità: sono ammessi solo numeri interi"},
        {"2,000001", "Valore \"2,000001\" non valido per Quantità: sono ammessi solo numeri interi"},
    };
    for (const auto &[testo, messaggio] : casi) {
        SCOPED_TRACE(testo.toStdString());
        scrivi(testo);
        copione->Messaggio(messaggio);
        esci();
        VerificaCopione();
        EXPECT_EQ(t->Valore(T::Quantita), QVariant(3));
        EXPECT_EQ(t->Numero(T::Importo), Importo::DaInteri(30));
        EXPECT_EQ(f->EditQuantita->text(), testo);
        EXPECT_TRUE(f->EditQuantita->hasFocus());
    }
    QTest::keyClick(f->EditQuantita, Qt::Key_Escape);
    EXPECT_EQ(f->EditQuantita->text(), "3");
    // the cell of the grid: refused at once, the row as it was
    const QModelIndex cella = finestra->GridTesto->model()->index(0, T::Quantita);
    finestra->GridTesto->setCurrentIndex(cella);
    finestra->GridTesto->edit(cella);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "2147483648");
    copione->Messaggio(fuoriLimite("2147483648"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the cell's editor commits on the next turn
    VerificaCopione();
    EXPECT_EQ(t->Valore(T::Quantita), QVariant(3));
}

// The ends of the range and whole numbers written with decimals are taken
// as typed, and the largest reaches the archive whole with its amount.
TEST_F(Quantita, EstremiAccettati)
{
    for (const auto &[testo, atteso] : {std::pair<QString, int>{"-2147483648", std::numeric_limits<int>::min()},
                                        {"1,00", 1},
                                        {"2147483647", std::numeric_limits<int>::max()}}) {
        SCOPED_TRACE(testo.toStdString());
        scrivi(testo);
        esci();
        EXPECT_EQ(t->Valore(T::Quantita), QVariant(atteso));
        EXPECT_EQ(t->Numero(T::Importo), Importo::DaInteri(qint64(atteso) * 10));
    }
    finestra->Button->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(testo("SELECT QUANTITA FROM RIGHE WHERE IDFATTURA=1"), "2147483647.00");
    EXPECT_EQ(testo("SELECT IMPORTO FROM RIGHE WHERE IDFATTURA=1"), "21474836470.00");
}

// A quantity or price whose product with the other is beyond what the
// archive's IMPORTO holds (NUMERIC(15,2), or beyond any amount at all) is
// refused on leaving its field with a message naming the row: the field gets
// back its value, the amount stays that of the values kept, and that is what
// reaches the archive.
TEST_F(Quantita, ImportoOltreLArchivioRifiutato)
{
    const QString massimo = "9.999.999.999.999,99";
    auto messaggio = [&](const char *quantita, const char *prezzo) {
        return QStringLiteral("Attenzione: nella riga 1 l'importo (quantità %1 per prezzo unitario %2) supera il "
                              "massimo memorizzabile di %3. Correggere la quantità o il prezzo")
            .arg(QLatin1String(quantita), QLatin1String(prezzo), massimo);
    };
    struct Caso {
        const char *nome;
        QLineEdit *TFrameFattureTestoEdit::*prima, *TFrameFattureTestoEdit::*poi;
        const char *valorePrima, *valorePoi; // typed in that order
        QString messaggio;                   // empty: taken
        int quantita;
        Importo prezzo, importo; // kept
    };
    const auto E = &TFrameFattureTestoEdit::EditQuantita, P = &TFrameFattureTestoEdit::EditPrezzoUnitario;
    const Caso casi[] = {
        {"oltre ogni importo", P, E, "50000000", "2147483647", messaggio("2.147.483.647", "50.000.000,00"), 3,
         Importo::DaInteri(50000000), Importo::DaInteri(150000000)},
        {"oltre la colonna", P, E, "10000", "2147483647", messaggio("2.147.483.647", "10.000,00"), 3,
         Importo::DaInteri(10000), Importo::DaInteri(30000)},
        {"negativo oltre la colonna", P, E, "10000", "-2147483648", messaggio("-2.147.483.648", "10.000,00"), 3,
         Importo::DaInteri(10000), Importo::DaInteri(30000)},
        {"dal prezzo", E, P, "1000", "10000000000", messaggio("1.000", "10.000.000.000,00"), 1000,
         Importo::DaInteri(10000), Importo::DaInteri(10000000)},
        {"al limite", E, P, "1000", "9999999999,99", QString(), 1000, Importo::DaDecimillesimi(99999999999900),
         Importo::DaDecimillesimi(99999999999900000)},
    };
    auto digita = [&](QLineEdit *campo, const char *testo) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, QString::fromUtf8(testo));
        QTest::keyClick(campo, Qt::Key_Tab);
        QCoreApplication::processEvents();
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        digita(f->EditQuantita, "3");
        digita(f->EditPrezzoUnitario, "10000");
        digita(f->*c.prima, c.valorePrima);
        VerificaCopione();
        if (!c.messaggio.isEmpty())
            copione->Messaggio(c.messaggio);
        digita(f->*c.poi, c.valorePoi);
        VerificaCopione();
        EXPECT_EQ(t->Valore(T::Quantita), QVariant(c.quantita));
        EXPECT_EQ(t->Numero(T::PrezzoUnitario), c.prezzo);
        EXPECT_EQ(t->Numero(T::Importo), c.importo);
    }
    finestra->Button->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(testo("SELECT QUANTITA || ' ' || PREZZOUNITARIO || ' ' || IMPORTO FROM RIGHE WHERE IDFATTURA=1"),
              "1000.00 9999999999.9900 9999999999990.00");
}

// Amounts put in the row without the fields (the grid's cells, a stamp or a
// service written by the program) that the archive cannot hold: the save
// says which row and writes nothing.
TEST_F(Quantita, ImportoOltreLArchivioNonMemorizzato)
{
    struct Caso {
        const char *nome;
        int quantita;
        Importo prezzo, importo;
        QString messaggio;
    };
    const Caso casi[] = {
        {"importo", 1, Importo::DaInteri(10), Importo::DaInteri(10000000000000),
         "Attenzione: nella riga 1 l'importo 10.000.000.000.000,00 supera il massimo memorizzabile di "
         "9.999.999.999.999,99. Correggere l'importo"},
        {"importo negativo", 1, Importo::DaInteri(10), -Importo::DaInteri(10000000000000),
         "Attenzione: nella riga 1 l'importo -10.000.000.000.000,00 supera il massimo memorizzabile di "
         "9.999.999.999.999,99. Correggere l'importo"},
        {"prodotto", 2147483647, Importo::DaInteri(50000000), Importo::DaInteri(150000000),
         "Attenzione: nella riga 1 l'importo (quantità 2.147.483.647 per prezzo unitario 50.000.000,00) supera il "
         "massimo memorizzabile di 9.999.999.999.999,99. Correggere la quantità o il prezzo"},
    };
    const QString prima = testo("SELECT QUANTITA || ' ' || PREZZOUNITARIO || ' ' || IMPORTO FROM RIGHE");
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(t->Imposta(T::Quantita, c.quantita));
        ASSERT_TRUE(t->Imposta(T::PrezzoUnitario, QVariant::fromValue(c.prezzo)));
        ASSERT_TRUE(t->Imposta(T::Importo, QVariant::fromValue(c.importo)));
        t->Post();
        copione->Messaggio(c.messaggio);
        finestra->Button->ButtonMemorizza->click();
        VerificaCopione();
        EXPECT_EQ(testo("SELECT QUANTITA || ' ' || PREZZOUNITARIO || ' ' || IMPORTO FROM RIGHE"), prima);
        EXPECT_TRUE(finestra->TestoModificato);
    }
}

// A number typed and not yet left is written when Enter is pressed, when the
// row is saved (Alt+M keeps the focus where it is) and when another row is
// chosen; a text that does not read is refused there too, once, and nothing
// is written: never the part of it that reads.
TEST_F(Quantita, ScrittoConInvioSalvataggioOAltraRiga)
{
    scrivi("7");
    EXPECT_EQ(t->Valore(T::Quantita), QVariant(3)) << "written while typed";
    QTest::keyClick(f->EditQuantita, Qt::Key_Return);
    EXPECT_EQ(t->Valore(T::Quantita), QVariant(7));

    f->EditPrezzoUnitario->setFocus();
    f->EditPrezzoUnitario->selectAll();
    QTest::keyClicks(f->EditPrezzoUnitario, "1.234,56");
    EXPECT_EQ(f->EditPrezzoUnitario->text(), "1,234,56");
    copione->Messaggio("Valore \"1,234,56\" non valido per Prezzo unitario: scrivere un numero, per esempio 1234,50");
    finestra->Button->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(testo("SELECT PREZZOUNITARIO FROM RIGHE WHERE IDFATTURA=1"), "10.00");
    EXPECT_EQ(t->Numero(T::PrezzoUnitario), Importo::DaInteri(10));
    EXPECT_TRUE(f->EditPrezzoUnitario->hasFocus());
    // said once: the row moved away from by the program (a click on the grid
    // after the field's exit) stays where it is without a second warning
    finestra->Button->ButtonNuovo->click();
    VerificaCopione();
    EXPECT_EQ(t->Righe(), 1);

    QTest::keyClick(f->EditPrezzoUnitario, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f->EditPrezzoUnitario, "12.5");
    finestra->Button->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(testo("SELECT QUANTITA || ' ' || PREZZOUNITARIO FROM RIGHE WHERE IDFATTURA=1"), "7.00 12.5000");
}
