// The stamp duty of a document without VAT (FLAG1, added to its total): put
// on when the document reaches the minimum, taken off after asking when it
// has fallen below it (the caller asks), always committed at once and
// followed by the totals.
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/ScrittureDocumenti.h"
#include "document_output/DataModuleTesti.h"
#include "foundation/CatalogoImpostazioni.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

const QString ErroreBollo = QStringLiteral("Errore interno durante la gestione del bollo");

// 0.01 or less is no stamp.
const Importo BolloMinimo = Importo::DaDecimillesimi(100);

// A plain number with a decimal comma and no trailing zeros: "77,47", "77,5", "2".
QString numeroSemplice(const Importo &v)
{
    QString t = v.Formatta(2);
    if (t.contains(QLatin1Char(','))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char(',')))
            t.chop(1);
    }
    return t;
}

} // namespace

EsitoDocumento TDataModuleTesti::VerificaEAssegnaBollo(int tipo, const QString &id, const Domanda &chiedi,
                                                       IBTransaction *salvataggio)
{
    TTabXForm *tx = TabX();
    if (!Impostazione::Attiva(tx, Chiave::BolloObbligatorio))
        return true;
    const std::optional<Importo> minimo = Impostazione::Ammontare(tx, Chiave::MinBollo);
    const std::optional<Importo> valore = Impostazione::Ammontare(tx, Chiave::ValBollo);
    if (!minimo || !valore)
        return true;
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return EsitoDocumento::Avviso(ErroreBollo);

    // curavel-aree: contesto (outside a save, read and written where the document's rows are)
    IBTransaction *tr = salvataggio ? salvataggio : tx->IBTransaction1();
    IBQuery q(nullptr, tx->IBDatabase1(), tr);
    q.SQL = {QStringLiteral("SELECT TIPOIVA,TOTALEIMPORTI,FLAG1,INIBIZIONEBOLLO,"),
             QStringLiteral("IMPONIBILE1,IMPONIBILE2,IMPONIBILE3,ALIQUOTA1,ALIQUOTA2,ALIQUOTA3"),
             QStringLiteral("FROM %1").arg(d->Testata()), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), *chiave);
    q.Open();
    if (q.Eof())
        return true;
    // no VAT mode reads as none, as for the totals
    const int modo = q.FieldByName(QStringLiteral("TIPOIVA")).AsInteger();
    const bool controllato = modo == 0 || (modo == 2 && d->testi.bolloIvaPerRiga);
    if (q.FieldByName(QStringLiteral("INIBIZIONEBOLLO")).AsInteger() == 1 || !controllato)
        return true;

    Importo importo;
    if (modo == 0) {
        importo = q.FieldByName(QStringLiteral("TOTALEIMPORTI")).AsImporto();
    } else {
        // the taxable amount of the first slot without a rate: the exempt rows
        for (int s = 1; s <= 3; ++s)
            if (q.FieldByName(QStringLiteral("ALIQUOTA%1").arg(s)).AsImporto().Zero()) {
                importo = q.FieldByName(QStringLiteral("IMPONIBILE%1").arg(s)).AsImporto();
                break;
            }
    }
    const Importo bollo = q.FieldByName(QStringLiteral("FLAG1")).AsImporto();
    q.Close();

    Importo nuovo;
    if (bollo <= BolloMinimo) {
        if (importo < *minimo)
            return true;
        nuovo = *valore;
    } else {
        // a stamp already there keeps its amount, whatever ValBollo says now
        if (importo >= *minimo)
            return true;
        const QString domanda =
            QStringLiteral("Attenzione: l'importo del documento non raggiunge il minimo per il bollo (%1). "
                           "Rimuovere il bollo?")
                .arg(numeroSemplice(*minimo));
        if (!chiedi || !chiedi(domanda))
            return true;
    }

    // in a save: its statements' failure ends the save whole
    if (salvataggio) {
        ScriviBolloDocumento(tr, *d, *chiave, nuovo);
        return Documenti(DataModule()).CalcolaImportiTotali(tipo, id, tr);
    }
    try {
        GuardiaScrittura g(tr);
        ScriviBolloDocumento(tr, *d, *chiave, nuovo);
        g.Conferma();
    } catch (const IBError &) {
        return EsitoDocumento::Avviso(ErroreBollo);
    }
    // the totals' failure, as they tell it, is the caller's to show
    return Documenti(DataModule()).CalcolaImportiTotali(tipo, id, true);
}

} // namespace curavel
