/*
 * Checks the line-feed mask and the lowest-bit search, plain and portable versions alike, against
 * answers built one bit at a time.
 */
#include "line_feeds.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Random bytes, rich in line feeds and in their neighbours.
std::string RandomBytes(std::mt19937* rng, std::size_t size) {
  // 0x0B is one above the line feed and 0x8A is a line feed with the top bit set, so a byte
  // compare that carries or drops a bit shows up.
  static const char kAlphabet[] = {'\n', '\0', '\x1a', '\r', '\x0b', 'a', '\x81', '\x8a', '\xff'};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
  std::string bytes(size, ' ');
  for (char& c : bytes) c = kAlphabet[pick(*rng)];
  return bytes;
}

TEST(LineFeeds, MaskMatchesTheBytes) {
  std::mt19937 rng(932);
  for (int round = 0; round < 200; ++round) {
    std::string bytes = RandomBytes(&rng, kLineFeedChunk);
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < kLineFeedChunk; ++i) {
      if (bytes[i] == '\n') expected |= std::uint64_t{1} << i;
    }
    EXPECT_EQ(LineFeedMask(bytes.data()), expected);
    EXPECT_EQ(LineFeedMaskPortable(bytes.data()), expected);
  }
}

TEST(LineFeeds, LowestBitAtEveryPlace) {
  for (int bit = 0; bit < 64; ++bit) {
    // Higher bits must not matter.
    for (std::uint64_t above : {std::uint64_t{0}, ~std::uint64_t{0}}) {
      // At bit 63 nothing lies above, and a shift by 64 would be undefined, so the mask is that
      // bit alone.
      std::uint64_t mask = (std::uint64_t{1} << bit) | (bit < 63 ? above << (bit + 1) : 0);
      EXPECT_EQ(LowestBit(mask), bit);
      EXPECT_EQ(LowestBitPortable(mask), bit);
    }
  }
}

}  // namespace
