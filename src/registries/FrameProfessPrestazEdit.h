#pragma once
// The upper part of the professional's price-list page: the professional, the
// fields of the current service and the grid of the list in memory
// (TTablePrestaz). Every action changes only the memory copy; Memorizza writes
// the whole list back at once. With the setting PrezziFissi "1" a fixed-price
// service of the catalogue (PREZZO2 of 0.01 or more) keeps the professional's
// net (PREZZO3) whenever its price changes.
#include <QMap>
#include <QString>
#include <QWidget>
#include <optional>

#include "registries/TablePrestaz.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TDataModuleCuravelF;
class TTabXForm;

class TFrameProfessPrestazEdit : public QWidget {
    Q_OBJECT
public:
    // The flags are the form's: insertion and deletion allowed (only for the
    // length of an action) and list modified.
    TFrameProfessPrestazEdit(QWidget *parent, TTabXForm **rifTabX, TDataModuleCuravelF **rifDataModule,
                             TTablePrestaz *tablePrestaz, bool *inserimentoConsentito, bool *eliminazioneConsentita,
                             bool *modificato);

    // Reads the fixed-price setting and the expense types once.
    void Inizializza();
    // Empties the list and loads the professional's header and services; false on a failed read.
    bool CaricaPrestazioni(const QString &codice);
    // Writes the list back: the old rows deleted and the new ones inserted in
    // one transaction, every value bound; all or nothing.
    bool Memorizza(const QString &codice);
    void NuovaRiga();
    void RicerchePrestazioniStandard();
    void RiportoGruppoPrestStd();
    void EliminaRiga();
    void AzzeraTutto();
    void AnnullaModifiche();
    void CambioCodice();
    void CalcoloPercentuale();
    void CostoNetto();
    // F3 on the expense column: the type of the row above, then the next row.
    void RiempiTipoSpesa();

    void AbilitaControlli(bool abilita);
    void ControlliSolaLettura(bool solaLettura);
    bool SolaLettura() const { return solaLettura_; }
    void FormattaVisualizzazioneCampi();
    void PersonalizzaGridPrestaz(QTableView *) {}
    void SourcePrestazBeforeEdit(int riga);
    void SourcePrestazBeforePost(int riga);
    void TimerPercentualeTimer();
    // The exit of the price field (its fixed-price rule).
    void UscitaPrezzo();
    // The text typed in the price, percentage or score field is written to
    // the list when the field is left, Enter is pressed, the row is left or
    // the list saved: read whole, or refused with the text kept as typed and
    // the focus back on it. True when nothing waits to be written, or it was.
    bool ScriviCampoDigitato();
    // The typed text not yet written given up (Esc, the row deleted, the
    // list reloaded or emptied): the field shows the list's value again.
    void AnnullaCampoDigitato();

    int RigaCorrente() const;
    void VaiARiga(int riga, int colonna = -1);

    bool PrezziFissi = false;
    QString PrezzoRicordato;
    bool NelPrezzo = false; // the price field holds the focus
    QString CodiceCaricato;

    TTablePrestaz *TablePrestaz;
    QTableView *GridPrestaz;
    QLineEdit *EditCodiceProf, *EditTitoloProf, *EditRagSocProf, *EditSpecialita, *EditIscrOM;
    QLineEdit *EditCodice, *EditDescrizione1, *EditDescrizione2, *EditPrezzo, *EditPercentuale, *EditPunteggio,
        *EditDescrBreve, *EditCostoNetto;
    QComboBox *ComboTipoSpesa;
    QLabel *LabelDescrTipoSpesa;
    QPushButton *ButtonCodice, *ButtonDescrizione, *ButtonPrezzo, *ButtonPercentuale, *ButtonPunteggio,
        *ButtonDescrBreve, *ButtonCostoNetto, *ButtonTipoSpesa;
    QTimer *TimerPercentuale;
    QMap<QString, QString> TipiSpesa;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    TransazionePropria *TransazionePrestaz;
    TTabXForm *tabX() const { return *rifTabX_; }
    TDataModuleCuravelF *dataModule() const { return *rifDataModule_; }
    void collegaTabella();
    void nuovaTransazione();
    // The net of a fixed-price service, read from the catalogue in a fresh snapshot.
    std::optional<Importo> nettoPrezzoFisso(const QString &codice);
    void mostraRiga();
    void mostraTipoSpesa(const QString &codice);
    void campoDigitato(int campo, const QString &testo);
    bool leggiCatalogo(const QString &codice, TTablePrestaz::Riga &riga);
    void aggiungiConConsenso(const TTablePrestaz::Riga &riga);
    bool vuota();
    QLineEdit *campoDi(int campo) const;

    TTabXForm **rifTabX_;
    TDataModuleCuravelF **rifDataModule_;
    bool *inserimento_, *eliminazione_, *modificato_;
    bool solaLettura_ = false;
    int inDigitazione_ = -1;
    // The decimal field whose typed text waits to be written, and its row; -1 when none.
    int digitato_ = -1, rigaDigitata_ = -1;
    // Its text was refused and said, and the operator has done nothing since:
    // the row change that follows the field's exit refuses without saying it twice.
    bool rifiutoDetto_ = false;
    bool inUscita_ = false;
};

} // namespace curavel
