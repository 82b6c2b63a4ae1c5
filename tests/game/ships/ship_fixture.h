// A small battle without content: ships made straight from a species'
// init with blank image sets, in an empty display list, so that a test can
// drive a module's callbacks frame by frame and look at the elements.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/battle/battle_sounds.h"
#include "game/battle/battle_sound_recorder.h"
#include "game/state/game_sound.h"
#include "game/battle/player_input.h"
#include "graphics/frames/drawable.h"

namespace shiptest {

class ShipFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFactor_ = ResolutionFactor;
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        savedGod_ = g_optGodModes;
        savedControl_[0] = g_playerControl[0];
        savedControl_[1] = g_playerControl[1];
        savedRandom_ = g_randomState;
        ResolutionFactor = 0;
        ScreenWidth = 320;
        ScreenHeight = 240;
        g_optGodModes = 0;
        g_playerControl[0] = g_playerControl[1] = 1;
        SeedGlobalRandom(4242);
        ASSERT_TRUE(InitDisplayList());
        ResetDisplayList();
        ASSERT_TRUE(InitSideShipQueues());
        StartRecordingBattleSounds();
    }
    void TearDown() override
    {
        SetBattleSoundObserver(nullptr);
        for (ShipDescriptor* d : descriptors_) {
            if (d->uninit)
                d->uninit(d);
        }
        ResetDisplayList();
        UninitSideShipQueues();
        for (Drawable* d : drawables_)
            FreeDrawable(d);
        ResolutionFactor = savedFactor_;
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
        g_optGodModes = savedGod_;
        g_playerControl[0] = savedControl_[0];
        g_playerControl[1] = savedControl_[1];
        g_randomState = savedRandom_;
    }

    Frame* BlankImages(int count)
    {
        Drawable* d = AllocDrawable(count);
        for (int i = 0; i < count; ++i)
            d->frames[i].index = uint16_t(i);
        d->maxIndex = uint16_t(count - 1);
        drawables_.push_back(d);
        return &d->frames[0];
    }

    // A ship of the species at `at` (world units), facing `facing`, in the
    // display list, with 64 blank frames in every image set.
    StarShip* AddShip(int side, ShipDescriptor* (*init)(void), Point at, uint16_t facing = 0, int frames = 64)
    {
        ShipDescriptor* templ = init();
        auto owned = std::make_unique<ShipDescriptor>(*templ);
        ShipDescriptor* d = owned.get();
        ownedDescriptors_.push_back(std::move(owned));
        descriptors_.push_back(d);
        for (int i = 0; i < 3; ++i) {
            d->shipFrames[i] = BlankImages(frames);
            d->weaponFrames[i] = BlankImages(frames);
            d->specialFrames[i] = BlankImages(frames);
        }
        StarShip* s = AddBattleShip(side, 1, d->crew);
        s->descriptor = d;
        s->facing = facing;
        s->side = uint16_t(side);
        Element* e = AllocElement();
        e->stateFlags = EF_SHIP;
        e->side = uint16_t(side);
        e->hitPoints = d->crew;
        e->mass = d->shipMass;
        e->lifeSpan = 1;
        e->owner = s;
        e->currentLocation = e->nextLocation = at;
        e->currentImages = e->nextImages = d->shipFrames;
        e->currentFrame = e->nextFrame = GetFrameAt(d->shipFrames[0], facing);
        DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
        AppendLink(&DisplayList, &e->link);
        s->element = e;
        return s;
    }

    // Runs the engine's ship steps for one frame: pre-process (input bits
    // become status bits), then post-process (firing).
    void ShipFrame(StarShip* s, uint8_t input)
    {
        s->oldStatusFlags = s->statusFlags;
        s->inputBits = input;
        ShipPreprocess(s->element);
        OnShipPostProcess(s->element);
    }

    // One pass of the display list's pre-processing and its clean-up of
    // dead elements, the way a battle frame runs them.
    void ProcessFrame(void) { ProcessDisplayList(0); }

    std::vector<Element*> ElementsWith(Frame** images)
    {
        std::vector<Element*> out;
        for (Element* e = FirstElement(); e; e = NextElement(e))
            if (e->currentImages == images && !(e->stateFlags & EF_SHIP))
                out.push_back(e);
        return out;
    }
    int CountSounds(int index) const
    {
        int n = 0;
        for (const QueuedSound& q : g_queuedBattleSounds)
            if (q.index == index)
                ++n;
        return n;
    }

private:
    std::vector<std::unique_ptr<ShipDescriptor>> ownedDescriptors_;
    std::vector<ShipDescriptor*> descriptors_;
    std::vector<Drawable*> drawables_;
    int savedFactor_ = 0, savedWidth_ = 0, savedHeight_ = 0;
    int32_t savedGod_ = 0;
    uint8_t savedControl_[2] = {};
    uint32_t savedRandom_ = 0;
};

}  // namespace shiptest
