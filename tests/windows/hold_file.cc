// Test helper for the Windows leg: holds a file open the way an editor or a
// virus scanner may, shared for reading and writing but not for deleting,
// so that nobody can delete it meanwhile. Prints "held" once it holds the
// file and lets it go when standard input ends.
//   hold_file.exe PATH
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  char byte;
  while (std::fread(&byte, 1, 1, stdin) == 1) {
  }
  CloseHandle(file);
  return 0;
}
