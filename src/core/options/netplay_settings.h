// Netplay connection settings for the two players, written by the command
// line and the connect dialog, read when a netplay peer is created.
#pragma once

#include <cstdint>

struct NetplaySettings {
    uint8_t listens;   // 1: wait for the peer to connect; 0: connect to host
    const char* host;  // "localhost"
    const char* port;  // "21837"
};

struct MetaServerSetting {
    const char* host;
    const char* port;  // "21836"
};

extern NetplaySettings g_netplaySettings[2];
extern MetaServerSetting g_metaServerSetting;
extern int32_t g_inputDelaySetting;  // frames of local input delay, 2

// Puts every setting back to its initial value.
void ResetNetplaySettings(void);
