#pragma once
// The print tables of a therapy plan: the per-user heads and rows tables
// made and filled in one of the print's layouts. The tables' names
// come from the print window (the user's prefix and number). Each works in
// the caller's transaction, commits nothing and throws IBError on failure.
#include <QString>
#include <QVariant>

#include "platform/Importo.h"

namespace curavel {

class IBTransaction;

// ---- the tables

// The heads table (a row per page: the plan, its client, the company and the totals).
void CreaTestateStampaTerapia(IBTransaction *tr, const QString &tabella);
// The rows table (the plan's lines and the summary).
void CreaRigheStampaTerapia(IBTransaction *tr, const QString &tabella);

// ---- the layouts by line (A) and by date (B)

// Which lines a sum, or a page of lines, takes.
enum class LineeFisio { Tutte, Fisio, NonFisio };
// The lines' amounts, each its own, else its price list's (as every layout prints a line).
Importo SommaImportiTerapia(IBTransaction *tr, qint64 id, LineeFisio quali);

// The head row of a page: the plan and its client, the company's name, the totals.
struct TestataStampaTerapia {
    int pagina = 1;
    QVariant numeroPagina;
    QString nomeDitta;
    QVariant totaleFisio, totaleNonFisio, totale;
};
void ScriviTestataStampaTerapia(IBTransaction *tr, const QString &tabella, qint64 id, const TestataStampaTerapia &t);

// The lines of a page, numbered from n on (n is left past the last); by date
// the physiotherapy lines are numbered among themselves.
enum class OrdineLinee { PerNumero, PerData };
void ScriviRigheStampaTerapia(IBTransaction *tr, const QString &tabella, qint64 id, int pagina, LineeFisio quali,
                              OrdineLinee ordine, int &n);
// The summary under the lines of page 1 (layout A), rows of their own kind
// and not numbered: blank rows, then per service and amount the count, the
// price and their product, then the grand total; NRIGA from n on.
void ScriviRiepilogoStampaTerapia(IBTransaction *tr, const QString &tabella, qint64 id, int interspazio, int &n);

// ---- the layout by professional and service (C)

// The one head row: the plan's client and dates, the total of the lines.
void ScriviTestataStampaTerapiaC(IBTransaction *tr, const QString &tabella, qint64 id);
// A row per professional and service, with its sessions and amount.
void ScriviRigheStampaTerapiaC(IBTransaction *tr, const QString &tabella, qint64 id);

} // namespace curavel
