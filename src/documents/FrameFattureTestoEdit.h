#pragma once
// The text rows of one document on the rows page of the document form: the
// current row's edits over the form's rows table, the document's heading,
// and the operations on the rows (load, save, new and inserted rows, the
// row's amount, the service look-up, percentage and discounted price, stock
// phrases, linked services and the professional's stamp). The rows are
// edited in memory and written back only by SalvaTesto, all of them at once.
#include <QFrame>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "platform/Importo.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TDataModuleCuravelF;
class TTableTesto;
class TTabXForm;

class TFrameFattureTestoEdit : public QFrame {
    Q_OBJECT
public:
    explicit TFrameFattureTestoEdit(QWidget *parent = nullptr);
    ~TFrameFattureTestoEdit() override;

    // ---- set by the document form before Inizializza
    TTabXForm **RifTabX = nullptr;
    TDataModuleCuravelF **RifDataModule = nullptr;
    int TipoDocumento = 0;
    QString CodiceProfessionista;
    bool *RifInserimentoAbilitato = nullptr;
    bool *RifTestoModificato = nullptr;
    // The form's rows table (the frame's data source).
    TTableTesto *SourceTesto = nullptr;

    // ---- derived state
    bool ModalitaBasic = false;
    bool IvaPerRiga = false;

    // ---- what the form calls
    void Inizializza();
    void CaricaTesto(const QString &idDocumento);
    // The rows and the totals they make written in tr (the window's unit of
    // work) and committed once, or nothing of them; another operator's
    // change met is thrown (IBError), for the window to show the document
    // as it is now. Memorizza then checks the internal documents.
    bool SalvaTesto(const QString &idDocumento, IBTransaction *tr);
    bool Memorizza(const QString &idDocumento, IBTransaction *tr);
    void AbilitaControlli(bool valore);
    void ControlliSolaLettura(bool valore);
    void ControlliSoloRigheDescrittive();
    void PersonalizzaGridTesto(QTableView *griglia);
    void FormattaVisualizzazioneCampi();
    void CalcolaImportoRiga();
    void NuovaRiga();
    void InserimentoRiga();
    bool ControlliTestoDoc() { return true; }
    // A number typed is written to the row when its edit is left, Enter is
    // pressed, or the row is posted or left (a text is written at every
    // key): read whole, or refused with the text kept as typed and the focus
    // back on it. True when nothing waits to be written, or it was written.
    bool ScriviCampoDigitato();
    // The typed text not yet written given up (Esc, the row deleted): the
    // edit shows the row's value again.
    void AnnullaCampoDigitato();
    void RiportaFrase(const QString &codiceFrase, bool accoda);
    bool CheckPrestazioniCollegate(const QString &idDocumento);
    void AggiungiTimbroProfess(const QString &codiceProfessionista);

    // ---- the buttons with an action
    void RicercaPrestazione();
    void ImpostaPercentuale();
    void PrezzoScontato();

    // ---- controls
    QLineEdit *EditCodiceCliente, *EditDataDocumento, *EditNDocumento;
    QPlainTextEdit *StaticRagSoc;
    QLabel *LabelDataNumero, *LabelSolaLettura;
    QPushButton *ButtonNRiga, *ButtonQuantita, *ButtonDescrizione, *ButtonCodicePrestazione, *ButtonPercentuale,
        *ButtonPrezzoUnitario, *ButtonImporto, *ButtonAliquotaIva;
    QLineEdit *EditNRiga, *EditQuantita, *EditDescrizione, *EditCodicePrestazione, *EditPercentuale,
        *EditPrezzoUnitario, *EditImporto, *EditAliquotaIva;
    QFrame *PanelModalitaOpBasic;
    QPushButton *ButtonDente, *ButtonCodiceOperatore, *ButtonPrezzoBase, *ButtonLivelloTariffa, *ButtonGruppo;
    QLineEdit *EditDente, *EditCodiceOperatore, *EditPrezzoBase, *EditLivelloTariffa, *EditGruppo;
    QCheckBox *CheckUrgente;
    QPushButton *ButtonMain, *ButtonMappaDentale;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    TransazionePropria *Transazione2; // the frame's own no-wait snapshot of its reads, restarted before each
    TTabXForm *tabX() const { return *RifTabX; }
    TDataModuleCuravelF *dataModule() const { return *RifDataModule; }
    QString impostazione(const QString &nome) const;
    void insertoAbilitato(bool valore)
    {
        if (RifInserimentoAbilitato)
            *RifInserimentoAbilitato = valore;
    }
    void segnaModificato()
    {
        if (RifTestoModificato)
            *RifTestoModificato = true;
    }
    // The table is empty and no row is being inserted ("Inserire prima una riga").
    bool senzaRighe() const;
    // The row's quantity times its unit price; nullopt when the product is
    // beyond what the archive's IMPORTO holds.
    std::optional<Importo> prodottoRiga(int riga) const;
    // Why the row's amount cannot be stored (its product, or the amount as it
    // stands, beyond IMPORTO), naming the row; empty when it can.
    QString importoNonMemorizzabile(int riga) const;
    // The fields the descriptive-rows mode locks, writable or not.
    void campiPrestazioneScrivibili(bool valore);
    // One data edit per field: shows the current row (the edit whose number
    // waits to be written keeps its text); a key typed in a number puts the
    // row in editing.
    void mostraRiga();
    void rigaCambiata();
    void campoDigitato(QLineEdit *e);
    // A value the table refused, with its reason: said at once, or, for a
    // typed text being written, by the edit's refusal.
    void valoreRifiutato(int campo, const QString &motivo);
    int campoDi(const QObject *o) const;
    void appendiRiga(const QString &descrizione);
    // The two price dialogs: the percentage after Ok (nothing inside: the
    // field was left empty), nullopt when closed otherwise; the discounted
    // price after Ok, nullopt when closed otherwise or left empty.
    std::optional<std::optional<Importo>> dialogoCostiNetti(Importo percentuale, Importo prezzo);
    std::optional<Importo> dialogoPrezzoScontato(Importo prezzo);

    QList<QLineEdit *> edits_; // by field
    bool mostrando_ = false;
    bool inUscita_ = false;
    // The field's value before its typed text was written, given back when
    // the row's amount cannot be stored.
    struct ValorePrima {
        int campo;
        QVariant valore;
    };
    std::optional<ValorePrima> prima_;
    // The field whose typed text waits to be written, -1 when none.
    int digitato_ = -1;
    // Its text was refused and said, and the operator has done nothing since:
    // the next attempt within the same action (the grid's click that follows
    // the field's exit) refuses without saying it twice.
    bool rifiutoDetto_ = false;
    bool scrivendo_ = false;
    QString rifiuto_;
};

} // namespace curavel
