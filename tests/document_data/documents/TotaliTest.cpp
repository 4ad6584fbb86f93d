// Totals of documents on a real archive: the three VAT modes with their
// rounding, stamp duty, credits, the limit of three rates, failures that keep
// the previous totals, and the amount of a row.
#include <vector>

#include "Documenti.h"
#include "ProprietarioContesto.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ProtocolloEditazione.h"

using namespace curavel;
using namespace curavel::test;

namespace {

struct Riga {
    const char *importo, *aliquota; // SQL values, "NULL" allowed
};

struct CasoTotali {
    const char *nome;
    const char *tipoIva, *perciva, *bollo;
    std::vector<Riga> righe;
    // TOTALEIMPORTI TOTALEFATTURA IMPORTOIVA, IMPONIBILE1-3, ALIQUOTA1-3, IMPOSTA1-3
    const char *attesi;
};

const char *const ColonneTotali = "TOTALEIMPORTI, TOTALEFATTURA, IMPORTOIVA, IMPONIBILE1, IMPONIBILE2, IMPONIBILE3, "
                                  "ALIQUOTA1, ALIQUOTA2, ALIQUOTA3, IMPOSTA1, IMPOSTA2, IMPOSTA3";

const CasoTotali kCasi[] = {
    {"senza IVA, con bollo",
     "0",
     "NULL",
     "2.00",
     {{"10.00", "NULL"}, {"5.50", "22"}},
     "15.50 17.50 NULL | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL"},
    {"tipo IVA mancante vale senza IVA",
     "NULL",
     "22",
     "NULL",
     {{"10.00", "22"}},
     "10.00 10.00 NULL | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL"},
    {"aliquota unica",
     "1",
     "22",
     "2.00",
     {{"60.00", "NULL"}, {"40.00", "10"}},
     "100.00 124.00 22.00 | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL"},
    {"aliquota unica: 0.011 diventa 0.01",
     "1",
     "22",
     "NULL",
     {{"0.05", "NULL"}},
     "0.05 0.06 0.01 | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL"},
    {"aliquota unica: mezzo centesimo per eccesso",
     "1",
     "10",
     "NULL",
     {{"0.25", "NULL"}},
     "0.25 0.28 0.03 | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL"},
    {"tre aliquote",
     "2",
     "NULL",
     "NULL",
     {{"50.00", "22"}, {"30.00", "22"}, {"30.00", "10"}, {"20.00", "NULL"}, {"NULL", "NULL"}},
     "130.00 150.60 NULL | 80.00 30.00 20.00 | 22.00 10.00 NULL | 17.60 3.00 NULL"},
    {"tre aliquote con bollo",
     "2",
     "NULL",
     "2.00",
     {{"100.00", "4"}, {"10.00", "10"}},
     "110.00 117.00 NULL | 100.00 10.00 NULL | 4.00 10.00 NULL | 4.00 1.00 NULL"},
    {"sconto che rende negativo un gruppo",
     "2",
     "NULL",
     "NULL",
     {{"100.00", "22"}, {"50.00", "0"}, {"-10.00", "10"}},
     "140.00 161.00 NULL | 100.00 50.00 NULL | 22.00 NULL 10.00 | 22.00 NULL NULL"},
    {"imposta sotto il mezzo centesimo",
     "2",
     "NULL",
     "NULL",
     {{"0.45", "1.10"}},
     "0.45 0.45 NULL | 0.45 NULL NULL | 1.10 NULL NULL | NULL NULL NULL"},
    {"nota di credito con aliquota unica",
     "1",
     "22",
     "NULL",
     {{"-100.00", "NULL"}},
     "-100.00 -122.00 NULL | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL"},
    {"nota di credito senza IVA con bollo",
     "0",
     "NULL",
     "2.00",
     {{"-50.00", "NULL"}},
     "-50.00 -48.00 NULL | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL"},
    {"senza righe", "1", "22", "2.00", {}, "0.00 2.00 NULL | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL"},
    {"righe che in double non fanno cento",
     "1",
     "22",
     "NULL",
     {{"16.75", "NULL"}, {"52.01", "NULL"}, {"31.24", "NULL"}},
     "100.00 122.00 22.00 | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL"},
    {"0,1 + 0,2 al 10%",
     "2",
     "NULL",
     "NULL",
     {{"0.10", "10"}, {"0.20", "10"}},
     "0.30 0.33 NULL | 0.30 NULL NULL | 10.00 NULL NULL | 0.03 NULL NULL"},
    // the tax of an imponibile this large in a double falls under the half cent
    {"mezzo centesimo d'imposta su un imponibile alto",
     "2",
     "NULL",
     "NULL",
     {{"38137904.25", "22"}},
     "38137904.25 46528243.19 NULL | 38137904.25 NULL NULL | 22.00 NULL NULL | 8390338.94 NULL NULL"},
    {"mezzo centesimo d'imposta con due aliquote",
     "2",
     "NULL",
     "NULL",
     {{"38228972.75", "22"}, {"0.25", "10"}},
     "38228973.00 46639347.04 NULL | 38228972.75 0.25 NULL | 22.00 10.00 NULL | 8410374.01 0.03 NULL"},
};

class TotaliTest : public DocumentiTest {
protected:
    void documento(const QString &testata, const QString &righe, int id, const CasoTotali &c)
    {
        esegui(QStringLiteral("INSERT INTO %1 (ID, TIPOIVA, PERCIVA, FLAG1) VALUES (%2, %3, %4, %5)")
                   .arg(testata)
                   .arg(id)
                   .arg(QLatin1String(c.tipoIva), QLatin1String(c.perciva), QLatin1String(c.bollo)));
        int n = 0;
        for (const Riga &r : c.righe)
            esegui(QStringLiteral("INSERT INTO %1 (IDFATTURA, NRIGA, IMPORTO, ALIQUOTAIVA) VALUES (%2, %3, %4, %5)")
                       .arg(righe)
                       .arg(id)
                       .arg(++n)
                       .arg(QLatin1String(r.importo), QLatin1String(r.aliquota)));
    }
    // The stored totals, grouped as the cases write them.
    QString totali(const QString &testata, int id)
    {
        const QList<QVariantList> r = LeggiRighe(
            inst.archivio,
            QStringLiteral("SELECT %1 FROM %2 WHERE ID=%3").arg(QLatin1String(ColonneTotali), testata).arg(id));
        if (r.isEmpty())
            return QStringLiteral("nessun documento");
        QStringList v;
        for (const QVariant &x : r.first())
            v << (x.isNull() ? QStringLiteral("NULL") : QString::number(x.toDouble(), 'f', 2));
        return v.mid(0, 3).join(' ') + " | " + v.mid(3, 3).join(' ') + " | " + v.mid(6, 3).join(' ') + " | " +
               v.mid(9, 3).join(' ');
    }
    // A row written by the window in its own transaction, as the rows frame does.
    void rigaNellaTransazione(const QString &righe, int id, int nriga, const char *importo, const char *aliquota)
    {
        IBQuery q(nullptr, tx()->IBDatabase1(), tx()->IBTransaction1());
        q.SQL = {QStringLiteral("INSERT INTO %1 (IDFATTURA, NRIGA, IMPORTO, ALIQUOTAIVA) VALUES (%2, %3, %4, %5)")
                     .arg(righe)
                     .arg(id)
                     .arg(nriga)
                     .arg(QLatin1String(importo), QLatin1String(aliquota))};
        q.ExecSQL();
    }
};

TEST_F(TotaliTest, TreModiIva)
{
    int id = 1;
    for (const CasoTotali &c : kCasi)
        documento("FATTURE", "RIGHE", id++, c);
    rinfresca();
    id = 1;
    for (const CasoTotali &c : kCasi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Resoconto(doc().CalcolaImportiTotaliFattura(QString::number(id), true)), "sì");
        EXPECT_EQ(totali("FATTURE", id), QLatin1String(c.attesi));
        ++id;
    }
}

// Each kind's member writes its own table from its own rows.
TEST_F(TotaliTest, OgniTipoSulleSueTabelle)
{
    const CasoTotali &c = kCasi[5]; // three rates
    for (const DescrittoreDocumento &d : Descrittori())
        documento(d.Testata(), d.Righe(), 40 + d.tipo, c);
    rinfresca();
    using Calcolo = EsitoDocumento (TDataModuleDocumenti::*)(const QString &, bool);
    const Calcolo membri[] = {
        &TDataModuleDocumenti::CalcolaImportiTotaliFattura, &TDataModuleDocumenti::CalcolaImportiTotaliPreFattura,
        &TDataModuleDocumenti::CalcolaImportiTotaliFattura2, &TDataModuleDocumenti::CalcolaImportiTotaliFattura3,
        &TDataModuleDocumenti::CalcolaImportiTotaliFatturaProf};
    for (const DescrittoreDocumento &d : Descrittori()) {
        SCOPED_TRACE(d.testata);
        EXPECT_TRUE((doc().*membri[d.tipo])(QString::number(40 + d.tipo), true));
        for (const DescrittoreDocumento &altro : Descrittori())
            EXPECT_EQ(totali(altro.Testata(), 40 + altro.tipo) == QLatin1String(c.attesi), altro.tipo <= d.tipo)
                << altro.testata;
    }
}

// A fourth rate: nothing is written, the warning is given once to show, and
// the caller that writes rows and totals together rolls both back.
TEST_F(TotaliTest, PiuDiTreAliquote)
{
    const CasoTotali quattro = {"quattro aliquote",
                                "2",
                                "NULL",
                                "NULL",
                                {{"40.00", "22"}, {"30.00", "10"}, {"20.00", "4"}, {"10.00", "NULL"}},
                                ""};
    const CasoTotali tre = {
        "tre aliquote", "2", "NULL", "NULL", {{"40.00", "22"}, {"30.00", "10"}, {"20.00", "4"}}, ""};
    documento("FATTURE", "RIGHE", 1, quattro);
    documento("FTPROF", "RFTPROF", 2, tre);
    esegui("UPDATE FATTURE SET TOTALEIMPORTI=1, TOTALEFATTURA=999 WHERE ID=1");
    rinfresca();
    const QString prima = totali("FATTURE", 1);

    EXPECT_EQ(Resoconto(doc().CalcolaImportiTotaliFattura("1", true)), "no, avviso: " + TroppeAliquote);
    VerificaCopione();
    EXPECT_EQ(totali("FATTURE", 1), prima);

    // the rows frame: a fourth rate typed, rows and totals in one transaction
    ASSERT_TRUE(doc().CalcolaImportiTotaliFatturaProf("2", true));
    const QString treAliquote = totali("FTPROF", 2);
    rigaNellaTransazione("RFTPROF", 2, 4, "5.00", "5");
    EXPECT_EQ(Resoconto(doc().CalcolaImportiTotaliFatturaProf("2", false)), "no, avviso: " + TroppeAliquote);
    VerificaCopione();
    Propria(tx()->IBTransaction1())->RollbackRetaining();
    EXPECT_EQ(conta("SELECT * FROM RFTPROF WHERE IDFATTURA=2"), 3);
    EXPECT_EQ(totali("FTPROF", 2), treAliquote);

    // without a fourth rate the caller's commit writes both
    rigaNellaTransazione("RFTPROF", 2, 4, "5.00", "22");
    EXPECT_TRUE(doc().CalcolaImportiTotaliFatturaProf("2", false));
    EXPECT_EQ(totali("FTPROF", 2), treAliquote) << "nothing committed yet";
    Propria(tx()->IBTransaction1())->CommitRetaining();
    EXPECT_EQ(totali("FTPROF", 2), "95.00 108.70 NULL | 45.00 30.00 20.00 | 22.00 10.00 4.00 | 9.90 3.00 0.80");
}

// The update fails (another workstation holds the header): told as another
// operator's change, never as an internal error; "Errore.sql", the previous
// totals; with commit the work is rolled back, without it is left to the caller.
TEST_F(TotaliTest, AggiornamentoFallito)
{
    documento("FATTUR2", "RIGHE2", 5, kCasi[2]);
    rinfresca();
    Terzo altro(inst.archivio);
    ASSERT_TRUE(altro.Esegui("UPDATE FATTUR2 SET ID=ID WHERE ID=5"));

    EXPECT_EQ(Resoconto(doc().CalcolaImportiTotaliFattura2("5", true)), "no, avviso: " + TotaliContesi);
    VerificaCopione();
    const QString sql = erroreSql();
    EXPECT_TRUE(sql.startsWith("UPDATE FATTUR2 SET\r\nTOTALEIMPORTI=100,\r\nTOTALEFATTURA=124\r\n,IMPORTOIVA=22\r\n"))
        << sql.toStdString();
    EXPECT_TRUE(sql.endsWith("WHERE ID=5")) << sql.toStdString();

    // without commit: the caller's pending row stays for the caller to decide
    rigaNellaTransazione("RIGHE2", 5, 9, "1.00", "NULL");
    EXPECT_EQ(Resoconto(doc().CalcolaImportiTotaliFattura2("5", false)), "no, avviso: " + TotaliContesi);
    VerificaCopione();
    {
        IBQuery q(nullptr, tx()->IBDatabase1(), tx()->IBTransaction1());
        q.SQL = {"SELECT * FROM RIGHE2 WHERE IDFATTURA=5 AND NRIGA=9"};
        q.Open();
        EXPECT_FALSE(q.Eof());
    }
    Propria(tx()->IBTransaction1())->RollbackRetaining();
    altro.tr.Rollback();
    EXPECT_EQ(totali("FATTUR2", 5), "NULL NULL NULL | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL");
}

// The totals of a save written in a transaction of the save's own, which then
// goes: the facet's statements are left on no transaction, and the window's
// next operations (a new document, its totals, a number given to a document)
// run in the window's own, as if the save had never been.
TEST_F(TotaliTest, DopoLaTransazioneDelSalvataggio)
{
    documento("FATTURE", "RIGHE", 500, kCasi[2]);
    {
        TransazionePropria salvataggio(nullptr, tx()->IBDatabase1());
        salvataggio.Params = tx()->IBTransaction1()->Params;
        GuardiaScrittura g(&salvataggio, GuardiaScrittura::Fine::Chiudendo);
        EXPECT_TRUE(doc().CalcolaImportiTotali(TipoFattura, "500", &salvataggio));
        g.Conferma();
    }
    EXPECT_EQ(totali("FATTURE", 500), "100.00 124.00 22.00 | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL");

    QString id;
    ASSERT_EQ(Resoconto(doc().InserisciFattura(id, 0, oggi)), "sì");
    rigaNellaTransazione("RIGHE", id.toInt(), 1, "7.00", "NULL");
    EXPECT_EQ(Resoconto(doc().CalcolaImportiTotaliFattura(id, true)), "sì");
    EXPECT_EQ(totali("FATTURE", id.toInt()), "7.00 7.00 NULL | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL");
    esegui("INSERT INTO FATTURE (ID, DATAFATTURA, TIPOFATT) VALUES (900, '2025-03-10', 'STD UNO')");
    rinfresca();
    EXPECT_TRUE(doc().AssegnaNumeroDocumento("900", TipoFattura));
    EXPECT_EQ(testo("SELECT NFATTURA FROM FATTURE WHERE ID=900"), "00002");
    VerificaCopione();
}

// A window on its caller's context (the agenda's, a clinical record's): a
// save that meets another workstation's pending write, the save again, then
// a new document and its totals through the caller's context. Each save runs
// in a transaction of its own, gone with it: no statement of the documents
// is left on it (the sanitizers' build runs this sequence).
TEST_F(TotaliTest, ConflittoPoiNuovoSulContestoDelChiamante)
{
    documento("FATTURE", "RIGHE", 500, kCasi[0]);
    rinfresca();
    ConfigurazioneEditazione cfg;
    cfg.Tabella.Database = tx()->IBDatabase1();
    cfg.Tabella.Transazione = scritture();
    cfg.Tabella.Tabella = QStringLiteral("FATTURE");
    cfg.Tabella.ColonnaChiave = QStringLiteral("ID");
    cfg.Tabella.ChiaveIntera = true;
    cfg.ContestoDelChiamante = [this] { return tx(); };
    ProtocolloEditazione p;
    p.Configura(std::move(cfg));
    ASSERT_TRUE(p.Edita("500"));
    // the header's stamp and the totals it makes, in the save's unit of work
    const auto salva = [&] {
        Esito conflitto = true;
        const std::optional<bool> scritto = p.Salva(
            [&](IBTransaction *tr) {
                GuardiaScrittura g(tr);
                IBQuery q(nullptr, tx()->IBDatabase1(), tr);
                q.SQL = {QStringLiteral("UPDATE FATTURE SET FLAG1=3 WHERE ID=500")};
                q.ExecSQL();
                if (!doc().CalcolaImportiTotali(TipoFattura, QStringLiteral("500"), tr))
                    return false;
                g.Conferma();
                return true;
            },
            conflitto);
        return scritto ? QString::number(*scritto) : Resoconto(conflitto);
    };
    // written without totals: only a save computes them
    const QString prima = QStringLiteral("NULL NULL NULL | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL");
    {
        LockEsterno altro(inst.archivio, QStringLiteral("UPDATE FATTURE SET ID=ID WHERE ID=500"));
        EXPECT_EQ(salva(), "no, avviso: " + MessaggiEditazione::ModificatoDaAltri);
        EXPECT_EQ(totali("FATTURE", 500), prima);
        EXPECT_EQ(p.Stato(), StatoEdit::Editazione);
    }
    EXPECT_EQ(salva(), "1");
    p.Memorizzato();
    EXPECT_EQ(totali("FATTURE", 500), "15.50 18.50 NULL | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL");

    // "Nuovo" and its totals on the caller's context, by the statements the saves ran
    QString id;
    ASSERT_EQ(Resoconto(doc().InserisciFattura(id, 0, oggi)), "sì");
    rigaNellaTransazione("RIGHE", id.toInt(), 1, "7.00", "NULL");
    EXPECT_EQ(Resoconto(doc().CalcolaImportiTotaliFattura(id, true)), "sì");
    EXPECT_EQ(totali("FATTURE", id.toInt()), "7.00 7.00 NULL | NULL NULL NULL | NULL NULL NULL | NULL NULL NULL");
    VerificaCopione();
}

TEST_F(TotaliTest, DatiNonValidi)
{
    esegui("INSERT INTO FATTURE (ID, TIPOIVA, TOTALEFATTURA) VALUES (1, 5, 7)");
    esegui("INSERT INTO RIGHE (IDFATTURA, NRIGA, IMPORTO) VALUES (1, 1, 10)");
    rinfresca();
    struct Caso {
        const char *nome;
        int tipo;
        const char *id;
        QString esito;
    } casi[] = {
        {"tipo inesistente", 7, "1", "no, errore: Errore interno: tipo documento non valido (7)"},
        {"identificativo non numerico", 0, "abc",
         "no, errore: Errore interno: identificativo del documento non valido (\"abc\")"},
        {"identificativo con apostrofo", 0, "1' OR '1'='1",
         "no, errore: Errore interno: identificativo del documento non valido (\"1' OR '1'='1\")"},
        {"documento inesistente", 0, "999", "no, errore: " + ErroreCalcolo},
        {"tipo IVA sconosciuto", 0, "1",
         "no, avviso: Attenzione: il tipo IVA del documento (5) non è valido: i totali non sono stati ricalcolati"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Resoconto(doc().CalcolaImportiTotali(c.tipo, QString::fromUtf8(c.id), true)), c.esito);
        VerificaCopione();
    }
    EXPECT_EQ(testo("SELECT TOTALEFATTURA FROM FATTURE WHERE ID=1"), "7.00");
    EXPECT_EQ(testo("SELECT TOTALEIMPORTI FROM FATTURE WHERE ID=1"), "NULL");
}

TEST_F(TotaliTest, ImportoDellaRiga)
{
    struct Caso {
        const char *quantita, *prezzo, *importo;
    } casi[] = {
        {"3", "1,115", "3,35"},
        {"-3", "1,115", "-3,35"},
        {"2", "0,005", "0,01"},
        {"1,5", "10,01", "15,02"},
        {"1", "2,675", "2,68"},
        {"3", "0,1", "0,30"},
        {"0", "99", "0,00"},
        {"7", "-0,0049", "-0,03"},
        // a double of the product falls under the half cent: exact, it is the next cent
        {"1", "16777589,365", "16777589,37"},
        {"1", "16778064,505", "16778064,51"},
        {"-1", "16777826,935", "-16777826,94"},
    };
    using Membro = Importo (*)(Importo, Importo);
    const Membro membri[] = {&TDataModuleDocumenti::ImportoRigaFatture, &TDataModuleDocumenti::ImportoRigaPreFatture,
                             &TDataModuleDocumenti::ImportoRigaFatture2, &TDataModuleDocumenti::ImportoRigaFatture3,
                             &TDataModuleDocumenti::ImportoRigaFattureProf};
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.quantita) + " x " + c.prezzo);
        const Importo q = *Importo::DaTesto(QString::fromUtf8(c.quantita));
        const Importo p = *Importo::DaTesto(QString::fromUtf8(c.prezzo));
        for (Membro m : membri)
            EXPECT_EQ(m(q, p).Formatta(2), QString::fromUtf8(c.importo));
    }
}

} // namespace
