// The check of an editor's text: each finding's range in both encodings,
// the characters code page 932 lacks, pieces of long lines, 0x1A and zero
// bytes; then the fixes held against the mend itself, on a table of scripts
// and on random ones; then the warning for a saved file's encoding.
#include "document_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "code_page.h"
#include "cp932_table.h"
#include "mend.h"
#include "script_model.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;

// Characters, UTF-8: ／ ＃ あ ｱ (half-width) 😀 (outside the BMP) 한 (no
// code page 932).
const std::string kSlash = "\xef\xbc\x8f";
const std::string kSharp = "\xef\xbc\x83";
const std::string kA = "\xe3\x81\x82";
const std::string kKana = "\xef\xbd\xb1";
const std::string kSmile = "\xf0\x9f\x98\x80";
const std::string kHangul = "\xed\x95\x9c";

// Lines and characters both count from 0. The character part is in units of the encoding asked
// for, so a full-width slash at the start of a text prints as 0:0-0:1 in UTF-16 and 0:0-0:3 in
// UTF-8.
std::string Pos(const TextPosition& p) { return std::to_string(p.line) + ":" + std::to_string(p.character); }
std::string Range(const TextRange& r) { return Pos(r.start) + "-" + Pos(r.end); }

// Each diagnostic as "CODE RANGE [RELATED]", with "+N" for the edits of its
// fix, joined by "; ".
std::string Summary(const DocumentCheck& check) {
  std::string text;
  for (const DocumentDiagnostic& d : check.diagnostics) {
    if (!text.empty()) text += "; ";
    text += d.code + " " + Range(d.range);
    for (const TextRange& r : d.related) text += " [" + Range(r) + "]";
    // A finding without a fix gets no "+N", so an expected string also states where no edit is
    // offered.
    if (!d.fix.empty()) text += " +" + std::to_string(d.fix.size());
  }
  return text;
}

// The text is a std::string because some cases hold zero bytes, at which a plain C string would
// end.
struct RangeCase {
  std::string name;
  std::string text;
  const char* utf16;
  const char* utf8;
};

// Each branch writes the lead byte and any middle bytes; the shared last step adds the final
// continuation byte. U+3042 gives e3, then 81, then 82. Surrogates are not refused here, so
// callers must leave them out.
std::string Utf8Of(std::uint32_t cp) {
  std::string s;
  if (cp < 0x80) return std::string(1, static_cast<char>(cp));
  if (cp < 0x800) {
    s += static_cast<char>(0xc0 | (cp >> 6));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xe0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
  } else {
    s += static_cast<char>(0xf0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
  }
  s += static_cast<char>(0x80 | (cp & 0x3f));
  return s;
}

// Every character of the BMP and a few beyond, in one text, turned as the
// table of Windows' code page 932 has each alone, found in its ordered list
// rather than by the conversion's own look-up; each it lacks is one '?' and
// one offset.
TEST(Utf8ToSjis, IsTheTableCharacterByCharacter) {
  const Cp932Code* begin = kCp932Encode;
  const Cp932Code* end = kCp932Encode + kCp932EncodeSize;
  std::string text;
  std::string expected;
  std::vector<std::size_t> expected_lost;
  auto add = [&](std::uint32_t cp) {
    const Cp932Code* found = std::lower_bound(
        begin, end, cp, [](const Cp932Code& code, std::uint32_t c) { return code.code_point < c; });
    if (found != end && found->code_point == cp) {
      if (found->bytes >= 0x100) expected += static_cast<char>(found->bytes >> 8);
      expected += static_cast<char>(found->bytes & 0xff);
    } else {
      expected_lost.push_back(text.size());
      expected += '?';
    }
    text += Utf8Of(cp);
  };
  for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
    if (cp < 0xd800 || cp >= 0xe000) add(cp);
  }
  for (std::uint32_t cp : {0x1f600u, 0x20000u, 0x10ffffu}) add(cp);
  // Ill-formed: a lone continuation byte, a cut sequence at the end.
  text += "\x80";
  expected += '?';
  expected_lost.push_back(text.size() - 1);
  text += "\xe3\x81";
  expected += "??";
  expected_lost.push_back(text.size() - 2);
  expected_lost.push_back(text.size() - 1);
  std::string sjis = "kept";
  std::vector<std::size_t> lost;
  ASSERT_TRUE(Utf8ToSjis(text, &sjis, &lost));
  EXPECT_TRUE(sjis == "kept" + expected);
  EXPECT_EQ(lost, expected_lost);
}

TEST(CheckDocument, RangesInBothEncodings) {
  // Exactly one piece of the check, so whatever follows it starts the second piece. In the
  // editor's units it is 511 long in UTF-16 and 1533 in UTF-8.
  const std::string long_a = [] {
    std::string s;
    for (int i = 0; i < 511; ++i) s += kA;  // 1022 bytes of code page 932
    return s;
  }();
  // The long-line columns follow from the piece size of 1022 bytes. Two emoji become two '?', and
  // with 510 two-byte characters they fill the first piece. The mark after them stands at 4 + 510
  // = 514 in UTF-16 and at 8 + 1530 = 1538 in UTF-8. In the split case, "x" and 510 characters
  // make 1021 bytes, so the next two-byte character is cut in half and the range must cover both
  // characters involved, 511 to 513.
  const RangeCase cases[] = {
      {"comment mark", kSlash + "c\n", "SC1 0:0-0:1 +1", "SC1 0:0-0:3 +1"},
      {"command mark, CR LF", "x\r\n" + kSharp + "c\r\n", "SC3 1:0-1:1 +1", "SC3 1:0-1:3 +1"},
      {"spaces before #", "   #c", "SC4 0:0-0:3 +1", "SC4 0:0-0:3 +1"},
      {"blank before a command, CR LF kept out", "x\r\n  \r\n#" + kSmile + kKana + "\r\n",
       "SC2 2:0-2:4 [1:0-1:2] +1; SC-CP932 2:1-2:3", "SC2 2:0-2:8 [1:0-1:2] +1; SC-CP932 2:1-2:5"},
      {"blank run with a comment between", "\n/c\n \n#a\n", "SC2 3:0-3:2 [0:0-2:1] +2",
       "SC2 3:0-3:2 [0:0-2:1] +2"},
      {"blank lines in a row go as one edit", "x\n\n \n#a\n", "SC2 3:0-3:2 [1:0-2:1] +1",
       "SC2 3:0-3:2 [1:0-2:1] +1"},
      {"a blank line before a full-width # goes with the blank run the check saw",
       "x\n\n" + kSharp + "b\n\n#c\n", "SC3 2:0-2:1 +1; SC2 4:0-4:2 [1:0-3:0] +2",
       "SC3 2:0-2:3 +1; SC2 4:0-4:2 [1:0-3:0] +2"},
      {"a blank line before a full-width # the check saw no command after", "x\n\n" + kSharp + "b\n",
       "SC3 2:0-2:1 +2", "SC3 2:0-2:3 +2"},
      {"a character code page 932 lacks is one '?'",
       "\n#" + kA + kHangul + "x\n" + kSmile + kHangul + "\n",
       "SC2 1:0-1:4 [0:0-0:0] +1; SC-CP932 1:2-1:3; SC-CP932 2:0-2:2; SC-CP932 2:2-2:3",
       "SC2 1:0-1:8 [0:0-0:0] +1; SC-CP932 1:4-1:7; SC-CP932 2:0-2:4; SC-CP932 2:4-2:7"},
      {"an ill-formed byte is one character", "\n#\xff" + kSmile + "\n",
       "SC2 1:0-1:4 [0:0-0:0] +1; SC-CP932 1:1-1:2; SC-CP932 1:2-1:4",
       "SC2 1:0-1:6 [0:0-0:0] +1; SC-CP932 1:1-1:2; SC-CP932 1:2-1:6"},
      {"a mark in a long line's second piece, after two characters outside the BMP",
       kSmile + kSmile + long_a.substr(3) + kSharp + "x\n" + kSlash,
       "SC-CP932 0:0-0:2; SC-CP932 0:2-0:4; SC3 0:514-0:515; SC1 1:0-1:1 +1",
       "SC-CP932 0:0-0:4; SC-CP932 0:4-0:8; SC3 0:1538-0:1541; SC1 1:0-1:3 +1"},
      {"a mark in a long line's second piece, after the cut", long_a + kSharp + "x\n" + kSlash,
       "SC3 0:511-0:512; SC1 1:0-1:1 +1", "SC3 0:1533-0:1536; SC1 1:0-1:3 +1"},
      // ａ (82 81) stands across the cut, so that the piece starts 81 94: a ＃
      // to the check, whose bytes are half of ａ and half of 如 (94 40).
      {"a mark across two characters the cut splits", "x" + long_a.substr(3) + "\xef\xbd\x81\xe5\xa6\x82y",
       "SC3 0:511-0:513", "SC3 0:1531-0:1537"},
      {"nothing after 0x1A", "x\x1a" + kSlash + "\n\n#a\n", "", ""},
      {"a zero byte makes a blank line the mend leaves", "x\n  \0y\n#a\n"s, "SC2 2:0-2:2 [1:0-1:4]",
       "SC2 2:0-2:2 [1:0-1:4]"},
      {"a zero byte after a mark", kSlash + "\0x\n"s, "SC1 0:0-0:1 +1", "SC1 0:0-0:3 +1"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Summary(CheckDocument(c.text, PositionEncoding::kUtf16)), c.utf16);
    EXPECT_EQ(Summary(CheckDocument(c.text, PositionEncoding::kUtf8)), c.utf8);
  }
}

TEST(CheckDocument, EachFaultsSeverityCodeAndText) {
  DocumentCheck check =
      CheckDocument(kSlash + "a\n" + kSharp + "b\n \n#c\n  #d\n" + kHangul, PositionEncoding::kUtf16);
  // Fatal on a mismatch, because the code below indexes all five entries.
  ASSERT_EQ(check.diagnostics.size(), 5u);
  const FaultKind kinds[] = {FaultKind::kCommentFullWidth, FaultKind::kCommandFullWidth,
                             FaultKind::kBlankBeforeCommand, FaultKind::kCommandNotAtStart};
  for (int i = 0; i < 4; ++i) {
    const FaultInfo& info = FaultOf(kinds[i]);
    EXPECT_EQ(check.diagnostics[i].code, info.code);
    EXPECT_EQ(check.diagnostics[i].severity, info.severity);
    EXPECT_EQ(check.diagnostics[i].message, info.utf8);
  }
  EXPECT_EQ(check.diagnostics[4].code, "SC-CP932");
  EXPECT_EQ(check.diagnostics[4].severity, Severity::kError);
  EXPECT_NE(check.diagnostics[4].message.find("code page 932"), std::string::npos);
}

// The byte offset in text of an editor's position.
std::size_t OffsetOf(const std::string& text, const TextPosition& p, PositionEncoding encoding) {
  std::size_t at = 0;
  for (unsigned long long line = 0; line < p.line; ++line) {
    at = text.find('\n', at);
    if (at == std::string::npos) return text.size();
    ++at;
  }
  for (unsigned long long units = 0; units < p.character && at < text.size();) {
    std::size_t size = Utf8CharSize(text, at);
    // In UTF-16 a four-byte character is a surrogate pair and takes two units; shorter ones take
    // one.
    units += encoding == PositionEncoding::kUtf8 ? size : (size == 4 ? 2 : 1);
    at += size;
  }
  return at;
}

// A strict order: two equal positions are not before each other, which SameEdit uses as its test
// of equality.
bool Before(const TextPosition& a, const TextPosition& b) {
  return a.line != b.line ? a.line < b.line : a.character < b.character;
}

// Applies edits, which must be sorted and must not overlap.
::testing::AssertionResult Apply(const std::string& text, const std::vector<TextEdit>& edits,
                                 PositionEncoding encoding, std::string* out) {
  for (std::size_t i = 1; i < edits.size(); ++i) {
    // Edits that merely touch, one starting where the last ended, are allowed.
    if (Before(edits[i].range.start, edits[i - 1].range.end)) {
      return ::testing::AssertionFailure() << "edit " << i << " overlaps or comes before the last";
    }
  }
  *out = text;
  // Works from the last edit back to the first, since the offsets are those of the unchanged text.
  // Replacing a three-byte mark with one byte moves everything behind it by two, but the edits
  // still to come all lie in front of it.
  for (std::size_t i = edits.size(); i-- > 0;) {
    std::size_t begin = OffsetOf(text, edits[i].range.start, encoding);
    std::size_t end = OffsetOf(text, edits[i].range.end, encoding);
    // Must come before the replacement, where end - begin would wrap to a huge count.
    if (end < begin) return ::testing::AssertionFailure() << "edit " << i << " ends before it starts";
    out->replace(begin, end - begin, edits[i].new_text);
  }
  return ::testing::AssertionSuccess();
}

// The read position is shared by ReadString and SkipString, and stays where the last reader left
// it.
struct StringSource {
  std::string bytes;
  std::size_t pos = 0;
};

// Returns 0 once the bytes are used up. The position must not be past the end, or the subtraction
// would wrap.
long ReadString(void* source, char* buffer, std::size_t size) {
  auto* s = static_cast<StringSource*>(source);
  std::size_t n = std::min(size, s->bytes.size() - s->pos);
  std::memcpy(buffer, s->bytes.data() + s->pos, n);
  s->pos += n;
  return static_cast<long>(n);
}

// The offset counts from the start of the script, not from the current position, so this can also
// go back. An offset equal to the size is accepted; a larger one returns false.
bool SkipString(void* source, unsigned long long offset) {
  auto* s = static_cast<StringSource*>(source);
  s->pos = static_cast<std::size_t>(offset);
  return offset <= s->bytes.size();
}

// Keeps just the bytes written, as the tests compare the finished script and not the steps to it.
class Collect : public MendSink {
 public:
  bool Write(std::string_view bytes) override {
    out += bytes;
    return true;
  }
  bool Remove(std::string_view /*line*/) override { return true; }
  void Mark(const MarkEdit& /*edit*/) override {}
  std::string out;
};

std::string Cp932(const std::string& utf8) {
  std::string sjis;
  std::vector<std::size_t> lost;
  // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not compile in
  // a function that returns one.
  EXPECT_TRUE(Utf8ToSjis(utf8, &sjis, &lost));
  return sjis;
}

// What ApplyMend writes for the script's code page 932 bytes.
std::string MendedBytes(const std::string& sjis) {
  StringSource source{sjis};
  MendSource from{ReadString, SkipString, &source};
  MendPlan plan;
  EXPECT_TRUE(PlanMend(from, &plan));
  Collect sink;
  EXPECT_TRUE(ApplyMend(from, plan, &sink));
  return sink.out;
}

// Two positions are the same when neither is before the other.
bool SameEdit(const TextEdit& a, const TextEdit& b) {
  return !Before(a.range.start, b.range.start) && !Before(b.range.start, a.range.start) &&
         !Before(a.range.end, b.range.end) && !Before(b.range.end, a.range.end) &&
         a.new_text == b.new_text;
}

// What a diagnostic's range covers: the mark, the spaces before '#', the
// command line, or one character code page 932 lacks. A long line's cut
// may split a character, but none of the random scripts' makes a mark.
bool RangeHoldsItsFault(const std::string& text, const DocumentDiagnostic& d, PositionEncoding encoding) {
  // No finding may span a line end; a run of blank lines is given as a related range instead.
  if (d.range.start.line != d.range.end.line) return false;
  std::size_t begin = OffsetOf(text, d.range.start, encoding);
  std::size_t end = OffsetOf(text, d.range.end, encoding);
  if (end < begin) return false;
  std::string covered = text.substr(begin, end - begin);
  if (d.code == "SC1") return covered == kSlash;
  if (d.code == "SC3") return covered == kSharp;
  if (d.code == "SC4") return !covered.empty() && covered.find_first_not_of(' ') == std::string::npos;
  // The command line as far as the check reads it: to its line end, a zero
  // byte, 0x1A or the end of its piece; a lone CR is part of it.
  if (d.code == "SC2") {
    // Pieces are counted from the start of the line, so the bytes up to the range's end must be a
    // multiple of 1022 for the end to be a cut. "#x" and 1020 more 'x' give 1022, and the range
    // may stop there whatever follows.
    std::size_t line_start = OffsetOf(text, {d.range.end.line, 0}, encoding);
    std::string sjis;
    std::vector<std::size_t> lost;
    bool piece_end = Utf8ToSjis(text.substr(line_start, end - line_start), &sjis, &lost) &&
                     sjis.size() % 1022 == 0;
    // The search set is built as a std::string because a zero byte inside a plain literal would
    // end it.
    return !covered.empty() && covered[0] == '#' && covered.find_first_of("\n"s + '\0') == std::string::npos &&
           (end == text.size() || text[end] == '\n' || text[end] == '\0' || text[end] == '\x1a' ||
            text.compare(end, 2, "\r\n") == 0 || piece_end);
  }
  std::string sjis;
  std::vector<std::size_t> lost;
  // The count of lost characters tells a character that became '?' from a '?' that was in the
  // text.
  return Utf8ToSjis(covered, &sjis, &lost) && sjis == "?" && lost.size() == 1;
}

// fix_all turns the text into the mend's bytes, and its check then finds
// nothing the mend can mend; each diagnostic's fix is its share of fix_all,
// and every edit of fix_all is some diagnostic's; the faults found are the
// check's of the code page 932 bytes.
void ExpectFixesAreTheMend(const std::string& text) {
  for (PositionEncoding encoding : {PositionEncoding::kUtf16, PositionEncoding::kUtf8}) {
    SCOPED_TRACE(encoding == PositionEncoding::kUtf16 ? "UTF-16" : "UTF-8");
    DocumentCheck check = CheckDocument(text, encoding);
    std::string sjis = Cp932(text);
    std::size_t faults = 0;
    std::size_t owned = 0;
    for (const DocumentDiagnostic& d : check.diagnostics) {
      if (d.code != "SC-CP932") ++faults;
      EXPECT_TRUE(RangeHoldsItsFault(text, d, encoding)) << d.code << " " << Range(d.range);
      for (const TextEdit& e : d.fix) {
        // Each edit must be found in fix_all, and the total must match its size below. An edit
        // claimed by two diagnostics, or one claimed by none, upsets that total.
        ++owned;
        EXPECT_TRUE(std::any_of(check.fix_all.begin(), check.fix_all.end(),
                                [&](const TextEdit& f) { return SameEdit(e, f); }));
      }
      std::string ignored;
      // The result does not matter here; this shows that a single diagnostic's edits are in order
      // and free of overlaps when applied alone.
      EXPECT_TRUE(Apply(text, d.fix, encoding, &ignored));
    }
    EXPECT_EQ(owned, check.fix_all.size());
    // ModelScript reads the converted bytes, so findings for characters the code page lacks are
    // left out of the count.
    EXPECT_EQ(faults, ModelScript(sjis).faults.size());
    std::string fixed;
    ASSERT_TRUE(Apply(text, check.fix_all, encoding, &fixed));
    // Compared in code page 932, where a character it lacks is '?' on both sides.
    EXPECT_EQ(Cp932(fixed), MendedBytes(sjis));
    DocumentCheck again = CheckDocument(fixed, encoding);
    // Applying the edits once must be enough. Diagnostics may remain, such as those for lost
    // characters, but none may still offer an edit.
    EXPECT_TRUE(again.fix_all.empty());
    for (const DocumentDiagnostic& d : again.diagnostics) EXPECT_TRUE(d.fix.empty()) << d.code;
    // Without the mend: the same diagnostics, and no change of any.
    DocumentCheck bare = CheckDocument(text, encoding, DocumentFixes::kLeave);
    EXPECT_TRUE(bare.fix_all.empty());
    ASSERT_EQ(bare.diagnostics.size(), check.diagnostics.size());
    for (std::size_t i = 0; i < bare.diagnostics.size(); ++i) {
      EXPECT_EQ(Range(bare.diagnostics[i].range), Range(check.diagnostics[i].range));
      EXPECT_EQ(bare.diagnostics[i].code, check.diagnostics[i].code);
      EXPECT_TRUE(bare.diagnostics[i].fix.empty());
    }
  }
}

TEST(CheckDocument, FixesAreTheMendOnATable) {
  // Longer than one piece, so a mark behind it falls in the second piece; its first 1022
  // characters fill one piece exactly.
  const std::string long_line = std::string(1030, 'x');
  const std::string scripts[] = {
      kSlash + "a\r\n" + kSharp + "b\r\n  #c\r\n",
      kSlash + "a\n" + kSharp + "b\n  #c\n",
      "x\n   \n  #c\n",
      "x\n  " + kSharp + "c\n\n  " + kSharp + "d\n \n#e",
      "x\n \n/c\n\n" + kSlash + "d\n  \n#e\r\n",
      "x\n\n" + kSharp + "b\n\n#c\n",
      "a\n\n  #" + kA,
      kKana + "\n\n#" + kKana + "x\n" + kKana + kSlash + "\n",
      kSmile + "\n  \n#" + kSmile + "\n" + kSlash + kSmile,
      kHangul + "\n\n#" + kHangul + "\n" + kSharp + kHangul,
      long_line + kSlash + "x\n" + kSharp + "y\n" + long_line.substr(0, 1022) + "  #z\n",
      std::string(1500, ' ') + "\n#x\n",
      "a\n\n/c\x1a\n\n#d\n",
  };
  for (const std::string& s : scripts) {
    SCOPED_TRACE(testing::PrintToString(s));
    ExpectFixesAreTheMend(s);
  }
}

TEST(CheckDocument, FixesAreTheMendOnRandomScripts) {
  // The line ends are listed twice and so come up twice as often. The last four tokens bring lines
  // near or across a cut: 1020 'x' and one two-byte character fill a piece, while 1021 spaces and
  // the same character have it split.
  const std::vector<std::string> tokens = {
      kSlash, kSharp, " ", "  ", "#", "/", "x", kA, kKana, kSmile, kHangul, "\r\n", "\n",
      "\r\n", "\n", "\r", "\t", "\0"s, "\x1a", std::string(1019, ' '), std::string(1020, 'x'),
      std::string(1021, ' '), std::string(340, '\0') + std::string(1, 'x'),
  };
  // The seed is fixed and the standard defines the generator's sequence, so a failing round comes
  // back on the next run.
  std::mt19937 rng(20261220);
  for (int round = 0; round < 1500; ++round) {
    std::string script;
    // From 0 to 39 tokens, so the empty script occurs too.
    auto length = static_cast<int>(rng() % 40);
    for (int t = 0; t < length; ++t) {
      std::size_t pick = rng() % tokens.size();
      // Three out of four draws of a long token are drawn again among the others, which leaves a
      // long one about once in 23 tokens.
      if (pick >= tokens.size() - 4 && rng() % 4 != 0) pick = rng() % (tokens.size() - 4);
      script += tokens[pick];
    }
    SCOPED_TRACE(testing::PrintToString(script));
    ExpectFixesAreTheMend(script);
    // A fatal assertion in the helper leaves the helper alone, so the loop has to stop itself at
    // the first failing script.
    if (HasFailure()) return;
  }
}

TEST(CheckSavedEncoding, WarnsOfUtf8AndAByteOrderMarkOnly) {
  TempDir dir;
  // The literal is split because "abc" would otherwise be read as more digits of the hex escape.
  WriteBytes(dir / "bom.txt", "\xef\xbb\xbf" "abc\n");
  WriteBytes(dir / "utf8.txt", kA + "\n");
  // The same character as in utf8.txt, here in its code page 932 bytes.
  WriteBytes(dir / "sjis.txt", "\x82\xa0\n");
  DocumentDiagnostic warning;
  ASSERT_TRUE(CheckSavedEncoding(dir / "bom.txt", &warning));
  // The warning concerns the file as a whole, so its range is empty and stands at the very start.
  EXPECT_EQ(Range(warning.range), "0:0-0:0");
  EXPECT_EQ(warning.severity, Severity::kWarning);
  EXPECT_EQ(warning.code, "SC-ENCODING");
  EXPECT_EQ(warning.message,
            "starts with a UTF-8 byte-order mark: save it as Shift-JIS (ANSI), without one; its "
            "check cannot be trusted");
  ASSERT_TRUE(CheckSavedEncoding(dir / "utf8.txt", &warning));
  EXPECT_EQ(warning.message, "looks saved as UTF-8: save it as Shift-JIS (ANSI); its check cannot be trusted");
  EXPECT_FALSE(CheckSavedEncoding(dir / "sjis.txt", &warning));
  // A path that cannot be read as a script, be it missing or a folder, gives no warning.
  EXPECT_FALSE(CheckSavedEncoding(dir / "missing.txt", &warning));
  EXPECT_FALSE(CheckSavedEncoding(dir.path(), &warning));
}

// The saved bytes against the editor's text: only a reading in another
// encoding differs, not the line ends, a '?' a save wrote for a character
// code page 932 lacks, or a character the code page has twice.
TEST(ShowsOtherText, TellsAReadingInAnotherEncodingOnly) {
  const std::string hello_sjis = "\x81\x75\x82\xa8\x82\xcd\x82\xe6\x82\xa4\x81\x76";  // 「おはよう」
  const std::string hello = "\xe3\x80\x8c\xe3\x81\x8a\xe3\x81\xaf\xe3\x82\x88\xe3\x81\x86\xe3\x80\x8d";
  struct Case {
    const char* name;
    std::string sjis;
    std::string utf8;
    bool other;
  } cases[] = {
      {"the same", hello_sjis + "\r\n", hello + "\r\n", false},
      {"LF for CR LF, no last line end", hello_sjis + "\r\n#a\r\n", hello + "\n#a", false},
      {"a '?' for a character the code page lacks", hello_sjis + "?\r\n", hello + kSmile + "\r\n", false},
      {"NEC's \xe2\x89\x92, which a save writes as JIS's", "\x87\x90\r\n", "\xe2\x89\x92\r\n", false},
      {"ASCII that differs", "// a\r\n", "// b\r\n", false},
      {"no Shift-JIS", hello_sjis + "\x82", hello, false},
      {"other Japanese", hello_sjis + "\r\n", kA + "\r\n", true},
      {"read as Latin-1", hello_sjis, "\xc2\x81u\xc2\x82\xc2\xa8", true},
      {"a line more: an edit", hello_sjis + "\r\n", hello + "\r\n" + kA + "\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShowsOtherText(c.sjis, c.utf8), c.other);
  }
}

}  // namespace
