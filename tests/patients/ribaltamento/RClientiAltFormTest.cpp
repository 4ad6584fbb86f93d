// The search over both company archives, driven as the operator does: the
// two modes, the name search with its timer, Ritorna in each archive with the
// copy's check, the mode button and the opener the agenda calls.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "DueDitte.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RegistroClienti.h"
#include "foundation/TabXForm.h"
#include "patients/DataModuleClienti.h"
#include "patients/RClientiAltForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class RicercaDueDitte : public DueDitte {
protected:
    void SetUp() override
    {
        DueDitte::SetUp();
        Cliente(false, "'0000001', 'ROSSI MARIO', '1970-05-12', 'VICENZA'");
        Cliente(false, "'0000002', 'D´ANGELO LUCA', NULL, 'SCHIO'");
        Cliente(false, "'0000003', 'BIANCHI ADA', NULL, NULL");
        inst.SQLArchivio("UPDATE CLIENTI SET TELAB='0444 1', INDIRIZZO='VIA ROMA 1' WHERE CODICE='0000001'");
        Cliente(true, "'0000001', 'VERDI PIA', '1980-01-02', 'PADOVA'");
        Cliente(true, "'0000002', 'D´ANGELO ANNA', NULL, 'ESTE'");
        Cliente(true, "'0000003', 'NERI UGO', NULL, NULL");
    }
    std::unique_ptr<TRClientiAltForm> Finestra()
    {
        auto f = std::make_unique<TRClientiAltForm>(nullptr, contesto->CellaDataModule);
        f->show();
        // entering a grid needs the focus, which only an active window gives
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        return f;
    }
    static int tag(QWidget *w) { return w->property("Tag").toInt(); }
    // A click on a row of a grid, as the mouse does it: the grid takes the focus.
    static void clic(QTableView *g, int riga)
    {
        const QRect r = g->visualRect(g->model()->index(riga, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Typing a name: the lists follow once the timer runs out, not before.
    static void digita(TRClientiAltForm *f, const QString &testo)
    {
        f->EditNominativo->clear();
        QTest::keyClicks(f->EditNominativo, testo);
        ASSERT_TRUE(f->TimerNominativo->isActive());
        EXPECT_EQ(f->TimerNominativo->interval(), 400);
        ASSERT_TRUE(FaiScattareFinoAllaQuiete(f->TimerNominativo));
    }
    QString modalita()
    {
        return LeggiValore(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='ModalitaRicercaClienti'").toString();
    }
};

TEST_F(RicercaDueDitte, ModalitaMultipla)
{
    Imposta("ModalitaRicercaClienti", "M");
    Imposta("TitoloCliCorr", "SEDE");
    Imposta("TitoloCliAlt", "FILIALE");
    Apri();
    auto f = Finestra();
    EXPECT_EQ(f->windowTitle(), "Ricerche Clienti con alternativi - Ditta: " + dm->TabX()->Ditta());
    EXPECT_EQ(f->LabelCorrenti->text(), "SEDE");
    EXPECT_EQ(f->LabelAlternativi->text(), "FILIALE");
    EXPECT_EQ(f->ButtonModalitaRicerca->text(), "Ric. Sing.");
    EXPECT_TRUE(f->PanelNominativo->isVisible());
    EXPECT_FALSE(f->PanelFiltro->isVisible());
    EXPECT_TRUE(f->GridCliAlt->isVisible());
    EXPECT_TRUE(f->PanelDecodificaCorrenti->isVisible());
    EXPECT_FALSE(f->PanelDecodificaAlternativi->isVisible());
    EXPECT_EQ(tag(f->PanelDecodificaCorrenti), 1);
    EXPECT_EQ(tag(f->PanelDecodificaAlternativi), 0);
    EXPECT_EQ(f->ModelloCliCorr->rowCount(), 3);
    EXPECT_EQ(f->ModelloCliAlt->rowCount(), 3);
    // the current client decoded under its grid
    const struct {
        const char *nome, *testo;
    } decodifica[] = {{"LabelDecodificaRAGSOC0", "ROSSI MARIO"},
                      {"LabelDecodificaTELAB0", "0444 1"},
                      {"LabelDecodificaDATANASCITA0", "12/05/1970"},
                      {"LabelDecodificaINDIRIZZO0", "VIA ROMA 1"},
                      {"LabelDecodificaCITTA0", "VICENZA"}};
    for (const auto &d : decodifica)
        EXPECT_EQ(f->findChild<QLabel *>(d.nome)->text(), QString::fromUtf8(d.testo)) << d.nome;

    // a typed apostrophe finds the stored accent, in both archives
    digita(f.get(), "d'an");
    ASSERT_EQ(f->ModelloCliCorr->rowCount(), 1);
    ASSERT_EQ(f->ModelloCliAlt->rowCount(), 1);
    EXPECT_EQ(f->findChild<QLabel *>("LabelDecodificaRAGSOC0")->text(), "D´ANGELO LUCA");
    EXPECT_EQ(f->findChild<QLabel *>("LabelDecodificaRAGSOC1")->text(), "D´ANGELO ANNA");

    // entering the alternative list marks it
    clic(f->GridCliAlt, 0);
    EXPECT_EQ(tag(f->PanelDecodificaCorrenti), 0);
    EXPECT_EQ(tag(f->PanelDecodificaAlternativi), 1);
    EXPECT_TRUE(f->PanelDecodificaAlternativi->isVisible());
    EXPECT_FALSE(f->PanelDecodificaCorrenti->isVisible());
    EXPECT_EQ(f->PanelDecodificaAlternativi->palette().color(QPalette::Window), QColor(Qt::yellow));

    // Ritorna asks the copy's check: No keeps the window, Yes chooses
    const QString domanda =
        "Confermare il ribaltamento del paziente selezionato dagli archivi FILIALE agli archivi SEDE?";
    copione->Messaggio(domanda, mrNo);
    f->ButtonRitorna->click();
    VerificaCopione();
    EXPECT_TRUE(f->isVisible());
    copione->Messaggio(domanda, mrYes);
    f->ButtonRitorna->click();
    VerificaCopione();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), int(mrOk));
    EXPECT_EQ(f->ArchivioScelto(), TRClientiAltForm::Alternativo);
    EXPECT_EQ(f->CodiceScelto(), "0000002");
    // a check copies nothing
    EXPECT_EQ(conta("SELECT * FROM CLIENTI"), 3);
}

TEST_F(RicercaDueDitte, RitornaSenzaClientiAlternativiENellArchivioCorrente)
{
    Imposta("ModalitaRicercaClienti", "M");
    Apri();
    auto f = Finestra();
    digita(f.get(), "rossi");
    EXPECT_EQ(f->ModelloCliCorr->rowCount(), 1);
    EXPECT_EQ(f->ModelloCliAlt->rowCount(), 0);
    f->GridCliAlt->setFocus();
    EXPECT_EQ(tag(f->PanelDecodificaAlternativi), 1);
    // an empty list has no client to give: no question, the window stays
    f->ButtonRitorna->click();
    EXPECT_TRUE(f->isVisible());

    // back in the current list: chosen without a question
    digita(f.get(), "");
    clic(f->GridCliCorr, 2);
    EXPECT_EQ(tag(f->PanelDecodificaCorrenti), 1);
    EXPECT_EQ(f->findChild<QLabel *>("LabelDecodificaRAGSOC0")->text(), "ROSSI MARIO");
    f->ButtonRitorna->click();
    EXPECT_EQ(f->result(), int(mrOk));
    EXPECT_EQ(f->ArchivioScelto(), TRClientiAltForm::Corrente);
    EXPECT_EQ(f->CodiceScelto(), "0000001");
}

TEST_F(RicercaDueDitte, ModalitaSingola)
{
    Apri();
    auto f = Finestra();
    EXPECT_EQ(f->ButtonModalitaRicerca->text(), "Ric. Mult.");
    EXPECT_FALSE(f->PanelNominativo->isVisible());
    EXPECT_TRUE(f->PanelFiltro->isVisible());
    EXPECT_FALSE(f->GridCliAlt->isVisible());
    EXPECT_FALSE(f->LabelAlternativi->isVisible());
    EXPECT_FALSE(f->PanelDecodificaCorrenti->isVisible());
    EXPECT_FALSE(f->PanelDecodificaAlternativi->isVisible());
    EXPECT_EQ(tag(f->PanelDecodificaCorrenti), 1);
    // the current list takes the whole width
    EXPECT_GT(f->GridCliCorr->width(), f->width() * 3 / 4);
    EXPECT_EQ(f->EditCodice->text(), "0000001");
    EXPECT_EQ(f->EditRagSoc->text(), "ROSSI MARIO");
    EXPECT_FALSE(f->MarcatoreCodice->isVisible());

    copione->Input("Inserisci il codice cliente:", "2");
    f->ButtonCodice->click();
    VerificaCopione();
    ASSERT_EQ(f->ModelloCliCorr->rowCount(), 1);
    EXPECT_EQ(f->EditCodice->text(), "0000002");
    EXPECT_TRUE(f->MarcatoreCodice->isVisible());
    EXPECT_FALSE(f->MarcatoreRagSoc->isVisible());

    // cancelled: nothing changes
    copione->Input("Inserisci la ragione sociale:", "rossi", false);
    f->ButtonRagSoc->click();
    VerificaCopione();
    EXPECT_EQ(f->ModelloCliCorr->rowCount(), 1);
    EXPECT_TRUE(f->MarcatoreCodice->isVisible());

    copione->Input("Inserisci la ragione sociale:", "a");
    f->ButtonRagSoc->click();
    VerificaCopione();
    // by name: BIANCHI ADA, D´ANGELO LUCA, ROSSI MARIO
    ASSERT_EQ(f->ModelloCliCorr->rowCount(), 3);
    EXPECT_EQ(f->EditRagSoc->text(), "BIANCHI ADA");
    EXPECT_TRUE(f->MarcatoreRagSoc->isVisible());
    EXPECT_FALSE(f->MarcatoreCodice->isVisible());
    clic(f->GridCliCorr, 1);
    EXPECT_EQ(f->EditRagSoc->text(), "D´ANGELO LUCA");
    f->ButtonRitorna->click();
    EXPECT_EQ(f->result(), int(mrOk));
    EXPECT_EQ(f->ArchivioScelto(), TRClientiAltForm::Corrente);
    EXPECT_EQ(f->CodiceScelto(), "0000002");
}

TEST_F(RicercaDueDitte, IlPulsanteDiModalitaCambiaLImpostazione)
{
    Imposta("ModalitaRicercaClienti", "S");
    Apri();
    auto f = Finestra();
    EXPECT_FALSE(f->Multipla());
    f->ButtonModalitaRicerca->click();
    EXPECT_EQ(modalita(), "M");
    EXPECT_TRUE(f->Multipla());
    EXPECT_EQ(f->ButtonModalitaRicerca->text(), "Ric. Sing.");
    EXPECT_TRUE(f->GridCliAlt->isVisible());
    EXPECT_EQ(f->ModelloCliAlt->rowCount(), 3);
    f->ButtonModalitaRicerca->click();
    EXPECT_EQ(modalita(), "S");
    EXPECT_FALSE(f->GridCliAlt->isVisible());
    EXPECT_EQ(f->ButtonModalitaRicerca->text(), "Ric. Mult.");
    f->ButtonChiudi->click();
    EXPECT_EQ(f->result(), int(mrCancel));
}

// The opener the agenda calls, installed when the library loads: a client of
// the alternative archive comes back with its archive, then the caller copies it.
TEST_F(RicercaDueDitte, LApertoreDellAgenda)
{
    ASSERT_TRUE(RicercaClientiAlt());
    Imposta("ModalitaRicercaClienti", "M");
    Apri();
    copione->Modale("RClientiAltForm", [](QDialog *d) {
        auto *f = qobject_cast<TRClientiAltForm *>(d);
        d->show();
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        clic(f->GridCliAlt, 1);
        f->ButtonRitorna->click();
        return d->result();
    });
    copione->Messaggio(
        "Confermare il ribaltamento del paziente selezionato dagli archivi alternativi agli archivi correnti?", mrYes);
    SceltaClientiAlt scelta;
    ASSERT_TRUE(RicercaClientiAlt()(nullptr, contesto->CellaDataModule, scelta));
    EXPECT_EQ(scelta.archivio, SceltaClientiAlt::Alternativo);
    EXPECT_EQ(scelta.codice, "0000002");
    QString nuovo;
    ASSERT_TRUE(MostraEsito(Clienti(dm).RibaltamentoPazienteDaDittaAlt(scelta.codice, nuovo)));
    EXPECT_EQ(nuovo, "0000004");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000004'").toString(),
              "D´ANGELO ANNA");

    // Chiudi chooses nothing
    copione->Modale("RClientiAltForm", [](QDialog *d) {
        d->show();
        qobject_cast<TRClientiAltForm *>(d)->ButtonChiudi->click();
        return d->result();
    });
    EXPECT_FALSE(RicercaClientiAlt()(nullptr, contesto->CellaDataModule, scelta));
}

} // namespace
