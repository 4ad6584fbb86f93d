#pragma once
// The chart dialog of an answer ("&Grafico"): an x field, a y field and
// optional extra value fields, a chart kind, orientation and order. Each
// "&Visualizza" fills the work table GRAFTMP (one row per record and value
// field) and draws it with the chart template of the kind, a small project
// of the report folder (report/QGr*.RPT) naming the chart's shape; the chart
// window carries the title and the axis texts.
#include <QDialog>
#include <QString>
#include <QStringList>

#include "foundation/TabelleLavoro.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace curavel {

class TGruppoRadio;
class TQueryForm;

inline const QString MsgDatiGraficoInsufficienti =
    QStringLiteral("Dati non sufficienti per la creazione del grafico!\rVerificare e correggere");
inline const QString MsgTipoGrafico = QStringLiteral("Selezionare il tipo grafico da visualizzare!");
inline const QString MsgCampiXY = QStringLiteral("Impostare prima i Campi relativi alle coordinate X e Y");
inline const QString MsgBinCrw = QStringLiteral("ATTENZIONE: directory bin errata o CRW non inizializzato");

// One row of GRAFTMP.
struct RigaGrafico {
    QString Descrizione1, Descrizione2;
    double Valore = 0;
};

// What the last chart window showed.
struct DescrizioneGrafico {
    QString Titolo, Forma; // the template's shape: BARRE, LINEE, TORTA, PILA, ...
    int Serie = 0;         // series (pies) drawn
    int Categorie = 0;     // x values
    bool Verticale = false;
};

class TGraficoForm : public QDialog {
    Q_OBJECT
public:
    TGraficoForm(QWidget *owner, const QString &ditta, const QString &cartellaBin, const QString &cartellaLavoro,
                 TQueryForm *risposta);
    ~TGraficoForm() override;

    QComboBox *EditDescrizione1, *EditValore;
    QPushButton *ButtonCampiValoriAggiuntivi, *ButtonTitolo, *ButtonDescrAsseX, *ButtonDescrAsseY, *ButtonDescrAsseZ,
        *ButtonVisualizza, *ButtonChiudi, *ButtonOK, *ButtonCancel;
    QListWidget *ListBox1, *ListBox2;
    QLineEdit *EditTitolo, *EditDescrAsseX, *EditDescrAsseY, *EditDescrAsseZ;
    TGruppoRadio *RadioGroup1, *RadioGroup2, *RadioGroup3, *RadioGroup4;

    void EditDescrizione1Change();
    void EditValoreChange();
    void ButtonCampiValoriAggiuntiviClick();
    void ButtonOKClick();
    void ButtonCancelClick();
    void ButtonVisualizzaClick();
    void SettaFormCampiValoriAggiuntivi();
    void SettaFormOriginaria();

    // The template of the chosen kind and orientation ("QGr01N.RPT").
    QString ModelloScelto() const;
    // The rows of the last chart, as GRAFTMP holds them.
    const std::vector<RigaGrafico> &RigheGrafico() const { return righe_; }
    QString FileGrafTmp() const { return graftmp_.Percorso(); }
    // The formulas passed to the last chart: Titolo, DescrizioneX/Y/Z.
    QStringList Formule() const { return formule_; }
    const DescrizioneGrafico &UltimoGrafico() const { return ultimo_; }

private:
    bool creaTabGrafTmp();
    void riempiTabGrafTmp();
    void mostraGrafico(const QString &modello);

    QString ditta_, bin_, lavoro_;
    TQueryForm *risposta_;
    TabellaLavoro graftmp_;
    bool preparata_ = false;
    std::vector<RigaGrafico> righe_;
    QStringList formule_;
    DescrizioneGrafico ultimo_;
    QWidget *controlliNormali_[12] = {};
};

// Installs "Grafico" among the query window's tools.
void InstallaStrumentiReport();

} // namespace curavel
