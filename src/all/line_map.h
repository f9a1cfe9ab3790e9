// Turns the check's line numbers into the lines an editor shows. The check
// counts a line longer than its pieces as several; this reads the script
// with the check's own reader and counts only the line ends.
#ifndef SCENCHECK_ALL_LINE_MAP_H_
#define SCENCHECK_ALL_LINE_MAP_H_

#include <memory>

#include "line_reader.h"

class LineMap {
 public:
  // Reads through read(source, ...), which must give the script's bytes.
  LineMap(ReadBytesFn read, void* source);
  // The line of piece number `piece` (1 for the first). Pieces must be asked
  // for in ascending order. Returns 0 past the end or after a read error.
  unsigned long long LineOfPiece(unsigned long long piece);

 private:
  std::unique_ptr<LineReader> reader_;  // its block is large
  std::unique_ptr<char[]> block_{new char[kLineBlockSize]};
  unsigned long long pieces_ = 0;       // pieces read so far
  unsigned long long line_ = 1;         // line of the next piece
  unsigned long long last_line_ = 0;    // line of the last piece read
};

#endif  // SCENCHECK_ALL_LINE_MAP_H_
