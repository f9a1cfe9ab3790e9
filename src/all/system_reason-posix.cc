// POSIX implementation of system_reason.h: the code is an errno.
#include "system_reason.h"

#include "os-posix.h"

std::string SystemReason(int code) { return os::Reason(code); }
