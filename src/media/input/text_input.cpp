#include "media/input/text_input.h"

#include <atomic>

#include "media/input/vcontrol.h"

namespace {

// Single producer (the main thread owns the write index), single consumer
// (the game thread owns the read index). Emptying the ring from the game
// thread moves the read index up to the write index.
uint32_t g_ring[kTextRingSize];
std::atomic<uint32_t> g_write{0};
std::atomic<uint32_t> g_read{0};
std::atomic<uint32_t> g_lastChar{0};
std::atomic<bool> g_textMode{false};
bool g_sdlTextStarted;  // main thread only
bool g_controlKeyText;  // main thread only: the next text is a control key's

constexpr uint32_t kReplacement = 0xFFFD;

void EmptyRing(void)
{
    g_read.store(g_write.load(std::memory_order_acquire), std::memory_order_release);
    g_lastChar.store(0, std::memory_order_relaxed);
}

void Put(uint32_t ch)
{
    uint32_t w = g_write.load(std::memory_order_relaxed);
    uint32_t next = (w + 1) % kTextRingSize;
    if (next == g_read.load(std::memory_order_acquire))
        return;  // full
    g_ring[w] = ch;
    g_write.store(next, std::memory_order_release);
    g_lastChar.store(ch, std::memory_order_relaxed);
}

}  // namespace

void BeginTextInput(void)
{
    EmptyRing();
    g_textMode.store(true);
    VControl_ResetStates();
}

void EndTextInput(void)
{
    EmptyRing();
    g_textMode.store(false);
    VControl_ResetStates();
}

void FlushTextInput(void)
{
    VControl_ResetStates();
    EmptyRing();
}

bool TextInputModeOn(void) { return g_textMode.load(); }

uint32_t PopTextInputChar(void)
{
    uint32_t r = g_read.load(std::memory_order_relaxed);
    if (r == g_write.load(std::memory_order_acquire))
        return 0;
    uint32_t ch = g_ring[r];
    g_read.store((r + 1) % kTextRingSize, std::memory_order_release);
    return ch;
}

uint32_t GetLastTextInputChar(void) { return g_lastChar.load(std::memory_order_relaxed); }

void PutTextInput(const char* text, size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    // Continuation bytes are taken as they come, but never past the end of
    // the text.
    auto more = [&]() { return i < size && s[i] != 0; };
    while (more()) {
        unsigned char lead = s[i++];
        uint32_t ch;
        if (lead >= 0xC0 && lead <= 0xDF) {
            if (!more())
                break;
            ch = (lead & 0x1Fu) << 6 | (s[i++] & 0x3Fu);
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (!more())
                break;
            ch = (lead & 0x0Fu) << 12 | (s[i++] & 0x3Fu) << 6;
            if (!more())
                break;
            ch |= s[i++] & 0x3Fu;
        } else if (lead >= 0xF0) {
            ch = kReplacement;
            while (more() && (s[i] & 0x80))
                ++i;
        } else {
            ch = lead;
        }
        if (ch == 0)
            break;
        Put(ch);
    }
}

void NoteInputEvent(bool keyPress) { g_controlKeyText = keyPress && !g_textMode.load(); }

void PutKeyText(const char* text, size_t size)
{
    const bool drop = g_controlKeyText;
    g_controlKeyText = false;
    if (!drop)
        PutTextInput(text, size);
}

void SyncSdlTextInput(void)
{
    bool mode = g_textMode.load();
    if (mode && !g_sdlTextStarted) {
        SDL_StartTextInput();
        g_sdlTextStarted = true;
    } else if (!mode && g_sdlTextStarted) {
        SDL_StopTextInput();
        g_sdlTextStarted = false;
    }
}

void ResetTextInput(void)
{
    g_textMode.store(false);
    g_sdlTextStarted = false;
    g_controlKeyText = false;
    EmptyRing();
}
