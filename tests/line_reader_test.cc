#include "line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "script_model.h"
#include "test_util.h"

namespace {

struct ReadResult {
  std::vector<std::string> lines;  // the bytes of each line as read
  long last;                       // what ended the reading: 0 or -1
};

ReadResult ReadAll(const std::string& bytes, std::size_t chunk, bool fail_at_end = false) {
  FakeSource fake{bytes, chunk, fail_at_end, 0};
  static char block[kLineBlockSize];
  LineReader reader;
  StartLineReader(&reader, block, ReadFake, &fake);
  ReadResult result;
  ScenarioLine line;
  long got;
  while ((got = ReadLine(&reader, &line)) > 0) {
    std::string as_read(line.bytes, line.size);
    EXPECT_EQ(static_cast<std::size_t>(got), line.size);
    // Every later use sees the line up to its first zero byte.
    EXPECT_EQ(line.text, as_read.substr(0, as_read.find('\0')));
    if (line.line_end_follows) {
      EXPECT_EQ(line.bytes[line.size], '\n');
    }
    result.lines.push_back(as_read);
  }
  result.last = got;
  // The end is final.
  EXPECT_EQ(ReadLine(&reader, &line), got);
  return result;
}

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

struct ReaderCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
};

const std::string kA1021 = Repeat('a', 1021);
const std::string kA1022 = Repeat('a', 1022);

const ReaderCase kReaderCases[] = {
    {"empty", "", {}},
    {"crlf", "a\r\nb\r\n", {"a\n", "b\n"}},
    {"lf", "a\nb\n", {"a\n", "b\n"}},
    {"lone_cr_stays", "a\rb\r\n", {"a\rb\n"}},
    {"cr_at_end_stays", "a\r", {"a\r"}},
    {"cr_cr_lf", "\r\r\n", {"\r\n"}},
    {"blank_lines", "\r\n\r\n", {"\n", "\n"}},
    {"last_line_without_end", "a\r\nlast", {"a\n", "last"}},
    {"eof_mark_mid_line", "a\r\nb\x1a" "c\r\nd\r\n", {"a\n", "b"}},
    {"eof_mark_first", "\x1a" "abc\n", {}},
    {"eof_mark_after_line", "a\n\x1a\n", {"a\n"}},
    {"cr_before_eof_mark", "ab\r\x1a\n", {"ab\r"}},
    {"nul_inside_line", std::string("a\0b\r\n", 5), {std::string("a\0b\n", 4)}},
    {"piece_then_line_end", kA1022 + "\r\n" + "z", {kA1022, "\n", "z"}},
    {"line_end_fills_piece", kA1021 + "\r\nz", {kA1021 + "\n", "z"}},
    {"lone_cr_fills_piece", kA1021 + "\rz\n", {kA1021 + "\r", "z\n"}},
    {"cut_two_byte_char", kA1021 + "\x82\xa0\r\n", {kA1021 + "\x82", "\xa0\n"}},
    {"three_pieces",
     Repeat('b', 3000) + "\r\nnext\r\n",
     {Repeat('b', 1022), Repeat('b', 1022), Repeat('b', 956) + "\n", "next\n"}},
};

class LineReaderTest : public testing::TestWithParam<std::size_t> {};

// Every case at every chunk size: a block boundary may fall inside CR LF,
// inside a two-byte character or right before 0x1A.
TEST_P(LineReaderTest, ReadsWindowsTextForm) {
  for (const ReaderCase& c : kReaderCases) {
    ReadResult result = ReadAll(c.input, GetParam());
    EXPECT_EQ(result.lines, c.lines) << c.name;
    EXPECT_EQ(result.last, 0) << c.name;
  }
}

TEST_P(LineReaderTest, ReadErrorEndsWithFailure) {
  ReadResult result = ReadAll("a\r\nb\r\ncut", GetParam(), true);
  EXPECT_EQ(result.lines, (std::vector<std::string>{"a\n", "b\n"}));
  EXPECT_EQ(result.last, -1);
}

TEST_P(LineReaderTest, ReadErrorAfterCrDropsTheLine) {
  ReadResult result = ReadAll("a\nb\r", GetParam(), true);
  EXPECT_EQ(result.lines, (std::vector<std::string>{"a\n"}));
  EXPECT_EQ(result.last, -1);
}

// Scripts of lines of every length, with lone CRs, zero bytes and two-byte
// characters among them; 0x1A only if asked for.
std::string RandomScript(std::mt19937* rng, std::size_t size, bool with_eof_mark) {
  std::uniform_int_distribution<int> length(0, 2100);
  std::uniform_int_distribution<int> kind(0, 99);
  std::string script;
  while (script.size() < size) {
    int n = kind(*rng) < 80 ? length(*rng) % 60 : length(*rng);
    for (int i = 0; i < n; ++i) {
      int k = kind(*rng);
      script += k < 2 ? '\r' : k < 3 ? '\0' : k < 8 ? '\x82' : 'a';
    }
    script += kind(*rng) < 70 ? "\r\n" : "\n";
  }
  if (with_eof_mark) script[script.size() * 3 / 4] = '\x1a';
  return script;
}

TEST_P(LineReaderTest, MatchesTheRulesOnRandomScripts) {
  std::mt19937 rng(static_cast<unsigned>(GetParam()));
  for (int round = 0; round < 4; ++round) {
    std::string script = RandomScript(&rng, GetParam() < 64 ? 20000 : 700000, round == 3);
    ReadResult result = ReadAll(script, GetParam());
    EXPECT_EQ(result.lines, ModelScript(script).lines) << "round " << round;
    EXPECT_EQ(result.last, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(ChunkSizes, LineReaderTest,
                         testing::Values(1, 2, 3, 1021, 1022, 1023, kReadBlockSize));

// A CR LF, a two-byte character, 0x1A, a zero byte or a lone CR at every
// place around the end of the first read and of the first block.
TEST(LineReader, FeaturesAtBlockBoundaries) {
  const std::string features[] = {"\r\n", "\x82\xa0", "\x1a", std::string(1, '\0'), "\r"};
  for (std::size_t boundary : {kReadBlockSize, kReadBlockSize - kLineMax - 1}) {
    for (std::size_t offset = boundary - 3; offset <= boundary + 2; ++offset) {
      for (const std::string& feature : features) {
        std::string script;
        while (script.size() < offset) script += std::string(37, 'x') + "\r\n";
        script.resize(offset);
        script += feature + "tail\r\n" + std::string(3000, 'y') + "\r\nend";
        for (std::size_t chunk : {kReadBlockSize, std::size_t{4096}}) {
          EXPECT_EQ(ReadAll(script, chunk).lines, ModelScript(script).lines)
              << "offset " << offset << " feature " << testing::PrintToString(feature);
        }
      }
    }
  }
}

TEST(LineReader, ReadErrorAtStart) {
  ReadResult result = ReadAll("", 1, true);
  EXPECT_TRUE(result.lines.empty());
  EXPECT_EQ(result.last, -1);
}

TEST(LineReader, LongInputAcrossManyBlocks) {
  // With 7-byte lines, some of the 21 block boundaries fall inside CR LF.
  std::string input;
  for (int i = 0; i < 200000; ++i) input += "lines\r\n";
  ReadResult result = ReadAll(input, kReadBlockSize);
  ASSERT_EQ(result.lines.size(), 200000u);
  for (const std::string& line : result.lines) ASSERT_EQ(line, "lines\n");
}

}  // namespace
