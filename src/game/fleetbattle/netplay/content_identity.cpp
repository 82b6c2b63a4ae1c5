/*
 * Chains the version file, the package checksums and the addon checksums into one running CRC-32,
 * so a change in any of them or in their order very likely gives another number. The result is
 * cached in function statics beside the content generation it was made for.
 */
#include "game/fleetbattle/netplay/content_identity.h"

#include <zlib.h>

#include "core/content/content_dirs.h"
#include "core/qio/stream.h"

namespace {

// High byte first, so both machines feed in the same bytes whatever their byte order: 0x01020304
// goes in as 1, 2, 3, 4.
uLong AddWord(uLong crc, uint32_t value)
{
    const unsigned char word[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                   static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return crc32(crc, word, 4);
}

}  // namespace

uint32_t NetplayContentIdentity(void)
{
    static bool known = false;
    static uint32_t knownGeneration = 0;
    static uint32_t identity = 0;
    if (!g_contentDir)
        return 0;
    if (known && knownGeneration == g_contentGeneration)
        return identity;
    uLong crc = crc32(0L, Z_NULL, 0);
    qio_Stream* s = qio_fopen(g_contentDir, "version", "rb");
    if (s) {
        unsigned char buf[1024];
        size_t n;
        while ((n = qio_fread(buf, 1, sizeof buf, s)) > 0)
            crc = crc32(crc, buf, static_cast<uInt>(n));
        qio_fclose(s);
    }
    // The packages hold what the battle reads (ship images decide the
    // collisions): two programs agree only when theirs are the same bytes.
    crc = AddWord(crc, static_cast<uint32_t>(g_mountedPackageCount));
    // The package count went in ahead of the lists, so two packages and one addon do not read the
    // same as one package and two addons.
    for (int i = 0; i < g_mountedPackageCount; i++)
        crc = AddWord(crc, g_mountedPackageCrcs[i]);
    for (int i = 0; i < g_addonCount; i++)
        crc = AddWord(crc, g_addonCrcs[i]);
    identity = static_cast<uint32_t>(crc);
    knownGeneration = g_contentGeneration;
    known = true;
    return identity;
}
