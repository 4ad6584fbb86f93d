/*
 * Moves the query window along a chain of stored queries, each reading the answer of the one
 * before. Going forward runs the shown query, keeps its answer as a table named by level, then
 * loads the linked query or stores a new one; going back follows the link in the first row. The
 * position lives in the window's state: LivelloSuccessiva is the depth, 0 at the head, and
 * Codice2Successiva the number of the successive query shown. Table names and storage keys derive
 * from both, so the order in which they change matters.
 */
#include "query/QuerySuccessive.h"

#include <QDir>
#include <QLabel>
#include <QTableView>
#include <algorithm>

#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/CatenaRisposte.h"
#include "query/CostruzioneSQL.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"
#include "query/StoricoQuery.h"

namespace curavel {

namespace {

const QString MsgSoloUltima = QStringLiteral("Attenzione: Si può eliminare soltanto l'ultima query successiva!");

// The path ends in a separator, so callers append the bare table name to it.
QString cartellaRisposte(const TQueryForm &f)
{
    const QString parziale = ConSeparatore(f.Impostazioni().CartellaLavoro) + QStringLiteral("QUERY/RISPTMP/RISPSUCC/");
    return ConSeparatore(PercorsoParadox(parziale));
}

// Called just before a stored query is loaded, so that no flag of the query being left is still
// set when the load starts.
void azzeraStato(TQueryForm &f)
{
    f.Stato().QueryBloccata = f.Stato().QueryAffiancata = f.Stato().QuerySuccessiva = false;
    f.Stato().F11Abilitato = f.Stato().F12Abilitato = false;
}

// The grid's controls off and the program's own edits allowed while a passage runs.
class Passaggio {
public:
    explicit Passaggio(TQueryForm &f) : f_(f), disegno_(f), interna_(f.Griglia().ModificaInterna)
    {
        f_.Griglia().ModificaInterna = true;
    }
    // Puts back the value found on entry, not a plain false, so a passage begun inside another
    // internal edit doesn't end that edit. This also holds when a ParadoxError leaves the passage
    // halfway.
    ~Passaggio() { f_.Griglia().ModificaInterna = interna_; }

private:
    TQueryForm &f_;
    TQueryForm::DisegnoSospeso disegno_;
    bool interna_;
};

// The back link row carries Mostra::Successiva too, so the name is compared as well. The pointer
// refers into the grid's rows: read what is needed from it before the rows are replaced. Null
// means the chain has no next query yet.
const RigaGriglia *legameAvanti(const TQueryForm &f)
{
    const auto &righe = f.Griglia().Righe();
    for (auto it = righe.rbegin(); it != righe.rend(); ++it)
        if (it->Mostra == Mostra::Successiva && it->Nome == NomeQuerySuccessiva)
            return &*it;
    return nullptr;
}

// The runs of a passage keep their answer in SQL, for the next level to read.
class RispostaConservata {
public:
    explicit RispostaConservata(TQueryForm &f) : m_(dynamic_cast<TFunzQuerForm *>(f.Motore()))
    {
        if (m_)
            m_->ConservaRisposta = true;
    }
    // Sets the flag to false whatever it was before, so these objects must not be nested. Copying
    // is deleted for a like reason: the copy's end would clear the flag while the first object
    // still needs it.
    ~RispostaConservata()
    {
        if (m_)
            m_->ConservaRisposta = false;
    }
    RispostaConservata(const RispostaConservata &) = delete;
    RispostaConservata &operator=(const RispostaConservata &) = delete;

private:
    TFunzQuerForm *m_;
};

bool esegui(TQueryForm &f)
{
    const RispostaConservata conservata(f);
    TMotoreQuery *m = f.Motore();
    // The linked-query test comes first and stops the run when it fails. The argument is true when
    // the grid's rows split into more than one part.
    return m->TestQueryCollegate() && m->EseguiInterrogazione(PartiGriglia(f.Griglia().Righe()).size() > 1);
}

// The answer just run kept as the answer table of the present level.
void conservaRisposta(TQueryForm &f)
{
    auto *m = dynamic_cast<TFunzQuerForm *>(f.Motore());
    if (!m)
        return;
    QDir().mkpath(cartellaRisposte(f));
    // The file is named by the current level, so this must run before LivelloSuccessiva is raised:
    // at level 1 it writes the level 1 answer, which the query at level 2 then reads.
    m->CopiaRisposta(cartellaRisposte(f) + NomeRispostaSuccessiva(f.Stato().LivelloSuccessiva), true);
}

// The level picks the family of the key, so callers lower LivelloSuccessiva first. Going back from
// level 1 gives level 0 and the key {Codice1Storico, numero}; from level 2 the family is still
// Successiva.
void carica(TQueryForm &f, double numero)
{
    RecuperaInterrogazionedaStorico(
        f, {f.Stato().LivelloSuccessiva == 0 ? f.Stato().Codice1Storico : FamigliaStorico::Successiva, numero});
}

void dire(const ParadoxError &e, TQueryForm &f) { MessageDlg(e.Messaggio(), TipoMsg::Error, mbOK, &f); }

// Only ParadoxError is caught; other exceptions pass through. The action's locals are already
// destroyed when the message appears, so a Passaggio has restored the grid's edit flag by then.
void protetto(TQueryForm &f, const std::function<void()> &azione)
{
    try {
        azione();
    } catch (const ParadoxError &e) {
        dire(e, f);
    }
}

} // namespace

double NumeroQuerySuccessiva(TQueryForm &f)
{
    return ProssimoNumeroSuccessiva(FileStoInt(f.Impostazioni().CartellaDati));
}

void PassaAQuerySuccessiva(TQueryForm &f)
{
    f.PostaGriglia();
    Passaggio p(f);
    if (f.Stato().LivelloSuccessiva == 0) {
        // a new chain: the answers of an earlier chain's levels go
        const QString cartella = cartellaRisposte(f);
        for (int n = 1; n <= LivelliPuliti; ++n) {
            // The try sits inside the loop, so one table that can't be deleted doesn't keep the
            // remaining levels from being cleared.
            try {
                if (TabellaParadox::Esiste(cartella + NomeRispostaSuccessiva(n)))
                    TabellaParadox::Elimina(cartella + NomeRispostaSuccessiva(n));
            } catch (const ParadoxError &) {
                // replaced when that level is reached again
            }
        }
        QDir().mkpath(cartella);
    }
    if (const RigaGriglia *avanti = legameAvanti(f)) {
        const double prossima = avanti->Condizione.toDouble();
        if (!esegui(f) || !f.Motore()->ValidazioneNuovaRisposta())
            return;
        f.Stato().Codice2Successiva = prossima;
        if (!esegui(f))
            return;
        conservaRisposta(f);
        azzeraStato(f);
        RecuperaInterrogazionedaStorico(f, {FamigliaStorico::Successiva, f.Stato().Codice2Successiva});
        ++f.Stato().LivelloSuccessiva;
        return;
    }
    // a new successive query, run first: only a query that ran takes a number, and its number,
    // the forward link to it and its rows are stored in one write
    const ChiaveStorico chiave = ChiaveCorrente(f);
    // The number the back link will hold. At level 0 the query being left is known by
    // Codice2Storico, deeper down by Codice2Successiva; it must be read before the latter takes
    // the new number.
    const double precedente = f.Stato().LivelloSuccessiva > 0 ? f.Stato().Codice2Successiva : f.Stato().Codice2Storico;
    if (!esegui(f))
        return;
    conservaRisposta(f);
    // The back link is row 1 and the answer's fields follow from 2, so three fields give rows 1 to
    // 4. The cast to qint64 keeps the digits whole: 1234567 as a double would be written as
    // 1.23457e+06.
    std::vector<RigaGriglia> righe{{1, NomeQueryPrecedente, Mostra::Successiva, QString::number(qint64(precedente))}};
    int n = 1;
    for (const CampoParadox &c :
         TabellaParadox::Struttura(cartellaRisposte(f) + NomeRispostaSuccessiva(f.Stato().LivelloSuccessiva)))
        righe.push_back({++n, c.nome, Mostra::Mostrato, QString()});
    // Must come before the rows are moved into the grid. Level and number change only after it
    // returns, so an exception here leaves both on the query being left.
    const double numero = PrenotaQuerySuccessiva(f, chiave, righe);
    f.Griglia().Imposta(std::move(righe));
    f.VaiARiga(0);
    ++f.Stato().LivelloSuccessiva;
    f.Stato().Codice2Successiva = numero;
    azzeraStato(f);
    RecuperaInterrogazionedaStorico(f, {FamigliaStorico::Successiva, numero});
}

void PassaAQueryPrecedente(TQueryForm &f, bool chiedi)
{
    f.PostaGriglia();
    Passaggio p(f);
    const ChiaveStorico k{FamigliaStorico::Successiva, f.Stato().Codice2Successiva};
    // Cancel only skips the storing; the passage back goes on. The key was built while
    // Codice2Successiva still named the shown query.
    if (chiedi && ControllaInterrogazioneSalvata(f, k) &&
        MessageDlg(MsgAggiornareStorico, TipoMsg::Confirmation, mbOKCancel, &f) == mrOk)
        SalvaInterrogazioneSuStorico(f, k);
    // Without a link in the first row there is nothing to go back to, and level and number stay as
    // they are.
    if (f.Griglia().Conta() == 0 || f.Griglia().Riga(0).Mostra != Mostra::Successiva)
        return;
    const double numero = f.Griglia().Riga(0).Condizione.toDouble();
    f.Stato().Codice2Successiva = numero;
    f.Stato().LivelloSuccessiva = std::max(0, f.Stato().LivelloSuccessiva - 1);
    azzeraStato(f);
    carica(f, numero);
}

void EliminaUltimaQuerySuccessiva(TQueryForm &f)
{
    f.PostaGriglia();
    if (f.Griglia().Conta() == 0)
        return;
    // A link in the last row means another query follows, and deleting this one would break the
    // chain in the middle.
    if (f.Griglia().Riga(f.Griglia().Conta() - 1).Mostra == Mostra::Successiva) {
        MessageDlg(MsgSoloUltima, TipoMsg::Warning, mbOK, &f);
        return;
    }
    Passaggio p(f);
    // Row 0 is taken to be the back link, so the shown query must be a successive one. Its number
    // is read now because the load below replaces the rows.
    const double precedente = f.Griglia().Riga(0).Condizione.toDouble();
    const ChiaveStorico eliminata{FamigliaStorico::Successiva, f.Stato().Codice2Successiva};
    EliminaInterrogazioneDaStorico(f, eliminata);
    EliminaAspettoDaStorico(f, eliminata);
    f.Stato().LivelloSuccessiva = std::max(0, f.Stato().LivelloSuccessiva - 1);
    f.Stato().Codice2Successiva = precedente;
    azzeraStato(f);
    carica(f, precedente);
    // The query just loaded still ends with the forward link to the deleted one. The row is
    // removed here, and the save at the end makes the removal lasting.
    const int ultima = f.Griglia().Conta() - 1;
    if (ultima >= 0 && f.Griglia().Riga(ultima).Mostra == Mostra::Successiva)
        f.Griglia().Elimina(ultima);
    if (f.Stato().LivelloSuccessiva == 0) {
        f.Stato().QuerySuccessiva = false;
        f.Stato().F11Abilitato = false;
    }
    f.Stato().F12Abilitato = false;
    f.MostraF11F12();
    // At level 0 Codice2Successiva holds the number of the chain's head, taken from the back link,
    // so it is paired with Codice1Storico instead of the Successiva family.
    SalvaInterrogazioneSuStorico(f, f.Stato().LivelloSuccessiva == 0
                                        ? ChiaveStorico{f.Stato().Codice1Storico, f.Stato().Codice2Successiva}
                                        : ChiaveStorico{FamigliaStorico::Successiva, f.Stato().Codice2Successiva});
}

void Precedente1Click(TQueryForm &f)
{
    if (!f.GrigliaCampiMostrata())
        return;
    if (f.Stato().ModalitaStorico && f.Stato().QuerySuccessiva && f.Stato().LivelloSuccessiva > 0 && f.F11Mostrato()) {
        PassaAQueryPrecedente(f, true);
        return;
    }
    f.Chiudi();
}

void Successiva1Click(TQueryForm &f)
{
    if (!f.GrigliaCampiMostrata())
        return;
    const auto &righe = f.Griglia().Righe();
    // A back link satisfies this test too, so F12Mostrato also has to agree before the window
    // passes forward.
    const bool legame =
        std::any_of(righe.begin(), righe.end(), [](const RigaGriglia &r) { return r.Mostra == Mostra::Successiva; });
    if (f.Stato().ModalitaStorico && legame && f.F12Mostrato()) {
        PassaAQuerySuccessiva(f);
        return;
    }
    f.EseguiQuery();
}

void InstallaStrumentiSuccessive()
{
    auto &s = TQueryForm::Strumenti();
    s[IdStrumento::PassaSuccessiva] = [](TQueryForm &f) { protetto(f, [&] { PassaAQuerySuccessiva(f); }); };
    s[IdStrumento::PassaPrecedente] = [](TQueryForm &f) { protetto(f, [&] { PassaAQueryPrecedente(f, true); }); };
    s[IdStrumento::EliminaSuccessiva] = [](TQueryForm &f) { protetto(f, [&] { EliminaUltimaQuerySuccessiva(f); }); };
    s[IdStrumento::Precedente] = [](TQueryForm &f) { protetto(f, [&] { Precedente1Click(f); }); };
    s[IdStrumento::Successiva] = [](TQueryForm &f) { protetto(f, [&] { Successiva1Click(f); }); };
    // Goes back without offering to store a changed grid, unlike PassaPrecedente.
    s[IdStrumento::PassaAQueryPrecedente] = [](TQueryForm &f) {
        protetto(f, [&] { PassaAQueryPrecedente(f, false); });
    };
}

} // namespace curavel
