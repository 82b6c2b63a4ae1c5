#include "game/fleetbattle/network/net_manager.h"

// Stand-in until the network library exists: only the count of watched
// descriptors.
static int g_watchedDescriptors;

void NetManager_setup(void) { g_watchedDescriptors = 0; }
void NetManager_teardown(void) {}
