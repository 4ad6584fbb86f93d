#include <QDate>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "ProprietarioContesto.h"
#include "agenda/DataModuleAgenda.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "platform/Formati.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using Op = TDataModuleAgenda::OperazioneStorico;
constexpr int NessunaSeconda = -1;

const QString ErroreStorico = QStringLiteral("Errore interno durante la storicizzazione delle modifiche");

// One save of a time row through the history, from the row as it was to what the history holds.
struct Caso {
    const char *nome;
    const char *ora;       // the row, in sheet 100, room 1
    bool occupata;         // booked with the standard appointment below, else free
    int prima;             // operation of the copy
    const char *scrittura; // SET clause of the write
    const char *oraDopo;   // the row's time after the write
    int dopo;              // operation of the completion, NessunaSeconda for none
    const char *atteso;    // OPERAZIONE|ORA|COLORE|service|client|link|PC.|NOTE|last change|name|tel, "~" for NULL
};

// the standard appointment: VIS, C1, link 7, "P", note "nota", 01/03/2024, ROSSI ANNA, 0123
const Caso Casi[] = {
    {"booking", "08:00", false, Op::StoNuovo,
     "CODICEPRESTAZIONE='VIS',CODICECLIENTE='C1',COGNOMENOME='ROSSI ANNA',TEL='0123',DATAULTIMAMODIFICA='2024-03-04'",
     "08:00", Op::StoNuovo, "NUOVO|08:00:00|R|VIS|C1|~|~|~|04/03/2024|ROSSI ANNA|0123"},
    {"booking with nothing in it", "08:20", false, Op::StoNuovo, "COLORE='G',TEL='555'", "08:20", Op::StoNuovo,
     "NUOVO|08:20:00|R|~|~|~|~|OPERAZIONE CON NESSUN INSERIMENTO|~|~|555"},
    {"booking of a note alone", "08:40", false, Op::StoNuovo, "NOTE='solo nota'", "08:40", Op::StoNuovo,
     "NUOVO|08:40:00|R|~|~|~|~|solo nota|~|~|~"},
    {"re-saved unchanged", "09:00", true, Op::StoEdita, "NOTE=NOTE", "09:00", Op::StoEdita,
     "EDITA|09:00:00|R|~|~|~|~|OPERAZIONE CON NESSUN CAMBIAMENTO|~|~|~"},
    {"note alone changed", "09:20", true, Op::StoEdita, "NOTE='altra'", "09:20", Op::StoEdita,
     "EDITA|09:20:00|R|~|~|~|~|OPERAZIONE CON NESSUN CAMBIAMENTO|~|~|~"},
    {"telephone alone changed", "09:40", true, Op::StoEdita, "TEL='999'", "09:40", Op::StoEdita,
     "EDITA|09:40:00|R|~|~|~|~|OPERAZIONE CON NESSUN CAMBIAMENTO|~|~|999"},
    {"service, mark and note changed", "10:00", true, Op::StoEdita,
     "CODICEPRESTAZIONE='MAS',TIPOPRESTAZIONE=NULL,NOTE='nota++',DATAULTIMAMODIFICA='2024-03-04'", "10:00",
     Op::StoEdita, "EDITA|10:00:00|R|MAS|~|~|~|nota++|04/03/2024|~|~"},
    {"name changed", "10:20", true, Op::StoEdita, "COGNOMENOME='ROSSI ANNA MARIA'", "10:20", Op::StoEdita,
     "EDITA|10:20:00|R|~|~|~|~|~|~|ROSSI ANNA MARIA|~"},
    {"moved", "10:40", true, Op::StoEdita, "ORA='15:00',TEL='777'", "15:00", Op::StoCambioOra,
     "CAMBIO ORA|10:40:00|R|~|~|~|~|~|~|~|777"},
    {"time change kept the time", "11:00", true, Op::StoEdita, "TEL='0123'", "11:00", Op::StoCambioOra,
     "CAMBIO ORA|11:00:00|R|~|~|~|~|CAMBIO ORA NON EFFETTUATO|~|~|~"},
    {"booked and moved in one save", "11:20", false, Op::StoNuovo,
     "ORA='16:00',CODICEPRESTAZIONE='VIS',CODICECLIENTE='C2',COGNOMENOME='BIANCHI LUCA',NOTE='prima'", "16:00",
     Op::StoCambioOra, "CAMBIO ORA|11:20:00|R|VIS|C2|~|~|prima|~|BIANCHI LUCA|~"},
    {"freed", "11:40", true, Op::StoElimina,
     "CODICEPRESTAZIONE=NULL,CODICECLIENTE=NULL,CODICECOLLEGAMENTO=NULL,TIPOPRESTAZIONE=NULL,NOTE=NULL,"
     "DATAULTIMAMODIFICA=NULL,COGNOMENOME=NULL,TEL=NULL,COLORE=NULL",
     "11:40", NessunaSeconda, "ELIMINA|11:40:00|R|VIS|C1|7|P|nota|01/03/2024|ROSSI ANNA|0123"},
};

class StoricoTest : public ConContesto {
protected:
    void SetUp() override
    {
        inst.SQLArchivio("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (100, '2024-03-04', 'ROSSI')");
        for (const Caso &c : Casi) {
            const QString ora = QString::fromLatin1(c.ora);
            if (c.occupata)
                inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE, CODICEPRESTAZIONE, "
                                 "CODICECLIENTE, CODICECOLLEGAMENTO, TIPOPRESTAZIONE, NOTE, DATAULTIMAMODIFICA, "
                                 "COGNOMENOME, TEL) VALUES (100, '" +
                                 ora +
                                 "', 1, '2024-03-04', 'R', 'VIS', 'C1', 7, "
                                 "'P', 'nota', '2024-03-01', 'ROSSI ANNA', '0123')");
            else
                inst.SQLArchivio("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE) VALUES (100, '" + ora +
                                 "', 1, '2024-03-04', 'R')");
        }
        inst.SQLArchivio("SET GENERATOR IDSTOAGECOUNTER TO 40");
        ApriContesto();
    }

    // A write of the agenda on the window's default transaction, committed at once.
    void scrivi(const QString &set, const QString &ora)
    {
        IBQuery q(nullptr, dm->TabX()->IBDatabase1(), dm->TabX()->IBTransaction1());
        q.SQL = {"UPDATE AGERIG SET " + set, "WHERE IDSCHEDA=100 AND ORA=:ORA AND CODICESTANZA=1"};
        q.SetParam("ORA", FormatiLibreria().StrToTime(ora).value());
        q.ExecSQL();
        ASSERT_EQ(q.RowsAffected(), 1);
        Propria(dm->TabX()->IBTransaction1())->CommitRetaining();
    }

    // The callers' protocol around one write, gated by the setting.
    bool salva(const Caso &c, QString &id)
    {
        if (!Agenda(dm).StoricoAgendaAttivo()) {
            scrivi(c.scrittura, c.ora);
            return true;
        }
        if (!Agenda(dm).RiversaRecordInStorico("100", c.ora, "1", quint8(c.prima), id))
            return false;
        scrivi(c.scrittura, c.ora);
        if (c.dopo == NessunaSeconda)
            return true;
        return bool(Agenda(dm).AggiornaRecordInStorico("100", c.oraDopo, "1", quint8(c.dopo), id));
    }

    // The history row in the form of Caso::atteso, with the columns that never change apart.
    QStringList storico(const QString &id, QStringList *fisse = nullptr)
    {
        QStringList r;
        IBDatabase db;
        db.DatabaseName = inst.archivio;
        db.Params = {"user_name=SYSDBA", "lc_ctype=UTF8"};
        db.Open();
        TransazionePropria tr(nullptr, &db);
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"SELECT OPERAZIONE, ORA, COLORE, CODICEPRESTAZIONE, CODICECLIENTE, CODICECOLLEGAMENTO, "
                 "TIPOPRESTAZIONE, NOTE, DATAULTIMAMODIFICA, COGNOMENOME, TEL, "
                 "DATA, CODICEPROFESSIONISTA, CODICESTANZA, OPERATORE, DATAMODIFICA, ORAMODIFICA "
                 "FROM STOAGE WHERE ID=:ID"};
        q.SetParam("ID", id.toInt());
        q.Open();
        if (!q.Eof()) {
            for (int i = 0; i < 11; ++i)
                r << (q.Fields(i).IsNull() ? QStringLiteral("~") : q.Fields(i).AsString());
            if (fisse)
                for (int i = 11; i < 17; ++i)
                    *fisse << (q.Fields(i).IsNull() ? QStringLiteral("~") : q.Fields(i).AsString());
        }
        q.Close();
        tr.Commit();
        db.Close();
        return r;
    }

    void impostazione(const char *nome, const QString &valore, bool perUtente = false)
    {
        ASSERT_TRUE(dm->TabX()->SettaValoreTabX(QString::fromLatin1(nome), valore, perUtente));
    }
};

// Every operation and marker: the slot as it was, the appointment columns by operation,
// who and when; the history IDs come from the generator.
TEST_F(StoricoTest, OgniOperazione)
{
    impostazione("AbStoricoAge", "1");
    int atteso = 41;
    for (const Caso &c : Casi) {
        SCOPED_TRACE(c.nome);
        QString id;
        const QDate primaDi = QDate::currentDate();
        ASSERT_TRUE(salva(c, id));
        const QDate dopoDi = QDate::currentDate();
        EXPECT_EQ(id, QString::number(atteso++));
        QStringList fisse;
        EXPECT_EQ(storico(id, &fisse).join("|"), QString::fromUtf8(c.atteso));
        ASSERT_EQ(fisse.size(), 6);
        EXPECT_EQ(fisse.mid(0, 4), QStringList({"04/03/2024", "ROSSI", "1", "1"}));
        const QDate giorno = FormatiLibreria().StrToDate(fisse[4]).value_or(QDate());
        EXPECT_TRUE(giorno == primaDi || giorno == dopoDi) << fisse[4].toStdString();
        EXPECT_TRUE(FormatiLibreria().StrToTime(fisse[5]).has_value());
        EXPECT_TRUE(fisse[5].endsWith(":00")) << "kept to the minute";
    }
    EXPECT_EQ(conta("SELECT * FROM STOAGE"), int(std::size(Casi)));
}

// The setting: "1" only, in the global row; off, a save writes the row and no history.
TEST_F(StoricoTest, SenzaImpostazioneNessunoStorico)
{
    EXPECT_FALSE(Agenda(dm).StoricoAgendaAttivo());
    for (const char *v : {"0", "si", " 1", ""}) {
        impostazione("AbStoricoAge", QString::fromLatin1(v));
        EXPECT_FALSE(Agenda(dm).StoricoAgendaAttivo()) << v;
    }
    impostazione("AbStoricoAge", "1", true);
    EXPECT_FALSE(Agenda(dm).StoricoAgendaAttivo()) << "a user's row is not the setting";

    QString id;
    ASSERT_TRUE(salva(Casi[0], id));
    EXPECT_EQ(id, "");
    EXPECT_EQ(conta("SELECT * FROM STOAGE"), 0);
    EXPECT_EQ(conta("SELECT * FROM AGERIG WHERE ORA='08:00' AND CODICECLIENTE='C1'"), 1);
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT GEN_ID(IDSTOAGECOUNTER, 0) FROM RDB$DATABASE").toInt(), 40);

    impostazione("AbStoricoAge", "1");
    EXPECT_TRUE(Agenda(dm).StoricoAgendaAttivo());
}

// A row that is not there is no copy: false with the message, nothing written,
// so the caller does not go on with its change.
TEST_F(StoricoTest, RigaMancante)
{
    struct {
        const char *scheda, *ora, *stanza;
    } const mancanti[] = {{"100", "12:34", "1"}, {"100", "08:00", "2"}, {"999", "08:00", "1"},
                          {"100", "", "1"},      {"x", "08:00", "1"},   {"100", "8 e mezza", "1"}};
    for (const auto &m : mancanti) {
        SCOPED_TRACE(std::string(m.scheda) + " " + m.ora + " " + m.stanza);
        QString id = "vecchio";
        copione->Messaggio(ErroreStorico);
        EXPECT_FALSE(MostraEsito(Agenda(dm).RiversaRecordInStorico(m.scheda, m.ora, m.stanza, Op::StoNuovo, id)));
        VerificaCopione();
        EXPECT_EQ(id, "");
    }
    EXPECT_EQ(conta("SELECT * FROM STOAGE"), 0);

    // an unknown operation code records nothing either
    QString id;
    copione->Messaggio(ErroreStorico);
    EXPECT_FALSE(MostraEsito(Agenda(dm).RiversaRecordInStorico("100", "08:00", "1", 4, id)));
    VerificaCopione();
    EXPECT_EQ(conta("SELECT * FROM STOAGE"), 0);
}

// The time as "hh:nn:ss" and the copy's own key; a completion of a history row
// that is not there changes nothing.
TEST_F(StoricoTest, OraConSecondiEStoricoMancante)
{
    QString id;
    ASSERT_TRUE(Agenda(dm).RiversaRecordInStorico("100", "09:00:00", "1", Op::StoEdita, id));
    EXPECT_EQ(storico(id).join("|"), "EDITA|09:00:00|R|VIS|C1|7|P|nota|01/03/2024|ROSSI ANNA|0123");
    EXPECT_TRUE(Agenda(dm).AggiornaRecordInStorico("100", "09:00", "1", Op::StoEdita, "12345"));
    EXPECT_EQ(conta("SELECT * FROM STOAGE"), 1);
    EXPECT_EQ(storico(id).join("|"), "EDITA|09:00:00|R|VIS|C1|7|P|nota|01/03/2024|ROSSI ANNA|0123");
}

// A history row held by another workstation: the completion fails with the
// database's message after the fixed text, and the copy stays as it was.
TEST_F(StoricoTest, ErroreDelDatabase)
{
    QString id;
    ASSERT_TRUE(Agenda(dm).RiversaRecordInStorico("100", "09:20", "1", Op::StoEdita, id));
    scrivi("TEL='111'", "09:20");
    {
        LockEsterno altro(inst.archivio, "UPDATE STOAGE SET ID=ID WHERE ID=" + id);
        copione->MessaggioCon(ErroreStorico + "\r\n\r\n");
        EXPECT_FALSE(MostraEsito(Agenda(dm).AggiornaRecordInStorico("100", "09:20", "1", Op::StoEdita, id)));
        VerificaCopione();
    }
    EXPECT_EQ(storico(id).join("|"), "EDITA|09:20:00|R|VIS|C1|7|P|nota|01/03/2024|ROSSI ANNA|0123");
}

} // namespace
