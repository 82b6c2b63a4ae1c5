// The resource index: the one table of named, typed values of the process.
// Value types (strings, integers, booleans, colours) are converted when they
// are defined; heap types are loaded on first use through their handlers and
// reference-counted.
#pragma once

#include <cstdint>

struct qio_DirHandle;
struct qio_Stream;

// The value word of an entry.
union ResourceData {
    uintptr_t num;     // INT32, BOOLEAN, COLOR
    void* ptr;         // a loaded heap object; the handlers of a "sys." entry
    const char* str;   // STRING, UNKNOWNRES
};

using ResourceLoadFun = void (*)(const char* data, ResourceData* value);
using ResourceFreeFun = bool (*)(void* value);
using ResourceStringFun = void (*)(ResourceData* value, char* buf, unsigned size);

struct ResourceHandlers {
    const char* resType;          // the caller's constant string
    ResourceLoadFun loadFun;
    ResourceFreeFun freeFun;      // null: a value type
    ResourceStringFun toString;   // null: never saved
};

struct ResourceDesc {
    char* data;                   // owned definition text after "TYPE:"
    ResourceHandlers* vtable;     // null for a "sys." registration
    ResourceData resdata;
    uint32_t refcount;
};

struct ResourceIndex;

extern ResourceIndex* g_resourceIndex;
// The path of the resource file being loaded, null otherwise.
extern const char* g_currentResourcePath;

// The registrations of the types that higher subsystems define, which
// Res_initTypes makes in its fixed place among the built-in types. The
// program's entry fills them before the index is first used; an empty slot
// is skipped.
struct ResourceTypeInstallers {
    bool (*graphics)(void);  // "GFXRES", "FONTRES"
    bool (*audio)(void);     // "SNDRES", "MUSICRES"
    bool (*video)(void);     // "3DOVID"
    bool (*ship)(void);      // "SHIP"
};
void Res_setTypeInstallers(const ResourceTypeInstallers& installers);

ResourceIndex* Res_initTypes(void);
ResourceIndex* Res_init(void);
ResourceIndex* Res_currentIndex(void);
void Res_setCurrentIndex(ResourceIndex* index);
void Res_uninit(void);

bool Res_registerType(const char* resType, ResourceLoadFun loadFun, ResourceFreeFun freeFun,
                      ResourceStringFun toString);

// The property handler of index files: defines key from "TYPE:data".
int Res_define(const char* key, const char* text);
void Res_loadIndex(qio_DirHandle* dir, const char* fileName, const char* prefix);
void Res_saveIndex(qio_DirHandle* dir, const char* fileName, const char* prefix, bool strip);
// Saves the index's keys of the prefix over those the file already holds
// (the file's other keys stay), leaving the index as it was: for a program
// that did not read the file.
void Res_saveIndexOverFile(qio_DirHandle* dir, const char* fileName, const char* prefix, bool strip);
bool Res_remove(const char* key);
ResourceDesc* Res_lookup(ResourceIndex* index, const char* key);
bool Res_hasKey(const char* key);

void* Res_get(const char* key);
void* Res_peek(const char* key);
bool Res_isLoaded(const char* key);
const char* Res_typeName(const char* key);
bool Res_release(const char* key);
void* Res_detach(const char* key);
void Res_loadInstance(ResourceDesc* desc);

// Loaders take a resource file stream and its length and give the object.
using ResourceLoaderFun = void* (*)(qio_Stream* stream, uint32_t length);
void* Res_loadFile(const char* path, ResourceLoaderFun loader);
// A loader giving the length - 4 bytes after the 0xFFFFFFFF marker in a new
// block (HFree it).
void* Res_readBinary(qio_Stream* stream, uint32_t length);

// Keys of the index, for saving and listing: a sorted copy of every key that
// begins with prefix (all keys for null).
struct ResKeyList {
    char** keys;
    uint32_t count;
};
ResKeyList Res_sortedKeys(const char* prefix);
void Res_freeKeyList(ResKeyList* list);
