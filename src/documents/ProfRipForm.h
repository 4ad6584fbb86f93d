#pragma once
// "Ripartizione importo fattura fra più professionisti": the modal dialog in
// which the operator divides a document's amount among professionals, one row
// per internal document to make. Nothing is written before "Ok", which hands
// the split to the data module; the caller shows the dialog, frees it and
// reads its document again.
#include <QString>

#include "document_data/RipartizioneFatt.h"
#include "foundation/FormCuravel.h"
#include "platform/Importo.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace curavel {

class IBQuery;
class TransazionePropria;

class TProfRipForm : public TFormCuravel {
    Q_OBJECT
public:
    TProfRipForm(QWidget *owner, int tipo, const QString &id, TDataModuleCuravelF **rifDataModule);

    int TipoDocumento;
    QString ID;
    // The document's TOTALEIMPORTI, read when the dialog opens.
    Importo TotaleImporti;

    TabellaRipartizione TabProfRip;
    TModelloRipartizione *ModelloProfRip;
    QTableView *GridProfRip;
    QLineEdit *EditProfessionista, *EditRagSoc, *EditPerc, *EditImporto, *EditPrestazione, *EditPercPrestaz, *EditIVA;
    QPushButton *ButtonProfessionista, *ButtonPerc, *ButtonImporto, *ButtonPrestazione, *ButtonPercPrestaz, *ButtonIVA,
        *ButtonElimina, *ButtonOk, *ButtonCancel;
    QLabel *StaticTotRip, *StaticTotImporti;

    void Inizializzazione();
    // The checks of "Ok", each refusal with its warning.
    bool ControlloValidita();
    // The sum of the rows' amounts, shown in StaticTotRip.
    void CalcoloTotaleImporti();
    // The current row's empty percentage from its amount, then its empty amount from its percentage.
    void CalcoloPercentualeImporto();

    void ButtonProfessionistaClick();
    void ButtonPrestazioneClick();
    void ButtonEliminaClick();
    void ButtonOkClick();

    // The current row; -1 when the table is empty.
    int RigaCorrente() const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    TransazionePropria *Letture; // read committed: the professionals and the price list
    IBQuery *QueryAux1;          // the professional's decoding
    // The edits show the current row.
    void mostraRiga();
    // Writes an edit into the current row (a new row when the table is
    // empty); false, after the warning, for a text that the field refuses.
    bool posta(QLineEdit *campo);
    // Posts the edit that has the focus, before a command acts on the row.
    bool postaCampoAttivo();
    void uscitaPerc();
    void uscitaImporto();
    void vaiA(int riga);
    int colonnaDi(const QLineEdit *campo) const;
};

} // namespace curavel
