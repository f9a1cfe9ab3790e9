/*
 * Splits a byte stream into messages framed by a Content-Length header, and frames outgoing ones
 * the same way. Next fills pending_ until a blank line ends the header, then takes the body, using
 * what pending_ already holds before it reads the source again. Bytes read beyond a header stay in
 * pending_ for the body and the messages after it, so each step erases just what it used.
 */
#include "lsp_message.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "catalog.h"

namespace {

// Reads go in blocks of this size; the fuzz build makes it small so that
// inputs of a few hundred bytes cross block ends.
#ifdef SCENCHECK_LSP_READ_BLOCK
constexpr std::size_t kReadBlock = SCENCHECK_LSP_READ_BLOCK;
#else
// Also the size of the buffers that FillHeader and SkipBody put on the stack.
constexpr std::size_t kReadBlock = 64 * 1024;
#endif

constexpr char kHeaderEnd[] = "\r\n\r\n";
constexpr char kContentLength[] = "content-length";

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// Takes digits only: a sign or an inner space fails, and *value is then left as it was.
bool ParseDecimal(const std::string& text, unsigned long long* value) {
  // 19 digits cannot overflow 64 bits.
  if (text.empty() || text.size() > 19) return false;
  unsigned long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned long long>(c - '0');
  }
  *value = n;
  return true;
}

ReadOutcome Broken(const std::string& problem) { return {ReadStatus::kBroken, problem}; }

}  // namespace

// Expects the header without its closing blank line. Other fields are passed over, but a line with
// no colon, a second Content-Length or a bad number fails the whole header, and *length may be set
// by then.
bool ParseContentLength(const std::string& header, unsigned long long* length) {
  bool found = false;
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find("\r\n", start);
    if (end == std::string::npos) end = header.size();
    std::string line = header.substr(start, end - start);
    start = end + 2;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    if (Lowered(Trimmed(line.substr(0, colon))) != kContentLength) continue;
    if (found || !ParseDecimal(Trimmed(line.substr(colon + 1)), length)) return false;
    found = true;
  }
  return found;
}

long MessageReader::ReadBlock(char* into, std::size_t size) {
  return source_->Read(into, std::min(size, kReadBlock));
}

// Reads until pending_ holds a whole header; header_end is where its body starts.
bool MessageReader::FillHeader(std::size_t* header_end, ReadOutcome* outcome) {
  for (;;) {
    std::size_t at = pending_.find(kHeaderEnd);
    // An end found beyond the limit falls through: pending_ then holds at least at + 4 bytes,
    // which is more than kMaxHeaderBytes + 4, so the next test refuses it.
    if (at != std::string::npos && at <= kMaxHeaderBytes) {
      *header_end = at + 4;
      return true;
    }
    if (pending_.size() > kMaxHeaderBytes + 4) {
      *outcome = Broken(Say(Msg::kHeaderTooLong, {std::to_string(kMaxHeaderBytes)}));
      return false;
    }
    char block[kReadBlock];
    long got = ReadBlock(block, sizeof block);
    if (got < 0) {
      *outcome = Broken(Text(Msg::kInputUnreadable));
      return false;
    }
    // Input may end only between messages; leftover bytes mean a header was cut short.
    if (got == 0) {
      *outcome = pending_.empty() ? ReadOutcome{ReadStatus::kEnd, ""}
                                  : Broken(Text(Msg::kEndInHeader));
      return false;
    }
    pending_.append(block, static_cast<std::size_t>(got));
  }
}

bool MessageReader::ReadBody(std::size_t length, std::string* body, ReadOutcome* outcome) {
  // With length 10 and 4 bytes pending, 4 are copied and 6 read; with 15 pending, 10 are used and
  // 5 stay for the next message.
  std::size_t have = std::min(length, pending_.size());
  body->assign(pending_, 0, have);
  pending_.erase(0, have);
  body->resize(length);
  while (have < length) {
    long got = ReadBlock(&(*body)[have], length - have);
    if (got <= 0) {
      body->clear();
      body->shrink_to_fit();
      *outcome = Broken(Text(got < 0 ? Msg::kInputUnreadable : Msg::kEndInMessage));
      return false;
    }
    have += static_cast<std::size_t>(got);
  }
  return true;
}

// Reads over one block again and again, so the memory used does not grow with length.
bool MessageReader::SkipBody(std::size_t length, ReadOutcome* outcome) {
  std::size_t skipped = std::min(length, pending_.size());
  pending_.erase(0, skipped);
  char block[kReadBlock];
  while (skipped < length) {
    long got = ReadBlock(block, std::min(sizeof block, length - skipped));
    if (got <= 0) {
      *outcome = Broken(Text(got < 0 ? Msg::kInputUnreadable : Msg::kEndInMessage));
      return false;
    }
    skipped += static_cast<std::size_t>(got);
  }
  return true;
}

ReadOutcome MessageReader::Next(std::string* body) {
  ReadOutcome outcome{ReadStatus::kMessage, ""};
  std::size_t header_end = 0;
  if (!FillHeader(&header_end, &outcome)) return outcome;
  unsigned long long length = 0;
  bool known = ParseContentLength(pending_.substr(0, header_end - 4), &length);
  pending_.erase(0, header_end);
  // Without a length there is no telling where the next message starts, so this is kBroken and not
  // a skip.
  if (!known) return Broken(Text(Msg::kNoContentLength));
  if (length > kMaxBodyBytes) {
    // Dropping the whole body leaves the stream at the next header, so the caller can go on after
    // kTooLarge.
    if (!SkipBody(static_cast<std::size_t>(length), &outcome)) return outcome;
    return {ReadStatus::kTooLarge, Say(Msg::kMessageTooLarge, {std::to_string(length),
                                                                         std::to_string(kMaxBodyBytes)})};
  }
  // A message there is no memory for is refused as one too large is.
  try {
    // Reserving comes before any of the body leaves pending_, so SkipBody can still count the full
    // length.
    body->reserve(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    if (!SkipBody(static_cast<std::size_t>(length), &outcome)) return outcome;
    return {ReadStatus::kTooLarge, Text(Msg::kNoMemory)};
  }
  if (!ReadBody(static_cast<std::size_t>(length), body, &outcome)) return outcome;
  return outcome;
}

bool WriteMessage(ByteSink* sink, const std::string& body) {
  // The length is in bytes, and kHeaderEnd supplies both the field's line end and the blank line.
  std::string framed = "Content-Length: " + std::to_string(body.size()) + kHeaderEnd;
  framed += body;
  return sink->Write(framed.data(), framed.size());
}
