// The FENLIMBOP: two aliens share the portrait and speak in turn; with every
// phrase the subtitles, the mouth and the transition move from one to the
// other. A first meeting tells of them and their quest; as allies they give
// information and news (with warnings of a coming attack), tell their
// history and reward the rescue of their homeworld with ships; an insult
// makes them hostile for good.
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/comm/comm_counters.h"
#include "game/comm/comm_layout.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace {

using commscript::Offer;
using commscript::Set;
using commscript::State;
using commscript::UninitScript;

// Runs one conversation as a chain of talk functions. Init completes the conversation record and
// sets how the meeting ends by default; the intro then picks the opening speech from the saved
// game state and calls a talk function with 0, meaning no response yet. A talk function gets the
// number of the chosen response, speaks the answer, disables what is used up and offers the next
// responses, each with the function that will handle it. The farewell offers nothing more and sets
// the final outcome. The voice callbacks share g_speaker and write the current speaker's look into
// CurrentConversation.
constexpr uint16_t kFenlimbopRace = 19;
constexpr uint32_t kHomeworld = 0x80;
// Index into the ambient rows of g_fenlimbop, so it must follow any reordering there; GiveTheWord
// changes the flags of this row while the talk runs.
constexpr int kSecondSpeakerAnimation = 1;

// Who has the word: 0 the first speaker, 2 the second, 1 after a reset (the
// next callback switches, without the backward transition).
int g_speaker = 1;

void FenlimbopComm_intro(void);
void FenlimbopComm_post(void) {}

// The count 3 must agree with the ambient rows below it. Text position, width and the three
// callbacks are placeholders that init and GiveTheWord replace; both text colours are black here
// until the first speaker gets the word. The talking and transition rows match the frames
// FenlimbopVoiceA sets.
ConversationData g_fenlimbop = {
    CONV_FENLIMBOP, nullptr, nullptr, nullptr,
    "comm.fenlimbop.graphics", "comm.fenlimbop.font",
    {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_MIDDLE,
    "comm.fenlimbop.colortable", "comm.fenlimbop.music", nullptr, nullptr, nullptr,
    "comm.fenlimbop.dialogue",
    3,
    {
        {1, 4, ANIM_YOYO | ANIM_WAIT_TALKING, 35, 0, 0, 8400, 0},
        {5, 5, ANIM_CIRCULAR, 49, 0, 1680, 0, 0},
        {10, 8, ANIM_CIRCULAR, 56, 0, 0, 8400, 0},
    },
    {23, 3, 0, 28, 0, 0, 0, 0},
    {18, 5, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool Enabled(int r) { return IsPhraseEnabled(r); }
bool AtHome(void) { return (State("GLOBAL_FLAGS_AND_DATA") & kHomeworld) != 0; }
bool Allied(void) { return RaceAllianceState(kFenlimbopRace) == 1; }
// The bit is ORed in because KNOW_HOMEWORLD holds other bits, which a plain store would erase.
void SetKnowHomeworld(void) { Set("KNOW_HOMEWORLD", State("KNOW_HOMEWORLD") | 0x8000); }

// The subtitle geometry: A, the window's width for the two speakers.
int SpeakerArea(void)
{
    // ResolutionFactor is a shift, so each step doubles the sizes. With factor 0, a ScreenWidth of
    // 320 and t = 0 the result is 320 - 64 - 0 - 13 - 2 = 241; with t = 1 it is 320 - 64 - 32 - 14
    // - 2 = 208.
    const int s = ResolutionFactor;
    const int t = WindowType == 1 ? 1 : 0;
    return ScreenWidth - (64 << s) - 2 * ((16 * t) << s) - ((t + 13) << s) - 2 * (1 << s);
}

// Hands the word to a speaker: its mouth and transition frames, its
// subtitle position and white text.
void GiveTheWord(int speaker, uint16_t talkFirst, uint8_t talkCount, uint16_t transitionFirst)
{
    // Read before g_speaker is overwritten below: the old value decides whether there is a
    // previous speaker to move back from.
    const int previous = g_speaker;
    ConversationData& c = CurrentConversation;
    c.talking.firstFrame = talkFirst;
    c.talking.frameCount = talkCount;
    c.transition.firstFrame = transitionFirst;
    c.transition.frameCount = 3;
    c.transition.flags |= TRANSITION_FORWARD;
    if (previous != 1)
        c.transition.flags |= TRANSITION_BACKWARD;
    // The second speaker's ambient row carries ANIM_WAIT_TALKING just while that speaker has the
    // word, so the flag has to change at each handover.
    if (speaker == 0)
        c.ambient[kSecondSpeakerAnimation].flags &= static_cast<uint16_t>(~ANIM_WAIT_TALKING);
    else
        c.ambient[kSecondSpeakerAnimation].flags |= ANIM_WAIT_TALKING;
    g_speaker = speaker;
    const int s = ResolutionFactor;
    const int a = SpeakerArea();
    // Centres the text a quarter of the way in from the speaker's own side. For an area of 241 at
    // factor 0 the first speaker gets 1 + 60 = 61 and the second 241 + 1 - 60 = 182.
    const int x = speaker == 0 ? (1 << s) + (a >> 2) : a + (1 << s) - (a >> 2);
    c.textBaseline = Point{static_cast<int16_t>(x), static_cast<int16_t>(24 << s)};
    SetSubtitleLocation(c.textBaseline, static_cast<int>(c.textAlign));
    c.textColor = Color{255, 255, 255, 255};
    c.textBackColor = Color{0, 0, 0, 255};
}

}  // namespace

void FenlimbopVoiceA(int)
{
    // Without this test a repeated callback for the same speaker would ask for another transition.
    // It also makes the first phrase's callback harmless after Speech has already given the word.
    if (g_speaker == 0)
        return;
    GiveTheWord(0, 18, 5, 23);
}

void FenlimbopVoiceB(int)
{
    if (g_speaker == 2)
        return;
    // The second speaker's own frames: talking 29-30 and transition 26-28, the three frames that
    // GiveTheWord fixes as the count.
    GiveTheWord(2, 29, 2, 26);
}

int FenlimbopSpeaker(void) { return g_speaker; }

namespace {

// The phrases first..last, the two speakers in turn from the first.
void Speech(int first, int last, bool play = true)
{
    // The turn depends on the distance from first, not on the phrase number: for 90-93 the first
    // speaker has 90 and 92, the second 91 and 93. Both bounds are included.
    for (int n = first; n <= last; ++n)
        NpcPhrase(n, (n - first) % 2 == 0 ? FenlimbopVoiceA : FenlimbopVoiceB);
    // Without play the phrases just stay queued, and a later call plays them together with its
    // own.
    if (!play)
        return;
    // The reset to 1 must come first. If the first speaker had the word last, FenlimbopVoiceA
    // would otherwise return at once, and after the second speaker it would request a backward
    // transition.
    g_speaker = 1;
    FenlimbopVoiceA(0);
    PlayNpcSpeech(0xFFFF);
}

// An inclusive range of phrase numbers, as Speech takes it.
struct Step {
    int first, last;
};

// By the counter's value v: the speech of row v (past the rows: none). The
// counter then becomes the row's next value, or grows by one past the rows.
// A row whose next value is its own index keeps the counter.
void ByCounter(const char* name, const Step* rows, const uint32_t* next, int count)
{
    // With next values {1, 2, 3, 3}, a counter of 0 speaks row 0 and becomes 1, while 3 speaks row
    // 3 and stays 3, so the last speech repeats. Both arrays need count entries.
    const uint32_t v = State(name);
    if (v < static_cast<uint32_t>(count)) {
        Speech(rows[v].first, rows[v].last);
        SetCounterState(name, next[v]);
    } else {
        SetCounterState(name, v + 1);
    }
}

// Shared by the two ways to an alliance, responses 117 and 254.
void QueueDistressEvent(void) { AddGameEvent(RELATIVE_EVENT, 3, 0, 0, FENLIM_DISTRESS_EVENT); }

// Peace is set first and the two insulting responses, 94 and 124, override it.
void FenlimbopFarewell(uint16_t r)
{
    SetConversationSegue(SEGUE_PEACE);
    switch (r) {
    case 89: Speech(90, 93); break;
    case 94:
        Speech(95, 98);
        Set("FENLIM_HOSTILE", 1);
        // The hostile, allied and neutral greetings share this counter. Zeroing it makes the next
        // hostile greeting start with its first row, 127-128.
        Set("FENLIM_HOME_VISITS", 0);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 99:
        Speech(109, 116);
        SetKnowHomeworld();
        break;
    case 106: Speech(107, 108); break;
    case 117:
        Speech(118, 123);
        SetRaceAllied(kFenlimbopRace, true);
        QueueDistressEvent();
        // Restarts the shared visit counter, so the first greeting as allies is 147-150.
        Set("FENLIM_HOME_VISITS", 0);
        break;
    case 124:
        Speech(125, 126);
        Set("FENLIM_HOME_VISITS", 0);
        Set("FENLIM_HOSTILE", 1);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 175: Speech(176, 177); break;
    default: break;
    }
}

void FenlimbopQuestTalk(uint16_t r);
void FenlimbopDistressTalk(uint16_t r);

// Responses 17 and 33 come back here and are disabled before the offers below, so they are not
// offered again. Response 26 leads on to the quest talk, which has no way back, so a question
// skipped here is passed over.
void FenlimbopIntroTalk(uint16_t r)
{
    if (r == 17) {
        Speech(18, 25);
        DisablePhrase(17);
    } else if (r == 33) {
        Speech(34, 41);
        DisablePhrase(33);
    }
    if (Enabled(17))
        Offer(17, FenlimbopIntroTalk);
    if (Enabled(26))
        Offer(26, FenlimbopQuestTalk);
    if (Enabled(33))
        Offer(33, FenlimbopIntroTalk);
    Offer(94, FenlimbopFarewell);
    Offer(89, FenlimbopFarewell);
}

// Works in two stages. While 42, 57 or 64 is unasked, these are the sole choices and there is no
// farewell; after the last of them come 77, 84 and the exits.
void FenlimbopQuestTalk(uint16_t r)
{
    static const struct {
        int response, first, last;
    } kSpeeches[] = {{26, 27, 32}, {42, 43, 56}, {57, 58, 63}, {64, 65, 76}, {77, 78, 83}, {84, 85, 88}};
    for (const auto& s : kSpeeches)
        if (s.response == r) {
            Speech(s.first, s.last);
            // Must happen before the checks below, which decide the stage by what is still
            // enabled.
            DisablePhrase(r);
        }
    if (Enabled(42) || Enabled(57) || Enabled(64)) {
        for (int n : {42, 57, 64})
            if (Enabled(n))
                Offer(n, FenlimbopQuestTalk);
        return;
    }
    for (int n : {77, 84})
        if (Enabled(n))
            Offer(n, FenlimbopQuestTalk);
    Offer(94, FenlimbopFarewell);
    // The same response has two handlers: at the homeworld it opens the plea for help, elsewhere
    // the farewell answers it with 109-116.
    Offer(99, AtHome() ? FenlimbopDistressTalk : FenlimbopFarewell);
    Offer(89, FenlimbopFarewell);
}

// Reached through response 99 alone, so the argument is not needed. The three choices end the talk
// as an alliance (117), an enmity (124) or a plain peaceful parting (106).
void FenlimbopDistressTalk(uint16_t)
{
    Speech(100, 105);
    for (int n : {117, 124, 106})
        Offer(n, FenlimbopFarewell);
}

// The news: the frenzy, the joint mission, or the years left before the
// attack on their homeworld and the warnings of it.
void TellTheNews(void)
{
    const uint32_t m = State("HOLLEK_NUVARI_MISSION");
    uint32_t k = State("FENLIM_KNOW_MASK");
    if (!(k & 0x8) && State("TEMU_RAK_FRENZY")) {
        Speech(240, 251);
        // Sets all four bits, so the mission news and both warnings count as told; from then on
        // this function speaks 252-253.
        k = 15;
    } else if (!(k & 0x1) && m >= 1 && m <= 4) {
        Speech(210, 223);
        k |= 0x1;
    } else {
        static const int kYears[3] = {4, 6, 3};
        const uint8_t difficulty = GlobData.sis.difficulty;
        // A difficulty above 2 falls back to entry 0, which keeps the index inside the table.
        int d = kYears[difficulty <= 2 ? difficulty : 0];
        if (g_optDeCleansing)
            d += 96;
        // With difficulty 0, the option off and mission state 0, the year 2158 gives 4 + 2156 -
        // 2158 - 1 = 1. A mission state other than 0 adds a year, making it 2.
        const int left = d + 2156 - static_cast<int>(GlobData.clock.year) - (m == 0 ? 1 : 0);
        const int month = GlobData.clock.month;
        bool late = false;
        // In the last year the early warning, 224-233, is given up to month 2; from month 3 the
        // late one, 234-239, takes its place. Bit 0x2 marks the first as told, bit 0x4 the second.
        if (left == 1 && month > 2) {
            if (k & 0x4)
                Speech(252, 253);
            else
                late = true;
        } else if (left == 1) {
            if (k & 0x2) {
                Speech(252, 253);
            } else {
                Speech(224, 233);
                k |= 0x2;
            }
        } else if ((k & 0x4) || left > 0) {
            Speech(252, 253);
        } else {
            late = true;
        }
        if (late) {
            Speech(234, 239);
            // Marks the early warning as told too, so it cannot follow the late one.
            k |= 0x6;
        }
    }
    Set("FENLIM_KNOW_MASK", k);
}

void FenlimbopStoryTalk(uint16_t r);

// Called with 0 after the greeting, for allies and for those met but not allied. Response 175 is
// the one exit from this talk and the story talk, and the farewell makes it peaceful.
void FenlimbopAllyTalk(uint16_t r)
{
    switch (r) {
    case 178: {
        static const Step kRows[] = {{179, 182}, {183, 190}, {191, 196}, {197, 208}};
        static const uint32_t kNext[] = {1, 2, 3, 3};
        ByCounter("FENLIM_INFO", kRows, kNext, 4);
        // The counter remembers the next part for the next time this is asked; the last part,
        // 197-208, then repeats.
        DisablePhrase(178);
        break;
    }
    case 209:
        TellTheNews();
        DisablePhrase(209);
        break;
    case 254:
        Speech(255, 264);
        SetRaceAllied(kFenlimbopRace, true);
        QueueDistressEvent();
        break;
    // The way back from the story talk. It takes the same steps as Speech(269, 269), including the
    // reset of the speaker.
    case 268:
        NpcPhrase(269, FenlimbopVoiceA);
        g_speaker = 1;
        FenlimbopVoiceA(0);
        PlayNpcSpeech(0xFFFF);
        break;
    default: break;
    }
    if (Enabled(178))
        Offer(178, FenlimbopAllyTalk);
    if (Enabled(209))
        Offer(209, FenlimbopAllyTalk);
    // Tested after the switch, so a new alliance made by response 254 is taken into account in the
    // same round.
    if (!Allied())
        Offer(254, FenlimbopAllyTalk);
    else if (Enabled(265))
        Offer(265, FenlimbopStoryTalk);
    Offer(175, FenlimbopFarewell);
}

void FenlimbopStoryTalk(uint16_t r)
{
    static const struct {
        int response, first, last;
    } kSpeeches[] = {{265, 266, 267}, {270, 271, 284}, {285, 286, 293}, {294, 295, 306}, {307, 308, 313},
                     {314, 315, 316}};
    for (const auto& s : kSpeeches)
        if (s.response == r) {
            Speech(s.first, s.last);
            // 265 is the way into the story and must stay available while a part is untold; the
            // other responses are spent once asked.
            if (r != 265)
                DisablePhrase(r);
        }
    bool offered = false;
    for (int n : {270, 285, 307})
        if (Enabled(n)) {
            Offer(n, FenlimbopStoryTalk);
            offered = true;
        }
    if (Enabled(314)) {
        Offer(314, FenlimbopStoryTalk);
        if (Enabled(294))
            Offer(294, FenlimbopStoryTalk);
    } else if (Enabled(294)) {
        Offer(294, FenlimbopStoryTalk);
    } else {
        Offer(268, FenlimbopAllyTalk);
        // Reached when 314 and 294 are both spent. If 270, 285 and 307 are spent too, the story
        // has nothing left and the ally talk stops offering it.
        if (!offered)
            DisablePhrase(265);
        return;
    }
    Offer(268, FenlimbopAllyTalk);
}

// The order of the tests matters: the end of the game comes before enmity, and enmity before any
// friendly greeting.
void FenlimbopComm_intro(void)
{
    SetKnowHomeworld();
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        Speech(321, 334);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    if (State("FENLIM_HOSTILE")) {
        static const Step kRows[] = {{127, 128}, {129, 134}, {135, 136}, {137, 138}};
        static const uint32_t kNext[] = {1, 2, 3, 3};
        ByCounter("FENLIM_HOME_VISITS", kRows, kNext, 4);
        SetConversationSegue(SEGUE_HOSTILE);
        return;
    }
    if (State("MET_FENLIM")) {
        if (State("FENLIM_DISTRESS")) {
            Speech(163, 174);
            // Cleared so that the thanks and the ships come once for each rescue. Difficulty 2
            // gives two ships, any other four.
            Set("FENLIM_DISTRESS", 0);
            AddEscortShips(kFenlimbopRace, GlobData.sis.difficulty == 2 ? 2 : 4);
        } else if (Allied()) {
            static const Step kRows[] = {{147, 150}, {151, 158}, {159, 160}, {161, 162}};
            static const uint32_t kNext[] = {1, 2, 3, 3};
            ByCounter("FENLIM_HOME_VISITS", kRows, kNext, 4);
        } else {
            static const Step kRows[] = {{139, 142}, {143, 146}};
            static const uint32_t kNext[] = {1, 1};
            ByCounter("FENLIM_HOME_VISITS", kRows, kNext, 2);
        }
        FenlimbopAllyTalk(0);
        return;
    }
    Set("MET_FENLIM", 1);
    // Queued without playing, so that the ending chosen below joins it in one speech. Phrase 8
    // belongs to the second speaker, so the first speaker who opens 9 or 13 keeps the turns
    // alternating.
    Speech(1, 8, false);
    if (AtHome())
        Speech(13, 16);
    else
        Speech(9, 12);
    FenlimbopIntroTalk(0);
}

}  // namespace

ConversationData* FenlimbopComm_init(void)
{
    g_fenlimbop.intro = FenlimbopComm_intro;
    g_fenlimbop.post = FenlimbopComm_post;
    g_fenlimbop.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    // Half the shared area less a small margin: 241 at factor 0 gives 120 - 1 = 119.
    g_fenlimbop.textWidth = static_cast<uint16_t>((SpeakerArea() >> 1) - (1 << ResolutionFactor));
    const bool peace = Allied() || CurrentActivity() == ACTIVITY_GAME_END;
    // The default outcome; it holds unless the intro or a farewell sets another.
    SetConversationSegue(peace ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_fenlimbop;
}
