// The framing on memory: messages read whatever the reads deliver, bodies
// past the cap read past, and the Content-Length header.
#include "lsp_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Hands out its bytes at most `slice` at a time, as a pipe may.
class MemorySource : public ByteSource {
 public:
  MemorySource(std::string bytes, std::size_t slice) : bytes_(std::move(bytes)), slice_(slice) {}
  long Read(char* buffer, std::size_t size) override {
    std::size_t n = std::min({size, slice_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, n, buffer);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  std::size_t slice_;
  std::size_t at_ = 0;
};

std::string Framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(LspMessage, ReadsMessagesWhateverTheReadsDeliver) {
  const std::string big(200000, 'x');  // past a read block
  const std::string input = Framed("{}") + "content-length:3\r\nContent-Type: x\r\n\r\n[1]" + Framed(big);
  for (std::size_t slice : {1, 7, 65536, 1 << 20}) {
    SCOPED_TRACE(slice);
    MemorySource source(input, slice);
    MessageReader reader(&source);
    std::string body;
    EXPECT_EQ(reader.Next(&body).status, ReadStatus::kMessage);
    EXPECT_EQ(body, "{}");
    EXPECT_EQ(reader.Next(&body).status, ReadStatus::kMessage);
    EXPECT_EQ(body, "[1]");
    EXPECT_EQ(reader.Next(&body).status, ReadStatus::kMessage);
    EXPECT_EQ(body == big, true);
    EXPECT_EQ(reader.Next(&body).status, ReadStatus::kEnd);
  }
}

TEST(LspMessage, ReadsPastABodyOverTheCap) {
  std::string input = "Content-Length: " + std::to_string(kMaxBodyBytes + 1) + "\r\n\r\n";
  // Its last byte read as the next header's first would spoil that header.
  input += std::string(kMaxBodyBytes, ' ') + "x" + Framed("{}");
  MemorySource source(std::move(input), 1 << 20);
  MessageReader reader(&source);
  std::string body;
  EXPECT_EQ(reader.Next(&body).status, ReadStatus::kTooLarge);
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(reader.Next(&body).status, ReadStatus::kMessage);
  EXPECT_EQ(body, "{}");
}

TEST(LspMessage, ContentLengthIsOneDecimalNumber) {
  const std::pair<const char*, bool> cases[] = {
      {"Content-Length: 12", true},      {"CONTENT-LENGTH:12 ", true},
      {"X: y\r\nContent-Length: 1", true}, {"Content-Length: -1", false},
      {"Content-Length: 1e3", false},    {"Content-Length:", false},
      {"Content-Length: 99999999999999999999", false},
      {"Content-Length: 1\r\nContent-Length: 1", false}, {"Content-Length 1", false},
  };
  for (const auto& [header, ok] : cases) {
    unsigned long long length = 0;
    EXPECT_EQ(ParseContentLength(header, &length), ok) << header;
  }
}

}  // namespace
