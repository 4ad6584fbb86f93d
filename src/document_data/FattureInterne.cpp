// Internal documents: each professional's share of each service row of a
// mother document ("STD MOLTI"), kept as a header "INT UNO" with one row in
// the mother's own table, tied to it by the mother's date and by a number made
// of the mother's number, "INT" and a two-digit ordinal.
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/IstruzioneDocumento.h"
#include "foundation/Decodifiche.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Splits the service rows of a mother document among professionals: each record of a
// TabellaRipartizione becomes a stored header with one row, and the stored set can be compared,
// deleted or rebuilt. After a row change, CheckFattureInterne reads the mother's type: a "STD UNO"
// with several services goes through componiRipartizione and GeneraFattureInterne, a "STD MOLTI"
// through ControllaFattureInterne, which may take the mother back to "STD UNO" and generate again.
// The steps share the caller's transaction and the mother's lock. The private helpers write
// without committing; the public methods hold the guard that commits, so a change must lock,
// delete, insert, update the mother and commit in that order.
const QString ErroreAzzeramento = QStringLiteral("Errore interno durante l'azzeramento delle interne");
const QString ErroreInserimentoInterne = QStringLiteral("Errore interno durante l'inserimento delle interne");
const QString ErroreSettaggio = QStringLiteral("Errore interno durante il settaggio della fattura principale");
// GeneraFattureInterne fills %1 with the records of the split and %2 with MassimoFattureInterne,
// in that order.
const QString TroppeRighe =
    QStringLiteral("Attenzione: la ripartizione contiene %1 righe, ma le fatture interne di un documento sono "
                   "numerate con due cifre (da 01 a %2).\r\nRidurre le righe della ripartizione: nessuna fattura "
                   "interna è stata generata");
const QString DomandaAggiorna =
    QStringLiteral("Aggiorno le fatture interne ai professionisti inseriti nella ripartizione?");
const QString DomandaGenera =
    QStringLiteral("Genero le fatture interne ai professionisti inseriti nella ripartizione?");
const QString AvvisoContabilizzata = QStringLiteral(
    "Attenzione: fattura già contabilizzata. Ripristinare la fattura com'era al momento della contabilizzazione");
const QString DomandaDifformita =
    QStringLiteral("Attenzione: sono state rilevate delle difformità nelle fatture interne collegate.\r\nAzzerare "
                   "le interne e rigenerarle?");

// These two are compared with the trimmed TIPOFATT. The UPDATE statements further down spell the
// same values inside their SQL text, so a change here must be made there too.
const QString StdUno = QStringLiteral("STD UNO");
const QString StdMolti = QStringLiteral("STD MOLTI");

// Within a cent: the tolerance of every comparison of totals.
const Importo Centesimo = Importo::DaDecimillesimi(100);

// Amounts compared as the operator sees them: with the library's two decimals.
QString mostrato(const Importo &v) { return v.Formatta(2); }

// Blank text is stored as NULL, which the queries rely on: ControllaFattureInterne looks for a
// missing professional with IS NULL, and rows without a service are left out with IS NOT NULL.
// Text that is not blank passes as it is, untrimmed.
QVariant testoONull(const QString &s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s); }
// Gives an amount the type QVariant, so that it can stand beside a null QVariant in one
// conditional expression.
QVariant importo(const Importo &v) { return QVariant::fromValue(v); }

// The share of a total, in percent with two decimals, computed on the exact
// amounts; 0 for a total up to a cent.
Importo percentualeDi(const Importo &parte, const Importo &totale)
{
    // Beyond this test the denominator is positive, so the division below cannot be by zero and
    // the sign of the result is that of the part alone.
    if (totale <= Centesimo)
        return {};
    // in hundredths of a percent: parte * 100 * 100 / totale, half away from zero
    const __int128 num = __int128(parte.Decimillesimi()) * 10000;
    // Worked case, 2.00 of 3.00: the amounts are 20000 and 30000, num is 200000000, the quotient
    // 6666 and the remainder 20000. Twice the remainder reaches 30000, so the quotient becomes
    // 6667, that is 66.67 percent. The 128-bit product leaves room for amounts whose
    // multiplication by 10000 would overflow 64 bits.
    const __int128 den = totale.Decimillesimi();
    __int128 q = num / den;
    const __int128 r = num % den;
    // Integer division truncates toward zero and the remainder takes the sign of num, so the
    // remainder is compared without its sign and the correction moves away from zero on either
    // side.
    if (2 * (r < 0 ? -r : r) >= den)
        q += (num < 0) ? -1 : 1;
    // From hundredths of a percent to the ten-thousandths that Importo is built from: 6667 becomes
    // 666700, read as 66.67.
    return Importo::DaDecimillesimi(qint64(q) * 100);
}

// ":I0,:I1,..." for a list of identifiers bound one by one.
QString segnaposti(int n)
{
    // Three identifiers give ":I0,:I1,:I2". Zero would give an empty "IN()", which is not valid
    // SQL, so the callers either return before on an empty list or use an IS NULL condition in its
    // place.
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral(":I%1").arg(i);
    return l.join(QLatin1Char(','));
}

void legaLista(IstruzioneDocumento &q, const QList<qint64> &ids)
{
    // The names must match those made by segnaposti, so the list bound here has to be the one
    // whose size built the statement. An empty list binds nothing.
    for (int i = 0; i < ids.size(); ++i)
        q.Param(QStringLiteral("I%1").arg(i), ids[i]);
}

// The mother's columns that the operations read.
struct Madre {
    // Stays false when no row has the identifier; the other fields then keep their defaults. The
    // empty type matches neither "STD UNO" nor "STD MOLTI", which CheckFattureInterne relies on
    // instead of testing this flag.
    bool trovata = false;
    QString tipoFatt;
    QVariant data;
    QString numero;
    // The total is the base of each record's percentage and the figure that the internal
    // documents' totals, less their VAT, are compared with. The rate applies to the whole document
    // in VAT mode 1.
    Importo totaleImporti, percIva;
    int tipoIva = 0;
    // Kept as QVariant so that a NULL of the mother is copied as NULL into the internal headers,
    // not as zero or empty text.
    QVariant flag2, flag3, pagamento, cliente, nftprof, punteggio;
    QString professionista;
};

} // namespace

// The mother's header; an unknown identifier gives a mother not found.
static Madre leggiMadre(TTabXForm *tx, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    // NFTPROF is selected for the kinds whose descriptor says they have it, and read below under
    // the same condition: the two tests must stay alike.
    IstruzioneDocumento q(tx->IBDatabase1(), tr,
                          {QStringLiteral("SELECT TIPOFATT,DATAFATTURA,NFATTURA,TOTALEIMPORTI,TIPOIVA,PERCIVA,"),
                           QStringLiteral("FLAG2,FLAG3,PAGAMENTO,CODICECLIENTE,PUNTEGGIO,CODICEPROFESSIONISTA") +
                               (d.numeroProfessionista ? QStringLiteral(",NFTPROF") : QString()),
                           QStringLiteral("FROM %1").arg(d.Testata()), QStringLiteral("WHERE ID=:ID")});
    q.Param(QStringLiteral("ID"), id);
    q.Apri();
    Madre m;
    if (q.q.Eof())
        return m;
    const auto f = [&q](const char *c) { return q.q.FieldByName(QString::fromLatin1(c)); };
    m.trovata = true;
    // Trimmed, so that blanks around the stored type do not defeat the comparisons with StdUno and
    // StdMolti.
    m.tipoFatt = f("TIPOFATT").AsString().trimmed();
    // A NULL date stays a null QVariant, for which IdFattureInterne answers with an empty list
    // instead of searching.
    m.data = f("DATAFATTURA").IsNull() ? QVariant() : QVariant(f("DATAFATTURA").AsDate());
    m.numero = f("NFATTURA").AsString();
    m.totaleImporti = f("TOTALEIMPORTI").AsImporto();
    m.tipoIva = f("TIPOIVA").AsInteger();
    m.percIva = f("PERCIVA").AsImporto();
    m.flag2 = f("FLAG2").Value();
    m.flag3 = f("FLAG3").Value();
    m.pagamento = f("PAGAMENTO").Value();
    m.cliente = f("CODICECLIENTE").Value();
    m.punteggio = f("PUNTEGGIO").Value();
    m.professionista = f("CODICEPROFESSIONISTA").AsString();
    if (d.numeroProfessionista)
        m.nftprof = f("NFTPROF").Value();
    return m;
}

// Every record against the internal document of its position: the
// professional counts, and so does a record or a document left over.
static bool interneDiverse(TTabXForm *tx, IBTransaction *tr, const DescrittoreDocumento &d,
                           const QList<qint64> &interne, const TabellaRipartizione &tabella)
{
    // Records and documents are compared by position, which has a meaning only when there are as
    // many of one as of the other. With no internal document yet, the split counts as different,
    // so the first generation goes ahead.
    bool diversa = interne.isEmpty() || interne.size() != qsizetype(tabella.size());
    if (diversa)
        return true;
    // The percentage is the one PRESTAZ has for that professional and service, and the row's own
    // where PRESTAZ has none. The condition on B.IDFATTURA drops a header without rows despite the
    // LEFT JOIN, so such a document gives an empty result.
    IstruzioneDocumento q(tx->IBDatabase1(), tr,
                          {QStringLiteral("SELECT A.CODICEPROFESSIONISTA,B.PREZZOUNITARIO,B.IMPORTO,"),
                           QStringLiteral("B.CODICEPRESTAZIONE,COALESCE(C.PERCENTUALE,B.PERCENTUALE) AS PERC"),
                           QStringLiteral("FROM %1 A LEFT JOIN %2 B ON").arg(d.Testata(), d.Righe()),
                           QStringLiteral("(A.ID=B.IDFATTURA) LEFT JOIN PRESTAZ C ON"),
                           QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICEPROFESSIONISTA)"),
                           QStringLiteral("AND(B.CODICEPRESTAZIONE=C.CODICEPRESTAZIONE)"),
                           QStringLiteral("WHERE (B.IDFATTURA=:ID)"),
                           QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)"), QStringLiteral("ORDER BY B.NRIGA")});
    // The identifiers come in ID order and inserisciInterne draws them in the order of the
    // records, hence the pairing by index. The same records in another order count as different.
    // The loop stops at the first difference.
    for (qsizetype i = 0; i < interne.size() && !diversa; ++i) {
        const RecordRipartizione &r = tabella[size_t(i)];
        q.Param(QStringLiteral("ID"), interne[i]);
        q.Apri();
        const auto f = [&q](const char *c) { return q.q.FieldByName(QString::fromLatin1(c)); };
        // The end of the result is tested first, so that no field is read from an empty one. Unit
        // price and amount are both held against the record's amount because an internal row has
        // quantity 1. Amounts are compared as two-decimal text, so a difference that disappears at
        // that precision does not cause a rebuild.
        diversa = q.q.Eof() || mostrato(f("PREZZOUNITARIO").AsImporto()) != mostrato(r.Importo) ||
                  mostrato(f("IMPORTO").AsImporto()) != mostrato(r.Importo) ||
                  f("CODICEPRESTAZIONE").AsString() != r.CodicePrestazione ||
                  mostrato(f("PERC").AsImporto()) != mostrato(r.PercentualePrestazione) ||
                  f("CODICEPROFESSIONISTA").AsString() != r.CodiceProfessionista;
        q.q.Close();
    }
    return diversa;
}

// One internal document per record, header and row, numbered after the
// mother: a failure rolls the transaction back and is told.
static EsitoDocumento inserisciInterne(TTabXForm *tx, IBTransaction *tr, const DescrittoreDocumento &d, const Madre &m,
                                       const TabellaRipartizione &tabella, int utente)
{
    // Any VAT mode of the mother other than 0 becomes mode 1 in the internal documents: each has a
    // single service, so one rate in its header is enough.
    const bool conIva = m.tipoIva != 0;
    QStringList colonne = {QStringLiteral("ID"),
                           QStringLiteral("DATAFATTURA"),
                           QStringLiteral("NFATTURA"),
                           QStringLiteral("TIPOFATT"),
                           QStringLiteral("TIPOIVA"),
                           QStringLiteral("FLAG2"),
                           QStringLiteral("FLAG3"),
                           QStringLiteral("PAGAMENTO"),
                           QStringLiteral("CODICECLIENTE"),
                           QStringLiteral("CODICEPROFESSIONISTA"),
                           QStringLiteral("CODICEPRESTAZIONE"),
                           QStringLiteral("TOTALEIMPORTI"),
                           QStringLiteral("PERCIVA"),
                           QStringLiteral("OP1"),
                           QStringLiteral("OP2"),
                           QStringLiteral("IMPORTOIVA"),
                           QStringLiteral("TOTALEFATTURA")};
    if (d.numeroProfessionista)
        colonne << QStringLiteral("NFTPROF");
    QStringList valori;
    // The placeholders are made from the column names, which keeps the two lists of the INSERT
    // aligned. A column added to the list also needs a Param of the same name in the loop below.
    for (const QString &c : colonne)
        valori << QLatin1Char(':') + c;
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    IstruzioneDocumento testata(tx->IBDatabase1(), tr,
                                {QStringLiteral("INSERT INTO %1 (%2)").arg(d.Testata(), colonne.join(QLatin1Char(','))),
                                 QStringLiteral("VALUES(%1)").arg(valori.join(QLatin1Char(',')))});
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    IstruzioneDocumento riga(tx->IBDatabase1(), tr,
                             {QStringLiteral("INSERT INTO %1 (IDFATTURA,NRIGA,").arg(d.Righe()),
                              QStringLiteral("QUANTITA,PREZZOUNITARIO,IMPORTO,"),
                              QStringLiteral("CODICEPRESTAZIONE,PERCENTUALE,DESCRIZIONE)"),
                              QStringLiteral("VALUES(:IDFATTURA,1,1,:PREZZOUNITARIO,:IMPORTO,:CODICEPRESTAZIONE,"
                                             ":PERCENTUALE,:DESCRIZIONE)")});
    try {
        for (size_t i = 0; i < tabella.size(); ++i) {
            const RecordRipartizione &r = tabella[i];
            // Drawn before the header is written because the row needs the same value in
            // IDFATTURA. An unusable value is thrown as an IBError, so that it ends in the catch
            // below like a failed statement.
            const std::optional<qint64> nuovo = IdDocumento(tx->ValoreGeneratore(QString::fromLatin1(d.generatoreId)));
            if (!nuovo)
                throw IBError(QStringLiteral("Identificativo non valido"), 0, {});
            // The first record gives "01" and the twelfth "12": a mother numbered 15 gets 15INT01
            // and 15INT12.
            const QString ordinale =
                AllineaDestra(QString::number(i + 1), 2).replace(QLatin1Char(' '), QLatin1Char('0'));
            testata.Param(QStringLiteral("ID"), *nuovo);
            // The mother's date is copied because IdFattureInterne searches by date and number
            // together: with another date this document would no longer be found as hers.
            testata.Param(QStringLiteral("DATAFATTURA"), m.data);
            testata.Param(QStringLiteral("NFATTURA"), m.numero + QStringLiteral("INT") + ordinale);
            testata.Param(QStringLiteral("TIPOFATT"), QStringLiteral("INT UNO"));
            testata.Param(QStringLiteral("TIPOIVA"), conIva ? 1 : 0);
            testata.Param(QStringLiteral("FLAG2"), m.flag2);
            testata.Param(QStringLiteral("FLAG3"), m.flag3);
            testata.Param(QStringLiteral("PAGAMENTO"), m.pagamento);
            testata.Param(QStringLiteral("CODICECLIENTE"), m.cliente);
            testata.Param(QStringLiteral("CODICEPROFESSIONISTA"), testoONull(r.CodiceProfessionista));
            testata.Param(QStringLiteral("CODICEPRESTAZIONE"), testoONull(r.CodicePrestazione));
            testata.Param(QStringLiteral("TOTALEIMPORTI"), r.Importo);
            testata.Param(QStringLiteral("PERCIVA"), r.AliquotaIva);
            testata.Param(QStringLiteral("OP1"), utente);
            testata.Param(QStringLiteral("OP2"), utente);
            // unrounded: the columns' scale decides what is kept
            const Importo iva = conIva ? r.Importo.Percentuale(r.AliquotaIva) : Importo();
            // Without VAT the column stays NULL and the total equals the amount. With a record of
            // 100.00 at 22 percent, the VAT is 22.00 and the total 122.00.
            testata.Param(QStringLiteral("IMPORTOIVA"), conIva ? importo(iva) : QVariant());
            testata.Param(QStringLiteral("TOTALEFATTURA"), r.Importo + iva);
            if (d.numeroProfessionista)
                testata.Param(QStringLiteral("NFTPROF"), m.nftprof);
            testata.Esegui();

            // Read in the same transaction and inside the same try, so a failed lookup also gives
            // up the whole generation. A service without a description is no failure: the column
            // is left NULL.
            const auto descrizione =
                DescrizionePrestazione(tx->IBDatabase1(), tr, r.CodiceProfessionista, r.CodicePrestazione);
            const QString testo = descrizione ? descrizione->descrizione1 : QString();

            riga.Param(QStringLiteral("IDFATTURA"), *nuovo);
            // The statement fixes the quantity at 1, so the unit price must equal the amount.
            // interneDiverse checks both columns against the same figure.
            riga.Param(QStringLiteral("PREZZOUNITARIO"), r.Importo);
            riga.Param(QStringLiteral("IMPORTO"), r.Importo);
            riga.Param(QStringLiteral("CODICEPRESTAZIONE"), testoONull(r.CodicePrestazione));
            riga.Param(QStringLiteral("PERCENTUALE"), r.PercentualePrestazione);
            riga.Param(QStringLiteral("DESCRIZIONE"), testoONull(testo));
            riga.Esegui();
        }
    } catch (const std::exception &e) {
        if (ServerNonRaggiungibile(e))
            throw; // the window's command wrapper says it
        // the caller's guard drops what was written
        return EsitoDocumento::Errore(ErroreInserimentoInterne);
    }
    return true;
}

QList<qint64> TDataModuleDocumenti::IdFattureInterne(IBTransaction *tr, int tipo, const QVariant &data,
                                                     const QString &numero)
{
    QList<qint64> l;
    const DescrittoreDocumento *d = Descrittore(tipo);
    // An empty number would leave "INT" alone as the prefix and gather documents that do not
    // belong to this mother; a null date would match nothing.
    if (!d || data.isNull() || numero.isEmpty())
        return l;
    IstruzioneDocumento q(TabX()->IBDatabase1(), tr,
                          {QStringLiteral("SELECT ID"), QStringLiteral("FROM %1").arg(d->Testata()),
                           QStringLiteral("WHERE (DATAFATTURA=:DATA)"),
                           QStringLiteral("AND(NFATTURA STARTING WITH :PREFISSO)"), QStringLiteral("ORDER BY ID")});
    q.Param(QStringLiteral("DATA"), data);
    // The "INT" after the number keeps mothers apart: the prefix for number 1 is 1INT, which
    // 12INT01 does not begin with. STARTING WITH compares literally, so no character of the number
    // acts as a wildcard.
    q.Param(QStringLiteral("PREFISSO"), numero + QStringLiteral("INT"));
    q.Apri();
    for (; !q.q.Eof(); q.q.Next())
        l << q.q.FieldByName(QStringLiteral("ID")).AsInt64();
    return l;
}

bool TDataModuleDocumenti::ComponiRipartizioniFatt(IBTransaction *tr, const QString &id, int tipo,
                                                   TabellaRipartizione &tabella)
{
    componiRipartizione(tr, id, tipo, tabella);
    // A document that cannot be split also gives true: the caller recognises it by the empty
    // table. A database failure leaves as an exception.
    return true;
}

void TDataModuleDocumenti::componiRipartizione(IBTransaction *tr, const QString &id, int tipo,
                                               TabellaRipartizione &tabella)
{
    // Cleared before any check, so that each early return leaves an empty split and not the
    // records of an earlier document.
    tabella.clear();
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return;
    const Madre m = leggiMadre(TabX(), tr, *d, *chiave);
    if (!m.trovata)
        return;
    QList<qint64> documenti;
    // The type decides whose rows are read: the document's own, or those of its internal
    // documents. Another type, such as "INT UNO", leaves the list empty and so the split too.
    const bool molti = m.tipoFatt == StdMolti;
    if (m.tipoFatt == StdUno)
        documenti << *chiave;
    else if (molti)
        documenti = IdFattureInterne(tr, tipo, m.data, m.numero);
    if (documenti.isEmpty())
        return;

    // The joined tables may lack a match, so a row without a known professional still gives a
    // record. In a single document NRIGA sets the order; among internal documents each generated
    // row has NRIGA 1, so A.ID does, which is the order interneDiverse compares in.
    IstruzioneDocumento q(TabX()->IBDatabase1(), tr,
                          {QStringLiteral("SELECT B.NRIGA,A.CODICEPROFESSIONISTA,C.RAGSOC,B.IMPORTO,"),
                           QStringLiteral("B.CODICEPRESTAZIONE,COALESCE(B.PERCENTUALE,0) AS PERC,"),
                           QStringLiteral("B.ALIQUOTAIVA,COALESCE(D.PERCENTUALE,0) AS PRESTAZ_PERC"),
                           QStringLiteral("FROM %1 A LEFT JOIN %2 B ON").arg(d->Testata(), d->Righe()),
                           QStringLiteral("(A.ID=B.IDFATTURA) LEFT JOIN PROFESS C ON"),
                           QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE) LEFT JOIN PRESTAZ D ON"),
                           QStringLiteral("(A.CODICEPROFESSIONISTA=D.CODICEPROFESSIONISTA)"),
                           QStringLiteral("AND(B.CODICEPRESTAZIONE=D.CODICEPRESTAZIONE)"),
                           QStringLiteral("WHERE (A.ID IN (%1))").arg(segnaposti(int(documenti.size()))),
                           QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)"),
                           QStringLiteral("ORDER BY B.NRIGA,A.ID")});
    legaLista(q, documenti);
    q.Apri();
    for (; !q.q.Eof(); q.q.Next()) {
        const auto f = [&q](const char *c) { return q.q.FieldByName(QString::fromLatin1(c)); };
        RecordRipartizione r;
        r.CodiceProfessionista = f("CODICEPROFESSIONISTA").AsString();
        r.RagSoc = f("RAGSOC").AsString();
        r.Importo = f("IMPORTO").AsImporto();
        // Measured on the mother's whole total, which also includes her rows without a service: a
        // row of 50.00 in a total of 200.00 is 25.00 percent, and the shares need not add up to
        // 100.
        r.Percentuale = percentualeDi(r.Importo, m.totaleImporti);
        r.CodicePrestazione = f("CODICEPRESTAZIONE").AsString();
        // For internal documents the percentage is the current one in PRESTAZ, 0 when it has none;
        // for a single document it is the one stored in the row.
        r.PercentualePrestazione = molti ? f("PRESTAZ_PERC").AsImporto() : f("PERC").AsImporto();
        // In mode 1 the header's rate holds for each record; in the other modes the rate is taken
        // from the row.
        r.AliquotaIva = m.tipoIva == 1 ? m.percIva : f("ALIQUOTAIVA").AsImporto();
        r.NRiga = f("NRIGA").AsInteger();
        tabella.push_back(r);
    }
}

EsitoDocumento TDataModuleDocumenti::eliminaInterne(IBTransaction *tr, const DescrittoreDocumento &d,
                                                    const QList<qint64> &ids)
{
    // Nothing to delete is a success, as on a first generation. It also keeps an empty list out of
    // the IN clauses.
    if (ids.isEmpty())
        return true;
    TTabXForm *tx = TabX();
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    IstruzioneDocumento righe(tx->IBDatabase1(), tr,
                              {QStringLiteral("DELETE FROM %1").arg(d.Righe()),
                               QStringLiteral("WHERE IDFATTURA IN(%1)").arg(segnaposti(int(ids.size())))});
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    IstruzioneDocumento testate(tx->IBDatabase1(), tr,
                                {QStringLiteral("DELETE FROM %1").arg(d.Testata()),
                                 QStringLiteral("WHERE ID IN(%1)").arg(segnaposti(int(ids.size())))});
    legaLista(righe, ids);
    legaLista(testate, ids);
    try {
        // Rows go before headers because they refer to them through IDFATTURA: the other order
        // would leave, for a moment, rows whose header is gone. Both deletions stay pending in tr
        // until the caller commits.
        righe.Esegui();
        testate.Esegui();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // the caller's guard drops what was written
        return EsitoDocumento::Errore(ErroreAzzeramento);
    }
    return true;
}

EsitoDocumento TDataModuleDocumenti::EliminaFattureInterne(IBTransaction *tr, const QStringList &ids, int tipo)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    QList<qint64> chiavi;
    for (const QString &s : ids)
        if (const std::optional<qint64> c = IdDocumento(s))
            chiavi << *c;
    // One identifier that does not convert makes the counts differ, and the whole list is refused
    // before anything is deleted.
    if (!d || chiavi.size() != ids.size())
        return EsitoDocumento::Errore(ErroreAzzeramento);
    try {
        // Leaving the block without Conferma drops the deletions, which is what the early return
        // below relies on. The mother is not touched here: her type stays as it was.
        GuardiaScrittura g(tr);
        if (const EsitoDocumento eliminate = eliminaInterne(tr, *d, chiavi); !eliminate)
            return eliminate;
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        return EsitoDocumento::Errore(ErroreAzzeramento);
    }
    return true;
}

EsitoDocumento TDataModuleDocumenti::GeneraFattureInterne(IBTransaction *tr, const QString &id, int tipo,
                                                          TabellaRipartizione &tabella, const Domanda &chiedi)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return EsitoDocumento::Errore(ErroreInserimentoInterne);
    // two digits number the internal documents: a hundredth would repeat the tenth's number
    if (tabella.size() > size_t(MassimoFattureInterne))
        return EsitoDocumento::Avviso(TroppeRighe.arg(tabella.size()).arg(MassimoFattureInterne));
    TTabXForm *tx = TabX();
    const Madre m = leggiMadre(tx, tr, *d, *chiave);
    if (!m.trovata)
        return EsitoDocumento::Errore(ErroreInserimentoInterne);
    const QList<qint64> interne = IdFattureInterne(tr, tipo, m.data, m.numero);

    const bool diversa = interneDiverse(tx, tr, *d, interne, tabella);
    // A split equal to what is stored ends here: no question, no lock taken by this call, nothing
    // written.
    if (!diversa)
        return true;
    // Without a question function the generation goes ahead unasked. A refusal counts as success,
    // so that the caller's work continues with the stored documents as they are.
    if (chiedi && !chiedi(interne.isEmpty() ? DomandaGenera : DomandaAggiorna))
        return true;

    // The mother's lock first: another operator editing it refuses the whole
    // change before anything is written. A mother still being written, not
    // committed, is seen by nobody else, and a lock could not take its row.
    const bool nuova = apertoOra(*d, *chiave);
    // Used before the writes and again after each outcome that leaves the server reachable. For a
    // mother still open in ApriDocumento it answers yes without locking.
    const auto tieni = [&] { return nuova ? EsitoDocumento(true) : CheckLockDocumento(tipo, id, true); };
    if (EsitoDocumento preso = tieni(); !preso)
        return preso;

    // The old internal documents, the new ones and the mother's type go in one
    // commit, under one guard: a failure anywhere leaves the mother as it was.
    GuardiaScrittura g(tr);
    // On failure the return destroys the guard unconfirmed, which drops the deletion. The lock has
    // not been let go at this point, so it need not be taken again.
    if (const EsitoDocumento eliminate = eliminaInterne(tr, *d, interne); !eliminate)
        return eliminate;
    const int utente = tx->GetNumUser();
    if (const EsitoDocumento inserite = inserisciInterne(tx, tr, *d, m, tabella, utente); !inserite) {
        // Rolled back explicitly, so that the pending writes are gone before the lock is asked for
        // again and not only when the function returns.
        g.Annulla();
        // held again for the window: what it is told is the failure
        static_cast<void>(tieni());
        return inserite;
    }

    // the mother's own row is held by the lock: let go for the update, then take it again
    if (!nuova)
        RilasciaLockDocumento(tipo);
    // curavel-aree: nome (the kind's own tables, from the kinds' table)
    IstruzioneDocumento madre(tx->IBDatabase1(), tr,
                              {QStringLiteral("UPDATE %1 SET").arg(d->Testata()),
                               QStringLiteral("TIPOFATT='STD MOLTI',"), QStringLiteral("OP2=:OP2"),
                               QStringLiteral("WHERE ID=:ID")});
    madre.Param(QStringLiteral("OP2"), utente);
    madre.Param(QStringLiteral("ID"), *chiave);
    try {
        // While the lock is released another workstation may take the row. If the update fails for
        // that, the rollback also drops the deletions and insertions made above, and the mother
        // keeps her previous type and documents.
        madre.Esegui();
        g.Conferma();
    } catch (const IBError &e) {
        g.Annulla();
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // held again for the window: what it is told is the failure
        static_cast<void>(tieni());
        return EsitoDocumento::Errore(ErroreSettaggio);
    }
    // The commit is already done: a refusal returned from here is about the lock, and the new
    // internal documents stay in the archive.
    return tieni();
}

EsitoDocumento TDataModuleDocumenti::ControllaFattureInterne(IBTransaction *tr, const QString &id, int tipo,
                                                             const Domanda &chiedi)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return true;
    TTabXForm *tx = TabX();
    const Madre m = leggiMadre(tx, tr, *d, *chiave);
    if (!m.trovata)
        return true;
    const QList<qint64> interne = IdFattureInterne(tr, tipo, m.data, m.numero);

    // the sums per service of the mother's rows and of the internal documents' rows
    const auto somme = [&](const QList<qint64> &ids) {
        // The sums are kept as two-decimal text by service, so comparing the maps finds a
        // different amount as well as a service present on one side alone. Shares of one service
        // held by several professionals are added together. For an empty list the IS NULL
        // condition keeps the statement valid.
        QMap<QString, QString> s;
        IstruzioneDocumento q(
            tx->IBDatabase1(), tr,
            {QStringLiteral("SELECT A.CODICEPRESTAZIONE,SUM(A.IMPORTO) AS VALORE"),
             QStringLiteral("FROM %1 A").arg(d->Righe()),
             ids.isEmpty() ? QStringLiteral("WHERE (A.IDFATTURA IS NULL)")
                           : QStringLiteral("WHERE (A.IDFATTURA IN(%1))").arg(segnaposti(int(ids.size()))),
             QStringLiteral("AND(A.CODICEPRESTAZIONE IS NOT NULL)"), QStringLiteral("GROUP BY A.CODICEPRESTAZIONE"),
             QStringLiteral("ORDER BY A.CODICEPRESTAZIONE")});
        legaLista(q, ids);
        q.Apri();
        for (; !q.q.Eof(); q.q.Next())
            s.insert(q.q.FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString(),
                     mostrato(q.q.FieldByName(QStringLiteral("VALORE")).AsImporto()));
        return s;
    };
    bool coerente = somme({*chiave}) == somme(interne);

    // The totals are read only when the sums per service agree: one difference is enough to offer
    // the rebuild, so the later tests are skipped.
    if (coerente) {
        IstruzioneDocumento q(
            tx->IBDatabase1(), tr,
            {QStringLiteral("SELECT SUM(COALESCE(TOTALEFATTURA,0)) AS TOT_FATT,"),
             QStringLiteral("SUM(COALESCE(IMPORTOIVA,0)) AS TOT_IVA"), QStringLiteral("FROM %1").arg(d->Testata()),
             interne.isEmpty() ? QStringLiteral("WHERE ID IS NULL")
                               : QStringLiteral("WHERE ID IN(%1)").arg(segnaposti(int(interne.size())))});
        legaLista(q, interne);
        q.Apri();
        // A zero total counts as a difference even when the sums per service agree, since it gives
        // nothing to compare with.
        if (q.q.Eof() || q.q.FieldByName(QStringLiteral("TOT_FATT")).AsImporto().Zero()) {
            coerente = false;
        } else {
            const Importo fatt = q.q.FieldByName(QStringLiteral("TOT_FATT")).AsImporto();
            const Importo iva = q.q.FieldByName(QStringLiteral("TOT_IVA")).AsImporto();
            // The mother's total is without VAT, so the internal VAT is taken off first: 122.00
            // less 22.00 against 100.00 leaves 0. VAT of a cent or less is taken as none. A gap of
            // 0.01 on either side is accepted, 0.02 is not.
            Importo scarto = (iva <= Centesimo ? fatt : fatt - iva) - m.totaleImporti;
            if (scarto < Importo())
                scarto = -scarto;
            coerente = scarto <= Centesimo;
        }
    }
    // A mother with a professional expects one on each internal document, and a single NULL among
    // them makes the set differ. For a mother without one this is not tested.
    if (coerente && !m.professionista.isEmpty() && !interne.isEmpty()) {
        IstruzioneDocumento q(tx->IBDatabase1(), tr,
                              {QStringLiteral("SELECT ID"), QStringLiteral("FROM %1").arg(d->Testata()),
                               QStringLiteral("WHERE (ID IN(%1))").arg(segnaposti(int(interne.size()))),
                               QStringLiteral("AND(CODICEPROFESSIONISTA IS NULL)")});
        legaLista(q, interne);
        q.Apri();
        coerente = q.q.Eof();
    }
    // Without a question function a difference is left as it is and not reported.
    if (coerente || !chiedi)
        return true;
    // The result is a success that carries a warning: the caller goes on, has a message to show,
    // and no document is changed.
    if (m.punteggio.isValid() && !m.punteggio.isNull() && m.punteggio.toInt() == 1)
        return {true, Segnalazione{AvvisoContabilizzata, Segnalazione::Genere::Avviso}};
    if (!chiedi(DomandaDifformita))
        return true;

    // back to one document: the internal ones go and the mother's type with
    // them, in one commit, under the mother's lock
    if (EsitoDocumento preso = CheckLockDocumento(tipo, id, true); !preso)
        return preso;
    {
        // The block ends the guard before the lock is taken again and the split is read: what
        // follows must start from the committed state.
        GuardiaScrittura g(tr);
        if (const EsitoDocumento eliminate = eliminaInterne(tr, *d, interne); !eliminate)
            return eliminate;
        RilasciaLockDocumento(tipo);
        // curavel-aree: nome (the kind's own tables, from the kinds' table)
        IstruzioneDocumento madre(tx->IBDatabase1(), tr,
                                  {QStringLiteral("UPDATE %1 SET").arg(d->Testata()),
                                   QStringLiteral("TIPOFATT='STD UNO',"), QStringLiteral("OP2=:OP2"),
                                   QStringLiteral("WHERE ID=:ID")});
        madre.Param(QStringLiteral("OP2"), tx->GetNumUser());
        madre.Param(QStringLiteral("ID"), *chiave);
        try {
            madre.Esegui();
            // This commit stands by itself. If the generation below fails, the mother remains a
            // "STD UNO" without internal documents, and a later CheckFattureInterne can split her
            // again.
            g.Conferma();
        } catch (const IBError &e) {
            g.Annulla();
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            // held again for the window: what it is told is the failure
            static_cast<void>(CheckLockDocumento(tipo, id, true));
            return EsitoDocumento::Errore(ErroreSettaggio);
        }
    }
    if (EsitoDocumento preso = CheckLockDocumento(tipo, id, true); !preso)
        return preso;
    TabellaRipartizione tabella;
    componiRipartizione(tr, id, tipo, tabella);
    // Called without a question because the operator has already agreed. No internal document is
    // left, so interneDiverse answers that the split differs and the generation runs.
    return GeneraFattureInterne(tr, id, tipo, tabella);
}

EsitoDocumento TDataModuleDocumenti::CheckFattureInterne(IBTransaction *tr, const QString &id, int tipo,
                                                         const Domanda &chiedi)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return true;
    const Madre m = leggiMadre(TabX(), tr, *d, *chiave);
    if (m.tipoFatt == StdMolti)
        return ControllaFattureInterne(tr, id, tipo, chiedi);
    if (m.tipoFatt != StdUno)
        return true;
    IstruzioneDocumento q(TabX()->IBDatabase1(), tr,
                          {QStringLiteral("SELECT COUNT(*) AS TOT_PREST"), QStringLiteral("FROM %1").arg(d->Righe()),
                           QStringLiteral("WHERE (IDFATTURA=:ID)"),
                           QStringLiteral("AND(CODICEPRESTAZIONE IS NOT NULL)")});
    q.Param(QStringLiteral("ID"), *chiave);
    q.Apri();
    // COUNT without grouping gives one row even when nothing matches, so the field can be read
    // without testing for the end.
    const int servizi = q.q.FieldByName(QStringLiteral("TOT_PREST")).AsInteger();
    q.q.Close();
    // A single service row has nothing to be split and the document stays "STD UNO". Three give
    // three records, three internal documents and the type "STD MOLTI".
    if (servizi > 1) {
        TabellaRipartizione tabella;
        componiRipartizione(tr, id, tipo, tabella);
        // its failure is told, and the check goes on
        return {true, GeneraFattureInterne(tr, id, tipo, tabella).Messaggio()};
    }
    return true;
}

} // namespace curavel
