// Reads a script in Windows text form, a line at a time, the way a text-mode
// fgets into a kLineSize buffer delivers it: CR LF becomes one line feed, a
// lone CR stays, a byte 0x1A ends the input, and a line longer than kLineMax
// bytes comes in pieces of kLineMax bytes. The bytes come from a read
// function, so tests can put a fake source behind the reader.
//
// Lines are handed out where they lie in the reader's block, without a copy,
// and stay there until the reader calls before_refill. A CR LF line end is
// turned into LF LF in place: the line as read ends with the first LF, and
// the raw LF stays behind it (line_end_follows), so that an echo that adds a
// line end to each line can send such lines straight from the block.
#ifndef SCENCHECK_LINE_READER_H_
#define SCENCHECK_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "line_feeds.h"
#include "run_state.h"

// The byte that ends a script in Windows text form.
inline constexpr char kEndOfText = '\x1a';

// Reads up to size bytes from source into buffer. Returns the count, 0 at the
// end of the source, or -1 on a read error.
typedef long (*ReadBytesFn)(void* source, char* buffer, std::size_t size);

// The fuzz build makes blocks small, so that short inputs cross several.
#ifdef SCENCHECK_READ_BLOCK_SIZE
inline constexpr std::size_t kReadBlockSize = SCENCHECK_READ_BLOCK_SIZE;
#else
inline constexpr std::size_t kReadBlockSize = 256 * 1024;
#endif

// The bytes a reader's block takes: room past the read size for the last
// 64-byte look for a line feed.
inline constexpr std::size_t kLineBlockSize = kReadBlockSize + kLineFeedChunk;

struct ScenarioLine {
  const char* bytes;   // the line as read, in the reader's block
  std::size_t size;    // with its line feed, if it has one
  // The line as every later use sees it: up to its first zero byte, if any.
  std::string_view text;
  // bytes[size] is a line feed that belongs to this line's raw CR LF and
  // may be echoed as the line's own line end.
  bool line_end_follows;
};

// A reader is small, so that a scan can keep it as a local the compiler
// holds in registers; its block, too large for a stack, is its owner's.
struct LineReader {
  char* block;  // kLineBlockSize bytes
  ReadBytesFn read;
  void* source;
  // Called before the reader moves or overwrites bytes it handed out.
  void (*before_refill)();
  int state;            // reading, ended, or failed; see line_reader.cc
  std::size_t pos;      // start of the next line in block
  std::size_t end;      // end of the bytes in block
  // Zero bytes and 0x1A are rare: each is looked for once per block, and a
  // zero byte again only once the lines have passed it.
  std::size_t next_zero;  // the first zero byte at or after pos, or end
  std::size_t next_eot;   // the first 0x1A in the block, or end
  // Pieces cut short of a line feed, at kLineMax bytes, are rare: they are
  // counted as they are cut, so that a line that ends costs nothing to place.
  unsigned long long cut_pieces;  // cut so far
  unsigned long long cut_run;     // cut pieces in a row up to the last
  std::size_t cut_end;  // where the last cut piece ends in block, or kNoCut
};

// A cut_end that no piece starts at.
inline constexpr std::size_t kNoCut = ~std::size_t{0};

// Where a piece lies for an editor: the line, from 1, that only line feeds
// end, and which piece of it, from 0.
struct LinePlace {
  unsigned long long line;
  unsigned long long piece;
};

// block holds kLineBlockSize bytes and outlives the reader's lines.
void StartLineReader(LineReader* reader, char* block, ReadBytesFn read, void* source,
                     void (*before_refill)() = nullptr);

// Hands out the next line, or piece of a line, valid until the next call.
// Returns its size, 0 at the end of the input, or -1 after a read error; a
// line cut short by the error is dropped.
long ReadLine(LineReader* reader, ScenarioLine* line);

// Where the piece the last ReadLine handed out lies: line, numbered from 1
// among all pieces read.
LinePlace PlaceOfLastPiece(const LineReader& reader, const ScenarioLine& line,
                           unsigned long long number);

#endif  // SCENCHECK_LINE_READER_H_
