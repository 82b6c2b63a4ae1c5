// The "Ogg Vorbis" decoder type.
#include "media/sound/ogg_decoder.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>

#include "core/qio/stream.h"
#include "core/runtime/log.h"
#include "core/runtime/utils.h"
#include "media/sound/audio_driver.h"
#include "media/sound/ogg_setup_check.h"

namespace {

// Decodes Ogg Vorbis files into 16-bit PCM with libvorbisfile, which reads them through callbacks
// onto the virtual file system. Opening first checks the stream's headers, then hands the stream
// to the library, which owns it from then on and closes it through CbClose. Decoding, seeking and
// the frame query do nothing unless the open flag is set. Failures of decoding and seeking are
// kept in lastError until they are asked for.
struct OggDecoder {
    // Must stay the first member: O() casts a SoundDecoder pointer straight to the whole struct.
    SoundDecoder base;
    int lastError;
    // True while vf holds an opened file, and thus whether ov_clear is due.
    bool open;
    OggVorbis_File vf;
};

const SoundDecoderFormats* g_formats;

// Returns the number of items read, not bytes, as fread does; the library expects this.
size_t CbRead(void* ptr, size_t size, size_t nmemb, void* stream)
{
    return qio_fread(ptr, size, nmemb, static_cast<qio_Stream*>(stream));
}

int CbSeek(void* stream, ogg_int64_t offset, int whence)
{
    return qio_fseek(static_cast<qio_Stream*>(stream), static_cast<long>(offset), whence);
}

int CbClose(void* stream) { return qio_fclose(static_cast<qio_Stream*>(stream)); }
long CbTell(void* stream) { return qio_ftell(static_cast<qio_Stream*>(stream)); }

const ov_callbacks ova_Callbacks = {CbRead, CbSeek, CbClose, CbTell};

OggDecoder* O(SoundDecoder* d) { return reinterpret_cast<OggDecoder*>(d); }

const char* ova_GetName(void) { return "Ogg Vorbis"; }

bool ova_InitModule(int, const SoundDecoderFormats* formats)
{
    g_formats = formats;
    return true;
}

void ova_TermModule(void) {}
// The size of the whole struct, not of the base alone, since O() reaches the members behind it.
uint32_t ova_GetStructSize(void) { return sizeof(OggDecoder); }

// Reading the error clears it, so a second call returns 0.
int ova_GetError(SoundDecoder* d)
{
    const int e = O(d)->lastError;
    O(d)->lastError = 0;
    return e;
}

bool ova_Init(SoundDecoder* d)
{
    d->needSwap = 0;
    return true;
}

void ova_Close(SoundDecoder* d)
{
    OggDecoder* o = O(d);
    if (o->open) {
        // Also closes the stream through CbClose, so it must not be closed separately.
        ov_clear(&o->vf);
        o->open = false;
    }
}

bool ova_Open(SoundDecoder* d, qio_DirHandle* dir, const char* fileName)
{
    OggDecoder* o = O(d);
    qio_Stream* stream = qio_fopen(dir, fileName, "rb");
    if (!stream) {
        LogMessage(log_Warning, "ova_Open(): could not open %s", fileName);
        return false;
    }
    // The header check reads the stream onward, so the starting offset is kept and restored before
    // the library opens it.
    const long start = qio_ftell(stream);
    if (const char* problem = OggStreamProblem(stream)) {
        LogMessage(log_Warning, "ova_Open(): %s has %s; refused", fileName, problem);
        qio_fclose(stream);
        return false;
    }
    qio_fseek(stream, start, SEEK_SET);
    const int rc = ov_open_callbacks(stream, &o->vf, nullptr, 0, ova_Callbacks);
    if (rc != 0) {
        LogMessage(log_Warning, "ova_Open(): ov_open_callbacks failed for %s, error code %d", fileName, rc);
        // When the open fails the library has not taken the stream, so it is closed here. After a
        // successful open, ova_Close does it instead.
        qio_fclose(stream);
        return false;
    }
    o->open = true;
    vorbis_info* info = ov_info(&o->vf, -1);
    if (!info) {
        LogMessage(log_Warning, "ova_Open(): failed to retrieve ogg bitstream info for %s", fileName);
        ova_Close(d);
        return false;
    }
    // The mixer plays one or two channels; more would be misread as stereo.
    if (info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        LogMessage(log_Warning, "ova_Open(): unsupported stream in %s: %d channels at %ld Hz", fileName,
                   info->channels, info->rate);
        ova_Close(d);
        return false;
    }
    d->frequency = static_cast<uint32_t>(info->rate);
    const double total = ov_time_total(&o->vf, -1);
    // The library returns a negative code if it cannot tell the total time, for example on an
    // unseekable stream; the length is then 0.
    d->length = total > 0 ? static_cast<float>(total) : 0.0f;
    d->format = info->channels == 1 ? audio_FORMAT_MONO16 : audio_FORMAT_STEREO16;
    // Made from the name as passed in, so the same file opened under another spelling gets another
    // key.
    d->resumeKey = Crc32String(fileName);
    o->lastError = 0;
    return true;
}

// Returns the bytes written, 0 at the end of the data or a negative library code. One call may
// fill less than size, as ov_read hands out at most one packet's worth.
int ova_Decode(SoundDecoder* d, void* buffer, int32_t size)
{
    OggDecoder* o = O(d);
    if (!o->open || size <= 0)
        return 0;
    const int bigEndian = g_formats ? g_formats->wantBigEndian : 0;
    // A hole in the data is recoverable: read on past it (a bounded number
    // of times, so a stream of nothing but holes still ends).
    for (int holes = 0; holes < 64; ++holes) {
        int section = 0;
        // The 2 and the 1 ask for 16-bit signed samples, matching the format set when opening.
        const long r = ov_read(&o->vf, static_cast<char*>(buffer), size, bigEndian, 2, 1, &section);
        if (r == OV_HOLE)
            continue;
        // The end of the data is no error: r is 0 and clears lastError too.
        o->lastError = r <= 0 ? static_cast<int>(r) : 0;
        return static_cast<int>(r);
    }
    o->lastError = OV_HOLE;
    return OV_HOLE;
}

// The position counts PCM samples per channel, not bytes or milliseconds. If the seek fails, the
// error is kept and the place where the decoder really stands is returned.
uint32_t ova_Seek(SoundDecoder* d, uint32_t position)
{
    OggDecoder* o = O(d);
    if (!o->open)
        return 0;
    const int rc = ov_pcm_seek(&o->vf, position);
    if (rc == 0)
        return position;
    o->lastError = rc;
    const ogg_int64_t at = ov_pcm_tell(&o->vf);
    // ov_pcm_tell can fail as well, with a negative code, which becomes 0.
    return at > 0 ? static_cast<uint32_t>(at) : 0;
}

// The frame is the number of the Ogg page last read, so it moves in coarser steps than samples do.
uint32_t ova_GetFrame(SoundDecoder* d)
{
    OggDecoder* o = O(d);
    return o->open ? static_cast<uint32_t>(o->vf.os.pageno) : 0;
}

}  // namespace

// ova_Close fills two slots, the one before ova_Open and the one after it. It may therefore meet a
// decoder that is already closed, which the open flag turns into a no-op.
const SoundDecoderOps ova_DecoderOps = {
    ova_GetName, ova_InitModule, ova_TermModule, ova_GetStructSize, ova_GetError, ova_Init,
    ova_Close,   ova_Open,       ova_Close,      ova_Decode,        ova_Seek,     ova_GetFrame,
};
