#include "migration/TabelleImport.h"

#include <QVariant>

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The first value of a one-row statement; null when it gives no row.
QVariant primoValore(IBQuery &q, const QStringList &sql)
{
    q.Close();
    q.SQL = sql;
    q.Open();
    const QVariant v = q.Eof() ? QVariant() : q.Fields(0).Value();
    q.Close();
    return v;
}

void eseguiIstruzione(IBQuery &q, const QStringList &sql)
{
    q.Close();
    q.SQL = sql;
    q.ExecSQL();
}

QStringList righeOrfane(const QString &tabella, const QString &colonna, const QString &testata)
{
    return {"FROM " + tabella, "WHERE (" + colonna + " NOT IN(SELECT ID FROM " + testata + "))"};
}

} // namespace

std::vector<qint64> RigheTabelle(IBDatabase *db, const QStringList &tabelle)
{
    std::vector<qint64> righe;
    LetturaIsolata l(db);
    for (const QString &tabella : tabelle) {
        IBQuery &q = l.Apri({"SELECT COUNT(*) FROM " + tabella});
        righe.push_back(q.Eof() ? 0 : q.Fields(0).Value().toLongLong());
        q.Close();
    }
    return righe;
}

QString ClassificazioneDatiIncompleti(IBQuery &q)
{
    return primoValore(q, {QStringLiteral("SELECT DESCRIZIONE"), QStringLiteral("FROM CLCLI1"),
                           QStringLiteral("ORDER BY CODICE")})
        .toString();
}

std::optional<qint64> CodicePiuAlto(IBQuery &q, const QString &tabella, const QString &colonna)
{
    const QVariant v = primoValore(q, {"SELECT MAX(" + colonna + ") FROM " + tabella});
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

qint64 ValoreGeneratore(IBQuery &q, const QString &generatore)
{
    return primoValore(q, {"SELECT GEN_ID(" + generatore + ",0) FROM RDB$DATABASE"}).toLongLong();
}

void SvuotaTabella(IBQuery &q, const QString &tabella) { eseguiIstruzione(q, {"DELETE FROM " + tabella}); }

void ImpostaGeneratore(IBQuery &q, const QString &generatore, qint64 valore)
{
    eseguiIstruzione(q, {"SET GENERATOR " + generatore + " TO " + LetteraleSQL(valore)});
}

qint64 ContaRigheOrfane(IBQuery &q, const QString &tabella, const QString &colonna, const QString &testata)
{
    return primoValore(q, QStringList{QStringLiteral("SELECT COUNT(*)")} + righeOrfane(tabella, colonna, testata))
        .toLongLong();
}

QStringList CodiciRigheOrfane(IBQuery &q, const QString &tabella, const QString &colonna, const QString &testata,
                              int massimo)
{
    q.Close();
    q.SQL = QStringList{"SELECT DISTINCT " + colonna} + righeOrfane(tabella, colonna, testata) +
            QStringList{"ORDER BY " + colonna};
    q.Open();
    QStringList codici;
    for (; !q.Eof() && codici.size() < massimo; q.Next())
        codici << q.Fields(0).AsString();
    q.Close();
    return codici;
}

std::optional<std::pair<qint64, qint64>> CodicePiuAltoEGeneratore(IBDatabase *db, const QString &tabella,
                                                                  const QString &colonna, const QString &generatore)
{
    LetturaIsolata l(db);
    IBQuery &q = l.Apri({"SELECT MAX(" + colonna + "), GEN_ID(" + generatore + ",0)", "FROM " + tabella});
    if (q.Eof())
        return std::nullopt;
    return std::pair{q.Fields(0).Value().toLongLong(), q.Fields(1).Value().toLongLong()};
}

} // namespace curavel
