// Windows implementation of code_page.h, and the conversions of
// code_page-win32.h.
#include "code_page.h"

#include "code_page-win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace os {

// Two passes: the first call, given no buffer, returns the length in UTF-16 units, and the second
// fills a string of that length. The flags are 0, so the conversion is not a strict one;
// SjisToUtf8 and Utf8ToSjis call the API themselves to have malformed input refused.
std::wstring Widen(const std::string& text, unsigned code_page) {
  // The API counts a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  (void)MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

std::string Narrow(const std::wstring& wide, unsigned code_page) {
  if (wide.empty()) return std::string();
  // The last two arguments must be null for CP_UTF8, or the call fails. Narrow therefore cannot
  // tell its caller that a character was replaced; Utf8ToAnsi exists for that.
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
  // With UTF-8 as the ANSI code page the bytes pass through as they are. The calls below could not
  // serve here, since they ask for used_default, which CP_UTF8 does not allow.
  if (GetACP() == CP_UTF8) {
    *ansi = utf8;
    return true;
  }
  // Wide also gives "" when it fails, so only an empty utf8 makes this a success.
  if (wide.empty()) {
    ansi->clear();
    return utf8.empty();
  }
  BOOL used_default = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                              nullptr, 0, nullptr, &used_default);
  // A character without an exact match already shows in the sizing call, and *ansi then keeps its
  // old value.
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
  // MB_ERR_INVALID_CHARS makes the sizing call return 0 for a bad sequence, so false comes before
  // anything is appended.
  int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, sjis.data(), size, nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  (void)MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, sjis.data(), size, &wide[0], n);
  *utf8 += os::Utf8(wide);
  return true;
}

namespace {

// One character's UTF-16 form in code page 932; false when the code page
// cannot hold it (no best fit stands in).
bool WideToSjis(const wchar_t* wide, int size, std::string* sjis) {
  char bytes[8];
  BOOL used_default = FALSE;
  int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, size, bytes, sizeof bytes, nullptr,
                              &used_default);
  if (n <= 0 || used_default) return false;
  sjis->append(bytes, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

bool Utf8ToSjis(std::string_view utf8, std::string* sjis, std::vector<std::size_t>* lost) {
  if (utf8.empty()) return true;
  // The whole text at once when every character converts, which is the
  // rule; only a text with some character the code page lacks goes a
  // character at a time, to find each.
  if (utf8.size() < 0x7fffffff) {
    // The test above keeps this cast within int; a longer text goes straight to the loop below.
    int size = static_cast<int>(utf8.size());
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n > 0) {
      std::wstring wide(static_cast<std::size_t>(n), L'\0');
      if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, &wide[0], n) == n) {
        BOOL used_default = FALSE;
        int m = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), n, nullptr, 0, nullptr,
                                    &used_default);
        if (m > 0 && !used_default) {
          std::size_t start = sjis->size();
          sjis->resize(start + static_cast<std::size_t>(m));
          if (WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), n, &(*sjis)[start], m,
                                  nullptr, &used_default) == m &&
              !used_default) {
            return true;
          }
          // Back to what the caller had, or the loop below would append the text a second time.
          sjis->resize(start);
        }
      }
    }
  }
  // For "a", a four-byte emoji and "b", i takes the values 0, 1 and 5; the emoji fails, so lost
  // receives 1 and sjis gains "a?b".
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t size = Utf8CharSize(utf8, i);
    wchar_t wide[2];
    // Utf8CharSize gives 1 for a byte of 0x80 or above only when it starts no well-formed
    // sequence, so it counts as lost without a call. Two units are room enough for the rest, a
    // surrogate pair being the longest form.
    int n = size == 1 && static_cast<unsigned char>(utf8[i]) >= 0x80
                ? 0
                : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data() + i,
                                      static_cast<int>(size), wide, 2);
    if (n <= 0 || !WideToSjis(wide, n, sjis)) {
      lost->push_back(i);
      sjis->push_back('?');
    }
    i += size;
  }
  return true;
}
