// Game strings of the flagship's status panel and its menus: the labels the
// hyperspace screen and the menus in the panel show (the key legend's and
// the cargo lines' are the star map's).
#include "content_tree.h"

const char* PanelGameString(int index)
{
    // Month names (447 + month), short: the date shares the status strip
    // with the day and the year.
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (index >= 448 && index <= 459)
        return kMonths[index - 448];
    // Item texts of the menus in the text layout (item + 639): the orbit
    // and flight menus (0-6), the scan menu (7-12) and the cargo and
    // roster choices (13-17).
    static const char* const kItems[] = {
        "Scan", "Starmap", "Devices", "Cargo", "Roster", "Game Menu", "Navigate",  // 639-645
        "Mineral", "Energy", "Biological", "Exit Scan", "Auto Scan", "Dispatch",   // 646-651
    };
    if (index >= 639 && index <= 651)
        return kItems[index - 639];
    // Help lines of the menu items (773 + item, and the shared ones the
    // later items point to).
    static const char* const kHelp[] = {
        "Scan the planet",                       // 773
        "Consult the star map",                  // 774
        "Use a device",                          // 775
        "Inspect the cargo hold",                // 776
        "Review the escort fleet",               // 777
        "Save, load or quit the game",           // 778
        "Return to flight",                      // 779
        "Look for minerals",                     // 780
        "Look for energy sources",               // 781
        "Look for life",                         // 782
        "Leave the scan",                        // 783
        "Scan for minerals, energy and life",    // 784
        "Send a lander to the surface",          // 785
    };
    if (index >= 773 && index <= 785)
        return kHelp[index - 773];
    switch (index) {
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
