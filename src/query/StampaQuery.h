#pragma once
// "&Stampa" of both query windows: the print options, then by kind either the
// answer handed to the advanced project (kind 0), or the answer first written
// as paged text lines into TESTATT and RIGHET and those printed through the
// simple project (kind 1) or a template (kind 2).
//
// The rendering itself goes through one print interface, StampaRispostaQuery(),
// installed by the report side of the query library; until it is there a
// print says so, after the text tables are written, and marks nothing.
#include <QString>
#include <QStringList>
#include <memory>

#include "foundation/Apritore.h"

class QWidget;

namespace curavel {

class TGenTabStForm;
class TQueryForm;
class TTitStForm;

// What the print step asks of the renderer.
struct RichiestaStampaQuery {
    enum class Operazione { Stampa, EditaReport };
    Operazione Cosa = Operazione::Stampa;
    // 0 the answer through an advanced project, 1 RIGHET through a simple
    // project, 2 TESTATT and RIGHET through a template
    int Tipo = 0;
    // the project (kinds 0, 1) or the template (kind 2), a path of this machine
    QString Progetto;
    // kinds 0 and 1: the project is to be written at Progetto before it is printed
    bool GeneraProgetto = false;
    TQueryForm *Finestra = nullptr;
    // the options dialog, alive and hidden through the print
    TTitStForm *Opzioni = nullptr;
    // kinds 1 and 2: the text tables, held until the print ends
    TGenTabStForm *Tabelle = nullptr;
};

inline const QString MsgStampaNonDisponibile =
    QStringLiteral("Stampa non ancora disponibile in questa versione della Query");
inline const QString MsgReportLstMancante =
    QStringLiteral("Report di tipo LST non trovato. Stampo con tracciati standard?");

// What the user is told of the answer's columns a print leaves out, wider
// than the page; the landscape print is suggested when it would help.
QString MsgColonneFuoriPagina(const QStringList &colonne, bool suggerisciOrizzontale);

// The renderer of the query answers' prints, called with the query window.
Apritore<bool(QWidget *, const RichiestaStampaQuery &)> &StampaRispostaQuery();

// The whole "&Stampa" of a query window.
void ButtonStampaClick(TQueryForm &f);

// The answer the window shows (the one-record view's rows while it is shown)
// written as paged text lines into TESTATT and RIGHET under the window's work
// folder. The writer is returned holding the tables; none when they could
// not be written (the user has been told why).
std::unique_ptr<TGenTabStForm> ScriviTabelleTesto(TQueryForm &f, bool numeraPagine, bool memoEstesi,
                                                  int righePerPagina);

// The bin folder of a print: an empty one, or the old installations' Windows
// folder, stands for the program's folder.
QString CartellaBinStampa(const QString &cartellaBin);

// The answer's font button: the answer grid and its titles take the font
// chosen; the next print hands it to the options dialog.
void ButtonFontClick(TQueryForm &f);

// Installs "Stampa" and "Font" among the query window's tools.
void InstallaStrumentiStampa();

} // namespace curavel
