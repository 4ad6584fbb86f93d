#pragma once
// What the agenda's links to other windows do beyond opening them: the recall
// of an appointment's patient, which the agenda writes itself before it opens
// the recalls register.
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <utility>

class QWidget;

namespace curavel {

class IBDatabase;
class IBTransaction;
class TDataModuleCuravelF;

// The appointment a recall starts from.
struct AppuntamentoRichiamo {
    QString cliente, prestazione, paziente;
    QString professionista, professionistaFatturante;
    QDate giorno;
};
// The recall asked over owner (months, text and, when the client has none,
// the mobile number, then kept on the client) and written for the months
// after the appointment's day, each write committed (retaining) in the
// archive's default transaction; then the recalls register opened on it.
// Failures are shown.
void RichiamoDaAppuntamento(QWidget *owner, TDataModuleCuravelF **rifDm, const AppuntamentoRichiamo &a);

} // namespace curavel
