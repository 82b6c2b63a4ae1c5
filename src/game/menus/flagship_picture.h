// The flagship as the presentations show it: the skeleton with the parts
// fitted in the running game, composed once into a picture of its own.
#pragma once

struct Frame;

// A new picture (its drawable owned by the caller), or null when the
// skeleton cannot be loaded.
Frame* ComposeFlagshipPicture(void);
