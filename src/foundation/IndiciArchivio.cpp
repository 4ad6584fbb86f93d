// curavel-aree: finestre (asks QApplication whether windows run)
#include "foundation/IndiciArchivio.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <ibase.h>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/InfoElabForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Presence is judged by name alone, so each name must equal the one inside its statement, in
// capitals as the catalogue stores unquoted identifiers; a mismatch would make the index look
// missing at each run. Firebird indexes are read in one direction, hence the ascending and
// descending pairs. The COMPUTED BY entries serve only conditions written with the same UPPER
// expression. Missing indexes are built in the order of this list.
constexpr IndiceArchivio elencoIndiciArchivio[] = {
    {"FATTURE_CLIENTE", "CREATE INDEX FATTURE_CLIENTE ON FATTURE (CODICECLIENTE)"},
    {"FATTURE_PROFESSIONISTA", "CREATE INDEX FATTURE_PROFESSIONISTA ON FATTURE (CODICEPROFESSIONISTA)"},
    {"PREFATT_CLIENTE", "CREATE INDEX PREFATT_CLIENTE ON PREFATT (CODICECLIENTE)"},
    {"PREFATT_PROFESSIONISTA", "CREATE INDEX PREFATT_PROFESSIONISTA ON PREFATT (CODICEPROFESSIONISTA)"},
    {"FATTUR2_CLIENTE", "CREATE INDEX FATTUR2_CLIENTE ON FATTUR2 (CODICECLIENTE)"},
    {"FATTUR2_PROFESSIONISTA", "CREATE INDEX FATTUR2_PROFESSIONISTA ON FATTUR2 (CODICEPROFESSIONISTA)"},
    {"FATTUR3_CLIENTE", "CREATE INDEX FATTUR3_CLIENTE ON FATTUR3 (CODICECLIENTE)"},
    {"FATTUR3_PROFESSIONISTA", "CREATE INDEX FATTUR3_PROFESSIONISTA ON FATTUR3 (CODICEPROFESSIONISTA)"},
    {"FTPROF_CLIENTE", "CREATE INDEX FTPROF_CLIENTE ON FTPROF (CODICECLIENTE)"},
    {"FTPROF_PROFESSIONISTA", "CREATE INDEX FTPROF_PROFESSIONISTA ON FTPROF (CODICEPROFESSIONISTA)"},
    {"FATTURE_ID_DISCENDENTE", "CREATE DESCENDING INDEX FATTURE_ID_DISCENDENTE ON FATTURE (ID)"},
    {"PREFATT_ID_DISCENDENTE", "CREATE DESCENDING INDEX PREFATT_ID_DISCENDENTE ON PREFATT (ID)"},
    {"FATTUR2_ID_DISCENDENTE", "CREATE DESCENDING INDEX FATTUR2_ID_DISCENDENTE ON FATTUR2 (ID)"},
    {"FATTUR3_ID_DISCENDENTE", "CREATE DESCENDING INDEX FATTUR3_ID_DISCENDENTE ON FATTUR3 (ID)"},
    {"FTPROF_ID_DISCENDENTE", "CREATE DESCENDING INDEX FTPROF_ID_DISCENDENTE ON FTPROF (ID)"},
    {"CLIENTI_CODICE_DISCENDENTE", "CREATE DESCENDING INDEX CLIENTI_CODICE_DISCENDENTE ON CLIENTI (CODICE)"},
    {"FATTURE_CLIENTE_ID", "CREATE INDEX FATTURE_CLIENTE_ID ON FATTURE (CODICECLIENTE, ID)"},
    {"FATTURE_CLIENTE_ID_DISCENDENTE",
     "CREATE DESCENDING INDEX FATTURE_CLIENTE_ID_DISCENDENTE ON FATTURE (CODICECLIENTE, ID)"},
    {"PREFATT_CLIENTE_ID", "CREATE INDEX PREFATT_CLIENTE_ID ON PREFATT (CODICECLIENTE, ID)"},
    {"PREFATT_CLIENTE_ID_DISCENDENTE",
     "CREATE DESCENDING INDEX PREFATT_CLIENTE_ID_DISCENDENTE ON PREFATT (CODICECLIENTE, ID)"},
    {"FATTUR2_CLIENTE_ID", "CREATE INDEX FATTUR2_CLIENTE_ID ON FATTUR2 (CODICECLIENTE, ID)"},
    {"FATTUR2_CLIENTE_ID_DISCENDENTE",
     "CREATE DESCENDING INDEX FATTUR2_CLIENTE_ID_DISCENDENTE ON FATTUR2 (CODICECLIENTE, ID)"},
    {"FATTUR3_CLIENTE_ID", "CREATE INDEX FATTUR3_CLIENTE_ID ON FATTUR3 (CODICECLIENTE, ID)"},
    {"FATTUR3_CLIENTE_ID_DISCENDENTE",
     "CREATE DESCENDING INDEX FATTUR3_CLIENTE_ID_DISCENDENTE ON FATTUR3 (CODICECLIENTE, ID)"},
    {"FTPROF_CLIENTE_ID", "CREATE INDEX FTPROF_CLIENTE_ID ON FTPROF (CODICECLIENTE, ID)"},
    {"FTPROF_CLIENTE_ID_DISCENDENTE",
     "CREATE DESCENDING INDEX FTPROF_CLIENTE_ID_DISCENDENTE ON FTPROF (CODICECLIENTE, ID)"},
    {"CLIENTI_CITTA_CODICE", "CREATE INDEX CLIENTI_CITTA_CODICE ON CLIENTI (CITTA, CODICE)"},
    {"CLIENTI_CITTA_DISCENDENTE", "CREATE DESCENDING INDEX CLIENTI_CITTA_DISCENDENTE ON CLIENTI (CITTA, CODICE)"},
    {"CLIENTI_RAGSOC_DISCENDENTE", "CREATE DESCENDING INDEX CLIENTI_RAGSOC_DISCENDENTE ON CLIENTI (RAGSOC)"},
    {"FATTURE_DATA_ID", "CREATE INDEX FATTURE_DATA_ID ON FATTURE (DATAFATTURA, ID)"},
    {"FATTURE_DATA_ID_DISCENDENTE", "CREATE DESCENDING INDEX FATTURE_DATA_ID_DISCENDENTE ON FATTURE (DATAFATTURA, ID)"},
    {"FATTURE_NUMERO_ID", "CREATE INDEX FATTURE_NUMERO_ID ON FATTURE (NFATTURA, ID)"},
    {"FATTURE_NUMERO_ID_DISCENDENTE",
     "CREATE DESCENDING INDEX FATTURE_NUMERO_ID_DISCENDENTE ON FATTURE (NFATTURA, ID)"},
    {"RIGHTER_APPUNTAMENTO", "CREATE INDEX RIGHTER_APPUNTAMENTO ON RIGHTER (AGE_IDSCHEDA, AGE_ORA, AGE_CODICESTANZA)"},
    {"CLIENTI_RAGSOC_MAIUSCOLE", "CREATE INDEX CLIENTI_RAGSOC_MAIUSCOLE ON CLIENTI COMPUTED BY (UPPER(RAGSOC))"},
    {"CLIENTI_CF_MAIUSCOLE", "CREATE INDEX CLIENTI_CF_MAIUSCOLE ON CLIENTI COMPUTED BY (UPPER(CF))"},
};

// Returns which of the listed names the catalogue holds now. It opens a new read at each call, so
// a later call can see an index that another workstation has committed meanwhile.
QSet<QString> indiciArchivioPresenti(IBDatabase *db)
{
    QStringList nomi;
    // The names are constants of the list above and contain no apostrophe, so they can be quoted
    // without escaping.
    for (const IndiceArchivio &i : elencoIndiciArchivio)
        nomi << QLatin1Char('\'') + QLatin1String(i.nome) + QLatin1Char('\'');
    LetturaIsolata l(db);
    // Catalogue names are fixed-length and padded with blanks; without TRIM they would not match
    // the list's names in the set.
    IBQuery &q = l.Apri({QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"),
                         "WHERE RDB$INDEX_NAME IN (" + nomi.join(',') + ")"});
    QSet<QString> presenti;
    for (; !q.Eof(); q.Next())
        presenti.insert(q.Fields(0).AsString());
    return presenti;
}

} // namespace

std::span<const IndiceArchivio> IndiciArchivio() { return elencoIndiciArchivio; }

// Builds the missing indexes one at a time and returns the names this call created, not those
// found or made elsewhere. A null or closed database gives an empty list. A failed build does not
// stop the others, but an error while reading the catalogue reaches the caller.
QStringList AssicuraIndiciArchivio(IBDatabase *db, const SegnalaIndici &segnala)
{
    QStringList creati;
    if (!db || !db->Connected())
        return creati;
    const QSet<QString> presenti = indiciArchivioPresenti(db);
    // The pointers refer to the constant list, which outlives them.
    std::vector<const IndiceArchivio *> mancanti;
    for (const IndiceArchivio &i : elencoIndiciArchivio)
        if (!presenti.contains(QLatin1String(i.nome)))
            mancanti.push_back(&i);
    // Each index has a transaction of its own, so a failure leaves the earlier ones in place.
    // Without attendendo a lock conflict fails at once; with it the transaction keeps its default
    // parameters. The lock error can also come at the commit, where Firebird does the deferred
    // work of such statements, so callers guard the whole call.
    auto crea = [&](const IndiceArchivio &i, bool attendendo) {
        TransazionePropria tr(nullptr, db);
        if (!attendendo)
            tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait, OpzioneTransazione::Write};
        IBQuery q(nullptr, db, &tr);
        // The statement goes as it stands, with no search for parameters in it.
        q.ParamCheck = false;
        q.SQL = {QString::fromLatin1(i.istruzione)};
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        q.ExecSQL();
        g.Conferma();
    };
    const int totale = int(mancanti.size());
    for (int n = 0; n < totale; ++n) {
        const IndiceArchivio &i = *mancanti[size_t(n)];
        const QString nome = QString::fromLatin1(i.nome);
        // Sent before the build, so the count is of those already dealt with: with 3 missing, the
        // reports carry 0, 1 and 2, then 3 at the end.
        if (segnala)
            segnala({n, totale, nome, false});
        try {
            // another workstation building it fails this at once, so that the wait can be told
            crea(i, false);
            creati << nome;
        } catch (const IBError &e) {
            // its name taken by a build not yet committed (a key violation on
            // the catalogue, or a lock) is another workstation's build under way
            const bool altrui = e.ConflittoLock() || e.HaCodice(isc_unique_key_violation) || e.HaCodice(isc_no_dup);
            if (!altrui || indiciArchivioPresenti(db).contains(nome))
                continue; // its table missing (a later opening makes it), or made meanwhile
            // Same position as before, now flagged as a wait: the next attempt may block until the
            // other build ends.
            if (segnala)
                segnala({n, totale, nome, true});
            try {
                crea(i, true);
                creati << nome;
            } catch (const IBError &) {
                // made meanwhile by the workstation waited for
            }
        }
    }
    // The count is of indexes attempted, so this closing report comes even when some failed; with
    // nothing missing there is no report at all.
    if (segnala && totale > 0)
        segnala({totale, totale, {}, false});
    return creati;
}

// Without a QApplication, as in a console program, no widget can be created; the empty function
// returned is what AssicuraIndiciArchivio tests for before each report.
SegnalaIndici AvanzamentoIndiciAVideo()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {};
    struct Avviso {
        std::unique_ptr<TInfoElabForm> finestra;
        std::optional<CursoreOccupato> occupato;
    };
    // A std::function must be copyable, while Avviso holds a unique_ptr and is not. Sharing it
    // lets all copies of the function use one window, which closes with the last copy.
    auto avviso = std::make_shared<Avviso>();
    return [avviso](const AvanzamentoIndici &a) {
        // The window and the busy cursor start at the first report, so an archive with nothing to
        // build shows neither.
        if (!avviso->finestra) {
            avviso->occupato.emplace();
            avviso->finestra = std::make_unique<TInfoElabForm>();
            avviso->finestra->setWindowTitle(QStringLiteral("Aggiornamento dell'archivio"));
            avviso->finestra->ButtonAnnulla->hide();
            avviso->finestra->Label1->setText(
                QStringLiteral("Creazione degli indici dell'archivio in corso: la prima apertura dopo "
                               "l'aggiornamento richiede qualche secondo."));
            avviso->finestra->Label1->setWordWrap(true);
            avviso->finestra->Mostra();
        }
        TInfoElabForm &f = *avviso->finestra;
        // Completion is tested first, since the closing report has no index to number. Otherwise
        // the count is shifted by one for display: fatti 4 of totale 12 reads "Indice 5 di 12".
        if (a.fatti >= a.totale)
            f.Label2->setText(QStringLiteral("Indici dell'archivio completati."));
        else if (a.attesa)
            f.Label2->setText(QStringLiteral("Un'altra postazione sta creando gli indici: attendere che finisca..."));
        else
            f.Label2->setText(QStringLiteral("Indice %1 di %2").arg(a.fatti + 1).arg(a.totale));
        // The build that follows this report keeps the thread busy, so the text is painted now
        // instead of waiting for the event loop.
        f.Label2->repaint();
        f.Avanzamento(a.fatti, a.totale);
    };
}

} // namespace curavel
