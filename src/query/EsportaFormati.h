#pragma once
// The export's one interface to its formats (text, workbook, dBase table,
// Paradox table, the archive's copy) and what they share: single-byte text,
// the note of what an export changed, the file's path, the end message.
// Each format lives in a file of its own (EsportaTesto.cpp, EsportaXlsx.cpp,
// EsportaDBase.cpp, EsportaTabellaParadox.cpp, EsportaCopiaArchivio.cpp); the
// windows' commands that choose among them in EsportaQuery.cpp.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Esito.h"
#include "platform/Paradox.h"
#include "query/QueryForm.h"

class QWidget;

namespace curavel {

class TIBLQueryForm;

namespace esporta {

// ---- single-byte text (code page 1252) ----------------------------------------------------

// Single-byte text: a character the code page lacks (a pair of surrogates
// being one) is written as the byte 0x1A (SUB); `mancanti` counts them.
QByteArray ansi(QStringView testo, qsizetype *mancanti = nullptr);
// Whether code page 1252 lacks some character of the text.
bool mancaInCp1252(QStringView testo);
// The text of a memo or binary value.
QString testoMemo(const QVariant &v);
inline bool memoOBlob(CampoRisposta::Genere g) { return g == CampoRisposta::Memo || g == CampoRisposta::Blob; }
// A time or a timestamp holding a fraction of a second, which the text formats leave out.
bool frazioneDiSecondo(const QVariant &v);

// ---- what an export changed ---------------------------------------------------------------

// What an export changed of the values it wrote, by column, told at its end:
// each kind of change with how many values, and in which columns.
class Alterazioni {
public:
    void Troncato(const QString &colonna) { conta(Tipo::Troncato, colonna); }
    void Sostituito(const QString &colonna) { conta(Tipo::Sostituito, colonna); }
    void Interrogativo(const QString &colonna) { conta(Tipo::Interrogativo, colonna); }
    void MemoTroncato(const QString &colonna) { conta(Tipo::MemoTroncato, colonna); }
    void ConSeparatore(const QString &colonna) { conta(Tipo::ConSeparatore, colonna); }
    void ACapoInSpazi(const QString &colonna) { conta(Tipo::ACapoInSpazi, colonna); }
    void ACapoNelFile(const QString &colonna) { conta(Tipo::ACapoNelFile, colonna); }
    void PuntoEVirgola(const QString &colonna) { conta(Tipo::PuntoEVirgola, colonna); }
    void SenzaFrazioni(const QString &colonna) { conta(Tipo::SenzaFrazioni, colonna); }
    void Arrotondato(const QString &colonna) { conta(Tipo::Arrotondato, colonna); }
    void NumeroComeTesto(const QString &colonna) { conta(Tipo::NumeroComeTesto, colonna); }
    void DataComeTesto(const QString &colonna) { conta(Tipo::DataComeTesto, colonna); }
    void TroncatoCella(const QString &colonna) { conta(Tipo::TroncatoCella, colonna); }
    void ConVirgolette(const QString &colonna) { conta(Tipo::ConVirgolette, colonna); }
    void SpaziAFineRiga(const QString &colonna, qint64 n) { conta(Tipo::SpaziAFineRiga, colonna, n); }
    // A workbook's rows going on in one more sheet, `righe` a sheet.
    void AltroFoglio(int righe)
    {
        ++fogliInPiu_;
        righeFoglio_ = righe;
    }
    // A column written under another name, the format not holding its own.
    void Rinominata(const QString &vecchio, const QString &nuovo) { rinominate_.emplace_back(vecchio, nuovo); }
    // The end message with the note of what was changed, when anything was.
    QString Messaggio(const QString &messaggio) const;

private:
    enum class Tipo {
        Troncato,
        Sostituito,
        Interrogativo,
        MemoTroncato,
        ConSeparatore,
        ACapoInSpazi,
        ACapoNelFile,
        PuntoEVirgola,
        SenzaFrazioni,
        Arrotondato,
        NumeroComeTesto,
        DataComeTesto,
        TroncatoCella,
        ConVirgolette,
        SpaziAFineRiga,
        Numero
    };
    using Conteggi = std::vector<std::pair<QString, qint64>>;
    void conta(Tipo t, const QString &colonna, qint64 n = 1);
    static QString elenco(const Conteggi &c);
    std::array<Conteggi, size_t(Tipo::Numero)> conteggi_;
    std::vector<std::pair<QString, QString>> rinominate_;
    int fogliInPiu_ = 0, righeFoglio_ = 0;
};

// The names of a table's fields as the format holds them: at most `massimo`
// characters, and with `ascii` letters without accents, digits and "_" (a
// letter first, in capitals). A name the format holds is kept (in capitals
// with `ascii`, as dBase keeps names); any other is made so, and unique
// without taking a name another column keeps; each one changed is told.
std::vector<QString> NomiCampi(const std::vector<QString> &nomi, int massimo, bool ascii, Alterazioni &alterazioni);

// The text in composed form (e and U+0301 as é), so that a single-byte code
// page finds the characters it holds.
QString Composto(const QString &testo);

// Why the file at `percorso` could not be made: its folder missing, or the
// system's `errore`; the path as the end message names it.
QString MotivoCreazione(const QString &percorso, const QString &errore);

// An export's end message, with what it changed: a warning then.
void fine(QWidget *f, const Alterazioni &alterazioni, const QString &messaggio);

// ---- the answer ------------------------------------------------------------------------------

QVariant valoreRisposta(TQueryForm &f, int riga, int campo);
// Every row of the answer fetched; their number.
int tuttaLaRisposta(TQueryForm &f);

// A field of the tables the Paradox window writes.
struct CampoUscita {
    QString nome;
    TipoCampoParadox tipo = TipoCampoParadox::Alfa;
    int lunghezza = 0;
};
// The answer's structure, from its fields and values.
std::vector<CampoUscita> strutturaRisposta(TQueryForm &f);

// ---- the formats -----------------------------------------------------------------------------

// The Firebird dialog's choices.
struct ScelteEsporta {
    int esito = 0;
    QString percorso, cartella, nome, preimpostato, tipo, tag, separatore;
    bool memo = false, rtf = false, fissa = false, noIntestazioni = false;
};

// Thrown after the user was told why the new export cannot go on.
struct RifiutoEsportazione : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A value no dBase field holds: nothing was written.
struct RifiutoDBF : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Text: the Firebird window's answer read again, all its columns.
void EsportaTestoFirebird(TIBLQueryForm &f, const ScelteEsporta &s);
// Text: the answer grid's visible columns (the older export).
void EsportaTestoGriglia(TIBLQueryForm &f, const ScelteEsporta &s);
// Text: the Paradox window's answer grid, a separator after every value.
void EsportaTestoParadox(TQueryForm &f, const QString &percorso, const QString &separatore, bool fissa, bool memo,
                         Alterazioni &alterazioni);

// Workbook: the rows of `sql` run on the archive file `database`, written
// to PercorsoEsportazione(cartella, file); a failure tells why. A lost
// server is thrown, for the caller to say as the loss.
Esito EsportaXlsxArchivio(const char *sql, const char *database, const char *cartella, const char *file,
                          Alterazioni *alterazioni);
// Workbook: the Firebird window's "Excel" and "Excel X"; false, told, when it failed.
bool EsportaExcelFirebird(TIBLQueryForm &f, const ScelteEsporta &s, bool x);
// Workbook: every field of the Paradox window's answer.
void EsportaXlsxRisposta(TQueryForm &f, const QString &file, Alterazioni *alterazioni);

// dBase table (RifiutoDBF before any file).
void EsportaTabellaDBF(TQueryForm &f, const QString &percorso, Alterazioni &alterazioni);
// Paradox table.
void EsportaTabellaParadox(TQueryForm &f, const QString &percorso, Alterazioni &alterazioni);
// The archive's copy ("Tabella Interbase"), RifiutoEsportazione after a refusal
// told; false when its rows could not be written (told).
bool CreaCopiaTabellaExport(TIBLQueryForm &f, const QString &nomeTabella);

} // namespace esporta
} // namespace curavel
