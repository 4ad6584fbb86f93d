/*
 * Puts the quick entry's SQL together piece by piece, so that a join, a column or a parameter is
 * in the text only when the call asks for it. LeggiRigaInserimentoRapido and ClienteConNome open a
 * query of their own and hand back plain values. The two Prepara functions only set text and
 * parameters on the caller's query, which the caller then opens. No state is kept between calls.
 */
#include "agenda/InserimentoRapido.h"

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

// The row is found by sheet, time and room code together; only the first record is read, and no
// record gives nullopt. With letteraStanza the returned stanza may be the letter, so the key of
// the row stays the stanza passed in.
std::optional<RigaInserimentoRapido> LeggiRigaInserimentoRapido(IBDatabase *db, IBTransaction *tr,
                                                                const QString &idScheda, const QTime &ora,
                                                                const QString &stanza, bool letteraStanza)
{
    IBQuery q(nullptr, db, tr);
    // COALESCE falls back to the room's code when no letter is found. Alias E exists only with the
    // join added further down under the same condition, so the two must change together.
    q.SQL = {QStringLiteral("SELECT B.ORA,"),
             letteraStanza ? QStringLiteral("COALESCE(E.LETTERAST,B.CODICESTANZA) AS STANZA,")
                           : QStringLiteral("B.CODICESTANZA AS STANZA,"),
             QStringLiteral("B.CODICEPRESTAZIONE,B.TIPOPRESTAZIONE,B.CODICECLIENTE,"),
             QStringLiteral("C.DATIINCOMPLETI,B.COGNOMENOME,B.NOTE,B.NOTE1,B.TEL,"),
             QStringLiteral("F.CODICECOLLEGAMENTO"),
             QStringLiteral(",B.NUMEROCICLOTERAPIA,B.NOMEINFORTUNISTICA,B.EFFETTUATA,"),
             QStringLiteral("B.FATTURATA,B.INCASSATA,B.VALOREPRESTAZIONE,B.CHIUSA,B.INF"),
             QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
             QStringLiteral("(A.ID=B.IDSCHEDA)"),
             QStringLiteral("LEFT JOIN CLIENTI C ON"),
             QStringLiteral("B.CODICECLIENTE=C.CODICE"),
             QStringLiteral("LEFT JOIN COLORI D ON"),
             QStringLiteral("(B.COLORE=D.CODICE)")};
    if (letteraStanza)
        q.SQL << QStringLiteral("LEFT JOIN STANZE E ON") << QStringLiteral("(B.CODICESTANZA=E.CODICE)");
    // These conditions test B, so a sheet lacking that time row gives no record in spite of the
    // LEFT JOIN. Client and professional may be missing without losing the row.
    q.SQL << QStringLiteral("LEFT JOIN PROFAPP F ON") << QStringLiteral("(A.CODICEPROFESSIONISTA=F.CODICE)")
          << QStringLiteral("WHERE (B.IDSCHEDA=:IDSCHEDA)") << QStringLiteral("AND(B.ORA=:ORA)")
          << QStringLiteral("AND(B.CODICESTANZA=:CODICESTANZA)");
    q.SetParam(QStringLiteral("IDSCHEDA"), idScheda);
    q.SetParam(QStringLiteral("ORA"), ora);
    q.SetParam(QStringLiteral("CODICESTANZA"), stanza);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    const auto s = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
    // Only the text "1" counts as set; "0" or a blank reads as false.
    const auto segnato = [&s](const char *c) { return s(c) == QLatin1String("1"); };
    RigaInserimentoRapido r;
    r.ora = q.FieldByName(QStringLiteral("ORA")).AsTime();
    r.stanza = s("STANZA");
    r.codicePrestazione = s("CODICEPRESTAZIONE");
    r.tipoPrestazione = s("TIPOPRESTAZIONE");
    r.codiceCliente = s("CODICECLIENTE");
    r.cognomeNome = s("COGNOMENOME");
    r.note = s("NOTE");
    r.note1 = s("NOTE1");
    r.tel = s("TEL");
    r.codiceCollegamento = s("CODICECOLLEGAMENTO");
    r.numeroCicloTerapia = s("NUMEROCICLOTERAPIA");
    r.nomeInfortunistica = s("NOMEINFORTUNISTICA");
    r.inf = s("INF");
    // Null is tested first, so that a row without a value stays apart from one whose value is
    // zero.
    if (const IBField valore = q.FieldByName(QStringLiteral("VALOREPRESTAZIONE")); !valore.IsNull())
        r.valorePrestazione = valore.AsImporto();
    r.datiIncompleti = segnato("DATIINCOMPLETI");
    r.effettuata = segnato("EFFETTUATA");
    r.fatturata = segnato("FATTURATA");
    r.incassata = segnato("INCASSATA");
    r.chiusa = segnato("CHIUSA");
    return r;
}

void PreparaPrestazioniInserimentoRapido(IBQuery &q, const QString &professionista, const QString &inizioCodice)
{
    q.SQL = {QStringLiteral("SELECT CODICEPRESTAZIONE,DESCRIZIONE1,PREZZOUNITARIO,"),
             QStringLiteral("PUNTEGGIO,PERCENTUALE"), QStringLiteral("FROM PRESTAZ")};
    // The filters below are optional: a parameter of the previous search may have no place in the
    // new text.
    q.ClearParams();
    // An equality with NULL is never true in SQL, so the rows without a professional need a
    // condition of their own.
    if (professionista.isEmpty()) {
        q.SQL << QStringLiteral("WHERE (CODICEPROFESSIONISTA IS NULL)");
    } else {
        // The cast gives the parameter its own width; otherwise it would take the column's, and a
        // longer text would be refused instead of finding nothing.
        q.SQL << QStringLiteral("WHERE (CODICEPROFESSIONISTA=CAST(:PROFESSIONISTA AS VARCHAR(255)))");
        q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    }
    if (!inizioCodice.isEmpty()) {
        q.SQL << QStringLiteral("AND(UPPER(CODICEPRESTAZIONE) LIKE CAST(:FILTRO AS VARCHAR(255)))");
        // Typing ab binds AB%, which finds AB1 but not CAB.
        q.SetParam(QStringLiteral("FILTRO"), ApostrofoInAcuto(inizioCodice.toUpper()) + QLatin1Char('%'));
    }
    q.SQL << QStringLiteral("ORDER BY CODICEPRESTAZIONE");
}

// The same columns from both archives; the practice's one also reads the insurer.
void PreparaClientiInserimentoRapido(IBQuery &q, const RicercaClientiRapida &r)
{
    q.ClearParams();
    q.SQL = {QStringLiteral("SELECT"),
             r.perNome ? QStringLiteral("RAGSOC,CODICE,") : QStringLiteral("CODICE,RAGSOC,"),
             QStringLiteral("PI,CF,INDIRIZZO,CAP,CITTA,PROVINCIA,"),
             QStringLiteral("TELEFONO,PAGAMENTO,BANCA,TELAB,TELUFF,TELCEL,TELFAX,"),
             QStringLiteral("CELLRICHIAMIEAVVISI,NOTE,INVIATODA,MEDICOCURANTE,DATANASCITA,"),
             QStringLiteral("LUOGONASCITA,DATIINCOMPLETI,STATUS,DATARICHIAMO,"),
             QStringLiteral("MOTIVORICHIAMO,AZIONERICHIAMO,CLASSIFICAZIONE1,"),
             QStringLiteral("CLASSIFICAZIONE2,NUMEROLIBRETTOSANITARIO,NUMEROASL,"),
             QStringLiteral("CODICEREGIONALEMEDICO,ESENZIONE,SESSO,EMAIL,CONSENSO1RICHIAMI,"),
             QStringLiteral("CONSENSO2AVVISOVISITE,CONSENSO3VARIE")};
    if (r.corrente)
        q.SQL << QStringLiteral(",NOMEINFORTUNISTICA");
    // This condition is there in every case, so each filter that follows can start with AND.
    q.SQL << QStringLiteral("FROM CLIENTI") << QStringLiteral("WHERE (CODICE IS NOT NULL)");
    // At most one filter applies. A fiscal code wins over the typed text and must match whole;
    // outside the practice's archive it is ignored. With no text for the chosen mode, all clients
    // with a code are listed.
    if (r.corrente && !r.codiceFiscale.isEmpty()) {
        q.SQL << QStringLiteral("AND(CF=CAST(:CF AS VARCHAR(255)))");
        q.SetParam(QStringLiteral("CF"), r.codiceFiscale);
    } else if (!r.perNome && !r.codice.isEmpty()) {
        q.SQL << QStringLiteral("AND(UPPER(CODICE) LIKE CAST(:FILTRO AS VARCHAR(255)))");
        q.SetParam(QStringLiteral("FILTRO"),
                   QLatin1Char('%') + ApostrofoInAcuto(r.codice.toUpper()) + QLatin1Char('%'));
    } else if (r.perNome && !r.nome.isEmpty()) {
        q.SQL << QStringLiteral("AND(UPPER(RAGSOC) LIKE CAST(:FILTRO AS VARCHAR(255)))");
        q.SetParam(QStringLiteral("FILTRO"), QLatin1Char('%') + ApostrofoInAcuto(r.nome.toUpper()) + QLatin1Char('%'));
    }
    q.SQL << QStringLiteral("ORDER BY")
          << (r.perNome ? QStringLiteral("RAGSOC,CODICE") : QStringLiteral("CODICE,RAGSOC"));
}

// Both texts are bound as given, with no pattern and no change of case, so a name edited after the
// client was chosen gives false.
bool ClienteConNome(IBDatabase *db, IBTransaction *tr, const QString &codice, const QString &ragioneSociale)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT *"), QStringLiteral("FROM CLIENTI"),
             QStringLiteral("WHERE (CODICE=CAST(:CODICE AS VARCHAR(255)))"),
             QStringLiteral("AND(RAGSOC=CAST(:RAGSOC AS VARCHAR(255)))")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.SetParam(QStringLiteral("RAGSOC"), ragioneSociale);
    q.Open();
    return !q.Eof();
}

} // namespace curavel
