/*
 * Loads and frees the content that the menus and battles share. LoadKernel comes first: it starts
 * sound and video, makes the screen, reads the resource index, adds the optional packs and sets
 * the colour table. InitKernel then fills the global font, frame, string and sound slots from a
 * table and makes the drawing contexts and battle queues. FreeKernel undoes InitKernel, and
 * UninitKernel undoes LoadKernel. ReloadContent runs the teardown and both load stages again on a
 * freshly mounted content directory.
 */
#include "game/kernel/kernel_content.h"

#include <cstring>

#include "core/content/content_dirs.h"
#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/log.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/battle/element.h"
#include "game/battle/space_graphics.h"
#include "game/battle/pick_ship.h"
#include "game/battle/player_input.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/battle/status_panels.h"
#include "game/state/game_activity.h"
#include "game/kernel/game_start.h"
#include "game/state/game_globals.h"
#include "game/kernel/game_hooks_install.h"
#include "game/menus/slide_shows.h"
#include "game/solarsys/ip_flight.h"
#include "game/world/ip_geometry.h"
#include "game/solarsys/system_view.h"
#include "game/world/system_visit.h"
#include "game/lander/lander_resources.h"
#include "game/hyperspace/hyperspace_graphics.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/text/font.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "media/sound/audio_driver.h"
#include "media/sound/sound_engine.h"
#include "media/video/video_player.h"

namespace {

// Points at string literals, so it is not freed. LoadKernel and InitKernel reset it before they
// load, and null means that no key has failed since.
const char* g_missingKey = nullptr;

enum class ItemKind { Font, Frame, Strings, Sounds };

struct KernelItem {
    const char* key;
    ItemKind kind;
    // Index into KernelFonts or KernelFrames; the string and sound items ignore it.
    int slot;
    // Loading bar steps made once the item has loaded; 0 leaves the bar where it is.
    int barSteps;
    // Skipped, and not counted as missing, unless the HD pack has loaded.
    bool hdOnly;
};

// The steps here add up to 11, and the two HD-only items add 0, so the bar moves equally far with
// and without the HD pack. InitKernel adds one step after the space graphics, three for the
// contexts and one at the end, 16 in all.
constexpr KernelItem kKernelItems[] = {
    {"font.kelvast", ItemKind::Font, FONT_KELVAST, 1, false},
    {"font.tiny", ItemKind::Font, FONT_TINY, 1, false},
    {"font.tiny.bold", ItemKind::Font, FONT_TINY_BOLD, 1, false},
    {"font.tiny.condensed", ItemKind::Font, FONT_TINY_CONDENSED, 0, false},
    {"font.player", ItemKind::Font, FONT_PLAYER, 1, false},
    {"font.playmenu", ItemKind::Font, FONT_PLAYMENU, 0, false},
    {"graphics.border", ItemKind::Frame, FRAME_BORDER, 1, false},
    {"graphics.cust.bevel", ItemKind::Frame, FRAME_CUST_BEVEL, 0, false},
    {"graphics.hdborder", ItemKind::Frame, FRAME_HD_BORDER, 0, true},
    {"graphics.def.bevel", ItemKind::Frame, FRAME_DEF_BEVEL, 0, true},
    {"graphics.activity", ItemKind::Frame, FRAME_ACTIVITY, 1, false},
    {"graphics.status", ItemKind::Frame, FRAME_STATUS, 2, false},
    {"text.kelvast", ItemKind::Strings, 0, 1, false},
    {"font.micro", ItemKind::Font, FONT_MICRO, 1, false},
    {"font.label", ItemKind::Font, FONT_LABEL, 0, false},
    {"font.square", ItemKind::Font, FONT_SQUARE, 0, false},
    {"font.slab", ItemKind::Font, FONT_SLAB, 0, false},
    {"sounds.menu", ItemKind::Sounds, 0, 1, false},
};

// Stores the loader's result in its global even when it is null, so a failed slot reads as empty
// and FreeKernel passes over it.
bool LoadItem(const KernelItem& item)
{
    switch (item.kind) {
    case ItemKind::Font:
        KernelFonts[item.slot] = KernelLoaders_current().loadFont(item.key);
        return KernelFonts[item.slot] != nullptr;
    case ItemKind::Frame:
        KernelFrames[item.slot] = KernelLoaders_current().loadGraphics(item.key);
        return KernelFrames[item.slot] != nullptr;
    case ItemKind::Strings:
        // The global holds the first entry, not the table; FreeKernel gets back to the table
        // through StrEntry_table.
        GameStrings = StringTable_firstEntry(KernelLoaders_current().loadStrings(item.key));
        return GameStrings != nullptr;
    case ItemKind::Sounds:
        MenuSounds = KernelLoaders_current().loadSounds(item.key);
        return MenuSounds != nullptr;
    }
    return false;
}

void StepBar(int steps)
{
    for (int i = 0; i < steps; ++i)
        StepLoadingBar();
}

GraphicsContext* MakeContext(void)
{
    GraphicsContext* c = CreateGraphicsContext();
    if (c)
        StepLoadingBar();
    return c;
}

// Takes the address of the global so that it can be nulled here; a repeated call then does
// nothing.
void DestroyContext(GraphicsContext** c)
{
    if (*c)
        DestroyGraphicsContext(*c);
    *c = nullptr;
}

// The kernel looks for many optional packs by name; one that is not among
// the addon packs found at start-up is passed over quietly. A pack the user
// names with --addon is loaded (and missed aloud) by LoadAddonList.
bool LoadPackIfPresent(const char* name) { return IsAddonAvailable(name) && LoadAddon(name); }

void LoadAddonsForLook(void)
{
    g_classicPackLoaded = false;
    bool skipLooks = false;
    if (ResolutionFactor != 2) {
        LoadPackIfPresent("EndlessKV-SD");
        g_solTexturesLoaded = LoadPackIfPresent("sol-textures-sd");
        LoadPackIfPresent("amberquill-sd");
        LoadPackIfPresent("PurpleDrelSD");
    } else if (LoadPackIfPresent("qz-hd")) {
        g_hdPackLoaded = true;
        g_solTexturesLoaded = LoadPackIfPresent("sol-textures-hd");
        LoadPackIfPresent("amberquill-hd");
        LoadPackIfPresent("PurpleDrelHD");
        if (WindowType == 2) {
            if (!g_optNoClassic)
                g_classicPackLoaded = LoadPackIfPresent("classic-pack");
            skipLooks = true;
        }
    }
    if (skipLooks)
        return;
    // Stays null for window types other than 0 and 1, which get no mode pack. Resolution factor 2
    // with window type 1 asks for "3do-mode-hd".
    const char* look = nullptr;
    if (WindowType == 1)
        look = ResolutionFactor == 2 ? "3do-mode-hd" : "3do-mode-sd";
    else if (WindowType == 0)
        look = ResolutionFactor == 2 ? "dos-mode-hd" : "dos-mode-sd";
    if (look && IsAddonAvailable(look))
        LoadAddon(look);
}

void LoadVoiceMusicAndMoviePacks(void)
{
    g_voicePackOn = g_optSpeech != 0;
    if (g_voicePackOn) {
        if (!LoadPackIfPresent("qz-3dovoice")) {
            // Speech was asked for but its base pack did not load, so the flag drops back to false
            // and the packs that build on it are not tried.
            g_voicePackOn = false;
        } else {
            LoadPackIfPresent("qz-rmx-hollek");
            LoadPackIfPresent("qz-SorvaneVoiceFix");
            LoadPackIfPresent("qz-distorted-dunmore");
            g_voiceFixLoaded = LoadPackIfPresent("qz-LyssaneVoiceFix");
        }
    }
    if (g_opt3doMusic)
        LoadPackIfPresent("3domusic");
    if (g_optRemixMusic)
        LoadPackIfPresent("remix");
    if (g_optDellaMusic) {
        g_remixPackLoaded = LoadPackIfPresent("dellamort-remix-pack");
        g_spaceMusicOn = g_remixPackLoaded && g_optSpaceMusic;
    }
    // With the dellamort pack loaded, space music follows its option alone. Without it, space
    // music also needs the SpaceMusic pack to load.
    if (!g_remixPackLoaded)
        g_spaceMusicOn = g_optSpaceMusic ? LoadPackIfPresent("SpaceMusic") : false;

    if (g_opt3doMovies == 1)
        LoadPackIfPresent("3dovideo");
    LoadPackIfPresent("ProfaneDravvi");
    LoadPackIfPresent("Quillon");
    static const char* const kPacks[] = {"xlat-finnish", "xlat-german", "xlat-japanese", "xlat-russian", "automods"};
    // At factor 2 without the HD pack the suffix is null and none of these packs is tried. At
    // another factor "xlat-german" becomes "xlat-german-sd".
    const char* suffix = ResolutionFactor != 2 ? "-sd" : g_hdPackLoaded ? "-hd" : nullptr;
    if (suffix) {
        for (const char* pack : kPacks) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%s", pack, suffix);
            LoadPackIfPresent(name);
        }
    }
}

bool LoadColorTable(void)
{
    StringTable* table = KernelLoaders_current().loadStrings("colortable.main");
    StringEntry* first = StringTable_firstEntry(table);
    if (!first) {
        // A table can load and still have no entry; it has to be destroyed here because the caller
        // gets only false.
        if (table)
            StringTable_destroy(table);
        return false;
    }
    // The entry carries colour data rather than words, so its size comes from the entry's length
    // and not from a terminating 0.
    auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(StrEntry_text(first)));
    SetColorMap(GetColorMapData(bytes, StrEntry_length(first)));
    StringTable_destroy(table);
    return true;
}

}  // namespace

// Stops at the first failure and leaves what it has made for UninitKernel to release. Only the
// colour table failure sets the missing key, so 0 with a null key points to the context, the
// screen drawable or the resource index.
int LoadKernel(void)
{
    InstallGameHooks();
    g_missingKey = nullptr;
    StartGameSound();
    InitVideoPlayer();

    ScreenContext = CreateGraphicsContext();
    if (!ScreenContext)
        return 0;
    int16_t w = 0, h = 0;
    ScreenDrawable = CreateScreenDrawable(0, &w, &h);
    if (!ScreenDrawable)
        return 0;
    ScreenFrame = GetFirstFrame(ScreenDrawable);
    // The frame and origin calls below act on the current context, so the screen context has to be
    // selected first.
    SetGraphicsContext(ScreenContext);
    SetForegroundFrame(ScreenFrame);
    SetDrawOrigin(Point{0, 0});

    Res_init();
    if (!g_contentDir || LoadResourceIndexes(g_contentDir) == 0)
        return 0;

    // The packs go in before the colour table and the kernel items are looked up, so those lookups
    // can find pack content. The user's own list comes last, after the optional packs.
    LoadAddonsForLook();
    LoadVoiceMusicAndMoviePacks();
    if (g_addonList)
        LoadAddonList(g_addonList);

    if (!LoadColorTable()) {
        g_missingKey = "colortable.main";
        LogMessage(log_Fatal, "LoadKernel(): could not load the colour table '%s' (%s)", g_missingKey,
                   KernelItemFile(g_missingKey));
        return 0;
    }
    GameActivity = ACTIVITY_KERNEL_LOADING;
    return 1;
}

const char* InitKernelMissingKey(void) { return g_missingKey; }

const char* KernelItemFile(const char* key)
{
    ResourceIndex* index = Res_currentIndex();
    const ResourceDesc* desc = index && key ? Res_lookup(index, key) : nullptr;
    // A missing index, a null key, an unknown key and an empty definition all end in the note, so
    // the result can go straight into a log format.
    return desc && desc->data ? desc->data : "not defined in the resource index";
}

int InitKernel(void)
{
    // A loaded activity frame makes a second call return at once. FreeKernel nulls that slot,
    // which is what lets the load in ReloadContent run in full.
    if (KernelFrames[FRAME_ACTIVITY])
        return 1;
    g_missingKey = nullptr;
    // The main menu reinitialises these queues on each entry, so they must exist before it runs.
    for (LinkQueue& q : g_sideShipQueues)
        InitQueue(&q, SIDE_SHIP_QUEUE_SIZE, sizeof(StarShip));
    for (const KernelItem& item : kKernelItems) {
        if (item.hdOnly && !g_hdPackLoaded)
            continue;
        if (!LoadItem(item)) {
            // Later screens would draw with null fonts and frames: the kernel
            // fails here, naming the content key that is missing.
            g_missingKey = item.key;
            LogMessage(log_Fatal, "InitKernel(): could not load the content item '%s' (%s)", item.key,
                       KernelItemFile(item.key));
            // The contexts are made even though an item is missing; the result stays 0 whatever
            // this call returns.
            InitContexts();
            return 0;
        }
        StepBar(item.barSteps);
    }
    // A second pointer to a font that KernelFonts owns, so FreeKernel nulls it without freeing it
    // separately.
    KelvastFont = KernelFonts[FONT_KELVAST];
    LoadSpaceGraphics();
    StepLoadingBar();
    return InitContexts();
}

int InitContexts(void)
{
    StatusContext = MakeContext();
    if (!StatusContext)
        return 0;
    // The frame and clip rectangle set below belong to the current context, so the status context
    // is selected for them and the caller's context is put back afterwards.
    GraphicsContext* old = SetGraphicsContext(StatusContext);
    SetForegroundFrame(ScreenFrame);
    int f = ResolutionFactor;
    // Window type 1 insets the status panel from the right and top edges. With factor 0 and a
    // screen 320 wide, the panel is 64 wide and starts at x 240, y 16; with other window types it
    // starts at x 256, y 0.
    int e = WindowType == 1 ? (16 << f) : 0;
    Rect r{};
    r.corner.x = static_cast<int16_t>(ScreenWidth - (64 << f) - e);
    r.corner.y = static_cast<int16_t>(e);
    r.extent.width = static_cast<int16_t>(64 << f);
    r.extent.height = static_cast<int16_t>(ScreenHeight);
    SetClipRect(&r);
    SetGraphicsContext(old);
    SpaceContext = MakeContext();
    OffScreenContext = MakeContext();
    if (!SpaceContext || !OffScreenContext)
        return 0;
    if (!InitQueue(&DisplayList, DISPLAY_LIST_SIZE, sizeof(Element)))
        return 0;
    InitStatusBlockTops();
    InstallBattlePanels();
    InstallNextShipChoice();
    StepLoadingBar();
    return 1;
}

// The main menu also calls this on entry, to drop a finished game's graphics while the kernel's
// fonts and frames stay loaded.
void FreeGameGraphics(void)
{
    UnloadGlobalGraphics();
    FreeLanderGraphics();
    FreeSolarSysGraphics();
    FreeHyperspaceGraphics();
}

// Leaves the screen context and screen drawable alone: those come from LoadKernel and are released
// by UninitKernel or ReloadContent.
void FreeKernel(void)
{
    // Whatever loaded is freed, also after a failed InitKernel.
    FreeGameGraphics();
    FreeSpaceGraphics();
    if (MenuSounds)
        KernelLoaders_current().freeSounds(MenuSounds);
    MenuSounds = nullptr;
    KelvastFont = nullptr;
    for (Font*& font : KernelFonts) {
        if (font)
            KernelLoaders_current().freeFont(font);
        font = nullptr;
    }
    if (GameStrings)
        StringTable_destroy(StrEntry_table(GameStrings));
    GameStrings = nullptr;
    for (Drawable*& d : KernelFrames) {
        if (d)
            KernelLoaders_current().freeGraphics(d);
        d = nullptr;
    }
    for (LinkQueue& q : g_sideShipQueues)
        if (q.pool)
            UninitQueue(&q);
    // InitContexts returns before making this queue when a context fails, so the pool is checked
    // first.
    if (DisplayList.pool)
        UninitQueue(&DisplayList);
    DestroyContext(&OffScreenContext);
    DestroyContext(&SpaceContext);
    DestroyContext(&StatusContext);
}

void UninitKernel(void)
{
    Res_uninit();
    if (ScreenDrawable)
        DeleteDrawable(ScreenDrawable);
    ScreenDrawable = nullptr;
    ScreenFrame = nullptr;
    if (ScreenContext) {
        // Deselects the context before destroying it, so that the current context does not point
        // at freed memory.
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(ScreenContext);
    }
    ScreenContext = nullptr;
    UninitVideoPlayer();
    EndGameSound();
}

void ReloadContent(void)
{
    // From the main menu no game has made its structures yet: freeing them
    // would reach into queues that do not exist.
    if (GlobData.raceQueue.pool)
        UninitGameStructures();
    ClearPlayerInputAll();
    FreeKernel();
    FreeMasterShipList();
    // The kernel load makes a new screen context and screen drawable; the
    // old ones go first instead of leaking.
    if (ScreenContext) {
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(ScreenContext);
        ScreenContext = nullptr;
    }
    if (ScreenDrawable) {
        DeleteDrawable(ScreenDrawable);
        ScreenDrawable = nullptr;
        ScreenFrame = nullptr;
    }
    // A second mount remounts the places of the first.
    MountContentDir(nullptr, nullptr, "");
    // The kernel load takes no arguments here, as the game thread's own
    // load specifies it.
    if (LoadKernel()) {
        // The ship list is loaded between the two stages because it needs the index and packs that
        // LoadKernel has just set up.
        LoadMasterShipList(Thread_yield);
        Thread_yield();
        InitKernel();
    }
}
