/* The floor for report entries: N times open, look at what was opened,
 * write one entry, close, with plain system calls, as the tool must do for
 * every entry.
 * Usage: bare_entries N PATH */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static const char entry[] = "ERROR\x81\x46\x83\x52\x83\x7d\x83\x93\x83\x68\r\n";
  long n = argc > 2 ? atol(argv[1]) : 0;
  for (long i = 0; i < n; ++i) {
    struct stat st;
    int fd = open(argv[2], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || fstat(fd, &st) != 0 || write(fd, entry, sizeof entry - 1) < 0 || close(fd) != 0) {
      return 1;
    }
  }
  return 0;
}
