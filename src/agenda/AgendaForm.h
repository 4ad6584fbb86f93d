#pragma once
// The agenda window: the day sheets of the agenda professionals chosen by a
// selection mode and their time rows (page 1), or the rows of many sheets at
// once (page 2); navigation by day, the refresh that re-reads the lists after
// every operation, and the two starters of the exported entries. Its buttons,
// grids and popup items are reached by their object names; its commands run
// from them.
#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTime>
#include <array>
#include <functional>
#include <tuple>

#include "agenda/ColonneAgenda.h"
#include "agenda/ModelloAgenda.h"
#include "agenda/OperazioniAgenda.h"
#include "foundation/BloccoRiga.h"
#include "foundation/FormCuravel.h"
#include "foundation/ScrittureAgenda.h"

class QAction;
class QComboBox;
class QFont;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TEditazioneRapida;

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

    // What each dialog's mrOk does with its values: the lists of that
    // selection, on page 1 (a day, a range, some professionals) or page 2.
    void ApplicaData(const QDate &giorno);
    void ApplicaRangeDate(const QDate &inizio, const QDate &fine);
    void ApplicaSelProf(const QDate &inizio, const QDate &fine, const QStringList &professionisti);
    void ApplicaTuttiApp(const QDate &inizio, const QDate &fine, const QTime &oraInizio, const QTime &oraFine);
    void ApplicaTuttiAppProf(const ValoriSelezione &v);

    // The modal entry's positioning: date text "dd/MM/yyyy" (no date: nothing
    // happens), then the professional's sheet, then the row at the time.
    void Posiziona(const QString &data, const QString &professionista, const QString &ora);

    // The selection in force.
    int Modo() const { return modo_; }
    QDate DataCorrente() const { return sel_.dataInizio; }
    QDate DataFine() const { return sel_.dataFine; }
    QTime OraInizio() const { return sel_.oraInizio; }
    QTime OraFine() const { return sel_.oraFine; }
    const QStringList &ListaProfessionisti() const { return sel_.professionisti; }
    int FiltroLiberoOccupato() const { return sel_.filtro; }

    // The slot the last command took from its list and went back to, for the
    // checks: the commands of a status or a refresh reposition on it.
    RigaAgenda SlotCorrente() const { return {RigaIdScheda, RigaOra, RigaStanza}; }

    // The current day sheet's professional, which the appointments print
    // starts from; empty when the list has no sheet.
    QString ProfessionistaScheda() const;

protected:
    int SituazioneForm() const override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // ---- building (AgendaForm.cpp)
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
    QPushButton *bottone(QWidget *padre, const char *nome, const QString &testo, const QRect &posto = {});
    void inizializza(const QDate &giorno);
    void caricaOperatori();

    // ---- selection modes and the lists
    void EffettuaSelezione(int modo);
    void giorno(int delta);
    void correggiDataFine();
    void correggiOraInizio();
    void SelezionaData();
    void SelezionaRangeDate();
    void SelezionaProf();
    void SelezionaTuttiApp();
    void SelezionaTuttiAppProf();
    void tuttiAppClick();
    ColonneElenchi colonneElenchi() const;
    void MostraAppuntamenti();
    void MostraDettaglioAppuntamenti(const QString &idScheda);
    void MostraTuttiApp();
    void riavviaTransazione();
    void chiudiListe();
    void svuotaListeChiuse();
    std::array<std::tuple<IBQuery *, TModelloAgenda *, QTableView *>, 3> liste() const;
    void apriLista(IBQuery *q, TModelloAgenda *m, QTableView *g);
    void sincronizzaCursore(IBQuery *q, QTableView *g);
    void vaiARiga(IBQuery *q, TModelloAgenda *m, QTableView *g);
    void notificaCorrente(IBQuery *q);
    void colonneDettagli(QTableView *g, TModelloAgenda *m, bool pagina2);
    void schedaCorrenteCambiata();
    void rigaTuttiAppCambiata();
    void dataCambiata();
    void operatoreCambiato();
    void paginaCambiata(int pagina);
    bool locateRiga(IBQuery *q, const QString &ora, const QString &stanza, const QString &id = QString());
    void posizionaSu(const QString &professionista, const QString &ora);
    void AggiornaGriglia();
    void AggiornaGrigliaTuttiApp();
    // Fills RigaIdScheda/RigaOra/RigaStanza from the grid of the current page;
    // false when the page has no row.
    bool RiempiSlotCorrente();
    // Reopens the list of the current page and finds the slot again.
    void RiapriERiposiziona(const QString &idScheda, const QString &ora, const QString &stanza);
    // The lock of the slot the page's list shows (lista, on the slot), taken
    // before anything is asked or typed. Once held, the list is read again
    // as committed now; a slot another workstation booked, changed, freed or
    // moved since the list was read is told as it is now and not held, and
    // so is one another workstation holds.
    BloccoRiga BloccaRigaVista(IBQuery *lista, const QString &idScheda, const QString &ora, const QString &stanza);
    // The list's current row is that slot.
    bool suRiga(IBQuery *lista, const QString &idScheda, const QString &ora, const QString &stanza) const;
    // A key released (the key map, true when it acted) or a character typed on a row grid.
    bool tasto(bool pagina1, int tasto, Qt::KeyboardModifiers modificatori);
    void digitazione(bool pagina1, const QString &testo);

    // ---- sheets (AgendaForm.cpp, SchedeAgenda.cpp)
    void ButtonNuovaSchedaClick();
    void ButtonEliminaSchedaClick();
    void generaSettimanaClick(bool pagina2);
    bool GeneraSettimana();
    void stampaClick();
    void Impostazionistatusscheda1Click();
    bool ImpostaStatusScheda(const QString &idScheda, int status);
    void GestioneStatusScheda_Pagina1();
    void GestioneStatusScheda_Pagina2();
    void SettaStatusScheda_Pagina1(int livello);
    void SettaStatusScheda_Pagina2(int livello);
    bool GestioneScheda();
    bool ModificaOrario(const QString &idScheda, const QString &ora, const QString &stanza);
    void ButtonAzzeraSchedaClick();
    bool NuovaSerie(); // false when cancelled
    void ButtonNuovaSerieClick();

    // ---- time rows of page 1 (RigheAgenda.cpp)
    struct Corrente;
    bool aperturaComune(Corrente &c);
    bool aperturaConRiga(Corrente &c, const QString &senzaRighe);
    bool inserisciRiga(const QString &id, const QString &ora, const QString &stanza, const QString &colore);
    bool NuovaRiga();
    bool NuovaRigaPiuUno();
    bool NuovaRigaComeUltimo();
    bool EliminaRiga();
    bool spostaDiMinuti(int minuti);
    void Cambiastanzadellinterascheda1Click();
    void Cambiocoloreorario1Click();
    void RinumerazioneAppuntamenti1Click();

    // ---- booking and editing one slot (AppuntamentiAgenda.cpp)
    bool InserimentoAppuntamento(const QString &idScheda, const QString &ora, const QString &stanza);
    bool EliminaAppuntamento(const QString &idScheda, const QString &ora, const QString &stanza, bool azzeraColore);
    void ricercaPerColonna(IBQuery *schede, IBQuery *righe, QTableView *griglia, TModelloAgenda *modello,
                           const QString &colonna);
    void ButtonRicercheF4_Pagina1Click();
    void ButtonRicercheF4_Pagina2Click();
    void ButtonEditaClienteF5_Pagina1Click();
    void ButtonEditaClienteF5_Pagina2Click();
    void Liberarigadaapp1Click();
    void Liberarigadaappuntamento1Click();
    void Assegnacoloreapp1Click();

    // ---- display (VistaAgenda.cpp)
    void NascondiNomePaziente(bool mostra);
    void NascondiMostranomepaziente1Click();
    void nascondiNomeScaduto();
    void PersonalizzaVisualizzazioneVociPopUp();
    QString TelefonoDecodificatoDi(const QString &codiceCliente);

    // ---- marks, values and the invoicing hand-off (MarcheAgenda.cpp)
    enum GenereSegno { Fatturato, Pagato, Valore };
    void segnaRiga(bool pagina1, GenereSegno genere);
    void ButtonFatturazF7_Pagina1Click();
    void ButtonFatturazF7_Pagina2Click();
    void Fatturazioneciclo1Click();
    bool ProgressivoNoteTuttiApp(const QString &idScheda, const QString &ora, const QString &stanza);

    // ---- links to other windows (CollegamentiAgenda.cpp)
    bool RiportaRadiografia(const QString &idScheda, const QString &ora, const QString &stanza);
    void riportaRadiografia(bool pagina1);
    void abilitaRiportaRadiografia(bool pagina1);
    void Stampaetichetteradiografie1Click();
    void Impegnostanze1Click();
    void Stampaappuntamentipaziente1Click();
    void Trovaprimoappuntamentodisponibile1Click();
    void schedaBrimo(bool preventivi);
    void Richiami1Click();

    // ---- copying appointments and editing their texts (TestiAgenda.cpp)
    void ButtonDuplicaF3Click();
    void riempiComeRigaSopra(bool pagina1);
    bool RiempiAppuntamento(const QString &idScheda, const QString &ora, const QString &stanza, const QString &cliente,
                            const QString &nome, const QString &prestazione, const QString &telefono,
                            const QString &colore);
    void Editazioneestesa1Click();
    bool EditazioneLibera();
    bool EditazioneRapida();
    void EditEditazioneRapidaKeyPress();
    void EditEditazioneRapidaExit();

    // ---- components
    QStackedWidget *NotebookAgenda;
    QWidget *Pagina1, *Pagina2;
    IBQuery *QueryAppuntamenti; // the day sheets
    IBQuery *QueryDettagli, *QueryTuttiApp, *QueryAux1, *QueryAux2, *QueryVer;
    TransazionePropria *Transazione2;
    TransazionePropria *TransazioneListe; // the three lists', read committed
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
    TEditazioneRapida *EditEditazioneRapida;

    // ---- state
    ImpostazioniAgenda imp_;
    int modo_ = 0;
    ValoriSelezione sel_;
    // The current slot: sheet ID, time "hh:mm" and room, as texts.
    QString RigaIdScheda, RigaOra, RigaStanza;
    bool nomeNascosto_ = false;
    QString ultimoIdPagina1_ = QStringLiteral("\x01"), ultimoIdPagina2_ = QStringLiteral("\x01"),
            ultimoOperatore_ = QStringLiteral("\x01");
    bool operatoriCaricati_ = false;
    bool sincronizzando_ = false;      // the view follows the query: no notification
    bool sospendiNotifica_ = false;    // a refresh notifies once, for the sheet found again
    LarghezzeColonne larghezze_;       // each user's column widths of the row lists
    QHash<QString, QString> telefoni_; // decoded telephones of the lists shown, by client
};

// Starters of ShowAgendaFormX and ShowModalAgendaFormX.
void AvviaAgendaForm(int utente, int finestra);
void AvviaModalAgendaForm(int utente, const QString &data, const QString &professionista, const QString &ora);

} // namespace curavel
