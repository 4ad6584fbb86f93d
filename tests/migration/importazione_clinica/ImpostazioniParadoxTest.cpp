// The eight Paradox tables of settings, each as a table of cases: every
// field, some fields, no rows, a table that cannot be read (the live settings
// untouched), a field the member must copy missing (nothing written), a
// second run; the settings window showing what was imported.
#include <QDir>
#include <gtest/gtest.h>

#include "FixtureImpostazioni.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using T = TipoCampoParadox;

// Checks the import of eight Paradox settings tables, using descriptions of the tables instead of
// a separate test for each one. casi lists, for each table, its fields, the keys they feed and the
// values a reset leaves; campoPer invents a field and its data from the kind of the key. tabella
// writes the old table from these and returns the texts expected from its first row, which dopo
// turns into the full set of keys after a successful import. The tests create the tables and the
// live values before opening the window, then run the import and compare chiavi with the expected
// map.
struct Voce {
    // campo is the field in the old table and chiave the settings key it feeds; an empty campo
    // marks a key that is only reset. azzera is the value the reset leaves, and a non-empty fissa
    // is what a successful import stores whatever the field holds.
    QString campo, chiave, azzera, fissa;
    bool presenza = true;
};

struct Caso {
    QString nome, percorso, azzeramento;
    // controlloVuota marks the members that report a table without rows and stop at the reset
    // values. inizioAncheInErrore marks those whose memo still shows the start line of the
    // transfer after the table could not be read.
    bool controlloVuota = false, inizioAncheInErrore = false;
    std::vector<Voce> voci;
    QString obbligatorio; // a field whose absence writes nothing; empty: none
    // Drops the last three characters, the ".DB" extension, since the memo names the table without
    // it: IMPVAR.DB gives IMPVAR.
    QString t() const { return nome.left(nome.size() - 3); }
};

// The order of the cases is part of the tests: the first must be IMPVAR, whose passwords are
// looked up in attesi[0], and the last PERSMENU, taken with back(). The position also decides
// which files are damaged and which removed in the test on unreadable tables.
std::vector<Caso> casi()
{
    std::vector<Caso> c;
    {
        Caso x{"IMPVAR.DB", "INITAB\\IMPVAR\\", "Azzeramento parametri impostazioni varie", true, true, {}, {}};
        // The keys that a reset sets to "0"; the other keys of this table are reset to an empty
        // text.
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
        // Maps a key to its old field where the two names differ; a key not found here has a field
        // of the same name.
        const std::map<QString, QString> altri{{"Prof1StApp", "Prof1"},
                                               {"Prof2StApp", "Prof2"},
                                               {"Prof3StApp", "Prof3"},
                                               {"Prof4StApp", "Prof4"},
                                               {"Prof5StApp", "Prof5"},
                                               {"ProfNoteStApp", "ProfNote"},
                                               {"SoloRigheDescrittive", "DisBlocchiTestoFT"},
                                               {"ArchivioAlt", "PercorsoArchiviFDBAlt"},
                                               {"DescrAccount", "DescrizioneAccount"},
                                               {"Indirizzo", "IndirizzoPosta"},
                                               {"AttivaBrimo", "AttivaClientiBRIMO"},
                                               {"DirectoryBrimo", "DirectoryBRIMO"}};
        // The position in this list is the index campoPer puts into the values and SoloAlcuniCampi
        // uses to pick fields. Prof3StApp is at 31, counting from 0, hence the "v´31" expected
        // later; inserting a name above it changes that text.
        for (const char *k : {"AttivaLineaPreFatture",
                              "PrefatturePreventivi",
                              "TelefonoDecodificato",
                              "PrezziFissi",
                              "OpzioneInfortunistica",
                              "RigaPersCiclo",
                              "NonCancPreFTDopoRibalt",
                              "AppNum",
                              "ColoreGiroDaAgenda",
                              "EstFatt2",
                              "PercIncrementoPrest",
                              "AttivaColoriSuSt",
                              "AttivaColoriSuNomiProf",
                              "RiportoStatus",
                              "AbilitaDecodificaProf",
                              "F10ForzaRicCodCli",
                              "ColoreFerie",
                              "BloccaSchedaSuFerie",
                              "ColoreIndisp",
                              "VincolaSchedaSuIndisp",
                              "ColoreDispSupp",
                              "ColoreFerieRig",
                              "ColoreIndispRig",
                              "ColoreDispSuppRig",
                              "AbGestPrestColl",
                              "DatiCompletiF10",
                              "AbilitaFuji",
                              "ArchivioFuji",
                              "NomeRadioGrafico",
                              "Prof1StApp",
                              "Prof2StApp",
                              "Prof3StApp",
                              "Prof4StApp",
                              "Prof5StApp",
                              "ProfNoteStApp",
                              "AbilitaMedicinaLavoroFt2",
                              "SoloRigheDescrittive",
                              "NomeDittaAlt",
                              "AbilitaArchiviAlt",
                              "ArchivioAlt",
                              "TitoloCliCorr",
                              "TitoloCliAlt",
                              "AbilitaComSpe",
                              "TestoComSpe",
                              "ProfessionistiComSpe",
                              "DescrAccount",
                              "Indirizzo",
                              "NomeAccount",
                              "Password",
                              "Pop3",
                              "PortaPop3",
                              "Smtp",
                              "PortaSmtp",
                              "UserNameAuth",
                              "PasswordAuth",
                              "OggettoDefault",
                              "AttivaBrimo",
                              "DirectoryBrimo"}) {
            const QString k1 = k;
            // For Indirizzo this gives the field IndirizzoPosta, the key Indirizzo and an empty
            // reset value; for AppNum, field and key are both AppNum and the reset value is "0".
            Voce v{altri.count(k1) ? altri.at(k1) : k1, k1, zero.contains(k1) ? "0" : "", {}, true};
            // The table still gets a field with its own text for this key, so the comparison shows
            // that the fixed text wins over it.
            if (k1 == "RigaPersCiclo")
                v.fissa = "CON PRESTAZIONE MEDICA";
            x.voci.push_back(v);
        }
        // The counts catch a name lost or added by mistake in the long lists, which would
        // otherwise just go untested.
        EXPECT_EQ(x.voci.size(), 58u);
        EXPECT_EQ(zero.size(), 21);
        c.push_back(x);
    }
    {
        // The required field is the last of the eight, so when it is missing the seven before it
        // are there to be copied, and the test can see that none was.
        Caso x{"IMPPROF.DB", "INITAB\\IMPPROF\\", "Azzeramento parametri impostazioni professionisti", true, false,
               {},           "PrefDescrConPres"};
        for (const char *k : {"ContoFornMedicoMS", "ContoFornMedicoML", "ContoAcqDaFornMedMS", "ContoAcqDaFornMedML",
                              "ContoPrestMedicheMS", "ContoPrestMedicheML", "PrefDescrConAcq", "PrefDescrConPres"})
            x.voci.push_back({k, k, "", {}, false});
        c.push_back(x);
    }
    // The field names shared by the three invoice accounting tables. The key adds a suffix for
    // each table: Pag1 feeds Pag1FT, Pag1FT2 and Pag1FTPROF, so the three imports never write the
    // same key.
    const QStringList basi{"ContTuttiCli",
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
                           "CauConsProf4"};
    // INICONT has no required field and so belongs to the test with only some fields; INICONT2 and
    // INICONTP need PagRIBA and belong to the test with the missing field.
    for (const auto &[tabella, suffisso] :
         std::vector<std::pair<QString, QString>>{{"INICONT", "FT"}, {"INICONT2", "FT2"}, {"INICONTP", "FTPROF"}}) {
        Caso x{tabella + ".DB",
               "INITAB\\" + tabella + "\\",
               "Azzeramento parametri impostazioni contabilizzazione fatture",
               false,
               false,
               {},
               tabella == "INICONT" ? QString() : QString("PagRIBA")};
        for (const QString &b : basi)
            x.voci.push_back(
                {b, b + suffisso, b == "DisabContrCfPi" ? "0" : "", {}, tabella == "INICONT" || b == "CodiceIvaFtA0"});
        c.push_back(x);
    }
    {
        Caso x{"INIPDF.DB", "INITAB\\INIPDF\\",       "Azzeramento parametri generazione PDF", false, false,
               {},          "AbilitaGenPDFFatturePro"};
        // Each of the three names gives one field with its key and two directory keys without a
        // field. The directory keys are expected to be empty after every completed import, because
        // only the reset touches them.
        for (const QString l : {"Fatture", "Fatture2", "FatturePro"}) {
            x.voci.push_back({"AbilitaGenPDF" + l, "AbilitaGenPDF" + l, "0", {}, false});
            x.voci.push_back({{}, "DirBasePDF" + l, "", {}, false});
            x.voci.push_back({{}, "DirParzPDF" + l, "", {}, false});
        }
        c.push_back(x);
    }
    {
        // Field and key names differ here for all but BolloObbligatorio, so the pairs are written
        // out: Pi feeds PartitaIVADitta, for instance.
        Caso x{"DITTA.DB", "DITTA\\", "Azzeramento parametri ditta", true, false, {}, "BolloObbligatorio"};
        for (const auto &[campo, chiave] :
             std::vector<std::pair<QString, QString>>{{"RagSoc", "RagSocDitta"},
                                                      {"Indirizzo", "IndirizzoDitta"},
                                                      {"Cap", "CapDitta"},
                                                      {"Citta", "CittaDitta"},
                                                      {"Provincia", "ProvinciaDitta"},
                                                      {"Pi", "PartitaIVADitta"},
                                                      {"MinimoPerBollo", "MinBollo"},
                                                      {"ValBolli", "ValBollo"},
                                                      {"BolloObbligatorio", "BolloObbligatorio"}})
            x.voci.push_back({campo, chiave, "", {}, false});
        c.push_back(x);
    }
    {
        Caso x{"PERSMENU.DB", "INITAB\\PERSMENU\\", "Azzeramento parametri personalizzazioni menu", true, true, {}, {}};
        // Every key resets to "0". The positions matter: StAppPaziente is 2, AssegnaColoreApp 3
        // and InsApp 4, so the test that keeps even fields expects an imported value for InsApp
        // and the reset value for AssegnaColoreApp.
        for (const auto &[campo, chiave] : std::vector<std::pair<QString, QString>>{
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
            x.voci.push_back({campo, chiave, "0", {}, true});
        c.push_back(x);
    }
    return c;
}

// An old field for a key, by the key's kind, with the text the import must
// store: flags as logical fields ("1"), numbers and colours as numbers,
// amounts as currency, long texts as memos (longer than the record keeps),
// other texts short with an apostrophe.
struct Campo {
    CampoParadox campo;
    QVariant valore;
    // The text expected in the settings, which can differ from the value put in the table: true
    // becomes "1", 1.5 becomes "1,5" and an apostrophe becomes an acute accent.
    QString atteso;
};

// i is the position of the entry in its case and riga the row, counted from 0. The field
// definition does not depend on the row, while the value does, so a wrong row is noticed.
Campo campoPer(const Voce &v, int i, int riga)
{
    const DescrittoreImpostazione *d = Impostazione::Cerca(v.chiave);
    // A key the catalogue does not know is treated as a short text, the same as the default
    // branch.
    const GenereImpostazione g = d ? d->genere : GenereImpostazione::Testo;
    switch (g) {
    case GenereImpostazione::Flag:
    // True in the first row and false in the second, so a flag read from the wrong row gives "0"
    // instead of "1".
    case GenereImpostazione::FlagNonZero: return {{v.campo, T::Logico, 0}, riga == 0, riga == 0 ? "1" : "0"};
    case GenereImpostazione::Intero:
    // With i = 8 the first row holds 108 and the second 109; adding the position gives
    // neighbouring keys different numbers, so swapped fields show up.
    case GenereImpostazione::Colore: return {{v.campo, T::Lungo, 0}, 100 + i + riga, QString::number(100 + i + riga)};
    case GenereImpostazione::Importo: return {{v.campo, T::Valuta, 0}, 1.5 + riga, riga == 0 ? "1,5" : "2,5"};
    case GenereImpostazione::Memo: {
        // Three equal lines, each with an apostrophe and a line break. The expected text keeps
        // every break, the last one included, so a memo cut short or trimmed fails the comparison.
        const QString testo =
            QString("riga l'%1 della comunicazione, abbastanza lunga da non stare nel record\n").arg(riga).repeated(3);
        return {{v.campo, T::Memo, 20}, testo, ApostrofoInAcuto(testo)};
    }
    default: {
        // Position 31 gives v'31 in the first row, expected as v´31, and v'31b in the second. Both
        // are well within the 20 characters of the field.
        const QString testo = QString("v'%1%2").arg(i).arg(riga == 0 ? "" : "b");
        return {{v.campo, T::Alfa, 20}, testo, ApostrofoInAcuto(testo)};
    }
    }
}

class ImpostazioniParadox : public ImportImpostazioni {
protected:
    // The old table of a case with the fields the filter keeps, and the given
    // number of rows (each row's values its own); the texts the first row gives.
    std::map<QString, QString> tabella(const Caso &c, int righe, std::function<bool(int, const Voce &)> tieni = {})
    {
        std::vector<CampoParadox> campi;
        std::vector<std::vector<QVariant>> valori;
        // One empty vector for each row, filled field by field below. With righe 0 the table still
        // gets its fields but no records.
        valori.resize(size_t(righe));
        std::map<QString, QString> attesi;
        for (size_t i = 0; i < c.voci.size(); ++i) {
            const Voce &v = c.voci[i];
            // An entry skipped here gets no expected text either, and dopo reads that absence as
            // "the reset value stays". An empty tieni keeps every field.
            if (v.campo.isEmpty() || (tieni && !tieni(int(i), v)))
                continue;
            campi.push_back(campoPer(v, int(i), 0).campo);
            for (int r = 0; r < righe; ++r)
                valori[size_t(r)].push_back(campoPer(v, int(i), r).valore);
            // Filled even when there are no rows, so the map tells which fields exist and not
            // whether they had data; dopo needs its righe argument for that.
            attesi[v.chiave] = campoPer(v, int(i), 0).atteso;
        }
        vecchia->Tabella(c.percorso, c.nome, campi, 0, std::move(valori));
        return attesi;
    }
    // VIVO differs from both reset values, "" and "0", so afterwards a key left alone can be told
    // from one that was only reset.
    void vivi(const Caso &c)
    {
        for (const Voce &v : c.voci)
            vivo(v.chiave);
    }
    // Gives a map over the same keys as dopo, so the two can be compared whole and a failure shows
    // every key that differs.
    std::map<QString, QString> chiavi(const Caso &c)
    {
        std::map<QString, QString> k;
        for (const Voce &v : c.voci)
            k[v.chiave] = tabx(v.chiave);
        return k;
    }
    QStringList nomi(const Caso &c)
    {
        QStringList n;
        for (const Voce &v : c.voci)
            n << v.chiave;
        return n;
    }
    // What a successful import leaves: the fixed value, the reset value of a
    // key without field or whose field is absent, else the first row's text
    // (empty without rows).
    static std::map<QString, QString> dopo(const Caso &c, const std::map<QString, QString> &attesi, bool righe)
    {
        std::map<QString, QString> k;
        for (const Voce &v : c.voci) {
            // The order of the branches matters. The fixed text comes first because it holds even
            // when the field is absent, as for RigaPersCiclo in the test with some fields.
            // AbilitaDecodificaProf has a field in the table, but its expected value is the reset
            // one all the same.
            if (!v.fissa.isEmpty())
                k[v.chiave] = v.fissa;
            else if (v.campo.isEmpty() || v.chiave == "AbilitaDecodificaProf" || !attesi.count(v.chiave))
                k[v.chiave] = v.azzera;
            else
                k[v.chiave] = righe ? attesi.at(v.chiave) : QString();
        }
        return k;
    }
};

// Every field, two rows: the first row's texts (apostrophes as "´", logical
// fields "1"), the fixed and reset-only keys, the memo's lines; the settings
// window shows them; a second run of all eight gives the same keys.
TEST_F(ImpostazioniParadox, TuttiICampiLaFinestraLiMostraESecondaCorsaUguale)
{
    const std::vector<Caso> cs = casi();
    std::vector<std::map<QString, QString>> attesi;
    for (const Caso &c : cs) {
        // The second row is there only to be ignored: its values differ from the first row's for
        // every kind of key.
        attesi.push_back(tabella(c, 2));
        vivi(c);
    }
    vecchia->AltreTabelle();
    apri();
    for (size_t i = 0; i < cs.size(); ++i) {
        const Caso &c = cs[i];
        SCOPED_TRACE(c.nome.toStdString());
        scegli({c.nome});
        importa("Avviare l'importazione della tabella selezionata?");
        EXPECT_EQ(memo(), (QStringList{"Inizio elaborazione", c.azzeramento, "Inizio riversamento tabella " + c.t(),
                                       "Riversamento dati " + c.t() + " completato", "", "Fine elaborazione"}));
        const auto k = dopo(c, attesi[i], true);
        EXPECT_EQ(chiavi(c), k);
        // The bar must end full for each single table.
        EXPECT_EQ(f->BarraProgresso2->value(), 100);
        // what the settings window shows of them
        for (const auto &[nome, visto] : finestra(nomi(c))) {
            // finestra returns only the keys that have a control in the window, so the loop may
            // cover fewer keys than the case has; the rest are checked by the comparison with
            // chiavi above. The assertion guards the access to the entry that follows.
            const VoceImpVar *v = Impostazione::VoceImpVarDi(nome);
            ASSERT_NE(v, nullptr);
            switch (v->controllo) {
            case ControlloImpostazione::Flag:
                // The control can only be on or off, so a stored text other than "1", an empty one
                // included, must show as "0".
                EXPECT_EQ(visto, k.at(nome) == "1" ? "1" : "0") << nome.toStdString();
                break;
            case ControlloImpostazione::Testo:
            case ControlloImpostazione::Segreto:
            case ControlloImpostazione::Memo:
            case ControlloImpostazione::Colore:
            case ControlloImpostazione::Numero: EXPECT_EQ(visto, k.at(nome)) << nome.toStdString(); break;
            default: break;
            }
        }
    }
    // These literal values do not pass through dopo or campoPer, so a mistake in the helpers that
    // changed both sides of the comparisons would still be seen here.
    EXPECT_EQ(tabx("RigaPersCiclo"), "CON PRESTAZIONE MEDICA");
    EXPECT_EQ(tabx("AbilitaDecodificaProf"), "0");
    // "1" can only come from the first row, since the reset leaves "0" and the second row holds
    // false.
    EXPECT_EQ(tabx("AppNum"), "1");
    EXPECT_EQ(tabx("Prof3StApp"), "v´31");
    // the passwords went where the mail reads them, and nowhere in the memo
    EXPECT_EQ(tabx("Password"), attesi[0].at("Password"));
    EXPECT_FALSE(memo().join('\n').contains(attesi[0].at("PasswordAuth")));

    // Taken before the joint run, so each table's keys are compared with what its own single run
    // left. A table that overwrote another's keys would also show up here.
    std::vector<std::map<QString, QString>> prima;
    for (const Caso &c : cs)
        prima.push_back(chiavi(c));
    QStringList tutti;
    for (const Caso &c : cs)
        tutti << c.nome;
    scegli(tutti);
    importa("Avviare l'importazione delle 8 tabelle selezionate?");
    for (size_t i = 0; i < cs.size(); ++i)
        EXPECT_EQ(chiavi(cs[i]), prima[i]) << cs[i].nome.toStdString();
}

// Only the even fields of the members that test each field: the others keep
// their reset values.
TEST_F(ImpostazioniParadox, SoloAlcuniCampi)
{
    std::vector<Caso> cs;
    // Without a required field, a member must cope with any field being absent; these are IMPVAR,
    // INICONT and PERSMENU, the three asserted below.
    for (const Caso &c : casi())
        if (c.obbligatorio.isEmpty())
            cs.push_back(c);
    ASSERT_EQ(cs.size(), 3u);
    std::vector<std::map<QString, QString>> attesi;
    for (const Caso &c : cs) {
        // The index is the position in voci, not the column in the resulting table, so the same
        // entries are kept whatever was skipped before them.
        attesi.push_back(tabella(c, 1, [](int i, const Voce &) { return i % 2 == 0; }));
        vivi(c);
    }
    vecchia->AltreTabelle();
    apri();
    for (size_t i = 0; i < cs.size(); ++i) {
        SCOPED_TRACE(cs[i].nome.toStdString());
        scegli({cs[i].nome});
        importa("Avviare l'importazione della tabella selezionata?");
        EXPECT_EQ(chiavi(cs[i]), dopo(cs[i], attesi[i], true));
    }
    EXPECT_EQ(tabx("RigaPersCiclo"), "CON PRESTAZIONE MEDICA"); // its field absent
    // InsApp is at position 4 and was imported; AssegnaColoreApp, at 3, had no field and keeps its
    // reset value.
    EXPECT_EQ(tabx("VocePopupInserimentoappuntamento1"), "1");
    EXPECT_EQ(tabx("VocePopupAssegnacoloreapp1"), "0");
    // CodiceIvaFtA0 is at position 5 of the shared list, so its field was left out, and the reset
    // value of its key is the empty text.
    EXPECT_EQ(tabx("CodiceIvaFtA0FT"), "");
}

// Tables without rows: the four members that look for it say so and keep
// the reset values; the others import empty texts.
TEST_F(ImpostazioniParadox, NessunaRiga)
{
    const std::vector<Caso> cs = casi();
    std::vector<std::map<QString, QString>> attesi;
    for (const Caso &c : cs) {
        attesi.push_back(tabella(c, 0));
        vivi(c);
    }
    vecchia->AltreTabelle();
    apri();
    for (size_t i = 0; i < cs.size(); ++i) {
        const Caso &c = cs[i];
        SCOPED_TRACE(c.nome.toStdString());
        scegli({c.nome});
        importa("Avviare l'importazione della tabella selezionata?");
        if (c.controlloVuota) {
            EXPECT_EQ(memo(), (QStringList{"Inizio elaborazione", c.azzeramento, "Nessun parametro da riversare", "",
                                           "Fine elaborazione"}));
            // Built straight from azzera and not with dopo, which would give the fixed text to
            // RigaPersCiclo and an empty text to the flags that stay at "0" here.
            std::map<QString, QString> azzerati;
            for (const Voce &v : c.voci)
                azzerati[v.chiave] = v.azzera;
            EXPECT_EQ(chiavi(c), azzerati);
        } else {
            EXPECT_EQ(memo(), (QStringList{"Inizio elaborazione", c.azzeramento, "Inizio riversamento tabella " + c.t(),
                                           "Riversamento dati " + c.t() + " completato", "", "Fine elaborazione"}));
            // With no rows, a key whose field exists ends up empty even where the reset had put
            // "0"; a key without a field keeps its reset value.
            EXPECT_EQ(chiavi(c), dopo(c, attesi[i], false));
        }
    }
    // The two outcomes side by side: RigaPersCiclo stays at its reset value because the import
    // stopped before the fixed text, while the other two were reset to "0" and then overwritten
    // with an empty text.
    EXPECT_EQ(tabx("RigaPersCiclo"), "");
    EXPECT_EQ(tabx("AbilitaGenPDFFatture"), "");
    EXPECT_EQ(tabx("DisabContrCfPiFT2"), "");
}

// A table readable when the window opened and damaged or gone by the run:
// every live setting as it was, the memo says why, the run stops.
TEST_F(ImpostazioniParadox, TabellaIllegibileLasciaLeImpostazioni)
{
    const std::vector<Caso> cs = casi();
    for (const Caso &c : cs) {
        tabella(c, 1);
        vivi(c);
    }
    vecchia->AltreTabelle();
    apri();
    for (size_t i = 0; i < cs.size(); ++i) {
        const Caso &c = cs[i];
        SCOPED_TRACE(c.nome.toStdString());
        const QString file = vecchia->File(c.percorso, c.nome);
        // Cases at even positions are overwritten with bytes that make no table, those at odd
        // positions are deleted. IMPVAR at 0 and PERSMENU at 7 thus try both ways on the members
        // that still write the start line.
        if (i % 2 == 0) {
            // This f hides the fixture's f inside the block. It closes at the end of the block, so
            // the bytes are in the file before the import reads it.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(300, 'x'));
        } else {
            ASSERT_TRUE(QFile::remove(file));
        }
        scegli({c.nome});
        importa("Avviare l'importazione della tabella selezionata?", {});
        // The reset line is absent from the expected memo: the table is opened before anything is
        // reset, and that order is what keeps the live settings.
        QStringList atteso{"Inizio elaborazione", "Tabella " + c.nome + " (" + c.percorso + ") non accessibile"};
        if (c.inizioAncheInErrore)
            atteso << "Inizio riversamento tabella " + c.t();
        EXPECT_EQ(memo(), atteso);
        for (const auto &[nome, valore] : chiavi(c))
            EXPECT_EQ(valore, "VIVO") << nome.toStdString();
    }
}

// A field the member copies without looking for it is missing: found before
// any key is touched, the member fails and nothing is written.
TEST_F(ImpostazioniParadox, CampoRichiestoMancanteNonScriveNulla)
{
    std::vector<Caso> cs;
    for (const Caso &c : casi())
        if (!c.obbligatorio.isEmpty())
            cs.push_back(c);
    ASSERT_EQ(cs.size(), 5u);
    for (const Caso &c : cs) {
        // Drops the required field alone; the others stay and have data, so the keys they feed
        // could have been written if the check came later.
        tabella(c, 1, [&c](int, const Voce &v) { return v.campo != c.obbligatorio; });
        vivi(c);
    }
    vecchia->AltreTabelle();
    apri();
    for (const Caso &c : cs) {
        SCOPED_TRACE(c.nome.toStdString());
        scegli({c.nome});
        importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"});
        // Here too there is no reset line, so the missing field is found before the reset and not
        // halfway through the copy.
        EXPECT_EQ(memo(), (QStringList{"Inizio elaborazione",
                                       "La tabella " + c.nome + " non ha il campo " + c.obbligatorio +
                                           ": nessun parametro modificato",
                                       ""}));
        for (const auto &[nome, valore] : chiavi(c))
            EXPECT_EQ(valore, "VIVO") << nome.toStdString();
    }
}

// A reset that cannot be written: every reset is still tried, one memo line,
// one box, nothing imported; the keys before and after it stay reset.
TEST_F(ImpostazioniParadox, AzzeramentoRifiutato)
{
    // Copied by value, because the vector returned by casi is gone at the end of this statement
    // and a reference into it would dangle.
    const Caso c = casi().back(); // PERSMENU
    tabella(c, 1);
    vivi(c);
    vecchia->AltreTabelle();
    apri();
    // Locks a single row of TABX after the window has opened, and holds it to the end of the test.
    // The key is fifth of nineteen, so resets come both before and after the refused one.
    LockEsterno altro(inst.archivio, "UPDATE TABX SET TESTO=TESTO WHERE NOME='VocePopupInserimentoappuntamento1'");
    scegli({c.nome});
    importa("Avviare l'importazione della tabella selezionata?", {"Elaborazione fallita"});
    // The start line appears but no completion line follows: the run gets as far as the transfer
    // and stops there because of the failed reset.
    EXPECT_EQ(memo(),
              (QStringList{"Inizio elaborazione", c.azzeramento, "Errore interno durante l'azzeramento dei parametri",
                           "", "Inizio riversamento tabella PERSMENU"}));
    EXPECT_EQ(tabx("VocePopupInserimentoappuntamento1"), "VIVO");
    // The first and the last key of the case. A "0" in both shows that the resets went on past the
    // refused one and that no row was copied, since campoPer never gives "0" in the first row.
    EXPECT_EQ(tabx("AbilitaGestVociPopup"), "0");
    EXPECT_EQ(tabx("VocePopupEliminanotecollegateingestionecontatti1"), "0");
}

} // namespace
