// What the loaded kernel holds: the screen and its contexts, the fonts,
// frames, game strings and menu sounds, the content packs, the queues every
// battle uses, the global game graphics, and the loaders they come through.
#pragma once

#include <cstdint>

#include "game/state/link_queue.h"

struct Drawable;
struct Font;
struct Frame;
struct GraphicsContext;
struct SoundBank;
struct StringEntry;
struct StringTable;

extern GraphicsContext* ScreenContext;
extern GraphicsContext* StatusContext;
extern GraphicsContext* SpaceContext;
extern GraphicsContext* OffScreenContext;
extern Drawable* ScreenDrawable;
extern Frame* ScreenFrame;

enum KernelFont {
    FONT_KELVAST, FONT_TINY, FONT_TINY_BOLD, FONT_TINY_CONDENSED, FONT_PLAYER, FONT_PLAYMENU,
    FONT_MICRO, FONT_LABEL, FONT_SQUARE, FONT_SLAB, NUM_KERNEL_FONTS,
};
extern Font* KernelFonts[NUM_KERNEL_FONTS];

enum KernelFrame {
    FRAME_BORDER, FRAME_CUST_BEVEL, FRAME_HD_BORDER, FRAME_DEF_BEVEL, FRAME_ACTIVITY, FRAME_STATUS,
    NUM_KERNEL_FRAMES,
};
extern Drawable* KernelFrames[NUM_KERNEL_FRAMES];

// Entry 0 of "text.kelvast"; game string n is its entry n.
extern StringEntry* GameStrings;
// Game string n, or null when the table has no entry n.
const char* GameString(int n);
extern SoundBank* MenuSounds;

extern LinkQueue DisplayList;
extern LinkQueue g_sideShipQueues[2];
constexpr unsigned DISPLAY_LIST_SIZE = 150;
constexpr uint16_t ELEMENT_SIZE = 108;
constexpr unsigned SIDE_SHIP_QUEUE_SIZE = 14;
constexpr uint16_t STARSHIP_SIZE = 56;

extern bool g_hdPackLoaded;
extern bool g_classicPackLoaded;
extern bool g_solTexturesLoaded;
extern bool g_voicePackOn;
extern bool g_voiceFixLoaded;
extern bool g_remixPackLoaded;
extern bool g_spaceMusicOn;

// How the kernel loads and frees its content: the libraries' loaders by
// default; tests install their own.
struct KernelLoaders {
    Font* (*loadFont)(const char* key);
    bool (*freeFont)(Font* font);
    Drawable* (*loadGraphics)(const char* key);
    bool (*freeGraphics)(Drawable* drawable);
    StringTable* (*loadStrings)(const char* key);
    SoundBank* (*loadSounds)(const char* key);
    void (*freeSounds)(SoundBank* bank);
};
KernelLoaders DefaultKernelLoaders(void);
void KernelLoaders_install(const KernelLoaders& loaders);
const KernelLoaders& KernelLoaders_current(void);

// The global game graphics (flagship status and friends), loaded once.
bool LoadGlobalGraphics(void);
void UnloadGlobalGraphics(void);
// Frame n of the global pictures ("graphics.flagshipstatus",
// "graphics.fontgradient", "graphics.miscdata"); null while not loaded.
Frame* FlagshipStatusFrame(int n);
Frame* FontGradientFrame(int n);
Frame* MiscDataFrame(int n);
// Frame n of "graphics.visitedstars": the dimmed star n (colour + 6 x size).
Frame* VisitedStarFrame(int n);
Drawable* LoadPlayMenuFrame(void);
void FreePlayMenuFrame(Drawable* frame);

// Set when the bomb on board went off (the game ends); the main menu's
// game-over handling reads and clears it.
extern bool g_bombDetonated;
