/*
 * Feeds colon-separated definition strings to the video resource parser and checks the fields it
 * fills: three paths and a loop frame. The first three tests call the parser directly, for good,
 * malformed and oversized input. The last one goes through the resource index, where a key is
 * defined with a type prefix and then looked up by name. Each info received is handed back with
 * FreeVideoResourceInfo.
 */
#include "media/video/video_resource.h"

#include <string>

#include <gtest/gtest.h>

#include "core/resources/resource_index.h"
#include "fakes/log_capture.h"

namespace video_resource_test {

namespace {

struct Case {
    const char* data;
    const char* video;
    const char* audio;
    const char* speech;
    uint32_t loop;
};

// A field left out gives a null path, but a field present and empty gives an empty string:
// "v.duk:a.ogg" leaves speech null, while "v.duk:::7" gives "" for audio and speech.
const Case kCases[] = {
    {"video/intro.duk", "video/intro.duk", nullptr, nullptr, kVideoNoLoop},
    {"v.duk:a.ogg", "v.duk", "a.ogg", nullptr, kVideoNoLoop},
    {"v.duk:a.ogg:s.ogg:40", "v.duk", "a.ogg", "s.ogg", 40},
    {"v.duk:::7", "v.duk", "", "", 7},
    {"v.duk:a:s:12x", "v.duk", "a", "s", kVideoNoLoop},  // digits then a letter: no loop
    {"v.duk:a:s:12 ", "v.duk", "a", "s", 12},            // a space after the number is fine
};

TEST(VideoResource, DefinitionFieldsTable)
{
    for (const Case& c : kCases) {
        VideoResourceInfo* info = ParseVideoResource(c.data);
        ASSERT_NE(info, nullptr) << c.data;
        EXPECT_STREQ(info->videoPath, c.video) << c.data;
        EXPECT_STREQ(info->audioPath, c.audio) << c.data;
        EXPECT_STREQ(info->speechPath, c.speech) << c.data;
        EXPECT_EQ(info->loopFrame, c.loop) << c.data;
        FreeVideoResourceInfo(info);
    }
}

TEST(VideoResource, UnparsableLoopFrameWarns)
{
    LogCapture log;
    FreeVideoResourceInfo(ParseVideoResource("v.duk:a:s:12x"));
    EXPECT_NE(log.text().find("Warning: Unparsable loop frame '12x'. Disabling loop."), std::string::npos);
}

TEST(VideoResource, LongDefinitionIsCutNotOverrun)
{
    const std::string longPath(5000, 'x');
    VideoResourceInfo* info = ParseVideoResource(longPath.c_str());
    ASSERT_NE(info, nullptr);
    // 1023 of the 5000 characters are kept, which with the terminating null fills 1024 bytes.
    EXPECT_EQ(std::string(info->videoPath).size(), 1023u);
    FreeVideoResourceInfo(info);
}

TEST(VideoResource, AcquiredThroughTheIndexOnlyForVideoKeys)
{
    Res_uninit();
    Res_setTypeInstallers({nullptr, nullptr, InstallVideoResType, nullptr});
    Res_initTypes();
    Res_define("slides.movie", "3DOVID:video/m.duk::speech.ogg:3");
    Res_define("slides.text", "STRING:not a video");
    VideoResourceInfo* info = AcquireVideoResource("slides.movie");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->videoPath, "video/m.duk");
    EXPECT_STREQ(info->speechPath, "speech.ogg");
    EXPECT_EQ(info->loopFrame, 3u);
    FreeVideoResourceInfo(info);
    EXPECT_EQ(AcquireVideoResource("slides.text"), nullptr);
    EXPECT_EQ(AcquireVideoResource("slides.missing"), nullptr);
    // The installers outlive the test unless reset, so they are cleared for whatever runs next in
    // this program.
    Res_setTypeInstallers({});
    Res_uninit();
}

}  // namespace

}  // namespace video_resource_test
