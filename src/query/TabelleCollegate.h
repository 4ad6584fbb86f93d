#pragma once
// Linked tables of a query: the add dialog writes one block of rows into the
// field grid (the linked-table row "NAME = X", one join row per field pair,
// one row per field carried), the removal takes a block away again. Nothing
// runs here: the engine turns the block into a JOIN.
//
// TIBAggForm offers the archive's own tables (TListTabForm) and three join
// kinds; TAggiungiForm, over the accounting program's Paradox tables, picks a
// table file under the window's data folder, always joins by LEFT JOIN and
// keeps the table's folder in the linked-table row. Both keep their join
// list and field list in memory, the Paradox twin also in QUTMP1.DB and
// QUTMP2.DB under the work folder's "QELQSTO".
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/Esito.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace curavel {

class TGrigliaCampi;
class TGruppoRadio;
class TIBFQuerForm;
class TListaLavoro;
class TQueryForm;

inline const QString MsgTabellaGiaPresente = QStringLiteral("Tabella gia presente nella Query!");
inline const QString MsgTabellaPrincipale = QStringLiteral("Tabella gia presente nella Query come tabella principale!");
inline const QString MsgScegliTabella = QStringLiteral("Si prega di scegliere una tabella da collegare!!");
inline const QString MsgCreaCollegamento = QStringLiteral("Si prega di creare almeno un collegamento!!");
inline const QString MsgScegliCampo = QStringLiteral("Si prega di scegliere almeno un campo da visualizzare!!");
inline const QString MsgCancellazioneImpossibile =
    QStringLiteral("Cancellazione Impossibile: la tabella da eliminare\rha un collegamento con una tabella presente "
                   "nella query!");
inline const QString MsgConfermaElimina = QStringLiteral("Elimino la tabella e gli elementi ad essa collegata?");
inline const QString MsgIdentificatoriEsauriti =
    QStringLiteral("Attenzione: la Query ha già una tabella collegata per ogni lettera da A a Z: impossibile "
                   "collegarne un'altra!");
inline const QString NotaJoin =
    QStringLiteral("Nota: nel terzo caso le condizioni prima possono filtrare vari record in tabella2, aumentando il "
                   "numero buchi finale sui campi provenienti da tabella2");

// The list of the archive's tables ("Apri" or a double click chooses the row).
class TListTabForm : public QDialog {
    Q_OBJECT
public:
    TListTabForm(QWidget *owner, const QStringList &tabelle);
    QListWidget *ListBox1;
    QPushButton *ButtonApri, *ButtonAnnulla;
    // The table chosen; empty when none.
    QString Scelta;

private:
    void apri();
};

// What both add dialogs share: the set-up for a table, the join list, the
// field list and the rows written into the grid.
class TAggForm : public QDialog {
    Q_OBJECT
public:
    ~TAggForm() override;

    QPushButton *ButtonNomeTabella, *ButtonChiudi;
    QLineEdit *EditNomeTabella, *EditPercorsoTabella;
    QComboBox *EditNomeCampiTabPrincipale, *EditNomeCampiTabCollegata;
    QPushButton *ButtonAggiungiAllaTab, *ButtonRiporta, *ButtonAnnulla, *ButtonSelezionaTutto, *ButtonDeselezionaTutto;
    QTableView *DBGrid1, *DBGrid2;
    QWidget *DBNavigator1, *DBNavigator2;
    TGruppoRadio *RadioModalitaJoin = nullptr; // over the main archive only
    QLabel *LabelNota = nullptr;
    QWidget *PannelloJoin; // the controls shown once a table is set up

    // The join list (NomeCampo1: the main side as the grid names it,
    // NomeCampo2: the linked table's field) and the chosen table's fields
    // (NomeCampo, Mostra 1 to carry, 0 not).
    TListaLavoro *TabQuTmp1() const { return tabQuTmp1_; }
    TListaLavoro *TabQuTmp2() const { return tabQuTmp2_; }
    bool Impostato() const { return impostato_; }

    void ButtonNomeTabellaClick();
    void EditNomeTabellaChange();
    void ButtonAggiungiAllaTabClick();
    void SelezionaRigaInt();
    void ButtonSelezionaTuttoClick();
    void ButtonDeselezionaTuttoClick();
    void ButtonAnnullaClick();
    void ButtonRiportaClick();
    void ButtonChiudiClick();

protected:
    TAggForm(QWidget *owner, const QString &ditta, const QString &cartellaTemp, const QString &cartellaDati,
             TGrigliaCampi *griglia, bool conJoin);
    // Chooses a table: its name (and folder) into the edits.
    virtual void scegliTabella() = 0;
    // A warning when the chosen table cannot be linked (before the duplicate check).
    virtual Esito verificaTabella(const QString &) { return true; }
    // Whether a linked-table row names the chosen table.
    virtual bool stessaTabella(const QString &tabella, const QString &condizione) const = 0;
    // The chosen table's fields in their order.
    virtual QStringList campiTabella(const QString &tabella) = 0;
    // The linked-table row's Mostra and Condizione.
    virtual int mostraTabella() const = 0;
    virtual QString condizioneTabella() const = 0;
    // The work files of the lists (Paradox only).
    virtual void preparaLavoro() {}

    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

    TGrigliaCampi *griglia_;
    QString cartellaTemp_, cartellaDati_;
    TListaLavoro *tabQuTmp1_, *tabQuTmp2_;

private:
    void espandi(bool impostato);
    bool impostato_ = false;
};

class TIBAggForm : public TAggForm {
    Q_OBJECT
public:
    // The main table is the engine's: its archive offers the tables.
    TIBAggForm(QWidget *owner, const QString &ditta, const QString &cartellaBin, const QString &cartellaTemp,
               const QString &cartellaDati, TIBFQuerForm *tabellaPrincipale, TGrigliaCampi *griglia);

protected:
    void scegliTabella() override;
    bool stessaTabella(const QString &tabella, const QString &condizione) const override;
    QStringList campiTabella(const QString &tabella) override;
    int mostraTabella() const override;
    QString condizioneTabella() const override;

private:
    TIBFQuerForm *motore_;
};

class TAggiungiForm : public TAggForm {
    Q_OBJECT
public:
    // `tabellaPrincipale`: the path of the window's Paradox table.
    TAggiungiForm(QWidget *owner, const QString &ditta, const QString &cartellaBin, const QString &cartellaTemp,
                  const QString &cartellaDati, const QString &tabellaPrincipale, TGrigliaCampi *griglia);

    // The full folder of a folder as the dialog shows it.
    QString CartellaCompleta(const QString &mostrata) const;

protected:
    void scegliTabella() override;
    Esito verificaTabella(const QString &tabella) override;
    bool stessaTabella(const QString &tabella, const QString &condizione) const override;
    QStringList campiTabella(const QString &tabella) override;
    int mostraTabella() const override;
    QString condizioneTabella() const override;
    void preparaLavoro() override;
    void done(int r) override;

private:
    QString principale_;
};

// Chooses the linked table to remove; Esito 1 after OK, 2 otherwise.
class TEliminaForm : public QDialog {
    Q_OBJECT
public:
    TEliminaForm(QWidget *owner, const TGrigliaCampi *griglia);
    QComboBox *EditNomeTabella;
    QPushButton *ButtonOk, *ButtonCancel;
    int Esito = 0;
    void reject() override;
};

// The window's "&Aggiungi tabella" and "E&limina tabella ".
void ButtonAggiungiTClick(TQueryForm &f);
void ButtonEliminaTClick(TQueryForm &f);

// Installs "AggiungiTabella", "EliminaTabella" and "CampiVisibili" among the window's tools.
void InstallaStrumentiTabelle();

} // namespace curavel
