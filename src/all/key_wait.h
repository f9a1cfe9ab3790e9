// Whether to hold the console window open at the end. Dropped on in
// Explorer, Windows opens a console for scencheck-all alone and closes it
// the moment the program ends, before anyone has read a line.
#ifndef SCENCHECK_ALL_KEY_WAIT_H_
#define SCENCHECK_ALL_KEY_WAIT_H_

struct ConsoleFacts {
  bool has_console;         // a console window is attached at all
  int console_processes;    // processes attached to it, this one included
  bool stdin_is_console;    // standard input is that console, not a pipe or file
};

// Waits only where nobody else shares the window (no cmd or PowerShell
// will show the output afterwards) and a key can be read from it.
bool ShouldWaitForKey(const ConsoleFacts& facts);

#endif  // SCENCHECK_ALL_KEY_WAIT_H_
