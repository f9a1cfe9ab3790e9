// The console: everything the tool prints goes to standard output through
// one buffer. A console that cannot be written is dropped for the rest of the
// run; nothing else about the run changes.
#ifndef SCENCHECK_CONSOLE_H_
#define SCENCHECK_CONSOLE_H_

#include <cstddef>

// Prints text followed by a line end.
void PrintLine(const char* text);
// Prints size bytes followed by a line end.
void PrintLineBytes(const char* bytes, std::size_t size);
// Prints size bytes and the line end that bytes[size] already holds, without
// copying them when it can: the bytes must stay as they are until the next
// FlushConsole.
void PrintLineInPlace(const char* bytes, std::size_t size);
// Sends everything printed so far to standard output.
void FlushConsole();
// Drops everything printed from now on, as when the console is lost.
void DropConsole();

#endif  // SCENCHECK_CONSOLE_H_
