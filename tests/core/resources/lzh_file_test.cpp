/*
 * Packs repetitive text into a content file behind a four-byte prefix, checks the raw bytes, then
 * unpacks it and compares. The compressor works on top of a ResFile stream that the test opens and
 * closes itself, so each LzhStream is closed before the file beneath it.
 */
#include "core/resources/lzh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/content/content_fixture.h"
#include "core/resources/resource_file.h"

namespace lzh_file_test {

namespace {

using contenttest::ContentTest;

TEST_F(ContentTest, LzhStreamsOverFiles)
{
    std::string input;
    for (int i = 0; i < 3000; ++i)
        input += "record " + std::to_string(i % 37) + ";";
    qio_Stream* out = ResFile_open(g_contentDir, "kelvast2.01", "wb");
    ASSERT_NE(out, nullptr);
    ResFile_write("HDR!", 1, 4, out);  // data before the stream stays
    LzhStream* w = LzhStream_open(out, LZH_WRITE);
    ASSERT_NE(w, nullptr);
    for (size_t pos = 0; pos < input.size(); pos += 1000)
        LzhStream_write(input.data() + pos, 1, std::min<size_t>(1000, input.size() - pos), w);
    uint32_t packed = LzhStream_close(w);
    EXPECT_GT(packed, 4u);
    EXPECT_LT(packed, input.size());
    ResFile_close(out);
    std::string file = dir.read("kelvast2.01");
    // The count from closing the writer includes the stream's own four-byte length header, so only
    // the HDR! prefix comes on top.
    ASSERT_EQ(file.size(), 4 + packed);
    EXPECT_EQ(file.substr(0, 4), "HDR!");
    // The header holds the unpacked length, lowest byte first.
    uint32_t stated = static_cast<uint8_t>(file[4]) | static_cast<uint8_t>(file[5]) << 8 |
                      static_cast<uint8_t>(file[6]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(file[7])) << 24;
    EXPECT_EQ(stated, input.size());

    qio_Stream* in = ResFile_open(g_contentDir, "kelvast2.01", "rb");
    ASSERT_NE(in, nullptr);
    char hdr[4];
    ResFile_read(hdr, 1, 4, in);
    // Unpacking starts at the current file position, so the prefix has to be read off first.
    LzhStream* r = LzhStream_open(in, LZH_READ);
    ASSERT_NE(r, nullptr);
    std::string back(input.size(), '\0');
    size_t got = 0;
    while (got < back.size()) {
        size_t n = LzhStream_read(&back[got], 1, 7, r);
        if (n == 0)
            break;
        got += n;
    }
    EXPECT_EQ(back, input);
    EXPECT_EQ(LzhStream_close(r), input.size());
    ResFile_close(in);
    EXPECT_EQ(LzhStream_open(RESFILE_DIR_MARKER, LZH_READ), nullptr);
}

}  // namespace

}  // namespace lzh_file_test
