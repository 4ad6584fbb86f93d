#include "Installazione.h"

#include <QFile>

namespace curavel::test {

QString TestoSchema(const QString &nome)
{
    QFile f(QStringLiteral(CURAVEL_SCHEMA_DIR) + "/" + nome);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("schema mancante: " + nome).toStdString());
    return QString::fromUtf8(f.readAll());
}

void CreaDatabase(const QString &percorso, const QStringList &schemi)
{
    IBDatabase db;
    db.DatabaseName = percorso;
    db.Params = QStringList{"USER \"SYSDBA\"", "PAGE_SIZE 4096"};
    db.CreateDatabase();
    for (const QString &s : schemi)
        EseguiScriptSQL(db, TestoSchema(s));
    db.Close();
}

void ConCopione::VerificaCopione()
{
    for (const QString &e : copione->Errori())
        ADD_FAILURE() << e.toStdString();
    copione->Azzera();
}

void ConCopione::TearDown()
{
    VerificaCopione();
    copione.reset();
}

} // namespace curavel::test
