// The lone RINDAK captain guarding a system: early answers lead to a fight;
// persuaded, the captain joins, and the maidens later recruit the Rindak
// people. Several responses carry the captain's name between two phrases.
#include "core/startup/startup_globals.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace {

using commscript::UninitScript;

// The intro handler picks the talk from saved counters: the early talk while RINDAK_STACK2 is at
// most 2, the joined talk above that, or a single line at the game's end. Handlers speak a reply,
// store progress and queue responses, each bound to the handler that receives its phrase number.
// RindakTalk queues nothing further; it closes a talk and settles the segue. RindakJoin crosses to
// the joined side by storing 3, after which RINDAK_STACK1 and RINDAK_STACK3 count different
// topics. RindakComm_init binds the handlers and sets the peaceful default segue.
void RindakComm_intro(void);
void RindakComm_post(void) {}

// The count 11 has to match the rows below it. Each row starts where the previous one ends (5 + 15
// = 20, 20 + 3 = 23), so changing one length shifts the later starts. The intro, post and uninit
// handlers are filled in by RindakComm_init.
ConversationData g_rindak = {
    CONV_RINDAK, nullptr, nullptr, nullptr,
    "comm.rindak.graphics", "comm.rindak.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.rindak.colortable", "comm.rindak.music", "comm.rindak.alt.graphics", nullptr, nullptr,
    "comm.rindak.dialogue",
    11,
    {
        {5, 15, ANIM_CIRCULAR, 28, 0, 28, 0, 0},
        {20, 3, ANIM_RANDOM, 84, 0, 420, 1260, 0},
        {23, 3, ANIM_RANDOM, 84, 0, 420, 1260, 0},
        {26, 3, ANIM_YOYO, 28, 0, 840, 2520, 0},
        {29, 4, ANIM_YOYO, 56, 0, 840, 2520, 0},
        {33, 6, ANIM_CIRCULAR, 42, 28, 42, 28, 0},
        {39, 7, ANIM_CIRCULAR, 42, 28, 42, 28, 0x80},
        {46, 6, ANIM_CIRCULAR, 42, 28, 42, 28, 0x40},
        {52, 4, ANIM_CIRCULAR, 42, 28, 42, 28, 0},
        {56, 7, ANIM_CIRCULAR, 42, 28, 42, 28, 0x400},
        {63, 6, ANIM_CIRCULAR, 42, 28, 42, 28, 0x200},
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 4, 0, 42, 0, 56, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The name phrase put into composed responses. The intro handler picks 5 or 6 before anything is
// composed.
int g_namePhrase = 5;

uint32_t Get(const char* name) { return getGameState(name); }
// Only bit 3 is added and the other bits stay, so a stored 1 becomes 9.
void KnowTheirHome(void) { setGameState("KNOW_HOMEWORLD", int(Get("KNOW_HOMEWORLD") | (1u << 3))); }

// Offers phrase a, the captain's name and phrase b as one response. The
// session keeps the text by pointer, so each offered text has a buffer of
// its own until the next menu (at most three are offered at once).
void OfferComposed(uint16_t a, uint16_t b, ResponseHandler handler)
{
    static char texts[8][256];
    static unsigned next = 0;
    // The index keeps counting across menus and wraps at 8, so a buffer is rewritten only by the
    // eighth offer after it was filled.
    char* text = texts[next++ % 8];
    ComposeResponse(text, sizeof texts[0], int(a), "", g_namePhrase, "", int(b), static_cast<const char*>(nullptr));
    // The response is registered under a alone, so the handler receives a; b only supplies the
    // tail of the text.
    AddPlayerResponse(a, handler, text);
}

void RindakTalk(uint16_t r);
void RindakJoin(uint16_t r);
void RindakJoin2(uint16_t r);
void RindakJoin3(uint16_t r);
void RindakMaidens(uint16_t r);
void RindakJoinedTalk(uint16_t r);

// Takes the answers that close a talk. It speaks the reply and saves how far the topic went, for
// the next meeting's menu.
void RindakTalk(uint16_t r)
{
    // Hostile is set first, so a case that says nothing about the segue ends in a fight; the
    // peaceful cases override it below.
    SetConversationSegue(SEGUE_HOSTILE);
    switch (r) {
    case 19: case 21: case 23:
        NpcPhrase(r + 1, nullptr);
        // The answers are two apart, so 19, 21 and 23 store 1, 2 and 3. The intro handler offers
        // the answer after the stored step, and none at 3.
        setGameState("RINDAK_STACK1", (r - 19) / 2 + 1);
        break;
    case 25: case 27: case 30:
        // Phrase 28 is the tail of composed response 27, so the reply to 27 is 29 and the r + 1
        // pattern does not hold here.
        NpcPhrase(r == 25 ? 26 : r == 27 ? 29 : 31, nullptr);
        setGameState("RINDAK_STACK3", r == 25 ? 1 : r == 27 ? 2 : 3);
        break;
    case 32: {
        // Steps through replies 33 to 36. The counter then stays at 3, so asking again repeats 36.
        const uint32_t s = Get("RINDAK_STACK4");
        if (s <= 3) {
            NpcPhrase(33 + int(s), nullptr);
            setGameState("RINDAK_STACK4", int(s < 3 ? s + 1 : 3));
        } else if (s < 255) {
            setGameState("RINDAK_STACK4", int(s + 1));
        }
        break;
    }
    case 37: case 39:
        NpcPhrase(r + 1, nullptr);
        setGameState("RINDAK_STACK2", r == 37 ? 1 : 2);
        break;
    case 56:
        NpcPhrase(57, nullptr);
        KnowTheirHome();
        SetConversationSegue(SEGUE_PEACE);
        break;
    case 60:
        NpcPhrase(61, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        break;
    case 66: case 67: case 68:
        NpcPhrase(69, nullptr);
        setGameState("RINDAK_RECRUITED", 1);
        // Clearing this also keeps response 54 out of later menus, since they test it before
        // offering the maidens.
        setGameState("MAIDENS_ON_SHIP", 0);
        SetConversationSegue(SEGUE_PEACE);
        AddGameEvent(RELATIVE_EVENT, 2, 0, 0, RINDAK_RETURN_EVENT);
        break;
    case 70:
        NpcPhrase(86, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        break;
    default:
        break;
    }
}

// Reached from response 41, or straight from 37 when nomad is 2.
void RindakJoin(uint16_t)
{
    NpcPhrase(42, nullptr);
    // The joined talk reuses these two counters from 0. Old values left here would skip its
    // responses 74 and 77. The 3 stored in RINDAK_STACK2 is what sends later meetings to that
    // talk.
    setGameState("RINDAK_STACK1", 0);
    setGameState("RINDAK_STACK3", 0);
    setGameState("RINDAK_STACK2", 3);
    for (uint16_t q : {43, 44, 45})
        AddPlayerResponse(q, RindakJoin2, nullptr);
}

// Answers 43, 44 and 45 get replies 46, 47 and 48, then share phrase 49 and the same menu.
void RindakJoin2(uint16_t r)
{
    NpcPhrase(r == 44 ? 47 : r == 45 ? 48 : 46, nullptr);
    NpcPhrase(49, nullptr);
    for (uint16_t q : {50, 52, 51})
        AddPlayerResponse(q, RindakJoin3, nullptr);
}

// Builds the last menu before parting and serves its own question 58, which returns here.
void RindakJoin3(uint16_t r)
{
    if (r == 58) {
        NpcPhrase(59, nullptr);
        // Disabled before the check below, so the question just answered is left out of the
        // rebuilt menu.
        DisablePhrase(58);
    } else {
        NpcPhrase(53, nullptr);
    }
    if (Get("MAIDENS_ON_SHIP"))
        AddPlayerResponse(54, RindakMaidens, nullptr);
    if (IsPhraseEnabled(58))
        AddPlayerResponse(58, RindakJoin3, nullptr);
    AddPlayerResponse(56, RindakTalk, nullptr);
    AddPlayerResponse(60, RindakTalk, nullptr);
}

// Runs in two stages: 54 opens three answers that come back here, and whichever is chosen leads to
// 65 and three closing answers. RindakTalk records the recruiting.
void RindakMaidens(uint16_t r)
{
    if (r == 54) {
        NpcPhrase(55, nullptr);
        for (uint16_t q : {62, 63, 64})
            AddPlayerResponse(q, RindakMaidens, nullptr);
        return;
    }
    NpcPhrase(65, nullptr);
    for (uint16_t q : {66, 67, 68})
        AddPlayerResponse(q, RindakTalk, nullptr);
}

// Rebuilds its menu after each answer. The intro handler passes 0, which matches no case, so only
// the menu is built.
void RindakJoinedTalk(uint16_t r)
{
    // The topic to list first. It follows the answer just given while that topic has more to say;
    // 79 and 83 exhaust theirs and leave it at 0.
    int first = 0;
    switch (r) {
    case 74: NpcPhrase(76, nullptr); KnowTheirHome(); setGameState("RINDAK_STACK1", 1); first = 1; break;
    case 77: NpcPhrase(78, nullptr); KnowTheirHome(); setGameState("RINDAK_STACK3", 1); first = 2; break;
    case 79: NpcPhrase(80, nullptr); setGameState("RINDAK_STACK3", 2); break;
    case 81: NpcPhrase(82, nullptr); setGameState("RINDAK_STACK1", 2); first = 1; break;
    case 83: NpcPhrase(84, nullptr); setGameState("RINDAK_STACK1", 3); break;
    case 88: NpcPhrase(90, nullptr); DisablePhrase(88); break;
    default: break;
    }
    auto slot = [](int n) {
        if (n == 0) {
            if (IsPhraseEnabled(88))
                OfferComposed(88, 89, RindakJoinedTalk);
        } else if (n == 1) {
            switch (Get("RINDAK_STACK1")) {
            case 0: OfferComposed(74, 75, RindakJoinedTalk); break;
            case 1: AddPlayerResponse(81, RindakJoinedTalk, nullptr); break;
            case 2: AddPlayerResponse(83, RindakJoinedTalk, nullptr); break;
            default: break;
            }
        } else {
            switch (Get("RINDAK_STACK3")) {
            case 0: AddPlayerResponse(77, RindakJoinedTalk, nullptr); break;
            case 1: AddPlayerResponse(79, RindakJoinedTalk, nullptr); break;
            default: break;
            }
        }
    };
    // The chosen slot goes first and the others keep their order: with first at 1, the menu runs
    // 1, 0, 2.
    slot(first);
    for (int n = 0; n < 3; ++n)
        if (n != first)
            slot(n);
    if (Get("MAIDENS_ON_SHIP"))
        AddPlayerResponse(54, RindakMaidens, nullptr);
    OfferComposed(70, 71, RindakTalk);
}

void RindakComm_intro(void)
{
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(91, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    const bool kia = Get("RINDAK_KIA") != 0;
    g_namePhrase = kia ? 6 : 5;
    // Tested before the visit counter, so meetings after joining do not advance RINDAK_VISITS.
    if (Get("RINDAK_STACK2") > 2) {
        NpcPhrase(87, nullptr);
        RindakJoinedTalk(0);
        return;
    }
    const uint32_t visits = Get("RINDAK_VISITS");
    // Visits 0 to 7 select greetings 11 to 18; with RINDAK_KIA set, visits 0 to 3 select 7 to 10.
    // The counter is held at last, so the final greeting repeats.
    const uint32_t last = kia ? 3 : 7;
    if (visits <= last) {
        NpcPhrase((kia ? 7 : 11) + int(visits), nullptr);
        setGameState("RINDAK_VISITS", int(visits < last ? visits + 1 : last));
    } else if (visits < 255) {
        setGameState("RINDAK_VISITS", int(visits + 1));
    }
    switch (Get("RINDAK_STACK1")) {
    case 0: AddPlayerResponse(19, RindakTalk, nullptr); break;
    case 1: AddPlayerResponse(21, RindakTalk, nullptr); break;
    case 2: AddPlayerResponse(23, RindakTalk, nullptr); break;
    default: break;
    }
    switch (Get("RINDAK_STACK2")) {
    // With nomad at 2, answer 37 joins the captain at once instead of needing 37, 39 and 41 over
    // successive meetings.
    case 0: AddPlayerResponse(37, GlobData.sis.nomad == 2 ? RindakJoin : RindakTalk, nullptr); break;
    case 1: AddPlayerResponse(39, RindakTalk, nullptr); break;
    case 2: AddPlayerResponse(41, RindakJoin, nullptr); break;
    default: break;
    }
    switch (Get("RINDAK_STACK3")) {
    case 0: AddPlayerResponse(25, RindakTalk, nullptr); break;
    case 1: OfferComposed(27, 28, RindakTalk); break;
    case 2: AddPlayerResponse(30, RindakTalk, nullptr); break;
    default: break;
    }
    AddPlayerResponse(32, RindakTalk, nullptr);
}

}  // namespace

ConversationData* RindakComm_init(void)
{
    g_rindak.intro = RindakComm_intro;
    g_rindak.post = RindakComm_post;
    g_rindak.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    if (GlobData.sis.extended)
        g_commResourceFlags |= COMM_ALT_PORTRAIT;
    // Runs before the baseline and width are assigned below, so the values computed here are the
    // ones that stand.
    SetCommonSubtitlePlacement(&g_rindak);
    const int s = ResolutionFactor;
    const int t = WindowType == 1 ? 1 : 0;
    // The reserved strip scales with the resolution shift. With a ScreenWidth of 320, shift 0 and
    // t at 0, the width is 320 - 79 = 241 and the baseline x is 1 + 120 = 121; with t at 1 they
    // are 208 and 105.
    const int width = ScreenWidth - ((79 + 33 * t) << s);
    g_rindak.textBaseline = Point{int16_t((1 << s) + (width >> 1)), 0};
    g_rindak.textWidth = uint16_t(width);
    SetConversationSegue(SEGUE_PEACE);
    return &g_rindak;
}
