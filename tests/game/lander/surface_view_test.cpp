// The lander's surface view drawn again only where it changed: through the
// draw-command queue onto the screen, over a real world's surface with the
// default content's lander, creatures, minerals, shots and hazards, frame
// after frame it leaves the screen as drawing the whole view would.
#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "fakes/queued_screens_fixture.h"
#include "game/battle/battle_harness.h"
#include "game/lander/lander_resources.h"
#include "game/world/lander_rules.h"
#include "game/ui/worlds/orbit_drawing.h"
#include "game/lander/planet_side.h"
#include "game/ui/worlds/planet_surface.h"
#include "game/lander/surface_scene.h"
#include "game/lander/surface_world.h"
#include "game/ui/worlds/world_render.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace surface_view_test {

namespace {

class SurfaceViewOnTheScreen : public fakes::QueuedScreensTest {
public:
    SurfaceViewOnTheScreen() : QueuedScreensTest(320, 240) {}

protected:
    void SetUp() override
    {
        // The content's colour maps first, so that the screens' fixture
        // leaves them to it.
        const bool content = battletest::OpenBattleContent();
        fakes::QueuedScreensTest::SetUp();
        ASSERT_TRUE(content);
        savedFactor_ = ResolutionFactor;
        ResolutionFactor = 0;
        savedWorld_ = g_orbitWorld;
        g_landerSurfaceRandom = 0x12345678u;
        LoadLanderGraphics();
        WorldLook look{};
        look.seed = 0xABCDEF;
        look.type = SurfaceType{4, {30, 3, 12, 0}};
        look.colorTableKey = "planet.water.colortable";
        look.xlatTableKey = "planet.water.translatetable";
        look.temperature = 20;
        look.tilt = 12;
        look.sunX = 800;
        look.sunY = -200;
        OrbitViewOptions o{};
        o.style = SPHERE_OWN;
        o.planetTexture = true;
        o.inOrbit = true;
        ASSERT_TRUE(BuildWorldSurface(&world_, look, 0, 0, o));
        ASSERT_NE(world_.landerSurface, nullptr);
        g_orbitWorld = &world_;
        DrawOnScreen(&view_);
    }
    void TearDown() override
    {
        StopDrawingOnScreen();
        g_orbitWorld = savedWorld_;
        FreeWorldRender(&world_);
        FreeSurfacePictures();
        FreeLanderGraphics();
        g_landerSurfaceRandom = 0x12345678u;
        ResolutionFactor = savedFactor_;
        fakes::QueuedScreensTest::TearDown();
    }

    // The view's pixels on the screen once the queue has run.
    std::vector<uint32_t> Shown()
    {
        KMX_ProcessDrawQueue();
        SDL_Surface* s = screen(0);
        std::vector<uint32_t> px;
        for (int y = view_.corner.y; y < view_.corner.y + view_.extent.height; ++y) {
            const uint32_t* row = static_cast<const uint32_t*>(s->pixels) + size_t(y) * size_t(s->w);
            px.insert(px.end(), row + view_.corner.x, row + view_.corner.x + view_.extent.width);
        }
        return px;
    }

    // The 3DO view at factor 0, a little in from the screen's corner.
    const Rect view_{{12, 9}, {320 - 77, 240 - 85}};
    WorldRender world_;
    WorldRender* savedWorld_ = nullptr;
    int savedFactor_ = 0;
};

TEST_F(SurfaceViewOnTheScreen, DrawingOnlyWhatChangedShowsWhatDrawingItWholeShows)
{
    SurfaceRules rules;
    rules.factor = 0;
    rules.width = SurfaceWidth(false, 0, 0);
    rules.height = SurfaceHeight(0);
    rules.mapWidth = rules.width / 4;
    rules.viewWidth = view_.extent.width;
    rules.viewHeight = view_.extent.height;
    rules.godMode = 2;  // hits flash, nobody is lost
    SeedGlobalRandom(7);
    SurfaceWorld w;
    // Near the left edge, so that the view shows the wrap.
    SurfaceWorld_init(&w, rules, SurfaceHooks{}, HazardChancesOf(4, 4, 300, false), 50, 60, rules.height / 2, 5);
    for (int i = 0; i < 6; ++i)
        ChangeLanderCrew(&w, 1, 0);
    w.state.inTransit = 0;
    // Creatures that roam and chase, minerals to run over, around the lander.
    for (int n = 0; n < 16; ++n) {
        const int32_t x = (60 + (n % 4 - 2) * 50 + rules.width) % rules.width;
        const int32_t y = rules.height / 2 + (n / 4 - 2) * 30;
        if (n % 2)
            SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_LIFE, n, x, y, (n * 7) % 26, 0, 0));
        else
            SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_MINERAL, n, x, y, 20 + n, n % 8, 0));
    }

    SurfaceScene shown;
    const int viewPixels = view_.extent.width * view_.extent.height;
    int nothing = 0, parts = 0, whole = 0;
    for (int frame = 0; frame < 240; ++frame) {
        // Standing still, turning and firing, then driving about, then still.
        LanderInput in{};
        if (frame >= 60 && frame < 100) {
            in.right = frame < 80;
            in.fire = true;
        } else if (frame >= 100 && frame < 140) {
            in.thrust = true;
            in.left = frame % 10 == 0;
        }
        // At last the world calms down and its creatures go: the view
        // stands still.
        if (frame == 170) {
            w.state.chances = HazardChances{0, 0, 0};
            for (SurfaceObject& o : w.objects)
                o.dying = o.dying || o.role == SURFACE_LIFE;
        }
        SurfaceWorld_input(&w, in);
        const int drawn = DrawSurfaceViewChanges(&w, view_.extent.width, view_.extent.height, 0, &shown);
        nothing += drawn == 0;
        parts += drawn > 0 && drawn < viewPixels;
        whole += drawn == viewPixels;
        const std::vector<uint32_t> changed = Shown();
        BeginDrawBatch();
        DrawSurfaceView(&w, view_.extent.width, view_.extent.height, 0);
        EndDrawBatch();
        const std::vector<uint32_t> all = Shown();
        int differ = 0;
        for (size_t i = 0; i < all.size(); ++i)
            differ += changed[i] != all[i];
        ASSERT_EQ(differ, 0) << "frame " << frame << ", " << drawn << " pixels drawn";
    }
    // The frames drew nothing, parts and the whole view, each now and then.
    EXPECT_GT(nothing, 5);
    EXPECT_GT(parts, 60);
    EXPECT_GT(whole, 20);
    // The view is known to show the last frame: the same frame again draws
    // nothing.
    EXPECT_EQ(DrawSurfaceViewChanges(&w, view_.extent.width, view_.extent.height, 0, &shown), 0);
}

}  // namespace

namespace {

// What a frame must draw again, given the frame before: pictures stand as
// boxes of the frame below (8 by 6, hot spot at 2, 1).
TEST(SurfaceSceneChanges, OnlyThePlacesOfPicturesThatMovedChangedOrWentAreDrawnAgain)
{
    Frame frame{};
    frame.hotSpot = Point{2, 1};
    frame.extent = Extent{8, 6};
    Frame other = frame;
    auto scene = [&](std::vector<SceneSprite> sprites) {
        SurfaceScene s;
        s.valid = true;
        s.view = Rect{{10, 10}, {200, 100}};
        s.groundAt = Point{-40, 5};
        s.groundStep = 972;
        s.sprites = std::move(sprites);
        return s;
    };
    auto at = [&](int x, int y, Frame* f = nullptr) {
        return SceneSprite{f ? f : &frame, Point{int16_t(x), int16_t(y)}, false, Color{0, 0, 0, 0}};
    };
    const SurfaceScene before = scene({at(20, 20), at(100, 50), at(150, 80)});
    struct Case {
        const char* what;
        SurfaceScene now;
        bool whole;
        std::vector<Rect> parts;
    };
    SurfaceScene unknown = before;
    unknown.valid = false;
    SurfaceScene text = before;
    text.text = true;
    SurfaceScene scrolled = before;
    scrolled.groundAt.x = -41;
    SurfaceScene recoloured = before;
    recoloured.sprites[1].filled = true;
    const Case cases[] = {
        {"the same frame", before, false, {}},
        {"one picture a pixel on", scene({at(20, 20), at(101, 50), at(150, 80)}), false, {{{98, 49}, {9, 6}}}},
        {"one picture another frame", scene({at(20, 20), at(100, 50, &other), at(150, 80)}), false,
         {{{98, 49}, {8, 6}}}},
        {"one picture gone", scene({at(20, 20), at(150, 80)}), false, {{{98, 49}, {8, 6}}}},
        {"one picture new, at the view's edge", scene({at(20, 20), at(100, 50), at(150, 80), at(1, 98)}), false,
         {{{0, 97}, {7, 3}}}},
        {"two apart", scene({at(21, 20), at(100, 50), at(150, 81)}), false,
         {{{18, 19}, {9, 6}}, {{148, 79}, {8, 7}}}},
        {"a silhouette now", recoloured, false, {{{98, 49}, {8, 6}}}},
        {"the ground moved", scrolled, true, {}},
        {"text shows", text, true, {}},
        {"nothing known", unknown, true, {}},
    };
    for (const Case& c : cases) {
        const SceneChange change = SceneChanges(before, c.now, 6);
        EXPECT_EQ(change.whole, c.whole) << c.what;
        ASSERT_EQ(change.parts.size(), c.parts.size()) << c.what;
        for (size_t i = 0; i < c.parts.size(); ++i) {
            const Rect& r = change.parts[i];
            EXPECT_EQ(std::vector<int>({r.corner.x, r.corner.y, r.extent.width, r.extent.height}),
                      std::vector<int>({c.parts[i].corner.x, c.parts[i].corner.y, c.parts[i].extent.width,
                                        c.parts[i].extent.height}))
                << c.what << " part " << i;
        }
    }
    // More scattered changes than parts allowed: joined into that many,
    // covering every one.
    std::vector<SceneSprite> many, moved;
    for (int i = 0; i < 12; ++i) {
        many.push_back(at(10 + 15 * i, 10 + 7 * i));
        moved.push_back(at(10 + 15 * i, 11 + 7 * i));
    }
    const SceneChange change = SceneChanges(scene(many), scene(moved), 4);
    EXPECT_FALSE(change.whole);
    EXPECT_EQ(change.parts.size(), 4u);
    for (const SceneSprite& s : moved) {
        const Rect b = SceneSpriteBounds(s);
        bool covered = false;
        for (const Rect& p : change.parts)
            covered = covered || (b.corner.x >= p.corner.x && b.corner.y >= p.corner.y &&
                                  b.corner.x + b.extent.width <= p.corner.x + p.extent.width &&
                                  b.corner.y + b.extent.height <= p.corner.y + p.extent.height);
        EXPECT_TRUE(covered) << s.at.x << "," << s.at.y;
    }
}

}  // namespace

}  // namespace surface_view_test
