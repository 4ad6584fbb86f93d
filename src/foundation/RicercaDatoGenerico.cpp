#include "foundation/RicercaDatoGenerico.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>

#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "platform/IBDatabase.h"
#include "platform/Dialoghi.h"

namespace curavel {

bool RicercaDatoGenerico(TRVMGrid *griglia, QString &testo, QLabel *totale, QLabel *record, QPlainTextEdit *memo,
                         const QString &modo, int &contatore, int &colonna, bool cercaMemo)
{
    TModelloQuery *modello = griglia->Modello();
    IBQuery *q = griglia->SorgenteDati();
    const bool iniziale = modo == "INIZIALE";
    if (iniziale) {
        contatore = 0;
        colonna = 0;
        testo.clear();
        if (!InputQuery("RICERCA PER DATO GENERICO", "Inserisci il dato generico:", testo))
            testo.clear();
    }
    if (!q || !q->Active())
        return false;
    if (totale)
        totale->setText(QString::number(q->RecordCount()));
    if (record)
        record->setText("    ");
    if (!((iniziale && !testo.isEmpty()) || modo == "SUCCESSIVA"))
        return false;

    griglia->setFocus();
    if (!cercaMemo)
        griglia->setEnabled(false);
    const QString cercato = testo.toUpper();
    // visible columns in the order the grid shows them
    QList<int> colonne;
    QHeaderView *h = griglia->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!griglia->isColumnHidden(c))
            colonne << c;
    }
    int riga = iniziale ? 0 : std::max(0, griglia->currentIndex().row());
    int daPosizione = 0;
    if (!iniziale) {
        const int attuale = colonne.indexOf(griglia->currentIndex().column());
        daPosizione = attuale + 1;
    } else {
        contatore = 0;
    }
    bool trovato = false;
    for (; !trovato; ++riga, daPosizione = 0) {
        while (riga >= modello->rowCount() && modello->canFetchMore({}))
            modello->fetchMore({});
        if (riga >= modello->rowCount())
            break;
        if (record)
            record->setText(QString::number(contatore + 1));
        QCoreApplication::processEvents();
        for (int k = daPosizione; k < colonne.size() && !trovato; ++k) {
            const int c = colonne[k];
            const QModelIndex i = modello->index(riga, c);
            if (modello->Genere(c) == GenereCampo::Blob) {
                if (!cercaMemo)
                    continue;
                // memo fields are searched line by line, as the memo control shows them
                if (memo)
                    memo->setPlainText(modello->data(i, Qt::EditRole).toString());
                const QStringList righe = modello->data(i, Qt::EditRole).toString().split('\n');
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
        if (!trovato)
            ++contatore;
    }
    griglia->setEnabled(true);
    if (!trovato)
        MessageDlg(testo + " non trovato", TipoMsg::Information, mbOK);
    return trovato;
}

} // namespace curavel
