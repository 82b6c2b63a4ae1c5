// Merging the configuration files with the command line.
#pragma once

#include "core/options/option_catalogue.h"

struct qio_DirHandle;

// Unless --safe was given: loads "vrn.cfg" as "config.", "cheats.cfg" as
// "cheat." and "brimhold.cfg" as "qz." from the configuration directory,
// reads every key into its slot (command-line values win) and clears the
// start-up device and upgrade choices. Then, with or without --safe, removes
// the six "config.keys.%d.name" keys.
void LoadConfiguration(OptionSet& options, qio_DirHandle* configDir);
