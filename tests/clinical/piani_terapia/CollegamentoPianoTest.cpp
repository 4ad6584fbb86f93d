// The link of an invoice to a therapy plan, driven through the document
// form's opener: plans listed, lines shown after the pause, closed plans
// linked, others refused, the link removed, the dialog's state written on
// confirmation and nothing on cancelling.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Parti.h"
#include "clinical/ApritoriClinica4.h"
#include "clinical/FatturePianoTerapieForm.h"
#include "documents/FinestreDocumento.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The scripted messages are compared with what the dialog shows, so both texts, including the
// carriage return in the second, have to match the dialog's wording.
const QString SoloChiusi = "Attenzione: è possibile associare solo piani terapia chiusi";
const QString GiaAssociato = "Attenzione: è già associato un piano terapia.\rEffettuare prima la dissociazione";

// Fixture around one client with four plans and one with none. In TERAPIE a STATUS of 2 is a
// closed plan, 1 an open one, and 7 stands for an undefined state. Each test gets its own invoice:
// 10 starts unlinked, 11 points to the open plan 2, 12 belongs to the client without plans, and 13
// already carries plan 4.
class CollegamentoPiano : public ConContesto {
protected:
    void SetUp() override
    {
        ConContesto::SetUp();
        InstallaApritoriClinica4();
        // Plan 1 has two lines made to differ: the first has no IMPORTOPERS and no AGE_ values,
        // the second has both. The expected amounts and appointment flags in the tests rest on
        // that difference, so change these rows together with the assertions.
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'BIANCHI ANNA')",
                 "INSERT INTO PROFESS (CODICE) VALUES ('P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('FIS', 'Palestra', 'P1')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO) "
                 "VALUES ('P1', 'LAS', 'Laser', 30)",
                 "INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS) VALUES "
                 "(1, '2026-01-10', '00001', 'Spalla', 'C1', 2)",
                 "INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS) VALUES "
                 "(2, '2026-02-10', '00002', 'Schiena', 'C1', 1)",
                 "INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS) VALUES "
                 "(3, '2026-03-10', '00003', 'Ginocchio', 'C1', 7)",
                 "INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS) VALUES "
                 "(4, '2026-04-10', '00004', 'Collo', 'C1', 2)",
                 "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, ORA, PROFESSIONISTA, PRESTAZIONE) VALUES "
                 "(1, 1, '2026-01-11', '09:00', 'FIS', 'LAS')",
                 "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, ORA, PROFESSIONISTA, PRESTAZIONE, IMPORTOPERS, "
                 "AGE_IDSCHEDA, AGE_ORA, AGE_CODICESTANZA) VALUES (1, 2, '2026-01-12', '09:30', 'FIS', 'LAS', 12, "
                 "5, '09:30', 1)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE) VALUES (10, '2026-05-01', '00010', "
                 "'C1')",
                 // linked to a plan reopened since
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, PIANOTERAPIE) VALUES "
                 "(11, '2026-05-02', '00011', 'C1', 2)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE) VALUES (12, '2026-05-03', '00012', "
                 "'C2')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, PIANOTERAPIE) VALUES "
                 "(13, '2026-05-04', '00013', 'C1', 4)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        ApriContesto();
    }

    // Reads the link from the archive rather than from the dialog, so it tells what was really
    // written; an invoice without a plan gives a null value, not 0.
    QVariant piano(int fattura)
    {
        return LeggiValore(inst.archivio, QString("SELECT PIANOTERAPIE FROM FATTURE WHERE ID=%1").arg(fattura));
    }
    // Opens the dialog through the document form's opener; azione drives it.
    void apri(const QString &fattura, std::function<int(TFatturePianoTerapieForm *)> azione)
    {
        // The handler must be scripted before the opener runs, because the dialog is modal and the
        // call on the next line returns only once it is closed. The number azione returns is the
        // dialog's result.
        copione->Modale("FatturePianoTerapieForm",
                        [azione](QDialog *d) { return azione(static_cast<TFatturePianoTerapieForm *>(d)); });
        PianoTerapieDocumento()(nullptr, contesto->CellaDataModule, fattura, 0);
        VerificaCopione();
    }
};

// the plan's row made current, as a click on the grid does
void scegli(TFatturePianoTerapieForm *f, const QString &id)
{
    TModelloQuery *m = Parte<TRVMGrid>(f, "GridTerapie")->Modello();
    // The model loads its rows in blocks and rowCount counts only those already loaded, so
    // everything is fetched before searching; otherwise a plan further down would seem missing.
    while (m->canFetchMore({}))
        m->fetchMore({});
    const int c = m->ColonnaPerNome("ID");
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, c)).toString() == id) {
            Parte<TRVMGrid>(f, "GridTerapie")->setCurrentIndex(m->index(r, c));
            return;
        }
    // This marks the test as failed but does not stop it: the current row stays where it was and
    // the caller's next click acts on that row.
    ADD_FAILURE() << "plan " << id.toStdString() << " not listed";
}

// Opens the same invoice three times, and each opening starts from what the previous one left in
// the archive: plan 4 linked, then unchanged after a cancel, then no plan. The order of the three
// blocks therefore matters.
TEST_F(CollegamentoPiano, CollegaRifiutaEScollega)
{
    apri("10", [this](TFatturePianoTerapieForm *f) {
        EXPECT_EQ(f->windowTitle(), "Piani terapie collegati al paziente - Utente: " + dm->TabX()->GetNomeUser() +
                                        " - Ditta: " + dm->TabX()->Ditta());
        // All four plans of C1 are listed whatever their state; the state is checked only when
        // linking.
        EXPECT_EQ(Parte<IBQuery>(f, "QueryTerapie")->RecordCount(), 4);
        EXPECT_TRUE(f->PianoCollegato().isEmpty());
        // the lines come only after the pause
        scegli(f, "1");
        IBQuery *prestazioni = Parte<IBQuery>(f, "QueryPrestazioni");
        EXPECT_FALSE(prestazioni->Active());
        // Fires the timer at once instead of waiting for it. The query is closed just before and
        // open just after, which shows that the timer is what loads the lines.
        EXPECT_TRUE(FaiScattare(f->TimerPrestazioni));
        EXPECT_TRUE(prestazioni->Active());
        EXPECT_EQ(prestazioni->RecordCount(), 2);
        prestazioni->First();
        EXPECT_EQ(prestazioni->FieldByName("NOME_PROF").AsString(), "Palestra");
        // With IMPORTOPERS null the amount comes from the price list: FIS leads to P1 through
        // CODICECOLLEGAMENTO, and P1's LAS costs 30.
        EXPECT_EQ(prestazioni->FieldByName("IMPORTO").AsImporto(), Importo::DaInteri(30));
        EXPECT_EQ(prestazioni->FieldByName("APPUNTAMENTO").AsString(), "NO");
        prestazioni->Next();
        // The line's own IMPORTOPERS of 12 wins over the list price of 30.
        EXPECT_EQ(prestazioni->FieldByName("IMPORTO").AsImporto(), Importo::DaInteri(12));
        EXPECT_EQ(prestazioni->FieldByName("APPUNTAMENTO").AsString(), "SI");
        {
            TModelloQuery *m = f->GridPrestazioni->Modello();
            const int ora = m->ColonnaPerNome("ORA");
            EXPECT_EQ(m->index(0, ora).data().toString(), "09:00");
            EXPECT_EQ(m->index(1, ora).data().toString(), "09:30");
        }

        // open and undefined plans refused
        for (const char *p : {"2", "3"}) {
            scegli(f, p);
            // The message has to be scripted before the click that raises it, here as in the other
            // refusals.
            copione->Messaggio(SoloChiusi);
            f->ButtonAssocia->click();
        }
        // Both refusals must have left the dialog without a link, so there is nothing to remove
        // yet.
        copione->Messaggio("Nessun piano associato");
        f->ButtonDissocia->click();
        scegli(f, "1");
        f->ButtonAssocia->click();
        EXPECT_EQ(f->PianoCollegato(), "1");
        // the linked plan's row alone is lime
        {
            // The id is read with the edit role and the colour from column 1. Rows of other plans
            // must return no background at all, not merely a different colour.
            TModelloQuery *m = Parte<TRVMGrid>(f, "GridTerapie")->Modello();
            const int id = m->ColonnaPerNome("ID");
            for (int r = 0; r < m->rowCount(); ++r) {
                const QVariant sfondo = m->index(r, 1).data(Qt::BackgroundRole);
                if (m->index(r, id).data(Qt::EditRole).toString() == "1")
                    EXPECT_EQ(sfondo.value<QColor>(), QColor(Qt::green));
                else
                    EXPECT_FALSE(sfondo.isValid()) << r;
            }
        }
        // Plan 1 is still linked, so plan 4 is refused until the link is removed. Removing it does
        // not move the current row, which is why the next click links plan 4 without choosing it
        // again.
        scegli(f, "4");
        copione->Messaggio(GiaAssociato);
        f->ButtonAssocia->click();
        f->ButtonDissocia->click();
        EXPECT_TRUE(f->PianoCollegato().isEmpty());
        // a closed plan another invoice bills is linked all the same
        f->ButtonAssocia->click();
        EXPECT_EQ(f->PianoCollegato(), "4");
        f->ButtonOk->click();
        return f->result();
    });
    // Only the link held at confirmation is stored: 4, not the 1 tried earlier.
    EXPECT_EQ(piano(10), QVariant(4));
    EXPECT_TRUE(piano(13) == QVariant(4)) << "only that invoice is written";

    // cancelling writes nothing
    apri("10", [](TFatturePianoTerapieForm *f) {
        EXPECT_EQ(f->PianoCollegato(), "4");
        f->ButtonDissocia->click();
        f->ButtonCancel->click();
        return f->result();
    });
    EXPECT_EQ(piano(10), QVariant(4));

    // unlinked on confirmation
    apri("10", [](TFatturePianoTerapieForm *f) {
        f->ButtonDissocia->click();
        f->ButtonOk->click();
        return f->result();
    });
    EXPECT_TRUE(piano(10).isNull());
}

// A link to a plan reopened since starts as none and is removed on
// confirmation; a client without plans shows one empty row, refused.
// An invoice committed by a unit of its own after the context's snapshot
// began (as F7's): the client's plans are offered and the link is written.
TEST_F(CollegamentoPiano, FatturaAppenaSalvata)
{
    // Starts the context's transaction before the insert, so that its snapshot cannot contain
    // invoice 20. If it started later it would see the row, and the test would no longer cover
    // this case.
    dm->TabX()->IBTransaction1()->Assicura();
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE) VALUES (20, '2026-06-01', "
                     "'00020', 'C1')");
    apri("20", [](TFatturePianoTerapieForm *f) {
        EXPECT_EQ(Parte<IBQuery>(f, "QueryTerapie")->RecordCount(), 4);
        scegli(f, "1");
        f->ButtonAssocia->click();
        f->ButtonOk->click();
        return f->result();
    });
    EXPECT_EQ(piano(20).toInt(), 1);
}

TEST_F(CollegamentoPiano, PianoRiapertoEClienteSenzaPiani)
{
    apri("11", [](TFatturePianoTerapieForm *f) {
        // Invoice 11 stores plan 2, whose STATUS is 1, so the dialog treats it as unlinked;
        // confirming without touching anything then replaces the stored 2 with null.
        EXPECT_TRUE(f->PianoCollegato().isEmpty());
        f->ButtonOk->click();
        return f->result();
    });
    EXPECT_TRUE(piano(11).isNull());

    apri("12", [this](TFatturePianoTerapieForm *f) {
        // The count is 1 even without plans, so a caller cannot take it as proof that a plan
        // exists; the null ID is what tells the placeholder row apart.
        EXPECT_EQ(Parte<IBQuery>(f, "QueryTerapie")->RecordCount(), 1);
        Parte<IBQuery>(f, "QueryTerapie")->First();
        EXPECT_TRUE(Parte<IBQuery>(f, "QueryTerapie")->FieldByName("ID").IsNull());
        EXPECT_EQ(Parte<IBQuery>(f, "QueryTerapie")->FieldByName("STATUS").AsString(), "DA DEFINIRE");
        copione->Messaggio(SoloChiusi);
        f->ButtonAssocia->click();
        f->ButtonCancel->click();
        return f->result();
    });
    EXPECT_TRUE(piano(12).isNull());
}

} // namespace
