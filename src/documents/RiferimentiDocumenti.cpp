// The documents' header tables name clients: the clients registry refuses to
// delete a client they still name.
#include "document_data/TipiDocumento.h"
#include "foundation/RiferimentiClienti.h"

namespace curavel {

namespace {

bool registra()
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
        RegistraRiferimentoCliente({Descrittore(t.tipo)->Testata(), QStringLiteral("CODICECLIENTE"),
                                    QString::fromUtf8(t.descrizione)},
                                   OrdineDocumenti);
    return true;
}

// registered when the library loads
[[maybe_unused]] const bool g_riferimentiDocumenti = registra();

} // namespace

} // namespace curavel
