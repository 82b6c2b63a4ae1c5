// The starbase screens at resolution factor 2: redrawing the outfit
// screen's flagship (every slot, the tanks and the lander bay) and the
// shipyard's twelve bays with their ships and crew labels.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench_font.h"
#include "core/startup/startup_globals.h"
#include "game/starbase/outfit_screen.h"
#include "game/starbase/shipyard_screen.h"
#include "game/starbase/starbase_menu_state.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/flagship_stats.h"
#include "game/ui/panel_draw.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace {

// Each benchmark builds its own screen, with blank pictures standing in for the game's art, and
// redraws it until the framework stops. The constructor points the drawing globals at an
// off-screen drawable and fills the flagship's slots in GlobData, which the outfit benchmark reads
// back; the shipyard benchmark uses the ships held here. The destructor detaches those globals
// before it frees what they point to.
struct Screen {
    Font* font = bench::MakeBenchFont(10, 14, 11, 2, 16);
    Drawable* screen = nullptr;
    Drawable* parts = nullptr;
    Drawable* icons = nullptr;
    GraphicsContext* context = nullptr;
    ShipFragment ships[12]{};
    StarbaseMenuState state{};

    Screen()
    {
        // The screen size has to be set first, because the drawable below is created from it.
        ResolutionFactor = 2;
        ScreenWidth = 1280;
        ScreenHeight = 960;
        WindowType = 2;
        screen = NewDrawable(0, ScreenWidth, ScreenHeight, 1);
        // 56 part pictures of 44 x 84 and a ship icon of 64 x 64.
        parts = NewDrawable(DRAWABLE_ALPHA, 44, 84, 56);
        icons = NewDrawable(DRAWABLE_ALPHA, 64, 64, 1);
        context = CreateGraphicsContext();
        // The context is made current before the foreground frame is set, so that the frame is
        // attached to this context.
        SetGraphicsContext(context);
        SetForegroundFrame(GetFirstFrame(screen));
        KernelFonts[FONT_TINY] = font;
        state.partPictures = parts;
        DurUruru& sis = GlobData.sis;
        std::fill(std::begin(sis.driveSlots), std::end(sis.driveSlots), uint8_t{1});
        std::fill(std::begin(sis.jetSlots), std::end(sis.jetSlots), uint8_t{2});
        // Modules cycle through the values 3 to 7, so slot 4 holds 7 and slot 5 starts again at 3.
        // They stay apart from the 1 of the drives and the 2 of the jets.
        for (int i = 0; i < 16; ++i)
            sis.moduleSlots[i] = uint8_t(3 + i % 5);
        sis.fuel = 12000;
        sis.numLanders = 6;
        for (int i = 0; i < 12; ++i) {
            ships[i].icons = icons;
            // Crew runs from 0 to 11 of 20, so the bays have different labels, an empty ship among
            // them.
            ships[i].crew = uint16_t(i);
            ships[i].maxCrew = 20;
            ships[i].slot = uint8_t(i);
        }
    }
    ~Screen()
    {
        // The font table and the current context are cleared before their objects are freed, and
        // the context goes before the drawable it draws on.
        KernelFonts[FONT_TINY] = nullptr;
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(context);
        DeleteDrawable(icons);
        DeleteDrawable(parts);
        DeleteDrawable(screen);
        FreeFont(font);
    }
};

void BM_OutfitFlagshipRedraw(benchmark::State& st)
{
    Screen s;
    const DurUruru& sis = GlobData.sis;
    for (auto _ : st) {
        for (int i = 0; i < 11; ++i)
            DrawFlagshipPart(s.parts, sis.driveSlots[i], i, false);
        for (int i = 0; i < 8; ++i)
            DrawFlagshipPart(s.parts, sis.jetSlots[i], i, false);
        for (int i = 0; i < 16; ++i)
            DrawFlagshipPart(s.parts, sis.moduleSlots[i], i, false);
        DrawFuelInTanks(0);
        DrawLanderBay(&s.state);
        // Makes the compiler treat the drawn pixels as used, so the writes are not optimised away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OutfitFlagshipRedraw)->Unit(benchmark::kMicrosecond);

void BM_ShipyardBaysRedraw(benchmark::State& st)
{
    Screen s;
    for (auto _ : st) {
        for (int bay = 0; bay < 12; ++bay) {
            const Rect r = GetBayRect(bay);
            // The fill covers the whole bay and wipes the previous iteration's drawing, so it must
            // come before the ship and its label.
            FillRectIn(Rgb(0x10, 0x10, 0x20), r);
            StampAt(GetFirstFrame(s.icons), r.corner.x + r.extent.width / 2, r.corner.y + r.extent.height / 2);
            DrawBayCrewLabel(&s.ships[bay], r);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ShipyardBaysRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
