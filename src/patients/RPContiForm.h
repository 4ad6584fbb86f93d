#pragma once
// "Ricerche sottoconti": the look-up of the accounting program's chart of
// accounts (PCONTI), a member of the accounting look-up family, with the
// nature of the current account decoded from NATCONT. The caller may choose
// an order and a range of TabPConti before showing it; the two searches
// replace the range with the sub-accounts.
#include "patients/RicercaContabForm.h"

class QTimer;

namespace curavel {

class TRPContiForm : public TRicercaContabForm {
    Q_OBJECT
public:
    TRPContiForm(QWidget *owner, TTabXForm **rifTabX);
    TabellaParadox *TabPConti;
    TabellaParadox TabNatCont;
    QLineEdit *EditNatura = nullptr;
    QTimer *TimerNatura = nullptr;
    QPushButton *ButtonCodice, *ButtonDescrizione;

    // The chart's secondary indexes.
    static const QStringList IndiceTipo, IndiceTipoCod, IndiceTipoDes;

    // Empty stays empty; otherwise the text normalised against the chart.
    void NormalizzaConto(const QString &testo, QString &risultato);
    void CercaCodice();
    void CercaDescrizione();
    void DecodificaNatura();

protected:
    void RigaCambiata() override;

private:
    QString natura_;
};

} // namespace curavel
