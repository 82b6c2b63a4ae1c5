// Loads the input as an animation description (plain or, when it starts with
// a zip signature, zipped) beside two small images, "a.png" and "b.png".
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/files/png_file.h"
#include "graphics/frames/drawable.h"

namespace {

// Every input is written to one file in a private temporary directory, which is mounted as the
// content directory and read back through the normal graphics loader. A non-empty g_dir also marks
// the setup as done, so the directory, images and mount are made once per process.
std::string g_dir;

// Opening with "wb" truncates the file, so nothing of a longer earlier input remains; an empty
// input leaves an empty file.
void WriteFile(const std::string& name, const void* data, size_t size)
{
    FILE* f = std::fopen((g_dir + "/" + name).c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void Setup()
{
    if (!g_dir.empty())
        return;
    qio_init();
    char tmpl[] = "/tmp/anim_fuzz_XXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    g_dir = tmpl;
    // Two small images for the descriptions to name.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 24, SDL_PIXELFORMAT_RGB24);
    // An 8-bit palette image beside the 24-bit one gives the loader both kinds of pixels.
    SDL_Surface* pal = SDL_CreateRGBSurface(0, 3, 1, 8, 0, 0, 0, 0);
    if (KMX_sdl_to_png(rgb, SDL_RWFromFile((g_dir + "/a.png").c_str(), "wb"), 1) != 0 ||
        KMX_sdl_to_png(pal, SDL_RWFromFile((g_dir + "/b.png").c_str(), "wb"), 1) != 0)
        std::abort();
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(pal);
    g_repository = qio_createRepository(0);
    if (!qio_mountDir(g_repository, "/", qio_FSTYPE_STDIO, nullptr, nullptr, g_dir.c_str(), nullptr, qio_MOUNT_TOP,
                      nullptr))
        std::abort();
    g_contentDir = qio_openDir(g_repository, "/", 0);
    // atexit takes a plain function, so the lambda captures nothing and uses the global path.
    // rmdir removes only an empty directory, hence the files go first.
    std::atexit([] {
        std::remove((g_dir + "/a.png").c_str());
        std::remove((g_dir + "/b.png").c_str());
        std::remove((g_dir + "/x.ani").c_str());
        ::rmdir(g_dir.c_str());
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    WriteFile("x.ani", data, size);
    Drawable* d = ReadGraphicFile("x.ani");
    DeleteDrawable(d);
    return 0;
}
