// The recommended services of a document, through the document form's opener:
// on a recommendations archive of its own and on the main archive; automatic
// and manual associations, the confirmation all or nothing.
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "FinestraAgenda.h"
#include "Installazione.h"
#include "Parti.h"
#include "agenda/AgendaForm.h"
#include "clinical/ApritoriClinica4.h"
#include "clinical/AssPrestazConsForm.h"
#include "documents/FinestreDocumento.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString NonDissociabile = "Attenzione: l'associazione corrente era già presente, non è possibile eliminarla";

class PrestazioniConsigliate : public ConContesto {
protected:
    QString consigliate; // the recommendations' archive

    void SetUp() override
    {
        ConContesto::SetUp();
        InstallaApritoriClinica4();
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'UNO')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'DUE')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('A1', 'Dott. Uno', 'P1')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('A2', 'Dott. Due', 'P2')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PERCENTUALE) VALUES "
                 "('P1', 'ECO', 'Ecografia', 40)",
                 // an invoice split with an internal document whose service has no row
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "CODICEPRESTAZIONE, TIPOFATT) VALUES (30, '2026-05-01', '00030', 'C1', 'P1', 'ECO', 'STD MOLTI')",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE) VALUES (30, 1, 2, 'Ecografia', 50, 100, 'ECO')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "CODICEPRESTAZIONE, TIPOFATT) VALUES (31, '2026-05-01', '00030INT', 'C1', 'P2', 'VIS', 'INT UNO')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "CODICEPRESTAZIONE) VALUES (32, '2026-05-01', '00031', 'C1', 'P2', 'ECO')",
                 "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, "
                 "CODICEPRESTAZIONE) VALUES (40, '2026-05-02', '00040', 'C1', 'P2', 'ECO')",
                 "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE) VALUES (40, 1, 1, 'Ecografia', 70, 70, 'ECO')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    // The recommendations of C1 on a database: R1 and R2 of ECO by A1, R3 of
    // VIS by A2, R4 of ECO by A2; R5 for another company; R6 executed.
    void raccomandazioni(const QString &db)
    {
        const QString ditta = inst.ditta;
        for (const QString &v : QStringList{"1, 'ECO', 'A1', 'Dott. Uno', '" + ditta + "', NULL",
                                            "2, 'ECO', 'A1', 'Dott. Uno', '" + ditta + "', NULL",
                                            "3, 'VIS', 'A2', 'Dott. Due', '" + ditta + "', NULL",
                                            "4, 'ECO', 'A2', 'Dott. Due', '" + ditta + "', NULL",
                                            "5, 'ECO', 'A1', 'Dott. Uno', 'ALTRA', NULL",
                                            "6, 'ECO', 'A1', 'Dott. Uno', '" + ditta + "', 'A1'"})
            SQLSu(db, "INSERT INTO PRESTAZCONSIGLIATE (ID, CODICEPRESTAZCONSIGLIATA, CODICEMEDICOCONSIGLIATO, "
                      "NOMEMEDICOCONSIGLIATO, DITTADESTINAZIONE, CODICEMEDICOESECUZIONE, CODICEPAZIENTE, "
                      "NOMEMEDICOINSERIMENTO) VALUES (" +
                          v + ", 'C1', 'Dott. Tre')");
    }
    static void SQLSu(const QString &db, const QString &sql) { LeggiRighe(db, sql); }
    void apri(const QString &id, int tipo, std::function<int(TAssPrestazConsForm *)> azione)
    {
        copione->Modale("AssPrestazConsForm",
                        [azione](QDialog *d) { return azione(static_cast<TAssPrestazConsForm *>(d)); });
        PrestazioniConsigliateDocumento()(nullptr, contesto->CellaDataModule, id, tipo);
        VerificaCopione();
    }
    QList<QVariantList> esecuzioni(const QString &db)
    {
        return LeggiRighe(db, "SELECT ID, DATARIFESECUZIONE, NUMERORIFESECUZIONE, TIPORIFESECUZIONE, "
                              "CODICEPRESTAZESECUZIONE, CODICEMEDICOESECUZIONE, QUANTITA, VALOREUNITARIO, "
                              "VALORETOTALE, PERCENTUALE FROM PRESTAZCONSIGLIATE WHERE ID<5 ORDER BY ID");
    }
};

void scegliRaccomandazione(TAssPrestazConsForm *f, int id)
{
    TModelloQuery *m = f->GridPrestazCons->Modello();
    const int c = m->ColonnaPerNome("ID");
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, c)).toInt() == id) {
            f->GridPrestazCons->setCurrentIndex(m->index(r, 1));
            return;
        }
    ADD_FAILURE() << "recommendation " << id << " not listed";
}

// On an archive of their own: R1 and R2 go with the document's ECO line, R3
// with the internal document's service (no row: nothing but its codes), R4 by
// hand; automatic ones stay; the confirmation writes the four, and the
// patient has none open the next time.
TEST_F(PrestazioniConsigliate, ArchivioProprioAutomaticheEManuali)
{
    consigliate = inst.ArchivioPrestazConsigliate();
    raccomandazioni(consigliate);
    ApriContesto();
    ASSERT_TRUE(dm->TabX()->SettaValoreTabX("ArchivioPrestazConsigliate", consigliate, false));
    apri("30", 0, [this](TAssPrestazConsForm *f) {
        EXPECT_EQ(f->PrestazioniConsigliate(), 4);
        EXPECT_EQ(Parte<IBQuery>(f, "QueryPrestazFT")->RecordCount(), 2) << "the document and its internal document";
        EXPECT_EQ(Parte<IBQuery>(f, "QueryPrestazCons")->Database(), dm->TabX()->IBDatabase3());
        EXPECT_EQ(dm->TabX()->IBDatabase3()->DatabaseName, consigliate);
        if (f->MemTabAss.size() != 3u) {
            ADD_FAILURE() << f->MemTabAss.size();
            f->ButtonAnnulla->click();
            return f->result();
        }
        EXPECT_EQ(f->MemTabAss[0].ID, 1);
        EXPECT_EQ(f->MemTabAss[1].ID, 2);
        EXPECT_EQ(f->MemTabAss[1].PrestazEsecuzione, "ECO");
        EXPECT_EQ(f->MemTabAss[2].ID, 3);
        EXPECT_EQ(f->MemTabAss[2].S, "1");
        EXPECT_FALSE(f->MemTabAss[2].Quantita.has_value());
        f->GridAss->setCurrentIndex(f->GridAss->model()->index(1, 1));
        copione->Messaggio(NonDissociabile);
        f->ButtonDissocia->click();
        scegliRaccomandazione(f, 1);
        copione->Messaggio("Questa associazione è già stata effettuata");
        f->ButtonAssocia->click();
        // R4 by hand, with the first service whatever its professional
        scegliRaccomandazione(f, 4);
        f->ButtonAssocia->click();
        EXPECT_EQ(f->MemTabAss.size(), 4u);
        EXPECT_EQ(f->MemTabAss[3].S, "2");
        f->ButtonDissocia->click();
        EXPECT_EQ(f->MemTabAss.size(), 3u);
        scegliRaccomandazione(f, 4);
        f->ButtonAssocia->click();
        f->ButtonConferma->click();
        return f->result();
    });
    const QList<QVariantList> righe = esecuzioni(consigliate);
    ASSERT_EQ(righe.size(), 4);
    for (const QVariantList &r : righe) {
        EXPECT_EQ(r[1].toDate(), QDate(2026, 5, 1));
        EXPECT_EQ(r[2].toString(), "00030");
        EXPECT_EQ(r[3].toString(), "FATTURA");
    }
    EXPECT_EQ(righe[0][5].toString(), "A1");
    EXPECT_EQ(righe[0][6].toDouble(), 2);
    EXPECT_EQ(righe[0][7].toDouble(), 50);
    EXPECT_EQ(righe[0][8].toDouble(), 100);
    EXPECT_EQ(righe[0][9].toDouble(), 40);
    // the internal document's service: codes, and NULL where it has no values
    EXPECT_EQ(righe[2][4].toString(), "VIS");
    EXPECT_EQ(righe[2][5].toString(), "A2");
    for (int c = 6; c < 10; ++c)
        EXPECT_TRUE(righe[2][c].isNull()) << c;
    EXPECT_EQ(righe[3][4].toString(), "ECO");
    EXPECT_EQ(righe[3][5].toString(), "A1");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT COUNT(*) FROM PRESTAZCONSIGLIATE").toInt(), 0);

    // nothing open any more: the dialog is not shown, for any document
    PrestazioniConsigliateDocumento()(nullptr, contesto->CellaDataModule, "32", 0);
    VerificaCopione();
}

// The invoice F7 has just made from the agenda, committed in a unit of its
// own after the context's snapshot began: its window's "Visualizza" offers
// the patient's open recommendations for it, as after a restart.
TEST_F(PrestazioniConsigliate, FatturaDellF7VisualizzataOffreLeConsigliate)
{
    raccomandazioni(inst.archivio);
    for (const char *s : {
             "UPDATE PRESTAZ SET PREZZOUNITARIO=50 WHERE CODICEPROFESSIONISTA='P1' AND CODICEPRESTAZIONE='ECO'",
             "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (900, 'AbilitaPrestazConsigliate', '1')",
             "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, STATUS, TIPOTEMPO) "
             "VALUES (1, CURRENT_DATE, 'A1', 0, 10)",
             "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICEPRESTAZIONE, CODICECLIENTE, COGNOMENOME) "
             "VALUES (1, '09:00', 0, CURRENT_DATE, 'ECO', 'C1', 'ROSSI MARIO')",
         })
        inst.SQLArchivio(QString::fromUtf8(s));
    ApriContesto();
    TAgendaForm agenda(nullptr, contesto->CellaDataModule);
    // as its entry opens it: the window its context was made for
    agenda.ProprietarioDelContesto = true;
    agenda.show();
    QApplication::setActiveWindow(&agenda);
    BottoneAgenda(&agenda, "ButtonAggRete_Pagina1")->click();
    IBQuery *righe = ListaRighe(&agenda);
    ASSERT_TRUE(righe->Locate({"ORA"}, {QTime(9, 0)}));
    GrigliaRighe(&agenda)->setCurrentIndex(
        ModelloRighe(&agenda)->index(righe->RecNo() - 1, ModelloRighe(&agenda)->ColonnaPerNome("NOTE")));
    GrigliaRighe(&agenda)->setFocus();

    int offerte = -1;
    copione->Modale("FattureForm", [&](QDialog *d) {
        copione->Modale("AssPrestazConsForm", [&](QDialog *a) {
            auto *f = static_cast<TAssPrestazConsForm *>(a);
            offerte = f->PrestazioniConsigliate();
            EXPECT_EQ(f->MemTabAss.size(), 2u) << "R1 and R2 with the ECO row";
            f->ButtonAnnulla->click();
            return f->result();
        });
        copione->Modale("StFattureForm", [](QDialog *) { return int(mrCancel); });
        Parte<QPushButton>(d, "ButtonVisualizza")->click();
        return int(mrCancel);
    });
    QTest::keyClick(GrigliaRighe(&agenda), Qt::Key_F7);
    VerificaCopione();
    EXPECT_EQ(offerte, 4);
    EXPECT_EQ(
        LeggiValore(inst.archivio, "SELECT COUNT(*) FROM FATTURE WHERE CODICECLIENTE='C1' AND DATAFATTURA=CURRENT_DATE")
            .toInt(),
        1);
}

const QString InUso = "Attenzione: una o più prestazioni consigliate sono in uso da parte di un'altra postazione: le "
                      "associazioni non sono state salvate. Riprovare più tardi";

// On the main archive and a pre-invoice: cancelling writes nothing; another
// workstation holding one recommendation fails the confirmation, said as
// such, and none is written.
TEST_F(PrestazioniConsigliate, ArchivioPrincipaleTuttoONiente)
{
    raccomandazioni(inst.archivio);
    ApriContesto();
    apri("40", 1, [this](TAssPrestazConsForm *f) {
        EXPECT_EQ(dm->TabX()->IBDatabase3()->DatabaseName, dm->TabX()->IBDatabase1()->DatabaseName);
        // the estimate's professional has no agenda code of R1/R2: R4 is automatic
        EXPECT_EQ(f->MemTabAss.size(), 1u);
        EXPECT_TRUE(!f->MemTabAss.empty() && f->MemTabAss[0].ID == 4);
        f->ButtonAnnulla->click();
        return f->result();
    });
    EXPECT_TRUE(esecuzioni(inst.archivio)[3][2].isNull());

    {
        LockEsterno lock(inst.archivio, "UPDATE PRESTAZCONSIGLIATE SET ID=ID WHERE ID=2");
        apri("40", 1, [this](TAssPrestazConsForm *f) {
            for (int id : {1, 2}) {
                scegliRaccomandazione(f, id);
                f->ButtonAssocia->click();
            }
            copione->Messaggio(InUso);
            f->ButtonConferma->click();
            EXPECT_EQ(f->MemTabAss.size(), 3u) << "the dialog keeps its associations";
            f->ButtonAnnulla->click();
            return f->result();
        });
    }
    for (const QVariantList &r : esecuzioni(inst.archivio))
        EXPECT_TRUE(r[2].isNull()) << r[0].toInt();

    // a manual association on a pre-invoice is written as "FATTURA"
    apri("40", 1, [](TAssPrestazConsForm *f) {
        scegliRaccomandazione(f, 1);
        f->ButtonAssocia->click();
        f->ButtonConferma->click();
        return f->result();
    });
    const QList<QVariantList> righe = esecuzioni(inst.archivio);
    EXPECT_EQ(righe[0][2].toString(), "00040");
    EXPECT_EQ(righe[0][3].toString(), "FATTURA");
    EXPECT_EQ(righe[0][5].toString(), "A2");
    EXPECT_EQ(righe[3][3].toString(), "FATTURA");
    EXPECT_TRUE(righe[1][2].isNull());
}

// Two workstations confirming on the same patient, each from its own
// document: the one whose confirmation meets the other's hold says so and
// succeeds once it is gone; the one that comes second drops the
// recommendations the first associated (said, the list read again), and
// its next confirmation writes the others, in the same window.
TEST_F(PrestazioniConsigliate, DuePostazioniSulloStessoPaziente)
{
    raccomandazioni(inst.archivio);
    ApriContesto();
    ContestoFinestra altro(1);
    // A on the pre-invoice (R4 automatic), B on the invoice (R1, R2, R3 automatic)
    auto a = std::make_unique<TAssPrestazConsForm>(nullptr, contesto->CellaDataModule, "40", 1);
    auto b = std::make_unique<TAssPrestazConsForm>(nullptr, altro.CellaDataModule, "30", 0);
    ASSERT_EQ(a->MemTabAss.size(), 1u);
    ASSERT_EQ(b->MemTabAss.size(), 3u);
    scegliRaccomandazione(a.get(), 2);
    a->ButtonAssocia->click();
    scegliRaccomandazione(b.get(), 4);
    b->ButtonAssocia->click();

    {
        LockEsterno lock(inst.archivio, "UPDATE PRESTAZCONSIGLIATE SET ID=ID WHERE ID=1");
        copione->Messaggio(InUso);
        b->ButtonConferma->click();
        VerificaCopione();
    }
    a->ButtonConferma->click();
    EXPECT_EQ(a->result(), mrOk);

    copione->Messaggio("Attenzione: le prestazioni consigliate ECO (Dott. Uno), ECO (Dott. Due) sono appena state "
                       "associate, o eliminate, da un'altra postazione e sono state tolte dalle associazioni: nessuna "
                       "associazione è stata salvata. Verificare le associazioni e confermare di nuovo");
    b->ButtonConferma->click();
    VerificaCopione();
    EXPECT_NE(b->result(), mrOk);
    ASSERT_EQ(b->MemTabAss.size(), 2u);
    EXPECT_EQ(b->MemTabAss[0].ID, 1);
    EXPECT_EQ(b->MemTabAss[1].ID, 3);
    EXPECT_EQ(b->PrestazioniConsigliate(), 2) << "R1 and R3 still open";
    EXPECT_TRUE(b->GridPrestazCons->isColumnHidden(b->GridPrestazCons->Modello()->ColonnaPerNome("ID")));
    b->ButtonConferma->click();
    EXPECT_EQ(b->result(), mrOk);

    const QList<QVariantList> righe = esecuzioni(inst.archivio);
    ASSERT_EQ(righe.size(), 4);
    for (int i : {0, 2})
        EXPECT_EQ(righe[i][2].toString(), "00030") << i;
    for (int i : {1, 3})
        EXPECT_EQ(righe[i][2].toString(), "00040") << i;
    EXPECT_EQ(righe[1][5].toString(), "A2") << "the first association stays as A wrote it";
}

} // namespace
