// The old tables that hold settings instead of records: eight Paradox tables
// of one row under LavoroDir and two tables of the older archive, each field
// copied as its text into a company-wide key of the settings store.
//
// The old table is checked before any key is touched: a table that cannot be
// read, or that lacks a field its member must copy, changes no key. Only then
// are a Paradox member's keys reset and the fields copied, each key committed
// by the store as it is written.
#include <QLabel>
#include <QProgressBar>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "migration/ImportDatiForm.h"
#include "migration/TabelleImport.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

// A key and where its value comes from.
struct MappaImpostazione {
    // Must name an entry of the settings catalogue: scriviImpostazione throws
    // std::invalid_argument for a name it can't find there, and neither import method catches it.
    QString chiave;       // the stored name
    // Looked up by name with IndiceCampo, so the order of the columns in the old table doesn't
    // matter.
    QString campo;        // the old field or column; empty: only reset
    // Read by the Paradox import alone, in its reset pass. The older archive's import has no such
    // pass, so the value has no effect in CONFSMS and FTPPARAM.
    QString azzera;       // the reset value
    // Wins over the field's content and makes the field's presence irrelevant, but `campo` must
    // still be filled in: the copy loop passes over a row with an empty `campo` before it looks
    // here.
    QString fissa;        // written instead of the field, when not empty
    // True means the field may be absent, false that its absence stops the whole member before a
    // key is written. campiMancanti ignores it for rows with an empty `campo` or a `fissa` text.
    bool presenza = true; // skipped when the old table has no such field; else required
};

// Describes one old table to the two import methods, which hold the logic. Rows are handled in the
// order of `mappe`, and that order decides which keys already have their new value when a write
// fails midway.
struct MembroImpostazioni {
    QString azzeramento; // the memo's reset line; empty: no reset (older archive)
    std::vector<MappaImpostazione> mappe;
    // With it an empty table ends as a success right after the reset, so the keys hold their reset
    // values. Without it the copy loop still runs and writes an empty text to the key of each
    // field the table has, over a reset value of "0" too.
    bool controlloVuota = false; // an empty table: "Nessun parametro da riversare"
    // Writes the start line and clears the progress display also when the table can't be opened or
    // the reset fails. Missing required fields don't bring it out.
    bool inizioAncheInErrore = false;
    // Passed to ApriImpostazioniVecchie to choose what is read; the Paradox import doesn't look at
    // it.
    ImpostazioniVecchie vecchie = ImpostazioniVecchie::SMS; // older archive: the table read
};

namespace {

using Membro = MembroImpostazioni;
using Mappa = MappaImpostazione;

// Takes the key first and the field second. With the defaults the key is reset to empty and its
// field may be missing; a member with required fields has to pass false explicitly.
Mappa m(const char *chiave, const char *campo, const char *azzera = "", bool presenza = true)
{
    return {QString::fromLatin1(chiave), QString::fromLatin1(campo), QString::fromLatin1(azzera), {}, presenza};
}

// The largest member, and a tolerant one: its rows keep the default of m(), so a table with fewer
// fields is still imported and the keys without a field stay at their reset value.
const Membro &IMPVAR()
{
    // Built on the first call and kept for the life of the program, as in the other members, so
    // the reference returned stays valid and the table isn't rebuilt for each import.
    static const Membro x = [] {
        Membro r;
        r.azzeramento = QStringLiteral("Azzeramento parametri impostazioni varie");
        r.controlloVuota = r.inizioAncheInErrore = true;
        // the 21 flags reset to "0"; the other keys to empty
        const QStringList zero{"AttivaLineaPreFatture",
                               "PrefatturePreventivi",
                               "TelefonoDecodificato",
                               "PrezziFissi",
                               "OpzioneInfortunistica",
                               "NonCancPreFTDopoRibalt",
                               "AppNum",
                               "AttivaColoriSuSt",
                               "AttivaColoriSuNomiProf",
                               "RiportoStatus",
                               "AbilitaDecodificaProf",
                               "F10ForzaRicCodCli",
                               "BloccaSchedaSuFerie",
                               "VincolaSchedaSuIndisp",
                               "AbGestPrestColl",
                               "DatiCompletiF10",
                               "AbilitaMedicinaLavoroFt2",
                               "SoloRigheDescrittive",
                               "AbilitaArchiviAlt",
                               "AbilitaComSpe",
                               "AttivaBrimo"};
        // Pairs of stored key and old field, the reverse of the order used in DITTA, PERSMENU,
        // CONFSMS and FTPPARAM. An empty field, as for AbilitaDecodificaProf, gives a key that is
        // reset and then left alone.
        const std::vector<std::pair<const char *, const char *>> chiavi{
            {"AttivaLineaPreFatture", "AttivaLineaPreFatture"},
            {"PrefatturePreventivi", "PrefatturePreventivi"},
            {"TelefonoDecodificato", "TelefonoDecodificato"},
            {"PrezziFissi", "PrezziFissi"},
            {"OpzioneInfortunistica", "OpzioneInfortunistica"},
            {"RigaPersCiclo", "RigaPersCiclo"},
            {"NonCancPreFTDopoRibalt", "NonCancPreFTDopoRibalt"},
            {"AppNum", "AppNum"},
            {"ColoreGiroDaAgenda", "ColoreGiroDaAgenda"},
            {"EstFatt2", "EstFatt2"},
            {"PercIncrementoPrest", "PercIncrementoPrest"},
            {"AttivaColoriSuSt", "AttivaColoriSuSt"},
            {"AttivaColoriSuNomiProf", "AttivaColoriSuNomiProf"},
            {"RiportoStatus", "RiportoStatus"},
            {"AbilitaDecodificaProf", ""},
            {"F10ForzaRicCodCli", "F10ForzaRicCodCli"},
            {"ColoreFerie", "ColoreFerie"},
            {"BloccaSchedaSuFerie", "BloccaSchedaSuFerie"},
            {"ColoreIndisp", "ColoreIndisp"},
            {"VincolaSchedaSuIndisp", "VincolaSchedaSuIndisp"},
            {"ColoreDispSupp", "ColoreDispSupp"},
            {"ColoreFerieRig", "ColoreFerieRig"},
            {"ColoreIndispRig", "ColoreIndispRig"},
            {"ColoreDispSuppRig", "ColoreDispSuppRig"},
            {"AbGestPrestColl", "AbGestPrestColl"},
            {"DatiCompletiF10", "DatiCompletiF10"},
            {"AbilitaFuji", "AbilitaFuji"},
            {"ArchivioFuji", "ArchivioFuji"},
            {"NomeRadioGrafico", "NomeRadioGrafico"},
            {"Prof1StApp", "Prof1"},
            {"Prof2StApp", "Prof2"},
            {"Prof3StApp", "Prof3"},
            {"Prof4StApp", "Prof4"},
            {"Prof5StApp", "Prof5"},
            {"ProfNoteStApp", "ProfNote"},
            {"AbilitaMedicinaLavoroFt2", "AbilitaMedicinaLavoroFt2"},
            {"SoloRigheDescrittive", "DisBlocchiTestoFT"},
            {"NomeDittaAlt", "NomeDittaAlt"},
            {"AbilitaArchiviAlt", "AbilitaArchiviAlt"},
            {"ArchivioAlt", "PercorsoArchiviFDBAlt"},
            {"TitoloCliCorr", "TitoloCliCorr"},
            {"TitoloCliAlt", "TitoloCliAlt"},
            {"AbilitaComSpe", "AbilitaComSpe"},
            {"TestoComSpe", "TestoComSpe"},
            {"ProfessionistiComSpe", "ProfessionistiComSpe"},
            {"DescrAccount", "DescrizioneAccount"},
            {"Indirizzo", "IndirizzoPosta"},
            {"NomeAccount", "NomeAccount"},
            {"Password", "Password"},
            {"Pop3", "Pop3"},
            {"PortaPop3", "PortaPop3"},
            {"Smtp", "Smtp"},
            {"PortaSmtp", "PortaSmtp"},
            {"UserNameAuth", "UserNameAuth"},
            {"PasswordAuth", "PasswordAuth"},
            {"OggettoDefault", "OggettoDefault"},
            {"AttivaBrimo", "AttivaClientiBRIMO"},
            {"DirectoryBrimo", "DirectoryBRIMO"}};
        for (const auto &[chiave, campo] : chiavi) {
            // The list of flags is searched by stored key, not by old field: AttivaBrimo is found
            // and reset to "0" although its value comes from AttivaClientiBRIMO. A flag entered
            // there under its field's name would be reset to empty.
            Mappa a = m(chiave, campo, zero.contains(QLatin1String(chiave)) ? "0" : "");
            // This key ends with the fixed text whatever the old table holds, even when it has no
            // RigaPersCiclo field. In an empty table it stays at its empty reset value, because
            // controlloVuota returns before the copy.
            if (a.chiave == QLatin1String("RigaPersCiclo"))
                a.fissa = QStringLiteral("CON PRESTAZIONE MEDICA");
            r.mappe.push_back(a);
        }
        return r;
    }();
    return x;
}

// Key and field share one name here. The eight fields are required, so a table that lacks one of
// them, say PrefDescrConAcq, leaves the eight keys as they were.
const Membro &IMPPROF()
{
    static const Membro x = [] {
        Membro r;
        r.azzeramento = QStringLiteral("Azzeramento parametri impostazioni professionisti");
        r.controlloVuota = true;
        for (const char *c : {"ContoFornMedicoMS", "ContoFornMedicoML", "ContoAcqDaFornMedMS", "ContoAcqDaFornMedML",
                              "ContoPrestMedicheMS", "ContoPrestMedicheML", "PrefDescrConAcq", "PrefDescrConPres"})
            r.mappe.push_back(m(c, c, "", false));
        return r;
    }();
    return x;
}

// The invoice posting settings of a document line: the old field's name with the line's suffix.
Membro inicont(const QString &suffisso, bool tuttiPresenti)
{
    // One list serves three tables whose fields have the same names; only the stored keys differ.
    // ContTuttiCli is read in each of them and goes to ContTuttiCliFT, ContTuttiCliFT2 or
    // ContTuttiCliFTPROF.
    Membro r;
    r.azzeramento = QStringLiteral("Azzeramento parametri impostazioni contabilizzazione fatture");
    for (const char *c : {"ContTuttiCli",
                          "ContoClientiStd",
                          "CodiceIvaBolli",
                          "SottoContoBolli",
                          "CodiceIvaEsenz",
                          "CodiceIvaFtA0",
                          "CauConFtStd",
                          "CauConFtMedL",
                          "CauConPagStd",
                          "CauConPag1",
                          "CauConPag2",
                          "CauConPag3",
                          "CauConEffetti",
                          "PagStd",
                          "Pag1",
                          "Pag2",
                          "Pag3",
                          "PagRIBA",
                          "DisabContrCfPi",
                          "ContoClientiPrivati",
                          "ContoClientiAziende",
                          "CauConNtAccr",
                          "PagNoReg",
                          "CauConsProf1",
                          "CauConsProf2",
                          "CauConsProf3",
                          "CauConsProf4"}) {
        const QString campo = QString::fromLatin1(c);
        // `tuttiPresenti` ends up in `presenza`: true lets any of the 27 fields be absent, false
        // requires 26 of them and excuses CodiceIvaFtA0 alone. DisabContrCfPi is the one key reset
        // to "0" instead of empty.
        r.mappe.push_back({campo + suffisso,
                           campo,
                           campo == QLatin1String("DisabContrCfPi") ? "0" : "",
                           {},
                           tuttiPresenti || campo == QLatin1String("CodiceIvaFtA0")});
    }
    return r;
}

// The tolerant one of the three: a field the table lacks leaves its FT key at the reset value and
// the import goes on.
const Membro &INICONT()
{
    static const Membro x = inicont(QStringLiteral("FT"), true);
    return x;
}
// Unlike INICONT, a missing field other than CodiceIvaFtA0 refuses the table before the reset.
const Membro &INICONT2()
{
    static const Membro x = inicont(QStringLiteral("FT2"), false);
    return x;
}
// Same strictness as INICONT2, on the keys that end in FTPROF.
const Membro &INICONTP()
{
    static const Membro x = inicont(QStringLiteral("FTPROF"), false);
    return x;
}

// Makes nine rows, three for each suffix: a flag that is copied and two folders that are only
// reset. There is no empty-table check, so a table without rows leaves the flags empty, not "0".
const Membro &INIPDF()
{
    static const Membro x = [] {
        Membro r;
        r.azzeramento = QStringLiteral("Azzeramento parametri generazione PDF");
        for (const char *linea : {"", "2", "Pro"}) {
            const QString l = QString::fromLatin1(linea);
            // The suffix is part of the old field's name too, so one table supplies
            // AbilitaGenPDFFatture, AbilitaGenPDFFatture2 and AbilitaGenPDFFatturePro, and all
            // three fields must exist.
            const QString flag = "AbilitaGenPDFFatture" + l;
            r.mappe.push_back({flag, flag, QStringLiteral("0"), {}, false});
            // the folders name places of the older machine: left empty
            r.mappe.push_back({"DirBasePDFFatture" + l, {}, {}, {}, false});
            r.mappe.push_back({"DirParzPDFFatture" + l, {}, {}, {}, false});
        }
        return r;
    }();
    return x;
}

// The pairs name the field first and the key second, so they are swapped in the call to m():
// MinimoPerBollo is read and MinBollo written. All the fields are required.
const Membro &DITTA()
{
    static const Membro x = [] {
        Membro r;
        r.azzeramento = QStringLiteral("Azzeramento parametri ditta");
        r.controlloVuota = true;
        for (const auto &[campo, chiave] :
             std::vector<std::pair<const char *, const char *>>{{"RagSoc", "RagSocDitta"},
                                                                {"Indirizzo", "IndirizzoDitta"},
                                                                {"Cap", "CapDitta"},
                                                                {"Citta", "CittaDitta"},
                                                                {"Provincia", "ProvinciaDitta"},
                                                                {"Pi", "PartitaIVADitta"},
                                                                {"MinimoPerBollo", "MinBollo"},
                                                                {"ValBolli", "ValBollo"},
                                                                {"BolloObbligatorio", "BolloObbligatorio"}})
            r.mappe.push_back(m(chiave, campo, "", false));
        return r;
    }();
    return x;
}

// The fields are optional and the keys reset to "0", so an item whose field an old table doesn't
// have yet ends as "0". A field that exists but is empty replaces that "0" with an empty text.
const Membro &PERSMENU()
{
    static const Membro x = [] {
        Membro r;
        r.azzeramento = QStringLiteral("Azzeramento parametri personalizzazioni menu");
        r.controlloVuota = r.inizioAncheInErrore = true;
        for (const auto &[campo, chiave] : std::vector<std::pair<const char *, const char *>>{
                 {"AbilitaGestVociPopup", "AbilitaGestVociPopup"},
                 {"FatturazioneCiclo", "VocePopupFatturazioneciclo1"},
                 {"StAppPaziente", "VocePopupStampaappuntamentipaziente1"},
                 {"AssegnaColoreApp", "VocePopupAssegnacoloreapp1"},
                 {"InsApp", "VocePopupInserimentoappuntamento1"},
                 {"RiportaRadiografia", "VocePopupRiportaRadiografia1"},
                 {"StEticRadiografie", "VocePopupStampaetichetteradiografie1"},
                 {"ImpegnoStanze", "VocePopupImpegnostanze1"},
                 {"RinumerazioneApp", "VocePopupRinumerazioneAppuntamenti1"},
                 {"InserisciValore", "VocePopupInserisciValore1"},
                 {"TrovaAppLibero", "VocePopupTrovaprimoappuntamentodisponibile1"},
                 {"InserisciNoteContatti", "VocePopupInseriscinotetramitegestionecontatti1"},
                 {"ConsultaNoteContatti", "VocePopupConsultatuttelenotedigestionecontatti1"},
                 {"SegnaPagato", "VocePopupSegnapagato1"},
                 {"SegnaFatturato", "VocePopupSegnafatturato1"},
                 {"LiberaRigaDaApp", "VocePopupLiberarigadaapp1"},
                 {"RiempiComeRigaSopra", "VocePopupRiempicomeRigaSopra1"},
                 {"NascondiNomePaz", "VocePopupNascondiMostranomepaziente1"},
                 {"EliminaNoteContatti", "VocePopupEliminanotecollegateingestionecontatti1"}})
            r.mappe.push_back(m(chiave, campo, "0"));
        return r;
    }();
    return x;
}

// Ten required columns and one optional. No reset line is set because the archive import never
// resets: a key changes only when its column is there to be copied.
const Membro &CONFSMS()
{
    static const Membro x = [] {
        Membro r;
        r.vecchie = ImpostazioniVecchie::SMS;
        for (const auto &[campo, chiave] :
             std::vector<std::pair<const char *, const char *>>{{"MITTENTE", "MittenteSMS"},
                                                                {"OGGETTOSMS", "OggettoSMS"},
                                                                {"PREFISSO", "PrefissoSMS"},
                                                                {"SUFFISSOHOSTING", "SuffissoHostingSMS"},
                                                                {"DESTINAZFILE", "DestinazFileSMS"},
                                                                {"ACQFILE", "AcqFileSMS"},
                                                                {"PERCORSOFILEDESTSMS", "PercorsoFileDestSMS"},
                                                                {"DIRECTORYESPORTAZIONE", "DirectoryEsportazioneSMS"},
                                                                {"TESTOSMS", "TestoSMS"},
                                                                {"TESTOSMSSINGOLO", "SingoloSMS"}})
            r.mappe.push_back(m(chiave, campo, "", false));
        // an older archive without it keeps the recall text already set
        r.mappe.push_back(m("TestoRichiamiSMS", "TESTORICHIAMI", "", true));
        return r;
    }();
    return x;
}

// All nine columns are required, so this table is copied in full or, when a column is missing, not
// at all.
const Membro &FTPPARAM()
{
    static const Membro x = [] {
        Membro r;
        r.vecchie = ImpostazioniVecchie::FTP;
        for (const auto &[campo, chiave] :
             std::vector<std::pair<const char *, const char *>>{{"HOST", "HostHttpFTP"},
                                                                {"HOSTFTP", "HostFTP"},
                                                                {"USER", "UserFTP"},
                                                                {"PWD", "PwdFTP"},
                                                                {"TIPOFTP", "TipoFTP"},
                                                                {"PASSIVO", "PassivoFTP"},
                                                                {"DIR", "DirFTP"},
                                                                {"WWWDIR", "WwwDirFTP"},
                                                                {"ABILITAPHP", "AbilitaPHPFTP"}})
            r.mappe.push_back(m(chiave, campo, "", false));
        return r;
    }();
    return x;
}

} // namespace

// The key by its stored name, through the catalogue (families included: the
// professionals of the daily print, the popup items); a password goes where
// the store keeps secrets, out of the archive.
bool TImportDatiForm::scriviImpostazione(const QString &nome, const QString &valore)
{
    // The catalogue entry decides which store and which setter receive the value, so the mapping
    // tables needn't say whether a key is a secret, a memo or a plain text.
    const DescrittoreImpostazione *d = Impostazione::Cerca(nome);
    if (!d)
        throw std::invalid_argument("Impostazione fuori catalogo: " + nome.toStdString());
    // Tested before the genre, so a reserved key never reaches the two TabX setters below. It is
    // written under the catalogue's own key, while the setters get the name as it was asked for.
    if (d->ambito == AmbitoImpostazione::Riservata)
        return Impostazione::Scrivi(TabX(), d->chiave, valore);
    return d->genere == GenereImpostazione::Memo ? TabX()->SettaValoreMTabX(nome, valore, false)
                                                 : TabX()->SettaValoreTabX(nome, valore, false);
}

// The fields a member must copy that the old table lacks.
static QStringList campiMancanti(const MembroImpostazioni &membro, const std::function<bool(const QString &)> &presente)
{
    // Both imports use this check and differ only in `presente`, which asks the open Paradox table
    // or the open query. The names come back in the order of `mappe`, ready for the log line; an
    // empty list means the member can go on.
    QStringList mancanti;
    for (const Mappa &a : membro.mappe)
        if (!a.campo.isEmpty() && a.fissa.isEmpty() && !a.presenza && !presente(a.campo))
            mancanti << a.campo;
    return mancanti;
}

// Works in four steps: open, check the fields, reset, copy. Up to the end of the field check
// nothing has been written. From the reset on there is no way back, since a later failure doesn't
// restore the former values. Returns true also for an empty table.
bool TImportDatiForm::importaImpostazioniParadox(const MembroImpostazioni &membro)
{
    // The caller must have set inImport_ to the table being imported; the member itself carries no
    // table name.
    const QString nome = inImport_.Nome, percorso = inImport_.Percorso;
    // "IMPVAR.DB" becomes "IMPVAR", in any letter case, for the start and completion lines. The
    // error lines and the opening of the table use the full name.
    const QString t = nome.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive) ? nome.left(nome.size() - 3) : nome;
    const QString lavoro = TabX()->GetV(ChiaveContesto::LavoroDir);
    // Each return goes through here, so that TableBDE1, which belongs to the form, isn't left open
    // for the next import.
    auto fine = [&](bool esito) {
        TableBDE1.Chiudi();
        return esito;
    };
    // Kept as a lambda because it runs at three points: before the copy and, for members with
    // inizioAncheInErrore, on two of the failure exits.
    auto inizio = [&] {
        Riga("Inizio riversamento tabella " + t);
        BarraProgresso2->setValue(0);
        LabelProgresso2->clear();
    };

    // the old table first: the live settings stay as they are when it cannot serve
    if (!CheckTabellaPX(PercorsoParadox(lavoro, percorso), nome)) {
        Riga("Tabella " + nome + " (" + percorso + ") non accessibile");
        if (membro.inizioAncheInErrore)
            inizio();
        return fine(false);
    }
    // Needs the table opened by the check above. A negative index means that the table has no such
    // field.
    const QStringList mancanti =
        campiMancanti(membro, [this](const QString &c) { return TableBDE1.IndiceCampo(c) >= 0; });
    // Last exit that leaves the settings untouched. The line lists all the missing fields at once,
    // not just the first.
    if (!mancanti.isEmpty()) {
        Riga("La tabella " + nome + " non ha " + (mancanti.size() == 1 ? "il campo " : "i campi ") +
             mancanti.join(QStringLiteral(", ")) + ": nessun parametro modificato");
        Riga(QString());
        MessageDlg(QStringLiteral("Elaborazione fallita"), TipoMsg::Error, mbOK, this);
        return fine(false);
    }

    Riga(membro.azzeramento);
    bool azzerati = true;
    // The write stands before `&& azzerati` so that it runs for each key even after one has
    // failed. With the operands swapped, the first failure would leave the remaining keys unreset.
    // The flag serves to log the error a single time.
    for (const Mappa &a : membro.mappe)
        if (!scriviImpostazione(a.chiave, a.azzera) && azzerati) {
            azzerati = false;
            Riga(QStringLiteral("Errore interno durante l'azzeramento dei parametri"));
            Riga(QString());
        }
    // The dialog waits for the end of the loop, so it appears once however many keys failed.
    // Nothing is copied after an incomplete reset.
    if (!azzerati) {
        MessageDlg(QStringLiteral("Elaborazione fallita"), TipoMsg::Error, mbOK, this);
        if (membro.inizioAncheInErrore)
            inizio();
        return fine(false);
    }
    // Counted once and used twice: for the empty-table exit and, in members without that check, to
    // avoid reading row 0 of a table that has none.
    const bool righe = TableBDE1.RecordCount() > 0;
    // Comes after the reset on purpose of the order above: an empty table still clears the former
    // settings, and the result is a success.
    if (membro.controlloVuota && !righe) {
        Riga(QStringLiteral("Nessun parametro da riversare"));
        Riga(QString());
        return fine(true);
    }

    inizio();
    bool esito = true;
    for (const Mappa &a : membro.mappe) {
        // A row that was only to be reset is already done.
        if (a.campo.isEmpty())
            continue;
        // May be negative for a row with a fixed text. That is harmless because the value below
        // takes `fissa` first and then never uses the index.
        const int c = TableBDE1.IndiceCampo(a.campo);
        if (c < 0 && a.fissa.isEmpty())
            continue; // absent: the key keeps its reset value
        // only the first row counts
        const QString valore = !a.fissa.isEmpty() ? a.fissa : righe ? TableBDE1.TestoRiga(0, c) : QString();
        // The first failed write ends the copy. Keys earlier in `mappe` keep the old table's
        // values, and the later ones stay at their reset values.
        if (!scriviImpostazione(a.chiave, valore)) {
            Riga(QStringLiteral("Errore interno durante il settaggio dei parametri"));
            Riga(QString());
            MessageDlg(QStringLiteral("Elaborazione fallita"), TipoMsg::Error, mbOK, this);
            esito = false;
            break;
        }
    }
    // The bar goes straight from 0 to 100, with no steps for the single keys; after a failure it
    // stays at 0.
    if (esito) {
        BarraProgresso2->setValue(100);
        Riga("Riversamento dati " + t + " completato");
        Riga(QString());
    }
    return fine(esito);
}

// Same checks as the Paradox import but no reset, so a failure midway leaves the keys not yet
// reached at their present values instead of at a default.
bool TImportDatiForm::importaImpostazioniArchivio(const MembroImpostazioni &membro)
{
    const QString nome = inImport_.Nome;
    // Closes the query before it ends the read transaction. An IBError from the commit is dropped
    // because the settings are written elsewhere and the outcome is already decided; it must not
    // turn a finished import into a failure.
    auto fine = [&](bool esito) {
        QueryFDBVintrelOld->Close();
        try {
            // curavel-aree: fine (the old archive's read ends)
            if (letturaVecchio_->Active())
                letturaVecchio_->Commit();
        } catch (const IBError &) {
            // only read
        }
        return esito;
    };
    // Shared by the table check and the opening of the query, so both failures give the same line
    // and the same clean-up. No dialog is shown here.
    auto inaccessibile = [&] {
        Riga("Tabella " + nome + " (" + inImport_.Percorso + ") non accessibile");
        return fine(false);
    };
    if (!CheckTabellaFDBVintrelOld(nome))
        return inaccessibile();
    // The check above doesn't rule out an error when the query is opened. Only this call is
    // covered by the handler.
    try {
        ApriImpostazioniVecchie(*QueryFDBVintrelOld, membro.vecchie);
    } catch (const IBError &) {
        return inaccessibile();
    }
    // Looks at the columns of the open query, so it must follow ApriImpostazioniVecchie; it needs
    // no row to be present.
    const QStringList mancanti =
        campiMancanti(membro, [this](const QString &c) { return QueryFDBVintrelOld->IndiceCampo(c) >= 0; });
    if (!mancanti.isEmpty()) {
        Riga("La tabella " + nome + " non ha " + (mancanti.size() == 1 ? "il campo " : "i campi ") +
             mancanti.join(QStringLiteral(", ")) + ": nessun parametro modificato");
        Riga(QString());
        MessageDlg(QStringLiteral("Elaborazione fallita"), TipoMsg::Error, mbOK, this);
        return fine(false);
    }

    Riga("Inizio riversamento tabella " + nome);
    BarraProgresso2->setValue(0);
    bool esito = true;
    // Reads neither `fissa` nor `azzera`: a mapping for this path that relied on a fixed text or a
    // reset value would need the loop extended.
    for (const Mappa &a : membro.mappe) {
        // The required columns were checked above, so a negative index can only come from an
        // optional one, at present TESTORICHIAMI.
        const int c = QueryFDBVintrelOld->IndiceCampo(a.campo);
        if (c < 0)
            continue; // optional and absent: the key keeps its value
        // only the first row counts; no rows: every key empty
        const QString valore = QueryFDBVintrelOld->Eof() ? QString() : QueryFDBVintrelOld->Fields(c).AsString();
        // Stops at the first failure and logs it without a dialog, unlike the Paradox import; the
        // keys already written keep their new values.
        if (!scriviImpostazione(a.chiave, valore)) {
            Riga(QStringLiteral("Errore durante il salvataggio dei parametri"));
            esito = false;
            break;
        }
    }
    // Filled after a failed write too, so the completion line, not the bar, tells that the copy
    // succeeded.
    BarraProgresso2->setValue(100);
    if (esito) {
        Riga("Riversamento dati " + nome + " completato");
        Riga(QString());
    }
    return fine(esito);
}

// These wrappers bind a member to its import method and share one signature without arguments,
// which lets the table in ImportatoreImpostazioni hold them as Importatore pointers.
bool TImportDatiForm::ImportaIMPVAR() { return importaImpostazioniParadox(IMPVAR()); }
bool TImportDatiForm::ImportaIMPPROF() { return importaImpostazioniParadox(IMPPROF()); }
bool TImportDatiForm::ImportaINICONT() { return importaImpostazioniParadox(INICONT()); }
bool TImportDatiForm::ImportaINICONT2() { return importaImpostazioniParadox(INICONT2()); }
bool TImportDatiForm::ImportaINICONTP() { return importaImpostazioniParadox(INICONTP()); }
bool TImportDatiForm::ImportaINIPDF() { return importaImpostazioniParadox(INIPDF()); }
bool TImportDatiForm::ImportaDITTA() { return importaImpostazioniParadox(DITTA()); }
bool TImportDatiForm::ImportaPERSMENU() { return importaImpostazioniParadox(PERSMENU()); }
// The two tables of the older archive take the other import method, which reads through
// QueryFDBVintrelOld instead of TableBDE1.
bool TImportDatiForm::ImportaCONFSMS() { return importaImpostazioniArchivio(CONFSMS()); }
bool TImportDatiForm::ImportaFTPPARAM() { return importaImpostazioniArchivio(FTPPARAM()); }

// Finds the import method for a table name, or nullptr when the name isn't one of these ten; the
// caller must test the result before calling through it.
TImportDatiForm::Importatore TImportDatiForm::ImportatoreImpostazioni(const QString &nome)
{
    // A new settings table needs a row here besides its member and its wrapper, or it won't be
    // found. Paradox names carry ".DB", the older archive's tables have none.
    static const std::vector<std::pair<const char *, Importatore>> membri{
        {"IMPVAR.DB", &TImportDatiForm::ImportaIMPVAR},     {"IMPPROF.DB", &TImportDatiForm::ImportaIMPPROF},
        {"INICONT.DB", &TImportDatiForm::ImportaINICONT},   {"INICONT2.DB", &TImportDatiForm::ImportaINICONT2},
        {"INICONTP.DB", &TImportDatiForm::ImportaINICONTP}, {"INIPDF.DB", &TImportDatiForm::ImportaINIPDF},
        {"DITTA.DB", &TImportDatiForm::ImportaDITTA},       {"PERSMENU.DB", &TImportDatiForm::ImportaPERSMENU},
        {"CONFSMS", &TImportDatiForm::ImportaCONFSMS},      {"FTPPARAM", &TImportDatiForm::ImportaFTPPARAM}};
    // The comparison is exact and case-sensitive: "IMPVAR.DB" is found, "impvar.db" and "IMPVAR"
    // are not.
    for (const auto &[n, f] : membri)
        if (nome == QLatin1String(n))
            return f;
    return nullptr;
}

} // namespace curavel
