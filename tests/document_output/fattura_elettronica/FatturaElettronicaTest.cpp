// The electronic-invoice step of a document's output on a main archive and a
// Firebird accounting archive: the user's setting, the checks of the
// accounting program's settings, the progressive drawn once per document even
// from two workstations, the folders by document date and the file name.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "Collegamento.h"
#include "Installazione.h"
#include "document_data/TipiDocumento.h"
#include "document_output/FatturaElettronica.h"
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
        SQLSuFile(contabilita, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (?, ?, ?)", {{codice++, nome, valore}});
    }
    // The transactions left open on the accounting archive by other attachments:
    // a snapshot held there keeps its engine from collecting what the
    // accounting program and every transfer replace.
    int aperteSuContabilita()
    {
        return LeggiValore(contabilita,
                           "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION")
            .toInt();
    }
    qint64 progressivo(const QString &tabella, int id)
    {
        return LeggiValore(inst.archivio,
                           QString("SELECT PROGRESSIVOFTELETTRONICA FROM %1 WHERE ID=%2").arg(tabella).arg(id))
            .toLongLong();
    }
    TDataModuleFatturaElettronica &fte() { return FattureElettroniche(dm); }
    // The generation that goes through: the file's name.
    QString genera(int tipo, const QString &id, TDataModuleCuravelF *su = nullptr)
    {
        QString file;
        const Esito esito = FattureElettroniche(su ? su : dm).GeneraFTElettronica(tipo, id, file);
        EXPECT_TRUE(esito) << esito.Testo().toStdString();
        return file;
    }
};

// The progressive drawn on the first output and kept; the folders of the
// document's year and month; the same name from a base with or without its
// final backslash; a number of six digits whole.
TEST_F(FatturaElettronica, ProgressivoCartelleENome)
{
    const QString file = genera(TipoFattura, "1");
    EXPECT_EQ(progressivo("FATTURE", 1), 1);
    EXPECT_EQ(file, base + "/2024/03/IT01234567890_00001RVM.xml");
    EXPECT_TRUE(QDir(base + "/2024/03").exists());
    EXPECT_FALSE(QFile::exists(file)); // the accounting program writes it
    // again: the same number, no new one drawn
    EXPECT_EQ(genera(TipoFattura, "1"), file);
    EXPECT_EQ(progressivo("FATTURE", 1), 1);
    quarlo("FTE_Percorso", QString(base + "/").replace('/', '\\'));
    EXPECT_EQ(genera(TipoFattura, "1"), file);
    // another kind draws from the same counter; its own date's folders
    EXPECT_EQ(genera(TipoFattura2, "1"), base + "/2025/11/IT01234567890_00002RVM.xml");
    EXPECT_EQ(progressivo("FATTUR2", 1), 2);
    EXPECT_EQ(genera(TipoFattura, "2"), base + "/2025/01/IT01234567890_123456RVM.xml");
    EXPECT_EQ(ComponiNomeFileFTE("X", 42), "ITX_00042RVM.xml");
    EXPECT_EQ(aperteSuContabilita(), 0);
}

// Two workstations output the same unnumbered document at once: the first
// number stored stays and both use it.
TEST_F(FatturaElettronica, DuePostazioniUnSoloNumero)
{
    ContestoFinestra secondo(2);
    TDataModuleCuravelF *altro = *secondo.CellaDataModule;
    ASSERT_TRUE(altro->VerificaCollContabilita());
    QString fileAltro;
    fte().TraIPassi = [&] { fileAltro = genera(TipoFattura, "1", altro); };
    const QString file = genera(TipoFattura, "1");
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
        const QString prima =
            c.nome == QLatin1String("FTE_Percorso") ? QString(base).replace('/', '\\') : "01234567890";
        quarlo(c.nome, QString::fromLatin1(c.valore));
        QString file = "x";
        const Esito esito = fte().GeneraFTElettronica(TipoFattura, "1", file);
        EXPECT_FALSE(esito);
        EXPECT_TRUE(file.isEmpty());
        ASSERT_TRUE(esito.Messaggio());
        EXPECT_EQ(esito.Messaggio()->testo, c.avviso);
        EXPECT_EQ(esito.Messaggio()->genere, Segnalazione::Genere::Avviso);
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
        EXPECT_TRUE(fte().GestisciFTElettronica(TipoFattura, "1", true));
        EXPECT_EQ(progressivo("FATTURE", 1), 0);
    }
    imposta("1");
    EXPECT_TRUE(fte().GestisciFTElettronica(TipoFattura, "1", false));
    EXPECT_EQ(progressivo("FATTURE", 1), 0);
    EXPECT_FALSE(QDir(base + "/2024").exists());
    EXPECT_TRUE(fte().GestisciFTElettronica(TipoFattura, "1", true));
    EXPECT_EQ(progressivo("FATTURE", 1), 1);

    imposta("2");
    for (int tipo : {TipoPreFattura, TipoFattura3, TipoFatturaProf})
        EXPECT_TRUE(fte().GestisciFTElettronica(tipo, "1", true));
    VerificaCopione();
}

// ---------------------------------------------------------------- transfer

// Invoices and invoices of line 2 with their clients and rows into the
// accounting archive, with the VAT codes of the transcoding settings.
class Trasferimento : public FatturaElettronica {
protected:
    void SetUp() override
    {
        FatturaElettronica::SetUp();
        for (const auto &[nome, valore] : std::vector<std::pair<QString, QString>>{{"FTE_AliquotaIVA1", "22"},
                                                                                   {"FTE_CodIVAQuarlo1", "22"},
                                                                                   {"FTE_AliquotaIVA2", "10"},
                                                                                   {"FTE_CodIVAQuarlo2", "10"},
                                                                                   {"FTE_CodIVAQuarloEs", "E1"},
                                                                                   {"FTE_LineaFatture", "L1"},
                                                                                   {"FTE_TipoDoc1Fatture", "FT"},
                                                                                   {"FTE_TipoDoc2Fatture", "FTML"},
                                                                                   {"FTE_LineaFattur2", "L2"},
                                                                                   {"FTE_TipoDoc1Fattur2", "F2"},
                                                                                   {"FTE_TipoDoc2Fattur2", "F2ML"}})
            impostazione(nome, valore);
        SQLSuFile(contabilita, "INSERT INTO CODIVA (CODICE, DESCRIZIONERIDOTTA) VALUES ('E1', 'Esente art. 10')");
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CITTA, CF, COGNOME, NOME, PEC) VALUES ('C1', "
                 "'D´ANGELO MARIA ASSUNTA DEI CONTI', 'VIA L''AQUILA 1', 'ROMA', 'DNGMRA80A41H501X', 'D´ANGELO', "
                 "'MARIA', 'maria@pec.it')",
                 // two rates and rows without rate
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOIVA, TOTALEIMPORTI, IMPONIBILE1, "
                 "ALIQUOTA1, IMPOSTA1, IMPONIBILE2, FLAG1, TOTALEFATTURA) VALUES (10, '2025-05-02', '00010', 'C1', 2, "
                 "150, 100, 22, 22, 50, 2, 174)",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                 "CODICEPRESTAZIONE, ALIQUOTAIVA) VALUES (10, 1, 2, 'Visita dell''ortopedico', 50, 100, 'VIS', 22)",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO) "
                 "VALUES (10, 2, 'Certificato', 50, 50)",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (10, 3, 'Prestazione effettuata da:')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    void impostazione(const QString &nome, const QString &valore)
    {
        ASSERT_TRUE(dm->TabX()->SettaValoreTabX(nome, valore, false));
    }
    // The accounting archive's rows, as text ("-" for NULL).
    QStringList quarlo(const QString &sql)
    {
        QStringList l;
        for (const QVariantList &r : LeggiRighe(contabilita, sql)) {
            QStringList c;
            for (const QVariant &v : r)
                c << (v.isNull() ? QStringLiteral("-") : v.toString());
            l << c.join('|');
        }
        return l;
    }
    QStringList tutto()
    {
        return quarlo("SELECT * FROM CLIENTI") + quarlo("SELECT * FROM FATTURE") + quarlo("SELECT * FROM RIGHE");
    }
    // A transfer's refusal text; empty on success.
    QString trasferisci(int tipo, const QString &id)
    {
        try {
            fte().TrasferisciInQuarlo(tipo, id);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
};

// Two rates: the group at 22 with its code, the group without rate exempt; the
// rows coded by their rate, exempt with an amount, NULL without; the client's
// texts as they are, its short name cut to 20.
TEST_F(Trasferimento, DueAliquoteRigheECliente)
{
    ASSERT_EQ(trasferisci(TipoFattura, "10"), "");
    EXPECT_EQ(quarlo("SELECT CODICE, RAGSOC, DESCRIZIONESINTETICA, INDIRIZZO, PFCOGNOME, PEC_PERFATTURAELETTRONICA, "
                     "SDI_PERFATTURAELETTRONICA FROM CLIENTI"),
              QStringList{QString::fromUtf8("C1|D´ANGELO MARIA ASSUNTA DEI CONTI|D´ANGELO MARIA ASSUN|VIA L'AQUILA 1|"
                                            "D´ANGELO|maria@pec.it|-")});
    EXPECT_EQ(
        quarlo("SELECT ID, LINEA, DATADOCUMENTO, NDOCUMENTO, TIPODOCUMENTO, CODICECLIENTE, TOTALEMERCE, "
               "IMPONIBILE1, CODIVA1, PERCIVA1, IMPOSTA1, ESENZIONE1, IMPONIBILE2, CODIVA2, PERCIVA2, IMPOSTA2, "
               "ESENZIONE2, IMPONIBILE3, CODIVA3, TOTALEIVA, ARTICOLO15A, TOTALEDOCUMENTO, TOTNETTODAPAGARE, "
               "LIVELLOINVIOESTERNO FROM FATTURE"),
        QStringList{"1|L1|2025-05-02|00010|FT|C1|150|100|22|22|22|-|50|E1|0|0|Esente art. 10|-|-|22|2|174|174|1"});
    EXPECT_EQ(quarlo("SELECT CODICEFATTURA, NRIGA, CODICEARTICOLO, DESCRIZIONE, QUANTITA, PREZZOUNITARIO, IMPORTO, "
                     "CODIVA FROM RIGHE ORDER BY NRIGA"),
              (QStringList{"1|1|VIS|Visita dell'ortopedico|2|50|100|22", "1|2|-|Certificato|1|50|50|E1",
                           "1|3|-|Prestazione effettuata da:|1|-|-|-"}));
    // again: the same accounting document, its rows replaced, the send level raised
    inst.SQLArchivio("DELETE FROM RIGHE WHERE IDFATTURA=10 AND NRIGA=3");
    ASSERT_EQ(trasferisci(TipoFattura, "10"), "");
    EXPECT_EQ(quarlo("SELECT ID, LIVELLOINVIOESTERNO FROM FATTURE"), QStringList{"1|2"});
    EXPECT_EQ(quarlo("SELECT NRIGA FROM RIGHE"), (QStringList{"1", "2"}));
    EXPECT_EQ(aperteSuContabilita(), 0);
}

// One rate or none: the columns of each case of the total.
TEST_F(Trasferimento, AliquotaUnicaOEsente)
{
    struct Caso {
        const char *valori; // TIPOIVA, PERCIVA, IMPORTOIVA, TOTALEIMPORTI, TOTALEFATTURA
        const char
            *atteso; // IMPONIBILE1, CODIVA1, PERCIVA1, IMPOSTA1, ESENZIONE1, TOTALEIVA, TOTALEMERCE, TOTALEDOCUMENTO
    };
    const Caso casi[] = {
        {"1, 22, 22, 100, 122", "100|22|22|22|-|22|100|122"},
        {"1, NULL, NULL, 0, 0", "0|E1|-|-|-|0|0|0"},
        {"1, NULL, NULL, -30, -30", "-30|-|-|-|-|0|-30|0"},
        {"1, NULL, NULL, 40, 40", "40|E1|0|0|Esente art. 10|0|40|40"},
        {"0, NULL, NULL, 80, 80", "80|E1|0|0|Esente art. 10|0|80|80"},
    };
    int id = 20;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.valori);
        ++id;
        inst.SQLArchivio(QString("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOIVA, PERCIVA, "
                                 "IMPORTOIVA, TOTALEIMPORTI, TOTALEFATTURA) VALUES (%1, '2025-06-01', '%1', 'C1', %2)")
                             .arg(id)
                             .arg(QString::fromLatin1(c.valori)));
        ASSERT_EQ(trasferisci(TipoFattura, QString::number(id)), "");
        EXPECT_EQ(quarlo(QString("SELECT IMPONIBILE1, CODIVA1, PERCIVA1, IMPOSTA1, ESENZIONE1, TOTALEIVA, TOTALEMERCE, "
                                 "TOTALEDOCUMENTO FROM FATTURE WHERE NDOCUMENTO='%1'")
                             .arg(id)),
                  QStringList{QString::fromLatin1(c.atteso)});
    }
}

// Every refusal before writing leaves the accounting archive untouched.
TEST_F(Trasferimento, Rifiuti)
{
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOIVA, PERCIVA, TOTALEIMPORTI) "
                     "VALUES (30, '2025-06-01', '00030', 'C1', 1, 10, 100)");
    inst.SQLArchivio(
        "INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE, IMPORTO) VALUES (30, 1, 'senza aliquota', 100)");
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOIVA, PERCIVA, TOTALEIMPORTI) "
                     "VALUES (31, '2025-06-01', '00031', 'C1', 1, 4.5, 100)");
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOIVA) "
                     "VALUES (32, '2025-06-01', '00032', 'C9', 0)");
    struct Caso {
        const char *id;
        std::vector<std::pair<QString, QString>> impostazioni;
        QString messaggio;
    };
    const Caso casi[] = {
        {"10",
         {{"FTE_AliquotaIVA1", ""}, {"FTE_AliquotaIVA2", "10.5"}},
         "Transcodifica aliquota/codici IVA non configurata"},
        {"10", {{"FTE_CodIVAQuarloEs", ""}}, "Esenzione IVA default non configurata"},
        {"10", {{"FTE_LineaFatture", ""}}, "Linea e/o tipo documento di destinazione in Quarlo non configurati"},
        {"10", {{"FTE_TipoDoc1Fatture", ""}}, "Linea e/o tipo documento di destinazione in Quarlo non configurati"},
        {"10", {{"FTE_CodIVAQuarlo1", ""}}, "Aliquota \"22,00\" non transcodificata"},
        {"31", {{"FTE_AliquotaIVA3", "4.5"}, {"FTE_CodIVAQuarlo3", "4"}}, "Aliquota \"4,50\" non transcodificata"},
        {"30", {}, "Trovate righe senza aliquota IVA"},
        {"32", {}, "Cliente \"C9\" non trovato in anagrafica"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.messaggio.toStdString());
        std::vector<std::pair<QString, QString>> prima;
        for (const auto &[nome, valore] : c.impostazioni) {
            prima.emplace_back(nome, dm->TabX()->ValoreTabX(nome, false));
            impostazione(nome, valore);
        }
        EXPECT_EQ(trasferisci(TipoFattura, QString::fromLatin1(c.id)), c.messaggio);
        EXPECT_TRUE(tutto().isEmpty());
        for (const auto &[nome, valore] : prima)
            impostazione(nome, valore);
    }
    // the same rate twice: the later pair's code
    impostazione("FTE_AliquotaIVA3", "22");
    impostazione("FTE_CodIVAQuarlo3", "22B");
    ASSERT_EQ(trasferisci(TipoFattura, "10"), "");
    EXPECT_EQ(quarlo("SELECT CODIVA1 FROM FATTURE"), QStringList{"22B"});
}

// A document whose electronic invoice exists: left alone with setting 2,
// rewritten one thousand send levels up with 3; after a failed generation
// one level up.
TEST_F(Trasferimento, DocumentoGiaGenerato)
{
    ASSERT_EQ(trasferisci(TipoFattura, "10"), "");
    SQLSuFile(contabilita, "UPDATE FATTURE SET STATUSGENINVFTELETTRONICA='XML_GENERATO'");
    inst.SQLArchivio("UPDATE CLIENTI SET RAGSOC='NUOVO NOME' WHERE CODICE='C1'");
    ASSERT_TRUE(dm->TabX()->SettaValoreTabX("FTE_GenFTElettronica", "2", true));
    const QStringList prima = tutto();
    ASSERT_EQ(trasferisci(TipoFattura, "10"), "");
    EXPECT_EQ(tutto(), prima);
    ASSERT_TRUE(dm->TabX()->SettaValoreTabX("FTE_GenFTElettronica", "3", true));
    ASSERT_EQ(trasferisci(TipoFattura, "10"), "");
    EXPECT_EQ(quarlo("SELECT ID, LIVELLOINVIOESTERNO FROM FATTURE"), QStringList{"1|1001"});
    EXPECT_EQ(quarlo("SELECT RAGSOC FROM CLIENTI"), QStringList{"NUOVO NOME"});
    SQLSuFile(contabilita, "UPDATE FATTURE SET STATUSGENINVFTELETTRONICA='XML_ERRORE_GEN'");
    ASSERT_TRUE(dm->TabX()->SettaValoreTabX("FTE_GenFTElettronica", "2", true));
    ASSERT_EQ(trasferisci(TipoFattura, "10"), "");
    EXPECT_EQ(quarlo("SELECT ID, LIVELLOINVIOESTERNO FROM FATTURE"), QStringList{"1|1002"});
    // the line-2 invoice of occupational medicine, through the output step
    inst.SQLArchivio("INSERT INTO FATTUR2 (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOIVA, FLAG2, TOTALEIMPORTI) "
                     "VALUES (11, '2025-05-02', '00011', 'C1', 0, 1, 60)");
    EXPECT_TRUE(fte().GestisciFTElettronica(TipoFattura2, "11", false));
    EXPECT_EQ(quarlo("SELECT LINEA, TIPODOCUMENTO, LIVELLOINVIOESTERNO FROM FATTURE WHERE NDOCUMENTO='00011'"),
              QStringList{"L2|F2ML|1"});
}

// A failure at each write rolls back the whole run: the client, the header,
// the deletion of the old rows, any row.
TEST_F(Trasferimento, GuastoAOgniScritturaNienteResta)
{
    ASSERT_EQ(trasferisci(TipoFattura, "10"), "");
    inst.SQLArchivio("UPDATE CLIENTI SET RAGSOC='ALTRO NOME' WHERE CODICE='C1'");
    inst.SQLArchivio("UPDATE RIGHE SET DESCRIZIONE='cambiata' WHERE IDFATTURA=10");
    SQLSuFile(contabilita, "CREATE EXCEPTION GUASTO 'guasto provocato'");
    const QString fattura = "Errore interno durante il riversamento in Quarlo della fattura ID \"10\":\r";
    struct Caso {
        const char *trigger;
        QString inizio;
    };
    const Caso casi[] = {
        {"CREATE TRIGGER G FOR CLIENTI BEFORE UPDATE AS BEGIN EXCEPTION GUASTO; END",
         "Errore interno durante il riversamento in Quarlo del cliente \"C1\":\r"},
        {"CREATE TRIGGER G FOR FATTURE BEFORE UPDATE AS BEGIN EXCEPTION GUASTO; END", fattura},
        {"CREATE TRIGGER G FOR RIGHE BEFORE DELETE AS BEGIN EXCEPTION GUASTO; END", fattura},
        {"CREATE TRIGGER G FOR RIGHE BEFORE INSERT AS BEGIN IF (NEW.NRIGA = 3) THEN EXCEPTION GUASTO; END", fattura},
    };
    const QStringList prima = tutto();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.trigger);
        SQLSuFile(contabilita, QString::fromLatin1(c.trigger));
        const QString errore = trasferisci(TipoFattura, "10");
        EXPECT_TRUE(errore.startsWith(c.inizio)) << errore.toStdString();
        EXPECT_TRUE(errore.contains("guasto provocato")) << errore.toStdString();
        EXPECT_EQ(tutto(), prima);
        SQLSuFile(contabilita, "DROP TRIGGER G");
    }
    // told by the output step as an error, for its form to show
    ASSERT_TRUE(dm->TabX()->SettaValoreTabX("FTE_GenFTElettronica", "2", true));
    SQLSuFile(contabilita, "CREATE TRIGGER G FOR FATTURE BEFORE UPDATE AS BEGIN EXCEPTION GUASTO; END");
    const Esito esito = fte().GestisciFTElettronica(TipoFattura, "10", false);
    EXPECT_FALSE(esito);
    ASSERT_TRUE(esito.Messaggio());
    EXPECT_EQ(esito.Messaggio()->genere, Segnalazione::Genere::Errore);
    EXPECT_TRUE(esito.Testo().contains("guasto provocato")) << esito.Testo().toStdString();
    VerificaCopione();
}

} // namespace
