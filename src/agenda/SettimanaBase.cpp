/*
 * Reads and writes the SETTB rows, keyed by professional, weekday, time and room, through IBQuery
 * objects bound to the caller's database and transaction. Two functions only give SQL and
 * parameters to a query that the caller owns; the others build a local query, run it and hand back
 * plain values, so no cursor outlives the call. The statements that address one slot share the
 * WHERE clause in ChiaveSlot and the binding in legaSlot, which have to name the same four
 * parameters. No state is kept between calls.
 */
#include "agenda/SettimanaBase.h"

#include <QStringList>

#include "foundation/Calendario.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// A slot addressed by its four key columns.
const QStringList ChiaveSlot = {QStringLiteral("WHERE (CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA)"),
                                QStringLiteral("AND(GIORNO=:GIORNO)"), QStringLiteral("AND(ORA=:ORA)"),
                                QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")};

// Slots hold whole minutes.
void legaSlot(IBQuery &q, const ChiaveSlotSettimana &s)
{
    // The insert's VALUES list uses these four parameter names too, so the same binding serves it
    // as well as the statements ending in ChiaveSlot.
    q.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), s.professionista);
    q.SetParam(QStringLiteral("GIORNO"), s.giorno);
    // Seconds and milliseconds are dropped: 09:30:45 is bound as 09:30. A row stored with seconds
    // would not be matched by this key.
    q.SetParam(QStringLiteral("ORA"), QTime(s.ora.hour(), s.ora.minute()));
    q.SetParam(QStringLiteral("CODICESTANZA"), s.stanza);
}

// A column name cannot be a bound parameter, so it is joined into the SQL text; only these
// literals can come out. Ora leaves the switch for the final return, which also answers for a
// value outside the enum.
QString colonnaSlot(ColonnaSlotSettimana c)
{
    switch (c) {
    case ColonnaSlotSettimana::Stanza: return QStringLiteral("CODICESTANZA");
    case ColonnaSlotSettimana::Colore: return QStringLiteral("COLORE");
    case ColonnaSlotSettimana::Ora: break;
    }
    return QStringLiteral("ORA");
}

} // namespace

void PreparaProfiliSettimana(IBQuery &q)
{
    q.SQL = {QStringLiteral("SELECT CODICE,TEMPO FROM PROFAPP ORDER BY CODICE")};
}

void PreparaGiornoSettimana(IBQuery &q, const QString &professionista, const QString &giorno)
{
    // Both tables have a COLORE column, hence the alias for the code. The left join keeps slots
    // without a colour, or with a code that COLORI lacks; their colour value is then null.
    q.SQL = {QStringLiteral("SELECT A.ORA,A.CODICESTANZA,A.COLORE AS CODCOLORE,B.COLORE"),
             QStringLiteral("FROM SETTB A LEFT JOIN COLORI B ON"),
             QStringLiteral("(A.COLORE=B.CODICE)"),
             QStringLiteral("WHERE (A.CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(A.GIORNO=:GIORNO)"),
             QStringLiteral("ORDER BY A.ORA,A.CODICESTANZA")};
    q.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    q.SetParam(QStringLiteral("GIORNO"), giorno);
}

// The weekday is not in the filter, so the list spans the whole week: slots at 09:00 on LUN and on
// MAR, or in two rooms, give a single 09:00. A professional without slots gives an empty list.
std::vector<QTime> OreSettimana(IBDatabase *db, IBTransaction *tr, const QString &professionista)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT ORA"), QStringLiteral("FROM SETTB"),
             QStringLiteral("WHERE CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA"), QStringLiteral("GROUP BY ORA"),
             QStringLiteral("ORDER BY ORA")};
    q.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    q.Open();
    std::vector<QTime> ore;
    for (; !q.Eof(); q.Next())
        ore.push_back(q.Fields(0).AsTime());
    return ore;
}

// Runs one statement seven times, changing only the weekday; position g in the result is the day
// at CodiciGiorno[g]. The time is bound as given, without legaSlot's cut to the minute, so it has
// to equal the stored one, as the times from OreSettimana do.
std::array<std::optional<CellaSettimana>, 7> RigaSettimana(IBDatabase *db, IBTransaction *tr,
                                                           const QString &professionista, const QTime &ora)
{
    std::array<std::optional<CellaSettimana>, 7> celle;
    // one statement for the seven days, prepared once
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT A.CODICESTANZA,A.COLORE AS CODCOLORE,"), QStringLiteral("B.COLORE"),
             QStringLiteral("FROM SETTB A LEFT JOIN COLORI B ON"), QStringLiteral("(A.COLORE=B.CODICE)"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(GIORNO=:GIORNO)"), QStringLiteral("AND(ORA=:ORA)"),
             // several rooms at one time: the lowest room is the one shown
             QStringLiteral("ORDER BY A.CODICESTANZA")};
    for (int g = 0; g < 7; ++g) {
        q.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
        q.SetParam(QStringLiteral("GIORNO"), QString::fromLatin1(CodiciGiorno[g]));
        q.SetParam(QStringLiteral("ORA"), ora);
        q.Open();
        // Only the first row is read: with rooms 2 and 5 at this time the cell holds 2. A day
        // without rows leaves its optional empty.
        if (!q.Eof())
            celle[size_t(g)] = CellaSettimana{q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).Value()};
        // Ends this day's cursor, so the next turn can bind another weekday and open the same
        // statement again.
        q.Close();
    }
    return celle;
}

// The room is part of the key: a slot at the same time in another room does not count. One row
// fetched is enough for the answer.
bool EsisteSlotSettimana(IBDatabase *db, IBTransaction *tr, const ChiaveSlotSettimana &slot)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT * FROM SETTB")};
    q.SQL << ChiaveSlot;
    legaSlot(q, slot);
    q.Open();
    return !q.Eof();
}

std::optional<QTime> UltimaOraSettimana(IBDatabase *db, IBTransaction *tr, const QString &professionista,
                                        const QString &giorno)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT MAX(ORA) AS MAX_ORA"), QStringLiteral("FROM SETTB"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(GIORNO=:GIORNO)")};
    q.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    q.SetParam(QStringLiteral("GIORNO"), giorno);
    q.Open();
    // MAX without GROUP BY gives one row even when no slot matches, so Eof would not reveal an
    // empty day; the null value does.
    if (q.Fields(0).IsNull())
        return std::nullopt;
    return q.Fields(0).AsTime();
}

// Sorting downwards on both columns puts the wanted slot in the first row: with 09:00 in room 1
// and 12:00 in rooms 1 and 3, the result is 12:00 in room 3.
std::optional<UltimoSlotSettimana> UltimoSlotDelGiorno(IBDatabase *db, IBTransaction *tr, const QString &professionista,
                                                       const QString &giorno)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT ORA,CODICESTANZA,COLORE"), QStringLiteral("FROM SETTB"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(GIORNO=:GIORNO)"),
             // several rooms at the last time: the highest room is the last one
             QStringLiteral("ORDER BY ORA DESC,CODICESTANZA DESC")};
    q.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    q.SetParam(QStringLiteral("GIORNO"), giorno);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return UltimoSlotSettimana{q.Fields(0).AsTime(), q.Fields(1).AsInteger(), q.Fields(2).AsString()};
}

// The ascending counterpart of UltimoSlotDelGiorno, but the room comes back as text here and as a
// number there.
std::optional<std::pair<QTime, QString>> PrimoSlotDelGiorno(IBDatabase *db, IBTransaction *tr,
                                                            const QString &professionista, const QString &giorno)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT ORA,CODICESTANZA"), QStringLiteral("FROM SETTB"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(GIORNO=:GIORNO)"), QStringLiteral("ORDER BY ORA,CODICESTANZA")};
    q.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    q.SetParam(QStringLiteral("GIORNO"), giorno);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return std::make_pair(q.FieldByName(QStringLiteral("ORA")).AsTime(),
                          q.FieldByName(QStringLiteral("CODICESTANZA")).AsString());
}

bool SettimanaBaseConOrari(IBDatabase *db, IBTransaction *tr, const QString &professionista,
                           const std::optional<QString> &giorno)
{
    IBQuery q(nullptr, db, tr);
    // The cast gives the parameter a type of its own instead of leaving it to be taken from the
    // column.
    q.SQL = {QStringLiteral("SELECT *"), QStringLiteral("FROM SETTB"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=CAST(:CODICE AS VARCHAR(255)))")};
    q.SetParam(QStringLiteral("CODICE"), professionista);
    // Condition and parameter are added together, since without a weekday the statement has no
    // :GIORNO to bind. Only nullopt means the whole week; an empty string is still a filter.
    if (giorno) {
        q.SQL << QStringLiteral("AND(GIORNO=:GIORNO)");
        q.SetParam(QStringLiteral("GIORNO"), *giorno);
    }
    q.Open();
    return !q.IsEmpty();
}

QStringList ProfessionistiConSettimanaBase(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT CODICEPROFESSIONISTA"), QStringLiteral("FROM SETTB"),
             QStringLiteral("GROUP BY CODICEPROFESSIONISTA"), QStringLiteral("ORDER BY CODICEPROFESSIONISTA")};
    QStringList professionisti;
    for (q.Open(); !q.Eof(); q.Next())
        professionisti << q.Fields(0).AsString();
    return professionisti;
}

// Does not look for an existing row; EsisteSlotSettimana lets a caller ask first with the same
// key.
void InserisciSlotSettimana(IBDatabase *db, IBTransaction *tr, const ChiaveSlotSettimana &slot, const QString &colore)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("INSERT INTO SETTB (CODICEPROFESSIONISTA,GIORNO,ORA,"),
             QStringLiteral("CODICESTANZA,COLORE) VALUES("),
             QStringLiteral(":CODICEPROFESSIONISTA,"),
             QStringLiteral(":GIORNO,"),
             QStringLiteral(":ORA,"),
             QStringLiteral(":CODICESTANZA,"),
             QStringLiteral(":COLORE)")};
    legaSlot(q, slot);
    // no colour is NULL, as every command writes it
    q.SetParam(QStringLiteral("COLORE"), TestoONull(colore));
    q.ExecSQL();
}

// The row is found by its old key, and the new value has a parameter name of its own: to go from
// room 2 to room 5, :VALORE is 5 while :CODICESTANZA stays 2. After a change of room or time, slot
// no longer addresses the row. A key that matches nothing changes nothing and raises no error.
void AggiornaSlotSettimana(IBDatabase *db, IBTransaction *tr, const ChiaveSlotSettimana &slot,
                           ColonnaSlotSettimana colonna, const QVariant &valore)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("UPDATE SETTB SET"), colonnaSlot(colonna) + QStringLiteral("=:VALORE")};
    q.SQL << ChiaveSlot;
    legaSlot(q, slot);
    q.SetParam(QStringLiteral("VALORE"), valore);
    q.ExecSQL();
}

// ORA is both set and searched, hence two parameters. The new time is bound as passed, so it
// should already be in whole minutes, or a later search through legaSlot will miss the row.
void SpostaSlotSettimana(IBDatabase *db, IBTransaction *tr, const ChiaveSlotSettimana &slot, const QTime &nuovaOra)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("UPDATE SETTB SET"), QStringLiteral("ORA=:NUOVAORA")};
    q.SQL << ChiaveSlot;
    legaSlot(q, slot);
    q.SetParam(QStringLiteral("NUOVAORA"), nuovaOra);
    q.ExecSQL();
}

// Other rooms at the same time keep their slots. Deleting a slot that does not exist is not an
// error.
void EliminaSlotSettimana(IBDatabase *db, IBTransaction *tr, const ChiaveSlotSettimana &slot)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("DELETE FROM SETTB")};
    q.SQL << ChiaveSlot;
    legaSlot(q, slot);
    q.ExecSQL();
}

void EliminaSettimanaProfessionista(IBDatabase *db, IBTransaction *tr, const QString &professionista)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("DELETE FROM SETTB"), QStringLiteral("WHERE CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA")};
    q.SetParam(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    q.ExecSQL();
}

} // namespace curavel
