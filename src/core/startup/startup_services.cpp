/*
 * Holds the installed service table, which is copied in on install, handed out by reference and
 * empty until then.
 */
#include "core/startup/startup_services.h"

StartupServices DefaultStartupServices(void) { return StartupServices{}; }

static StartupServices g_services = DefaultStartupServices();

void StartupServices_install(const StartupServices& services) { g_services = services; }

const StartupServices& StartupServices_current(void) { return g_services; }
