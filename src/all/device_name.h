// The names Windows opens as a device wherever they stand in a folder:
// NUL, AUX, CON, PRN, COM0-9, LPT0-9 (and their superscript ¹²³ forms),
// CONIN$, CONOUT$, with any extension, trailing spaces or dots, in any
// case. Opening one can wait for ever (COM1), so the name is tested first.
#ifndef SCENCHECK_ALL_DEVICE_NAME_H_
#define SCENCHECK_ALL_DEVICE_NAME_H_

#include <string_view>

// Whether the last step of a UTF-8 path is such a name; `\` and `/` part
// the steps, and a path in the device space (`\\.\`) is one too.
bool IsDeviceName(std::string_view path);

#endif  // SCENCHECK_ALL_DEVICE_NAME_H_
