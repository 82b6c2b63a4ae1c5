// The TEMU-RAK: they talk only to announce their attack. The player may ask
// their reasons, plead, ask about them, or hear their story, and the battle
// follows unless they have already destroyed everyone.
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

using commscript::UninitScript;

void TemurakComm_intro(void);
void TemurakComm_post(void) {}

constexpr uint16_t kWait = ANIM_WAIT_TALKING;

// The handler slots stay null in this table; TemurakComm_init fills intro, post and uninit before
// it hands the record out.
ConversationData g_temurak = {
    CONV_TEMURAK, nullptr, nullptr, nullptr,
    "comm.temurak.graphics", "comm.temurak.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.temurak.colortable", "comm.temurak.music", nullptr, nullptr, nullptr,
    "comm.temurak.dialogue",
    9,
    {
        {7, 6, ANIM_CIRCULAR, 56, 0, 840, 2520, 0},
        {13, 7, ANIM_CIRCULAR, 56, 0, 840, 2520, 0},
        {42, 7, ANIM_CIRCULAR, 56, 0, 840, 2520, 0},
        {20, 3, ANIM_YOYO, 56, 0, 840, 2520, 0},
        {23, 3, ANIM_YOYO, 56, 0, 840, 2520, 0},
        {26, 3, ANIM_YOYO, 56, 0, 840, 2520, 0},
        {29, 4, ANIM_RANDOM, 84, 0, 84, 0, 0},
        {33, 5, ANIM_CIRCULAR | kWait, 84, 0, 840, 2520, 0},
        {38, 4, ANIM_CIRCULAR, 84, 0, 840, 2520, 0},
    },
    {1, 2, 0, 28, 0, 0, 0, 0},
    {2, 5, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Speaks the phrase of the counter's value (0-3) and counts one visit more,
// at most 3.
void VisitCounter(const char* name, int p0, int p1, int p2, int p3)
{
    const int phrases[4] = {p0, p1, p2, p3};
    uint32_t value = getGameState(name);
    // A stored value above 3 would read past the four phrases, so it is cut first. At 2 the third
    // phrase is spoken and 3 is stored; at 3 the fourth is spoken and 3 stays.
    if (value > 3)
        value = 3;
    NpcPhrase(phrases[value], nullptr);
    setGameState(name, static_cast<int>(value < 3 ? value + 1 : 3));
}

// Offers the response of the property's value 0-3.
void ResponseChoice(const char* name, int r0, int r1, int r2, int r3, ResponseHandler handler)
{
    const int responses[4] = {r0, r1, r2, r3};
    const uint32_t value = getGameState(name);
    // Unlike VisitCounter, this does not cut a value above 3: it simply offers nothing.
    if (value <= 3)
        AddPlayerResponse(static_cast<uint16_t>(responses[value]), handler, nullptr);
}

void StoryMenu(uint16_t response);

void MainHandler(uint16_t r)
{
    // Set ahead of the branches because none of them changes it or offers a further response, so
    // whatever is answered here leads to battle.
    SetConversationSegue(SEGUE_HOSTILE);
    if (r >= 15 && r <= 18) {
        VisitCounter("TEMU_RAK_REASONS", 19, 20, 21, 22);
    } else if (r >= 31 && r <= 34) {
        VisitCounter("TEMU_RAK_INFO", 35, 36, 37, 38);
    } else if (r == 23 || r == 25 || r == 27 || r == 29) {
        VisitCounter("TEMU_RAK_PLEAD", 24, 26, 28, 30);
    } else if (r == 39 || r == 41 || r == 43 || r == 45) {
        // Questions 39-45 advance the same counter as the frenzy questions 15-18, so a reason
        // heard in one menu moves the other one on too.
        VisitCounter("TEMU_RAK_REASONS", 40, 42, 44, 46);
    } else if (r == 57) {
        NpcPhrase(58, nullptr);
    } else if (r == 59 || r == 61 || r == 63) {
        NpcPhrase(r + 1, nullptr);
        // The new step comes from the question itself: 59 gives 1, 61 gives 2 and 63 gives 3. At 3
        // the intro has no further question of this kind to offer.
        setGameState("TEMU_RAK_INFO", (r - 59) / 2 + 1);
    } else if (r == 65 || r == 67 || r == 69 || r == 71) {
        // The counter, not the chosen response, picks the answer: 0 gives 66, 1 gives 68, and from
        // 2 on phrase 72 is spoken and the counter is left alone.
        const uint32_t plead = getGameState("TEMU_RAK_PLEAD");
        if (plead == 0) {
            NpcPhrase(66, nullptr);
            setGameState("TEMU_RAK_PLEAD", 1);
        } else if (plead == 1) {
            NpcPhrase(68, nullptr);
            setGameState("TEMU_RAK_PLEAD", 2);
        } else {
            NpcPhrase(72, nullptr);
        }
    } else if (r == 73) {
        // The first goodbye gets 74 and later ones 64, so the property must be read before the
        // next line sets it.
        NpcPhrase(getGameState("TEMU_RAK_BYES") ? 64 : 74, nullptr);
        setGameState("TEMU_RAK_BYES", 1);
    }
}

void StoryMenu(uint16_t r)
{
    if (r == 47) {
        NpcPhrase(48, nullptr);
        // The intro offers 47 only while this value is exactly 1; storing 2 keeps the story from
        // being offered again.
        setGameState("KNOW_TEMU_RAK_STORY", 2);
    } else {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    for (uint16_t q : {49, 51, 53, 55})
        if (IsPhraseEnabled(q))
            AddPlayerResponse(q, StoryMenu, nullptr);
    // Offered on every pass, so the menu still has a way out when all four questions are used up.
    AddPlayerResponse(57, MainHandler, nullptr);
}

void TemurakComm_intro(void)
{
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(76, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    if (getGameState("TEMU_RAK_KILLED_ALL")) {
        NpcPhrase(75, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    // There is no return here: phrase 1 is spoken once in the game, ahead of whichever greeting
    // follows.
    if (getGameState("TEMU_RAK_SENSES_EVIL") == 0 && getGameState("TALKING_PET_ON_SHIP")) {
        NpcPhrase(1, nullptr);
        setGameState("TEMU_RAK_SENSES_EVIL", 1);
    }
    const uint32_t valdecor = getGameState("VALDECOR_GRPOFFS");
    // The test for a nonzero offset keeps an unset property from matching a battleGroupRef of 0.
    if (CurrentActivity() == ACTIVITY_SOLAR_SYSTEM && valdecor && valdecor == GlobData.battleGroupRef) {
        NpcPhrase(10, nullptr);
        setGameState("AWARE_OF_VALDECOR", 1);
        SetConversationSegue(SEGUE_HOSTILE);
        return;
    }
    if (getGameState("TEMU_RAK_FRENZY")) {
        VisitCounter("TEMU_RAK_VISITS", 11, 12, 13, 14);
        // Each property picks both the question and its later answer: with TEMU_RAK_PLEAD at 1,
        // response 25 is offered, and MainHandler answers with 26 and stores 2.
        ResponseChoice("TEMU_RAK_REASONS", 15, 16, 17, 18, MainHandler);
        ResponseChoice("TEMU_RAK_PLEAD", 23, 25, 27, 29, MainHandler);
        ResponseChoice("TEMU_RAK_INFO", 31, 32, 33, 34, MainHandler);
        return;
    }
    VisitCounter("TEMU_RAK_VISITS", 2, 3, 4, 5);
    ResponseChoice("TEMU_RAK_REASONS", 39, 41, 43, 45, MainHandler);
    if (getGameState("KNOW_TEMU_RAK_STORY") == 1)
        AddPlayerResponse(47, StoryMenu, nullptr);
    switch (getGameState("TEMU_RAK_INFO")) {
    case 0: AddPlayerResponse(59, MainHandler, nullptr); break;
    case 1: AddPlayerResponse(61, MainHandler, nullptr); break;
    case 2: AddPlayerResponse(63, MainHandler, nullptr); break;
    default: break;
    }
    switch (getGameState("TEMU_RAK_PLEAD")) {
    case 0: AddPlayerResponse(65, MainHandler, nullptr); break;
    case 1: AddPlayerResponse(67, MainHandler, nullptr); break;
    // The calm menu itself stops at 2, but the frenzy menu counts the same property up to 3, so
    // both values need the last plea.
    case 2:
    case 3: AddPlayerResponse(71, MainHandler, nullptr); break;
    default: break;
    }
    AddPlayerResponse(73, MainHandler, nullptr);
}

}  // namespace

ConversationData* TemurakComm_init(void)
{
    g_temurak.intro = TemurakComm_intro;
    g_temurak.post = TemurakComm_post;
    g_temurak.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_temurak);
    const bool peace = getGameState("TEMU_RAK_KILLED_ALL") || CurrentActivity() == ACTIVITY_GAME_END;
    SetConversationSegue(peace ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_temurak;
}
