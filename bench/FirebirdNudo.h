#pragma once
// The bare Firebird OO API, as a program without our layer would use it: the
// peer that the layer's own cost is measured against. An error throws
// FbException; Errore() gives its text for SkipWithError.
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstring>
#include <firebird/Interface.h>
#include <ibase.h>
#include <string>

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

// The input message of a prepared statement, filled by position; every
// parameter set is not NULL. Scaled integers (NUMERIC, DECIMAL) take the
// value already counted in the column's scale.
class Parametri {
public:
    Parametri(Attacco &a, IStatement *s)
        : st_(a.st), meta_(s->getInputMetadata(&a.st)), buf_(meta_->getMessageLength(&a.st), '\0')
    {
    }
    ~Parametri() { meta_->release(); }
    Parametri(const Parametri &) = delete;
    Parametri &operator=(const Parametri &) = delete;

    int Scala(unsigned i) { return meta_->getScale(&st_, i); }
    void Intero(unsigned i, qint64 v)
    {
        char *p = posto(i);
        switch (meta_->getType(&st_, i) & ~1u) {
        case SQL_SHORT: *reinterpret_cast<ISC_SHORT *>(p) = ISC_SHORT(v); break;
        case SQL_LONG: *reinterpret_cast<ISC_LONG *>(p) = ISC_LONG(v); break;
        default: *reinterpret_cast<ISC_INT64 *>(p) = v; break;
        }
    }
    void Testo(unsigned i, const QByteArray &utf8)
    {
        char *p = posto(i);
        const auto n = ISC_USHORT(std::min<qsizetype>(utf8.size(), meta_->getLength(&st_, i)));
        std::memcpy(p, &n, sizeof n);
        std::memcpy(p + sizeof n, utf8.constData(), n);
    }
    void Data(unsigned i, const QDate &d)
    {
        *reinterpret_cast<ISC_DATE *>(posto(i)) =
            Master()->getUtilInterface()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
    }
    IMessageMetadata *Meta() const { return meta_; }
    void *Dati() { return buf_.data(); }

private:
    char *posto(unsigned i)
    {
        *reinterpret_cast<short *>(buf_.data() + meta_->getNullOffset(&st_, i)) = 0;
        return buf_.data() + meta_->getOffset(&st_, i);
    }
    ThrowStatusWrapper &st_;
    IMessageMetadata *meta_;
    std::string buf_;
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

} // namespace nudo
