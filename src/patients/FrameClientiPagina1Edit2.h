#pragma once
// Page 1 of the client registry, edit side: the card of one client in plain
// controls, the code lists, the look-ups of persons, health authority and
// clients, the checks on leaving a field, the fiscal-code proposal, and the
// save: every check in order, then one UPDATE of the whole card.
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

#include "foundation/ProtocolloEditazione.h"
#include "patients/FrameClientiPagina1.h"

namespace curavel {

class IBTransaction;

class IBQuery;
class TEditData;
enum class ElencoScheda;
class TDataModuleCuravelF;
class TTabXForm;

class TFrameClientiPagina1Edit2 : public TFrameClientiPagina1 {
    Q_OBJECT
public:
    TFrameClientiPagina1Edit2(QWidget *parent, TDataModuleCuravelF **rifDataModule);
    // The registry's main query, whose current row SettaPerEditazione loads.
    void SettaSorgenteClienti(IBQuery *query) { SourceClienti = query; }

    // The registry's state while the card is open.
    StatoEdit StatoEditazione = StatoEdit::Consultazione;

    void Inizializza();
    void AbilitaControlli(bool valore);
    void SettaPerInserimento(const QString &codice);
    void SettaPerEditazione();
    // Validates and saves the card of a new client or of an edit.
    bool Memorizza(const QString &codice, StatoEdit stato, IBTransaction *tr = nullptr);

    bool SchedaLeggera() const { return leggera_; }
    bool AvvisoPartitaIva() const { return avvisoPartitaIva_; }
    const QString &CognomeScheda() const { return cognomeScheda_; }
    const QString &NomeScheda() const { return nomeScheda_; }

    // ---- fields
    QLineEdit *EditCognome, *EditNome, *EditIndirizzo, *EditCap, *EditCitta, *EditProvincia, *EditSiglaNazione, *EditPi,
        *EditCf, *EditLuogoNascita, *EditProvinciaNascita, *EditCellRichiami, *EditTelefono, *EditTelAb, *EditTelUff,
        *EditTelCel, *EditTelFax, *EditLibrettoSanitario, *EditEsenzione, *EditCodiceRegionaleMedico, *EditEMail,
        *EditPEC, *EditCodiceDestinatario;
    QPlainTextEdit *MemoRagSoc, *MemoNote;
    TEditData *EditDataNascita, *EditDataRichiamo;
    QComboBox *ComboSesso, *ComboInfortunistica, *ComboAzioneRichiamo, *ComboMotivoRichiamo, *ComboStatus,
        *ComboClassificazione1, *ComboClassificazione2;
    QCheckBox *CheckDatiIncompleti, *CheckConsenso1, *CheckConsenso2, *CheckConsenso3;
    QFrame *PanelInfortunistica;
    QPushButton *SpeedClass1, *SpeedClass2;

    QPushButton *ButtonMemorizza, *ButtonAnnulla, *ButtonPagina2, *ButtonProponiCF, *ButtonInviatoDa,
        *ButtonMedicoCurante, *ButtonAsl, *ButtonIntestatario, *ButtonPersonaCollegata;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The registry's main query: SettaPerEditazione loads its current row.
    IBQuery *SourceClienti = nullptr;
    // the frame's regions, built in this order
    void creaCampi();
    QGridLayout *creaGriglia();
    QVBoxLayout *creaColonnaPulsanti();
    void collegaSegnali();
    void applicaSchedaLeggera();
    void caricaLista(QComboBox *lista, ElencoScheda elenco, bool ordinata = true);
    // exit checks; false sends the focus back to the field
    bool uscitaCodice(QLineEdit *campo, bool (TFrameClientiPagina1Edit2::*decodifica)(), const char *avviso);
    bool uscitaCf();
    void proponiCF();
    void ricerca(int quale);
    bool scrivi(const QString &codice, StatoEdit stato, IBTransaction *tr);

    bool leggera_ = false;
    bool avvisoPartitaIva_ = false;
    bool inUscita_ = false;
    QString cognomeScheda_, nomeScheda_;
    // the fiscal code as read when the edit began
    QString cfLetto_;
};

} // namespace curavel
