#pragma once
// The query window: one class for both archives. It opens on one table with
// a row per field in the field grid (DBGrid1), lets the user mark the fields
// to show and write conditions, runs the grid through its engine and turns
// to the answer face (DBGrid2), with the one-record view inside it. Its
// widgets are its own, reached by their object names; the tools work on the
// field grid, the answer, and the settings and state the window keeps.
//
// TIBLQueryForm works on a Firebird table through a private connection that
// the entries of ApriQuery.h make; its work tables live in memory.
// TQelQueryForm works on an open Paradox table of the accounting program;
// its work tables are Paradox files under the work folder, with numbered
// substitutes while another window holds the standard files.
#include <QByteArray>
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/TabelleLavoro.h"
#include "platform/Dialoghi.h"
#include "platform/Esito.h"
#include "platform/Importo.h"
#include "query/GrigliaCampi.h"

class QAbstractItemModel;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTableView;
class QWidget;

namespace curavel {

class IBDatabase;
class TabellaParadox;
class TMotoreQuery;
class TTabXForm;
class TModelloRisposta;
struct InterlocutoreMotore;

// The query engine's questions (OK/Cancel) and messages, asked and shown over
// this window through the dialogs service.
InterlocutoreMotore InterlocutoreFinestra(QWidget *finestra);
class TModelloRecTmp;

inline const QString MsgQueryBloccata = QStringLiteral("Attenzione: operazione non possibile, la Query è bloccata!");
inline const QString MsgSqlCopiato = QStringLiteral("Script SQL copiato!");
inline const QString MsgStrumentoNonDisponibile =
    QStringLiteral("Strumento non ancora disponibile in questa versione della Query");

// The field grid's legend shows a condition with an operator as it must be
// written; CAMPO stands for the row's field name.
inline constexpr const char *LegendaEsempioCondizione = "(CAMPO like 'A%')";

// The window's later tools, each installed by the part that makes it.
// Field grid: InserisciRange (F6), InserisciFormule (F7), RaggruppaMesi (F8),
// EditorCondizione (F9), InserisciValore (F10), AggiungiTabella,
// EliminaTabella, ElabAvanzate, Precedente (F11), Successiva (F12),
// InserisciSomma; the advanced operations' choices CampiVisibili,
// BloccaQuery, QueryAffiancata, TogliQueryAffiancata, PassaPrecedente,
// PassaSuccessiva, EliminaSuccessiva. Answer: Font, Somma, Ordina, Grafico,
// Stampa, Esporta. History, silent until installed: CheckArchiviStorico
// (first activation), SalvaAspetto (back to the grid), StoricoAspetto (the
// grid shown again), ChiusuraStorico (closing; clears ProseguiChiusura to
// stay); PassaAQueryPrecedente (closing a successive query).
enum class IdStrumento {
    InserisciRange,
    InserisciFormule,
    RaggruppaMesi,
    EditorCondizione,
    InserisciValore,
    AggiungiTabella,
    EliminaTabella,
    ElabAvanzate,
    Precedente,
    Successiva,
    InserisciSomma,
    CampiVisibili,
    BloccaQuery,
    QueryAffiancata,
    TogliQueryAffiancata,
    PassaPrecedente,
    PassaSuccessiva,
    EliminaSuccessiva,
    Font,
    Somma,
    Ordina,
    Grafico,
    Stampa,
    Esporta,
    CheckArchiviStorico,
    SalvaAspetto,
    StoricoAspetto,
    ChiusuraStorico,
    PassaAQueryPrecedente,
    Quanti // the count, not a tool
};

// A row of the aspect table ASPRTMP.
struct RigaAspetto {
    int NCampo = 0;
    QString NomeCampo;
    int Dim = 0, Vis = 1, Pos = 0, Raggruppa = 0;
};

// A row of the one-record table RECTMP.
struct RigaRecord {
    QString NomeCampo, Dato;
};

// What the window knows of an answer field.
struct CampoRisposta {
    enum Genere { Altro, Virgola, Decimale, Memo, Blob };
    QString Nome;
    Genere Tipo = Altro;
    int Larghezza = 10; // display width, in characters
};

// What the caller sets between the window's creation and its showing; the
// tools read it.
struct ImpostazioniQuery {
    QString Ditta, CartellaLavoro, CartellaBin, CartellaDati;
    QString NomeTabella, CartellaTabella;
    QString FileIni; // the INI kept for the export
    // The opening: a condition written into the row of a field number, the
    // query run at once, then shown one record at a time.
    int NumeroCampoCondizione = 0;
    QString CondizioneIniziale;
    bool EseguiAllApertura = false;
    bool ApriSuUnRecord = false;
};

// Where the query stands: its keys in the history, the level of a successive
// query, its lock and side-by-side parts, the F11/F12 keys of the chain.
struct StatoQuery {
    bool ModalitaStorico = false;
    int Codice1Storico = 0;
    double Codice2Storico = 0;
    int LivelloSuccessiva = 0;
    double Codice2Successiva = 0;
    bool QuerySuccessiva = false, QueryBloccata = false, QueryAffiancata = false;
    bool F11Abilitato = false, F12Abilitato = false;
    // Cleared by the closing checks of the history to keep the window open.
    bool ProseguiChiusura = true;
    // While set the Firebird window's activation changes nothing (a dialog of
    // the export is closing over it).
    bool AttivazioneSospesa = false;
};

// The print's choices remembered from the last print: its project, title,
// note and font, and the text print's running totals by answer field.
struct MemoriaStampa {
    bool ProgettoReportAttuale = false;
    bool MemoEstesi = false, NumeraPagine = true;
    int TipoUltimoProgetto = 1;
    QString TitoloStampa, NoteStampa;
    QFont FontStampa;
    std::vector<Importo> TotaliCampo;
    // The one-record view's longest value: the room its print gives the values.
    int LunghezzaMassimaDato = 100;
};

class TQueryForm : public QDialog {
    Q_OBJECT
public:
    enum class Gemello { Firebird, Paradox };
    ~TQueryForm() override;

    Gemello Tipo() const { return gemello_; }
    bool Paradox() const { return gemello_ == Gemello::Paradox; }

    ImpostazioniQuery &Impostazioni() { return imp_; }
    const ImpostazioniQuery &Impostazioni() const { return imp_; }
    StatoQuery &Stato() { return stato_; }
    const StatoQuery &Stato() const { return stato_; }
    MemoriaStampa &UltimaStampa() { return stampa_; }
    const MemoriaStampa &UltimaStampa() const { return stampa_; }
    // The window was opened for a user: its company parameters are that
    // user's, read and written through a context of its own (else the INI's).
    bool ParametriUtente() const { return contestoPrivato_ != nullptr; }
    // That user's company parameter (ParametriUtente only).
    QString ParametroUtente(const QString &chiave) const;
    // Writes it; a failure says why (ParametriUtente only).
    Esito ScriviParametroUtente(const QString &chiave, const QString &valore) const;

    // ---- the field grid: the query the tools edit
    TGrigliaCampi &Griglia() { return TabIntTmp; }
    const TGrigliaCampi &Griglia() const { return TabIntTmp; }
    // The longest condition a row takes in this archive.
    int LunghezzaCondizione() const;
    // A condition being typed is written into the grid first.
    void PostaGriglia() { postaGriglia(); }
    // The field grid's current row index, -1 when none.
    int RigaCorrente() const;
    void VaiARiga(int indice);
    // The field grid's face is shown (not the answer's).
    bool GrigliaCampiMostrata() const;
    // The legends of F11 (back to the previous query) and F12 (the successive one) are shown.
    bool F11Mostrato() const;
    bool F12Mostrato() const;
    void MostraF11F12();

    TMotoreQuery *Motore() const { return motore_.get(); }
    // The answer TabRispTmp: its fields, current row and values.
    const std::vector<CampoRisposta> &CampiRisposta() const { return campi_; }
    bool RispostaAperta() const;
    int RigaCorrenteRisposta() const;
    // The answer grid on that row, at that column (-1: the one it stands on).
    void VaiARigaRisposta(int riga, int colonna = -1);
    int IndiceCampoRisposta(const QString &nome) const; // any case; -1 when absent
    // The value of a field at the current answer row; none without such a field or row.
    std::optional<QVariant> ValoreRisposta(const QString &campo) const;
    // The stored value of an answer cell.
    QVariant ValoreCella(int riga, int campo) const { return valore(riga, campo); }
    // The answer's rows (all of them fetched).
    int ContaRisposta();
    int RaggruppamentoCampo(int campo) const;
    // The answer grid as the user arranged it: the fields it shows in its
    // order, the title of a field's column, the font of its text.
    std::vector<int> ColonneMostrate() const;
    QString TitoloColonna(int campo) const;
    QFont FontRisposta() const;
    // The answer in that font, its rows as tall as the font needs.
    void ImpostaFontRisposta(const QFont &font);
    // The one-record view is shown in place of the answer.
    bool VistaUnRecord() const { return vistaUnRecord_; }

    const std::vector<RigaAspetto> &TabAspRTmp() const { return aspetto_; }
    // The answer grid's aspect as ASPRTMP keeps it (Raggruppa left 0).
    std::vector<RigaAspetto> AspettoGriglia() const;
    // ASPRTMP replaced whole (the Paradox window writes its file too).
    void ImpostaAspetto(std::vector<RigaAspetto> righe);
    const std::vector<RigaRecord> &TabRecTmp() const { return record_; }
    // The Paradox work tables' current files (a numbered one while another window holds the standard).
    QString FileIntTmp() const { return inttmp_.Percorso(); }
    QString FileAspRTmp() const { return asprtmp_.Percorso(); }
    QString FileRecTmp() const { return rectmp_.Percorso(); }

    int DeterminaNumeroMassimoRighe();
    int DeterminaNumeroMassimoRighe(int riga); // at an answer row
    static QString EliminaInvio2(const QString &testo);

    // "Esegui Query" and "Chiudi".
    void EseguiQuery();
    void Chiudi();
    // The picker's "&Ritorna" beside the answer's tools, the "Ritorna a Query"
    // button narrowed to make room and given that text.
    void AggiungiRitorna(const QString &testoRitornaQuery, const std::function<void()> &ritorna);

    // While one lives the window's grids are not repainted: the program
    // changes many rows at once.
    class DisegnoSospeso {
    public:
        explicit DisegnoSospeso(TQueryForm &f);
        ~DisegnoSospeso();
        DisegnoSospeso(const DisegnoSospeso &) = delete;
        DisegnoSospeso &operator=(const DisegnoSospeso &) = delete;

    private:
        TQueryForm &f_;
        bool griglia_, risposta_;
    };
    // While one lives the answer may be read again: at its end the answer's
    // columns are where the user left them, and the grid stands on a row.
    class AspettoConservato {
    public:
        explicit AspettoConservato(TQueryForm &f);
        ~AspettoConservato();
        AspettoConservato(const AspettoConservato &) = delete;
        AspettoConservato &operator=(const AspettoConservato &) = delete;

    private:
        TQueryForm &f_;
        QByteArray stato_;
    };
    // While one lives the window's grids take no input: a tool is at work on them.
    class GriglieFerme {
    public:
        explicit GriglieFerme(TQueryForm &f);
        ~GriglieFerme();
        GriglieFerme(const GriglieFerme &) = delete;
        GriglieFerme &operator=(const GriglieFerme &) = delete;

    private:
        TQueryForm &f_;
        bool griglia_, risposta_;
    };

    // The later tools (IdStrumento), with the window they act on: until a tool is
    // installed its button or key says it is not available and changes nothing.
    using Strumento = std::function<void(TQueryForm &)>;
    class TabellaStrumenti {
    public:
        Strumento &operator[](IdStrumento id) { return voci_[std::size_t(id)]; }

    private:
        std::array<Strumento, std::size_t(IdStrumento::Quanti)> voci_;
    };
    static TabellaStrumenti &Strumenti();
    void EseguiStrumento(IdStrumento id);

protected:
    TQueryForm(QWidget *owner, Gemello gemello, const QString &ditta, const QString &cartellaBin,
               const QString &cartellaLavoro);
    // The second half of the construction, once the engine exists.
    void Inizializza(std::unique_ptr<TMotoreQuery> motore);
    // The table the Paradox engine reads.
    void ImpostaTabellaParadox(TabellaParadox *tabella) { tabellaParadox_ = tabella; }
    // The window's own context, for that user's number.
    void CreaContestoPrivato(int utente);

    void done(int r) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // ---- the window's operations, run by its buttons, keys and menu
    void SettaggioControlli();
    void SettaFormRisposta();
    void MostraUnRecord();
    QString CaricaParametro(const QString &nome);
    // field grid
    void SelezionaRigaInt();
    void MettiParentesi();
    void InserisciNomeCampo();
    void SelezionaTutto();
    void DeselezionaTutto();
    // Ctrl+Delete: the current row after the grid's confirmation, field rows only.
    void EliminaRigaCorrente();
    // window
    void FormActivate();
    void RitornaAQuery();
    void CopiaSqlNelClipboard();
    void NumeroRecord();
    void ButtonCappottaClick();
    void TastoRisposta(int tasto);
    void TastoGriglia(int tasto);
    // The visible text of an answer cell, as the grid paints it.
    QString TestoRisposta(int riga, int campo) const;
    // The answer's model, as the engine holds it.
    QAbstractItemModel *TabRispTmp() const;

    void costruisci();
    void creaStrumentiRisposta();
    void creaGriglie();
    void creaPannelloCampi();
    void creaTastiRisposta();
    void creaPannelloEsecuzione();
    void creaMenu();
    void collegaSegnali();
    void preparaTabelleParadox();
    void chiudiTabelleParadox();
    void leggiCampiRisposta();
    void postaGriglia();
    void mostraLegenda(bool visibili);
    void mostraEsecuzione(bool inCorso);
    void posizioniUnRecord(bool unRecord);
    void rimettiStrumentiRisposta(bool visibili);
    void aggiornaLarghezze();
    void applicaChiusura();
    void scriviRecTmpParadox();
    bool memoEstesi();
    QString valoreUnRecord(int campo, int riga, QStringList &righe) const;
    void uscita();
    void aspettoBase();
    QVariant valore(int riga, int campo) const;

    // ---- components
    TModelloGriglia *ModelloGriglia;
    QTableView *DBGrid1, *DBGrid2;
    QWidget *Panel1, *Panel2, *Panel3, *Panel4, *Panel5;
    QPushButton *ButtonEseguiInterrogazione, *ButtonSelezionaTutto, *ButtonDeselezionaTutto, *ButtonAggiungiT,
        *ButtonEliminaT, *ButtonElabAvanzate, *ButtonChiudi;
    QPushButton *ButtonNumeroRecord = nullptr; // Firebird
    QLabel *StaticTotaleRecord = nullptr;      // Paradox
    QPushButton *ButtonFont, *ButtonCappotta, *ButtonSomma, *ButtonOrdina, *ButtonGrafico, *ButtonStampa,
        *ButtonEsporta, *ButtonRitornaQuery, *ButtonChiudi1;
    QLabel *LabelF3, *LabelF4, *LabelF5, *LabelF6, *LabelF11, *LabelF12;
    // Shown while a query runs: what the window is doing, and its stop (Esc too).
    QWidget *PanelEsecuzione;
    QLabel *LabelEsecuzione;
    QPushButton *ButtonInterrompi;
    QMenu *PopupMenu1;
    QAction *Precedente1, *Successiva1, *CopiaSqlnelclipboard1, *Inseriscisommaconraggruppamentocorrente1 = nullptr;

    // ---- state
    Gemello gemello_;
    ImpostazioniQuery imp_;
    // the field grid
    TGrigliaCampi TabIntTmp;
    std::unique_ptr<TTabXForm> contestoPrivato_;
    TabellaParadox *tabellaParadox_ = nullptr;
    StatoQuery stato_;
    MemoriaStampa stampa_;
    bool vistaUnRecord_ = false;
    // the one-record view after the next run ("1" of a window opened on one record)
    bool unRecordDopoEsecuzione_ = false;
    std::unique_ptr<TMotoreQuery> motore_;
    TModelloRisposta *modelloRisposta_;
    TModelloRecTmp *modelloRecord_;
    std::vector<CampoRisposta> campi_;
    std::vector<RigaAspetto> aspetto_;
    std::vector<RigaRecord> record_;
    TabellaLavoro inttmp_, asprtmp_, rectmp_;
    int rigaUnRecord_ = -1;
    // function keys pressed in the grids and not yet released
    QSet<int> tastiPremuti_;
    QByteArray statoRisposta_;
    bool attivata_ = false;
    bool chiusa_ = false;
    QPointer<QWidget> fuocoPrima_; // the focus when a query started running
    // the busy cursor while the answer is read
    std::optional<CursoreOccupato> occupato_;
};

class TIBLQueryForm : public TQueryForm {
    Q_OBJECT
public:
    // The table of the private connection db; a user number gives the window
    // a context of its own. `parametriScrittura` are the caller's connection
    // parameters: the export to a table of the archive writes through an
    // attachment of its own made with them (the window's own may only read);
    // empty: those of the window's connection.
    TIBLQueryForm(QWidget *owner, const QString &tabella, const QString &cartellaBin, const QString &cartellaLavoro,
                  const QString &ditta, IBDatabase *db, int utente, const QStringList &parametriScrittura = {});
    // A connection of the caller's own set to this window's archive with the
    // caller's connection parameters, for the export's writes.
    void PreparaScrittura(IBDatabase &archivio) const;

private:
    IBDatabase *db_;
    QStringList parametriScrittura_;
};

class TQelQueryForm : public TQueryForm {
    Q_OBJECT
public:
    // The caller's open Paradox table; the work tables under cartellaTemp's "QUERY" folder.
    TQelQueryForm(QWidget *owner, TabellaParadox *tabella, const QString &cartellaTemp, const QString &cartellaBin,
                  const QString &ditta);
};

} // namespace curavel
