#pragma once
// The therapy plans (TERAPIE) and their lines (RIGHTER). A registry window:
// browse, edit and search pages over the plans; a further page edits the lines
// of one plan in memory and writes them back whole, under the plan lock. A
// plan that an invoice bills (while invoices are linked to plans) is
// read-only, and is neither edited nor deleted. Its widgets are reached by
// their object names; its commands run from them.
#include <QDate>
#include <QTime>
#include <QVariant>
#include <optional>
#include <vector>

#include "clinical/OperazioniTerapie.h"
#include "foundation/BloccoRiga.h"
#include "foundation/FormRegistro.h"
#include "platform/Importo.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;
class QTimer;
class QVBoxLayout;

namespace curavel {

class TTerapieForm : public TFormRegistro {
    Q_OBJECT
public:
    TTerapieForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TTerapieForm() override;

    // How long a booking's write waits for an agenda user's row lock before
    // it gives up (tests of a lock held throughout shorten it).
    static int AttesaMassimaBloccoMs;

    // Only the plans of one client, for the life of the window.
    void SettaPerConsEstCli(const QString &codiceCliente);

    // ---- the lines page as it stands (the synthesis of physiotherapy lines works on it)
    QString IDTerapia() const { return idTerapia_; }
    bool ListaAperta() const;
    // The lines as they stand in memory, and the current one (-1: none).
    const std::vector<RigaTerapia> &Righe() const { return TableLista; }
    int RigaCorrente() const { return corrente_; }
    // The line made current, its fields showing it again.
    void VaiARiga(int riga);
    bool ListaModificata() const { return modificata_; }
    bool ListaSolaLettura() const { return solaLettura_; }
    // The lines saved under the plan lock; false when refused or failed (already said).
    bool MemorizzazioneLista();
    // The plan's saved lines read again and numbered 1 to n in their order,
    // the cursor on the line that had the given number; the page differs from
    // the archive until it is saved.
    void RicaricaListaRinumerata(const QString &id, int numero);

protected:
    void MostraRigaCorrente() override;
    void DopoApertura() override;
    void DopoSettaggio(StatoEdit stato) override;
    void DopoCambioPagina(int pagina) override;
    bool PuoChiudere() override;
    bool AbbandonaModifiche() override;

private:
    // Whether the current plan is billed by an invoice (only while plans are linked).
    bool CheckCollegamentoFt();
    bool CheckCollegamentoFt(const QString &id);

    // ---- plans page
    IBQuery *QueryTerapie;
    TRVMGrid *GridTerapie;
    // browse frame
    QLineEdit *EditData1, *EditNumero1, *EditTitolo1, *EditStatus1, *EditCliente1, *EditImpegnativaA1,
        *EditImpegnativaB1, *EditDataImpegnativa1, *EditDataIniziale1, *EditDataFinale1, *EditDiagnosi1;
    QCheckBox *CheckSoloEseguito1;
    QLineEdit *EditTotalePiano, *EditTotaleFatturato;
    QLabel *LabelTotaleFatturato;
    QPushButton *ButtonVisualizza, *ButtonStampa, *ButtonStampa2, *ButtonStampa3, *ButtonListaTerapie1,
        *ButtonConsultaCliente;
    QTimer *TimerCliente1, *TimerTotali;
    // edit frame
    QLineEdit *EditData2, *EditNumero2, *EditTitolo2, *EditCliente2, *EditImpegnativaA2, *EditImpegnativaB2,
        *EditDataImpegnativa2, *EditDataIniziale2, *EditDataFinale2;
    QComboBox *ComboStatus2;
    QPlainTextEdit *MemoDiagnosi2;
    QCheckBox *CheckSoloEseguito2;
    QPushButton *ButtonCliente2, *ButtonEditaCliente, *ButtonListaTerapie2;
    QTimer *TimerCliente2;
    // the client's data shown by both frames: name, address, postcode, city,
    // province, VAT number, fiscal code, health booklet, exemption, ASL
    struct DatiCliente {
        QLineEdit *RagSoc, *Indirizzo, *Cap, *Citta, *Provincia, *PI, *CF, *Libretto, *Esenzione, *ASL;
    } Cliente1, Cliente2;
    // The client's data, read-only, one labelled row each at the foot of a frame's grid.
    static DatiCliente creaDatiCliente(QWidget *frame, QGridLayout *griglia, const QString &suffisso);
    // search frame
    QLineEdit *EditDataRic, *EditNumeroRic, *EditIDRic;

    // ---- lines page
    QWidget *PaginaListe;
    QLabel *LabelCliente, *LabelTerapia, *LabelSolaLettura;
    QLineEdit *EditNRiga, *EditDataRiga, *EditOraRiga, *EditNoteRiga, *EditProfessionista, *EditDescrProf,
        *EditProfPers, *EditPrestazione, *EditDescrPrest1, *EditDescrPrest2, *EditDescrPers, *EditPC, *EditImportoPers;
    QCheckBox *CheckPrestFis;
    QPushButton *ButtonRicProfessionista, *ButtonRicPrestazione, *ButtonGenTerapie, *ButtonGenVisite,
        *ButtonFissaAppuntamenti;
    QPushButton *ButtonMemorizzaLista, *ButtonNuovaRiga, *ButtonInsRiga, *ButtonDuplica, *ButtonEliminaRiga,
        *ButtonAnnullaLista, *ButtonAzzera, *ButtonChiudiLista, *ButtonLiberaApp, *ButtonLiberaTutti;
    QTableView *GridListe;
    QTimer *TimerProfessionista, *TimerPrestazione;

    // The lines as they stand in memory.
    std::vector<RigaTerapia> TableLista;

    // ---- commands
    void EditTerapia();
    void VaiAllaListaTerapie();
    void CaricaLista(const QString &id);
    bool MemorizzaLista(const QString &id);
    void NuovaRiga();
    void InserimentoRiga();
    void DuplicaRiga();
    void EliminaRigaLista();
    void AzzeraLista();
    void AnnullaLista();
    void ChiudiLista();
    void GeneraDaAgenda(bool fisioterapia);
    void RicercaCliente();
    void EditaCliente();
    void ConsultaCliente();
    void RicercaProfessionista();
    void RicercaPrestazione();
    void Stampa(int modo);

    // ---- agenda appointments of the lines
    // "Fissa appuntamenti": the pairing dialog, then each pair booked.
    void FissaAppuntamenti();
    // "Libera appuntamento da age." and "Libera tutti appuntamenti da age.".
    void LiberaAppuntamentoCorrente();
    void LiberaTuttiAppuntamenti();
    enum class Liberazione {
        Liberato,     // the slot held the plan's client and is free now
        AltroCliente, // the slot holds something else, or is gone: left as it is
        Rifiutato,    // in use by another operator, already said unless silenzioso
        Errore,       // refused by the engine, already said unless silenzioso
    };
    struct EsitoLiberazione {
        Liberazione esito;
        QString motivo; // the engine's reason, when refused
    };
    // Frees the line's agenda slot, only while it holds the client, and
    // takes the line's link off in the same unit (the plan's lock let go first).
    EsitoLiberazione LiberaAppuntamento(const RigaCollegata &riga, const QString &cliente, bool silenzioso = false);
    // Before the lines at these positions are deleted: their booked slots
    // freed and unlinked; the positions whose slot stays booked (said), kept.
    std::vector<int> liberaPerEliminazione(const std::vector<int> &posizioni);
    static bool collegata(const RigaTerapia &r);
    // The lines at these positions taken out, the others numbered again.
    void eliminaRighe(const std::vector<int> &posizioni);

    // the window, by region, then its wiring and the registry
    void creaFrameConsultazione();
    void creaFrameEditazione();
    void creaFrameRicerche();
    void creaPaginaListe();
    void creaCampiRiga(QVBoxLayout *v);
    void creaGrigliaListe(QVBoxLayout *v);
    void creaPulsantiLista(QVBoxLayout *v);
    void collegaSegnaliTerapie();
    void collegaSegnaliLista();
    void configuraRegistro();
    void criteriRicerca(QStringList &sql, QString &sommario);
    // slots of the plans' frames
    void memorizzaEVaiAllaLista();
    void clienteEditazioneCambiato();
    // slots of the lines page: a typed value goes into the current line
    void rigaListaCambiata(const QModelIndex &indice);
    void legaTesto(QLineEdit *e, QString RigaTerapia::*membro);
    void testoRigaCambiato(QLineEdit *e, QString RigaTerapia::*membro);
    void dataRigaCambiata();
    void oraRigaCambiata();
    void importoPersCambiato();
    // Leaving (or Enter in) the line's date, time or amount: a text that does
    // not read whole as one is refused, kept as typed, the focus back on it.
    void campoRigaLasciato(QLineEdit *e);
    bool campoRigaLeggibile(QLineEdit *e);
    // The three in order, before the line is left or the lines are saved.
    bool campiRigaLeggibili();
    void prestFisCambiata(bool spuntata);
    void professionistaCambiato();
    void prestazioneCambiata();
    void decodificaProfessionista();
    void decodificaPrestazione();

    void decodificaCliente(const QString &codice, const DatiCliente &d);
    void calcolaTotali();
    bool controlloData(QLineEdit *campo, const QString &didascalia);
    bool esistonoRighe(const QString &id);
    bool terapiaPresente(const QString &id);
    void mostraRiga();
    void aggiornaGriglia();
    void modificata();
    void abilitaLista(bool abilita);
    bool agganciaProfApp(const QString &codice, QString &descrizione, QString &collegamento);
    bool agganciaPrestaz(const QString &codice, const QString &collegamento, QString &d1, QString &d2);
    bool generaRighe(bool fisioterapia, const PianoDaGenerare &piano);
    void riprendiBlocco();
    QString clienteTerapia(const QString &id);

    QString idTerapia_;
    QString clienteFisso_;
    bool restrizione_ = false;
    QString idMostrato_, clienteMostrato1_;
    int corrente_ = -1;
    bool modificata_ = false;
    bool solaLettura_ = false;
    bool mostrando_ = false;
    bool rifiutando_ = false;
    // The line as its fields last showed it: a date, time or amount typed
    // that does not read whole leaves the line with this value, never with
    // the part typed so far.
    RigaTerapia rigaMostrata_;
    BloccoRiga bloccoLista_;
    QStandardItemModel *modelloLista_;
};

// Starter of ShowTerapieFormX.
void AvviaTerapieForm(int utente, int finestra);

} // namespace curavel
