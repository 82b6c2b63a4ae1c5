// The default content of the QUENDEL, HARNASK, WEZZET and PLIM
// conversations: a portrait per species in its own shape and colours, whose
// talking mouth and ambient lights animate on the frames their scripts
// name, and a voiced phrase table of their written lines (lines/).
#include <cmath>
#include <string>
#include <vector>

#include "comm_content.h"
#include "lines/harnask_lines.h"
#include "lines/plim_lines.h"
#include "lines/quendel_lines.h"
#include "lines/wezzet_lines.h"

namespace {

using namespace commart;

// A Look holds a portrait's colours and the outline of its head. Head tests for shapes 0 to 2 by
// number, and any other value falls through to the crystal.
struct Look {
    Rgb back, skin, eye, light;
    int shape;  // 0 round, 1 tall, 2 wide, 3 crystal
};

// Tells whether the pixel lies on the head. The crystal is a diamond in which a row off centre
// counts double: it is under 90 pixels wide to each side at y = 56, but only 44 rows high above
// and below it at x = 121.
bool Head(const Look& l, int x, int y)
{
    switch (l.shape) {
    case 0: return InEllipse(x, y, 121, 60, 55, 45);
    case 1: return InEllipse(x, y, 121, 58, 36, 52);
    case 2: return InEllipse(x, y, 121, 66, 80, 32);
    default: return std::abs(x - 121) + std::abs(y - 56) * 2 < 90;
    }
}

Cel Base(const Look& l)
{
    // The painter captures the look by value, so it doesn't depend on the caller's reference. Its
    // tests run from back to front, and a later one overwrites the colour of an earlier one:
    // moving the skin test down would hide the eyes or the mouth.
    return Piece(0, 0, kPortraitW, kPortraitH, [l](int x, int y, Rgb* c) {
        *c = Rgb{uint8_t(l.back.r + y / 8), uint8_t(l.back.g + y / 8), uint8_t(l.back.b + y / 8)};
        if (Head(l, x, y))
            *c = l.skin;
        if (InEllipse(x, y, 100, 48, 9, 7) || InEllipse(x, y, 142, 48, 9, 7))
            *c = l.eye;
        if (InEllipse(x, y, 100, 48, 3, 5) || InEllipse(x, y, 142, 48, 3, 5))
            *c = Rgb{10, 10, 10};
        if (InEllipse(x, y, 121, 80, 18, 3))
            *c = Rgb{30, 10, 10};
        return true;
    });
}

Cel Mouth(const Look& l, double open)
{
    // The piece spans x 99-142 and y 72-91. The skin fill hides the closed mouth of the base frame
    // (x 103-139, y 77-83) before the open one is drawn, so keep this box around that mouth if
    // either moves.
    return Piece(99, 72, 44, 20, [l, open](int x, int y, Rgb* c) {
        *c = l.skin;
        if (InEllipse(x, y, 121, 80, 18, 2 + open * 8))
            *c = Rgb{30, 10, 10};
        return true;
    });
}

// Frames for each ambient animation (first frame, count): a light of its own
// place around the head, pulsing over the animation's frames.
void AddAmbient(std::vector<Cel>* f, const Look& l, int index, int first, int count)
{
    // Six columns stand 43 pixels apart, and each group of six lights switches between the top and
    // the bottom edge, moving 8 pixels inward after every twelve. Index 13 gives column 1 and the
    // third group: x = 57, y = 20.
    const int cx = 14 + (index % 6) * 43, cy = index / 6 % 2 == 0 ? 12 + (index / 12) * 8 : 96 - (index / 12) * 8;
    // Red and green step by different amounts and wrap at 256, while blue stays. For the quendel
    // light (120, 255, 160), index 1 gives (157, 70, 160).
    const Rgb hue{uint8_t((l.light.r + index * 37) % 256), uint8_t((l.light.g + index * 71) % 256), l.light.b};
    // The level climbs from a quarter to full: four frames give 0.25, 0.5, 0.75 and 1. The max
    // keeps a count of 1 from dividing by zero.
    for (int i = 0; i < count; ++i)
        (*f)[static_cast<size_t>(first + i)] = Lamp(cx, cy, 5, hue, 0.25 + 0.75 * i / std::max(1, count - 1), l.back);
}

std::vector<Cel> Portrait(const Look& l, int total, int talkFirst, int talkCount,
                          const std::vector<std::pair<int, int>>& ambient)
{
    // Every slot starts as a 1 x 1 placeholder, so a frame that no animation covers still holds a
    // valid picture. The ranges given must stay below total, as the writes into the vector are not
    // bounds-checked.
    std::vector<Cel> f(static_cast<size_t>(total), Piece(0, 0, 1, 1, [](int, int, Rgb*) { return false; }));
    f[0] = Base(l);
    // Adding 1.0 makes the division a floating one and leaves out the closed mouth, which frame 0
    // already shows. Three talk frames open by 1/3, 2/3 and 1.
    for (int i = 0; i < talkCount; ++i)
        f[static_cast<size_t>(talkFirst + i)] = Mouth(l, (i + 1.0) / talkCount);
    for (size_t a = 0; a < ambient.size(); ++a)
        AddAmbient(&f, l, static_cast<int>(a), ambient[a].first, ambient[a].second);
    return f;
}

std::string QuendelText(int n) { return WrittenLine("quendel", "QUENDEL", n, QuendelLine(n)); }

std::string HarnaskText(int n) { return WrittenLine("harnask", "HARNASK", n, HarnaskLine(n)); }

std::string WezzetText(int n) { return WrittenLine("wezzet", "WEZZET", n, WezzetLine(n)); }

std::string PlimText(int n) { return WrittenLine("plim", "PLIM", n, PlimLine(n)); }

}  // namespace

void AddSpeciesCommContent(ContentTree* tree, int* serial)
{
    const Look quendel{{10, 30, 20}, {90, 170, 110}, {240, 240, 120}, {120, 255, 160}, 0};
    // Pairs of first frame and count, which follow the talk frames without a gap: 4 + 9 = 13, and
    // the last, 159 + 4, meets the total of 163. A pair's position in the list also sets its
    // light's place and hue, so inserting one shifts all the later lights.
    std::vector<std::pair<int, int>> qa = {{4, 9},   {13, 9},   {22, 9},  {31, 9},   {40, 10},  {50, 9},   {59, 8},
                                           {67, 9},  {76, 9},   {85, 9},  {94, 9},   {103, 9},  {112, 9},  {121, 8},
                                           {129, 9}, {138, 8},  {146, 9}, {155, 2},  {157, 2},  {159, 4}};
    AddConversation(tree, "quendel", Portrait(quendel, 163, 1, 3, qa), Phrases(kQuendelPhraseCount, QuendelText),
                    180.0, 220.0, serial);

    const Look harnask{{30, 10, 30}, {150, 80, 170}, {255, 200, 40}, {255, 160, 255}, 2};
    std::vector<std::pair<int, int>> ha = {{5, 4},  {9, 4},  {13, 6}, {19, 3}, {22, 3}, {25, 3},
                                           {28, 3}, {31, 2}, {33, 7}, {40, 4}, {44, 4}};
    AddConversation(tree, "harnask", Portrait(harnask, 48, 1, 4, ha), Phrases(kHarnaskPhraseCount, HarnaskText),
                    140.0, 174.6, serial);

    const Look wezzet{{30, 30, 5}, {220, 200, 60}, {40, 40, 200}, {255, 255, 100}, 1};
    std::vector<std::pair<int, int>> wa = {{12, 10}, {22, 6}, {28, 5}, {33, 4}};
    AddConversation(tree, "wezzet", Portrait(wezzet, 37, 1, 11, wa), Phrases(kWezzetPhraseCount, WezzetText),
                    260.0, 246.9, serial);

    const Look plim{{5, 10, 35}, {90, 140, 230}, {200, 255, 255}, {120, 200, 255}, 3};
    std::vector<std::pair<int, int>> pa = {{4, 6},   {10, 5},  {15, 2},  {17, 3},  {20, 2},  {22, 8}, {30, 3},
                                           {33, 3},  {36, 25}, {61, 15}, {76, 17}, {93, 25}, {118, 11}};
    const std::vector<Cel> plimFrames = Portrait(plim, 129, 1, 3, pa);
    AddConversation(tree, "plim", plimFrames, Phrases(kPlimPhraseCount, PlimText), 330.0, 293.7, serial);
    // The angry colours below the high resolution: the colour table's second
    // map, on a portrait drawn through it.
    AddPalettedAnimation(tree, "comm.plim.graphics", "comm/plim", "plim", plimFrames);
    AddColorTable(tree, "comm.plim.colortable", "comm/plim/plim.ct", 2, Rgb{255, 60, 40});
    // The enemies' portrait: the same face in anger red.
    const Look angry{{40, 5, 5}, {200, 60, 60}, {255, 255, 255}, {255, 80, 40}, 3};
    // The same ambient list, total and talk range keep the frame numbers equal to those of the
    // friendly portrait.
    shipart::AddAnimation(tree, "comm.plim.angry.graphics", "comm/plimangry", "plimangry",
                          Portrait(angry, 129, 1, 3, pa));
}
