// scencheck-all's process and console: its set-up against signals and
// console events, its arguments, its writes to standard output and error,
// and the key wait. console_io-posix.cc and console_io-win32.cc implement
// what differs by system, console_io.cc the rest.
#ifndef SCENCHECK_ALL_CONSOLE_IO_H_
#define SCENCHECK_ALL_CONSOLE_IO_H_

#include <cstddef>
#include <string>
#include <vector>

#include "catalog.h"
#include "key_wait.h"

// Readies the process: under a limit on memory the threads share one heap;
// a closed output pipe or a file-size limit must be a write error, not the
// end of the process; an interruption (SIGINT, SIGTERM, Ctrl-C, the console
// closed) removes the new file of every mend in progress, then ends the run
// as it would have.
void InitAllPlatform();

// The arguments after the program's name, as display text.
std::vector<std::string> ProgramArguments(int argc, char* argv[]);

unsigned CoreCount();

// The language the user reads: on POSIX the first of LC_ALL, LC_MESSAGES,
// LANG that is set and not empty, Japanese when it starts with "ja"; on
// Windows the user's UI language.
Language UserLanguage();

// Writes to standard output: UTF-8 bytes, or Unicode to a Windows console.
// Returns 0 when not everything could be written.
int WriteResults(const char* bytes, std::size_t size);
// Writes bytes to standard output as they are, to a Windows console too,
// which shows them in its own code page. Returns 0 as WriteResults does.
int WriteBytes(const char* bytes, std::size_t size);
// Writes to standard error, as WriteResults does to standard output.
int WriteErrors(const char* bytes, std::size_t size);
// One line to standard error.
void WriteDiagnostic(const std::string& line);

// From now on nothing is written to standard output (or standard error),
// and each write of it counts as done: it is one of the scripts.
void LeaveOutputUnwritten();
void LeaveErrorsUnwritten();
bool OutputLeftUnwritten();
bool ErrorsLeftUnwritten();

// Whether standard output is a pipe whose reader has gone, so that every
// write to it will fail; asked without writing. false where it cannot be
// told (Windows).
bool OutputReaderGone();

ConsoleFacts ReadConsoleFacts();
// Shows prompt (UTF-8) and waits for one key.
void WaitForKey(const char* prompt);

#endif  // SCENCHECK_ALL_CONSOLE_IO_H_
