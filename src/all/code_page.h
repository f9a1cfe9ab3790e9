// scencheck-all's code pages: the scripts' Shift-JIS in UTF-8.
// code_page-posix.cc and code_page-win32.cc implement it.
#ifndef SCENCHECK_ALL_CODE_PAGE_H_
#define SCENCHECK_ALL_CODE_PAGE_H_

#include <string>
#include <string_view>

// Shift-JIS (code page 932) bytes in UTF-8, appended to *utf8. false when
// they hold a sequence that is no character of the code page.
bool SjisToUtf8(std::string_view sjis, std::string* utf8);

#endif  // SCENCHECK_ALL_CODE_PAGE_H_
