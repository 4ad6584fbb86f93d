/*
 * Counts a document's instalments in the accounting program's Paradox table and supplies that
 * table's path and field list. Any failure on the way is raised again with the table's name in
 * front of the reason.
 */
#include "foundation/ScadenzeContabilita.h"

#include <stdexcept>

#include "foundation/TabXForm.h"

namespace curavel {

const std::vector<CampoParadox> &CampiScadCli()
{
    using T = TipoCampoParadox;
    // Built once, so the returned reference stays valid. The key fields must remain first and in
    // this order.
    static const std::vector<CampoParadox> campi = {
        {QStringLiteral("DataDocumento"), T::Data, 0},  {QStringLiteral("NumeroDocumento"), T::Alfa, 20},
        {QStringLiteral("CodiceCliente"), T::Alfa, 10}, {QStringLiteral("NumeroRata"), T::Breve, 0},
        {QStringLiteral("DataScadenza"), T::Data, 0},   {QStringLiteral("Importo"), T::Numero, 8},
        {QStringLiteral("Pagata"), T::Logico, 0}};
    return campi;
}

QString PercorsoScadCli(TTabXForm *t)
{
    return PercorsoParadox(t->GetV(ChiaveContesto::ContabDir), QStringLiteral("SCADCLI"), QStringLiteral("SCADCLI.DB"));
}

void TabellaContabilitaIlleggibile(const QString &tabella, const std::exception &e)
{
    throw std::runtime_error(
        ("Impossibile leggere la tabella " + tabella + " della contabilità: " + QString::fromUtf8(e.what()))
            .toStdString());
}

int ScadenzeDocumento(TTabXForm *t, const QDate &data, const QString &numero, const QString &cliente)
{
    try {
        TabellaParadox scadcli;
        scadcli.Apri(PercorsoScadCli(t));
        // Both bounds give the first three key fields and leave the instalment open: a document
        // with instalments 1, 2 and 3 counts 3.
        scadcli.SetRange({data, numero, cliente}, {data, numero, cliente});
        const int n = scadcli.RecordCount();
        scadcli.Chiudi();
        return n;
    } catch (const std::exception &e) {
        // Does not return, so the function needs no value after it.
        TabellaContabilitaIlleggibile(QStringLiteral("SCADCLI.DB"), e);
    }
}

} // namespace curavel
