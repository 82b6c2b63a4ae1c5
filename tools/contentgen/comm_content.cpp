// The default content of the conversations: per built conversation a
// portrait whose eyes, mouth and lights visibly animate, its colour table,
// music, and a phrase table with a synthesized voice clip and a subtitle
// timestamp for every phrase; and the robot voice of the seeded star map.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "binary_table.h"
#include "comm_content.h"
#include "content_tree.h"
#include "lines/captain_lines.h"
#include "lines/dravvi_lines.h"
#include "lines/gostrane_lines.h"
#include "lines/omberlux_lines.h"
#include "lines/probe_lines.h"
#include "lines/rindak_lines.h"
#include "lines/robot_lines.h"
#include "lines/temurak_lines.h"
#include "png_writer.h"
#include "sound_synth.h"
#include "species_art.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

namespace commart {

// A piece of the portrait: a w x h picture placed at (px, py) of the
// portrait, drawn by `paint` in portrait coordinates.
Cel Piece(int px, int py, int w, int h, const Painter& paint)
{
    // The hot spot is the negated position, so drawing the cel at the portrait's origin puts its
    // top left pixel at (px, py). A piece at (95, 84) gets hot spot (-95, -84).
    Cel cel{RgbaPicture(w, h), -px, -py};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The painter is given portrait coordinates, not cel coordinates, so a piece can reuse
            // the ellipse numbers of its base picture and line up with it. Where it returns false
            // the pixel is not written, and any colour it stored is dropped.
            Rgb c{};
            if (paint(px + x, py + y, &c))
                cel.picture.set(x, y, c.r, c.g, c.b, 255);
        }
    return cel;
}

bool InEllipse(int x, int y, double cx, double cy, double rx, double ry)
{
    // Guards the divisions below; an ellipse without area contains no pixel.
    if (rx <= 0 || ry <= 0)
        return false;
    // Pixels are tested at their centres, which keeps shapes symmetric about an integer centre.
    // With cx 10 and rx 2, pixels 8 to 11 pass and 12 fails at 1.25, so a shape is exactly 2 * rx
    // wide and fits the box that Lamp cuts.
    const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}


Cel Lamp(int cx, int cy, int r, Rgb on, double level, Rgb back)
{
    return Piece(cx - r, cy - r, 2 * r, 2 * r, [=](int x, int y, Rgb* c) {
        *c = back;
        // The level must stay within 0 to 1: a bright channel of 255 times more than 1 would no
        // longer fit its byte. Fractions are cut off, so 255 at 0.3 becomes 76.
        if (InEllipse(x, y, cx, cy, r, r))
            *c = Rgb{uint8_t(on.r * level), uint8_t(on.g * level), uint8_t(on.b * level)};
        return InEllipse(x, y, cx, cy, r, r);
    });
}

// A voiced phrase: a buzzing tone at the species' pitch, cut into syllables.
std::vector<float> Voice(double pitch, double seconds, int seed)
{
    // A text-only run gets an empty clip here, but the callers still write the file and count its
    // serial, so tables and numbering match a full run.
    if (synth::TextOnly())
        return {};
    const int rate = synth::kMusicRate;
    const int n = static_cast<int>(seconds * rate);
    std::vector<float> out(static_cast<size_t>(n));
    double phase = 0;
    // The seed picks one of five syllable lengths, 0.18 to 0.26 seconds, and below also shifts the
    // vibrato. Neighbouring phrases therefore differ in rhythm while the result stays repeatable.
    const double syllable = 0.18 + (seed % 5) * 0.02;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // A 5 Hz vibrato of 8 percent and a slow drift of 5 percent add up to at most 13 percent,
        // so a pitch of 110 stays between about 96 and 124 Hz.
        const double f = pitch * (1 + 0.08 * std::sin(2 * kPi * 5 * t + seed) + 0.05 * std::sin(2 * kPi * t * 0.7));
        // The phase is accumulated in cycles rather than computed as f * t, because the pitch
        // changes with every sample and a direct product would bend the wave. Wrapping it to 0..1
        // lets the next step turn it into a sawtooth from -1 to 1.
        phase += f / rate;
        phase -= std::floor(phase);
        const double saw = 2 * phase - 1;
        // The squared half sine reaches zero at each syllable boundary, so the cuts between
        // syllables do not click.
        const double env = std::pow(std::sin(kPi * std::fmod(t, syllable) / syllable), 2.0);
        // Ramps over the first and last 50 ms. The end needs it because the clip can stop in the
        // middle of a syllable.
        const double fade = std::min(1.0, std::min(t, seconds - t) * 20);
        out[static_cast<size_t>(i)] = static_cast<float>(0.35 * saw * env * fade);
    }
    return out;
}

std::vector<int> ReadingTimes(const std::string& text)
{
    // A subtitle page is one line of the phrase; a reader takes 80 ms a
    // character and at least a second and a half for a page.
    std::vector<int> pages;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const size_t length = (end == std::string::npos ? text.size() : end) - start;
        // Blank lines add no page, except that an empty first line does, so the list is never
        // empty and a phrase without text still lasts 1500 ms. Ten characters give 1300, raised to
        // 1500; twenty give 2100. Length is counted in bytes.
        if (length > 0 || pages.empty())
            pages.push_back(std::max(1500, 80 * static_cast<int>(length) + 500));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pages;
}

int TotalMilliseconds(const std::vector<int>& pages)
{
    int total = 0;
    for (int ms : pages)
        total += ms;
    return total;
}

std::string TimestampList(const std::vector<int>& pages)
{
    std::string list;
    // The comma goes before all but the first number, so two pages read 1500,2100 with nothing
    // trailing.
    for (size_t i = 0; i < pages.size(); ++i)
        list += (i ? "," : "") + std::to_string(pages[i]);
    return list;
}

// Writes the phrase table with a clip per phrase (or the shared clip) and
// its timestamps, and binds the key.
void AddPhraseTable(ContentTree* tree, const std::string& species, const std::vector<Phrase>& phrases,
                    double pitch, int* serial, bool clipEach)
{
    const std::string dir = "comm/" + species + "/";
    std::string table, stamps;
    for (size_t i = 0; i < phrases.size(); ++i) {
        const Phrase& p = phrases[i];
        const std::vector<int> pages = ReadingTimes(p.text);
        // The clip is made as long as all subtitle pages together, so voice and text end at the
        // same time. Pages of 1500 and 2100 ms give 3.6 seconds. Changing ReadingTimes changes
        // both.
        const double seconds = TotalMilliseconds(pages) / 1000.0;
        std::string clip = clipEach ? p.name + ".ogg" : "";
        // The phrase's index seeds its voice, while the serial runs on through the caller's
        // counter, so each encoded clip is passed a different number.
        if (clipEach)
            tree->addPackageFile(dir + clip, synth::EncodeOgg(Voice(pitch, seconds, static_cast<int>(i)), synth::kMusicRate,
                                                          (*serial)++));
        // An entry is a header line and then the text, as in "#(phrase001) phrase001.ogg". Without
        // a clip of its own the header ends at the bracket. The timestamp file repeats the same
        // name, which ties the two files together.
        table += "#(" + p.name + ")" + (clip.empty() ? "" : " " + clip) + "\n" + p.text + "\n";
        stamps += "#(" + p.name + ") " + TimestampList(pages) + "\n";
    }
    tree->addPackageFile(dir + species + ".txt", table);
    tree->addPackageFile(dir + species + ".ts", stamps);
    // Three fields separated by colons: the table, the clip folder with its closing slash, and the
    // timestamps. The clip names inside the table carry no folder.
    tree->define("comm." + species + ".dialogue",
                 "CONVERSATION:" + dir + species + ".txt:" + dir + ":" + dir + species + ".ts");
}

std::string WrittenLine(const char* species, const char* name, int n, const char* words)
{
    // Only a null pointer selects the made-up line; an empty string is returned as it is. For name
    // X and n 3 the result is "X question 3." or "X phrase 3.", depending on whether the captain
    // speaks that line.
    if (words)
        return words;
    return std::string(name) + (captainlines::IsCaptainLine(species, n) ? " question " : " phrase ") +
           std::to_string(n) + ".";
}

std::vector<Phrase> Phrases(int count, std::string (*text)(int))
{
    std::vector<Phrase> out;
    // Phrase numbers start at 1 and are handed to the text function unchanged, so phrase001 holds
    // text(1). It stands at index 0, which is the seed its voice gets.
    for (int n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "phrase%03d", n);
        out.push_back(Phrase{name, text(n)});
    }
    return out;
}

void AddConversation(ContentTree* tree, const std::string& species, const std::vector<Cel>& frames,
                     const std::vector<Phrase>& phrases, double pitch, double musicRoot, int* serial)
{
    shipart::AddAnimation(tree, "comm." + species + ".graphics", "comm/" + species, species, frames);
    // Every conversation added here binds its key to the same table path, and this function adds
    // no colour file.
    tree->define("comm." + species + ".colortable", "BINTAB:colors/main.ct");
    const std::string music = "comm/" + species + "/" + species + "music.ogg";
    // The music takes one serial before the phrases take one each. A conversation of 10 phrases
    // uses 11, so adding a phrase moves the numbers of all clips encoded after it.
    tree->addPackageFile(music, synth::EncodeOgg(synth::MusicLoop(musicRoot, 1.5, 2, 4.0), synth::kMusicRate, (*serial)++));
    tree->define("comm." + species + ".music", "MUSICRES:" + music);
    AddPhraseTable(tree, species, phrases, pitch, serial, true);
}

namespace {


}  // namespace

// Returns 770 bytes: two leading map numbers, then 256 colours of three bytes made of 16 plain
// colours, a 216-colour cube and 24 greys. AddPalettedAnimation relies on the two-byte offset.
std::vector<uint8_t> PortraitColourMap(Rgb tint, int mix, int light)
{
    static const Rgb plain[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                  {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                  {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                  {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    std::vector<Rgb> p(plain, plain + 16);
    // Blue runs fastest, so a cube colour has index 16 + 36r + 6g + b; full red lands at 196.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(Rgb{uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
    // The greys run from 8 to 238 and bring the count to exactly 256.
    for (int i = 0; i < 24; ++i)
        p.push_back(Rgb{uint8_t(8 + i * 10), uint8_t(8 + i * 10), uint8_t(8 + i * 10)});
    std::vector<uint8_t> e{kCommColourMap, kCommColourMap};
    // Blends towards the tint by mix/256, then dims by light/256. Both must lie in 0..256 to keep
    // the result in a byte. Channel 170 with tint 255, mix 96 and light 216 becomes 201, then 169.
    // Mix 0 with light 256 leaves colours unchanged.
    const auto channel = [&](int c, int t) { return uint8_t((c * (256 - mix) + t * mix) / 256 * light / 256); };
    for (const Rgb& c : p)
        e.insert(e.end(), {channel(c.r, tint.r), channel(c.g, tint.g), channel(c.b, tint.b)});
    return e;
}

void AddColorTable(ContentTree* tree, const std::string& key, const std::string& path, int count, Rgb tint)
{
    std::vector<std::vector<uint8_t>> entries;
    // Map 0 is the untinted palette. The others come in groups of four that dim from 216 to 96,
    // with the tint 8 stronger in each new group: map 6 gets mix 104 and light 176. The mix stays
    // within 256 up to a count of 85.
    for (int m = 0; m < count; ++m)
        entries.push_back(m == 0 ? PortraitColourMap(tint, 0, 256)
                                 : PortraitColourMap(tint, 96 + 8 * ((m - 1) / 4), 216 - 40 * ((m - 1) % 4)));
    std::vector<uint8_t> file = BinaryTableFile(entries);
    tree->addPackageFile(path, file);
    tree->define(key, "BINTAB:" + path);
}

void AddPalettedAnimation(ContentTree* tree, const std::string& key, const std::string& dir, const std::string& name,
                          const std::vector<Cel>& cels, const uint8_t* palette)
{
    // This index is reserved for transparent pixels. The search below stops before it, so an
    // opaque pixel cannot turn see-through even if that palette entry matches best.
    constexpr int kSeeThrough = 255;
    // The default palette lives in this vector, and the pointer set below looks into it past the
    // two leading bytes. It must therefore stay in scope until the last frame is encoded.
    const std::vector<uint8_t> base = PortraitColourMap(Rgb{0, 0, 0}, 0, 256);
    if (!palette)
        palette = base.data() + 2;
    // Remembers the answer per colour across all frames, so the search over 255 entries runs once
    // for each distinct colour.
    std::map<uint32_t, uint8_t> nearest;
    auto indexOf = [&](uint8_t r, uint8_t g, uint8_t b) {
        const uint32_t rgb = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        const auto found = nearest.find(rgb);
        if (found != nearest.end())
            return found->second;
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < kSeeThrough; ++i) {
            const long dr = long(palette[3 * i]) - r, dg = long(palette[3 * i + 1]) - g,
                       db = long(palette[3 * i + 2]) - b;
            const long d = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index when distances tie. In the default
            // palette black becomes 0, not its twin at 16. A negative distance means nothing has
            // been tried yet.
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        nearest.emplace(rgb, uint8_t(best));
        return uint8_t(best);
    };
    std::string ani;
    for (size_t f = 0; f < cels.size(); ++f) {
        const RgbaPicture& p = cels[f].picture;
        std::vector<uint8_t> indexes(static_cast<size_t>(p.w) * static_cast<size_t>(p.h));
        for (size_t k = 0; k < indexes.size(); ++k) {
            const uint8_t* px = &p.rgba[k * 4];
            // Transparency is all or nothing: alpha below 128 vanishes, and the rest is drawn
            // fully opaque.
            indexes[k] = px[3] < 128 ? uint8_t(kSeeThrough) : indexOf(px[0], px[1], px[2]);
        }
        char file[96];
        std::snprintf(file, sizeof file, "%s_%03zu.png", name.c_str(), f);
        tree->addPackageFile(dir + "/" + file, EncodeIndexedPng(p.w, p.h, indexes.data(), palette, kSeeThrough));
        // One line per frame, in frame order. The hot spots are carried over unchanged, since they
        // place each piece on the portrait.
        ani += std::string(file) + " -1 " + std::to_string(kCommColourMap) + " " + std::to_string(cels[f].hotX) +
               " " + std::to_string(cels[f].hotY) + "\n";
    }
    tree->addPackageFile(dir + "/" + name + ".ani", ani);
    tree->define(key, "GFXRES:" + dir + "/" + name + ".ani");
}

}  // namespace commart

namespace {

using namespace commart;

// --- the TEMU-RAK: a horned crimson head with amber eyes ---

bool TemurakBase(int x, int y, Rgb* c)
{
    *c = Rgb{uint8_t(40 + y / 4), 8, uint8_t(16 + y / 6)};
    // Later shapes paint over earlier ones, so the order is head, horns, eyes, pupils, mouth.
    if (InEllipse(x, y, 121, 70, 62, 52))
        *c = Rgb{150, 40, 30};
    // horns
    for (int side : {-1, 1}) {
        const double hx = 121 + side * 50;
        // The horns lean outwards as they rise: the left one's centre moves from 71 near y 40 to
        // 47 at the top, while its half width shrinks from 7 to 4.
        if (y < 40 && std::abs(x - (hx + side * (40 - y) * 0.6)) < 4 + (y / 10))
            *c = Rgb{220, 200, 160};
    }
    if (InEllipse(x, y, 96, 58, 11, 8) || InEllipse(x, y, 146, 58, 11, 8))
        *c = Rgb{255, 190, 40};
    if (InEllipse(x, y, 96, 58, 4, 6) || InEllipse(x, y, 146, 58, 4, 6))
        *c = Rgb{20, 0, 0};
    if (InEllipse(x, y, 121, 92, 22, 4))
        *c = Rgb{60, 0, 0};
    return true;
}

// The mouth opened by `open` (0 closed .. 1 wide).
Cel TemurakMouth(double open)
{
    return Piece(95, 84, 52, 20, [open](int x, int y, Rgb* c) {
        *c = Rgb{150, 40, 30};
        // The piece first fills itself with face colour to cover the mouth of the base picture.
        // The opening then grows from a half height of 2 when closed to 11 when wide.
        if (InEllipse(x, y, 121, 92, 22, 2 + open * 9))
            *c = open > 0 ? Rgb{30, 0, 0} : Rgb{60, 0, 0};
        // The tongue appears from the 0.35 frame on; the transition frame at 0.15 stays below the
        // limit.
        if (open > 0.3 && InEllipse(x, y, 121, 92 + open * 5, 10, 2 + open * 2))
            *c = Rgb{200, 60, 80};
        return true;
    });
}

// An eye: lid closed by `shut` (0 open .. 1 shut), iris hue by `glow`.
Cel TemurakEye(int cx, double shut, int glow)
{
    return Piece(cx - 13, 48, 26, 20, [=](int x, int y, Rgb* c) {
        *c = Rgb{150, 40, 30};
        // The green channel is the tighter limit on glow: 7 gives 255, and 8 would overflow the
        // byte.
        if (InEllipse(x, y, cx, 58, 11, 8)) {
            *c = Rgb{255, uint8_t(150 + glow * 15), uint8_t(40 + glow * 30)};
            if (InEllipse(x, y, cx, 58, 4, 6))
                *c = Rgb{20, 0, 0};
            // The lid comes down from the top. The eye covers rows 50 to 65, so shut 0 hides
            // nothing, 0.3 hides rows 50 to 55, and 1 hides it all.
            if (y < 50 + shut * 17)
                *c = Rgb{120, 30, 24};
        }
        return true;
    });
}


std::vector<Cel> TemurakFrames()
{
    // Frames go into fixed slots instead of being appended. The loops below fill 0 to 48, the last
    // being 42 + 6, so the size must grow with any added slot. The filler is a single unpainted
    // pixel.
    std::vector<Cel> f(49, Piece(0, 0, 1, 1, [](int, int, Rgb*) { return false; }));
    f[0] = Piece(0, 0, kPortraitW, kPortraitH, TemurakBase);
    f[1] = TemurakMouth(0.15);  // transition
    const double mouth[5] = {0, 0.35, 0.6, 0.8, 1.0};
    for (int i = 0; i < 5; ++i)
        f[2 + i] = TemurakMouth(mouth[i]);
    // The blink closes and opens again, ending fully open so that the eye rests that way.
    const double blink[6] = {0.3, 0.7, 1.0, 0.7, 0.3, 0};
    for (int i = 0; i < 6; ++i)
        f[7 + i] = TemurakEye(96, blink[i], 0);
    for (int i = 0; i < 7; ++i)
        f[13 + i] = TemurakEye(146, 0, i);
    for (int i = 0; i < 7; ++i)  // the crown light
        f[42 + i] = Lamp(121, 16, 6, Rgb{255, 80, 255}, 0.3 + 0.1 * i, Rgb{40, 8, 16});
    for (int k = 0; k < 3; ++k)  // three spines beside the head, swaying
        for (int i = 0; i < 3; ++i) {
            const int bx = 30 + k * 14;
            // Each spine owns three slots in a row, with the upright pose in the middle. The
            // background repeats the gradient of TemurakBase; if one changes without the other,
            // the piece shows as a box.
            f[20 + k * 3 + i] = Piece(bx - 8, 40, 16, 50, [=](int x, int y, Rgb* c) {
                *c = Rgb{uint8_t(40 + y / 4), 8, uint8_t(16 + y / 6)};
                // The sway pivots at y 90, so the root hardly moves: 0.25 pixels at row 89 against
                // 7.5 at row 60.
                const double lean = (i - 1) * 0.25;
                const bool on = std::abs(x + 0.5 - (bx + lean * (90 - y))) < 2.0;
                if (on)
                    *c = Rgb{255, 120, 60};
                return true;
            });
        }
    // Each of these frames is a lamp at its own place, 18 rows below the one before, not one lamp
    // at four levels.
    for (int i = 0; i < 4; ++i)  // flickering lights in the background
        f[29 + i] = Lamp(210, 20 + i * 18, 4, Rgb{255, 255, 120}, 0.25 + 0.25 * i, Rgb{40, 8, 16});
    for (int i = 0; i < 5; ++i)  // the throat pulse, still while talking
        f[33 + i] = Lamp(121, 100, 5, Rgb{255, 90, 40}, 0.3 + 0.15 * i, Rgb{150, 40, 30});
    for (int i = 0; i < 4; ++i)  // the cheek glow
        f[38 + i] = Lamp(75, 80, 5, Rgb{80, 200, 255}, 0.4 + 0.2 * i, Rgb{150, 40, 30});
    return f;
}

// --- the OMBERLUX probe: a grey sphere with six turning rings of lights ---

bool ProbeBase(int x, int y, Rgb* c)
{
    *c = Rgb{0, 0, 12};
    // The stars come from a formula rather than a random draw, because the ring pieces call this
    // painter again and must get the same sky.
    if ((x * 7 + y * 13) % 97 == 0)
        *c = Rgb{200, 200, 255};
    if (InEllipse(x, y, 121, 54, 46, 46)) {
        // Brighter towards the upper left: at (101, 34) both offsets add 10, giving 130. Within
        // the sphere the value stays well inside a byte, even with the extra blue.
        const uint8_t shade = uint8_t(110 + (121 - x) / 2 + (54 - y) / 2);
        *c = Rgb{shade, shade, uint8_t(shade + 20)};
    }
    if (InEllipse(x, y, 121, 54, 14, 14))
        *c = Rgb{255, 40, 40};
    return true;
}

std::vector<Cel> ProbeFrames()
{
    std::vector<Cel> f;
    f.push_back(Piece(0, 0, kPortraitW, kPortraitH, ProbeBase));
    // Frames are appended ring by ring after the base, so ring 0 takes 1 to 9 and ring 1 takes 10
    // to 17, 51 frames in all. Changing a count shifts the frames of all later rings.
    const int counts[6] = {9, 8, 8, 8, 8, 9};
    const Rgb colours[6] = {{80, 160, 255}, {80, 255, 120}, {255, 220, 80},
                            {255, 120, 255}, {120, 255, 255}, {255, 140, 60}};
    const int centres[6][2] = {{60, 30}, {182, 30}, {60, 80}, {182, 80}, {121, 14}, {121, 96}};
    for (int ring = 0; ring < 6; ++ring)
        for (int i = 0; i < counts[ring]; ++i) {
            const int cx = centres[ring][0], cy = centres[ring][1];
            const double angle = 2 * kPi * i / counts[ring];
            const Rgb col = colours[ring];
            f.push_back(Piece(cx - 12, cy - 10, 24, 20, [=](int x, int y, Rgb* c) {
                *c = Rgb{0, 0, 12};
                // The light travels on a 9 by 7 ellipse and has a radius of 3, which just fills
                // the 24 by 20 piece. A wider orbit needs a larger piece.
                const double lx = cx + 9 * std::cos(angle), ly = cy + 7 * std::sin(angle);
                if (InEllipse(x, y, lx, ly, 3, 3)) {
                    *c = col;
                    return true;
                }
                // One ellipse minus a slightly smaller one leaves a thin outline, drawn at a
                // quarter of the light's colour.
                if (InEllipse(x, y, cx, cy, 9, 7) && !InEllipse(x, y, cx, cy, 8, 6)) {
                    *c = Rgb{uint8_t(col.r / 4), uint8_t(col.g / 4), uint8_t(col.b / 4)};
                    return true;
                }
                // The sphere shows through where the piece lies over it.
                Rgb base{};
                ProbeBase(x, y, &base);
                *c = base;
                return true;
            }));
        }
    return f;
}

// --- the GOSTRANE: a round green face with a beak, crest feathers and
// lights of their temple behind ---
bool GostraneBase(int x, int y, Rgb* c)
{
    *c = Rgb{20, uint8_t(30 + y / 5), 40};
    if (InEllipse(x, y, 121, 60, 50, 44))
        *c = Rgb{60, 170, 70};
    if (InEllipse(x, y, 100, 50, 8, 8) || InEllipse(x, y, 142, 50, 8, 8))
        *c = Rgb{250, 250, 200};
    if (InEllipse(x, y, 100, 50, 3, 4) || InEllipse(x, y, 142, 50, 3, 4))
        *c = Rgb{10, 10, 10};
    if (InEllipse(x, y, 121, 78, 14, 6))
        *c = Rgb{230, 160, 30};
    return true;
}

// The beak opened by `open` (0 closed .. 1 wide).
Cel GostraneBeak(double open)
{
    return Piece(103, 70, 36, 24, [open](int x, int y, Rgb* c) {
        *c = Rgb{60, 170, 70};
        // The centre sinks while the beak grows, so the upper edge stays near row 72 and the lower
        // drops from 84 to 91, as if only the lower half moved.
        if (InEllipse(x, y, 121, 78 + open * 3, 14, 6 + open * 4))
            *c = Rgb{230, 160, 30};
        if (open > 0 && InEllipse(x, y, 121, 80 + open * 3, 9, 1 + open * 4))
            *c = Rgb{80, 20, 10};
        return true;
    });
}

std::vector<Cel> GostraneFrames()
{
    std::vector<Cel> f;
    f.push_back(Piece(0, 0, kPortraitW, kPortraitH, GostraneBase));
    // There is no closed pose here; the base picture shows the closed beak.
    const double beak[5] = {0.2, 0.4, 0.6, 0.8, 1.0};
    for (double b : beak)
        f.push_back(GostraneBeak(b));
    // Four ambient sets: two crest feathers, and two temple lights.
    for (int i = 0; i < 5; ++i)
        f.push_back(Lamp(95, 14, 6, Rgb{255, 80, 80}, 0.3 + 0.15 * i, Rgb{20, 32, 40}));
    for (int i = 0; i < 5; ++i)
        f.push_back(Lamp(147, 14, 6, Rgb{80, 120, 255}, 0.3 + 0.15 * i, Rgb{20, 32, 40}));
    // The light moves down 8 rows per frame as it brightens, unlike the crest sets above, which
    // stay in place.
    for (int i = 0; i < 5; ++i)
        f.push_back(Lamp(30, 40 + 8 * i, 5, Rgb{255, 255, 120}, 0.4 + 0.12 * i, Rgb{20, 40, 40}));
    for (int i = 0; i < 6; ++i)
        f.push_back(Lamp(212, 30 + 8 * i, 5, Rgb{120, 255, 200}, 0.3 + 0.12 * i, Rgb{20, 40, 40}));
    return f;
}


// --- the DRAVVI: a wide purple face with a trunk and three eye stalks ---
bool DravviBase(int x, int y, Rgb* c)
{
    *c = Rgb{10, 10, uint8_t(30 + y / 4)};
    if (InEllipse(x, y, 121, 66, 70, 40))
        *c = Rgb{120, 60, 150};
    if (InEllipse(x, y, 121, 92, 10, 14))
        *c = Rgb{90, 40, 120};
    return true;
}

std::vector<Cel> DravviFrames()
{
    // The base has no eyes; they come from the three lamp sets below. Order matters: mouth 1 and
    // 2, middle eye 3 to 6, left eye 7 to 10, right eye 11 to 13.
    std::vector<Cel> f;
    f.push_back(Piece(0, 0, kPortraitW, kPortraitH, DravviBase));
    for (int i = 0; i < 2; ++i)  // the trunk's mouth: talking
        f.push_back(Piece(105, 96, 32, 11, [i](int x, int y, Rgb* c) {
            *c = Rgb{90, 40, 120};
            if (InEllipse(x, y, 121, 101, 8, 2 + 3 * i))
                *c = Rgb{30, 0, 30};
            return true;
        }));
    for (int i = 0; i < 4; ++i)  // the middle eye turns
        f.push_back(Lamp(121, 40, 8, Rgb{255, 255, 120}, 0.4 + 0.2 * i, Rgb{120, 60, 150}));
    for (int i = 0; i < 4; ++i)  // the left eye blinks
        f.push_back(Lamp(80, 50, 7, Rgb{120, 255, 120}, 0.3 + 0.2 * i, Rgb{120, 60, 150}));
    for (int i = 0; i < 3; ++i)  // the right eye blinks
        f.push_back(Lamp(162, 50, 7, Rgb{120, 200, 255}, 0.4 + 0.3 * i, Rgb{120, 60, 150}));
    return f;
}

// --- the RINDAK captain: a grey helmeted face in a cockpit of blinking
// panels (the alternate portrait in amber for the extended game) ---
std::vector<Cel> RindakFrames(bool alternate)
{
    // Only the skin colour differs, so both portraits have the same 69 frames in the same order.
    const Rgb skin = alternate ? Rgb{200, 140, 40} : Rgb{150, 150, 160};
    std::vector<Cel> f;
    f.push_back(Piece(0, 0, kPortraitW, kPortraitH, [skin](int x, int y, Rgb* c) {
        *c = Rgb{20, 24, 30};
        if (InEllipse(x, y, 121, 60, 40, 44))
            *c = skin;
        if (InEllipse(x, y, 105, 50, 7, 5) || InEllipse(x, y, 137, 50, 7, 5))
            *c = Rgb{255, 60, 40};
        return true;
    }));
    for (int i = 0; i < 4; ++i)  // the mouth: talking
        f.push_back(Piece(105, 80, 32, 16, [i, skin](int x, int y, Rgb* c) {
            *c = skin;
            if (InEllipse(x, y, 121, 88, 10, 1 + 2 * i))
                *c = Rgb{40, 10, 10};
            return true;
        }));
    // 64 ambient frames: rows of cockpit lights left and right.
    for (int i = 0; i < 64; ++i) {
        // Even frames light the left column, odd ones the right, in 16 rows from 8 to 98. Each
        // place is used twice, 32 frames apart: 5 and 37 both sit at (215, 20), with different
        // colour and brightness.
        const int cx = i % 2 ? 215 : 27, cy = 8 + (i / 2) % 16 * 6;
        const Rgb on = i % 3 == 0 ? Rgb{80, 255, 80} : i % 3 == 1 ? Rgb{255, 200, 60} : Rgb{80, 160, 255};
        f.push_back(Lamp(cx, cy, 3, on, 0.4 + 0.15 * (i % 5), Rgb{20, 24, 30}));
    }
    return f;
}

// A voiced phrase: a buzzing tone at the species' pitch, cut into syllables.
std::vector<float> Voice(double pitch, double seconds, int seed)
{
    // AddRobotVoice calls this definition, since a name in this unnamed namespace hides the one
    // from commart. AddPhraseTable uses the other, so a change here alters only the robot's clips.
    if (synth::TextOnly())
        return {};
    const int rate = synth::kMusicRate;
    const int n = static_cast<int>(seconds * rate);
    std::vector<float> out(static_cast<size_t>(n));
    double phase = 0;
    const double syllable = 0.18 + (seed % 5) * 0.02;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = pitch * (1 + 0.08 * std::sin(2 * kPi * 5 * t + seed) + 0.05 * std::sin(2 * kPi * t * 0.7));
        phase += f / rate;
        phase -= std::floor(phase);
        const double saw = 2 * phase - 1;
        const double env = std::pow(std::sin(kPi * std::fmod(t, syllable) / syllable), 2.0);
        const double fade = std::min(1.0, std::min(t, seconds - t) * 20);
        out[static_cast<size_t>(i)] = static_cast<float>(0.35 * saw * env * fade);
    }
    return out;
}

// The robot voice: digits, point and separator spoken each with a clip of
// its own; colours, prefixes and constellation names share one clip.
void AddRobotVoice(ContentTree* tree, int* serial)
{
    const std::string dir = "comm/robot/";
    std::string table;
    // The shared clip is written once, before the loop, and takes the first serial.
    tree->addPackageFile(dir + "word.ogg", synth::EncodeOgg(Voice(300, 0.5, 99), synth::kMusicRate, (*serial)++));
    for (int n = 1; n <= kRobotWordCount; ++n) {
        std::string clip = "word.ogg";
        // The first 12 words get their own clips, rising in pitch from 272 to 404 Hz. Clip names
        // are not padded but table names are, so robot001 plays robot1.ogg.
        if (n <= 12) {
            clip = std::string("robot") + std::to_string(n) + ".ogg";
            tree->addPackageFile(dir + clip, synth::EncodeOgg(Voice(260 + n * 12, 0.4, n), synth::kMusicRate, (*serial)++));
        }
        char name[32];
        std::snprintf(name, sizeof name, "robot%03d", n);
        table += std::string("#(") + name + ") " + clip + "\n" + RobotWord(n) + "\n";
    }
    tree->addPackageFile(dir + "robot.txt", table);
    // There is no timestamp field here, unlike in AddPhraseTable.
    tree->define("comm.robot.dialogue", "CONVERSATION:" + dir + "robot.txt:" + dir);
}

}  // namespace

void AddCommContent(ContentTree* tree)
{
    // One counter runs through all calls that take it, so their order fixes each clip's number.
    // Inserting a conversation renumbers those after it.
    int serial = 5000;
    AddConversation(tree, "temurak", TemurakFrames(), Phrases(kTemurakLineCount, TemurakLine), 110.0, 146.8, &serial);
    AddConversation(tree, "probe", ProbeFrames(), Phrases(kProbeLineCount, ProbeLine), 420.0, 392.0, &serial);
    AddConversation(tree, "dravvi", DravviFrames(), Phrases(kDravviLineCount, DravviLine), 150.0, 174.6, &serial);
    AddConversation(tree, "rindak", RindakFrames(false), Phrases(kRindakLineCount, RindakLine), 180.0, 196.0, &serial);
    // Adds pictures only, under a key of its own, and takes no serial.
    shipart::AddAnimation(tree, "comm.rindak.alt.graphics", "comm/rindak-alt", "rindakalt", RindakFrames(true));
    AddConversation(tree, "gostrane", GostraneFrames(), Phrases(kGostraneLineCount, GostraneLine), 260.0, 220.0, &serial);
    AddRobotVoice(tree, &serial);
    AddConversation(tree, "omberlux", OmberluxPortraitFrames(), Phrases(kOmberluxLineCount, OmberluxPhraseText), 180.0, 220.0, &serial);
    AddSpeciesCommContent(tree, &serial);
    AddHomeworldCommContent(tree, &serial);
    AddVyllixKessikCommContent(tree);
    AddNeighbourCommContent(tree, &serial);
    AddSpeciesCCommContent(tree, &serial);
}
