#pragma once
// The settings kept in TABX, one table: for each key its name, whether it is
// global or per user, its kind (what counts as on, what a missing or
// unreadable value reads as), its default and what it is for. Windows read and
// write the known keys only through the typed routines below; the settings
// windows bind their pages to the table.
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <span>

#include "platform/Importo.h"

namespace curavel {

class TTabXForm;

enum class AmbitoImpostazione {
    Globale,     // one value for the company
    PerUtente,   // one value for each user
    Contabilita, // global, in the accounting program's archive
    Riservata,   // global secret (a password): kept in the users database under the
                 // archive's identity, never in TABX, so no query on the archive reads it
};

enum class GenereImpostazione {
    Flag,        // on only when "1"; missing or anything else is off
    FlagNonZero, // on when neither empty nor "0"
    Scelta,      // one code of a few, compared as stored
    Intero,      // whole number; missing or unreadable: the default, if any
    Colore,      // decimal colour value (0x00BBGGRR or a system colour), read as Intero
    Ora,         // "hh:nn"; missing or unreadable: none
    Importo,     // amount with the decimal comma, to the cent; not a number: none
    Testo,       // text as stored
    Cartella,    // folder, as stored
    Memo,        // long text, kept in the MEMO column
};

enum class Chiave {
    // ---- archives and company
    ArchivioAlt,
    ArchivioPrestazConsigliate,
    ArchivioFuji,
    AbilitaArchiviAlt,
    AbilitaPrestazConsigliate,
    AbilitaFuji,
    UnitaDiscoAlt1,
    UnitaDiscoAlt2,
    NomeDittaAlt,
    TitoloCliCorr,
    TitoloCliAlt,
    RagSocDitta,
    IndirizzoDitta,
    CapDitta,
    CittaDitta,
    ProvinciaDitta,
    PartitaIVADitta,
    // ---- clients
    TipoSchedaClienti,
    ModalitaRicercaClienti,
    PersEticClass1,
    PersEticClass2,
    CollInfortunistica,
    OpzioneInfortunistica,
    AbilitaCodiceInf,
    TelefonoDecodificato,
    ContTuttiCliFT,
    ContTuttiCliFT2,
    ContTuttiCliFTPROF,
    AttivaBrimo,
    DirectoryBrimo,
    // ---- professionals' accounts
    ContoFornMedicoMS,
    ContoFornMedicoML,
    ContoAcqDaFornMedMS,
    ContoAcqDaFornMedML,
    ContoPrestMedicheMS,
    ContoPrestMedicheML,
    PrefDescrConAcq,
    PrefDescrConPres,
    // ---- agenda
    OraInizioDefault,
    OraFineDefault,
    ColoreFerie,
    ColoreIndisp,
    ColoreDispSupp,
    ColoreGiroDaAgenda,
    ColoreFerieRig,
    ColoreIndispRig,
    ColoreDispSuppRig,
    BloccaSchedaSuFerie,
    VincolaSchedaSuIndisp,
    AbBloccoAge,
    AbStoricoAge,
    RiportoStatus,
    AttivaColoriSuSt,
    AttivaColoriSuNomiProf,
    AppNum,
    AbilitaNote1,
    AbilitaDecodificaProf,
    AbilitaGestVociPopup,
    EditazioneRapida,
    PersonalizzazioneF7,
    RiportaClass1InAge,
    RiportaClass2InAge,
    RiportaImportoFattAge,
    F10ForzaRicCodCli,
    DatiCompletiF10,
    AggancioCliNonPresF10,
    NascondiNomePazienteAuto,
    SecondiNascondiNomePazienteAuto,
    DimensioneColonnaAgenda, // DIM_COL_<column><suffix>
    PasswordEliminazioneAppInBlocco,
    StApp1Tel,
    StApp1Note,
    StApp1Note1,
    ProfStApp, // Prof<n>StApp
    ProfNoteStApp,
    // ---- services
    PrezziFissi,
    ModalitaOpBasic,
    AbGestPrestColl,
    // ---- documents
    ClassFT,       // ClassFT<n><kind word>
    TitoloClassFT, // TitoloClassFT<n>
    AttivaLineaPreFatture,
    PrefatturePreventivi,
    SoloRigheDescrittive,
    AbilitaRifIncasso,
    RifIncassoDefNoBollo,
    RifIncassoDefBollo,
    DottoreDefaultBasic,
    RicercaProfessMedLavFatt2,
    AbilitaMedicinaLavoroFt2,
    EstFatt2,
    EstFatt3,
    BolloVirtuale,
    BolloObbligatorio,
    MinBollo,
    ValBollo,
    AbilitaConsenso730,
    FraseConsenso730_0,
    CollegamentoFtTerapie,
    AbilitaCFPIObbligatoriInStFT,
    NonCancPreFTDopoRibalt,
    EscludiBloccoFattDaAge0,
    AbilitaComSpe,
    ProfessionistiComSpe,
    TestoComSpe,
    RigaPersAge,
    RigaPersCiclo,
    ProfessRigaPersAge,
    MailPerConoscenza,
    // ---- electronic invoices and the accounting program
    FTE_GenFTElettronica,
    GeneraFTElettronicaFatture,
    GeneraFTElettronicaPreFatture,
    GeneraFTElettronicaFattur2,
    GeneraFTElettronicaFattur3,
    GeneraFTElettronicaFtProf,
    FTE_AliquotaIVA,  // FTE_AliquotaIVA<n>
    FTE_CodIVAQuarlo, // FTE_CodIVAQuarlo<n>
    FTE_CodIVAQuarloEs,
    FTE_Linea,   // FTE_Linea<kind word>
    FTE_TipoDoc, // FTE_TipoDoc<1 or 2><kind word>
    FTE_Percorso,
    FTE_CFCedente,
// ---- the keys each area adds, one file of CHIAVE(...) lines each
#define CHIAVE(chiave, ...) chiave,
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

struct DescrittoreImpostazione {
    Chiave chiave;
    // TABX name; a family of keys has "%1", "%2" where the parts go.
    const char *nome;
    AmbitoImpostazione ambito;
    GenereImpostazione genere;
    const char *predefinito;
    const char *descrizione;
};

// ---- the general settings window ("Impostazioni varie"): its controls over the
// keys above, page by page, in the order it reads and writes them. The window's
// load, check and save are written once over this table.
enum class ControlloImpostazione {
    Flag,         // check box: ticked only for exactly "1"; saved "1"/"0"
    DueScelte,    // radio of two items: the second only for exactly its value
    Indice,       // radio: the item index as decimal text; not a number: item 0
    Colore,       // colour value held by the window, painted on a panel; not a number: 0
    CodiceColore, // a code of COLORI in a read-only edit, its colour on a panel
    Testo,        // edit, stored as typed
    Percorso,     // read-only edit filled by a chooser
    Segreto,      // edit that masks what it holds
    Memo,         // long text, MEMO column
    Numero,       // spin edit; not a number: 0
    Unita,        // drive letter, one of "A".."Z"
    Lista,        // drop-down list filled from the accounting archive
};

struct VoceImpVar {
    Chiave chiave;
    const char *parte1, *parte2; // a family's parts, else null
    int pagina;                  // 0 "Pagina 1" ... 11 "FT. Elettr."
    ControlloImpostazione controllo;
    const char *nomeControllo; // object name of the control
    const char *didascalia;    // check box, radio title, caption button or label
    const char *voci;          // radio items, "|" between them
    const char *valori;        // two-choice radio: first and second value, "|" between them
    int massimo;               // typing limit; 0 none
    bool paginaConPunto;       // the page word of the save message ends with "."
};

namespace Impostazione {

// The whole table, in the order of Chiave.
std::span<const DescrittoreImpostazione> Catalogo();
const DescrittoreImpostazione &Descrittore(Chiave chiave);
// The descriptor whose name (or family pattern) matches a stored name; null when none.
const DescrittoreImpostazione *Cerca(const QString &nome);
// The key of a name held in another table (document kinds, setting pages); throws
// std::invalid_argument for a name that is not in the catalogue.
Chiave PerNome(const QString &nome);
// The stored name: a family's pattern with its parts filled in.
QString Nome(Chiave chiave, const QStringList &parti = {});

// The value as stored (TESTO, or MEMO for a Memo key); empty when missing.
QString Testo(TTabXForm *tx, Chiave chiave, const QStringList &parti = {});
// The value of a name held in another table (a family's member included), read
// as its descriptor says; throws std::invalid_argument for a name not in the catalogue.
QString TestoDi(TTabXForm *tx, const QString &nome);
// A flag as its kind reads it.
bool Attiva(TTabXForm *tx, Chiave chiave, const QStringList &parti = {});
// A whole number (or colour) of the trimmed text; missing or unreadable: the default, or none.
std::optional<int> Intero(TTabXForm *tx, Chiave chiave, const QStringList &parti = {});
// A time of day; missing or unreadable: none.
std::optional<QTime> Ora(TTabXForm *tx, Chiave chiave);
// An amount typed with the decimal comma, rounded to the cent; not a number: none.
std::optional<curavel::Importo> Ammontare(TTabXForm *tx, Chiave chiave);

// A write runs on the context's default transaction (IBTransaction1) and
// commits it at once (retaining): whatever else is pending there is committed
// with it, so a window that writes settings must leave nothing pending there.
bool Scrivi(TTabXForm *tx, Chiave chiave, const QString &testo, const QStringList &parti = {});
// A flag written as "1" or "0".
bool ScriviFlag(TTabXForm *tx, Chiave chiave, bool acceso);

// The controls of the general settings window, in reading and writing order.
std::span<const VoceImpVar> VociImpVar();
// The stored name of a control's key.
QString NomeVoce(const VoceImpVar &voce);
// The voice of a stored name; null when none.
const VoceImpVar *VoceImpVarDi(const QString &nome);
// The page's word in the save message ("Pagina 1", "Pagina 5.", "Mail." ...).
QString ParolaPagina(const VoceImpVar &voce);

// Whether a mail PDF folder (PDFTmp<line>Dir) lies under the temporary tables
// folder: one holding neither ":" nor a leading "\\" nor a leading "/".
// Values written the Windows way keep their meaning: absolute.
bool CartellaRelativa(const QString &cartella);

// What a kind makes of a stored text (used by the reads above).
bool FlagAcceso(GenereImpostazione genere, const QString &testo);

} // namespace Impostazione

} // namespace curavel
