#include "foundation/CatalogoImpostazioni.h"

#include <QRegularExpression>
#include <array>
#include <stdexcept>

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
    {C::ContTuttiCliFT, "ContTuttiCliFT", A::Globale, G::FlagNonZero, "",
     "Contabilizza tutti i clienti delle fatture"},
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
    {C::ColoreIndisp, "ColoreIndisp", A::Globale, G::Colore, ColoreFinestra,
     "Colore delle schede di indisponibilità"},
    {C::ColoreDispSupp, "ColoreDispSupp", A::Globale, G::Colore, ColoreFinestra,
     "Colore delle schede di disponibilità supplementare"},
    {C::ColoreGiroDaAgenda, "ColoreGiroDaAgenda", A::Globale, G::Colore, ColoreFinestra,
     "Colore degli appuntamenti girati dall'agenda"},
    {C::ColoreFerieRig, "ColoreFerieRig", A::Globale, G::Colore, "", "Colore delle righe di ferie"},
    {C::ColoreIndispRig, "ColoreIndispRig", A::Globale, G::Colore, "", "Colore delle righe di indisponibilità"},
    {C::ColoreDispSuppRig, "ColoreDispSuppRig", A::Globale, G::Colore, "",
     "Colore delle righe di disponibilità supplementare"},
    {C::BloccaSchedaSuFerie, "BloccaSchedaSuFerie", A::Globale, G::Flag, "0", "Blocca le schede in ferie"},
    {C::VincolaSchedaSuIndisp, "VincolaSchedaSuIndisp", A::Globale, G::Flag, "0",
     "Vincola le schede indisponibili"},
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
    {C::PasswordEliminazioneAppInBlocco, "PasswordEliminazioneAppInBlocco", A::Globale, G::Testo, "",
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
#define CHIAVE(chiave, nome, ambito, genere, predefinito, descrizione) \
    {C::chiave, nome, A::ambito, G::genere, predefinito, descrizione},
#include "foundation/chiavi/Documenti.def"
#include "foundation/chiavi/Clinica.def"
#include "foundation/chiavi/Grafica.def"
#include "foundation/chiavi/Query.def"
#include "foundation/chiavi/Messaggi.def"
#include "foundation/chiavi/Impostazioni.def"
#include "foundation/chiavi/Migrazione.def"
#include "foundation/chiavi/Fondazione.def"
#undef CHIAVE
};

constexpr bool inOrdine()
{
    for (std::size_t i = 0; i < std::size(catalogo); ++i)
        if (std::size_t(catalogo[i].chiave) != i)
            return false;
    return true;
}
static_assert(inOrdine(), "the catalogue lists every key in the order of Chiave");

bool famiglia(const DescrittoreImpostazione &d) { return std::string_view(d.nome).find('%') != std::string_view::npos; }

QString leggi(TTabXForm *tx, const DescrittoreImpostazione &d, const QString &nome)
{
    if (d.ambito == A::Contabilita) {
        // the accounting program's own TABX, in its archive
        IBQuery q(nullptr, tx->IBDatabase5, tx->IBTransaction5);
        q.SQL = {QStringLiteral("SELECT TESTO FROM TABX"), QStringLiteral("WHERE (NOME=:NOME)")};
        q.SetParam(QStringLiteral("NOME"), nome);
        tx->IBTransaction5->Assicura();
        q.Open();
        const QString valore = q.Eof() ? QString() : q.FieldByName(QStringLiteral("TESTO")).AsString();
        q.Close();
        return valore;
    }
    const bool perUtente = d.ambito == A::PerUtente;
    return d.genere == G::Memo ? tx->ValoreMTabX(nome, perUtente) : tx->ValoreTabX(nome, perUtente);
}

std::optional<int> intero(const QString &testo)
{
    bool ok = false;
    const int v = testo.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

namespace Impostazione {

std::span<const DescrittoreImpostazione> Catalogo() { return catalogo; }

const DescrittoreImpostazione &Descrittore(Chiave chiave) { return catalogo[std::size_t(chiave)]; }

const DescrittoreImpostazione *Cerca(const QString &nome)
{
    for (const DescrittoreImpostazione &d : catalogo)
        if (!famiglia(d) && nome == QLatin1String(d.nome))
            return &d;
    for (const DescrittoreImpostazione &d : catalogo) {
        if (!famiglia(d))
            continue;
        // escape() escapes "%" too: the pieces between the places are escaped one by one
        QStringList pezzi = QString::fromLatin1(d.nome).split(QRegularExpression(QStringLiteral("%\\d")));
        for (QString &p : pezzi)
            p = QRegularExpression::escape(p);
        const QString modello = pezzi.join(QStringLiteral(".+"));
        if (QRegularExpression(QRegularExpression::anchoredPattern(modello)).match(nome).hasMatch())
            return &d;
    }
    return nullptr;
}

Chiave PerNome(const QString &nome)
{
    const DescrittoreImpostazione *d = Cerca(nome);
    if (!d || famiglia(*d))
        throw std::invalid_argument("Impostazione fuori catalogo: " + nome.toStdString());
    return d->chiave;
}

QString Nome(Chiave chiave, const QStringList &parti)
{
    QString nome = QString::fromLatin1(Descrittore(chiave).nome);
    for (const QString &p : parti)
        nome = nome.arg(p);
    return nome;
}

QString Testo(TTabXForm *tx, Chiave chiave, const QStringList &parti)
{
    return leggi(tx, Descrittore(chiave), Nome(chiave, parti));
}

QString TestoDi(TTabXForm *tx, const QString &nome)
{
    const DescrittoreImpostazione *d = Cerca(nome);
    if (!d)
        throw std::invalid_argument("Impostazione fuori catalogo: " + nome.toStdString());
    return leggi(tx, *d, nome);
}

bool FlagAcceso(GenereImpostazione genere, const QString &testo)
{
    if (genere == G::FlagNonZero)
        return !testo.isEmpty() && testo != QLatin1String("0");
    return testo == QLatin1String("1");
}

bool Attiva(TTabXForm *tx, Chiave chiave, const QStringList &parti)
{
    return FlagAcceso(Descrittore(chiave).genere, Testo(tx, chiave, parti));
}

std::optional<int> Intero(TTabXForm *tx, Chiave chiave, const QStringList &parti)
{
    if (const std::optional<int> v = intero(Testo(tx, chiave, parti)))
        return v;
    return intero(QString::fromLatin1(Descrittore(chiave).predefinito));
}

std::optional<QTime> Ora(TTabXForm *tx, Chiave chiave) { return FormatiLibreria().StrToTime(Testo(tx, chiave)); }

std::optional<curavel::Importo> Ammontare(TTabXForm *tx, Chiave chiave)
{
    const std::optional<curavel::Importo> v = curavel::Importo::DaTesto(Testo(tx, chiave).trimmed());
    if (!v)
        return std::nullopt;
    return v->Arrotondato(2);
}

bool Scrivi(TTabXForm *tx, Chiave chiave, const QString &testo, const QStringList &parti)
{
    const DescrittoreImpostazione &d = Descrittore(chiave);
    const QString nome = Nome(chiave, parti);
    const bool perUtente = d.ambito == A::PerUtente;
    if (d.ambito == A::Contabilita)
        throw std::invalid_argument("Impostazione della contabilità in sola lettura: " + nome.toStdString());
    return d.genere == G::Memo ? tx->SettaValoreMTabX(nome, testo, perUtente)
                               : tx->SettaValoreTabX(nome, testo, perUtente);
}

bool ScriviFlag(TTabXForm *tx, Chiave chiave, bool acceso)
{
    return Scrivi(tx, chiave, acceso ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace Impostazione

} // namespace curavel
