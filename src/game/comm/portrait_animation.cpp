/*
 * Animates the alien's portrait from the frames and flags in CurrentConversation.
 * InitCommAnimations builds one sequence per animation: 0 for the transition into and out of
 * talking, 1 for the mouth, and the ambient ones from 2 on. ProcessCommAnimations then measures
 * the elapsed time, steps the ambients, steps the talking pair, draws, and retires finished
 * one-shots, in that order. Talking waits until certain ambients have come to rest, and an
 * override can tint or replace the picture on top. The sequences, the active mask and the
 * conversation's flags are shared by all these steps.
 */
#include "game/comm/portrait_animation.h"

#include "core/runtime/random.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/comm/comm_layout.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"

AnimSequence g_commSequences[MAX_ANIM_SEQUENCES];
int g_commSequenceCount = 0;
// Bit i stands for ambient i, which is sequence 2 + i. It is set while a run is in progress and
// cleared when the run reaches its last step.
uint32_t g_commActiveMask = 0;

namespace {

// Sequences 0 and 1 work on these copies, so disabling them leaves the conversation's own flags
// alone. Ambient sequences point straight into CurrentConversation instead.
PortraitAnimation g_transitionCopy{};
PortraitAnimation g_talkingCopy{};
TimeCount g_animClock = 0;
// Set when a colour step changed the map; the next ordinary pass turns it into a full redraw.
bool g_fullRedrawDue = false;
Frame* g_baseFrame = nullptr;  // replaced by a freezing one-shot
PortraitOverride g_override{};
bool g_overrideActive = false;

// The upper bound is included: n = 3 gives 0 to 3. Zero returns at once without using up a random
// number.
uint32_t Rand(uint32_t n) { return n ? GlobalRandom() % (n + 1) : 0; }

// A base of 10 with a random part of 5 waits 11 to 16 ticks; the added 1 keeps the delay above
// zero for a base of 0.
int32_t RestartDelay(const PortraitAnimation* a) { return a->restartTimeBase + 1 + static_cast<int32_t>(Rand(a->restartTimeRandom)); }
int32_t FrameDelay(const PortraitAnimation* a) { return a->frameTimeBase + 1 + static_cast<int32_t>(Rand(a->frameTimeRandom)); }

uint8_t RandomFrame(const PortraitAnimation* a) { return a->frameCount ? static_cast<uint8_t>(GlobalRandom() % a->frameCount) : 0; }

bool Talking(void) { return (CurrentConversation.talking.flags & TALK_ACTIVE) != 0; }

Frame* PortraitFrameAt(int index)
{
    // Indexes count through the whole drawable that the portrait belongs to, not from the portrait
    // frame itself. Null covers a missing portrait as well as an index out of range, and the
    // drawing helpers then skip.
    Frame* base = CurrentConversation.portraitFrame;
    if (!base || !base->parent || index < 0 || index > base->parent->maxIndex)
        return nullptr;
    return &base->parent->frames[index];
}

// Window type 1 moves the portrait left by 16 logical pixels, which is 64 screen pixels with
// ResolutionFactor 2.
int FramedShift(void) { return WindowType == 1 ? -(16 << ResolutionFactor) : 0; }

void StampPortrait(int index)
{
    Frame* frame = PortraitFrameAt(index);
    if (!frame)
        return;
    Stamp st{{static_cast<int16_t>(FramedShift()), 0}, frame};
    PutStamp(&st);
}

void FillPortraitShape(int index, Color colour, DrawMode mode)
{
    // A negative index means the whole base portrait, including one that a freezing one-shot has
    // put in place.
    Frame* frame = index < 0 ? CommBasePortraitFrame() : PortraitFrameAt(index);
    if (!frame)
        return;
    const Color oldColour = SetForegroundColor(colour);
    const DrawMode oldMode = SetDrawMode(mode);
    Stamp st{{static_cast<int16_t>(FramedShift()), 0}, frame};
    PutFilledStamp(&st);
    SetDrawMode(oldMode);
    SetForegroundColor(oldColour);
}

void SetAmbientEnabled(bool on, uint16_t protect)
{
    for (int i = 0; i < CurrentConversation.ambientCount; ++i) {
        PortraitAnimation& a = CurrentConversation.ambient[i];
        // One-shots are passed over in both directions, so a general enable cannot start one and a
        // general disable cannot cut one short.
        if (a.flags & (protect | ANIM_ONE_SHOT))
            continue;
        if (on)
            a.flags &= static_cast<uint16_t>(~ANIM_DISABLED);
        else
            a.flags |= ANIM_DISABLED;
    }
}

// Advances one ambient sequence; true when its frame changed.
bool StepAmbient(AnimSequence* seq, int index, int32_t elapsed)
{
    PortraitAnimation* a = seq->anim;
    const uint32_t bit = index < 32 ? 1u << index : 0;
    // Direction 0 marks a sequence parked for the talking; it stays so until Talking() is false,
    // then sets off forwards.
    if (seq->direction == 0) {
        if ((a->flags & ANIM_WAIT_TALKING) && Talking())
            return false;
        seq->direction = 1;
    }
    if (seq->delay > elapsed) {
        seq->delay -= elapsed;
        // Parks only on frame 0, so a sequence caught in the middle of its run plays back to rest
        // first. WaitingAmbientsAtRest depends on this.
        if (Talking() && (a->flags & ANIM_WAIT_TALKING) && seq->current == 0) {
            seq->direction = 0;
            g_commActiveMask &= ~bit;
        }
        return false;
    }
    // Another active ambient blocks this one, so it tries again after a fresh restart delay. Its
    // own bit is masked out so that it cannot block itself.
    if (a->blockMask & g_commActiveMask & ~bit) {
        seq->delay = RestartDelay(a);
        return false;
    }
    const bool yoyo = (a->flags & ANIM_YOYO) != 0;
    const bool random = (a->flags & ANIM_RANDOM) != 0;
    if (seq->framesLeft)
        --seq->framesLeft;
    // A run of three frames shows 0, 1, 2 when circular and then rests on 2. As a yoyo it shows 1,
    // 2, 1, 0: when framesLeft runs out at the far end, next is not 0, so the direction flips and
    // the count is refilled for the way back. A random one shows two random frames and then 0.
    if (seq->framesLeft > 0 || (yoyo && seq->next != 0)) {
        seq->current = seq->next;
        seq->delay = FrameDelay(a);
        if (yoyo && seq->framesLeft == 0) {
            seq->direction = static_cast<int8_t>(-seq->direction);
            seq->framesLeft = static_cast<uint8_t>(a->frameCount ? a->frameCount - 1 : 0);
        }
        seq->next = random ? RandomFrame(a) : static_cast<uint8_t>(seq->current + seq->direction);
        g_commActiveMask |= bit;
    } else {
        // Last step of the run: the resting frame is shown for the longer restart delay and the
        // state is set up for the next run. A sequence of one frame comes here directly, without
        // ever setting its active bit.
        seq->current = random ? 0 : seq->next;
        seq->delay = RestartDelay(a);
        seq->framesLeft = a->frameCount;
        if (yoyo) {
            seq->direction = static_cast<int8_t>(-seq->direction);
            seq->framesLeft = static_cast<uint8_t>(a->frameCount ? a->frameCount - 1 : 0);
            seq->next = static_cast<uint8_t>(seq->current + seq->direction);
        } else if (random) {
            seq->next = RandomFrame(a);
        } else {
            seq->next = 0;
        }
        g_commActiveMask &= ~bit;
    }
    if (a->frameCount && seq->current >= a->frameCount)
        seq->current = static_cast<uint8_t>(a->frameCount - 1);
    // Brings a next frame outside the range back to 0. A yoyo of one frame needs it: 0 - 1 wraps
    // to 255 in eight bits.
    if (a->frameCount && seq->next >= a->frameCount)
        seq->next = 0;
    seq->changed = true;
    return true;
}

bool WaitingAmbientsAtRest(void)
{
    // At rest means parked and showing frame 0. A disabled sequence is not waited for, as it would
    // never be stepped to rest.
    for (int i = 2; i < g_commSequenceCount; ++i) {
        const AnimSequence& s = g_commSequences[i];
        if ((s.anim->flags & ANIM_WAIT_TALKING) && !(s.anim->flags & ANIM_DISABLED) &&
            (s.direction != 0 || s.current != 0))
            return false;
    }
    return true;
}

// The transition (sequence 0) and the mouth (sequence 1); true when a frame
// changed.
bool StepTalking(int32_t elapsed)
{
    // The talk and transition state bits live in the conversation, where other code can set them,
    // while ANIM_DISABLED is kept on the sequences' copies.
    uint16_t& talk = CurrentConversation.talking.flags;
    uint16_t& trans = CurrentConversation.transition.flags;
    AnimSequence& ts = g_commSequences[0];
    AnimSequence& ms = g_commSequences[1];
    if (CurrentConversation.talking.frameCount == 0 || !(talk & TALK_ACTIVE))
        return false;
    bool changed = false;
    const bool hasTransition = CurrentConversation.transition.frameCount > 0;
    if (talk & TALK_STOP) {
        // First pass after a stop: the mouth is shut and the transition is set to its last frame
        // to run backwards. Without a transition, talking ends here at once.
        if (!(ms.anim->flags & ANIM_DISABLED)) {
            ms.current = 0;
            ms.changed = true;
            changed = true;
            ms.anim->flags |= ANIM_DISABLED;
            if (hasTransition) {
                trans |= TRANSITION_BACKWARD;
                ts.anim->flags &= static_cast<uint16_t>(~ANIM_DISABLED);
                ts.current = static_cast<uint8_t>(CurrentConversation.transition.frameCount - 1);
                ts.delay = FrameDelay(ts.anim);
                ts.changed = true;
            }
            if (!hasTransition)
                talk &= static_cast<uint16_t>(~(TALK_ACTIVE | TALK_STOP));
            return changed;
        }
        // Plays the transition down to frame 0, so three frames show 2, 1, 0. Only after the delay
        // of frame 0 has passed are the active and stop bits cleared.
        if (trans & TRANSITION_BACKWARD) {
            if (ts.delay > elapsed) {
                ts.delay -= elapsed;
                return changed;
            }
            if (ts.current > 0) {
                --ts.current;
                ts.changed = true;
                ts.delay = FrameDelay(ts.anim);
                return true;
            }
            ts.anim->flags |= ANIM_DISABLED;
            trans &= static_cast<uint16_t>(~TRANSITION_BACKWARD);
        }
        talk &= static_cast<uint16_t>(~(TALK_ACTIVE | TALK_STOP));
        return changed;
    }
    if (!WaitingAmbientsAtRest())
        return false;
    // The transition runs once before the mouth opens: frame 0 first, then up to the last frame.
    // When that frame's delay is over the forward bit is dropped and control falls through to the
    // mouth. A paused talk skips it.
    if ((trans & TRANSITION_FORWARD) && hasTransition && !(talk & TALK_PAUSED)) {
        if (ts.anim->flags & ANIM_DISABLED) {
            ts.anim->flags &= static_cast<uint16_t>(~ANIM_DISABLED);
            ts.current = 0;
            ts.changed = true;
            ts.delay = FrameDelay(ts.anim);
            return true;
        }
        if (ts.delay > elapsed) {
            ts.delay -= elapsed;
            return false;
        }
        if (ts.current + 1 < CurrentConversation.transition.frameCount) {
            ++ts.current;
            ts.changed = true;
            ts.delay = FrameDelay(ts.anim);
            return true;
        }
        trans &= static_cast<uint16_t>(~TRANSITION_FORWARD);
    }
    if (ms.anim->flags & ANIM_DISABLED) {
        // Takes a fresh copy each time the mouth starts, so changes made to the conversation's
        // talking data since the last time are picked up.
        g_talkingCopy = CurrentConversation.talking;
        g_talkingCopy.flags &= static_cast<uint16_t>(~ANIM_DISABLED);
        ms.anim = &g_talkingCopy;
        ms.current = 0;
        ms.delay = 0;
    }
    if (ms.delay > elapsed) {
        ms.delay -= elapsed;
        return false;
    }
    const PortraitAnimation* a = ms.anim;
    ms.delay = a->frameTimeBase + static_cast<int32_t>(Rand(a->frameTimeRandom));
    const uint8_t before = ms.current;
    // The mouth alternates between closed frame 0 and a random open one: four frames give 1 +
    // 0..2, so 1 to 3. An open frame also gets the restart time added to its delay. A paused talk
    // lets it close and then keeps it closed.
    if (ms.current == 0 && !(talk & TALK_PAUSED) && a->frameCount > 1) {
        ms.current = static_cast<uint8_t>(1 + GlobalRandom() % (a->frameCount - 1));
        ms.delay += a->restartTimeBase + static_cast<int32_t>(Rand(a->restartTimeRandom));
    } else {
        ms.current = 0;
    }
    if (ms.current != before) {
        ms.changed = true;
        return true;
    }
    return false;
}

void DrawOverrideFull(void)
{
    // Clearing g_overrideActive inside the loop also ends it, so entries after the one that
    // finished are not drawn.
    for (int i = 0; i < g_override.count && g_overrideActive; ++i) {
        const PortraitOverrideEntry& e = g_override.entries[i];
        if (e.flags & OVERRIDE_SKIP)
            continue;
        int v;
        if (e.flags & OVERRIDE_SELECT_FRAME) {
            // The red value of a colour in map 10 serves as a counter: with frame 20 and a value
            // of 3, frame 23 is shown. Values above colorB show nothing.
            v = GetColorMapColor(10, e.colorA).r;
            if (v <= e.colorB && e.frame != -1)
                StampPortrait(e.frame + v);
        } else {
            v = GetColorMapColor(10, e.colorB).r;
            if (!(v == 0 && e.kind == 2))
                FillPortraitShape(e.frame, GetColorMapColor(10, e.colorA), MakeDrawMode(e.kind, v));
        }
        // The end tests come after the drawing, so the pass that reaches the limit is still shown.
        if ((e.flags & OVERRIDE_END_AT_ZERO) && v == 0)
            g_overrideActive = false;
        if ((e.flags & OVERRIDE_END_AT_FULL) && v == 0xFF)
            g_overrideActive = false;
        if ((e.flags & OVERRIDE_FREEZE_AT_FULL) && v == 0xFF) {
            SetAmbientEnabled(false, ANIM_NO_GLOBAL_DISABLE);
            CurrentConversation.talking.flags |= TALK_NONE;
        }
        if ((e.flags & OVERRIDE_THAW_BELOW_FULL) && v != 0xFF) {
            SetAmbientEnabled(true, ANIM_NO_GLOBAL_ENABLE);
            CurrentConversation.talking.flags &= static_cast<uint16_t>(~TALK_NONE);
        }
    }
}

}  // namespace

Frame* CommBasePortraitFrame(void) { return g_baseFrame ? g_baseFrame : CurrentConversation.portraitFrame; }

void InitCommAnimations(void)
{
    g_commActiveMask = 0;
    g_baseFrame = nullptr;
    g_fullRedrawDue = false;
    // Copies what CurrentConversation holds now, so the conversation must be filled in before this
    // call. Both copies start disabled; StepTalking enables them when talking begins.
    g_transitionCopy = CurrentConversation.transition;
    g_transitionCopy.flags |= ANIM_DISABLED;
    g_talkingCopy = CurrentConversation.talking;
    g_talkingCopy.flags |= ANIM_DISABLED;
    g_commSequences[0] = AnimSequence{&g_transitionCopy, 0, 0, 0, 0, 0, false, false, false};
    g_commSequences[1] = AnimSequence{&g_talkingCopy, 0, 0, 0, 0, 0, false, false, false};
    const int count = CurrentConversation.ambientCount > MAX_AMBIENT_ANIMATIONS ? MAX_AMBIENT_ANIMATIONS
                                                                                 : CurrentConversation.ambientCount;
    for (int i = 0; i < count; ++i) {
        PortraitAnimation* a = &CurrentConversation.ambient[i];
        AnimSequence& s = g_commSequences[2 + i];
        s = AnimSequence{};
        s.anim = a;
        s.colorMap = (a->flags & ANIM_COLORXFORM) != 0;
        s.direction = 1;
        s.framesLeft = a->frameCount;
        if (a->flags & ANIM_RANDOM) {
            s.next = RandomFrame(a);
        } else if (a->flags & ANIM_YOYO) {
            s.next = a->frameCount > 1 ? 1 : 0;
            s.framesLeft = static_cast<uint8_t>(a->frameCount ? a->frameCount - 1 : 0);
        } else if (a->flags & ANIM_CIRCULAR) {
            // Starts on the last frame with next at 0, so the first step begins the run at its
            // first frame.
            s.current = static_cast<uint8_t>(a->frameCount ? a->frameCount - 1 : 0);
        }
        // The random part keeps ambients with equal timing from moving in step.
        s.delay = RestartDelay(a);
    }
    g_commSequenceCount = 2 + count;
    g_animClock = TimeCount_now();
}

bool ProcessCommAnimations(bool full, bool colourStepOnly)
{
    // Advances only the colour fade. The animation clock is left alone, so the time is still
    // counted in the next ordinary pass.
    if (colourStepOnly) {
        if (XFormColorMap_step())
            g_fullRedrawDue = true;
        return false;
    }
    const TimeCount now = TimeCount_now();
    // The signed result matters after DelayCommAnimations, which can put the clock ahead of now. A
    // delay of 5 with -6 elapsed grows to 11, so the animations stand still for the time asked.
    const int32_t elapsed = static_cast<int32_t>(now - g_animClock);
    g_animClock = now;
    if (g_fullRedrawDue) {
        full = true;
        g_fullRedrawDue = false;
    }
    bool changed = false;
    for (int i = 2; i < g_commSequenceCount; ++i) {
        AnimSequence& s = g_commSequences[i];
        if ((s.anim->flags & ANIM_DISABLED) || !(s.anim->flags & ANIM_KIND_MASK))
            continue;
        if (StepAmbient(&s, i - 2, elapsed)) {
            changed = true;
            // A one-shot's run has begun once it stepped: one of a single
            // frame never sets its active bit, yet its run is over.
            if (s.anim->flags & ANIM_ONE_SHOT)
                s.ran = true;
            if (s.anim->flags & ANIM_FULL_REDRAW)
                full = true;
            // A colour sequence shows no picture of its own: its current frame selects an entry of
            // the colour table, which is passed to the fade with the step's delay less one, so 10
            // gives 9.
            if (s.colorMap && CurrentConversation.colorTable) {
                StringEntry* e = StrEntry_atIndex(CurrentConversation.colorTable, s.anim->firstFrame + s.current);
                if (e && e->data)
                    XFormPLUT(GetColorMapData(reinterpret_cast<uint8_t*>(e->data), e->length),
                              s.delay > 1 ? s.delay - 1 : 0);
            }
        }
    }
    if (StepTalking(elapsed))
        changed = true;
    // Drawing comes before the one-shots are retired, because DrawCommAnimations skips disabled
    // sequences and would lose their final frame.
    const bool drawn = DrawCommAnimations(g_commSequences, g_commSequenceCount, full);

    for (int i = 2; i < g_commSequenceCount; ++i) {
        AnimSequence& s = g_commSequences[i];
        PortraitAnimation* a = s.anim;
        if (!(a->flags & ANIM_ONE_SHOT) || (a->flags & ANIM_DISABLED))
            continue;
        if (g_commActiveMask & (1u << (i - 2))) {
            s.ran = true;
            continue;
        }
        // Neither active nor run yet: the one-shot is still waiting out its delay and must stay
        // enabled.
        if (!s.ran)
            continue;
        s.ran = false;
        a->flags |= ANIM_DISABLED;
        if (a->flags & ANIM_ENABLE_OTHERS)
            SetAmbientEnabled(true, ANIM_NO_GLOBAL_ENABLE);
        if (a->flags & ANIM_FREEZE_OTHERS) {
            SetAmbientEnabled(false, ANIM_NO_GLOBAL_DISABLE);
            CurrentConversation.talking.flags |= TALK_NONE;
            g_commSequences[1].anim->flags |= ANIM_DISABLED;
            // The finished one-shot's first frame becomes the base portrait, so full redraws keep
            // it in place until InitCommAnimations resets it.
            g_baseFrame = PortraitFrameAt(a->firstFrame);
        }
    }
    return changed || drawn;
}

bool DrawCommAnimations(AnimSequence* sequences, int count, bool full)
{
    bool drawn = false;
    if (full) {
        Frame* base = CommBasePortraitFrame();
        if (base) {
            Stamp st{{static_cast<int16_t>(FramedShift()), 0}, base};
            PutStamp(&st);
            drawn = true;
        }
        for (int i = 2; i < count; ++i) {
            PortraitAnimation* a = sequences[i].anim;
            if (!(a->flags & ANIM_KIND_MASK) && !(a->flags & ANIM_DISABLED) && !(a->flags & ANIM_COLORXFORM)) {
                StampPortrait(a->firstFrame);
                a->flags |= ANIM_DISABLED;
            }
        }
    }
    // Goes from the last sequence to the first, so the mouth and then the transition are stamped
    // over the ambients.
    for (int i = count - 1; i >= 0; --i) {
        AnimSequence& s = sequences[i];
        if ((s.anim->flags & ANIM_DISABLED) || s.colorMap)
            continue;
        // A full draw has just repainted the base, so every enabled, unblocked picture must go
        // back on. Otherwise a changed one is enough.
        const bool stamp = full ? !(s.anim->blockMask & g_commActiveMask) : s.changed;
        if (stamp && s.anim->frameCount) {
            StampPortrait(s.anim->firstFrame + s.current);
            drawn = true;
            if (!full && g_overrideActive) {
                for (int k = 0; k < g_override.count; ++k) {
                    const PortraitOverrideEntry& e = g_override.entries[k];
                    // The factor of the full redraw: colour b of map 10, so
                    // that a changed frame is filled as strongly as the rest.
                    const int factor = GetColorMapColor(10, e.colorB).r;
                    if ((e.flags & OVERRIDE_SKIP) || (e.kind == 2 && factor == 0))
                        continue;
                    FillPortraitShape(s.anim->firstFrame + s.current, GetColorMapColor(10, e.colorA),
                                      MakeDrawMode(e.kind, factor));
                }
            }
        }
        // The mark is dropped even when a full draw left the picture out as blocked.
        s.changed = false;
    }
    if (full && g_overrideActive)
        DrawOverrideFull();
    return drawn;
}

void EnableAmbientAnimations(bool on) { SetAmbientEnabled(on, on ? ANIM_NO_GLOBAL_ENABLE : ANIM_NO_GLOBAL_DISABLE); }

void SetAmbientAnimationFlags(int index, uint16_t bits)
{
    if (index < 0 || index >= CurrentConversation.ambientCount)
        return;
    PortraitAnimation& a = CurrentConversation.ambient[index];
    // Starts one-shots that show pictures; other ambients, and one-shots that change colours, are
    // refused without any change.
    if (!(a.flags & ANIM_ONE_SHOT) || (a.flags & ANIM_COLORXFORM))
        return;
    if (!(bits & ANIM_KEEP_OTHERS)) {
        for (int i = 0; i < CurrentConversation.ambientCount; ++i) {
            PortraitAnimation& o = CurrentConversation.ambient[i];
            if (!(o.flags & (ANIM_NO_GLOBAL_DISABLE | ANIM_ONE_SHOT)))
                o.flags |= ANIM_DISABLED;
        }
    }
    // ANIM_KEEP_OTHERS is an instruction to this call and is not stored. The remaining bits are
    // added to those already set.
    a.flags = static_cast<uint16_t>((a.flags & ~ANIM_DISABLED) | (bits & ~ANIM_KEEP_OTHERS));
    // The sequence list may have been capped below ambientCount, so the index is checked again. A
    // zero delay lets the run start in the next pass.
    if (2 + index < g_commSequenceCount) {
        AnimSequence& s = g_commSequences[2 + index];
        s.framesLeft = a.frameCount;
        s.direction = 1;
        s.delay = 0;
    }
}

void ResetTalkTransition(void)
{
    AnimSequence& ms = g_commSequences[1];
    // The pointer is null until InitCommAnimations has run, and the call then does nothing.
    if (ms.anim) {
        ms.current = 0;
        ms.changed = true;
    }
}

void OverridePortraitFrame(const PortraitOverride* override)
{
    if (!override)
        return;
    // Keeps a copy, so the caller's structure need not outlive the call. At most three entries are
    // used, and the override stays active until an end condition is met or
    // ClearPortraitFrameOverride is called.
    g_override = *override;
    if (g_override.count > 3)
        g_override.count = 3;
    g_overrideActive = true;
}

void ClearPortraitFrameOverride(void) { g_overrideActive = false; }

// Moves the clock reference forward, so that many ticks pass before the sequences resume their
// countdown.
void DelayCommAnimations(uint32_t ticks) { g_animClock += ticks; }
