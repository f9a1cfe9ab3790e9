// The language server's parts that need no process: the framing on memory,
// positions in a text, and file: URIs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lsp_json.h"
#include "lsp_message.h"
#include "lsp_text.h"
#include "lsp_uri.h"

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

// The parse that moves strings builds what nlohmann's own parse builds.
TEST(LspJson, ParsesAsTheLibraryDoes) {
  const char* valid[] = {
      R"({"a":[1,-2,3.5,true,null,"x",{"b":{}},[[],[{"c":"\u00e9"}]]],"d":"e","a2":{}})",
      "[]", "\"s\"", "0", R"([[[[1]],[2]],3])", R"({"k":1,"k":2})",
  };
  for (const char* text : valid) {
    EXPECT_EQ(ParseJson(text), nlohmann::json::parse(text)) << text;
  }
  const std::string invalid[] = {"", "{", "[1,]", "{\"a\" 1}", "\"\xff\"", std::string(100000, '['), "1 2"};
  for (const std::string& text : invalid) {
    EXPECT_TRUE(ParseJson(text).is_discarded()) << text.substr(0, 20);
  }
}

TEST(LspText, PositionsInEitherEncoding) {
  // "a😀ｱb" CR LF, then "x": 😀 is 4 bytes, 2 UTF-16 units; ｱ 3 bytes, 1 unit.
  const std::string text = "a\xf0\x9f\x98\x80\xef\xbd\xb1" "b\r\nx";
  struct Case {
    TextPosition position;
    std::size_t utf16;
    std::size_t utf8;
  } cases[] = {
      {{0, 0}, 0, 0},   {{0, 1}, 1, 1},  {{0, 3}, 5, 5},   // after the pair, or inside it in UTF-8
      {{0, 4}, 8, 5},   {{0, 5}, 9, 5},  {{0, 8}, 9, 8},
      {{0, 99}, 9, 9},  // the line's end is before its CR LF
      {{1, 0}, 11, 11}, {{1, 1}, 12, 12}, {{7, 0}, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position.line) + ":" + std::to_string(c.position.character));
    EXPECT_EQ(OffsetOf(text, c.position, PositionEncoding::kUtf16), c.utf16);
    EXPECT_EQ(OffsetOf(text, c.position, PositionEncoding::kUtf8), c.utf8);
  }
}

TEST(LspText, ARangeBackwardsChangesNothing) {
  std::string text = "ab\ncd\n";
  EXPECT_FALSE(ApplyChange(&text, {{1, 1}, {0, 1}}, "x", PositionEncoding::kUtf16));
  EXPECT_EQ(text, "ab\ncd\n");
  EXPECT_TRUE(ApplyChange(&text, {{0, 1}, {1, 1}}, "x", PositionEncoding::kUtf16));
  EXPECT_EQ(text, "axd\n");
}

TEST(LspUri, FileUrisToPaths) {
  struct Case {
    const char* uri;
    PathStyle style;
    const char* path;  // nullptr: refused
  } cases[] = {
      {"file:///home/a%20b/%E3%81%82.txt", PathStyle::kPosix, "/home/a b/\xe3\x81\x82.txt"},
      {"file://localhost/tmp/x", PathStyle::kPosix, "/tmp/x"},
      {"FILE:///tmp/x?query#frag", PathStyle::kPosix, "/tmp/x"},
      {"file://server/tmp/x", PathStyle::kPosix, nullptr},
      {"file:///tmp/%2", PathStyle::kPosix, nullptr},
      {"file:///tmp/%zz", PathStyle::kPosix, nullptr},
      {"file:///tmp/a%00b", PathStyle::kPosix, nullptr},
      {"untitled:Untitled-1", PathStyle::kPosix, nullptr},
      {"file:///C:/Games/a.txt", PathStyle::kWindows, "C:\\Games\\a.txt"},
      {"file:///c%3A/Games/a%20b.txt", PathStyle::kWindows, "c:\\Games\\a b.txt"},
      {"file://server/share/a.txt", PathStyle::kWindows, "\\\\server\\share\\a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    std::string path;
    bool ok = FileUriToPath(c.uri, c.style, &path);
    EXPECT_EQ(ok, c.path != nullptr);
    if (ok && c.path != nullptr) {
      EXPECT_EQ(path, c.path);
    }
  }
}

}  // namespace
