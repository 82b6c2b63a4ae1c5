/*
 * Runs the editing of one line of text, from typed characters, editing keys or a character grid
 * stepped through with the menu keys, and blinks its cursor. DoTextEntry prepares a TextEntryState
 * and hands it to the input loop, which calls EditPass through TextEntryInput until it returns 0.
 * Each pass splits the text into characters, edits that list and has Store write it back, so
 * positions count characters while the buffer limit counts bytes. The cursor's rectangle and
 * context are set from outside, for example by DrawSisTitleText.
 */
#include "game/ui/text_entry.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/options/option_globals.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/state/game_activity.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/ui/input_loop.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "media/input/text_input.h"

// While nonzero, a typed blank is stored as a tab.
int SpaceAsTab = 0;

namespace {

constexpr Color kBlinkColours[12] = {
    {0x00, 0x00, 0x00, 255}, {0x00, 0x00, 0x00, 255}, {0xB5, 0x52, 0xFF, 255}, {0xB5, 0x52, 0xFF, 255},
    {0xFF, 0xFF, 0xFF, 255}, {0xFF, 0xFF, 0xFF, 255}, {0xCE, 0xCE, 0xCE, 255}, {0xAD, 0xAD, 0xAD, 255},
    {0x8C, 0x8C, 0x8C, 255}, {0x63, 0x63, 0x63, 255}, {0x42, 0x42, 0x42, 255}, {0x21, 0x21, 0x21, 255},
};

// State of the blinking cursor, shared by the setters below and BlinkCursor. An empty rectangle, a
// null context or the pause flag stops the blinking.
Rect g_cursorRect{};
GraphicsContext* g_cursorContext = nullptr;
bool g_cursorPaused = false;
TimeCount g_nextBlink = 0;
int g_blinkIndex = 0;

bool Repeated(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }

CharSlot SlotOf(UniChar ch)
{
    CharSlot s{};
    const int n = Utf8_encodeChar(s.bytes, sizeof s.bytes, ch);
    s.length = static_cast<uint8_t>(n > 0 ? n : 0);
    s.bytes[s.length] = '\0';
    return s;
}

bool SameSlot(const CharSlot& a, const CharSlot& b) { return a.length == b.length && std::memcmp(a.bytes, b.bytes, a.length) == 0; }

// The text as characters, and back into the buffer; false when it does not
// fit (terminator included).
std::vector<CharSlot> Characters(const char* text)
{
    std::vector<CharSlot> out;
    const char* p = text;
    while (*p) {
        const char* start = p;
        Utf8_decodeNext(&p);
        // If the decoder did not move, one byte is taken as a character so that the loop still
        // ends.
        if (p == start)
            ++p;
        CharSlot s{};
        s.length = static_cast<uint8_t>(std::min<size_t>(static_cast<size_t>(p - start), 6));
        std::memcpy(s.bytes, start, s.length);
        out.push_back(s);
    }
    return out;
}

size_t ByteLength(const std::vector<CharSlot>& chars)
{
    size_t n = 0;
    for (const CharSlot& c : chars)
        n += c.length;
    return n;
}

void Store(TextEntryState* s, const std::vector<CharSlot>& chars, int cursor)
{
    char* p = s->text;
    for (const CharSlot& c : chars) {
        std::memcpy(p, c.bytes, c.length);
        p += c.length;
    }
    *p = '\0';
    s->charCount = static_cast<int>(chars.size());
    s->cursorIndex = std::clamp(cursor, 0, s->charCount);
    // The byte pointer is worked out anew because characters differ in length: after a two-byte
    // character, cursor index 1 lies at text + 2.
    s->cursor = const_cast<char*>(Utf8_skipChars(s->text, static_cast<size_t>(s->cursorIndex)));
}

bool Fits(const TextEntryState* s, const std::vector<CharSlot>& chars, const CharSlot& extra)
{
    // The 1 is for the terminator: in a buffer of 10 with 8 bytes used, a one-byte character fits
    // exactly and a two-byte one does not.
    return ByteLength(chars) + extra.length + 1 <= static_cast<size_t>(s->bufferSize);
}

int FindSlot(const CharSlot* table, int count, const CharSlot& c)
{
    for (int i = 0; i < count; ++i)
        if (SameSlot(table[i], c))
            return i;
    return -1;
}

void BlinkCursor(void)
{
    if (g_cursorPaused || g_cursorRect.extent.width <= 0 || !g_cursorContext)
        return;
    const TimeCount now = TimeCount_now();
    if (now < g_nextBlink) {
        // Asks the input loop to wake in time for the next colour even when no input arrives.
        InputLoop_wakeBy(g_nextBlink);
        return;
    }
    g_nextBlink = now + 26;
    InputLoop_wakeBy(g_nextBlink);
    GraphicsContext* old = SetGraphicsContext(g_cursorContext);
    Rect oldClip{};
    const bool offScreen = g_cursorContext == OffScreenContext;
    if (offScreen) {
        const int f = ResolutionFactor;
        // Rebuilds the title box's rectangle, including the 17-unit shift and 33-unit narrowing of
        // WindowType 1, because the cursor's rectangle counts from that box's corner.
        const int e = WindowType == 1 ? 17 << f : 0;
        GetClipRect(&oldClip);
        SetForegroundFrame(ScreenFrame);
        const Rect strip{{static_cast<int16_t>((7 << f) + e), static_cast<int16_t>((1 << f) + e)},
                         {static_cast<int16_t>(ScreenWidth - (148 << f) - (WindowType == 1 ? 33 << f : 0)),
                          static_cast<int16_t>(7 << f)}};
        SetClipRect(&strip);
    }
    const Color oldColour = SetForegroundColor(kBlinkColours[g_blinkIndex]);
    DrawFilledRect(&g_cursorRect);
    SetForegroundColor(oldColour);
    g_blinkIndex = (g_blinkIndex + 1) % 12;
    // An old clip without width is put back as null, that is, as no clip rectangle.
    if (offScreen)
        SetClipRect(oldClip.extent.width ? &oldClip : nullptr);
    SetGraphicsContext(old);
}

// One pass of the editor; 0 ends the edit.
int EditPass(TextEntryState* s)
{
    // A quit, or a load the quick-load key marked, ends the edit at once,
    // the text not taken.
    if (ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD))
        return 0;
    BlinkCursor();
    // Taken before this pass changes anything, so that a change the callback refuses can be
    // undone. Both buffers must hold bufferSize bytes.
    std::memcpy(s->backup, s->text, static_cast<size_t>(s->bufferSize));
    const int oldCursor = s->cursorIndex;
    const int oldCount = s->charCount;
    std::vector<CharSlot> chars = Characters(s->text);
    int cursor = std::min(s->cursorIndex, static_cast<int>(chars.size()));
    bool changed = false;
    bool typed = false;

    for (UniChar ch = PopTextInputChar(); ch; ch = PopTextInputChar()) {
        // Set even for a character that is then rejected, so a key that produced text does not
        // also act as an editing key further down.
        typed = true;
        if (ch == ' ' && SpaceAsTab)
            ch = '\t';
        if (!IsTextChar(ch))
            continue;
        const CharSlot slot = SlotOf(ch);
        if (!Fits(s, chars, slot)) {
            PlayMenuEffect(2);
            continue;
        }
        chars.insert(chars.begin() + cursor++, slot);
        changed = true;
    }
    // A held key brings no new character, so the last one typed is inserted again, under the same
    // size check.
    if (!typed && RepeatedInputState.cells[MenuCell(NUM_MENU_KEYS - 1)]) {
        const UniChar last = GetLastTextInputChar();
        if (last && IsTextChar(last)) {
            const CharSlot slot = SlotOf(last);
            if (Fits(s, chars, slot)) {
                chars.insert(chars.begin() + cursor++, slot);
                changed = true;
            } else {
                PlayMenuEffect(2);
            }
        }
    }
    if (!typed) {
        const int n = static_cast<int>(chars.size());
        if (Repeated(KEY_MENU_DELETE) && cursor < n) {
            chars.erase(chars.begin() + cursor);
            changed = true;
        } else if (Repeated(KEY_MENU_BACKSPACE) && cursor > 0) {
            chars.erase(chars.begin() + --cursor);
            changed = true;
        } else if (Repeated(KEY_MENU_LEFT) && cursor > 0) {
            --cursor;
        } else if (Repeated(KEY_MENU_RIGHT) && cursor < n) {
            ++cursor;
        } else if (Repeated(KEY_MENU_HOME)) {
            cursor = 0;
        } else if (Repeated(KEY_MENU_END)) {
            cursor = n;
        }
    }
    const bool up = Repeated(KEY_MENU_UP), down = Repeated(KEY_MENU_DOWN);
    const bool pageUp = Repeated(KEY_MENU_PAGE_UP), pageDown = Repeated(KEY_MENU_PAGE_DOWN);
    if ((up || down || pageUp || pageDown) && s->alphabetCount > 0) {
        s->joystickActive = 1;
        // At the end of the text a grid step appends a character but leaves the cursor where it
        // is. With "AB" and cursor 2 the first step adds a third character; the next finds the
        // cursor on it and changes it in place.
        const bool atEnd = cursor >= static_cast<int>(chars.size());
        const CharSlot old = atEnd ? s->lastGridChar : chars[static_cast<size_t>(cursor)];
        // The grid is searched in the lower register, and upperMode decides the case of the
        // result; a character not in the grid counts as its first entry.
        const CharSlot lower = ToLowerRegister(old, s);
        int index = FindSlot(s->alphabet, s->alphabetCount, lower);
        if (index < 0)
            index = 0;
        // Up and down wrap round at the ends. The page keys keep the grid position and only switch
        // the case.
        if (up)
            index = index == 0 ? s->alphabetCount - 1 : index - 1;
        else if (down)
            index = index == s->alphabetCount - 1 ? 0 : index + 1;
        else
            s->upperMode = !s->upperMode;
        CharSlot next = s->alphabet[index];
        if (s->upperMode)
            next = ToUpperRegister(next, s);
        if (!SameSlot(next, old) || atEnd) {
            if (!atEnd) {
                chars[static_cast<size_t>(cursor)] = next;
                changed = true;
            } else if (Fits(s, chars, next)) {
                chars.push_back(next);
                changed = true;
            } else {
                PlayMenuEffect(2);
            }
            s->lastGridChar = next;
        }
    }
    // Written back before the callback below runs, so that it sees the new text and cursor.
    Store(s, chars, cursor);

    int result = 1;
    if (Repeated(KEY_MENU_SELECT)) {
        s->success = 1;
        result = 0;
    } else if (Repeated(KEY_MENU_EDIT_CANCEL)) {
        s->success = 0;
        result = 0;
    }
    // A callback returning 0 refuses the change, and text, count and cursor go back to how the
    // pass found them. The result is kept, so a select pressed in the same pass still ends the
    // edit, with the old text.
    if (changed && s->changeCallback && !s->changeCallback(s)) {
        std::memcpy(s->text, s->backup, static_cast<size_t>(s->bufferSize));
        s->charCount = oldCount;
        s->cursorIndex = oldCursor;
        s->cursor = const_cast<char*>(Utf8_skipChars(s->text, static_cast<size_t>(oldCursor)));
        PlayMenuEffect(2);
    }
    if (result == 0)
        return 0;
    // The frame callback can end the edit too by returning 0; success then keeps the value it had.
    return s->frameCallback ? s->frameCallback(s) : 1;
}

// The casts here and in DoTextEntry rely on TextEntryState beginning with the layout of
// MenuLoopState.
int TextEntryInput(MenuLoopState* base) { return EditPass(reinterpret_cast<TextEntryState*>(base)); }

}  // namespace

// Returns a table the caller frees with HFree, or null with a count of 0 for null or empty text.
CharSlot* SplitIntoCharacters(const char* text, int* count)
{
    *count = 0;
    if (!text || !*text)
        return nullptr;
    const std::vector<CharSlot> chars = Characters(text);
    auto* table = static_cast<CharSlot*>(HCalloc(sizeof(CharSlot) * chars.size()));
    std::copy(chars.begin(), chars.end(), table);
    *count = static_cast<int>(chars.size());
    return table;
}

// The two registers are parallel tables, so an index found in one names its partner in the other.
// Characters without a partner, such as those missing from the table, come back unchanged.
CharSlot ToUpperRegister(const CharSlot& in, const TextEntryState* s)
{
    const int i = FindSlot(s->lowerRegister, s->registerCount, in);
    return i >= 0 ? s->upperRegister[i] : in;
}

CharSlot ToLowerRegister(const CharSlot& in, const TextEntryState* s)
{
    const int i = FindSlot(s->upperRegister, s->registerCount, in);
    return i >= 0 ? s->lowerRegister[i] : in;
}

void SetCursorFlashPaused(bool paused) { g_cursorPaused = paused; }

void SetCursorFlashRect(const Rect* rect, GraphicsContext* context)
{
    g_cursorRect = rect ? *rect : Rect{};
    g_cursorContext = context;
}

void ClearCursorFlashRect(void) { g_cursorRect = Rect{}; }

int DoTextEntry(TextEntryState* s)
{
    // The first call blocks until the edit ends; a call on a state already initialised runs a
    // single pass. The flag stays set afterwards, so it must be cleared before the state is used
    // for another edit.
    if (s->initialised)
        return EditPass(s);
    s->inputFunc = TextEntryInput;
    s->initialised = 1;
    s->success = 0;
    s->joystickActive = 0;
    s->upperMode = 0;
    const std::vector<CharSlot> chars = Characters(s->text);
    // On entry charCount serves as the wanted cursor position, limited to the text's length; Store
    // then replaces it with the real count.
    Store(s, chars, std::clamp(s->charCount, 0, static_cast<int>(chars.size())));

    StringTable* table = LoadStringTableResource("text.joyalpha");
    StringEntry* first = table ? StringTable_firstEntry(table) : nullptr;
    auto entry = [&](int i) {
        StringEntry* e = first ? StrEntry_atIndex(first, i) : nullptr;
        return e ? StrEntry_text(e) : nullptr;
    };
    int lowerCount = 0, upperCount = 0;
    s->alphabet = SplitIntoCharacters(entry(0), &s->alphabetCount);
    s->lowerRegister = SplitIntoCharacters(entry(1), &lowerCount);
    s->upperRegister = SplitIntoCharacters(entry(2), &upperCount);
    // Only pairs present in both registers can be converted: 30 lower and 28 upper characters
    // leave 28.
    s->registerCount = std::min(lowerCount, upperCount);
    if (lowerCount != upperCount)
        LogMessage(log_Warning,
                   "Warning: Joystick upper-lower registers size mismatch; using the smallest subset (%d)",
                   s->registerCount);
    s->lastGridChar = s->alphabetCount ? s->alphabet[0] : CharSlot{};
    s->backup = static_cast<char*>(HMalloc(static_cast<size_t>(s->bufferSize)));

    BeginTextInput();
    RunInputLoop(reinterpret_cast<MenuLoopState*>(s), true);
    EndTextInput();

    HFree(s->alphabet);
    HFree(s->lowerRegister);
    HFree(s->upperRegister);
    HFree(s->backup);
    // The tables and the backup belong to this one edit, so the pointers are cleared once their
    // memory is freed.
    s->alphabet = s->lowerRegister = s->upperRegister = nullptr;
    s->backup = nullptr;
    if (table)
        StringTable_destroy(table);
    return s->success;
}
