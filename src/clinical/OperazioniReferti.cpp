/*
 * Makes a report from a document, prints a stored report and builds the criteria of a search. For
 * a new report, the client, professional and service description are read from the document and
 * then inserted into REFERTI under a code the caller supplies. For printing, the two Crea
 * functions make a header table and a rows table, the report is read with its names resolved, and
 * ScriviStampaReferto writes one row into each, so the tables must exist by then. Nulls are
 * carried as null variants from the read to the write, so what is missing in the report stays NULL
 * in print.
 */
#include "clinical/OperazioniReferti.h"

#include "document_data/TipiDocumento.h"
#include "foundation/CriteriRicerca.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The header table of a kind; an invoice's for a kind outside 0-4.
QString testataDi(int tipo)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    return d ? d->Testata() : QStringLiteral("FATTURE");
}

// Cuts the text to the width of its print column, since a longer one would make the insert fail,
// and binds empty text as NULL. With a limit of 70, an 80 character name keeps its first 70.
QVariant testoStampaReferto(const QString &t, int massimo)
{
    return t.isEmpty() ? QVariant() : QVariant(t.left(massimo));
}

} // namespace

// ---------------------------------------------------------------- the document and the client of a report

std::optional<EstremiDocumento> EstremiDocumentoReferto(IBTransaction *tr, int tipo, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA"), "FROM " + testataDi(tipo), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    // A document without a date is still returned, with an invalid QDate; the empty optional is
    // kept for a document that is not there.
    return EstremiDocumento{q.Fields(0).IsNull() ? QDate() : q.Fields(0).AsDate(), q.Fields(1).AsString()};
}

// ---------------------------------------------------------------- a report from a document

std::optional<DocumentoDaRefertare> LeggiDocumentoDaRefertare(IBTransaction *tr, const DescrittoreDocumento &d,
                                                              qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The description comes from the price list entry for this professional and this service
    // together. The left join keeps a document that has no such entry, so it can still be reported
    // on, with a NULL description.
    q.SQL = {QStringLiteral("SELECT A.CODICECLIENTE,A.CODICEPROFESSIONISTA,"),
             QStringLiteral("B.DESCRIZIONE1"),
             "FROM " + d.Testata() + " A",
             QStringLiteral("LEFT JOIN PRESTAZ B ON"),
             QStringLiteral("(A.CODICEPROFESSIONISTA=B.CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE)"),
             QStringLiteral("WHERE A.ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return DocumentoDaRefertare{q.Fields(0).AsString(), q.Fields(1).AsString(),
                                q.Fields(2).IsNull() ? QVariant() : QVariant(q.Fields(2).AsString())};
}

void InserisciRefertoDaDocumento(IBTransaction *tr, qint64 codice, qint64 idDocumento, int tipoDocumento,
                                 const DocumentoDaRefertare &documento)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // The report takes the database server's current date, not the document's. TIPODOCUMENTO is
    // written as NULL for an invoice, so whatever reads REFERTI has to take NULL there as an
    // invoice.
    q.SQL = {QStringLiteral("INSERT INTO REFERTI (CODICE,IDFATTURA,TIPODOCUMENTO,CODICEPAZIENTE,"),
             QStringLiteral("CODICEPROFESSIONISTA,DATA,PRESTAZIONE) VALUES("),
             QStringLiteral(":CODICE,:ID,:TIPO,:CLIENTE,:PROFESSIONISTA,CURRENT_DATE,:PRESTAZIONE)")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    q.SetParam(QStringLiteral("ID"), idDocumento);
    // an invoice as the reports made before the kind was kept
    q.SetParam(QStringLiteral("TIPO"), tipoDocumento == TipoFattura ? QVariant() : QVariant(tipoDocumento));
    q.SetParam(QStringLiteral("CLIENTE"), documento.cliente);
    q.SetParam(QStringLiteral("PROFESSIONISTA"), documento.professionista);
    q.SetParam(QStringLiteral("PRESTAZIONE"), documento.prestazione);
    q.ExecSQL();
}

// ---------------------------------------------------------------- the print tables

void CreaTestateStampaReferto(IBTransaction *tr, const QString &tabella)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // One row per page, with the page number as key. The widths 32, 64 and 70 are the same limits
    // ScriviStampaReferto cuts to; change them in both places.
    CreaTabellaStampa(q, tabella,
                      {QStringLiteral("NPAGINA SMALLINT NOT NULL"), QStringLiteral("CITTA VARCHAR(32)"),
                       QStringLiteral("NOMINATIVOCLIENTE VARCHAR(64)"), QStringLiteral("NOMINATIVOPROFESS VARCHAR(70)"),
                       QStringLiteral("DATA DATE")},
                      {QStringLiteral("NPAGINA")}, QStringLiteral("_CHIAVE"));
}

void CreaRigheStampaReferto(IBTransaction *tr, const QString &tabella)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // Rows are keyed by page and row number. The service and the text are blobs, so they are
    // written at full length, without the cutting the header needs.
    CreaTabellaStampa(q, tabella,
                      {QStringLiteral("NPAGINA INTEGER NOT NULL"), QStringLiteral("NRIGA SMALLINT NOT NULL"),
                       QStringLiteral("PRESTAZIONE BLOB"), QStringLiteral("TESTO BLOB")},
                      {QStringLiteral("NPAGINA"), QStringLiteral("NRIGA")}, QStringLiteral("_CHIAVE"));
}

std::optional<RefertoDaStampare> LeggiRefertoDaStampare(IBTransaction *tr, qint64 codice)
{
    IBQuery leggi(nullptr, tr->DefaultDatabase(), tr);
    // The left joins let a report print even when its client or professional is no longer found;
    // the names are then missing but the report is not.
    leggi.SQL = {QStringLiteral("SELECT A.DATA,A.PRESTAZIONE,A.TESTO,"),
                 QStringLiteral("B.RAGSOC AS NOMINATIVOCLIENTE,C.SPECIALITA,"),
                 QStringLiteral("C.TITOLO,C.RAGSOC AS RAGSOC_PROF"),
                 QStringLiteral("FROM REFERTI A LEFT JOIN CLIENTI B ON"),
                 QStringLiteral("(A.CODICEPAZIENTE=B.CODICE)"),
                 QStringLiteral("LEFT JOIN PROFESS C ON"),
                 QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE)"),
                 QStringLiteral("WHERE A.CODICE=:CODICE")};
    leggi.SetParam(QStringLiteral("CODICE"), codice);
    leggi.Open();
    if (leggi.Eof())
        return std::nullopt;
    RefertoDaStampare r;
    // the speciality stands for the professional; else title and name
    r.professionista = leggi.FieldByName(QStringLiteral("SPECIALITA")).AsString();
    // The space goes in only when there is a title: title T and name N give "T N", while an empty
    // title gives just N, with no leading blank.
    if (r.professionista.isEmpty()) {
        const QString titolo = leggi.FieldByName(QStringLiteral("TITOLO")).AsString();
        const QString nome = leggi.FieldByName(QStringLiteral("RAGSOC_PROF")).AsString();
        r.professionista = titolo.isEmpty() ? nome : titolo + " " + nome;
    }
    // Date, service and text are tested for NULL one by one, since reading a NULL field as a date
    // or text would lose the difference between missing and empty.
    const IBField data = leggi.FieldByName(QStringLiteral("DATA"));
    r.data = data.IsNull() ? QVariant() : QVariant(data.AsDate());
    r.cliente = leggi.FieldByName(QStringLiteral("NOMINATIVOCLIENTE")).AsString();
    const IBField p = leggi.FieldByName(QStringLiteral("PRESTAZIONE")), t = leggi.FieldByName(QStringLiteral("TESTO"));
    r.prestazione = p.IsNull() ? QVariant() : QVariant(p.AsString());
    r.testo = t.IsNull() ? QVariant() : QVariant(t.AsString());
    return r;
}

void ScriviStampaReferto(IBTransaction *tr, const QString &testate, const QString &righe, const QString &citta,
                         const RefertoDaStampare &r)
{
    IBQuery scrivi(nullptr, tr->DefaultDatabase(), tr);
    // curavel-aree: nome (the user's print tables, named with the user's code)
    scrivi.SQL = {"INSERT INTO " + testate + " (NPAGINA,",
                  QStringLiteral("CITTA,NOMINATIVOCLIENTE,NOMINATIVOPROFESS,DATA) VALUES("),
                  QStringLiteral("1,:CITTA,:CLIENTE,:PROFESSIONISTA,:DATA)")};
    // Page 1 is fixed in the SQL, so the header table can take one report; writing a second
    // without emptying the table would repeat the key.
    scrivi.SetParam(QStringLiteral("CITTA"), testoStampaReferto(citta, 32));
    scrivi.SetParam(QStringLiteral("CLIENTE"), testoStampaReferto(r.cliente, 64));
    scrivi.SetParam(QStringLiteral("PROFESSIONISTA"), testoStampaReferto(r.professionista, 70));
    scrivi.SetParam(QStringLiteral("DATA"), r.data);
    scrivi.ExecSQL();
    // curavel-aree: nome (the user's print tables, named with the user's code)
    scrivi.SQL = {"INSERT INTO " + righe + " (NPAGINA,NRIGA,", QStringLiteral("PRESTAZIONE,TESTO) VALUES("),
                  QStringLiteral("1,1,:PRESTAZIONE,:TESTO)")};
    // The same query object now holds the second insert, so its own parameters are bound afresh.
    // It always writes page 1, row 1, matching the header's page.
    scrivi.SetParam(QStringLiteral("PRESTAZIONE"), r.prestazione);
    scrivi.SetParam(QStringLiteral("TESTO"), r.testo);
    scrivi.ExecSQL();
}

// Adds one equality criterion for each field given, both to the SQL and to the summary shown as
// text. Fields left out add nothing, so an empty search leaves both as they were passed in.
// Numbers and dates are tested for presence, so a code of 0 is still a criterion; the two text
// codes count as absent when empty.
void CriteriRicercaReferti(const RicercaReferti &r, QStringList &sql, QString &sommario)
{
    if (r.codice)
        CriterioUguale(sql, sommario, QStringLiteral("CODICE"), LetteraleSQL(*r.codice), QString::number(*r.codice));
    // The comparison uses the parsed date, while the summary repeats what was typed, in
    // dataDigitata; the caller fills in both.
    if (r.data)
        CriterioUguale(sql, sommario, QStringLiteral("DATA"), LetteraleSQLData(*r.data), r.dataDigitata);
    if (r.idFattura)
        CriterioUguale(sql, sommario, QStringLiteral("IDFATTURA"), LetteraleSQL(*r.idFattura),
                       QString::number(*r.idFattura));
    // Only the value compared goes through ApostrofoInAcuto; the summary keeps the code as given.
    // The professional's code below is treated the same way.
    if (!r.paziente.isEmpty())
        CriterioUguale(sql, sommario, QStringLiteral("CODICEPAZIENTE"), LetteraleSQL(ApostrofoInAcuto(r.paziente)),
                       r.paziente);
    if (!r.professionista.isEmpty())
        CriterioUguale(sql, sommario, QStringLiteral("CODICEPROFESSIONISTA"),
                       LetteraleSQL(ApostrofoInAcuto(r.professionista)), r.professionista);
}

} // namespace curavel
