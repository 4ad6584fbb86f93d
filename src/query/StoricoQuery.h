#pragma once
// The history of the Paradox query window: the field grid (interrogation) and
// the answer's layout (aspect) of a query kept under a two-part key in the
// Paradox tables STOINT and STOASP below the data folder's "QELQSTO", shared
// by every user of the company; and the catalogue of stored queries STOQUER,
// which this system only reads.
//
// The window holds both tables open while it lives; every operation reads
// them again before it restricts them to a key, so what another workstation
// stored meanwhile is seen. Storing a key (its old rows deleted, the new ones
// appended) is one write under the table's lock: two workstations storing at
// once leave one of the two grids, never a mix of them.
#include <QString>
#include <vector>

#include "query/GrigliaCampi.h"

namespace curavel {

class TQueryForm;

struct ChiaveStorico {
    int Codice1 = 0;
    double Codice2 = 0;
};

// The families of Codice1.
namespace FamigliaStorico {
inline constexpr int QueryMemorizzata = 0;
inline constexpr int UnRecord = 1000;
inline constexpr int Successiva = 2000;
} // namespace FamigliaStorico

inline const QString MsgAggiornareStorico = QStringLiteral("Aggiornare lo storico interrogazioni?");
inline const QString MsgAggiornareAspetto = QStringLiteral("Aggiornare lo storico aspetto?");
inline const QString MsgValidazioneSuccessive =
    QStringLiteral("La query è stata modificata; Effettuo il controllo di validazione delle query successive ?");
inline const QString MsgSalvataggioSenzaValidazione = QStringLiteral(
    "La query è stata modificata; Effettuo il salvataggio senza il controllo validazione delle query successive ?");

// The tables' files below a data folder (which ends with a separator).
QString FileStoInt(const QString &cartellaDati);
QString FileStoAsp(const QString &cartellaDati);
QString FileStoQuer(const QString &cartellaDati);

// Empty tables with the fields and the primary index of the history; the
// folder is made first (a failure there shows in the creation).
void CreaTabStoInt(const QString &file);
void CreaTabStoAsp(const QString &file);

// A row of the catalogue of stored queries.
struct VoceStoQuer {
    double Codice = 0;
    QString Titolo, Tabella, Percorso;
};
// The catalogue in its order; empty when the data folder has none.
std::vector<VoceStoQuer> LeggiStoQuer(const QString &cartellaDati);

// The rows stored under a key of a STOINT table, in Numero order; and the
// key's rows replaced by others, in one write under the table's lock.
std::vector<RigaGriglia> LeggiInterrogazione(const QString &fileStoInt, const ChiaveStorico &k);
void ScriviInterrogazione(const QString &fileStoInt, const ChiaveStorico &k, const std::vector<RigaGriglia> &righe);

// The operations on a window in history mode. Errors of the table layer are
// thrown (ParadoxError) for the caller to tell.
//
// Opens (creating when missing) the tables, clears the F11 and F12 flags,
// loads the window's key and the engine's grouping codes stored under it.
void CheckArchiviStorico(TQueryForm &f);
// The grid replaced by the rows stored under the key (untouched when none),
// the state flags set from them; the F11 and F12 labels updated in any case.
void RecuperaInterrogazionedaStorico(TQueryForm &f, const ChiaveStorico &k);
// True when the grid differs from what is stored under the key.
bool ControllaInterrogazioneSalvata(TQueryForm &f, const ChiaveStorico &k);
void SalvaInterrogazioneSuStorico(TQueryForm &f, const ChiaveStorico &k);
void EliminaInterrogazioneDaStorico(TQueryForm &f, const ChiaveStorico &k);
void EliminaAspettoDaStorico(TQueryForm &f, const ChiaveStorico &k);
// ASPRTMP filled from the answer grid's layout.
void SalvaAspetto(TQueryForm &f);
bool ControllaAspettoSalvato(TQueryForm &f, const ChiaveStorico &k);
void SalvaAspettoSuStorico(TQueryForm &f, const ChiaveStorico &k);
// The grouping codes stored under the key, loaded into the engine (all others 0).
void InizializzaRaggruppa(TQueryForm &f, const ChiaveStorico &k);

// The number of a new successive query taken and kept in one write under
// STOINT's lock: the highest Codice2 under Codice1 2000 plus one (1 for
// the first), the grid's forward link to it appended and the grid stored
// under `k`, and the new query's rows (its back link first) stored under
// (2000, number), so that a second workstation asking meanwhile takes the
// next number.
double PrenotaQuerySuccessiva(TQueryForm &f, const ChiaveStorico &k, const std::vector<RigaGriglia> &nuova);
// The highest Codice2 under Codice1 2000 plus one, read now.
double ProssimoNumeroSuccessiva(const QString &fileStoInt);

// The key of the query shown: the successive query's, else the window's.
ChiaveStorico ChiaveCorrente(const TQueryForm &f);
// The questions of closing in history mode; false keeps the window open.
bool ChiusuraStorico(TQueryForm &f);

// Installs "CheckArchiviStorico", "SalvaAspetto", "StoricoAspetto" and
// "ChiusuraStorico" among the window's tools.
void InstallaStrumentiStorico();

} // namespace curavel
