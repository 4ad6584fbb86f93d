#pragma once
// TFrameFattureGrafica: the dental chart page of the document form. It shows
// the document's header, draws the whole mouth with the services of the
// document's rows as treatment symbols on their teeth, lists the generic
// services and a per-tooth summary, and adds a service of the clinical-chart
// catalogue to the tooth double-clicked (or as a generic service) at the
// chosen price level: one new row, then the document's totals, under the
// document's lock.
#include <QFrame>
#include <QImage>
#include <QString>

#include "clinical/DisDentiForm.h"
#include "documents/FinestreDocumento.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace curavel {

class IBQuery;
class TDataModuleCuravelF;
class TTabXForm;
class TFrameFattureGrafica;

// The picture of the chart: shows the frame's image and reports the mouse.
class TImmagineGrafica : public QWidget {
    Q_OBJECT
public:
    TImmagineGrafica(TFrameFattureGrafica *frame, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    TFrameFattureGrafica *frame_;
    bool premuto_ = false, doppio_ = false;
};

class TFrameFattureGrafica : public QFrame, public GraficaDocumento {
    Q_OBJECT
public:
    TFrameFattureGrafica(QWidget *parent, TDataModuleCuravelF **rifDataModule, int tipoDocumento);
    ~TFrameFattureGrafica() override;

    // ---- GraficaDocumento
    QWidget *Frame() override { return this; }
    void Carica(const QString &idDocumento, bool solaLettura, const QString &motivo) override;
    void Concludi() override;
    void AbilitaControlli(bool valore) override;

    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;
    int TipoDocumento;
    QString TabellaRighe;
    QString DenteSelezionato;
    bool SolaLettura = false;
    int XMouse = 0, YMouse = 0;

    void Inizializza();
    // Redraws the page from the archive.
    void CaricaGrafica();
    // Empties both lists and paints the picture in the background colour.
    void ResetGrafica();
    // The tooth under the last press; empty when none.
    void OttieniDenteSelezionato(QString &dente) const;
    // Adds the service of EditCodPrest to the tooth, or as a generic service when empty:
    // the row and the totals in one unit of its own, over the document as committed now.
    void AssegnaPrestazione(const QString &dente);

    // The document shown (its ID), empty before the first Carica.
    const QString &DocumentoCorrente() const { return idDocumento_; }
    // The chart as drawn now.
    const QImage &Immagine() const { return immagine_; }

    // ---- events
    void ImageGraficaMouseDown(int x, int y);
    void ImageGraficaClick();
    void ImageGraficaDblClick();

    // ---- components
    QPushButton *ButtonDataDocumento, *ButtonCodiceCliente, *ButtonAssegnaPrest, *ButtonLivelloTariffa, *ButtonMain,
        *ButtonTesto, *ButtonGeneriche;
    QLineEdit *EditDataDocumento, *EditNDocumento, *EditCodiceCliente, *EditCodPrest;
    QPlainTextEdit *StaticRagSocC;
    QLabel *LabelSolaLettura, *LabelIstruzioni, *StaticCodPrest, *LabelRiepDenti;
    QComboBox *ComboLivelloTariffa;
    QListWidget *ListGeneriche, *ListRiepDenti;
    TImmagineGrafica *ImageGrafica;
    QTimer *TimerCliente, *TimerCodPrest;

private:
    TDataModuleCuravelF *dataModule() const { return *RifDataModule; }
    TTabXForm *tabX() const { return *RifTabX; }
    // the header of the shown document; false when it is gone
    bool leggiTestata();
    void decodificaCliente();
    void decodificaPrestazione();
    void assegnaPrestClick();

    QString idDocumento_;
    bool testataPresente_ = false;
    QImage immagine_;
    QImage *cellaImmagine_ = &immagine_;
};

} // namespace curavel
