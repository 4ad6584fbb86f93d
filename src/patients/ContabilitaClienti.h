#pragma once
// The client's record in the accounting program, in either of its stores: the
// Firebird archive (StandardContabilita "FB", IBDatabase5) or the Paradox
// table CLIENTI.DB under ContabDir. Every value reaches Firebird bound.
#include <QString>
#include <exception>

namespace curavel {

class IBTransaction;
class TTabXForm;
class TabellaParadox;

// The accounting program's Firebird archive holds the client records.
bool ContabilitaFB(TTabXForm *t);
// A Paradox table of the accounting folder: ContabDir + relativa, file.
QString PercorsoContabilita(TTabXForm *t, const QString &relativa, const QString &file);
// CLIENTI.DB of the accounting folder.
QString PercorsoClientiContabilita(TTabXForm *t);
// The query tool's condition on CLIENTI.DB that picks one client by his
// code (an apostrophe in it doubled).
QString CondizioneCodiceContabile(const QString &codice);

// The text of a failure of either store, for the messages that append it.
QString TestoErrore(const std::exception &e);

// The page-2 fields of an accounting client record.
struct DatiContabiliCliente {
    QString Codice, CodicePagamento, CodiceBanca, DescrizioneBanca, CodiceBancaABI, CodiceSportelloCAB, NContoCorrente,
        SpeseIncasso, Info2, NaturaGiuridica, Conto;
};

// Reads the client's record; false when there is none. A failure of the
// store passes to the caller (ParadoxError, IBError).
bool LeggiDatiContabili(TTabXForm *t, const QString &codice, DatiContabiliCliente &dati);
// The personal data of a client that his accounting record takes, as the
// main archive holds them.
struct AnagraficaContabileCliente {
    QString Codice, RagSoc, Pi, Cf, Indirizzo, Cap, Citta, Provincia, Telefono, TelAb, TelFax, Note, Cognome, Nome;
};

// The Firebird store's statements on its client records, in the caller's
// transaction (tr, of IBDatabase5), committing nothing; they throw IBError.
// Reads the first client's code: whether the table can be read at all.
void ProvaClientiContabilitaFB(IBTransaction *tr);
// Updates or inserts the record of a.Codice: each empty text as NULL, the
// texts with "´", the province cut to 2 characters and the phone to 20.
void ScriviAnagraficaContabileFB(IBTransaction *tr, const AnagraficaContabileCliente &a);
// Deletes the record of the client; none is nothing to delete.
void EliminaClienteContabilitaFB(IBTransaction *tr, const QString &codice);

// Writes the page-2 fields of the record dati.Codice in the Firebird store, in
// the caller's transaction (tr, of IBDatabase5), committing nothing: each
// empty text as NULL, the bank's description with "´". True when it wrote the
// one record; otherwise the statement is written to "Errore.sql". Throws IBError.
bool ScriviDatiContabiliFB(IBTransaction *tr, const DatiContabiliCliente &dati);

// Positions the code table on Codice = codice; found: true, and campo (a
// field name on the way in) becomes that field's text; otherwise false and
// campo empty. A table that could not be opened finds nothing. A code that is
// not found is looked for again after re-reading the table, which another
// window (the chart of accounts) may just have written.
bool DecodificaTabBDE(QString &campo, TabellaParadox *tabella, const QString &codice);

} // namespace curavel
