// Game strings of the flagship's status panel and its menus: the labels the
// hyperspace screen and the menus in the panel show (the key legend's and
// the cargo lines' are the star map's), the title box's autopilot and seed
// lines, and the orbit's entry caption.
#include "content_tree.h"

const char* PanelGameString(int index)
{
    // Month names (447 + month), short: the date shares the status strip
    // with the day and the year.
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (index >= 448 && index <= 459)
        return kMonths[index - 448];
    // Item texts of the menus in the text layout (item + 639 up to item 43,
    // item + 634 above): the orbit and flight menus (0-6), the scan menu
    // (7-12), the game menu (13-17), the red alert (18-20), the outfit
    // (21-24, 660 followed by the fuel price) and shipyard menus (25-27,
    // 664 followed by the crew price), the settings lines (28-43), and the
    // text layout's own menus: the main menu (44-48), the flagship menu
    // (49-52) and the scan menu (53-58). Items 39-43 reach the numbers of
    // items 44-48 (678-682); the settings menu has no text layout, so those
    // numbers hold the main menu's words. 674 and 676 belong to the setup
    // menu's notice and page line (items 35 and 37 reach them too).
    static const char* const kItems[] = {
        "Scan", "Starmap", "Devices", "Cargo", "Roster", "Game Menu", "Navigate",  // 639-645
        "Mineral", "Energy", "Biological", "Exit Scan", "Auto Scan", "Dispatch",   // 646-651
        "Save", "Load", "Quit", "Settings", "Back",                               // 652-656
        "Talk", "Fight", "Game Menu",                                             // 657-659
        "Fuel", "Modules", "Game Menu", "Exit",                                   // 660-663
        "Crew", "Game Menu", "Exit",                                              // 664-666
        "Sfx: On", "Sfx: Off", "Music: On", "Music: Off",                         // 667-670
        "Auto: Off", "Auto: 1", "Auto: 2", nullptr,                               // 671-674
        "Text: 0", nullptr, "Text: 2",                                            // 675-677
        "Scan", "Starmap", "Flagship", "Game Menu", "Navigate",                   // 678-682
        "Cargo", "Devices", "Roster", "Back",                                     // 683-686
        "Mineral", "Energy", "Bio", "Auto Scan", "Dispatch", "Exit Scan",         // 687-692
    };
    static_assert(sizeof kItems / sizeof *kItems == 692 - 639 + 1);
    if (index >= 639 && index <= 692)
        return kItems[index - 639];
    // Help lines of the menu items (773 + item up to item 16; the later
    // items point into 773-802, several to the same line). The picture
    // layout draws the current item's line centred on a strip 60 pixels
    // wide under its picture: a line says in a word or two what the item
    // does, and no more fits.
    static const char* const kHelp[] = {
        "Scan",                                  // 773
        "Star map",                              // 774
        "Devices",                               // 775
        "Cargo",                                 // 776
        "Escorts",                               // 777
        "Game menu",                             // 778
        "Fly on",                                // 779
        "Minerals",                              // 780
        "Energy",                                // 781
        "Life",                                  // 782
        "Leave",                                 // 783: exit scan, back, exit, leave
        "Scan all",                              // 784
        "Land",                                  // 785
        "Save game",                             // 786
        "Load game",                             // 787
        "Quit game",                             // 788
        "Settings",                              // 789
        "Hail them",                             // 790
        "Fight",                                 // 791
        "Buy fuel",                              // 792
        "Fit parts",                             // 793
        "Buy ships",                             // 794
        "Sound on",                              // 795
        "Sound off",                             // 796
        "Music on",                              // 797
        "Music off",                             // 798
        "Auto fight",                            // 799
        "Subtitles",                             // 800
        "Captain",                               // 801
        "Flagship",                              // 802
    };
    static_assert(sizeof kHelp / sizeof *kHelp == 802 - 773 + 1);
    if (index >= 773 && index <= 802)
        return kHelp[index - 773];
    // The statistics band under the space window: the weapon mounts (front,
    // the two sides, rear), the drive figures, and the weapon names.
    static const char* const kStats[] = {
        "Front:", "Left:", "Right:", "Rear:",                     // 607-610
        "Thrust:", "Turn:", "Energy:", "Fuel:",                   // 611-614
        "Pulse Gun", "Plasma Lance", "Siege Cannon", "Bomb Part", "None",  // 615-619
    };
    static_assert(sizeof kStats / sizeof *kStats == 619 - 607 + 1);
    if (index >= 607 && index <= 619)
        return kStats[index - 607];
    switch (index) {
    case 148: return "Quendel Home";  // the title at the quendel's world in quasispace
    // The autopilot's label in the title box: "Autopilot to Sol - 12.3",
    // shorter "To Sol - 12.3".
    case 520: return "No fuel";
    case 521: return "Autopilot";
    case 524: return "to";
    case 525: return "To";
    // The summary's seed line: the seed types 1-3 (after 564, a save
    // without a name), and the game's setting ("Game: NORMAL Extended
    // Nomad+").
    case 565: return "Planet seed";
    case 566: return "MRQ seed";
    case 567: return "Pallamund seed";
    case 694: return "Game:";
    case 698: return " Extended";
    case 699: return " Nomad";
    case 528: return "ISV ";        // the prefix of the ship's name in the title bar
    case 585: return "Cr";          // the credits unit
    case 587: return "Inf";         // the unlimited value in the text layout
    case 588: return "FUEL";        // the flagship panel's labels ...
    case 589: return "CREW";
    case 590: return "FLAGSHIP";    // ... and its heading
    case 602: return "Fuel";        // the same with rounded lettering
    case 603: return "Crew";
    case 604: return "Flagship";
    default: return nullptr;
    }
}
