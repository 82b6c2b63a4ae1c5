/*
 * Ties the game's control cells to gestures held as text under resource keys, and lets flight
 * bindings be shown, removed, captured anew and saved. KMX_SetInputVectors has to supply the cells
 * before initKeyConfig, which loads the key files in a fixed order, binds them and only then
 * reports input as ready. Flight gestures live both in g_flightConfig and in the "keys."
 * resources, and edits update the two together. The table is accessed under VControlLock, which
 * the waiting part of a rebind does not hold.
 */
#include "media/input/key_config.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/resources/resource_types.h"
#include "core/runtime/log.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "media/input/key_names.h"
#include "media/input/text_input.h"

// Filled before override.cfg is loaded, while MenuControls is filled after it, so the two can be
// compared.
MenuControlEntry DefaultMenuControls[kMenuControlCount];
MenuControlEntry MenuControls[kMenuControlCount];

namespace {

// The cell arrays belong to the caller of KMX_SetInputVectors; only pointers are kept, so the
// arrays must outlive the bindings.
ControlState* g_menuCells;
int g_menuCount;
ControlState* g_flightCells;
int g_players;
int g_controls;

// players x controls x 4 gestures; changed under the VControl lock, since
// the main thread reads it for the last-input records.
std::vector<VControl_Gesture> g_flightConfig;

// Set last in initKeyConfig and cleared first in uninitKeyConfig, so InputReady is true only while
// the setup is complete.
std::atomic<bool> g_inputReady{false};
std::atomic<bool (*)(void)> g_abortCheck{nullptr};

[[noreturn]] void Fatal(const char* message)
{
    LogMessage(log_Fatal, "%s", message);
    std::fflush(stderr);
    std::exit(1);
}

// The caller holds the lock. The control is checked against kFlightControlCount as well as
// g_controls, because FlightKey uses it as an index into FlightControlNames.
bool ValidFlightSlot(int player, int control, int slot)
{
    return player >= 0 && player < g_players && control >= 0 && control < g_controls &&
           control < kFlightControlCount && slot >= 0 && slot < kFlightGesturesPerControl &&
           !g_flightConfig.empty();
}

// Slots are ordered by player, control, then gesture. With 8 controls and 4 gestures, player 1,
// control 2, slot 3 is (1 * 8 + 2) * 4 + 3 = 43. The reference holds only until the table is
// reassigned or cleared, so keep the lock while using it.
VControl_Gesture& FlightSlot(int player, int control, int slot)
{
    return g_flightConfig[(static_cast<size_t>(player) * g_controls + control) * kFlightGesturesPerControl + slot];
}

ControlState* FlightCell(int player, int control) { return &g_flightCells[player * g_controls + control]; }

// Keys count from 1 where the code counts from 0: player 0, control 4, slot 0 becomes
// "keys.1.weapon.1".
void FlightKey(char* buf, size_t size, int player, int control, int slot)
{
    std::snprintf(buf, size, "keys.%d.%s.%d", player + 1, FlightControlNames[control], slot + 1);
}

// The gesture a STRING key holds; type 0 when undefined, of another type or
// unparsable.
VControl_Gesture GestureOfKey(const char* key)
{
    VControl_Gesture g{VCONTROL_NONE, 0, 0, 0};
    if (Res_isString(key))
        VControl_ParseGesture(&g, Res_getString(key));
    return g;
}

void BindMenuControls(void)
{
    // The smaller count wins: cells beyond the name table have no key to read, and names beyond
    // the cells have nothing to bind.
    int named = g_menuCount < kMenuControlCount ? g_menuCount : kMenuControlCount;
    for (int i = 0; i < named; ++i) {
        for (int n = 1; n <= kMenuGesturesPerControl; ++n) {
            char key[40];
            std::snprintf(key, sizeof key, "menu.%s.%d", MenuControlNames[i], n);
            VControl_Gesture g = GestureOfKey(key);
            if (g.type != VCONTROL_NONE)
                VControl_AddGestureBinding(&g, &g_menuCells[i]);
        }
    }
}

void BindFlightControls(void)
{
    VControlLock lock;
    int named = g_controls < kFlightControlCount ? g_controls : kFlightControlCount;
    for (int p = 0; p < g_players; ++p) {
        for (int j = 0; j < named; ++j) {
            for (int k = 0; k < kFlightGesturesPerControl; ++k) {
                char key[39];
                FlightKey(key, sizeof key, p, j, k);
                VControl_Gesture& g = FlightSlot(p, j, k);
                // Stored even when the type is none, so the table shows which slots are free.
                g = GestureOfKey(key);
                if (g.type != VCONTROL_NONE)
                    VControl_AddGestureBinding(&g, FlightCell(p, j));
            }
        }
    }
}

void LoadControllerMappings(void)
{
    size_t len = std::strlen(g_baseContentDirPath);
    // Adds a slash only if the directory does not already end in a separator; an empty path also
    // gets one.
    const char* sep = (len > 0 && (g_baseContentDirPath[len - 1] == '/' || g_baseContentDirPath[len - 1] == '\\'))
                          ? ""
                          : "/";
    char path[300];
    std::snprintf(path, sizeof path, "%s%sgamecontrollerdb.txt", g_baseContentDirPath, sep);
    SDL_RWops* rw = SDL_RWFromFile(path, "rb");
    // The second argument makes SDL close the stream itself, so it must not be closed again here.
    // Missing mappings only cause a warning.
    if (!rw || SDL_GameControllerAddMappingsFromRW(rw, 1) < 0)
        LogMessage(log_Warning, "Could not load controller mappings from %s: %s", path, SDL_GetError());
    else
        LogMessage(log_Debug, "Loaded controller mappings from %s", path);
}

void OpenControllers(void)
{
    int count = SDL_NumJoysticks();
    LogMessage(log_Info, "%i joysticks were found.", count);
    if (count > 0) {
        LogMessage(log_Info, "The names of the joysticks are:");
        for (int i = 0; i < count; ++i) {
            if (SDL_IsGameController(i)) {
                // SDL may return null for a name, which must not reach %s.
                const char* name = SDL_GameControllerNameForIndex(i);
                LogMessage(log_Info, "    %s (controller)", name ? name : "(unnamed)");
            } else {
                const char* name = SDL_JoystickNameForIndex(i);
                LogMessage(log_Info, "    %s (joystick)", name ? name : "(unnamed)");
            }
        }
    }
    for (int i = 0; i < count; ++i)
        OpenControllerAtIndex(i);
}

}  // namespace

// Stores the vectors without binding anything; a negative size ends the program.
void KMX_SetInputVectors(ControlState* menu, int menuCount, ControlState* flight, int players, int controls)
{
    if (menuCount < 0 || players < 0 || controls < 0)
        Fatal("KMX_SetInputVectors(): invalid vector size");
    g_menuCells = menu;
    g_menuCount = menuCount;
    g_flightCells = flight;
    g_players = players;
    g_controls = controls;
}

ControlState* MenuControlCell(int control)
{
    if (!g_menuCells || control < 0 || control >= g_menuCount)
        return nullptr;
    return &g_menuCells[control];
}

// Reflects the resource index as it stands at the call, so its place among the Res_loadIndex calls
// decides what it records. The table needs room for kMenuControlCount entries; undefined keys give
// gestures of type none.
void FillMenuControlTable(MenuControlEntry* table)
{
    for (int i = 0; i < kMenuControlCount; ++i) {
        MenuControlEntry& e = table[i];
        std::memset(&e, 0, sizeof e);
        std::snprintf(e.name, sizeof e.name, "%s", MenuControlNames[i]);
        for (int n = 0; n < kMenuGesturesPerControl; ++n) {
            char key[40];
            std::snprintf(key, sizeof key, "menu.%s.%d", MenuControlNames[i], n + 1);
            e.gestures[n] = GestureOfKey(key);
        }
    }
}

// Returns 0 on success; a failed SDL start or missing cell arrays ends the program instead.
int initKeyConfig(void)
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        LogMessage(log_Fatal, "Couldn't initialize joystick subsystem: %s", SDL_GetError());
        std::fflush(stderr);
        std::exit(1);
    }
    SDL_GameControllerEventState(SDL_ENABLE);
    LoadControllerMappings();

    ResetTextInput();
    VControl_Init();
    OpenControllers();

    if (!g_menuCells || !g_flightCells)
        Fatal("initKeyConfig(): invalid input vectors");

    {
        VControlLock lock;
        g_flightConfig.assign(static_cast<size_t>(g_players) * g_controls * kFlightGesturesPerControl,
                              VControl_Gesture{VCONTROL_NONE, 0, 0, 0});
        // Hands over a raw pointer into the vector, so it has to follow the assign; resizing the
        // vector later would leave the pointer dangling.
        VControl_SetFlightControls(g_flightConfig.data(), g_players, g_controls);
    }

    Res_loadIndex(g_contentDir, "menu.key", "menu.");
    // Must run before override.cfg is loaded under the same prefix, or the defaults would include
    // the overrides.
    FillMenuControlTable(DefaultMenuControls);
    if (g_configDir)
        Res_loadIndex(g_configDir, "override.cfg", "menu.");
    BindMenuControls();
    FillMenuControlTable(MenuControls);

    if (g_configDir)
        Res_loadIndex(g_configDir, "flight.cfg", "keys.");
    // The content directory's flight keys are loaded only if no version key is defined by now, for
    // example when there is no flight.cfg. SaveKeyBindings therefore makes sure the key exists
    // before it writes.
    if (!Res_hasKey("keys.version"))
        Res_loadIndex(g_contentDir, "vrn.key", "keys.");
    BindFlightControls();

    VControl_ResetStates();
    g_inputReady.store(true);
    return 0;
}

void uninitKeyConfig(void)
{
    // Cleared first so that event handling, which tests InputReady, stops before the bindings are
    // torn down.
    g_inputReady.store(false);
    VControl_Uninit();
    {
        VControlLock lock;
        // The pointer into the table is withdrawn before the vector frees its memory.
        VControl_SetFlightControls(nullptr, 0, 0);
        g_flightConfig.clear();
        g_flightConfig.shrink_to_fit();
    }
    ResetTextInput();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool InputReady(void) { return g_inputReady.load(); }

void ClearControlPressLatches(void) { VControl_ClearLatches(); }

// Returns a copy, usable after the lock is released; an invalid index gives type none.
VControl_Gesture GetFlightGesture(int player, int control, int slot)
{
    VControlLock lock;
    if (!ValidFlightSlot(player, control, slot))
        return {VCONTROL_NONE, 0, 0, 0};
    return FlightSlot(player, control, slot);
}

// Describes the given gesture or, if it is null, the one in the slot. Port 0, axis 4, positive
// reads "[J0 L2+]" in layout 2 but "J0 A4 +" without a named layout. Hats and empty slots give an
// empty string.
void InterrogateInputState(int player, int control, int slot, char* buffer, size_t size,
                           const VControl_Gesture* gesture)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    VControl_Gesture g;
    if (gesture) {
        g = *gesture;
    } else {
        // Held only while the gesture is copied; the formatting works on the copy.
        VControlLock lock;
        if (!ValidFlightSlot(player, control, slot)) {
            LogMessage(log_Warning, "InterrogateInputState(): invalid control index");
            return;
        }
        g = FlightSlot(player, control, slot);
    }
    int layout = g_optControllerType;
    bool named = layout >= 1 && layout <= kControllerLayouts;
    switch (g.type) {
    case VCONTROL_KEY:
        std::snprintf(buffer, size, "%s", KeyCodeToName(g.keyOrPort));
        break;
    case VCONTROL_AXIS: {
        char sign = g.direction > 0 ? '+' : '-';
        const char* name = named ? ControllerAxisName(layout, g.index) : nullptr;
        if (name)
            std::snprintf(buffer, size, "[J%d %s%c]", g.keyOrPort, name, sign);
        else
            std::snprintf(buffer, size, "J%d A%d %c", g.keyOrPort, g.index, sign);
        break;
    }
    case VCONTROL_BUTTON: {
        const char* name = named ? ControllerButtonName(layout, g.index) : nullptr;
        if (name)
            std::snprintf(buffer, size, "[J%d %s]", g.keyOrPort, name);
        else
            std::snprintf(buffer, size, "J%d B%d", g.keyOrPort, g.index);
        break;
    }
    default:
        break;
    }
    buffer[size - 1] = '\0';
}

void RemoveInputState(int player, int control, int slot)
{
    VControlLock lock;
    if (!ValidFlightSlot(player, control, slot)) {
        LogMessage(log_Warning, "RemoveInputState(): invalid control index");
        return;
    }
    VControl_Gesture& g = FlightSlot(player, control, slot);
    // Unbinds before the type is cleared, because the call needs the gesture that was bound.
    VControl_RemoveGestureBinding(&g, FlightCell(player, control));
    g.type = VCONTROL_NONE;
    char key[39];
    FlightKey(key, sizeof key, player, control, slot);
    Res_remove(key);
}

// Returns 1 when bound, 0 when given up and -1 for an invalid slot. The old binding goes first, so
// giving up leaves the slot empty.
int RebindInputState(int player, int control, int slot)
{
    {
        VControlLock lock;
        if (!ValidFlightSlot(player, control, slot)) {
            LogMessage(log_Warning, "RebindInputState(): invalid control index");
            return -1;
        }
    }
    RemoveInputState(player, control, slot);
    StartGestureCapture();
    VControl_Gesture g{};
    // Polls without the lock, so other threads can use the table; this is also why the slot is
    // checked again afterwards.
    while (!TakeCapturedGesture(&g)) {
        // Loaded once per pass so that the null test and the call use the same pointer.
        bool (*abortCheck)(void) = g_abortCheck.load();
        if (QuitRequested.load() || (abortCheck && abortCheck()))
            return 0;
        Thread_yield();
    }
    char text[39];
    {
        VControlLock lock;
        if (!ValidFlightSlot(player, control, slot))
            return 0;  // the configuration went away meanwhile
        VControl_AddGestureBinding(&g, FlightCell(player, control));
        FlightSlot(player, control, slot) = g;
    }
    // Stored in the form VControl_ParseGesture reads, so the binding can be restored from the
    // saved file.
    VControl_DumpGesture(text, sizeof text, &g);
    char key[39];
    FlightKey(key, sizeof key, player, control, slot);
    Res_putString(key, text);
    return 1;
}

void SaveKeyBindings(qio_DirHandle* dir, const char* fileName)
{
    if (!Res_hasKey("keys.version"))
        Res_putInt("keys.version", 1);
    Res_saveIndex(dir, fileName, "keys.", true);
}

// Null removes the check; a running rebind sees the change on its next pass.
void SetInputAbortCheck(bool (*check)(void)) { g_abortCheck.store(check); }
