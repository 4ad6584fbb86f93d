/*
 * Runs SQL on a database file through the Firebird interface and returns the rows as QVariant
 * lists. SQLSuFile picks an attachment, kept in the map of aperti() or opened for the one call;
 * esegui then prepares the statement, binds the parameters as text, decodes each row with valore
 * and commits. An engine failure travels as FbException, with Rif giving the interfaces back, and
 * errore turns it into IBError at the edge of Collegamento. Reuse needs Ricorda first, and g_riuso
 * switches it off for the whole program.
 */
#include "Collegamento.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include <firebird/Interface.h>
#include <ibase.h>

#include "platform/IBDatabase.h"

using namespace Firebird;

namespace curavel::test {

namespace {

constexpr unsigned CS_OCTETS = 1, CS_UTF8 = 4;

IMaster *master() { return fb_get_master_interface(); }

// A status per call: a failure becomes FbException.
class Stato {
public:
    Stato() : st_(master()->getStatus()), w_(st_) {}
    ~Stato() { st_->dispose(); }
    // Lets a call take &st as its status argument: what it receives is the wrapper, which throws
    // on failure, not the address of this object.
    ThrowStatusWrapper *operator&() { return &w_; }

private:
    IStatus *st_;
    ThrowStatusWrapper w_;
};

// Gives an interface back on every way out, unless a call that ends it
// (commit, close, detach) already did.
template <class T>
class Rif {
public:
    explicit Rif(T *p = nullptr) : p_(p) {}
    ~Rif()
    {
        if (p_)
            p_->release();
    }
    Rif(const Rif &) = delete;
    Rif &operator=(const Rif &) = delete;
    T *operator->() const { return p_; }
    T *get() const { return p_; }
    void consumato() { p_ = nullptr; }
    void reset(T *p)
    {
        if (p_)
            p_->release();
        p_ = p;
    }

private:
    T *p_;
};

// The text, SQL code and status codes of a failure, as the layer reports them.
IBError errore(const FbException &e)
{
    IStatus *st = e.getStatus();
    char testo[2048];
    master()->getUtilInterface()->formatStatus(testo, sizeof testo, st);
    std::vector<long> codici;
    ISC_STATUS vettore[20] = {};
    int n = 0;
    const intptr_t *v = st->getErrors();
    for (int i = 0; v[i] != isc_arg_end;) {
        // The vector is a run of clusters: a tag and its value or, for a counted string, a tag, a
        // length and a pointer. Stepping by the whole cluster keeps a value from being read as a
        // tag.
        const int passo = v[i] == isc_arg_cstring ? 3 : 2;
        if (v[i] == isc_arg_gds)
            codici.push_back(long(v[i + 1]));
        // At most 19 of the 20 slots are filled, so the terminator written after the loop has a
        // place however long the vector is; codici is not cut.
        for (int k = 0; k < passo && n < 19; ++k)
            vettore[n++] = ISC_STATUS(v[i + k]);
        i += passo;
    }
    vettore[n] = isc_arg_end;
    return IBError(QString::fromUtf8(testo), codici.empty() ? 0 : int(isc_sqlcode(vettore)), codici);
}

// Device and inode identify the file behind the path, which the name alone cannot do once the path
// leads to another file. When stat fails both outputs stay as they were.
bool identita(const QString &file, unsigned long long &dispositivo, unsigned long long &inode)
{
    struct stat s;
    if (::stat(QFile::encodeName(file).constData(), &s) != 0)
        return false;
    dispositivo = s.st_dev;
    inode = s.st_ino;
    return true;
}

struct Colonna {
    unsigned tipo, sottotipo, lunghezza, charset, offset, offsetNull;
    int scala;
};

// One value of the output message, as IBField::Value() gives it, but a
// NUMERIC as its nearest double (the layer gives the exact Importo): the
// tests' expectations read the file's values so.
QVariant valore(const Colonna &c, const unsigned char *buf, IAttachment *att, ITransaction *tra)
{
    if (*reinterpret_cast<const short *>(buf + c.offsetNull))
        return QVariant();
    const unsigned char *p = buf + c.offset;
    IUtil *util = master()->getUtilInterface();
    // A negative scale counts the decimal digits: 1250 with scale -2 is divided by 100 and gives
    // 12.5. With scale 0 the integer comes back as a qint64.
    auto scalato = [&](qint64 v) -> QVariant {
        if (c.scala < 0) {
            double potenza = 1; // exact up to 10^22: one division
            for (int i = 0; i < -c.scala; ++i)
                potenza *= 10;
            return double(v) / potenza;
        }
        return v;
    };
    switch (c.tipo) {
    case SQL_VARYING: {
        unsigned short n;
        std::memcpy(&n, p, 2);
        if (c.charset == CS_OCTETS)
            return QByteArray(reinterpret_cast<const char *>(p + 2), n);
        return QString::fromUtf8(reinterpret_cast<const char *>(p + 2), n);
    }
    case SQL_TEXT: {
        if (c.charset == CS_OCTETS)
            return QByteArray(reinterpret_cast<const char *>(p), int(c.lunghezza));
        // A CHAR arrives padded with spaces to its full length, so they are cut: "PA" in a CHAR(5)
        // gives PA again, and spaces alone give an empty string. The OCTETS case above keeps every
        // byte.
        int n = int(c.lunghezza);
        while (n > 0 && p[n - 1] == ' ')
            --n;
        return QString::fromUtf8(reinterpret_cast<const char *>(p), n);
    }
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, p, 2);
        return c.scala < 0 ? scalato(v) : QVariant(int(v));
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, p, 4);
        return c.scala < 0 ? scalato(v) : QVariant(int(v));
    }
    case SQL_INT64: {
        qint64 v;
        std::memcpy(&v, p, 8);
        return scalato(v);
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, p, 4);
        return double(v);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    case SQL_BOOLEAN: return bool(*p);
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        unsigned a, m, g;
        util->decodeDate(d, &a, &m, &g);
        return QDate(int(a), int(m), int(g));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        unsigned h, mi, s, fr;
        util->decodeTime(t, &h, &mi, &s, &fr);
        // The engine counts ten-thousandths of a second, QTime milliseconds: 1234 becomes 123 and
        // the last digit is dropped.
        return QTime(int(h), int(mi), int(s), int(fr / 10));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        unsigned a, m, g, h, mi, s, fr;
        util->decodeDate(ts.timestamp_date, &a, &m, &g);
        util->decodeTime(ts.timestamp_time, &h, &mi, &s, &fr);
        return QDateTime(QDate(int(a), int(m), int(g)), QTime(int(h), int(mi), int(s), int(fr / 10)));
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        Stato st;
        // The message holds just the blob's id; the content is read here, while the transaction
        // that fetched the row is still open.
        Rif<IBlob> blob(att->openBlob(&st, tra, &id, 0, nullptr));
        QByteArray dati;
        char pezzo[32768];
        for (;;) {
            unsigned letti = 0;
            const int r = blob->getSegment(&st, sizeof pezzo, pezzo, &letti);
            // RESULT_SEGMENT means that the segment did not fit in the buffer and goes on at the
            // next call, so its bytes are appended too; other results end the loop.
            if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
                break;
            dati.append(pezzo, int(letti));
        }
        blob->close(&st);
        blob.consumato();
        return c.sottotipo == 1 ? QVariant(QString::fromUtf8(dati)) : QVariant(dati);
    }
    default: return QVariant();
    }
}

std::vector<Colonna> colonne(IMessageMetadata *meta)
{
    Stato st;
    std::vector<Colonna> l;
    const unsigned n = meta->getCount(&st);
    // The lowest bit of the type only says that the column is nullable. Cleared, 449 becomes 448,
    // which is SQL_VARYING, and the cases of valore match.
    for (unsigned i = 0; i < n; ++i)
        l.push_back({meta->getType(&st, i) & ~1u, unsigned(meta->getSubType(&st, i)), meta->getLength(&st, i),
                     meta->getCharSet(&st, i), meta->getOffset(&st, i), meta->getNullOffset(&st, i),
                     meta->getScale(&st, i)});
    return l;
}

QList<QVariantList> esegui(IAttachment *att, const QString &sql, const QList<QVariantList> &parametri)
{
    Stato st;
    // Declared outside the try block so that the handler can still roll it back, after the
    // statement and any cursor of the block have been released.
    Rif<ITransaction> tra(att->startTransaction(&st, 0, nullptr));
    try {
        const QByteArray testo = sql.toUtf8();
        Rif<IStatement> stmt(
            att->prepare(&st, tra.get(), 0, testo.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA));
        const unsigned tipo = stmt->getType(&st);
        Rif<IMessageMetadata> uscita(stmt->getOutputMetadata(&st));
        const std::vector<Colonna> col = colonne(uscita.get());
        std::vector<unsigned char> bufUscita(uscita->getMessageLength(&st));
        // Decodes the row at once, since the next fetch writes over the same buffer and blobs need
        // the open transaction.
        auto riga = [&] {
            QVariantList r;
            for (const Colonna &c : col)
                r << valore(c, bufUscita.data(), att, tra.get());
            return r;
        };
        QList<QVariantList> righe;
        // An empty list still means one run, with no input message.
        const QList<QVariantList> giri = parametri.isEmpty() ? QList<QVariantList>{QVariantList()} : parametri;
        for (const QVariantList &valori : giri) {
            // every parameter as a text of its own length; the engine converts it
            Rif<IMessageMetadata> ingresso;
            std::vector<unsigned char> bufIngresso;
            if (!valori.isEmpty()) {
                Rif<IMessageMetadata> attesi(stmt->getInputMetadata(&st));
                if (attesi->getCount(&st) != unsigned(valori.size()))
                    throw IBError(
                        QStringLiteral("parametri attesi: %1, dati: %2").arg(attesi->getCount(&st)).arg(valori.size()),
                        -804, {});
                Rif<IMetadataBuilder> b(attesi->getBuilder(&st));
                std::vector<QByteArray> testi;
                for (int i = 0; i < valori.size(); ++i) {
                    testi.push_back(valori[i].isNull() ? QByteArray() : valori[i].toString().toUtf8());
                    b->setType(&st, unsigned(i), SQL_VARYING + 1);
                    b->setSubType(&st, unsigned(i), 0);
                    b->setScale(&st, unsigned(i), 0);
                    b->setCharSet(&st, unsigned(i), CS_UTF8);
                    // Lengths are in UTF-8 bytes, not characters: "Società" needs 8. The minimum
                    // of 1 serves empty texts and NULLs.
                    b->setLength(&st, unsigned(i), unsigned(std::max<qsizetype>(1, testi.back().size())));
                }
                // The builder lays the message out again for the new types and lengths, so the
                // size and the offsets must come from ingresso and not from attesi.
                ingresso.reset(b->getMetadata(&st));
                bufIngresso.assign(ingresso->getMessageLength(&st), 0);
                for (int i = 0; i < valori.size(); ++i) {
                    unsigned char *b0 = bufIngresso.data();
                    const short nullo = valori[i].isNull() ? -1 : 0;
                    std::memcpy(b0 + ingresso->getNullOffset(&st, unsigned(i)), &nullo, sizeof nullo);
                    const unsigned short n = static_cast<unsigned short>(testi[size_t(i)].size());
                    unsigned char *p = b0 + ingresso->getOffset(&st, unsigned(i));
                    std::memcpy(p, &n, 2);
                    std::memcpy(p + 2, testi[size_t(i)].constData(), n);
                }
            }
            if (tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd) {
                Rif<IResultSet> cursore(stmt->openCursor(&st, tra.get(), ingresso.get(),
                                                         bufIngresso.empty() ? nullptr : bufIngresso.data(),
                                                         uscita.get(), 0));
                while (cursore->fetchNext(&st, bufUscita.data()) == IStatus::RESULT_OK)
                    righe << riga();
                cursore->close(&st);
                cursore.consumato();
            } else {
                // EXECUTE PROCEDURE or RETURNING: one row at most
                stmt->execute(&st, tra.get(), ingresso.get(), bufIngresso.empty() ? nullptr : bufIngresso.data(),
                              col.empty() ? nullptr : uscita.get(), col.empty() ? nullptr : bufUscita.data());
                if (!col.empty())
                    righe << riga();
            }
        }
        // One commit serves all the lists of parameters: a failure in the third undoes the first
        // two as well.
        tra->commit(&st);
        tra.consumato();
        return righe;
    } catch (...) {
        // A failure of the rollback is swallowed so that the caller gets the original one; tra
        // still holds the transaction then, and its destructor releases it.
        try {
            Stato st2;
            tra->rollback(&st2);
            tra.consumato();
        } catch (const FbException &) {
        }
        throw;
    }
}

// The files kept open between calls: a null entry until the first call.
std::map<QString, std::unique_ptr<Collegamento>> &aperti()
{
    // Built on first use, so RiusoCollegamenti can be called by the initialiser of a global in
    // another source file, before main.
    static std::map<QString, std::unique_ptr<Collegamento>> m;
    return m;
}

// Initialised with a constant, hence before any code runs: a false set by another file's
// initialiser is not overwritten later.
bool g_riuso = true;

// Ricorda, Dimentica and SQLSuFile must agree on the key, so a relative path and its absolute form
// give the same one. The file need not exist, and symbolic links are not resolved.
QString chiave(const QString &file) { return QFileInfo(file).absoluteFilePath(); }

} // namespace

Collegamento::Collegamento(const QString &file) : file_(file)
{
    try {
        Stato st;
        IXpbBuilder *dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        try {
            dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
            dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
            dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
            Rif<IProvider> prov(master()->getDispatcher());
            const QByteArray nome = QFile::encodeName(file);
            att_ = prov->attachDatabase(&st, nome.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        } catch (...) {
            // The builder is freed with dispose, not release, so Rif cannot hold it and both ways
            // out free it by hand.
            dpb->dispose();
            throw;
        }
        dpb->dispose();
    } catch (const FbException &e) {
        throw errore(e);
    }
    identita(file_, dispositivo_, inode_);
}

Collegamento::~Collegamento()
{
    try {
        Stato st;
        // A successful detach ends the interface. When it fails the reference is released instead,
        // and the failure stays inside the destructor.
        att_->detach(&st);
    } catch (const FbException &) {
        att_->release();
    }
}

QList<QVariantList> Collegamento::Esegui(const QString &sql, const QList<QVariantList> &parametri)
{
    try {
        return esegui(att_, sql, parametri);
    } catch (const FbException &e) {
        throw errore(e);
    }
}

bool Collegamento::Attuale() const
{
    unsigned long long d = 0, i = 0;
    return identita(file_, d, i) && d == dispositivo_ && i == inode_;
}

QList<QVariantList> SQLSuFile(const QString &file, const QString &sql, const QList<QVariantList> &parametri)
{
    auto it = g_riuso ? aperti().find(chiave(file)) : aperti().end();
    if (it == aperti().end()) {
        Collegamento c(file);
        return c.Esegui(sql, parametri);
    }
    // a file deleted or laid out again under the same name is attached afresh
    if (it->second && !it->second->Attuale())
        it->second.reset();
    // Reached at the first call, after a replaced file and after RiusoCollegamenti(false). If
    // attaching throws, the entry stays null and the next call tries again.
    if (!it->second)
        it->second = std::make_unique<Collegamento>(file);
    return it->second->Esegui(sql, parametri);
}

// Attaches nothing: the entry is null until SQLSuFile needs it, and a second Ricorda leaves an
// attachment that is already open in place.
void Ricorda(const QString &file) { aperti().try_emplace(chiave(file)); }

void Dimentica(const QString &file) { aperti().erase(chiave(file)); }

void RiusoCollegamenti(bool attivo)
{
    // The entries stay, with a null pointer, so turning reuse on again needs no new Ricorda.
    g_riuso = attivo;
    if (!attivo)
        for (auto &[file, c] : aperti())
            c.reset();
}

} // namespace curavel::test
