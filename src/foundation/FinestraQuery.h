#pragma once
// The query window over an open Paradox table of the accounting program, as
// the accounting look-ups open it. The query library installs the opener;
// until it does, a call says "Query non disponibile" and returns nothing.
#include <QSize>
#include <QString>
#include <optional>

#include "foundation/Apritore.h"

class QWidget;

namespace curavel {

class TabellaParadox;

struct RichiestaFinestraQuery {
    TabellaParadox *Tabella = nullptr;
    QString NomeDitta;      // caption "Query - Ditta: " + company
    QString CartellaLavoro; // TabTempDir: work tables under its "QUERY" folder
    QString CartellaBin;    // BinDir
    // A "&Ritorna" button right of ButtonRitornaQuery, which takes this caption
    // (both width 67; the added one top 4, height 25): it hands the answer's
    // current Codice back and closes the window.
    bool ConRitorna = false;
    QString TestoRitornaQuery = QStringLiteral("S&trutt.");
    // Presets of the query on the current row.
    bool Storico = false; // stored-query history under the two keys
    int ChiaveStorico1 = 0, ChiaveStorico2 = 0;
    int RigaCondizione = 0; // field row (from 1) that gets Condizione; 0: none
    QString Condizione;
    bool EseguiAllAttivazione = false;
    bool UnRecordAllaVolta = false;
    QString CartellaTabelle; // folder of the tables that can be joined
    QSize Dimensioni;        // empty: the window's own
    bool Centrata = false;
};

struct RispostaFinestraQuery {
    bool Ritorna = false;          // closed by the added "&Ritorna"
    std::optional<QString> Codice; // the answer's Codice at its current row; unset when it has none
};

// Shows the query window modally; without the opener, the message and no answer.
using ApriFinestraQuery = Apritore<RispostaFinestraQuery(QWidget *owner, const RichiestaFinestraQuery &richiesta)>;

ApriFinestraQuery &FinestraQuery();

} // namespace curavel
