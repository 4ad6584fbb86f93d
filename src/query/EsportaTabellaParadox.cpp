/*
 * Turns a query window's answer into a Paradox table: the fields first, under names made to fit,
 * then every row converted in memory, then one call that takes both. What a value loses on the way
 * is told to `alterazioni` under the answer's column name, not the table's.
 */
#include <QDir>

#include "foundation/ModelloQuery.h"
#include "platform/Paradox.h"
#include "query/EsportaFormati.h"
#include "query/QueryForm.h"

namespace curavel::esporta {

void EsportaTabellaParadox(TQueryForm &f, const QString &percorso, Alterazioni &alterazioni)
{
    const int n = tuttaLaRisposta(f);
    const std::vector<CampoUscita> struttura = strutturaRisposta(f);
    std::vector<QString> sorgenti;
    for (const CampoUscita &c : struttura)
        sorgenti.push_back(c.nome);
    // 25 characters a name, each name once
    const std::vector<QString> nomi = NomiCampi(sorgenti, 25, false, alterazioni);
    std::vector<CampoParadox> campi;
    for (size_t i = 0; i < struttura.size(); ++i) {
        const CampoUscita &c = struttura[i];
        // Only an Alfa field carries the answer's length, the same one its values are cut to
        // below.
        campi.push_back({nomi[i], c.tipo,
                         c.tipo == TipoCampoParadox::Alfa   ? c.lunghezza
                         : c.tipo == TipoCampoParadox::Memo ? 10
                                                            : 0});
    }
    std::vector<std::vector<QVariant>> righe;
    for (int r = 0; r < n; ++r) {
        std::vector<QVariant> riga;
        for (int c = 0; c < int(struttura.size()); ++c) {
            QVariant v = valoreRisposta(f, r, c);
            const QString &colonna = struttura[size_t(c)].nome;
            if (struttura[size_t(c)].tipo == TipoCampoParadox::Alfa && !v.isNull()) {
                // Composed before it is measured: with a length of 4, "café" whose accent is a
                // separate character counts 5 units, then 4, and is neither cut nor told.
                const QString t = Composto(TModelloQuery::Testo(v));
                if (t.size() > struttura[size_t(c)].lunghezza)
                    alterazioni.Troncato(colonna);
                // Asked while `v` still holds the stored value, since the assignment below makes
                // it text.
                if (frazioneDiSecondo(v))
                    alterazioni.SenzaFrazioni(colonna);
                v = t.left(struttura[size_t(c)].lunghezza);
            } else if (struttura[size_t(c)].tipo == TipoCampoParadox::Memo && !v.isNull())
                v = Composto(testoMemo(v));
            // the table's code page is 1252: the layer writes "?" for what it lacks
            if (v.typeId() == QMetaType::QString) {
                // Looks at the text already cut, so a character lost with the tail is not told
                // here too.
                const QString t = v.toString();
                if (mancaInCp1252(t))
                    alterazioni.Interrogativo(colonna);
            }
            // A null skips both conversions and stays null, not an empty text.
            riga.push_back(v);
        }
        righe.push_back(std::move(riga));
    }
    // Field i and value i of each row both come from `struttura[i]`: the two loops must keep the
    // same order.
    TabellaParadox::Crea(percorso, campi, 0, std::move(righe));
}

} // namespace curavel::esporta
