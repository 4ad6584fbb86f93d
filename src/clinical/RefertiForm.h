#pragma once
// The medical reports (REFERTI): one row per report on a patient, signed by a
// professional and referring to a document. A registry window: browse, edit
// and search pages; a report may also be made from a document of any kind,
// whose kind the row keeps, so that the document is decoded and checked in
// its own table.
#include <QString>
#include <functional>
#include <vector>

#include "foundation/FormRegistro.h"

class QPlainTextEdit;
class QTimer;

namespace curavel {

class TRefertiForm : public TFormRegistro {
    Q_OBJECT
public:
    TRefertiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TRefertiForm() override;

    // Makes a report of the document (kind 0 to 4) and shows it in the list.
    bool GeneraRefertoDaFattura(const QString &idDocumento, int tipoDocumento);
    // The next report code: the highest plus one, "1" for none.
    QString NuovoCodiceReferti();

    // ---- browse frame
    QLineEdit *EditDataReferto1, *EditIDFattura1, *StaticDataFattura1, *StaticNFattura1, *EditCodiceCliente1,
        *EditCodiceProfessionista1;
    QPlainTextEdit *MemoPrestazione1, *MemoTesto1;
    QPushButton *ButtonVisualizza, *ButtonStampa, *ButtonConsultaCliente, *ButtonConsultaProfess;
    // ---- edit frame
    QLineEdit *EditDataReferto2, *EditIDFattura2, *StaticDataFattura2, *StaticNFattura2, *EditCodiceCliente2,
        *EditCodiceProfessionista2;
    QPlainTextEdit *MemoPrestazione2, *MemoTesto2;
    QPushButton *ButtonFattura, *ButtonCliente, *ButtonEditaCliente, *ButtonProfess, *ButtonEditaProfess;
    // the decoded client (name, address, postcode, town, province, VAT number,
    // fiscal code) and professional (title, register, name, speciality)
    struct DatiCliente {
        QLineEdit *RagSoc, *Indirizzo, *Cap, *Citta, *Provincia, *PI, *CF;
    } Cliente1, Cliente2;
    struct DatiProfess {
        QLineEdit *Titolo, *IscrOM, *RagSoc, *Specialita;
    } Profess1, Profess2;
    QTimer *TimerFattura1, *TimerFattura2, *TimerCliente1, *TimerCliente2, *TimerProfess1, *TimerProfess2;
    // ---- search frame
    QLineEdit *EditCodiceRic, *EditDataRefertoRic, *EditIDFatturaRic, *EditCodicePazienteRic, *EditCodiceProfessRic;
    QPushButton *ButtonFatturaRic, *ButtonPazienteRic, *ButtonProfessRic;

    // The kind of the document the edit frame refers to (0 an invoice).
    int TipoDocumentoEditazione() const { return tipoEditazione_; }

    // ---- commands
    void Visualizza();
    void Stampa();
    void ConsultaCliente();
    void ConsultaProfess();
    void SceltaFattura(QLineEdit *campo);
    void RicercaCliente(QLineEdit *campo);
    void RicercaProfess(QLineEdit *campo);
    void EditaCliente();
    void EditaProfess();

protected:
    void MostraRigaCorrente() override;
    void DopoApertura() override;
    void DopoSettaggio(StatoEdit stato) override;
    void DopoCambioPagina(int pagina) override;

private:
    // the window, by region, then its wiring and the registry
    void creaFrameConsultazione();
    void creaFrameEditazione();
    void creaFrameRicerche();
    void collegaComandi();
    void creaDecodificatori();
    void configuraRegistro();
    std::vector<CampoRegistro> campiRegistro();
    std::vector<ControlloRegistro> controlliEditazione();
    void criteriRicerca(QStringList &sql, QString &sommario);
    // slots of the edit frame's codes
    void fatturaEditazioneCambiata(const QString &t);
    void clienteEditazioneCambiato();
    void professEditazioneCambiato();
    void codiceLasciato(QLineEdit *e, const std::function<bool(const QString &)> &esiste, const QString &avviso);

    void decodificaFattura(const QString &id, int tipo, QLineEdit *data, QLineEdit *numero);
    void decodificaCliente(const QString &codice, const DatiCliente &d);
    void decodificaProfess(const QString &codice, const DatiProfess &d);
    bool esisteDocumento(const QString &id, int tipo);
    int tipoRiga() const;

    int tipoEditazione_ = 0;
    int tipoRigaEdit_ = 0; // the kind stored in the row being edited
    QString idRiga_;       // the document ID the edit frame was filled with
    QString mostrato_;     // the row the browse frame decoded last
};

// Starter of the exported entry: the reports window, modeless.
void AvviaRefertiForm(int utente, int finestra);
// The opener of "&Genera referto" of the document form.
void InstallaApritoriReferti();

} // namespace curavel
