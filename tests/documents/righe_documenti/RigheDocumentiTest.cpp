// The rows frames of the documents, in a window that plays the document
// form's part, on a real archive: rows loaded, typed, inserted, priced from
// the price list, discounted, phrases, stamps and linked services added,
// saved and reloaded; failed saves; read-only and descriptive-only pages.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "../../document_data/documents/Documenti.h"
#include "../../foundation/richieste/Sostituti.h"
#include "FinestraRighe.h"
#include "documents/CostiNetForm.h"
#include "documents/InsSconForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using T = TTableTesto;
const QString ImportoSenzaPrestazione =
    QStringLiteral("Attenzione: ad ogni importo deve risultare associata una prestazione");
const QString ErroreSalvataggio = QStringLiteral("Errore interno durante il salvataggio del testo");
const QString PrimaUnaRiga = QStringLiteral("Inserire prima una riga");

class RigheDocumenti : public DocumentiTest {
protected:
    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'D´ANGELO PIA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC, TITOLO, SPECIALITA, ISCROM, PI, CF, INDIRIZZO, CAP, CITTA, "
                 "PROVINCIA, TELEFONO, TELCEL, TTITOLO, TRAGSOC, TSPECIALITA, TISCROM, TPI, TCF, TINDIRIZZO, TCAP, "
                 "TCITTA, TPROVINCIA, TTELEFONO, TTELCEL) VALUES ('P1', 'BIANCHI LUCA MARIA GIOVANNI ALBERTO DELLA "
                 "ROVERE', 'Dott.', 'CARDIOLOGIA', 'OM123', '0123', 'RSSMRA80', 'VIA ROMA 1', '20100', 'MILANO', 'MI', "
                 "'02 123', '333 1', '1', '1', '1', '1', '1', '1', '1', '1', '1', '1', '1', '1')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'VERDI ANNA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC, TITOLO, TTITOLO) VALUES ('P3', 'NERI', 'Prof.', '1')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2, "
                 "PREZZOUNITARIO, PERCENTUALE) VALUES ('P1', 'VIS', 'Visita cardiologica', 'con ECG', 1500, 30)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, "
                 "PERCENTUALE) VALUES ('P1', 'ECO', 'Ecografia', 40, 20)",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE) VALUES ('ECO', "
                 "'Ecografia', 40)",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE) VALUES ('REF', "
                 "'Refertazione', 25)",
                 "INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, CODICEPRESTCOLLEGATA, "
                 "PERCENTUALE, TESTOALTERNATIVO) VALUES ('P1', 'VIS', 'REF', 10, NULL)",
                 "INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, CODICEPRESTCOLLEGATA, "
                 "PERCENTUALE, TESTOALTERNATIVO) VALUES ('P1', 'ECO', 'MAT', 0, NULL)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        inst.SQLArchivio(
            QString::fromUtf8("INSERT INTO FRASI (CODICE, MEMOFRASI) VALUES (1, 'Si raccomanda un "
                              "controllo entro sei mesi dalla visita e di portare gli esami precedenti.')"));
        DocumentiTest::SetUp();
    }
    void TearDown() override
    {
        finestra.reset();
        DocumentiTest::TearDown();
    }

    std::unique_ptr<FinestraRighe> finestra;
    TTableTesto *t = nullptr;
    TFrameFattureTestoEdit *f = nullptr;

    void apri(int tipo, const QString &id, const QString &professionista = {})
    {
        finestra =
            std::make_unique<FinestraRighe>(contesto->CellaTabX, contesto->CellaDataModule, tipo, professionista);
        t = finestra->TableTesto;
        f = finestra->Edit;
        finestra->show();
        finestra->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
        rinfresca();
        finestra->ApriTesto(id);
    }
    void documento(int tipo, int id, int tipoIva, const QString &professionista = "P1",
                   const QString &tipoFatt = "STD UNO", int punteggio = 0)
    {
        esegui(QStringLiteral("INSERT INTO %1 (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA, PERCIVA, CODICECLIENTE, "
                              "CODICEPROFESSIONISTA, PUNTEGGIO) VALUES (%2, '2025-03-10', '00007', '%3', %4, 22, 'C1', "
                              "'%5', %6)")
                   .arg(Descrittore(tipo)->Testata())
                   .arg(id)
                   .arg(tipoFatt)
                   .arg(tipoIva)
                   .arg(professionista)
                   .arg(punteggio));
    }
    void riga(int tipo, int id, int n, const QString &valori)
    {
        esegui(QStringLiteral("INSERT INTO %1 (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                              "CODICEPRESTAZIONE, PERCENTUALE, ALIQUOTAIVA) VALUES (%2, %3, %4)")
                   .arg(Descrittore(tipo)->Righe())
                   .arg(id)
                   .arg(n)
                   .arg(valori));
    }
    // The archive's rows: "n|qty|text|price|amount|service|perc|VAT".
    QStringList archivio(int tipo, int id)
    {
        QStringList r;
        for (const QVariantList &v :
             LeggiRighe(inst.archivio, QStringLiteral("SELECT NRIGA,QUANTITA,DESCRIZIONE,PREZZOUNITARIO,IMPORTO,"
                                                      "CODICEPRESTAZIONE,PERCENTUALE,ALIQUOTAIVA FROM %1 WHERE "
                                                      "IDFATTURA=%2 ORDER BY NRIGA")
                                           .arg(Descrittore(tipo)->Righe())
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
    // The memory's rows in the same shape (amounts with two decimals).
    QStringList memoria()
    {
        QStringList r;
        for (int i = 0; i < t->Righe(); ++i) {
            QStringList c;
            for (int k = 0; k < T::CampiBase; ++k) {
                const QVariant v = t->ValoreRiga(i, k);
                if (v.isNull())
                    c << QString();
                else if (T::Decimale(k))
                    c << QString::number(v.value<Importo>().ToDouble(), 'f', 2);
                else if (k == T::Quantita)
                    c << QString::number(v.toInt()) + ".00";
                else
                    c << v.toString();
            }
            r << c.join('|');
        }
        return r;
    }
    QStringList descrizioni()
    {
        QStringList r;
        for (int i = 0; i < t->Righe(); ++i)
            r << t->ValoreRiga(i, T::Descrizione).toString();
        return r;
    }
    QList<int> numeri()
    {
        QList<int> r;
        for (int i = 0; i < t->Righe(); ++i)
            r << t->ValoreRiga(i, T::NRiga).toInt();
        return r;
    }
    static void scrivi(QLineEdit *e, const QString &testo)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, testo);
    }
    static void esci(QLineEdit *e) { QTest::keyClick(e, Qt::Key_Tab); }
    QString totale(int tipo, int id, const QString &colonna)
    {
        return testo(
            QStringLiteral("SELECT %1 FROM %2 WHERE ID=%3").arg(colonna, Descrittore(tipo)->Testata()).arg(id));
    }
};

// Loading, typing, new and inserted rows, the save with its totals in each VAT
// mode and kind, then a reload that shows the same rows.
TEST_F(RigheDocumenti, CaricaScriviInserisciSalvaRicarica)
{
    struct Caso {
        int tipo, tipoIva;
        const char *totaleImporti, *totaleFattura;
    };
    const Caso casi[] = {
        {TipoFattura, 0, "1240.00", "1240.00"},     {TipoPreFattura, 1, "1240.00", "1512.80"},
        {TipoFattura2, 2, "1240.00", "1512.80"},    {TipoFattura3, 0, "1240.00", "1240.00"},
        {TipoFatturaProf, 1, "1240.00", "1512.80"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(Descrittore(c.tipo)->testata);
        const int id = 10 + c.tipo;
        documento(c.tipo, id, c.tipoIva);
        riga(c.tipo, id, 1, "1, 'Visita', 1200, 1200, 'VIS', 30, 22");
        riga(c.tipo, id, 2, "NULL, 'dell´esame', NULL, NULL, NULL, NULL, NULL");
        riga(c.tipo, id, 3, "NULL, 'riga 3', NULL, NULL, NULL, NULL, NULL");
        apri(c.tipo, QString::number(id), "P1");
        EXPECT_EQ(f->EditCodiceCliente->text(), "C1");
        EXPECT_EQ(f->EditNDocumento->text(), "00007");
        EXPECT_EQ(f->CodiceProfessionista, "P1");
        EXPECT_EQ(f->IvaPerRiga, c.tipoIva == 2);
        ASSERT_EQ(t->Righe(), 3);
        EXPECT_EQ(t->Corrente(), 0);
        EXPECT_EQ(f->EditPrezzoUnitario->text(), "1.200,00");
        EXPECT_EQ(t->ValoreRiga(1, T::Descrizione).toString(), "dell´esame");
        EXPECT_FALSE(finestra->TestoModificato);

        // typed quantity: leaving it computes the amount
        scrivi(f->EditQuantita, "2");
        esci(f->EditQuantita);
        EXPECT_EQ(t->Numero(T::Importo), Importo::DaInteri(2400));
        EXPECT_TRUE(finestra->TestoModificato);
        // a typed amount is replaced by quantity × price on leaving; "." is the decimal comma
        scrivi(f->EditPrezzoUnitario, "620.5");
        EXPECT_EQ(f->EditPrezzoUnitario->text(), "620,5");
        scrivi(f->EditImporto, "9");
        esci(f->EditImporto);
        EXPECT_EQ(t->Numero(T::Importo), Importo::DaInteri(1241));
        scrivi(f->EditPrezzoUnitario, "620");
        esci(f->EditPrezzoUnitario);

        // inserting before row 3 of 5 renumbers the rest; the new row and the typed apostrophe
        finestra->Button->ButtonNuovo->click();
        EXPECT_EQ(t->Corrente(), 3);
        scrivi(f->EditDescrizione, "l'ultima " + QString(60, 'x'));
        EXPECT_EQ(f->EditDescrizione->text().size(), 50);
        finestra->Button->ButtonNuovo->click();
        EXPECT_EQ(numeri(), (QList<int>{1, 2, 3, 4, 5}));
        t->Vai(2);
        finestra->Button->ButtonInserisci->click();
        EXPECT_EQ(t->Corrente(), 2);
        EXPECT_EQ(numeri(), (QList<int>{1, 2, 3, 4, 5, 6}));
        scrivi(f->EditDescrizione, "inserita");
        esci(f->EditDescrizione);
        // an amount on a row without service is refused by the form's rule
        t->Vai(5);
        copione->Messaggio(ImportoSenzaPrestazione);
        scrivi(f->EditQuantita, "1");
        scrivi(f->EditPrezzoUnitario, "5");
        esci(f->EditPrezzoUnitario);
        t->Vai(0);
        VerificaCopione();
        EXPECT_TRUE(t->ValoreRiga(5, T::Importo).value<Importo>().Zero());

        const QStringList prima = memoria();
        finestra->Button->ButtonMemorizza->click();
        VerificaCopione();
        EXPECT_FALSE(finestra->TestoModificato);
        const QStringList salvate = archivio(c.tipo, id);
        ASSERT_EQ(salvate.size(), 6);
        EXPECT_EQ(salvate[0], QStringLiteral("1|2.00|Visita|620.00|1240.00|VIS|30.00|22.00"));
        // the rows left while the rows changed got their amount, 0 without a price
        EXPECT_EQ(salvate[2], QStringLiteral("3||inserita||0.00|||"));
        EXPECT_EQ(salvate[3], QStringLiteral("4||riga 3||0.00|||"));
        EXPECT_EQ(salvate[4], QString("5||l´ultima " + QString(41, 'x') + "||0.00|||"));
        EXPECT_EQ(salvate[5], QStringLiteral("6|1.00||0.00|0.00|||"));
        EXPECT_EQ(totale(c.tipo, id, "TOTALEIMPORTI"), c.totaleImporti);
        EXPECT_EQ(totale(c.tipo, id, "TOTALEFATTURA"), c.totaleFattura);

        // reloaded: the same rows, the apostrophe shown as stored
        finestra.reset();
        apri(c.tipo, QString::number(id), "P1");
        EXPECT_EQ(archivio(c.tipo, id), salvate);
        EXPECT_EQ(memoria().size(), prima.size());
        EXPECT_EQ(t->ValoreRiga(4, T::Descrizione).toString(), "l´ultima " + QString(41, 'x'));
        // nothing changed: nothing to save
        copione->Messaggio(QStringLiteral("Nessuna modifica da salvare"));
        finestra->Button->ButtonMemorizza->click();
        VerificaCopione();
        finestra.reset();
    }
}

// A new document starts with row 1; a document without rows saves as the
// deletion and the totals.
TEST_F(RigheDocumenti, DocumentoVuoto)
{
    documento(TipoFattura, 20, 0);
    esegui("UPDATE FATTURE SET TOTALEIMPORTI=99 WHERE ID=20");
    apri(TipoFattura, "20");
    ASSERT_EQ(t->Righe(), 1);
    EXPECT_EQ(t->ValoreRiga(0, T::NRiga).toInt(), 1);
    EXPECT_TRUE(finestra->TestoModificato);
    t->Annulla();
    ASSERT_TRUE(f->SalvaTesto("20", finestra->Scritture()));
    EXPECT_EQ(archivio(TipoFattura, 20).size(), 0);
    EXPECT_EQ(totale(TipoFattura, 20, "TOTALEIMPORTI"), "0.00");
    // an inserted row on an empty table is row 1
    finestra->Button->ButtonInserisci->click();
    EXPECT_EQ(numeri(), (QList<int>{1}));
}

// The buttons of the current row on an empty table, and the service look-up
// without a professional: their messages, nothing changed.
TEST_F(RigheDocumenti, BottoniSenzaRigheOSenzaProfessionista)
{
    documento(TipoFattura, 21, 0, "");
    apri(TipoFattura, "21");
    t->Annulla();
    ASSERT_TRUE(t->Vuota());
    Sostituto torvik(inst, "libTorvik.so");
    for (QPushButton *b : {f->ButtonCodicePrestazione, f->ButtonPercentuale, f->ButtonPrezzoUnitario}) {
        copione->Messaggio(PrimaUnaRiga);
        b->click();
        VerificaCopione();
    }
    // typing on an empty table adds nothing
    scrivi(f->EditDescrizione, "x");
    EXPECT_TRUE(t->Vuota());
    finestra->Button->ButtonNuovo->click();
    copione->Messaggio(QStringLiteral("E' necessario specificare prima il professionista nella testata"));
    f->ButtonCodicePrestazione->click();
    VerificaCopione();
    copione->Messaggio(QStringLiteral("Impostare la prestazione"));
    f->ButtonPercentuale->click();
    VerificaCopione();
    EXPECT_TRUE(torvik.Chiamate().isEmpty());
}

// The service look-up: the row priced from the professional's price list, the
// second description in a row of its own right after it (inserted in the
// middle, appended at the end); nothing chosen changes nothing.
TEST_F(RigheDocumenti, PrestazioneDalListino)
{
    documento(TipoFattura, 22, 0);
    riga(TipoFattura, 22, 1, "NULL, 'prima', NULL, NULL, NULL, NULL, NULL");
    riga(TipoFattura, 22, 2, "NULL, 'seconda', NULL, NULL, NULL, NULL, NULL");
    apri(TipoFattura, "22");
    Sostituto torvik(inst, "libTorvik.so");
    torvik.Risposta("");
    f->ButtonCodicePrestazione->click();
    EXPECT_EQ(descrizioni(), (QStringList{"prima", "seconda"}));
    EXPECT_FALSE(finestra->TestoModificato);
    EXPECT_TRUE(torvik.Richiesta(0).contains("PRESTAZ"));
    EXPECT_TRUE(torvik.Richiesta(0).contains("P1"));

    torvik.Risposta("VIS;");
    f->ButtonCodicePrestazione->click();
    EXPECT_EQ(descrizioni(), (QStringList{"Visita cardiologica", "con ECG", "seconda"}));
    EXPECT_EQ(numeri(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(t->ValoreRiga(0, T::Quantita).toInt(), 1);
    EXPECT_EQ(t->ValoreRiga(0, T::PrezzoUnitario).value<Importo>(), Importo::DaInteri(1500));
    EXPECT_EQ(t->ValoreRiga(0, T::Importo).value<Importo>(), Importo::DaInteri(1500));
    EXPECT_EQ(t->ValoreRiga(0, T::Percentuale).value<Importo>(), Importo::DaInteri(30));
    EXPECT_EQ(t->Corrente(), 1);
    EXPECT_TRUE(finestra->TestoModificato);
    t->Vai(2);
    f->ButtonCodicePrestazione->click();
    EXPECT_EQ(descrizioni(), (QStringList{"Visita cardiologica", "con ECG", "Visita cardiologica", "con ECG"}));
    EXPECT_EQ(numeri(), (QList<int>{1, 2, 3, 4}));
    // the look-up opens on the row's service
    t->Vai(0);
    torvik.Risposta("");
    f->ButtonCodicePrestazione->click();
    EXPECT_TRUE(torvik.Richiesta(3).contains("VIS"));
    EXPECT_FALSE(torvik.Richiesta(2).contains("VIS"));
}

// The percentage: typed in the input box for a standard service (letters
// refused), through the net-cost dialog otherwise, which receives the row's
// price even above 1000; the discounted price likewise.
TEST_F(RigheDocumenti, PercentualeEPrezzoScontato)
{
    documento(TipoFattura, 23, 0);
    riga(TipoFattura, 23, 1, "1, 'Ecografia', 40, 40, 'ECO', 20, NULL");
    riga(TipoFattura, 23, 2, "2, 'Visita', 1500, 3000, 'VIS', 30, NULL");
    apri(TipoFattura, "23");

    copione->Input(QStringLiteral("Inserire la percentuale"), QStringLiteral("12,5"));
    f->ButtonPercentuale->click();
    VerificaCopione();
    EXPECT_EQ(t->Numero(T::Percentuale), Importo::DaTesto("12,5"));
    copione->Input(QStringLiteral("Inserire la percentuale"), QStringLiteral("dodici"));
    copione->Messaggio(QStringLiteral("Attenzione: impostare un valore numerico valido per la percentuale"));
    f->ButtonPercentuale->click();
    VerificaCopione();
    EXPECT_EQ(t->Numero(T::Percentuale), Importo::DaTesto("12,5"));
    copione->Input(QStringLiteral("Inserire la percentuale"), QString(), false);
    f->ButtonPercentuale->click();
    VerificaCopione();
    EXPECT_EQ(t->Numero(T::Percentuale), Importo::DaTesto("12,5"));

    // VIS is outside the standard catalogue: the net-cost dialog, with the row's price
    t->Vai(1);
    Importo prezzoVisto;
    copione->Modale("CostiNetForm", [&](QDialog *d) {
        auto *c = static_cast<TCostiNetForm *>(d);
        prezzoVisto = c->Prezzo();
        c->EditPercentuale->setText("40");
        return int(mrOk);
    });
    f->ButtonPercentuale->click();
    VerificaCopione();
    EXPECT_EQ(prezzoVisto, Importo::DaInteri(1500));
    EXPECT_EQ(t->Numero(T::Percentuale), Importo::DaInteri(40));
    // an empty percentage confirmed leaves the row's as it was
    copione->Modale("CostiNetForm", [&](QDialog *d) {
        static_cast<TCostiNetForm *>(d)->EditPercentuale->clear();
        return int(mrOk);
    });
    f->ButtonPercentuale->click();
    VerificaCopione();
    EXPECT_EQ(t->Numero(T::Percentuale), Importo::DaInteri(40));

    double prezzoScontoVisto = 0;
    copione->Modale("InsSconForm", [&](QDialog *d) {
        auto *s = static_cast<TInsSconForm *>(d);
        prezzoScontoVisto = Importo::DaTesto(s->EditPrezzoCorrente->text()).value_or(Importo()).ToDouble();
        s->EditImportoScontato->setText("1350,5");
        return int(mrOk);
    });
    f->ButtonPrezzoUnitario->click();
    VerificaCopione();
    EXPECT_DOUBLE_EQ(prezzoScontoVisto, 1500);
    EXPECT_EQ(t->Numero(T::PrezzoUnitario), Importo::DaTesto("1350,5"));
    EXPECT_EQ(t->Numero(T::Importo), Importo::DaInteri(2701));
    copione->Modale("InsSconForm", [](QDialog *) { return int(mrCancel); });
    f->ButtonPrezzoUnitario->click();
    VerificaCopione();
    EXPECT_EQ(t->Numero(T::PrezzoUnitario), Importo::DaTesto("1350,5"));
}

// A stock phrase cut into rows, appended at the end or inserted after the
// current row; an unknown phrase adds nothing.
TEST_F(RigheDocumenti, Frase)
{
    documento(TipoFattura, 24, 0);
    riga(TipoFattura, 24, 1, "NULL, 'a', NULL, NULL, NULL, NULL, NULL");
    riga(TipoFattura, 24, 2, "NULL, 'b', NULL, NULL, NULL, NULL, NULL");
    apri(TipoFattura, "24");
    const QStringList frase = {"Si raccomanda un controllo entro sei mesi dalla ",
                               "visita e di portare gli esami precedenti."};
    finestra->FraseScelta = "1";
    finestra->Button->ButtonFrasi->click(); // first of two rows: after it
    EXPECT_EQ(descrizioni(), (QStringList{"a", frase[0], frase[1], "b"}));
    t->Ultimo();
    finestra->Button->ButtonFrasi->click(); // last row: appended
    EXPECT_EQ(descrizioni(), (QStringList{"a", frase[0], frase[1], "b", frase[0], frase[1]}));
    EXPECT_EQ(numeri(), (QList<int>{1, 2, 3, 4, 5, 6}));
    finestra->FraseScelta = "999";
    finestra->Button->ButtonFrasi->click();
    EXPECT_EQ(t->Righe(), 6);
}

// A phrase and a standard service saved after the context's snapshot began
// (by a registry opened from the document, in a transaction of its own) are
// found: the phrase is added, and the percentage of VIS, now in the standard
// catalogue, is asked in the input box.
TEST_F(RigheDocumenti, RegistratiUnMomentoPrima)
{
    documento(TipoFattura, 25, 0);
    riga(TipoFattura, 25, 1, "1, 'Visita', 1500, 1500, 'VIS', 30, NULL");
    apri(TipoFattura, "25");
    scritture()->Assicura();
    esegui("INSERT INTO FRASI (CODICE, MEMOFRASI) VALUES (2, 'Riposo per tre giorni.')");
    esegui("INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE) VALUES ('VIS', 'Visita', "
           "1500)");
    finestra->FraseScelta = "2";
    finestra->Button->ButtonFrasi->click();
    EXPECT_TRUE(descrizioni().contains("Riposo per tre giorni."));
    t->Vai(int(descrizioni().indexOf("Visita")));
    copione->Input(QStringLiteral("Inserire la percentuale"), QStringLiteral("15"));
    f->ButtonPercentuale->click();
    VerificaCopione();
    EXPECT_EQ(t->Numero(T::Percentuale), Importo::DaInteri(15));
}

// The stamp rows of a professional: every flag, a name in two rows, short
// VAT number and fiscal code; a title alone; no flag at all gives one empty row.
TEST_F(RigheDocumenti, Timbro)
{
    documento(TipoFattura, 25, 0);
    riga(TipoFattura, 25, 1, "NULL, 'a', NULL, NULL, NULL, NULL, NULL");
    apri(TipoFattura, "25");
    finestra->TimbriScelti = {"P1", "P3", "P2", "NESSUNO"};
    finestra->Button->ButtonAggiungiTimbro->click();
    EXPECT_EQ(descrizioni(),
              (QStringList{"a", "Dott. BIANCHI LUCA MARIA GIOVANNI", "      ALBERTO DELLA ROVERE", "CARDIOLOGIA",
                           "Iscrizione all'Ordine dei Medici N°: OM123", "Partita IVA 0 1 2 3 ",
                           "Cod. Fisc. RSS MRA 80", "", "VIA ROMA 1", "20100 MILANO (MI)", "Telefono: 02 123",
                           "Telefono cellulare: 333 1", "Prof. ", "", ""}));
    finestra->Button->ButtonMemorizza->click();
    EXPECT_EQ(archivio(TipoFattura, 25)[4], "5||Iscrizione all´Ordine dei Medici N°: OM123||0.00|||");
}

// Linked services when the rows page closes: the linked row between blank
// rows, priced at the rule's percentage or at the standard base price, its
// warning, saved; a second run adds nothing.
TEST_F(RigheDocumenti, PrestazioniCollegate)
{
    impostazione("AbGestPrestColl", "1");
    documento(TipoFattura, 26, 0);
    riga(TipoFattura, 26, 1, "2, 'Visita', 200, 400, 'VIS', 30, NULL");
    riga(TipoFattura, 26, 2, "NULL, 'nota', NULL, NULL, NULL, NULL, NULL");
    riga(TipoFattura, 26, 3, "1, 'Ecografia', 40, 40, 'ECO', 20, NULL");
    apri(TipoFattura, "26");
    copione->Messaggio(QStringLiteral("Attenzione: alla prestazione VIS risulta collegata la prestazione REF che "
                                      "comporta un ulteriore adddebito di 40 euro."));
    copione->Messaggio(QStringLiteral("Attenzione: alla prestazione ECO risulta collegata la prestazione MAT che "
                                      "comporta un ulteriore adddebito di 0 euro."));
    finestra->Button->ButtonChiudi->click();
    VerificaCopione();
    // blank row, linked row, blank row; the rows the check left or appended after got their amount
    const QStringList dopo = {"1|2.00|Visita|200.00|400.00|VIS|30.00|",
                              "2||||0.00|||",
                              "3|2.00|Refertazione|20.00|40.00|REF||",
                              "4||||0.00|||",
                              "5||nota||0.00|||",
                              "6|1.00|Ecografia|40.00|40.00|ECO|20.00|",
                              "7||||0.00|||",
                              "8|1.00||0.00|0.00|MAT||",
                              "9||||0.00|||"};
    EXPECT_EQ(archivio(TipoFattura, 26), dopo);
    EXPECT_EQ(totale(TipoFattura, 26, "TOTALEIMPORTI"), "480.00");

    // a second run finds the linked rows and adds nothing
    finestra.reset();
    apri(TipoFattura, "26");
    finestra->Button->ButtonChiudi->click();
    VerificaCopione();
    EXPECT_EQ(archivio(TipoFattura, 26), dopo);

    // the service before a blank last row: linked row right after it, twice run
    documento(TipoFattura, 27, 0);
    riga(TipoFattura, 27, 1, "1, 'Visita', 100, 100, 'VIS', 30, NULL");
    riga(TipoFattura, 27, 2, "NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    finestra.reset();
    apri(TipoFattura, "27");
    copione->MessaggioCon(QStringLiteral("la prestazione REF"));
    finestra->Button->ButtonChiudi->click();
    VerificaCopione();
    const QStringList ultima = {"1|1.00|Visita|100.00|100.00|VIS|30.00|", "2|1.00|Refertazione|10.00|10.00|REF||",
                                "3||||0.00|||", "4||||0.00|||"};
    EXPECT_EQ(archivio(TipoFattura, 27), ultima);
    finestra.reset();
    apri(TipoFattura, "27");
    finestra->Button->ButtonChiudi->click();
    VerificaCopione();
    EXPECT_EQ(archivio(TipoFattura, 27), ultima);

    // off, or on an internal document: nothing
    documento(TipoFattura, 28, 0);
    esegui("UPDATE FATTURE SET NFATTURA='00007INT01' WHERE ID=28");
    riga(TipoFattura, 28, 1, "1, 'Visita', 100, 100, 'VIS', 30, NULL");
    finestra.reset();
    apri(TipoFattura, "28");
    EXPECT_FALSE(f->CheckPrestazioniCollegate("28"));
    EXPECT_EQ(t->Righe(), 1);
}

// A save that fails leaves the archive as it was, tells it once and keeps
// the rows in memory; more than three VAT rates are the totals' warning only.
TEST_F(RigheDocumenti, SalvataggioFallito)
{
    documento(TipoFattura, 30, 2);
    riga(TipoFattura, 30, 1, "1, 'Visita', 100, 100, 'VIS', 30, 22");
    esegui("UPDATE FATTURE SET TOTALEIMPORTI=100 WHERE ID=30");
    const QStringList prima = archivio(TipoFattura, 30);
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QString messaggio;
    };
    const Caso casi[] = {
        {"vincolo", [&] { esegui("ALTER TABLE RIGHE ADD CONSTRAINT RIGHE_NO_ROTTO CHECK (DESCRIZIONE <> 'rotto')"); },
         ErroreSalvataggio},
        {"aliquote", [&] { esegui("ALTER TABLE RIGHE DROP CONSTRAINT RIGHE_NO_ROTTO"); }, TroppeAliquote},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        finestra.reset();
        apri(TipoFattura, "30");
        // four rates; the last row reads "rotto"
        for (const char *aliquota : {"4", "10", "5"}) {
            finestra->Button->ButtonNuovo->click();
            t->Imposta(T::CodicePrestazione, "ECO");
            t->Imposta(T::Quantita, 1);
            t->Imposta(T::PrezzoUnitario, "10");
            t->Imposta(T::AliquotaIva, aliquota);
            t->Imposta(T::Descrizione, "rotto");
            f->CalcolaImportoRiga();
            t->Post();
        }
        const QStringList inMemoria = memoria();
        copione->Messaggio(c.messaggio);
        finestra->Button->ButtonMemorizza->click();
        VerificaCopione();
        EXPECT_EQ(archivio(TipoFattura, 30), prima);
        EXPECT_EQ(totale(TipoFattura, 30, "TOTALEIMPORTI"), "100.00");
        EXPECT_EQ(memoria(), inMemoria);
        EXPECT_TRUE(finestra->TestoModificato);
    }
}

// The rows' save fails at each of its writes in turn (the engine refusing
// the Nth statement): the archive holds the rows and the totals as before
// the save, never a part of them, and the rows stay in memory; the save
// without a failure writes them whole with the totals they make.
TEST_F(RigheDocumenti, GuastoTraLeScrittureDelSalvataggio)
{
    documento(TipoFattura, 32, 0);
    riga(TipoFattura, 32, 1, "1, 'Visita', 100, 100, 'VIS', 30, 22");
    const QString comeDocumento = "UPDATE FATTURE SET TOTALEIMPORTI=100, TOTALEFATTURA=100 WHERE ID=32";
    esegui(comeDocumento);
    const auto stato = [this] {
        return archivio(TipoFattura, 32) << totale(TipoFattura, 32, "TOTALEIMPORTI")
                                         << totale(TipoFattura, 32, "TOTALEFATTURA");
    };
    const QStringList prima = stato();
    apri(TipoFattura, "32");
    for (const char *prezzo : {"40", "15"}) {
        finestra->Button->ButtonNuovo->click();
        t->Imposta(T::CodicePrestazione, "ECO");
        t->Imposta(T::Quantita, 1);
        t->Imposta(T::PrezzoUnitario, prezzo);
        t->Imposta(T::Descrizione, "Ecografia");
        f->CalcolaImportoRiga();
        t->Post();
    }
    const QStringList inMemoria = memoria();

    IBTransaction *tr = finestra->Scritture();
    int scritte = 0, guasto = 0;
    tr->DopoScrittura = [&] {
        if (++scritte == guasto)
            throw IBError(QStringLiteral("guasto simulato"), -901, {});
    };
    const auto salva = [&](int n) {
        scritte = 0;
        guasto = n;
        return f->SalvaTesto("32", tr);
    };
    // the writes of the save, counted on a save that goes through
    ASSERT_TRUE(salva(0));
    const int tutte = scritte;
    const QStringList dopo = stato();
    EXPECT_EQ(dopo.size(), 5);
    EXPECT_EQ(dopo.mid(3), (QStringList{"155.00", "155.00"}));
    ASSERT_GE(tutte, 4) << "the rows and the totals";
    for (int n = 1; n <= tutte; ++n) {
        SCOPED_TRACE(n);
        esegui("DELETE FROM RIGHE WHERE IDFATTURA=32");
        riga(TipoFattura, 32, 1, "1, 'Visita', 100, 100, 'VIS', 30, 22");
        esegui(comeDocumento);
        rinfresca();
        copione->Messaggio(ErroreSalvataggio);
        EXPECT_FALSE(salva(n));
        VerificaCopione();
        EXPECT_EQ(stato(), prima);
        EXPECT_EQ(memoria(), inMemoria);
    }
    tr->DopoScrittura = nullptr;
    ASSERT_TRUE(salva(0));
    EXPECT_EQ(stato(), dopo);
}

// Read-only pages (posted to accounting, internal) and the descriptive-rows
// page of a mother document.
TEST_F(RigheDocumenti, SolaLetturaERigheDescrittive)
{
    documento(TipoFattura, 40, 0, "P1", "STD UNO", 1);
    riga(TipoFattura, 40, 1, "1, 'Visita', 100, 100, 'VIS', 30, NULL");
    documento(TipoFattura, 41, 0, "P1", "INT UNO");
    riga(TipoFattura, 41, 1, "1, 'Visita', 100, 100, 'VIS', 30, NULL");
    for (auto [id, motivo] : {std::pair<const char *, const char *>{"40", "DOCUMENTO GIA' CONTABILIZZATO"},
                              {"41", "DOCUMENTO INTERNO NON MODIFICABILE"}}) {
        SCOPED_TRACE(id);
        apri(TipoFattura, id);
        EXPECT_EQ(f->LabelSolaLettura->text(), motivo);
        EXPECT_FALSE(f->EditDescrizione->isEnabled());
        EXPECT_FALSE(f->ButtonCodicePrestazione->isEnabled());
        EXPECT_TRUE(f->ButtonMain->isEnabled());
        EXPECT_FALSE(finestra->Button->ButtonNuovo->isEnabled());
        EXPECT_TRUE(finestra->Button->ButtonChiudi->isEnabled());
        EXPECT_FALSE(t->flags(t->index(0, T::Descrizione)) & Qt::ItemIsEditable);
        EXPECT_EQ(t->Righe(), 1);
        finestra.reset();
    }

    documento(TipoFattura, 42, 0, "P1", "STD MOLTI");
    riga(TipoFattura, 42, 1, "1, 'Visita', 100, 100, 'VIS', 30, NULL");
    apri(TipoFattura, "42");
    EXPECT_FALSE(f->EditQuantita->isEnabled());
    EXPECT_FALSE(f->ButtonCodicePrestazione->isEnabled());
    EXPECT_TRUE(f->EditDescrizione->isEnabled());
    EXPECT_FALSE(t->Imposta(T::Quantita, 3));
    EXPECT_FALSE(t->flags(t->index(0, T::CodicePrestazione)) & Qt::ItemIsEditable);
    scrivi(f->EditDescrizione, "Visita specialistica");
    esci(f->EditDescrizione);
    ASSERT_TRUE(f->SalvaTesto("42", finestra->Scritture()));
    EXPECT_EQ(archivio(TipoFattura, 42), (QStringList{"1|1.00|Visita specialistica|100.00|100.00|VIS|30.00|"}));
}

// Basic mode of estimates: the six fields of the panel loaded, saved and
// their grid titles; the column titles found by field position.
TEST_F(RigheDocumenti, ModalitaBasicEGriglia)
{
    impostazione("ModalitaOpBasic", "1");
    documento(TipoPreFattura, 50, 0);
    esegui(
        "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, CODICEPRESTAZIONE, "
        "DENTE, CODICEOPERATORE, PREZZOBASE, LIVELLOTARIFFA, CODICEGRUPPO, URGENTE) VALUES (50, 1, 1, 'Otturazione', "
        "80, 80, 'VIS', '16', 'OP1', 70, 'A', 'G1', 1)");
    apri(TipoPreFattura, "50");
    f->PersonalizzaGridTesto(finestra->GridTesto);
    EXPECT_TRUE(f->PanelModalitaOpBasic->isVisible());
    EXPECT_EQ(t->columnCount(), int(T::NumeroCampi));
    EXPECT_EQ(t->headerData(T::Quantita, Qt::Horizontal).toString(), "Quantità");
    EXPECT_EQ(t->headerData(T::PrezzoBase, Qt::Horizontal).toString(), "Prezzo base");
    EXPECT_EQ(f->EditDente->text(), "16");
    EXPECT_EQ(f->EditPrezzoBase->text(), "70,00");
    EXPECT_TRUE(f->CheckUrgente->isChecked());
    QTest::mouseClick(f->CheckUrgente, Qt::LeftButton);
    scrivi(f->EditCodiceOperatore, "OP2");
    esci(f->EditCodiceOperatore);
    finestra->Button->ButtonMemorizza->click();
    EXPECT_EQ(LeggiRighe(inst.archivio, "SELECT DENTE,CODICEOPERATORE,PREZZOBASE,LIVELLOTARIFFA,CODICEGRUPPO,URGENTE "
                                        "FROM PRERIGH WHERE IDFATTURA=50")
                  .value(0),
              (QVariantList{"16", "OP2", 70.0, "A", "G1", 0}));
}

} // namespace
