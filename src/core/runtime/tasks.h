// Tasks: long-running worker threads in a table of 64 slots, each with state
// bits through which its owner asks it to stop. A task function loops until
// Task_readState(task, TASK_EXIT) is non-zero, then calls FinishTask and
// returns.
#pragma once

#include <cstdint>

constexpr int MAX_TASKS = 64;
constexpr uint32_t TASK_INUSE = 1;
constexpr uint32_t TASK_EXIT = 2;

struct Task;
typedef int (*TaskFunction)(Task* task);

void InitTaskSystem(void);
void UninitTaskSystem(void);

// Takes the first free slot and spawns the task's thread (returning once the
// main thread has created it). Null when all 64 slots are in use or the
// thread could not be created.
Task* StartTask(TaskFunction func, uint32_t stackSize, const char* name);
// The task's own last act: frees its slot.
void FinishTask(Task* task);
// Asks the task to end and waits (yielding 1 ms at a time) until it has
// finished. Returns at once for a task that has no thread.
void StopTask(Task* task);

// Set, clear or toggle bits under the slot's mutex; each returns the
// previous values of those bits.
uint32_t Task_setState(Task* task, uint32_t bits);
uint32_t Task_clearState(Task* task, uint32_t bits);
uint32_t Task_toggleState(Task* task, uint32_t bits);
// The state AND bits, read without the mutex.
uint32_t Task_readState(Task* task, uint32_t bits);
const char* Task_name(const Task* task);
