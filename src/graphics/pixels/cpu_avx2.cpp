/*
 * Reports AVX2 support: GCC builds for x86-64 ask the processor, other builds answer false.
 */
#include "graphics/pixels/cpu_avx2.h"

bool CpuHasAvx2()
{
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}
