#pragma once
// The stamp presets window, opened modally by the document window for one
// document: the presets kept (browse, new, edit, delete, searches), the
// temporary preset "0" emptied at every opening and opened for editing when
// it heads the list, and the choice of a preset, which Ritorna returns with
// mrOk once it suits the document. The caller reads CODICE of the current row
// of QueryTimbMul.
#include <QString>
#include <memory>

#include "foundation/FormCuravel.h"
#include "foundation/ListaRegistro.h"
#include "foundation/ProtocolloEditazione.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace curavel {

class IBQuery;
class TransazionePropria;
class TFrameTimbMulEdit1;
class TFrameTimbMulEdit2;
class TFrameTimbMulRicerche;
class TRVMGrid;

class TTimbMulForm : public TFormCuravel {
    Q_OBJECT
public:
    // idDocumento: the document's ID; tipoDocumento: its kind, 0 to 4.
    TTimbMulForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idDocumento, int tipoDocumento);
    ~TTimbMulForm() override;

    void Inizializzazione();
    void CaricaIcona();
    // Browsing, inserting the preset CodiceCorrente, editing the current one.
    void SettaggioInterfaccia(StatoEdit stato);
    // Pages: 0 "Pagina 1", 1 "Ricerche".
    void CambiaPagina(int pagina);
    // The list closed and opened again (its SQL is rebuilt on opening).
    void ApriLista();
    // The list on the preset with that code; false when it is not listed.
    bool Localizza(const QString &codice);
    // CODICE of the list's current row; empty on an empty list.
    QString CodiceRiga() const;
    bool ListaVuota() const;

    // ---- the browse frame's commands
    void Nuovo();
    void EditX();
    void Elimina();
    void Verifica();
    void Ritorna();
    void Chiudi();
    // ---- the edit frame's: false when the edit frame refused the save
    bool Memorizzazione();
    void Annulla();
    // ---- the search page's
    void AttivaSelezione();
    void AnnullaSelezione();
    void RitornaRicerche();
    void ChiudiRicerche();
    // The popup item: the temporary preset "0" inserted, once.
    void InserisciTimbroTemporaneo();

    // Preset "0" emptied of doctors, services and amounts (its title stays);
    // false after the error.
    bool LiberaTimbMul0();
    // The current preset (as stored) checked against the document; false after
    // the first refusal's warning.
    bool VerificaDatiInseriti();

    // ---- state
    QString IdDocumento;
    int TipoDocumento;
    QString CodiceCorrente() const { return protocollo_.Codice(); }
    StatoEdit StatoEditazione() const { return protocollo_.Stato(); }

    // ---- components
    QStackedWidget *NotebookTimbMul, *NotebookEdit;
    TFrameTimbMulEdit1 *FrameTimbMulEdit1_1;
    TFrameTimbMulEdit2 *FrameTimbMulEdit2_1;
    TFrameTimbMulRicerche *FrameTimbMulRicerche1;
    TRVMGrid *GridTimbMul;
    QWidget *PanelSelezione;
    QLineEdit *EditSelezione;
    QPushButton *ButtonAnnullaSelez;
    QMenu *PopupMenuTimbMul;
    QAction *InseriscitimbrotemporaneopersonalizzatoCodice01;

protected:
    bool PuoChiudere() override;
    bool AbbandonaModifiche() override;
    int SituazioneForm() const override;

private:
    std::unique_ptr<ListaRegistro> lista_; // the presets' list
    IBQuery *QueryTimbMul;                 // its query
    void listaPrimaDiAprire(IBQuery &q);
    void chiudiConEsito(int esito);
    // Whether the preset's row is there, as this window's transaction sees it.
    bool rigaPresente(const QString &codice);

    ProtocolloEditazione protocollo_;
    // A new preset whose key row went with a failed save: the next save writes it first.
    bool rigaChiaveDaRiscrivere_ = false;
    QVBoxLayout *postoGriglia0_ = nullptr, *postoGriglia1_ = nullptr;
};

} // namespace curavel
