// The console: everything the tool prints goes to standard output through
// one buffer. A console that cannot be written is dropped for the rest of the
// run; nothing else about the run changes.
#ifndef SCENCHECK_CONSOLE_H_
#define SCENCHECK_CONSOLE_H_

#include <cstddef>

// Prints size bytes as they are. A large print skips the buffer: what the
// buffer holds goes first, then the bytes in one write of their own.
void PrintBytes(const char* bytes, std::size_t size);
// Prints text followed by a line end.
void PrintLine(const char* text);
// Prints size bytes followed by a line end.
void PrintLineBytes(const char* bytes, std::size_t size);
// Sends everything printed so far to standard output.
void FlushConsole();
// Drops everything printed from now on, as when the console is lost.
void DropConsole();

// Where the console's bytes go: standard output (nullptr) unless a test
// says otherwise. Setting it empties the buffer and takes the console as
// live again.
typedef int (*ConsoleWriteFn)(const char* bytes, std::size_t size);
void SetConsoleOutput(ConsoleWriteFn write);

#endif  // SCENCHECK_CONSOLE_H_
