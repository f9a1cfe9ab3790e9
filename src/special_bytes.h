// Finds the bytes that end or cut a line of a script: line feeds, zero bytes
// and 0x1A. A whole stretch is indexed at once, 64 bytes at a time, which
// costs far less than a search that stops at every line.
#ifndef SCENCHECK_SPECIAL_BYTES_H_
#define SCENCHECK_SPECIAL_BYTES_H_

#include <cstddef>
#include <cstdint>

// The byte that ends a script in Windows text form.
inline constexpr char kEndOfText = '\x1a';

inline constexpr std::size_t kSpecialChunk = 64;
// IndexSpecialBytes may write this many marks beyond the ones it counts.
inline constexpr std::size_t kSpecialMarksAhead = 4;

// Bit i is set when p[i] is '\n', '\0' or 0x1A; p[0, 64) must be readable.
std::uint64_t SpecialMask(const char* p);
// The same, a byte at a time: the fallback where SSE2 is missing.
std::uint64_t SpecialMaskPortable(const char* p);

// Writes base + i to marks for every special p[i] with i < size, in order,
// and returns their count. p must be readable up to the next multiple of 64
// past size, and marks must have room for size + kSpecialMarksAhead entries.
std::size_t IndexSpecialBytes(const char* p, std::size_t size, std::uint32_t* marks,
                              std::uint32_t base);

#endif  // SCENCHECK_SPECIAL_BYTES_H_
