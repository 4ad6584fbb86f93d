/*
 * Keeps one working context: five archive databases and the users database, each with its own
 * transaction, and on top of them the current user, the TABX settings, the secrets and the company
 * parameters. The mode decides where user data comes from: 0 the users database, 1 INI files,
 * while 3 leaves the users database unopened. SetUserPerNum has to run before per-user reads and
 * writes, which are keyed by the number, name and company it stores. Writes on the context's
 * transactions run under a guard and last only once it is confirmed; secrets use separate
 * transactions instead.
 */
#include "foundation/TabXForm.h"

#include "foundation/Utilita.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <optional>

#include "foundation/ApriDatabase.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/IndiciArchivio.h"
#include "foundation/OperazioniUtenti.h"
#include "foundation/RigheTabX.h"
#include "foundation/SegretiArchivio.h"
#include "foundation/TabelleModificabili.h"
#include "platform/IniFile.h"
#include "platform/UtenteDatabase.h"
#include "platform/ValoriRiservati.h"

namespace curavel {

namespace {

// The users database could not take TABSCRIPT: one of another user (brought
// from a single machine) says whose it is and what to do.
Esito erroreTabScript(IBDatabase *db)
{
    const QString altrui = ArchivioDiAltroUtente(db);
    return Esito::Errore(altrui.isEmpty()
                             ? QStringLiteral("Errore interno di CREATE: impossibile creare la tabella TABSCRIPT")
                             : altrui);
}

} // namespace

QString TTabXForm::PasswordPredefinita() { return PasswordServerPredefinita(); }

namespace {
// Contexts built and not yet destroyed. It is a plain int without a lock, so contexts must be made
// and destroyed on one thread.
int g_contestiVivi = 0;
}
int ContestiVivi() { return g_contestiVivi; }

// Builds the database and transaction pairs, then opens the users database and adds TABSCRIPT if
// it is missing. A failure there does not stop the construction: it is kept in apertura_, and the
// methods that need the users database test the connection or fail later.
TTabXForm::TTabXForm(QObject *owner, int modalita) : QObject(owner), modalita_(modalita)
{
    ++g_contestiVivi;
    cartellaHost_ = CartellaProgramma();
    // Each pair is made with this context as owner, and the transaction becomes the database's
    // default one.
    auto coppia = [this](IBDatabase *&db, TransazionePropria *&tr) {
        db = new IBDatabase(this);
        tr = new TransazionePropria(this, db);
        db->SetDefaultTransaction(tr);
    };
    coppia(ibDatabase1_, ibTransaction1_);
    coppia(ibDatabase2_, ibTransaction2_);
    coppia(ibDatabase3_, ibTransaction3_);
    coppia(ibDatabase4_, ibTransaction4_);
    coppia(ibDatabase5_, ibTransaction5_);
    coppia(ibDatabaseUser_, transazioneUser_);
    // Concurrency gives a snapshot: reads on this transaction show the archive as it was when the
    // transaction started. NoWait makes a locked row fail at once instead of holding up the
    // window.
    ibTransaction1_->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    queryPlimbar_ = new IBQuery(this, ibDatabaseUser_, transazioneUser_);

    if (modalita_ != 3) {
        // The folder has to exist before the users database in it can be opened or made.
        QDir().mkpath(cartellaHost_ + "user");
        if (const Esito utenti = ApriDatabaseUtenti(ibDatabaseUser_, cartellaHost_); !utenti) {
            apertura_ = Esito::Errore(QStringLiteral("Errore inizializzazione database utenti") +
                                      (utenti.Testo().isEmpty() ? QString() : ":\r\n" + utenti.Testo()));
        } else {
            try {
                transazioneUser_->Assicura();
                if (!TabScriptPresente(*queryPlimbar_)) {
                    try {
                        // The new table is usable by later statements only after a commit, so this
                        // guard closes the transaction instead of keeping it open as the default
                        // guard does.
                        GuardiaScrittura g(transazioneUser_, GuardiaScrittura::Fine::Chiudendo);
                        CreaTabScript(*queryPlimbar_);
                        g.Conferma();
                    } catch (const IBError &) {
                        // The failed CREATE leaves the transaction unfit for the reads that
                        // follow, so it is started again. Should the restart throw too, the outer
                        // catch sets the same kind of error.
                        RiavviaTransazione(transazioneUser_);
                        apertura_ = erroreTabScript(ibDatabaseUser_);
                    }
                }
            } catch (const IBError &) {
                apertura_ = erroreTabScript(ibDatabaseUser_);
            }
        }
    }
}

TTabXForm::~TTabXForm()
{
    --g_contestiVivi;
    // Queries first, then the attachments, so nothing outlives its connection.
    delete queryPlimbar_;
    queryPlimbar_ = nullptr;
    for (IBQuery *&q : letturaTabX_) {
        delete q;
        q = nullptr;
    }
    // The database objects are owned by the context, so they are closed here and not deleted.
    for (IBDatabase *db : {ibDatabase1_, ibDatabase2_, ibDatabase3_, ibDatabase4_, ibDatabase5_, ibDatabaseUser_})
        db->Close();
}

// ---------------------------------------------------------------- users

void TTabXForm::SetUserPerNum(int numero)
{
    // The order matters: the name is looked up by number and the password by that name, and in
    // mode 1 the INI path is built from both number and name. In modes other than 0 and 1 ditta_
    // keeps its earlier value.
    numUser_ = numero;
    nomeUser_ = LeggiNomeUser(numero);
    pwdUser_ = LeggiPasswordUser(nomeUser_);
    if (modalita_ == 1) {
        IniFile ini(FileIniUtente());
        ditta_ = ini.ReadString("STATUS MACCHINA", "UltimaDitta");
    } else if (modalita_ == 0) {
        // the name just read, in the same snapshot: no second read of it
        ditta_ = LeggiDittaUser(nomeUser_);
        // Comes last, when user and company are both set.
        CaricaPlimbar();
    }
}

void TTabXForm::SetUserPerNome(const QString &nome) { SetUserPerNum(LeggiCodiceUser(nome)); }

void TTabXForm::CaricaUser(QStringList &lista)
{
    // Mode 0 replaces the list with the names from the database, mode 1 with the section names of
    // the INI file. With the users database closed, or in another mode, the caller's list is left
    // as it was.
    if (modalita_ == 0) {
        if (!ibDatabaseUser_->Connected())
            return;
        transazioneUser_->Assicura();
        lista = NomiUtentiPerCodice(*queryPlimbar_);
    } else if (modalita_ == 1) {
        lista.clear();
        IniFile ini(cartellaHost_ + "NOMIDIT/UTENTI.INI");
        lista = ini.ReadSections();
    }
}

bool TTabXForm::VerificaPasswordUser(const QString &nome, const QString &password)
{
    if (modalita_ != 0)
        return true;
    if (!ibDatabaseUser_->Connected())
        return false;
    transazioneUser_->Assicura();
    const std::optional<QString> memorizzata = PasswordUtente(*queryPlimbar_, nome);
    return memorizzata && (memorizzata->isEmpty() || *memorizzata == password);
}

QString TTabXForm::LeggiPasswordUser(const QString &nome)
{
    if (modalita_ != 0)
        return {};
    return DatoUtentePerNome(*queryPlimbar_, DatoUtente::Password, nome).toString();
}

int TTabXForm::LeggiCodiceUser(const QString &nome)
{
    if (modalita_ != 0)
        return 0;
    return DatoUtentePerNome(*queryPlimbar_, DatoUtente::Codice, nome).toInt();
}

QString TTabXForm::LeggiDittaUser(const QString &nome)
{
    if (modalita_ != 0 || !ibDatabaseUser_->Connected())
        return {};
    // Started again so that a company saved from another workstation since the last read is seen.
    RiavviaTransazione(transazioneUser_);
    return DatoUtentePerNome(*queryPlimbar_, DatoUtente::Ditta, nome).toString();
}

QString TTabXForm::LeggiNomeUser(int numero)
{
    if (modalita_ == 0)
        return DatoUtentePerCodice(*queryPlimbar_, DatoUtente::Nome, numero).toString();
    if (modalita_ == 1) {
        QStringList nomi;
        CaricaUser(nomi);
        QString trovato;
        const QString n = QString::number(numero);
        for (const QString &s : nomi)
            if (s.contains(n))
                trovato = s.mid(2);
        return trovato;
    }
    return {};
}

QString TTabXForm::DecodificaNomeUser(int numero)
{
    if (!ibDatabaseUser_->Connected())
        return {};
    // A query of its own, so a result still open on the shared queryPlimbar_ is not disturbed. The
    // mode is not looked at here: an open users database is enough.
    IBQuery q(nullptr, ibDatabaseUser_, transazioneUser_);
    return DatoUtentePerCodice(q, DatoUtente::Nome, numero).toString();
}

int TTabXForm::ProfiloSicurezzaUtente()
{
    if (!ibDatabaseUser_->Connected())
        return 0;
    // A restart before the read lets a profile changed elsewhere take effect without reopening the
    // program. Profile 0 is the answer while the users database is closed.
    RiavviaTransazione(transazioneUser_);
    return DatoUtentePerCodice(*queryPlimbar_, DatoUtente::ProfiloSicurezza, numUser_).toInt();
}

// ---------------------------------------------------------------- connections

Esito TTabXForm::connetti(IBDatabase *db, const QString &percorso)
{
    int sep = std::max(percorso.lastIndexOf('/'), percorso.lastIndexOf('\\'));
    const QString cartella = sep >= 0 ? percorso.left(sep + 1) : QString();
    const QString file = sep >= 0 ? percorso.mid(sep + 1) : percorso;
    if (const Esito apertura = ApriArchivio(db, cartella, file, QString(), QString(), nullptr); !apertura)
        return Esito::Errore(QStringLiteral("Errore apertura archivio") +
                             (apertura.Testo().isEmpty() ? QString() : ":\r\n" + apertura.Testo()));
    // one still another user's (brought from a single machine): every window would fail on its tables
    if (const QString altrui = ArchivioDiAltroUtente(db); !altrui.isEmpty()) {
        // Closed again so that a refused archive does not look connected to code that tests
        // Connected.
        db->Close();
        return Esito::Errore(altrui);
    }
    return {};
}

Esito TTabXForm::ConnettiDatabase0(const QString &percorso) { return connettiArchivio(percorso); }
Esito TTabXForm::ConnettiDatabase1(ChiaveContesto nome) { return connettiArchivio(GetV(nome)); }

Esito TTabXForm::connettiArchivio(const QString &percorso)
{
    // The main archive gets more work than the other four, and only after it has opened. The
    // result is that of the opening alone: secrets that cannot move or indexes that cannot be
    // built do not turn it into a failure.
    Esito esito = connetti(ibDatabase1_, percorso);
    if (esito) {
        RicordaArchivioInstallazione(cartellaHost_, percorso);
        SpostaSegretiInChiaro();
        try {
            // a build told on screen, the wait for another workstation's too
            AssicuraIndiciArchivio(ibDatabase1_, AvanzamentoIndiciAVideo());
        } catch (const IBError &) {
            // the catalogue unreadable now: the next opening looks again
        }
    }
    return esito;
}
Esito TTabXForm::ConnettiDatabase2(ChiaveContesto nome) { return connetti(ibDatabase2_, GetV(nome)); }
Esito TTabXForm::ConnettiDatabase3(ChiaveContesto nome) { return connetti(ibDatabase3_, GetV(nome)); }
Esito TTabXForm::ConnettiDatabase4(ChiaveContesto nome) { return connetti(ibDatabase4_, GetV(nome)); }
Esito TTabXForm::ConnettiDatabase5(ChiaveContesto nome) { return connetti(ibDatabase5_, GetV(nome)); }

// ---------------------------------------------------------------- window log

Esito TTabXForm::ScritturaHandleDiApertura(int finestra, qint64 handle)
{
    // Built before the try so that both failures share it: window 12 gives "Registro delle
    // finestre: finestra 12 non registrata: " followed by the reason.
    const QString fallita = QStringLiteral("Registro delle finestre: finestra %1 non registrata: ").arg(finestra);
    try {
        if (!ibDatabaseUser_->Connected())
            return Esito::Errore(fallita + QStringLiteral("archivio utenti non collegato"));
        RiavviaTransazione(transazioneUser_);
        // on a failure the rollback finds nothing but the failed update: the transaction was just started
        GuardiaScrittura g(transazioneUser_);
        ScriviHandleFinestra(*queryPlimbar_, finestra, handle);
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        return Esito::Errore(fallita + e.Messaggio());
    }
}

// ---------------------------------------------------------------- script rows

void TTabXForm::IniScriptForm(const QString &progetto, const QString &scriptForm, const QString &contesto,
                              const QString &utente, const QString &script, const QString &forza)
{
    if (!ibDatabaseUser_->Connected())
        return;
    // The query is local and ends with the call. Only the exact text 1 in forza counts as true.
    // There is no catch here, so an IBError reaches the caller after the unconfirmed guard has
    // undone the write.
    IBQuery q(nullptr, ibDatabaseUser_, transazioneUser_);
    // a row left as it was commits nothing
    GuardiaScrittura g(transazioneUser_);
    ScriviScriptForm(q, {progetto, scriptForm, contesto, utente}, script, forza == "1");
    g.Conferma();
}

void TTabXForm::AvviaFunzXDll(const QString &libreria, const QString &funzione, int valore)
{
    // Only libraries of the program's own folder are loaded.
    const QString percorso = QFileInfo(libreria).isAbsolute() ? libreria : cartellaHost_ + libreria;
    auto *lib = new QLibrary(percorso, this);
    if (!lib->load())
        return;
    using Funz = void (*)(int);
    // The cast cannot be checked: the library must export the function under its plain C name,
    // taking one int and returning nothing. A name that is not found is skipped without a message.
    if (auto f = reinterpret_cast<Funz>(lib->resolve(funzione.toUtf8().constData())))
        f(valore);
}

// ---------------------------------------------------------------- TABX key/value rows

IBQuery &TTabXForm::letturaTabX(bool memo, bool perUtente)
{
    // One slot for each pair of flags, so a slot always serves the same statement and can keep it
    // prepared: memo adds 1 and perUtente 2, and a memo read for one user uses slot 3. The query
    // is made at the first use of its slot.
    IBQuery *&q = letturaTabX_[(memo ? 1 : 0) + (perUtente ? 2 : 0)];
    if (!q)
        q = new IBQuery(this, ibDatabase1_, ibTransaction1_);
    return *q;
}

IBQuery &TTabXForm::scritturaTabX(bool memo, bool perUtente, bool nuova)
{
    // Same scheme as the reads with a third flag, since insert and update are different
    // statements: inserting a memo for one user is 1+2+4, slot 7.
    IBQuery *&q = scritturaTabX_[(memo ? 1 : 0) + (perUtente ? 2 : 0) + (nuova ? 4 : 0)];
    if (!q)
        q = new IBQuery(this, ibDatabase1_, ibTransaction1_);
    return *q;
}

// One key written in the context's transaction; throws on failure. The
// statements stay prepared: a window saves many settings one by one. The
// caller's guard ends the write.
void TTabXForm::scriviTabXInTransazione(ColonnaTabX colonna, const QString &nome, const QString &valore, bool perUtente)
{
    // The row is looked for in the same transaction that writes it, so a key added earlier in the
    // same batch is found and updated, not inserted twice.
    const bool memo = colonna == ColonnaTabX::Memo;
    const bool nuova =
        !ValoreTabXPresente(letturaTabX(memo, perUtente), ibTransaction1_, colonna, nome, perUtente, numUser_);
    // What is stored is the text returned by ApostrofoInAcuto, not the raw value.
    const QString testo = ApostrofoInAcuto(valore);
    IBQuery &q = scritturaTabX(memo, perUtente, nuova);
    if (nuova)
        InserisciValoreTabX(q, colonna, nome, testo, perUtente, numUser_);
    else
        AggiornaValoreTabX(q, colonna, nome, testo, perUtente, numUser_);
}

bool TTabXForm::scriviTabX(ColonnaTabX colonna, const QString &nome, const QString &valore, bool perUtente)
{
    // The caller learns only that the write failed: the database message is dropped, and leaving
    // the block without Conferma undoes the write.
    try {
        // retaining: the window's lists on the transaction stay open
        GuardiaScrittura g(ibTransaction1_);
        scriviTabXInTransazione(colonna, nome, valore, perUtente);
        g.Conferma();
        return true;
    } catch (const IBError &) {
        return false;
    }
}

QString TTabXForm::ValoreTabX(const QString &nome, bool perUtente)
{
    return LeggiValoreTabX(letturaTabX(false, perUtente), ibTransaction1_, ColonnaTabX::Testo, nome, perUtente,
                           numUser_);
}

TransazionePropria *TTabXForm::propria(const IBTransaction *tr) const
{
    // Finds the context's transaction by comparing pointers, without a cast, so a null or one
    // belonging to someone else gives null.
    for (TransazionePropria *t :
         {ibTransaction1_, ibTransaction2_, ibTransaction3_, ibTransaction4_, ibTransaction5_, transazioneUser_})
        if (t == tr)
            return t;
    return nullptr;
}

IBQuery &TTabXForm::IstruzioneTenuta(const QString &nome, IBDatabase *db, IBTransaction *tr)
{
    // db and tr count only the first time a name is asked for; later calls get the same query with
    // its first binding. A name must therefore stand for one statement on one database and
    // transaction. The context owns the query, and callers must not delete it.
    IBQuery *&q = tenute_[nome];
    if (!q)
        q = new IBQuery(this, db, tr);
    return *q;
}

std::vector<std::pair<QString, QString>> TTabXForm::ValoriTabXConPrefisso(const QString &prefisso)
{
    IBQuery &q = IstruzioneTenuta(QStringLiteral("TABX per prefisso"), ibDatabase1_, ibTransaction1_);
    return LeggiValoriTabXConPrefisso(q, ibTransaction1_, numUser_, prefisso);
}

std::vector<std::pair<QString, QString>> TTabXForm::ElencoUtenti()
{
    if (!ibDatabaseUser_->Connected())
        return {};
    // This held query is separate from queryPlimbar_, so listing the users does not replace the
    // statement other reads leave there.
    IBQuery &q = IstruzioneTenuta(QStringLiteral("UTENTI"), ibDatabaseUser_, transazioneUser_);
    transazioneUser_->Assicura();
    return UtentiPerNome(q);
}

bool TTabXForm::SettaValoreTabX(const QString &nome, const QString &testo, bool perUtente)
{
    return scriviTabX(ColonnaTabX::Testo, nome, testo, perUtente);
}

bool TTabXForm::SettaValoriTabX(const std::vector<std::pair<QString, QString>> &valori, bool perUtente,
                                QString *fallito)
{
    // One guard covers the whole list, so the values are saved together or not at all. It is made
    // at the first value: an empty list starts no write and succeeds.
    std::optional<GuardiaScrittura> g;
    for (const auto &[nome, testo] : valori) {
        try {
            if (!g)
                g.emplace(ibTransaction1_);
            scriviTabXInTransazione(ColonnaTabX::Testo, nome, testo, perUtente);
        } catch (const IBError &) {
            // Returning here destroys the unconfirmed guard. If the second of three values fails,
            // the first is undone, the third is not tried, and fallito receives the second name.
            if (fallito)
                *fallito = nome;
            return false;
        }
    }
    try {
        if (g)
            g->Conferma();
        return true;
    } catch (const IBError &) {
        // A failed commit belongs to no single value, so the last name stands in for the list.
        if (fallito)
            *fallito = valori.empty() ? QString() : valori.back().first;
        return false;
    }
}

QString TTabXForm::ValoreMTabX(const QString &nome, bool perUtente)
{
    return LeggiValoreTabX(letturaTabX(true, perUtente), ibTransaction1_, ColonnaTabX::Memo, nome, perUtente, numUser_);
}

bool TTabXForm::SettaValoreMTabX(const QString &nome, const QString &memo, bool perUtente)
{
    return scriviTabX(ColonnaTabX::Memo, nome, memo, perUtente);
}

// ---------------------------------------------------------------- secrets

void TTabXForm::assicuraTabellaSegreti()
{
    // The flag is set only after the table is known to exist. If the check throws, it stays false
    // and the next call tries again; after a success the context does not ask the database again.
    if (tabellaSegreti_)
        return;
    AssicuraTabellaSegreti(ibDatabaseUser_);
    tabellaSegreti_ = true;
}

QString TTabXForm::ValoreSegreto(const QString &nome)
{
    if (!ibDatabaseUser_->Connected())
        return {};
    // The clear copy is looked for first because it decides the next step: an identity is created
    // only when there is something to move. Without an identity no value can have been kept under
    // it, so the answer is empty. An IBError from these reads goes to the caller.
    const std::optional<QString> chiaro = CopiaSegretoInChiaro(ibDatabase1_, nome);
    const QString archivio = LeggiIdentitaArchivio(ibDatabase1_, chiaro.has_value());
    if (archivio.isEmpty())
        return {};
    assicuraTabellaSegreti();
    const std::optional<QString> valore = SegretoConservato(ibDatabaseUser_, archivio, nome);
    if (!chiaro)
        return valore.value_or(QString());
    // the copy of an older version: kept here (unless a value already is) and removed there
    if (!valore) {
        SettaValoreSegreto(nome, *chiaro); // on failure the clear copy stays until it can move
        return *chiaro;
    }
    // Both exist, for instance because an earlier removal met a lock: the kept value wins and the
    // clear copy goes.
    RimuoviCopieSegretoInChiaro(ibDatabase1_, nome);
    return *valore;
}

void TTabXForm::SpostaSegretiInChiaro()
{
    if (!ibDatabase1_->Connected() || !ibDatabaseUser_->Connected())
        return;
    QStringList nomi;
    // The names come from the catalogue's scope, so a setting newly declared Riservata is moved
    // without changes here.
    for (const DescrittoreImpostazione &d : Impostazione::Catalogo())
        if (d.ambito == AmbitoImpostazione::Riservata)
            nomi << QString::fromLatin1(d.nome);
    // The try surrounds the whole loop: an IBError on one name also leaves the names after it for
    // a later opening.
    try {
        const QStringList presenti = SegretiInChiaroPresenti(ibDatabase1_, nomi);
        // the read moves a clear copy, or drops it beside a value already kept
        for (const QString &nome : presenti)
            ValoreSegreto(nome);
    } catch (const IBError &) {
        // an archive without TABX, or a lock: the copies wait for a later opening
    }
}

bool TTabXForm::SettaValoreSegreto(const QString &nome, const QString &testo)
{
    if (!ibDatabaseUser_->Connected())
        return false;
    const QString valore = ApostrofoInAcuto(testo);
    // a failed statement never shows it
    const ValoreRiservato guardia(testo), guardiaAcuto(valore);
    try {
        // Storing needs an identity to file the value under, so here one is created when missing.
        const QString archivio = LeggiIdentitaArchivio(ibDatabase1_, true);
        assicuraTabellaSegreti();
        ConservaSegreto(ibDatabaseUser_, archivio, nome, valore);
    } catch (const IBError &) {
        return false;
    }
    // Removed only now that ConservaSegreto has committed the value in the users database. A stop
    // between the two steps leaves both, and the next ValoreSegreto drops the clear one. A copy
    // that cannot be removed does not change the result.
    RimuoviCopieSegretoInChiaro(ibDatabase1_, nome);
    return true;
}

// ---------------------------------------------------------------- TABX rows of kind TBX

bool TTabXForm::VerificaEsistenzaInTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome)
{
    // A key with an empty part is answered without asking the database. The user's number
    // completes the key, so the same name can exist once for each user.
    if (codProgetto.isEmpty() || codSituazione.isEmpty() || nome.isEmpty())
        return false;
    return RigaTBXPresente(ibDatabase1_, ibTransaction1_, {codProgetto, codSituazione, nome, numUser_});
}

Esito TTabXForm::AggiungiParametroInTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome,
                                         const QString &numero, const QString &testo, const QString &data,
                                         const QString &memo, const QString &livello1, const QString &livello2)
{
    if (codProgetto.isEmpty() || codSituazione.isEmpty() || nome.isEmpty())
        return false;
    // A row already there counts as success and keeps its values; changing them is the work of
    // ScriviParametroInTabX.
    if (VerificaEsistenzaInTabX(codProgetto, codSituazione, nome))
        return true;
    try {
        GuardiaScrittura g(ibTransaction1_);
        InserisciRigaTBX(ibDatabase1_, ibTransaction1_, {codProgetto, codSituazione, nome, numUser_},
                         {numero, ApostrofoInAcuto(testo), data, ApostrofoInAcuto(memo), livello1, livello2});
        g.Conferma();
        return true;
    } catch (const IBError &) {
        return Esito::Errore("Errore interno di INSERT: impossibile aggiungere il parametro " + nome);
    }
}

Esito TTabXForm::ScriviParametroInTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome,
                                       const QString &numero, const QString &testo, const QString &data,
                                       const QString &memo)
{
    // Updates only, and a missing row is refused without a message. The same check turns away a
    // key with an empty part, so none is repeated here.
    if (!VerificaEsistenzaInTabX(codProgetto, codSituazione, nome))
        return false;
    try {
        GuardiaScrittura g(ibTransaction1_);
        AggiornaRigaTBX(ibDatabase1_, ibTransaction1_, {codProgetto, codSituazione, nome, numUser_},
                        {numero, ApostrofoInAcuto(testo), data, ApostrofoInAcuto(memo), {}, {}});
        g.Conferma();
        return true;
    } catch (const IBError &) {
        return Esito::Errore("Errore interno di UPDATE: impossibile settare il parametro " + nome);
    }
}

bool TTabXForm::CaricaParametroDaTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome,
                                      const QString &, const QString &, const QString &, const QString &,
                                      const QString &, const QString &)
{
    if (codProgetto.isEmpty() || codSituazione.isEmpty() || nome.isEmpty())
        return false;
    // Only the three key texts and the current user are used; the unnamed parameters are ignored.
    const auto riga = TestoEMemoTBX(ibDatabase1_, ibTransaction1_, {codProgetto, codSituazione, nome, numUser_});
    if (!riga)
        return false;
    // The memo is stored only after the text has been accepted, so a refusal leaves the memory's
    // memo as it was.
    if (!memTabX_.SetV(nome, riga->first))
        return false;
    memTabX_.SetM(nome, riga->second);
    return true;
}

void TTabXForm::AggiornaParametriTabX()
{
    // Brings the user's rows into memory. Names found in memory but not among these rows are left
    // alone.
    for (const RigaTBX &riga : RigheTBXUtente(ibDatabase1_, ibTransaction1_, numUser_)) {
        if (MemTabX::Riga *r = memTabX_.Trova("TBX", riga.nome)) {
            // A row with its four values empty clears the one in memory. Otherwise an empty value
            // means no change: a row holding just the number 5 sets Numero to 5 and keeps Testo,
            // Data and Memo.
            if (riga.numero.isEmpty() && riga.testo.isEmpty() && riga.data.isEmpty() && riga.memo.isEmpty()) {
                r->Numero.reset();
                r->Testo.clear();
                r->Data = QDate();
                r->Memo.clear();
            } else {
                // Text that is not a number becomes 0, as toLongLong gives. The text below is cut
                // to 128 characters, so one of 130 loses its last two.
                if (!riga.numero.isEmpty())
                    r->Numero = riga.numero.toLongLong();
                if (!riga.testo.isEmpty())
                    r->Testo = riga.testo.left(128);
                // The text form only tells whether there is a date; the value stored is the one
                // already converted.
                if (!riga.data.isEmpty())
                    r->Data = riga.dataValore;
                if (!riga.memo.isEmpty())
                    r->Memo = riga.memo;
            }
        } else {
            memTabX_.Inserisci("TBX", riga.nome, riga.numero, riga.testo, riga.data, riga.memo, riga.livello1,
                               riga.livello2, QString::number(numUser_));
        }
    }
}

// ---------------------------------------------------------------- company parameters

QString TTabXForm::FileIniUtente() const
{
    // User 7 named X gives NOMIDIT/USERCFG/7 X.INI under the program's folder. A change of number
    // or name leads to another file, so both must be set first.
    return cartellaHost_ + "NOMIDIT/USERCFG/" + QString::number(numUser_) + " " + nomeUser_ + ".INI";
}

QString TTabXForm::CaricaParametro(const QString &parametro)
{
    if (modalita_ == 1)
        return IniFile(FileIniUtente()).ReadString(ditta_, parametro);
    if (modalita_ != 0 || !ibDatabaseUser_->Connected())
        return {};
    transazioneUser_->Assicura();
    // A missing parameter and an empty one look the same to the caller.
    return ParametroDitta(*queryPlimbar_, QString::number(numUser_), ditta_, parametro).value_or(QString());
}

Esito TTabXForm::ScriviParametroPlimbar(const QString &ditta, const QString &parametro, const QString &valore)
{
    if (!ibDatabaseUser_->Connected())
        return {};
    IBQuery q(nullptr, ibDatabaseUser_, transazioneUser_);
    const QString utente = QString::number(numUser_);
    // Declared outside the try because the handler picks its message by it. A failure before the
    // row is looked for leaves it true and is reported as an INSERT.
    bool nuova = true;
    Esito esito;
    try {
        // A new transaction sees parameters committed by others, so the choice between insert and
        // update rests on the current rows.
        RiavviaTransazione(transazioneUser_);
        GuardiaScrittura g(transazioneUser_, GuardiaScrittura::Fine::Chiudendo);
        nuova = !ParametroDitta(q, utente, ditta, parametro);
        if (nuova)
            InserisciParametroDitta(q, utente, ditta, parametro, valore);
        else
            AggiornaParametroDitta(q, utente, ditta, parametro, valore);
        g.Conferma();
    } catch (const IBError &) {
        try {
            RiavviaTransazione(transazioneUser_);
        } catch (const IBError &) {
            // the next write starts it again
        }
        esito = Esito::Errore(nuova ? "Errore interno di INSERT: impossibile aggiornare la tabella dei parametri"
                                    : "Errore interno di UPDATE: impossibile aggiornare la tabella dei parametri");
    }
    // Runs after a failed write as well, so that memory and the user's mirror follow what the
    // database really holds.
    CaricaPlimbar();
    const Esito specchio = ScriviPlimbar(numUser_);
    // The first failure is the one reported; the mirror's result counts only when the parameter
    // itself was written.
    return esito ? specchio : esito;
}

Esito TTabXForm::SettaParametro(const QString &parametro, const QString &valore)
{
    Esito esito;
    if (modalita_ == 1)
        IniFile(FileIniUtente()).WriteString(ditta_, parametro, valore);
    else if (modalita_ == 0)
        esito = ScriviParametroPlimbar(ditta_, parametro, valore);
    const Esito specchio = ScriviPlimbar(numUser_);
    return esito ? specchio : esito;
}

Esito TTabXForm::ScriviPlimbar(int utente)
{
    if (!ibDatabaseUser_->Connected())
        return {};
    try {
        IBQuery q(nullptr, ibDatabaseUser_, transazioneUser_);
        // The guard closes the transaction, so the next use of the users database begins a new one
        // and sees fresh data.
        GuardiaScrittura g(transazioneUser_, GuardiaScrittura::Fine::Chiudendo);
        AggiornaSpecchioParametri(q, utente);
        g.Conferma();
        return {};
    } catch (const IBError &) {
        try {
            RiavviaTransazione(transazioneUser_);
        } catch (const IBError &) {
            // the next write starts it again
        }
        return Esito::Errore("Errore interno di UPDATE: impossibile aggiornare i parametri plimbar dell'utente");
    }
}

void TTabXForm::SettaFileIni(const QString &sezione, const QString &chiave, const QString &valore)
{
    // The folder is made with its missing parents before writing, since a new user may not have
    // one yet. The mode is not consulted.
    QDir().mkpath(QFileInfo(FileIniUtente()).absolutePath());
    IniFile(FileIniUtente()).WriteString(sezione, chiave, valore);
}

// ---------------------------------------------------------------- generators

QString TTabXForm::ValoreGeneratore(const QString &nome)
{
    // The number is returned as the decimal text of a signed 32-bit integer.
    return QString::number(qint32(ValoreSuccessivoGeneratore(ibDatabase1_, ibTransaction1_, nome)));
}

} // namespace curavel
