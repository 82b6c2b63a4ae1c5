// The OMBERLUX probes answer every question once and then attack; with the
// self-destruct code aboard the player can make one destroy itself. A probe
// speaks its position report through its own number table.
#include <cstdlib>

#include "core/startup/startup_globals.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"

namespace {

// Runs a conversation of one question. The intro speaks a greeting picked by visit count and calls
// ProbeTalk(0) to fill the menu; the chosen response comes back to ProbeTalk, which answers it and
// sets the segue, a victory for response 53 and a fight otherwise. How far each line has got lives
// in the game state, so the wording moves on from one meeting to the next.
void OmberluxProbeComm_intro(void);
void OmberluxProbeComm_post(void) {}
int OmberluxProbeComm_uninit(void) { return 0; }

const uint16_t kOnes[10] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68};
const uint16_t kTeens[10] = {69, 70, 71, 72, 73, 74, 75, 76, 77, 78};
// Tens digits 0 and 1 have no phrase: 10 to 19 are spoken from kTeens, through the divider row
// with offset 10.
const uint16_t kTens[10] = {0, 0, 79, 80, 81, 82, 83, 84, 85, 86};
const NumberDivider kDividers[5] = {
    {1000, 0, nullptr, nullptr, 58},
    {100, 0, kOnes, nullptr, 57},
    {10, 0, kTens, nullptr, 0},
    {1, 10, kTeens, nullptr, 0},
    {1, 0, kOnes, nullptr, 0},
};
const NumberSpeechTable OmberluxProbeNumbers = {5, kDividers};

// The masks pair the animations by index: 0 with 3, 1 with 4 and 2 with 5, each naming its
// partner's bit. Reordering or inserting an entry means rewriting them, and the count of 6 with
// it.
ConversationData g_probe = {
    CONV_OMBERLUX_PROBE, nullptr, nullptr, nullptr,
    "comm.probe.graphics", "comm.probe.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.probe.colortable", "comm.probe.music", nullptr, nullptr, nullptr,
    "comm.probe.dialogue",
    6,
    {
        {1, 9, ANIM_CIRCULAR, 21, 0, 0, 2520, 0x8},
        {10, 8, ANIM_CIRCULAR, 21, 0, 0, 2520, 0x10},
        {18, 8, ANIM_CIRCULAR, 21, 0, 0, 2520, 0x20},
        {26, 8, ANIM_CIRCULAR, 21, 0, 0, 2520, 0x1},
        {34, 8, ANIM_CIRCULAR, 21, 0, 0, 2520, 0x2},
        {42, 9, ANIM_CIRCULAR, 21, 0, 0, 2520, 0x4},
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    &OmberluxProbeNumbers, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Indexes kProgress, kFirstResponse and g_offered, so the order here must match both tables.
enum Line { THREAT, WRONG, IDENTITY, INFO, EXIT, LINE_COUNT };
const char* const kProgress[LINE_COUNT] = {"OMBERLUX_PROBE_THREAT", "OMBERLUX_PROBE_WRONG", "OMBERLUX_PROBE_ID",
                                           "OMBERLUX_PROBE_INFO", "OMBERLUX_PROBE_EXIT"};
// Each line owns four consecutive responses, one per progress step, and its replies start four
// later: THREAT offers 9 to 12, answered from 13 on.
const int kFirstResponse[LINE_COUNT] = {9, 17, 25, 35, 43};
uint8_t g_offered[LINE_COUNT];

void ProbeTalk(uint16_t response);

// The cap at 3 keeps base plus progress inside the line's block of four phrases.
int Progress(Line line)
{
    const uint32_t p = getGameState(kProgress[line]);
    return p > 3 ? 3 : static_cast<int>(p);
}

void Advance(Line line)
{
    const int p = Progress(line);
    setGameState(kProgress[line], p < 3 ? p + 1 : 3);
}

// Rounds halves away from zero for a positive divisor: 25 by 10 gives 3, and -25 by 10 gives -3.
int RoundDiv(int64_t value, int64_t divisor)
{
    const int64_t half = divisor / 2;
    return static_cast<int>(value >= 0 ? (value + half) / divisor : -((-value + half) / divisor));
}

// Takes tenths: -1234 speaks phrase 55, then 123, phrase 56 and 4. The sign goes into the opening
// phrase, so the digits come from the absolute value.
void SpeakDistance(int d)
{
    NpcPhraseNoTimestamps(d < 0 ? 55 : 54);
    const int a = std::abs(d);
    NpcNumber(a / 10, "%03d");
    NpcPhraseNoTimestamps(56);
    NpcNumber(a % 10, nullptr);
}

void PositionReport(void)
{
    const int unit = 16 << ResolutionFactor;
    const int x = RoundDiv(GlobData.sis.logX, unit);
    const int y = 9999 - RoundDiv(GlobData.sis.logY, unit);
    const PlotRecord& plot = g_plotMap[20];
    const int px = plot.x, py = plot.y;
    // The sign depends on which half of the map the plot lies in: plot 6000 with the ship at 5990
    // gives +10, and so does plot 4000 with the ship at 4010.
    const int v = py >= 5001 ? py - y : y - py;
    const int h = px >= 5001 ? px - x : x - px;
    NpcPhrase(32, nullptr);
    SpeakDistance(v);
    NpcPhraseNoTimestamps(33);
    SpeakDistance(h);
    NpcPhrase(34, nullptr);
}

void TurnsHostile(void)
{
    NpcPhrase(51, nullptr);
    setGameState("PROBE_EXHIBITED_BUG", 1);
    SetConversationSegue(SEGUE_HOSTILE);
}

void ProbeTalk(uint16_t r)
{
    if (r == 0) {
        if (getGameState("DESTRUCT_CODE_ON_SHIP"))
            AddPlayerResponse(53, ProbeTalk, nullptr);
        for (int line = 0; line < LINE_COUNT; ++line) {
            // Remembers the exact number offered, so the handler can tell which line a response
            // belongs to.
            g_offered[line] = static_cast<uint8_t>(kFirstResponse[line] + Progress(static_cast<Line>(line)));
            AddPlayerResponse(g_offered[line], ProbeTalk, nullptr);
        }
        return;
    }
    // Returns early so that TurnsHostile can't replace the victory segue.
    if (r == 53) {
        NpcPhrase(52, nullptr);
        SetConversationSegue(SEGUE_VICTORY);
        return;
    }
    // The reply must be picked before Advance. With INFO at 2, response 37 gets phrase 41 and 3 is
    // stored; the next meeting offers 38.
    if (r == g_offered[THREAT]) {
        NpcPhrase(13 + Progress(THREAT), nullptr);
        Advance(THREAT);
    } else if (r == g_offered[WRONG]) {
        NpcPhrase(21 + Progress(WRONG), nullptr);
        Advance(WRONG);
    } else if (r == g_offered[EXIT]) {
        NpcPhrase(47 + Progress(EXIT), nullptr);
        Advance(EXIT);
    } else if (r == g_offered[INFO]) {
        NpcPhrase(39 + Progress(INFO), nullptr);
        Advance(INFO);
    } else if (r == g_offered[IDENTITY]) {
        // Only three identity replies exist, 29 to 31. Phrase 32 already opens the position
        // report, which is repeated from step 3 on.
        const int p = Progress(IDENTITY);
        if (p < 3) {
            NpcPhrase(29 + p, nullptr);
            Advance(IDENTITY);
        } else {
            PositionReport();
        }
    }
    TurnsHostile();
}

void OmberluxProbeComm_intro(void)
{
    // Returns before the visit counter and the menu, so this outburst uses up no greeting and
    // takes no question.
    if (GlobData.sis.difficulty == 2 && (getGameState("GLOBAL_FLAGS_AND_DATA") & 0x40)) {
        NpcPhrase(56, nullptr);
        static const int numbers[16] = {1, 15, 48, 312, 7, 4000, 668, 46, 4, 8, 15, 16, 23, 42, 998, 80556};
        for (int n : numbers)
            NpcNumber(n, "%d ");
        NpcNumber(1337, "%d");
        NpcPhrase(56, nullptr);
        NpcPhrase(51, nullptr);
        setGameState("PROBE_EXHIBITED_BUG", 1);
        SetConversationSegue(SEGUE_HOSTILE);
        return;
    }
    // Greetings are phrases 1 to 8, and 9 is already a player response, hence the cap at 7.
    uint32_t visits = getGameState("OMBERLUX_PROBE_VISITS");
    if (visits > 7)
        visits = 7;
    NpcPhrase(static_cast<int>(1 + visits), nullptr);
    setGameState("OMBERLUX_PROBE_VISITS", static_cast<int>(visits < 7 ? visits + 1 : 7));
    ProbeTalk(0);
}

}  // namespace

ConversationData* OmberluxProbeComm_init(void)
{
    g_probe.intro = OmberluxProbeComm_intro;
    g_probe.post = OmberluxProbeComm_post;
    g_probe.uninit = OmberluxProbeComm_uninit;
    SetCommonSubtitlePlacement(&g_probe);
    // Hostile is the default; response 53 is the one choice that changes it.
    SetConversationSegue(SEGUE_HOSTILE);
    return &g_probe;
}
