/*
 * Turns keyboard and controller events into press counts in the caller's control cells.
 * VControl_HandleEvent passes an event to a handler, which finds the binding list for that key,
 * axis direction, button or hat direction and presses or releases the cells on it. Bindings live
 * in slots of a shared chunk pool; controller bindings are also remembered by port, so that they
 * can be applied when a controller takes that port. The last input per port and one captured event
 * are kept for callers. One recursive lock guards the lists and controllers, and VControl_Init
 * comes first, since it discards existing bindings.
 */
#include "media/input/vcontrol.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/timing.h"

// While this is non-zero, VControl_HandleAxis keeps the stick selected by g_optDirJoystick from
// pressing bound cells; the triggers are unaffected.
std::atomic<int> StickFlightActive{0};

namespace {

constexpr int kChunkSlots = 64;
// Keys are spread over the lists by key code modulo 512, so unrelated keys can share one. SDLK_F1
// (0x4000003A) and SDLK_COLON (58) both land in list 58, which is why a binding also stores its
// key.
constexpr int kKeyLists = 512;

struct BindingChunk;

// One link in a binding list, living in a pool slot. A null target marks the slot as free, so a
// binding must not be added with a null target.
struct VControl_Binding {
    ControlState* target;  // null: the slot is free
    int32_t key;           // 0 for controller bindings
    // The owning chunk, so that remove_binding can raise its freeCount without searching the pool.
    BindingChunk* chunk;
    VControl_Binding* next;
};

// freeCount must equal the number of slots with a null target. Chunks stay allocated until
// FreePool, because the lists hold pointers straight into them.
struct BindingChunk {
    VControl_Binding slots[kChunkSlots];
    int freeCount;
    BindingChunk* next;
};

using BindingList = VControl_Binding*;

struct AxisBindings {
    BindingList negative;
    BindingList positive;
    // The side whose list was last pressed and not yet released; SetAxisDirection changes it
    // together with the cells.
    int direction;  // -1, 0 or +1
    // The pressed direction's value came back inside the dead zone, near its
    // edge, at settleStart and has stayed there since (see SettleTicks).
    bool settling;
    TimeCount settleStart;
};

// One list per hat direction (up, right, down, left) and the hat's last value.
struct HatBindings {
    BindingList directions[4];
    int value;
};

struct Controller {
    SDL_GameController* gc;
    int axisCount;
    int buttonCount;
    AxisBindings axes[kControllerAxisCount];
    BindingList buttons[kControllerButtonCount];
    std::vector<HatBindings> hats;
    Controller* next;
    // SDL's id for this connection, used to match events. It is not the device index that
    // VControl_AddController takes.
    SDL_JoystickID instance;
};

enum class StoredKind { Axis, Button, Hat };

// A controller binding remembered for its port.
struct StoredBinding {
    StoredKind kind;
    int number;     // axis, button or hat
    int direction;  // axis polarity or hat direction; 0 for buttons
    ControlState* target;
    // A port rather than a controller: the entry outlives a disconnection and applies to whichever
    // controller takes the port next.
    int port;
};

// Recursive because guarded functions call one another, as VControl_ResetBindings does with
// VControl_Uninit, and the holder of a VControlLock may call them too.
std::recursive_mutex g_lock;

BindingChunk* g_pool;
BindingList g_keyLists[kKeyLists];
Controller* g_controllers;
// Instance id by port, -1 when free, since 0 is a valid SDL instance id. The initialiser spells
// out two ports; a higher kMaxControllers would need more -1 entries here and in the resets.
SDL_JoystickID g_ports[kMaxControllers] = {-1, -1};
int g_connected;
std::vector<StoredBinding> g_stored;
VControl_LastInput g_lastInput[kMaxControllers] = {{0, -1, 0, -1}, {0, -1, 0, -1}};
SDL_Event g_capturedEvent;
bool g_captured;
// Points at the caller's table, not at a copy, so the table must stay alive while it is set, and
// edits to it take effect at the next lookup.
const VControl_Gesture* g_flightConfig;
int g_flightPlayers;
int g_flightControls;

using Guard = std::lock_guard<std::recursive_mutex>;

// --- cells ---

void Press(ControlState* cell)
{
    // The low bits count the bindings holding the cell, and the latch records that a press
    // happened. With two keys down on one cell the count is 2, so the cell stays held until both
    // are up. A failed exchange reloads v, so a concurrent change to the cell is not lost.
    int32_t v = cell->load(std::memory_order_relaxed);
    while (!cell->compare_exchange_weak(v, (v + 1) | kControlPressLatch, std::memory_order_relaxed)) {
    }
}

void Release(ControlState* cell)
{
    // Stops at a count of zero, so a key-up that arrives after VControl_ResetStates cleared the
    // cell cannot drive the count negative. The latch is left set, which lets a later poll still
    // see a press that has already ended.
    int32_t v = cell->load(std::memory_order_relaxed);
    while ((v & kControlHeldMask) != 0 && !cell->compare_exchange_weak(v, v - 1, std::memory_order_relaxed)) {
    }
}

void PressList(BindingList list, int32_t key)
{
    for (VControl_Binding* b = list; b; b = b->next) {
        // The test matters for key lists, which different keys can share. Controller lists store
        // and pass 0, so there it matches throughout.
        if (b->key == key)
            Press(b->target);
    }
}

void ReleaseList(BindingList list, int32_t key)
{
    for (VControl_Binding* b = list; b; b = b->next) {
        if (b->key == key)
            Release(b->target);
    }
}

// --- the pool and the list primitives ---

BindingChunk* NewChunk(void)
{
    BindingChunk* chunk = new BindingChunk{};
    chunk->freeCount = kChunkSlots;
    return chunk;
}

// Deletes the chunks without touching the lists, so a list that still points into the pool must be
// emptied or nulled before it is used again.
void FreePool(void)
{
    while (g_pool) {
        BindingChunk* next = g_pool->next;
        delete g_pool;
        g_pool = next;
    }
}

// Appends a binding to a list, taking a slot from the first chunk with room. Adding the same
// target and key twice returns 0 and changes nothing, so one event cannot press a cell twice
// through the same list. It gives -1 only when a chunk's freeCount disagrees with its slots.
int add_binding(BindingList* list, ControlState* target, int32_t key)
{
    // Ends up at the null link that closes the list; for an empty list that is the head itself.
    BindingList* tail = list;
    for (VControl_Binding* b = *list; b; b = b->next) {
        if (b->target == target && b->key == key)
            return 0;
        tail = &b->next;
    }
    BindingChunk* chunk = g_pool;
    BindingChunk* last = nullptr;
    while (chunk && chunk->freeCount == 0) {
        last = chunk;
        chunk = chunk->next;
    }
    // No chunk has room. With 64 bindings in use, for example, the 65th links a second chunk after
    // the first.
    if (!chunk) {
        chunk = NewChunk();
        if (last)
            last->next = chunk;
        else
            g_pool = chunk;
    }
    VControl_Binding* slot = nullptr;
    for (VControl_Binding& s : chunk->slots) {
        if (!s.target) {
            slot = &s;
            break;
        }
    }
    if (!slot) {
        LogMessage(log_Warning, "add_binding failed to find a free binding slot!");
        return -1;
    }
    *slot = {target, key, chunk, nullptr};
    --chunk->freeCount;
    *tail = slot;
    return 0;
}

void remove_binding(BindingList* list, ControlState* target, int32_t key)
{
    // link addresses the pointer that leads to b, so unlinking the head needs no special case.
    // Clearing the target makes the slot free for add_binding. A binding that is not in the list
    // changes nothing.
    for (BindingList* link = list; *link; link = &(*link)->next) {
        VControl_Binding* b = *link;
        if (b->target == target && b->key == key) {
            *link = b->next;
            b->chunk->freeCount++;
            *b = {nullptr, 0, nullptr, nullptr};
            return;
        }
    }
}

// Walks the pool slots rather than the lists, so a cell with several bindings is visited once for
// each of them; fn must give the same result when repeated.
void ForEachBoundCell(void (*fn)(ControlState*))
{
    for (BindingChunk* c = g_pool; c; c = c->next) {
        for (VControl_Binding& s : c->slots) {
            if (s.target)
                fn(s.target);
        }
    }
}

BindingList& KeyList(SDL_Keycode key) { return g_keyLists[static_cast<uint32_t>(key) % kKeyLists]; }

// --- controllers ---

Controller* FindController(SDL_JoystickID instance)
{
    for (Controller* c = g_controllers; c; c = c->next) {
        if (c->instance == instance)
            return c;
    }
    return nullptr;
}

int PortOf(SDL_JoystickID instance)
{
    for (int p = 0; p < kMaxControllers; ++p) {
        if (g_ports[p] != -1 && g_ports[p] == instance)
            return p;
    }
    return -1;
}

Controller* ControllerOnPort(int port)
{
    if (port < 0 || port >= kMaxControllers || g_ports[port] == -1)
        return nullptr;
    return FindController(g_ports[port]);
}

// Index of a single hat direction bit in the hat's lists; -1 otherwise.
int HatDirectionIndex(int direction)
{
    // Combined directions, such as up and right together, give -1, because a binding belongs to a
    // single direction.
    switch (direction) {
    case kHatUp: return 0;
    case kHatRight: return 1;
    case kHatDown: return 2;
    case kHatLeft: return 3;
    default: return -1;
    }
}

void FreeControllerLists(Controller* c)
{
    // The slots go back to the pool.
    for (AxisBindings& a : c->axes) {
        // remove_binding takes target and key by value, so they survive the clearing of the slot
        // they were read from. Each pass removes the head, which ends the loop.
        while (a.negative)
            remove_binding(&a.negative, a.negative->target, a.negative->key);
        while (a.positive)
            remove_binding(&a.positive, a.positive->target, a.positive->key);
    }
    for (BindingList& l : c->buttons) {
        while (l)
            remove_binding(&l, l->target, l->key);
    }
    for (HatBindings& h : c->hats) {
        for (BindingList& l : h.directions) {
            while (l)
                remove_binding(&l, l->target, l->key);
        }
    }
}

void RemoveAllControllers(void)
{
    // VControl_RemoveController unlinks the head on each pass, which is what ends the loop.
    while (g_controllers)
        VControl_RemoveController(g_controllers->instance);
}

bool SameStored(const StoredBinding& a, const StoredBinding& b)
{
    return a.kind == b.kind && a.number == b.number && a.direction == b.direction && a.target == b.target &&
           a.port == b.port;
}

void Store(const StoredBinding& s)
{
    // Binding the same gesture again must not add a second entry, as the entries are replayed
    // whenever a controller takes their port.
    for (const StoredBinding& e : g_stored) {
        if (SameStored(e, s))
            return;
    }
    g_stored.push_back(s);
}

void Withdraw(const StoredBinding& s)
{
    std::erase_if(g_stored, [&](const StoredBinding& e) { return SameStored(e, s); });
}

// How far back inside its dead zone (or trigger threshold) a pressed axis
// direction must come to be released at once: to three quarters of it. A
// stick held on the edge of its dead zone reads values on both sides of it
// from one event to the next; with the edge as the release too, each
// crossing would be a release and a new press, which a menu takes for a
// fresh key press at every poll. The band scales with the dead zone, the
// player's own measure of how far the stick wanders untouched: at the
// default 6881 it is 1720 (a twentieth of the travel), many times what a
// held stick's reading jitters by, while a stick let go (it springs back to
// the centre) is still released at once. A fixed band would, with a small
// dead zone, put the release at or past the centre. A dead zone of 0 has no
// band.
int AxisReleaseLevel(int threshold) { return threshold - threshold / 4; }

// Inside the dead zone but within the band, a pressed direction holds only
// while the stick may still be wavering on the edge: once its value has
// stayed there this long (150 ms) it is released, so that a stick eased back
// and resting just inside its dead zone (a worn one, or a dead zone tuned
// just above the stick's drift) lets go. A stick on the edge crosses it
// again long before.
constexpr TimeCount kAxisSettleTicks = ONE_SECOND * 3 / 20;

void SetAxisDirection(AxisBindings& a, int direction)
{
    // Cleared even when the direction is unchanged: a stick that crosses its edge again gets a
    // fresh settle period the next time it falls back.
    a.settling = false;
    if (direction == a.direction)
        return;
    // The old side is released before the new one is pressed, so a jump from +1 straight to -1
    // does not leave this axis holding its positive cells.
    if (a.direction == 1)
        ReleaseList(a.positive, 0);
    else if (a.direction == -1)
        ReleaseList(a.negative, 0);
    a.direction = direction;
    if (direction == 1)
        PressList(a.positive, 0);
    else if (direction == -1)
        PressList(a.negative, 0);
}

int DeadZone(int port, int axis)
{
    // In SDL's order axes 0 and 1 are the left stick, 2 and 3 the right stick, 4 and 5 the
    // triggers. Triggers have a fixed threshold; sticks use the player's option, where port 1
    // means player 1 and anything else player 0.
    if (axis >= 4)
        return kTriggerThreshold;
    int player = port == 1 ? 1 : 0;
    return axis < 2 ? g_optDeadZoneLeft[player] : g_optDeadZoneRight[player];
}

// --- last input ---

bool GestureMatchesEvent(const VControl_Gesture& g, const SDL_Event* event)
{
    // Compares the key or button only, not the port; the callers choose a player's row instead.
    // Axis and hat events do not match.
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return g.type == VCONTROL_KEY && g.keyOrPort == event->key.keysym.sym;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        return g.type == VCONTROL_BUTTON && g.index == event->cbutton.button;
    default:
        return false;
    }
}

void NoteKeyboardInput(const SDL_Event* event)
{
    // Only player 0's bindings are searched. The release of a bound key is recorded just like its
    // press, and an unbound key leaves the record as it was.
    int control = FindFlightControlForEvent(event, 0);
    if (control >= 0)
        g_lastInput[0] = {0, -1, 1, control};
}

void Capture(const SDL_Event* event)
{
    // The event is copied, so the caller's SDL_Event need not outlive the call. A later event
    // replaces one that has not been read yet.
    g_capturedEvent = *event;
    g_captured = true;
}

}  // namespace

// Lets a caller hold g_lock over several calls, so that no event is handled on another thread
// between them.
VControlLock::VControlLock() { g_lock.lock(); }
VControlLock::~VControlLock() { g_lock.unlock(); }

// --- life ---

void VControl_Init(void)
{
    // Starts from an empty state without freeing an old pool or closing controllers, so a repeated
    // call needs VControl_Uninit before it. The flight table set by VControl_SetFlightControls is
    // kept.
    Guard guard(g_lock);
    g_pool = NewChunk();
    for (BindingList& l : g_keyLists)
        l = nullptr;
    g_controllers = nullptr;
    g_ports[0] = g_ports[1] = -1;
    g_connected = 0;
    g_stored.clear();
    g_captured = false;
    for (VControl_LastInput& rec : g_lastInput)
        rec = {0, -1, 0, -1};
}

void VControl_Uninit(void)
{
    // Controllers go first: emptying their lists writes to the chunks that FreePool then deletes.
    // The key lists are simply nulled, as their slots disappear with the pool.
    Guard guard(g_lock);
    RemoveAllControllers();
    for (BindingList& l : g_keyLists)
        l = nullptr;
    FreePool();
    g_stored.clear();
    g_stored.shrink_to_fit();
    g_ports[0] = g_ports[1] = -1;
    g_connected = 0;
}

void VControl_ResetBindings(void)
{
    // This closes the controllers as well as dropping the bindings, remembered ones included.
    // Nothing here reopens them, so they have to be added again.
    Guard guard(g_lock);
    VControl_Uninit();
    VControl_Init();
}

// --- bindings ---

int VControl_AddKeyBinding(SDL_Keycode key, ControlState* target)
{
    Guard guard(g_lock);
    return add_binding(&KeyList(key), target, key);
}

void VControl_RemoveKeyBinding(SDL_Keycode key, ControlState* target)
{
    Guard guard(g_lock);
    remove_binding(&KeyList(key), target, key);
}

int VControl_AddAxisBinding(SDL_JoystickID instance, int axis, int polarity, ControlState* target)
{
    Guard guard(g_lock);
    Controller* c = FindController(instance);
    if (!c || axis < 0 || axis >= c->axisCount)
        return -1;
    // Only the sign of the polarity counts below, and zero names neither side.
    if (polarity == 0) {
        LogMessage(log_Debug, "VControl: Attempted to bind to polarity zero");
        return -1;
    }
    AxisBindings& a = c->axes[axis];
    return add_binding(polarity < 0 ? &a.negative : &a.positive, target, 0);
}

void VControl_RemoveAxisBinding(SDL_JoystickID instance, int axis, int polarity, ControlState* target)
{
    Guard guard(g_lock);
    if (instance < 0) {
        LogMessage(log_Debug, "VControl: Attempted to unbind from illegal port %d", instance);
        return;
    }
    Controller* c = FindController(instance);
    if (!c)
        return;
    if (axis < 0 || axis >= c->axisCount) {
        LogMessage(log_Debug, "VControl: Attempted to unbind from illegal axis %d", axis);
        return;
    }
    if (polarity == 0) {
        LogMessage(log_Debug, "VControl: Attempted to unbind from polarity zero");
        return;
    }
    AxisBindings& a = c->axes[axis];
    remove_binding(polarity < 0 ? &a.negative : &a.positive, target, 0);
}

int VControl_AddButtonBinding(SDL_JoystickID instance, int button, ControlState* target)
{
    Guard guard(g_lock);
    Controller* c = FindController(instance);
    if (!c || button < 0 || button >= c->buttonCount)
        return -1;
    return add_binding(&c->buttons[button], target, 0);
}

void VControl_RemoveButtonBinding(SDL_JoystickID instance, int button, ControlState* target)
{
    Guard guard(g_lock);
    if (instance < 0) {
        LogMessage(log_Debug, "VControl: Attempted to unbind from illegal port %d", instance);
        return;
    }
    Controller* c = FindController(instance);
    if (!c)
        return;
    if (button < 0 || button >= c->buttonCount) {
        LogMessage(log_Debug, "VControl: Attempted to unbind from illegal button %d", button);
        return;
    }
    remove_binding(&c->buttons[button], target, 0);
}

int VControl_AddHatBinding(SDL_JoystickID instance, int hat, int direction, ControlState* target)
{
    Guard guard(g_lock);
    Controller* c = FindController(instance);
    int d = HatDirectionIndex(direction);
    if (!c || hat < 0 || hat >= static_cast<int>(c->hats.size()) || d < 0)
        return -1;
    return add_binding(&c->hats[hat].directions[d], target, 0);
}

void VControl_RemoveHatBinding(SDL_JoystickID instance, int hat, int direction, ControlState* target)
{
    Guard guard(g_lock);
    if (instance < 0) {
        LogMessage(log_Debug, "VControl: Attempted to unbind from illegal port %d", instance);
        return;
    }
    Controller* c = FindController(instance);
    int d = HatDirectionIndex(direction);
    if (!c || hat < 0 || hat >= static_cast<int>(c->hats.size()) || d < 0)
        return;
    remove_binding(&c->hats[hat].directions[d], target, 0);
}

// Binds a key at once. A controller gesture is first remembered for its port and then bound if a
// controller is there; with the port empty the result is still 0, and VControl_AddController
// applies the binding later.
int VControl_AddGestureBinding(const VControl_Gesture* g, ControlState* target)
{
    Guard guard(g_lock);
    StoredBinding s{};
    switch (g->type) {
    case VCONTROL_NONE:
        return -1;
    case VCONTROL_KEY:
        return add_binding(&KeyList(g->keyOrPort), target, g->keyOrPort);
    case VCONTROL_AXIS:
        s = {StoredKind::Axis, g->index, g->direction, target, g->keyOrPort};
        break;
    case VCONTROL_BUTTON:
        s = {StoredKind::Button, g->index, 0, target, g->keyOrPort};
        break;
    case VCONTROL_HAT:
        // Checked before storing, so that an invalid direction is not remembered and tried again
        // at each connection.
        if (HatDirectionIndex(g->direction) < 0)
            return -1;
        s = {StoredKind::Hat, g->index, g->direction, target, g->keyOrPort};
        break;
    default:
        LogMessage(log_Warning, "VControl_AddGestureBinding didn't understand argument gesture");
        return -1;
    }
    Store(s);
    Controller* c = ControllerOnPort(s.port);
    if (!c)
        return 0;
    switch (s.kind) {
    case StoredKind::Axis: return VControl_AddAxisBinding(c->instance, s.number, s.direction, target);
    case StoredKind::Button: return VControl_AddButtonBinding(c->instance, s.number, target);
    case StoredKind::Hat: return VControl_AddHatBinding(c->instance, s.number, s.direction, target);
    }
    return 0;
}

void VControl_RemoveGestureBinding(const VControl_Gesture* g, ControlState* target)
{
    Guard guard(g_lock);
    StoredBinding s{};
    switch (g->type) {
    case VCONTROL_NONE:
        return;
    case VCONTROL_KEY:
        remove_binding(&KeyList(g->keyOrPort), target, g->keyOrPort);
        return;
    case VCONTROL_AXIS:
        s = {StoredKind::Axis, g->index, g->direction, target, g->keyOrPort};
        break;
    case VCONTROL_BUTTON:
        s = {StoredKind::Button, g->index, 0, target, g->keyOrPort};
        break;
    case VCONTROL_HAT:
        s = {StoredKind::Hat, g->index, g->direction, target, g->keyOrPort};
        break;
    default:
        LogMessage(log_Warning, "VControl_RemoveGestureBinding didn't understand argument gesture");
        return;
    }
    // The remembered binding goes too, so that it does not come back when a
    // controller takes the port again.
    Withdraw(s);
    if (s.port < 0) {
        LogMessage(log_Debug, "VControl: Attempted to unbind from illegal port %d", s.port);
        return;
    }
    Controller* c = ControllerOnPort(s.port);
    if (!c)
        return;
    switch (s.kind) {
    case StoredKind::Axis: VControl_RemoveAxisBinding(c->instance, s.number, s.direction, target); break;
    case StoredKind::Button: VControl_RemoveButtonBinding(c->instance, s.number, target); break;
    case StoredKind::Hat: VControl_RemoveHatBinding(c->instance, s.number, s.direction, target); break;
    }
}

size_t VControl_StoredBindingCount(void)
{
    Guard guard(g_lock);
    return g_stored.size();
}

// --- controllers ---

void VControl_AddController(int deviceIndex)
{
    Guard guard(g_lock);
    // The device is opened before the checks because its instance id is read from the open handle.
    // Once this has succeeded, an early return must close gc again.
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        LogMessage(log_Warning, "VControl: Could not initialize controller #%d", deviceIndex);
        return;
    }
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(gc);
    SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
    if (FindController(instance)) {
        LogMessage(log_Warning, "Controller instance %d already in list", instance);
        // The open above took one more reference of the same device.
        SDL_GameControllerClose(gc);
        return;
    }
    // The lowest free port wins. With port 0 empty and port 1 in use, the next controller takes
    // port 0 and the bindings remembered for it.
    int port = g_ports[0] == -1 ? 0 : g_ports[1] == -1 ? 1 : -1;
    if (port < 0) {
        LogMessage(log_Info, "Maximum of 2 controllers already connected, ignoring additional controller");
        SDL_GameControllerClose(gc);
        return;
    }
    Controller* c = new Controller{};
    c->gc = gc;
    c->axisCount = kControllerAxisCount;
    c->buttonCount = kControllerButtonCount;
    // SDL reports a failure as a negative count, which is taken as no hats.
    int hats = SDL_JoystickNumHats(joystick);
    c->hats.resize(hats > 0 ? static_cast<size_t>(hats) : 0);
    c->instance = instance;
    c->next = g_controllers;
    g_controllers = c;
    g_ports[port] = instance;
    ++g_connected;
    const char* name = SDL_GameControllerName(gc);
    LogMessage(log_Info, "VControl opened controller %d (logical port %d): %s (instance %d)", deviceIndex, port,
               name ? name : "(unnamed)", instance);
    // The controller is already in the list at this point, which the VControl_Add calls need in
    // order to find it by its instance id.
    for (const StoredBinding& s : g_stored) {
        if (s.port != port)
            continue;
        switch (s.kind) {
        case StoredKind::Axis: VControl_AddAxisBinding(instance, s.number, s.direction, s.target); break;
        case StoredKind::Button: VControl_AddButtonBinding(instance, s.number, s.target); break;
        case StoredKind::Hat: VControl_AddHatBinding(instance, s.number, s.direction, s.target); break;
        }
    }
    LogMessage(log_Debug, "Applied %d bindings for logical port %d (instance %d)", static_cast<int>(g_stored.size()),
               port, instance);
}

void OpenControllerAtIndex(int deviceIndex)
{
    // A joystick for which SDL has no game controller mapping is passed over.
    if (SDL_IsGameController(deviceIndex))
        VControl_AddController(deviceIndex);
}

void VControl_RemoveController(SDL_JoystickID instance)
{
    Guard guard(g_lock);
    // The port is freed before the controller is looked up in the list, so it is cleared even when
    // that lookup fails. g_connected counts occupied ports and must change together with g_ports.
    int port = PortOf(instance);
    if (port >= 0) {
        g_ports[port] = -1;
        --g_connected;
    }
    for (int p = 0; p < kMaxControllers; ++p) {
        if (g_ports[p] != -1 && !FindController(g_ports[p])) {
            LogMessage(log_Info, "Stale assignment found: port %d points to instance %d which doesn't exist, clearing",
                       p, g_ports[p]);
            g_ports[p] = -1;
            --g_connected;
        }
    }
    Controller** link = &g_controllers;
    while (*link && (*link)->instance != instance)
        link = &(*link)->next;
    Controller* c = *link;
    if (!c) {
        LogMessage(log_Warning, "Controller instance %d not found for removal", instance);
        return;
    }
    *link = c->next;
    SDL_GameControllerClose(c->gc);
    // The slots must go back to the pool before the delete, because the list heads that lead to
    // them are part of c.
    FreeControllerLists(c);
    delete c;
    LogMessage(log_Info, "Controller instance %d removed", instance);
}

int VControl_GetControllerAxis(int port, int axis)
{
    Guard guard(g_lock);
    Controller* c = ControllerOnPort(port);
    if (!c || axis < 0 || axis >= kControllerAxisCount || axis >= c->axisCount)
        return 0;
    // The value is returned unscaled, or as 0 inside the dead zone. The edge counts as outside
    // here: with a threshold of 6881, 6881 is returned and 6880 gives 0, whereas
    // VControl_HandleAxis needs more than 6881 to press.
    int value = SDL_GameControllerGetAxis(c->gc, static_cast<SDL_GameControllerAxis>(axis));
    int threshold = DeadZone(port, axis);
    return (value >= threshold || value <= -threshold) ? value : 0;
}

SDL_JoystickID VControl_GetPortInstance(int port)
{
    Guard guard(g_lock);
    if (port < 0 || port >= kMaxControllers)
        return -1;
    return g_ports[port];
}

int VControl_ControllerCount(void)
{
    Guard guard(g_lock);
    return g_connected;
}

// --- events ---

void VControl_HandleKeyDown(SDL_Keycode key)
{
    Guard guard(g_lock);
    PressList(KeyList(key), key);
}

void VControl_HandleKeyUp(SDL_Keycode key)
{
    Guard guard(g_lock);
    ReleaseList(KeyList(key), key);
}

void VControl_HandleButtonDown(SDL_JoystickID instance, int button)
{
    Guard guard(g_lock);
    Controller* c = FindController(instance);
    if (c && button >= 0 && button < c->buttonCount)
        PressList(c->buttons[button], 0);
}

void VControl_HandleButtonUp(SDL_JoystickID instance, int button)
{
    Guard guard(g_lock);
    Controller* c = FindController(instance);
    if (c && button >= 0 && button < c->buttonCount)
        ReleaseList(c->buttons[button], 0);
}

void VControl_HandleAxis(SDL_JoystickID instance, int axis, int value)
{
    Guard guard(g_lock);
    Controller* c = FindController(instance);
    int port = PortOf(instance);
    if (!c || port < 0 || axis < 0 || axis >= c->axisCount)
        return;
    int threshold = DeadZone(port, axis);
    if (StickFlightActive.load(std::memory_order_relaxed)) {
        // Choices 1 and 3 withhold axes 0 and 1, the left stick; choices 2 and 4 withhold axes 2
        // and 3, the right one.
        int choice = g_optDirJoystick[port];
        if ((axis < 2 && (choice == 1 || choice == 3)) || ((axis == 2 || axis == 3) && (choice == 2 || choice == 4)))
            return;
    }
    AxisBindings& a = c->axes[axis];
    // Past the threshold a direction is pressed; once pressed it holds while
    // the value is past the release level on its side, until it has rested
    // inside the threshold for the settle time (or is past the threshold the
    // other way).
    const int direction = value > threshold ? 1 : (value < -threshold ? -1 : 0);
    // Multiplying by the direction lets one test serve both sides. A threshold of 6881 has the
    // release level 5161: after a press at 7000, a value of 6000 keeps holding and starts the
    // settle timer, 5000 releases at once, and -7000 skips this block and switches sides. On the
    // negative side -6000 gives -1 * -6000 = 6000 and holds as well.
    if (direction == 0 && a.direction != 0 && a.direction * value > AxisReleaseLevel(threshold)) {
        const TimeCount now = TimeCount_now();
        if (!a.settling) {
            a.settling = true;
            a.settleStart = now;
        }
        // Within the settle time nothing changes. After it, control falls through with direction
        // 0, which releases the cells.
        if (now - a.settleStart < kAxisSettleTicks)
            return;
    }
    SetAxisDirection(a, direction);
}

// A stick at rest sends no further axis events, so VControl_HandleAxis alone would keep its
// direction pressed. Calling this regularly ends such a hold once the settle time has passed.
void VControl_ReleaseRestingAxes(void)
{
    Guard guard(g_lock);
    const TimeCount now = TimeCount_now();
    for (Controller* c = g_controllers; c; c = c->next)
        for (int i = 0; i < c->axisCount; ++i) {
            AxisBindings& a = c->axes[i];
            if (a.settling && a.direction != 0 && now - a.settleStart >= kAxisSettleTicks)
                SetAxisDirection(a, 0);
        }
}

void VControl_HandleHat(SDL_JoystickID instance, int hat, int value)
{
    Guard guard(g_lock);
    Controller* c = FindController(instance);
    if (!c || hat < 0 || hat >= static_cast<int>(c->hats.size()))
        return;
    HatBindings& h = c->hats[hat];
    static constexpr int kBits[4] = {kHatUp, kHatRight, kHatDown, kHatLeft};
    // Only changed bits act. Moving from up to up-right presses right and leaves up held without a
    // second press; centring then releases both.
    for (int d = 0; d < 4; ++d) {
        bool was = (h.value & kBits[d]) != 0;
        bool now = (value & kBits[d]) != 0;
        if (now && !was)
            PressList(h.directions[d], 0);
        else if (was && !now)
            ReleaseList(h.directions[d], 0);
    }
    h.value = value;
}

// Zeroes both the count and the latch of the bound cells. An input that is still held does not
// press again by itself: key repeats are ignored, and an axis keeps its stored direction until it
// is released.
void VControl_ResetStates(void)
{
    Guard guard(g_lock);
    ForEachBoundCell([](ControlState* cell) { cell->store(0, std::memory_order_relaxed); });
}

// Drops the latch only. The held counts survive, so later releases still balance the presses made
// before this call.
void VControl_ClearLatches(void)
{
    Guard guard(g_lock);
    ForEachBoundCell([](ControlState* cell) { cell->fetch_and(~kControlPressLatch, std::memory_order_relaxed); });
}

void VControl_HandleEvent(const SDL_Event* event)
{
    Guard guard(g_lock);
    switch (event->type) {
    case SDL_KEYDOWN:
        // A repeat must not count as a press: the count would rise with each one while the single
        // key-up lowers it by 1, leaving the cell held. Returning here also keeps repeats from
        // being captured.
        if (event->key.repeat)
            return;
        VControl_HandleKeyDown(event->key.keysym.sym);
        NoteKeyboardInput(event);
        Capture(event);
        break;
    case SDL_KEYUP:
        VControl_HandleKeyUp(event->key.keysym.sym);
        NoteKeyboardInput(event);
        break;
    case SDL_CONTROLLERAXISMOTION:
        VControl_HandleAxis(event->caxis.which, event->caxis.axis, event->caxis.value);
        // Capture has its own threshold, independent of the player's dead zone, and it happens
        // even when VControl_HandleAxis withheld the stick.
        if (event->caxis.value > kCaptureAxisThreshold || event->caxis.value < -kCaptureAxisThreshold)
            Capture(event);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        VControl_HandleButtonDown(event->cbutton.which, event->cbutton.button);
        NoteControllerInput(event);
        Capture(event);
        break;
    case SDL_CONTROLLERBUTTONUP:
        VControl_HandleButtonUp(event->cbutton.which, event->cbutton.button);
        NoteControllerInput(event);
        break;
    case SDL_JOYHATMOTION:
        // Hat motion is not captured, so TakeCapturedGesture does not produce hat gestures.
        VControl_HandleHat(event->jhat.which, event->jhat.hat, event->jhat.value);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // In an added event SDL's which is a device index, but in a removed event it is an
        // instance id; the two must not be mixed.
        if (SDL_IsGameController(event->cdevice.which))
            VControl_AddController(event->cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        VControl_RemoveController(event->cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMAPPED:
        LogMessage(log_Info, "Controller mapping updated");
        break;
    default:
        break;
    }
}

// --- capture ---

void StartGestureCapture(void)
{
    Guard guard(g_lock);
    // Forgets an earlier event, so that only input arriving from now on can be taken.
    g_captured = false;
}

bool TakeCapturedGesture(VControl_Gesture* gesture)
{
    Guard guard(g_lock);
    // A null gesture only asks whether something was captured. Taking does not consume the
    // capture: later calls see the same event until a newer one replaces it or StartGestureCapture
    // clears it.
    if (!g_captured || !gesture)
        return g_captured;
    const SDL_Event& e = g_capturedEvent;
    switch (e.type) {
    case SDL_KEYDOWN:
        *gesture = {VCONTROL_KEY, e.key.keysym.sym, 0, 0};
        break;
    // The port is looked up now, not when the event came, so it is -1 if the controller has left
    // its port since. Only the sign of the axis value is kept.
    case SDL_CONTROLLERAXISMOTION:
        *gesture = {VCONTROL_AXIS, PortOf(e.caxis.which), e.caxis.axis, e.caxis.value < 0 ? -1 : 1};
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        *gesture = {VCONTROL_BUTTON, PortOf(e.cbutton.which), e.cbutton.button, 0};
        break;
    default:
        *gesture = {VCONTROL_NONE, 0, 0, 0};
        break;
    }
    return true;
}

// --- last input ---

void VControl_SetFlightControls(const VControl_Gesture* config, int players, int controls)
{
    Guard guard(g_lock);
    g_flightConfig = config;
    // Zero sizes go with a null table; FindFlightControlForEvent then gives -1.
    g_flightPlayers = config ? players : 0;
    g_flightControls = config ? controls : 0;
}

int FindFlightControlForEvent(const SDL_Event* event, int player)
{
    Guard guard(g_lock);
    if (!g_flightConfig || player < 0 || player >= g_flightPlayers)
        return -1;
    // At most the first 8 controls are searched, but the stride below stays g_flightControls,
    // because that is how the table is laid out.
    int controls = std::min(g_flightControls, 8);
    for (int j = 0; j < controls; ++j) {
        // The table runs by player, then control, then 4 gestures. With 8 controls, player 1's
        // control 2 starts at (1 * 8 + 2) * 4 = gesture 40. The 4 must agree with
        // kFlightGesturesPerControl.
        const VControl_Gesture* slots = g_flightConfig + (static_cast<size_t>(player) * g_flightControls + j) * 4;
        for (int k = 0; k < 4; ++k) {
            // The lowest control number wins when a gesture is bound to several controls.
            if (GestureMatchesEvent(slots[k], event))
                return j;
        }
    }
    return -1;
}

void NoteControllerInput(const SDL_Event* event)
{
    Guard guard(g_lock);
    // The port doubles as the player number in the lookup below. A controller without a port, or a
    // button that is not bound, leaves the record unchanged.
    int port = PortOf(event->cbutton.which);
    if (port < 0)
        return;
    int control = FindFlightControlForEvent(event, port);
    if (control < 0)
        return;
    if (event->type == SDL_CONTROLLERBUTTONUP) {
        // Only this flag is cleared, so the control and controller kind of the last press stay
        // readable after the release.
        g_lastInput[port].active = 0;
    } else if (event->type == SDL_CONTROLLERBUTTONDOWN) {
        Controller* c = FindController(event->cbutton.which);
        int kind = c ? static_cast<int>(SDL_GameControllerGetType(c->gc)) : 0;
        g_lastInput[port] = {1, kind, 1, control};
    }
}

VControl_LastInput VControl_GetLastInput(int port)
{
    Guard guard(g_lock);
    if (port < 0 || port >= kMaxControllers)
        return {0, -1, 0, -1};
    return g_lastInput[port];
}
