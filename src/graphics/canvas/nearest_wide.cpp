#include "graphics/canvas/nearest_wide.h"

#include "graphics/pixels/cpu_avx2.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)

#include <immintrin.h>

namespace {

#pragma GCC push_options
#pragma GCC target("avx2")

// Eight target pixels whose columns lie within 16 of the first: two
// loads of the source from that column on, each lane picked from one of them.
inline bool Windowed(const uint32_t* row, int rowWidth, const int* columns, uint32_t* out)
{
    const int first = columns[0];
    if (columns[7] - first >= 16 || first + 16 > rowWidth)
        return false;
    const __m256i at =
        _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns)), _mm256_set1_epi32(first));
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first + 8));
    // permutevar8x32 reads the low three bits of each index.
    const __m256i fromLow = _mm256_permutevar8x32_epi32(low, at), fromHigh = _mm256_permutevar8x32_epi32(high, at);
    const __m256i useHigh = _mm256_cmpgt_epi32(at, _mm256_set1_epi32(7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(fromLow, fromHigh, useHigh));
    return true;
}

void Gathered(const uint32_t* row, int rowWidth, const int* columns, int count, uint32_t* out)
{
    const int* base = reinterpret_cast<const int*>(row);
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        if (Windowed(row, rowWidth, columns + j, out + j))
            continue;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + j));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_i32gather_epi32(base, a, 4));
    }
    for (; j < count; ++j)
        out[j] = row[columns[j]];
}

#pragma GCC pop_options

}  // namespace

WideNearestFn PickWideNearest() { return CpuHasAvx2() ? Gathered : nullptr; }

#else

WideNearestFn PickWideNearest() { return nullptr; }

#endif
