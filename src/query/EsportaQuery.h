#pragma once
// The export of a query's answer ("&Esporta" of both windows).
//
// The Firebird window writes a text file (separated or fixed length), a copy
// of the answer as a table of the archive (CREATE TABLE and INSERT ... SELECT
// in a write transaction of its own on the window's connection: the only
// write of that window), or a workbook through ExportXlsAnsi/ExportXlsXAnsi;
// "Apri Excel" then starts the configured program on the file. When the new
// export fails, the older text export runs over the answer grid.
// The Paradox window writes a text file, a Paradox table, a dBase table or a
// workbook of the answer.
//
// Text files are single-byte Windows text (code page 1252), lines ended by
// CR LF; values are written as stored (the acute accent stays), separators
// inside values are not escaped. A text is cut to its column; a number, a
// date or a time never is: in the fixed format its column is as wide as its
// widest value. The end message of each export says how many values it
// changed, in which columns, and how: cut, written without a character code
// page 1252 lacks (byte 0x1A, "?" in a Paradox table), holding the separator
// or a line break, a time's fraction left out, a number rounded, a number or
// a date a workbook cell cannot hold written as text.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace curavel {

class TGruppoRadio;
class TQueryForm;
class TIBLQueryForm;
class TQelQueryForm;

inline const QString MsgExportFileTerminato = QStringLiteral("EXPORT SU FILE TERMINATO !!!");
inline const QString MsgExportIBTerminato = QStringLiteral("EXPORT SU TABELLA IN FORMATO INTERBASE TERMINATO !!!");
inline const QString MsgExportExcelTerminato = QStringLiteral("EXPORT SU FILE EXCEL TERMINATO !!!");
inline const QString MsgExportExcelErrore = QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!");
inline const QString MsgExportParadoxTerminato = QStringLiteral("EXPORT SU TABELLA IN FORMATO PARADOX TERMINATO !!!");
inline const QString MsgExportDBFTerminato = QStringLiteral("EXPORT SU TABELLA IN FORMATO DBF TERMINATO !!!");
inline const QString MsgErroreEsportazione = QStringLiteral("E' avvenuto un errore durante l'esportazione");
inline const QString MsgImpostareExcel = QStringLiteral("Impostare prima l'eseguibile Excel");
inline const QString MsgParametroExcel =
    QStringLiteral("Errore: specificare parametro \"Programma riferimento Excel\" nel plimbar.ini");
inline const QString MsgNomeTabellaNonValido = QStringLiteral(
    "Attenzione: il nome della tabella deve essere formato da lettere, cifre e \"_\", al più 31 caratteri: "
    "impossibile creare la tabella ");
inline const QString MsgTabellaEsistente = QStringLiteral("Attenzione: nell'archivio esiste già una tabella chiamata ");

// An end message followed by the file it wrote, so the user knows where to look.
QString MsgFineEsportazione(const QString &messaggio, const QString &file);
// The name a workbook is written under: it holds an Office Open XML workbook,
// so its extension is ".xlsx" whatever was typed (".xls" or any other), in the
// case of the extension it replaces.
QString NomeFileXlsx(const QString &nome);
// The folder an export proposes: the one configured, else the user's documents folder.
QString CartellaEsportaProposta(const QString &configurata);

// The export's settings, in the window's store (its user's company parameters
// when it holds a context of its own, else the query INI's company section).
namespace ChiaviEsporta {
inline const QString DirectoryExportQuery = QStringLiteral("Directory export Query");
inline const QString StampaMemoEstesi = QStringLiteral("StampaMemoEstesi");
inline const QString StampaMemoEstesiTag = QStringLiteral("StampaMemoEstesiTag");
inline const QString ProgrammaRiferimentoExcel = QStringLiteral("Programma riferimento Excel");
inline const QString ExcelPreimpostato = QStringLiteral("Excel Preimpostato");
} // namespace ChiaviEsporta
QString LeggiChiaveEsporta(const TQueryForm &f, const QString &chiave);
void ScriviChiaveEsporta(const TQueryForm &f, const QString &chiave, const QString &valore);

// "Avanzamento": a bar from 0 to 100.
class TAvanzamentoForm : public QDialog {
    Q_OBJECT
public:
    explicit TAvanzamentoForm(QWidget *owner);
    QProgressBar *ProgressBar1;
};

// A gauge drawn in red under the caption the caller gives.
class TStatBarForm : public QDialog {
    Q_OBJECT
public:
    explicit TStatBarForm(QWidget *owner);
    QProgressBar *Gauge1;
};

// The Firebird window's export dialog.
class TQIBEspForm : public QDialog {
    Q_OBJECT
public:
    TQIBEspForm(QWidget *owner, TQueryForm *finestra, const QString &ditta, const QString &cartellaLavoro);

    QLineEdit *EditNomeFile, *EditSeparatore, *EditDirectory, *EditEseguibileExcel, *EditExcelPreimpostato, *EditTag;
    QPushButton *ButtonNomeFile, *ButtonSelezPercorso, *ButtonEseguibileExcel, *ButtonExcelPreimpostato;
    QCheckBox *CheckLunghezzaFissa, *CheckNoIntestazioni, *CheckMemoEstesi, *CheckRTFInChiaro;
    QLabel *LabelTag;
    TGruppoRadio *RadioGroupTipo;
    QPushButton *OKButton, *CancelButton, *ButtonApriExcel;

    // Results.
    int Esito = 0;
    QString PercorsoFile, Separatore, TipoExport = QStringLiteral("Testo"), MemoEstesi = QStringLiteral("No"), Tag;
    bool LunghezzaFissa = false, NoIntestazioni = false, RTFInChiaro = false;
    // The folder and the name as typed.
    QString Cartella, NomeFile, Preimpostato;

    void CaricaImpostazioni();
    void RadioGroupTipoClick(int indice);
    void SelezPercorsoClick();
    void OKButtonClick();
    void ApriExcelClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void copiaRisultati();
    TQueryForm *finestra_;
    QString proposto_;
};

// The Paradox window's folder chooser.
class TQelGDirForm : public QDialog {
    Q_OBJECT
public:
    TQelGDirForm(QWidget *owner, const QString &ditta, const QString &cartella);
    QLabel *LabelCartella;
    QLineEdit *EditCartella;
    QPushButton *OKButton, *CancelButton;
    QString Cartella() const;

protected:
    void closeEvent(QCloseEvent *e) override;
};

// The Paradox window's export dialog.
class TQEsportaForm : public QDialog {
    Q_OBJECT
public:
    // It proposes the account's documents folder: the window's work folder is
    // the program's own, no place to look for an export.
    TQEsportaForm(QWidget *owner, const QString &ditta, const QString &tabella);

    QLineEdit *EditNomeFile, *EditSeparatore, *EditDirectory;
    QPushButton *ButtonNomeFile, *ButtonSelezPercorso;
    QCheckBox *CheckLunghezzaFissa, *CheckMemoEstesi;
    TGruppoRadio *RadioGroupTipo;
    QPushButton *OKButton, *CancelButton;

    int Esito = 0;
    QString PercorsoFile, Separatore, Cartella, NomeFile;
    bool LunghezzaFissa = false, MemoEstesi = false;
    // 0 text, 1 Paradox table, 2 dBase table, 3 workbook
    int Tipo = 0;

    void RadioGroupTipoClick(int indice);
    void SelezPercorsoClick();
    void OKButtonClick();

private:
    QString ditta_, proposto_;
};

// The plain text of an RTF memo (every "´" an apostrophe first), lines ended by CR LF.
QString EsportaRTFInChiaro(const QString &testoRtf);

// The stand-in for the spreadsheet library: runs `sql` on the archive file
// `database` and writes the rows into the workbook `cartella` + `file`.
// 0 or more: success; negative: failure. `preimpostato` is accepted and not
// used. Both write the newer format, whatever the file's extension.
int ExportXlsAnsi(const char *sql, const char *database, const char *cartella, const char *file,
                  const char *preimpostato);
int ExportXlsXAnsi(const char *sql, const char *database, const char *cartella, const char *file,
                   const char *preimpostato);

// "&Esporta" of the Firebird window: the new export, the older one when the new one fails.
void EsportaFirebird(TIBLQueryForm &f);
// "&Esporta" of the Paradox window.
void EsportaParadox(TQelQueryForm &f);
// The Paradox window's workbook: every field of the answer, a header of the labels.
void ExportQuerySuFileExcel(TQueryForm &f, const QString &file);

// Installs "Esporta" among the window's tools.
void InstallaStrumentiEsporta();

} // namespace curavel
