// The ZIBBIT: while the talking pet controls them they are mindless zombies
// that attack; once the pet has been taken along they are friendly, and at
// their homeworld they pay the player with biological data. Most closing
// responses lead to a battle.
#include "core/startup/startup_globals.h"
#include "game/comm/comm_counters.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_session.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace {

using commscript::Offer;
using commscript::State;
using commscript::UninitScript;

constexpr uint16_t kZibbitRace = 17;
constexpr uint32_t kHomeworld = 0x80;

void ZibbitComm_intro(void);
// Installed as the post hook by ZibbitComm_init. It records a meeting while ZIBBIT_ZOMBIE_BLOBBIES
// is clear; ZibbitZombieTalk and ZibbitHomeTalk later read MET_NORMAL_ZIBBIT to choose which
// responses to offer.
void ZibbitComm_post(void)
{
    if (!getGameState("ZIBBIT_ZOMBIE_BLOBBIES"))
        setGameState("MET_NORMAL_ZIBBIT", 1);
}

// Takes an inclusive frame range and stores a start and a count: Anim(5, 7, ...) begins at frame 5
// with a count of 3. The count is cast to eight bits, so a range may hold at most 255 frames.
constexpr PortraitAnimation Anim(uint16_t first, uint16_t last, uint16_t flags, uint16_t frameTime, uint16_t restart,
                                 uint16_t restartRandom, uint32_t mask)
{
    return PortraitAnimation{first, static_cast<uint8_t>(last - first + 1), flags, frameTime, 0,
                             restart, restartRandom, mask};
}

// The 16 before the animation list must match the number of Anim entries. The intro, post and
// uninit hooks are filled in by ZibbitComm_init, so the table is not ready for use before that
// call.
ConversationData g_zibbit = {
    CONV_ZIBBIT, nullptr, nullptr, nullptr,
    "comm.zibbit.graphics", "comm.zibbit.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.zibbit.colortable", "comm.zibbit.music", nullptr, nullptr, nullptr,
    "comm.zibbit.dialogue",
    16,
    {
        Anim(5, 7, ANIM_YOYO, 42, 840, 2520, 0x20),
        Anim(8, 10, ANIM_YOYO, 42, 840, 2520, 0x40),
        Anim(11, 12, ANIM_YOYO, 42, 840, 2520, 0x80),
        Anim(13, 14, ANIM_YOYO, 42, 840, 2520, 0x100),
        Anim(15, 16, ANIM_YOYO, 42, 840, 2520, 0x200),
        Anim(17, 19, ANIM_CIRCULAR, 98, 2520, 2520, 0x1),
        Anim(20, 22, ANIM_CIRCULAR, 98, 2520, 2520, 0x2),
        Anim(23, 24, ANIM_CIRCULAR, 98, 2520, 2520, 0x4),
        Anim(25, 26, ANIM_CIRCULAR, 98, 2520, 2520, 0x8),
        Anim(27, 28, ANIM_CIRCULAR, 98, 2520, 2520, 0x10),
        Anim(29, 31, ANIM_YOYO, 84, 840, 2520, 0),
        Anim(32, 34, ANIM_YOYO, 84, 840, 2520, 0),
        Anim(35, 39, ANIM_YOYO, 84, 840, 2520, 0),
        Anim(40, 45, ANIM_YOYO, 84, 84, 0, 0),
        Anim(46, 47, ANIM_CIRCULAR, 168, 840, 2520, 0x8000),
        Anim(48, 49, ANIM_CIRCULAR, 168, 840, 2520, 0x4000),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 4, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool AtHome(void) { return (State("GLOBAL_FLAGS_AND_DATA") & kHomeworld) != 0; }
// Reads the present value and ORs the bit in, so bits set earlier in KNOW_HOMEWORLD survive.
void AddKnowHomeworld(uint32_t bit) { setGameState("KNOW_HOMEWORLD", static_cast<int>(State("KNOW_HOMEWORLD") | bit)); }

bool Enabled(int r) { return IsPhraseEnabled(r); }

// Handles the responses that close the talk: it speaks the reply and offers nothing further. The
// reply is the phrase numbered one above the response.
void ZibbitFarewell(uint16_t r)
{
    // Hostile is set first as the default, and the two peaceful endings, 66 and 84, overwrite it
    // below. A new closing response therefore leads to battle unless its case sets peace.
    SetConversationSegue(SEGUE_HOSTILE);
    switch (r) {
    case 42:
        NpcPhrase(43, nullptr);
        PlayNpcSpeech(0xFFFF);
        // More ships join on the lower settings: difficulty 0 or 1 gives four, 2 and above gives
        // two. This ending stays hostile, and the flag set next makes later greetings take the
        // ZIBBIT_HOSTILE branch of the intro.
        AddEscortShips(kZibbitRace, GlobData.sis.difficulty < 2 ? 4 : 2);
        setGameState("ZIBBIT_HOSTILE", 1);
        break;
    case 46:
        NpcPhrase(47, nullptr);
        // From now on ZibbitMainTalk offers 48 in place of 46.
        setGameState("ZIBBIT_EVIL_BLOBBIES", 1);
        break;
    case 48: NpcPhrase(49, nullptr); break;
    case 54: NpcPhrase(55, nullptr); break;
    case 56: NpcPhrase(57, nullptr); break;
    case 50:
        NpcPhrase(51, nullptr);
        setGameState("ZIBBIT_MENTIONED_TRICKS", 1);
        break;
    case 64:
        NpcPhrase(65, nullptr);
        setGameState("KNOW_ZIBBIT_ZOMBIES", 1);
        // Knowing about the zombies switches the intro to greetings 17 to 20, which share this
        // counter with the earlier sets; zeroing it starts the new set at its beginning.
        setGameState("ZIBBIT_VISITS", 0);
        break;
    case 66:
        NpcPhrase(67, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        break;
    case 84:
        NpcPhrase(85, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        break;
    default: break;
    }
}

// Entered with 0 from the intro and again with the chosen response as its own callback. Topics 44
// and 52 are answered and disabled, so each can be asked once; the other offers go to
// ZibbitFarewell and end the talk.
void ZibbitMainTalk(uint16_t r)
{
    if (r == 44 || r == 52) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    Offer(State("ZIBBIT_EVIL_BLOBBIES") ? 48 : 46, ZibbitFarewell);
    if (Enabled(44))
        Offer(44, ZibbitMainTalk);
    if (Enabled(52))
        Offer(52, ZibbitMainTalk);
    if (State("ZIBBIT_MENTIONED_TRICKS") == 0)
        Offer(50, ZibbitFarewell);
    Offer(54, ZibbitFarewell);
}

// The talk with the zombies of a player who met them before.
void ZombieTalkMet(uint16_t r);
// The first talk with the zombies: four topics, the current one first.
void ZombieTalkNew(uint16_t r);

// The zombie talks name this dispatcher as their callback, so the choice between the two variants
// is made anew after each response. Zero means that nothing has been chosen yet.
void ZibbitZombieTalk(uint16_t r)
{
    if (State("MET_NORMAL_ZIBBIT"))
        ZombieTalkMet(r);
    else
        ZombieTalkNew(r);
}

// Leads through 60, 62 and 64 one step at a time, with 58 as a side question. At first the list is
// 58, 60, 56, 66; after 60 it is 62, 58, 56, 66; after 62 it is 64, 58, 56, 66. Choosing 64 passes
// to ZibbitFarewell, which ends the talk.
void ZombieTalkMet(uint16_t r)
{
    if (r == 58 || r == 60 || r == 62) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    if (Enabled(58) && Enabled(60))
        Offer(58, ZibbitZombieTalk);
    if (Enabled(60))
        Offer(60, ZibbitZombieTalk);
    else if (Enabled(62))
        Offer(62, ZibbitZombieTalk);
    else
        Offer(64, ZibbitFarewell);
    if (Enabled(58) && !Enabled(60))
        Offer(58, ZibbitZombieTalk);
    Offer(56, ZibbitFarewell);
    Offer(66, ZibbitFarewell);
}

// Offers the next open response of one topic. Topics 1 and 2 run dry once their phrases are
// disabled and then add nothing, while topics 0 and 3 fall back to 70 and 83, which end the talk.
void OfferTopic(int topic)
{
    switch (topic) {
    case 0: Offer(Enabled(68) ? 68 : 70, ZibbitZombieTalk); break;
    case 1:
        if (Enabled(72))
            Offer(72, ZibbitZombieTalk);
        else if (Enabled(74))
            Offer(74, ZibbitZombieTalk);
        break;
    case 2:
        for (int n : {76, 78, 80})
            if (Enabled(n)) {
                Offer(n, ZibbitZombieTalk);
                break;
            }
        break;
    default: Offer(Enabled(82) ? 82 : 83, ZibbitZombieTalk); break;
    }
}

void ZombieTalkNew(uint16_t r)
{
    int topic = 0;
    switch (r) {
    case 0: break;
    case 68:
        NpcPhrase(69, nullptr);
        DisablePhrase(68);
        topic = 0;
        break;
    case 70:
        NpcPhrase(71, nullptr);
        // Returning before the offers below leaves the player no response, so the talk closes
        // here.
        SetConversationSegue(SEGUE_HOSTILE);
        return;
    case 72:
    case 74:
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
        topic = 1;
        break;
    case 76:
    case 78:
    case 80:
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
        topic = 2;
        break;
    case 82:
        // The reply to 82 is 61, shared with the other zombie talk, because 83 is itself a player
        // response and the usual r + 1 would pick it.
        NpcPhrase(61, nullptr);
        DisablePhrase(82);
        topic = 3;
        break;
    // Same reply and same state changes as response 64 in ZibbitFarewell.
    case 83:
        NpcPhrase(65, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        setGameState("KNOW_ZIBBIT_ZOMBIES", 1);
        setGameState("ZIBBIT_VISITS", 0);
        return;
    default: break;
    }
    OfferTopic(topic);
    // The remaining topics follow in ascending order. After 76, for example, the list becomes 78,
    // 68, 72, 82 and then the farewell 84, provided none of the others has been used.
    for (int t = 0; t < 4; ++t)
        if (t != topic)
            OfferTopic(t);
    Offer(84, ZibbitFarewell);
}

// The talk at the homeworld with the pet aboard. The peaceful segue chosen in ZibbitComm_init
// stands throughout unless the player picks 42, which ZibbitFarewell turns into a fight.
void ZibbitHomeTalk(uint16_t r)
{
    if (r == 28 || r == 29) {
        NpcPhrase(r == 28 ? 31 : 30, nullptr);
        // The sum is formed in a wider type and then capped, since the stored total has 16 bits:
        // 65300 + 500 gives 65800 and is stored as 65535 instead of wrapping to 264.
        const uint32_t bio = GlobData.sis.totalBioMass + 500u;
        GlobData.sis.totalBioMass = static_cast<uint16_t>(bio > 0xFFFF ? 0xFFFF : bio);
        // 28 and 29 are two ways of accepting the same gift, so either one closes both and the
        // data cannot be collected twice in one talk.
        DisablePhrase(28);
        DisablePhrase(29);
    } else if (r == 32 || r == 34 || r == 36 || r == 38 || r == 40) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    if (State("MET_NORMAL_ZIBBIT") == 0) {
        if (Enabled(36))
            Offer(36, ZibbitHomeTalk);
        else if (Enabled(38))
            Offer(38, ZibbitHomeTalk);
    }
    if (Enabled(28)) {
        Offer(28, ZibbitHomeTalk);
        Offer(29, ZibbitHomeTalk);
    }
    if (Enabled(32))
        Offer(32, ZibbitHomeTalk);
    else if (Enabled(34) && State("ZIBBIT_MENTIONED_TRICKS") < 2)
        Offer(34, ZibbitHomeTalk);
    if (Enabled(40))
        Offer(40, ZibbitHomeTalk);
    Offer(42, ZibbitFarewell);
}

// Tests run from the strongest state to the weakest: end of game, hostility, zombies, pet aboard,
// then the ordinary meeting. The order matters because several flags can be set together; a
// hostile race, for instance, stays hostile even with the pet aboard.
void ZibbitComm_intro(void)
{
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(86, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    if (State("ZIBBIT_HOSTILE")) {
        GreetFourVisits("ZIBBIT_VISITS", 21, 22, 23, 24);
        SetConversationSegue(SEGUE_HOSTILE);
        return;
    }
    if (State("ZIBBIT_ZOMBIE_BLOBBIES")) {
        if (State("TALKING_PET_VISITS")) {
            GreetFourVisits("ZIBBIT_VISITS", 13, 14, 15, 16);
            SetConversationSegue(SEGUE_HOSTILE);
        } else if (!State("KNOW_ZIBBIT_ZOMBIES")) {
            GreetFourVisits("ZIBBIT_VISITS", 9, 10, 11, 12);
            ZibbitZombieTalk(0);
        } else {
            GreetFourVisits("ZIBBIT_VISITS", 17, 18, 19, 20);
            SetConversationSegue(SEGUE_HOSTILE);
        }
        return;
    }
    if (State("TALKING_PET")) {
        if (AtHome()) {
            NpcPhrase(27, nullptr);
            AddKnowHomeworld(0x4000);
            ZibbitHomeTalk(0);
        } else {
            GreetFirstAndLater("ZIBBIT_VISITS", 25, 26);
            SetConversationSegue(SEGUE_PEACE);
        }
        return;
    }
    // No segue is set on this path. Without TALKING_PET the one from ZibbitComm_init is hostile,
    // and it holds for the whole of ZibbitMainTalk.
    if (AtHome()) {
        GreetFourVisits("ZIBBIT_HOME_VISITS", 1, 2, 3, 4);
        AddKnowHomeworld(0x4000);
    } else {
        GreetFourVisits("ZIBBIT_VISITS", 5, 6, 7, 8);
    }
    ZibbitMainTalk(0);
}

}  // namespace

ConversationData* ZibbitComm_init(void)
{
    g_zibbit.intro = ZibbitComm_intro;
    g_zibbit.post = ZibbitComm_post;
    g_zibbit.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_zibbit);
    // The default outcome is decided before the intro runs, so branches that set no segue inherit
    // it.
    const bool friendly = State("TALKING_PET") && !State("ZIBBIT_HOSTILE");
    SetConversationSegue(friendly || CurrentActivity() == ACTIVITY_GAME_END ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_zibbit;
}
