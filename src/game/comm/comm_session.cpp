/*
 * Runs one conversation from loading its resources to giving them back. RunConversationSession
 * sets up the fonts, tables and portrait context, runs the script's intro and then loops on
 * CommInput. While g_commTalkDone is false a pass plays speech through PlayNpcSpeech and
 * RunTalkSegue, which runs a nested input loop. After that the passes offer the responses, and the
 * chosen handler starts the next round with an emptied list. When the talk is done and no response
 * is on offer, the farewell wait plays and the loop ends. The state is shared through g_session,
 * CurrentConversation and the talk flags, which the portrait animation also reads and clears.
 */
#include "game/comm/comm_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "core/text/utf8.h"
#include "game/comm/comm_layout.h"
#include "game/comm/conversation_data.h"
#include "game/comm/conversation_start.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/oscilloscope.h"
#include "game/comm/portrait_animation.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/lua_glue.h"
#include "game/ui/popup_window.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_title_box.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/text/font.h"
#include "media/sound/music_resume.h"
#include "media/sound/music_speech.h"
#include "media/sound/sound_effects.h"
#include "media/sound/sound_resources.h"
#include "media/sound/subtitle_pages.h"
#include "media/sound/track_player.h"

// False while speech is still to be played. RunTalkSegue's result sets it through PlayNpcSpeech,
// and ChooseResponse clears it before calling the handler, so that the next CommInput pass plays
// before it offers responses.
bool g_commTalkDone = false;

namespace {

// Points at the session on RunConversationSession's stack, so it holds only between
// CommSession_begin and CommSession_end. Null means that no conversation is running.
CommSession* g_session = nullptr;
// How the first PlayNpcSpeech brings up the screen: 0 crossfades the window, 1 only its portrait
// part, 2 the whole screen, 3 fades in over g_introTicks, and other values show it at once. It
// falls back to 0 after use, so a mode set by SetCommIntroMode serves one conversation.
int g_introMode = 0;
uint32_t g_introTicks = 0;
Font* g_savedSpaceFont = nullptr;
Drawable* g_portraitDrawable = nullptr;
StringTable* g_colorTable = nullptr;
StringTable* g_phraseTable = nullptr;
// The live colour maps as the talk found them, each as colour-map data of
// its own index: the talk's colour table may write any of them, and what
// it wrote ends with the talk.
std::vector<std::vector<uint8_t>> g_mapsBeforeTalk;

// Lets the next page change through without a reading pause. It is set when the reader turned the
// page by hand, and when the track has stopped or passed the one waited for.
bool g_noHold = false;
// The page seen on the previous pass, compared by address and not by text. RunTalkSegue clears it
// before each run, so that the first page is not taken for a change from an earlier speech.
const char* g_lastPage = nullptr;
int g_lastPageIndex = -1;

bool Aborting(void) { return ActivityFlagsSet(CHECK_ABORT); }
bool Ending(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }
bool Pressed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }
bool Held(int key) { return HeldInputState.cells[MenuCell(key)] != 0; }
bool InOuttakes(void) { return CurrentActivity() == ACTIVITY_GAME_END; }

int16_t I16(int v) { return static_cast<int16_t>(v); }

// The portrait and the oscilloscope each keep their own due time, so loops may call this as often
// as they like. The dark fade is stepped on every call.
void RefreshDue(void)
{
    const TimeCount now = TimeCount_now();
    if (now >= g_nextCommGraphicsTime)
        UpdateCommGraphics();
    if (now >= g_nextOscilloscopeTime)
        RefreshCommOscilloscope();
    StepCommDarkFade();
}

// Keeps the screen alive until the time.
void RefreshUntil(TimeCount end)
{
    while (!Aborting() && TimeCount_now() < end) {
        RefreshDue();
        Thread_sleep(7);
    }
}

void FadeMusicTo(int volume, int ticks) { StartMusicFade(volume, static_cast<int16_t>(ticks)); }

// The alternate of a kind is taken through its loader alone, which detaches
// it from the index: holding it once more first (to see that it is there)
// makes the index refuse the detach. When the alternate is missing or fails
// to load, the kind's own key is used and the flag is cleared.
bool WantsAlternate(uint8_t flag, const char* key)
{
    if ((g_commResourceFlags & flag) && key && Res_hasKey(key))
        return true;
    g_commResourceFlags &= static_cast<uint8_t>(~flag);
    return false;
}

void DropAlternate(uint8_t flag, const char* key)
{
    LogMessage(log_Warning, "Warning: conversation %u: the alternate '%s' did not load", CurrentConversation.id,
               key);
    g_commResourceFlags &= static_cast<uint8_t>(~flag);
}

}  // namespace

namespace {

void KeepColorMapsBeforeTalk(void)
{
    g_mapsBeforeTalk.clear();
    // Without the lock nothing is kept, and RestoreTalkColorMaps then returns at once because the
    // list is empty.
    if (!ColorMapsLock())
        return;
    MutexGuard guard(ColorMapsLock());
    for (int i = 0; i < MAX_COLORMAPS; ++i) {
        const ColorMap* map = ColorMapSlotLocked(i);
        if (!map)
            continue;
        Color colours[256];
        ReadColorMapPalette(colours, map);
        // The slot number stands twice because the data opens with a range of maps, here a range
        // of one. The 256 colours follow as red, green and blue, 768 bytes; alpha is not kept.
        std::vector<uint8_t> data{uint8_t(i), uint8_t(i)};
        data.reserve(2 + COLORMAP_DATA_BYTES);
        for (const Color& c : colours)
            data.insert(data.end(), {c.r, c.g, c.b});
        g_mapsBeforeTalk.push_back(std::move(data));
    }
}

// Puts back the maps the talk's colour table writes, as the talk found
// them; a fade still running on one of them is finished first, so that it
// cannot write over them afterwards.
void RestoreTalkColorMaps(StringEntry* table)
{
    if (g_mapsBeforeTalk.empty() || !table)
        return;
    bool written[MAX_COLORMAPS] = {};
    const int count = StrEntry_tableCount(table);
    // Marks the slots that the table's entries cover, skipping empty entries and those that fail
    // the check. An entry with first = 3 and maps = 2 marks slots 3 and 4.
    for (int n = 0; n < count; ++n) {
        StringEntry* e = StrEntry_atIndex(table, n);
        const ColorMapData data = e ? GetColorMapData(reinterpret_cast<uint8_t*>(e->data), e->length) : ColorMapData();
        int first = 0, maps = 0;
        if (!data.empty() && CheckColorMapData(data, "RestoreTalkColorMaps", &first, &maps))
            for (int i = first; i < first + maps; ++i)
                written[i] = true;
    }
    if (PaletteTransformHighestSlot() >= 0)
        FinishFadesAndTransforms();
    // Only marked slots are put back, so changes made to other maps during the talk stay. A slot
    // that was empty before the talk has no copy here and keeps what the talk put in it.
    for (std::vector<uint8_t>& kept : g_mapsBeforeTalk)
        if (written[kept[0]])
            SetColorMap(ColorMapData(kept));
}

}  // namespace

// Portrait, colours and music follow one pattern: the alternate if it is asked for and loads,
// otherwise the conversation's own key, otherwise null. The g_ pointers own the drawable and the
// tables, while CurrentConversation holds pointers into them that are good until
// FreeCommResources.
void LoadCommResources(void)
{
    ConversationData& c = CurrentConversation;
    g_portraitDrawable = nullptr;
    if (WantsAlternate(COMM_ALT_PORTRAIT, c.altPortraitKey)) {
        g_portraitDrawable = static_cast<Drawable*>(LoadGfxResource(c.altPortraitKey));
        if (!g_portraitDrawable)
            DropAlternate(COMM_ALT_PORTRAIT, c.altPortraitKey);
    }
    if (!g_portraitDrawable && c.portraitKey)
        g_portraitDrawable = static_cast<Drawable*>(LoadGfxResource(c.portraitKey));
    c.portraitFrame = g_portraitDrawable ? &g_portraitDrawable->frames[0] : nullptr;

    g_colorTable = nullptr;
    if (WantsAlternate(COMM_ALT_COLORTABLE, c.altColorTableKey)) {
        g_colorTable = LoadStringTableResource(c.altColorTableKey);
        if (!g_colorTable)
            DropAlternate(COMM_ALT_COLORTABLE, c.altColorTableKey);
    }
    if (!g_colorTable && c.colorTableKey)
        g_colorTable = LoadStringTableResource(c.colorTableKey);
    c.colorTable = g_colorTable ? StringTable_firstEntry(g_colorTable) : nullptr;

    c.music = nullptr;
    if (WantsAlternate(COMM_ALT_MUSIC, c.altMusicKey)) {
        c.music = AcquireMusic(c.altMusicKey);
        if (!c.music)
            DropAlternate(COMM_ALT_MUSIC, c.altMusicKey);
    }
    if (!c.music && c.musicKey)
        c.music = AcquireMusic(c.musicKey);

    g_phraseTable = c.phraseTableKey ? LoadStringTableResource(c.phraseTableKey) : nullptr;
    c.phraseTable = g_phraseTable ? StringTable_firstEntry(g_phraseTable) : nullptr;
    // A missing phrase table is logged but does not stop the conversation; phraseTable is then
    // null.
    if (!g_phraseTable)
        LogMessage(log_Warning, "Warning: conversation %u has no phrase table '%s'", c.id,
                   c.phraseTableKey ? c.phraseTableKey : "");
}

StringEntry* CommFirstColorMap(void) { return CurrentConversation.colorTable; }

// The order matters in two places. The music is stopped before it is released, and the colour maps
// are restored before the colour table is destroyed, because RestoreTalkColorMaps reads the
// table's entries to learn which slots to put back. Each pointer is cleared after its release, so
// a second call finds nothing to free.
void FreeCommResources(void)
{
    ConversationData& c = CurrentConversation;
    if (g_phraseTable)
        StringTable_destroy(g_phraseTable);
    g_phraseTable = nullptr;
    if (c.music) {
        StopGameMusic();
        ReleaseMusic(c.music);
    }
    c.music = nullptr;
    // The script may have moved the talk's pointer into the table: the whole
    // table is what it may have written.
    RestoreTalkColorMaps(g_colorTable ? StringTable_firstEntry(g_colorTable) : nullptr);
    g_mapsBeforeTalk.clear();
    if (g_colorTable)
        StringTable_destroy(g_colorTable);
    g_colorTable = nullptr;
    c.colorTable = nullptr;
    if (c.font)
        DeleteFont(c.font);
    c.font = nullptr;
    if (g_portraitDrawable)
        DeleteDrawable(g_portraitDrawable);
    g_portraitDrawable = nullptr;
    c.portraitFrame = nullptr;
    c.phraseTableKey = nullptr;
    c.phraseTable = nullptr;
}

namespace {

void SetFirstColorMap(void)
{
    StringEntry* e = CommFirstColorMap();
    if (e && e->data)
        SetColorMap(GetColorMapData(reinterpret_cast<uint8_t*>(e->data), e->length));
}

Rect WindowRect(int height)
{
    const CommGeometry g = GetCommGeometry();
    return Rect{{I16(g.x0), I16(g.y0)}, {I16(g.A), I16(height)}};
}

void DrawScreenForTalk(void)
{
    if (InOuttakes())
        return;
    DrawScreenFrame();
    if (getGameState("GLOBAL_FLAGS_AND_DATA") == 0xFF && getGameState("STARBASE_AVAILABLE")) {
        DrawSisTitle(GameString(469));
        DrawSisMessage(GameString(468));
    } else {
        // Adding half a unit before dividing rounds to the nearest unit. At ResolutionFactor 0 the
        // unit is 16, so logX from 98136 to 98151 gives 6134. The unit doubles with each
        // resolution step, so the same test serves all of them.
        const int unit = 16 << ResolutionFactor;
        const bool homeVisit = IsInHyperOrQuasispace() && getGameState("QUENDEL_SPACE_SIDE") > 1 &&
                               getGameState("QUENDEL_HOME_VISITS") &&
                               (GlobData.sis.logX + unit / 2) / unit == 6134 &&
                               (GlobData.sis.logY + unit / 2) / unit == 4099;
        DrawSisTitle(homeVisit ? GlobData.sis.planetName : nullptr);
        DrawCommLocation();
    }
    ClearResponseArea();
}

// The response line of entry i, in its state.
void DrawResponseLine(CommSession* s, int i, int kind)
{
    if (!SpaceContext)
        return;
    GraphicsContext* old = SetGraphicsContext(SpaceContext);
    // The run still has the baseline that the last DrawResponses gave it, so a single line can be
    // redrawn in another state without laying out the whole list.
    DrawCommText(kind, &s->responses[i].run);
    SetGraphicsContext(old);
}

// The lowest position a response may reach before the list has to scroll. With H = 240, f = 0 and
// s = 0 it is 227. DrawResponses uses the same expression to decide on its lower arrow.
int ResponseBottomLimit(void)
{
    const CommGeometry g = GetCommGeometry();
    return g.H - 2 * g.f - (13 << g.s);
}

int CommInput(MenuLoopState* state);

// Shared by both ways out of CommInput, the abort and the farewell. The portrait context goes
// first, so the later steps and the script's closing functions find none.
void EndSteps(CommSession*)
{
    SetSpaceWindowContext();
    if (g_commPortraitContext) {
        DestroyGraphicsContext(g_commPortraitContext);
        g_commPortraitContext = nullptr;
    }
    FinishFadesAndTransforms();
    RequestSubtitleRedraw();
    if (IsCommDarkMode())
        SetCommDarkMode(false);
    // The position is taken while the music is still there to ask, before the stop.
    RememberMusicPosition();
    StopGameMusic();
    StopAllEffectChannels();
    DiscardTrack();
    ResetSubtitleState();
    // The farewell wait has faded the music to 0. This puts the volume back to 160 at once, so
    // that whatever plays next does not start silent, and then waits 14 ticks past the change.
    const TimeCount end = StartMusicFade(160, 0);
    Thread_sleepUntil(end + 14);
    UninitOscilloscope();
}

void ChooseResponse(CommSession* s)
{
    const int i = s->selected;
    // The text is copied because the run may point into ownedText, which is freed below. The copy
    // stays in the session for the later ShowPlayerFeedback calls, when the player replays the
    // speech or opens the summary.
    CopyStringBounded(s->chosenText, CHOSEN_TEXT_SIZE, s->responses[i].run.text ? s->responses[i].run.text : "");
    // Speech switched on in the settings (a voice pack or not) or smooth
    // scrolling: the chosen line goes to the top under "You said". Only with
    // speech off and page-by-page reading do the others go and the chosen
    // one stays lit in its place for a moment.
    if (g_optSpeech || g_optSmoothScroll != 2) {
        ShowPlayerFeedback(s->chosenText);
    } else {
        BeginDrawBatch();
        for (int k = s->firstShown == 0xFF ? 0 : s->firstShown; k < s->responseCount; ++k)
            if (k != i)
                DrawResponseLine(s, k, COMM_TEXT_ERASED);
        DrawResponseLine(s, i, COMM_TEXT_SELECTED);
        EndDrawBatch();
        RefreshUntil(TimeCount_now() + 420);
    }
    DiscardTrack();
    // The pages went with the track: forget the one shown.
    ResetSubtitleState();
    SetSpeechSliderImage(ActivityFrame(2));
    FreeCustomSubtitleLocations();
    ClearAltFontPhraseRange();
    FadeMusicTo(TalkingMusicVolume(), 840);
    g_commTalkDone = false;
    // The entry is copied and the list emptied before the handler runs, because the handler may
    // call AddPlayerResponse, which fills the same slots from 0. Emptying it afterwards would
    // throw the new responses away. Only handler and phrase may be used from the copy, since its
    // text may already be freed.
    const ResponseEntry chosen = s->responses[i];
    s->responseCount = 0;
    FreeResponseTexts(s);
    if (chosen.handler)
        chosen.handler(chosen.phrase);
}

// One pass of the conversation's loop; 0 ends it. The tests go from speech, through abort and
// farewell, to the responses, and most branches that run a nested loop return 1 so that the next
// pass judges the new state from the top.
int CommInput(MenuLoopState* state)
{
    auto* s = static_cast<CommSession*>(state);
    // Set on every pass because the nested loops, speech and farewell, switch the menu sounds off
    // and do not switch them back on.
    if (!IsCommDarkMode())
        SetMenuSounds(MENU_SOUND_UP | MENU_SOUND_DOWN, MENU_SOUND_SELECT);
    if (!g_commTalkDone && !Aborting()) {
        // Track 0xFFFF lies above any track that could play, so the speech runs to its end instead
        // of stopping after a certain track.
        PlayNpcSpeech(0xFFFF);
        return 1;
    }
    if (Aborting()) {
        EndSteps(s);
        return 0;
    }
    if (s->responseCount == 0) {
        RunFarewellWait();
        EndSteps(s);
        return 0;
    }
    // 0xFF marks a list that has not been drawn yet. AddPlayerResponse sets it with the first
    // response, so this branch runs once for each new list.
    if (s->firstShown == 0xFF) {
        s->firstShown = 0;
        DrawResponses(s);
        LogMessage(log_Info, "Conversation %u: %d responses offered.", CurrentConversation.id, s->responseCount);
    }
    if (Pressed(KEY_MENU_SELECT)) {
        LogMessage(log_Info, "Conversation %u: response %u chosen.", CurrentConversation.id,
                   s->responses[s->selected].phrase);
        ChooseResponse(s);
        return 1;
    }
    if (Pressed(KEY_MENU_CANCEL) && !InOuttakes() && !IsCommDarkMode()) {
        ShowPlayerFeedback(s->chosenText);
        ShowConversationSummary();
        DrawResponses(s);
        RequestSubtitleRedraw();
        return 1;
    }
    // Replays the last speech. RunTalkSegue is called directly and its result dropped, so
    // g_commTalkDone stays true and the same responses come back afterwards. The music is lowered
    // for the replay and raised again after it.
    if (Pressed(KEY_MENU_LEFT) && (g_optSpeech || g_optSmoothScroll == 1)) {
        FadeMusicTo(TalkingMusicVolume(), 840);
        ShowPlayerFeedback(s->chosenText);
        RunTalkSegue(0);
        if (!Aborting()) {
            DrawResponses(s);
            FadeMusicTo(160, 840);
        }
        return 1;
    }
    int selected = s->selected;
    // The selection wraps at both ends; the count is added before the modulo to keep it from going
    // negative. With 4 responses, up from 0 gives (0 + 4 - 1) % 4 = 3, and down from 3 gives 0.
    if (Pressed(KEY_MENU_UP))
        selected = (selected + s->responseCount - 1) % s->responseCount;
    else if (Pressed(KEY_MENU_DOWN))
        selected = (selected + 1) % s->responseCount;
    if (selected != s->selected) {
        BeginDrawBatch();
        DrawResponseLine(s, s->selected, COMM_TEXT_UNSELECTED);
        DrawResponseLine(s, selected, COMM_TEXT_SELECTED);
        s->selected = static_cast<uint8_t>(selected);
        // The bottom of the response's last line, as last drawn.
        const int bottom = s->responses[selected].bottom;
        // A line that is out of view becomes the first one shown. With a limit of 227, a response
        // whose bottom is 235 moves to the top of the area. At ResolutionFactor 2 the whole list
        // is drawn again on each move, even when it does not scroll.
        if (selected < s->firstShown || bottom > ResponseBottomLimit() || ResolutionFactor == 2) {
            if (selected < s->firstShown || bottom > ResponseBottomLimit())
                s->firstShown = static_cast<uint8_t>(selected);
            DrawResponses(s);
        }
        EndDrawBatch();
    }
    RefreshDue();
    Thread_sleep(7);
    return 1;
}

}  // namespace

namespace {

// The farewell's clock: end is when the wait is over, and nextRefresh spaces the screen updates.
struct FarewellState : MenuLoopState {
    TimeCount nextRefresh;
    TimeCount end;
};

int FarewellInput(MenuLoopState* state)
{
    auto* f = static_cast<FarewellState*>(state);
    if (Aborting() || TimeCount_now() > f->end)
        return 0;
    bool again = false;
    if (Pressed(KEY_MENU_CANCEL) && !InOuttakes()) {
        FadeMusicTo(TalkingMusicVolume(), 840);
        ShowConversationSummary();
        again = true;
    } else if (Pressed(KEY_MENU_LEFT)) {
        FadeMusicTo(TalkingMusicVolume(), 840);
        RunTalkSegue(0);
        again = true;
    }
    // Reading the summary or replaying the speech takes time and raises the music again, so the
    // fade and the end time start anew, with 1680 ticks instead of the first 2520.
    if (again)
        f->end = StartMusicFade(0, 1680) + 14;
    const TimeCount now = TimeCount_now();
    // Keys are looked at about every 7 ticks, but the screen is refreshed at most every 21.
    if (now >= f->nextRefresh) {
        RefreshDue();
        f->nextRefresh = now + 21;
    }
    Thread_sleep(7);
    return 1;
}

}  // namespace

// Fades the music to silence and waits until 14 ticks after the fade's end, which leaves the
// player time to reopen the summary or hear the speech again. Abort cuts the wait short.
void RunFarewellWait(void)
{
    FarewellState f{};
    f.inputFunc = FarewellInput;
    f.end = StartMusicFade(0, 2520) + 14;
    f.nextRefresh = 0;
    SetMenuSounds(0, 0);
    RunInputLoop(&f, false);
}

// One pass while speech plays; 0 leaves the loop. The ended field tells the two normal ways out
// apart: true when the track ran out or was skipped, false when it merely passed waitTrack and
// more is to come. The first branch reads page by page with pauses, the second plays on and lets
// the player seek.
int TalkSegueInput(MenuLoopState* state)
{
    auto* t = static_cast<TalkSegueState*>(state);
    if (Aborting()) {
        t->ended = true;
        return 0;
    }
    int n = GetPlayingTrackNumber();
    if (!g_optSpeech && (g_optSmoothScroll != 1 && !InOuttakes())) {
        // Page mode: the reader turns the pages.
        if (Pressed(KEY_MENU_CANCEL) || Pressed(KEY_MENU_RIGHT)) {
            // The flush keeps this key press from turning a further page, and g_noHold lets the
            // page just asked for appear without a pause.
            JumpTrackToNextPage();
            FlushInput();
            g_noHold = true;
            return 1;
        }
        if (Pressed(KEY_MENU_SPECIAL)) {
            SkipTrackToEnd();
            t->ended = true;
            return 0;
        }
        const char* page = GetCurrentSubtitle();
        const int index = FindSubtitleChunkIndex(page);
        // The track has moved to another page, but CheckSubtitleChange has not been called for it
        // yet. The pause therefore happens here, and its length comes from the page being left,
        // not the new one.
        if (page != g_lastPage && index > 0 && g_lastPage && !g_noHold) {
            static const uint32_t speeds[5] = {0, 12, 16, 24, 32};
            // The low three bits of SoundFlags pick the entry, with 5 to 7 treated as 4; a value
            // of 6 gives 32. Here only zero matters: at setting 0 the page waits for a key with no
            // time limit.
            const uint32_t v = speeds[(GlobData.SoundFlags & 7) < 5 ? GlobData.SoundFlags & 7 : 4];
            const uint32_t hold = SubtitlePageTime(static_cast<uint32_t>(std::strlen(g_lastPage)), false);
            if (hold || v == 0) {
                // Without the pause the track would run on and pass further pages while the reader
                // is still on this one.
                PauseTrackPlayback();
                uint16_t& talk = CurrentConversation.talking.flags;
                // Remembers whether the mouth was stopped here, so that TALK_PAUSED is set and
                // cleared as a pair and a silent portrait is left alone.
                const bool mouth = !(talk & TALK_NONE) && !IsCommDarkMode() && CurrentConversation.talking.frameCount;
                if (mouth)
                    talk |= TALK_PAUSED;
                const TimeCount end = TimeCount_now() + hold;
                bool skip = false;
                while (!Aborting() && (v == 0 || TimeCount_now() < end)) {
                    RefreshDue();
                    Thread_sleep(7);
                    // This wait sits inside an input function, so the outer loop cannot poll for
                    // it; without this call the key tests below would never change.
                    PollInputState();
                    if (Pressed(KEY_MENU_CANCEL) || Pressed(KEY_MENU_RIGHT))
                        break;
                    if (Pressed(KEY_MENU_SPECIAL)) {
                        skip = true;
                        break;
                    }
                }
                if (mouth)
                    talk &= static_cast<uint16_t>(~TALK_PAUSED);
                ResumeTrackPlayback();
                if (skip) {
                    SkipTrackToEnd();
                    t->ended = true;
                    return 0;
                }
            }
        }
        g_lastPage = page;
        g_lastPageIndex = index;
        g_noHold = false;
        // Past the awaited track, the subtitle is not advanced, so the old page stays and the next
        // one comes without a pause.
        if (n == 0 || n > t->waitTrack)
            g_noHold = true;
        else
            CheckSubtitleChange();
    } else {
        if (Pressed(KEY_MENU_CANCEL)) {
            SkipTrackToEnd();
            t->ended = true;
            return 0;
        }
        bool right = false, left = false;
        // Speech off (smooth scrolling 1, or the outtakes) turns pages with
        // the repeated keys: a held key would race through them.
        if (g_optSmoothScroll == 2 || !g_optSpeech) {
            right = Pressed(KEY_MENU_RIGHT);
            left = Pressed(KEY_MENU_LEFT);
        } else if (g_optSmoothScroll == 1) {
            right = Held(KEY_MENU_RIGHT);
            left = Held(KEY_MENU_LEFT);
        }
        const bool pages = g_optSmoothScroll == 2 || !g_optSpeech;
        if (right) {
            SetSpeechSliderImage(ActivityFrame(3));
            if (pages)
                JumpTrackToNextPage();
            else
                NudgeTrackForward();
            // While seeking is set the loop goes on even if no track is playing, so the player can
            // run into the end and still go back. The first pass without a seek key clears it and
            // puts the slider's normal image back.
            t->seeking = true;
        } else if (left || t->seekBack) {
            t->seekBack = false;
            SetSpeechSliderImage(ActivityFrame(4));
            if (pages)
                JumpTrackToPreviousPage();
            else
                NudgeTrackBackward();
            t->seeking = true;
        } else if (t->seeking) {
            t->seeking = false;
            SetSpeechSliderImage(ActivityFrame(2));
        } else if (n == 0 || n > t->waitTrack) {
            g_noHold = true;
        } else {
            CheckSubtitleChange();
        }
    }
    RefreshDue();
    n = GetPlayingTrackNumber();
    // With waitTrack = 3, reaching track 4 leaves the loop with ended false, while n = 0 leaves it
    // with ended true.
    t->ended = !t->seeking && n == 0;
    Thread_sleepUntil(t->nextTime);
    // Counted from now and not from the previous due time, so a slow pass is not followed by a
    // burst of quick ones.
    t->nextTime = TimeCount_now() + 14;
    if (t->seeking)
        return 1;
    return n != 0 && n <= t->waitTrack;
}

CommSession* CurrentCommSession(void) { return g_session; }
bool IsConversationRunning(void) { return g_session != nullptr; }

// Zeroing the session leaves every ownedText null, which AddPlayerResponse relies on when it frees
// a slot before filling it. The colour maps must be kept here, before the intro script or the
// first speech can change them.
void CommSession_begin(CommSession* session)
{
    std::memset(static_cast<void*>(session), 0, sizeof *session);
    session->inputFunc = CommInput;
    g_session = session;
    g_commTalkDone = false;
    KeepColorMapsBeforeTalk();
}

void CommSession_end(void)
{
    if (g_session)
        FreeResponseTexts(g_session);
    g_session = nullptr;
}

void FreeResponseTexts(CommSession* session)
{
    // Goes through all slots and not just responseCount of them, because ChooseResponse has
    // already set the count to 0 when it calls this. The cleared pointers make repeated calls
    // harmless.
    for (ResponseEntry& r : session->responses) {
        std::free(r.ownedText);
        r.ownedText = nullptr;
    }
}

// Music drops to half, 80 instead of 160, under speech that can be heard, but not with the remix
// pack loaded.
int TalkingMusicVolume(void) { return IsSpeechAvailable() && !g_remixPackLoaded ? 80 : 160; }

// Adds a response to the list CommInput will offer. A text passed in is kept by pointer, so it
// must outlive the offer; with null the phrase table's text is used. Calls with no session, during
// an abort or with a full list add nothing.
void AddPlayerResponse(uint16_t phrase, ResponseHandler handler, const char* text)
{
    CommSession* s = g_session;
    if (!s || Aborting())
        return;
    if (s->responseCount >= MAX_RESPONSES) {
        LogMessage(log_Error, "Error: AddPlayerResponse(): response %u refused, %d responses are already offered",
                   phrase, MAX_RESPONSES);
        return;
    }
    if (s->responseCount == 0) {
        s->selected = 0;
        s->firstShown = 0xFF;
    }
    ResponseEntry& r = s->responses[s->responseCount];
    // Freed before the slot is reset, since the reset would lose the pointer.
    std::free(r.ownedText);
    r = ResponseEntry{};
    r.phrase = phrase;
    r.handler = handler;
    r.run.align = ALIGN_LEFT;
    r.run.count = 0xFFFF;
    if (!text) {
        text = PhraseText(phrase);
        // Only an interpolated text is owned by the entry. If the interpolation yields nothing, an
        // empty string stands in, so the run's text is not null on this path.
        if (luaVrn_hasInterpolation(text)) {
            r.ownedText = luaVrn_stringInterpolate(text);
            text = r.ownedText ? r.ownedText : "";
        }
    }
    r.run.text = text;
    ++s->responseCount;
}

// Lays out the list from firstShown down and stores each entry's bottom, which CommInput needs for
// scrolling. Entries above firstShown are not touched and keep the positions of an earlier
// drawing.
void DrawResponses(CommSession* s)
{
    if (!SpaceContext || !s)
        return;
    const CommGeometry g = GetCommGeometry();
    GraphicsContext* old = SetGraphicsContext(SpaceContext);
    Font* oldFont = SelectFont(g_commPlayerFont);
    BeginDrawBatch();
    if (!InOuttakes())
        ClearResponseArea();
    uint16_t leading = 0;
    GetFontLeading(&leading);
    int y = g.portraitHeight + g.hs + (g_optTextGradients == 1 ? g.u : 0);
    const int first = s->firstShown == 0xFF ? 0 : s->firstShown;
    for (int i = first; i < s->responseCount; ++i) {
        ResponseEntry& r = s->responses[i];
        r.run.baseline = Point{I16(9 << g.s), I16(y + leading)};
        // The next entry's baseline follows one leading below this one's last line.
        r.bottom = DrawCommText(i == s->selected ? COMM_TEXT_SELECTED : COMM_TEXT_UNSELECTED, &r.run);
        // With leading 8 and y = 130 the baseline is 138. If DrawCommText returns 154, y becomes
        // 146 and the next baseline is 154, exactly the returned bottom.
        y = r.bottom - leading;
    }
    Frame* below = ActivityFrame(7);
    Frame* above = ActivityFrame(6);
    // Both arrows take their column from the lower one's width, so neither is drawn without it.
    // They exclude each other: the lower needs first == 0, the upper first > 0.
    if (below) {
        const int x = g.W - below->extent.width - (64 << g.s) - (13 << g.s) - (1 << g.s) - (g.w << g.s) - 2 * g.f -
                      g.x0;
        if (first == 0 && y > g.H - 2 * g.f - (13 << g.s)) {
            Stamp st{{I16(x + below->hotSpot.x), I16(g.H - (2 << g.s) - (13 << g.s) - 2 * g.f - g.y0 - below->extent.height + below->hotSpot.y)},
                     below};
            PutStamp(&st);
        }
        if (first > 0 && above) {
            Stamp st{{I16(x + above->hotSpot.x), I16(g.hs + (1 << g.s) + g.portraitHeight + above->hotSpot.y)}, above};
            PutStamp(&st);
        }
    }
    EndDrawBatch();
    SelectFont(oldFont);
    SetGraphicsContext(old);
}

// Replaces the response list with the player's line. Before the first choice chosenText is empty,
// so then the area is only cleared.
void ShowPlayerFeedback(const char* text)
{
    if (!SpaceContext)
        return;
    const CommGeometry g = GetCommGeometry();
    GraphicsContext* old = SetGraphicsContext(SpaceContext);
    Font* oldFont = SelectFont(g_commPlayerFont);
    BeginDrawBatch();
    if (!InOuttakes())
        ClearResponseArea();
    if (text && *text) {
        // Rounds the middle down to a multiple of the resolution unit: for A = 970 and s = 2, 485
        // becomes 484.
        const int x = (g.A / 2) >> g.s << g.s;
        int y = g.portraitHeight + (13 << g.s) + g.hs;
        // Dark mode leaves out the heading and its line of space, so the text itself starts at the
        // top.
        if (!IsCommDarkMode()) {
            SetForegroundColor(Color{82, 99, 255, 255});
            TextRun said{{I16(x), I16(y)}, GameString(460) ? GameString(460) : "", ALIGN_CENTER, 0xFFFF};
            DrawTextRun(&said);
            y += 16 << g.s;
            SetForegroundColor(Color{148, 165, 123, 255});
        } else {
            SetForegroundColor(Color{85, 85, 255, 255});
        }
        TextRun run{{I16(x), I16(y)}, text, ALIGN_CENTER, 0xFFFF};
        DrawCommText(COMM_TEXT_PLAYER, &run);
    }
    EndDrawBatch();
    SelectFont(oldFont);
    SetGraphicsContext(old);
}

std::string SummaryText(const char* subtitle)
{
    std::string text = subtitle ? subtitle : "";
    // The PLIM's texts carry "$" marks the summary does not show.
    if (CurrentConversation.id == CONV_PLIM)
        text.erase(std::remove(text.begin(), text.end(), '$'), text.end());
    return text;
}

// Shows the subtitles of the whole speech, one screen at a time, over the portrait. It blocks
// until the last screen is dismissed or the game aborts, so callers redraw their responses or
// restart their timers afterwards.
void ShowConversationSummary(void)
{
    if (!SpaceContext)
        return;
    const CommGeometry g = GetCommGeometry();
    Font* tiny = KernelFonts[FONT_TINY];
    // 107 / 8 is 13 in whole numbers; less one that makes 12 lines, and the line left over holds
    // the prompt for more.
    const int linesPerPage = 107 / 8 - 1;
    TrackChunk* chunk = GetFirstTrackChunk();
    std::string page = chunk ? SummaryText(GetChunkSubtitle(chunk)) : std::string();
    // Points into page, so the two must change together; a new page text makes the old rest
    // invalid.
    const char* rest = chunk ? page.c_str() : nullptr;
    bool more = true;
    while (more && !Aborting()) {
        GraphicsContext* old = SetGraphicsContext(SpaceContext);
        Font* oldFont = SelectFont(tiny);
        BeginDrawBatch();
        SetForegroundColor(Color{0, 41, 0, 255});
        DrawFilledRectXYWH(0, 0, g.A, g.portraitHeight);
        SetForegroundColor(Color{0, 132, 0, 255});
        int line = 0;
        int y = 8 << g.s;
        while (line < linesPerPage && (rest || chunk)) {
            // The chunk's text is used up, so the next page's chunk follows on the same screen. No
            // line is counted here, which means an empty page takes no space.
            if (!rest || !*rest) {
                chunk = chunk ? FindNextPageChunk(chunk) : nullptr;
                page = chunk ? SummaryText(GetChunkSubtitle(chunk)) : std::string();
                rest = chunk ? page.c_str() : nullptr;
                continue;
            }
            TextRun run{{I16(2 << g.s), I16(y)}, rest, ALIGN_LEFT, 0xFFFF};
            const char* next = nullptr;
            const bool last = WrapTextLine(&run, &next, g.A - (4 << g.s), 0xFFFF);
            DrawTextRun(&run);
            y += 8 << g.s;
            ++line;
            rest = last ? nullptr : next;
        }
        // Looks ahead for unread text, so that neither the prompt nor an empty last screen appears
        // when the text ends exactly at the bottom.
        more = (rest && *rest) || (chunk && FindNextPageChunk(chunk));
        if (more) {
            char label[128];
            std::snprintf(label, sizeof label, "%s%s%s", "\xC2\xB7", GameString(461) ? GameString(461) : "",
                          "\xC2\xB7");
            SetForegroundColor(Color{0, 189, 0, 255});
            TextRun run{{I16((g.A / 2) >> g.s << g.s), I16(y)}, label, ALIGN_CENTER, 0xFFFF};
            DrawTextRun(&run);
        }
        EndDrawBatch();
        SelectFont(oldFont);
        SetGraphicsContext(old);
        // Keeps the key that opened the summary or turned the last screen from dismissing this one
        // too.
        FlushInput();
        for (;;) {
            PollInputState();
            if (Aborting() || Pressed(KEY_MENU_SELECT) || Pressed(KEY_MENU_CANCEL) || Pressed(KEY_MENU_RIGHT))
                break;
            // Only the oscilloscope is kept alive here. RefreshDue would also update the portrait,
            // which lies where the summary text is.
            if (TimeCount_now() >= g_nextOscilloscopeTime)
                RefreshCommOscilloscope();
            Thread_sleep(14);
        }
    }
    // The portrait comes back whole.
    if (g_commPortraitContext) {
        GraphicsContext* old = SetGraphicsContext(g_commPortraitContext);
        BeginDrawBatch();
        DrawCommAnimations(g_commSequences, g_commSequenceCount, true);
        EndDrawBatch();
        SetGraphicsContext(old);
    }
    RequestSubtitleRedraw();
}

void SetCommIntroMode(int mode, uint32_t ticks)
{
    g_introMode = mode;
    g_introTicks = ticks;
}

void SetTalkingAnimation(bool on)
{
    if (on)
        CurrentConversation.talking.flags &= static_cast<uint16_t>(~TALK_NONE);
    else
        CurrentConversation.talking.flags |= TALK_NONE;
}

// Lets code outside the talk loop keep the screen moving. The mouth and the subtitle are driven
// only while the speech is unfinished.
void RefreshCommScreen(bool talking)
{
    if (talking && !g_commTalkDone) {
        CurrentConversation.talking.flags |= TALK_ACTIVE;
        CheckSubtitleChange();
    }
    RefreshDue();
}

void RedrawResponseArea(void)
{
    if (!InOuttakes())
        ClearResponseArea();
}

// Plays speech until the given track has passed and returns true if the speech ended. Track 0
// replays with no stopping point. The mouth is opened before the loop and closed after it, and
// both waits depend on RefreshDue running the animation that clears the flags.
bool RunTalkSegue(uint16_t track)
{
    ConversationData& c = CurrentConversation;
    // Only the portrait's animation opens and closes the mouth: a talk with
    // no portrait on the screen (a script driven without its dialogue
    // screen) would wait for it for ever.
    const bool talks = !(c.talking.flags & TALK_NONE) && c.talking.frameCount && g_commPortraitContext;
    if (talks) {
        c.talking.flags |= TALK_ACTIVE;
        if (c.transition.frameCount) {
            c.transition.flags |= TRANSITION_FORWARD;
            while (!Aborting() && (c.transition.flags & TRANSITION_FORWARD)) {
                RefreshDue();
                Thread_sleep(21);
            }
        }
    }
    TalkSegueState t{};
    t.inputFunc = TalkSegueInput;
    t.waitTrack = track;
    if (track == 0) {
        t.seekBack = true;
        t.waitTrack = 0xFFFF;
        BeginTrackPlayback();
    } else if (GetPlayingTrackNumber() == 0) {
        BeginTrackPlayback();
    }
    g_lastPage = nullptr;
    g_noHold = false;
    SetMenuSounds(0, 0);
    RunInputLoop(&t, false);
    if (t.ended) {
        RequestSubtitleRedraw();
        SetSpeechSliderImage(ActivityFrame(8));
        SetDarkResponseArea(false);
    }
    // With no portrait nothing would clear TALK_ACTIVE, so it is dropped directly and the wait
    // below is skipped.
    if (!g_commPortraitContext)
        c.talking.flags &= static_cast<uint16_t>(~(TALK_ACTIVE | TALK_STOP));
    if (c.talking.flags & TALK_ACTIVE) {
        c.talking.flags |= TALK_STOP;
        while (!Aborting() && (c.talking.flags & TALK_ACTIVE)) {
            RefreshDue();
            Thread_sleep(21);
        }
    }
    return t.ended;
}

// Plays speech up to the given track. The first call of a conversation also brings up the dialogue
// screen, which has been drawn in an open batch until then, and starts the music and the
// animations.
void PlayNpcSpeech(uint16_t track)
{
    CommSession* s = g_session;
    if (Aborting() || !s)
        return;
    // Called before the test of g_commTalkDone, so the callback runs even when the talk is already
    // over.
    if (g_commSpeech.played)
        g_commSpeech.played(track);
    if (g_commTalkDone)
        return;
    if (!s->introDone) {
        const CommGeometry g = GetCommGeometry();
        InitOscilloscope(ActivityFrame(g_optScopeStyle == 2 ? 10 : 9));
        InitSpeechSlider(0, g.portraitHeight, g.A, ActivityFrame(5), ActivityFrame(2));
        SetFirstColorMap();
        if (g_commPortraitContext) {
            GraphicsContext* old = SetGraphicsContext(g_commPortraitContext);
            DrawCommAnimations(g_commSequences, 0, true);
            SetGraphicsContext(old);
        }
        RefreshCommOscilloscope();
        const int kind = g_optScrTransition;
        // Each case, the default included, closes the batch that BeginTalkScreenBatch opened, and
        // does so before its transition. A new case must do the same, because introDone set below
        // tells RunConversationSession that the batch is closed.
        switch (g_introMode) {
        case 0: {
            const Rect r = WindowRect(g.windowHeight);
            EndDrawBatch();
            CrossfadeScreen(kind, &r);
            break;
        }
        case 1: {
            const Rect r = WindowRect(g.portraitHeight);
            EndDrawBatch();
            CrossfadeScreen(kind, &r);
            break;
        }
        case 2:
            EndDrawBatch();
            CrossfadeScreen(kind, nullptr);
            break;
        case 3:
            EndDrawBatch();
            StartScreenFade(FadeToNormal, static_cast<int>(g_introTicks));
            break;
        default: EndDrawBatch(); break;
        }
        g_introMode = 0;
        s->introDone = 1;
        LogMessage(log_Info, "Conversation %u: the dialogue screen is up.", CurrentConversation.id);
        if (CurrentConversation.music) {
            // The volume is set before the music starts, so its first notes are not louder than
            // the speech allows.
            FadeMusicTo(TalkingMusicVolume(), 0);
            PlayGameMusic(CurrentConversation.music, true, 1);
        }
        InitCommAnimations();
        if (g_optScrTransition && !g_optSpeech)
            RefreshUntil(TimeCount_now() + 210);
        // Clears the mark that RunConversationSession set before the intro. While it stands,
        // Ending() is true.
        LastActivity.fetch_and(static_cast<uint16_t>(~CHECK_LOAD));
    }
    g_commTalkDone = RunTalkSegue(track);
    if (g_commTalkDone && !g_remixPackLoaded)
        FadeMusicTo(160, 840);
}

// Runs a whole conversation and returns when it is over. CurrentConversation must already be
// filled in. There is no early return, since everything set up in the first half, g_session
// included, has to be undone in the second.
void RunConversationSession(void)
{
    CommSession session;
    CommSession_begin(&session);
    const CommGeometry g = GetCommGeometry();

    g_commPlayerFont = static_cast<Font*>(
        LoadGfxResource(g_optTextGradients == 2 ? "font.player" : "font.tiny.bold"));
    if (g_optPlimCompFont) {
        g_commComputerFont = static_cast<Font*>(LoadGfxResource("comm.computer.font"));
        if (!g_commComputerFont) {
            LogMessage(log_Warning, "ComputerFont didn't load properly. Disabling Alternate Plim Font");
            // Switches the option off, so that later conversations do not try the missing font
            // again.
            g_optPlimCompFont = 0;
        }
    }
    CurrentConversation.font =
        CurrentConversation.fontKey ? static_cast<Font*>(LoadGfxResource(CurrentConversation.fontKey)) : nullptr;
    LoadCommResources();

    SetSubtitleLocation(CurrentConversation.textBaseline, static_cast<int>(CurrentConversation.textAlign));
    ResetSubtitleState();
    CreateSubtitleOverlay();

    SetSpaceWindowContext();
    g_savedSpaceFont = SelectFont(g_commPlayerFont);
    g_commPortraitContext = CreateGraphicsContext();
    if (g_commPortraitContext) {
        GraphicsContext* old = SetGraphicsContext(g_commPortraitContext);
        SetForegroundFrame(ScreenFrame);
        // Uses the loaded portrait's height, so LoadCommResources has to come first; the layout's
        // height serves when there is no portrait.
        const int height = CurrentConversation.portraitFrame ? CurrentConversation.portraitFrame->extent.height
                                                             : g.portraitHeight;
        Rect clip{{I16(g.x0), I16(g.y0)}, {I16(g.A), I16(height)}};
        // The outtakes have no window frame, so the portrait is centred: a window of 242 on a
        // screen of 320 starts at (320 - 242) / 2 = 39.
        if (InOuttakes())
            clip.corner = Point{I16((g.W - g.A) / 2), I16(5 << g.s)};
        SetClipRect(&clip);
        SetGraphicsContext(old);
    }
    g_commSequenceCount = 0;
    BeginTalkScreenBatch();
    if (!InOuttakes())
        DrawScreenForTalk();

    // The previous hook is kept and put back at the end, so that the animation delay applies only
    // during the conversation.
    void (*oldStillHook)(uint32_t) = g_gameStillHook;
    g_gameStillHook = DelayCommAnimations;
    LastActivity.fetch_or(CHECK_LOAD);
    // Runs before the loop, so the speech and responses it queues are what the first CommInput
    // pass finds.
    if (CurrentConversation.intro)
        CurrentConversation.intro();
    RunInputLoop(&session, false);
    // The loop can end by an abort before any speech was played. The batch is then still open and
    // is closed here instead.
    if (!session.introDone)
        EndDrawBatch();

    // The post function is skipped on abort or while CHECK_LOAD is set, but uninit runs in every
    // case.
    if (!Ending() && CurrentConversation.post)
        CurrentConversation.post();
    if (CurrentConversation.uninit)
        CurrentConversation.uninit();
    LogMessage(log_Info, "Conversation %u ended: segue %d.", CurrentConversation.id, GetConversationSegue());

    FreeResponseTexts(&session);
    SetSpaceWindowContext();
    // The old font is selected again before the player font is deleted, so the context is not left
    // with a font that is gone.
    SelectFont(g_savedSpaceFont);
    FreeCommResources();
    DestroySubtitleOverlay();
    if (g_commPlayerFont)
        DeleteFont(g_commPlayerFont);
    g_commPlayerFont = nullptr;
    if (g_commComputerFont)
        DeleteFont(g_commComputerFont);
    g_commComputerFont = nullptr;
    ClearAltFontPhraseRange();
    ClearPortraitFrameOverride();
    FreeCustomSubtitleLocations();
    // The requests for alternates last for one conversation; the next must ask again.
    g_commResourceFlags &= static_cast<uint8_t>(~(COMM_ALT_PORTRAIT | COMM_ALT_COLORTABLE | COMM_ALT_MUSIC));
    g_commSequenceCount = 0;
    g_gameStillHook = oldStillHook;
    CommSession_end();
}

void BeginTalkScreenBatch(void)
{
    // The screen as it is now is what the dialogue screen's intro
    // crossfades from; without this snapshot the crossfade would start from
    // whatever picture the transition screen held last (an intro slide).
    CopyScreenToTransition();
    BeginDrawBatch();
}

void InitDialogueEngine(void) {}

void UninitDialogueEngine(void) { FreeRobotPhrases(); }
