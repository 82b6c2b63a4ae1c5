/*
 * Answers configuration reads from maps held by one live object, which the plain callback
 * functions reach through a file-wide pointer. Loading copies a file's entries into the index, and
 * the typed getters then look only there. The pointer is set before the source is installed and
 * cleared after it is taken out.
 */
#include "fakes/map_config_source.h"

namespace fakes {

static MapConfigSource* g_current;

static void Load(qio_DirHandle*, const char* file, const char* prefix)
{
    // Logged before the lookup, so a file missing from the map still leaves an entry.
    g_current->loaded.push_back(std::string(file) + ":" + (prefix ? prefix : ""));
    auto it = g_current->files.find(file);
    if (it == g_current->files.end())
        return;
    // Key "x" under prefix "p." lands as "p.x", replacing an earlier value.
    for (const auto& [key, value] : it->second)
        g_current->index[std::string(prefix ? prefix : "") + key] = value;
}

static bool Remove(const char* key)
{
    g_current->removed.push_back(key);
    return g_current->index.erase(key) != 0;
}

template <typename T>
static const T* Find(const char* key)
{
    auto it = g_current->index.find(key);
    // A value of another type gives null just as a missing key does.
    return it == g_current->index.end() ? nullptr : std::get_if<T>(&it->second);
}

static bool IsInt(const char* key) { return Find<int>(key) != nullptr; }
static int GetInt(const char* key) { return Find<int>(key) ? *Find<int>(key) : 0; }
static bool IsBool(const char* key) { return Find<bool>(key) != nullptr; }
static bool GetBool(const char* key) { return Find<bool>(key) && *Find<bool>(key); }
static bool IsString(const char* key) { return Find<std::string>(key) != nullptr; }
static const char* GetString(const char* key)
{
    const std::string* s = Find<std::string>(key);
    return s ? s->c_str() : "";
}

static const ConfigSource kMapSource = {Load, Remove, IsInt, GetInt, IsBool, GetBool, IsString, GetString};

MapConfigSource::MapConfigSource(std::map<std::string, ConfigFile> f) : files(std::move(f))
{
    g_current = this;
    ConfigSource_install(&kMapSource);
}

MapConfigSource::~MapConfigSource()
{
    ConfigSource_install(nullptr);
    g_current = nullptr;
}

}  // namespace fakes
