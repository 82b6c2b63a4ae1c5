/*
 * Keeps one table, empty at first, which each install replaces whole.
 */
#include "graphics/widgets/widget_services.h"

static WidgetServices g_services{};

void WidgetServices_install(const WidgetServices& services) { g_services = services; }
const WidgetServices& WidgetServices_current(void) { return g_services; }
