#pragma once
// The record-by-record prints of an answer through the report library's list
// interface (platform/InterfacciaListe.h): the advanced print of the answer
// or of the one-record view with its totals line, the simple print of the
// paged text lines, and the designer. The library is loaded from the
// program's folder for one call.
#include <QString>
#include <vector>

#include "query/ProgettoRisposta.h"

class QWidget;

namespace curavel {

class TQueryForm;
class TabellaParadox;

// What the print options dialog hands to a print.
struct OpzioniStampaLista {
    QString Titolo, Note;
    bool NumeraPagine = true;
    bool Orizzontale = false;
    FontStampa Font;
    QWidget *Finestra = nullptr; // parent of the library's dialogs
};

inline const QString MsgRecordTroppoAlto =
    QStringLiteral("Attenzione: un record non entra in una pagina del report, la stampa è stata interrotta.\r\n"
                   "Ridurre i campi memo estesi o il carattere di stampa.");

// The project file of the generated report: the running account's own
// (CartellaPropriaAccount), never one name in the shared bin folder, where the
// first account's file would shut the others out.
QString FileProgettoGenerato();

// The advanced print of the window's printed data set over a project file.
void StampaReportLstAvanzato(TQueryForm &f, int opzioni, const QString &progetto, const OpzioniStampaLista &o);

// The simple print of the paged text lines: one header row per page (its
// number) and the rows (page, row, text) in order.
struct RigaTesto {
    int Pagina = 0, Riga = 0;
    QString Descrizione;
};
void StampaReportLSTStandard(TQueryForm &f, int opzioni, const QString &progetto, const std::vector<int> &pagine,
                             const std::vector<RigaTesto> &righe, const OpzioniStampaLista &o);

// The paged text lines as the print flow leaves them in its two Paradox
// tables (TESTATT: NumeroPagina; RIGHET: NumeroPagina, NumeroRiga,
// Descrizione). False, after the table layer's message, when unreadable.
bool LeggiTabelleTesto(const QString &fileTestate, const QString &fileRighe, std::vector<int> &pagine,
                       std::vector<RigaTesto> &righe);

// The print of the text lines with a template of the report folder:
// "TEXT" the lines in a fixed font, any other name the project
// <bin>report/<name>.rpt. A template that is not there is told and nothing
// is printed.
void StampaReportCrystal(TQueryForm &f, const QString &modello, const QString &fileTestate, const QString &fileRighe,
                         const OpzioniStampaLista &o);
void StampaReportCrystal(TQueryForm &f, const QString &modello, const std::vector<int> &pagine,
                         const std::vector<RigaTesto> &righe, const OpzioniStampaLista &o);

// The same over the tables as the print flow's writer holds them open.
bool LeggiTabelleTesto(TabellaParadox &testate, TabellaParadox &righe, std::vector<int> &pagine,
                       std::vector<RigaTesto> &righeLette);

// Installs the three print kinds and "Edita report" as the print flow's renderer.
void InstallaStampaRispostaQuery();

// "Edita report": the generated project (written first when it is not
// current) or the named one, opened in the library's designer.
void ButtonEditReportClick(TQueryForm &f, const QString &nomeReport, const OpzioniStampaLista &o);

} // namespace curavel
