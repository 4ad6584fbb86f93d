#include "foundation/RiferimentiClienti.h"

#include "platform/IBDatabase.h"

namespace curavel {

std::vector<RiferimentoCliente> &RiferimentiClienti()
{
    // the five document kinds' header tables are those of src/document_data/TipiDocumento.h
    static std::vector<RiferimentoCliente> r = {
        {"AGERIG", "CODICECLIENTE", "negli appuntamenti dell'agenda"},
        {"FATTURE", "CODICECLIENTE", "nelle fatture"},
        {"PREFATT", "CODICECLIENTE", "nelle prefatture e nei preventivi"},
        {"FATTUR2", "CODICECLIENTE", "nelle fatture della linea 2"},
        {"FATTUR3", "CODICECLIENTE", "nelle fatture della linea 3"},
        {"FTPROF", "CODICECLIENTE", "nelle fatture dei professionisti"},
        {"TERAPIE", "CLIENTE", "nei piani di terapia"},
    };
    return r;
}

std::optional<RiferimentoCliente> ClienteRiferito(IBDatabase *db, IBTransaction *tr, const QString &codice)
{
    IBQuery q(nullptr, db, tr);
    for (const RiferimentoCliente &r : RiferimentiClienti()) {
        q.Close();
        q.SQL = {"SELECT FIRST 1 1 FROM RDB$RELATION_FIELDS",
                 "WHERE RDB$RELATION_NAME=:TABELLA AND RDB$FIELD_NAME=:COLONNA"};
        q.SetParam("TABELLA", r.Tabella);
        q.SetParam("COLONNA", r.Colonna);
        q.Open();
        const bool esiste = !q.Eof();
        q.Close();
        if (!esiste)
            continue;
        // names from the list above, never typed; the code is bound
        q.SQL = {"SELECT FIRST 1 1 FROM " + r.Tabella,
                 "WHERE " + r.Colonna + "=CAST(:CODICE AS VARCHAR(255))"};
        q.SetParam("CODICE", codice);
        q.Open();
        const bool trovato = !q.Eof();
        q.Close();
        if (trovato)
            return r;
    }
    return std::nullopt;
}

QString AvvisoClienteRiferito(const RiferimentoCliente &r)
{
    return "Attenzione: il cliente non si può eliminare perché è presente " + r.Descrizione;
}

} // namespace curavel
