#include "sound_synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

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

}  // namespace synth
