// Typed text: a ring of 256 code points (at most 255 waiting) that the main
// thread fills from SDL's text-input events and the game thread empties, and
// the text-entry mode the game switches.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

inline constexpr int kTextRingSize = 256;

// Empty the ring, clear the last character, set / clear the text mode and
// reset every control cell. SDL's text input follows the mode at the next
// event.
void BeginTextInput(void);
void EndTextInput(void);
// The next character; 0 when the ring is empty.
uint32_t PopTextInputChar(void);
// The last character put into the ring (0 after a reset).
uint32_t GetLastTextInputChar(void);
// Resets every control cell and empties the ring; the mode stays.
void FlushTextInput(void);
bool TextInputModeOn(void);

// Main thread: decodes UTF-8 text (at most `size` bytes, ending at a NUL)
// into the ring. A lead byte 0xC0-0xDF takes one continuation byte, 0xE0-0xEF
// two (their low 6 bits); 0xF0 and above gives U+FFFD and its continuation
// bytes are skipped. A character that finds the ring full is dropped.
void PutTextInput(const char* text, size_t size);
// Main thread: the event handler tells of each event other than typed
// text, then hands typed text over. SDL sends the text a key types as the
// event right after its key press; the text of a key pressed outside text
// mode is that key's as a control (the key that opens a text entry among
// them), not typed text, and is dropped, even when the game thread has
// turned text mode on between the two events.
void NoteInputEvent(bool keyPress);
void PutKeyText(const char* text, size_t size);
// Main thread: starts or stops SDL's text input to follow the mode.
void SyncSdlTextInput(void);
// Forgets whether SDL's text input was started and leaves text mode (at
// start-up and shut-down).
void ResetTextInput(void);
