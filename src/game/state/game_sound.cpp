/*
 * Keeps track of the current music and hands sound effects out to the engine's channels. Music
 * state is recorded even while music is switched off, so that switching it on can start the right
 * piece. Effects use channels 1 to 4, chosen by a least-recently-used rule, while menu effects go
 * to channel 0. Game elements queue their effects, and a flush plays them at each element's
 * position; later updates move playing sounds with their owners, so an element must be detached
 * before its memory goes away.
 */
#include "game/state/game_sound.h"

#include <cstring>

#include "core/startup/startup_globals.h"
#include "core/options/option_globals.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "media/sound/music_resume.h"
#include "media/sound/sound_resources.h"

MusicHandle* CurrentGameMusic = nullptr;
bool CurrentMusicContinuous = false;
uint8_t CurrentMusicPriority = 0;

namespace {

// The sound last sent to each slot, kept after it ends. Slot i stands for channel i + 1.
StringEntry* g_channelLastSound[4] = {};
// The four slot numbers, least recently used first. It must stay a permutation of 0 to 3, or the
// search for a slot would run off its end.
uint8_t g_channelRecency[4] = {0, 1, 2, 3};

struct QueuedSound {
    StringEntry* sound;
    void* element;
};
QueuedSound g_queue[SOUND_QUEUE_SIZE] = {};
int g_queueCount = 0;

ElementPointReader g_pointReader = nullptr;

bool MusicOff(void) { return (GlobData.SoundFlags & SOUND_FLAG_MUSIC_OFF) != 0; }
bool EffectsOff(void) { return (GlobData.SoundFlags & SOUND_FLAG_EFFECTS_OFF) != 0; }

}  // namespace

// The three values are stored before the off switch is checked, since ToggleGameMusic starts the
// piece from them later.
void PlayGameMusic(MusicHandle* music, bool continuous, uint8_t priority)
{
    CurrentGameMusic = music;
    CurrentMusicContinuous = continuous;
    CurrentMusicPriority = priority;
    if (music && !MusicOff())
        StartMusicStream(music, continuous, priority);
}

void FadeInGameMusic(MusicHandle* music, uint8_t volume)
{
    // The volume goes to 0 before the stream starts, so that a resumed piece is not heard at its
    // beginning before the seek and the fade.
    ApplyMusicVolume(0);
    CurrentGameMusic = music;
    CurrentMusicContinuous = true;
    CurrentMusicPriority = 1;
    if (music && !MusicOff())
        StartMusicStream(music, true, 1);
    if (CanResumeMusic()) {
        SeekMusicStream(music, GetRememberedMusicPosition());
        StartMusicFade(volume, 1680);
    } else {
        ApplyMusicVolume(volume);
    }
}

void ToggleGameMusic(void)
{
    GlobData.SoundFlags ^= SOUND_FLAG_MUSIC_OFF;
    // The flag flips in any case, but music with a priority above 1 keeps its present state; the
    // new setting counts from the next start.
    if (!CurrentGameMusic || CurrentMusicPriority > 1)
        return;
    if (MusicOff())
        HaltMusicStream(CurrentGameMusic);
    else
        StartMusicStream(CurrentGameMusic, CurrentMusicContinuous, CurrentMusicPriority);
}

void StopGameMusic(void)
{
    // The stream is halted before the handle is cleared, as later calls could no longer reach it.
    if (CurrentGameMusic)
        HaltMusicStream(CurrentGameMusic);
    CurrentGameMusic = nullptr;
    CurrentMusicContinuous = false;
    CurrentMusicPriority = 0;
}

void PauseGameMusic(void)
{
    if (CurrentGameMusic)
        SuspendMusicStream(CurrentGameMusic);
}

void ResumeGameMusic(void)
{
    // The switch may have been turned off during the pause, so it is checked again here.
    if (CurrentGameMusic && !MusicOff())
        ResumeMusicStream(CurrentGameMusic);
}

void SeekGameMusic(uint32_t position)
{
    if (CurrentGameMusic)
        SeekMusicStream(CurrentGameMusic, position);
}

void ToggleSoundEffects(void) { GlobData.SoundFlags ^= SOUND_FLAG_EFFECTS_OFF; }

void PlayEffectOnChannel(StringEntry* sound, int channel, SfxPosition position, void* owner, uint8_t priority)
{
    if (EffectsOff() || !sound)
        return;
    SetSoundChannelVolume(channel, 127, priority);
    PlaySoundOnChannel(static_cast<uint16_t>(channel), sound, position, owner, priority);
}

// Returns a slot from 0 to 3: the one that last had this sound, else the first idle one, else the
// least recently used. The slot then moves to the end of the order: with {0, 1, 2, 3} and slot 1
// it becomes {0, 2, 3, 1}. `sound` must not be null, since unused slots hold null and would match.
int ChooseEffectSlot(StringEntry* sound, bool (*channelBusy)(int channel))
{
    int slot = -1;
    for (int i = 0; i < 4 && slot < 0; ++i)
        if (g_channelLastSound[i] == sound)
            slot = i;
    for (int i = 0; i < 4 && slot < 0; ++i)
        if (!channelBusy(i + 1))
            slot = i;
    if (slot < 0)
        slot = g_channelRecency[0];
    g_channelLastSound[slot] = sound;
    int at = 0;
    while (at < 4 && g_channelRecency[at] != slot)
        ++at;
    for (; at < 3; ++at)
        g_channelRecency[at] = g_channelRecency[at + 1];
    g_channelRecency[3] = static_cast<uint8_t>(slot);
    return slot;
}

void PlaySoundEffect(StringEntry* sound, SfxPosition position, void* owner, uint8_t priority)
{
    if (!sound || EffectsOff())
        return;
    const int slot = ChooseEffectSlot(sound, IsSoundChannelBusy);
    PlayEffectOnChannel(sound, slot + 1, position, owner, priority);
}

namespace {
void (*g_menuEffectObserver)(int index) = nullptr;
}  // namespace

void SetMenuEffectObserver(void (*observer)(int index)) { g_menuEffectObserver = observer; }

void PlayMenuEffect(int index)
{
    // The observer hears of every request, even when no menu sounds are loaded or effects are off.
    if (g_menuEffectObserver)
        g_menuEffectObserver(index);
    if (!MenuSounds)
        return;
    StringEntry* first = StringTable_firstEntry(MenuSounds);
    StringEntry* sound = first ? StrEntry_atIndex(first, index) : nullptr;
    PlayEffectOnChannel(sound, 0, NoSoundPosition(), nullptr, 2);
}

// The sound engine's speech source takes no effects: an effect without a
// position goes to an effect channel like any other.
void PlaySoundNoPosition(StringEntry* sound) { PlaySoundEffect(sound, NoSoundPosition(), nullptr, 2); }

void QueueSoundEffect(StringEntry* sound, void* element)
{
    // Blocking drops what is queued and marks the queue full with empty entries, so later effects
    // are refused until the next flush, which skips the empty entries and resets the count.
    if (sound == SOUND_QUEUE_BLOCK) {
        std::memset(g_queue, 0, sizeof g_queue);
        g_queueCount = SOUND_QUEUE_SIZE;
        return;
    }
    // When the queue is full, further effects are dropped.
    if (g_queueCount < SOUND_QUEUE_SIZE)
        g_queue[g_queueCount++] = QueuedSound{sound, element};
}

void FlushSoundQueue(void)
{
    // Positions are read now, not when the effect was queued, so each element must still exist or
    // have been detached.
    for (int i = 0; i < g_queueCount; ++i)
        if (g_queue[i].sound)
            PlaySoundEffect(g_queue[i].sound, SoundPositionOfElement(g_queue[i].element), g_queue[i].element, 2);
    g_queueCount = 0;
}

int SoundQueueCount(void) { return g_queueCount; }

void UpdateSoundPositions(void)
{
    for (int ch = 0; ch < 5; ++ch) {
        void* owner = GetChannelOwner(ch);
        if (owner && IsSoundChannelBusy(ch))
            SetSoundChannelPosition(ch, SoundPositionOfElement(owner));
    }
}

// Playing sounds lose their owner and stay where they are; queued ones are still played, but
// without a position.
void DetachSoundElement(void* element)
{
    for (int ch = 0; ch < 5; ++ch)
        if (GetChannelOwner(ch) == element)
            SetChannelOwner(ch, nullptr);
    for (int i = 0; i < g_queueCount && g_queueCount <= SOUND_QUEUE_SIZE; ++i)
        if (g_queue[i].element == element)
            g_queue[i].element = nullptr;
}

void SetElementPointReader(ElementPointReader reader) { g_pointReader = reader; }

SfxPosition NoSoundPosition(void) { return SfxPosition{false, 0, 0}; }

SfxPosition SoundPositionOfElement(const void* element)
{
    SoundPoint p{};
    if (!element || !g_pointReader || !g_pointReader(element, &p))
        return NoSoundPosition();
    const int f = ResolutionFactor;
    const int e = WindowType == 1 ? 16 << f : 0;
    // Measures from a centre point and scales back to base units. With f = 2, e = 0 and a
    // ScreenWidth of 1280 the centre is (1280 - 256) / 2 = 512, so p.x = 800 gives 288 >> 2 = 72.
    const int x = (p.x - (ScreenWidth - (64 << f) - 2 * e) / 2) >> f;
    const int y = (p.y - (ScreenHeight - 2 * e) / 2) >> f;
    return SfxPosition{true, x, y};
}

const uint8_t* ChannelRecencyOrder(void) { return g_channelRecency; }

void ResetEffectChannels(void)
{
    // Forgetting the last sounds matters as well as the order: a new sound entry at a reused
    // address would otherwise match an old slot.
    std::memset(g_channelLastSound, 0, sizeof g_channelLastSound);
    for (uint8_t i = 0; i < 4; ++i)
        g_channelRecency[i] = i;
    g_queueCount = 0;
}

void UninitGameAudio(void) {}
