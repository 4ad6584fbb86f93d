/*
 * Keeps a query window's question (the grid rows) and its column layout in two shared Paradox
 * tables, STOINT and STOASP, where a pair Codice1/Codice2 selects the rows of one query.
 * CheckArchiviStorico opens both and loads grid and grouping codes; on closing, the stored rows
 * are compared with the window's and replaced if the user agrees. Saves go through one
 * delete-and-append step under the table's lock, so a key's rows are replaced whole. The window's
 * functions share one pair of open tables, each use reopening its table and setting its range
 * anew, while the functions that take a file path open a table of their own.
 */
#include "query/StoricoQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/CostruzioneSQL.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

namespace curavel {

namespace {

// These two names are data as well as labels: they are stored in the Nome column and compared
// exactly when a query is loaded or closed. A changed text would no longer match the rows already
// stored.
const QString QueryPrecedente = QStringLiteral("QUERY PRECEDENTE");
const QString QuerySuccessivaNome = QStringLiteral("QUERY SUCCESSIVA");

QString base(const QString &cartellaDati) { return ConSeparatore(PercorsoParadox(cartellaDati)) + "QELQSTO/"; }

// The window's two history tables, open while the window lives.
class TTabelleStorico : public QObject {
public:
    using QObject::QObject;
    // stoInt and stoAsp hand out references to these, so the range set for one key lasts only
    // until the next call reopens the same table.
    TabellaParadox TabStoInt, TabStoAsp;
};

// Created at the first request and given the window as parent, so Qt deletes it with the window
// and no caller frees it.
TTabelleStorico &tabelle(TQueryForm &f)
{
    // The class has no Q_OBJECT macro, so it is found with dynamic_cast; qobject_cast needs that
    // macro.
    for (QObject *o : f.children())
        if (auto *t = dynamic_cast<TTabelleStorico *>(o))
            return *t;
    return *new TTabelleStorico(&f);
}

// Read again and restricted to the key's rows, in key order.
TabellaParadox &riapri(TabellaParadox &t, const QString &file, const ChiaveStorico &k)
{
    // Closing first makes every use start from a fresh open rather than from the range and
    // position the last caller left. The index comes before the range, which is expressed in its
    // leading fields, and equal lower and upper bounds leave just the rows of one key.
    t.Chiudi();
    t.Apri(file);
    t.SetIndice();
    t.SetRange({k.Codice1, k.Codice2}, {k.Codice1, k.Codice2});
    t.First();
    return t;
}

TabellaParadox &stoInt(TQueryForm &f, const ChiaveStorico &k)
{
    return riapri(tabelle(f).TabStoInt, FileStoInt(f.Impostazioni().CartellaDati), k);
}

TabellaParadox &stoAsp(TQueryForm &f, const ChiaveStorico &k)
{
    return riapri(tabelle(f).TabStoAsp, FileStoAsp(f.Impostazioni().CartellaDati), k);
}

// The key's rows replaced by `righe`, in one write under the table's lock.
void sostituisci(TabellaParadox &t, const ChiaveStorico &k, const std::vector<std::vector<QVariant>> &righe,
                 const QStringList &campi)
{
    // The table must come in already open and on its index, as riapri leaves it. Each row needs at
    // least as many values as `campi` has names, in the same order, since they are matched by
    // position.
    TabellaParadox::SessioneScrittura sessione(t);
    // what another workstation stored meanwhile is in the range now, and goes too
    t.SetRange({k.Codice1, k.Codice2}, {k.Codice1, k.Codice2});
    t.First();
    // The count is that of the range, so the loop ends when the key's rows are gone and leaves
    // those of other keys alone. Going back to the first row each time makes the deletion
    // independent of where the cursor lands.
    while (t.RecordCount() > 0) {
        t.First();
        t.Delete();
    }
    for (const auto &riga : righe) {
        t.Append();
        t.SetValore(QStringLiteral("Codice1"), k.Codice1);
        t.SetValore(QStringLiteral("Codice2"), k.Codice2);
        for (int i = 0; i < campi.size(); ++i)
            t.SetValore(campi[i], riga[size_t(i)]);
        t.Post();
    }
    // Reached only when every delete and append went through; an exception on the way leaves the
    // session unconfirmed.
    sessione.Conferma();
}

// With no rows to append, the replacement comes down to its deletion half.
void elimina(TabellaParadox &t, const ChiaveStorico &k) { sostituisci(t, k, {}, {}); }

// The values follow the order of CampiStoInt, and a change to one needs the same change to the
// other. The two texts are cut here to the lengths set for the Paradox table.
std::vector<QVariant> valoriRiga(const RigaGriglia &r)
{
    return {r.Numero, r.Nome.left(TGrigliaCampi::LunghezzaNomeParadox), r.Mostra,
            r.Condizione.left(TGrigliaCampi::LunghezzaCondizioneParadox)};
}

RigaGriglia rigaStorico(const TabellaParadox &t)
{
    RigaGriglia r;
    r.Numero = t.Valore(QStringLiteral("Numero")).toInt();
    r.Nome = t.Testo(QStringLiteral("Nome"));
    r.Mostra = t.Valore(QStringLiteral("Mostra")).toInt();
    r.Condizione = t.Testo(QStringLiteral("Condizione"));
    return r;
}

// The highest Codice2 under Codice1 2000 of a table read now, plus one.
double prossimo(TabellaParadox &t)
{
    // The range fixes only Codice1, so the last row in index order carries the highest Codice2:
    // after a last row with 7 the result is 8, and with no rows at all it is 1.
    t.SetIndice();
    t.SetRange({FamigliaStorico::Successiva}, {FamigliaStorico::Successiva});
    double n = 1;
    if (t.RecordCount() > 0) {
        t.Last();
        n = t.Valore(QStringLiteral("Codice2")).toDouble() + 1;
    }
    // The caller gets the table back unrestricted, but still on its index.
    t.CancelRange();
    return n;
}

// The grouping codes of the engine, whichever way it keeps them.
void azzeraCodici(auto &codici) { std::fill(codici.begin(), codici.end(), 0); }
void impostaCodice(auto &codici, int colonna, int codice)
{
    // A negative column is ignored here, and read back as 0 by `codice`.
    if (colonna < 0)
        return;
    // A container that can grow is extended with zeros: column 5 on three codes makes six, with 3
    // and 4 at 0. One of fixed size skips this branch, and the test below drops a column beyond
    // its end.
    if constexpr (requires { codici.resize(size_t(1)); }) {
        if (size_t(colonna) >= codici.size())
            codici.resize(size_t(colonna) + 1, 0);
    }
    if (size_t(colonna) < codici.size())
        codici[size_t(colonna)] = codice;
}
int codice(const auto &codici, int colonna)
{
    return colonna >= 0 && size_t(colonna) < codici.size() ? codici[size_t(colonna)] : 0;
}

// Codice1 and Codice2 are left out of both lists because sostituisci writes them itself from the
// key.
const QStringList CampiStoInt = {QStringLiteral("Numero"), QStringLiteral("Nome"), QStringLiteral("Mostra"),
                                 QStringLiteral("Condizione")};
const QStringList CampiStoAsp = {QStringLiteral("NCampo"), QStringLiteral("NomeCampo"), QStringLiteral("Dim"),
                                 QStringLiteral("Vis"),    QStringLiteral("Pos"),       QStringLiteral("Raggruppa")};

void dire(const ParadoxError &e, TQueryForm &f) { MessageDlg(e.Messaggio(), TipoMsg::Error, mbOK, &f); }

} // namespace

// Works on a table of its own, so the range and position of a window's open tables are not
// disturbed.
std::vector<RigaGriglia> LeggiInterrogazione(const QString &fileStoInt, const ChiaveStorico &k)
{
    TabellaParadox t;
    riapri(t, fileStoInt, k);
    std::vector<RigaGriglia> righe;
    for (t.First(); !t.Eof(); t.Next())
        righe.push_back(rigaStorico(t));
    return righe;
}

void ScriviInterrogazione(const QString &fileStoInt, const ChiaveStorico &k, const std::vector<RigaGriglia> &righe)
{
    TabellaParadox t;
    riapri(t, fileStoInt, k);
    std::vector<std::vector<QVariant>> valori;
    for (const RigaGriglia &r : righe)
        valori.push_back(valoriRiga(r));
    sostituisci(t, k, valori, CampiStoInt);
}

// Reads without taking the lock, so the number is not reserved; PrenotaQuerySuccessiva reads it
// again inside its own session before using it.
double ProssimoNumeroSuccessiva(const QString &fileStoInt)
{
    TabellaParadox t;
    t.Apri(fileStoInt);
    return prossimo(t);
}

// Adds to the current grid a row pointing to a new following query, then stores both the grid
// under `k` and the new rows under the number found. The number travels in the row's Condizione,
// which links the first query to the second.
double PrenotaQuerySuccessiva(TQueryForm &f, const ChiaveStorico &k, const std::vector<RigaGriglia> &nuova)
{
    TabellaParadox &t = tabelle(f).TabStoInt;
    t.Chiudi();
    t.Apri(FileStoInt(f.Impostazioni().CartellaDati));
    // One session spans the number's reading and both rewrites. sostituisci is not used here
    // because it opens a session for each call, which would split the two writes.
    TabellaParadox::SessioneScrittura sessione(t);
    // read under the lock: nobody stores a number between this read and the write below
    const double numero = prossimo(t);
    const bool interna = f.Griglia().ModificaInterna;
    f.Griglia().ModificaInterna = true;
    // The conversion to an integer matters: QString::number on a double keeps six significant
    // digits, so 1234567 would become 1.23457e+06.
    f.Griglia().Aggiungi(QuerySuccessivaNome, Mostra::Successiva, QString::number(qint64(numero)));
    f.Griglia().ModificaInterna = interna;
    auto riscrivi = [&](const ChiaveStorico &chiave, const std::vector<RigaGriglia> &righe) {
        t.SetIndice();
        t.SetRange({chiave.Codice1, chiave.Codice2}, {chiave.Codice1, chiave.Codice2});
        t.First();
        while (t.RecordCount() > 0) {
            t.First();
            t.Delete();
        }
        for (const RigaGriglia &r : righe) {
            t.Append();
            t.SetValore(QStringLiteral("Codice1"), chiave.Codice1);
            t.SetValore(QStringLiteral("Codice2"), chiave.Codice2);
            const auto v = valoriRiga(r);
            for (int i = 0; i < CampiStoInt.size(); ++i)
                t.SetValore(CampiStoInt[i], v[size_t(i)]);
            t.Post();
        }
        t.CancelRange();
    };
    // The grid already holds the row added above, so the link is stored together with the query it
    // leads to.
    riscrivi(k, f.Griglia().Righe());
    riscrivi({FamigliaStorico::Successiva, numero}, nuova);
    sessione.Conferma();
    f.VaiARiga(0);
    return numero;
}

// Each table sits in a folder of its own name below QELQSTO, as in QELQSTO/STOINT/STOINT.DB.
QString FileStoInt(const QString &cartellaDati) { return base(cartellaDati) + "STOINT/STOINT.DB"; }
QString FileStoAsp(const QString &cartellaDati) { return base(cartellaDati) + "STOASP/STOASP.DB"; }
QString FileStoQuer(const QString &cartellaDati) { return base(cartellaDati) + "STOQUER/STOQUER.DB"; }

void CreaTabStoInt(const QString &file)
{
    // mkpath creates the missing parent folders too, and succeeds when the folder is already
    // there.
    QDir().mkpath(QFileInfo(file).path());
    TabellaParadox::Crea(file,
                         {{QStringLiteral("Codice1"), TipoCampoParadox::Breve, 0},
                          {QStringLiteral("Codice2"), TipoCampoParadox::Numero, 0},
                          {QStringLiteral("Numero"), TipoCampoParadox::Breve, 0},
                          {QStringLiteral("Nome"), TipoCampoParadox::Alfa, 27},
                          {QStringLiteral("Mostra"), TipoCampoParadox::Breve, 0},
                          {QStringLiteral("Condizione"), TipoCampoParadox::Alfa, 255}},
                         3);
}

// The columns after the two codes are those of CampiStoAsp, and SalvaAspettoSuStorico cuts
// NomeCampo to the 27 characters declared here.
void CreaTabStoAsp(const QString &file)
{
    QDir().mkpath(QFileInfo(file).path());
    TabellaParadox::Crea(file,
                         {{QStringLiteral("Codice1"), TipoCampoParadox::Breve, 0},
                          {QStringLiteral("Codice2"), TipoCampoParadox::Numero, 0},
                          {QStringLiteral("NCampo"), TipoCampoParadox::Breve, 0},
                          {QStringLiteral("NomeCampo"), TipoCampoParadox::Alfa, 27},
                          {QStringLiteral("Dim"), TipoCampoParadox::Breve, 0},
                          {QStringLiteral("Vis"), TipoCampoParadox::Breve, 0},
                          {QStringLiteral("Pos"), TipoCampoParadox::Breve, 0},
                          {QStringLiteral("Raggruppa"), TipoCampoParadox::Breve, 0}},
                         3);
}

// A missing table gives an empty list; unlike STOINT and STOASP in CheckArchiviStorico, it is not
// created.
std::vector<VoceStoQuer> LeggiStoQuer(const QString &cartellaDati)
{
    std::vector<VoceStoQuer> voci;
    const QString file = FileStoQuer(cartellaDati);
    if (!TabellaParadox::Esiste(file))
        return voci;
    TabellaParadox t;
    t.Apri(file);
    for (t.First(); !t.Eof(); t.Next())
        voci.push_back({t.Valore(QStringLiteral("Codice")).toDouble(), t.Testo(QStringLiteral("Titolo")),
                        t.Testo(QStringLiteral("Tabella")), t.Testo(QStringLiteral("Percorso"))});
    return voci;
}

void CheckArchiviStorico(TQueryForm &f)
{
    // every run of the window's engine knows the level and the key of the query shown
    if (f.Motore())
        f.Motore()->Sincronizza = [&f](TMotoreQuery &m) {
            // The values are read when the engine calls this, not when it is installed, so later
            // changes of level or key are picked up. The window is captured by reference and must
            // therefore outlive the engine's use of it.
            m.Livello = f.Stato().LivelloSuccessiva;
            m.Storico = f.Stato().ModalitaStorico;
            m.Codice1 = f.Stato().Codice1Storico;
            m.Codice2 = f.Stato().Codice2Storico;
            m.Codice2Successiva = f.Stato().Codice2Successiva;
            m.CartellaDati = f.Impostazioni().CartellaDati;
        };
    TTabelleStorico &t = tabelle(f);
    t.TabStoInt.Chiudi();
    t.TabStoAsp.Chiudi();
    const QString stoint = FileStoInt(f.Impostazioni().CartellaDati),
                  stoasp = FileStoAsp(f.Impostazioni().CartellaDati);
    if (!TabellaParadox::Esiste(stoint))
        CreaTabStoInt(stoint);
    if (!TabellaParadox::Esiste(stoasp))
        CreaTabStoAsp(stoasp);
    t.TabStoInt.Apri(stoint);
    t.TabStoAsp.Apri(stoasp);
    // Cleared before the load because RecuperaInterrogazionedaStorico only ever raises these two
    // flags.
    f.Stato().F11Abilitato = f.Stato().F12Abilitato = false;
    const ChiaveStorico k{f.Stato().Codice1Storico, f.Stato().Codice2Storico};
    RecuperaInterrogazionedaStorico(f, k);
    InizializzaRaggruppa(f, k);
}

// Loads the key's rows into the grid and derives the window's state flags from them on the way.
// With no stored rows the grid stays as it is, and only the F11/F12 display is refreshed.
void RecuperaInterrogazionedaStorico(TQueryForm &f, const ChiaveStorico &k)
{
    TabellaParadox &t = stoInt(f, k);
    if (t.RecordCount() > 0) {
        std::vector<RigaGriglia> righe;
        bool primo = true;
        for (t.First(); !t.Eof(); t.Next()) {
            const RigaGriglia r = rigaStorico(t);
            // Only the first row can enable F11, while a row leading to a following query enables
            // F12 wherever it stands.
            if (primo && r.Mostra == Mostra::Successiva && r.Nome == QueryPrecedente)
                f.Stato().F11Abilitato = true;
            primo = false;
            // This test must precede the one that sets QueryBloccata, or the block row would count
            // as its own neighbour. Starting with both flags off, the rows condition, block,
            // condition set QueryBloccata at the second and QueryAffiancata at the third.
            if (f.Stato().QueryBloccata && !f.Stato().QueryAffiancata && r.Mostra != Mostra::Successiva)
                f.Stato().QueryAffiancata = true;
            if (!f.Stato().QueryBloccata && r.Mostra == Mostra::Blocco)
                f.Stato().QueryBloccata = true;
            if (r.Mostra == Mostra::Successiva) {
                f.Stato().QuerySuccessiva = true;
                if (r.Nome == QuerySuccessivaNome)
                    f.Stato().F12Abilitato = true;
            }
            righe.push_back(r);
        }
        const bool interna = f.Griglia().ModificaInterna;
        const TQueryForm::DisegnoSospeso disegno(f);
        f.Griglia().ModificaInterna = true;
        f.Griglia().Imposta(std::move(righe));
        // The earlier value is put back rather than false, so a caller that had already raised the
        // flag keeps it raised.
        f.Griglia().ModificaInterna = interna;
        f.VaiARiga(0);
    }
    f.MostraF11F12();
}

// True means that grid and history differ, so there is something to store. A key with no stored
// rows counts as different even when the grid is empty. The window is also moved to its first row.
bool ControllaInterrogazioneSalvata(TQueryForm &f, const ChiaveStorico &k)
{
    TabellaParadox &t = stoInt(f, k);
    const auto &griglia = f.Griglia().Righe();
    // Equal counts are settled first; the loop below relies on this to index the grid in step with
    // the table.
    bool diversa = t.RecordCount() == 0 || t.RecordCount() != int(griglia.size());
    if (!diversa) {
        size_t i = 0;
        for (t.First(); !t.Eof() && !diversa; t.Next(), ++i) {
            const RigaGriglia &g = griglia[i];
            diversa = t.TestoCampo(t.IndiceCampo(QStringLiteral("Numero"))) != QString::number(g.Numero) ||
                      t.Testo(QStringLiteral("Nome")) != g.Nome ||
                      t.TestoCampo(t.IndiceCampo(QStringLiteral("Mostra"))) != QString::number(g.Mostra) ||
                      t.Testo(QStringLiteral("Condizione")) != g.Condizione;
        }
    }
    f.VaiARiga(0);
    return diversa;
}

void SalvaInterrogazioneSuStorico(TQueryForm &f, const ChiaveStorico &k)
{
    TabellaParadox &t = stoInt(f, k);
    std::vector<std::vector<QVariant>> righe;
    for (const RigaGriglia &r : f.Griglia().Righe())
        righe.push_back(valoriRiga(r));
    sostituisci(t, k, righe, CampiStoInt);
    f.VaiARiga(0);
}

void EliminaInterrogazioneDaStorico(TQueryForm &f, const ChiaveStorico &k) { elimina(stoInt(f, k), k); }
void EliminaAspettoDaStorico(TQueryForm &f, const ChiaveStorico &k) { elimina(stoAsp(f, k), k); }

// Completes the layout with the engine's grouping codes and hands it back to the window; nothing
// is written to STOASP here. Without an engine, or for a column it has no code for, the code is 0.
void SalvaAspetto(TQueryForm &f)
{
    std::vector<RigaAspetto> righe = f.AspettoGriglia();
    for (RigaAspetto &r : righe)
        r.Raggruppa = f.Motore() ? codice(f.Motore()->CodiciRaggruppa, r.NCampo) : 0;
    f.ImpostaAspetto(std::move(righe));
}

// True asks for a save, as in ControllaInterrogazioneSalvata. Rows are compared pairwise by
// position, so the same columns in another order count as a difference.
bool ControllaAspettoSalvato(TQueryForm &f, const ChiaveStorico &k)
{
    TabellaParadox &t = stoAsp(f, k);
    if (t.RecordCount() == 0)
        return true;
    t.First();
    for (const RigaAspetto &a : f.TabAspRTmp()) {
        // The history ran out before the window's layout did.
        if (t.Eof())
            return true;
        auto testo = [&](const char *campo) { return t.TestoCampo(t.IndiceCampo(QString::fromLatin1(campo))); };
        if (testo("NCampo") != QString::number(a.NCampo) || t.Testo(QStringLiteral("NomeCampo")) != a.NomeCampo ||
            testo("Dim") != QString::number(a.Dim) || testo("Vis") != QString::number(a.Vis) ||
            testo("Pos") != QString::number(a.Pos) || testo("Raggruppa") != QString::number(a.Raggruppa))
            return true;
        t.Next();
    }
    return false;
}

void SalvaAspettoSuStorico(TQueryForm &f, const ChiaveStorico &k)
{
    TabellaParadox &t = stoAsp(f, k);
    std::vector<std::vector<QVariant>> righe;
    for (const RigaAspetto &a : f.TabAspRTmp())
        righe.push_back({a.NCampo, a.NomeCampo.left(27), a.Dim, a.Vis, a.Pos, a.Raggruppa});
    sostituisci(t, k, righe, CampiStoAsp);
}

// The codes are cleared before reading, so a key without a stored layout leaves them all at 0
// instead of keeping those of the previous query.
void InizializzaRaggruppa(TQueryForm &f, const ChiaveStorico &k)
{
    if (!f.Motore())
        return;
    auto &codici = f.Motore()->CodiciRaggruppa;
    azzeraCodici(codici);
    TabellaParadox &t = stoAsp(f, k);
    for (t.First(); !t.Eof(); t.Next())
        impostaCodice(codici, t.Valore(QStringLiteral("NCampo")).toInt(),
                      t.Valore(QStringLiteral("Raggruppa")).toInt());
}

ChiaveStorico ChiaveCorrente(const TQueryForm &f)
{
    // Above level 0 the window shows a following query, which has a key of its own: with
    // Codice2Successiva at 8 the key is 2000/8, and the opening key is used again at level 0.
    if (f.Stato().LivelloSuccessiva > 0)
        return {FamigliaStorico::Successiva, f.Stato().Codice2Successiva};
    return {f.Stato().Codice1Storico, f.Stato().Codice2Storico};
}

// Returns whether the window may close. Refusing every question still lets it close, with nothing
// stored; a query that fails to run or to validate, or a table error, keeps it open.
bool ChiusuraStorico(TQueryForm &f)
{
    const ChiaveStorico k = ChiaveCorrente(f);
    const TQueryForm::DisegnoSospeso disegno(f);
    f.Griglia().ModificaInterna = true;
    bool prosegui = true;
    try {
        if (ControllaInterrogazioneSalvata(f, k)) {
            const auto &righe = f.Griglia().Righe();
            const bool successiva = std::any_of(righe.rbegin(), righe.rend(), [](const RigaGriglia &r) {
                return r.Mostra == Mostra::Successiva && r.Nome == QuerySuccessivaNome;
            });
            if (successiva) {
                if (MessageDlg(MsgValidazioneSuccessive, TipoMsg::Confirmation, mbOKCancel, &f) == mrOk) {
                    // Validation runs only if the query ran, because && stops at the first false.
                    // The argument tells the engine whether the grid splits into more than one
                    // part.
                    prosegui = f.Motore()->EseguiInterrogazione(PartiGriglia(righe).size() > 1) &&
                               f.Motore()->ValidazioneNuovaRisposta();
                } else if (MessageDlg(MsgSalvataggioSenzaValidazione, TipoMsg::Confirmation, mbOKCancel, &f) == mrOk) {
                    SalvaInterrogazioneSuStorico(f, k);
                }
            } else if (MessageDlg(MsgAggiornareStorico, TipoMsg::Confirmation, mbOKCancel, &f) == mrOk) {
                SalvaInterrogazioneSuStorico(f, k);
            }
        }
    } catch (const ParadoxError &e) {
        // the grid is kept: the window stays so that the user can store it again
        dire(e, f);
        prosegui = false;
    }
    f.Griglia().ModificaInterna = false;
    return prosegui;
}

// Table errors are caught inside each tool and shown to the user, so a ParadoxError does not reach
// the window code that called it.
void InstallaStrumentiStorico()
{
    auto &s = TQueryForm::Strumenti();
    s[IdStrumento::CheckArchiviStorico] = [](TQueryForm &f) {
        try {
            CheckArchiviStorico(f);
        } catch (const ParadoxError &e) {
            dire(e, f);
        }
    };
    s[IdStrumento::SalvaAspetto] = [](TQueryForm &f) {
        try {
            SalvaAspetto(f);
        } catch (const ParadoxError &e) {
            dire(e, f);
        }
    };
    s[IdStrumento::StoricoAspetto] = [](TQueryForm &f) {
        try {
            const ChiaveStorico k = ChiaveCorrente(f);
            // The question is asked only when the layouts differ, and the write follows only on
            // OK.
            if (ControllaAspettoSalvato(f, k) &&
                MessageDlg(MsgAggiornareAspetto, TipoMsg::Confirmation, mbOKCancel, &f) == mrOk)
                SalvaAspettoSuStorico(f, k);
        } catch (const ParadoxError &e) {
            dire(e, f);
        }
    };
    // No catch is needed for table errors here, since ChiusuraStorico handles them and turns them
    // into a refusal to close.
    s[IdStrumento::ChiusuraStorico] = [](TQueryForm &f) { f.Stato().ProseguiChiusura = ChiusuraStorico(f); };
}

} // namespace curavel
