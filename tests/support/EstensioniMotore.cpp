// The embedded Firebird engine maps its memory pools in 64 KB extents and
// keeps only a handful when an attachment ends: the others go back with
// munmap, each a TLB shootdown across the CPUs the process ran on (a call into
// the hypervisor on a virtual machine), and the next attachment faults fresh
// pages in again. The tests attach and detach thousands of times, so the test
// programs keep the extents given back and hand them out again, zeroed as a
// fresh mapping is, to the next request of the same shape.
//
// Only mappings this file made are ever kept: an extent is recognised by its
// address, recorded when it was mapped, and forgotten as soon as any other
// unmapping or fixed mapping touches its range.

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t estensione = 64 * 1024;
constexpr int forma = MAP_PRIVATE | MAP_ANONYMOUS;
constexpr int protezione = PROT_READ | PROT_WRITE;

// Fixed arrays: mmap runs before any constructor of this program.
constexpr int massimoNote = 16384;
constexpr int massimoTenute = 1024; // 64 MB at most kept aside
std::mutex guardia;
uintptr_t note[massimoNote]; // sorted starts of the extents mapped here
int quanteNote = 0;
void *tenute[massimoTenute]; // extents given back, still mapped
int quanteTenute = 0;

void *mappa(void *a, size_t l, int p, int f, int fd, off_t o)
{
    return reinterpret_cast<void *>(syscall(SYS_mmap, a, l, p, f, fd, o));
}

bool nota(uintptr_t a) { return std::binary_search(note, note + quanteNote, a); }

void annota(uintptr_t a)
{
    if (quanteNote == massimoNote)
        return; // left to the system like any other mapping
    uintptr_t *p = std::lower_bound(note, note + quanteNote, a);
    std::memmove(p + 1, p, (note + quanteNote - p) * sizeof *p);
    *p = a;
    ++quanteNote;
}

// Forgets the extents that overlap [a, a + l): their mapping is going away.
void dimentica(uintptr_t a, size_t l)
{
    const uintptr_t da = a >= estensione ? a - estensione + 1 : 0;
    uintptr_t *p = std::lower_bound(note, note + quanteNote, da);
    uintptr_t *q = std::lower_bound(p, note + quanteNote, a + l);
    if (p == q)
        return;
    std::memmove(p, q, (note + quanteNote - q) * sizeof *p);
    quanteNote -= int(q - p);
    // one kept aside is unmapped by whoever unmaps its range, so no longer ours
    const auto dentro = [&](void *t) {
        const uintptr_t v = reinterpret_cast<uintptr_t>(t);
        return v + estensione > a && v < a + l;
    };
    quanteTenute = int(std::remove_if(tenute, tenute + quanteTenute, dentro) - tenute);
}

} // namespace

extern "C" void *mmap64(void *a, size_t l, int p, int f, int fd, off_t o)
{
    if (!a && l == estensione && p == protezione && f == forma && fd == -1 && o == 0) {
        {
            std::lock_guard<std::mutex> g(guardia);
            if (quanteTenute) {
                void *r = tenute[--quanteTenute];
                std::memset(r, 0, estensione);
                return r;
            }
        }
        void *r = mappa(a, l, p, f, fd, o);
        if (r != MAP_FAILED) {
            std::lock_guard<std::mutex> g(guardia);
            annota(reinterpret_cast<uintptr_t>(r));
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
        if (l == estensione && quanteTenute < massimoTenute && nota(u)) {
            tenute[quanteTenute++] = a;
            return 0;
        }
        dimentica(u, l);
    }
    return int(syscall(SYS_munmap, a, l));
}
