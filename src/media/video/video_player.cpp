/*
 * Shows a video one frame at a time, with the next frame already decoded into the instance's image
 * before it is due. KMX_PlayVideo places the video, finds a sound track and decodes the first
 * frame; after that the caller keeps calling AdvanceVideo, which shows the waiting frame and
 * decodes the next. A synced video follows soundFrame, which the audio callbacks write and
 * AdvanceVideo reads under the instance's guard; other videos follow the decoder's own timer. The
 * clip functions at the end add separate music and speech and work through one current video,
 * which has to be stopped before its tracks are released.
 */
#include "media/video/video_player.h"

#include <cstdlib>

#include "core/runtime/log.h"
#include "core/runtime/sync.h"
#include "core/runtime/threads.h"
#include "core/startup/startup_globals.h"
#include "core/content/content_dirs.h"
#include "graphics/canvas/canvas.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/queue/draw_queue.h"
#include "media/sound/audio_sample.h"
#include "media/sound/music_speech.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/sound_resources.h"
#include "media/video/video_decoder.h"
#include "media/video/video_resource.h"

namespace {

// Borrowed, not owned: StopCurrentVideo stops the video and clears the pointer but frees nothing.
VideoInstance* g_currentVideo = nullptr;
MusicHandle* g_currentVideoSpeech = nullptr;
void (*g_drawBorderBars)(int width) = nullptr;

// Holds the mutex until the scope ends, early returns included. Copying is deleted because a copy
// would unlock the same mutex a second time.
class GuardLock {
public:
    explicit GuardLock(Mutex* m) : m_(m) { Mutex_lock(m_); }
    ~GuardLock() { Mutex_unlock(m_); }
    GuardLock(const GuardLock&) = delete;
    GuardLock& operator=(const GuardLock&) = delete;

private:
    Mutex* m_;
};

VideoInstance* Instance(VideoDecoder* d) { return static_cast<VideoInstance*>(d->data); }
VideoInstance* Instance(AudioSample* s) { return static_cast<VideoInstance*>(AudioSample_getData(s)); }

// The sound track's callbacks run on the audio stream task.
bool OnStart(AudioSample* sample)
{
    VideoInstance* v = Instance(sample);
    GuardLock lock(v->guard);
    // Replaces the -1 that VideoPlayer_Place set, so AdvanceVideo has a real sound frame to
    // follow.
    v->soundFrame = int32_t(SoundDecoder_GetFrame(AudioSample_getDecoder(sample)));
    return true;
}

void OnStreamEnd(AudioSample* sample)
{
    VideoInstance* v = Instance(sample);
    GuardLock lock(v->guard);
    // Frame numbers stay below frameCount, so this value is the end mark that AdvanceVideo tests
    // for.
    v->soundFrame = int32_t(v->decoder->frameCount);
}

void OnTaggedBuffer(AudioSample* sample, AudioBufferTag* tag)
{
    VideoInstance* v = Instance(sample);
    GuardLock lock(v->guard);
    // The tag's pointer is really a frame number, stored there by OnQueueBuffer; it must not be
    // dereferenced.
    v->soundFrame = int32_t(reinterpret_cast<intptr_t>(tag->data));
    AudioBufferTag_clear(tag);
}

void OnQueueBuffer(AudioSample* sample, audio_Object buffer)
{
    // The frame is noted on the buffer instead of in soundFrame, because queued audio lies ahead
    // of what has been played. soundFrame moves only when the tag comes back through
    // OnTaggedBuffer.
    const intptr_t frame = intptr_t(SoundDecoder_GetFrame(AudioSample_getDecoder(sample)));
    AudioSample_tagBuffer(sample, buffer, reinterpret_cast<void*>(frame));
}

const AudioStreamCallbacks kTrackCallbacks = {OnStart, nullptr, OnStreamEnd, OnTaggedBuffer, OnQueueBuffer};

// The decoder's callbacks: the frame image's rows and the timing.
void BeginFrame(VideoDecoder* d) { KMX_DrawCanvas_LockPixels(Instance(d)->frame->normal); }
void EndFrame(VideoDecoder* d) { KMX_DrawCanvas_UnlockPixels(Instance(d)->frame->normal); }
void* GetCanvasLine(VideoDecoder* d, uint32_t line)
{
    return KMX_DrawCanvas_RowPointer(Instance(d)->frame->normal, int(line));
}
uint32_t GetTicks(VideoDecoder*)
{
    const TimeCount t = TimeCount_now();
    // Whole seconds and the remainder are scaled apart so that the large product t * 1000 is never
    // formed. For 2.5 seconds this gives 2 * 1000 + 500 = 2500.
    return t / ONE_SECOND * 1000 + (t % ONE_SECOND) * 1000 / ONE_SECOND;
}
bool SetTimer(VideoDecoder* d, uint32_t msecs)
{
    // Sets the time AdvanceVideo waits for, and so paces a video that is not synced to its sound.
    // Multiplying before dividing keeps the fraction: 40 ms becomes 40 thousandths of ONE_SECOND,
    // not 0.
    Instance(d)->frameTime = TimeCount_now() + msecs * ONE_SECOND / 1000;
    return true;
}

// Hands the decoded frame to the renderer and waits until it is drawn, so
// the decoder never writes into an image the renderer still reads.
void ShowFrame(VideoInstance* v)
{
    // dstRect already includes the clip corner added in VideoPlayer_Place, so the image is queued
    // with no context set; the caller's context is put back afterwards.
    GraphicsContext* old = SetGraphicsContext(nullptr);
    KMX_QueueImage(v->frame, v->dstRect.corner.x, v->dstRect.corner.y, 0, 0, nullptr, DRAWMODE_DEFAULT, 0);
    SetGraphicsContext(old);
    WaitForDrawQueue();
}

// A borrowed track is only forgotten here, since whoever passed it in still has to release it.
void ReleaseTrack(VideoInstance* v)
{
    if (v->soundTrack && v->ownsSoundTrack)
        ReleaseMusic(v->soundTrack);
    v->soundTrack = nullptr;
    v->ownsSoundTrack = 0;
}

bool Intersect(const Rect& a, const Rect& b, Rect* out)
{
    const int x0 = a.corner.x > b.corner.x ? a.corner.x : b.corner.x;
    const int y0 = a.corner.y > b.corner.y ? a.corner.y : b.corner.y;
    const int ax1 = a.corner.x + a.extent.width, bx1 = b.corner.x + b.extent.width;
    const int ay1 = a.corner.y + a.extent.height, by1 = b.corner.y + b.extent.height;
    const int x1 = ax1 < bx1 ? ax1 : bx1, y1 = ay1 < by1 ? ay1 : by1;
    if (x1 <= x0 || y1 <= y0)
        return false;
    *out = Rect{{int16_t(x0), int16_t(y0)}, {int16_t(x1 - x0), int16_t(y1 - y0)}};
    return true;
}

}  // namespace

void VideoPlayer_setBorderBarsHook(void (*drawBorderBars)(int width)) { g_drawBorderBars = drawBorderBars; }

bool InitVideoPlayer(int flags)
{
    // The decoder writes its rows straight into a screen-format image, so it has to know the
    // screen's depth and colour masks.
    KMX_PixelFormat format;
    KMX_DrawCanvas_GetScreenFormat(&format);
    return VideoDecoder_Init(flags, int(format.bitsPerPixel), format.rmask, format.gmask, format.bmask, 0);
}

void UninitVideoPlayer(void) { VideoDecoder_Uninit(); }

VideoInstance* LoadVideo(const char* path)
{
    VideoDecoder* decoder = VideoDecoder_Load(g_contentDir, path);
    if (!decoder)
        return nullptr;
    // Zeroed memory means not playing, no track and no frame image, which StopVideo can handle at
    // any time.
    auto* v = static_cast<VideoInstance*>(std::calloc(1, sizeof(VideoInstance)));
    if (!v) {
        VideoDecoder_Free(decoder);
        return nullptr;
    }
    v->decoder = decoder;
    v->length = decoder->length;
    // The size differs from the decoder's when ResolutionFactor is 2: 320x200 becomes 316x207.
    // VideoPlayer_Place uses these values for both the image and the decoder's canvas, so the two
    // agree.
    v->width = ResolutionFactor == 2 ? decoder->width - 4 : decoder->width;
    v->height = ResolutionFactor == 2 ? decoder->height + 7 : decoder->height;
    // Has to be set explicitly, because the zero from calloc would mean looping after frame 0.
    v->loopFrame = kVideoNoLoop;
    v->guard = Mutex_create("video guard", 0);
    return v;
}

bool FreeVideo(VideoInstance* v)
{
    if (!v)
        return false;
    // Stopping comes first: it halts the track whose callbacks use this instance and its guard,
    // and hands the frame image to the draw queue.
    StopVideo(v);
    VideoDecoder_Free(v->decoder);
    Mutex_destroy(v->guard);
    std::free(v);
    return true;
}

bool VideoPlayer_Place(VideoInstance* v, int x, int y)
{
    if (!v)
        return false;
    Rect clip;
    // Without a clip rectangle the whole screen is used; a given one is cut to the screen below.
    if (!GetClipRect(&clip))
        clip = Rect{{0, 0}, {int16_t(ScreenWidth), int16_t(ScreenHeight)}};
    if (!Intersect(clip, Rect{{0, 0}, {int16_t(ScreenWidth), int16_t(ScreenHeight)}}, &clip))
        return false;
    if (ResolutionFactor == 2 && (x >= v->width || -x >= v->width || y >= v->height || -y >= v->height))
        return false;
    // x and y count from the clip's corner: with a corner at 10, an x of 5 lands at 15.
    const Rect placed{{int16_t(x + clip.corner.x), int16_t(y + clip.corner.y)}, {int16_t(v->width), int16_t(v->height)}};
    if (!Intersect(clip, placed, &v->dstRect))
        return false;

    VideoDecoder* d = v->decoder;
    d->BeginFrame = BeginFrame;
    d->EndFrame = EndFrame;
    d->GetCanvasLine = GetCanvasLine;
    d->GetTicks = GetTicks;
    d->SetTimer = SetTimer;
    // The callbacks above find their instance through this pointer, so it must be set before
    // anything is decoded.
    d->data = v;
    d->canvasWidth = v->width;
    d->canvasHeight = v->height;
    v->frame = KMX_DrawImage_New_ForScreen(v->width, v->height, 0);
    if (!v->frame)
        return false;
    // -1 stands for nothing shown and no sound heard yet; the window in AdvanceVideo is computed
    // from these values.
    v->shownFrame = -1;
    v->soundFrame = -1;
    v->framesAhead = 0;
    v->soundStarted = 0;
    return true;
}

bool KMX_PlayVideo(VideoInstance* v, int x, int y)
{
    if (!VideoPlayer_Place(v, x, y))
        return false;
    VideoDecoder* d = v->decoder;
    // A track set beforehand by PlayVideoWithSound is kept; otherwise the video's own file
    // supplies one, which the instance then owns.
    if (!v->soundTrack) {
        v->soundTrack = LoadMusicFromFile(d->filename);
        v->ownsSoundTrack = v->soundTrack ? 1 : 0;
    }
    if (d->audioSynced) {
        if (!v->soundTrack) {
            LogMessage(log_Warning, "KMX_PlayVideo: Cannot load sound-track for audio-synced video");
            KMX_DrawImage_Delete(v->frame);
            v->frame = nullptr;
            return false;
        }
        // Callbacks and data go in before the stream starts, or the first sound frames would not
        // reach soundFrame.
        AudioSample_setCallbacks(*v->soundTrack, &kTrackCallbacks);
        AudioSample_setData(*v->soundTrack, v);
    }

    // AdvanceVideo shows first and decodes afterwards, so one frame must be ready before playback
    // begins.
    if (VideoDecoder_Decode(d) < 0) {
        ReleaseTrack(v);
        KMX_DrawImage_Delete(v->frame);
        v->frame = nullptr;
        return false;
    }
    v->playing = 1;
    if (d->audioSynced) {
        StartMusicStream(v->soundTrack, false, 1);
        v->soundStarted = 1;
        // Makes the first frame due at once.
        v->frameTime = TimeCount_now();
    } else if (v->soundTrack) {
        StartMusicStream(v->soundTrack, v->loopFrame != kVideoNoLoop, 1);
    }
    return true;
}

bool AdvanceVideo(VideoInstance* v)
{
    if (!v || !v->playing)
        return false;
    const TimeCount now = TimeCount_now();
    // The signed difference stays right when the counter wraps: a frame due at 0xFFFFFFF0 is 32
    // ticks overdue at 0x10. Not yet due counts as still playing.
    if (int32_t(now - v->frameTime) < 0)
        return true;
    VideoDecoder* d = v->decoder;
    if (d->audioSynced) {
        int32_t soundFrame;
        {
            // Only the copy is made under the guard, so the audio task is not held up while a
            // frame is drawn.
            GuardLock lock(v->guard);
            soundFrame = v->soundFrame;
        }
        // A sound track that stopped before its end (its data cut or
        // damaged) never reaches the last frame: the picture, which waits
        // for it, ends with it.
        if (soundFrame < int32_t(d->frameCount) && v->soundStarted && !IsMusicStreamPlaying(v->soundTrack)) {
            // The video ends either way; the second reading only decides whether the warning is
            // logged.
            GuardLock lock(v->guard);
            soundFrame = v->soundFrame;  // the end may have come meanwhile
            if (soundFrame < int32_t(d->frameCount))
                LogMessage(log_Warning, "AdvanceVideo: the sound track of '%s' stopped at frame %d of %u; the video "
                                        "ends",
                           d->filename ? d->filename : "?", soundFrame, d->frameCount);
            v->playing = 0;
            return false;
        }
        if (soundFrame >= int32_t(d->frameCount)) {
            v->playing = 0;
            return false;
        }
        // The window of frames in which the picture may run ahead of or
        // behind the audio, computed signed: at the start nothing has been
        // shown (-1) and no sound frame is known yet.
        const int32_t expected = v->shownFrame - v->framesAhead;
        // With frame 20 shown and framesAhead 2, 18 is expected and sound frames 11 to 26 are
        // accepted. Sound frame 19 then gives framesAhead = 20 + 1 - 19 = 2.
        if (soundFrame > expected - 8 && soundFrame <= expected + 8) {
            v->framesAhead = v->shownFrame + 1 - soundFrame;
        } else {
            // Too far apart to correct by waiting: the decoder jumps to the sound's frame and
            // decodes it over the one that was ready. A sound frame of -1 is raised to 0, as it
            // would turn into a huge unsigned number.
            v->framesAhead = 0;
            VideoDecoder_SeekFrame(d, uint32_t(soundFrame < 0 ? 0 : soundFrame));
            if (VideoDecoder_Decode(d) < 0) {
                v->playing = 0;
                return false;
            }
        }
        v->shownFrame = int32_t(d->curFrame);
        ShowFrame(v);
        const int32_t w = int32_t(d->interframeWait);
        // The further ahead the picture is, the longer it waits. With w = 60 ms, no lead waits 40,
        // a lead of 2 waits the full 60, and 4 behind waits 0; larger lags go negative and are cut
        // to 0 below.
        const int32_t wait = v->framesAhead * w / 6 + w - w / 3;
        v->frameTime = now + TimeCount((wait > 0 ? wait : 0) * int32_t(ONE_SECOND) / 1000);
        VideoDecoder_Decode(d);
        return v->playing != 0;
    }

    v->shownFrame = int32_t(d->curFrame);
    ShowFrame(v);
    // After the loop frame has been shown, the decode below continues from loopTo instead of the
    // following frame.
    if (uint32_t(v->shownFrame) == v->loopFrame)
        VideoDecoder_SeekFrame(d, v->loopTo);
    // Here 0 ends the video as well, while KMX_PlayVideo fails only on a negative result.
    if (VideoDecoder_Decode(d) <= 0) {
        v->playing = 0;
        return false;
    }
    return true;
}

void StopVideo(VideoInstance* v)
{
    if (!v)
        return;
    v->playing = 0;
    if (v->soundTrack) {
        // A borrowed track is halted but not released, and stays set in the instance.
        HaltMusicStream(v->soundTrack);
        if (v->ownsSoundTrack)
            ReleaseTrack(v);
    }
    if (v->frame) {
        KMX_QueueDeleteImage(v->frame);
        v->frame = nullptr;  // the queue deletes it; never twice
    }
}

bool IsVideoPlaying(VideoInstance* v) { return v && v->playing; }

uint32_t GetVideoPosition(VideoInstance* v)
{
    if (!v || !v->playing)
        return 0;
    GuardLock lock(v->guard);
    // The decoder keeps the position in seconds: 12.5 gives 12500.
    return uint32_t(v->decoder->pos * 1000.0f);
}

bool SeekVideo(VideoInstance* v, uint32_t msecs)
{
    if (!v || !v->playing || !v->decoder->audioSynced)
        return false;
    // Only the sound is moved. The picture follows in AdvanceVideo, which seeks the decoder once
    // the sound frame falls outside its window.
    SeekMusicStream(v->soundTrack, msecs);
    Thread_yield();
    return true;
}

bool PlayVideoWithSound(VideoInstance* v, MusicHandle* audio, MusicHandle* speech, uint32_t loopFrame)
{
    if (!v)
        return false;
    // Separate music cannot report video frames, so syncing is switched off and the decoder's
    // timer sets the pace. The caller keeps ownership of the track.
    if (audio) {
        ReleaseTrack(v);
        v->soundTrack = audio;
        v->ownsSoundTrack = 0;
        v->decoder->audioSynced = 0;
    }
    v->loopFrame = loopFrame;
    v->loopTo = 0;
    StopCurrentVideo();
    // Centred within the clip: a 280 wide video on a 320 wide screen starts at x = 20.
    if (!KMX_PlayVideo(v, (ScreenWidth - v->width) / 2, (ScreenHeight - v->height) / 2))
        return false;
    // Set only after a successful start, so a failed one leaves no current video.
    g_currentVideo = v;
    if (speech) {
        StartSpeechStream(speech);
        g_currentVideoSpeech = speech;
    }
    return true;
}

VideoClip* StartVideoClip(const VideoResourceInfo* info)
{
    if (!info)
        return nullptr;
    auto* clip = static_cast<VideoClip*>(std::calloc(1, sizeof(VideoClip)));
    if (!clip)
        return nullptr;
    clip->video = LoadVideo(info->videoPath);
    if (!clip->video) {
        std::free(clip);
        return nullptr;
    }
    // The bars need the video's width, which is known only once it is loaded.
    if (g_drawBorderBars)
        g_drawBorderBars(clip->video->width);
    if (info->audioPath)
        clip->audio = LoadMusicFromFile(info->audioPath);
    if (info->speechPath)
        clip->speech = LoadMusicFromFile(info->speechPath);
    if (!PlayVideoWithSound(clip->video, clip->audio, clip->speech, info->loopFrame)) {
        // Same order as in StopVideoClip: players are halted before the tracks they use are
        // released.
        StopCurrentVideo();
        FreeVideo(clip->video);
        if (clip->speech)
            ReleaseMusic(clip->speech);
        if (clip->audio)
            ReleaseMusic(clip->audio);
        std::free(clip);
        return nullptr;
    }
    return clip;
}

void StopVideoClip(VideoClip* clip)
{
    if (!clip)
        return;
    // Halts the speech and whichever video is current. FreeVideo then stops the clip's own video,
    // so neither track is in use when it is released.
    StopCurrentVideo();
    FreeVideo(clip->video);
    if (clip->speech)
        ReleaseMusic(clip->speech);
    if (clip->audio)
        ReleaseMusic(clip->audio);
    std::free(clip);
}

bool IsVideoClipPlaying(const VideoClip* clip) { return clip && IsVideoPlaying(clip->video); }

bool AdvanceCurrentVideo(void) { return g_currentVideo && AdvanceVideo(g_currentVideo); }

uint32_t GetCurrentVideoPosition(void) { return GetVideoPosition(g_currentVideo); }

bool SeekCurrentVideo(uint32_t msecs) { return SeekVideo(g_currentVideo, msecs); }

void StopCurrentVideo(void)
{
    // Speech is halted only if it was started along with a video. Both pointers end up null, so a
    // repeated call does nothing.
    if (g_currentVideoSpeech)
        HaltSpeechStream();
    g_currentVideoSpeech = nullptr;
    if (g_currentVideo)
        StopVideo(g_currentVideo);
    g_currentVideo = nullptr;
}

VideoInstance* GetCurrentVideo(void) { return g_currentVideo; }
