#pragma once
// The invoicing professionals (PROFESS): name, qualifications, tax numbers,
// addresses, the fifteen stamp flags that choose the fields printed in the
// professional's stamp, notes with their tags and the withholding and pension
// percentages. A registry window of its own (ShowProfessFormX), and opened
// modally by the agenda profiles, the documents and the reports on one
// professional, only to consult or edit him: it never ends with mrOk.
//
// Frames of the registry pattern: the browse frame (TFrameProfessEdit1), the
// edit frame (TFrameProfessEdit2) and the search frame (TFrameProfessRicerche);
// a third page ("Prestaz") edits the professional's price list in memory.
#include <array>

#include "foundation/FormRegistro.h"

class QCheckBox;
class QPlainTextEdit;

namespace curavel {

class TFrameProfessPrestazButton;
class TFrameProfessPrestazEdit;
class TTabXForm;
class TTablePrestaz;

class TProfessForm : public TFormRegistro {
    Q_OBJECT
public:
    // On the caller's data module.
    TProfessForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TProfessForm() override;
    // On a private data module over the caller's context object (a caller in
    // the middle of an edit); the window frees it, the caller the window.
    static TProfessForm *CreateDaTabX(QWidget *owner, TTabXForm **rifTabX);

    // On the code and in Edit X; false when the code is not in the list. A
    // save or Annulla then closes the window.
    bool SettaPerEditazione(const QString &codice);
    // On the code, the browse buttons that change or open anything disabled;
    // false when the code is not in the list.
    bool SettaPerConsultazione(const QString &codice);
    void DisabilitaRefresh();

    void Stampa();
    void ProfiloAgenda();
    void Prestazioni();
    void ProfiloContabile();
    // The price-list page of the current professional: his lock and his
    // list's, or read only when another operator holds either.
    void VaiAPrestazioni();
    // "&Memorizza" of the page: the whole list at once; false when not saved.
    bool MemorizzazionePrestazioni();
    // "Ch&iudi" of the page: a modified list saved first, the locks let go.
    void ChiudiPrestazioni();
    bool PaginaPrestazioniAperta() const;
    // The proposal of "Nuovo": the highest code plus one, zero-padded to its width.
    QString PropostaCodice();

    TRVMGrid *GridProfess;
    bool CollegamentoContabilita = false;
    QString PercorsoReport;

    // browse frame
    QPushButton *ButtonStampa, *ButtonProfiloContab, *ButtonProfiloAgenda, *ButtonPrestazioni;
    QCheckBox *CheckEditRep;
    QLineEdit *EditRagSoc1;
    // edit frame: the fields in the order of the stamp, then the others
    static constexpr int NumeroTimbro = 15;
    std::array<QLineEdit *, NumeroTimbro> CampiTimbro2{};
    std::array<QCheckBox *, NumeroTimbro> FlagTimbro2{};
    std::array<QCheckBox *, NumeroTimbro> FlagTimbro1{};
    QLineEdit *EditTitolo2, *EditRagSoc2, *EditPi2, *EditCf2;
    QLineEdit *EditLuogoNascita2, *EditDataNascita2, *EditPercRitenuta2, *EditPercContributoPrev2;
    QPlainTextEdit *MemoNote2;
    QPushButton *ButtonNoteHelp;
    bool AvvisoCfPartitaIva = false;
    // search frame
    QLineEdit *EditCodiceRic, *EditRagSocRic;
    // the price-list page and its flags
    QWidget *PaginaPrestaz;
    TTablePrestaz *TablePrestaz;
    TFrameProfessPrestazEdit *FrameProfessPrestazEdit;
    TFrameProfessPrestazButton *FrameProfessPrestazButton;
    bool InserimentoPrestazConsentito = false, EliminazionePrestazConsentita = false, PrestazModificate = false;

protected:
    void MostraRigaCorrente() override;
    void DopoApertura() override;
    void DopoSettaggio(StatoEdit stato) override;
    void DopoCambioPagina(int pagina) override;
    void FineEditazione() override;
    bool eventFilter(QObject *o, QEvent *e) override;
    bool PuoChiudere() override;
    bool AbbandonaModifiche() override;

private:
    IBQuery *QueryProfess;
    // the window's regions, built in this order
    void creaSchedaConsultazione();
    void creaPulsantiConsultazione();
    void creaSchedaEditazione();
    void creaSchedaRicerche();
    void creaPaginaPrestazioni();
    void collegaSegnali();
    ConfigurazioneRegistro configurazione();
    std::vector<CampoRegistro> campiEditazione();
    std::vector<ControlloRegistro> controlliEditazione();
    void cercaCodice();
    void lasciaPrestazioni();
    BloccoRiga bloccoProfess_, bloccoPrestaz_;
    QString codicePrestaz_;
    bool codiceOccupato(const QString &codice);
    void uscitaPartitaIva();
    void uscitaCodiceFiscale();
    bool ritorno_ = false;
    bool consultazione_ = false;
    TDataModuleCuravelF **datiPropri_ = nullptr;
    QPlainTextEdit *memoNote1_ = nullptr;
};

// Starter of ShowProfessFormX.
void AvviaProfessForm(int utente, int finestra);

} // namespace curavel
