#pragma once
// "Manutenzioni": two repair tools for documents. The forced deletion removes
// one document's header and rows by its identifier, on purpose past every rule
// of the document window (no lock, no state, internal documents left alone);
// the check of the "STD MOLTI" documents compares them with their internal
// documents over a date range and collects the internal documents without a
// professional, which the correction window then repairs.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "foundation/FormCuravel.h"
#include "platform/Importo.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace curavel {

class IBTransaction;
class TEditData;
class TInfoElabForm;

// One internal document without its professional, as the check found it.
struct RigaInterna {
    qint64 Id = 0; // the internal document's own key: the correction updates by it
    QString Linea; // its header table: FATTURE, PREFATT or FATTUR2
    QDate DataFattura;
    QString NFattura;
    QString CodicePrestazione;
    QString CodiceProfessionista; // the one professional offering the service, when there is one
    QString RagSoc;
    QString S; // "1" automatic, "2" by hand only, "3" corrected
};

// The internal documents of the last check; closed until the first one.
struct TMemTabInterne {
    bool Aperta = false;
    std::vector<RigaInterna> Righe;
    void Riapri()
    {
        Righe.clear();
        Aperta = true;
    }
};

// The five rows of the deletion group, in the order of the document kinds.
struct RigaEliminazione {
    int Tipo;
    QPushButton *ButtonID;
    QLineEdit *EditID;
    QPushButton *ButtonElimina;
};

// The identifier typed or returned by the look-up, read as a whole number;
// none for anything else (blanks, signs, letters, beyond the column's range).
std::optional<qint32> IdentificativoDocumento(const QString &testo);

// The amounts of a main document against the sums of its internal documents:
// irregular when they differ by more than one cent.
bool ImportiInterneIrregolari(Importo totaleInterne, Importo totaleImporti, Importo ivaInterne);

class TManutForm : public TFormCuravel {
    Q_OBJECT
public:
    TManutForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    // Deletion group, kinds 0 to 4.
    QPushButton *ButtonIDFatture, *ButtonIDPreFatt, *ButtonIDFattur2, *ButtonIDFattur3, *ButtonIDFtProf;
    QLineEdit *EditIDFatture, *EditIDPreFatt, *EditIDFattur2, *EditIDFattur3, *EditIDFtProf;
    QPushButton *ButtonEliminaFatt, *ButtonEliminaPreFatt, *ButtonEliminaFatt2, *ButtonEliminaFatt3,
        *ButtonEliminaFattProf;
    // Check group.
    QPushButton *ButtonDataIni, *ButtonDataFin, *ButtonVerifica, *ButtonCorreggi;
    TEditData *EditDataIniziale, *EditDataFinale;
    QPlainTextEdit *MemoRiep;
    QPushButton *ButtonChiudi;

    TMemTabInterne MemTabInterne;

    void Inizializzazione();
    // The look-up of a row: its answer goes into the row's edit.
    void Ricerca(int tipo);
    // The deletion of a row, with its checks and confirmation.
    void Elimina(int tipo);
    // Rows, then header, in the context object's default transaction; the rows
    // come back when the header cannot go.
    // Another workstation's hold or deletion of the document, said as such.
    bool documentoConteso(int tipo, qint32 id);
    bool EliminaDocumento(int tipo, qint32 id);
    void ButtonVerificaClick();
    void ButtonCorreggiClick();

protected:
    int SituazioneForm() const override;
    // The check lets pending events run: the window may not go while it reads.
    bool PuoChiudere() override { return !verificaInCorso_; }

private:
    std::vector<RigaEliminazione> righe_;
    bool verificaInCorso_ = false;
    const RigaEliminazione &riga(int tipo) const { return righe_[size_t(tipo)]; }
    void registra(const QString &riga);
    // One table's phase of the check.
    void fase(IBTransaction *tr, int fase, const QDate &inizio, const QDate &fine, TInfoElabForm &info);
};

// Starter of ShowManutFormX.
void AvviaManutForm(int utente, int finestra);

} // namespace curavel
