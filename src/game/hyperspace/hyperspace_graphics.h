// The graphics of hyperspace and quasispace flight: the radar symbols, the
// star frames of the current side (with the portal and encounter frames),
// the ambient frames that take the place of the battle's star images while
// the flight runs, and the hyperspace colour table.
#pragma once

#include <cstdint>

struct Frame;

// Radar symbols of "graphics.beacon".
enum : uint16_t {
    BEACON_FLAGSHIP = 0,
    BEACON_FLEET = 1,
    BEACON_STAR = 2,  // + size class
    BEACON_PORTAL = 5,
};
// The star frames: colour + 6 x size class, then the portal stages, and the
// last frames of the set are the encounter's materialising animation.
constexpr uint16_t PORTAL_FRAME_BASE = 18;
constexpr int ENCOUNTER_FADE_FRAMES = 9;
// The ambient frames: the two kinds of ambient sprite start at 0 and 14.
constexpr uint16_t AMBIENT_SECOND_SPRITE = 14;

extern Frame* g_beaconFrames;
extern Frame* g_hyperStarFrames;  // of the side being flown
// The loaded star frames are the animated set ("Moving hyperstars" at
// resolution factor 2); false with the plain set.
extern bool g_hyperStarsAnimated;
// Whether the options ask for the animated stars.
bool HyperStarsWanted(void);
// The slot array elements use for the star frames (one entry per zoom level).
extern Frame* g_hyperStarSlot[3];
// The ambient frames while a flight runs (they sit in the battle's star
// slot then); and the battle's own star images, set aside meanwhile.
extern Frame* g_ambientFrames;
extern Frame* g_ambientSlot[3];
// While a flight runs, the slot of the images set aside from the battle's
// star slot (empty otherwise): the quasispace exit's open frames.
extern Frame* g_setAsideSlot[3];

void LoadHyperspaceGraphics(void);
void FreeHyperspaceGraphics(void);
void RestoreSpaceAmbientFrames(void);
// The last ambient frame: the small collision shape of far stars, portals
// and encounters.
Frame* LastAmbientFrame(void);
Frame* HyperStarFrame(uint16_t index);
