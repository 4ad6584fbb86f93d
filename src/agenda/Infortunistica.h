#pragma once
// The accident-insurance side of the agenda: the insurance agencies
// (INFORTUNISTICA), the interrogations over the executed treatments of
// insurance cases (TIntInfForm) and a client's last therapy cycle. The
// interrogation's answer stays the window's: it is prepared here, opened
// there. Each reads in the transaction given and throws IBError on failure.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

struct AgenziaInfortunistica {
    QString descrizione, codice;
};
// The agencies by name, with their codes.
std::vector<AgenziaInfortunistica> AgenzieInfortunistica(IBDatabase *db, IBTransaction *tr);

// The executed rows of insurance cases one by one (by patient), or their values
// with the invoiced and collected parts summed by patient and agency or by agency.
enum class InterrogazioneInfortunistica { Dettaglio = 0, RiepilogoPazienti = 1, RiepilogoAgenzie = 2 };
// Sets the query's statement; an agency (its name) restricts it when not empty.
void PreparaInterrogazioneInfortunistica(IBQuery &q, InterrogazioneInfortunistica tipo, const QString &agenzia);

// The client's highest therapy cycle number; none when no row of the client has one.
std::optional<qint64> UltimoCicloTerapia(IBDatabase *db, IBTransaction *tr, const QString &cliente);

} // namespace curavel
