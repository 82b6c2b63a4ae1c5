// Parsing the command line into an option set with getopt_long.
#pragma once

#include "core/options/option_catalogue.h"

// Sets the option defaults and parses argv. Stops at the first bad option
// (messages in g_optionErrors, options.error set), at -h or -? (usage) and
// at -v (version). Returns false on a bad command line.
bool ParseCommandLine(OptionSet& options, int argc, char* argv[]);

// The short options; the leading '+' stops at the first non-option argument.
inline constexpr char kShortOptions[] = "+r:f:oc:b:spC:n:?hM:S:T:q:ug:l:i:vwxk";
