#pragma once
// The old-invoice import: the invoices of a date range (optionally of a
// number range) of the older installation's FATTURE.DB copied with their
// lines under new identifiers, then the clients, professionals and services
// they name; and the deletion of the invoices of a range.
//
// The old tables are read whole into memory by the Paradox layer: the
// selection, its order and the lines of each invoice come from the layer's
// orders and ranges, made once per run. Each invoice is written whole or not
// at all (a savepoint around its header and lines); a failure or a
// cancellation keeps the invoices completed before it.
#include <QString>
#include <QStringList>
#include <memory>
#include <set>
#include <vector>

#include "foundation/FormCuravel.h"
#include "platform/Paradox.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace curavel {

class GuardiaScrittura;
class IBQuery;
class TEditData;
class TInfoElabForm;
struct IntervalloFatture;

class TImportFTForm : public TFormCuravel {
    Q_OBJECT
public:
    TImportFTForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);
    ~TImportFTForm() override;

    TEditData *EditDataInizio, *EditDataFine;
    QLineEdit *EditNumeroInizio, *EditNumeroFine;
    QPushButton *ButtonDataInizio, *ButtonNumeroInizio, *ButtonDataFine, *ButtonNumeroFine;
    QCheckBox *CheckClientiPX;
    QPushButton *ButtonImporta, *ButtonElimina, *ButtonChiudi;
    QLabel *LabelRiepilogo;
    QPlainTextEdit *MemoRiepilogo;
    // TabBDE1 is repointed from table to table; the invoice headers of a run
    // stay open beside it.
    TabellaParadox TabBDE1, TabFatture;
    // The progress window of the run under way (none between runs).
    TInfoElabForm *InfoElab = nullptr;

    void Inizializzazione();
    bool CheckTabellaPX(const QString &cartella, const QString &file);
    bool CheckTabellaFDB(const QString &tabella);
    bool CheckTabellaFDBVintrelOld(const QString &tabella);

    void ButtonImportaClick();
    void ButtonEliminaClick();

    void Riga(const QString &testo);

protected:
    int SituazioneForm() const override;

private:
    IBQuery *QueryFDB1, *QueryVintrelOld;
    bool leggiDate(IntervalloFatture &c);
    void proponiIntervallo();
    // The rows of the old headers in the range, in (DataFattura, NFattura) order.
    std::vector<int> selezione(const IntervalloFatture &c);
    bool fase1(const std::vector<int> &righe, bool &corsa);
    bool fase2(const std::vector<int> &righe, bool &corsa);
    bool fase3(const std::vector<int> &righe, bool &corsa);
    bool fase4(const std::vector<int> &righe, bool &corsa);
    bool faseRegistro(bool prestazioni, const std::vector<int> &righe, bool &corsa);
    static bool apri(TabellaParadox &t, const QString &cartella, const QString &file);
    // A failing statement: the log shows it with its values, the invoices
    // completed so far are kept, the box tells it.
    void fallimento(IBQuery *q, const QString &cosa);
    void fallimento(const QString &istruzione, const QString &cosa);
    // Takes back what the invoice under way wrote, when its savepoint was taken.
    void annullaFattura(bool dentro);
    // The import's writes, one guard from the first to the end: a failure, a
    // cancellation and the end keep what was completed; a throw drops it.
    std::unique_ptr<GuardiaScrittura> importazione_;
    // The year's invoice series held for the import's unit, once a year (in
    // tenuti); false, told, when another workstation holds it or it fails.
    bool serieTenuta(IBQuery &q, int anno, std::set<int> &tenuti, const QString &fattura);
    // The year's series held elsewhere: told, the invoices before kept.
    void serieInUso(int anno);
    // A run stopped: what was completed committed (a failed commit noted), the progress hidden.
    void interrompi();
    void confermaImportazione();
    bool apriArchivioVecchio();
    QString lavoro() const;
};

void AvviaImportFTForm(int utente, int finestra);

} // namespace curavel
