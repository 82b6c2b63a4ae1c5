/*
 * Keeps the map from key to descriptor and decides when the value behind each descriptor is made
 * and freed. Res_initTypes builds the map on first use and stores each type's handlers as an entry
 * under a "sys." key; Res_define splits "TYPE:data" text and finds the handlers there. A type
 * without a free function gets its value at definition, the others on the first Res_get, which
 * takes a reference that Res_release gives back. The functions reach the map through
 * g_resourceIndex, so Res_setCurrentIndex changes where later keys are looked up.
 */
#include "core/resources/resource_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/resources/resource_types.h"
#include "core/resources/string_table_resources.h"

struct ResourceIndex {
    std::unordered_map<std::string, ResourceDesc*> map;
};

ResourceIndex* g_resourceIndex;
const char* g_currentResourcePath;

namespace {

char* CopyString(const char* s)
{
    size_t n = std::strlen(s) + 1;
    auto* copy = static_cast<char*>(HMalloc(n));
    std::memcpy(copy, s, n);
    return copy;
}

// Building on demand means that whichever call comes first, even a plain lookup, finds the types
// registered.
ResourceIndex* Index() { return g_resourceIndex ? g_resourceIndex : Res_initTypes(); }

ResourceDesc* Find(const char* key)
{
    ResourceIndex* index = Index();
    auto it = index->map.find(key);
    return it == index->map.end() ? nullptr : it->second;
}

// Reads the value word as a pointer, so an INT32 of 0 or a false BOOLEAN also counts as having no
// value.
bool HasValue(const ResourceDesc* d) { return d->resdata.ptr != nullptr; }

ResourceHandlers* TypeHandlers(const char* typeName)
{
    // Holds "sys." (4), a type name of up to 27 characters and the terminator: 32 bytes.
    // Res_registerType cuts its key at the same size, so both sides agree on a long name.
    char sysKey[32];
    std::snprintf(sysKey, sizeof sysKey, "sys.%s", typeName);
    ResourceDesc* d = Find(sysKey);
    return d ? static_cast<ResourceHandlers*>(d->resdata.ptr) : nullptr;
}

}  // namespace

namespace {
ResourceTypeInstallers g_typeInstallers{};

void Install(bool (*installer)(void))
{
    if (installer)
        installer();
}
}  // namespace

// The installers run only while an index is being built, so a later call has no effect on an index
// that already exists.
void Res_setTypeInstallers(const ResourceTypeInstallers& installers) { g_typeInstallers = installers; }

ResourceIndex* Res_initTypes(void)
{
    if (g_resourceIndex)
        return g_resourceIndex;
    // Must be set before any registration: Res_registerType calls Index(), which would enter this
    // function again while the pointer is still null.
    g_resourceIndex = new ResourceIndex;
    Res_registerValueTypes();
    // Types loaded from files, in this order: graphics and fonts, string
    // tables, sounds and music, video, ship code.
    Install(g_typeInstallers.graphics);
    RegisterStringTableTypes();
    Install(g_typeInstallers.audio);
    Install(g_typeInstallers.video);
    Install(g_typeInstallers.ship);
    return g_resourceIndex;
}

ResourceIndex* Res_init(void) { return Index(); }
ResourceIndex* Res_currentIndex(void) { return Index(); }
// The previous index is neither freed nor changed; the caller has to keep its pointer. Setting
// null makes the next use build a fresh index.
void Res_setCurrentIndex(ResourceIndex* index) { g_resourceIndex = index; }

void Res_uninit(void)
{
    // Loaded values are not freed and no free function runs: the process
    // ends. The descriptors, their texts and the type tables go.
    if (!g_resourceIndex)
        return;
    for (auto& [key, desc] : g_resourceIndex->map) {
        (void)key;
        // A null vtable marks a type registration, whose value is the handler table allocated in
        // Res_registerType. The vtable of other entries is only compared with null here, so it
        // does not matter that its table may already be freed.
        if (!desc->vtable)
            HFree(desc->resdata.ptr);
        HFree(desc->data);
        HFree(desc);
    }
    delete g_resourceIndex;
    g_resourceIndex = nullptr;
}

// The first registration of a name wins; a second one returns false and changes nothing. The
// resType pointer is stored as it is, so the string must live as long as the index.
bool Res_registerType(const char* resType, ResourceLoadFun loadFun, ResourceFreeFun freeFun,
                      ResourceStringFun toString)
{
    ResourceIndex* index = Index();
    char sysKey[32];
    std::snprintf(sysKey, sizeof sysKey, "sys.%s", resType);
    if (index->map.count(sysKey))
        return false;
    auto* handlers = static_cast<ResourceHandlers*>(HMalloc(sizeof(ResourceHandlers)));
    *handlers = ResourceHandlers{resType, loadFun, freeFun, toString};
    auto* desc = static_cast<ResourceDesc*>(HMalloc(sizeof(ResourceDesc)));
    desc->data = CopyString(resType);
    // The null vtable is what Res_remove, the getters and the save code test to leave
    // registrations alone.
    desc->vtable = nullptr;
    desc->resdata.ptr = handlers;
    desc->refcount = 0;
    index->map.emplace(sysKey, desc);
    return true;
}

int Res_define(const char* key, const char* text)
{
    ResourceIndex* index = Index();
    if (!key || !text)
        return 0;
    // Type registrations are made by code, never by definitions from files.
    if (std::strncmp(key, "sys.", 4) == 0) {
        LogMessage(log_Warning, "Warning: '%s' names a resource type; definition ignored", key);
        return 0;
    }
    char typeName[28];
    const char* data;
    const char* colon = std::strchr(text, ':');
    if (colon) {
        // Longer type names are cut to 27 characters. For "INT32:5", n is 5, typeName becomes
        // "INT32" and data points at "5".
        size_t n = std::min<size_t>(static_cast<size_t>(colon - text), sizeof typeName - 1);
        std::memcpy(typeName, text, n);
        typeName[n] = '\0';
        data = colon + 1;
    } else {
        LogMessage(log_Warning, "Could not find type information for resource '%s'", key);
        std::strcpy(typeName, "UNKNOWNRES");
        data = text;
    }

    ResourceHandlers* handlers = TypeHandlers(typeName);
    if (!handlers) {
        LogMessage(log_Warning, "Illegal type 'sys.%s' for resource '%s'; treating as UNKNOWNRES", typeName, key);
        handlers = TypeHandlers("UNKNOWNRES");
        // The fallback keeps the whole text, unknown type included: "FOO:bar" becomes an
        // UNKNOWNRES entry with the data "FOO:bar".
        data = text;
        if (!handlers)
            return 0;
    }
    if (!handlers->loadFun) {
        LogMessage(log_Warning, "Warning: Unable to load '%s'; no handler for type sys.%s defined.", key,
                   handlers->resType);
        return 0;
    }

    auto* desc = static_cast<ResourceDesc*>(HMalloc(sizeof(ResourceDesc)));
    desc->data = CopyString(data);
    desc->vtable = handlers;
    desc->resdata.ptr = nullptr;
    desc->refcount = 0;
    // Value types are converted now; for heap types the null pointer stays until Res_get loads
    // them. The loader gets the entry's own copy, because a string value points straight into it.
    if (!handlers->freeFun)
        handlers->loadFun(desc->data, &desc->resdata);

    // emplace does not overwrite, so an old entry has to go first. By now the new text has been
    // copied, so text may point into the entry being replaced.
    if (index->map.count(key))
        Res_remove(key);
    index->map.emplace(key, desc);
    return 1;
}

bool Res_remove(const char* key)
{
    ResourceIndex* index = Index();
    auto it = index->map.find(key);
    if (it == index->map.end())
        return false;
    ResourceDesc* d = it->second;
    if (!d->vtable)
        return false;  // a type registration stays
    // A live value is freed too, after a warning, so pointers handed out earlier by Res_get become
    // invalid. Value types have no free function; their text goes with data below.
    if (HasValue(d)) {
        if (d->refcount != 0)
            LogMessage(log_Warning, "WARNING: Replacing '%s' while it is live", key);
        if (d->vtable->freeFun)
            d->vtable->freeFun(d->resdata.ptr);
    }
    HFree(d->data);
    HFree(d);
    index->map.erase(it);
    return true;
}

ResourceDesc* Res_lookup(ResourceIndex* index, const char* key)
{
    if (!index || !key)
        return nullptr;
    auto it = index->map.find(key);
    return it == index->map.end() ? nullptr : it->second;
}

bool Res_hasKey(const char* key) { return key && Find(key) != nullptr; }

// Runs the loader without looking at the present value or the reference count. Res_get therefore
// calls it only when no value is held.
void Res_loadInstance(ResourceDesc* desc)
{
    if (desc && desc->vtable && desc->vtable->loadFun)
        desc->vtable->loadFun(desc->data, &desc->resdata);
}

namespace {

// The checks shared by get, peek and isLoaded: a defined, typed entry.
ResourceDesc* FindForGet(const char* key)
{
    if (!key) {
        LogMessage(log_Warning, "Trying to get null resource");
        return nullptr;
    }
    ResourceDesc* d = Find(key);
    // Type registrations have no vtable and are reported as undefined, so their handler tables
    // cannot be fetched as resources.
    if (!d || !d->vtable) {
        LogMessage(log_Warning, "Trying to get undefined resource '%s'", key);
        return nullptr;
    }
    return d;
}

}  // namespace

void* Res_get(const char* key)
{
    ResourceDesc* d = FindForGet(key);
    if (!d)
        return nullptr;
    if (!HasValue(d)) {
        Res_loadInstance(d);
        // A failed load leaves the count alone and the entry defined, so the next Res_get tries
        // again.
        if (!HasValue(d))
            return nullptr;
    }
    ++d->refcount;
    return d->resdata.ptr;
}

// Neither loads nor counts: the result is null for a heap resource not yet loaded, and the pointer
// is not protected from a release by another holder.
void* Res_peek(const char* key)
{
    ResourceDesc* d = FindForGet(key);
    return d ? d->resdata.ptr : nullptr;
}

bool Res_isLoaded(const char* key)
{
    ResourceDesc* d = FindForGet(key);
    return d && HasValue(d);
}

const char* Res_typeName(const char* key)
{
    if (!key) {
        LogMessage(log_Warning, "Trying to get type of null resource");
        return nullptr;
    }
    ResourceDesc* d = Find(key);
    if (!d || !d->vtable) {
        LogMessage(log_Warning, "Trying to get type of undefined resource '%s'", key);
        return nullptr;
    }
    return d->vtable->resType;
}

// Returns true only if the free function ran and reported success. After two Res_get calls, the
// first release lowers the count from 2 to 1 and returns false; the second reaches 0 and frees the
// value.
bool Res_release(const char* key)
{
    ResourceDesc* d = key ? Find(key) : nullptr;
    if (!d || !d->vtable) {
        LogMessage(log_Debug, "Warning: trying to free an unrecognised resource.");
        return false;
    }
    if (d->refcount > 0)
        --d->refcount;
    else
        LogMessage(log_Debug, "Warning: freeing an unreferenced resource.");
    // A count that was already 0 also passes, so a value loaded by Res_loadInstance without a
    // reference can be freed here.
    if (d->refcount != 0)
        return false;
    if (!d->vtable->freeFun) {
        LogMessage(log_Debug, "Warning: trying to free a non-heap resource.");
        return false;
    }
    if (!HasValue(d)) {
        LogMessage(log_Debug, "Warning: trying to free not loaded resource.");
        return false;
    }
    bool ok = d->vtable->freeFun(d->resdata.ptr);
    // The entry stays defined; clearing the pointer makes the next Res_get load the value again.
    d->resdata.ptr = nullptr;
    return ok;
}

// Hands the value to the caller, who must free it from then on; the index forgets it and loads a
// new one at the next Res_get. A count of 0 or 1 is accepted, while 2 or more means that another
// holder still relies on the index to keep the value.
void* Res_detach(const char* key)
{
    ResourceDesc* d = key ? Find(key) : nullptr;
    if (!d || !d->vtable) {
        LogMessage(log_Debug, "Warning: trying to detach from an unrecognised resource.");
        return nullptr;
    }
    if (!d->vtable->freeFun) {
        LogMessage(log_Debug, "Warning: trying to detach from a non-heap resource.");
        return nullptr;
    }
    if (!HasValue(d)) {
        LogMessage(log_Debug, "Warning: trying to detach from a not loaded resource.");
        return nullptr;
    }
    if (d->refcount > 1) {
        LogMessage(log_Debug, "Warning: trying to detach a resource referenced %u times", d->refcount);
        return nullptr;
    }
    void* value = d->resdata.ptr;
    d->resdata.ptr = nullptr;
    d->refcount = 0;
    return value;
}

ResKeyList Res_sortedKeys(const char* prefix)
{
    ResourceIndex* index = Index();
    size_t plen = prefix ? std::strlen(prefix) : 0;
    ResKeyList list{nullptr, 0};
    std::vector<char*> keys;
    for (const auto& [key, desc] : index->map) {
        (void)desc;
        // A key shorter than the prefix does not match, since compare then sees the whole key
        // against a longer text.
        if (plen == 0 || key.compare(0, plen, prefix) == 0)
            keys.push_back(CopyString(key.c_str()));
    }
    // The map has no defined order; sorting by bytes makes saved files come out the same for the
    // same keys.
    std::sort(keys.begin(), keys.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    list.count = static_cast<uint32_t>(keys.size());
    // At least one slot is requested, so an empty result does not ask for a block of zero bytes.
    list.keys = static_cast<char**>(HMalloc(sizeof(char*) * (keys.empty() ? 1 : keys.size())));
    std::copy(keys.begin(), keys.end(), list.keys);
    return list;
}

void Res_freeKeyList(ResKeyList* list)
{
    for (uint32_t i = 0; i < list->count; ++i)
        HFree(list->keys[i]);
    HFree(list->keys);
    list->keys = nullptr;
    list->count = 0;
}
