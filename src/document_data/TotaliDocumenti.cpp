// The stored totals of a document, recomputed from its rows in its VAT mode:
// no VAT, one rate on the whole taxable amount, or the rate of each row in at
// most three groups. Amounts are read, computed and written exactly; the VAT
// and the taxes are rounded to cents, half away from zero, before they enter
// the total.
#include <QVarLengthArray>
#include <QVariant>
#include <algorithm>
#include <array>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/IstruzioneDocumento.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString ErroreCalcolo = QStringLiteral("Errore interno durante il calcolo degli imponibili e delle imposte");
const QString TotaliContesi = QStringLiteral("Il documento è stato modificato da un altro operatore: i totali non "
                                             "sono stati ricalcolati. Riaprire il documento e ripetere l'operazione.");
const QString TroppeAliquote = QStringLiteral("Attenzione: superato il numero massimo di aliquote gestibili");

constexpr int GruppiIva = 3;

Importo aiCentesimi(Importo valore) { return valore.Arrotondato(2); }

} // namespace

Importo TDataModuleDocumenti::ImportoRiga(Importo quantita, Importo prezzoUnitario)
{
    return ProdottoArrotondato(prezzoUnitario, quantita, 2);
}

EsitoDocumento TDataModuleDocumenti::CalcolaImportiTotali(int tipo, const QString &id, bool commit)
{
    // curavel-aree: contesto (the document's rows, in the context's when no save hands its own)
    IBTransaction *tr = TabX()->IBTransaction1();
    try {
        std::optional<GuardiaScrittura> g;
        if (commit)
            g.emplace(tr);
        const EsitoDocumento esito = CalcolaImportiTotali(tipo, id, tr);
        if (g && esito)
            g->Conferma();
        return esito;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        return EsitoTotaliFalliti(e);
    }
}

EsitoDocumento TDataModuleDocumenti::EsitoTotaliFalliti(const IBError &e)
{
    // another operator's change met: told as such, never as an internal error
    if (e.ConflittoLock())
        return EsitoDocumento::Avviso(TotaliContesi);
    return EsitoDocumento::Errore(ErroreCalcolo);
}

EsitoDocumento TDataModuleDocumenti::CalcolaImportiTotali(int tipo, const QString &id, IBTransaction *tr)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    if (!d)
        return EsitoDocumento::Errore(QStringLiteral("Errore interno: tipo documento non valido (%1)").arg(tipo));
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!chiave)
        return EsitoDocumento::Errore(
            QStringLiteral("Errore interno: identificativo del documento non valido (\"%1\")").arg(id));
    Istruzioni &i = istruzioni(*d).Scrivendo(tr);

    // the one read: a failure reaches the caller, nothing is written; the
    // rows are summed and grouped here, exactly
    i.gruppi.Param(QStringLiteral("ID"), *chiave);
    i.gruppi.Apri();
    IBQuery &q = i.gruppi.q;
    const bool esiste = !q.Eof();
    int modo = 0;
    Importo bollo, aliquotaUnica, somma;
    if (esiste) {
        modo = q.FieldByName(QStringLiteral("TIPOIVA")).AsInteger();
        bollo = q.FieldByName(QStringLiteral("FLAG1")).AsImporto();
        aliquotaUnica = q.FieldByName(QStringLiteral("ALIQUOTAUNICA")).AsImporto();
    }
    // the taxable amount of each rate (none: 0), in the order met
    struct Gruppo {
        Importo aliquota, imponibile;
    };
    QVarLengthArray<Gruppo, GruppiIva + 1> gruppi;
    {
        const IBField campoAliquota = q.FieldByName(QStringLiteral("ALIQUOTAIVA"));
        const IBField campoImporto = q.FieldByName(QStringLiteral("IMPORTO"));
        for (; !q.Eof(); q.Next()) {
            const Importo a = campoAliquota.AsImporto(), importo = campoImporto.AsImporto();
            somma += importo;
            auto g = std::find_if(gruppi.begin(), gruppi.end(), [&](const Gruppo &x) { return x.aliquota == a; });
            if (g == gruppi.end())
                gruppi.append({a, importo});
            else
                g->imponibile += importo;
        }
    }
    q.Close();
    if (!esiste)
        return EsitoDocumento::Errore(ErroreCalcolo);

    std::array<Importo, GruppiIva> imponibile{}, aliquota{}, imposta{};
    Importo iva, totale;
    switch (modo) {
    case 0: totale = somma + bollo; break;
    case 1:
        iva = PercentualeArrotondata(somma, aliquotaUnica, 2);
        totale = somma + iva + bollo;
        break;
    case 2: {
        // a fourth group would be left out of the total: a document never loses an amount
        if (gruppi.size() > GruppiIva)
            return EsitoDocumento::Avviso(TroppeAliquote);
        // the largest first, as the three groups are stored
        std::stable_sort(gruppi.begin(), gruppi.end(),
                         [](const Gruppo &x, const Gruppo &y) { return x.imponibile > y.imponibile; });
        for (int g = 0; g < int(gruppi.size()); ++g) {
            imponibile[size_t(g)] = gruppi[g].imponibile;
            aliquota[size_t(g)] = gruppi[g].aliquota;
        }
        totale = bollo;
        for (int g = 0; g < GruppiIva; ++g) {
            imposta[size_t(g)] = PercentualeArrotondata(imponibile[size_t(g)], aliquota[size_t(g)], 2);
            totale += imponibile[size_t(g)] + imposta[size_t(g)];
        }
        break;
    }
    default:
        return EsitoDocumento::Avviso(QStringLiteral("Attenzione: il tipo IVA del documento (%1) non è valido: i "
                                                     "totali non sono stati ricalcolati")
                                          .arg(modo));
    }

    IstruzioneDocumento &u = i.totali;
    u.Param(QStringLiteral("TOTALEIMPORTI"), aiCentesimi(somma));
    u.Param(QStringLiteral("TOTALEFATTURA"), aiCentesimi(totale));
    u.ParamPositivo(QStringLiteral("IMPORTOIVA"), aiCentesimi(iva));
    for (int g = 0; g < GruppiIva; ++g) {
        const QString n = QString::number(g + 1);
        u.ParamPositivo(QStringLiteral("IMPONIBILE") + n, aiCentesimi(imponibile[size_t(g)]));
        u.ParamPositivo(QStringLiteral("ALIQUOTA") + n, aiCentesimi(aliquota[size_t(g)]));
        u.ParamPositivo(QStringLiteral("IMPOSTA") + n, aiCentesimi(imposta[size_t(g)]));
    }
    u.Param(QStringLiteral("ID"), *chiave);
    u.Esegui();
    if (u.q.RowsAffected() != 1) {
        // the document went away meanwhile
        u.q.ScriviErrore();
        return EsitoDocumento::Avviso(MessaggiEditazione::GiaCancellato);
    }
    return true;
}

} // namespace curavel
