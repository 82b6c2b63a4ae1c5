// Queued callbacks: functions run in order, at the next opportunity, by any
// thread that processes the list (the sleeps do, through Async_process).
// The list is shared by all threads under "Callback List Lock"; the lock is
// released while a callback runs, so callbacks may add or remove entries.
#pragma once

typedef void (*CallbackFunction)(void* arg);

struct CallbackEntry;

void Callback_init(void);
// Destroys the lock and frees the entries still queued (they never run).
void Callback_uninit(void);
CallbackEntry* Callback_add(CallbackFunction func, void* arg);
// Unlinks and frees the entry; true when it was still queued.
bool Callback_remove(CallbackEntry* entry);
// Runs the callbacks queued before the call, in order. Entries added while
// it runs (also by the callbacks themselves) wait for the next call.
void Callback_process(void);
bool Callback_havePending(void);
