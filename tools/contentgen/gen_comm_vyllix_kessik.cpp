// The default content of the VYLLIX conversation, the KESSIK captains' and
// castaway's conversation and the KESSIK ruling council's ("hushward"): a
// portrait per speaker whose mouth and lights animate on the frames the
// scripts name, colour tables with the second map the VYLLIX prison and the
// council's welcome switch to, their music and alternate music, and voiced
// phrase tables of their written lines (lines/).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "binary_table.h"
#include "comm_content.h"
#include "lines/hushward_lines.h"
#include "lines/kessik_lines.h"
#include "lines/vyllix_lines.h"
#include "sound_synth.h"

namespace {

using namespace commart;

// A colour table of two maps for the talk's colour map: the base palette,
// then one tinted toward `tint`.
std::vector<uint8_t> TwoMapTable(Rgb tint)
{
    const std::vector<std::vector<uint8_t>> entries = {PortraitColourMap(tint, 0, 256),
                                                       PortraitColourMap(tint, 96, 256)};
    std::vector<uint8_t> file = BinaryTableFile(entries);
    return file;
}

struct Look {
    Rgb back, skin, eye, light;
};

// An animation of the portrait: first frame and frame count.
struct Span {
    int first, count;
};

// The frames of a portrait: the base picture (frame 0), a mouth opening
// over the talking frames, and for each ambient animation a light of its own
// place and hue, brighter on each of its frames.
std::vector<Cel> Frames(const Look& l, int total, const Painter& base, int mouthX, int mouthY, Span talk,
                        const std::vector<Span>& ambient)
{
    std::vector<Cel> f(static_cast<size_t>(total), Piece(0, 0, 1, 1, [](int, int, Rgb*) { return false; }));
    f[0] = Piece(0, 0, kPortraitW, kPortraitH, base);
    for (int i = 0; i < talk.count; ++i) {
        const double open = (i + 1.0) / talk.count;
        f[static_cast<size_t>(talk.first + i)] = Piece(mouthX - 22, mouthY - 10, 44, 20, [=](int x, int y, Rgb* c) {
            *c = l.skin;
            if (InEllipse(x, y, mouthX, mouthY, 18, 2 + open * 7))
                *c = Rgb{20, 5, 10};
            return true;
        });
    }
    for (size_t a = 0; a < ambient.size(); ++a) {
        const int index = static_cast<int>(a);
        const int cx = 12 + (index % 8) * 31, cy = (index / 8) % 2 == 0 ? 9 : 98;
        const Rgb hue{uint8_t((l.light.r + index * 53) % 256), uint8_t((l.light.g + index * 29) % 256), l.light.b};
        const Span s = ambient[a];
        for (int i = 0; i < s.count; ++i)
            f[static_cast<size_t>(s.first + i)] =
                Lamp(cx, cy, 5, hue, 0.2 + 0.8 * i / std::max(1, s.count - 1), l.back);
    }
    return f;
}

// --- the VYLLIX: a glowing, many-eyed jelly behind a shimmering shield ---

std::string VyllixText(int n) { return WrittenLine("vyllix", "VYLLIX", n, VyllixLine(n)); }

bool VyllixBase(int x, int y, Rgb* c)
{
    *c = Rgb{uint8_t(20 + y / 6), 5, uint8_t(40 + y / 4)};
    if (InEllipse(x, y, 121, 58, 62, 44))
        *c = Rgb{60, 200, 190};
    for (int e = 0; e < 5; ++e)
        if (InEllipse(x, y, 81 + e * 20, 44 + (e % 2) * 6, 6, 6))
            *c = Rgb{250, 250, 120};
    if (y > 90 && (x / 12) % 2 == 0 && InEllipse(x, y, 121, 90, 70, 20))
        *c = Rgb{40, 150, 150};
    return true;
}

// --- the KESSIK: a crested, slender avian head in blue and orange ---

std::string KessikText(int n) { return WrittenLine("kessik", "KESSIK", n, KessikLine(n)); }

bool KessikBase(int x, int y, Rgb* c)
{
    *c = Rgb{5, uint8_t(15 + y / 8), uint8_t(40 + y / 5)};
    if (InEllipse(x, y, 121, 62, 34, 42))
        *c = Rgb{70, 110, 220};
    if (y < 40 && std::abs(x - 121) < (40 - y) / 2 + 4 && y > 4)
        *c = Rgb{240, 140, 30};  // the crest
    if (InEllipse(x, y, 106, 50, 6, 5) || InEllipse(x, y, 136, 50, 6, 5))
        *c = Rgb{255, 230, 80};
    return true;
}

// --- the council: three KESSIK elders before a dark hall ---

std::string HushwardText(int n) { return WrittenLine("hushward", "KESSIK COUNCIL", n, HushwardLine(n)); }

bool HushwardBase(int x, int y, Rgb* c)
{
    *c = Rgb{uint8_t(10 + y / 10), 5, uint8_t(20 + y / 8)};
    for (int k = 0; k < 3; ++k) {
        const int cx = 61 + k * 60;
        if (InEllipse(x, y, cx, 64, 22, 32))
            *c = Rgb{uint8_t(60 + k * 20), 100, 200};
        if (y < 34 && y > 12 && std::abs(x - cx) < (34 - y) / 2 + 3)
            *c = Rgb{230, uint8_t(120 + k * 30), 30};
        if (InEllipse(x, y, cx - 8, 56, 4, 4) || InEllipse(x, y, cx + 8, 56, 4, 4))
            *c = Rgb{255, 230, 80};
    }
    return true;
}

void AddMusic(ContentTree* tree, const std::string& key, const std::string& file, double root, int pattern,
              int* serial)
{
    tree->addPackageFile(file, synth::EncodeOgg(synth::MusicLoop(root, 1.5, pattern, 4.0), synth::kMusicRate,
                                                (*serial)++));
    tree->define(key, "MUSICRES:" + file);
}

}  // namespace

void AddVyllixKessikCommContent(ContentTree* tree)
{
    int serial = 21000;

    const Look vyllix{{30, 5, 50}, {60, 200, 190}, {250, 250, 120}, {120, 255, 230}};
    const std::vector<Cel> vyllixFrames =
        Frames(vyllix, 85, VyllixBase, 121, 78, {1, 11}, {{12, 5}, {17, 5}, {22, 5}, {27, 20}, {47, 14}, {61, 24}});
    AddConversation(tree, "vyllix", vyllixFrames, Phrases(kVyllixPhraseCount, VyllixText), 300.0, 261.6, &serial);
    // The portrait is drawn through the talk's colour map, so that the
    // prison's tinted map shows on it.
    AddPalettedAnimation(tree, "comm.vyllix.graphics", "comm/vyllix", "vyllix", vyllixFrames);
    tree->addPackageFile("comm/vyllix/vyllix.ct", TwoMapTable(Rgb{40, 255, 220}));
    tree->define("comm.vyllix.colortable", "BINTAB:comm/vyllix/vyllix.ct");
    AddMusic(tree, "comm.vyllix.process.music", "comm/vyllix/vyllixprocess.ogg", 329.6, 3, &serial);

    const Look kessik{{5, 15, 40}, {70, 110, 220}, {255, 230, 80}, {255, 160, 40}};
    AddConversation(tree, "kessik",
                    Frames(kessik, 44, KessikBase, 121, 82, {0, 0},
                           {{1, 6}, {7, 9}, {16, 4}, {20, 4}, {24, 5}, {34, 4}, {38, 3}, {41, 3}}),
                    Phrases(kKessikPhraseCount, KessikText), 240.0, 185.0, &serial);
    AddMusic(tree, "comm.bimble.music", "comm/kessik/bimble.ogg", 138.6, 2, &serial);

    const Look council{{10, 5, 20}, {80, 100, 200}, {255, 230, 80}, {255, 120, 60}};
    std::vector<Span> ca;
    const int councilAnims[14][2] = {{1, 3},   {4, 8},   {9, 12},  {13, 18}, {19, 21}, {22, 25}, {26, 28},
                                     {29, 31}, {32, 38}, {39, 41}, {42, 45}, {46, 49}, {50, 55}, {56, 58}};
    for (const auto& a : councilAnims)
        ca.push_back(Span{a[0], a[1] - a[0] + 1});
    // Paletted, so that the council's own colours and its fades show.
    AddPalettedAnimation(tree, "comm.hushward.graphics", "comm/hushward", "hushward",
                         Frames(council, 59, HushwardBase, 121, 84, {0, 0}, ca));
    tree->addPackageFile("comm/hushward/hushward.ct", TwoMapTable(Rgb{255, 150, 60}));
    tree->define("comm.hushward.colortable", "BINTAB:comm/hushward/hushward.ct");
    AddMusic(tree, "comm.hushward.music", "comm/hushward/hushwardmusic.ogg", 110.0, 1, &serial);
    AddPhraseTable(tree, "hushward", Phrases(kHushwardPhraseCount, HushwardText), 200.0, &serial, true);
}
