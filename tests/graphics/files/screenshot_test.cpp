/*
 * Checks the way from a screen surface to a PNG file on disk: picture size, file name, replacement
 * of an earlier file, and the save command with its clipboard notice. MarkedScreen draws the
 * input, a capture call writes it, and ReadPngFile loads the file back, so pixels are compared
 * after the full trip through the disk. The tests of the save command lend their screen to
 * KMX_ScreenSurfaces[0] and their temporary directory to VRN_SCR_SHOT_DIR, which the whole process
 * shares, and put the old values back at the end.
 */
#include "graphics/files/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "core/startup/startup_globals.h"
#include "graphics/files/clipboard.h"
#include "graphics/files/png_file.h"
#include "graphics/test_support.h"
#include "graphics/video/video_driver.h"

namespace screenshot_test {

namespace {

using gfxtest::At;
using gfxtest::Str;

// The caller frees the returned surface. Null comes back when the file can't be opened, which the
// tests turn into a failed assertion.
SDL_Surface* ReadPngFile(const std::string& path)
{
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        return nullptr;
    SDL_Surface* s = KMX_LoadPngFromStream(rw);
    // The stream is closed here, after loading, so the loader must leave it open.
    SDL_RWclose(rw);
    return s;
}

// A 320x200 screen (the window type whose screen is not 4:3) with a mark
// in two corners.
SDL_Surface* MarkedScreen()
{
    SDL_Surface* screen = gfxtest::NewCanvas(320, 200, false);
    // Red in the first pixel and green in the last, on dark blue, tell a flipped, shifted or
    // cropped picture from a right one.
    gfxtest::Fill(screen, Color{0, 0, 80, 255});
    gfxtest::Put(screen, 0, 0, Color{255, 0, 0, 255});
    gfxtest::Put(screen, 319, 199, Color{0, 255, 0, 255});
    return screen;
}

TEST(Screenshot, TakesTheScreenAtTheRendererOutputSize)
{
    qiotest::TempDir dir;
    struct Case {
        int width, height;  // 0: no renderer
        int wantW, wantH;
    };
    // 1920x1080 stretches the 320x200 screen by 6 across and 5.4 down. The last pixel (1919, 1079)
    // then falls into source pixel 1919 / 6 = 319 and 1079 / 5.4 = 199, the green mark, which must
    // arrive unblended.
    const Case cases[] = {{0, 0, 320, 200}, {640, 400, 640, 400}, {1920, 1080, 1920, 1080}};
    SDL_Surface* screen = MarkedScreen();
    for (const Case& c : cases) {
        const std::string path = dir / "shot.png";
        ASSERT_TRUE(KMX_CaptureSurfaceScreenshot(screen, c.width, c.height, path.c_str()));
        SDL_Surface* shot = ReadPngFile(path);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->w, c.wantW);
        EXPECT_EQ(shot->h, c.wantH);
        EXPECT_EQ(Str(At(shot, 0, 0)), Str(Color{255, 0, 0, 255}));
        EXPECT_EQ(Str(At(shot, shot->w - 1, shot->h - 1)), Str(Color{0, 255, 0, 255}));
        // At 1920x1080 the centre (960, 540) comes from (160, 100), far from both marks.
        EXPECT_EQ(Str(At(shot, shot->w / 2, shot->h / 2)), Str(Color{0, 0, 80, 255}));
        SDL_FreeSurface(shot);
    }
    SDL_FreeSurface(screen);
}

TEST(Screenshot, SizeIsTheShownAreaOfTheOutputWithoutBars)
{
    struct Case {
        int outW, outH, logicalW, logicalH;  // logical 0: none
        int wantW, wantH;
    };
    // The smaller of the two scale factors decides the shown area. For 640x480 on 1920x1080 they
    // are 3 and 2.25, so the picture is 640 * 2.25 = 1440 by 1080 and the side bars are left out;
    // on 1280x1024 they are 2 and 2.13, which gives 1280x960.
    const Case cases[] = {
        {1920, 1080, 640, 480, 1440, 1080},
        {1280, 1024, 640, 480, 1280, 960},
        {1920, 1080, 640, 400, 1728, 1080},
        {640, 400, 0, 0, 640, 400},
        {800, 600, 800, 600, 800, 600},
    };
    for (const Case& c : cases) {
        // A software renderer's output is its target surface, so each output size can be tried
        // without a window.
        SDL_Surface* target = gfxtest::NewCanvas(c.outW, c.outH, false);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        if (c.logicalW)
            SDL_RenderSetLogicalSize(renderer, c.logicalW, c.logicalH);
        int w = 0, h = 0;
        EXPECT_TRUE(KMX_ScreenshotSize(renderer, &w, &h));
        EXPECT_EQ(w, c.wantW) << c.outW << "x" << c.outH;
        EXPECT_EQ(h, c.wantH) << c.outW << "x" << c.outH;
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    // Starting from 5 shows that the failing call clears the width instead of leaving the caller's
    // value.
    int w = 5, h = 5;
    EXPECT_FALSE(KMX_ScreenshotSize(nullptr, &w, &h));
    EXPECT_EQ(w, 0);
}

TEST(Screenshot, UnwritableTargetFailsWithoutCrashing)
{
    SDL_Surface* screen = MarkedScreen();
    // The failure is reported on stderr, which is caught here to check the message. The catch ends
    // before the null-surface call, where just the result counts.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KMX_CaptureSurfaceScreenshot(screen, 0, 0, "/nonexistent-dir/x/shot.png"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Argument 2 to KMX_sdl_to_png can't be NULL"), std::string::npos);
    EXPECT_FALSE(KMX_CaptureSurfaceScreenshot(nullptr, 0, 0, "/tmp/never.png"));
    SDL_FreeSurface(screen);
}

TEST(Screenshot, OnlyTheFinishedPictureIsLeftUnderItsName)
{
    // The picture is written under a temporary name and renamed: the
    // directory holds the screenshot and nothing else, also when a
    // screenshot of the same name was there before.
    qiotest::TempDir dir;
    SDL_Surface* screen = MarkedScreen();
    const std::string path = dir / "shot.png";
    // The second round meets the file of the first, so the rename has to replace it.
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(KMX_CaptureSurfaceScreenshot(screen, 0, 0, path.c_str()));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"shot.png"});
    SDL_FreeSurface(screen);
}

TEST(Screenshot, NameCarriesTimeVersionAndEdition)
{
    struct tm t{};
    // struct tm counts years from 1900 and months from 0, so month 11 appears as 12 in the name.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    struct Case {
        int factor;
        const char* want;
    };
    // Factors 0 and 1 give the same name; factor 2 puts HD before the edition.
    const Case cases[] = {
        {0, "/s/2026-12-14_09-05-07 v0.8.5 Brimhold.png"},
        {1, "/s/2026-12-14_09-05-07 v0.8.5 Brimhold.png"},
        {2, "/s/2026-12-14_09-05-07 v0.8.5 HD Brimhold.png"},
    };
    for (const Case& c : cases) {
        char buf[128];
        // The result is the length without the terminating zero.
        EXPECT_EQ(KMX_FormatScreenshotName(buf, sizeof buf, "/s/", &t, c.factor), int(std::strlen(c.want)));
        EXPECT_STREQ(buf, c.want);
    }
}

TEST(Screenshot, CommandWritesIntoTheScreenshotDirectory)
{
    qiotest::TempDir dir;
    const std::string shots = dir.path() + "/";
    const char* old = std::getenv("VRN_SCR_SHOT_DIR");
    // A later setenv may invalidate the string getenv returned, so the old value is copied first.
    const std::string saved = old ? old : "";
    setenv("VRN_SCR_SHOT_DIR", shots.c_str(), 1);
    SDL_Surface* screen = MarkedScreen();
    SDL_Surface* oldScreen = KMX_ScreenSurfaces[0];
    KMX_ScreenSurfaces[0] = screen;
    // The clipboard notice is logged once, and an earlier test may have used it up; the reset
    // makes it due again.
    KMX_ResetClipboardNotice();
    {
        gfxtest::LogCapture log;
        EXPECT_EQ(KMX_SaveScreenshot(), 0);
        EXPECT_TRUE(log.contains("Screenshot saved at path, '" + shots));
        EXPECT_TRUE(log.contains("clipboard"));
        EXPECT_FALSE(log.contains("Failed to copy PNG to clipboard"));
    }
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
        EXPECT_NE(e.path().filename().string().find(" v0.8.5 "), std::string::npos);
        SDL_Surface* shot = ReadPngFile(e.path().string());
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->w, 320);
        SDL_FreeSurface(shot);
    }
    EXPECT_EQ(files, 1);

    // A missing directory saves nothing and says nothing.
    setenv("VRN_SCR_SHOT_DIR", (dir.path() + "/missing/").c_str(), 1);
    {
        // A fresh capture, so that the message of the first save can't be found in it.
        gfxtest::LogCapture log;
        // The result is 0 here as well, so it doesn't tell a saved picture from a skipped one.
        EXPECT_EQ(KMX_SaveScreenshot(), 0);
        EXPECT_FALSE(log.contains("Screenshot"));
    }
    KMX_ScreenSurfaces[0] = oldScreen;
    SDL_FreeSurface(screen);
    if (old)
        setenv("VRN_SCR_SHOT_DIR", saved.c_str(), 1);
    else
        unsetenv("VRN_SCR_SHOT_DIR");
}

TEST(Clipboard, NotAvailableIsNotAFailure)
{
    KMX_ResetClipboardNotice();
    // A null surface is an error, -1, while a missing clipboard gives 1 below, so callers can tell
    // the two apart.
    EXPECT_EQ(KMX_CopySurfaceToClipboard(nullptr), -1);
    SDL_Surface* s = gfxtest::NewCanvas(2, 2, false);
    gfxtest::LogCapture log;
    EXPECT_EQ(KMX_CopySurfaceToClipboard(s), 1);
    EXPECT_TRUE(log.contains("clipboard"));
    SDL_FreeSurface(s);
}

// Pictures taken in quick succession, within one second, are all kept, and
// the missing clipboard is noted once, not at every picture.
TEST(Screenshot, PicturesOfTheSameSecondAreAllKept)
{
    qiotest::TempDir dir;
    const std::string shots = dir.path() + "/";
    const char* old = std::getenv("VRN_SCR_SHOT_DIR");
    const std::string saved = old ? old : "";
    setenv("VRN_SCR_SHOT_DIR", shots.c_str(), 1);
    SDL_Surface* screen = MarkedScreen();
    SDL_Surface* oldScreen = KMX_ScreenSurfaces[0];
    KMX_ScreenSurfaces[0] = screen;
    KMX_ResetClipboardNotice();
    gfxtest::LogCapture log;
    // Fourteen presses; at most two seconds can turn over meanwhile.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(KMX_SaveScreenshot(), 0);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
        EXPECT_EQ(e.path().extension(), ".png") << e.path();
    }
    // If names differed by the second alone, later pictures would replace earlier ones and fewer
    // than fourteen files would remain.
    EXPECT_EQ(files, 14);
    EXPECT_EQ(log.count("no picture clipboard"), 1u);
    EXPECT_EQ(log.count("Screenshot saved at path"), 14u);
    KMX_ScreenSurfaces[0] = oldScreen;
    SDL_FreeSurface(screen);
    if (old)
        setenv("VRN_SCR_SHOT_DIR", saved.c_str(), 1);
    else
        unsetenv("VRN_SCR_SHOT_DIR");
}

}  // namespace

}  // namespace screenshot_test
