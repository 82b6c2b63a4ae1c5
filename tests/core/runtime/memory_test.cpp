#include "core/runtime/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Under the address sanitizer an impossible allocation must come back as
// null (as it does from the C runtime) so that the fatal path can be tested.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace memory_test {

namespace {

TEST(Memory, CallocZeroFillsAndReallocKeepsContents)
{
    auto* p = static_cast<unsigned char*>(HCalloc(64));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(p[i], 0);
    std::memset(p, 0xAB, 64);
    p = static_cast<unsigned char*>(HRealloc(p, 4096));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(p[i], 0xAB);
    HFree(p);
    HFree(nullptr);
}

TEST(Memory, ReallocToZeroFreesAndReturnsNull)
{
    void* p = HMalloc(32);
    EXPECT_EQ(HRealloc(p, 0), nullptr);
}

using MemoryDeathTest = ::testing::Test;

TEST_F(MemoryDeathTest, ExhaustionIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const size_t huge = SIZE_MAX / 2;
    EXPECT_EXIT(HMalloc(huge), ::testing::ExitedWithCode(1), "HMalloc\\(\\) FATAL: out of memory\\.");
    EXPECT_EXIT(HCalloc(huge), ::testing::ExitedWithCode(1), "HMalloc\\(\\) FATAL: out of memory\\.");
    EXPECT_EXIT(
        {
            void* p = HMalloc(8);
            HRealloc(p, huge);
        },
        ::testing::ExitedWithCode(1), "HRealloc\\(\\) FATAL: out of memory\\.");
}

}  // namespace

}  // namespace memory_test
