/*
 * Creates the two print tables of a therapy plan and copies the plan, its client and its lines
 * into them. One list of columns per table drives the creation, the full inserts and the widths
 * that texts are cut to. The layouts by line and by date read the lines and insert them one at a
 * time, sharing a row counter that the caller passes from call to call; the layout by professional
 * and service fills each table with a single INSERT from a SELECT. Everything runs in the caller's
 * transaction, and errors are left to the caller, which decides whether to confirm.
 */
#include "clinical/TabelleStampaTerapie.h"

#include <QStringList>
#include <span>
#include <utility>

#include "foundation/RichiestaStampa.h"
#include "platform/CalcoliImporto.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString Euro = QStringLiteral("€");

// A line's amount, the same in the three layouts: its own, else the price of
// its service in the list of the professional its agenda professional is
// linked to. The joins below give the list's price as C.PREZZOUNITARIO.
const QString ImportoLinea = QStringLiteral("COALESCE(A.IMPORTOPERS,C.PREZZOUNITARIO)");
// Only a NULL amount falls back on the list: an own amount of 0 stays 0, even with a list price of
// 35. The left joins keep lines without a matching professional or service. ImportoLinea and the
// queries depend on the aliases A, B and C, and a professional and service pair must be unique in
// PRESTAZ, or a line would be read, and summed, once per match.
const QStringList LineeConListino = {
    QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
    QStringLiteral("LEFT JOIN PRESTAZ C ON (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
    QStringLiteral("AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)")};

// The kinds of the rows of the layouts by line and by date, which the
// projects lay out apart.
enum TipoRiga { RigaLinea = 1, RigaInterspazio = 2, RigaRiepilogo = 3, RigaTotale = 4 };

// A print column: its name and type.
using Colonna = std::pair<const char *, const char *>;

// The columns of the two tables, in order, with their types.
const Colonna ColonneTestate[] = {
    {"NPAGINA", "SMALLINT NOT NULL"},
    {"NUMEROPAGINA", "SMALLINT"},
    {"DATAT", "DATE"},
    {"NUMERO", "VARCHAR(12)"},
    {"CLIENTE", "VARCHAR(10)"},
    // as wide as the plan's own: a code is never printed cut
    {"NUMEROIMPEGNATIVAA", "VARCHAR(20)"},
    {"NUMEROIMPEGNATIVAB", "VARCHAR(20)"},
    {"DATAIMPEGNATIVA", "DATE"},
    {"DIAGNOSI", "BLOB SUB_TYPE 1"},
    {"DATAINIZIALE", "DATE"},
    {"DATAFINALE", "DATE"},
    {"SOLOESEGUITO", "SMALLINT"},
    {"RAGSOC", "VARCHAR(64)"},
    {"PI", "VARCHAR(11)"},
    {"CF", "VARCHAR(16)"},
    {"INDIRIZZO", "VARCHAR(32)"},
    {"CAP", "VARCHAR(6)"},
    {"CITTA", "VARCHAR(32)"},
    {"PROVINCIA", "VARCHAR(4)"},
    {"TELEFONO", "VARCHAR(40)"},
    {"TELAB", "VARCHAR(15)"},
    {"TELUFF", "VARCHAR(15)"},
    {"TELCEL", "VARCHAR(15)"},
    {"TELFAX", "VARCHAR(15)"},
    {"CELLRICHIAMIEAVVISI", "VARCHAR(15)"},
    {"MEDICOCURANTE", "VARCHAR(10)"},
    {"MEDICOCURANTERAGSOC", "VARCHAR(64)"},
    {"DATANASCITA", "DATE"},
    {"LUOGONASCITA", "VARCHAR(32)"},
    {"NUMEROLIBRETTOSANITARIO", "VARCHAR(15)"},
    {"NUMEROASL", "INTEGER"},
    {"NOMEDITTA", "VARCHAR(64)"},
    {"TOTALEFISIO", "DECIMAL(15,2)"},
    {"TOTALENONFISIO", "DECIMAL(15,2)"},
    {"TOTALE", "DECIMAL(15,2)"},
};
// NRIGA is the key within a page, while NUMERORIGA is the number to print, which may repeat or be
// NULL. DATA and ORA are texts because they are stored already formatted, and DATA also carries
// the summary's label.
const Colonna ColonneRighe[] = {
    {"NPAGINA", "INTEGER NOT NULL"},
    {"NRIGA", "SMALLINT NOT NULL"},
    {"NUMERORIGA", "SMALLINT"},
    {"DATA", "VARCHAR(10)"},
    {"ORA", "VARCHAR(10)"},
    {"FIRMA", "VARCHAR(30)"},
    {"PROFESSIONISTA", "VARCHAR(10)"},
    {"PROFESSIONISTADESCRIZIONE", "VARCHAR(30)"},
    {"PRESTAZIONE", "VARCHAR(10)"},
    {"NOTE", "VARCHAR(15)"},
    {"PC", "VARCHAR(2)"},
    {"PRESTFIS", "SMALLINT"},
    {"PROFPERS", "VARCHAR(30)"},
    // the layout by service joins the list's two descriptions, each up to 50
    {"DESCRPERS", "VARCHAR(101)"},
    {"IMPORTOPERS", "DECIMAL(15,2)"},
    {"NUMEROSEDUTE", "INTEGER"},
    {"TIPORIGA", "SMALLINT"},
};

// The width of a VARCHAR column, 0 for any other type.
int larghezza(const char *tipo)
{
    const QString t = QString::fromLatin1(tipo);
    if (!t.startsWith(QLatin1String("VARCHAR(")))
        return 0;
    // "VARCHAR(" is 8 characters long: in "VARCHAR(12)" the closing bracket is at position 10, so
    // 2 characters are taken from position 8, giving 12.
    return t.mid(8, t.indexOf(')') - 8).toInt();
}

// A value as the print column takes it: empty texts as NULL, texts cut to
// the column's width (a longer plan number is printed shortened rather than
// the print refused).
QVariant valoreColonna(const QVariant &v, const char *tipo)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString();
        if (t.isEmpty())
            return {};
        // A text of 14 characters for a VARCHAR(12) keeps its first 12. A width of 0 means the
        // type has no limit to apply, so the diagnosis, a BLOB, goes through whole.
        const int n = larghezza(tipo);
        return n > 0 ? QVariant(t.left(n)) : QVariant(t);
    }
    return v;
}

QString listaColonne(std::span<const Colonna> colonne)
{
    QStringList l;
    for (const auto &c : colonne)
        l << QString::fromLatin1(c.first);
    return l.join(',');
}

// The parameters carry the names of the columns, "NPAGINA" giving ":NPAGINA", and come from the
// same array as listaColonne. INSERT pairs the two lists by position, so they must keep the same
// order.
QString segnaposti(std::span<const Colonna> colonne)
{
    QStringList l;
    for (const auto &c : colonne)
        l << ":" + QString::fromLatin1(c.first);
    return l.join(',');
}

const char *tipoDi(std::span<const Colonna> colonne, const QString &nome)
{
    for (const auto &c : colonne)
        if (nome == QLatin1String(c.first))
            return c.second;
    // An unknown name gives an empty type, which larghezza reads as 0: the value is then passed
    // uncut.
    return "";
}

// Turns each pair into a definition such as "NPAGINA SMALLINT NOT NULL" and hands the list to the
// shared CreaTabellaStampa, whose name differs only in its first letter. The columns named in
// chiave must be declared NOT NULL, as a primary key requires.
void creaTabellaStampa(IBTransaction *tr, const QString &tabella, std::span<const Colonna> colonne,
                       const QStringList &chiave)
{
    QStringList definite;
    for (const auto &[nome, tipo] : colonne)
        definite << QString::fromLatin1(nome) + " " + QString::fromLatin1(tipo);
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    CreaTabellaStampa(q, tabella, definite, chiave, QStringLiteral("_CHIAVE"));
}

} // namespace

// ---------------------------------------------------------------- the tables

void CreaTestateStampaTerapia(IBTransaction *tr, const QString &tabella)
{
    // One header row per page: a second one for the same page would break the key.
    creaTabellaStampa(tr, tabella, ColonneTestate, {QStringLiteral("NPAGINA")});
}

void CreaRigheStampaTerapia(IBTransaction *tr, const QString &tabella)
{
    creaTabellaStampa(tr, tabella, ColonneRighe, {QStringLiteral("NPAGINA"), QStringLiteral("NRIGA")});
}

// ---------------------------------------------------------------- the layouts by line and by date

Importo SommaImportiTerapia(IBTransaction *tr, qint64 id, LineeFisio quali)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // SUM skips lines that have neither an own amount nor a list price. The outer COALESCE turns
    // the NULL of a plan without lines into 0.
    q.SQL = QStringList{"SELECT COALESCE(SUM(" + ImportoLinea + "),0) AS SOMMA"} + LineeConListino;
    q.SQL << QStringLiteral("WHERE (A.IDTERAPIA=:ID)");
    // A NULL in PRESTFIS counts as 0. A value other than 0 or 1 would be in neither partial sum,
    // but still in the sum of all lines.
    if (quali == LineeFisio::Fisio)
        q.SQL << QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=1)");
    else if (quali == LineeFisio::NonFisio)
        q.SQL << QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=0)");
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    const Importo s = q.Fields(0).AsImporto();
    q.Close();
    return s;
}

// Writes the header row of one page, joining plan, client and the client's doctor; a layout with
// two pages calls it twice. If the plan is not found, the row is still inserted, with the company
// name and totals from t and the plan's columns NULL.
void ScriviTestataStampaTerapia(IBTransaction *tr, const QString &tabella, qint64 id, const TestataStampaTerapia &t)
{
    IBDatabase *db = tr->DefaultDatabase();
    IBQuery l(nullptr, db, tr);
    l.SQL = {
        QStringLiteral("SELECT A.DATA AS DATAT,A.NUMERO,A.CLIENTE,A.NUMEROIMPEGNATIVAA,A.NUMEROIMPEGNATIVAB,"),
        QStringLiteral("A.DATAIMPEGNATIVA,A.DIAGNOSI,A.DATAINIZIALE,A.DATAFINALE,A.SOLOESEGUITO,B.RAGSOC,B.PI,"),
        QStringLiteral("B.CF,B.INDIRIZZO,B.CAP,B.CITTA,B.PROVINCIA,B.TELEFONO,B.TELAB,B.TELUFF,B.TELCEL,B.TELFAX,"),
        QStringLiteral("B.CELLRICHIAMIEAVVISI,B.MEDICOCURANTE,C.RAGSOC AS MEDICOCURANTERAGSOC,B.DATANASCITA,"),
        QStringLiteral("B.LUOGONASCITA,B.NUMEROLIBRETTOSANITARIO,B.NUMEROASL"),
        QStringLiteral("FROM TERAPIE A LEFT JOIN CLIENTI B ON (A.CLIENTE=B.CODICE)"),
        QStringLiteral("LEFT JOIN PERSONE C ON (B.MEDICOCURANTE=C.CODICE)"),
        QStringLiteral("WHERE A.ID=:ID")};
    l.SetParam(QStringLiteral("ID"), id);
    l.Open();
    IBQuery s(nullptr, db, tr);
    // curavel-aree: nome (the user's print tables, named with the user's code)
    s.SQL = {"INSERT INTO " + tabella + " (" + listaColonne(ColonneTestate) + ")",
             "VALUES (" + segnaposti(ColonneTestate) + ")"};
    s.SetParam(QStringLiteral("NPAGINA"), t.pagina);
    s.SetParam(QStringLiteral("NUMEROPAGINA"), t.numeroPagina);
    // Starts at 2 because the first two columns, the page numbers, were set just above; they must
    // stay first in ColonneTestate.
    for (size_t i = 2; i < std::size(ColonneTestate); ++i) {
        const QString nome = QString::fromLatin1(ColonneTestate[i].first);
        // Columns that the SELECT does not return, the company name and the totals, get NULL here
        // and their real value after the loop. Eof is tested first, so no field is read when there
        // is no record.
        if (l.Eof() || l.IndiceCampo(nome) < 0)
            s.SetParam(nome, QVariant());
        else if (nome == QLatin1String("SOLOESEGUITO")) {
            // Read as text and converted, so that an empty or non-numeric value becomes NULL
            // instead of a misleading 0.
            bool numero = false;
            const int v = l.FieldByName(nome).AsString().toInt(&numero);
            s.SetParam(nome, numero ? QVariant(v) : QVariant());
        } else
            s.SetParam(nome, valoreColonna(l.FieldByName(nome).Value(), ColonneTestate[i].second));
    }
    l.Close();
    // Must follow the loop, which has just set these four parameters to NULL.
    s.SetParam(QStringLiteral("NOMEDITTA"),
               valoreColonna(t.nomeDitta, tipoDi(ColonneTestate, QStringLiteral("NOMEDITTA"))));
    s.SetParam(QStringLiteral("TOTALEFISIO"), t.totaleFisio);
    s.SetParam(QStringLiteral("TOTALENONFISIO"), t.totaleNonFisio);
    s.SetParam(QStringLiteral("TOTALE"), t.totale);
    s.ExecSQL();
}

// Copies the lines chosen by quali to one page, in the order asked. The counter n is both input
// and output: entering as 1 with three lines, it writes rows 1, 2 and 3 and comes back as 4, ready
// for whatever follows on the page.
void ScriviRigheStampaTerapia(IBTransaction *tr, const QString &tabella, qint64 id, int pagina, LineeFisio quali,
                              OrdineLinee ordine, int &n)
{
    IBDatabase *db = tr->DefaultDatabase();
    IBQuery l(nullptr, db, tr);
    l.SQL = QStringList{QStringLiteral("SELECT A.NUMERORIGA,A.DATA,A.ORA,A.PROFESSIONISTA,"),
                        QStringLiteral("B.DESCRIZIONE AS PROFESSIONISTADESCRIZIONE,"),
                        QStringLiteral("A.PRESTAZIONE,A.NOTE,A.PC,A.PRESTFIS,A.PROFPERS,A.DESCRPERS,"),
                        ImportoLinea + " AS IMPORTOPERS"} +
            LineeConListino;
    l.SQL << QStringLiteral("WHERE (A.IDTERAPIA=:ID)");
    if (quali == LineeFisio::Fisio)
        l.SQL << QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=1)");
    else if (quali == LineeFisio::NonFisio)
        l.SQL << QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=0)");
    const bool perData = ordine == OrdineLinee::PerData;
    l.SQL << (perData ? QStringLiteral("ORDER BY A.DATA") : QStringLiteral("ORDER BY A.NUMERORIGA"));
    l.SetParam(QStringLiteral("ID"), id);
    IBQuery s(nullptr, db, tr);
    // curavel-aree: nome (the user's print tables, named with the user's code)
    s.SQL = {"INSERT INTO " + tabella + " (" + listaColonne(ColonneRighe) + ")",
             "VALUES (" + segnaposti(ColonneRighe) + ")"};
    // Separate count of the PRESTFIS lines, used only in date order. For lines with PRESTFIS 0, 1,
    // 0, 1 starting from n = 1, NRIGA runs 1, 2, 3, 4 while NUMERORIGA gets 1, 1, 3, 2: the others
    // keep the row's own number. In number order NUMERORIGA equals NRIGA.
    int fisio = 0;
    for (l.Open(); !l.Eof(); l.Next()) {
        const bool prestFis = l.FieldByName(QStringLiteral("PRESTFIS")).AsInteger() == 1;
        s.SetParam(QStringLiteral("NPAGINA"), pagina);
        s.SetParam(QStringLiteral("NRIGA"), n);
        s.SetParam(QStringLiteral("NUMERORIGA"), perData && prestFis ? ++fisio : n);
        const IBField data = l.FieldByName(QStringLiteral("DATA"));
        // The formatted date takes exactly the column's 10 characters. A NULL date or time stays
        // NULL, so it prints blank.
        s.SetParam(QStringLiteral("DATA"), data.IsNull() ? QVariant() : QVariant(data.AsDate().toString("dd/MM/yyyy")));
        const IBField ora = l.FieldByName(QStringLiteral("ORA"));
        s.SetParam(QStringLiteral("ORA"), ora.IsNull() ? QVariant() : QVariant(ora.AsTime().toString("hh:mm")));
        // No source for this column in the plan's lines: it is set to NULL because the INSERT
        // names all the columns and needs a value for each.
        s.SetParam(QStringLiteral("FIRMA"), QVariant());
        // Texts that can exceed the print column pass through valoreColonna: a note, for example,
        // is cut to 15 characters.
        for (const char *nome :
             {"PROFESSIONISTA", "PROFESSIONISTADESCRIZIONE", "PRESTAZIONE", "NOTE", "PC", "PROFPERS", "DESCRPERS"})
            s.SetParam(QString::fromLatin1(nome), valoreColonna(l.FieldByName(QString::fromLatin1(nome)).Value(),
                                                                tipoDi(ColonneRighe, QString::fromLatin1(nome))));
        s.SetParam(QStringLiteral("PRESTFIS"), prestFis ? 1 : 0);
        const IBField importo = l.FieldByName(QStringLiteral("IMPORTOPERS"));
        // A line with no amount of its own and no list price keeps NULL here, which is distinct
        // from an amount of 0.
        if (importo.IsNull())
            s.SetParam(QStringLiteral("IMPORTOPERS"), QVariant());
        else
            s.SetParam(QStringLiteral("IMPORTOPERS"), importo.AsImporto());
        s.SetParam(QStringLiteral("NUMEROSEDUTE"), QVariant());
        s.SetParam(QStringLiteral("TIPORIGA"), int(RigaLinea));
        s.ExecSQL();
        ++n;
    }
    l.Close();
}

// Appends to page 1, after the lines, the blank spacing rows, one row per service and amount, and
// a closing total. It must be called after ScriviRigheStampaTerapia with the same n, or its rows
// would collide with those of the lines.
void ScriviRiepilogoStampaTerapia(IBTransaction *tr, const QString &tabella, qint64 id, int interspazio, int &n)
{
    IBDatabase *db = tr->DefaultDatabase();
    IBQuery s(nullptr, db, tr);
    // not numbered: the numbers are the plan's lines'
    // curavel-aree: nome (the user's print tables, named with the user's code)
    s.SQL = {"INSERT INTO " + tabella + " (NPAGINA,NRIGA,DATA,PRESTAZIONE,DESCRPERS,IMPORTOPERS,NUMEROSEDUTE,TIPORIGA)",
             QStringLiteral("VALUES (1,:NRIGA,:DATA,:PRESTAZIONE,:DESCRPERS,:IMPORTOPERS,:NUMEROSEDUTE,:TIPORIGA)")};
    // Writes one row and advances n. The arguments left out become NULL, which also clears what
    // the previous row had put in the reused parameters.
    auto riga = [&](TipoRiga tipo, const QVariant &data = {}, const QVariant &prestazione = {},
                    const QVariant &descrizione = {}, const QVariant &importo = {}, const QVariant &sedute = {}) {
        s.SetParam(QStringLiteral("NRIGA"), n++);
        s.SetParam(QStringLiteral("DATA"), data);
        s.SetParam(QStringLiteral("PRESTAZIONE"), prestazione);
        s.SetParam(QStringLiteral("DESCRPERS"), descrizione);
        s.SetParam(QStringLiteral("IMPORTOPERS"), importo);
        s.SetParam(QStringLiteral("NUMEROSEDUTE"), sedute);
        s.SetParam(QStringLiteral("TIPORIGA"), int(tipo));
        s.ExecSQL();
    };
    for (int i = 0; i < interspazio; ++i)
        riga(RigaInterspazio);
    // a group per service and amount, so that the summary adds up to the lines
    IBQuery l(nullptr, db, tr);
    l.SQL = QStringList{"SELECT A.PRESTAZIONE,COALESCE(" + ImportoLinea + ",0) AS PREZZO,COUNT(*) AS TOT"} +
            LineeConListino;
    // A line without a service cannot match a list price, so one that also lacks its own amount is
    // worth 0: leaving it out changes the count of sessions but not the total.
    l.SQL << QStringLiteral("WHERE (A.IDTERAPIA=:ID)")
          << QStringLiteral("AND((A.PRESTAZIONE IS NOT NULL)OR(A.IMPORTOPERS IS NOT NULL))")
          << "GROUP BY A.PRESTAZIONE,COALESCE(" + ImportoLinea + ",0)" << QStringLiteral("ORDER BY 1,2");
    l.SetParam(QStringLiteral("ID"), id);
    Importo totale;
    qint64 sedute = 0;
    bool primo = true;
    for (l.Open(); !l.Eof(); l.Next()) {
        const qint64 conta = l.Fields(2).AsInt64();
        const Importo prezzo = l.Fields(1).AsImporto().Arrotondato(2);
        // Multiplied before rounding, so the cents agree with the lines: 5 sessions at 1.254 give
        // 6.27, whereas the rounded 1.25 shown in the description would give 6.25.
        const Importo importo = (l.Fields(1).AsImporto() * conta).Arrotondato(2);
        totale += importo;
        sedute += conta;
        // The label goes in the DATA column of the first group only, as a heading for the whole
        // block.
        riga(RigaRiepilogo, primo ? QVariant(QStringLiteral("Totali")) : QVariant(), l.Fields(0).Value(),
             "n° " + QString::number(conta) + " x " + Euro + " " + TestoBreve(prezzo), QVariant::fromValue(importo),
             conta);
        primo = false;
    }
    l.Close();
    // Groups of 3 sessions at 20 and 2 at 35 give 60 and 70, so this row carries 130 and 5
    // sessions. It is written even when there are no groups, with zeros.
    riga(RigaTotale, {}, {}, QStringLiteral("Totale"), QVariant::fromValue(totale.Arrotondato(2)), sedute);
}

// ---------------------------------------------------------------- the layout by professional and service

void ScriviTestataStampaTerapiaC(IBTransaction *tr, const QString &tabella, qint64 id)
{
    // Reads and writes in one statement, so an unknown plan inserts no header at all, unlike
    // ScriviTestataStampaTerapia. Columns not listed stay NULL. The address is cut to 32 in the
    // SQL because valoreColonna is not involved. The subquery needs the aliases A1, B1 and C1, as
    // A and B belong to the outer query; it therefore spells out the amount rule again and must
    // change together with ImportoLinea and LineeConListino.
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // curavel-aree: nome (the user's print tables, named with the user's code)
    q.SQL = {"INSERT INTO " + tabella +
                 " (NPAGINA,CLIENTE,DATAINIZIALE,DATAFINALE,RAGSOC,PI,CF,INDIRIZZO,CAP,CITTA,PROVINCIA,TOTALE)",
             QStringLiteral("SELECT 1,A.CLIENTE,A.DATAINIZIALE,A.DATAFINALE,B.RAGSOC,B.PI,B.CF,"
                            "SUBSTRING(B.INDIRIZZO FROM 1 FOR 32),B.CAP,B.CITTA,B.PROVINCIA,"),
             QStringLiteral("(SELECT COALESCE(SUM(COALESCE(A1.IMPORTOPERS,C1.PREZZOUNITARIO)),0) FROM RIGHTER A1"),
             QStringLiteral("LEFT JOIN PROFAPP B1 ON (A1.PROFESSIONISTA=B1.CODICE)"),
             QStringLiteral("LEFT JOIN PRESTAZ C1 ON (B1.CODICECOLLEGAMENTO=C1.CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(A1.PRESTAZIONE=C1.CODICEPRESTAZIONE) WHERE A1.IDTERAPIA=A.ID)"),
             QStringLiteral("FROM TERAPIE A LEFT JOIN CLIENTI B ON (A.CLIENTE=B.CODICE)"),
             QStringLiteral("WHERE A.ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
}

// One row per group instead of one per line: three lines of the same professional, service and
// descriptions with amounts 20, 20 and 35 become a single row with 75 and 3 sessions. SUM skips a
// NULL amount while COUNT(*) still counts its line, so 20 and NULL give 20 and 2 sessions.
void ScriviRigheStampaTerapiaC(IBTransaction *tr, const QString &tabella, qint64 id)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    // the groups numbered in the order they are written
    // curavel-aree: nome (the user's print tables, named with the user's code)
    q.SQL = {"INSERT INTO " + tabella +
                 " (NPAGINA,NRIGA,PROFESSIONISTA,PROFESSIONISTADESCRIZIONE,PRESTAZIONE,DESCRPERS,IMPORTOPERS,"
                 "NUMEROSEDUTE)",
             QStringLiteral("SELECT 1,ROW_NUMBER() OVER (),A.PROFESSIONISTA,"),
             QStringLiteral("SUBSTRING(COALESCE(A.PROFPERS,B.DESCRIZIONE) FROM 1 FOR 30),A.PRESTAZIONE,"),
             // the two descriptions with a blank between them (none after the first alone)
             QStringLiteral("SUBSTRING(COALESCE(A.DESCRPERS,TRIM(COALESCE(C.DESCRIZIONE1,'')||' '||"
                            "COALESCE(C.DESCRIZIONE2,''))) FROM 1 FOR 101),"),
             "SUM(" + ImportoLinea + "),COUNT(*)"};
    // The joins go between the SELECT list and the WHERE, so these appends must keep their order.
    q.SQL << LineeConListino;
    // Each plain column used in the SELECT list has to be grouped. As a result, lines of the same
    // service with different descriptions of their own stay on separate rows.
    q.SQL << QStringList{QStringLiteral("WHERE A.IDTERAPIA=:ID"),
                         QStringLiteral("GROUP BY A.PROFESSIONISTA,A.PRESTAZIONE,A.PROFPERS,B.DESCRIZIONE,A.DESCRPERS,"
                                        "C.DESCRIZIONE1,C.DESCRIZIONE2")};
    q.SetParam(QStringLiteral("ID"), id);
    q.ExecSQL();
}

} // namespace curavel
