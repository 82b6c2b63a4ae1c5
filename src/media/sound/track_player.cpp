// The speech track player.
#include "media/sound/track_player.h"

#include <cstdio>
#include <cstring>

#include "core/content/content_dirs.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "media/sound/audio_driver.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_sources.h"
#include "media/sound/audio_stream.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/subtitle_pages.h"

// Stays 0 until BeginTrackPlayback computes it, and DiscardTrack sets it back to 0. SeekTrack
// clamps against it, so chunks spliced after playback began don't count until playback is begun
// again.
uint32_t g_trackLength;

namespace {

// Created by the first AppendChunk. Its length, in seconds, grows with each chunk and so gives the
// start time of the next one.
AudioSample* g_trackSample;
TrackChunk* g_trackChunks;
TrackChunk* g_trackLastChunk;
// The chunk whose decoder feeds the stream; null once the track has ended or been sought past its
// end.
TrackChunk* g_trackCurChunk;
// The page being shown. It can lag behind g_trackCurChunk, because decoding runs ahead of what is
// heard.
TrackChunk* g_trackCurPage;
// The last page that received text while splicing; later text is joined to it.
TrackChunk* g_trackLastPage;
int g_trackCount;
// Set by SpliceMultiTrack so that the first page of the next SpliceTrack continues the last page
// instead of opening a new one.
bool g_trackNoPageBreak;
// Kept between calls, so a splice without a clip name carries on where the last piece of the clip
// ended.
uint32_t g_trackDecOffset;  // ms into the current clip
char g_trackLastName[129];

constexpr int kMaxMultiTracks = 20;
// Run time for a clip's last chunk when no page estimate exists for it. Like the negated page
// times, it is negative.
constexpr int32_t kUnlimited = -100000;

// The speech lock: the speech source's stream mutex, which admits re-entry.
struct SpeechLock {
    // The mutex pointer is copied, so the destructor unlocks the very mutex that was locked. When
    // it is null, the guard does nothing.
    SpeechLock() : m(g_audioSources[SPEECH_SOURCE].streamMutex)
    {
        if (m)
            RecursiveMutex_lock(m);
    }
    ~SpeechLock()
    {
        if (m)
            RecursiveMutex_unlock(m);
    }
    SpeechLock(const SpeechLock&) = delete;
    SpeechLock& operator=(const SpeechLock&) = delete;
    RecursiveMutex* m;
};

bool OnTrackStart(AudioSample* sample);
bool OnTrackDecoderEnd(AudioSample* sample, audio_Object lastBuffer);
void OnTrackStreamEnd(AudioSample* sample);
void OnTrackTaggedBuffer(AudioSample* sample, AudioBufferTag* tag);

// Every track sample is created with this table, which is how the stream code reaches the chunk
// list. The slots are positional.
const AudioStreamCallbacks g_trackCallbacks = {OnTrackStart, OnTrackDecoderEnd, OnTrackStreamEnd,
                                               OnTrackTaggedBuffer, nullptr};

// Sets just two fields. The list walks rely on `next` being null and on pageStart being 0, so the
// memory must come zero-filled.
TrackChunk* NewChunk(SoundDecoder* decoder, float start)
{
    auto* c = static_cast<TrackChunk*>(HCalloc(sizeof(TrackChunk)));
    c->decoder = decoder;
    c->start = start;
    return c;
}

// Frees the whole list with the decoders and texts it owns. Nothing may still be playing from it;
// DiscardTrack stops the stream first.
void FreeChunks(TrackChunk* c)
{
    while (c) {
        TrackChunk* next = c->next;
        SoundDecoder_Free(c->decoder);
        HFree(c->text);
        HFree(c);
        c = next;
    }
}

// The callback runs before g_trackCurPage changes, so during it GetCurrentSubtitle still gives the
// previous page. It also runs with the speech lock held.
void TurnPage(TrackChunk* chunk)
{
    SpeechLock lock;
    if (chunk->callback)
        chunk->callback(0);
    g_trackCurPage = chunk;
}

uint32_t ChunkEnd(const TrackChunk* c)
{
    return static_cast<uint32_t>((c->decoder->length + c->start) * ONE_SECOND);
}

// Appends a chunk over the next piece of `clip`; null after logging.
TrackChunk* AppendChunk(const char* clip, int32_t runTime, const char* failMessage)
{
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, clip, 4096, g_trackDecOffset, runTime);
    if (!d) {
        LogMessage(log_Warning, failMessage, clip);
        return nullptr;
    }
    TrackChunk* c;
    if (!g_trackSample) {
        g_trackSample = AudioSample_create(nullptr, 8, &g_trackCallbacks);
        c = NewChunk(d, 0.0f);
        g_trackChunks = c;
    } else {
        // The length before this chunk is added is the end of the previous chunk, so the chunks
        // lie end to end without gaps.
        c = NewChunk(d, g_trackSample->length);
        if (g_trackLastChunk)
            g_trackLastChunk->next = c;
        else
            g_trackChunks = c;
    }
    g_trackLastChunk = c;
    // Advances by what was really loaded, not by the run time asked for: a piece of 2.5 s moves
    // the offset by 2500 ms.
    g_trackDecOffset += static_cast<uint32_t>(d->length * 1000);
    g_trackSample->length += d->length;
    // SpliceTrack has already raised the count for a new track, so the first track gets number 0.
    c->trackNumber = g_trackCount - 1;
    return c;
}

// Builds a new string and frees the old one, so pointers to this page's text obtained earlier
// become invalid.
void AppendText(TrackChunk* page, const char* more)
{
    const size_t a = page->text ? std::strlen(page->text) : 0;
    const size_t b = std::strlen(more);
    char* joined = static_cast<char*>(HMalloc(a + b + 1));
    if (a)
        std::memcpy(joined, page->text, a);
    std::memcpy(joined + a, more, b + 1);
    HFree(page->text);
    page->text = joined;
}

void FreePages(char** pages, int from, int count)
{
    for (int i = from; i < count; ++i)
        HFree(pages[i]);
}

// Page 0 is joined to the last page. Each later page goes to the next page chunk if one already
// exists, otherwise to a new piece of the last clip.
void SpliceSubtitlesOnly(const char* text, TrackPageCallback callback)
{
    if (!g_trackSample) {
        LogMessage(log_Warning, "SpliceTrack(): Tried to append a subtitle, but no current track");
        return;
    }
    if (!g_trackLastPage || !g_trackLastPage->text) {
        LogMessage(log_Warning, "SpliceTrack(): Tried to append a subtitle to a NULL string");
        return;
    }
    char* pages[MAX_TRACK_PAGES];
    int32_t runTimes[MAX_TRACK_PAGES];
    const int count = SplitSubtitlePages(text, pages, runTimes);
    if (count == 0) {
        LogMessage(log_Warning, "SpliceTrack(): Failed to parse subtitles");
        return;
    }
    runTimes[count - 1] = -runTimes[count - 1];
    AppendText(g_trackLastPage, pages[0]);
    HFree(pages[0]);
    for (int i = 1; i < count; ++i) {
        // Such chunks exist when a clip had more timestamps than pages. With 3 timestamps and 2
        // pages, chunks 2 and 3 start pages without text; three pages spliced here then extend
        // chunk 1 and fill chunks 2 and 3.
        TrackChunk* next = FindNextPageChunk(g_trackLastPage);
        if (next) {
            HFree(next->text);
            next->text = pages[i];
            g_trackLastPage = next;
            continue;
        }
        // A new piece of the last clip, as long as page i runs.
        TrackChunk* c = AppendChunk(g_trackLastName, runTimes[i], "SpliceTrack(): couldn't load %s");
        if (!c) {
            // Page 0 is already freed and pages 1 to i - 1 belong to chunks, so only the rest are
            // released.
            FreePages(pages, i, count);
            return;
        }
        c->pageStart = 1;
        c->callback = callback;
        c->text = pages[i];
        g_trackLastPage = c;
    }
}

}  // namespace

// Cuts the clip into consecutive chunks, one per page or one per timestamp interval, and hands
// each page's text to its chunk. Without text nothing is spliced, even if a clip is named.
void SpliceTrack(const char* clipName, const char* text, const char* timestamps, TrackPageCallback callback)
{
    if (!text)
        return;
    if (!clipName) {
        SpliceSubtitlesOnly(text, callback);
        return;
    }
    // Remembered before loading, since a later call without a clip name loads further pieces of
    // this clip. Longer names are cut to 128 characters.
    std::snprintf(g_trackLastName, sizeof g_trackLastName, "%.128s", clipName);
    char* pages[MAX_TRACK_PAGES];
    int32_t runTimes[MAX_TRACK_PAGES];
    int pageCount = SplitSubtitlePages(text, pages, runTimes);
    if (pageCount == 0) {
        LogMessage(log_Warning, "SpliceTrack(): Failed to parse sutitles");
        return;
    }
    // The last page's estimate is negated: pages of 3000 and 2000 ms become 3000 and -2000.
    // Timestamps may overwrite it below.
    runTimes[pageCount - 1] = -runTimes[pageCount - 1];
    int firstPage = 0;
    // After SpliceMultiTrack the first page's text joins the page already there, and the clip
    // keeps the current track number.
    if (g_trackNoPageBreak && g_trackSample) {
        if (g_trackLastPage)
            AppendText(g_trackLastPage, pages[0]);
        HFree(pages[0]);
        // Cleared because the loop at the end frees every entry that is still set.
        pages[0] = nullptr;
        firstPage = 1;
    } else {
        ++g_trackCount;
    }
    LogMessage(log_Info, "SpliceTrack(): loading %s", clipName);

    int chunks = pageCount;
    if (timestamps) {
        // One entry fewer than the page limit: n timestamps make n + 1 chunks, which must still
        // fit runTimes.
        uint32_t stamps[MAX_TRACK_PAGES - 1];
        const int n = ParseTimestamps(timestamps, stamps, MAX_TRACK_PAGES - 1);
        if (n == 0) {
            if (pageCount != 1)
                LogMessage(log_Warning, "SpliceTrack(): number of timestamps doesn't match number of pages!");
            // Without a usable timestamp the clip becomes a single chunk carrying page 0; the
            // texts of any other pages are freed at the end.
            chunks = 1;
            runTimes[0] = kUnlimited;
        } else {
            // Timestamps replace the estimated run times. With 3 pages and 2 timestamps there are
            // 3 chunks, and the last keeps its negated estimate. With more chunks than pages the
            // last has no estimate and gets kUnlimited.
            for (int i = 0; i < n; ++i)
                runTimes[i] = static_cast<int32_t>(stamps[i]);
            chunks = n + 1;
            if (pageCount > chunks)
                LogMessage(log_Warning, "SpliceTrack(): number of timestamps doesn't match number of pages!");
            else if (pageCount < chunks)
                runTimes[chunks - 1] = kUnlimited;
        }
    }

    // A new clip is read from its beginning; AppendChunk then moves the offset on piece by piece.
    g_trackDecOffset = 0;
    int i = 0;
    for (; i < chunks; ++i) {
        TrackChunk* c = AppendChunk(clipName, runTimes[i], "SpliceTrack(): couldn't load %s");
        if (!c)
            break;
        // The first chunk after SpliceMultiTrack starts no page and plays under the previous one.
        // The flag is cleared right after it, so the following chunks start pages again.
        if (!g_trackNoPageBreak) {
            c->pageStart = 1;
            c->callback = callback;
            // Chunks beyond the last page still start a page, but without text, and
            // g_trackLastPage stays on the last page that has some.
            if (i < pageCount && i >= firstPage) {
                c->text = pages[i];
                // The chunk owns the text now, so the cleanup loop must not free it.
                pages[i] = nullptr;
                g_trackLastPage = c;
            }
        }
        g_trackNoPageBreak = false;
    }
    for (int p = 0; p < pageCount; ++p)
        HFree(pages[p]);
}

// The clips play one after another under the last page: their chunks keep pageStart 0 and so never
// turn it. The text is added only if at least one clip was loaded.
void SpliceMultiTrack(const char* const* clipNames, const char* text)
{
    if (!text) {
        LogMessage(log_Debug, "SpliceMultiTrack(): no track text");
        return;
    }
    if (!g_trackSample || !g_trackLastChunk) {
        LogMessage(log_Warning, "SpliceMultiTrack(): Cannot be called before SpliceTrack()");
        return;
    }
    LogMessage(log_Info, "SpliceMultiTrack(): loading...");
    int loaded = 0;
    for (int i = 0; clipNames && clipNames[i] && loaded < kMaxMultiTracks; ++i) {
        SoundDecoder* d = SoundDecoder_Load(g_contentDir, clipNames[i], 32768, 0, -240);
        if (!d) {
            LogMessage(log_Warning, "SpliceMultiTrack(): couldn't load %s\n", clipNames[i]);
            // A clip that fails to load is skipped and doesn't count towards kMaxMultiTracks.
            continue;
        }
        LogMessage(log_Info, "  track: %s, decoder: %s, rate %d format %x", clipNames[i], SoundDecoder_GetName(d),
                   static_cast<int>(d->frequency), static_cast<unsigned>(d->format));
        SoundDecoder_DecodeAll(d);
        TrackChunk* c = NewChunk(d, g_trackSample->length);
        // No new track is counted; the clips share the number of the preceding SpliceTrack.
        c->trackNumber = g_trackCount - 1;
        g_trackLastChunk->next = c;
        g_trackLastChunk = c;
        g_trackSample->length += d->length;
        ++loaded;
    }
    if (loaded == 0) {
        LogMessage(log_Warning, "SpliceMultiTrack(): no tracks loaded");
        return;
    }
    if (g_trackLastPage)
        AppendText(g_trackLastPage, text);
    g_trackNoPageBreak = true;
}

void BeginTrackPlayback(void)
{
    if (!g_trackSample || !g_trackChunks)
        return;
    SpeechLock lock;
    g_trackLength = static_cast<uint32_t>((g_trackLastChunk->decoder->length + g_trackLastChunk->start) * ONE_SECOND);
    // Must be set before the stream starts, because OnTrackStart refuses to run without a current
    // chunk.
    g_trackCurChunk = g_trackChunks;
    PlayStream(g_trackSample, SPEECH_SOURCE, false, true, true);
}

void PauseTrackPlayback(void)
{
    if (!g_trackSample)
        return;
    SpeechLock lock;
    PauseStream(SPEECH_SOURCE);
}

void ResumeTrackPlayback(void)
{
    if (!g_trackSample)
        return;
    SpeechLock lock;
    if (!g_trackCurChunk)
        return;
    int32_t state = 0;
    audio_GetSourcei(g_audioSources[SPEECH_SOURCE].handle, audio_SOURCE_STATE, &state);
    // A source that is playing or stopped is left as it is.
    if (state == audio_PAUSED)
        ResumeStream(SPEECH_SOURCE);
}

// Finds the chunk that covers the offset, positions its decoder and turns to the page it belongs
// to. At or past the end it stops the stream instead. It takes no lock itself; the skip, nudge and
// next-page functions call it with the speech lock held.
void SeekTrack(int32_t offset)
{
    if (!g_trackSample)
        return;
    if (offset < 0)
        offset = 0;
    if (static_cast<uint32_t>(offset) > g_trackLength)
        offset = static_cast<int32_t>(g_trackLength + 1);
    // Moves the start time back so that Elapsed() gives the new offset.
    g_audioSources[SPEECH_SOURCE].startTime = TimeCount_now() - static_cast<TimeCount>(offset);
    TrackChunk* lastPage = nullptr;
    for (TrackChunk* c = g_trackChunks; c; c = c->next) {
        // A chunk from SpliceMultiTrack starts no page, so the page to show may begin several
        // chunks before the target.
        if (c->pageStart)
            lastPage = c;
        if (ChunkEnd(c) > static_cast<uint32_t>(offset)) {
            g_trackCurChunk = c;
            // The position inside the chunk: with chunks of 0 to 2 s and 2 to 5 s, an offset of 3
            // s picks the second and gives 1000 ms. Rounding just below zero is caught in the next
            // line.
            const float ms = (offset / static_cast<float>(ONE_SECOND) - c->start) * 1000.0f;
            SoundDecoder_Seek(c->decoder, ms > 0 ? static_cast<uint32_t>(ms) : 0);
            g_trackSample->decoder = c->decoder;
            if (lastPage)
                TurnPage(lastPage);
            return;
        }
    }
    StopStream(SPEECH_SOURCE);
    g_trackCurChunk = nullptr;
    g_trackCurPage = nullptr;
}

void SkipTrackToEnd(void)
{
    SpeechLock lock;
    SeekTrack(static_cast<int32_t>(g_trackLength + 1));
}

namespace {
// The difference is taken as signed, so a start time still in the future gives a negative value,
// which the callers handle.
int32_t Elapsed(void)
{
    return static_cast<int32_t>(TimeCount_now() - g_audioSources[SPEECH_SOURCE].startTime);
}
}  // namespace

// Goes back 300 ticks. From beyond the end it counts from the end, so a finished track resumes
// near its close; a negative target is raised to 0 by SeekTrack.
void NudgeTrackBackward(void)
{
    SpeechLock lock;
    if (!g_trackSample)
        return;
    const int32_t e = Elapsed();
    int32_t target;
    if (e < 0)
        target = -300;
    else if (static_cast<uint32_t>(e) > g_trackLength)
        target = static_cast<int32_t>(g_trackLength) - 300;
    else
        target = e - 300;
    SeekTrack(target);
    // SeekTrack only positions a track. If the stream had already ended, it must be started again
    // from the chunk just chosen.
    if (!IsSourceStreaming(SPEECH_SOURCE))
        PlayStream(g_trackSample, SPEECH_SOURCE, false, true, false);
}

void NudgeTrackForward(void)
{
    SpeechLock lock;
    if (!g_trackSample)
        return;
    const int32_t e = Elapsed();
    int32_t target;
    if (e < 0)
        target = 300;
    else if (static_cast<uint32_t>(e) > g_trackLength)
        target = static_cast<int32_t>(g_trackLength) + 300;
    else
        target = e + 300;
    SeekTrack(target);
}

void JumpTrackToPreviousPage(void)
{
    SpeechLock lock;
    if (!g_trackChunks)
        return;
    TrackChunk* target = nullptr;
    // With no current page, as after the end of the track, the last page is chosen.
    if (!g_trackCurPage) {
        for (TrackChunk* c = g_trackChunks; c; c = c->next)
            if (c->pageStart)
                target = c;
    } else {
        // The walk stops before the current page, so the last page start seen is the previous one.
        // On the first page none is found, and the track restarts from its first chunk.
        for (TrackChunk* c = g_trackChunks; c && c != g_trackCurPage; c = c->next)
            if (c->pageStart)
                target = c;
    }
    if (!target)
        target = g_trackChunks;
    g_trackCurChunk = target;
    g_trackCurPage = target;
    PlayStream(g_trackSample, SPEECH_SOURCE, false, true, true);
}

void JumpTrackToNextPage(void)
{
    SpeechLock lock;
    TrackChunk* next = g_trackCurPage ? FindNextPageChunk(g_trackCurPage) : nullptr;
    if (!next) {
        // With no further page, the jump ends the track.
        SeekTrack(static_cast<int32_t>(g_trackLength + 1));
        return;
    }
    g_trackCurChunk = next;
    g_trackCurPage = next;
    PlayStream(g_trackSample, SPEECH_SOURCE, false, true, true);
}

void DiscardTrack(void)
{
    {
        // Stopping the stream and clearing the current chunk come before the list is freed, so
        // that no callback picks up a freed chunk.
        SpeechLock lock;
        StopStream(SPEECH_SOURCE);
        g_trackCount = 0;
        g_trackLength = 0;
        g_trackCurChunk = nullptr;
        g_trackCurPage = nullptr;
    }
    FreeChunks(g_trackChunks);
    g_trackChunks = nullptr;
    g_trackLastChunk = nullptr;
    g_trackLastPage = nullptr;
    if (g_trackSample) {
        // The decoder was freed with its chunk; the sample must not keep a pointer to it when
        // destroyed.
        g_trackSample->decoder = nullptr;
        AudioSample_destroy(g_trackSample);
        g_trackSample = nullptr;
    }
}

// Numbers start at 1 here, since 0 means that no page is showing.
int GetPlayingTrackNumber(void)
{
    SpeechLock lock;
    if (!g_trackSample || !g_trackCurPage)
        return 0;
    return g_trackCurPage->trackNumber + 1;
}

uint32_t GetTrackProgress(uint32_t units)
{
    if (!g_trackSample || g_trackLength == 0)
        return 0;
    int32_t e = Elapsed();
    if (e < 0)
        e = 0;
    uint32_t elapsed = static_cast<uint32_t>(e);
    if (elapsed > g_trackLength)
        elapsed = g_trackLength;
    // The product is taken in 64 bits so that large units don't overflow: 100 units at 420 of 840
    // ticks give 50.
    return static_cast<uint32_t>(static_cast<uint64_t>(units) * elapsed / g_trackLength);
}

// The string still belongs to its chunk, so it must not be freed, nor used after DiscardTrack.
const char* GetCurrentSubtitle(void)
{
    SpeechLock lock;
    return g_trackCurPage ? g_trackCurPage->text : nullptr;
}

TrackChunk* GetFirstTrackChunk(void) { return g_trackChunks; }

TrackChunk* FindNextPageChunk(TrackChunk* chunk)
{
    if (!chunk)
        return nullptr;
    for (TrackChunk* c = chunk->next; c; c = c->next)
        if (c->pageStart)
            return c;
    return nullptr;
}

const char* GetChunkSubtitle(TrackChunk* chunk) { return chunk ? chunk->text : nullptr; }

// Compares pointers, not characters, so the text must come from GetCurrentSubtitle or
// GetChunkSubtitle. Null stands for the current page. If nothing matches, the index of the last
// chunk is returned, such as 4 for five chunks.
int FindSubtitleChunkIndex(const char* text)
{
    if (!text) {
        if (!g_trackSample || !g_trackCurPage || !g_trackCurPage->text)
            return -1;
        text = g_trackCurPage->text;
    }
    if (!g_trackChunks)
        return -1;
    int i = 0;
    for (TrackChunk* c = g_trackChunks; c; c = c->next, ++i)
        if (c->text == text)
            return i;
    return i - 1;
}

// An unknown number gives the chunk count, one past the last index.
int FindTrackFirstChunkIndex(uint16_t trackNumber)
{
    int i = 0;
    for (TrackChunk* c = g_trackChunks; c; c = c->next, ++i)
        if (c->trackNumber == trackNumber)
            return i;
    return i;
}

namespace {

bool OnTrackStart(AudioSample* sample)
{
    if (sample != g_trackSample || !g_trackCurChunk)
        return false;
    sample->decoder = g_trackCurChunk->decoder;
    // Counts the position from the start of the whole track, not of this chunk.
    sample->offset = static_cast<uint32_t>(g_trackCurChunk->start * ONE_SECOND);
    if (g_trackCurChunk->pageStart)
        TurnPage(g_trackCurChunk);
    return true;
}

// Moves on to the next chunk when a decoder runs dry, so that the clips play as one stream. False
// means there is nothing left to decode.
bool OnTrackDecoderEnd(AudioSample* sample, audio_Object lastBuffer)
{
    if (sample != g_trackSample || !g_trackCurChunk || !g_trackCurChunk->next)
        return false;
    g_trackCurChunk = g_trackCurChunk->next;
    sample->decoder = g_trackCurChunk->decoder;
    // The chunk may have been played or sought into before, so its decoder must go back to its
    // beginning.
    SoundDecoder_Rewind(sample->decoder);
    LogMessage(log_Info, "Switching to stream %s at pos %d", sample->decoder->fileName ? sample->decoder->fileName : "",
               static_cast<int>(sample->decoder->startSample));
    // The page isn't turned yet, as sound queued earlier is still to be heard. The tag on the last
    // buffer brings the chunk to OnTrackTaggedBuffer later.
    if (g_trackCurChunk->pageStart)
        AudioSample_tagBuffer(sample, lastBuffer, g_trackCurChunk);
    return true;
}

void OnTrackStreamEnd(AudioSample* sample)
{
    if (sample != g_trackSample)
        return;
    g_trackCurChunk = nullptr;
    g_trackCurPage = nullptr;
}

void OnTrackTaggedBuffer(AudioSample* sample, AudioBufferTag* tag)
{
    if (sample != g_trackSample)
        return;
    // Read before the tag is cleared.
    auto* chunk = static_cast<TrackChunk*>(tag->data);
    AudioBufferTag_clear(tag);
    if (chunk)
        TurnPage(chunk);
}

}  // namespace
