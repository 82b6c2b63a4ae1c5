#include "core/startup_services.h"

#include "core/audio_standin.h"
#include "core/graphics_standin.h"
#include "core/input_standin.h"

StartupServices DefaultStartupServices(void)
{
    StartupServices s{};
    s.initBaseSdl = StandinGraphics_InitBaseSdl;
    s.openGraphics = StandinGraphics_Open;
    s.pumpEvents = StandinGraphics_PumpEvents;
    s.processDrawQueue = StandinGraphics_ProcessDrawQueue;
    s.discardDrawQueue = StandinGraphics_DiscardDrawQueue;
    s.closeGraphics = StandinGraphics_Close;
    s.initColorMaps = StandinGraphics_InitColorMaps;
    s.uninitColorMaps = StandinGraphics_UninitColorMaps;
    s.setInputVectors = StandinInput_SetInputVectors;
    s.initKeyConfig = StandinInput_InitKeyConfig;
    s.uninitKeyConfig = StandinInput_UninitKeyConfig;
    s.stopAudioDriver = StandinAudio_StopDriver;
    return s;
}

static StartupServices g_services = DefaultStartupServices();

void StartupServices_install(const StartupServices& services) { g_services = services; }

// The reference stays valid, and a later install shows through it.
const StartupServices& StartupServices_current(void) { return g_services; }
