// The physiotherapy synthesis from the lines grid's popup of the therapy
// plans: the day's and the range's, their refusals, the reload numbered 1 to
// n, cancelled dialogs, other professionals' and other lines untouched.
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "agenda/DialoghiAgenda.h"
#include "clinical/ApritoriClinica4.h"
#include "clinical/FinestreTerapie.h"
#include "clinical/SintesiFisio.h"
#include "clinical/TerapieForm.h"
#include "foundation/EditData.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Prompt = "indicare il nome del raggruppamento:";
const QString Fatto = "Sintesi effettuata";

class SintesiFisio : public ConContesto {
protected:
    std::unique_ptr<TTerapieForm> f;

    void SetUp() override
    {
        ConContesto::SetUp();
        InstallaApritoriClinica4();
        // the agenda's dialog of the range
        SelezioneRangeDate() = [](QWidget *owner, QDate &inizio, QDate &fine) {
            TSelData2Form d(owner);
            d.EditGiornoInizio->setDate(inizio);
            d.EditGiornoFine->setDate(fine);
            if (ExecModal(&d) != mrOk)
                return false;
            inizio = d.EditGiornoInizio->date();
            fine = d.EditGiornoFine->date();
            return true;
        };
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')",
                 "INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS) VALUES "
                 "(1, '2026-03-01', '00001', 'Spalla', 'C1', 1)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        // number, day, professional, physiotherapy, amount
        const struct {
            int n;
            const char *data, *prof;
            int fis;
            const char *importo;
        } righe[] = {{1, "2026-03-09", "FIS", 1, "10"},   {2, "2026-03-10", "FIS", 1, "20"},
                     {3, "2026-03-10", "FIS", 1, "30"},   {4, "2026-03-10", "FIS", 1, "NULL"},
                     {5, "2026-03-10", "MED", 1, "40"},   {6, "2026-03-10", "FIS", 0, "50"},
                     {7, "2026-03-11", "FIS", 1, "NULL"}, {8, "2026-03-11", "FIS", 1, "NULL"},
                     {9, "2026-03-12", "FIS", 1, "5"},    {10, "2026-03-12", "FIS", 1, "5"},
                     {11, "2026-03-20", "FIS", 1, "5"},   {12, "2026-03-20", "FIS", 1, "5"}};
        for (const auto &r : righe)
            inst.SQLArchivio(
                QString("INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, ORA, PROFESSIONISTA, "
                        "PRESTAZIONE, PRESTFIS, IMPORTOPERS, DESCRPERS, PROFPERS) VALUES (1, %1, '%2', "
                        "'09:00', '%3', 'LAS', %4, %5, %6, %7)")
                    .arg(r.n)
                    .arg(r.data, r.prof)
                    .arg(r.fis)
                    .arg(r.importo, r.n == 1 ? "'Ciclo d´anca'" : "NULL", r.n == 1 ? "'Palestra'" : "NULL"));
        inst.SQLArchivio("UPDATE RIGHTER SET AGE_IDSCHEDA=5, AGE_ORA='09:00', AGE_CODICESTANZA=1 WHERE NUMERORIGA=2");
        ApriContesto();
        f = std::make_unique<TTerapieForm>(nullptr, contesto->CellaDataModule);
        ASSERT_TRUE(f->Localizza("ID", 1));
        Parte<QPushButton>(f, "ButtonListaTerapie1")->click();
        ASSERT_TRUE(f->ListaAperta());
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }
    // The line with the number, made current; then the popup's item.
    void su(int numero)
    {
        for (int i = 0; i < int(f->Righe().size()); ++i)
            if (f->Righe()[size_t(i)].NumeroRiga == numero) {
                f->VaiARiga(i);
                return;
            }
        ADD_FAILURE() << "line " << numero;
    }
    void voce(const char *nome)
    {
        SintesiFisioterapia()(f.get(), f.get());
        QMenu *menu = f->findChild<QMenu *>("PopupSintesi");
        ASSERT_TRUE(menu);
        QAction *a = menu->findChild<QAction *>(nome);
        ASSERT_TRUE(a);
        a->trigger();
        delete menu;
    }
    QList<QVariantList> archivio()
    {
        return LeggiRighe(inst.archivio, "SELECT NUMERORIGA, DATA, PROFESSIONISTA, PRESTAZIONE, DESCRPERS, "
                                         "IMPORTOPERS, PROFPERS, AGE_IDSCHEDA, AGE_ORA, AGE_CODICESTANZA "
                                         "FROM RIGHTER WHERE IDTERAPIA=1 ORDER BY NUMERORIGA");
    }
    QList<int> numeriArchivio()
    {
        QList<int> l;
        for (const QVariantList &r : archivio())
            l << r[0].toInt();
        return l;
    }
    QVariantList riga(int numero)
    {
        for (const QVariantList &r : archivio())
            if (r[0].toInt() == numero)
                return r;
        return {};
    }
};

// The day of line 3: its sum kept on it (a line without amount adds nothing),
// the group name, no service and no slot; 2 and 4 deleted; the other
// professional's and the non-physiotherapy lines stay; the page numbered 1 to
// n on the kept line. First a day without amounts: it keeps none, and succeeds.
TEST_F(SintesiFisio, Giorno)
{
    // a day without amounts (was refused by the archive)
    su(7);
    copione->Input(Prompt, "Vuoto").Messaggio(Fatto);
    voce("Sintesifisioterapia1");
    VerificaCopione();
    EXPECT_TRUE(riga(8).isEmpty());
    ASSERT_FALSE(riga(7).isEmpty());
    EXPECT_TRUE(riga(7)[5].isNull());
    EXPECT_EQ(riga(7)[4].toString(), "Vuoto");
    EXPECT_TRUE(f->ListaModificata()); // renumbered: the next synthesis saves it first

    su(3);
    copione->Input(Prompt, "Fisio d'oggi").Messaggio(Fatto);
    voce("Sintesifisioterapia1");
    VerificaCopione();
    EXPECT_EQ(numeriArchivio(), (QList<int>{1, 3, 5, 6, 7, 8, 9, 10, 11}));
    const QVariantList r = riga(3);
    ASSERT_FALSE(r.isEmpty());
    EXPECT_TRUE(r[3].isNull());
    EXPECT_EQ(r[4].toString(), "Fisio d´oggi");
    EXPECT_EQ(r[5].toDouble(), 50);
    EXPECT_TRUE(r[7].isNull() && r[8].isNull() && r[9].isNull());
    EXPECT_EQ(riga(5)[5].toDouble(), 40);
    EXPECT_EQ(riga(6)[3].toString(), "LAS");
    ASSERT_EQ(f->Righe().size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(f->Righe()[size_t(i)].NumeroRiga, i + 1);
    EXPECT_EQ(f->RigaCorrente(), 1);
    EXPECT_EQ(f->Righe()[1].DescrPers, "Fisio d´oggi");
}

// Refusals in order, and the cancelled name: nothing written, no message.
TEST_F(SintesiFisio, RifiutiEAnnullamento)
{
    const struct {
        int numero;
        const char *voce;
        QString messaggio;
    } casi[] = {
        {6, "Sintesifisioterapia1", "Selezionare una prestazione di fisioterapia"},
        {1, "Sintesifisioterapia1",
         "Nella data indicata non ci sono prestazioni di fisioterapia da sintetizzare per il professionista FIS"},
        {2, "Sintesifisioterapiedalal1",
         "Attenzione: per avviare la procedura di sintesi da data a data è necessario posizionarsi su una riga di "
         "fisioterapia che sia l'unica presente in quella data (riga eventualmente prodotta da una sintesi "
         "precedente)"},
    };
    for (const auto &c : casi) {
        su(c.numero);
        copione->Messaggio(c.messaggio);
        voce(c.voce);
        VerificaCopione();
    }
    su(3);
    copione->Input(Prompt, "x", false);
    voce("Sintesifisioterapia1");
    // the range of a day that has nothing to condense
    su(1);
    copione->Modale("SelData2Form", [](QDialog *d) {
        auto *s = static_cast<TSelData2Form *>(d);
        EXPECT_EQ(s->EditGiornoInizio->date(), QDate(2026, 3, 9));
        s->ButtonOk->click();
        return s->result();
    });
    copione->Messaggio(
        "nel range selezionato non ci sono prestazioni di fisioterapia da sintetizzare per il professionista FIS");
    voce("Sintesifisioterapiedalal1");
    copione->Modale("SelData2Form", [](QDialog *d) {
        static_cast<TSelData2Form *>(d)->ButtonCancel->click();
        return static_cast<TSelData2Form *>(d)->result();
    });
    voce("Sintesifisioterapiedalal1");
    VerificaCopione();
    EXPECT_EQ(numeriArchivio().size(), 12);
}

// The range 01/03 to 15/03 on line 1: each day with two or more lines keeps
// its lowest line with the model's texts and amount; 20/03 and the model's
// own day stay as they were.
TEST_F(SintesiFisio, Range)
{
    su(1);
    copione->Modale("SelData2Form", [](QDialog *d) {
        auto *s = static_cast<TSelData2Form *>(d);
        s->EditGiornoInizio->setDate(QDate(2026, 3, 1));
        s->EditGiornoFine->setDate(QDate(2026, 3, 15));
        s->ButtonOk->click();
        return s->result();
    });
    copione->Messaggio(Fatto);
    voce("Sintesifisioterapiedalal1");
    VerificaCopione();
    EXPECT_EQ(numeriArchivio(), (QList<int>{1, 2, 5, 6, 7, 9, 11, 12}));
    for (int n : {2, 7, 9}) {
        const QVariantList r = riga(n);
        EXPECT_TRUE(r[3].isNull()) << n;
        EXPECT_EQ(r[4].toString(), "Ciclo d´anca") << n;
        EXPECT_EQ(r[5].toDouble(), 10) << n;
        EXPECT_EQ(r[6].toString(), "Palestra") << n;
        EXPECT_TRUE(r[7].isNull()) << n;
    }
    EXPECT_EQ(riga(11)[3].toString(), "LAS");
    EXPECT_EQ(riga(5)[5].toDouble(), 40);
    EXPECT_EQ(riga(1)[3].toString(), "LAS");
    EXPECT_EQ(f->RigaCorrente(), 0);
    EXPECT_EQ(f->Righe().back().NumeroRiga, 8);
}

} // namespace
