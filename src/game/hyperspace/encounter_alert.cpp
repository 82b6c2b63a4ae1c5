/*
 * Draws a full-screen alert and runs its three-item menu, handing the chosen item back to the
 * caller. RunEncounterAlert keeps a copy of the old screen, draws text, planet and ship icons in
 * one batch, crossfades to the result and only then starts the input loop. That loop calls
 * EncounterAlertInput, which changes the item inside the AlertMenu on RunEncounterAlert's stack
 * until it returns 0. Icon places come from EncounterIconOffset, which depends only on the icon's
 * number and the resolution factor.
 */
#include "game/hyperspace/encounter_alert.h"

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/utils.h"
#include "core/startup/startup_globals.h"
#include "game/battle/element.h"
#include "game/battle/space_bodies.h"
#include "game/state/velocity.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/ui/input_loop.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_menus.h"
#include "game/ui/sis_flashes.h"
#include "game/ui/sis_title_box.h"
#include "media/sound/music_speech.h"
#include "game/world/ip_geometry.h"
#include "game/ui/space_backdrop.h"
#include "game/world/system_visit.h"
#include "game/state/star_data.h"
#include "game/state/game_hooks.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "media/sound/sound_effects.h"
#include "media/sound/sound_resources.h"

namespace {

// Ten mirrored places about 52 units from the centre, filled from the bottom upwards; the gap left
// at the top is where the text lines go.
const int16_t kRing[10][2] = {{10, 51}, {-10, 51}, {33, 40}, {-33, 40}, {49, 18},
                              {-49, 18}, {52, -6}, {-52, -6}, {44, -27}, {-44, -27}};

// The base must stay the first member: the input loop passes back a pointer to it, and
// EncounterAlertInput casts that pointer to the whole AlertMenu.
struct AlertMenu {
    MenuLoopState base;
    uint8_t item;
    bool started;
};

int EncounterAlertInput(MenuLoopState* state)
{
    auto* m = reinterpret_cast<AlertMenu*>(state);
    SetMenuSounds(15, 16);
    // A quit, or a load marked by the quick-load key, ends the alert at
    // once: neither the talk nor the fight comes before it.
    if (ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD)) {
        m->item = 2;
        return 0;
    }
    // The first call only notes that the menu has begun, so a select key already down at that
    // moment does not choose an item.
    if (!m->started) {
        m->started = true;
        return 1;
    }
    if (RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)]) {
        switch (m->item) {
        case 0:
        case 1:
            DrawMenuItems(18, m->item);
            // In the final battle, talk and fight both come back as 0; the highlight drawn just
            // before still shows the item picked.
            if (CurrentActivity() == ACTIVITY_FINAL_BATTLE)
                m->item = 0;
            return 0;
        case 2:
            // A result of 0 closes the alert with the item still at 2; otherwise the alert's own
            // menu is drawn again and goes on.
            if (Hook_runGameOptionsMenu() == 0)
                return 0;
            DrawMenuItems(18, m->item);
            SetSisFlashMenuBox(-1, 0);
            return 1;
        default:
            LogMessage(log_Error, "Unknown option: %d\n", m->item);
            return 1;
        }
    }
    StepMenuSelection(&m->item, 18);
    return 1;
}

}  // namespace

// Icons from the tenth on reuse the ten directions of the table, each further ring 18 units out.
// For k = 24 and f = 0 the direction is (49, 18), its length is 52, and the icon lies 52 + 2 * 18
// = 88 units away. Angles count 64 to the circle, so adding 16 turns the sine into the cosine.
void EncounterIconOffset(int k, int f, int16_t* x, int16_t* y)
{
    const int ox = kRing[k % 10][0], oy = kRing[k % 10][1];
    if (k < 10) {
        *x = int16_t(ox << f);
        *y = int16_t(oy << f);
        return;
    }
    const int32_t d = int32_t(IntSqrt(uint32_t(ox * ox + oy * oy))) + (k / 10) * 18;
    const int a = AngleFromDelta(ox, oy);
    *x = int16_t(((d << f) * SineOf(a + 16)) >> 14);
    *y = int16_t(((d << f) * SineOf(a)) >> 14);
}

void DrawEncounterAlertText(int cx)
{
    const int f = ResolutionFactor;
    SetForegroundColor(Color{0xA5, 0, 0, 255});
    auto line = [cx, f](const char* text, int n) {
        if (!text)
            return;
        const TextRun run{{int16_t(cx), int16_t((10 << f) + n * (12 << f))}, text, ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&run);
    };
    if (IsInHyperOrQuasispace()) {
        line(GameString(510), 0);
        line(GameString(511), 1);
    } else {
        char name[256] = "";
        if (g_currentStar)
            FormatStarName(g_currentStar, name, sizeof name);
        line(GameString(512), 0);
        line(name, 1);
        line(GlobData.sis.planetName, 2);
    }
    // The title box shows where the meeting is: the star, or hyperspace.
    DrawSisTitle(nullptr);
}

uint8_t RunEncounterAlert(void)
{
    const int f = ResolutionFactor;
    const int bp = WindowType == 1 ? 1 : 0;
    const ArenaSize a = GetArenaSize();
    if (SpaceContext)
        SetGraphicsContext(SpaceContext);
    SelectFont(KernelFonts[FONT_MICRO]);
    MusicHandle* music = AcquireMusic("music.redalert");
    if (music)
        PlayGameMusic(music, false, 1);
    Frame* backdrop = BuildSystemBackdrop(nullptr, 1);
    WaitSoundChannelIdle(-1);
    StopGameMusic();
    ReleaseMusic(music);

    // The old screen must be saved before anything is drawn, since the crossfade at the end blends
    // from it.
    CopyScreenToTransition();
    BeginDrawBatch();
    SetBackgroundColor(Color{0, 0, 0, 255});
    ClearDrawableArea();
    if (backdrop) {
        const Stamp s{{0, 0}, backdrop};
        PutStamp(&s);
    }
    // Halving in unscaled units snaps the centre to a multiple of 1 << f. With a width of 1000, f
    // = 2 and bp = 0, 948 >> 3 is 118, which gives 472 rather than 474.
    const int cx = ((a.windowWidth - ((bp + 13) << f)) >> (f + 1)) << f;
    DrawEncounterAlertText(cx);
    if (BattlePlanetFrames[0]) {
        const Stamp s{{int16_t(cx), int16_t((a.windowHeight - (13 << f)) / 2)}, BattlePlanetFrames[0]};
        PutStamp(&s);
    }
    if (CurrentActivity() != ACTIVITY_FINAL_BATTLE && GlobData.npcShipQueue.pool) {
        const int cy = (((a.windowHeight - (13 << f)) >> f) >> 1) << f;
        const ShipFragment* first = LinkAs<ShipFragment>(GlobData.npcShipQueue.head);
        const bool endless = first && first->crew == 0xFFFF;
        int k = 0;
        // For an endless fleet the link does not advance, so the first ship's icon is repeated
        // until all 60 places, six rings of ten, are filled.
        for (QueueLink* l = GlobData.npcShipQueue.head; l && k < 60;) {
            const ShipFragment* s = LinkAs<ShipFragment>(l);
            Frame* icon = GetFirstFrame(s->icons);
            if (icon) {
                int16_t ox, oy;
                EncounterIconOffset(k, f, &ox, &oy);
                Rect b;
                GetFrameBounds(icon, &b);
                // Centres the icon by its bounds; adding the hot spot cancels the shift it causes
                // when the frame is stamped.
                const Stamp st{{int16_t(cx + ox - b.extent.width / 2 + GetFrameHotSpot(icon).x),
                                int16_t(cy + oy - b.extent.height / 2 + GetFrameHotSpot(icon).y)},
                               icon};
                PutStamp(&st);
            }
            // Counted even when a ship has no icon, which leaves its place empty instead of moving
            // the later ships up.
            ++k;
            if (!endless)
                l = l->succ;
        }
    }
    EndDrawBatch();
    CrossfadeScreen(g_optScrTransition, nullptr);
    // Drawn: the backdrop is freed (the queued stamp keeps its image).
    if (backdrop)
        DeleteDrawable(GetOwningDrawable(backdrop));

    AlertMenu menu{};
    menu.base.inputFunc = EncounterAlertInput;
    menu.item = 0;
    DrawMenuItems(18, 0);
    SetSisFlashMenuBox(-1, 0);
    RunInputLoop(&menu.base, false);
    SetSisFlashMenuBox(-3, 0);
    return menu.item;
}
