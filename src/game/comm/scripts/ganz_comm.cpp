// The GANZ: nearly every talk ends in a battle, with a running chain of
// insults. At the colony of their admiral NORK the same script speaks as
// NORK (his own portrait and music in the extended game); NORK wants a
// monster and takes the beast the player brings, which ends his story.
#include "core/startup/startup_globals.h"
#include "game/comm/comm_counters.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/portrait_animation.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"
#include "core/text/string_table.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"

namespace {

using commscript::Flag;
using commscript::Offer;
using commscript::Set;
using commscript::State;
using commscript::UninitScript;

// Drives two separate talks from one conversation record. Init chooses the music, portrait and
// default outcome by place, and the intro then enters either the ordinary talk or the one with
// NORK. Both keep their progress in saved counters: the counter decides which response is offered,
// and the handler speaks the matching answer and moves the counter on. A handler that changes a
// counter must therefore do so before the offers are made. Both talks share GanzFarewell, which
// ends in battle except for two of NORK's responses.
constexpr uint32_t kHomeworld = 0x80;
constexpr uint32_t kNorkColony = 0x40;
// This and kNorkDeath are indexes into the ambient rows of g_ganz, its last two rows. Both rows
// start disabled and must keep their places.
constexpr int kNorkAnimation = 17;
constexpr int kNorkDeath = 18;

void GanzComm_intro(void);
void GanzComm_post(void) {}

// Takes the last frame itself and stores a count: 12 to 14 becomes 3. The count is narrowed to 8
// bits, so a range may hold at most 255 frames.
constexpr PortraitAnimation Anim(uint16_t first, uint16_t last, uint16_t flags, uint16_t frameTime,
                                 uint16_t frameRandom, uint16_t restart, uint16_t restartRandom)
{
    return PortraitAnimation{first, static_cast<uint8_t>(last - first + 1), flags, frameTime, frameRandom,
                             restart, restartRandom, 0};
}

constexpr PortraitAnimation Quick(uint16_t first, uint16_t last, uint16_t flags = ANIM_RANDOM)
{
    return Anim(first, last, flags, 28, 28, 28, 28);
}

// The mask is set apart from the rest because Anim leaves it at 0. Its bits stand for ambient rows
// by index.
constexpr PortraitAnimation Sway(uint16_t first, uint16_t last, uint32_t mask = 0)
{
    PortraitAnimation a = Anim(first, last, ANIM_YOYO, 56, 56, 56, 56);
    a.blockMask = mask;
    return a;
}

// The count 19 must equal the number of rows. The two masks point at each other: row 12 holds
// 0x4000, bit 14, and row 14 holds 0x1000, bit 12. Moving a row therefore means changing the masks
// and the two index constants as well.
ConversationData g_ganz = {
    CONV_GANZ, nullptr, nullptr, nullptr,
    "comm.ganz.graphics", "comm.ganz.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.ganz.colortable", "comm.ganz.music", "comm.ganz.nork.graphics", nullptr, "comm.ganz.nork.music",
    "comm.ganz.dialogue",
    19,
    {
        Quick(12, 14), Quick(15, 19), Anim(20, 33, ANIM_CIRCULAR, 28, 0, 28, 0), Quick(34, 40, ANIM_CIRCULAR),
        Quick(41, 46), Quick(47, 57, ANIM_CIRCULAR), Quick(58, 60), Quick(61, 64), Quick(65, 68), Quick(69, 70),
        Anim(71, 73, ANIM_YOYO, 42, 0, 840, 2520),
        Sway(74, 79), Sway(80, 84, 0x4000), Sway(85, 89), Sway(90, 94, 0x1000),
        Anim(95, 98, ANIM_YOYO, 56, 56, 4200, 4200), Anim(99, 102, ANIM_YOYO, 56, 56, 4200, 4200),
        // NORK's own, seen with his portrait.
        Quick(103, 118, ANIM_CIRCULAR | ANIM_DISABLED),
        // NORK's end, once.
        Anim(119, 126, ANIM_CIRCULAR | ANIM_WAIT_TALKING | ANIM_ONE_SHOT | ANIM_DISABLED, 56, 0, 0, 0),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 11, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool Enabled(int r) { return IsPhraseEnabled(r); }

// Speaks phrase first + step·value (value 0-3) and steps the property, at
// most to 3.
void Progress(const char* name, int first, int step)
{
    // For first 90 and step 2 the values 0 to 3 speak 90, 92, 94 and 96. A larger value is treated
    // as 3 and left as it is.
    const uint32_t v = State(name);
    NpcPhrase(first + step * static_cast<int>(v < 3 ? v : 3), nullptr);
    if (v < 3)
        Set(name, v + 1);
}

void FadeToColorMap(int index, int ticks)
{
    // A missing colour table or an empty entry skips the fade, and the colours stay as they are.
    StringEntry* map = CurrentConversation.colorTable ? StrEntry_atIndex(CurrentConversation.colorTable, index)
                                                       : nullptr;
    if (map && map->data)
        XFormPLUT(GetColorMapData(reinterpret_cast<uint8_t*>(map->data), map->length), ticks);
}

void ShowPortraitFrame(uint16_t index)
{
    // The portrait is replaced just when the wanted frame is found, so a missing frame leaves the
    // present picture standing.
    if (CurrentConversation.portraitFrame)
        if (Frame* f = GetFrameAt(CurrentConversation.portraitFrame, index))
            CurrentConversation.portraitFrame = f;
}

// The two phrases are queued first, and the speech is then run in two calls with the change of
// picture between them.
void HandOverTheBeast(void)
{
    NpcPhrase(18, nullptr);
    NpcPhrase(19, nullptr);
    PlayNpcSpeech(1);
    // Frames 119 and 126 are the first and last of the row kNorkDeath, and belong to NORK's own
    // portrait. Without that portrait the scene is shown by a fade, plus an overridden frame when
    // ResolutionFactor is 2.
    if (g_commResourceFlags & COMM_ALT_PORTRAIT) {
        if (ResolutionFactor == 2) {
            ShowPortraitFrame(126);
            SetTalkingAnimation(false);
            EnableAmbientAnimations(false);
            SetAmbientAnimationFlags(kNorkDeath, 0);
        } else {
            ShowPortraitFrame(119);
            FadeToColorMap(1, 210);
        }
    } else {
        FadeToColorMap(1, 210);
        if (ResolutionFactor == 2) {
            PortraitOverride o{};
            o.count = 1;
            o.entries[0] = PortraitOverrideEntry{0, 1, -1, 2, 0x10};
            OverridePortraitFrame(&o);
        }
    }
    PlayNpcSpeech(0xFFFF);
    // With the beast gone from the ship, OfferNorkTopic no longer offers response 15.
    Set("GANZ_BEAST_ON_SHIP", 0);
    Set("NORK_IS_DEAD", 1);
}

// Hostile is set first, so just the branches for 40 and 17 need to set peace. It offers no further
// responses.
void GanzFarewell(uint16_t r)
{
    SetConversationSegue(SEGUE_HOSTILE);
    switch (r) {
    case 40:
        NpcPhrase(41, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    case 17:
        HandOverTheBeast();
        SetConversationSegue(SEGUE_PEACE);
        return;
    // Four responses share one answer; the counter moves on so that the next talk offers the next
    // wording, stopping at the last.
    case 50:
    case 51:
    case 52:
    case 53: {
        NpcPhrase(54, nullptr);
        const uint32_t v = State("GANZ_STACK_2");
        if (v < 3)
            Set("GANZ_STACK_2", v + 1);
        return;
    }
    case 61:
        NpcPhrase(62, nullptr);
        // Jumps to 4, the first step of the insult chain handled at the end of this function.
        Set("GANZ_STACK_1", 4);
        return;
    case 89:
    case 91:
    case 93:
    case 95: Progress("GANZ_STACK_3", 90, 2); return;
    case 97: Progress("GANZ_STACK_4", 98, 1); return;
    default: break;
    }
    // The running insult: one phrase of the chain for each step.
    const uint32_t v = State("GANZ_STACK_1");
    // The counter, not the response, selects the answer. At 6 the main talk offers 64 + 4 = 68 and
    // this speaks 65 + 4 = 69. The step after 13 gives 14, which closes the chain and opens the
    // responses from 89 on.
    if (v >= 4 && v <= 13)
        NpcPhrase(65 + 2 * static_cast<int>(v - 4), nullptr);
    Set("GANZ_STACK_1", v + 1);
}

void GanzMainTalk(uint16_t r)
{
    if (r == 55 || r == 57 || r == 59) {
        NpcPhrase(r + 1, nullptr);
        // Maps 55, 57 and 59 to 1, 2 and 3, the step that follows each of them.
        Set("GANZ_STACK_1", static_cast<uint32_t>((r - 53) / 2));
    } else if (r == 84) {
        const uint32_t info = State("GANZ_INFO");
        NpcPhrase(85 + static_cast<int>(info < 3 ? info : 3), nullptr);
        if (info < 3)
            Set("GANZ_INFO", info + 1);
        DisablePhrase(84);
    }
    // Read after the update above, so the next link is offered at once: answering 55 stores 1, and
    // 57 is offered.
    const uint32_t chain = State("GANZ_STACK_1");
    if (chain <= 2)
        Offer(55 + 2 * static_cast<int>(chain), GanzMainTalk);
    else if (chain == 3)
        Offer(61, GanzFarewell);
    else if (chain <= 13)
        Offer(64 + 2 * static_cast<int>(chain - 4), GanzFarewell);
    const uint32_t second = State("GANZ_STACK_2");
    Offer(50 + static_cast<int>(second < 3 ? second : 3), GanzFarewell);
    if (Enabled(84))
        Offer(84, GanzMainTalk);
    // The third set of insults waits until the whole chain has been used.
    if (chain > 13) {
        const uint32_t third = State("GANZ_STACK_3");
        Offer(89 + 2 * static_cast<int>(third < 3 ? third : 3), GanzFarewell);
    }
    Offer(97, GanzFarewell);
}

void GanzNorkTalk(uint16_t r);

// Offers at most one response for a topic, the one its counter has reached.
void OfferNorkTopic(int topic)
{
    switch (topic) {
    case 0:
        // Both conditions are needed: the beast aboard is no use here until NORK has told his
        // wish. This response then replaces the usual questions of the topic.
        if (State("KNOW_NORK_WANTS_MONSTER") && State("GANZ_BEAST_ON_SHIP")) {
            Offer(15, GanzNorkTalk);
        } else {
            const int offers[] = {7, 9, 11, 13};
            const uint32_t v = State("NORK_STACK_1");
            const int n = offers[v < 3 ? v : 3];
            if (Enabled(n))
                Offer(n, GanzNorkTalk);
        }
        break;
    case 1: {
        const int offers[] = {26, 28, 30};
        const uint32_t v = State("NORK_STACK_2");
        // At 3 this topic is exhausted and offers nothing, whereas the two other topics hold at
        // their last entry.
        if (v < 3)
            Offer(offers[v], GanzNorkTalk);
        break;
    }
    default: {
        const int offers[] = {32, 34, 36, 38};
        const uint32_t v = State("NORK_STACK_3");
        Offer(offers[v < 3 ? v : 3], GanzNorkTalk);
        break;
    }
    }
}

// Response 34 sets NORK_STACK_3 to 2 and the visits to 0, so the next greeting is phrase 5 and
// later ones are 6. The early returns skip the count and so keep the last greeting repeating.
void NorkGreeting(void)
{
    const uint32_t v = State("NORK_VISITS");
    if (State("NORK_STACK_3") < 2) {
        if (v <= 2) {
            NpcPhrase(1 + static_cast<int>(v), nullptr);
        } else if (v == 3) {
            NpcPhrase(4, nullptr);
            return;
        }
    } else if (v == 0) {
        NpcPhrase(5, nullptr);
    } else if (v == 1) {
        NpcPhrase(6, nullptr);
        return;
    }
    SetCounterState("NORK_VISITS", v + 1);
}

void GanzNorkTalk(uint16_t r)
{
    // The handing over is a closed branch: once 15 is chosen, the sole way on is through 17.
    if (r == 15 || r == 20 || r == 22 || r == 24) {
        if (r == 15) {
            NpcPhrase(16, nullptr);
        } else {
            NpcPhrase(r + 1, nullptr);
            DisablePhrase(r);
        }
        // The break offers just the first unasked question, so 20, 22 and 24 come one after
        // another.
        for (int n : {20, 22, 24})
            if (Enabled(n)) {
                Offer(n, GanzNorkTalk);
                break;
            }
        Offer(17, GanzFarewell);
        return;
    }
    // The topic just discussed is offered first and the other two follow; cases that leave it at 0
    // put the first topic on top.
    int topic = 0;
    switch (r) {
    case 0: NorkGreeting(); break;
    case 7:
    case 9:
        NpcPhrase(r + 1, nullptr);
        Set("NORK_STACK_1", static_cast<uint32_t>((r - 5) / 2));
        break;
    case 11:
        NpcPhrase(12, nullptr);
        // Stored before the topics are offered, so a player who already has the beast gets
        // response 15 straight away.
        Set("KNOW_NORK_WANTS_MONSTER", 1);
        Set("NORK_STACK_1", 3);
        DisablePhrase(11);
        break;
    case 13:
        NpcPhrase(14, nullptr);
        DisablePhrase(13);
        break;
    case 26:
    case 28:
        NpcPhrase(r + 1, nullptr);
        Set("NORK_STACK_2", static_cast<uint32_t>((r - 24) / 2));
        topic = 1;
        break;
    case 30:
        NpcPhrase(31, nullptr);
        Set("NORK_STACK_2", 3);
        break;
    case 32:
    case 36:
        NpcPhrase(r + 1, nullptr);
        Set("NORK_STACK_3", r == 32 ? 1 : 3);
        topic = 2;
        break;
    // 34 and 38 return without offering anything, so the talk breaks off in hostility.
    case 34:
        NpcPhrase(35, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        Set("NORK_STACK_3", 2);
        Set("NORK_VISITS", 0);
        return;
    case 38:
        NpcPhrase(39, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        return;
    default: break;
    }
    OfferNorkTopic(topic);
    for (int t = 0; t < 3; ++t)
        if (t != topic)
            OfferNorkTopic(t);
    Offer(40, GanzFarewell);
}

void GanzComm_intro(void)
{
    // Needs the flag that init sets at the colony in the extended game; otherwise the row stays
    // disabled.
    if (g_commResourceFlags & COMM_ALT_PORTRAIT)
        CurrentConversation.ambient[kNorkAnimation].flags &= static_cast<uint16_t>(~ANIM_DISABLED);
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(102, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    // Tested before the homeworld flag, so the colony wins if both are set.
    if (Flag(kNorkColony)) {
        GanzNorkTalk(0);
        return;
    }
    if (Flag(kHomeworld)) {
        GreetFourVisits("GANZ_HOME_VISITS", 42, 43, 44, 45);
        Set("KNOW_HOMEWORLD", State("KNOW_HOMEWORLD") | 0x100);
    } else {
        GreetFourVisits("GANZ_VISITS", 46, 47, 48, 49);
    }
    GanzMainTalk(0);
}

}  // namespace

// The subtitles stand in the right part of the portrait, beside the GANZ.
void SetGanzSubtitlePlacement(ConversationData* data)
{
    // At factor 0 with a ScreenWidth of 320 and t = 0, a is 241, the baseline x is 1 + 120 + 60 =
    // 181 and the width (241 - 16) / 2 = 112. With t = 1, a is 208, x is 153 and the width is
    // again 112.
    const int s = ResolutionFactor;
    const int t = WindowType == 1 ? 1 : 0;
    const int a = ScreenWidth - (64 << s) - 2 * ((16 * t) << s) - ((t + 13) << s) - 2 * (1 << s);
    data->textBaseline = Point{static_cast<int16_t>((1 << s) + (a >> 1) + (a >> 2) - ((4 * t) << s)), 0};
    data->textWidth = static_cast<uint16_t>(((16 * t) << s) + ((a - (16 << s)) >> 1));
}

ConversationData* GanzComm_init(void)
{
    g_ganz.intro = GanzComm_intro;
    g_ganz.post = GanzComm_post;
    g_ganz.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetGanzSubtitlePlacement(&g_ganz);
    const bool colony = Flag(kNorkColony);
    if (colony) {
        // The music changes at the colony in both forms of the game, the portrait in the extended
        // one alone. The intro and the handing over of the beast read the portrait flag later.
        g_commResourceFlags |= COMM_ALT_MUSIC;
        if (GlobData.sis.extended)
            g_commResourceFlags |= COMM_ALT_PORTRAIT;
    }
    SetConversationSegue(colony || CurrentActivity() == ACTIVITY_GAME_END ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_ganz;
}
