#pragma once
// The document window under the names these tests use: the browse and search
// frames, the grid, the two pages they look at (0 browse, 1 search) and the
// fixed client set as the clinical-chart link sets it, with its selection
// active.
#include <QStackedWidget>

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
        : TFattureForm(nullptr, rifDataModule, tipo, professionista), Frame1(FrameFattureEdit1_1),
          Ricerche(FrameFattureRicerche1), Griglia(GridFatture)
    {
    }

    void Pagina(int p) { CambiaPagina(p == 1 ? 2 : 0); }
    int PaginaMostrata() const { return NotebookFatture->currentIndex() == 2 ? 1 : 0; }
    void Riapri() { ApriLista(); }
    void ImpostaClienteDaBrimo(const QString &codice)
    {
        TFattureForm::ImpostaClienteDaBrimo(codice);
        AttivaSelezione();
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
};

} // namespace curavel::test
