#pragma once
// The room occupancy of one day: a row per room, a narrow column per half hour
// of the working day, a booked half hour painted solid blue. A double click on
// a booked cell closes the window with mrOk and hands the caller the day, the
// agenda professional and the time of the first appointment found there.
// The window writes nothing.
#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <vector>

#include "foundation/FormCuravel.h"

class QLabel;
class QPushButton;
class QTableView;

namespace curavel {

// TabImpegno: CodiceStanza, Descrizione, then one field per half hour named
// "hhnn", "1" when the room is booked in it.
class TTabImpegno : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTabImpegno(QObject *parent = nullptr);

    // The field structure: the two room fields and the half hours from inizio
    // to fine, both included.
    void Struttura(const QTime &inizio, const QTime &fine);
    void Svuota();
    void AggiungiStanza(int codice, const QString &descrizione);
    // The row of a room; -1 when the room has none.
    int RigaStanza(int codice) const;
    void Segna(int riga, int colonna);

    QStringList Campi() const { return campi_; }
    int ColonnaPerNome(const QString &nome) const { return int(campi_.indexOf(nome)); }
    QString Valore(int riga, int colonna) const;
    int CodiceStanza(int riga) const;
    // The first half hour's column.
    static constexpr int PrimaColonnaOra = 2;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    struct Riga {
        int codice = 0;
        QString descrizione;
        std::vector<bool> occupata;
    };
    QStringList campi_;
    std::vector<Riga> righe_;
};

class TImpStanForm : public TFormCuravel {
    Q_OBJECT
public:
    TImpStanForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QDate &giorno);

    // Read by the caller after mrOk.
    QDate Giorno;
    QString CodiceProfessionista;
    QTime Ora;

    QLabel *LabelGiorno;
    QPushButton *ButtonGiornoPrec, *ButtonGiornoSucc, *ButtonData, *ButtonChiudi;
    QTableView *GridImpegno;
    TTabImpegno *TabImpegno;

    void CheckTabImpegno();
    void MostraImpegnoStanze(const QDate &giorno);
    void CaricaIcona();
    // The double click on the current cell.
    void GridImpegnoDblClick();
    void ButtonDataClick();

    // The working day's bounds: OraInizioDefault and OraFineDefault, 08:00 and
    // 20:00 when missing or not a time.
    QTime InizioGiornata() const { return inizio_; }
    QTime FineGiornata() const { return fine_; }

protected:
    int SituazioneForm() const override;

private:
    void leggiOrari();
    QTime inizio_, fine_;
};

// The agenda's way in: the window modal on a day; true (mrOk) with the day,
// professional and time of the appointment chosen.
bool ApriImpStanForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, QDate &giorno, QString &professionista,
                     QTime &ora);

} // namespace curavel
