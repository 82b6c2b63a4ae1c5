// The XANDREL: most talks end in a battle. Their probe delivers a message;
// their colony and the VALDECOR platform guards attack at once; a player
// the talking pet has hypnotised meets them in a slow fade-in with a talk of
// its own; during the TEMU-RAK frenzy they are too busy to talk long.
#include "core/startup/startup_globals.h"
#include "game/comm/comm_counters.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace {

using commscript::Offer;
using commscript::Set;
using commscript::State;
using commscript::UninitScript;

// These are positions in the ambient list of g_xandrel, counted from 0, and must follow any change
// in the order of its entries.
constexpr int kExtendedAnimation = 7;
constexpr int kExtendedStill = 8;

void XandrelComm_intro(void);
// Hypnosis lasts for one conversation. Init and the intro both read the property, so it can be
// cleared only here, after the talk.
void XandrelComm_post(void) { setGameState("PLAYER_HYPNOTIZED", 0); }

constexpr PortraitAnimation Anim(uint16_t first, uint16_t last, uint16_t flags, uint16_t frameTime, uint16_t restart,
                                 uint16_t restartRandom)
{
    // The list gives first and last frames, both included, while the record wants a count: 7 to 12
    // makes 6, and 49 to 49 makes 1.
    return PortraitAnimation{first, static_cast<uint8_t>(last - first + 1), flags, frameTime, 0,
                             restart, restartRandom, 0};
}

ConversationData g_xandrel = {
    CONV_XANDREL, nullptr, nullptr, nullptr,
    "comm.xandrel.graphics", "comm.xandrel.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.xandrel.colortable", "comm.xandrel.music", nullptr, "comm.xandrel.alt.colortable",
    "comm.xandrel.probe.music",
    "comm.xandrel.dialogue",
    9,
    {
        Anim(7, 12, ANIM_CIRCULAR, 84, 84, 0),
        Anim(13, 15, ANIM_YOYO, 42, 840, 2520),
        Anim(16, 18, ANIM_YOYO, 42, 840, 2520),
        Anim(19, 21, ANIM_YOYO, 42, 840, 2520),
        Anim(22, 28, ANIM_CIRCULAR, 56, 840, 2520),
        Anim(29, 35, ANIM_CIRCULAR, 56, 840, 2520),
        Anim(36, 43, ANIM_CIRCULAR, 56, 840, 2520),
        // Seen only in the extended game.
        Anim(44, 48, ANIM_CIRCULAR | ANIM_DISABLED, 42, 2520, 4200),
        Anim(49, 49, ANIM_CIRCULAR | ANIM_DISABLED, 0, 0, 0),
    },
    {1, 2, 0, 28, 0, 0, 0, 0},
    {2, 5, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool Enabled(int r) { return IsPhraseEnabled(r); }

// A meeting with the battle group whose file offset the property holds.
bool WithGroup(const char* property)
{
    const uint32_t offset = State(property);
    // A reference of 0 is ruled out first; otherwise an unset property would match when no group
    // is being met.
    return CurrentActivity() == ACTIVITY_SOLAR_SYSTEM && GlobData.battleGroupRef != 0 &&
           GlobData.battleGroupRef == offset;
}

void XandrelFarewell(uint16_t r)
{
    // Hostile is the starting point for every farewell; the cases that end in another way replace
    // it after their phrase.
    SetConversationSegue(SEGUE_HOSTILE);
    switch (r) {
    case 14:
    case 15:
        NpcPhrase(16, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        // Any farewell from the first hypnosis talk sets this, and XandrelHypnoTalk then uses its
        // shorter second version next time.
        Set("XANDREL_HYPNO_VISITS", 1);
        break;
    case 23:
    case 24:
        NpcPhrase(25, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        Set("XANDREL_HYPNO_VISITS", 1);
        break;
    case 30:
        NpcPhrase(31, nullptr);
        Set("XANDREL_HYPNO_VISITS", 1);
        break;
    case 37: NpcPhrase(38, nullptr); break;
    case 56: NpcPhrase(57, nullptr); break;
    case 60: NpcPhrase(61, nullptr); break;
    case 66: NpcPhrase(67, nullptr); break;
    case 48:
        NpcPhrase(49, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        break;
    case 62:
        NpcPhrase(63, nullptr);
        // The only farewell that ends in defeat. Response 62 is offered after 58, next to 60,
        // which leads to battle instead.
        SetConversationSegue(SEGUE_DEFEAT);
        break;
    case 68:
    case 70:
    case 72:
    case 74: {
        const uint32_t info = State("XANDREL_INFO");
        // The stored step selects the answer: 0 gives 69, 1 gives 71, 2 gives 73, and from 3 on 75
        // is repeated. XandrelMainTalk offers the question by the same step, so the two stay in
        // pair.
        NpcPhrase(69 + 2 * static_cast<int>(info < 3 ? info : 3), nullptr);
        if (info < 3)
            Set("XANDREL_INFO", info + 1);
        break;
    }
    default: break;
    }
}

void XandrelMainTalk(uint16_t r)
{
    // This question replaces the whole menu: only the two farewells remain, with no way back to
    // the other topics.
    if (r == 58) {
        NpcPhrase(59, nullptr);
        Offer(60, XandrelFarewell);
        Offer(62, XandrelFarewell);
        return;
    }
    if (r == 64) {
        NpcPhrase(65, nullptr);
        // The story is on offer only while the value is 1, so 2 takes it off the menu built just
        // below.
        Set("KNOW_XANDREL_STORY", 2);
    }
    Offer(56, XandrelFarewell);
    if (State("KNOW_XANDREL_STORY") == 1)
        Offer(64, XandrelMainTalk);
    const int info[] = {68, 70, 72, 74};
    const uint32_t i = State("XANDREL_INFO");
    Offer(info[i < 3 ? i : 3], XandrelFarewell);
    Offer(58, XandrelMainTalk);
    Offer(66, XandrelFarewell);
}

void XandrelFrenzyTalk(uint16_t r)
{
    if (r == 42 || r == 44 || r == 46) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    for (int n : {42, 44, 46})
        if (Enabled(n))
            Offer(n, XandrelFrenzyTalk);
    // The way out is offered each time, also when the three questions are used up, and it ends in
    // peace.
    Offer(48, XandrelFarewell);
}

void XandrelPetTalk(uint16_t r);

void XandrelHypnoTalk(uint16_t r)
{
    // The property is changed only by XandrelFarewell, after which nothing is offered, so a
    // conversation never switches between the two versions halfway.
    if (State("XANDREL_HYPNO_VISITS")) {
        if (r == 0) {
            NpcPhrase(32, nullptr);
        } else if (r == 33 || r == 35) {
            NpcPhrase(r + 1, nullptr);
            DisablePhrase(r);
        }
        for (int n : {33, 35})
            if (Enabled(n))
                Offer(n, XandrelHypnoTalk);
        // In this later version the pet is a topic only if it has not been mentioned yet;
        // XandrelPetTalk records that.
        if (State("MENTIONED_PET_COMPULSION") == 0)
            Offer(10, XandrelPetTalk);
        Offer(37, XandrelFarewell);
        return;
    }
    if (r == 0) {
        NpcPhrase(3, nullptr);
    } else if (r == 4 || r == 6 || r == 8) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    for (int n : {4, 6, 8})
        if (Enabled(n))
            Offer(n, XandrelHypnoTalk);
    // Taking this leaves the menu for good, since none of the pet talks leads back here.
    Offer(10, XandrelPetTalk);
    Offer(30, XandrelFarewell);
}

void XandrelPetTalkA(uint16_t r)
{
    // Entered with 12, this branch leads only to itself or to a farewell. Both 14 and 15 get the
    // same reply and end in peace.
    if (r == 12) {
        NpcPhrase(13, nullptr);
    } else if (r == 17) {
        NpcPhrase(18, nullptr);
        DisablePhrase(17);
    }
    Offer(14, XandrelFarewell);
    Offer(15, XandrelFarewell);
    if (Enabled(17))
        Offer(17, XandrelPetTalkA);
}

void XandrelPetTalkB(uint16_t r)
{
    if (r == 19) {
        NpcPhrase(20, nullptr);
    } else if (r == 26) {
        NpcPhrase(27, nullptr);
        DisablePhrase(26);
    }
    // The counterpart of XandrelPetTalkA: 23 and 24 share one peaceful reply, and 26 may be asked
    // once before leaving.
    Offer(23, XandrelFarewell);
    Offer(24, XandrelFarewell);
    if (Enabled(26))
        Offer(26, XandrelPetTalkB);
}

void XandrelPetTalk(uint16_t r)
{
    if (r == 10) {
        NpcPhrase(11, nullptr);
        Set("MENTIONED_PET_COMPULSION", 1);
    } else if (r == 21 || r == 28) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    // The player must settle on one of two branches here. Questions 21 and 28 return to this menu,
    // but 12 and 19 do not, and there is no direct farewell.
    Offer(12, XandrelPetTalkA);
    Offer(19, XandrelPetTalkB);
    for (int n : {21, 28})
        if (Enabled(n))
            Offer(n, XandrelPetTalk);
}

void XandrelComm_intro(void)
{
    if (GlobData.sis.extended) {
        // Clearing just this bit lets the entry run in the extended game and keeps its circular
        // mode.
        CurrentConversation.ambient[kExtendedAnimation].flags &= static_cast<uint16_t>(~ANIM_DISABLED);
        CurrentConversation.ambient[kExtendedStill].flags &= static_cast<uint16_t>(~ANIM_CIRCULAR);
    }
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(76, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    if (WithGroup("XANDREL_PROBE_GRPOFFS")) {
        NpcPhrase(50, nullptr);
        // No segue is set for the probe, because XandrelComm_init has already chosen peace for it.
        Set("PROBE_MESSAGE_DELIVERED", 1);
        return;
    }
    // Tested ahead of the pet warning and the other two groups, so a hypnotised player gets this
    // talk even when one of those would apply.
    if (State("PLAYER_HYPNOTIZED")) {
        SetCommIntroMode(3, 4200);
        XandrelHypnoTalk(0);
        return;
    }
    if (State("XANDREL_SENSES_EVIL") == 0 && State("TALKING_PET_ON_SHIP")) {
        // The talk goes on after this line, so the warning is heard once, in front of an attack or
        // a greeting.
        NpcPhrase(2, nullptr);
        Set("XANDREL_SENSES_EVIL", 1);
    }
    if (WithGroup("COLONY_GRPOFFS")) {
        NpcPhrase(39, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        return;
    }
    if (WithGroup("VALDECOR_GRPOFFS")) {
        NpcPhrase(1, nullptr);
        Set("AWARE_OF_VALDECOR", 1);
        SetConversationSegue(SEGUE_HOSTILE);
        return;
    }
    const uint32_t v = State("XANDREL_VISITS");
    if (!State("TEMU_RAK_FRENZY")) {
        // Visits 0 to 4 speak phrases 51 to 55. The counter rests at 4, but the frenzy branch
        // shares it and can take it higher; then no greeting is spoken and the count goes on.
        if (v <= 4)
            NpcPhrase(51 + static_cast<int>(v), nullptr);
        SetCounterState("XANDREL_VISITS", v == 4 ? 4 : v + 1);
        XandrelMainTalk(0);
        return;
    }
    // The first meeting in the frenzy has a menu. At 1 they speak 41 and part in peace, leaving
    // the counter as it is; above that nothing is said and only the count rises.
    if (v == 0) {
        NpcPhrase(40, nullptr);
        SetCounterState("XANDREL_VISITS", 1);
        XandrelFrenzyTalk(0);
    } else if (v == 1) {
        NpcPhrase(41, nullptr);
        SetConversationSegue(SEGUE_PEACE);
    } else {
        SetCounterState("XANDREL_VISITS", v + 1);
    }
}

}  // namespace

ConversationData* XandrelComm_init(void)
{
    g_xandrel.intro = XandrelComm_intro;
    g_xandrel.post = XandrelComm_post;
    g_xandrel.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_xandrel);
    const bool probe = WithGroup("XANDREL_PROBE_GRPOFFS");
    if (probe)
        g_commResourceFlags |= COMM_ALT_MUSIC;
    if (GlobData.sis.extended)
        g_commResourceFlags |= COMM_ALT_COLORTABLE;
    // The probe and the hypnosis talk rely on this peaceful start, as their openings set no segue
    // themselves; a farewell chosen later can still replace it.
    const bool peace = State("PLAYER_HYPNOTIZED") || CurrentActivity() == ACTIVITY_GAME_END || probe;
    SetConversationSegue(peace ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_xandrel;
}
