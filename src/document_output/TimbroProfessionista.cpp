// The professional's stamp below the service rows of the practice's own
// documents (kinds 0-3): the fields that the professionals registry marks
// for printing, one row each.
#include <optional>

#include "document_output/DataModuleTesti.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString ErroreTimbro = QStringLiteral("Errore interno durante l'aggiunta del timbro professionista");

// Flags are stored as text: "1" with or without spaces around it counts as set, while "0" or an
// empty text does not.
bool segnato(const IBQuery &q, const char *flag)
{
    return q.FieldByName(QLatin1String(flag)).AsString().trimmed() == QLatin1String("1");
}

// The value when its flag is set and it is not empty, else nothing.
QString campo(const IBQuery &q, const char *flag, const char *colonna)
{
    // The value is returned untrimmed, so a column holding only spaces is not empty for the
    // callers and still gets its row.
    return segnato(q, flag) ? q.FieldByName(QLatin1String(colonna)).AsString() : QString();
}

} // namespace

// Answers whether a stamp is due, without writing anything: the kind must allow one, the document
// must have no rows yet, name a professional and not be marked as already stamped, and the
// professional must have a main field marked for printing.
bool TDataModuleTesti::ValutaGenTestoTimbro(int tipo, const QString &id, IBTransaction *salvataggio)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !d->testi.timbro || !chiave)
        return false;
    // Counted through the save's transaction when there is one, so that rows the save has written
    // but not yet committed are seen.
    if (NumeroRighe(*d, *chiave, salvataggio) > 0)
        return false;
    // curavel-aree: contesto (outside a save, read and written where the document's rows are)
    IBQuery q(nullptr, TabX()->IBDatabase1(), salvataggio ? salvataggio : TabX()->IBTransaction1());
    q.SQL = {QStringLiteral("SELECT CODICEPROFESSIONISTA,GENERATOTIMBROPROF"),
             QStringLiteral("FROM %1").arg(d->Testata()), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), *chiave);
    q.Open();
    if (q.Eof())
        return false;
    const QString professionista = q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
    if (professionista.trimmed().isEmpty() || q.FieldByName(QStringLiteral("GENERATOTIMBROPROF")).AsInteger() != 0)
        return false;
    // The same query object is used again for the registry, so the first result is closed before
    // its text is replaced; the professional's code was copied out beforehand.
    q.Close();
    q.SQL = {QStringLiteral("SELECT TRAGSOC,TTITOLO,TSPECIALITA"), QStringLiteral("FROM PROFESS"),
             QStringLiteral("WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), professionista);
    q.Open();
    // Looks at three flags only, and at the flags rather than the values. A professional with just
    // a phone or VAT number marked gets false here, although GeneraTestoTimbro would print those
    // fields.
    return !q.Eof() && (segnato(q, "TRAGSOC") || segnato(q, "TTITOLO") || segnato(q, "TSPECIALITA"));
}

// Gathers the stamp's lines in a list, ends the read, then writes them as descriptive rows from
// the first free position. It does not repeat the checks of ValutaGenTestoTimbro on existing rows
// or on the mark, so a second call would add a second stamp.
Esito TDataModuleTesti::GeneraTestoTimbro(int tipo, const QString &id, bool commit, IBTransaction *salvataggio)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    // professionals' own invoices carry no stamp
    if (!d || !d->testi.timbro || !chiave)
        return Esito::Avviso(ErroreTimbro);

    const int prima = PrimaRigaLibera(*d, *chiave, salvataggio);
    QStringList testi;
    {
        // The block ends the query's life before ChiudiLettura below closes the reading it may
        // have used.
        IBQuery q(nullptr, TabX()->IBDatabase1(), salvataggio ? salvataggio : Lettura());
        q.SQL = {QStringLiteral("SELECT B.*"),
                 QStringLiteral("FROM %1 A LEFT JOIN PROFESS B ON (A.CODICEPROFESSIONISTA=B.CODICE)").arg(d->Testata()),
                 QStringLiteral("WHERE A.ID=:ID")};
        q.SetParam(QStringLiteral("ID"), *chiave);
        try {
            q.Open();
        } catch (const IBError &) {
            // The rethrow skips the ChiudiLettura after the block, so the reading is closed here
            // first.
            ChiudiLettura();
            throw;
        }
        // When the document is not found, the lambdas below answer empty or false without touching
        // a field, and only the heading and the two blank rows remain.
        const bool c = !q.Eof();
        auto valore = [&](const char *flag, const char *colonna) { return c ? campo(q, flag, colonna) : QString(); };
        auto flag = [&](const char *f) { return c && segnato(q, f); };

        testi << QString() << QStringLiteral("Prestazione effettuata da:");
        // Either flag brings in the name: RAGSOC is read without its own flag, so a marked title
        // is never printed alone. With only TRAGSOC set, valore leaves the title out.
        if (flag("TRAGSOC") || flag("TTITOLO")) {
            QString nome;
            const QString titolo = valore("TTITOLO", "TITOLO");
            if (!titolo.isEmpty())
                nome = titolo + QLatin1Char(' ');
            nome += q.FieldByName(QStringLiteral("RAGSOC")).AsString();
            if (!nome.isEmpty()) {
                // The pair is replaced before the single characters; otherwise one Windows line
                // break would become two spaces.
                nome.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                nome.replace(QLatin1Char('\r'), QLatin1Char(' '));
                nome.replace(QLatin1Char('\n'), QLatin1Char(' '));
                QStringList righe;
                SuddividiInRigheTesto(nome, righe);
                // at most two rows: the first wrapped one, then all the rest
                testi << righe.first();
                // The remainder is cut from nome by the first row's length, which counts on that
                // row being an unaltered start of nome. A first row of 40 characters makes the
                // second begin at index 40.
                if (righe.size() > 1)
                    testi << nome.mid(righe.first().size());
            }
        }
        if (const QString s = valore("TSPECIALITA", "SPECIALITA"); !s.isEmpty())
            testi << s.left(LarghezzaDescrizione);
        if (const QString s = valore("TISCROM", "ISCROM"); !s.isEmpty())
            testi << QStringLiteral("Iscrizione all´Ordine dei Medici N°: ") + s;
        if (const QString s = valore("TPI", "PI"); !s.isEmpty())
            testi << QStringLiteral("Partita IVA ") + s;
        // Splits a 16-character code into groups of 3, 3, 5 and 5: "ABCDEF12G34H567I" becomes "ABC
        // DEF 12G34 H567I".
        if (const QString s = valore("TCF", "CF"); !s.isEmpty())
            testi << QStringLiteral("Cod. Fisc. %1 %2 %3 %4").arg(s.mid(0, 3), s.mid(3, 3), s.mid(6, 5), s.mid(11, 5));
        testi << QString();
        if (const QString s = valore("TINDIRIZZO", "INDIRIZZO"); !s.isEmpty())
            testi << s;
        // One row for whichever parts are marked: "20100", "Milano" and "MI" give "20100 Milano
        // (MI)". Marked parts that are all empty give no row, which is why citta is tested again
        // at the end.
        if (flag("TCAP") || flag("TCITTA") || flag("TPROVINCIA")) {
            QString citta;
            if (const QString s = valore("TCAP", "CAP"); !s.isEmpty())
                citta += s + QLatin1Char(' ');
            citta += valore("TCITTA", "CITTA");
            if (const QString s = valore("TPROVINCIA", "PROVINCIA"); !s.isEmpty())
                citta += QStringLiteral(" (") + s + QLatin1Char(')');
            if (!citta.isEmpty())
                testi << citta;
        }
        // The order of this table is the order of the printed rows; each number depends on its own
        // flag.
        const struct {
            const char *flag, *colonna, *etichetta;
        } telefoni[] = {{"TTELEFONO", "TELEFONO", "Telefono: "},
                        {"TTELAB", "TELAB", "Telefono abitazione: "},
                        {"TTELUFF", "TELUFF", "Telefono ufficio: "},
                        {"TTELCEL", "TELCEL", "Telefono cellulare: "},
                        {"TTELFAX", "TELFAX", "Fax: "}};
        for (const auto &t : telefoni)
            if (const QString s = valore(t.flag, t.colonna); !s.isEmpty())
                testi << QString::fromUtf8(t.etichetta) + s;
    }
    ChiudiLettura();

    std::vector<RigaTesto> righe;
    // The kind decides whether apostrophes are converted, and the conversion covers the fixed
    // labels as well as the registry's values.
    for (const QString &t : testi)
        righe.push_back(RigaTesto::Descrittiva(d->testi.timbroConAcuto ? ApostrofoInAcuto(t) : t));
    // The commit choice and the save's transaction are handed on unchanged, so the caller decides
    // whether these rows stand alone or belong to its save.
    return ScriviRighe(*d, *chiave, prima, righe, commit, ErroreTimbro, salvataggio);
}

} // namespace curavel
