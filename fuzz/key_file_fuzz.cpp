// Key-binding files: property text into the resource index, every value
// through the gesture parser, and each parsed gesture printed and parsed
// back to itself, then bound and unbound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/resources/property_file.h"
#include "core/resources/resource_index.h"
#include "core/resources/resource_types.h"
#include "core/runtime/log.h"
#include "media/input/vcontrol.h"

namespace {

bool SameGesture(const VControl_Gesture& a, const VControl_Gesture& b)
{
    return a.type == b.type && a.keyOrPort == b.keyOrPort && a.index == b.index && a.direction == b.direction;
}

void CheckGesture(const char* text, ControlState* cell)
{
    VControl_Gesture g;
    VControl_ParseGesture(&g, text);
    if (g.type == VCONTROL_NONE)
        return;
    char printed[256];
    VControl_DumpGesture(printed, sizeof printed, &g);
    VControl_Gesture again;
    VControl_ParseGesture(&again, printed);
    if (!SameGesture(g, again)) {
        std::fprintf(stderr, "gesture '%s' printed as '%s' parses differently\n", text, printed);
        std::abort();
    }
    VControl_AddGestureBinding(&g, cell);
    VControl_HandleKeyDown(g.keyOrPort);
    VControl_RemoveGestureBinding(&g, cell);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        SetLogStream(std::fopen("/dev/null", "w"));
        // Parse faults are printed on standard output; run libFuzzer with
        // -close_fd_mask=1 to silence them. No standard stream is closed
        // here: standard error carries the fuzzer's progress and the
        // sanitizers' reports.
        VControl_Init();
        return true;
    }();
    (void)ready;
    static ControlState cell;

    std::string text(reinterpret_cast<const char*>(data), size);
    // Each line as a gesture on its own.
    std::string lines = text;
    for (char* line = std::strtok(lines.data(), "\n"); line; line = std::strtok(nullptr, "\n"))
        CheckGesture(line, &cell);
    // The file as the key configuration reads it.
    ParseProperties(text.data(), Res_define, "keys.");
    ResKeyList keys = Res_sortedKeys("keys.");
    for (uint32_t i = 0; i < keys.count; ++i) {
        if (Res_isString(keys.keys[i]))
            CheckGesture(Res_getString(keys.keys[i]), &cell);
    }
    Res_freeKeyList(&keys);
    Res_uninit();
    VControl_ResetBindings();
    return 0;
}
