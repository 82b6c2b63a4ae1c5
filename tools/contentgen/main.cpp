// contentgen: writes the default content directory that the game runs on.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content_tree.h"
#include "glyph_check.h"
#include "placeholder_check.h"
#include "sound_synth.h"
#include "speaker_mark_check.h"

namespace {

// Every part of the default content, in the order the parts build on.
void AddAllContent(ContentTree* tree)
{
    AddTextContent(tree);
    AddVideoContent(tree);
    AddInputContent(tree);
    AddWidgetContent(tree);
    AddGraphicsContent(tree);
    AddSoundContent(tree);
    AddKernelContent(tree);
    AddFleetContent(tree);
    AddBattleContent(tree);
    AddSpeciesBContent(tree);
    AddMenuContent(tree);
    AddPanelContent(tree);
    AddSpeciesAContent(tree);
    AddHyperspaceContent(tree);
    AddCommContent(tree);
    AddStarbaseContent(tree);
    AddSetupContent(tree);
    AddPlanetContent(tree);
    AddDosSphereContent(tree);
    AddSolarSystemContent(tree);
    AddCreditsContent(tree);
    AddSavesContent(tree);
    AddSpecialSystemsContent(tree);
    AddArtifactsContent(tree);
    AddPlatformContent(tree);
    AddLanderContent(tree);
}

}  // namespace

int main(int argc, char** argv)
{
    // The check the tests run: every game string is given by one table.
    if (argc == 2 && std::string(argv[1]) == "--check-game-strings") {
        const std::vector<int> twice = GameStringsGivenTwice();
        for (int index : twice)
            std::fprintf(stderr, "game string %d is given by two tables\n", index);
        return twice.empty() ? 0 : 1;
    }
    // The check that every conversation line is written words, not a
    // numbered stand-in, and carries no mark of who speaks it.
    if (argc == 2 && std::string(argv[1]) == "--check-placeholders") {
        synth::SetTextOnly(true);
        ContentTree tree;
        AddAllContent(&tree);
        const std::vector<ConversationLine> left = FindPlaceholderLines(tree);
        for (const ConversationLine& l : left)
            std::fprintf(stderr, "%s %s: \"%s\"\n", l.table.c_str(), l.name.c_str(), l.text.c_str());
        std::fprintf(stderr, "%zu numbered placeholder line(s)\n", left.size());
        const std::vector<ConversationLine> marked = FindSpeakerMarkedLines(tree);
        for (const ConversationLine& l : marked)
            std::fprintf(stderr, "%s %s: \"%s\"\n", l.table.c_str(), l.name.c_str(), l.text.c_str());
        std::fprintf(stderr, "%zu line(s) marked with their speaker\n", marked.size());
        return left.empty() && marked.empty() ? 0 : 1;
    }
    // The check that every character of the string tables is one the fonts
    // drawing them hold.
    if (argc == 2 && std::string(argv[1]) == "--check-glyphs") {
        synth::SetTextOnly(true);
        ContentTree tree;
        AddAllContent(&tree);
        const std::vector<MissingGlyph> missing = FindMissingGlyphs(tree);
        for (const MissingGlyph& m : missing)
            std::fprintf(stderr, "%s: U+%04X of \"%s\" is not in %s\n", m.table.c_str(), unsigned(m.code),
                         m.text.c_str(), m.fonts.c_str());
        std::fprintf(stderr, "%zu character(s) without a glyph\n", missing.size());
        const std::vector<std::string> unknown = TablesOfNoKnownFont(tree);
        for (const std::string& key : unknown)
            std::fprintf(stderr, "%s: no font is known to draw it\n", key.c_str());
        std::fprintf(stderr, "%zu table(s) of no known font\n", unknown.size());
        return missing.empty() && unknown.empty() ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: contentgen <content directory>\n");
        return 2;
    }
    ContentTree tree;
    AddAllContent(&tree);
    return WriteContent(tree, argv[1]) ? 0 : 1;
}
