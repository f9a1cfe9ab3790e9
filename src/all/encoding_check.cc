#include "encoding_check.h"

#include <array>
#include <cstring>

#include "catalog.h"
#include "run_state.h"
#include "line_reader.h"

namespace {

constexpr unsigned char kBom[] = {0xEF, 0xBB, 0xBF};

constexpr bool IsSjisTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
constexpr bool IsSjisSingle(unsigned char b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

// Each byte's class as a character's first byte: 0 a character of its
// own, 1 a lead byte, 2 no Shift-JIS; and 1 for a byte that may trail.
struct SjisTables {
  std::array<unsigned char, 256> first;
  std::array<unsigned char, 256> trail;
};

constexpr SjisTables MakeSjisTables() {
  SjisTables t{};
  for (int b = 0; b < 256; ++b) {
    auto u = static_cast<unsigned char>(b);
    t.first[b] = IsSjisSingle(u) ? 0 : IsSjisLead(u) ? 1 : 2;
    t.trail[b] = IsSjisTrail(u) ? 1 : 0;
  }
  return t;
}

constexpr SjisTables kSjis = MakeSjisTables();

// Whether bytes are Shift-JIS, a lead byte before them pending; a lead byte
// at their end is left pending for the next call. Without a branch on the
// bytes: in Japanese text one-byte and two-byte characters alternate too
// often for a branch to be foreseen, and this is the most of a check's cost.
bool CheckSjis(const unsigned char* p, std::size_t n, bool* pending) {
  std::size_t i = 0;
  if (*pending && n > 0) {
    if (!IsSjisTrail(p[0])) return false;
    *pending = false;
    i = 1;
  }
  unsigned bad = 0;
  while (i + 1 < n) {
    unsigned first = kSjis.first[p[i]];
    bad |= (first >> 1) | (first & ~kSjis.trail[p[i + 1]] & 1u);
    i += 1 + (first & 1u);
  }
  if (bad != 0) return false;
  if (i < n) {
    unsigned first = kSjis.first[p[i]];
    if (first == 2) return false;
    *pending = first == 1;
  }
  return true;
}

// UTF-8 as the standard has it: no overlong forms, no surrogates, nothing
// past U+10FFFF.
void CheckUtf8(EncodingCheck* c, const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n && !c->utf8_bad; ++i) {
    unsigned char b = p[i];
    if (c->utf8_needed > 0) {
      unsigned char low = 0x80;
      unsigned char high = 0xBF;
      if (c->utf8_first != 0) {  // the second byte of a sequence
        if (c->utf8_first == 0xE0) low = 0xA0;
        if (c->utf8_first == 0xED) high = 0x9F;
        if (c->utf8_first == 0xF0) low = 0x90;
        if (c->utf8_first == 0xF4) high = 0x8F;
        c->utf8_first = 0;
      }
      if (b < low || b > high) c->utf8_bad = true;
      --c->utf8_needed;
      continue;
    }
    if (b < 0x80) continue;
    c->non_ascii = true;
    if (b >= 0xC2 && b <= 0xDF) {
      c->utf8_needed = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      c->utf8_needed = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      c->utf8_needed = 3;
    } else {
      c->utf8_bad = true;
    }
    c->utf8_first = b;
  }
}

void CheckBom(EncodingCheck* c, const unsigned char* p, std::size_t n) {
  bool match = true;
  for (std::size_t i = 0; c->offset + i < sizeof kBom && i < n; ++i) {
    match = match && p[i] == kBom[c->offset + i];
  }
  // The mark is whole once its third byte matched after the first two.
  if (c->offset < sizeof kBom) {
    bool had_start = c->offset == 0 || c->bom;
    c->bom = had_start && match;
  }
}

void MarkBad(EncodingCheck* c) {
  c->sjis_bad = true;
  c->bad_line = c->line;
}

// Counts the lines of the bytes and checks them as Shift-JIS a line at a
// time: a lead byte before a line feed is a fault of its line.
void CheckLines(EncodingCheck* c, const unsigned char* p, std::size_t n) {
  std::size_t start = 0;
  while (start < n) {
    const void* found = std::memchr(p + start, '\n', n - start);
    std::size_t end = found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - p) : n;
    c->line_length += end - start;
    if (c->line_length >= kLineMax) c->long_line = true;
    if (!c->sjis_bad && !CheckSjis(p + start, end - start, &c->sjis_lead_pending)) MarkBad(c);
    if (found == nullptr) return;
    if (!c->sjis_bad && c->sjis_lead_pending) MarkBad(c);
    c->sjis_lead_pending = false;
    ++c->line;
    c->line_length = 0;
    start = end + 1;
  }
}

}  // namespace

void FeedEncodingCheck(EncodingCheck* check, const char* bytes, std::size_t size) {
  if (check->ended || size == 0) return;
  const void* stop = std::memchr(bytes, kEndOfText, size);
  if (stop != nullptr) {
    size = static_cast<std::size_t>(static_cast<const char*>(stop) - bytes);
    check->ended = true;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  CheckBom(check, p, size);
  if (!check->utf8_bad) CheckUtf8(check, p, size);
  CheckLines(check, p, size);
  check->offset += size;
}

Encoding FinishEncodingCheck(EncodingCheck* check) {
  if (check->sjis_lead_pending && !check->sjis_bad) MarkBad(check);
  check->sjis_lead_pending = false;
  if (check->utf8_needed > 0) check->utf8_bad = true;
  bool bom = check->bom && check->offset >= sizeof kBom;
  if (bom) return Encoding::kUtf8Bom;
  if (!check->sjis_bad) return Encoding::kShiftJis;
  if (!check->utf8_bad && check->non_ascii) return Encoding::kUtf8;
  return Encoding::kNotShiftJis;
}

std::string EncodingWarning(Encoding verdict, const EncodingCheck& check) {
  switch (verdict) {
    case Encoding::kUtf8Bom:
      return Text(Msg::kUtf8Bom);
    case Encoding::kUtf8:
      return Text(Msg::kLooksUtf8);
    case Encoding::kNotShiftJis:
      return Say(Msg::kNotShiftJis, {std::to_string(check.bad_line)});
    case Encoding::kShiftJis:
      break;
  }
  return "";
}
