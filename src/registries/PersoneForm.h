#pragma once
// The referring persons (PERSONE): the doctors and others who send clients to
// the practice or are their family doctors, named by CLIENTI.INVIATODA and
// MEDICOCURANTE. New codes are the highest plus one, offered in the query
// library's one-value dialog; a person still named by a client is not deleted.
#include "foundation/FormRegistro.h"

class QPlainTextEdit;

namespace curavel {

class TEditData;

class TPersoneForm : public TFormRegistro {
    Q_OBJECT
public:
    TPersoneForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    TRVMGrid *GridPersone;
    // browse frame (the code is EditCodiceConsultazione)
    QLineEdit *EditRagSoc1, *EditCf1, *EditDataNascita1;
    QPlainTextEdit *MemoNote1;
    // edit frame
    QLineEdit *EditTitolo2, *EditRagSoc2, *EditIndirizzo2, *EditCap2, *EditCitta2, *EditProvincia2, *EditPi2, *EditCf2,
        *EditLuogoNascita2, *EditTelefono2, *EditTelAb2, *EditTelUff2, *EditTelCel2, *EditTelFax2;
    TEditData *EditDataNascita2;
    QPlainTextEdit *MemoNote2;
    // search frame
    QLineEdit *EditCodiceRic, *EditRagSocRic;

    // The operator has been warned once that the fiscal code is a VAT number.
    bool AvvisoPartitaIva = false;

    // The new-code dialog's closing: a confirmed code must be a free integer.
    bool QelIn1FormClose(class TQelIn1Form *dialogo);
    // Clients that name the person as sent by or family doctor.
    int ClientiCollegati(const QString &codice);

protected:
    void MostraRigaCorrente() override;
    void DopoApertura() override;
    void DopoSettaggio(StatoEdit stato) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    IBQuery *QueryPersone;
    // the window's regions, built in this order
    void creaSchedaConsultazione();
    void creaSchedaEditazione();
    void creaSchedaRicerche();
    ConfigurazioneRegistro configurazione();
    std::vector<CampoRegistro> campiEditazione();
    bool controlloEliminazione(const QString &codice);
    bool chiediCodice(QString &codice);
    void uscitaCodiceFiscale();
};

// Starter of ShowPersoneFormX.
void AvviaPersoneForm(int utente, int finestra);

} // namespace curavel
