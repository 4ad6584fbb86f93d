#pragma once
// Big old Paradox tables for the migration benchmarks, written with bare
// pxlib calls (appended records, no index) in seconds rather than minutes.
//
// pxlib writes a new data block one byte at a time and every one of its
// writes ends with an fseek; on a FILE open for reading and writing glibc's
// fseek drops the buffer and reads 4 KB again, so each record costs about a
// hundred read and lseek calls (and the header is written again after each
// record). Here pxlib's stream is pointed at memory once the empty table is
// made, and the file is written whole at the end: the same bytes pxlib would
// have left on the disk.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace migrazione_bench {

struct CampoPx {
    const char *nome;
    char tipo;
    int lunghezza;
};

// The file being written, in memory; pxlib's stream reads, seeks and writes here.
struct FileInMemoria {
    QByteArray dati;
    long posizione = 0;
};
inline FileInMemoria *&fileAttuale()
{
    static thread_local FileInMemoria *f = nullptr;
    return f;
}

inline size_t leggiMemoria(pxdoc_t *, pxstream_t *, size_t n, void *buffer)
{
    FileInMemoria &f = *fileAttuale();
    const long resto = std::max(0L, long(f.dati.size()) - f.posizione);
    const size_t letti = std::min(n, size_t(resto));
    std::memcpy(buffer, f.dati.constData() + f.posizione, letti);
    f.posizione += long(letti);
    return letti;
}

inline int spostaMemoria(pxdoc_t *, pxstream_t *, long scarto, int da)
{
    FileInMemoria &f = *fileAttuale();
    f.posizione = (da == SEEK_SET ? 0 : da == SEEK_CUR ? f.posizione : long(f.dati.size())) + scarto;
    return 0;
}

inline long posizioneMemoria(pxdoc_t *, pxstream_t *) { return fileAttuale()->posizione; }

inline size_t scriviMemoria(pxdoc_t *, pxstream_t *, size_t n, void *buffer)
{
    FileInMemoria &f = *fileAttuale();
    const long fine = f.posizione + long(n);
    if (fine > f.dati.size()) {
        if (fine > f.dati.capacity())
            f.dati.reserve(std::max<qsizetype>(fine, f.dati.capacity() * 2));
        f.dati.resize(fine, '\0');
    }
    std::memcpy(f.dati.data() + f.posizione, buffer, n);
    f.posizione = fine;
    return n;
}

// A table of `righe` records, each built by `riempi(r, alfa, lungo, breve,
// doppio)` field by field at its offset.
template <class Riempi>
void ScriviTabella(const QString &file, const std::vector<CampoPx> &campi, int righe, Riempi riempi)
{
    pxdoc_t *p = PX_new();
    // pxlib takes the fields over and frees them with the document
    auto *f = static_cast<pxfield_t *>(std::malloc(sizeof(pxfield_t) * campi.size()));
    for (size_t i = 0; i < campi.size(); ++i) {
        f[i].px_fname = PX_strdup(p, campi[i].nome);
        f[i].px_ftype = campi[i].tipo;
        f[i].px_flen = campi[i].lunghezza;
        f[i].px_fdc = 0;
    }
    if (PX_create_file(p, f, int(campi.size()), QFile::encodeName(file).constData(), pxfFileTypNonIndexDB) < 0)
        throw std::runtime_error("PX_create_file: " + file.toStdString());
    // the empty table pxlib has made, taken into memory; the stream works there from now on
    FileInMemoria memoria;
    pxstream_t *s = p->px_stream;
    std::FILE *fp = s->s.fp;
    std::fflush(fp);
    std::fseek(fp, 0, SEEK_END);
    memoria.dati.resize(std::ftell(fp));
    std::rewind(fp);
    if (std::fread(memoria.dati.data(), 1, size_t(memoria.dati.size()), fp) != size_t(memoria.dati.size()))
        throw std::runtime_error("lettura di " + file.toStdString());
    std::fseek(fp, 0, SEEK_SET);
    memoria.posizione = 0;
    fileAttuale() = &memoria;
    s->read = leggiMemoria;
    s->seek = spostaMemoria;
    s->tell = posizioneMemoria;
    s->write = scriviMemoria;
    const bool chiudi = s->close;
    s->close = 0;

    PX_set_parameter(p, "tablename", QFileInfo(file).completeBaseName().toLatin1().constData());
    PX_set_value(p, "codepage", 1252.0f);
    int dimensione = 0;
    std::vector<int> offset;
    for (const CampoPx &c : campi) {
        offset.push_back(dimensione);
        dimensione += c.lunghezza;
    }
    QByteArray record(dimensione, '\0');
    auto alfa = [&](int campo, const QByteArray &t) {
        QByteArray v = t;
        PX_put_data_alpha(p, record.data() + offset[size_t(campo)], campi[size_t(campo)].lunghezza, v.data());
    };
    auto lungo = [&](int campo, int v) { PX_put_data_long(p, record.data() + offset[size_t(campo)], 4, v); };
    auto breve = [&](int campo, int v) { PX_put_data_short(p, record.data() + offset[size_t(campo)], 2, short(v)); };
    auto doppio = [&](int campo, double v) { PX_put_data_double(p, record.data() + offset[size_t(campo)], 8, v); };
    for (int r = 0; r < righe; ++r) {
        std::memset(record.data(), 0, size_t(record.size()));
        riempi(r, alfa, lungo, breve, doppio);
        if (PX_put_record(p, record.data()) < 0)
            throw std::runtime_error("PX_put_record: " + file.toStdString());
    }
    PX_close(p);
    PX_delete(p);
    fileAttuale() = nullptr;
    if (chiudi)
        std::fclose(fp);
    QFile uscita(file);
    if (!uscita.open(QIODevice::WriteOnly | QIODevice::Truncate) || uscita.write(memoria.dati) != memoria.dati.size())
        throw std::runtime_error("scrittura di " + file.toStdString());
}

// Every record of a table file, as a bare reader that knows the format walks
// them: the file read whole, then the data blocks along their chain, each
// holding the records its header counts. pxlib's own PX_get_record finds each
// record by walking its block list from the start, which on a million records
// is a quadratic cost no program reading a whole table would pay.
template <class Record>
inline void ScorriRecord(const QString &file, Record &&record)
{
    pxdoc_t *p = PX_new();
    if (PX_open_file(p, QFile::encodeName(file).constData()) < 0) {
        PX_delete(p);
        throw std::runtime_error("tabella illeggibile");
    }
    const pxhead_t *h = p->px_head;
    const qint64 dimRec = h->px_recordsize, dimTesta = h->px_headersize, dimBlocco = qint64(h->px_maxtablesize) * 0x400;
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QByteArray dati = f.readAll();
    const auto le16 = [](const char *b) { return unsigned(uchar(b[0])) | unsigned(uchar(b[1])) << 8; };
    unsigned blocco = h->px_firstblock;
    for (qint64 restanti = h->px_fileblocks; blocco != 0 && restanti > 0; --restanti) {
        const qint64 inizio = dimTesta + (qint64(blocco) - 1) * dimBlocco;
        if (inizio + 6 > dati.size())
            break;
        const char *t = dati.constData() + inizio;
        blocco = le16(t);
        // the offset of the block's last record; negative when it has none
        const qint64 nel = std::max<qint64>(0, qint16(le16(t + 4)) / dimRec + 1);
        for (qint64 i = 0; i < nel && inizio + 6 + (i + 1) * dimRec <= dati.size(); ++i)
            record(p, const_cast<char *>(t + 6 + i * dimRec));
    }
    PX_close(p);
    PX_delete(p);
}

// Every record of a table file walked as ScorriRecord does, each of its
// fields decoded by pxlib as its type asks (a text copied out, a memo's
// pointer left to the memo file): what an import must read of every record.
// The records seen, or -1 when a field could not be decoded.
inline qint64 LeggiTabellaNuda(const QString &file)
{
    qint64 letti = 0, somma = 0;
    bool errore = false;
    ScorriRecord(file, [&](pxdoc_t *p, char *r) {
        ++letti;
        char *c = r;
        for (int i = 0; i < p->px_head->px_numfields; ++i) {
            const pxfield_t &f = p->px_head->px_fields[i];
            const int len = f.px_flen;
            if (std::all_of(c, c + len, [](char b) { return b == 0; })) {
                c += len;
                continue; // blank
            }
            long l = 0;
            short s = 0;
            double d = 0;
            char testo[256];
            switch (f.px_ftype) {
            case pxfAlpha: {
                const size_t n = strnlen(c, size_t(len));
                std::memcpy(testo, c, std::min(n, sizeof testo));
                somma += qint64(n) + testo[0];
                break;
            }
            case pxfShort:
                errore |= PX_get_data_short(p, c, len, &s) < 0;
                somma += s;
                break;
            case pxfLong:
            case pxfAutoInc:
            case pxfDate:
            case pxfTime:
                errore |= PX_get_data_long(p, c, len, &l) < 0;
                somma += l;
                break;
            case pxfNumber:
            case pxfCurrency:
            case pxfTimestamp:
                errore |= PX_get_data_double(p, c, len, &d) < 0;
                somma += qint64(d);
                break;
            default: somma += len; break;
            }
            c += len;
        }
    });
    // the sum only keeps the decoding from being left out
    return errore || somma == -1 ? -1 : letti;
}

} // namespace migrazione_bench
