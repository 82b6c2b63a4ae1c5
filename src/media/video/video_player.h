// Playing videos: an instance draws its decoder's frames into one image that
// the renderer shows, timed by its own frame rate or by the sound track's
// progress; the clip player adds separate music and speech and keeps one
// video current for the presentations.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "graphics/frames/geometry.h"
#include "media/sound/music_speech.h"

struct KMX_DrawImage;
struct Mutex;
struct VideoDecoder;
struct VideoResourceInfo;

struct VideoInstance {
    VideoDecoder* decoder;
    float length;  // seconds
    int32_t width, height;
    Rect dstRect;
    MusicHandle* soundTrack;
    TimeCount frameTime;  // when the next frame is due
    KMX_DrawImage* frame;
    int32_t shownFrame;
    uint8_t playing;
    uint8_t ownsSoundTrack;
    uint32_t loopFrame;
    uint32_t loopTo;
    Mutex* guard;  // "video guard": the sound frame and the position
    int32_t soundFrame;   // the video frame the audio has reached
    int32_t framesAhead;  // how far the picture runs ahead of the audio
    uint8_t soundStarted; // the synced sound track was started by KMX_PlayVideo
};

struct VideoClip {
    VideoInstance* video;
    MusicHandle* audio;
    MusicHandle* speech;
};

// Starts the decoders for the screen's pixel format. The flags go to the
// decoder modules (none of today's reads them).
bool InitVideoPlayer(int flags = 0);
void UninitVideoPlayer(void);

VideoInstance* LoadVideo(const char* path);
bool FreeVideo(VideoInstance* video);
// Starts playback at (x, y) relative to the current context's clip corner.
bool KMX_PlayVideo(VideoInstance* video, int x, int y);
// The first steps of KMX_PlayVideo: placing the video and giving its decoder
// the frame image to draw into; nothing decoded or played yet.
bool VideoPlayer_Place(VideoInstance* video, int x, int y);
// Shows the next frame when it is due; false once the video has ended.
bool AdvanceVideo(VideoInstance* video);
void StopVideo(VideoInstance* video);
bool IsVideoPlaying(VideoInstance* video);
uint32_t GetVideoPosition(VideoInstance* video);  // milliseconds
bool SeekVideo(VideoInstance* video, uint32_t msecs);

// Stops the current speech and video and plays this one centred; it becomes
// the current video.
bool PlayVideoWithSound(VideoInstance* video, MusicHandle* audio, MusicHandle* speech, uint32_t loopFrame);

VideoClip* StartVideoClip(const VideoResourceInfo* info);
void StopVideoClip(VideoClip* clip);
bool IsVideoClipPlaying(const VideoClip* clip);
bool AdvanceCurrentVideo(void);
uint32_t GetCurrentVideoPosition(void);
bool SeekCurrentVideo(uint32_t msecs);
void StopCurrentVideo(void);
VideoInstance* GetCurrentVideo(void);

// The clip player draws the screen's border bars around a video of the given
// width through this hook, which the game kernel sets.
void VideoPlayer_setBorderBarsHook(void (*drawBorderBars)(int width));
