#pragma once
// The paged text tables of a query print: TESTATT (one row per page) and
// RIGHET (the page's lines), Paradox tables under the work folder's
// "STAMPE/TEXT", read by the simple print and by the templates.
//
// Every page begins with five header rows (title, note, an empty row, the
// column titles, a row of dashes); with page numbering it ends with a dash
// row and "Pagina N° n". A page holds at most the lines per page.
//
// The writer holds both tables exclusively until it is destroyed; while
// another window holds the standard files it works on numbered copies, which
// it deletes at its end. All the rows of a print are written as one: a print
// that fails leaves the tables empty, never half-written.
#include <QString>
#include <QStringList>
#include <memory>

#include "foundation/TabelleLavoro.h"

namespace curavel {

inline constexpr int LunghezzaRigaStampa = 137;  // a line never exceeds it
inline constexpr int LunghezzaDescrizione = 136; // RIGHET keeps this much of a line
inline constexpr int MassimoPagineStampa = 32767;

// Appends a cell and its "|" to a line; a cell that would take the line
// beyond its length is cut, one that finds no room is dropped.
void AggiungiCella(QString &riga, const QString &cella);

class TGenTabStForm {
public:
    // righeIntestazione: title, note, empty, column titles, dashes (a sixth is
    // not read). Prepares both tables and opens page 1 with its header rows.
    // Throws ParadoxError when a table cannot be made or taken.
    TGenTabStForm(const QStringList &righeIntestazione, bool numeraPagine, const QString &ditta,
                  const QString &cartellaLavoro, int righePerPagina);
    ~TGenTabStForm();
    TGenTabStForm(const TGenTabStForm &) = delete;
    TGenTabStForm &operator=(const TGenTabStForm &) = delete;

    void AggiungiRiga(const QString &riga);
    void AggiungiPagina();
    // Frames the last page down to its foot and writes both tables.
    void TerminaUltimaPagina();

    TabellaLavoro TabTestatT, TabRigheT;

    const QStringList &RigheIntestazione() const { return intestazione_; }
    bool NumeraPagine() const { return numera_; }
    const QString &Ditta() const { return ditta_; }
    int RighePerPagina() const { return righePerPagina_; }
    int Pagina() const { return pagina_; }
    int RigheSullaPagina() const { return righe_; }

private:
    void preparaTabella(TabellaLavoro &t, bool righe);
    void rilascia() noexcept;
    void scriviRiga(const QString &testo);
    QStringList intestazione_;
    bool numera_;
    QString ditta_;
    int righePerPagina_;
    int piede_;
    int pagina_ = 0, righe_ = 0;
    std::unique_ptr<TabellaParadox::SessioneScrittura> sessioneTestata_, sessioneRighe_;
};

} // namespace curavel
