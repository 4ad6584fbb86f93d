#pragma once
// Qt's own Firebird driver (QIBASE, Debian's libqt6sql6-ibase), the peer that
// a Qt developer would use instead of our layer. Installed by
// scripts/prepara-bench.sh only: the library and the tests never use it.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <benchmark/benchmark.h>

namespace qibase {

// Opens a connection on the file (embedded, as ours, with the same FIREBIRD
// configuration and UTF8 as ours); the error text, empty when it is open.
inline QString Apri(const QString &nomeConnessione, const QString &file)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        return QStringLiteral("driver QIBASE mancante: installare libqt6sql6-ibase (scripts/prepara-bench.sh)");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nomeConnessione);
    db.setDatabaseName(file);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        return QStringLiteral("QIBASE non si connette: ") + db.lastError().text();
    return {};
}

// The connection, or a skipped benchmark with the reason when it is missing.
inline bool Connessione(benchmark::State &state, const QString &nome, const QString &errore, QSqlDatabase &db)
{
    if (!errore.isEmpty()) {
        state.SkipWithError(errore.toUtf8().constData());
        return false;
    }
    db = QSqlDatabase::database(nome, false);
    return true;
}

} // namespace qibase
