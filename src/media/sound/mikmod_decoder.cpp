// The "MikMod" decoder type and its memory-buffer output driver.
#include "media/sound/mikmod_decoder.h"

#include <mikmod.h>

#include <cerrno>
#include <cstdio>

#include "core/qio/stream.h"
#include "core/runtime/log.h"
#include "core/runtime/utils.h"
#include "media/sound/audio_driver.h"

namespace {

// Plays tracker modules through MikMod, with the output caught in memory rather than sent to a
// device. moda_InitModule sets the mixing mode and registers the driver and loaders; moda_Open
// loads a module through qio stream callbacks; moda_Decode points the driver at the caller's
// buffer and runs one update, which fills it before returning. The library has one current module
// and the hand-over state is global, so decoding and seeking calls must not overlap.
struct ModDecoder {
    SoundDecoder base;
    int lastError;
    MODULE* module;
};

// core must stay first: the library passes back the MREADER pointer, and Stream casts it to reach
// the qio stream.
struct ModReader {
    MREADER core;
    qio_Stream* stream;
};

const SoundDecoderFormats* g_formats;

// Driver hand-over state, set and read within one moda_Decode call.
SBYTE* g_target;
ULONG g_targetSize;
ULONG g_written;

BOOL moda_IsPresent(void) { return 1; }
int moda_Reset(void) { return 0; }

int moda_DriverInit(void)
{
    // Added at each quality level, since the VC_ software mixer does all of this driver's mixing.
    md_mode |= DMODE_SOFT_SNDFX | DMODE_SOFT_MUSIC;
    return VC_Init();
}

// Reached through MikMod_Update. Without a target it reports 0 bytes and mixes nothing.
void moda_DriverUpdate(void)
{
    g_written = 0;
    if (g_target && g_targetSize)
        g_written = VC_WriteBytes(g_target, g_targetSize);
}

// The initialisers are positional and must keep the field order of the library's MDRIVER. The VC_
// entries are MikMod's own software mixer.
MDRIVER moda_MemBufferDriver = {
    nullptr,
    "Mem Buffer",
    "Mem Buffer driver v1.1",
    0,
    255,
    "membuf",
    nullptr,
    nullptr,
    moda_IsPresent,
    VC_SampleLoad,
    VC_SampleUnload,
    VC_SampleSpace,
    VC_SampleLength,
    moda_DriverInit,
    VC_Exit,
    moda_Reset,
    VC_SetNumVoices,
    VC_PlayStart,
    VC_PlayStop,
    moda_DriverUpdate,
    nullptr,
    VC_VoiceSetVolume,
    VC_VoiceGetVolume,
    VC_VoiceSetFrequency,
    VC_VoiceGetFrequency,
    VC_VoiceSetPanning,
    VC_VoiceGetPanning,
    VC_VoicePlay,
    VC_VoiceStop,
    VC_VoiceStopped,
    VC_VoiceGetPosition,
    VC_VoiceRealVolume,
};

qio_Stream* Stream(MREADER* r) { return reinterpret_cast<ModReader*>(r)->stream; }
int ReaderSeek(MREADER* r, long offset, int whence) { return qio_fseek(Stream(r), offset, whence); }
long ReaderTell(MREADER* r) { return qio_ftell(Stream(r)); }
// Reads the length as one item, so a short read counts as failure; zero bytes succeed without
// touching the stream.
BOOL ReaderRead(MREADER* r, void* buf, size_t length)
{
    if (length == 0)
        return 1;
    return qio_fread(buf, length, 1, Stream(r)) == 1;
}
int ReaderGet(MREADER* r) { return qio_fgetc(Stream(r)); }
BOOL ReaderEof(MREADER* r) { return qio_feof(Stream(r)); }

ModDecoder* M(SoundDecoder* d) { return reinterpret_cast<ModDecoder*>(d); }

const char* moda_GetName(void) { return "MikMod"; }

bool moda_InitModule(int qualityFlags, const SoundDecoderFormats* formats)
{
    static bool registered = false;
    if (!registered) {
        MikMod_RegisterDriver(&moda_MemBufferDriver);
        MikMod_RegisterLoader(&load_it);
        MikMod_RegisterLoader(&load_mod);
        MikMod_RegisterLoader(&load_s3m);
        MikMod_RegisterLoader(&load_stm);
        MikMod_RegisterLoader(&load_xm);
        registered = true;
    }
    // These globals must be set before MikMod_Init uses them. High wins when both bits are set, as
    // in 5, and neither bit, as in 2, gives the middle settings. Each branch keeps 16-bit stereo,
    // since moda_Open reports that format.
    if (qualityFlags & audio_QUALITY_HIGH) {
        md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_HQMIXER | DMODE_SURROUND | DMODE_INTERP;
        md_mixfreq = 44100;
        md_reverb = 1;
    } else if (qualityFlags & audio_QUALITY_LOW) {
        md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_SOFT_MUSIC;
        md_mixfreq = 22050;
        md_reverb = 0;
    } else {
        md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_SOFT_MUSIC | DMODE_INTERP;
        md_mixfreq = 44100;
        md_reverb = 0;
    }
    md_pansep = 64;
    if (MikMod_Init("")) {
        LogMessage(log_Error, "MikMod_Init() failed, %s", MikMod_strerror(MikMod_errno));
        return false;
    }
    // Only the pointer is kept, so the formats must outlive its use in moda_Init.
    g_formats = formats;
    return true;
}

void moda_TermModule(void) { MikMod_Exit(); }
uint32_t moda_GetStructSize(void) { return sizeof(ModDecoder); }

int moda_GetError(SoundDecoder* d)
{
    const int e = M(d)->lastError;
    M(d)->lastError = 0;
    return e;
}

bool moda_Init(SoundDecoder* d)
{
    // Swapping is needed only when the two byte orders differ: 1 ^ 0 gives 1, equal values give 0.
    d->needSwap = g_formats ? (g_formats->hostBigEndian ^ g_formats->wantBigEndian) : 0;
    return true;
}

void moda_Term(SoundDecoder* d)
{
    // The check and the reset to null let this run twice, as it fills two table slots.
    if (M(d)->module) {
        Player_Free(M(d)->module);
        M(d)->module = nullptr;
    }
}

bool moda_Open(SoundDecoder* d, qio_DirHandle* dir, const char* fileName)
{
    ModDecoder* m = M(d);
    qio_Stream* stream = qio_fopen(dir, fileName, "rb");
    if (!stream) {
        m->lastError = errno;
        return false;
    }
    ModReader reader{};
    reader.core.Seek = ReaderSeek;
    reader.core.Tell = ReaderTell;
    reader.core.Read = ReaderRead;
    reader.core.Get = ReaderGet;
    reader.core.Eof = ReaderEof;
    reader.stream = stream;
    MODULE* module = Player_LoadGeneric(&reader.core, 8, 0);
    // The loader has finished with the stream by now, so it is closed on success and failure
    // alike.
    qio_fclose(stream);
    if (!module) {
        LogMessage(log_Warning, "moda_Open(): could not load %s", fileName);
        return false;
    }
    module->extspd = 1;
    module->panflag = 1;
    // Without wrapping, the song ends after its last position and Player_Active turns false, which
    // moda_Decode reports as 0 bytes.
    module->wrap = 0;
    module->loop = 1;
    m->module = module;
    d->modulePositions = module->numpos;
    d->length = 0;
    d->format = audio_FORMAT_STEREO16;
    d->frequency = md_mixfreq;
    d->resumeKey = Crc32String(fileName);
    m->lastError = 0;
    return true;
}

int moda_Decode(SoundDecoder* d, void* buffer, int32_t size)
{
    ModDecoder* m = M(d);
    if (!m->module || size <= 0)
        return 0;
    // Makes this module the library's current one, as another decoder may have taken that place
    // since the last call.
    Player_Start(m->module);
    if (!Player_Active())
        return 0;
    g_target = static_cast<SBYTE*>(buffer);
    g_targetSize = static_cast<ULONG>(size);
    g_written = 0;
    MikMod_Update();
    // Cleared so that an update outside this call finds no target and cannot write to the caller's
    // buffer.
    g_target = nullptr;
    g_targetSize = 0;
    return static_cast<int>(g_written);
}

uint32_t moda_Seek(SoundDecoder* d, uint32_t position)
{
    ModDecoder* m = M(d);
    if (!m->module)
        return 0;
    Player_Start(m->module);
    // The position is a place in the module's order list, not a time or sample frame, and is cut
    // to 16 bits.
    Player_SetPosition(static_cast<UWORD>(position));
    return 0;
}

uint32_t moda_GetFrame(SoundDecoder* d)
{
    ModDecoder* m = M(d);
    return m->module ? m->module->sngpos : 0;
}

}  // namespace

const SoundDecoderOps moda_DecoderOps = {
    moda_GetName, moda_InitModule, moda_TermModule, moda_GetStructSize, moda_GetError, moda_Init,
    moda_Term,    moda_Open,       moda_Term,       moda_Decode,        moda_Seek,     moda_GetFrame,
};
