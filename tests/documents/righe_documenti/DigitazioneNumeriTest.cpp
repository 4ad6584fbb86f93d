// Numbers typed as a careless receptionist types them, key by key, into every
// number field of the document rows, of the discount and net-cost dialogs and
// of the price list: the field left, the row or the list saved, the archive
// read. What is stored is what the whole text reads, or a refusal was shown
// and the archive kept what it held; never the part of the text that reads.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "../../document_data/documents/Documenti.h"
#include "FinestraRighe.h"
#include "documents/CostiNetForm.h"
#include "documents/InsSconForm.h"
#include "registries/FrameProfessPrestazButton.h"
#include "registries/FrameProfessPrestazEdit.h"
#include "registries/ProfessForm.h"
#include "registries/TablePrestaz.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using T = TTableTesto;

// What each text reads as, in ten-thousandths: with its "." as typed, and
// where the "." key gives the decimal comma. None: no number.
struct Digitato {
    const char *testo;
    std::optional<qint64> conPunto, conVirgola;
};
const Digitato Digitati[] = {
    {"0.125", 1250, 1250},
    {".5", 5000, 5000},
    {"1.234,56", 12345600, std::nullopt}, // "1,234,56"
    {"12.345", 123450000, 123450},        // thousands, or "12,345"
    {"1e5", {}, {}},
    {"1 000", {}, {}},
    {"1,2,3", {}, {}},
    {"NaN", {}, {}},
    {"inf", {}, {}},
    {"EUR10", {}, {}},
    {"-0", 0, 0},
    {"99999999999,99", 999999999999900, 999999999999900},
    {"150", 1500000, 1500000},
    {"-50", -500000, -500000},
    {"1.5", 15000, 15000},
};

int decimali(qint64 v)
{
    int d = Importo::Decimali;
    for (; d > 0 && v % 10 == 0; --d)
        v /= 10;
    return d;
}

// A number field as the sweep drives it.
struct CampoNumerico {
    std::string nome;
    bool puntoVirgola;      // the "." key types the decimal comma
    int decimali;           // what the field holds
    qint64 minimo, massimo; // in ten-thousandths
    // Opens its window, once.
    std::function<void()> apri;
    // Types the text key by key and leaves the field (or gives Ok); a refusal expected is scripted.
    std::function<void(const QString &, bool rifiuto)> digita;
    std::function<void()> salva;
    std::function<std::optional<Importo>()> archivio;
    // What is stored from the value read and the value stored before (the
    // discount stores the discounted price).
    std::function<Importo(Importo, std::optional<Importo>)> memorizzato = [](Importo v, std::optional<Importo>) {
        return v;
    };
};

// Typed key by key over the field's text, as the keyboard does.
void tasti(QLineEdit *e, const QString &testo)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, testo);
}

class DigitazioneNumeri : public DocumentiTest {
protected:
    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'BIANCHI LUCA')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, "
                 "PERCENTUALE, PUNTEGGIO) VALUES ('P1', 'VIS', 'Visita', 80, 30, 1)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        DocumentiTest::SetUp();
    }
    void TearDown() override
    {
        righe.reset();
        professionisti.reset();
        DocumentiTest::TearDown();
    }

    // A decimal column read back exactly.
    std::optional<Importo> colonna(const QString &sql)
    {
        const QVariant v = valore("SELECT CAST((" + sql + ") AS VARCHAR(40)) FROM RDB$DATABASE");
        if (v.isNull())
            return std::nullopt;
        return Importo::DaTesto(v.toString().replace('.', ','));
    }

    // The rows page of document `id`, one row priced 80 for a service outside
    // the standard catalogue (its percentage goes through "Costi netti").
    std::unique_ptr<FinestraRighe> righe;
    TFrameFattureTestoEdit *apriRighe(int id, int tipoIva)
    {
        esegui(QStringLiteral("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA, CODICECLIENTE, "
                              "CODICEPROFESSIONISTA) VALUES (%1, '2025-03-10', '%2', 'STD UNO', %3, 'C1', 'P1')")
                   .arg(id)
                   .arg(id, 5, 10, QLatin1Char('0'))
                   .arg(tipoIva));
        esegui(QStringLiteral("INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                              "CODICEPRESTAZIONE, PERCENTUALE, ALIQUOTAIVA) VALUES (%1, 1, 1, 'Visita', 80, 80, 'VIS', "
                              "30, 22)")
                   .arg(id));
        righe.reset();
        righe = std::make_unique<FinestraRighe>(contesto->CellaTabX, contesto->CellaDataModule, TipoFattura, "P1");
        righe->show();
        righe->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(righe.get()));
        rinfresca();
        righe->ApriTesto(QString::number(id));
        return righe->Edit;
    }
    CampoNumerico campoRiga(const std::string &nome, int id, int tipoIva, QLineEdit *TFrameFattureTestoEdit::*edit,
                            const QString &colonnaRighe, bool puntoVirgola, int dec, qint64 minimo, qint64 massimo)
    {
        return {
            nome,
            puntoVirgola,
            dec,
            minimo,
            massimo,
            [this, id, tipoIva] { apriRighe(id, tipoIva); },
            [this, edit](const QString &testo, bool rifiuto) {
                if (rifiuto)
                    copione->MessaggioCon(QString());
                QLineEdit *e = righe->Edit->*edit;
                tasti(e, testo);
                QTest::keyClick(e, Qt::Key_Tab);
                QApplication::processEvents();
            },
            [this, id] { righe->Edit->SalvaTesto(QString::number(id), righe->Scritture()); },
            [this, id, colonnaRighe] {
                return colonna(
                    QStringLiteral("SELECT %1 FROM RIGHE WHERE IDFATTURA=%2 AND NRIGA=1").arg(colonnaRighe).arg(id));
            }};
    }
    // One of the two price dialogs of the row, opened by its button and
    // driven as shown: the text typed into its field, then Enter (Ok); a
    // refused text leaves it with Cancel.
    CampoNumerico campoDialogo(const std::string &nome, int id, const QString &dialogo,
                               QPushButton *TFrameFattureTestoEdit::*pulsante,
                               std::function<QLineEdit *(QDialog *)> campo, const QString &colonnaRighe, int dec,
                               qint64 minimo, qint64 massimo)
    {
        CampoNumerico c = campoRiga(nome, id, 0, nullptr, colonnaRighe, true, dec, minimo, massimo);
        c.digita = [this, dialogo, pulsante, campo](const QString &testo, bool rifiuto) {
            copione->Modale(dialogo, [testo, campo](QDialog *d) {
                d->show();
                QLineEdit *e = campo(d);
                tasti(e, testo);
                QTest::keyClick(e, Qt::Key_Return);
                if (d->result() == mrOk)
                    return int(mrOk);
                d->findChild<QPushButton *>(QStringLiteral("ButtonCancel"))->click();
                return int(mrCancel);
            });
            if (rifiuto)
                copione->MessaggioCon(QString());
            (righe->Edit->*pulsante)->click();
        };
        return c;
    }

    // The price list of professional P1, on its page of the registry.
    std::unique_ptr<TProfessForm> professionisti;
    TFrameProfessPrestazEdit *apriListino()
    {
        if (!professionisti) {
            righe.reset();
            professionisti = std::make_unique<TProfessForm>(nullptr, contesto->CellaDataModule);
            professionisti->show();
            professionisti->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(professionisti.get()));
            EXPECT_TRUE(professionisti->Localizza("CODICE", "P1"));
            professionisti->ButtonPrestazioni->click();
        }
        return professionisti->FrameProfessPrestazEdit;
    }
    CampoNumerico campoListino(const std::string &nome, QLineEdit *TFrameProfessPrestazEdit::*edit, int indice, int dec,
                               qint64 minimo, qint64 massimo)
    {
        const QString colonnaListino = TTablePrestaz::NomeCampo(indice);
        auto salva = [this] {
            // the list's own flag: a refused cell changed nothing, and the save still runs
            professionisti->PrestazModificate = true;
            professionisti->FrameProfessPrestazButton->ButtonMemorizza->click();
        };
        auto archivio = [this, colonnaListino] {
            return colonna("SELECT " + colonnaListino +
                           " FROM PRESTAZ WHERE CODICEPROFESSIONISTA='P1' AND CODICEPRESTAZIONE='VIS'");
        };
        auto apri = [this] { apriListino(); };
        if (edit)
            return {nome,
                    true,
                    dec,
                    minimo,
                    massimo,
                    apri,
                    [this, edit](const QString &testo, bool rifiuto) {
                        QLineEdit *e = apriListino()->*edit;
                        if (rifiuto)
                            copione->MessaggioCon(QString());
                        tasti(e, testo);
                        QTest::keyClick(e, Qt::Key_Tab);
                        QApplication::processEvents();
                    },
                    salva,
                    archivio};
        // the grid's own editor, where a typed "." stays a point
        return {nome,
                false,
                dec,
                minimo,
                massimo,
                apri,
                [this, indice](const QString &testo, bool rifiuto) {
                    TFrameProfessPrestazEdit *e = apriListino();
                    if (rifiuto)
                        copione->MessaggioCon(QString());
                    const QModelIndex i = e->TablePrestaz->index(0, indice);
                    e->GridPrestaz->setCurrentIndex(i);
                    e->GridPrestaz->edit(i);
                    auto *editor = qobject_cast<QLineEdit *>(e->GridPrestaz->indexWidget(i));
                    ASSERT_NE(editor, nullptr);
                    editor->selectAll();
                    QTest::keyClicks(editor, testo);
                    QTest::keyClick(editor, Qt::Key_Return);
                    // the editor commits on a posted call, a refusal's warning after it
                    QApplication::processEvents();
                    QApplication::processEvents();
                },
                salva,
                archivio};
    }
};

} // namespace

TEST_F(DigitazioneNumeri, CioCheSiDigitaECioCheSiMemorizza)
{
    constexpr qint64 U = Importo::Unita;
    constexpr qint64 prezzoMassimo = 999999999999900;    // 99.999.999.999,99: the rows' NUMERIC(15,4), in cents
    constexpr qint64 colonnaMassimo = 99999999999999900; // NUMERIC(15,2)
    std::vector<CampoNumerico> campi = {
        campoRiga("Quantità", 1, 0, &TFrameFattureTestoEdit::EditQuantita, "QUANTITA", false, 0, qint64(INT32_MIN) * U,
                  qint64(INT32_MAX) * U),
        campoRiga("Prezzo unitario", 2, 0, &TFrameFattureTestoEdit::EditPrezzoUnitario, "PREZZOUNITARIO", true, 2,
                  -prezzoMassimo, prezzoMassimo),
        campoRiga("Aliquota", 3, 2, &TFrameFattureTestoEdit::EditAliquotaIva, "ALIQUOTAIVA", true, 2, 0, 100 * U),
        campoDialogo(
            "% Sconto", 4, "InsSconForm", &TFrameFattureTestoEdit::ButtonPrezzoUnitario,
            [](QDialog *d) { return static_cast<TInsSconForm *>(d)->EditPercSconto; }, "PREZZOUNITARIO", 4, 0, 100 * U),
        campoDialogo(
            "Importo scontato", 5, "InsSconForm", &TFrameFattureTestoEdit::ButtonPrezzoUnitario,
            [](QDialog *d) { return static_cast<TInsSconForm *>(d)->EditImportoScontato; }, "PREZZOUNITARIO", 2,
            -prezzoMassimo, prezzoMassimo),
        campoDialogo(
            "Costi netti: percentuale", 6, "CostiNetForm", &TFrameFattureTestoEdit::ButtonPercentuale,
            [](QDialog *d) { return static_cast<TCostiNetForm *>(d)->EditPercentuale; }, "PERCENTUALE", 2, 0, 100 * U),
        campoListino("Listino: prezzo", &TFrameProfessPrestazEdit::EditPrezzo, TTablePrestaz::PREZZOUNITARIO, 2,
                     -prezzoMassimo, prezzoMassimo),
        campoListino("Listino: percentuale", &TFrameProfessPrestazEdit::EditPercentuale, TTablePrestaz::PERCENTUALE, 2,
                     0, 100 * U),
        campoListino("Listino: punteggio", &TFrameProfessPrestazEdit::EditPunteggio, TTablePrestaz::PUNTEGGIO, 2,
                     -colonnaMassimo, colonnaMassimo),
        campoListino("Griglia del listino: prezzo", nullptr, TTablePrestaz::PREZZOUNITARIO, 2, -prezzoMassimo,
                     prezzoMassimo),
        campoListino("Griglia del listino: percentuale", nullptr, TTablePrestaz::PERCENTUALE, 2, 0, 100 * U),
    };
    // the discount takes its percentage off the row's price, to the cent
    campi[3].memorizzato = [](Importo sconto, std::optional<Importo> prezzo) {
        const qint64 x = prezzo.value_or(Importo()).Decimillesimi() * (100 * U - sconto.Decimillesimi());
        return Importo::DaDecimillesimi((x + 50 * U * 100) / (100 * U * 100) * 100);
    };
    for (CampoNumerico &c : campi) {
        c.apri();
        for (const Digitato &d : Digitati) {
            const QString testo = QString::fromUtf8(d.testo);
            SCOPED_TRACE(c.nome + ": " + d.testo);
            const std::optional<qint64> letto = c.puntoVirgola ? d.conVirgola : d.conPunto;
            const bool preso = letto && decimali(*letto) <= c.decimali && *letto >= c.minimo && *letto <= c.massimo;
            const std::optional<Importo> prima = c.archivio();
            c.digita(testo, !preso);
            c.salva();
            VerificaCopione();
            const std::optional<Importo> dopo = c.archivio();
            if (preso)
                EXPECT_EQ(dopo, c.memorizzato(Importo::DaDecimillesimi(*letto), prima));
            else
                EXPECT_EQ(dopo, prima);
        }
    }
}
