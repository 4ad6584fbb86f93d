#include "documents/OperazioniTestata.h"

#include <QVariant>
#include <utility>

#include "document_data/IstruzioneDocumento.h"
#include "document_data/TipiDocumento.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

std::vector<VoceCodice> voci(IBDatabase *db, IBTransaction *tr, const QStringList &sql)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = sql;
    tr->Assicura();
    q.Open();
    std::vector<VoceCodice> v;
    for (; !q.Eof(); q.Next())
        v.push_back({q.FieldByName(QStringLiteral("CODICE")).AsString(),
                     q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString()});
    return v;
}

template <class T>
QVariant oNull(const std::optional<T> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// The amounts of the VAT mode, each with its column, in the order they are written.
std::vector<std::pair<QString, std::optional<Importo>>> importiDelModo(const TestataDocumento &t)
{
    std::vector<std::pair<QString, std::optional<Importo>>> importi;
    if (t.modoIva >= 0 && t.modoIva <= 2)
        importi.push_back({QStringLiteral("FLAG1"), t.bollo});
    if (t.modoIva == 1) {
        importi.push_back({QStringLiteral("TOTALEIMPORTI"), t.totaleImporti});
        importi.push_back({QStringLiteral("PERCIVA"), t.percIva});
        importi.push_back({QStringLiteral("IMPORTOIVA"), t.importoIva});
        importi.push_back({QStringLiteral("TOTALEFATTURA"), t.totaleFattura});
    } else if (t.modoIva == 2) {
        for (size_t i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            importi.push_back({"ALIQUOTA" + n, t.aliquota[i]});
            importi.push_back({"IMPONIBILE" + n, t.imponibile[i]});
            importi.push_back({"IMPOSTA" + n, t.imposta[i]});
        }
        importi.push_back({QStringLiteral("TOTALEFATTURA"), t.totaleFattura});
    }
    return importi;
}

QStringList testoTestata(const DescrittoreDocumento &d, const TestataDocumento &t,
                         const std::vector<std::pair<QString, std::optional<Importo>>> &importi)
{
    QStringList sql{"UPDATE " + d.Testata() + " SET", QStringLiteral("DATAFATTURA=:DATAFATTURA,"),
                    QStringLiteral("NFATTURA=:NFATTURA,")};
    if (d.numeroProfessionista)
        sql << QStringLiteral("NFTPROF=:NFTPROF,");
    sql << QStringLiteral("CODICECLIENTE=:CODICECLIENTE,")
        << QStringLiteral("CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA,")
        << QStringLiteral("CODICEPRESTAZIONE=:CODICEPRESTAZIONE,") << QStringLiteral("FLAG2=:FLAG2,")
        << QStringLiteral("PUNTEGGIO=:PUNTEGGIO,") << QStringLiteral("FLAG3=:FLAG3,")
        << QStringLiteral("BOLLOVIRTUALE=:BOLLOVIRTUALE,") << QStringLiteral("INIBIZIONEBOLLO=:INIBIZIONEBOLLO,")
        << QStringLiteral("PAGAMENTO=:PAGAMENTO,") << QStringLiteral("RIFINCASSO=:RIFINCASSO,")
        << QStringLiteral("CONSENSO730=:CONSENSO730,");
    for (const auto &[colonna, valore] : importi)
        sql << colonna + "=:" + colonna + ",";
    sql << QStringLiteral("OP2=:OP2");
    for (int i = 0; i < 3; ++i)
        if (t.classificazioneAttiva[size_t(i)])
            sql << QStringLiteral(",CLASSFT%1=:CLASSFT%1").arg(i + 1);
    if (t.base)
        sql << QStringLiteral(",TOTALEPREZZOBASE=:TOTALEPREZZOBASE")
            << QStringLiteral(",STATODOCUMENTO=:STATODOCUMENTO") << QStringLiteral(",DURATAPIANO=:DURATAPIANO")
            << QStringLiteral(",PERIODCONTROLLI=:PERIODCONTROLLI") << QStringLiteral(",NOTE=:NOTE");
    sql << QStringLiteral("WHERE ID=:ID");
    return sql;
}

} // namespace

std::vector<VoceCodice> RiferimentiIncasso(IBDatabase *db, IBTransaction *tr)
{
    return voci(db, tr,
                {QStringLiteral("SELECT"), QStringLiteral("   CODICE,"), QStringLiteral("   DESCRIZIONE"),
                 QStringLiteral("FROM"), QStringLiteral("   RIFINCASSI"), QStringLiteral("ORDER BY"),
                 QStringLiteral("   DESCRIZIONE")});
}

std::vector<VoceCodice> Classificazioni(IBDatabase *db, IBTransaction *tr, int n)
{
    return voci(db, tr,
                {QStringLiteral("SELECT"), QStringLiteral("  CODICE,"), QStringLiteral("  DESCRIZIONE"),
                 QStringLiteral("FROM"), "  CLASSFT" + QString::number(n), QStringLiteral("ORDER BY"),
                 QStringLiteral("  CODICE")});
}

void PreparaRicercaClassificazione(IBQuery &q, int n, const QString &testo)
{
    q.SQL = {"SELECT CODICE,DESCRIZIONE FROM CLASSFT" + QString::number(n), QStringLiteral("WHERE"),
             QStringLiteral("(ID IS NOT NULL)")};
    if (!testo.isEmpty()) {
        q.SQL << QStringLiteral("AND((UPPER(CODICE) LIKE CAST(:TESTO AS VARCHAR(255)))")
              << QStringLiteral("OR(UPPER(DESCRIZIONE) LIKE CAST(:TESTO AS VARCHAR(255))))");
        q.SetParam(QStringLiteral("TESTO"), QLatin1Char('%') + testo + QLatin1Char('%'));
    }
    q.SQL << QStringLiteral("ORDER BY CODICE,DESCRIZIONE");
}

QStringList ColonneElencoDocumenti(const DescrittoreDocumento &d, const OpzioniElencoDocumenti &o)
{
    QStringList sql;
    const QString t = d.Testata();
    sql << QStringLiteral("SELECT") << t + ".ID," << t + ".DATAFATTURA," << t + ".NFATTURA,";
    if (d.numeroProfessionista)
        sql << t + ".NFTPROF,";
    sql << t + ".CODICECLIENTE," << QStringLiteral("CLIENTI.RAGSOC,") << t + ".CODICEPROFESSIONISTA,"
        << t + ".CODICEPRESTAZIONE," << t + ".TIPOIVA," << t + ".TOTALEIMPORTI," << t + ".PERCIVA,"
        << t + ".IMPORTOIVA," << t + ".TOTALEFATTURA," << t + ".GENERATOTIMBROPROF," << t + ".GENERATAPRESTAZIONE,"
        << t + ".TIPOFATT,";
    for (int i = 1; i <= 3; ++i)
        sql << QStringLiteral("%1.IMPONIBILE%2,").arg(t).arg(i) << QStringLiteral("%1.ALIQUOTA%2,").arg(t).arg(i)
            << QStringLiteral("%1.IMPOSTA%2,").arg(t).arg(i);
    sql << t + ".PUNTEGGIO," << t + ".STAMPATO," << t + ".FLAG1," << t + ".FLAG2"
        << "," + t + ".FLAG3," << t + ".PAGAMENTO," << t + ".RIFINCASSO," << t + ".IDPREFT," << t + ".OP1,"
        << t + ".OP2," << t + ".BOLLOVIRTUALE," << t + ".CONSENSO730," << t + ".INIBIZIONEBOLLO";
    if (o.pianoTerapie)
        sql << "," + t + ".PIANOTERAPIE";
    for (int i = 0; i < 3; ++i)
        if (o.classificazioni[size_t(i)])
            sql << QStringLiteral(",%1.CLASSFT%2").arg(t).arg(i + 1);
    if (o.basic)
        for (const char *c : {"TOTALEPREZZOBASE", "STATODOCUMENTO", "DURATAPIANO", "PERIODCONTROLLI", "NOTE"})
            sql << "," + t + "." + QLatin1String(c);
    sql << "FROM " + t + " LEFT JOIN CLIENTI ON"
        << "(" + t + ".CODICECLIENTE=CLIENTI.CODICE)"
        << "WHERE (" + t + ".ID IS NOT NULL)";
    return sql;
}

std::optional<TotaleDocumento> LeggiTotaleDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                    qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA,"), QStringLiteral("COALESCE(TOTALEFATTURA,0) AS TOTFT"),
             "FROM " + d.Testata(), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    return TotaleDocumento{q.FieldByName(QStringLiteral("DATAFATTURA")).AsDate(),
                           q.FieldByName(QStringLiteral("NFATTURA")).AsString(),
                           q.FieldByName(QStringLiteral("TOTFT")).AsImporto()};
}

std::optional<DocumentoInserito> LeggiDocumentoInserito(IBDatabase *db, IBTransaction *tr,
                                                        const DescrittoreDocumento &d, qint64 id)
{
    const bool prof = d.numeroProfessionista;
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA,TIPOIVA,TIPOFATT,FLAG2,BOLLOVIRTUALE") +
                 (prof ? QStringLiteral(",NFTPROF,CODICEPROFESSIONISTA") : QString()),
             "FROM " + d.Testata(), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    tr->Assicura();
    q.Open();
    if (q.Eof())
        return std::nullopt;
    auto campo = [&q](const char *nome) { return q.FieldByName(QString::fromLatin1(nome)).AsString(); };
    DocumentoInserito v;
    v.data = campo("DATAFATTURA");
    v.numero = campo("NFATTURA");
    v.tipoFatt = campo("TIPOFATT");
    v.tipoIva = campo("TIPOIVA");
    v.flag2 = campo("FLAG2");
    v.bolloVirtuale = campo("BOLLOVIRTUALE");
    if (prof) {
        v.nftprof = campo("NFTPROF");
        v.professionista = campo("CODICEPROFESSIONISTA");
    }
    return v;
}

bool DataENumeroInUso(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, const QDate &data,
                      const QString &numero, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT * FROM " + d.Testata(), QStringLiteral("WHERE (DATAFATTURA=:DATA)"),
             QStringLiteral("AND(NFATTURA=CAST(:NUMERO AS VARCHAR(255)))"), QStringLiteral("AND(ID<>:ID)")};
    q.SetParam(QStringLiteral("DATA"), data);
    q.SetParam(QStringLiteral("NUMERO"), numero);
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return !q.Eof();
}

void ScriviTestataDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                            const TestataDocumento &t)
{
    const auto importi = importiDelModo(t);
    IstruzioneDocumento u(db, tr, testoTestata(d, t, importi));
    const auto spunta = [](bool b) { return b ? 1 : 0; };
    u.Param(QStringLiteral("DATAFATTURA"), t.data);
    u.Param(QStringLiteral("NFATTURA"), t.numero);
    if (d.numeroProfessionista)
        u.Param(QStringLiteral("NFTPROF"), t.nftprof);
    u.Param(QStringLiteral("CODICECLIENTE"), TestoONull(t.cliente));
    u.Param(QStringLiteral("CODICEPROFESSIONISTA"), TestoONull(t.professionista));
    u.Param(QStringLiteral("CODICEPRESTAZIONE"), TestoONull(t.prestazione));
    u.Param(QStringLiteral("FLAG2"), spunta(t.medicinaLavoro));
    u.Param(QStringLiteral("PUNTEGGIO"), spunta(t.contabilizzato));
    u.Param(QStringLiteral("FLAG3"), spunta(t.segnalazione));
    u.Param(QStringLiteral("BOLLOVIRTUALE"), spunta(t.bolloVirtuale));
    u.Param(QStringLiteral("INIBIZIONEBOLLO"), spunta(t.inibizioneBollo));
    u.Param(QStringLiteral("PAGAMENTO"), oNull(t.pagamento));
    u.Param(QStringLiteral("RIFINCASSO"), oNull(t.rifIncasso));
    u.Param(QStringLiteral("CONSENSO730"), oNull(t.consenso730));
    for (const auto &[colonna, valore] : importi) {
        if (valore)
            u.Param(colonna, *valore);
        else
            u.Param(colonna, QVariant());
    }
    u.Param(QStringLiteral("OP2"), t.operatore);
    for (size_t i = 0; i < 3; ++i)
        if (t.classificazioneAttiva[i])
            u.Param(QStringLiteral("CLASSFT%1").arg(i + 1), oNull(t.classificazione[i]));
    if (t.base) {
        if (t.base->totalePrezzoBase)
            u.Param(QStringLiteral("TOTALEPREZZOBASE"), *t.base->totalePrezzoBase);
        else
            u.Param(QStringLiteral("TOTALEPREZZOBASE"), QVariant());
        u.Param(QStringLiteral("STATODOCUMENTO"), TestoONull(t.base->statoDocumento));
        u.Param(QStringLiteral("DURATAPIANO"), oNull(t.base->durataPiano));
        u.Param(QStringLiteral("PERIODCONTROLLI"), oNull(t.base->periodControlli));
        u.Param(QStringLiteral("NOTE"), TestoONull(t.base->note));
    }
    u.Param(QStringLiteral("ID"), id);
    u.Esegui();
}

void PropagaAlleInterne(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, const QDate &dataVecchia,
                        const QString &numeroVecchio, const QDate &dataNuova, const QString &numeroNuovo,
                        bool segnalazione)
{
    IstruzioneDocumento u(db, tr,
                          {"UPDATE " + d.Testata() + " SET", QStringLiteral("DATAFATTURA=:DATANUOVA,"),
                           QStringLiteral("NFATTURA=REPLACE(NFATTURA, CAST(:VECCHIO AS VARCHAR(12)), "
                                          "CAST(:NUOVO AS VARCHAR(12))),"),
                           QStringLiteral("FLAG3=:FLAG3"), QStringLiteral("WHERE (DATAFATTURA=:DATAVECCHIA)"),
                           QStringLiteral("AND(NFATTURA STARTING WITH :PREFISSO)")});
    u.Param(QStringLiteral("DATANUOVA"), dataNuova);
    u.Param(QStringLiteral("VECCHIO"), numeroVecchio);
    u.Param(QStringLiteral("NUOVO"), numeroNuovo);
    u.Param(QStringLiteral("FLAG3"), segnalazione ? 1 : 0);
    u.Param(QStringLiteral("DATAVECCHIA"), dataVecchia);
    u.Param(QStringLiteral("PREFISSO"), numeroVecchio + QStringLiteral("INT"));
    u.Esegui();
}

std::optional<DocumentoRiletto> RileggiDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                 qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT * FROM " + d.Testata() + " WHERE ID=:ID"};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    const auto testo = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
    return DocumentoRiletto{q.FieldByName(QStringLiteral("DATAFATTURA")).AsDate(), testo("NFATTURA"),
                            testo("CODICECLIENTE"), testo("PUNTEGGIO"), testo("TIPOFATT")};
}

bool DocumentoConTesto(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT * FROM " + d.Righe() + " WHERE IDFATTURA=:ID"};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return !q.Eof();
}

void EliminaDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"DELETE FROM " + d.Testata() + " WHERE ID=:ID"};
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
}

SuddivisioneDocumento LeggiSuddivisioneDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                 qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"SELECT TIPOFATT,DATAFATTURA,NFATTURA FROM " + d.Testata(), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return {q.FieldByName(QStringLiteral("TIPOFATT")).AsString(), q.FieldByName(QStringLiteral("DATAFATTURA")).Value(),
            q.FieldByName(QStringLiteral("NFATTURA")).AsString()};
}

void RendiDocumentoSingolo(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, int operatore)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {"UPDATE " + d.Testata() + " SET", QStringLiteral("TIPOFATT='STD UNO',"), QStringLiteral("OP2=:OP2"),
             QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("OP2"), operatore);
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
}

void CambiaNumeroProfessionista(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                                const QDate &data, const QString &numero, const QString &nftprof)
{
    // the document and its internal documents, not every number that begins the same way
    IBQuery q(nullptr, db, tr);
    q.SQL = {"UPDATE " + d.Testata() + " SET NFTPROF=:NFTPROF", QStringLiteral("WHERE (DATAFATTURA=:DATA)"),
             QStringLiteral("AND((ID=:ID) OR (NFATTURA STARTING WITH :INTERNE))")};
    q.SetParam(QStringLiteral("NFTPROF"), nftprof);
    q.SetParam(QStringLiteral("DATA"), data);
    q.SetParam(QStringLiteral("ID"), id);
    q.SetParam(QStringLiteral("INTERNE"), numero + QStringLiteral("INT"));
    q.ExecSQL();
}

bool CorreggiDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, const QDate &data,
                       const QString &numero, const CorrezioneDocumento &c)
{
    QString assegnazioni;
    std::vector<std::pair<QString, QVariant>> valori;
    const auto flag = [&](const char *colonna) {
        assegnazioni = QString::fromLatin1(colonna) + QStringLiteral("=:VALORE");
        valori = {{QStringLiteral("VALORE"), c.valore}};
    };
    switch (c.campo) {
    case CampoCorretto::Contabilizzato: flag("PUNTEGGIO"); break;
    case CampoCorretto::Segnalazione: flag("FLAG3"); break;
    case CampoCorretto::BolloVirtuale: flag("BOLLOVIRTUALE"); break;
    case CampoCorretto::MedicinaLavoro: flag("FLAG2"); break;
    case CampoCorretto::Pagamento:
        assegnazioni = QStringLiteral("PAGAMENTO=:PAGAMENTO, RIFINCASSO=:RIFINCASSO");
        valori = {{QStringLiteral("PAGAMENTO"), c.valore}, {QStringLiteral("RIFINCASSO"), TestoONull(c.testo)}};
        break;
    case CampoCorretto::Cliente:
        assegnazioni = QStringLiteral("CODICECLIENTE=:CODICECLIENTE");
        valori = {{QStringLiteral("CODICECLIENTE"), c.testo}};
        break;
    case CampoCorretto::Consenso730:
        assegnazioni = QStringLiteral("CONSENSO730=:CONSENSO730");
        valori = {{QStringLiteral("CONSENSO730"), c.valore}};
        break;
    }
    const bool conInterne = c.campo != CampoCorretto::Contabilizzato && c.campo != CampoCorretto::Segnalazione &&
                            c.campo != CampoCorretto::BolloVirtuale;
    // the internal documents by date and a bound prefix: never a pattern
    // made of the number, which would take in other documents
    IBQuery q(nullptr, db, tr);
    q.SQL = {"UPDATE " + d.Testata() + " SET " + assegnazioni, QStringLiteral("WHERE (ID=:ID)")};
    if (conInterne)
        q.SQL << QStringLiteral("OR((DATAFATTURA=:DATA) AND (NFATTURA STARTING WITH :PREFISSO))");
    for (const auto &[nome, valore] : valori)
        q.SetParam(nome, valore);
    q.SetParam(QStringLiteral("ID"), id);
    if (conInterne) {
        q.SetParam(QStringLiteral("DATA"), data);
        q.SetParam(QStringLiteral("PREFISSO"), numero + QStringLiteral("INT"));
    }
    q.ExecSQL();
    const bool scritto = q.RowsAffected() > 0;
    if (!scritto)
        q.ScriviErrore();
    return scritto;
}

bool ClienteInviatoDaZero(IBDatabase *db, IBTransaction *tr, const QString &cliente)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT INVIATODA"), QStringLiteral("FROM CLIENTI"),
             QStringLiteral("WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), cliente);
    q.Open();
    return !q.Eof() && q.FieldByName(QStringLiteral("INVIATODA")).AsString() == QLatin1String("0");
}

bool ClienteSenzaCFEPI(IBDatabase *db, IBTransaction *tr, const QString &cliente)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT CF, PI FROM CLIENTI WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), cliente);
    q.Open();
    return !q.Eof() && q.FieldByName(QStringLiteral("CF")).AsString().isEmpty() &&
           q.FieldByName(QStringLiteral("PI")).AsString().isEmpty();
}

QString NoteProfessionistaFatturaProf(IBDatabase *db, IBTransaction *tr, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT B.NOTE FROM FTPROF A LEFT JOIN PROFESS B ON "
                            "(A.CODICEPROFESSIONISTA=B.CODICE) WHERE A.ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("NOTE")).AsString();
}

} // namespace curavel
