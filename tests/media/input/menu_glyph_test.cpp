// The glyph of a menu control's binding from the three atlases.
#include "media/input/menu_glyph.h"

#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "graphics/frames/drawable.h"
#include "key_config_fixture.h"
#include "media/input/key_names.h"

namespace menu_glyph_test {

using namespace inputtest;

namespace {

// Checks which picture stands for a menu control's binding. Three made-up atlases, for keys, axes
// and buttons, have numbered frames, so a returned frame can be traced to its atlas and position.
// A test writes a menu key file, starts the configuration, sets the controller type and asks for
// the glyph. The atlases are either passed with the call or registered beforehand.
class MenuGlyphTest : public KeyConfigTest {
protected:
    void SetUp() override
    {
        KeyConfigTest::SetUp();
        keys = Atlas(kKeyNameCount);
        axes = Atlas(kAxisGlyphsPerLayout * 3);
        buttons = Atlas(kButtonGlyphsPerLayout * 3);
        atlases = {&keys->frames[0], &axes->frames[0], &buttons->frames[0]};
    }
    void TearDown() override
    {
        g_optControllerType = 0;
        // Unregistered before the drawables are freed, because the registered struct points into
        // their frames.
        SetMenuGlyphAtlases(nullptr);
        FreeDrawable(keys);
        FreeDrawable(axes);
        FreeDrawable(buttons);
        KeyConfigTest::TearDown();
    }
    static Drawable* Atlas(int frames)
    {
        Drawable* d = AllocDrawable(frames);
        // The highest valid index, one less than the number of frames.
        d->maxIndex = static_cast<uint16_t>(frames - 1);
        for (int i = 0; i < frames; ++i)
            d->frames[i].index = static_cast<uint16_t>(i);
        return d;
    }
    // Gives the frame's position in the expected atlas, or -1 when there is no glyph or it comes
    // from another atlas.
    int Glyph(int control, const Drawable* from)
    {
        Frame* f = GetMenuControlGlyph(control, &atlases);
        if (!f || f->parent != from)
            return -1;
        return static_cast<int>(f - from->frames);
    }

    Drawable* keys;
    Drawable* axes;
    Drawable* buttons;
    MenuGlyphAtlases atlases;
};

TEST_F(MenuGlyphTest, PicksTheAtlasByControllerTypeAndBinding)
{
    Content("menu.key",
            "select.1 = STRING:key Return\n"      // 9
            "select.2 = STRING:joystick 0 button 3\n"
            "cancel.1 = STRING:joystick 1 button 1\n"  // 10: no key at all
            "special.1 = STRING:key Space\n"       // 11
            "special.2 = STRING:joystick 0 axis 1 positive\n"
            "pageup.1 = STRING:key F2\n");         // 12: keys only
    Init();
    // Within this test the name hides the fixture's Atlas function.
    enum Atlas { K, A, B };
    // Each controller type from 1 up has its own run of frames: 21 for buttons, so button 3 is
    // frame 3, 24 or 45. An axis takes two frames, negative then positive, in runs of 12: axis 1
    // positive is 2 * 1 + 1 = 3 for type 1 and 27 for type 3.
    struct Case {
        int control;
        int type;
        Atlas atlas;
        int frame;
    } cases[] = {
        {9, 0, K, KeyCodeToIndex(SDLK_RETURN)},  // type 0: keys even when buttons exist
        {9, 1, B, 3},
        {9, 2, B, 3 + 21},
        {9, 3, B, 3 + 42},
        {11, 1, A, 2 * 1 + 1},
        {11, 3, A, 2 * 1 + 1 + 24},
        {12, 2, K, KeyCodeToIndex(SDLK_F2)},  // no controller binding: the key
        {10, 0, K, KeyCodeToIndex(1)},        // the first gesture's port read as a key code
        {29, 0, K, 118},                      // nothing bound: "Unknown"
    };
    for (const Case& c : cases) {
        g_optControllerType = c.type;
        const Drawable* atlas = c.atlas == K ? keys : c.atlas == A ? axes : buttons;
        EXPECT_EQ(Glyph(c.control, atlas), c.frame) << c.control << " type " << c.type;
    }
}

TEST_F(MenuGlyphTest, WorksWithoutAtlasesAndWithRegisteredOnes)
{
    Content("menu.key", "up.1 = STRING:key Up\n");
    Init();
    // With nothing registered the answer is null, as it is for a null argument or a struct of null
    // atlases.
    EXPECT_EQ(GetMenuControlGlyph(5), nullptr);
    EXPECT_EQ(GetMenuControlGlyph(5, nullptr), nullptr);
    MenuGlyphAtlases none{nullptr, nullptr, nullptr};
    EXPECT_EQ(GetMenuControlGlyph(5, &none), nullptr);
    SetMenuGlyphAtlases(&atlases);
    // The call without atlases now uses the registered ones.
    EXPECT_EQ(GetMenuControlGlyph(5), &keys->frames[KeyCodeToIndex(SDLK_UP)]);
    EXPECT_EQ(GetMenuControlGlyph(-1), nullptr);
    // Control 29 still has a glyph in the test above, so 30 is the first index refused, although
    // the fixture registers 31 menu cells.
    EXPECT_EQ(GetMenuControlGlyph(30), nullptr);
}

}  // namespace

}  // namespace menu_glyph_test
