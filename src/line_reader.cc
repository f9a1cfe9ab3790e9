#include "line_reader.h"

namespace {

constexpr int kReading = 0;
constexpr int kEnded = 1;
constexpr int kFailed = 2;

constexpr char kEndOfText = '\x1a';

// Makes sure an unread byte is in the block. False at the end of the input
// or after a read error; both are final.
bool HaveByte(LineReader* reader) {
  if (reader->pos < reader->end) return true;
  if (reader->state != kReading) return false;
  long got = reader->read(reader->source, reader->block, sizeof reader->block);
  if (got <= 0) {
    reader->state = got == 0 ? kEnded : kFailed;
    return false;
  }
  reader->pos = 0;
  reader->end = static_cast<std::size_t>(got);
  return true;
}

}  // namespace

void StartLineReader(LineReader* reader, ReadBytesFn read, void* source) {
  reader->read = read;
  reader->source = source;
  reader->state = kReading;
  reader->pos = 0;
  reader->end = 0;
}

long ReadLine(LineReader* reader, char (&line)[kLineSize]) {
  std::size_t n = 0;
  while (n < kLineMax && HaveByte(reader)) {
    char c = reader->block[reader->pos++];
    if (c == kEndOfText) {
      reader->state = kEnded;
      reader->pos = reader->end;
      break;
    }
    // CR LF is one line feed; the LF may only arrive with the next block.
    if (c == '\r' && HaveByte(reader) && reader->block[reader->pos] == '\n') {
      ++reader->pos;
      c = '\n';
    }
    line[n++] = c;
    if (c == '\n') break;
  }
  line[n] = '\0';
  if (reader->state == kFailed) return -1;
  return static_cast<long>(n);
}
