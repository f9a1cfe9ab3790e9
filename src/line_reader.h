// Reads a script in Windows text form, a line at a time, the way a text-mode
// fgets with a 1023-byte limit delivers it: CR LF becomes one line feed, a
// lone CR stays, a byte 0x1A ends the input, and a line longer than kLineMax
// bytes comes in pieces of kLineMax bytes. The bytes come from a read
// function, so tests can put a fake source behind the reader.
//
// Lines are handed out where they lie in the reader's block, without a copy.
// A CR LF line end is turned into LF LF in place: the line as read ends with
// the first LF, and the second stays behind it, so that the console can echo
// such lines, line end included, straight from the block.
#ifndef SCENCHECK_LINE_READER_H_
#define SCENCHECK_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "run_state.h"
#include "special_bytes.h"

// Reads up to size bytes from source into buffer. Returns the count, 0 at the
// end of the source, or -1 on a read error.
typedef long (*ReadBytesFn)(void* source, char* buffer, std::size_t size);

inline constexpr std::size_t kReadBlockSize = 256 * 1024;
// Line feeds, zero bytes and 0x1A are indexed a stretch of the block at a
// time, 64 bytes at once: the block has room to look past its last byte.
inline constexpr std::size_t kIndexSpan = 4096;
inline constexpr std::size_t kScanSlack = 64;

struct ScenarioLine {
  const char* bytes;   // the line as read, in the reader's block
  std::size_t size;    // with its line feed, if it has one
  // The line as every later use sees it: up to its first zero byte, if any.
  std::string_view text;
  // bytes[size] is a line feed that belongs to this line's raw CR LF and
  // may be echoed as the line's own line end.
  bool line_end_follows;
};

struct LineReader {
  ReadBytesFn read;
  void* source;
  // Called before the reader moves or overwrites bytes it handed out.
  void (*before_refill)();
  int state;          // reading, ended, or failed; see line_reader.cc
  std::size_t pos;    // start of the next line in block
  std::size_t end;    // end of the bytes in block
  // Where the line feeds, zero bytes and 0x1A bytes of block[.., indexed_to)
  // lie, in order; those before marks[mark_next] are behind pos.
  std::size_t indexed_to;
  std::size_t mark_count;
  std::size_t mark_next;
  std::uint32_t marks[kIndexSpan + kSpecialMarksAhead];
  char block[kReadBlockSize + kScanSlack];
};

void StartLineReader(LineReader* reader, ReadBytesFn read, void* source,
                     void (*before_refill)() = nullptr);

// Hands out the next line, or piece of a line, valid until the next call.
// Returns its size, 0 at the end of the input, or -1 after a read error; a
// line cut short by the error is dropped.
long ReadLine(LineReader* reader, ScenarioLine* line);

#endif  // SCENCHECK_LINE_READER_H_
