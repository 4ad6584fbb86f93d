#pragma once
// Printed output of one document of any kind: the document is copied into two
// per-user print tables, the report library previews, prints, or designs the
// report over them, and the tables are emptied again. The tables live from
// construction to close (or to the caller's EliminaTabelle when the form is
// used for a direct print without being shown).
#include <QString>
#include <QStringList>

#include "foundation/FormStampa.h"

class QCheckBox;
class QSpinBox;

namespace curavel {

struct DescrittoreDocumento;

class TStFattureForm : public TFormStampa {
    Q_OBJECT
public:
    TStFattureForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idDocumento, int tipoDocumento);
    ~TStFattureForm() override;

    // Requests sent by "&Stampa"; one whatever it holds when UnaSolaCopia is set.
    int NumeroCopie = 1;
    bool UnaSolaCopia = false;

    // ---- published methods
    void Inizializzazione();
    void CaricaIcona();
    void SettaCheckStampato();
    bool EliminaTabelle();
    void CreaTabelle();
    bool PopolaTabelle();
    bool PopolaTabelleNormale();
    bool PopolaTabelleBasic();
    bool SvuotaTabelle();
    // The path of the document's PDF copy when it is archived now: the copy
    // is due and registered (false: none, with any warning already shown).
    bool AbilitaGeneraPDF(QString &percorso);
    void GestisciFTElettronica();
    void ButtonAnteprimaClick();
    void ButtonStampaClick();
    void ButtonStampaMultiOpzClick();
    void ButtonEditaClick();
    void ButtonMailConPdfClick();
    void ButtonChiudiClick();

    // The request of an action over the form's tables, asking whether output came out.
    TRichiestaStampa Richiesta(Azione azione) override;

    // What "Mail Con &PDF" asks the library to send.
    struct ValoriMail {
        QString Oggetto, Corpo;
        QStringList Indirizzi;  // the client's, then the copy address; none without the client's
        QString UsaApplicativo; // AppInvioMail as stored
        QString FileExport;     // the PDF to create and attach
    };
    ValoriMail ValoriMailDocumento();

    // ---- state
    int Tipo() const { return tipo_; }
    const QString &Documento() const { return id_; }
    const QString &IndirizzoCliente() const { return indirizzoCliente_; }
    const QString &IndirizzoConoscenza() const { return indirizzoConoscenza_; }
    bool ModalitaBasic() const { return basic_; }

    // ---- components
    QSpinBox *EditRighePerPag;
    QCheckBox *CheckDatiDitta, *CheckGeneraFTElettronica;

protected:
    void closeEvent(QCloseEvent *e) override;
    void Esegui(Azione azione) override;
    bool Popola() override { return PopolaTabelle(); }
    void Svuota() override { SvuotaTabelle(); }
    QString Titolo(Azione azione) override;
    void Consegna(Azione azione) override;

private:
    void salvaOpzioni();
    void riavvia();

    const DescrittoreDocumento *d_;
    int tipo_;
    QString id_;
    QString indirizzoCliente_, indirizzoConoscenza_;
    bool basic_ = false;
    bool chiusa_ = false; // options stored and tables dropped once
};

// "Conferma": the copies of a direct print.
class TConfStFtForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfStFtForm(QWidget *owner = nullptr);
    QSpinBox *SpinNCopie;
    QPushButton *ButtonSi, *ButtonNo;
    void ButtonSiClick();
    void ButtonNoClick();
};

} // namespace curavel
