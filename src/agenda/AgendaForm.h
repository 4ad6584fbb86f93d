#pragma once
// The agenda window: the day sheets of the agenda professionals chosen by a
// selection mode and their time rows (page 1), or the rows of many sheets at
// once (page 2); navigation by day, the refresh that re-reads the lists after
// every operation, and the two starters of the exported entries.
#include <QDate>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTime>
#include <functional>

#include "agenda/OperazioniAgenda.h"
#include "foundation/BloccoRiga.h"
#include "foundation/FormCuravel.h"
#include "foundation/ModelloQuery.h"

class QComboBox;
class QFont;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;

namespace curavel {

class IBQuery;
class IBTransaction;
class TAgendaForm;

// The lists of the agenda as its grids paint them: the time in "hh:nn", the
// marks of the note on the client and service cells, the row's colour behind
// the time, the room colour, the sheet status on the professional.
class TModelloAgenda : public TModelloQuery {
public:
    enum Genere { Schede, Dettagli, TuttiApp };
    TModelloAgenda(TAgendaForm *form, Genere genere);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    TAgendaForm *form_;
    Genere genere_;
};

enum class DialogoAgenda { Data, RangeDate, SelProf, TuttiApp, TuttiAppProf };

class TAgendaForm : public TFormCuravel {
    Q_OBJECT
public:
    // Opens on today; with a day ("dd/MM/yyyy") it opens on that day and is
    // positioned as Posiziona does, selecting that day only. A text that is
    // no date opens on today.
    TAgendaForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &data = {},
                const QString &professionista = {}, const QString &ora = {});
    ~TAgendaForm() override;

    // The selection dialogs: given the values they open with, they answer true
    // (mrOk) with the chosen values in place. Unset, a selection changes nothing.
    static std::function<bool(DialogoAgenda, TDataModuleCuravelF **, ValoriSelezione &)> &DialoghiSelezione();

    // ---- published methods
    void Inizializzazione();
    void CaricaIcona();
    void EffettuaSelezione(int modo);
    void MostraAppuntamenti();
    void MostraDettaglioAppuntamenti(const QString &idScheda);
    void MostraTuttiApp();
    void SelezionaData();
    void SelezionaRangeDate();
    void SelezionaProf();
    void SelezionaTuttiApp();
    void SelezionaTuttiAppProf();
    void AggiornaGriglia();
    void AggiornaGrigliaTuttiApp();

    // What each dialog's mrOk does with its values.
    void ApplicaData(const QDate &giorno);
    void ApplicaRangeDate(const QDate &inizio, const QDate &fine);
    void ApplicaSelProf(const QDate &inizio, const QDate &fine, const QStringList &professionisti);
    void ApplicaTuttiApp(const QDate &inizio, const QDate &fine, const QTime &oraInizio, const QTime &oraFine);
    void ApplicaTuttiAppProf(const ValoriSelezione &v);

    // The modal entry's positioning: date text "dd/MM/yyyy" (no date: nothing
    // happens), then the professional's sheet, then the row at the time.
    void Posiziona(const QString &data, const QString &professionista, const QString &ora);

    // ---- sheets: new sheets, deletion, week generation
    void ButtonNuovaSchedaClick();
    void ButtonEliminaSchedaClick();
    bool GeneraSettimana();

    // ---- sheet status, the F10 dispatcher, clearing, new series
    bool ImpostaStatusScheda(const QString &idScheda, int status);
    void GestioneStatusScheda_Pagina1();
    void GestioneStatusScheda_Pagina2();
    void SettaStatusScheda_Pagina1(int livello);
    void SettaStatusScheda_Pagina2(int livello);
    bool GestioneScheda();
    bool ModificaOrario(const QString &idScheda, const QString &ora, const QString &stanza);
    bool NuovaSerie(); // false when cancelled
    void Impostazionistatusscheda1Click();
    void ButtonAzzeraSchedaClick();
    void ButtonNuovaSerieClick();

    // ---- time rows of page 1
    bool NuovaRiga();
    bool NuovaRigaPiuUno();
    bool NuovaRigaComeUltimo();
    bool EliminaRiga();
    bool AumentaDiUnMinuto();
    bool DiminuisciDiUnMinuto();
    bool AggiornaOrario(const QString &idScheda, const QString &vecchiaOra, const QString &stanza,
                        const QString &nuovaOra);
    bool AssegnaOrario(const QString &idScheda, const QString &stanza, QString &ora);
    void Cambiastanzadellinterascheda1Click();
    void Cambiocoloreorario1Click();
    void RinumerazioneAppuntamenti1Click();

    // ---- booking and editing one slot
    bool InserimentoAppuntamento(const QString &idScheda, const QString &ora, const QString &stanza);
    bool ModificaAppuntamento(const QString &idScheda, const QString &ora, const QString &stanza);
    bool EliminaAppuntamento(const QString &idScheda, const QString &ora, const QString &stanza, bool azzeraColore);
    bool EditaCliente(const QString &idScheda, const QString &ora, const QString &stanza, const QString &codiceCliente);
    bool RicercaAssegnaStanza(const QString &idScheda, const QString &ora, QString &stanza);
    bool RicercaAssegnaPrestazione(const QString &idScheda, const QString &ora, const QString &stanza,
                                   const QString &codiceProfColl, const QString &prestazione);
    bool RicercaAssegnaCliente(const QString &idScheda, const QString &ora, const QString &stanza,
                               const QString &codiceCliente);
    bool RicercaAssegnaColore(const QString &idScheda, const QString &ora, const QString &stanza,
                              const QString &prestazione, const QString &colore);
    bool CheckAppuntamentiAdiacenti(const QString &idScheda, const QString &ora, const QString &stanza,
                                    QStringList &orari);
    void ButtonRicercheF4_Pagina1Click();
    void ButtonRicercheF4_Pagina2Click();
    void ButtonEditaClienteF5_Pagina1Click();
    void ButtonEditaClienteF5_Pagina2Click();
    void Liberarigadaapp1Click();
    void Liberarigadaappuntamento1Click();
    void Assegnacoloreapp1Click();
    void Inserimentoappuntamento1Click();

    // A character typed on a row grid: in the time column it asks the new time,
    // in the "PC." column it becomes the payment marker.
    void GridDettagliKeyPress(const QString &testo);
    void GridTuttiAppKeyPress(const QString &testo);
    // A key released on a row grid (function keys and the others of the key map);
    // true when the key map acted.
    bool GridDettagliKeyUp(int tasto, Qt::KeyboardModifiers modificatori);
    bool GridTuttiAppKeyUp(int tasto, Qt::KeyboardModifiers modificatori);

    // ---- display: column widths kept per user, the patient name, the popup items
    // Column key ("DIM_COL_" + field + "_D" or "_T") -> width.
    QMap<QString, int> TabDimColDettagli, TabDimColTuttiApp;
    void InizializzaBufferDimCol();
    void SalvaBufferDimCol();
    void SettaColonnaDettagliNelBuffer(int colonna);
    void SettaColonnaTuttiAppNelBuffer(int colonna);
    void SettaColonneDettagliNelBuffer();
    void SettaColonneTuttiAppNelBuffer();
    void RecuperaColonneDettagliDalBuffer();
    void RecuperaColonneTuttiAppDalBuffer();
    void NascondiNomePaziente(bool mostra);
    bool NomeNascosto() const { return nomeNascosto_; }
    void NascondiMostranomepaziente1Click();
    void PersonalizzaVisualizzazioneVociPopUp();
    // The telephone column with TelefonoDecodificato: the client's telephones and note.
    QString TelefonoDecodificatoDi(const QString &codiceCliente);

    // ---- marks, values and the invoicing hand-off
    bool SettaTogliFatturato(const QString &idScheda, const QString &ora, const QString &stanza, const QString &nota);
    bool SettaTogliPagato(const QString &idScheda, const QString &ora, const QString &stanza,
                          const QString &tipoPrestazione);
    bool InserisciValore(const QString &idScheda, const QString &ora, const QString &stanza, const QString &nota);
    bool AssegnaValorePC(const QString &idScheda, const QString &ora, const QString &stanza, const QString &carattere);
    // status 0 came, 1 delivered, 2 justified absence, 3 unjustified absence
    bool SettaStatusAppuntamento(const QString &idScheda, const QString &ora, const QString &stanza,
                                 const QString &nota, int status);
    bool SettaProgressivoNote(const QString &idScheda, const QString &ora, const QString &stanza,
                              const QString &valore);
    bool AvviaFatturazione(const QString &idScheda, const QString &ora, const QString &stanza,
                           const QString &codiceProfColl);
    void Segnafatturato1Click();
    void Segnafatturato2Click();
    void Segnapagato1Click();
    void Segnapagato2Click();
    void InserisciValore1Click();
    void Inseriscivalore2Click();
    void ButtonFatturazF7_Pagina1Click();
    void ButtonFatturazF7_Pagina2Click();
    void Fatturazioneciclo1Click();
    // F4 on the note column of page 2: the progressive asked and put in front of the note.
    bool ProgressivoNoteTuttiApp(const QString &idScheda, const QString &ora, const QString &stanza);

    // ---- links to other windows: x-ray entry and labels, room occupancy, the
    // patient's appointments, the first free appointment, contact notes, the
    // clinical-chart program's chart and estimates, the patient's recall
    bool RiportaRadiografia(const QString &idScheda, const QString &ora, const QString &stanza);
    void RiportaRadiografia1Click();
    void RiportaRadiografia2Click();
    void Stampaetichetteradiografie1Click();
    void Impegnostanze1Click();
    void Stampaappuntamentipaziente1Click();
    void Trovaprimoappuntamentodisponibile1Click();
    void Inseriscinotetramitegestionecontatti1Click();
    void Consultatuttelenotedigestionecontatti1Click();
    void Eliminanotecollegateingestionecontatti1Click();
    void SchedaBrimo1Click();
    void PreventiviBrimo1Click();
    void Richiami1Click();

    // ---- copying appointments and editing their texts
    void ButtonDuplicaF3Click();
    void RiempicomeRigaSopra1Click();
    void RiempicomeRigaSopra2Click();
    bool RiempiAppuntamento(const QString &idScheda, const QString &ora, const QString &stanza,
                            const QString &cliente, const QString &nome, const QString &prestazione,
                            const QString &telefono, const QString &colore);
    void Editazioneestesa1Click();
    bool EditazioneLibera();
    bool EditazioneRapida();
    void EditEditazioneRapidaKeyPress();
    void EditEditazioneRapidaExit();
    // The field being edited in the quick-edit box (its index in the row list); -1 when none.
    int TagEditazioneRapida = -1;

    // ---- the frame shared by slot operations
    // Fills RigaIdScheda/RigaOra/RigaStanza from the grid of the current page;
    // false when the page has no row.
    bool RiempiSlotCorrente();
    // Reopens the list of the current page and finds the slot again.
    void RiapriERiposiziona(const QString &idScheda, const QString &ora, const QString &stanza);

    // ---- state
    int Modo() const { return modo_; }
    QDate DataCorrente() const { return dataCorrente_; }
    QDate DataFine() const { return dataFine_; }
    QTime OraInizio() const { return oraInizio_; }
    QTime OraFine() const { return oraFine_; }
    const QStringList &ListaProfessionisti() const { return listaProf_; }
    const QStringList &ListaGiorni() const { return listaGiorni_; }
    const QStringList &ListaPrestazioni() const { return listaPrest_; }
    const QStringList &ListaColori() const { return listaColori_; }
    int FiltroLiberoOccupato() const { return filtro_; }
    // The current slot: sheet ID, time "hh:nn" and room, as texts.
    QString RigaIdScheda, RigaOra, RigaStanza;

    // ---- components
    QStackedWidget *NotebookAgenda;
    QWidget *Pagina1, *Pagina2;
    IBQuery *QueryAppuntamenti, *QueryDettagli, *QueryTuttiApp, *QueryAux1, *QueryAux2, *QueryVer;
    IBTransaction *Transazione2;
    QTableView *GridAppuntamenti, *GridDettagli, *GridTuttiApp;
    TModelloAgenda *SourceAppuntamenti, *SourceDettagli, *SourceTuttiApp;
    QLineEdit *EditID_Pagina1, *EditID_Pagina2, *EditOperatore;
    QComboBox *ComboCodOperatore, *ComboDescrOperatore;
    QLabel *StaticData, *StaticGiornoSettimana, *LabelOperatore, *LabelDataUltimaMo, *LabelDescrProfApp;
    QFrame *PanelDescrProfApp;
    QFrame *ShapeData_Pagina1, *ShapeRangeDate_Pagina1, *ShapeSelProf, *ShapeTuttiApp_Pagina2;
    QPushButton *ButtonGiornoPrec, *ButtonGiornoSucc, *ButtonData_Pagina1, *ButtonData_Pagina2,
        *ButtonRangeDate_Pagina1, *ButtonRangeDate_Pagina2, *ButtonSelProf_Pagina1, *ButtonSelProf_Pagina2,
        *ButtonTuttiApp_Pagina1, *ButtonTuttiApp_Pagina2, *ButtonChiudi_Pagina1, *ButtonChiudi_Pagina2,
        *ButtonAggRete_Pagina1, *ButtonAggRete_Pagina2, *ButtonStampa, *ButtonMostraCollF6_Pagina1,
        *ButtonMostraCollF6_Pagina2, *ButtonNuovaScheda, *ButtonEliminaScheda, *ButtonAzzeraScheda,
        *ButtonGeneraSettimana_Pagina1, *ButtonGeneraSettimana_Pagina2, *ButtonNuovaSerie, *ButtonGeneraNuovoF3,
        *ButtonNuovoPiuUno, *ButtonNuovo, *ButtonElimina, *ButtonPiuUnMinuto, *ButtonMenoUnMinuto,
        *ButtonRicercheF4_Pagina1, *ButtonRicercheF4_Pagina2, *ButtonEditaClienteF5_Pagina1,
        *ButtonEditaClienteF5_Pagina2, *ButtonDuplicaF3, *ButtonFatturazF7_Pagina1, *ButtonFatturazF7_Pagina2;
    QTimer *TimerNascondiNomePazienteAuto;
    QMenu *PopupMenuAppuntamenti, *PopupMenuDettagli, *PopupMenuTuttiApp;
    QAction *Impostazionistatusscheda1, *Inserimentoappuntamento1, *Inserimentoappuntamento2, *Liberarigadaapp1,
        *Liberarigadaappuntamento1, *Assegnacoloreapp1, *Cambiastanzadellinterascheda1, *Cambiocoloreorario1,
        *RinumerazioneAppuntamenti1;
    QAction *Editazioneestesa1, *Fatturazioneciclo1, *RiempicomeRigaSopra1, *Segnafatturato1, *Segnapagato1,
        *InserisciValore1, *NascondiMostranomepaziente1, *RiempicomeRigaSopra2, *Segnafatturato2, *Segnapagato2,
        *Inseriscivalore2;
    QAction *Stampaappuntamentipaziente1, *RiportaRadiografia1, *Stampaetichetteradiografie1, *Impegnostanze1,
        *Trovaprimoappuntamentodisponibile1, *Inseriscinotetramitegestionecontatti1,
        *Consultatuttelenotedigestionecontatti1, *Eliminanotecollegateingestionecontatti1, *SchedaBrimo1,
        *PreventiviBrimo1, *Richiami1, *RiportaRadiografia2;
    QLineEdit *EditEditazioneRapida;

    // ---- flags and colours read at start
    bool BloccaSchedaSuFerie = false, VincolaSchedaSuIndisp = false, AbBloccoAge = false, RiportoStatus = false;
    bool AttivaColoriSuSt = false, AttivaColoriSuNomiProf = false, TelefonoDecodificato = false, AppNum = false,
         AbilitaNote1 = false, AttivaRadiografie = false;
    int ColoreFerie = 0, ColoreIndisp = 0, ColoreDispSupp = 0, ColoreGiroDaAgenda = 0;

protected:
    int SituazioneForm() const override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void creaComponenti();
    void creaQuery();
    QList<QWidget *> creaPagina1(const QFont &f);
    QList<QWidget *> creaPannelloAlto(QFrame *alto, const QFont &f);
    void creaPulsantiPagina1(QFrame *basso1);
    void creaPagina2();
    void allargaRighe(const QList<QWidget *> &rigaOperatore);
    void creaCampiNascosti();
    void creaModelli();
    void creaMenu();
    void collegaSegnali();
    void collegaPulsanti();
    void collegaMenu();
    void tuttiAppClick();
    void generaSettimanaClick(bool pagina2);
    void stampaClick();
    void nascondiNomeScaduto();
    void inizializza(const QDate &giorno);
    void posizionaSu(const QString &professionista, const QString &ora);
    QPushButton *bottone(QWidget *padre, const char *nome, const QString &testo, const QRect &posto = {});
    void pagina1Cambiata();
    void paginaCambiata(int pagina);
    void schedaCorrenteCambiata();
    void rigaTuttiAppCambiata();
    void operatoreCambiato();
    void dataCambiata();
    void apriLista(IBQuery *q, TModelloAgenda *m, QTableView *g);
    void sincronizzaCursore(IBQuery *q, QTableView *g);
    void vaiARiga(IBQuery *q, TModelloAgenda *m, QTableView *g);
    void notificaCorrente(IBQuery *q);
    void chiudiListe();
    void riavviaTransazione();
    void colonneDettagli(QTableView *g, TModelloAgenda *m, bool pagina2);
    void colonneAppuntamenti();
    void correggiDataFine();
    void correggiOraInizio();
    // The selection in force and the columns the row lists show, as the lists are read by.
    ValoriSelezione selezione() const;
    ColonneElenchi colonneElenchi() const;
    void caricaOperatori();
    bool locateRiga(IBQuery *q, const QString &ora, const QString &stanza, const QString &id = QString());
    void giorno(int delta);
    void digitazione(bool pagina1, const QString &testo);
    bool tasto(bool pagina1, int tasto, Qt::KeyboardModifiers modificatori);
    void settaColonneNelBuffer(QTableView *g, TModelloAgenda *m, QMap<QString, int> &buffer, const char *suffisso);
    void settaColonnaNelBuffer(QTableView *g, TModelloAgenda *m, QMap<QString, int> &buffer, const char *suffisso,
                               int colonna);
    void recuperaColonneDalBuffer(QTableView *g, TModelloAgenda *m, const QMap<QString, int> &buffer,
                                  const char *suffisso);
    void chiudiEditazioneRapida();
    void segnaRiga(bool pagina1, int genere);
    void riempiComeRigaSopra(bool pagina1);
    void statoAppuntamento(int status);
    void riportaRadiografia(bool pagina1);
    void abilitaRiportaRadiografia(bool pagina1);
    void schedaBrimo(bool preventivi);
    QString professionistaCorrente() const;

    int modo_ = 0;
    QDate dataCorrente_, dataFine_;
    QTime oraInizio_, oraFine_;
    QStringList listaProf_, listaGiorni_, listaPrest_, listaColori_;
    int filtro_ = 0;
    bool nomeNascosto_ = false;
    QString ultimoIdPagina1_ = QStringLiteral("\x01"), ultimoIdPagina2_ = QStringLiteral("\x01"),
            ultimoOperatore_ = QStringLiteral("\x01");
    bool operatoriCaricati_ = false;
    bool sincronizzando_ = false;   // the view follows the query: no notification
    bool sospendiNotifica_ = false; // a refresh notifies once, for the sheet found again
    QMap<QString, int> dimColLette_;  // the widths as read at start: only changes are written back
    QHash<QString, QString> telefoni_; // decoded telephones of the lists shown, by client
    BloccoRiga bloccoRapida_;         // the slot of the quick-edit box
};

// Starters of ShowAgendaFormX and ShowModalAgendaFormX.
void AvviaAgendaForm(int utente, int finestra);
void AvviaModalAgendaForm(int utente, const QString &data, const QString &professionista, const QString &ora);

} // namespace curavel
