// Where start-up reads configuration values from: the resource index once it
// exists. The operations mirror the index's own (Res_loadIndex, Res_remove,
// Res_isInt/Res_getInt, Res_isBool/Res_getBool, Res_isString/Res_getString),
// so the resource code installs them as they are. Until something is
// installed, the source reads nothing: every key is missing.
#pragma once

struct qio_DirHandle;

struct ConfigSource {
    // Loads a property file of `dir` into the index, every key prefixed with
    // `prefix` (or none when null). A missing file adds nothing.
    void (*loadIndex)(qio_DirHandle* dir, const char* fileName, const char* prefix);
    // Removes a key; true when it was there.
    bool (*remove)(const char* key);
    bool (*isInt)(const char* key);
    int (*getInt)(const char* key);
    bool (*isBool)(const char* key);
    bool (*getBool)(const char* key);
    bool (*isString)(const char* key);
    const char* (*getString)(const char* key);
};

// Installs a source; null puts back the one that reads nothing.
void ConfigSource_install(const ConfigSource* source);
const ConfigSource& ConfigSource_current(void);
