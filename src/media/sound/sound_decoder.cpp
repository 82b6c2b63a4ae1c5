// The decoder registry and the generic decoder operations.
#include "media/sound/sound_decoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/content/content_dirs.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "media/sound/aiff_decoder.h"
#include "media/sound/audio_driver.h"
#include "media/sound/memory_decoders.h"
#include "media/sound/mikmod_decoder.h"
#include "media/sound/ogg_decoder.h"
#include "media/sound/videre_decoder.h"
#include "media/sound/wav_decoder.h"

// Keeps a table of decoder types keyed by file extension and drives each open sound through its
// type's function table. Load picks the type, builds the record and turns the start and run times
// into frame limits; Decode then fills the record's buffer while position counts the bytes
// delivered. DecodeAll instead gathers the whole sound and turns the same record into a Buffer
// decoder. Init has to come before Register, which hands the stored flags and formats to the new
// type. Table scans stop at the first unused entry, so used entries must stay contiguous.
SoundDecoderFormats g_soundDecoderFormats;

// The built-in types; the table ends at the first unused entry. The video
// container's audio type ("duk") belongs between "ogg" and "aif".
SoundDecoderEntry g_soundDecoders[SOUNDDECODER_MAX_ENTRIES] = {
    {1, 1, "wav", &wava_DecoderOps},
    {1, 1, "mod", &moda_DecoderOps},
    {1, 1, "ogg", &ova_DecoderOps},
    {1, 1, "duk", &duka_DecoderOps},
    {1, 1, "aif", &aifa_DecoderOps},
};

namespace {

int g_qualityFlags;
bool g_haveFormats;
uint32_t g_decodeAllLimit = 64u << 20;

// The value is in milliseconds from the start limit, except for MikMod, which gets it unconverted.
// At 22050 Hz with startSample 1000, 500 ms becomes frame 11025 + 1000 = 12025. The position
// follows the frame the decoder reports, which may differ from the one asked for.
void SeekInternal(SoundDecoder* d, uint32_t value)
{
    if (std::strcmp(d->ops->GetName(), "MikMod") == 0) {
        d->ops->Seek(d, value);
        d->state = SOUNDDECODER_OK;
        return;
    }
    const uint32_t pcm = static_cast<uint32_t>(value / 1000.0 * d->frequency) + d->startSample;
    const uint32_t reached = d->ops->Seek(d, pcm);
    d->state = SOUNDDECODER_OK;
    d->position = reached * d->frameSize;
}

// Works in place; an odd last byte stays as it is, so 5 bytes give two swaps.
void SwapWords(void* data, uint32_t bytes)
{
    auto* p = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        uint8_t t = p[i];
        p[i] = p[i + 1];
        p[i + 1] = t;
    }
}

bool Is16Bit(int format) { return format == audio_FORMAT_MONO16 || format == audio_FORMAT_STEREO16; }

}  // namespace

uint32_t SoundDecoder_SetDecodeAllLimit(uint32_t bytes)
{
    const uint32_t old = g_decodeAllLimit;
    g_decodeAllLimit = bytes;
    return old;
}

uint32_t SoundDecoder_FrameSize(int formatIndex)
{
    switch (formatIndex) {
    case audio_FORMAT_MONO8:
        return 1;
    case audio_FORMAT_STEREO8:
    case audio_FORMAT_MONO16:
        return 2;
    case audio_FORMAT_STEREO16:
        return 4;
    default:
        return 0;
    }
}

int SoundDecoder_Init(int qualityFlags, const SoundDecoderFormats* formats)
{
    if (!formats) {
        LogMessage(log_Error, "SoundDecoder_Init(): missing decoder formats");
        return 1;
    }
    // The formats are copied first because the types are handed a pointer to this global, which
    // outlives the caller's struct.
    g_soundDecoderFormats = *formats;
    g_haveFormats = true;
    g_qualityFlags = qualityFlags;
    int result = 0;
    for (auto& e : g_soundDecoders) {
        if (!e.used)
            break;
        if (!e.extension || !e.ops)
            continue;
        // A type that fails is only logged and stays in the table; the rest are still started.
        if (!e.ops->InitModule(qualityFlags, &g_soundDecoderFormats)) {
            LogMessage(log_Error, "SoundDecoder_Init(): %s audio decoder init failed", e.ops->GetName());
            result = 1;
        }
    }
    return result;
}

// Built-in entries survive so that Init can run again, while registered ones are erased. Entry
// pointers obtained from Register must not be used after this.
void SoundDecoder_Uninit(void)
{
    for (auto& e : g_soundDecoders) {
        if (!e.used)
            break;
        if (e.extension && e.ops)
            e.ops->TermModule();
        if (!e.builtin) {
            e.used = 0;
            e.extension = nullptr;
            e.ops = nullptr;
        }
    }
    // Entries after a cleared one stay reachable: close the gaps.
    int out = 0;
    // A registered type can sit between built-in ones: if "mod" is unregistered and another type
    // takes its slot 1, clearing that slot would hide "ogg", "duk" and "aif" from the scans.
    for (int i = 0; i < SOUNDDECODER_MAX_ENTRIES; ++i) {
        if (g_soundDecoders[i].used)
            g_soundDecoders[out++] = g_soundDecoders[i];
    }
    for (int i = out; i < SOUNDDECODER_MAX_ENTRIES; ++i)
        g_soundDecoders[i] = SoundDecoderEntry{};
}

// The extension pointer is stored, not copied, so the string must outlive the entry. The result is
// the handle that Unregister takes; null means the table was left as it was.
SoundDecoderEntry* SoundDecoder_Register(const char* extension, const SoundDecoderOps* ops)
{
    if (!ops) {
        LogMessage(log_Warning, "SoundDecoder_Register(): Null decoder table");
        return nullptr;
    }
    if (!extension) {
        LogMessage(log_Warning, "SoundDecoder_Register(): Bad file type for %s", ops->GetName());
        return nullptr;
    }
    SoundDecoderEntry* freeEntry = nullptr;
    int i = 0;
    for (; i < SOUNDDECODER_MAX_ENTRIES && g_soundDecoders[i].used; ++i) {
        SoundDecoderEntry& e = g_soundDecoders[i];
        // A used entry without an extension is a hole left by Unregister. The first is remembered
        // for reuse, but the scan goes on, since a duplicate extension may come later.
        if (!e.extension) {
            if (!freeEntry)
                freeEntry = &e;
            continue;
        }
        if (std::strcmp(e.extension, extension) == 0) {
            LogMessage(log_Warning, "SoundDecoder_Register(): '%s' decoder already registered (%s denied)", extension,
                       ops->GetName());
            return nullptr;
        }
    }
    // The last entry stays the terminator.
    if (!freeEntry && i >= SOUNDDECODER_MAX_ENTRIES - 1) {
        LogMessage(log_Warning, "SoundDecoder_Register(): Decoders limit reached");
        return nullptr;
    }
    if (!ops->InitModule(g_qualityFlags, &g_soundDecoderFormats)) {
        LogMessage(log_Warning, "SoundDecoder_Register(): %s decoder init failed", ops->GetName());
        return nullptr;
    }
    SoundDecoderEntry* e = freeEntry ? freeEntry : &g_soundDecoders[i];
    e->used = 1;
    e->builtin = 0;
    e->extension = extension;
    e->ops = ops;
    return e;
}

void SoundDecoder_Unregister(SoundDecoderEntry* entry)
{
    // An unregistered entry has no extension, so a second call with the same pointer, while the
    // slot is still free, is refused instead of terminating the type twice.
    if (!entry || entry < g_soundDecoders || entry >= g_soundDecoders + SOUNDDECODER_MAX_ENTRIES ||
        !entry->extension || !entry->ops) {
        LogMessage(log_Warning, "SoundDecoder_Unregister(): Invalid or expired decoder passed");
        return;
    }
    entry->ops->TermModule();
    // The used mark stays set: clearing it would end the scans here and hide the entries behind.
    entry->extension = nullptr;
    entry->ops = nullptr;
}

const SoundDecoderOps* SoundDecoder_Lookup(const char* extension)
{
    if (!extension)
        return nullptr;
    for (auto& e : g_soundDecoders) {
        if (!e.used)
            break;
        if (e.extension && std::strcmp(e.extension, extension) == 0)
            return e.ops;
    }
    return nullptr;
}

// The caller owns the result and gives it back through SoundDecoder_Free. With a non-zero run
// time, a missing file or an unsupported extension falls back to nula_DecoderOps instead of
// failing; a name without a dot fails either way.
SoundDecoder* SoundDecoder_Load(qio_DirHandle* dir, const char* fileName, uint32_t bufferSize, uint32_t startTimeMs,
                                int32_t runTimeMs)
{
    if (!fileName)
        return nullptr;
    // The extension starts after the last dot, so "a.b.ogg" is "ogg". With a dot only in a
    // directory, "x.y/file" gives "y/file", which matches no built-in type.
    const char* dot = std::strrchr(fileName, '.');
    if (!dot) {
        LogMessage(log_Warning, "SoundDecoder_Load(): Unknown file type (%s)", fileName);
        return nullptr;
    }
    const char* ext = dot + 1;
    const SoundDecoderOps* ops = SoundDecoder_Lookup(ext);
    if (ops) {
        if (!FileExistsInDir(dir, fileName)) {
            if (runTimeMs == 0) {
                LogMessage(log_Warning, "SoundDecoder_Load(): %s does not exist", fileName);
                return nullptr;
            }
            ops = &nula_DecoderOps;
        }
    } else {
        LogMessage(log_Warning, "SoundDecoder_Load(): Unsupported file type (%s)", ext);
        if (runTimeMs == 0)
            return nullptr;
        ops = &nula_DecoderOps;
    }
    if (ops == &nula_DecoderOps) {
        startTimeMs = 0;
        if (runTimeMs < 0)
            runTimeMs = -runTimeMs;
    }

    // Room for the Buffer decoder too: DecodeAll turns any decoder into one.
    uint32_t structSize = ops->GetStructSize();
    if (structSize < bufa_DecoderOps.GetStructSize())
        structSize = bufa_DecoderOps.GetStructSize();
    auto* d = static_cast<SoundDecoder*>(HCalloc(structSize));
    d->ops = ops;
    if (!ops->Init(d)) {
        LogMessage(log_Warning, "SoundDecoder_Load(): %s decoder instance failed init", ops->GetName());
        HFree(d);
        return nullptr;
    }
    // A record whose Init fails is just freed; one whose Open fails gets Term first, but not
    // Close.
    if (!ops->Open(d, dir, fileName)) {
        LogMessage(log_Warning, "SoundDecoder_Load(): %s decoder could not load %s", ops->GetName(), fileName);
        ops->Term(d);
        HFree(d);
        return nullptr;
    }
    d->buffer = HMalloc(bufferSize ? bufferSize : 1);
    d->bufferSize = bufferSize;
    d->looping = 0;
    d->state = SOUNDDECODER_OK;
    d->dir = dir;
    d->fileName = static_cast<char*>(HMalloc(std::strlen(fileName) + 1));
    std::strcpy(d->fileName, fileName);

    if (d->isNull)
        d->length = runTimeMs / 1000.0f;
    // For a 10 s file at 22050 Hz, a start of 2000 ms and a run time of 3000 ms, the length drops
    // to 8 s and then to 3 s, startSample is 44100 and endSample 44100 + 66150 = 110250. A start
    // past the end gives length 0, so the two limits meet.
    d->length -= startTimeMs / 1000.0f;
    if (d->length < 0)
        d->length = 0;
    else if (runTimeMs > 0 && runTimeMs / 1000.0f < d->length)
        d->length = runTimeMs / 1000.0f;

    d->startSample = static_cast<uint32_t>(startTimeMs / 1000.0f * d->frequency);
    d->endSample = d->startSample + static_cast<uint32_t>(d->length * d->frequency);
    d->frameSize = SoundDecoder_FrameSize(d->format);
    if (d->frameSize == 0)
        d->frameSize = 1;
    if (d->startSample != 0)
        ops->Seek(d, d->startSample);
    d->position = d->startSample * d->frameSize;
    return d;
}

// Fills the buffer from as many Decode calls as it takes and leaves the reason for stopping in
// state. Bytes decoded before an error or the end are still counted and returned.
uint32_t SoundDecoder_Decode(SoundDecoder* d)
{
    if (!d || !d->ops) {
        LogMessage(log_Warning, "SoundDecoder_Decode(): null or bad decoder");
        return 0;
    }
    uint32_t wanted = d->bufferSize;
    uint32_t limit = 0;
    // A looping sound ignores endSample: it runs to the decoder's own end and then rewinds.
    const bool limited = !d->looping && d->endSample != 0;
    if (limited) {
        limit = d->endSample * d->frameSize;
        // Comparing first keeps the unsigned subtraction from wrapping once the position is past
        // the limit. With limit 1000 and position 900, a 4096-byte buffer gets 100 bytes.
        const uint32_t left = limit > d->position ? limit - d->position : 0;
        if (left < wanted)
            wanted = left;
    }
    if (wanted == 0) {
        d->state = SOUNDDECODER_EOF;
        return 0;
    }
    uint32_t got = 0;
    bool rewound = false;  // nothing decoded since the last loop rewind
    for (;;) {
        const int r = d->ops->Decode(d, static_cast<uint8_t*>(d->buffer) + got, static_cast<int32_t>(wanted - got));
        if (r < 0) {
            LogMessage(log_Warning, "SoundDecoder_Decode(): error decoding %s, code %ld", d->fileName,
                       static_cast<long>(r));
            d->state = SOUNDDECODER_ERROR;
            break;
        }
        if (r > 0) {
            rewound = false;
            got += static_cast<uint32_t>(r);
            if (got >= wanted) {
                // Reaching the limit is reported together with the last bytes, so the caller needs
                // no further, empty call to learn of the end.
                d->state = (limited && d->position + got >= limit) ? SOUNDDECODER_EOF : SOUNDDECODER_OK;
                break;
            }
            continue;
        }
        if (!d->looping || rewound) {
            // A looping file that yields nothing after a rewind would spin.
            LogMessage(log_Info, "SoundDecoder_Decode(): eof for %s", d->fileName);
            d->state = SOUNDDECODER_EOF;
            break;
        }
        SeekInternal(d, 0);
        if (d->state != SOUNDDECODER_OK) {
            LogMessage(log_Warning, "SoundDecoder_Decode(): tried to loop %s but couldn't rewind, error code %d",
                       d->fileName, d->state);
            d->state = SOUNDDECODER_EOF;
            break;
        }
        LogMessage(log_Info, "SoundDecoder_Decode(): looping %s", d->fileName);
        rewound = true;
    }
    d->position += got;
    if (d->needSwap && got > 0 && Is16Bit(d->format))
        SwapWords(d->buffer, got);
    return got;
}

// Calls the type's Decode until it returns 0 or an error, then swaps the record's function table.
// A looping sound is refused with 0 and stays unchanged. After an error the record keeps its type,
// the partial PCM stays in the buffer, and its size is returned.
uint32_t SoundDecoder_DecodeAll(SoundDecoder* d)
{
    if (!d || !d->ops) {
        LogMessage(log_Warning, "SoundDecoder_DecodeAll(): null or bad decoder");
        return 0;
    }
    if (d->looping) {
        LogMessage(log_Warning, "SoundDecoder_DecodeAll(): called for %s with looping", d->fileName);
        return 0;
    }
    const uint32_t grow = d->bufferSize > 4096 ? d->bufferSize : 4096;
    uint32_t total = 0;
    int r;
    for (;;) {
        // The limit is tested just when the buffer is full, so the cut falls on a buffer size:
        // with 4096-byte steps and a limit of 10000, at 12288 bytes.
        if (total >= d->bufferSize) {
            // A tracker song that jumps back never ends: keep what fits.
            if (total >= g_decodeAllLimit) {
                LogMessage(log_Warning, "SoundDecoder_DecodeAll(): %s is too long, cut at %u bytes", d->fileName,
                           static_cast<unsigned>(total));
                // Zero makes the cut look like a normal end, so the conversion below still takes
                // place.
                r = 0;
                break;
            }
            d->bufferSize += grow;
            d->buffer = HRealloc(d->buffer, d->bufferSize);
        }
        r = d->ops->Decode(d, static_cast<uint8_t*>(d->buffer) + total, static_cast<int32_t>(d->bufferSize - total));
        if (r <= 0)
            break;
        total += static_cast<uint32_t>(r);
    }
    d->position += total;
    d->bufferSize = total;
    d->buffer = HRealloc(d->buffer, total ? total : 1);
    if (d->needSwap && total > 0 && Is16Bit(d->format))
        SwapWords(d->buffer, total);
    if (r < 0) {
        d->state = SOUNDDECODER_ERROR;
        LogMessage(log_Warning, "SoundDecoder_DecodeAll(): error decoding %s, code %ld", d->fileName,
                   static_cast<long>(r));
        return total;
    }
    // The old type has to close and end before the table pointer changes, as its functions are
    // reached through it. The buffer stays in the record.
    d->ops->Close(d);
    d->ops->Term(d);
    d->ops = &bufa_DecoderOps;
    d->ops->Init(d);
    d->position = 0;
    d->startSample = 0;
    d->state = SOUNDDECODER_OK;
    return total;
}

void SoundDecoder_Seek(SoundDecoder* d, uint32_t milliseconds)
{
    if (!d)
        return;
    if (!d->ops) {
        LogMessage(log_Warning, "SoundDecoder_Seek(): bad decoder passed");
        return;
    }
    SeekInternal(d, milliseconds);
}

void SoundDecoder_Rewind(SoundDecoder* d) { SoundDecoder_Seek(d, 0); }

// Seconds since the start limit: position 264600 with 4-byte frames is frame 66150, less
// startSample 44100 is 22050, or 1 s at 22050 Hz. The signed 64-bit difference goes negative
// before the start instead of wrapping.
float SoundDecoder_GetTime(SoundDecoder* d)
{
    if (!d)
        return 0.0f;
    if (!d->ops) {
        LogMessage(log_Warning, "SoundDecoder_GetTime(): bad decoder passed");
        return 0.0f;
    }
    if (d->frequency == 0 || d->frameSize == 0)
        return 0.0f;
    const int64_t frames = static_cast<int64_t>(d->position / d->frameSize) - d->startSample;
    return static_cast<float>(frames) / static_cast<float>(d->frequency);
}

uint32_t SoundDecoder_GetFrame(SoundDecoder* d)
{
    if (!d)
        return 0;
    if (!d->ops) {
        LogMessage(log_Warning, "SoundDecoder_GetFrame(): bad decoder passed");
        return 0;
    }
    return d->ops->GetFrame(d);
}

const char* SoundDecoder_GetName(SoundDecoder* d)
{
    if (!d || !d->ops)
        return "(Null)";
    return d->ops->GetName();
}

void SoundDecoder_Free(SoundDecoder* d)
{
    if (!d)
        return;
    if (!d->ops) {
        LogMessage(log_Warning, "SoundDecoder_Free(): bad decoder passed");
        return;
    }
    // Close and Term are given the record, so its memory goes last. The directory handle is not
    // released here.
    d->ops->Close(d);
    d->ops->Term(d);
    HFree(d->buffer);
    HFree(d->fileName);
    HFree(d);
}
