#pragma once
// The document window under the names these tests use: the browse and search
// frames, the grid, the two pages they look at (0 browse, 1 search) and the
// fixed client set as the clinical-chart link sets it, with its selection
// active.
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "Parti.h"
#include "document_data/TipiDocumento.h"
#include "documents/FattureForm.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureRicerche.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"

namespace curavel::test {

class FinestraFatture : public TFattureForm {
public:
    FinestraFatture(TDataModuleCuravelF **rifDataModule, int tipo, const QString &professionista = {})
        : TFattureForm(nullptr, rifDataModule, tipo, professionista),
          Frame1(Parte<TFrameFattureEdit1>(this, "FrameFattureEdit1_1")),
          Ricerche(Parte<TFrameFattureRicerche>(this, "FrameFattureRicerche1")),
          Griglia(Parte<TRVMGrid>(this, "GridFatture")), Selezione(Parte<QLineEdit>(this, "EditSelezione"))
    {
    }

    void Pagina(int p) { CambiaPagina(p == 1 ? 2 : 0); }
    int PaginaMostrata() const { return Parte<QStackedWidget>(this, "NotebookFatture")->currentIndex() == 2 ? 1 : 0; }
    // the list read again, as "Aggiorna" does
    void Riapri() { Frame1->ButtonAggiorna->click(); }
    void ImpostaClienteDaBrimo(const QString &codice)
    {
        TFattureForm::ImpostaClienteDaBrimo(codice);
        // the selection activated from the search page, the window back on the header
        CambiaPagina(2);
        Ricerche->ButtonAttivaSel->click();
        CambiaPagina(0);
    }

    // The identifiers the grid shows, in order.
    QStringList Id()
    {
        TModelloQuery *m = Griglia->Modello();
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList l;
        const int c = m->ColonnaPerNome("ID");
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, c)).toString();
        return l;
    }

    TFrameFattureEdit1 *Frame1;
    TFrameFattureRicerche *Ricerche;
    TRVMGrid *Griglia;
    QLineEdit *Selezione;
};

} // namespace curavel::test
