#pragma once
// Accepting an estimate: its services of the standard list go into the
// clinical chart's services to be done (B_ESEGUITO) as a new cycle of care,
// and the estimate is marked "ACCETTATO", both in one transaction.
#include <QDialog>
#include <QString>

class QButtonGroup;
class QPushButton;

namespace curavel {

class IBQuery;
class TFattureForm;

// "Accetta preventivo": what to carry over.
class TRitornaPrevBrimoForm : public QDialog {
public:
    enum Scelta { AccettaTutte = 0, AccettaUrgenti = 1, Rimani = 2, Chiudi = 3 };
    explicit TRitornaPrevBrimoForm(QWidget *owner);
    int ItemIndex() const;

    QButtonGroup *RadioTipoScelta;
    QPushButton *ButtonOk, *ButtonCancel;
};

// What one acceptance carries over.
struct RichiestaRibaltamento {
    QString tabellaRighe;   // the rows table of the estimate's kind
    qint64 idPreventivo = 0;
    QString codiceCliente;
    bool soloUrgenti = false;
    int ciclo = 1;
};

// The new cycle of a patient: the highest one so far plus 1.
int NuovoCicloDiCura(IBQuery &q, const QString &codiceCliente);
// Carries the estimate's rows over on q's transaction, nothing committed. Each
// estimate row raises a pending service of the same code and tooth by 1 (each
// such row once per estimate row); one without a pending service becomes a new
// row of the cycle, each on its own, even when the estimate repeats it.
void RibaltaPreventivo(IBQuery &q, const RichiestaRibaltamento &r);

// The browse frame's "Ritorna" of the estimates' window.
void AccettaPreventivoBrimo(TFattureForm *form);

} // namespace curavel
