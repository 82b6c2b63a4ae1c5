// Which GL renderers are software rasterizers: the names Mesa's software
// drivers report, against those of graphics cards (one of which is built
// with LLVM too).
#include "graphics/video/software_gl.h"

#include <gtest/gtest.h>

namespace software_gl_test {

namespace {

TEST(SoftwareGl, TheSoftwareRasterizersAreToldFromGraphicsCards)
{
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa swrast", true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KMX_IsSoftwareGlName(c.name), c.software) << (c.name ? c.name : "(none)");
}

}  // namespace

}  // namespace software_gl_test
