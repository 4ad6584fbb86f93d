// The maintenance window's forced deletion: each kind with its rows, the
// identifiers it refuses, the look-ups and a header held by another workstation.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Manutenzione.h"

using namespace curavel;
using namespace curavel::test;

namespace {

struct Genere {
    const char *testata, *righe, *editId, *elimina, *ricerca, *didascalia, *inesistente;
    int situazioneForm, situazioneGriglia;
};

const Genere Generi[] = {
    {"FATTURE", "RIGHE", "EditIDFatture", "ButtonEliminaFatt", "ButtonIDFatture", "ID FATTURA",
     "L'ID impostato non corrisponde a nessuna fattura", 108, 109},
    {"PREFATT", "PRERIGH", "EditIDPreFatt", "ButtonEliminaPreFatt", "ButtonIDPreFatt", "ID PREFATTURA",
     "L'ID impostato non corrisponde a nessuna prefattura", 106, 107},
    {"FATTUR2", "RIGHE2", "EditIDFattur2", "ButtonEliminaFatt2", "ButtonIDFattur2", "ID FATTURA 2",
     "L'ID impostato non corrisponde a nessuna fattura 2", 110, 111},
    {"FATTUR3", "RIGHE3", "EditIDFattur3", "ButtonEliminaFatt3", "ButtonIDFattur3", "ID FATTURA 3",
     "L'ID impostato non corrisponde a nessuna fattura 3", 135, 136},
    {"FTPROF", "RFTPROF", "EditIDFtProf", "ButtonEliminaFattProf", "ButtonIDFtProf", "ID FATTURA PROF.",
     "L'ID impostato non corrisponde a nessuna fattura professionista", 112, 113},
};

class Eliminazione : public Manutenzione {
protected:
    // In every kind: a main document 10 with two rows, its internal document
    // 11 with one row, document 20 with one row and document 30 without rows.
    void documenti()
    {
        for (const Genere &g : Generi) {
            const QString t = g.testata, r = g.righe;
            documento(t, 10, "2026-03-02", "00010", "STD MOLTI", "'BIANCHI'", "VISORT", 200, 0, 200);
            documento(t, 11, "2026-03-02", "00010INT01", "INT UNO", "'BIANCHI'", "VISORT", 200, 0, 200);
            documento(t, 20, "2026-03-05", "00020", "STD UNO", "'VERDI'", "VISINT", 100, 0, 100);
            documento(t, 30, "2026-03-06", "00030", "STD UNO", "'VERDI'", "VISINT", 100, 0, 100);
            riga(r, 10, 1);
            riga(r, 10, 2);
            riga(r, 11, 1);
            riga(r, 20, 1);
        }
    }
    QLineEdit *edit(const Genere &g) { return f->findChild<QLineEdit *>(g.editId); }
    QPushButton *pulsante(const char *nome) { return f->findChild<QPushButton *>(nome); }
    int testate(const Genere &g, int id)
    {
        return conta(QString("SELECT * FROM %1 WHERE ID=%2").arg(g.testata).arg(id));
    }
    int righe(const Genere &g, int id)
    {
        return conta(QString("SELECT * FROM %1 WHERE IDFATTURA=%2").arg(g.righe).arg(id));
    }
    int tutte()
    {
        int n = 0;
        for (const Genere &g : Generi)
            n += conta(QString("SELECT * FROM %1").arg(g.testata)) + conta(QString("SELECT * FROM %1").arg(g.righe));
        return n;
    }
    bool erroreSql() { return QFile::exists(QDir::current().filePath("Errore.sql")); }
};

} // namespace

// Each kind loses its header and rows, nothing else: the main document's
// internal document and the other documents stay; the second attempt on the
// same identifier finds nothing.
TEST_F(Eliminazione, OgniGenereConLeSueRighe)
{
    documenti();
    ASSERT_NE(apri(), nullptr);
    for (int k = 0; k < 5; ++k) {
        const Genere &g = Generi[k];
        SCOPED_TRACE(g.testata);
        edit(g)->setText("10");
        copione->Messaggio("Confermare l'eliminazione?", mrYes).Messaggio("Eliminazione effettuata");
        pulsante(g.elimina)->click();
        VerificaCopione();
        EXPECT_EQ(edit(g)->text(), "10");
        EXPECT_EQ(testate(g, 10), 0);
        EXPECT_EQ(righe(g, 10), 0);
        EXPECT_EQ(testate(g, 11), 1);
        EXPECT_EQ(righe(g, 11), 1);
        EXPECT_EQ(testate(g, 20), 1);
        EXPECT_EQ(righe(g, 20), 1);
        // the other kinds are untouched so far
        for (int altro = k + 1; altro < 5; ++altro)
            EXPECT_EQ(testate(Generi[altro], 10), 1) << Generi[altro].testata;

        copione->Messaggio(g.inesistente);
        pulsante(g.elimina)->click();
        VerificaCopione();

        // an internal document goes by its own identifier, a document without rows too
        for (const char *id : {"11", "30"}) {
            edit(g)->setText(id);
            copione->Messaggio("Confermare l'eliminazione?", mrYes).Messaggio("Eliminazione effettuata");
            pulsante(g.elimina)->click();
            VerificaCopione();
        }
        EXPECT_EQ(testate(g, 11) + testate(g, 30) + righe(g, 11), 0);
        EXPECT_EQ(conta(QString("SELECT * FROM %1").arg(g.testata)), 1);
        EXPECT_EQ(conta(QString("SELECT * FROM %1").arg(g.righe)), 1);
    }
    EXPECT_FALSE(erroreSql());
}

// What the identifier edit may hold: the warnings of the row, nothing
// deleted, no statement sent with the text (no Errore.sql).
TEST_F(Eliminazione, IdentificativiRifiutati)
{
    documenti();
    ASSERT_NE(apri(), nullptr);
    const int prima = tutte();
    struct Caso {
        const char *testo;
        bool vuoto;
    };
    const Caso casi[] = {
        {"", true},     {"   ", true},          {"1' OR '1'='1", false}, {"10' OR '1'='1", false}, {"abc", false},
        {"+10", false}, {"-10", false},         {" 10", false},          {"10 ", false},           {"10.0", false},
        {"1e1", false}, {"99999999999", false}, {"4294967306", false},   {"2147483648", false},    {"99", false},
        {"0", false},
    };
    for (const Genere &g : Generi) {
        for (const Caso &c : casi) {
            edit(g)->setText(c.testo);
            if (c.vuoto)
                copione->Messaggio(
                    QString("Si prega di specificare un valore di %1 per eseguire l'operazione richiesta")
                        .arg(g.didascalia));
            else
                copione->Messaggio(g.inesistente);
            pulsante(g.elimina)->click();
            VerificaCopione();
        }
        // a No to the confirmation deletes nothing either
        edit(g)->setText("10");
        copione->Messaggio("Confermare l'eliminazione?", mrNo);
        pulsante(g.elimina)->click();
        VerificaCopione();
    }
    EXPECT_EQ(tutte(), prima);
    EXPECT_FALSE(erroreSql());
}

const QString InUso = "Attenzione: il documento è in uso da parte di un'altra postazione: non è stato eliminato. "
                      "Ripetere l'operazione più tardi";

// Another workstation holds the header: the rows deleted first come back,
// said as another workstation's hold; once it lets go the deletion goes
// through. Rows held stop the deletion before the header.
TEST_F(Eliminazione, DocumentoBloccatoDaAltraPostazione)
{
    documenti();
    ASSERT_NE(apri(), nullptr);
    const Genere &g = Generi[0];
    edit(g)->setText("10");
    {
        LockEsterno altro(inst.archivio, "UPDATE FATTURE SET ID=ID WHERE ID=10");
        copione->Messaggio("Confermare l'eliminazione?", mrYes).Messaggio(InUso);
        pulsante(g.elimina)->click();
        VerificaCopione();
        EXPECT_EQ(testate(g, 10), 1);
        EXPECT_EQ(righe(g, 10), 2);
    }
    {
        LockEsterno altro(inst.archivio, "UPDATE RIGHE SET NRIGA=NRIGA WHERE IDFATTURA=10 AND NRIGA=2");
        copione->Messaggio("Confermare l'eliminazione?", mrYes).Messaggio(InUso);
        pulsante(g.elimina)->click();
        VerificaCopione();
        EXPECT_EQ(testate(g, 10), 1);
        EXPECT_EQ(righe(g, 10), 2);
    }
    copione->Messaggio("Confermare l'eliminazione?", mrYes).Messaggio("Eliminazione effettuata");
    pulsante(g.elimina)->click();
    VerificaCopione();
    EXPECT_EQ(testate(g, 10), 0);
    EXPECT_EQ(righe(g, 10), 0);
    EXPECT_EQ(righe(g, 11), 1);
}

// Another workstation deletes the document after this one found it, as the
// deletion begins (played by an autonomous transaction of the window's
// second snapshot after the check's): said as such, and nothing else goes.
TEST_F(Eliminazione, DocumentoAppenaEliminatoAltrove)
{
    documenti();
    inst.SQLArchivio("CREATE TABLE PASSI_ALTRA (N INTEGER)");
    inst.SQLArchivio(
        "CREATE TRIGGER ELIMINA_ALTROVE ON TRANSACTION START AS DECLARE N INTEGER; DECLARE X INTEGER; BEGIN "
        "IF (RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') = 'SNAPSHOT' AND "
        "RDB$GET_CONTEXT('USER_SESSION', 'DENTRO') IS NULL) THEN BEGIN "
        "N = NULL; SELECT FIRST 1 N FROM PASSI_ALTRA INTO :N; "
        "IF (N IS NOT NULL) THEN BEGIN "
        "X = RDB$SET_CONTEXT('USER_SESSION', 'DENTRO', '1'); "
        "IN AUTONOMOUS TRANSACTION DO BEGIN "
        "IF (N = 1) THEN BEGIN DELETE FROM RIGHE WHERE IDFATTURA=20; DELETE FROM FATTURE WHERE ID=20; "
        "DELETE FROM PASSI_ALTRA; END ELSE UPDATE PASSI_ALTRA SET N=N+1; END "
        "X = RDB$SET_CONTEXT('USER_SESSION', 'DENTRO', NULL); END END END");
    ASSERT_NE(apri(), nullptr);
    const Genere &g = Generi[0];
    edit(g)->setText("20");
    inst.SQLArchivio("INSERT INTO PASSI_ALTRA VALUES (0)");
    copione->Messaggio("Confermare l'eliminazione?", mrYes)
        .Messaggio("Attenzione: il documento è già stato eliminato da un'altra postazione");
    pulsante(g.elimina)->click();
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM PASSI_ALTRA"), 0);
    EXPECT_EQ(testate(g, 20), 0);
    EXPECT_EQ(testate(g, 10), 1);
    EXPECT_EQ(righe(g, 10), 2);
}

// The look-up of each row: the request byte for byte, the answer into the
// edit, an empty answer changing nothing; the answer is then deleted as typed.
TEST_F(Eliminazione, Ricerche)
{
    documenti();
    Sostituto torvik(inst, "libTorvik.so");
    ASSERT_NE(apri(), nullptr);
    int chiamate = 0;
    for (const Genere &g : Generi) {
        SCOPED_TRACE(g.testata);
        edit(g)->setText("7");
        torvik.Risposta("");
        pulsante(g.ricerca)->click();
        EXPECT_EQ(edit(g)->text(), "7");
        const QString atteso =
            QString("<RVMForm><NomeTabella>%1</NomeTabella><ParametroArchivio>Archivio Curavel</ParametroArchivio>"
                    "<CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>%2</SituazioneForm>"
                    "<CodiceProgetto>511</CodiceProgetto><SituazioneRVMGrid>%3</SituazioneRVMGrid>"
                    "<CampiRic><CampoRic><Nome>DATAFATTURA</Nome><Etichetta>Data</Etichetta></CampoRic>"
                    "<CampoRic><Nome>NFATTURA</Nome><Etichetta>Numero</Etichetta></CampoRic>"
                    "<CampoRic><Nome>CODICECLIENTE</Nome><Etichetta>Cliente</Etichetta></CampoRic>"
                    "<CampoRic><Nome>CODICEPROFESSIONISTA</Nome><Etichetta>Profess.</Etichetta></CampoRic>"
                    "<CampoRic><Nome>CODICEPRESTAZIONE</Nome><Etichetta>Prestaz.</Etichetta></CampoRic></CampiRic>"
                    "<FocusIniziale>DATAFATTURA</FocusIniziale>"
                    "<CampiRitorno><CampoRitorno>ID</CampoRitorno></CampiRitorno></RVMForm>")
                .arg(g.testata)
                .arg(g.situazioneForm)
                .arg(g.situazioneGriglia);
        ASSERT_EQ(torvik.Chiamate().size(), ++chiamate);
        EXPECT_EQ(torvik.Richiesta(chiamate - 1), atteso);

        torvik.Risposta("20");
        pulsante(g.ricerca)->click();
        ++chiamate;
        EXPECT_EQ(edit(g)->text(), "20");
        copione->Messaggio("Confermare l'eliminazione?", mrYes).Messaggio("Eliminazione effettuata");
        pulsante(g.elimina)->click();
        VerificaCopione();
        EXPECT_EQ(testate(g, 20), 0);
        EXPECT_EQ(testate(g, 10), 1);
    }
}

TEST(IdentificativoDocumento, SoloNumeriInteri)
{
    EXPECT_EQ(IdentificativoDocumento("0"), 0);
    EXPECT_EQ(IdentificativoDocumento("007"), 7);
    EXPECT_EQ(IdentificativoDocumento("2147483647"), 2147483647);
    EXPECT_EQ(IdentificativoDocumento("00000000001"), 1);
    for (const char *t : {"", " 7", "7 ", "+7", "-7", "7a", "2147483648", "99999999999999999999", "٣"})
        EXPECT_FALSE(IdentificativoDocumento(QString::fromUtf8(t)).has_value()) << t;
}
