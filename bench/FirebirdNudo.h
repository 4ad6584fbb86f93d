#pragma once
// The bare Firebird OO API, as a program without our layer would use it: the
// peer that the layer's own cost is measured against. An error throws
// FbException; Errore() gives its text for SkipWithError.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <firebird/Interface.h>
#include <ibase.h>
#include <string>
#include <vector>

namespace nudo {

using namespace Firebird;

inline IMaster *Master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

inline std::string Errore(const FbException &e)
{
    char testo[1024];
    Master()->getUtilInterface()->formatStatus(testo, sizeof testo, e.getStatus());
    return testo;
}

// One attachment with its status, given back on every path.
class Attacco {
public:
    // forzate: 1 or 0 switches the file's forced writes (kept in its header)
    // on attaching; -1 leaves them as they are.
    explicit Attacco(const QString &file, int forzate = -1) : st(Master()->getStatus())
    {
        IXpbBuilder *dpb = nullptr;
        IProvider *prov = Master()->getDispatcher();
        try {
            dpb = Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
            dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
            dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
            if (forzate >= 0)
                dpb->insertInt(&st, isc_dpb_force_write, forzate);
            const QByteArray nome = QFile::encodeName(file);
            att = prov->attachDatabase(&st, nome.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        } catch (...) {
            if (dpb)
                dpb->dispose();
            prov->release();
            st.dispose();
            throw;
        }
        dpb->dispose();
        prov->release();
    }
    ~Attacco()
    {
        if (att) {
            try {
                att->detach(&st);
            } catch (const FbException &) {
                att->release();
            }
        }
        st.dispose();
    }
    Attacco(const Attacco &) = delete;
    Attacco &operator=(const Attacco &) = delete;

    ITransaction *Inizia() { return att->startTransaction(&st, 0, nullptr); }
    IStatement *Prepara(ITransaction *tr, const char *sql)
    {
        return att->prepare(&st, tr, 0, sql, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    }
    // One statement in a transaction of its own; the rows it touched.
    unsigned Esegui(const char *sql)
    {
        ITransaction *tr = Inizia();
        IStatement *s = Prepara(tr, sql);
        s->execute(&st, tr, nullptr, nullptr, nullptr, nullptr);
        const unsigned n = unsigned(s->getAffectedRecords(&st));
        s->free(&st);
        tr->commit(&st);
        return n;
    }
    // The first column of the first row, an integer.
    qint64 Valore(const char *sql)
    {
        ITransaction *tr = Inizia();
        IStatement *s = Prepara(tr, sql);
        IMessageMetadata *meta = s->getOutputMetadata(&st);
        std::string buf(meta->getMessageLength(&st), '\0');
        IResultSet *rs = s->openCursor(&st, tr, nullptr, nullptr, meta, 0);
        qint64 v = 0;
        if (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            const char *p = buf.data() + meta->getOffset(&st, 0);
            switch (meta->getType(&st, 0) & ~1u) {
            case SQL_SHORT: v = *reinterpret_cast<const ISC_SHORT *>(p); break;
            case SQL_LONG: v = *reinterpret_cast<const ISC_LONG *>(p); break;
            default: v = *reinterpret_cast<const ISC_INT64 *>(p); break;
            }
        }
        rs->close(&st);
        meta->release();
        s->free(&st);
        tr->commit(&st);
        return v;
    }

    ThrowStatusWrapper st;
    IAttachment *att = nullptr;
};

// Switches a database file's forced writes (synchronous page writes) on or
// off: off while a benchmark lays its rows out, on while it measures, as a
// real archive has them.
inline void ScrittureForzate(const QString &file, bool attive) { Attacco a(file, attive ? 1 : 0); }

inline bool ScrittureForzateAttive(const QString &file)
{
    Attacco a(file);
    return a.Valore("SELECT MON$FORCED_WRITES FROM MON$DATABASE") == 1;
}

// A prepared statement's message: its input parameters (Messaggio) or its
// output row (Riga), values by position; each position's type and offsets are
// read once, as a program written against the API keeps them.
class Buffer {
public:
    Buffer(Attacco &a, IMessageMetadata *meta) : st_(a.st), meta_(meta), buf_(meta->getMessageLength(&a.st), '\0')
    {
        const unsigned n = meta->getCount(&st_);
        for (unsigned i = 0; i < n; ++i)
            posti_.push_back({meta->getType(&st_, i) & ~1u, meta->getLength(&st_, i), meta->getOffset(&st_, i),
                              meta->getNullOffset(&st_, i), meta->getScale(&st_, i)});
    }
    ~Buffer() { meta_->release(); }
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;

    IMessageMetadata *Meta() const { return meta_; }
    void *Dati() { return buf_.data(); }
    unsigned Colonne() const { return unsigned(posti_.size()); }
    unsigned Tipo(unsigned i) const { return posti_[i].tipo; }
    int Scala(unsigned i) const { return posti_[i].scala; }
    // The position of a column by its name; -1 when none has it.
    int Indice(const char *nome) const
    {
        for (unsigned i = 0; i < posti_.size(); ++i)
            if (std::strcmp(meta_->getField(&st_, i), nome) == 0)
                return int(i);
        return -1;
    }

protected:
    struct Posto {
        unsigned tipo, lunghezza, offset, offsetNullo;
        int scala;
    };
    ThrowStatusWrapper &st_;
    IMessageMetadata *meta_;
    std::string buf_;
    std::vector<Posto> posti_;
};

class Messaggio : public Buffer {
public:
    Messaggio(Attacco &a, IStatement *s) : Buffer(a, s->getInputMetadata(&a.st)), a_(a) {}

    // A value given as a QVariant, made into the column's own type (a blob
    // written in `tr`).
    void Valore(unsigned i, const QVariant &v, ITransaction *tr = nullptr)
    {
        if (v.isNull()) {
            Nullo(i);
            return;
        }
        switch (posti_[i].tipo) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            if (posti_[i].scala < 0)
                Doppio(i, v.toDouble());
            else
                Intero(i, v.toLongLong());
            break;
        case SQL_DOUBLE:
        case SQL_FLOAT: Doppio(i, v.toDouble()); break;
        case SQL_TYPE_DATE: Data(i, v.toDate()); break;
        case SQL_TYPE_TIME: Ora(i, v.toTime()); break;
        case SQL_TIMESTAMP: Istante(i, v.toDateTime()); break;
        case SQL_BLOB: Blob(i, tr, v.toString().toUtf8()); break;
        default: Testo(i, v.toString().toUtf8()); break;
        }
    }
    void Blob(unsigned i, ITransaction *tr, const QByteArray &dati)
    {
        auto *id = reinterpret_cast<ISC_QUAD *>(posto(i));
        IBlob *b = a_.att->createBlob(&a_.st, tr, id, 0, nullptr);
        for (qsizetype da = 0; da < dati.size(); da += 32768)
            b->putSegment(&a_.st, unsigned(std::min<qsizetype>(32768, dati.size() - da)), dati.constData() + da);
        b->close(&a_.st);
    }

    void Nullo(unsigned i) { *reinterpret_cast<ISC_SHORT *>(buf_.data() + posti_[i].offsetNullo) = -1; }
    void Intero(unsigned i, qint64 v)
    {
        char *p = posto(i);
        switch (posti_[i].tipo) {
        case SQL_SHORT: *reinterpret_cast<ISC_SHORT *>(p) = ISC_SHORT(v); break;
        case SQL_LONG: *reinterpret_cast<ISC_LONG *>(p) = ISC_LONG(v); break;
        case SQL_DOUBLE: *reinterpret_cast<double *>(p) = double(v); break;
        default: *reinterpret_cast<ISC_INT64 *>(p) = v; break;
        }
    }
    // A number into a floating or scaled column.
    void Doppio(unsigned i, double v)
    {
        char *p = posto(i);
        const Posto &c = posti_[i];
        switch (c.tipo) {
        case SQL_DOUBLE: *reinterpret_cast<double *>(p) = v; break;
        case SQL_FLOAT: *reinterpret_cast<float *>(p) = float(v); break;
        case SQL_SHORT:
            *reinterpret_cast<ISC_SHORT *>(p) = ISC_SHORT(std::llround(v * std::pow(10.0, -c.scala)));
            break;
        case SQL_LONG: *reinterpret_cast<ISC_LONG *>(p) = ISC_LONG(std::llround(v * std::pow(10.0, -c.scala))); break;
        default: *reinterpret_cast<ISC_INT64 *>(p) = std::llround(v * std::pow(10.0, -c.scala)); break;
        }
    }
    void Testo(unsigned i, const QByteArray &utf8)
    {
        char *p = posto(i);
        const Posto &c = posti_[i];
        if (c.tipo == SQL_TEXT) {
            const size_t n = std::min<size_t>(size_t(utf8.size()), c.lunghezza);
            std::memcpy(p, utf8.constData(), n);
            std::memset(p + n, ' ', c.lunghezza - n);
            return;
        }
        const auto n = ISC_USHORT(std::min<qsizetype>(utf8.size(), c.lunghezza));
        std::memcpy(p, &n, sizeof n);
        std::memcpy(p + sizeof n, utf8.constData(), n);
    }
    // A day into a DATE column, or a TIMESTAMP one at midnight.
    void Data(unsigned i, QDate d)
    {
        if (posti_[i].tipo == SQL_TIMESTAMP) {
            Istante(i, d.startOfDay());
            return;
        }
        *reinterpret_cast<ISC_DATE *>(posto(i)) =
            Master()->getUtilInterface()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
    }
    void Ora(unsigned i, QTime o)
    {
        *reinterpret_cast<ISC_TIME *>(posto(i)) = Master()->getUtilInterface()->encodeTime(
            unsigned(o.hour()), unsigned(o.minute()), unsigned(o.second()), unsigned(o.msec()) * 10);
    }
    void Istante(unsigned i, const QDateTime &v)
    {
        auto *ts = reinterpret_cast<ISC_TIMESTAMP *>(posto(i));
        IUtil *u = Master()->getUtilInterface();
        const QDate d = v.date();
        const QTime o = v.time();
        ts->timestamp_date = u->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
        ts->timestamp_time =
            u->encodeTime(unsigned(o.hour()), unsigned(o.minute()), unsigned(o.second()), unsigned(o.msec()) * 10);
    }

private:
    char *posto(unsigned i)
    {
        *reinterpret_cast<ISC_SHORT *>(buf_.data() + posti_[i].offsetNullo) = 0;
        return buf_.data() + posti_[i].offset;
    }
    Attacco &a_;
};

class Riga : public Buffer {
public:
    Riga(Attacco &a, IStatement *s) : Buffer(a, s->getOutputMetadata(&a.st)) {}

    bool Nullo(unsigned i) const
    {
        return *reinterpret_cast<const ISC_SHORT *>(buf_.data() + posti_[i].offsetNullo) != 0;
    }
    // A column's bytes in the message, for a loop that decodes them itself.
    const char *Grezzo(unsigned i) const { return dato(i); }
    unsigned Lunghezza(unsigned i) const { return posti_[i].lunghezza; }
    qint64 Intero(unsigned i) const
    {
        const char *p = dato(i);
        switch (posti_[i].tipo) {
        case SQL_SHORT: return *reinterpret_cast<const ISC_SHORT *>(p);
        case SQL_LONG: return *reinterpret_cast<const ISC_LONG *>(p);
        default: return *reinterpret_cast<const ISC_INT64 *>(p);
        }
    }
    double Doppio(unsigned i) const
    {
        const Posto &c = posti_[i];
        switch (c.tipo) {
        case SQL_DOUBLE: return *reinterpret_cast<const double *>(dato(i));
        case SQL_FLOAT: return *reinterpret_cast<const float *>(dato(i));
        default: return double(Intero(i)) * std::pow(10.0, c.scala);
        }
    }
    // A text column's bytes (a CHAR with its blanks).
    QByteArray Testo(unsigned i) const
    {
        const char *p = dato(i);
        if (posti_[i].tipo == SQL_TEXT)
            return QByteArray(p, posti_[i].lunghezza);
        ISC_USHORT n;
        std::memcpy(&n, p, sizeof n);
        return QByteArray(p + sizeof n, n);
    }
    // A text column as a Qt program holds it.
    QString Stringa(unsigned i) const
    {
        const char *p = dato(i);
        if (posti_[i].tipo == SQL_TEXT)
            return QString::fromUtf8(p, posti_[i].lunghezza);
        ISC_USHORT n;
        std::memcpy(&n, p, sizeof n);
        return QString::fromUtf8(p + sizeof n, n);
    }
    QDate Data(unsigned i) const { return data(*reinterpret_cast<const ISC_DATE *>(dato(i))); }
    QTime Ora(unsigned i) const { return ora(*reinterpret_cast<const ISC_TIME *>(dato(i))); }
    // A TIMESTAMP column as a local date and time.
    QDateTime Istante(unsigned i) const
    {
        const auto *ts = reinterpret_cast<const ISC_TIMESTAMP *>(dato(i));
        return QDateTime(data(ts->timestamp_date), ora(ts->timestamp_time));
    }

private:
    const char *dato(unsigned i) const { return buf_.data() + posti_[i].offset; }
    static QDate data(ISC_DATE v)
    {
        unsigned y, m, d;
        Master()->getUtilInterface()->decodeDate(v, &y, &m, &d);
        return QDate(int(y), int(m), int(d));
    }
    static QTime ora(ISC_TIME v)
    {
        unsigned h, m, s, f;
        Master()->getUtilInterface()->decodeTime(v, &h, &m, &s, &f);
        return QTime(int(h), int(m), int(s), int(f / 10));
    }
};

// Every row of a statement: `riga` is called on each as it is fetched; the rows read.
template <class F>
qint64 Leggi(Attacco &a, ITransaction *tr, IStatement *s, Messaggio *m, Riga &r, F &&riga)
{
    IResultSet *rs = s->openCursor(&a.st, tr, m ? m->Meta() : nullptr, m ? m->Dati() : nullptr, r.Meta(), 0);
    qint64 n = 0;
    try {
        while (rs->fetchNext(&a.st, r.Dati()) == IStatus::RESULT_OK) {
            ++n;
            if (!riga(r))
                break;
        }
    } catch (...) {
        rs->release();
        throw;
    }
    rs->close(&a.st);
    return n;
}

} // namespace nudo
