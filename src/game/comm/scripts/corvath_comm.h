// What the two CORVATH conversations share: the subtitles beside the
// portrait, and their portrait's animations.
#pragma once

#include "core/startup/startup_globals.h"
#include "game/comm/conversation_data.h"

// The subtitles in the right two thirds of the dialogue window, at the
// height of the speaker's chest.
inline void SetCorvathSubtitlePlacement(ConversationData* data)
{
    const int s = ResolutionFactor;
    const int t = WindowType == 1 ? 1 : 0;
    const int a = ScreenWidth - (64 << s) - 2 * ((16 * t) << s) - ((13 + t) << s);
    data->textBaseline = Point{static_cast<int16_t>(2 * a / 3), static_cast<int16_t>(71 << s)};
    data->textWidth = static_cast<uint16_t>(2 * (a - (2 << s) - (16 << s)) / 3);
}

constexpr PortraitAnimation CorvathAnim(uint16_t first, uint16_t last, uint16_t flags, uint16_t frameTime,
                                        uint16_t frameRandom, uint16_t restart, uint16_t restartRandom,
                                        uint32_t mask)
{
    return PortraitAnimation{first, static_cast<uint8_t>(last - first + 1), flags, frameTime, frameRandom,
                             restart, restartRandom, mask};
}
