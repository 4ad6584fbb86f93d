#pragma once
// The recalls register (RICHIAMI): a recall reminds a patient that a visit
// with a professional for a service is due; it is signalled by SMS, e-mail,
// telephone or letter and moves from "DA SEGNALARE" to the visit done. A
// registry window with browse, edit and search pages, and a fourth page that
// sends the selected recalls by the SMS list or by e-mail.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

#include "foundation/FormRegistro.h"
#include "messaging/OperazioniRichiami.h"
#include "platform/Posta.h"

class QModelIndex;
class QPlainTextEdit;
class QTableView;

namespace curavel {

class GuardiaScrittura;
class TransazionePropria;
class TEditData;
class TGruppoRadio;
class TModelloQuery;

class TRichiamiForm : public TFormRegistro {
    Q_OBJECT
public:
    TRichiamiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TRichiamiForm() override;

    // The stored values of the kind and the state, in the radio groups' order.
    static const QStringList TipiInvio, Stati;

    // ---- browse frame
    QPushButton *ButtonRichiamiBrimo, *ButtonInviaRichiami;
    // ---- edit frame
    TEditData *EditDataRichiamo2;
    QLineEdit *EditDataCreazione2, *EditDataInvio2;
    TGruppoRadio *RadioTipoInvio, *RadioStatus;
    QLineEdit *EditCodiceProfessionista2, *EditNomeProfessionista2, *EditCodicePrestazione2, *EditNomePrestazione2,
        *EditCodiceCliente2, *EditNomeCliente2, *EditCellulare2, *EditTelefono2, *EditEMail2;
    QPlainTextEdit *MemoTestoSuggerito2, *MemoTestoInviato2;
    QPushButton *ButtonProfessionista, *ButtonPrestazione, *ButtonPaziente;
    // ---- search frame
    TEditData *EditDataCreazione, *EditDataRichiamo, *EditDataInvio;
    QLineEdit *EditPaziente, *EditProfessionista, *EditPrestazione, *EditIDLancio, *EditTitoloLancio;
    // ---- send page
    QWidget *PaginaInvio, *FrameRichiamiInvia;
    TEditData *EditDataIniRich, *EditDataFineRich;
    QLineEdit *EditCodProfessionista, *EditNomeProfessionista, *EditCodPrestazione, *EditNomePrestazione,
        *EditCodPaziente, *EditNomePaziente;
    TGruppoRadio *RadioStatusInvio;
    QPushButton *ButtonProfessionistaInvio, *ButtonPrestazioneInvio, *ButtonPazienteInvio;
    QPushButton *ButtonMostra, *ButtonSelTutto, *ButtonDeselTutto, *ButtonInviaSMS, *ButtonInviaEMail,
        *ButtonChiudiInvio;
    QTableView *GridInviaRichiami;
    QPlainTextEdit *MemoRiepilogo, *MemoBuffer;

    // The IDs selected on the send page, as decimal texts, without duplicates.
    const QStringList &RichiamiSelezionati() const { return selezionati_; }

    // ---- the edit frame's look-ups of names (true when found)
    bool AgganciaProfApp(const QString &codice, QString &descrizione, QString &codiceCollegamento);
    bool AgganciaCliente(const QString &codice, QString &ragSoc, QString &cellulare, QString &telefono, QString &email);
    bool AgganciaPrestaz(const QString &codicePrestazione, const QString &codiceProfessionista, QString &descrizione);

    // ---- commands of the edit frame's and the send frame's look-up buttons
    void RicercaProfessionista(QLineEdit *codice, QLineEdit *nome);
    void RicercaPrestazione(QLineEdit *codiceProfessionista, QLineEdit *codice, QLineEdit *nome);
    void RicercaPaziente(QLineEdit *codice, bool tuttiIDati);

    // ---- send page
    void InviaRichiami(); // shows the page
    void ChiudiInvio();
    void MostraRichiami(); // empties the selection, then filters
    bool FiltraRichiami();
    void SelezionaCorrente(); // double click, F3
    void SelezionaTutto();
    void DeselezionaTutto();
    void InvioSMS();
    void InvioEMail();

    // The readable titles of the columns of RICHIAMI, for both grids.
    static void TitoliRichiami(TModelloQuery *modello);

protected:
    void DopoApertura() override;
    void DopoSettaggio(StatoEdit stato) override;
    void DopoCambioPagina(int pagina) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    IBQuery *QueryRichiami;      // the list (QueryLista)
    IBQuery *QueryInviaRichiami; // the send list
    // the window, by region, then its wiring and the registry
    void creaFrameConsultazione();
    void creaFrameEditazione();
    void creaFrameRicerche();
    void creaPaginaInvio();
    void creaFrameRichiamiInvia();
    void collegaComandi();
    void selezionaCliccato(const QModelIndex &i);
    void leggiServerPosta();
    void configuraRegistro();
    std::vector<CampoRegistro> campiRegistro();
    std::vector<ControlloRegistro> controlliEditazione();
    void criteriRicerca(QStringList &sql, QString &sommario);

    using RigaInvio = RichiamoDaInviare;
    enum class Canale { SMS, Posta };
    // Locks the selected recalls, in the send list's order, in the sending's
    // own transaction (under fine, the caller's guard), and reads them as
    // stored; false after the message, the guard rolled back first (a recall
    // held or deleted by another workstation, a missing contact).
    bool bloccaSelezionati(Canale canale, QList<RigaInvio> &righe, GuardiaScrittura &fine);
    void dopoInvio();
    void riavviaLettura();

    ServerPosta server_;
    QStringList selezionati_;
    TransazionePropria *transazioneInvio_;
    TModelloQuery *modelloInvio_;
    QString collegamento_; // the linked professional of the edit frame's agenda professional
    // The send list's conditions, as last opened.
    FiltroRichiami filtro_;
};

// Starter of the exported entry: the register, modeless.
void AvviaRichiamiForm(int utente, int finestra);
// The agenda's openers: the recall dialog, the register on one recall and the
// insert of a recall made from an appointment.
void InstallaApritoriRichiami();

} // namespace curavel
