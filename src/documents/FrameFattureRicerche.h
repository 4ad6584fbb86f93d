#pragma once
// The search side of the document window: the criteria the operator types
// (date, number, client code and name, professional, service) turned into
// conditions of the window's document query and into a short description of
// the selection, their look-ups and decodings, and beside them the document
// on which the grid stands, read only. The four command buttons are the
// window's.
//
// The typed values enter the conditions as literals (LetteraleSQL), since
// the grid runs the window's lines again as text for its searches and sorts.
#include <QFrame>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace curavel {

class IBQuery;
class SeguiGriglia;
class TransazionePropria;
class TDBEditData;
class TDataModuleCuravelF;
class TEditData;
class TTabXForm;
struct DescrittoreDocumento;

class TFrameFattureRicerche : public QFrame {
    Q_OBJECT
public:
    TFrameFattureRicerche(QWidget *parent, TDataModuleCuravelF **rifDataModule);

    // ---- set by the window before Inizializza
    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;
    void SettaSorgenteFatture(IBQuery *query) { SourceFatture = query; } // the window's document query
    int TipoDocumento = 0;                                               // 0 to 4
    QString CodiceProfessionista;                                        // kind 4: the window's professional

    // The kind's tables; for kind 4 the professional criterion fixed to the window's.
    void Inizializza();
    // The four criteria buttons (the professional's except for kind 4) and the four command buttons.
    void AbilitaControlli(bool valore);
    // Date, number, client name and service emptied; the client code back to
    // the fixed client, the professional to the window's for kind 4.
    void AnnullaCriteriDiRicerca();
    // One "AND(" line per filled criterion, its value a literal, and the
    // selection's description. A date that is not one adds nothing.
    void AggiungiSQLCriteriDiRicerca(QStringList &sql, QString &descrizione);
    // Fixes the client criterion to that client: the field shows it and takes no typing.
    void ImpostaClienteDaBrimo(const QString &codiceCliente);
    QString CodiceClienteFisso() const { return clienteFisso_; }

    // Follows a grid over SourceFatture, as the browse frame does.
    void CollegaGriglia(QAbstractItemView *griglia);
    void AggiornaRecord();
    void Assesta();

    // The look-ups of the criteria buttons.
    void RicercaCliente();
    void RicercaProfessionista();
    void RicercaPrestazione();

    // ---- criteria
    TEditData *EditDataDocumento;
    QLineEdit *EditNDocumento, *EditCodiceCliente, *EditCodiceProfessionista, *EditCodicePrestazione;
    QPlainTextEdit *MemoRagSocC;
    QLineEdit *StaticRagSocP, *StaticDescrPrestaz1;
    QPushButton *ButtonDataDocumento, *ButtonCodiceCliente, *ButtonCodiceProfessionista, *ButtonCodicePrestazione;
    // ---- the current document, read only
    TDBEditData *EditDataDocumento2;
    QLineEdit *EditNDocumento2, *EditCodiceCliente2, *EditCodiceProfessionista2, *EditCodicePrestazione2;
    QLineEdit *StaticRagSocC2, *StaticRagSocP2, *StaticDescrPrestaz1_2;
    // ---- the window's buttons
    QFrame *PanelPulsantiC;
    QPushButton *ButtonAttivaSel, *ButtonAnnullaSel, *ButtonRitorna, *ButtonChiudi;

    QTimer *TimerCodiceProfessionista, *TimerCodicePrestazione, *TimerCodiceCliente2, *TimerCodiceProfessionista2,
        *TimerCodicePrestazione2;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    IBQuery *SourceFatture = nullptr;
    SeguiGriglia *segui_ = nullptr;
    IBQuery *QueryAux1;
    TransazionePropria *Letture; // read committed: the look-ups
    // The first column of the decoding's row, or empty.
    void decodificaProfessionista(QTimer *timer, QLineEdit *codice, QLineEdit *testo);
    void decodificaPrestazione(QTimer *timer, QLineEdit *professionista, QLineEdit *prestazione, QLineEdit *testo);
    void decodificaCliente2();

    const DescrittoreDocumento *tipo_ = nullptr;
    QString clienteFisso_;
};

} // namespace curavel
