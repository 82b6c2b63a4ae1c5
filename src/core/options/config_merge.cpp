/*
 * Loads the configuration files through the installed ConfigSource and merges them into the option
 * slots. The command line must be parsed first, because it decides Safe and marks the slots that
 * files may not change.
 */
#include "core/options/config_merge.h"

#include <cstdio>
#include <cstring>

#include "core/options/config_source.h"
#include "core/options/option_globals.h"

void LoadConfiguration(OptionSet& options, qio_DirHandle* configDir)
{
    const ConfigSource& src = ConfigSource_current();
    g_configFilesRead = !options[OptSlot::Safe].value;
    if (!options[OptSlot::Safe].value) {
        // The prefixes must match the key names in the option catalogue's rows.
        src.loadIndex(configDir, "vrn.cfg", "config.");
        src.loadIndex(configDir, "cheats.cfg", "cheat.");
        src.loadIndex(configDir, "brimhold.cfg", "qz.");
        ReadConfigurationKeys(options);
        std::memset(g_startDeviceOptions, 0, sizeof g_startDeviceOptions);
        std::memset(g_startUpgradeOptions, 0, sizeof g_startUpgradeOptions);
    }
    for (int i = 1; i <= 6; ++i) {
        char key[64];
        std::snprintf(key, sizeof key, "config.keys.%d.name", i);
        src.remove(key);
    }
}
