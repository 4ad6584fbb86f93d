// The embedded Firebird engine maps its memory pools in 64 KB extents, and
// its larger blocks (a 64 KB, 128 KB or 1 MB block with its header) each in a
// mapping of its own, and gives most of them back with munmap when an
// attachment or a statement ends: each unmapping is a TLB shootdown across
// the CPUs the process ran on (a call into the hypervisor on a virtual
// machine), and the next request faults fresh pages in again. The tests
// attach and detach thousands of times, so the test programs keep the
// mappings given back and hand them out again, zeroed as a fresh mapping is,
// to the next request of the same size.
//
// Only mappings this file made are ever kept: a mapping is recognised by its
// address and size, recorded when it was mapped, and forgotten as soon as any
// other unmapping or fixed mapping touches its range.

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// the sizes kept: from the pools' extent to a 1 MB block with its header
constexpr size_t minima = 64 * 1024, massima = 1024 * 1024 + 64 * 1024;
constexpr int forma = MAP_PRIVATE | MAP_ANONYMOUS;
constexpr int protezione = PROT_READ | PROT_WRITE;

struct Mappa {
    uintptr_t inizio;
    size_t lunghezza;
};

// Fixed arrays: mmap runs before any constructor of this program.
constexpr int massimoNote = 16384;
constexpr int massimoTenute = 1024;
constexpr size_t massimoTenuto = size_t(64) << 20; // 64 MB at most kept aside
std::mutex guardia;
Mappa note[massimoNote]; // the mappings made here, sorted by start
int quanteNote = 0;
Mappa tenute[massimoTenute]; // mappings given back, still mapped
int quanteTenute = 0;
size_t tenuto = 0;

void *mappa(void *a, size_t l, int p, int f, int fd, off_t o)
{
    return reinterpret_cast<void *>(syscall(SYS_mmap, a, l, p, f, fd, o));
}

bool perInizio(const Mappa &m, uintptr_t a) { return m.inizio < a; }

bool nota(uintptr_t a, size_t l)
{
    const Mappa *p = std::lower_bound(note, note + quanteNote, a, perInizio);
    return p != note + quanteNote && p->inizio == a && p->lunghezza == l;
}

void annota(uintptr_t a, size_t l)
{
    if (quanteNote == massimoNote)
        return; // left to the system like any other mapping
    Mappa *p = std::lower_bound(note, note + quanteNote, a, perInizio);
    std::memmove(p + 1, p, (note + quanteNote - p) * sizeof *p);
    *p = {a, l};
    ++quanteNote;
}

// Forgets the mappings that overlap [a, a + l): they are going away.
void dimentica(uintptr_t a, size_t l)
{
    const uintptr_t da = a >= massima ? a - massima + 1 : 0;
    Mappa *p = std::lower_bound(note, note + quanteNote, da, perInizio);
    Mappa *q = std::lower_bound(p, note + quanteNote, a + l, perInizio);
    if (p == q)
        return;
    const auto sovrapposta = [&](const Mappa &m) { return m.inizio + m.lunghezza > a && m.inizio < a + l; };
    Mappa *fine = std::remove_if(p, q, sovrapposta);
    if (fine == q)
        return;
    std::memmove(fine, q, (note + quanteNote - q) * sizeof *p);
    quanteNote -= int(q - fine);
    // one kept aside is unmapped by whoever unmaps its range, so no longer ours
    Mappa *restano = std::remove_if(tenute, tenute + quanteTenute, [&](const Mappa &m) {
        if (!sovrapposta(m))
            return false;
        tenuto -= m.lunghezza;
        return true;
    });
    quanteTenute = int(restano - tenute);
}

bool daTenere(size_t l) { return l >= minima && l <= massima && l % 4096 == 0; }

} // namespace

extern "C" void *mmap64(void *a, size_t l, int p, int f, int fd, off_t o)
{
    if (!a && daTenere(l) && p == protezione && f == forma && fd == -1 && o == 0) {
        {
            std::lock_guard<std::mutex> g(guardia);
            // the latest given back of that size
            for (int i = quanteTenute - 1; i >= 0; --i)
                if (tenute[i].lunghezza == l) {
                    void *r = reinterpret_cast<void *>(tenute[i].inizio);
                    std::memmove(tenute + i, tenute + i + 1, (quanteTenute - i - 1) * sizeof *tenute);
                    --quanteTenute;
                    tenuto -= l;
                    std::memset(r, 0, l);
                    return r;
                }
        }
        void *r = mappa(a, l, p, f, fd, o);
        if (r != MAP_FAILED) {
            std::lock_guard<std::mutex> g(guardia);
            annota(reinterpret_cast<uintptr_t>(r), l);
        }
        return r;
    }
    if (f & (MAP_FIXED | MAP_FIXED_NOREPLACE)) {
        std::lock_guard<std::mutex> g(guardia);
        dimentica(reinterpret_cast<uintptr_t>(a), l);
    }
    return mappa(a, l, p, f, fd, o);
}

extern "C" void *mmap(void *a, size_t l, int p, int f, int fd, off_t o) { return mmap64(a, l, p, f, fd, o); }

extern "C" int munmap(void *a, size_t l)
{
    {
        std::lock_guard<std::mutex> g(guardia);
        const uintptr_t u = reinterpret_cast<uintptr_t>(a);
        if (quanteTenute < massimoTenute && tenuto + l <= massimoTenuto && nota(u, l)) {
            tenute[quanteTenute++] = {u, l};
            tenuto += l;
            return 0;
        }
        dimentica(u, l);
    }
    return int(syscall(SYS_munmap, a, l));
}
