// The built-in setup texts. Every choice names its options in one line each
// and gets one help line per option; the screens, sliders, buttons, labels
// and entries follow in the order the menu reads them.
#include "game/menus/setup_texts.h"

#include <cstring>
#include <iterator>

namespace {

// Holds the default wording of the setup menu as constant tables and flattens it into one list of
// strings in which the order is the format. BuiltinSetupTexts walks the tables and emits title,
// screens, choices, sliders, buttons, labels, text entries and key names, the sequence in which
// BuildSetupWidgets reads them back. The choice number ties the tables together: ChoiceAt maps 0
// to 130 onto four arrays, and both public functions go through it. Nothing here is modified at
// run time, so the calls may come in any order.
struct ChoiceText {
    // Becomes one line of the category list, which is split at newlines and checked by its count,
    // so a name must not contain a newline.
    const char* category;
    // The number of options is the number of bars plus one, so a bar cannot be part of an option's
    // name.
    const char* options;  // '|' between options
    const char* help;     // the first help line of every option
};

// An option's place in the string is its index in the widget's option array: Off is 0 and On is 1.
// Swapping the words would relabel every choice that uses the constant.
constexpr const char* kOffOn = "Off|On";
constexpr const char* kLook = "PC|3DO";

// Choices 87 to 111: the devices on board at the start of a new game.
constexpr const char* kDeviceNames[25] = {
    "Portal spawner", "Talking pet",    "Hollek bomb",     "Sun device",       "Rosy sphere",
    "Aqua helix",     "Clear spindle",  "Quarrex wreck 1", "Quarrex wreck 2",  "Quarrex wreck 3",
    "Quarrex wreck 4", "Maidens",       "Zibbit radios",   "Quol radios",      "Mevvik protector",
    "Egg case 1",     "Egg case 2",     "Egg case 3",      "Lyssane shuttle",  "Ganz beast",
    "Destruct code",  "Portal key",     "Tovvel trident",  "Glowing rod",      "Moon base"};
// Choices 112 to 124: lander upgrades and module prices.
constexpr const char* kUpgradeNames[13] = {
    "Lander speed",  "Lander cargo",  "Lander shot",    "Quake shield",  "Storm shield", "Heat shield",
    "Fire shield",   "Price: blaster", "Price: tracker", "Price: shield", "Price: cannon", "Price: point laser",
    "Price: cloak"};

// Choices 0 to 86 and 125 to 130 (87 to 124 are built from the lists above).
constexpr ChoiceText kChoices[] = {
    {"Resolution", "Standard|High", "The size of the game's own picture."},                    // 0
    {"Renderer", "Software|OpenGL", "How the picture reaches the window."},                    // 1
    {"Scaler", "None|Bilinear|Biadapt|Biadv|Triscan|HQ", "How the picture is enlarged."},      // 2
    {"Scanlines", kOffOn, "Dark lines between the picture's rows."},                           // 3
    {"Menu style", kLook, "Text menus or picture menus."},                                     // 4
    {"Font style", kLook, "Plain or shaded letters."},                                         // 5
    {"Scan display", "Full|Coarse|Icons|Both", "How a planet scan is shown."},                  // 6
    {"Scrolling", kLook, "Step or smooth scrolling of texts."},                                // 7
    {"Subtitles", kOffOn, "Conversation texts on screen."},                                    // 8
    {"3DO music", kOffOn, "The 3DO music pack."},                                              // 9
    {"Display", "Windowed|Exclusive|Desktop", "A window or the whole screen."},                 // 10
    {"Cutscenes", kLook, "Slides or movies."},                                                 // 11
    {"Show FPS", kOffOn, "Frames per second in a corner."},                                    // 12
    {"Battle zoom", "Step|Smooth", "How a battle zooms out."},                                 // 13
    {"Positional sound", kOffOn, "Sound effects placed left and right."},                      // 14
    {"Sound driver", "None|MixSDL|OpenAL", "Takes effect after a restart."},                    // 15
    {"Sound quality", "Low|Medium|High", "Takes effect after a restart."},                      // 16
    {"Shield", kLook, "A throbbing or a steady shield."},                                      // 17
    {"Reserved 18", kOffOn, "Not used."},                                                      // 18
    {"Reserved 19", kOffOn, "Not used."},                                                      // 19
    {"Key layout", "Player 1|Player 2", "The flight keys shown below."},                       // 20
    {"Remix music", kOffOn, "The remix music pack."},                                          // 21
    {"Speech", kOffOn, "Spoken conversations."},                                               // 22
    {"Keep aspect ratio", kOffOn, "Keeps the window at 4:3."},                                 // 23
    {"Temu-Rak pause", kOffOn, "Cheat: the Temu-Rak stay put."},                                // 24
    {"God modes", "Off|Invulnerable|Infinite energy", "Cheat: in battle."},                     // 25
    {"Time dilation", "Off|Slower|Faster", "Cheat: the pace of the calendar."},                 // 26
    {"Bubble warp", kOffOn, "Cheat: jump anywhere on the star map."},                           // 27
    {"Unlock ships", kOffOn, "Cheat: every ship at the shipyard."},                             // 28
    {"Head start", kOffOn, "Cheat: begin with extra resources."},                               // 29
    {"Auto buttons", kOffOn, "Buttons on the controller pick a ship."},                         // 30
    {"Infinite RU", kOffOn, "Cheat: resource units never run out."},                            // 31
    {"Skip intro", kOffOn, "Start without the intro."},                                         // 32
    {"Fuel range", "Off|At destination|To home|Both", "Shows how far the fuel reaches."},       // 33
    {"Main menu music", kOffOn, "Music behind the main menu."},                                // 34
    {"Nebulae", kOffOn, "Nebulae behind star systems."},                                        // 35
    {"Orbiting planets", kOffOn, "Planets move along their orbits."},                           // 36
    {"Textured planets", kOffOn, "Planets drawn with their surface."},                          // 37
    {"Date format", "MM.DD.YYYY|MMM DD.YYYY|DD.MM.YYYY|DD MMM.YYYY", "How dates are shown."},  // 38
    {"Infinite fuel", kOffOn, "Cheat: the tanks never run dry."},                               // 39
    {"Partial pickup", kOffOn, "Pick up part of a deposit."},                                   // 40
    {"Submenu", kOffOn, "A short menu beside the status panel."},                               // 41
    {"Window scale", "Native|2x|3x|4x|5x|6x|Custom", "The window's size."},                    // 42
    {"Infinite credits", kOffOn, "Cheat: credits never run out."},                              // 43
    {"Hazard colours", kOffOn, "Surface hazards in their own colours."},                        // 44
    {"Custom border", kOffOn, "The edition's own screen border."},                              // 45
    {"Space music", "Off|No spoilers|Spoilers", "Music of the owners of a region."},            // 46
    {"Della music", kOffOn, "The Della remix pack."},                                           // 47
    {"Whole fuel", kOffOn, "Fuel shown with its fractions."},                                   // 48
    {"Stick steering P1", "Off|Left|Right|Both|Menu", "Steer with the analogue stick."},        // 49
    {"Reserved 50", kOffOn, "Not used."},                                                      // 50
    {"Lander hold", kLook, "How the lander's hold is shown."},                                 // 51
    {"Screen transitions", kLook, "How screens change."},                                       // 52
    {"Difficulty", "Normal|Easy|Hard|Choose", "For a new game."},                               // 53
    {"Extended", kOffOn, "The extended story for a new game."},                                 // 54
    {"Nomad", "Off|Easy|Normal", "Live without a starbase."},                                   // 55
    {"Game over", kOffOn, "A game over at the deadline."},                                      // 56
    {"Ship direction", kOffOn, "The flagship turns in a star system."},                         // 57
    {"Computer font", kOffOn, "The Plim speak in a computer font."},                            // 58
    {"Controller type", "Automatic|Xbox|PlayStation", "Names of the controller's buttons."},   // 59
    {"Smart autopilot", kOffOn, "The autopilot avoids stars."},                                 // 60
    {"Tinted planets", kLook, "Planets tinted by their kind."},                                 // 61
    {"Planet style", kLook, "How a planet's globe is drawn."},                                  // 62
    {"Star background", "PC|3DO|Edition|Plain", "The stars behind the star map."},              // 63
    {"Scan style", kLook, "How the scan screen looks."},                                        // 64
    {"Non-stop scope", kOffOn, "The oscilloscope runs all the time."},                          // 65
    {"Scope style", kLook, "How the oscilloscope looks."},                                      // 66
    {"Moving hyperstars", kOffOn, "Stars that move in hyperspace."},                            // 67
    {"Lander style", kLook, "How the lander view looks."},                                      // 68
    {"Planet texture", "3DO|Edition", "Which planet surfaces are used."},                        // 69
    {"Flagship colour", kLook, "The colour of the flagship's engines."},                       // 70
    {"No HQ encounters", kOffOn, "Cheat: no fleets at headquarters."},                          // 71
    {"De-cleansing", kOffOn, "Cheat: the cleansing stays away."},                               // 72
    {"Melee obstacles", kOffOn, "Cheat: no planet or asteroids in battle."},                    // 73
    {"Visited stars", kOffOn, "Visited stars marked on the map."},                              // 74
    {"Unscaled systems", kOffOn, "Star systems at their true size."},                           // 75
    {"Sphere type", "PC|3DO|Edition", "How spheres of influence look."},                        // 76
    {"Slaughter mode", kOffOn, "Battles in star systems leave groups dead."},                   // 77
    {"Advanced autopilot", kOffOn, "The autopilot flies between stars."},                       // 78
    {"Battle tool tips", kOffOn, "Tips in the fleet battle menus."},                            // 79
    {"Music resume", "Off|5 minutes|Always", "Music goes on where it stopped."},                // 80
    {"Window type", "DOS|3DO|Edition", "The look of the whole game."},                          // 81
    {"Seed type", "None|Planet|MRQ|Pallamund", "How the custom seed is used."},                  // 82
    {"Sphere colours", "Plain|Coloured", "Spheres of influence in the species' colours."},      // 83
    {"Scatter elements", kOffOn, "A lander's hit scatters its cargo."},                         // 84
    {"Show upgrades", kOffOn, "Upgrades on the flagship picture."},                             // 85
    {"Fleet points", kOffOn, "Fleet battle teams limited by points."},                          // 86
};
// Index 0 is choice 125 and index 5 is choice 130. A further choice belongs at the end, together
// with a higher kSetupChoices and assert, because the screen table and the callbacks refer to
// choices by number.
constexpr ChoiceText kLateChoices[] = {
    {"Ship seed", kOffOn, "Shuffle the species' ships with the seed."},                         // 125
    {"Ship store", kOffOn, "Store ships at the starbase."},                                     // 126
    {"Captain names", kOffOn, "Captains keep their own names."},                                // 127
    {"DOS menus", kOffOn, "Menus of the DOS look."},                                            // 128
    {"Hyperspace colour", kLook, "The colour of hyperspace."},                                  // 129
    {"Stick steering P2", "Off|Left|Right|Both|Menu", "Steer with the analogue stick."},        // 130
};
// Both choice arrays take their length from their rows, so a dropped or doubled row would
// otherwise shift later choices onto the wrong texts unnoticed. The 87 rows here, 25 devices, 13
// upgrades and 6 late rows add up to the 131 of kSetupChoices.
static_assert(std::size(kChoices) == 87);
// ChoiceAt reads this array at n - 125, so six rows are just enough for choice 130 at index 5.
static_assert(std::size(kLateChoices) == 6);

// Finds the text by peeling off number ranges from the low end; each test relies on the ones above
// it having failed. The number itself is not checked, so callers must keep it within 0 to 130:
// BuiltinChoiceOptionCount tests it first, and the loops in BuiltinSetupTexts are bounded by
// kSetupChoices. The result is a copy of three pointers to string literals, so it stays valid
// after the return.
ChoiceText ChoiceAt(int n)
{
    if (n < 87)
        return kChoices[n];
    // Choice 87 takes device name 0 and choice 111 takes name 24, the last of the 25.
    if (n < 112) {
        // Offsets 15 to 17 are the three egg cases, choices 102 to 104, which offer four states
        // where the other devices offer three. Inserting a device name ahead of them means moving
        // these bounds too.
        const bool egg = n - 87 >= 15 && n - 87 <= 17;
        return {kDeviceNames[n - 87], egg ? "Default|Not found|Found|On ship" : "Default|No|Yes",
                "On board when a new game begins."};
    }
    // Choice 112 takes upgrade name 0 and choice 124 takes name 12, the last of the 13.
    if (n < 125)
        return {kUpgradeNames[n - 112], "Default|No|Yes", "Fitted or priced when a new game begins."};
    return kLateChoices[n - 125];
}

// The position is the screen number used by the rows of kScreenItems and by GoToSetupScreen, so
// index 3 is the screen that button 3 opens. The fixed length rejects a surplus name at compile
// time, but a missing one would leave a null pointer, from which no std::string can be made.
constexpr const char* kScreenSubtitles[kSetupScreens] = {
    "Main",        "Graphics",  "Sound",          "Look and display", "Cheats",
    "Controls",    "New game",  "Flight keys",    "Music",            "Game play",
    "More options", "Start devices", "Start upgrades", "Menu keys",    "Dead zones"};

// The order matters beyond the names: BuiltinSetupTexts chooses the help by index, with 0 to 2 as
// volumes, 3 as gamma, 4 as nebula volume and 5 to 8 as the sticks.
constexpr const char* kSliders[kSetupSliders] = {
    "Music volume", "Effects volume", "Speech volume", "Gamma", "Nebula volume",
    "Left stick P1", "Right stick P1", "Left stick P2", "Right stick P2"};

// The position is the button number that SetupButtonAction switches on and that kScreenItems
// lists. "Menu keys", for example, is 16, and case 16 opens screen 13. Reordering the names alone
// would put one button's name on another's action.
constexpr const char* kButtons[kSetupButtons] = {
    "Quit setup",   "Back",          "Graphics",        "Look and display", "Sound",
    "Cheats",       "Controls",      "New game",        "Flight keys",      "Back to controls",
    "Music",        "Game play",     "More options",    "Start devices",    "Start upgrades",
    "Back to cheats", "Menu keys",   "Save menu keys",  "Revert menu keys", "Default menu keys",
    "Dead zones"};
// Runs parallel to kButtons, index by index. Each text is an entry of its own that may hold up to
// three lines; these use one, and the reader fills the other two with empty strings.
constexpr const char* kButtonHelp[kSetupButtons] = {
    "Leave the setup menu and save.", "Back to the main screen.", "Resolution, scaler, display.",
    "How the game looks.", "Volumes and sound driver.", "Changes that make the game easier.",
    "Keys and controllers.", "Options for a new game.", "Keys for flying a ship.", "Back to the controls.",
    "Music packs and music options.", "Options of the game play.", "Further options.",
    "Devices on board at the start.", "Lander upgrades at the start.", "Back to the cheats.",
    "Keys for the menus.", "Write the menu keys to override.cfg.", "Undo the menu key changes.",
    "The default menu keys.", "Dead zones of the sticks."};

// BuildSetupWidgets checks only how many names there are and keeps none of them; the label's
// visible text comes from kLabelLines. The list must still be written, since the reader expects an
// entry at this place.
constexpr const char* kLabelNames[kSetupLabels] = {"Info", "Controls", "Keys", "Prompt", "Gap",
                                                   "Section 1", "Section 2", "Section 3", "Section 4"};
// A newline inside a text gives the label another line, so label 2 has two. The empty text at
// index 4 is the spacer that kScreenItems places between groups; it needs its own entry all the
// same, or labels 5 to 8 would each take the text of the next.
constexpr const char* kLabelLines[kSetupLabels] = {
    "Vantorix Brimhold setup",
    "Choose what to set up.",
    "Select a binding, then press the new input.\nDelete removes a binding.",
    "Press the new key or button...",
    "",
    "-- Display --",
    "-- Interface --",
    "-- Space --",
    "-- Planets --"};

}  // namespace

// Counts the options without building their names. An unknown number gives 0, and that test also
// keeps ChoiceAt from indexing outside its arrays. BuiltinSetupTexts uses the result to decide how
// many help entries follow a choice.
int BuiltinChoiceOptionCount(int choice)
{
    if (choice < 0 || choice >= kSetupChoices)
        return 0;
    // There is one name more than there are bars: the scaler's
    // "None|Bilinear|Biadapt|Biadv|Triscan|HQ" has five bars and gives 6.
    int n = 1;
    for (const char* p = ChoiceAt(choice).options; *p; ++p)
        n += *p == '|';
    return n;
}

// Builds a new list on every call. The list carries no keys or section marks, so a reader finds an
// entry only by consuming those before it. One entry too many or too few shifts all that follow,
// which is why a change here needs the matching change in BuildSetupWidgets.
std::vector<std::string> BuiltinSetupTexts(void)
{
    std::vector<std::string> e;
    // Puts the newline before every item except the first, so the number of lines equals n with
    // none left over at the end. The list must hold at least n non-null strings; the callers pass
    // the constant the array was declared with.
    auto joined = [](const auto& list, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += (i ? "\n" : "") + std::string(list[i]);
        return s;
    };
    e.push_back("Setup");
    e.push_back(joined(kScreenSubtitles, kSetupScreens));
    // Joined by hand because the categories do not lie in one array; ChoiceAt has to fetch each
    // from the table its number belongs to.
    std::string categories;
    for (int c = 0; c < kSetupChoices; ++c)
        categories += (c ? "\n" : "") + std::string(ChoiceAt(c).category);
    e.push_back(categories);
    for (int c = 0; c < kSetupChoices; ++c) {
        const ChoiceText t = ChoiceAt(c);
        std::string names = t.options;
        // The reader splits entries at newlines, so the bars are replaced in a copy of the string:
        // "PC|3DO" becomes the two lines PC and 3DO.
        for (char& ch : names)
            if (ch == '|')
                ch = '\n';
        e.push_back(names);
        // The reader takes one help entry after the names for each option, so the shared text is
        // repeated. Choice 0 therefore yields three entries: its two names in one, then its help
        // twice. With a copy missing, the next choice's names would be read as help.
        for (int o = 0; o < BuiltinChoiceOptionCount(c); ++o)
            e.push_back(t.help);
    }
    e.push_back(joined(kSliders, kSetupSliders));
    for (int s = 0; s < kSetupSliders; ++s)
        e.push_back(s < 3 ? "Left and right change the volume." : s == 3 ? "Left and right change the gamma."
                    : s == 4                                       ? "The volume of nebula sounds."
                                                                   : "Stick motion below this is ignored.");
    e.push_back(joined(kButtons, kSetupButtons));
    for (int b = 0; b < kSetupButtons; ++b)
        e.push_back(kButtonHelp[b]);
    e.push_back(joined(kLabelNames, kSetupLabels));
    for (int l = 0; l < kSetupLabels; ++l)
        e.push_back(kLabelLines[l]);
    // Names, start values and help of the text entries, matched by position: "Custom seed" starts
    // as 16807 and "Custom resolution" as 640x480, and the two help entries follow in the same
    // order.
    e.push_back("Custom seed\nCustom resolution");
    e.push_back("16807\n640x480");
    // SetupButtonAction applies the same limits before it shows the seed, so the text and that
    // test have to change together.
    e.push_back("A number from 3 to 2147483644.");
    e.push_back("WIDTHxHEIGHT, then select.");
    // Eight lines to match kSetupControlEntries. The line's position becomes the controlIndex, so
    // Up is 0 and Thrust is 7. No help follows, because the builder reads none for key entries.
    e.push_back("Up\nDown\nLeft\nRight\nWeapon\nSpecial\nEscape\nThrust");
    // Thirty lines to match kSetupMenuControlEntries. Up, Down, Left, Right and Special also occur
    // among the flight keys, which does no harm, as a key is identified by its position and not by
    // its name.
    e.push_back("Pause\nExit\nAbort\nDebug\nFullscreen\nUp\nDown\nLeft\nRight\nSelect\nCancel\nSpecial\n"
                "Page up\nPage down\nHome\nEnd\nZoom in\nZoom out\nDelete\nBackspace\nCancel edit\nSearch\n"
                "Next\nToggle map\nScreenshot\nQuick save\nQuick load\nDebug 2\nDebug 3\nDebug 4");
    return e;
}
