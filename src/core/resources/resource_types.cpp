/*
 * Converts between definition text and the value word for the built-in types, and gives typed
 * access to entries by key. Res_registerValueTypes hands the load and text functions to the index,
 * which calls them when a key is defined or saved. The getters check the entry's type name first
 * and fall back to a neutral value; the setters first replace a missing or differently typed entry
 * with a default, then write the value word directly. Colours travel as one packed 32-bit number
 * in both directions.
 */
#include "core/resources/resource_types.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/resources/resource_index.h"

namespace {

// No copy is made: the value points at the descriptor's own text, so the two must be replaced
// together and are freed together.
void LoadStringValue(const char* data, ResourceData* value) { value->str = data; }

void LoadIntValue(const char* data, ResourceData* value)
{
    // Going through uint32_t keeps a negative number to 32 bits: -1 is stored as 0xFFFFFFFF, and
    // IntToText and Res_getInt turn it back into -1.
    value->num = static_cast<uint32_t>(std::atoi(data));
}

// Case is ignored, and any other text, "1" and "yes" included, is false.
void LoadBoolValue(const char* data, ResourceData* value) { value->num = strcasecmp(data, "true") == 0 ? 1 : 0; }

void LoadColorValue(const char* data, ResourceData* value) { value->num = Res_parseColor(data); }

void StringToText(ResourceData* value, char* buf, unsigned size) { std::snprintf(buf, size, "%s", value->str); }

void IntToText(ResourceData* value, char* buf, unsigned size)
{
    std::snprintf(buf, size, "%d", static_cast<int>(static_cast<uint32_t>(value->num)));
}

void BoolToText(ResourceData* value, char* buf, unsigned size)
{
    std::snprintf(buf, size, "%s", value->num ? "true" : "false");
}

void ColorToText(ResourceData* value, char* buf, unsigned size)
{
    Res_printColor(static_cast<uint32_t>(value->num), buf, size);
}

int ClipComponent(int c, int max)
{
    if (c < 0) {
        LogMessage(log_Warning, "Color component value too small; value clipped.");
        return 0;
    }
    if (c > max) {
        LogMessage(log_Warning, "Color component value too large; value clipped.");
        return max;
    }
    return c;
}

ResourceDesc* Lookup(const char* key) { return key ? Res_lookup(Res_currentIndex(), key) : nullptr; }

bool IsType(const char* key, const char* type)
{
    ResourceDesc* d = Lookup(key);
    return d && d->vtable && std::strcmp(d->vtable->resType, type) == 0;
}

// Makes sure key is an entry of the type, defining it from the default
// definition text when it is missing or of another type. Null when the key
// cannot be defined (a "sys." key holds a type registration).
ResourceDesc* EnsureType(const char* key, const char* type, const char* definition)
{
    if (!IsType(key, type))
        Res_define(key, definition);
    // Checked again because Res_define can refuse the key; the setters then do nothing.
    return IsType(key, type) ? Lookup(key) : nullptr;
}

}  // namespace

void Res_registerValueTypes(void)
{
    Res_registerType("UNKNOWNRES", LoadStringValue, nullptr, nullptr);
    Res_registerType("STRING", LoadStringValue, nullptr, StringToText);
    Res_registerType("INT32", LoadIntValue, nullptr, IntToText);
    Res_registerType("BOOLEAN", LoadBoolValue, nullptr, BoolToText);
    Res_registerType("COLOR", LoadColorValue, nullptr, ColorToText);
}

uint32_t Res_parseColor(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    int c[4] = {0, 0, 0, 255};
    // %n stores the position reached only if the whole pattern matched, closing bracket included,
    // and sscanf does not count it. It is reset before each attempt so that no earlier position is
    // left over.
    int used = -1;
    int max = 255;
    bool alphaGiven = false;
    // Spaces in the pattern match any amount of white space, even none, and %i accepts
    // hexadecimal, so the output of Res_printColor can be read here.
    if (std::sscanf(text, "rgb ( %i , %i , %i ) %n", &c[0], &c[1], &c[2], &used) == 3) {
    } else if ((used = -1, std::sscanf(text, "rgba ( %i , %i , %i , %i ) %n", &c[0], &c[1], &c[2], &c[3], &used)) ==
               4) {
        alphaGiven = true;
    } else if ((used = -1, std::sscanf(text, "rgb15 ( %i , %i , %i ) %n", &c[0], &c[1], &c[2], &used)) == 3) {
        max = 31;
    } else {
        LogMessage(log_Error, "Invalid color description string for resource.\n");
        return 0;
    }
    // Only a warning: a missing bracket or trailing text still yields the components read so far.
    if (used < 0 || text[used] != '\0')
        LogMessage(log_Warning, "Junk after color resource string.");
    for (int i = 0; i < 3; ++i) {
        c[i] = ClipComponent(c[i], max);
        // Widens 5 bits to 8 by repeating the top bits at the bottom, so that the ends of the
        // range meet: 31 becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0.
        if (max == 31)
            c[i] = (c[i] << 3) | (c[i] >> 2);
    }
    if (alphaGiven)
        c[3] = ClipComponent(c[3], 255);
    // "rgb(255, 128, 0)" gives 0xFF8000FF, the last byte being the default alpha of 255.
    return static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 |
           static_cast<uint32_t>(c[2]) << 8 | static_cast<uint32_t>(c[3]);
}

void Res_printColor(uint32_t packed, char* buf, unsigned size)
{
    Color c = Res_unpackColor(packed);
    // The short form can leave out an alpha of 255 because Res_parseColor assumes it.
    if (c.a == 255)
        std::snprintf(buf, size, "rgb(0x%02x, 0x%02x, 0x%02x)", c.r, c.g, c.b);
    else
        std::snprintf(buf, size, "rgba(0x%02x, 0x%02x, 0x%02x, 0x%02x)", c.r, c.g, c.b, c.a);
}

Color Res_unpackColor(uint32_t packed)
{
    return Color{static_cast<uint8_t>(packed >> 24), static_cast<uint8_t>(packed >> 16),
                 static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed)};
}

uint32_t Res_packColor(Color c)
{
    return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 | static_cast<uint32_t>(c.b) << 8 |
           c.a;
}

bool Res_isString(const char* key) { return IsType(key, "STRING"); }
bool Res_isInt(const char* key) { return IsType(key, "INT32"); }
bool Res_isBool(const char* key) { return IsType(key, "BOOLEAN"); }
bool Res_isColor(const char* key) { return IsType(key, "COLOR"); }

// The result points into the entry and is not the caller's to free. Redefining or removing the
// key, or a Res_putString on it, may change or free that text.
const char* Res_getString(const char* key)
{
    if (!Res_isString(key))
        return "";
    ResourceDesc* d = Lookup(key);
    return d->resdata.str ? d->resdata.str : "";
}

int Res_getInt(const char* key)
{
    if (!Res_isInt(key))
        return 0;
    return static_cast<int>(static_cast<uint32_t>(Lookup(key)->resdata.num));
}

bool Res_getBool(const char* key) { return Res_isBool(key) && Lookup(key)->resdata.num != 0; }

// A missing key and a stored fully transparent black give the same result; Res_isColor tells them
// apart.
Color Res_getColor(const char* key)
{
    if (!Res_isColor(key))
        return Color{0, 0, 0, 0};
    return Res_unpackColor(static_cast<uint32_t>(Lookup(key)->resdata.num));
}

void Res_putString(const char* key, const char* value)
{
    ResourceDesc* d = Lookup(key);
    if (!d || !d->resdata.str || !IsType(key, "STRING")) {
        Res_define(key, "STRING:undefined");
        d = IsType(key, "STRING") ? Lookup(key) : nullptr;
        if (!d)
            return;
    }
    size_t newLen = std::strlen(value);
    // Compares with the text now stored, not with the block's size. A new entry holds "undefined",
    // 9 characters, so a value of 9 is written in place and one of 10 gets a new block.
    if (newLen > std::strlen(d->data)) {
        LogMessage(log_Warning, "Reallocating string space for '%s'", key);
        auto* copy = static_cast<char*>(HMalloc(newLen + 1));
        std::memcpy(copy, value, newLen + 1);
        HFree(d->data);
        d->data = copy;
        // data and the string value name the same block, so both must move to the new one.
        d->resdata.str = copy;
    } else {
        // memmove rather than memcpy, since value may be the pointer that Res_getString returned
        // for this key, or a part of it.
        std::memmove(d->data, value, newLen + 1);
    }
}

void Res_putInt(const char* key, int value)
{
    // Only the value word changes; data keeps the text of the definition. Saving therefore goes
    // through IntToText, and running the loader again would bring the defined number back.
    if (ResourceDesc* d = EnsureType(key, "INT32", "INT32:0"))
        d->resdata.num = static_cast<uint32_t>(value);
}

void Res_putBool(const char* key, bool value)
{
    if (ResourceDesc* d = EnsureType(key, "BOOLEAN", "BOOLEAN:false"))
        d->resdata.num = value ? 1 : 0;
}

void Res_putColor(const char* key, Color value)
{
    if (ResourceDesc* d = EnsureType(key, "COLOR", "COLOR:rgb(0, 0, 0)"))
        d->resdata.num = Res_packColor(value);
}
