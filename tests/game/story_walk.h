// A new game walked without a screen over the default content: the real
// activity loop, the real solar-system flight and the real dialogue scripts,
// on the manual clock. The dialogue screen is replaced by a session that
// runs the script's intro and answers with scripted responses; battles and
// the starbase visit are recorded and end the walk where a test asks.
#pragma once

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "comm/conversation_harness.h"
#include "core/runtime/random.h"
#include "fakes/manual_clock.h"
#include "game/state/velocity.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/conversation_start.h"
#include "game/comm/npc_phrases.h"
#include "game/kernel/game_hooks_install.h"
#include "game/kernel/game_thread.h"
#include "game/solarsys/ip_flight.h"
#include "game/world/ip_geometry.h"
#include "game/world/system_visit.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/ui/input_loop.h"
#include "graphics/frames/context.h"
#include "hyperspace/hyperspace_harness.h"

namespace storywalk {

// One talk as the script held it.
struct Talk {
    int id;
    std::vector<int> phrases;  // the alien's phrases, in order
    int segue;
    std::vector<int> ships;  // races of the NPC ship queue when it began
    std::vector<int> chosen;  // the responses given
};

inline std::vector<Talk> g_talks;
// Responses to give, by conversation id, in order; when none is left the
// talk ends where the script stops offering or at the last offered response.
inline std::map<int, std::deque<int>> g_answers;
inline int g_battles = 0;
inline int g_starbaseVisits = 0;
// Called once per input-loop pass of the flight (steering and clock).
inline std::function<void()> g_onPass;
inline int g_passes = 0;
inline int g_passLimit = 20000;

inline void HeadlessSession(void)
{
    Talk talk{int(CurrentConversation.id), {}, 0, {}, {}};
    for (QueueLink* l = GlobData.npcShipQueue.head; l; l = l->succ)
        talk.ships.push_back(LinkAs<ShipFragment>(l)->raceIndex);
    commtest::g_speech = commtest::SpeechLog{};
    StringTable* table = commtest::MakePhraseTable(256);
    CurrentConversation.phraseTable = StringTable_firstEntry(table);
    CommSession session{};
    CommSession_begin(&session);
    g_commTalkDone = true;
    if (CurrentConversation.intro)
        CurrentConversation.intro();
    std::deque<int>& answers = g_answers[talk.id];
    for (int guard = 0; session.responseCount > 0 && guard < 64; ++guard) {
        int pick = session.responses[session.responseCount - 1].phrase;
        if (!answers.empty()) {
            pick = answers.front();
            answers.pop_front();
        }
        const ResponseEntry* chosen = nullptr;
        for (int i = 0; i < session.responseCount; ++i)
            if (session.responses[i].phrase == pick)
                chosen = &session.responses[i];
        if (!chosen) {
            std::string offered;
            for (int i = 0; i < session.responseCount; ++i)
                offered += " " + std::to_string(session.responses[i].phrase);
            ADD_FAILURE() << "conversation " << talk.id << ": response " << pick << " is not offered (offered:"
                          << offered << ")";
            break;
        }
        const ResponseEntry entry = *chosen;
        talk.chosen.push_back(int(entry.phrase));
        session.responseCount = 0;
        FreeResponseTexts(&session);
        entry.handler(entry.phrase);
    }
    if (!ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD) && CurrentConversation.post)
        CurrentConversation.post();
    if (CurrentConversation.uninit)
        CurrentConversation.uninit();
    talk.phrases = commtest::g_speech.phrases;
    talk.segue = GetConversationSegue();
    FreeResponseTexts(&session);
    CommSession_end();
    g_commTalkDone = false;
    CurrentConversation.phraseTable = nullptr;
    StringTable_destroy(table);
    g_commResourceFlags &= uint8_t(~(COMM_ALT_PORTRAIT | COMM_ALT_COLORTABLE | COMM_ALT_MUSIC));
    g_talks.push_back(talk);
}

inline void NoBattleSide(int) {}
inline uint8_t TalkFirst(void) { return 0; }
inline void RecordBattle(void) { ++g_battles; }

inline void VisitStarbaseAndStop(void)
{
    ++g_starbaseVisits;
    SetActivityFlags(CHECK_ABORT);
}
inline void Unexpected(void)
{
    ADD_FAILURE() << "the walk left the solar system";
    SetActivityFlags(CHECK_ABORT);
}
inline int NoTalk(int) { return 0; }
inline void NoSlides(int) {}
inline bool NoQuickLoad(void) { return false; }

inline void PassHook(void)
{
    if (++g_passes > g_passLimit) {
        ADD_FAILURE() << "the walk took more than " << g_passLimit << " passes";
        SetActivityFlags(CHECK_ABORT);
        return;
    }
    if (g_onPass)
        g_onPass();
}

// Holds the flight keys that bring the flagship's velocity towards one
// of `speed` (velocity units) aimed at `target` (a point of the space
// window): it faces the difference and thrusts once it faces it.
inline void SteerTowards(Point target, int speed = 400)
{
    const Point at = FlagshipIpPoint();
    int16_t vx = 0, vy = 0;
    Velocity_getComponents(&GlobData.ipVelocity, &vx, &vy);
    const double tx = target.x - at.x, ty = target.y - at.y;
    const double d = std::max(1.0, std::sqrt(tx * tx + ty * ty));
    const double dx = tx * speed / d - vx, dy = ty * speed / d - vy;
    const int t = int(PlayerKeyTemplate[0]);
    if (dx * dx + dy * dy < 64) {
        ImmediateInputState[FlightCell(t, KEY_LEFT)] = 0;
        ImmediateInputState[FlightCell(t, KEY_RIGHT)] = 0;
        ImmediateInputState[FlightCell(t, KEY_THRUST)] = 0;
        return;
    }
    const double a = std::atan2(dx, -dy);
    const int want = int(std::lround(a / (2 * M_PI / 16))) & 15;
    const int diff = (want - g_ipShipFacing) & 15;
    ImmediateInputState[FlightCell(t, KEY_LEFT)] = diff > 8 ? 1 : 0;
    ImmediateInputState[FlightCell(t, KEY_RIGHT)] = diff != 0 && diff <= 8 ? 1 : 0;
    ImmediateInputState[FlightCell(t, KEY_THRUST)] = diff <= 1 || diff >= 15 ? 1 : 0;
}

inline void ReleaseFlightKeys(void)
{
    const int t = int(PlayerKeyTemplate[0]);
    for (int k : {KEY_LEFT, KEY_RIGHT, KEY_THRUST, KEY_UP})
        ImmediateInputState[FlightCell(t, k)] = 0;
}

// A new game's structures over the default content, with the activity
// loop's screens replaced as above.
class StoryWalk : public testing::Test {
protected:
    void SetUp() override
    {
        // The walk runs the same from whatever the tests before it left.
        savedRandom_ = SeedGlobalRandom(20150217);
        ASSERT_TRUE(hypertest::StartGame());
        ASSERT_EQ(InitGameClock(), 1);
        context_ = CreateGraphicsContext();
        oldContext_ = SetGraphicsContext(context_);
        g_talks.clear();
        g_answers.clear();
        g_battles = g_starbaseVisits = g_passes = 0;
        g_onPass = nullptr;
        savedOps_ = g_commEncounter;
        InstallCommEncounterOps();
        CommEncounterOps ops = g_commEncounter;
        ops.buildBattleSide = NoBattleSide;
        ops.runEncounterAlert = TalkFirst;
        ops.runEncounterBattle = RecordBattle;
        ops.runSession = HeadlessSession;
        g_commEncounter = ops;
        savedSpeech_ = g_commSpeech;
        g_commSpeech = CommSpeechOps{commtest::RecordSplice, commtest::RecordMulti, commtest::RecordPlayed};
        ActivityServices services = DefaultActivityServices();
        services.visitStarbase = VisitStarbaseAndStop;
        services.completeBombInstallation = Unexpected;
        services.runHyperspace = Unexpected;
        services.startConversation = NoTalk;
        services.showDefeatSlides = NoSlides;
        services.quickLoad = NoQuickLoad;
        ActivityServices_install(services);
        savedLoopHook_ = MenuRepeat.loopHook;
        MenuRepeat.loopHook = PassHook;
        ReleaseFlightKeys();
    }
    void TearDown() override
    {
        ReleaseFlightKeys();
        MenuRepeat.loopHook = savedLoopHook_;
        ActivityServices_install(DefaultActivityServices());
        g_commEncounter = savedOps_;
        g_commSpeech = savedSpeech_;
        g_onPass = nullptr;
        g_answers.clear();
        GlobData.shipFacing = 0;
        GlobData.ipPlanet = 0;
        GlobData.inOrbit = 0;
        NextActivity = 0;
        UninitGameClock();
        hypertest::EndGame();
        SeedGlobalRandom(savedRandom_);
        SetGraphicsContext(oldContext_);
        DestroyGraphicsContext(context_);
    }
    // Runs the activity loop until something sets the abort flag.
    void RunGame()
    {
        RunActivityLoop();
        ClearActivityFlags(CHECK_ABORT);
    }

    fakes::ManualClock clock_;
    GraphicsContext* context_ = nullptr;
    GraphicsContext* oldContext_ = nullptr;
    CommEncounterOps savedOps_{};
    CommSpeechOps savedSpeech_{};
    void (*savedLoopHook_)(void) = nullptr;
    uint32_t savedRandom_ = 0;
};

}  // namespace storywalk
