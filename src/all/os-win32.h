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

// A test hook's wait: makes the file at flag and waits until the test
// removes it, two minutes at most, so that a test that never lets go
// fails instead of hanging.
void HoldUntilRemoved(const wchar_t* flag);

}  // namespace os

#endif  // SCENCHECK_ALL_OS_WIN32_H_
