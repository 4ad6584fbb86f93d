// The look-up library: reads the request, opens the archive named by its
// company parameter for the user, and shows the search window or the table
// editor. Loaded by the system for one call.
#include <QWidget>

#include "ComuneTorvik.h"
#include "RVMForm.h"
#include "RVMRicercheForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/InterfacceLibrerie.h"

namespace curavel::torvik {

namespace {

// Parses the request into a node tree and accepts only a root named RVMForm, for the search as
// well as for the editor. A null text is read as an empty one. A refusal is thrown, and protetta
// turns it into the answer.
NodoRVM leggiRichiesta(const char *testo)
{
    NodoRVM r;
    const Esito letta = LeggiRVM(QString::fromUtf8(testo ? testo : ""), r);
    if (!letta || r.Nome != QLatin1String("RVMForm"))
        throw Errore("Richiesta non valida: " + letta.Testo());
    return r;
}

// Gives the form's result when the user confirms and an empty string otherwise. The form is
// declared after the archives and the table structure it works on, so it is destroyed before them.
QString ricerca(int utente, QWidget *finestra, const char *testo)
{
    const NodoRVM r = leggiRichiesta(testo);
    Archivi archivi(utente, r.ValoreDi("ParametroArchivio"));
    const StrutturaTabella struttura(archivi.Dati(), r.ValoreDi("NomeTabella"));
    TRVMRicercheForm form(finestra, archivi.Dati(), archivi.Impostazioni(), utente, struttura,
                          RichiestaRicerche::Leggi(r, struttura));
    form.Avvia();
    const int esito = ExecModal(&form);
    // Done before the outcome is looked at, so a cancelled search keeps its settings too.
    form.SalvaImpostazioni();
    return esito == QDialog::Accepted ? form.Risultato : QString();
}

void editazione(int utente, QWidget *finestra, const char *testo)
{
    const NodoRVM r = leggiRichiesta(testo);
    Archivi archivi(utente, r.ValoreDi("ParametroArchivio"));
    const StrutturaTabella struttura(archivi.Dati(), r.ValoreDi("NomeTabella"));
    std::vector<std::pair<QString, QString>> campi;
    // The CampiVis node is optional: without it campi stays empty.
    if (const NodoRVM *c = r.Figlio("CampiVis"))
        for (const NodoRVM *x : c->FigliDi("CampoVis"))
            campi.emplace_back(x->ValoreDi("Nome"), x->ValoreDi("Etichetta"));
    TRVMForm form(finestra, archivi.Dati(), archivi.Impostazioni(), utente, struttura, LeggiCodici(r), campi);
    ExecModal(&form);
    form.SalvaPosizione();
}

// Runs an entry: nothing escapes, a failure answers -1 with its reason.
template <class F>
int protetta(char *testo, int dimensione, F &&f)
{
    // The entries have C linkage, and an exception must not get out of them to the caller. IBError
    // has a branch of its own, ahead of the general one, so its text comes from Messaggio.
    try {
        f();
        return 0;
    } catch (const IBError &e) {
        CopiaTestoC(e.Messaggio(), testo, dimensione);
    } catch (const std::exception &e) {
        CopiaTestoC(QString::fromUtf8(e.what()), testo, dimensione);
    } catch (...) {
        CopiaTestoC(QStringLiteral("Errore sconosciuto"), testo, dimensione);
    }
    return -1;
}

} // namespace

} // namespace curavel::torvik

extern "C" __attribute__((visibility("default"))) int
ShowRVMRicercheFormY(int utente, void *finestra, const char *richiesta, char *risposta, int dimensione)
{
    using namespace curavel;
    // Emptied first, so a cancelled search returns 0 with an empty answer.
    CopiaTestoC(QString(), risposta, dimensione);
    return torvik::protetta(risposta, dimensione, [&] {
        const QString r = torvik::ricerca(utente, static_cast<QWidget *>(finestra), richiesta);
        // Counted in UTF-8 bytes, with one left for the terminator: with dimensione 100, 99 bytes
        // pass and 100 are refused instead of being cut.
        if (r.toUtf8().size() >= dimensione)
            throw torvik::Errore(QStringLiteral("Risposta troppo lunga"));
        CopiaTestoC(r, risposta, dimensione);
    });
}

extern "C" __attribute__((visibility("default"))) int ShowRVMFormY(int utente, void *finestra, const char *richiesta,
                                                                   char *errore, int dimensione)
{
    using namespace curavel;
    CopiaTestoC(QString(), errore, dimensione);
    return torvik::protetta(errore, dimensione,
                            [&] { torvik::editazione(utente, static_cast<QWidget *>(finestra), richiesta); });
}
