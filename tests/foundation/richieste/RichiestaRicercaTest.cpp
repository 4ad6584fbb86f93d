/*
 * Checks the XML requests for the search and edit windows and the calls that carry them. Testo()
 * turns the fields of a request into one RVMForm envelope with its elements in a fixed order, and
 * LeggiRVM parses such text back into a tree of NodoRVM. EseguiRicercaRVM and EseguiEditazioneRVM
 * load libTorvik.so from the host folder, pass the text on and unload it. In the call tests a
 * Sostituto can take the library's place: it records each call and plays back what Risposta was
 * given, so Risposta comes before the call.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Sostituti.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/Utilita.h"
#include "platform/InterfacceLibrerie.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The base request that the tests start from and alter. The archive parameter and the project
// codes are not set here, so the expected texts below also fix their defaults.
RichiestaRicercaRVM ricercaClienti()
{
    RichiestaRicercaRVM r;
    r.NomeTabella = "CLIENTI";
    r.SituazioneForm = 40;
    r.SituazioneRVMGrid = 41;
    r.CampiRic = {{"CODICE", "Codice"}, {"RAGSOC", "Nominativo"}};
    r.FocusIniziale = "RAGSOC";
    r.CampiRitorno = {"CODICE", "RAGSOC"};
    return r;
}

// The opening shared by the expected texts, matching ricercaClienti() field by field: a change
// there needs the same change here. A case that alters the archive or the search fields can't use
// it and spells out its own.
const QString Inizio =
    "<RVMForm><NomeTabella>CLIENTI</NomeTabella><ParametroArchivio>Archivio Curavel</ParametroArchivio>"
    "<CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>40</SituazioneForm>"
    "<CodiceProgetto>511</CodiceProgetto><SituazioneRVMGrid>41</SituazioneRVMGrid>"
    "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>Codice</Etichetta></CampoRic>"
    "<CampoRic><Nome>RAGSOC</Nome><Etichetta>Nominativo</Etichetta></CampoRic></CampiRic>";
// Kept apart from Ritorno because RitornoPrimaDelFocus swaps the two.
const QString Focus = "<FocusIniziale>RAGSOC</FocusIniziale>";
const QString Ritorno =
    "<CampiRitorno><CampoRitorno>CODICE</CampoRitorno><CampoRitorno>RAGSOC</CampoRitorno></CampiRitorno>";

class Ricerca : public ConCopione {
protected:
    Installazione inst;
};

} // namespace

TEST(RichiestaRicerca, TestoDellaRichiesta)
{
    struct Caso {
        const char *nome;
        std::function<void(RichiestaRicercaRVM &)> imposta;
        QString atteso;
    };
    const Caso casi[] = {
        {"essenziale", [](auto &) {}, Inizio + Focus + Ritorno + "</RVMForm>"},
        {"ritorno prima del focus", [](auto &r) { r.RitornoPrimaDelFocus = true; },
         Inizio + Ritorno + Focus + "</RVMForm>"},
        {"filtro su valori ammessi",
         [](auto &r) {
             // Each value is wrapped in acute accents and joined by commas, and an apostrophe
             // inside becomes the same accent: A and D'ANGELO give ´A´,´D´ANGELO´.
             r.FiltroValori = {"A", "D'ANGELO"};
             r.CampoFiltro = "CLASSIFICAZIONE1";
         },
         Inizio + Focus + Ritorno +
             "<Filtro><Query>´A´,´D´ANGELO´</Query><CampoFiltro>CLASSIFICAZIONE1</CampoFiltro></Filtro></RVMForm>"},
        {"filtro per contenuto",
         [](auto &r) {
             // A search by content is written as ValoreContenuto where the list of admitted values
             // is written as Query; both name their column in CampoFiltro.
             r.FiltroContenuto = "ROSSI";
             r.CampoFiltro = "RAGSOC";
         },
         Inizio + Focus + Ritorno +
             "<Filtro><ValoreContenuto>ROSSI</ValoreContenuto><CampoFiltro>RAGSOC</CampoFiltro></Filtro></RVMForm>"},
        {"posizione iniziale",
         [](auto &r) {
             r.Posiziona = {{"CODICE", "00012"}, {"RAGSOC", "L'ARTE"}};
         },
         Inizio + Focus + Ritorno +
             "<PosizionaCampo><Campo><NomeCampo>CODICE</NomeCampo><ValoreCampo>00012</ValoreCampo></Campo>"
             "<Campo><NomeCampo>RAGSOC</NomeCampo><ValoreCampo>L´ARTE</ValoreCampo></Campo></PosizionaCampo></"
             "RVMForm>"},
        {"etichetta con apostrofo e altro archivio",
         [](auto &r) {
             r.ParametroArchivio = "Archivio Quarlo FB";
             // Labels get the same treatment as values, so the apostrophe of dell'utente becomes
             // an accent as well.
             r.CampiRic = {{"CODICE", "Cod. dell'utente"}};
         },
         "<RVMForm><NomeTabella>CLIENTI</NomeTabella><ParametroArchivio>Archivio Quarlo FB</ParametroArchivio>"
         "<CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>40</SituazioneForm>"
         "<CodiceProgetto>511</CodiceProgetto><SituazioneRVMGrid>41</SituazioneRVMGrid>"
         "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>Cod. dell´utente</Etichetta></CampoRic></CampiRic>" +
             Focus + Ritorno + "</RVMForm>"},
    };
    for (const Caso &c : casi) {
        // A new base for each case, so the changes of one don't pile up on the next.
        RichiestaRicercaRVM r = ricercaClienti();
        c.imposta(r);
        EXPECT_EQ(r.Testo(), c.atteso) << c.nome;
        // The text must also be accepted by the reader, not just equal the expected string.
        NodoRVM letta;
        EXPECT_TRUE(LeggiRVM(r.Testo(), letta)) << c.nome;
    }

    // The edit request opens like the search one but lists its columns as CampiVis, and has no
    // focus, return or filter elements.
    RichiestaEditazioneRVM e;
    e.NomeTabella = "TABTIPISPESA";
    e.SituazioneForm = 90;
    e.SituazioneRVMGrid = 91;
    e.CampiVis = {{"CODICE", "Codice"}, {"DESCRIZIONE", "Descrizione"}};
    EXPECT_EQ(
        e.Testo(),
        QString(
            "<RVMForm><NomeTabella>TABTIPISPESA</NomeTabella><ParametroArchivio>Archivio Curavel</ParametroArchivio>"
            "<CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>90</SituazioneForm>"
            "<CodiceProgetto>511</CodiceProgetto><SituazioneRVMGrid>91</SituazioneRVMGrid>"
            "<CampiVis><CampoVis><Nome>CODICE</Nome><Etichetta>Codice</Etichetta></CampoVis>"
            "<CampoVis><Nome>DESCRIZIONE</Nome><Etichetta>Descrizione</Etichetta></CampoVis></CampiVis></RVMForm>"));
}

TEST(RichiestaRicerca, UnValoreOstileNonAggiungeElementi)
{
    RichiestaRicercaRVM r = ricercaClienti();
    // The value closes its own element and opens others. It must stay plain text inside one
    // ValoreContenuto, and its final &amp; must come back as those five characters, not as a bare
    // ampersand.
    r.FiltroContenuto =
        "x</ValoreContenuto><CampoFiltro>PWDUTENTE</CampoFiltro></Filtro><Filtro><ValoreContenuto>&amp;";
    r.CampoFiltro = "RAGSOC";
    r.Posiziona = {{"RAGSOC", "A<B>C\r\nD"}};
    const QString testo = r.Testo();
    EXPECT_FALSE(testo.contains("<CampoFiltro>PWDUTENTE"));
    // Line breaks travel as character references, so the request stays on one line.
    EXPECT_FALSE(testo.contains('\n'));
    NodoRVM n;
    ASSERT_TRUE(LeggiRVM(testo, n));
    // Exactly one Filtro means that the value added no element. ASSERT stops here on failure,
    // since the lines below dereference the node.
    ASSERT_EQ(n.FigliDi("Filtro").size(), 1u);
    EXPECT_EQ(n.Figlio("Filtro")->ValoreDi("ValoreContenuto"), r.FiltroContenuto);
    EXPECT_EQ(n.Figlio("Filtro")->ValoreDi("CampoFiltro"), QString("RAGSOC"));
    EXPECT_EQ(n.Figlio("PosizionaCampo")->Figlio("Campo")->ValoreDi("ValoreCampo"), QString("A<B>C\r\nD"));
}

// Empty elements and an empty envelope are valid. A mismatched closing tag, a missing end,
// anything after the envelope, plain text and an empty string are not.
TEST(RichiestaRicerca, LetturaDellaBusta)
{
    struct {
        QString testo;
        bool valida;
    } casi[] = {
        {"<RVMForm><A>1</A><B></B></RVMForm>", true},
        {"<RVMForm></RVMForm>", true},
        {"<RVMForm><A>1</B></RVMForm>", false},
        {"<RVMForm><A>1</A>", false},
        {"<RVMForm><A>1</A></RVMForm><X>2</X>", false},
        {"testo", false},
        {"", false},
    };
    for (const auto &c : casi) {
        NodoRVM n;
        const Esito letta = LeggiRVM(c.testo, n);
        EXPECT_EQ(bool(letta), c.valida) << c.testo.toStdString();
        // a fault is told with where it stands
        EXPECT_EQ(letta.Testo().contains("(posizione "), !c.valida) << c.testo.toStdString();
    }
    // Decimal and hexadecimal references are both decoded, &#x41; to A. An unknown entity and a
    // lone ampersand are kept as they are instead of being dropped.
    EXPECT_EQ(UnescapeRVM("a&amp;b&lt;&gt;&#13;&#x41;&quot;&apos;&foo;&"), QString("a&b<>\rA\"'&foo;&"));
    // "&amp;" is the telling value: escaping must turn its ampersand into &amp;amp; so that one
    // unescape gives back the same text. Were existing entities left alone, it would come back as
    // "&".
    for (const QString &v : {QString("R&S <srl>"), QString("&amp;"), QString("a\r\nb"), QString("àèìòù €")})
        EXPECT_EQ(UnescapeRVM(EscapeRVM(v)), v);
}

TEST_F(Ricerca, RispostaDellaLibreria)
{
    Sostituto torvik(inst, "libTorvik.so");
    torvik.Risposta("00012;D´ANGELO LUCÌA");
    RichiestaRicercaRVM r = ricercaClienti();
    r.FiltroContenuto = "Città";
    r.CampoFiltro = "RAGSOC";
    int finestra = 0;
    const QString risposta = EseguiRicercaRVM(2, &finestra, r.Testo());
    EXPECT_EQ(risposta, QString("00012;D´ANGELO LUCÌA"));
    // Elements count from 1, so 2 is the name. The accent in the answer is not turned back into an
    // apostrophe.
    EXPECT_EQ(EstraiElementoW(risposta, 2, ';'), QString("D´ANGELO LUCÌA"));
    ASSERT_EQ(torvik.Chiamate().size(), 1);
    // The record holds the function name, the user number, 1 if a window pointer was passed or 0
    // for nullptr, and then the request, all divided by bars.
    EXPECT_EQ(torvik.Chiamate()[0], "ShowRVMRicercheFormY|2|1|" + r.Testo());
    // freed right after the call
    EXPECT_FALSE(Mappata(torvik.file));

    // An empty answer is not an error: no message is expected. value(1) gives an empty entry if
    // the second call was never recorded, so the comparison fails without reading past the end.
    torvik.Risposta("");
    EXPECT_EQ(EseguiRicercaRVM(1, nullptr, r.Testo()), QString());
    EXPECT_EQ(torvik.Chiamate().value(1), "ShowRVMRicercheFormY|1|0|" + r.Testo());
}

// Both ways of failing must look alike to the caller: one message with the reason, then an empty
// string from the search and false from the edit. The message is queued again for each call
// because each call shows its own.
TEST_F(Ricerca, GuastiDellaChiamata)
{
    Sostituto torvik(inst, "libTorvik.so");
    for (const char *guasto : {"!eccezione", "!errore"}) {
        torvik.Risposta(guasto);
        // the library's reason is said, whether it threw or answered a failure
        copione->Messaggio("Errore nell'accesso alla DLL Torvik\r\nguasto simulato");
        EXPECT_EQ(EseguiRicercaRVM(1, nullptr, ricercaClienti().Testo()), QString()) << guasto;
        VerificaCopione();
        copione->Messaggio("Errore nell'accesso alla DLL Torvik\r\nguasto simulato");
        EXPECT_FALSE(EseguiEditazioneRVM(1, nullptr, "<RVMForm></RVMForm>")) << guasto;
        VerificaCopione();
    }
    EXPECT_FALSE(Mappata(torvik.file));
    // Ends the simulated fault. The edit that follows succeeds, so a failed call does not hinder
    // the next one.
    torvik.Risposta("");
    EXPECT_TRUE(EseguiEditazioneRVM(3, nullptr, "<RVMForm><NomeTabella>X</NomeTabella></RVMForm>"));
    EXPECT_EQ(torvik.Chiamate().last(), QString("ShowRVMFormY|3|0|<RVMForm><NomeTabella>X</NomeTabella></RVMForm>"));
}

TEST_F(Ricerca, LibreriaOFunzioneMancanti)
{
    // no library: nothing happens, or the caller's warning
    EXPECT_EQ(EseguiRicercaRVM(1, nullptr, ricercaClienti().Testo()), QString());
    // The last argument, left out here, decides whether a missing library is told to the user; the
    // returned value is the same either way.
    EXPECT_FALSE(EseguiEditazioneRVM(1, nullptr, "<RVMForm></RVMForm>"));
    copione->Messaggio("Attenzione: file \"libTorvik.so\" mancante");
    EXPECT_EQ(EseguiRicercaRVM(1, nullptr, ricercaClienti().Testo(), true), QString());
    VerificaCopione();

    // a library without the entries
    ASSERT_TRUE(QFile::copy(FileCompilato("libPlevon.so"), inst.host + "libTorvik.so"));
    EXPECT_EQ(EseguiRicercaRVM(1, nullptr, ricercaClienti().Testo()), QString());
    copione->Messaggio("Attenzione: funzione \"ShowRVMRicercheFormY\" non trovata nel file \"libTorvik.so\"");
    EXPECT_EQ(EseguiRicercaRVM(1, nullptr, ricercaClienti().Testo(), true), QString());
    copione->Messaggio("Attenzione: funzione \"ShowRVMFormY\" non trovata nel file \"libTorvik.so\"");
    EXPECT_FALSE(EseguiEditazioneRVM(1, nullptr, "<RVMForm></RVMForm>", true));
}

TEST_F(Ricerca, SoloDallaCartellaDelProgramma)
{
    // a library in the current folder is not the program's
    Sostituto altrove(inst, "altrove/libTorvik.so");
    const QString prima = QDir::currentPath();
    // Makes the substitute reachable by its bare name from the current folder, while the host
    // folder has no such file. Only a load by full path leaves it uncalled.
    QDir::setCurrent(inst.host + "altrove");
    altrove.Risposta("X");
    EXPECT_EQ(EseguiRicercaRVM(1, nullptr, ricercaClienti().Testo()), QString());
    // The current folder belongs to the whole process, so it is put back before the last check or
    // later tests would run from the wrong place.
    QDir::setCurrent(prima);
    EXPECT_TRUE(altrove.Chiamate().isEmpty());
}
