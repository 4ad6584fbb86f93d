#pragma once
// The look-up window: a grid over one table of the archive, the search box on
// the initial-focus column that narrows the rows as the user types, an
// optional fixed filter and a starting position. OK (Enter, double click, the
// button) keeps the returned columns of the current row joined with ";".
#include <QDialog>
#include <QStringList>
#include <utility>
#include <vector>

#include "ComuneTorvik.h"
#include "platform/IBDatabase.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace curavel {
class TRVMGrid;
}

namespace curavel::torvik {

// The search request, with every name checked against the table.
struct RichiestaRicerche {
    QString Tabella;
    CodiciRVM Codici;
    std::vector<std::pair<QString, QString>> CampiRic; // column, label
    QString FocusIniziale;
    QStringList CampiRitorno;
    // Filter: the allowed values, or a text the column must contain.
    bool FiltroPerValori = false;
    QStringList FiltroValori;
    QString FiltroContenuto;
    QString CampoFiltro;
    std::vector<std::pair<QString, QString>> Posiziona;

    // Reads the request; throws on a missing table or column, or a name the
    // table does not have.
    static RichiestaRicerche Leggi(const NodoRVM &r, const StrutturaTabella &struttura);
};

// The values of a "Query" filter: each between acute accents, joined with ",".
QStringList ValoriFiltro(const QString &testo);

class TRVMRicercheForm : public QDialog {
    Q_OBJECT
public:
    TRVMRicercheForm(QWidget *parent, IBDatabase *dati, IBDatabase *impostazioni, int utente,
                     const StrutturaTabella &struttura, RichiestaRicerche richiesta);
    ~TRVMRicercheForm() override;

    QLabel *LabelRicerca;
    QLineEdit *EditRicerca;
    TRVMGrid *Griglia;
    QPushButton *ButtonOK, *ButtonAnnulla;

    // The answer after OK; empty otherwise.
    QString Risultato;

    // Opens the rows, goes to the starting position and restores the window's place.
    void Avvia();
    // The statement of the rows shown now, before the grid's own order.
    QStringList SQLBase() const;
    // Stores the window's position and the grid's layout.
    void SalvaImpostazioni();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void cerca();
    void riapri();
    void posizionaIniziale();
    void vaiARiga(int riga);
    void conferma();
    void sistemaColonne();
    QString colonnaSQL(const QString &nome) const;

    IBDatabase *impostazioni_;
    TransazionePropria tr_;
    IBQuery q_;
    int utente_;
    const StrutturaTabella &struttura_;
    RichiestaRicerche r_;
    QStringList selezionate_; // columns read: search, returned, positioning
    bool ricercaInCorso_ = false;
};

} // namespace curavel::torvik
