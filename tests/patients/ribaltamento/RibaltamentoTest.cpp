// The copy of a client between the two company archives, both ways: the
// check's two questions, the columns each archive takes, the new code of the
// target, a failed copy, and two workstations copying into one archive.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>
#include <iostream>

#include "DueDitte.h"
#include "Postazione.h"
#include "ProprietarioContesto.h"
#include "foundation/Avvio.h"
#include "foundation/TabXForm.h"
#include "patients/DataModuleClienti.h"
#include "patients/RClientiAltForm.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Acuto = QStringLiteral("\u00B4");
const QString Problemi = QStringLiteral("Problemi nell'autoincremento codice");

// The two directions as the data module names them.
struct Verso {
    const char *nome;
    bool suAlternativo; // "Su": from the current archive into the alternative one
};
const Verso Versi[] = {{"Da", false}, {"Su", true}};

bool verifica(TDataModuleCuravelF *dm, const Verso &v, const QString &codice)
{
    return v.suAlternativo ? ChiediRibaltamento(Clienti(dm).DomandaRibaltamentoPazienteSuDittaAlt(codice))
                           : ChiediRibaltamento(Clienti(dm).DomandaRibaltamentoPazienteDaDittaAlt(codice));
}

bool ribalta(TDataModuleCuravelF *dm, const Verso &v, const QString &codice, QString &nuovo)
{
    return v.suAlternativo ? MostraEsito(Clienti(dm).RibaltamentoPazienteSuDittaAlt(codice, nuovo))
                           : MostraEsito(Clienti(dm).RibaltamentoPazienteDaDittaAlt(codice, nuovo));
}

QString doppione(const QString &titolo)
{
    return "Attenzione: il paziente che si vuole ribaltare risulta già presente negli archivi " + titolo +
           ". Effettuare comunque il ribaltamento?";
}

QString conferma(const QString &da, const QString &a)
{
    return "Confermare il ribaltamento del paziente selezionato dagli archivi " + da + " agli archivi " + a + "?";
}

class Ribaltamento : public DueDitte {
protected:
    // One value of the target's row as text; "~" for NULL.
    QString valore(bool alternativo, const QString &colonna, const QString &codice)
    {
        const QVariant v =
            LeggiValore(Archivio(alternativo), "SELECT " + colonna + " FROM CLIENTI WHERE CODICE='" + codice + "'");
        if (v.isNull())
            return QStringLiteral("~");
        return v.typeId() == QMetaType::QDate ? v.toDate().toString("yyyy-MM-dd") : v.toString();
    }
    void svuota()
    {
        EseguiSu(alt, "DELETE FROM CLIENTI");
        inst.SQLArchivio("DELETE FROM CLIENTI");
        Propria(dm->TabX()->IBTransaction1())->Commit(); // a fresh view of both archives
        Propria(dm->TabX()->IBTransaction2())->Commit();
    }
};

// The duplicate search runs in the target archive and the warning names it;
// without a search only the confirmation from source to target is asked.
TEST_F(Ribaltamento, LeDueDomandeDelControllo)
{
    const struct {
        const char *nome;
        const char *sorgente, *presente; // RAGSOC, DATANASCITA, CITTA
        bool doppione;
    } casi[] = {
        {"same name and birth date", "'ROSSI MARIO', '1970-05-12', 'ROMA'", "'ROSSI MARIO', '1970-05-12', 'MILANO'",
         true},
        {"no birth date, same town", "'ROSSI MARIO', NULL, 'ROMA'", "'ROSSI MARIO', '1970-05-12', 'ROMA'", true},
        {"same name, other birth date", "'ROSSI MARIO', '1970-05-12', 'ROMA'", "'ROSSI MARIO', '1971-01-01', 'ROMA'",
         false},
        {"a name only: no search", "'ROSSI MARIO', NULL, NULL", "'ROSSI MARIO', NULL, NULL", false},
        // the same client in the source archive is not a duplicate of itself
        {"only in the source archive", "'ROSSI MARIO', '1970-05-12', 'ROMA'", nullptr, false},
    };
    Imposta("TitoloCliCorr", "SEDE");
    Imposta("TitoloCliAlt", "FILIALE");
    Apri();
    for (const Verso &v : Versi) {
        const QString sorgente = v.suAlternativo ? "SEDE" : "FILIALE";
        const QString destinazione = v.suAlternativo ? "FILIALE" : "SEDE";
        for (const auto &c : casi) {
            SCOPED_TRACE(std::string(v.nome) + ": " + c.nome);
            svuota();
            Cliente(!v.suAlternativo, QString("'S1', ") + c.sorgente);
            if (c.presente)
                Cliente(v.suAlternativo, QString("'T1', ") + c.presente);
            const QString domanda = c.doppione ? doppione(destinazione) : conferma(sorgente, destinazione);
            for (int risposta : {mrNo, mrYes}) {
                copione->Messaggio(domanda, risposta);
                EXPECT_EQ(verifica(dm, v, "S1"), risposta == mrYes);
                VerificaCopione();
            }
            // a check copies nothing
            EXPECT_EQ(ContaRighe(Archivio(v.suAlternativo), "SELECT * FROM CLIENTI"), c.presente ? 1 : 0);
        }
    }
}

TEST_F(Ribaltamento, TitoliPredefinitiDegliArchivi)
{
    Cliente(false, "'C1', 'ROSSI MARIO', NULL, 'ROMA'");
    Cliente(true, "'A1', 'ROSSI MARIO', NULL, 'ROMA'");
    Apri();
    copione->Messaggio(doppione("alternativi"), mrYes);
    EXPECT_TRUE(ChiediRibaltamento(Clienti(dm).DomandaRibaltamentoPazienteSuDittaAlt("C1")));
    copione->Messaggio(doppione("correnti"), mrYes);
    EXPECT_TRUE(ChiediRibaltamento(Clienti(dm).DomandaRibaltamentoPazienteDaDittaAlt("A1")));
}

// Into the current archive 43 columns, into the alternative one the first 37:
// texts with "´" for the apostrophe, empty as NULL, DATIINCOMPLETI never
// NULL, the codes of other tables as they stand.
TEST_F(Ribaltamento, LeColonneDiCiascunVerso)
{
    const QString riga =
        "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, INDIRIZZO, CAP, CITTA, PROVINCIA, SIGLANAZIONE, PI, CF,"
        " DATANASCITA, LUOGONASCITA, PROVINCIADINASCITA, SESSO, TELEFONO, TELAB, TELUFF, TELCEL, TELFAX,"
        " CELLRICHIAMIEAVVISI, INVIATODA, MEDICOCURANTE, NOTE, NOMEINFORTUNISTICA, DATIINCOMPLETI,"
        " CONSENSO1RICHIAMI, CONSENSO2AVVISOVISITE, CONSENSO3VARIE, DATARICHIAMO, AZIONERICHIAMO, MOTIVORICHIAMO,"
        " NUMEROLIBRETTOSANITARIO, STATUS, CLASSIFICAZIONE1, CLASSIFICAZIONE2, ESENZIONE, NUMEROASL,"
        " CODICEREGIONALEMEDICO, EMAIL, PEC, CODICEDESTINATARIO, INTESTATARIO, PERSONACOLLEGATA, PAGAMENTO, BANCA)"
        " VALUES ('S7', 'O''HARA PIA', 'O''HARA', 'PIA', 'VIA DELL''ORTO 1', '36100', 'VICENZA', 'VI', 'I',"
        " '01234567890', 'HRAPIA80A41L840X', '1980-01-01', 'VICENZA', 'VI', 'F', '0444 1', '', '0444 2', '333 3',"
        " NULL, '347 4', 'P1', 'P2', 'riga uno' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'l''altra', 'INAIL', NULL,"
        " '1', '0', '1', '2024-03-05', 'TELEFONARE', 'CONTROLLO', 'LIB1', 'ATTIVO', 'SPORTIVO', 'ADULTO', 'E01',"
        " 12, 'R123', 'pia@example.it', 'pia@pec.it', 'ABC1234', 'S1', 'S2', 'RB', 'BANCA1')";
    const struct {
        const char *colonna;
        QString atteso;    // "~" for NULL
        bool soloCorrente; // not carried into the alternative archive
    } attesi[] = {
        {"RAGSOC", "O" + Acuto + "HARA PIA", false},
        {"INDIRIZZO", "VIA DELL" + Acuto + "ORTO 1", false},
        {"CAP", "36100", false},
        {"CITTA", "VICENZA", false},
        {"PROVINCIA", "VI", false},
        {"PI", "01234567890", false},
        {"CF", "HRAPIA80A41L840X", false},
        {"DATANASCITA", "1980-01-01", false},
        {"LUOGONASCITA", "VICENZA", false},
        {"SESSO", "F", false},
        {"TELEFONO", "0444 1", false},
        {"TELAB", "~", false},
        {"TELUFF", "0444 2", false},
        {"TELCEL", "333 3", false},
        {"TELFAX", "~", false},
        {"CELLRICHIAMIEAVVISI", "347 4", false},
        {"INVIATODA", "P1", false},
        {"MEDICOCURANTE", "P2", false},
        {"NOTE", "riga uno\r\nl" + Acuto + "altra", false},
        {"DATIINCOMPLETI", "0", false},
        {"CONSENSO1RICHIAMI", "1", false},
        {"CONSENSO2AVVISOVISITE", "0", false},
        {"CONSENSO3VARIE", "1", false},
        {"DATARICHIAMO", "2024-03-05", false},
        {"AZIONERICHIAMO", "TELEFONARE", false},
        {"MOTIVORICHIAMO", "CONTROLLO", false},
        {"NUMEROLIBRETTOSANITARIO", "LIB1", false},
        {"STATUS", "ATTIVO", false},
        {"CLASSIFICAZIONE1", "SPORTIVO", false},
        {"CLASSIFICAZIONE2", "ADULTO", false},
        {"ESENZIONE", "E01", false},
        {"NUMEROASL", "12", false},
        {"CODICEREGIONALEMEDICO", "R123", false},
        {"EMAIL", "pia@example.it", false},
        {"PAGAMENTO", "RB", false},
        {"BANCA", "BANCA1", false},
        {"COGNOME", "O" + Acuto + "HARA", true},
        {"NOME", "PIA", true},
        {"SIGLANAZIONE", "I", true},
        {"PROVINCIADINASCITA", "VI", true},
        {"PEC", "pia@pec.it", true},
        {"CODICEDESTINATARIO", "ABC1234", true},
        // carried by neither direction
        {"NOMEINFORTUNISTICA", "~", true},
        {"INTESTATARIO", "~", true},
        {"PERSONACOLLEGATA", "~", true},
    };
    Apri();
    for (const Verso &v : Versi) {
        SCOPED_TRACE(v.nome);
        svuota();
        EseguiSu(Archivio(!v.suAlternativo), riga);
        QString codice = "vecchio";
        ASSERT_TRUE(ribalta(dm, v, "S7", codice));
        EXPECT_EQ(codice, "0000001");
        const bool inAlt = v.suAlternativo;
        for (const auto &a : attesi) {
            SCOPED_TRACE(a.colonna);
            const bool portata = !(a.soloCorrente && inAlt) && QString(a.colonna) != "NOMEINFORTUNISTICA" &&
                                 QString(a.colonna) != "INTESTATARIO" && QString(a.colonna) != "PERSONACOLLEGATA";
            EXPECT_EQ(valore(inAlt, a.colonna, codice), portata ? a.atteso : QStringLiteral("~"));
        }
        EXPECT_FALSE(valore(inAlt, "DATAORACREAZIONE", codice) == "~");
        // the source stays as it was
        EXPECT_EQ(valore(!inAlt, "RAGSOC", "S7"), "O'HARA PIA");
        EXPECT_EQ(ContaRighe(Archivio(!inAlt), "SELECT * FROM CLIENTI"), 1);
    }
    // a flag "1" stays "1"
    inst.SQLArchivio("UPDATE CLIENTI SET DATIINCOMPLETI='1' WHERE CODICE='S7'");
    Propria(dm->TabX()->IBTransaction1())->Commit();
    QString codice;
    ASSERT_TRUE(MostraEsito(Clienti(dm).RibaltamentoPazienteSuDittaAlt("S7", codice)));
    EXPECT_EQ(codice, "0000002");
    EXPECT_EQ(valore(true, "DATIINCOMPLETI", codice), "1");
}

// The target's next code: the highest plus one, zero-padded to its width; a
// highest code that is no number stops the copy with its message.
TEST_F(Ribaltamento, IlNuovoCodiceDellArchivioDiDestinazione)
{
    const struct {
        QStringList codici;
        const char *atteso;
    } casi[] = {{{}, "0000001"}, {{"0041"}, "0042"}, {{"99"}, "100"}, {{"0000998", "0000999"}, "0001000"}};
    Apri();
    for (const Verso &v : Versi) {
        for (const auto &c : casi) {
            SCOPED_TRACE(std::string(v.nome) + " " + c.atteso);
            svuota();
            Cliente(!v.suAlternativo, "'S1', 'VERDI ROSA', NULL, NULL");
            for (const QString &k : c.codici)
                Cliente(v.suAlternativo, "'" + k + "', 'GIA PRESENTE', NULL, NULL");
            QString codice;
            ASSERT_TRUE(ribalta(dm, v, "S1", codice));
            EXPECT_EQ(codice, QString(c.atteso));
            EXPECT_EQ(valore(v.suAlternativo, "RAGSOC", codice), "VERDI ROSA");
            EXPECT_EQ(ContaRighe(Archivio(v.suAlternativo), "SELECT * FROM CLIENTI WHERE RAGSOC='GIA PRESENTE'"),
                      int(c.codici.size()));
        }
        SCOPED_TRACE(std::string(v.nome) + " not a number");
        svuota();
        Cliente(!v.suAlternativo, "'S1', 'VERDI ROSA', NULL, NULL");
        Cliente(v.suAlternativo, "'X12', 'GIA PRESENTE', NULL, NULL");
        copione->Messaggio(Problemi);
        QString codice = "vecchio";
        EXPECT_FALSE(ribalta(dm, v, "S1", codice));
        EXPECT_EQ(codice, "");
        EXPECT_EQ(ContaRighe(Archivio(v.suAlternativo), "SELECT * FROM CLIENTI"), 1);
        VerificaCopione();
    }
}

// A statement the target refuses writes nothing there and leaves its text in
// Errore.sql; the new code keeps the code that was taken.
TEST_F(Ribaltamento, UnaCopiaFallitaNonToccaLaDestinazione)
{
    Imposta("TitoloCliCorr", "SEDE");
    Imposta("TitoloCliAlt", "FILIALE");
    // a name wider than the alternative archive's column
    inst.SQLArchivio("ALTER TABLE CLIENTI ALTER COLUMN RAGSOC TYPE VARCHAR(200)");
    inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', '" + QString(100, 'X') + "')");
    Cliente(true, "'0005', 'GIA PRESENTE', NULL, NULL");
    Apri();
    QFile::remove(QDir::current().filePath("Errore.sql"));

    copione->Messaggio("Errore interno durante il riversamento del cliente dagli archivi SEDE agli archivi FILIALE");
    QString codice;
    EXPECT_FALSE(MostraEsito(Clienti(dm).RibaltamentoPazienteSuDittaAlt("C1", codice)));
    EXPECT_EQ(codice, "0006");
    EXPECT_EQ(ContaRighe(alt, "SELECT * FROM CLIENTI"), 1);
    QFile f(QDir::current().filePath("Errore.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("INSERT INTO CLIENTI"));
    VerificaCopione();

    // a client gone from the source is not copied as an empty card
    copione->Messaggio("Errore interno durante il riversamento del cliente dagli archivi SEDE agli archivi FILIALE");
    EXPECT_FALSE(MostraEsito(Clienti(dm).RibaltamentoPazienteSuDittaAlt("NESSUNO", codice)));
    EXPECT_EQ(ContaRighe(alt, "SELECT * FROM CLIENTI"), 1);
}

// Another workstation holds the code the copy would take, not yet committed,
// and commits it a moment later: the copy never writes over it, it takes the
// next code (into the alternative archive, whose transaction waits, once the
// other has committed).
const bool g_tieni = RegistraModo("tieni", [](CanalePostazione &c) {
    IBDatabase db;
    db.DatabaseName = c.argomenti.value(0);
    db.Open();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {"INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000002', 'DELL ALTRA POSTAZIONE')"};
    q.ExecSQL();
    c.Rispondi("PRONTO");
    if (c.Leggi() != "VIA")
        return;
    // Commits once the copy's insert of the same code waits on this
    // transaction (seen running in two snapshots in a row: a one-row insert
    // is held, not on its way), or once the copy is done without waiting.
    TransazionePropria guarda(nullptr, &db);
    IBQuery stato(nullptr, &db, &guarda);
    stato.SQL = {"SELECT (SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID<>CURRENT_CONNECTION",
                 "AND MON$STATE=1 AND MON$SQL_TEXT STARTING WITH 'INSERT INTO CLIENTI'),",
                 "(SELECT COUNT(*) FROM CLIENTI WHERE RAGSOC='VERDI ROSA') FROM RDB$DATABASE"};
    QElapsedTimer attesa;
    attesa.start();
    for (int visto = 0; visto < 2 && attesa.elapsed() < 30000;) {
        guarda.StartTransaction(); // each transaction its own snapshot of the monitoring tables
        stato.Open();
        visto = stato.Fields(1).AsInteger() > 0 ? 2 : stato.Fields(0).AsInteger() > 0 ? visto + 1 : 0;
        stato.Close();
        guarda.Commit();
        if (visto < 2)
            QThread::msleep(10);
    }
    tr.Commit();
    c.Rispondi("FATTO");
});

TEST_F(Ribaltamento, UnCodiceTenutoDaUnAltraPostazione)
{
    Apri();
    for (const Verso &v : Versi) {
        SCOPED_TRACE(v.nome);
        svuota();
        Cliente(!v.suAlternativo, "'S1', 'VERDI ROSA', NULL, NULL");
        Cliente(v.suAlternativo, "'0000001', 'PRIMO', NULL, NULL");
        Postazione altra("tieni", {Archivio(v.suAlternativo)});
        ASSERT_EQ(altra.Attendi("PRONTO", 60000), "");
        altra.Scrivi("VIA");
        QString codice;
        EXPECT_TRUE(ribalta(dm, v, "S1", codice));
        EXPECT_EQ(codice, "0000003");
        EXPECT_EQ(altra.Attendi("FATTO"), "");
        EXPECT_TRUE(altra.Termina());
        EXPECT_EQ(valore(v.suAlternativo, "RAGSOC", "0000002"), "DELL ALTRA POSTAZIONE");
        EXPECT_EQ(valore(v.suAlternativo, "RAGSOC", "0000003"), "VERDI ROSA");
    }
}

// ---------------------------------------------------------------- two workstations

// A workstation copying clients of its current archive into the alternative
// one: ready once its context and both archives are open, it copies on "VIA"
// and answers the new codes ("-" for a failed copy) and its dialogs.
const bool g_ribalta = RegistraModo("ribalta", [](CanalePostazione &c) {
    ImpostaCartellaProgramma(c.argomenti.value(0));
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(c.argomenti.value(1).toInt());
    TDataModuleCuravelF *dm = *contesto.CellaDataModule;
    MostraEsito(dm->ConnettiArchivioAlt());
    if (!dm->TabX()->IBDatabase2()->Connected()) {
        c.Rispondi("ERRORE", "archivio alternativo non raggiunto");
        return;
    }
    c.Rispondi("PRONTO");
    if (c.Leggi() != "VIA")
        return;
    QStringList codici;
    for (const QString &k : c.argomenti.value(2).split(',')) {
        QString nuovo;
        codici << (MostraEsito(Clienti(dm).RibaltamentoPazienteSuDittaAlt(k, nuovo)) ? nuovo : QStringLiteral("-"));
    }
    c.Rispondi("CODICI", codici.join(','));
    c.Rispondi("DIALOGHI", CopioneDialoghi::Attivo()->Mostrati().join(" | "));
});

TEST_F(Ribaltamento, DuePostazioniCopianoNelloStessoArchivio)
{
    constexpr int quanti = 15;
    QStringList primi, secondi;
    for (int i = 1; i <= quanti; ++i) {
        primi << QString("P%1").arg(i);
        secondi << QString("S%1").arg(i);
        Cliente(false, QString("'P%1', 'PRIMA %1', NULL, NULL").arg(i));
        Cliente(false, QString("'S%1', 'SECONDA %1', NULL, NULL").arg(i));
    }
    Cliente(true, "'0000001', 'GIA PRESENTE', NULL, NULL");

    Postazione a("ribalta", {inst.host, "1", primi.join(',')});
    ASSERT_EQ(a.Attendi("PRONTO", 60000), "");
    Postazione b("ribalta", {inst.host, "2", secondi.join(',')});
    ASSERT_EQ(b.Attendi("PRONTO", 60000), "");
    a.Scrivi("VIA");
    b.Scrivi("VIA");
    // a copy that kept meeting the other's codes gives up with its message and
    // writes nothing; every other copy lands under a code of its own
    const QString errore =
        "Errore interno durante il riversamento del cliente dagli archivi correnti agli archivi alternativi";
    QSet<QString> dati;
    int falliti = 0;
    for (Postazione *p : {&a, &b}) {
        const QStringList codici = p->Attendi("CODICI", 120000).split(',');
        EXPECT_EQ(codici.size(), quanti);
        for (const QString &k : codici) {
            if (k == "-") {
                ++falliti;
                continue;
            }
            EXPECT_EQ(k.size(), 7) << k.toStdString();
            dati << k;
        }
        const QString dialoghi = p->Attendi("DIALOGHI");
        for (const QString &d : dialoghi.split(" | ", Qt::SkipEmptyParts))
            EXPECT_EQ(d, errore);
        EXPECT_TRUE(p->Termina());
    }
    std::cout << "copie rinunciate: " << falliti << std::endl;
    EXPECT_LE(falliti, 2);
    EXPECT_EQ(dati.size(), 2 * quanti - falliti);
    EXPECT_EQ(ContaRighe(alt, "SELECT * FROM CLIENTI"), 2 * quanti - falliti + 1);
    EXPECT_EQ(LeggiValore(alt, "SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000001'").toString(), "GIA PRESENTE");
    EXPECT_EQ(ContaRighe(alt, "SELECT RAGSOC FROM CLIENTI GROUP BY RAGSOC HAVING COUNT(*) > 1"), 0);
}

} // namespace
