// Two workstations (two processes) sending the same invoice to the accounting
// archive at once: it is there once, with its rows once.
#include <QDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "Collegamento.h"
#include "Installazione.h"
#include "Postazione.h"
#include "document_data/TipiDocumento.h"
#include "document_output/FatturaElettronica.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// A workstation that transfers invoice 10: on "FERMA" it stops once after
// looking the accounting document up ("TRA") until any line comes; on
// "CORRI" it does not stop; then "ESITO" with the refusal, empty on success.
const bool g_trasferimento = RegistraModo("trasferimento", [](CanalePostazione &c) {
    ImpostaCartellaProgramma(c.argomenti.value(0));
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(c.argomenti.value(1).toInt());
    TDataModuleCuravelF *dm = *contesto.CellaDataModule;
    const bool collegata = MostraEsito(dm->VerificaCollContabilita());
    c.Rispondi("PRONTO", collegata ? Protocollo(dm->TabX()->IBDatabase5()) : QStringLiteral("scollegata"));
    TDataModuleFatturaElettronica &fte = FattureElettroniche(dm);
    bool ferma = c.Leggi() == "FERMA";
    fte.TraIPassi = [&] {
        if (!ferma)
            return;
        ferma = false;
        c.Rispondi("TRA");
        c.Leggi();
    };
    QString esito;
    try {
        fte.TrasferisciInQuarlo(TipoFattura, "10");
    } catch (const std::exception &e) {
        esito = QString::fromUtf8(e.what());
    }
    c.Rispondi("ESITO", esito);
});

class TrasferimentoConcorrente : public ConContesto {
protected:
    QString contabilita;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(inst.host + "CONTAB"));
        contabilita = inst.ArchivioContabilita();
        for (int utente : {1, 2}) {
            inst.Parametro(utente, "Attiva contabilità", "Si");
            inst.Parametro(utente, "Directory contabilità", QString(inst.host + "CONTAB/").replace('/', '\\'));
            inst.Parametro(utente, "Standard Contabilità", "FB");
        }
        SQLSuFile(contabilita, "INSERT INTO CODIVA (CODICE, DESCRIZIONERIDOTTA) VALUES ('E1', 'Esente art. 10')");
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CF) VALUES ('C1', 'ROSSI MARIA', 'RSSMRA80A41H501X')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOIVA, TOTALEIMPORTI, IMPONIBILE1, "
                 "ALIQUOTA1, IMPOSTA1, IMPONIBILE2, TOTALEFATTURA) VALUES (10, '2025-05-02', '00010', 'C1', 2, "
                 "150, 100, 22, 22, 50, 172)",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, ALIQUOTAIVA) "
                 "VALUES (10, 1, 'Visita', 100, 100, 22)",
                 "INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO) "
                 "VALUES (10, 2, 'Certificato', 50, 50)",
             })
            inst.SQLArchivio(QString::fromLatin1(s));
        ApriContesto();
        for (const auto &[nome, valore] : std::vector<std::pair<QString, QString>>{{"FTE_AliquotaIVA1", "22"},
                                                                                   {"FTE_CodIVAQuarlo1", "22"},
                                                                                   {"FTE_CodIVAQuarloEs", "E1"},
                                                                                   {"FTE_LineaFatture", "L1"},
                                                                                   {"FTE_TipoDoc1Fatture", "FT"}})
            ASSERT_TRUE(dm->TabX()->SettaValoreTabX(nome, valore, false));
    }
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
};

// The first workstation has looked the invoice up and found nothing when the
// second transfers it whole; the first then finds what the second wrote and
// sends it again, one level up, as a transfer made after it would.
TEST_F(TrasferimentoConcorrente, UnaFatturaTrasferitaUnaVolta)
{
    Postazione a("trasferimento", {inst.host, "1"});
    ASSERT_EQ(a.Attendi("PRONTO", 60000), "");
    Postazione b("trasferimento", {inst.host, "2"});
    ASSERT_EQ(b.Attendi("PRONTO", 60000), "");
    a.Scrivi("FERMA");
    a.Attendi("TRA");
    b.Scrivi("CORRI");
    EXPECT_EQ(b.Attendi("ESITO"), "");
    a.Scrivi("AVANTI");
    EXPECT_EQ(a.Attendi("ESITO"), "");
    EXPECT_TRUE(a.Termina());
    EXPECT_TRUE(b.Termina());

    EXPECT_EQ(quarlo("SELECT LINEA, DATADOCUMENTO, NDOCUMENTO, LIVELLOINVIOESTERNO FROM FATTURE"),
              QStringList{"L1|2025-05-02|00010|2"});
    EXPECT_EQ(quarlo("SELECT F.NDOCUMENTO, R.NRIGA, R.DESCRIZIONE FROM RIGHE R JOIN FATTURE F ON F.ID=R.CODICEFATTURA "
                     "ORDER BY R.NRIGA"),
              (QStringList{"00010|1|Visita", "00010|2|Certificato"}));
    EXPECT_EQ(quarlo("SELECT CODICE, RAGSOC FROM CLIENTI"), QStringList{"C1|ROSSI MARIA"});
}

} // namespace
