// Directory listings with the five match types.
#include <cerrno>

#include <gtest/gtest.h>

#include "core/qio/matcher.h"
#include "qio_fixtures.h"

namespace dir_list_test {

namespace {

using qiotest::TempDir;
using qiotest::WriteNative;

// The names differ in case and in where "rmp" and "zip" occur, so that each match type picks a
// different set. They lie in "d", which is the default path of list().
class DirListTest : public qiotest::QioTest {
protected:
    void SetUp() override
    {
        QioTest::SetUp();
        for (const char* n : {"base.rmp", "EXTRA.RMP", "rmp.txt", "pack.zip", "addon.vrn", "zip", "notes"})
            WriteNative(tmp / (std::string("d/") + n), "");
        ASSERT_NE(mountNative("/", tmp.path(), qio_MOUNT_RDONLY), nullptr);
    }

    // Copies the names into strings before the list is freed. A null list fails the test but still
    // returns an empty vector, so the caller's comparison can go on.
    std::vector<std::string> list(const char* pattern, qio_MatchType type, const char* path = "d")
    {
        qio_DirList* l = qio_getDirList(root(), path, pattern, type);
        EXPECT_NE(l, nullptr);
        std::vector<std::string> names;
        if (l)
            names.assign(l->names, l->names + l->numNames);
        qio_freeDirList(l);
        return names;
    }

    TempDir tmp;
};

using Names = std::vector<std::string>;

TEST_F(DirListTest, MatchTypes)
{
    // An empty prefix matches every name. The result is sorted by byte value, which puts the
    // upper-case name first.
    EXPECT_EQ(list("", qio_MATCH_PREFIX), (Names{"EXTRA.RMP", "addon.vrn", "base.rmp", "notes", "pack.zip", "rmp.txt", "zip"}));
    EXPECT_EQ(list("zip", qio_MATCH_LITERAL), (Names{"zip"}));
    EXPECT_EQ(list("rmp", qio_MATCH_PREFIX), (Names{"rmp.txt"}));
    // Matching is case-sensitive, so EXTRA.RMP is left out here; the regular expression below
    // spells out both cases to get it.
    EXPECT_EQ(list("rmp", qio_MATCH_SUFFIX), (Names{"base.rmp"}));
    EXPECT_EQ(list("rmp", qio_MATCH_SUBSTRING), (Names{"base.rmp", "rmp.txt"}));
    EXPECT_EQ(list("\\.[rR][mM][pP]$", qio_MATCH_REGEX), (Names{"EXTRA.RMP", "base.rmp"}));
    EXPECT_EQ(list("\\.([zZ][iI][pP]|[vV][rR][nN])$", qio_MATCH_REGEX), (Names{"addon.vrn", "pack.zip"}));
}

TEST_F(DirListTest, MissingDirectoryGivesAnEmptyList)
{
    EXPECT_EQ(list("", qio_MATCH_PREFIX, "nowhere"), Names{});
    // The unclosed group goes unreported when there is no directory to list; with an existing one
    // the same pattern fails with EIO.
    EXPECT_EQ(list("(", qio_MATCH_REGEX, "nowhere"), Names{});
}

TEST_F(DirListTest, BadPatternsFailWithEio)
{
    errno = 0;
    EXPECT_EQ(qio_getDirList(root(), "d", "(", qio_MATCH_REGEX), nullptr);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(qio_getDirList(root(), "d", "", static_cast<qio_MatchType>(5)), nullptr);
    EXPECT_EQ(errno, EIO);
    // Climbing above the root is an error with a null result, unlike a directory that is merely
    // missing, which gives an empty list.
    EXPECT_EQ(qio_getDirList(root(), "../..", "", qio_MATCH_PREFIX), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(Matcher, ErrorTexts)
{
    int error;
    // On failure the code comes back through the pointer and there is no matcher, so the error
    // texts must be available for a null matcher too.
    EXPECT_EQ(qio_Matcher_new("x", static_cast<qio_MatchType>(9), &error), nullptr);
    EXPECT_EQ(error, qio_MATCH_ERROR_NOTIMPL);
    char buf[128];
    EXPECT_STREQ(qio_Matcher_errorString(nullptr, error, buf, sizeof buf), "Not implemented");
    EXPECT_STREQ(qio_Matcher_errorString(nullptr, 1, buf, sizeof buf), "Success");
    EXPECT_STREQ(qio_Matcher_errorString(nullptr, qio_MATCH_ERROR_UNINIT, buf, sizeof buf), "Uninitialised use");
    EXPECT_STREQ(qio_Matcher_errorString(nullptr, qio_MATCH_ERROR_SPECIFIC, buf, sizeof buf),
            "Unknown match-type specific error.");
    EXPECT_STREQ(qio_Matcher_errorString(nullptr, -9, buf, sizeof buf), "Unknown error");
    EXPECT_EQ(qio_Matcher_new("[", qio_MATCH_REGEX, &error), nullptr);
    EXPECT_EQ(error, qio_MATCH_ERROR_SPECIFIC);
}

}  // namespace

}  // namespace dir_list_test
