// The MixSDL driver: the software mixer behind an SDL audio device.
#pragma once

#include <SDL.h>

#include "media/sound/audio_driver.h"

extern SDL_AudioDeviceID g_mixSDLDevice;

// 0, or -1 after logging and undoing what was set up.
int mixSDL_Init(AudioDriverOps* driverOps, int qualityFlags);
void mixSDL_Uninit(void);
int mixSDL_GetError(void);
void mixSDL_GetSourcei(audio_Object source, int32_t property, int32_t* value);
void mixSDL_Callback(void* userdata, Uint8* stream, int length);
