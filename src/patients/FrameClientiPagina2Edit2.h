#pragma once
// Page 2 of the client registry, edit side: payment terms, the client's bank
// (filled from BANCHE on leaving its code), the practice's own bank,
// collection expenses, legal nature and ledger account, each code decoded a
// moment after typing and refused on leaving when the code table lacks it;
// the save writes these fields into the client's accounting record.
#include <QFrame>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace curavel {

class TDataModuleCuravelF;
class TTabXForm;
class TabellaParadox;

class TFrameClientiPagina2Edit2 : public QFrame {
    Q_OBJECT
public:
    TFrameClientiPagina2Edit2(QWidget *parent, TDataModuleCuravelF **rifDataModule);

    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;
    TabellaParadox *SourcePagamen = nullptr, *SourceBanche = nullptr, *SourceSpeseIn = nullptr, *SourceNatGiu = nullptr,
                   *SourcePConti = nullptr;

    // Fills the two expense lists from SPESEIN, in table order.
    void Inizializza();
    void AbilitaControlli(bool valore);
    void SettaPerEditazione(const QString &codice);
    void SettaPerInserimento(const QString &codice);
    // Writes the page-2 fields into the client's accounting record; true on success.
    bool Memorizza(const QString &codice);
    bool DecodificaTabBDE(QString &campo, TabellaParadox *tabella, const QString &codice);

    // The bank code last checked on leaving the client's bank field.
    const QString &UltimaBancaVerificata() const { return ultimaBanca_; }

    QLineEdit *EditCodice, *EditCodicePagamento, *EditCodiceBanca, *EditDescrizioneBanca, *EditCodiceBancaABI,
        *EditCodiceSportelloCAB, *EditNContoCorrente, *EditCodiceNsBanca, *EditNaturaGiuridica, *EditConto;
    QComboBox *ComboSpeseIncasso, *ComboCodSpeseIncasso;
    QLabel *StaticPagamento, *StaticDescrizioneNsBanca, *StaticNaturaGiuridica, *StaticConto;
    QTimer *TimerPagamento, *TimerNsBanca, *TimerNaturaGiuridica, *TimerConto;
    QPushButton *ButtonPagamento, *ButtonBanca, *SpeedABI, *SpeedCAB, *SpeedCC, *SpeedSpeseIncasso, *ButtonNsBanca,
        *ButtonNaturaGiuridica, *ButtonConto, *ButtonMemorizza, *ButtonAnnulla;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // What the bank look-up gives back of the chosen row.
    struct BancaScelta {
        QString Codice, Descrizione, Agenzia, CodiceBancaABI, CodiceSportelloCAB, NSNumContoCorrente;
    };
    // The look-up windows, modal; empty when the operator chose nothing.
    std::optional<QString> scegliPagamento();
    std::optional<BancaScelta> scegliBanca();
    std::optional<QString> scegliNaturaGiuridica();
    std::optional<QString> scegliConto();

    void decodifica(QTimer *timer, QLabel *casella, TabellaParadox *tabella, const QLineEdit *campo);
    // exit checks; false sends the focus back to the field
    bool uscitaCodice(QLineEdit *campo, TabellaParadox *tabella, const char *avviso);
    bool uscitaBanca();
    void riempiBanca(const BancaScelta &b);
    void ricercaPagamento();
    void ricercaBanca();
    void ricercaNsBanca();
    void ricercaNaturaGiuridica();
    void ricercaConto();

    QString ultimaBanca_;
    bool inUscita_ = false;
};

} // namespace curavel
