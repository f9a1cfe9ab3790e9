// The system's reason for a failed call of the core's platform layer, in
// the catalog's words. system_reason-posix.cc and system_reason-win32.cc
// implement it with their system's os layer.
#ifndef SCENCHECK_ALL_SYSTEM_REASON_H_
#define SCENCHECK_ALL_SYSTEM_REASON_H_

#include <string>

// A system's own code from LastPlatformError (platform.h), which is
// positive: errno on POSIX, GetLastError's on Windows.
std::string SystemReason(int code);

#endif  // SCENCHECK_ALL_SYSTEM_REASON_H_
