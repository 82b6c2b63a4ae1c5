#include "graphics/canvas/nearest_wide.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)

#include <immintrin.h>

namespace {

#pragma GCC push_options
#pragma GCC target("avx2")

void Gathered(const uint32_t* row, const int* columns, int count, uint32_t* out)
{
    const int* base = reinterpret_cast<const int*>(row);
    int j = 0;
    for (; j + 16 <= count; j += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + j));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + j + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_i32gather_epi32(base, a, 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 8), _mm256_i32gather_epi32(base, b, 4));
    }
    for (; j < count; ++j)
        out[j] = row[columns[j]];
}

#pragma GCC pop_options

bool HasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

}  // namespace

WideNearestFn PickWideNearest() { return HasAvx2() ? Gathered : nullptr; }

#else

WideNearestFn PickWideNearest() { return nullptr; }

#endif
