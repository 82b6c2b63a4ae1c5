// The screen fade for a test that needs one: opened unless the process has
// it already (the colour maps open it with themselves), and closed again
// only when this opened it, so a later test finds what this one found.
#pragma once

#include "graphics/frames/screen_fade.h"

namespace fakes {

class ScopedScreenFade {
public:
    ScopedScreenFade() : made_(!ScreenFadeReady())
    {
        if (made_)
            InitScreenFade();
    }
    ~ScopedScreenFade()
    {
        if (made_)
            UninitScreenFade();
    }
    ScopedScreenFade(const ScopedScreenFade&) = delete;
    ScopedScreenFade& operator=(const ScopedScreenFade&) = delete;

private:
    bool made_;
};

}  // namespace fakes
