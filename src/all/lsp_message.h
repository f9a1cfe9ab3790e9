// The base protocol's framing: messages as "Content-Length: N" headers, a
// blank line and N bytes of JSON, read from a byte source and written to a
// sink. The sizes of both parts are capped, so that no input makes the
// server hold more than one message's bytes.
#ifndef SCENCHECK_ALL_LSP_MESSAGE_H_
#define SCENCHECK_ALL_LSP_MESSAGE_H_

#include <cstddef>
#include <string>

#include "lsp_stream.h"

// A header longer than this is no header a client writes: the stream has
// lost its framing.
constexpr std::size_t kMaxHeaderBytes = 8 * 1024;
// A 10 MB script's didOpen, with its JSON escapes, fits with room to spare.
constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;

enum class ReadStatus {
  kMessage,    // body holds the message
  kTooLarge,   // a body past kMaxBodyBytes, or with no memory to hold it, was read past unstored; the stream goes on
  kEnd,        // the input ended between messages
  kBroken,     // the framing is lost or the input failed: nothing more can be read
};

struct ReadOutcome {
  ReadStatus status;
  std::string problem;  // for kTooLarge and kBroken, in words
};

class MessageReader {
 public:
  explicit MessageReader(ByteSource* source) : source_(source) {}
  ReadOutcome Next(std::string* body);

 private:
  bool FillHeader(std::size_t* header_end, ReadOutcome* outcome);
  bool ReadBody(std::size_t length, std::string* body, ReadOutcome* outcome);
  bool SkipBody(std::size_t length, ReadOutcome* outcome);
  long ReadBlock(char* into, std::size_t size);

  ByteSource* source_;
  std::string pending_;  // bytes read past the last message's end
};

// The message framed for the wire.
bool WriteMessage(ByteSink* sink, const std::string& body);

// The Content-Length of a header block (without its blank line), or false
// when it has none, two, or one that is no decimal number.
bool ParseContentLength(const std::string& header, unsigned long long* length);

#endif  // SCENCHECK_ALL_LSP_MESSAGE_H_
