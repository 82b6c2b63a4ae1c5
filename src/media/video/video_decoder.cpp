/*
 * Keeps the table that maps file extensions to decoder operations and drives a decoder from
 * loading to freeing. Init fills the one shared pixel format and starts the registered modules;
 * loading returns null until that has succeeded. A load picks the operations by extension, creates
 * a zero-filled record of the type's size, opens it and scales its picture size. Later calls go
 * through the record's own operations pointer and copy the resulting position back into the
 * generic fields.
 */
#include "media/video/video_decoder.h"

#include <cstdlib>
#include <cstring>

#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "media/video/rizira_decoder.h"

namespace {

// The used flags must form an unbroken run from the first slot, and the last slot must stay
// unused, because the scans have no other stop. Removed entries therefore keep used = 1 and lose
// only ext and funcs.
VideoDecoderEntry g_videoDecoders[kVideoDecoderSlots] = {
    {1, 1, "duk", &rizira_DecoderVtbl},
};

// Decoders receive this address, not a copy, so one that keeps the pointer, as RizIra does, sees
// the new format after another Init.
VideoDecoderFormat g_format;
bool g_ready = false;
int g_flags = 0;

int LowestBit(uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int Loss(uint32_t mask) { return 8 - __builtin_popcount(mask); }

VideoDecoderEntry* EndOfTable(void) { return g_videoDecoders + kVideoDecoderSlots - 1; }

}  // namespace

bool VideoDecoder_Init(int flags, int depth, uint32_t rMask, uint32_t gMask, uint32_t bMask, uint32_t aMask)
{
    g_ready = false;
    if (depth < 15 || depth > 32) {
        LogMessage(log_Error, "VideoDecoder_Init: Unsupported video depth %d", depth);
        return false;
    }
    if ((rMask & gMask) || (rMask & bMask) || (rMask & aMask) || (gMask & bMask) || (gMask & aMask) ||
        (bMask & aMask)) {
        LogMessage(log_Error, "VideoDecoder_Init: Invalid channel masks");
        return false;
    }
    g_format.depth = depth;
    g_format.bytesPerPixel = (depth + 7) / 8;
    g_format.rMask = rMask;
    g_format.gMask = gMask;
    g_format.bMask = bMask;
    g_format.aMask = aMask;
    g_format.rShift = LowestBit(rMask);
    g_format.gShift = LowestBit(gMask);
    g_format.bShift = LowestBit(bMask);
    g_format.aShift = LowestBit(aMask);
    g_format.rLoss = Loss(rMask);
    g_format.gLoss = Loss(gMask);
    g_format.bLoss = Loss(bMask);
    g_format.aLoss = Loss(aMask);

    for (VideoDecoderEntry* e = g_videoDecoders; e->used; ++e) {
        // A module that fails is only logged: its entry stays in the table and Init still
        // succeeds.
        if (e->funcs && !e->funcs->InitModule(flags, &g_format))
            LogMessage(log_Error, "VideoDecoder_Init(): %s video decoder init failed", e->funcs->GetName());
    }
    g_flags = flags;
    g_ready = true;
    return true;
}

void VideoDecoder_Uninit(void)
{
    for (VideoDecoderEntry* e = g_videoDecoders; e->used; ++e) {
        if (e->funcs)
            e->funcs->TermModule();
        if (!e->builtin) {
            e->ext = nullptr;
            e->funcs = nullptr;
        }
    }
    g_ready = false;
}

bool VideoDecoder_IsReady(void) { return g_ready; }

const VideoDecoderFormat* VideoDecoder_Format(void) { return &g_format; }

VideoDecoderEntry* VideoDecoder_Register(const char* fileExt, const VideoDecoderOps* decoder)
{
    if (!decoder) {
        LogMessage(log_Warning, "VideoDecoder_Register(): Null decoder table");
        return nullptr;
    }
    if (!fileExt)
        return nullptr;
    VideoDecoderEntry* freeEntry = nullptr;
    VideoDecoderEntry* e = g_videoDecoders;
    // The scan goes on after finding a hole, since a duplicate extension may sit further along. A
    // hole is reused first; otherwise the entry extends the run, up to 31 entries before the end
    // slot.
    for (; e->used; ++e) {
        if (!e->ext) {
            if (!freeEntry)
                freeEntry = e;
        } else if (std::strcmp(e->ext, fileExt) == 0) {
            return nullptr;  // already registered
        }
    }
    if (!freeEntry && e == EndOfTable()) {
        LogMessage(log_Warning, "VideoDecoder_Register(): Decoders limit reached");
        return nullptr;
    }
    // Before Init has succeeded the module is not started here; VideoDecoder_Init does it when it
    // walks the table.
    if (g_ready && !decoder->InitModule(g_flags, &g_format))
        return nullptr;
    VideoDecoderEntry* slot = freeEntry ? freeEntry : e;
    slot->builtin = 0;
    slot->used = 1;
    // The string and the operations table are kept by pointer, so both must outlive the entry.
    slot->ext = fileExt;
    slot->funcs = decoder;
    return slot;
}

void VideoDecoder_Unregister(VideoDecoderEntry* entry)
{
    if (!entry || entry < g_videoDecoders || entry >= EndOfTable() || !entry->used || !entry->ext ||
        !entry->funcs) {
        LogMessage(log_Warning, "VideoDecoder_Unregister(): Invalid or expired decoder passed");
        return;
    }
    entry->funcs->TermModule();
    entry->ext = nullptr;
    entry->funcs = nullptr;
}

const VideoDecoderOps* VideoDecoder_Lookup(const char* fileExt)
{
    for (VideoDecoderEntry* e = g_videoDecoders; e->used; ++e) {
        if (e->ext && std::strcmp(e->ext, fileExt) == 0)
            return e->funcs;
    }
    return nullptr;
}

const char* VideoDecoder_GetName(VideoDecoder* decoder)
{
    if (!decoder || !decoder->funcs)
        return "(Null)";
    return decoder->funcs->GetName();
}

VideoDecoder* VideoDecoder_Load(qio_DirHandle* dir, const char* path)
{
    if (!g_ready)
        return nullptr;
    const char* dot = std::strrchr(path, '.');
    if (!dot) {
        LogMessage(log_Warning, "VideoDecoder_Load: Unknown file type");
        return nullptr;
    }
    const VideoDecoderOps* ops = VideoDecoder_Lookup(dot + 1);
    if (!ops) {
        LogMessage(log_Warning, "VideoDecoder_Load: Unsupported file type");
        return nullptr;
    }
    // The zero fill matters beyond the defaults: if copying the file name fails, Close runs on a
    // record that Open never touched.
    auto* decoder = static_cast<VideoDecoder*>(std::calloc(1, ops->GetStructSize()));
    if (!decoder)
        return nullptr;
    decoder->funcs = ops;
    if (!ops->Init(decoder, &g_format)) {
        LogMessage(log_Warning, "VideoDecoder_Load: Cannot init '%s' decoder, code %d", ops->GetName(),
                   ops->GetError(decoder));
        // Neither Close nor Term runs on this path, so an Init that fails has to release whatever
        // it took.
        std::free(decoder);
        return nullptr;
    }
    decoder->dir = dir;
    decoder->filename = strdup(path);
    decoder->error = VIDEODECODER_OK;
    if (!decoder->filename || !ops->Open(decoder, dir, path)) {
        LogMessage(log_Warning, "VideoDecoder_Load: '%s' decoder did not load %s, code %d", ops->GetName(), path,
                   ops->GetError(decoder));
        VideoDecoder_Free(decoder);
        return nullptr;
    }
    // Open stored the unscaled size, so scaling waits until here: 320x240 becomes 640x480 at
    // factor 1 and 1280x953 at factor 2.
    const int r = ResolutionFactor;
    decoder->width <<= r;
    decoder->height = (r == 2) ? (decoder->height << r) - 7 : decoder->height << r;
    return decoder;
}

void VideoDecoder_Free(VideoDecoder* decoder)
{
    if (!decoder)
        return;
    decoder->funcs->Close(decoder);
    decoder->funcs->Term(decoder);
    std::free(decoder->filename);
    std::free(decoder);
}

int VideoDecoder_Decode(VideoDecoder* decoder)
{
    if (!decoder)
        return 0;
    const int result = decoder->funcs->Decode(decoder);
    // The position is read back after the call, so for RizIra curFrame is the next frame to
    // decode, and a failure leaves it unchanged.
    decoder->curFrame = decoder->funcs->GetFrame(decoder);
    decoder->pos = decoder->funcs->GetTime(decoder);
    decoder->error = result > 0 ? VIDEODECODER_OK : result < 0 ? VIDEODECODER_ERROR : VIDEODECODER_EOF;
    return result;
}

uint32_t VideoDecoder_SeekFrame(VideoDecoder* decoder, uint32_t frame)
{
    if (!decoder)
        return 0;
    // Seeking leaves error as the last decode set it, so an end-of-film state lasts until the next
    // VideoDecoder_Decode.
    decoder->curFrame = decoder->funcs->SeekFrame(decoder, frame);
    decoder->pos = decoder->funcs->GetTime(decoder);
    return decoder->curFrame;
}

float VideoDecoder_Seek(VideoDecoder* decoder, float seconds)
{
    if (!decoder)
        return 0.0f;
    decoder->pos = decoder->funcs->Seek(decoder, seconds);
    decoder->curFrame = decoder->funcs->GetFrame(decoder);
    return decoder->pos;
}

void VideoDecoder_Rewind(VideoDecoder* decoder) { VideoDecoder_Seek(decoder, 0.0f); }
