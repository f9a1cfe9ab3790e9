// The mend on byte strings: each rule, how they meet, pieces, line ends,
// 0x1A and zero bytes; then random scripts held against the tests' own
// model of the check; then the diff a review reads.
#include "mend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "script_mend.h"
#include "script_model.h"
#include "test_util.h"
#include "text.h"
#include "unified_diff.h"

namespace {

using namespace std::string_literals;

// The script's bytes, handed out at most `chunk` at a time.
struct StringSource {
  std::string bytes;
  std::size_t chunk = 1 << 20;
  std::size_t pos = 0;
  std::size_t fail_at = std::string::npos;  // a read error once this far
};

long ReadString(void* source, char* buffer, std::size_t size) {
  auto* s = static_cast<StringSource*>(source);
  if (s->pos >= s->fail_at) return -1;
  std::size_t n = std::min({size, s->chunk, s->bytes.size() - s->pos, s->fail_at - s->pos});
  std::memcpy(buffer, s->bytes.data() + s->pos, n);
  s->pos += n;
  return static_cast<long>(n);
}

bool SkipString(void* source, unsigned long long offset) {
  auto* s = static_cast<StringSource*>(source);
  if (offset > s->bytes.size()) return false;
  s->pos = static_cast<std::size_t>(offset);
  return true;
}

class StringSink : public MendSink {
 public:
  bool Write(std::string_view bytes) override {
    if (fail_) return false;
    out += bytes;
    return true;
  }
  bool Remove(std::string_view /*line*/) override { return !fail_; }
  void Mark(const MarkEdit& /*edit*/) override {}
  std::string out;
  bool fail_ = false;
};

struct Mended {
  bool planned;
  bool applied;
  MendPlan plan;
  std::string bytes;
};

Mended Mend(const std::string& bytes, std::size_t chunk = 1 << 20) {
  StringSource source{bytes, chunk};
  MendSource from{ReadString, SkipString, &source};
  Mended m;
  m.planned = PlanMend(from, &m.plan);
  StringSink sink;
  m.applied = m.planned && ApplyMend(from, m.plan, &sink);
  m.bytes = sink.out;
  return m;
}

// Notes as "LINE:KIND" for a mended fault, "LINE:KIND!" for one left;
// C ／ comment, H ＃ command, I indented command, B blank line before one.
std::string Notes(const MendPlan& plan) {
  std::string out;
  for (const MendNote& n : plan.notes) {
    const char kinds[] = "CBHI";
    if (!out.empty()) out += ' ';
    out += std::to_string(n.line) + ":" + kinds[static_cast<int>(n.fault)];
    if (n.left != MendLeft::kMended) out += '!';
  }
  return out;
}

struct MendCase {
  const char* name;
  std::string in;   // UTF-8 source text: converted to CP932
  std::string out;
  std::string notes;
};

const std::string kX1022(1022, 'x');
const std::string kX1021(1021, 'x');

std::vector<MendCase> Cases() {
  return {
      {"full_width_comment", "／ x\r\n／\r\n", "/ x\r\n/\r\n", "1:C 2:C"},
      {"full_width_command", "＃bg 01\n", "#bg 01\n", "1:H"},
      {"indented_command", "   #bg\r\n #\r\n", "#bg\r\n#\r\n", "1:I 2:I"},
      {"only_spaces_count_as_indent", "\t#a\n　#a\n  ＃a\nx #a\n", "\t#a\n　#a\n  ＃a\nx #a\n", ""},
      {"marks_inside_a_line_stay", "a／b\na＃b\n", "a／b\na＃b\n", ""},
      {"blank_lines_before_a_command", "a\r\n\r\n  \r\n#b\r\n", "a\r\n#b\r\n", "4:B"},
      {"comment_lines_between_stay", "a\n\n// c\n \n／ d\n#b\n", "a\n// c\n/ d\n#b\n", "5:C 6:B"},
      {"blank_at_the_start", "\n\n#a\n", "#a\n", "3:B"},
      {"blank_after_a_command_stays", "#a\n\nx\n\n", "#a\n\nx\n\n", ""},
      {"other_line_ends_the_blank_run", "\nx\n#a\n", "\nx\n#a\n", ""},
      {"mended_mark_makes_the_blank_a_fault", "a\n\n＃b\n#c\n", "a\n#b\n#c\n", "3:H 3:B"},
      {"indented_command_after_blank", "\n  #b\n\n  #c\n", "#b\n#c\n", "2:I 2:B 4:I 4:B"},
      {"lone_cr_is_no_line_end", "\r#a\n\r\n#b\r\n\r \n#c\n", "\r#a\n#b\r\n\r \n#c\n", "3:B"},
      {"no_final_line_end", "\n＃a", "#a", "2:H 2:B"},
      {"blank_without_line_end_at_the_end", "#a\n  ", "#a\n  ", ""},
      {"bytes_after_end_of_text_stay", "a\n\n#b\x1a\n\n#c\n  #d", "a\n#b\x1a\n\n#c\n  #d", "3:B"},
      {"end_of_text_inside_a_line", "  #a\x1a  #b", "#a\x1a  #b", "1:I"},
      {"zero_byte_after_a_mark_keeps_cr_lf", "＃a\0b\r\n  #c\0\r\n"s, "#a\0b\r\n#c\0\r\n"s, "1:H 2:I"},
      {"blank_with_a_zero_byte_stays", "a\n\0x\r\n#b\n"s, "a\n\0x\r\n#b\n"s, "3:B!"},
      {"spaces_then_zero_then_mark", "  \0#a\n"s, "  \0#a\n"s, ""},
      {"line_feed_piece_after_1022_bytes", kX1022 + "\n#a\n", kX1022 + "\n#a\n", "2:B!"},
      {"cr_lf_piece_after_1022_bytes", kX1022 + "\r\n#a\r\n", kX1022 + "\r\n#a\r\n", "2:B!"},
      {"cr_lf_ending_at_1022_bytes", kX1021 + "\r\n\r\n#a\r\n", kX1021 + "\r\n#a\r\n", "3:B"},
      {"fault_inside_a_long_line", kX1022 + "＃a\n" + kX1022 + "／b\n" + kX1022 + "  #c\n",
       kX1022 + "＃a\n" + kX1022 + "／b\n" + kX1022 + "  #c\n", "1:H! 2:C! 3:I!"},
      {"long_blank_line_goes_whole", std::string(1500, ' ') + "\r\n#a\r\n", "#a\r\n", "2:B"},
      {"long_blank_start_of_a_comment_stays", std::string(1022, ' ') + "/c\n#a\n",
       std::string(1022, ' ') + "/c\n#a\n", "2:B!"},
      {"command_in_a_piece_after_blanks", std::string(1022, ' ') + "#a\n",
       std::string(1022, ' ') + "#a\n", "1:B!"},
      // The mended line is a byte shorter: the check of the mended script
      // cuts its pieces elsewhere, and the mark in the second piece is gone.
      {"pieces_of_the_mended_line", "＃" + std::string(1020, 'x') + "＃y\n",
       "#" + std::string(1020, 'x') + "＃y\n", "1:H"},
      // Two spaces fewer bring a mark to the start of a piece.
      {"mark_brought_to_a_piece_start", "  #" + kX1021 + "＃q\n", "#" + kX1021 + "＃q\n",
       "1:I 1:H!"},
      {"empty_script", "", "", ""},
  };
}

void PrintTo(const MendCase& c, std::ostream* os) { *os << c.name; }

class MendTableTest : public testing::TestWithParam<MendCase> {};

TEST_P(MendTableTest, MendsTheFaultsAndNothingElse) {
  const MendCase& c = GetParam();
  for (std::size_t chunk : {std::size_t{1} << 20, std::size_t{7}}) {
    Mended m = Mend(Sjis(c.in), chunk);
    ASSERT_TRUE(m.applied);
    EXPECT_EQ(m.bytes, Sjis(c.out)) << "chunk " << chunk;
    EXPECT_EQ(Notes(m.plan), c.notes);
    EXPECT_EQ(m.plan.Changes(), c.in != c.out);
    // A second mend finds nothing more to do.
    Mended again = Mend(m.bytes, chunk);
    EXPECT_FALSE(again.plan.Changes());
    EXPECT_EQ(again.bytes, m.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MendTableTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<MendCase>& p) { return p.param.name; });

TEST(Mend, ScriptOverManyReaderBlocks) {
  // Several blocks of the readers, so that each refills while the other
  // holds lines: faults every few lines, CR LF throughout.
  std::string in;
  std::string out;
  for (int i = 0; i < 40000; ++i) {
    std::string text = "\x82\xa0 line " + std::to_string(i) + "\r\n";
    switch (i % 5) {
      case 0: in += "\x81\x94" "bg\r\n"; out += "#bg\r\n"; break;
      case 1: in += "\r\n  \r\n#a\r\n"; out += "#a\r\n"; break;
      case 2: in += "   #b\r\n"; out += "#b\r\n"; break;
      case 3: in += "\x81\x5e c\r\n"; out += "/ c\r\n"; break;
      default: break;
    }
    in += text;
    out += text;
  }
  ASSERT_GT(in.size(), 3u * 256 * 1024);
  Mended m = Mend(in);
  ASSERT_TRUE(m.applied);
  EXPECT_TRUE(m.bytes == out);
  EXPECT_EQ(m.plan.notes.size(), 32000u);
  // Eleven lines every five rounds; the last note is the ／ of round 39998.
  EXPECT_EQ(m.plan.notes.back().line, 11u * 8000 - 2);
}

TEST(Mend, ReadErrorsAndSinkErrorsAreFailures) {
  const std::string script = "\n" "\x81\x94" "a\n" + std::string(5000, 'y') + "\n";
  for (std::size_t at : {std::size_t{0}, std::size_t{2}, std::size_t{3000}, script.size() - 1}) {
    StringSource source{script, 1 << 20, 0, at};
    MendSource from{ReadString, SkipString, &source};
    MendPlan plan;
    EXPECT_FALSE(PlanMend(from, &plan)) << at;
  }
  StringSource source{script};
  MendSource from{ReadString, SkipString, &source};
  MendPlan plan;
  ASSERT_TRUE(PlanMend(from, &plan));
  StringSink sink;
  sink.fail_ = true;
  EXPECT_FALSE(ApplyMend(from, plan, &sink));
  source.fail_at = 4000;
  StringSink good;
  EXPECT_FALSE(ApplyMend(from, plan, &good));
}

// Whole lines, each with its own line end, up to the first 0x1A; the rest.
std::vector<std::string> RawLines(const std::string& bytes, std::string* rest) {
  std::size_t end = std::min(bytes.find('\x1a'), bytes.size());
  *rest = bytes.substr(end);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < end;) {
    std::size_t lf = bytes.find('\n', start);
    std::size_t stop = lf == std::string::npos || lf >= end ? end : lf + 1;
    lines.push_back(bytes.substr(start, stop - start));
    start = stop;
  }
  return lines;
}

bool IsBlankLine(const std::string& line) {
  std::string body = line.substr(0, line.size() - (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0 ? 2 : 1));
  return !line.empty() && line.back() == '\n' && body.find_first_not_of(' ') == std::string::npos;
}

// What a line may become: its mark at the start mended.
std::string Unmarked(const std::string& line) {
  if (line.compare(0, 2, "\x81\x5e") == 0) return "/" + line.substr(2);
  if (line.compare(0, 2, "\x81\x94") == 0) return "#" + line.substr(2);
  std::size_t first = line.find_first_not_of(' ');
  if (first != 0 && first != std::string::npos && line[first] == '#') return line.substr(first);
  return line;
}

// Every line of the script is in the mended script as it was, or with its
// start mended, or gone as a blank line; the bytes after 0x1A stay.
::testing::AssertionResult OnlyFaultsChanged(const std::string& in, const std::string& out) {
  std::string in_rest, out_rest;
  std::vector<std::string> a = RawLines(in, &in_rest);
  std::vector<std::string> b = RawLines(out, &out_rest);
  if (in_rest != out_rest) return ::testing::AssertionFailure() << "the bytes after 0x1A differ";
  std::size_t j = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (j < b.size() && (b[j] == a[i] || b[j] == Unmarked(a[i]))) {
      ++j;
    } else if (!IsBlankLine(a[i])) {
      return ::testing::AssertionFailure() << "line " << i + 1 << " changed";
    }
  }
  if (j != b.size()) return ::testing::AssertionFailure() << "lines added";
  return ::testing::AssertionSuccess();
}

// Up to max_tokens - 1 tokens; the last four, the long ones, only one time
// in one_in that they come up, so that pieces come into play now and then.
std::string RandomScript(const std::vector<std::string>& tokens, unsigned max_tokens, unsigned one_in,
                         std::mt19937* rng) {
  std::string script;
  auto length = static_cast<int>((*rng)() % max_tokens);
  for (int t = 0; t < length; ++t) {
    std::size_t pick = (*rng)() % tokens.size();
    if (pick >= tokens.size() - 4 && (*rng)() % one_in != 0) pick = (*rng)() % (tokens.size() - 4);
    script += tokens[pick];
  }
  return script;
}

TEST(Mend, RandomScriptsAgreeWithTheCheck) {
  const std::vector<std::string> tokens = {
      "\x81\x5e", "\x81\x94", " ", "  ", "#", "/", "x", "\x82\xa0", "\r\n", "\n", "\r\n", "\n",
      "\r",       "\t",       "\0"s, "\x1a", std::string(1019, ' '), std::string(1020, 'x'),
      std::string(1021, 'x'), std::string(1022, ' '),
  };
  std::mt19937 rng(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string script = RandomScript(tokens, 40, 4, &rng);
    Mended m = Mend(script, 1 + rng() % 2000);
    ASSERT_TRUE(m.applied);
    SCOPED_TRACE(testing::PrintToString(script));
    // The check of the mended script finds just the faults left, kind by kind.
    int left[4] = {};
    for (const MendNote& n : m.plan.notes) {
      if (n.left != MendLeft::kMended) ++left[static_cast<int>(n.fault)];
    }
    int found[4] = {};
    for (const ModelFault& f : ModelScript(m.bytes).faults) ++found[static_cast<int>(f.fault)];
    EXPECT_TRUE(std::equal(left, left + 4, found)) << testing::PrintToString(m.bytes);
    EXPECT_TRUE(OnlyFaultsChanged(script, m.bytes));
    Mended again = Mend(m.bytes);
    EXPECT_FALSE(again.plan.Changes());
    EXPECT_TRUE(again.bytes == m.bytes);
    if (HasFailure()) return;
  }
}

// The diff's text, and the largest piece it came in.
class StringOutput : public DiffOutput {
 public:
  bool Put(std::string_view piece) override {
    text += piece;
    largest = std::max(largest, piece.size());
    return true;
  }
  std::string text;
  std::size_t largest = 0;
};

struct Diffed {
  DiffResult result;
  std::string text;
  std::size_t largest;
};

// The diff of script; the second reading sees `now` in its place, read
// `chunk` bytes at a time by offset.
Diffed Diff(const std::string& script, const std::string& now, std::size_t chunk) {
  StringSource source{script};
  MendSource from{ReadString, SkipString, &source};
  MendPlan plan;
  DiffPlan diff;
  EXPECT_TRUE(PlanMend(from, &plan));
  EXPECT_TRUE(FindDiffHunks(from, plan, &diff));
  StringSource again{now, chunk};
  StringOutput out;
  DiffResult result = WriteDiff({ReadString, SkipString, &again}, diff, "./g//a.txt", &out);
  return {result, out.text, out.largest};
}

std::string DiffOf(const std::string& script) {
  Diffed d = Diff(script, script, 1 << 20);
  EXPECT_EQ(d.result, DiffResult::kWritten);
  // Read again a few bytes at a time, the diff is the same.
  EXPECT_EQ(Diff(script, script, 5).text, d.text);
  return d.text;
}

const std::string kHeader = "diff --git a/g/a.txt b/g/a.txt\n--- a/g/a.txt\n+++ b/g/a.txt\n";

TEST(UnifiedDiff, HunksWithThreeLinesOfContext) {
  std::string script;
  for (int i = 1; i <= 20; ++i) {
    if (i == 2) script += "\r\n";
    if (i == 5) script += "   ";
    if (i == 13) script += "\x81\x5e";
    script += (i == 2 || i == 5 ? "#" : i == 13 ? "" : "l") + std::to_string(i) + "\r\n";
  }
  EXPECT_EQ(DiffOf(script),
            kHeader +
                "@@ -1,9 +1,8 @@\n l1\r\n-\r\n #2\r\n l3\r\n l4\r\n-   #5\r\n+#5\r\n l6\r\n l7\r\n l8\r\n"
                "@@ -11,7 +10,7 @@\n l10\r\n l11\r\n l12\r\n-\x81^13\r\n+/13\r\n l14\r\n l15\r\n l16\r\n");
  EXPECT_EQ(DiffOf("l1\nl2\n"), "");
}

// Every byte as it is: control bytes, a CR that ends the script, a line
// end after a 0x1A.
TEST(UnifiedDiff, EndsOfFileAndControlBytes) {
  EXPECT_EQ(DiffOf("\n#a"), kHeader + "@@ -1,2 +1 @@\n-\n #a\n\\ No newline at end of file\n");
  EXPECT_EQ(DiffOf("\n\x81\x94\r"),
            kHeader + "@@ -1,2 +1 @@\n-\n-\x81\x94\r\n\\ No newline at end of file\n+#\r\n\\ No newline at end of file\n");
  EXPECT_EQ(DiffOf("a\tb\x1b\r\n\n#c\x1a\r\n\x82"), kHeader + "@@ -1,4 +1,3 @@\n a\tb\x1b\r\n-\n #c\x1a\r\n \x82\n"
                                                        "\\ No newline at end of file\n");
}

// Names as git writes them, which patch reads too.
TEST(UnifiedDiff, NamesAsGitWritesThem) {
  const std::pair<std::string, std::string> names[] = {
      {"g/a b.txt", "g/a b.txt"},
      {"/abs//g/./a.txt", "abs/g/a.txt"},
      {"../g/a.txt", "../g/a.txt"},
      {"g/", "g"},
  };
  for (const auto& [path, name] : names) EXPECT_EQ(PatchName(path), name) << path;
  const std::pair<std::string, std::string> quoted[] = {
      {"a/g/a b.txt", "a/g/a b.txt"},
      {"a/t\tn\nr\ra\ab\bv\vf\f", "\"a/t\\tn\\nr\\ra\\ab\\bv\\vf\\f\""},
      {"a/q\"b\\\x01\x1b\x7f~", "\"a/q\\\"b\\\\\\001\\033\\177~\""},
      {"a/\xe5\x8f\xb0 x", "\"a/\\345\\217\\260 x\""},
  };
  for (const auto& [name, out] : quoted) EXPECT_EQ(GitQuoted(name), out) << name;
}

}  // namespace

namespace {

std::uint64_t HashInPieces(const std::string& bytes, std::size_t piece) {
  ByteHash hash;
  for (std::size_t i = 0; i < bytes.size(); i += piece) hash.Add(std::string_view(bytes).substr(i, piece));
  return hash.Value();
}

// A mend compares two reads of one script: the value must not depend on
// how the reads were cut, and must change with any byte, wherever it is.
TEST(ByteHash, SameHoweverCutAndChangedByAnyByte) {
  std::mt19937 rng(5);
  std::string bytes(1003, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  const std::uint64_t whole = HashInPieces(bytes, bytes.size());
  for (std::size_t piece : {1, 3, 7, 8, 9, 16, 17, 500}) {
    EXPECT_EQ(HashInPieces(bytes, piece), whole) << "pieces of " << piece;
  }
  std::vector<std::uint64_t> seen = {whole};
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    seen.push_back(HashInPieces(changed, 1 + at % 11));
  }
  // The same bytes and one zero byte more, and two words swapped.
  seen.push_back(HashInPieces(bytes + '\0', 64));
  seen.push_back(HashInPieces(bytes.substr(8, 8) + bytes.substr(0, 8) + bytes.substr(16), 64));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "two reads told apart by no value";
}

TEST(UnifiedDiff, LongLinesComeInPiecesWhole) {
  // Lines far longer than a block, with two-byte characters across every
  // piece's end, as context, removed and marked.
  std::string kana;
  for (int i = 0; i < 200000; ++i) kana += i % 7 == 0 ? "a" : "\x82\xa0";
  const std::string script = kana + "\r\n\r\n#a\r\n  #" + kana + "\r\n" + kana;
  for (std::size_t chunk : {std::size_t{1} << 20, std::size_t{4097}, std::size_t{3}}) {
    Diffed d = Diff(script, script, chunk);
    EXPECT_EQ(d.result, DiffResult::kWritten);
    EXPECT_TRUE(d.text == kHeader + "@@ -1,5 +1,4 @@\n " + kana + "\r\n-\r\n #a\r\n-  #" + kana + "\r\n+#" + kana +
                              "\r\n " + kana + "\n\\ No newline at end of file\n")
        << "chunk " << chunk;
    // No piece holds a whole line.
    EXPECT_LT(d.largest, 200u * 1024) << "chunk " << chunk;
  }
}

// Each line of bytes without its line feed, and whether it has one.
std::vector<std::pair<std::string, bool>> ShownLines(const std::string& bytes) {
  std::vector<std::pair<std::string, bool>> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t lf = bytes.find('\n', start);
    std::size_t stop = lf == std::string::npos ? bytes.size() : lf;
    lines.emplace_back(bytes.substr(start, stop - start), lf != std::string::npos);
    start = stop + 1;
  }
  return lines;
}

// Applies a unified diff to the lines it was made from, as patch would,
// checking each hunk's ranges and context lines against them.
::testing::AssertionResult Patched(const std::string& diff, std::vector<std::pair<std::string, bool>> old,
                                   std::vector<std::pair<std::string, bool>>* out) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < diff.size();) {
    std::size_t lf = diff.find('\n', start);
    lines.push_back(diff.substr(start, lf - start));
    start = lf + 1;
  }
  if (lines.size() < 3 || diff.compare(0, kHeader.size(), kHeader) != 0) {
    return ::testing::AssertionFailure() << "no header";
  }
  std::size_t at = 0;  // old lines copied so far
  for (std::size_t i = 3; i < lines.size();) {
    unsigned long long a, b = 1, c, d = 1;
    const char* h = lines[i].c_str();
    int n = std::sscanf(h, "@@ -%llu,%llu +%llu,%llu @@", &a, &b, &c, &d);
    if (n != 4 && std::sscanf(h, "@@ -%llu +%llu,%llu @@", &a, &c, &d) != 3 &&
        std::sscanf(h, "@@ -%llu,%llu +%llu @@", &a, &b, &c) != 3 &&
        std::sscanf(h, "@@ -%llu +%llu @@", &a, &c) != 2) {
      return ::testing::AssertionFailure() << "not a hunk: " << lines[i];
    }
    unsigned long long first = b == 0 ? a : a - 1;
    if (first < at) return ::testing::AssertionFailure() << "hunks overlap at " << lines[i];
    while (at < first) out->push_back(old[at++]);
    if (out->size() + 1 != (d == 0 ? c + 1 : c)) return ::testing::AssertionFailure() << "new start " << lines[i];
    unsigned long long olds = 0, news = 0;
    for (++i; i < lines.size() && lines[i].rfind("@@", 0) != 0; ++i) {
      char kind = lines[i][0];
      std::pair<std::string, bool> line{lines[i].substr(1), true};
      if (i + 1 < lines.size() && lines[i + 1] == "\\ No newline at end of file") {
        line.second = false;
        ++i;
      }
      if (kind != '+') {
        if (at >= old.size() || old[at] != line) return ::testing::AssertionFailure() << "line " << at + 1;
        ++at;
        ++olds;
      }
      if (kind != '-') {
        out->push_back(line);
        ++news;
      }
    }
    if (olds != b || news != d) return ::testing::AssertionFailure() << "counts of " << h;
  }
  while (at < old.size()) out->push_back(old[at++]);
  return ::testing::AssertionSuccess();
}

TEST(UnifiedDiff, RandomScriptsPatchIntoTheirMend) {
  const std::vector<std::string> tokens = {
      "\x81\x5e", "\x81\x94", " ", "  ", "#", "/", "x", "\x82\xa0", "\r\n", "\n", "\r\n", "\n", "\n",
      "\r",       "\t",       "\0"s, "\x1a", "\x82", std::string(1021, 'x'), std::string(1022, ' '),
      std::string(70001, 'x'), "\x82\xa0" + std::string(65534, 'x') + "\x82\xa0",
  };
  std::mt19937 rng(5);
  for (int round = 0; round < 800; ++round) {
    std::string script = RandomScript(tokens, 60, 8, &rng);
    SCOPED_TRACE(round);
    Mended m = Mend(script);
    ASSERT_TRUE(m.applied);
    Diffed d = Diff(script, script, 1 + rng() % 70000);
    ASSERT_EQ(d.result, DiffResult::kWritten);
    if (!m.plan.Changes()) {
      EXPECT_EQ(d.text, "");
      continue;
    }
    std::vector<std::pair<std::string, bool>> patched;
    ASSERT_TRUE(Patched(d.text, ShownLines(script), &patched)) << d.text.substr(0, 2000);
    ASSERT_TRUE(patched == ShownLines(m.bytes)) << d.text.substr(0, 2000);
  }
}

TEST(UnifiedDiff, ScriptChangedBeforeItsDiffIsWritten) {
  const std::string script = "a\n\n#b\nc\nd\ne\nf\ng\nh\n\n#i\n";
  const std::pair<std::string, DiffResult> now[] = {
      {script, DiffResult::kWritten},
      {"a\n\n#b\n", DiffResult::kChanged},                        // cut short
      {"a\n\n#b\nc\nd\ne\nf\ng\nh\n\n\n#i\n", DiffResult::kChanged},  // a line more
      {"a\n\n#b\nc\nd\ne\nf\ng\nh\n#i\n\n#j\n", DiffResult::kChanged},  // the fault moved
  };
  for (const auto& [bytes, result] : now) {
    Diffed d = Diff(script, bytes, 1 << 20);
    EXPECT_EQ(d.result, result) << bytes;
    // Cut short, it still ends at a line's end.
    EXPECT_EQ(d.text.back(), '\n') << bytes;
  }
}

}  // namespace
