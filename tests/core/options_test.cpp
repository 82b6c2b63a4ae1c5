// The command line and the configuration files, merged as start-up does it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/config_merge.h"
#include "core/netplay_settings.h"
#include "core/option_globals.h"
#include "fakes/map_config_source.h"

namespace {

using fakes::ConfigFile;

// One row of the table: a command line, the files it meets and the outcome expected. Rows are
// brace lists without field names, so adding or moving a field means changing Cases and
// ParseAndMerge in step.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;  // after the program name
    // Maps a file name to its entries. Keys are written without the prefix that loading puts in
    // front: "keys.3.name" in vrn.cfg is later found as "config.keys.3.name".
    std::map<std::string, ConfigFile> files;
    bool parses;
    // Leading and trailing newlines count in the comparison, and "" demands that no message was
    // left.
    const char* errors;  // the whole of g_optionErrors after parsing
    // Called after the run, even when parsing failed; nullptr makes it empty and RunCase then
    // skips it.
    std::function<void(const OptionSet&)> check;
};

// gtest prints the case by its name instead of its bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// Runs what start-up runs for options: parse, merge unless parsing stopped,
// copy into the globals.
void RunCase(const OptionCase& c, OptionSet& options, fakes::MapConfigSource& source)
{
    // Owns the characters that argv points to. It is filled completely before the loop takes
    // addresses, since a later push_back could move the strings and leave argv dangling. With args
    // {"-M", "5x"} it holds three strings and argv gets four entries, the last one null.
    std::vector<std::string> storage;
    storage.push_back("vantorix");
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    // The count passed to the parser leaves this null out, just as argc does in main.
    argv.push_back(nullptr);

    bool ok = ParseCommandLine(options, static_cast<int>(storage.size()), argv.data());
    EXPECT_EQ(ok, c.parses);
    EXPECT_EQ(options.error, !c.parses);
    EXPECT_STREQ(g_optionErrors, c.errors);
    // Version and usage requests parse successfully but skip the merge, so their checks look at
    // runMode and not at globals, which may still hold values from an earlier case.
    if (ok && options.runMode == RunMode::Run) {
        // No source is handed over, so the caller must have constructed the fake before RunCase.
        // The copy comes second because the set holds the file values only after this step.
        LoadConfiguration(options, nullptr);
        CopyOptionsToGlobals(options);
    }
    (void)source;
    if (c.check)
        c.check(options);
}

// Builds the table behind the ParseAndMerge test. Its rows fix the precedence rules: an option
// given on the command line beats the same setting in a file, a file value of the wrong type or
// outside the accepted list is passed over, and a true "alwaysgl" holds even when "usegl" is
// false.
std::vector<OptionCase> Cases()
{
    // "--hel" is taken as --help while "--s" is refused as ambiguous, so a new long option can
    // break a prefix that used to work. The 4294967298 row is 2^32 + 2: cut to 32 bits it would
    // become 2, a valid joystick value, so the expected error shows that the range is checked
    // before any narrowing.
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
             // The command line names only the hyperspace colour. The flagship slot stays marked
             // as not given, yet its global must end up as 2 as well.
             EXPECT_EQ(g_optHyperSpaceColor, 2);
             EXPECT_EQ(o[OptSlot::FlagshipColor].given, 0);
             EXPECT_EQ(g_optFlagshipColor, 2);
         }},
        {"file_adjustments", {}, {{"brimhold.cfg", {{"customSeed", 2}, {"nebulaevol", 90}, {"nomad", 7}}}}, true, "",
         [](const OptionSet&) {
             // Numbers in a file are adjusted without an error. A custom seed of 2 is refused on
             // the command line, where the minimum is 3, but from a file it turns into 16807;
             // likewise 90 becomes 11 and 7 becomes 0.
             EXPECT_EQ(g_optCustomSeed, 16807);
             EXPECT_EQ(g_optNebulaeVolume, 11);
             EXPECT_EQ(g_optNomad, 0);
         }},
        {"gamma_1000_in_file_is_not_given", {}, {{"vrn.cfg", {{"gamma", 1000}}}}, true, "",
         [](const OptionSet& o) { EXPECT_EQ(o[OptSlot::Gamma].given, 0); }},
        {"gamma_in_file", {}, {{"vrn.cfg", {{"gamma", 1500}}}}, true, "",
         [](const OptionSet& o) {
             // Files hold gamma in thousandths, so 1500 / 1000 gives 1.5. The row above shows that
             // 1000, which is 1.0, does not count as given.
             EXPECT_EQ(o[OptSlot::Gamma].given, 1);
             EXPECT_FLOAT_EQ(o[OptSlot::Gamma].real, 1.5f);
         }},
        {"gamma_1_on_command_line_is_given", {"-g", "1.0"}, {{"vrn.cfg", {{"gamma", 1500}}}}, true, "",
         [](const OptionSet& o) {
             // Unlike 1000 in a file, an explicit 1.0 counts as given, and that keeps the 1500 in
             // vrn.cfg from replacing it.
             EXPECT_EQ(o[OptSlot::Gamma].given, 1);
             EXPECT_EQ(o[OptSlot::Gamma].real, 1.0f);
         }},
        {"gamma_junk", {"-g", "1.2x"}, {}, false, "Error: Junk characters in argument 'gamma correction'.", nullptr},
        {"gamma_nan", {"-g", "nan"}, {}, false, "Error: Invalid value for 'gamma correction'.", nullptr},
        {"difficulty_3", {"--difficulty", "3"}, {}, true, "",
         [](const OptionSet&) {
             // The two globals differ for 3: g_optDifficulty keeps the choice while g_difficulty
             // is 0. The next row shows that 2 reaches both unchanged.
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
             // Volumes become a scale of value / 100 with a ceiling of 1.0: 20 gives 0.2 and the
             // 50 in the file is ignored, while 150 is limited to 1.0. Precedence is decided per
             // option, so sfxvol is still read from the file.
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
             // The file offers a boolean, an integer and a string where other types are wanted, so
             // all three settings keep their defaults.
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
             // --nosubtitles beats the true in vrn.cfg; the other switches were not given and
             // follow their files.
             EXPECT_EQ(g_optSubtitles, 0);
             EXPECT_EQ(g_opt3doMusic, 0);
             EXPECT_EQ(g_optInfiniteFuel, 1);
             EXPECT_EQ(g_optAutoButtons, 0);
             EXPECT_EQ(g_optSmoothMelee, 3);  // "qz.smoothmelee" is no key of ours
         }},
        {"look_from_file", {"--menu", "3do"}, {{"vrn.cfg", {{"textmenu", false}, {"textgradients", true}}}}, true, "",
         [](const OptionSet&) {
             EXPECT_EQ(g_optTextMenu, 1);
             EXPECT_EQ(g_optTextGradients, 1);
         }},
        {"alwaysgl_before_usegl", {}, {{"vrn.cfg", {{"alwaysgl", true}, {"usegl", false}}}}, true, "",
         [](const OptionSet& o) { EXPECT_EQ(o[OptSlot::OpenGL].value, 1); }},
        {"resolution_command_line_wins", {"-r", "800x600"}, {{"vrn.cfg", {{"reswidth", 1024}, {"resheight", 768}}}},
         true, "",
         [](const OptionSet& o) {
             // Width and height both come from -r and are not mixed with 1024x768. The next row
             // has a width alone in the file, which is not enough to replace the default 640.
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
             // Player 1 is index 0 and player 2 index 1. The file may set dead zones that the
             // command line refuses; 100 is kept and 40000 comes out as 6881.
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
             // Sides are numbered from 1 in the options and from 0 in the array. Naming a host
             // makes that side connect instead of listen; side 2 got only a port and still
             // listens.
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
             // Stops this check before a null list is indexed. Both spellings, "--addon one" and
             // "--addon=two", add to the same list in command line order, and a null entry marks
             // its end.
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
             // A file read would have given 0.5 and 1 here, so these defaults show that --safe
             // kept both files out.
             EXPECT_EQ(g_musicVolumeScale, 1.0f);
             EXPECT_EQ(g_optInfiniteFuel, 0);
         }},
    };
}

class OptionCases : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionCases, ParseAndMerge)
{
    const OptionCase& c = GetParam();
    // Must be constructed before RunCase, which does not pass it on to the merge.
    fakes::MapConfigSource source(c.files);
    // Static, so cases run in one process share it and parsing has to reset what the previous row
    // left: the row after 800x600 expects a width of 640 again.
    static OptionSet options;
    RunCase(c, options, source);
}

// The lambda makes each row's name the suffix of its test, so gtest needs the names to be unique
// and built from letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CommandLineAndConfig, OptionCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// Runs a command line through parsing and the merge; returns the fake source.
void ParseAndMerge(std::vector<std::string> args, fakes::MapConfigSource& source, OptionSet& options)
{
    // Expects a successful parse with no messages, so this helper suits only valid command lines.
    // The files field stays empty because the caller's source already holds them.
    OptionCase c{"", std::move(args), {}, true, "", nullptr};
    RunCase(c, options, source);
}

TEST(ConfigurationMerge, LoadsTheThreeFilesWithTheirPrefixesAndRemovesKeyNames)
{
    fakes::MapConfigSource source({{"vrn.cfg", {{"keys.3.name", std::string("Arrows")}}}});
    static OptionSet options;
    ParseAndMerge({}, source, options);
    // The comparison includes the order of loading; each entry is the file name and its prefix
    // joined by a colon.
    EXPECT_EQ(source.loaded, (std::vector<std::string>{"vrn.cfg:config.", "cheats.cfg:cheat.", "brimhold.cfg:qz."}));
    // Removal is requested for all six names, although the files define only the third.
    EXPECT_EQ(source.removed,
              (std::vector<std::string>{"config.keys.1.name", "config.keys.2.name", "config.keys.3.name",
                                        "config.keys.4.name", "config.keys.5.name", "config.keys.6.name"}));
    // Loading put this key into the index, so it can be gone only if removal runs after the files
    // are read.
    EXPECT_EQ(source.index.count("config.keys.3.name"), 0u);
}

TEST(ConfigurationMerge, SafeModeStillRemovesKeyNames)
{
    fakes::MapConfigSource source;
    static OptionSet options;
    ParseAndMerge({"--safe"}, source, options);
    // With --safe no file may even be asked for, but the six removals do not depend on loading.
    EXPECT_TRUE(source.loaded.empty());
    EXPECT_EQ(source.removed.size(), 6u);
}

TEST(ConfigurationMerge, ClearsStartDeviceAndUpgradeChoices)
{
    fakes::MapConfigSource source;
    static OptionSet options;
    // Non-zero values are planted first, so the zeros checked below must come from the run itself.
    g_startDeviceOptions[27] = 5;
    g_startUpgradeOptions[12] = 5;
    ParseAndMerge({}, source, options);
    EXPECT_EQ(g_startDeviceOptions[27], 0);
    EXPECT_EQ(g_startUpgradeOptions[12], 0);
}

TEST(OptionErrors, LongMessagesAreCutAndTerminated)
{
    // The message buffer is global and may still hold text from an earlier test.
    ClearOptionErrors();
    std::string longText(600, 'x');
    AppendOptionError("%s", "first");
    AppendOptionError("%s", longText.c_str());
    // 6 characters for "first" and its newline plus 600 more make 606, which must overfill the
    // buffer for this test to mean anything. One byte stays reserved for the terminator.
    EXPECT_EQ(std::strlen(g_optionErrors), OPTION_ERRORS_SIZE - 1);
    // The newline separates two messages, and the earlier one survives when the later one is cut.
    EXPECT_EQ(std::string(g_optionErrors, 6), "first\n");
    AppendOptionError("%s", "more");  // no room left: nothing changes, no overrun
    EXPECT_EQ(std::strlen(g_optionErrors), OPTION_ERRORS_SIZE - 1);
    // Leaves the shared buffer empty for whatever test runs next.
    ClearOptionErrors();
}

TEST(LongOptions, TableHas113RowsEndedByZeroRow)
{
    auto table = LongOptionTable();
    // 113 options at indexes 0 to 112 plus the closing row make 114. The ASSERT keeps the fixed
    // indexes below within the table.
    ASSERT_EQ(table.size(), 114u);
    // A null name is the end mark for code that walks the table without knowing its size.
    EXPECT_EQ(table.back().name, nullptr);
    EXPECT_STREQ(table[0].name, "res");
    EXPECT_STREQ(table[112].name, "netdelay");
    // Pins the code of the last option, so inserting or renumbering rows shows up here.
    EXPECT_EQ(table[112].val, 1090);
}

}  // namespace
