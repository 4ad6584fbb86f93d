// The invoice print form: the request of each kind and action, the copies,
// the printed flag set only when the report library produced output, the
// tables emptied whatever ends an action, the refusals, the options.
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Documenti.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString ErroreDll = "Errore nell'accesso alla DLL Plevon";
const QString Cancellato = "Il record selezionato è stato cancellato da un altro utente";

class FormStampa : public StampaFatture {
protected:
    QVariant stampato(int t, int id)
    {
        return LeggiValore(inst.archivio,
                           QStringLiteral("SELECT STAMPATO FROM %1 WHERE ID=%2").arg(tipo(t).Testata()).arg(id));
    }
    QString attesa(const QString &progetto, const QString &titolo, const QString &modo)
    {
        return "<RVMForm><ParametroArchivio>Archivio Curavel</ParametroArchivio><NomeReport>" +
               (progetto.isEmpty() ? QString() : inst.bin + "Report/" + progetto) + "</NomeReport><TitoloStampa>" +
               titolo + "</TitoloStampa><PercorsoTemporaneo>" + inst.temp +
               "</PercorsoTemporaneo><NascondiOpzioniPrint>1</NascondiOpzioniPrint><TabellaTestate>" +
               f->TabellaTestate() + "</TabellaTestate><TabellaRighe>" + f->TabellaRighe() + "</TabellaRighe><" + modo +
               ">1</" + modo + "></RVMForm>";
    }
    QString parametro(const QString &nome)
    {
        return LeggiValore(inst.host + "user/user.fdb",
                           "SELECT VALORE FROM TABPLIMBAR WHERE UTENTE='1' AND PARAMETRO='" + nome +
                               "' ORDER BY PROGRESSIVO DESC ROWS 1")
            .toString();
    }
};

} // namespace

// The request of every kind and action, text for text; the designer marks
// nothing, the others mark the document printed; the tables are empty after.
TEST_F(FormStampa, Richieste)
{
    Sostituto plevon(inst, "libPlevon.so");
    enum {
        A = TStFattureForm::Anteprima,
        S = TStFattureForm::Stampa,
        M = TStFattureForm::StampaMultiOpz,
        E = TStFattureForm::Edita
    };
    struct Caso {
        int tipo, tipoIva;
        const char *preventivi, *basic;
        int azione;
        QString progetto, titolo, modo;
    } casi[] = {
        {TipoFattura, 0, "0", "0", A, "Fatt0.LST", "Stampa fattura", "AnteprimaDiretta"},
        {TipoFattura, 1, "0", "1", S, "Fatt1.LST", "Stampa fattura", "StampaDiretta"},
        {TipoFattura2, 2, "0", "0", M, "Fatt2.LST", "Stampa fattura linea 2", "StampaMultiOpzDiretta"},
        {TipoFattura2, 0, "0", "0", E, "Fatt0.LST", "Editazione stampa fattura linea 2", "EditaReportDiretto"},
        {TipoFattura3, 1, "0", "0", S, "Fatt1.LST", "Stampa fattura linea 3", "StampaDiretta"},
        {TipoFattura3, 0, "0", "0", E, "Fatt0.LST", "Editazione stampa fattura linea 3", "EditaReportDiretto"},
        {TipoFatturaProf, 2, "0", "0", A, "Fat0Prof.LST", "Stampa fattura professionista", "AnteprimaDiretta"},
        {TipoFatturaProf, 0, "0", "0", E, "Fat0Prof.LST", "Editazione stampa fattura professionista ",
         "EditaReportDiretto"},
        {TipoPreFattura, 1, "0", "0", A, "Fatt1.LST", "Stampa prefattura", "AnteprimaDiretta"},
        {TipoPreFattura, 0, "0", "0", E, "Fatt0.LST", "Editazione stampa prefattura", "EditaReportDiretto"},
        {TipoPreFattura, 0, "1", "0", A, "Fatt0.LST", "Stampa preventivo", "AnteprimaDiretta"},
        {TipoPreFattura, 0, "1", "0", E, "Fatt0.LST", "Editazione stampa preventivo", "EditaReportDiretto"},
        // basic mode: its one project whatever the VAT kind
        {TipoPreFattura, 2, "0", "1", M, "commt3.lst", "Stampa prefattura", "StampaMultiOpzDiretta"},
    };
    int id = 0, chiamate = 0;
    // the documents before the window's snapshot
    for (const Caso &c : casi) {
        documento(c.tipo, ++id);
        inst.SQLArchivio(
            QStringLiteral("UPDATE %1 SET TIPOIVA=%2 WHERE ID=%3").arg(tipo(c.tipo).Testata()).arg(c.tipoIva).arg(id));
        righe(c.tipo, id, 2);
    }
    ApriContesto();
    id = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.titolo.toStdString() + " " + c.modo.toStdString());
        ++id;
        impostazione("PrefatturePreventivi", c.preventivi);
        impostazione("ModalitaOpBasic", c.basic);
        apri(c.tipo, id);
        QPushButton *b[] = {f->ButtonAnteprima, f->ButtonStampa, f->ButtonStampaMultiOpz, f->ButtonEdita};
        b[c.azione]->click();
        VerificaCopione();
        ASSERT_EQ(plevon.Chiamate().size(), ++chiamate);
        EXPECT_EQ(plevon.Chiamate().last(), "ShowPlevon11UniFormDEsito|1|0|" + attesa(c.progetto, c.titolo, c.modo));
        EXPECT_EQ(stampato(c.tipo, id), c.azione == E ? QVariant() : QVariant(1));
        EXPECT_EQ(righeStampa(), 0);
        chiudi();
    }
}

// "&Stampa": one request on a shown form whatever the copies, the copies on
// a direct print, none for 0 copies, which marks nothing.
TEST_F(FormStampa, Copie)
{
    Sostituto plevon(inst, "libPlevon.so");
    documento(TipoFattura, 1);
    struct Caso {
        const char *nome, *copie;
        bool unaSola;
        int chiamate;
        QVariant stampato;
    } casi[] = {
        {"mostrata", "3", true, 1, 1},
        {"diretta", "3", false, 3, 1},
        {"non un numero", "tre", false, 1, 1},
        {"zero copie", "0", false, 0, QVariant()},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        inst.SQLUtenti("DELETE FROM TABPLIMBAR WHERE PARAMETRO='NCopieFatture'");
        inst.Parametro(1, "NCopieFatture", c.copie);
        inst.SQLArchivio("UPDATE FATTURE SET STAMPATO=NULL");
        QFile::remove(plevon.file + ".richieste");
        ApriContesto();
        apri(TipoFattura, 1);
        f->UnaSolaCopia = c.unaSola;
        f->ButtonStampaClick();
        EXPECT_EQ(plevon.Chiamate().size(), c.chiamate);
        if (c.chiamate > 1) {
            EXPECT_EQ(plevon.Chiamate().first(), plevon.Chiamate().last());
        }
        EXPECT_EQ(stampato(TipoFattura, 1), c.stampato);
        EXPECT_EQ(righeStampa(), 0);
        chiudi();
        contesto.reset();
    }
}

// The printed flag only when the library answered that output came out; a
// failing library is reported; a missing one says nothing; the tables are
// empty after each and the next action works.
TEST_F(FormStampa, StampatoSoloDopoUscita)
{
    documento(TipoFattura, 1);
    righe(TipoFattura, 1, 3);
    struct Caso {
        const char *nome, *risposta; // null: no library at all
        bool errore, stampato;
    } casi[] = {
        {"uscita", "", false, true},
        {"nessuna uscita", "!nessunauscita", false, false},
        {"errore", "!errore", true, false},
        {"eccezione", "!eccezione", true, false},
        {"libreria mancante", nullptr, false, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        inst.SQLArchivio("UPDATE FATTURE SET STAMPATO=NULL");
        std::unique_ptr<Sostituto> plevon;
        if (c.risposta) {
            plevon = std::make_unique<Sostituto>(inst, "libPlevon.so");
            plevon->Risposta(c.risposta);
        }
        apri(TipoFattura, 1);
        if (c.errore)
            copione->Messaggio(ErroreDll + ":\r\nguasto simulato");
        f->ButtonAnteprima->click();
        VerificaCopione();
        EXPECT_EQ(stampato(TipoFattura, 1), c.stampato ? QVariant(1) : QVariant());
        EXPECT_EQ(righeStampa(), 0);
        chiudi();
        contesto.reset();
        plevon.reset();
        QFile::remove(inst.host + "libPlevon.so");
    }
}

// The real report library: a preview shown marks the document printed, a
// print dialog cancelled does not.
TEST_F(FormStampa, LibreriaVera)
{
    ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
    documento(TipoFattura, 1);
    righe(TipoFattura, 1, 3);
    apri(TipoFattura, 1);
    int righeLette = -1;
    copione->Modale("StampaPlevon", [](QDialog *) { return int(QDialog::Rejected); });
    f->ButtonStampaMultiOpz->click();
    VerificaCopione();
    EXPECT_EQ(stampato(TipoFattura, 1), QVariant());
    copione->Modale("AnteprimaPlevon", [&](QDialog *) {
        righeLette = conta("SELECT * FROM " + f->TabellaRighe());
        return int(QDialog::Accepted);
    });
    f->ButtonAnteprima->click();
    VerificaCopione();
    EXPECT_EQ(righeLette, 30); // the library read the filled tables
    EXPECT_EQ(stampato(TipoFattura, 1), QVariant(1));
    EXPECT_EQ(righeStampa(), 0);
}

// Refusals: a document deleted meanwhile, a fill that fails on a setting too
// long for its column, the document held by another workstation when it is
// marked. Nothing half-written, no request after a failed fill, the tables
// empty, and the form still prints afterwards.
TEST_F(FormStampa, Guasti)
{
    Sostituto plevon(inst, "libPlevon.so");
    documento(TipoFattura, 1);
    documento(TipoFattura, 2);
    righe(TipoFattura, 1, 40);
    impostazione("IndirizzoDitta", QString(40, 'x'));
    apri(TipoFattura, 1);
    copione->Messaggio("Errore interno durante il riversamento dei dati nella tabella temporanea di stampa");
    f->ButtonStampa->click();
    VerificaCopione();
    EXPECT_TRUE(plevon.Chiamate().isEmpty());
    EXPECT_EQ(stampato(TipoFattura, 1), QVariant());
    EXPECT_EQ(righeStampa(), 0);
    EXPECT_TRUE(QFile::exists(inst.dir.path() + "/Errore.sql"));

    impostazione("IndirizzoDitta", "Via Corta 1");
    {
        LockEsterno altro(inst.archivio, "UPDATE FATTURE SET ID=ID WHERE ID=1");
        copione->MessaggioCon("Errore interno durante l'esecuzione del comando");
        f->ButtonStampa->click();
        VerificaCopione();
        EXPECT_EQ(plevon.Chiamate().size(), 1);
        EXPECT_EQ(righeStampa(), 0); // the failure emptied them too
    }
    f->ButtonStampa->click();
    EXPECT_EQ(plevon.Chiamate().size(), 2);
    EXPECT_EQ(stampato(TipoFattura, 1), QVariant(1));
    EXPECT_EQ(righeStampa(), 0);
    chiudi();

    apri(TipoFattura, 2);
    inst.SQLArchivio("DELETE FROM FATTURE WHERE ID=2");
    copione->Messaggio(Cancellato);
    f->ButtonAnteprima->click();
    VerificaCopione();
    EXPECT_EQ(plevon.Chiamate().size(), 2);
    EXPECT_EQ(righeStampa(), 0);
}

// An unknown VAT kind: the warning once, an empty project in the requests,
// the mail's too.
TEST_F(FormStampa, TipoIvaSconosciutoEMail)
{
    Sostituto plevon(inst, "libPlevon.so");
    documento(TipoFattura, 1);
    inst.SQLArchivio("UPDATE FATTURE SET TIPOIVA=7");
    ApriContesto();
    copione->Messaggio("Non riconosciuto il tipo IVA del documento");
    apri(TipoFattura, 1);
    VerificaCopione();
    EXPECT_EQ(f->ProgettoReport(), "");
    f->ButtonEdita->click();
    ASSERT_EQ(plevon.Chiamate().size(), 1);
    EXPECT_EQ(plevon.Richiesta(0), attesa("", "Editazione stampa fattura", "EditaReportDiretto"));
    // the mail goes to the library; sent, the document counts as printed
    f->ButtonMailConPdf->click();
    VerificaCopione();
    ASSERT_EQ(plevon.Chiamate().size(), 2);
    EXPECT_TRUE(plevon.Richiesta(1).contains("<MailConPDFDiretta>1</MailConPDFDiretta>"));
    EXPECT_EQ(stampato(TipoFattura, 1), QVariant(1));
}

// The options read at opening (rows per page kept within 1-99, 30 for a
// text), stored on close only; a direct print stores nothing. The e-invoice
// check shows only with the user's setting.
TEST_F(FormStampa, Opzioni)
{
    documento(TipoFattura2, 1);
    struct Caso {
        const char *righe;
        int atteso;
    } casi[] = {{"0", 1}, {"150", 99}, {"abc", 30}, {"", 30}, {"45", 45}}; // "": none
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.righe);
        inst.SQLUtenti("DELETE FROM TABPLIMBAR WHERE PARAMETRO='MaxRigheFatture2'");
        if (*c.righe)
            inst.Parametro(1, "MaxRigheFatture2", c.righe);
        ApriContesto();
        apri(TipoFattura2, 1);
        EXPECT_EQ(f->EditRighePerPag->value(), c.atteso);
        EXPECT_FALSE(f->CheckDatiDitta->isChecked());
        EXPECT_FALSE(f->CheckGeneraFTElettronica->isVisibleTo(f.get()));
        chiudi();
        contesto.reset();
    }

    // a direct print stores nothing
    Sostituto plevon(inst, "libPlevon.so");
    inst.Parametro(1, "Stampa fatture 2 con cornici", "Si");
    impostazione("FTE_GenFTElettronica", "1", true);
    impostazione("GeneraFTElettronicaFattur2", "1", true);
    ApriContesto();
    apri(TipoFattura2, 1);
    EXPECT_TRUE(f->CheckDatiDitta->isChecked());
    EXPECT_TRUE(f->CheckGeneraFTElettronica->isVisibleTo(f.get()));
    EXPECT_TRUE(f->CheckGeneraFTElettronica->isChecked());
    // the electronic invoice would want the accounting archive
    f->CheckGeneraFTElettronica->setChecked(false);
    f->EditRighePerPag->setValue(12);
    f->ButtonStampaClick();
    chiudi();
    EXPECT_EQ(parametro("MaxRigheFatture2"), "45");
    EXPECT_EQ(tabelleStampa(), 0);

    // shown and closed: stored, tables dropped
    apri(TipoFattura2, 1);
    f->show();
    f->EditRighePerPag->setValue(12);
    f->CheckDatiDitta->setChecked(false);
    f->CheckGeneraFTElettronica->setChecked(false);
    f->ButtonChiudi->click();
    EXPECT_EQ(tabelleStampa(), 0);
    EXPECT_EQ(parametro("MaxRigheFatture2"), "12");
    EXPECT_EQ(parametro("Stampa fatture 2 con cornici"), "No");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='GeneraFTElettronicaFattur2' AND UTENTE=1")
                  .toString(),
              "0");
    f.reset();
}

// The copies question: 1 to 99 from 1, Si and No as the modal result.
TEST_F(FormStampa, ConfermaCopie)
{
    TConfStFtForm d;
    EXPECT_EQ(d.windowTitle(), "Conferma");
    EXPECT_EQ(d.SpinNCopie->value(), 1);
    EXPECT_EQ(d.SpinNCopie->minimum(), 1);
    EXPECT_EQ(d.SpinNCopie->maximum(), 99);
    EXPECT_TRUE(d.ButtonSi->isDefault());
    d.ButtonSi->click();
    EXPECT_EQ(d.result(), mrOk);
    d.ButtonNo->click();
    EXPECT_EQ(d.result(), mrCancel);
}
