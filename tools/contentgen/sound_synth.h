// Sound synthesis for the default content: short effects (tones, noise
// bursts, sweeps) as WAV files and music loops encoded to Ogg Vorbis, shared
// by the sound content and the ships' sounds and ditties. The samples are
// computed in integer arithmetic, so every build makes the same files.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

constexpr int kSfxRate = 22050;
constexpr int kMusicRate = 22050;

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

std::vector<uint8_t> Wav(const std::vector<int16_t>& samples, int rate);
std::vector<int16_t> Synthesize(const Effect& e);
// With text only on, no sound is made: the voices and music pieces are
// empty and their encodings too (for the checks that read only the texts,
// which then skip most of the generator's work).
void SetTextOnly(bool on);
bool TextOnly(void);
// Ogg Vorbis of mono samples through libvorbisenc.
std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int rate, int serial);
// A loop of whole bars, about `seconds` long (two bars at least): a bass,
// soft chords and a melody over a root note, the progression, melody and
// timbre chosen from the root, tempo and pattern, so each piece is its own
// tune. Every note is ramped in and out and the loop is silent where it
// ends and begins, so it repeats without a click. Synthesized in integers:
// the same samples from every build.
std::vector<float> MusicLoop(double root, double beatsPerSecond, int pattern, double seconds);

}  // namespace synth
