/*
 * Holds the netplay settings. Static initialisation and ResetNetplaySettings draw on the same
 * constants, so a changed default takes effect in both.
 */
#include "core/options/netplay_settings.h"

namespace {
constexpr NetplaySettings kInitialPlayer = {1, "localhost", "21837"};
constexpr MetaServerSetting kInitialMetaServer = {"localhost", "21836"};
constexpr int32_t kInitialInputDelay = 2;
}  // namespace

// Constant-initialised: the settings hold before any code runs.
NetplaySettings g_netplaySettings[2] = {kInitialPlayer, kInitialPlayer};
MetaServerSetting g_metaServerSetting = kInitialMetaServer;
int32_t g_inputDelaySetting = kInitialInputDelay;

// Also drops host and port pointers taken from an earlier command line.
void ResetNetplaySettings(void)
{
    for (NetplaySettings& s : g_netplaySettings)
        s = kInitialPlayer;
    g_metaServerSetting = kInitialMetaServer;
    g_inputDelaySetting = kInitialInputDelay;
}
