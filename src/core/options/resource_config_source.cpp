/*
 * Fills a ConfigSource with the resource index functions and installs it, so that configuration
 * queries can be answered from that index.
 */
#include "core/options/resource_config_source.h"

#include "core/options/config_source.h"
#include "core/resources/resource_index.h"
#include "core/resources/resource_types.h"

namespace {

// Filled by position, so the order must match the members of ConfigSource. It has static storage,
// so the installed pointer stays valid.
const ConfigSource kResourceConfigSource = {
    Res_loadIndex, Res_remove, Res_isInt, Res_getInt, Res_isBool, Res_getBool, Res_isString, Res_getString,
};

}  // namespace

void InstallResourceConfigSource(void) { ConfigSource_install(&kResourceConfigSource); }
