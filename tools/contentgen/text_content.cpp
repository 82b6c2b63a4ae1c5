// String tables of the default content.
#include <cstdio>
#include <string>

#include "content_tree.h"

namespace {

// The game string table "text.kelvast". Screens take entries by number; each
// placeholder names its number, and entries that are formats carry the
// conversions their users pass.
constexpr int kKelvastEntries = 810;

std::string KelvastEntry(int index)
{
    switch (index) {
    case 391: case 392: case 393: case 394: case 395: case 396: case 397: case 398: {
        // star-name prefixes: the rank of a star in its constellation
        static const char* const kRanks[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta"};
        return kRanks[index - 391];
    }
    case 533:
        return "Vindicator";  // the flagship's and captain's name at a new game
    case 676:
        return "page %d/%d";  // control-entry widgets: page number and page count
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
    default:
        return "kelvast " + std::to_string(index);
    }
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

void AddTextContent(ContentTree* tree)
{
    tree->addPackageFile("text/kelvast.txt", StringTableText(kKelvastEntries, KelvastEntry));
    tree->define("text.kelvast", "STRTAB:text/kelvast.txt");
}
