#include "core/options/command_line.h"

#include <getopt.h>

static bool Fail(OptionSet& options)
{
    options.error = true;
    return false;
}

// getopt_long answers '?' both for -? (a valid option) and for errors. A bad
// short option or a missing argument sets optopt; an unknown or ambiguous long
// option leaves it 0, like -? does, but always consumes a "--" element.
static bool TypedQuestionMark(char* argv[], int optindBefore)
{
    if (optopt != 0)
        return false;
    if (optind == optindBefore)
        return true;  // still inside a group of short options
    const char* element = argv[optind - 1];
    return !(element[0] == '-' && element[1] == '-');
}

// The C library keeps optopt in its own state, copies it out after every call
// and sets it only for a bad option, so after one bad command line a later -?
// would look bad too. An unknown long option sets it to 0: parse one, then
// start over.
static void ResetGetopt(void)
{
    static const option kNoOptions[] = {{nullptr, 0, nullptr, 0}};
    char program[] = "", unknown[] = "--x";
    char* argv[] = {program, unknown, nullptr};
    optind = 0;
    opterr = 0;
    getopt_long(2, argv, "", kNoOptions, nullptr);
    optind = 0;  // a full reset of getopt's state
}

bool ParseCommandLine(OptionSet& options, int argc, char* argv[])
{
    SetOptionDefaults(options);
    if (argc <= 0 || !argv) {
        AppendOptionError("Error: Bad command line.");
        return Fail(options);
    }

    const option* longOptions = LongOptionTable().data();
    ResetGetopt();
    for (;;) {
        int longIndex = -1;
        int before = optind == 0 ? 1 : optind;
        int c = getopt_long(argc, argv, kShortOptions, longOptions, &longIndex);
        if (c == -1)
            break;
        if (c == '?') {
            if (TypedQuestionMark(argv, before)) {
                options.runMode = RunMode::Usage;
                return true;
            }
            AppendOptionError("\nInvalid option or its argument");
            return Fail(options);
        }
        bool known;
        bool ok = RunOptionAction(options, c, optarg, &known);
        if (!known) {
            AppendOptionError("Error: Unknown option '%s'",
                              longIndex >= 0 ? longOptions[longIndex].name : "<unknown>");
            return Fail(options);
        }
        if (!ok)
            return Fail(options);
        if (options.runMode != RunMode::Run)
            return true;
    }
    if (optind < argc) {
        AppendOptionError("\nError: Extra arguments found on the command line.");
        return Fail(options);
    }
    return true;
}
