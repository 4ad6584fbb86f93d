// The engine's 64 KB extents that the test programs keep between attachments
// (tests/support/EstensioniMotore.cpp) must behave as fresh mappings.

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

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

} // namespace
