// curavel-aree: finestre (the migration has no data target: it runs under its window)
#include "migration/ImportTabella.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include "foundation/Utilita.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

// A two-digit year is read in 1950-2049; for a date that can only be past
// (`passata`), in the century that keeps it on or before today. The century
// is chosen before the date is checked: 29/02/00 is a day of 2000, though
// 1900 had none.
QDate dataDaTesto(const QString &t, bool passata)
{
    // Only a year of exactly two digits matches, with one or two digits for day and month.
    // "1/2/1985" does not match and goes on to the formats below.
    static const QRegularExpression breve(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2})$"));
    if (const QRegularExpressionMatch m = breve.match(t); m.hasMatch()) {
        const int giorno = m.captured(1).toInt(), mese = m.captured(2).toInt(), anno = m.captured(3).toInt();
        // Both dates are built before either is chosen. QDate accepts an impossible day and is
        // then merely invalid, so 31/02/10 comes back invalid whichever century is taken, and
        // ValoreDaRegola turns it into a refusal.
        const QDate duemila(2000 + anno, mese, giorno), novecento(1900 + anno, mese, giorno);
        // A past date takes the 2000s only when that day exists and is not after today. 05/04/68
        // would be 2068, still to come, and is read as 1968; 29/02/96 gives 1996 in the same way.
        if (passata)
            return duemila.isValid() && duemila <= QDate::currentDate() ? duemila : novecento;
        // With no such limit the split is fixed: 49 gives 2049 and 50 gives 1950.
        return anno < 50 ? duemila : novecento;
    }
    // The formats are tried in turn and the first valid date wins. The day comes before the month
    // in each of them but the year-first one, so 03/04/2020 is 3 April. The second format is there
    // for days and months of one digit, which the first does not take.
    for (const char *f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd-MM-yyyy", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Reads a time with colons or points, the seconds optional. The part after the point is minutes
// and not a fraction of an hour: "9.5" gives 09:05. A text of another shape, or numbers out of
// range such as 25:10, give an invalid QTime, which the caller reports.
QTime oraDaTesto(const QString &t)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})[:.](\\d{1,2})(?:[:.](\\d{1,2}))?$"));
    const auto m = forma.match(t.trimmed());
    if (!m.hasMatch())
        return {};
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
}

} // namespace

// Turns one old field into the value to bind. The first member of the result is the value and the
// second the reason of a refusal: a null value with an empty reason is a NULL to be written, while
// a null value with a reason is a field that could not be read. The two must not be confused by
// whoever tests the value alone.
ValoreImport ValoreDaRegola(Regola regola, const QVariant &grezzo, const QString &testo, const QString &fissa)
{
    // Emptiness is judged on the text as it is, before any trimming. A field of blanks is
    // therefore not empty: Testo keeps the blanks, and Decimale refuses them because no digit is
    // left after the trim.
    const bool vuoto = testo.isEmpty();
    switch (regola) {
    // The key goes on unchanged, apostrophes included; fissa stands in for it only when the field
    // is empty and a fissa was given.
    case Regola::Chiave: return {vuoto && !fissa.isEmpty() ? fissa : testo, {}};
    case Regola::ChiaveIntera: {
        // an empty key stays the empty text, which the archive refuses as the statement shows
        bool intero = vuoto;
        // The conversion is a check only, its number is dropped. "12A" and a number beyond 64 bits
        // both leave intero false and are refused.
        if (!vuoto)
            testo.trimmed().toLongLong(&intero);
        if (!intero)
            return {{}, "codice non numerico \"" + testo + "\""};
        // The key is bound as text, trimmed so that " 42 " and "42" are the same identifier.
        return {testo.trimmed(), {}};
    }
    // A key is converted like the fields that refer to it: a client code holding an apostrophe is
    // changed here and, under TestoAcuto, in the invoices and appointments too. Changing one side
    // alone would break the match between them.
    case Regola::ChiaveAcuto: return {ApostrofoInAcuto(vuoto && !fissa.isEmpty() ? fissa : testo), {}};
    // An empty field falls back on the column's fissa, passed through TestoONull; a text that is
    // present is left alone, blanks and apostrophes included.
    case Regola::Testo:
        if (vuoto)
            return {TestoONull(fissa), {}};
        return {testo, {}};
    case Regola::TestoAcuto:
        if (vuoto)
            return {TestoONull(fissa), {}};
        return {ApostrofoInAcuto(testo), {}};
    // The two date rules differ only for values that arrive as text, where the century may have to
    // be chosen. A typed date already has its full year and is taken as it is.
    case Regola::Data:
    case Regola::DataPassata: {
        if (vuoto)
            return {QVariant(), {}};
        QDate d;
        // The type of the raw value is looked at before its text, so that a real date is not
        // written out and parsed again. A date with a time loses the time here.
        if (grezzo.typeId() == QMetaType::QDate)
            d = grezzo.toDate();
        else if (grezzo.typeId() == QMetaType::QDateTime)
            d = grezzo.toDateTime().date();
        else
            d = dataDaTesto(testo, regola == Regola::DataPassata);
        if (!d.isValid())
            return {{}, "data non valida \"" + testo + "\""};
        return {d, {}};
    }
    // The rules part only on an empty field: Ora writes midnight, "00:00", and OraONull writes
    // NULL. A column that must hold a time needs the first.
    case Regola::Ora:
    case Regola::OraONull: {
        if (vuoto)
            return {regola == Regola::Ora ? QVariant(QStringLiteral("00:00")) : QVariant(), {}};
        QTime o;
        // As with the dates, a typed time is used directly and only a text is parsed. Seconds are
        // accepted on input but dropped by the HH:mm written below.
        if (grezzo.typeId() == QMetaType::QTime)
            o = grezzo.toTime();
        else if (grezzo.typeId() == QMetaType::QDateTime)
            o = grezzo.toDateTime().time();
        else
            o = oraDaTesto(testo);
        if (!o.isValid())
            return {{}, "ora non valida \"" + testo + "\""};
        // bound as the text hh:nn, as the statement shows it
        return {o.toString(QStringLiteral("HH:mm")), {}};
    }
    case Regola::Decimale: {
        if (vuoto)
            return {QVariant(), {}};
        // exactly, from its digits: never through a double. One pass over the
        // text, as [+-]?(\d+([.,]\d*)?|[.,]\d+) reads it: a table of many
        // thousands of rows has a number in most of its fields
        const QStringView t = QStringView(testo).trimmed();
        const qsizetype n = t.size();
        qsizetype i = 0;
        auto cifra = [&](qsizetype k) { return t[k] >= QLatin1Char('0') && t[k] <= QLatin1Char('9'); };
        // The sign is remembered and applied at the very end, so that the digits, the padding and
        // the rounding work on a positive number.
        const bool negativo = n > 0 && t[0] == QLatin1Char('-');
        if (n > 0 && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')))
            ++i;
        qint64 interi = 0, decimali = 0;
        int nInteri = 0, nDecimali = 0;
        bool arrotonda = false, punto = false;
        // The count goes on past the fifteenth digit while the value stops growing, so a very long
        // number cannot overflow before it is refused below. Leading zeros count as digits too.
        for (; i < n && cifra(i); ++i, ++nInteri)
            if (nInteri < 15)
                interi = interi * 10 + (t[i].unicode() - '0');
        // Comma and point both mean the decimals, and only one of them may appear. "1.234" is one
        // and 234 thousandths; "1.234,56" stops at the comma with text left over and is refused,
        // so thousands separators are not accepted.
        if (i < n && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))) {
            punto = true;
            // Digits up to Importo::Decimali are kept, the next one decides the rounding, and
            // those after it are read but have no effect. They must still be consumed, or the
            // check for leftover text would refuse the number.
            for (++i; i < n && cifra(i); ++i, ++nDecimali) {
                const int c = t[i].unicode() - '0';
                if (nDecimali < Importo::Decimali)
                    decimali = decimali * 10 + c;
                else if (nDecimali == Importo::Decimali)
                    arrotonda = c >= 5;
            }
        }
        // Refused are leftover characters, a text with no digit at all such as "+" or ",", and
        // more than 14 integer digits, which keeps the scaled value within 64 bits. "5," and ",5"
        // both pass.
        if (i < n || (nInteri == 0 && !(punto && nDecimali > 0)) || nInteri > 14)
            return {{}, "numero non valido \"" + testo + "\""};
        // Short decimals are padded to full scale: with four decimals "0,5" has read a 5 and
        // becomes 5000. Without this it would count as 0.0005.
        for (int k = nDecimali; k < Importo::Decimali; ++k)
            decimali *= 10;
        // With four decimals "12,34567" gives 120000 + 3456, plus 1 because the fifth digit is 7:
        // 123457, that is 12.3457. The carry passes into the integers by itself, "0,99995" giving
        // 10000. As the sign comes afterwards, halves round away from zero.
        qint64 v = interi * Importo::Unita + decimali + (arrotonda ? 1 : 0);
        if (negativo)
            v = -v;
        return {QVariant::fromValue(Importo::DaDecimillesimi(v)), {}};
    }
    // The value stays a text: commas become points and nothing is checked, so a text that is not a
    // number passes here and meets its first test in the statement.
    case Regola::DecimaleTesto: {
        if (vuoto)
            return {QVariant(), {}};
        QString t = testo;
        return {t.replace(QLatin1Char(','), QLatin1Char('.')), {}};
    }
    // These rules cannot be answered from one field, so the result is null without a reason. A
    // Fissa column has its text written into the statement by IstruzioneMembro and takes no
    // parameter; a Classificazione1 column names a second field in its fissa, which is out of
    // reach here.
    case Regola::Fissa:
    case Regola::DatiIncompleti:
    case Regola::Classificazione1: return {QVariant(), {}};
    }
    return {QVariant(), {}};
}

// The same conversion for callers that can make the text on demand. Typed dates and valid typed
// times return before testo is called; everything else calls it once and takes the full path, so a
// new rule has to be added only there.
ValoreImport ValoreDaRegola(Regola regola, const QVariant &grezzo, const std::function<QString()> &testo,
                            const QString &fissa)
{
    // a migration reads millions of them: the text of a date is made for nothing
    if ((regola == Regola::Data || regola == Regola::DataPassata) && grezzo.typeId() == QMetaType::QDate) {
        // An invalid typed date is an empty field and gives NULL with no reason, not a refusal.
        const QDate d = grezzo.toDate();
        return {d.isValid() ? QVariant(d) : QVariant(), {}};
    }
    // An invalid typed time is left to the full path on purpose: what an empty time becomes
    // depends on the rule, "00:00" for Ora and NULL for OraONull.
    if ((regola == Regola::Ora || regola == Regola::OraONull) && grezzo.typeId() == QMetaType::QTime &&
        grezzo.toTime().isValid())
        return {grezzo.toTime().toString(QStringLiteral("HH:mm")), {}};
    return ValoreDaRegola(regola, grezzo, testo(), fissa);
}

// Completes the insert: the lines of testa, which end with the opening bracket of VALUES, then one
// line for each column. The last column closes that bracket, so a member needs at least one column
// to give a whole statement.
QStringList IstruzioneMembro(const MembroImport &m)
{
    QStringList sql = m.testa;
    for (size_t i = 0; i < m.colonne.size(); ++i) {
        const ColonnaImport &c = m.colonne[i];
        const QString fine = i + 1 < m.colonne.size() ? QStringLiteral(",") : QStringLiteral(")");
        // Parameters are numbered by the column's position, and a fixed column uses up its number.
        // In CONTIPR the first column is a GEN_ID call, so the first parameter is :V2; whoever
        // binds must count the same way and skip the fixed ones.
        sql << (c.regola == Regola::Fissa ? c.fissa : ":V" + QString::number(i + 1)) + fine;
    }
    return sql;
}

// Reads the target's column names back from the insert itself, so they are not listed a second
// time. The name at position i belongs to the column at position i of m.colonne.
QStringList ColonneDestinazione(const MembroImport &m)
{
    const QString testa = m.testa.join(' ');
    // The first bracket pair is the column list, as it comes before VALUES and holds no brackets
    // of its own. An insert without a list has only the open bracket of VALUES, finds no closing
    // one and gives an empty result.
    const qsizetype apre = testa.indexOf('('), chiude = testa.indexOf(')', apre + 1);
    if (apre < 0 || chiude < 0)
        return {};
    QStringList colonne = testa.mid(apre + 1, chiude - apre - 1).split(',');
    // The lines were joined with a blank after their final comma, which leaves a space before some
    // names; the trim removes it. Upper case makes comparisons independent of how the statement is
    // written.
    for (QString &c : colonne)
        c = c.trimmed().toUpper();
    return colonne;
}

namespace {

// A fissa not given becomes an empty string, which ValoreDaRegola takes as no fallback. Its
// meaning depends on the rule: a substitute for an empty field, or SQL text for Regola::Fissa.
// facoltativo and altrimenti are only recorded, as ValoreDaRegola receives neither.
ColonnaImport col(const char *campo, Regola r, const char *fissa = nullptr, bool facoltativo = false,
                  Regola altrimenti = Regola::Testo)
{
    return {QString::fromLatin1(campo), r, fissa ? QString::fromLatin1(fissa) : QString(), facoltativo, altrimenti};
}

// Columns and testa are paired by position alone. Adding, removing or moving a column in one
// without the other sends values into the wrong target columns, with no check here to notice it.
MembroImport membro(const QString &tabella, const QStringList &testa, std::vector<ColonnaImport> colonne)
{
    MembroImport m;
    m.tabella = tabella;
    m.testa = testa;
    m.colonne = std::move(colonne);
    return m;
}

ColonnaImport opz(const char *campo) { return col(campo, Regola::Testo, nullptr, true); }

// A header of the four document kinds: its old code is its identifier.
MembroImport testata(const QString &tabella, const QString &righe, bool conNFtProf)
{
    // The four kinds share one layout, apart from NFTPROF, and differ in the table names. righe
    // serves only the cleanup statement, which deletes the lines whose IDFATTURA has no header:
    // for FATTURE, the orphans of RIGHE.
    MembroImport m;
    m.tabella = tabella;
    // curavel-aree: nome (the migration loads whole tables of every area)
    m.testa = QStringList{"INSERT INTO " + tabella + "(ID,DATAFATTURA,NFATTURA," +
                              (conNFtProf ? QStringLiteral("NFTPROF,") : QString()),
                          "CODICECLIENTE,CODICEPROFESSIONISTA,CODICEPRESTAZIONE,",
                          "TIPOIVA,TOTALEIMPORTI,PERCIVA,IMPORTOIVA,TOTALEFATTURA,",
                          "GENERATOTIMBROPROF,GENERATAPRESTAZIONE,TIPOFATT,",
                          "IMPONIBILE1,ALIQUOTA1,IMPOSTA1,IMPONIBILE2,ALIQUOTA2,",
                          "IMPOSTA2,IMPONIBILE3,ALIQUOTA3,IMPOSTA3,PUNTEGGIO,",
                          "FLAG1,FLAG2,FLAG3,PAGAMENTO,IDPREFT,OP1,OP2) VALUES("};
    m.colonne = {col("Codice", Regola::ChiaveIntera), col("DataFattura", Regola::Data),
                 col("NFattura", Regola::TestoAcuto)};
    // NFTPROF is the fourth column here and in the list of testa above; the same flag decides
    // both, so they stay aligned. The client's code after it moves from :V4 to :V5.
    if (conNFtProf)
        m.colonne.push_back(col("NFtProf", Regola::TestoAcuto));
    // The order is that of testa, which matters most where the names differ: CodiceInternoPreFT is
    // the source of IDPREFT only because it stands third from the end in both.
    for (const ColonnaImport &c : {col("CodiceCliente", Regola::TestoAcuto),
                                   col("CodiceProfessionista", Regola::TestoAcuto),
                                   col("CodicePrestazione", Regola::TestoAcuto),
                                   col("TipoIVA", Regola::TestoAcuto),
                                   col("TotaleImporti", Regola::Decimale),
                                   col("PercIVA", Regola::Decimale),
                                   col("ImportoIVA", Regola::Decimale),
                                   col("TotaleFattura", Regola::Decimale),
                                   col("GeneratoTimbroProf", Regola::Testo),
                                   col("GenerataPrestazione", Regola::Testo),
                                   col("TipoFatt", Regola::TestoAcuto),
                                   col("Imponibile1", Regola::Decimale),
                                   col("Aliquota1", Regola::Decimale),
                                   col("Imposta1", Regola::Decimale),
                                   col("Imponibile2", Regola::Decimale),
                                   col("Aliquota2", Regola::Decimale),
                                   col("Imposta2", Regola::Decimale),
                                   col("Imponibile3", Regola::Decimale),
                                   col("Aliquota3", Regola::Decimale),
                                   col("Imposta3", Regola::Decimale),
                                   col("Punteggio", Regola::Decimale),
                                   col("Flag1", Regola::Decimale),
                                   col("Flag2", Regola::Testo),
                                   opz("Flag3"),
                                   opz("Pagamento"),
                                   opz("CodiceInternoPreFT"),
                                   opz("Op1"),
                                   opz("Op2")})
        m.colonne.push_back(c);
    m.campoDuplicati = QStringLiteral("Codice");
    // The old Codice is written straight into ID without drawing from the counter, which therefore
    // does not move by itself. These names tell which counter goes with which old field and new
    // column, since a counter left behind would later give out identifiers already taken. For
    // FATTURE the name is IDFATTURECOUNTER.
    m.generatore = "ID" + tabella + "COUNTER";
    m.campoGeneratore = QStringLiteral("Codice");
    m.colonnaGeneratore = QStringLiteral("ID");
    // curavel-aree: nome (the migration loads whole tables of every area)
    m.pulizia =
        QStringList{"DELETE FROM " + righe, QStringLiteral("WHERE (IDFATTURA NOT IN(SELECT ID FROM ") + tabella + "))"};
    return m;
}

// The rows of a document kind, copied whole under their old header's code.
MembroImport righeDocumento(const QString &tabella, const QString &testata)
{
    MembroImport m;
    m.tabella = tabella;
    // curavel-aree: nome (the migration loads whole tables of every area)
    m.testa = QStringList{"INSERT INTO " + tabella + "(IDFATTURA,NRIGA,QUANTITA,",
                          "DESCRIZIONE,PREZZOUNITARIO,IMPORTO,", "CODICEPRESTAZIONE,PERCENTUALE,ALIQUOTAIVA) VALUES("};
    // Since a header keeps its old code as its ID, the old CodiceFattura already is the right
    // IDFATTURA and no table of old and new numbers is needed. This would stop working if the
    // headers were renumbered.
    m.colonne = {col("CodiceFattura", Regola::ChiaveIntera),
                 col("NRiga", Regola::ChiaveIntera),
                 col("Quantita", Regola::Decimale),
                 col("Descrizione", Regola::TestoAcuto),
                 col("PrezzoUnitario", Regola::Decimale),
                 col("Importo", Regola::Decimale),
                 col("CodicePrestazione", Regola::TestoAcuto),
                 col("Percentuale", Regola::Decimale),
                 col("AliquotaIVA", Regola::Decimale)};
    // The header table and the column that points to it, so that lines can be matched to their
    // header without parsing the statement.
    m.testata = testata;
    m.colonnaTestata = QStringLiteral("IDFATTURA");
    return m;
}

// A code table of the clients' fields.
MembroImport codici(const QString &tabella, bool conIstat = false)
{
    MembroImport m;
    m.tabella = tabella;
    // curavel-aree: nome (the migration loads whole tables of every area)
    m.testa = QStringList{
        "INSERT INTO " + tabella + (conIstat ? "(CODICE,DESCRIZIONE,CODICEISTAT)" : "(CODICE,DESCRIZIONE)"), "VALUES("};
    // The code is kept exactly as it was, while the description has its apostrophes converted.
    // conIstat adds the third column both in the statement above and here.
    m.colonne = {col("Codice", Regola::Chiave), col("Descrizione", Regola::TestoAcuto)};
    if (conIstat)
        m.colonne.push_back(col("CodiceIstat", Regola::TestoAcuto));
    return m;
}

// The clients: the older archive's columns carry the target's names and go
// unchanged; the Paradox table's lack five of them and turn apostrophes into "´".
MembroImport clienti(bool paradox)
{
    // One target column: its name, the Paradox field it comes from, the rule for the Paradox
    // source, and whether only the older archive has it.
    struct C {
        const char *colonna, *campo;
        Regola px;
        bool soloArchivio;
    };
    const Regola A = Regola::TestoAcuto, T = Regola::Testo;
    // One list serves both sources, and the names and the columns come from the same pass over it,
    // so they cannot get out of step. A new client column needs a single row here.
    const std::vector<C> mappa{{"CODICE", "Codice", Regola::ChiaveAcuto, false},
                               {"RAGSOC", "RagSoc", A, false},
                               {"PI", "Pi", A, false},
                               {"CF", "Cf", A, false},
                               {"INDIRIZZO", "Indirizzo", A, false},
                               {"CAP", "Cap", A, false},
                               {"CITTA", "Citta", A, false},
                               {"PROVINCIA", "Provincia", A, false},
                               {"TELEFONO", "Telefono", A, false},
                               {"PAGAMENTO", "Pagamento", A, false},
                               {"BANCA", "Banca", A, false},
                               {"TELAB", "TelAb", A, false},
                               {"TELUFF", "TelUff", A, false},
                               {"TELCEL", "TelCel", A, false},
                               {"TELFAX", "TelFax", A, false},
                               {"CELLRICHIAMIEAVVISI", "CELLRICHIAMIEAVVISI", T, true},
                               {"NOTE", "Note", A, false},
                               {"INVIATODA", "InviatoDa", A, false},
                               {"MEDICOCURANTE", "MedicoCurante", A, false},
                               {"DATANASCITA", "DataNascita", Regola::DataPassata, false},
                               {"LUOGONASCITA", "LuogoNascita", A, false},
                               {"DATIINCOMPLETI", "DatiIncompleti", Regola::DatiIncompleti, false},
                               {"STATUS", "Status", A, false},
                               {"DATARICHIAMO", "DataRichiamo", Regola::Data, false},
                               {"MOTIVORICHIAMO", "MotivoRichiamo", A, false},
                               {"AZIONERICHIAMO", "AzioneRichiamo", A, false},
                               {"CLASSIFICAZIONE1", "Classificazione1", Regola::Classificazione1, false},
                               {"CLASSIFICAZIONE2", "Classificazione2", A, false},
                               {"NUMEROLIBRETTOSANITARIO", "NumeroLibrettoSanitario", A, false},
                               {"NUMEROASL", "NumeroAsl", T, false},
                               {"CODICEREGIONALEMEDICO", "CodiceRegionaleMedico", A, false},
                               {"ESENZIONE", "Esenzione", A, false},
                               {"SESSO", "Sesso", T, false},
                               {"EMAIL", "EMAIL", T, true},
                               {"CONSENSO1RICHIAMI", "CONSENSO1RICHIAMI", T, true},
                               {"CONSENSO2AVVISOVISITE", "CONSENSO2AVVISOVISITE", T, true},
                               {"CONSENSO3VARIE", "CONSENSO3VARIE", T, true}};
    MembroImport m;
    m.tabella = QStringLiteral("CLIENTI");
    QStringList nomi;
    for (const C &c : mappa) {
        // A skipped row enters neither the names nor the columns, so the numbering stays
        // continuous. NOTE is :V17 from the older archive and :V16 from Paradox, where
        // CELLRICHIAMIEAVVISI before it is missing.
        if (paradox && c.soloArchivio)
            continue;
        nomi << QString::fromLatin1(c.colonna);
        ColonnaImport k;
        k.campo = paradox ? QString::fromLatin1(c.campo) : QString::fromLatin1(c.colonna);
        // Paradox uses the rule of the list. For the older archive the converting rules fall back
        // to their plain forms, ChiaveAcuto to Chiave and TestoAcuto to Testo, while the dates and
        // the two special rules stay.
        if (paradox) {
            k.regola = c.px;
            k.altrimenti = c.px == Regola::Classificazione1 ? A : T;
        } else {
            // the older archive's values as they stand
            k.regola = c.px == Regola::ChiaveAcuto ? Regola::Chiave
                       : c.px == Regola::Data || c.px == Regola::DataPassata || c.px == Regola::DatiIncompleti ||
                               c.px == Regola::Classificazione1
                           ? c.px
                           : T;
            k.altrimenti = T;
        }
        // Here fissa is no fallback value but the name of the other field to look at, spelled as
        // the source in use spells it.
        if (c.px == Regola::Classificazione1)
            k.fissa = paradox ? QStringLiteral("DatiIncompleti") : QStringLiteral("DATIINCOMPLETI");
        m.colonne.push_back(k);
    }
    // the column list a few names a line, as the statement is shown
    QStringList testa;
    QString riga = QStringLiteral("INSERT INTO CLIENTI(");
    for (int i = 0; i < nomi.size(); ++i) {
        riga += nomi[i] + (i + 1 < nomi.size() ? QStringLiteral(",") : QStringLiteral(") VALUES("));
        // A line is closed once it passes 40 characters: the first ends after INDIRIZZO, at 50.
        // The test on the last name writes out the remainder, which carries the opening of VALUES
        // and would otherwise be lost.
        if (riga.size() > 40 || i + 1 == nomi.size()) {
            testa << riga;
            riga.clear();
        }
    }
    m.testa = testa;
    // Only the older archive is read through SQL. SELECT * works because each field is looked up
    // under the target column's own name, set as campo above.
    if (!paradox) {
        m.conteggioVecchio = QStringList{QStringLiteral("SELECT COUNT(*) AS TOT FROM CLIENTI")};
        m.selezioneVecchio = QStringList{QStringLiteral("SELECT * FROM CLIENTI ORDER BY CODICE")};
    }
    return m;
}

} // namespace

// As in the functions below, the description is built at the first call and then shared,
// read-only, until the program ends; callers may keep the reference.
const MembroImport &MembroAGETEST()
{
    static const MembroImport m = [] {
        MembroImport a = membro(
            "AGETEST",
            {"INSERT INTO AGETEST(ID,DATA,", "CODICEPROFESSIONISTA,TIPOTEMPO,", "FLAGCOLLEGAMENTO,STATUS) VALUES("},
            {col("CodiceInterno", Regola::ChiaveIntera), col("Data", Regola::Data),
             col("CodiceProfessionista", Regola::TestoAcuto), col("TipoTempo", Regola::Testo),
             col("FlagCollegamento", Regola::Testo), col("Status", Regola::Testo, nullptr, true)});
        // The old CodiceInterno becomes ID, and the same field serves to find duplicates and to
        // line up the counter. The cleanup then removes the AGERIG rows whose IDSCHEDA matches no
        // AGETEST row.
        a.campoDuplicati = QStringLiteral("CodiceInterno");
        a.generatore = QStringLiteral("IDAGETESTCOUNTER");
        a.campoGeneratore = QStringLiteral("CodiceInterno");
        a.colonnaGeneratore = QStringLiteral("ID");
        a.pulizia = QStringList{"DELETE FROM AGERIG", "WHERE (IDSCHEDA NOT IN(SELECT ID FROM AGETEST))"};
        return a;
    }();
    return m;
}

// CodiceScheda is the old identifier that AGETEST keeps as its ID, so the link holds without
// translation. An empty CodiceStanza falls back on "0". Ora goes as a key, its text untouched, and
// not through the time rules that would rewrite it as HH:mm.
const MembroImport &MembroAGERIG()
{
    static const MembroImport m = membro(
        "AGERIG",
        {"INSERT INTO AGERIG(IDSCHEDA,ORA,CODICESTANZA,", "DATA,COLORE,CODICEPRESTAZIONE,CODICECLIENTE,",
         "CODICECOLLEGAMENTO,TIPOPRESTAZIONE,NOTE,", "OPERATORE,DATAULTIMAMODIFICA,COGNOMENOME,", "TEL) VALUES("},
        {col("CodiceScheda", Regola::ChiaveIntera), col("Ora", Regola::Chiave), col("CodiceStanza", Regola::Testo, "0"),
         col("Data", Regola::Data), col("Colore", Regola::Testo), col("CodicePrestazione", Regola::TestoAcuto),
         col("CodiceCliente", Regola::TestoAcuto), col("CodiceCollegamento", Regola::Testo),
         col("TipoPrestazione", Regola::TestoAcuto), col("Note", Regola::TestoAcuto),
         col("Operatore", Regola::TestoAcuto), col("DataUltimaModifica", Regola::Data),
         col("CognomeNome", Regola::TestoAcuto), col("Tel", Regola::TestoAcuto)});
    return m;
}

// The ID is drawn from the counter inside the statement, so no old field supplies it and the first
// parameter is :V2. The counter advances by itself, which is why none is named here as it is for
// AGETEST. An empty Ora stays NULL instead of turning into midnight.
const MembroImport &MembroSTOAGE()
{
    static const MembroImport m = membro(
        "STOAGE",
        {"INSERT INTO STOAGE(ID,DATAMODIFICA,ORAMODIFICA,", "OPERAZIONE,DATA,CODICEPROFESSIONISTA,ORA,",
         "CODICESTANZA,COLORE,CODICEPRESTAZIONE,", "CODICECLIENTE,CODICECOLLEGAMENTO,TIPOPRESTAZIONE,",
         "NOTE,OPERATORE,DATAULTIMAMODIFICA,COGNOMENOME,", "TEL) VALUES("},
        {col("", Regola::Fissa, "GEN_ID(IDSTOAGECOUNTER,1)"), col("DataModifica", Regola::Data),
         col("OraModifica", Regola::Testo), col("Operazione", Regola::TestoAcuto), col("Data", Regola::Data),
         col("CodiceProfessionista", Regola::TestoAcuto), col("Ora", Regola::OraONull),
         col("CodiceStanza", Regola::Testo), col("Colore", Regola::Testo), col("CodicePrestazione", Regola::TestoAcuto),
         col("CodiceCliente", Regola::TestoAcuto), col("CodiceCollegamento", Regola::Testo),
         col("TipoPrestazione", Regola::Testo), col("Note", Regola::TestoAcuto), col("Operatore", Regola::Testo),
         col("DataUltimaModifica", Regola::Data), col("CognomeNome", Regola::TestoAcuto),
         col("Tel", Regola::TestoAcuto)});
    return m;
}

// An empty Ora is written as "00:00", so each row has a time, and an Ora arriving as the text
// "8.30" becomes "08:30".
const MembroImport &MembroSETTB()
{
    static const MembroImport m =
        membro("SETTB", {"INSERT INTO SETTB(CODICEPROFESSIONISTA,GIORNO,", "ORA,CODICESTANZA,COLORE) VALUES("},
               {col("CodiceProfessionista", Regola::ChiaveAcuto), col("Giorno", Regola::Chiave),
                col("Ora", Regola::Ora), col("CodiceStanza", Regola::Chiave), col("Colore", Regola::Testo)});
    return m;
}

const MembroImport &MembroPROFAPP()
{
    static const MembroImport m =
        membro("PROFAPP",
               {"INSERT INTO PROFAPP(CODICE,DESCRIZIONE,TEMPO,", "CLASSIFICAZIONE,CODICECOLLEGAMENTO,FISIOTERAPIA)",
                "VALUES("},
               {col("Codice", Regola::ChiaveAcuto), col("Descrizione", Regola::TestoAcuto), col("Tempo", Regola::Testo),
                col("Classificazione", Regola::TestoAcuto), col("CodiceCollegamento", Regola::TestoAcuto),
                col("FisioTerapia", Regola::Testo)});
    return m;
}

const MembroImport &MembroCOLORI()
{
    static const MembroImport m =
        membro("COLORI", {"INSERT INTO COLORI(CODICE,COLORE,DESCRIZIONE)", "VALUES("},
               {col("Codice", Regola::Chiave), col("Colore", Regola::Testo), col("Descrizione", Regola::TestoAcuto)});
    return m;
}

// Only the description is converted; an apostrophe in the code stays, so fields that refer to this
// code have to keep theirs as well.
const MembroImport &MembroC1PAPP()
{
    static const MembroImport m = membro("C1PAPP", {"INSERT INTO C1PAPP(CODICE,DESCRIZIONE)", "VALUES("},
                                         {col("Codice", Regola::Chiave), col("Descrizione", Regola::TestoAcuto)});
    return m;
}

// The table names given here must mirror those of the matching lines below: FATTURE with RIGHE,
// FATTUR2 with RIGHE2, FTPROF with RFTPROF, PREFATT with PRERIGH. The headers use the pair for the
// cleanup, the lines to name their header.
const MembroImport &MembroFATTURE()
{
    static const MembroImport m = testata("FATTURE", "RIGHE", false);
    return m;
}
const MembroImport &MembroFATTUR2()
{
    static const MembroImport m = testata("FATTUR2", "RIGHE2", false);
    return m;
}
// The one kind with the additional NFTPROF number, hence the true: its insert has 32 columns
// against the 31 of the others.
const MembroImport &MembroFTPROF()
{
    static const MembroImport m = testata("FTPROF", "RFTPROF", true);
    return m;
}
const MembroImport &MembroPREFATT()
{
    static const MembroImport m = testata("PREFATT", "PRERIGH", false);
    return m;
}
const MembroImport &MembroRIGHE()
{
    static const MembroImport m = righeDocumento("RIGHE", "FATTURE");
    return m;
}
const MembroImport &MembroRIGHE2()
{
    static const MembroImport m = righeDocumento("RIGHE2", "FATTUR2");
    return m;
}
const MembroImport &MembroRFTPROF()
{
    static const MembroImport m = righeDocumento("RFTPROF", "FTPROF");
    return m;
}
const MembroImport &MembroPRERIGH()
{
    static const MembroImport m = righeDocumento("PRERIGH", "PREFATT");
    return m;
}

// The Paradox source: 32 of the 37 columns, apostrophes converted, no queries set.
const MembroImport &MembroCLIENTIPX()
{
    static const MembroImport m = clienti(true);
    return m;
}
// The older archive as source: all 37 columns, texts unchanged, with the count and the ordered
// selection filled in. Both variants write to the same CLIENTI table.
const MembroImport &MembroCLIENTIFDB()
{
    static const MembroImport m = clienti(false);
    return m;
}
// The only code table of this group with an ISTAT code, so the only one that asks for the third
// column.
const MembroImport &MembroASL()
{
    static const MembroImport m = codici("ASL", true);
    return m;
}
const MembroImport &MembroAZIONE()
{
    static const MembroImport m = codici("AZIONE");
    return m;
}
const MembroImport &MembroCLCLI1()
{
    static const MembroImport m = codici("CLCLI1");
    return m;
}
const MembroImport &MembroCLCLI2()
{
    static const MembroImport m = codici("CLCLI2");
    return m;
}
const MembroImport &MembroMOTIVI()
{
    static const MembroImport m = codici("MOTIVI");
    return m;
}
const MembroImport &MembroSTATUS()
{
    static const MembroImport m = codici("STATUS");
    return m;
}
const MembroImport &MembroTIPIRATE()
{
    static const MembroImport m = codici("TIPIRATE");
    return m;
}

const MembroImport &MembroPROFESS()
{
    static const MembroImport m = [] {
        MembroImport p;
        p.tabella = QStringLiteral("PROFESS");
        p.testa = QStringList{"INSERT INTO PROFESS(CODICE,RAGSOC,TRAGSOC,TITOLO,",
                              "TTITOLO,SPECIALITA,TSPECIALITA,ISCROM,TISCROM,",
                              "PI,TPI,CF,TCF,INDIRIZZO,TINDIRIZZO,CAP,TCAP,",
                              "CITTA,TCITTA,PROVINCIA,TPROVINCIA,TELEFONO,",
                              "TTELEFONO,TELAB,TTELAB,TELUFF,TTELUFF,TELCEL,",
                              "TTELCEL,TELFAX,TTELFAX,NOTE,DATANASCITA,",
                              "LUOGONASCITA) VALUES("};
        p.colonne = {col("Codice", Regola::ChiaveAcuto)};
        // Each field is followed at once by its T column, in the alternating order of testa:
        // RagSoc is :V2 and TRagSoc :V3, and so on to Note at :V32. Splitting the loop into fields
        // first and flags after would shift nearly all of them.
        for (const char *c : {"RagSoc", "Titolo", "Specialita", "IscrOM", "Pi", "Cf", "Indirizzo", "Cap", "Citta",
                              "Provincia", "Telefono", "TelAb", "TelUff", "TelCel", "TelFax"}) {
            p.colonne.push_back(col(c, Regola::TestoAcuto));
            // its print flag, copied as it stands
            p.colonne.push_back({"T" + QString::fromLatin1(c), Regola::Testo, {}, false, Regola::Testo});
        }
        p.colonne.push_back(col("Note", Regola::TestoAcuto));
        // A birth date cannot lie ahead, so two-digit years go to the last century that keeps them
        // past; under Regola::Data a person born in 1931 and written as 31 would be dated 2031.
        p.colonne.push_back(col("DataNascita", Regola::DataPassata));
        p.colonne.push_back(col("LuogoNascita", Regola::TestoAcuto));
        return p;
    }();
    return m;
}

// Both parts of the key are converted, as the professional and service codes on the invoices are,
// so the price list still answers to the codes found there. Prices and percentages go through the
// exact decimal rule.
const MembroImport &MembroPRESTAZ()
{
    static const MembroImport m =
        membro("PRESTAZ",
               {"INSERT INTO PRESTAZ(CODICEPROFESSIONISTA,", "CODICEPRESTAZIONE,DESCRIZIONE1,DESCRIZIONE2,",
                "PREZZOUNITARIO,PERCENTUALE,PUNTEGGIO) VALUES("},
               {col("CodiceProfessionista", Regola::ChiaveAcuto), col("CodicePrestazione", Regola::ChiaveAcuto),
                col("Descrizione1", Regola::TestoAcuto), col("Descrizione2", Regola::TestoAcuto),
                col("PrezzoUnitario", Regola::Decimale), col("Percentuale", Regola::Decimale),
                col("Punteggio", Regola::Decimale)});
    return m;
}

const MembroImport &MembroPRESTSTD()
{
    static const MembroImport m = [] {
        MembroImport p;
        p.tabella = QStringLiteral("PRESTSTD");
        p.testa =
            QStringList{"INSERT INTO PRESTSTD(CODICEPRESTAZIONE,",   "DATAULTIMOAGGIORNAMENTO,DESCRIZIONEPRESTAZIONE,",
                        "TEMPOTOTALEPRESTAZIONE,COSTOINTERNO,",      "PERCENTUALESTANDARD,PREZZOBASE,PREZZO1,PREZZO2,",
                        "PREZZO3,NUMEROSEDUTE,GRUPPOPRESTAZIONE,",   "TEMPOPERSONALEMEDICO,TEMPOPERSONALENONMEDICO,",
                        "TOTALECOSTOMATERIALI,TOTALECOSTOIMPIANTI,", "TOTALECOSTOPERSONALE,TOTALECOSTIGENERALI,",
                        "TOTALECOSTI,PERCTEMPOSTRUTTTEO,",           "PERCTEMPOSTRUTTREALE,PUNTEGGIO) VALUES("};
        // The 22 columns are added in runs of equal rule, but still in the order of testa. A field
        // cannot be moved to another loop because its rule fits; it would change its place in the
        // statement.
        p.colonne = {col("CodicePrestazione", Regola::ChiaveAcuto), col("DataUltimoAggiornamento", Regola::Data),
                     col("DescrizionePrestazione", Regola::TestoAcuto)};
        for (const char *c : {"TempoTotalePrestazione", "CostoInterno", "PercentualeStandard", "PrezzoBase", "Prezzo1",
                              "Prezzo2", "Prezzo3"})
            p.colonne.push_back(col(c, Regola::Decimale));
        // This field interrupts the two runs of decimals: it is passed on as text, without the
        // numeric check its neighbours get.
        p.colonne.push_back(col("NumeroSedute", Regola::Testo));
        p.colonne.push_back(col("GruppoPrestazione", Regola::TestoAcuto));
        for (const char *c : {"TempoPersonaleMedico", "TempoPersonaleNonMedico", "TotaleCostoMateriali",
                              "TotaleCostoImpianti", "TotaleCostoPersonale", "TotaleCostiGenerali", "TotaleCosti",
                              "PercTempoStruttTeo", "PercTempoStruttReale", "Punteggio"})
            p.colonne.push_back(col(c, Regola::Decimale));
        return p;
    }();
    return m;
}

const MembroImport &MembroSTANZE()
{
    static const MembroImport m =
        membro("STANZE", {"INSERT INTO STANZE(CODICE,DESCRIZIONE,", "NUMEROMAXPERSONE,BOX,LETTERAST,COLOREST) VALUES("},
               {col("Codice", Regola::Chiave), col("Descrizione", Regola::TestoAcuto),
                col("NumeroMaxPersone", Regola::Testo), col("Box", Regola::Testo), opz("LetteraSt"), opz("ColoreSt")});
    return m;
}

const MembroImport &MembroMACCHIN()
{
    static const MembroImport m =
        membro("MACCHIN", {"INSERT INTO MACCHIN(CODICE,DESCRIZIONE,", "NUMEROMACCHINEINDOTAZ) VALUES("},
               {col("Codice", Regola::Chiave), col("Descrizione", Regola::TestoAcuto),
                col("NumeroMacchineInDotaz", Regola::Testo)});
    return m;
}

const MembroImport &MembroMACPRES()
{
    static const MembroImport m =
        membro("MACPRES", {"INSERT INTO MACPRES(CODICEMACCHINA,", "CODICEPRESTAZIONE) VALUES("},
               {col("CodiceMacchina", Regola::Chiave), col("CodicePrestazione", Regola::Chiave)});
    return m;
}

// Unlike PROFESS there are no T columns between the fields, and the code is kept with its
// apostrophes. The loop ends with Note, which comes just before the birth date in testa.
const MembroImport &MembroPERSONE()
{
    static const MembroImport m = [] {
        MembroImport p;
        p.tabella = QStringLiteral("PERSONE");
        p.testa = QStringList{"INSERT INTO PERSONE(CODICE,RAGSOC,TITOLO,PI,CF,",
                              "INDIRIZZO,CAP,CITTA,PROVINCIA,TELEFONO,TELAB,", "TELUFF,TELCEL,TELFAX,NOTE,DATANASCITA,",
                              "LUOGONASCITA) VALUES("};
        p.colonne = {col("Codice", Regola::Chiave)};
        for (const char *c : {"RagSoc", "Titolo", "Pi", "Cf", "Indirizzo", "Cap", "Citta", "Provincia", "Telefono",
                              "TelAb", "TelUff", "TelCel", "TelFax", "Note"})
            p.colonne.push_back(col(c, Regola::TestoAcuto));
        p.colonne.push_back(col("DataNascita", Regola::DataPassata));
        p.colonne.push_back(col("LuogoNascita", Regola::TestoAcuto));
        return p;
    }();
    return m;
}

// Four columns but three parameters, :V2 to :V4, because the ID comes from the counter within the
// statement.
const MembroImport &MembroCONTIPR()
{
    static const MembroImport m =
        membro("CONTIPR", {"INSERT INTO CONTIPR(ID,CODICEPROFESSIONISTA,", "TIPOCONTO,CONTO) VALUES("},
               {col("", Regola::Fissa, "GEN_ID(IDCONTIPRCOUNTER,1)"), col("CodiceProfessionista", Regola::Chiave),
                col("TipoConto", Regola::Chiave), col("Conto", Regola::Testo)});
    return m;
}

const MembroImport &MembroRICHIAMI()
{
    static const MembroImport m = [] {
        MembroImport p;
        p.tabella = QStringLiteral("RICHIAMI");
        p.testa = QStringList{"INSERT INTO RICHIAMI(ID,DATACREAZIONE,",
                              "DATARICHIAMO,DATAINVIO,TIPOINVIO,CODICECLIENTE,",
                              "NOMECLIENTE,CODICEPROFESSIONISTA,",
                              "NOMEPROFESSIONISTA,CODICEPRESTAZIONE,",
                              "NOMEPRESTAZIONE,STATUS,TESTOSUGGERITO,",
                              "TESTOINVIATO,NUMCELL,NUMTEL,EMAIL,IDLANCIO,",
                              "TITOLOLANCIO) VALUES("};
        // The fields carry the target's own names in capitals, since this source is the older
        // archive and is read with SELECT *. The texts therefore use Testo and keep their
        // apostrophes, as the clients of the same archive do.
        p.colonne = {col("ID", Regola::ChiaveIntera), col("DATACREAZIONE", Regola::Data),
                     col("DATARICHIAMO", Regola::Data), col("DATAINVIO", Regola::Data)};
        for (const char *c : {"TIPOINVIO", "CODICECLIENTE", "NOMECLIENTE", "CODICEPROFESSIONISTA", "NOMEPROFESSIONISTA",
                              "CODICEPRESTAZIONE", "NOMEPRESTAZIONE", "STATUS", "TESTOSUGGERITO", "TESTOINVIATO",
                              "NUMCELL", "NUMTEL", "EMAIL", "IDLANCIO", "TITOLOLANCIO"})
            p.colonne.push_back(col(c, Regola::Testo));
        // The old ID is kept, so the counter is not drawn from during the copy and has to be named
        // for its realignment.
        p.generatore = QStringLiteral("IDRICHIAMICOUNTER");
        p.campoGeneratore = QStringLiteral("ID");
        p.colonnaGeneratore = QStringLiteral("ID");
        p.generatoreMinimo = 0;
        p.conteggioVecchio = QStringList{QStringLiteral("SELECT COUNT(*) AS TOT FROM RICHIAMI")};
        p.selezioneVecchio = QStringList{QStringLiteral("SELECT * FROM RICHIAMI ORDER BY ID")};
        return p;
    }();
    return m;
}

// Joins the counted fields for a message and returns their sum through totale, which is reset
// first, so the caller's old value does not matter. Note with 3 and Citta with 2 give "Note (3),
// Citta (2)" and 5; an empty list gives an empty text and 0.
QString ElencoCampiContati(const std::vector<std::pair<QString, qint64>> &conti, qint64 &totale)
{
    QStringList campi;
    totale = 0;
    for (const auto &[nome, n] : conti) {
        totale += n;
        campi << nome + " (" + QString::number(n) + ')';
    }
    return campi.join(QStringLiteral(", "));
}

// An empty result means there is nothing to report. Otherwise the text tells the user that the
// import goes on with code page 1252, so accented letters may come out wrong without any row being
// refused.
QString AvvisoCodepage(const TabellaParadox &t, const QString &tabella)
{
    if (t.CodepageConosciuta())
        return {};
    return "Attenzione: la tabella " + tabella + " indica la code page " + QString::number(t.Codepage()) +
           ", che non è conosciuta: i suoi testi sono letti come code page 1252";
}

QString AvvisoByteNonDecodificati(const TabellaParadox &t, const QString &tabella)
{
    qint64 totale = 0;
    // This call also fills totale, so it has to come before the test on it. No undecoded byte
    // means an empty result and no warning.
    const QString campi = ElencoCampiContati(t.ByteNonDecodificati(), totale);
    if (totale == 0)
        return {};
    return "Attenzione: " + QString::number(totale) + " byte che la code page della tabella " + tabella +
           " non definisce, importati come carattere sostitutivo (U+FFFD), nei campi " + campi;
}

} // namespace curavel
