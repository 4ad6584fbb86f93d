// The electronic-invoice step of a document's output on a main archive and a
// Firebird accounting archive: the user's setting, the checks of the
// accounting program's settings, the progressive drawn once per document even
// from two workstations, the folders by document date and the file name.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "Collegamento.h"
#include "Installazione.h"
#include "document_output/FatturaElettronica.h"
#include "documents/TipiDocumento.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class FatturaElettronica : public ConContesto {
protected:
    QString contabilita, base;
    int codice = 1;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(inst.host + "CONTAB"));
        base = inst.host + "FTE";
        ASSERT_TRUE(QDir().mkpath(base));
        contabilita = inst.ArchivioContabilita();
        for (int utente : {1, 2}) {
            inst.Parametro(utente, "Attiva contabilità", "Si");
            inst.Parametro(utente, "Directory contabilità", QString(inst.host + "CONTAB/").replace('/', '\\'));
            inst.Parametro(utente, "Standard Contabilità", "FB");
        }
        for (const char *s : {"INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (1, '2024-03-15', '00001')",
                              "INSERT INTO FATTUR2 (ID, DATAFATTURA, NFATTURA) VALUES (1, '2025-11-02', '00001')",
                              "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, PROGRESSIVOFTELETTRONICA) "
                              "VALUES (2, '2025-01-20', '00002', 123456)"})
            inst.SQLArchivio(QString::fromLatin1(s));
        quarlo("FTE_Percorso", QString(base).replace('/', '\\'));
        quarlo("FTE_CFCedente", "01234567890");
        inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (900, 'FTE_GenFTElettronica', '1', 1)");
        ApriContesto();
        ASSERT_TRUE(dm->VerificaCollContabilita());
    }
    void quarlo(const QString &nome, const QString &valore)
    {
        SQLSuFile(contabilita, "DELETE FROM TABX WHERE NOME=?", {{nome}});
        SQLSuFile(contabilita, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (?, ?, ?)",
                  {{codice++, nome, valore}});
        if (dm) {
            dm->TabX()->IBTransaction5->Commit();
            dm->TabX()->IBTransaction5->StartTransaction();
        }
    }
    qint64 progressivo(const QString &tabella, int id)
    {
        return LeggiValore(inst.archivio, QString("SELECT PROGRESSIVOFTELETTRONICA FROM %1 WHERE ID=%2").arg(tabella).arg(id))
            .toLongLong();
    }
    TDataModuleFatturaElettronica &fte() { return FattureElettroniche(dm); }
};

// The progressive drawn on the first output and kept; the folders of the
// document's year and month; the same name from a base with or without its
// final backslash; a number of six digits whole.
TEST_F(FatturaElettronica, ProgressivoCartelleENome)
{
    const QString file = fte().GeneraFTElettronica(TipoFattura, "1");
    EXPECT_EQ(progressivo("FATTURE", 1), 1);
    EXPECT_EQ(file, base + "/2024/03/IT01234567890_00001RVM.xml");
    EXPECT_TRUE(QDir(base + "/2024/03").exists());
    EXPECT_FALSE(QFile::exists(file)); // the accounting program writes it
    // again: the same number, no new one drawn
    EXPECT_EQ(fte().GeneraFTElettronica(TipoFattura, "1"), file);
    EXPECT_EQ(progressivo("FATTURE", 1), 1);
    quarlo("FTE_Percorso", QString(base + "/").replace('/', '\\'));
    EXPECT_EQ(fte().GeneraFTElettronica(TipoFattura, "1"), file);
    // another kind draws from the same counter; its own date's folders
    EXPECT_EQ(fte().GeneraFTElettronica(TipoFattura2, "1"), base + "/2025/11/IT01234567890_00002RVM.xml");
    EXPECT_EQ(progressivo("FATTUR2", 1), 2);
    EXPECT_EQ(fte().GeneraFTElettronica(TipoFattura, "2"), base + "/2025/01/IT01234567890_123456RVM.xml");
    EXPECT_EQ(ComponiNomeFileFTE("X", 42), "ITX_00042RVM.xml");
}

// Two workstations output the same unnumbered document at once: the first
// number stored stays and both use it.
TEST_F(FatturaElettronica, DuePostazioniUnSoloNumero)
{
    ContestoFinestra secondo(2);
    TDataModuleCuravelF *altro = *secondo.CellaDataModule;
    ASSERT_TRUE(altro->VerificaCollContabilita());
    QString fileAltro;
    fte().TraIPassi = [&] { fileAltro = FattureElettroniche(altro).GeneraFTElettronica(TipoFattura, "1"); };
    const QString file = fte().GeneraFTElettronica(TipoFattura, "1");
    EXPECT_EQ(progressivo("FATTURE", 1), 2); // the other workstation drew after this one, and stored first
    EXPECT_EQ(file, fileAltro);
    EXPECT_TRUE(file.endsWith("_00002RVM.xml"));
}

// Each missing setting stops with its warning and leaves the document as it
// was; so does a fiscal code that would lead out of the folder.
TEST_F(FatturaElettronica, ImpostazioniMancanti)
{
    struct Caso {
        const char *nome, *valore;
        QString avviso;
    };
    const Caso casi[] = {
        {"FTE_Percorso", "", "Attenzione: il percorso per l'export delle fatture elettroniche non è configurato"},
        {"FTE_Percorso", "C:\\NONCE",
         "Attenzione: il percorso configurato per l'export delle fatture elettroniche non è stato trovato"},
        {"FTE_CFCedente", "", "Attenzione: il codice fiscale della ditta (cedente) non è configurato"},
        {"FTE_CFCedente", "..\\..\\x", "Attenzione: il codice fiscale della ditta (cedente) non è valido: ..\\..\\x"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.valore);
        const QString prima = c.nome == QLatin1String("FTE_Percorso") ? QString(base).replace('/', '\\') : "01234567890";
        quarlo(c.nome, QString::fromLatin1(c.valore));
        copione->Messaggio(c.avviso);
        EXPECT_TRUE(fte().GeneraFTElettronica(TipoFattura, "1").isEmpty());
        VerificaCopione();
        EXPECT_EQ(progressivo("FATTURE", 1), 0);
        quarlo(c.nome, prima);
    }
}

// The user's setting: off (missing, not a number, another number), direct
// generation only with the form's check, the transfer only for invoices and
// invoices of line 2.
TEST_F(FatturaElettronica, ImpostazioneDellUtente)
{
    auto imposta = [&](const QString &valore) {
        ASSERT_TRUE(dm->TabX()->SettaValoreTabX("FTE_GenFTElettronica", valore, true));
    };
    for (const char *spento : {"", "uno", "7", "0"}) {
        imposta(QString::fromLatin1(spento));
        fte().GestisciFTElettronica(TipoFattura, "1", true);
        EXPECT_EQ(progressivo("FATTURE", 1), 0);
    }
    imposta("1");
    fte().GestisciFTElettronica(TipoFattura, "1", false);
    EXPECT_EQ(progressivo("FATTURE", 1), 0);
    EXPECT_FALSE(QDir(base + "/2024").exists());
    fte().GestisciFTElettronica(TipoFattura, "1", true);
    EXPECT_EQ(progressivo("FATTURE", 1), 1);

    imposta("2");
    for (int tipo : {TipoPreFattura, TipoFattura3, TipoFatturaProf})
        fte().GestisciFTElettronica(tipo, "1", true);
    VerificaCopione();
}

} // namespace
