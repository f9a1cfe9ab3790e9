// An open document's text under the editor's changes: where a position
// falls, changes in any order as one at a time, and the bound on their work.
#include "lsp_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "code_page.h"

namespace {

// Where an empty change lands: the rules of a position, in either encoding.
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
    for (auto [encoding, offset] : {std::pair{PositionEncoding::kUtf16, c.utf16}, std::pair{PositionEncoding::kUtf8, c.utf8}}) {
      std::string changed = text;
      {
        TextChanges edits(&changed, encoding);
        EXPECT_EQ(edits.Apply({c.position, c.position}, "|"), ChangeResult::kApplied);
      }
      EXPECT_EQ(changed.find('|'), offset);
    }
  }
}

// The byte offset of a position, read plainly from the text's start: what
// TextChanges must find from wherever its last change left it.
std::size_t PlainOffset(const std::string& text, TextPosition position) {
  std::size_t start = 0;
  for (unsigned long long line = 0; line < position.line; ++line) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos) return text.size();
    start = lf + 1;
  }
  std::size_t end = std::min(text.find('\n', start), text.size());
  if (end > start && text[end - 1] == '\r') --end;
  std::size_t at = start;
  for (unsigned long long units = 0; at < end && units < position.character; at += Utf8CharSize(text, at)) {
    units += Utf8CharSize(text, at) == 4 ? 2 : 1;
  }
  return std::min(at, end);
}

// Each change on the text the one before left, one at a time: what the
// gathering of runs must give.
std::string ChangedOneByOne(std::string text, const std::vector<std::pair<TextRange, std::string>>& changes) {
  for (const auto& [range, new_text] : changes) {
    std::size_t start = PlainOffset(text, range.start);
    std::size_t end = PlainOffset(text, range.end);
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
}  // namespace
