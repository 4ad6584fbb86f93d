#include "registries/OperazioniProfessionisti.h"

#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The tables that keep a professional's code after he is deleted.
const char *const TabelleProfessionista[] = {"PRESTAZ", "CONTIPR", "FATTURE", "PREFATT",
                                             "FATTUR2", "FATTUR3", "FTPROF"};

QVariantList valoriRiga(const IBQuery &q)
{
    QVariantList r;
    for (int i = 0; i < q.FieldCount(); ++i)
        r << q.Fields(i).Value();
    return r;
}

} // namespace

QString CodiceProfessionistaMassimo(IBTransaction *tr)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT MAX(CODICE) AS MAX_COD FROM PROFESS")};
    q.Open();
    return q.Fields(0).AsString();
}

bool CodiceProfessionistaOccupato(IBTransaction *tr, const QString &codice)
{
    for (const char *tabella : TabelleProfessionista) {
        IBQuery q(nullptr, tr->DefaultDatabase(), tr);
        q.SQL = {"SELECT FIRST 1 1 FROM " + QString::fromLatin1(tabella),
                 QStringLiteral("WHERE CODICEPROFESSIONISTA=CAST(:CODICE AS VARCHAR(255))")};
        q.SetParam(QStringLiteral("CODICE"), codice);
        q.Open();
        if (!q.Eof())
            return true;
    }
    return false;
}

bool ProfessionistaEsistente(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT * FROM PROFESS WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    return !q.Eof();
}

std::optional<StampaProfessionista> LeggiStampaProfessionista(IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT CODICE,RAGSOC,TITOLO,SPECIALITA,ISCROM,PI,CF,INDIRIZZO,CAP,CITTA,PROVINCIA,"),
             QStringLiteral("TELEFONO,TELAB,TELUFF,TELCEL,TELFAX,NOTE,DATANASCITA,LUOGONASCITA"),
             QStringLiteral("FROM PROFESS WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    StampaProfessionista s;
    s.testata = valoriRiga(q);
    q.Close();
    q.SQL = {QStringLiteral("SELECT CODICEPRESTAZIONE,DESCRIZIONE1,DESCRIZIONE2,PREZZOUNITARIO,PERCENTUALE,PUNTEGGIO"),
             QStringLiteral("FROM PRESTAZ WHERE CODICEPROFESSIONISTA=CAST(:CODICE AS VARCHAR(255))"),
             QStringLiteral("ORDER BY CODICEPRESTAZIONE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    for (q.Open(); !q.Eof(); q.Next())
        s.righe.push_back(valoriRiga(q));
    return s;
}

} // namespace curavel
