// The clients' facet of the data module: the next client code, a new client's
// key row, the phone digest, the classification's short text and the copy of a
// client between the current and the alternative company's archives, both ways.
// Every value reaches the SQL as a parameter.
#include "patients/DataModuleClienti.h"

#include <QDebug>
#include <QVariant>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/Utilita.h"
#include "patients/ScrittureClienti.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// A typed key compared with a short column: widened so that a longer text
// simply matches nothing instead of failing as a truncation.
const QString ChiaveCodice = QStringLiteral("CAST(:CODICE AS VARCHAR(255))");

// The next CODICE of an archive's CLIENTI: the highest numeric code plus one,
// zero-padded to the width of the widest numeric code. Compared as text a
// short code typed by hand ("9") would pass the padded ones and the proposals
// would stall on it. A highest text that is no number still stops with the
// message, as codes typed by hand may be. Read in a private no-wait
// transaction: only committed clients count; nothing is reserved here (the
// key row is, InserisciChiaveCliente).
Esito nuovoCodice(IBDatabase *db, QString &codice)
{
    codice = QStringLiteral("1");
    int larghezza = 7;
    LetturaIsolata lettura(db);
    IBQuery &q = lettura.Query();
    q.SQL = {"SELECT MAX(CODICE) AS MAX_CODICE FROM CLIENTI"};
    q.Open();
    const QString massimoTesto = q.Eof() ? QString() : q.FieldByName("MAX_CODICE").AsString();
    q.Close();
    if (!massimoTesto.isEmpty()) {
        if (!FormatiLibreria().StrToInt(massimoTesto)) {
            codice.clear();
            return Esito::Errore("Problemi nell'autoincremento codice");
        }
        q.SQL = {"SELECT MAX(CAST(CODICE AS BIGINT)) AS NUMERO, MAX(CHAR_LENGTH(CODICE)) AS LARGHEZZA",
                 "FROM CLIENTI WHERE CODICE SIMILAR TO '[0-9]{1,18}'"};
        q.Open();
        larghezza = q.FieldByName("LARGHEZZA").AsInteger();
        codice = QString::number(q.FieldByName("NUMERO").AsInt64() + 1);
        q.Close();
    }
    if (codice.length() < larghezza)
        codice = codice.rightJustified(larghezza, QLatin1Char('0'));
    return {};
}

// The archives' names in the copy's messages.
QString titolo(TTabXForm *t, Chiave chiave, const char *predefinito)
{
    QString v;
    try {
        v = Impostazione::Testo(t, chiave);
    } catch (const IBError &e) {
        qWarning().noquote() << "Nome dell'archivio" << predefinito << "non letto dalle impostazioni:" << e.Messaggio();
    }
    return v.isEmpty() ? QString::fromLatin1(predefinito) : v;
}

// A stored text as the copy writes it: apostrophes as the acute accent, empty as NULL.
QVariant testoCopiato(const IBQuery &q, const char *colonna)
{
    const int i = q.IndiceCampo(QString::fromLatin1(colonna));
    if (i < 0)
        return QVariant();
    const QString s = q.Fields(i).AsString();
    if (s.isEmpty())
        return QVariant();
    return ApostrofoInAcuto(s);
}

// A value copied as it stands; empty as NULL. A column missing from the
// source (an older archive) gives NULL as well.
QVariant valoreCopiato(const IBQuery &q, const char *colonna)
{
    const int i = q.IndiceCampo(QString::fromLatin1(colonna));
    if (i < 0 || q.Fields(i).IsNull())
        return QVariant();
    const QVariant v = q.Fields(i).Value();
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return QVariant();
    return v;
}

QVariant dataCopiata(const IBQuery &q, const char *colonna)
{
    const int i = q.IndiceCampo(QString::fromLatin1(colonna));
    if (i < 0 || q.Fields(i).IsNull())
        return QVariant();
    const QDate d = q.Fields(i).AsDate();
    return d.isValid() ? QVariant(d) : QVariant();
}

enum class Genere { Testo, Valore, Data };

// The insert met a key that exists already (unique or primary key), or one
// that another workstation wrote after this snapshot began, which a waiting
// transaction reports as an update conflict once the other commits.
bool codicePreso(const IBError &e)
{
    constexpr long isc_unique_key_violation = 335544665;
    constexpr long isc_no_dup = 335544349;
    return e.HaCodice(isc_unique_key_violation) || e.HaCodice(isc_no_dup) || e.ConflittoLock();
}

// The columns written by the copy into the current archive, in order after
// CODICE; the copy into the alternative archive writes those up to CONSENSO3VARIE.
const std::pair<const char *, Genere> kColonneCopia[] = {
    {"RAGSOC", Genere::Testo},
    {"PI", Genere::Testo},
    {"CF", Genere::Testo},
    {"INDIRIZZO", Genere::Testo},
    {"CAP", Genere::Testo},
    {"CITTA", Genere::Testo},
    {"PROVINCIA", Genere::Testo},
    {"TELEFONO", Genere::Testo},
    {"PAGAMENTO", Genere::Testo},
    {"BANCA", Genere::Testo},
    {"TELAB", Genere::Testo},
    {"TELUFF", Genere::Testo},
    {"TELCEL", Genere::Testo},
    {"TELFAX", Genere::Testo},
    {"CELLRICHIAMIEAVVISI", Genere::Testo},
    {"NOTE", Genere::Testo},
    {"INVIATODA", Genere::Testo},
    {"MEDICOCURANTE", Genere::Testo},
    {"DATANASCITA", Genere::Data},
    {"LUOGONASCITA", Genere::Testo},
    {"DATIINCOMPLETI", Genere::Valore}, // '1' or '0', written apart
    {"STATUS", Genere::Testo},
    {"DATARICHIAMO", Genere::Data},
    {"MOTIVORICHIAMO", Genere::Testo},
    {"AZIONERICHIAMO", Genere::Testo},
    {"CLASSIFICAZIONE1", Genere::Testo},
    {"CLASSIFICAZIONE2", Genere::Testo},
    {"NUMEROLIBRETTOSANITARIO", Genere::Testo},
    {"NUMEROASL", Genere::Valore},
    {"CODICEREGIONALEMEDICO", Genere::Testo},
    {"ESENZIONE", Genere::Testo},
    {"SESSO", Genere::Valore},
    {"EMAIL", Genere::Testo},
    {"CONSENSO1RICHIAMI", Genere::Valore},
    {"CONSENSO2AVVISOVISITE", Genere::Valore},
    {"CONSENSO3VARIE", Genere::Valore},
    {"COGNOME", Genere::Testo},
    {"NOME", Genere::Testo},
    {"SIGLANAZIONE", Genere::Valore},
    {"PROVINCIADINASCITA", Genere::Valore},
    {"PEC", Genere::Valore},
    {"CODICEDESTINATARIO", Genere::Valore},
};

} // namespace

Esito TDataModuleClienti::NuovoCodiceCliente(QString &codice)
{
    return nuovoCodice(dm_->TabX()->IBDatabase1(), codice);
}

Esito TDataModuleClienti::NuovoCodiceClienteDittaAlt(QString &codice)
{
    return nuovoCodice(dm_->TabX()->IBDatabase2(), codice);
}

namespace {

// CLIENTI as the edit protocol writes a new client's key row.
TabellaEditazione tabellaClienti(TTabXForm *t)
{
    TabellaEditazione tabella;
    tabella.Database = t->IBDatabase1();
    // curavel-aree: contesto (the client card's key row and save share the context's writes, a caller's on its context)
    tabella.Transazione = t->IBTransaction1();
    tabella.Tabella = QStringLiteral("CLIENTI");
    tabella.Chiave = QStringLiteral("CAST(:CHIAVE AS VARCHAR(255))");
    for (const char *colonna : {"DATIINCOMPLETI", "CONSENSO1RICHIAMI", "CONSENSO2AVVISOVISITE", "CONSENSO3VARIE"})
        tabella.ValoriRigaChiave.emplace_back(QString::fromLatin1(colonna), QStringLiteral("'0'"));
    return tabella;
}

} // namespace

bool TDataModuleClienti::InserisciChiaveCliente(const QString &codice, bool conferma, QWidget *finestra,
                                                IBTransaction *salvataggio)
{
    if (!conferma) {
        TabellaEditazione tabella = tabellaClienti(dm_->TabX());
        if (salvataggio)
            tabella.Transazione = salvataggio;
        ScriviRigaChiave(tabella, codice);
        return true;
    }
    // a failed statement leaves no row; the code stays free for a fresh proposal
    return InserisciRigaChiave(tabellaClienti(dm_->TabX()), codice, MessaggiEditazione::ErroreInserimento, finestra);
}

bool TDataModuleClienti::CancellaChiaveCliente(const QString &codice, QWidget *finestra)
{
    return CancellaRigaChiave(tabellaClienti(dm_->TabX()), codice, finestra);
}

void TDataModuleClienti::DecodificaTelefonoNote(const QString &codice, QString &testo)
{
    testo.clear();
    if (codice.isEmpty())
        return;
    TTabXForm *t = dm_->TabX();
    try {
        // as committed now: the client may have been saved a moment ago by the
        // registry or a picker, in a transaction of their own
        LetturaIsolata lettura(t->IBDatabase1(), {OpzioneTransazione::Read, OpzioneTransazione::ReadCommitted,
                                                  OpzioneTransazione::RecVersion, OpzioneTransazione::NoWait});
        IBQuery &q = lettura.Apri(
            {"SELECT TELEFONO,TELAB,TELUFF,TELCEL,TELFAX,NOTE", "FROM CLIENTI", "WHERE CODICE=" + ChiaveCodice},
            {{"CODICE", codice}});
        if (q.Eof())
            return;
        for (const char *campo : {"TELEFONO", "TELAB", "TELUFF", "TELCEL", "TELFAX"}) {
            const QString v = q.FieldByName(QString::fromLatin1(campo)).AsString();
            if (v.isEmpty())
                continue;
            if (!testo.isEmpty())
                testo += QLatin1Char('_');
            testo += v;
        }
        QString note = q.FieldByName("NOTE").AsString();
        note.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (Impostazione::Attiva(t, Chiave::TelefonoDecodificato))
            testo = testo.isEmpty() ? note : testo + QLatin1Char(' ') + note;
    } catch (const IBError &) {
        // a digest is only shown: it stays as far as it got
    }
    testo = ApostrofoInAcuto(testo);
}

void TDataModuleClienti::DecodificaDescr1ClCli(int numero, const QString &valore, QString &testo)
{
    testo.clear();
    if (numero != 1 && numero != 2)
        return;
    IBDatabase *db = dm_->TabX()->IBDatabase1();
    try {
        LetturaIsolata lettura(db, {OpzioneTransazione::Read, OpzioneTransazione::ReadCommitted,
                                    OpzioneTransazione::RecVersion, OpzioneTransazione::NoWait});
        IBQuery &q = lettura.Apri({"SELECT DESCRIZIONE1", "FROM CLCLI" + QString::number(numero),
                                   "WHERE DESCRIZIONE=CAST(:DESCRIZIONE AS VARCHAR(255))"},
                                  {{"DESCRIZIONE", valore}});
        if (!q.Eof())
            testo = q.Fields(0).AsString();
    } catch (const IBError &e) {
        testo.clear();
        qWarning().noquote() << "Classificazione" << numero << "del cliente non decodificata:" << e.Messaggio();
    }
}

namespace {

// One direction of the copy between the two company archives: "Da" from the
// alternative archive into the current one, "Su" the other way.
struct Direzione {
    IBDatabase *dbSorgente, *dbDestinazione;
    IBTransaction *trSorgente, *trDestinazione;
    QString titoloSorgente, titoloDestinazione;
    // the alternative archive takes the columns up to CONSENSO3VARIE only
    size_t colonne;
};

Direzione direzione(TTabXForm *t, bool suAlternativo)
{
    const QString corrente = titolo(t, Chiave::TitoloCliCorr, "correnti");
    const QString alternativo = titolo(t, Chiave::TitoloCliAlt, "alternativi");
    constexpr size_t tutte = std::size(kColonneCopia);
    constexpr size_t primeAlt = 36; // RAGSOC .. CONSENSO3VARIE
    // curavel-aree: contesto (the alternative archive is reached only through the context's connection and transaction)
    if (suAlternativo)
        return {t->IBDatabase1(), t->IBDatabase2(), t->IBTransaction1(), t->IBTransaction2(), corrente,
                alternativo,      primeAlt};
    // curavel-aree: contesto (the alternative archive is reached only through the context's connection and transaction)
    return {t->IBDatabase2(), t->IBDatabase1(), t->IBTransaction2(), t->IBTransaction1(), alternativo, corrente, tutte};
}

DomandaRibaltamento domandaRibaltamento(const Direzione &d, const QString &codice)
{
    bool doppione = false;
    try {
        d.trSorgente->Assicura();
        IBQuery sorgente(nullptr, d.dbSorgente, d.trSorgente);
        sorgente.SQL = {"SELECT RAGSOC,DATANASCITA,CITTA", "FROM CLIENTI", "WHERE CODICE=" + ChiaveCodice};
        sorgente.SetParam("CODICE", codice);
        sorgente.Open();
        if (!sorgente.Eof()) {
            const QString ragSoc = sorgente.FieldByName("RAGSOC").AsString();
            const IBField nascita = sorgente.FieldByName("DATANASCITA");
            const QString citta = sorgente.FieldByName("CITTA").AsString();
            const bool conData = !nascita.IsNull() && nascita.AsDate().isValid();
            if (!ragSoc.isEmpty() && (conData || !citta.isEmpty())) {
                d.trDestinazione->Assicura();
                IBQuery cerca(nullptr, d.dbDestinazione, d.trDestinazione);
                cerca.SQL = {"SELECT * FROM CLIENTI WHERE", "(RAGSOC=CAST(:RAGSOC AS VARCHAR(255)))AND"};
                cerca.SetParam("RAGSOC", ragSoc);
                if (conData) {
                    cerca.SQL << "(DATANASCITA=:DATANASCITA)";
                    cerca.SetParam("DATANASCITA", nascita.AsDate());
                } else {
                    cerca.SQL << "(CITTA=CAST(:CITTA AS VARCHAR(255)))";
                    cerca.SetParam("CITTA", citta);
                }
                cerca.Open();
                doppione = !cerca.Eof();
            }
        }
    } catch (const IBError &) {
        // without the duplicate search only the plain confirmation is asked
        doppione = false;
    }

    if (doppione)
        return {"Attenzione: il paziente che si vuole ribaltare risulta già presente negli archivi " +
                    d.titoloDestinazione + ". " + "Effettuare comunque il ribaltamento?",
                true};
    return {"Confermare il ribaltamento del paziente selezionato dagli archivi " + d.titoloSorgente + " agli archivi " +
                d.titoloDestinazione + "?",
            false};
}

Esito ribaltamento(const Direzione &d, const QString &codice, QString &nuovoCodiceCliente)
{
    const Esito errore = Esito::Errore("Errore interno durante il riversamento del cliente dagli archivi " +
                                       d.titoloSorgente + " agli archivi " + d.titoloDestinazione);
    try {
        if (Esito e = nuovoCodice(d.dbDestinazione, nuovoCodiceCliente); !e)
            return e;
    } catch (const IBError &) {
        nuovoCodiceCliente.clear();
        return errore;
    }
    if (nuovoCodiceCliente.isEmpty())
        return Esito(false);

    try {
        d.trSorgente->Assicura();
        IBQuery sorgente(nullptr, d.dbSorgente, d.trSorgente);
        sorgente.SQL = {"SELECT * FROM CLIENTI", "WHERE CODICE=" + ChiaveCodice};
        sorgente.SetParam("CODICE", codice);
        sorgente.Open();
        // a client that is not there any more is not copied as an empty card
        if (sorgente.Eof())
            return errore;

        const auto colonneCopia = std::span(kColonneCopia).first(d.colonne);
        std::vector<std::pair<QString, QVariant>> valori;
        for (const auto &[nome, genere] : colonneCopia) {
            QVariant v;
            if (QLatin1String(nome) == QLatin1String("DATIINCOMPLETI"))
                v = valoreCopiato(sorgente, nome).toString() == "1" ? QStringLiteral("1") : QStringLiteral("0");
            else if (genere == Genere::Testo)
                v = testoCopiato(sorgente, nome);
            else if (genere == Genere::Data)
                v = dataCopiata(sorgente, nome);
            else
                v = valoreCopiato(sorgente, nome);
            valori.emplace_back(QString::fromLatin1(nome), v);
        }
        GuardiaScrittura g(d.trDestinazione);
        // a code taken meanwhile by another workstation: a fresh one, a few times
        for (int prova = 0;; ++prova) {
            try {
                // the clients' own insert, in the target archive's transaction
                InserisciClienteCopiato(d.trDestinazione, nuovoCodiceCliente, valori);
                break;
            } catch (const IBError &e) {
                if (prova >= 4 || !codicePreso(e))
                    throw;
            }
            QString fresco;
            if (Esito e = nuovoCodice(d.dbDestinazione, fresco); !e)
                return e;
            if (fresco.isEmpty())
                return Esito(false);
            // a code that the read cannot tell apart from the taken one: past it
            if (fresco.toLongLong() <= nuovoCodiceCliente.toLongLong())
                fresco = QString::number(nuovoCodiceCliente.toLongLong() + 1)
                             .rightJustified(int(nuovoCodiceCliente.length()), '0');
            nuovoCodiceCliente = fresco;
        }
        g.Conferma();
        return {};
    } catch (const IBError &) {
        // the failed statement is already in Errore.sql
        return errore;
    }
}

} // namespace

DomandaRibaltamento TDataModuleClienti::DomandaRibaltamentoPazienteDaDittaAlt(const QString &codice)
{
    return domandaRibaltamento(direzione(dm_->TabX(), false), codice);
}

Esito TDataModuleClienti::RibaltamentoPazienteDaDittaAlt(const QString &codice, QString &nuovoCodice)
{
    return ribaltamento(direzione(dm_->TabX(), false), codice, nuovoCodice);
}

DomandaRibaltamento TDataModuleClienti::DomandaRibaltamentoPazienteSuDittaAlt(const QString &codice)
{
    return domandaRibaltamento(direzione(dm_->TabX(), true), codice);
}

Esito TDataModuleClienti::RibaltamentoPazienteSuDittaAlt(const QString &codice, QString &nuovoCodice)
{
    return ribaltamento(direzione(dm_->TabX(), true), codice, nuovoCodice);
}

} // namespace curavel
