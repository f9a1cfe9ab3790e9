// Finds the line feeds of a script 64 bytes at a time: one mask per stretch
// costs far less than a search that starts and stops at every line.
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
