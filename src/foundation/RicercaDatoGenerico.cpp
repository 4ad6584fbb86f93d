/*
 * Looks for the next visible cell whose text contains a given text, ignoring case, and makes it
 * the grid's current cell. The scan is written once, over a view and three callbacks; the two
 * other overloads only build those callbacks, one from a grid's query and one from a Paradox
 * table. Between calls the position is the view's own current index, while testo, contatore and
 * colonna stay with the caller, so "SUCCESSIVA" reuses the text left by "INIZIALE". Rows are
 * fetched as the scan reaches them and events are processed at each row.
 */
#include "foundation/RicercaDatoGenerico.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>

#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

namespace curavel {

bool RicercaDatoGenerico(const GrigliaRicercaGenerica &g, QString &testo, QLabel *totale, QLabel *record,
                         QPlainTextEdit *memo, const QString &modo, int &contatore, int &colonna, bool cercaMemo)
{
    QTableView *griglia = g.vista;
    QAbstractItemModel *modello = griglia->model();
    const bool iniziale = modo == "INIZIALE";
    if (iniziale) {
        contatore = 0;
        colonna = 0;
        testo.clear();
        if (!InputQuery("RICERCA PER DATO GENERICO", "Inserisci il dato generico:", testo))
            testo.clear();
    }
    // Must precede totale and genere: the overloads' callbacks dereference the source or the model
    // that attiva has just checked.
    if (!modello || !g.attiva())
        return false;
    if (totale)
        totale->setText(QString::number(g.totale()));
    if (record)
        record->setText("    ");
    // An empty or cancelled prompt ends here, after the labels have been refreshed but before the
    // grid is touched.
    if (!((iniziale && !testo.isEmpty()) || modo == "SUCCESSIVA"))
        return false;

    griglia->setFocus();
    // The processEvents call in the loop lets user input through; a disabled view takes none, so
    // its current cell stays put. With cercaMemo the view remains enabled.
    if (!cercaMemo)
        griglia->setEnabled(false);
    const QString cercato = testo.toUpper();
    // visible columns in the order the grid shows them
    QList<int> colonne;
    // The header turns visual positions into model columns, so moved columns are searched as
    // displayed. With sections shown as 2, 0, 1 and column 0 hidden, colonne is {2, 1}.
    QHeaderView *h = griglia->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!griglia->isColumnHidden(c))
            colonne << c;
    }
    // Without a current cell row() is -1, and the scan starts from row 0.
    int riga = iniziale ? 0 : std::max(0, griglia->currentIndex().row());
    int daPosizione = 0;
    // Resumes just after the current cell. With colonne {2, 0, 1} and column 0 current, indexOf
    // gives 1 and the scan starts at position 2, column 1. A column not in the list gives -1,
    // hence position 0; the last column gives a position past the end, so the scan moves on to the
    // next row.
    if (!iniziale) {
        const int attuale = colonne.indexOf(griglia->currentIndex().column());
        daPosizione = attuale + 1;
    } else {
        contatore = 0;
    }
    bool trovato = false;
    // Only the first row can start part way; the loop step resets daPosizione so that later rows
    // are searched in full.
    for (; !trovato; ++riga, daPosizione = 0) {
        if (!PrelevaFino(modello, riga))
            break;
        if (record)
            record->setText(QString::number(contatore + 1));
        QCoreApplication::processEvents();
        for (int k = daPosizione; k < colonne.size() && !trovato; ++k) {
            const int c = colonne[k];
            const QModelIndex i = modello->index(riga, c);
            const GrigliaRicercaGenerica::Genere genere = g.genere(c);
            if (genere == GrigliaRicercaGenerica::Genere::Esclusa)
                continue;
            if (genere == GrigliaRicercaGenerica::Genere::Memo) {
                if (!cercaMemo)
                    continue;
                // memo fields are searched line by line, as the memo control shows them
                const QString tutto = modello->data(i, Qt::EditRole).toString();
                // The box receives each memo as it is examined, so after a hit in a memo it holds
                // the one that matched.
                if (memo)
                    memo->setPlainText(tutto);
                const QStringList righe = tutto.split('\n');
                for (const QString &r : righe)
                    if (r.toUpper().contains(cercato)) {
                        trovato = true;
                        break;
                    }
            } else if (modello->data(i, Qt::DisplayRole).toString().toUpper().contains(cercato)) {
                trovato = true;
            }
            if (trovato) {
                griglia->setCurrentIndex(i);
                colonna = c;
            }
        }
        // Not advanced on the matching row, because the next "SUCCESSIVA" starts again from that
        // row. A first search that hits row 4 leaves contatore at 4 and the label at "5".
        if (!trovato)
            ++contatore;
    }
    griglia->setEnabled(true);
    if (!trovato)
        MessageDlg(testo + " non trovato", TipoMsg::Information, mbOK);
    return trovato;
}

bool RicercaDatoGenerico(TRVMGrid *griglia, QString &testo, QLabel *totale, QLabel *record, QPlainTextEdit *memo,
                         const QString &modo, int &contatore, int &colonna, bool cercaMemo)
{
    GrigliaRicercaGenerica g;
    g.vista = griglia;
    g.attiva = [griglia] { return griglia->SorgenteDati() && griglia->SorgenteDati()->Active(); };
    // Dereferences the source unchecked, which is allowed only after attiva has answered true.
    g.totale = [griglia] { return griglia->SorgenteDati()->RecordCount(); };
    g.genere = [griglia](int c) {
        return griglia->Modello()->Genere(c) == GenereCampo::Blob ? GrigliaRicercaGenerica::Genere::Memo
                                                                  : GrigliaRicercaGenerica::Genere::Testo;
    };
    return RicercaDatoGenerico(g, testo, totale, record, memo, modo, contatore, colonna, cercaMemo);
}

bool RicercaDatoGenerico(QTableView *griglia, TabellaParadox *tabella, QString &testo, QLabel *totale, QLabel *record,
                         QPlainTextEdit *memo, const QString &modo, int &contatore, int &colonna, bool cercaMemo)
{
    auto *modello = qobject_cast<ModelloParadox *>(griglia->model());
    GrigliaRicercaGenerica g;
    g.vista = griglia;
    g.attiva = [tabella, modello] { return modello && tabella->Aperta(); };
    g.totale = [tabella] { return tabella->RecordCount(); };
    g.genere = [tabella, modello](int c) {
        using G = GrigliaRicercaGenerica::Genere;
        // Columns are matched to table fields by name, so the model may show them in another
        // order. A column with no matching field gives -1 and is skipped by the search.
        const int campo = c < modello->Colonne().size() ? tabella->IndiceCampo(modello->Colonne()[c]) : -1;
        if (campo < 0)
            return G::Esclusa;
        switch (tabella->Campi()[size_t(campo)].tipo) {
        case TipoCampoParadox::Memo: return G::Memo;
        case TipoCampoParadox::Logico:
        case TipoCampoParadox::Blob:
        case TipoCampoParadox::Byte: return G::Esclusa;
        default: return G::Testo;
        }
    };
    return RicercaDatoGenerico(g, testo, totale, record, memo, modo, contatore, colonna, cercaMemo);
}

} // namespace curavel
