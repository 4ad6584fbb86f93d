/*
 * Takes an agenda slot from booking to invoiced mark. LeggiAppuntamentoDaFatturare fills a
 * DatiAppuntamento, chooses the kind of document from the professional's notes and looks for a
 * document already there. ScriviTestataAppuntamento then copies those values into the new header,
 * and the last functions lock, compose and write the slot's note. A slot is found by sheet, time
 * and room together, and the time goes through oraSlot in the read as in the writes, so that they
 * all address the same row. The reads use an isolated snapshot, the writes the caller's
 * transaction.
 */
#include "documents/OperazioniFatturazioneAppuntamenti.h"

#include <QTime>
#include <QVariant>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/ScrittureDocumenti.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

// Both markers are searched in upper-cased notes, so they must stay in upper case here or they
// would no longer be found.
const QString MarcaProfessionista = QStringLiteral("<FATTURA EMESSA DAL PROFESSIONISTA>");
const QString MarcaNoTesto = QStringLiteral("<NO TESTO>");
// Fatturato looks for this text and NotaAppuntamentoFatturato appends it: the two must go on
// sharing it.
const QString MarcaFatturato = QStringLiteral("++");

// The slot's time as the column holds it; the text itself when it is not a time.
QVariant oraSlot(const QString &ora)
{
    // Only hour, minute and second are kept, so a fraction of a second cannot spoil the equality
    // with ORA.
    const std::optional<QTime> t = FormatiLibreria().StrToTime(ora.trimmed());
    return t ? QVariant(QTime(t->hour(), t->minute(), t->second())) : QVariant(ora);
}

} // namespace

// The mark counts wherever it stands in the note, since a total in brackets may follow it.
bool DatiAppuntamento::Fatturato() const { return nota.contains(MarcaFatturato); }

Esito LeggiAppuntamentoDaFatturare(TTabXForm *tx, const QString &idScheda, const QString &ora,
                                   const QString &codiceStanza, const QString &codiceProfessionista,
                                   DatiAppuntamento &a)
{
    LetturaIsolata s(tx->IBDatabase1());
    IBQuery &q = s.Query();
    // PROFAPP leads from the agenda's professional to the code in the registry. The joins are left
    // ones, so a slot without that link is still found.
    q.SQL = {QStringLiteral("SELECT A.DATA,B.CODICEPRESTAZIONE,B.CODICECLIENTE,B.NOTE,"),
             QStringLiteral("C.CODICECOLLEGAMENTO AS COD_PROFESS,D.NOTE AS NOTE_PROF"),
             QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
             QStringLiteral("(A.ID=B.IDSCHEDA) LEFT JOIN PROFAPP C ON"),
             QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE)"),
             QStringLiteral("LEFT JOIN PROFESS D ON"),
             QStringLiteral("(C.CODICECOLLEGAMENTO=D.CODICE)"),
             QStringLiteral("WHERE (A.ID=:IDSCHEDA)"),
             QStringLiteral("AND(B.ORA=:ORA)"),
             QStringLiteral("AND(B.CODICESTANZA=:CODICESTANZA)")};
    q.SetParam(QStringLiteral("IDSCHEDA"), idScheda);
    q.SetParam(QStringLiteral("ORA"), oraSlot(ora));
    q.SetParam(QStringLiteral("CODICESTANZA"), codiceStanza);
    q.Open();
    // When no slot matches, the fields stay as the caller passed them; with a fresh structure the
    // client is empty and the warning below answers.
    if (!q.Eof()) {
        a.dataAppuntamento = q.FieldByName(QStringLiteral("DATA")).AsDate();
        a.cliente = q.FieldByName(QStringLiteral("CODICECLIENTE")).AsString();
        a.prestazione = q.FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString();
        a.nota = q.FieldByName(QStringLiteral("NOTE")).AsString();
        a.professionista = q.FieldByName(QStringLiteral("COD_PROFESS")).AsString();
    }
    q.Close();
    // The caller's code wins over the linked one. It must be settled here, because the kind of
    // document and the search for an existing one depend on it.
    if (!codiceProfessionista.isEmpty())
        a.professionista = codiceProfessionista;
    a.testoAutomatico = !a.nota.toUpper().contains(MarcaNoTesto);

    // This return comes before the kind, the latest date and the existing document are read, so
    // after the warning those fields hold nothing new.
    if (a.cliente.trimmed().isEmpty())
        return Esito::Avviso(QStringLiteral("Manca il codice paziente"));

    q.SQL = {QStringLiteral("SELECT NOTE"), QStringLiteral("FROM PROFESS"), QStringLiteral("WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), a.professionista);
    q.Open();
    if (!q.Eof() && q.FieldByName(QStringLiteral("NOTE")).AsString().toUpper().contains(MarcaProfessionista))
        a.tipo = TipoFatturaProf;
    q.Close();
    const DescrittoreDocumento &d = *Descrittore(a.tipo);

    // MAX gives one row even on an empty table, hence no test for the end.
    q.SQL = {QStringLiteral("SELECT MAX(DATAFATTURA) AS MAX_DATA"), QStringLiteral("FROM %1").arg(d.Testata())};
    q.Open();
    a.ultimaData = q.FieldByName(QStringLiteral("MAX_DATA")).AsDate();
    q.Close();

    q.SQL = {QStringLiteral("SELECT ID"), QStringLiteral("FROM %1").arg(d.Testata()),
             QStringLiteral("WHERE (DATAFATTURA=:DATA)"), QStringLiteral("AND(CODICECLIENTE=:CLIENTE)")};
    // In this kind a document of the same client and day counts as existing only if it is the same
    // professional's; in the others client and date are enough.
    if (d.numeroProfessionista)
        q.SQL << QStringLiteral("AND(CODICEPROFESSIONISTA=:PROFESSIONISTA)");
    q.SQL << QStringLiteral("ORDER BY ID");
    // An invalid date is bound as NULL, which equals no row, so no existing document is found.
    q.SetParam(QStringLiteral("DATA"), a.dataAppuntamento.isValid() ? QVariant(a.dataAppuntamento) : QVariant());
    q.SetParam(QStringLiteral("CLIENTE"), a.cliente);
    if (d.numeroProfessionista)
        q.SetParam(QStringLiteral("PROFESSIONISTA"), a.professionista);
    q.Open();
    if (!q.Eof())
        a.esistente = q.FieldByName(QStringLiteral("ID")).AsString();
    q.Close();
    return true;
}

bool ScriviTestataAppuntamento(IBTransaction *tr, const DescrittoreDocumento &d, const DatiAppuntamento &a,
                               int consenso, qint64 chiave)
{
    // A consent of -1, the "none" of DeterminaUltimoConsenso730, leaves the field unset; 0 is a
    // real answer and is written.
    DatiDocumentoNuovo v{a.professionista, a.cliente, a.prestazione, {}, {}};
    if (consenso >= 0)
        v.consenso730 = consenso;
    return CompletaDocumentoNuovo(tr, d, chiave, v);
}

// Setting NOTE to itself changes no data but makes the transaction hold the row. The count must be
// exactly 1, so a vanished slot gives false.
bool PrendiAppuntamento(IBTransaction *tr, const RigaAgenda &r)
{
    return ScrittureAppuntamenti().AggiornaInTransazione(tr, {r.idScheda, oraSlot(r.ora), r.codiceStanza},
                                                         {{QStringLiteral("NOTE"), {}, QStringLiteral("NOTE")}}) == 1;
}

QString NotaAppuntamentoFatturato(TTabXForm *tx, IBTransaction *tr, const DescrittoreDocumento &d, const QString &nota,
                                  qint64 chiave)
{
    QString nuova = nota;
    // Only the first "==" and the first "@@" go: "==visita@@" becomes "visita++", while "==a=="
    // becomes "a==++".
    if (Impostazione::Testo(tx, Chiave::PersonalizzazioneF7) == QLatin1String("2")) {
        const qsizetype uguale = nuova.indexOf(QLatin1String("=="));
        if (uguale >= 0)
            nuova.remove(uguale, 2);
        const qsizetype chiocciola = nuova.indexOf(QLatin1String("@@"));
        if (chiocciola >= 0)
            nuova.remove(chiocciola, 2);
    }
    nuova += MarcaFatturato;
    if (Impostazione::Attiva(tx, Chiave::RiportaImportoFattAge)) {
        // The query runs in the unit's own transaction, as the total it wrote is not yet visible
        // to others.
        IBQuery q(nullptr, tr->DefaultDatabase(), tr);
        q.SQL = {QStringLiteral("SELECT TOTALEFATTURA"), QStringLiteral("FROM %1").arg(d.Testata()),
                 QStringLiteral("WHERE ID=:ID")};
        q.SetParam(QStringLiteral("ID"), chiave);
        q.Open();
        const Importo totale = q.Eof() ? Importo() : q.FieldByName(QStringLiteral("TOTALEFATTURA")).AsImporto();
        nuova += QLatin1Char('(') + totale.FormattaMigliaia(2) + QLatin1Char(')');
    }
    return nuova;
}

// The whole column is replaced, so the text passed must already contain the part of the old note
// to keep.
bool SegnaAppuntamento(IBTransaction *tr, const RigaAgenda &r, const QString &nota)
{
    return ScrittureAppuntamenti().AggiornaInTransazione(tr, {r.idScheda, oraSlot(r.ora), r.codiceStanza},
                                                         {{QStringLiteral("NOTE"), nota, {}}}) == 1;
}

// Gives -1 for an empty client, an unknown kind or no recorded consent. Documents with a NULL
// consent are skipped: if the newest has none and the one before has 1, the result is 1. Only the
// table of the given kind is searched.
int TDataModuleDocumenti::DeterminaUltimoConsenso730(const QString &codiceCliente, const QString &idEscluso, int tipo)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    if (codiceCliente.isEmpty() || !d)
        return -1;
    // A text that is no identifier excludes nothing, and the condition on ID is then left out
    // together with its parameter.
    const std::optional<qint64> escluso = IdDocumento(idEscluso);
    LetturaIsolata s(TabX()->IBDatabase1());
    IBQuery &q = s.Query();
    q.SQL = {QStringLiteral("SELECT FIRST 1 CONSENSO730"), QStringLiteral("FROM %1").arg(d->Testata()),
             QStringLiteral("WHERE (CODICECLIENTE=:CLIENTE)"), QStringLiteral("AND(CONSENSO730 IS NOT NULL)")};
    if (escluso)
        q.SQL << QStringLiteral("AND(ID<>:ID)");
    q.SQL << QStringLiteral("ORDER BY DATAFATTURA DESC,NFATTURA DESC");
    q.SetParam(QStringLiteral("CLIENTE"), codiceCliente);
    if (escluso)
        q.SetParam(QStringLiteral("ID"), *escluso);
    q.Open();
    return q.Eof() ? -1 : q.FieldByName(QStringLiteral("CONSENSO730")).AsInteger();
}

} // namespace curavel
