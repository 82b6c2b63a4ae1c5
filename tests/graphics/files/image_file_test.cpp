/*
 * Checks picture loading through a qio directory, and the adapter that lets SDL read, seek and
 * write a qio stream. Both tests work on files in the fixture's content directory: input is put
 * there with dir.write, and output is read back with dir.read.
 */
#include "graphics/files/image_file.h"

#include <gtest/gtest.h>

#include "core/content/content_fixture.h"
#include "core/qio/qio.h"
#include "graphics/files/png_fixtures.h"
#include "graphics/files/qio_rwops.h"
#include "graphics/test_support.h"

namespace image_file_test {

namespace {

using contenttest::ContentTest;

class ImageFileTest : public ContentTest {};

TEST_F(ImageFileTest, LoadsThroughTheFileSystemAndReportsAMissingFile)
{
    pngtest::PngSpec spec;
    spec.width = 2;
    // Six bytes make two RGB pixels, so pixel 1 below is 4, 5, 6.
    spec.pixels = {1, 2, 3, 4, 5, 6};
    dir.write("pics/a.png", pngtest::MakePng(spec));
    qio_DirHandle* pics = qio_openDir(g_repository, "/pics", 0);
    ASSERT_NE(pics, nullptr);
    SDL_Surface* s = KMX_LoadImageFile(pics, "a.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gfxtest::Str(gfxtest::At(s, 1, 0)), gfxtest::Str(Color{4, 5, 6, 255}));
    SDL_FreeSurface(s);

    EXPECT_EQ(KMX_LoadImageFile(pics, "missing.png"), nullptr);
    EXPECT_STREQ(SDL_GetError(), "Couldn't open 'missing.png': No such file or directory");
    qio_closeDir(pics);
}

TEST_F(ImageFileTest, QioStreamOperations)
{
    dir.write("data.bin", "0123456789");
    SDL_RWops* rw = KMX_RWFromQioStream(qio_fopen(g_contentDir, "data.bin", "rb"));
    ASSERT_NE(rw, nullptr);
    // The adapter reports the size as unknown.
    EXPECT_EQ(SDL_RWsize(rw), -1);
    char buf[4] = {};
    EXPECT_EQ(SDL_RWread(rw, buf, 2, 2), 2u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    // Ten bytes less three is position 7, leaving three bytes for the next read.
    EXPECT_EQ(SDL_RWseek(rw, -3, RW_SEEK_END), 7);
    EXPECT_EQ(SDL_RWread(rw, buf, 2, 2), 1u);  // one whole object of 2 bytes before the end
    EXPECT_EQ(SDL_RWseek(rw, -20, RW_SEEK_SET), -1);
    EXPECT_NE(std::string(SDL_GetError()).find("Error seeking in qio_Stream"), std::string::npos);
    EXPECT_EQ(SDL_RWclose(rw), 0);
    EXPECT_EQ(KMX_RWFromQioStream(nullptr), nullptr);

    SDL_RWops* out = KMX_RWFromQioStream(qio_fopen(g_contentDir, "out.bin", "wb"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(SDL_RWwrite(out, "abc", 1, 3), 3u);
    // The stream is closed before the file is read back, so that buffered bytes have reached it.
    EXPECT_EQ(SDL_RWclose(out), 0);
    EXPECT_EQ(dir.read("out.bin"), "abc");
}

}  // namespace

}  // namespace image_file_test
