/*
 * Reads and writes secrets across two databases: the archive holds its own identity and perhaps
 * clear copies in TABX, while the users database keeps the values under that identity. A caller
 * gets the identity first, makes sure the table exists, then reads or stores the value, and
 * removes the clear copies last, once the value is committed. Nothing is remembered between calls;
 * the transactions share the same options, and a write is committed when its guard is confirmed.
 */
#include "foundation/SegretiArchivio.h"

#include <QDebug>
#include <QUuid>

#include "foundation/CatalogoArchivio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The secrets are read and written in transactions of their own: what the
// context holds pending is neither committed nor seen, what another workstation
// committed is, and a lock never waits.
const OpzioniTransazione OpzioniSegreti = {OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion,
                                           OpzioneTransazione::NoWait};

// The first row of the identity key: two workstations making it at once then
// agree on the older one.
QString leggiIdentita(IBDatabase *db, IBTransaction *tr)
{
    // Comparing TESTO with the empty text also leaves out rows where it is NULL, and a row tied to
    // one user does not count as the archive's identity.
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT FIRST 1 TESTO FROM TABX"),
             QStringLiteral("WHERE (NOME=:NOME) AND (UTENTE IS NULL) AND (TESTO<>'') ORDER BY CODICE")};
    q.SetParam(QStringLiteral("NOME"), Impostazione::Nome(Chiave::IdentitaArchivio));
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

const QString TabellaSegreti = QStringLiteral("IMPOSTAZIONIRISERVATE");

bool tabellaSegretiPresente(IBDatabase *utenti)
{
    // A new transaction at each call, so a table that another workstation committed a moment ago
    // is found.
    LetturaIsolata t(utenti, OpzioniSegreti);
    return TabellaPresente(&t.Transazione(), TabellaSegreti);
}

} // namespace

QString LeggiIdentitaArchivio(IBDatabase *archivio, bool crea)
{
    {
        TransazionePropria tr(nullptr, archivio);
        tr.Params = OpzioniSegreti;
        const QString identita = leggiIdentita(archivio, &tr);
        // Without crea a missing identity comes back as empty text and nothing is written.
        if (!identita.isEmpty() || !crea)
            return identita;
        IBQuery q(nullptr, archivio, &tr);
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        q.SQL = {QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO)"),
                 QStringLiteral("VALUES (GEN_ID(CODICETABXCOUNTER,1), :NOME, :TESTO)")};
        q.SetParam(QStringLiteral("NOME"), Impostazione::Nome(Chiave::IdentitaArchivio));
        // Without braces the text is 36 characters long, which fits the 38 of the ARCHIVIO column
        // it later keys.
        q.SetParam(QStringLiteral("TESTO"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        q.ExecSQL();
        q.Close();
        g.Conferma();
    }
    // Read again instead of returning the text just written: once two workstations have committed
    // rows 41 and 42, both get the text of 41.
    LetturaIsolata t(archivio, OpzioniSegreti);
    return leggiIdentita(archivio, &t.Transazione());
}

void AssicuraTabellaSegreti(IBDatabase *utenti)
{
    if (tabellaSegretiPresente(utenti))
        return;
    TransazionePropria tr(nullptr, utenti);
    tr.Params = OpzioniSegreti;
    IBQuery q(nullptr, utenti, &tr);
    // a users database of an older version: the table is added on first use
    q.SQL = {QStringLiteral("CREATE TABLE IMPOSTAZIONIRISERVATE ("), QStringLiteral("ARCHIVIO VARCHAR(38) NOT NULL,"),
             QStringLiteral("NOME VARCHAR(64) NOT NULL,"), QStringLiteral("TESTO VARCHAR(255),"),
             QStringLiteral("CONSTRAINT PK_IMPOSTAZIONIRISERVATE PRIMARY KEY (ARCHIVIO, NOME))")};
    // The commit is inside the try together with the statement, because Firebird completes a
    // CREATE TABLE at commit: a clash with another workstation can surface at either point.
    try {
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        q.ExecSQL();
        g.Conferma();
    } catch (const IBError &) {
        // another workstation made it at the same moment
        if (!tabellaSegretiPresente(utenti))
            throw;
    }
}

std::optional<QString> CopiaSegretoInChiaro(IBDatabase *archivio, const QString &nome)
{
    LetturaIsolata t(archivio, OpzioniSegreti);
    IBQuery &q =
        t.Apri({QStringLiteral("SELECT TESTO FROM TABX WHERE (NOME=:NOME)")}, {{QStringLiteral("NOME"), nome}});
    // No row and a row with empty text are different answers: the second still counts as a copy,
    // so the caller goes on to remove it.
    if (q.Eof())
        return std::nullopt;
    return q.Fields(0).AsString();
}

void RimuoviCopieSegretoInChiaro(IBDatabase *archivio, const QString &nome)
{
    try {
        TransazionePropria tr(nullptr, archivio);
        tr.Params = OpzioniSegreti;
        IBQuery q(nullptr, archivio, &tr);
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        // No filter on UTENTE: the rows of every user under this name go, and finding none to
        // delete is no failure.
        q.SQL = {QStringLiteral("DELETE FROM TABX WHERE (NOME=:NOME)")};
        q.SetParam(QStringLiteral("NOME"), nome);
        q.ExecSQL();
        q.Close();
        g.Conferma();
    } catch (const IBError &e) {
        // the value is kept already; the next opening removes the copy again
        qWarning().noquote() << "Copia in chiaro dell'impostazione riservata" << nome
                             << "non rimossa:" << e.Messaggio();
    }
}

QStringList SegretiInChiaroPresenti(IBDatabase *archivio, const QStringList &nomi)
{
    LetturaIsolata t(archivio, OpzioniSegreti);
    IBQuery &q = t.Query();
    // Two names give IN (:N0,:N1), and the second loop binds by the same numbers. The list needs
    // at least one name, since SQL has no empty IN list.
    QStringList segnaposti;
    for (qsizetype i = 0; i < nomi.size(); ++i)
        segnaposti << QStringLiteral(":N%1").arg(i);
    q.SQL = {QStringLiteral("SELECT DISTINCT NOME FROM TABX WHERE NOME IN (") + segnaposti.join(',') +
             QLatin1Char(')')};
    for (qsizetype i = 0; i < nomi.size(); ++i)
        q.SetParam(QStringLiteral("N%1").arg(i), nomi[i]);
    q.Open();
    QStringList presenti;
    for (; !q.Eof(); q.Next())
        presenti << q.Fields(0).AsString();
    return presenti;
}

std::optional<QString> SegretoConservato(IBDatabase *utenti, const QString &archivio, const QString &nome)
{
    LetturaIsolata t(utenti, OpzioniSegreti);
    // The table must exist by now, or the statement throws; callers run AssicuraTabellaSegreti
    // first.
    IBQuery &q =
        t.Apri({QStringLiteral("SELECT TESTO FROM IMPOSTAZIONIRISERVATE WHERE (ARCHIVIO=:ARCHIVIO) AND (NOME=:NOME)")},
               {{QStringLiteral("ARCHIVIO"), archivio}, {QStringLiteral("NOME"), nome}});
    if (q.Eof())
        return std::nullopt;
    return q.Fields(0).AsString();
}

void ConservaSegreto(IBDatabase *utenti, const QString &archivio, const QString &nome, const QString &valore)
{
    TransazionePropria tr(nullptr, utenti);
    tr.Params = OpzioniSegreti;
    IBQuery q(nullptr, utenti, &tr);
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    // MATCHING names the primary key, so a second value for the same archive and name replaces the
    // first instead of failing as a duplicate.
    q.SQL = {QStringLiteral("UPDATE OR INSERT INTO IMPOSTAZIONIRISERVATE (ARCHIVIO,NOME,TESTO)"),
             QStringLiteral("VALUES (:ARCHIVIO, :NOME, :TESTO) MATCHING (ARCHIVIO,NOME)")};
    q.SetParam(QStringLiteral("ARCHIVIO"), archivio);
    q.SetParam(QStringLiteral("NOME"), nome);
    q.SetParam(QStringLiteral("TESTO"), TestoONull(valore));
    q.ExecSQL();
    q.Close();
    g.Conferma();
}

} // namespace curavel
