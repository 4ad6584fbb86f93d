/*
 * Describes look-ups on the professionals, agenda professionals, services and clients tables as
 * RichiestaRicercaRVM values. The functions that return a request open no window: their caller
 * passes its Testo() to EseguiRicercaRVM. RicercaProfessionistaInCampo makes the whole round, from
 * a field's text to the chosen code. Project, form and grid codes come from the data module, which
 * therefore must not be null.
 */
#include "foundation/RicercheAnagrafiche.h"

#include <QLineEdit>

#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"

namespace curavel {

// Replaces the struct's default project codes with those of the data module. No filter is set, so
// the request carries no Filtro element.
RichiestaRicercaRVM RicercaProfessionisti(const TDataModuleCuravelF *dm, const QString &posiziona)
{
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PROFESS");
    r.CodiceProgettoForm = dm->CodiceProgetto;
    r.SituazioneForm = dm->Situazioni().FormRicProfess;
    r.CodiceProgetto = dm->CodiceProgetto;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicProfess;
    r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                  {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")}};
    r.FocusIniziale = QStringLiteral("RAGSOC");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    // An empty vector makes Testo() leave out PosizionaCampo; a pair with an empty value would
    // still write it. Testo() converts the value once more, which changes nothing because no
    // apostrophe is left.
    if (!posiziona.isEmpty())
        r.Posiziona = {{QStringLiteral("CODICE"), ValoreRVM(posiziona)}};
    return r;
}

RichiestaRicercaRVM RicercaProfessionistiAgenda(const TDataModuleCuravelF *dm, const QString &posiziona)
{
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PROFAPP");
    r.CodiceProgettoForm = r.CodiceProgetto = dm->CodiceProgetto;
    r.SituazioneForm = dm->Situazioni().FormRicProfApp;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicProfApp;
    r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                  {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")}};
    r.FocusIniziale = QStringLiteral("CODICE");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    // Added without a test, unlike in the other look-ups, so an empty code still writes
    // PosizionaCampo, with an empty value.
    r.Posiziona = {{QStringLiteral("CODICE"), ValoreRVM(posiziona)}};
    return r;
}

RichiestaRicercaRVM RicercaPrestazioniProfessionisti(const TDataModuleCuravelF *dm, const QStringList &professionisti,
                                                     const QString &posiziona)
{
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PRESTAZ");
    r.CodiceProgettoForm = dm->CodiceProgetto;
    r.CodiceProgetto = dm->CodiceProgetto;
    r.SituazioneForm = dm->Situazioni().FormRicPrestaz;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicPrestaz;
    r.CampiRic = {{QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice")},
                  {QStringLiteral("DESCRIZIONE1"), QStringLiteral("Descrizione 1")},
                  {QStringLiteral("DESCRIZIONE2"), QStringLiteral("Descrizione 2")}};
    r.FocusIniziale = QStringLiteral("CODICEPRESTAZIONE");
    r.CampiRitorno = {QStringLiteral("CODICEPRESTAZIONE")};
    // Values and column go together: Testo() writes CampoFiltro only when there is something to
    // filter on. Professionals A1 and B2 limit CODICEPROFESSIONISTA to those two; an empty list
    // leaves the table unfiltered.
    if (!professionisti.isEmpty()) {
        r.FiltroValori = professionisti;
        r.CampoFiltro = QStringLiteral("CODICEPROFESSIONISTA");
    }
    if (!posiziona.isEmpty())
        r.Posiziona = {{QStringLiteral("CODICEPRESTAZIONE"), ValoreRVM(posiziona)}};
    return r;
}

void RicercaProfessionistaInCampo(TDataModuleCuravelF *dm, QLineEdit *campo)
{
    // Asks for no position first and then sets its own, because RicercaProfessionisti would drop
    // an empty code.
    RichiestaRicercaRVM r = RicercaProfessionisti(dm, {});
    // positioned on the typed code even when it is empty
    r.Posiziona = {{QStringLiteral("CODICE"), ValoreRVM(campo->text())}};
    // Uses the silent default: if the library or its entry is missing, the answer is empty and the
    // field keeps its text, with no message.
    const QString scelta = EseguiRicercaRVM(dm->TabX()->GetNumUser(), nullptr, r.Testo());
    campo->setFocus();
    // CampiRitorno names CODICE alone, so the first element of the answer is the code.
    const QString codice = EstraiElementoW(scelta, 1, ';');
    if (!codice.isEmpty())
        campo->setText(codice);
}

// The user can search on three columns, but only CODICE is returned; a caller needing the name or
// the fiscal code must add it to CampiRitorno.
RichiestaRicercaRVM RicercaClienti(const TDataModuleCuravelF *dm, const QString &posiziona)
{
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("CLIENTI");
    r.CodiceProgettoForm = dm->CodiceProgetto;
    r.CodiceProgetto = dm->CodiceProgetto;
    r.SituazioneForm = dm->Situazioni().FormRicClienti;
    r.SituazioneRVMGrid = dm->Situazioni().RVMGridRicClienti;
    r.CampiRic = {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                  {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")},
                  {QStringLiteral("CF"), QStringLiteral("Cod. Fiscale")}};
    r.FocusIniziale = QStringLiteral("RAGSOC");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    if (!posiziona.isEmpty())
        r.Posiziona = {{QStringLiteral("CODICE"), ValoreRVM(posiziona)}};
    return r;
}

} // namespace curavel
