// String tables of the default content.
#include <cstdio>
#include <string>
#include <vector>

#include "content_tree.h"

namespace {

// The game string table "text.kelvast". Screens take entries by number; each
// placeholder names its number, and entries that are formats carry the
// conversions their users pass.
constexpr int kKelvastEntries = 819;

// The fleet battle screen's texts: 535-559 (ship box, built-in team names,
// title, control types, menu labels, legends) and 713-746 (netplay status
// lines, notices and the connect dialog's labels).
const char* FleetEntry(int index)
{
    static const char* const kFleet[] = {
        "Select:", "pick a ship", "Select:", "rename team",  // 535-538
        "Balanced Team 1", "Balanced Team 2", "200 points", "Behemoth Zenith", "The Peeled Eyes",  // 539-543
        "Fleet Battle",  // 544
        "Human Control", "Weak Cyborg", "Good Cyborg", "Awesome Cyborg",  // 545-548
        "Load", "Save", "Battle!", "Quit", "Spare",  // 549-553
        "Network",  // 554
        "choose", "back", "info",  // 555-557
        "PICK", "INFO",  // 558-559
    };
    static const char* const kNet[] = {
        "Not connected.",  // 713
        "Waiting for the other side to connect.",  // 714
        "Connecting to the other side.",  // 715
        "Connected; waiting for the other side to be ready.",  // 716
        "Battle cancelled.",  // 717
        "The bottom player is not connected.", "The top player is not connected.",  // 718-719
        "Waiting for the other side to confirm the battle.",  // 720
        "The bottom player has connected.", "The top player has connected.",  // 721-722
        "Could not connect the bottom player.", "Could not connect the top player.",  // 723-724
        "The bottom player has disconnected.", "The top player has disconnected.",  // 725-726
        "The bottom player is not ready yet.", "The top player is not ready yet.",  // 727-728
        "The bottom player cancelled the battle.", "The top player cancelled the battle.",  // 729-730
        "Press cancel to stop.",  // 731
        "Connect", "Listen", "Cancel",  // 732-734
        "Host", "Port", "Input delay",  // 735-737
        "The other side quit.", "The other side has a different version.",  // 738-739
        "The other side has different content.", "The other side stopped answering.",  // 740-741
        "The battle was reset.", "The battles went out of step.", "The other side reset the battle.",  // 742-744
        "Only one player can play over the network.",  // 745
        "A network player cannot play against the computer.",  // 746
    };
    static_assert(sizeof kFleet / sizeof *kFleet == 559 - 535 + 1);
    static_assert(sizeof kNet / sizeof *kNet == 746 - 713 + 1);
    if (index >= 535 && index <= 559)
        return kFleet[index - 535];
    if (index >= 713 && index <= 746)
        return kNet[index - 713];
    return nullptr;
}

// The entries no screen's own table gives.
const char* SharedEntry(int index)
{
    switch (index) {
    case 391: case 392: case 393: case 394: case 395: case 396: case 398:
    case 399: case 400: case 401: case 402: case 403: case 404: {
        // star-name prefixes: the rank of a star in its constellation (a
        // seeded map may give a constellation up to 14 ranks; the star
        // map's table gives the seventh)
        static const char* const kRanks[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta",
                                             "Theta", "Iota",  "Kappa", "Lambda", "Mu",     "Nu",   "Xi"};
        return kRanks[index - 391];
    }
    case 533:
        return "Dawnrunner";  // the flagship's and captain's name at a new game
    case 676:
        return "page %d/%d";  // control-entry widgets: page number and page count
    case 460: return "You said:";  // the dialogue's line over the player's words
    case 461: return "MORE";        // the conversation summary: more pages follow
    case 468: return "Starbase";    // the starbase's message box (its title: 469)
    case 580: return "Really quit?";
    case 581: return "Yes";
    case 582: return "No";
    case 584: return "PAUSED";
    case 674: return "The new settings take effect\nwhen the game starts again.";
    case 695: return "HARD";
    case 696: return "EASY";
    case 697: return "NORMAL";
    case 700: return "Music:";
    case 701: return "Nebula";
    case 702: return "Drift";
    case 703: return "Beacon";
    case 704: return "Seed 404 is not a place to start.\nThe game ends here.";
    case 705: return "Fewer and weaker foes,\nmore fuel and credits.";
    case 706: return "The voyage as it was meant.";
    case 707: return "Stronger foes, less to spare.\nFor seasoned captains.";
    case 708: return "NEW GAME";
    case 709: return "LOAD GAME";
    case 710: return "FLEET BATTLE";
    case 711: return "SETUP";
    case 712: return "QUIT";
    // Why the other side of a netplay connection refused it (abort reasons
    // 4 and 5).
    case 815: return "The other side plays at another resolution.";
    case 816: return "The other side plays with other game content.";
    default:
        return nullptr;
    }
}

// Every table of game strings; an entry is given by one table only.
const char* (*const kKelvastTables[])(int) = {
    FleetEntry,         HyperspaceGameString, StarbaseGameString,   PlanetGameString,
    StarmapGameString,  FlagshipScreensGameString, SolarSystemGameString, PanelGameString,
    SavesGameString,    LanderGameString,     SharedEntry,
};

std::string KelvastEntry(int index)
{
    for (const char* (*table)(int) : kKelvastTables)
        if (const char* text = table(index))
            return text;
    return "kelvast " + std::to_string(index);
}

std::string StringTableText(int count, std::string (*entry)(int))
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        char header[32];
        std::snprintf(header, sizeof header, "#(KELVAST_%03d)\n", i);
        text += header;
        text += entry(i);
        text += "\n";
    }
    return text;
}

}  // namespace

std::vector<int> GameStringsGivenTwice(void)
{
    std::vector<int> twice;
    for (int i = 0; i < kKelvastEntries; ++i) {
        int given = 0;
        for (const char* (*table)(int) : kKelvastTables)
            given += table(i) != nullptr;
        if (given > 1)
            twice.push_back(i);
    }
    return twice;
}

void AddTextContent(ContentTree* tree)
{
    // Two tables giving one entry: only the first would be seen.
    for (int index : GameStringsGivenTwice())
        std::fprintf(stderr, "contentgen: game string %d is given by two tables\n", index);
    tree->addPackageFile("text/kelvast.txt", StringTableText(kKelvastEntries, KelvastEntry));
    tree->define("text.kelvast", "STRTAB:text/kelvast.txt");
}
