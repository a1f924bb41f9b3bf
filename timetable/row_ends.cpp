#include "timetable/row_ends.h"

#include <array>
#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tavimo {
namespace {

bool endsRow(char byte) {
    return byte == '/' || byte == '=';
}

std::size_t findPlain(const char* bytes, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
        if (endsRow(bytes[k]))
            return k;
    }
    return length;
}

#if defined(__x86_64__)

// Besides "/" (0x2F) and "=" (0x3D), only "-" (0x2D) and "?" (0x3F) give 0x3F when or'ed with
// 0x12: one comparison a vector finds the candidates for both, and each candidate is then looked
// at. Timetables hold few of the other two.
constexpr char kCandidateBits = 0x12;
constexpr char kCandidate = 0x3F;

// The first row end among the candidates `mask` marks in the 64 bytes from `at`, or -1.
std::ptrdiff_t firstOfCandidates(const char* bytes, std::size_t at, std::uint64_t mask) {
    for (; mask != 0; mask &= mask - 1) {
        const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(mask));
        if (endsRow(bytes[k]))
            return static_cast<std::ptrdiff_t>(k);
    }
    return -1;
}

std::uint64_t candidates16(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i hit = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(kCandidateBits)),
                                       _mm_set1_epi8(kCandidate));
    return static_cast<std::uint16_t>(_mm_movemask_epi8(hit));
}

// 64 bytes a step in four vectors of 16, which every x86-64 processor has.
std::size_t findSse2(const char* bytes, std::size_t length) {
    std::size_t k = 0;
    for (; length - k >= 64; k += 64) {
        const std::uint64_t mask = candidates16(bytes + k) | candidates16(bytes + k + 16) << 16 |
                                   candidates16(bytes + k + 32) << 32 |
                                   candidates16(bytes + k + 48) << 48;
        if (mask != 0) {
            if (const std::ptrdiff_t found = firstOfCandidates(bytes, k, mask); found >= 0)
                return static_cast<std::size_t>(found);
        }
    }
    for (; length - k >= 16; k += 16) {
        if (const std::uint64_t mask = candidates16(bytes + k); mask != 0) {
            if (const std::ptrdiff_t found = firstOfCandidates(bytes, k, mask); found >= 0)
                return static_cast<std::size_t>(found);
        }
    }
    return k + findPlain(bytes + k, length - k);
}

__attribute__((target("avx2"))) __m256i candidates32(const char* at) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return _mm256_cmpeq_epi8(_mm256_or_si256(bytes, _mm256_set1_epi8(kCandidateBits)),
                             _mm256_set1_epi8(kCandidate));
}

__attribute__((target("avx2"))) std::uint64_t mask64(__m256i low, __m256i high) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

// 128 bytes a step in four vectors of 32, tested together: a row of the grid's width is four
// steps.
__attribute__((target("avx2"))) std::size_t findAvx2(const char* bytes, std::size_t length) {
    // The steps walk a pointer, so that each load is of one register and an offset and each
    // step costs one addition and one comparison besides its vectors.
    const char* at = bytes;
    const char* const last = bytes + length / 128 * 128;
    for (; at != last; at += 128) {
        const __m256i a = candidates32(at);
        const __m256i b = candidates32(at + 32);
        const __m256i c = candidates32(at + 64);
        const __m256i d = candidates32(at + 96);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
        // One byte mask and a test, which fuses with its branch: one instruction fewer a step
        // than a test of the whole vector.
        if (_mm256_movemask_epi8(any) == 0)
            continue;
        const auto k = static_cast<std::size_t>(at - bytes);
        if (const std::ptrdiff_t found = firstOfCandidates(bytes, k, mask64(a, b)); found >= 0)
            return static_cast<std::size_t>(found);
        if (const std::ptrdiff_t found = firstOfCandidates(bytes, k + 64, mask64(c, d)); found >= 0)
            return static_cast<std::size_t>(found);
    }
    std::size_t k = static_cast<std::size_t>(at - bytes);
    for (; length - k >= 32; k += 32) {
        const __m256i a = candidates32(bytes + k);
        if (_mm256_testz_si256(a, a))
            continue;
        const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(a));
        if (const std::ptrdiff_t found = firstOfCandidates(bytes, k, mask); found >= 0)
            return static_cast<std::size_t>(found);
    }
    return k + findPlain(bytes + k, length - k);
}

constexpr std::array kSearches = {RowEndSearch{"avx2", &findAvx2}, RowEndSearch{"sse2", &findSse2},
                                  RowEndSearch{"plain", &findPlain}};

std::span<const RowEndSearch> supportedSearches() {
    __builtin_cpu_init();
    const std::span<const RowEndSearch> all(kSearches);
    return __builtin_cpu_supports("avx2") ? all : all.subspan(1);
}

#else

constexpr std::array kSearches = {RowEndSearch{"plain", &findPlain}};

std::span<const RowEndSearch> supportedSearches() {
    return kSearches;
}

#endif

}  // namespace

std::span<const RowEndSearch> rowEndSearches() {
    static const std::span<const RowEndSearch> supported = supportedSearches();
    return supported;
}

RowEndFinder rowEndFinder() {
    static const RowEndFinder find = rowEndSearches().front().find;
    return find;
}

std::size_t findRowEnd(const char* bytes, std::size_t length) {
    return rowEndFinder()(bytes, length);
}

}  // namespace tavimo
