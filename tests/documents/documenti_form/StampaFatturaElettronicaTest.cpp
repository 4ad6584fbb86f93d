// "&Visualizza" of the document window with the electronic invoice asked for:
// the document, whose progressive is drawn and stored during the print, ends
// printed and numbered once, print after print.
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Collegamento.h"
#include "Installazione.h"
#include "Parti.h"
#include "ProprietarioContesto.h"
#include "document_data/TipiDocumento.h"
#include "document_output/StFattureForm.h"
#include "documents/FattureForm.h"
#include "documents/FrameFattureEdit1.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class StampaFatturaElettronica : public ConContesto {
protected:
    std::unique_ptr<TFattureForm> f;
    std::unique_ptr<Sostituto> plevon;
    QString contabilita, base;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(inst.host + "CONTAB"));
        base = inst.host + "FTE";
        ASSERT_TRUE(QDir().mkpath(base));
        contabilita = inst.ArchivioContabilita();
        inst.Parametro(1, "Attiva contabilità", "Si");
        inst.Parametro(1, "Directory contabilità", QString(inst.host + "CONTAB/").replace('/', '\\'));
        inst.Parametro(1, "Standard Contabilità", "FB");
        int codice = 1;
        for (const auto &[nome, valore] :
             {std::pair<QString, QString>{"FTE_Percorso", QString(base).replace('/', '\\')},
              {"FTE_CFCedente", "01234567890"}})
            SQLSuFile(contabilita, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (?, ?, ?)",
                      {{codice++, nome, valore}});
        for (const char *s : {
                 "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (900, 'FTE_GenFTElettronica', '1', 1)",
                 "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (901, 'GeneraFTElettronicaFatture', '1', 1)",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CF) VALUES ('C1', 'ROSSI MARIO', 'RSSMRA80A01L840X')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA, TOTALEIMPORTI, "
                 "TOTALEFATTURA) VALUES (1, '2025-03-10', '00001', 'C1', 'STD UNO', 0, 50, 50)",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO) "
                 "VALUES (1, 1, 1, 'Visita', 50, 50)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        plevon = std::make_unique<Sostituto>(inst, "libPlevon.so");
        ApriContesto();
        ASSERT_TRUE(dm->VerificaCollContabilita());
        f.reset(TFattureForm::CreatePerProfessionista(nullptr, contesto->CellaDataModule, TipoFattura, {}));
        f->show();
        ASSERT_TRUE(f->Posiziona("1"));
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }
    QString valore(const QString &sql) { return LeggiValore(inst.archivio, sql).toString(); }
    // "&Visualizza", then "&Anteprima" in the print form with its e-invoice
    // box as it opens; avviso: the warning the preview shows on the way.
    void visualizzaEAnteprima(const QString &avviso = {})
    {
        bool spuntata = false;
        copione->Modale("StFattureForm", [&](QDialog *d) {
            auto *s = static_cast<TStFattureForm *>(d);
            spuntata = s->CheckGeneraFTElettronica->isVisibleTo(s) && s->CheckGeneraFTElettronica->isChecked();
            s->ButtonAnteprima->click();
            return int(mrCancel);
        });
        if (!avviso.isEmpty())
            copione->Messaggio(avviso);
        Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonVisualizza->click();
        VerificaCopione();
        EXPECT_TRUE(spuntata);
    }
};

// The first print draws the number and marks the document printed; the
// second keeps both; nothing is drawn twice and nothing is reported.
TEST_F(StampaFatturaElettronica, StampataENumerataUnaVolta)
{
    visualizzaEAnteprima();
    EXPECT_EQ(plevon->Chiamate().size(), 1);
    EXPECT_EQ(valore("SELECT STAMPATO FROM FATTURE WHERE ID=1"), "1");
    EXPECT_EQ(valore("SELECT PROGRESSIVOFTELETTRONICA FROM FATTURE WHERE ID=1"), "1");
    EXPECT_TRUE(QDir(base + "/2025/03").exists());

    visualizzaEAnteprima();
    EXPECT_EQ(plevon->Chiamate().size(), 2);
    EXPECT_EQ(valore("SELECT STAMPATO FROM FATTURE WHERE ID=1"), "1");
    EXPECT_EQ(valore("SELECT PROGRESSIVOFTELETTRONICA FROM FATTURE WHERE ID=1"), "1");
    EXPECT_EQ(LeggiValore(contabilita, "SELECT GEN_ID(PROGRESSIVOFTELETTRONICACOUNTER, 0) FROM RDB$DATABASE").toInt(),
              1);
    EXPECT_EQ(f->IdCorrente(), "1");
}

// The generation stopped by a missing setting: its warning shown by the print
// form, and the preview goes out all the same, unnumbered.
TEST_F(StampaFatturaElettronica, AvvisoMostratoEAnteprimaComunque)
{
    SQLSuFile(contabilita, "UPDATE TABX SET TESTO='' WHERE NOME='FTE_CFCedente'");
    Propria(dm->TabX()->IBTransaction5())->Commit();
    Propria(dm->TabX()->IBTransaction5())->StartTransaction();
    visualizzaEAnteprima("Attenzione: il codice fiscale della ditta (cedente) non è configurato");
    EXPECT_EQ(plevon->Chiamate().size(), 1);
    EXPECT_EQ(valore("SELECT COALESCE(PROGRESSIVOFTELETTRONICA, 0) FROM FATTURE WHERE ID=1"), "0");
}

} // namespace
