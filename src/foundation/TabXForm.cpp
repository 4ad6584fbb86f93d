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
int g_contestiVivi = 0;
}
int ContestiVivi() { return g_contestiVivi; }

TTabXForm::TTabXForm(QObject *owner, int modalita) : QObject(owner), Modalita(modalita)
{
    ++g_contestiVivi;
    cartellaHost_ = CartellaProgramma();
    auto coppia = [this](IBDatabase *&db, IBTransaction *&tr) {
        db = new IBDatabase(this);
        tr = new IBTransaction(this, db);
        db->SetDefaultTransaction(tr);
    };
    coppia(IBDatabase1, IBTransaction1);
    coppia(IBDatabase2, IBTransaction2);
    coppia(IBDatabase3, IBTransaction3);
    coppia(IBDatabase4, IBTransaction4);
    coppia(IBDatabase5, IBTransaction5);
    coppia(IBDatabaseUser, TransazioneUser);
    IBTransaction1->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    QueryPlimbar = new IBQuery(this, IBDatabaseUser, TransazioneUser);

    if (Modalita != 3) {
        QDir().mkpath(cartellaHost_ + "user");
        QString motivo;
        if (!ApriDatabaseUtenti(IBDatabaseUser, cartellaHost_, &motivo)) {
            apertura_ = Esito::Errore(QStringLiteral("Errore inizializzazione database utenti") +
                                      (motivo.isEmpty() ? QString() : ":\r\n" + motivo));
        } else {
            try {
                TransazioneUser->Assicura();
                if (!TabScriptPresente(*QueryPlimbar)) {
                    try {
                        GuardiaScrittura g(TransazioneUser, GuardiaScrittura::Fine::Chiudendo);
                        CreaTabScript(*QueryPlimbar);
                        g.Conferma();
                    } catch (const IBError &) {
                        RiavviaTransazione(TransazioneUser);
                        apertura_ = erroreTabScript(IBDatabaseUser);
                    }
                }
            } catch (const IBError &) {
                apertura_ = erroreTabScript(IBDatabaseUser);
            }
        }
    }
}

TTabXForm::~TTabXForm()
{
    --g_contestiVivi;
    // Queries first, then the attachments, so nothing outlives its connection.
    delete QueryPlimbar;
    QueryPlimbar = nullptr;
    for (IBQuery *&q : letturaTabX_) {
        delete q;
        q = nullptr;
    }
    for (IBDatabase *db : {IBDatabase1, IBDatabase2, IBDatabase3, IBDatabase4, IBDatabase5, IBDatabaseUser})
        db->Close();
}

// ---------------------------------------------------------------- users

void TTabXForm::SetUserPerNum(int numero)
{
    NumUser = numero;
    NomeUser = LeggiNomeUser(numero);
    PwdUser = LeggiPasswordUser(NomeUser);
    if (Modalita == 1) {
        IniFile ini(FileIniUtente());
        Ditta = ini.ReadString("STATUS MACCHINA", "UltimaDitta");
    } else if (Modalita == 0) {
        // the name just read, in the same snapshot: no second read of it
        Ditta = LeggiDittaUser(NomeUser);
        CaricaPlimbar();
    }
}

void TTabXForm::SetUserPerNome(const QString &nome) { SetUserPerNum(LeggiCodiceUser(nome)); }

void TTabXForm::CaricaUser(QStringList &lista)
{
    if (Modalita == 0) {
        if (!IBDatabaseUser->Connected())
            return;
        TransazioneUser->Assicura();
        lista = NomiUtentiPerCodice(*QueryPlimbar);
    } else if (Modalita == 1) {
        lista.clear();
        IniFile ini(cartellaHost_ + "NOMIDIT/UTENTI.INI");
        lista = ini.ReadSections();
    }
}

bool TTabXForm::VerificaPasswordUser(const QString &nome, const QString &password)
{
    if (Modalita != 0)
        return true;
    if (!IBDatabaseUser->Connected())
        return false;
    TransazioneUser->Assicura();
    const std::optional<QString> memorizzata = PasswordUtente(*QueryPlimbar, nome);
    return memorizzata && (memorizzata->isEmpty() || *memorizzata == password);
}

QString TTabXForm::LeggiPasswordUser(const QString &nome)
{
    if (Modalita != 0)
        return {};
    return DatoUtentePerNome(*QueryPlimbar, DatoUtente::Password, nome).toString();
}

int TTabXForm::LeggiCodiceUser(const QString &nome)
{
    if (Modalita != 0)
        return 0;
    return DatoUtentePerNome(*QueryPlimbar, DatoUtente::Codice, nome).toInt();
}

QString TTabXForm::LeggiDittaUser(const QString &nome)
{
    if (Modalita != 0 || !IBDatabaseUser->Connected())
        return {};
    RiavviaTransazione(TransazioneUser);
    return DatoUtentePerNome(*QueryPlimbar, DatoUtente::Ditta, nome).toString();
}

QString TTabXForm::LeggiNomeUser(int numero)
{
    if (Modalita == 0)
        return DatoUtentePerCodice(*QueryPlimbar, DatoUtente::Nome, numero).toString();
    if (Modalita == 1) {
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
    if (!IBDatabaseUser->Connected())
        return {};
    IBQuery q(nullptr, IBDatabaseUser, TransazioneUser);
    return DatoUtentePerCodice(q, DatoUtente::Nome, numero).toString();
}

int TTabXForm::ProfiloSicurezzaUtente()
{
    if (!IBDatabaseUser->Connected())
        return 0;
    RiavviaTransazione(TransazioneUser);
    return DatoUtentePerCodice(*QueryPlimbar, DatoUtente::ProfiloSicurezza, NumUser).toInt();
}

// ---------------------------------------------------------------- connections

Esito TTabXForm::connetti(IBDatabase *db, const QString &percorso)
{
    int sep = std::max(percorso.lastIndexOf('/'), percorso.lastIndexOf('\\'));
    const QString cartella = sep >= 0 ? percorso.left(sep + 1) : QString();
    const QString file = sep >= 0 ? percorso.mid(sep + 1) : percorso;
    QString motivo;
    if (!ApriDatabaseArchivio(db, cartella, file, QString(), QString(), nullptr, false, &motivo))
        return Esito::Errore(QStringLiteral("Errore apertura archivio") +
                             (motivo.isEmpty() ? QString() : ":\r\n" + motivo));
    // one still another user's (brought from a single machine): every window would fail on its tables
    if (const QString altrui = ArchivioDiAltroUtente(db); !altrui.isEmpty()) {
        db->Close();
        return Esito::Errore(altrui);
    }
    return {};
}

Esito TTabXForm::ConnettiDatabase0(const QString &percorso) { return connettiArchivio(percorso); }
Esito TTabXForm::ConnettiDatabase1(ChiaveContesto nome) { return connettiArchivio(GetV(nome)); }

Esito TTabXForm::connettiArchivio(const QString &percorso)
{
    Esito esito = connetti(IBDatabase1, percorso);
    if (esito) {
        SpostaSegretiInChiaro();
        try {
            AssicuraIndiciArchivio(IBDatabase1);
        } catch (const IBError &) {
            // the catalogue unreadable now: the next opening looks again
        }
    }
    return esito;
}
Esito TTabXForm::ConnettiDatabase2(ChiaveContesto nome) { return connetti(IBDatabase2, GetV(nome)); }
Esito TTabXForm::ConnettiDatabase3(ChiaveContesto nome) { return connetti(IBDatabase3, GetV(nome)); }
Esito TTabXForm::ConnettiDatabase4(ChiaveContesto nome) { return connetti(IBDatabase4, GetV(nome)); }
Esito TTabXForm::ConnettiDatabase5(ChiaveContesto nome) { return connetti(IBDatabase5, GetV(nome)); }

// ---------------------------------------------------------------- window log

Esito TTabXForm::ScritturaHandleDiApertura(int finestra, qint64 handle)
{
    const QString fallita = QStringLiteral("Registro delle finestre: finestra %1 non registrata: ").arg(finestra);
    try {
        if (!IBDatabaseUser->Connected())
            return Esito::Errore(fallita + QStringLiteral("archivio utenti non collegato"));
        RiavviaTransazione(TransazioneUser);
        // on a failure the rollback finds nothing but the failed update: the transaction was just started
        GuardiaScrittura g(TransazioneUser);
        ScriviHandleFinestra(*QueryPlimbar, finestra, handle);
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
    if (!IBDatabaseUser->Connected())
        return;
    IBQuery q(nullptr, IBDatabaseUser, TransazioneUser);
    // a row left as it was commits nothing
    GuardiaScrittura g(TransazioneUser);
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
    if (auto f = reinterpret_cast<Funz>(lib->resolve(funzione.toUtf8().constData())))
        f(valore);
}

// ---------------------------------------------------------------- TABX key/value rows

IBQuery &TTabXForm::letturaTabX(bool memo, bool perUtente)
{
    IBQuery *&q = letturaTabX_[(memo ? 1 : 0) + (perUtente ? 2 : 0)];
    if (!q)
        q = new IBQuery(this, IBDatabase1, IBTransaction1);
    return *q;
}

IBQuery &TTabXForm::scritturaTabX(bool memo, bool perUtente, bool nuova)
{
    IBQuery *&q = scritturaTabX_[(memo ? 1 : 0) + (perUtente ? 2 : 0) + (nuova ? 4 : 0)];
    if (!q)
        q = new IBQuery(this, IBDatabase1, IBTransaction1);
    return *q;
}

// One key written in the context's transaction; throws on failure. The
// statements stay prepared: a window saves many settings one by one. The
// caller's guard ends the write.
void TTabXForm::scriviTabXInTransazione(ColonnaTabX colonna, const QString &nome, const QString &valore, bool perUtente)
{
    const bool memo = colonna == ColonnaTabX::Memo;
    const bool nuova =
        !ValoreTabXPresente(letturaTabX(memo, perUtente), IBTransaction1, colonna, nome, perUtente, NumUser);
    const QString testo = ApostrofoInAcuto(valore);
    IBQuery &q = scritturaTabX(memo, perUtente, nuova);
    if (nuova)
        InserisciValoreTabX(q, colonna, nome, testo, perUtente, NumUser);
    else
        AggiornaValoreTabX(q, colonna, nome, testo, perUtente, NumUser);
}

bool TTabXForm::scriviTabX(ColonnaTabX colonna, const QString &nome, const QString &valore, bool perUtente)
{
    try {
        // retaining: the window's lists on the transaction stay open
        GuardiaScrittura g(IBTransaction1);
        scriviTabXInTransazione(colonna, nome, valore, perUtente);
        g.Conferma();
        return true;
    } catch (const IBError &) {
        return false;
    }
}

QString TTabXForm::ValoreTabX(const QString &nome, bool perUtente)
{
    return LeggiValoreTabX(letturaTabX(false, perUtente), IBTransaction1, ColonnaTabX::Testo, nome, perUtente, NumUser);
}

IBQuery &TTabXForm::IstruzioneTenuta(const QString &nome, IBDatabase *db, IBTransaction *tr)
{
    IBQuery *&q = tenute_[nome];
    if (!q)
        q = new IBQuery(this, db, tr);
    return *q;
}

std::vector<std::pair<QString, QString>> TTabXForm::ValoriTabXConPrefisso(const QString &prefisso)
{
    IBQuery &q = IstruzioneTenuta(QStringLiteral("TABX per prefisso"), IBDatabase1, IBTransaction1);
    return LeggiValoriTabXConPrefisso(q, IBTransaction1, NumUser, prefisso);
}

std::vector<std::pair<QString, QString>> TTabXForm::ElencoUtenti()
{
    if (!IBDatabaseUser->Connected())
        return {};
    IBQuery &q = IstruzioneTenuta(QStringLiteral("UTENTI"), IBDatabaseUser, TransazioneUser);
    TransazioneUser->Assicura();
    return UtentiPerNome(q);
}

bool TTabXForm::SettaValoreTabX(const QString &nome, const QString &testo, bool perUtente)
{
    return scriviTabX(ColonnaTabX::Testo, nome, testo, perUtente);
}

bool TTabXForm::SettaValoriTabX(const std::vector<std::pair<QString, QString>> &valori, bool perUtente,
                                QString *fallito)
{
    std::optional<GuardiaScrittura> g;
    for (const auto &[nome, testo] : valori) {
        try {
            if (!g)
                g.emplace(IBTransaction1);
            scriviTabXInTransazione(ColonnaTabX::Testo, nome, testo, perUtente);
        } catch (const IBError &) {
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
        if (fallito)
            *fallito = valori.empty() ? QString() : valori.back().first;
        return false;
    }
}

QString TTabXForm::ValoreMTabX(const QString &nome, bool perUtente)
{
    return LeggiValoreTabX(letturaTabX(true, perUtente), IBTransaction1, ColonnaTabX::Memo, nome, perUtente, NumUser);
}

bool TTabXForm::SettaValoreMTabX(const QString &nome, const QString &memo, bool perUtente)
{
    return scriviTabX(ColonnaTabX::Memo, nome, memo, perUtente);
}

// ---------------------------------------------------------------- secrets

void TTabXForm::assicuraTabellaSegreti()
{
    if (tabellaSegreti_)
        return;
    AssicuraTabellaSegreti(IBDatabaseUser);
    tabellaSegreti_ = true;
}

QString TTabXForm::ValoreSegreto(const QString &nome)
{
    if (!IBDatabaseUser->Connected())
        return {};
    const std::optional<QString> chiaro = CopiaSegretoInChiaro(IBDatabase1, nome);
    const QString archivio = LeggiIdentitaArchivio(IBDatabase1, chiaro.has_value());
    if (archivio.isEmpty())
        return {};
    assicuraTabellaSegreti();
    const std::optional<QString> valore = SegretoConservato(IBDatabaseUser, archivio, nome);
    if (!chiaro)
        return valore.value_or(QString());
    // the copy of an older version: kept here (unless a value already is) and removed there
    if (!valore) {
        SettaValoreSegreto(nome, *chiaro); // on failure the clear copy stays until it can move
        return *chiaro;
    }
    RimuoviCopieSegretoInChiaro(IBDatabase1, nome);
    return *valore;
}

void TTabXForm::SpostaSegretiInChiaro()
{
    if (!IBDatabase1->Connected() || !IBDatabaseUser->Connected())
        return;
    QStringList nomi;
    for (const DescrittoreImpostazione &d : Impostazione::Catalogo())
        if (d.ambito == AmbitoImpostazione::Riservata)
            nomi << QString::fromLatin1(d.nome);
    try {
        const QStringList presenti = SegretiInChiaroPresenti(IBDatabase1, nomi);
        // the read moves a clear copy, or drops it beside a value already kept
        for (const QString &nome : presenti)
            ValoreSegreto(nome);
    } catch (const IBError &) {
        // an archive without TABX, or a lock: the copies wait for a later opening
    }
}

bool TTabXForm::SettaValoreSegreto(const QString &nome, const QString &testo)
{
    if (!IBDatabaseUser->Connected())
        return false;
    const QString valore = ApostrofoInAcuto(testo);
    // a failed statement never shows it
    const ValoreRiservato guardia(testo), guardiaAcuto(valore);
    try {
        const QString archivio = LeggiIdentitaArchivio(IBDatabase1, true);
        assicuraTabellaSegreti();
        ConservaSegreto(IBDatabaseUser, archivio, nome, valore);
    } catch (const IBError &) {
        return false;
    }
    RimuoviCopieSegretoInChiaro(IBDatabase1, nome);
    return true;
}

// ---------------------------------------------------------------- TABX rows of kind TBX

bool TTabXForm::VerificaEsistenzaInTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome)
{
    if (codProgetto.isEmpty() || codSituazione.isEmpty() || nome.isEmpty())
        return false;
    return RigaTBXPresente(IBDatabase1, IBTransaction1, {codProgetto, codSituazione, nome, NumUser});
}

Esito TTabXForm::AggiungiParametroInTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome,
                                         const QString &numero, const QString &testo, const QString &data,
                                         const QString &memo, const QString &livello1, const QString &livello2)
{
    if (codProgetto.isEmpty() || codSituazione.isEmpty() || nome.isEmpty())
        return false;
    if (VerificaEsistenzaInTabX(codProgetto, codSituazione, nome))
        return true;
    try {
        GuardiaScrittura g(IBTransaction1);
        InserisciRigaTBX(IBDatabase1, IBTransaction1, {codProgetto, codSituazione, nome, NumUser},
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
    if (!VerificaEsistenzaInTabX(codProgetto, codSituazione, nome))
        return false;
    try {
        GuardiaScrittura g(IBTransaction1);
        AggiornaRigaTBX(IBDatabase1, IBTransaction1, {codProgetto, codSituazione, nome, NumUser},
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
    const auto riga = TestoEMemoTBX(IBDatabase1, IBTransaction1, {codProgetto, codSituazione, nome, NumUser});
    if (!riga)
        return false;
    if (!memTabX.SetV(nome, riga->first))
        return false;
    memTabX.SetM(nome, riga->second);
    return true;
}

void TTabXForm::AggiornaParametriTabX()
{
    for (const RigaTBX &riga : RigheTBXUtente(IBDatabase1, IBTransaction1, NumUser)) {
        if (MemTabX::Riga *r = memTabX.Trova("TBX", riga.nome)) {
            if (riga.numero.isEmpty() && riga.testo.isEmpty() && riga.data.isEmpty() && riga.memo.isEmpty()) {
                r->Numero.reset();
                r->Testo.clear();
                r->Data = QDate();
                r->Memo.clear();
            } else {
                if (!riga.numero.isEmpty())
                    r->Numero = riga.numero.toLongLong();
                if (!riga.testo.isEmpty())
                    r->Testo = riga.testo.left(128);
                if (!riga.data.isEmpty())
                    r->Data = riga.dataValore;
                if (!riga.memo.isEmpty())
                    r->Memo = riga.memo;
            }
        } else {
            memTabX.Inserisci("TBX", riga.nome, riga.numero, riga.testo, riga.data, riga.memo, riga.livello1,
                              riga.livello2, QString::number(NumUser));
        }
    }
}

// ---------------------------------------------------------------- company parameters

QString TTabXForm::FileIniUtente() const
{
    return cartellaHost_ + "NOMIDIT/USERCFG/" + QString::number(NumUser) + " " + NomeUser + ".INI";
}

QString TTabXForm::CaricaParametro(const QString &parametro)
{
    if (Modalita == 1)
        return IniFile(FileIniUtente()).ReadString(Ditta, parametro);
    if (Modalita != 0 || !IBDatabaseUser->Connected())
        return {};
    TransazioneUser->Assicura();
    return ParametroDitta(*QueryPlimbar, QString::number(NumUser), Ditta, parametro).value_or(QString());
}

Esito TTabXForm::ScriviParametroPlimbar(const QString &ditta, const QString &parametro, const QString &valore)
{
    if (!IBDatabaseUser->Connected())
        return {};
    IBQuery q(nullptr, IBDatabaseUser, TransazioneUser);
    const QString utente = QString::number(NumUser);
    bool nuova = true;
    Esito esito;
    try {
        RiavviaTransazione(TransazioneUser);
        GuardiaScrittura g(TransazioneUser, GuardiaScrittura::Fine::Chiudendo);
        nuova = !ParametroDitta(q, utente, ditta, parametro);
        if (nuova)
            InserisciParametroDitta(q, utente, ditta, parametro, valore);
        else
            AggiornaParametroDitta(q, utente, ditta, parametro, valore);
        g.Conferma();
    } catch (const IBError &) {
        try {
            RiavviaTransazione(TransazioneUser);
        } catch (const IBError &) {
            // the next write starts it again
        }
        esito = Esito::Errore(nuova ? "Errore interno di INSERT: impossibile aggiornare la tabella dei parametri"
                                    : "Errore interno di UPDATE: impossibile aggiornare la tabella dei parametri");
    }
    CaricaPlimbar();
    const Esito specchio = ScriviPlimbar(NumUser);
    return esito ? specchio : esito;
}

Esito TTabXForm::SettaParametro(const QString &parametro, const QString &valore)
{
    Esito esito;
    if (Modalita == 1)
        IniFile(FileIniUtente()).WriteString(Ditta, parametro, valore);
    else if (Modalita == 0)
        esito = ScriviParametroPlimbar(Ditta, parametro, valore);
    const Esito specchio = ScriviPlimbar(NumUser);
    return esito ? specchio : esito;
}

Esito TTabXForm::ScriviPlimbar(int utente)
{
    if (!IBDatabaseUser->Connected())
        return {};
    try {
        IBQuery q(nullptr, IBDatabaseUser, TransazioneUser);
        GuardiaScrittura g(TransazioneUser, GuardiaScrittura::Fine::Chiudendo);
        AggiornaSpecchioParametri(q, utente);
        g.Conferma();
        return {};
    } catch (const IBError &) {
        try {
            RiavviaTransazione(TransazioneUser);
        } catch (const IBError &) {
            // the next write starts it again
        }
        return Esito::Errore("Errore interno di UPDATE: impossibile aggiornare i parametri plimbar dell'utente");
    }
}

void TTabXForm::SettaFileIni(const QString &sezione, const QString &chiave, const QString &valore)
{
    QDir().mkpath(QFileInfo(FileIniUtente()).absolutePath());
    IniFile(FileIniUtente()).WriteString(sezione, chiave, valore);
}

// ---------------------------------------------------------------- generators

QString TTabXForm::ValoreGeneratore(const QString &nome)
{
    return QString::number(qint32(ValoreSuccessivoGeneratore(IBDatabase1, IBTransaction1, nome)));
}

} // namespace curavel
