// A configuration source built from maps, for tests: property "files" by name,
// each a map of keys (without prefix) to typed values. Loading a file copies
// its keys into the index under the prefix; every load and removal is logged.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/options/config_source.h"

namespace fakes {

using ConfigValue = std::variant<int, bool, std::string>;
using ConfigFile = std::map<std::string, ConfigValue>;

class MapConfigSource {
public:
    // Installs itself as the configuration source while alive.
    explicit MapConfigSource(std::map<std::string, ConfigFile> files = {});
    ~MapConfigSource();
    MapConfigSource(const MapConfigSource&) = delete;
    MapConfigSource& operator=(const MapConfigSource&) = delete;

    std::map<std::string, ConfigValue> index;  // the keys loaded so far
    std::vector<std::string> loaded;           // "file:prefix" in load order
    std::vector<std::string> removed;          // keys asked to be removed
    std::map<std::string, ConfigFile> files;
};

}  // namespace fakes
