// The engine's surroundings in the test programs (tests/support): the 64 KB
// extents kept between attachments must behave as fresh mappings, and the
// search of the ICU libraries must still end on the one loaded.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr size_t estensione = 64 * 1024;

unsigned char *nuova()
{
    void *p = mmap(nullptr, estensione, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(p, MAP_FAILED);
    return static_cast<unsigned char *>(p);
}

bool azzerata(const unsigned char *p)
{
    for (size_t i = 0; i < estensione; ++i)
        if (p[i])
            return false;
    return true;
}

TEST(EstensioniMotore, UnaEstensioneRestituitaTornaAzzerata)
{
    unsigned char *a = nuova();
    std::memset(a, 0xA5, estensione);
    ASSERT_EQ(munmap(a, estensione), 0);
    unsigned char *b = nuova();
    EXPECT_TRUE(azzerata(b));
    b[estensione - 1] = 1;
    ASSERT_EQ(munmap(b, estensione), 0);
}

TEST(EstensioniMotore, LeAltreMappatureRestanoAlSistema)
{
    // part of an extent goes back to the system: those pages are gone, and no
    // later request gets the rest of it from the kept ones
    unsigned char v;
    unsigned char *a = nuova();
    unsigned char *b = nuova();
    ASSERT_EQ(munmap(a + 4096, 4096), 0);
    EXPECT_EQ(mincore(a + 4096, 4096, &v), -1);
    EXPECT_EQ(errno, ENOMEM);
    ASSERT_EQ(munmap(a, estensione), 0);
    ASSERT_EQ(munmap(b, estensione), 0);
    unsigned char *c = nuova();
    unsigned char *d = nuova();
    std::memset(c, 1, estensione); // would fault on an unmapped page
    std::memset(d, 1, estensione);
    ASSERT_EQ(munmap(c, estensione), 0);
    ASSERT_EQ(munmap(d, estensione), 0);

    // other shapes are never kept
    void *s = mmap(nullptr, estensione, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(s, MAP_FAILED);
    ASSERT_EQ(munmap(s, estensione), 0);
    EXPECT_EQ(mincore(s, 4096, &v), -1);
}

TEST(RicercaICU, SoloLaLibreriaCaricataSiApre)
{
    std::string caricata;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *dati) {
            const char *base = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            if (base && std::strncmp(base + 1, "libicuuc.so.", 12) == 0)
                *static_cast<std::string *>(dati) = base + 1;
            return 0;
        },
        &caricata);
    ASSERT_FALSE(caricata.empty()) << "Qt carica l'ICU del sistema";

    dlerror();
    EXPECT_EQ(dlopen("libicuuc.so.4_19", RTLD_LAZY), nullptr);
    const char *errore = dlerror();
    ASSERT_NE(errore, nullptr); // the engine reads the reason
    EXPECT_NE(std::strstr(errore, "libicuuc.so.4_19"), nullptr) << errore;

    void *h = dlopen(caricata.c_str(), RTLD_LAZY);
    ASSERT_NE(h, nullptr) << caricata;
    EXPECT_NE(dlsym(h, ("u_init_" + caricata.substr(caricata.rfind('.') + 1)).c_str()), nullptr);
    dlclose(h);

    // other libraries are looked for as always
    void *z = dlopen("libz.so.1", RTLD_LAZY);
    EXPECT_NE(z, nullptr);
    if (z)
        dlclose(z);
}

} // namespace
