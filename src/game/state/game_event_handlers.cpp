// The 18 game-event handlers: the portal's calendar, the daily growth and
// travel of the species fleets, and the story's fleet missions.
#include <algorithm>
#include <cstdint>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/utils.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/game_hooks.h"
#include "game/state/star_data.h"

namespace {

// Race indexes (positions in the race queue).
enum : uint16_t {
    // The daily walk and the hunter's search compare a running count with these numbers, so the
    // values and the order of the race queue must change together.
    RACE_DRAVVI = 4,
    RACE_RINDAK = 5,
    RACE_KESSIK = 6,
    RACE_NUVARI = 7,
    RACE_BROGMASH = 8,
    RACE_HOLLEK = 9,
    RACE_CORVATH = 11,
    RACE_HARNASK = 13,
    RACE_GOSTRANE = 14,
    RACE_WEZZET = 15,
    RACE_XANDREL = 18,
    RACE_FENLIMBOP = 19,
    RACE_LYSSANE = 20,
    RACE_TEMURAK = 21,
    RACE_CORVATH_REBELS = 25,
};

// Plots of the story's systems.
enum : uint8_t {
    PLOT_HOME = 0,
    PLOT_SOL = 1,
    PLOT_KESSIK_HOME = 5,
    PLOT_FENLIMBOP_HOME = 6,
    PLOT_VALDECOR_BASE = 29,
    PLOT_CORVATH_HOME = 38,
    PLOT_BROGMASH_HOME = 41,
    PLOT_WEZZET_TRAP = 54,
    PLOT_HOME_RETURN = 71,
};

constexpr uint8_t kPostponeDays = 7;

// Arrival is tested by exact equality, which works because the last day of a journey covers all of
// the way that is left.
struct FleetPoint {
    int16_t x, y;
    bool operator==(const FleetPoint&) const = default;
};

RaceFleet* Race(uint16_t index) { return GetRaceFleet(index); }

FleetPoint LocationOf(const RaceFleet* f) { return {f->locationX, f->locationY}; }
FleetPoint DestinationOf(const RaceFleet* f) { return {f->destinationX, f->destinationY}; }

// Where the fleet stands at the plot (home for PLOT_HOME). A plot the fleet
// seeding does not know leaves the fleet where it is, so that a journey there
// still ends and runs its arrival event.
FleetPoint PlotLocation(const RaceFleet* f, uint8_t plot)
{
    const uint32_t p = Hook_fleetLocation(f, plot);
    if (p == 0xFFFFFFFF)
        return LocationOf(f);
    // x is in the low half and y in the high: 0x00640032 is x 50, y 100.
    return {static_cast<int16_t>(p & 0xFFFF), static_cast<int16_t>(p >> 16)};
}

// Only sets the course; ApplyDailyTravel moves the fleet. A journey under way is replaced together
// with its arrival event. With 0 days nothing moves and the event does not run, so `days` must be
// at least 1.
void Send(RaceFleet* f, FleetPoint to, uint8_t days, uint8_t arrivalEvent)
{
    f->destinationX = to.x;
    f->destinationY = to.y;
    f->daysLeft = days;
    f->arrivalEvent = arrivalEvent;
}

// Both fields must go: a rate left behind with growth 0 would still take a point away at each
// borrow.
void StopGrowth(RaceFleet* f)
{
    f->growth = 0;
    f->growthRate = 0;
}

// Spreads a change of `amount` strength points over `days` days: whole
// points a day in `growth`, the remainder in 256ths in `growthRate`.
// A gain of less than a point a day has no whole points to carry its
// direction, and a borrow would take a point away: it is marked as a rising
// fraction instead.
void SpreadStrengthChange(RaceFleet* f, unsigned amount, unsigned days, bool loss)
{
    // `days` must not be 0. The cap keeps the daily part within the signed 8-bit field. A loss of
    // 100 over 14 days gives -7 a day and a remainder of 2, stored as 2 * 256 / 14 = 36.
    const int perDay = std::min<int>(static_cast<int>(amount / days), 127);
    f->growth = static_cast<int8_t>(loss ? -perDay : perDay);
    f->growthRate = static_cast<uint8_t>(((amount % days) * 256) / days);
    if (!loss && perDay == 0 && f->growthRate != 0)
        f->growth = GROWTH_RISING_FRACTION;
}

void LoseOver(RaceFleet* f, unsigned amount, unsigned days, bool resetError)
{
    SpreadStrengthChange(f, amount, days, true);
    // Starting near the middle of the 256 steps spreads the extra points evenly. With rate 36 the
    // borrows fall on days 4 and 11 of 14, so 14 * 7 + 2 makes the full 100.
    if (resetError)
        f->growthError = 127;
}

void Kill(RaceFleet* f)
{
    f->strength = 0;
    f->allianceState = 0;
}

// Whether the flagship is inside the solar system of the plot's star.
bool FlagshipInSystemOf(uint8_t plot)
{
    return CurrentActivity() == ACTIVITY_SOLAR_SYSTEM && g_currentStar && g_currentStar->plotId == plot;
}

void QueueIn(int16_t months, int16_t days, int16_t years, uint8_t event)
{
    AddGameEvent(RELATIVE_EVENT, months, days, years, event);
}

void RunNow(uint8_t event) { AddGameEvent(RELATIVE_EVENT, 0, 0, 0, event); }

// One day of a fleet's strength change. The fractional part is carried by
// `growthError`: each day it drops by `growthRate`, and a borrow adds one
// more point in the direction of the growth (up for a rising fraction). A
// fleet whose growth has stopped (no fractional part) changes by nothing.
// The new strength is worked out signed, so a decline past 0 kills the
// fleet.
void ApplyDailyGrowth(RaceFleet* f)
{
    const bool risingFraction = f->growth == GROWTH_RISING_FRACTION;
    int change = risingFraction ? 0 : f->growth;
    const uint8_t oldError = f->growthError;
    // The 8-bit wrap is wanted: 19 less 36 leaves 239, and that day counts as a borrow.
    f->growthError = static_cast<uint8_t>(oldError - f->growthRate);
    if (f->growthRate != 0 && f->growthRate >= oldError)
        change += risingFraction || f->growth > 0 ? 1 : -1;
    const int strength = static_cast<int>(f->strength) + change;
    if (strength <= 0)
        Kill(f);
    else
        f->strength = static_cast<uint16_t>(std::min<int>(strength, MAX_FLEET_STRENGTH));
}

// One day of travel: an equal share of the way left; on the last day the
// fleet's arrival event runs.
void ApplyDailyTravel(RaceFleet* f)
{
    const int days = f->daysLeft;
    // Dividing by the days still left makes up for rounding: 100 units in 3 days go as 33, 33 and
    // 34, ending exactly on the destination. The caller makes sure that `days` is not 0.
    f->locationX = static_cast<int16_t>(f->locationX + (f->destinationX - f->locationX) / days);
    f->locationY = static_cast<int16_t>(f->locationY + (f->destinationY - f->locationY) / days);
    // Stored before the event runs, because an arrival handler may read daysLeft or send the fleet
    // off again.
    f->daysLeft = static_cast<uint8_t>(days - 1);
    if (f->daysLeft == 0 && f->arrivalEvent != NO_ARRIVAL_EVENT)
        EventHandler(f->arrivalEvent);
}

uint8_t DaysForDistance(uint32_t distance)
{
    if (distance < 158)
        return 1;
    // 158 units a day; 40447 / 158 is 255, the largest count the 8-bit field holds. The result is
    // never 0, so the journey has a last day on which its event runs.
    if (distance <= 40447)
        return static_cast<uint8_t>(distance / 158);
    return 255;
}

}  // namespace

int quendel_entrance_event(void)
{
    setGameState("QUENDEL_SPACE", 1);
    LogMessage(log_Info, "The natural portal to quasispace opens.");
    QueueIn(0, 3, 0, QUENDEL_EXIT_EVENT);
    return 0;
}

int quendel_exit_event(void)
{
    setGameState("QUENDEL_SPACE", 0);
    LogMessage(log_Info, "The natural portal to quasispace closes.");
    // The next opening is on the 17th of the following month, whatever day this runs: from 20
    // December 2155 it is 17 January 2156.
    int month = GlobData.clock.month + 1;
    int year = GlobData.clock.year;
    if (month > 12) {
        month = 1;
        ++year;
    }
    AddGameEvent(ABSOLUTE_EVENT, static_cast<int16_t>(month), 17, static_cast<int16_t>(year), QUENDEL_ENTRANCE_EVENT);
    return 0;
}

// Runs once a day for the whole race queue and queues itself for the next day; a return before
// that last call would stop the fleets for good. Arrival events run inside the walk, so their
// handlers must leave the links of the race queue in place.
int hyperspace_encounter_event(void)
{
    unsigned index = 0;
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ, ++index) {
        RaceFleet* f = LinkAs<RaceFleet>(l);
        if (f->strength == 0 || f->strength == INFINITE_FLEET)
            continue;
        ApplyDailyGrowth(f);
        if (f->strength == 0)
            continue;  // a fleet that died on the way goes no further
        // With the option on, the hunter neither moves nor counts its days down, so its arrival
        // event does not come.
        if (f->daysLeft > 0 && !(index == RACE_TEMURAK && g_optTemuStahp))
            ApplyDailyTravel(f);
    }
    if (IsInHyperspace())
        Hook_spawnHyperspaceEncounters();
    QueueIn(0, 1, 0, HYPERSPACE_ENCOUNTER_EVENT);
    return 0;
}

int temu_rak_victorious_event(void)
{
    if (getGameState("HOLLEK_NUVARI_MISSION") == 0)
        RunNow(TEMU_RAK_GENOCIDE_EVENT);
    else
        QueueIn(0, 0, 1, TEMU_RAK_GENOCIDE_EVENT);
    return 0;
}

// The low bit of the mission count holds the heading: odd is out to the Corvath home, even is at
// home or on the way back. From 0 the fleet goes out (1) and is absorbed on arrival (2). A call
// made on the way turns it back instead (2), and after a rest at home it goes out again (3).
int advance_dravvi_mission(void)
{
    RaceFleet* f = Race(RACE_DRAVVI);
    if (!f || f->strength == 0)
        return 0;
    const FleetPoint corvathHome = PlotLocation(f, PLOT_CORVATH_HOME);
    const FleetPoint home = PlotLocation(f, PLOT_HOME);
    uint8_t mission = static_cast<uint8_t>(getGameState("DRAVVI_MISSION"));
    auto sendOut = [&](FleetPoint to) {
        setGameState("DRAVVI_ON_THE_MOVE", 1);
        setGameState("DRAVVI_SWITCH", 0);
        // The two homes are 182 days apart, so a fleet turned round with 60 days left to one needs
        // 122 to the other. A resting fleet gets the full 182.
        Send(f, to, static_cast<uint8_t>(182 - f->daysLeft), ADVANCE_DRAVVI_MISSION);
        ++mission;
    };
    const FleetPoint here = LocationOf(f);
    if (f->daysLeft > 0 || mission == 0) {
        sendOut((mission & 1) ? home : corvathHome);
    } else if ((mission & 1) || here == corvathHome) {
        f->strength = 0;
        setGameState("CORVATH_ABSORBED_DRAVVI", 1);
        f->allianceState = 0;
        StartRaceTracking(RACE_CORVATH);
        ++mission;
    } else if (here == home && getGameState("DRAVVI_ON_THE_MOVE")) {
        // The first call at home only ends the journey and waits three months; the next finds
        // DRAVVI_ON_THE_MOVE at 0 and sends the fleet out again.
        setGameState("DRAVVI_ON_THE_MOVE", 0);
        QueueIn(3, 0, 0, ADVANCE_DRAVVI_MISSION);
    } else {
        sendOut(corvathHome);
    }
    setGameState("DRAVVI_MISSION", mission);
    return 0;
}

// Each arrival leads to the next step: out to the Valdecor base (0), losing half the strength
// there (1), home (2). From 3 on, and for a dead fleet, the count moves on but the fleet is not
// sent anywhere.
int advance_brogm_mission(void)
{
    RaceFleet* f = Race(RACE_BROGMASH);
    const uint32_t mission = getGameState("BROGM_MISSION");
    if (!f || f->strength == 0 || mission >= 3) {
        setGameState("BROGM_MISSION", static_cast<int>(mission + 1));
        // When a fight is on, the arrival at home ends it straight away through the Gostrane
        // handler.
        if (mission == 3 && getGameState("GOSTRANE_FIGHT_BROGMASH"))
            RunNow(ADVANCE_GOSTRANE_MISSION);
        return 0;
    }
    FleetPoint to;
    if (mission == 2) {
        to = PlotLocation(f, PLOT_HOME);
        StopGrowth(f);
    } else {
        to = PlotLocation(f, PLOT_VALDECOR_BASE);
        if (mission == 1)
            LoseOver(f, f->strength / 2u, 14, true);
    }
    // In step 1 the fleet already stands at its destination, so the 14 days move nothing and only
    // time the loss.
    Send(f, to, 14, ADVANCE_BROGM_MISSION);
    setGameState("BROGM_MISSION", static_cast<int>(mission + 1));
    return 0;
}

int fenlim_distress_event(void)
{
    if (FlagshipInSystemOf(PLOT_FENLIMBOP_HOME)) {
        QueueIn(0, kPostponeDays, 0, FENLIM_DISTRESS_EVENT);
        return 0;
    }
    // The fleet dies in six months at the earliest, unless FENLIM_DISTRESS is back at 0 by then.
    setGameState("FENLIM_DISTRESS", 1);
    QueueIn(6, 0, 0, FENLIM_DEATH_EVENT);
    return 0;
}

int fenlim_death_event(void)
{
    if (FlagshipInSystemOf(PLOT_FENLIMBOP_HOME)) {
        QueueIn(0, kPostponeDays, 0, FENLIM_DEATH_EVENT);
        return 0;
    }
    if (getGameState("FENLIM_DISTRESS")) {
        if (RaceFleet* f = Race(RACE_FENLIMBOP))
            Kill(f);
        setGameState("FENLIM_DISTRESS", 2);
    }
    return 0;
}

int rindak_return_event(void)
{
    RaceFleet* f = Race(RACE_RINDAK);
    if (!f)
        return 0;
    if (f->strength != 0) {
        // Reached by the call queued below, three months after the return, which ends the growth
        // of 1 point a day.
        StopGrowth(f);
        return 0;
    }
    if (GlobData.sis.extended) {
        f->strength = 26;
        const FleetPoint at = PlotLocation(f, PLOT_HOME_RETURN);
        f->locationX = at.x;
        f->locationY = at.y;
        StartRaceTracking(RACE_RINDAK);
        f->growth = 1;
        f->growthRate = 0;
        QueueIn(3, 0, 0, RINDAK_RETURN_EVENT);
    }
    SetRaceAllied(RACE_RINDAK, true);
    // The price never drops below nothing, however often the event runs.
    const int drop = GlobData.sis.difficulty == 2 ? 1 : 2;
    GlobData.crewCost = static_cast<uint8_t>(std::max(0, GlobData.crewCost - drop));
    setGameState("CREW_PURCHASED0", 0);
    setGameState("CREW_PURCHASED1", 0);
    return 0;
}

// Hollek alone carries the arrival event, so a joint journey moves the mission on once and not
// twice. Step 0 sends both fleets to the Valdecor base, 1 and 2 are two waits of 80 days, and 4
// sends them home.
int advance_hollek_nuvari_mission(void)
{
    RaceFleet* hollek = Race(RACE_HOLLEK);
    RaceFleet* nuvari = Race(RACE_NUVARI);
    RaceFleet* temurak = GlobData.sis.extended ? Race(RACE_TEMURAK) : nullptr;
    const uint32_t mission = getGameState("HOLLEK_NUVARI_MISSION");
    if (!hollek || !nuvari || hollek->strength == 0 || mission > 4) {
        setGameState("HOLLEK_NUVARI_MISSION", static_cast<int>(mission + 1));
        return 0;
    }
    auto clearWarNews = [] {
        setGameState("HOLLEK_WAR_NEWS", 0);
        setGameState("NUVARI_WAR_NEWS", 0);
    };
    if (mission == 1) {
        QueueIn(0, 80, 0, ADVANCE_HOLLEK_NUVARI_MISSION);
        // The 160 days match the two waits of 80. Hollek at 400 loses 200: 1 point a day and 40 *
        // 256 / 160 = 64, a further point every fourth day.
        LoseOver(hollek, hollek->strength / 2u, 160, true);
        if (nuvari->strength / 2u != 0)
            LoseOver(nuvari, nuvari->strength / 2u, 160, true);
        if (temurak)
            LoseOver(temurak, temurak->strength / 32u, 160, true);
        clearWarNews();
        setGameState("HOLLEK_NUVARI_MISSION", 2);
        return 0;
    }
    if (mission == 2) {
        QueueIn(0, 80, 0, ADVANCE_HOLLEK_NUVARI_MISSION);
        setGameState("HOLLEK_NUVARI_MISSION", 4);
        return 0;
    }
    const uint8_t plot = mission == 0 ? PLOT_VALDECOR_BASE : PLOT_HOME;
    if (mission != 0) {
        StopGrowth(hollek);
        StopGrowth(nuvari);
        if (temurak)
            StopGrowth(temurak);
        clearWarNews();
    }
    for (const char* prop : {"HOLLEK_VISITS", "HOLLEK_INFO", "NUVARI_VISITS", "NUVARI_INFO"})
        setGameState(prop, 0);
    Send(hollek, PlotLocation(hollek, plot), 21, ADVANCE_HOLLEK_NUVARI_MISSION);
    Send(nuvari, PlotLocation(nuvari, plot), 21, NO_ARRIVAL_EVENT);
    setGameState("HOLLEK_NUVARI_MISSION", static_cast<int>(mission + 1));
    return 0;
}

// One step of the hunt, run again on each arrival: fleets met at the hunter's own location are
// killed during the search for the next target, and the hunter is then sent there.
int temu_rak_genocide_event(void)
{
    RaceFleet* hunter = Race(RACE_TEMURAK);
    if (!hunter)
        return 0;
    if (getGameState("TEMU_RAK_FRENZY") == 0 && FlagshipInSystemOf(PLOT_VALDECOR_BASE)) {
        QueueIn(0, kPostponeDays, 0, TEMU_RAK_GENOCIDE_EVENT);
        return 0;
    }
    const PlotRecord& solPlot = g_plotMap[PLOT_SOL];
    const FleetPoint sol = solPlot.star ? FleetPoint{solPlot.star->x, solPlot.star->y} : FleetPoint{solPlot.x, solPlot.y};
    const FleetPoint at = LocationOf(hunter);
    // Sol is the course when the search finds no living target.
    int offsetX = sol.x - at.x, offsetY = sol.y - at.y;
    bool found = false;
    int64_t bestSquare = 0;
    unsigned index = 0;
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ, ++index) {
        RaceFleet* f = LinkAs<RaceFleet>(l);
        if (index == RACE_TEMURAK || index == RACE_XANDREL || f->strength == INFINITE_FLEET)
            continue;
        if (LocationOf(f) == at) {
            Kill(f);
            continue;
        }
        if (f->strength == 0)
            continue;
        const int dx = f->locationX - at.x, dy = f->locationY - at.y;
        const int64_t square = int64_t(dx) * dx + int64_t(dy) * dy;
        // The nearest wins, compared by squares so that no root is needed; a living Harnask fleet
        // elsewhere is taken at any distance and ends the search.
        if (index == RACE_HARNASK || !found || square < bestSquare) {
            offsetX = dx;
            offsetY = dy;
            bestSquare = square;
            found = true;
            if (index == RACE_HARNASK)
                break;
        }
    }
    // Nothing is left to hunt and Sol is reached: the game is lost. From elsewhere the hunter
    // first travels to Sol, and this test is met on arrival.
    if (!found && at == sol) {
        GlobData.sis.crewEnlisted = CREW_GAME_LOST;
        ClearActivityFlags(IN_BATTLE);
        setGameState("TEMU_RAK_KILLED_ALL", 1);
        return 0;
    }
    // Locations come from saved games too: the offsets may span the whole
    // 16-bit range, so the square is worked out wide and capped (the longest
    // journey takes 255 days either way).
    const int64_t wideSquare = int64_t(offsetX) * offsetX + int64_t(offsetY) * offsetY;
    const uint32_t square = static_cast<uint32_t>(std::min<int64_t>(wideSquare, UINT32_MAX));
    // Offsets of 300 and 400 give a distance of 500 and a journey of 3 days.
    const uint8_t days = DaysForDistance(IntSqrt(square));
    setGameState("TEMU_RAK_FRENZY", 1);
    for (const char* prop : {"TEMU_RAK_VISITS", "TEMU_RAK_REASONS", "TEMU_RAK_PLEAD", "TEMU_RAK_INFO", "XANDREL_VISITS"})
        setGameState(prop, 0);
    Send(hunter, {static_cast<int16_t>(at.x + offsetX), static_cast<int16_t>(at.y + offsetY)}, days,
         TEMU_RAK_GENOCIDE_EVENT);
    return 0;
}

int kessik_shield_event(void)
{
    if (FlagshipInSystemOf(PLOT_KESSIK_HOME)) {
        QueueIn(0, kPostponeDays, 0, KESSIK_SHIELD_EVENT);
        return 0;
    }
    RaceFleet* f = Race(RACE_KESSIK);
    if (!f || f->strength == 0)
        return 0;
    SetRaceAllied(RACE_KESSIK, false);
    if (GlobData.sis.difficulty == 2)
        RemoveAllEscortsOfRace(RACE_KESSIK);
    setGameState("KESSIK_SHIELDED_SELVES", 1);
    // With strength at 0 a second run returns early and does not break the alliance again.
    f->strength = 0;
    return 0;
}

// Three calls make up the mission: the first sends the attacker out for 90 days, its arrival opens
// the fight, and the call after that ends it. A call made while the attacker is on its way to the
// target does nothing.
int advance_gostrane_mission(void)
{
    RaceFleet* attacker = Race(RACE_GOSTRANE);
    RaceFleet* defender = Race(RACE_BROGMASH);
    if (!attacker || !defender)
        return 0;
    const FleetPoint defenderHome = PlotLocation(defender, PLOT_HOME);
    const FleetPoint target = PlotLocation(attacker, PLOT_BROGMASH_HOME);
    const bool spared = GlobData.sis.extended && defender->allianceState == 1;

    if (getGameState("GOSTRANE_FIGHT_BROGMASH")) {
        Kill(attacker);
        if (!spared) {
            Kill(defender);
            return 0;
        }
        // The fight is over and the allied defender lives on.
        StopGrowth(defender);
        setGameState("GOSTRANE_FIGHT_BROGMASH", 0);
        Send(defender, defenderHome, 3, NO_ARRIVAL_EVENT);
        if (!getGameState("AQUA_HELIX"))
            setGameState("HELIX_UNPROTECTED", 0);
        return 0;
    }
    if (attacker->strength == 0)
        return 0;
    if (!(DestinationOf(attacker) == target)) {
        Send(attacker, target, 90, ADVANCE_GOSTRANE_MISSION);
        return 0;
    }
    if (attacker->daysLeft != 0)
        return 0;
    const FleetPoint middle = {static_cast<int16_t>((defenderHome.x + target.x) / 2),
                               static_cast<int16_t>((defenderHome.y + target.y) / 2)};
    setGameState("GOSTRANE_FIGHT_BROGMASH", 1);
    setGameState("HELIX_UNPROTECTED", 1);
    // The loss runs over 128 days against a journey of 127. A fleet at strength 0 travels no
    // further, so one that died too early would not run the arrival event that ends the fight.
    LoseOver(attacker, attacker->strength, 128, false);
    Send(attacker, middle, 127, ADVANCE_GOSTRANE_MISSION);
    if (spared) {
        const unsigned quarter = defender->strength / 4u;
        // A quarter over 128 days: at strength 800 it is 200, so growth is -1 and 2 * 200 = 400
        // wraps to 144, the remaining 72 points in 256ths.
        defender->growthRate = static_cast<uint8_t>(2 * quarter);
        defender->growth = static_cast<int8_t>(-static_cast<int>(quarter / 128));
    } else {
        LoseOver(defender, defender->strength, 128, false);
        setGameState("BROGM_VISITS", 0);
        if (defender->allianceState == 1)
            SetRaceAllied(RACE_BROGMASH, false);
    }
    const uint32_t brogmMission = getGameState("BROGM_MISSION");
    if (brogmMission < 1 || brogmMission > 3) {
        // daysLeft is 127 from the Send above, so the defender is due a day after the attacker,
        // whose arrival ends the fight.
        Send(defender, middle, static_cast<uint8_t>(attacker->daysLeft + 1), NO_ARRIVAL_EVENT);
    } else if (brogmMission != 3) {
        // In steps 1 and 2 the defender breaks off and goes home, where its arrival 10 days later
        // ends the fight. In step 3 it keeps the course it has.
        Send(defender, defenderHome, 10, ADVANCE_BROGM_MISSION);
        setGameState("BROGM_MISSION", 3);
    }
    return 0;
}

int advance_wezzet_mission(void)
{
    RaceFleet* f = Race(RACE_WEZZET);
    if (!f || f->strength == 0)
        return 0;
    RaceFleet* lyssane = GlobData.sis.extended ? Race(RACE_LYSSANE) : nullptr;
    const FleetPoint trap = PlotLocation(f, PLOT_WEZZET_TRAP);
    // The fleet's own state tells the step: growth is nonzero once the loss below has begun. At
    // strength 60 half is 30, spread as -2 a day, so the call 14 days later comes in here.
    if (f->growth != 0) {
        // The ambush has happened.
        setGameState("WEZZET_KNOW_AMBUSH", 1);
        Send(f, PlotLocation(f, PLOT_HOME), 30, NO_ARRIVAL_EVENT);
        StopGrowth(f);
        if (lyssane) {
            Send(lyssane, PlotLocation(lyssane, PLOT_HOME), 30, NO_ARRIVAL_EVENT);
            StopGrowth(lyssane);
        }
    } else if (!(LocationOf(f) == trap)) {
        Send(f, trap, 30, ADVANCE_WEZZET_MISSION);
    } else {
        QueueIn(0, 14, 0, ADVANCE_WEZZET_MISSION);
        const unsigned half = f->strength / 2u;
        LoseOver(f, half, 14, true);
        // The gain is spread over 28 days but the next call stops it after 14, so Lyssane gets
        // about half of it.
        if (lyssane)
            SpreadStrengthChange(lyssane, half, 28, false);
    }
    return 0;
}

int quendel_zibbit_check(void)
{
    setGameState("QUENDEL_CHECKED_ZIBBIT", 2);
    return 0;
}

int corvath_rebel_event(void)
{
    RaceFleet* loyal = Race(RACE_CORVATH);
    RaceFleet* rebels = Race(RACE_CORVATH_REBELS);
    if (!loyal || !rebels)
        return 0;
    // Each side gets two thirds of the old strength, so 90 becomes 60 and 60, more than before in
    // all.
    const uint16_t share = static_cast<uint16_t>(loyal->strength * 2u / 3u);
    loyal->strength = share;
    rebels->strength = share;
    const FleetPoint at = PlotLocation(rebels, PLOT_CORVATH_HOME);
    rebels->locationX = at.x;
    rebels->locationY = at.y;
    StartRaceTracking(RACE_CORVATH_REBELS);
    return 0;
}

int omberlux_ramp_up(void)
{
    if (getGameState("DESTRUCT_CODE_ON_SHIP"))
        return 0;
    const uint32_t multiplier = getGameState("OMBERLUX_MULTIPLIER") + 1;
    // From 0 the multiplier reaches 4 after three waits of 182 days; the fourth call still queues
    // one more, which finds 5 and ends the chain.
    if (multiplier <= 4) {
        setGameState("OMBERLUX_MULTIPLIER", static_cast<int>(multiplier));
        QueueIn(0, 182, 0, OMBERLUX_RAMP_UP);
    }
    return 0;
}

int omberlux_ramp_down(void)
{
    const uint8_t multiplier = static_cast<uint8_t>(getGameState("OMBERLUX_MULTIPLIER"));
    // Already down: a count of 0 does not wrap round to the most frequent.
    if (multiplier == 0)
        return 0;
    // From 4 this goes to 3, 2, 1 and 0 at steps of 23 days; the call that reaches 0 queues no
    // other.
    if (multiplier != 1)
        QueueIn(0, 23, 0, OMBERLUX_RAMP_DOWN);
    setGameState("OMBERLUX_MULTIPLIER", multiplier - 1);
    return 0;
}
