// The LYSSANE at their homeworld: a story line of first contact and chat,
// the news about the WEZZET, the shuttle to look for the LYSSANE vault, the
// report that the vault was opened, the WEZZET ambush, and the talk after
// it, which leads to an intimate scene in the dark full-screen subtitle mode
// with subtitles at their own places.
#include <initializer_list>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/comm/comm_counters.h"
#include "game/comm/comm_layout.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/portrait_animation.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_events.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/lua_glue.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_title_box.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/palette_transform.h"
#include "graphics/frames/screen_fade.h"
#include "core/text/string_table.h"

namespace {

using commscript::Anim;
using commscript::Offer;
using commscript::Set;
using commscript::State;

constexpr uint16_t kLyssaneRace = 20;
constexpr unsigned kPlotLyssaneWorld = 71;
constexpr unsigned kPlotWezzetAmbush = 54;

void LyssaneComm_intro(void);
// Nothing is left to store after the talk: the intro and the response handlers write the game
// state as they go.
void LyssaneComm_post(void) {}
// Has its own version because the scene registers subtitle places through Place, which must be
// freed with the talk.
int LyssaneComm_uninit(void)
{
    FreeCustomSubtitleLocations();
    luaVrn_comm_uninit();
    return 0;
}

// The shared timing of the random two-frame movements, so that the table below needs to give just
// the frames and, where there is one, the mask.
constexpr PortraitAnimation Twitch(uint16_t first, uint16_t last, uint32_t mask = 0)
{
    return Anim(first, last, ANIM_RANDOM, 56, 56, 840, 2520, mask);
}

// The count 15 must match the Anim entries. The masks are mutual here too: entry 5 has 0x1000, bit
// 12, and entry 12 has 0x20, bit 5. Entry 13 has 0x4080, bits 7 and 14, and entries 7 and 14 both
// have bit 13. Keep both ends in step when the order changes.
ConversationData g_lyssane = {
    CONV_LYSSANE, nullptr, nullptr, nullptr,
    "comm.lyssane.graphics", "comm.lyssane.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.lyssane.colortable", "comm.lyssane.music", nullptr, nullptr, nullptr,
    "comm.lyssane.dialogue",
    15,
    {
        Twitch(5, 6), Twitch(7, 8), Twitch(9, 10), Twitch(11, 12), Twitch(13, 14), Twitch(15, 16, 0x1000),
        Twitch(17, 18), Twitch(19, 20, 0x2000), Twitch(21, 26),
        Anim(27, 30, ANIM_YOYO, 56, 56, 8400, 2520, 0x4000),
        Anim(31, 36, ANIM_CIRCULAR, 56, 56, 840, 2520, 0),
        Anim(37, 40, ANIM_RANDOM, 56, 56, 56, 56, 0),
        Anim(41, 43, ANIM_YOYO, 84, 56, 8400, 2520, 0x20),
        Anim(44, 47, ANIM_YOYO | ANIM_WAIT_TALKING, 140, 0, 2520, 840, 0x4080),
        Anim(48, 50, ANIM_YOYO | ANIM_WAIT_TALKING, 112, 56, 8400, 840, 0x2200),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 4, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool Enabled(int r) { return IsPhraseEnabled(r); }

// Voice playback without the pack that mends the LYSSANE's voice: the
// shuttle is offered in the same talk as the news of the WEZZET.
bool VoiceSplit(void) { return IsSpeechAvailable() && !g_voiceFixLoaded; }

bool EggCaseOnShip(void)
{
    return State("EGG_CASE0_ON_SHIP") || State("EGG_CASE1_ON_SHIP") || State("EGG_CASE2_ON_SHIP");
}

// Packs a subtitle place into one number, x in the low 16 bits and y in the high 16. For x 108 and
// y 81 that is 0x0051006C. The cast to 16 bits keeps a negative x from spilling into y.
void Place(int index, int x, int y, int align)
{
    AddCustomSubtitleLocation(static_cast<uint16_t>(index),
                              static_cast<uint32_t>(static_cast<uint16_t>(x)) | static_cast<uint32_t>(y) << 16, align);
}

// Fades the colours to one map of the talk's colour table. Without a table, or with no data at
// that index, the colours stay as they are.
void FadeToColorMap(int index, int ticks)
{
    StringEntry* map = CurrentConversation.colorTable ? StrEntry_atIndex(CurrentConversation.colorTable, index)
                                                       : nullptr;
    if (map && map->data)
        XFormPLUT(GetColorMapData(reinterpret_cast<uint8_t*>(map->data), map->length), ticks);
}

void LyssaneMainTalk(uint16_t r);
void LyssaneShuttleTalk(uint16_t r);
void LyssaneSceneTalk(uint16_t r);
void LyssaneAfterTalk(uint16_t r);
void LyssaneFarewell(uint16_t r);

// Undoes what StartScene set up: text colour, dark mode, colour map and, at resolution factor 2,
// the fixed portrait. Response 109 or 123 brings the talk here through LyssaneFarewell.
void EndScene(void)
{
    NpcPhrase(125, nullptr);
    NpcPhrase(126, nullptr);
    PlayNpcSpeech(1);
    RedrawResponseArea();
    PlayNpcSpeech(2);
    CurrentConversation.textColor = Color{255, 255, 255, 255};
    // The screen goes black at once, with a duration of 0, so that the frame, the title and the
    // colours are rebuilt unseen. The slow fade back must stay after the last of these steps.
    StartScreenFade(FadeToBlack, 0);
    DrawScreenFrame();
    DrawSisTitle(nullptr);
    DrawSisMessage(GlobData.sis.planetName);
    SetCommDarkMode(false);
    RedrawResponseArea();
    FadeToColorMap(0, 0);
    SetAltFontPhraseRange(1, 2);
    if (ResolutionFactor == 2) {
        EnableAmbientAnimations(true);
        SetTalkingAnimation(true);
        ClearPortraitFrameOverride();
    }
    StartScreenFade(FadeToNormal, 420);
    PlayNpcSpeech(0xFFFF);
    // The first flag stops LyssaneAmbushTalk from offering 102 again, and the second clears what
    // StartScene set.
    Set("PLAYER_HAD_SEX", 1);
    Set("PLAYER_HAVING_SEX", 0);
}

// Ends the talk, always in peace. The ordinary goodbyes return from the switch, while 109 and 123,
// which belong to the scene, break out of it and run EndScene. A new ordinary goodbye must return
// as well, or it would play the end of the scene.
void LyssaneFarewell(uint16_t r)
{
    SetConversationSegue(SEGUE_PEACE);
    switch (r) {
    case 50: NpcPhrase(51, nullptr); return;
    case 60:
    case 61:
    case 62: NpcPhrase(63, nullptr); return;
    case 69: NpcPhrase(70, nullptr); return;
    case 84: NpcPhrase(85, nullptr); return;
    case 91: NpcPhrase(92, nullptr); return;
    case 100: NpcPhrase(101, nullptr); return;
    case 109:
        Place(3, 108, 81, 1);
        Place(4, 80, 49, 1);
        Place(5, 121, 27, 1);
        NpcPhrase(110, nullptr);
        break;
    case 123: NpcPhrase(124, nullptr); break;
    default: break;
    }
    EndScene();
}

void LyssaneFirstTalk(uint16_t r)
{
    if (r == 5 || r == 7 || r == 9 || r == 11) {
        NpcPhrase(r + 1, nullptr);
        NpcPhrase(13, nullptr);
    } else if (r == 18 || r == 20) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(18);
        DisablePhrase(20);
    }
    Offer(14, LyssaneMainTalk);
    Offer(16, LyssaneMainTalk);
    if (Enabled(18))
        Offer(18, LyssaneFirstTalk);
    if (Enabled(20))
        Offer(20, LyssaneFirstTalk);
}

// Offers at most one response for a topic. Topics 1 to 3 are chats of three steps, with the stored
// step as index into the list: 0 offers the first, 2 the last, and from 3 on the topic is
// finished. Topic 0 is the news about the WEZZET.
void OfferMainTopic(int topic)
{
    switch (topic) {
    case 0: {
        const uint32_t shattered = State("KNOW_ABOUT_SHATTERED");
        // Above 2 the LYSSANE have been told. With an egg case on board as proof, 28 and then 30
        // are offered; without one, 26 is offered until they have asked for proof. At exactly 2
        // the player can tell them, but only after he has learned from 42 that their own world is
        // shattered.
        if (shattered > 2) {
            if (EggCaseOnShip())
                Offer(Enabled(28) ? 28 : 30, LyssaneMainTalk);
            else if (State("LYSSANE_WANT_PROOF") == 0)
                Offer(26, LyssaneMainTalk);
        } else if (shattered == 2 && State("KNOW_LYSSANE_WORLD_SHATTERED")) {
            Offer(Enabled(22) ? 22 : 24, LyssaneMainTalk);
        }
        break;
    }
    case 1: {
        const int offers[] = {32, 34, 36};
        const uint32_t v = State("LYSSANE_STACK0");
        if (v < 3)
            Offer(offers[v], LyssaneMainTalk);
        break;
    }
    case 2: {
        const int offers[] = {38, 40, 42};
        const uint32_t v = State("LYSSANE_STACK1");
        if (v < 3)
            Offer(offers[v], LyssaneMainTalk);
        break;
    }
    default: {
        const int offers[] = {44, 46, 48};
        const uint32_t v = State("LYSSANE_STACK2");
        if (v < 3)
            Offer(offers[v], LyssaneMainTalk);
        break;
    }
    }
}

// The main chat. After the answer the topic just discussed is offered first, so that its next step
// stands on top, and the other topics follow in fixed order. When a chat is finished topic 0 takes
// the top place.
void LyssaneMainTalk(uint16_t r)
{
    int topic = 0;
    switch (r) {
    case 14:
    case 16: NpcPhrase(r + 1, nullptr); break;
    case 22:
        NpcPhrase(23, nullptr);
        DisablePhrase(22);
        break;
    case 24:
        NpcPhrase(25, nullptr);
        // Raises the value from 2 to 3, so topic 0 moves on in the same turn to the question of
        // proof.
        Set("KNOW_ABOUT_SHATTERED", 3);
        break;
    case 26:
        NpcPhrase(27, nullptr);
        Set("LYSSANE_WANT_PROOF", 1);
        break;
    case 28:
        NpcPhrase(29, nullptr);
        DisablePhrase(28);
        break;
    // The proof is shown and the chat ends without further offers. The counter returns to 0 so
    // that the next visit opens the shuttle talk with its greeting. When the voice needs it, the
    // shuttle talk follows at once instead.
    case 30:
        NpcPhrase(31, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        Set("LYSSANE_HOME_VISITS", 0);
        Set("LYSSANE_KNOW_ABOUT_WEZZET", 1);
        if (VoiceSplit())
            LyssaneShuttleTalk(0);
        return;
    case 32:
    case 34:
    case 36:
        NpcPhrase(r + 1, nullptr);
        // Turns the response into the next step: 32 gives 1, 34 gives 2 and 36 gives 3, which ends
        // the topic. The other two chats count alike from their own first response.
        Set("LYSSANE_STACK0", static_cast<uint32_t>((r - 30) / 2));
        topic = r == 36 ? 0 : 1;
        break;
    case 38:
    case 40:
        NpcPhrase(r + 1, nullptr);
        Set("LYSSANE_STACK1", static_cast<uint32_t>((r - 36) / 2));
        topic = 2;
        break;
    case 42:
        NpcPhrase(43, nullptr);
        Set("KNOW_LYSSANE_WORLD_SHATTERED", 1);
        Set("LYSSANE_STACK1", 3);
        break;
    case 44:
    case 46:
    case 48:
        NpcPhrase(r + 1, nullptr);
        Set("LYSSANE_STACK2", static_cast<uint32_t>((r - 42) / 2));
        topic = r == 48 ? 0 : 3;
        break;
    default: break;
    }
    OfferMainTopic(topic);
    for (int t = 0; t < 4; ++t)
        if (t != topic)
            OfferMainTopic(t);
    Offer(50, LyssaneFarewell);
}

// The offer of the shuttle. Response 53 comes first, then the acceptance, 57 if the player knows
// of the vault and 55 if not. The goodbyes appear only once one of the two is used up, so the
// player cannot leave by them without the shuttle.
void LyssaneShuttleTalk(uint16_t r)
{
    if (r == 53) {
        NpcPhrase(54, nullptr);
        DisablePhrase(53);
    } else if (r == 55 || r == 57) {
        NpcPhrase(r + 1, nullptr);
        NpcPhrase(59, nullptr);
        Set("LYSSANE_SHUTTLE", 1);
        Set("LYSSANE_SHUTTLE_ON_SHIP", 1);
        DisablePhrase(r);
    } else if (r == 93 || r == 95) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    if (Enabled(53)) {
        Offer(53, LyssaneShuttleTalk);
    } else {
        const int accept = State("KNOW_LYSSANE_VAULT") ? 57 : 55;
        if (Enabled(accept))
            Offer(accept, LyssaneShuttleTalk);
        if (!Enabled(55) || !Enabled(57))
            for (int n : {60, 61, 62})
                Offer(n, LyssaneFarewell);
    }
    if (Enabled(93))
        Offer(93, LyssaneShuttleTalk);
    if (Enabled(95))
        Offer(95, LyssaneShuttleTalk);
}

// The talk while the vault is still closed, with one question and a goodbye.
void LyssaneVaultTalk(uint16_t r)
{
    if (r == 88) {
        NpcPhrase(89, nullptr);
        DisablePhrase(88);
    }
    if (Enabled(88))
        Offer(88, LyssaneVaultTalk);
    Offer(91, LyssaneFarewell);
}

// The talk between the report of the opened vault and the news that the ambush is known to the
// WEZZET flag tested in the intro. It has one question and a goodbye.
void LyssaneAmbushedTalk(uint16_t r)
{
    if (r == 98) {
        NpcPhrase(99, nullptr);
        DisablePhrase(98);
    }
    if (Enabled(98))
        Offer(98, LyssaneAmbushedTalk);
    Offer(100, LyssaneFarewell);
}

// The talk after the ambush. Once 77 is answered, its place is taken by 102, which leads to the
// scene, unless the scene has already been played.
void LyssaneAmbushTalk(uint16_t r)
{
    if (r == 75 || r == 77) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    } else if (r == 79) {
        // One piece of news in a talk: LYSSANE_INFO 0, 1 and 2 gives phrases 80, 81 and 82, and
        // from 3 on 83 is repeated. Disabling 79 keeps the player from hearing the next piece at
        // once.
        const uint32_t info = State("LYSSANE_INFO");
        NpcPhrase(80 + static_cast<int>(info < 3 ? info : 3), nullptr);
        if (info < 3)
            Set("LYSSANE_INFO", info + 1);
        DisablePhrase(79);
    }
    if (Enabled(77))
        Offer(77, LyssaneAmbushTalk);
    else if (State("PLAYER_HAD_SEX") == 0)
        Offer(102, LyssaneSceneTalk);
    if (Enabled(75))
        Offer(75, LyssaneAmbushTalk);
    if (Enabled(79))
        Offer(79, LyssaneAmbushTalk);
    Offer(84, LyssaneFarewell);
}

// Brings the screen into the dark mode while phrases are spoken. What is changed here stays
// changed through LyssaneSceneTalk and LyssaneAfterTalk until EndScene puts it back, so a way out
// of the scene has to go through there.
void StartScene(void)
{
    NpcPhrase(104, nullptr);
    // The response area darkens with the rest while the scene is spoken.
    SetDarkResponseArea(true);
    PlayNpcSpeech(1);
    CurrentConversation.textColor = Color{85, 255, 255, 0};
    SetCommDarkMode(true);
    FadeToColorMap(1, 840);
    if (ResolutionFactor == 2) {
        PortraitOverride o{};
        o.count = 1;
        o.entries[0] = PortraitOverrideEntry{0, 1, -1, 2, 0x10};
        OverridePortraitFrame(&o);
    }
    PlayNpcSpeech(0xFFFF);
    Set("PLAYER_HAVING_SEX", 1);
}

// The scene, entered by 67 from the report about the vault or by 102 after the ambush. Responses
// 111, 113 and 115 follow one another, while 105, 107 and 109 are offered at every step. All but
// 109, which ends the scene, go on to LyssaneAfterTalk.
void LyssaneSceneTalk(uint16_t r)
{
    if (r == 67) {
        NpcPhrase(68, nullptr);
        StartScene();
    } else if (r == 102) {
        NpcPhrase(103, nullptr);
        StartScene();
    } else if (r == 111) {
        // The places are registered before the phrase that is shown with them. Other responses use
        // the same index numbers again with new places.
        Place(1, 60, 41, 1);
        Place(2, 180, 41, 1);
        Place(3, 120, 81, 1);
        NpcPhrase(112, nullptr);
        DisablePhrase(111);
    } else if (r == 113) {
        NpcPhrase(114, nullptr);
        DisablePhrase(113);
    }
    if (Enabled(111))
        Offer(111, LyssaneSceneTalk);
    else if (Enabled(113))
        Offer(113, LyssaneSceneTalk);
    else
        Offer(115, LyssaneAfterTalk);
    Offer(105, LyssaneAfterTalk);
    Offer(107, LyssaneAfterTalk);
    Offer(109, LyssaneFarewell);
}

// The second half of the scene, which does not return to LyssaneSceneTalk. The three questions
// 117, 119 and 121 must all be answered before 123 appears, and 123 is the one way to EndScene
// from here.
void LyssaneAfterTalk(uint16_t r)
{
    switch (r) {
    case 105:
        Place(3, 98, 21, 1);
        Place(4, 156, 51, 1);
        Place(5, 169, 79, 1);
        NpcPhrase(106, nullptr);
        break;
    case 107:
        Place(0, 3, 0, 0);
        Place(1, 3, 0, 0);
        Place(2, 3, 55, 0);
        Place(3, 125, 67, 1);
        Place(4, 240, 10, 2);
        Place(5, 240, 10, 2);
        NpcPhrase(108, nullptr);
        break;
    case 115: NpcPhrase(116, nullptr); break;
    case 117:
    case 119:
    case 121:
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
        break;
    default: break;
    }
    if (!Enabled(117) && !Enabled(119) && !Enabled(121)) {
        Offer(123, LyssaneFarewell);
        return;
    }
    for (int n : {117, 119, 121})
        if (Enabled(n))
            Offer(n, LyssaneAfterTalk);
}

// The LYSSANE fleet sets out, known to the player, from their world to the
// place of the WEZZET ambush.
void SendFleetToAmbush(void)
{
    RaceFleet* fleet = GetRaceFleet(kLyssaneRace);
    if (!fleet)
        return;
    fleet->strength = 54;
    // The hook returns a place packed as in Place, x low and y high, and 0xFFFFFFFF for none.
    // Without a starting place the fleet stays where it is, and without a target no destination is
    // set. The casts to int16_t bring back negative coordinates.
    const uint32_t from = Hook_fleetLocation(fleet, kPlotLyssaneWorld);
    if (from != 0xFFFFFFFF) {
        fleet->locationX = static_cast<int16_t>(from & 0xFFFF);
        fleet->locationY = static_cast<int16_t>(from >> 16);
    }
    StartRaceTracking(kLyssaneRace);
    const uint32_t to = Hook_fleetLocation(fleet, kPlotWezzetAmbush);
    if (to != 0xFFFFFFFF)
        SetRaceDestination(kLyssaneRace, static_cast<int16_t>(to & 0xFFFF), static_cast<int16_t>(to >> 16), 15, 255);
}

// Picks the talk by how far the story has come, testing the latest stage first because earlier
// flags stay set. Here c is the visit count as stored and e the count to store at the end, one
// higher unless a branch decides otherwise. The stages share this one counter, so a branch that
// leads to a new stage must put it back to 0.
void LyssaneComm_intro(void)
{
    const uint32_t known = State("KNOW_HOMEWORLD");
    if (!(known & 0x10000))
        Set("KNOW_HOMEWORLD", known | 0x10000);
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(127, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        // Returns before the counter is written, so the talk at the end of the game does not count
        // as a visit.
        return;
    }
    const uint32_t c = State("LYSSANE_HOME_VISITS");
    uint32_t e = c + 1;
    if (State("WEZZET_KNOW_AMBUSH")) {
        switch (c) {
        case 0:
            NpcPhrase(71, nullptr);
            // The alliance is made on the first visit of this stage, which relies on the counter
            // being 0 when the stage begins.
            SetRaceAllied(kLyssaneRace, true);
            break;
        case 1: NpcPhrase(72, nullptr); break;
        case 2: NpcPhrase(73, nullptr); break;
        case 3:
            NpcPhrase(73, nullptr);
            e = 3;
            break;
        default: break;
        }
        LyssaneAmbushTalk(0);
    } else if (State("WEZZET_AMBUSH")) {
        if (c == 0) {
            NpcPhrase(97, nullptr);
            // Holding the count at 0 repeats the greeting 97 on later visits and leaves the
            // counter ready for the first greeting of the next stage.
            e = 0;
        }
        LyssaneAmbushedTalk(0);
    } else if (State("LYSSANE_KNOW_ABOUT_WEZZET") == 0) {
        // A count of 0 is the very first meeting. With 255 the same first talk is offered without
        // phrase 1, and storing 0 makes the next visit open as a first meeting.
        if (c == 0 || c == 255) {
            if (c == 0)
                NpcPhrase(1, nullptr);
            e = c == 0 ? 1 : 0;
            for (int n : {5, 7, 9, 11})
                Offer(n, LyssaneFirstTalk);
        } else {
            // Counts 1 to 3 give phrases 2 to 4. Count 2, for example, says 3 and stores 3; count
            // 3 says 4 and stays there.
            if (c <= 3)
                NpcPhrase(static_cast<int>(c) + 1, nullptr);
            if (c == 3)
                e = 3;
            LyssaneMainTalk(0);
        }
    } else if (State("LYSSANE_SHUTTLE") == 0 && !VoiceSplit()) {
        if (c == 0) {
            NpcPhrase(52, nullptr);
            e = 0;
        }
        LyssaneShuttleTalk(0);
    } else if (State("SHIP_VAULT_UNLOCKED")) {
        NpcPhrase(64, nullptr);
        // Opens the next stage: from now on the branch for WEZZET_AMBUSH is taken, so this report
        // is heard once. The fleet sets out only in the extended game.
        Set("WEZZET_AMBUSH", 1);
        e = 0;
        if (GlobData.sis.extended)
            SendFleetToAmbush();
        Offer(67, LyssaneSceneTalk);
        Offer(69, LyssaneFarewell);
    } else {
        if (c == 0) {
            NpcPhrase(86, nullptr);
        } else if (c == 1) {
            NpcPhrase(87, nullptr);
            e = 1;
        }
        LyssaneVaultTalk(0);
    }
    // Written when the greeting and the first offers are done. A handler that resets the counter,
    // as response 30 does, runs after this and so has the last word.
    SetCounterState("LYSSANE_HOME_VISITS", e);
}

}  // namespace

ConversationData* LyssaneComm_init(void)
{
    g_lyssane.intro = LyssaneComm_intro;
    g_lyssane.post = LyssaneComm_post;
    g_lyssane.uninit = LyssaneComm_uninit;
    // The text colour is set afresh for each talk, because the scene works with a different one.
    g_lyssane.textColor = Color{255, 255, 255, 255};
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_lyssane);
    SetConversationSegue(SEGUE_PEACE);
    return &g_lyssane;
}
