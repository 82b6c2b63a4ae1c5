// The reports of the species bases and of the destroyed starbase, which
// the extended game adds around the final-battle platform.
#include <cstdio>
#include <string>
#include <vector>

#include "content_tree.h"

namespace {

struct Report {
    const char* key;
    const char* file;
    std::vector<const char*> pages;
};

// Page 0 while the home starbase stands; page 1 once it is lost.
const Report kDestroyedBase = {
    "text.destroyedbase", "destroyedbase",
    {"STARBASE WRECK.\nA starbase of the old alliance drifts here, burnt out. Its crew left long ago.",
     "STARBASE WRECK.\nThe wreck of a starbase. Nothing aboard answers the flagship's call."}};

std::string ReportTable(const Report& r)
{
    std::string table;
    for (size_t i = 0; i < r.pages.size(); ++i) {
        char header[64];
        std::snprintf(header, sizeof header, "#(%s%02zu)\n", r.file, i);
        table += header;
        table += r.pages[i];
        table += "\n";
    }
    return table;
}

}  // namespace

void AddPlatformContent(ContentTree* tree)
{
    const std::string path = std::string("planets/reports/") + kDestroyedBase.file + ".txt";
    tree->addPackageFile(path, ReportTable(kDestroyedBase));
    tree->define(kDestroyedBase.key, "STRTAB:" + path);
}
