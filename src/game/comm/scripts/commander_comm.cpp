// The commander of the home starbase before it is restored: the base runs on
// low power until the flagship brings radioactives. The commander hands out
// landers and fuel, asks for the radioactives, warns about the moon base,
// and after the probe encounter lets the player name the new alliance,
// which makes the starbase available.
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/portrait_animation.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/comm/scripts/starbase_comm_common.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/game_sound.h"
#include "game/state/lua_glue.h"
#include "graphics/frames/drawable.h"
#include "game/ui/flagship_panel.h"

namespace {

using commscript::UninitScript;

// Runs the starbase talk through menus that answer a response and then offer their next choices,
// often with themselves as handler. The intro picks the entry from state rows: after the probe
// encounter, restored, on low power, or first visit. The low-power look is set by changing
// CurrentConversation's portrait, colour table and animation flags, and RestorePower undoes it in
// the middle of the talk. ExitHandler takes the closing responses and writes the rows that decide
// where the next visit begins.
constexpr int RADIOACTIVES = 6;
// This number and the next are positions in g_commander's ambient list, so reordering that list
// means changing them too.
constexpr uint16_t LOW_POWER_FLICKER = 2;
constexpr uint16_t DIM_PORTRAIT = 3;
// The base portraits of the dim base (extended game, high resolution): 40..54.
constexpr int LOW_POWER_FRAMES = 40;

void CommanderComm_intro(void);
void CommanderComm_post(void) {}

// The last two ambient entries start out disabled; LowPowerSetUp turns on the one that suits the
// resolution and game mode.
ConversationData g_commander = {
    CONV_STARBASE, nullptr, nullptr, nullptr,
    "comm.commander.graphics", "comm.commander.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_MIDDLE,
    "comm.commander.colortable", "comm.commander.music", "comm.starbas.graphics", nullptr,
    "comm.commander.lowpower.music",
    "comm.commander.dialogue",
    4,
    {
        {1, 3, ANIM_YOYO, 56, 0, 0, 6720, 0},
        {10, 30, ANIM_CIRCULAR, 21, 0, 1680, 0, 0},
        {1, 3, ANIM_COLORXFORM | ANIM_RANDOM | ANIM_DISABLED, 0, 28, 0, 56, 0},
        {40, 16, ANIM_RANDOM | ANIM_DISABLED | ANIM_NO_GLOBAL_ENABLE, 0, 168, 0, 210, 0},
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {4, 6, 0, 84, 56, 98, 70, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

PortraitOverride g_override = {2, {{0, 1, 56, 3, OVERRIDE_SKIP}, {2, 3, 56, 4, OVERRIDE_END_AT_ZERO}, {}}};

bool RadioactivesAboard(void) { return GlobData.sis.elementAmounts[RADIOACTIVES] != 0; }

void SetAmbient(int index, bool on)
{
    // An index past the end is ignored, so the flags of unused entries are never touched. The flag
    // is a negative one: switching on clears ANIM_DISABLED and leaves the other bits alone.
    if (index >= CurrentConversation.ambientCount)
        return;
    uint16_t& flags = CurrentConversation.ambient[index].flags;
    flags = static_cast<uint16_t>(on ? flags & ~ANIM_DISABLED : flags | ANIM_DISABLED);
}

// The colour table's entry the talk is brought in with (and the whole
// table's start stays where the map numbers count from).
void MoveColorTable(int entry)
{
    ConversationData& c = CurrentConversation;
    // Without a table, or without that entry, the current table stays in use.
    if (c.colorTable)
        if (StringEntry* e = StrEntry_atIndex(c.colorTable, entry))
            c.colorTable = e;
}

// The base picture: frame n of the portrait in place of its first.
void SetBasePortrait(int index)
{
    ConversationData& c = CurrentConversation;
    Frame* f = c.portraitFrame;
    // The index counts through the parent from the start of the whole set, not from the current
    // frame, which is how index 0 gets back from a dim picture. The upper bound is inclusive; an
    // index out of range keeps the picture.
    if (f && f->parent && index >= 0 && index <= f->parent->maxIndex)
        c.portraitFrame = &f->parent->frames[index];
}

// The base on low power: a random dim colour map and the flicker.
void LowPowerSetUp(void)
{
    // Gives entry 1, 2 or 3. Entry 0 is the one RestorePower returns to.
    MoveColorTable(1 + static_cast<int>(GlobalRandom() % 3));
    if (ResolutionFactor < 2) {
        SetAmbient(LOW_POWER_FLICKER, true);
        return;
    }
    if (GlobData.sis.extended) {
        SetBasePortrait(LOW_POWER_FRAMES + static_cast<int>(GlobalRandom() % 15));
        // Everything is switched off first and the dim portrait switched on afterwards; the other
        // way round, this loop would disable it again. RestorePower brings back entries 0 and 1
        // and the talking animation.
        for (int i = 0; i < CurrentConversation.ambientCount; ++i)
            SetAmbient(i, false);
        SetTalkingAnimation(false);
        SetAmbient(DIM_PORTRAIT, true);
        return;
    }
    SetAmbient(LOW_POWER_FLICKER, true);
    OverridePortraitFrame(&g_override);
}

void ExitHandler(uint16_t r);
void FirstMenu(uint16_t r);
void WaitingMenu(uint16_t r);
void RadioactivesMenu(uint16_t r);
void QuestionsMenu(uint16_t r);
void BaseMenu(uint16_t r);
void MoonMenu(uint16_t r);

// The landers and fuel the base hands out, in every menu that offers them.
bool Supplies(uint16_t r)
{
    // The menus pass on any response they do not know, 0 included, so the default case must stay
    // free of side effects. The result tells whether a supply was handed out.
    switch (r) {
    case 84:
    case 85:
        NpcPhrase(r == 84 ? 11 : 6, nullptr);
        ++GlobData.sis.numLanders;
        DrawSisLanders();
        UpdateSisGauges(4, 0, 0);
        // From now on SupplyOffers words the request as 85 instead of 84.
        if (r == 84)
            setGameState("LANDERS_LOST", 1);
        return true;
    case 86:
    case 87:
        NpcPhrase(2, nullptr);
        UpdateSisGauges(0, 500, 0);
        setGameState("GIVEN_FUEL_BEFORE", 1);
        return true;
    case 88:
        NpcPhrase(3, nullptr);
        UpdateSisGauges(0, 500, 0);
        return true;
    default:
        return false;
    }
}

void SupplyOffers(ResponseHandler handler, bool baseMenu)
{
    // A lander is offered only to a ship that has none, so the one handed out in Supplies ends the
    // offer. Fuel is offered below 200, with 88 replacing 86 or 87 once some has been given.
    if (GlobData.sis.numLanders == 0 && getGameState("VYLLIX_BOMB_STATE") < 2)
        AddPlayerResponse(getGameState("LANDERS_LOST") ? 85 : 84, handler, nullptr);
    if (GlobData.sis.fuel < 200)
        AddPlayerResponse(getGameState("GIVEN_FUEL_BEFORE") ? 88 : (baseMenu ? 87 : 86), handler, nullptr);
}

void FirstMenu(uint16_t r)
{
    if (r == 57) {
        NpcPhrase(7, nullptr);
    } else if (r == 58) {
        NpcPhrase(8, nullptr);
        // With the cargo aboard the talk goes straight to handing it over. Otherwise just 60 and
        // 61 are offered, and the early return keeps supplies and the exit out of this step.
        if (RadioactivesAboard()) {
            RadioactivesMenu(0);
        } else {
            AddPlayerResponse(60, FirstMenu, nullptr);
            AddPlayerResponse(61, FirstMenu, nullptr);
        }
        return;
    } else if (r == 59 || r == 60) {
        NpcPhrase(20, nullptr);
    } else if (r == 61) {
        NpcPhrase(19, nullptr);
    } else if (r == 65) {
        NpcPhrase(23, nullptr);
        DisablePhrase(65);
    } else {
        Supplies(r);
    }
    // Checked after every reply that gets this far, so a ship carrying radioactives never sees the
    // supply menu on its first visit.
    if (RadioactivesAboard()) {
        RadioactivesMenu(0);
        return;
    }
    SupplyOffers(FirstMenu, false);
    AddPlayerResponse(66, ExitHandler, nullptr);
    if (IsPhraseEnabled(65))
        AddPlayerResponse(65, FirstMenu, nullptr);
}

void WaitingMenu(uint16_t r)
{
    if (r == 52) {
        NpcPhrase(23, nullptr);
        DisablePhrase(52);
    } else {
        // The intro passes 0, which Supplies ignores, so the first call just builds the menu.
        Supplies(r);
    }
    SupplyOffers(WaitingMenu, false);
    AddPlayerResponse(53, ExitHandler, nullptr);
    if (IsPhraseEnabled(52))
        AddPlayerResponse(52, WaitingMenu, nullptr);
}

// The radioactives restore the base: full power, the normal colours and
// music, and the questions about what happened.
void RestorePower(void)
{
    setGameState("RADIOACTIVES_PROVIDED", 1);
    NpcPhrase(17, nullptr);
    NpcPhrase(18, nullptr);
    // Speech is split around the change: this call comes before the lights, colours and music
    // switch, and the 0xFFFF call comes after it.
    PlayNpcSpeech(1);
    SetAmbient(LOW_POWER_FLICKER, false);
    if (ResolutionFactor == 2) {
        if (GlobData.sis.extended) {
            // Undoes the extended game's part of LowPowerSetUp; each setting changed there needs
            // its counterpart here.
            SetBasePortrait(0);
            SetAmbient(0, true);
            SetAmbient(1, true);
            SetAmbient(DIM_PORTRAIT, false);
            SetTalkingAnimation(true);
        }
        PortraitOverride full = g_override;
        full.entries[1].flags = OVERRIDE_END_AT_ZERO;
        full.entries[2].flags = OVERRIDE_SKIP;
        OverridePortraitFrame(&full);
    }
    FadeCommColorMap(0, 420);
    MoveColorTable(0);
    // The flag was set in init because the base had no power. Clearing it after the switch keeps
    // it in step with the music now chosen.
    if (g_commResourceFlags & COMM_ALT_MUSIC) {
        SwitchCommMusic(CurrentConversation.musicKey, 160, 840);
        g_commResourceFlags = static_cast<uint8_t>(g_commResourceFlags & ~COMM_ALT_MUSIC);
    }
    PlayNpcSpeech(0xFFFF);
}

void RadioactivesMenu(uint16_t r)
{
    if (r == 54) {
        RestorePower();
        // 0 matches no question, so this only offers the first ones.
        QuestionsMenu(0);
        return;
    }
    if (r == 55)
        NpcPhrase(9, nullptr);
    else if (r == 56)
        NpcPhrase(10, nullptr);
    // All three come back after 55 or 56, so handing over the radioactives is the one way out of
    // this menu.
    AddPlayerResponse(54, RadioactivesMenu, nullptr);
    AddPlayerResponse(55, RadioactivesMenu, nullptr);
    AddPlayerResponse(56, RadioactivesMenu, nullptr);
}

bool OfferFirstEnabled(std::initializer_list<uint16_t> responses, ResponseHandler handler)
{
    // List order is the order of the conversation. As QuestionsMenu disables each answered
    // question, the next call finds the one after it: with 63 used up, 67 is offered. False means
    // none is left.
    for (uint16_t q : responses) {
        if (IsPhraseEnabled(q)) {
            AddPlayerResponse(q, handler, nullptr);
            return true;
        }
    }
    return false;
}

void OfferGroupX(void)
{
    if (!OfferFirstEnabled({63, 67, 68, 69}, QuestionsMenu))
        OfferFirstEnabled({89}, QuestionsMenu);
}

void OfferGroupY(void)
{
    if (OfferFirstEnabled({62, 70}, QuestionsMenu))
        return;
    // Reached once 62 and 70 are used up. It has no condition of its own, so the questions always
    // leave a way on to the next menu.
    AddPlayerResponse(71, getGameState("MOONBASE_DESTROYED") ? MoonMenu : BaseMenu, nullptr);
}

void QuestionsMenu(uint16_t r)
{
    struct Answer { uint16_t response, phrase; };
    static const Answer kAnswers[] = {{62, 21}, {63, 22}, {67, 25}, {68, 26}, {69, 27}, {70, 29}};
    static const Answer kFollowUps[] = {{90, 40}, {91, 41}, {92, 42}};
    for (const Answer& a : kAnswers) {
        if (a.response == r) {
            NpcPhrase(a.phrase, nullptr);
            DisablePhrase(r);
        }
    }
    for (const Answer& a : kFollowUps)
        if (a.response == r)
            NpcPhrase(a.phrase, nullptr);
    // The three follow-ups stand alone for one step. After one is answered the usual groups
    // return, and since 89 is now disabled the other two are not offered again.
    if (r == 89) {
        NpcPhrase(39, nullptr);
        DisablePhrase(89);
        AddPlayerResponse(90, QuestionsMenu, nullptr);
        AddPlayerResponse(91, QuestionsMenu, nullptr);
        AddPlayerResponse(92, QuestionsMenu, nullptr);
        return;
    }
    // The group just asked about goes first, so its next question heads the list: after 62 comes
    // 70, then the other group's question.
    if (r == 62 || r == 70) {
        OfferGroupY();
        OfferGroupX();
    } else {
        OfferGroupX();
        OfferGroupY();
    }
}

void BaseMenu(uint16_t r)
{
    // Unlike in the other menus, 0 speaks a greeting here, used when the intro enters directly; 71
    // arrives from the questions and gets its own opening.
    if (r == 0) {
        NpcPhrase(32, nullptr);
    } else if (r == 71) {
        NpcPhrase(28, nullptr);
    } else if (r == 72 || r == 74) {
        if (getGameState("STARBASE_YACK_STACK1")) {
            NpcPhrase(43, nullptr);
        } else {
            NpcPhrase(30, nullptr);
            setGameState("STARBASE_YACK_STACK1", 1);
        }
    } else {
        Supplies(r);
    }
    SupplyOffers(BaseMenu, true);
    AddPlayerResponse(getGameState("WILL_DESTROY_BASE") ? 93 : 73, ExitHandler, nullptr);
    AddPlayerResponse(getGameState("STARBASE_YACK_STACK1") ? 74 : 72, BaseMenu, nullptr);
}

void MoonMenu(uint16_t r)
{
    if (r == 76) {
        NpcPhrase(36, nullptr);
        AddPlayerResponse(77, ExitHandler, nullptr);
        AddPlayerResponse(78, ExitHandler, nullptr);
        AddPlayerResponse(79, ExitHandler, nullptr);
        return;
    }
    // 71 arrives from the questions; the 0 from the intro gets the greeting instead.
    NpcPhrase(r == 71 ? 28 : 32, nullptr);
    AddPlayerResponse(75, ExitHandler, nullptr);
    AddPlayerResponse(76, MoonMenu, nullptr);
}

void ExitHandler(uint16_t r)
{
    switch (r) {
    case 49:
    case 50:
    case 51:
        // Clearing the row keeps the intro from repeating this branch. The base becomes available
        // here, before a name is chosen, and this is the one exit case that offers further
        // responses.
        setGameState("PROBE_GOSTRANE_ENCOUNTER", 0);
        NpcPhrase(r == 49 ? 45 : r == 50 ? 46 : 44, nullptr);
        NpcPhrase(12, nullptr);
        for (uint16_t name : {80, 81, 82, 83})
            AddPlayerResponse(name, ExitHandler, nullptr);
        setGameState("STARBASE_AVAILABLE", 1);
        return;
    case 53: NpcPhrase(1, nullptr); return;
    case 66: NpcPhrase(24, nullptr); return;
    case 73:
        NpcPhrase(31, nullptr);
        setGameState("WILL_DESTROY_BASE", 1);
        return;
    case 75:
    case 77:
    case 78:
    case 79:
        NpcPhrase(r == 77 ? 37 : r == 79 ? 38 : 35, nullptr);
        NpcPhrase(33, nullptr);
        // Makes the next visit open with the probe encounter branch, which the intro tests before
        // anything else.
        setGameState("PROBE_GOSTRANE_ENCOUNTER", 1);
        return;
    case 80:
    case 81:
    case 82:
        // 80, 81 and 82 give phrases 13, 14 and 15 and names 0, 1 and 2. Response 83 lands in the
        // default case as name 3, so any new exit response needs a case of its own or it would set
        // the name too.
        NpcPhrase(13 + (r - 80), nullptr);
        setGameState("NEW_ALLIANCE_NAME", r - 80);
        NpcPhrase(48, nullptr);
        return;
    case 93: NpcPhrase(47, nullptr); return;
    default:
        NpcPhrase(16, nullptr);
        setGameState("NEW_ALLIANCE_NAME", 3);
        NpcPhrase(48, nullptr);
        return;
    }
}

void CommanderComm_intro(void)
{
    if (ResolutionFactor == 2)
        CurrentConversation.ambient[0].frameTimeBase = 21;
    if (getGameState("PROBE_GOSTRANE_ENCOUNTER")) {
        NpcPhrase(34, nullptr);
        AddPlayerResponse(51, ExitHandler, nullptr);
        AddPlayerResponse(49, ExitHandler, nullptr);
        AddPlayerResponse(50, ExitHandler, nullptr);
    } else if (getGameState("STARBASE_VISITED") && getGameState("RADIOACTIVES_PROVIDED")) {
        if (getGameState("MOONBASE_DESTROYED"))
            MoonMenu(0);
        else
            BaseMenu(0);
    } else if (getGameState("STARBASE_VISITED")) {
        LowPowerSetUp();
        NpcPhrase(5, nullptr);
        if (RadioactivesAboard())
            RadioactivesMenu(0);
        else
            WaitingMenu(0);
    } else {
        LowPowerSetUp();
        // Recorded before any choice is made, so leaving early still sends the next visit down the
        // waiting path.
        setGameState("STARBASE_VISITED", 1);
        NpcPhrase(4, nullptr);
        AddPlayerResponse(57, FirstMenu, nullptr);
        AddPlayerResponse(58, FirstMenu, nullptr);
        AddPlayerResponse(59, FirstMenu, nullptr);
    }
}

}  // namespace

ConversationData* CommanderComm_init(void)
{
    g_commander.intro = CommanderComm_intro;
    g_commander.post = CommanderComm_post;
    g_commander.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetStarbaseSubtitlePlacement(&g_commander);
    // Decided before the talk starts from the same row RestorePower sets, so a restored base keeps
    // its normal music on later visits.
    if (getGameState("RADIOACTIVES_PROVIDED") == 0)
        g_commResourceFlags |= COMM_ALT_MUSIC;
    if (ResolutionFactor == 2)
        g_commResourceFlags |= COMM_ALT_PORTRAIT;
    SetConversationSegue(SEGUE_PEACE);
    return &g_commander;
}
