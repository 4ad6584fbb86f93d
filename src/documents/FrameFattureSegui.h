#pragma once
// How the document window's frames follow its grid's current row. A move is
// shown at once; the moves that follow it within a moment (a key held, pages
// in a row) are shown once they settle, so that paging repaints the grid
// alone. A frame out of sight in its window shows nothing until the window
// brings it in sight again (Assesta). A reopened list is shown at once.
#include <QObject>
#include <functional>

class QAbstractItemView;
class QLineEdit;
class QTimer;
class QWidget;

namespace curavel {

class IBQuery;

class SeguiGriglia : public QObject {
public:
    // `frame` follows `griglia` over `sorgente` (the query moves with the
    // grid); `mostra` shows the query's current row.
    SeguiGriglia(QWidget *frame, QAbstractItemView *griglia, IBQuery *sorgente, std::function<void()> mostra);
    // The row shown now when a showing is due and the frame is in sight:
    // before its fields are read, and once the window brings it in sight.
    void Assesta();
    // The frame showed its row by itself: nothing is due.
    void Mostrata() { dovuta_ = false; }

private:
    bool inVista() const;
    void spostata();
    void mostraOra();

    QWidget *frame_;
    std::function<void()> mostra_;
    QTimer *quiete_;
    bool dovuta_ = false;
};

// A field of a frame that follows the grid: its frame, antialiased in the
// usual styles and dearer to draw than its text, drawn once per look and size
// and copied after, since such a frame repaints a score of fields at each
// row; over one plain colour it paints that colour under its frame itself, so
// that a change draws the field alone, not the panels under it. The same
// pixels as the style's own drawing.
void CorniceMemorizzata(QLineEdit *campo);

} // namespace curavel
