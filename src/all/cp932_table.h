// Windows' code page 932, a table of its own so that every system turns a
// script's text the same: cp932_table.cc, generated under Wine by
// tools/cp932_table_gen.cc, holds it.
#ifndef SCENCHECK_ALL_CP932_TABLE_H_
#define SCENCHECK_ALL_CP932_TABLE_H_

#include <cstddef>
#include <cstdint>

// No character: U+FFFF is none, so it cannot stand for one.
constexpr std::uint16_t kCp932None = 0xFFFF;
// The lead bytes 0x81-0x9F and 0xE0-0xFC; the trail bytes 0x40-0x7E and 0x80-0xFC.
constexpr std::size_t kCp932Leads = 60;
constexpr std::size_t kCp932Trails = 188;

struct Cp932Code {
  std::uint16_t code_point;
  std::uint16_t bytes;  // below 0x100 one byte; else two, lead first
};

// By byte: its character, or kCp932None for a lead byte or a byte that is none.
extern const std::uint16_t kCp932Single[256];
// By lead byte's row, then trail byte's column: the pair's character, or kCp932None.
extern const std::uint16_t kCp932Pairs[kCp932Leads * kCp932Trails];
// Every code point Windows writes without a best fit, in order.
extern const std::size_t kCp932EncodeSize;
extern const Cp932Code kCp932Encode[];

#endif  // SCENCHECK_ALL_CP932_TABLE_H_
