// The PDF copy of printed documents, kept once in the folders of the
// document's date and registered with its link; the warnings of missing
// folders; a same-numbered document of another folder keeping its own file.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "../stampa_fatture/Documenti.h"
#include "document_output/StFattureForm.h"
#include "foundation/Avvio.h"
#include "foundation/TabXForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString SenzaBase = "Attenzione: non è stato impostata una directory base per la generazione PDF";
const QString BaseInesistente = "Attenzione: è stata impostata una directory base inesistente per la generazione PDF";
const QString ParzialeInesistente =
    "Attenzione: è stata impostata una directory parziale inesistente per la generazione PDF";

class ArchivioPDF : public StampaFatture {
protected:
    QString base;

    void SetUp() override
    {
        StampaFatture::SetUp();
        ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libPlevon.so"));
        QDir().mkpath(inst.bin + "Report");
        for (const char *p : {"Fatt0.LST", "Fatt1.LST", "Fatt2.LST", "Fat0Prof.LST"})
            QFile::copy(QStringLiteral(CURAVEL_SOURCE_DIR "/report/") + p, inst.bin + "Report/" + p);
        base = inst.host + "archivio pdf";
        QDir().mkpath(base);
        inst.SQLArchivio("INSERT INTO PERCORSIBASE (ID, DESCRIZIONE, PERCORSO) VALUES (1, 'PDF', '" + base + "')");
        inst.SQLArchivio("INSERT INTO PERCORSIBASE (ID, DESCRIZIONE, PERCORSO) VALUES (2, 'Altro', '" + inst.host +
                         "altro')");
        QDir().mkpath(inst.host + "altro");
    }
    // Preview of a document: the archive copy is written before the preview shows.
    void anteprima(int t, int id, const QStringList &messaggi = {})
    {
        apri(t, id);
        for (const QString &m : messaggi)
            copione->Messaggio(m);
        copione->Modale("AnteprimaPlevon", [](QDialog *) { return int(mrCancel); });
        f->ButtonAnteprima->click();
        VerificaCopione();
        chiudi();
    }
    QList<QVariantList> file()
    {
        return LeggiRighe(inst.archivio, "SELECT PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, "
                                         "OPERATOREINSERIMENTO, TIPO, OPERATOREAGGIORNAMENTO, "
                                         "DATAORAULTIMOAGGIORNAMENTO IS NOT NULL FROM DOCESTERNI "
                                         "ORDER BY ID");
    }
    QList<QVariantList> collegamenti()
    {
        return LeggiRighe(inst.archivio, "SELECT IDDOCESTERNO, NRIGA, TIPOCOLLEGAMENTO, RIFCOLLEGAMENTO FROM "
                                         "DOCESTERNICOLL ORDER BY ID");
    }
};

} // namespace

// A document of 31 December is kept under its own date; a second print
// writes and registers nothing; a file deleted by hand is written again and
// its row time-stamped, its link not repeated; a second workstation printing
// the same document leaves one row and one link.
TEST_F(ArchivioPDF, UnaCopiaPerDocumento)
{
    documento(TipoFattura, 7);
    inst.SQLArchivio("UPDATE FATTURE SET DATAFATTURA='2024-12-31' WHERE ID=7");
    righe(TipoFattura, 7, 2);
    impostazione("AbilitaGenPDFFatture", "1");
    impostazione("DirBasePDFFatture", "1");
    impostazione("DirParzPDFFatture", "fatture");
    QDir().mkpath(base + "/fatture");
    ApriContesto();
    anteprima(TipoFattura, 7);
    const QString cartella = base + "/fatture/2024/12/31/";
    const QString pdf = cartella + "00042.pdf";
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(TestoPDF(pdf).contains("Riga 2")) << TestoPDF(pdf).toStdString();
    ASSERT_EQ(file(), (QList<QVariantList>{{"1", cartella, "00042.pdf", 1, 2, QVariant(), false}}));
    const QVariant idFile = LeggiValore(inst.archivio, "SELECT ID FROM DOCESTERNI");
    EXPECT_EQ(collegamenti(), (QList<QVariantList>{{idFile, 1, "Fatture", "7"}}));

    // printed again: the copy stands as written
    const QDateTime scritto = QFileInfo(pdf).lastModified();
    anteprima(TipoFattura, 7);
    EXPECT_EQ(QFileInfo(pdf).lastModified(), scritto);
    EXPECT_EQ(file().size(), 1);
    EXPECT_EQ(file()[0][6], false);
    EXPECT_EQ(collegamenti().size(), 1);

    // deleted by hand: written again, the row time-stamped by the second
    // workstation, one link still
    ASSERT_TRUE(QFile::remove(pdf));
    contesto.reset();
    ApriContesto(2);
    anteprima(TipoFattura, 7);
    EXPECT_TRUE(QFileInfo::exists(pdf));
    ASSERT_EQ(file().size(), 1);
    EXPECT_EQ(file()[0][5], 2);
    EXPECT_EQ(file()[0][6], true);
    EXPECT_EQ(collegamenti().size(), 1);
}

// Two documents of different kinds with the same number: in different base
// folders each has its own file, row and link (the row is found by folder and
// name, not by name alone); in the same folder the second finds the first's
// file and gets no copy.
TEST_F(ArchivioPDF, StessoNumeroAltraCartella)
{
    documento(TipoFattura, 1);
    documento(TipoFattura2, 2);
    documento(TipoFattura3, 3);
    for (int t : {TipoFattura, TipoFattura2, TipoFattura3})
        righe(t, t + 1, 1);
    impostazione("AbilitaGenPDFFatture", "1");
    impostazione("DirBasePDFFatture", "1");
    impostazione("AbilitaGenPDFFatture2", "1");
    impostazione("DirBasePDFFatture2", "2");
    impostazione("AbilitaGenPDFFatture3", "1");
    impostazione("DirBasePDFFatture3", "1");
    ApriContesto();
    anteprima(TipoFattura, 1);
    anteprima(TipoFattura2, 2);
    anteprima(TipoFattura3, 3);
    const QString prima = base + "/2025/03/14/", seconda = inst.host + "altro/2025/03/14/";
    EXPECT_TRUE(QFileInfo::exists(prima + "00042.pdf"));
    EXPECT_TRUE(QFileInfo::exists(seconda + "00042.pdf"));
    const auto righe =
        LeggiRighe(inst.archivio, "SELECT ID, PERCORSOBASE, PERCORSOPARZIALE FROM DOCESTERNI ORDER BY ID");
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].mid(1), (QVariantList{"1", prima}));
    EXPECT_EQ(righe[1].mid(1), (QVariantList{"2", seconda}));
    EXPECT_EQ(collegamenti(),
              (QList<QVariantList>{{righe[0][0], 1, "Fatture", "1"}, {righe[1][0], 1, "Fatture 2", "2"}}));
}

// The folder warnings at every preview, the preview going on without a copy;
// the pre-invoices never archived; a failed registration reported, no copy,
// the preview going on.
TEST_F(ArchivioPDF, CartelleMancantiERegistrazioneFallita)
{
    documento(TipoFattura, 1);
    documento(TipoPreFattura, 2);
    righe(TipoFattura, 1, 1);
    impostazione("AbilitaGenPDFFatture", "1");
    ApriContesto();
    struct Caso {
        const char *base, *parziale;
        QString avviso;
    } casi[] = {
        {"", "", SenzaBase},
        {"9", "", BaseInesistente},
        {"abc", "", BaseInesistente},
        {"1", "manca", ParzialeInesistente},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.base);
        impostazione("DirBasePDFFatture", c.base);
        impostazione("DirParzPDFFatture", c.parziale);
        anteprima(TipoFattura, 1, {c.avviso});
        anteprima(TipoFattura, 1, {c.avviso});
    }
    // the base folder named by the row but gone from the disk
    impostazione("DirBasePDFFatture", "1");
    impostazione("DirParzPDFFatture", "");
    QDir(base).removeRecursively();
    anteprima(TipoFattura, 1, {BaseInesistente});
    QDir().mkpath(base);
    EXPECT_EQ(file().size(), 0);

    // kind 1: nothing, whatever is set
    impostazione("AbilitaGenPDFPreFatture", "1");
    impostazione("DirBasePDFPreFatture", "1");
    anteprima(TipoPreFattura, 2);

    // the registration refused: its message, no copy, no row
    inst.SQLArchivio("CREATE EXCEPTION RIFIUTO 'rifiutato'");
    inst.SQLArchivio("CREATE TRIGGER DOCESTERNICOLL_RIFIUTO FOR DOCESTERNICOLL BEFORE INSERT AS BEGIN "
                     "EXCEPTION RIFIUTO; END");
    anteprima(TipoFattura, 1,
              {"Errore interno durante la storicizzazione del file PDF da generare. Elaborazione interrotta"});
    EXPECT_EQ(file().size(), 0);
    EXPECT_FALSE(QFileInfo::exists(base + "/2025/03/14/00042.pdf"));
    EXPECT_EQ(QDir(base).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
}
