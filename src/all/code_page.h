// scencheck-all's code pages: the scripts' Shift-JIS in UTF-8, by a table
// of Windows' code page 932 of our own (cp932_table.cc), the same on every
// system. code_page.cc implements it.
#ifndef SCENCHECK_ALL_CODE_PAGE_H_
#define SCENCHECK_ALL_CODE_PAGE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Shift-JIS (code page 932) bytes in UTF-8, appended to *utf8. false, with
// nothing appended, when they hold a sequence that is no character of the
// code page.
bool SjisToUtf8(std::string_view sjis, std::string* utf8);

// UTF-8 text in code page 932 as it will be saved, appended to *sjis: each
// character the code page cannot hold becomes one '?' and its byte offset in
// utf8 is appended to *lost, in order. A byte that starts no well-formed
// UTF-8 sequence counts as one such character of its own. false only when
// no conversion can be had at all.
bool Utf8ToSjis(std::string_view utf8, std::string* sjis, std::vector<std::size_t>* lost);

// For a character code page 932 lacks whose meaning it holds as another
// (〜 U+301C, which Windows writes as nothing, is ～ U+FF5E there): that
// character, in UTF-8; else "". character is one UTF-8 character.
std::string_view Cp932Twin(std::string_view character);

// The bytes of the UTF-8 character at utf8[pos]: its sequence's length when
// it is well formed, else 1. Every walk over a text that Utf8ToSjis turned
// counts characters by it, so that each agrees with the conversion.
inline std::size_t Utf8CharSize(std::string_view utf8, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  std::size_t size;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    size = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    size = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    size = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 1;
  }
  if (utf8.size() - pos < size) return 1;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 1;
  for (std::size_t i = 2; i < size; ++i) {
    if (byte(pos + i) < 0x80 || byte(pos + i) > 0xbf) return 1;
  }
  return size;
}

#endif  // SCENCHECK_ALL_CODE_PAGE_H_
