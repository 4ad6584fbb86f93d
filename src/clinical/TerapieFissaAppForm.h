#pragma once
// Booking a plan's lines into the agenda: the dialog pairs each line that has
// a professional and a service but no slot with a free slot of the same
// agenda professional inside the plan's dates, automatically where date and
// time match, by hand otherwise. The pairs live in memory until confirmed;
// the plans window then books them. Also the dialog that chooses which kind
// of booked slots to free.
#include <QDate>
#include <QTime>
#include <QVariant>
#include <vector>

#include "foundation/FormCuravel.h"

class QComboBox;
class QStandardItemModel;
class QTableView;

namespace curavel {

class TGruppoRadio;

class TTerapieFissaAppForm : public TFormCuravel {
    Q_OBJECT
public:
    // A line that can be booked.
    struct Prestazione {
        QString Prestazione, Descrizione;
        QDate Data;
        QTime Ora;
        int NumeroRiga = 0;
        QString Professionista;
        QString Associa = QStringLiteral("0");
    };
    // A free slot; NumeroRiga the paired line, 0 while free.
    struct Appuntamento {
        QString Giorno;
        QDate Data;
        QVariant Ora; // a day sheet without rows has no time nor room
        QVariant CodiceStanza;
        int NumeroRiga = 0;
        QString Professionista;
        int IDScheda = 0;
    };
    struct Riepilogo {
        QString Giorno;
        QDate Data;
        QVariant Ora, CodiceStanza;
        QString Professionista, Prestazione, Descrizione;
        int NumeroRiga = 0;
    };

    TTerapieFissaAppForm(QWidget *owner, const QString &id, TDataModuleCuravelF **rifDataModule);

    // The day from which slots are offered (today; tests set another).
    static QDate (*Oggi)();

    std::vector<Prestazione> MemTabPrestazioni;
    std::vector<Appuntamento> MemTabAppuntamenti;
    std::vector<Riepilogo> MemTabRiepilogo;

    QComboBox *ComboProfessionista;
    QTableView *GridPrestazioni, *GridAppuntamenti, *GridRiepilogo;
    QPushButton *ButtonAssocia, *ButtonDissocia, *ButtonOk, *ButtonCancel;

    // The current rows of the two filtered grids, as indexes of the tables (-1: none).
    int PrestazioneCorrente() const;
    int AppuntamentoCorrente() const;
    // Moves the grids' current row to a table row (it must be shown).
    void VaiAPrestazione(int indice);
    void VaiAdAppuntamento(int indice);

    void Associa();
    void Dissocia();
    void ComboProfessionistaSelect();
    void GridAppuntamentiDblClick();

protected:
    int SituazioneForm() const override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void carica(const QString &id);
    void associa(int prestazione, int appuntamento);
    void dissocia(int prestazione, int appuntamento);
    void filtra();
    void mostraRiepilogo();
    void chiudiConfermando();

    std::vector<int> prestazioniMostrate_, appuntamentiMostrati_;
    QStandardItemModel *modelloPrestazioni_, *modelloAppuntamenti_, *modelloRiepilogo_;
};

// "Libera appuntamenti": which kind of booked slots to free.
class TTerapieLiberaAppForm : public QDialog {
    Q_OBJECT
public:
    explicit TTerapieLiberaAppForm(QWidget *owner);
    // 0 physiotherapy, 1 other visits, 2 both
    TGruppoRadio *RadioOpzioni;
    QPushButton *ButtonOk, *ButtonCancel;
};

} // namespace curavel
