// The game-facing sound API: effects, music, speech, sound banks and the
// music resume table.
#pragma once

#include "core/options/option_globals.h"  // the volume scales
#include "media/sound/music_resume.h"
#include "media/sound/music_speech.h"
#include "media/sound/sound_effects.h"
#include "media/sound/sound_resources.h"
