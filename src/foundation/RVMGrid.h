#pragma once
// TRVMGrid: the system's data grid. A read-only table view over a query of the
// main archive, with a per-user column layout and sort (STOASP1), per-user
// colours and search switches (SETGRID), sorting by a double click on a title
// (Ctrl adds a column to a multi-column sort), the search dialog on the current
// column with incremental re-search, and its pop-up menu (F5, F6, F8, F9).
//
// The query has no open/close events of its own, so the grid opens and closes
// it (Apri, Chiudi) and calls the hosting form's handlers BeforeOpen, AfterOpen
// and BeforeClose around that, as the form's own data-set handlers would run.
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Apritore.h"
#include "foundation/AspettoGriglia.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RicercaGrigliaForm.h"

class QMenu;
class QAction;
class QTimer;

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;
class TRRVMGridForm;
class TPRVMGridForm;

// What the query builder receives when F8 hands it the grid's table.
struct TRichiestaQueryGriglia {
    IBDatabase *Database = nullptr;
    IBTransaction *Transazione = nullptr;
    QString Tabella;
    QString DirectoryBin, DirectoryLavoro, NomeDitta;
    int Modo = 0;
    QString FileIni;
    int Utente = 0;
};

// Installed by the query library; while it is not, F8 does nothing.
using ApriQueryGriglia = Apritore<void(const TRichiestaQueryGriglia &)>;
ApriQueryGriglia &GestoreQueryGriglia();

// The table named in a statement: the text between the first two double quotes
// that follow its first "FROM"; empty when the name is not in double quotes.
QString EstraiNomeTabella(const QStringList &sql);

class TRVMGrid : public QTableView {
    Q_OBJECT
public:
    explicit TRVMGrid(QWidget *parent = nullptr);
    ~TRVMGrid() override;

    // ---- settings of the place of use
    QStringList SQLIniziale;       // the query's statement before any search or sort
    bool TabellaPiccola = false;   // search and sort on every column
    QString TabellaAspettoGriglia; // empty: "STOASP1"
    void SetDatabaseImpostazioni(IBDatabase *db) { DatabaseImpostazioni = db; } // null: the query's own database
    int Situazione = 0;
    int Utente = 0;
    int TipoTabella = 0; // 0: query (the only kind of source here)
    int CodiceProgetto = 0;
    QString TabellaPosizioneFinestre; // empty: "STOPOS1"
    QString TabellaAspettoGriglie;    // empty: "SETGRID"
    QString CampiIndicizzati;         // indexed column names, ";" between them
    bool OrderBy = true;
    QStringList CampiPersonalizzati;           // upper-case column names ...
    QStringList CampiPersonalizzatiDecodifica; // ... and the SQL expression of each
    QString NomeTabella, DirectoryBin, FileIni, NomeDitta, DirectoryLavoro;
    bool AbilitaRicerca = true;
    bool AbilitaOrdinamento = true;
    bool OrdinaPerChiave = true;
    int Tag = 0;

    std::function<void()> OnInizioRicerca, OnFineRicerca;
    // The hosting form's handlers of the query's opening and closing.
    std::function<void()> BeforeOpen, AfterOpen, BeforeClose;

    QColor ColoreRecordSelezionato() const { return coloreRecord_; }
    bool RipristinoInCorso() const { return ripristino_; }

    // Binds the grid to a query (null binds the current one again).
    void SetSorgenteDati(IBQuery *q);
    IBQuery *SorgenteDati() const { return query_; }
    TModelloQuery *Modello() const { return modello_; }

    // Opens and closes the bound query through the hooks.
    void Apri();
    void Chiudi();
    // Opens the bound query through the hooks on the row whose key is
    // `chiave`, made current, whatever column the list is sorted on: the
    // sort always ends on its table's one-column key, so the row's place is
    // its sort values (read by its key) and the key, and the rows from it on
    // and those before it are two statements on them. The rows from it on as
    // Apri reads them, a block of the ones before it, and the rest of those
    // as the view climbs to them; whatever the list's length and sort, the
    // cost of reads by the key. A key the list lacks opens it on the next row
    // (sorted by the key alone) or at its start. False, the list opened from
    // its start as Apri does, when it has no one-column key.
    bool ApriSuChiave(const QVariant &chiave);
    // The row whose field `campo`, the list's key, holds `chiave` made
    // current: among the rows read, or the list opened again on it
    // (ApriSuChiave); a list that does not hold it is opened again on the row
    // that was current, and the answer is false. Only a list whose key is not
    // that one column is searched row by row.
    bool PosizionaSuChiave(const QString &campo, const QVariant &chiave);
    // Ctrl+End: the list's last row current at once; an ordered list is
    // opened on it (its statement in the opposite order), an unordered one
    // read whole. Ctrl+Home: the first row, the list opened from its start
    // again when it was opened on a row.
    void VaiAllUltimaRiga();
    void VaiAllaPrimaRiga();
    // A list whose order no index follows (the engine's plan sorts) is
    // sorted once per opening (Apri): its keys read in its order and kept
    // while its statement, sort and values stay, its rows then read by their
    // keys from any place of it, by ApriSuChiave, PosizionaSuChiave and
    // Ctrl+End alike. A row the list gains or moves (a save) is put in its
    // place among them by reads by the key. DimenticaOrdine drops them: the
    // next opening sorts again, showing what others committed (a refresh).
    void DimenticaOrdine();
    // The rows a list must have, counted at its opening, for its keys to be
    // kept (fewer: the engine sorts them at each step of that opening,
    // cheaply, a few rows more after saves too); 0: kept whatever its length.
    int SogliaChiaviTenute = 5000;
    // The row whose field `campo`, the list's key, holds `chiave`, among the
    // rows read, read again alone by its key as committed now; false when
    // the list does not hold it, its statement cannot be read so, or the row
    // is gone.
    bool RileggiRiga(const QString &campo, const QVariant &chiave);

    // Layout (STOASP1).
    void SalvaAspettoGriglia();
    void CaricaAspettoGriglia();
    void PersonalizzaGriglia();

    // Searches.
    void Ricerca() { RicercaSuCampoCorrente(); }
    void RicercaSuCampoCorrente();
    void AnnullaRicerca();
    void EseguiRicerca(); // the timer's tick
    void ApriQueryDaGriglia();
    void DimezzaLarghezzaColonna();

    // The grid's own pop-up menu; a form may hand its own, which gets a
    // separator and the grid's items appended.
    QMenu *MenuPopup() const { return menu_; }
    void ImpostaMenuForm(QMenu *menu);
    void AbilitaVociMenu();
    QAction *VoceRicerca() const { return aRicerca_; }
    QAction *VoceAnnulla() const { return aAnnulla_; }
    QAction *VoceChiave() const { return aChiave_; }
    QAction *VoceQuery() const { return aQuery_; }
    QAction *VoceDimezza() const { return aDimezza_; }
    QAction *VocePersonalizza() const { return aPersonalizza_; }

    // State, for forms and tests.
    int ModoOrdinamento() const { return modo_; }
    QString CampoOrdinato() const { return nomeOrd_; }
    int DirezioneOrdinamento() const { return direzione_; }
    struct ChiaveOrdinamento {
        QString nome, espressione;
        int indice = -1, direzione = 1;
    };
    const std::vector<ChiaveOrdinamento> &ChiaviOrdinamento() const { return chiavi_; }
    QString CondizioneRicerca() const { return condizione_; }
    QTimer *TimerRicerca() const { return timer_; }
    TRRVMGridForm *DialogoRicerca() const { return dialogo_; }
    QColor ColoreCampiIndicizzati() const { return coloreIndicizzati_; }
    QColor ColoreCampoOrdinato() const { return coloreOrdinato_; }
    bool TimerAbilitato() const { return timerRic_; }
    bool RicercaSempre() const { return ricF5Sempre_; }

    // Double click on the title of a column (as the header reports it).
    void OrdinaSuColonna(int colonna, Qt::KeyboardModifiers modificatori);

    IBDatabase *DatabaseEffettivo() const;
    QString NomeTabellaAspetto() const
    {
        return TabellaAspettoGriglia.isEmpty() ? QStringLiteral("STOASP1") : TabellaAspettoGriglia;
    }
    QString NomeTabellaPosizioni() const
    {
        return TabellaPosizioneFinestre.isEmpty() ? QStringLiteral("STOPOS1") : TabellaPosizioneFinestre;
    }
    QString NomeTabellaOpzioni() const
    {
        return TabellaAspettoGriglie.isEmpty() ? QStringLiteral("SETGRID") : TabellaAspettoGriglie;
    }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    friend class TRRVMGridForm;
    void leggiOpzioni();
    // The grid's settings for its place of use, read once per window.
    TImpostazioniGriglia &impostazioni();
    void primaAperturaDati();
    void dopoAperturaDati();
    void coloraTitoli();
    void cambiaModoOrdinamento(int modo);
    QString espressioneDi(const QString &nome, const QString &origine) const;
    QStringList righeChiave() const;
    bool inCampiIndicizzati(const QString &nome) const;
    QStringList originiSQLIniziale();
    void selezionaColonna(const QString &nome);
    void aspettoBaseGriglia(TPRVMGridForm *dlg);
    void rieseguiSicuro(const std::function<void()> &f);
    // Where an opening leaves the current row.
    enum class Posto { Inizio, Chiave, Fine };
    // Opens the query on the statement set, the current row at `posto`;
    // stesseColonne: the grid's columns, widths and layout kept.
    void apriPreparata(Posto posto, bool stesseColonne = false);
    QStringList senzaOrdine() const;
    // The table's key closes the sort (equal rows keep one order, and a row
    // is found again by its key).
    void ordineFinoAllaChiave();
    // The rows after (from the row on) or before a row, in the list's order,
    // given the row's values of each term of the sort.
    QString condizioneOrdine(bool precedenti, const QVariantList &valori) const;
    // The row's values of each term of the sort, read by its key; none when
    // the list does not hold it.
    std::optional<QVariantList> valoriOrdineDi(const QStringList &base, const QVariant &chiave);
    QString ordineSQL(bool rovesciato) const;
    // A list sorted on a column of a table its statement joins with LEFT
    // JOIN, then on its key (the documents on the client's name): the
    // engine reads the joined table by its index only with the inner join,
    // so the list is read in stretches. The rows with no value in the column
    // (no row joined, or a NULL in it) by the key; the others a span of the
    // column's values at a time, the joined table read by its index, each
    // span's rows sorted alone. Empty when the list is not of that kind.
    QString tabellaGiunta() const;
    // The stretches of such a list of statement `base` in its order
    // (rovesciato: the opposite), from its first row or from the row whose
    // sort values are `valori`, that row itself too when `compresa`: the
    // first one's statement and parameters set on `q`, the others as q's
    // chain (SQL and Seguito; SQLPrecedenti and SeguitoPrecedenti when
    // `precedenti`).
    void impostaTratti(IBQuery &q, const QStringList &base, bool rovesciato, const QVariantList *valori, bool compresa,
                       bool precedenti = false) const;
    // The rows before the first shown, for a list opened on a row: a block
    // put above, the rows on screen kept where they are.
    void righePrecedenti();
    // search dialog
    void cambioStringaRicerca();
    void ricercaGenerica();
    void caricaPosizioneFinestra();
    void salvaPosizioneFinestra();
    QString condizioneDaDialogo(bool &costruita);

    IBQuery *query_ = nullptr;
    IBDatabase *DatabaseImpostazioni = nullptr;
    TModelloQuery *modello_;
    QMenu *menu_, *menuProprio_;
    QAction *aRicerca_, *aAnnulla_, *aChiave_, *aQuery_, *aDimezza_, *aPersonalizza_;
    QTimer *timer_;
    QPointer<TRRVMGridForm> dialogo_;

    QColor coloreRecord_, coloreIndicizzati_, coloreOrdinato_;
    bool timerRic_ = true, ricF5Sempre_ = false;
    bool ripristino_ = false;

    // sort
    int modo_ = 0;
    QString nomeOrd_, esprOrd_;
    int indiceOrd_ = -1, direzione_ = 1;
    std::vector<ChiaveOrdinamento> chiavi_;

    // search
    QString nomeRic_, esprRic_, condizione_, connettivo_;
    GenereCampo genereRic_ = GenereCampo::Testo;
    QString ultimoTesto_;
    bool ultimoUpper_ = true;
    int ultimoTipo_ = 0;
    bool annullataConEsc_ = false;

    TImpostazioniGriglia impostazioni_;

    // origins of the fields of SQLIniziale, by its text
    QString sqlOrigini_;
    QStringList origini_;

    Qt::KeyboardModifiers modificatoriTitolo_;
    bool spostamentoInCorso_ = false;
    // The list's sort as the last opening wrote it, the lines before it, and
    // the key column when the sort is the table's one-column key.
    struct TermineOrdine {
        QString espressione;
        bool discendente = false;
    };
    std::vector<TermineOrdine> ordine_;
    // the sort a search under way asked for (its dialog's choice)
    std::vector<TermineOrdine> ordineRicerca_;
    void aggiungiTermine(const TermineOrdine &t);
    // the list's statement as its opening found it, before the sort
    QStringList senzaOrdine_;
    // joined tables' columns ("TABLE.COLUMN") and whether indexes begin
    // with them both ways, asked once
    mutable std::map<QString, bool> indicizzate_;
    QString colonnaChiave_;
    bool inPrecedenti_ = false;
    // the keys of a list its order sorts, as read by the opening that sorted
    struct ChiaviTenute {
        QString firma; // the statement, its order and its values
        std::shared_ptr<const std::vector<QVariant>> chiavi;
    };
    ChiaviTenute tenute_;
    // a list read in stretches: the keys of its rows with no value joined,
    // ascending, read once per opening (none for a key not of whole numbers)
    struct NonGiuntiTenuti {
        QString firma;
        std::shared_ptr<const std::vector<qint64>> chiavi;
    };
    mutable NonGiuntiTenuti nonGiunti_;
    // The list's rows, counted once per opening (DimenticaOrdine) up to one
    // past the larger of SogliaChiaviTenute and RigheSelezionePiccola: a list
    // read in stretches that has no more than the latter is sorted whole.
    static constexpr int RigheSelezionePiccola = 1000;
    mutable std::map<QString, int> righeContate_;
    int righeFinoA() const;
    std::shared_ptr<const std::vector<qint64>> nonGiuntiTenuti() const;
    // by the ordered statement's text: whether the engine sorts it (the
    // last PianiTenuti statements at most)
    static constexpr size_t PianiTenuti = 32;
    std::map<QString, bool> ordinaIlMotore_;
    QString firmaOrdine() const;
    bool aChiaviTenute();
    const std::vector<QVariant> &chiaviTenute();
    // Opens the list at the row of kept key `indice` (past the end: empty).
    void apriSuTenute(size_t indice, Posto posto, bool stesseColonne = false);
    // The place among the kept keys of the row of `chiave`, whose sort
    // values are `valori`: where it is when its neighbours agree, else found
    // by halves, each step a read by the key, and put there.
    size_t collocaTenuta(const QVariant &chiave, const QVariantList &valori);
};

} // namespace curavel
