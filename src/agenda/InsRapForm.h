#pragma once
// The quick entry of one appointment: one time row of a day sheet edited in
// place, with the agenda professional's services and the clients searched while
// typing, and the row written back with one UPDATE on "&Riporta".
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TDataModuleCuravelF;
class TModelloQuery;
class TTabXForm;
enum class Chiave;

class TInsRapForm : public QDialog {
    Q_OBJECT
public:
    // colonna: the agenda grid column selected when the entry was asked for
    // (it decides where the focus starts); idScheda, ora and stanza: the row's key.
    TInsRapForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &colonna, const QString &idScheda,
                const QString &ora, const QString &stanza);
    ~TInsRapForm() override;

    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;

    // ---- fields
    QLineEdit *EditOra, *EditStanza, *EditPrestaz, *EditPC, *EditCodiceCliente, *EditIncompleti, *EditCognomeNome,
        *EditNote, *EditNote1, *EditTelefono, *EditNCicloTerapia, *EditInf, *EditValorePrestazione;
    QPushButton *ButtonOra, *ButtonPrestaz, *ButtonPC, *ButtonCodiceCliente, *ButtonCognomeNome, *ButtonNote,
        *ButtonNote1, *ButtonNCicloTerapia;
    QLabel *LabelStanza, *LabelIncompleti, *LabelTelefono, *LabelNomeInfortunistica, *LabelInf, *LabelValorePrestazione;
    QComboBox *ComboNomeInfortunistica, *ComboInf;
    QCheckBox *CheckEffettuata, *CheckFatturata, *CheckIncassata, *CheckChiusa;
    QGroupBox *GroupInfortunistica;
    QFrame *PanelInfortunistica;

    // ---- search pages
    QStackedWidget *NotebookGriglie;
    QWidget *PaginaPrestazioni, *PaginaClienti, *PaginaClienti2;
    QTableView *GridPrestazioni, *GridClientiCli, *GridClientiCli2_1, *GridClientiCli2_2;
    QLabel *StaticCodicePrestazione, *StaticDescrizionePrestazione, *StaticPrezzoPrestazione;
    QLabel *PanelCorrenti, *PanelAlternativi;
    QPushButton *ButtonCF, *ButtonCF2;
    QLabel *LabelF5, *LabelF6;
    QPushButton *ButtonModalitaRicerca, *ButtonAnnulla, *ButtonRiporta;

    // ---- data
    TModelloQuery *ModelloPrestazioni, *ModelloClientiCli, *ModelloClientiCli2_1, *ModelloClientiCli2_2;
    QTimer *TimerPrestazioni, *TimerClienti;

    // ---- behaviour
    void Inizializzazione();
    void CaricaIcona();
    void FormShow();
    // 0 services, 1 clients.
    void SettaRicerca(int modalita);
    // Takes the current row of the practice's clients query into the fields.
    void CaricaCliente();
    bool SalvaModifiche();
    // The save found the row taken by another workstation: the dialog closed
    // without saving, and the agenda reads the row again.
    bool Conteso() const { return conteso_; }
    // false, after the warning, when the sheet already has a row at that time in that room.
    bool VerificaCambioOra(const QString &ora);
    bool EditaCliente(QString &codice);
    bool InserimentoRapidoCliente(QString &codice, const QString &nome, const QString &telefono);
    bool VerificaCorrettezzaCliente(const QString &codice, const QString &nome);

    void ButtonRiportaClick();
    void ButtonOraClick();
    void ButtonNCicloTerapiaClick();
    void ButtonModalitaRicercaClick();
    void ButtonCFClick();
    void ComboNomeInfortunisticaSelect();
    void EditNCicloTerapiaChange();
    void TimerPrestazioniTimer();
    void TimerClientiTimer();
    void GridClientiCli2_2DblClick();
    void FormClose();

    // State read by the caller and by tests.
    QString CodiceCollegamento() const { return codiceCollegamento_; }
    QString RicercaCF() const { return ricercaCF_; }
    bool NuovoAppuntamento() const { return nuovo_; }

    void done(int esito) override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // the lists' queries and the fresh re-reads' transaction
    IBQuery *QueryPrestazioni, *QueryClientiCli, *QueryClientiCli2_2;
    TransazionePropria *Transazione2;
    // the other company's clients' list, read committed, restarted by its search
    TransazionePropria *listaClientiAlt_ = nullptr;
    TDataModuleCuravelF *DM() const { return *RifDataModule; }
    TTabXForm *TabX() const { return *RifTabX; }
    void costruisci();
    void creaCampi(QVBoxLayout *v);
    void creaPaginaPrestazioni();
    void creaGruppoInfortunistica();
    QGridLayout *creaDettagliClienti(QWidget *pagina, int quale, QPushButton *&cf, const QString &nomeCF);
    void creaPaginaClienti();
    void creaPaginaClienti2();
    void creaRigaPulsanti(QVBoxLayout *v);
    void creaDati();
    void collegaSegnali();
    bool attivo(Chiave chiave) const;
    void metti(QWidget *campo);
    void apriPrestazioni();
    void apriClienti();
    void apriClientiAlt();
    void chiudi(IBQuery *q, QTableView *griglia, int situazione);
    void caricaLayout(QTableView *griglia, int situazione);
    QTableView *grigliaClienti() const;
    bool alternativoMultiplo() const;
    bool rigaCorrente(QTableView *griglia, IBQuery *q);
    void posiziona(QTableView *griglia, IBQuery *q);
    void prendiPrestazione();
    void prendiCliente(QTableView *griglia);
    void scorriClienti(int passo);
    void dopoRegistro(const QString &codice);
    void prendiCodiceDigitato();
    void selezionaInfortunistica(const QString &nome);
    void mostraDettagli();
    void coloraTestate();

    QString idScheda_, ora_, stanza_, colonna_;
    QString codiceCollegamento_, ricercaCF_, modalitaRicerca_;
    QString nomeInfortunisticaLetto_;
    // what the notes took from the client taken last: it leaves with that client
    QString noteDaCliente_, note1DaCliente_;
    // the client code and name as the row brought them or as taken last
    QString codicePreso_, nomePreso_;
    bool alternativo_ = false, nuovo_ = true, chiuso_ = false, mostrato_ = false, conteso_ = false;
    QWidget *campoFocus_ = nullptr;
    QLabel *dettagliClienti_[3][6] = {};
};

} // namespace curavel
