#pragma once
// The progress window of long jobs: two status lines, a bar, and a button
// through which the user asks for cancellation. The job shows it modelessly,
// lets pending events run after each step and looks at Annullato.
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace curavel {

class TInfoElabForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoElabForm(QWidget *owner = nullptr);

    QFrame *PanelElab;
    QLabel *Label1, *Label2;
    QProgressBar *BarraProgresso;
    QPushButton *ButtonAnnulla;
    // True once the user confirmed the cancellation.
    bool Annullato = false;

    // Shows the window (not modally) and lets pending events run.
    void Mostra();
    // Sets the bar to the rounded percentage of fatto over totale and lets pending events run.
    void Avanzamento(qint64 fatto, qint64 totale);

    void reject() override;

private:
    void annulla();
};

// Sets a bar to the rounded percentage of fatto over totale (left alone when
// there is no total) and lets pending events run.
void AvanzaBarra(QProgressBar *barra, qint64 fatto, qint64 totale);

// Moves a progress window's bar through a long loop only when the percentage
// changes or a tenth of a second has passed: pumping the window at every row
// would cost more than the row itself.
class AvanzamentoCadenzato {
public:
    explicit AvanzamentoCadenzato(TInfoElabForm &info, qint64 totale = 0, int minimoMs = 0)
        : info_(&info), totale_(totale), minimoMs_(minimoMs)
    {
        tempo_.start();
    }
    // The bar of another progress window; a loop whose percentage steps come
    // faster than minimoMs moves it at most that often.
    explicit AvanzamentoCadenzato(QProgressBar *barra, qint64 totale = 0, int minimoMs = 0)
        : barra_(barra), totale_(totale), minimoMs_(minimoMs)
    {
        tempo_.start();
    }
    // A new count, its clock started again.
    void Inizia(qint64 totale)
    {
        totale_ = totale;
        tempo_.start();
    }
    void operator()(qint64 fatto);
    // The same, a status line set first whenever the bar moves; its text is
    // made only then.
    void operator()(qint64 fatto, QLabel *riga, const std::function<QString()> &testo);

private:
    bool dovuto(qint64 fatto);
    void avanza(qint64 fatto);

    TInfoElabForm *info_ = nullptr;
    QProgressBar *barra_ = nullptr;
    qint64 totale_;
    int minimoMs_ = 0;
    int ultimo_ = -1;
    QElapsedTimer tempo_;
};

} // namespace curavel
