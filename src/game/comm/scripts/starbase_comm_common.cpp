/*
 * Places the commander's subtitles, fades the screen to a colour map and changes the
 * conversation's music. The colour and music helpers work on CurrentConversation, so it must be
 * set up before they are called. Without a usable colour map or current music they do nothing.
 */
#include "game/comm/scripts/starbase_comm_common.h"

#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/comm/conversation_data.h"
#include "game/state/game_sound.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/palette_transform.h"
#include "media/sound/music_resume.h"
#include "media/sound/music_speech.h"
#include "media/sound/sound_resources.h"

namespace {

bool ColorMapOf(int index, ColorMapData* out)
{
    StringEntry* e = CurrentConversation.colorTable ? StrEntry_atIndex(CurrentConversation.colorTable, index) : nullptr;
    if (!e || !e->data)
        return false;
    *out = GetColorMapData(reinterpret_cast<uint8_t*>(e->data), e->length);
    return true;
}

}  // namespace

void SetStarbaseSubtitlePlacement(ConversationData* data)
{
    const int s = ResolutionFactor;
    // With ResolutionFactor 1 and WindowType 1 this gives 328 - 56 = 272; other window types keep
    // 328.
    const int x = (164 << s) - (WindowType == 1 ? 28 << s : 0);
    data->textBaseline = Point{static_cast<int16_t>(x), static_cast<int16_t>(20 << s)};
    data->textWidth = static_cast<uint16_t>(143 << s);
}


void FadeCommColorMap(int index, int ticks)
{
    ColorMapData data{};
    if (ColorMapOf(index, &data))
        XFormPLUT(data, ticks);
}

void SwitchCommMusic(const char* key, int volume, int fadeTicks)
{
    if (!CurrentConversation.music || !key)
        return;
    // The position has to be stored before the old music stops, since the new music is sought to
    // it.
    RememberMusicPosition();
    const uint32_t position = GetRememberedMusicPosition();
    StopGameMusic();
    MusicHandle* music = AcquireMusic(key);
    if (!music)
        return;
    ReleaseMusic(CurrentConversation.music);
    CurrentConversation.music = music;
    PlayGameMusic(music, true, 1);
    SeekGameMusic(position);
    StartMusicFade(volume, static_cast<int16_t>(fadeTicks));
}
