#pragma once
// What the print windows of one record share (a therapy plan, a medical
// report, a document): the column of actions, the two per-user print tables'
// names, the report project and the flow of an action: the tables filled,
// the request handed to the report library over them, the design's temporary
// files cleaned after an edit, and the tables emptied whatever ends it. Each
// window keeps its options, its tables' layout, its fill and its titles.
#include <QString>

#include "foundation/FormCuravel.h"
#include "foundation/RichiestaStampa.h"

class QBoxLayout;
class QPushButton;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;

class TFormStampa : public TFormCuravel {
    Q_OBJECT
public:
    enum Azione { Anteprima, Stampa, StampaMultiOpz, Edita, Mail };

    QPushButton *ButtonAnteprima = nullptr, *ButtonStampa = nullptr, *ButtonStampaMultiOpz = nullptr,
                *ButtonEdita = nullptr, *ButtonMailConPdf = nullptr, *ButtonChiudi = nullptr;
    const QString &TabellaTestate() const { return tabellaTestate_; }
    const QString &TabellaRighe() const { return tabellaRighe_; }
    const QString &ProgettoReport() const { return progetto_; }

    // The request of an action: the project's file, the title and the output.
    virtual TRichiestaStampa Richiesta(Azione azione);

protected:
    TFormStampa(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    // The window's reading transaction, for the windows that keep one, and
    // the queries on it.
    TransazionePropria *Transazione2 = nullptr;
    IBQuery *QueryAux1 = nullptr, *QueryAux2 = nullptr;

    // Transazione2 (concurrency, no wait) with QueryAux1 and QueryAux2 on the main archive.
    void CreaTransazione();
    // The six buttons, in colonna (then a stretch of that factor, none when
    // negative); the four print actions run Esegui, "Ch&iudi" closes.
    void CreaPulsanti(QBoxLayout *colonna, int spazioInFondo);
    // The tables' names (NuoveTabelleStampa), the abandoned ones dropped first.
    void NominaTabelle();

    virtual void Esegui(Azione azione);
    virtual bool Popola() = 0;
    virtual void Svuota() = 0;
    virtual QString Titolo(Azione azione) = 0;
    // The filled tables handed to the library.
    virtual void Consegna(Azione azione);

    QString tabellaTestate_, tabellaRighe_, progetto_;
};

} // namespace curavel
