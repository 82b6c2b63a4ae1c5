// The command line and the configuration files, merged as start-up does it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/options/command_line.h"
#include "core/options/config_merge.h"
#include "core/options/netplay_settings.h"
#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "fakes/map_config_source.h"

namespace options_test {

namespace {

using fakes::ConfigFile;

// One command line with its configuration files and the outcome expected of it. parses is both the
// expected return value of ParseCommandLine and the opposite of options.error. check looks at the
// merged result and may be null, as it is in the rows that fail.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;  // after the program name
    std::map<std::string, ConfigFile> files;
    bool parses;
    const char* errors;  // the whole of g_optionErrors after parsing
    std::function<void(const OptionSet&)> check;
};

// gtest prints the case by its name instead of its bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// Runs what start-up runs for options: parse, merge unless parsing stopped,
// copy into the globals.
void RunCase(const OptionCase& c, OptionSet& options, fakes::MapConfigSource& source)
{
    // The parser takes writable char pointers, so the arguments are copied into strings that own
    // the bytes. All of them must be in place before the first pointer is taken: a growing vector
    // moves its strings, and the text of a short string moves with it.
    std::vector<std::string> storage;
    // Parsing starts after the first element, which stands for the program name; without it the
    // first real argument would be skipped.
    storage.push_back("vantorix");
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    // Ends the array as main's argv ends. The count passed to the parser comes from storage and
    // leaves this entry out.
    argv.push_back(nullptr);

    bool ok = ParseCommandLine(options, static_cast<int>(storage.size()), argv.data());
    EXPECT_EQ(ok, c.parses);
    EXPECT_EQ(options.error, !c.parses);
    // The whole text is compared, so a row that parses also proves that nothing was left from the
    // row before: the buffer is global and the rows run in one process.
    EXPECT_STREQ(g_optionErrors, c.errors);
    // A version or usage request parses well but stops here, so those rows neither read files nor
    // touch the globals. LoadConfiguration gets no source argument, yet the callers expect their
    // fake to have been read, so the fake has to be alive during this call.
    if (ok && options.runMode == RunMode::Run) {
        LoadConfiguration(options, nullptr);
        CopyOptionsToGlobals(options);
    }
    (void)source;
    if (c.check)
        c.check(options);
}

// The rows pin down how values from the two sides meet. A bad value on the command line stops
// parsing with a message, while a bad value in a file is ignored or replaced and start-up goes on.
// A value given on the command line beats the same one in a file. Names become part of the test
// names. A check that changes a global which parsing does not own must put it back itself, because
// later tests run in the same process.
std::vector<OptionCase> Cases()
{
    return {
        {"version", {"-v"}, {}, true, "", [](const OptionSet& o) { EXPECT_EQ(o.runMode, RunMode::Version); }},
        {"version_stops_parsing", {"--version", "-Z"}, {}, true, "",
         [](const OptionSet& o) { EXPECT_EQ(o.runMode, RunMode::Version); }},
        {"help", {"-h"}, {}, true, "", [](const OptionSet& o) { EXPECT_EQ(o.runMode, RunMode::Usage); }},
        {"help_long_prefix", {"--hel"}, {}, true, "", [](const OptionSet& o) { EXPECT_EQ(o.runMode, RunMode::Usage); }},
        {"question_mark", {"-?"}, {}, true, "", [](const OptionSet& o) { EXPECT_EQ(o.runMode, RunMode::Usage); }},
        {"question_mark_in_group", {"-s?"}, {}, true, "",
         [](const OptionSet& o) { EXPECT_EQ(o.runMode, RunMode::Usage); }},
        {"unknown_short", {"-Z"}, {}, false, "\nInvalid option or its argument", nullptr},
        {"unknown_long", {"--bogus"}, {}, false, "\nInvalid option or its argument", nullptr},
        {"ambiguous_prefix", {"--s"}, {}, false, "\nInvalid option or its argument", nullptr},
        {"missing_argument", {"--seedtype"}, {}, false, "\nInvalid option or its argument", nullptr},
        {"first_error_only", {"-M", "5x", "-i", "PC"}, {}, false,
         "Error: Junk characters in argument 'music volume'.", nullptr},
        {"music_junk", {"-M", "5x"}, {}, false, "Error: Junk characters in argument 'music volume'.", nullptr},
        {"music_empty", {"-M", ""}, {}, false, "Error: Invalid value for 'music volume'.", nullptr},
        {"music_above_100", {"-M150"}, {}, true, "", [](const OptionSet&) { EXPECT_EQ(g_musicVolumeScale, 1.0f); }},
        {"netdelay_36", {"--netdelay", "36"}, {}, false, "Network input delay is absurdly large.", nullptr},
        {"netdelay_35", {"--netdelay=35"}, {}, true, "", [](const OptionSet&) { EXPECT_EQ(g_inputDelaySetting, 35); }},
        {"netdelay_negative", {"--netdelay=-1"}, {}, false,
         "Network input delay can not be negative: it is a number of frames from 0 to 35.", nullptr},
        {"netdelay_0", {"--netdelay", "0"}, {}, true, "", [](const OptionSet&) { EXPECT_EQ(g_inputDelaySetting, 0); }},
        {"look_case_sensitive", {"-i", "PC"}, {}, false, "Invalid argument 'PC' to option --intro or -i.", nullptr},
        {"extra_arguments", {"-s", "extra"}, {}, false, "\nError: Extra arguments found on the command line.",
         nullptr},
        {"cscan_3_wins_over_file", {"--cscan", "3"}, {{"vrn.cfg", {{"iconicscan", 1}}}}, true, "",
         [](const OptionSet&) { EXPECT_EQ(g_optIconicScan, 3); }},
        {"cscan_4", {"--cscan", "4"}, {}, false, "\nCoarse Scan has to be 0, 1, 2 or 3.\n", nullptr},
        {"dirjoystick_4", {"--dirjoystick", "4"}, {}, true, "",
         [](const OptionSet&) { EXPECT_EQ(g_optDirJoystick[0], 4); }},
        {"dirjoystick_negative", {"--dirjoystick", "-1"}, {}, false,
         "\nDirectional Joystick has to be 0, 1, 2, 3, or 4.\n", nullptr},
        {"int_beyond_32_bits_does_not_wrap", {"--dirjoystick", "4294967298"}, {}, false,
         "\nDirectional Joystick has to be 0, 1, 2, 3, or 4.\n", nullptr},
        {"customseed_message_bounds", {"--customseed", "2"}, {}, false,
         "\nCustom Seed can not be less than 3 or greater than 2147483644.\n", nullptr},
        {"hyperspacecolor_pc", {"--hyperspacecolor", "pc"}, {}, true, "",
         [](const OptionSet& o) {
             // The flagship colour was not given, as its slot shows, yet its global follows the
             // hyperspace colour: "pc" makes both 2.
             EXPECT_EQ(g_optHyperSpaceColor, 2);
             EXPECT_EQ(o[OptSlot::FlagshipColor].given, 0);
             EXPECT_EQ(g_optFlagshipColor, 2);
         }},
        {"file_adjustments", {}, {{"brimhold.cfg", {{"customSeed", 2}, {"nebulaevol", 90}, {"nomad", 7}}}}, true, "",
         [](const OptionSet&) {
             // Values out of range in a file are replaced without an error: 2 is below the
             // smallest seed of 3 and becomes 16807, 90 is above the volume limit of 50 and
             // becomes 11, and 7 is above the nomad limit of 2 and becomes 0. The same numbers on
             // the command line would be refused.
             EXPECT_EQ(g_optCustomSeed, 16807);
             EXPECT_EQ(g_optNebulaeVolume, 11);
             EXPECT_EQ(g_optNomad, 0);
         }},
        {"gamma_1000_in_file_is_not_given", {}, {{"vrn.cfg", {{"gamma", 1000}}}}, true, "",
         [](const OptionSet& o) { EXPECT_EQ(o[OptSlot::Gamma].given, 0); }},
        {"gamma_in_file", {}, {{"vrn.cfg", {{"gamma", 1500}}}}, true, "",
         [](const OptionSet& o) {
             // Files hold gamma as a whole number of thousandths, so 1500 means 1.5. The row
             // before shows the exception: 1000, which is 1.0 and changes nothing, does not count
             // as given.
             EXPECT_EQ(o[OptSlot::Gamma].given, 1);
             EXPECT_FLOAT_EQ(o[OptSlot::Gamma].real, 1.5f);
         }},
        {"gamma_1_on_command_line_is_given", {"-g", "1.0"}, {{"vrn.cfg", {{"gamma", 1500}}}}, true, "",
         [](const OptionSet& o) {
             // Unlike 1000 in a file, an explicit 1.0 on the command line does count as given. If
             // it did not, the 1500 of the file would win and the user could not switch the
             // correction off for one run.
             EXPECT_EQ(o[OptSlot::Gamma].given, 1);
             EXPECT_EQ(o[OptSlot::Gamma].real, 1.0f);
         }},
        {"gamma_junk", {"-g", "1.2x"}, {}, false, "Error: Junk characters in argument 'gamma correction'.", nullptr},
        {"gamma_nan", {"-g", "nan"}, {}, false, "Error: Invalid value for 'gamma correction'.", nullptr},
        {"gamma_negative", {"-g", "-3"}, {}, false,
         "Error: Gamma correction has to be between 0.4 and 2.5 (1.0 changes nothing).", nullptr},
        {"gamma_too_bright", {"--gamma=9"}, {}, false,
         "Error: Gamma correction has to be between 0.4 and 2.5 (1.0 changes nothing).", nullptr},
        {"gamma_range_ends", {"-g", "2.5"}, {}, true, "",
         [](const OptionSet& o) { EXPECT_FLOAT_EQ(o[OptSlot::Gamma].real, 2.5f); }},
        {"gamma_low_end", {"-g", "0.4"}, {}, true, "",
         [](const OptionSet& o) { EXPECT_FLOAT_EQ(o[OptSlot::Gamma].real, 0.4f); }},
        {"seedtype_2", {"--seedtype", "2"}, {}, true, "", [](const OptionSet&) { EXPECT_EQ(g_optSeedType, 2); }},
        {"seedtype_1_reaches_the_random_generator", {"--seedtype", "1"}, {}, true, "",
         [](const OptionSet&) {
             // With seed type 1 the game seed takes the multiplier's place.
             uint32_t saved = g_randomGameSeed;
             // Stepping from 1 yields the multiplier itself, so the result tells directly which
             // multiplier was used. The two globals are put back afterwards, and EXPECT rather
             // than ASSERT makes sure those lines are reached even on a mismatch.
             g_randomGameSeed = 48271;
             EXPECT_EQ(RandomStep(1), 48271u);
             g_randomGameSeed = saved;
             g_optSeedType = 0;
         }},
        {"resolution_beyond_32_bits_saturates", {"-r", "99999999999x-99999999999"}, {}, true, "",
         [](const OptionSet& o) {
             // The numbers lie beyond both ends of 32 bits and must stop at the nearest end.
             // Cutting off the high bits would give some unrelated width instead. A negative
             // height is accepted by the parser at this point.
             EXPECT_EQ(o.resWidth, INT32_MAX);
             EXPECT_EQ(o.resHeight, INT32_MIN);
         }},
        {"difficulty_3", {"--difficulty", "3"}, {}, true, "",
         [](const OptionSet&) {
             // The option keeps the 3, but the game's own difficulty does not take it over and is
             // 0. The next row is the contrast: 2 is copied to both.
             EXPECT_EQ(g_optDifficulty, 3);
             EXPECT_EQ(g_difficulty, 0);
         }},
        {"difficulty_file", {}, {{"brimhold.cfg", {{"difficulty", 2}}}}, true, "",
         [](const OptionSet&) {
             EXPECT_EQ(g_optDifficulty, 2);
             EXPECT_EQ(g_difficulty, 2);
         }},
        {"command_line_volume_wins", {"-M", "20"}, {{"vrn.cfg", {{"musicvol", 50}, {"sfxvol", 150}}}}, true, "",
         [](const OptionSet&) {
             // Volumes are percentages turned into a factor, so 20 gives 0.2 and the 50 in the
             // file is passed over. The 150 for effects is cut to 1.0 instead of being refused, as
             // -M150 is in an earlier row.
             EXPECT_FLOAT_EQ(g_musicVolumeScale, 0.2f);
             EXPECT_FLOAT_EQ(g_effectsVolumeScale, 1.0f);
         }},
        {"scaler_not_in_list_ignored", {}, {{"vrn.cfg", {{"scaler", std::string("bogus")}}}}, true, "",
         [](const OptionSet& o) { EXPECT_EQ(o[OptSlot::Scaler].value, 0); }},
        {"scaler_from_file", {}, {{"vrn.cfg", {{"scaler", std::string("hq")}}}}, true, "",
         [](const OptionSet& o) { EXPECT_EQ(o[OptSlot::Scaler].value, 0x80); }},
        {"wrong_type_ignored", {},
         {{"vrn.cfg", {{"fullscreen", true}, {"subtitles", 0}, {"musicvol", std::string("50")}}}}, true, "",
         [](const OptionSet& o) {
             // A key counts only if its value has the expected type. Here a boolean stands for a
             // number, a number for a boolean and a string for a number, and the three options
             // keep their defaults of 2, 1 and 1.0.
             EXPECT_EQ(o[OptSlot::Fullscreen].value, 2);
             EXPECT_EQ(g_optSubtitles, 1);
             EXPECT_EQ(g_musicVolumeScale, 1.0f);
         }},
        {"switches_from_files", {"--nosubtitles"},
         {{"vrn.cfg", {{"subtitles", true}, {"3domusic", false}}},
          {"cheats.cfg", {{"infiniteFuel", true}}},
          {"brimhold.cfg", {{"autoButtons", false}, {"smoothmelee", true}}}},
         true, "",
         [](const OptionSet&) {
             // The 0 comes from --nosubtitles, which beats the true in the file; the other values
             // come from the files. smoothmelee is known only under the prefix of vrn.cfg, so in
             // brimhold.cfg it has no effect and the default of 3 remains.
             EXPECT_EQ(g_optSubtitles, 0);
             EXPECT_EQ(g_opt3doMusic, 0);
             EXPECT_EQ(g_optInfiniteFuel, 1);
             EXPECT_EQ(g_optAutoButtons, 0);
             EXPECT_EQ(g_optSmoothMelee, 3);  // "qz.smoothmelee" is no key of ours
         }},
        {"look_from_file", {"--menu", "3do"}, {{"vrn.cfg", {{"textmenu", false}, {"textgradients", true}}}}, true, "",
         [](const OptionSet&) {
             // "3do" stands for 1 here and beats the false in the file, while textgradients, which
             // the command line did not mention, still comes from the file. Winning is decided for
             // each option on its own.
             EXPECT_EQ(g_optTextMenu, 1);
             EXPECT_EQ(g_optTextGradients, 1);
         }},
        {"alwaysgl_before_usegl", {}, {{"vrn.cfg", {{"alwaysgl", true}, {"usegl", false}}}}, true, "",
         [](const OptionSet& o) { EXPECT_EQ(o[OptSlot::OpenGL].value, 1); }},
        {"resolution_command_line_wins", {"-r", "800x600"}, {{"vrn.cfg", {{"reswidth", 1024}, {"resheight", 768}}}},
         true, "",
         [](const OptionSet& o) {
             // Width and height are taken as a pair: 800x600 replaces both file values. The pair
             // rule holds inside the file too, where reswidth without resheight is ignored and the
             // width stays 640, as the next row shows.
             EXPECT_EQ(o.resWidth, 800);
             EXPECT_EQ(o.resHeight, 600);
         }},
        {"resolution_needs_both_keys", {}, {{"vrn.cfg", {{"reswidth", 1024}}}}, true, "",
         [](const OptionSet& o) { EXPECT_EQ(o.resWidth, 640); }},
        {"resolution_bad", {"-r", "800"}, {}, false, "Error: invalid argument specified as resolution.", nullptr},
        {"deadzone_refused", {"--deadzoneleftp1", "5"}, {}, false,
         "\nEditing Deadzone in commandline has not yet been implemented\n", nullptr},
        {"deadzone_file", {}, {{"brimhold.cfg", {{"deadZoneLeftP1", 100}, {"deadZoneRightP2", 40000}}}}, true, "",
         [](const OptionSet&) {
             // Dead zones can be set from a file only; on the command line they are refused, as
             // the row before shows. 100 is in range and kept, 40000 is not and becomes 6881. The
             // last digit of the key picks the array element, so P1 is index 0 and P2 is index 1.
             EXPECT_EQ(g_optDeadZoneLeft[0], 100);
             EXPECT_EQ(g_optDeadZoneRight[1], 6881);
         }},
        {"planettexture_bad", {"--planettexture", "pc"}, {}, false,
         "Invalid argument 'pc' to option --planettexture.\n\nPlanet Texture can only be set to '3do' or 'vrn'\n",
         nullptr},
        {"planettexture_3do", {"--planettexture", "3do"}, {}, true, "",
         [](const OptionSet&) { EXPECT_EQ(g_optPlanetTexture, 0); }},
        {"accel", {"--accel", "sse"}, {}, true, "", [](const OptionSet&) { EXPECT_EQ(ForcedScalePlatform, 3); }},
        {"accel_bad", {"--accel", "SSE"}, {}, false, "Invalid argument 'SSE' to option --accel.", nullptr},
        {"netplay_hosts", {"--nethost1", "example", "--netport2", "9999"}, {}, true, "",
         [](const OptionSet&) {
             // Naming a host makes that side connect instead of listen. The second side was given
             // only a port, so it goes on listening, on that port. The options count from 1 and
             // the array from 0.
             EXPECT_STREQ(g_netplaySettings[0].host, "example");
             EXPECT_EQ(g_netplaySettings[0].listens, 0);
             EXPECT_EQ(g_netplaySettings[1].listens, 1);
             EXPECT_STREQ(g_netplaySettings[1].port, "9999");
         }},
        {"immediate_globals", {"--melee", "--noclassic"}, {}, true, "",
         [](const OptionSet&) {
             EXPECT_EQ(g_optMelee, 1);
             EXPECT_EQ(g_optLoadGame, 0);
             EXPECT_EQ(g_optNoClassic, 1);
         }},
        {"addons_null_ended", {"--addon", "one", "--addon=two"}, {}, true, "",
         [](const OptionSet&) {
             // ASSERT leaves the check here if there is no list, before the lines below would read
             // through a null pointer. The names keep the order of the command line, whichever way
             // the argument was attached, and a null entry marks the end for readers that get no
             // count.
             ASSERT_NE(g_addonList, nullptr);
             EXPECT_STREQ(g_addonList[0], "one");
             EXPECT_STREQ(g_addonList[1], "two");
             EXPECT_EQ(g_addonList[2], nullptr);
         }},
        {"stops_at_first_non_option", {"-s", "word", "-p"}, {}, false,
         "\nError: Extra arguments found on the command line.", nullptr},
        {"windowed", {"-f", "1", "-w"}, {}, true, "",
         [](const OptionSet& o) { EXPECT_EQ(o[OptSlot::Fullscreen].value, 0); }},
        {"safe_reads_no_file", {"--safe"},
         {{"vrn.cfg", {{"musicvol", 50}}}, {"cheats.cfg", {{"infiniteFuel", true}}}}, true, "",
         [](const OptionSet&) {
             // Both values would differ if the files had been read: 0.5 and 1 instead of the
             // defaults.
             EXPECT_EQ(g_musicVolumeScale, 1.0f);
             EXPECT_EQ(g_optInfiniteFuel, 0);
         }},
    };
}

// Carries the parameter and nothing else. Each row becomes a test of its own, so a failing row
// does not stop the others and can be run alone by its name.
class OptionCases : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionCases, ParseAndMerge)
{
    const OptionCase& c = GetParam();
    // Must be made before RunCase and live until it returns, since the merge reads the row's files
    // from it.
    fakes::MapConfigSource source(c.files);
    // Static, so a row starts with what the row before left in it. The expected defaults hold only
    // because parsing and merging begin by resetting the set.
    static OptionSet options;
    RunCase(c, options, source);
}

// The function at the end turns the row's name into the test's name. Such names must be unique and
// made of letters, digits and underscores, so a new row called "gamma-low", or one repeating an
// existing name, would break the suite.
INSTANTIATE_TEST_SUITE_P(CommandLineAndConfig, OptionCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// Runs a command line through parsing and the merge; returns the fake source.
void ParseAndMerge(std::vector<std::string> args, fakes::MapConfigSource& source, OptionSet& options)
{
    // The row demands a successful parse with an empty error text, so this helper suits valid
    // command lines only. Its list of files is empty because RunCase never looks at it: the files
    // are already in the source the caller made.
    OptionCase c{"", std::move(args), {}, true, "", nullptr};
    RunCase(c, options, source);
}

TEST(ConfigurationMerge, LoadsTheThreeFilesWithTheirPrefixesAndRemovesKeyNames)
{
    // Only one of the six key names is in the file, so the test can tell removing a key that
    // exists from asking for one that does not.
    fakes::MapConfigSource source({{"vrn.cfg", {{"keys.3.name", std::string("Arrows")}}}});
    static OptionSet options;
    ParseAndMerge({}, source, options);
    // The order of loading and the prefix of each file are both fixed here. The prefix is put
    // before the keys of a file, which is how "keys.3.name" turns into "config.keys.3.name" below
    // and how equal keys in two files stay apart.
    EXPECT_EQ(source.loaded, (std::vector<std::string>{"vrn.cfg:config.", "cheats.cfg:cheat.", "brimhold.cfg:qz."}));
    EXPECT_EQ(source.removed,
              (std::vector<std::string>{"config.keys.1.name", "config.keys.2.name", "config.keys.3.name",
                                        "config.keys.4.name", "config.keys.5.name", "config.keys.6.name"}));
    // The lists above only record the calls. This shows that the name loaded from the file is
    // really gone, so removal has to come after loading.
    EXPECT_EQ(source.index.count("config.keys.3.name"), 0u);
}

// --safe skips the three files but not the clean-up after them: the load list is empty and the six
// removals are still asked for.
TEST(ConfigurationMerge, SafeModeStillRemovesKeyNames)
{
    fakes::MapConfigSource source;
    static OptionSet options;
    ParseAndMerge({"--safe"}, source, options);
    EXPECT_TRUE(source.loaded.empty());
    EXPECT_EQ(source.removed.size(), 6u);
}

TEST(ConfigurationMerge, ClearsStartDeviceAndUpgradeChoices)
{
    fakes::MapConfigSource source;
    static OptionSet options;
    // Filled with a value other than 0 first, since otherwise the test would pass even if nothing
    // were cleared. One element of each array stands for the rest.
    g_startDeviceOptions[27] = 5;
    g_startUpgradeOptions[12] = 5;
    ParseAndMerge({}, source, options);
    EXPECT_EQ(g_startDeviceOptions[27], 0);
    EXPECT_EQ(g_startUpgradeOptions[12], 0);
}

TEST(OptionErrors, LongMessagesAreCutAndTerminated)
{
    // The buffer is global, and text left by an earlier test would push "first" away from the
    // start.
    ClearOptionErrors();
    // Long enough to overfill the buffer in a single append, so that the cutting itself is tested
    // and not just a full buffer.
    std::string longText(600, 'x');
    AppendOptionError("%s", "first");
    AppendOptionError("%s", longText.c_str());
    EXPECT_EQ(std::strlen(g_optionErrors), OPTION_ERRORS_SIZE - 1);
    // The line break is put between two messages: the buffer holds "first", then "\n", then as
    // many of the 600 letters as fit before the closing zero.
    EXPECT_EQ(std::string(g_optionErrors, 6), "first\n");
    AppendOptionError("%s", "more");  // no room left: nothing changes, no overrun
    EXPECT_EQ(std::strlen(g_optionErrors), OPTION_ERRORS_SIZE - 1);
    // Leaves no text behind for the tests that follow.
    ClearOptionErrors();
}

// getopt_long keeps optopt from an earlier bad option; a later -? must still
// be taken as the usage request.
TEST(CommandLine, QuestionMarkAfterAFailedParseShowsUsage)
{
    fakes::MapConfigSource source;
    static OptionSet options;
    // Arrays instead of string literals, because argv holds pointers to writable characters.
    char prog[] = "vantorix", bad[] = "-Z", question[] = "-?";
    char* badArgv[] = {prog, bad, nullptr};
    // Has to fail first: this is the call that leaves the bad option's letter behind in getopt's
    // own global state.
    EXPECT_FALSE(ParseCommandLine(options, 2, badArgv));
    char* usageArgv[] = {prog, question, nullptr};
    // getopt also remembers how far it has read. This second parse sees its argument only if
    // ParseCommandLine starts the scan afresh, and the empty text below shows that the message of
    // the first parse was dropped as well.
    EXPECT_TRUE(ParseCommandLine(options, 2, usageArgv));
    EXPECT_EQ(options.runMode, RunMode::Usage);
    EXPECT_STREQ(g_optionErrors, "");
}

// Every long option: its name, whether it takes an argument and the value
// getopt_long returns for it, in table order.
TEST(LongOptions, EveryRowMatchesTheCatalogue)
{
    constexpr int REQ = required_argument, NO = no_argument;
    // The last column is what the parser switches on. Options that have a short form return its
    // letter, so --res and -r end in the same place; the others use numbers from 1000 up, which no
    // character can equal. The numbers do not rise steadily, as --melee with 1077 stands before
    // --difficulty with 1040, so a new row must take a free number and not simply the next one
    // after its neighbour.
    const option expected[] = {
        {"res", REQ, nullptr, 'r'}, {"fullscreen", REQ, nullptr, 'f'}, {"opengl", NO, nullptr, 'o'},
        {"scale", REQ, nullptr, 'c'}, {"meleezoom", REQ, nullptr, 'b'}, {"scanlines", NO, nullptr, 's'},
        {"fps", NO, nullptr, 'p'}, {"configdir", REQ, nullptr, 'C'}, {"contentdir", REQ, nullptr, 'n'},
        {"help", NO, nullptr, 'h'}, {"musicvol", REQ, nullptr, 'M'}, {"sfxvol", REQ, nullptr, 'S'},
        {"speechvol", REQ, nullptr, 'T'}, {"audioquality", REQ, nullptr, 'q'}, {"nosubtitles", NO, nullptr, 'u'},
        {"gamma", REQ, nullptr, 'g'}, {"logfile", REQ, nullptr, 'l'}, {"intro", REQ, nullptr, 'i'},
        {"version", NO, nullptr, 'v'}, {"windowed", NO, nullptr, 'w'}, {"nogl", NO, nullptr, 'x'},
        {"keepaspectratio", NO, nullptr, 'k'}, {"cscan", REQ, nullptr, 1000}, {"menu", REQ, nullptr, 1001},
        {"font", REQ, nullptr, 1002}, {"shield", REQ, nullptr, 1003}, {"scroll", REQ, nullptr, 1004},
        {"sound", REQ, nullptr, 1005}, {"stereosfx", NO, nullptr, 1006}, {"addon", REQ, nullptr, 1007},
        {"addondir", REQ, nullptr, 1008}, {"accel", REQ, nullptr, 1009}, {"safe", NO, nullptr, 1010},
        {"renderer", REQ, nullptr, 1011}, {"temustahp", NO, nullptr, 1012}, {"precursormode", REQ, nullptr, 1013},
        {"timedilation", REQ, nullptr, 1014}, {"bubblewarp", NO, nullptr, 1015}, {"unlockships", NO, nullptr, 1016},
        {"headstart", NO, nullptr, 1017}, {"autobuttons", NO, nullptr, 1018}, {"infiniteru", NO, nullptr, 1019},
        {"skipintro", NO, nullptr, 1020}, {"mainmenumusic", NO, nullptr, 1021}, {"nebulae", NO, nullptr, 1022},
        {"orbitingplanets", NO, nullptr, 1023}, {"texturedplanets", NO, nullptr, 1024},
        {"dateformat", REQ, nullptr, 1025}, {"infinitefuel", NO, nullptr, 1026},
        {"partialpickup", NO, nullptr, 1027}, {"submenu", NO, nullptr, 1028}, {"infinitecredits", NO, nullptr, 1029},
        {"customborder", NO, nullptr, 1030}, {"seedtype", REQ, nullptr, 1031}, {"customseed", REQ, nullptr, 1032},
        {"shipseed", NO, nullptr, 1033}, {"spherecolors", REQ, nullptr, 1034}, {"spacemusic", REQ, nullptr, 1035},
        {"wholefuel", NO, nullptr, 1036}, {"dirjoystick", REQ, nullptr, 1037}, {"landerhold", REQ, nullptr, 1038},
        {"scrtrans", REQ, nullptr, 1039}, {"melee", NO, nullptr, 1077}, {"loadgame", NO, nullptr, 1078},
        {"difficulty", REQ, nullptr, 1040}, {"fuelrange", REQ, nullptr, 1041}, {"extended", NO, nullptr, 1042},
        {"nomad", REQ, nullptr, 1043}, {"gameover", NO, nullptr, 1044}, {"shipdirectionip", NO, nullptr, 1045},
        {"hazardcolors", NO, nullptr, 1046}, {"plimcompfont", NO, nullptr, 1047},
        {"controllertype", REQ, nullptr, 1048}, {"smartautopilot", NO, nullptr, 1049},
        {"tintplansphere", REQ, nullptr, 1050}, {"planetstyle", REQ, nullptr, 1051},
        {"starbackground", REQ, nullptr, 1052}, {"scanstyle", REQ, nullptr, 1053},
        {"nonstoposcill", NO, nullptr, 1054}, {"scopestyle", REQ, nullptr, 1055},
        {"animhyperstars", NO, nullptr, 1056}, {"landerview", REQ, nullptr, 1057},
        {"planettexture", REQ, nullptr, 1058}, {"sisenginecolor", REQ, nullptr, 1059},
        {"nohqencounters", NO, nullptr, 1060}, {"decleanse", NO, nullptr, 1061},
        {"nomeleeobstacles", NO, nullptr, 1062}, {"showvisitstars", NO, nullptr, 1063},
        {"unscaledstarsystem", NO, nullptr, 1064}, {"spheretype", REQ, nullptr, 1065},
        {"nebulaevol", REQ, nullptr, 1079}, {"slaughtermode", NO, nullptr, 1066},
        {"advancedautopilot", NO, nullptr, 1067}, {"meleetooltips", NO, nullptr, 1068},
        {"musicresume", REQ, nullptr, 1069}, {"windowtype", REQ, nullptr, 1070}, {"noclassic", NO, nullptr, 1080},
        {"scatterelements", NO, nullptr, 1071}, {"showupgrades", NO, nullptr, 1072},
        {"fleetpointsys", NO, nullptr, 1073}, {"shipstore", NO, nullptr, 1074}, {"captainnames", NO, nullptr, 1075},
        {"dosmenus", NO, nullptr, 1076}, {"hyperspacecolor", REQ, nullptr, 1081},
        {"deadzoneleftp1", REQ, nullptr, 1082}, {"deadzonerightp1", REQ, nullptr, 1083},
        {"deadzoneleftp2", REQ, nullptr, 1084}, {"deadzonerightp2", REQ, nullptr, 1085},
        {"nethost1", REQ, nullptr, 1086}, {"netport1", REQ, nullptr, 1087}, {"nethost2", REQ, nullptr, 1088},
        {"netport2", REQ, nullptr, 1089}, {"netdelay", REQ, nullptr, 1090},
    };
    // Adding or losing a row here fails to compile until the count is changed too, which keeps an
    // accidental edit from passing as a smaller catalogue.
    static_assert(std::size(expected) == 113);
    auto table = LongOptionTable();
    // The extra row is the zero row that ends the table. ASSERT is needed because the loop below
    // indexes the table by the length of the expected list.
    ASSERT_EQ(table.size(), std::size(expected) + 1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Names the row in each failure below, where the bare index would say little.
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(table[i].name, expected[i].name);
        EXPECT_EQ(table[i].has_arg, expected[i].has_arg);
        // With a null flag getopt_long returns the value of the last column. A pointer here would
        // make it store the value there and return 0, and the option would not be recognised.
        EXPECT_EQ(table[i].flag, nullptr);
        EXPECT_EQ(table[i].val, expected[i].val);
    }
}

// Every ranged number option: the first value past its range gives its own
// message, the range's top is accepted and an empty text names its label.
TEST(NumberOptions, EachRefusesValuesPastItsRangeWithItsMessage)
{
    // option is written with its dashes and joined to the value by "=". label and message are
    // separate texts that need not agree: --cscan is called "Coarse Scans" in the one and "Coarse
    // Scan" in the other, and the comparison is exact.
    struct RangeCase {
        const char* option;
        const char* label;  // names the value in the messages about its text
        const char* top;
        const char* pastTop;
        const char* message;
    };
    // top and pastTop differ by one in every row, so a limit that is off by one shows up on one
    // side or the other. For --customseed both 2147483644 and 2147483645 still fit in 32 bits, so
    // it is the range check that refuses the second and not an overflow.
    const RangeCase cases[] = {
        {"--fullscreen", "Fullscreen", "2", "3", "\nFullscreen has to be 0, 1, or 2.\n"},
        {"--windowtype", "Window Type", "2", "3", "\nWindow type has to be between 0-2\n"},
        {"--cscan", "Coarse Scans", "3", "4", "\nCoarse Scan has to be 0, 1, 2 or 3.\n"},
        {"--precursormode", "God Modes", "2", "3", "\nGod Mode has to be 0, 1, or 2.\n"},
        {"--timedilation", "Time Dilation scale", "2", "3", "\nTime Dilation scale has to be 0, 1, or 2.\n"},
        {"--dateformat", "Date Format", "3", "4", "\nDate Format has to be 0, 1, 2, or 3.\n"},
        {"--seedtype", "Seed Type", "3", "4", "\nSeed Type has to be 0, 1, 2, or 3.\n"},
        {"--customseed", "Custom Seed", "2147483644", "2147483645",
         "\nCustom Seed can not be less than 3 or greater than 2147483644.\n"},
        {"--spherecolors", "Sphere Colors", "1", "2", "\nSphere Colors has to 0 or 1.\n"},
        {"--spacemusic", "Ambient Space Music", "2", "3", "\nAmbient Space Music has to be 0, 1, or 2.\n"},
        {"--dirjoystick", "Directional Joystick", "4", "5", "\nDirectional Joystick has to be 0, 1, 2, 3, or 4.\n"},
        {"--difficulty", "Difficulty", "3", "4", "\nDifficulty has to be 0, 1, 2, or 3.\n"},
        {"--fuelrange", "Fuel range indicator", "3", "4", "\nFuel range indicator has to be 0, 1, 2, or 3.\n"},
        {"--nomad", "Nomad Mode type", "2", "3", "\nNomad Mode has to be 0, 1, or 2.\n"},
        {"--controllertype", "Controller Type", "2", "3", "\nController type has to be 0, 1, or 2.\n"},
        {"--starbackground", "Star Background", "3", "4", "\nStar background has to be between 0-3.\n"},
        {"--spheretype", "Sphere Type", "2", "3", "\nSphere Type has to be between 0-2\n"},
        {"--nebulaevol", "Nebulae Volume", "50", "51", "\nNebulae volume has to be between 0-50\n"},
        {"--musicresume", "Music Resume", "2", "3", "\nMusic Resume has to be between 0-2\n"},
    };
    // Stays empty: only ParseCommandLine runs in this test and no files are merged.
    fakes::MapConfigSource source;
    static OptionSet options;
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.option);
        // Option and value form one argument, so the count passed below is 2. The strings are
        // named variables because the argv arrays point into them and the parser reads them later.
        std::string top = std::string(c.option) + "=" + c.top;
        std::string past = std::string(c.option) + "=" + c.pastTop;
        char prog[] = "vantorix";
        char* topArgv[] = {prog, top.data(), nullptr};
        EXPECT_TRUE(ParseCommandLine(options, 2, topArgv));
        // From the second row on this also shows that the messages of the failed parses before it
        // were cleared.
        EXPECT_STREQ(g_optionErrors, "");
        char* pastArgv[] = {prog, past.data(), nullptr};
        EXPECT_FALSE(ParseCommandLine(options, 2, pastArgv));
        EXPECT_STREQ(g_optionErrors, c.message);
        // Nothing after "=" is an empty argument, not a missing one. getopt_long accepts it and
        // the number reader refuses it, which is why the message names the label; an option with
        // no argument at all gets the general "Invalid option or its argument" instead.
        std::string empty = std::string(c.option) + "=";
        char* emptyArgv[] = {prog, empty.data(), nullptr};
        EXPECT_FALSE(ParseCommandLine(options, 2, emptyArgv));
        EXPECT_EQ(std::string(g_optionErrors), std::string("Error: Invalid value for '") + c.label + "'.");
    }
}

// Every configuration key reaches its own option: each key alone in its file
// moves its target away from the default.
struct KeyCase {
    // One key on its own. The key is written without its prefix, as it stands in the file, and the
    // value must have the type the option expects, or the merge would ignore it. target reads the
    // place the key should reach as a number, so one comparison serves switches, choices and
    // volumes alike.
    const char* file;
    const char* key;
    fakes::ConfigValue value;
    std::function<int32_t(const OptionSet&)> target;
    int32_t expected;
};

// G reads a global after the merge has copied into it; the cast drops any fraction, so a volume
// factor of 0.5 times 100 is compared as 50. SL reads the slot in the option set instead. Neither
// captures anything: the globals and the slot are looked up when the function is called, so the
// same row can be read before and after the merge.
#define G(global) [](const OptionSet&) { return static_cast<int32_t>(global); }
#define SL(slot) [](const OptionSet& o) { return o[OptSlot::slot].value; }

TEST(ConfigurationKeys, EachKeyFillsItsOwnOption)
{
    // A boolean in a file does not always end as 0 or 1. For options that choose between two
    // styles false becomes 2, as with landerHold, scanStyle and hyperSpaceColor, but planetTexture
    // turns false into 0. Named values become flags: "biadv" gives 0x20 and "low" gives 4. When
    // adding a row, pick a value that moves the option off its default; a switch that is on by
    // default, such as subtitles, is therefore tested with false.
    const KeyCase cases[] = {
        {"vrn.cfg", "fullscreen", 1, SL(Fullscreen), 1},
        {"vrn.cfg", "alwaysgl", true, SL(OpenGL), 1},
        {"vrn.cfg", "usegl", true, SL(OpenGL), 1},
        {"vrn.cfg", "scaler", std::string("biadv"), SL(Scaler), 0x20},
        {"vrn.cfg", "scanlines", true, SL(Scanlines), 1},
        {"vrn.cfg", "showfps", true, SL(ShowFps), 1},
        {"vrn.cfg", "keepaspectratio", true, SL(KeepAspect), 1},
        {"vrn.cfg", "subtitles", false, G(g_optSubtitles), 0},
        {"vrn.cfg", "textmenu", true, G(g_optTextMenu), 1},
        {"vrn.cfg", "textgradients", true, G(g_optTextGradients), 1},
        {"vrn.cfg", "iconicscan", 2, G(g_optIconicScan), 2},
        {"vrn.cfg", "smoothscroll", true, G(g_optSmoothScroll), 1},
        {"vrn.cfg", "pulseshield", true, G(g_optPulseShield), 1},
        {"vrn.cfg", "3domovies", true, G(g_opt3doMovies), 1},
        {"vrn.cfg", "3domusic", false, G(g_opt3doMusic), 0},
        {"vrn.cfg", "remixmusic", true, G(g_optRemixMusic), 1},
        {"vrn.cfg", "speech", false, G(g_optSpeech), 0},
        {"vrn.cfg", "smoothmelee", false, G(g_optSmoothMelee), 0},
        {"vrn.cfg", "audiodriver", std::string("nosound"), G(g_audioDriverOption), 1},
        {"vrn.cfg", "audioquality", std::string("low"), G(g_audioQualityFlags), 4},
        {"vrn.cfg", "positionalsfx", true, G(g_optPositionalSfx), 1},
        {"vrn.cfg", "musicvol", 50, G(g_musicVolumeScale * 100), 50},
        {"vrn.cfg", "sfxvol", 50, G(g_effectsVolumeScale * 100), 50},
        {"vrn.cfg", "speechvol", 50, G(g_speechVolumeScale * 100), 50},
        {"vrn.cfg", "resolutionfactor", 1, SL(ResolutionFactor), 1},
        {"vrn.cfg", "loresBlowupScale", 3, SL(LoresBlowup), 3},
        {"cheats.cfg", "temuStahp", true, G(g_optTemuStahp), 1},
        {"cheats.cfg", "godModes", 2, G(g_optGodModes), 2},
        {"cheats.cfg", "timeDilation", 1, G(g_optTimeDilation), 1},
        {"cheats.cfg", "bubbleWarp", true, G(g_optBubbleWarp), 1},
        {"cheats.cfg", "unlockShips", true, G(g_optUnlockShips), 1},
        {"cheats.cfg", "headStart", true, G(g_optHeadStart), 1},
        {"cheats.cfg", "infiniteRU", true, G(g_optInfiniteRU), 1},
        {"cheats.cfg", "infiniteFuel", true, G(g_optInfiniteFuel), 1},
        {"cheats.cfg", "infiniteCredits", true, G(g_optInfiniteCredits), 1},
        {"cheats.cfg", "noHQEncounters", true, G(g_optNoHQEncounters), 1},
        {"cheats.cfg", "deCleansing", true, G(g_optDeCleansing), 1},
        {"cheats.cfg", "meleeObstacles", true, G(g_optMeleeObstacles), 1},
        {"brimhold.cfg", "windowType", 1, SL(WindowType), 1},
        {"brimhold.cfg", "autoButtons", false, G(g_optAutoButtons), 0},
        {"brimhold.cfg", "skipIntro", true, G(g_optSkipIntro), 1},
        {"brimhold.cfg", "mainMenuMusic", false, G(g_optMainMenuMusic), 0},
        {"brimhold.cfg", "nebulae", true, G(g_optNebulae), 1},
        {"brimhold.cfg", "orbitingPlanets", true, G(g_optOrbitingPlanets), 1},
        {"brimhold.cfg", "texturedPlanets", true, G(g_optTexturedPlanets), 1},
        {"brimhold.cfg", "dateFormat", 3, G(g_optDateFormat), 3},
        {"brimhold.cfg", "partialPickup", true, G(g_optPartialPickup), 1},
        {"brimhold.cfg", "submenu", true, G(g_optSubmenu), 1},
        {"brimhold.cfg", "customBorder", true, G(g_optCustomBorder), 1},
        {"brimhold.cfg", "seedType", 3, G(g_optSeedType), 3},
        {"brimhold.cfg", "customSeed", 12345, G(g_optCustomSeed), 12345},
        {"brimhold.cfg", "shipSeed", true, G(g_optShipSeed), 1},
        {"brimhold.cfg", "sphereColors", 1, G(g_optSphereColors), 1},
        {"brimhold.cfg", "spaceMusic", 2, G(g_optSpaceMusic), 2},
        {"brimhold.cfg", "wholeFuel", true, G(g_optWholeFuel), 1},
        {"brimhold.cfg", "dirJoyP1", 3, G(g_optDirJoystick[0]), 3},
        {"brimhold.cfg", "dirJoyP2", 4, G(g_optDirJoystick[1]), 4},
        {"brimhold.cfg", "landerHold", false, G(g_optLanderHold), 2},
        {"brimhold.cfg", "scrTransition", false, G(g_optScrTransition), 2},
        {"brimhold.cfg", "difficulty", 1, G(g_optDifficulty), 1},
        {"brimhold.cfg", "fuelRange", 2, G(g_optFuelRange), 2},
        {"brimhold.cfg", "extended", true, G(g_optExtended), 1},
        {"brimhold.cfg", "nomad", 1, G(g_optNomad), 1},
        {"brimhold.cfg", "gameOver", true, G(g_optGameOver), 1},
        {"brimhold.cfg", "shipDirectionIP", true, G(g_optShipDirectionIP), 1},
        {"brimhold.cfg", "hazardColors", true, G(g_optHazardColors), 1},
        {"brimhold.cfg", "plimCompFont", true, G(g_optPlimCompFont), 1},
        {"brimhold.cfg", "controllerType", 2, G(g_optControllerType), 2},
        {"brimhold.cfg", "smartAutoPilot", true, G(g_optSmartAutoPilot), 1},
        {"brimhold.cfg", "tintPlanSphere", false, G(g_optTintPlanSphere), 2},
        {"brimhold.cfg", "planetStyle", false, G(g_optPlanetStyle), 2},
        {"brimhold.cfg", "starBackground", 3, G(g_optStarBackground), 3},
        {"brimhold.cfg", "scanStyle", false, G(g_optScanStyle), 2},
        {"brimhold.cfg", "nonStopOscill", true, G(g_optNonStopOscill), 1},
        {"brimhold.cfg", "scopeStyle", false, G(g_optScopeStyle), 2},
        {"brimhold.cfg", "hyperStars", true, G(g_optHyperStars), 1},
        {"brimhold.cfg", "landerStyle", false, G(g_optLanderStyle), 2},
        {"brimhold.cfg", "planetTexture", false, G(g_optPlanetTexture), 0},
        {"brimhold.cfg", "flagshipColor", true, G(g_optFlagshipColor), 1},
        {"brimhold.cfg", "showVisitedStars", true, G(g_optShowVisitedStars), 1},
        {"brimhold.cfg", "unscaledStarSystem", true, G(g_optUnscaledStarSystem), 1},
        {"brimhold.cfg", "sphereType", 0, G(g_optSphereType), 0},
        {"brimhold.cfg", "nebulaevol", 30, G(g_optNebulaeVolume), 30},
        {"brimhold.cfg", "slaughterMode", true, G(g_optSlaughterMode), 1},
        {"brimhold.cfg", "advancedAutoPilot", true, G(g_optAdvancedAutoPilot), 1},
        {"brimhold.cfg", "meleeToolTips", true, G(g_optMeleeToolTips), 1},
        {"brimhold.cfg", "musicResume", 1, G(g_optMusicResume), 1},
        {"brimhold.cfg", "scatterElements", true, G(g_optScatterElements), 1},
        {"brimhold.cfg", "showUpgrades", true, G(g_optShowUpgrades), 1},
        {"brimhold.cfg", "fleetPointSys", true, G(g_optFleetPointSys), 1},
        {"brimhold.cfg", "shipStore", true, G(g_optShipStore), 1},
        {"brimhold.cfg", "captainNames", true, G(g_optCaptainNames), 1},
        {"brimhold.cfg", "dosMenus", true, G(g_optDosMenus), 1},
        {"brimhold.cfg", "hyperSpaceColor", false, G(g_optHyperSpaceColor), 2},
        {"brimhold.cfg", "dellaMusic", true, G(g_optDellaMusic), 1},
        {"brimhold.cfg", "deadZoneLeftP1", 100, G(g_optDeadZoneLeft[0]), 100},
        {"brimhold.cfg", "deadZoneRightP1", 101, G(g_optDeadZoneRight[0]), 101},
        {"brimhold.cfg", "deadZoneLeftP2", 102, G(g_optDeadZoneLeft[1]), 102},
        {"brimhold.cfg", "deadZoneRightP2", 103, G(g_optDeadZoneRight[1]), 103},
    };
    // Used again for every merge in the loop, so each pass relies on the values of the pass before
    // being reset.
    static OptionSet options;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.key);
        int32_t byDefault;
        {
            // The extra block ends the life of this empty source before the next one is made, so
            // the two merges of a row never have two sources at once. The default is measured
            // rather than written in the table, which lets a default change without editing the
            // rows.
            fakes::MapConfigSource source;
            ParseAndMerge({}, source, options);
            byDefault = c.target(options);
        }
        // Without this a row whose expected value equals the default would pass even if its key
        // were never read. A changed default can trip it, and then the row needs another value.
        ASSERT_NE(byDefault, c.expected);
        // The file holds this key alone, so a changed target can have come from no other key. A
        // key wired to the wrong option leaves its own target at the default and fails below.
        fakes::MapConfigSource source({{c.file, {{c.key, c.value}}}});
        ParseAndMerge({}, source, options);
        EXPECT_EQ(c.target(options), c.expected);
    }
}

#undef G
#undef SL

TEST(LongOptions, TableHas113RowsEndedByZeroRow)
{
    // getopt_long gets no length and stops at the row whose fields are all zero, so that row must
    // stay last. With 114 entries the real options take indices 0 to 112, and "netdelay" is the
    // last of them; a new option belongs before the end row.
    auto table = LongOptionTable();
    ASSERT_EQ(table.size(), 114u);
    EXPECT_EQ(table.back().name, nullptr);
    EXPECT_STREQ(table[0].name, "res");
    EXPECT_STREQ(table[112].name, "netdelay");
    EXPECT_EQ(table[112].val, 1090);
}

}  // namespace

}  // namespace options_test

#undef G
#undef SL
