#include "media/input/input_events.h"

#include "media/input/key_config.h"
#include "media/input/text_input.h"
#include "media/input/vcontrol.h"

namespace {

// In text mode with Num Lock on, the keypad's digits and period type text
// and do not act as controls.
bool IsTypedKeypadKey(const SDL_Event* event)
{
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP)
        return false;
    SDL_Keycode sym = event->key.keysym.sym;
    return sym >= SDLK_KP_1 && sym <= SDLK_KP_PERIOD && (event->key.keysym.mod & KMOD_NUM) != 0;
}

// In text mode the space bar types a space: bound to a control (the
// default binds it to select) it would end a name at its first blank.
bool IsSpaceKey(const SDL_Event* event)
{
    return (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) && event->key.keysym.sym == SDLK_SPACE;
}

}  // namespace

void SyncInputModes(void)
{
    if (InputReady())
        SyncSdlTextInput();
}

void BeforeInputEvents(void)
{
    if (!InputReady())
        return;
    SyncSdlTextInput();
    VControl_ReleaseRestingAxes();
}

void HandleInputEvent(const SDL_Event* event)
{
    if (!InputReady())
        return;
    SyncSdlTextInput();
    if (event->type == SDL_TEXTINPUT) {
        PutKeyText(event->text.text, sizeof event->text.text);
        return;
    }
    NoteInputEvent(event->type == SDL_KEYDOWN);
    if (TextInputModeOn() && (IsTypedKeypadKey(event) || IsSpaceKey(event)))
        return;
    VControl_HandleEvent(event);
}
