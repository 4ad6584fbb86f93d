#include "documents/DecodificheDocumento.h"

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

QStringList leggi(IBQuery *q, const QStringList &sql, const std::initializer_list<std::pair<const char *, QString>> &valori)
{
    q->Close();
    q->SQL = sql;
    for (const auto &[nome, valore] : valori)
        q->SetParam(QString::fromLatin1(nome), ApostrofoInAcuto(valore));
    q->Transaction()->Assicura();
    q->Open();
    QStringList l;
    if (!q->Eof())
        for (int i = 0; i < q->FieldCount(); ++i)
            l << q->Fields(i).AsString();
    q->Close();
    return l;
}

} // namespace

QStringList DecodificaCliente(IBQuery *q, const QString &codice)
{
    return leggi(q,
                 {QStringLiteral("SELECT RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,PI,CF"), QStringLiteral("FROM CLIENTI"),
                  QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")},
                 {{"CODICE", codice}});
}

QStringList DecodificaProfessionista(IBQuery *q, const QString &codice)
{
    return leggi(q,
                 {QStringLiteral("SELECT RAGSOC,TITOLO,ISCROM,SPECIALITA"), QStringLiteral("FROM PROFESS"),
                  QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")},
                 {{"CODICE", codice}});
}

QStringList DecodificaPrestazione(IBQuery *q, const QString &professionista, const QString &prestazione)
{
    return leggi(q,
                 {QStringLiteral("SELECT DESCRIZIONE1,DESCRIZIONE2"), QStringLiteral("FROM PRESTAZ"),
                  QStringLiteral("WHERE (CODICEPROFESSIONISTA=CAST(:PROFESSIONISTA AS VARCHAR(255)))"),
                  QStringLiteral("AND(CODICEPRESTAZIONE=CAST(:PRESTAZIONE AS VARCHAR(255)))")},
                 {{"PROFESSIONISTA", professionista}, {"PRESTAZIONE", prestazione}});
}

} // namespace curavel
