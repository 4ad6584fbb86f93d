#pragma once
// The lock of a query (a "QUERY BLOCCATA" row, Mostra 7, at the end of the
// field grid: empty Condizione for a simple lock, the scrambled key for a
// lock with key) and the chooser of the stored queries of STOQUER.
#include <QDialog>
#include <QString>
#include <memory>

#include "platform/Paradox.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace curavel {

class TGrigliaCampi;

inline const QString NomeRigaBlocco = QStringLiteral("QUERY BLOCCATA");

// The stored form of a key: one decimal number (0..255) per character,
// separated by single blanks.
QString CriptaChiave(const QString &chiave);

class TBloccaQForm : public QDialog {
    Q_OBJECT
public:
    enum class Tipo { Nessuno, Semplice, ConChiave };

    // `bloccata` is the window's flag: read here, written by the lock operations.
    TBloccaQForm(QWidget *owner, TGrigliaCampi *griglia, const QString &ditta, bool *bloccata);

    QCheckBox *ButtonQueryBloccata, *ButtonBloccoConChiave;
    QWidget *Panel2;
    QLineEdit *EditChiave;
    QPushButton *ButtonAccettaChiave, *ButtonOK, *ButtonCancel;

    Tipo TipoCorrente() const { return tipo_; }
    bool ValidaChiave(const QString &chiave) const { return CriptaChiave(chiave) == chiaveMemorizzata_; }

    void ButtonQueryBloccataClick();
    void ButtonBloccoConChiaveClick();
    void ButtonAccettaChiaveClick();
    void ButtonOKClick();

    bool MettiBloccoSemplice();
    bool MettiBloccoConChiave();
    bool TogliBloccoSemplice();
    bool TogliBloccoConChiave();
    bool TraformaBloccoSemplice();
    bool TraformaBloccoConChiave();

private:
    bool chiaveNuovaValida() const;
    void chiaveNonValida();
    void scrivi(bool acceso);

    TGrigliaCampi *griglia_;
    bool *bloccata_;
    Tipo tipo_ = Tipo::Nessuno;
    QString chiaveMemorizzata_;
    bool chiaveAccettata_ = false;
};

// The stored queries of the data folder's STOQUER, to link the answer of one
// of them; the calling window's own query is refused.
class TRQueryForm : public QDialog {
    Q_OBJECT
public:
    TRQueryForm(QWidget *owner, const QString &cartellaDati, const QString &cartellaLavoro, const QString &cartellaBin,
                const QString &ditta, int codice1Storico, double codice2Storico);
    ~TRQueryForm() override;

    QTableView *DBGrid1;
    QPushButton *ButtonFirst, *ButtonPrior, *ButtonNext, *ButtonLast;
    QPushButton *ButtonRitorna, *ButtonChiudi;

    // 1 chosen, 2 not chosen; the chosen row's values.
    int Risultato = 2;
    double Codice = 0;
    QString Titolo, Tabella, Percorso;

    void ButtonRitornaClick();
    void ButtonChiudiClick();

private:
    QString cartellaDati_;
    double codice2_;
    TabellaParadox Table1;
    ModelloParadox *modello_ = nullptr;
};

// Installs "BloccaQuery" among the window's tools.
void InstallaStrumentiBlocco();

} // namespace curavel
