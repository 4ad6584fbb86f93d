#pragma once
// A table shaped as the agenda's time rows (AGERIG, schema/archivio-agenda.sql):
// integers, SMALLINTs, a DATE, a TIME, two TIMESTAMPs, VARCHARs and a NUMERIC,
// its primary key and its two indexes. Rows are laid out day after day from
// PrimoGiorno: 20 sheets of 30 rows a day, about six rows in ten booked (client,
// name, service, amount), every row with its two timestamps, as the agenda's
// generation and bookings leave them. Shared by the benchmarks that set our
// layer and grid beside their peers on the same rows.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <array>
#include <vector>

namespace agerig {

constexpr int SchedePerGiorno = 20;
constexpr int RighePerScheda = 30;
constexpr int RighePerGiorno = SchedePerGiorno * RighePerScheda;
inline const QDate PrimoGiorno(2021, 1, 4);

inline QString Crea(const QString &t)
{
    return QStringLiteral(
               "CREATE TABLE %1 (\n"
               "  IDSCHEDA INTEGER NOT NULL, ORA TIME NOT NULL, CODICESTANZA SMALLINT DEFAULT 0 NOT NULL,\n"
               "  DATA DATE, COLORE VARCHAR(1), CODICEPRESTAZIONE VARCHAR(10), TIPOPRESTAZIONE VARCHAR(2),\n"
               "  CODICECLIENTE VARCHAR(10), COGNOMENOME VARCHAR(64), NOTE VARCHAR(120), NOTE1 VARCHAR(40),\n"
               "  TEL VARCHAR(30), OPERATORE INTEGER, DATAULTIMAMODIFICA DATE, IDAGENDA INTEGER,\n"
               "  CODICECOLLEGAMENTO INTEGER, PROGRESSIVO INTEGER, INF VARCHAR(3), NOMEINFORTUNISTICA VARCHAR(20),\n"
               "  NUMEROCICLOTERAPIA INTEGER, VALOREPRESTAZIONE NUMERIC(15,2), EFFETTUATA SMALLINT,\n"
               "  FATTURATA SMALLINT, INCASSATA SMALLINT, CHIUSA SMALLINT, DATAORACREAZIONE TIMESTAMP,\n"
               "  DATAORAULTIMAMODIFICA TIMESTAMP,\n"
               "  CONSTRAINT PK_%1 PRIMARY KEY (IDSCHEDA, ORA, CODICESTANZA));\n"
               "CREATE INDEX %1_CLIENTE ON %1 (CODICECLIENTE);\n"
               "CREATE INDEX %1_DATA ON %1 (DATA);\n")
        .arg(t);
}

// The first `righe` rows, in one EXECUTE BLOCK (a script for EseguiScriptSQL).
inline QString Riempi(const QString &t, int righe)
{
    return QStringLiteral(
               "SET TERM ^ ;\n"
               "EXECUTE BLOCK AS\n"
               "  DECLARE N INTEGER = 0; DECLARE S INTEGER = 0; DECLARE K INTEGER; DECLARE D DATE;\n"
               "  DECLARE C VARCHAR(10); DECLARE P BOOLEAN; DECLARE T TIMESTAMP;\n"
               "BEGIN\n"
               "  WHILE (N < %2) DO BEGIN\n"
               "    D = DATEADD(S / %3 DAY TO DATE '%4');\n"
               "    S = S + 1; K = 0;\n"
               "    WHILE (K < %5 AND N < %2) DO BEGIN\n"
               "      P = MOD(N * 7, 10) < 6;\n"
               "      C = LPAD(MOD(N, 5000) + 1, 6, '0');\n"
               "      T = DATEADD((MOD(N, 36000) - 864000) SECOND TO D + TIME '08:00');\n"
               "      INSERT INTO %1 (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE, CODICEPRESTAZIONE, TIPOPRESTAZIONE,\n"
               "        CODICECLIENTE, COGNOMENOME, NOTE, NOTE1, TEL, OPERATORE, DATAULTIMAMODIFICA, IDAGENDA,\n"
               "        CODICECOLLEGAMENTO, PROGRESSIVO, INF, NOMEINFORTUNISTICA, NUMEROCICLOTERAPIA,\n"
               "        VALOREPRESTAZIONE, EFFETTUATA, FATTURATA, INCASSATA, CHIUSA, DATAORACREAZIONE,\n"
               "        DATAORAULTIMAMODIFICA)\n"
               "      VALUES (:S, DATEADD(:K * 20 MINUTE TO TIME '08:00'), MOD(:S, 3), :D,\n"
               "        IIF(MOD(:N, 9) = 0, 'R', NULL), IIF(:P, 'VISITA', NULL), IIF(:P, 'A', NULL),\n"
               "        IIF(:P, :C, NULL), IIF(:P, 'CLIENTE ' || :C, NULL), IIF(MOD(:N, 11) = 0, 'controllo++', "
               "NULL),\n"
               "        NULL, IIF(:P, '333 ' || LPAD(MOD(:N * 7919, 10000000), 7, '0'), NULL), 1, :D, :S,\n"
               "        NULL, :K + 1, NULL, NULL, NULL, IIF(:P, 45.50, NULL), IIF(:P, 1, 0), 0, 0, 0,\n"
               "        :T, DATEADD(1 HOUR TO :T));\n"
               "      N = N + 1; K = K + 1;\n"
               "    END\n"
               "  END\n"
               "END^\n"
               "SET TERM ; ^\n")
        .arg(t)
        .arg(righe)
        .arg(SchedePerGiorno)
        .arg(PrimoGiorno.toString(Qt::ISODate))
        .arg(RighePerScheda);
}

// The ordered query over the whole table, as our grid sends it for a table
// sorted by its primary key.
inline QStringList Ordinata(const QString &t)
{
    return {"SELECT * FROM \"" + t + "\"", "ORDER BY " + t + ".IDSCHEDA," + t + ".ORA," + t + ".CODICESTANZA"};
}

// The rows that the insert benchmarks bind, the same for every peer, in
// the order of InserisciSQL's parameters.
constexpr int ColonneInserite = 12;
using Riga = std::array<QVariant, ColonneInserite>;

inline const QStringList NomiInseriti = {"IDSCHEDA",
                                         "ORA",
                                         "CODICESTANZA",
                                         "DATA",
                                         "COLORE",
                                         "CODICEPRESTAZIONE",
                                         "CODICECLIENTE",
                                         "COGNOMENOME",
                                         "NOTE",
                                         "OPERATORE",
                                         "VALOREPRESTAZIONE",
                                         "DATAORACREAZIONE"};

// The insert with named parameters (":IDSCHEDA", ours) or with "?" (the engine's own, QIBASE's).
inline QString InserisciSQL(const QString &t, bool nominati)
{
    QStringList valori;
    for (const QString &n : NomiInseriti)
        valori << (nominati ? ":" + n : QStringLiteral("?"));
    return "INSERT INTO " + t + " (" + NomiInseriti.join(", ") + ") VALUES (" + valori.join(", ") + ")";
}

inline std::vector<Riga> RigheDaInserire(int righe)
{
    std::vector<Riga> v;
    v.reserve(righe);
    for (int n = 0; n < righe; ++n) {
        const int s = n / RighePerScheda, k = n % RighePerScheda;
        const QDate d = PrimoGiorno.addDays(s / SchedePerGiorno);
        const bool p = (n * 7) % 10 < 6;
        const QString c = QString("%1").arg(n % 5000 + 1, 6, 10, QChar('0'));
        v.push_back({s + 1, QTime(8, 0).addSecs(k * 20 * 60), s % 3, d, n % 9 == 0 ? QVariant("R") : QVariant(),
                     p ? QVariant("VISITA") : QVariant(), p ? QVariant(c) : QVariant(),
                     p ? QVariant("CLIENTE " + c) : QVariant(), n % 11 == 0 ? QVariant("controllo++") : QVariant(), 1,
                     p ? QVariant(45.50) : QVariant(), QDateTime(d.addDays(-10), QTime(8, 0).addSecs(n % 36000))});
    }
    return v;
}

} // namespace agerig
