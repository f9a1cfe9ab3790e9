/*
 * Holds the special-byte scanner against a plain byte-by-byte check for LF, zero and 0x1a. The
 * generators have fixed seeds, so a failing round can be run again with the same bytes.
 */
#include "special_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

bool IsSpecial(char c) { return c == '\n' || c == '\0' || c == '\x1a'; }

// Random bytes, rich in the special ones and in their neighbours.
std::string RandomBytes(std::mt19937* rng, std::size_t size) {
  static const char kAlphabet[] = {'\n', '\0', '\x1a', '\r', '\x1b', '\x0b', 'a', '\x81', '\xff'};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
  std::string bytes(size, ' ');
  for (char& c : bytes) c = kAlphabet[pick(*rng)];
  return bytes;
}

TEST(SpecialBytes, MaskMatchesTheBytes) {
  std::mt19937 rng(932);
  for (int round = 0; round < 200; ++round) {
    std::string bytes = RandomBytes(&rng, kSpecialChunk);
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < kSpecialChunk; ++i) {
      // Bit i stands for byte i, counted from the lowest bit: special bytes at 0 and 3 alone give
      // 0x9.
      if (IsSpecial(bytes[i])) expected |= std::uint64_t{1} << i;
    }
    EXPECT_EQ(SpecialMask(bytes.data()), expected);
    EXPECT_EQ(SpecialMaskPortable(bytes.data()), expected);
  }
}

TEST(SpecialBytes, IndexFindsEveryOneInOrder) {
  std::mt19937 rng(1);
  for (std::size_t size = 0; size <= 300; ++size) {
    // Special bytes past `size` must not be reported.
    std::string bytes = RandomBytes(&rng, size) + std::string(kSpecialChunk, '\n');
    std::vector<std::uint32_t> expected;
    for (std::size_t i = 0; i < size; ++i) {
      // The base of 1000 passed below is added to each position, so a special byte at index 3 is
      // expected as 1003.
      if (IsSpecial(bytes[i])) expected.push_back(static_cast<std::uint32_t>(1000 + i));
    }
    std::vector<std::uint32_t> marks(size + kSpecialMarksAhead);
    std::size_t count = IndexSpecialBytes(bytes.data(), size, marks.data(), 1000);
    // Cutting to the returned count drops the unused slots, so only reported marks are compared.
    marks.resize(count);
    EXPECT_EQ(marks, expected) << "size " << size;
  }
}

}  // namespace
