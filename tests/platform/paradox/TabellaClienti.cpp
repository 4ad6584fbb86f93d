/*
 * Builds a Paradox table of predictable clients, reads it back through the layer, and captures or
 * edits the raw bytes of the files around it. It also defines rename, link and unlink for the
 * whole test program: each reports to a shared step counter, then passes on to the C library. A
 * test arms the counter, runs the layer's write, and can step in at a chosen call or have one
 * rename refused.
 */
#include "TabellaClienti.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

#include "platform/Paradox.h"

namespace curavel::test {

QString NotaCliente(int n)
{
    return QStringLiteral("Nota del cliente %1: allergie, recapiti, accordi di pagamento").arg(n);
}

void CreaClienti(const QString &percorso, int quanti)
{
    std::vector<std::vector<QVariant>> righe;
    // Row 1 is C000001, dated 2020-01-02, with a balance of 1.5. The padding gives six digits, so
    // up to 999999 rows fit the 7-character code.
    for (int i = 1; i <= quanti; ++i)
        righe.push_back({QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Cliente %1").arg(i),
                         i == 5 ? QVariant() : QVariant(NotaCliente(i)), QDate(2020, 1, 1).addDays(i), i * 1.5, i});
    TabellaParadox::Crea(percorso,
                         {{"Codice", TipoCampoParadox::Alfa, 7},
                          {"RagioneSociale", TipoCampoParadox::Alfa, 30},
                          {"Note", TipoCampoParadox::Memo, 15},
                          {"DataNascita", TipoCampoParadox::Data, 0},
                          {"Saldo", TipoCampoParadox::Numero, 0},
                          {"Categoria", TipoCampoParadox::Breve, 0}},
                         1, std::move(righe));
}

QStringList RigheClienti(const QString &percorso)
{
    TabellaParadox t;
    t.Apri(percorso);
    QStringList r;
    for (t.First(); !t.Eof(); t.Next())
        r << t.Testo("Codice") + "=" + t.Testo("Note");
    return r;
}

std::vector<std::string> FileCartella(const QString &cartella)
{
    std::vector<std::string> f;
    for (const auto &[nome, byte] : ContenutoCartella(cartella))
        f.push_back(QStringLiteral("%1 %2 %3")
                        .arg(nome)
                        .arg(byte.size())
                        .arg(QString::fromLatin1(QCryptographicHash::hash(byte, QCryptographicHash::Sha1).toHex()))
                        .toStdString());
    return f;
}

QList<QPair<QString, QByteArray>> ContenutoCartella(const QString &cartella)
{
    QList<QPair<QString, QByteArray>> f;
    // Sorted by name so that two listings of a folder compare equal, with hidden files included so
    // that a leftover one shows.
    for (const QString &n : QDir(cartella).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile q(cartella + "/" + n);
        // A file that cannot be opened stays in the list as "?" instead of vanishing from the
        // comparison.
        f.append({n, q.open(QIODevice::ReadOnly) ? q.readAll() : QByteArray("?")});
    }
    return f;
}

void ModificaFile(const QString &percorso, const std::function<void(QByteArray &)> &modifica)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadWrite))
        return;
    QByteArray b = f.readAll();
    modifica(b);
    // Emptied before writing, so that a shorter result leaves no tail of the old bytes.
    f.resize(0);
    f.seek(0);
    f.write(b);
}

void Scrivi16(QByteArray &b, int pos, int valore)
{
    b[pos] = char(valore & 0xFF);
    b[pos + 1] = char((valore >> 8) & 0xFF);
}

void Scrivi32(QByteArray &b, int pos, quint32 valore)
{
    for (int i = 0; i < 4; ++i)
        b[pos + i] = char((valore >> (8 * i)) & 0xFF);
}

// Without the uchar casts a byte from 0x80 up could turn negative: 0x34, 0x92 must read as 0x9234.
int Leggi16(const QByteArray &b, int pos) { return uchar(b[pos]) | uchar(b[pos + 1]) << 8; }

// -- the file calls ---------------------------------------------------------

namespace {

std::atomic<int> g_ferma{0}, g_contate{0};
std::atomic<bool> g_armato{false};
std::function<void(int)> g_alPasso;
QByteArray g_rifiuta;

template <typename F>
F vera(const char *nome)
{
    // RTLD_NEXT skips this program's own definition, which would otherwise call itself without
    // end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nome));
}

void passo()
{
    if (!g_armato)
        return;
    const int n = ++g_contate;
    // Counting starts at 1, so a g_ferma of 0 just counts. The callback runs before the real call,
    // and file calls it makes itself are counted too.
    if (n == g_ferma && g_alPasso)
        g_alPasso(n);
}

} // namespace

void ChiamateFile::Arma(int ferma, std::function<void(int)> alPasso)
{
    g_alPasso = std::move(alPasso);
    g_contate = 0;
    g_ferma = ferma;
    // Armed last, once the counter and callback are in place.
    g_armato = true;
}
void ChiamateFile::Rifiuta(const QString &suffisso) { g_rifiuta = QFile::encodeName(suffisso); }
void ChiamateFile::Disarma()
{
    // The count is kept, so Contate still answers after disarming.
    g_armato = false;
    g_rifiuta.clear();
}
int ChiamateFile::Contate() { return g_contate; }

} // namespace curavel::test

// The program's own definitions come before the C library's for every call
// of the library under test.
extern "C" int rename(const char *da, const char *a) noexcept
{
    static const auto f = curavel::test::vera<int (*)(const char *, const char *)>("rename");
    using namespace curavel::test;
    // Counted before the refusal, so a refused rename has its number too.
    passo();
    if (!g_rifiuta.isEmpty() && QByteArray(a).endsWith(g_rifiuta)) {
        g_rifiuta.clear(); // once: putting the old file back goes through
        errno = EBUSY;
        return -1;
    }
    return f(da, a);
}

extern "C" int link(const char *da, const char *a) noexcept
{
    static const auto f = curavel::test::vera<int (*)(const char *, const char *)>("link");
    curavel::test::passo();
    return f(da, a);
}

extern "C" int unlink(const char *nome) noexcept
{
    static const auto f = curavel::test::vera<int (*)(const char *)>("unlink");
    curavel::test::passo();
    return f(nome);
}
