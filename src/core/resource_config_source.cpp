#include "core/resource_config_source.h"

#include "core/config_source.h"
#include "core/resource_index.h"
#include "core/resource_types.h"

namespace {

const ConfigSource kResourceConfigSource = {
    Res_loadIndex, Res_remove, Res_isInt, Res_getInt, Res_isBool, Res_getBool, Res_isString, Res_getString,
};

}  // namespace

void InstallResourceConfigSource(void) { ConfigSource_install(&kResourceConfigSource); }
