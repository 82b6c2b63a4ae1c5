// The living portrait: ambient animations at random intervals, the mouth
// while the alien talks, the transition into and out of talking, one-shot
// animations, colour-map cycling and the frame override.
#pragma once

#include <cstdint>

#include "game/comm/conversation_data.h"

struct AnimSequence {
    PortraitAnimation* anim;
    int32_t delay;      // ticks until the next change
    int8_t direction;   // 0 not running, 1 forward, -1 backward
    uint8_t current;    // frame offset from firstFrame
    uint8_t next;
    uint8_t framesLeft;
    bool colorMap;
    bool changed;
    bool ran;  // a one-shot has been in its run
};

constexpr int MAX_ANIM_SEQUENCES = 2 + MAX_AMBIENT_ANIMATIONS;
extern AnimSequence g_commSequences[MAX_ANIM_SEQUENCES];
extern int g_commSequenceCount;
extern uint32_t g_commActiveMask;

struct PortraitOverrideEntry {
    uint8_t colorA, colorB;
    int16_t frame;  // -1 the whole portrait
    uint8_t kind;
    uint8_t flags;
};
struct PortraitOverride {
    uint8_t count;
    PortraitOverrideEntry entries[3];
};
enum : uint8_t {
    OVERRIDE_END_AT_ZERO = 0x01,
    OVERRIDE_END_AT_FULL = 0x02,
    OVERRIDE_SELECT_FRAME = 0x04,
    OVERRIDE_SKIP = 0x08,
    OVERRIDE_FREEZE_AT_FULL = 0x10,
    OVERRIDE_THAW_BELOW_FULL = 0x20,
};

void InitCommAnimations(void);
bool ProcessCommAnimations(bool fullRedraw, bool colourStepOnly);
bool DrawCommAnimations(AnimSequence* sequences, int count, bool full);
void EnableAmbientAnimations(bool on);
void SetAmbientAnimationFlags(int index, uint16_t bits);
void ResetTalkTransition(void);
void OverridePortraitFrame(const PortraitOverride* override);
void ClearPortraitFrameOverride(void);
// Moves the animation clock forward, so that a pause does not count as
// time that passed for the portrait.
void DelayCommAnimations(uint32_t ticks);
// The base picture (the portrait's first frame unless a one-shot replaced it).
struct Frame;
Frame* CommBasePortraitFrame(void);
