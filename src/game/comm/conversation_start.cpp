/*
 * Chooses a conversation for the encounter at hand, runs it and decides whether a battle follows.
 * ConverseWithEncounter picks an id from the activity, the game state or the lead ship of the NPC
 * queue; StartConversation copies that id's record into CurrentConversation and works through the
 * hooks in g_commEncounter. The BATTLE_SEGUE state carries the decision: set on entry it brings
 * the alert before the talk, set afterwards it brings the battle. The hooks have to be filled
 * before a conversation starts, because they are called without a null check.
 */
#include "game/comm/conversation_start.h"

#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "game/battle/space_bodies.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/comm_scripts.h"
#include "game/state/escort_fleet.h"
#include "game/ui/flagship_panel.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/link_queue.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_title_box.h"
#include "game/world/ip_geometry.h"
#include "game/world/world_names.h"
#include "game/world/system_visit.h"
#include "game/state/star_data.h"
#include "graphics/drawing/drawing_api.h"

ConversationData CurrentConversation{};
uint8_t g_commResourceFlags = 0;

namespace {

// Indexed by race, so the order of the entries matters: race 3 gives 3, races 2, 20, 22, 23 and 24
// share 26, and race 26 gives 24.
constexpr int kRaceIds[27] = {
    0,  1,  26, 3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    // Race 20 talks through the VYLLIX script like the other fleets without
    // a conversation of their own: its own conversation (20) is started only
    // by the special systems, never by meeting its fleet.
    26, 21, 26, 26, 26, 25, 24,
};

bool Ending(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }

void EmptyNpcQueue(void) { ReinitQueue(&GlobData.npcShipQueue); }

uint8_t FirstNpcRace(void)
{
    // An empty queue gives 0xFF, which ConversationIdOfRace turns into -1 and
    // ConverseWithEncounter then into CONV_VYLLIX.
    QueueLink* link = GetLinkByIndex(&GlobData.npcShipQueue, 0);
    return link ? LinkAs<ShipFragment>(link)->raceIndex : 0xFF;
}

// A moon of the visit without a name of its own is called by its planet's
// name and its letter; the special kinds of moon (the starbase, the
// colonies) are not lettered.
bool MoonTakesItsLetter(void)
{
    if (!IsMoonWorld() || g_optTextGradients != 2 || GetWorldProperName())
        return false;
    // g_systemVisit is read without a null check, so the caller has to test it first, as
    // StartConversation does.
    const uint8_t type = g_systemVisit->nearWorld->type;
    return type != 252 && type != 253 && type != 255;
}

}  // namespace

// Filled before any dynamic start-up, so that the kernel's fill at start is
// never overwritten.
constinit CommEncounterOps g_commEncounter = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              RunConversationSession};

int ConversationIdOfRace(int race)
{
    if (race < 0 || race >= 27)
        return -1;
    return kRaceIds[race];
}

// Not the inverse of ConversationIdOfRace: ids 26 and 28 give races 16 and 11, and ids outside the
// table give 2. Id 25 finds 25 in the table, but the last test turns it into 2, so the result
// stays below 25.
int RaceOfConversationId(int id)
{
    static const int table[30] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                  15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 16, 2,  11, 2};
    if (id < 0 || id >= 30)
        return 2;
    const int race = table[id];
    return race >= 25 ? 2 : race;
}

// Takes the fixed side parts, scaled by the resolution, off the screen width and centres the text
// in the rest. With ResolutionFactor 0, ScreenWidth 320 and WindowType other than 1, a is 243, the
// baseline x is 1 + 241 / 2 = 121 and the width is 225. With WindowType 1, a is 210, x is 105 and
// the width is 192.
void SetCommonSubtitlePlacement(ConversationData* data)
{
    const int s = ResolutionFactor;
    const int w = WindowType == 1 ? 1 : 0;
    const int f = WindowType == 1 ? 16 << s : 0;
    const int a = ScreenWidth - (64 << s) - (13 << s) - (w << s) - 2 * f;
    data->textBaseline = Point{static_cast<int16_t>((1 << s) + (a - (2 << s)) / 2), 0};
    data->textWidth = static_cast<uint16_t>(a - (16 << s) - (2 << s));
}

ConversationData* GetConversationData(int id)
{
    switch (id) {
    case CONV_TEMURAK: return TemurakComm_init();
    case CONV_OMBERLUX_PROBE: return OmberluxProbeComm_init();
    case CONV_GOSTRANE: return GostraneComm_init();
    case CONV_DRAVVI: return DravviComm_init();
    case CONV_RINDAK: return RindakComm_init();
    case CONV_OMBERLUX: return OmberluxComm_init();
    case CONV_QUENDEL: return QuendelComm_init();
    case CONV_HARNASK: return HarnaskComm_init();
    case CONV_WEZZET: return WezzetComm_init();
    case CONV_PLIM: return PlimComm_init();
    case CONV_HOLLEK: return HollekComm_init();
    case CONV_ZIBBIT: return ZibbitComm_init();
    case CONV_LYSSANE: return LyssaneComm_init();
    case CONV_TALKING_PET: return TalkingPetComm_init();
    case CONV_XANDREL:
    case CONV_XANDREL_ALIAS: return XandrelComm_init();
    case CONV_GANZ: return GanzComm_init();
    case CONV_FENLIMBOP: return FenlimbopComm_init();
    case CONV_SORVANE: return SorvaneComm_init();
    case CONV_NUVARI: return NuvariComm_init();
    case CONV_BROGMASH: return BrogmashComm_init();
    case CONV_CORVATH_REBEL: return CorvathRebelComm_init();
    case CONV_CORVATH: return CorvathComm_init();
    case CONV_STARBASE: return getGameState("STARBASE_AVAILABLE") ? StarbaseComm_init() : CommanderComm_init();
    case CONV_KESSIK:
        // The 0x80 bit has to be read here, before the talk, because StartConversation sets this
        // state to 0 afterwards.
        return (getGameState("GLOBAL_FLAGS_AND_DATA") & 0x80) ? HushwardComm_init() : KessikComm_init();
    default: return VyllixComm_init();
    }
}

// Calling it again for the same moon changes nothing, since a name that already ends in the suffix
// is accepted as it is. In an 8-byte buffer "Titan" with moon 0 becomes "Titan-A", while "Saturn"
// leaves no room for the terminator and is cut to "Satur-A" with a false result.
bool AppendMoonSuffix(char* name, size_t size, int moonNumber)
{
    const char suffix[3] = {'-', static_cast<char>('A' + moonNumber), '\0'};
    const size_t length = strnlen(name, size);
    if (length >= 2 && std::strcmp(name + length - 2, suffix) == 0)
        return true;
    if (length + 2 >= size) {
        LogMessage(log_Warning, "Warning: the moon's name '%.*s' is too long for its letter", static_cast<int>(size - 1),
                   name);
        if (size >= 3) {
            name[size - 3] = suffix[0];
            name[size - 2] = suffix[1];
            name[size - 1] = '\0';
        }
        return false;
    }
    name[length] = suffix[0];
    name[length + 1] = suffix[1];
    name[length + 2] = '\0';
    return true;
}

void DrawCommLocation(void)
{
    if (IsInHyperOrQuasispace()) {
        const Point p = FlagshipStarmapPosition();
        DrawHyperspaceCoordinates(MakePoint(p.x, p.y));
    } else if (GlobData.sis.planetName[0] == '\0') {
        if (g_currentStar)
            DrawHyperspaceCoordinates(MakePoint(g_currentStar->x, g_currentStar->y));
    } else {
        DrawSisMessage(GlobData.sis.planetName);
    }
}

// Returns 1 only when a battle was fought, else 0; endEncounter is called on both ways out.
int StartConversation(int id)
{
    // The load mark is cleared at once, so the screen is rebuilt for the first conversation after
    // a load and not for later ones.
    if (LastActivity.load() & CHECK_LOAD) {
        LastActivity.fetch_and(static_cast<uint16_t>(~CHECK_LOAD));
        if (id != CONV_STARBASE) {
            // The letter has to be in planetName before DrawCommLocation shows that name below.
            if (g_systemVisit && CurrentActivity() != ACTIVITY_FINAL_BATTLE && MoonTakesItsLetter())
                AppendMoonSuffix(GlobData.sis.planetName, sizeof GlobData.sis.planetName, MoonNumber());
            if ((LastActivity.load() & 0xFF) == 0) {
                DrawScreenFrame();
            } else {
                RefreshSisDisplay(8);
                DrawSpaceWindowBevel();
            }
            DrawSisTitle(nullptr);
            DrawCommLocation();
        }
    }
    // The alias starts the same script but skips the race tracking and the building of side 1.
    if (id == CONV_XANDREL_ALIAS) {
        id = CONV_XANDREL;
    } else if (id == CONV_CORVATH_REBEL) {
        // Race 25 is passed directly because RaceOfConversationId would give 2 in its place.
        StartRaceTracking(25);
        g_commEncounter.buildBattleSide(1);
    } else {
        StartRaceTracking(static_cast<uint16_t>(RaceOfConversationId(id)));
        if (id == CONV_TALKING_PET)
            (void)getGameState("TALKING_PET_ON_SHIP");
        if (id != CONV_VYLLIX && id != CONV_LYSSANE)
            g_commEncounter.buildBattleSide(1);
    }
    // The record is copied, so the hooks below and the phrase functions work on
    // CurrentConversation. With a null record the previous contents stay there, which is why the
    // later steps test data and not the copy.
    ConversationData* data = GetConversationData(id);
    if (data)
        CurrentConversation = *data;

    if (getGameState("BATTLE_SEGUE")) {
        if (g_commEncounter.runEncounterAlert()) {
            setGameState("BATTLE_SEGUE", 1);
            if (data) {
                // The session does not run when the alert ends in a fight, so the script's closing
                // hooks are called here. The post hook is left out on an abort or load, but uninit
                // still runs.
                if (!Ending() && CurrentConversation.post)
                    CurrentConversation.post();
                if (CurrentConversation.uninit)
                    CurrentConversation.uninit();
            }
        } else if (!data) {
            // Talking was chosen but there is no script to run, so the meeting stays hostile and
            // the battle below can follow.
            setGameState("BATTLE_SEGUE", 1);
        } else {
            // Cleared before the talk, so that a battle follows only if the conversation sets it
            // again, for instance through SetConversationSegue.
            setGameState("BATTLE_SEGUE", 0);
            g_commEncounter.runSession();
        }
    } else if (data) {
        g_commEncounter.runSession();
    }

    if (!Ending()) {
        // With the queue emptied the link count below is 0, so no battle starts even if
        // BATTLE_SEGUE is set.
        if (CurrentActivity() == ACTIVITY_FINAL_BATTLE && (GlobData.SoundFlags & 0x20))
            EmptyNpcQueue();
        setGameState("GLOBAL_FLAGS_AND_DATA", 0);
        if (getGameState("BATTLE_SEGUE") && CountLinks(&GlobData.npcShipQueue) > 0) {
            if (GlobData.sis.extended && getGameState("XANDREL_PROTECTING_VALDECOR")) {
                FreeBattlePlanetFrames();
                LoadBattlePlanetFrames(static_cast<uint8_t>(getGameState("BATTLE_PLANET")));
            }
            // Side 1 was built before the talk for most ids; side 0 is built only now that the
            // battle is certain.
            g_commEncounter.buildBattleSide(0);
            g_commEncounter.runEncounterBattle();
            g_commEncounter.endEncounter();
            return 1;
        }
        setGameState("BATTLE_SEGUE", 0);
    }
    g_commEncounter.endEncounter();
    return 0;
}

// Handles three cases in order: the final battle, a CHECK_LOAD in NextActivity, and an ordinary
// meeting led by the first ship in the queue. The first two return early and never reach the
// handling of survivors.
void ConverseWithEncounter(void)
{
    if (CurrentActivity() == ACTIVITY_FINAL_BATTLE) {
        EmptyNpcQueue();
        AddShipToQueue(26, &GlobData.npcShipQueue, 0);
        StartConversation(CONV_TALKING_PET);
        if (!Ending() && GlobData.sis.crewEnlisted != CREW_GAME_LOST)
            ReplaceActivityWord(ACTIVITY_GAME_END);
        return;
    }
    if (NextActivity.load() & CHECK_LOAD) {
        // Saved before the talk and written back after it, so that changes made meanwhile do not
        // last; only the low 8 bits are kept.
        const uint32_t escape = getGameState("ESCAPE_COUNTER");
        int id;
        // The first match wins. With FOUND_PLUTO_KESSIK not 1, flags of 0 give CONV_TALKING_PET,
        // 0x90 gives CONV_GOSTRANE because of its 0x10 bit, and 0x80 gives CONV_VYLLIX.
        if (getGameState("FOUND_PLUTO_KESSIK") == 1)
            id = CONV_KESSIK;
        else if (getGameState("GLOBAL_FLAGS_AND_DATA") == 0)
            id = CONV_TALKING_PET;
        else if (getGameState("GLOBAL_FLAGS_AND_DATA") & 0x30)
            id = CONV_GOSTRANE;
        else
            id = CONV_VYLLIX;
        StartConversation(id);
        if (GlobData.sis.crewEnlisted != CREW_GAME_LOST) {
            uint16_t next = static_cast<uint16_t>(GameActivity.load() & ~START_ENCOUNTER);
            if (CurrentActivity() == ACTIVITY_SOLAR_SYSTEM)
                next |= START_INTERPLANETARY;
            NextActivity = next;
            SetActivityFlags(CHECK_LOAD);
        }
        setGameState("ESCAPE_COUNTER", static_cast<int>(escape & 0xFF));
        return;
    }
    if (IsInHyperOrQuasispace()) {
        EmptyNpcQueue();
        // This conversation replaces the meeting: no ships are loaded, and the return skips the
        // storing of survivors.
        if (getGameState("QUENDEL_SPACE_SIDE") > 1) {
            StartConversation(CONV_QUENDEL);
            return;
        }
        g_commEncounter.loadEncounterShips();
    }
    // The race is kept from before the conversation, since a battle may change the queue that the
    // tests below would otherwise read.
    const uint8_t race = FirstNpcRace();
    const int id = ConversationIdOfRace(race);
    const int battle = StartConversation(id < 0 ? CONV_VYLLIX : id);
    if (Ending())
        return;
    // In a solar system race 1 loses its queue whether or not it fought, race 16 only when it did
    // not fight, and other races keep theirs.
    if (race == 1) {
        if (CurrentActivity() == ACTIVITY_SOLAR_SYSTEM) {
            EmptyNpcQueue();
            return;
        }
    } else if (CurrentActivity() == ACTIVITY_SOLAR_SYSTEM) {
        if (race == 16 && !battle)
            EmptyNpcQueue();
        return;
    }
    if (IsInHyperOrQuasispace()) {
        // The survivors have to be stored before the queue is emptied, and the flag tells the hook
        // whether a battle took place.
        g_commEncounter.storeEncounterSurvivors(battle != 0);
        EmptyNpcQueue();
    }
}
