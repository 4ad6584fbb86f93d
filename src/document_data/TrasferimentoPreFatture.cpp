// A pre-invoice turned into an invoice of today: the new invoice is inserted
// and numbered as any other, the pre-invoice's header, rows and internal
// documents copied into it, and all of it committed at once. The pre-invoice stays as it was; the invoice's
// IDPREFT names it. Also the deletion of a pre-invoice with its internal
// documents, and the closed therapy plan that no invoice bills yet.
#include <QDate>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/IstruzioneDocumento.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The texts from here to ErroreTestoInterne belong to the steps of RiversaPreFattInFatt, which
// keeps the one for the step under way and returns it when that step fails. The last two do the
// same for the two deletes of EliminaPreFatt.
const QString ErroreTestata = QStringLiteral("Errore interno durante il riversamento della testata della prefattura");
const QString ErroreTesto = QStringLiteral("Errore interno durante il riversamento del testo della prefattura");
const QString ErroreTestateInterne =
    QStringLiteral("Errore interno durante il riversamento delle testate delle prefatture interne");
const QString ErroreTestoInterne =
    QStringLiteral("Errore interno durante il riversamento del testo delle prefatture interne");
const QString ErroreEliminaTesto = QStringLiteral("Errore interno l'eliminazione del testo della prefattura");
const QString ErroreEliminaTestata = QStringLiteral("Errore interno l'eliminazione della testata della prefattura");

// The header columns a transfer copies, in the order of the copy.
const QStringList ColonneTestata = {QStringLiteral("CODICECLIENTE"),
                                    QStringLiteral("CODICEPROFESSIONISTA"),
                                    QStringLiteral("CODICEPRESTAZIONE"),
                                    QStringLiteral("TIPOIVA"),
                                    QStringLiteral("TOTALEIMPORTI"),
                                    QStringLiteral("PERCIVA"),
                                    QStringLiteral("IMPORTOIVA"),
                                    QStringLiteral("TOTALEFATTURA"),
                                    QStringLiteral("GENERATOTIMBROPROF"),
                                    QStringLiteral("GENERATAPRESTAZIONE"),
                                    QStringLiteral("TIPOFATT"),
                                    QStringLiteral("IMPONIBILE1"),
                                    QStringLiteral("ALIQUOTA1"),
                                    QStringLiteral("IMPOSTA1"),
                                    QStringLiteral("IMPONIBILE2"),
                                    QStringLiteral("ALIQUOTA2"),
                                    QStringLiteral("IMPOSTA2"),
                                    QStringLiteral("IMPONIBILE3"),
                                    QStringLiteral("ALIQUOTA3"),
                                    QStringLiteral("IMPOSTA3"),
                                    QStringLiteral("PUNTEGGIO"),
                                    QStringLiteral("FLAG1"),
                                    QStringLiteral("FLAG2")};

// The rows of a pre-invoice into an invoice's rows.
QStringList copiaRighe()
{
    // INSERT and SELECT pair their columns by position, so a column added to one list must go to
    // the same place in the other. The CAST gives the parameter a type, which the server cannot
    // infer for a bare one in a select list.
    return {QStringLiteral("INSERT INTO RIGHE (IDFATTURA,NRIGA,QUANTITA,DESCRIZIONE,"),
            QStringLiteral("PREZZOUNITARIO,IMPORTO,CODICEPRESTAZIONE,PERCENTUALE,"),
            QStringLiteral("ALIQUOTAIVA)"),
            QStringLiteral("SELECT CAST(:IDFATTURA AS INTEGER) AS IDFATTURA,NRIGA,QUANTITA,"),
            QStringLiteral("DESCRIZIONE,PREZZOUNITARIO,IMPORTO,CODICEPRESTAZIONE,"),
            QStringLiteral("PERCENTUALE,ALIQUOTAIVA"),
            QStringLiteral("FROM PRERIGH"),
            QStringLiteral("WHERE IDFATTURA=:IDPREFATT"),
            QStringLiteral("ORDER BY NRIGA")};
}

// ":I0,:I1,..." for a list of identifiers bound one by one.
QString segnapostiTrasferimento(int n)
{
    // With n = 3 the result is ":I0,:I1,:I2". With n = 0 it is empty and would leave an invalid
    // "IN ()", so a caller must hold at least one identifier.
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral(":I%1").arg(i);
    return l.join(QLatin1Char(','));
}

// Binds the names that segnapostiTrasferimento wrote, I0 for the first identifier onwards. The
// statement must have been built for a list of the same size.
void legaListaTrasferimento(IstruzioneDocumento &q, const QList<qint64> &ids)
{
    for (int i = 0; i < ids.size(); ++i)
        q.Param(QStringLiteral("I%1").arg(i), ids[i]);
}

} // namespace

// ApriDocumento opens the new invoice, the copies are written into it through the same
// transaction, and ChiudiDocumento ends the work. From the opening on, a failure in the copies has
// to pass through AnnullaDocumento.
EsitoDocumento TDataModuleDocumenti::RiversaPreFattInFatt(const QString &idPreFatt, QString &idFattura)
{
    // Cleared before anything can fail, so the caller finds it empty after every failure. The two
    // arguments must be different strings, or this would wipe idPreFatt before it is read.
    idFattura.clear();
    const std::optional<qint64> pre = IdDocumento(idPreFatt);
    if (!pre)
        return EsitoDocumento::Errore(ErroreTestata);
    TTabXForm *tx = TabX();
    // curavel-aree: contesto (the document's rows, in the context's when no save hands its own)
    IBTransaction *tr = tx->IBTransaction1();
    // Read once, so the invoice and its internal documents carry the same date even if midnight
    // passes during the transfer.
    const QDate oggi = Oggi();
    // The new invoice, its number, the copies of header, rows and internal
    // documents are committed once, together: a workstation that stops
    // midway leaves no numbered invoice without client or rows, and a failure
    // takes everything back, its number never given.
    QString id;
    if (const EsitoDocumento aperta = ApriDocumento(TipoFattura, id, 0, oggi, QString()); !aperta)
        return aperta;
    // Relies on a successful ApriDocumento having left a valid identifier in id; the result is not
    // tested again here.
    const qint64 nuovo = *IdDocumento(id);

    // Must be moved on before each step, since the catch below returns whatever text it holds at
    // that moment.
    QString fase = ErroreTestata;
    try {
        // The source query yields the pre-invoice's row with the new invoice's ID beside it, so
        // the ON clause matches just the row ApriDocumento inserted. There is only a WHEN MATCHED
        // branch: the statement updates and never inserts. DATAFATTURA and NFATTURA are not among
        // the copied columns, so the invoice keeps its own date and number.
        QStringList merge = {QStringLiteral("MERGE INTO FATTURE A"), QStringLiteral("USING("),
                             QStringLiteral("  SELECT"),
                             QStringLiteral("    CAST(:IDFATTURA AS INTEGER) AS IDFATTURA,")};
        // Each line can end with a comma because B.ID follows the list, as the IDPREFT assignment
        // does in the update below. TIPOIVA, for example, gives "B.TIPOIVA," here and
        // "A.TIPOIVA=C.TIPOIVA," there.
        for (const QString &c : ColonneTestata)
            merge << QStringLiteral("    B.%1,").arg(c);
        merge << QStringLiteral("    B.ID") << QStringLiteral("  FROM") << QStringLiteral("    PREFATT B")
              << QStringLiteral("  WHERE") << QStringLiteral("    B.ID=:IDPREFATT") << QStringLiteral("  ) C")
              << QStringLiteral("ON A.ID=C.IDFATTURA") << QStringLiteral("  WHEN MATCHED THEN UPDATE SET");
        for (const QString &c : ColonneTestata)
            merge << QStringLiteral("    A.%1=C.%1,").arg(c);
        merge << QStringLiteral("    A.IDPREFT=C.ID");
        IstruzioneDocumento testata(tx->IBDatabase1(), tr, merge);
        testata.Param(QStringLiteral("IDFATTURA"), nuovo);
        testata.Param(QStringLiteral("IDPREFATT"), *pre);
        testata.Esegui();

        fase = ErroreTesto;
        IstruzioneDocumento righe(tx->IBDatabase1(), tr, copiaRighe());
        righe.Param(QStringLiteral("IDFATTURA"), nuovo);
        righe.Param(QStringLiteral("IDPREFATT"), *pre);
        righe.Esegui();

        // the internal documents follow the new invoice's number and date
        fase = ErroreTestateInterne;
        // Read through tr because the new invoice is not committed yet and another transaction
        // would not see its number.
        IstruzioneDocumento numero(
            tx->IBDatabase1(), tr,
            {QStringLiteral("SELECT NFATTURA"), QStringLiteral("FROM FATTURE"), QStringLiteral("WHERE ID=:ID")});
        numero.Param(QStringLiteral("ID"), nuovo);
        numero.Apri();
        const QString numeroNuovo =
            numero.q.Eof() ? QString() : numero.q.FieldByName(QStringLiteral("NFATTURA")).AsString();
        numero.q.Close();
        // The internal pre-invoices are looked up by the date and number of the pre-invoice, not
        // by those of the new invoice. If its header is not found the list stays empty and the
        // loop below does nothing. A null date is handed on as a null value.
        IstruzioneDocumento origine(tx->IBDatabase1(), tr,
                                    {QStringLiteral("SELECT DATAFATTURA,NFATTURA"), QStringLiteral("FROM PREFATT"),
                                     QStringLiteral("WHERE ID=:ID")});
        origine.Param(QStringLiteral("ID"), *pre);
        origine.Apri();
        QList<qint64> interne;
        if (!origine.q.Eof()) {
            const IBField data = origine.q.FieldByName(QStringLiteral("DATAFATTURA"));
            // curavel-aree: contesto (the document's rows, in the context's when no save hands its own)
            interne = IdFattureInterne(TabX()->IBTransaction1(), TipoPreFattura,
                                       data.IsNull() ? QVariant() : QVariant(data.AsDate()),
                                       origine.q.FieldByName(QStringLiteral("NFATTURA")).AsString());
        }
        origine.q.Close();

        // Here too the columns pair by position, so the alias NDOCUMENTO has no effect, and
        // ColonneTestata is joined in the same order on both sides. In the SELECT, ID is the
        // pre-invoice's own key and goes into IDPREFT. VARCHAR(12) leaves seven characters for the
        // invoice number once "INT" and a two-digit ordinal are added.
        QStringList inserisci = {QStringLiteral("INSERT INTO FATTURE (ID,DATAFATTURA,NFATTURA,") +
                                     ColonneTestata.join(QLatin1Char(',')) + QStringLiteral(",IDPREFT,OP1)"),
                                 QStringLiteral("SELECT CAST(:ID AS INTEGER) AS ID,"),
                                 QStringLiteral("CAST(:DATAFATTURA AS DATE) AS DATAFATTURA,"),
                                 QStringLiteral("CAST(:NFATTURA AS VARCHAR(12)) AS NDOCUMENTO,"),
                                 ColonneTestata.join(QLatin1Char(',')) + QStringLiteral(",ID AS IDPREFT,"),
                                 QStringLiteral("CAST(:OP1 AS INTEGER) AS OP1"),
                                 QStringLiteral("FROM PREFATT"),
                                 QStringLiteral("WHERE ID=:IDPREFATT")};
        // Both statements are built once and run again for each internal document, with every
        // parameter bound anew in each round.
        IstruzioneDocumento testataInterna(tx->IBDatabase1(), tr, inserisci);
        IstruzioneDocumento righeInterna(tx->IBDatabase1(), tr, copiaRighe());
        const int utente = tx->GetNumUser();
        for (qsizetype i = 0; i < interne.size(); ++i) {
            // Set again in each round, because the previous one left the text of the rows' step
            // here.
            fase = ErroreTestateInterne;
            // The identifier is drawn before the insert because both the header and its rows need
            // it. Generators stand outside transactions, so a transfer taken back leaves a gap in
            // the identifiers.
            const std::optional<qint64> idInterna =
                IdDocumento(tx->ValoreGeneratore(QString::fromLatin1(Descrittore(TipoFattura)->generatoreId)));
            // Thrown rather than returned: a return from here would skip AnnullaDocumento and
            // leave the new document open.
            if (!idInterna)
                throw IBError(QStringLiteral("Identificativo non valido"), 0, {});
            // Counts from one and fills with zeros: the first internal document of invoice "45"
            // becomes "45INT01", the twelfth "45INT12".
            const QString ordinale =
                AllineaDestra(QString::number(i + 1), 2).replace(QLatin1Char(' '), QLatin1Char('0'));
            testataInterna.Param(QStringLiteral("ID"), *idInterna);
            testataInterna.Param(QStringLiteral("DATAFATTURA"), oggi);
            testataInterna.Param(QStringLiteral("NFATTURA"), numeroNuovo + QStringLiteral("INT") + ordinale);
            testataInterna.Param(QStringLiteral("OP1"), utente);
            testataInterna.Param(QStringLiteral("IDPREFATT"), interne[i]);
            testataInterna.Esegui();

            fase = ErroreTestoInterne;
            righeInterna.Param(QStringLiteral("IDFATTURA"), *idInterna);
            righeInterna.Param(QStringLiteral("IDPREFATT"), interne[i]);
            righeInterna.Esegui();
        }
        passo(DopoCopia);
    } catch (const std::exception &e) {
        // The undo comes before the failure is sorted, so it is done whether the exception goes on
        // to the caller or becomes a message.
        AnnullaDocumento();
        if (ServerNonRaggiungibile(e))
            throw; // the window's command wrapper says it
        return EsitoDocumento::Errore(fase);
    }
    if (const EsitoDocumento chiusa = ChiudiDocumento(false); !chiusa)
        return chiusa;
    // Given out only after the close has succeeded, so the caller never receives the identifier of
    // an invoice that was not kept.
    idFattura = id;
    return true;
}

// Gathers the identifiers of the pre-invoice and its internal documents, then deletes their rows
// and their headers with the same list, under one write guard.
EsitoDocumento TDataModuleDocumenti::EliminaPreFatt(const QString &idPreFatt)
{
    const std::optional<qint64> pre = IdDocumento(idPreFatt);
    if (!pre)
        return EsitoDocumento::Errore(ErroreEliminaTesto);
    TTabXForm *tx = TabX();
    // curavel-aree: contesto (the document's rows, in the context's when no save hands its own)
    IBTransaction *tr = tx->IBTransaction1();
    // Starting with the pre-invoice itself keeps both IN lists from being empty, even when it has
    // no internal documents or its header is already gone.
    QList<qint64> ids = {*pre};
    // rows and headers together, or neither; a lost server is the command's to say
    bool righeTolte = false;
    try {
        GuardiaScrittura g(tr);
        // This read must come before the deletes: the internal documents are found through the
        // date and number in the header, which is about to go.
        IstruzioneDocumento origine(tx->IBDatabase1(), tr,
                                    {QStringLiteral("SELECT DATAFATTURA,NFATTURA"), QStringLiteral("FROM PREFATT"),
                                     QStringLiteral("WHERE ID=:ID")});
        origine.Param(QStringLiteral("ID"), *pre);
        origine.Apri();
        if (!origine.q.Eof()) {
            const IBField data = origine.q.FieldByName(QStringLiteral("DATAFATTURA"));
            ids << IdFattureInterne(tr, TipoPreFattura, data.IsNull() ? QVariant() : QVariant(data.AsDate()),
                                    origine.q.FieldByName(QStringLiteral("NFATTURA")).AsString());
        }
        origine.q.Close();
        // For pre-invoice 7 with internal documents 8 and 9 the condition is "IDFATTURA IN
        // (:I0,:I1,:I2)", bound to 7, 8 and 9. Rows go before headers, so no row is left naming a
        // deleted header.
        IstruzioneDocumento righe(
            tx->IBDatabase1(), tr,
            {QStringLiteral("DELETE FROM PRERIGH"),
             QStringLiteral("WHERE IDFATTURA IN (%1)").arg(segnapostiTrasferimento(int(ids.size())))});
        legaListaTrasferimento(righe, ids);
        righe.Esegui();
        // Tells the catches which text to return. A failure in the reads or in the rows' delete
        // gives the rows' text; one in the headers' delete or in the confirmation gives the
        // header's.
        righeTolte = true;
        IstruzioneDocumento testate(tx->IBDatabase1(), tr,
                                    {QStringLiteral("DELETE FROM PREFATT"),
                                     QStringLiteral("WHERE ID IN (%1)").arg(segnapostiTrasferimento(int(ids.size())))});
        legaListaTrasferimento(testate, ids);
        testate.Esegui();
        // Reached only when both deletes have run; an exception leaves the block with the guard
        // unconfirmed.
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw;
        return EsitoDocumento::Errore(righeTolte ? ErroreEliminaTestata : ErroreEliminaTesto);
    } catch (const std::exception &) {
        return EsitoDocumento::Errore(righeTolte ? ErroreEliminaTestata : ErroreEliminaTesto);
    }
    return true;
}

// An empty idPiano is the answer for a client without such a plan. A database failure is not
// caught here and reaches the caller, with idPiano already cleared.
void TDataModuleDocumenti::TrovaPrimoPianoTerapiaChiuso(const QString &codiceCliente, QString &idPiano)
{
    idPiano.clear();
    LetturaIsolata lettura(TabX()->IBDatabase1());
    IBQuery &q = lettura.Query();
    // If plans 5 and 8 both have STATUS 2 and an invoice has PIANOTERAPIE 5, only plan 8
    // qualifies. NOT EXISTS is not disturbed by invoices whose PIANOTERAPIE is null, whereas NOT
    // IN would then match nothing.
    q.SQL = {QStringLiteral("SELECT FIRST 1"),
             QStringLiteral("   A.ID"),
             QStringLiteral("FROM"),
             QStringLiteral("   TERAPIE A"),
             QStringLiteral("WHERE"),
             QStringLiteral("   (A.CLIENTE=CAST(:CLIENTE AS VARCHAR(255)))"),
             QStringLiteral("   AND(A.STATUS=2)"),
             QStringLiteral("   AND("),
             QStringLiteral("      NOT EXISTS("),
             QStringLiteral("         SELECT"),
             QStringLiteral("            *"),
             QStringLiteral("         FROM"),
             QStringLiteral("            FATTURE A1"),
             QStringLiteral("         WHERE"),
             QStringLiteral("            A1.PIANOTERAPIE=A.ID"),
             QStringLiteral("      )"),
             QStringLiteral("   )")};
    q.SetParam(QStringLiteral("CLIENTE"), codiceCliente);
    q.Open();
    if (!q.Eof())
        idPiano = q.FieldByName(QStringLiteral("ID")).AsString();
    q.Close();
}

} // namespace curavel
