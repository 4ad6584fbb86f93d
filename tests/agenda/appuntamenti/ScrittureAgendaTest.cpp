#include <QTime>
#include <functional>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "ProprietarioContesto.h"
#include "agenda/DataModuleAgenda.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ScrittureAgenda.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString ErroreProva = QStringLiteral("Errore della prova");

// The appointment writes as the other areas reach them, over one booked row
// (sheet 100, 09:00, room 1).
class ScrittureAgendaTest : public ConContesto {
protected:
    const RigaAgenda riga{QStringLiteral("100"), QStringLiteral("09:00"), QStringLiteral("1")};

    void SetUp() override
    {
        inst.SQLArchivio("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (100, '2024-03-04', 'ROSSI')");
        inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE, CODICEPRESTAZIONE, "
                         "CODICECLIENTE, COGNOMENOME, TEL, NOTE) VALUES (100, '09:00', 1, '2024-03-04', 'R', 'VIS', "
                         "'C1', 'ROSSI ANNA', '0123', 'nota')");
        ApriContesto();
    }

    void TearDown() override
    {
        InstallaScrittureAppuntamenti();
        ConContesto::TearDown();
    }

    // The row as it was, and no history, on the window's own transaction (a
    // snapshot: another attachment's change would conflict with its writes).
    void ripristina()
    {
        for (const char *sql : {"DELETE FROM STOAGE", "UPDATE AGERIG SET CODICECLIENTE='C1', COGNOMENOME='ROSSI ANNA', "
                                                      "CODICEPRESTAZIONE='VIS', TEL='0123', NOTE='nota', COLORE='R'"}) {
            IBQuery q(nullptr, dm->TabX()->IBDatabase1(), dm->TabX()->IBTransaction1());
            q.SQL = {QString::fromLatin1(sql)};
            q.ExecSQL();
        }
        Propria(dm->TabX()->IBTransaction1())->CommitRetaining();
    }

    // The row's columns the cases change, "~" for NULL.
    QString stato()
    {
        QStringList r;
        for (const char *c : {"CODICECLIENTE", "COGNOMENOME", "CODICEPRESTAZIONE", "TEL", "NOTE", "COLORE"}) {
            const QVariant v = LeggiValore(inst.archivio, QStringLiteral("SELECT %1 FROM AGERIG WHERE IDSCHEDA=100 "
                                                                         "AND ORA='09:00' AND CODICESTANZA=1")
                                                              .arg(QString::fromLatin1(c)));
            r << (v.isNull() ? QStringLiteral("~") : v.toString());
        }
        return r.join(QLatin1Char('|'));
    }
};

const char *const Prima = "C1|ROSSI ANNA|VIS|0123|nota|R";

struct Caso {
    const char *nome;
    std::function<Esito(ScrittureAgenda &, TDataModuleCuravelF *, const RigaAgenda &)> chiamata;
    const char *dopo;    // the row after the write
    const char *storico; // the history rows' operations, "" for none
    QString errore;      // the reason of a failed write, shown by the caller
};

const Caso Casi[] = {
    {"invoice mark",
     [](ScrittureAgenda &s, TDataModuleCuravelF *dm, const RigaAgenda &r) {
         return s.SegnaFatturato(dm, r, QStringLiteral("nota++"));
     },
     "C1|ROSSI ANNA|VIS|0123|nota++|R", "", QString()},
    {"booking",
     [](ScrittureAgenda &s, TDataModuleCuravelF *dm, const RigaAgenda &r) {
         return s.Prenota(dm, r,
                          {{QStringLiteral("CODICECLIENTE"), QStringLiteral("C2"), {}},
                           {QStringLiteral("COGNOMENOME"), QStringLiteral("BIANCHI LUCA"), {}},
                           {QStringLiteral("NOTE"), {}, QStringLiteral("COALESCE(NOTE,'')||'--'")}},
                          ErroreProva);
     },
     "C2|BIANCHI LUCA|VIS|0123|nota--|R", "NUOVO", ErroreProva},
    {"freeing", [](ScrittureAgenda &s, TDataModuleCuravelF *dm, const RigaAgenda &r) { return s.Libera(dm, r, false); },
     "~|~|~|~|~|R", "ELIMINA", QStringLiteral("Errore interno durante l'eliminazione dell'appuntamento\r\n\r\n")},
    {"note",
     [](ScrittureAgenda &s, TDataModuleCuravelF *dm, const RigaAgenda &r) {
         return s.ScriviNota(dm, r, QStringLiteral("NOTE"), QStringLiteral("altra"), ErroreProva);
     },
     "C1|ROSSI ANNA|VIS|0123|altra|R", "", ErroreProva},
    {"mark",
     [](ScrittureAgenda &s, TDataModuleCuravelF *dm, const RigaAgenda &r) {
         return s.Segna(dm, r, QStringLiteral("COLORE"), QStringLiteral("G"), ErroreProva);
     },
     "C1|ROSSI ANNA|VIS|0123|nota|G", "", ErroreProva},
};

// Each write with the history on: the row as asked, the history only for a
// booking or a removal, the agenda's row lock of the caller let go.
TEST_F(ScrittureAgendaTest, OgniScritturaConStorico)
{
    ASSERT_TRUE(dm->TabX()->SettaValoreTabX(QStringLiteral("AbStoricoAge"), QStringLiteral("1"), false));
    for (const Caso &c : Casi) {
        SCOPED_TRACE(c.nome);
        ripristina();
        ASSERT_TRUE(MostraEsito(dm->CheckLock(Blocco::AgeRig, {riga.idScheda, riga.ora, riga.codiceStanza}, true)));
        EXPECT_TRUE(MostraEsito(c.chiamata(ScrittureAppuntamenti(), dm, riga)));
        VerificaCopione();
        EXPECT_EQ(stato(), QString::fromLatin1(c.dopo));
        const QString storico = QString::fromLatin1(c.storico);
        ASSERT_EQ(conta("SELECT * FROM STOAGE"), storico.isEmpty() ? 0 : 1);
        if (!storico.isEmpty()) {
            EXPECT_EQ(LeggiValore(inst.archivio, "SELECT OPERAZIONE FROM STOAGE").toString(), storico);
        }
        // nobody holds the row any more
        EXPECT_NO_THROW(LockEsterno(inst.archivio, "UPDATE AGERIG SET IDSCHEDA=IDSCHEDA WHERE IDSCHEDA=100"));
    }
}

// The row held by another workstation: false, said as another workstation's
// row, never as an internal error (the invoice mark leaves it to the
// invoicing), nothing written, no history.
TEST_F(ScrittureAgendaTest, RigaTenutaDaAltri)
{
    ASSERT_TRUE(dm->TabX()->SettaValoreTabX(QStringLiteral("AbStoricoAge"), QStringLiteral("1"), false));
    LockEsterno altro(inst.archivio, "UPDATE AGERIG SET NOTE=NOTE WHERE IDSCHEDA=100 AND ORA='09:00'");
    for (const Caso &c : Casi) {
        SCOPED_TRACE(c.nome);
        if (!c.errore.isEmpty())
            copione->Messaggio(RigaContesa);
        const Esito e = c.chiamata(ScrittureAppuntamenti(), dm, riga);
        if (!c.errore.isEmpty()) {
            ASSERT_TRUE(e.Messaggio());
            EXPECT_EQ(e.Messaggio()->genere, Segnalazione::Genere::Avviso);
        }
        EXPECT_FALSE(MostraEsito(e));
        VerificaCopione();
        EXPECT_EQ(stato(), QString::fromLatin1(Prima));
        EXPECT_EQ(conta("SELECT * FROM STOAGE"), 0);
    }
}

// Until the agenda installs its writes, every call says so and writes nothing.
TEST_F(ScrittureAgendaTest, AgendaNonInstallata)
{
    InstallaScrittureAgenda(nullptr);
    for (const Caso &c : Casi) {
        SCOPED_TRACE(c.nome);
        copione->Messaggio(QStringLiteral("Agenda non disponibile"));
        const Esito e = c.chiamata(ScrittureAppuntamenti(), dm, riga);
        ASSERT_TRUE(e.Messaggio());
        EXPECT_EQ(e.Messaggio()->genere, Segnalazione::Genere::Informazione);
        EXPECT_FALSE(MostraEsito(e));
        VerificaCopione();
        EXPECT_EQ(stato(), QString::fromLatin1(Prima));
    }
    InstallaScrittureAppuntamenti();
    EXPECT_TRUE(MostraEsito(Casi[0].chiamata(ScrittureAppuntamenti(), dm, riga)));
    EXPECT_EQ(stato(), "C1|ROSSI ANNA|VIS|0123|nota++|R");
}

// Within the caller's transaction: the write stands or falls with it (nothing
// committed, no message), the freeing spares a row that names another client,
// and without the agenda each call throws its text for the caller to show.
TEST_F(ScrittureAgendaTest, NellaTransazioneDelChiamante)
{
    IBDatabase *db = dm->TabX()->IBDatabase1();
    const ChiaveAppuntamento k{100, QTime(9, 0), 1};
    const ValoriAppuntamento nota = {{QStringLiteral("NOTE"), QStringLiteral("rx"), {}},
                                     {QStringLiteral("TEL"), {}, QStringLiteral("COALESCE(TEL,'')||'9'")}};
    {
        TransazionePropria tr(nullptr, db);
        tr.StartTransaction();
        EXPECT_EQ(ScrittureAppuntamenti().AggiornaInTransazione(&tr, k, nota), 1);
        tr.Rollback();
    }
    EXPECT_EQ(stato(), QString::fromLatin1(Prima));
    {
        TransazionePropria tr(nullptr, db);
        tr.StartTransaction();
        EXPECT_EQ(ScrittureAppuntamenti().AggiornaInTransazione(&tr, k, nota), 1);
        tr.Commit();
    }
    EXPECT_EQ(stato(), "C1|ROSSI ANNA|VIS|01239|rx|R");
    {
        TransazionePropria tr(nullptr, db);
        tr.StartTransaction();
        EXPECT_EQ(ScrittureAppuntamenti().LiberaInTransazione(&tr, k, QStringLiteral("C2")), 0);
        EXPECT_EQ(ScrittureAppuntamenti().LiberaInTransazione(&tr, k, QStringLiteral("C1")), 1);
        tr.Commit();
    }
    EXPECT_EQ(stato(), "~|~|~|~|~|R");
    VerificaCopione();

    InstallaScrittureAgenda(nullptr);
    TransazionePropria tr(nullptr, db);
    tr.StartTransaction();
    for (const auto &chiamata : std::initializer_list<std::function<void()>>{
             [&] { ScrittureAppuntamenti().AggiornaInTransazione(&tr, k, nota); },
             [&] { ScrittureAppuntamenti().LiberaInTransazione(&tr, k, QStringLiteral("C1")); }}) {
        try {
            chiamata();
            ADD_FAILURE() << "nessun errore senza l'agenda";
        } catch (const IBError &e) {
            EXPECT_EQ(e.Messaggio(), QStringLiteral("Agenda non disponibile"));
        }
    }
    tr.Rollback();
    VerificaCopione();
}

} // namespace
