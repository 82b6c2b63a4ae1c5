// The default content of the SORVANE, NUVARI, BROGMASH and CORVATH
// conversations: per species a portrait in its own shape and colours whose
// mouth opens on the talking frames and whose ambient lights pulse on the
// frames its script names, a colour table with one colour map for each map
// the script fades to (the face is drawn through them, so that a mood
// shows in the skin's colour), music, and a voiced phrase table of the
// species' written lines (lines/).
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "binary_table.h"
#include "comm_content.h"
#include "lines/brogmash_lines.h"
#include "lines/corvath_lines.h"
#include "lines/corvath_rebel_lines.h"
#include "lines/nuvari_lines.h"
#include "lines/sorvane_lines.h"
#include "png_writer.h"
#include "sound_synth.h"

namespace {

using namespace commart;
using Bytes = std::vector<uint8_t>;

// The colour-map slot the conversations' colour tables fill: no other
// picture is drawn through it.
constexpr uint8_t kCommMapSlot = commart::kCommColourMap;

enum class Shape { Dome, Snout, Crest, Horned };

struct Look {
    Rgb back, skin, eye, light;
    Shape shape;
};

bool InHead(const Look& l, int x, int y)
{
    switch (l.shape) {
    case Shape::Dome: return InEllipse(x, y, 121, 56, 46, 48);
    case Shape::Snout: return InEllipse(x, y, 121, 50, 40, 38) || InEllipse(x, y, 121, 82, 34, 16);
    case Shape::Crest: return InEllipse(x, y, 121, 62, 52, 40) || (y < 40 && std::abs(x - 121) < (40 - y) / 2 + 4);
    default:
        return InEllipse(x, y, 121, 60, 50, 42) || InEllipse(x, y, 78, 22, 8, 18) || InEllipse(x, y, 164, 22, 8, 18);
    }
}

// The face and the mouth are paletted pictures drawn through the colour-map
// slot, so that the colour maps of the script tint the skin; these are
// their palette indexes (0 is transparent).
enum : uint8_t {
    kBackIndex = 1,  // 1..16: the background, darker to lighter downwards
    kShoulderIndex = 20,
    kSkinIndex = 21,
    kEyeIndex = 22,
    kPupilIndex = 23,
    kMouthIndex = 24,
};

struct IndexedCel {
    int w, h, hotX, hotY;
    Bytes pixels;
};

// A piece of the portrait as palette indexes, drawn by `paint` in portrait
// coordinates.
IndexedCel IndexedPiece(int px, int py, int w, int h, const std::function<uint8_t(int, int)>& paint)
{
    IndexedCel cel{w, h, -px, -py, Bytes(size_t(w * h), 0)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cel.pixels[size_t(y * w + x)] = paint(px + x, py + y);
    return cel;
}

IndexedCel Base(const Look& l)
{
    return IndexedPiece(0, 0, kPortraitW, kPortraitH, [l](int x, int y) {
        uint8_t c = uint8_t(kBackIndex + y / 8);
        if (y > 96 && x > 50 && x < 192)
            c = kShoulderIndex;
        if (InHead(l, x, y))
            c = kSkinIndex;
        if (InEllipse(x, y, 101, 48, 10, 7) || InEllipse(x, y, 141, 48, 10, 7))
            c = kEyeIndex;
        if (InEllipse(x, y, 101, 48, 3, 5) || InEllipse(x, y, 141, 48, 3, 5))
            c = kPupilIndex;
        if (InEllipse(x, y, 121, 80, 18, 3))
            c = kMouthIndex;
        return c;
    });
}

IndexedCel Mouth(double open)
{
    return IndexedPiece(99, 70, 44, 22, [open](int x, int y) {
        return InEllipse(x, y, 121, 80, 18, 2 + open * 8) ? kMouthIndex : kSkinIndex;
    });
}

// A portrait frame: paletted (the face, the mouths) or true colour (the
// lights, and the frames no animation shows).
struct PortraitCel {
    bool paletted;
    IndexedCel indexed;
    Cel rgba;
};

PortraitCel Paletted(IndexedCel cel) { return PortraitCel{true, std::move(cel), Cel{RgbaPicture(1, 1), 0, 0}}; }
PortraitCel TrueColour(Cel cel) { return PortraitCel{false, IndexedCel{}, std::move(cel)}; }

// Frame 0 the face, the talking frames a mouth opening wider on each, and
// for each ambient animation (first and last frame) a light of its own
// place and hue, brighter on each of its frames.
std::vector<PortraitCel> Portrait(const Look& l, int total, int talkFirst, int talkLast,
                                  const std::vector<std::pair<int, int>>& ambient)
{
    std::vector<PortraitCel> f(static_cast<size_t>(total),
                               TrueColour(Piece(0, 0, 1, 1, [](int, int, Rgb*) { return false; })));
    f[0] = Paletted(Base(l));
    const int talkCount = talkLast - talkFirst + 1;
    for (int i = 0; i < talkCount; ++i)
        f[static_cast<size_t>(talkFirst + i)] = Paletted(Mouth((i + 1.0) / talkCount));
    for (size_t a = 0; a < ambient.size(); ++a) {
        const int index = static_cast<int>(a);
        const int cx = 12 + (index % 8) * 31, cy = index < 8 ? 10 : 97;
        const Rgb hue{uint8_t((l.light.r + index * 37) % 256), uint8_t((l.light.g + index * 71) % 256), l.light.b};
        const int first = ambient[a].first, count = ambient[a].second - first + 1;
        for (int i = 0; i < count; ++i)
            f[static_cast<size_t>(first + i)] =
                TrueColour(Lamp(cx, cy, 5, hue, 0.25 + 0.75 * i / std::max(1, count - 1), l.back));
    }
    return f;
}

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A paletted PNG whose palette is a grey ramp (the colour maps give the
// real colours) and whose index 0 is transparent.
Bytes EncodeIndexedPng(const IndexedCel& cel)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(cel.w), png_uint_32(cel.h), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    png_byte trans[1] = {0};
    for (int i = 0; i < 256; ++i)
        entries[i] = png_color{uint8_t(i), uint8_t(i), uint8_t(i)};
    png_set_PLTE(png, info, entries, 256);
    png_set_tRNS(png, info, trans, 1, nullptr);
    png_write_info(png, info);
    for (int y = 0; y < cel.h; ++y)
        png_write_row(png, const_cast<png_bytep>(cel.pixels.data() + size_t(y) * size_t(cel.w)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void AddPortrait(ContentTree* tree, const std::string& species, const std::vector<PortraitCel>& cels)
{
    const std::string dir = "comm/" + species;
    std::string ani;
    for (size_t i = 0; i < cels.size(); ++i) {
        char file[96];
        std::snprintf(file, sizeof file, "%s_%03zu.png", species.c_str(), i);
        const PortraitCel& c = cels[i];
        if (c.paletted) {
            tree->addPackageFile(dir + "/" + file, EncodeIndexedPng(c.indexed));
            ani += std::string(file) + " 0 " + std::to_string(kCommMapSlot) + " " + std::to_string(c.indexed.hotX) +
                   " " + std::to_string(c.indexed.hotY) + "\n";
        } else {
            tree->addPackageFile(dir + "/" + file, EncodeRgbaPng(c.rgba.picture));
            ani += std::string(file) + " -1 -1 " + std::to_string(c.rgba.hotX) + " " + std::to_string(c.rgba.hotY) +
                   "\n";
        }
    }
    tree->addPackageFile(dir + "/" + species + ".ani", ani);
    tree->define("comm." + species + ".graphics", "GFXRES:" + dir + "/" + species + ".ani");
}


// A colour table of one map per skin tint: the portrait's background, eyes
// and mouth in their own colours, the skin and shoulders in the tint.
Bytes ColourTable(const Look& l, const std::vector<Rgb>& tints)
{
    std::vector<Bytes> entries;
    for (const Rgb& t : tints) {
        std::vector<Rgb> palette(256, Rgb{0, 0, 0});
        for (int k = 0; k < 16; ++k)
            palette[size_t(kBackIndex + k)] =
                Rgb{uint8_t(l.back.r + k), uint8_t(l.back.g + k), uint8_t(l.back.b + k)};
        palette[kShoulderIndex] = Rgb{uint8_t(t.r / 2), uint8_t(t.g / 2), uint8_t(t.b / 2)};
        palette[kSkinIndex] = t;
        palette[kEyeIndex] = l.eye;
        palette[kPupilIndex] = Rgb{10, 10, 10};
        palette[kMouthIndex] = Rgb{30, 10, 10};
        Bytes e{kCommMapSlot, kCommMapSlot};
        for (const Rgb& c : palette)
            e.insert(e.end(), {c.r, c.g, c.b});
        entries.push_back(e);
    }
    Bytes file = BinaryTableFile(entries);
    return file;
}

// The phrase texts of a species: its written lines (lines/), and any
// phrase without one named by number, so that the placeholder check finds
// it.
struct Lines {
    const char* speaker;
    const char* (*text)(int phrase);
};

std::vector<Phrase> PhraseList(const std::string& species, const Lines& lines, int count)
{
    std::vector<Phrase> out;
    for (int n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "phrase%03d", n);
        out.push_back(Phrase{name, WrittenLine(species.c_str(), lines.speaker, n, lines.text(n))});
    }
    return out;
}

// The portrait (its skin in the first tint), colour table, music and
// voiced phrase table of a species.
void AddSpecies(ContentTree* tree, const std::string& species, const Look& look, const std::vector<PortraitCel>& frames,
                const Lines& lines, int phraseCount, const std::vector<Rgb>& tints, double pitch, double musicRoot,
                int* serial)
{
    AddPortrait(tree, species, frames);
    const std::string table = "comm/" + species + "/" + species + ".ct";
    tree->addPackageFile(table, ColourTable(look, tints));
    tree->define("comm." + species + ".colortable", "BINTAB:" + table);
    const std::string music = "comm/" + species + "/" + species + "music.ogg";
    tree->addPackageFile(music, synth::EncodeOgg(synth::MusicLoop(musicRoot, 1.5, 2, 4.0), synth::kMusicRate, (*serial)++));
    tree->define("comm." + species + ".music", "MUSICRES:" + music);
    AddPhraseTable(tree, species, PhraseList(species, lines, phraseCount), pitch, serial, true);
}

// --- SORVANE ---

void AddSorvane(ContentTree* tree, int* serial)
{
    const Look look{{10, 10, 40}, {60, 90, 220}, {250, 230, 120}, {200, 160, 255}, Shape::Dome};
    const std::vector<std::pair<int, int>> ambient = {{6, 10}, {11, 19}, {20, 21}, {22, 23}, {24, 24}};
    // The colour maps: the traders' blue, the purple of trade, the red of anger.
    AddSpecies(tree, "sorvane", look, Portrait(look, 25, 1, 5, ambient), Lines{"SORVANE", SorvaneLine}, 281,
               {look.skin, {160, 70, 210}, {220, 50, 40}}, 200.0, 207.7, serial);
}


// --- NUVARI ---

void AddNuvari(ContentTree* tree, int* serial)
{
    const Look look{{5, 30, 30}, {80, 200, 180}, {255, 120, 60}, {120, 255, 220}, Shape::Snout};
    const std::vector<std::pair<int, int>> ambient = {{4, 8}, {9, 18}, {19, 28}, {29, 41}};
    AddSpecies(tree, "nuvari", look, Portrait(look, 42, 1, 3, ambient), Lines{"NUVARI", NuvariLine}, 93, {look.skin},
               160.0, 185.0, serial);
}


// --- BROGMASH ---

void AddBrogmash(ContentTree* tree, int* serial)
{
    const Look look{{35, 15, 5}, {170, 110, 60}, {255, 40, 20}, {255, 180, 80}, Shape::Horned};
    const std::vector<std::pair<int, int>> ambient = {{8, 11},  {12, 20}, {21, 26}, {27, 29},
                                                      {30, 41}, {42, 46}, {47, 51}, {52, 55}};
    AddSpecies(tree, "brogmash", look, Portrait(look, 56, 1, 7, ambient), Lines{"BROGMASH", BrogmashLine}, 152,
               {look.skin}, 95.0, 130.8, serial);
}


// --- CORVATH royalists and rebels ---

void AddCorvath(ContentTree* tree, int* serial)
{
    const Look look{{30, 5, 10}, {150, 30, 40}, {255, 220, 80}, {255, 90, 90}, Shape::Crest};
    const std::vector<std::pair<int, int>> ambient = {{4, 6},   {7, 9},   {10, 12}, {13, 15}, {16, 20},
                                                      {21, 25}, {26, 27}, {28, 29}, {30, 32}, {33, 35},
                                                      {36, 38}, {39, 41}, {42, 44}, {45, 47}, {48, 51}};
    AddSpecies(tree, "corvath", look, Portrait(look, 52, 1, 3, ambient), Lines{"CORVATH", CorvathLine}, 68,
               {look.skin}, 130.0, 155.6, serial);
    // The rebels speak through the same portrait with their own voice and
    // music.
    AddPhraseTable(tree, "corvath.rebel", PhraseList("corvath.rebel", Lines{"CORVATH REBEL", CorvathRebelLine}, 34),
                   150.0, serial, true);
    const std::string music = "comm/corvath/rebelmusic.ogg";
    tree->addPackageFile(music, synth::EncodeOgg(synth::MusicLoop(174.6, 1.5, 3, 4.0), synth::kMusicRate, (*serial)++));
    tree->define("comm.corvath.rebel.music", "MUSICRES:" + music);
}

}  // namespace

void AddNeighbourCommContent(ContentTree* tree, int* serial)
{
    AddSorvane(tree, serial);
    AddNuvari(tree, serial);
    AddBrogmash(tree, serial);
    AddCorvath(tree, serial);
}
