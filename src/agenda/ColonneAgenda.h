#pragma once
// The columns of the agenda's grids: the titles, widths and hidden columns of
// its lists, and each user's widths of the two row lists, kept in TABX under
// "DIM_COL_" + field + "_D" (page 1) or "_T" (page 2).
#include <QMap>
#include <QString>

class QTableView;

namespace curavel {

class TModelloAgenda;
class TTabXForm;

// The day sheets' list: the day and the professional.
void ImpostaColonneSchede(QTableView *g, TModelloAgenda *m);
// A row list (page 2's also shows the day and the professional): titles,
// widths and hidden columns; NOTE1 only when note1, the telephone titled for
// the decoded text when telefonoDecodificato.
void ImpostaColonneRighe(QTableView *g, TModelloAgenda *m, bool pagina2, bool note1, bool telefonoDecodificato);

class LarghezzeColonne {
public:
    // The user's widths as stored; a width this window did not write is no width.
    void Leggi(TTabXForm *tx);
    // The widths changed since they were read, written back.
    void Salva(TTabXForm *tx);
    // The widths of an open list's columns shown, or of one column, kept.
    void Conserva(QTableView *g, TModelloAgenda *m, bool pagina2);
    void ConservaColonna(QTableView *g, TModelloAgenda *m, bool pagina2, int colonna);
    // The widths kept given back to the list's columns; a hidden column shows
    // again at its width.
    void Ripristina(QTableView *g, TModelloAgenda *m, bool pagina2) const;

private:
    QMap<QString, int> dettagli_, tuttiApp_; // column key -> width
    QMap<QString, int> lette_;               // as read: only changes are written back
};

} // namespace curavel
