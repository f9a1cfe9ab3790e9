/*
 * Checks IsDeviceName against names it must take for a Windows device, whatever their case,
 * folder, extension or trailing spaces, and near misses it must leave as files.
 */
#include "device_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DeviceName, NamesWindowsOpensAsDevices) {
  for (const char* name : {"NUL", "nul", "nul.txt", "aux.txt", "com1.txt", "COM9", "lpt1.log", "Con",
                           "prn.tar.gz", "nul .txt", "nul.", "aux  ", "conin$", "CONOUT$.txt",
                           "com\xc2\xb9.txt", "lpt\xc2\xb3", "com0", "g\\nul.txt", "g/sub/Aux.TXT",
                           "C:nul", "nul:stream", "\\\\.\\COM1", "//./pipe/x"}) {
    EXPECT_TRUE(IsDeviceName(name)) << name;
  }
}

TEST(DeviceName, OtherNamesAreFiles) {
  // The bytes C2 B4 are an acute accent, one off the superscript three that counts as a port
  // digit.
  for (const char* name : {"null.txt", "nula.txt", "auxiliary.txt", "com10.txt", "com.txt", "comx", "lpt",
                           "a.nul", "nul\\a.txt", "x nul.txt", ".nul", "c0m1.txt", "com\xc2\xb4", "",
                           "g\\", "\\\\?\\C:\\a.txt", "\\\\server\\share\\a.txt"}) {
    EXPECT_FALSE(IsDeviceName(name)) << name;
  }
}

}  // namespace
