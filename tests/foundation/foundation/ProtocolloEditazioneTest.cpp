// The edit protocol on its own, over the colour codes: each step's state, the
// key row in the archive, the lock as another workstation finds it and the
// messages shown.
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "Installazione.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/TabXForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

namespace M = MessaggiEditazione;

class Protocollo : public ConContesto {
protected:
    ProtocolloEditazione p;

    void SetUp() override
    {
        inst.SQLArchivio("INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('R', 255, 'Urgenze')");
        ApriContesto();
        TTabXForm *t = dm->TabX();
        ConfigurazioneEditazione c;
        c.Tabella.Database = t->IBDatabase1();
        c.Tabella.Transazione = t->IBTransaction1();
        c.Tabella.Tabella = QStringLiteral("COLORI");
        c.Tabella.ValoriRigaChiave = {{QStringLiteral("COLORE"), QStringLiteral("0")}};
        c.Tabella.ParametriRigaChiave = {{QStringLiteral("DESCRIZIONE"), QStringLiteral("d'Arco")}};
        TDataModuleCuravelF *d = dm;
        c.Lock = [d](const QString &codice, bool blocca) { return d->CheckLock(Blocco::Colori, {codice}, blocca); };
        p.Configura(std::move(c));
    }
    int righe(const QString &codice)
    {
        return conta(QStringLiteral("SELECT * FROM COLORI WHERE CODICE='%1'").arg(codice));
    }
    // Whether another workstation may write the row now.
    bool libera(const QString &codice)
    {
        Terzo altro(inst.archivio);
        return altro.Esegui(QStringLiteral("UPDATE COLORI SET DESCRIZIONE=DESCRIZIONE WHERE CODICE='%1'").arg(codice));
    }
};

struct Passo {
    const char *nome;
    std::function<void(ProtocolloEditazione &)> azione;
    QStringList messaggi;
    StatoEdit stato;
    int righeX;                  // rows of the code "X" afterwards
    std::optional<bool> liberaR; // whether another workstation may write "R" afterwards
};

struct Scenario {
    const char *nome;
    std::vector<Passo> passi;
};

} // namespace

// The transitions of the protocol: Nuovo commits the key row with its bound
// values, Annulla deletes it or gives the lock back, closing is refused while
// an edit is open, a failed first save deletes the key row so that the next
// save writes it again, and a key row gone already is not deleted twice.
TEST_F(Protocollo, Transizioni)
{
    using S = StatoEdit;
    // closing refused: the warning is the window's to show
    auto chiusura = [](ProtocolloEditazione &q) {
        const Esito e = q.PuoChiudere();
        EXPECT_FALSE(e);
        EXPECT_EQ(e.Testo(), M::Chiusura);
    };
    const Scenario scenari[] = {
        {"Nuovo, chiusura rifiutata, Annulla",
         {{"Nuovo", [](ProtocolloEditazione &q) { EXPECT_TRUE(q.Nuovo("X")); }, {}, S::Inserimento, 1, {}},
          {"Chiudi", chiusura, {}, S::Inserimento, 1, {}},
          {"Annulla", [](ProtocolloEditazione &q) { q.Annulla(); }, {}, S::Consultazione, 0, {}},
          {"Chiudi", [](ProtocolloEditazione &q) { EXPECT_TRUE(q.PuoChiudere()); }, {}, S::Consultazione, 0, {}}}},
        {"Nuovo su un codice preso",
         {{"Nuovo",
           [](ProtocolloEditazione &q) { EXPECT_FALSE(q.Nuovo("R")); },
           {M::ErroreInserimento},
           S::Consultazione,
           0,
           true}}},
        {"Primo salvataggio fallito, poi riuscito",
         {{"Nuovo", [](ProtocolloEditazione &q) { EXPECT_TRUE(q.Nuovo("X")); }, {}, S::Inserimento, 1, {}},
          {"Fallito", [](ProtocolloEditazione &q) { q.Fallito(); }, {M::ErroreMemorizzazione}, S::Inserimento, 0, {}},
          {"Ricrea",
           [](ProtocolloEditazione &q) {
               ASSERT_TRUE(q.RicreaRigaChiave());
               GuardiaScrittura g(q.Configurazione().Tabella.Transazione);
               ScriviRigaChiave(q.Configurazione().Tabella, q.Codice());
               g.Conferma();
               q.Memorizzato();
           },
           {},
           S::Consultazione,
           1,
           {}},
          {"Chiudi", [](ProtocolloEditazione &q) { EXPECT_TRUE(q.PuoChiudere()); }, {}, S::Consultazione, 1, {}}}},
        // the save found the key row gone: the next save writes it, Annulla leaves the table alone
        {"Riga chiave sparita durante l'inserimento",
         {{"Nuovo", [](ProtocolloEditazione &q) { EXPECT_TRUE(q.Nuovo("X")); }, {}, S::Inserimento, 1, {}},
          {"Fallito",
           [](ProtocolloEditazione &q) { q.Fallito(true); },
           {M::ErroreMemorizzazione},
           S::Inserimento,
           1,
           {}},
          {"Annulla",
           [](ProtocolloEditazione &q) {
               EXPECT_TRUE(q.RicreaRigaChiave());
               q.Annulla();
           },
           {},
           S::Consultazione,
           1,
           {}}}},
        {"Edit sotto il lock",
         {{"Edita", [](ProtocolloEditazione &q) { EXPECT_TRUE(q.Edita("R")); }, {}, S::Editazione, 0, false},
          {"Chiudi", chiusura, {}, S::Editazione, 0, false},
          {"Rilascia", [](ProtocolloEditazione &q) { q.RilasciaBlocco(); }, {}, S::Editazione, 0, true},
          {"Riprendi", [](ProtocolloEditazione &q) { q.RiprendiBlocco(); }, {}, S::Editazione, 0, false},
          {"Annulla", [](ProtocolloEditazione &q) { q.Annulla(); }, {}, S::Consultazione, 0, true},
          {"Riprendi fuori dall'edit",
           [](ProtocolloEditazione &q) { q.RiprendiBlocco(); },
           {},
           S::Consultazione,
           0,
           true}}},
        // the kind's one lock transaction: the row taken again stays held
        {"Edita di nuovo sotto il lock",
         {{"Edita", [](ProtocolloEditazione &q) { EXPECT_TRUE(q.Edita("R")); }, {}, S::Editazione, 0, false},
          {"Edita", [](ProtocolloEditazione &q) { EXPECT_TRUE(q.Edita("R")); }, {}, S::Editazione, 0, false},
          {"Annulla", [](ProtocolloEditazione &q) { q.Annulla(); }, {}, S::Consultazione, 0, true}}},
        {"Riga cancellata da un altro utente",
         {{"Edita", [](ProtocolloEditazione &q) { EXPECT_TRUE(q.Edita("R")); }, {}, S::Editazione, 0, false},
          {"Sparita",
           [](ProtocolloEditazione &q) {
               const Esito e = q.RigaSparita();
               EXPECT_EQ(e.Testo(), M::GiaCancellato);
               EXPECT_EQ(e.Messaggio()->genere, Segnalazione::Genere::Avviso);
           },
           {},
           S::Consultazione,
           0,
           true}}},
    };
    for (const Scenario &s : scenari) {
        SCOPED_TRACE(s.nome);
        for (const Passo &passo : s.passi) {
            SCOPED_TRACE(passo.nome);
            for (const QString &m : passo.messaggi)
                copione->Messaggio(m);
            passo.azione(p);
            VerificaCopione();
            EXPECT_EQ(p.Stato(), passo.stato);
            EXPECT_EQ(righe("X"), passo.righeX);
            if (passo.liberaR) {
                EXPECT_EQ(libera("R"), *passo.liberaR);
            }
        }
        p.Annulla();
        inst.SQLArchivio("DELETE FROM COLORI WHERE CODICE <> 'R'");
    }
}

// The key row: its bound values as written, a key (an apostrophe: the column
// holds one character) that is a value and never SQL, and a row another
// workstation holds named for the operator.
TEST_F(Protocollo, RigaChiave)
{
    ASSERT_TRUE(p.Nuovo("'"));
    EXPECT_EQ(conta("SELECT * FROM COLORI WHERE CODICE='''' AND COLORE=0 AND DESCRIZIONE='d''Arco'"), 1);
    {
        LockEsterno lock(inst.archivio, "UPDATE COLORI SET CODICE=CODICE WHERE CODICE=''''");
        copione->Messaggio(M::ErroreMemorizzazione).Messaggio(M::RigaChiaveRimasta("CODICE", "'", true));
        p.Fallito();
        VerificaCopione();
    }
    EXPECT_EQ(conta("SELECT * FROM COLORI WHERE CODICE=''''"), 1);
    // still the key row of the insertion: Annulla deletes it once the other lets go
    p.Annulla();
    EXPECT_EQ(conta("SELECT * FROM COLORI"), 1);
}
