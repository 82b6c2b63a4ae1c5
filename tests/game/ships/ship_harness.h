// A small battle bench for species-module tests: the display list and the
// side queues, ships made from a module's init (a heap copy, as loading
// does) with image sets of a given frame count, and a clean slate after.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/memory.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/battle/player_input.h"
#include "graphics/frames/drawable.h"

namespace shipbench {

struct ShipSound {
    SoundBank* bank;
    int index;
    const Element* element;
};
// The battle sounds queued since the bench was set up.
inline std::vector<ShipSound> g_shipSounds;
inline void RecordShipSound(SoundBank* bank, int index, Element* element)
{
    g_shipSounds.push_back(ShipSound{bank, index, element});
}

}  // namespace shipbench

class ShipBench : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFactor_ = ResolutionFactor;
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        ResolutionFactor = 0;
        ScreenWidth = 320;
        ScreenHeight = 240;
        ASSERT_TRUE(InitDisplayList());
        ASSERT_TRUE(InitSideShipQueues());
        ResetDisplayList();
        ReinitQueue(&g_sideShipQueues[0]);
        ReinitQueue(&g_sideShipQueues[1]);
        SeedGlobalRandom(4242);
        shipbench::g_shipSounds.clear();
        SetBattleSoundObserver(shipbench::RecordShipSound);
        ReplaceActivityWord(ACTIVITY_NONE);
        g_playerControl[0] = g_playerControl[1] = 0;
        g_optGodModes = 0;
    }

    void TearDown() override
    {
        // Nothing queued may outlive the banks freed below.
        QueueSoundEffect(SOUND_QUEUE_BLOCK, nullptr);
        FlushSoundQueue();
        for (ShipDescriptor* d : descriptors_) {
            if (d->uninit)
                d->uninit(d);
            HFree(d);
        }
        for (Drawable* d : drawables_)
            FreeDrawable(d);
        descriptors_.clear();
        drawables_.clear();
        ResetDisplayList();
        ReinitQueue(&g_sideShipQueues[0]);
        ReinitQueue(&g_sideShipQueues[1]);
        SetBattleSoundObserver(nullptr);
        shipbench::g_shipSounds.clear();
        ReplaceActivityWord(ACTIVITY_NONE);
        ResolutionFactor = savedFactor_;
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
    }

    // The first frame of a new image set of `count` frames.
    Frame* Images(int count)
    {
        Drawable* d = AllocDrawable(count);
        d->maxIndex = uint16_t(count - 1);
        for (int i = 0; i < count; ++i)
            d->frames[i].index = uint16_t(i);
        drawables_.push_back(d);
        return GetFirstFrame(d);
    }

    // A descriptor as loading makes it: a heap copy of the init's result.
    ShipDescriptor* Load(ShipModuleInit init)
    {
        auto* d = static_cast<ShipDescriptor*>(HMalloc(sizeof(ShipDescriptor)));
        std::memcpy(d, init(), sizeof(ShipDescriptor));
        d->codeHandle = d;
        descriptors_.push_back(d);
        return d;
    }

    // A ship in battle at `at`, facing `facing`, with 16-facing ship images
    // and weapon and special images of the given frame counts.
    Element* Launch(ShipModuleInit init, int side, Point at, int facing = 0, int weaponFrames = 16,
                    int specialFrames = 16)
    {
        ShipDescriptor* d = Load(init);
        for (int i = 0; i < 3; ++i)
            d->shipFrames[i] = Images(16);
        if (d->weaponGraphicsKeys[0] && weaponFrames > 0)
            d->weaponFrames[0] = d->weaponFrames[1] = d->weaponFrames[2] = Images(weaponFrames);
        if (d->specialGraphicsKeys[0] && specialFrames > 0)
            d->specialFrames[0] = d->specialFrames[1] = d->specialFrames[2] = Images(specialFrames);
        StarShip* s = AddBattleShip(side, SPECIES_NONE, d->crew);
        EXPECT_NE(s, nullptr);
        s->descriptor = d;
        s->facing = uint16_t(facing);
        s->side = uint16_t(side);
        Element* e = AllocElement();
        EXPECT_NE(e, nullptr);
        AppendLink(&DisplayList, &e->link);
        e->stateFlags = EF_SHIP;
        e->side = uint16_t(side);
        e->owner = s;
        e->hitPoints = d->crew;
        e->mass = d->shipMass;
        e->lifeSpan = 1;
        e->currentLocation = e->nextLocation = at;
        e->currentImages = e->nextImages = d->shipFrames;
        e->currentFrame = e->nextFrame = GetFrameAt(d->shipFrames[0], uint16_t(facing));
        DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
        s->element = e;
        return e;
    }

    static int CountElements(void)
    {
        int n = 0;
        for (Element* e = FirstElement(); e; e = NextElement(e))
            ++n;
        return n;
    }

    // A neutral asteroid-like body at `at`.
    static Element* Rock(Point at)
    {
        Element* r = AllocElement();
        AppendLink(&DisplayList, &r->link);
        r->side = NEUTRAL_SIDE;
        r->mass = 3;
        r->hitPoints = 1;
        r->lifeSpan = 1;
        r->currentLocation = r->nextLocation = at;
        DisplayPrimitives[r->primIndex].kind = PRIM_STAMP;
        return r;
    }

private:
    std::vector<ShipDescriptor*> descriptors_;
    std::vector<Drawable*> drawables_;
    int savedFactor_ = 0, savedWidth_ = 0, savedHeight_ = 0;
};
