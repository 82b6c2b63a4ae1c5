// A battle arena set up by hand over the default content: the display list
// and the star field, the space pictures, ships spawned on demand, and
// masks made into frames for collision cases.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "battle_harness.h"
#include "core/startup/startup_globals.h"
#include "game/battle/collision.h"
#include "game/battle/ship_death.h"
#include "game/battle/space_graphics.h"
#include "game/battle/star_field.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/draw_image.h"
#include "graphics/test_support.h"
#include "game/battle/battle_sound_recorder.h"

namespace battletest {

// A frame whose opaque pixels are the set bits, hot spot at the corner.
struct Mask {
    int w = 0, h = 0;
    std::vector<bool> bits;
    Drawable* drawable = nullptr;
    Frame* images[3] = {nullptr, nullptr, nullptr};

    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && bits[size_t(y * w + x)]; }
    void realise()
    {
        drawable = NewDrawable(DRAWABLE_ALPHA, w, h, 1);
        SDL_Surface* s = drawable->frames[0].image->normal;
        gfxtest::Fill(s, BuildColor(0, 0, 0, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y))
                    gfxtest::Put(s, x, y, BuildColor(255, 255, 255, 255));
        drawable->frames[0].hotSpot = Point{0, 0};
        images[0] = images[1] = images[2] = &drawable->frames[0];
    }
};

class BattleTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenBattleContent());
        ResolutionFactor = 0;
        GameActivity.store(ACTIVITY_NONE);
        g_battleSpeed = 0xFF00;
        SeedGlobalRandom(99);
        LoadSpaceGraphics();
        ASSERT_NE(StarsFrame, nullptr);
        InitSideShipQueues();
        ReinitQueue(&g_sideShipQueues[0]);
        ReinitQueue(&g_sideShipQueues[1]);
        ResetDisplayList();
        InitGalaxy();
        g_playerControl[0] = g_playerControl[1] = CONTROL_HUMAN;
        StartRecordingBattleSounds();
    }
    void TearDown() override
    {
        SetBattleSoundObserver(nullptr);
        // Sounds queued by this test must not outlive the banks freed below.
        QueueSoundEffect(SOUND_QUEUE_BLOCK, nullptr);
        FlushSoundQueue();
        for (LinkQueue& q : g_sideShipQueues)
            for (QueueLink* l = q.head; l; l = l->succ) {
                StarShip* s = StarShipOf(l);
                FreeShip(s->descriptor, 1, 1);
                s->descriptor = nullptr;
            }
        ReinitQueue(&g_sideShipQueues[0]);
        ReinitQueue(&g_sideShipQueues[1]);
        ResetDisplayList();
        FreeSpaceGraphics();
        for (Mask& m : masks_)
            if (m.drawable)
                DeleteDrawable(m.drawable);
        GameActivity.store(ACTIVITY_NONE);
    }

    // A ship of a side, spawned into the display list and placed.
    Element* Ship(int side, uint32_t species, Point at)
    {
        StarShip* s = AddBattleShip(side, species, 0);
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(SpawnShip(s), 1);
        Element* e = s->element;
        e->currentLocation = at;
        e->hitPoints = s->descriptor->crew;
        return e;
    }

    // A plain element on the list (not a ship), standing at a point.
    Element* Body(Mask* m, Point at, uint8_t mass, uint16_t flags = 0)
    {
        Element* e = AllocElement();
        e->side = NEUTRAL_SIDE;
        e->mass = mass;
        e->lifeSpan = 1;
        e->hitPoints = 10;
        e->stateFlags = flags;
        e->currentLocation = at;
        e->currentImages = m->images;
        e->currentFrame = m->images[0];
        DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
        AppendLink(&DisplayList, &e->link);
        ApplyElementNextState(e);
        return e;
    }

    Mask* Solid(int w, int h)
    {
        Mask m;
        m.w = w;
        m.h = h;
        m.bits.assign(size_t(w * h), true);
        m.realise();
        masks_.push_back(m);
        return &masks_.back();
    }
    Mask* Keep(Mask m)
    {
        m.realise();
        masks_.push_back(m);
        return &masks_.back();
    }

    std::vector<int> SoundsOf(SoundBank* bank)
    {
        std::vector<int> out;
        for (const QueuedSound& q : g_queuedBattleSounds)
            if (q.bank == bank)
                out.push_back(q.index);
        return out;
    }

private:
    std::vector<Mask> masks_ = [] {
        std::vector<Mask> v;
        v.reserve(256);
        return v;
    }();
};

}  // namespace battletest
