// The stamp presets' edit frame, driven as a user would in a small window that
// plays the preset form: a new preset is a generator value and a key row,
// an edit takes the preset's lock, a save releases it and calls Memorizza.
// Doctors and services come from a real archive's registries and price
// lists; look-ups and questions are answered by script.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "ProprietarioContesto.h"
#include "documents/FrameTimbMulEdit2.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString AvvisoRecord =
    QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");
const QString DomandaConferma = QStringLiteral("Confermare ripartizione percentuale?");
const QString DomandaGiaPresente = QStringLiteral("Attenzione: ripartizione già presente. Riassegnare le percentuali?");
const QString PromptPrezzo = QStringLiteral("Inserisci il prezzo della prestaz.:");

// What the preset form does around the frame.
class FinestraPreset : public QWidget {
public:
    explicit FinestraPreset(TDataModuleCuravelF **cella) : dm(*cella)
    {
        TTabXForm *t = dm->TabX();
        QueryTimbMul = new IBQuery(this, t->IBDatabase1(), t->IBTransaction1());
        Frame = new TFrameTimbMulEdit2(this, cella);
        Frame->SettaSorgenteTimbMul(QueryTimbMul);
        Frame->Inizializza();
        auto *v = new QVBoxLayout(this);
        v->addWidget(Frame);
        QObject::connect(Frame->ButtonMemorizza, &QPushButton::clicked, this, [this] { Salva(); });
        abilita(false);
        apri();
    }

    void apri()
    {
        QueryTimbMul->Close();
        QueryTimbMul->SQL = {QStringLiteral("SELECT * FROM TIMBMUL ORDER BY CODICE")};
        QueryTimbMul->Open();
    }
    void abilita(bool v)
    {
        Frame->setEnabled(v);
        Frame->AbilitaControlli(v);
    }
    void Nuovo()
    {
        TTabXForm *t = dm->TabX();
        Codice = t->ValoreGeneratore(QStringLiteral("CODICETIMBMULCOUNTER"));
        IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
        q.SQL = {QStringLiteral("INSERT INTO TIMBMUL (CODICE,TIMBRO1,TIMBRO2,TIMBRO3) VALUES(:CODICE,'0','0','0')")};
        q.SetParam(QStringLiteral("CODICE"), Codice);
        q.ExecSQL();
        Propria(t->IBTransaction1())->CommitRetaining();
        inserimento(Codice);
    }
    // The form's state 1 on an existing key row ("0", the temporary preset).
    void inserimento(const QString &codice)
    {
        Codice = codice;
        Frame->SettaPerInserimento(codice);
        Stato = 1;
        abilita(true);
    }
    bool Edita(const QString &codice)
    {
        apri();
        if (!QueryTimbMul->Locate({QStringLiteral("CODICE")}, {codice}))
            return false;
        if (!MostraEsito(dm->CheckLock(Blocco::TimbMul, {codice}, true)))
            return false;
        Codice = codice;
        Frame->SettaPerEditazione();
        Stato = 2;
        abilita(true);
        return true;
    }
    bool Salva()
    {
        dm->RilasciaLock(Blocco::TimbMul);
        Salvato = Frame->Memorizza(Codice, StatoEdit(Stato), dm->TabX()->IBTransaction1());
        if (!Salvato)
            return false;
        apri();
        QueryTimbMul->Locate({QStringLiteral("CODICE")}, {Codice});
        Stato = 0;
        abilita(false);
        return true;
    }

    TDataModuleCuravelF *dm;
    IBQuery *QueryTimbMul;
    TFrameTimbMulEdit2 *Frame;
    QString Codice;
    int Stato = 0;
    bool Salvato = false;
};

class TimbMul : public ConContesto {
protected:
    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'ROSSI MARIO')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'VERDI ANNA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P3', 'NERI LUCA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('O´X', 'CONTI ELENA')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('VIS')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('ECO')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('RX')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('L´A')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('SENZA')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P1', 'VIS', "
                 "40)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P1', 'ECO', "
                 "40)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P2', 'VIS', "
                 "45)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P2', 'ECO', "
                 "40.005)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('P3', 'RX', "
                 "30)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, PREZZOUNITARIO) VALUES ('O´X', 'L´A', "
                 "25.5)",
                 "INSERT INTO TIMBMUL (CODICE, TIMBRO1, TIMBRO2, TIMBRO3) VALUES ('0', '0', '0', '0')",
                 // a title the archive refuses: a save that fails
                 "ALTER TABLE TIMBMUL ADD CONSTRAINT TIMBMUL_RIFIUTO CHECK (TITOLO IS NULL OR TITOLO <> 'RIFIUTATO')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        ApriContesto();
        f = std::make_unique<FinestraPreset>(contesto->CellaDataModule);
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        fr = f->Frame;
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }

    QLineEdit *medico(int j) { return fr->EditMedico[j - 1]; }
    QLineEdit *prestazione(int i) { return fr->EditPrestazione[i - 1]; }
    QLineEdit *quota(int i, int j) { return fr->EditPercP[i - 1][j - 1]; }
    QLineEdit *prezzo(int i) { return fr->EditPrezzoP[i - 1]; }
    QLineEdit *quantita(int i) { return fr->EditQtP[i - 1]; }
    QStringList quote(int i) { return {quota(i, 1)->text(), quota(i, 2)->text(), quota(i, 3)->text()}; }

    // Types into a field that has the focus, as the operator does.
    static void scrivi(QLineEdit *e, const QString &testo)
    {
        e->setFocus();
        e->selectAll();
        if (testo.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, testo);
    }
    // Tab out of the field, letting its exit check run.
    static void esci(QLineEdit *e)
    {
        QTest::keyClick(e, Qt::Key_Tab);
        // a refused exit takes the focus back through a posted call
        QCoreApplication::processEvents();
    }
    void medici(const QStringList &codici)
    {
        for (int j = 0; j < codici.size(); ++j) {
            scrivi(medico(j + 1), codici[j]);
            esci(medico(j + 1));
        }
    }
    QVariant valore(const QString &sql) { return LeggiValore(inst.archivio, sql); }
    QString colonna(const QString &codice, const QString &c)
    {
        return valore("SELECT " + c + " FROM TIMBMUL WHERE CODICE='" + codice + "'").toString();
    }

    std::unique_ptr<FinestraPreset> f;
    TFrameTimbMulEdit2 *fr = nullptr;
};

// A preset filled through the look-ups and typing: the doctors' names decoded
// after the pause, the service's default quantity, share and price, an
// apostrophe kept as "´", 1,5 written as 1.5; then reloaded under the
// preset's lock, which the archive enforces on the new table.
TEST_F(TimbMul, RiempitoSalvatoERiletto)
{
    Sostituto torvik(inst, "libTorvik.so");
    f->Nuovo();
    EXPECT_EQ(f->Codice, "1");
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='1' AND TIMBRO1='0' AND TIMBRO3='0'"), 1);
    EXPECT_EQ(fr->EditCodice->text(), "1");

    scrivi(fr->EditTitolo, "Visita dell'anca");
    torvik.Risposta("P1;");
    fr->ButtonMedico[0]->click();
    EXPECT_EQ(medico(1)->text(), "P1");
    EXPECT_TRUE(medico(1)->hasFocus());
    EXPECT_TRUE(torvik.Richiesta(0).contains("<NomeTabella>PROFESS</NomeTabella>"));
    FaiScattare(fr->TimerMedico[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fr->StaticMedico[0]->text() == "ROSSI MARIO"; }, 3000));
    scrivi(medico(2), "P2");
    EXPECT_TRUE(fr->StaticMedico[1]->text().isEmpty());
    EXPECT_TRUE(fr->TimerMedico[1]->isActive());
    FaiScattare(fr->TimerMedico[1]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fr->StaticMedico[1]->text() == "VERDI ANNA"; }, 3000));
    esci(medico(2));
    fr->CheckTimbro[0]->click();

    // the service look-up over both lists; VIS: doctor 1 first, his price
    torvik.Risposta("VIS;");
    fr->ButtonPrestazione[0]->click();
    const QString richiesta = torvik.Richiesta(1);
    EXPECT_TRUE(richiesta.contains("<NomeTabella>PRESTAZ</NomeTabella>"));
    EXPECT_TRUE(richiesta.contains(QString::fromUtf8("<Query>´P1´,´P2´</Query>"))) << richiesta.toStdString();
    EXPECT_TRUE(richiesta.contains("<CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro>"));
    EXPECT_TRUE(prestazione(1)->hasFocus());
    EXPECT_EQ(prestazione(1)->text(), "VIS");
    EXPECT_EQ(quantita(1)->text(), "1");
    EXPECT_EQ(quote(1), QStringList({"100", "", ""}));
    EXPECT_EQ(prezzo(1)->text(), "40");

    // a typed service: its exit check and the same defaults
    scrivi(prestazione(2), "ECO");
    esci(prestazione(2));
    EXPECT_EQ(quote(2), QStringList({"100", "", ""}));
    scrivi(quantita(2), "1.5");
    EXPECT_EQ(quantita(2)->text(), "1,5");
    scrivi(fr->EditPercIvaP[1], "22");

    f->Frame->ButtonMemorizza->click();
    ASSERT_TRUE(f->Salvato);
    EXPECT_EQ(colonna("1", "TITOLO"), QString::fromUtf8("Visita dell´anca"));
    EXPECT_EQ(colonna("1", "MEDICO1"), "P1");
    EXPECT_EQ(colonna("1", "MEDICO2"), "P2");
    EXPECT_TRUE(valore("SELECT MEDICO3 FROM TIMBMUL WHERE CODICE='1'").isNull());
    EXPECT_EQ(colonna("1", "TIMBRO1 || TIMBRO2 || TIMBRO3"), "100");
    EXPECT_EQ(colonna("1", "PRESTAZIONE1 || '/' || PRESTAZIONE2"), "VIS/ECO");
    EXPECT_EQ(colonna("1", "CAST(QTP2 AS VARCHAR(20))"), "1.50");
    EXPECT_EQ(colonna("1", "CAST(PERCP1M1 AS VARCHAR(20)) || '/' || CAST(PREZZOP1 AS VARCHAR(20))"), "100.00/40.00");
    EXPECT_EQ(colonna("1", "CAST(PERCIVAP2 AS VARCHAR(20))"), "22.00");
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='1' AND PERCP1M2 IS NULL AND PRESTAZIONE3 IS NULL "
                    "AND PREZZOP7 IS NULL AND PERCIVAP7 IS NULL"),
              1);
    EXPECT_FALSE(fr->isEnabled());

    // reloaded: the texts, the stamp boxes, the names after the pause
    ASSERT_TRUE(f->Edita("1"));
    EXPECT_EQ(fr->EditTitolo->text(), QString::fromUtf8("Visita dell´anca"));
    EXPECT_EQ(quantita(2)->text(), "1,5");
    EXPECT_EQ(quote(1), QStringList({"100", "", ""}));
    EXPECT_EQ(prezzo(1)->text(), "40");
    EXPECT_TRUE(fr->CheckTimbro[0]->isChecked());
    EXPECT_FALSE(fr->CheckTimbro[1]->isChecked());
    FaiScattare(fr->TimerMedico[1]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fr->StaticMedico[1]->text() == "VERDI ANNA"; }, 3000));

    // while it is edited, another workstation cannot touch it
    {
        Terzo altro(inst.archivio);
        EXPECT_FALSE(altro.Esegui("UPDATE TIMBMUL SET TITOLO='altro' WHERE CODICE='1'"));
    }
    f->Frame->ButtonMemorizza->click();
    ASSERT_TRUE(f->Salvato);

    // and while another workstation holds it, the edit is refused
    LockEsterno lock(inst.archivio, "UPDATE TIMBMUL SET CODICE=CODICE WHERE CODICE='1'");
    copione->Messaggio(AvvisoRecord);
    EXPECT_FALSE(f->Edita("1"));
}

// Codes with an apostrophe reach the decoding, the checks and the price
// lists as stored ("´"), bound; a code made to break a statement finds nothing.
TEST_F(TimbMul, CodiciConApostrofo)
{
    f->Nuovo();
    scrivi(medico(1), "O'X");
    FaiScattare(fr->TimerMedico[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fr->StaticMedico[0]->text() == "CONTI ELENA"; }, 3000));
    esci(medico(1));
    scrivi(prestazione(1), "L'A");
    esci(prestazione(1));
    EXPECT_EQ(quote(1), QStringList({"100", "", ""}));
    EXPECT_EQ(prezzo(1)->text(), "25,5");

    scrivi(medico(2), "X'OR'1'='1");
    copione->Messaggio("Attenzione: impostato un codice professionista inesistente");
    esci(medico(2));
    VerificaCopione();
    EXPECT_EQ(medico(2)->text(), "X'OR'1'='1");
    QCoreApplication::processEvents();
    EXPECT_TRUE(medico(2)->hasFocus());
    scrivi(medico(2), "");

    f->Frame->ButtonMemorizza->click();
    ASSERT_TRUE(f->Salvato);
    EXPECT_EQ(colonna("1", "MEDICO1 || '/' || PRESTAZIONE1"), QString::fromUtf8("O´X/L´A"));
}

// The default share: a service chosen for a row without shares goes whole to
// the first checked doctor whose list holds it, with his price; unchecked
// doctors are left out of it and of the look-up's filter; a price already
// set stays; unknown services are refused on leaving the field.
TEST_F(TimbMul, RipartizioneDiDefaultEFiltro)
{
    Sostituto torvik(inst, "libTorvik.so");
    f->Nuovo();

    copione->Messaggio("E' necessario selezionare almeno un medico");
    fr->ButtonPrestazione[0]->click();
    VerificaCopione();
    EXPECT_TRUE(torvik.Chiamate().isEmpty());

    medici({"P1", "P2", "P3"});
    torvik.Risposta("RX;");
    fr->ButtonPrestazione[0]->click();
    EXPECT_TRUE(torvik.Richiesta(0).contains(QString::fromUtf8("<Query>´P1´,´P2´,´P3´</Query>")))
        << torvik.Richiesta(0).toStdString();
    EXPECT_EQ(quote(1), QStringList({"", "", "100"}));
    EXPECT_EQ(prezzo(1)->text(), "30");

    // doctor 1 unchecked: out of the filter and of the default share
    fr->CheckMedico[0]->click();
    torvik.Risposta("VIS;");
    fr->ButtonPrestazione[1]->click();
    EXPECT_TRUE(torvik.Richiesta(1).contains(QString::fromUtf8("<Query>´P2´,´P3´</Query>")));
    EXPECT_EQ(quote(2), QStringList({"", "100", ""}));
    EXPECT_EQ(prezzo(2)->text(), "45");

    // nobody checked: every list offered, nobody gets the share; the request
    // is positioned on the row's code
    for (int j : {1, 2})
        fr->CheckMedico[j]->click();
    scrivi(prezzo(3), "99");
    torvik.Risposta("ECO;");
    fr->ButtonPrestazione[2]->click();
    EXPECT_FALSE(torvik.Richiesta(2).contains("<Filtro>"));
    EXPECT_EQ(quote(3), QStringList({"", "", ""}));
    EXPECT_EQ(quantita(3)->text(), "1");
    EXPECT_EQ(prezzo(3)->text(), "99");
    torvik.Risposta("");
    fr->ButtonPrestazione[2]->click();
    EXPECT_TRUE(torvik.Richiesta(3).contains("<ValoreCampo>ECO</ValoreCampo>"));
    EXPECT_EQ(prestazione(3)->text(), "ECO");

    // a service the catalogue lacks; one in the catalogue but in no list
    for (QCheckBox *c : fr->CheckMedico)
        c->setChecked(true);
    scrivi(prestazione(4), "XYZ");
    copione->Messaggio("Attenzione: impostato codice prestazione inesistente");
    esci(prestazione(4));
    VerificaCopione();
    EXPECT_TRUE(prestazione(4)->text().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(prestazione(4)->hasFocus());
    scrivi(prestazione(4), "SENZA");
    esci(prestazione(4));
    EXPECT_EQ(quote(4), QStringList({"", "", ""}));
    EXPECT_EQ(prezzo(4)->text(), "0");
}

// "&/" on the row that has the focus: 33,33 to each of three doctors, 50 to
// two, 100 to one; the question depends on the shares already there.
TEST_F(TimbMul, RipartizioneUniforme)
{
    struct Caso {
        QStringList medici;
        QStringList prima;
        QString domanda;
        QStringList dopo;
    };
    const std::vector<Caso> casi = {
        {{"P1", "P2", "P3"}, {"", "", ""}, DomandaGiaPresente, {"33,33", "33,33", "33,33"}},
        {{"P1", "P2", "P3"}, {"100", "", ""}, DomandaConferma, {"33,33", "33,33", "33,33"}},
        {{"P1", "", "P3"}, {"", "", "100"}, DomandaConferma, {"50", "", "50"}},
        {{"P1", "P2", ""}, {"60", "40", "7"}, DomandaGiaPresente, {"50", "50", ""}},
        {{"", "P2", ""}, {"50", "50", ""}, DomandaGiaPresente, {"", "100", ""}},
    };
    f->Nuovo();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.medici.join(',').toStdString() + " " + c.prima.join(',').toStdString());
        medici(c.medici);
        for (int j = 1; j <= 3; ++j)
            scrivi(quota(2, j), c.prima[j - 1]);
        scrivi(prezzo(2), "10");
        quota(2, 2)->setFocus();
        copione->Messaggio(c.domanda, mrNo);
        fr->ButtonRipartisci->click();
        VerificaCopione();
        EXPECT_EQ(quote(2), c.prima);
        copione->Messaggio(c.domanda, mrYes);
        fr->ButtonRipartisci->click();
        VerificaCopione();
        EXPECT_EQ(quote(2), c.dopo);
        EXPECT_EQ(prezzo(2)->text(), "10");
    }

    // the VAT field or a field of no row: nothing asked
    fr->EditPercIvaP[1]->setFocus();
    fr->ButtonRipartisci->click();
    fr->EditTitolo->setFocus();
    fr->ButtonRipartisci->click();
}

// Prices from two doctors' lists at 50 each: within a cent no question; apart
// the question repeats until a number is given; Cancel keeps the price.
TEST_F(TimbMul, PrezzoDaiListini)
{
    f->Nuovo();
    medici({"P1", "P2"});
    auto riga = [&](int i, const QString &servizio) {
        scrivi(quota(i, 1), "50");
        scrivi(quota(i, 2), "50");
        scrivi(prestazione(i), servizio);
        esci(prestazione(i));
    };
    riga(1, "ECO");
    EXPECT_EQ(prezzo(1)->text(), "40");

    // a point that groups no thousands is the decimal one ("42.5"); "4.2.5" is no number, and
    // "42,125" no price of a row: each is said, and asked again
    const QString nonNumero = "Valore \"%1\" non valido per Prezzo: scrivere un numero, per esempio 1234,50";
    copione->Input(PromptPrezzo, "abc")
        .Messaggio(nonNumero.arg("abc"))
        .Input(PromptPrezzo, "4.2.5")
        .Messaggio(nonNumero.arg("4.2.5"))
        .Input(PromptPrezzo, "42,125")
        .Messaggio("Valore \"42,125\" non valido per Prezzo: sono ammessi al massimo 2 decimali")
        .Input(PromptPrezzo, "42.5");
    riga(2, "VIS");
    VerificaCopione();
    EXPECT_EQ(prezzo(2)->text(), "42,5");

    copione->Input(PromptPrezzo, "abc").Messaggio(nonNumero.arg("abc")).Input(PromptPrezzo, "", false);
    riga(3, "VIS");
    VerificaCopione();
    EXPECT_TRUE(prezzo(3)->text().isEmpty());
    EXPECT_EQ(quantita(3)->text(), "1");

    // the even split asks for the price of a row that has none
    scrivi(prestazione(4), "VIS");
    esci(prestazione(4));
    EXPECT_EQ(quote(4), QStringList({"100", "", ""}));
    EXPECT_EQ(prezzo(4)->text(), "40");
    scrivi(prezzo(4), "");
    copione->Messaggio(DomandaConferma, mrYes).Input(PromptPrezzo, "41");
    fr->ButtonRipartisci->click();
    VerificaCopione();
    EXPECT_EQ(quote(4), QStringList({"50", "50", ""}));
    EXPECT_EQ(prezzo(4)->text(), "41");
}

// Each check of a save, in its order: the warning, the field focused (a code
// emptied, a number kept as typed, selected), nothing written.
TEST_F(TimbMul, SalvataggioRifiutato)
{
    struct Caso {
        std::function<QLineEdit *()> campo;
        QString testo;
        QString avviso;
    };
    const std::vector<Caso> casi = {
        {[this] { return medico(2); }, "P9", "Attenzione: specificare un Medico 2 esistente"},
        {[this] { return quantita(1); }, "uno",
         QString::fromUtf8("Specificare un valore numerico valido per \"Quantità\" (riga 1)")},
        {[this] { return quota(3, 2); }, "1,2,3", "Specificare un valore numerico valido per \"% M2\" (riga 3)"},
        {[this] { return prezzo(4); }, "40 euro", "Specificare un valore numerico valido per \"Prezzo\" (riga 4)"},
        {[this] { return fr->EditPercIvaP[6]; }, "22%", "Specificare un valore numerico valido per \"Iva\" (riga 7)"},
        // numbers the columns cannot take as they read: never rounded or cut
        {[this] { return quota(2, 1); }, "150",
         "Valore \"150\" non valido per \"% M1\" (riga 2): sono ammessi valori da 0 a 100"},
        {[this] { return prezzo(5); }, "12,345",
         "Valore \"12,345\" non valido per \"Prezzo\" (riga 5): sono ammessi al massimo 2 decimali"},
    };
    f->Nuovo();
    scrivi(fr->EditTitolo, "Prova");
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.avviso.toStdString());
        QLineEdit *campo = c.campo();
        campo->setText(c.testo);
        copione->Messaggio(c.avviso);
        fr->ButtonMemorizza->click();
        VerificaCopione();
        EXPECT_FALSE(f->Salvato);
        if (campo == medico(2)) {
            EXPECT_TRUE(campo->text().isEmpty());
        } else {
            EXPECT_EQ(campo->text(), c.testo);
            EXPECT_EQ(campo->selectedText(), c.testo);
        }
        EXPECT_TRUE(campo->hasFocus());
        EXPECT_TRUE(valore("SELECT TITOLO FROM TIMBMUL WHERE CODICE='1'").isNull());
        campo->clear();
    }
    // shares that do not add up to 100 are the preset form's business
    scrivi(quota(1, 1), "30");
    fr->ButtonMemorizza->click();
    EXPECT_TRUE(f->Salvato);
    EXPECT_EQ(colonna("1", "TITOLO"), "Prova");
}

// A save the archive refuses: "Errore.sql", the error, and the key row of a
// new preset removed again; the temporary preset "0" and an edited preset
// stay; when the removal fails too, the code to delete by hand.
TEST_F(TimbMul, SalvataggioFallito)
{
    const QString errore = QStringLiteral("Errore interno: impossibile memorizzare le modifiche");
    f->Nuovo();
    scrivi(fr->EditTitolo, "RIFIUTATO");
    copione->Messaggio(errore);
    fr->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_FALSE(f->Salvato);
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='1'"), 0);
    QFile sql(QDir::current().filePath("Errore.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(sql.readAll());
    EXPECT_TRUE(testo.startsWith("UPDATE TIMBMUL SET")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("TITOLO='RIFIUTATO'")) << testo.toStdString();
    sql.close();

    f->inserimento("0");
    scrivi(fr->EditTitolo, "RIFIUTATO");
    copione->Messaggio(errore);
    fr->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM TIMBMUL WHERE CODICE='0'"), 1);

    f->Nuovo();
    ASSERT_EQ(f->Codice, "2");
    scrivi(fr->EditTitolo, "Buono");
    fr->ButtonMemorizza->click();
    ASSERT_TRUE(f->Salvato);
    ASSERT_TRUE(f->Edita("2"));
    scrivi(fr->EditTitolo, "RIFIUTATO");
    copione->Messaggio(errore);
    fr->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_EQ(colonna("2", "TITOLO"), "Buono");

    // another workstation holds the new row: neither the save nor the removal
    f->Nuovo();
    ASSERT_EQ(f->Codice, "3");
    Terzo altro(inst.archivio);
    ASSERT_TRUE(altro.Esegui("UPDATE TIMBMUL SET CODICE=CODICE WHERE CODICE='3'"));
    copione->Messaggio(errore).Messaggio(
        "Il record con CODICE 3 resta in archivio: un altro operatore lo sta modificando");
    fr->ButtonMemorizza->click();
    VerificaCopione();
    EXPECT_FALSE(f->Salvato);
}

} // namespace
