// The talking pet: a creature that controls minds. At the ZIBBIT homeworld
// it has made the ZIBBIT its zombies and hypnotises the player unless the
// MEVVIK protector is on board; caged once the ZIBBIT are gone, it can be
// taken along, and then advises, helps against the XANDREL and shows its
// power; in the final battle it speaks from the flagship.
#include "core/startup/startup_globals.h"
#include "game/comm/comm_counters.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/portrait_animation.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/link_queue.h"
#include "game/state/lua_glue.h"

namespace {

using commscript::Anim;
using commscript::Offer;
using commscript::Set;
using commscript::State;
using commscript::UninitScript;

constexpr uint16_t kZibbitRace = 17;
// Index of the colour-map animation in g_pet.ambient. Adding or removing an entry before it means
// changing this number.
constexpr int kPowerAnimation = 16;

void TalkingPetComm_intro(void);
void TalkingPetComm_post(void) {}

// Gives the idle animations one common timing, so that the table shows just their frames, flags
// and mask.
constexpr PortraitAnimation Idle(uint16_t first, uint16_t last, uint16_t flags = ANIM_RANDOM, uint32_t mask = 0)
{
    return Anim(first, last, flags, 84, 0, 840, 2520, mask);
}

// The function pointers stay null here and are filled in by TalkingPetComm_init. Read as entry
// indexes, the mask bits pair up: 0x2000 on entry 4 names 13, whose 0x10 names 4 in turn. Moving
// entries means redoing the masks.
ConversationData g_pet = {
    CONV_TALKING_PET, nullptr, nullptr, nullptr,
    "comm.talkingpet.graphics", "comm.talkingpet.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.talkingpet.colortable", "comm.talkingpet.music", nullptr, nullptr, nullptr,
    "comm.talkingpet.dialogue",
    18,
    {
        Anim(7, 9, ANIM_YOYO | ANIM_WAIT_TALKING, 56, 56, 840, 2520, 0),
        Anim(10, 12, ANIM_YOYO | ANIM_WAIT_TALKING, 56, 56, 840, 2520, 0),
        Anim(13, 15, ANIM_RANDOM, 56, 56, 840, 2520, 0),
        Anim(16, 17, ANIM_RANDOM, 56, 56, 840, 2520, 0),
        Anim(18, 20, ANIM_YOYO, 42, 0, 840, 2520, 0x2000),
        Anim(21, 23, ANIM_YOYO, 42, 0, 840, 2520, 0x5000),
        Idle(24, 25), Idle(26, 27), Idle(28, 31), Idle(32, 34), Idle(35, 39), Idle(40, 41),
        Idle(42, 47, ANIM_CIRCULAR | ANIM_WAIT_TALKING, 0x20),
        Idle(48, 49, ANIM_RANDOM, 0x10),
        Idle(50, 51, ANIM_RANDOM, 0x20),
        Idle(52, 53, ANIM_RANDOM | ANIM_WAIT_TALKING),
        // The pet's power: colour maps 1-20 once, when enabled.
        Anim(1, 20, ANIM_CIRCULAR | ANIM_COLORXFORM | ANIM_ONE_SHOT | ANIM_DISABLED, 14, 0, 0, 0, 0),
        PortraitAnimation{0, 0, 0, 0, 0, 0, 0, 0},
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 6, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool Enabled(int r) { return IsPhraseEnabled(r); }
bool Protected(void) { return State("MEVVIK_PROTECTOR_ON_SHIP") != 0; }

// The pet shows its power: the colour-map animation runs once.
void Power(void)
{
    PlayNpcSpeech(0xFFFF);
    // Clearing the flag releases the one-shot animation; TalkingPetComm_init sets it on g_pet
    // again.
    CurrentConversation.ambient[kPowerAnimation].flags &= static_cast<uint16_t>(~ANIM_DISABLED);
    // The extra portrait override is made at ResolutionFactor 2 alone.
    if (ResolutionFactor == 2) {
        PortraitOverride o{};
        o.count = 1;
        o.entries[0] = PortraitOverrideEntry{0, 1, -1, 4, 0};
        OverridePortraitFrame(&o);
    }
}

// Speaks phrase first + the property's value (0-7) and steps it, at most 7.
void Progress(const char* name, int first)
{
    // With first 46, a value of 3 speaks phrase 49 and stores 4. From 7 on, phrase 53 repeats and
    // the value stays.
    const uint32_t v = State(name);
    NpcPhrase(first + static_cast<int>(v < 7 ? v : 7), nullptr);
    if (v < 7)
        Set(name, v + 1);
}

void TalkingPetOnboardTalk(uint16_t r);

// Shared by both ways of winning the pet, response 25 and responses 41 to 43. Besides putting it
// on board, it resets the states tied to the ZIBBIT and QUENDEL.
void TakeThePetAlong(void)
{
    Set("TALKING_PET", 1);
    Set("TALKING_PET_ON_SHIP", 1);
    for (const char* p : {"ZIBBIT_ZOMBIE_BLOBBIES", "ZIBBIT_VISITS", "ZIBBIT_HOME_VISITS", "QUENDEL_STACK_2"})
        Set(p, 0);
}

// The common end of the peaceful talks: it sets the segue, speaks the parting phrase and offers no
// response. What else changes depends on which response led here.
void TalkingPetFarewell(uint16_t r)
{
    SetConversationSegue(SEGUE_PEACE);
    // Any farewell drops the request to compel a ship, including 77, which is offered because of
    // it.
    Set("SHIP_TO_COMPEL", 0);
    switch (r) {
    case 73:
        NpcPhrase(74, nullptr);
        // Remembered for the next call: TalkingPetComm_intro then speaks phrase 111 instead of
        // opening the plan talk.
        Set("XANDREL_MESSED_UP", 1);
        break;
    case 77: NpcPhrase(78, nullptr); break;
    case 92: NpcPhrase(93, nullptr); break;
    case 100: NpcPhrase(101, nullptr); break;
    case 25:
        NpcPhrase(26, nullptr);
        TakeThePetAlong();
        break;
    case 41:
    case 42:
    case 43:
        NpcPhrase(44, nullptr);
        TakeThePetAlong();
        break;
    default: break;
    }
}

void TalkingPetHypnoTalk(uint16_t r);

// Offers one topic's question, or its follow-up two numbers higher once the question has been
// disabled: 2 then 4, 6 then 8, 10 then 12. Topic 1 is left out until the zombies are known.
void OfferHypnoTopic(int topic)
{
    switch (topic) {
    case 0: Offer(Enabled(2) ? 2 : 4, TalkingPetHypnoTalk); break;
    case 1:
        if (State("KNOW_ZIBBIT_ZOMBIES"))
            Offer(Enabled(6) ? 6 : 8, TalkingPetHypnoTalk);
        break;
    default: Offer(Enabled(10) ? 10 : 12, TalkingPetHypnoTalk); break;
    }
}

void TalkingPetHypnoTalk(uint16_t r)
{
    int topic = 0;
    switch (r) {
    case 2:
    case 6:
    case 10:
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
        // Turns the question into its topic number: 2, 6 and 10 give 0, 1 and 2.
        topic = (r - 2) / 4;
        break;
    case 4:
    case 8:
    case 12:
    case 14:
        NpcPhrase(r + 1, nullptr);
        // The follow-ups and 14 lead to the outcome: a hostile segue with the protector on board,
        // hypnosis without it. The return skips the offers below, so no further response is added.
        Set("KNOW_ZIBBIT_ZOMBIES", 1);
        if (Protected()) {
            NpcPhrase(21, nullptr);
            SetConversationSegue(SEGUE_HOSTILE);
        } else {
            Set("PLAYER_HYPNOTIZED", 1);
        }
        return;
    default: break;
    }
    // The topic just discussed comes first, so its follow-up heads the list. On the opening call
    // with 0 no question matches and topic 0 leads.
    OfferHypnoTopic(topic);
    for (int t = 0; t < 3; ++t)
        if (t != topic)
            OfferHypnoTopic(t);
    Offer(14, TalkingPetHypnoTalk);
}

// Reached from the cage talk through 39. The three responses differ in wording, but
// TalkingPetFarewell treats them alike and takes the pet along.
void TalkingPetCompelTalk(uint16_t r)
{
    if (r == 39) {
        NpcPhrase(40, nullptr);
        Power();
    }
    for (int n : {41, 42, 43})
        Offer(n, TalkingPetFarewell);
}

// Called with 0 by the intro, it speaks nothing and just builds the list. Three separate chains
// are offered side by side, each moving on as its questions are disabled.
void TalkingPetCageTalk(uint16_t r)
{
    switch (r) {
    case 23:
    case 27:
    case 29:
    case 31:
    case 35:
    case 37:
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
        break;
    case 33:
        NpcPhrase(34, nullptr);
        // Lets TalkingPetOnboardTalk offer 90 later, once LEARNED_TALKING_PET is set too.
        Set("SKORRITH_LIED", 1);
        DisablePhrase(33);
        break;
    default: break;
    }
    const bool learned = State("LEARNED_TALKING_PET") != 0;
    // Question 23 has to be asked before 25, which takes the pet along, appears. 27 comes before
    // 29, unless the intro has already disabled 27.
    if (Enabled(23)) {
        Offer(23, TalkingPetCageTalk);
    } else {
        if (Enabled(27))
            Offer(27, TalkingPetCageTalk);
        else if (Enabled(29))
            Offer(29, TalkingPetCageTalk);
        Offer(25, TalkingPetFarewell);
    }
    // After 31 the choice depends on what the player has learned: 33 while LEARNED_TALKING_PET is
    // clear, 35 once it is set.
    if (Enabled(31))
        Offer(31, TalkingPetCageTalk);
    else if (Enabled(33) && !learned)
        Offer(33, TalkingPetCageTalk);
    else if (Enabled(35) && learned)
        Offer(35, TalkingPetCageTalk);
    // 37 must be asked before 39, the request that leads to the show of power.
    if (Enabled(37))
        Offer(37, TalkingPetCageTalk);
    else if (Enabled(39))
        Offer(39, TalkingPetCompelTalk);
}

// A fixed path with one response at a time: 96, then 98, then the farewell 100. The power is shown
// twice on the way.
void TalkingPetPowerTalk(uint16_t r)
{
    if (r == 96) {
        NpcPhrase(97, nullptr);
        Power();
        Offer(98, TalkingPetPowerTalk);
    } else if (r == 98) {
        NpcPhrase(99, nullptr);
        Power();
        Offer(100, TalkingPetFarewell);
    }
}

// Question 94 gives way to 96, the start of the power talk, once it has been asked. 108 leads back
// to the onboard menu.
void TalkingPetHelpTalk(uint16_t r)
{
    if (r == 88) {
        NpcPhrase(89, nullptr);
    } else if (r == 94 || r == 102 || r == 104 || r == 106) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    if (Enabled(94))
        Offer(94, TalkingPetHelpTalk);
    else
        Offer(96, TalkingPetPowerTalk);
    for (int n : {102, 104, 106})
        if (Enabled(n)) {
            Offer(n, TalkingPetHelpTalk);
            // Offers just the first question still enabled, so 102, 104 and 106 come up one after
            // another.
            break;
        }
    Offer(108, TalkingPetOnboardTalk);
}

// The main menu once the pet is aboard, entered with 0 from the intro and with 108 from the help
// talk.
void TalkingPetOnboardTalk(uint16_t r)
{
    switch (r) {
    case 45:
        Progress("TALKING_PET_INFO", 46);
        // Disabled after one use, so the stored progress moves by one step here and not by
        // repeated asking.
        DisablePhrase(45);
        break;
    case 79:
        Progress("TALKING_PET_SUGGESTIONS", 80);
        DisablePhrase(79);
        break;
    case 108: NpcPhrase(109, nullptr); break;
    case 90:
        NpcPhrase(91, nullptr);
        // Clearing the state also withdraws 90 from the list below, whose condition is checked
        // afterwards.
        Set("SKORRITH_LIED", 0);
        break;
    default: break;
    }
    if (State("SHIP_TO_COMPEL"))
        Offer(77, TalkingPetFarewell);
    if (Enabled(45))
        Offer(45, TalkingPetOnboardTalk);
    if (Enabled(79))
        Offer(79, TalkingPetOnboardTalk);
    Offer(88, TalkingPetHelpTalk);
    if (State("SKORRITH_LIED") && State("LEARNED_TALKING_PET"))
        Offer(90, TalkingPetOnboardTalk);
    Offer(92, TalkingPetFarewell);
}

// 71 and 75 can each be asked once, in either order, and 73 is there from the start, so the player
// may end the talk without asking them.
void TalkingPetPlanTalk(uint16_t r)
{
    if (r == 71 || r == 75) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    if (Enabled(71))
        Offer(71, TalkingPetPlanTalk);
    if (Enabled(75))
        Offer(75, TalkingPetPlanTalk);
    Offer(73, TalkingPetFarewell);
}

// Picks the opening by the first condition that holds: game end, final battle, confusing the
// XANDREL, pet on board, pet caged, and last the pet ruling the ZIBBIT. The order matters, as the
// pet can be on board during the earlier cases too.
void TalkingPetComm_intro(void)
{
    const uint8_t activity = CurrentActivity();
    if (activity == ACTIVITY_GAME_END) {
        NpcPhrase(112, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    if (activity == ACTIVITY_FINAL_BATTLE) {
        Set("SHIP_TO_COMPEL", 0);
        SetConversationSegue(SEGUE_HOSTILE);
        NpcPhrase((GlobData.SoundFlags & 0x20) ? 62 : 63, nullptr);
        return;
    }
    if (State("READY_TO_CONFUSE_XANDREL")) {
        // Cleared at once so that the event plays a single time; the next call falls through to
        // the ordinary talks.
        Set("READY_TO_CONFUSE_XANDREL", 0);
        Set("SHIP_TO_COMPEL", 0);
        Set("AWARE_OF_VALDECOR", 1);
        // Bomb state 3 with no earlier failure opens the plan talk, which sets its own segue
        // through the farewell. The other outcomes speak their phrases and end in peace below.
        if (State("VYLLIX_BOMB_STATE") == 3) {
            if (!State("XANDREL_MESSED_UP")) {
                NpcPhrase(64, nullptr);
                TalkingPetPlanTalk(0);
                return;
            }
            NpcPhrase(111, nullptr);
        } else {
            NpcPhrase(65, nullptr);
            NpcPhrase(State("HOLLEK_BOMB_ON_SHIP") ? 67 : 66, nullptr);
        }
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    if (State("TALKING_PET_ON_SHIP")) {
        uint32_t v = State("TALKING_PET_VISITS");
        // Phrase 54 is kept for a first visit with the protector on board. Without it the count
        // starts at 1, so phrase 55 is spoken and 2 is stored.
        if (v == 0 && !Protected())
            v = 1;
        if (v <= 7)
            NpcPhrase(54 + static_cast<int>(v), nullptr);
        // The count stops at 7, so later visits repeat phrase 61.
        SetCounterState("TALKING_PET_VISITS", v == 7 ? 7 : v + 1);
        TalkingPetOnboardTalk(0);
        return;
    }
    // No ships in the queue means the pet is caged rather than in control.
    if (CountLinks(&GlobData.npcShipQueue) == 0) {
        if (StartRaceTracking(kZibbitRace)) {
            NpcPhrase(22, nullptr);
        } else {
            NpcPhrase(110, nullptr);
            // With 27 disabled, the cage talk goes from 23 straight on to 29.
            if (State("TALKING_PET_HOME_VISITS") == 0 || !Protected())
                DisablePhrase(27);
        }
        TalkingPetCageTalk(0);
        return;
    }
    const uint32_t h = State("TALKING_PET_HOME_VISITS");
    switch (h) {
    case 0:
        Set("ZIBBIT_VISITS", 0);
        NpcPhrase(1, nullptr);
        break;
    case 1: NpcPhrase(16, nullptr); break;
    case 2: NpcPhrase(17, nullptr); break;
    case 3: NpcPhrase(18, nullptr); break;
    case 4: NpcPhrase(19, nullptr); break;
    default: break;
    }
    // The count stops at 4, so from the fifth visit on phrase 19 is repeated.
    SetCounterState("TALKING_PET_HOME_VISITS", h == 4 ? 4 : h + 1);
    // 0x4000 is bit 14; the homeworlds already known are kept by the OR.
    Set("KNOW_HOMEWORLD", State("KNOW_HOMEWORLD") | 0x4000);
    // The first visit gives the player a talk, whether protected or not. Later ones go straight to
    // the outcome: hostile with the protector, hypnosis and a peaceful segue without it.
    if (h == 0) {
        TalkingPetHypnoTalk(0);
    } else if (Protected()) {
        NpcPhrase(21, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
    } else {
        Set("PLAYER_HYPNOTIZED", 1);
        SetConversationSegue(SEGUE_PEACE);
    }
}

}  // namespace

// Completes the static description before handing out its address; the caller gets a pointer to
// g_pet itself and must not free it.
ConversationData* TalkingPetComm_init(void)
{
    g_pet.intro = TalkingPetComm_intro;
    g_pet.post = TalkingPetComm_post;
    g_pet.uninit = UninitScript;
    // Set again on each call so that the power animation waits for Power().
    g_pet.ambient[kPowerAnimation].flags |= ANIM_DISABLED;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_pet);
    // A starting value, which the intro and the farewell replace where the talk turns out
    // otherwise.
    SetConversationSegue(CurrentActivity() == ACTIVITY_FINAL_BATTLE ? SEGUE_HOSTILE : SEGUE_PEACE);
    return &g_pet;
}
