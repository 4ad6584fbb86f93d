// The exported entries of the documents' side that the other programs of the
// clinic call: the sports-medicine visit's invoice and its print, and the
// medical reports window.
#include "clinical/RefertiForm.h"
#include "documents/MedicinaSportiva.h"
#include "foundation/Avvio.h"

#define CURAVEL_VOCE extern "C" __attribute__((visibility("default")))

namespace {
QString testoVoce(const char *t) { return t ? QString::fromUtf8(t) : QString(); }
} // namespace

// 14
CURAVEL_VOCE int StFtMedSport(int utente, int idDocumento, int tipo, const char *cartellaProgramma, int conferma)
{
    const QString cartella = testoVoce(cartellaProgramma);
    curavel::EseguiVoce([&] { curavel::AvviaStFtMedSport(utente, idDocumento, tipo, cartella, conferma); });
    return 0;
}

// 15
CURAVEL_VOCE int InserisciFtMedSport(int utente, int pagamento, int tipo, const char *professionista,
                                     const char *cliente, const char *prestazione, const char *descrizione,
                                     // curavel-importi: consenti (the host passes doubles)
                                     double importo, double percentuale)
{
    const QString p = testoVoce(professionista), c = testoVoce(cliente), s = testoVoce(prestazione),
                  d = testoVoce(descrizione);
    int risultato = 0;
    curavel::EseguiVoce([&] {
        risultato = curavel::AvviaInserisciFtMedSport(utente, pagamento, tipo, p, c, s, d, importo, percentuale);
    });
    return risultato;
}

// 20
CURAVEL_VOCE int ShowRefertiFormX(int utente, int finestra)
{
    curavel::EseguiVoce([&] { curavel::AvviaRefertiForm(utente, finestra); });
    return 0;
}
