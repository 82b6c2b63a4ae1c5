// The credits: a deep-blue nebula picture behind the roll, and the credits
// text, one block per entry: a header "points columns" and lines whose
// tab-separated pieces stand in the columns.
#include <cmath>
#include <string>
#include <vector>

#include "content_tree.h"
#include "png_writer.h"

namespace {

// Paints a picture and assembles a text table from lists held in code, then puts both into the
// content tree. AddCreditsContent drives the work: it encodes the painted picture, adds a one-line
// animation file naming it, and flattens the blocks into one string. Each key it defines repeats
// the path of a file added just before, so the two must change together.
RgbaPicture CreditsBackground(void)
{
    RgbaPicture pic(320, 240);
    uint32_t seed = 977u;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            // Glow is 1 at (230, 170), giving colour (60, 24, 100), and fades with distance
            // towards (10, 4, 30).
            const double dx = (x - 230) / 90.0, dy = (y - 170) / 70.0;
            const double glow = std::exp(-(dx * dx + dy * dy));
            pic.set(x, y, static_cast<uint8_t>(10 + 50 * glow), static_cast<uint8_t>(4 + 20 * glow),
                    static_cast<uint8_t>(30 + 70 * glow), 255);
        }
    for (int i = 0; i < 500; ++i) {
        // The fixed seed and wrapping unsigned arithmetic repeat the same stars on each run.
        seed = seed * 1103515245u + 12345u;
        const int x = static_cast<int>((seed >> 8) % 320u);
        seed = seed * 1103515245u + 12345u;
        const int y = static_cast<int>((seed >> 8) % 240u);
        // Reuses the seed that gave y; the range 110 to 249 fits a byte.
        const auto v = static_cast<uint8_t>(110 + (seed >> 4) % 140);
        pic.set(x, y, v, v, 255, 255);
    }
    return pic;
}

struct Block {
    std::string header;
    std::vector<std::string> lines;
};

std::vector<Block> CreditsBlocks(void)
{
    // Pieces pair with columns in order: "Engine" takes R/150, "the Vantorix team" L/170. An empty
    // string becomes a blank line.
    return {
        {"45 C", {"Vantorix", "Brimhold"}},
        {"13 C", {"a space adventure", ""}},
        {"17 C", {"Design and programming"}},
        {"13 R/150,L/170", {"Engine\tthe Vantorix team", "Conversations\tthe dialogue crew",
                            "Star map\tthe navigators", "Planets\tthe survey corps", ""}},
        {"17 C", {"Default content"}},
        {"13 R/150,L/170", {"Pictures\tdrawn by code", "Lettering\tDejaVu fonts", "Music\tsynthesized",
                            "Voices\tsynthesized", ""}},
        {"17 C", {"The captains"}},
        {"13 L/40,L/130,L/220",
         {"Fenlimbop\tZibbit\tLyssane", "Plim\tHollek\tBrogmash", "Nuvari\tRindak\tDravvi",
          "Corvath\tHarnask\tXandrel", "Ganz\tTemu-Rak\tQuendel", ""}},
        {"17 C", {"Thanks"}},
        {"13 C", {"to everyone who tested the game", "and to you, for playing", "", ""}},
        {"45 C", {"The End"}},
    };
}

}  // namespace

void AddCreditsContent(ContentTree* tree)
{
    tree->addPackageFile("credits/background.png", EncodeRgbaPng(CreditsBackground()));
    tree->addPackageFile("credits/background.ani", "background.png -1 -1 0 0\n");
    tree->define("credits.background", "GFXRES:credits/background.ani");

    std::string table;
    int n = 0;
    for (const Block& b : CreditsBlocks()) {
        // Numbering follows list order from 0, so the table opens with "#(block0)", "45 C",
        // "Vantorix", "Brimhold".
        table += "#(block" + std::to_string(n++) + ")\n" + b.header + "\n";
        for (const std::string& line : b.lines)
            table += line + "\n";
    }
    tree->addPackageFile("credits/credits.txt", table);
    tree->define("credits.credits", "STRTAB:credits/credits.txt");
}
