/*
 * Turns query results into .xlsx files through libxlsxwriter. Two paths feed the same workbook
 * writer: one opens its own database connection and runs the SQL again, the other reads the answer
 * a query form holds. Both set the titles first, then hand over rows one by one through a callback
 * that yields the value of a column, and close the workbook last, which is when it becomes a
 * finished file. Values that a cell cannot hold unchanged are counted in an optional Alterazioni,
 * from which the final message to the user is built. The two exported C-style functions wrap the
 * SQL path and reduce its outcome to a number.
 */
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <limits>
#include <xlsxwriter.h>

#include "foundation/ModelloQuery.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "query/ApriQuery.h"
#include "query/EsportaFormati.h"
#include "query/EsportaQuery.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

namespace curavel {
namespace esporta {

namespace {

// ---- the workbook ---------------------------------------------------------------------------

// Writes rows into a workbook: a bold header, at most `massimo` rows a sheet.
class CartellaXlsx {
public:
    // Both throws happen while no workbook is held. That matters because the destructor does not
    // run for an object whose constructor throws.
    explicit CartellaXlsx(const QString &file) : file_(file)
    {
        // the library writes the file only at its close: a folder missing is told before any row
        if (!QFileInfo(QFileInfo(file).absolutePath()).isDir())
            throw std::runtime_error(MotivoCreazione(file, {}).toStdString());
        const QByteArray nome = QFile::encodeName(file);
        lxw_workbook_options opzioni{};
        // Constant memory mode keeps just the current row in memory and flushes it when a later
        // one begins. Cells must therefore be written in row order, as Riga does, since a row
        // already passed can no longer be changed.
        opzioni.constant_memory = LXW_TRUE;
        wb_ = workbook_new_opt(nome.constData(), &opzioni);
        if (!wb_)
            throw std::runtime_error(MotivoCreazione(file, {}).toStdString());
        grassetto_ = workbook_add_format(wb_);
        format_set_bold(grassetto_);
        format_set_font_name(grassetto_, "Arial");
        format_set_font_size(grassetto_, 10);
        normale_ = workbook_add_format(wb_);
        format_set_font_name(normale_, "Arial");
        format_set_font_size(normale_, 10);
        data_ = workbook_add_format(wb_);
        format_set_font_name(data_, "Arial");
        format_set_font_size(data_, 10);
        format_set_num_format(data_, "dd/mm/yyyy");
        dataOra_ = workbook_add_format(wb_);
        format_set_font_name(dataOra_, "Arial");
        format_set_font_size(dataOra_, 10);
        format_set_num_format(dataOra_, "dd/mm/yyyy hh:mm:ss");
        ora_ = workbook_add_format(wb_);
        format_set_font_name(ora_, "Arial");
        format_set_font_size(ora_, 10);
        format_set_num_format(ora_, "hh:mm:ss");
    }
    // A workbook still held here was never completed by Chiudi, typically because an exception is
    // unwinding. Closing it is the library's way to free it, but that also writes a file, so the
    // partial file is deleted straight after.
    ~CartellaXlsx()
    {
        if (wb_) {
            workbook_close(wb_);
            QFile::remove(file_);
        }
    }
    // Where the values a cell cannot hold as they are get told.
    void Annota(Alterazioni *alterazioni) { alterazioni_ = alterazioni; }
    // Stores the titles without writing them: foglio puts them on top of each sheet it opens. Call
    // it before the first Riga, because the number of titles also decides how many columns a row
    // has. The default of 1048575 data rows plus the header fills the 1048576 rows of an xlsx
    // sheet.
    void Intestazione(const QStringList &titoli, int massimo = 1048575)
    {
        titoli_ = titoli;
        massimo_ = massimo;
    }
    // Calls valore once per title, from column 0 upwards, and writes the results on the next row.
    void Riga(const std::function<QVariant(int)> &valore)
    {
        // The first row opens the first sheet. Later, with massimo_ at 65535, data fills rows 1 to
        // 65535 below the header in row 0; the next call finds riga_ at 65536 and starts a new
        // sheet.
        if (!ws_ || riga_ > massimo_)
            foglio();
        for (int c = 0; c < titoli_.size(); ++c)
            cella(lxw_row_t(riga_), lxw_col_t(c), valore(c), titoli_[c]);
        ++riga_;
    }
    // Completes the file. An answer without rows still gets a sheet with its header. On failure
    // the file is removed and the library's reason is thrown.
    void Chiudi()
    {
        if (!ws_)
            foglio();
        const lxw_error e = workbook_close(wb_);
        // workbook_close frees the workbook even when it reports an error, so the pointer is
        // cleared before anything can throw; otherwise the destructor would close it a second
        // time.
        wb_ = nullptr;
        if (e != LXW_NO_ERROR) {
            QFile::remove(file_);
            throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1: %2")
                                         .arg(file_, QString::fromUtf8(lxw_strerror(e)))
                                         .toStdString());
        }
    }

private:
    // Opens the next sheet, writes the bold header in row 0 and leaves riga_ at 1, the first data
    // row.
    void foglio()
    {
        // With ws_ still null this is the first sheet, which is nothing to report; from the second
        // on, the split is noted.
        if (ws_ && alterazioni_)
            alterazioni_->AltroFoglio(massimo_);
        // A null name lets the library number the sheets itself.
        ws_ = workbook_add_worksheet(wb_, nullptr);
        if (!ws_)
            throw std::runtime_error(
                QStringLiteral("Impossibile aggiungere un foglio al file %1").arg(file_).toStdString());
        for (int c = 0; c < titoli_.size(); ++c) {
            const QByteArray t = titoli_[c].toUtf8();
            worksheet_write_string(ws_, 0, lxw_col_t(c), t.constData(), grassetto_);
            // The width follows the title and not the data: 4 characters give 6, raised to 8; 20
            // give 22; anything over 58 stops at 60.
            worksheet_set_column(ws_, lxw_col_t(c), lxw_col_t(c), std::clamp(double(titoli_[c].size()) + 2, 8.0, 60.0),
                                 nullptr);
        }
        riga_ = 1;
    }
    // The library takes seconds as a double, so milliseconds survive as a fraction: 5 s and 250 ms
    // become 5.25.
    static double secondi(const QTime &t) { return t.second() + t.msec() / 1000.0; }
    // A cell's number is a double, of which a sheet shows 15 significant
    // digits: a whole number or an amount of more digits is written as text.
    static bool cifreSignificative(qint64 x, int &cifre)
    {
        // The lowest qint64 has no positive counterpart, so the negation below would overflow. It
        // is refused with cifre left unset.
        if (x == std::numeric_limits<qint64>::min())
            return false;
        x = x < 0 ? -x : x;
        // Trailing zeros cost no precision and are dropped before counting: 1200 becomes 12 and
        // counts 2 digits. Zero skips both loops and counts 0.
        while (x != 0 && x % 10 == 0)
            x /= 10;
        cifre = 0;
        for (; x != 0; x /= 10)
            ++cifre;
        return true;
    }
    // Sixteen digits ending in a zero still pass, since 1234567890123450 counts 15, while
    // 1234567890123456 counts 16 and goes to text. The digit count is read only when the first
    // call succeeded.
    static bool numeroEsatto(qint64 x)
    {
        int cifre = 0;
        return cifreSignificative(x, cifre) && cifre <= 15;
    }
    void testo(lxw_row_t r, lxw_col_t c, const QString &s)
    {
        const QByteArray t = s.toUtf8();
        worksheet_write_string(ws_, r, c, t.constData(), normale_);
    }
    // Takes the counter to call as a pointer to member, so that the check for a missing
    // Alterazioni stands in one place.
    void annota(void (Alterazioni::*conta)(const QString &), const QString &colonna)
    {
        if (alterazioni_)
            (alterazioni_->*conta)(colonna);
    }
    // A date cell counts days from 1900: an earlier date is written as its text.
    bool primaDel1900(lxw_row_t r, lxw_col_t c, const QVariant &v, const QString &colonna)
    {
        // A true result means the cell has already been written as text and the caller must stop
        // there.
        const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        if (d.year() >= 1900)
            return false;
        annota(&Alterazioni::DataComeTesto, colonna);
        testo(r, c, TModelloQuery::Testo(v));
        return true;
    }
    // Picks the cell type from the type of the value. A null leaves the cell unwritten, so it
    // stays blank instead of showing 0 or an empty text.
    void cella(lxw_row_t r, lxw_col_t c, const QVariant &v, const QString &colonna)
    {
        if (v.isNull())
            return;
        // Importo is not one of Qt's built-in types, so it has no constant usable as a case label
        // and is compared before the switch.
        if (v.metaType() == QMetaType::fromType<Importo>()) {
            const Importo imp = v.value<Importo>();
            // The test runs on the whole number behind the amount, where trailing zeros do not
            // count: 125000 has 3 significant digits. A longer amount is written through
            // NumeroSQL, without passing through a double.
            if (!numeroEsatto(imp.Decimillesimi())) {
                annota(&Alterazioni::NumeroComeTesto, colonna);
                testo(r, c, imp.NumeroSQL());
                return;
            }
            // the sheet keeps numbers as doubles
            // curavel-importi: consenti (the file's number type)
            worksheet_write_number(ws_, r, c, imp.ToDouble(), normale_);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong:
            // Only the 64-bit integer needs the digit test: the smaller integers below have at
            // most 10 digits, which a double holds exactly.
            if (!numeroEsatto(v.toLongLong())) {
                annota(&Alterazioni::NumeroComeTesto, colonna);
                testo(r, c, QString::number(v.toLongLong()));
                return;
            }
            [[fallthrough]];
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::Double:
        case QMetaType::Float: worksheet_write_number(ws_, r, c, v.toDouble(), normale_); return;
        case QMetaType::QDate: {
            if (primaDel1900(r, c, v, colonna))
                return;
            const QDate d = v.toDate();
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(ws_, r, c, &dt, data_);
            return;
        }
        case QMetaType::QDateTime: {
            if (primaDel1900(r, c, v, colonna))
                return;
            const QDateTime d = v.toDateTime();
            // Date and time go into one cell value; the dataOra_ format is what makes both parts
            // visible.
            lxw_datetime dt{d.date().year(), d.date().month(),  d.date().day(),
                            d.time().hour(), d.time().minute(), secondi(d.time())};
            worksheet_write_datetime(ws_, r, c, &dt, dataOra_);
            return;
        }
        case QMetaType::QTime: {
            // a time alone: no date part
            const QTime t = v.toTime();
            lxw_datetime dt{0, 0, 0, t.hour(), t.minute(), secondi(t)};
            worksheet_write_datetime(ws_, r, c, &dt, ora_);
            return;
        }
        // Types without a case of their own end here as text. Byte arrays are decoded as UTF-8,
        // the rest goes through TModelloQuery::Testo, and an empty result leaves the cell blank.
        default: {
            const QString s =
                v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : TModelloQuery::Testo(v);
            if (s.isEmpty())
                return;
            // the most a cell holds
            constexpr qsizetype massimo = 32767;
            if (s.size() > massimo) {
                annota(&Alterazioni::TroncatoCella, colonna);
                qsizetype n = massimo;
                // The limit is counted in UTF-16 units. If the last unit kept is the first half of
                // a surrogate pair, the cut moves back to 32766, so that no half character reaches
                // the UTF-8 conversion.
                if (s[n - 1].isHighSurrogate())
                    --n;
                testo(r, c, s.left(n));
                return;
            }
            testo(r, c, s);
        }
        }
    }
    // Not owned and possibly null; when set, it must outlive the writing of the rows.
    Alterazioni *alterazioni_ = nullptr;
    QString file_;
    // Non-null exactly while the workbook is open and still to be closed. The sheet and the
    // formats belong to it and are freed with it.
    lxw_workbook *wb_ = nullptr;
    lxw_worksheet *ws_ = nullptr;
    lxw_format *grassetto_ = nullptr, *normale_ = nullptr, *data_ = nullptr, *dataOra_ = nullptr, *ora_ = nullptr;
    QStringList titoli_;
    // riga_ is the next row to write in the current sheet, and massimo_ the last row index allowed
    // there.
    int riga_ = 0, massimo_ = 1048575;
};

} // namespace

// Runs the SQL on a connection of its own and writes the answer to a file. Failures come back as
// an Esito with the reason, except an unreachable server, which is thrown on as IBError for the
// caller to handle. A null cartella counts as an empty one, while the other three strings are
// required.
Esito EsportaXlsxArchivio(const char *sql, const char *database, const char *cartella, const char *file,
                          Alterazioni *alterazioni)
{
    if (!sql || !database || !file)
        return Esito::Errore(QStringLiteral("Nome del file non indicato"));
    try {
        IBDatabase db;
        db.DatabaseName = QString::fromLocal8Bit(database);
        TransazionePropria tr(nullptr, &db);
        // A read-only snapshot: rows committed by others during a long export do not mix into the
        // answer.
        tr.Params = OpzioniTransazione() << OpzioneTransazione::Concurrency << OpzioneTransazione::Read
                                         << OpzioneTransazione::NoWait;
        db.SetDefaultTransaction(&tr);
        db.Open();
        tr.StartTransaction();
        IBQuery q(nullptr, &db, &tr);
        q.ParamCheck = false;
        // The lines arrive joined with CR LF, as EsportaExcelFirebird joins them, and are taken
        // apart the same way.
        q.SQL = QString::fromLocal8Bit(sql).split(QStringLiteral("\r\n"));
        q.Open();
        const QString percorso =
            PercorsoEsportazione(QString::fromLocal8Bit(cartella ? cartella : ""), QString::fromLocal8Bit(file));
        // Created after the query has opened, so a statement that fails leaves no file behind. If
        // reading a row throws, the destructor of wb removes the partial one.
        CartellaXlsx wb(PercorsoLocale(percorso));
        wb.Annota(alterazioni);
        wb.Intestazione(q.NomiCampi());
        for (q.First(); !q.Eof(); q.Next())
            wb.Riga([&](int c) { return q.Fields(c).Value(); });
        wb.Chiudi();
        // curavel-aree: fine (the export's own archive and workbook, not the context's)
        tr.Commit();
        return {};
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw;
        return Esito::Errore(e.Messaggio());
    } catch (const std::exception &e) {
        return Esito::Errore(QString::fromUtf8(e.what()));
    }
}

// Exports the form's query by running it again through EsportaXlsxArchivio, and tells the user the
// outcome. With x false the database file must also be visible from this computer; with x true its
// name is passed on as it is.
bool EsportaExcelFirebird(TIBLQueryForm &f, const ScelteEsporta &s, bool x)
{
    auto *motore = dynamic_cast<TIBFQuerForm *>(f.Motore());
    const QString estensione = x ? QStringLiteral("xlsx") : QStringLiteral("xls");
    bool ok = true;
    Alterazioni alterazioni;
    Esito esportato;
    try {
        QString database = motore->NomeArchivio();
        if (!x && !QFileInfo::exists(database)) {
            // a server address: the server tells its file, which this computer must see too
            const QString nome = motore->FileArchivioDelServer();
            if (nome.isEmpty() || !QFileInfo::exists(nome)) {
                MessageDlg(QStringLiteral("Impossibile stabilire correttamente il percorso del database.\rPercorso di "
                                          "riferimento:\r") +
                               database + QStringLiteral("\r\rNOTA: verificare la configurazione di dati.ini"),
                           TipoMsg::Warning, mbOK, &f);
                MessageDlg(MsgExportExcelErrore, TipoMsg::Error, mbOK, &f);
                return false;
            }
            database = nome;
        }
        const QByteArray sql = motore->SQLRisposta().join(QStringLiteral("\r\n")).toLocal8Bit();
        // These byte arrays own the memory behind the char pointers passed below, so they must
        // stay alive until the call returns.
        const QByteArray db = database.toLocal8Bit(), cartella = s.cartella.toLocal8Bit(), nome = s.nome.toLocal8Bit(),
                         preimpostato = s.preimpostato.toLocal8Bit();
        // Empty becomes null, so a missing file name is answered by the callee's own check instead
        // of reaching the export.
        auto testo = [](const QByteArray &b) { return b.isEmpty() ? nullptr : b.constData(); };
        // both entries write the newer format; called here with the note of
        // the values a cell could not hold as they are
        esportato = EsportaXlsxArchivio(testo(sql), testo(db), testo(cartella), testo(nome), &alterazioni);
        ok = bool(esportato);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        const QString testo =
            QStringLiteral("Errore nell'accesso alla DLL esterna per la creazione del file ") + estensione;
        MessageDlg(e.Messaggio().isEmpty() ? testo : testo + QStringLiteral("\r\r") + e.Messaggio(), TipoMsg::Error,
                   mbOK, &f);
        ok = false;
    }
    const QString fatto = MsgFineEsportazione(MsgExportExcelTerminato, s.percorso);
    // A plain success is announced only when the choices ended with mrOk. If values were altered,
    // Messaggio returns something other than the plain text, and the user is told in either case.
    if (ok && (s.esito == mrOk || alterazioni.Messaggio(fatto) != fatto))
        fine(&f, alterazioni, fatto);
    else if (!ok)
        MessageDlg(esportato.Testo().isEmpty() ? MsgExportExcelErrore
                                               : MsgExportExcelErrore + QStringLiteral("\r\n") + esportato.Testo(),
                   TipoMsg::Error, mbOK, &f);
    return ok;
}

// Exports the answer held by the form, without running SQL here. Sheets stop at 65535 data rows
// plus the header, and errors are thrown to the caller.
void EsportaXlsxRisposta(TQueryForm &f, const QString &file, Alterazioni *alterazioni)
{
    const int righe = tuttaLaRisposta(f);
    QStringList titoli;
    for (const CampoRisposta &c : f.CampiRisposta())
        titoli << c.Nome;
    CartellaXlsx wb(PercorsoLocale(file));
    wb.Annota(alterazioni);
    wb.Intestazione(titoli, 65535);
    for (int r = 0; r < righe; ++r)
        wb.Riga([&](int c) { return valoreRisposta(f, r, c); });
    wb.Chiudi();
}

} // namespace esporta

// ---- the stand-in for the spreadsheet library ------------------------------------------------

namespace {

// The library's entry answers only a number: the reason, a lost server's too, goes to the log.
int perLaLibreria(const char *sql, const char *database, const char *cartella, const char *file)
{
    QString motivo;
    try {
        // No Alterazioni is passed, so altered values go unreported on this path.
        const Esito esito = esporta::EsportaXlsxArchivio(sql, database, cartella, file, nullptr);
        if (esito)
            return 0;
        motivo = esito.Testo();
    } catch (const IBError &e) {
        motivo = e.Messaggio();
    }
    qWarning().noquote() << "Esportazione in Excel non riuscita:" << motivo;
    return -1;
}

} // namespace

// Answers 0 on success and -1 on failure. It shares its whole path with ExportXlsXAnsi, so the
// content written is the same xlsx format from either entry.
int ExportXlsAnsi(const char *sql, const char *database, const char *cartella, const char *file, const char *)
{
    return perLaLibreria(sql, database, cartella, file);
}

int ExportXlsXAnsi(const char *sql, const char *database, const char *cartella, const char *file, const char *)
{
    return perLaLibreria(sql, database, cartella, file);
}

} // namespace curavel
