#include "line_reader.h"

#include <cstdint>
#include <cstring>

#include "special_bytes.h"

namespace {

constexpr int kReading = 0;
constexpr int kEnded = 1;
constexpr int kFailed = 2;

// The raw bytes that decide one piece: kLineMax bytes, and one more to see
// whether a CR at its end is the first half of a CR LF.
constexpr std::size_t kPieceWindow = kLineMax + 1;

static_assert(kReadBlockSize >= 4 * kPieceWindow, "a refill must make room");
static_assert(kScanSlack >= kSpecialChunk, "the index reads whole chunks");
static_assert(kReadBlockSize < (std::size_t{1} << 31), "marks hold block offsets");

// Notes where the special bytes of the next stretch of the block lie.
void IndexMore(LineReader* reader) {
  std::size_t from = reader->indexed_to;
  std::size_t size = reader->end - from < kIndexSpan ? reader->end - from : kIndexSpan;
  reader->mark_count = IndexSpecialBytes(reader->block + from, size, reader->marks,
                                         static_cast<std::uint32_t>(from));
  reader->mark_next = 0;
  reader->indexed_to = from + size;
}

// Position of the first special byte at or after `from`, or reader->end.
std::size_t NextSpecial(LineReader* reader, std::size_t from) {
  for (;;) {
    while (reader->mark_next < reader->mark_count) {
      std::size_t mark = reader->marks[reader->mark_next];
      if (mark >= from) return mark;
      ++reader->mark_next;
    }
    if (reader->indexed_to >= reader->end) return reader->end;
    IndexMore(reader);
  }
}

// Moves the unread bytes to the front of the block and reads until a whole
// piece window is there, or the input ends or fails.
void Refill(LineReader* reader) {
  if (reader->before_refill != nullptr) reader->before_refill();
  std::size_t rest = reader->end - reader->pos;
  std::memmove(reader->block, reader->block + reader->pos, rest);
  reader->pos = 0;
  reader->end = rest;
  reader->indexed_to = reader->mark_count = reader->mark_next = 0;
  while (reader->state == kReading && reader->end < kPieceWindow) {
    long got = reader->read(reader->source, reader->block + reader->end,
                            kReadBlockSize - reader->end);
    if (got <= 0) {
      reader->state = got == 0 ? kEnded : kFailed;
      break;
    }
    reader->end += static_cast<std::size_t>(got);
  }
}

}  // namespace

void StartLineReader(LineReader* reader, ReadBytesFn read, void* source,
                     void (*before_refill)()) {
  reader->read = read;
  reader->source = source;
  reader->before_refill = before_refill;
  reader->state = kReading;
  reader->pos = 0;
  reader->end = 0;
  reader->indexed_to = reader->mark_count = reader->mark_next = 0;
}

long ReadLine(LineReader* reader, ScenarioLine* line) {
  if (reader->end - reader->pos < kPieceWindow && reader->state == kReading) Refill(reader);
  std::size_t available = reader->end - reader->pos;
  char* start = reader->block + reader->pos;
  std::size_t window = available < kPieceWindow ? available : kPieceWindow;

  // Look for the line feed; note a zero byte and stop at 0x1A on the way.
  std::size_t text_size = kPieceWindow;  // no zero byte yet
  std::size_t at = NextSpecial(reader, reader->pos) - reader->pos;
  // A zero byte just past kLineMax bytes belongs to the next piece.
  while (at < window && at < kLineMax && start[at] == '\0') {
    if (text_size == kPieceWindow) text_size = at;
    at = NextSpecial(reader, reader->pos + at + 1) - reader->pos;
  }
  if (at > window) at = window;
  if (at < window && start[at] == kEndOfText) {
    reader->end = reader->pos + at;  // the input ends here
    reader->state = kEnded;
    available = window = at;
  }
  if (available == 0) return reader->state == kFailed ? -1 : 0;

  std::size_t size;      // the line as read
  std::size_t consumed;  // raw bytes it takes up
  bool line_end_follows = false;
  if (at < window && start[at] == '\n') {
    if (at > 0 && start[at - 1] == '\r') {
      start[at - 1] = '\n';  // CR LF reads as LF; the raw LF stays behind it
      size = at;
      consumed = at + 1;
      line_end_follows = true;
    } else if (at < kLineMax) {
      size = consumed = at + 1;
    } else {
      size = consumed = kLineMax;  // the LF starts the next piece
    }
  } else if (available > kLineMax) {
    size = consumed = kLineMax;
  } else if (reader->state == kFailed) {
    return -1;  // the rest of a line the read error cut off
  } else {
    size = consumed = available;  // the last line, without a line feed
  }

  if (text_size < size) {
    line_end_follows = false;
  } else {
    text_size = size;
  }
  line->bytes = start;
  line->size = size;
  line->text = std::string_view(start, text_size);
  line->line_end_follows = line_end_follows;
  reader->pos += consumed;
  return static_cast<long>(size);
}
