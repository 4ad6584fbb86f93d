#pragma once
// The migration window: the list of the older installation's tables (Paradox
// tables under LavoroDir, tables of the older archive), which of them can be
// read, the operator's choice, and the run that imports the chosen ones in
// list order, each by its importer, with a running account in the memo.
#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

#include "foundation/FormCuravel.h"
#include "migration/ImportTabella.h"
#include "platform/Paradox.h"

class QCheckBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLineEdit;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QTimer;

namespace curavel {

class IBDatabase;
class IBQuery;
class TransazionePropria;
class TInfoElabForm;
struct MembroImpostazioni;
struct VoceElenco;

// One row of the list: the old table, its folder under LavoroDir
// ("FIREBIRD" for the older archive), and S: 1 chosen, 0 not, -1 unreadable.
struct RigaTabelle {
    QString Nome, Percorso;
    int S = 1;
};

class TModelloTabelle : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModelloTabelle(std::vector<RigaTabelle> *righe, QObject *parent = nullptr)
        : QAbstractTableModel(parent), righe_(righe)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void Ricarica();
    void RigaCambiata(int riga);

private:
    std::vector<RigaTabelle> *righe_;
};

class TImportDatiForm : public TFormCuravel {
    Q_OBJECT
public:
    TImportDatiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TImportDatiForm() override;

    QTabBar *TabSetImportDati;
    QStackedWidget *NotebookImportDati;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QTableView *GridTabelle;
    QPushButton *ButtonSelTutto, *ButtonDeselTutto, *ButtonImporta, *ButtonChiudi;
    QCheckBox *CheckClientiPX, *CheckDatiIncompInClass1;
    QPlainTextEdit *MemoRiepilogo;
    QFrame *PanelImportDati2;
    QLabel *LabelProgresso1, *LabelProgresso2;
    QProgressBar *BarraProgresso1, *BarraProgresso2;
    QTimer *TimerRicerca;
    TabellaParadox TableBDE1;

    std::vector<RigaTabelle> TabTabelle;
    TModelloTabelle *SourceTabelle;

    // Page "Integrazione": one group per document table.
    QFrame *PanelIntegrazione;
    QGroupBox *GroupIntegrazione1, *GroupIntegrazione2, *GroupIntegrazione3, *GroupIntegrazione4;
    QPushButton *ButtonIntegrazione1, *ButtonIntegrazione2, *ButtonIntegrazione3, *ButtonIntegrazione4;
    // Page "Prestaz. Consigliate".
    QFrame *PanelPrestazConsigliate;
    QLabel *Label6;
    QPushButton *ButtonOriginePrCons, *ButtonDestinazionePrCons, *ButtonAzzeraPrCons, *ButtonImportPrCons;
    QLineEdit *EditOriginePrCons, *EditDestinazionePrCons;
    // The progress window of the run under way on either page; null otherwise.
    TInfoElabForm *InfoElab = nullptr;

    void Inizializzazione();
    void InizializzaElencoImport();
    void AbilitaControlliImport(bool abilita);
    // ApriTabellaVecchia on TableBDE1, for the callers that rely only on the result.
    bool CheckTabellaPX(const QString &cartella, const QString &file);
    bool CheckTabellaFDBVintrelOld(const QString &tabella);
    bool CheckTabellaFDB(const QString &tabella);

    // The importer of a row of the list, by its name: true lets the run go on.
    bool Importa(const RigaTabelle &riga);
    // The row's entry of the known tables; null when none matches.
    static const VoceElenco *VoceDi(const RigaTabelle &riga);
    // The selected rows' target tables that hold rows, with their counts:
    // "TABELLA: n righe", in the order of the list.
    QStringList TabellePiene();
    // The table import procedure of a member on the row being imported.
    bool ImportaTabella(const MembroImport &membro);
    bool ImportaSoloMessaggio(const QString &nome);

    // The old tables that hold settings: each field into a company-wide key.
    bool ImportaIMPVAR();
    bool ImportaIMPPROF();
    bool ImportaINICONT();
    bool ImportaINICONT2();
    bool ImportaINICONTP();
    bool ImportaINIPDF();
    bool ImportaDITTA();
    bool ImportaPERSMENU();
    bool ImportaCONFSMS();
    bool ImportaFTPPARAM();
    using Importatore = bool (TImportDatiForm::*)();
    // The settings member of a list row's name; null when the row is none of them.
    static Importatore ImportatoreImpostazioni(const QString &nome);

    void AbilitaControlliIntegrazione(bool abilita);
    void AbilitaControlliPrestazConsigliate(bool abilita);
    // The integration of one document table (0 FTPROF, 1 FATTURE, 2 FATTUR2, 3 PREFATT).
    void Integrazione(int gruppo);
    void ButtonIntegrazione1Click() { Integrazione(0); }
    void ButtonIntegrazione2Click() { Integrazione(1); }
    void ButtonIntegrazione3Click() { Integrazione(2); }
    void ButtonIntegrazione4Click() { Integrazione(3); }
    void ButtonOriginePrConsClick();
    void ButtonDestinazionePrConsClick();
    void ButtonAzzeraPrConsClick();
    void ButtonImportPrConsClick();

    void ButtonSelTuttoClick();
    void ButtonDeselTuttoClick();
    void ButtonImportaClick();
    void GridTabelleDblClick();
    void TimerRicercaTimer();
    void CheckClientiPXClick();

    // The memo's lines, for the running account.
    void Riga(const QString &testo);

protected:
    int SituazioneForm() const override;
    // A run of the integration or of the transfer lets events in: the window stays until it ends.
    bool PuoChiudere() override { return !inCorso_; }
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    IBQuery *QueryFDB1, *QueryFDBVintrelOld;
    // the import's own: its writes, each table's ended as it went, and the
    // old archive's read
    TransazionePropria *scritture_, *letturaVecchio_;
    struct Importazione; // one table's import under way
    void selezionaTutto(int valore);
    void ricercaIncrementale(const QString &carattere);
    void progressoRecord(int numero, int totale);
    // Step F: the failed statement in the memo, the table's writes undone, the box.
    void fallimento(const QStringList &righe);
    bool apriArchivioVecchio();
    bool importaImpostazioniParadox(const MembroImpostazioni &membro);
    bool importaImpostazioniArchivio(const MembroImpostazioni &membro);
    bool scriviImpostazione(const QString &nome, const QString &valore);
    void riallineaGeneratore(const QString &generatore, const QString &tabella, const QString &colonna);
    int rigaCorrente() const;
    void creaPaginaIntegrazione(QWidget *pagina);
    void creaPaginaPrestazConsigliate(QWidget *pagina);
    void cambioPagina(int pagina);
    // The window's controls while a run of either page lets events in.
    void bloccaControlli(bool blocca);
    void scegliArchivio(QLineEdit *campo);
    // An archive of the page's edit opened on a connection of its own, after
    // the checks of its path; false after the message.
    bool apriArchivioPrCons(IBDatabase &db, const QString &percorso, bool origine);

    QString ricerca_;
    RigaTabelle inImport_;
    int percentuale2_ = -1;
    bool inCorso_ = false;
};

void AvviaImportDatiForm(int utente, int finestra);

} // namespace curavel
