// The question tree of the restored starbase: three topic menus with their
// sub-menus, and the commander's review of the flagship's readiness for the
// final battle.
#include <cstdint>

#include "game/comm/comm_session.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/scripts/starbase_comm.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"

namespace {

// The marks menus 198, 199 and 200 share, and the bits of the sub-menus.
struct QuestionMarks {
    // Cleared when a topic menu is entered through its own response (198, 199 or 200), so the
    // three menus can reuse the same four bytes with different meanings.
    uint8_t counter, stage, x, y;
    // One bit per question already asked or sub-topic already closed. A sub-menu zeroes its own
    // byte when it is entered, not when it is left.
    uint8_t menu214, menu219, menu220, menu221, menu223, menu224;
};
QuestionMarks g_marks{};

// Declared ahead because the menus name one another as response handlers, in both directions.
void QuestionMenu198(uint16_t r);
void QuestionMenu199(uint16_t r);
void QuestionMenu200(uint16_t r);
void QuestionMenu214(uint16_t r);
void QuestionMenu219(uint16_t r);
void QuestionMenu220(uint16_t r);
void QuestionMenu221(uint16_t r);
void QuestionMenu223(uint16_t r);
void QuestionMenu224(uint16_t r);

void ClearSharedMarks(void)
{
    g_marks.counter = 0;
    g_marks.stage = 0;
    g_marks.x = 0;
    g_marks.y = 0;
}

// One row of a bit menu: the player's response, the phrase that answers it and the bit that marks
// it asked. The marks are held in a uint8_t, so bit must stay within 0-7.
struct Question {
    uint16_t response;
    int phrase;
    uint8_t bit;
};

// Speaks the answer of a question of a bit menu and marks it; true when
// the response was one of the menu's questions.
bool AskBitQuestion(const Question* questions, int count, uint16_t r, uint8_t* bits)
{
    for (int i = 0; i < count; ++i) {
        if (questions[i].response == r) {
            // For example, response 252 in k214 speaks phrase 69 and sets bit 3, adding 8 to the
            // marks.
            NpcPhrase(questions[i].phrase, nullptr);
            *bits = static_cast<uint8_t>(*bits | (1u << questions[i].bit));
            return true;
        }
    }
    return false;
}

// Offers the questions whose bit is still clear, in table order. Called after AskBitQuestion, it
// leaves out the question just answered.
void OfferUnasked(const Question* questions, int count, uint8_t bits, ResponseHandler handler)
{
    for (int i = 0; i < count; ++i)
        if (!(bits & (1u << questions[i].bit)))
            AddPlayerResponse(questions[i].response, handler, nullptr);
}

void KnowHomeworld(int bit)
{
    // The new bit is ORed into the stored value, so homeworlds learned earlier are kept.
    setGameState("KNOW_HOMEWORLD", static_cast<int>(getGameState("KNOW_HOMEWORLD") | (1u << bit)));
}

// The flagship and escort measured for the final battle.
struct Readiness {
    int drives = 0, jets = 0, bays = 0, energy = 0, weapons = 0, armour = 0;
    uint32_t crew = 0, fuel = 0, landers = 0, resUnits = 0, escortValue = 0;
    int allies = 0;
    uint32_t bomb = 0;
    bool ready = false, full = false;
};

// Takes one snapshot of ship, escorts and alliances, so that the whole review judges the same
// numbers. The two verdicts at the end are derived from the counts above them and must be computed
// last.
Readiness MeasureReadiness(void)
{
    const DurUruru& sis = GlobData.sis;
    Readiness m;
    // A drive slot counts when its value is below 20; the jet test, at most 19, is the same limit.
    for (uint8_t v : sis.driveSlots)
        m.drives += v < 20 ? 1 : 0;
    for (uint8_t v : sis.jetSlots)
        m.jets += v <= 19 ? 1 : 0;
    bool hasType12 = false;
    for (uint8_t v : sis.moduleSlots) {
        // Module values are turned into points: 7 and 8 give 1 and 2 energy, 9 to 11 give 1 to 3
        // weapon points. Bays and armour count one per module.
        if (v == 4)
            ++m.bays;
        else if (v == 7 || v == 8)
            m.energy += v - 6;
        else if (v >= 9 && v <= 11)
            m.weapons += v - 8;
        else if (v == 12)
            hasType12 = true;
        else if (v == 13)
            ++m.armour;
    }
    // Added after the loop so that slot order does not matter, and once however many modules of
    // type 12 there are. Modules 9, 11 and 12 give 1 + 3 + 2 = 6; a 12 without a weapon gives
    // nothing.
    if (m.weapons != 0 && hasType12)
        m.weapons += 2;
    m.crew = sis.crewEnlisted;
    m.fuel = sis.fuel;
    m.landers = sis.numLanders;
    m.resUnits = sis.resUnits;
    m.escortValue = TotalEscortValue();
    // Counts the races from 0 to 26 whose alliance state is 1, leaving out race 2.
    for (uint16_t race = 0; race <= 26; ++race)
        if (race != 2 && RaceAllianceState(race) == 1)
            ++m.allies;
    m.bomb = getGameState("VYLLIX_BOMB_STATE");
    // The lower bar. The kBasic table in ReviewReadiness repeats these limits in negated form, so
    // both must change together.
    m.ready = m.drives >= 7 && m.jets >= 5 && m.crew >= 50 && m.fuel >= 5000 && m.bays >= 1 && m.landers >= 1 &&
              m.energy >= 1 && m.weapons >= 2;
    // The upper bar, whose limits the kFull table repeats. It has no test for bays; where the
    // review uses it with the bomb state below 2, ready has already required one.
    m.full = m.drives == 11 && m.jets == 8 && m.crew >= 150 && m.fuel >= 15000 && m.landers >= 3 && m.energy >= 4 &&
             m.weapons >= 7 && m.armour >= 2;
    return m;
}

// Works down a ladder of conditions and returns at the first rung that settles the verdict: basic
// equipment, the bomb, allies, escort strength, then full equipment. Later rungs rely on the
// earlier ones having passed.
void ReviewReadiness(void)
{
    const Readiness m = MeasureReadiness();
    NpcPhrase(154, nullptr);
    // A bomb state of 2 or more skips the equipment check, so a poorly fitted ship still goes on
    // to the bomb's own advice.
    if (!m.ready && m.bomb <= 1) {
        NpcPhrase(176, nullptr);
        // Each row negates one condition of m.ready, so at least one shortfall is spoken here.
        // With 6 drives and 40 crew, and the rest sufficient, phrases 178 and 184 follow 176.
        const struct { bool shortfall; int phrase; } kBasic[] = {
            {m.drives <= 6, 178}, {m.jets <= 4, 180}, {m.weapons <= 1, 182}, {m.crew < 50, 184},
            {m.fuel < 5000, 186}, {m.bays == 0, 188}, {m.landers == 0, 189}, {m.energy == 0, 191},
        };
        for (const auto& s : kBasic)
            if (s.shortfall)
                NpcPhrase(s.phrase, nullptr);
        // The closing phrase depends on whether at least 3000 resource units are left to spend.
        NpcPhrase(m.resUnits < 3000 ? 155 : 156, nullptr);
        return;
    }
    NpcPhrase(m.full || m.bomb >= 2 ? 166 : 157, nullptr);
    if (m.bomb >= 2) {
        NpcPhrase(172, nullptr);
        // With the bomb the escort limit is 20000, against 6000 on the path without it.
        if (m.escortValue < 20000) {
            NpcPhrase(170, nullptr);
        } else {
            NpcPhrase(173, nullptr);
            NpcPhrase(getGameState("TALKING_PET_ON_SHIP") ? 174 : 171, nullptr);
        }
        return;
    }
    // From here on the bomb state is below 2 and m.ready holds, so what is left to judge is
    // allies, escorts and the higher equipment limits.
    if (m.allies < 2) {
        NpcPhrase(158, nullptr);
        return;
    }
    NpcPhrase(159, nullptr);
    if (m.escortValue < 6000) {
        NpcPhrase(m.resUnits < 3000 ? 160 : 162, nullptr);
        return;
    }
    NpcPhrase(161, nullptr);
    if (m.full) {
        if (getGameState("AWARE_OF_VALDECOR")) {
            NpcPhrase(165, nullptr);
            // A HOLLEK_BOMB that is set while the bomb is not on the ship adds no phrase after
            // 165.
            if (getGameState("HOLLEK_BOMB") == 0)
                NpcPhrase(168, nullptr);
            else if (getGameState("HOLLEK_BOMB_ON_SHIP"))
                NpcPhrase(169, nullptr);
        } else {
            NpcPhrase(163, nullptr);
        }
        return;
    }
    NpcPhrase(177, nullptr);
    // Lists what separates a ready ship from a full one. For example, 12000 fuel passes the basic
    // limit of 5000 but brings phrase 187 here.
    const struct { bool shortfall; int phrase; } kFull[] = {
        {m.drives <= 10, 179}, {m.jets != 8, 181},     {m.weapons <= 6, 183},  {m.crew < 150, 185},
        {m.fuel < 15000, 187}, {m.landers < 3, 190},   {m.energy < 4, 192},    {m.armour < 2, 193},
    };
    for (const auto& s : kFull)
        if (s.shortfall)
            NpcPhrase(s.phrase, nullptr);
}

// Answers the response first and builds the new list from the updated marks, so an answered
// question drops out at once. The other menus follow the same order.
void QuestionMenu198(uint16_t r)
{
    switch (r) {
    case 198: NpcPhrase(49, nullptr); ClearSharedMarks(); break;
    case 205: NpcPhrase(54, nullptr); g_marks.x = 1; break;
    case 204: NpcPhrase(53, nullptr); g_marks.y = 1; break;
    case 207: NpcPhrase(56, nullptr); g_marks.stage = 1; break;
    case 206: NpcPhrase(55, nullptr); g_marks.stage = 2; break;
    case 208: case 209: case 210:
        NpcPhrase(57 + (r - 208), nullptr);
        // The three questions form a chain: 209 speaks phrase 58 and sets the counter to 2, so 210
        // is offered next. At 3 the chain is finished.
        g_marks.counter = static_cast<uint8_t>(r - 208 + 1);
        break;
    default: break;
    }
    if (!g_marks.x)
        AddPlayerResponse(205, QuestionMenu198, nullptr);
    if (!g_marks.y)
        AddPlayerResponse(204, QuestionMenu198, nullptr);
    // 206 follows only after 207 has been answered; stage 2 offers neither.
    if (g_marks.stage == 0)
        AddPlayerResponse(207, QuestionMenu198, nullptr);
    else if (g_marks.stage == 1)
        AddPlayerResponse(206, QuestionMenu198, nullptr);
    if (g_marks.counter < 3)
        AddPlayerResponse(static_cast<uint16_t>(208 + g_marks.counter), QuestionMenu198, nullptr);
    AddPlayerResponse(202, StarbaseQuestionMenu, nullptr);
}

// Responses 226, 250 and 245 are the exits of the sub-menus 219, 220 and 221. A sub-topic is
// therefore closed when the player leaves it, even with questions in it unasked.
void QuestionMenu199(uint16_t r)
{
    switch (r) {
    case 199: NpcPhrase(50, nullptr); ClearSharedMarks(); break;
    case 245: NpcPhrase(97, nullptr); g_marks.stage = 1; break;
    case 250: NpcPhrase(102, nullptr); g_marks.y = 1; break;
    case 226: NpcPhrase(78, nullptr); g_marks.x = 1; break;
    default: break;
    }
    if (!g_marks.x)
        AddPlayerResponse(219, QuestionMenu219, nullptr);
    if (!g_marks.y)
        AddPlayerResponse(220, QuestionMenu220, nullptr);
    if (!g_marks.stage)
        AddPlayerResponse(221, QuestionMenu221, nullptr);
    AddPlayerResponse(222, StarbaseQuestionMenu, nullptr);
}

void QuestionMenu200(uint16_t r)
{
    switch (r) {
    case 200: NpcPhrase(51, nullptr); ClearSharedMarks(); break;
    case 211: NpcPhrase(62, nullptr); g_marks.x = 1; break;
    case 212: NpcPhrase(63, nullptr); g_marks.y = 1; break;
    // The review is spoken in place of a single phrase; its mark keeps it from being offered again
    // until the menu is entered anew through 200.
    case 253: ReviewReadiness(); g_marks.stage = 1; break;
    case 213: NpcPhrase(64, nullptr); g_marks.counter = 1; break;
    case 218: NpcPhrase(70, nullptr); g_marks.counter = 2; break;
    default: break;
    }
    if (!g_marks.x)
        AddPlayerResponse(211, QuestionMenu200, nullptr);
    if (!g_marks.y)
        AddPlayerResponse(212, QuestionMenu200, nullptr);
    if (g_marks.stage != 1)
        AddPlayerResponse(253, QuestionMenu200, nullptr);
    // Counter 0 offers 213, whose answer opens the way to sub-menu 214. Leaving that through 218
    // sets the counter to 2, and neither is offered any more.
    if (g_marks.counter == 0)
        AddPlayerResponse(213, QuestionMenu200, nullptr);
    else if (g_marks.counter == 1)
        AddPlayerResponse(214, QuestionMenu214, nullptr);
    AddPlayerResponse(203, StarbaseQuestionMenu, nullptr);
}

const Question k214[] = {{215, 66, 0}, {216, 67, 1}, {217, 68, 2}, {252, 69, 3}};
const Question k220[] = {{246, 98, 0}, {247, 99, 1}, {248, 100, 2}, {249, 101, 3}};
const Question k221[] = {{242, 94, 0}, {243, 95, 1}, {244, 96, 2}};
const Question k223[] = {{227, 79, 0}, {228, 80, 1}, {229, 81, 2}, {230, 82, 3}, {231, 83, 4}, {232, 84, 5}};
// Rows are offered in table order, so 240 comes before 239. The bits do not follow the response
// numbers but must stay distinct within the table.
const Question k224[] = {{234, 86, 6}, {235, 87, 0}, {236, 88, 1}, {237, 89, 2},
                         {238, 90, 3}, {240, 92, 4}, {239, 91, 5}};

// Entering through 214 starts with clear marks; a response from the table is answered and marked
// instead. The exit 218 is handled by QuestionMenu200, which speaks the phrase for it.
void QuestionMenu214(uint16_t r)
{
    if (r == 214) {
        NpcPhrase(65, nullptr);
        g_marks.menu214 = 0;
    } else {
        AskBitQuestion(k214, 4, r, &g_marks.menu214);
    }
    OfferUnasked(k214, 4, g_marks.menu214, QuestionMenu214);
    AddPlayerResponse(218, QuestionMenu200, nullptr);
}

// Bits 1 and 2 are set by 233 and 241, the exits of sub-menus 223 and 224, while bit 4 marks 225,
// which is answered here. Exit 226 closes the whole topic in QuestionMenu199.
void QuestionMenu219(uint16_t r)
{
    switch (r) {
    case 219: NpcPhrase(71, nullptr); g_marks.menu219 = 0; break;
    case 225: NpcPhrase(77, nullptr); g_marks.menu219 |= 4; break;
    case 233: NpcPhrase(85, nullptr); g_marks.menu219 |= 1; break;
    case 241: NpcPhrase(93, nullptr); g_marks.menu219 |= 2; break;
    default: break;
    }
    if (!(g_marks.menu219 & 1))
        AddPlayerResponse(223, QuestionMenu223, nullptr);
    if (!(g_marks.menu219 & 2))
        AddPlayerResponse(224, QuestionMenu224, nullptr);
    if (!(g_marks.menu219 & 4))
        AddPlayerResponse(225, QuestionMenu219, nullptr);
    AddPlayerResponse(226, QuestionMenu199, nullptr);
}

void QuestionMenu220(uint16_t r)
{
    if (r == 220) {
        NpcPhrase(72, nullptr);
        g_marks.menu220 = 0;
    } else {
        AskBitQuestion(k220, 4, r, &g_marks.menu220);
    }
    OfferUnasked(k220, 4, g_marks.menu220, QuestionMenu220);
    AddPlayerResponse(250, QuestionMenu199, nullptr);
}

void QuestionMenu221(uint16_t r)
{
    if (r == 221) {
        NpcPhrase(73, nullptr);
        g_marks.menu221 = 0;
    } else {
        // The count passed here and to OfferUnasked must match the rows of k221, as neither
        // function can tell the table's length.
        AskBitQuestion(k221, 3, r, &g_marks.menu221);
    }
    OfferUnasked(k221, 3, g_marks.menu221, QuestionMenu221);
    AddPlayerResponse(245, QuestionMenu199, nullptr);
}

void QuestionMenu223(uint16_t r)
{
    if (r == 223) {
        NpcPhrase(75, nullptr);
        g_marks.menu223 = 0;
    } else if (AskBitQuestion(k223, 6, r, &g_marks.menu223) && r == 227) {
        // Question 227 also records bit 3 of KNOW_HOMEWORLD, value 8.
        KnowHomeworld(3);
    }
    OfferUnasked(k223, 6, g_marks.menu223, QuestionMenu223);
    AddPlayerResponse(233, QuestionMenu219, nullptr);
}

void QuestionMenu224(uint16_t r)
{
    if (r == 224) {
        NpcPhrase(76, nullptr);
        g_marks.menu224 = 0;
    } else if (AskBitQuestion(k224, 7, r, &g_marks.menu224) && r == 238) {
        // Question 238 records bit 17, value 131072, so the state has to hold more than 16 bits.
        KnowHomeworld(17);
    }
    OfferUnasked(k224, 7, g_marks.menu224, QuestionMenu224);
    AddPlayerResponse(241, QuestionMenu219, nullptr);
}

}  // namespace

// Clears the sub-menu bits as well, unlike ClearSharedMarks, which leaves them alone.
void ResetStarbaseQuestions(void) { g_marks = QuestionMarks{}; }

// Speaks a phrase for the way the player came in: 202, 222 and 203 are the exits of the three
// topic menus. The topics are offered again each time, and choosing one clears its shared marks,
// so its questions can be asked again.
void StarbaseQuestionMenu(uint16_t r)
{
    switch (r) {
    case 197: NpcPhrase(48, nullptr); break;
    case 202: NpcPhrase(60, nullptr); break;
    case 222: NpcPhrase(74, nullptr); break;
    case 203: NpcPhrase(61, nullptr); break;
    default: break;
    }
    AddPlayerResponse(198, QuestionMenu198, nullptr);
    AddPlayerResponse(199, QuestionMenu199, nullptr);
    AddPlayerResponse(200, QuestionMenu200, nullptr);
    AddPlayerResponse(201, StarbaseMainMenu, nullptr);
}
