#pragma once
// Visible fields: which fields of the query's tables have a row in the field
// grid. The user picks tables (the main one and the linked ones), sees each
// field absent (0), present (1) or in use (2: shown, side-by-side, or with a
// condition), adds absent fields, takes away present ones, and the dialog
// rebuilds the whole grid in table order, numbered from 1. A field in use
// never goes, nor its code and condition; linked-table and join rows stay.
//
// TIBCamVisForm reads the tables of the main archive; TCampiVisForm reads
// Paradox tables and keeps its lists also in CVTMP1.DB, CVTMP2.DB and
// INTTMP2.DB under the work folder's "QELQSTO".
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "query/GrigliaCampi.h"

class QLabel;
class QPushButton;
class QTableView;

namespace curavel {

class TIBFQuerForm;
class TListaLavoro;
class TQueryForm;

inline const QString MsgSelezionaTabella = QStringLiteral("Selezionare almeno una tabella per proseguire");

// States of a row of the field list.
namespace StatoCampo {
inline constexpr int Assente = 0;
inline constexpr int Presente = 1;
inline constexpr int InUso = 2;
inline constexpr int Intestazione = 9;
} // namespace StatoCampo

class TCamVisForm : public QDialog {
    Q_OBJECT
public:
    ~TCamVisForm() override;

    QLabel *Label1, *Label2;
    QTableView *DBGrid1, *DBGrid2;
    QWidget *DBNavigator1;
    QPushButton *ButtonMostraCampi, *ButtonChiudi, *ButtonTuttoVis, *ButtonTuttoInvis, *ButtonAggiorna, *ButtonAnnulla;

    // The query's tables (NomeTabella, PercorsoTabella, Lettera, Selezione)
    // and the fields of the selected ones (NomeCampo, Selezione).
    TListaLavoro *TabCVTmp1() const { return cv1_; }
    TListaLavoro *TabCVTmp2() const { return cv2_; }
    // The new field grid of the last "Aggiorna e chiudi".
    const std::vector<RigaGriglia> &TabIntTmp2() const { return nuova_; }

    void SelezionaRiga();
    void SelezionaRiga2();
    void ButtonMostraCampiClick();
    void ButtonTuttoVisClick();
    void ButtonTuttoInvisClick();
    void ButtonAggiornaClick();

protected:
    TCamVisForm(QWidget *owner, const QString &ditta, const QString &cartellaTemp, const QString &cartellaDati,
                TGrigliaCampi *griglia);
    // Fills the table list: the main table first, then the linked ones.
    void RiempiTabCVTmp1(const QString &tabella, const QString &percorso);
    virtual QStringList campiTabella(const QString &tabella, const QString &percorso) = 0;
    virtual QString percorsoCollegata(const QString &condizione) const = 0;
    // The Paradox twin's work files; nothing over the main archive.
    virtual void preparaCV1() {}
    virtual void preparaCV2() {}
    virtual void preparaIntTmp2() {}

    bool eventFilter(QObject *o, QEvent *e) override;

    TGrigliaCampi *griglia_;
    QString cartellaTemp_, cartellaDati_;
    TListaLavoro *cv1_, *cv2_;
    std::vector<RigaGriglia> nuova_;

private:
    void RiempiTabCVTmp2();
    void RiempiTabIntTmp2();
    // The first row of that Nome that is not a join row; -1 when none.
    int rigaCampo(const QString &nome) const;
    int RecuperaMostra(const QString &nome) const;
    QString RecuperaCondizione(const QString &nome) const;
    void GeneraNumero(RigaGriglia riga);
    QString intestazione(int tabella) const;
};

class TIBCamVisForm : public TCamVisForm {
    Q_OBJECT
public:
    // The main table is the engine's: its archive gives every table's fields.
    TIBCamVisForm(QWidget *owner, const QString &ditta, const QString &cartellaBin, const QString &cartellaTemp,
                  const QString &cartellaDati, TIBFQuerForm *tabellaPrincipale, TGrigliaCampi *griglia);

protected:
    QStringList campiTabella(const QString &tabella, const QString &percorso) override;
    QString percorsoCollegata(const QString &) const override { return {}; }

private:
    TIBFQuerForm *motore_;
};

class TCampiVisForm : public TCamVisForm {
    Q_OBJECT
public:
    // `tabellaPrincipale`: the path of the window's Paradox table.
    TCampiVisForm(QWidget *owner, const QString &ditta, const QString &cartellaBin, const QString &cartellaTemp,
                  const QString &cartellaDati, const QString &tabellaPrincipale, TGrigliaCampi *griglia);
    ~TCampiVisForm() override;
    TListaLavoro *FileIntTmp2() const { return int2_; }

protected:
    QStringList campiTabella(const QString &tabella, const QString &percorso) override;
    QString percorsoCollegata(const QString &condizione) const override;
    void preparaCV1() override;
    void preparaCV2() override;
    void preparaIntTmp2() override;
    void done(int r) override;

private:
    TListaLavoro *int2_;
};

// The tool "CampiVisibili" of the window: the dialog under the window's program edits.
void CampiVisibili(TQueryForm &f);

} // namespace curavel
