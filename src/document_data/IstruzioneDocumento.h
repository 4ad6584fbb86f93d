#pragma once
// A prepared statement of the document operations, kept per kind and reused;
// a failure leaves its text with the values in "Errore.sql", as every query does.
#include <QString>
#include <QStringList>
#include <QVariant>

#include "document_data/DataModuleDocumenti.h"
#include "foundation/TabelleModificabili.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

class IstruzioneDocumento {
public:
    IstruzioneDocumento(IBDatabase *db, IBTransaction *tr, const QStringList &sql) : q(nullptr, db, tr) { q.SQL = sql; }

    void Param(const QString &nome, const QVariant &valore) { q.SetParam(nome, valore); }
    void Param(const QString &nome, const Importo &valore) { q.SetParam(nome, valore); }
    // An amount that is stored only when above zero, otherwise NULL.
    void ParamPositivo(const QString &nome, const Importo &valore)
    {
        if (valore > Importo())
            Param(nome, valore);
        else
            Param(nome, QVariant());
    }

    void Esegui() { q.ExecSQL(); }
    void Apri() { q.Open(); }

    IBQuery q;
};

// The prepared statements of one kind, made once per data module and reused.
// Those of the writes run in the transaction of each call (Scrivendo): none
// is left on a transaction that ended and went.
struct TDataModuleDocumenti::Istruzioni {
    Istruzioni(const DescrittoreDocumento &d, IBDatabase *db, IBTransaction *lettura, IBTransaction *serie);

    // The writes' statements put on tr, which is started when it is not running.
    Istruzioni &Scrivendo(IBTransaction *tr);

    // insertion and numbering, in the writes' transaction
    IstruzioneDocumento inserisci, scriviNumero;
    // the year's highest numbers and the check of a saved document, in the
    // private read-committed transaction
    IstruzioneDocumento piuAlto, piuAltoProfessionista, salvato;
    // a number of the year already held, and all of the year's numbers (the
    // document's, the professional's): in the same transaction
    IstruzioneDocumento occupato, numeriAnno, occupatoProfessionista, numeriProfessionista;
    // the series' lock, and its row made, in the series' transaction
    IstruzioneDocumento bloccaSerie, nuovaSerie;
    // totals: what they come from, and their writing, in the writes' transaction
    IstruzioneDocumento gruppi, totali;
    // the new document's identifier, in the writes' transaction
    IstruzioneDocumento identificativi;
};

} // namespace curavel
