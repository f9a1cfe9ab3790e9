// The language server's parts that need no process: the framing on memory,
// positions in a text, and file: URIs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>
#include <string>

#include "lsp_json.h"
#include "lsp_message.h"
#include "lsp_text.h"
#include "file_uri.h"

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

// Each change on the text the one before left, one at a time: what the
// gathering of runs must give.
std::string ChangedOneByOne(std::string text, const std::vector<std::pair<TextRange, std::string>>& changes) {
  for (const auto& [range, new_text] : changes) {
    std::size_t start = OffsetOf(text, range.start, PositionEncoding::kUtf16);
    std::size_t end = OffsetOf(text, range.end, PositionEncoding::kUtf16);
    if (end >= start) text.replace(start, end - start, new_text);
  }
  return text;
}

std::string Changed(std::string text, const std::vector<std::pair<TextRange, std::string>>& changes) {
  {
    TextChanges edits(&text, PositionEncoding::kUtf16);
    for (const auto& [range, new_text] : changes) EXPECT_NE(edits.Apply(range, new_text), ChangeResult::kTooMuch);
  }
  return text;
}

TEST(LspText, ChangesInAnyOrderAsOneAtATime) {
  const std::string text = "ab\r\ncd\n\xef\xbd\xb1\xf0\x9f\x98\x80x\nlast";
  using Changes = std::vector<std::pair<TextRange, std::string>>;
  struct Case {
    const char* name;
    Changes changes;
  } cases[] = {
      {"from the last to the first", {{{{3, 1}, {3, 3}}, "L"}, {{{1, 0}, {1, 1}}, "C\nD"}, {{{0, 0}, {0, 1}}, ""}}},
      {"from the first to the last", {{{{0, 0}, {0, 1}}, "\n\n"}, {{{3, 1}, {3, 2}}, "Q"}, {{{5, 0}, {5, 9}}, "z"}}},
      // The second lands where the first's new text ends its line.
      {"at a line's end after a change there", {{{{0, 2}, {0, 2}}, "zz"}, {{{0, 99}, {0, 99}}, "y"}}},
      {"touching the one before", {{{{1, 1}, {1, 2}}, "x"}, {{{1, 0}, {1, 1}}, "w"}, {{{1, 0}, {1, 0}}, "v"}}},
      {"across line ends and surrogates", {{{{2, 2}, {3, 1}}, "\r\n"}, {{{0, 1}, {2, 1}}, ""}}},
      {"backwards left out", {{{{2, 0}, {2, 0}}, "k"}, {{{1, 1}, {0, 1}}, "never"}, {{{0, 0}, {0, 0}}, "j"}}},
      {"past the last line", {{{{9, 0}, {9, 0}}, "!"}, {{{0, 0}, {0, 0}}, "^"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Changed(text, c.changes), ChangedOneByOne(text, c.changes));
  }
  // Random changes of a text of many lines, with runs from the last to the
  // first as editors send them.
  std::mt19937 random(17);
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += i % 7 == 0 ? "\xef\xbd\xb1\r\n" : "line " + std::to_string(i) + "\n";
  for (int round = 0; round < 300; ++round) {
    Changes changes;
    unsigned long long line = random() % 220;
    for (int k = 0; k < 12; ++k) {
      bool descending = random() % 4 != 0;
      line = descending ? line - std::min<unsigned long long>(line, random() % 5) : random() % 220;
      TextPosition start{line, random() % 8};
      TextPosition end = random() % 3 == 0 ? start : TextPosition{line + random() % 2, random() % 8};
      const char* texts[] = {"", "a", "\n", "\r\n", "\xf0\x9f\x98\x80", "x\ny\n"};
      changes.push_back({{start, end}, texts[random() % 6]});
    }
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(Changed(lines, changes), ChangedOneByOne(lines, changes));
  }
}

// A replace-all sends a change a match, from the last to the first; keys
// typed during a check come from the first to the last. A hundred thousand
// changes either way on a large text cost about its size, while changes
// thrown to and fro across it are refused long before they add up.
TEST(LspText, ManyChangesCostTheTextsSizeOrAreRefused) {
  constexpr unsigned long long kLines = 100000;
  std::string text;
  for (unsigned long long i = 0; i < kLines; ++i) text += "\xef\xbc\x83se " + std::to_string(i) + "\r\n";
  for (bool descending : {true, false}) {
    SCOPED_TRACE(descending ? "last to first" : "first to last");
    std::string replaced = text;
    {
      TextChanges edits(&replaced, PositionEncoding::kUtf16);
      for (unsigned long long i = 0; i < kLines; ++i) {
        unsigned long long line = descending ? kLines - 1 - i : i;
        ASSERT_EQ(edits.Apply({{line, 0}, {line, 1}}, "#"), ChangeResult::kApplied) << line;
        ASSERT_EQ(edits.Apply({{line, 3}, {line, 3}}, "\xe3\x81\x82"), ChangeResult::kApplied) << line;
      }
    }
    EXPECT_EQ(replaced.compare(0, 13, "#se\xe3\x81\x82 0\r\n#se"), 0);
    EXPECT_EQ(replaced.size(), text.size() + kLines);
  }
  std::string thrown = text;
  TextChanges edits(&thrown, PositionEncoding::kUtf16);
  ChangeResult result = ChangeResult::kApplied;
  unsigned long long changes = 0;
  for (; changes < kLines && result == ChangeResult::kApplied; ++changes) {
    unsigned long long line = changes % 2 == 0 ? changes / 2 : kLines - 1 - changes / 2;
    result = edits.Apply({{line, 0}, {line, 1}}, "#");
  }
  EXPECT_EQ(result, ChangeResult::kTooMuch);
  EXPECT_LT(changes, 1000u);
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
