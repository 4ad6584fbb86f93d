/*
 * Maps the clients of an external Paradox table onto the CLIENTI table of the practice's database.
 * The path and link checks come first; then, for the current row of an open table, the values are
 * either compared with a stored client or bound to a write statement. Columns and values are
 * paired by position alone, so their two lists must change together. The statements are split into
 * a preparing step and a running step, so one query can serve many codes; the preparing step must
 * come first.
 */
#include "patients/ClientiBrimo.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

namespace curavel {

namespace {

// A field the table lacks reads as empty text, so optional fields such as the e-mail need no check
// by the caller.
QString testo(const TabellaParadox &t, const QString &campo)
{
    return t.IndiceCampo(campo) < 0 ? QString() : t.Testo(campo);
}

// What the registry stores for a text: "´" for every apostrophe, NULL when empty.
QVariant valoreTesto(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(ApostrofoInAcuto(s)); }

// The name as the comparison reads it: surname and first name, or the surname
// alone, so that a client written once is not reported again.
QString ragioneSociale(const TabellaParadox &t)
{
    const QString cognome = testo(t, QStringLiteral("Cognome")), nome = testo(t, QStringLiteral("Nome"));
    return nome.isEmpty() ? cognome : cognome + QLatin1Char(' ') + nome;
}

// Gives the birth date as text in the library's date format, to be compared with the stored
// column's text; a value that is not a date passes through as its own string.
QString dataBrimo(const TabellaParadox &t)
{
    const QVariant v = t.Valore(QStringLiteral("DataDiNascita"));
    if (v.typeId() == QMetaType::QDate)
        return FormatiLibreria().DateToStr(v.toDate());
    return v.toString();
}

} // namespace

QString PercorsoClientiBrimo(TTabXForm *tabX)
{
    return PercorsoParadox(Impostazione::Testo(tabX, Chiave::DirectoryBrimo), QStringLiteral("STANDARD\\CLIENTI"),
                           QStringLiteral("CLIENTI.DB"));
}

QString ControllaCollegamentoBrimo(TTabXForm *tabX, bool apriTabella)
{
    if (!Impostazione::Attiva(tabX, Chiave::AttivaBrimo))
        return QStringLiteral("Collegamento Brimo non attivo");
    const QString cartella = Impostazione::Testo(tabX, Chiave::DirectoryBrimo);
    if (cartella.isEmpty())
        return QStringLiteral("Directory Brimo non settata");
    if (!QFileInfo(PercorsoParadox(cartella)).isDir())
        return QStringLiteral("Directory Brimo non valida");
    // From here on the directory is known to be set and to exist, so a failure concerns the table
    // itself.
    const QString tabella = PercorsoClientiBrimo(tabX);
    if (!QFileInfo::exists(tabella))
        return QStringLiteral("Tabella clienti Brimo non esistente");
    if (apriTabella) {
        // Opened only to learn whether it can be: no row is read, and the exception's text becomes
        // part of the returned message. With apriTabella false the check stops at the file's
        // existence.
        try {
            TabellaParadox t;
            t.Apri(tabella);
        } catch (const ParadoxError &e) {
            return "Impossibile accedere alla tabella clienti Brimo\r" + e.Messaggio();
        }
    }
    return {};
}

Esito VerificaCollegamentoBrimo(TTabXForm *tabX)
{
    const QString errore = ControllaCollegamentoBrimo(tabX);
    if (errore.isEmpty())
        return true;
    return Esito::Avviso(errore);
}

const QStringList &CampiBrimo()
{
    static const QStringList c{"Codice", "Cognome",  "Nome",      "DataDiNascita", "LuogoDiNascita", "Indirizzo",
                               "Cap",    "Localita", "Provincia", "CodiceFiscale", "TelAb",          "TelUff",
                               "TelCel", "TelFax",   "Note",      "Sesso",         "EMail"};
    return c;
}

QStringList CampiBrimoMancanti(const TabellaParadox &tabella)
{
    QStringList mancanti;
    // Takes positions 0 to 15, Codice to Sesso, and leaves out the seventeenth, EMail, which a
    // table may lack. A required field added to the list must go before EMail, and the 16 must
    // grow with it.
    for (const QString &c : CampiBrimo().mid(0, 16))
        if (tabella.IndiceCampo(c) < 0)
            mancanti << c;
    return mancanti;
}

const QStringList &ColonneBrimo()
{
    // Sixteen columns for seventeen fields, because Cognome and Nome merge into RAGSOC. The names
    // also serve as the parameter names of the write statement.
    static const QStringList c{"CODICE", "RAGSOC",    "DATANASCITA", "LUOGONASCITA", "INDIRIZZO", "CAP",
                               "CITTA",  "PROVINCIA", "CF",          "TELAB",        "TELUFF",    "TELCEL",
                               "TELFAX", "NOTE",      "SESSO",       "EMAIL"};
    return c;
}

std::vector<QVariant> ValoriBrimo(const TabellaParadox &t, const QString &campoMail)
{
    const QVariant nascita = t.Valore(QStringLiteral("DataDiNascita"));
    // Same order as ColonneBrimo(). The code goes in as read, without apostrophe conversion and
    // without turning empty into NULL, while a birth date that is not a real date becomes NULL.
    // The cuts to 32 characters are made on the original text, before the conversion.
    return {
        testo(t, QStringLiteral("Codice")),
        valoreTesto(ragioneSociale(t)),
        nascita.typeId() == QMetaType::QDate ? nascita : QVariant(),
        valoreTesto(testo(t, QStringLiteral("LuogoDiNascita")).left(32)),
        valoreTesto(testo(t, QStringLiteral("Indirizzo")).left(32)),
        valoreTesto(testo(t, QStringLiteral("Cap"))),
        valoreTesto(testo(t, QStringLiteral("Localita")).left(32)),
        valoreTesto(testo(t, QStringLiteral("Provincia"))),
        valoreTesto(testo(t, QStringLiteral("CodiceFiscale"))),
        valoreTesto(testo(t, QStringLiteral("TelAb"))),
        valoreTesto(testo(t, QStringLiteral("TelUff"))),
        valoreTesto(testo(t, QStringLiteral("TelCel"))),
        valoreTesto(testo(t, QStringLiteral("TelFax"))),
        valoreTesto(testo(t, QStringLiteral("Note"))),
        valoreTesto(testo(t, QStringLiteral("Sesso"))),
        valoreTesto(testo(t, campoMail)),
    };
}

// Builds the table's side of each comparison first, then reads the stored side column by column.
// The query must already be open on the client, and the table positioned on the matching row.
QStringList DifferenzeBrimo(const TabellaParadox &t, const IBQuery &cliente)
{
    struct Confronto {
        const char *etichetta, *colonna;
        QString brimo;
        bool converti; // the stored "´" back to "'" first
    };
    const Confronto confronti[] = {
        {"RagSoc", "RAGSOC", ragioneSociale(t), true},
        {"DataDiNascita", "DATANASCITA", dataBrimo(t), false},
        {"LuogoNascita", "LUOGONASCITA", testo(t, QStringLiteral("LuogoDiNascita")), true},
        {"Indirizzo", "INDIRIZZO", testo(t, QStringLiteral("Indirizzo")).left(32), true},
        {"Cap", "CAP", testo(t, QStringLiteral("Cap")), false},
        {"Città", "CITTA", testo(t, QStringLiteral("Localita")), true},
        {"Provincia", "PROVINCIA", testo(t, QStringLiteral("Provincia")), false},
        {"Cf", "CF", testo(t, QStringLiteral("CodiceFiscale")), true},
        {"TelAb", "TELAB", testo(t, QStringLiteral("TelAb")), true},
        {"TelUff", "TELUFF", testo(t, QStringLiteral("TelUff")), true},
        {"TelCel", "TELCEL", testo(t, QStringLiteral("TelCel")), true},
        {"TelFax", "TELFAX", testo(t, QStringLiteral("TelFax")), true},
        {"Note", "NOTE", testo(t, QStringLiteral("Note")), true},
        {"Sesso", "SESSO", testo(t, QStringLiteral("Sesso")), false},
    };
    QStringList diverse;
    for (const Confronto &c : confronti) {
        QString archivio = cliente.FieldByName(QString::fromLatin1(c.colonna)).AsString();
        // A stored "D´Amico" becomes "D'Amico" again and so equals the table's spelling.
        if (c.converti)
            archivio = AcutoInApostrofo(archivio);
        // The comparison is exact, so "Rossi" and "ROSSI" count as different. The label is decoded
        // as UTF-8 because of the accent in "Città".
        if (archivio != c.brimo)
            diverse << QString::fromUtf8(c.etichetta);
    }
    // Kept out of the list above because a missing field would read as empty there, and every
    // client with a stored address would be reported.
    if (t.IndiceCampo(QStringLiteral("Mail")) >= 0 &&
        AcutoInApostrofo(cliente.FieldByName(QStringLiteral("EMAIL")).AsString()) != t.Testo(QStringLiteral("Mail")))
        diverse << QStringLiteral("Mail");
    return diverse;
}

void PreparaLetturaClienteBrimo(IBQuery &q)
{
    // DifferenzeBrimo looks these columns up by name, so their order is free, but a column it
    // compares must be selected here.
    q.SQL = {QStringLiteral("SELECT"),        QStringLiteral("RAGSOC,"),       QStringLiteral("DATANASCITA,"),
             QStringLiteral("LUOGONASCITA,"), QStringLiteral("INDIRIZZO,"),    QStringLiteral("CAP,"),
             QStringLiteral("CITTA,"),        QStringLiteral("PROVINCIA,"),    QStringLiteral("CF,"),
             QStringLiteral("TELAB,"),        QStringLiteral("TELUFF,"),       QStringLiteral("TELCEL,"),
             QStringLiteral("TELFAX,"),       QStringLiteral("NOTE,"),         QStringLiteral("SESSO,"),
             QStringLiteral("EMAIL"),         QStringLiteral("FROM"),          QStringLiteral("CLIENTI"),
             QStringLiteral("WHERE"),         QStringLiteral("CODICE=:Codice")};
}

void ApriClienteBrimo(IBQuery &q, const QString &codice)
{
    // Closed first so that the same query can go from one code to the next; it stays open
    // afterwards for the comparison to read.
    q.Close();
    q.SetParam(QStringLiteral("Codice"), codice);
    q.Open();
}

void PreparaCodiceInAnagrafica(IBQuery &q)
{
    q.SQL = {QStringLiteral("SELECT * FROM CLIENTI"), QStringLiteral("WHERE CODICE=:Codice")};
}

bool CodiceInAnagrafica(IBQuery &q, const QString &codice)
{
    q.Close();
    q.SetParam(QStringLiteral("Codice"), codice);
    q.Open();
    // Eof straight after opening means that no row has this code.
    const bool presente = !q.Eof();
    q.Close();
    return presente;
}

void PreparaScritturaBrimo(IBQuery &q, bool aggiorna)
{
    q.Close();
    // UPDATE OR INSERT has no MATCHING clause here, so Firebird finds the existing row by the
    // primary key. On an update, columns outside ColonneBrimo() keep their values.
    QStringList sql{aggiorna ? QStringLiteral("UPDATE OR INSERT INTO CLIENTI (")
                             : QStringLiteral("INSERT INTO CLIENTI (")};
    const QStringList &colonne = ColonneBrimo();
    // A comma follows every column but the last, which closes the bracket: "CODICE," at the start,
    // "EMAIL)" at the end.
    for (int i = 0; i < colonne.size(); ++i)
        sql << colonne[i] + (i + 1 < colonne.size() ? QStringLiteral(",") : QStringLiteral(")"));
    sql << QStringLiteral("VALUES(");
    for (int i = 0; i < colonne.size(); ++i) {
        // An SQL comment naming the column, followed by its parameter: "--CODICE", then
        // ":CODICE,". Each entry has to stay on its own line of the statement, or the comment
        // would swallow the parameter after it.
        sql << "--" + colonne[i];
        sql << ":" + colonne[i] + (i + 1 < colonne.size() ? QStringLiteral(",") : QStringLiteral(")"));
    }
    q.SQL = sql;
}

// Binds by position: valori[0] goes to CODICE and valori[15] to EMAIL. The vector needs at least
// as many entries as there are columns, since the index is not checked; running the statement is
// left to the caller.
void ImpostaValoriBrimo(IBQuery &q, const std::vector<QVariant> &valori)
{
    const QStringList &colonne = ColonneBrimo();
    for (int i = 0; i < colonne.size(); ++i)
        q.SetParam(colonne[i], valori[size_t(i)]);
}

} // namespace curavel
