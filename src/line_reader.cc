#include "line_reader.h"

#include <cstring>

namespace {

constexpr int kReading = 0;
constexpr int kEnded = 1;
constexpr int kFailed = 2;

// The raw bytes that decide one piece: kLineMax bytes, and one more to see
// whether a CR at its end is the first half of a CR LF.
constexpr std::size_t kPieceWindow = kLineMax + 1;

static_assert(kReadBlockSize >= 4 * kPieceWindow, "a refill must make room");

// Where the first `byte` at or after `from` lies, or reader->end.
std::size_t FindByte(const LineReader* reader, std::size_t from, char byte) {
  const void* at = std::memchr(reader->block + from, byte, reader->end - from);
  return at == nullptr ? reader->end
                       : static_cast<std::size_t>(static_cast<const char*>(at) - reader->block);
}

// Where the first line feed among the `window` bytes at pos lies, counted
// from pos, or window. Most lines are shorter than 64 bytes, so the first
// mask nearly always holds the end.
std::size_t LineFeedIn(const LineReader* reader, std::size_t window) {
  const char* start = reader->block + reader->pos;
  for (std::size_t at = 0; at < window; at += kLineFeedChunk) {
    std::uint64_t mask = LineFeedMask(start + at);
    if (mask != 0) {
      std::size_t found = at + static_cast<std::size_t>(LowestBit(mask));
      return found < window ? found : window;
    }
  }
  return window;
}

// Moves the unread bytes to the front of the block and reads until a whole
// piece window is there, or the input ends or fails. It takes and gives back
// the reader by value: the reader's own address is never taken, so that a
// scan that holds it as a local may keep its fields in registers.
LineReader Refill(LineReader reader) {
  if (reader.before_refill != nullptr) reader.before_refill();
  std::size_t rest = reader.end - reader.pos;
  std::memmove(reader.block, reader.block + reader.pos, rest);
  // Only a cut piece that was the last handed out is still where the next starts.
  reader.cut_end = reader.cut_end == reader.pos ? 0 : kNoCut;
  reader.pos = 0;
  reader.end = rest;
  while (reader.state == kReading && reader.end < kPieceWindow) {
    long got = reader.read(reader.source, reader.block + reader.end, kReadBlockSize - reader.end);
    if (got <= 0) {
      reader.state = got == 0 ? kEnded : kFailed;
      break;
    }
    reader.end += static_cast<std::size_t>(got);
  }
  reader.next_zero = FindByte(&reader, 0, '\0');
  reader.next_eot = FindByte(&reader, 0, kEndOfText);
  return reader;
}

// A piece of kLineMax bytes at pos that ends without a line feed, though
// more may follow.
void CountCut(LineReader* reader) {
  reader->cut_run = reader->cut_end == reader->pos ? reader->cut_run + 1 : 1;
  reader->cut_end = reader->pos + kLineMax;
  ++reader->cut_pieces;
}

}  // namespace

void StartLineReader(LineReader* reader, char* block, ReadBytesFn read, void* source,
                     void (*before_refill)()) {
  reader->block = block;
  reader->read = read;
  reader->source = source;
  reader->before_refill = before_refill;
  reader->state = kReading;
  reader->pos = reader->end = 0;
  reader->next_zero = reader->next_eot = 0;
  reader->cut_pieces = reader->cut_run = 0;
  reader->cut_end = kNoCut;
}

long ReadLine(LineReader* reader, ScenarioLine* line) {
  if (reader->end - reader->pos < kPieceWindow && reader->state == kReading) *reader = Refill(*reader);
  std::size_t available = reader->end - reader->pos;
  std::size_t window = available < kPieceWindow ? available : kPieceWindow;
  if (reader->next_eot < reader->pos + window) {
    // The input ends at 0x1A; a line feed after it no longer counts.
    reader->end = reader->next_eot;
    reader->state = kEnded;
    available = window = reader->end - reader->pos;
  }
  if (available == 0) return reader->state == kFailed ? -1 : 0;

  char* start = reader->block + reader->pos;
  std::size_t at = LineFeedIn(reader, window);
  std::size_t size;      // the line as read
  std::size_t consumed;  // raw bytes it takes up
  bool line_end_follows = false;
  if (at < window) {
    if (at > 0 && start[at - 1] == '\r') {
      start[at - 1] = '\n';  // CR LF reads as LF; the raw LF stays behind it
      size = at;
      consumed = at + 1;
      line_end_follows = true;
    } else if (at < kLineMax) {
      size = consumed = at + 1;
    } else {
      size = consumed = kLineMax;  // the LF starts the next piece
      CountCut(reader);
    }
  } else if (available > kLineMax) {
    size = consumed = kLineMax;
    CountCut(reader);
  } else if (reader->state == kFailed) {
    return -1;  // the rest of a line the read error cut off
  } else {
    size = consumed = available;  // the last line, without a line feed
  }

  // A zero byte ends the line for every later use.
  if (reader->next_zero < reader->pos) reader->next_zero = FindByte(reader, reader->pos, '\0');
  std::size_t text_size = size;
  if (reader->next_zero - reader->pos < size) {
    text_size = reader->next_zero - reader->pos;
    line_end_follows = false;
  }
  line->bytes = start;
  line->size = size;
  line->text = std::string_view(start, text_size);
  line->line_end_follows = line_end_follows;
  reader->pos += consumed;
  return static_cast<long>(size);
}

LinePlace PlaceOfLastPiece(const LineReader& reader, const ScenarioLine& line,
                           unsigned long long number) {
  // Every piece before this one that was not cut ended a line. The last
  // line of a script may end without a line feed too, but no piece follows it.
  const bool cut = reader.cut_end == reader.pos;
  const auto start = static_cast<std::size_t>(line.bytes - reader.block);
  const unsigned long long cut_before = reader.cut_pieces - (cut ? 1 : 0);
  const unsigned long long run_before =
      cut ? reader.cut_run - 1 : (reader.cut_end == start ? reader.cut_run : 0);
  return {number - cut_before, run_before};
}
