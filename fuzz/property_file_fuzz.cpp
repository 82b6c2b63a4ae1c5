// Property text (configuration, key bindings, resource indexes) through the
// parser and into the resource index.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/runtime/log.h"
#include "core/resources/property_file.h"
#include "core/resources/resource_index.h"
#include "core/resources/resource_types.h"

namespace {

int CheckPair(const char* key, const char* value)
{
    // The strings must be terminated inside the text; touching them checks it.
    volatile size_t n = std::string(key).size() + std::string(value).size();
    (void)n;
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FILE* devnull = [] {
        FILE* f = std::fopen("/dev/null", "w");
        SetLogStream(f);
        return f;
    }();
    (void)devnull;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string copy = text;
    ParseProperties(text.data(), CheckPair, nullptr);
    ParseProperties(copy.data(), Res_define, "fuzz.");
    Res_getColor("fuzz.c");
    Res_uninit();
    return 0;
}
