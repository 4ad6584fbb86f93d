#pragma once
// The family of look-ups over one Paradox table of the accounting program:
// a read-only grid on the table, searches that position it (each shown by its
// yellow marker), the free-text search, the query window over the same table
// and the current row handed back on "&Ritorna". Each member configures the
// base with its table, messages, fields and key searches.
#include <QDialog>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "platform/Paradox.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace curavel {

class TTabXForm;

// A search by an input box on one order of the table.
struct RicercaPerChiave {
    QString nomePulsante, testo; // button
    QString titolo, prompt;      // input box
    QString indice;              // empty: the primary index
    QStringList campiIndice;     // the order's fields (the first one pre-fills the box)
    QStringList colonne;         // grid columns moved to the front
};

struct ConfigurazioneRicercaContab {
    QString nomeOggetto, titolo;
    QString relativa, file;       // under ContabDir: "INITAB\PAGAMENT", "PAGAMENT.DB"
    QString erroreApertura;       // shown when the table cannot be opened
    QString avvisoChiaveMancante; // a query answer without Codice
    QStringList campiMostrati;    // read-only fields of the current row
    std::vector<RicercaPerChiave> ricerche;
};

class TRicercaContabForm : public QDialog {
    Q_OBJECT
public:
    TRicercaContabForm(QWidget *owner, TTabXForm **rifTabX, const ConfigurazioneRicercaContab &configurazione);
    ~TRicercaContabForm() override;

    TTabXForm **RifTabX;
    TTabXForm *TabX() const { return *RifTabX; }

    TabellaParadox Tabella;
    ModelloParadox *Modello;
    QTableView *Griglia;
    QPlainTextEdit *MemoRicerca;       // hidden: the memo the free-text search reads
    QLabel *LabelRecord, *LabelTotale; // teal: row reached, rows
    std::vector<QLabel *> Marcatori;   // yellow, one per positioning search
    std::vector<QPushButton *> PulsantiRicerca;
    std::vector<QLineEdit *> CampiRiga; // read-only, in the order of campiMostrati
    QFormLayout *LayoutCampi;
    QPushButton *ButtonRicGenerica, *ButtonRicSuccessiva, *ButtonRicGenericaMemo, *ButtonRicSuccessivaMemo;
    QPushButton *ButtonQuery, *ButtonCappotta, *ButtonRitorna, *ButtonChiudi, *ButtonAggRete;
    QPushButton *ButtonPrimo, *ButtonPrecedente, *ButtonSuccessivo, *ButtonUltimo;

    // State of the free-text search between calls.
    QString TestoRicerca;
    int ContatoreRicerca = 0, ColonnaRicerca = 0;

    // The table's file under ContabDir.
    QString PercorsoTabella() const;
    // Opens the table on its primary index; false after the member's message.
    bool ApriTabella();
    // The key searches of the configuration (index in ricerche).
    void CercaPerChiave(int ricerca);
    // Selects the order (and, when given, the range of its first field from
    // and to that value), moves to the nearest row to the key, shows the
    // marker and puts those columns first.
    void Posiziona(const QString &indice, const QStringList &campi, const QVariantList &chiave, int marcatore,
                   const QStringList &colonne, const QVariant &intervallo = {});
    void MostraMarcatore(int marcatore); // -1: none
    int MarcatoreVisibile() const;
    // The grid's columns: these first, the others after them as they were.
    void OrdinaColonne(const QStringList &primi);
    // The grid follows the table's cursor (after a search or a change of range).
    void SincronizzaGriglia();
    void RicercaGenerica(const QString &modo, bool conMemo);
    void ApriQuery();
    void ApriQuerySuRiga();
    void Aggiorna();

protected:
    // A further marker panel and a button in the search column, for a member's own searches.
    QLabel *AggiungiMarcatore(const QString &nome, const QString &testo);
    QPushButton *AggiungiPulsanteRicerca(const QString &nome, const QString &testo);
    // Runs at each change of the current row, after the read-only fields.
    virtual void RigaCambiata() {}
    // The caller may have chosen an order or a range before showing.
    void showEvent(QShowEvent *e) override;
    void MostraRiga();

private:
    ConfigurazioneRicercaContab conf_;
    QVBoxLayout *colonnaRicerche_, *colonnaMarcatori_;
};

} // namespace curavel
