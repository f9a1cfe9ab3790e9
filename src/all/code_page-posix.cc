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

// Appends the code page 932 form of run, well-formed UTF-8 without ASCII,
// at offset `at` of the whole text.
bool ConvertRun(iconv_t cd, std::string_view run, std::size_t at, std::string* sjis,
                std::vector<std::size_t>* lost) {
  // iconv only reads its input, though its parameter is not const; a copy
  // per run would cost an allocation per line of Japanese text.
  char* from = const_cast<char*>(run.data());
  std::size_t left = run.size();
  // At most two bytes a character, and each takes two UTF-8 bytes or more.
  std::size_t start = sjis->size();
  sjis->resize(start + run.size());
  char* to = &(*sjis)[start];
  std::size_t room = run.size();
  while (left > 0) {
    if (iconv(cd, &from, &left, &to, &room) != static_cast<std::size_t>(-1)) break;
    if (errno != EILSEQ) return false;
    // A character the code page lacks: one '?' in its place.
    auto pos = static_cast<std::size_t>(from - run.data());
    lost->push_back(at + pos);
    std::size_t size = Utf8CharSize(run, pos);
    *to++ = '?';
    --room;
    from += size;
    left -= size;
  }
  sjis->resize(static_cast<std::size_t>(to - sjis->data()));
  return true;
}

}  // namespace

bool Utf8ToSjis(std::string_view utf8, std::string* sjis, std::vector<std::size_t>* lost) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (reinterpret_cast<std::intptr_t>(cd) == -1) return false;
  sjis->reserve(sjis->size() + utf8.size());
  bool ok = true;
  std::size_t i = 0;
  // ASCII is the same in both and goes as it is; iconv sees only the rest,
  // in runs of well-formed characters.
  while (ok && i < utf8.size()) {
    std::size_t ascii = i;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
    sjis->append(utf8.data() + i, ascii - i);
    i = ascii;
    std::size_t end = i;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) {
      std::size_t size = Utf8CharSize(utf8, end);
      if (size == 1) break;
      end += size;
    }
    if (end > i) {
      ok = ConvertRun(cd, utf8.substr(i, end - i), i, sjis, lost);
      i = end;
    } else if (i < utf8.size()) {
      lost->push_back(i++);
      sjis->push_back('?');
    }
  }
  (void)iconv_close(cd);
  return ok;
}
