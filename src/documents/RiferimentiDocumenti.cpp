// The documents' header tables name clients: the clients registry refuses to
// delete a client they still name.
#include "document_data/TipiDocumento.h"
#include "documents/ApritoriDocumenti.h"
#include "foundation/RiferimentiClienti.h"

namespace curavel {

void RegistraRiferimentiDocumenti()
{
    const struct {
        int tipo;
        const char *descrizione;
    } tipi[] = {{TipoFattura, "nelle fatture"},
                {TipoPreFattura, "nelle prefatture e nei preventivi"},
                {TipoFattura2, "nelle fatture della linea 2"},
                {TipoFattura3, "nelle fatture della linea 3"},
                {TipoFatturaProf, "nelle fatture dei professionisti"}};
    for (const auto &t : tipi)
        RegistraRiferimentoCliente(
            {Descrittore(t.tipo)->Testata(), QStringLiteral("CODICECLIENTE"), QString::fromUtf8(t.descrizione)},
            OrdineDocumenti);
}

} // namespace curavel
