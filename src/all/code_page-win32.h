// The text conversions the Windows files of the companion's platform layer
// share: UTF-8 and the ANSI code page to and from UTF-16, in which Windows
// works. Windows code only; code_page-win32.cc implements it.
#ifndef SCENCHECK_ALL_CODE_PAGE_WIN32_H_
#define SCENCHECK_ALL_CODE_PAGE_WIN32_H_

#include <string>

namespace os {

// Text of a code page in UTF-16, and back; "" for text the code page does
// not hold.
std::wstring Widen(const std::string& text, unsigned code_page);
std::string Narrow(const std::wstring& wide, unsigned code_page);

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// UTF-8 text in the ANSI code page; false when the code page cannot hold
// every character of it (no best fit stands in).
bool Utf8ToAnsi(const std::string& utf8, std::string* ansi);

}  // namespace os

#endif  // SCENCHECK_ALL_CODE_PAGE_WIN32_H_
