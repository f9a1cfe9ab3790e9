// Reads a script in Windows text form, a line at a time, the way a text-mode
// fgets with a 1023-byte limit delivers it: CR LF becomes one line feed, a
// lone CR stays, a byte 0x1A ends the input, and a line longer than kLineMax
// bytes comes in pieces of kLineMax bytes. The bytes come from a read
// function, so tests can put a fake source behind the reader.
#ifndef SCENCHECK_LINE_READER_H_
#define SCENCHECK_LINE_READER_H_

#include <cstddef>

#include "run_state.h"

// Reads up to size bytes from source into buffer. Returns the count, 0 at the
// end of the source, or -1 on a read error.
typedef long (*ReadBytesFn)(void* source, char* buffer, std::size_t size);

inline constexpr std::size_t kReadBlockSize = 64 * 1024;

struct LineReader {
  ReadBytesFn read;
  void* source;
  int state;        // reading, ended, or failed; see line_reader.cc
  std::size_t pos;  // next unread byte of block
  std::size_t end;  // end of the bytes in block
  char block[kReadBlockSize];
};

void StartLineReader(LineReader* reader, ReadBytesFn read, void* source);

// Reads the next line, or piece of a line, into line, with its line feed if
// it has one, and terminates it. Returns the number of bytes read (a zero
// byte among them ends the line for every later use), 0 at the end of the
// input, or -1 after a read error; a line cut short by the error is dropped.
long ReadLine(LineReader* reader, char (&line)[kLineSize]);

#endif  // SCENCHECK_LINE_READER_H_
