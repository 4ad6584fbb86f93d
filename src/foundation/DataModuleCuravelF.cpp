/*
 * Prepares the data context of a window and answers its start-up checks, lookups and archive
 * connections. Construction copies the company parameters into the in-memory settings, creates the
 * lock transactions and, if the main archive can be reached, connects it and gives those
 * transactions their databases; the outcome is kept in apertura_. The later checks and optional
 * connections take their paths from the same settings, so they depend on that first step.
 * Connections and checks report through Esito values, while a database error in a lookup passes to
 * the caller.
 */
#include "foundation/DataModuleCuravelF.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "foundation/ApriDatabase.h"
#include "foundation/CatalogoImpostazioni.h"
#include "platform/Paradox.h"

namespace curavel {

namespace {

// Company parameters copied into MemTabX at construction, in this order.
const std::pair<const char *, ChiaveContesto> kParametri[] = {
    {"Archivio Curavel", ChiaveContesto::Archivio},
    {"Directory bin", ChiaveContesto::BinDir},
    {"Attiva contabilità", ChiaveContesto::AttivaContabilita},
    {"Attiva gestione radiografie", ChiaveContesto::AttivaRadiografie},
    {"Directory contabilità", ChiaveContesto::ContabDir},
    {"Directory tabelle temporanee", ChiaveContesto::TabTempDir},
    {"Directory archivi vecchio anno", ChiaveContesto::ArchiviVecchioAnno},
    {"Directory di lavoro Curavel", ChiaveContesto::LavoroDir},
    {"Archivio Vintrel Old", ChiaveContesto::ArchivioVintrelOld},
    {"Archivio Quarlo FB", ChiaveContesto::ContabArchivioFB},
    {"Standard Contabilità", ChiaveContesto::StandardContabilita},
};

// An empty path does not count as a folder, nor does a file that has the given name.
bool cartellaEsiste(const QString &c) { return !c.isEmpty() && QFileInfo(c).isDir(); }

// The optional archives: connection, key of their path, name in the texts,
// the setting that enables them and the line of the re-basing message.
struct Opzionale {
    // The stored setting, as against the in-memory copy under chiave: connections use the copy,
    // and a path moved to another drive is written to both.
    Chiave percorso;
    ChiaveContesto chiave; // the path in the in-memory settings
    const char *nome;
    Chiave abilita;
    const char *riga;
};
const Opzionale kOpzionali[] = {
    {Chiave::ArchivioFuji, ChiaveContesto::ArchivioFuji, "archivio Fuji", Chiave::AbilitaFuji, "- Archivio Fuji"},
    {Chiave::ArchivioPrestazConsigliate, ChiaveContesto::ArchivioPrestazConsigliate, "archivio prestazioni consigliate",
     Chiave::AbilitaPrestazConsigliate, "- Archivio prestazioni consigliate"},
    {Chiave::ArchivioAlt, ChiaveContesto::ArchivioAlt, "archivio ditta alternativa", Chiave::AbilitaArchiviAlt,
     "- Archivio ditta alternativa"},
};
// The values are indexes into kOpzionali, so the two must keep the same order.
enum { Fuji = 0, PrestazConsigliate = 1, Alt = 2 };

} // namespace

namespace {
// Raised before set-up starts and lowered by the destructor or by the constructor's catch, so a
// construction that throws leaves the count as it was.
int g_dataModuleVivi = 0;
}
int DataModuleVivi() { return g_dataModuleVivi; }

std::function<std::unique_ptr<AvanzamentoConnessione>(const QString &riga)> &MostraAvanzamentoConnessione()
{
    // A local static is built on the first call, so a maker can be installed through the returned
    // reference even during static initialisation of another source file. It starts empty, and
    // callers must test it before calling it.
    static std::function<std::unique_ptr<AvanzamentoConnessione>(const QString &riga)> mostra;
    return mostra;
}

TDataModuleCuravelF::TDataModuleCuravelF(QObject *owner, TTabXForm **rifTabX) : QObject(owner), RifTabX(rifTabX)
{
    ++g_dataModuleVivi;
    try {
        inizializza();
    } catch (...) {
        // no destructor runs after a throwing constructor
        rilasciaLock();
        --g_dataModuleVivi;
        throw;
    }
}

void TDataModuleCuravelF::inizializza()
{
    TTabXForm *t = TabX();
    const QString utente = QString::number(t->GetNumUser());
    // The parameters go in before anything else because the archive path tested below is read back
    // from them.
    for (const auto &[parametro, nome] : kParametri)
        t->Inserisci("PLX", nome, "", t->CaricaParametro(QString::fromUtf8(parametro)), "", "", "", "", utente);

    // Created even when the archive is out of reach: CheckLock finds them with at(), which throws
    // on a missing table name.
    creaTransazioniLock();

    if (DatabaseRaggiungibile(t->GetV(ChiaveContesto::Archivio))) {
        // A connection already open is kept, and apertura_ then stays at its default, which means
        // no warning.
        if (!t->IBDatabase1()->Connected())
            apertura_ = t->ConnettiDatabase1(ChiaveContesto::Archivio);
        if (t->IBDatabase1()->Connected()) {
            QString alt;
            try {
                alt = Impostazione::Testo(t, Chiave::ArchivioAlt);
            } catch (const IBError &e) {
                // A failed read costs no more than the alternative company's path, which is then
                // stored empty; the main archive stays open.
                qWarning().noquote() << "Archivio della ditta alternativa non letto dalle impostazioni:"
                                     << e.Messaggio();
            }
            t->Inserisci("TBX", ChiaveContesto::ArchivioAlt, "", alt, "", "", "", "", utente);
        }
        preparaTransazioniLock();
        // The codes are set once the archive is reachable, even if connecting to it failed.
        // Whether the connection succeeded is told by apertura_, not by the codes.
        impostaCodici();
    } else {
        apertura_ = Esito::Avviso(ArchivioCuravelNonTrovato(t->GetV(ChiaveContesto::Archivio)));
    }
}

TDataModuleCuravelF::~TDataModuleCuravelF()
{
    --g_dataModuleVivi;
    // Called from the destructor's body, while both maps still exist; members are destroyed after
    // it.
    rilasciaLock();
}

// Ending the lock transactions releases what this window still holds.
void TDataModuleCuravelF::rilasciaLock()
{
    std::vector<TransazionePropria *> proprie;
    for (const auto *mappa : {&transazioniLock_, &transazioniAree_})
        for (const auto &[nome, tr] : *mappa)
            proprie.push_back(tr);
    for (TransazionePropria *tr : proprie)
        if (tr->InTransaction()) {
            // The try is inside the loop so that one transaction failing to end does not keep the
            // rest from being released. Rolling back loses nothing of a row lock, whose update
            // sets a key to itself.
            try {
                // curavel-aree: fine (the module's lock transactions, released without a restart)
                tr->Rollback();
            } catch (const IBError &) {
                // the engine drops a transaction that cannot end, and its locks with it
            }
        }
}

void TDataModuleCuravelF::impostaCodici()
{
    CodiceProgetto = 511;
    // Points at a shared table that the module does not own; before this the pointer is on the
    // all-zero nessunCodice_.
    situazioni_ = &CodiciCuravel;
}

// ---------------------------------------------------------------- checks

namespace {
// The warning of a missing folder with the path looked for and the setting
// that names it: the technician mends one or the other.
Esito cartellaNonTrovata(const char *cartella, const QString &percorso, const char *impostazione)
{
    const QString dove = percorso.trimmed().isEmpty() ? QStringLiteral("Nessuna cartella indicata")
                                                      : QStringLiteral("Percorso cercato: ") + percorso;
    // The three texts go in with a single arg call, so a folder name containing "%1" is not
    // mistaken for a placeholder, as it could be with chained calls.
    return Esito::Avviso(QStringLiteral("Attenzione: la directory %1 non è stata trovata.\r\n%2 (impostazione \"%3\" "
                                        "in Personalizzazioni, pagina Percorsi).\r\nImpossibile procedere")
                             .arg(QLatin1String(cartella), dove, QLatin1String(impostazione)));
}
} // namespace

// Stops at the first missing folder, so when both are missing the warning names bin alone.
Esito TDataModuleCuravelF::VerificaBinDir()
{
    const QString bin = TabX()->GetV(ChiaveContesto::BinDir);
    if (!cartellaEsiste(bin))
        return cartellaNonTrovata("bin", bin, "Directory bin");
    const QString temp = TabX()->GetV(ChiaveContesto::TabTempDir);
    if (!cartellaEsiste(temp))
        return cartellaNonTrovata("tabelle temporanee", temp, "Directory tabelle temporanee");
    return {};
}

// The check applies when the accounting setting is exactly "Si", and the archive part when the
// standard is exactly "FB". A missing folder or archive refuses; a connection that fails does not.
Esito TDataModuleCuravelF::VerificaCollContabilita()
{
    TTabXForm *t = TabX();
    if (t->GetV(ChiaveContesto::AttivaContabilita) != "Si")
        return {};
    // the accounting program names its folder the Windows way
    if (!cartellaEsiste(PercorsoParadox(t->GetV(ChiaveContesto::ContabDir))))
        return Esito::Avviso("Attenzione: la directory contabilità non è stata trovata.\r\nImpossibile procedere");
    if (t->GetV(ChiaveContesto::StandardContabilita) != "FB")
        return {};
    if (DatabaseRaggiungibile(t->GetV(ChiaveContesto::ContabArchivioFB))) {
        // Closed first so that the connection is made afresh on the path now in the settings.
        t->IBDatabase5()->Close();
        // a connection that fails is told, and the window opens all the same
        const Esito connessione = t->ConnettiDatabase5(ChiaveContesto::ContabArchivioFB);
        return {true, connessione.Messaggio()};
    }
    return Esito::Avviso("Attenzione: l'archivio Quarlo FB non è stato trovato.\r\nImpossibile procedere");
}

// ---------------------------------------------------------------- colours, files, decoders

int TDataModuleCuravelF::OttieniColore(const QString &codice)
{
    // curavel-aree: contesto (a colour looked up for painting, in the snapshot the window already reads)
    IBQuery q(nullptr, TabX()->IBDatabase1(), TabX()->IBTransaction1());
    // curavel-aree: contesto (a colour looked up for painting, in the snapshot the window already reads)
    TabX()->IBTransaction1()->Assicura();
    // The cast widens the parameter: a code longer than the column matches no row instead of
    // failing as a truncation.
    q.SQL = {"SELECT COLORE FROM COLORI WHERE CODICE=CAST(:CODICE AS VARCHAR(255))"};
    q.SetParam("CODICE", codice);
    q.Open();
    // An unknown code and a NULL colour both give 0, so the caller cannot tell them from a stored
    // 0.
    if (q.Eof() || q.Fields(0).IsNull())
        return 0;
    return q.Fields(0).AsInteger();
}

void TDataModuleCuravelF::PuliziaFileTemporaneiStampa(const QString &nomeFile)
{
    const QFileInfo fi(nomeFile);
    // completeBaseName drops just the last extension: "C:/tmp/fattura.v2.lst" gives
    // "C:/tmp/fattura.v2", and the files removed are "fattura.v2.lsv", "fattura.v2.lsp" and so on.
    // A companion that does not exist is passed over, since the result of remove is not looked at.
    const QString base = fi.path() + "/" + fi.completeBaseName();
    for (const char *ext : {".lsv", ".lsp", ".~lst", ".lbv", ".lbp", ".~lbl"})
        QFile::remove(base + ext);
}

bool TDataModuleCuravelF::DecodificaPercorsoBase(const QString &id, QString &percorso, IBTransaction *tr)
{
    // The user's own path wins over the base one. The user test must stay in the ON clause: moved
    // to WHERE it would drop the base row for users without a path of their own.
    const QStringList sql{"SELECT COALESCE(B.PERCORSO,A.PERCORSO) AS PERCORSO_DIR FROM PERCORSIBASE A",
                          "LEFT JOIN PERCORSIUTENTI B ON (B.IDUTENTE=:UTENTE) AND (A.ID=B.IDPERCORSO)",
                          "WHERE A.ID=:ID"};
    // Shared by both ways of reading; without a row the path is emptied and the answer is false.
    auto leggi = [&](IBQuery &q) {
        percorso = q.Eof() ? QString() : q.Fields(0).AsString();
        return !q.Eof();
    };
    if (tr) {
        IBQuery q(nullptr, TabX()->IBDatabase1(), tr);
        q.SQL = sql;
        q.SetParam("UTENTE", TabX()->GetNumUser());
        q.SetParam("ID", id);
        q.Open();
        return leggi(q);
    }
    // The query belongs to l, so the result must be read while l is alive, as it is within this
    // return.
    LetturaIsolata l(TabX()->IBDatabase1());
    return leggi(l.Apri(sql, {{"UTENTE", TabX()->GetNumUser()}, {"ID", id}}));
}

bool TDataModuleCuravelF::DecodificaGrPrest(const QString &codice, QString &descrizione)
{
    LetturaIsolata l(TabX()->IBDatabase1());
    IBQuery &q = l.Apri({"SELECT DESCRIZIONEGRUPPO FROM GRPREST WHERE CODICEGRUPPO=CAST(:CODICE AS VARCHAR(255))"},
                        {{"CODICE", codice}});
    // The description is emptied for an unknown group so that the caller does not go on with an
    // earlier one.
    if (q.Eof()) {
        descrizione.clear();
        return false;
    }
    descrizione = q.Fields(0).AsString();
    return true;
}

// ---------------------------------------------------------------- optional archives

Esito TDataModuleCuravelF::ConnettiArchiviFuji() { return connettiOpzionale(Fuji); }
Esito TDataModuleCuravelF::ConnettiArchiviPrestazConsigliate() { return connettiOpzionale(PrestazConsigliate); }
Esito TDataModuleCuravelF::ConnettiArchivioAlt() { return connettiOpzionale(Alt); }

namespace {
// The numbering must match connettiDa: Fuji is on database 4, recommended services on 3,
// alternative company on 2. Database 3 also serves the PrestCons row lock.
IBDatabase *connessione(TTabXForm *t, int quale)
{
    return quale == Fuji ? t->IBDatabase4() : quale == PrestazConsigliate ? t->IBDatabase3() : t->IBDatabase2();
}

Esito connettiDa(TTabXForm *t, int quale)
{
    IBDatabase *db = connessione(t, quale);
    // The old connection goes first, and the new one takes its path from the in-memory setting, so
    // a retry on another drive must call SetV beforehand.
    db->Close();
    const ChiaveContesto chiave = kOpzionali[quale].chiave;
    return quale == Fuji                 ? t->ConnettiDatabase4(chiave)
           : quale == PrestazConsigliate ? t->ConnettiDatabase3(chiave)
                                         : t->ConnettiDatabase2(chiave);
}

// The path with its drive letter (its first character) replaced.
QString conLettera(const QString &percorso, const QString &lettera)
{
    if (percorso.isEmpty())
        return percorso;
    // "D:\Dati\A.FDB" with letter "E" or "E:" becomes "E:\Dati\A.FDB". An empty letter would leave
    // ":\Dati\A.FDB", so callers check for that.
    return lettera.left(1) + percorso.mid(1);
}
} // namespace

// Tries the path in memory, then the stored path on the first and second alternative drives, and
// stops at the first success. Failure is not a refusal here: the reasons come back as a message in
// a positive Esito, so the truth of the result does not tell whether the archive is connected.
Esito TDataModuleCuravelF::connettiOpzionale(int quale)
{
    TTabXForm *t = TabX();
    const Opzionale &o = kOpzionali[quale];
    const QString primo = QStringLiteral("Connessione all'") + o.nome;
    // Held until the function returns, so the progress display lasts through the tries.
    std::unique_ptr<AvanzamentoConnessione> avanzamento;
    if (MostraAvanzamentoConnessione())
        avanzamento = MostraAvanzamentoConnessione()(primo);
    auto tentativo = [&](const QString &riga) {
        if (avanzamento)
            avanzamento->Tentativo(riga);
    };

    // the tries that fail are told together once none is left, and the window goes on
    QStringList falliti;
    // Makes one try and keeps its reason if it fails with a text; both later tries reuse it after
    // changing the path.
    auto riuscito = [&] {
        const Esito e = connettiDa(t, quale);
        if (!e && !e.Testo().isEmpty())
            falliti << e.Testo();
        return static_cast<bool>(e);
    };
    auto nessuno = [&]() -> Esito {
        if (falliti.isEmpty())
            return {};
        return {true, Segnalazione{falliti.join(QStringLiteral("\r\n\r\n")), Segnalazione::Genere::Errore}};
    };
    if (riuscito())
        return {};
    QString lettera1, lettera2;
    try {
        // The alternative letters are read after the first try has failed, so a normal connection
        // does not need them.
        lettera1 = Impostazione::Testo(t, Chiave::UnitaDiscoAlt1);
        lettera2 = Impostazione::Testo(t, Chiave::UnitaDiscoAlt2);
    } catch (const IBError &e) {
        falliti << QStringLiteral("Impossibile leggere le unità disco alternative: nessun altro tentativo di "
                                  "connessione all'") +
                       QLatin1String(o.nome) + QStringLiteral(".\r\n") + e.Messaggio();
        return nessuno();
    }
    if (lettera1.isEmpty() && lettera2.isEmpty())
        return nessuno();
    // Both retries start from the stored path, not from the in-memory one the second try
    // overwrites. With "D:\F\A.FDB" stored and letters E and F, they use "E:\F\A.FDB" and then
    // "F:\F\A.FDB".
    const QString memorizzato = Impostazione::Testo(t, o.percorso);
    // An empty letter would drop the path's first character: that try is skipped.
    if (!lettera1.isEmpty()) {
        tentativo(QStringLiteral("2° tentativo di connessione all'") + o.nome);
        t->SetV(o.chiave, conLettera(memorizzato, lettera1));
        if (riuscito())
            return reimpostaPercorsi(quale, lettera1);
    }
    if (!lettera2.isEmpty()) {
        tentativo(QStringLiteral("3° tentativo di connessione all'") + o.nome);
        t->SetV(o.chiave, conLettera(memorizzato, lettera2));
        if (riuscito())
            return reimpostaPercorsi(quale, lettera2);
    }
    return nessuno();
}

Esito TDataModuleCuravelF::reimpostaPercorsi(int quale, const QString &lettera)
{
    TTabXForm *t = TabX();
    // Expects the in-memory path to be the one that has just connected, and makes it the stored
    // one for later sessions.
    Impostazione::Scrivi(t, kOpzionali[quale].percorso, t->GetV(kOpzionali[quale].chiave));
    QString messaggio =
        QStringLiteral("Reimpostazione dei seguenti percorsi sulla base della prima unità disco alternativa:");
    messaggio += QStringLiteral("\r") + kOpzionali[quale].riga;
    // the others, in the order of the message: recommended services, alternative company, Fuji
    for (int altro : {PrestazConsigliate, Alt, Fuji}) {
        // Archives that are not enabled keep their path, even when it is on the old drive.
        if (altro == quale || !Impostazione::Attiva(t, kOpzionali[altro].abilita))
            continue;
        const QString p = Impostazione::Testo(t, kOpzionali[altro].percorso);
        // With letter E, "D:\Alt\B.FDB" is moved to "E:\Alt\B.FDB" and listed, while a path
        // already beginning with E stays out of the message. The move is made without trying a
        // connection.
        if (p.isEmpty() || p.startsWith(lettera.left(1)))
            continue;
        const QString nuovo = conLettera(p, lettera);
        Impostazione::Scrivi(t, kOpzionali[altro].percorso, nuovo);
        // The in-memory copy changes too, because the first try of that archive's own connection
        // reads it from there.
        t->SetV(kOpzionali[altro].chiave, nuovo);
        messaggio += QStringLiteral("\r") + kOpzionali[altro].riga;
    }
    return {true, Segnalazione{messaggio, Segnalazione::Genere::Informazione}};
}

} // namespace curavel
