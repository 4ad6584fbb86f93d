/*
 * Converts a text to single bytes through iconv, going on past each character that cannot be
 * converted.
 */
#include "messaging/CodificaAnsi.h"

#include <cerrno>
#include <iconv.h>

namespace curavel {

QByteArray TestoWindows1252(const QString &testo)
{
    const QByteArray in = testo.toUtf8();
    if (in.isEmpty())
        return {};
    iconv_t cd = iconv_open("CP1252", "UTF-8");
    if (cd == iconv_t(-1))
        return testo.toLatin1();
    // Enough room for any text: a character takes one byte in CP1252 and at least one in UTF-8.
    QByteArray out(in.size() + 8, Qt::Uninitialized);
    char *src = const_cast<char *>(in.constData());
    size_t restanti = size_t(in.size());
    char *dst = out.data();
    size_t spazio = size_t(out.size());
    while (restanti > 0) {
        if (iconv(cd, &src, &restanti, &dst, &spazio) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // one character of the text, all its bytes, becomes "?"
        if (spazio > 0) {
            *dst++ = '?';
            --spazio;
        }
        ++src;
        --restanti;
        // Continuation bytes (10xxxxxx) go with their lead byte; otherwise each would add its own
        // "?".
        while (restanti > 0 && (uchar(*src) & 0xC0) == 0x80) {
            ++src;
            --restanti;
        }
    }
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(spazio));
    return out;
}

} // namespace curavel
