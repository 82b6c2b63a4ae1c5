/*
 * Checks that an animation description is turned into a drawable with one frame for each image
 * line that can be loaded. The tests write small pictures and description files into the content
 * directory, load them by path or as a named resource, and inspect the frames and the log. They
 * also cover descriptions packed in a zip archive, the limit on decoded pixels and the cases that
 * must give null. The caller owns a returned drawable and deletes it.
 */
#include "graphics/files/anim_file.h"

#include <gtest/gtest.h>

#include "core/content/content_fixture.h"
#include "core/qio/qio.h"
#include "core/resources/resource_index.h"
#include "graphics/canvas/canvas.h"
#include "graphics/files/gfx_fixtures.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/files/png_fixtures.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/queued_commands.h"
#include "graphics/test_support.h"

namespace anim_file_test {

namespace {

using contenttest::ContentTest;

class AnimFileTest : public ContentTest {
protected:
    gfxtest::QueuedCommands queue_;
    void SetUp() override
    {
        ContentTest::SetUp();
        RegisterGfxResourceTypes();
    }
    void TearDown() override
    {
        // Whatever the test left in the queue is cleared before the base class tears down the
        // content directory.
        queue_.clear();
        ContentTest::TearDown();
    }
};

TEST_F(AnimFileTest, FramesFromLinesWithTransparencyColourMapsAndHotSpots)
{
    dir.write("anims/a.png", gfxfiles::RgbPng(3, 2, 0, 0, 0));
    dir.write("anims/pal.png", gfxfiles::PalettedPng(4, 4));
    dir.write("anims/sub/c.png", gfxfiles::RgbaPng(5, 1, 1, 2, 3));
    // Each line gives the image path relative to the description, the transparency value, the
    // colour map and the hot spot's x and y, with -1 for no transparency or no colour map. The
    // first line that does not fit this form ends the list, so the last a.png adds no frame.
    dir.write("anims/ship.ani",
              "a.png 0 -1 12 7\n"
              "missing.png -1 -1 0 0\n"
              "pal.png 5 3 -2 4\n"
              "sub/c.png -1 2 1 1\n"
              "this line ends the frames\n"
              "a.png 0 -1 0 0\n");
    gfxtest::LogCapture log;
    Drawable* d = ReadGraphicFile("anims/ship.ani");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(log.contains("_GetCelData: Unable to load image!"));
    EXPECT_TRUE(log.contains("Gfx Driver reports: Couldn't open 'anims/missing.png'"));
    // This is the index of the last frame, so 2 means three frames. The missing picture leaves no
    // gap: pal.png, on the third line, becomes frame 1.
    EXPECT_EQ(d->maxIndex, 2);
    EXPECT_EQ(d->flags, DRAWABLE_FLAG_2);
    struct Want {
        int width, height, hotX, hotY, colorMap;
    };
    const Want want[] = {{3, 2, 12, 7, -1}, {4, 4, -2, 4, 3}, {5, 1, 1, 1, 2}};
    for (int i = 0; i < 3; ++i) {
        const Frame& f = d->frames[i];
        EXPECT_EQ(f.index, i);
        EXPECT_EQ(f.type, FRAME_FILE_IMAGE);
        EXPECT_EQ(f.extent.width, want[i].width) << i;
        EXPECT_EQ(f.extent.height, want[i].height) << i;
        EXPECT_EQ(f.hotSpot.x, want[i].hotX) << i;
        EXPECT_EQ(f.hotSpot.y, want[i].hotY) << i;
        EXPECT_EQ(f.image->colorMapIndex, want[i].colorMap) << i;
    }
    Color key;
    EXPECT_EQ(KMX_DrawCanvas_GetTransparentColor(d->frames[0].image->normal, &key), 1);
    // The colour is rebuilt with alpha 255 so that just red, green and blue are compared.
    EXPECT_EQ(gfxtest::Str(Color{key.r, key.g, key.b, 255}), gfxtest::Str(Color{0, 0, 0, 255}));
    // For a paletted picture the transparency value is a palette index, here the 5 from its line.
    EXPECT_EQ(KMX_DrawCanvas_GetTransparentIndex(d->frames[1].image->normal), 5);
    EXPECT_NE(KMX_DrawCanvas_GetTransparentColor(d->frames[2].image->normal, &key), 1);
    DeleteDrawable(d);
}

// A file named on many lines is decoded (or found missing) once; each frame
// still gets pixels of its own, with its own transparency.
TEST_F(AnimFileTest, RepeatedImageFilesAreDecodedOnce)
{
    dir.write("anims/dot.png", gfxfiles::RgbPng(2, 2, 0, 0, 0));
    std::string lines;
    for (int i = 0; i < 3; ++i)
        lines += "gone.png 0 -1 0 0\n";
    // The same picture is used with, without and again with transparency. If frames shared pixels,
    // the setting of one line would show up in the others.
    lines += "dot.png 0 -1 1 1\ndot.png -1 -1 2 2\ndot.png 0 -1 3 3\n";
    dir.write("anims/rep.ani", lines);
    gfxtest::LogCapture log;
    Drawable* d = ReadGraphicFile("anims/rep.ani");
    ASSERT_NE(d, nullptr);
    // Three lines name the missing file, yet its failure is logged once.
    EXPECT_EQ(log.count("_GetCelData: Unable to load image!"), 1u) << log.text();
    ASSERT_EQ(d->maxIndex, 2);
    EXPECT_NE(d->frames[0].image->normal, d->frames[1].image->normal);
    EXPECT_NE(d->frames[1].image->normal, d->frames[2].image->normal);
    Color key;
    EXPECT_EQ(KMX_DrawCanvas_GetTransparentColor(d->frames[0].image->normal, &key), 1);
    EXPECT_NE(KMX_DrawCanvas_GetTransparentColor(d->frames[1].image->normal, &key), 1);
    EXPECT_EQ(KMX_DrawCanvas_GetTransparentColor(d->frames[2].image->normal, &key), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d->frames[i].extent.width, 2);
        EXPECT_EQ(d->frames[i].hotSpot.x, i + 1);
    }
    DeleteDrawable(d);
}

// A few kilobytes of description naming one large picture again and again
// must not decode into gigabytes: past the animation's pixel budget the
// file is refused.
TEST_F(AnimFileTest, AnimationsBeyondThePixelBudgetAreRefused)
{
    pngtest::PngSpec big;  // 4096 x 4096: 16 MB once decoded, a few kilobytes as a file
    big.width = 4096;
    big.height = 4096;
    big.colorType = 0;
    big.bitDepth = 1;
    // At one bit per pixel a row takes 4096 / 8 = 512 bytes.
    big.pixels.assign(4096 / 8 * 4096, 0);
    dir.write("anims/big.png", pngtest::MakePng(big));
    std::string lines;
    // Nine frames of 16 MB make 144 MB, past the limit of 128 MB. Decoding the file once does not
    // help, because each frame has pixels of its own.
    for (int i = 0; i < 9; ++i)
        lines += "big.png -1 -1 0 0\n";
    dir.write("anims/bomb.ani", lines);
    gfxtest::LogCapture log;
    EXPECT_EQ(ReadGraphicFile("anims/bomb.ani"), nullptr);
    EXPECT_TRUE(log.contains("_GetCelData: the images of 'anims/bomb.ani' take more than 128 MB; refused"))
        << log.text();
    // Refusal also produces the general load error, which names the description file.
    EXPECT_TRUE(log.contains("Couldn't get cel data for 'anims/bomb.ani'"));

    // Within the budget the same picture loads.
    dir.write("anims/fits.ani", "big.png -1 -1 0 0\nbig.png -1 -1 0 0\n");
    Drawable* d = ReadGraphicFile("anims/fits.ani");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->maxIndex, 1);
    DeleteDrawable(d);
}

TEST_F(AnimFileTest, ZippedDescriptionReadsItsOwnMemberAndUnmounts)
{
    qiotest::ZipWriter zip;
    zip.add("boom.ani", "f0.png -1 -1 1 2\nf1.png 0 -1 3 4\n");
    zip.add("f0.png", gfxfiles::RgbaPng(2, 2, 9, 9, 9));
    zip.add("f1.png", gfxfiles::RgbPng(6, 3, 1, 1, 1), 0);
    const std::string archive = zip.build();
    // The archive is stored under the name of the description it contains, so one path stands for
    // both the zip file and its member.
    dir.write("fx/boom.ani", archive);
    dir.write("fx/f0.png", gfxfiles::RgbaPng(9, 9, 9, 9, 9));  // shadowed by the archive's own

    Res_define("graphics.boom", "GFXRES:fx/boom.ani");
    auto* d = static_cast<Drawable*>(LoadGfxResource("graphics.boom"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->maxIndex, 1);
    // Width 2 is the archive's picture; the loose file of the same name is 9 pixels wide.
    EXPECT_EQ(d->frames[0].extent.width, 2);
    EXPECT_EQ(d->frames[1].extent.width, 6);
    EXPECT_EQ(d->frames[1].hotSpot.y, 4);
    EXPECT_FALSE(Res_isLoaded("graphics.boom"));  // detached: the caller owns it
    DeleteDrawable(d);

    // The mount is gone: the path is the archive file again.
    std::string bytes;
    ASSERT_TRUE(qiotest::ReadQio(g_contentDir, "fx/boom.ani", &bytes));
    EXPECT_EQ(bytes, archive);
    struct stat st;
    // This picture exists only inside the archive, so it can no longer be found once the archive
    // is unmounted.
    EXPECT_EQ(qio_stat(g_contentDir, "fx/f1.png", &st), -1);
}

TEST_F(AnimFileTest, FailuresGiveNull)
{
    qiotest::ZipWriter zip;
    // The member's name differs from the archive's, wrong.ani, so the load finds no description to
    // read.
    zip.add("other.ani", "f0.png -1 -1 0 0\n");
    dir.write("fx/wrong.ani", zip.build());
    // The single image is missing, and a description that yields no frame at all gives null
    // instead of an empty drawable.
    dir.write("fx/none.ani", "nothing.png 0 0 0 0\n");
    dir.write("fx/long.ani", std::string(600, 'n') + ".png 0 0 0 0\n");
    dir.write("fx/dir/x.png", gfxfiles::RgbPng(1, 1, 0, 0, 0));
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"fx/wrong.ani", "Couldn't get cel data for 'fx/wrong.ani'"},
        {"fx/none.ani", "Couldn't get cel data for 'fx/none.ani'"},
        {"fx/long.ani", "Couldn't get cel data for 'fx/long.ani'"},
        {"fx/dir", "Couldn't get cel data for 'fx/dir'"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps a message from an earlier case from satisfying the
        // check.
        gfxtest::LogCapture log;
        EXPECT_EQ(ReadGraphicFile(c.path), nullptr) << c.path;
        EXPECT_TRUE(log.contains(c.message)) << c.path << log.text();
    }
    EXPECT_EQ(ReadGraphicFile("fx/absent.ani"), nullptr);
    EXPECT_EQ(LoadGfxResource("graphics.undefined"), nullptr);

    // Refused inside a resource load.
    dir.write("fx/ok.ani", "dir/x.png 0 -1 0 0\n");
    // A non-null path marks a resource load in progress, and both the graphic and the font reader
    // then refuse to start.
    g_currentResourcePath = "fx/other";
    EXPECT_EQ(ReadGraphicFile("fx/ok.ani"), nullptr);
    EXPECT_EQ(ReadFontFile("fx"), nullptr);
    // The global is reset so that later loads work. The same file then loads, which shows that the
    // path alone caused the refusal.
    g_currentResourcePath = nullptr;
    Drawable* d = ReadGraphicFile("fx/ok.ani");
    EXPECT_NE(d, nullptr);
    DeleteDrawable(d);
}

}  // namespace

}  // namespace anim_file_test
