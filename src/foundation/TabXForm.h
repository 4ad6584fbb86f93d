#pragma once
#include <map>
#include <utility>
#include <vector>
// The context object of one window: the user and company, the connections to
// the users database, the main archive and the optional archives, the settings
// stores (TABX, company parameters, MemTabX), the secrets, the generators'
// values and the window log. Never shown, and it shows nothing: a failure the
// operator is to be told is returned (an Esito) for the window to show. Its
// writes end through the write guard, retaining on the window's transaction,
// so that the window's open lists stay open. Its statements are operations of
// their own: OperazioniUtenti.h (the users database), RigheTabX.h (TABX),
// SegretiArchivio.h (the secrets) and TabelleModificabili.h (generators). A
// table edited in a grid with a save button is ModificaInGriglia.h's.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "foundation/ChiaveContesto.h"
#include "foundation/MemTabX.h"
#include "platform/Esito.h"
#include "platform/IBDatabase.h"

class QWidget;

namespace curavel {

enum class ColonnaTabX;

class TTabXForm : public QObject {
    Q_OBJECT
public:
    // Modalita: 0 users in the users database, 1 users in INI files, 3 no users database.
    explicit TTabXForm(QObject *owner = nullptr, int modalita = 0);
    ~TTabXForm() override;
    // What the construction has to tell: the users database that could not be
    // opened or made, or its TABSCRIPT table; the one who made it shows it.
    const Esito &Apertura() const { return apertura_; }

    // ---- identity: set by SetUserPerNum / SetUserPerNome
    int NumUser() const { return numUser_; }
    QString NomeUser() const { return nomeUser_; }
    QString PwdUser() const { return pwdUser_; }
    int Modalita() const { return modalita_; }
    QString Ditta() const { return ditta_; }

    void SetUserPerNum(int numero);
    void SetUserPerNome(const QString &nome);
    int GetNumUser() const { return numUser_; }
    QString GetNomeUser() const { return nomeUser_; }
    void CaricaUser(QStringList &lista);
    bool VerificaPasswordUser(const QString &nome, const QString &password);
    QString LeggiPasswordUser(const QString &nome);
    int LeggiCodiceUser(const QString &nome);
    QString LeggiDittaUser(const QString &nome);
    QString LeggiNomeUser(int numero);
    QString DecodificaNomeUser(int numero);
    int ProfiloSicurezzaUtente();
    QString CartellaHost() const { return cartellaHost_; }

    // ---- components
    const MemTabX &memTabX() const { return memTabX_; }
    // The archives, each with its default transaction (IBTransactionN on IBDatabaseN):
    //   IBDatabase1     the main archive (setting "Archivio"): clients, agenda, documents, registries
    //   IBDatabase2     the alternative company's archive (setting "ArchivioAlt"), when enabled
    //   IBDatabase3     the suggested services' archive (setting "ArchivioPrestazConsigliate"),
    //                   or the main archive's file when that setting is empty
    //   IBDatabase4     the imaging archive (setting "ArchivioFuji"), when enabled
    //   IBDatabase5     the accounting archive (setting "ContabArchivioFB")
    //   IBDatabaseUser  the users' database beside the installation (user/user.fdb)
    // The context owns them for its life: a caller uses them, never replaces them.
    IBDatabase *IBDatabase1() const { return ibDatabase1_; }
    IBDatabase *IBDatabase2() const { return ibDatabase2_; }
    IBDatabase *IBDatabase3() const { return ibDatabase3_; }
    IBDatabase *IBDatabase4() const { return ibDatabase4_; }
    IBDatabase *IBDatabase5() const { return ibDatabase5_; }
    IBDatabase *IBDatabaseUser() const { return ibDatabaseUser_; }
    // The main archive's writes: the default transaction. Each is handed out
    // to bind, read and write under a guard; only the context's owner ends or
    // restarts one (the window that owns its context, TFormCuravel).
    IBTransaction *IBTransaction1() const { return ibTransaction1_; }
    IBTransaction *IBTransaction2() const { return ibTransaction2_; }
    IBTransaction *IBTransaction3() const { return ibTransaction3_; }
    IBTransaction *IBTransaction4() const { return ibTransaction4_; }
    IBTransaction *IBTransaction5() const { return ibTransaction5_; }
    IBTransaction *TransazioneUser() const { return transazioneUser_; }

    // ---- connections (the path is the MemTabX value under nome); a failure
    // says why ("Errore apertura archivio" and the reason), the connection closed
    Esito ConnettiDatabase0(const QString &percorso);
    Esito ConnettiDatabase1(ChiaveContesto nome);
    Esito ConnettiDatabase2(ChiaveContesto nome);
    Esito ConnettiDatabase3(ChiaveContesto nome);
    Esito ConnettiDatabase4(ChiaveContesto nome);
    Esito ConnettiDatabase5(ChiaveContesto nome);

    // ---- window log: the window's handle for the host; a failure says why
    Esito ScritturaHandleDiApertura(int finestra, qint64 handle);

    // ---- script rows of the users database
    void IniScriptForm(const QString &progetto, const QString &scriptForm, const QString &contesto,
                       const QString &utente, const QString &script, const QString &forza);

    // ---- outside functions
    void AvviaFunzXDll(const QString &libreria, const QString &funzione, int valore);

    // ---- in-memory settings, by their catalogued names (memTabX by a name read from TABX)
    QString GetV(ChiaveContesto nome) const { return memTabX_.GetV(NomeContesto(nome)); }
    QString GetM(ChiaveContesto nome) const { return memTabX_.GetM(NomeContesto(nome)); }
    bool SetV(ChiaveContesto nome, const QString &testo) { return memTabX_.SetV(NomeContesto(nome), testo); }
    bool SetM(ChiaveContesto nome, const QString &memo) { return memTabX_.SetM(NomeContesto(nome), memo); }
    void Inserisci(const QString &tipo, ChiaveContesto nome, const QString &numero, const QString &testo,
                   const QString &data, const QString &memo, const QString &livello1, const QString &livello2,
                   const QString &utente)
    {
        memTabX_.Inserisci(tipo, NomeContesto(nome), numero, testo, data, memo, livello1, livello2, utente);
    }

    // ---- TABX key/value rows
    QString ValoreTabX(const QString &nome, bool perUtente);
    bool SettaValoreTabX(const QString &nome, const QString &testo, bool perUtente);
    // Several keys in one transaction, all or none; on failure the key that
    // could not be written.
    bool SettaValoriTabX(const std::vector<std::pair<QString, QString>> &valori, bool perUtente,
                         QString *fallito = nullptr);
    // The user's TESTO rows whose name starts with the prefix, in name order.
    std::vector<std::pair<QString, QString>> ValoriTabXConPrefisso(const QString &prefisso);
    // A statement kept prepared with the context under a name, on one of its
    // archives: what a window reads at every opening is prepared once.
    IBQuery &IstruzioneTenuta(const QString &nome, IBDatabase *db, IBTransaction *tr);
    // The users' names and codes, by name then code.
    std::vector<std::pair<QString, QString>> ElencoUtenti();
    QString ValoreMTabX(const QString &nome, bool perUtente);
    bool SettaValoreMTabX(const QString &nome, const QString &memo, bool perUtente);

    // ---- secrets (passwords) of the archive: kept in the users database under
    // the archive's identity, shared by every workstation as that database is,
    // and never in TABX, so that no query on the archive reads them. A clear
    // copy an older version left in TABX moves there as the archive is opened
    // (or at the first read or write, when it could not then). Without the
    // users database a secret reads empty and is not kept.
    QString ValoreSegreto(const QString &nome);
    bool SettaValoreSegreto(const QString &nome, const QString &testo);
    // Moves every clear copy of a secret of the catalogue out of TABX; run as
    // the archive is opened, so that no query reads one even before the first
    // read. One that cannot move now (a lock) moves at a later opening or read.
    void SpostaSegretiInChiaro();

    // ---- TABX rows of kind TBX; a failed write says which parameter it could not write
    bool VerificaEsistenzaInTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome);
    Esito AggiungiParametroInTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome,
                                  const QString &numero, const QString &testo, const QString &data, const QString &memo,
                                  const QString &livello1, const QString &livello2);
    Esito ScriviParametroInTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome,
                                const QString &numero, const QString &testo, const QString &data, const QString &memo);
    bool CaricaParametroDaTabX(const QString &codProgetto, const QString &codSituazione, const QString &nome,
                               const QString &numero = {}, const QString &testo = {}, const QString &data = {},
                               const QString &memo = {}, const QString &livello1 = {}, const QString &livello2 = {});
    void AggiornaParametriTabX();

    // ---- company parameters; a write rebuilds the user's mirror even when it
    // failed, and says what went wrong first (the parameter, else the mirror)
    QString CaricaParametro(const QString &parametro);
    Esito ScriviParametroPlimbar(const QString &ditta, const QString &parametro, const QString &valore);
    Esito SettaParametro(const QString &parametro, const QString &valore);
    Esito ScriviPlimbar(int utente);
    void CaricaPlimbar() {}
    void SettaFileIni(const QString &sezione, const QString &chiave, const QString &valore);
    QString FileIniUtente() const;

    // ---- generators: the next value of one of the main archive's
    QString ValoreGeneratore(const QString &nome);

    // Password of the database server's administrator used when none is given:
    // the ISC_PASSWORD setting of the environment, "masterkey" by default.
    static QString PasswordPredefinita();

private:
    friend class TFormCuravel;
    friend struct ProprietarioContesto; // the tests' support
    // The owner of one of the transactions handed out above; null for another.
    TransazionePropria *propria(const IBTransaction *tr) const;

    int numUser_ = 0;
    QString nomeUser_;
    QString pwdUser_;
    int modalita_ = 0;
    QString ditta_;
    MemTabX memTabX_;
    IBDatabase *ibDatabase1_, *ibDatabase2_, *ibDatabase3_, *ibDatabase4_, *ibDatabase5_, *ibDatabaseUser_;
    TransazionePropria *ibTransaction1_, *ibTransaction2_, *ibTransaction3_, *ibTransaction4_, *ibTransaction5_,
        *transazioneUser_;
    IBQuery *queryPlimbar_;

    Esito connetti(IBDatabase *db, const QString &percorso);
    Esito connettiArchivio(const QString &percorso);
    // The prepared reads of TABX (TESTO or MEMO, for all or per user), made on first use.
    IBQuery &letturaTabX(bool memo, bool perUtente);
    IBQuery *letturaTabX_[4] = {};
    std::map<QString, IBQuery *> tenute_;
    // The prepared writes: the same for an insert or an update.
    IBQuery &scritturaTabX(bool memo, bool perUtente, bool nuova);
    IBQuery *scritturaTabX_[8] = {};
    bool scriviTabX(ColonnaTabX colonna, const QString &nome, const QString &valore, bool perUtente);
    void scriviTabXInTransazione(ColonnaTabX colonna, const QString &nome, const QString &valore, bool perUtente);
    // The secrets' table of the users database, made once a context.
    void assicuraTabellaSegreti();
    bool tabellaSegreti_ = false;
    QString cartellaHost_;
    Esito apertura_;
};

} // namespace curavel
