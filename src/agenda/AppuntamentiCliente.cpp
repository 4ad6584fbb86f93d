/*
 * Builds the statements that find a client's appointments by joining agenda sheets (AGETEST) to
 * their time rows (AGERIG). Two functions run their own query in the transaction passed in and
 * return plain values; the two Prepara functions fill the caller's IBQuery with text and
 * parameters and leave the opening to it. The invoicing functions share the NonFatturata
 * condition, so the last day, the linked professionals and the preview agree on which rows count.
 */
#include "agenda/AppuntamentiCliente.h"

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The client's appointments not yet invoiced.
const QString NonFatturata = QStringLiteral("AND(COALESCE(B.NOTE,'') NOT CONTAINING '++')");

} // namespace

std::optional<QDate> UltimoGiornoNonFatturato(IBDatabase *db, IBTransaction *tr, const QString &cliente)
{
    IBQuery q(nullptr, db, tr);
    // NonFatturata wraps NOTE in COALESCE because NOT CONTAINING on a NULL note is unknown, and
    // rows without a note would drop out. It starts with its own AND, so it has to follow another
    // condition.
    q.SQL = {QStringLiteral("SELECT MAX(A.DATA) AS MAX_DATA"), QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
             QStringLiteral("(A.ID=B.IDSCHEDA)"), QStringLiteral("WHERE (B.CODICECLIENTE=:CLIENTE)"), NonFatturata};
    q.SetParam(QStringLiteral("CLIENTE"), cliente);
    q.Open();
    // MAX without GROUP BY yields a row even when nothing matches, with NULL in it; the null test
    // is what turns that into nullopt.
    if (q.Eof() || q.Fields(0).IsNull())
        return std::nullopt;
    return q.Fields(0).AsDate();
}

QStringList CollegamentiNonFatturati(IBDatabase *db, IBTransaction *tr, const QDate &inizio, const QDate &fine,
                                     const QString &cliente)
{
    IBQuery q(nullptr, db, tr);
    // Both end days are included. The LEFT JOIN to PROFAPP keeps appointments whose professional
    // has no profile there, with a NULL code; GROUP BY folds appointments with the same link into
    // one row.
    q.SQL = {QStringLiteral("SELECT C.CODICECOLLEGAMENTO"),
             QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
             QStringLiteral("(A.ID=B.IDSCHEDA)"),
             QStringLiteral("LEFT JOIN PROFAPP C ON"),
             QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE)"),
             QStringLiteral("WHERE (A.DATA>=:INIZIO)"),
             QStringLiteral("AND (A.DATA<=:FINE)"),
             QStringLiteral("AND (B.CODICECLIENTE=:CLIENTE)"),
             NonFatturata,
             QStringLiteral("GROUP BY C.CODICECOLLEGAMENTO")};
    q.SetParam(QStringLiteral("INIZIO"), inizio);
    q.SetParam(QStringLiteral("FINE"), fine);
    q.SetParam(QStringLiteral("CLIENTE"), cliente);
    q.Open();
    QStringList codici;
    for (; !q.Eof(); q.Next())
        codici << q.Fields(0).AsString();
    return codici;
}

void PreparaAnteprimaCiclo(IBQuery &q, bool letteraStanza, const QDate &inizio, const QDate &fine,
                           const QString &cliente)
{
    QStringList &s = q.SQL;
    // letteraStanza rules two places that must agree: the C.LETTERAST column here and the STANZE
    // join that defines C further down. A room without a letter, or without a row in STANZE, shows
    // its code as text.
    s = {QStringLiteral("SELECT A.ID,A.DATA,B.ORA,")};
    s << (letteraStanza ? QStringLiteral("COALESCE(C.LETTERAST,CAST(B.CODICESTANZA AS VARCHAR(6))) AS STANZA,")
                        : QStringLiteral("B.CODICESTANZA AS STANZA,"));
    s << QStringLiteral("A.CODICEPROFESSIONISTA,B.CODICEPRESTAZIONE,B.CODICESTANZA,")
      // the appointment as listed, which the run compares with the row as it is then
      << QStringLiteral("B.CODICECLIENTE,B.COGNOMENOME,B.TIPOPRESTAZIONE,B.NOTE,B.NOTE1,B.TEL,B.COLORE AS CODCOLORE")
      << QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON") << QStringLiteral("(A.ID=B.IDSCHEDA)");
    if (letteraStanza)
        s << QStringLiteral("LEFT JOIN STANZE C ON") << QStringLiteral("(B.CODICESTANZA=C.CODICE)");
    s << QStringLiteral("WHERE (A.DATA>=:INIZIO)") << QStringLiteral("AND (A.DATA<=:FINE)")
      << QStringLiteral("AND (B.CODICECLIENTE=:CLIENTE)") << NonFatturata << QStringLiteral("ORDER BY A.DATA,B.ORA");
    q.SetParam(QStringLiteral("INIZIO"), inizio);
    q.SetParam(QStringLiteral("FINE"), fine);
    q.SetParam(QStringLiteral("CLIENTE"), cliente);
}

void PreparaAppuntamentiCliente(IBQuery &q, const FiltroAppuntamentiCliente &filtro)
{
    const QString &cliente = filtro.cliente, &m1 = filtro.medico1, &m2 = filtro.medico2;
    QStringList &s = q.SQL;
    // SELEZ is built from unpadded numbers: sheet 12 at 09:05 in room 3 gives 12|9|5|3. The
    // PRESTAZ join needs both the linked professional and the service to match; without a match
    // the appointment stays listed with a NULL PRESTAZIONE.
    s = {QStringLiteral("SELECT A.CODICEPROFESSIONISTA AS MEDICO,B.DATA,B.ORA,"),
         QStringLiteral("D.DESCRIZIONE1 AS PRESTAZIONE,B.NOTE,A.TIPOTEMPO"), QStringLiteral(",A.ID,B.CODICESTANZA,"),
         QStringLiteral("CAST(A.ID AS VARCHAR(10))||'|'||"),
         QStringLiteral("CAST(EXTRACT(HOUR FROM B.ORA) AS VARCHAR(2))||'|'||"),
         QStringLiteral("CAST(EXTRACT(MINUTE FROM B.ORA) AS VARCHAR(2))||'|'||"),
         QStringLiteral("CAST(B.CODICESTANZA AS VARCHAR(10)) AS SELEZ,"),
         // the appointment as listed, which the clearing compares with the row as it is then
         QStringLiteral("B.CODICECLIENTE,B.COGNOMENOME,B.CODICEPRESTAZIONE,B.TIPOPRESTAZIONE,B.NOTE1,B.TEL,"),
         QStringLiteral("B.COLORE AS CODCOLORE"), QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
         QStringLiteral("(A.ID=B.IDSCHEDA) LEFT JOIN PROFAPP C ON"),
         QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE)"), QStringLiteral("LEFT JOIN PRESTAZ D ON"),
         QStringLiteral("(C.CODICECOLLEGAMENTO=D.CODICEPROFESSIONISTA)"),
         QStringLiteral("AND(B.CODICEPRESTAZIONE=D.CODICEPRESTAZIONE)"),
         // without a client the list is empty
         cliente.isEmpty() ? QStringLiteral("WHERE (A.ID IS NULL)") : QStringLiteral("WHERE (A.ID IS NOT NULL)")};
    // Two professionals are joined with OR; a single one filters alone, whichever of the two
    // fields holds it; with neither, no condition is added.
    if (!m1.isEmpty() && !m2.isEmpty())
        s << QStringLiteral("AND((A.CODICEPROFESSIONISTA=CAST(:M1 AS VARCHAR(255)))OR(A.CODICEPROFESSIONISTA=CAST(:M2 "
                            "AS VARCHAR(255))))");
    else if (!m1.isEmpty())
        s << QStringLiteral("AND(A.CODICEPROFESSIONISTA=CAST(:M1 AS VARCHAR(255)))");
    else if (!m2.isEmpty())
        s << QStringLiteral("AND(A.CODICEPROFESSIONISTA=CAST(:M2 AS VARCHAR(255)))");
    if (!filtro.tuttiIGiorni)
        s << QStringLiteral("AND(A.DATA>=:DAL)") << QStringLiteral("AND(A.DATA<=:AL)");
    if (!cliente.isEmpty())
        s << QStringLiteral("AND(B.CODICECLIENTE=CAST(:CLIENTE AS VARCHAR(255)))");
    s << QStringLiteral("ORDER BY B.DATA,B.ORA,A.CODICEPROFESSIONISTA");
    // Parameters are bound under the same tests that put their placeholders in the text, so a
    // change to a condition above needs the same change here. With tuttiIGiorni set, dal and al
    // are not used.
    if (!m1.isEmpty())
        q.SetParam(QStringLiteral("M1"), m1);
    if (!m2.isEmpty())
        q.SetParam(QStringLiteral("M2"), m2);
    if (!filtro.tuttiIGiorni) {
        q.SetParam(QStringLiteral("DAL"), filtro.dal);
        q.SetParam(QStringLiteral("AL"), filtro.al);
    }
    if (!cliente.isEmpty())
        q.SetParam(QStringLiteral("CLIENTE"), cliente);
}

} // namespace curavel
