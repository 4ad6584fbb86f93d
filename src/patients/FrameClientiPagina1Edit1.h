#pragma once
// Page 1 of the client registry, browse side: the client under the registry's
// cursor shown read-only, the referring doctor, family doctor, health
// authority, holder and linked person decoded into names a moment after each
// move, and the registry's button column, whose clicks the registry handles.
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

class QAbstractItemView;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

#include "patients/FrameClientiPagina1.h"

namespace curavel {

class IBQuery;
class TDBEditData;
class TDataModuleCuravelF;
class TTabXForm;

class TFrameClientiPagina1Edit1 : public TFrameClientiPagina1 {
    Q_OBJECT
public:
    TFrameClientiPagina1Edit1(QWidget *parent, TDataModuleCuravelF **rifDataModule);
    // The registry's main query, whose current row the frame shows.
    void SettaSorgenteClienti(IBQuery *query) { SourceClienti = query; }

    // Prepares the frame once: captions, infortunistica panel, card layout.
    void Inizializza();
    // Follows a grid over SourceClienti: each move of its cursor and each
    // reopening of its model refreshes the fields.
    void CollegaGriglia(QAbstractItemView *griglia);
    // Shows the query's current row (empty fields on a closed or empty query).
    void AggiornaRecord();

    void AbilitaControlli(bool valore);
    void SettaPerConsultazione();
    void AbilitaRitorno(bool valore);
    void DisabilitaRefresh();

    // ---- fields
    QLineEdit *EditCognome, *EditNome, *EditIndirizzo, *EditCap, *EditCitta, *EditProvincia, *EditNazione, *EditPi,
        *EditCf, *EditLuogoNascita, *EditProvinciaNascita, *EditSesso, *EditCellRichiami, *EditTelefono, *EditTelAb,
        *EditTelUff, *EditTelCel, *EditTelFax, *EditInfortunistica, *EditAzione, *EditMotivo, *EditLibrettoSanitario,
        *EditStatus, *EditClass1, *EditClass2, *EditEsenzione, *EditCodiceRegionaleMedico, *EditEMail, *EditPEC,
        *EditCodiceDestinatario;
    QPlainTextEdit *EditRagSoc, *EditNote;
    TDBEditData *EditDataNascita, *EditDataRichiamo;
    QCheckBox *CheckDatiIncompleti, *CheckConsenso1, *CheckConsenso2, *CheckConsenso3;
    QFrame *PanelInfortunistica;
    QPushButton *SpeedClass1, *SpeedClass2;

    // ---- the registry's button column
    QPushButton *ButtonNuovo, *ButtonEdita, *ButtonElimina, *ButtonRicerche, *ButtonTerapie, *ButtonStampa, *ButtonSMS,
        *ButtonChiudi, *ButtonRitorna, *ButtonAggRete, *ButtonPagina2, *ButtonProponiCF;

private:
    // The registry's main query (SELECT * FROM CLIENTI), whose current row the frame shows.
    IBQuery *SourceClienti = nullptr;
    // the frame's regions, built in this order
    void creaCampi();
    QGridLayout *creaGriglia();
    QVBoxLayout *creaColonnaPulsanti();
    void schedaLeggera();
};

} // namespace curavel
