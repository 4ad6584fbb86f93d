// What the settings and migration windows rely on of the settings store, the
// generators and the company parameters, pinned as a table of steps.
#include <gtest/gtest.h>
#include <memory>

#include "Installazione.h"
#include "ProprietarioContesto.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class Servizi : public ConCopione {
protected:
    Installazione inst;
    std::unique_ptr<TTabXForm> contesto(int utente)
    {
        auto t = std::make_unique<TTabXForm>(nullptr, 0);
        t->SetUserPerNum(utente);
        t->Inserisci("PLX", ChiaveContesto::Archivio, "", inst.archivio, "", "", "", "", QString::number(utente));
        EXPECT_TRUE(t->ConnettiDatabase1(ChiaveContesto::Archivio));
        return t;
    }
    // The stored rows of a key: "user=text" (user 0 for global, text "<null>" for NULL), by user.
    QStringList righe(const QString &nome)
    {
        QStringList r;
        for (const QVariantList &v : LeggiRighe(
                 inst.archivio, "SELECT COALESCE(UTENTE,0), TESTO FROM TABX WHERE NOME='" + nome + "' ORDER BY 1"))
            r << v[0].toString() + "=" + (v[1].isNull() ? QStringLiteral("<null>") : v[1].toString());
        return r;
    }
};

} // namespace

// Insert versus update, the apostrophe, per-user rows, a global read and a
// global write over per-user rows.
TEST_F(Servizi, ScritturaELetturaDelleImpostazioni)
{
    auto t1 = contesto(1);
    auto t2 = contesto(2);
    struct Passo {
        TTabXForm *tx;
        const char *nome, *valore;
        bool perUtente;
        QStringList righe;        // the key's rows afterwards
        const char *lettoGlobale; // what a global read of the other context answers (null: any of the rows)
    };
    const Passo passi[] = {
        {t1.get(), "Citta", "", false, {"0=<null>"}, ""},                    // new and empty: NULL
        {t1.get(), "Citta", "", false, {"0="}, ""},                          // existing and empty: ''
        {t1.get(), "Citta", "L'Aquila", false, {"0=L´Aquila"}, "L´Aquila"},  // the apostrophe as the acute accent
        {t1.get(), "Tema", "chiaro", true, {"1=chiaro"}, "chiaro"},          // a global read finds a user's row
        {t2.get(), "Tema", "scuro", true, {"1=chiaro", "2=scuro"}, nullptr}, // per-user rows kept apart
        {t1.get(), "Tema", "medio", false, {"1=medio", "2=medio"}, "medio"}, // a global write updates them all
    };
    for (const Passo &p : passi) {
        ASSERT_TRUE(p.tx->SettaValoreTabX(p.nome, p.valore, p.perUtente)) << p.nome << " " << p.valore;
        EXPECT_EQ(righe(p.nome), p.righe) << p.nome << " " << p.valore;
        TTabXForm *altro = p.tx == t1.get() ? t2.get() : t1.get();
        Propria(altro->IBTransaction1())->Rollback(); // a fresh snapshot
        if (p.lettoGlobale) {
            EXPECT_EQ(altro->ValoreTabX(p.nome, false), QString::fromUtf8(p.lettoGlobale)) << p.nome << " " << p.valore;
        }
    }
    EXPECT_EQ(t2->ValoreTabX("Tema", true), "medio");
}

// A settings write commits whatever is pending on the context's default
// transaction: nothing may be left there by a window that saves settings.
TEST_F(Servizi, LaScritturaConfermaQuelloCheEInSospeso)
{
    auto t = contesto(1);
    IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
    t->IBTransaction1()->Assicura();
    q.SQL = {"INSERT INTO PERCORSIBASE (ID, DESCRIZIONE) VALUES (7, 'in sospeso')"};
    q.ExecSQL();
    ASSERT_TRUE(t->SettaValoreTabX("Qualcosa", "1", false));
    Propria(t->IBTransaction1())->Rollback();
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT * FROM PERCORSIBASE WHERE ID=7"), 1);
}

// A generator's value is consumed even when the caller's transaction is rolled
// back; a new company parameter takes the user's highest PROGRESSIVO plus one.
TEST_F(Servizi, GeneratoriEParametri)
{
    auto t = contesto(1);
    const int primo = t->ValoreGeneratore("CODICETABXCOUNTER").toInt();
    Propria(t->IBTransaction1())->Rollback();
    EXPECT_EQ(t->ValoreGeneratore("CODICETABXCOUNTER").toInt(), primo + 1);

    const QString utenti = inst.host + "user/user.fdb";
    const int massimo = LeggiValore(utenti, "SELECT MAX(PROGRESSIVO) FROM TABPLIMBAR WHERE UTENTE='1'").toInt();
    inst.SQLUtenti("INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES ('1', "
                   "'ALTRA', 'X', 'y', " +
                   QString::number(massimo + 10) + ")");
    EXPECT_TRUE(t->ScriviParametroPlimbar("STUDIO ROSSI", "Nuovo parametro", "valore"));
    EXPECT_EQ(LeggiValore(utenti, "SELECT PROGRESSIVO FROM TABPLIMBAR WHERE PARAMETRO='Nuovo parametro'").toInt(),
              massimo + 11);
    EXPECT_TRUE(t->ScriviParametroPlimbar("STUDIO ROSSI", "Nuovo parametro", ""));
    EXPECT_TRUE(LeggiValore(utenti, "SELECT VALORE FROM TABPLIMBAR WHERE PARAMETRO='Nuovo parametro'").isNull());
    EXPECT_EQ(LeggiValore(utenti, "SELECT PROGRESSIVO FROM TABPLIMBAR WHERE PARAMETRO='Nuovo parametro'").toInt(),
              massimo + 11);
}
