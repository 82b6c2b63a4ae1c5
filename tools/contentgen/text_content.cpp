// String tables of the default content.
#include <cstdio>
#include <string>

#include "content_tree.h"

namespace {

// The game string table "text.kelvast". Screens take entries by number; each
// placeholder names its number, and entries that are formats carry the
// conversions their users pass.
constexpr int kKelvastEntries = 700;

std::string KelvastEntry(int index)
{
    switch (index) {
    case 676:
        return "page %d/%d";  // control-entry widgets: page number and page count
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
