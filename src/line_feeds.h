// Looks for line feeds 64 bytes at a time. Most lines of a script are
// shorter than that, so one look nearly always finds a line's end, and the
// branch that asks for another look is one the processor foresees.
#ifndef SCENCHECK_LINE_FEEDS_H_
#define SCENCHECK_LINE_FEEDS_H_

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kLineFeedChunk = 64;

// Bit i is set when p[i] is a line feed; p[0, 64) must be readable.
std::uint64_t LineFeedMask(const char* p);
// The same, a byte at a time: the fallback where SSE2 is missing.
std::uint64_t LineFeedMaskPortable(const char* p);

// Index of the lowest set bit of a nonzero mask.
int LowestBit(std::uint64_t mask);
// The same without compiler builtins, for compilers that lack them.
int LowestBitPortable(std::uint64_t mask);

#endif  // SCENCHECK_LINE_FEEDS_H_
