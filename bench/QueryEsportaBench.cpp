// The export of a 200,000-row, 10-column answer from the Firebird query
// window ("&Esporta", the dialog confirmed, up to the end message): as a
// separated text file and as a workbook. Beside each, the same SELECT through
// the bare Firebird OO API written with plain file writes, and with
// libxlsxwriter's own loop. Goal for the text: within 1.2x.
// Same run; each the minimum of 9 rounds.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_query_esporta
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <xlsxwriter.h>

#include "AvvioBench.h"
#include "FirebirdNudo.h"

#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "query/EsportaQuery.h"
#include "query/QueryForm.h"

using namespace curavel;
using namespace Firebird;

namespace {

// The same count fills BENCHESP and is compared with the rows the two bare loops read, so the
// table and its checks stay in step.
const int righe = Dimensione(200000);

// Member order matters, because destruction runs in reverse: the window goes first, then the
// transaction that points at db, then db, and last the temporary directory holding the archive
// they use.
struct Ambiente {
    QTemporaryDir dir;
    QString cartella, archivio;
    IBDatabase db;
    TransazionePropria tr{nullptr, &db};
    std::unique_ptr<TIBLQueryForm> finestra;

    // Does all the untimed work: fills the archive through a connection of its own, reopens it for
    // reading, then shows the window with its answer already open, so that the timed rounds start
    // at the export button.
    Ambiente()
    {
        cartella = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "esporta"})
            QDir().mkpath(cartella + s);
        archivio = cartella + "dati/archivio.fdb";
        {
            // This scope confines the filling connection: the query and its transaction, declared
            // later, are destroyed before it, and it is closed before db opens the same file.
            IBDatabase crea;
            CreaArchivio(crea, archivio);
            esegui(crea, "CREATE TABLE BENCHESP (ID INTEGER NOT NULL PRIMARY KEY, CODICE VARCHAR(10), "
                         "COGNOME VARCHAR(40), NOME VARCHAR(30), CITTA VARCHAR(30), PROV CHAR(2), "
                         "DATANASCITA DATE, IMPORTO DOUBLE PRECISION, QUANTITA INTEGER, NOTE VARCHAR(60))");
            TransazionePropria t(nullptr, &crea);
            IBQuery q(nullptr, &crea, &t);
            q.SQL = {"INSERT INTO BENCHESP VALUES (:ID, :CODICE, :COGNOME, :NOME, :CITTA, 'MI', :DATA, :IMPORTO, "
                     ":QUANTITA, :NOTE)"};
            // Runs from 1 to righe inclusive, giving exactly righe rows with distinct primary
            // keys.
            for (int i = 1; i <= righe; ++i) {
                q.SetParam("ID", i);
                // Zero-padded to eight digits: row 42 gives C00000042, nine characters, within the
                // VARCHAR(10) up to 99,999,999 rows.
                q.SetParam("CODICE", QStringLiteral("C%1").arg(i, 8, 10, QChar('0')));
                q.SetParam("COGNOME", QStringLiteral("COGNOME %1").arg(i));
                q.SetParam("NOME", QStringLiteral("NOME %1").arg(i % 997));
                q.SetParam("CITTA", QStringLiteral("MILANO"));
                // The remainder keeps the dates between 1950-01-01 and 2004-10-03, so the year has
                // the four digits that the bare text loop writes.
                q.SetParam("DATA", QDate(1950, 1, 1).addDays(i % 20000));
                // Quarters from 0 to 2499.75 are exact in binary, so 15 significant digits print
                // them without rounding noise; row 10001 gives 0.25.
                q.SetParam("IMPORTO", (i % 10000) / 4.0);
                q.SetParam("QUANTITA", i % 50);
                q.SetParam("NOTE", QStringLiteral("nota della riga %1").arg(i));
                q.ExecSQL();
            }
            // One commit covers all the inserts, and it must come before the close for db to see
            // the rows.
            t.Commit();
            crea.Close();
        }
        PreparaUtenti(cartella, archivio);
        db.DatabaseName = archivio;
        // The options are set before the transaction becomes the default and before the database
        // opens: a read-only snapshot that does not wait on locks.
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::Read, OpzioneTransazione::NoWait};
        db.SetDefaultTransaction(&tr);
        db.Open();
        finestra = std::make_unique<TIBLQueryForm>(nullptr, "BENCHESP", cartella + "bin/", cartella + "temp/", "STUDIO",
                                                   &db, 0);
        InstallaStrumentiEsporta();
        finestra->show();
        // The query is run once, here; the benchmark loops click only the export button of this
        // same window.
        finestra->findChild<QPushButton *>(QStringLiteral("ButtonEseguiInterrogazione"))->click();
    }
    // The window is destroyed before the close because it was built on db; left to the members'
    // own destruction, it would outlive the open connection.
    ~Ambiente()
    {
        finestra.reset();
        db.Close();
    }
};

// Created by the setup callback in main and released by the closing one, not left to static
// destruction.
std::unique_ptr<Ambiente> g_ambiente;

// Shared body of the two window benchmarks: tipo picks the entry of the dialog's type group, nome
// is the file to write, and fine is the text from which the expected end message is built.
void esporta(benchmark::State &state, int tipo, const QString &nome, const QString &fine)
{
    TIBLQueryForm *f = g_ambiente->finestra.get();
    const QString file = g_ambiente->cartella + "esporta/" + nome;
    for (auto _ : state) {
        CopioneDialoghi copione;
        // The answers must be scripted before the click on the export button, since that click
        // opens the dialog and the handler runs inside it. The cast is unchecked, so the name
        // given here must belong to a TQIBEspForm.
        copione.Modale("QIBEspForm", [&](QDialog *d) {
            auto *e = static_cast<TQIBEspForm *>(d);
            // The type is clicked first, so the directory and name set next are the last values
            // written before OK.
            e->RadioGroupTipo->Voce(tipo)->click();
            e->EditDirectory->setText(g_ambiente->cartella + "esporta/");
            e->EditNomeFile->setText(nome);
            e->OKButton->click();
            return e->Esito;
        });
        copione.Messaggio(MsgFineEsportazione(fine, file));
        f->findChild<QPushButton *>(QStringLiteral("ButtonEsporta"))->click();
        // A round counts only if the script met no error and the file is there; otherwise the
        // joined errors become the skip message.
        if (!copione.Errori().isEmpty() || !QFile::exists(file)) {
            state.SkipWithError(("export non riuscito: " + copione.Errori().join("; ")).toStdString().c_str());
            break;
        }
    }
    state.counters["righe"] = righe;
}

void BM_Esporta_Testo(benchmark::State &state) { esporta(state, 0, "ESPORTA.TXT", MsgExportFileTerminato); }
BENCHMARK(BM_Esporta_Testo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same SELECT through the bare Firebird OO API in a lean hand loop: each
// value made text by its type straight from the fetched message as the window
// writes it (decimal comma, 15 significant digits, dd/mm/yyyy), joined by ";"
// under the same header into one buffer written to a plain file in blocks;
// the file must equal the window's.
void BM_Esporta_TestoNudo(benchmark::State &state)
{
    const QString file = g_ambiente->cartella + "esporta/nudo.txt";
    try {
        // Attached once outside the loop, so the rounds time the transaction, the prepare, the
        // fetch and the writing, but not the connection.
        nudo::Attacco a(g_ambiente->archivio);
        for (auto _ : state) {
            // Opening with WriteOnly truncates the file, so each round starts from an empty one
            // and the last round's output is left for the comparison below.
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly)) {
                state.SkipWithError("file non scritto");
                break;
            }
            ITransaction *tr = a.Inizia();
            IStatement *s = a.Prepara(tr, "SELECT * FROM BENCHESP");
            std::string buffer;
            {
                // The column aliases form the header line. The metadata object is reference
                // counted, so it is released once they are copied.
                IMessageMetadata *meta = s->getOutputMetadata(&a.st);
                for (unsigned c = 0; c < meta->getCount(&a.st); ++c)
                    buffer.append(c ? ";" : "").append(meta->getAlias(&a.st, c));
                meta->release();
                buffer += "\r\n";
            }
            qint64 n = 0;
            {
                // The row object is built on the statement, so this block ends its life before the
                // statement is freed.
                nudo::Riga r(a, s);
                IUtil *util = nudo::Master()->getUtilInterface();
                n = nudo::Leggi(a, tr, s, nullptr, r, [&](nudo::Riga &riga) {
                    // Enough for either use: 15 significant digits with sign, point and exponent
                    // take at most 22 characters, a signed 64-bit integer 20.
                    char numero[32];
                    for (unsigned c = 0; c < riga.Colonne(); ++c) {
                        // The separator is written before the null test, so a null field stays as
                        // an empty place between separators and the later columns keep their
                        // position.
                        if (c)
                            buffer += ';';
                        if (riga.Nullo(c))
                            continue;
                        const char *v = riga.Grezzo(c);
                        switch (riga.Tipo(c)) {
                        case SQL_VARYING:
                        case SQL_TEXT: {
                            // the bytes in the message, trailing blanks stripped as the window writes texts
                            size_t k = riga.Lunghezza(c);
                            // A VARCHAR arrives as a two-byte length followed by its bytes, while
                            // a CHAR fills its declared length. For MILANO the prefix holds 6: v
                            // moves past it and k becomes 6. The memcpy avoids assuming that the
                            // prefix is aligned.
                            if (riga.Tipo(c) == SQL_VARYING) {
                                ISC_USHORT l;
                                std::memcpy(&l, v, sizeof l);
                                v += sizeof l;
                                k = l;
                            }
                            while (k > 0 && v[k - 1] == ' ')
                                --k;
                            buffer.append(v, k);
                            break;
                        }
                        case SQL_DOUBLE: {
                            // The general format drops trailing zeros and ignores the locale, so
                            // the point is always there to be replaced: 2499.75 becomes 2499,75
                            // and 2500 stays 2500.
                            char *fine = std::to_chars(numero, numero + sizeof numero, riga.Doppio(c),
                                                       std::chars_format::general, 15)
                                             .ptr;
                            std::replace(numero, fine, '.', ',');
                            buffer.append(numero, fine);
                            break;
                        }
                        case SQL_TYPE_DATE: {
                            unsigned g, m, aa;
                            util->decodeDate(*reinterpret_cast<const ISC_DATE *>(v), &aa, &m, &g);
                            // Ten characters without a terminator, hence the append by size. For 7
                            // March 1985 the divisions give 0 7, 0 3 and 1 9 8 5, that is
                            // 07/03/1985.
                            const char data[10] = {
                                char('0' + g / 10),    char('0' + g % 10),        '/',
                                char('0' + m / 10),    char('0' + m % 10),        '/',
                                char('0' + aa / 1000), char('0' + aa / 100 % 10), char('0' + aa / 10 % 10),
                                char('0' + aa % 10)};
                            buffer.append(data, sizeof data);
                            break;
                        }
                        // In this table the integer columns ID and QUANTITA end up here.
                        default:
                            buffer.append(numero, std::to_chars(numero, numero + sizeof numero, riga.Intero(c)).ptr);
                        }
                    }
                    buffer += "\r\n";
                    // Checked after whole rows, so a block slightly exceeds 64 KiB and never
                    // splits a line; what remains is written after the fetch.
                    if (buffer.size() > (1 << 16)) {
                        out.write(buffer.data(), qint64(buffer.size()));
                        buffer.clear();
                    }
                    return true;
                });
            }
            s->free(&a.st);
            tr->commit(&a.st);
            // Writes the tail left below the block threshold; without it the last rows would be
            // missing from the file.
            out.write(buffer.data(), qint64(buffer.size()));
            out.close();
            if (n != righe) {
                state.SkipWithError("righe mancanti");
                break;
            }
        }
    } catch (const FbException &e) {
        state.SkipWithError(nudo::Errore(e).c_str());
    }
    // the same work: the same bytes as the window's file, when it was written in this run
    QFile nostro(g_ambiente->cartella + "esporta/ESPORTA.TXT"), nudo(file);
    // When a filter leaves out the window benchmark its file does not exist, the open fails and
    // the comparison is skipped. It also relies on that benchmark being registered, and so run,
    // before this one.
    if (nostro.open(QIODevice::ReadOnly) && nudo.open(QIODevice::ReadOnly)) {
        const bool uguali = nostro.readAll() == nudo.readAll();
        state.counters["stessiByte"] = uguali;
        if (!uguali)
            state.SkipWithError("il file nudo differisce da quello della finestra");
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_Esporta_TestoNudo)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

void BM_Esporta_Cartella(benchmark::State &state) { esporta(state, 3, "ESPORTA.xlsx", MsgExportExcelTerminato); }
BENCHMARK(BM_Esporta_Cartella)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same SELECT through the bare Firebird OO API written by libxlsxwriter's
// own loop.
void BM_Esporta_CartellaNuda(benchmark::State &state)
{
    // The library takes a C path, so the name is converted to the file system's encoding and kept
    // in a variable that outlives the loop.
    const QByteArray file = QFile::encodeName(g_ambiente->cartella + "esporta/nudo.xlsx");
    try {
        nudo::Attacco a(g_ambiente->archivio);
        for (auto _ : state) {
            ITransaction *tr = a.Inizia();
            IStatement *s = a.Prepara(tr, "SELECT * FROM BENCHESP");
            lxw_workbook_options opzioni{};
            // In this mode the library keeps only the current row in memory and flushes it when a
            // later one begins, so cells must be written in row order, as the header and the fetch
            // loop do.
            opzioni.constant_memory = LXW_TRUE;
            lxw_workbook *wb = workbook_new_opt(file.constData(), &opzioni);
            lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
            {
                IMessageMetadata *meta = s->getOutputMetadata(&a.st);
                for (unsigned c = 0; c < meta->getCount(&a.st); ++c)
                    worksheet_write_string(ws, 0, lxw_col_t(c), meta->getAlias(&a.st, c), nullptr);
                meta->release();
            }
            // Row 0 holds the header, so data starts at 1; r is both the next row's position and,
            // less one, the count of rows read.
            lxw_row_t r = 1;
            {
                nudo::Riga riga(a, s);
                nudo::Leggi(a, tr, s, nullptr, riga, [&](nudo::Riga &v) {
                    for (unsigned c = 0; c < v.Colonne(); ++c) {
                        if (v.Nullo(c))
                            continue;
                        switch (v.Tipo(c)) {
                        case SQL_VARYING:
                        case SQL_TEXT:
                            worksheet_write_string(ws, r, lxw_col_t(c), v.Testo(c).constData(), nullptr);
                            break;
                        // The date is stored as a serial day number; with no format passed the
                        // cell carries just that number, for example 18265 for 1950-01-02, the
                        // date of row 1.
                        case SQL_TYPE_DATE: {
                            const QDate d = v.Data(c);
                            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                            worksheet_write_datetime(ws, r, lxw_col_t(c), &dt, nullptr);
                            break;
                        }
                        // Doubles and integers both come here, since a worksheet number is a
                        // double.
                        default: worksheet_write_number(ws, r, lxw_col_t(c), v.Doppio(c), nullptr);
                        }
                    }
                    ++r;
                    return true;
                });
            }
            // Closing assembles the file and frees the workbook, so it belongs to the timed work
            // and ws must not be used afterwards.
            workbook_close(wb);
            s->free(&a.st);
            tr->commit(&a.st);
            // r started at 1, so a complete read leaves it at righe + 1.
            if (r != lxw_row_t(righe) + 1) {
                state.SkipWithError("righe mancanti");
                break;
            }
        }
    } catch (const FbException &e) {
        state.SkipWithError(nudo::Errore(e).c_str());
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_Esporta_CartellaNuda)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    // The first callback sets the library's formats before building the environment, whose
    // constructor already shows the window and runs its query; the second tears it down.
    return EseguiBenchmark(
        argc, argv,
        [] {
            FormatiLibreria().ImpostaFormatiLibreria();
            g_ambiente = std::make_unique<Ambiente>();
        },
        [] { g_ambiente.reset(); });
}
