/*
 * Opens the archives a request works on and describes the columns of a table in them. Archivi
 * turns a parameter name into an archive path through a TTabXForm, checks it and connects; when
 * that is not the main archive, it tries a second connection there for the settings.
 * StrutturaTabella then reads a table's columns and primary key from the database's system tables.
 * Failures that prevent the work are thrown as Errore from the constructors, so an object that
 * exists is ready for use.
 */
#include "ComuneTorvik.h"

#include <QFile>

#include "foundation/ApriDatabase.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/InterfacceLibrerie.h"

namespace curavel::torvik {

namespace {

const QString ParametroPrincipale = QStringLiteral("Archivio Curavel");

// A missing, empty or non-numeric value counts as 0.
int intero(const NodoRVM &r, const char *nome)
{
    bool ok = false;
    const int v = r.ValoreDi(QString::fromLatin1(nome)).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A local path must exist, or its folder name the server that holds it:
// opening would otherwise create an empty archive.
void verificaPercorso(const QString &parametro, const QString &archivio)
{
    if (archivio.isEmpty())
        throw Errore("Parametro \"" + parametro + "\" non impostato");
    // A path with a colon is taken as one on a server and goes on to the connection unchecked.
    if (!archivio.contains(':') && !DatabaseRaggiungibile(archivio))
        throw Errore("Archivio non trovato: " + archivio);
}

} // namespace

// The values are assigned by position, so their order must follow the members of CodiciRVM.
CodiciRVM LeggiCodici(const NodoRVM &r)
{
    return {intero(r, "CodiceProgettoForm"), intero(r, "SituazioneForm"), intero(r, "CodiceProgetto"),
            intero(r, "SituazioneRVMGrid")};
}

Archivi::Archivi(int utente, const QString &parametro)
{
    if (!DatabaseRaggiungibile(CartellaProgramma() + "user/user.fdb"))
        throw Errore("Database utenti non trovato in " + CartellaProgramma());
    if (parametro.trimmed().isEmpty())
        throw Errore(QStringLiteral("Archivio non indicato nella richiesta"));
    contesto_ = std::make_unique<TTabXForm>(nullptr, 0);
    contesto_->SetUserPerNum(utente);
    const QString archivio = contesto_->CaricaParametro(parametro);
    verificaPercorso(parametro, archivio);
    if (!contesto_->ConnettiDatabase0(archivio))
        throw Errore("Impossibile aprire l'archivio " + archivio);
    // The archive just opened is already the main one; Impostazioni() then answers the same
    // connection as Dati().
    if (parametro == ParametroPrincipale)
        return;
    // Positions and layouts stay with the system's own, in the main archive.
    const QString principale = contesto_->CaricaParametro(ParametroPrincipale);
    // The main archive is optional: when it is not set, is the same file or cannot be found, the
    // settings come from the data archive without an error.
    if (principale.isEmpty() || principale == archivio ||
        (!principale.contains(':') && !DatabaseRaggiungibile(principale)))
        return;
    principale_ = std::make_unique<IBDatabase>();
    // Splits after the last slash of either kind: "/dati/a.fdb" gives "/dati/" and "a.fdb". With
    // no slash the position is -1, so the folder is empty and the name whole.
    const int sep = std::max(principale.lastIndexOf('/'), principale.lastIndexOf('\\'));
    if (!ApriDatabaseArchivio(principale_.get(), principale.left(sep + 1), principale.mid(sep + 1), QString(),
                              QString(), nullptr))
        principale_.reset();
}

Archivi::~Archivi()
{
    if (principale_)
        principale_->Close();
}

// Both connections belong to this object; the pointers must not outlive it.
IBDatabase *Archivi::Dati() const { return contesto_->IBDatabase1(); }
IBDatabase *Archivi::Impostazioni() const { return principale_ ? principale_.get() : contesto_->IBDatabase1(); }

StrutturaTabella::StrutturaTabella(IBDatabase *db, const QString &tabella)
{
    // A separate read-only transaction that does not wait for locks held by others.
    LetturaIsolata lettura(db, {OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion,
                                OpzioneTransazione::NoWait, OpzioneTransazione::Read});
    IBQuery &q = lettura.Query();
    q.SQL = {"SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R",
             "WHERE R.RDB$RELATION_NAME = :TABELLA AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"};
    q.SetParam("TABELLA", tabella.trimmed().toUpper());
    q.Open();
    if (q.Eof())
        throw Errore("Tabella non trovata: " + tabella);
    tabella_ = q.Fields(0).AsString();
    q.Close();

    // The inner count is above zero when the column belongs to the index of the primary key.
    q.SQL = {"SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE,",
             "  (SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS C",
             "   JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME",
             "   WHERE C.RDB$RELATION_NAME = RF.RDB$RELATION_NAME AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'",
             "   AND S.RDB$FIELD_NAME = RF.RDB$FIELD_NAME)",
             "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE",
             "WHERE RF.RDB$RELATION_NAME = :TABELLA ORDER BY RF.RDB$FIELD_POSITION"};
    q.SetParam("TABELLA", tabella_);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const int tipo = q.Fields(1).AsInteger();
        colonne_.push_back({q.Fields(0).AsString(), tipo == 14 || tipo == 37, q.Fields(2).AsInteger() > 0});
    }
}

// The key columns in the order of the table, not of the key; empty for a table without a primary
// key.
QStringList StrutturaTabella::Chiave() const
{
    QStringList k;
    for (const ColonnaTabella &c : colonne_)
        if (c.Chiave)
            k << c.Nome;
    return k;
}

// The name is trimmed and put in capitals before comparing, so " codice " finds CODICE. The
// reference points into this object.
const ColonnaTabella &StrutturaTabella::Descrizione(const QString &nome) const
{
    const QString n = nome.trimmed().toUpper();
    for (const ColonnaTabella &c : colonne_)
        if (c.Nome == n)
            return c;
    throw Errore("Campo non trovato nella tabella " + tabella_ + ": " + nome);
}

QString StrutturaTabella::Colonna(const QString &nome) const { return Descrizione(nome).Nome; }

} // namespace curavel::torvik
