#pragma once
// What the browse and edit frames of the client card's first page share: the
// typed codes decoded into names after a pause in typing (400 ms for the
// persons and the ASL, 200 ms for the holder and the linked person), with the
// holder's box yellow when he is another client.
#include <QFrame>
#include <initializer_list>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QTimer;

namespace curavel {

class TDataModuleCuravelF;
class TTabXForm;

class TFrameClientiPagina1 : public QFrame {
public:
    TFrameClientiPagina1(QWidget *parent, TDataModuleCuravelF **rifDataModule);

    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;

    bool DecodificaInviato();
    bool DecodificaMedico();
    bool DecodificaAsl();
    bool DecodificaIntestatario();
    bool DecodificaPersonaCollegata();

    QLineEdit *EditCodice = nullptr, *EditInviatoDa = nullptr, *EditMedicoCurante = nullptr, *EditAsl = nullptr,
              *EditIntestatario = nullptr, *EditPersonaCollegata = nullptr;
    QLabel *StaticRagSocInviatoDa, *StaticRagSocMedicoCurante, *StaticDescrizioneAsl, *StaticCodiceIstat,
        *StaticIntestatario, *StaticPersonaCollegata;
    QTimer *TimerInviatoDa = nullptr, *TimerMedico = nullptr, *TimerAsl = nullptr, *TimerIntestatario = nullptr,
           *TimerPersonaCollegata = nullptr;

protected:
    TTabXForm *tabX() const { return *RifTabX; }
    // The timers, and the typing that restarts them; once the code fields exist.
    void CollegaDecodifiche();
    // The light card: the health rows hidden, the status field in the health
    // booklet's place, the light card's own fields shown, the name hidden.
    void MostraSchedaLeggera(QWidget *status, QWidget *ragSoc);
    std::vector<std::pair<QWidget *, QWidget *>> righeSanitarie_;
    QWidget *didascaliaStatus_ = nullptr, *didascaliaLibretto_ = nullptr, *didascaliaRagSoc_ = nullptr;
    std::vector<QWidget *> soloLeggera_;

private:
    void riavvia(QTimer *timer, std::initializer_list<QLabel *> caselle);
};

} // namespace curavel
