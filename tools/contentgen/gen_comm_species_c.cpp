// The default content of the ZIBBIT, LYSSANE, talking pet, XANDREL, GANZ and
// FENLIMBOP conversations: for each a portrait whose mouth opens on the
// talking frames and whose lights pulse on the frames of each ambient
// animation its script names, a colour table, music, and a voiced phrase
// table whose words are in lines/, one file for each speaker.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "comm_content.h"
#include "lines/fenlimbop_lines.h"
#include "lines/ganz_lines.h"
#include "lines/lyssane_lines.h"
#include "lines/talkingpet_lines.h"
#include "lines/xandrel_lines.h"
#include "lines/zibbit_lines.h"
#include "sound_synth.h"

namespace {

using namespace commart;

struct Look {
    const char* name;
    Rgb back, skin, eye, light;
    double headRx, headRy;
};

Cel Empty(void)
{
    return Piece(0, 0, 1, 1, [](int, int, Rgb*) { return false; });
}

Cel Base(const Look& l)
{
    return Piece(0, 0, kPortraitW, kPortraitH, [l](int x, int y, Rgb* c) {
        *c = Rgb{uint8_t(l.back.r + y / 8), uint8_t(l.back.g + y / 8), uint8_t(l.back.b + y / 6)};
        if (InEllipse(x, y, 121, 58, l.headRx, l.headRy))
            *c = l.skin;
        if (InEllipse(x, y, 100, 48, 10, 7) || InEllipse(x, y, 142, 48, 10, 7))
            *c = l.eye;
        if (InEllipse(x, y, 100, 48, 3, 5) || InEllipse(x, y, 142, 48, 3, 5))
            *c = Rgb{10, 10, 10};
        if (InEllipse(x, y, 121, 78, 20, 3))
            *c = Rgb{30, 10, 10};
        return true;
    });
}

Cel Mouth(const Look& l, double open, int cx = 121)
{
    return Piece(cx - 24, 68, 48, 22, [l, open, cx](int x, int y, Rgb* c) {
        *c = l.skin;
        if (InEllipse(x, y, cx, 78, 20, 2 + open * 8))
            *c = Rgb{30, 10, 10};
        return true;
    });
}

// The frames of a portrait: the base, `talk` mouth frames from frame 1 (or
// from `talkFirst`), and a lamp for every ambient range {first, last}, each
// in its own place and hue, brighter on each of its frames. `total` frames
// in all. The lamps stand in rows of ten, from `firstRow` (the top row at
// y 9 or the bottom row at y 98) and then the other row; a portrait whose
// subtitles run along its top keeps its lamps at the bottom.
std::vector<Cel> Portrait(const Look& l, int talkFirst, int talkLast, const std::vector<std::pair<int, int>>& ambient,
                          int total, int firstRow = 9)
{
    std::vector<Cel> f(static_cast<size_t>(total), Empty());
    f[0] = Base(l);
    const int talk = talkLast - talkFirst + 1;
    for (int i = 0; i < talk; ++i)
        f[static_cast<size_t>(talkFirst + i)] = Mouth(l, (i + 1.0) / talk);
    for (size_t a = 0; a < ambient.size(); ++a) {
        const int index = static_cast<int>(a);
        const int otherRow = firstRow == 9 ? 98 : 9;
        const int cx = 12 + (index % 10) * 24, cy = (index / 10) % 2 == 0 ? firstRow : otherRow;
        const Rgb hue{uint8_t((l.light.r + index * 37) % 256), uint8_t((l.light.g + index * 71) % 256), l.light.b};
        const int first = ambient[a].first, count = ambient[a].second - first + 1;
        for (int i = 0; i < count; ++i)
            if (first + i < total)
                f[static_cast<size_t>(first + i)] =
                    Lamp(cx, cy, 5, hue, 0.25 + 0.75 * i / std::max(1, count - 1), l.back);
    }
    return f;
}

// The phrases of the table of `species` ("zibbit"): phrase n's text is
// line(n), or a numbered stand-in naming `name` where it has no words.
std::vector<Phrase> Texts(int count, const char* species, const char* name, const char* (*line)(int))
{
    std::vector<Phrase> out;
    for (int n = 1; n <= count; ++n) {
        char phrase[32];
        std::snprintf(phrase, sizeof phrase, "phrase%03d", n);
        out.push_back(Phrase{phrase, WrittenLine(species, name, n, line(n))});
    }
    return out;
}

void AddZibbit(ContentTree* tree, int* serial)
{
    const Look l{"ZIBBIT", {10, 30, 10}, {120, 200, 90}, {250, 240, 120}, {120, 255, 120}, 56, 42};
    const std::vector<std::pair<int, int>> ambient = {{5, 7},   {8, 10},  {11, 12}, {13, 14}, {15, 16}, {17, 19},
                                                      {20, 22}, {23, 24}, {25, 26}, {27, 28}, {29, 31}, {32, 34},
                                                      {35, 39}, {40, 45}, {46, 47}, {48, 49}};
    AddConversation(tree, "zibbit", Portrait(l, 1, 4, ambient, 50),
                    Texts(86, "zibbit", "ZIBBIT", ZibbitLine), 330.0, 261.6, serial);
}

void AddLyssane(ContentTree* tree, int* serial)
{
    const Look l{"LYSSANE", {30, 10, 40}, {230, 170, 200}, {90, 40, 160}, {255, 120, 220}, 50, 46};
    const std::vector<std::pair<int, int>> ambient = {{5, 6},   {7, 8},   {9, 10},  {11, 12}, {13, 14},
                                                      {15, 16}, {17, 18}, {19, 20}, {21, 26}, {27, 30},
                                                      {31, 36}, {37, 40}, {41, 43}, {44, 47}, {48, 50}};
    AddConversation(tree, "lyssane", Portrait(l, 1, 4, ambient, 51),
                    Texts(127, "lyssane", "LYSSANE", LyssaneLine), 300.0, 246.9, serial);
    AddColorTable(tree, "comm.lyssane.colortable", "comm/lyssane/lyssane.ct", 2, Rgb{80, 120, 255});
}

void AddTalkingPet(ContentTree* tree, int* serial)
{
    const Look l{"Talking pet", {20, 10, 20}, {170, 120, 60}, {255, 60, 200}, {255, 80, 255}, 44, 38};
    const std::vector<std::pair<int, int>> ambient = {{7, 9},   {10, 12}, {13, 15}, {16, 17}, {18, 20}, {21, 23},
                                                      {24, 25}, {26, 27}, {28, 31}, {32, 34}, {35, 39}, {40, 41},
                                                      {42, 47}, {48, 49}, {50, 51}, {52, 53}};
    AddConversation(tree, "talkingpet", Portrait(l, 1, 6, ambient, 54),
                    Texts(112, "talkingpet", "TALKING PET", TalkingPetLine), 140.0, 130.8, serial);
    // Maps 1-20: the pet's power pulsing through the portrait's colours.
    AddColorTable(tree, "comm.talkingpet.colortable", "comm/talkingpet/talkingpet.ct", 21, Rgb{255, 60, 255});
}

void AddXandrel(ContentTree* tree, int* serial)
{
    const Look l{"XANDREL", {5, 5, 25}, {90, 110, 160}, {255, 40, 40}, {80, 160, 255}, 60, 44};
    const std::vector<std::pair<int, int>> ambient = {{7, 12},  {13, 15}, {16, 18}, {19, 21}, {22, 28},
                                                      {29, 35}, {36, 43}, {44, 48}, {49, 49}};
    // The transition frame 1 and the talking frames 2-6 open the mouth. The
    // probe's nine lamps stand at the bottom, clear of its subtitles.
    AddConversation(tree, "xandrel", Portrait(l, 1, 6, ambient, 50, 98),
                    Texts(76, "xandrel", "XANDREL", XandrelLine), 95.0, 110.0, serial);
    // The extended game's colours: a second, darker and red map.
    AddColorTable(tree, "comm.xandrel.alt.colortable", "comm/xandrel/xandrelalt.ct", 2, Rgb{255, 60, 60});
    const std::string probe = "comm/xandrel/xandrelprobe.ogg";
    tree->addPackageFile(probe, synth::EncodeOgg(synth::MusicLoop(392.0, 1.0, 1, 3.0), synth::kMusicRate, (*serial)++));
    tree->define("comm.xandrel.probe.music", "MUSICRES:" + probe);
}

// The GANZ, or NORK: frames 119-126 show the whole portrait fading to
// grey, NORK's end.
std::vector<Cel> GanzFrames(const Look& l)
{
    const std::vector<std::pair<int, int>> ambient = {{12, 14},  {15, 19},  {20, 33}, {34, 40}, {41, 46},
                                                      {47, 57},  {58, 60},  {61, 64}, {65, 68}, {69, 70},
                                                      {71, 73},  {74, 79},  {80, 84}, {85, 89}, {90, 94},
                                                      {95, 98},  {99, 102}, {103, 118}};
    std::vector<Cel> f = Portrait(l, 1, 11, ambient, 127);
    for (int i = 0; i < 8; ++i) {
        const double k = 1.0 - (i + 1) / 9.0;
        const auto dim = [k](Rgb c) {
            const int grey = (c.r + c.g + c.b) / 3;
            return Rgb{uint8_t(grey + (c.r - grey) * k), uint8_t(grey + (c.g - grey) * k),
                       uint8_t(grey + (c.b - grey) * k)};
        };
        const Look faded{l.name, dim(l.back), dim(l.skin), dim(l.eye), dim(l.light), l.headRx, l.headRy};
        f[static_cast<size_t>(119 + i)] = Base(faded);
    }
    return f;
}

void AddGanz(ContentTree* tree, int* serial)
{
    const Look ganz{"GANZ", {30, 20, 10}, {200, 120, 60}, {255, 255, 80}, {255, 140, 40}, 66, 40};
    const Look nork{"NORK", {40, 10, 10}, {220, 90, 70}, {255, 255, 255}, {255, 60, 60}, 70, 44};
    AddConversation(tree, "ganz", GanzFrames(ganz), Texts(102, "ganz", "GANZ", GanzLine), 85.0, 98.0, serial);
    shipart::AddAnimation(tree, "comm.ganz.nork.graphics", "comm/ganz-nork", "ganznork", GanzFrames(nork));
    AddColorTable(tree, "comm.ganz.colortable", "comm/ganz/ganz.ct", 2, Rgb{120, 120, 120});
    const std::string music = "comm/ganz/norkmusic.ogg";
    tree->addPackageFile(music, synth::EncodeOgg(synth::MusicLoop(73.4, 1.0, 3, 4.0), synth::kMusicRate, (*serial)++));
    tree->define("comm.ganz.nork.music", "MUSICRES:" + music);
}

// Two FENLIMBOP side by side: the first on the left (mouth frames 18-22,
// transition 23-25), the second on the right (mouth 29-30, transition
// 26-28).
std::vector<Cel> FenlimbopFrames(void)
{
    const Rgb back{10, 30, 40}, left{90, 200, 170}, right{170, 200, 90}, mouth{20, 20, 30};
    std::vector<Cel> f(31, Empty());
    f[0] = Piece(0, 0, kPortraitW, kPortraitH, [=](int x, int y, Rgb* c) {
        *c = Rgb{uint8_t(back.r + y / 8), uint8_t(back.g + y / 8), uint8_t(back.b + y / 6)};
        if (InEllipse(x, y, 61, 58, 40, 38))
            *c = left;
        if (InEllipse(x, y, 182, 58, 40, 38))
            *c = right;
        for (int cx : {47, 75, 168, 196})
            if (InEllipse(x, y, cx, 46, 7, 7))
                *c = Rgb{250, 250, 250};
        for (int cx : {47, 75, 168, 196})
            if (InEllipse(x, y, cx, 46, 3, 3))
                *c = Rgb{0, 0, 0};
        if (InEllipse(x, y, 61, 78, 16, 2) || InEllipse(x, y, 182, 78, 16, 2))
            *c = mouth;
        return true;
    });
    auto Mouth2 = [&](int cx, Rgb skin, double open) {
        return Piece(cx - 20, 68, 40, 22, [=](int x, int y, Rgb* c) {
            *c = skin;
            if (InEllipse(x, y, cx, 78, 16, 2 + open * 8))
                *c = mouth;
            return true;
        });
    };
    for (int i = 0; i < 5; ++i)
        f[static_cast<size_t>(18 + i)] = Mouth2(61, left, (i + 1) / 5.0);
    // The transitions start from the closed mouth, where they end too when
    // the word passes to the other.
    for (int i = 0; i < 3; ++i) {
        f[static_cast<size_t>(23 + i)] = Mouth2(61, left, 0.2 * i);
        f[static_cast<size_t>(26 + i)] = Mouth2(182, right, 0.2 * i);
    }
    for (int i = 0; i < 2; ++i)
        f[static_cast<size_t>(29 + i)] = Mouth2(182, right, (i + 1) / 2.0);
    const std::vector<std::pair<int, int>> ambient = {{1, 4}, {5, 9}, {10, 17}};
    for (size_t a = 0; a < ambient.size(); ++a) {
        const int first = ambient[a].first, count = ambient[a].second - first + 1;
        for (int i = 0; i < count; ++i)
            f[static_cast<size_t>(first + i)] = Lamp(100 + static_cast<int>(a) * 21, 12, 5,
                                                     Rgb{uint8_t(120 + a * 60), 255, uint8_t(200 - a * 60)},
                                                     0.25 + 0.75 * i / std::max(1, count - 1), back);
    }
    return f;
}

void AddFenlimbop(ContentTree* tree, int* serial)
{
    AddConversation(tree, "fenlimbop", FenlimbopFrames(), Texts(334, "fenlimbop", "FENLIMBOP", FenlimbopLine),
                    240.0, 293.7, serial);
}

}  // namespace

void AddSpeciesCCommContent(ContentTree* tree, int* serial)
{
    AddZibbit(tree, serial);
    AddLyssane(tree, serial);
    AddTalkingPet(tree, serial);
    AddXandrel(tree, serial);
    AddGanz(tree, serial);
    AddFenlimbop(tree, serial);
}
