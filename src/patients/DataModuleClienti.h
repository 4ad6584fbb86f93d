#pragma once
// The clients' facet of the data module: the next client code, a new client's
// key row, the phone digest, the classification's short text and the copy of
// a client between the current and the alternative company's archives, both
// ways. Only the key row's failures are shown here, over the window given;
// any other refusal carries its message, a copy's confirmation is the
// question the window asks.
#include <QString>

#include "foundation/DataModuleCuravelF.h"
#include "platform/Esito.h"

class QWidget;

namespace curavel {

class IBTransaction;

// The question asked before a client is copied between the two company
// archives: a warning when the client seems there already, else a confirmation.
struct DomandaRibaltamento {
    QString testo;
    bool giaPresente = false;
};

class TDataModuleClienti : public EstensioneDataModule {
public:
    explicit TDataModuleClienti(TDataModuleCuravelF *dm) : dm_(dm) {}

    // Highest CLIENTI.CODICE plus one, zero-padded to its width; empty, and
    // refused with the reason, when none can be made.
    Esito NuovoCodiceCliente(QString &codice);
    Esito NuovoCodiceClienteDittaAlt(QString &codice);
    // The key row of a new client, the one reservation of its code: written and
    // committed (retaining); false after the message when the code is taken.
    // With conferma false it is only written, in the window's transaction, and
    // a failure is thrown to the caller, whose statement follows it (in the
    // save's transaction, when one is given).
    bool InserisciChiaveCliente(const QString &codice, bool conferma = true, QWidget *finestra = nullptr,
                                IBTransaction *salvataggio = nullptr);
    // Deletes a new client's key row again; false after the message.
    bool CancellaChiaveCliente(const QString &codice, QWidget *finestra = nullptr);
    // The client's telephones joined by "_" (and the note with TelefonoDecodificato).
    void DecodificaTelefonoNote(const QString &codice, QString &testo);
    // DESCRIZIONE1 of the classification value in CLCLI1 or CLCLI2.
    void DecodificaDescr1ClCli(int numero, const QString &valore, QString &testo);

    // The copy of a client of the alternative company's archive into the
    // current one: the question the window asks first (ChiediRibaltamento),
    // then the copy, refused with its error.
    DomandaRibaltamento DomandaRibaltamentoPazienteDaDittaAlt(const QString &codice);
    Esito RibaltamentoPazienteDaDittaAlt(const QString &codice, QString &nuovoCodice);
    // The same from the current archive into the alternative one.
    DomandaRibaltamento DomandaRibaltamentoPazienteSuDittaAlt(const QString &codice);
    Esito RibaltamentoPazienteSuDittaAlt(const QString &codice, QString &nuovoCodice);

private:
    TDataModuleCuravelF *dm_;
};

inline TDataModuleClienti &Clienti(TDataModuleCuravelF *dm) { return dm->Estensione<TDataModuleClienti>(); }

} // namespace curavel
