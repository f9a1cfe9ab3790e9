// What the Windows files of the companion's platform layer share: reasons
// in words and file identities. Windows code only.
#ifndef SCENCHECK_ALL_OS_WIN32_H_
#define SCENCHECK_ALL_OS_WIN32_H_

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace os {

// The reason of a failed call, in words.
std::string Reason(DWORD error);

// Volume serial number and file ID, as bytes to compare; "" when unknown.
std::string Identity(HANDLE file);

// A handle for the facts of a file or folder, which locks out no one.
HANDLE OpenForFacts(const std::wstring& path);

}  // namespace os

#endif  // SCENCHECK_ALL_OS_WIN32_H_
