/*
 * Builds the option help from one table and prints it through the log. Literal entries are copied
 * as they are; the others serve as a printf format whose single %s receives a name for the value
 * that OptionDefault returns. UsageLines does this expansion anew on each call, and ShowUsage
 * sends the result to standard output by switching the log stream for as long as it takes.
 * Defaults spelled out in literal texts do not follow the option catalogue, so changing such a
 * default means editing its text as well.
 */
#include "core/options/usage_text.h"

#include <cstdio>

#include "core/runtime/log.h"
#include "core/options/option_catalogue.h"

namespace {

// Chooses how a default is worded: None has nothing to fill in, OnOff prints "on" or "off", and
// Look prints "3do" or "pc".
enum class Fill { None, OnOff, Look };

struct UsageLine {
    // For OnOff and Look this is a format string, so a percent sign meant for the reader would
    // have to be doubled there. In a None entry it is copied without formatting and must stay
    // single.
    const char* text;  // with one %s where Fill is not None
    Fill fill;
    // Only the slot's identity is kept, not its default. The value is looked up when the lines are
    // built, so the table does not depend on the catalogue being initialised before it.
    OptSlot slot;
};

// OptSlot::Count merely fills the member. UsageLines does not look at the slot of a None entry, so
// it never reaches OptionDefault.
constexpr UsageLine Lit(const char* t) { return {t, Fill::None, OptSlot::Count}; }
// The text must hold exactly one %s, since UsageLines passes one string argument for it; a second
// one would read an argument that is not there.
constexpr UsageLine OnOff(const char* t, OptSlot s) { return {t, Fill::OnOff, s}; }
// Has the same single %s rule as OnOff, but the default is worded by LookName. Choosing the wrong
// helper still compiles and shows "pc" where "on" or "off" was meant.
constexpr UsageLine Look(const char* t, OptSlot s) { return {t, Fill::Look, s}; }

using S = OptSlot;

// Entries are printed in this order, so the heading lines only make sense directly above their
// group. A text may contain line breaks: the --netdelay entry is one element that prints as two
// lines. Options whose value is a number or a name of another kind carry their default inside the
// text, as --nebulaevol does with 16.
const UsageLine kUsage[] = {
    Lit("Options:"),
    Lit("  -r, --res=WIDTHxHEIGHT (window size, 320x200 to 1920x1440; the picture is scaled to it) (default: 640x480)"),
    Lit("  -f, --fullscreen=MODE (0: window, 1: exclusive fullscreen, 2: desktop fullscreen; default 2)"),
    Lit("  -w, --windowed (same as --fullscreen=0)"),
    Lit("  -o, --opengl (recorded only; the SDL renderer is always used)"),
    Lit("  -x, --nogl (recorded only; the SDL renderer is always used)"),
    OnOff("  -k, --keepaspectratio (keep the picture at 4:3 in any window size) (default: %s)", S::KeepAspect),
    Lit("  -c, --scale=MODE (bilinear, biadapt, biadv, triscan, hq or none (default) )"),
    Lit("  -b, --meleezoom=MODE (step, aka pc, or smooth, aka 3do; default is 3do)"),
    OnOff("  -s, --scanlines (default: %s)", S::Scanlines),
    OnOff("  -p, --fps (default: %s)", S::ShowFps),
    Lit("  -g, --gamma=CORRECTIONVALUE (0.4 to 2.5; default 1.0, which causes no change)"),
    Lit("  -C, --configdir=CONFIGDIR"),
    Lit("  -n, --contentdir=CONTENTDIR (the directory holding the file 'version'; default ./content)"),
    Lit("  -M, --musicvol=VOLUME (0-100, default 100)"),
    Lit("  -S, --sfxvol=VOLUME (0-100, default 100)"),
    Lit("  -T, --speechvol=VOLUME (0-100, default 100)"),
    Lit("  -q, --audioquality=QUALITY (high, medium or low, default high)"),
    Lit("  -u, --nosubtitles"),
    Lit("  -l, --logfile=FILE (sends console output to logfile FILE)"),
    Lit("  --addon ADDON (using a specific addon; may be specified multiple times)"),
    Lit("  --addondir=ADDONDIR (directory where addons reside)"),
    Lit("  --renderer=NAME (SDL render driver, such as opengl or software; default: SDL's choice)"),
    Lit("  --sound=DRIVER (openal, mixsdl, none; default mixsdl)"),
    OnOff("  --stereosfx (enables positional sound effects) (default: %s)", S::PositionalSfx),
    Lit("  --safe (start in safe mode)"),
    Lit("  --nethostN=HOSTNAME (server to connect to for player N (1=bottom, 2=top)"),
    Lit("  --netportN=PORT (port to connect to/listen on for player N (1=bottom, 2=top)"),
    Lit("  --netdelay=FRAMES (number of frames to buffer/delay network input for\n"
        "                    smoother netplay; 0-35, default 2)"),
    Lit("The following options can take either '3do' or 'pc' as an option:"),
    Look("  -i, --intro : Intro/ending version (default: %s)", S::Movies3do),
    Look("  --cscan     : coarse-scan display, pc=text, 3do=hieroglyphs (default: %s)", S::IconicScan),
    Look("  --menu      : menu type, pc=text, 3do=graphical (default: %s)", S::TextMenu),
    Look("  --font      : font types and colors (default: %s)", S::TextGradients),
    Look("  --shield    : slave shield type; pc=static, 3do=throbbing (default: %s)", S::PulseShield),
    Look("  --scroll    : ff/frev during comm.  pc=per-page, 3do=smooth (default: %s)", S::SmoothScroll),
    Lit("\nThe following options are Brimhold specific\n"),
    OnOff("  --temustahp : Enables no damage to flagship in battle (default: %s)", S::TemuStahp),
    Lit("  --precursormode : 0: Off | 1: Infinite ship | 2: No damage (default: 0)"),
    Lit("  --timedilation : 0: Off | 1: Time is slowed down times 6 | 2: Time is sped up times 5 (default: 0)"),
    OnOff("  --bubblewarp : Instantaneous travel to any point on the Starmap (default: %s)", S::BubbleWarp),
    OnOff("  --unlockships : Allows you to buy ships you normally can't (default: %s)", S::UnlockShips),
    OnOff("  --headstart : Gives you extra storage bay full of minerals (default: %s)", S::HeadStart),
    OnOff("  --autobuttons : Shows controls on menus (default: %s)", S::AutoButtons),
    OnOff("  --infiniteru : Gives you infinite R.U. (default: %s)", S::InfiniteRU),
    OnOff("  --skipintro : Skips the intro and logo video (default: %s)", S::SkipIntro),
    OnOff("  --mainmenumusic : Switches the main menu music on/off (default: %s)", S::MainMenuMusic),
    OnOff("  --nebulae : Enables the nebulae in star systems (default: %s)", S::Nebulae),
    OnOff("  --orbitingplanets : Enables planets orbiting in star systems (default: %s)", S::OrbitingPlanets),
    OnOff("  --texturedplanets : Enables textured planets in star systems (default: %s)", S::TexturedPlanets),
    OnOff("  --infinitefuel : Gives you infinite fuel (default: %s)", S::InfiniteFuel),
    OnOff("  --partialpickup : Enables partial mineral pickup (default: %s)", S::PartialPickup),
    OnOff("  --submenu : Enables the mineral and star map sub-menu (default: %s)", S::Submenu),
    Lit("  --dateformat : 0: MMM DD.YYYY | 1: MM.DD.YYYY | 2: DD MMM.YYYY | 3: DD.MM.YYYY (default: 0)"),
    OnOff("  --infinitecredits : Gives you infinite credits at the starbase (default: %s)", S::InfiniteCredits),
    Lit("  --melee : Takes you straight to the fleet battle menu (default: off)"),
    Lit("  --loadgame : Takes you straight to the load game menu (default: off)"),
    OnOff("  --customborder : Enables the custom window border (default: %s)", S::CustomBorder),
    Lit("  --seedtype : 0: Default seed | 1: Seed planets | 2: Seed star map | 3: Seed everything (default: 0)"),
    Lit("  --customseed=# : Seed for the star map and planets, 3 to 2147483644 (default: 16807)"),
    OnOff("  --shipseed : Seeds the ship species of the star map too (default: %s)", S::ShipSeed),
    Lit("  --spherecolors : 0: Default | 1: True color planet spheres (default: 0)"),
    Lit("  --spacemusic : 0: Off | 1: Ambient music in space | 2: Ambient music with alien themes (default: 0)"),
    OnOff("  --wholefuel : Shows the whole fuel value in the status panel (default: %s)", S::WholeFuel),
    Lit("  --dirjoystick : 0: Off | 1-4: Directional joystick steering layouts (default: 0)"),
    Look("  --landerhold : Lander cargo hold size, pc=64, 3do=50 (default: %s)", S::LanderHold),
    Look("  --scrtrans : Screen transitions (default: %s)", S::ScrTransition),
    Lit("  --difficulty : 0: Normal | 1: Easy | 2: Hard | 3: Choose at start (default: 3)"),
    Lit("  --fuelrange : 0: Off | 1: At destination | 2: To return | 3: Both (default: 0)"),
    OnOff("  --extended : Enables the extended story content (default: %s)", S::Extended),
    Lit("  --nomad : 0: Off | 1: Easy | 2: Normal (no starbase refuelling) (default: 0)"),
    OnOff("  --gameover : Enables the game-over conditions (default: %s)", S::GameOver),
    OnOff("  --shipdirectionip : Flagship faces its direction of travel in star systems (default: %s)",
          S::ShipDirectionIP),
    OnOff("  --hazardcolors : Colors the surface hazards by type (default: %s)", S::HazardColors),
    OnOff("  --plimcompfont : Uses the alternate font for the Plim computer (default: %s)", S::PlimCompFont),
    OnOff("  --smartautopilot : Autopilot avoids entering solar systems on the way (default: %s)",
          S::SmartAutoPilot),
    Lit("  --controllertype : 0: Keyboard | 1: Xbox | 2: PlayStation 4 (default: 0)"),
    Look("  --tintplansphere : Tints the planet sphere with the scan color (default: %s)", S::TintPlanSphere),
    Look("  --planetstyle : Planet scan style (default: %s)", S::PlanetStyle),
    Lit("  --starbackground : 0: Default | 1-3: Alternate star backgrounds (default: 0)"),
    Look("  --scanstyle : Scan display style (default: %s)", S::ScanStyle),
    OnOff("  --nonstoposcill : The oscilloscope keeps moving between phrases (default: %s)", S::NonStopOscill),
    Look("  --scopestyle : Oscilloscope style (default: %s)", S::ScopeStyle),
    OnOff("  --animhyperstars : Animated stars in hyperspace (default: %s)", S::HyperStars),
    Look("  --landerview : Lander display style (default: %s)", S::LanderStyle),
    Lit("  --planettexture : vrn or 3do planet textures (default: vrn)"),
    Look("  --sisenginecolor : Flagship engine color (default: %s)", S::FlagshipColor),
    OnOff("  --nohqencounters : No encounters with the hostile home fleets (default: %s)", S::NoHQEncounters),
    OnOff("  --decleanse : Stops the cleansing event clock (default: %s)", S::DeCleansing),
    OnOff("  --nomeleeobstacles : Removes the planet and asteroids from fleet battles (default: %s)",
          S::MeleeObstacles),
    OnOff("  --showvisitstars : Marks visited stars on the star map (default: %s)", S::ShowVisitedStars),
    OnOff("  --unscaledstarsystem : Star systems are drawn without scaling (default: %s)",
          S::UnscaledStarSystem),
    Lit("  --spheretype : 0: Flat | 1: Shaded | 2: Rotating planet spheres (default: 2)"),
    Lit("  --nebulaevol=VOLUME : Nebulae volume in star systems, 0-50 (default: 16)"),
    OnOff("  --slaughtermode : Destroying ships in hyperspace battles removes them from the fleet (default: %s)",
          S::SlaughterMode),
    OnOff("  --advancedautopilot : Autopilot takes the route through quasispace when shorter (default: %s)",
          S::AdvancedAutoPilot),
    OnOff("  --meleetooltips : Shows ship descriptions in the fleet battle menu (default: %s)", S::MeleeToolTips),
    Lit("  --musicresume : 0: Off | 1: Resume music for 5 minutes | 2: Always resume music (default: 0)"),
    Lit("  --windowtype : 0: DOS | 1: 3DO | 2: Vantorix (default: 2)"),
    OnOff("  --scatterelements : Lander cargo scatters when the lander is destroyed (default: %s)",
          S::ScatterElements),
    OnOff("  --showupgrades : Shows the flagship upgrades in the status panel (default: %s)", S::ShowUpgrades),
    OnOff("  --fleetpointsys : Fleet battle point system for building fleets (default: %s)", S::FleetPointSys),
    OnOff("  --shipstore : Ships can be stored at the starbase (default: %s)", S::ShipStore),
    OnOff("  --captainnames : Shows the captains' names in battle (default: %s)", S::CaptainNames),
    OnOff("  --dosmenus : Uses the DOS style menus (default: %s)", S::DosMenus),
    Look("  --hyperspacecolor : Hyperspace color style (default: %s)", S::HyperSpaceColor),
};

// Counts table entries, not printed lines, so the two-line --netdelay text counts once. Adding or
// removing an entry stops the build until this number is changed, and the count given in the
// header's comment has to follow.
static_assert(std::size(kUsage) == 106, "the usage text has 106 lines");

// Any nonzero default counts as on, so a slot holding 2 would still show "on".
const char* OnOffName(int32_t v) { return v ? "on" : "off"; }
// Uses the numbers of kLookChoices, where "3do" is 1 and "pc" is 2. Anything other than 1,
// including 0, is shown as "pc", so a renumbering there has to be repeated here.
const char* LookName(int32_t v) { return v == 1 ? "3do" : "pc"; }

}  // namespace

// Returns one string per table entry in table order, without adding a newline at the end. The
// strings are copies owned by the caller, so the reused buffer below does not matter to them.
std::vector<std::string> UsageLines(void)
{
    std::vector<std::string> lines;
    // Each entry yields one string, so this single reservation covers the whole loop.
    lines.reserve(std::size(kUsage));
    // Holds an expanded line of up to 255 characters, and snprintf cuts what goes beyond. Only
    // entries with a default pass through it; literal texts may be longer.
    char buf[256];
    for (const UsageLine& u : kUsage) {
        // There is no default case, so a new Fill value without a case of its own would add no
        // string, and the result would be shorter than the table.
        switch (u.fill) {
        case Fill::None:
            lines.emplace_back(u.text);
            break;
        case Fill::OnOff:
            // For example, the --fps entry ends in "(default: off)" when OptionDefault returns 0
            // for its slot, and in "(default: on)" for any other value.
            std::snprintf(buf, sizeof buf, u.text, OnOffName(OptionDefault(u.slot)));
            lines.emplace_back(buf);
            break;
        case Fill::Look:
            // For the --menu entry a default of 1 gives "(default: 3do)" and a default of 2 gives
            // "(default: pc)".
            std::snprintf(buf, sizeof buf, u.text, LookName(OptionDefault(u.slot)));
            lines.emplace_back(buf);
            break;
        }
    }
    return lines;
}

void ShowUsage(void)
{
    // The former stream is kept so that it can be put back below. Without that, later log messages
    // would go on to standard output.
    FILE* previous = SetLogStream(stdout);
    // Set before the loop so that it already applies to the first usage line. Unlike the stream,
    // this setting is not put back at the end.
    SetLogCaptureLines(1000000);
    // The temporary vector lives until the loop ends, so the references into it stay valid. Each
    // line is passed as an argument to "%s", because its text may contain percent signs that must
    // not be taken as a format.
    for (const std::string& line : UsageLines())
        LogMessage(log_Fatal, "%s", line.c_str());
    // Pushes out what is still buffered while standard output is the log stream, so the usage text
    // comes before anything that later reaches the same terminal by another way.
    std::fflush(stdout);
    SetLogStream(previous);
    // Comes after the loop, so no log_Fatal call of this function follows the switch.
    SetLogExitBox(true, false);
}
