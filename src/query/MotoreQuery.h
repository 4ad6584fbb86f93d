#pragma once
// The query engine of a query window: turns its field grid into one SELECT
// (or parts joined by UNION), runs it into the answer and says whether an
// answer came. One engine with a dialect per archive: TIBFQuerForm over the
// main archive, TFunzQuerForm over the accounting program's Paradox tables.
// In the copy mode a run only builds the statement, kept for the clipboard.
// The engine shows no dialog: what it asks and tells the operator on the way
// goes to the window that runs it (Operatore).
//
// A query only reads: the Firebird answer runs in a read-only transaction of
// the engine's own, and a statement that asks a generator for a value is
// refused before it reaches the archive.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/Esito.h"
#include "platform/IBDatabase.h"
#include "platform/Segnalazione.h"
#include "query/CostruzioneSQL.h"
#include "query/GrigliaCampi.h"
#include <optional>

class QAbstractItemModel;
class QWidget;

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;
class TabellaParadox;
class TModelloQuery;
struct TabellaCalcolata;
class TRispostaParadox;

inline const QString MsgSintassiQuery =
    QStringLiteral("Si prega di verificare la sintassi delle condizioni o dei collegamenti");
inline const QString MsgQueryInterrotta = QStringLiteral("Esecuzione della query interrotta dall'utente.");
inline const QString MsgGeneratoreQuery =
    QStringLiteral("La query chiede un nuovo valore a un generatore dell'archivio (GEN_ID o NEXT VALUE FOR): "
                   "una consultazione non può modificare l'archivio, la query non viene eseguita.");
inline const QString MsgRoutineQuery =
    QStringLiteral("La query chiama una procedura o una funzione dell'archivio (o EXECUTE): "
                   "una consultazione non può modificare l'archivio, la query non viene eseguita.");
inline const QString MsgIlleggibileQuery =
    QStringLiteral("La query contiene un testo che non si può leggere con certezza (virgolette o commento non "
                   "chiusi, caratteri speciali fuori dalle virgolette, un numero attaccato a un nome): "
                   "la query non viene eseguita.");

// A column's stored layout, recalled after a run for the window to apply.
struct LayoutCampo {
    QString NomeCampo;
    int Dim = 0, Vis = 1, Pos = 0;
};

// The operator as the engine meets it on the way: a question answered OK
// (true) or Cancel, and a message to read. Supplied by the window that runs
// the engine, which asks and shows them through the dialogs service; with
// none given nothing is asked (the answer is Cancel) and nothing shown.
struct InterlocutoreMotore {
    Domanda Chiedi;
    std::function<void(const Segnalazione &)> Segnala;

    bool chiedi(const QString &domanda) const { return Chiedi && Chiedi(domanda); }
    void avvisa(const QString &testo) const
    {
        if (Segnala)
            Segnala({testo, Segnalazione::Genere::Avviso});
    }
};

class TMotoreQuery : public QObject {
    Q_OBJECT
public:
    TMotoreQuery(QObject *owner, TGrigliaCampi *griglia, const QString &cartellaDati, const QString &cartellaLavoro);
    ~TMotoreQuery() override;

    InterlocutoreMotore Operatore;
    // The statement the last run built in the copy mode, for the clipboard.
    QString TestoCopia;

    bool ModoCopiaSql = false;
    bool OrdinamentoApplicato = false;
    // The grouping and sort code of each answer column, by position from 0
    // (five digits: descending, two of sort place, totalled, digit grouping).
    // It grows with the answers; a column beyond it has code 0.
    std::vector<int> CodiciRaggruppa;
    QString CartellaDati, CartellaLavoro;

    int Codice(int colonna) const;
    void ImpostaCodice(int colonna, int codice);
    int TipoRaggruppamento(int colonna) const;
    bool ControlloSuTotali(int colonna) const;
    // Digit 5 of the column's code becomes the first character of `testo`.
    void AggTipoRaggruppamento(int colonna, const QString &testo);
    // The codes stored with an aspect: every code 0, then the code of each
    // stored row's column (NCampo) its Raggruppa; the aspect table's primary
    // index starts with Codice1 and Codice2.
    void InizializzaRaggruppa(TabellaParadox &aspetto, int codice1, double codice2);

    // The answer, whatever holds it: all its rows, their values by position,
    // the names and type codes (TipoCampo) of its columns.
    virtual int ContaRisposta() = 0;
    // Every row counted as the answer's opening runs (in the worker, the
    // window told, the stop possible): by the engine over the answer's own
    // statement when its rows are not all read yet; none, after telling the
    // operator why, when the count failed or was stopped.
    std::optional<int> ContaRispostaTutta();
    virtual QVariant ValoreRisposta(int riga, int colonna) = 0;
    virtual QStringList NomiCampiRisposta() const = 0;
    virtual int TipoCampoRisposta(int colonna) = 0;
    // The answer opened again on these lines (a sort added or removed): the
    // same source it read last, its columns unchanged. A failure tells its reason.
    Esito RiapriRisposta(const QStringList &sql);
    // Why the statement may not run (it could change the archive); empty when it may.
    QString Rifiuto(const QStringList &sql);

    // Whether the answer is being read: its statement runs in a worker while
    // the window goes on processing its events, shows its stop and starts
    // nothing else.
    bool InEsecuzione() const { return esecuzioni_ > 0; }
    // Stops the statement being read; the run then fails as interrupted.
    void Interrompi();
    // Whether the user stopped the last reading of the answer.
    bool Interrotta() const { return interrotta_; }
    // Told true as the answer starts being read, false as it ends.
    std::function<void(bool)> CambioEsecuzione;

    TGrigliaCampi *Griglia() const { return griglia_; }
    // Runs the grid: one part, or (several parts) each part and then their union.
    bool EseguiInterrogazione(bool piuParti = false);
    // The rows with Numero from primo to ultimo: built, then run (or, in the
    // copy mode, written into the memo).
    bool Interroga(int primo, int ultimo);
    // The statement of the last run, as lines.
    const QStringList &SQLRisposta() const { return sql_; }

    virtual int DeterminaTipoCampo(const QString &nome) = 0;
    // The grid filled with one row per field of the table, all shown.
    virtual bool RiempiTabIntTmp(TGrigliaCampi &griglia) = 0;
    virtual QAbstractItemModel *ModelloRisposta() const = 0;
    virtual bool RispostaAperta() const = 0;
    virtual void ChiudiRisposta() = 0;
    virtual QString NomeTabella() const = 0;

    // Where a run stands: the level of a successive query (whose source is
    // the answer table of the level before, in CartellaSuccessive below the
    // work folder), whether the stored aspect is recalled after a run and
    // under which key (Codice1/Codice2 at level 0, 2000/Codice2Successiva
    // above), and the folder of the partial answers of a run of several
    // parts. Sincronizza, when set, fills them from the window before a run.
    int Livello = 0;
    bool Storico = false;
    int Codice1 = 0;
    double Codice2 = 0, Codice2Successiva = 0;
    QString CartellaSuccessive = QStringLiteral("QUERY/RISPTMP/RISPSUCC/");
    QString CartellaParti = QStringLiteral("QUERY/RISPTMP/RISPTAB/");
    std::function<void(TMotoreQuery &)> Sincronizza;
    // The history key of the query run (Codice1 2000 above level 0).
    int Codice1Corrente() const { return Livello > 0 ? 2000 : Codice1; }
    double Codice2Corrente() const { return Livello > 0 ? Codice2Successiva : Codice2; }
    // The layout the last run's aspect recall found; the window applies it
    // when it shows the answer, and empties it.
    std::vector<LayoutCampo> LayoutRichiamato;

    // The answers of the stored queries the grid's side-by-side blocks name,
    // produced when missing; false stops the run. And a changed query checked
    // against its successive query; false keeps the window where it is.
    virtual bool TestQueryCollegate() { return true; }
    virtual bool ValidazioneNuovaRisposta() { return true; }

protected:
    virtual Dialetto dialetto() const = 0;
    // The answer opened on these lines; a failure tells the engine's reason.
    // Its statement is read inside an Esecuzione, and can be stopped.
    virtual Esito apriRisposta(const QStringList &sql) = 0;
    // The statement being read stopped: the engine's own cancellation.
    virtual void interrompi() = 0;
    // Every row of the answer read, stoppable as its opening, before they are
    // copied; a failure tells the engine's reason.
    virtual Esito leggiTutta() { return true; }
    // The answer's rows counted into `righe`, stoppable as its opening; a
    // failure tells the engine's reason. By default every row is read and counted.
    virtual Esito contaTutta(int &righe);
    // A reading of the answer, for its scope: the window told, the stop possible.
    class Esecuzione {
    public:
        explicit Esecuzione(TMotoreQuery &m);
        ~Esecuzione();
        Esecuzione(const Esecuzione &) = delete;
        Esecuzione &operator=(const Esecuzione &) = delete;

    private:
        TMotoreQuery &m_;
    };
    // Whether a window guards the engine's readings (CambioEsecuzione set):
    // only then are they waited on with the events running, and stoppable.
    bool attesaGuardata() const { return bool(CambioEsecuzione); }
    // What a failed opening tells the user: the interruption, or the syntax
    // message with the engine's reason.
    QString testoFallimento(const QString &errore) const;
    // The memo's text in the copy mode.
    virtual QStringList testoCopia(const QStringList &sql) const = 0;
    // The source table can be read; otherwise a warning for the user.
    virtual Esito verificaTabella() = 0;
    virtual void inizioEsecuzione() {}
    // A run of several parts: each part, then their union.
    virtual bool eseguiParti(bool &segnalato);
    // The stored aspect recalled after a successful run in stored mode.
    virtual void richiamaAspetto() {}
    bool interroga(int primo, int ultimo, bool &segnalato, bool calcola = true);
    QStringList &sqlRisposta() { return sql_; }
    // The total of a SUMNOGROUP, as a number with a point; none after a failure (told).
    virtual std::optional<QString> totale(const QStringList &sql) = 0;
    // The names of the archive's procedures, functions and packages.
    virtual QSet<QString> routineArchivio() { return {}; }
    // The answer re-pointed to a work table holding these rows ("SUMPROG",
    // "INTERO"); `sql` receives the statement that now reads it. A failure
    // tells the engine's reason.
    virtual Esito pubblicaCalcolata(const TabellaCalcolata &t, const QString &nome, QStringList &sql) = 0;

private:
    bool campiCalcolati(int primo, int ultimo, bool &segnalato);
    TGrigliaCampi *griglia_;
    QStringList sql_;
    int esecuzioni_ = 0;
    bool interrotta_ = false;
    QString errore_; // the engine's reason when the run's answer could not be opened
};

class TIBFQuerForm : public TMotoreQuery {
    Q_OBJECT
public:
    // Folders as the window gives them; the user number, company and bin
    // folder are taken for the window's tools.
    TIBFQuerForm(QObject *owner, int utente, IBDatabase *db, TGrigliaCampi *griglia, const QString &tabella,
                 const QString &cartellaDati, const QString &cartellaLavoro, const QString &ditta = {},
                 const QString &cartellaBin = {});
    ~TIBFQuerForm() override;

    // The answer's statement read again, forwards only, in the engine's read
    // transaction (the snapshot the answer was read in): a long write-out
    // row by row, only the current row kept.
    class Rilettura {
    public:
        explicit Rilettura(TIBFQuerForm &motore);
        ~Rilettura();
        Rilettura(const Rilettura &) = delete;
        Rilettura &operator=(const Rilettura &) = delete;

        const std::vector<IBQuery::Colonna> &Colonne() const;
        bool Fine() const;
        void Avanti();
        // The current row's value (an Importo for an amount).
        const QVariant &Valore(int colonna) const;
        // A text column's bytes as read; none when NULL, binary or not a text.
        std::optional<QByteArrayView> Testo(int colonna) const;

    private:
        std::unique_ptr<IBQuery> q_;
    };

    int DeterminaTipoCampo(const QString &nome) override;
    bool RiempiTabIntTmp(TGrigliaCampi &griglia) override;
    QAbstractItemModel *ModelloRisposta() const override;
    bool RispostaAperta() const override;
    void ChiudiRisposta() override;
    QString NomeTabella() const override { return tabella_; }
    int ContaRisposta() override;
    QVariant ValoreRisposta(int riga, int colonna) override;
    QStringList NomiCampiRisposta() const override;
    int TipoCampoRisposta(int colonna) override;
    // The answer's columns as the archive describes them; after computed
    // columns, the query's own followed by one double per computed column.
    std::vector<IBQuery::Colonna> ColonneRisposta() const;
    // The answer's rows when it holds them all already (read to its end, or
    // computed in memory); none while rows are still to be read.
    std::optional<int> RigheTutteLette() const;
    // The rows of the answer read from the archive so far.
    int RigheLette() const;

    // The fields of a table of the archive in their order, with their type codes.
    std::vector<std::pair<QString, int>> CampiTabella(const QString &tabella);
    // The tables of the archive a query can link: neither views nor system tables, in name order.
    QStringList TabelleCollegabili();
    // The archive as the engine's connection names it (a file, or server:path),
    // and the file the server says it is (empty when it does not say).
    QString NomeArchivio() const;
    QString FileArchivioDelServer();
    // The user the archive knows the engine's attachment by, and the options
    // of the transaction the answer is read in.
    QString UtenteArchivio();
    OpzioniTransazione OpzioniLettura() const;

protected:
    Dialetto dialetto() const override { return Dialetto::Firebird; }
    Esito apriRisposta(const QStringList &sql) override;
    QStringList testoCopia(const QStringList &sql) const override { return RaddoppiaApostrofi(sql); }
    void interrompi() override;
    Esito leggiTutta() override;
    Esito contaTutta(int &righe) override;
    Esito verificaTabella() override;
    std::optional<QString> totale(const QStringList &sql) override;
    Esito pubblicaCalcolata(const TabellaCalcolata &t, const QString &nome, QStringList &sql) override;
    QSet<QString> routineArchivio() override;

private:
    int utente_;
    IBDatabase *db_;
    QString tabella_, ditta_, bin_;
    std::unique_ptr<TransazionePropria> lettura_;
    std::unique_ptr<IBQuery> risposta_;
    std::unique_ptr<TModelloQuery> modello_;
    // computed columns: the work table in memory, and the columns it describes
    std::unique_ptr<TRispostaParadox> calcolata_;
    std::vector<IBQuery::Colonna> colonneCalcolate_;
    // the fields of the tables read so far, for the window's life
    std::map<QString, std::vector<std::pair<QString, int>>> tipi_;
};

class TFunzQuerForm : public TMotoreQuery {
    Q_OBJECT
public:
    // `tabella` is the window's open table; the answer's folder is its folder.
    TFunzQuerForm(QObject *owner, TGrigliaCampi *griglia, TabellaParadox *tabella, const QString &cartellaDati,
                  const QString &cartellaLavoro, const QString &ditta = {}, const QString &cartellaBin = {});
    ~TFunzQuerForm() override;

    // The Paradox field grid table (Numero, Nome 27, Mostra, Condizione 255,
    // primary index on Numero), its folder made when missing; the second
    // form leaves it closed.
    static void CreaTabIntTmp(TabellaParadox &t, const QString &cartella, const QString &nome);
    static void CreaTabIntTmp2(const QString &cartella, const QString &nome);

    TRispostaParadox *Risposta() const { return risposta_.get(); }
    int DeterminaTipoCampo(const QString &nome) override;
    bool RiempiTabIntTmp(TGrigliaCampi &griglia) override;
    QAbstractItemModel *ModelloRisposta() const override;
    bool RispostaAperta() const override;
    void ChiudiRisposta() override;
    QString NomeTabella() const override;
    int ContaRisposta() override;
    QVariant ValoreRisposta(int riga, int colonna) override;
    QStringList NomiCampiRisposta() const override;
    int TipoCampoRisposta(int colonna) override;
    // The work table the answer reads after computed columns; empty otherwise.
    QString FileTabellaCalcolata() const { return fileCalcolato_; }
    // The table a run reads: the window's, the answer table of the level
    // before, or the replacing table of a side-by-side part.
    TabellaParadox *Sorgente() const;

    // The answer copied (structure and rows) into a new table, replacing one of that name;
    // kept open, the next run reading that table takes its rows without reading the file.
    void CopiaRisposta(const QString &percorso, bool tieniAperta = false);
    // Set while the runs whose answer a chain passes on run: their answer stays
    // in its SQL database, where the next level's run takes it up.
    bool ConservaRisposta = false;

    // Chained and linked answers, stored aspects and several parts (CatenaRisposte.cpp).
    bool TestQueryCollegate() override;
    bool ValidazioneNuovaRisposta() override;
    // The successive code found by the last validation (0 when none).
    double SuccessivaValidata = 0;
    void ModificaStoQuerySucc(double successiva);
    bool EsisteAspettoCompatibile(int codice1, double codice2);
    void RecuperaAspettodaStorico(int codice1, double codice2);
    void CreaRisposteMultiple();
    bool CuciTabelleSenzaBuchi(int parti);
    void CreaIndiceTabellaRisposta(const QString &tabella);
    void CuciTabelleConBuchi(int parti, const QString &tabella);
    bool AppendiTabelleCompatibili(int parti);
    void AppendiTabelle(int parti, const QString &tabella);
    // The work folder's folders with a separator at the end.
    QString CartellaPartiPiena() const;
    QString CartellaSuccessivePiena() const;

protected:
    Dialetto dialetto() const override { return Dialetto::Paradox; }
    Esito apriRisposta(const QStringList &sql) override;
    void interrompi() override;
    QStringList testoCopia(const QStringList &sql) const override;
    Esito verificaTabella() override;
    std::optional<QString> totale(const QStringList &sql) override;
    Esito pubblicaCalcolata(const TabellaCalcolata &t, const QString &nome, QStringList &sql) override;
    void inizioEsecuzione() override;
    bool eseguiParti(bool &segnalato) override;
    void richiamaAspetto() override;

private:
    QString cartellaTabella() const;
    TabellaParadox *tabella_;
    // the level's source, or a side-by-side part's, while a run reads it
    std::unique_ptr<TabellaParadox> livello_, parte_;
    std::unique_ptr<TabellaParadox> conservata_; // the answer last kept open
    QString livelloMancante_;
    QString ditta_, bin_;
    std::unique_ptr<TRispostaParadox> risposta_;
    // the folder the answer reads: the table's, or the work table's after computed columns
    QString cartellaRisposta_, fileCalcolato_;
};

// The type code of a Firebird column (RDB$FIELD_TYPE, sub-type, scale).
int TipoCampoFirebird(int tipo, int sottotipo, int scala);
// The type code of an answer column (its SQL type, sub-type and scale).
int TipoCampoColonna(const IBQuery::Colonna &c);

inline const QString MsgErroreSumNoGroup = QStringLiteral("Errore nell' esecuzione di SUMNOGROUP");
inline const QString MsgOrdinamentoSommaProg =
    QStringLiteral("Errore impostazioni campi ordinamento! Verificare e correggere");

// A grouping code's five digits as text ("00000" for 0; of a longer number the last five).
QString CifreCodice(int codice);
// Digits 2 and 3: the place in the sort key, 0 when not sorted.
int EstraiPosizioneOrdinamento(int codice);
// Digit 4: 1 when the column is totalled.
int EstraiStampaTotale(int codice);

} // namespace curavel
