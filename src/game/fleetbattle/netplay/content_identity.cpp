#include "game/fleetbattle/netplay/content_identity.h"

#include <zlib.h>

#include "core/content/content_dirs.h"
#include "core/qio/stream.h"

uint32_t NetplayContentIdentity(void)
{
    static bool known = false;
    static uint32_t identity = 0;
    if (known || !g_contentDir)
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
    for (int i = 0; i < g_addonCount; i++) {
        unsigned char word[4] = {static_cast<unsigned char>(g_addonCrcs[i] >> 24),
                                 static_cast<unsigned char>(g_addonCrcs[i] >> 16),
                                 static_cast<unsigned char>(g_addonCrcs[i] >> 8),
                                 static_cast<unsigned char>(g_addonCrcs[i])};
        crc = crc32(crc, word, 4);
    }
    identity = static_cast<uint32_t>(crc);
    known = true;
    return identity;
}
