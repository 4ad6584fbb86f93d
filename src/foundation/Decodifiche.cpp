/*
 * Turns a code into the texts stored beside it, through single-row SELECTs that share one reader.
 * Most look-ups supply SQL lines and named parameters; LeggiDecodifica runs them and returns the
 * row as a list of strings, which the look-up unpacks by position. The column order of a SELECT is
 * therefore tied to the indexes used after it. A missing row travels up as nullopt, distinct from
 * a row whose fields are empty.
 */
#include "foundation/Decodifiche.h"

#include <QStringList>

#include "platform/IBDatabase.h"

namespace curavel {

std::optional<QStringList> LeggiDecodifica(IBDatabase *db, IBTransaction *tr, const QStringList &sql,
                                           const LetturaIsolata::Parametri &parametri)
{
    // Must come before Apri, because the query reads inside tr.
    tr->Assicura();
    LetturaRiusata lettura(db, tr, sql);
    const IBQuery &q = lettura.Apri(parametri);
    // At the end right after opening means no match. Further rows are not read: with duplicates
    // the first one returned wins, and these SELECTs set no order.
    if (q.Eof())
        return std::nullopt;
    QStringList l;
    for (int i = 0; i < q.FieldCount(); ++i)
        l << q.Fields(i).AsString();
    return l;
}

std::optional<DescrizioniPrestazione> DescrizionePrestazione(IBDatabase *db, IBTransaction *tr,
                                                             const QString &professionista, const QString &prestazione)
{
    const auto l = LeggiDecodifica(
        db, tr,
        {QStringLiteral("SELECT DESCRIZIONE1,DESCRIZIONE2 FROM PRESTAZ"),
         QStringLiteral("WHERE (CODICEPROFESSIONISTA=CAST(:PROFESSIONISTA AS VARCHAR(255)))"),
         QStringLiteral("AND(CODICEPRESTAZIONE=CAST(:PRESTAZIONE AS VARCHAR(255)))")},
        {{QStringLiteral("PROFESSIONISTA"), professionista}, {QStringLiteral("PRESTAZIONE"), prestazione}});
    if (!l)
        return std::nullopt;
    // Indexes 0 and 1 exist because the SELECT names two columns and a found row yields one entry
    // for each.
    return DescrizioniPrestazione{(*l)[0], (*l)[1]};
}

std::optional<QString> DescrizionePrestazioneStandard(IBDatabase *db, IBTransaction *tr, const QString &prestazione)
{
    const auto l = LeggiDecodifica(db, tr,
                                   {QStringLiteral("SELECT DESCRIZIONEPRESTAZIONE FROM PRESTSTD"),
                                    QStringLiteral("WHERE CODICEPRESTAZIONE=CAST(:PRESTAZIONE AS VARCHAR(255))")},
                                   {{QStringLiteral("PRESTAZIONE"), prestazione}});
    return l ? std::optional<QString>((*l)[0]) : std::nullopt;
}

std::optional<QString> NomeProfessionista(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    const auto l = LeggiDecodifica(
        db, tr,
        {QStringLiteral("SELECT RAGSOC FROM PROFESS"), QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")},
        {{QStringLiteral("CODICE"), codice}});
    return l ? std::optional<QString>((*l)[0]) : std::nullopt;
}

std::optional<DatiProfessionista> Professionista(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    const auto l = LeggiDecodifica(db, tr,
                                   {QStringLiteral("SELECT RAGSOC,TITOLO,ISCROM,SPECIALITA FROM PROFESS"),
                                    QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")},
                                   {{QStringLiteral("CODICE"), codice}});
    if (!l)
        return std::nullopt;
    // Filled by position: ISCROM, third in the SELECT, lands in iscrizioneOrdine. All four are
    // strings, so reordering the columns would still compile and mix up the fields.
    return DatiProfessionista{(*l)[0], (*l)[1], (*l)[2], (*l)[3]};
}

std::optional<DatiProfiloAgenda> ProfiloAgenda(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    const auto l = LeggiDecodifica(db, tr,
                                   {QStringLiteral("SELECT DESCRIZIONE,CODICECOLLEGAMENTO FROM PROFAPP"),
                                    QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")},
                                   {{QStringLiteral("CODICE"), codice}});
    if (!l)
        return std::nullopt;
    return DatiProfiloAgenda{(*l)[0], (*l)[1]};
}

std::optional<QString> DescrizioneProfiloAgenda(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    // CODICECOLLEGAMENTO is read too, then dropped.
    const auto p = ProfiloAgenda(db, tr, codice);
    return p ? std::optional<QString>(p->descrizione) : std::nullopt;
}

} // namespace curavel
