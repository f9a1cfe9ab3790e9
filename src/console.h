// The console: everything the tool prints goes to standard output through
// one buffer. A console that cannot be written is dropped for the rest of the
// run; nothing else about the run changes.
#ifndef SCENCHECK_CONSOLE_H_
#define SCENCHECK_CONSOLE_H_

// Prints text followed by a line end.
void PrintLine(const char* text);
// Sends what is buffered to standard output.
void FlushConsole();

#endif  // SCENCHECK_CONSOLE_H_
