/*
 * Turns 64 bytes into a mask with one bit per byte and a mask into the place of its lowest set
 * bit, each with a portable form to fall back on.
 */
#include "line_feeds.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define SCENCHECK_HAVE_SSE2 1
#else
#define SCENCHECK_HAVE_SSE2 0
#endif

std::uint64_t LineFeedMaskPortable(const char* p) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kLineFeedChunk; ++i) {
    mask |= static_cast<std::uint64_t>(p[i] == '\n') << i;
  }
  return mask;
}

std::uint64_t LineFeedMask(const char* p) {
#if SCENCHECK_HAVE_SSE2
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; i += 16) {
    // The load takes any alignment, since a line may start at any byte. Its 16 result bits are
    // widened before the shift, which goes up to 48.
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
            << i;
  }
  return mask;
#else
  return LineFeedMaskPortable(p);
#endif
}

int LowestBitPortable(std::uint64_t mask) {
  // The lowest bit alone, times a de Bruijn sequence, leaves a distinct
  // 6-bit pattern on top for each of the 64 places.
  static constexpr unsigned char kDeBruijn[64] = {
      0,  1,  48, 2,  57, 49, 28, 3,  61, 58, 50, 42, 38, 29, 17, 4,  62, 55, 59, 36, 53, 51,
      43, 22, 45, 39, 33, 30, 24, 18, 12, 5,  63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21,
      44, 32, 23, 11, 46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9,  13, 8,  7,  6};
  // For mask 24 the lone bit is 8, so the product is the constant shifted left by 3; its top six
  // bits are 7, and entry 7 holds 3.
  return kDeBruijn[((mask & (0 - mask)) * 0x03f79d71b4cb0a89ULL) >> 58];
}

int LowestBit(std::uint64_t mask) {
#if defined(__GNUC__)
  return __builtin_ctzll(mask);
#else
  return LowestBitPortable(mask);
#endif
}
