// Page 3 of the settings window: the linked-service rules listed while their
// box is ticked, entered through their dialog and refused at each check or as
// a second rule of a pair, deleted, deleted meanwhile by another workstation;
// and the expense types, pre-loaded once and then handed to the table editor.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "foundation/RVMGrid.h"
#include "platform/IBDatabase.h"
#include "settings/ImpVarForm.h"
#include "settings/NPrCollForm.h"

extern "C" int ShowImpVarFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

class PrestazioniCollegate : public ConContesto {
protected:
    TImpVarForm *f = nullptr;
    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('ROSSI', 'Dott. Mario Rossi')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('D´ANNA', 'Dott.ssa Lucia D´Anna')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2) "
                 "VALUES ('ROSSI', 'VIS', 'Visita', 'cardiologica')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2) "
                 "VALUES ('ROSSI', 'ENPAM', 'Contributo', 'previdenziale')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) "
                 "VALUES ('ROSSI', 'ECO', 'Ecografia')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) "
                 "VALUES ('D´ANNA', 'VIS', 'Visita')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) "
                 "VALUES ('D´ANNA', 'ENPAM', 'Contributo')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE) "
                 "VALUES ('ENPAM', 'Contributo previdenziale', 2)",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE) "
                 "VALUES ('REF', 'Refertazione', 25)",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        chiudi();
        ConContesto::TearDown();
    }
    void chiudi()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TImpVarForm *>(w) && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = nullptr;
    }
    // The window on page 3, its rules shown when the key is on.
    TImpVarForm *apri(bool regole = true)
    {
        inst.SQLArchivio(QStringLiteral("DELETE FROM TABX WHERE NOME='AbGestPrestColl'"));
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                                        "'AbGestPrestColl', '%1')")
                             .arg(regole ? 1 : 0));
        f = nullptr;
        EXPECT_EQ(ShowImpVarFormX(1, 7), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TImpVarForm *>(w); x && x->isVisible())
                f = x;
        if (f)
            f->TabSetImpVar->setCurrentIndex(2);
        return f;
    }
    void regola(const QString &professionista, const QString &principale, const QString &collegata)
    {
        SQLSuFile(
            inst.archivio,
            "INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, CODICEPRESTCOLLEGATA) VALUES (?, ?, ?)",
            {{professionista, principale, collegata}});
    }
    int righeGriglia() const { return f->GridPrColl->Modello()->rowCount(); }
    IBQuery *lista() const { return Parte<IBQuery>(f, "QueryPrColl"); }
    QString corrente(const char *colonna) const
    {
        return lista()->FieldByName(QString::fromLatin1(colonna)).AsString();
    }

    // What the operator types in the rule dialog.
    struct Digitato {
        QString professionista, principale, collegata, percentuale, testo;
    };
    // "&Nuovo" with the dialog filled and confirmed; `avviso`: the warning
    // that keeps it open (then cancelled).
    void nuova(const Digitato &d, const QString &avviso = {}, const QString &erroreDopo = {})
    {
        copione->Modale("NPrCollForm", [this, d, avviso](QDialog *w) {
            auto *n = static_cast<TNPrCollForm *>(w);
            EXPECT_EQ(n->windowTitle(), "Inserimento nuova prestazione collegata");
            n->EditCodiceProfessionista->setText(d.professionista);
            n->EditCodicePrestPrincipale->setText(d.principale);
            n->EditCodicePrestCollegata->setText(d.collegata);
            n->EditPercentuale->setText(d.percentuale);
            n->MemoTestoAlternativo->setPlainText(d.testo);
            if (!avviso.isEmpty())
                copione->Messaggio(avviso);
            n->ButtonOk->click();
            return n->result() == mrOk ? int(mrOk) : int(mrCancel);
        });
        if (!erroreDopo.isEmpty())
            copione->Messaggio(erroreDopo);
        f->ButtonNuovo->click();
        VerificaCopione();
    }
};

// With the key off only the box shows; ticking it lists every rule, clearing
// it closes the list again. The list's buttons follow page 3.
TEST_F(PrestazioniCollegate, ElencoConLaCasella)
{
    regola("ROSSI", "VIS", "ENPAM");
    regola("D´ANNA", "VIS", "ENPAM");
    ASSERT_NE(apri(false), nullptr);
    auto *casella = f->Cerca<QCheckBox>("CheckAbGestPrestColl");
    EXPECT_TRUE(casella->isVisible());
    for (QWidget *w : std::initializer_list<QWidget *>{f->GridPrColl, f->ButtonNuovo, f->ButtonElimina})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(lista()->Active());

    casella->click();
    for (QWidget *w : std::initializer_list<QWidget *>{f->GridPrColl, f->ButtonNuovo, f->ButtonElimina})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    ASSERT_TRUE(lista()->Active());
    EXPECT_EQ(righeGriglia(), 2);
    EXPECT_EQ(f->GridPrColl->SQLIniziale, QStringList{"SELECT * FROM PRCOLL"});
    EXPECT_TRUE(f->ButtonNuovo->isEnabled());
    f->TabSetImpVar->setCurrentIndex(3);
    EXPECT_FALSE(f->ButtonNuovo->isEnabled());
    EXPECT_FALSE(f->ButtonElimina->isEnabled());
    f->TabSetImpVar->setCurrentIndex(2);
    EXPECT_TRUE(f->ButtonElimina->isEnabled());

    casella->click();
    EXPECT_FALSE(f->GridPrColl->isVisible());
    EXPECT_FALSE(lista()->Active());
    // the rules are not the key: "Cancel" leaves the key off
    f->ButtonCancel->click();
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT TESTO FROM TABX WHERE NOME='AbGestPrestColl'").toString(), "0");
}

// The dialog's checks in order, each keeping it open with nothing inserted;
// a second rule for a professional and main service is refused before it is
// written, since the documents would silently use only one of them.
TEST_F(PrestazioniCollegate, NuovaRegolaRifiutata)
{
    regola("ROSSI", "ECO", "REF");
    ASSERT_NE(apri(), nullptr);
    const struct {
        Digitato d;
        const char *avviso;
    } casi[] = {
        {{"", "VIS", "ENPAM", "", ""}, "Attenzione: è necessario specificare un professionista"},
        {{"NESSUNO", "VIS", "ENPAM", "", ""}, "Attenzione: il professionista inserito è inesistente"},
        {{"ROSSI", "", "ENPAM", "", ""}, "Attenzione: è necessario specificare una prestazione principale"},
        {{"ROSSI", "XYZ", "ENPAM", "", ""}, "Attenzione: la prestazione principale inserita è inesistente"},
        {{"ROSSI", "VIS", "", "", ""}, "Attenzione: è necessario specificare una prestazione collegata"},
        // in the catalogue but not among the professional's own services
        {{"ROSSI", "VIS", "REF", "", ""}, "Attenzione: la prestazione collegata inserita è inesistente"},
        {{"ROSSI", "VIS", "ENPAM", "1.2.5", ""}, "Attenzione: inserire una percentuale valida"},
        {{"ROSSI", "VIS", "ENPAM", "dieci", ""}, "Attenzione: inserire una percentuale valida"},
        // the column holds two decimals: a third is refused, not rounded away
        {{"ROSSI", "VIS", "ENPAM", "12,345", ""},
         "Valore \"12,345\" non valido per Percentuale: sono ammessi al massimo 2 decimali"},
        {{"ROSSI", "ECO", "ENPAM", "", ""},
         "Attenzione: per questo professionista la prestazione principale ha già la prestazione collegata REF; "
         "eliminarla prima di inserirne un'altra"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.avviso);
        nuova(c.d, QString::fromUtf8(c.avviso));
        EXPECT_EQ(conta("SELECT * FROM PRCOLL"), 1);
    }
    EXPECT_EQ(righeGriglia(), 1);

    // another workstation entering the same pair, not yet committed: the
    // archive's key refuses ours, its statement left in Errore.sql
    {
        LockEsterno altro(inst.archivio, "INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, "
                                         "CODICEPRESTCOLLEGATA) VALUES ('ROSSI', 'VIS', 'ECO')");
        nuova({"ROSSI", "VIS", "ENPAM", "", ""}, {},
              "Errore interno durante l'inserimento della prestazione collegata");
    }
    EXPECT_EQ(conta("SELECT * FROM PRCOLL"), 1);
    QFile errore(QDir::current().filePath("Errore.sql"));
    ASSERT_TRUE(errore.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(errore.readAll());
    EXPECT_TRUE(testo.contains("INSERT INTO PRCOLL")) << testo.toStdString();
}

// Rules inserted at once (also with "Cancel" afterwards): the percentage with
// its decimal comma, NULL when empty, the text with its lines and accents;
// the list reopened on the new rule.
TEST_F(PrestazioniCollegate, NuovaRegolaInserita)
{
    regola("ROSSI", "ECO", "REF");
    ASSERT_NE(apri(), nullptr);
    nuova({"ROSSI", "VIS", "ENPAM", "12,5", "Contributo all'ENPAM\nsulla visita"});
    nuova({"D'ANNA", "VIS", "ENPAM", "", ""});
    EXPECT_EQ(righeGriglia(), 3);
    EXPECT_EQ(corrente("CODICEPROFESSIONISTA"), "D´ANNA");
    EXPECT_EQ(corrente("CODICEPRESTPRINCIPALE"), "VIS");
    EXPECT_EQ(f->GridPrColl->currentIndex().row(), lista()->RecNo() - 1);
    f->ButtonCancel->click();

    const auto righe = LeggiRighe(inst.archivio, "SELECT CODICEPROFESSIONISTA, CODICEPRESTCOLLEGATA, PERCENTUALE, "
                                                 "TESTOALTERNATIVO FROM PRCOLL WHERE CODICEPRESTPRINCIPALE='VIS' "
                                                 "ORDER BY CODICEPROFESSIONISTA");
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0][0].toString(), "D´ANNA");
    EXPECT_TRUE(righe[0][2].isNull());
    EXPECT_TRUE(righe[0][3].isNull());
    EXPECT_EQ(righe[1][0].toString(), "ROSSI");
    EXPECT_EQ(righe[1][1].toString(), "ENPAM");
    EXPECT_DOUBLE_EQ(righe[1][2].toDouble(), 12.5);
    EXPECT_EQ(righe[1][3].toString(), "Contributo all´ENPAM\nsulla visita");
}

// The look-ups' requests and the decoders: each code shows its descriptions
// once its timer fires, a change of professional leaves the services as they
// were, the main service's look-up wants a professional first.
TEST_F(PrestazioniCollegate, RicercheEDecodifiche)
{
    Sostituto torvik(inst, "libTorvik.so");
    ASSERT_NE(apri(), nullptr);
    copione->Modale("NPrCollForm", [&](QDialog *w) {
        auto *n = static_cast<TNPrCollForm *>(w);
        copione->Messaggio("E' necessario specificare prima il professionista");
        n->ButtonCodicePrestPrincipale->click();
        EXPECT_TRUE(torvik.Chiamate().isEmpty());

        torvik.Risposta("D´ANNA");
        n->EditCodiceProfessionista->setText("D'A");
        n->ButtonCodiceProfessionista->click();
        EXPECT_EQ(n->EditCodiceProfessionista->text(), "D´ANNA");
        EXPECT_TRUE(torvik.Richiesta(0).contains("<NomeTabella>PROFESS</NomeTabella>"));
        EXPECT_TRUE(torvik.Richiesta(0).contains("<SituazioneForm>61</SituazioneForm>"));
        EXPECT_TRUE(torvik.Richiesta(0).contains(
            "<PosizionaCampo><Campo><NomeCampo>CODICE</NomeCampo><ValoreCampo>D´A</ValoreCampo>"));
        EXPECT_TRUE(n->StaticRagSocProfessionista->toPlainText().isEmpty());
        EXPECT_TRUE(FaiScattare(n->TimerCodiceProfessionista));
        EXPECT_EQ(n->StaticRagSocProfessionista->toPlainText(), "Dott.ssa Lucia D´Anna");

        torvik.Risposta("VIS");
        n->ButtonCodicePrestPrincipale->click();
        const QString principale = torvik.Richiesta(1);
        EXPECT_TRUE(principale.contains("<NomeTabella>PRESTAZ</NomeTabella>"));
        EXPECT_TRUE(
            principale.contains("<Filtro><Query>´D´ANNA´</Query><CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro>"));
        EXPECT_FALSE(principale.contains("PosizionaCampo"));
        EXPECT_TRUE(FaiScattare(n->TimerCodicePrestPrincipale));
        EXPECT_EQ(n->StaticDescr1PrestPrincipale->text(), "Visita");

        torvik.Risposta("ENPAM");
        n->ButtonCodicePrestCollegata->click();
        EXPECT_TRUE(torvik.Richiesta(2).contains("<NomeTabella>PRESTSTD</NomeTabella>"));
        EXPECT_TRUE(torvik.Richiesta(2).contains("<SituazioneRVMGrid>32</SituazioneRVMGrid>"));
        EXPECT_TRUE(FaiScattare(n->TimerPrestCollegata));
        EXPECT_EQ(n->StaticDescr1PrestCollegata->text(), "Contributo");

        // another professional: the services keep what they showed
        n->EditCodiceProfessionista->setText("ROSSI");
        EXPECT_FALSE(n->TimerCodicePrestPrincipale->isActive());
        EXPECT_EQ(n->StaticDescr1PrestPrincipale->text(), "Visita");
        EXPECT_TRUE(FaiScattare(n->TimerCodiceProfessionista));
        EXPECT_EQ(n->StaticRagSocProfessionista->toPlainText(), "Dott. Mario Rossi");
        // an unknown code shows nothing
        n->EditCodicePrestCollegata->setText("NO");
        EXPECT_TRUE(n->StaticDescr1PrestCollegata->text().isEmpty());
        EXPECT_TRUE(FaiScattare(n->TimerPrestCollegata));
        EXPECT_TRUE(n->StaticDescr1PrestCollegata->text().isEmpty());
        return int(mrCancel);
    });
    f->ButtonNuovo->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PRCOLL"), 0);
}

// Deleting: "No" keeps the rule, "Sì" deletes it and keeps the list's place;
// a rule deleted meanwhile at another workstation is reported and left alone;
// one held by another workstation is refused; an empty list says so.
TEST_F(PrestazioniCollegate, Eliminazione)
{
    regola("D´ANNA", "VIS", "ENPAM");
    regola("ROSSI", "ECO", "REF");
    regola("ROSSI", "VIS", "ENPAM");
    ASSERT_NE(apri(), nullptr);
    ASSERT_EQ(righeGriglia(), 3);
    f->GridPrColl->setCurrentIndex(f->GridPrColl->Modello()->index(1, 0));
    const QString secondo = corrente("CODICEPRESTPRINCIPALE");

    copione->Messaggio("Eliminare il record selezionato?", mrNo);
    f->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PRCOLL"), 3);

    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    f->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(
        conta("SELECT * FROM PRCOLL WHERE CODICEPROFESSIONISTA='ROSSI' AND CODICEPRESTPRINCIPALE='" + secondo + "'"),
        0);
    EXPECT_EQ(righeGriglia(), 2);
    EXPECT_EQ(f->GridPrColl->currentIndex().row(), 1);

    // held by another workstation: refused, still there
    {
        const QString principale = corrente("CODICEPRESTPRINCIPALE");
        LockEsterno altro(inst.archivio, "UPDATE PRCOLL SET PERCENTUALE=PERCENTUALE WHERE CODICEPROFESSIONISTA='" +
                                             corrente("CODICEPROFESSIONISTA") + "' AND CODICEPRESTPRINCIPALE='" +
                                             principale + "'");
        copione->Messaggio("Eliminare il record selezionato?", mrYes);
        copione->Messaggio("Errore interno: impossibile eliminare il record selezionato");
        f->ButtonElimina->click();
        VerificaCopione();
    }
    EXPECT_EQ(conta("SELECT * FROM PRCOLL"), 2);

    // deleted meanwhile by another workstation: the list still shows it
    f->GridPrColl->setCurrentIndex(f->GridPrColl->Modello()->index(0, 0));
    SQLSuFile(inst.archivio, "DELETE FROM PRCOLL WHERE CODICEPROFESSIONISTA=?", {{corrente("CODICEPROFESSIONISTA")}});
    copione->Messaggio("Il record selezionato è già stato cancellato da un altro utente");
    f->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PRCOLL"), 1);

    chiudi();
    ASSERT_NE(apri(), nullptr);
    ASSERT_EQ(righeGriglia(), 1);
    copione->Messaggio("Eliminare il record selezionato?", mrYes);
    f->ButtonElimina->click();
    VerificaCopione();
    EXPECT_EQ(righeGriglia(), 0);
    copione->Messaggio("La tabella è vuota");
    f->ButtonElimina->click();
    VerificaCopione();
}

// The expense types: pre-loaded with the ten standard types into an empty
// table once, then the table editor, with its request; a pre-load that fails
// writes nothing and opens no editor; a missing table or library is said.
TEST_F(PrestazioniCollegate, TipiSpesa)
{
    ASSERT_NE(apri(false), nullptr);
    f->TabSetImpVar->setCurrentIndex(1);
    QPushButton *tipi = f->Cerca<QPushButton>("ButtonEditaTipiSpesa");
    ASSERT_TRUE(tipi->isEnabled());

    // the types come before the editor: written even without the library
    copione->Messaggio("La tabella è vuota: verranno pre-caricati i valori standard");
    copione->Messaggio("Attenzione: file \"libTorvik.so\" mancante");
    tipi->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM TIPISPESA"), 10);
    SQLSuFile(inst.archivio, "DELETE FROM TIPISPESA");

    Sostituto torvik(inst, "libTorvik.so");
    {
        // another workstation inserting TK, not yet committed: the pre-load fails whole
        LockEsterno altro(inst.archivio, "INSERT INTO TIPISPESA (CODICE, DESCRIZIONE) VALUES ('TK', 'altro')");
        copione->Messaggio("La tabella è vuota: verranno pre-caricati i valori standard");
        copione->MessaggioCon("Errore interno durante il precaricamento tabella\r");
        tipi->click();
        VerificaCopione();
    }
    EXPECT_TRUE(torvik.Chiamate().isEmpty());
    EXPECT_EQ(conta("SELECT * FROM TIPISPESA"), 0);

    copione->Messaggio("La tabella è vuota: verranno pre-caricati i valori standard");
    tipi->click();
    VerificaCopione();
    const auto righe = LeggiRighe(inst.archivio, "SELECT CODICE, DESCRIZIONE, NOTE FROM TIPISPESA");
    ASSERT_EQ(righe.size(), 10);
    QStringList codici;
    for (const auto &r : righe)
        codici << r[0].toString();
    EXPECT_EQ(codici.join(QLatin1Char(',')), "TK,FC,FV,AD,AS,SR,CT,PI,IC,AA"); // written in this order
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT DESCRIZIONE FROM TIPISPESA WHERE CODICE='AD'").toString(),
              "Acquisto o affito di dispositivo medico CE");
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT NOTE FROM TIPISPESA WHERE CODICE='TK'").toString(),
              "Quota fissa e/o Differenza con il prezzo di riferimento. Franchigia. Pronto Soccorso e accesso diretto");
    EXPECT_EQ(conta("SELECT * FROM TIPISPESA WHERE NOTE IS NULL"), 7);
    ASSERT_EQ(torvik.Chiamate().size(), 1);
    EXPECT_TRUE(torvik.Chiamate()[0].startsWith("ShowRVMFormY|1|"));
    EXPECT_EQ(torvik.Richiesta(0),
              "<RVMForm><NomeTabella>TIPISPESA</NomeTabella><ParametroArchivio>Archivio Curavel</ParametroArchivio>"
              "<CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>127</SituazioneForm>"
              "<CodiceProgetto>511</CodiceProgetto><SituazioneRVMGrid>128</SituazioneRVMGrid><CampiVis>"
              "<CampoVis><Nome>CODICE</Nome><Etichetta>Codice</Etichetta></CampoVis>"
              "<CampoVis><Nome>DESCRIZIONE</Nome><Etichetta>Descrizione</Etichetta></CampoVis>"
              "<CampoVis><Nome>NOTE</Nome><Etichetta>Note</Etichetta></CampoVis></CampiVis></RVMForm>");

    // a table with rows goes straight to the editor
    tipi->click();
    VerificaCopione();
    EXPECT_EQ(torvik.Chiamate().size(), 2);
    EXPECT_EQ(conta("SELECT * FROM TIPISPESA"), 10);

    chiudi();
    inst.SQLArchivio(QStringLiteral("DROP TABLE TIPISPESA"));
    ASSERT_NE(apri(false), nullptr);
    f->TabSetImpVar->setCurrentIndex(1);
    copione->Messaggio("Tabella TIPISPESA mancante: istruzioni DB da eseguire");
    f->Cerca<QPushButton>("ButtonEditaTipiSpesa")->click();
    VerificaCopione();
    EXPECT_EQ(torvik.Chiamate().size(), 2);
}

} // namespace
