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
// Every file is written at PercorsoEsportazione(folder, name), the path its
// end message names; a failure names the file and why.
// Text files are single-byte Windows text (code page 1252, accents composed
// first), lines ended by CR LF; values are written as stored (the acute
// accent stays, a value of blanks only too), separators and quotes inside
// values are not escaped. A text is cut to its column; a number, a date or a
// time never is: in the fixed format its column is as wide as its widest
// value. The end message of each export says how many values it changed, in
// which columns, and how: cut, written without a character code page 1252
// lacks (byte 0x1A, "?" in a Paradox table), holding the separator, a quote
// or a line break, a time's fraction left out, a number rounded, a number or
// a date a workbook cell cannot hold written as text, a memo's blanks at its
// lines' ends; and the columns a table's format made rename, the rows a
// workbook put on a further sheet.
#include <QString>
#include <QStringList>

#include "query/DialoghiEsporta.h"

namespace curavel {

class TQueryForm;
class TIBLQueryForm;
class TQelQueryForm;

inline const QString MsgExportFileTerminato = QStringLiteral("EXPORT SU FILE TERMINATO !!!");
inline const QString MsgExportIBTerminato = QStringLiteral("EXPORT SU TABELLA IN FORMATO INTERBASE TERMINATO !!!");
inline const QString MsgExportExcelTerminato = QStringLiteral("EXPORT SU FILE EXCEL TERMINATO !!!");
inline const QString MsgExportExcelErrore = QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!");
inline const QString MsgExportParadoxTerminato = QStringLiteral("EXPORT SU TABELLA IN FORMATO PARADOX TERMINATO !!!");
inline const QString MsgExportDBFTerminato = QStringLiteral("EXPORT SU TABELLA IN FORMATO DBF TERMINATO !!!");
// A failed export: the reason follows on the next line.
inline const QString MsgEsportazioneNonRiuscita = QStringLiteral("L'esportazione non è riuscita:");
// The Firebird window's older text export, run after the new one failed.
inline const QString MsgSegueEsportazioneGriglia =
    QStringLiteral("Segue l'esportazione in formato testo della griglia della risposta.");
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
// The file an export writes: the folder, with its final separator when it
// was typed without, then the name. Every format and every end message uses it.
QString PercorsoEsportazione(const QString &cartella, const QString &nome);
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
