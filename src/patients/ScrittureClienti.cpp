/*
 * Runs three parameterised writes on CLIENTI, two updates of an existing card and one insert whose
 * column list is built at run time. Each takes its database from the transaction it receives, so
 * the caller picks the archive by picking the transaction. The updates do not look at the number
 * of rows touched, so an unknown code passes silently.
 */
#include "patients/ScrittureClienti.h"

#include <QStringList>

#include "platform/IBDatabase.h"

namespace curavel {

void ScriviCellulareRichiami(IBTransaction *tr, const QString &codice, const QString &cellulare)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("UPDATE CLIENTI SET CELLRICHIAMIEAVVISI=:CELLULARE"),
             QStringLiteral("WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CELLULARE"), cellulare);
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.ExecSQL();
}

void ScriviCognomeNome(IBTransaction *tr, const QString &codice, const QString &cognome, const QString &nome,
                       QString *istruzione)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("UPDATE CLIENTI SET"), QStringLiteral("COGNOME=:COGNOME,"), QStringLiteral("NOME=:NOME"),
             QStringLiteral("WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("COGNOME"), cognome.isEmpty() ? QVariant() : QVariant(cognome));
    q.SetParam(QStringLiteral("NOME"), nome.isEmpty() ? QVariant() : QVariant(nome));
    q.SetParam(QStringLiteral("CODICE"), codice);
    try {
        q.ExecSQL();
    } catch (const IBError &) {
        // The text must be taken here, because q is destroyed once the exception leaves the
        // function.
        if (istruzione)
            *istruzione = q.TestoConValori();
        throw;
    }
}

void InserisciClienteCopiato(IBTransaction *tr, const QString &codice,
                             const std::vector<std::pair<QString, QVariant>> &valori)
{
    // Both lists grow together, so names and placeholders stay aligned: a single NOME pair gives
    // (CODICE,NOME) and (:CODICE,:NOME). valori must not contain CODICE, which would then be
    // listed twice.
    QStringList colonne{QStringLiteral("CODICE")}, segnaposti{QStringLiteral(":CODICE")};
    for (const auto &[nome, valore] : valori) {
        colonne << nome;
        segnaposti << QLatin1Char(':') + nome;
    }
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // the column names come from the foundation's fixed list of copied columns; values are bound
    q.SQL = {"INSERT INTO CLIENTI (" + colonne.join(QLatin1Char(',')) + ")",
             "VALUES(" + segnaposti.join(QLatin1Char(',')) + ")"};
    for (const auto &[nome, valore] : valori)
        q.SetParam(nome, valore);
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.ExecSQL();
}

} // namespace curavel
