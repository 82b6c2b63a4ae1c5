/*
 * Covers the resource index, which maps keys to typed values given as TYPE:data strings. Plain
 * types such as INT32 hold their value directly, while heap types load on the first Res_get and
 * are counted by reference until released. Type registrations live in the same index under keys
 * starting with "sys.", so several tests check that ordinary definitions and puts cannot touch
 * them. The index is global, so the fixture tears it down and sets it up again around each test.
 */
#include "core/resources/resource_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/runtime/memory.h"
#include "core/resources/resource_types.h"
#include "fakes/log_capture.h"

namespace resource_index_test {

namespace {

// A heap type whose objects count their loads and frees.
int g_loads;
int g_frees;

// Stands in for a real loader. The data "fail" returns without setting a pointer or counting,
// which the index sees as a failed load.
void LoadCounted(const char* data, ResourceData* value)
{
    if (std::strcmp(data, "fail") == 0)
        return;
    ++g_loads;
    auto* obj = static_cast<char*>(HMalloc(std::strlen(data) + 1));
    std::strcpy(obj, data);
    value->ptr = obj;
}

// Also called directly by a test to free an object it has detached, and that call counts too.
bool FreeCounted(void* value)
{
    ++g_frees;
    HFree(value);
    return true;
}

class ResourceIndexTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears whatever an earlier test program step left in the global index, so that the
        // registrations below start from nothing.
        Res_uninit();
        Res_initTypes();
        Res_registerType("TESTHEAP", LoadCounted, FreeCounted, nullptr);
        g_loads = g_frees = 0;
    }
    void TearDown() override { Res_uninit(); }
};

TEST_F(ResourceIndexTest, TypedValuesFromDefinitions)
{
    Res_define("a", "INT32:42");
    EXPECT_TRUE(Res_isInt("a"));
    EXPECT_EQ(Res_getInt("a"), 42);
    // Asking for the wrong type gives an empty value, not a conversion: "" for a string and,
    // further down, 0 for an integer.
    EXPECT_STREQ(Res_getString("a"), "");
    // Leading blanks are skipped and the number ends at the first character that is not a digit.
    Res_define("neg", "INT32: -7junk");
    EXPECT_EQ(Res_getInt("neg"), -7);
    Res_define("s", "STRING:hello world");
    EXPECT_STREQ(Res_getString("s"), "hello world");
    EXPECT_EQ(Res_getInt("s"), 0);
    Res_define("b1", "BOOLEAN:TRUE");
    // Text other than a true value still defines a BOOLEAN, only with the value false.
    Res_define("b2", "BOOLEAN:yes");
    EXPECT_TRUE(Res_getBool("b1"));
    EXPECT_FALSE(Res_getBool("b2"));
    EXPECT_TRUE(Res_isBool("b2"));
    EXPECT_FALSE(Res_getBool("missing"));
    EXPECT_STREQ(Res_typeName("s"), "STRING");
}

TEST_F(ResourceIndexTest, ColourParsingTable)
{
    struct Case { const char* text; uint32_t packed; int tooSmall; int tooLarge; bool junk; bool invalid; };
    // Packed values are red, green, blue, alpha from the top byte down, and alpha is FF where none
    // is given. Numbers follow C notation, so 010 is 8. The five-bit form repeats its top bits: 16
    // becomes 16 * 8 + 16 / 4 = 132, or 0x84. Out of range values are clipped, so 300 gives FF, -1
    // gives 0 and a five-bit 40 counts as 31. A missing closing bracket is reported as junk but
    // keeps the colour; a missing component makes the whole string invalid.
    const Case cases[] = {
        {"rgb(0x10, 0x20, 0x30)", 0x102030FF, 0, 0, false, false},
        {"rgba(1, 2, 3, 4)", 0x01020304, 0, 0, false, false},
        {"  rgb ( 010 , 2,3 ) ", 0x080203FF, 0, 0, false, false},
        {"rgb15(31, 0, 16)", 0xFF0084FF, 0, 0, false, false},
        {"rgb(300, -1, 5)", 0xFF0005FF, 1, 1, false, false},
        {"rgba(0, 0, 0, 999)", 0x000000FF, 0, 1, false, false},
        {"rgb15(40, 0, 0)", 0xFF0000FF, 0, 1, false, false},
        {"rgb(1, 2, 3) trailing", 0x010203FF, 0, 0, true, false},
        {"rgb(1, 2, 3", 0x010203FF, 0, 0, true, false},
        {"blue", 0, 0, 0, false, true},
        {"rgb(1, 2)", 0, 0, 0, false, true},
        {"", 0, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(Res_parseColor(c.text), c.packed) << c.text;
        EXPECT_EQ(log.count("Color component value too small; value clipped."), static_cast<size_t>(c.tooSmall))
            << c.text;
        EXPECT_EQ(log.count("Color component value too large; value clipped."), static_cast<size_t>(c.tooLarge))
            << c.text;
        EXPECT_EQ(log.contains("Junk after color resource string."), c.junk) << c.text;
        EXPECT_EQ(log.contains("Invalid color description string for resource."), c.invalid) << c.text;
    }
}

TEST_F(ResourceIndexTest, ColourPrintingParsesBack)
{
    char buf[64];
    // An alpha of FF is printed in the short rgb form and any other in the rgba form, so the
    // values here take both paths.
    for (uint32_t packed : {0x102030FFu, 0x01020304u, 0u, 0xFFFFFFFFu}) {
        Res_printColor(packed, buf, sizeof buf);
        EXPECT_EQ(Res_parseColor(buf), packed) << buf;
    }
    Res_printColor(0x102030FF, buf, sizeof buf);
    EXPECT_STREQ(buf, "rgb(0x10, 0x20, 0x30)");
    Res_printColor(0x01020304, buf, sizeof buf);
    EXPECT_STREQ(buf, "rgba(0x01, 0x02, 0x03, 0x04)");
    Res_define("c", "COLOR:rgb(0x10, 0x20, 0x30)");
    Color c = Res_getColor("c");
    EXPECT_EQ(c, (Color{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_EQ(Res_getColor("nothing"), (Color{0, 0, 0, 0}));
}

TEST_F(ResourceIndexTest, DefinitionsWithoutOrWithUnknownType)
{
    LogCapture log;
    Res_define("plain", "no colon here");
    EXPECT_TRUE(log.contains("Could not find type information for resource 'plain'"));
    EXPECT_STREQ(Res_typeName("plain"), "UNKNOWNRES");
    EXPECT_STREQ(static_cast<const char*>(Res_peek("plain")), "no colon here");
    Res_define("odd", "FOO:bar");
    // The message names the type with its "sys." prefix, and the value keeps the whole string,
    // including the part before the colon.
    EXPECT_TRUE(log.contains("Illegal type 'sys.FOO' for resource 'odd'; treating as UNKNOWNRES"));
    EXPECT_STREQ(static_cast<const char*>(Res_peek("odd")), "FOO:bar");
    // A type name longer than 27 characters is cut before the lookup.
    Res_define("long", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123:x");
    // The 26 letters and the first digit make up the 27 characters that are kept.
    EXPECT_TRUE(log.contains("Illegal type 'sys.ABCDEFGHIJKLMNOPQRSTUVWXYZ0'"));
    Res_registerType("NOLOAD", nullptr, nullptr, nullptr);
    // A type without a load function cannot hold a value, so the definition returns 0 and leaves
    // no entry behind.
    EXPECT_EQ(Res_define("k", "NOLOAD:x"), 0);
    EXPECT_TRUE(log.contains("Warning: Unable to load 'k'; no handler for type sys.NOLOAD defined."));
    EXPECT_FALSE(Res_hasKey("k"));
}

TEST_F(ResourceIndexTest, DefinitionsCannotReplaceTypeRegistrations)
{
    LogCapture log;
    EXPECT_EQ(Res_define("sys.STRING", "INT32:5"), 0);
    EXPECT_TRUE(log.contains("Warning: 'sys.STRING' names a resource type; definition ignored"));
    // Removal is refused as well, otherwise later STRING definitions would lose their handler.
    EXPECT_FALSE(Res_remove("sys.STRING"));
    Res_define("s", "STRING:still works");
    EXPECT_STREQ(Res_getString("s"), "still works");
}

TEST_F(ResourceIndexTest, RegisteringATypeTwiceKeepsTheFirst)
{
    EXPECT_FALSE(Res_registerType("TESTHEAP", nullptr, nullptr, nullptr));
    // The second registration passed null handlers, so a load that succeeds shows that the first
    // ones are still in place.
    Res_define("x", "TESTHEAP:data");
    EXPECT_NE(Res_get("x"), nullptr);
    EXPECT_EQ(g_loads, 1);
    EXPECT_TRUE(Res_release("x"));
}

TEST_F(ResourceIndexTest, HeapEntriesLoadOnceAndCountReferences)
{
    Res_define("gfx", "TESTHEAP:image");
    EXPECT_FALSE(Res_isLoaded("gfx"));
    void* first = Res_get("gfx");
    ASSERT_NE(first, nullptr);
    // The second get returns the same object and raises the count to 2, which is why the detach
    // below is refused.
    EXPECT_EQ(Res_get("gfx"), first);
    EXPECT_EQ(g_loads, 1);
    LogCapture log;
    EXPECT_EQ(Res_detach("gfx"), nullptr);
    EXPECT_TRUE(log.contains("Warning: trying to detach a resource referenced 2 times"));
    // Returns false while a reference remains; the next release drops the last one, frees the
    // object and returns true.
    EXPECT_FALSE(Res_release("gfx"));
    EXPECT_TRUE(Res_release("gfx"));
    EXPECT_EQ(g_frees, 1);
    EXPECT_FALSE(Res_isLoaded("gfx"));
    // The entry itself survives the free, so this release finds it with no references and no
    // object and logs both warnings.
    EXPECT_FALSE(Res_release("gfx"));
    EXPECT_TRUE(log.contains("Warning: freeing an unreferenced resource."));
    EXPECT_TRUE(log.contains("Warning: trying to free not loaded resource."));

    void* mine = Res_get("gfx");
    // Detaching at a count of 1 hands the object to the caller without freeing it, and the entry
    // goes back to not loaded.
    EXPECT_EQ(Res_detach("gfx"), mine);
    EXPECT_FALSE(Res_isLoaded("gfx"));
    void* fresh = Res_get("gfx");
    // One load for the first object, one for the detached one and one for the fresh copy.
    EXPECT_EQ(g_loads, 3);
    // The detached object now belongs to the test, and freeing it must leave the newly loaded one
    // alone.
    FreeCounted(mine);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Res_release("gfx"));
}

TEST_F(ResourceIndexTest, FailedLoadsAndBadKeys)
{
    Res_define("broken", "TESTHEAP:fail");
    LogCapture log;
    EXPECT_EQ(Res_get("broken"), nullptr);
    EXPECT_EQ(Res_get(nullptr), nullptr);
    EXPECT_TRUE(log.contains("Trying to get null resource"));
    EXPECT_EQ(Res_get("nope"), nullptr);
    EXPECT_TRUE(log.contains("Trying to get undefined resource 'nope'"));
    EXPECT_EQ(Res_typeName(nullptr), nullptr);
    EXPECT_TRUE(log.contains("Trying to get type of null resource"));
    EXPECT_EQ(Res_typeName("nope"), nullptr);
    EXPECT_TRUE(log.contains("Trying to get type of undefined resource 'nope'"));
    EXPECT_EQ(Res_detach("nope"), nullptr);
    EXPECT_TRUE(log.contains("Warning: trying to detach from an unrecognised resource."));
    Res_define("n", "INT32:5");
    EXPECT_EQ(Res_detach("n"), nullptr);
    EXPECT_TRUE(log.contains("Warning: trying to detach from a non-heap resource."));
    EXPECT_FALSE(Res_release("n"));
    EXPECT_TRUE(log.contains("Warning: trying to free a non-heap resource."));
    EXPECT_FALSE(Res_release("nope"));
    EXPECT_TRUE(log.contains("Warning: trying to free an unrecognised resource."));
    // A value of 0 gives null from Res_get.
    Res_define("zero", "INT32:0");
    // A null result is therefore not proof of a missing key for non-heap types.
    EXPECT_EQ(Res_get("zero"), nullptr);
}

TEST_F(ResourceIndexTest, RedefinitionReplacesAndFreesALiveValue)
{
    Res_define("k", "TESTHEAP:one");
    ASSERT_NE(Res_get("k"), nullptr);
    LogCapture log;
    // The old object still has a reference, so the index warns and frees it; pointers obtained
    // before this call are dangling afterwards.
    Res_define("k", "INT32:3");
    EXPECT_TRUE(log.contains("WARNING: Replacing 'k' while it is live"));
    EXPECT_EQ(g_frees, 1);
    EXPECT_EQ(Res_getInt("k"), 3);
    EXPECT_TRUE(Res_remove("k"));
    EXPECT_FALSE(Res_remove("k"));
}

TEST_F(ResourceIndexTest, TypedPuts)
{
    LogCapture log;
    Res_putString("s", "short");  // defined first as "undefined" (9 bytes)
    EXPECT_FALSE(log.contains("Reallocating"));
    EXPECT_STREQ(Res_getString("s"), "short");
    // This text does not fit in the space of the nine-character default, so the buffer has to
    // grow.
    Res_putString("s", "a much longer text");
    EXPECT_TRUE(log.contains("Reallocating string space for 's'"));
    EXPECT_STREQ(Res_getString("s"), "a much longer text");
    // A put of another type redefines the key, so the string becomes an integer.
    Res_putInt("s", 9);
    EXPECT_EQ(Res_getInt("s"), 9);
    Res_putBool("b", true);
    EXPECT_TRUE(Res_getBool("b"));
    Res_putBool("b", false);
    EXPECT_FALSE(Res_getBool("b"));
    Res_putColor("c", Color{1, 2, 3, 4});
    EXPECT_EQ(Res_getColor("c"), (Color{1, 2, 3, 4}));
    Res_putInt("n", -12);
    EXPECT_EQ(Res_getInt("n"), -12);
}

TEST_F(ResourceIndexTest, TypedPutsLeaveTypeRegistrationsAlone)
{
    // A put cannot define a "sys." key, so it stores nothing, neither into
    // the registration nor through a missing entry.
    Res_putString("sys.STRING", "a text longer than the type name");
    Res_putInt("sys.INT32", 5);
    Res_putBool("sys.BOOLEAN", true);
    Res_putColor("sys.COLOR", Color{1, 2, 3, 4});
    Res_putInt("sys.nothing", 1);
    Res_putString("sys.nothing", "x");
    EXPECT_FALSE(Res_hasKey("sys.nothing"));
    // A null key is ignored by the put and gives 0 from the define.
    Res_putInt(nullptr, 1);
    EXPECT_EQ(Res_define(nullptr, "INT32:1"), 0);
    // Fresh definitions of all four types show that their handlers still work after the puts
    // above.
    Res_define("s", "STRING:text");
    Res_define("i", "INT32:1");
    Res_define("b", "BOOLEAN:true");
    Res_define("c", "COLOR:rgb(1, 2, 3)");
    EXPECT_STREQ(Res_getString("s"), "text");
    EXPECT_EQ(Res_getInt("i"), 1);
    EXPECT_TRUE(Res_getBool("b"));
    EXPECT_EQ(Res_getColor("c"), (Color{1, 2, 3, 255}));
}

TEST_F(ResourceIndexTest, SortedKeysByPrefix)
{
    Res_define("keys.b", "INT32:1");
    Res_define("keys.a", "INT32:1");
    Res_define("keys.B", "INT32:1");
    Res_define("other", "INT32:1");
    ResKeyList list = Res_sortedKeys("keys.");
    ASSERT_EQ(list.count, 3u);
    // Order is by byte value, so the capital comes first; "other" does not match the prefix.
    EXPECT_STREQ(list.keys[0], "keys.B");
    EXPECT_STREQ(list.keys[1], "keys.a");
    EXPECT_STREQ(list.keys[2], "keys.b");
    Res_freeKeyList(&list);
}

// Each installer appends its letter, and a plus sign if the string table type is already
// registered at that moment.
std::string g_installOrder;
bool InstallGraphicsTypes()
{
    // String tables come after graphics, so they are not there yet.
    g_installOrder += Res_hasKey("sys.STRTAB") ? "G+" : "G";
    return true;
}
bool InstallAudioTypes()
{
    g_installOrder += Res_hasKey("sys.STRTAB") ? "A+" : "A";
    return true;
}
bool InstallVideoType() { return g_installOrder += "V", true; }
bool InstallShipType() { return g_installOrder += "S", true; }

TEST_F(ResourceIndexTest, HigherSubsystemsRegisterTheirTypesInTheirPlace)
{
    // SetUp has already registered the types, and a repeated Res_initTypes does nothing, so the
    // index must be emptied for the installers to run.
    Res_uninit();
    g_installOrder.clear();
    Res_setTypeInstallers({InstallGraphicsTypes, InstallAudioTypes, InstallVideoType, InstallShipType});
    Res_initTypes();
    // The installers are global too and would otherwise run again in the SetUp of later tests.
    Res_setTypeInstallers({});
    // Graphics runs before STRTAB exists and audio after it, followed by video and ship.
    EXPECT_EQ(g_installOrder, "GA+VS");
    // A second use of the index registers nothing again.
    Res_initTypes();
    EXPECT_EQ(g_installOrder, "GA+VS");
}

}  // namespace

}  // namespace resource_index_test
