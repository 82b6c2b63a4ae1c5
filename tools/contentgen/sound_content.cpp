// The default content's sounds: sound banks of short synthesized effects
// (tones, noise bursts, sweeps) as WAV files, and music as loops of whole
// bars encoded to Ogg Vorbis, with one piece as a small tracker module.
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content_tree.h"
#include "sound_synth.h"

namespace {

using namespace synth;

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
    // The setup menu's speech-volume test: a soft tone, and a louder one
    // for full volume.
    AddBank(tree, "test", {{Shape::Tone, 520, 0, 0.30, 0.5}, {Shape::Chirp, 520, 1040, 0.40, 0.8}});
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
    // Long enough not to tire at once; each loops silently at its ends.
    constexpr double kPieceSeconds = 24.0;
    int serial = 1;
    for (const Piece& p : pieces) {
        const std::string file = std::string("music/") + p.key + ".ogg";
        tree->addPackageFile(file, EncodeOgg(MusicLoop(p.root, p.beats, p.pattern, kPieceSeconds), kMusicRate, serial++));
        tree->define(std::string("music.") + p.key, "MUSICRES:" + file);
    }
    tree->addPackageFile("music/credits.mod", TrackerTune());
    tree->define("music.credits", "MUSICRES:music/credits.mod");
}
