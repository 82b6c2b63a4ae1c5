// The artifacts of the special systems: the reports of the stele, the
// precursor base, the HOLLEK bomb, the aqua helix, the sun device, the egg
// cases, the MEVVIK protector, the LYSSANE ship vault and the XANDREL
// wreck, and the pictures in which each lies on its surface. Every
// picture has its own shape and colour, so the lander's pilot can tell
// them apart at a glance.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content_tree.h"
#include "species_art.h"

namespace {

using shipart::Cel;
using shipart::Colour;

struct Report {
    const char* key;
    const char* file;
    std::vector<const char*> pages;
};

// Each page fits the report grid's 34 cells a row.
const std::vector<Report>& Reports(void)
{
    static const std::vector<Report> kReports = {
        {"text.stele", "stele",
         {"STELE REPORT.\nA tall stone stele stands alone here. Its faces are covered with SORVANE "
          "star charts, far older than the SORVANE themselves. The lander leaves it where it stands."}},
        {"text.precursorbase", "precursorbase",
         {"PRECURSOR BASE.\nThis moon is hollow. Sensors find vast halls and dead machines of the "
          "precursors, sealed for an age. No door opens to the flagship."}},
        {"text.hollekbomb", "hollekbomb",
         {"ARTIFACT REPORT.\nThe lander has dug out a HOLLEK bomb, a black sphere banded in red. "
          "It is cold and silent. It is now aboard."}},
        {"text.aquahelix", "aquahelix",
         {"ARTIFACT REPORT.\nThe lander has found the aqua helix, a coil of blue crystal that hums "
          "in the hand. It is now aboard."}},
        {"text.sundevice", "sundevice",
         {"ARTIFACT REPORT.\nThe lander has found a golden disc with rays of light: the sun device "
          "of the precursors. It is now aboard."}},
        {"text.eggcase", "eggcase",
         {"ARTIFACT REPORT.\nThe lander has found a broken egg case, pale and spotted, half buried "
          "in the shards of this world. It is now aboard."}},
        {"text.mevvikdevice", "mevvikdevice",
         {"ARTIFACT REPORT.\nThe lander has found the MEVVIK protector, a green crystal in a ring of "
          "silver. It is now aboard."}},
        {"text.lyssanevault", "lyssanevault",
         {"VAULT REPORT.\nThe lander has found a great vault door set in the rock, marked with "
          "LYSSANE signs. It is sealed. Nothing the crew try will open it.",
          "VAULT REPORT.\nThe LYSSANE shuttle answers the vault's call. The great door rolls open "
          "and the shuttle flies inside!",
          "VAULT REPORT.\nThe vault stands open and empty. The LYSSANE ships it held are gone."}},
        {"text.xandrelwreck", "xandrelwreck",
         {"WRECK REPORT.\nThe lander has found the wreck of a XANDREL ship. In its hold lies a "
          "strange key that glows with portal light. It is now aboard.",
          "WRECK REPORT.\nThe XANDREL wreck lies broken and cold. Nothing more of use is left in it."}},
    };
    return kReports;
}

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

constexpr int kSize = 11;

Cel Picture(const shipart::Painter& paint) { return shipart::Painted(kSize, 0.0, paint); }

// A grey stone slab, taller than wide, with carved lines.
Cel Stele(void)
{
    return Picture([](double x, double y, Colour* c) {
        const bool slab = std::fabs(x) < 0.4 && y > -0.95;
        const bool carving = std::fmod(y + 1.0, 0.4) < 0.12;
        *c = carving ? Colour{90, 100, 130, 255} : Colour{170, 180, 200, 255};
        return slab;
    });
}

// A black sphere with a red band and a short fuse.
Cel HollekBomb(void)
{
    return Picture([](double x, double y, Colour* c) {
        const double r = std::sqrt(x * x + (y - 0.15) * (y - 0.15));
        const bool fuse = std::fabs(x) < 0.12 && y < -0.55 && y > -0.95;
        *c = fuse ? Colour{255, 200, 60, 255} : std::fabs(y - 0.15) < 0.18 ? Colour{220, 30, 30, 255}
                                                                          : Colour{50, 50, 60, 255};
        return r <= 0.75 || fuse;
    });
}

// Two blue strands winding about each other.
Cel AquaHelix(void)
{
    return Picture([](double x, double y, Colour* c) {
        const double s = 0.55 * std::sin(y * 3.5);
        const bool a = std::fabs(x - s) < 0.2, b = std::fabs(x + s) < 0.2;
        *c = a ? Colour{60, 200, 255, 255} : Colour{30, 110, 230, 255};
        return (a || b) && std::fabs(y) < 0.95;
    });
}

// A golden disc with eight rays.
Cel SunDevice(void)
{
    return Picture([](double x, double y, Colour* c) {
        const double r = std::sqrt(x * x + y * y);
        const double a = std::atan2(y, x);
        const bool ray = std::cos(8 * a) > 0.6 && r < 1.0;
        *c = r < 0.45 ? Colour{255, 240, 120, 255} : Colour{255, 170, 0, 255};
        return r < 0.45 || ray;
    });
}

// A pale oval with brown spots.
Cel EggCase(void)
{
    return Picture([](double x, double y, Colour* c) {
        const double e = (x * x) / 0.36 + (y * y) / 0.9;
        const bool spot = std::fabs(x - 0.15) < 0.15 && std::fabs(y + 0.3) < 0.15;
        const bool spot2 = std::fabs(x + 0.2) < 0.12 && std::fabs(y - 0.3) < 0.12;
        *c = spot || spot2 ? Colour{130, 80, 40, 255} : Colour{240, 230, 200, 255};
        return e <= 1.0;
    });
}

// A green diamond inside a silver ring.
Cel MevvikDevice(void)
{
    return Picture([](double x, double y, Colour* c) {
        const double r = std::sqrt(x * x + y * y);
        const bool diamond = std::fabs(x) + std::fabs(y) < 0.6;
        const bool ring = r > 0.78 && r < 1.0;
        *c = diamond ? Colour{60, 230, 90, 255} : Colour{200, 200, 215, 255};
        return diamond || ring;
    });
}

// A square door with a violet cross.
Cel LyssaneVault(void)
{
    return Picture([](double x, double y, Colour* c) {
        const bool door = std::fabs(x) < 0.85 && std::fabs(y) < 0.85;
        const bool cross = std::fabs(x) < 0.15 || std::fabs(y) < 0.15;
        *c = cross ? Colour{190, 90, 240, 255} : Colour{110, 100, 130, 255};
        return door;
    });
}

// A broken hull lying aslant: orange plates with a dark gap.
Cel XandrelWreck(void)
{
    return Picture([](double x, double y, Colour* c) {
        const double u = 0.7 * x + 0.7 * y, v = -0.7 * x + 0.7 * y;
        const bool hull = std::fabs(v) < 0.3 * (1.1 - std::fabs(u)) + 0.05 && std::fabs(u) < 1.0;
        const bool gap = std::fabs(u - 0.1) < 0.12;
        *c = Colour{230, 120, 40, 255};
        return hull && !gap;
    });
}

}  // namespace

void AddArtifactsContent(ContentTree* tree)
{
    for (const Report& r : Reports()) {
        const std::string path = std::string("planets/reports/") + r.file + ".txt";
        tree->addPackageFile(path, ReportTable(r));
        tree->define(r.key, "STRTAB:" + path);
    }
    struct Pic {
        const char* key;
        const char* name;
        Cel (*draw)(void);
    };
    const Pic kPictures[] = {
        {"graphics.stele", "stele", Stele},
        {"graphics.hollekbomb", "hollekbomb", HollekBomb},
        {"graphics.aquahelix", "aquahelix", AquaHelix},
        {"graphics.sundevice", "sundevice", SunDevice},
        {"graphics.eggcase", "eggcase", EggCase},
        {"graphics.mevvikdevice", "mevvikdevice", MevvikDevice},
        {"graphics.lyssanevault", "lyssanevault", LyssaneVault},
        {"graphics.xandrelwreck", "xandrelwreck", XandrelWreck},
    };
    for (const Pic& p : kPictures)
        shipart::AddAnimation(tree, p.key, "planets/special", p.name, {p.draw()});
}
