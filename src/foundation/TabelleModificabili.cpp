/*
 * Builds single SQL statements around names chosen at run time: IdentificatoreSQL checks a name
 * before it enters the text, and row values are bound as parameters. The functions that take a
 * data set borrow its database and transaction for a query of their own, so the data set's own
 * statement is not touched. Where they need the key column, they take the data set's first one.
 */
#include "foundation/TabelleModificabili.h"

#include <QRegularExpression>

#include "platform/IBDatabase.h"

namespace curavel {

QString IdentificatoreSQL(const QString &nome)
{
    static const QRegularExpression re(R"(^[A-Za-z][A-Za-z0-9_$]{0,62}$)");
    // The whole trimmed name has to match, so a blank or a quote inside it is refused: CLIENTI
    // with blanks around it passes, CLIENTI X throws.
    if (!re.match(nome.trimmed()).hasMatch())
        throw IBError(QStringLiteral("Nome non valido: ") + nome, -104, {});
    return nome.trimmed();
}

qint64 ValoreSuccessivoGeneratore(IBDatabase *db, IBTransaction *tr, const QString &generatore)
{
    return ValoriGeneratore(db, tr, generatore).Prossimo();
}

ValoriGeneratore::ValoriGeneratore(IBDatabase *db, IBTransaction *tr, const QString &generatore)
    : q_(std::make_unique<IBQuery>(nullptr, db, tr))
{
    // RDB$DATABASE has one row, so GEN_ID runs once for each opening. A generator stands outside
    // transactions: a rollback does not give the value back.
    q_->SQL = {QStringLiteral("SELECT GEN_ID(%1,1) FROM RDB$DATABASE").arg(IdentificatoreSQL(generatore))};
}

// Defined here, where IBQuery is complete, as the unique_ptr needs in order to delete it.
ValoriGeneratore::~ValoriGeneratore() = default;

qint64 ValoriGeneratore::Prossimo()
{
    q_->Transaction()->Assicura();
    q_->Open();
    const qint64 v = q_->Fields(0).AsInt64();
    // Closed so that the next call opens again and draws a new value.
    q_->Close();
    return v;
}

bool GeneratorePresente(IBDatabase *db, IBTransaction *tr, const QString &generatore)
{
    IBQuery q(nullptr, db, tr);
    tr->Assicura();
    q.SQL = {"SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME=:NOME"};
    q.SetParam("NOME", generatore);
    q.Open();
    return !q.Eof();
}

void CreaGeneratoreArchivio(IBDatabase *db, IBTransaction *tr, const QString &generatore)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"CREATE GENERATOR " + IdentificatoreSQL(generatore)};
    q.ExecSQL();
}

void PortaGeneratore(IBDatabase *db, IBTransaction *tr, const QString &generatore, qint64 valore)
{
    IBQuery q(nullptr, db, tr);
    // The number is written into the text; being a qint64, it adds only digits and a sign. After a
    // call with 40, the next value drawn is 41.
    q.SQL = {QStringLiteral("SET GENERATOR %1 TO %2").arg(IdentificatoreSQL(generatore)).arg(valore)};
    q.ExecSQL();
}

namespace {
void inserisciChiaveTabella(IBQuery *ds, const QString &testoTabella, const QString &valoreSQL, const QVariant &valore)
{
    IBQuery q(nullptr, ds->Database(), ds->Transaction());
    const QString campo = IdentificatoreSQL(ds->Colonne()[0].nome);
    // curavel-aree: nome (the grid editor's save of the grid's own table)
    q.SQL = {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(testoTabella, campo, valoreSQL)};
    // An invalid valore means that valoreSQL is an expression the server works out, with no
    // :VALORE to bind.
    if (valore.isValid())
        q.SetParam("VALORE", valore);
    q.ExecSQL();
}
} // namespace

void InserisciChiaveIntera(IBQuery *ds, const QString &tabella, qint64 valore)
{
    inserisciChiaveTabella(ds, IdentificatoreSQL(tabella), ":VALORE", valore);
}

void InserisciChiaveDaGeneratore(IBQuery *ds, const QString &tabella, const QString &generatore)
{
    const QString t = IdentificatoreSQL(tabella);
    inserisciChiaveTabella(ds, t, QStringLiteral("GEN_ID(%1,1)").arg(IdentificatoreSQL(generatore)), {});
}

qint64 ChiaveSuccessivaSuMassimo(IBQuery *ds, const QString &tabella)
{
    IBQuery q(nullptr, ds->Database(), ds->Transaction());
    q.SQL = {QStringLiteral("SELECT MAX(%1) FROM %2")
                 .arg(IdentificatoreSQL(ds->Colonne()[0].nome), IdentificatoreSQL(tabella))};
    q.Open();
    // MAX over no rows still returns one row, holding null, hence 1; a highest key of 41 gives 42.
    const qint64 valore = q.Fields(0).IsNull() ? 1 : q.Fields(0).AsInt64() + 1;
    q.Close();
    return valore;
}

void EliminaRigaTabella(IBQuery *ds, const QString &tabella, const QString &campo, const QVariant &valore)
{
    IBQuery q(nullptr, ds->Database(), ds->Transaction());
    // curavel-aree: nome (the grid editor's save of the grid's own table)
    q.SQL = {
        QStringLiteral("DELETE FROM %1 WHERE %2=:VALORE").arg(IdentificatoreSQL(tabella), IdentificatoreSQL(campo))};
    q.SetParam("VALORE", valore);
    q.ExecSQL();
}

void SvuotaTabella(IBQuery *ds, const QString &tabella)
{
    IBQuery q(nullptr, ds->Database(), ds->Transaction());
    // curavel-aree: nome (the grid editor's save of the grid's own table)
    q.SQL = {"DELETE FROM " + IdentificatoreSQL(tabella)};
    q.ExecSQL();
}

void BloccaRigaTabella(IBQuery *ds, const QString &tabella)
{
    const QString campo = IdentificatoreSQL(ds->Colonne().at(0).nome);
    IBQuery q(nullptr, ds->Database(), ds->Transaction());
    // curavel-aree: nome (the grid editor's save of the grid's own table)
    q.SQL = {QStringLiteral("UPDATE %1 SET %2=:VALORE WHERE %2=:VALORE").arg(IdentificatoreSQL(tabella), campo)};
    // The value is that of the row ds stands on. Writing it back leaves the key as it was but
    // makes this transaction the row's writer, so no other can change the row until it ends.
    q.SetParam("VALORE", ds->Fields(0).Value());
    q.ExecSQL();
}

} // namespace curavel
