#include "foundation/TabXForm.h"

#include "foundation/Utilita.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibrary>
#include <optional>

#include "foundation/ApriDatabase.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/OperazioniUtenti.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/RigheTabX.h"
#include "foundation/SegretiArchivio.h"
#include "foundation/TabelleModificabili.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "platform/UtenteDatabase.h"
#include "platform/ValoriRiservati.h"

namespace curavel {

namespace {

QString tabellaDi(IBQuery *ds) { return ds->FieldCount() ? ds->Colonne()[0].relazione : QString(); }

// The users database could not take TABSCRIPT: one of another user (brought
// from a single machine) says whose it is and what to do.
void erroreTabScript(IBDatabase *db)
{
    const QString altrui = ArchivioDiAltroUtente(db);
    MessageDlg(altrui.isEmpty() ? QStringLiteral("Errore interno di CREATE: impossibile creare la tabella TABSCRIPT")
                                : altrui,
               TipoMsg::Error, mbOK);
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
        SetVerde(cartellaHost_ + "Grafica/Verde.bmp");
        SetRosso(cartellaHost_ + "Grafica/Rosso.bmp");
        QDir().mkpath(cartellaHost_ + "user");
        QString motivo;
        if (!ApriDatabaseUtenti(IBDatabaseUser, cartellaHost_, &motivo)) {
            MessageDlg(QStringLiteral("Errore inizializzazione database utenti") +
                           (motivo.isEmpty() ? QString() : ":\r\n" + motivo),
                       TipoMsg::Error, mbOK);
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
                        erroreTabScript(IBDatabaseUser);
                    }
                }
            } catch (const IBError &) {
                erroreTabScript(IBDatabaseUser);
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

bool TTabXForm::connetti(IBDatabase *db, const QString &percorso)
{
    int sep = std::max(percorso.lastIndexOf('/'), percorso.lastIndexOf('\\'));
    const QString cartella = sep >= 0 ? percorso.left(sep + 1) : QString();
    const QString file = sep >= 0 ? percorso.mid(sep + 1) : percorso;
    QString motivo;
    if (!ApriDatabaseArchivio(db, cartella, file, QString(), QString(), nullptr, false, &motivo)) {
        MessageDlg(QStringLiteral("Errore apertura archivio") + (motivo.isEmpty() ? QString() : ":\r\n" + motivo),
                   TipoMsg::Error, mbOK);
        return false;
    }
    // one still another user's (brought from a single machine): every window would fail on its tables
    if (const QString altrui = ArchivioDiAltroUtente(db); !altrui.isEmpty()) {
        MessageDlg(altrui, TipoMsg::Error, mbOK);
        db->Close();
        return false;
    }
    return true;
}

bool TTabXForm::ConnettiDatabase0(const QString &percorso) { return connettiArchivio(percorso); }
bool TTabXForm::ConnettiDatabase1(ChiaveContesto nome) { return connettiArchivio(GetV(nome)); }

bool TTabXForm::connettiArchivio(const QString &percorso)
{
    if (!connetti(IBDatabase1, percorso))
        return false;
    SpostaSegretiInChiaro();
    return true;
}
bool TTabXForm::ConnettiDatabase2(ChiaveContesto nome) { return connetti(IBDatabase2, GetV(nome)); }
bool TTabXForm::ConnettiDatabase3(ChiaveContesto nome) { return connetti(IBDatabase3, GetV(nome)); }
bool TTabXForm::ConnettiDatabase4(ChiaveContesto nome) { return connetti(IBDatabase4, GetV(nome)); }
bool TTabXForm::ConnettiDatabase5(ChiaveContesto nome) { return connetti(IBDatabase5, GetV(nome)); }

// ---------------------------------------------------------------- window log

bool TTabXForm::ScritturaHandleDiApertura(int finestra, qint64 handle)
{
    try {
        if (!IBDatabaseUser->Connected())
            return false;
        RiavviaTransazione(TransazioneUser);
        // on a failure the rollback finds nothing but the failed update: the transaction was just started
        GuardiaScrittura g(TransazioneUser);
        ScriviHandleFinestra(*QueryPlimbar, finestra, handle);
        g.Conferma();
        return true;
    } catch (const IBError &) {
        return false;
    }
}

// ---------------------------------------------------------------- script rows

void TTabXForm::IniScriptForm(const QString &progetto, const QString &scriptForm, const QString &contesto,
                              const QString &utente, const QString &script, const QString &forza)
{
    if (!IBDatabaseUser->Connected())
        return;
    IBQuery q(nullptr, IBDatabaseUser, TransazioneUser);
    TransazioneUser->Assicura();
    if (ScriviScriptForm(q, {progetto, scriptForm, contesto, utente}, script, forza == "1"))
        TransazioneUser->Commit();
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
// statements stay prepared: a window saves many settings one by one.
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
        scriviTabXInTransazione(colonna, nome, valore, perUtente);
        IBTransaction1->CommitRetaining();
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

bool TTabXForm::AggiungiParametroInTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome,
                                        const QString &numero, const QString &testo, const QString &data,
                                        const QString &memo, const QString &livello1, const QString &livello2)
{
    if (codProgetto.isEmpty() || codSituazione.isEmpty() || nome.isEmpty())
        return false;
    if (VerificaEsistenzaInTabX(codProgetto, codSituazione, nome))
        return true;
    try {
        InserisciRigaTBX(IBDatabase1, IBTransaction1, {codProgetto, codSituazione, nome, NumUser},
                         {numero, ApostrofoInAcuto(testo), data, ApostrofoInAcuto(memo), livello1, livello2});
        IBTransaction1->Commit();
        return true;
    } catch (const IBError &) {
        MessageDlg("Errore interno di INSERT: impossibile aggiungere il parametro " + nome, TipoMsg::Error, mbOK);
        return false;
    }
}

bool TTabXForm::ScriviParametroInTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome,
                                      const QString &numero, const QString &testo, const QString &data,
                                      const QString &memo)
{
    if (!VerificaEsistenzaInTabX(codProgetto, codSituazione, nome))
        return false;
    try {
        AggiornaRigaTBX(IBDatabase1, IBTransaction1, {codProgetto, codSituazione, nome, NumUser},
                        {numero, ApostrofoInAcuto(testo), data, ApostrofoInAcuto(memo), {}, {}});
        IBTransaction1->Commit();
        return true;
    } catch (const IBError &) {
        MessageDlg("Errore interno di UPDATE: impossibile settare il parametro " + nome, TipoMsg::Error, mbOK);
        return false;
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

void TTabXForm::ScriviParametroPlimbar(const QString &ditta, const QString &parametro, const QString &valore)
{
    if (!IBDatabaseUser->Connected())
        return;
    IBQuery q(nullptr, IBDatabaseUser, TransazioneUser);
    const QString utente = QString::number(NumUser);
    bool nuova = true;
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
        }
        MessageDlg(nuova ? "Errore interno di INSERT: impossibile aggiornare la tabella dei parametri"
                         : "Errore interno di UPDATE: impossibile aggiornare la tabella dei parametri",
                   TipoMsg::Error, mbOK);
    }
    CaricaPlimbar();
    ScriviPlimbar(NumUser);
}

void TTabXForm::SettaParametro(const QString &parametro, const QString &valore)
{
    if (Modalita == 1)
        IniFile(FileIniUtente()).WriteString(Ditta, parametro, valore);
    else if (Modalita == 0)
        ScriviParametroPlimbar(Ditta, parametro, valore);
    ScriviPlimbar(NumUser);
}

void TTabXForm::ScriviPlimbar(int utente)
{
    if (!IBDatabaseUser->Connected())
        return;
    try {
        IBQuery q(nullptr, IBDatabaseUser, TransazioneUser);
        GuardiaScrittura g(TransazioneUser, GuardiaScrittura::Fine::Chiudendo);
        AggiornaSpecchioParametri(q, utente);
        g.Conferma();
    } catch (const IBError &) {
        try {
            RiavviaTransazione(TransazioneUser);
        } catch (const IBError &) {
        }
        MessageDlg("Errore interno di UPDATE: impossibile aggiornare i parametri plimbar dell'utente", TipoMsg::Error,
                   mbOK);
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

bool TTabXForm::CheckGeneratore(IBQuery *dataSet, const QString &nome)
{
    return GeneratorePresente(dataSet->Database(), dataSet->Transaction(), nome);
}

bool TTabXForm::CreaGeneratore(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                               const QString &nome)
{
    try {
        CreaGeneratoreArchivio(dataSet->Database(), dataSet->Transaction(), nome);
        ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
        return true;
    } catch (const IBError &) {
        return false;
    }
}

bool TTabXForm::SetGeneratore(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                              const QString &nome, qint64 valore)
{
    bool ok = true;
    try {
        PortaGeneratore(dataSet->Database(), dataSet->Transaction(), nome, valore);
    } catch (const IBError &) {
        ok = false;
    }
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    return ok;
}

void TTabXForm::NuovoIntSuLast(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva)
{
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    dataSet->Last();
    const qint64 valore = dataSet->IsEmpty() ? 1 : dataSet->Fields(0).AsInt64() + 1;
    InserisciChiaveIntera(dataSet, tabellaDi(dataSet), valore);
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
}

void TTabXForm::NuovoIntSuMax(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                              const QString &tabella)
{
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    InserisciChiaveIntera(dataSet, tabella, ChiaveSuccessivaSuMassimo(dataSet, tabella));
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
}

void TTabXForm::NuovoIntSuGeneratore(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                                     const QString &tabella, const QString &generatore)
{
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    InserisciChiaveDaGeneratore(dataSet, tabella, generatore);
    dataSet->Open();
    dataSet->Last();
    impostaTasto(salva, true);
}

void TTabXForm::NuovoIntSuGenSQL(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                                 const QString &tabella, const QString &generatore)
{
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    // the table text follows "INSERT " as given: "INTO T" or a bare name both work
    QString t = tabella.trimmed();
    if (t.startsWith("INTO ", Qt::CaseInsensitive))
        t = t.mid(5).trimmed();
    InserisciChiaveDaGeneratore(dataSet, t, generatore);
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    dataSet->First();
}

// ---------------------------------------------------------------- grid-edit routines

void TTabXForm::impostaTasto(QAbstractButton *salva, bool rosso)
{
    if (!salva)
        return;
    salva->setProperty("Tag", rosso ? 1 : 0);
    salva->setIcon(QIcon(rosso ? FileRosso : FileVerde));
}

namespace {
int tagDi(QAbstractButton *b) { return b ? b->property("Tag").toInt() : 0; }
} // namespace

void TTabXForm::AggiornaTabella(IBQuery *dataSet, int bookmark, bool vaiAlBookmark)
{
    dataSet->Close();
    RiavviaTransazione(dataSet->Transaction());
    dataSet->Open();
    if (vaiAlBookmark)
        dataSet->MoveTo(bookmark);
}

void TTabXForm::ChiudiTransazione(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva)
{
    if (dataSet->Active()) {
        bookmark = dataSet->RecNo() - 1;
        bookmarkValido = true;
    } else {
        bookmarkValido = false;
    }
    dataSet->Transaction()->Commit();
    impostaTasto(salva, false);
}

void TTabXForm::ChiudiTransEAggiorna(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva)
{
    ChiudiTransazione(dataSet, bookmark, bookmarkValido, salva);
    AggiornaTabella(dataSet, bookmark, bookmarkValido);
}

void TTabXForm::Annulla(IBQuery *dataSet, int &, bool &, QAbstractButton *salva)
{
    if (tagDi(salva) != 1)
        return;
    if (MessageDlg("Conferma l'annullamento delle modifiche apportate?", TipoMsg::Confirmation, mbYesNo) != mrYes)
        return;
    impostaTasto(salva, false);
    AggiornaTabella(dataSet, 0, false);
}

bool TTabXForm::Elimina(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva)
{
    const QString campo = dataSet->FieldCount() ? dataSet->Colonne()[0].nome : QString();
    const QString tabella = tabellaDi(dataSet);
    const QVariant valore = dataSet->FieldCount() ? dataSet->Fields(0).Value() : QVariant();
    AggiornaTabella(dataSet, dataSet->RecNo() - 1, true);
    if (dataSet->IsEmpty()) {
        MessageDlg("La tabella è vuota", TipoMsg::Information, mbOK);
        return false;
    }
    if (MessageDlg("Conferma la cacellazione del record?", TipoMsg::Confirmation, mbYesNo) != mrYes)
        return false;
    AggiornaTabella(dataSet, 0, false);
    if (!dataSet->Locate({campo}, {valore})) {
        MessageDlg("Questo record è già stato cancellato da un altro utente in un'altra sessione di lavoro",
                   TipoMsg::Warning, mbOK);
        return false;
    }
    try {
        EliminaRigaTabella(dataSet, tabella, campo, valore);
        ChiudiTransazione(dataSet, bookmark, bookmarkValido, salva);
        AggiornaTabella(dataSet, 0, false);
        return true;
    } catch (const IBError &) {
        MessageDlg("Impossibile cancellare questo record, altri utenti stanno lavorando su questo record.",
                   TipoMsg::Warning, mbOK);
        return false;
    }
}

void TTabXForm::Azzera(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                       const QString &tabella)
{
    if (MessageDlg("Confermare l'azzeramento della tabella?", TipoMsg::Confirmation, mbYesNo) != mrYes)
        return;
    try {
        AggiornaTabella(dataSet, 0, false);
        SvuotaTabella(dataSet, tabella);
        ChiudiTransazione(dataSet, bookmark, bookmarkValido, salva);
        AggiornaTabella(dataSet, 0, false);
    } catch (const IBError &) {
        MessageDlg("Impossibile azzerare la tabella!", TipoMsg::Error, mbOK);
    }
}

void TTabXForm::Chiudi(IBQuery *dataSet, QAbstractButton *salva)
{
    if (tagDi(salva) != 1)
        return;
    if (MessageDlg("Salvare le modifiche apportate?", TipoMsg::Confirmation, mbYesNo) == mrNo) {
        IBTransaction *t = dataSet->Database()->DefaultTransaction();
        if (t && t->InTransaction())
            RiavviaTransazione(t);
    }
}

void TTabXForm::AggiornamentoDaPulsante(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva)
{
    if (tagDi(salva) == 1) {
        if (MessageDlg("Attenzione: sono state fatte delle modifiche che non sono state ancora salvate. Prima di "
                       "aggiornare la griglia si desidera salvare gli aggiornamenti?",
                       TipoMsg::Confirmation, mbYesNo) == mrYes) {
            impostaTasto(salva, false);
        } else if (IBTransaction *t = dataSet->Database()->DefaultTransaction()) {
            RiavviaTransazione(t);
        }
    }
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
}

bool TTabXForm::EventoBeforeEditDataSet(IBQuery *dataSet, QAbstractButton *salva, const QString &tabella)
{
    try {
        BloccaRigaTabella(dataSet, tabella);
    } catch (const std::exception &) {
        MessageDlg("Attenzione: altri utenti stanno lavorando su questo record. Provare ad aggiornare la griglia. "
                   "Nel caso in cui questo messaggio riapparisse, provare ad editare il record in un secondo momento.",
                   TipoMsg::Warning, mbOK);
        return false;
    }
    impostaTasto(salva, true);
    return true;
}

// ---------------------------------------------------------------- printing

void TTabXForm::LanciaStampaConDll(const QString &titolo, const QString &nomeReport, IBQuery *dataSet)
{
    SetV(ChiaveContesto::TitoloStampa, titolo);
    SetV(ChiaveContesto::NomeReport, nomeReport);
    // The data set travels to the report library as one per-user table of texts.
    TRichiestaStampa stampa(this);
    stampa.TabellaUnica = true;
    stampa.TitoloStampa = titolo;
    stampa.NomeFileReport = nomeReport;
    for (const QString &c : dataSet->NomiCampi())
        stampa.ColonneRighe << IdentificatoreSQL(c) + " VARCHAR(1000)";
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        QVariantList riga;
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            riga << dataSet->Fields(i).AsString().left(1000);
        stampa.Righe.push_back(riga);
    }
    stampa.DettaglioErrore = true;
    stampa.Esegui();
}

} // namespace curavel
