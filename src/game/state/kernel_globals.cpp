/*
 * Defines the kernel's shared pointers, queues and pack flags, and loads, looks up and frees the
 * global pictures through a replaceable table of loader functions. LoadGlobalGraphics fills
 * g_globalFrames and then makes the flagship status context from the current screen frame, size
 * and resolution factor, so the screen must be set up first. The frame getters read that array and
 * give null for an empty slot. UnloadGlobalGraphics clears both, after which they can be loaded
 * again.
 */
#include "game/state/kernel_globals.h"

#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/state/game_globals.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "media/sound/sound_engine.h"
#include "core/resources/string_table_resources.h"

GraphicsContext* ScreenContext = nullptr;
GraphicsContext* StatusContext = nullptr;
GraphicsContext* SpaceContext = nullptr;
GraphicsContext* OffScreenContext = nullptr;
Drawable* ScreenDrawable = nullptr;
Frame* ScreenFrame = nullptr;
Font* KernelFonts[NUM_KERNEL_FONTS] = {};
Drawable* KernelFrames[NUM_KERNEL_FRAMES] = {};
StringEntry* GameStrings = nullptr;
SoundBank* MenuSounds = nullptr;
LinkQueue DisplayList = {};
LinkQueue g_sideShipQueues[2] = {};

bool g_hdPackLoaded = false;
bool g_classicPackLoaded = false;
bool g_solTexturesLoaded = false;
bool g_voicePackOn = false;
bool g_voiceFixLoaded = false;
bool g_remixPackLoaded = false;
bool g_spaceMusicOn = false;

namespace {

KernelLoaders g_loaders = DefaultKernelLoaders();

enum GlobalFrame { GF_FLAGSHIP_STATUS, GF_MISC_DATA, GF_VISITED_STARS, GF_FONT_GRADIENT, NUM_GLOBAL_FRAMES };
Drawable* g_globalFrames[NUM_GLOBAL_FRAMES] = {};

void FreeSoundBankDefault(SoundBank* bank) { ReleaseSoundBank(bank); }

StringTable* LoadStringsDefault(const char* key) { return LoadStringTableResource(key); }

Font* LoadFontDefault(const char* key) { return static_cast<Font*>(LoadGfxResource(key)); }

// Clears the shared KelvastFont pointer first, so that it does not outlive the font it names.
bool FreeFontDefault(Font* font)
{
    if (KelvastFont == font)
        KelvastFont = nullptr;
    return DeleteFont(font) != 0;
}

Drawable* LoadGraphicsDefault(const char* key) { return static_cast<Drawable*>(LoadGfxResource(key)); }

void DestroyContext(GraphicsContext** c)
{
    if (*c)
        DestroyGraphicsContext(*c);
    *c = nullptr;
}

}  // namespace

KernelLoaders DefaultKernelLoaders(void)
{
    return KernelLoaders{LoadFontDefault,    FreeFontDefault,  LoadGraphicsDefault, DeleteDrawable,
                         LoadStringsDefault, AcquireSoundBank, FreeSoundBankDefault};
}

void KernelLoaders_install(const KernelLoaders& loaders) { g_loaders = loaders; }

const KernelLoaders& KernelLoaders_current(void) { return g_loaders; }

const char* GameString(int n)
{
    if (!GameStrings || n < 0 || n >= StrEntry_tableCount(GameStrings))
        return nullptr;
    return StrEntry_text(StrEntry_atIndex(GameStrings, n));
}

bool LoadGlobalGraphics(void)
{
    static const char* const kKeys[NUM_GLOBAL_FRAMES] = {"graphics.flagshipstatus", "graphics.miscdata",
                                                         "graphics.visitedstars", "graphics.fontgradient"};
    for (int i = 0; i < NUM_GLOBAL_FRAMES; ++i) {
        // A picture already present is kept, so a call after a failure asks the loader only for
        // the missing ones.
        if (!g_globalFrames[i])
            g_globalFrames[i] = g_loaders.loadGraphics(kKeys[i]);
        // The font gradient is optional and leaves its slot null; a failure of another picture
        // returns at once with the earlier ones still loaded.
        if (!g_globalFrames[i] && i != GF_FONT_GRADIENT)
            return false;
    }
    if (!FlagshipStatusContext) {
        FlagshipStatusContext = CreateGraphicsContext();
        if (FlagshipStatusContext) {
            // The frame and clip setters act on the current context, so the new one is made
            // current and the old one put back.
            GraphicsContext* old = SetGraphicsContext(FlagshipStatusContext);
            SetForegroundFrame(ScreenFrame);
            int f = ResolutionFactor;
            Rect r{};
            // With factor 0 on a 320 by 240 screen the corner is (260, 183) and the 56 by 53 area
            // ends 4 pixels from the right and bottom edges; window type 1 moves it 16 further
            // left, and each step of the factor doubles the offsets and the size.
            r.corner.x = static_cast<int16_t>(ScreenWidth - (60 << f) - (WindowType == 1 ? (16 << f) : 0));
            r.corner.y = static_cast<int16_t>(ScreenHeight - (57 << f));
            r.extent.width = static_cast<int16_t>(56 << f);
            r.extent.height = static_cast<int16_t>(53 << f);
            SetClipRect(&r);
            SetGraphicsContext(old);
        }
    }
    return true;
}

void UnloadGlobalGraphics(void)
{
    DestroyContext(&FlagshipStatusContext);
    for (Drawable*& d : g_globalFrames) {
        if (d)
            g_loaders.freeGraphics(d);
        d = nullptr;
    }
}

namespace {

Frame* GlobalFrame(int which, int n)
{
    Drawable* d = g_globalFrames[which];
    // maxIndex is the last valid index, not a count, so n may equal it.
    if (!d || n < 0 || n > d->maxIndex)
        return nullptr;
    return GetFrameAt(GetFirstFrame(d), uint16_t(n));
}

}  // namespace

Frame* FlagshipStatusFrame(int n) { return GlobalFrame(GF_FLAGSHIP_STATUS, n); }
Frame* FontGradientFrame(int n) { return GlobalFrame(GF_FONT_GRADIENT, n); }
Frame* MiscDataFrame(int n) { return GlobalFrame(GF_MISC_DATA, n); }
Frame* VisitedStarFrame(int n) { return GlobalFrame(GF_VISITED_STARS, n); }

Drawable* LoadPlayMenuFrame(void) { return g_loaders.loadGraphics("graphics.playmenu"); }

void FreePlayMenuFrame(Drawable* frame)
{
    if (frame)
        g_loaders.freeGraphics(frame);
}


bool g_bombDetonated = false;
