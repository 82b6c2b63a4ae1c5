// The flagship's part numbering: the kinds its slots hold, the rows of its
// picture, the lander limit and the fuel a tank carries.
#pragma once

#include <cstdint>

// Part kinds (the values of the flagship's slots).
enum PartKind : uint8_t {
    PART_LANDER = 0, PART_THRUSTER = 1, PART_TURNING_JET = 2, PART_CREW_POD = 3, PART_STORAGE_BAY = 4,
    PART_FUEL_TANK = 5, PART_HIGHEFF_FUEL_TANK = 6, PART_LAST_MODULE = 19,
    PART_EMPTY_DRIVE = 20, PART_EMPTY_JET = 21, PART_EMPTY_MODULE = 22,
};
constexpr int PART_KIND_COUNT = 20;

// The rows of the flagship picture (the outfit modes of placement).
enum PartRow : uint8_t { ROW_DRIVE = 20, ROW_JET = 21, ROW_MODULE = 22, ROW_LANDER = 23 };

constexpr int MAX_LANDERS = 10;
constexpr uint32_t FUEL_UNIT = 100;  // hundredths
constexpr uint32_t FUEL_TANK_FUEL = 5000;
constexpr uint32_t HIGHEFF_FUEL_TANK_FUEL = 10000;

// How many of a kind the flagship carries: kind 1 counts drives, kind 2
// turning jets, any other kind the modules of that slot value.
int CountFlagshipParts(int kind);
