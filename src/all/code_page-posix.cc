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
