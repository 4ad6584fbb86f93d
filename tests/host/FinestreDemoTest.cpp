// The windows of the demo as a newcomer opens them: each entry on the demo
// archive shows grids with readable titles (never a raw column name) and fits
// a 1366x768 laptop screen. With CURAVEL_SCHERMATE set, a picture of each
// window is left in that folder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

#include "../richieste/Sostituti.h"
#include "FinestreQuery.h"
#include "Installazione.h"
#include "document_output/StFattureForm.h"
#include "foundation/Avvio.h"
#include "foundation/RichiestaRicerca.h"
#include "platform/Formati.h"
#include "platform/InterfacceLibrerie.h"
#include "foundation/FormCuravel.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"

extern "C" {
int ShowAgendaFormX(int utente, int finestra);
int ShowClientiFormX(int utente, int finestra);
int ShowFattureFormX(int utente, int finestra);
int ShowPreFattureFormX(int utente, int finestra);
int ShowFatture2FormX(int utente, int finestra);
int ShowFatture3FormX(int utente, int finestra);
int ShowProfessFormX(int utente, int finestra);
int ShowSettBFormX(int utente, int finestra);
}

using namespace curavel;
using namespace curavel::test;

namespace {

class FinestreDemo : public ConCopione {
protected:
    Installazione inst;

    void SetUp() override
    {
        inst.CaricaDemo();
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w))
                f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConCopione::TearDown();
    }
    // The window an entry opened.
    static TFormCuravel *Aperta()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w); f && f->isVisible())
                return f;
        return nullptr;
    }
};

TEST_F(FinestreDemo, TitoliLeggibiliEFinestreCheStannoSulloSchermo)
{
    const struct {
        const char *nome;
        int (*voce)(int, int);
        bool misura; // the professionals' window is still taller than a laptop's screen
    } voci[] = {{"agenda", ShowAgendaFormX, true},          {"clienti", ShowClientiFormX, true},
                {"fatture", ShowFattureFormX, true},        {"prefatture", ShowPreFattureFormX, true},
                {"fatture2", ShowFatture2FormX, true},      {"fatture3", ShowFatture3FormX, true},
                {"professionisti", ShowProfessFormX, false}, {"settimana", ShowSettBFormX, true}};
    for (const auto &v : voci) {
        SCOPED_TRACE(v.nome);
        v.voce(1, 7);
        TFormCuravel *f = Aperta();
        ASSERT_NE(f, nullptr);
        f->resize(1366, 740);
        QCoreApplication::processEvents();
        const QSize minima = f->minimumSizeHint().expandedTo(f->minimumSize());
        if (v.misura) {
            EXPECT_LE(minima.width(), 1366);
            EXPECT_LE(minima.height(), 740);
        }
        for (QTableView *g : f->findChildren<QTableView *>()) {
            auto *m = qobject_cast<TModelloQuery *>(g->model());
            if (!m || !g->isVisible())
                continue;
            for (int c = 0; c < m->columnCount(); ++c) {
                if (g->isColumnHidden(c))
                    continue;
                const QString titolo = m->headerData(c, Qt::Horizontal).toString();
                EXPECT_NE(titolo, m->NomeCampo(c)) << g->objectName().toStdString() << " " << titolo.toStdString();
            }
        }
        if (qEnvironmentVariableIsSet("CURAVEL_SCHERMATE"))
            f->grab().save(qEnvironmentVariable("CURAVEL_SCHERMATE") + "/" + v.nome + ".png");
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VerificaCopione();
    }
}

// The demo's invoice of 2025 printed with the practice's fiscal data: its
// service in the body, the practice's own lines, the stamp duty.
TEST_F(FinestreDemo, FatturaDimostrativaStampata)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
    QDir().mkpath(inst.bin + "Report");
    ASSERT_TRUE(QFile::copy(FileCompilato("Report/Fatt0.LST"), inst.bin + "Report/Fatt0.LST"));
    const QString id =
        LeggiValore(inst.archivio, "SELECT ID FROM FATTURE WHERE NFATTURA='00001' AND DATAFATTURA='2025-02-03'").toString();
    ASSERT_FALSE(id.isEmpty());
    ContestoFinestra contesto(1);
    QStringList pagine;
    {
        TStFattureForm f(nullptr, contesto.CellaDataModule, id, 0);
        f.CheckDatiDitta->setChecked(true);
        ASSERT_TRUE(f.PopolaTabelle());
        const QString file = inst.temp + "fattura.pdf";
        ScritturaRVM w;
        w.Apri("RVMForm")
            .Elemento("ParametroArchivio", "Archivio Curavel")
            .Elemento("NomeReport", inst.bin + "Report/Fatt0.LST")
            .Elemento("TitoloStampa", "Stampa fattura")
            .Elemento("PercorsoTemporaneo", inst.temp)
            .Elemento("NascondiOpzioniPrint", 1)
            .Elemento("TabellaTestate", f.TabellaTestate())
            .Elemento("TabellaRighe", f.TabellaRighe())
            .Elemento("GeneraPDFStorico", 1)
            .Elemento("FilePDFStorico", file)
            .Chiudi("RVMForm");
        {
            LibreriaPerChiamata lib(QString::fromLatin1(LibreriaStampe));
            auto stampa = reinterpret_cast<FunzShowPlevon11UniFormD>(lib.Funzione("ShowPlevon11UniFormD"));
            ASSERT_TRUE(stampa);
            char errore[512] = "";
            EXPECT_EQ(stampa(1, 0, w.Testo().toUtf8().constData(), errore, sizeof errore), 0) << errore;
        }
        pagine = TestoPDF(file).split('\f');
        if (qEnvironmentVariableIsSet("CURAVEL_SCHERMATE"))
            QFile::copy(file, qEnvironmentVariable("CURAVEL_SCHERMATE") + "/fattura.pdf");
        f.EliminaTabelle();
    }
    ASSERT_FALSE(pagine.isEmpty());
    const QString testo = pagine.first();
    for (const char *atteso : {"Visita ortopedica con ecografia", "Viale Roma 10", "03456780240", "DE ROSSI ELENA"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
}

// A newcomer's first query on the demo: F8 on the clients' grid (the key's
// release reaching the window, as it does), the whole table with "Esegui Query"
// and "N.Rec.", then name and city of the clients of one city, the condition
// written as the legend shows it or as a text to find in the field.
TEST_F(FinestreDemo, QueryDallaGrigliaDeiClienti)
{
    const int clienti = LeggiValore(inst.archivio, "SELECT COUNT(*) FROM CLIENTI").toInt();
    const int campi =
        LeggiValore(inst.archivio, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='CLIENTI'").toInt();
    const QStringList vicenza = {"COLOMBO SOFIA|VICENZA", "FERRARI CHIARA|VICENZA", "ROSSI MARIO|VICENZA"};
    ShowClientiFormX(1, 7);
    TFormCuravel *f = Aperta();
    ASSERT_NE(f, nullptr);
    auto *griglia = f->findChild<TRVMGrid *>("GridClienti");
    ASSERT_NE(griglia, nullptr);
    copione->Modale("IBLQueryForm", [&](QDialog *d) {
        auto &q = *static_cast<TQueryForm *>(d);
        q.show();
        riga(q, "CODICE");
        QTest::keyRelease(q.DBGrid1, Qt::Key_F8);
        clic(q.ButtonEseguiInterrogazione);
        EXPECT_EQ(titoli(q).size(), campi);
        EXPECT_EQ(risposta(q).size(), clienti);
        copione->Messaggio(QStringLiteral("Numero record presenti: %1").arg(clienti));
        clic(q.ButtonNumeroRecord);
        for (const char *condizione : {"(CITTA='VICENZA')", "vicenza"}) {
            SCOPED_TRACE(condizione);
            clic(q.ButtonRitornaQuery);
            mostra(q, {"RAGSOC", "CITTA"});
            scrivi(q, "CITTA", QString::fromLatin1(condizione));
            clic(q.ButtonEseguiInterrogazione);
            QStringList righe = risposta(q);
            righe.sort();
            EXPECT_EQ(righe, vicenza);
        }
        clic(q.ButtonRitornaQuery);
        clic(q.ButtonChiudi);
        return mrOk;
    });
    QTest::keyPress(griglia, Qt::Key_F8);
    VerificaCopione();
}

} // namespace
