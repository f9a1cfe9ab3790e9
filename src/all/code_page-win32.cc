// The conversions of code_page-win32.h. The scripts' code page 932 is
// code_page.cc's, the same table as on every other system.
#include "code_page-win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace os {

std::wstring Widen(const std::string& text, unsigned code_page) {
  // The API fails on a length of 0, so empty text is answered here. A failed conversion gives ""
  // too: a caller that must tell the two apart looks at its input.
  if (text.empty()) return std::wstring();
  // With no buffer the call only measures. The explicit length leaves out a terminating zero, so n
  // is the exact size for the second call.
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  (void)MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

std::string Narrow(const std::wstring& wide, unsigned code_page) {
  if (wide.empty()) return std::string();
  int n = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string text(static_cast<std::size_t>(n), '\0');
  (void)WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n,
                            nullptr, nullptr);
  return text;
}

std::wstring Wide(const std::string& utf8) { return Widen(utf8, CP_UTF8); }
std::string Utf8(const std::wstring& wide) { return Narrow(wide, CP_UTF8); }

bool Utf8ToAnsi(const std::string& utf8, std::string* ansi) {
  std::wstring wide = Wide(utf8);
  // For UTF-8 the API refuses a pointer for the used-default flag, so the check below could not
  // run; the text needs no conversion anyway.
  if (GetACP() == CP_UTF8) {
    *ansi = utf8;
    return true;
  }
  if (wide.empty()) {
    ansi->clear();
    // Nothing came out of Wide: right for empty input, a failure for any other.
    return utf8.empty();
  }
  BOOL used_default = FALSE;
  // Without best fit, a character the code page lacks sets used_default rather than turning into a
  // lookalike. *ansi stays untouched on every false from here on.
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                              nullptr, 0, nullptr, &used_default);
  if (n <= 0 || used_default) return false;
  std::string text(static_cast<std::size_t>(n), '\0');
  (void)WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                            &text[0], n, nullptr, &used_default);
  if (used_default) return false;
  *ansi = text;
  return true;
}

}  // namespace os
