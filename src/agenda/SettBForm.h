#pragma once
// The agenda professionals' weekly templates (SETTB): for each weekday the
// times a professional works, each with its room and an optional colour code.
// The window lists the professionals and shows the current one's template one
// weekday at a time (day view: times added, moved, deleted) or as a whole week
// (week view: rooms and colours), and carries it into the agenda's sheets.
#include <QTime>

#include "foundation/FormCuravel.h"
#include "foundation/ModelloQuery.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TGruppoScelta;
enum class ColonnaSlotSettimana;

// The day list as its grid paints it: the time as "hh:nn" on the slot's colour.
class TModelloSettB : public TModelloQuery {
public:
    using TModelloQuery::TModelloQuery;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class TSettBForm : public TFormCuravel {
    Q_OBJECT
public:
    TSettBForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TSettBForm() override;

    // ---- published methods
    void Inizializzazione();
    void MostraGiorno(const QString &giorno, const QString &codiceProfessionista);
    void MostraSettimana(const QString &codiceProfessionista);
    // Each command answers true when it changed the template.
    bool Nuovo();
    bool NuovoPiuUno();
    bool NuovoComeUltimoOrarioImpostato();
    bool Elimina();
    bool AzzeraSettimana();
    bool AssegnaStanza();
    bool AssegnaColore();
    bool ModificaOrario();
    bool AumentaDiUnMinuto();
    bool DiminuisciDiUnMinuto();
    bool AggiornaAgenda();
    void GiornoPrecedente();
    void GiornoSuccessivo();

    // ---- state
    QString ProfessionistaCorrente() const; // empty without professionals
    QString GiornoCorrente() const;         // "LUN" ... "DOM" of the day view
    bool VistaSettimanale() const;
    // Week table columns: Ora, the seven weekdays, then the colour values and codes.
    enum { ColOra = 0, ColPrimoGiorno = 1, ColPrimoColore = 8, ColPrimoCodColore = 15, ColonneSett = 22 };

    // ---- components
    TModelloQuery *SourceProfApp;
    TModelloSettB *SourceGiorno;
    QStandardItemModel *MemTabSett;
    QTableView *GridProfApp, *GridGiorno, *GridSett;
    QLineEdit *EditProfessionista;
    QComboBox *ComboGiorno, *ComboStanza, *ComboCodStanza;
    TGruppoScelta *RadioModoVisualizzazione;
    QStackedWidget *NotebookVista;
    QWidget *PaginaGiorno, *PaginaSett;
    QPushButton *ButtonGiorno, *ButtonGiornoPrec, *ButtonGiornoSucc, *ButtonStanza, *ButtonNuovo, *ButtonNuovoPiuUno,
        *ButtonElimina, *ButtonAzzera, *ButtonAggAgenda, *ButtonChiudi;

protected:
    int SituazioneForm() const override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    // the lists' queries and their transaction
    IBQuery *QueryProfApp, *QueryGiorno;
    TransazionePropria *Transazione2;
    struct Slot {
        QTime ora;
        int stanza = 0;
        QString colore;
        int colonnaSett = -1; // week view: the weekday column
    };
    void creaQuery();
    void creaProfessionisti(QHBoxLayout *principale);
    void creaScelte(QVBoxLayout *destra);
    void creaPagine(QVBoxLayout *destra);
    void creaPulsanti(QVBoxLayout *destra);
    void collegaSegnali();
    void rigaProfAppCambiata(const QModelIndex &i);
    void rigaGiornoCambiata(const QModelIndex &i);
    void modoVisualizzazioneCambiato(int modo);
    void giornoScelto();
    bool richiediProfessionista();
    int tempoProfessionista() const;
    bool slotCorrente(Slot &s);
    bool slotGiorno(Slot &s, const QString &senzaRighe);
    void professionistaCambiato();
    void aggiornaVista();
    void riavviaControllo();
    bool esisteSlot(const QString &giorno, const QTime &ora, int stanza);
    // One column of a slot changed and committed; the message on failure.
    bool aggiornaSlot(const QString &giorno, const Slot &s, ColonnaSlotSettimana colonna, const QVariant &valore,
                      const QString &messaggio);
    bool inserisci(const QTime &ora, int stanza, const QString &colore);
    bool spostaOra(int minuti);
    void vaiARigaGiorno(const QTime &ora, int stanza);
    void vaiACellaSett(const QTime &ora, int colonna);
    void dopoModificaSlot(const Slot &s, const QTime &ora, int stanza);
    QString giornoDiColonna(int colonna) const;
    void caricaStanze();
};

// Starter of ShowSettBFormX.
void AvviaSettBForm(int utente, int finestra);

} // namespace curavel
