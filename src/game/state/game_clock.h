// The game's calendar: the date, the frames of the day and the queue of
// timed events.
#pragma once

#include <cstdint>

#include "game/state/link_queue.h"

struct GameClock {
    uint8_t day;
    uint8_t month;
    uint16_t year;
    int16_t tickCount;   // frames left today
    int16_t dayInTicks;  // frames a day; 0 stops the clock
    LinkQueue events;    // ClockEvent records in date order
};

struct ClockEvent {
    QueueLink link;
    uint8_t day;
    uint8_t month;
    uint16_t year;
    uint8_t eventId;
};

constexpr unsigned MAX_CLOCK_EVENTS = 18;
constexpr int GAME_START_YEAR = 2155;

enum GameEventKind { ABSOLUTE_EVENT = 0, RELATIVE_EVENT = 1 };

int InitGameClock(void);
int UninitGameClock(void);
void SetGameClockRate(int secondsPerDay);
void TickGameClock(void);
int16_t MoveGameClockDays(unsigned days);
ClockEvent* AddGameEvent(int kind, int16_t month, int16_t day, int16_t year, uint8_t eventId);
bool ResolveEventDate(int kind, int16_t* month, int16_t* day, int16_t* year);
long double GameClockDaysElapsed(void);
void NextGameDay(void);
void ProcessDueEvents(void);

bool IsLeapYear(unsigned year);
unsigned DaysInMonth(unsigned month, unsigned year);
