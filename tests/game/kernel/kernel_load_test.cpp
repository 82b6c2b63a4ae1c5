// Loading the kernel's content through faked loaders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/resources/resource_index.h"
#include "core/runtime/memory.h"
#include "core/text/string_table.h"
#include "fakes/log_capture.h"
#include "game/kernel/kernel_content.h"

namespace kernel_load_test {

namespace {

std::string g_failKey;
std::vector<std::string> g_loaded;
int g_live = 0;

template <typename T>
T* FakeLoad(const char* key)
{
    g_loaded.push_back(key);
    if (g_failKey == key)
        return nullptr;
    ++g_live;
    return static_cast<T*>(HCalloc(16));
}

template <typename T>
bool FakeFree(T* p)
{
    --g_live;
    HFree(p);
    return true;
}

StringTable* FakeStrings(const char* key)
{
    g_loaded.push_back(key);
    if (g_failKey == key)
        return nullptr;
    return StringTable_new(900, 0);
}

void FakeFreeSounds(SoundBank* bank) { FakeFree(bank); }

class KernelLoad : public testing::Test {
protected:
    void SetUp() override
    {
        g_failKey.clear();
        g_loaded.clear();
        g_live = 0;
        // A kernel an earlier test loaded goes with its own loaders first.
        FreeKernel();
        KernelLoaders_install(KernelLoaders{FakeLoad<Font>, FakeFree<Font>, FakeLoad<Drawable>, FakeFree<Drawable>,
                                            FakeStrings, FakeLoad<SoundBank>, FakeFreeSounds});
    }
    void TearDown() override
    {
        FreeKernel();
        EXPECT_EQ(g_live, 0);  // everything loaded was freed
        KernelLoaders_install(DefaultKernelLoaders());
    }
};

TEST_F(KernelLoad, LoadsEveryItemInOrder)
{
    ASSERT_EQ(InitKernel(), 1);
    EXPECT_EQ(InitKernelMissingKey(), nullptr);
    const std::vector<std::string> order = {
        "font.kelvast", "font.tiny",       "font.tiny.bold",   "font.tiny.condensed", "font.player",
        "font.playmenu", "graphics.border", "graphics.cust.bevel", "graphics.activity", "graphics.status",
        "text.kelvast", "font.micro",      "font.label",       "font.square",         "font.slab",
        "sounds.menu"};
    EXPECT_EQ(g_loaded, order);
    EXPECT_NE(GameStrings, nullptr);
    EXPECT_NE(MenuSounds, nullptr);
    EXPECT_EQ(DisplayList.capacity, DISPLAY_LIST_SIZE);
    // Loaded once: a second call does nothing.
    g_loaded.clear();
    EXPECT_EQ(InitKernel(), 1);
    EXPECT_TRUE(g_loaded.empty());
}

TEST_F(KernelLoad, MissingItemFailsNamingItsKey)
{
    for (const char* key : {"font.tiny.bold", "graphics.activity", "text.kelvast", "sounds.menu"}) {
        g_failKey = key;
        g_loaded.clear();
        LogCapture log;
        EXPECT_EQ(InitKernel(), 0) << key;
        ASSERT_NE(InitKernelMissingKey(), nullptr);
        EXPECT_STREQ(InitKernelMissingKey(), key);
        EXPECT_TRUE(log.contains(std::string("InitKernel(): could not load the content item '") + key + "'"));
        EXPECT_EQ(g_loaded.back(), key);  // later items stay unloaded
        FreeKernel();
        EXPECT_EQ(g_live, 0);
    }
}

}  // namespace

}  // namespace kernel_load_test
