// code_page.h on every system, by the table of Windows' code page 932 in
// cp932_table.cc: Linux and Windows find the same characters lost.
#include "code_page.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "cp932_table.h"

namespace {

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The character of a lead byte and a trail byte, lead << 8 | trail, or
// kCp932None.
std::uint16_t PairCharacter(unsigned pair) {
  unsigned lead = pair >> 8;
  unsigned trail = pair & 0xffu;
  std::size_t row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 31;
  std::size_t column = trail <= 0x7E ? trail - 0x40u : trail - 0x80u + 63;
  return kCp932Pairs[row * kCp932Trails + column];
}

void AppendUtf8(std::uint32_t cp, std::string* utf8) {
  if (cp < 0x80) {
    utf8->push_back(static_cast<char>(cp));
    return;
  }
  if (cp < 0x800) {
    utf8->push_back(static_cast<char>(0xc0 | (cp >> 6)));
  } else {
    utf8->push_back(static_cast<char>(0xe0 | (cp >> 12)));
    utf8->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
  }
  utf8->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
}

// The bytes of every character of the BMP by code point, 0 for none (U+0000
// is ASCII, which never comes here): a look-up a character, built once a
// process from the table's ordered list.
const std::vector<std::uint16_t>& BytesByCodePoint() {
  static const std::vector<std::uint16_t> index = [] {
    std::vector<std::uint16_t> bytes(0x10000, 0);
    for (std::size_t i = 0; i < kCp932EncodeSize; ++i) bytes[kCp932Encode[i].code_point] = kCp932Encode[i].bytes;
    return bytes;
  }();
  return index;
}

// The code point of a well-formed UTF-8 character of 2 or 3 bytes.
std::uint32_t CodePointOf(std::string_view character) {
  auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(character[k])); };
  if (character.size() == 2) return (byte(0) & 0x1fu) << 6 | (byte(1) & 0x3fu);
  return (byte(0) & 0x0fu) << 12 | (byte(1) & 0x3fu) << 6 | (byte(2) & 0x3fu);
}

char* PutBytes(std::uint16_t code, char* to) {
  if (code >= 0x100) *to++ = static_cast<char>(code >> 8);
  *to++ = static_cast<char>(code & 0xff);
  return to;
}

}  // namespace

bool SjisToUtf8(std::string_view sjis, std::string* utf8) {
  std::size_t start = utf8->size();
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    auto b = static_cast<unsigned char>(sjis[i]);
    std::uint16_t cp = kCp932Single[b];
    if (IsLead(b)) {
      unsigned char trail = i + 1 < sjis.size() ? static_cast<unsigned char>(sjis[i + 1]) : 0;
      cp = IsTrail(trail) ? PairCharacter(static_cast<unsigned>(b) << 8 | trail) : kCp932None;
      ++i;
    }
    if (cp == kCp932None) {
      utf8->resize(start);
      return false;
    }
    AppendUtf8(cp, utf8);
  }
  return true;
}

bool Utf8ToSjis(std::string_view utf8, std::string* sjis, std::vector<std::size_t>* lost) {
  const std::vector<std::uint16_t>& table = BytesByCodePoint();
  // No character takes more bytes in code page 932 than in UTF-8.
  std::size_t start = sjis->size();
  sjis->resize(start + utf8.size());
  char* to = &(*sjis)[start];
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      *to++ = static_cast<char>(lead);
      ++i;
      continue;
    }
    // Japanese text is mostly three-byte characters whose lead needs no
    // check of the next byte's range: those go straight to the table.
    if (lead >= 0xe1 && lead != 0xed && lead <= 0xef && utf8.size() - i >= 3) {
      auto b1 = static_cast<unsigned char>(utf8[i + 1]);
      auto b2 = static_cast<unsigned char>(utf8[i + 2]);
      if ((b1 & 0xc0u) == 0x80 && (b2 & 0xc0u) == 0x80) {
        std::uint16_t code = table[CodePointOf(utf8.substr(i, 3))];
        if (code >= 0x100) {
          to = PutBytes(code, to);
          i += 3;
          continue;
        }
      }
    }
    // The rest, each as well formed as it is; code page 932 holds nothing
    // beyond the BMP.
    std::size_t size = Utf8CharSize(utf8, i);
    std::uint16_t code = size == 2 || size == 3 ? table[CodePointOf(utf8.substr(i, size))] : 0;
    if (code == 0) {
      // A character the code page lacks: one '?' in its place.
      lost->push_back(i);
      *to++ = '?';
    } else {
      to = PutBytes(code, to);
    }
    i += size;
  }
  sjis->resize(static_cast<std::size_t>(to - sjis->data()));
  return true;
}

std::string_view Cp932Twin(std::string_view character) {
  // The characters Unicode's mappings of JIS X 0208 gave these bytes, which
  // Windows reads as others: 0x8160 is ～ to it, not 〜.
  struct Twin {
    std::string_view lacked;
    std::string_view held;
  };
  static constexpr Twin kTwins[] = {
      {"\u301c", "\uff5e"},  // 〜 WAVE DASH: ～ FULLWIDTH TILDE
      {"\u2212", "\uff0d"},  // − MINUS SIGN: － FULLWIDTH HYPHEN-MINUS
      {"\u2016", "\u2225"},  // ‖ DOUBLE VERTICAL LINE: ∥ PARALLEL TO
      {"\u00a2", "\uffe0"},  // ¢: ￠
      {"\u00a3", "\uffe1"},  // £: ￡
      {"\u00ac", "\uffe2"},  // ¬: ￢
      {"\u2014", "\u2015"},  // — EM DASH: ― HORIZONTAL BAR
  };
  const Twin* end = std::end(kTwins);
  const Twin* found = std::find_if(std::begin(kTwins), end, [&](const Twin& t) { return t.lacked == character; });
  return found == end ? std::string_view() : found->held;
}
