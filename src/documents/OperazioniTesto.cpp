#include "documents/OperazioniTesto.h"

#include <QVariant>

#include "document_data/IstruzioneDocumento.h"
#include "document_data/TipiDocumento.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

using T = TTableTesto;

QVariant testoRigaONull(const QString &t) { return TestoONull(ApostrofoInAcuto(t)); }

QVariant importoRigaONull(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant::fromValue(v.value<Importo>());
}

// A stamp field the professionals registry marks for printing.
bool segnato(const IBQuery &q, const char *flag)
{
    return q.FieldByName(QLatin1String(flag)).AsString().trimmed().toInt() > 0;
}

QStringList testoInserimentoRighe(const QString &tabella, bool basic)
{
    QStringList sql = {QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" (IDFATTURA,NRIGA,"),
                       QStringLiteral("QUANTITA,DESCRIZIONE,PREZZOUNITARIO,IMPORTO,"),
                       QStringLiteral("CODICEPRESTAZIONE,"), QStringLiteral("PERCENTUALE,"),
                       QStringLiteral("ALIQUOTAIVA")};
    if (basic)
        sql << QStringLiteral(",DENTE,") << QStringLiteral("CODICEOPERATORE,") << QStringLiteral("PREZZOBASE,")
            << QStringLiteral("LIVELLOTARIFFA,") << QStringLiteral("CODICEGRUPPO,") << QStringLiteral("URGENTE");
    sql << QStringLiteral(")") << QStringLiteral("VALUES(:IDFATTURA,:NRIGA,:QUANTITA,:DESCRIZIONE,")
        << QStringLiteral(":PREZZOUNITARIO,:IMPORTO,:CODICEPRESTAZIONE,:PERCENTUALE,:ALIQUOTAIVA");
    if (basic)
        sql << QStringLiteral(",:DENTE,:CODICEOPERATORE,:PREZZOBASE,:LIVELLOTARIFFA,:CODICEGRUPPO,:URGENTE");
    sql << QStringLiteral(")");
    return sql;
}

// The name (on two rows of 32 at most, after the title) and the registration
// lines of the stamp.
void righeNome(const IBQuery &q, QStringList &righe)
{
    auto valore = [&q](const char *colonna) { return q.FieldByName(QLatin1String(colonna)).AsString(); };
    const QString prefisso = segnato(q, "TTITOLO") ? valore("TITOLO") + QLatin1Char(' ') : QString();
    if (segnato(q, "TRAGSOC")) {
        const QString ragSoc = valore("RAGSOC");
        QString primo, secondo;
        const int consumati = EstraiRigaTesto(ragSoc, primo, 0, 32);
        EstraiRigaTesto(ragSoc, secondo, consumati, 32);
        if (!primo.isEmpty())
            righe << prefisso + primo;
        if (!secondo.isEmpty())
            righe << QString(prefisso.size(), QLatin1Char(' ')) + secondo;
    } else if (!prefisso.isEmpty()) {
        righe << prefisso;
    }
    if (segnato(q, "TSPECIALITA"))
        righe << valore("SPECIALITA").left(50);
    if (segnato(q, "TISCROM"))
        righe << QStringLiteral("Iscrizione all'Ordine dei Medici N°: ") + valore("ISCROM");
    if (const QString pi = valore("PI"); segnato(q, "TPI") && !pi.isEmpty()) {
        // a shorter number prints the characters there are
        QString riga = QStringLiteral("Partita IVA ");
        for (const QChar c : pi.left(11))
            riga += c + QLatin1Char(' ');
        righe << riga;
    }
    if (const QString cf = valore("CF").left(16); segnato(q, "TCF") && !cf.isEmpty()) {
        QString riga = QStringLiteral("Cod. Fisc. ");
        for (int i = 0; i < cf.size(); ++i) {
            riga += cf[i];
            if ((i == 2 || i == 5 || i == 10) && i + 1 < cf.size())
                riga += QLatin1Char(' ');
        }
        righe << riga;
    }
}

// The address and telephone lines of the stamp.
void righeRecapiti(const IBQuery &q, QStringList &righe)
{
    auto valore = [&q](const char *colonna) { return q.FieldByName(QLatin1String(colonna)).AsString(); };
    if (segnato(q, "TINDIRIZZO"))
        righe << valore("INDIRIZZO");
    QString citta;
    if (segnato(q, "TCAP"))
        citta += valore("CAP") + QLatin1Char(' ');
    if (segnato(q, "TCITTA"))
        citta += valore("CITTA");
    if (segnato(q, "TPROVINCIA"))
        citta += QStringLiteral(" (") + valore("PROVINCIA") + QLatin1Char(')');
    if (!citta.isEmpty())
        righe << citta;
    const struct {
        const char *flag, *colonna, *etichetta;
    } telefoni[] = {{"TTELEFONO", "TELEFONO", "Telefono: "},
                    {"TTELAB", "TELAB", "Telefono abitazione: "},
                    {"TTELUFF", "TELUFF", "Telefono ufficio: "},
                    {"TTELCEL", "TELCEL", "Telefono cellulare: "},
                    {"TTELFAX", "TELFAX", "Fax: "}};
    for (const auto &tel : telefoni)
        if (segnato(q, tel.flag))
            righe << QString::fromUtf8(tel.etichetta) + valore(tel.colonna);
}

} // namespace

IntestazioneTesto LeggiIntestazioneTesto(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    const bool professionista = !d.numeroProfessionista;
    QStringList sql = {QStringLiteral("SELECT A.DATAFATTURA,A.NFATTURA,A.CODICECLIENTE,B.RAGSOC,"),
                       QStringLiteral("A.TIPOIVA")};
    if (professionista)
        sql << QStringLiteral(",CODICEPROFESSIONISTA");
    sql << QStringLiteral("FROM ") + d.Testata() + QStringLiteral(" A LEFT JOIN CLIENTI B ON")
        << QStringLiteral("(A.CODICECLIENTE=B.CODICE)") << QStringLiteral("WHERE (A.ID=:ID)");
    IBQuery q(nullptr, db, tr);
    q.SQL = sql;
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    auto campo = [&q](const char *nome) { return q.FieldByName(QLatin1String(nome)).AsString(); };
    IntestazioneTesto v;
    v.cliente = campo("CODICECLIENTE");
    v.ragioneSociale = campo("RAGSOC");
    v.data = campo("DATAFATTURA");
    v.numero = campo("NFATTURA");
    v.tipoIva = campo("TIPOIVA");
    if (professionista)
        v.professionista = campo("CODICEPROFESSIONISTA");
    return v;
}

std::vector<TTableTesto::Riga> LeggiRigheTesto(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                               qint64 id, int campi)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT * FROM ") + d.Righe(), QStringLiteral("WHERE IDFATTURA=:ID"),
             QStringLiteral("ORDER BY NRIGA")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    std::vector<T::Riga> righe;
    for (; !q.Eof(); q.Next()) {
        T::Riga r;
        for (int c = 0; c < campi; ++c) {
            const IBField f = q.FieldByName(T::NomeCampo(c));
            if (f.IsNull())
                continue;
            if (T::Decimale(c) || T::Intero(c))
                r[size_t(c)] = QVariant::fromValue(f.AsImporto());
            else
                r[size_t(c)] = f.AsString();
        }
        righe.push_back(r);
    }
    return righe;
}

void ScriviRigheTesto(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                      const TTableTesto &tab, bool basic)
{
    IstruzioneDocumento del(db, tr,
                            {QStringLiteral("DELETE FROM ") + d.Righe() + QStringLiteral(" WHERE IDFATTURA=:ID")});
    del.Param(QStringLiteral("ID"), id);
    del.Esegui();

    IstruzioneDocumento ins(db, tr, testoInserimentoRighe(d.Righe(), basic));
    for (int r = 0; r < tab.Righe(); ++r) {
        auto v = [&](int c) { return tab.ValoreRiga(r, c); };
        ins.Param(QStringLiteral("IDFATTURA"), id);
        ins.Param(QStringLiteral("NRIGA"), v(T::NRiga));
        ins.Param(QStringLiteral("QUANTITA"),
                  v(T::Quantita).isNull() ? QVariant()
                                          : QVariant::fromValue(Importo::DaInteri(v(T::Quantita).toLongLong())));
        ins.Param(QStringLiteral("DESCRIZIONE"), testoRigaONull(v(T::Descrizione).toString()));
        ins.Param(QStringLiteral("PREZZOUNITARIO"), importoRigaONull(v(T::PrezzoUnitario)));
        ins.Param(QStringLiteral("IMPORTO"), importoRigaONull(v(T::Importo)));
        ins.Param(QStringLiteral("CODICEPRESTAZIONE"), testoRigaONull(v(T::CodicePrestazione).toString()));
        ins.Param(QStringLiteral("PERCENTUALE"), importoRigaONull(v(T::Percentuale)));
        ins.Param(QStringLiteral("ALIQUOTAIVA"), importoRigaONull(v(T::AliquotaIva)));
        if (basic) {
            ins.Param(QStringLiteral("DENTE"), testoRigaONull(v(T::Dente).toString()));
            ins.Param(QStringLiteral("CODICEOPERATORE"), testoRigaONull(v(T::CodiceOperatore).toString()));
            ins.Param(QStringLiteral("PREZZOBASE"), importoRigaONull(v(T::PrezzoBase)));
            ins.Param(QStringLiteral("LIVELLOTARIFFA"), testoRigaONull(v(T::LivelloTariffa).toString()));
            ins.Param(QStringLiteral("CODICEGRUPPO"), testoRigaONull(v(T::CodiceGruppo).toString()));
            ins.Param(QStringLiteral("URGENTE"), v(T::Urgente).toInt() == 1 ? 1 : 0);
        }
        ins.Esegui();
    }
}

NumeroEProfessionista LeggiNumeroEProfessionista(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                 qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT NFATTURA,CODICEPROFESSIONISTA"), QStringLiteral("FROM ") + d.Testata(),
             QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return {q.FieldByName(QStringLiteral("NFATTURA")).AsString(),
            q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString()};
}

std::optional<PrestazioneListino> LeggiPrestazioneListino(IBDatabase *db, IBTransaction *tr,
                                                          const QString &professionista, const QString &prestazione)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT PERCENTUALE,DESCRIZIONE1,DESCRIZIONE2,"), QStringLiteral("PREZZOUNITARIO"),
             QStringLiteral("FROM PRESTAZ"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=CAST(:PROFESSIONISTA AS VARCHAR(255)))"),
             QStringLiteral("AND(CODICEPRESTAZIONE=CAST(:PRESTAZIONE AS VARCHAR(255)))")};
    q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    q.SetParam(QStringLiteral("PRESTAZIONE"), prestazione);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    auto importo = [&q](const char *nome) -> std::optional<Importo> {
        const IBField f = q.FieldByName(QLatin1String(nome));
        if (f.IsNull())
            return std::nullopt;
        return f.AsImporto();
    };
    return PrestazioneListino{q.FieldByName(QStringLiteral("DESCRIZIONE1")).Value().toString(),
                              q.FieldByName(QStringLiteral("DESCRIZIONE2")).Value().toString(),
                              importo("PREZZOUNITARIO"), importo("PERCENTUALE")};
}

std::optional<DatiPrestazioneStandard> LeggiPrestazioneStandard(IBDatabase *db, IBTransaction *tr,
                                                                const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT DESCRIZIONEPRESTAZIONE,PREZZOBASE"), QStringLiteral("FROM PRESTSTD"),
             QStringLiteral("WHERE CODICEPRESTAZIONE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return DatiPrestazioneStandard{q.FieldByName(QStringLiteral("DESCRIZIONEPRESTAZIONE")).AsString(),
                                   q.FieldByName(QStringLiteral("PREZZOBASE")).AsImporto()};
}

std::optional<PrestazioneCollegata> LeggiPrestazioneCollegata(IBDatabase *db, IBTransaction *tr,
                                                              const QString &professionista, const QString &prestazione)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT CODICEPRESTCOLLEGATA,PERCENTUALE,"), QStringLiteral("TESTOALTERNATIVO FROM PRCOLL"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
             QStringLiteral("AND(CODICEPRESTPRINCIPALE=:PRESTAZIONE)")};
    q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    q.SetParam(QStringLiteral("PRESTAZIONE"), prestazione);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return PrestazioneCollegata{q.FieldByName(QStringLiteral("CODICEPRESTCOLLEGATA")).AsString(),
                                q.FieldByName(QStringLiteral("TESTOALTERNATIVO")).AsString(),
                                q.FieldByName(QStringLiteral("PERCENTUALE")).AsImporto()};
}

QString TestoFrase(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT MEMOFRASI FROM FRASI"), QStringLiteral("WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("MEMOFRASI")).AsString();
}

QStringList RigheTimbroProfessionista(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT * FROM PROFESS"), QStringLiteral("WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.Open();
    QStringList righe;
    if (q.Eof())
        return righe;
    righeNome(q, righe);
    righe << QString();
    righeRecapiti(q, righe);
    return righe;
}

} // namespace curavel
