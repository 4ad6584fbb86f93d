#pragma once
// The data recovery: what was recorded in a second archive (the reference
// archive, a copy of the practice's archive used while the main one was out of
// reach) after a chosen moment is found by the analysis and brought into the
// main archive by the synchronisation: the agenda replayed from the
// reference's change log LOGAGENDA, the documents of four lines that the main
// archive lacks, and the clients they touch, matched by VAT number or fiscal
// code. The synchronisation writes both archives or neither.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "foundation/FormCuravel.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace curavel {

class IBDatabase;
class IBField;
class IBTransaction;
class TransazionePropria;
class TInfoElabForm;
class TSelettoreData;
struct LineaRecupero;

// One reference client met by the analysis: its code there and, once known,
// its code in the main archive. Neither flag set: the code is only mapped.
struct TMappaCliente {
    QString CodiceRif;
    QString CodiceUff;
    bool Modificato = false;
    bool Nuovo = false;
};

class TSincroDatiForm : public TFormCuravel {
    Q_OBJECT
public:
    TSincroDatiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TSincroDatiForm() override;

    QPushButton *ButtonDatabaseRif, *ButtonHelp, *ButtonAnalizza, *ButtonSincronizza, *ButtonChiudi;
    QLineEdit *EditDatabaseRif;
    TSelettoreData *EditDataRif;
    QTimeEdit *EditOraRif;
    QFrame *PanelCheckSincroClienti;
    QCheckBox *CheckSincroClienti, *CheckSincroFatture, *CheckSincroAppuntamenti, *CheckEsponiLogClienti,
        *CheckEsponiLogFatture, *CheckEsponiLogAgenda;
    QPlainTextEdit *MemoLog;

    // ---- the findings of the analysis, used by the synchronisation
    qint32 TotaleRecordAgenda = 0;
    std::vector<qint32> IdFattureMancanti, IdFattur2Mancanti, IdPreFattMancanti, IdFtProfMancanti;
    std::vector<TMappaCliente> MappaClienti;

    void Inizializzazione();
    bool ConnettiDatabaseRif(const QString &percorso);
    void ButtonDatabaseRifClick();
    void ButtonHelpClick();
    void ButtonAnalizzaClick();
    void ButtonSincronizzaClick();

    // What the analysis of the chosen steps reads and the reference archive
    // lacks ("tabella LOGAGENDA", "colonna FATTURE.NFATTURA"); empty when nothing.
    QStringList MancanzeRiferimento();
    void AnalizzaAppuntamenti(const QString &fase);
    void AnalizzaDocumenti(const QString &tabella, const QString &fase);
    void AnalizzaClienti(const QString &fase);

    void SincronizzaClienti(const QString &fase);
    void SincronizzaAppuntamenti(const QString &fase, QStringList &schedeDaRinumerare);
    void SincronizzaDocumenti(const LineaRecupero &linea, const std::vector<qint32> &ids, const QString &fase);

    // The date of EditDataRif with the time of EditOraRif, to the second.
    QDateTime MomentoRif() const;
    // "&Analizza" (0) or "C&lear" (1).
    int TagAnalizza() const { return tagAnalizza_; }

protected:
    int SituazioneForm() const override;
    bool PuoChiudere() override;
    void closeEvent(QCloseEvent *e) override;

private:
    IBDatabase *DatabaseRif;
    TransazionePropria *TransactionRif;
    void Log(const QString &riga);
    void svuotaRisultati();
    void abilitaIngressi(bool abilita);
    std::vector<qint32> &contenitore(const QString &tabella);
    void riavviaTransazioneRif();
    void riavviaTransazioneUfficiale();
    // The main archive's transaction of the window's reads and its run.
    TransazionePropria *ufficiale_ = nullptr;
    // The next new client code of a run: the archive's next one, or the one
    // after the last handed out in this run when the archive's is not beyond it.
    QString nuovoCodiceCliente();
    // The main archive's code of a reference client through the map; null
    // for no client, and tradotto false when the map does not know it.
    QVariant codiceUfficiale(const IBField &codiceRif, bool &tradotto) const;
    // The map by reference code (its first record), once the client phase has filled it.
    void preparaTraduzione();
    // The steps of the appointments' synchronisation, on the log row under way.
    struct SincroAgenda;
    bool rigaDaIntegrare(SincroAgenda &a, const QString &operazione, const QString &scopo);
    bool eliminaAppuntamento(SincroAgenda &a);
    bool inserisciAppuntamento(SincroAgenda &a, QStringList &schedeDaRinumerare);
    bool modificaAppuntamento(SincroAgenda &a);

    int tagAnalizza_ = 0;
    bool rifScelto_ = false; // a reference picked and connected: written to the setting at closing
    bool occupato_ = false;
    QString ultimoCodiceNuovo_;
    QHash<QString, QString> traduzione_;
};

// Starter of ShowSincroDatiFormX: the main archive must be connected.
void AvviaSincroDatiForm(int utente, int finestra);

} // namespace curavel
