#pragma once
// "Impostazioni varie": the practice's general settings, twelve pages over the
// catalogue's table of the window (Impostazione::VociImpVar). Every key is read
// into its control on opening; "Ok" checks all values first, then writes every
// key one at a time, each committed: the first failure names its page and
// leaves the keys before it written. "Cancel" and the close box write nothing.
#include <QHash>
#include <vector>

#include "foundation/FormCuravel.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QColorDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace curavel {

class IBQuery;
class IBTransaction;
class TGruppoRadio;
class TRVMGrid;
struct VoceImpVar;

class TImpVarForm : public TFormCuravel {
    Q_OBJECT
public:
    TImpVarForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TImpVarForm() override;

    QTabBar *TabSetImpVar;
    QStackedWidget *NotebookImpVar;
    QWidget *PanelPulsanti;
    QPushButton *ButtonOk, *ButtonCancel;
    // Page 3: the linked-service rules, shown while their box is ticked.
    TRVMGrid *GridPrColl = nullptr;
    QPushButton *ButtonNuovo = nullptr, *ButtonElimina = nullptr;

    // One control per row of the catalogue's table, in its order.
    struct Controllo {
        const VoceImpVar *voce;
        QWidget *widget;
    };
    std::vector<Controllo> Controlli;
    // The control of a stored key name (null when the window has none).
    QWidget *ControlloDi(const QString &nome) const;
    // The text a control's key is saved as.
    QString Valore(const Controllo &c) const;
    template <class W>
    W *Cerca(const QString &nome) const
    {
        return findChild<W *>(nome);
    }

    // The colour values the window holds for the four colour keys (by key
    // name) and the colours of the three row-colour codes (panels only).
    QHash<QString, int> Colori, ColoriRighe;

    void Inizializzazione();
    void CaricaDati();
    bool ControllaDati();
    bool SalvaDati();
    void ButtonOkClick();
    void NotebookImpVarPageChanged();

    // Page enabling (the speed buttons of one page) and the control rules.
    void AbilitaControlliPagina(int pagina, bool abilita);
    void ApplicaRegola(const QString &nome);
    bool DecodificaProfessionista(const QString &codice, QString &descrizione);
    // The accounting lines of the page "FT. Elettr." and the types of a line.
    void CaricaLinee();
    void CaricaTipiDoc(QComboBox *lista, const QString &linea);

    // The commands of the pages: colours, choosers, look-ups, the partial PDF
    // folders, the agenda options, the renumbering, the consent phrase.
    void ButtonColoreClick(const QString &chiave);
    void ButtonColoreRigClick(const QString &base);
    void ButtonArchivioClick(QLineEdit *campo, bool nellaCartellaArchivio);
    void ButtonNomeReportClick(QLineEdit *campo);
    void ButtonDirectoryBrimoClick();
    void RicercaCodice(const QString &pulsante);
    void ButtonDirParzPDFClick(const QString &linea);
    void ButtonAltreOpzAgendaClick();
    void ButtonAppNumClick();
    void ButtonProponiFraseConsenso730_0Click();
    bool UscitaProfessionista(QLineEdit *campo);
    // The linked-service rules (committed at once, whatever "Ok" or "Cancel"
    // do later) and the expense types.
    void CheckAbGestPrestCollClick();
    void ButtonNuovoClick();
    void ButtonEliminaClick();
    void ButtonEditaTipiSpesaClick();
    // The base folder decoded for the last partial-folder choice.
    QString PercorsoBasePDF;
    QColorDialog *DialogColore;

protected:
    int SituazioneForm() const override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    IBQuery *QueryAux1;
    IBQuery *QueryPrColl; // the linked-service rules' list
    QGridLayout *grigliaGruppo(const VoceImpVar &v, QGridLayout *griglia);
    QWidget *creaControllo(const VoceImpVar &v, QWidget *pagina, QGridLayout *griglia);
    void aggiungiExtra(const VoceImpVar &v, QWidget *pagina, QGridLayout *griglia);
    void carica(const Controllo &c);
    bool controllaPDF(const QString &parola, const QString &minuscola, const QString &linea);
    void dipingi(const QString &pannello, int colore);
    void collegaComandi();
    void preparaGridPrColl();
    bool lineeCaricate_ = false;
};

// Starter of ShowImpVarFormX.
void AvviaImpVarForm(int utente, int finestra);

} // namespace curavel
