#include "foundation/IndiciArchivio.h"

#include <QSet>

#include "platform/IBDatabase.h"

namespace curavel {

namespace {

constexpr IndiceArchivio elencoIndiciArchivio[] = {
    {"FATTURE_CLIENTE", "CREATE INDEX FATTURE_CLIENTE ON FATTURE (CODICECLIENTE)"},
    {"FATTURE_PROFESSIONISTA", "CREATE INDEX FATTURE_PROFESSIONISTA ON FATTURE (CODICEPROFESSIONISTA)"},
    {"PREFATT_CLIENTE", "CREATE INDEX PREFATT_CLIENTE ON PREFATT (CODICECLIENTE)"},
    {"PREFATT_PROFESSIONISTA", "CREATE INDEX PREFATT_PROFESSIONISTA ON PREFATT (CODICEPROFESSIONISTA)"},
    {"FATTUR2_CLIENTE", "CREATE INDEX FATTUR2_CLIENTE ON FATTUR2 (CODICECLIENTE)"},
    {"FATTUR2_PROFESSIONISTA", "CREATE INDEX FATTUR2_PROFESSIONISTA ON FATTUR2 (CODICEPROFESSIONISTA)"},
    {"FATTUR3_CLIENTE", "CREATE INDEX FATTUR3_CLIENTE ON FATTUR3 (CODICECLIENTE)"},
    {"FATTUR3_PROFESSIONISTA", "CREATE INDEX FATTUR3_PROFESSIONISTA ON FATTUR3 (CODICEPROFESSIONISTA)"},
    {"FTPROF_CLIENTE", "CREATE INDEX FTPROF_CLIENTE ON FTPROF (CODICECLIENTE)"},
    {"FTPROF_PROFESSIONISTA", "CREATE INDEX FTPROF_PROFESSIONISTA ON FTPROF (CODICEPROFESSIONISTA)"},
    {"FATTURE_ID_DISCENDENTE", "CREATE DESCENDING INDEX FATTURE_ID_DISCENDENTE ON FATTURE (ID)"},
    {"PREFATT_ID_DISCENDENTE", "CREATE DESCENDING INDEX PREFATT_ID_DISCENDENTE ON PREFATT (ID)"},
    {"FATTUR2_ID_DISCENDENTE", "CREATE DESCENDING INDEX FATTUR2_ID_DISCENDENTE ON FATTUR2 (ID)"},
    {"FATTUR3_ID_DISCENDENTE", "CREATE DESCENDING INDEX FATTUR3_ID_DISCENDENTE ON FATTUR3 (ID)"},
    {"FTPROF_ID_DISCENDENTE", "CREATE DESCENDING INDEX FTPROF_ID_DISCENDENTE ON FTPROF (ID)"},
    {"CLIENTI_CODICE_DISCENDENTE", "CREATE DESCENDING INDEX CLIENTI_CODICE_DISCENDENTE ON CLIENTI (CODICE)"},
    {"RIGHTER_APPUNTAMENTO", "CREATE INDEX RIGHTER_APPUNTAMENTO ON RIGHTER (AGE_IDSCHEDA, AGE_ORA, AGE_CODICESTANZA)"},
    {"CLIENTI_RAGSOC_MAIUSCOLE", "CREATE INDEX CLIENTI_RAGSOC_MAIUSCOLE ON CLIENTI COMPUTED BY (UPPER(RAGSOC))"},
    {"CLIENTI_CF_MAIUSCOLE", "CREATE INDEX CLIENTI_CF_MAIUSCOLE ON CLIENTI COMPUTED BY (UPPER(CF))"},
};

QSet<QString> indiciArchivioPresenti(IBDatabase *db)
{
    QStringList nomi;
    for (const IndiceArchivio &i : elencoIndiciArchivio)
        nomi << QLatin1Char('\'') + QLatin1String(i.nome) + QLatin1Char('\'');
    LetturaIsolata l(db);
    IBQuery &q = l.Apri({QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"),
                         "WHERE RDB$INDEX_NAME IN (" + nomi.join(',') + ")"});
    QSet<QString> presenti;
    for (; !q.Eof(); q.Next())
        presenti.insert(q.Fields(0).AsString());
    return presenti;
}

} // namespace

std::span<const IndiceArchivio> IndiciArchivio() { return elencoIndiciArchivio; }

QStringList AssicuraIndiciArchivio(IBDatabase *db)
{
    QStringList creati;
    if (!db || !db->Connected())
        return creati;
    const QSet<QString> presenti = indiciArchivioPresenti(db);
    for (const IndiceArchivio &i : elencoIndiciArchivio) {
        if (presenti.contains(QLatin1String(i.nome)))
            continue;
        try {
            IBTransaction tr(nullptr, db);
            IBQuery q(nullptr, db, &tr);
            q.ParamCheck = false;
            q.SQL = {QString::fromLatin1(i.istruzione)};
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            q.ExecSQL();
            g.Conferma();
            creati << QString::fromLatin1(i.nome);
        } catch (const IBError &) {
            // its table missing or in use elsewhere: a later opening makes it
        }
    }
    return creati;
}

} // namespace curavel
