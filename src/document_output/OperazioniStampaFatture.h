#pragma once
// What the invoice print window reads and writes of the archive: the
// document's VAT kind, date and number and client's mail address, the print
// tables of this user that an attachment gone left behind, the document's
// printed mark and the registration of its PDF copy, and the filling of its
// print tables.
// The tables are the kind's, from the kinds' table. The reads work in the
// transaction given; each throws IBError on failure.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/Esito.h"

namespace curavel {

class IBDatabase;
class IBTransaction;
struct DescrittoreDocumento;

// TIPOIVA of the document.
std::optional<int> TipoIvaDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id);
// EMAIL of the document's client; empty when there is none.
QString EmailClienteDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id);

// STAMPATO of the document set, in a transaction of its own committed here:
// the window's shared snapshot may be older than the electronic invoice's
// number just stored on this row, and would take that write for a concurrent
// update. A failure rolls it back.
void SegnaDocumentoStampato(IBDatabase *db, const DescrittoreDocumento &d, qint64 id);

// DATAFATTURA and NFATTURA of the document (the number trimmed); an invalid
// date and an empty number for an unknown one.
struct DataENumero {
    QDate data;
    QString numero;
};
DataENumero DataENumeroDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id);
// A document's PDF copy among the external documents (DOCESTERNI), its
// folder and name within the base, and the link (TIPOCOLLEGAMENTO,
// RIFCOLLEGAMENTO) to the document.
struct CopiaPDF {
    QString base, cartella, nome, tipoCollegamento, documento;
};
// The file's row (found by folder and name, so that a same-numbered document
// of another folder keeps its own) created, with the identifier nuovoId
// gives, or time-stamped, by that operator; and its link to the document
// made once. All in a transaction of its own, committed here; a failure
// rolls it back.
void RegistraCopiaPDF(IBDatabase *db, const CopiaPDF &c, int operatore, const std::function<qint64()> &nuovoId);

// This print's tables (the user's own, named by the print window).
struct TabelleStampa {
    QString testate, righe;
};
// The firm's data on every page of the header, and whether the report prints them.
struct DatiDittaStampa {
    bool stampati = false;
    QString ragioneSociale, indirizzo, cap, citta, provincia, partitaIva;
};
// The normal layout: a header row per page, the document with its client,
// professional and the firm's data; its rows r to a page, the last page
// padded with blank lines. False, with nothing written, when the document
// is gone. Each works in the caller's transaction, commits nothing and
// throws IBError on failure.
bool PopolaStampaNormale(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                         const TabelleStampa &tabelle, int r, const DatiDittaStampa &ditta);
// The basic mode's layout: the rows by service group r lines to a page, each
// group with its heading and total, a closing page; the header (with the
// urgent services' total) on every page, the last two marked.
bool PopolaStampaBasic(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                       const TabelleStampa &tabelle, int r);

// This print's tables made with the columns the report projects read: the
// normal layout's (a professional's invoice with the professional's number
// in place of the payment) or the basic mode's, marked as this attachment's
// (MarcaturaTabelleStampa). Made and committed in tr,
// which ends; failed with the message to show (which table, and the engine's
// reason), with nothing left made.
Esito CreaTabelleStampaFatture(IBDatabase *db, IBTransaction *tr, const TabelleStampa &tabelle, bool basic,
                               bool professionista);

} // namespace curavel
