// The content identity two programs compare before they play: it must tell
// apart content whose packages differ, and follow the content when it is
// mounted anew.
#include "game/fleetbattle/netplay/content_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "core/qio/qio_fixtures.h"

namespace content_identity_test {

namespace {

// Mounts a content directory of its own in a repository of its own, the way
// start-up mounts the content and its package, and puts back the program's
// content afterwards.
class ContentIdentityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedRepository_ = g_repository;
        savedContentDir_ = g_contentDir;
        savedCount_ = g_mountedPackageCount;
        std::copy(g_mountedPackageCrcs, g_mountedPackageCrcs + kMaxMountedPackages, savedCrcs_);
        savedAddons_ = g_addonCount;
        ownsQio_ = g_repository == nullptr;
        if (ownsQio_)
            qio_init();
        g_repository = nullptr;
        g_contentDir = nullptr;
        g_addonCount = 0;
    }
    void TearDown() override
    {
        Unmount();
        if (ownsQio_)
            qio_uninit();
        g_repository = savedRepository_;
        g_contentDir = savedContentDir_;
        g_mountedPackageCount = savedCount_;
        std::copy(savedCrcs_, savedCrcs_ + kMaxMountedPackages, g_mountedPackageCrcs);
        g_addonCount = savedAddons_;
        ++g_contentGeneration;
    }

    // The identity of a content directory holding "version" and a package
    // with one member of the given bytes.
    uint32_t IdentityWithPackage(const std::string& member)
    {
        qiotest::TempDir dir;
        qiotest::WriteNative(dir / "version", "0.8.5\n");
        qiotest::ZipWriter zip;
        zip.add("ships/hollek/hollek-big-000.png", member);
        qiotest::WriteNative(dir / "packages/qz-0.8.5-content.vrn", zip.build());
        Unmount();
        g_repository = qio_createRepository(0);
        qio_MountHandle* mount = qio_mountDir(g_repository, "/", qio_FSTYPE_STDIO, nullptr, nullptr,
                                              dir.path().c_str(), nullptr, qio_MOUNT_RDONLY | qio_MOUNT_TOP, nullptr);
        EXPECT_NE(mount, nullptr);
        g_contentDir = qio_openDir(g_repository, "/", 0);
        EXPECT_NE(g_contentDir, nullptr);
        g_mountedPackageCount = 0;
        const uint32_t bare = NetplayContentIdentity();
        qio_DirHandle* packages = qio_openDir(g_repository, "/packages", 0);
        EXPECT_NE(packages, nullptr);
        MountArchivesInDir(packages, "/", qio_MOUNT_BELOW, mount);
        qio_closeDir(packages);
        EXPECT_EQ(g_mountedPackageCount, 1);
        const uint32_t identity = NetplayContentIdentity();
        // Mounting the package changed what the program plays with.
        EXPECT_NE(identity, bare);
        Unmount();
        return identity;
    }
    void Unmount()
    {
        if (g_contentDir)
            qio_closeDir(g_contentDir);
        g_contentDir = nullptr;
        if (g_repository)
            qio_destroyRepository(g_repository);
        g_repository = nullptr;
    }

private:
    qio_Repository* savedRepository_ = nullptr;
    qio_DirHandle* savedContentDir_ = nullptr;
    int savedCount_ = 0;
    uint32_t savedCrcs_[kMaxMountedPackages] = {};
    int savedAddons_ = 0;
    bool ownsQio_ = false;
};

TEST_F(ContentIdentityTest, PackagesOfOtherBytesGiveAnotherIdentity)
{
    const uint32_t one = IdentityWithPackage("a ship picture");
    const uint32_t other = IdentityWithPackage("a ship picture with one more opaque pixel");
    const uint32_t oneAgain = IdentityWithPackage("a ship picture");
    EXPECT_NE(one, other);
    EXPECT_EQ(one, oneAgain);
}

}  // namespace

}  // namespace content_identity_test
