#pragma once
// Appointment prints through the report library: one professional's time rows
// over a day or a range of days, a page per day (mode 1), or one day laid out
// as a grid of times by the five professionals of the daily print (mode 2).
// Each print creates two per-user tables, fills them, hands them to the
// library and drops them again, whatever happened in between.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/ChiaveContesto.h"
#include "foundation/FormCuravel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace curavel {

class IBTransaction;
class TransazionePropria;
class TAgendaForm;
class TGruppoScelta;
class TSelettoreData;

class TStApp1Form : public TFormCuravel {
    Q_OBJECT
public:
    TStApp1Form(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TStApp1Form() override;

    enum Genere { Stampa = 0, Anteprima = 1, Progettazione = 2 };

    // ---- published methods
    void Inizializzazione();
    bool DecodificaProfessionista(const QString &codice, QString &descrizione);
    bool ControlliPreStampa();
    void StampaModo1(int genere);
    void StampaModo2(int genere);
    bool CreaTabelleStampaModo1();
    bool CreaTabelleStampaModo2();
    bool PopolaTabelleStampaModo1();
    bool PopolaTabelleStampaModo2();
    bool EliminaTabelle();
    void ButtonStampaClick();
    void ButtonVisualizzaClick();
    void ButtonEditaReportClick();
    void ButtonProfessionistaClick();
    void RadioModoStampaClick();

    // The two tables of the print running now (empty outside a print).
    QString TabellaTestate, TabellaRighe;

    // ---- components
    TGruppoScelta *RadioModoStampa, *RadioGroupTelefono, *RadioGroupNote, *RadioGroupNote1;
    QRadioButton *RadioSingolaGiornata, *RadioPiuGiornate;
    TSelettoreData *EditDataIniziale, *EditDataFinale;
    QPushButton *ButtonDataIniziale, *ButtonDataFinale, *ButtonProfessionista, *ButtonStampa, *ButtonVisualizza,
        *ButtonEditaReport, *ButtonChiudi;
    QLineEdit *EditProfessionista;
    QLabel *StaticDescrizione;
    QTimer *TimerProfessionista;

protected:
    int SituazioneForm() const override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    TransazionePropria *Transazione2; // the print's own, restarted for each read and table
    void riavvia();
    bool chiamaLibreria(int genere, ChiaveContesto progetto, const QString &titolo);
    void stampa(int modo, int genere);
    bool piuGiornate() const;
    // The last day of a print over several days.
    std::optional<QDate> fineStampa() const;
    ChiaveContesto progettoModo1() const;
    bool telefono() const;
    bool note() const;
    bool note1() const;
    QStringList professionistiGiornata; // Prof1StApp..Prof5StApp, read by the checks
    QString professionistaNote;         // ProfNoteStApp
};

// "&Stampa" of the agenda: the print window preset from the agenda's current
// sheet and selection, shown modally.
void ApriStampaAppuntamenti(TAgendaForm *agenda);

// Starter of ShowStApp1FormX.
void AvviaStApp1Form(int utente, int finestra);

} // namespace curavel
