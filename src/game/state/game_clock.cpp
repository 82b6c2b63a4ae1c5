/*
 * Counts the frames of a game day down and, when they run out, moves the date on and fires the
 * events that have come due. Events wait in a pool of 18 links sorted by date, so firing looks
 * only at the head. TickGameClock runs the clock in play, while MoveGameClockDays skips whole days
 * through the same two steps. InitGameClock comes first: it makes the pool and sets the date that
 * relative events are counted from.
 */
#include "game/state/game_clock.h"

#include "core/options/option_globals.h"
#include "core/runtime/sync.h"
#include "game/state/game_events.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"

namespace {

Mutex* g_clockMutex = nullptr;

constexpr uint8_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

GameClock& Clock(void) { return GlobData.clock; }

// True when a is dated strictly after b.
bool DateAfter(unsigned y1, unsigned m1, unsigned d1, unsigned y2, unsigned m2, unsigned d2)
{
    if (y1 != y2)
        return y1 > y2;
    if (m1 != m2)
        return m1 > m2;
    return d1 > d2;
}

}  // namespace

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(unsigned month, unsigned year)
{
    if (month == 2)
        return IsLeapYear(year) ? 29 : 28;
    // An impossible month gets 31 rather than an index outside the table.
    return month >= 1 && month <= 12 ? kMonthDays[month - 1] : 31;
}

int InitGameClock(void)
{
    GameClock& c = Clock();
    if (!InitQueue(&c.events, MAX_CLOCK_EVENTS, sizeof(ClockEvent)))
        return 0;
    g_clockMutex = Mutex_create("Clock Mutex", 1);
    c.day = 17;
    c.month = 2;
    c.year = GAME_START_YEAR;
    c.tickCount = 0;
    // With 0 frames a day the clock stands still until SetGameClockRate gives it a rate.
    c.dayInTicks = 0;
    return 1;
}

int UninitGameClock(void)
{
    if (g_clockMutex) {
        Mutex_destroy(g_clockMutex);
        g_clockMutex = nullptr;
    }
    UninitQueue(&Clock().events);
    return 1;
}

void SetGameClockRate(int secondsPerDay)
{
    GameClock& c = Clock();
    int rate = secondsPerDay * 24;
    if (g_optTimeDilation == 1)
        rate = secondsPerDay * 144;
    else if (g_optTimeDilation == 2)
        rate = secondsPerDay * 24 / 5;
    auto newRate = static_cast<int16_t>(rate);
    if (c.dayInTicks != 0) {
        if (c.tickCount > 0) {
            // Keeps the same share of the day: 60 of 120 frames left become 120 at a rate of 240.
            // At least 1 frame stays.
            int scaled = c.tickCount * newRate / c.dayInTicks;
            c.tickCount = static_cast<int16_t>(scaled < 1 ? 1 : scaled);
        } else {
            c.tickCount = 0;
        }
    } else {
        c.tickCount = newRate;
    }
    c.dayInTicks = newRate;
}

void TickGameClock(void)
{
    GameClock& c = Clock();
    if (g_clockMutex)
        Mutex_lock(g_clockMutex);
    int16_t before = c.tickCount;
    c.tickCount = static_cast<int16_t>(before - 1);
    if (before <= 1) {
        // A stopped clock gets 0 here and keeps its date.
        c.tickCount = c.dayInTicks;
        if (c.dayInTicks > 0) {
            NextGameDay();
            ProcessDueEvents();
        }
    }
    if (g_clockMutex)
        Mutex_unlock(g_clockMutex);
}

void NextGameDay(void)
{
    GameClock& c = Clock();
    ++c.day;
    if (c.day > DaysInMonth(c.month, c.year)) {
        c.day = 1;
        if (++c.month > 12) {
            c.month = 1;
            ++c.year;
        }
    }
    Hook_drawSisStatusText();
}

void ProcessDueEvents(void)
{
    GameClock& c = Clock();
    // The head is read afresh each time round, so an event that a handler adds for today fires in
    // this pass too.
    while (c.events.head) {
        auto* e = LinkAs<ClockEvent>(c.events.head);
        // Every event whose day has come fires, one the clock passed by
        // (dated before today) too: it must not hold the queue behind it.
        if (DateAfter(e->year, e->month, e->day, c.year, c.month, c.day))
            break;
        RemoveLink(&c.events, &e->link);
        uint8_t id = e->eventId;
        // The link goes back to the pool before the handler runs, so a
        // handler that queues events again has all 18 links to draw from.
        FreeLink(&c.events, &e->link);
        EventHandler(id);
    }
}

int16_t MoveGameClockDays(unsigned days)
{
    GameClock& c = Clock();
    // Goes day by day so that an event which queues itself for tomorrow runs once for each day
    // skipped.
    for (unsigned i = 0; i < days; ++i) {
        NextGameDay();
        ProcessDueEvents();
    }
    c.tickCount = c.dayInTicks;
    return c.tickCount;
}

bool ResolveEventDate(int kind, int16_t* month, int16_t* day, int16_t* year)
{
    const GameClock& c = Clock();
    if (kind == RELATIVE_EVENT) {
        int m = *month, d = *day, y = *year;
        d += c.day;
        // Months count from 0 here: 11 months from February is (11 + 1) / 12 = 1 year on and month
        // 12 % 12 + 1 = 1, January.
        y += c.year + (m + c.month - 1) / 12;
        m = (m + c.month - 1) % 12 + 1;
        // From 17 February 2155, 80 days make d 97; less 28, 31 and 30 it comes to 8 May.
        while (d > static_cast<int>(DaysInMonth(m, y))) {
            d -= DaysInMonth(m, y);
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
        *month = static_cast<int16_t>(m);
        *day = static_cast<int16_t>(d);
        *year = static_cast<int16_t>(y);
    }
    return !DateAfter(c.year, c.month, c.day, static_cast<uint16_t>(*year), static_cast<uint16_t>(*month),
                      static_cast<uint16_t>(*day));
}

// Null does not always mean failure: an all-zero relative event has run at once. A past date or a
// used-up pool also gives null.
ClockEvent* AddGameEvent(int kind, int16_t month, int16_t day, int16_t year, uint8_t eventId)
{
    if (kind == RELATIVE_EVENT && month == 0 && day == 0 && year == 0) {
        EventHandler(eventId);
        return nullptr;
    }
    if (!ResolveEventDate(kind, &month, &day, &year))
        return nullptr;
    GameClock& c = Clock();
    auto* e = LinkAs<ClockEvent>(AllocLink(&c.events));
    if (!e)
        return nullptr;
    e->day = static_cast<uint8_t>(day);
    e->month = static_cast<uint8_t>(month);
    e->year = static_cast<uint16_t>(year);
    e->eventId = eventId;
    QueueLink* before = c.events.head;
    while (before) {
        auto* b = LinkAs<ClockEvent>(before);
        // Stops at the first later date, so events of the same day fire in the order they were
        // added.
        if (DateAfter(b->year, b->month, b->day, e->year, e->month, e->day))
            break;
        before = before->succ;
    }
    InsertLink(&c.events, &e->link, before);
    return e;
}

long double GameClockDaysElapsed(void)
{
    const GameClock& c = Clock();
    long days = 0;
    for (unsigned y = GAME_START_YEAR; y < c.year; ++y)
        days += IsLeapYear(y) ? 366 : 365;
    if (c.month == 1) {
        // The loop above counted up to 17 February of this year, and January lies 31 days earlier:
        // 17 January 2156 gives 365 - 31 = 334.
        days -= 31;
    } else {
        for (unsigned m = 2; m < c.month; ++m)
            days += DaysInMonth(m, c.year);
    }
    days += static_cast<long>(c.day) - 17;
    long double fraction = 0;
    if (c.dayInTicks != 0)
        fraction = static_cast<long double>(c.dayInTicks - c.tickCount) / c.dayInTicks;
    return days + fraction;
}
