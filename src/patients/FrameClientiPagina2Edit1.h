#pragma once
// Page 2 of the client registry, view side: the client's record in the
// accounting program, read-only, with the payment, our bank, collection
// expense, legal nature and account decoded from the accounting code tables.
#include <QFrame>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace curavel {

class TDataModuleCuravelF;
class TTabXForm;
class TabellaParadox;

class TFrameClientiPagina2Edit1 : public QFrame {
    Q_OBJECT
public:
    TFrameClientiPagina2Edit1(QWidget *parent, TDataModuleCuravelF **rifDataModule);

    TDataModuleCuravelF **RifDataModule;
    TTabXForm **RifTabX;
    // The registry's code tables (PAGAMENT, BANCHE, SPESEIN, NATGIU, PCONTI).
    TabellaParadox *SourcePagamen = nullptr, *SourceBanche = nullptr, *SourceSpeseIn = nullptr, *SourceNatGiu = nullptr,
                   *SourcePConti = nullptr;

    void Inizializza() {}
    void AbilitaControlli(bool valore);
    // Loads the client's accounting record and decodes its codes.
    void CaricaConsultazione(const QString &codice);
    bool DecodificaTabBDE(QString &campo, TabellaParadox *tabella, const QString &codice);

    QLineEdit *EditCodice, *EditCodicePagamento, *EditCodiceBanca, *EditDescrizioneBanca, *EditCodiceBancaABI,
        *EditCodiceSportelloCAB, *EditNContoCorrente, *EditSpeseIncasso, *EditCodiceNsBanca, *EditNaturaGiuridica,
        *EditConto;
    QLabel *StaticPagamento, *StaticSpeseIncasso, *StaticDescrizioneNsBanca, *StaticNaturaGiuridica, *StaticConto;
    QPushButton *ButtonEdita, *ButtonElimina, *ButtonChiudi;

private:
    void decodifica(QLabel *casella, TabellaParadox *tabella, const QString &codice);
};

// A description box of the two page-2 frames.
QLabel *CasellaDescrizione(QWidget *parent, const char *nome);

} // namespace curavel
