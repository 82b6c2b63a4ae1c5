// Alien groups flying inside a star system: each frame a group upkeeps its
// orders, picks a goal by its task (a planet to circle, the flagship to
// pursue, the way out), steers toward it at its race's speed, moves between
// the outer system and the planets' inner systems, and touches the flagship
// (an encounter) or another group (it steps back).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/state/ip_group.h"
#include "graphics/frames/geometry.h"

struct SystemVisit;
struct Frame;

// What a group in flight keeps besides its record: its course, its screen
// points and its display flags.
struct IpGroupMotion {
    int16_t vx, vy;  // displacement per frame before the zoom scaling
    uint8_t hold;  // 0 free to re-aim, 1..5 frames on this course, 255 on its orbit
    uint8_t flags;  // IP_MOTION_*
    int16_t startX, startY;  // its location at the start of the frame
    Point point, nextPoint;  // on screen
    uint16_t life;
    uint16_t frame;  // icon frame shown
};

constexpr uint8_t IP_MOTION_NO_COLLIDE = 1;
constexpr uint8_t IP_MOTION_HIDDEN = 2;
constexpr uint8_t IP_MOTION_GONE = 4;  // left the star system
constexpr uint8_t IP_MOTION_HIT = 8;
// The group met and sent back, still over the flagship where they met: it
// starts no meeting until the two have been apart.
constexpr uint8_t IP_MOTION_CLEARING = 16;

// The system as a group's steering sees it this frame.
struct IpGroupWorld {
    uint8_t flagshipView;  // 0 the outer system, else planet number + 1
    int32_t viewRadius;  // of the outer system: 8192, 4096, 2048 or 1024
    int16_t shipX, shipY;  // flagship location (in its view's units)
    int16_t sunX, sunY;  // outer location of the planet whose inner system the flagship is in
    unsigned planetCount;
    uint32_t planetLocation[16];  // flagship-unit location of each planet, packed
    int windowWidth, windowHeight;
    Point centre;
};

// One frame of a group's steering and motion; true while it stays in the
// star system.
bool StepIpGroup(IpGroup* g, IpGroupMotion* m, const IpGroupWorld& w);
// Whether two pictures at these points overlap (their frames' bounds; a
// point where a picture is missing stands for a small box).
bool IpPicturesTouch(Frame* a, Point pa, Frame* b, Point pb);
// Whether two pictures moving in straight lines during the frame meet with
// opaque pixels; where a picture is missing (or nothing can be drawn) the
// end points are compared as IpPicturesTouch does.
bool IpPicturesContact(Frame* a, Point aFrom, Point aTo, Frame* b, Point bFrom, Point bTo);

// Icon kinds (IpGroup::iconKind): direction icons, animated icons and the
// two-form icons whose picture set follows the group's destination.
constexpr uint8_t IP_ICON_TURN = 1;
constexpr uint8_t IP_ICON_DIRECTION = 2;
constexpr uint8_t IP_ICON_ANIMATED = 4;
constexpr uint8_t IP_ICON_TWO_FORM = 8;
// The icon kind a species' ships fly with: 0 (a static icon) for no
// species or one past the known ones.
uint8_t IpIconKindOfSpecies(uint32_t species);
// The icon kind of a group of the race: by its race index, or, with the
// ship-seed option, by the species its ships are shuffled to.
uint8_t IpGroupIconKind(unsigned race);
// The picture sets the icon kinds borrow (loaded once, on first use), and
// their release: groups showing them get their race's icons back.
void FreeIpGroupIconSets(void);

// The flight's group side, used by the interplanetary flight.
// The groups get their motion records and the race fought last pursues;
// the race of the group met and sent back (its talk ended in peace) is
// noted as parted in peace in the flagship's view.
void BuildIpGroupElements(void);
// Moves every group one frame and tests the contacts; sets the
// encounter flag and g_encounterGroup when a group touches the flagship
// (never one of a race parted from in peace in the flagship's view).
void RunIpGroupsFrame(SystemVisit* v);
// Draws the groups in the flagship's view.
void DrawIpGroups(void);
// `key` mixed with what DrawIpGroups would draw (each shown group's icons,
// frame and place).
uint64_t IpGroupsDrawKey(uint64_t key);
// Forgets the motion records (the view is left).
void ClearIpGroupElements(void);
// The group's motion record while the view is up, else null.
IpGroupMotion* IpGroupMotionOf(const IpGroup* g);
// The world of the present visit and view.
IpGroupWorld CurrentIpGroupWorld(SystemVisit* v);
// The groups' state line of the walks under X, into `out`: how many of the
// groups flying pursue the flagship ("pursuing=<n>"), and the planet number
// of the inner system each of the others is in ("inner=<n>,<n>", "-" for
// none), and the planets that groups on station circle in the outer
// system, each once ("station=<n>,<n>", "-" for none), and the window point
// of the group shown nearest the flagship ("near=<x>,<y>", "-" for none). A
// group keeping to its planet notices the flagship only in its own view, so
// a game whose groups all keep to their planets is met there, and one whose
// groups are all on station is met near their circle.
void FormatIpGroupsState(char* out, size_t size);
