// The default content's sounds: sound banks of short synthesized effects
// (tones, noise bursts, sweeps) as WAV files, and music as short loops
// encoded to Ogg Vorbis, with one piece as a small tracker module.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content_tree.h"
#include "ship_sounds.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSfxRate = 22050;
constexpr int kMusicRate = 22050;

void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

void PutTag(std::vector<uint8_t>& v, const char* tag) { v.insert(v.end(), tag, tag + 4); }

std::vector<uint8_t> Wav(const std::vector<int16_t>& samples, int rate)
{
    std::vector<uint8_t> v;
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    PutTag(v, "RIFF");
    Put32(v, 36 + data);
    PutTag(v, "WAVE");
    PutTag(v, "fmt ");
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, 1);
    Put32(v, static_cast<uint32_t>(rate));
    Put32(v, static_cast<uint32_t>(rate * 2));
    Put16(v, 2);
    Put16(v, 16);
    PutTag(v, "data");
    Put32(v, data);
    for (int16_t s : samples)
        Put16(v, static_cast<uint16_t>(s));
    return v;
}

// A deterministic noise source, so the content is the same on every build.
struct Noise {
    uint32_t state = 0x12345678;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

// The kinds of effect the banks are made of.
enum class Shape { Tone, Square, Sweep, Noise, Click, Chirp };

struct Effect {
    Shape shape;
    double freq;    // Hz (start of a sweep)
    double freq2;   // Hz at the end of a sweep
    double seconds;
    double volume;  // 0..1
};

std::vector<int16_t> Synthesize(const Effect& e)
{
    const int n = static_cast<int>(e.seconds * kSfxRate);
    std::vector<int16_t> out(static_cast<size_t>(n));
    Noise noise;
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSfxRate;
        const double along = double(i) / n;
        // A short attack and a decay to silence, so nothing clicks.
        const double envelope = std::min(1.0, t / 0.005) * (1.0 - along) * (1.0 - along);
        double f = e.freq;
        if (e.shape == Shape::Sweep || e.shape == Shape::Chirp)
            f = e.freq + (e.freq2 - e.freq) * along;
        phase += 2.0 * kPi * f / kSfxRate;
        double v = 0.0;
        switch (e.shape) {
        case Shape::Tone:
        case Shape::Sweep:
            v = std::sin(phase);
            break;
        case Shape::Square:
            v = std::sin(phase) >= 0 ? 0.6 : -0.6;
            break;
        case Shape::Noise:
            v = noise.next();
            break;
        case Shape::Click:
            v = (t < 0.004 ? noise.next() : 0.0) + 0.5 * std::sin(phase) * (t < 0.02 ? 1.0 : 0.0);
            break;
        case Shape::Chirp:
            v = std::sin(phase) * (std::sin(2 * kPi * 30 * t) > 0 ? 1.0 : 0.3);
            break;
        }
        out[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(v * envelope * e.volume * 30000.0));
    }
    return out;
}

void AddBank(ContentTree* tree, const std::string& name, const std::vector<Effect>& effects)
{
    std::string list;
    for (size_t i = 0; i < effects.size(); ++i) {
        const std::string file = name + std::to_string(i) + ".wav";
        tree->addPackageFile("sfx/" + file, Wav(Synthesize(effects[i]), kSfxRate));
        list += file + "\n";
    }
    tree->addPackageFile("sfx/" + name + ".snd", list);
    tree->define("sounds." + name, "SNDRES:sfx/" + name + ".snd");
}

// Ogg Vorbis of mono 16-bit samples through libvorbisenc.
std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int rate, int serial)
{
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, 0.2f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "Vantorix default content");
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_page og;
    ogg_packet op;
    auto appendPage = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    {
        ogg_packet header, comments, code;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &code);
        while (ogg_stream_flush(&os, &og))
            appendPage(og);
    }
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t chunk = std::min<size_t>(1024, samples.size() - at);
        if (chunk == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                buffer[0][i] = samples[at + i];
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            at += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    appendPage(og);
                    if (ogg_page_eos(&og))
                        eos = true;
                }
            }
        }
        if (chunk == 0 && !eos) {
            // Everything was handed over; flush what is left.
            while (ogg_stream_flush(&os, &og))
                appendPage(og);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// A short loop: an arpeggio over a root note with its own tempo and
// timbre, so each piece is recognisable.
std::vector<float> MusicLoop(double root, double beatsPerSecond, int pattern, double seconds)
{
    static const int kSteps[4][4] = {{0, 4, 7, 12}, {0, 3, 7, 10}, {0, 5, 9, 12}, {0, 7, 12, 7}};
    const int n = static_cast<int>(seconds * kMusicRate);
    std::vector<float> out(static_cast<size_t>(n));
    double phase = 0.0, bass = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kMusicRate;
        const double beat = t * beatsPerSecond;
        const int step = static_cast<int>(beat) % 4;
        const double inBeat = beat - std::floor(beat);
        const double f = root * std::pow(2.0, kSteps[pattern % 4][step] / 12.0);
        phase += 2 * kPi * f / kMusicRate;
        bass += 2 * kPi * (root / 2) / kMusicRate;
        const double lead = std::sin(phase) + 0.3 * std::sin(2 * phase);
        const double env = std::exp(-3.0 * inBeat);
        out[static_cast<size_t>(i)] = static_cast<float>(0.35 * lead * env + 0.2 * std::sin(bass));
    }
    return out;
}

// A four-channel "M.K." module: a square-wave and a noise instrument
// playing a short tune over four patterns.
std::vector<uint8_t> TrackerTune()
{
    std::vector<uint8_t> m(20, 0);
    const char title[] = "vantorix credits";
    for (size_t i = 0; i + 1 < sizeof title && i < 20; ++i)
        m[i] = static_cast<uint8_t>(title[i]);
    const int kSampleWords = 32;
    for (int s = 0; s < 31; ++s) {
        std::vector<uint8_t> h(30, 0);
        if (s < 2) {
            h[23] = kSampleWords;  // length in words
            h[25] = 48;            // volume
            h[29] = kSampleWords;  // looped whole
        }
        m.insert(m.end(), h.begin(), h.end());
    }
    const int positions = 4;
    m.push_back(positions);
    m.push_back(127);
    std::vector<uint8_t> order(128, 0);
    for (int i = 0; i < positions; ++i)
        order[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    m.insert(m.end(), order.begin(), order.end());
    for (char c : std::string("M.K."))
        m.push_back(static_cast<uint8_t>(c));
    // Amiga periods of a pentatonic scale.
    const int periods[] = {428, 381, 339, 285, 254, 214, 190};
    for (int p = 0; p < positions; ++p) {
        std::vector<uint8_t> pattern(64 * 4 * 4, 0);
        for (int row = 0; row < 64; row += 4) {
            uint8_t* cell = &pattern[static_cast<size_t>(row * 4) * 4];
            const int period = periods[(row / 4 + p * 3) % 7];
            cell[0] = static_cast<uint8_t>(period >> 8);
            cell[1] = static_cast<uint8_t>(period & 0xFF);
            cell[2] = 1 << 4;  // sample 1
            if (row % 16 == 0) {
                uint8_t* drum = cell + 4;
                drum[0] = 428 >> 8;
                drum[1] = 428 & 0xFF;
                drum[2] = 2 << 4;  // sample 2
            }
        }
        m.insert(m.end(), pattern.begin(), pattern.end());
    }
    Noise noise;
    for (int i = 0; i < kSampleWords * 2; ++i)
        m.push_back(static_cast<uint8_t>(static_cast<int8_t>(i < kSampleWords ? 50 : -50)));
    for (int i = 0; i < kSampleWords * 2; ++i)
        m.push_back(static_cast<uint8_t>(static_cast<int8_t>(noise.next() * 60)));
    return m;
}

}  // namespace

void AddSoundContent(ContentTree* tree)
{
    // Menu sounds: entry 5 is the typewriter's key click.
    AddBank(tree, "menu",
            {{Shape::Tone, 880, 0, 0.08, 0.6},
             {Shape::Sweep, 440, 1320, 0.12, 0.6},
             {Shape::Square, 150, 0, 0.15, 0.5},
             {Shape::Tone, 660, 0, 0.05, 0.5},
             {Shape::Sweep, 1200, 600, 0.10, 0.5},
             {Shape::Click, 2000, 0, 0.03, 0.5},
             {Shape::Chirp, 500, 900, 0.15, 0.5}});
    AddBank(tree, "battle",
            {{Shape::Noise, 0, 0, 0.40, 0.8},
             {Shape::Sweep, 1600, 200, 0.25, 0.7},
             {Shape::Square, 90, 0, 0.30, 0.7},
             {Shape::Chirp, 300, 1500, 0.30, 0.6},
             {Shape::Noise, 0, 0, 0.12, 0.6},
             {Shape::Sweep, 200, 2400, 0.35, 0.6},
             {Shape::Tone, 120, 0, 0.50, 0.7},
             {Shape::Square, 440, 0, 0.10, 0.5}});
    AddBank(tree, "lander",
            {{Shape::Sweep, 300, 100, 0.40, 0.6},
             {Shape::Chirp, 700, 1400, 0.20, 0.5},
             {Shape::Noise, 0, 0, 0.25, 0.5},
             {Shape::Tone, 990, 0, 0.15, 0.5},
             {Shape::Square, 220, 0, 0.20, 0.5},
             {Shape::Sweep, 800, 1600, 0.20, 0.5}});
    // The speech-volume test: entry 0 and entry 1 (at full volume).
    AddBank(tree, "test", {{Shape::Tone, 523.25, 0, 0.40, 0.6}, {Shape::Chirp, 523.25, 784, 0.40, 0.6}});

    struct Piece {
        const char* key;
        double root;
        double beats;
        int pattern;
    };
    const Piece pieces[] = {
        {"mainmenu1", 220.0, 2.0, 0},   {"mainmenu2", 246.9, 2.5, 1}, {"mainmenu3", 196.0, 1.5, 2},
        {"orbit1", 261.6, 1.0, 0},      {"orbit2", 293.7, 1.2, 1},    {"orbit3", 329.6, 1.4, 2},
        {"orbit4", 349.2, 1.6, 3},      {"orbit5", 392.0, 1.8, 0},    {"orbit6", 440.0, 2.0, 1},
        {"space", 174.6, 1.0, 2},       {"battle", 164.8, 4.0, 3},    {"battle.valdecor", 155.6, 4.5, 1},
        {"hyperspace", 130.8, 2.0, 2},  {"quasispace", 138.6, 2.2, 3}, {"starbase", 261.6, 2.0, 0},
        {"meleemenu", 207.7, 3.0, 1},   {"outfit", 233.1, 2.0, 2},     {"shipyard", 277.2, 2.5, 3},
        {"redalert", 311.1, 6.0, 3},
    };
    int serial = 1;
    for (const Piece& p : pieces) {
        const std::string file = std::string("music/") + p.key + ".ogg";
        tree->addPackageFile(file, EncodeOgg(MusicLoop(p.root, p.beats, p.pattern, 4.0), kMusicRate, serial++));
        tree->define(std::string("music.") + p.key, "MUSICRES:" + file);
    }
    tree->addPackageFile("music/credits.mod", TrackerTune());
    tree->define("music.credits", "MUSICRES:music/credits.mod");
}

// A ship species' own sounds and victory ditty: `count` effects whose pitch
// and shape follow the variant, and a short loop of its own key and tempo.
void AddShipSounds(ContentTree* tree, const std::string& species, int variant, int count)
{
    static const Shape kShapes[] = {Shape::Sweep, Shape::Square, Shape::Chirp, Shape::Noise, Shape::Tone, Shape::Click};
    std::string list;
    for (int i = 0; i < count; ++i) {
        const double base = 180.0 + 37.0 * variant + 90.0 * i;
        const Effect e{kShapes[(variant + i) % 6], base, base * (i % 2 ? 0.5 : 2.0), 0.12 + 0.03 * (i % 4), 0.6};
        const std::string file = species + "-" + std::to_string(i) + ".wav";
        tree->addPackageFile("sfx/" + file, Wav(Synthesize(e), kSfxRate));
        list += file + "\n";
    }
    tree->addPackageFile("sfx/" + species + ".snd", list);
    tree->define("ship." + species + ".sounds", "SNDRES:sfx/" + species + ".snd");
    const std::string ditty = "music/ditty-" + species + ".ogg";
    tree->addPackageFile(ditty, EncodeOgg(MusicLoop(196.0 * std::pow(2.0, variant / 12.0), 3.0 + 0.25 * (variant % 5),
                                                    variant, 2.0),
                                          kMusicRate, 100 + variant));
    tree->define("ship." + species + ".ditty", "MUSICRES:" + ditty);
}
