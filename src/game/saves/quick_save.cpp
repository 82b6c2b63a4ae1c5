#include "game/saves/quick_save.h"

#include "core/runtime/log.h"
#include "game/saves/save_notices.h"
#include "game/saves/save_slots.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "game/ui/input_waits.h"
#include "game/ui/popup_window.h"
#include "core/runtime/timing.h"

bool g_quickLoadPending = false;

int QuickSave(void)
{
    NoticeCapture covered{};
    DrawSaveLoadNotice(&covered);
    Thread_sleep(420);  // the notice stands half a second
    SaveSummary summary{};
    const char* name = GameString(568);
    const int ok = SaveGame(QUICK_SAVE_SLOT, &summary, name ? name : "");
    if (!ok)
        LogMessage(log_Error, "QuickSave failed to save");
    RestoreNoticeArea(&covered);
    // A failed quick save says so, as a failed save from the menu does.
    if (!ok)
        ShowSaveFailedBox();
    return ok;
}

void RequestQuickLoad(void)
{
    if (!CanUseQuickSlot())
        return;
    SaveSummary summary{};
    if (LoadGame(QUICK_SAVE_SLOT, &summary)) {
        g_quickLoadPending = true;
        SetActivityFlags(CHECK_LOAD | START_INTERPLANETARY);
        return;
    }
    LogMessage(log_Warning, "QuickLoad: No quicksave found");
    const char* text = GameString(569);
    ShowPopupWindow(text ? text : "");
}

bool QuickLoad(void)
{
    if (!g_quickLoadPending)
        return false;
    g_quickLoadPending = false;
    DrawSaveLoadNotice(nullptr);
    if (!LoadGame(QUICK_SAVE_SLOT, nullptr)) {
        LogMessage(log_Error, "QuickLoad: Failed to load quicksave");
        // The running game is unchanged: it goes on where it was.
        ClearActivityFlags(CurrentActivity() == ACTIVITY_SOLAR_SYSTEM ? CHECK_LOAD
                                                                       : CHECK_LOAD | START_INTERPLANETARY);
        return false;
    }
    return true;
}
