#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "query/EsportaFormati.h"
#include "query/EsportaQuery.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

namespace curavel::esporta {

namespace {

// ---- the database-table copy ---------------------------------------------------------------

// The column's type as DDL.
QString tipoColonna(const IBQuery::Colonna &c)
{
    constexpr int SqlVarying = 448, SqlText = 452, SqlDouble = 480, SqlFloat = 482, SqlLong = 496, SqlShort = 500,
                  SqlTimestamp = 510, SqlBlob = 520, SqlTime = 560, SqlDate = 570, SqlInt64 = 580, SqlBoolean = 32764;
    const int tipo = c.tipo & ~1;
    const int caratteri = std::max(1, c.charset == 4 ? c.lunghezza / 4 : c.lunghezza);
    switch (tipo) {
    case SqlVarying: return QStringLiteral("VARCHAR(%1)").arg(caratteri);
    case SqlText: return QStringLiteral("CHAR(%1)").arg(caratteri);
    case SqlDouble: return QStringLiteral("DOUBLE PRECISION");
    case SqlFloat: return QStringLiteral("FLOAT");
    case SqlShort:
    case SqlLong:
    case SqlInt64:
        if (c.scala < 0)
            return QStringLiteral("NUMERIC(18,%1)").arg(-c.scala);
        return tipo == SqlShort  ? QStringLiteral("SMALLINT")
               : tipo == SqlLong ? QStringLiteral("INTEGER")
                                 : QStringLiteral("BIGINT");
    case SqlTimestamp: return QStringLiteral("TIMESTAMP");
    case SqlTime: return QStringLiteral("TIME");
    case SqlDate: return QStringLiteral("DATE");
    case SqlBlob: return QStringLiteral("BLOB SUB_TYPE %1").arg(c.sottotipo);
    case SqlBoolean: return QStringLiteral("BOOLEAN");
    default: return QStringLiteral("VARCHAR(255)");
    }
}

QString identificatore(const QString &nome)
{
    QString n = nome;
    n.replace('"', QStringLiteral("\"\""));
    return '"' + n + '"';
}

const QRegularExpression NomeTabellaValido(QStringLiteral("^[A-Za-z0-9_]{1,31}$"));

bool tabellaEsiste(IBDatabase *db, IBTransaction *tr, const QString &nome)
{
    IBQuery q(nullptr, db, tr);
    // curavel-aree: sql (the export's table in the exported archive)
    q.SQL = QStringList{QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME")};
    q.SetParam(QStringLiteral("NOME"), nome);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

} // namespace

bool CreaCopiaTabellaExport(TIBLQueryForm &f, const QString &nomeTabella)
{
    auto *motore = dynamic_cast<TIBFQuerForm *>(f.Motore());
    const QString nome = (nomeTabella.trimmed().isEmpty() ? QStringLiteral("EXPORT") : nomeTabella.trimmed()).toUpper();
    if (!NomeTabellaValido.match(nome).hasMatch()) {
        MessageDlg(MsgNomeTabellaNonValido + '"' + nome + '"', TipoMsg::Warning, mbOK, &f);
        throw RifiutoEsportazione("nome tabella");
    }
    // The answer's statement holds the user's conditions: it is read again
    // only where the answer was read, in the window's read-only transaction;
    // the rows reach the new table through the export's own statements, on an
    // attachment of the caller's user and in a write transaction of their own.
    const QStringList sql = motore->SQLRisposta();
    if (const QString r = motore->Rifiuto(sql); !r.isEmpty()) {
        MessageDlg(r, TipoMsg::Warning, mbOK, &f);
        throw RifiutoEsportazione("risposta");
    }
    IBDatabase archivio;
    f.PreparaScrittura(archivio);
    TransazionePropria scrittura(nullptr, &archivio);
    scrittura.Params = OpzioniTransazione()
                       << OpzioneTransazione::Concurrency << OpzioneTransazione::Write << OpzioneTransazione::NoWait;
    archivio.SetDefaultTransaction(&scrittura);
    archivio.Open();
    GuardiaScrittura creazione(&scrittura);
    if (tabellaEsiste(&archivio, &scrittura, nome)) {
        // curavel-aree: fine (the export's own archive and workbook, not the context's)
        scrittura.Rollback();
        MessageDlg(MsgTabellaEsistente + '"' + nome + "\"", TipoMsg::Warning, mbOK, &f);
        throw RifiutoEsportazione("tabella esistente");
    }
    TIBFQuerForm::Rilettura risposta(*motore);
    // the answer's columns as the archive describes them
    const std::vector<IBQuery::Colonna> colonne = risposta.Colonne();
    QStringList definizioni, campi, valori;
    for (size_t c = 0; c < colonne.size(); ++c) {
        definizioni << identificatore(colonne[c].nome) + ' ' + tipoColonna(colonne[c]);
        campi << identificatore(colonne[c].nome);
        valori << QStringLiteral(":P%1").arg(c);
    }
    IBQuery crea(nullptr, &archivio, &scrittura);
    crea.ParamCheck = false;
    crea.SQL =
        QStringList{QStringLiteral("CREATE TABLE ") + identificatore(nome) + " (" + definizioni.join(", ") + ")"};
    crea.ExecSQL();
    creazione.Conferma();

    TStatBarForm barra(&f);
    barra.setWindowTitle(QStringLiteral("Esportazione in corso..."));
    barra.show();
    QCoreApplication::processEvents();
    IBQuery inserisci(nullptr, &archivio, &scrittura);
    // curavel-aree: nome (the export's table, named by the operator in its archive)
    // curavel-aree: sql (the export's table in the exported archive)
    inserisci.SQL = QStringList{QStringLiteral("INSERT INTO ") + identificatore(nome) + " (" + campi.join(", ") + ")",
                                QStringLiteral("VALUES (") + valori.join(", ") + ')'};
    try {
        GuardiaScrittura righe(&scrittura);
        for (; !risposta.Fine(); risposta.Avanti()) {
            // amounts arrive exact, as the archive keeps them
            for (size_t c = 0; c < colonne.size(); ++c)
                inserisci.SetParam(QStringLiteral("P%1").arg(c), risposta.Valore(int(c)));
            inserisci.ExecSQL();
        }
        righe.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // the statement, clients' values included: the account's own file
        QDir().mkpath(CartellaPropriaAccount());
        QFile testo(CartellaPropriaAccount() + QStringLiteral("queryib.sql"));
        if (testo.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            testo.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            testo.write(ansi(inserisci.TestoSQL()));
        barra.close();
        MessageDlg(MsgErroreEsportazione, TipoMsg::Error, mbOKCancel, &f);
        return false;
    }
    barra.close();
    // curavel-aree: fine (the export's own archive and workbook, not the context's)
    scrittura.Commit();
    return true;
}

} // namespace curavel::esporta
