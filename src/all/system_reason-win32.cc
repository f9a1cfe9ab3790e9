// Windows implementation of system_reason.h: the code is GetLastError's.
#include "system_reason.h"

#include "os-win32.h"

std::string SystemReason(int code) { return os::Reason(static_cast<DWORD>(code)); }
