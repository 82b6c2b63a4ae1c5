#include "sound_synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

#include "fixed_math.h"

namespace synth {

namespace {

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

// The phase step of a frequency (a whole turn is 2^32): one multiplication
// and one division, exact IEEE operations.
int64_t PhaseStep(double hertz, int rate) { return static_cast<int64_t>(hertz * 4294967296.0 / rate); }

// The sine of a phase in 1/32768, from a table of 1024 steps built in
// integers, between two entries by a straight line.
int64_t SineQ15(uint32_t phase)
{
    static const std::vector<int32_t> table = [] {
        std::vector<int32_t> t(1025);
        for (uint32_t i = 0; i <= 1024; ++i)
            t[i] = static_cast<int32_t>(fixedmath::SinQ30(i << 22) >> 15);
        return t;
    }();
    const uint32_t i = phase >> 22, frac = (phase >> 6) & 0xFFFF;
    return table[i] + ((int64_t(table[i + 1]) - table[i]) * frac >> 16);
}

int64_t NoiseQ15(Noise* noise)
{
    noise->state = noise->state * 1664525u + 1013904223u;
    return int64_t(noise->state >> 16) - 32768;
}


}  // namespace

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

std::vector<int16_t> Synthesize(const Effect& e)
{
    const int n = static_cast<int>(e.seconds * kSfxRate);
    std::vector<int16_t> out(static_cast<size_t>(n > 0 ? n : 0));
    if (n <= 0)
        return out;
    Noise noise;
    const int64_t step1 = PhaseStep(e.freq, kSfxRate), step2 = PhaseStep(e.freq2, kSfxRate);
    const bool sweeps = e.shape == Shape::Sweep || e.shape == Shape::Chirp;
    const int64_t volume = static_cast<int64_t>(e.volume * 30000.0);
    const uint32_t wobble = static_cast<uint32_t>(PhaseStep(30.0, kSfxRate));
    constexpr int kAttack = kSfxRate / 200;       // 5 ms
    constexpr int kClickEnd = kSfxRate / 50;      // the click's tone lasts 20 ms
    constexpr int kClickNoise = kSfxRate / 250;   // and its noise 4 ms
    uint32_t phase = 0, lfo = 0;
    for (int i = 0; i < n; ++i) {
        // A short attack and a decay to silence (both in 1/32768), so
        // nothing clicks.
        const int64_t left = int64_t(n - i) * 32768 / n;
        int64_t envelope = (left * left) >> 15;
        if (i < kAttack)
            envelope = envelope * i / kAttack;
        phase += static_cast<uint32_t>(sweeps ? step1 + (step2 - step1) * i / n : step1);
        lfo += wobble;
        int64_t v = 0;  // the wave in 1/32768
        switch (e.shape) {
        case Shape::Tone:
        case Shape::Sweep:
            v = SineQ15(phase);
            break;
        case Shape::Square:
            v = phase < 0x80000000u ? 19661 : -19661;
            break;
        case Shape::Noise:
            v = NoiseQ15(&noise);
            break;
        case Shape::Click:
            if (i < kClickNoise)
                v = NoiseQ15(&noise);
            if (i < kClickEnd)
                v += SineQ15(phase) * (kClickEnd - i) / (2 * kClickEnd);
            break;
        case Shape::Chirp:
            v = SineQ15(phase) * (lfo < 0x80000000u ? 10 : 3) / 10;
            break;
        }
        int64_t sample = (v * envelope >> 15) * volume >> 15;
        sample = sample > 32767 ? 32767 : sample < -32768 ? -32768 : sample;
        out[static_cast<size_t>(i)] = static_cast<int16_t>(sample);
    }
    return out;
}

static bool g_textOnly = false;
void SetTextOnly(bool on) { g_textOnly = on; }
bool TextOnly(void) { return g_textOnly; }

// Ogg Vorbis of mono 16-bit samples through libvorbisenc.
std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int rate, int serial)
{
    if (g_textOnly)
        return {};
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

namespace {

// One note of a voice: start and length in samples, its phase step, and
// its loudness in 1/32768.
struct Note {
    int start, length;
    int64_t step;
    int64_t loudness;
};

// A piecewise straight envelope in 1/32768: up over `attack`, held, down to
// silence over `release` before the note's end; never a jump.
int64_t Envelope(int at, int length, int attack, int release)
{
    if (at < 0 || at >= length)
        return 0;
    attack = std::min(attack, length / 2);
    release = std::min(release, length / 2);
    int64_t e = 32768;
    if (at < attack)
        e = e * at / attack;
    if (length - at < release)
        e = e * (length - at) / release;
    return e;
}

// Adds the notes of one voice, each note a sum of its first harmonics;
// harmonics above 5 kHz are left out, so nothing shrills or folds back.
void Render(std::vector<int32_t>* mix, const std::vector<Note>& notes, int attack, int release,
            const int (&harmonics)[3])
{
    const int64_t highest = PhaseStep(5000.0, kMusicRate);
    for (const Note& n : notes) {
        uint32_t phase = 0;
        for (int i = 0; i < n.length; ++i) {
            const size_t at = size_t(n.start + i);
            if (at >= mix->size())
                break;
            phase += static_cast<uint32_t>(n.step);
            int64_t wave = 0;
            for (int h = 0; h < 3; ++h)
                if (harmonics[h] && n.step * (h + 1) <= highest)
                    wave += SineQ15(phase * uint32_t(h + 1)) * harmonics[h] / 16;
            (*mix)[at] += static_cast<int32_t>((wave * Envelope(i, n.length, attack, release) >> 15) * n.loudness >> 15);
        }
    }
}

uint32_t Mix32(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

}  // namespace

// A piece over a root note: chords of a progression chosen by the piece's
// own numbers, a bass, soft chords and a melody, every note ramped in and
// out; the piece is whole bars long and silent at both ends, so it loops
// without a click.
std::vector<float> MusicLoop(double root, double beatsPerSecond, int pattern, double seconds)
{
    if (g_textOnly)
        return {};
    // The piece's identity: its root, tempo and pattern.
    uint32_t seed = Mix32(static_cast<uint32_t>(root * 16.0) * 2654435761u ^ static_cast<uint32_t>(pattern) * 40503u ^
                          static_cast<uint32_t>(beatsPerSecond * 64.0) * 97u);
    auto draw = [&seed](uint32_t n) {
        seed = Mix32(seed + 0x9E3779B9u);
        return seed % n;
    };
    const int beat = std::max(2000, static_cast<int>(kMusicRate / beatsPerSecond));  // samples per beat
    const int eighth = beat / 2;
    const int bar = 4 * beat;
    int bars = static_cast<int>(seconds * kMusicRate) / bar;
    bars = std::max(2, bars - bars % 2);
    const int total = bars * bar;

    static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11}, kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = (pattern % 2) ? kMinor : kMajor;
    // Progressions as scale degrees of the chord roots.
    static const int kProgressions[6][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {0, 4, 5, 3},
                                            {5, 3, 0, 4}, {0, 6, 5, 4}, {0, 2, 3, 4}};
    const int* progression = kProgressions[(draw(6) + uint32_t(pattern)) % 6];
    const int64_t rootStep = PhaseStep(root, kMusicRate);
    auto pitch = [&](int degree, int octave) {
        const int semitones = scale[((degree % 7) + 7) % 7] + 12 * (octave + (degree < 0 ? -1 : degree / 7));
        return rootStep * fixedmath::SemitoneRatioQ16(semitones) >> 16;
    };

    // The melody an octave up from low roots only: it stays below 2 kHz.
    const int leadOctave = root < 200.0 ? 1 : 0;
    std::vector<Note> bass, pad, lead;
    int degree = 0;
    for (int b = 0; b < bars; ++b) {
        const int chord = progression[b % 4];
        const int start = b * bar;
        // Bass: the chord's root on each half bar.
        for (int h = 0; h < 2; ++h)
            bass.push_back(Note{start + h * 2 * beat, 2 * beat, pitch(chord, -1), 9000});
        // Soft chord: root, third and fifth through the bar.
        for (int t = 0; t < 3; ++t)
            pad.push_back(Note{start, bar, pitch(chord + 2 * t, 0), 2600});
        // Melody: steps of the scale near the chord, an eighth or a
        // quarter long, now and then a rest.
        for (int at = 0; at < 8;) {
            const int len = draw(3) == 0 ? 2 : 1;
            if (draw(7) != 0) {
                degree += int(draw(5)) - 2;
                degree = std::max(-2, std::min(9, degree));
                const int note = (at == 0) ? chord + 7 : degree + chord % 2;
                lead.push_back(Note{start + at * eighth, std::min(len, 8 - at) * eighth, pitch(note, leadOctave), 7000});
            }
            at += len;
        }
    }
    std::vector<int32_t> mix(size_t(total), 0);
    static const int kBass[3] = {16, 6, 0}, kPad[3] = {16, 0, 2};
    const int timbre = int(draw(3));
    const int leadHarmonics[3][3] = {{16, 5, 0}, {16, 0, 5}, {16, 8, 3}};
    Render(&mix, bass, kMusicRate / 100, kMusicRate / 25, kBass);
    Render(&mix, pad, kMusicRate / 8, kMusicRate / 8, kPad);
    Render(&mix, lead, kMusicRate / 200, kMusicRate / 30, leadHarmonics[timbre]);
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        const int32_t v = std::max(-32767, std::min(32767, mix[i]));
        out[i] = static_cast<float>(v) / 32768.0f;
    }
    return out;
}

}  // namespace synth
