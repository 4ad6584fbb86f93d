/*
 * Reads and writes the program's settings by key, from a fixed table that gives each key its
 * stored name, its place and the way its text is read. Testo and TestoDi go through leggi, which
 * picks the store; Attiva, Intero, Ora and Ammontare turn the text into a value, and Scrivi picks
 * the store by the same tests. Cerca goes the other way, from a stored name to its row. A second
 * table describes the controls of the settings window over the same keys. The number of a Chiave
 * is its index in the first table, so the two orders must agree.
 */
#include "foundation/CatalogoImpostazioni.h"

#include <QHash>
#include <QRegularExpression>
#include <array>
#include <stdexcept>
#include <vector>

#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

using A = AmbitoImpostazione;
using G = GenereImpostazione;
using C = Chiave;

// clWindow: the grid's own colour
constexpr const char *ColoreFinestra = "-16777211";

// Each row gives the key, the stored name, the scope, the kind, the default and a description. The
// scope decides which store leggi and Scrivi use; the kind decides between plain and memo text and
// how a flag is judged. A name with %1 or %2 stands for a family of stored names, filled in by
// Nome: ClassFT%1%2 with "1" and "Fatture" becomes ClassFT1Fatture. A new row must stand at the
// position its key has in Chiave. The rows of the .def files follow these, in the order of the
// includes, through the CHIAVE macro.
constexpr DescrittoreImpostazione catalogo[] = {
    // ---- archives and company
    {C::ArchivioAlt, "ArchivioAlt", A::Globale, G::Cartella, "", "Percorso dell'archivio della ditta alternativa"},
    {C::ArchivioPrestazConsigliate, "ArchivioPrestazConsigliate", A::Globale, G::Cartella, "",
     "Percorso dell'archivio delle prestazioni consigliate"},
    {C::ArchivioFuji, "ArchivioFuji", A::Globale, G::Cartella, "", "Percorso dell'archivio Fuji"},
    {C::AbilitaArchiviAlt, "AbilitaArchiviAlt", A::Globale, G::Flag, "0", "Abilita l'archivio della ditta alternativa"},
    {C::AbilitaPrestazConsigliate, "AbilitaPrestazConsigliate", A::Globale, G::Flag, "0",
     "Abilita la gestione delle prestazioni consigliate"},
    {C::AbilitaFuji, "AbilitaFuji", A::Globale, G::Flag, "0", "Abilita l'archivio Fuji"},
    {C::UnitaDiscoAlt1, "UnitaDiscoAlt1", A::Globale, G::Testo, "",
     "Prima unità disco alternativa per gli archivi non raggiungibili"},
    {C::UnitaDiscoAlt2, "UnitaDiscoAlt2", A::Globale, G::Testo, "",
     "Seconda unità disco alternativa per gli archivi non raggiungibili"},
    {C::NomeDittaAlt, "NomeDittaAlt", A::Globale, G::Testo, "", "Nome della ditta alternativa"},
    {C::TitoloCliCorr, "TitoloCliCorr", A::Globale, G::Testo, "", "Titolo dei clienti dell'archivio corrente"},
    {C::TitoloCliAlt, "TitoloCliAlt", A::Globale, G::Testo, "", "Titolo dei clienti dell'archivio alternativo"},
    {C::RagSocDitta, "RagSocDitta", A::Globale, G::Testo, "", "Ragione sociale della ditta nelle stampe"},
    {C::IndirizzoDitta, "IndirizzoDitta", A::Globale, G::Testo, "", "Indirizzo della ditta nelle stampe"},
    {C::CapDitta, "CapDitta", A::Globale, G::Testo, "", "CAP della ditta nelle stampe"},
    {C::CittaDitta, "CittaDitta", A::Globale, G::Testo, "", "Città della ditta nelle stampe"},
    {C::ProvinciaDitta, "ProvinciaDitta", A::Globale, G::Testo, "", "Provincia della ditta nelle stampe"},
    {C::PartitaIVADitta, "PartitaIVADitta", A::Globale, G::Testo, "", "Partita IVA della ditta nelle stampe"},
    // ---- clients
    {C::TipoSchedaClienti, "TipoSchedaClienti", A::Globale, G::Flag, "0", "Scheda clienti leggera"},
    {C::ModalitaRicercaClienti, "ModalitaRicercaClienti", A::Globale, G::Scelta, "",
     "Ricerca dei clienti sui due archivi: S singola, M multipla"},
    {C::PersEticClass1, "PersEticClass1", A::Globale, G::Testo, "", "Etichetta della classificazione 1 dei clienti"},
    {C::PersEticClass2, "PersEticClass2", A::Globale, G::Testo, "", "Etichetta della classificazione 2 dei clienti"},
    {C::CollInfortunistica, "CollInfortunistica", A::Globale, G::Flag, "0", "Collegamento infortunistica"},
    {C::OpzioneInfortunistica, "OpzioneInfortunistica", A::Globale, G::Flag, "0",
     "Riporta la classificazione 1 nelle note degli appuntamenti"},
    {C::AbilitaCodiceInf, "AbilitaCodiceInf", A::Globale, G::Flag, "0", "Abilita il codice infortunio"},
    {C::TelefonoDecodificato, "TelefonoDecodificato", A::Globale, G::Flag, "0",
     "Telefono del cliente decodificato negli appuntamenti"},
    {C::ContTuttiCliFT, "ContTuttiCliFT", A::Globale, G::FlagNonZero, "", "Contabilizza tutti i clienti delle fatture"},
    {C::ContTuttiCliFT2, "ContTuttiCliFT2", A::Globale, G::FlagNonZero, "",
     "Contabilizza tutti i clienti delle fatture linea 2"},
    {C::ContTuttiCliFTPROF, "ContTuttiCliFTPROF", A::Globale, G::FlagNonZero, "",
     "Contabilizza tutti i clienti delle fatture dei professionisti"},
    {C::AttivaBrimo, "AttivaBrimo", A::Globale, G::Flag, "0", "Attiva il collegamento con il Brimo"},
    {C::DirectoryBrimo, "DirectoryBrimo", A::Globale, G::Cartella, "", "Cartella del Brimo"},
    // ---- professionals' accounts
    {C::ContoFornMedicoMS, "ContoFornMedicoMS", A::Globale, G::Testo, "", "Conto fornitore medico MS"},
    {C::ContoFornMedicoML, "ContoFornMedicoML", A::Globale, G::Testo, "", "Conto fornitore medico ML"},
    {C::ContoAcqDaFornMedMS, "ContoAcqDaFornMedMS", A::Globale, G::Testo, "", "Conto acquisti da fornitore medico MS"},
    {C::ContoAcqDaFornMedML, "ContoAcqDaFornMedML", A::Globale, G::Testo, "", "Conto acquisti da fornitore medico ML"},
    {C::ContoPrestMedicheMS, "ContoPrestMedicheMS", A::Globale, G::Testo, "", "Conto prestazioni mediche MS"},
    {C::ContoPrestMedicheML, "ContoPrestMedicheML", A::Globale, G::Testo, "", "Conto prestazioni mediche ML"},
    {C::PrefDescrConAcq, "PrefDescrConAcq", A::Globale, G::Testo, "", "Prefisso della descrizione del conto acquisti"},
    {C::PrefDescrConPres, "PrefDescrConPres", A::Globale, G::Testo, "",
     "Prefisso della descrizione del conto prestazioni"},
    // ---- agenda
    {C::OraInizioDefault, "OraInizioDefault", A::Globale, G::Ora, "", "Inizio della giornata standard"},
    {C::OraFineDefault, "OraFineDefault", A::Globale, G::Ora, "", "Fine della giornata standard"},
    {C::ColoreFerie, "ColoreFerie", A::Globale, G::Colore, ColoreFinestra, "Colore delle schede di ferie"},
    {C::ColoreIndisp, "ColoreIndisp", A::Globale, G::Colore, ColoreFinestra, "Colore delle schede di indisponibilità"},
    {C::ColoreDispSupp, "ColoreDispSupp", A::Globale, G::Colore, ColoreFinestra,
     "Colore delle schede di disponibilità supplementare"},
    {C::ColoreGiroDaAgenda, "ColoreGiroDaAgenda", A::Globale, G::Colore, ColoreFinestra,
     "Colore degli appuntamenti girati dall'agenda"},
    {C::ColoreFerieRig, "ColoreFerieRig", A::Globale, G::Testo, "", "Codice COLORI delle righe di ferie"},
    {C::ColoreIndispRig, "ColoreIndispRig", A::Globale, G::Testo, "", "Codice COLORI delle righe di indisponibilità"},
    {C::ColoreDispSuppRig, "ColoreDispSuppRig", A::Globale, G::Testo, "",
     "Codice COLORI delle righe di disponibilità supplementare"},
    {C::BloccaSchedaSuFerie, "BloccaSchedaSuFerie", A::Globale, G::Flag, "0", "Blocca le schede in ferie"},
    {C::VincolaSchedaSuIndisp, "VincolaSchedaSuIndisp", A::Globale, G::Flag, "0", "Vincola le schede indisponibili"},
    {C::AbBloccoAge, "AbBloccoAge", A::Globale, G::Flag, "0", "Abilita il blocco delle righe dell'agenda"},
    {C::AbStoricoAge, "AbStoricoAge", A::Globale, G::Flag, "0", "Abilita lo storico dell'agenda"},
    {C::RiportoStatus, "RiportoStatus", A::Globale, G::Flag, "0", "Riporta lo status della scheda sulle righe"},
    {C::AttivaColoriSuSt, "AttivaColoriSuSt", A::Globale, G::Flag, "0", "Colori e stanze nelle stampe"},
    {C::AttivaColoriSuNomiProf, "AttivaColoriSuNomiProf", A::Globale, G::Flag, "0",
     "Colori sui nomi dei professionisti"},
    {C::AppNum, "AppNum", A::Globale, G::Flag, "0", "Appuntamenti numerati"},
    {C::AbilitaNote1, "AbilitaNote1", A::Globale, G::Flag, "0", "Abilita le note 1 degli appuntamenti"},
    {C::AbilitaDecodificaProf, "AbilitaDecodificaProf", A::Globale, G::Flag, "0",
     "Mostra la descrizione del professionista"},
    {C::AbilitaGestVociPopup, "AbilitaGestVociPopup", A::Globale, G::Flag, "0",
     "Abilita la personalizzazione delle voci del menu"},
    {C::EditazioneRapida, "EditazioneRapida", A::Globale, G::Flag, "0", "Editazione rapida degli appuntamenti"},
    {C::PersonalizzazioneF7, "PersonalizzazioneF7", A::Globale, G::Scelta, "",
     "Comportamento di F7: 2 sceglie tra fatturazione e segni"},
    {C::RiportaClass1InAge, "RiportaClass1InAge", A::Globale, G::Scelta, "",
     "Classificazione 1 nelle note 1: 1 il codice, 2 la descrizione"},
    {C::RiportaClass2InAge, "RiportaClass2InAge", A::Globale, G::Scelta, "",
     "Classificazione 2 nelle note 1: 1 il codice, 2 la descrizione"},
    {C::RiportaImportoFattAge, "RiportaImportoFattAge", A::Globale, G::Flag, "0",
     "Riporta l'importo fatturato nelle note dell'appuntamento"},
    {C::F10ForzaRicCodCli, "F10ForzaRicCodCli", A::Globale, G::Flag, "0",
     "Inserimento rapido: forza la ricerca per codice cliente"},
    {C::DatiCompletiF10, "DatiCompletiF10", A::Globale, G::Flag, "0", "Inserimento rapido: dati completi"},
    {C::AggancioCliNonPresF10, "AggancioCliNonPresF10", A::Globale, G::Flag, "0",
     "Inserimento rapido: accetta clienti non in anagrafica"},
    {C::NascondiNomePazienteAuto, "NascondiNomePazienteAuto", A::PerUtente, G::Flag, "0",
     "Nasconde da solo il nome del paziente"},
    {C::SecondiNascondiNomePazienteAuto, "SecondiNascondiNomePazienteAuto", A::PerUtente, G::Intero, "0",
     "Secondi prima di nascondere il nome del paziente"},
    {C::DimensioneColonnaAgenda, "DIM_COL_%1", A::PerUtente, G::Intero, "", "Larghezza di una colonna dell'agenda"},
    {C::PasswordEliminazioneAppInBlocco, "PasswordEliminazioneAppInBlocco", A::Riservata, G::Testo, "",
     "Password dell'eliminazione in blocco degli appuntamenti"},
    {C::StApp1Tel, "StApp1Tel", A::Globale, G::Flag, "0", "Stampa appuntamenti: con il telefono"},
    {C::StApp1Note, "StApp1Note", A::Globale, G::Flag, "0", "Stampa appuntamenti: con le note"},
    {C::StApp1Note1, "StApp1Note1", A::Globale, G::Flag, "0", "Stampa appuntamenti: con le note 1"},
    {C::ProfStApp, "Prof%1StApp", A::Globale, G::Testo, "", "Professionista n della stampa giornaliera"},
    {C::ProfNoteStApp, "ProfNoteStApp", A::Globale, G::Testo, "", "Professionista delle note della stampa giornaliera"},
    // ---- services
    {C::PrezziFissi, "PrezziFissi", A::Globale, G::Flag, "0", "Prezzi delle prestazioni fissi"},
    {C::ModalitaOpBasic, "ModalitaOpBasic", A::Globale, G::Flag, "0", "Modalità operativa basic"},
    {C::AbGestPrestColl, "AbGestPrestColl", A::Globale, G::Flag, "0", "Abilita le prestazioni collegate"},
    // ---- documents
    {C::ClassFT, "ClassFT%1%2", A::Globale, G::Flag, "0", "Classificazione n dei documenti di un tipo"},
    {C::TitoloClassFT, "TitoloClassFT%1", A::Globale, G::Testo, "", "Titolo della classificazione n dei documenti"},
    {C::AttivaLineaPreFatture, "AttivaLineaPreFatture", A::Globale, G::Flag, "0",
     "Prefatture richiamabili dalle fatture"},
    {C::PrefatturePreventivi, "PrefatturePreventivi", A::Globale, G::Flag, "0", "Le prefatture sono preventivi"},
    {C::SoloRigheDescrittive, "SoloRigheDescrittive", A::Globale, G::Flag, "0",
     "Documenti con interne: righe con prestazione modificabili"},
    {C::AbilitaRifIncasso, "AbilitaRifIncasso", A::Globale, G::Flag, "0", "Abilita i riferimenti di incasso"},
    {C::RifIncassoDefNoBollo, "RifIncassoDefNoBollo", A::Globale, G::Testo, "",
     "Riferimento di incasso predefinito senza bollo"},
    {C::RifIncassoDefBollo, "RifIncassoDefBollo", A::Globale, G::Testo, "",
     "Riferimento di incasso predefinito con bollo"},
    {C::DottoreDefaultBasic, "DottoreDefaultBasic", A::Globale, G::Testo, "",
     "Professionista predefinito della modalità basic"},
    {C::RicercaProfessMedLavFatt2, "RicercaProfessMedLavFatt2", A::Globale, G::Flag, "0",
     "Fatture linea 2: ricerca del professionista di medicina del lavoro"},
    {C::AbilitaMedicinaLavoroFt2, "AbilitaMedicinaLavoroFt2", A::Globale, G::Flag, "0",
     "Fatture linea 2 di medicina del lavoro"},
    {C::EstFatt2, "EstFatt2", A::Globale, G::Testo, "", "Estensione dei numeri delle fatture linea 2"},
    {C::EstFatt3, "EstFatt3", A::Globale, G::Testo, "", "Estensione dei numeri delle fatture linea 3"},
    {C::BolloVirtuale, "BolloVirtuale", A::Globale, G::Flag, "0", "Bollo virtuale sui nuovi documenti"},
    {C::BolloObbligatorio, "BolloObbligatorio", A::Globale, G::Flag, "0", "Bollo obbligatorio"},
    {C::MinBollo, "MinBollo", A::Globale, G::Importo, "", "Importo minimo soggetto a bollo"},
    {C::ValBollo, "ValBollo", A::Globale, G::Importo, "", "Valore del bollo"},
    {C::AbilitaConsenso730, "AbilitaConsenso730", A::Globale, G::Flag, "0", "Abilita il consenso 730"},
    {C::FraseConsenso730_0, "FraseConsenso730_0", A::Globale, G::Memo, "", "Frase del consenso 730"},
    {C::CollegamentoFtTerapie, "CollegamentoFtTerapie", A::Globale, G::Flag, "0",
     "Collegamento delle fatture ai piani di terapia"},
    {C::AbilitaCFPIObbligatoriInStFT, "AbilitaCFPIObbligatoriInStFT", A::Globale, G::Flag, "0",
     "Codice fiscale o partita IVA obbligatori in stampa"},
    {C::NonCancPreFTDopoRibalt, "NonCancPreFTDopoRibalt", A::Globale, G::Flag, "0",
     "Non cancellare le prefatture ribaltate"},
    {C::EscludiBloccoFattDaAge0, "EscludiBloccoFattDaAge0", A::Globale, G::Flag, "0",
     "Escludi il blocco delle fatture dall'agenda"},
    {C::AbilitaComSpe, "AbilitaComSpe", A::Globale, G::Flag, "0", "Abilita la comunicazione speciale"},
    {C::ProfessionistiComSpe, "ProfessionistiComSpe", A::Globale, G::Testo, "",
     "Professionisti della comunicazione speciale"},
    {C::TestoComSpe, "TestoComSpe", A::Globale, G::Memo, "", "Testo della comunicazione speciale"},
    {C::RigaPersAge, "RigaPersAge", A::Globale, G::Testo, "", "Riga aggiunta ai documenti dall'agenda"},
    {C::RigaPersCiclo, "RigaPersCiclo", A::Globale, G::Testo, "", "Riga aggiunta ai documenti dei cicli"},
    {C::ProfessRigaPersAge, "ProfessRigaPersAge", A::Globale, G::Testo, "",
     "Professionista a cui si limita la riga aggiunta dall'agenda"},
    {C::MailPerConoscenza, "MailPerConoscenza", A::Globale, G::Testo, "", "Indirizzo mail in copia dei documenti"},
    // ---- electronic invoices and the accounting program
    {C::FTE_GenFTElettronica, "FTE_GenFTElettronica", A::PerUtente, G::Intero, "0",
     "Fatture elettroniche: 1 generate, 2 trasferite, 3 trasferite anche sopra"},
    {C::GeneraFTElettronicaFatture, "GeneraFTElettronicaFatture", A::PerUtente, G::Flag, "0",
     "Genera la fattura elettronica stampando le fatture"},
    {C::GeneraFTElettronicaPreFatture, "GeneraFTElettronicaPreFatture", A::PerUtente, G::Flag, "0",
     "Genera la fattura elettronica stampando le prefatture"},
    {C::GeneraFTElettronicaFattur2, "GeneraFTElettronicaFattur2", A::PerUtente, G::Flag, "0",
     "Genera la fattura elettronica stampando le fatture linea 2"},
    {C::GeneraFTElettronicaFattur3, "GeneraFTElettronicaFattur3", A::PerUtente, G::Flag, "0",
     "Genera la fattura elettronica stampando le fatture linea 3"},
    {C::GeneraFTElettronicaFtProf, "GeneraFTElettronicaFtProf", A::PerUtente, G::Flag, "0",
     "Genera la fattura elettronica stampando le fatture dei professionisti"},
    {C::FTE_AliquotaIVA, "FTE_AliquotaIVA%1", A::Globale, G::Testo, "",
     "Aliquota n della transcodifica IVA (virgola decimale)"},
    {C::FTE_CodIVAQuarlo, "FTE_CodIVAQuarlo%1", A::Globale, G::Testo, "",
     "Codice IVA della contabilità per l'aliquota n"},
    {C::FTE_CodIVAQuarloEs, "FTE_CodIVAQuarloEs", A::Globale, G::Testo, "",
     "Codice IVA della contabilità per l'esenzione"},
    {C::FTE_Linea, "FTE_Linea%1", A::Globale, G::Testo, "", "Linea di destinazione in contabilità di un tipo"},
    {C::FTE_TipoDoc, "FTE_TipoDoc%1%2", A::Globale, G::Testo, "",
     "Tipo documento di destinazione (1 normale, 2 medicina del lavoro) di un tipo"},
    {C::FTE_Percorso, "FTE_Percorso", A::Contabilita, G::Cartella, "",
     "Cartella dell'export delle fatture elettroniche"},
    {C::FTE_CFCedente, "FTE_CFCedente", A::Contabilita, G::Testo, "", "Codice fiscale della ditta (cedente)"},
#define CHIAVE(chiave, nome, ambito, genere, predefinito, descrizione)                                                 \
    {C::chiave, nome, A::ambito, G::genere, predefinito, descrizione},
#include "foundation/chiavi/Clinica.def"
#include "foundation/chiavi/Documenti.def"
#include "foundation/chiavi/Fondazione.def"
#include "foundation/chiavi/Grafica.def"
#include "foundation/chiavi/Impostazioni.def"
#include "foundation/chiavi/Messaggi.def"
#include "foundation/chiavi/Migrazione.def"
#include "foundation/chiavi/Query.def"
#undef CHIAVE
};

// ---- the general settings window

using K = ControlloImpostazione;

// Makes the row of a check box. p1 and p2 fill the places of a family's name and stay null for a
// plain key: "2" and "PreFatt" on ClassFT lead to ClassFT2PreFatt. punto asks ParolaPagina for a
// full stop after the page's name.
constexpr VoceImpVar flag(int pagina, C c, const char *nome, const char *didascalia, const char *p1 = nullptr,
                          const char *p2 = nullptr, bool punto = false)
{
    return {c, p1, p2, pagina, K::Flag, nome, didascalia, nullptr, nullptr, 0, punto};
}
// A check box whose page name takes the final full stop. The rows that use it are on page 3, where
// ParolaPagina then answers "Pagina 4." while the page's other rows answer "Pagina 4".
constexpr VoceImpVar flagPunto(int pagina, C c, const char *nome, const char *didascalia)
{
    return flag(pagina, c, nome, didascalia, nullptr, nullptr, true);
}
// Makes the row of a text control, and through k also the path and password variants. The length
// comes before the parts, so a row of a family must give it even when it has none: DirBasePDF
// passes 0 and then "Fatture". With the arguments left out, the length is 0 and the key is used
// without parts.
constexpr VoceImpVar testo(int pagina, C c, const char *nome, const char *didascalia, int massimo = 0,
                           const char *p1 = nullptr, const char *p2 = nullptr, K k = K::Testo)
{
    return {c, p1, p2, pagina, k, nome, didascalia, nullptr, nullptr, massimo, false};
}
constexpr VoceImpVar percorso(int pagina, C c, const char *nome, const char *didascalia)
{
    return testo(pagina, c, nome, didascalia, 0, nullptr, nullptr, K::Percorso);
}
// Makes the row of a choice between two stored values. voci and valori are parallel lists split by
// a bar, so their order must be kept in step: for PersonalizzazioneF7 the billing text stands
// beside 1 and the status text beside 2, and for TipoReportStampa2Terapie the values are A and B.
// Swapping one list alone would change the meaning of what is already stored.
constexpr VoceImpVar dueScelte(int pagina, C c, const char *nome, const char *titolo, const char *voci,
                               const char *valori)
{
    return {c, nullptr, nullptr, pagina, K::DueScelte, nome, titolo, voci, valori, 0, false};
}
// Makes the row of a choice that carries texts but no list of values: valori stays null, unlike in
// dueScelte. The texts are therefore told apart by position alone, and a new one put before the
// others would shift them all.
constexpr VoceImpVar indice(int pagina, C c, const char *nome, const char *titolo, const char *voci)
{
    return {c, nullptr, nullptr, pagina, K::Indice, nome, titolo, voci, nullptr, 0, false};
}
// Makes the row of any control that needs just its kind and a caption, such as colours, numbers,
// memos, drives and lists. Here the parts follow the caption directly, with no length between them
// as in testo.
constexpr VoceImpVar altro(int pagina, C c, K k, const char *nome, const char *didascalia, const char *p1 = nullptr,
                           const char *p2 = nullptr)
{
    return {c, p1, p2, pagina, k, nome, didascalia, nullptr, nullptr, 0, false};
}
// Makes the check box of one popup menu entry, on page 5. All these rows share the key VocePopup;
// voce is the part that tells one stored name from another, so it must not be changed once values
// are stored under it.
constexpr VoceImpVar popup(const char *voce, const char *nome, const char *didascalia)
{
    return flag(5, C::VocePopup, nome, didascalia, voce);
}

// The first argument is the page counted from 0, so the rows under "Pagina 1" carry 0; no row uses
// 7. One key may have several rows as long as their parts differ: ProfStApp has five, "1" to "5",
// for Prof1StApp to Prof5StApp. Two rows with the same key and parts would give the same stored
// name, and VoceImpVarDi would answer just the first. The control's name is a text of its own and
// need not follow the key: EditEstFattur2 edits EstFatt2.
constexpr VoceImpVar vociImpVar[] = {
    // ---- Pagina 1
    flag(0, C::AttivaLineaPreFatture, "CheckAttivaLineaPreFatture", "Attiva linea Prefatture"),
    dueScelte(0, C::PrefatturePreventivi, "RadioPrefatturePreventivi", " Usa dicitura ", "Prefatture|Preventivi",
              "0|1"),
    dueScelte(0, C::TipoSchedaClienti, "RadioTipoSchedaClienti", " Tipo scheda clienti ", "Standard|Light", "0|1"),
    flag(0, C::ModalitaOpBasic, "CheckModalitaOperativa", "Modalità operativa BASIC"),
    testo(0, C::DottoreDefaultBasic, "EditDottoreDefault", "Dott. default BASIC", 10),
    flag(0, C::TelefonoDecodificato, "CheckTelefonoDecodificato",
         "Campo telefono decodificato nell'anagrafica clienti"),
    flag(0, C::PrezziFissi, "CheckPrezziFissi", "Consenti prezzi fissi per compensi prestazioni"),
    flag(0, C::OpzioneInfortunistica, "CheckOpzioneInfortunistica", "Abilita opzioni infortunistica"),
    flag(0, C::AbilitaNote1, "CheckAbilitaNote1", "Abilita Note1 in agenda"),
    flag(0, C::RiportaImportoFattAge, "CheckRiportaImportoFattAge",
         "Riporta nelle note agenda l'importo fatturato di seguito al tag ++"),
    flag(0, C::AggancioCliNonPresF10, "CheckAggancioCliNonPresF10",
         "Abilita aggancio nominativi non codificati in agenda"),
    flag(0, C::EditazioneRapida, "CheckEditazioneRapida",
         "Editazione rapida al posto dell'editazione estesa nell'agenda"),
    testo(0, C::PersEticClass1, "EditPersEticClass1", "Classificazione 1", 25),
    indice(0, C::RiportaClass1InAge, "RadioRiportaClass1InAge", "Riporta in Note1 agenda", "Niente|Descr.|Descr.1"),
    testo(0, C::PersEticClass2, "EditPersEticClass2", "Classificazione 2", 25),
    indice(0, C::RiportaClass2InAge, "RadioRiportaClass2InAge", "Riporta in Note1 agenda", "Niente|Descr.|Descr.1"),
    flag(0, C::CollInfortunistica, "CheckCollInfortunistica",
         "Abilita collegamento infortunistica nei clienti (e in agenda)"),
    flag(0, C::AbilitaCodiceInf, "CheckAbilitaCodiceInf",
         "Aggancia automaticamente il codice dell'infortunistica nel campo INF dell'agenda"),
    // ---- Pagina 2
    altro(1, C::ColoreGiroDaAgenda, K::Colore, "PanelColoreGiroDaAgenda", "&Colore giro da agenda"),
    testo(1, C::CodIvaDefaultFatt, "EditCodIvaDefaultFatt", "Cod. IVA (esenz. IVA) righe fatt.", 2),
    testo(1, C::EstFatt2, "EditEstFattur2", "Estensione Fatture 2", 2),
    testo(1, C::EstFatt3, "EditEstFattur3", "Estensione Fatture 3", 2),
    testo(1, C::RigaPersCiclo, "EditRigaPersCiclo", "Fatt. Ciclo", 50),
    testo(1, C::RigaPersAge, "EditRigaPersAge", "Fatt. Agenda", 50),
    testo(1, C::ProfessRigaPersAge, "EditProfessRigaPersAge", "&Professionista", 10),
    flag(1, C::NonCancPreFTDopoRibalt, "CheckNonCancPreFTDopoRibalt",
         "Proponi \"Non cancellare PreFattura\" dopo il ribaltamento su Fatture"),
    flag(1, C::BolloVirtuale, "CheckBolloVirtuale", "Proponi \"Bollo assolto virtualmente\" nelle fatture"),
    flag(1, C::AppNum, "CheckAppNum", "Abilita numerazione appuntamenti"),
    flag(1, C::EscludiBloccoFattDaAge0, "CheckEscludiBloccoFattDaAge0",
         "Escludi blocco generazione fattura da agenda con importi a 0"),
    flag(1, C::AttivaBrimo, "CheckAttivaBrimo", "Attiva collegamento"),
    percorso(1, C::DirectoryBrimo, "EditDirectoryBrimo", "Archivi &Brimo"),
    // a number takes every key typed: the settings' check reads the whole text
    testo(1, C::PercIncrementoPrest, "EditPercIncrementoPrest", "% inc. prestaz."),
    // ---- Pagina 3
    flag(2, C::AttivaColoriSuSt, "CheckAttivaColoriSuSt", "Abilita gestione stanze colorate con lettere"),
    flag(2, C::AttivaColoriSuNomiProf, "CheckAttivaColoriSuNomiProf", "Attiva colori di status su nomi professionisti"),
    flag(2, C::RiportoStatus, "CheckRiportoStatus", "Riporto automatico colori di status su righe scheda"),
    flag(2, C::AbilitaDecodificaProf, "CheckAbilitaDecodificaProf", "Abilita decodifica professionista in agenda"),
    flag(2, C::NascondiNomePazienteAuto, "CheckNascondiNomePazienteAuto",
         "Nascondi automaticamente nome paziente dopo"),
    altro(2, C::SecondiNascondiNomePazienteAuto, K::Numero, "SpinSecondiNascondiNomePazienteAuto",
          "secondi (pers. per utente)"),
    flag(2, C::F10ForzaRicCodCli, "CheckF10ForzaRicCodCli",
         "Ricerca cliente in modo F10 sempre con codice quando esiste"),
    altro(2, C::ColoreFerie, K::Colore, "PanelColoreFerie", "&Ferie"),
    flag(2, C::BloccaSchedaSuFerie, "CheckBloccaSchedaSuFerie", "Blocca scheda su ferie"),
    altro(2, C::ColoreIndisp, K::Colore, "PanelColoreIndisp", "&Indisp."),
    flag(2, C::VincolaSchedaSuIndisp, "CheckVincolaSchedaSuIndisp", "Vincola scheda su indisp."),
    altro(2, C::ColoreDispSupp, K::Colore, "PanelColoreDispSupp", "&Disp. Supp."),
    altro(2, C::ColoreFerieRig, K::CodiceColore, "EditColoreFerieRig", "&1. Ricerca"),
    altro(2, C::ColoreIndispRig, K::CodiceColore, "EditColoreIndispRig", "&2. Ricerca"),
    altro(2, C::ColoreDispSuppRig, K::CodiceColore, "EditColoreDispSuppRig", "&3. Ricerca"),
    flag(2, C::AbGestPrestColl, "CheckAbGestPrestColl", "Abilita gestione prestazioni collegate"),
    flag(2, C::DatiCompletiF10, "CheckDatiCompletiF10", "Dati completi obbligatori F10"),
    // ---- Pagina 4
    flagPunto(3, C::AbilitaFuji, "CheckAbilitaFuji",
              "Abilita aggiornamento WorkList per sistema sviluppo radiografico Fuji"),
    percorso(3, C::ArchivioFuji, "EditArchivioFuji", "&Archivio"),
    testo(3, C::NomeRadioGrafico, "EditNomeRadioGrafico", "Nome apparato radiografico", 16),
    testo(3, C::ProfStApp, "EditProfessionista1", "Professionista &1", 10, "1"),
    testo(3, C::ProfStApp, "EditProfessionista2", "Professionista &2", 10, "2"),
    testo(3, C::ProfStApp, "EditProfessionista3", "Professionista &3", 10, "3"),
    testo(3, C::ProfStApp, "EditProfessionista4", "Professionista &4", 10, "4"),
    testo(3, C::ProfStApp, "EditProfessionista5", "Professionista &5", 10, "5"),
    testo(3, C::ProfNoteStApp, "EditProfessionistaNote", "Profess. &Note", 10),
    flagPunto(3, C::AbilitaMedicinaLavoroFt2, "CheckAbilitaMedicinaLavoroFt2",
              "Setta check Medicina Lavoro automaticamente in Fatture Linea 2 su nuovo documento"),
    flagPunto(3, C::RicercaProfessMedLavFatt2, "CheckRicercaProfessMedLavFatt2",
              "Ricerca solo professionisti di medifcina del lavoro in Fatture Linea 2 (Specialità \"LAVORO\")"),
    flagPunto(3, C::SoloRigheDescrittive, "CheckSoloRigheDescrittive",
              "Disabilita blocchi nel testo delle fatture STD MOLTI"),
    testo(3, C::TitoloStampa2Terapie, "EditTitoloPulsante", "Titolo pulsante", 15),
    percorso(3, C::ReportStampa2Terapie, "EditNomeReport", "&Nome report"),
    dueScelte(3, C::TipoReportStampa2Terapie, "RadioTipoReport", " Tipo report ",
              "Prestazioni e terapie tutto in una pagina|Prestazioni e terapie in pagina distinte", "A|B"),
    testo(3, C::TitoloStampa3Terapie, "EditTitoloPulsanteSt3", "Titolo pulsante", 15),
    percorso(3, C::ReportStampa3Terapie, "EditNomeReportSt3", "&Nome report"),
    // ---- Pagina 5
    flag(4, C::AbilitaConsenso730, "CheckAbilitaConsenso730", "Abilita"),
    altro(4, C::FraseConsenso730_0, K::Memo, "MemoFraseConsenso730_0",
          "Frase automaticamente riportata in fattura in caso di non-consenso"),
    flag(4, C::AbilitaCFPIObbligatoriInStFT, "CheckCFPIObbligatoriInStFT", "CF o PI obbligatori per la stampa fatture"),
    flag(4, C::AbilitaRifIncasso, "CheckAbilitaRifIncasso", "Abilita rif. incassi (modalità pagamento fatture: altro)"),
    testo(4, C::RifIncassoDefNoBollo, "EditRifIncassoDefNoBollo",
          "Rif. incasso di default per tipo pagamento \"Altro\" in fatture senza bollo"),
    testo(4, C::RifIncassoDefBollo, "EditRifIncassoDefBollo",
          "Rif. incasso di default per tipo pagamento \"Altro\" in fatture con bollo"),
    dueScelte(4, C::PersonalizzazioneF7, "RadioPersonalizzazioneF7", " Personalizzazione F7 in agenda ",
              "F7 per sola fatturazione|F7 per assegnazione tipo status appuntamento", "1|2"),
    flag(4, C::CollegamentoFtTerapie, "CheckCollegamentoFtTerapie", "Abilita collegamento piani terapie a fatture"),
    // ---- Pers. Menu
    dueScelte(5, C::AbilitaGestVociPopup, "RadioAbilitaGestVociPopup", " Abilita gestione voci menu popup ", "No|Si",
              "0|1"),
    popup("Editazioneestesa1", "CheckVocePopupEditazioneestesa1", "Editazione estesa / Editazione rapida"),
    popup("Fatturazioneciclo1", "CheckVocePopupFatturazioneciclo1", "Fatturazione ciclo"),
    popup("Stampaappuntamentipaziente1", "CheckVocePopupStampaappuntamentipaziente1", "Stampa appuntamenti paziente"),
    popup("Assegnacoloreapp1", "CheckVocePopupAssegnacoloreapp1", "Assegna colore appuntamento"),
    popup("Inserimentoappuntamento1", "CheckVocePopupInserimentoappuntamento1", "Inserimento appuntamento"),
    popup("RiportaRadiografia1", "CheckVocePopupRiportaRadiografia1", "Riporta radiografia"),
    popup("Stampaetichetteradiografie1", "CheckVocePopupStampaetichetteradiografie1", "Stampa etichette radiografie"),
    popup("Impegnostanze1", "CheckVocePopupImpegnostanze1", "Impegno stanze"),
    popup("Cambiocoloreorario1", "CheckVocePopupCambiocoloreorario1", "Cambio colore orario"),
    popup("RinumerazioneAppuntamenti1", "CheckVocePopupRinumerazioneAppuntamenti1", "Rinumerazione appuntamenti"),
    popup("Cambiastanzadellinterascheda1", "CheckVocePopupCambiastanzadellinterascheda1",
          "Cambia stanza all'intera scheda"),
    popup("InserisciValore1", "CheckVocePopupInserisciValore1", "Inserisci valore"),
    popup("Trovaprimoappuntamentodisponibile1", "CheckVocePopupTrovaprimoappuntamentodisponibile1",
          "Trova primo appuntamento disponibile"),
    popup("Inseriscinotetramitegestionecontatti1", "CheckVocePopupInseriscinotetramitegestionecontatti1",
          "Inserisci note tramite gestione contatti"),
    popup("Consultatuttelenotedigestionecontatti1", "CheckVocePopupConsultatuttelenotedigestionecontatti1",
          "Consulta tutte le note di gestione contatti"),
    popup("Segnapagato1", "CheckVocePopupSegnapagato1", "Segna pagato"),
    popup("Segnafatturato1", "CheckVocePopupSegnafatturato1", "Segna fatturato"),
    popup("Liberarigadaapp1", "CheckVocePopupLiberarigadaapp1", "Libera riga da appuntamento"),
    popup("RiempicomeRigaSopra1", "CheckVocePopupRiempicomeRigaSopra1", "Riempi come riga sopra"),
    popup("Richiami1", "CheckVocePopupRichiami1", "Richiami"),
    popup("PreventiviBrimo1", "CheckVocePopupPreventiviBrimo1", "Preventivi Brimo"),
    popup("SchedaBrimo1", "CheckVocePopupSchedaBrimo1", "Scheda Brimo"),
    popup("NascondiMostranomepaziente1", "CheckVocePopupNascondiMostranomepaziente1", "Nascondi/Mostra nome paziente"),
    popup("Eliminanotecollegateingestionecontatti1", "CheckVocePopupEliminanotecollegateingestionecontatti1",
          "Elimina note collegate in gestione contatti"),
    // ---- Ditta Altern.
    testo(6, C::NomeDittaAlt, "EditNomeDittaAlt", "Nome ditta alternativa"),
    flag(6, C::AbilitaArchiviAlt, "CheckAbilitaArchiviAlt", "Abilita ricerca clienti ditta alternativa"),
    percorso(6, C::ArchivioAlt, "EditArchivioAlt", "&Archivio ditta alternativa"),
    testo(6, C::TitoloCliCorr, "EditTitoloCliCorr", "Titolo griglia clienti correnti:"),
    testo(6, C::TitoloCliAlt, "EditTitoloCliAlt", "Titolo griglia clienti alternativi:"),
    flag(6, C::AbilitaPrestazConsigliate, "CheckAbilitaPrestazConsigliate", "Abilita gestione prestazioni consigliate"),
    percorso(6, C::ArchivioPrestazConsigliate, "EditArchivioPrestazConsigliate", "Archivio"),
    altro(6, C::UnitaDiscoAlt1, K::Unita, "ComboUnitaDiscoAlt1", "Unità disco alternative"),
    altro(6, C::UnitaDiscoAlt2, K::Unita, "ComboUnitaDiscoAlt2", ""),
    flag(6, C::AbilitaComSpe, "CheckAbilitaComSpe", "Abilita"),
    altro(6, C::TestoComSpe, K::Memo, "MemoTestoComSpe", "Testo"),
    testo(6, C::ProfessionistiComSpe, "EditProfessionistiComSpe", "Professionisti"),
    // ---- PDF
    flag(8, C::AbilitaGenPDF, "CheckAbilitaGenPDFFatture", "Genera PDF per le fatture", "Fatture"),
    testo(8, C::DirBasePDF, "EditDirBasePDFFatture", "&1. Dir. Base", 0, "Fatture"),
    testo(8, C::DirParzPDF, "EditDirParzPDFFatture", "&2. Dir. Parz.", 0, "Fatture"),
    flag(8, C::AbilitaGenPDF, "CheckAbilitaGenPDFFatture2", "Genera PDF per le fatture 2", "Fatture2"),
    testo(8, C::DirBasePDF, "EditDirBasePDFFatture2", "&3. Dir. Base", 0, "Fatture2"),
    testo(8, C::DirParzPDF, "EditDirParzPDFFatture2", "&4. Dir. Parz.", 0, "Fatture2"),
    flag(8, C::AbilitaGenPDF, "CheckAbilitaGenPDFFatture3", "Genera PDF per le fatture 3", "Fatture3"),
    testo(8, C::DirBasePDF, "EditDirBasePDFFatture3", "&5. Dir. Base", 0, "Fatture3"),
    testo(8, C::DirParzPDF, "EditDirParzPDFFatture3", "&6. Dir. Parz.", 0, "Fatture3"),
    flag(8, C::AbilitaGenPDF, "CheckAbilitaGenPDFFatturePro", "Genera PDF per le fatture professionisti", "FatturePro"),
    testo(8, C::DirBasePDF, "EditDirBasePDFFatturePro", "&7. Dir. Base", 0, "FatturePro"),
    testo(8, C::DirParzPDF, "EditDirParzPDFFatturePro", "&8. Dir. Parz.", 0, "FatturePro"),
    // ---- Mail rich.
    testo(9, C::DescrAccount, "EditDescrAccount", "Descr. Account"),
    testo(9, C::Indirizzo, "EditIndirizzo", "Indirizzo Posta"),
    testo(9, C::NomeAccount, "EditNomeAccount", "Nome account"),
    testo(9, C::Password, "EditPassword", "Password", 0, nullptr, nullptr, K::Segreto),
    testo(9, C::Pop3, "EditPop3", "POP3"),
    testo(9, C::PortaPop3, "EditPortaPop3", "Porta"),
    testo(9, C::Smtp, "EditSmtp", "SMTP"),
    testo(9, C::PortaSmtp, "EditPortaSmtp", "Porta"),
    testo(9, C::UserNameAuth, "EditUserNameAuth", "Nome account aut."),
    testo(9, C::PasswordAuth, "EditPasswordAuth", "Password aut.", 0, nullptr, nullptr, K::Segreto),
    testo(9, C::OggettoDefault, "EditOggettoDefault", "Oggetto di default"),
    // ---- Class. Ft.
    testo(10, C::TitoloClassFT, "EditTitoloClassFT1", "Titolo ClassFT 1", 30, "1"),
    testo(10, C::TitoloClassFT, "EditTitoloClassFT2", "Titolo ClassFT 2", 30, "2"),
    testo(10, C::TitoloClassFT, "EditTitoloClassFT3", "Titolo ClassFT 3", 30, "3"),
    flag(10, C::ClassFT, "CheckClassFT1Fatture", "Abilita ClassFT 1", "1", "Fatture"),
    flag(10, C::ClassFT, "CheckClassFT2Fatture", "Abilita ClassFT 2", "2", "Fatture"),
    flag(10, C::ClassFT, "CheckClassFT3Fatture", "Abilita ClassFT 3", "3", "Fatture"),
    flag(10, C::ClassFT, "CheckClassFT1PreFatt", "Abilita ClassFT 1", "1", "PreFatt"),
    flag(10, C::ClassFT, "CheckClassFT2PreFatt", "Abilita ClassFT 2", "2", "PreFatt"),
    flag(10, C::ClassFT, "CheckClassFT3PreFatt", "Abilita ClassFT 3", "3", "PreFatt"),
    flag(10, C::ClassFT, "CheckClassFT1Fattur2", "Abilita ClassFT 1", "1", "Fattur2"),
    flag(10, C::ClassFT, "CheckClassFT2Fattur2", "Abilita ClassFT 2", "2", "Fattur2"),
    flag(10, C::ClassFT, "CheckClassFT3Fattur2", "Abilita ClassFT 3", "3", "Fattur2"),
    flag(10, C::ClassFT, "CheckClassFT1Fattur3", "Abilita ClassFT 1", "1", "Fattur3"),
    flag(10, C::ClassFT, "CheckClassFT2Fattur3", "Abilita ClassFT 2", "2", "Fattur3"),
    flag(10, C::ClassFT, "CheckClassFT3Fattur3", "Abilita ClassFT 3", "3", "Fattur3"),
    flag(10, C::ClassFT, "CheckClassFT1FtProf", "Abilita ClassFT 1", "1", "FtProf"),
    flag(10, C::ClassFT, "CheckClassFT2FtProf", "Abilita ClassFT 2", "2", "FtProf"),
    flag(10, C::ClassFT, "CheckClassFT3FtProf", "Abilita ClassFT 3", "3", "FtProf"),
    // ---- FT. Elettr.
    indice(11, C::FTE_GenFTElettronica, "RadioGenFTElettronica", " Generazione fattura elettronica (utente corrente) ",
           "Disabilitata|Diretta (da completare)|Sincro Quarlo senza sovrascr. XML|Sincro Quarlo con sovrascr. XML"),
    altro(11, C::FTE_Linea, K::Lista, "ComboLineaQuarloFatture", "Fatture:", "Fatture"),
    altro(11, C::FTE_TipoDoc, K::Lista, "ComboTipoDoc1QuarloFatture", "Tipo doc. Quarlo\r\nFatt. std.", "1", "Fatture"),
    altro(11, C::FTE_TipoDoc, K::Lista, "ComboTipoDoc2QuarloFatture", "Tipo doc. Quarlo\r\nFatt. med. lav.", "2",
          "Fatture"),
    altro(11, C::FTE_Linea, K::Lista, "ComboLineaQuarloFattur2", "Fatture linea 2:", "Fattur2"),
    altro(11, C::FTE_TipoDoc, K::Lista, "ComboTipoDoc1QuarloFattur2", "", "1", "Fattur2"),
    altro(11, C::FTE_TipoDoc, K::Lista, "ComboTipoDoc2QuarloFattur2", "", "2", "Fattur2"),
    testo(11, C::FTE_CodIVAQuarloEs, "EditCodIVAQuarloEs", "Esenzione default"),
    testo(11, C::FTE_AliquotaIVA, "EditAliquotaIVA1", "1", 0, "1"),
    testo(11, C::FTE_CodIVAQuarlo, "EditCodIVAQuarlo1", "", 0, "1"),
    testo(11, C::FTE_AliquotaIVA, "EditAliquotaIVA2", "2", 0, "2"),
    testo(11, C::FTE_CodIVAQuarlo, "EditCodIVAQuarlo2", "", 0, "2"),
    testo(11, C::FTE_AliquotaIVA, "EditAliquotaIVA3", "3", 0, "3"),
    testo(11, C::FTE_CodIVAQuarlo, "EditCodIVAQuarlo3", "", 0, "3"),
};

// Compares the number of each row's key with the row's index, at compile time. If two rows were
// swapped, the first of them would hold a key whose number is not its index and the answer would
// be false.
constexpr bool inOrdine()
{
    for (std::size_t i = 0; i < std::size(catalogo); ++i)
        if (std::size_t(catalogo[i].chiave) != i)
            return false;
    return true;
}
// Descrittore takes a row by index without looking at its key. A row inserted, removed or moved
// without the same change in Chiave would make later keys read another setting's name and scope;
// this stops the build instead.
static_assert(inOrdine(), "the catalogue lists every key in the order of Chiave");

// A row is a family when its name still has a place to fill. "DIM_COL_%1" is one, "StApp1Tel" is
// not, although it has a digit in it. Cerca and PerNome depend on this, so a plain name must not
// contain a percent sign.
bool famiglia(const DescrittoreImpostazione &d) { return std::string_view(d.nome).find('%') != std::string_view::npos; }

// Reads one stored text. d says where and how, while nome is the full name to look for: for a
// family the two differ, since d.nome still has its places open. The scope is tested first, so the
// Memo kind counts only for settings that are neither in the accounting archive nor reserved. The
// row's default is not applied here; that is left to the callers.
QString leggi(TTabXForm *tx, const DescrittoreImpostazione &d, const QString &nome)
{
    if (d.ambito == A::Contabilita) {
        // the accounting program's own TABX, in its archive, read as it stands
        // now; no snapshot stays open there, where it would keep the other
        // program's engine from collecting its garbage
        LetturaIsolata l(tx->IBDatabase5());
        IBQuery &q = l.Apri({QStringLiteral("SELECT TESTO FROM TABX"), QStringLiteral("WHERE (NOME=:NOME)")},
                            {{QStringLiteral("NOME"), nome}});
        // A name with no row gives an empty text, which a caller testing isEmpty cannot tell from
        // a row stored empty. The text is copied into the result before l ends with this block.
        return q.Eof() ? QString() : q.FieldByName(QStringLiteral("TESTO")).AsString();
    }
    // Reserved values have their own pair of routines; Scrivi stores them with SettaValoreSegreto,
    // so the two branches must change together.
    if (d.ambito == A::Riservata)
        return tx->ValoreSegreto(nome);
    const bool perUtente = d.ambito == A::PerUtente;
    // Memo texts are read by a routine of their own, and Scrivi makes the same choice. Changing a
    // key's kind to or from Memo, or its scope, therefore changes where its stored value is looked
    // for.
    return d.genere == G::Memo ? tx->ValoreMTabX(nome, perUtente) : tx->ValoreTabX(nome, perUtente);
}

// The whole text must be one decimal number, apart from spaces around it: " 12 " gives 12, while
// "12,5", "12a", an empty text and a number too large for int give nothing. A stored "0" is a
// value, not an absence.
std::optional<int> intero(const QString &testo)
{
    bool ok = false;
    const int v = testo.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

namespace Impostazione {

std::span<const DescrittoreImpostazione> Catalogo() { return catalogo; }

// Direct access by the key's number, with no search and no bounds check: chiave must be a real
// enumerator, not a number cast to one. The reference points into the fixed table and stays valid
// for the whole run.
const DescrittoreImpostazione &Descrittore(Chiave chiave) { return catalogo[std::size_t(chiave)]; }

// Finds the row for a name as it is stored, with the places of a family already filled.
// "DIM_COL_7" leads to the row DIM_COL_%1, and "MinBollo" to its own. The answer is null for a
// name outside the catalogue; PerNome and TestoDi turn that into an exception. The pointer goes to
// the catalogue itself, not to a copy in the index.
const DescrittoreImpostazione *Cerca(const QString &nome)
{
    // built once: the catalogue is fixed, and each family's pattern is a
    // compilation that the settings window would otherwise pay for every key
    struct Indice {
        QHash<QString, const DescrittoreImpostazione *> nomi;
        // Kept in catalogue order: the search below takes the first pattern that matches, so where
        // two families could accept the same name the earlier row has it.
        std::vector<std::pair<QRegularExpression, const DescrittoreImpostazione *>> famiglie;
    };
    // Filled on the first call and shared by all later ones; the language makes other threads wait
    // for that first filling. Nothing changes it afterwards, so reading needs no lock.
    static const Indice indice = [] {
        Indice i;
        for (const DescrittoreImpostazione &d : catalogo) {
            if (!famiglia(d)) {
                const QString n = QString::fromLatin1(d.nome);
                // insert would replace an entry already there, so without this test the last row
                // of a repeated name would win instead of the first.
                if (!i.nomi.contains(n)) // the first of a name holds
                    i.nomi.insert(n, &d);
                continue;
            }
            // escape() escapes "%" too: the pieces between the places are escaped one by one
            QStringList pezzi = QString::fromLatin1(d.nome).split(QRegularExpression(QStringLiteral("%\\d")));
            // The pieces are the fixed parts of the name. Escaped, they match letter by letter,
            // even if a future name contains a dot or another sign with a meaning in patterns.
            for (QString &p : pezzi)
                p = QRegularExpression::escape(p);
            // Each place becomes "one or more characters". ClassFT%1%2 splits into "ClassFT" and
            // two empty pieces, giving ClassFT.+.+: ClassFT1Fatture matches, ClassFT1 does not, as
            // the second place would be empty. The anchors make the pattern cover the whole name;
            // without them a longer name that merely contains DIM_COL_7 would pass for a column
            // width. A part is not required to be a number.
            const QString modello = QRegularExpression::anchoredPattern(pezzi.join(QStringLiteral(".+")));
            i.famiglie.emplace_back(QRegularExpression(modello), &d);
        }
        return i;
    }();
    // Plain names must be tried before the patterns, because some of them also fit a family:
    // ProfNoteStApp matches Prof.+StApp, and FTE_CodIVAQuarloEs matches FTE_CodIVAQuarlo.+. In the
    // other order both would get the row of the family.
    if (const auto n = indice.nomi.constFind(nome); n != indice.nomi.cend())
        return *n;
    for (const auto &[modello, d] : indice.famiglie)
        if (modello.match(nome).hasMatch())
            return d;
    return nullptr;
}

// Gives the key of a plain name. A member of a family is refused like an unknown name, because the
// key alone would lose its parts: ClassFT1Fatture would come back as ClassFT, with nothing left to
// say 1 and Fatture. TestoDi is the way to read such a name.
Chiave PerNome(const QString &nome)
{
    const DescrittoreImpostazione *d = Cerca(nome);
    if (!d || famiglia(*d))
        throw std::invalid_argument("Impostazione fuori catalogo: " + nome.toStdString());
    return d->chiave;
}

// Composes the stored name. Each arg call fills the lowest numbered place left, so parti must be
// in the order of the numbers: FTE_TipoDoc%1%2 with "2" and "Fattur2" becomes FTE_TipoDoc2
// followed by %2, then FTE_TipoDoc2Fattur2. With too few parts an open place stays in the name,
// and the setting would be looked for under that text. A part must not itself contain a percent
// sign and a digit, or the next call would fill that.
QString Nome(Chiave chiave, const QStringList &parti)
{
    QString nome = QString::fromLatin1(Descrittore(chiave).nome);
    for (const QString &p : parti)
        nome = nome.arg(p);
    return nome;
}

std::span<const VoceImpVar> VociImpVar() { return vociImpVar; }

// Gives the stored name a control works on. A row without parts gives the key's name unchanged;
// the row of EditAliquotaIVA2 has the part "2" and gives FTE_AliquotaIVA2. A row with parte2 needs
// parte1 too, otherwise its text would land in the first place.
QString NomeVoce(const VoceImpVar &voce)
{
    QStringList parti;
    if (voce.parte1)
        parti << QString::fromLatin1(voce.parte1);
    if (voce.parte2)
        parti << QString::fromLatin1(voce.parte2);
    return Nome(voce.chiave, parti);
}

// Goes through the window's rows and composes each name until one is equal, so the cost grows with
// the table. Null means that no control of the window edits this setting, which is the case for
// catalogue keys without a row, such as MinBollo. The comparison minds upper and lower case.
const VoceImpVar *VoceImpVarDi(const QString &nome)
{
    for (const VoceImpVar &v : vociImpVar)
        if (NomeVoce(v) == nome)
            return &v;
    return nullptr;
}

// Gives the name of the page a control is on. pagina must be between 0 and 11, as it indexes the
// list unchecked. Some names already end in a full stop, such as "Pagina 5.", so paginaConPunto
// belongs on rows of pages whose name has none.
QString ParolaPagina(const VoceImpVar &voce)
{
    // The position is the page number used in the rows. "Contatti" has no row but holds place 7;
    // without it "PDF." and the pages after it would each move back by one.
    static const char *const parole[] = {"Pagina 1",  "Pagina 2",   "Pagina 3",      "Pagina 4",
                                         "Pagina 5.", "Pers. Menu", "Ditta Altern.", "Contatti",
                                         "PDF.",      "Mail.",      "Class. Ft.",    "FT. Elettr."};
    QString parola = QString::fromLatin1(parole[voce.pagina]);
    if (voce.paginaConPunto)
        parola += QLatin1Char('.');
    return parola;
}

// Reads a setting as it is stored, with parti filling a family's name. An empty text is passed on
// as it is: the default in the catalogue is not put in its place. Among the typed readers below,
// Intero is the one that falls back on it.
QString Testo(TTabXForm *tx, Chiave chiave, const QStringList &parti)
{
    return leggi(tx, Descrittore(chiave), Nome(chiave, parti));
}

// Reads a setting whose full name the caller already has, families included. The row found serves
// for scope and kind, but the name read is the caller's: for "DIM_COL_7" the row is per user and
// the text sought is DIM_COL_7, not DIM_COL_%1. A name outside the catalogue throws rather than
// giving an empty text, so a misspelt name cannot pass for an unset value.
QString TestoDi(TTabXForm *tx, const QString &nome)
{
    const DescrittoreImpostazione *d = Cerca(nome);
    if (!d)
        throw std::invalid_argument("Impostazione fuori catalogo: " + nome.toStdString());
    return leggi(tx, *d, nome);
}

// Judges the text alone, without looking at the disk. A colon anywhere, two leading backslashes or
// a leading slash make the folder absolute: "C:\Dati", "\\server\dati" and "/dati" give false,
// "Stampe\Fatture" gives true. An empty text also gives true, so a caller that must tell an unset
// folder apart has to test for it first.
bool CartellaRelativa(const QString &cartella)
{
    return !cartella.contains(QLatin1Char(':')) && !cartella.startsWith(QLatin1String("\\\\")) &&
           !cartella.startsWith(QLatin1Char('/'));
}

// There are two rules for a flag, and the row's kind picks one. FlagNonZero is on for any text but
// an empty one and "0"; all other kinds are on for "1" exactly. So "2" or "S" is on for
// ContTuttiCliFT and off for BolloVirtuale, and an empty text is off for both. The text is not
// trimmed: " 1" is off for a plain flag.
bool FlagAcceso(GenereImpostazione genere, const QString &testo)
{
    if (genere == G::FlagNonZero)
        return !testo.isEmpty() && testo != QLatin1String("0");
    return testo == QLatin1String("1");
}

// A setting that was never stored reads as an empty text and so counts as off; the default in the
// catalogue is not consulted. It works for a family too, when parti names the member, such as "1"
// and "Fatture" for ClassFT.
bool Attiva(TTabXForm *tx, Chiave chiave, const QStringList &parti)
{
    return FlagAcceso(Descrittore(chiave).genere, Testo(tx, chiave, parti));
}

// A stored number wins, 0 included. An empty or unreadable text gives way to the catalogue's
// default, read by the same rule: ColoreFerie then gives -16777211 and
// SecondiNascondiNomePazienteAuto gives 0. Where the default is empty too, as for
// DimensioneColonnaAgenda, there is no value and the caller must have one of its own.
std::optional<int> Intero(TTabXForm *tx, Chiave chiave, const QStringList &parti)
{
    if (const std::optional<int> v = intero(Testo(tx, chiave, parti)))
        return v;
    return intero(QString::fromLatin1(Descrittore(chiave).predefinito));
}

// The text is read by the library's formats, not by Qt's locale. There is no default to fall back
// on, so callers must be ready for no value.
std::optional<QTime> Ora(TTabXForm *tx, Chiave chiave) { return FormatiLibreria().StrToTime(Testo(tx, chiave)); }

// Answers the amount rounded to two decimals, so a value stored with more of them is not passed on
// as typed. A text that is no amount gives no value rather than zero, which lets the caller tell
// an unset stamp duty from one set to 0.
std::optional<curavel::Importo> Ammontare(TTabXForm *tx, Chiave chiave)
{
    const std::optional<curavel::Importo> v = curavel::Importo::DaTesto(Testo(tx, chiave).trimmed());
    if (!v)
        return std::nullopt;
    return v->Arrotondato(2);
}

// Stores a text where leggi will look for it: the tests on scope and kind are the same and must
// stay so, or a value would be written in one place and read from another. The text is stored as
// given, with no check that it suits the key's kind. The result is the answer of the routine that
// wrote it.
bool Scrivi(TTabXForm *tx, Chiave chiave, const QString &testo, const QStringList &parti)
{
    const DescrittoreImpostazione &d = Descrittore(chiave);
    const QString nome = Nome(chiave, parti);
    const bool perUtente = d.ambito == A::PerUtente;
    // The accounting archive belongs to another program, so its settings are refused with an
    // exception before anything is written. The name is composed earlier so that the message can
    // carry it.
    if (d.ambito == A::Contabilita)
        throw std::invalid_argument("Impostazione della contabilità in sola lettura: " + nome.toStdString());
    if (d.ambito == A::Riservata)
        return tx->SettaValoreSegreto(nome, testo);
    return d.genere == G::Memo ? tx->SettaValoreMTabX(nome, testo, perUtente)
                               : tx->SettaValoreTabX(nome, testo, perUtente);
}

// Writes "1" or "0", the two texts on which both rules of FlagAcceso agree, so the flag reads back
// as written for Flag and FlagNonZero alike. It takes no parts: a member of a family, such as
// ClassFT1Fatture, has to be written through Scrivi.
bool ScriviFlag(TTabXForm *tx, Chiave chiave, bool acceso)
{
    return Scrivi(tx, chiave, acceso ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace Impostazione

} // namespace curavel
