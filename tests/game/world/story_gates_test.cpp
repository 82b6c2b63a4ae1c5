// The gates of the story's main line, walked in order in one new game on
// the map it seeded, from the start to the final battle. Each row gives the
// state before, does what the player does through the function the screen
// calls (arrive at a world of a star of the map, land and take, use a
// device, answer in a conversation: the real scripts, without their screen)
// and checks the state after. A gate that does not open stops the walk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fakes/manual_clock.h"
#include "fakes/scoped_screen_fade.h"
#include "game/world/device_use.h"
#include "game/solarsys/ip_flight.h"
#include "game/world/sol_system.h"
#include "game/hyperspace/encounter_battle.h"
#include "game/kernel/game_hooks_install.h"
#include "game/world/special_system_fixture.h"
#include "game/story_map.h"
#include "game/story_walk.h"

namespace story_gates_test {

namespace {

using storywalk::g_answers;
using storywalk::g_talks;

// The player wins every battle: the alien ships are destroyed.
void WinBattle(void)
{
    // Counted here as well as through the queue below, so that a failed walk can report how many
    // battles it went through.
    ++storywalk::g_battles;
    // Zero crew is the mark EndTheEncounter looks for. The links stay in the queue here and are
    // taken out there.
    for (QueueLink* l = GlobData.npcShipQueue.head; l; l = l->succ)
        LinkAs<ShipFragment>(l)->crew = 0;
}

// After a battle the destroyed ships leave the queue (the tally screen is
// not shown); after a talk the encounter ends as it does in the game.
void EndTheEncounter(void)
{
    // Zero means the talk led to no battle, so the encounter is closed by the game's own
    // EndEncounter and the queue is left to it.
    if (getGameState("BATTLE_SEGUE") == 0) {
        EndEncounter();
        return;
    }
    // Cleared once it has been read. Left set, it would send a later plain talk down the battle
    // branch, and EndEncounter would be skipped.
    setGameState("BATTLE_SEGUE", 0);
    // The successor is read before the body runs, because FreeLink gives the link back to the
    // queue's storage and l->succ may not be read after that.
    for (QueueLink *l = GlobData.npcShipQueue.head, *next = nullptr; l; l = next) {
        next = l->succ;
        // A ship that still has crew keeps its place in the queue.
        if (LinkAs<ShipFragment>(l)->crew == 0) {
            RemoveLink(&GlobData.npcShipQueue, l);
            FreeLink(&GlobData.npcShipQueue, l);
        }
    }
}

// Serves twice: SetUp installs it as the startConversation hook, and gates call it directly where
// the conversation has no encounter around it, as at the starbase.
void Talk(int id) { StartConversation(id); }

// One step of the walk. The three closures run in the order before, act, after, and a failure in
// one keeps the next from running.
struct Gate {
    const char* name;
    const char* parts;  // where the gate comes from
    // Besides checking the state, this may set what a side chain or a trip outside the walk would
    // have left, such as the radioactives in the hold.
    std::function<void()> before;
    std::function<void()> act;
    std::function<void()> after;
};

// Runs the game's encounter code without its screens. SetUp copies the installed encounter
// operations and replaces five of them with versions that need no display. A gate then enters a
// system, reaches a world or uses a device, and if that starts an encounter Converse runs it.
// Answers go in through g_answers before a talk, and finished talks come back through g_talks.
// Both are globals, so SetUp and TearDown clear them.
class StoryGates : public specialtest::SpecialSystemTest {
protected:
    void SetUp() override
    {
        SpecialSystemTest::SetUp();
        // Taken before InstallCommEncounterOps overwrites the global, so that TearDown restores
        // what stood there before this test.
        savedOps_ = g_commEncounter;
        InstallCommEncounterOps();
        // Starts from the installed operations, so whatever is not replaced below stays the game's
        // own.
        CommEncounterOps ops = g_commEncounter;
        ops.buildBattleSide = storywalk::NoBattleSide;
        ops.runEncounterAlert = storywalk::TalkFirst;
        ops.runEncounterBattle = WinBattle;
        ops.endEncounter = EndTheEncounter;
        ops.runSession = storywalk::HeadlessSession;
        g_commEncounter = ops;
        savedSpeech_ = g_commSpeech;
        g_commSpeech = CommSpeechOps{commtest::RecordSplice, commtest::RecordMulti, commtest::RecordPlayed};
        g_gameHooks.startConversation = Talk;
        // LastTalk reads the back of this list, so talks left by another test would be mistaken
        // for this one's.
        g_talks.clear();
        g_answers.clear();
        storywalk::g_battles = 0;
        LastActivity = 0;
        NextActivity = 0;
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
    }
    void TearDown() override
    {
        // The operations go back before the base class takes down the state beneath them, the
        // reverse of the order in SetUp.
        g_commEncounter = savedOps_;
        g_commSpeech = savedSpeech_;
        g_answers.clear();
        g_talks.clear();
        NextActivity = 0;
        LastActivity = 0;
        g_encounterGroup = 0;
        GlobData.inOrbit = 0;
        GlobData.shipFacing = 0;
        GlobData.ipPlanet = 0;
        SpecialSystemTest::TearDown();
    }

    // Enters the system of the plot's star on the seeded map.
    void EnterSystem(uint8_t plot)
    {
        StarRecord* star = storymap::StarOfPlot(plot);
        // A fatal assertion leaves just this helper. The calling gate runs on to its end, and the
        // walk then stops at its next HasFailure check.
        ASSERT_NE(star, nullptr) << "no star carries plot " << int(plot);
        Visit(plot, star->x, star->y, star->type);
        // Set after Visit, so that the current star is the record in the seeded map itself,
        // whatever Visit left there.
        g_currentStar = star;
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        NextActivity = 0;
        // The group reference and both queues are emptied before setUpGroups, so what is found
        // afterwards belongs to this system. The first gate takes the head of the group queue as
        // the probe, and the last one expects that queue to be empty.
        GlobData.battleGroupRef = 0;
        ReinitQueue(&GlobData.ipGroupQueue);
        ReinitQueue(&GlobData.npcShipQueue);
        visit_.generators->setUpGroups(&visit_);
    }
    // Flies to the world: its arrival slot runs; true when the flagship
    // goes into orbit.
    bool Reach(WorldDesc* w)
    {
        // Reset first, since a former gate may have left the flagship in orbit of another world.
        visit_.inOrbit = 0;
        Arrive(w);
        // Two things keep the flagship out of orbit: the arrival asked for an encounter, or it set
        // noOrbit. A gate with guards calls Reach twice, once to meet them and once to check that
        // the way is open.
        if (ActivityFlagsSet(START_ENCOUNTER) || visit_.noOrbit)
            return false;
        visit_.inOrbit = 1;
        return true;
    }
    // The encounter that a device or a meeting started, as the game loop
    // runs it.
    void Converse()
    {
        // Catches a device or meeting that had no effect here, before the conversation code runs
        // with nothing set up for it.
        ASSERT_TRUE(ActivityFlagsSet(START_ENCOUNTER)) << "no encounter started";
        ConverseWithEncounter();
        // If START_ENCOUNTER stayed set, the next Reach would take it for a new encounter and
        // report that the orbit was refused.
        ClearActivityFlags(START_ENCOUNTER | CHECK_LOAD);
        NextActivity = 0;
    }
    // The last talk held, with the conversation it was.
    const storywalk::Talk& LastTalk(int id)
    {
        // Static because a reference to it is returned. Its id of -1 and empty lists let the
        // caller's checks fail in the ordinary way instead of reading the back of an empty list.
        static const storywalk::Talk none{-1, {}, -1, {}, {}};
        EXPECT_FALSE(g_talks.empty());
        if (g_talks.empty())
            return none;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_EQ(g_talks.back().id, id);
        return g_talks.back();
    }
    static void Expect(const char* key, uint32_t value) { EXPECT_EQ(getGameState(key), value) << key; }

    CommEncounterOps savedOps_{};
    CommSpeechOps savedSpeech_{};
};

// One test and not one per gate, because a gate starts from what the former ones left.
// STARBASE_AVAILABLE, for example, becomes 1 in the fourth gate and is relied on much later, when
// the bomb is fitted.
TEST_F(StoryGates, FromANewGameToTheFinalBattle)
{
    fakes::ManualClock clock;
    fakes::ScopedScreenFade fade;
    using namespace storymap;
    // Points into visit_.planets. The second gate sets it and the next two use it, which works
    // because none of them enters another system in between. A gate that calls EnterSystem must
    // not be put among them.
    WorldDesc* earth = nullptr;
    // The closures capture the fixture and the locals above by reference, so the table must not
    // outlive this function.
    const std::vector<Gate> gates = {
        {"the probe's message", "8.151, 9.155",
         [&] { Expect("PROBE_MESSAGE_DELIVERED", 0); },
         [&] {
             EnterSystem(PLOT_SOL);
             ASSERT_NE(GlobData.ipGroupQueue.head, nullptr) << "the probe does not wait";
             const IpGroup* probe = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
             // Checked before the group is loaded, so that a different group at the head of the
             // queue is not taken for the probe.
             ASSERT_EQ(probe->race, 26);
             // The probe touches the flagship: its ships make the encounter.
             g_encounterGroup = probe->groupNumber;
             ASSERT_TRUE(LoadSystemGroups(int32_t(GlobData.battleGroupRef), g_encounterGroup));
             // The flight that would bring the two together is not run, so the flag is set by
             // hand. Converse insists on it.
             SetActivityFlags(START_ENCOUNTER);
             Converse();
         },
         [&] {
             // The whole list is compared, so an extra phrase fails the gate just as a missing one
             // does.
             EXPECT_EQ(LastTalk(CONV_XANDREL).phrases, std::vector<int>{50});
             Expect("PROBE_MESSAGE_DELIVERED", 1);
         }},
        {"the commander's radioactives", "8.151, 10.130, 9.113",
         [&] {
             Expect("STARBASE_AVAILABLE", 0);
             GlobData.sis.elementAmounts[6] = 30;  // mined on the fifth planet's first moon
         },
         [&] {
             earth = &visit_.planets[2];
             // Fills visit_.moons with this planet's moons. That array holds the moons of one
             // planet at a time, so this must come before a moon is reached.
             GenerateMoons(&visit_, earth);
             Reach(&visit_.moons[0]);
             // Arriving here leads to a visit, not an orbit, so the result of Reach is ignored and
             // this value is what shows that the visit began.
             ASSERT_EQ(getGameState("GLOBAL_FLAGS_AND_DATA"), 255u) << "the starbase visit does not start";
             // The talk is started directly and not through Converse, so the flag has to be
             // cleared here.
             ClearActivityFlags(START_ENCOUNTER);
             g_answers[CONV_STARBASE] = {58, 54, 62, 70, 71, 73};
             Talk(CONV_STARBASE);
         },
         [&] {
             Expect("STARBASE_VISITED", 1);
             Expect("RADIOACTIVES_PROVIDED", 1);
         }},
        {"the moon base", "8.151",
         [&] { Expect("MOONBASE_DESTROYED", 0); },
         [&] {
             GenerateMoons(&visit_, earth);
             ASSERT_TRUE(Reach(&visit_.moons[1]));
             // Exactly one node is expected, and it is then touched by its index, 0.
             ASSERT_EQ(EnergyNodes(&visit_.moons[1]), 1);
             EXPECT_EQ(Touch(&visit_.moons[1], 1, 0), 1);
         },
         [&] {
             Expect("MOONBASE_DESTROYED", 1);
             Expect("MOONBASE_ON_SHIP", 1);
         }},
        {"the alliance at the starbase", "10.130, 9.113, 9.115",
         [&] { Expect("PROBE_GOSTRANE_ENCOUNTER", 0); },
         [&] {
             GenerateMoons(&visit_, earth);
             Reach(&visit_.moons[0]);
             ClearActivityFlags(START_ENCOUNTER);
             // The commander hears of the moon base; a GOSTRANE ship waits;
             // the commander again.
             g_answers[CONV_STARBASE] = {76, 78};
             Talk(CONV_STARBASE);
             // The first talk must raise this to 1 before the ship is met. After the last talk it
             // has to be 0 again.
             ASSERT_EQ(getGameState("PROBE_GOSTRANE_ENCOUNTER"), 1u);
             ReinitQueue(&GlobData.npcShipQueue);
             AddShipToQueue(14, &GlobData.npcShipQueue, 7);
             g_answers[CONV_GOSTRANE] = {78};
             Talk(CONV_GOSTRANE);
             // The ship met in between must not still be queued when the commander is spoken to
             // again.
             ReinitQueue(&GlobData.npcShipQueue);
             g_answers[CONV_STARBASE] = {49, 80};
             Talk(CONV_STARBASE);
         },
         [&] {
             Expect("STARBASE_AVAILABLE", 1);
             Expect("PROBE_GOSTRANE_ENCOUNTER", 0);
         }},
        {"the captive of the ninth planet", "8.151, 8.122, 9.135",
         [&] { setGameState("FOUND_PLUTO_KESSIK", 1); },  // the lander brought word of him
         [&] {
             // Indexes start at 0, so 8 is the ninth planet.
             ASSERT_TRUE(Reach(&visit_.planets[8]));
             ASSERT_TRUE(StartCastawayEncounter());
             g_answers[CONV_KESSIK] = {2, 12};
             Converse();
         },
         [&] {
             LastTalk(CONV_KESSIK);
             EXPECT_EQ(g_talks.back().ships, std::vector<int>{6});
             Expect("FOUND_PLUTO_KESSIK", 2);
             // One bit is tested and not the whole value, which leaves the other bits free to be
             // set or not.
             EXPECT_TRUE(getGameState("KNOW_HOMEWORLD") & 0x10) << "he tells where his home is";
         }},
        {"the sun device", "8.154, 9.127",
         [&] {
             // The WEZZET fell for the ambush at their home (a side chain).
             setGameState("WEZZET_FELL_FOR_AMBUSH", 1);
             Expect("SUN_DEVICE_ON_SHIP", 0);
         },
         [&] {
             EnterSystem(PLOT_SUN_DEVICE);
             WorldDesc* w = SpecialPlanet();
             // Must be in place before Reach, because the guards' talk is held during the arrival
             // itself.
             g_answers[CONV_WEZZET] = {94, 96};
             Reach(w);  // the WEZZET guards: a talk and a battle
             ASSERT_TRUE(Reach(w)) << "the guards keep the flagship from the world";
             ASSERT_EQ(EnergyNodes(w), 1);
             EXPECT_EQ(Touch(w, 1, 0), 1);
         },
         [&] { Expect("SUN_DEVICE_ON_SHIP", 1); }},
        {"the broadcasters", "8.153",
         [&] { Expect("QUOL_BROADCASTERS_ON_SHIP", 0); },
         [&] {
             EnterSystem(19);
             WorldDesc* moon = SpecialMoon();
             ASSERT_TRUE(Reach(moon));
             ASSERT_EQ(EnergyNodes(moon), 1);
             EXPECT_EQ(Touch(moon, 1, 0), 1);
         },
         [&] { Expect("QUOL_BROADCASTERS_ON_SHIP", 1); }},
        {"the broadcasters at the GOSTRANE home", "8.107, 9.115",
         [&] { Expect("GOSTRANE_DECEIVED", 0); },
         [&] {
             EnterSystem(PLOT_GOSTRANE);
             // Using the device has to do more than return 1: it must also start the encounter
             // that Converse asserts.
             ASSERT_EQ(UseDevice(13), 1);
             g_answers[CONV_GOSTRANE] = {86};
             Converse();
         },
         [&] {
             LastTalk(CONV_GOSTRANE);
             Expect("GOSTRANE_DECEIVED", 1);
         }},
        {"the sun device frees the VYLLIX", "8.152, 8.107, 9.112",
         [&] { Expect("VYLLIX_UNLEASHED", 0); },
         [&] {
             EnterSystem(PLOT_VYLLIX);
             // Going into orbit at the first try rests on the former gate, where the GOSTRANE were
             // deceived.
             ASSERT_TRUE(Reach(SpecialPlanet())) << "the GOSTRANE still guard the prison";
             ASSERT_EQ(UseDevice(3), 2);
             ASSERT_EQ(getGameState("VYLLIX_EMERGING"), 1u);
             g_answers[CONV_VYLLIX] = {31, 35};
             Converse();
         },
         [&] {
             LastTalk(CONV_VYLLIX);
             Expect("VYLLIX_UNLEASHED", 1);
         }},
        {"the talking pet", "8.152, 9.152",
         [&] {
             // The protector against the pet's power is aboard and the
             // ZIBBIT are the pet's (side chains of their own).
             setGameState("MEVVIK_PROTECTOR_ON_SHIP", 1);
             setGameState("ZIBBIT_ZOMBIE_BLOBBIES", 1);
             Expect("TALKING_PET_ON_SHIP", 0);
         },
         [&] {
             EnterSystem(PLOT_TALKING_PET);
             g_answers[CONV_TALKING_PET] = {14, 23, 25};
             // The result is not checked, since the talk on arrival decides this gate and its
             // outcome shows in the state below.
             Reach(SpecialPlanet());
         },
         [&] { Expect("TALKING_PET_ON_SHIP", 1); }},
        {"the bomb", "8.154, 9.114",
         [&] {
             setGameState("HOLLEK_HAVE_QUARREX", 1);  // the HOLLEK were given their Quarrex
             Expect("HOLLEK_BOMB_ON_SHIP", 0);
         },
         [&] {
             EnterSystem(PLOT_BOMB);
             WorldDesc* moon = SpecialMoon();
             g_answers[CONV_HARNASK] = {4, 6, 8};
             Reach(moon);  // the HARNASK guards
             ASSERT_TRUE(Reach(moon)) << "the guards keep the flagship from the bomb";
             ASSERT_EQ(EnergyNodes(moon), 1);
             EXPECT_EQ(Touch(moon, 1, 0), 1);
         },
         [&] { Expect("HOLLEK_BOMB_ON_SHIP", 1); }},
        {"the VYLLIX rebuild the flagship", "8.152, 9.112",
         [&] { Expect("VYLLIX_BOMB_STATE", 0); },
         [&] {
             EnterSystem(PLOT_VYLLIX);
             g_answers[CONV_VYLLIX] = {64};
             Reach(SpecialPlanet());
         },
         [&] {
             LastTalk(CONV_VYLLIX);
             // This value moves from 0 to 2 here and from 2 to 3 in the next gate, so the order of
             // the two matters.
             Expect("VYLLIX_BOMB_STATE", 2);
         }},
        {"the bomb fitted at the starbase", "10.130, 9.125",
         [&] { Expect("STARBASE_AVAILABLE", 1); },
         [&] { Talk(CONV_STARBASE); },
         [&] {
             LastTalk(CONV_STARBASE);
             Expect("VYLLIX_BOMB_STATE", 3);
         }},
        {"the pet confuses the XANDREL", "8.155, 8.107, 9.152",
         [&] { Expect("XANDREL_MESSED_UP", 0); },
         [&] {
             EnterSystem(PLOT_VALDECOR);
             ASSERT_EQ(UseDevice(1), 1);
             ASSERT_EQ(getGameState("READY_TO_CONFUSE_XANDREL"), 1u);
             g_answers[CONV_TALKING_PET] = {73};
             Converse();
         },
         [&] {
             LastTalk(CONV_TALKING_PET);
             Expect("XANDREL_MESSED_UP", 1);
         }},
        {"the platform: the final battle", "8.155, 9.155",
         [&] { EXPECT_NE(CurrentActivity(), ACTIVITY_FINAL_BATTLE); },
         [&] {
             EnterSystem(PLOT_VALDECOR);
             // Holds because the former gate left the XANDREL confused.
             EXPECT_EQ(GlobData.ipGroupQueue.head, nullptr) << "the guards left";
             // No Converse follows, so START_ENCOUNTER is still set when the check below looks for
             // it.
             Reach(SpecialMoon());
         },
         [&] {
             LastTalk(CONV_XANDREL);
             EXPECT_EQ(CurrentActivity(), ACTIVITY_FINAL_BATTLE);
             EXPECT_TRUE(ActivityFlagsSet(START_ENCOUNTER));
         }},
    };
    // Lists the talks held so far with their phrases and chosen answers, which shows where a
    // conversation left its expected course.
    auto talks = [] {
        std::string out;
        for (const storywalk::Talk& t : g_talks) {
            out += "\n  conversation " + std::to_string(t.id) + ", segue " + std::to_string(t.segue) + ":";
            for (int p : t.phrases)
                out += " " + std::to_string(p);
            out += "; answered";
            for (int r : t.chosen)
                out += " " + std::to_string(r);
        }
        return out;
    };
    for (const Gate& gate : gates) {
        SCOPED_TRACE(std::string(gate.name) + " (" + gate.parts + ")");
        gate.before();
        // HasFailure covers the whole test so far, including EXPECT failures inside helpers, so
        // one failure anywhere is enough to stop the walk.
        if (!HasFailure())
            gate.act();
        if (!HasFailure())
            gate.after();
        if (HasFailure()) {
            ADD_FAILURE() << "the gate \"" << gate.name << "\" did not open; the walk stops there. Battles won: "
                          << storywalk::g_battles << "; talks:" << talks();
            // Later gates build on this one's result and would merely add misleading failures.
            return;
        }
    }
    if (std::getenv("STORY_GATES_TRACE"))
        std::fprintf(stderr, "Battles won: %d; talks:%s\n", storywalk::g_battles, talks().c_str());
}

}  // namespace

}  // namespace story_gates_test
