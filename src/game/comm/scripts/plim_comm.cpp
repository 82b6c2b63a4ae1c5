// The PLIM: neutral, angry after a fight, enemies for good or allied. They
// talk about the Tessarine, offer an alliance, and guard the Mevvik world.
// The very first line they ever say is subtitled in their computer font.
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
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
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"

namespace {

using commscript::Flag;
using commscript::State;

constexpr uint16_t kPlimRace = 3;
constexpr uint32_t kHomeWorld = 0x80;
constexpr uint32_t kMevvikWorld = 0x40;

// The intro greets by manner and place, then calls one of the talk functions with 0, meaning no
// response yet. Each talk function answers the response it is given, updates state and phrase
// switches, and builds the next menu from them. Responses that end the talk go to PlimFarewell,
// which sets the segue. Afterwards PlimComm_post turns a hostile segue into a lasting change of
// PLIM_MANNER, so that segue has to be right by then.
void PlimComm_intro(void);
void PlimComm_post(void);
int PlimComm_uninit(void);

// Takes the last frame inclusively and stores a count: frames 4 to 9 become first 4, count 6. The
// count is a uint8_t, so one animation can't span more than 255 frames.
constexpr PortraitAnimation Anim(uint16_t first, uint16_t last, uint16_t flags, uint16_t frameTime, uint16_t frameRandom,
                                 uint16_t restart, uint16_t restartRandom, uint32_t mask)
{
    return PortraitAnimation{first, static_cast<uint8_t>(last - first + 1), flags, frameTime, frameRandom,
                             restart, restartRandom, mask};
}

// Mask bits are animation indexes and come in matching pairs: 4 with 7, 5 with 6, 10 with 12.
// Moving an entry means changing its partner's mask too.
ConversationData g_plim = {
    CONV_PLIM, nullptr, nullptr, nullptr,
    "comm.plim.graphics", "comm.plim.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.plim.colortable", "comm.plim.music", nullptr, nullptr, nullptr,
    "comm.plim.dialogue",
    13,
    {
        Anim(4, 9, ANIM_CIRCULAR, 84, 0, 840, 2520, 0), Anim(10, 14, ANIM_CIRCULAR, 84, 0, 840, 2520, 0),
        Anim(15, 16, ANIM_RANDOM, 84, 84, 840, 2520, 0), Anim(17, 19, ANIM_YOYO, 84, 84, 840, 2520, 0),
        Anim(20, 21, ANIM_YOYO, 84, 0, 84, 2520, 0x80), Anim(22, 29, ANIM_CIRCULAR, 84, 0, 84, 2520, 0x40),
        Anim(30, 32, ANIM_CIRCULAR, 84, 0, 84, 2520, 0x20), Anim(33, 35, ANIM_YOYO, 84, 0, 84, 2520, 0x10),
        Anim(36, 60, ANIM_CIRCULAR, 14, 56, 840, 2520, 0), Anim(61, 75, ANIM_CIRCULAR, 14, 56, 840, 2520, 0),
        Anim(76, 92, ANIM_CIRCULAR, 14, 56, 840, 2520, 0x1000), Anim(93, 117, ANIM_CIRCULAR, 14, 56, 840, 2520, 0),
        Anim(118, 128, ANIM_CIRCULAR, 14, 56, 840, 2520, 0x400),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 3, 0, 56, 56, 70, 315, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Owned here: loaded on demand by ShowAngryPortrait and deleted in PlimComm_uninit.
Drawable* g_angryPortrait = nullptr;

// The alliance is stored apart from PLIM_MANNER, so callers test both before treating the PLIM as
// allies.
bool Allied(void) { return RaceAllianceState(kPlimRace) == 1; }

// ORs its bit in because KNOW_HOMEWORLD is shared with other species, whose bits must survive.
void RevealHome(void) { setGameState("KNOW_HOMEWORLD", static_cast<int>(State("KNOW_HOMEWORLD") | 0x2)); }

void PlimNeutralTalk(uint16_t r);
void PlimAllianceOffer(uint16_t r);
void PlimAllyTalk(uint16_t r);
void PlimAngryTalk(uint16_t r);
void PlimMevvikTalk(uint16_t r);
void PlimFarewell(uint16_t r);

// At resolution factor 2 the angry look is a separate picture; at other factors it is the second
// entry of the color table. If the picture or the entry can't be had, the current frame or table
// stays in place.
void ShowAngryPortrait(void)
{
    ConversationData& c = CurrentConversation;
    if (ResolutionFactor == 2) {
        c.portraitKey = "comm.plim.angry.graphics";
        if (!g_angryPortrait)
            g_angryPortrait = static_cast<Drawable*>(LoadGfxResource(c.portraitKey));
        if (g_angryPortrait)
            c.portraitFrame = GetFirstFrame(g_angryPortrait);
    } else if (c.colorTable) {
        if (StringEntry* next = StrEntry_atIndex(c.colorTable, 1))
            c.colorTable = next;
    }
}

// Changes the look in the middle of a talk, while ShowAngryPortrait sets it before the greeting.
// It touches no game state; PlimFarewell stores the new manner itself.
void TurnHostileForGood(void)
{
    if (ResolutionFactor == 2) {
        PortraitOverride o{};
        o.count = 1;
        o.entries[0] = PortraitOverrideEntry{0, 1, -1, 3, 0};
        OverridePortraitFrame(&o);
    }
    // Each link may be missing: with no table, no second entry or no data, the palette is left
    // alone.
    if (StringEntry* map = CurrentConversation.colorTable ? StrEntry_atIndex(CurrentConversation.colorTable, 1) : nullptr)
        if (map->data)
            XFormPLUT(GetColorMapData(reinterpret_cast<uint8_t*>(map->data), map->length), 420);
}

void PlimFarewell(uint16_t r)
{
    // Peace is the default for every farewell, and the cases below override it. It also replaces
    // the hostile segue that init may have set, which PlimComm_post would otherwise turn into
    // manner 1.
    SetConversationSegue(SEGUE_PEACE);
    switch (r) {
    case 26:
    case 34:
        TurnHostileForGood();
        NpcPhrase(r == 26 ? 27 : 35, nullptr);
        // Starts the count again so that the next meeting, which branches on manner 2, opens with
        // its first greeting, 112.
        setGameState("PLIM_VISITS", 0);
        setGameState("PLIM_MANNER", 2);
        SetConversationSegue(SEGUE_HOSTILE);
        // 34 is the allies' version of 26, so here the alliance and the escort ships have to go as
        // well.
        if (r == 34) {
            SetRaceAllied(kPlimRace, false);
            RemoveAllEscortsOfRace(kPlimRace);
        }
        break;
    case 46:
        NpcPhrase(47, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 54:
    case 71:
        NpcPhrase(r == 54 ? 55 : 72, nullptr);
        // These counters mean different things in different moods: PLIM_PERSONAL_INFO counts
        // insults while angry and visits to a topic once allied. Clearing them lets the ally talk
        // start from its first lines.
        setGameState("PLIM_TESSA_STATE", 0);
        setGameState("PLIM_GENERAL_INFO", 0);
        setGameState("PLIM_PERSONAL_INFO", 0);
        setGameState("PLIM_MANNER", 3);
        SetRaceAllied(kPlimRace, true);
        break;
    case 62: NpcPhrase(63, nullptr); break;
    case 85: NpcPhrase(86, nullptr); break;
    case 91:
        NpcPhrase(92, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 100:
        NpcPhrase(101, nullptr);
        setGameState("MEVVIK_UNPROTECTED", 1);
        break;
    case 107: NpcPhrase(State("PLIM_MANNER") == 1 ? 111 : 110, nullptr); break;
    case 108: NpcPhrase(109, nullptr); break;
    default:
        // One insult per talk. The count picks the reply before it is raised: 0 gives 81, 1 gives
        // 82, 2 gives 83, and from 3 on it is 84. From a count of 2, the third insult, the talk
        // ends in a fight.
        if (r >= 73 && r <= 80) {
            const uint32_t insults = State("PLIM_PERSONAL_INFO");
            NpcPhrase(81 + static_cast<int>(insults < 3 ? insults : 3), nullptr);
            if (insults >= 2)
                SetConversationSegue(SEGUE_HOSTILE);
            SetCounterState("PLIM_PERSONAL_INFO", insults < 7 ? insults + 1 : 7);
        }
        break;
    }
}

// Gives the response a topic slot offers now, or 0 when it has nothing left. Slot 0 is the
// Tessarine, slot 1 the alliance; slot 2 offers 44 first and then 46, which ends in a fight, so it
// is never empty.
uint16_t NeutralSlot(int slot)
{
    switch (slot) {
    case 0: {
        const uint32_t tessa = State("PLIM_TESSA_STATE");
        if (tessa == 0)
            return 2;
        if (tessa == 1)
            return 4;
        return IsPhraseEnabled(24) ? 24 : 0;
    }
    case 1:
        // After a refusal the slot moves from 48 and 50 to 52. Refusing also disables 52, so the
        // slot empties at once instead of repeating the offer straight away.
        if (!State("REFUSED_PLIM_ALLIANCE"))
            return State("PLIM_STACK0") == 0 ? 48 : 50;
        return IsPhraseEnabled(52) ? 52 : 0;
    default: return IsPhraseEnabled(44) ? 44 : 46;
    }
}

void PlimNeutralTalk(uint16_t r)
{
    // The slot whose topic was just touched is listed first, so a follow-up question stands at the
    // top.
    int first = 0;
    switch (r) {
    case 2:
        NpcPhrase(3, nullptr);
        setGameState("PLIM_TESSA_STATE", 1);
        break;
    case 4:
        NpcPhrase(5, nullptr);
        setGameState("PLIM_TESSA_STATE", 2);
        break;
    case 28: NpcPhrase(29, nullptr); break;
    case 48:
        NpcPhrase(49, nullptr);
        setGameState("PLIM_STACK0", 1);
        first = 1;
        break;
    case 50:
    // The offer builds its own menu, so returning here keeps the neutral topics out of it.
    case 52: PlimAllianceOffer(r); return;
    case 44:
        NpcPhrase(45, nullptr);
        DisablePhrase(44);
        first = 2;
        break;
    case 46: PlimFarewell(46); return;
    case 56:
    case 58:
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(52);
        setGameState("REFUSED_PLIM_ALLIANCE", 1);
        break;
    case 24:
        NpcPhrase(25, nullptr);
        DisablePhrase(24);
        // 24 leads to a choice instead of the usual menu: 26 makes them enemies for good, while 28
        // backs out and returns to the topics.
        AddPlayerResponse(26, PlimFarewell, nullptr);
        AddPlayerResponse(28, PlimNeutralTalk, nullptr);
        return;
    default: break;
    }
    // After 48, for example, first is 1: the menu shows 50, then the responses of slots 0 and 2,
    // then 62.
    if (const uint16_t q = NeutralSlot(first))
        AddPlayerResponse(q, PlimNeutralTalk, nullptr);
    for (int slot = 0; slot < 3; ++slot)
        if (slot != first)
            if (const uint16_t q = NeutralSlot(slot))
                AddPlayerResponse(q, PlimNeutralTalk, nullptr);
    AddPlayerResponse(62, PlimFarewell, nullptr);
}

// Reached with 50, with 52 after an earlier refusal, or with its own question 60. Refusals 56 and
// 58 go back to the neutral talk, which records them; 54 goes to PlimFarewell, which forms the
// alliance.
void PlimAllianceOffer(uint16_t r)
{
    if (r == 50) {
        NpcPhrase(51, nullptr);
    } else if (r == 52) {
        NpcPhrase(53, nullptr);
    } else if (r == 60) {
        NpcPhrase(61, nullptr);
        setGameState("PLIM_STACK1", 1);
    }
    AddPlayerResponse(56, PlimNeutralTalk, nullptr);
    AddPlayerResponse(58, PlimNeutralTalk, nullptr);
    // Read after the reply above, so 60 drops out of the very menu that follows its answer.
    if (State("PLIM_STACK1") == 0)
        AddPlayerResponse(60, PlimAllianceOffer, nullptr);
    AddPlayerResponse(54, PlimFarewell, nullptr);
}

void PlimAllyTalk(uint16_t r)
{
    if (r == 14) {
        GreetFourVisitsCapped("PLIM_GENERAL_INFO", 15, 16, 17, 18);
        DisablePhrase(14);
    } else if (r == 19) {
        GreetFourVisitsCapped("PLIM_PERSONAL_INFO", 20, 21, 22, 23);
        DisablePhrase(19);
    } else if (r == 30) {
        NpcPhrase(31, nullptr);
        setGameState("PLIM_TESSA_STATE", 1);
    } else if (r == 32) {
        NpcPhrase(33, nullptr);
        setGameState("PLIM_TESSA_STATE", 2);
    }
    // Read after the update above, so each answer brings up the next step: 30, then 32, then 34.
    // The last one ends the alliance for good.
    switch (State("PLIM_TESSA_STATE")) {
    case 0: AddPlayerResponse(30, PlimAllyTalk, nullptr); break;
    case 1: AddPlayerResponse(32, PlimAllyTalk, nullptr); break;
    default: AddPlayerResponse(34, PlimFarewell, nullptr); break;
    }
    if (IsPhraseEnabled(14))
        AddPlayerResponse(14, PlimAllyTalk, nullptr);
    if (IsPhraseEnabled(19))
        AddPlayerResponse(19, PlimAllyTalk, nullptr);
    AddPlayerResponse(108, PlimFarewell, nullptr);
}

void PlimAngryTalk(uint16_t r)
{
    if (r == 68) {
        GreetFirstAndLater("PLIM_GENERAL_INFO", 69, 70);
        DisablePhrase(68);
    }
    if (IsPhraseEnabled(68))
        AddPlayerResponse(68, PlimAngryTalk, nullptr);
    AddPlayerResponse(71, PlimFarewell, nullptr);
    // The insult count also picks the wording, 73 to 80. The limit of 7 keeps it inside the range
    // PlimFarewell recognises as insults.
    const uint32_t insults = State("PLIM_PERSONAL_INFO");
    if (insults <= 7)
        AddPlayerResponse(static_cast<uint16_t>(73 + insults), PlimFarewell, nullptr);
    AddPlayerResponse(85, PlimFarewell, nullptr);
}

// The same responses get different answers by manner. When angry, 91 goes to PlimFarewell and
// starts a fight; otherwise it is answered here with 93 and the talk goes on.
void PlimMevvikTalk(uint16_t r)
{
    const uint32_t m = State("PLIM_MANNER");
    switch (r) {
    case 91: NpcPhrase(93, nullptr); break;
    case 94: NpcPhrase(m == 1 ? 95 : 96, nullptr); break;
    case 97:
        if (m == 1) {
            NpcPhrase(99, nullptr);
            RevealHome();
        } else {
            NpcPhrase(98, nullptr);
        }
        break;
    case 100: NpcPhrase(102, nullptr); break;
    case 103:
        NpcPhrase(104, nullptr);
        RevealHome();
        break;
    case 105: NpcPhrase(106, nullptr); break;
    default: break;
    }
    // 0 is the opening call from the intro and not a phrase, so there is nothing to switch off.
    if (r != 0)
        DisablePhrase(r);
    // One of the three is offered at a time, in this order: 103 appears once 100 has been used,
    // then 105. For allies at manner 3, 100 is a farewell that sets MEVVIK_UNPROTECTED; for others
    // it gets a plain answer.
    for (uint16_t q : {100, 103, 105})
        if (IsPhraseEnabled(q)) {
            const bool farewell = q == 100 && m == 3 && Allied();
            AddPlayerResponse(q, farewell ? PlimFarewell : PlimMevvikTalk, nullptr);
            break;
        }
    if (IsPhraseEnabled(91))
        AddPlayerResponse(91, m == 1 ? PlimFarewell : PlimMevvikTalk, nullptr);
    if (IsPhraseEnabled(94))
        AddPlayerResponse(94, PlimMevvikTalk, nullptr);
    if (IsPhraseEnabled(97))
        AddPlayerResponse(97, PlimMevvikTalk, nullptr);
    AddPlayerResponse(107, PlimFarewell, nullptr);
}

void PlimComm_intro(void)
{
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(114, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    // Read once at the top, because the flag is stored only after the greeting and menu are done.
    const bool firstMeeting = State("MET_PLIM_BEFORE") == 0;
    if (firstMeeting)
        NpcPhrase(1, nullptr);
    const uint32_t manner = State("PLIM_MANNER");
    const bool home = Flag(kHomeWorld);
    // Tested before place and alliance, so enemies for good get a greeting and a fight everywhere,
    // with no responses to choose from.
    if (manner == 2) {
        ShowAngryPortrait();
        GreetFirstAndLater("PLIM_VISITS", 112, 113);
        SetConversationSegue(SEGUE_HOSTILE);
    } else if (Flag(kMevvikWorld)) {
        const uint32_t v = State("MEVVIK_VISITS");
        if (v <= 1) {
            NpcPhrase((manner == 1 ? 87 : 89) + static_cast<int>(v), nullptr);
            SetCounterState("MEVVIK_VISITS", 1);
        } else {
            SetCounterState("MEVVIK_VISITS", v + 1);
        }
        PlimMevvikTalk(0);
    } else if (manner == 3 && Allied()) {
        // Home and elsewhere keep separate counters and separate greeting blocks, 6 to 9 and 10 to
        // 13, so a visit to one does not use up lines of the other.
        GreetFourVisitsCapped(home ? "PLIM_HOME_VISITS" : "PLIM_VISITS", home ? 6 : 10, home ? 7 : 11, home ? 8 : 12,
                              home ? 9 : 13);
        PlimAllyTalk(0);
    } else if (manner == 1) {
        GreetFirstAndLater(home ? "PLIM_HOME_VISITS" : "PLIM_VISITS", home ? 66 : 64, home ? 67 : 65);
        PlimAngryTalk(0);
    } else {
        // Covers manner 0 and also manner 3 without a standing alliance, which is treated as
        // neutral.
        GreetFourVisitsCapped(home ? "PLIM_HOME_VISITS" : "PLIM_VISITS", home ? 36 : 40, home ? 37 : 41, home ? 38 : 42,
                              home ? 39 : 43);
        PlimNeutralTalk(0);
    }
    if (firstMeeting) {
        setGameState("MET_PLIM_BEFORE", 1);
        SetAltFontPhraseRange(0, 1);
    }
}

// Manner 2 is final and left alone. Visit counts are cleared only when the PLIM have just become
// angry: a neutral talk ended with 46 stores manner 1 and zero visits, so the next meeting away
// from home opens with 64. If they were angry already, the counts carry on.
void PlimComm_post(void)
{
    const uint32_t manner = State("PLIM_MANNER");
    if (GetConversationSegue() == SEGUE_HOSTILE && manner != 2) {
        setGameState("PLIM_MANNER", 1);
        if (manner == 0 || manner == 3) {
            setGameState("PLIM_VISITS", 0);
            setGameState("PLIM_HOME_VISITS", 0);
            setGameState("MEVVIK_VISITS", 0);
        }
    }
}

int PlimComm_uninit(void)
{
    if (g_angryPortrait)
        DeleteDrawable(g_angryPortrait);
    // Cleared so that the next conversation loads the picture again instead of using a deleted
    // one.
    g_angryPortrait = nullptr;
    luaVrn_comm_uninit();
    return 0;
}

}  // namespace

ConversationData* PlimComm_init(void)
{
    g_plim.intro = PlimComm_intro;
    g_plim.post = PlimComm_post;
    g_plim.uninit = PlimComm_uninit;
    // Puts back the normal portrait, in case the angry one was chosen in an earlier conversation.
    g_plim.portraitKey = "comm.plim.graphics";
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_plim);
    // Outside peace the default is hostile, so a talk that doesn't pass through PlimFarewell ends
    // in a fight.
    const bool peace = State("PLIM_MANNER") == 3 || CurrentActivity() == ACTIVITY_GAME_END;
    SetConversationSegue(peace ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_plim;
}
