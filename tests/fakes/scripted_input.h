// Scripted input for game-thread tests on the manual clock: each step sets
// (or releases) one input cell at a given time, through an alarm that runs
// while the code under test sleeps.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/runtime/alarms.h"
#include "game/ui/input_loop.h"

namespace fakes {

struct InputStep {
    uint32_t atMs;  // clock time in milliseconds
    int cell;       // MenuCell(...) or FlightCell(...)
    bool held;
};

class ScriptedInput {
public:
    ScriptedInput() { Alarm_init(); }
    ~ScriptedInput()
    {
        Alarm_uninit();
        for (auto& c : ImmediateInputState)
            c = 0;
    }
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    void add(const std::vector<InputStep>& steps)
    {
        for (const InputStep& s : steps) {
            steps_.push_back(s);  // a deque keeps earlier steps in place
            Alarm_addAt(s.atMs, Apply, &steps_.back());
        }
    }

private:
    static void Apply(void* arg)
    {
        const auto* s = static_cast<const InputStep*>(arg);
        ImmediateInputState[s->cell] = s->held ? (1 | CONTROL_PRESS_LATCH) : 0;
    }
    std::deque<InputStep> steps_;
};

}  // namespace fakes
