/*
 * Moves to the next line only after a piece ending in '\n', so the pieces of one long line share
 * its number.
 */
#include "line_map.h"

LineMap::LineMap(ReadBytesFn read, void* source) : reader_(new LineReader) {
  StartLineReader(reader_.get(), block_.get(), read, source);
}

unsigned long long LineMap::LineOfPiece(unsigned long long piece) {
  // Asking again for the last piece repeats its answer; an earlier one gives 0.
  if (piece <= pieces_) return piece == pieces_ ? last_line_ : 0;
  ScenarioLine line;
  while (pieces_ < piece) {
    if (ReadLine(reader_.get(), &line) <= 0) return 0;
    ++pieces_;
    last_line_ = line_;
    if (line.size > 0 && line.bytes[line.size - 1] == '\n') ++line_;
  }
  return last_line_;
}
