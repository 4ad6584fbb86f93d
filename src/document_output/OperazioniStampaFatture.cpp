/*
 * Serves the output of one document: look-ups on its header, the mark that it was printed, the
 * register entry of its PDF copy, and the two print tables, one row per page in the first and one
 * per printed line in the second. CreaTabelleStampaFatture makes the pair, then
 * PopolaStampaNormale or PopolaStampaBasic fills it, and the layout chosen at creation must be the
 * one filled. The normal fill counts the rows first and derives its pages; the basic one learns
 * its page count only by laying the lines out, so it writes the header pages last. Look-ups and
 * fills run in the caller's transaction, while the printed mark and the PDF entry each use one of
 * their own.
 */
#include "document_output/OperazioniStampaFatture.h"

#include <QDateTime>

#include <utility>
#include <vector>

#include "document_data/ScrittureDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "document_output/DataModuleTesti.h"
#include "foundation/TabelleStampa.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

// Gives nullopt only when no header has this id, so a caller can tell a missing document from one
// whose VAT type is 0.
std::optional<int> TipoIvaDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT TIPOIVA"), "FROM " + d.Testata(), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return q.Fields(0).AsInteger();
}

// The address comes from the client's record through CODICECLIENTE, not from the document. The
// LEFT JOIN still returns a row when the client is missing; a missing document gives an empty
// string.
QString EmailClienteDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT B.EMAIL"), "FROM " + d.Testata() + " A LEFT JOIN CLIENTI B ON",
             QStringLiteral("(A.CODICECLIENTE=B.CODICE)"), QStringLiteral("WHERE (A.ID=:ID)")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

// Runs in its own transaction, apart from whatever the caller has open. The guard is declared
// after the transaction, so it is destroyed first, while the transaction still exists.
void SegnaDocumentoStampato(IBDatabase *db, const DescrittoreDocumento &d, qint64 id)
{
    TransazionePropria tr(nullptr, db);
    // With NoWait a row locked by another workstation makes the update fail at once instead of
    // holding up the print; that failure reaches the caller as an exception.
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    SegnaStampato(&tr, d, id);
    g.Conferma();
}

// A missing document gives a default DataENumero, so the caller has to look at the values
// themselves to notice it. The number is trimmed of surrounding blanks.
DataENumero DataENumeroDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA"), "FROM " + d.Testata(), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    if (q.Eof())
        return {};
    return {q.Fields(0).AsDate(), q.Fields(1).AsString().trimmed()};
}

// Keeps one DOCESTERNI row per folder and file name: a first copy inserts it, a later copy under
// the same name only refreshes time and operator. The link to the document is then added if
// absent. Both steps share one transaction, and Conferma is reached only when every statement has
// succeeded.
void RegistraCopiaPDF(IBDatabase *db, const CopiaPDF &c, int operatore, const std::function<qint64()> &nuovoId)
{
    TransazionePropria tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    // The file is recognised by partial folder and name alone; the base path is not part of the
    // match and is stored only on the first insert.
    q.SQL = {QStringLiteral("SELECT ID FROM DOCESTERNI"),
             QStringLiteral("WHERE PERCORSOPARZIALE=:CARTELLA AND NOMEFILE=:NOME")};
    q.SetParam(QStringLiteral("CARTELLA"), c.cartella);
    q.SetParam(QStringLiteral("NOME"), c.nome);
    q.Open();
    const bool esiste = !q.Eof();
    // Read before the query is closed, because the same query object is reused for the statements
    // below.
    qint64 id = esiste ? q.Fields(0).AsInt64() : 0;
    q.Close();
    const QDateTime adesso = QDateTime::currentDateTime();
    if (!esiste) {
        // Called only for a new file, so refreshing an existing entry does not ask for an id.
        id = nuovoId();
        q.SQL = {QStringLiteral("INSERT INTO DOCESTERNI(ID,PERCORSOBASE,"),
                 QStringLiteral("PERCORSOPARZIALE,NOMEFILE,DATAORAINSERIMENTO,"),
                 QStringLiteral("OPERATOREINSERIMENTO,TIPO) VALUES("),
                 QStringLiteral(":ID,:BASE,:CARTELLA,:NOME,:ADESSO,:UTENTE,2)")};
        q.SetParam(QStringLiteral("ID"), id);
        q.SetParam(QStringLiteral("BASE"), c.base);
        q.SetParam(QStringLiteral("CARTELLA"), c.cartella);
        q.SetParam(QStringLiteral("NOME"), c.nome);
        q.SetParam(QStringLiteral("ADESSO"), adesso);
        q.SetParam(QStringLiteral("UTENTE"), operatore);
        q.ExecSQL();
    } else {
        // The insertion time, the operator who inserted and the paths stay as first written; only
        // the update pair changes.
        q.SQL = {QStringLiteral("UPDATE DOCESTERNI SET"), QStringLiteral("DATAORAULTIMOAGGIORNAMENTO=:ADESSO,"),
                 QStringLiteral("OPERATOREAGGIORNAMENTO=:UTENTE"), QStringLiteral("WHERE ID=:ID")};
        q.SetParam(QStringLiteral("ADESSO"), adesso);
        q.SetParam(QStringLiteral("UTENTE"), operatore);
        q.SetParam(QStringLiteral("ID"), id);
        q.ExecSQL();
    }
    // the next line number among the file's links, for a document not yet linked
    q.SQL = {QStringLiteral("INSERT INTO DOCESTERNICOLL(ID,IDDOCESTERNO,NRIGA,"),
             QStringLiteral("TIPOCOLLEGAMENTO,RIFCOLLEGAMENTO)"),
             QStringLiteral("SELECT GEN_ID(IDDOCESTERNICOLLCOUNTER,1),CAST(:FILE AS INTEGER),"),
             QStringLiteral("(SELECT COALESCE(MAX(NRIGA),0)+1 FROM DOCESTERNICOLL WHERE IDDOCESTERNO=:FILE),"),
             QStringLiteral("CAST(:TIPO AS VARCHAR(20)),CAST(:DOCUMENTO AS VARCHAR(40)) FROM RDB$DATABASE"),
             QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM DOCESTERNICOLL"),
             QStringLiteral("WHERE IDDOCESTERNO=:FILE AND RIFCOLLEGAMENTO=:DOCUMENTO)")};
    // FILE stands for the id found or created above and appears in the select list, the line count
    // and the NOT EXISTS test. With links 1 to 3 on the file the new one gets 4, and the first
    // gets 1 through COALESCE. The CASTs are there because Firebird cannot infer the type of a
    // bare parameter in a select list. RDB$DATABASE has a single row, so one link at most is
    // inserted, and none when the pair is already linked.
    q.SetParam(QStringLiteral("FILE"), id);
    q.SetParam(QStringLiteral("TIPO"), c.tipoCollegamento);
    q.SetParam(QStringLiteral("DOCUMENTO"), c.documento);
    q.ExecSQL();
    g.Conferma();
}

// ---------------------------------------------------------------- print tables

namespace {

// Column definitions of the normal header table. legaTestataNormale names the same columns in its
// INSERT and scriviDatiDitta fills the DITTA ones, so a column renamed or dropped here must change
// there too.
QStringList colonneTestateNormale(bool professionista)
{
    // NPAGINA is the key, hence exactly one header row per page. One column depends on the kind of
    // document: NFTPROF for a professional's invoice, PAGAMENTO for the others. The INSERT makes
    // the same choice, and a table created with the other flag would lack the column it names.
    return {QStringLiteral("NPAGINA SMALLINT NOT NULL PRIMARY KEY"),
            QStringLiteral("FLAG1 DECIMAL(15,2)"),
            QStringLiteral("FLAG2 SMALLINT"),
            QStringLiteral("TOTALEFATTURA DECIMAL(15,2)"),
            professionista ? QStringLiteral("NFTPROF VARCHAR(12)") : QStringLiteral("PAGAMENTO SMALLINT"),
            QStringLiteral("DATAFATTURA DATE"),
            QStringLiteral("NFATTURA VARCHAR(12)"),
            QStringLiteral("TIPOIVA SMALLINT"),
            QStringLiteral("IMPONIBILE1 DECIMAL(15,2)"),
            QStringLiteral("ALIQUOTA1 DECIMAL(15,2)"),
            QStringLiteral("IMPOSTA1 DECIMAL(15,2)"),
            QStringLiteral("IMPONIBILE2 DECIMAL(15,2)"),
            QStringLiteral("ALIQUOTA2 DECIMAL(15,2)"),
            QStringLiteral("IMPOSTA2 DECIMAL(15,2)"),
            QStringLiteral("IMPONIBILE3 DECIMAL(15,2)"),
            QStringLiteral("ALIQUOTA3 DECIMAL(15,2)"),
            QStringLiteral("IMPOSTA3 DECIMAL(15,2)"),
            QStringLiteral("TOTALEIMPORTI DECIMAL(15,2)"),
            QStringLiteral("PERCIVA DECIMAL(15,2)"),
            QStringLiteral("IMPORTOIVA DECIMAL(15,2)"),
            QStringLiteral("RAGSOCCLIENTE VARCHAR(64)"),
            QStringLiteral("INDIRIZZO VARCHAR(32)"),
            QStringLiteral("CITTA VARCHAR(78)"),
            QStringLiteral("CFPI VARCHAR(28)"),
            QStringLiteral("DATANASCITA DATE"),
            QStringLiteral("LUOGONASCITA VARCHAR(32)"),
            QStringLiteral("CITTARESIDENZA VARCHAR(32)"),
            QStringLiteral("TITOLO VARCHAR(5)"),
            QStringLiteral("RAGSOC VARCHAR(64)"),
            QStringLiteral("SPECIALITA VARCHAR(70)"),
            QStringLiteral("INDIRIZZOPROF VARCHAR(32)"),
            QStringLiteral("CITTAPROF VARCHAR(32)"),
            QStringLiteral("CF VARCHAR(16)"),
            QStringLiteral("PI VARCHAR(11)"),
            QStringLiteral("TITOLO1 VARCHAR(64)"),
            QStringLiteral("DATIDITTA VARCHAR(2)"),
            QStringLiteral("RAGSOCDITTA VARCHAR(64)"),
            QStringLiteral("INDIRIZZODITTA VARCHAR(32)"),
            QStringLiteral("CAPDITTA VARCHAR(5)"),
            QStringLiteral("CITTADITTA VARCHAR(32)"),
            QStringLiteral("PROVINCIADITTA VARCHAR(2)"),
            QStringLiteral("PIDITTA VARCHAR(11)"),
            QStringLiteral("BOLLOVIRTUALE SMALLINT"),
            QStringLiteral("TIPODOCUMENTO VARCHAR(12)"),
            QStringLiteral("INIBIZIONEBOLLO SMALLINT")};
}

// The last entry is a table constraint, not a column; creazioneTabella treats both alike. The key
// on page and line means the line number may restart on a new page but not repeat within one.
const QStringList ColonneRigheNormale = {
    QStringLiteral("NPAGINA INTEGER NOT NULL"),      QStringLiteral("NRIGA SMALLINT NOT NULL"),
    QStringLiteral("QUANTITA DECIMAL(15,2)"),        QStringLiteral("DESCRIZIONE VARCHAR(50)"),
    QStringLiteral("PREZZOUNITARIO DECIMAL(15,2)"),  QStringLiteral("IMPORTO DECIMAL(15,2)"),
    QStringLiteral("CODICEPRESTAZIONE VARCHAR(10)"), QStringLiteral("PERCENTUALE DECIMAL(15,2)"),
    QStringLiteral("ALIQUOTAIVA DECIMAL(15,2)"),     QStringLiteral("PRIMARY KEY (NPAGINA,NRIGA)")};

// TOTURGENTE and TIPOPAGINA are not read from the document: PopolaStampaBasic works them out while
// laying out the lines.
const QStringList ColonneTestateBasic = {
    QStringLiteral("NPAGINA SMALLINT NOT NULL PRIMARY KEY"), QStringLiteral("DATAFATTURA DATE"),
    QStringLiteral("NFATTURA VARCHAR(12)"), QStringLiteral("RAGSOC VARCHAR(64)"),
    QStringLiteral("INDIRIZZO VARCHAR(32)"), QStringLiteral("CAP VARCHAR(6)"), QStringLiteral("CITTA VARCHAR(32)"),
    QStringLiteral("PROVINCIA VARCHAR(4)"), QStringLiteral("TOTALEFATTURA DECIMAL(15,2)"),
    QStringLiteral("DURATAPIANO INTEGER"), QStringLiteral("PERIODCONTROLLI INTEGER"),
    QStringLiteral("TOTURGENTE DECIMAL(15,2)"), QStringLiteral("TIPOPAGINA INTEGER"),
    // the closing page's services and stamp, which make up the total
    QStringLiteral("TOTALEIMPORTI DECIMAL(15,2)"), QStringLiteral("FLAG1 DECIMAL(15,2)")};

// TIPORIGA tells the kinds of line apart, since headings, services and totals share this table.
// The descriptions hold 50 characters, which is why righeBasic cuts the group's text to that
// length.
const QStringList ColonneRigheBasic = {
    QStringLiteral("NPAGINA INTEGER NOT NULL"),   QStringLiteral("NRIGA SMALLINT NOT NULL"),
    QStringLiteral("QUANTITA DECIMAL(15,2)"),     QStringLiteral("DESCRIZIONE VARCHAR(50)"),
    QStringLiteral("IMPORTO DECIMAL(15,2)"),      QStringLiteral("DENTE VARCHAR(3)"),
    QStringLiteral("URGENTE SMALLINT"),           QStringLiteral("TIPORIGA SMALLINT"),
    QStringLiteral("PRIMARY KEY (NPAGINA,NRIGA)")};

// Puts each definition on an SQL line of its own, with a comma after all but the last. For table T
// with columns A and B the lines are "CREATE TABLE T (", "A,", "B" and ")".
QStringList creazioneTabella(const QString &tabella, const QStringList &colonne)
{
    QStringList sql{"CREATE TABLE " + tabella + " ("};
    for (int i = 0; i < colonne.size(); ++i)
        sql << colonne[i] + (i + 1 < colonne.size() ? QStringLiteral(",") : QString());
    sql << QStringLiteral(")");
    return sql;
}

// These converters share one signature so that lega can take any of those returning a QVariant as
// its function pointer.
QVariant comeTesto(const IBField &f) { return TestoONull(f.AsString()); }
// a stored text going on paper: its apostrophes back
QVariant comeTestoStampato(const IBField &f) { return TestoONull(AcutoInApostrofo(f.AsString())); }
// A null amount stays null, so the print can leave it blank instead of showing a zero. Importo is
// not a type QVariant knows by itself, hence fromValue.
QVariant comeImporto(const IBField &f) { return f.IsNull() ? QVariant() : QVariant::fromValue(f.AsImporto()); }
QVariant comeData(const IBField &f) { return f.IsNull() ? QVariant() : QVariant(f.AsDate()); }
QVariant comeIntero(const IBField &f) { return f.IsNull() ? QVariant() : QVariant(f.AsInteger()); }
// Flags are normalised: only a stored 1 counts, while null or any other value becomes 0, so these
// columns are never null in the print tables.
int unoOZero(const IBField &f) { return !f.IsNull() && f.AsInteger() == 1 ? 1 : 0; }

// Binds the listed columns of the query's current row to the parameters of the same names.
void lega(IBQuery &scrivi, const IBQuery &leggi, const QStringList &nomi, QVariant (*valore)(const IBField &))
{
    // The name serves both as column of the read query and as parameter of the written one, so a
    // column reaches this loop only if the SELECT gives it the print table's name, by alias where
    // needed.
    for (const QString &n : nomi)
        scrivi.SetParam(n, valore(leggi.FieldByName(n)));
}

// The document with its client and professional, as the normal layout's header prints them.
QStringList letturaTestataNormale(bool prof, const QString &testata)
{
    // Client and professional share column names, so aliases keep them apart: RAGSOC is the
    // professional's and RAGSOCCLIENTE the client's, while CF and PI are the client's and CFPROF
    // and PIPROF the professional's. The client's CITTA is read twice, once for the address line
    // and once as CITTARESIDENZA. The LEFT JOINs keep the document when either record is missing.
    return {QStringLiteral("SELECT A.FLAG1,A.FLAG2,A.TOTALEFATTURA,"),
            prof ? QStringLiteral("A.NFTPROF,") : QStringLiteral("A.PAGAMENTO,"),
            QStringLiteral("A.DATAFATTURA,A.NFATTURA,A.TIPOIVA,A.IMPONIBILE1,A.ALIQUOTA1,"),
            QStringLiteral("A.IMPOSTA1,A.IMPONIBILE2,A.ALIQUOTA2,A.IMPOSTA2,A.IMPONIBILE3,"),
            QStringLiteral("A.ALIQUOTA3,A.IMPOSTA3,A.TOTALEIMPORTI,A.PERCIVA,A.IMPORTOIVA,"),
            QStringLiteral("B.RAGSOC AS RAGSOCCLIENTE,B.INDIRIZZO,B.CAP,B.CITTA,"),
            QStringLiteral("B.PROVINCIA,B.CF,B.PI,B.DATANASCITA,B.LUOGONASCITA,"),
            QStringLiteral("B.CITTA AS CITTARESIDENZA,C.TITOLO,C.RAGSOC,C.SPECIALITA,"),
            QStringLiteral("C.INDIRIZZO AS INDIRIZZOPROF,C.CITTA AS CITTAPROF,"),
            QStringLiteral("C.CF AS CFPROF,C.PI AS PIPROF,"),
            QStringLiteral("C.NOTE,A.BOLLOVIRTUALE"),
            QStringLiteral(",A.INIBIZIONEBOLLO"),
            "FROM " + testata + " A LEFT JOIN CLIENTI B ON",
            QStringLiteral("(A.CODICECLIENTE=B.CODICE)"),
            QStringLiteral("LEFT JOIN PROFESS C ON"),
            QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE)"),
            QStringLiteral("WHERE A.ID=:ID")};
}

// The INSERT of a header page, every column but the page bound from the document read.
void legaTestataNormale(IBQuery &scrivi, const IBQuery &leggi, bool prof, const QString &tabellaTestate,
                        const char *tipoDocumento)
{
    // The list of columns is built once and also yields the parameters, so the two halves of the
    // INSERT cannot fall out of step. Each name added here needs a value bound below.
    QStringList colonne{QStringLiteral("NPAGINA"), QStringLiteral("FLAG1"), QStringLiteral("FLAG2"),
                        QStringLiteral("TOTALEFATTURA"),
                        prof ? QStringLiteral("NFTPROF") : QStringLiteral("PAGAMENTO")};
    const QStringList importi{
        QStringLiteral("TOTALEFATTURA"), QStringLiteral("IMPONIBILE1"),   QStringLiteral("ALIQUOTA1"),
        QStringLiteral("IMPOSTA1"),      QStringLiteral("IMPONIBILE2"),   QStringLiteral("ALIQUOTA2"),
        QStringLiteral("IMPOSTA2"),      QStringLiteral("IMPONIBILE3"),   QStringLiteral("ALIQUOTA3"),
        QStringLiteral("IMPOSTA3"),      QStringLiteral("TOTALEIMPORTI"), QStringLiteral("PERCIVA"),
        QStringLiteral("IMPORTOIVA")};
    const QStringList testi{QStringLiteral("NFATTURA"),       QStringLiteral("RAGSOCCLIENTE"),
                            QStringLiteral("INDIRIZZO"),      QStringLiteral("LUOGONASCITA"),
                            QStringLiteral("CITTARESIDENZA"), QStringLiteral("TITOLO"),
                            QStringLiteral("RAGSOC"),         QStringLiteral("SPECIALITA"),
                            QStringLiteral("INDIRIZZOPROF"),  QStringLiteral("CITTAPROF")};
    colonne << QStringLiteral("DATAFATTURA") << QStringLiteral("NFATTURA") << QStringLiteral("TIPOIVA");
    // Skips the first amount, TOTALEFATTURA, which is already in the list; repeated, it would name
    // the same column twice and the INSERT would be refused.
    colonne << importi.mid(1);
    colonne << QStringLiteral("RAGSOCCLIENTE") << QStringLiteral("INDIRIZZO") << QStringLiteral("CITTA")
            << QStringLiteral("CFPI") << QStringLiteral("DATANASCITA") << QStringLiteral("LUOGONASCITA")
            << QStringLiteral("CITTARESIDENZA") << QStringLiteral("TITOLO") << QStringLiteral("RAGSOC")
            << QStringLiteral("SPECIALITA") << QStringLiteral("INDIRIZZOPROF") << QStringLiteral("CITTAPROF")
            << QStringLiteral("CF") << QStringLiteral("PI") << QStringLiteral("TITOLO1")
            << QStringLiteral("BOLLOVIRTUALE") << QStringLiteral("TIPODOCUMENTO") << QStringLiteral("INIBIZIONEBOLLO");
    QStringList parametri;
    for (const QString &c : colonne)
        parametri << ":" + c;
    // curavel-aree: nome (the user's print tables, named with the user's code)
    scrivi.SQL = {"INSERT INTO " + tabellaTestate + " (" + colonne.join(',') + ")",
                  "VALUES(" + parametri.join(',') + ")"};
    // A null stamp amount is written as zero, unlike the other amounts, which keep their null
    // through comeImporto.
    const IBField flag1 = leggi.FieldByName(QStringLiteral("FLAG1"));
    scrivi.SetParam(QStringLiteral("FLAG1"), flag1.IsNull() ? Importo() : flag1.AsImporto());
    scrivi.SetParam(QStringLiteral("FLAG2"), leggi.FieldByName(QStringLiteral("FLAG2")).AsInteger());
    if (prof)
        scrivi.SetParam(QStringLiteral("NFTPROF"), comeTesto(leggi.FieldByName(QStringLiteral("NFTPROF"))));
    else
        scrivi.SetParam(QStringLiteral("PAGAMENTO"), leggi.FieldByName(QStringLiteral("PAGAMENTO")).AsInteger());
    scrivi.SetParam(QStringLiteral("TIPOIVA"), leggi.FieldByName(QStringLiteral("TIPOIVA")).AsInteger());
    lega(scrivi, leggi, importi, comeImporto);
    lega(scrivi, leggi, testi, comeTestoStampato);
    lega(scrivi, leggi, {QStringLiteral("DATAFATTURA"), QStringLiteral("DATANASCITA")}, comeData);
    const QString cap = leggi.FieldByName(QStringLiteral("CAP")).AsString();
    const QString citta = leggi.FieldByName(QStringLiteral("CITTA")).AsString();
    const QString provincia = leggi.FieldByName(QStringLiteral("PROVINCIA")).AsString();
    // Builds one address line from three fields: 00100, Roma and RM give "00100 Roma (RM)". Town
    // and province bring their own separators, so an empty one leaves no stray blank or brackets.
    QString riga = cap;
    if (!citta.isEmpty())
        riga += " " + citta;
    if (!provincia.isEmpty())
        riga += " (" + provincia + ")";
    scrivi.SetParam(QStringLiteral("CITTA"), TestoONull(AcutoInApostrofo(riga)));
    const QString cf = leggi.FieldByName(QStringLiteral("CF")).AsString();
    const QString pi = leggi.FieldByName(QStringLiteral("PI")).AsString();
    // With both codes present they are joined by a backslash; otherwise the sum is simply the one
    // that exists, or empty. The column's 28 characters are a 16-character fiscal code, the
    // separator and an 11-digit VAT number.
    scrivi.SetParam(QStringLiteral("CFPI"), TestoONull(!cf.isEmpty() && !pi.isEmpty() ? cf + "\\" + pi : cf + pi));
    // The print table's CF and PI belong to the professional, whereas the client's codes are
    // together in CFPI; the aliases of the SELECT prevent mixing them up.
    scrivi.SetParam(QStringLiteral("CF"), comeTesto(leggi.FieldByName(QStringLiteral("CFPROF"))));
    scrivi.SetParam(QStringLiteral("PI"), comeTesto(leggi.FieldByName(QStringLiteral("PIPROF"))));
    QString titolo1;
    TDataModuleTesti::EstraiDatoDalleNote(leggi.FieldByName(QStringLiteral("NOTE")).AsString(),
                                          QStringLiteral("TITOLO1:"), titolo1);
    // Taken from the professional's notes, after the "TITOLO1:" label. It is cut to the 64
    // characters of the column, because Firebird refuses a longer text instead of shortening it.
    scrivi.SetParam(QStringLiteral("TITOLO1"), TestoONull(AcutoInApostrofo(titolo1).left(64)));
    scrivi.SetParam(QStringLiteral("BOLLOVIRTUALE"), unoOZero(leggi.FieldByName(QStringLiteral("BOLLOVIRTUALE"))));
    scrivi.SetParam(QStringLiteral("INIBIZIONEBOLLO"), unoOZero(leggi.FieldByName(QStringLiteral("INIBIZIONEBOLLO"))));
    scrivi.SetParam(QStringLiteral("TIPODOCUMENTO"), QString::fromLatin1(tipoDocumento));
}

// The firm's data, on every page of the header.
void scriviDatiDitta(IBQuery &scrivi, const QString &tabellaTestate, const DatiDittaStampa &ditta)
{
    // curavel-aree: nome (the user's print tables, named with the user's code)
    scrivi.SQL = {"UPDATE " + tabellaTestate + " SET",
                  QStringLiteral("DATIDITTA=:DATIDITTA,"),
                  QStringLiteral("RAGSOCDITTA=:RAGSOCDITTA,"),
                  QStringLiteral("INDIRIZZODITTA=:INDIRIZZODITTA,"),
                  QStringLiteral("CAPDITTA=:CAPDITTA,"),
                  QStringLiteral("CITTADITTA=:CITTADITTA,"),
                  QStringLiteral("PROVINCIADITTA=:PROVINCIADITTA,"),
                  QStringLiteral("PIDITTA=:PIDITTA")};
    // The UPDATE has no WHERE, so it reaches every header row present at that moment; it must
    // therefore run after all the pages have been inserted.
    scrivi.SetParam(QStringLiteral("DATIDITTA"), ditta.stampati ? QStringLiteral("Si") : QStringLiteral("No"));
    // The pairs hold the addresses of the fields in ditta, so no text is copied to build the list.
    // Each literal decays to a plain pointer, which gives names of different lengths one common
    // pair type.
    for (const auto &[colonna, valore] :
         {std::pair{"RAGSOCDITTA", &ditta.ragioneSociale}, std::pair{"INDIRIZZODITTA", &ditta.indirizzo},
          std::pair{"CAPDITTA", &ditta.cap}, std::pair{"CITTADITTA", &ditta.citta},
          std::pair{"PROVINCIADITTA", &ditta.provincia}, std::pair{"PIDITTA", &ditta.partitaIva}})
        scrivi.SetParam(QString::fromLatin1(colonna), TestoONull(*valore));
    scrivi.ExecSQL();
}

// The rows r to a page, then the padding lines of the last page.
void scriviRigheNormale(IBQuery &leggi, IBQuery &scrivi, const QString &righe, const QString &tabellaRighe,
                        const QVariant &idValore, int r, int padding)
{
    // The order by NRIGA is the printed order. The document's own NRIGA is not carried over: lines
    // are renumbered from 1 on every page.
    leggi.SQL = {QStringLiteral("SELECT NRIGA,QUANTITA,DESCRIZIONE,PREZZOUNITARIO,IMPORTO,"),
                 QStringLiteral("CODICEPRESTAZIONE,PERCENTUALE,ALIQUOTAIVA"), "FROM " + righe,
                 QStringLiteral("WHERE IDFATTURA=:ID"), QStringLiteral("ORDER BY NRIGA")};
    leggi.SetParam(QStringLiteral("ID"), idValore);
    leggi.Open();
    // curavel-aree: nome (the user's print tables, named with the user's code)
    scrivi.SQL = {
        "INSERT INTO " + tabellaRighe +
            " (NPAGINA,NRIGA,QUANTITA,DESCRIZIONE,PREZZOUNITARIO,IMPORTO,CODICEPRESTAZIONE,PERCENTUALE,ALIQUOTAIVA)",
        QStringLiteral("VALUES(:NPAGINA,:NRIGA,:QUANTITA,:DESCRIZIONE,:PREZZOUNITARIO,:IMPORTO,"
                       ":CODICEPRESTAZIONE,:PERCENTUALE,:ALIQUOTAIVA)")};
    const QStringList numeri{QStringLiteral("QUANTITA"), QStringLiteral("PREZZOUNITARIO"), QStringLiteral("IMPORTO"),
                             QStringLiteral("PERCENTUALE"), QStringLiteral("ALIQUOTAIVA")};
    int pagina = 1, linea = 1;
    for (; !leggi.Eof(); leggi.Next()) {
        // The page turns only when there is another row to place. With r = 10 and 20 rows the loop
        // ends on page 2 with linea at 11 and opens no third page, which agrees with the page
        // count of PopolaStampaNormale.
        if (linea > r) {
            ++pagina;
            linea = 1;
        }
        scrivi.SetParam(QStringLiteral("NPAGINA"), pagina);
        scrivi.SetParam(QStringLiteral("NRIGA"), linea);
        lega(scrivi, leggi, numeri, comeImporto);
        const QString descrizione = leggi.FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
        // An empty description becomes a single blank, as on the padding lines.
        scrivi.SetParam(QStringLiteral("DESCRIZIONE"),
                        descrizione.isEmpty() ? QStringLiteral(" ") : AcutoInApostrofo(descrizione));
        scrivi.SetParam(QStringLiteral("CODICEPRESTAZIONE"),
                        comeTesto(leggi.FieldByName(QStringLiteral("CODICEPRESTAZIONE"))));
        scrivi.ExecSQL();
        ++linea;
    }
    leggi.Close();

    // padding lines: page, line and one blank
    for (const QString &c : numeri)
        scrivi.SetParam(c, QVariant());
    // Parameters keep their last value between executions, so whatever the last real row left has
    // to be cleared or it would be printed again on each padding line.
    scrivi.SetParam(QStringLiteral("CODICEPRESTAZIONE"), QVariant());
    scrivi.SetParam(QStringLiteral("DESCRIZIONE"), QStringLiteral(" "));
    for (int i = 0; i < padding; ++i) {
        scrivi.SetParam(QStringLiteral("NPAGINA"), pagina);
        scrivi.SetParam(QStringLiteral("NRIGA"), linea);
        scrivi.ExecSQL();
        ++linea;
    }
}

// A row held in memory, so that the layout can look ahead to the next row's group before deciding
// on totals and separators.
struct RigaBasic {
    // Kept as QVariant so that a null in the document stays null on paper; valore holds the same
    // amount as a number for the sums.
    QVariant quantita, importo, dente;
    QString descrizione, gruppo, descrizioneGruppo;
    int urgente = 0;
    Importo valore;
};

// The pre-invoice's rows by group, as the basic print lays them out.
std::vector<RigaBasic> righeBasic(IBQuery &leggi, const QString &tabella, const QVariant &id)
{
    // The order by group first is essential: PopolaStampaBasic opens a group whenever the code
    // changes, so scattered rows of one group would give it several headings and partial totals.
    // The LEFT JOIN keeps rows whose group has no entry in GRPREST.
    leggi.SQL = {QStringLiteral("SELECT"),
                 QStringLiteral("  A.NRIGA,"),
                 QStringLiteral("  A.QUANTITA,"),
                 QStringLiteral("  A.DESCRIZIONE,"),
                 QStringLiteral("  A.IMPORTO,"),
                 QStringLiteral("  A.DENTE,"),
                 QStringLiteral("  A.URGENTE,"),
                 QStringLiteral("  A.CODICEGRUPPO,"),
                 QStringLiteral("  B.DESCRIZIONEGRUPPO"),
                 QStringLiteral("FROM"),
                 "  " + tabella + " A",
                 QStringLiteral("  LEFT JOIN GRPREST B ON"),
                 QStringLiteral("  A.CODICEGRUPPO=B.CODICEGRUPPO"),
                 QStringLiteral("WHERE"),
                 QStringLiteral("  A.IDFATTURA=:ID"),
                 QStringLiteral("ORDER BY"),
                 QStringLiteral("  A.CODICEGRUPPO,"),
                 QStringLiteral("  A.NRIGA")};
    leggi.SetParam(QStringLiteral("ID"), id);
    leggi.Open();
    std::vector<RigaBasic> righe;
    for (; !leggi.Eof(); leggi.Next()) {
        RigaBasic b;
        b.quantita = comeImporto(leggi.FieldByName(QStringLiteral("QUANTITA")));
        b.importo = comeImporto(leggi.FieldByName(QStringLiteral("IMPORTO")));
        b.valore = leggi.FieldByName(QStringLiteral("IMPORTO")).AsImporto();
        b.dente = comeTesto(leggi.FieldByName(QStringLiteral("DENTE")));
        b.descrizione = leggi.FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
        b.gruppo = leggi.FieldByName(QStringLiteral("CODICEGRUPPO")).AsString();
        // a group's description is longer than a printed line
        b.descrizioneGruppo = leggi.FieldByName(QStringLiteral("DESCRIZIONEGRUPPO")).AsString().left(50);
        b.urgente = unoOZero(leggi.FieldByName(QStringLiteral("URGENTE")));
        righe.push_back(std::move(b));
    }
    leggi.Close();
    return righe;
}

} // namespace

// Gives false, with nothing written, when the document does not exist. Otherwise it inserts the
// header pages, completes them with the firm's data and then writes the lines. r is the number of
// lines on a page and must be above zero, since the page count divides by it.
bool PopolaStampaNormale(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                         const TabelleStampa &tabelle, int r, const DatiDittaStampa &ditta)
{
    const bool prof = d.tipo == TipoFatturaProf;
    const QVariant idValore(id);
    // statements of their own, freed on return: a prepared statement would
    // keep the print tables in use and stop their drop
    IBQuery leggi(nullptr, db, tr);
    IBQuery scrivi(nullptr, db, tr);
    leggi.SQL = letturaTestataNormale(prof, d.Testata());
    leggi.SetParam(QStringLiteral("ID"), idValore);
    leggi.Open();
    if (leggi.Eof())
        return false;
    // Binds the whole header while the read query is still on its row; only after that can it be
    // closed and reused for the count.
    legaTestataNormale(scrivi, leggi, prof, tabelle.testate, d.stampa.tipoDocumento);
    leggi.Close();

    // pages: the rows laid out r to a page, the last one padded
    leggi.SQL = {"SELECT COUNT(NRIGA) AS TOT_RIGHE FROM " + d.Righe(), QStringLiteral("WHERE IDFATTURA=:ID")};
    leggi.SetParam(QStringLiteral("ID"), idValore);
    leggi.Open();
    const int n = leggi.Fields(0).AsInteger();
    leggi.Close();
    // Division rounded up: 25 rows at 10 to a page give 34 / 10 = 3 pages. No rows would give 0,
    // hence the separate case that still prints one page.
    const int pagine = n == 0 ? 1 : (n + r - 1) / r;
    // Empty lines needed to complete the last page: 10 * 3 - 25 = 5, none when the rows fill it
    // exactly, and a full page when there are no rows.
    const int padding = r * pagine - n;

    // Only the page number changes; the other parameters keep the values bound by
    // legaTestataNormale, so each page repeats the same header.
    for (int p = 1; p <= pagine; ++p) {
        scrivi.SetParam(QStringLiteral("NPAGINA"), p);
        scrivi.ExecSQL();
    }

    // Comes after the loop because it updates the rows just inserted, and because it replaces the
    // statement held by scrivi.
    scriviDatiDitta(scrivi, tabelle.testate, ditta);
    scriviRigheNormale(leggi, scrivi, d.Righe(), tabelle.righe, idValore, r, padding);
    return true;
}

// Lays the rows out by group, with a heading, the services and a total for each, and ends with a
// closing page of its own. Gives false, before writing anything, when the document does not exist.
// r is the number of lines on a page.
bool PopolaStampaBasic(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                       const TabelleStampa &tabelle, int r)
{
    const QVariant idValore(id);
    // statements of their own, freed on return: a prepared statement would
    // keep the print tables in use and stop their drop
    IBQuery leggi(nullptr, db, tr);
    IBQuery scrivi(nullptr, db, tr);
    leggi.SQL = {QStringLiteral("SELECT"),
                 QStringLiteral("  A.DATAFATTURA,"),
                 QStringLiteral("  A.NFATTURA,"),
                 QStringLiteral("  B.RAGSOC AS RAGSOC,"),
                 QStringLiteral("  B.INDIRIZZO,"),
                 QStringLiteral("  B.CAP,"),
                 QStringLiteral("  B.CITTA,"),
                 QStringLiteral("  B.PROVINCIA,"),
                 QStringLiteral("  A.TOTALEFATTURA,"),
                 QStringLiteral("  A.DURATAPIANO,"),
                 QStringLiteral("  A.PERIODCONTROLLI,"),
                 QStringLiteral("  A.TOTALEIMPORTI,"),
                 QStringLiteral("  A.FLAG1"),
                 QStringLiteral("FROM"),
                 "  " + d.Testata() + " A",
                 QStringLiteral("  LEFT JOIN CLIENTI B ON"),
                 QStringLiteral("  A.CODICECLIENTE=B.CODICE"),
                 QStringLiteral("WHERE"),
                 QStringLiteral("  A.ID=:ID")};
    leggi.SetParam(QStringLiteral("ID"), idValore);
    leggi.Open();
    if (leggi.Eof())
        return false;
    // the header's values, written on every page at the end
    QVariantMap testata;
    // The keys of the map are the parameter names of the header INSERT, so the loop that binds
    // them later needs no list of its own.
    for (const char *c : {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROVINCIA", "NFATTURA"})
        testata[QString::fromLatin1(c)] =
            TestoONull(ApostrofoInAcuto(leggi.FieldByName(QString::fromLatin1(c)).AsString()));
    testata[QStringLiteral("DATAFATTURA")] = comeData(leggi.FieldByName(QStringLiteral("DATAFATTURA")));
    testata[QStringLiteral("TOTALEFATTURA")] = comeImporto(leggi.FieldByName(QStringLiteral("TOTALEFATTURA")));
    testata[QStringLiteral("DURATAPIANO")] = comeIntero(leggi.FieldByName(QStringLiteral("DURATAPIANO")));
    testata[QStringLiteral("PERIODCONTROLLI")] = comeIntero(leggi.FieldByName(QStringLiteral("PERIODCONTROLLI")));
    // the services' sum and the stamp, so that the closing page adds up to the total
    testata[QStringLiteral("TOTALEIMPORTI")] = comeImporto(leggi.FieldByName(QStringLiteral("TOTALEIMPORTI")));
    const IBField bollo = leggi.FieldByName(QStringLiteral("FLAG1"));
    // A missing stamp counts as zero here, while the other amounts and numbers of the header stay
    // null when null.
    testata[QStringLiteral("FLAG1")] = QVariant::fromValue(bollo.IsNull() ? Importo() : bollo.AsImporto());
    leggi.Close();

    // The rows are read completely before the first line is written, which leaves the query closed
    // during the layout.
    const std::vector<RigaBasic> righe = righeBasic(leggi, d.Righe(), idValore);

    // curavel-aree: nome (the user's print tables, named with the user's code)
    scrivi.SQL = {"INSERT INTO " + tabelle.righe +
                      " (NPAGINA,NRIGA,QUANTITA,DESCRIZIONE,IMPORTO,DENTE,URGENTE,TIPORIGA)",
                  QStringLiteral("VALUES(:NPAGINA,:NRIGA,:QUANTITA,:DESCRIZIONE,:IMPORTO,:DENTE,:URGENTE,:TIPORIGA)")};
    // The position of the next line to write: page p and line n, both from 1. linea writes there
    // without moving; the steps below advance it.
    int p = 1, n = 1;
    // Writes one line of the given kind. Every parameter is set each time, so a heading or a total
    // does not inherit quantity, tooth or urgency from the service before it: without servizio
    // those three are null.
    auto linea = [&](int tipo, const QVariant &descrizione = {}, const QVariant &importo = {},
                     const RigaBasic *servizio = nullptr) {
        scrivi.SetParam(QStringLiteral("NPAGINA"), p);
        scrivi.SetParam(QStringLiteral("NRIGA"), n);
        scrivi.SetParam(QStringLiteral("QUANTITA"), servizio ? servizio->quantita : QVariant());
        scrivi.SetParam(QStringLiteral("DESCRIZIONE"), descrizione);
        scrivi.SetParam(QStringLiteral("IMPORTO"), importo);
        scrivi.SetParam(QStringLiteral("DENTE"), servizio ? servizio->dente : QVariant());
        scrivi.SetParam(QStringLiteral("URGENTE"), servizio ? QVariant(servizio->urgente) : QVariant());
        scrivi.SetParam(QStringLiteral("TIPORIGA"), tipo);
        scrivi.ExecSQL();
    };
    auto avanza = [&] {
        ++n;
        if (n > r) {
            ++p;
            n = 1;
        }
    };
    // Starts empty, so rows at the beginning without a group code match it and get no heading,
    // though they still get their total.
    QString gruppo;
    // The group sum restarts after each total; the urgent sum runs over the whole document and
    // ends up in TOTURGENTE.
    Importo sommaGruppo, sommaUrgenti;
    size_t i = 0;
    while (i < righe.size()) {
        if (n > r) {
            ++p;
            n = 1;
        }
        if (righe[i].gruppo != gruppo) {
            if (r < n + 4) {
                ++p;
                n = 1;
            }
            linea(1, TestoONull(righe[i].descrizioneGruppo));
            ++n;
            gruppo = righe[i].gruppo;
            // A line with no text or amount, only its kind. The plain increments around it cannot
            // pass the page's end, because the test above has kept room for them.
            linea(2);
            ++n;
        }
        // the group's service lines
        do {
            const RigaBasic &b = righe[i];
            // A group longer than the page continues on the next one without repeating its
            // heading, which is written only when the code changes. The loop body runs at least
            // once, so i moves forward at every turn of the outer loop.
            linea(3, TestoONull(b.descrizione), b.importo, &b);
            // Summed from valore, because importo is a QVariant made for the print.
            sommaGruppo = sommaGruppo + b.valore;
            if (b.urgente == 1)
                sommaUrgenti = sommaUrgenti + b.valore;
            avanza();
            ++i;
        } while (i < righe.size() && righe[i].gruppo == gruppo);
        // Closes the group with the sum of its services; the sum is then cleared for the next one.
        linea(4, {}, QVariant::fromValue(sommaGruppo));
        sommaGruppo = Importo();
        avanza();
        // The separator stands between two groups: it is left out after the last one and at the
        // top of a new page, where there is nothing above to separate.
        if (i < righe.size() && n > 1) {
            linea(5);
            ++n;
        }
    }
    // the closing page
    ++p;
    n = 1;
    linea(6);
    // At least 2, since p starts from 1 and has just been advanced for the closing page. The
    // header rows can be written only now that this number and the urgent sum are known.
    const int ultima = p;

    // curavel-aree: nome (the user's print tables, named with the user's code)
    scrivi.SQL = {"INSERT INTO " + tabelle.testate +
                      " (NPAGINA,DATAFATTURA,NFATTURA,RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,TOTALEFATTURA,DURATAPIANO,",
                  QStringLiteral("PERIODCONTROLLI,TOTURGENTE,TIPOPAGINA,TOTALEIMPORTI,FLAG1)"),
                  QStringLiteral("VALUES(:NPAGINA,:DATAFATTURA,:NFATTURA,:RAGSOC,:INDIRIZZO,:CAP,:CITTA,:PROVINCIA,"
                                 ":TOTALEFATTURA,:DURATAPIANO,:PERIODCONTROLLI,:TOTURGENTE,:TIPOPAGINA,:TOTALEIMPORTI,"
                                 ":FLAG1)")};
    // Binds the values common to all the pages once; inside the loop only the page number and its
    // type change.
    for (auto it = testata.cbegin(); it != testata.cend(); ++it)
        scrivi.SetParam(it.key(), it.value());
    scrivi.SetParam(QStringLiteral("TOTURGENTE"), sommaUrgenti);
    for (int pagina = 1; pagina <= ultima; ++pagina) {
        scrivi.SetParam(QStringLiteral("NPAGINA"), pagina);
        // The closing page gets 2, the page before it 1 and the earlier ones 0: with four pages
        // the types are 0, 0, 1, 2.
        scrivi.SetParam(QStringLiteral("TIPOPAGINA"), pagina == ultima ? 2 : pagina == ultima - 1 ? 1 : 0);
        scrivi.ExecSQL();
    }
    return true;
}

// Creates the header and line tables under the given names, then runs the marking statement on
// them. professionista counts only for the normal layout and must agree with the kind of document
// later given to PopolaStampaNormale, which picks NFTPROF or PAGAMENTO by itself. Most database
// errors come back as an Esito with a text for the user.
Esito CreaTabelleStampaFatture(IBDatabase *db, IBTransaction *tr, const TabelleStampa &tabelle, bool basic,
                               bool professionista)
{
    const QStringList testate = basic ? ColonneTestateBasic : colonneTestateNormale(professionista);
    const QStringList righe = basic ? ColonneRigheBasic : ColonneRigheNormale;
    IBQuery q(nullptr, db, tr);
    // The statements are run as they are written: with the check off, a colon in their text is not
    // taken for the start of a parameter.
    q.ParamCheck = false;
    // Each statement goes with the message shown if it fails. The marking names both tables, so it
    // has to come after both creations.
    const std::pair<QStringList, QString> create[] = {
        {creazioneTabella(tabelle.testate, testate),
         QStringLiteral("Errore interno durante la creazione della tabella di appoggio testate per la stampa:\r")},
        {creazioneTabella(tabelle.righe, righe),
         QStringLiteral("Errore interno durante la creazione della tabella di appoggio righe per la stampa:\r")},
        {MarcaturaTabelleStampa({tabelle.testate, tabelle.righe}),
         QStringLiteral("Errore interno durante la creazione delle tabelle di appoggio per la stampa:\r")}};
    GuardiaScrittura g(tr, GuardiaScrittura::Fine::Chiudendo);
    for (const auto &[sql, messaggio] : create) {
        q.SQL = sql;
        try {
            q.ExecSQL();
        } catch (const IBError &e) {
            // A lost server is not turned into a message about the print tables: the exception
            // goes on to the caller.
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            // Leaves before Conferma and without trying the remaining statements; the server's own
            // text follows the message of the step that failed.
            return Esito::Errore(messaggio + e.Messaggio());
        }
    }
    g.Conferma();
    return true;
}

} // namespace curavel
