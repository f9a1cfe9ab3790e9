// POSIX implementation of code_page.h, through iconv.
#include "code_page.h"

#include <errno.h>
#include <iconv.h>

#include <cstdint>

bool SjisToUtf8(std::string_view sjis, std::string* utf8) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  // iconv_open fails with (iconv_t)-1; compared as a number, not made a pointer.
  if (reinterpret_cast<std::intptr_t>(cd) == -1) return false;
  std::string in(sjis);
  char* from = in.data();
  std::size_t left = in.size();
  bool ok = true;
  char block[4096];
  while (ok && left > 0) {
    char* to = block;
    std::size_t room = sizeof block;
    std::size_t got = iconv(cd, &from, &left, &to, &room);
    utf8->append(block, static_cast<std::size_t>(to - block));
    if (got == static_cast<std::size_t>(-1) && errno != E2BIG) ok = false;
  }
  (void)iconv_close(cd);
  return ok;
}

namespace {

// What iconv makes of one character, appended to *out; false when it
// cannot convert it.
bool ConvertOne(iconv_t cd, std::string_view character, std::string* out) {
  char* from = const_cast<char*>(character.data());  // iconv only reads it
  std::size_t left = character.size();
  char bytes[8];
  char* to = bytes;
  std::size_t room = sizeof bytes;
  if (iconv(cd, &from, &left, &to, &room) == static_cast<std::size_t>(-1) || left != 0) return false;
  out->append(bytes, static_cast<std::size_t>(to - bytes));
  return true;
}

// iconv's code page 932 form of every character of the BMP, asked once a
// process: iconv itself takes about 5 ms a MB of Japanese text, most of
// what an editor can wait for a check; a look-up here costs next to
// nothing.
struct Cp932Table {
  bool ok = false;
  // By code point: 0 for none; below 0x100 one byte; else two, lead first.
  std::vector<std::uint16_t> code;
};

std::string Utf8Of(std::uint32_t cp) {
  std::string s;
  if (cp < 0x800) {
    s += static_cast<char>(0xc0 | (cp >> 6));
  } else {
    s += static_cast<char>(0xe0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
  }
  s += static_cast<char>(0x80 | (cp & 0x3f));
  return s;
}

Cp932Table AskIconv() {
  Cp932Table table;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // iconv_open fails with (iconv_t)-1; compared as a number, not made a pointer.
  if (reinterpret_cast<std::intptr_t>(cd) == -1) return table;
  table.code.assign(0x10000, 0);
  for (std::uint32_t cp = 0; cp < 0x80; ++cp) table.code[cp] = static_cast<std::uint16_t>(cp);
  std::string bytes;
  for (std::uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xd800 && cp < 0xe000) continue;  // surrogates are no characters
    bytes.clear();
    if (!ConvertOne(cd, Utf8Of(cp), &bytes)) continue;
    auto b0 = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1 && b0 != 0) {
      table.code[cp] = b0;
    } else if (bytes.size() == 2 && b0 != 0) {
      table.code[cp] = static_cast<std::uint16_t>(b0 << 8 | static_cast<unsigned char>(bytes[1]));
    }
  }
  (void)iconv_close(cd);
  table.ok = true;
  return table;
}

const Cp932Table& TableOfIconv() {
  static const Cp932Table table = AskIconv();
  return table;
}

}  // namespace

bool Utf8ToSjis(std::string_view utf8, std::string* sjis, std::vector<std::size_t>* lost) {
  const Cp932Table& table = TableOfIconv();
  if (!table.ok) return false;
  // No character takes more bytes in code page 932 than in UTF-8.
  std::size_t start = sjis->size();
  sjis->resize(start + utf8.size());
  char* to = &(*sjis)[start];
  // Only for characters outside the BMP, which the table leaves out.
  iconv_t wide = reinterpret_cast<iconv_t>(std::intptr_t{-1});
  bool ok = true;
  std::string one;
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      *to++ = static_cast<char>(lead);
      ++i;
      continue;
    }
    std::uint16_t code = 0;
    // Japanese text is mostly three-byte characters whose lead needs no
    // check of the next byte's range: those go straight to the table.
    if (lead >= 0xe1 && lead != 0xed && lead <= 0xef && utf8.size() - i >= 3) {
      auto b1 = static_cast<unsigned char>(utf8[i + 1]);
      auto b2 = static_cast<unsigned char>(utf8[i + 2]);
      if ((b1 & 0xc0u) == 0x80 && (b2 & 0xc0u) == 0x80) {
        code = table.code[(lead & 0x0fu) << 12 | (b1 & 0x3fu) << 6 | (b2 & 0x3fu)];
        if (code >= 0x100) {
          to[0] = static_cast<char>(code >> 8);
          to[1] = static_cast<char>(code & 0xff);
          to += 2;
          i += 3;
          continue;
        }
      }
    }
    std::size_t size = Utf8CharSize(utf8, i);
    if (size == 2) {
      code = table.code[(lead & 0x1fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3fu)];
    } else if (size == 3) {
      code = table.code[(lead & 0x0fu) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3fu) << 6 |
                        (static_cast<unsigned char>(utf8[i + 2]) & 0x3fu)];
    } else if (size == 4) {
      if (reinterpret_cast<std::intptr_t>(wide) == -1) wide = iconv_open("CP932", "UTF-8");
      one.clear();
      if (reinterpret_cast<std::intptr_t>(wide) == -1) {
        ok = false;
        break;
      }
      if (ConvertOne(wide, utf8.substr(i, size), &one) && one.size() <= size) {
        for (char c : one) *to++ = c;
        i += size;
        continue;
      }
    }
    if (code == 0) {
      // A character the code page lacks: one '?' in its place.
      lost->push_back(i);
      *to++ = '?';
    } else if (code < 0x100) {
      *to++ = static_cast<char>(code);
    } else {
      *to++ = static_cast<char>(code >> 8);
      *to++ = static_cast<char>(code & 0xff);
    }
    i += size;
  }
  if (reinterpret_cast<std::intptr_t>(wide) != -1) (void)iconv_close(wide);
  sjis->resize(static_cast<std::size_t>(to - sjis->data()));
  return ok;
}
