// The default content of the HOLLEK conversation: a broad-jawed golden
// portrait whose mouth opens on the talking frames and whose ambient lights
// pulse on the frames the script names, its colour table, its music and the
// one it plays once they hold the QUARREX, and a voiced phrase table of its
// written lines (lines/).
#include <algorithm>
#include <string>
#include <vector>

#include "comm_content.h"
#include "lines/hollek_lines.h"
#include "sound_synth.h"

namespace {

using namespace commart;

struct Look {
    Rgb back, skin, eye, light;
};

Cel HollekBase(const Look& l)
{
    return Piece(0, 0, kPortraitW, kPortraitH, [l](int x, int y, Rgb* c) {
        *c = Rgb{uint8_t(l.back.r + y / 6), uint8_t(l.back.g + y / 6), uint8_t(l.back.b + y / 10)};
        // a wide, flat-topped head on heavy shoulders
        if (InEllipse(x, y, 121, 62, 70, 40) && y > 24)
            *c = l.skin;
        if (y > 92 && x > 40 && x < 202)
            *c = Rgb{uint8_t(l.skin.r / 2), uint8_t(l.skin.g / 2), uint8_t(l.skin.b / 2)};
        if (InEllipse(x, y, 96, 50, 12, 6) || InEllipse(x, y, 146, 50, 12, 6))
            *c = l.eye;
        if (InEllipse(x, y, 96, 50, 3, 5) || InEllipse(x, y, 146, 50, 3, 5))
            *c = Rgb{10, 10, 10};
        if (InEllipse(x, y, 121, 80, 24, 3))
            *c = Rgb{40, 20, 0};
        return true;
    });
}

Cel HollekMouth(const Look& l, double open)
{
    return Piece(93, 70, 56, 22, [l, open](int x, int y, Rgb* c) {
        *c = l.skin;
        if (InEllipse(x, y, 121, 80, 24, 2 + open * 8))
            *c = Rgb{40, 20, 0};
        return true;
    });
}

// One light per ambient animation, each in its own place and hue, brighter
// on each of its frames.
std::vector<Cel> HollekFrames(const Look& l)
{
    const std::vector<std::pair<int, int>> ambient = {
        {4, 6},   {7, 10},  {11, 12}, {13, 17}, {18, 19}, {20, 21}, {22, 24}, {25, 26},
        {27, 29}, {30, 31}, {32, 33}, {34, 35}, {36, 37}, {38, 39}, {40, 41}, {42, 44}};
    std::vector<Cel> f(45, Piece(0, 0, 1, 1, [](int, int, Rgb*) { return false; }));
    f[0] = HollekBase(l);
    for (int i = 0; i < 3; ++i)
        f[static_cast<size_t>(1 + i)] = HollekMouth(l, (i + 1.0) / 3);
    for (size_t a = 0; a < ambient.size(); ++a) {
        const int index = static_cast<int>(a);
        const int cx = 14 + (index % 8) * 30, cy = index < 8 ? 10 : 98;
        const Rgb hue{uint8_t((l.light.r + index * 37) % 256), uint8_t((l.light.g + index * 71) % 256), l.light.b};
        const int first = ambient[a].first, count = ambient[a].second - first + 1;
        for (int i = 0; i < count; ++i)
            f[static_cast<size_t>(first + i)] = Lamp(cx, cy, 5, hue, 0.25 + 0.75 * i / std::max(1, count - 1), l.back);
    }
    return f;
}

std::string HollekText(int n) { return WrittenLine("hollek", "HOLLEK", n, HollekLine(n)); }

}  // namespace

void AddHomeworldCommContent(ContentTree* tree, int* serial)
{
    const Look hollek{{25, 20, 5}, {210, 180, 40}, {120, 20, 20}, {255, 230, 60}};
    AddConversation(tree, "hollek", HollekFrames(hollek), Phrases(kHollekPhraseCount, HollekText), 120.0, 164.8,
                    serial);
    const std::string alt = "comm/hollek/hollekquarrex.ogg";
    tree->addPackageFile(alt, synth::EncodeOgg(synth::MusicLoop(196.0, 2.0, 1, 4.0), synth::kMusicRate, (*serial)++));
    tree->define("comm.hollek.quarrex.music", "MUSICRES:" + alt);
}
