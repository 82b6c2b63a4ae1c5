/*
 * Exercises the content file layer through real files in the fixture's directory: opening,
 * listing, property files, saving the resource index and loading whole files. A directory opens as
 * a marker value instead of a stream, and several tests check that the layers above cope with it.
 * Loaders run inside Res_loadFile, which hands them the stream and its length, and the blocks they
 * return are freed by the test.
 */
#include "core/resources/resource_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/content/content_fixture.h"
#include "core/runtime/memory.h"
#include "core/resources/property_file.h"
#include "core/resources/resource_index.h"
#include "core/resources/resource_types.h"
#include "core/text/string_table.h"
#include "fakes/log_capture.h"

namespace resource_file_test {

namespace {

using contenttest::ContentTest;

TEST_F(ContentTest, OpeningADirectoryGivesTheMarker)
{
    dir.write("sub/a.txt", "abc");
    qio_Stream* s = ResFile_open(g_contentDir, "sub", "rb");
    EXPECT_EQ(s, RESFILE_DIR_MARKER);
    // The marker behaves like a file of length 1 that yields no data, so a nonzero length does not
    // mean that bytes can be read.
    EXPECT_EQ(ResFile_length(s), 1u);
    EXPECT_EQ(ResFile_getc(s), -1);
    char buf[4];
    EXPECT_EQ(ResFile_read(buf, 1, 4, s), 0u);
    EXPECT_TRUE(ResFile_close(s));
    EXPECT_FALSE(ResFile_close(nullptr));
    EXPECT_EQ(ResFile_open(g_contentDir, "missing", "rb"), nullptr);
    qio_Stream* f = ResFile_open(g_contentDir, "sub/a.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ResFile_length(f), 3u);
    EXPECT_EQ(ResFile_getc(f), 'a');
    EXPECT_TRUE(ResFile_close(f));
}

TEST_F(ContentTest, PutNewlineWritesCrLf)
{
    qio_Stream* f = ResFile_open(g_contentDir, "nl.txt", "wb");
    ASSERT_NE(f, nullptr);
    ResFile_putc('x', f);
    ResFile_putNewline(f);
    ResFile_close(f);
    EXPECT_EQ(dir.read("nl.txt"), "x\r\n");
    EXPECT_TRUE(ResFile_delete(g_contentDir, "nl.txt"));
    EXPECT_FALSE(ResFile_delete(g_contentDir, "nl.txt"));
}

TEST_F(ContentTest, ListDirFilesKeepsRegularFilesOnly)
{
    dir.write("teams/.hidden.mle", "x");
    dir.write("teams/sub/b.mle", "x");
    dir.write("teams/a.mle", "x");
    StringTable* t = ListDirFiles(g_contentDir, "teams", ".mle", qio_MATCH_SUFFIX);
    ASSERT_NE(t, nullptr);
    // The hidden file is left out although its suffix matches, and b.mle lies one level further
    // down, so only a.mle remains.
    ASSERT_EQ(t->count, 1u);
    EXPECT_STREQ(t->entries[0].data, "a.mle");
    // The length counts the terminator: five characters plus one.
    EXPECT_EQ(t->entries[0].length, 6u);
    StringTable_destroy(t);
    // No match gives null and not an empty table, the same as a directory that does not exist.
    EXPECT_EQ(ListDirFiles(g_contentDir, "teams", ".xyz", qio_MATCH_SUFFIX), nullptr);
    EXPECT_EQ(ListDirFiles(g_contentDir, "nowhere", "", qio_MATCH_PREFIX), nullptr);
}

std::vector<std::pair<std::string, std::string>> g_pairs;
int Collect(const char* key, const char* value)
{
    g_pairs.emplace_back(key, value);
    return 1;
}

TEST_F(ContentTest, PropertyFilesFromStreams)
{
    dir.write("a.cfg", "x = 1\r\ny = two # c\n");
    // Writing a file below d.cfg turns that name into a directory.
    dir.write("d.cfg/inner", "");
    g_pairs.clear();
    ParsePropertyFile(g_contentDir, "a.cfg", Collect, "config.");
    EXPECT_EQ(g_pairs, (std::vector<std::pair<std::string, std::string>>{{"config.x", "1"}, {"config.y", "two"}}));
    g_pairs.clear();
    ParsePropertyFile(g_contentDir, "missing.cfg", Collect, nullptr);
    ParsePropertyFile(g_contentDir, "d.cfg", Collect, nullptr);
    EXPECT_TRUE(g_pairs.empty());
}

TEST_F(ContentTest, SaveIndexWritesSortedStrippedLines)
{
    // Keys are defined out of order to show the sorting, which is by byte value: the capital B of
    // Beta comes before the small a of alpha. The entry of unknown type and the key outside the
    // prefix must not be written.
    Res_define("keys.zeta", "INT32:3");
    Res_define("keys.alpha", "STRING:hi there");
    Res_define("keys.Beta", "BOOLEAN:true");
    Res_define("keys.col", "COLOR:rgba(1, 2, 3, 4)");
    Res_define("keys.unknown", "nothing");
    Res_define("other.k", "INT32:1");
    Res_saveIndex(g_contentDir, "flight.cfg", "keys.", true);
    EXPECT_EQ(dir.read("flight.cfg"),
              "Beta = BOOLEAN:true\r\n"
              "alpha = STRING:hi there\r\n"
              "col = COLOR:rgba(0x01, 0x02, 0x03, 0x04)\r\n"
              "zeta = INT32:3\r\n");
    // Read back with the same prefix.
    Res_uninit();
    // The saved lines lost their prefix, so the same one has to be given here to get the full key
    // names back.
    Res_loadIndex(g_contentDir, "flight.cfg", "keys.");
    EXPECT_EQ(Res_getInt("keys.zeta"), 3);
    EXPECT_STREQ(Res_getString("keys.alpha"), "hi there");
    EXPECT_TRUE(Res_getBool("keys.Beta"));
    EXPECT_EQ(Res_getColor("keys.col"), (Color{1, 2, 3, 4}));
    // Without strip the prefix stays; a directory name writes nothing.
    Res_saveIndex(g_contentDir, "full.cfg", "keys.z", false);
    EXPECT_EQ(dir.read("full.cfg"), "keys.zeta = INT32:3\r\n");
    dir.write("adir/x", "");
    Res_saveIndex(g_contentDir, "adir", nullptr, false);
    EXPECT_EQ(dir.read("adir/x"), "");
}

// Checks that the path of the file being loaded is visible while the loader runs. One byte more
// than the length is allocated so that the terminator fits after a full read.
void* CountingLoader(qio_Stream* stream, uint32_t length)
{
    EXPECT_STREQ(g_currentResourcePath, "res/blob.bin");
    auto* buf = static_cast<char*>(HMalloc(length + 1));
    buf[ResFile_read(buf, 1, length, stream)] = '\0';
    return buf;
}

TEST_F(ContentTest, LoadFileReportsMissingAndEmptyFiles)
{
    dir.write("res/blob.bin", "payload");
    dir.write("res/empty.bin", "");
    LogCapture log;
    auto* text = static_cast<char*>(Res_loadFile("res/blob.bin", CountingLoader));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "payload");
    HFree(text);
    // The path is set only for the duration of the load.
    EXPECT_EQ(g_currentResourcePath, nullptr);
    EXPECT_TRUE(log.contains("\t'res/blob.bin' -- 7 bytes"));
    EXPECT_EQ(Res_loadFile("res/none.bin", CountingLoader), nullptr);
    EXPECT_TRUE(log.contains("Warning: Can't open 'res/none.bin'"));
    // The loader would fail its path check if it were called for this file, so an empty file has
    // to be turned away before that.
    EXPECT_EQ(Res_loadFile("res/empty.bin", CountingLoader), nullptr);
    EXPECT_TRUE(log.contains("Warning: Trying to load empty file 'res/empty.bin'."));
}

void* BinaryLoader(qio_Stream* stream, uint32_t length) { return Res_readBinary(stream, length); }

TEST_F(ContentTest, ReadBinaryNeedsTheMarker)
{
    // The literal is split because a, b and c are hex digits and would otherwise be taken into the
    // last escape. The length of 7 covers the four marker bytes and three of payload.
    dir.write("plain.bin", std::string("\xFF\xFF\xFF\xFF" "abc", 7));
    dir.write("packed.bin", std::string("\x00\x00\x00\x10" "abc", 7));
    // Two bytes are too few for the four-byte marker, so this load has to fail as well.
    dir.write("short.bin", "\xFF\xFF");
    auto* block = static_cast<char*>(Res_loadFile("plain.bin", BinaryLoader));
    ASSERT_NE(block, nullptr);
    // The returned block starts after the marker and has no terminator to rely on, hence the
    // explicit length.
    EXPECT_EQ(std::string(block, 3), "abc");
    HFree(block);
    LogCapture log;
    EXPECT_EQ(Res_loadFile("packed.bin", BinaryLoader), nullptr);
    EXPECT_TRUE(log.contains("LZ-compressed binary data not supported"));
    EXPECT_EQ(Res_loadFile("short.bin", BinaryLoader), nullptr);
    dir.write("dir.bin/x", "");
    EXPECT_EQ(Res_loadFile("dir.bin", BinaryLoader), nullptr);
}

}  // namespace

}  // namespace resource_file_test
