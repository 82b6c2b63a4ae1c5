// Pieces of the conversations' default content that every species uses:
// portrait pieces, voiced phrase tables and a whole conversation's set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content_tree.h"
#include "species_art.h"

namespace commart {

using shipart::Cel;

constexpr int kPortraitW = 243;  // the dialogue window at resolution factor 0
constexpr int kPortraitH = 107;

struct Rgb {
    uint8_t r, g, b;
};

using Painter = std::function<bool(int x, int y, Rgb* out)>;

// A w x h piece placed at (px, py) of the portrait, drawn in portrait
// coordinates.
Cel Piece(int px, int py, int w, int h, const Painter& paint);
bool InEllipse(int x, int y, double cx, double cy, double rx, double ry);
// A round light of radius r at `level` (0..1) of its colour over `back`.
Cel Lamp(int cx, int cy, int r, Rgb on, double level, Rgb back);

struct Phrase {
    std::string name;
    std::string text;
};
std::vector<float> Voice(double pitch, double seconds, int seed);
// How long each subtitle page (line) of a phrase takes to read, in ms: the
// phrase's voice clip lasts their sum, so that no page goes before it is read.
std::vector<int> ReadingTimes(const std::string& text);
int TotalMilliseconds(const std::vector<int>& pages);
// The timestamps of a phrase's pages: "1500" or "2300,1500".
std::string TimestampList(const std::vector<int>& pages);
void AddPhraseTable(ContentTree* tree, const std::string& species, const std::vector<Phrase>& phrases, double pitch,
                    int* serial, bool clipEach);
// Phrases "phrase001".. with the texts text(1)..text(count).
std::vector<Phrase> Phrases(int count, std::string (*text)(int));
// Phrase n of the table of `species` ("quendel", "corvath.rebel") as it is
// spoken: its written words alone, with no mark of who speaks them; where
// there are none, a numbered stand-in that the placeholder check reports
// ("QUENDEL phrase 12.", or "QUENDEL question 4." for one of the
// captain's lines), `name` naming the speaker.
std::string WrittenLine(const char* species, const char* name, int n, const char* words);
// The colour map the talks' own colour tables set and their paletted
// portraits are drawn through: no other picture uses it, so what a talk
// leaves there is seen by no one after it.
constexpr uint8_t kCommColourMap = 210;
// A colour-table entry for that map: the portraits' base palette (16 plain
// colours, a 6x6x6 cube, 24 greys) blended toward `tint` by mix/256 and
// lit at light/256.
std::vector<uint8_t> PortraitColourMap(Rgb tint, int mix, int light);
// A colour table of `count` entries for the talks' map: the first the base
// palette, each later one tinted and darker, no two alike.
void AddColorTable(ContentTree* tree, const std::string& key, const std::string& path, int count, Rgb tint);
// The frames as pictures of palette indexes drawn through the talks' colour
// map: each pixel takes the nearest of the palette's 256 colours (the last
// one is kept for the see-through pixels). The palette is the base palette
// when none is given.
void AddPalettedAnimation(ContentTree* tree, const std::string& key, const std::string& dir, const std::string& name,
                          const std::vector<Cel>& cels, const uint8_t* palette = nullptr);
// The portrait, colour table, music and voiced phrase table of a species.
void AddConversation(ContentTree* tree, const std::string& species, const std::vector<Cel>& frames,
                     const std::vector<Phrase>& phrases, double pitch, double musicRoot, int* serial);

}  // namespace commart

// The QUENDEL, HARNASK, WEZZET and PLIM conversations.
void AddSpeciesCommContent(ContentTree* tree, int* serial);

// The conversations of the species at their homeworlds and special sites.
void AddHomeworldCommContent(ContentTree* tree, int* serial);

// The VYLLIX, KESSIK and KESSIK council conversations.
void AddVyllixKessikCommContent(ContentTree* tree);
// The SORVANE, NUVARI, BROGMASH and CORVATH conversations.
void AddNeighbourCommContent(ContentTree* tree, int* serial);
// The ZIBBIT, LYSSANE, talking pet, XANDREL, GANZ and FENLIMBOP conversations.
void AddSpeciesCCommContent(ContentTree* tree, int* serial);
