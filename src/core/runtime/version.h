// The program's version, edition word and netplay protocol version.
#pragma once

constexpr int VRN_MAJOR_VERSION = 0;
constexpr int VRN_MINOR_VERSION = 8;
constexpr int VRN_PATCH_VERSION = 5;
constexpr const char* VRN_EDITION = "Brimhold";

constexpr int NETPLAY_PROTOCOL_VERSION_MAJOR = 0;
constexpr int NETPLAY_PROTOCOL_VERSION_MINOR = 4;
// The oldest program version a netplay opponent may run.
constexpr int NETPLAY_MIN_VRN_MAJOR = 0;
constexpr int NETPLAY_MIN_VRN_MINOR = 8;
constexpr int NETPLAY_MIN_VRN_PATCH = 5;
