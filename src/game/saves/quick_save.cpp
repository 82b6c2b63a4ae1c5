#include "game/saves/quick_save.h"

#include "core/runtime/log.h"
#include "game/ui/save_notices.h"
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
    // The whole quick save is read and its map tried before the running
    // screen is left: a damaged one is refused here, with the game going on
    // where it is.
    const SlotState state = CheckSavedGame(QUICK_SAVE_SLOT, true);
    if (state == SLOT_LOADS) {
        g_quickLoadPending = true;
        SetActivityFlags(CHECK_LOAD | START_INTERPLANETARY);
        return;
    }
    if (state == SLOT_DAMAGED) {
        LogMessage(log_Error, "QuickLoad: the quicksave is damaged and cannot be loaded");
        ShowPopupWindow(LoadFailedText());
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
        // The running game is unchanged. A solar system the load left is
        // entered again, not hyperspace beside it.
        ClearActivityFlags(CHECK_LOAD);
        if (CurrentActivity() == ACTIVITY_SOLAR_SYSTEM)
            SetActivityFlags(START_INTERPLANETARY);
        else
            ClearActivityFlags(START_INTERPLANETARY);
        ShowPopupWindow(LoadFailedText());
        return false;
    }
    return true;
}
