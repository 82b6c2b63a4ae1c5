/*
 * Holds the netplay settings of two players, the meta server and the input delay, filled by
 * g_initialSettings' constructor during static initialisation.
 */
#include "core/netplay_settings.h"

NetplaySettings g_netplaySettings[2];
MetaServerSetting g_metaServerSetting;
int32_t g_inputDelaySetting;

void ResetNetplaySettings(void)
{
    for (NetplaySettings& s : g_netplaySettings)
        s = {1, "localhost", "21837"};
    g_metaServerSetting = {"localhost", "21836"};
    g_inputDelaySetting = 2;
}

namespace {
struct InitialSettings {
    InitialSettings() { ResetNetplaySettings(); }
} g_initialSettings;
}  // namespace
