// Feeds one video container family to both decoders: the picture decoder
// decodes every frame into an image of the decoder's size, and the sound
// track decoder reads the whole track. The input is cut into the four files:
// 48 bytes of header, 4096 bytes of code table, one byte giving the number
// of frame offsets, the offsets, and the rest as the container.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/qio/qio.h"
#include "core/startup/startup_globals.h"
#include "media/sound/sound_decoder.h"
#include "media/video/video_decoder.h"

namespace {

std::string g_dir;
qio_Repository* g_repo = nullptr;
std::vector<std::vector<uint32_t>> g_rows;

void Setup()
{
    if (!g_dir.empty())
        return;
    qio_init();
    char tmpl[] = "/tmp/video_fuzz_XXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    g_dir = tmpl;
    g_repo = qio_createRepository(0);
    qio_mountDir(g_repo, "/", qio_FSTYPE_STDIO, nullptr, nullptr, g_dir.c_str(), nullptr, qio_MOUNT_RDONLY | qio_MOUNT_TOP,
                 nullptr);
    VideoDecoder_Init(0, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0);
    SoundDecoderFormats formats{0, 0, 24, 25, 22, 23};
    SoundDecoder_Init(0, &formats);
    std::atexit([] {
        for (const char* ext : {".duk", ".frm", ".hdr", ".tbl"})
            std::remove((g_dir + "/v" + ext).c_str());
        ::rmdir(g_dir.c_str());
    });
}

void Write(const char* ext, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen((g_dir + "/v" + ext).c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void* Line(VideoDecoder* d, uint32_t line)
{
    if (line >= g_rows.size() || int32_t(g_rows[line].size()) < d->canvasWidth)
        std::abort();  // the decoder asked for a row outside the image
    return g_rows[line].data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    size_t at = 0;
    auto take = [&](size_t n) {
        const size_t got = at + n <= size ? n : size - at;
        const uint8_t* p = data + at;
        at += got;
        return std::pair<const uint8_t*, size_t>{p, got};
    };
    auto [hdr, hdrSize] = take(48);
    auto [tbl, tblSize] = take(4096);
    auto [count, countSize] = take(1);
    auto [frm, frmSize] = take(countSize ? size_t(*count) * 4 : 0);
    auto [duk, dukSize] = take(size);
    Write(".hdr", hdr, hdrSize);
    Write(".tbl", tbl, tblSize);
    Write(".frm", frm, frmSize);
    Write(".duk", duk, dukSize);

    qio_DirHandle* dir = qio_openDir(g_repo, "/", 0);
    for (int factor = 0; factor <= 2; factor += 2) {
        ResolutionFactor = factor;
        if (VideoDecoder* d = VideoDecoder_Load(dir, "v.duk")) {
            d->canvasWidth = factor == 2 ? d->width - 4 : d->width;
            d->canvasHeight = factor == 2 ? d->height + 7 : d->height;
            g_rows.assign(size_t(d->canvasHeight), std::vector<uint32_t>(size_t(d->canvasWidth)));
            d->GetCanvasLine = Line;
            for (int i = 0; i < 64 && VideoDecoder_Decode(d) > 0; ++i) {
            }
            VideoDecoder_Free(d);
        }
    }
    ResolutionFactor = 0;
    if (SoundDecoder* s = SoundDecoder_Load(dir, "v.duk", 4096, 0, 0)) {
        for (int i = 0; i < 256 && SoundDecoder_Decode(s) > 0; ++i) {
        }
        SoundDecoder_Free(s);
    }
    qio_closeDir(dir);
    return 0;
}
