#pragma once
// The start-up sequence that every exported entry's starter follows: context
// object, data module, checks, form, window log, show; and the freeing of all
// of it when a check fails.
#include <QString>
#include <functional>

namespace curavel {

class TDataModuleCuravelF;
class TFormCuravel;
class TTabXForm;

enum ControlliAvvio : unsigned {
    ControlloNessuno = 0,
    ControlloArchivio = 1,    // the main archive is connected
    ControlloCartelle = 2,    // VerificaBinDir
    ControlloContabilita = 4, // VerificaCollContabilita
};

// The context object and the data module of one window, each in its cell.
class ContestoFinestra {
public:
    explicit ContestoFinestra(int utente); // context object, SetUserPerNum, data module
    ~ContestoFinestra();                   // frees whatever has not been handed over

    // The table's checks in order, then the starter's own condition.
    bool Verifica(unsigned controlli, const std::function<bool(TDataModuleCuravelF *)> &condizione = {});
    // The form now owns the data module, the context object and their cells.
    void Consegna() { consegnato_ = true; }

    TTabXForm **CellaTabX = nullptr;
    TDataModuleCuravelF **CellaDataModule = nullptr;

private:
    void libera();
    bool consegnato_ = false;
};

struct Avvio {
    unsigned controlli = ControlloArchivio;
    std::function<bool(TDataModuleCuravelF *)> condizione; // extra condition, shows its own message
    // A step between the checks and the window (the professional's invoices ask
    // for the professional first): false opens nothing and frees everything.
    std::function<bool(TDataModuleCuravelF **)> primaDelForm;
    std::function<TFormCuravel *(TDataModuleCuravelF **)> creaForm; // the window, given the data-module cell
    // The window, once made, can work (the archives it opened itself are
    // usable): false frees it unshown, with everything else; it has said why.
    std::function<bool(TFormCuravel *)> pronto;
    std::function<void(TFormCuravel *)> primaDiMostrare; // extras after AperturaAutonoma is set
};

// Shared starter sequence for a modeless window; answers the window, or
// nullptr when a check failed (nothing left alive then).
TFormCuravel *AvviaFinestra(int utente, int finestra, const Avvio &avvio);

// The modal variant: the same checks; the window gets no cell of its own, no
// window log and no ownership; it is shown modally and, once closed, freed
// together with the data module and the context object.
void AvviaFinestraModale(int utente, const Avvio &avvio);

// Italian for Qt's own texts (standard buttons and dialogs, calendar, print
// preview) and locale, once per process; every entry calls it.
void ImpostaLinguaQt();

// Every entry: the library's six formats first, then the starter; an
// unexpected failure is reported and the entry still returns.
void EseguiVoce(const std::function<void()> &avviatore);

// Objects alive, for the checks that a failed start leaves nothing behind.
int ContestiVivi();
int DataModuleVivi();

} // namespace curavel
