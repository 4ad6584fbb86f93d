// The document window's browse and search frames on a real archive: the browse frame following documents of each kind
// with its decodings and what each kind and setting shows, the registries it
// opens read only, and the criteria selecting exactly the documents they
// describe, their values bound.
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

#include "FinestraFatture.h"
#include "Installazione.h"
#include "ProprietarioContesto.h"
#include "foundation/EditData.h"
#include "foundation/TabXForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class RicercheDocumenti : public ConContesto {
protected:
    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF) VALUES ('C1', "
                 "'ROSSI MARIO', 'VIA ROMA 1', '23100', 'SONDRIO', 'SO', '01234567890', 'RSSMRA80A01I829X')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'D´ANGELO LUCIA')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('X12', 'BIANCHI PIA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC, TITOLO, ISCROM, SPECIALITA) VALUES ('P1', 'VERDI ANNA', "
                 "'Dott.', 'OM123', 'Cardiologia')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'NERI LUCA')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2) VALUES "
                 "('P1', 'VIS', 'Visita', 'cardiologica')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P2', 'ECO', "
                 "'Ecografia')",
                 "INSERT INTO RIFINCASSI (CODICE, DESCRIZIONE) VALUES ('BON', 'Bonifico bancario')",
                 "INSERT INTO CLASSFT1 (ID, CODICE, DESCRIZIONE) VALUES (1, 'AMB', 'Ambulatorio')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        for (int tipo = 0; tipo < 5; ++tipo) {
            const QString t = Descrittore(tipo)->Testata();
            const QString prof = tipo == 4 ? QStringLiteral(",NFTPROF") : QString();
            auto doc = [&](const QString &valori, const QString &nftprof) {
                inst.SQLArchivio("INSERT INTO " + t +
                                 " (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, CODICEPRESTAZIONE, "
                                 "TIPOIVA, TOTALEIMPORTI, PERCIVA, IMPORTOIVA, TOTALEFATTURA, FLAG1, FLAG2, PAGAMENTO, "
                                 "RIFINCASSO, CONSENSO730, CLASSFT1, TIPOFATT" +
                                 prof + ") VALUES (" + valori + (tipo == 4 ? ",'" + nftprof + "'" : QString()) + ")");
            };
            doc("1,'2025-03-10','00012','C1','P1','VIS',1,1234.5,22,271.59,1508.09,2,0,3,'BON',1,'AMB','STD UNO'",
                "00001");
            doc("2,'2025-03-11','00120/A','C2','P2','ECO',2,80,NULL,NULL,80,NULL,0,0,'OLD',2,'XXX','INT UNO'", "00002");
            doc("3,'2025-03-12','01200INT01','X12','P1',NULL,0,50,NULL,NULL,50,NULL,1,3,'OLD',NULL,NULL,'STD MOLTI'",
                "00003");
            doc("4,'2025-03-10','00005','C1','P2','ECO',0,10,NULL,NULL,10,NULL,0,1,NULL,0,NULL,'STD UNO'", "00004");
        }
        ApriContesto();
    }

    void impostazione(const QString &nome, const QString &valore)
    {
        ASSERT_TRUE(dm->TabX()->SettaValoreTabX(nome, valore, false));
    }

    std::unique_ptr<FinestraFatture> apri(int tipo, const QString &professionista = {})
    {
        auto f = std::make_unique<FinestraFatture>(contesto->CellaDataModule, tipo, professionista);
        f->show();
        return f;
    }
    static void attendi(std::initializer_list<QTimer *> timer)
    {
        for (QTimer *t : timer)
            EXPECT_TRUE(FaiScattareFinoAllaQuiete(t));
    }
    static void vaiA(FinestraFatture &f, const QString &id)
    {
        f.Posiziona(id);
        ASSERT_EQ(f.Frame1->EditID->text(), id);
    }
    // What a selection finds, in identifier order.
    static QStringList trovati(FinestraFatture &f)
    {
        f.Ricerche->ButtonAttivaSel->click();
        QStringList l = f.Id();
        std::sort(l.begin(), l.end());
        return l;
    }
};

// Each kind: the columns of the kind, the header shown with its client,
// professional and service decoded, the totals panel of its VAT mode, the
// number of the professional only for kind 4.
TEST_F(RicercheDocumenti, DocumentoDiOgniTipo)
{
    for (int tipo = 0; tipo < 5; ++tipo) {
        SCOPED_TRACE(tipo);
        // kind 4 lists only its professional's documents
        auto f = apri(tipo, tipo == TipoFatturaProf ? QStringLiteral("P1") : QString());
        TFrameFattureEdit1 *e = f->Frame1;
        QStringList sql;
        e->SQLSelectColonne(sql);
        EXPECT_EQ(sql.contains(Descrittore(tipo)->Testata() + ".NFTPROF,"), tipo == 4);
        EXPECT_FALSE(sql.join(' ').contains("PIANOTERAPIE"));
        EXPECT_EQ(sql.last(), "WHERE (" + Descrittore(tipo)->Testata() + ".ID IS NOT NULL)");
        EXPECT_EQ(f->Id().size(), tipo == TipoFatturaProf ? 2 : 4);
        vaiA(*f, "1");
        attendi({e->TimerCliente, e->TimerProfessionista, e->TimerPrestazione});
        EXPECT_EQ(e->EditDataDocumento->text(), "10/03/2025");
        EXPECT_EQ(e->EditNDocumento->text(), "00012");
        EXPECT_EQ(e->StaticRagSocC->text(), "ROSSI MARIO");
        EXPECT_EQ(e->StaticCittaC->text(), "SONDRIO");
        EXPECT_EQ(e->StaticPIC->text(), "P.I.: 01234567890");
        EXPECT_EQ(e->StaticCFC->text(), "C.F.: RSSMRA80A01I829X");
        EXPECT_EQ(e->StaticTitoloP->text(), "Dott.");
        EXPECT_EQ(e->StaticRagSocP->text(), "VERDI ANNA");
        EXPECT_EQ(e->StaticSpecialitaP->text(), "Cardiologia");
        EXPECT_EQ(e->StaticDescrPrestaz1->text(), "Visita");
        EXPECT_EQ(e->StaticDescrPrestaz2->text(), "cardiologica");
        // amounts with thousands and two decimals, in the frame and in the grid
        EXPECT_FALSE(e->PanelT1->isHidden());
        EXPECT_TRUE(e->PanelT0->isHidden());
        EXPECT_EQ(e->EditTotImportiT1->text(), "1.234,50");
        EXPECT_EQ(e->EditTotaleFatturaT1->text(), "1.508,09");
        const int c = f->Griglia->Modello()->ColonnaPerNome("TOTALEIMPORTI");
        EXPECT_EQ(f->Griglia->Modello()->data(f->Griglia->Modello()->index(f->Griglia->currentIndex().row(), c)),
                  "1.234,50");
        EXPECT_EQ(e->EditNFTProf->isHidden(), tipo != 4);
        if (tipo == 4) {
            EXPECT_EQ(e->EditNFTProf->text(), "00001");
        }
        EXPECT_EQ(e->GruppoPagamento->checkedId(), 3);

        if (tipo == TipoFatturaProf)
            continue; // the other professional's documents are not listed
        // the next document: the decodings follow, the service of the other price list
        vaiA(*f, "2");
        EXPECT_TRUE(e->StaticRagSocC->text().isEmpty());
        attendi({e->TimerCliente, e->TimerProfessionista, e->TimerPrestazione});
        EXPECT_EQ(e->StaticRagSocC->text(), QString::fromUtf8("D´ANGELO LUCIA"));
        EXPECT_EQ(e->StaticRagSocP->text(), "NERI LUCA");
        EXPECT_EQ(e->StaticDescrPrestaz1->text(), "Ecografia");
        EXPECT_FALSE(e->PanelT2->isHidden());
        EXPECT_TRUE(e->PanelT1->isHidden());
    }
}

// Without the accounting link the payment, posted and printed flags and the
// due dates never show; with it only ordinary documents show them, the due
// dates for occupational medicine in place of the payment.
TEST_F(RicercheDocumenti, VisibilitaContabilita)
{
    auto f = apri(0);
    TFrameFattureEdit1 *e = f->Frame1;
    vaiA(*f, "1");
    EXPECT_TRUE(e->RadioPagamento->isHidden());
    EXPECT_TRUE(e->CheckContabilizzato->isHidden());
    ASSERT_TRUE(dm->TabX()->SetV(ChiaveContesto::AttivaContabilita, "Si"));
    struct Caso {
        const char *id;
        bool pagamento, scadenze, flag;
    };
    vaiA(*f, "2");
    for (const Caso &c : {Caso{"1", true, false, true}, Caso{"2", false, false, false}, Caso{"3", false, true, true},
                          Caso{"1", true, false, true}}) {
        SCOPED_TRACE(c.id);
        vaiA(*f, c.id);
        EXPECT_EQ(!e->RadioPagamento->isHidden(), c.pagamento);
        EXPECT_EQ(!e->ButtonScadenze->isHidden(), c.scadenze);
        EXPECT_EQ(!e->CheckStampato->isHidden(), c.flag);
        EXPECT_EQ(!e->CheckContabilizzato->isHidden(), c.flag);
    }
    // the same document reopened as an internal one: the flags follow
    inst.SQLArchivio("UPDATE FATTURE SET TIPOFATT='INT UNO' WHERE ID=1");
    Propria(dm->TabX()->IBTransaction1())->Commit();
    f->Riapri();
    vaiA(*f, "1");
    EXPECT_TRUE(e->RadioPagamento->isHidden());
    EXPECT_TRUE(e->CheckStampato->isHidden());
}

// Settings: consent, collection references, classifications with their
// captions (a code no longer in its table shows nothing), therapy plans for
// kind 0 only, the basic-mode panel for kind 1, the estimates' caption.
TEST_F(RicercheDocumenti, Impostazioni)
{
    {
        auto f = apri(0);
        EXPECT_TRUE(f->Frame1->RadioConsenso730->isHidden());
        EXPECT_TRUE(f->Frame1->EditClassFT[0]->isHidden());
        vaiA(*f, "1");
        EXPECT_TRUE(f->Frame1->PanelRifIncasso->isHidden());
    }
    impostazione("AbilitaConsenso730", "1");
    impostazione("AbilitaRifIncasso", "1");
    impostazione("ClassFT1Fatture", "1");
    impostazione("TitoloClassFT1", "Reparto");
    impostazione("ClassFT2PreFatt", "1");
    impostazione("CollegamentoFtTerapie", "1");
    impostazione("ModalitaOpBasic", "1");
    impostazione("PrefatturePreventivi", "1");
    auto f = apri(0);
    TFrameFattureEdit1 *e = f->Frame1;
    EXPECT_FALSE(e->RadioConsenso730->isHidden());
    EXPECT_EQ(e->ButtonClassFT[0]->text(), "Reparto");
    EXPECT_FALSE(e->StaticClassFT[0]->isHidden());
    EXPECT_TRUE(e->StaticClassFT[1]->isHidden());
    EXPECT_TRUE(e->PanelModalitaOpBasic->isHidden());
    QStringList sql;
    e->SQLSelectColonne(sql);
    EXPECT_TRUE(sql.contains(",FATTURE.PIANOTERAPIE"));
    EXPECT_TRUE(sql.contains(",FATTURE.CLASSFT1"));
    EXPECT_FALSE(sql.contains(",FATTURE.CLASSFT2"));
    vaiA(*f, "1");
    EXPECT_EQ(e->GruppoConsenso730->checkedId(), 1);
    EXPECT_FALSE(e->PanelRifIncasso->isHidden());
    EXPECT_EQ(e->StaticRifIncasso->text(), "Bonifico bancario");
    EXPECT_EQ(e->StaticClassFT[0]->text(), "Ambulatorio");
    vaiA(*f, "2");
    EXPECT_EQ(e->GruppoConsenso730->checkedId(), 2);
    EXPECT_TRUE(e->PanelRifIncasso->isHidden());
    EXPECT_EQ(e->StaticClassFT[0]->text(), "");
    vaiA(*f, "3");
    EXPECT_FALSE(e->PanelRifIncasso->isHidden());
    EXPECT_EQ(e->StaticRifIncasso->text(), "");
    EXPECT_EQ(e->GruppoConsenso730->checkedId(), -1);

    auto p = apri(1);
    EXPECT_FALSE(p->Frame1->PanelModalitaOpBasic->isHidden());
    EXPECT_FALSE(p->Frame1->ButtonMappaDentale->isHidden());
    EXPECT_EQ(p->Frame1->LabelTipoFatt->text(), "Tipo prev.");
    EXPECT_FALSE(p->Frame1->StaticClassFT[1]->isHidden());
    QStringList sqlP;
    p->Frame1->SQLSelectColonne(sqlP);
    EXPECT_TRUE(sqlP.contains(",PREFATT.STATODOCUMENTO"));
    EXPECT_FALSE(sqlP.join(' ').contains("PIANOTERAPIE"));
    auto l2 = apri(2);
    EXPECT_TRUE(l2->Frame1->PanelModalitaOpBasic->isHidden());
}

// The two registries, read only, on the current document's codes; the
// warnings on an empty list, a document without codes and a code gone.
TEST_F(RicercheDocumenti, ConsultaRegistri)
{
    inst.SQLArchivio("UPDATE FATTURE SET CODICECLIENTE=NULL, CODICEPROFESSIONISTA=NULL WHERE ID=4");
    inst.SQLArchivio("UPDATE FATTURE SET CODICECLIENTE='GONE', CODICEPROFESSIONISTA='NONE' WHERE ID=3");
    Propria(dm->TabX()->IBTransaction1())->Commit();
    auto f = apri(0);
    TFrameFattureEdit1 *e = f->Frame1;
    vaiA(*f, "1");
    copione->Modale("ClientiForm", [](QDialog *d) {
        EXPECT_FALSE(d->findChild<QPushButton *>("ButtonNuovo")->isEnabled());
        return int(mrCancel);
    });
    e->ButtonConsultaCliente->click();
    copione->Modale("ProfessForm", [](QDialog *d) {
        EXPECT_FALSE(d->findChild<QPushButton *>("ButtonEdit")->isEnabled());
        EXPECT_EQ(d->findChild<QLineEdit *>("EditRagSoc1")->text(), "VERDI ANNA");
        return int(mrCancel);
    });
    e->ButtonConsultaProfessionista->click();
    VerificaCopione();

    vaiA(*f, "4");
    copione->Messaggio("Nessun cliente specificato. Per inserire un cliente premere Edit")
        .Messaggio("Nessun professionista specificato. Per inserire un professionista premere Edit");
    e->ButtonConsultaCliente->click();
    e->ButtonConsultaProfessionista->click();
    VerificaCopione();

    vaiA(*f, "3");
    copione->Messaggio("Attenzione: codice cliente inesistente")
        .Messaggio("Attenzione: codice professionista inesistente");
    e->ButtonConsultaCliente->click();
    e->ButtonConsultaProfessionista->click();
    VerificaCopione();

    // an empty list
    f->Pagina(1);
    f->Ricerche->EditNDocumento->setText("NESSUNO");
    EXPECT_TRUE(trovati(*f).isEmpty());
    f->Pagina(0);
    copione->Messaggio("Nessun record selezionato").Messaggio("Nessun record selezionato");
    e->ButtonConsultaCliente->click();
    e->ButtonConsultaProfessionista->click();
}

// Each criterion alone and together, typed as a user would; the description;
// Enter runs the selection; Annulla Selez. empties the criteria.
TEST_F(RicercheDocumenti, Criteri)
{
    auto f = apri(0);
    TFrameFattureRicerche *r = f->Ricerche;
    f->Frame1->ButtonRicerche->click();
    ASSERT_EQ(f->PaginaMostrata(), 1);
    struct Caso {
        const char *data, *numero, *cliente, *nome, *prof, *prest;
        QStringList attesi;
        const char *descrizione;
    };
    const Caso casi[] = {
        {"100325", "", "", "", "", "", {"1", "4"}, "DATAFATTURA=10/03/2025;"},
        {"", "12", "", "", "", "", {"1", "2", "3"}, "UPPER(NFATTURA) LIKE %12%;"},
        {"", "a", "", "", "", "", {"2"}, "UPPER(NFATTURA) LIKE %A%;"},
        {"", "", "c", "", "", "", {"1", "2", "4"}, "UPPER(CODICECLIENTE) LIKE %C%;"},
        {"", "", "", "rossi", "", "", {"1", "4"}, "UPPER(RAGSOC) LIKE %ROSSI%;"},
        {"", "", "", "d'angelo", "", "", {"2"}, "UPPER(RAGSOC) LIKE %D'ANGELO%;"},
        {"", "", "", "", "p1", "", {"1", "3"}, "UPPER(CODICEPROFESSIONISTA) LIKE %P1%;"},
        {"", "", "", "", "", "eco", {"2", "4"}, "UPPER(CODICEPRESTAZIONE) LIKE %ECO%;"},
        {"100325",
         "",
         "C1",
         "",
         "P2",
         "",
         {"4"},
         "DATAFATTURA=10/03/2025;UPPER(CODICECLIENTE) LIKE %C1%;UPPER(CODICEPROFESSIONISTA) LIKE %P2%;"},
        {"310225", "0", "", "", "", "", {"1", "2", "3", "4"}, "UPPER(NFATTURA) LIKE %0%;"},
        {"", "' OR '1'='1", "", "", "", "", {}, "UPPER(NFATTURA) LIKE %' OR '1'='1%;"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.numero) + c.nome + c.data);
        r->ButtonAnnullaSel->click();
        QTest::keyClicks(r->EditDataDocumento, c.data);
        QTest::keyClicks(r->EditNDocumento, c.numero);
        QTest::keyClicks(r->EditCodiceCliente, c.cliente);
        QTest::keyClicks(r->MemoRagSocC, c.nome);
        r->EditCodiceProfessionista->setText(c.prof);
        r->EditCodicePrestazione->setText(c.prest);
        EXPECT_EQ(trovati(*f), c.attesi);
        EXPECT_EQ(f->Selezione->text(), QString::fromUtf8(c.descrizione));
    }
    // Enter in a criterion runs the selection
    r->ButtonAnnullaSel->click();
    EXPECT_EQ(f->Id().size(), 4);
    EXPECT_TRUE(r->EditNDocumento->text().isEmpty());
    EXPECT_TRUE(r->MemoRagSocC->toPlainText().isEmpty());
    QTest::keyClicks(r->MemoRagSocC, "bianchi");
    QTest::keyClick(r->MemoRagSocC, Qt::Key_Return);
    EXPECT_EQ(r->MemoRagSocC->toPlainText(), "bianchi");
    EXPECT_EQ(f->Id(), QStringList{"3"});
    // the current document beside the criteria
    attendi({r->TimerCodiceCliente2, r->TimerCodiceProfessionista2});
    EXPECT_EQ(r->EditNDocumento2->text(), "01200INT01");
    EXPECT_EQ(r->StaticRagSocC2->text(), "BIANCHI PIA");
    EXPECT_EQ(r->StaticRagSocP2->text(), "VERDI ANNA");
    // Ritorna: on an empty answer its warning, otherwise the browse page on the document
    r->EditNDocumento->setText("ZZZ");
    r->ButtonAttivaSel->click();
    copione->Messaggio("Nessun record trovato");
    r->ButtonRitorna->click();
    VerificaCopione();
    EXPECT_EQ(f->PaginaMostrata(), 1);
    r->ButtonChiudi->click();
    EXPECT_EQ(f->PaginaMostrata(), 0);
    EXPECT_EQ(f->Id().size(), 4);
}

// A client and a professional registered after the context's snapshot began
// (by a registry opened from the document, in a transaction of its own) are
// decoded on the browse page and beside the criteria, and a classification
// added meanwhile is in the browse page's list.
TEST_F(RicercheDocumenti, RegistratiUnMomentoPrima)
{
    impostazione("ClassFT1Fatture", "1");
    dm->TabX()->IBTransaction1()->Assicura();
    for (const char *s : {"INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C9', 'GIALLI EVA')",
                          "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P9', 'ROSA LIA')",
                          "INSERT INTO CLASSFT1 (ID, CODICE, DESCRIZIONE) VALUES (2, 'SCU', 'Scuole')",
                          "UPDATE FATTURE SET CODICECLIENTE='C9', CODICEPROFESSIONISTA='P9' WHERE ID=4"})
        inst.SQLArchivio(QString::fromUtf8(s));
    auto f = apri(0);
    EXPECT_GE(f->Frame1->ComboClassFTCodice[0]->findText("SCU"), 0);
    vaiA(*f, "4");
    attendi({f->Frame1->TimerCliente, f->Frame1->TimerProfessionista});
    EXPECT_EQ(f->Frame1->StaticRagSocC->text(), "GIALLI EVA");
    EXPECT_EQ(f->Frame1->StaticRagSocP->text(), "ROSA LIA");
    TFrameFattureRicerche *r = f->Ricerche;
    f->Frame1->ButtonRicerche->click();
    attendi({r->TimerCodiceCliente2, r->TimerCodiceProfessionista2});
    EXPECT_EQ(r->StaticRagSocC2->text(), "GIALLI EVA");
    EXPECT_EQ(r->StaticRagSocP2->text(), "ROSA LIA");
}

// Kind 4: only the window's professional, who cannot be changed and comes
// back when the selection is cancelled; an apostrophe in his code is bound too.
TEST_F(RicercheDocumenti, ProfessionistaTipo4)
{
    auto f = apri(4, "P1");
    TFrameFattureRicerche *r = f->Ricerche;
    EXPECT_EQ(f->Id(), (QStringList{"1", "3"}));
    EXPECT_EQ(r->EditCodiceProfessionista->text(), "P1");
    EXPECT_TRUE(r->EditCodiceProfessionista->isReadOnly());
    EXPECT_EQ(r->ButtonCodiceProfessionista->text(), "Profess.");
    f->Pagina(1);
    EXPECT_FALSE(r->ButtonCodiceProfessionista->isEnabled());
    r->ButtonCodiceProfessionista->setEnabled(true);
    r->ButtonCodiceProfessionista->click(); // no look-up: nothing happens
    r->EditCodiceCliente->setText("C1");
    EXPECT_EQ(trovati(*f), QStringList{"1"});
    r->ButtonAnnullaSel->click();
    EXPECT_EQ(r->EditCodiceProfessionista->text(), "P1");
    EXPECT_TRUE(r->EditCodiceCliente->text().isEmpty());
    EXPECT_EQ(f->Id(), (QStringList{"1", "3"}));

    auto altro = apri(4, "P1' OR '1'='1");
    EXPECT_TRUE(altro->Id().isEmpty());
}

// The fixed client: the selection active on him from the start, his code
// kept by Annulla Selez., no look-up; Ritorna shown for kind 1.
TEST_F(RicercheDocumenti, ClienteFisso)
{
    auto f = apri(1);
    f->ImpostaClienteDaBrimo("C1");
    TFrameFattureRicerche *r = f->Ricerche;
    EXPECT_FALSE(f->Frame1->ButtonRitornaBrimo->isHidden());
    EXPECT_FALSE(r->EditCodiceCliente->isEnabled());
    QStringList l = f->Id();
    std::sort(l.begin(), l.end());
    EXPECT_EQ(l, (QStringList{"1", "4"}));
    f->Pagina(1);
    QTest::keyClicks(r->EditNDocumento, "5");
    EXPECT_EQ(trovati(*f), QStringList{"4"});
    r->ButtonAnnullaSel->click();
    EXPECT_EQ(r->EditCodiceCliente->text(), "C1");
    EXPECT_TRUE(r->EditNDocumento->text().isEmpty());
    l = f->Id();
    std::sort(l.begin(), l.end());
    EXPECT_EQ(l, (QStringList{"1", "4"}));
    EXPECT_EQ(f->Selezione->text(), "UPPER(CODICECLIENTE) LIKE %C1%;");
    // the client look-up is not offered
    r->ButtonCodiceCliente->click();
    EXPECT_EQ(r->EditCodiceCliente->text(), "C1");
}

// The service look-up wants a professional first; the criteria decode the
// typed professional and service.
TEST_F(RicercheDocumenti, PrestazioneSenzaProfessionista)
{
    auto f = apri(0);
    TFrameFattureRicerche *r = f->Ricerche;
    f->Pagina(1);
    copione->Messaggio("E' necessario specificare prima il professionista");
    r->ButtonCodicePrestazione->click();
    VerificaCopione();
    QTest::keyClicks(r->EditCodiceProfessionista, "P1");
    QTest::keyClicks(r->EditCodicePrestazione, "VIS");
    attendi({r->TimerCodiceProfessionista, r->TimerCodicePrestazione});
    EXPECT_EQ(r->StaticRagSocP->text(), "VERDI ANNA");
    EXPECT_EQ(r->StaticDescrPrestaz1->text(), "Visita");
}

} // namespace
