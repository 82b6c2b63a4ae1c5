// The default content's video: a few seconds of moving shapes with a tone,
// in the program's own video container, played as a presentation.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "content_tree.h"
#include "fixed_math.h"
#include "video/video_encoder.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr int kFrames = 44;  // three seconds at 14.622 frames per second

VideoPicture Frame(int f)
{
    VideoPicture p(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + x;
            p.grey[i] = 4;
            p.blue[i] = 4;  // deep blue night
            // A pale square crossing from left to right.
            const int sx = (4 * f) % (kWidth - 24);
            if (x >= sx && x < sx + 24 && y >= 20 && y < 44) {
                p.grey[i] = 20;
                p.blue[i] = 0;
            }
            // A red bar falling.
            const int by = 2 * f % (kHeight - 16);
            if (x >= 112 && x < 136 && y >= by && y < by + 16)
                p.red[i] = 8;
        }
    }
    return p;
}

std::vector<int16_t> Tone(int pairs)
{
    std::vector<int16_t> sound;
    sound.reserve(size_t(pairs) * 2);
    for (int i = 0; i < pairs; ++i) {
        // 440 Hz at 22050 samples a second, faded in and out over 0.1 s;
        // integer arithmetic, so every build writes the same samples.
        const int64_t fade = std::min<int64_t>(2205, std::min(i, pairs - i));
        const auto turn = static_cast<fixedmath::Turn>(uint64_t(i) * 440u * (uint64_t(1) << 32) / 22050u);
        const auto s = int16_t(6000 * fade * fixedmath::SinQ30(turn) / 2205 / (int64_t(1) << 30));
        sound.push_back(s);
        sound.push_back(s);
    }
    return sound;
}

}  // namespace

void AddVideoContent(ContentTree* tree)
{
    std::vector<VideoPicture> frames;
    for (int f = 0; f < kFrames; ++f)
        frames.push_back(Frame(f));
    EncodedVideo v = EncodeVideo(frames, Tone(kFrames * kVideoSamplesPerFrame));
    tree->addPackageFile("video/drumall.duk", std::move(v.duk));
    tree->addPackageFile("video/drumall.frm", std::move(v.frm));
    tree->addPackageFile("video/drumall.hdr", std::move(v.hdr));
    tree->addPackageFile("video/drumall.tbl", std::move(v.tbl));
    tree->define("slides.drumall", "3DOVID:video/drumall.duk");
}
