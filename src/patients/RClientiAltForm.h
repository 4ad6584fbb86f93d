#pragma once
// "Ricerche Clienti con alternativi": the clients of the current and of the
// alternative company's archive side by side, searched by name together
// (mode "M") or the current archive alone by code or name. The marked
// archive tells the caller where the client was chosen; a client of the
// alternative archive is accepted only after the copy's check.
#include <optional>
#include <vector>

#include "foundation/AspettoGriglia.h"
#include "foundation/FormCuravel.h"
#include "patients/ElenchiClienti.h"

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace curavel {

class IBQuery;
class TModelloQuery;
struct DomandaRibaltamento;

// Asks the question before a client is copied between the two company
// archives (Yes/No, a warning when the client seems there already, else a
// confirmation): true for Yes.
bool ChiediRibaltamento(const DomandaRibaltamento &domanda, QWidget *parent = nullptr);

class TRClientiAltForm : public TFormCuravel {
    Q_OBJECT
public:
    TRClientiAltForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    enum Archivio { Corrente, Alternativo };

    TModelloQuery *ModelloCliCorr, *ModelloCliAlt;
    QTableView *GridCliCorr, *GridCliAlt;
    QLabel *LabelCorrenti, *LabelAlternativi;
    // each with the property "Tag": 1 on the chosen archive's panel, 0 on the other
    QFrame *PanelDecodificaCorrenti, *PanelDecodificaAlternativi;
    QFrame *PanelNominativo, *PanelFiltro;
    QLineEdit *EditNominativo;
    QPushButton *ButtonCodice, *ButtonRagSoc;
    QLineEdit *EditCodice, *EditRagSoc;
    QFrame *MarcatoreCodice, *MarcatoreRagSoc;
    QPushButton *ButtonRitorna, *ButtonModalitaRicerca, *ButtonChiudi;
    QTimer *TimerNominativo;

    // The layout of the search mode in force, over both lists reset.
    void SettaggioInterfaccia();
    bool Multipla() const { return multipla_; }
    Archivio ArchivioScelto() const;
    // CODICE of the chosen archive's current client; empty when its list is empty.
    QString CodiceScelto() const;

private:
    IBQuery *QueryCliCorr, *QueryCliAlt;
    QGridLayout *griglie_ = nullptr;
    QLabel *decodifica_[2][5] = {};
    bool multipla_ = false;
    // the clients' list's stored layout, read once for both lists
    std::optional<std::vector<TRigaAspetto>> aspetto_;

    void azzera(IBQuery *q, TModelloQuery *m, QTableView *g);
    void apri(IBQuery *q, TModelloQuery *m, QTableView *g, ColonnaRicercaClienti colonna, const QString &testo);
    void segna(Archivio a);
    void mostraRiga();
    void cercaPerNominativo();
    void cercaSingola(bool perCodice);
    void ritorna();
    void cambiaModalita();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

} // namespace curavel
