#include "platform/Paradox.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <limits>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <paradox.h>
}

#include "platform/Importo.h"

namespace curavel {

ParadoxError::ParadoxError(const QString &messaggio)
    : std::runtime_error(messaggio.toStdString()), messaggio_(messaggio)
{
}

namespace {

// Paradox counts days from 1 January of year 1.
constexpr qint64 kGiornoZero = 1721425;
constexpr qint64 kMsGiorno = 86400000;
int g_attesaBlocco = 5000;

// The folders of the work tables, each absolute and ending in '/'.
std::mutex g_mutexLavoro;
QStringList g_cartelleLavoro;

QString cartellaAssoluta(const QString &cartella)
{
    return QDir::cleanPath(QFileInfo(cartella).absoluteFilePath()) + QLatin1Char('/');
}

bool diLavoro(const QString &percorso)
{
    const QString cartella = cartellaAssoluta(QFileInfo(percorso).path());
    const std::lock_guard<std::mutex> g(g_mutexLavoro);
    return std::any_of(g_cartelleLavoro.cbegin(), g_cartelleLavoro.cend(),
                       [&](const QString &c) { return cartella.startsWith(c); });
}

QString nomeTabella(const QString &percorso) { return QFileInfo(percorso).fileName(); }

// -- names whatever their case ----------------------------------------------

QString trovaNome(const QString &cartella, const QString &nome)
{
    if (nome.isEmpty() || QFileInfo::exists(cartella + QLatin1Char('/') + nome))
        return nome;
    const QStringList voci = QDir(cartella.isEmpty() ? QStringLiteral("/") : cartella)
                                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &v : voci)
        if (v.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return nome;
}

// -- code pages ---------------------------------------------------------------

class Conversione {
public:
    Conversione(const char *a, const char *da) : cd_(iconv_open(a, da)), daUtf8_(std::strcmp(da, "UTF-8") == 0) {}
    ~Conversione()
    {
        if (cd_ != iconv_t(-1))
            iconv_close(cd_);
    }
    Conversione(const Conversione &) = delete;
    Conversione &operator=(const Conversione &) = delete;
    QByteArray operator()(const QByteArray &in) const
    {
        if (cd_ == iconv_t(-1) || in.isEmpty())
            return in;
        QByteArray out(in.size() * 4 + 8, Qt::Uninitialized);
        char *src = const_cast<char *>(in.constData());
        size_t inLeft = size_t(in.size());
        char *dst = out.data();
        size_t outLeft = size_t(out.size());
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            if (iconv(cd_, &src, &inLeft, &dst, &outLeft) != size_t(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                break;
            ++sostituiti_;
            if (daUtf8_) {
                // a character the code page lacks: '?', and the rest of its UTF-8 sequence skipped
                if (outLeft > 0) {
                    *dst++ = '?';
                    --outLeft;
                }
                ++src;
                --inLeft;
                while (inLeft > 0 && (uchar(*src) & 0xC0) == 0x80) {
                    ++src;
                    --inLeft;
                }
            } else {
                // a byte the code page leaves undefined: one replacement
                // character, and the next byte read on its own (in a
                // single-byte code page 0x80-0xBF are characters, € ’ ° ´...)
                if (outLeft >= 3) {
                    *dst++ = char(0xEF); // U+FFFD in UTF-8
                    *dst++ = char(0xBF);
                    *dst++ = char(0xBD);
                    outLeft -= 3;
                }
                ++src;
                --inLeft;
            }
        }
        out.resize(out.size() - int(outLeft));
        return out;
    }

    // Text of the code page as a string, and back: the code pages of these
    // tables all keep ASCII as it is, so plain ASCII (nearly every value)
    // needs no conversion.
    QString Testo(const char *p, qsizetype n) const
    {
        if (std::all_of(p, p + n, [](char c) { return uchar(c) < 0x80; }))
            return QString::fromLatin1(p, n);
        return QString::fromUtf8((*this)(QByteArray(p, n)));
    }
    QByteArray Byte(const QString &s) const
    {
        if (std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            return s.toLatin1();
        return (*this)(s.toUtf8());
    }
    // How many bytes or characters were replaced so far.
    qint64 Sostituiti() const { return sostituiti_; }

private:
    iconv_t cd_;
    bool daUtf8_;
    mutable qint64 sostituiti_ = 0;
};

bool codepageNota(int codepage)
{
    switch (codepage) {
    case 437:
    case 850:
    case 852:
    case 858:
    case 1250:
    case 1252: return true;
    default: return false;
    }
}

QByteArray nomeCodepage(int codepage) { return "CP" + QByteArray::number(codepageNota(codepage) ? codepage : 1252); }

// -- file lock ------------------------------------------------------------------

void ripristinaScritturaInterrotta(const QString &percorso);
QString percorsoGiornale(const QString &percorso) { return percorso + QStringLiteral(".scrittura"); }

// Every workstation that reads or writes the table takes this lock: shared
// for a read, exclusive for a write or an exclusive open. The lock file is
// shared by every user that may write the folder: made readable and writable
// by all, and opened read-only by a user the file does not let write (a
// lock needs no write access).
class Blocco {
public:
    explicit Blocco(const QString &percorso) : tabella_(percorso), nome_(percorso + QStringLiteral(".lock")) {}
    ~Blocco() { Rilascia(); }
    void Prendi(bool esclusivo, const QString &tabella, int attesa = -1)
    {
        if (fd_ < 0) {
            const QByteArray nome = QFile::encodeName(nome_);
            fd_ = ::open(nome.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                ::fchmod(fd_, 0666); // whatever the umask
            else if (errno == EEXIST)
                fd_ = ::open(nome.constData(), O_RDWR | O_CLOEXEC);
            if (fd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
                fd_ = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0)
                throw ParadoxError("Impossibile bloccare la tabella " + tabella);
        }
        // a write that died half-way is undone, or what it left after it
        // happened removed, before anyone reads (the table's own file is the
        // first made beside it and the last put in place)
        if (QFileInfo::exists(percorsoGiornale(tabella_)) || QFileInfo::exists(tabella_ + QStringLiteral(".nuova")) ||
            QFileInfo::exists(tabella_ + QStringLiteral(".vecchia"))) {
            attendi(true, tabella);
            ripristinaScritturaInterrotta(tabella_);
        }
        attendi(esclusivo, tabella, attesa);
    }
    void Rilascia()
    {
        if (fd_ >= 0) {
            if (tenuto_)
                ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
        fd_ = -1;
        tenuto_ = false;
    }
    bool Tenuto() const { return tenuto_; }

private:
    void attendi(bool esclusivo, const QString &tabella, int attesa = -1)
    {
        // a writer holds the lock for a moment; an exclusive user for long
        const int limite = attesa < 0 ? g_attesaBlocco : attesa;
        for (int atteso = 0;; atteso += 20) {
            if (::flock(fd_, (esclusivo ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
                tenuto_ = true;
                return;
            }
            if (atteso >= limite)
                break;
            QThread::msleep(20);
        }
        throw ParadoxOccupata("La tabella " + tabella + " è in uso esclusivo da un altro utente");
    }
    QString tabella_, nome_;
    int fd_ = -1;
    bool tenuto_ = false;
};

struct Timbro {
    qint64 dimensione = -1, modifica = 0;
    quint64 inode = 0;
    bool operator==(const Timbro &) const = default;
};

Timbro timbro(const QString &percorso)
{
    struct stat st {};
    if (::stat(QFile::encodeName(percorso).constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino)};
}

// -- pxlib documents ---------------------------------------------------------

struct ErroriPx {
    QString ultimo;
};

void gestoreErrori(pxdoc_t *, int livello, const char *msg, void *dati)
{
    if (livello != PX_Warning && dati)
        static_cast<ErroriPx *>(dati)->ultimo = QString::fromLocal8Bit(msg);
}

// pxlib's memory, handed out zeroed: the header and block buffers it builds
// set only the fields it knows, and the rest reaches the shared file as it is.
void *memoriaPx(pxdoc_t *, size_t dimensione, const char *) { return std::calloc(1, dimensione); }
void *rimemoriaPx(pxdoc_t *, void *p, size_t dimensione, const char *) { return std::realloc(p, dimensione); }
void liberaPx(pxdoc_t *, void *p) { std::free(p); }

struct DocPx {
    ErroriPx errori;
    pxdoc_t *doc = nullptr;
    FILE *letto = nullptr; // a file opened here for reading only
    QByteArray contenuto;  // the file read whole, behind `letto`
    DocPx() : doc(PX_new3(gestoreErrori, memoriaPx, rimemoriaPx, liberaPx, &errori)) {}
    ~DocPx()
    {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
        if (letto)
            std::fclose(letto);
    }
    DocPx(const DocPx &) = delete;
    DocPx &operator=(const DocPx &) = delete;
};

TipoCampoParadox tipoDa(char t)
{
    switch (t) {
    case pxfAlpha: return TipoCampoParadox::Alfa;
    case pxfDate: return TipoCampoParadox::Data;
    case pxfShort: return TipoCampoParadox::Breve;
    case pxfLong: return TipoCampoParadox::Lungo;
    case pxfCurrency: return TipoCampoParadox::Valuta;
    case pxfNumber: return TipoCampoParadox::Numero;
    case pxfLogical: return TipoCampoParadox::Logico;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: return TipoCampoParadox::Memo;
    case pxfTime: return TipoCampoParadox::Ora;
    case pxfTimestamp: return TipoCampoParadox::DataOra;
    case pxfAutoInc: return TipoCampoParadox::AutoIncremento;
    case pxfBCD: return TipoCampoParadox::BCD;
    case pxfBytes: return TipoCampoParadox::Byte;
    default: return TipoCampoParadox::Blob;
    }
}

char tipoPx(TipoCampoParadox t)
{
    switch (t) {
    case TipoCampoParadox::Alfa: return pxfAlpha;
    case TipoCampoParadox::Data: return pxfDate;
    case TipoCampoParadox::Breve: return pxfShort;
    case TipoCampoParadox::Lungo: return pxfLong;
    case TipoCampoParadox::Valuta: return pxfCurrency;
    case TipoCampoParadox::Numero: return pxfNumber;
    case TipoCampoParadox::Logico: return pxfLogical;
    case TipoCampoParadox::Memo: return pxfMemoBLOb;
    case TipoCampoParadox::Blob: return pxfBLOb;
    case TipoCampoParadox::Ora: return pxfTime;
    case TipoCampoParadox::DataOra: return pxfTimestamp;
    case TipoCampoParadox::AutoIncremento: return pxfAutoInc;
    case TipoCampoParadox::BCD: return pxfBCD;
    case TipoCampoParadox::Byte: return pxfBytes;
    }
    return pxfAlpha;
}

int lunghezzaPx(const CampoParadox &c)
{
    switch (c.tipo) {
    case TipoCampoParadox::Alfa: return c.lunghezza;
    case TipoCampoParadox::Memo:
    case TipoCampoParadox::Blob: return std::max(c.lunghezza, 10);
    case TipoCampoParadox::Breve: return 2;
    case TipoCampoParadox::Logico: return 1;
    case TipoCampoParadox::Data:
    case TipoCampoParadox::Lungo:
    case TipoCampoParadox::Ora:
    case TipoCampoParadox::AutoIncremento: return 4;
    case TipoCampoParadox::BCD: return 17;
    case TipoCampoParadox::Byte: return c.lunghezza;
    default: return 8;
    }
}

bool testuale(TipoCampoParadox t) { return t == TipoCampoParadox::Alfa || t == TipoCampoParadox::Memo; }

// The text a value holds without a copy, when it is a text.
const QString *testoDi(const QVariant &q)
{
    return q.typeId() == QMetaType::QString ? static_cast<const QString *>(q.constData()) : nullptr;
}

// A value the file holds as a blank: none, or an empty text in a text field.
bool vuotoNelFile(const QVariant &q, const QString *stringa, TipoCampoParadox t)
{
    return q.isNull() || !q.isValid() || (testuale(t) && (stringa ? stringa->isEmpty() : q.toString().isEmpty()));
}

// The rows as reading the file just written from them will give them back,
// when that is sure without reading it: blanks, plain ASCII text that fits its
// field, whole numbers and numbers (but the values whose encoding is all zero
// bytes, which read as blanks). False for anything else.
bool comeRilette(const std::vector<CampoParadox> &campi, const std::vector<std::vector<QVariant>> &righe,
                 std::vector<std::vector<QVariant>> &lette)
{
    lette.clear();
    lette.reserve(righe.size());
    for (const auto &riga : righe) {
        if (riga.size() != campi.size())
            return false;
        std::vector<QVariant> &r = lette.emplace_back();
        r.reserve(campi.size());
        for (size_t i = 0; i < campi.size(); ++i) {
            const CampoParadox &c = campi[i];
            const QVariant &q = riga[i];
            const QString *stringa = testoDi(q);
            if (vuotoNelFile(q, stringa, c.tipo)) {
                r.emplace_back(); // as the writer leaves it blank
                continue;
            }
            switch (c.tipo) {
            case TipoCampoParadox::Alfa:
                if (!stringa || stringa->size() > c.lunghezza ||
                    !std::all_of(stringa->cbegin(), stringa->cend(),
                                 [](QChar x) { return x.unicode() > 0 && x.unicode() < 0x80; }))
                    return false;
                r.emplace_back(q);
                break;
            case TipoCampoParadox::Breve: {
                const short v = short(q.toLongLong());
                if (v == std::numeric_limits<short>::min())
                    return false;
                r.emplace_back(int(v));
                break;
            }
            case TipoCampoParadox::Lungo: {
                const int v = int(q.toLongLong());
                if (v == std::numeric_limits<int>::min())
                    return false;
                r.emplace_back(qlonglong(v));
                break;
            }
            case TipoCampoParadox::Numero:
            case TipoCampoParadox::Valuta: {
                const double v = q.toDouble();
                if (std::isnan(v))
                    return false;
                r.emplace_back(v);
                break;
            }
            default: return false;
            }
        }
    }
    return true;
}

quint32 le32(const uchar *p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }

quint16 le16(const uchar *p) { return quint16(p[0] | p[1] << 8); }

ParadoxError danneggiata(const QString &tabella, const QString &perche)
{
    return ParadoxError("La tabella " + tabella + " è danneggiata: " + perche);
}

// Every value of a table's header checked against the file before pxlib sees
// it: pxlib trusts them, reads beyond its buffers on a field longer than the
// record and walks a block chain that loops or counts records that are not
// there for ever. A table whose header and blocks disagree on the number of
// records is refused: written back, the rows beyond the count would be lost.
void verificaTabella(const QString &percorso, const QString &tabella)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw ParadoxError("Impossibile leggere la tabella " + tabella + ": " + percorso);
    const qint64 dim = f.size();
    const QByteArray testa = f.read(0x78);
    const auto *u = reinterpret_cast<const uchar *>(testa.constData());
    if (testa.size() < 0x58 || (u[4] != pxfFileTypIndexDB && u[4] != pxfFileTypNonIndexDB))
        throw ParadoxError("La tabella " + tabella + " è danneggiata o non è una tabella Paradox: " + percorso);
    const int versione = u[0x39];
    const auto versioneIgnota = [&] {
        return ParadoxError("La tabella " + tabella + " ha una versione del file sconosciuta o non supportata (" +
                            QString::number(versione) + ")");
    };
    if (versione < 3 || versione > 12)
        throw versioneIgnota();
    const bool conDati = versione >= 5; // the data header at 0x58
    if (conDati && testa.size() < 0x78)
        throw danneggiata(tabella, "intestazione incompleta");
    const quint32 cifra = le32(u + 0x25);
    // 0xFF00FF00 sends the password to the data header, which only version 5
    // and later have: an older version byte with it is no version we know
    if (!conDati && cifra == 0xFF00FF00u)
        throw versioneIgnota();
    if (conDati ? (cifra == 0xFF00FF00u ? le32(u + 0x5C) != 0 : cifra != 0) : cifra != 0)
        throw ParadoxError("La tabella " + tabella + " è protetta da password: non può essere usata");
    const int dimRec = le16(u), dimTesta = le16(u + 2), k = u[5];
    const qint64 dimBlocco = qint64(k) * 0x400;
    const int campi = qint16(le16(u + 0x21)), chiavi = qint16(le16(u + 0x23));
    if (k != 1 && k != 2 && k != 3 && k != 4 && k != 8 && k != 16 && k != 32)
        throw danneggiata(tabella, "dimensione dei blocchi non valida");
    if (campi < 1 || campi > 255)
        throw danneggiata(tabella, "numero dei campi non valido (" + QString::number(campi) + ")");
    if (chiavi < 0 || chiavi > campi)
        throw danneggiata(tabella, "numero dei campi della chiave non valido (" + QString::number(chiavi) + ")");
    if (dimTesta > dim)
        throw danneggiata(tabella, "intestazione più lunga del file");
    // field types and sizes, the table's and the fields' names, all inside the header
    const int inizio = conDati ? 0x78 : 0x58;
    const int nomi = inizio + campi * 6 + 4 + (versione == 12 ? 261 : 79);
    if (dimRec < 1 || nomi >= dimTesta)
        throw danneggiata(tabella, "intestazione troppo corta");
    f.seek(0);
    const QByteArray h = f.read(dimTesta);
    if (h.size() != dimTesta)
        throw danneggiata(tabella, "intestazione incompleta");
    const auto *t = reinterpret_cast<const uchar *>(h.constData());
    int somma = 0;
    for (int i = 0; i < campi; ++i) {
        const int tipo = t[inizio + 2 * i], lung = t[inizio + 2 * i + 1];
        int attesa = 0; // 0: any length from 1
        switch (tipo) {
        case pxfAlpha:
        case pxfBytes: break;
        case pxfDate:
        case pxfLong:
        case pxfTime:
        case pxfAutoInc: attesa = 4; break;
        case pxfShort: attesa = 2; break;
        case pxfLogical: attesa = 1; break;
        case pxfCurrency:
        case pxfNumber:
        case pxfTimestamp: attesa = 8; break;
        case pxfMemoBLOb:
        case pxfBLOb:
        case pxfFmtMemoBLOb:
        case pxfOLE:
        case pxfGraphic:
            if (lung < 10) // the last ten bytes refer to the memo file
                throw danneggiata(tabella,
                                  "campo memo " + QString::number(i + 1) + " di " + QString::number(lung) + " byte");
            break;
        case pxfBCD:
            if (lung > 32)
                throw danneggiata(tabella, "campo " + QString::number(i + 1) + " non valido");
            break;
        default: throw danneggiata(tabella, "tipo del campo " + QString::number(i + 1) + " sconosciuto");
        }
        const int inRecord = tipo == pxfBCD ? 17 : lung;
        if (inRecord < 1 || (attesa && inRecord != attesa))
            throw danneggiata(tabella, "lunghezza del campo " + QString::number(i + 1) + " non valida");
        somma += inRecord;
    }
    if (somma != dimRec)
        throw danneggiata(tabella, "i campi non corrispondono alla lunghezza del record");
    int p = nomi;
    for (int i = 0; i < campi; ++i) {
        while (p < dimTesta && t[p] != 0)
            ++p;
        if (p++ >= dimTesta)
            throw danneggiata(tabella, "nomi dei campi incompleti");
    }
    if (dimRec > dimBlocco - 6)
        throw danneggiata(tabella, "record più lungo del blocco");
    // the data blocks: all in the file, one chain without loops, and the
    // records they hold as many as the header says
    const int blocchi = le16(u + 0x0C);
    const quint32 numero = le32(u + 6);
    if (dimTesta + qint64(blocchi) * dimBlocco > dim)
        throw danneggiata(tabella, "file troncato (" + QString::number(blocchi) + " blocchi attesi)");
    std::vector<bool> visto(size_t(blocchi) + 1, false);
    qint64 contati = 0;
    for (int b = le16(u + 0x0E); b != 0;) {
        if (b > blocchi || visto[size_t(b)])
            throw danneggiata(tabella, "catena dei blocchi non valida");
        visto[size_t(b)] = true;
        uchar bt[6];
        f.seek(dimTesta + qint64(b - 1) * dimBlocco);
        if (f.read(reinterpret_cast<char *>(bt), 6) != 6)
            throw danneggiata(tabella, "blocco " + QString::number(b) + " illeggibile");
        const int usati = qint16(le16(bt + 4));
        if (usati < -dimRec || usati % dimRec != 0 || usati + dimRec > dimBlocco - 6)
            throw danneggiata(tabella, "blocco " + QString::number(b) + " non valido");
        contati += usati / dimRec + 1;
        b = le16(bt);
    }
    if (contati != qint64(numero))
        throw danneggiata(
            tabella,
            QStringLiteral("l'intestazione conta %1 record, i blocchi ne contengono %2").arg(numero).arg(contati));
}

// A stream over a growing buffer for pxlib to write a table into: it seeks
// before every block it writes, and on a file each seek is a system call. The
// buffer reaches the disk in one write once the table is whole.
class FileInMemoria {
public:
    FileInMemoria()
    {
        cookie_io_functions_t f{};
        f.read = [](void *c, char *buf, size_t n) -> ssize_t { return static_cast<FileInMemoria *>(c)->leggi(buf, n); };
        f.write = [](void *c, const char *buf, size_t n) -> ssize_t {
            return static_cast<FileInMemoria *>(c)->scrivi(buf, n);
        };
        f.seek = [](void *c, off64_t *pos, int da) { return static_cast<FileInMemoria *>(c)->sposta(pos, da); };
        f.close = nullptr;
        fp_ = fopencookie(this, "w+", f);
    }
    ~FileInMemoria()
    {
        if (fp_)
            std::fclose(fp_);
    }
    FileInMemoria(const FileInMemoria &) = delete;
    FileInMemoria &operator=(const FileInMemoria &) = delete;

    FILE *Fp() const { return fp_; }
    // Flushes the stream; the bytes written, to read back or save.
    const QByteArray &Dati()
    {
        if (fp_)
            std::fflush(fp_);
        return dati_;
    }
    // From here pxlib reads and writes the buffer through the document's own
    // calls, without the stdio layer between (the stream's position kept).
    void Aggancia(pxdoc_t *doc)
    {
        const off_t qui = ftello(fp_);
        std::fflush(fp_);
        pos_ = qsizetype(qui);
        doc->px_stream->s.stream = this;
        doc->read = [](pxdoc_t *, pxstream_t *s, size_t n, void *buf) -> size_t {
            return size_t(static_cast<FileInMemoria *>(s->s.stream)->leggi(static_cast<char *>(buf), n));
        };
        doc->write = [](pxdoc_t *, pxstream_t *s, size_t n, void *buf) -> size_t {
            return size_t(static_cast<FileInMemoria *>(s->s.stream)->scrivi(static_cast<const char *>(buf), n));
        };
        doc->seek = [](pxdoc_t *, pxstream_t *s, long pos, int da) -> int {
            off64_t p = pos;
            return static_cast<FileInMemoria *>(s->s.stream)->sposta(&p, da);
        };
        doc->tell = [](pxdoc_t *, pxstream_t *s) -> long {
            return long(static_cast<FileInMemoria *>(s->s.stream)->pos_);
        };
    }
    // The bytes written to the file, whole; false when the disk refuses them.
    bool Salva(const QString &percorso)
    {
        QFile f(percorso);
        const QByteArray &d = Dati();
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(d) == d.size() && f.flush();
    }

private:
    ssize_t leggi(char *buf, size_t n)
    {
        const qsizetype resto = std::max<qsizetype>(0, dati_.size() - pos_);
        const qsizetype letti = std::min<qsizetype>(resto, qsizetype(n));
        std::memcpy(buf, dati_.constData() + pos_, size_t(letti));
        pos_ += letti;
        return letti;
    }
    ssize_t scrivi(const char *buf, size_t n)
    {
        if (pos_ + qsizetype(n) > dati_.size()) {
            if (pos_ + qsizetype(n) > dati_.capacity())
                dati_.reserve(std::max(pos_ + qsizetype(n), 2 * dati_.capacity()));
            dati_.resize(pos_ + qsizetype(n), '\0');
        }
        std::memcpy(dati_.data() + pos_, buf, n);
        pos_ += qsizetype(n);
        return ssize_t(n);
    }
    int sposta(off64_t *pos, int da)
    {
        const qint64 base = da == SEEK_SET ? 0 : da == SEEK_CUR ? pos_ : dati_.size();
        if (base + *pos < 0)
            return -1;
        pos_ = qsizetype(base + *pos);
        *pos = pos_;
        return 0;
    }

    QByteArray dati_;
    qsizetype pos_ = 0;
    FILE *fp_ = nullptr;
};

// The memo file, read here: pxlib's own reader of it is broken. A reference
// is checked against the length its block records, so that a memo never
// runs into the next one or past the file.
class FileMemo {
public:
    explicit FileMemo(const QString &percorso)
    {
        QFile f(percorso);
        if (f.open(QIODevice::ReadOnly))
            dati_ = f.readAll();
    }
    // The whole memo of a reference taken from the record's last ten bytes.
    std::optional<QByteArray> Leggi(quint32 posizione, quint32 lunghezza) const
    {
        const quint64 blocco = posizione & ~0xFFu, indice = posizione & 0xFFu;
        const auto *d = reinterpret_cast<const uchar *>(dati_.constData());
        const quint64 dim = quint64(dati_.size());
        if (blocco == 0 || blocco + 12 > dim)
            return std::nullopt;
        if (indice == 0xFF) { // a block of its own: blocks of 4 KB, the length, the memo
            const quint64 fine = blocco + quint64(le16(d + blocco + 1)) * 0x1000;
            if (d[blocco] != 2 || le32(d + blocco + 3) != lunghezza || blocco + 9 + lunghezza > std::min(fine, dim))
                return std::nullopt;
            return dati_.mid(qsizetype(blocco + 9), qsizetype(lunghezza));
        }
        if (d[blocco] != 3 || indice >= 64 || blocco + 12 + indice * 5 + 5 > dim)
            return std::nullopt;
        // an entry: start and length in 16-byte units, the length's remainder
        const uchar *voce = d + blocco + 12 + indice * 5;
        const quint64 inizio = blocco + quint64(voce[0]) * 16;
        const quint64 spazio = quint64(voce[1]) * 16;
        if (voce[0] == 0 || lunghezza > spazio || lunghezza + 16 <= spazio || inizio + lunghezza > dim)
            return std::nullopt;
        return dati_.mid(qsizetype(inizio), qsizetype(lunghezza));
    }

private:
    QByteArray dati_;
};

QString percorsoMemo(const QString &percorso)
{
    const QFileInfo fi(percorso);
    const QString base = fi.completeBaseName();
    const bool minuscolo = fi.suffix() == fi.suffix().toLower() && !fi.suffix().isEmpty();
    return fi.path() + QLatin1Char('/') + trovaNome(fi.path(), base + (minuscolo ? ".mb" : ".MB"));
}

QString percorsoIndice(const QString &percorso)
{
    const QFileInfo fi(percorso);
    const bool minuscolo = fi.suffix() == fi.suffix().toLower() && !fi.suffix().isEmpty();
    return fi.path() + QLatin1Char('/') + trovaNome(fi.path(), fi.completeBaseName() + (minuscolo ? ".px" : ".PX"));
}

int confronta(const QVariant &a, const QVariant &b)
{
    const bool na = a.isNull() || !a.isValid(), nb = b.isNull() || !b.isValid();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        // no copies: this runs for every pair a sort or a search compares
        const auto &sa = *static_cast<const QString *>(a.constData());
        const auto &sb = *static_cast<const QString *>(b.constData());
        const int c = sa.compare(sb, Qt::CaseInsensitive);
        return c != 0 ? c : sa.compare(sb);
    }
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        const QString sa = a.toString(), sb = b.toString();
        const int c = sa.compare(sb, Qt::CaseInsensitive);
        return c != 0 ? c : sa.compare(sb);
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    return 0;
}

// Rows in the order of their first `chiavi` fields.
void ordinaPerChiave(std::vector<std::vector<QVariant>> &righe, int chiavi)
{
    if (chiavi <= 0)
        return;
    const auto prima = [chiavi](const auto &x, const auto &y) {
        for (int i = 0; i < chiavi; ++i)
            if (const int c = confronta(x[size_t(i)], y[size_t(i)]); c != 0)
                return c < 0;
        return false;
    };
    // the tables this program writes are already in order
    if (!std::is_sorted(righe.begin(), righe.end(), prima))
        std::stable_sort(righe.begin(), righe.end(), prima);
}

// The records of a table file in its order: the data blocks along their chain
// from the first, each holding the records its header counts. pxlib finds
// each record by walking its block list from the start, which on a large
// table costs more than everything else read.
class PosizioniRecord {
public:
    PosizioniRecord(const pxhead_t *h, const QByteArray &file)
        : file_(file), dimRec_(h->px_recordsize), dimTesta_(h->px_headersize),
          dimBlocco_(qint64(h->px_maxtablesize) * 0x400), restanti_(qint64(h->px_fileblocks)),
          prossimo_(h->px_firstblock)
    {
    }
    // The next record's bytes, or nullptr where the chain or the file ends.
    const char *Prossimo()
    {
        while (inBlocco_ >= nelBlocco_) {
            if (prossimo_ == 0 || restanti_-- <= 0 || dimRec_ <= 0)
                return nullptr;
            inizio_ = dimTesta_ + (qint64(prossimo_) - 1) * dimBlocco_;
            if (inizio_ < dimTesta_ || inizio_ + 6 > file_.size())
                return nullptr;
            const auto *t = reinterpret_cast<const uchar *>(file_.constData() + inizio_);
            prossimo_ = le16(t);
            // the offset of the block's last record; negative when it has none
            nelBlocco_ = std::max(0, int(qint16(le16(t + 4))) / dimRec_ + 1);
            inBlocco_ = 0;
        }
        const qint64 posizione = inizio_ + 6 + qint64(inBlocco_++) * dimRec_;
        if (posizione + dimRec_ > std::min<qint64>(file_.size(), inizio_ + dimBlocco_))
            return nullptr;
        return file_.constData() + posizione;
    }

private:
    const QByteArray &file_;
    const int dimRec_;
    const qint64 dimTesta_, dimBlocco_;
    qint64 restanti_;
    unsigned prossimo_;
    qint64 inizio_ = 0;
    int nelBlocco_ = 0, inBlocco_ = 0;
};

// -- replacing the three files as one ---------------------------------------------
//
// A write makes the new files beside the old ones (<file>.nuova) and a second
// name of each old file (<file>.vecchia), then writes the journal
// <table>.DB.scrittura naming the files it replaces, renames the new files
// over the old ones and removes the journal: that removal is the moment the
// write happens. Until then the journal undoes it: whoever takes the table's
// lock next (the writer itself when a rename fails) puts the old files back,
// so that the three files are all old or all new whatever dies when.

QString nuova(const QString &f) { return f + QStringLiteral(".nuova"); }
QString vecchia(const QString &f) { return f + QStringLiteral(".vecchia"); }
QByteArray nf(const QString &f) { return QFile::encodeName(f); }
bool esiste(const QString &f)
{
    struct stat st {};
    return ::lstat(nf(f).constData(), &st) == 0;
}
void rimuovi(const QString &f)
{
    if (esiste(f))
        ::unlink(nf(f).constData());
}

void sincronizza(const QString &f, bool cartella = false)
{
    const int fd = ::open(nf(f).constData(), (cartella ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The three files of a table, as the write names them.
QStringList fileTabella(const QString &percorso)
{
    return {percorso, percorsoIndice(percorso), percorsoMemo(percorso)};
}

// The journal's lines: "<file name>\t<1 when it existed before>".
void ripristinaScritturaInterrotta(const QString &percorso)
{
    const QString cartella = QFileInfo(percorso).path() + QLatin1Char('/');
    const QString giornale = percorsoGiornale(percorso);
    QFile g(giornale);
    if (g.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> righe = g.readAll().split('\n');
        g.close();
        for (const QByteArray &r : righe) {
            const QList<QByteArray> parti = r.split('\t');
            if (parti.size() != 2 || parti[0].isEmpty() || parti[0].contains('/'))
                continue;
            const QString f = cartella + QFile::decodeName(parti[0]);
            if (esiste(vecchia(f))) {
                if (::rename(nf(vecchia(f)).constData(), nf(f).constData()) != 0)
                    return; // the journal stays: the next one tries again
            } else if (parti[1] == "0") {
                rimuovi(f);
            }
            rimuovi(nuova(f));
        }
        sincronizza(cartella, true);
        rimuovi(giornale);
    }
    // what a writer left before its journal, or after removing it
    for (const QString &f : fileTabella(percorso)) {
        rimuovi(nuova(f));
        rimuovi(vecchia(f));
    }
    rimuovi(nuova(giornale));
}

// The new file keeps the owner, group and mode of the file it replaces (of
// the table's file for a file new to the table), as far as this user may.
void comeIlVecchio(const QString &nuovo, const QString &vecchio, const QString &tabella)
{
    struct stat st {};
    if (::stat(nf(vecchio).constData(), &st) != 0 && ::stat(nf(tabella).constData(), &st) != 0)
        return;
    if (::chown(nf(nuovo).constData(), st.st_uid, st.st_gid) != 0 &&
        ::chown(nf(nuovo).constData(), uid_t(-1), st.st_gid) != 0) {
        // another user's file, of a group this user is not in: this user's then
    }
    ::chmod(nf(nuovo).constData(), st.st_mode & 07777);
}

} // namespace

QString PercorsoParadox(const QString &cartella, const QString &relativa, const QString &file)
{
    QString tutto = cartella;
    for (const QString &parte : {relativa, file}) {
        if (parte.isEmpty())
            continue;
        if (!tutto.isEmpty() && !tutto.endsWith(QLatin1Char('\\')) && !tutto.endsWith(QLatin1Char('/')))
            tutto += QLatin1Char('/');
        tutto += parte;
    }
    tutto.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool assoluto = tutto.startsWith(QLatin1Char('/'));
    QString esito = assoluto ? QStringLiteral("") : QStringLiteral(".");
    for (const QString &nome : tutto.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        esito += QLatin1Char('/') + trovaNome(esito.isEmpty() ? QStringLiteral("/") : esito, nome);
    return assoluto ? esito : esito.mid(2);
}

QString TestoParadox(const QVariant &valore, TipoCampoParadox tipo)
{
    if (valore.isNull() || !valore.isValid())
        return {};
    auto decimale = [](QString t) { return t.replace(QLatin1Char('.'), QLatin1Char(',')); };
    switch (tipo) {
    case TipoCampoParadox::Numero:
    case TipoCampoParadox::Valuta: {
        // the shortest text that gives the value back, never in exponent form;
        // the decimals are sought in a stack buffer (both conversions exact,
        // as Qt's), the text made once: a migration formats millions of them;
        // a NUMERIC's amount with the digits it holds
        if (valore.metaType() == QMetaType::fromType<Importo>())
            return decimale(valore.value<Importo>().NumeroSQL());
        const double d = valore.toDouble();
        char buf[400];
        QString t;
        for (int k = 0; k <= 15 && t.isEmpty(); ++k) {
            const auto scritto = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, k);
            double letto = 0;
            if (scritto.ec == std::errc() && std::from_chars(buf, scritto.ptr, letto).ec == std::errc() && letto == d)
                t = QString::fromLatin1(buf, scritto.ptr - buf);
        }
        if (t.isEmpty())
            t = QString::number(d, 'f', 15);
        if (t.startsWith(QLatin1String("-")) && t.toDouble() == 0)
            t = t.mid(1);
        return decimale(t);
    }
    case TipoCampoParadox::BCD: return decimale(valore.toString());
    case TipoCampoParadox::Data: return valore.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case TipoCampoParadox::Ora: return valore.toTime().toString(QStringLiteral("HH:mm:ss"));
    case TipoCampoParadox::DataOra: return valore.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case TipoCampoParadox::Logico: return valore.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case TipoCampoParadox::Breve:
    case TipoCampoParadox::Lungo:
    case TipoCampoParadox::AutoIncremento: return QString::number(valore.toLongLong());
    default: return valore.toString();
    }
}

// ---------------------------------------------------------------------------

struct TabellaParadox::Dati {
    QString percorso;
    bool aperta = false;
    Apertura apertura = Apertura::Condivisa;
    std::unique_ptr<Blocco> blocco;
    Timbro letto;
    Timbro lettoMemo; // of the memo file of a table with memos, which a second open must find unchanged too
    // the rows decoded from the file, not those this table wrote (whose text
    // the file may hold cut, or with '?' for what its code page lacks)
    bool comeSulDisco = false;

    std::vector<CampoParadox> campi;
    int chiavi = 0;
    int codepage = 1252;
    // per field, the bytes of the file its code page leaves undefined (read as U+FFFD)
    std::vector<qint64> nonDecodificati;
    int dimensioneRecord = 0;
    std::vector<std::vector<QVariant>> righe; // in primary-key order
    bool soloStruttura = false;               // the fields read, not the rows
    // an opening of only some rows (ApriScelte): read-only
    QStringList campiScelta;
    TabellaParadox::SceltaRighe scelta;

    QString indice;
    std::vector<int> campiIndice; // empty: the primary key
    std::vector<int> ordine;      // rows in the current order
    int da = 0, a = 0;            // range over ordine: [da, a)
    bool conIntervallo = false;
    QVariantList inizioIntervallo, fineIntervallo;
    int pos = -1; // position in the range

    enum class Stato { Nessuno, Modifica, Nuovo } stato = Stato::Nessuno;
    std::vector<QVariant> buffer;
    std::vector<QVariant> chiaveOriginale;

    // the write session under way, and the rows and stamp it started from
    SessioneScrittura *sessione = nullptr;
    std::vector<std::vector<QVariant>> righeSessione;
    Timbro lettoSessione, lettoMemoSessione;
    bool comeSulDiscoSessione = false;
    bool cambiataSessione = false;

    QString tabella() const { return nomeTabella(percorso); }

    std::vector<QVariant> chiave(const std::vector<QVariant> &r) const
    {
        return std::vector<QVariant>(r.begin(), r.begin() + chiavi);
    }
    static int confrontaChiave(const std::vector<QVariant> &r, const std::vector<QVariant> &k)
    {
        for (size_t i = 0; i < k.size(); ++i)
            if (const int c = confronta(r[i], k[i]); c != 0)
                return c;
        return 0;
    }
    int trovaChiave(const std::vector<QVariant> &k) const
    {
        auto it = std::lower_bound(righe.begin(), righe.end(), k,
                                   [](const auto &r, const auto &kk) { return confrontaChiave(r, kk) < 0; });
        if (it != righe.end() && confrontaChiave(*it, k) == 0)
            return int(it - righe.begin());
        return -1;
    }

    // The tables open in this thread, so that a table opened again while
    // another one holds it as it is on the disk takes that one's rows instead
    // of decoding the file once more: the query window, its level and its SQL
    // each open the same answer.
    static std::vector<Dati *> &aperte()
    {
        thread_local std::vector<Dati *> tutte;
        return tutte;
    }
    static bool conMemo(const std::vector<CampoParadox> &campi)
    {
        return std::any_of(campi.begin(), campi.end(), [](const CampoParadox &c) {
            return c.tipo == TipoCampoParadox::Memo || c.tipo == TipoCampoParadox::Blob;
        });
    }
    static const Dati *gemello(const QString &percorso, const Timbro &t, const Dati *questo = nullptr)
    {
        if (t.dimensione < 0)
            return nullptr;
        const QString nome = QFileInfo(percorso).fileName();
        std::optional<Timbro> memo; // looked up only for a table with memos: finding its name may list the folder
        for (const Dati *altro : aperte()) {
            if (altro == questo || !altro->aperta || !altro->comeSulDisco || altro->sessione || altro->soloStruttura ||
                altro->scelta || !(altro->letto == t) || QFileInfo(altro->percorso).fileName() != nome)
                continue;
            if (conMemo(altro->campi)) {
                if (!memo)
                    memo = timbro(percorsoMemo(percorso));
                if (!(altro->lettoMemo == *memo))
                    continue;
            }
            return altro;
        }
        return nullptr;
    }

    void leggi();
    void leggiFile();
    void prendiDalGemello(const Dati &altro, const Timbro &prima);
    QVariant valoreDalFile(pxdoc_t *doc, const pxfield_t *f, char *p, const Conversione &inUtf8,
                           std::optional<FileMemo> &memo) const;
    void scrivi() { scrivi(righe); }
    void scrivi(const std::vector<std::vector<QVariant>> &tutte); // rows other than those held
    // The steps of a write; `fallito` cleans up and throws.
    using Fallimento = std::function<void(const QString &)>;
    using PartiScrittura = std::vector<std::pair<QString, bool>>; // each file replaced, and whether it was there
    void scriviFileDati(FileInMemoria &fileDb, const std::vector<std::vector<QVariant>> &tutte, const QString &tempMb,
                        const Fallimento &fallito) const;
    void scriviRecord(const DocPx &px, char *p, const std::vector<QVariant> &riga, const Conversione &daUtf8,
                      QByteArray &testo, const Fallimento &fallito) const;
    void scriviIndicePrimario(FileInMemoria &fileDb, const QString &tempPx, const Fallimento &fallito) const;
    void sostituisciFile(const PartiScrittura &parti, const Fallimento &fallito) const;
    void verificaLunghezze(std::vector<QVariant> &riga) const;
    void ordina();
    void applicaIntervallo();
    int rigaCorrente() const { return pos >= 0 && pos < a - da ? ordine[size_t(da + pos)] : -1; }
    void posizionaSuRiga(int riga)
    {
        for (int i = da; i < a; ++i)
            if (ordine[size_t(i)] == riga) {
                pos = i - da;
                return;
            }
        pos = a > da ? 0 : -1;
    }
    int confrontaPrefisso(int riga, const QVariantList &valori) const
    {
        const auto &r = righe[size_t(riga)];
        for (int i = 0; i < valori.size(); ++i) {
            const int campo = campiIndice.empty() ? i : campiIndice[size_t(i)];
            if (const int c = confronta(r[size_t(campo)], valori[i]); c != 0)
                return c;
        }
        return 0;
    }
    int campiOrdine() const { return campiIndice.empty() ? chiavi : int(campiIndice.size()); }
    void prendiBlocco(bool esclusivo)
    {
        if (apertura == Apertura::Esclusiva || sessione)
            return; // held since the open, or for the session
        blocco->Prendi(esclusivo, tabella());
    }
    void richiediScrivibile() const
    {
        if (scelta)
            throw ParadoxError("La tabella " + tabella() + " è aperta in sola lettura");
    }
    void lasciaBlocco()
    {
        if (apertura == Apertura::Esclusiva || sessione)
            return;
        blocco->Rilascia();
    }
    std::vector<QVariant> chiaveCorrente() const
    {
        const int riga = rigaCorrente();
        return riga >= 0 && size_t(riga) < righe.size() ? chiave(righe[size_t(riga)]) : std::vector<QVariant>{};
    }
    void aggiornaSeCambiata()
    {
        // a session's rows are the table's until it ends
        if (!sessione && !(timbro(percorso) == letto))
            leggi();
    }
};

void TabellaParadox::Dati::leggi()
{
    if (!QFileInfo::exists(percorso))
        throw ParadoxError("Tabella " + tabella() + " non trovata: " + percorso);
    try {
        leggiFile();
    } catch (const std::bad_alloc &) {
        throw ParadoxError("Memoria insufficiente per leggere la tabella " + tabella());
    }
}

void TabellaParadox::Dati::prendiDalGemello(const Dati &altro, const Timbro &prima)
{
    campi = altro.campi;
    chiavi = altro.chiavi;
    codepage = altro.codepage;
    nonDecodificati = altro.nonDecodificati;
    dimensioneRecord = altro.dimensioneRecord;
    lettoMemo = altro.lettoMemo;
    if (!soloStruttura)
        righe = altro.righe;
    letto = prima;
    comeSulDisco = true;
    ordina();
}

// A field's value from its bytes in the record, not all zero (a blank value).
QVariant TabellaParadox::Dati::valoreDalFile(pxdoc_t *doc, const pxfield_t *f, char *p, const Conversione &inUtf8,
                                             std::optional<FileMemo> &memo) const
{
    const int len = f->px_flen;
    switch (f->px_ftype) {
    case pxfAlpha: {
        const int l = int(strnlen(p, size_t(len)));
        if (l > 0)
            return inUtf8.Testo(p, l);
        break;
    }
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: {
        const auto *u = reinterpret_cast<const uchar *>(p);
        const quint32 posizione = le32(u + len - 10), lunghezza = le32(u + len - 6);
        QByteArray testo;
        if (lunghezza == 0)
            break;
        if (lunghezza <= quint32(len - 10) || posizione == 0) {
            testo = QByteArray(p, int(std::min<quint32>(lunghezza, quint32(len - 10))));
        } else {
            if (!memo)
                memo.emplace(percorsoMemo(percorso));
            const auto letto = memo->Leggi(posizione, lunghezza);
            if (!letto)
                throw ParadoxError("Il file dei memo della tabella " + tabella() + " è danneggiato o mancante");
            testo = *letto;
        }
        const int fine = testo.indexOf('\0');
        return inUtf8.Testo(testo.constData(), fine >= 0 ? fine : testo.size());
    }
    case pxfShort: {
        short s;
        if (PX_get_data_short(doc, p, len, &s) > 0)
            return int(s);
        break;
    }
    case pxfLong:
    case pxfAutoInc: {
        long l;
        if (PX_get_data_long(doc, p, len, &l) > 0)
            return qlonglong(l);
        break;
    }
    case pxfDate: {
        long l;
        if (PX_get_data_long(doc, p, len, &l) > 0)
            return QDate::fromJulianDay(l + kGiornoZero);
        break;
    }
    case pxfTime: {
        long l;
        if (PX_get_data_long(doc, p, len, &l) > 0)
            return QTime::fromMSecsSinceStartOfDay(int(l));
        break;
    }
    case pxfLogical: {
        char b;
        if (PX_get_data_byte(doc, p, len, &b) > 0)
            return b != 0;
        break;
    }
    case pxfNumber:
    case pxfCurrency: {
        double d;
        if (PX_get_data_double(doc, p, len, &d) > 0)
            return d;
        break;
    }
    case pxfTimestamp: {
        double d;
        if (PX_get_data_double(doc, p, len, &d) > 0) {
            const qint64 ms = qint64(d);
            return QDateTime(QDate::fromJulianDay(ms / kMsGiorno + kGiornoZero),
                             QTime::fromMSecsSinceStartOfDay(int(ms % kMsGiorno)));
        }
        break;
    }
    case pxfBCD: {
        char *s = nullptr;
        if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char *>(p), f->px_fdc, &s) > 0 && s) {
            const QString testo = QString::fromLatin1(s);
            doc->free(doc, s);
            return testo;
        }
        break;
    }
    default:
        if (std::any_of(p, p + len, [](char c) { return c != 0; }))
            return QByteArray(p, len);
        break;
    }
    return {};
}

void TabellaParadox::Dati::leggiFile()
{
    const Timbro prima = timbro(percorso);
    if (const Dati *altro = scelta ? nullptr : gemello(percorso, prima, this)) {
        prendiDalGemello(*altro, prima);
        return;
    }
    verificaTabella(percorso, tabella());
    DocPx px;
    if (!px.doc)
        throw ParadoxError("Memoria insufficiente per la tabella " + tabella());
    // read-only: pxlib's own opening asks to write, which a user who may only read the table cannot.
    // The file is read whole and handed over from memory: pxlib seeks before every record, and
    // on a file each seek is a system call.
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        throw ParadoxError("Impossibile leggere la tabella " + tabella() + ": " + percorso);
    px.contenuto = file.readAll();
    file.close();
    if (!px.contenuto.isEmpty())
        px.letto = fmemopen(px.contenuto.data(), size_t(px.contenuto.size()), "rb");
    if (!px.letto)
        throw ParadoxError("La tabella " + tabella() + " è danneggiata o non è una tabella Paradox: " + percorso);
    if (PX_open_fp(px.doc, px.letto) < 0)
        throw ParadoxError("La tabella " + tabella() + " è danneggiata o non è una tabella Paradox: " + percorso);
    pxhead_t *h = px.doc->px_head;
    std::vector<CampoParadox> nuoviCampi;
    const int n = PX_get_num_fields(px.doc);
    for (int i = 0; i < n; ++i) {
        const pxfield_t *f = PX_get_field(px.doc, i);
        CampoParadox c{QString::fromLatin1(f->px_fname), tipoDa(f->px_ftype), f->px_flen};
        nuoviCampi.push_back(c);
    }
    const int nuoveChiavi = h->px_primarykeyfields;
    const int cp = h->px_doscodepage > 0 ? h->px_doscodepage : 1252;
    if (!codepageNota(cp))
        qWarning().noquote() << "La tabella" << tabella() << "indica la code page" << cp
                             << "che non è conosciuta: i suoi testi sono letti come code page 1252";
    const Conversione inUtf8("UTF-8", nomeCodepage(cp).constData());
    const int dimRec = PX_get_recordsize(px.doc);
    std::optional<FileMemo> memo;
    lettoMemo = conMemo(nuoviCampi) ? timbro(percorsoMemo(percorso)) : Timbro{};

    if (soloStruttura) {
        campi = std::move(nuoviCampi);
        chiavi = nuoveChiavi;
        codepage = cp;
        dimensioneRecord = dimRec;
        letto = prima;
        return;
    }
    std::vector<std::vector<QVariant>> nuove;
    const int numero = PX_get_num_records(px.doc);
    if (!scelta)
        nuove.reserve(size_t(std::max(numero, 0)));
    // a blank value is all zero bytes (pxlib reads a blank long as its lowest value)
    std::vector<qint64> nuoviNonDecodificati(size_t(n), 0);
    const auto valore = [&](int i, char *p) {
        const pxfield_t *f = PX_get_field(px.doc, i);
        if (std::all_of(p, p + f->px_flen, [](char c) { return c == 0; }))
            return QVariant();
        const qint64 prima = inUtf8.Sostituiti();
        QVariant v = valoreDalFile(px.doc, f, p, inUtf8, memo);
        nuoviNonDecodificati[size_t(i)] += inUtf8.Sostituiti() - prima;
        return v;
    };
    // the fields a choice of rows looks at, and where each lies in the record
    std::vector<int> inizio(size_t(n) + 1, 0), daScegliere;
    for (int i = 0; i < n; ++i)
        inizio[size_t(i) + 1] = inizio[size_t(i)] + PX_get_field(px.doc, i)->px_flen;
    for (const QString &nome : campiScelta) {
        const auto c = std::find_if(nuoviCampi.begin(), nuoviCampi.end(), [&](const CampoParadox &campo) {
            return campo.nome.compare(nome, Qt::CaseInsensitive) == 0;
        });
        daScegliere.push_back(c == nuoviCampi.end() ? -1 : int(c - nuoviCampi.begin()));
    }
    std::vector<QVariant> scelti(daScegliere.size());
    QByteArray record(dimRec, '\0');
    PosizioniRecord posizioni(h, px.contenuto);
    for (int r = 0; r < numero; ++r) {
        const char *dati = h->px_encryption == 0 ? posizioni.Prossimo() : nullptr;
        if (dati)
            std::memcpy(record.data(), dati, size_t(dimRec));
        else if (h->px_encryption == 0 || PX_get_record(px.doc, r, record.data()) == nullptr)
            throw ParadoxError("La tabella " + tabella() + " è danneggiata: record " + QString::number(r + 1) +
                               " illeggibile");
        if (scelta) {
            for (size_t k = 0; k < daScegliere.size(); ++k)
                scelti[k] = daScegliere[k] < 0 ? QVariant()
                                               : valore(daScegliere[k], record.data() + inizio[size_t(daScegliere[k])]);
            if (!scelta(scelti))
                continue;
        }
        auto riga = std::vector<QVariant>(size_t(n));
        for (int i = 0; i < n; ++i)
            riga[size_t(i)] = valore(i, record.data() + inizio[size_t(i)]);
        nuove.push_back(std::move(riga));
    }

    campi = std::move(nuoviCampi);
    chiavi = nuoveChiavi;
    codepage = cp;
    nonDecodificati = std::move(nuoviNonDecodificati);
    dimensioneRecord = dimRec;
    righe = std::move(nuove);
    letto = prima;
    // only some rows: never lent to another opening as the table
    comeSulDisco = !scelta;
    // pxlib keeps no order: a table it wrote may not lie in key order
    ordinaPerChiave(righe, chiavi);
    ordina();
}

// A code longer than its key field is refused by name, as the database
// layer refuses a text longer than its column: cut, it would become another
// row's code, while the look-up and the duplicate check saw it whole. Blanks
// beyond the field are dropped. Any other text is cut to its field, as a
// string field of that size keeps it, here rather than only in the file, so
// that the row held is the row written.
void TabellaParadox::Dati::verificaLunghezze(std::vector<QVariant> &riga) const
{
    std::optional<Conversione> daUtf8, inUtf8;
    for (size_t i = 0; i < campi.size() && i < riga.size(); ++i) {
        const CampoParadox &c = campi[i];
        if (c.tipo != TipoCampoParadox::Alfa || riga[i].isNull() || !riga[i].isValid())
            continue;
        const QString testo = riga[i].toString();
        if (testo.size() <= c.lunghezza)
            continue; // a character of the code page is never more than one byte
        if (!daUtf8) {
            daUtf8.emplace(nomeCodepage(codepage).constData(), "UTF-8");
            inUtf8.emplace("UTF-8", nomeCodepage(codepage).constData());
        }
        QByteArray b = (*daUtf8)(testo.toUtf8());
        while (b.size() > c.lunghezza && b.endsWith(' '))
            b.chop(1);
        if (b.size() > c.lunghezza && int(i) < chiavi)
            throw ParadoxError(QStringLiteral("Il testo del campo %1 della tabella %2 è troppo lungo: %3 caratteri, al "
                                              "massimo %4.")
                                   .arg(c.nome, tabella())
                                   .arg(b.size())
                                   .arg(c.lunghezza));
        if (b.size() > c.lunghezza)
            b.truncate(c.lunghezza);
        riga[i] = QString::fromUtf8((*inUtf8)(b));
    }
}

void TabellaParadox::Dati::ordina()
{
    ordine.resize(righe.size());
    for (size_t i = 0; i < righe.size(); ++i)
        ordine[i] = int(i);
    if (!campiIndice.empty())
        std::stable_sort(ordine.begin(), ordine.end(), [this](int x, int y) {
            for (int c : campiIndice)
                if (const int r = confronta(righe[size_t(x)][size_t(c)], righe[size_t(y)][size_t(c)]); r != 0)
                    return r < 0;
            return false;
        });
    applicaIntervallo();
}

void TabellaParadox::Dati::applicaIntervallo()
{
    da = 0;
    a = int(ordine.size());
    if (conIntervallo) {
        da = int(std::partition_point(ordine.begin(), ordine.end(),
                                      [this](int r) { return confrontaPrefisso(r, inizioIntervallo) < 0; }) -
                 ordine.begin());
        a = int(std::partition_point(ordine.begin(), ordine.end(),
                                     [this](int r) { return confrontaPrefisso(r, fineIntervallo) <= 0; }) -
                ordine.begin());
        if (a < da)
            a = da;
    }
    pos = a > da ? 0 : -1;
}

void TabellaParadox::Dati::scrivi(const std::vector<std::vector<QVariant>> &tutte)
{
    const QString fileMb = percorsoMemo(percorso), filePx = percorsoIndice(percorso);
    const QString tempDb = nuova(percorso), tempPx = nuova(filePx), tempMb = nuova(fileMb);
    const bool memo = conMemo(campi);
    // the files this write replaces, and whether each was there
    PartiScrittura parti;
    if (memo)
        parti.emplace_back(fileMb, esiste(fileMb));
    if (chiavi > 0)
        parti.emplace_back(filePx, esiste(filePx));
    parti.emplace_back(percorso, esiste(percorso));
    auto pulisci = [&] {
        for (const auto &p : parti) {
            rimuovi(nuova(p.first));
            rimuovi(vecchia(p.first));
        }
        rimuovi(nuova(percorsoGiornale(percorso)));
    };
    pulisci(); // what a writer that died before its journal left
    auto fallito = [&](const QString &perche) {
        pulisci();
        throw ParadoxError("Errore durante la scrittura della tabella " + tabella() + ": " + perche);
    };
    FileInMemoria fileDb;
    scriviFileDati(fileDb, tutte, tempMb, fallito);
    if (!fileDb.Salva(tempDb))
        fallito("impossibile scrivere " + tempDb);
    if (chiavi > 0)
        scriviIndicePrimario(fileDb, tempPx, fallito);
    sostituisciFile(parti, fallito);
    letto = timbro(percorso);
    lettoMemo = memo ? timbro(fileMb) : Timbro{};
    comeSulDisco = false;
}

// The data file, in memory, and the memo file beside it.
void TabellaParadox::Dati::scriviFileDati(FileInMemoria &fileDb, const std::vector<std::vector<QVariant>> &tutte,
                                          const QString &tempMb, const Fallimento &fallito) const
{
    const QFileInfo fi(percorso);
    const bool memo = conMemo(campi);
    DocPx px;
    // pxlib takes the fields over and frees them with the document
    auto *campiPx = static_cast<pxfield_t *>(px.doc->malloc(px.doc, sizeof(pxfield_t) * campi.size(), "campi"));
    for (size_t i = 0; i < campi.size(); ++i) {
        campiPx[i].px_fname = PX_strdup(px.doc, campi[i].nome.toLatin1().constData());
        campiPx[i].px_ftype = tipoPx(campi[i].tipo);
        campiPx[i].px_flen = lunghezzaPx(campi[i]);
        campiPx[i].px_fdc = 0;
    }
    if (!fileDb.Fp() || PX_create_fp(px.doc, campiPx, int(campi.size()), fileDb.Fp(),
                                     chiavi > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0)
        fallito(px.errori.ultimo);
    fileDb.Aggancia(px.doc);
    PX_set_parameter(px.doc, "tablename", fi.completeBaseName().toLatin1().constData());
    PX_set_value(px.doc, "numprimkeys", float(chiavi));
    PX_set_value(px.doc, "codepage", float(codepage));
    if (memo && PX_set_blob_file(px.doc, QFile::encodeName(tempMb).constData()) < 0)
        fallito(px.errori.ultimo);
    // The records go straight into full data blocks chained in file order, as
    // pxlib's own inserts lay them out, and the header is written once at the
    // end: an insert through pxlib searches its block list for a free slot and
    // rewrites the header, which on a large table costs more than the data.
    pxhead_t *h = px.doc->px_head;
    const int dimRec = h->px_recordsize;
    const qint64 dimBlocco = qint64(h->px_maxtablesize) * 0x400;
    const qint64 perBlocco = dimRec > 0 ? (dimBlocco - 6) / dimRec : 0;
    if (perBlocco <= 0)
        fallito("record troppo lungo per un blocco di dati");
    const qint64 blocchi = (qint64(tutte.size()) + perBlocco - 1) / perBlocco;
    if (blocchi > 0xFFFF)
        fallito("troppe righe per una tabella Paradox");
    QByteArray dati(blocchi * dimBlocco, '\0');
    const Conversione daUtf8(nomeCodepage(codepage).constData(), "UTF-8");
    QByteArray testo;
    for (size_t r = 0; r < tutte.size(); ++r) {
        char *p = dati.data() + qint64(r) / perBlocco * dimBlocco + 6 + qint64(r) % perBlocco * dimRec;
        scriviRecord(px, p, tutte[r], daUtf8, testo, fallito);
    }
    for (qint64 b = 0; b < blocchi; ++b) {
        // block header: the next block, the previous one, the offset of the last record
        auto *t = reinterpret_cast<uchar *>(dati.data() + b * dimBlocco);
        const qint64 numero = std::min<qint64>(perBlocco, qint64(tutte.size()) - b * perBlocco);
        const quint16 valori[3] = {quint16(b + 1 < blocchi ? b + 2 : 0), quint16(b), quint16((numero - 1) * dimRec)};
        for (ptrdiff_t k = 0; k < 3; ++k) {
            t[2 * k] = uchar(valori[k] & 0xFF);
            t[2 * k + 1] = uchar(valori[k] >> 8);
        }
    }
    if (blocchi > 0 &&
        (px.doc->seek(px.doc, px.doc->px_stream, h->px_headersize, SEEK_SET) < 0 ||
         px.doc->write(px.doc, px.doc->px_stream, size_t(dati.size()), dati.data()) != size_t(dati.size())))
        fallito("impossibile scrivere i dati");
    h->px_numrecords = int(tutte.size());
    h->px_fileblocks = unsigned(blocchi);
    h->px_firstblock = blocchi > 0 ? 1 : 0;
    h->px_lastblock = unsigned(blocchi);
    // the header, once, with the counts above
    if (PX_set_parameter(px.doc, "tablename", fi.completeBaseName().toLatin1().constData()) < 0)
        fallito(px.errori.ultimo);
}

// One row into its zeroed place in a data block; `testo` is a buffer kept between rows.
void TabellaParadox::Dati::scriviRecord(const DocPx &px, char *p, const std::vector<QVariant> &riga,
                                        const Conversione &daUtf8, QByteArray &testo, const Fallimento &fallito) const
{
    pxhead_t *h = px.doc->px_head;
    for (size_t i = 0; i < campi.size(); p += lunghezzaPx(campi[i]), ++i) {
        const CampoParadox &c = campi[i];
        const int len = lunghezzaPx(c);
        const QVariant &q = riga[i];
        const QString *stringa = testoDi(q);
        if (vuotoNelFile(q, stringa, c.tipo)) {
            if (c.tipo == TipoCampoParadox::AutoIncremento)
                PX_put_data_long(px.doc, p, 4, int(++h->px_autoinc)); // numbered as pxlib numbers it
            continue;
        }
        if (c.tipo == TipoCampoParadox::Alfa && stringa && stringa->size() <= len &&
            std::all_of(stringa->cbegin(), stringa->cend(), [](QChar x) { return x.unicode() < 0x80; })) {
            // plain ASCII that fits, the same bytes in every code page: straight into the zeroed record
            std::transform(stringa->cbegin(), stringa->cend(), p, [](QChar x) { return char(x.unicode()); });
            continue;
        }
        switch (c.tipo) {
        case TipoCampoParadox::Alfa:
        case TipoCampoParadox::Memo:
        case TipoCampoParadox::BCD: {
            testo = c.tipo == TipoCampoParadox::BCD ? q.toString().toLatin1() : daUtf8.Byte(q.toString());
            if (c.tipo == TipoCampoParadox::Alfa && testo.size() > c.lunghezza) {
                // blanks beyond the field are dropped; a code is refused, any other text cut
                while (testo.size() > c.lunghezza && testo.endsWith(' '))
                    testo.chop(1);
                if (testo.size() > c.lunghezza && int(i) < chiavi)
                    fallito("il testo del campo " + c.nome + " è troppo lungo");
                testo.truncate(c.lunghezza);
            }
            if (c.tipo == TipoCampoParadox::Alfa)
                PX_put_data_alpha(px.doc, p, len, testo.data());
            else if (c.tipo == TipoCampoParadox::BCD)
                PX_put_data_bcd(px.doc, p, len, testo.data());
            else if (PX_put_data_blob(px.doc, p, len, testo.data(), int(testo.size())) < 0)
                fallito(px.errori.ultimo);
            break;
        }
        case TipoCampoParadox::Blob: break; // pxlib stores no binary large object
        case TipoCampoParadox::Byte:
            testo = q.toByteArray();
            PX_put_data_bytes(px.doc, p, std::min(len, int(testo.size())), testo.data());
            break;
        case TipoCampoParadox::Data: PX_put_data_long(px.doc, p, 4, int(q.toDate().toJulianDay() - kGiornoZero)); break;
        case TipoCampoParadox::Ora: PX_put_data_long(px.doc, p, 4, q.toTime().msecsSinceStartOfDay()); break;
        case TipoCampoParadox::DataOra: {
            const QDateTime t = q.toDateTime();
            PX_put_data_double(
                px.doc, p, 8,
                double((t.date().toJulianDay() - kGiornoZero) * kMsGiorno + t.time().msecsSinceStartOfDay()));
            break;
        }
        case TipoCampoParadox::Logico: PX_put_data_byte(px.doc, p, 1, q.toBool() ? 1 : 0); break;
        case TipoCampoParadox::Breve: PX_put_data_short(px.doc, p, 2, short(q.toLongLong())); break;
        case TipoCampoParadox::Lungo:
        case TipoCampoParadox::AutoIncremento: PX_put_data_long(px.doc, p, 4, int(q.toLongLong())); break;
        case TipoCampoParadox::Numero:
        case TipoCampoParadox::Valuta: PX_put_data_double(px.doc, p, 8, q.toDouble()); break;
        }
    }
}

// The primary index of the data file just written, in memory, then saved.
void TabellaParadox::Dati::scriviIndicePrimario(FileInMemoria &fileDb, const QString &tempPx,
                                                const Fallimento &fallito) const
{
    FileInMemoria filePrimario;
    {
        DocPx db, indice;
        std::fseek(fileDb.Fp(), 0, SEEK_SET);
        const bool aperti = filePrimario.Fp() && PX_open_fp(db.doc, fileDb.Fp()) >= 0 &&
                            PX_create_fp(indice.doc, nullptr, 0, filePrimario.Fp(), pxfFileTypPrimIndex) >= 0;
        if (aperti) {
            fileDb.Aggancia(db.doc);
            filePrimario.Aggancia(indice.doc);
        }
        if (!aperti || PX_write_primary_index(db.doc, indice.doc) < 0)
            fallito(db.errori.ultimo.isEmpty() ? indice.errori.ultimo : db.errori.ultimo);
    }
    if (!filePrimario.Salva(tempPx))
        fallito("impossibile scrivere " + tempPx);
}

// The new files, written beside the old ones, take their place under the journal.
void TabellaParadox::Dati::sostituisciFile(const PartiScrittura &parti, const Fallimento &fallito) const
{
    const QString cartella = QFileInfo(percorso).path();
    // the new files are whole on the disk, with the old files' owner and mode
    const bool suDisco = !diLavoro(percorso);
    for (const auto &p : parti) {
        comeIlVecchio(nuova(p.first), p.first, percorso);
        if (suDisco)
            sincronizza(nuova(p.first));
    }
    // a second name of each old file, then the journal that undoes the write
    for (const auto &p : parti)
        if (p.second && ::link(nf(p.first).constData(), nf(vecchia(p.first)).constData()) != 0 &&
            !QFile::copy(p.first, vecchia(p.first)))
            fallito("impossibile conservare " + p.first);
    {
        QByteArray righeGiornale;
        for (const auto &p : parti)
            righeGiornale += nf(QFileInfo(p.first).fileName()) + '\t' + (p.second ? '1' : '0') + '\n';
        const QString giornale = percorsoGiornale(percorso);
        QFile g(nuova(giornale));
        if (!g.open(QIODevice::WriteOnly | QIODevice::Truncate) || g.write(righeGiornale) != righeGiornale.size() ||
            !g.flush())
            fallito("impossibile scrivere " + giornale);
        if (suDisco)
            ::fsync(g.handle());
        g.close();
        comeIlVecchio(nuova(giornale), percorso, percorso);
        if (::rename(nf(nuova(giornale)).constData(), nf(giornale).constData()) != 0)
            fallito("impossibile scrivere " + giornale);
        if (suDisco)
            sincronizza(cartella, true);
    }
    // the new files take the place of the old ones; a rename refused puts the old ones back
    for (const auto &p : parti)
        if (::rename(nf(nuova(p.first)).constData(), nf(p.first).constData()) != 0) {
            const int errore = errno;
            ripristinaScritturaInterrotta(percorso);
            throw ParadoxError("Errore durante la scrittura della tabella " + tabella() + ": impossibile sostituire " +
                               p.first + " (" + QString::fromLocal8Bit(std::strerror(errore)) + ")");
        }
    if (suDisco)
        sincronizza(cartella, true);
    ::unlink(nf(percorsoGiornale(percorso)).constData()); // written
    for (const auto &p : parti)
        rimuovi(vecchia(p.first));
}

// ---------------------------------------------------------------------------

TabellaParadox::TabellaParadox() : d(std::make_unique<Dati>()) { Dati::aperte().push_back(d.get()); }
TabellaParadox::~TabellaParadox()
{
    auto &aperte = Dati::aperte();
    aperte.erase(std::remove(aperte.begin(), aperte.end(), d.get()), aperte.end());
}

void TabellaParadox::Crea(const QString &percorso, const std::vector<CampoParadox> &campi, int chiavi, int codepage)
{
    Crea(percorso, campi, chiavi, {}, codepage);
}

void TabellaParadox::Crea(const QString &percorso, const std::vector<CampoParadox> &campi, int chiavi,
                          std::vector<std::vector<QVariant>> righe, int codepage)
{
    Dati nuova;
    nuova.percorso = percorso;
    nuova.campi = campi;
    nuova.chiavi = chiavi;
    nuova.codepage = codepage;
    for (auto &r : righe)
        r.resize(campi.size());
    nuova.righe = std::move(righe);
    ordinaPerChiave(nuova.righe, chiavi);
    Blocco blocco(percorso);
    blocco.Prendi(true, nomeTabella(percorso));
    nuova.scrivi();
}

void TabellaParadox::Crea(const QString &percorso, const std::vector<CampoParadox> &campi,
                          const std::vector<std::vector<QVariant>> &righe, int codepage)
{
    if (!std::all_of(righe.begin(), righe.end(), [&](const auto &r) { return r.size() == campi.size(); })) {
        Crea(percorso, campi, 0, std::vector<std::vector<QVariant>>(righe), codepage);
        return;
    }
    Dati nuova;
    nuova.percorso = percorso;
    nuova.campi = campi;
    nuova.codepage = codepage;
    Blocco blocco(percorso);
    blocco.Prendi(true, nomeTabella(percorso));
    nuova.scrivi(righe);
}

bool TabellaParadox::CreaEApri(const QString &percorso, const std::vector<CampoParadox> &campi,
                               const std::vector<std::vector<QVariant>> &righe, int codepage)
{
    std::vector<std::vector<QVariant>> comeLette;
    if (!comeRilette(campi, righe, comeLette)) {
        Crea(percorso, campi, righe, codepage);
        Apri(percorso);
        return false;
    }
    Chiudi();
    d->percorso = percorso;
    d->apertura = Apertura::Condivisa;
    d->indice.clear();
    d->campiIndice.clear();
    d->conIntervallo = false;
    d->campi = campi;
    d->chiavi = 0;
    d->codepage = codepage;
    d->dimensioneRecord = 0;
    for (const CampoParadox &c : campi)
        d->dimensioneRecord += lunghezzaPx(c);
    d->blocco = std::make_unique<Blocco>(percorso);
    try {
        d->blocco->Prendi(true, d->tabella());
        d->scrivi(righe); // the stamp of the file as written, taken under the lock
        d->blocco->Rilascia();
    } catch (...) {
        d->blocco.reset();
        throw;
    }
    d->righe = std::move(comeLette);
    d->comeSulDisco = true;
    d->ordina();
    d->aperta = true;
    return true;
}

void TabellaParadox::SetAttesaBlocco(int ms) { g_attesaBlocco = std::max(ms, 0); }

void TabellaParadox::SetCartellaDiLavoro(const QString &cartella)
{
    const QString c = cartellaAssoluta(cartella);
    const std::lock_guard<std::mutex> g(g_mutexLavoro);
    if (!g_cartelleLavoro.contains(c))
        g_cartelleLavoro << c;
}

bool TabellaParadox::Esiste(const QString &percorso) { return esiste(percorso); }

std::vector<CampoParadox> TabellaParadox::Struttura(const QString &percorso)
{
    TabellaParadox t;
    t.d->soloStruttura = true;
    t.Apri(percorso);
    return t.d->campi;
}

void TabellaParadox::LeggiRighe(
    const QString &percorso,
    const std::function<void(const std::vector<CampoParadox> &, const std::vector<std::vector<QVariant>> &)> &uso)
{
    if (const Dati *aperta = Dati::gemello(percorso, timbro(percorso))) {
        uso(aperta->campi, aperta->righe);
        return;
    }
    TabellaParadox t;
    t.Apri(percorso);
    uso(t.d->campi, t.d->righe);
}

namespace {
QByteArray improntaDi(const Timbro &t)
{
    if (t.dimensione < 0)
        return {};
    QByteArray b;
    QDataStream o(&b, QIODevice::WriteOnly);
    o << t.dimensione << t.modifica << t.inode;
    return b;
}
} // namespace

QByteArray TabellaParadox::Impronta(const QString &percorso) { return improntaDi(timbro(percorso)); }
QByteArray TabellaParadox::Impronta() const { return d->aperta ? improntaDi(d->letto) : QByteArray(); }

void TabellaParadox::Elimina(const QString &percorso)
{
    Blocco blocco(percorso);
    blocco.Prendi(true, nomeTabella(percorso));
    for (const QString &f : fileTabella(percorso))
        rimuovi(f);
}

bool TabellaParadox::ApriEsclusivaSeLibera(const QString &percorso)
{
    Chiudi();
    auto blocco = std::make_unique<Blocco>(percorso);
    try {
        blocco->Prendi(true, nomeTabella(percorso), 0);
    } catch (const ParadoxOccupata &) {
        // held by another workstation: the answer the caller asks for
        return false;
    }
    d->percorso = percorso;
    d->apertura = Apertura::Esclusiva;
    d->indice.clear();
    d->campiIndice.clear();
    d->conIntervallo = false;
    d->blocco = std::move(blocco);
    try {
        d->leggi();
    } catch (...) {
        d->blocco.reset();
        throw;
    }
    d->aperta = true;
    return true;
}

void TabellaParadox::Apri(const QString &percorso, Apertura apertura) { apri(percorso, apertura, {}, {}); }

void TabellaParadox::ApriScelte(const QString &percorso, const QStringList &campi, SceltaRighe tieni)
{
    if (!tieni)
        throw ParadoxError(QStringLiteral("Errore interno: scelta delle righe mancante"));
    apri(percorso, Apertura::Condivisa, campi, std::move(tieni));
}

void TabellaParadox::apri(const QString &percorso, Apertura apertura, const QStringList &campiScelta,
                          SceltaRighe scelta)
{
    Chiudi();
    d->campiScelta = campiScelta;
    d->scelta = std::move(scelta);
    d->percorso = percorso;
    d->apertura = apertura;
    d->indice.clear();
    d->campiIndice.clear();
    d->conIntervallo = false;
    d->blocco = std::make_unique<Blocco>(percorso);
    try {
        d->blocco->Prendi(apertura == Apertura::Esclusiva, d->tabella());
        d->leggi();
        d->lasciaBlocco();
    } catch (...) {
        d->blocco.reset();
        throw;
    }
    d->aperta = true;
}

void TabellaParadox::Verifica(const QString &percorso)
{
    const QString tabella = QFileInfo(percorso).fileName();
    if (!QFileInfo(percorso).isFile())
        throw ParadoxError("Tabella " + tabella + " non trovata: " + percorso);
    try {
        verificaTabella(percorso, tabella);
    } catch (const std::bad_alloc &) {
        throw ParadoxError("Memoria insufficiente per leggere la tabella " + tabella);
    }
}

void TabellaParadox::Chiudi()
{
    if (d->sessione) { // its changes go with the rows
        d->sessione->tabella_ = nullptr;
        d->sessione = nullptr;
        d->righeSessione = {};
    }
    d->aperta = false;
    d->stato = Dati::Stato::Nessuno;
    d->campiScelta.clear();
    d->scelta = nullptr;
    d->blocco.reset();
    d->righe.clear();
    d->ordine.clear();
    d->da = d->a = 0;
    d->pos = -1;
}

bool TabellaParadox::Aperta() const { return d->aperta; }
QString TabellaParadox::Percorso() const { return d->percorso; }
const std::vector<CampoParadox> &TabellaParadox::Campi() const { return d->campi; }
int TabellaParadox::NumeroChiavi() const { return d->chiavi; }
int TabellaParadox::Codepage() const { return d->codepage; }
bool TabellaParadox::CodepageConosciuta() const { return codepageNota(d->codepage); }

std::vector<std::pair<QString, qint64>> TabellaParadox::ByteNonDecodificati() const
{
    std::vector<std::pair<QString, qint64>> conti;
    for (size_t i = 0; i < d->nonDecodificati.size() && i < d->campi.size(); ++i)
        if (d->nonDecodificati[i] > 0)
            conti.emplace_back(d->campi[i].nome, d->nonDecodificati[i]);
    return conti;
}

int TabellaParadox::IndiceCampo(const QString &nome) const
{
    for (size_t i = 0; i < d->campi.size(); ++i)
        if (d->campi[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

static void richiediAperta(const TabellaParadox &t)
{
    if (!t.Aperta())
        throw ParadoxError(QStringLiteral("Tabella non aperta"));
}

void TabellaParadox::Aggiorna()
{
    richiediAperta(*this);
    const int riga = d->rigaCorrente();
    const auto chiave = riga >= 0 ? d->chiave(d->righe[size_t(riga)]) : std::vector<QVariant>{};
    d->prendiBlocco(false);
    try {
        d->aggiornaSeCambiata();
    } catch (...) {
        d->lasciaBlocco();
        throw;
    }
    d->lasciaBlocco();
    if (!chiave.empty())
        d->posizionaSuRiga(d->trovaChiave(chiave));
}

void TabellaParadox::SetIndice(const QString &nome, const QStringList &campi)
{
    richiediAperta(*this);
    std::vector<int> indici;
    for (const QString &c : campi) {
        const int i = IndiceCampo(c);
        if (i < 0)
            throw ParadoxError("Campo " + c + " inesistente nella tabella " + d->tabella());
        indici.push_back(i);
    }
    const int riga = d->rigaCorrente();
    d->indice = nome;
    d->campiIndice = nome.isEmpty() ? std::vector<int>{} : indici;
    d->conIntervallo = false;
    d->ordina();
    if (riga >= 0)
        d->posizionaSuRiga(riga);
}

QString TabellaParadox::Indice() const { return d->indice; }

QStringList TabellaParadox::CampiIndice() const
{
    QStringList c;
    for (int i : d->campiIndice)
        c << d->campi[size_t(i)].nome;
    return c;
}

bool TabellaParadox::FindKey(const QVariantList &valori)
{
    richiediAperta(*this);
    const QVariantList v = valori.mid(0, d->campiOrdine());
    const auto inizio = d->ordine.begin() + d->da, fine = d->ordine.begin() + d->a;
    auto it = std::partition_point(inizio, fine, [&](int r) { return d->confrontaPrefisso(r, v) < 0; });
    if (it == fine || d->confrontaPrefisso(*it, v) != 0)
        return false;
    d->pos = int(it - inizio);
    return true;
}

void TabellaParadox::FindNearest(const QVariantList &valori)
{
    richiediAperta(*this);
    const QVariantList v = valori.mid(0, d->campiOrdine());
    const auto inizio = d->ordine.begin() + d->da, fine = d->ordine.begin() + d->a;
    auto it = std::partition_point(inizio, fine, [&](int r) { return d->confrontaPrefisso(r, v) < 0; });
    if (inizio == fine)
        d->pos = -1;
    else
        d->pos = it == fine ? int(fine - inizio) - 1 : int(it - inizio);
}

void TabellaParadox::SetRange(const QVariantList &da, const QVariantList &a)
{
    richiediAperta(*this);
    d->inizioIntervallo = da.mid(0, d->campiOrdine());
    d->fineIntervallo = a.mid(0, d->campiOrdine());
    d->conIntervallo = true;
    d->applicaIntervallo();
}

void TabellaParadox::CancelRange()
{
    const int riga = d->rigaCorrente();
    d->conIntervallo = false;
    d->applicaIntervallo();
    if (riga >= 0)
        d->posizionaSuRiga(riga);
}

int TabellaParadox::RecordCount() const { return d->a - d->da; }
int TabellaParadox::RecNo() const { return d->pos; }

void TabellaParadox::MoveTo(int posizione)
{
    const int n = RecordCount();
    d->pos = n == 0 ? -1 : std::clamp(posizione, 0, n - 1);
}

void TabellaParadox::First() { MoveTo(0); }
void TabellaParadox::Last() { MoveTo(RecordCount() - 1); }

void TabellaParadox::Next()
{
    if (d->pos >= 0 && d->pos < RecordCount())
        ++d->pos; // one past the last row: Eof
}

void TabellaParadox::Prior()
{
    if (d->pos > 0)
        --d->pos;
    else if (RecordCount() > 0)
        d->pos = -2; // before the first row: Bof
}

bool TabellaParadox::Eof() const { return RecordCount() == 0 || d->pos >= RecordCount(); }
bool TabellaParadox::Bof() const { return RecordCount() == 0 || d->pos == -2; }

QVariant TabellaParadox::Valore(int campo) const
{
    if (campo < 0 || campo >= int(d->campi.size()))
        return {};
    if (d->stato != Dati::Stato::Nessuno)
        return d->buffer[size_t(campo)];
    const int riga = d->rigaCorrente();
    return riga >= 0 ? d->righe[size_t(riga)][size_t(campo)] : QVariant();
}

QVariant TabellaParadox::Valore(const QString &campo) const
{
    const int i = IndiceCampo(campo);
    if (i < 0)
        throw ParadoxError("Campo " + campo + " inesistente nella tabella " + d->tabella());
    return Valore(i);
}

QVariant TabellaParadox::ValoreRiga(int posizione, int campo) const
{
    if (posizione < 0 || posizione >= RecordCount() || campo < 0 || campo >= int(d->campi.size()))
        return {};
    return d->righe[size_t(d->ordine[size_t(d->da + posizione)])][size_t(campo)];
}

QString TabellaParadox::Testo(const QString &campo) const
{
    const QVariant v = Valore(campo);
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

QString TabellaParadox::TestoCampo(int campo) const
{
    if (campo < 0 || campo >= int(d->campi.size()))
        return {};
    return TestoParadox(Valore(campo), d->campi[size_t(campo)].tipo);
}

QString TabellaParadox::TestoRiga(int posizione, int campo) const
{
    if (campo < 0 || campo >= int(d->campi.size()))
        return {};
    return TestoParadox(ValoreRiga(posizione, campo), d->campi[size_t(campo)].tipo);
}

QStringList TabellaParadox::ValoriDuplicati(const QString &campo) const
{
    richiediAperta(*this);
    const int i = IndiceCampo(campo);
    if (i < 0)
        throw ParadoxError("Campo " + campo + " inesistente nella tabella " + d->tabella());
    std::vector<const QVariant *> valori;
    valori.reserve(d->righe.size());
    for (const auto &r : d->righe)
        valori.push_back(&r[size_t(i)]);
    std::stable_sort(valori.begin(), valori.end(),
                     [](const QVariant *a, const QVariant *b) { return confronta(*a, *b) < 0; });
    QStringList doppi;
    for (size_t a = 0; a < valori.size();) {
        size_t b = a + 1;
        while (b < valori.size() && confronta(*valori[a], *valori[b]) == 0)
            ++b;
        if (b - a > 1)
            doppi << TestoParadox(*valori[a], d->campi[size_t(i)].tipo);
        a = b;
    }
    return doppi;
}

void TabellaParadox::Append()
{
    richiediAperta(*this);
    d->richiediScrivibile();
    d->buffer.assign(d->campi.size(), QVariant());
    d->stato = Dati::Stato::Nuovo;
}

void TabellaParadox::Edit()
{
    richiediAperta(*this);
    d->richiediScrivibile();
    const int riga = d->rigaCorrente();
    if (riga < 0)
        throw ParadoxError("Nessun record da modificare nella tabella " + d->tabella());
    d->buffer = d->righe[size_t(riga)];
    d->chiaveOriginale = d->chiave(d->buffer);
    d->stato = Dati::Stato::Modifica;
}

bool TabellaParadox::InModifica() const { return d->stato != Dati::Stato::Nessuno; }

void TabellaParadox::SetValore(const QString &campo, const QVariant &valore)
{
    if (d->stato == Dati::Stato::Nessuno)
        throw ParadoxError("La tabella " + d->tabella() + " non è in modifica");
    const int i = IndiceCampo(campo);
    if (i < 0)
        throw ParadoxError("Campo " + campo + " inesistente nella tabella " + d->tabella());
    QVariant v = valore;
    if (testuale(d->campi[size_t(i)].tipo) && v.toString().isEmpty())
        v = QVariant();
    d->buffer[size_t(i)] = v;
}

void TabellaParadox::Cancel()
{
    d->stato = Dati::Stato::Nessuno;
    d->buffer.clear();
}

void TabellaParadox::Post()
{
    if (d->stato == Dati::Stato::Nessuno)
        return;
    d->verificaLunghezze(d->buffer);
    const auto nuovaChiave = d->chiave(d->buffer);
    if (d->chiavi > 0 && std::any_of(nuovaChiave.begin(), nuovaChiave.end(),
                                     [](const QVariant &v) { return v.isNull() || !v.isValid(); }))
        throw ParadoxError("Chiave mancante nel record della tabella " + d->tabella());
    std::optional<SessioneScrittura> diUna;
    if (!d->sessione)
        diUna.emplace(*this);
    int vecchia = -1;
    if (d->stato == Dati::Stato::Modifica) {
        vecchia = d->trovaChiave(d->chiaveOriginale);
        if (vecchia < 0)
            throw ParadoxError("Il record della tabella " + d->tabella() + " è stato cancellato da un altro utente");
    }
    const int esistente = d->chiavi > 0 ? d->trovaChiave(nuovaChiave) : -1;
    if (esistente >= 0 && esistente != vecchia)
        throw ParadoxError("Chiave duplicata: il record esiste già nella tabella " + d->tabella());
    d->cambiataSessione = true;
    if (vecchia >= 0)
        d->righe.erase(d->righe.begin() + vecchia);
    auto dove = d->chiavi > 0
                    ? std::lower_bound(d->righe.begin(), d->righe.end(), nuovaChiave,
                                       [](const auto &r, const auto &k) { return Dati::confrontaChiave(r, k) < 0; })
                    : d->righe.end();
    const int riga = int(dove - d->righe.begin());
    d->righe.insert(dove, d->buffer);
    // a write that fails keeps the row in editing
    if (diUna)
        diUna->Conferma();
    d->stato = Dati::Stato::Nessuno;
    d->ordina();
    d->posizionaSuRiga(riga);
}

void TabellaParadox::Delete()
{
    richiediAperta(*this);
    d->richiediScrivibile();
    const int riga = d->rigaCorrente();
    if (riga < 0)
        throw ParadoxError("Nessun record da eliminare nella tabella " + d->tabella());
    const auto chiave = d->chiave(d->righe[size_t(riga)]);
    const auto copia = d->righe[size_t(riga)];
    const int posizione = d->pos;
    std::optional<SessioneScrittura> diUna;
    if (!d->sessione)
        diUna.emplace(*this);
    int trovata = -1;
    if (d->chiavi > 0) {
        trovata = d->trovaChiave(chiave);
    } else {
        const auto it = std::find(d->righe.begin(), d->righe.end(), copia);
        trovata = it == d->righe.end() ? -1 : int(it - d->righe.begin());
    }
    if (trovata >= 0) {
        d->cambiataSessione = true;
        d->righe.erase(d->righe.begin() + trovata);
    }
    if (diUna)
        diUna->Conferma();
    d->stato = Dati::Stato::Nessuno;
    d->ordina();
    MoveTo(posizione);
}

void TabellaParadox::Svuota()
{
    richiediAperta(*this);
    d->richiediScrivibile();
    std::optional<SessioneScrittura> diUna;
    if (!d->sessione)
        diUna.emplace(*this);
    if (!d->righe.empty()) {
        d->righe.clear();
        d->cambiataSessione = true;
    }
    if (diUna)
        diUna->Conferma();
    d->stato = Dati::Stato::Nessuno;
    d->ordina();
    d->pos = -1;
}

TabellaParadox::SessioneScrittura::SessioneScrittura(TabellaParadox &tabella) : tabella_(&tabella)
{
    richiediAperta(tabella);
    Dati &d = *tabella.d;
    d.richiediScrivibile();
    if (d.sessione)
        throw ParadoxError("La tabella " + d.tabella() + " è già in scrittura");
    const auto chiave = d.chiaveCorrente();
    d.prendiBlocco(true);
    try {
        d.righeSessione = d.righe;
        d.lettoSessione = d.letto;
        d.lettoMemoSessione = d.lettoMemo;
        d.comeSulDiscoSessione = d.comeSulDisco;
        // what another workstation wrote meanwhile counts
        d.aggiornaSeCambiata();
    } catch (...) {
        d.righeSessione = {};
        d.lasciaBlocco();
        throw;
    }
    d.sessione = this;
    d.cambiataSessione = false;
    if (!chiave.empty())
        d.posizionaSuRiga(d.trovaChiave(chiave));
}

TabellaParadox::SessioneScrittura::~SessioneScrittura()
{
    if (tabella_)
        termina(true);
}

void TabellaParadox::SessioneScrittura::Conferma()
{
    if (!tabella_)
        return;
    Dati &d = *tabella_->d;
    if (d.cambiataSessione) {
        try {
            d.scrivi();
        } catch (...) {
            termina(true);
            throw;
        }
    }
    termina(false);
}

void TabellaParadox::SessioneScrittura::termina(bool ripristina) noexcept
{
    Dati &d = *tabella_->d;
    tabella_ = nullptr;
    if (ripristina && d.cambiataSessione) {
        const auto chiave = d.chiaveCorrente();
        d.righe = std::move(d.righeSessione);
        d.letto = d.lettoSessione;
        d.lettoMemo = d.lettoMemoSessione;
        d.comeSulDisco = d.comeSulDiscoSessione;
        d.ordina();
        if (!chiave.empty())
            d.posizionaSuRiga(d.trovaChiave(chiave));
    }
    d.righeSessione = {};
    d.cambiataSessione = false;
    d.sessione = nullptr;
    d.lasciaBlocco();
}

// ---------------------------------------------------------------------------

ModelloParadox::ModelloParadox(TabellaParadox *tabella, QObject *parent)
    : QAbstractTableModel(parent), tabella_(tabella)
{
}

void ModelloParadox::SetColonne(const QStringList &campi, const QStringList &titoli)
{
    beginResetModel();
    campi_ = campi;
    titoli_ = titoli;
    indici_.clear();
    for (const QString &c : campi_)
        indici_.push_back(tabella_->IndiceCampo(c));
    endResetModel();
}

void ModelloParadox::Ricarica()
{
    beginResetModel();
    indici_.clear();
    for (const QString &c : campi_)
        indici_.push_back(tabella_->IndiceCampo(c));
    endResetModel();
}

int ModelloParadox::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !tabella_->Aperta() ? 0 : tabella_->RecordCount();
}

int ModelloParadox::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(campi_.size()); }

QVariant ModelloParadox::data(const QModelIndex &index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() ||
        size_t(index.column()) >= indici_.size())
        return {};
    const QVariant v = tabella_->ValoreRiga(index.row(), indici_[size_t(index.column())]);
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v;
}

QVariant ModelloParadox::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= campi_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return section < titoli_.size() ? titoli_[section] : campi_[section];
}

} // namespace curavel
