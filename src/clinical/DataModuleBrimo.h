#pragma once
// TDataModuleBrimo: the data module of the clinical-chart link, beside the
// central one. It copies the company parameters the link needs into the
// context object, keeps its own project (522) and situation codes for the
// stored layouts, holds row locks on the clinical-chart program's tables
// B_ESEGUITO, B_PRESTAZ and B_RATE, and runs its look-ups through the
// look-up library.
#include <QObject>
#include <QString>
#include <array>

#include "platform/Esito.h"

namespace curavel {

class IBTransaction;
class TransazionePropria;
class TTabXForm;

class TDataModuleBrimo : public QObject {
    Q_OBJECT
public:
    TDataModuleBrimo(QObject *owner, TTabXForm **rifTabX);
    ~TDataModuleBrimo() override;

    TTabXForm **RifTabX;
    TTabXForm *TabX() const { return *RifTabX; }
    // The main archive reached at construction, or the warning why not, for the window to show.
    const Esito &Apertura() const { return apertura_; }

    // 522, and the situations 1 to 19 (0 while the main archive is missing)
    int CodiceProgetto = 0;
    std::array<int, 20> Situazione{};

    // Row locks: the previous lock of the table is released; with blocca the
    // row is held (true also when no row has that ID), false when another
    // operator holds it or the key is not a number. No message.
    bool CheckLockEseguito(const QString &id, bool blocca);
    bool CheckLockBPrestaz(const QString &id, bool blocca);
    bool CheckLockRate(const QString &id, bool blocca);

    // A look-up request; risultato empty when nothing was chosen. A missing
    // library or entry is said.
    void RicercaRVMForm(const QString &richiesta, QString &risultato);
    void RicercaProfessionista(const QString &codice, QString &risultato);
    void RicercaPrestaz(const QString &codiceProfessionista, const QString &codice, QString &risultato);
    void RicercaPagamento(const QString &codice, QString &risultato);

    // The accounting link on, with its folder and Firebird archive: the
    // accounting connection is opened again on it. Each refusal is a warning
    // for the window to show (a failed connection has said its own).
    Esito CheckCollegamentoContabilita();

    // The request texts of the three look-ups.
    QString RichiestaProfessionista(const QString &codice) const;
    QString RichiestaPrestaz(const QString &codiceProfessionista, const QString &codice) const;
    QString RichiestaPagamento(const QString &codice) const;

private:
    // the three no-wait lock transactions; null while the main archive is missing
    TransazionePropria *Transaction_LockEseguito = nullptr, *Transaction_LockBPrestaz = nullptr,
                       *Transaction_LockRate = nullptr;
    Esito apertura_;
    bool blocca(TransazionePropria *tr, const char *tabella, const QString &id, bool bloccare);
};

} // namespace curavel
