#pragma once
// The x-ray register entry of one agenda appointment: the patient's data as
// they are now, the exam type proposed from the service, sex, age, number of
// projections, fluoroscopy time and total DAP. The register row and the
// appointment's note (its "--" marks turned into "##") are written together.
#include <QString>
#include <QTime>
#include <optional>

#include "foundation/FormCuravel.h"

class QComboBox;
class QLineEdit;
class QTimer;

namespace curavel {

class TRipRadForm : public TFormCuravel {
    Q_OBJECT
public:
    TRipRadForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idScheda, const QString &ora,
                const QString &codiceStanza);

    QLineEdit *EditDataPrestazione, *EditCodiceCliente, *StaticRagSoc, *StaticIndirizzo, *StaticCap, *StaticCitta,
        *StaticProv, *EditLibrettoSanitario, *StaticDescrRad, *EditDAPUnitario;
    QComboBox *ComboSesso;
    QLineEdit *EditEta, *EditTipoRad, *EditNProiezioni, *EditTempoScopia, *EditDAP;
    QPushButton *ButtonOk, *ButtonCancel;
    QTimer *TimerTipoRad;

    void Inizializzazione();
    void TimerTipoRadTimer();
    void EditNProiezioniEnter();
    void EditNProiezioniExit();
    void ButtonOkClick();

    // The whole years between a birth date and a day, as days / 365.25.
    static int Eta(const QDate &nascita, const QDate &oggi);
    // The unit DAP (decimal comma) times the projections, to the nearest
    // integer, halves to the even one; empty when the unit is not a number.
    static QString DAPTotale(const QString &unitario, int proiezioni);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // the appointment's key parts as the agenda stores them: none when not a number, a time to the minute
    std::optional<qint64> idScheda() const;
    std::optional<QTime> oraMinuto() const;
    QString idScheda_, ora_, stanza_;
    QString note_;
    bool trovato_ = false;
    int proiezioni_ = 0;
};

} // namespace curavel
