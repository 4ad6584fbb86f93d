#pragma once
// Plain routines used across the whole library: alignment and padding of codes,
// whole-number formatting, VAT number and fiscal code checks,
// list splitting, text clean-up, dates inside SQL conditions, and the one helper
// that turns a value into an SQL literal where a statement must stay text.
// They keep no state between calls.
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace curavel {

// Print lines of a memo. Copies into `riga` the next line of at most n characters
// starting at `inizio`, and answers how many characters of `sorgente` it consumed
// (the caller adds them to `inizio` for the next line).
int EstraiRigaTesto(const QString &sorgente, QString &riga, int inizio, int n);
// Length of the word starting at `indice`, up to a blank, a CR or the end, at most `limite`.
int LunghezzaParola(const QString &testo, int indice, int limite);

// Longer than n: the first n characters; shorter: blanks added on the left (right).
QString AllineaDestra(const QString &testo, int n);
QString AllineaSinistra(const QString &testo, int n);

// Empty for 0, otherwise with thousands separators and no decimals.
QString FormattaIntero(double valore);
// Empty for 0, otherwise with thousands separators and two decimals.
QString FormattaImporto(double valore);
// A number of an answer or a grid, the same ways: exact when it holds an
// amount (Importo::DaValore), from its nearest double beyond any amount;
// empty for NULL and for what is no number.
QString FormattaIntero(const QVariant &valore);
QString FormattaImporto(const QVariant &valore);

// Pads the leading number of a code with zeros to n digits, when the width w has
// room for them beside the rest of the code.
void RiempiZeri(QString &codice, int n, int w);
void RiempiZeriStr(QString &codice, int n, int w);
// The code without leading blanks, padded with "_" to n characters when shorter.
void RiempiSottolineati(QString &codice, int n);

// Italian VAT number and fiscal code checks: true and "OK" in `messaggio` when
// valid, otherwise false and the reason.
bool VerificaPartitaIva(const QString &partitaIva, QString &messaggio);
bool VerificaCodiceFiscale(const QString &codice, bool persona, QString &messaggio);
// The check tables of the fiscal code: -1 for a character outside 0-9 and A-Z,
// "?" for a remainder outside 0-25.
int ValorePari(QChar c);
int ValoreDispari(QChar c);
QChar CarattereControllo(int resto);

// Creates the folder with its missing parents and makes it the current folder;
// std::runtime_error when it cannot.
void CreaDirectoryCorrente(const QString &cartella);

// Quoted day/month/year dates inside a condition become month/day/year.
QString ConvertiDateSQL(const QString &testo);
// One quoted date with day and month swapped: "'31/1/2024'" -> "'1/31/2024'".
QString InvertiGiornoMese(const QString &data);

// Next numbered name of a work table: QUERY07.DB -> QUERY08.DB, RISPOSTA.DB -> RISPO01.DB.
QString NomeTabellaSuccessivo(const QString &nome);

QString TogliSpaziFinali(const QString &testo);
// Every CR and every LF becomes one blank.
QString SostituisciACapo(const QString &testo);
// The n-th item (from 1) of a list; EstraiElemento also removes every blank.
QString EstraiElemento(const QString &testo, int n, QChar separatore);
QString EstraiElementoW(const QString &testo, int n, QChar separatore);
QString TogliSpazi(const QString &testo);

// The users of the INI user mode: the sections of NOMIDIT/UTENTI.INI in the program's folder.
void CaricaUtentiIni(QStringList &utenti);

// The stored-text convention: an apostrophe typed by the user is kept as the
// acute accent, so that stored texts never carry one into a statement. Every
// apostrophe becomes "´" when a typed text is stored or searched; every "´"
// becomes an apostrophe again when a stored text leaves the system.
inline constexpr QChar CarattereAcuto{0x00B4};
QString ApostrofoInAcuto(const QString &testo);
QString AcutoInApostrofo(const QString &testo);

// SQL literals, for the statements that must stay text. Text is quoted with every
// apostrophe doubled; numbers are written from the value with a point; dates as
// 'mm/dd/yyyy' (NULL for an invalid date).
QString LetteraleSQL(const QString &testo);
QString LetteraleSQL(double valore);
QString LetteraleSQL(qint64 valore);
inline QString LetteraleSQL(int valore) { return LetteraleSQL(qint64(valore)); }
inline QString LetteraleSQL(const char *testo) { return LetteraleSQL(QString::fromUtf8(testo)); }
QString LetteraleSQLData(const QDate &data);

// A text bound to a statement: an empty one stored as NULL.
inline QVariant TestoONull(const QString &testo) { return testo.isEmpty() ? QVariant() : QVariant(testo); }

} // namespace curavel
