// The content being generated: files of the content package, files lying in
// the content directory itself, and the resource index definitions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"  // kContentPackageName, the package start-up mounts

struct ContentTree {
    std::map<std::string, std::vector<uint8_t>> package;  // inside the content package
    std::map<std::string, std::vector<uint8_t>> loose;    // in the content directory
    std::map<std::string, std::string> definitions;       // key -> "TYPE:data"

    void addPackageFile(const std::string& path, const std::string& text);
    void addPackageFile(const std::string& path, std::vector<uint8_t> bytes);
    void addLooseFile(const std::string& path, const std::string& text);
    void define(const std::string& key, const std::string& typeAndData);
};

// The resource index file inside the package.
inline constexpr const char* kContentIndexName = "vrn.rmp";

// Writes the tree below root: "version", the loose files, the package in
// "packages" and an empty "addons". Gives false after reporting a failure.
bool WriteContent(const ContentTree& tree, const std::filesystem::path& root);

// The parts of the default content.
void AddTextContent(ContentTree* tree);
void AddVideoContent(ContentTree* tree);
void AddInputContent(ContentTree* tree);
void AddWidgetContent(ContentTree* tree);
void AddGraphicsContent(ContentTree* tree);
void AddSoundContent(ContentTree* tree);
void AddKernelContent(ContentTree* tree);
void AddFleetContent(ContentTree* tree);
void AddBattleContent(ContentTree* tree);
void AddSpeciesBContent(ContentTree* tree);
void AddMenuContent(ContentTree* tree);
void AddPanelContent(ContentTree* tree);
void AddSpeciesAContent(ContentTree* tree);
// After the sound content, whose red-alert music it replaces.
void AddHyperspaceContent(ContentTree* tree);
// The game strings of hyperspace flight and meetings; null for others.
const char* HyperspaceGameString(int index);
const char* SavesGameString(int index);
// The save/load screen's pictures.
void AddSavesContent(ContentTree* tree);
const char* FlagshipScreensGameString(int index);
// The status panel's and its menus' game strings (null for other numbers).
const char* PanelGameString(int index);
// The star map's game strings (cluster names, view titles, legend texts).
const char* StarmapGameString(int index);
// The star map's frames of "graphics.miscdata": a picture and hot spot for
// frames 48-67 and 106-109, false for the others.
bool StarmapMiscFrame(int index, int* w, int* h, std::vector<uint8_t>* rgba, int* hotX, int* hotY);
void AddCommContent(ContentTree* tree);
// The home starbase: its screens, the flagship's parts, the commander's
// conversations; and its game strings (null for others).
void AddStarbaseContent(ContentTree* tree);
const char* StarbaseGameString(int index);
// The outfit (21-24) and shipyard (25-27) menus' frames of
// "graphics.playmenu": the menu's lines, the item's own highlighted, with
// the hot spot placing them in the status panel's menu box; false for the
// other frames.
bool StarbaseMenuFrame(int index, int* w, int* h, std::vector<uint8_t>* rgba, int* hotX, int* hotY);
// The menu pictures' box: as wide as the status panel's menu box inside,
// lines of the 6-pixel font, the hot spot placing the picture below the
// box's help line.
constexpr int kMenuBoxWidth = 60, kMenuBoxLine = 10, kMenuBoxHotX = -2, kMenuBoxHotY = -187;
struct RgbaPicture;
// Fills the picture as a menu box: grey edge, blue inside, the highlight
// bar over lines barTop .. barTop + barHeight - 1 (none for a height of 0).
void DrawMenuBox(RgbaPicture* pic, int barTop, int barHeight);
// Letters one line of a menu box centred across the picture, top at `top`,
// bright for the current item.
void LetterMenuLine(RgbaPicture* pic, const char* text, int top, bool current);
// The flight menus' frames of "graphics.playmenu" (orbit and flight 0-6,
// scan 7-12, game menu 13-17, red alert 18-20, settings 28-43): a symbol of
// the item over its name in a menu box; false for the other frames.
bool FlightMenuFrame(int index, int* w, int* h, std::vector<uint8_t>* rgba, int* hotX, int* hotY);
// The pick-ship picture's strip for the flagship's name, across its bottom
// (the picture is at least 68 lines high).
struct RgbaPicture;
void AddPickShipNamePlate(RgbaPicture* picture);
// The flagship status panel's frames of "graphics.flagshipstatus": 0 the
// panel, 1 the lander icon, 2-5 the drives and jets, 6-22 the modules by
// slot value, 23 the '3do' engine colour; false for other numbers.
bool FlagshipPanelFrame(int index, int* w, int* h, std::vector<uint8_t>* rgba, int* hotX, int* hotY);
void AddSetupContent(ContentTree* tree);
// Planet surfaces, orbit and scan pictures; after the kernel content, whose
// "graphics.miscdata" it extends.
void AddPlanetContent(ContentTree* tree);
// The game strings of the orbit and scan screens; null for others.
const char* PlanetGameString(int index);
// The flat sphere style's pictures and colour maps.
void AddDosSphereContent(ContentTree* tree);
void AddSolarSystemContent(ContentTree* tree);
// The credits text and background.
void AddCreditsContent(ContentTree* tree);
// The OMBERLUX home-world conversation's portrait frames and phrase texts.
namespace shipart { struct Cel; }
std::vector<shipart::Cel> OmberluxPortraitFrames(void);
std::string OmberluxPhraseText(int n);
// The special systems' discovery reports and their pictures.
void AddSpecialSystemsContent(ContentTree* tree);
// The artifacts' reports and pictures.
void AddArtifactsContent(ContentTree* tree);
void AddPlatformContent(ContentTree* tree);
// The game strings of solar systems (world names), or null.
const char* SolarSystemGameString(int index);
// The lander's pictures and sounds; its game strings (mineral and creature
// names), null for others.
void AddLanderContent(ContentTree* tree);
const char* LanderGameString(int index);
// The game strings that more than one table gives.
std::vector<int> GameStringsGivenTwice(void);
