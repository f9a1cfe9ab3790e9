// Windows implementation of code_page.h, and the conversions of
// code_page-win32.h.
#include "code_page.h"

#include "code_page-win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace os {

std::wstring Widen(const std::string& text, unsigned code_page) {
  if (text.empty()) return std::wstring();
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
  if (GetACP() == CP_UTF8) {
    *ansi = utf8;
    return true;
  }
  if (wide.empty()) {
    ansi->clear();
    return utf8.empty();
  }
  BOOL used_default = FALSE;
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

bool SjisToUtf8(std::string_view sjis, std::string* utf8) {
  if (sjis.empty()) return true;
  int size = static_cast<int>(sjis.size());
  int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, sjis.data(), size, nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  (void)MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, sjis.data(), size, &wide[0], n);
  *utf8 += os::Utf8(wide);
  return true;
}

namespace {

// Appends the code page 932 form of utf8; false, with nothing appended,
// when it holds a character the code page lacks (no best fit stands in) or
// a byte that is no UTF-8.
bool ConvertWhole(std::string_view utf8, std::string* sjis) {
  if (utf8.empty()) return true;
  int size = static_cast<int>(utf8.size());
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, &wide[0], n) != n) return false;
  BOOL used_default = FALSE;
  int m = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), n, nullptr, 0, nullptr, &used_default);
  if (m <= 0 || used_default) return false;
  std::size_t start = sjis->size();
  sjis->resize(start + static_cast<std::size_t>(m));
  if (WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), n, &(*sjis)[start], m, nullptr,
                          &used_default) != m ||
      used_default) {
    sjis->resize(start);
    return false;
  }
  return true;
}

// A character at a time, each the code page lacks one '?'; at is utf8's
// offset in the whole text.
void ConvertEach(std::string_view utf8, std::size_t at, std::string* sjis, std::vector<std::size_t>* lost) {
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t size = Utf8CharSize(utf8, i);
    bool ill_formed = size == 1 && static_cast<unsigned char>(utf8[i]) >= 0x80;
    if (ill_formed || !ConvertWhole(utf8.substr(i, size), sjis)) {
      lost->push_back(at + i);
      sjis->push_back('?');
    }
    i += size;
  }
}

// Line by line, and only a line with a character the code page lacks
// character by character.
void ConvertLines(std::string_view utf8, std::size_t at, std::string* sjis, std::vector<std::size_t>* lost) {
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t lf = utf8.find('\n', i);
    std::size_t end = lf == std::string_view::npos ? utf8.size() : lf + 1;
    std::string_view line = utf8.substr(i, end - i);
    if (!ConvertWhole(line, sjis)) ConvertEach(line, at + i, sjis, lost);
    i = end;
  }
}

// Large blocks, cut after a line feed where there is one, else between
// characters, so that a text the code page holds whole takes few calls.
constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

bool Utf8ToSjis(std::string_view utf8, std::string* sjis, std::vector<std::size_t>* lost) {
  sjis->reserve(sjis->size() + utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t end = utf8.size();
    if (end - i > kBlock) {
      end = i + kBlock;
      std::size_t lf = utf8.rfind('\n', end - 1);
      if (lf != std::string_view::npos && lf >= i) {
        end = lf + 1;
      } else {
        // Not inside a character: back over its continuation bytes.
        while (end > i + 1 && (static_cast<unsigned char>(utf8[end]) & 0xc0u) == 0x80) --end;
      }
    }
    std::string_view block = utf8.substr(i, end - i);
    if (!ConvertWhole(block, sjis)) ConvertLines(block, i, sjis, lost);
    i = end;
  }
  return true;
}
