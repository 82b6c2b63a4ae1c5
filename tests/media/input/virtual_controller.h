// SDL's virtual joysticks as game controllers: the tests attach them, move
// their sticks, buttons and hats, and pump the events SDL makes of that.
#pragma once

#include <SDL.h>

#include <gtest/gtest.h>

#include <vector>

namespace inputtest {

class VirtualControllers {
public:
    // Starts SDL's game-controller subsystem for the test.
    VirtualControllers() { ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
    ~VirtualControllers()
    {
        for (int i = static_cast<int>(joysticks_.size()) - 1; i >= 0; --i)
            detach(i);
        if (ok_)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    VirtualControllers(const VirtualControllers&) = delete;
    VirtualControllers& operator=(const VirtualControllers&) = delete;

    bool ok() const { return ok_; }

    // Attaches a virtual game controller (6 axes, 21 buttons, 1 hat); gives
    // its number in this object, -1 on failure.
    int attach()
    {
        int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 21, 1);
        if (device < 0)
            return -1;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        // A joystick handle of our own sets the virtual device's inputs.
        SDL_Joystick* js = SDL_JoystickOpen(device);
        joysticks_.push_back({id, js, true});
        return static_cast<int>(joysticks_.size()) - 1;
    }

    void detach(int n)
    {
        Entry& e = joysticks_[n];
        if (!e.attached)
            return;
        SDL_JoystickClose(e.handle);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == e.id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        e.attached = false;
    }

    SDL_JoystickID instance(int n) const { return joysticks_[n].id; }
    void button(int n, int b, bool down) { SDL_JoystickSetVirtualButton(joysticks_[n].handle, b, down ? 1 : 0); }
    void axis(int n, int a, Sint16 v) { SDL_JoystickSetVirtualAxis(joysticks_[n].handle, a, v); }
    void hat(int n, int h, Uint8 v) { SDL_JoystickSetVirtualHat(joysticks_[n].handle, h, v); }

    // Lets SDL turn the changes into events and hands each to `handle`.
    template <typename Fn>
    static void pump(Fn handle)
    {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(&e);
    }

private:
    struct Entry {
        SDL_JoystickID id;
        SDL_Joystick* handle;
        bool attached;
    };
    bool ok_;
    std::vector<Entry> joysticks_;
};

}  // namespace inputtest
