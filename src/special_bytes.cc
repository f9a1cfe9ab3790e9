/*
 * Turns a stretch of bytes into a list of positions. Each 64-byte chunk becomes one 64-bit mask,
 * by SSE2 compares or a byte loop, chosen at compile time; both give the same mask. The set bits
 * are then counted and peeled off from the lowest up, so the marks come out in ascending order. No
 * state is kept between calls.
 */
#include "special_bytes.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define SCENCHECK_HAVE_SSE2 1
#else
#define SCENCHECK_HAVE_SSE2 0
#endif

namespace {

// Index of the lowest set bit of a nonzero mask, portably.
int LowestBit(std::uint64_t mask) {
  static constexpr unsigned char kDeBruijn[64] = {
      0,  1,  48, 2,  57, 49, 28, 3,  61, 58, 50, 42, 38, 29, 17, 4,  62, 55, 59, 36, 53, 51,
      43, 22, 45, 39, 33, 30, 24, 18, 12, 5,  63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21,
      44, 32, 23, 11, 46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9,  13, 8,  7,  6};
  // Isolates the lowest set bit, so the product is the constant shifted left by that bit's index,
  // and its top six bits pick the table slot. For mask 12 the bit is 4, the slot 3 and the result
  // 2.
  return kDeBruijn[((mask & (0 - mask)) * 0x03f79d71b4cb0a89ULL) >> 58];
}

// Number of set bits, portably and without a library call.
std::size_t CountBits(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return static_cast<std::size_t>((x * 0x0101010101010101ULL) >> 56);
}

}  // namespace

std::uint64_t SpecialMaskPortable(const char* p) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kSpecialChunk; ++i) {
    char c = p[i];
    bool special = c == '\n' || c == '\0' || c == kEndOfText;
    mask |= static_cast<std::uint64_t>(special) << i;
  }
  return mask;
}

std::uint64_t SpecialMask(const char* p) {
#if SCENCHECK_HAVE_SSE2
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i eot = _mm_set1_epi8(kEndOfText);
  const __m128i zero = _mm_setzero_si128();
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, eot)),
                               _mm_cmpeq_epi8(v, zero));
    mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << i;
  }
  return mask;
#else
  return SpecialMaskPortable(p);
#endif
}

std::size_t IndexSpecialBytes(const char* p, std::size_t size, std::uint32_t* marks,
                              std::uint32_t base) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < size; at += kSpecialChunk) {
    std::uint64_t mask = SpecialMask(p + at);
    // Bytes past size may hold anything, so their bits are cleared: with size 70 the second chunk
    // keeps six. The test also avoids a shift by 64, which is undefined.
    if (size - at < kSpecialChunk) mask &= (std::uint64_t{1} << (size - at)) - 1;
    std::uint32_t chunk_base = base + static_cast<std::uint32_t>(at);
    // Most chunks hold a line end or two: the first marks are written
    // whatever the count, which spares a hard-to-predict loop exit.
    std::size_t found = CountBits(mask);
    std::uint32_t* out = marks + count;
    for (std::size_t i = 0; i < kSpecialMarksAhead; ++i) {
      // Once mask runs out it stays 0 and LowestBit gives 0, so the surplus slots get chunk_base.
      // They lie beyond count, where the next chunk overwrites them.
      out[i] = chunk_base + static_cast<std::uint32_t>(LowestBit(mask));
      mask &= mask - 1;
    }
    for (std::size_t i = kSpecialMarksAhead; i < found; ++i) {
      out[i] = chunk_base + static_cast<std::uint32_t>(LowestBit(mask));
      mask &= mask - 1;
    }
    count += found;
  }
  return count;
}
