#include "foundation/TabXForm.h"

#include "foundation/Utilita.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibrary>
#include <QRegularExpression>
#include <QUuid>
#include <optional>

#include "foundation/ApriDatabase.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/RichiestaStampa.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"
#include "platform/UtenteDatabase.h"
#include "platform/ValoriRiservati.h"

namespace curavel {

namespace {

// Texts stored in TABX keep the user's apostrophes as acute accents.
QVariant testoONull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// Generator and table names cannot be bound: accept only plain identifiers.
QString identificatore(const QString &nome)
{
    static const QRegularExpression re(R"(^[A-Za-z][A-Za-z0-9_$]{0,62}$)");
    if (!re.match(nome.trimmed()).hasMatch())
        throw IBError(QStringLiteral("Nome non valido: ") + nome, -104, {});
    return nome.trimmed();
}

QString tabellaDi(IBQuery *ds)
{
    return ds->FieldCount() ? ds->Colonne()[0].relazione : QString();
}

// The users database could not take TABSCRIPT: one of another user (brought
// from a single machine) says whose it is and what to do.
void erroreTabScript(IBDatabase *db)
{
    const QString altrui = ArchivioDiAltroUtente(db);
    MessageDlg(altrui.isEmpty() ? QStringLiteral("Errore interno di CREATE: impossibile creare la tabella TABSCRIPT") : altrui,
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
        if (!ApriDatabaseArchivio(IBDatabaseUser, cartellaHost_ + "user/", "user.fdb", QString(), QString(), nullptr,
                                  false, &motivo)) {
            MessageDlg(QStringLiteral("Errore inizializzazione database utenti")
                           + (motivo.isEmpty() ? QString() : ":\r\n" + motivo),
                       TipoMsg::Error, mbOK);
        } else {
            try {
                TransazioneUser->Assicura();
                QueryPlimbar->SQL = {"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS", "WHERE RDB$RELATION_NAME='TABSCRIPT'"};
                QueryPlimbar->Open();
                const bool manca = QueryPlimbar->Eof();
                QueryPlimbar->Close();
                if (manca) {
                    try {
                        GuardiaScrittura g(TransazioneUser, GuardiaScrittura::Fine::Chiudendo);
                        QueryPlimbar->SQL = {
                            "CREATE TABLE TABSCRIPT(",
                            "PROGETTO VARCHAR(15) NOT NULL,",
                            "SCRIPTFORM VARCHAR(15) NOT NULL,",
                            "CONTESTO SMALLINT NOT NULL,",
                            "UTENTE VARCHAR(15) NOT NULL,",
                            "DESCRIZIONESITUAZIONE BLOB,",
                            "SCRIPT BLOB,",
                            "MODIFICATODAUTENTE SMALLINT,",
                            "DATAULTIMAMODIFICA DATE,",
                            "STATUS SMALLINT,",
                            "CONSTRAINT QELTAB_CHIAVEPRIMARIA PRIMARY KEY (PROGETTO, SCRIPTFORM, CONTESTO, UTENTE))"};
                        QueryPlimbar->ExecSQL();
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

void TTabXForm::SetUserPerNome(const QString &nome)
{
    SetUserPerNum(LeggiCodiceUser(nome));
}

void TTabXForm::CaricaUser(QStringList &lista)
{
    if (Modalita == 0) {
        if (!IBDatabaseUser->Connected())
            return;
        TransazioneUser->Assicura();
        QueryPlimbar->SQL = {"SELECT NOMEUTENTE FROM UTENTI ORDER BY CODICE"};
        QueryPlimbar->Open();
        lista.clear();
        for (; !QueryPlimbar->Eof(); QueryPlimbar->Next())
            lista << QueryPlimbar->Fields(0).AsString();
        QueryPlimbar->Close();
    } else if (Modalita == 1) {
        lista.clear();
        IniFile ini(cartellaHost_ + "NOMIDIT/UTENTI.INI");
        lista = ini.ReadSections();
    }
}

namespace {
// One column of UTENTI for one user, bound by name or number; empty when absent.
QVariant leggiUtente(IBQuery *q, IBTransaction *tr, const QString &colonna, const QString &chiave, const QVariant &valore)
{
    if (!q->Database()->Connected())
        return {};
    try {
        tr->Assicura();
        q->SQL = {QStringLiteral("SELECT %1 FROM UTENTI WHERE (%2=:CHIAVE)").arg(colonna, chiave)};
        q->SetParam("CHIAVE", valore);
        q->Open();
        QVariant r = q->Eof() ? QVariant() : q->Fields(0).Value();
        q->Close();
        return r;
    } catch (const IBError &) {
        // a users database without the host's tables knows no user
        return {};
    }
}
} // namespace

bool TTabXForm::VerificaPasswordUser(const QString &nome, const QString &password)
{
    if (Modalita != 0)
        return true;
    if (!IBDatabaseUser->Connected())
        return false;
    TransazioneUser->Assicura();
    QueryPlimbar->SQL = {"SELECT PWDUTENTE FROM UTENTI WHERE (NOMEUTENTE=:NOME)"};
    QueryPlimbar->SetParam("NOME", nome);
    QueryPlimbar->Open();
    if (QueryPlimbar->Eof()) {
        QueryPlimbar->Close();
        return false;
    }
    const QString memorizzata = QueryPlimbar->Fields(0).AsString();
    QueryPlimbar->Close();
    return memorizzata.isEmpty() || memorizzata == password;
}

QString TTabXForm::LeggiPasswordUser(const QString &nome)
{
    if (Modalita != 0)
        return {};
    return leggiUtente(QueryPlimbar, TransazioneUser, "PWDUTENTE", "NOMEUTENTE", nome).toString();
}

int TTabXForm::LeggiCodiceUser(const QString &nome)
{
    if (Modalita != 0)
        return 0;
    return leggiUtente(QueryPlimbar, TransazioneUser, "CODICE", "NOMEUTENTE", nome).toInt();
}

QString TTabXForm::LeggiDittaUser(const QString &nome)
{
    if (Modalita != 0 || !IBDatabaseUser->Connected())
        return {};
    RiavviaTransazione(TransazioneUser);
    return leggiUtente(QueryPlimbar, TransazioneUser, "DITTA", "NOMEUTENTE", nome).toString();
}

QString TTabXForm::LeggiNomeUser(int numero)
{
    if (Modalita == 0)
        return leggiUtente(QueryPlimbar, TransazioneUser, "NOMEUTENTE", "CODICE", numero).toString();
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
    return leggiUtente(&q, TransazioneUser, "NOMEUTENTE", "CODICE", numero).toString();
}

int TTabXForm::ProfiloSicurezzaUtente()
{
    if (!IBDatabaseUser->Connected())
        return 0;
    RiavviaTransazione(TransazioneUser);
    return leggiUtente(QueryPlimbar, TransazioneUser, "PROFILOSICUREZZA", "CODICE", NumUser).toInt();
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
    avvisaSeLocale(db);
    return true;
}

// After a move to the server, settings that still name the old archive on
// this disk would open it silently: what is written there nobody else sees.
// Said once per archive in this process.
void TTabXForm::avvisaSeLocale(IBDatabase *db)
{
    static QStringList detti;
    if (!IBDatabaseUser->Connected() || !NomeSuServer(IBDatabaseUser->DatabaseName) || NomeSuServer(db->DatabaseName)
        || detti.contains(db->DatabaseName))
        return;
    detti << db->DatabaseName;
    MessageDlg(QStringLiteral("Attenzione: il database degli utenti è sul server, ma l'archivio %1 è stato aperto su "
                              "questo computer, senza passare dal server. Quanto vi si registra (appuntamenti, "
                              "documenti) non lo vede nessun'altra postazione.\r\nSe gli archivi sono passati sul "
                              "server, indicare il server nel file dati.ini della cartella dell'archivio "
                              "([CONFIG] Nome Server=...) oppure il suo percorso sul server in Personalizzazioni, "
                              "pagina \"Percorsi\"; poi rinominare il vecchio archivio di questo computer, perché "
                              "nessuno lo apra più.")
                   .arg(db->DatabaseName),
               TipoMsg::Warning, mbOK);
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
        QueryPlimbar->SQL = {"UPDATE QUARLLOGFUNZ SET HANDLEFINESTRA=:HANDLE WHERE IDFINESTRA=:FINESTRA"};
        QueryPlimbar->SetParam("HANDLE", QString::number(handle));
        QueryPlimbar->SetParam("FINESTRA", QString::number(finestra));
        QueryPlimbar->ExecSQL();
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
    auto chiavi = [&] {
        q.SetParam("PROGETTO", progetto);
        q.SetParam("SCRIPTFORM", scriptForm);
        q.SetParam("CONTESTO", contesto);
        q.SetParam("UTENTE", utente);
    };
    const QString dove = "WHERE (PROGETTO=:PROGETTO) AND (SCRIPTFORM=:SCRIPTFORM) AND (CONTESTO=:CONTESTO) AND (UTENTE=:UTENTE)";
    q.SQL = {"SELECT SCRIPT FROM TABSCRIPT", dove};
    chiavi();
    q.Open();
    bool scritto = false;
    if (q.Eof()) {
        q.Close();
        q.SQL = {"INSERT INTO TABSCRIPT (PROGETTO, SCRIPTFORM, CONTESTO, UTENTE, DESCRIZIONESITUAZIONE, SCRIPT,",
                 "MODIFICATODAUTENTE, DATAULTIMAMODIFICA, STATUS)",
                 "VALUES (:PROGETTO, :SCRIPTFORM, :CONTESTO, :UTENTE, NULL, :SCRIPT, NULL, :DATA, NULL)"};
        chiavi();
        q.SetParam("SCRIPT", script);
        q.SetParam("DATA", QDate::currentDate());
        q.ExecSQL();
        scritto = true;
    } else {
        const bool vuoto = q.Fields(0).AsString().isEmpty();
        q.Close();
        if (vuoto || forza == "1") {
            q.SQL = {"UPDATE TABSCRIPT SET SCRIPT=:SCRIPT, DATAULTIMAMODIFICA=:DATA", dove};
            chiavi();
            q.SetParam("SCRIPT", script);
            q.SetParam("DATA", QDate::currentDate());
            q.ExecSQL();
            scritto = true;
        }
    }
    if (scritto)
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

namespace {
void preparaSelezioneTabX(IBQuery &q, const QString &colonna, const QString &nome, bool perUtente, int utente)
{
    q.SQL = {QStringLiteral("SELECT %1 FROM TABX WHERE (NOME=:NOME)").arg(colonna)};
    if (perUtente)
        q.SQL << "AND(UTENTE=:UTENTE)";
    q.SetParam("NOME", nome);
    if (perUtente)
        q.SetParam("UTENTE", utente);
}

// The statement stays prepared in `q` between calls: a window reads many
// settings one by one, and preparing is what a read costs most.
QString leggiTabX(IBQuery &q, IBTransaction *tr, const QString &colonna, const QString &nome, bool perUtente,
                  int utente)
{
    tr->Assicura();
    preparaSelezioneTabX(q, colonna, nome, perUtente, utente);
    q.Open();
    const QString valore = q.Eof() ? QString() : q.Fields(0).AsString();
    q.Close();
    return valore;
}

} // namespace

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
void TTabXForm::scriviTabXInTransazione(const QString &colonna, const QString &nome, const QString &valore,
                                        bool perUtente)
{
    const bool memo = colonna == QLatin1String("MEMO");
    IBQuery &sel = letturaTabX(memo, perUtente);
    IBTransaction1->Assicura();
    preparaSelezioneTabX(sel, colonna, nome, perUtente, NumUser);
    sel.Open();
    const bool nuova = sel.Eof();
    sel.Close();
    const QString testo = ApostrofoInAcuto(valore);
    IBQuery &q = scritturaTabX(memo, perUtente, nuova);
    if (nuova) {
        q.SQL = {QStringLiteral("INSERT INTO TABX (CODICE,NOME,%1,UTENTE)").arg(colonna),
                 "VALUES (GEN_ID(CODICETABXCOUNTER,1), :NOME, :VALORE, :UTENTE)"};
        q.SetParam("NOME", nome);
        q.SetParam("VALORE", testoONull(testo));
        q.SetParam("UTENTE", perUtente ? QVariant(NumUser) : QVariant());
    } else {
        q.SQL = {QStringLiteral("UPDATE TABX SET %1=:VALORE WHERE (NOME=:NOME)").arg(colonna)};
        if (perUtente)
            q.SQL << "AND(UTENTE=:UTENTE)";
        q.SetParam("NOME", nome);
        q.SetParam("VALORE", testo);
        if (perUtente)
            q.SetParam("UTENTE", NumUser);
    }
    q.ExecSQL();
}

bool TTabXForm::scriviTabX(const QString &colonna, const QString &nome, const QString &valore, bool perUtente)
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
    return leggiTabX(letturaTabX(false, perUtente), IBTransaction1, "TESTO", nome, perUtente, NumUser);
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
    q.SQL = {QStringLiteral("SELECT NOME,TESTO FROM TABX"),
             QStringLiteral("WHERE (UTENTE=:UTENTE)AND(NOME STARTING WITH :PREFISSO)"), QStringLiteral("ORDER BY NOME")};
    IBTransaction1->Assicura();
    q.SetParam(QStringLiteral("UTENTE"), NumUser);
    q.SetParam(QStringLiteral("PREFISSO"), prefisso);
    q.Open();
    std::vector<std::pair<QString, QString>> valori;
    for (; !q.Eof(); q.Next())
        valori.emplace_back(q.Fields(0).AsString(), q.Fields(1).AsString());
    q.Close();
    return valori;
}

std::vector<std::pair<QString, QString>> TTabXForm::ElencoUtenti()
{
    std::vector<std::pair<QString, QString>> utenti;
    if (!IBDatabaseUser->Connected())
        return utenti;
    IBQuery &q = IstruzioneTenuta(QStringLiteral("UTENTI"), IBDatabaseUser, TransazioneUser);
    q.SQL = {QStringLiteral("SELECT NOMEUTENTE,CODICE FROM UTENTI ORDER BY NOMEUTENTE,CODICE")};
    TransazioneUser->Assicura();
    q.Open();
    for (; !q.Eof(); q.Next())
        utenti.emplace_back(q.Fields(0).AsString(), q.Fields(1).AsString());
    q.Close();
    return utenti;
}

bool TTabXForm::SettaValoreTabX(const QString &nome, const QString &testo, bool perUtente)
{
    return scriviTabX("TESTO", nome, testo, perUtente);
}

bool TTabXForm::SettaValoriTabX(const std::vector<std::pair<QString, QString>> &valori, bool perUtente,
                                QString *fallito)
{
    std::optional<GuardiaScrittura> g;
    for (const auto &[nome, testo] : valori) {
        try {
            if (!g)
                g.emplace(IBTransaction1);
            scriviTabXInTransazione("TESTO", nome, testo, perUtente);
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
    return leggiTabX(letturaTabX(true, perUtente), IBTransaction1, "MEMO", nome, perUtente, NumUser);
}

bool TTabXForm::SettaValoreMTabX(const QString &nome, const QString &memo, bool perUtente)
{
    return scriviTabX("MEMO", nome, memo, perUtente);
}

// ---------------------------------------------------------------- secrets

namespace {

// A transaction of the secrets' own: what the context holds pending is neither
// committed nor seen, what another workstation committed is, and a lock never waits.
struct TransazioneSegreti {
    IBTransaction tr;
    explicit TransazioneSegreti(IBDatabase *db) : tr(nullptr, db)
    {
        tr.Params = {OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion, OpzioneTransazione::NoWait};
        tr.StartTransaction();
    }
};

// The first row of the identity key: two workstations making it at once then
// agree on the older one.
QString leggiIdentita(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    q.SQL = {QStringLiteral("SELECT FIRST 1 TESTO FROM TABX"),
             QStringLiteral("WHERE (NOME=:NOME) AND (UTENTE IS NULL) AND (TESTO<>'') ORDER BY CODICE")};
    q.SetParam(QStringLiteral("NOME"), Impostazione::Nome(Chiave::IdentitaArchivio));
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

// The value of a clear copy in TABX, when there is one.
std::optional<QString> copiaInChiaro(IBDatabase *db, const QString &nome)
{
    TransazioneSegreti t(db);
    IBQuery q(nullptr, db, &t.tr);
    q.SQL = {QStringLiteral("SELECT TESTO FROM TABX WHERE (NOME=:NOME)")};
    q.SetParam(QStringLiteral("NOME"), nome);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return q.Fields(0).AsString();
}

// Removes the clear copies; one that cannot go now (a lock) goes at a later read.
void rimuoviCopiaInChiaro(IBDatabase *db, const QString &nome)
{
    try {
        TransazioneSegreti t(db);
        IBQuery q(nullptr, db, &t.tr);
        GuardiaScrittura g(&t.tr, GuardiaScrittura::Fine::Chiudendo);
        q.SQL = {QStringLiteral("DELETE FROM TABX WHERE (NOME=:NOME)")};
        q.SetParam(QStringLiteral("NOME"), nome);
        q.ExecSQL();
        q.Close();
        g.Conferma();
    } catch (const IBError &) {
    }
}

const QString TabellaSegreti = QStringLiteral("IMPOSTAZIONIRISERVATE");

} // namespace

void TTabXForm::assicuraTabellaSegreti()
{
    if (tabellaSegreti_)
        return;
    TransazioneSegreti t(IBDatabaseUser);
    IBQuery q(nullptr, IBDatabaseUser, &t.tr);
    q.SQL = {QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:NOME")};
    q.SetParam(QStringLiteral("NOME"), TabellaSegreti);
    q.Open();
    const bool manca = q.Fields(0).AsInteger() == 0;
    q.Close();
    if (manca) {
        // a users database of an older version: the table is added on first use
        q.SQL = {QStringLiteral("CREATE TABLE IMPOSTAZIONIRISERVATE ("), QStringLiteral("ARCHIVIO VARCHAR(38) NOT NULL,"),
                 QStringLiteral("NOME VARCHAR(64) NOT NULL,"), QStringLiteral("TESTO VARCHAR(255),"),
                 QStringLiteral("CONSTRAINT PK_IMPOSTAZIONIRISERVATE PRIMARY KEY (ARCHIVIO, NOME))")};
        try {
            GuardiaScrittura g(&t.tr, GuardiaScrittura::Fine::Chiudendo);
            q.ExecSQL();
            g.Conferma();
        } catch (const IBError &) {
            // another workstation made it at the same moment
            TransazioneSegreti c(IBDatabaseUser);
            IBQuery v(nullptr, IBDatabaseUser, &c.tr);
            v.SQL = {QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:NOME")};
            v.SetParam(QStringLiteral("NOME"), TabellaSegreti);
            v.Open();
            if (v.Fields(0).AsInteger() == 0)
                throw;
        }
    }
    tabellaSegreti_ = true;
}

QString TTabXForm::identitaArchivio(bool crea)
{
    {
        TransazioneSegreti t(IBDatabase1);
        const QString identita = leggiIdentita(IBDatabase1, &t.tr);
        if (!identita.isEmpty() || !crea)
            return identita;
        IBQuery q(nullptr, IBDatabase1, &t.tr);
        GuardiaScrittura g(&t.tr, GuardiaScrittura::Fine::Chiudendo);
        q.SQL = {QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO)"),
                 QStringLiteral("VALUES (GEN_ID(CODICETABXCOUNTER,1), :NOME, :TESTO)")};
        q.SetParam(QStringLiteral("NOME"), Impostazione::Nome(Chiave::IdentitaArchivio));
        q.SetParam(QStringLiteral("TESTO"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        q.ExecSQL();
        q.Close();
        g.Conferma();
    }
    TransazioneSegreti t(IBDatabase1);
    return leggiIdentita(IBDatabase1, &t.tr);
}

QString TTabXForm::ValoreSegreto(const QString &nome)
{
    if (!IBDatabaseUser->Connected())
        return {};
    const std::optional<QString> chiaro = copiaInChiaro(IBDatabase1, nome);
    const QString archivio = identitaArchivio(chiaro.has_value());
    if (archivio.isEmpty())
        return {};
    assicuraTabellaSegreti();
    std::optional<QString> valore;
    {
        TransazioneSegreti t(IBDatabaseUser);
        IBQuery q(nullptr, IBDatabaseUser, &t.tr);
        q.SQL = {QStringLiteral("SELECT TESTO FROM IMPOSTAZIONIRISERVATE WHERE (ARCHIVIO=:ARCHIVIO) AND (NOME=:NOME)")};
        q.SetParam(QStringLiteral("ARCHIVIO"), archivio);
        q.SetParam(QStringLiteral("NOME"), nome);
        q.Open();
        if (!q.Eof())
            valore = q.Fields(0).AsString();
    }
    if (!chiaro)
        return valore.value_or(QString());
    // the copy of an older version: kept here (unless a value already is) and removed there
    if (!valore) {
        SettaValoreSegreto(nome, *chiaro); // on failure the clear copy stays until it can move
        return *chiaro;
    }
    rimuoviCopiaInChiaro(IBDatabase1, nome);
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
        QStringList presenti;
        {
            TransazioneSegreti t(IBDatabase1);
            IBQuery q(nullptr, IBDatabase1, &t.tr);
            QStringList segnaposti;
            for (qsizetype i = 0; i < nomi.size(); ++i)
                segnaposti << QStringLiteral(":N%1").arg(i);
            q.SQL = {QStringLiteral("SELECT DISTINCT NOME FROM TABX WHERE NOME IN (") + segnaposti.join(',') +
                     QLatin1Char(')')};
            for (qsizetype i = 0; i < nomi.size(); ++i)
                q.SetParam(QStringLiteral("N%1").arg(i), nomi[i]);
            q.Open();
            for (; !q.Eof(); q.Next())
                presenti << q.Fields(0).AsString();
        }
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
        const QString archivio = identitaArchivio(true);
        assicuraTabellaSegreti();
        TransazioneSegreti t(IBDatabaseUser);
        IBQuery q(nullptr, IBDatabaseUser, &t.tr);
        GuardiaScrittura g(&t.tr, GuardiaScrittura::Fine::Chiudendo);
        q.SQL = {QStringLiteral("UPDATE OR INSERT INTO IMPOSTAZIONIRISERVATE (ARCHIVIO,NOME,TESTO)"),
                 QStringLiteral("VALUES (:ARCHIVIO, :NOME, :TESTO) MATCHING (ARCHIVIO,NOME)")};
        q.SetParam(QStringLiteral("ARCHIVIO"), archivio);
        q.SetParam(QStringLiteral("NOME"), nome);
        q.SetParam(QStringLiteral("TESTO"), testoONull(valore));
        q.ExecSQL();
        q.Close();
        g.Conferma();
    } catch (const IBError &) {
        return false;
    }
    rimuoviCopiaInChiaro(IBDatabase1, nome);
    return true;
}

// ---------------------------------------------------------------- TABX rows of kind TBX

namespace {
const char *kDoveTBX = "WHERE (CODPROGETTO=:PROGETTO) AND (CODSITUAZIONE=:SITUAZIONE) AND (NOME=:NOME) AND (UTENTE=:UTENTE)";

void chiaviTBX(IBQuery &q, const QString &p, const QString &s, const QString &n, int utente)
{
    q.SetParam("PROGETTO", p);
    q.SetParam("SITUAZIONE", s);
    q.SetParam("NOME", n);
    q.SetParam("UTENTE", utente);
}

QVariant numeroONull(const QString &s)
{
    if (s.isEmpty())
        return {};
    auto v = FormatiLibreria().StrToFloat(s);
    if (!v)
        throw IBError(QStringLiteral("'%1' non è un numero valido").arg(s), 0, {});
    return *v;
}

QVariant dataONull(const QString &s)
{
    if (s.isEmpty())
        return {};
    auto d = FormatiLibreria().StrToDate(s);
    if (!d)
        throw IBError(QStringLiteral("'%1' non è una data valida").arg(s), 0, {});
    return *d;
}
} // namespace

bool TTabXForm::VerificaEsistenzaInTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome)
{
    if (codProgetto.isEmpty() || codSituazione.isEmpty() || nome.isEmpty())
        return false;
    IBQuery q(nullptr, IBDatabase1, IBTransaction1);
    IBTransaction1->Assicura();
    q.SQL = {"SELECT * FROM TABX", kDoveTBX};
    chiaviTBX(q, codProgetto, codSituazione, nome, NumUser);
    q.Open();
    return !q.Eof();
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
        IBQuery q(nullptr, IBDatabase1, IBTransaction1);
        q.SQL = {"INSERT INTO TABX VALUES(GEN_ID(CODICETABXCOUNTER,1), :PROGETTO, :SITUAZIONE, 'TBX', :NOME,",
                 ":NUMERO, :TESTO, :DATA, :MEMO, :LIVELLO1, :LIVELLO2, :UTENTE)"};
        chiaviTBX(q, codProgetto, codSituazione, nome, NumUser);
        q.SetParam("NUMERO", numeroONull(numero));
        q.SetParam("TESTO", ApostrofoInAcuto(testo));
        q.SetParam("DATA", dataONull(data));
        q.SetParam("MEMO", ApostrofoInAcuto(memo));
        q.SetParam("LIVELLO1", numeroONull(livello1));
        q.SetParam("LIVELLO2", numeroONull(livello2));
        q.ExecSQL();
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
        IBQuery q(nullptr, IBDatabase1, IBTransaction1);
        q.SQL = {"UPDATE TABX SET NUMERO=:NUMERO, TESTO=:TESTO, DATA=:DATA, MEMO=:MEMO", kDoveTBX};
        chiaviTBX(q, codProgetto, codSituazione, nome, NumUser);
        q.SetParam("NUMERO", numeroONull(numero));
        q.SetParam("TESTO", testoONull(ApostrofoInAcuto(testo)));
        q.SetParam("DATA", dataONull(data));
        q.SetParam("MEMO", testoONull(ApostrofoInAcuto(memo)));
        q.ExecSQL();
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
    IBQuery q(nullptr, IBDatabase1, IBTransaction1);
    IBTransaction1->Assicura();
    q.SQL = {"SELECT TESTO, MEMO FROM TABX", kDoveTBX};
    chiaviTBX(q, codProgetto, codSituazione, nome, NumUser);
    q.Open();
    if (q.Eof())
        return false;
    if (!memTabX.SetV(nome, q.FieldByName("TESTO").AsString()))
        return false;
    memTabX.SetM(nome, q.FieldByName("MEMO").AsString());
    return true;
}

void TTabXForm::AggiornaParametriTabX()
{
    IBQuery q(nullptr, IBDatabase1, IBTransaction1);
    IBTransaction1->Assicura();
    q.SQL = {"SELECT * FROM TABX WHERE (UTENTE=:UTENTE) AND (TIPO='TBX')"};
    q.SetParam("UTENTE", NumUser);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const QString nome = q.FieldByName("NOME").AsString();
        const QString numero = q.FieldByName("NUMERO").IsNull() ? QString() : QString::number(q.FieldByName("NUMERO").AsInt64());
        const QString testo = q.FieldByName("TESTO").AsString();
        const QString data = q.FieldByName("DATA").AsString();
        const QString memo = q.FieldByName("MEMO").AsString();
        if (MemTabX::Riga *r = memTabX.Trova("TBX", nome)) {
            if (numero.isEmpty() && testo.isEmpty() && data.isEmpty() && memo.isEmpty()) {
                r->Numero.reset();
                r->Testo.clear();
                r->Data = QDate();
                r->Memo.clear();
            } else {
                if (!numero.isEmpty())
                    r->Numero = numero.toLongLong();
                if (!testo.isEmpty())
                    r->Testo = testo.left(128);
                if (!data.isEmpty())
                    r->Data = q.FieldByName("DATA").AsDate();
                if (!memo.isEmpty())
                    r->Memo = memo;
            }
        } else {
            memTabX.Inserisci("TBX", nome, numero, testo, data, memo, q.FieldByName("LIVELLO1").AsString(),
                              q.FieldByName("LIVELLO2").AsString(), QString::number(NumUser));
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
    QueryPlimbar->SQL = {"SELECT VALORE FROM TABPLIMBAR WHERE (UTENTE=:UTENTE) AND (INTESTAZIONE=:DITTA) AND (PARAMETRO=:PARAMETRO)"};
    QueryPlimbar->SetParam("UTENTE", QString::number(NumUser));
    QueryPlimbar->SetParam("DITTA", Ditta);
    QueryPlimbar->SetParam("PARAMETRO", parametro);
    QueryPlimbar->Open();
    const QString v = QueryPlimbar->Eof() ? QString() : QueryPlimbar->Fields(0).AsString();
    QueryPlimbar->Close();
    return v;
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
        q.SQL = {"SELECT VALORE FROM TABPLIMBAR WHERE (UTENTE=:UTENTE) AND (INTESTAZIONE=:DITTA) AND (PARAMETRO=:PARAMETRO)"};
        q.SetParam("UTENTE", utente);
        q.SetParam("DITTA", ditta);
        q.SetParam("PARAMETRO", parametro);
        q.Open();
        nuova = q.Eof();
        q.Close();
        if (nuova) {
            q.SQL = {"SELECT MAX(PROGRESSIVO) FROM TABPLIMBAR WHERE (UTENTE=:UTENTE)"};
            q.Open();
            const int progressivo = q.Fields(0).IsNull() ? 1 : q.Fields(0).AsInteger() + 1;
            q.Close();
            q.SQL = {"INSERT INTO TABPLIMBAR (UTENTE,INTESTAZIONE,PARAMETRO,VALORE,PROGRESSIVO)",
                     "VALUES (:UTENTE, :DITTA, :PARAMETRO, :VALORE, :PROGRESSIVO)"};
            q.SetParam("PROGRESSIVO", progressivo);
        } else {
            q.SQL = {"UPDATE TABPLIMBAR SET VALORE=:VALORE",
                     "WHERE (UTENTE=:UTENTE) AND (INTESTAZIONE=:DITTA) AND (PARAMETRO=:PARAMETRO)"};
        }
        q.SetParam("VALORE", testoONull(valore));
        q.ExecSQL();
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
        q.SQL = {"SELECT INTESTAZIONE, PARAMETRO, VALORE FROM TABPLIMBAR",
                 "WHERE (UTENTE=:UTENTE) AND (INTESTAZIONE IS NOT NULL)",
                 "ORDER BY INTESTAZIONE, PROGRESSIVO, UTENTE"};
        q.SetParam("UTENTE", QString::number(utente));
        q.Open();
        QString testo, ditta;
        for (; !q.Eof(); q.Next()) {
            const QString d = q.Fields(0).AsString();
            QString riga;
            if (d != ditta) {
                if (d.isEmpty())
                    continue;
                riga = "[" + d + "]\n";
                ditta = d;
            }
            const QString parametro = q.Fields(1).AsString();
            if (!parametro.isEmpty())
                riga += parametro + "=" + q.Fields(2).AsString();
            testo += riga + "\n";
        }
        q.Close();
        q.SQL = {"UPDATE UTENTI SET PLIMBAR=:TESTO WHERE CODICE=:CODICE"};
        q.SetParam("TESTO", testoONull(testo));
        q.SetParam("CODICE", utente);
        q.ExecSQL();
        g.Conferma();
    } catch (const IBError &) {
        try {
            RiavviaTransazione(TransazioneUser);
        } catch (const IBError &) {
        }
        MessageDlg("Errore interno di UPDATE: impossibile aggiornare i parametri plimbar dell'utente", TipoMsg::Error, mbOK);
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
    IBQuery q(nullptr, IBDatabase1, IBTransaction1);
    IBTransaction1->Assicura();
    q.SQL = {QStringLiteral("SELECT GEN_ID(%1,1) FROM RDB$DATABASE").arg(identificatore(nome))};
    q.Open();
    return QString::number(qint32(q.Fields(0).AsInt64()));
}

bool TTabXForm::CheckGeneratore(IBQuery *dataSet, const QString &nome)
{
    IBQuery q(nullptr, dataSet->Database(), dataSet->Transaction());
    dataSet->Transaction()->Assicura();
    q.SQL = {"SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME=:NOME"};
    q.SetParam("NOME", nome);
    q.Open();
    return !q.Eof();
}

bool TTabXForm::CreaGeneratore(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva, const QString &nome)
{
    try {
        IBQuery q(nullptr, dataSet->Database(), dataSet->Transaction());
        q.SQL = {"CREATE GENERATOR " + identificatore(nome)};
        q.ExecSQL();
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
        IBQuery q(nullptr, dataSet->Database(), dataSet->Transaction());
        q.SQL = {QStringLiteral("SET GENERATOR %1 TO %2").arg(identificatore(nome)).arg(valore)};
        q.ExecSQL();
    } catch (const IBError &) {
        ok = false;
    }
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    return ok;
}

namespace {
void inserisciChiave(IBQuery *ds, const QString &testoTabella, const QString &valoreSQL, const QVariant &valore)
{
    IBQuery q(nullptr, ds->Database(), ds->Transaction());
    const QString campo = identificatore(ds->Colonne()[0].nome);
    q.SQL = {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(testoTabella, campo, valoreSQL)};
    if (valore.isValid())
        q.SetParam("VALORE", valore);
    q.ExecSQL();
}
} // namespace

void TTabXForm::NuovoIntSuLast(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva)
{
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    dataSet->Last();
    const qint64 valore = dataSet->IsEmpty() ? 1 : dataSet->Fields(0).AsInt64() + 1;
    inserisciChiave(dataSet, identificatore(tabellaDi(dataSet)), ":VALORE", valore);
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
}

void TTabXForm::NuovoIntSuMax(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva, const QString &tabella)
{
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    IBQuery q(nullptr, dataSet->Database(), dataSet->Transaction());
    q.SQL = {QStringLiteral("SELECT MAX(%1) FROM %2").arg(identificatore(dataSet->Colonne()[0].nome), identificatore(tabella))};
    q.Open();
    const qint64 valore = q.Fields(0).IsNull() ? 1 : q.Fields(0).AsInt64() + 1;
    q.Close();
    inserisciChiave(dataSet, identificatore(tabella), ":VALORE", valore);
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
}

void TTabXForm::NuovoIntSuGeneratore(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                                     const QString &tabella, const QString &generatore)
{
    ChiudiTransEAggiorna(dataSet, bookmark, bookmarkValido, salva);
    inserisciChiave(dataSet, identificatore(tabella), QStringLiteral("GEN_ID(%1,1)").arg(identificatore(generatore)), {});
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
    inserisciChiave(dataSet, identificatore(t), QStringLiteral("GEN_ID(%1,1)").arg(identificatore(generatore)), {});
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
        MessageDlg("Questo record è già stato cancellato da un altro utente in un'altra sessione di lavoro", TipoMsg::Warning, mbOK);
        return false;
    }
    try {
        IBQuery q(nullptr, dataSet->Database(), dataSet->Transaction());
        q.SQL = {QStringLiteral("DELETE FROM %1 WHERE %2=:VALORE").arg(identificatore(tabella), identificatore(campo))};
        q.SetParam("VALORE", valore);
        q.ExecSQL();
        ChiudiTransazione(dataSet, bookmark, bookmarkValido, salva);
        AggiornaTabella(dataSet, 0, false);
        return true;
    } catch (const IBError &) {
        MessageDlg("Impossibile cancellare questo record, altri utenti stanno lavorando su questo record.", TipoMsg::Warning, mbOK);
        return false;
    }
}

void TTabXForm::Azzera(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva, const QString &tabella)
{
    if (MessageDlg("Confermare l'azzeramento della tabella?", TipoMsg::Confirmation, mbYesNo) != mrYes)
        return;
    try {
        AggiornaTabella(dataSet, 0, false);
        IBQuery q(nullptr, dataSet->Database(), dataSet->Transaction());
        q.SQL = {"DELETE FROM " + identificatore(tabella)};
        q.ExecSQL();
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
        const QString campo = identificatore(dataSet->Colonne().at(0).nome);
        IBQuery q(nullptr, dataSet->Database(), dataSet->Transaction());
        q.SQL = {QStringLiteral("UPDATE %1 SET %2=:VALORE WHERE %2=:VALORE").arg(identificatore(tabella), campo)};
        q.SetParam("VALORE", dataSet->Fields(0).Value());
        q.ExecSQL();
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
        stampa.ColonneRighe << identificatore(c) + " VARCHAR(1000)";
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
