// The track player: speech spliced from voice clips with subtitle pages,
// played as one stream on the speech source, with seeking, nudges, page
// jumps, progress and the current subtitle. One track exists at a time.
#pragma once

#include <cstdint>

struct SoundDecoder;

// Called with 0 when the page is turned to its chunk.
using TrackPageCallback = void (*)(int arg);

struct TrackChunk {
    SoundDecoder* decoder;  // owned, limited to the chunk's piece of its clip
    float start;            // seconds from the start of the whole track
    int32_t pageStart;
    int32_t trackNumber;    // 0-based index of the spliced track
    char* text;             // the page's subtitle (page starts), owned
    TrackPageCallback callback;
    TrackChunk* next;
};

// Appends a clip with its subtitle pages (clipName null: more pages for the
// current clip). timestamps: page run times in ms, or null.
void SpliceTrack(const char* clipName, const char* text, const char* timestamps, TrackPageCallback callback);
// Appends whole clips (a null-terminated list) that continue the last page.
void SpliceMultiTrack(const char* const* clipNames, const char* text);
void BeginTrackPlayback(void);
void PauseTrackPlayback(void);
void ResumeTrackPlayback(void);
void SeekTrack(int32_t ticks);
void SkipTrackToEnd(void);
void NudgeTrackBackward(void);
void NudgeTrackForward(void);
void JumpTrackToPreviousPage(void);
void JumpTrackToNextPage(void);
void DiscardTrack(void);
int GetPlayingTrackNumber(void);
uint32_t GetTrackProgress(uint32_t units);
const char* GetCurrentSubtitle(void);
TrackChunk* GetFirstTrackChunk(void);
TrackChunk* FindNextPageChunk(TrackChunk* chunk);
const char* GetChunkSubtitle(TrackChunk* chunk);
int FindSubtitleChunkIndex(const char* text);
int FindTrackFirstChunkIndex(uint16_t trackNumber);

// The total length in ticks, set when playback begins.
extern uint32_t g_trackLength;
