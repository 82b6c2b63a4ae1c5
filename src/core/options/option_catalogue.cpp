/*
 * Drives the command line and the configuration files from one table, kRows, whose rows name an
 * option, a configuration key or both. SetOptionDefaults comes first; RunOptionAction then applies
 * one parsed option at a time, and ReadConfigurationKeys fills slots from the installed
 * ConfigSource. A slot's given mark carries the precedence of the command line over the files.
 * CopyOptionsToGlobals finally publishes the slots to the program's globals. A few options skip
 * the slots and write their globals while parsing, so SetOptionDefaults resets those as well.
 */
#include "core/options/option_catalogue.h"

#include <array>
#include <cstring>
#include <iterator>

#include "core/options/config_source.h"
#include "core/options/netplay_settings.h"
#include "core/options/option_globals.h"

namespace {

// Selects the case in RunOptionAction. Accel, SetGlobal and the Net actions write globals directly
// and leave no given mark; no row pairs them with a configuration key.
enum class Action : uint8_t {
    SwitchOn,       // slot := 1, given
    SwitchOff,      // slot := 0, given
    Int,            // ranged integer into the slot
    Choice,         // name from a choice list into the slot
    Volume,         // percentage into the slot's real value
    PlanetTexture,  // "vrn" 1 or "3do" 0
    Resolution,     // WIDTHxHEIGHT
    Gamma,          // strtod value
    Path,           // text kept
    Addon,          // appended to the addon list
    Accel,          // stored at once in ForcedScalePlatform
    Help,
    Version,
    SetGlobal,      // a global := 1 at once
    DeadZone,       // always refused
    NetHost,        // player's host, not listening
    NetPort,        // player's port
    NetDelay,       // input delay, below 36
};

// Selects how ReadRowKey takes a row's key. It is independent of the action: --nogl switches the
// slot off, while its key "config.usegl" is read as a plain boolean.
enum class Reader : uint8_t {
    None,
    Bool,        // B
    ChoiceBool,  // C(onTrue, onFalse)
    Choice,      // L(list)
    Volume,      // V
    DeadZone,    // D
    Int,         // I, optionally adjusted
    Resolution,  // "config.reswidth" and "config.resheight"
    AlwaysGL,    // BOOLEAN true switches GL on
    Gamma,       // 30..9900 thousandths, not exactly 1.0
};

// The member defaults are relied on by the rows, which set only what they need. A slot left at
// Count means the row has none, so neither its action nor its reader may index the slots.
struct OptionRow {
    const char* name = nullptr;  // long name, null for a configuration key alone
    int hasArg = no_argument;
    int value = 0;               // short letter or 1000-1090
    Action action = Action::SwitchOn;
    OptSlot slot = OptSlot::Count;
    const char* label = nullptr;
    // Both bounds are inclusive, and unsigned so that RunIntAction can reject negative numbers
    // with the upper bound alone.
    uint32_t lo = 0, hi = 0;
    const char* rangeMessage = nullptr;  // may take lo and hi as %d, see boundsInMessage
    bool boundsInMessage = false;
    const ChoiceEntry* list = nullptr;
    const char* displayName = nullptr;
    const char* key = nullptr;
    Reader reader = Reader::None;
    int32_t onTrue = 0, onFalse = 0;
    int32_t (*adjust)(int32_t) = nullptr;  // applied to an integer read from a key
    int index = 0;                         // path, player or global selector
};

// Replaces an out-of-range seed from a file, where the command line refuses it: 2 and 2147483645
// become 16807, while 3 and 2147483644 are kept.
int32_t AdjustCustomSeed(int32_t n) { return (n < 3 || n > 2147483644) ? 16807 : n; }
// A file value of 3 turns into 0, while 2 is kept.
int32_t AdjustNomad(int32_t n) { return n > 2 ? 0 : n; }
// A file value of 51 turns into 11, while 50 is kept.
int32_t AdjustNebulaeVolume(int32_t n) { return n > 50 ? 11 : n; }

// The order is fixed by the index members in kRows: --melee uses 0, --loadgame 1 and --noclassic
// 2.
int32_t* const kImmediateGlobals[] = {&g_optMelee, &g_optLoadGame, &g_optNoClassic};

constexpr int kPath(OptPath p) { return static_cast<int>(p); }

using S = OptSlot;
using A = Action;
using R = Reader;
constexpr int REQ = required_argument;
constexpr int NO = no_argument;

// The row macros add "S::" to the slot argument, so rows give the bare enumerator. The key given
// here is read as a boolean, so a file can also switch the slot off, which the option itself can't
// do.
#define SWITCH(nm, v, sl, k) \
    {.name = nm, .hasArg = NO, .value = v, .action = A::SwitchOn, .slot = S::sl, .key = k, .reader = R::Bool}
// The command line takes a name from kLookChoices, but the key is a boolean: true stands for 1 and
// false for 2.
#define LOOK(nm, v, sl, disp, k)                                                                   \
    {.name = nm, .hasArg = REQ, .value = v, .action = A::Choice, .slot = S::sl, .list = kLookChoices, \
     .displayName = disp, .key = k, .reader = R::ChoiceBool, .onTrue = 1, .onFalse = 2}
#define INT(nm, v, sl, lab, l, h, msg, k) \
    {.name = nm, .hasArg = REQ, .value = v, .action = A::Int, .slot = S::sl, .label = lab, .lo = l, .hi = h, \
     .rangeMessage = msg, .key = k, .reader = R::Int}
// Like INT, with a function that repairs a value read from a file instead of refusing it.
#define INT_ADJ(nm, v, sl, lab, l, h, msg, k, fn) \
    {.name = nm, .hasArg = REQ, .value = v, .action = A::Int, .slot = S::sl, .label = lab, .lo = l, .hi = h, \
     .rangeMessage = msg, .key = k, .reader = R::Int, .adjust = fn}
// Has no key, so these paths are taken from the command line alone.
#define PATH(nm, v, p) {.name = nm, .hasArg = REQ, .value = v, .action = A::Path, .index = kPath(OptPath::p)}
// The option is refused whenever it is used; the slot gets its value from the key.
#define DEADZONE(nm, v, sl, k) \
    {.name = nm, .hasArg = REQ, .value = v, .action = A::DeadZone, .slot = S::sl, .key = k, .reader = R::DeadZone}
// The null name keeps the row out of the getopt table and out of FindRow, so its default action,
// SwitchOn, is never run.
#define KEY_ONLY(sl, k, rd) {.name = nullptr, .slot = S::sl, .key = k, .reader = R::rd}

// The long options in the order of the getopt table, then the configuration
// keys that have no option. Keys are read in this order too; of them only
// "config.alwaysgl" before "config.usegl" changes the result.
constexpr OptionRow kRows[] = {
    {.name = "res", .hasArg = REQ, .value = 'r', .action = A::Resolution, .reader = R::Resolution},
    INT("fullscreen", 'f', Fullscreen, "Fullscreen", 0, 2, "\nFullscreen has to be 0, 1, or 2.\n",
        "config.fullscreen"),
    {.name = "opengl", .hasArg = NO, .value = 'o', .action = A::SwitchOn, .slot = S::OpenGL,
     .key = "config.alwaysgl", .reader = R::AlwaysGL},
    {.name = "scale", .hasArg = REQ, .value = 'c', .action = A::Choice, .slot = S::Scaler, .list = kScalerChoices,
     .displayName = "--scale or -c", .key = "config.scaler", .reader = R::Choice},
    {.name = "meleezoom", .hasArg = REQ, .value = 'b', .action = A::Choice, .slot = S::MeleeZoom,
     .list = kBattleZoomChoices, .displayName = "--meleezoom or -b", .key = "config.smoothmelee",
     .reader = R::ChoiceBool, .onTrue = 3, .onFalse = 0},
    SWITCH("scanlines", 's', Scanlines, "config.scanlines"),
    SWITCH("fps", 'p', ShowFps, "config.showfps"),
    PATH("configdir", 'C', ConfigDir),
    PATH("contentdir", 'n', ContentDir),
    {.name = "help", .hasArg = NO, .value = 'h', .action = A::Help},
    {.name = "musicvol", .hasArg = REQ, .value = 'M', .action = A::Volume, .slot = S::MusicVol,
     .label = "music volume", .key = "config.musicvol", .reader = R::Volume},
    {.name = "sfxvol", .hasArg = REQ, .value = 'S', .action = A::Volume, .slot = S::SfxVol,
     .label = "sfx volume", .key = "config.sfxvol", .reader = R::Volume},
    {.name = "speechvol", .hasArg = REQ, .value = 'T', .action = A::Volume, .slot = S::SpeechVol,
     .label = "speech volume", .key = "config.speechvol", .reader = R::Volume},
    {.name = "audioquality", .hasArg = REQ, .value = 'q', .action = A::Choice, .slot = S::AudioQuality,
     .list = kAudioQualityChoices, .displayName = "--audioquality or -q", .key = "config.audioquality",
     .reader = R::Choice},
    {.name = "nosubtitles", .hasArg = NO, .value = 'u', .action = A::SwitchOff, .slot = S::Subtitles,
     .key = "config.subtitles", .reader = R::Bool},
    {.name = "gamma", .hasArg = REQ, .value = 'g', .action = A::Gamma, .slot = S::Gamma, .key = "config.gamma",
     .reader = R::Gamma},
    PATH("logfile", 'l', LogFile),
    LOOK("intro", 'i', Movies3do, "--intro or -i", "config.3domovies"),
    {.name = "version", .hasArg = NO, .value = 'v', .action = A::Version},
    {.name = "windowed", .hasArg = NO, .value = 'w', .action = A::SwitchOff, .slot = S::Fullscreen},
    {.name = "nogl", .hasArg = NO, .value = 'x', .action = A::SwitchOff, .slot = S::OpenGL, .key = "config.usegl",
     .reader = R::Bool},
    SWITCH("keepaspectratio", 'k', KeepAspect, "config.keepaspectratio"),
    INT("cscan", 1000, IconicScan, "Coarse Scans", 0, 3, "\nCoarse Scan has to be 0, 1, 2 or 3.\n",
        "config.iconicscan"),
    LOOK("menu", 1001, TextMenu, "--menu", "config.textmenu"),
    LOOK("font", 1002, TextGradients, "--font", "config.textgradients"),
    LOOK("shield", 1003, PulseShield, "--shield", "config.pulseshield"),
    LOOK("scroll", 1004, SmoothScroll, "--scroll", "config.smoothscroll"),
    {.name = "sound", .hasArg = REQ, .value = 1005, .action = A::Choice, .slot = S::SoundDriver,
     .list = kSoundDriverChoices, .displayName = "--sound", .key = "config.audiodriver", .reader = R::Choice},
    SWITCH("stereosfx", 1006, PositionalSfx, "config.positionalsfx"),
    {.name = "addon", .hasArg = REQ, .value = 1007, .action = A::Addon},
    PATH("addondir", 1008, AddonDir),
    {.name = "accel", .hasArg = REQ, .value = 1009, .action = A::Accel},
    {.name = "safe", .hasArg = NO, .value = 1010, .action = A::SwitchOn, .slot = S::Safe},
    PATH("renderer", 1011, Renderer),
    SWITCH("temustahp", 1012, TemuStahp, "cheat.temuStahp"),
    INT("precursormode", 1013, GodModes, "God Modes", 0, 2, "\nGod Mode has to be 0, 1, or 2.\n",
        "cheat.godModes"),
    INT("timedilation", 1014, TimeDilation, "Time Dilation scale", 0, 2,
        "\nTime Dilation scale has to be 0, 1, or 2.\n", "cheat.timeDilation"),
    SWITCH("bubblewarp", 1015, BubbleWarp, "cheat.bubbleWarp"),
    SWITCH("unlockships", 1016, UnlockShips, "cheat.unlockShips"),
    SWITCH("headstart", 1017, HeadStart, "cheat.headStart"),
    SWITCH("autobuttons", 1018, AutoButtons, "qz.autoButtons"),
    SWITCH("infiniteru", 1019, InfiniteRU, "cheat.infiniteRU"),
    SWITCH("skipintro", 1020, SkipIntro, "qz.skipIntro"),
    SWITCH("mainmenumusic", 1021, MainMenuMusic, "qz.mainMenuMusic"),
    SWITCH("nebulae", 1022, Nebulae, "qz.nebulae"),
    SWITCH("orbitingplanets", 1023, OrbitingPlanets, "qz.orbitingPlanets"),
    SWITCH("texturedplanets", 1024, TexturedPlanets, "qz.texturedPlanets"),
    INT("dateformat", 1025, DateFormat, "Date Format", 0, 3, "\nDate Format has to be 0, 1, 2, or 3.\n",
        "qz.dateFormat"),
    SWITCH("infinitefuel", 1026, InfiniteFuel, "cheat.infiniteFuel"),
    SWITCH("partialpickup", 1027, PartialPickup, "qz.partialPickup"),
    SWITCH("submenu", 1028, Submenu, "qz.submenu"),
    SWITCH("infinitecredits", 1029, InfiniteCredits, "cheat.infiniteCredits"),
    SWITCH("customborder", 1030, CustomBorder, "qz.customBorder"),
    INT("seedtype", 1031, SeedType, "Seed Type", 0, 3, "\nSeed Type has to be 0, 1, 2, or 3.\n", "qz.seedType"),
    {.name = "customseed", .hasArg = REQ, .value = 1032, .action = A::Int, .slot = S::CustomSeed,
     .label = "Custom Seed", .lo = 3, .hi = 2147483644,
     .rangeMessage = "\nCustom Seed can not be less than %d or greater than %d.\n", .boundsInMessage = true,
     .key = "qz.customSeed", .reader = R::Int, .adjust = AdjustCustomSeed},
    SWITCH("shipseed", 1033, ShipSeed, "qz.shipSeed"),
    INT("spherecolors", 1034, SphereColors, "Sphere Colors", 0, 1, "\nSphere Colors has to 0 or 1.\n",
        "qz.sphereColors"),
    INT("spacemusic", 1035, SpaceMusic, "Ambient Space Music", 0, 2,
        "\nAmbient Space Music has to be 0, 1, or 2.\n", "qz.spaceMusic"),
    SWITCH("wholefuel", 1036, WholeFuel, "qz.wholeFuel"),
    INT("dirjoystick", 1037, DirJoyP1, "Directional Joystick", 0, 4,
        "\nDirectional Joystick has to be 0, 1, 2, 3, or 4.\n", "qz.dirJoyP1"),
    LOOK("landerhold", 1038, LanderHold, "--landerhold", "qz.landerHold"),
    LOOK("scrtrans", 1039, ScrTransition, "--scrtrans", "qz.scrTransition"),
    {.name = "melee", .hasArg = NO, .value = 1077, .action = A::SetGlobal, .index = 0},
    {.name = "loadgame", .hasArg = NO, .value = 1078, .action = A::SetGlobal, .index = 1},
    INT("difficulty", 1040, Difficulty, "Difficulty", 0, 3, "\nDifficulty has to be 0, 1, 2, or 3.\n",
        "qz.difficulty"),
    INT("fuelrange", 1041, FuelRange, "Fuel range indicator", 0, 3,
        "\nFuel range indicator has to be 0, 1, 2, or 3.\n", "qz.fuelRange"),
    SWITCH("extended", 1042, Extended, "qz.extended"),
    INT_ADJ("nomad", 1043, Nomad, "Nomad Mode type", 0, 2, "\nNomad Mode has to be 0, 1, or 2.\n", "qz.nomad",
            AdjustNomad),
    SWITCH("gameover", 1044, GameOver, "qz.gameOver"),
    SWITCH("shipdirectionip", 1045, ShipDirectionIP, "qz.shipDirectionIP"),
    SWITCH("hazardcolors", 1046, HazardColors, "qz.hazardColors"),
    SWITCH("plimcompfont", 1047, PlimCompFont, "qz.plimCompFont"),
    INT("controllertype", 1048, ControllerType, "Controller Type", 0, 2,
        "\nController type has to be 0, 1, or 2.\n", "qz.controllerType"),
    SWITCH("smartautopilot", 1049, SmartAutoPilot, "qz.smartAutoPilot"),
    LOOK("tintplansphere", 1050, TintPlanSphere, "--tintplansphere", "qz.tintPlanSphere"),
    LOOK("planetstyle", 1051, PlanetStyle, "--planetstyle", "qz.planetStyle"),
    INT("starbackground", 1052, StarBackground, "Star Background", 0, 3,
        "\nStar background has to be between 0-3.\n", "qz.starBackground"),
    LOOK("scanstyle", 1053, ScanStyle, "--scanstyle", "qz.scanStyle"),
    SWITCH("nonstoposcill", 1054, NonStopOscill, "qz.nonStopOscill"),
    LOOK("scopestyle", 1055, ScopeStyle, "--scopestyle", "qz.scopeStyle"),
    SWITCH("animhyperstars", 1056, HyperStars, "qz.hyperStars"),
    LOOK("landerview", 1057, LanderStyle, "--landerview", "qz.landerStyle"),
    {.name = "planettexture", .hasArg = REQ, .value = 1058, .action = A::PlanetTexture, .slot = S::PlanetTexture,
     .displayName = "--planettexture", .key = "qz.planetTexture", .reader = R::Bool},
    LOOK("sisenginecolor", 1059, FlagshipColor, "--sisenginecolor", "qz.flagshipColor"),
    SWITCH("nohqencounters", 1060, NoHQEncounters, "cheat.noHQEncounters"),
    SWITCH("decleanse", 1061, DeCleansing, "cheat.deCleansing"),
    SWITCH("nomeleeobstacles", 1062, MeleeObstacles, "cheat.meleeObstacles"),
    SWITCH("showvisitstars", 1063, ShowVisitedStars, "qz.showVisitedStars"),
    SWITCH("unscaledstarsystem", 1064, UnscaledStarSystem, "qz.unscaledStarSystem"),
    INT("spheretype", 1065, SphereType, "Sphere Type", 0, 2, "\nSphere Type has to be between 0-2\n",
        "qz.sphereType"),
    INT_ADJ("nebulaevol", 1079, NebulaeVol, "Nebulae Volume", 0, 50, "\nNebulae volume has to be between 0-50\n",
            "qz.nebulaevol", AdjustNebulaeVolume),
    SWITCH("slaughtermode", 1066, SlaughterMode, "qz.slaughterMode"),
    SWITCH("advancedautopilot", 1067, AdvancedAutoPilot, "qz.advancedAutoPilot"),
    SWITCH("meleetooltips", 1068, MeleeToolTips, "qz.meleeToolTips"),
    INT("musicresume", 1069, MusicResume, "Music Resume", 0, 2, "\nMusic Resume has to be between 0-2\n",
        "qz.musicResume"),
    {.name = "windowtype", .hasArg = REQ, .value = 1070, .action = A::Int, .slot = S::WindowType,
     .label = "Window Type", .lo = 0, .hi = 2, .rangeMessage = "\nWindow type has to be between 0-2\n",
     .key = "qz.windowType", .reader = R::Int},
    {.name = "noclassic", .hasArg = NO, .value = 1080, .action = A::SetGlobal, .index = 2},
    SWITCH("scatterelements", 1071, ScatterElements, "qz.scatterElements"),
    SWITCH("showupgrades", 1072, ShowUpgrades, "qz.showUpgrades"),
    SWITCH("fleetpointsys", 1073, FleetPointSys, "qz.fleetPointSys"),
    SWITCH("shipstore", 1074, ShipStore, "qz.shipStore"),
    SWITCH("captainnames", 1075, CaptainNames, "qz.captainNames"),
    SWITCH("dosmenus", 1076, DosMenus, "qz.dosMenus"),
    LOOK("hyperspacecolor", 1081, HyperSpaceColor, "--hyperspacecolor", "qz.hyperSpaceColor"),
    DEADZONE("deadzoneleftp1", 1082, DeadZoneLeftP1, "qz.deadZoneLeftP1"),
    DEADZONE("deadzonerightp1", 1083, DeadZoneRightP1, "qz.deadZoneRightP1"),
    DEADZONE("deadzoneleftp2", 1084, DeadZoneLeftP2, "qz.deadZoneLeftP2"),
    DEADZONE("deadzonerightp2", 1085, DeadZoneRightP2, "qz.deadZoneRightP2"),
    {.name = "nethost1", .hasArg = REQ, .value = 1086, .action = A::NetHost, .index = 0},
    {.name = "netport1", .hasArg = REQ, .value = 1087, .action = A::NetPort, .index = 0},
    {.name = "nethost2", .hasArg = REQ, .value = 1088, .action = A::NetHost, .index = 1},
    {.name = "netport2", .hasArg = REQ, .value = 1089, .action = A::NetPort, .index = 1},
    {.name = "netdelay", .hasArg = REQ, .value = 1090, .action = A::NetDelay, .label = "network input delay"},

    KEY_ONLY(Music3do, "config.3domusic", Bool),
    KEY_ONLY(RemixMusic, "config.remixmusic", Bool),
    KEY_ONLY(Speech, "config.speech", Bool),
    KEY_ONLY(ResolutionFactor, "config.resolutionfactor", Int),
    KEY_ONLY(LoresBlowup, "config.loresBlowupScale", Int),
    KEY_ONLY(DellaMusic, "qz.dellaMusic", Bool),
    KEY_ONLY(DirJoyP2, "qz.dirJoyP2", Int),
};

#undef SWITCH
#undef LOOK
#undef INT
#undef INT_ADJ
#undef PATH
#undef DEADZONE
#undef KEY_ONLY

// Counts the named rows at compile time, because the size of kLongOptions has to be a constant.
constexpr size_t CountLongOptions()
{
    size_t n = 0;
    for (const OptionRow& r : kRows)
        n += r.name != nullptr;
    return n;
}
constexpr size_t kLongOptionCount = CountLongOptions();
// Adding or removing a named row stops the build here until the number is changed too.
static_assert(kLongOptionCount == 113, "the command line has 113 long options");

// A null global or realGlobal means that the slot has no such variable, and CopyOptionsToGlobals
// skips it.
struct SlotDefault {
    int32_t value;
    float real;
    int32_t* global;
    float* realGlobal;
};

// Indexed by the numeric value of OptSlot, so the entries must stand in the order of the
// enumerators.
const SlotDefault kSlotDefaults[] = {
#define VRN_SLOT_DEFAULT(id, def, realDef, global, realGlobal) {def, realDef, global, realGlobal},
    VRN_OPTION_SLOTS(VRN_SLOT_DEFAULT)
#undef VRN_SLOT_DEFAULT
};
// Catches a list that is longer or shorter than the slot count; it can't catch a wrong order.
static_assert(std::size(kSlotDefaults) == OPTION_SLOT_COUNT);

// The extra element is the all-zero entry at which getopt_long stops searching. The null flag
// pointer makes getopt_long return the row's value, which is what RunOptionAction expects.
constexpr std::array<option, kLongOptionCount + 1> kLongOptions = [] {
    std::array<option, kLongOptionCount + 1> table{};
    size_t i = 0;
    for (const OptionRow& r : kRows) {
        if (r.name)
            table[i++] = option{r.name, r.hasArg, nullptr, r.value};
    }
    table[i] = option{nullptr, 0, nullptr, 0};
    return table;
}();

// The first match wins, so values must be unique among the named rows. A short option and its long
// form share one row: -f and --fullscreen both arrive as 'f'. Null means that no named row has the
// value.
const OptionRow* FindRow(int value)
{
    for (const OptionRow& r : kRows) {
        if (r.name && r.value == value)
            return &r;
    }
    return nullptr;
}

// Leaves the slot untouched unless the text parses and lies within the bounds, so a refused option
// never looks given.
bool RunIntAction(OptionSet& options, const OptionRow& row, const char* arg)
{
    int32_t n;
    if (ParseIntOption(arg, &n, row.label) != 0)
        return false;
    // As unsigned, -1 becomes 4294967295 and fails the test against hi, so a negative number is
    // refused even where lo is 0.
    uint32_t u = static_cast<uint32_t>(n);
    if (u < row.lo || u > row.hi) {
        // Only a message with two %d may serve as the format; the others go through "%s" and are
        // printed as they stand.
        if (row.boundsInMessage)
            AppendOptionError(row.rangeMessage, static_cast<int>(row.lo), static_cast<int>(row.hi));
        else
            AppendOptionError("%s", row.rangeMessage);
        return false;
    }
    OptionSlot& slot = options[row.slot];
    slot.value = n;
    slot.given = 1;
    return true;
}

// Reads one row's key into its slot. Most cases hand the slot to a helper; AlwaysGL and Gamma
// check the given mark here themselves.
void ReadRowKey(OptionSet& options, const OptionRow& row)
{
    if (row.reader == Reader::None)
        return;
    const ConfigSource& src = ConfigSource_current();
    if (row.reader == Reader::Resolution) {
        // Both keys must be integers, so a file with only a width changes nothing. A resolution
        // from the command line keeps the files out altogether.
        if (!options.resGiven && src.isInt("config.reswidth") && src.isInt("config.resheight")) {
            options.resWidth = src.getInt("config.reswidth");
            options.resHeight = src.getInt("config.resheight");
        }
        return;
    }
    // Only rows with a real slot get this far, because None and Resolution have returned above.
    OptionSlot& slot = options[row.slot];
    switch (row.reader) {
    case Reader::None:
        break;
    case Reader::Bool:
        ReadBoolConfig(&slot, row.key);
        break;
    case Reader::ChoiceBool:
        ReadChoiceBoolConfig(&slot, row.key, row.onTrue, row.onFalse);
        break;
    case Reader::Choice:
        ReadChoiceConfig(&slot, row.key, row.list);
        break;
    case Reader::Volume:
        ReadVolumeConfig(&slot, row.key);
        break;
    case Reader::DeadZone:
        ReadDeadZoneConfig(&slot, row.key);
        break;
    case Reader::Int:
        // The repair runs only when ReadIntConfig reports that it read a value.
        if (ReadIntConfig(&slot, row.key) && row.adjust)
            slot.value = row.adjust(slot.value);
        break;
    case Reader::Resolution:
        break;
    case Reader::AlwaysGL:
        // A true value marks the slot as given, which keeps the later "config.usegl" row from
        // switching GL off again. A false value changes nothing and leaves the decision to that
        // row. This is why the two rows may not change places.
        if (!slot.given && src.isBool(row.key) && src.getBool(row.key)) {
            slot.value = 1;
            slot.given = 1;
        }
        break;
    case Reader::Gamma:
        if (!slot.given && src.isInt(row.key)) {
            int32_t n = src.getInt(row.key);
            // The bounds are inclusive: 30 gives 0.03 and 9900 gives 9.9, while 20 is ignored.
            if (n >= 30 && n <= 9900) {
                float g = static_cast<float>(n) / 1000.0f;
                // A key of 1000 gives exactly 1.0 and is treated as if it were absent, so the slot
                // keeps its default and stays not given.
                if (g != 1.0f) {
                    slot.real = g;
                    slot.given = 1;
                }
            }
        }
        break;
    }
}

}  // namespace

// Gives the integer default only, not the real one. The index isn't checked, so Count must not be
// passed.
int32_t OptionDefault(OptSlot slot) { return kSlotDefaults[static_cast<int>(slot)].value; }

// Puts back everything an earlier parse may have changed, including globals outside the option
// set. It must run before the first RunOptionAction, since it clears the given marks and the
// collected error messages.
void SetOptionDefaults(OptionSet& options)
{
    for (int i = 0; i < OPTION_SLOT_COUNT; ++i)
        options.slots[i] = OptionSlot{kSlotDefaults[i].value, kSlotDefaults[i].real, 0};
    options.resWidth = 640;
    options.resHeight = 480;
    options.resGiven = 0;
    for (const char*& p : options.paths)
        p = nullptr;
    // The addon list always ends with a null pointer, even when it is empty, so that it can be
    // handed on as a plain null-terminated array.
    options.addons.assign(1, nullptr);
    options.runMode = RunMode::Run;
    options.error = false;
    // These globals have no slot, so the loop over the slots doesn't reach them.
    for (int32_t* g : kImmediateGlobals)
        *g = 0;
    ForcedScalePlatform = 0;
    ResetNetplaySettings();
    ClearOptionErrors();
}

// The span includes the closing zero entry, so its data can go straight to getopt_long.
std::span<const option> LongOptionTable(void) { return kLongOptions; }

// Gives two answers: *known tells whether the value belongs to an option, and the result tells
// whether the option was accepted. Both are false for an unknown value, so a caller must look at
// *known first to choose the right message. The known pointer must not be null.
bool RunOptionAction(OptionSet& options, int value, const char* arg, bool* known)
{
    const OptionRow* found = FindRow(value);
    *known = found != nullptr;
    if (!found)
        return false;
    const OptionRow& row = *found;
    switch (row.action) {
    case Action::SwitchOn:
        options[row.slot].value = 1;
        // The mark is what keeps a configuration file from replacing the value later.
        options[row.slot].given = 1;
        return true;
    // Shares slots with other options, so the last one on the command line wins: "-f 2 -w" leaves
    // Fullscreen at 0, and "-w -f 2" leaves it at 2.
    case Action::SwitchOff:
        options[row.slot].value = 0;
        options[row.slot].given = 1;
        return true;
    case Action::Int:
        return RunIntAction(options, row, arg);
    case Action::Choice:
        if (ParseChoiceOption(&options[row.slot], arg, row.list))
            return true;
        // The argument may be null, and "%s" must not be given a null pointer.
        AppendOptionError("Invalid argument '%s' to option %s.", arg ? arg : "", row.displayName);
        return false;
    case Action::Volume:
        return ParseVolumeArg(&options[row.slot], arg, row.label);
    case Action::PlanetTexture:
        // The names map straight to numbers here, without a choice list; the slot is marked as
        // given only after one of them matched.
        if (arg && std::strcmp(arg, "vrn") == 0) {
            options[row.slot].value = 1;
        } else if (arg && std::strcmp(arg, "3do") == 0) {
            options[row.slot].value = 0;
        } else {
            AppendOptionError("Invalid argument '%s' to option %s.", arg ? arg : "", row.displayName);
            AppendOptionError("\nPlanet Texture can only be set to '3do' or 'vrn'\n");
            return false;
        }
        options[row.slot].given = 1;
        return true;
    case Action::Resolution:
        if (!ParseResolutionArg(arg, &options.resWidth, &options.resHeight))
            return false;
        // Set only after a successful parse, since it shuts out the resolution keys of the files.
        options.resGiven = 1;
        return true;
    case Action::Gamma:
        return ParseGammaArg(&options[row.slot], arg);
    case Action::Path:
        // Keeps the pointer without copying, so the argument text must live as long as the option
        // set. A repeated option replaces the earlier path.
        options.paths[row.index] = arg;
        return true;
    case Action::Addon:
        // Overwrites the closing null and adds a new one: after "--addon a --addon b" the list is
        // "a", "b", null.
        options.addons.back() = arg;
        options.addons.push_back(nullptr);
        return true;
    case Action::Accel: {
        // The value goes directly to ForcedScalePlatform, so no slot records that the option was
        // given.
        const ChoiceEntry* e = FindChoice(kAccelChoices, arg);
        if (!e) {
            AppendOptionError("Invalid argument '%s' to option %s.", arg ? arg : "", "--accel");
            return false;
        }
        ForcedScalePlatform = e->value;
        return true;
    }
    // Only the run mode changes; ParseCommandLine stops reading options once it is no longer Run.
    case Action::Help:
        options.runMode = RunMode::Usage;
        return true;
    case Action::Version:
        options.runMode = RunMode::Version;
        return true;
    case Action::SetGlobal:
        *kImmediateGlobals[row.index] = 1;
        return true;
    case Action::DeadZone:
        AppendOptionError("\nEditing Deadzone in commandline has not yet been implemented\n");
        return false;
    case Action::NetHost:
        // Naming a host also changes the player from waiting for a peer to connecting. A port
        // alone leaves that choice as it was. Index 0 belongs to --nethost1 and index 1 to
        // --nethost2, and the text is kept by pointer.
        g_netplaySettings[row.index].host = arg;
        g_netplaySettings[row.index].listens = 0;
        return true;
    case Action::NetPort:
        g_netplaySettings[row.index].port = arg;
        return true;
    case Action::NetDelay: {
        int32_t n;
        if (ParseIntOption(arg, &n, row.label) != 0)
            return false;
        g_inputDelaySetting = n;
        if (n < 0) {
            AppendOptionError("Network input delay can not be negative: it is a number of frames from 0 to 35.");
            return false;
        }
        // The largest delay accepted is 35.
        if (n >= 36) {
            AppendOptionError("Network input delay is absurdly large.");
            return false;
        }
        return true;
    }
    }
    return false;
}

// Goes through the rows in table order, which decides the outcome where two keys share the OpenGL
// slot. The files must already be loaded into the source.
void ReadConfigurationKeys(OptionSet& options)
{
    for (const OptionRow& row : kRows)
        ReadRowKey(options, row);
}

// Runs after the command line and files are merged, because later changes to the slots don't reach
// the globals.
void CopyOptionsToGlobals(OptionSet& options)
{
    for (int i = 0; i < OPTION_SLOT_COUNT; ++i) {
        const SlotDefault& d = kSlotDefaults[i];
        // Integer and real targets are tested separately, since a slot may feed either one, both
        // or neither.
        if (d.global)
            *d.global = options.slots[i].value;
        if (d.realGlobal)
            *d.realGlobal = options.slots[i].real;
    }
    int32_t difficulty = options[OptSlot::Difficulty].value;
    // The option accepts 0 to 3, but 3 reaches this global as 0. The slot itself still holds 3, so
    // code that must tell the two apart has to look there.
    g_difficulty = difficulty < 3 ? difficulty : 0;
    // Points into the vector's own storage. The option set must outlive the use of g_addonList,
    // and adding another addon afterwards could move the storage and leave the pointer dangling.
    g_addonList = options.addons.data();
}
