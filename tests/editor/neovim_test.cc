// A real editor against scencheck-all --lsp: Neovim, headless, opens a
// Shift-JIS script with the server configured (neovim_lsp.lua). What it
// shows must be what scencheck's report says of the same script, and its
// fix-all, saved in code page 932, must be the bytes scencheck-all --fix
// writes.
#include <gtest/gtest.h>
#include <iconv.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "run_tool.h"
#include "test_util.h"

namespace {

// Neovim's own waits are bounded (two minutes each); this bounds the rest.
constexpr int kEditorSeconds = 280;
constexpr std::size_t kPieceBytes = 1022;

// Every fault, CR LF line ends, a blank run with a comment inside it before
// a command, half-width kana, and a line of three pieces, so that the
// report's numbers and the editor's part ways after it. Its second piece
// starts with a command after spaces: a fault the report gives a line of its
// own, which the editor shows 1022 bytes into the line, behind text whose
// length differs in each encoding, and far enough from the line's end that a
// column in the wrong encoding lands inside the line; the mend leaves it.
std::vector<std::string> FixtureLines() {
  std::string long_line = "「";
  while (Sjis(long_line).size() + 16 <= kPieceBytes) long_line += "長い台詞が続く、";
  while (Sjis(long_line).size() < kPieceBytes) long_line += "ｱ";
  EXPECT_EQ(Sjis(long_line).size(), kPieceBytes);
  long_line += "  #bgm 99 」";
  for (int i = 0; i < 170; ++i) long_line += "ﾎﾞｲｽ01 ";
  return {
      "／ 第一場　朝の教室",
      "#bg 01",
      "「おはよう」ｺﾝﾆﾁﾊ、と言った。",
      long_line,
      "",
      "/ 場面転換",
      "",
      "#bg 02",
      "「ｱﾘｶﾞﾄｳ」",
      "＃se chime",
      "  #bgm 03",
      "「また明日」",
  };
}

std::string Utf8FromSjis(const std::string& sjis) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv knows no CP932";
    return "";
  }
  std::string in = sjis;
  std::string out(sjis.size() * 3 + 16, '\0');
  char* in_ptr = in.data();
  size_t in_left = in.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) {
    ADD_FAILURE() << "not CP932: " << sjis;
  }
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// The parts between the separators, empty ones too.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
       start = at + separator.size()) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string WithoutLineFeed(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// One fault as a user meets it: where it starts in the editor (the line
// from 1, the byte of Neovim's UTF-8 line from 0), the report's entry
// ("ERROR：..."), the fault's code and the line's text from there on.
struct Finding {
  unsigned long line;
  unsigned long column;
  std::string entry;
  std::string code;
  std::string text;
  bool operator==(const Finding& o) const {
    return line == o.line && column == o.column && entry == o.entry && code == o.code &&
           text == o.text;
  }
};

// Where a saved script parts from the one expected: the line, from 1, and
// both forms of it in UTF-8.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const std::size_t start = at == 0 ? 0 : got.rfind('\n', at - 1) + 1;
  auto line_at = [start](const std::string& s) {
    const std::size_t end = std::min(s.find('\n', start), s.size());
    return start < s.size() ? Utf8FromSjis(s.substr(start, end - start)) : "(the end)";
  };
  return "line " + std::to_string(std::count(got.begin(), got.begin() + at, '\n') + 1) +
         ":\n  saved:    " + line_at(got) + "\n  expected: " + line_at(want);
}

// A finding on one line of a message: the long line's text cut short, at a
// character's start.
std::ostream& operator<<(std::ostream& os, const Finding& f) {
  std::size_t shown = std::min<std::size_t>(f.text.size(), 80);
  while (shown < f.text.size() && (static_cast<unsigned char>(f.text[shown]) & 0xC0) == 0x80) --shown;
  return os << "\n  " << f.line << ":" << f.column << " " << f.code << " " << f.entry << " | "
            << f.text.substr(0, shown) << (shown < f.text.size() ? "..." : "");
}

// The findings of the report, in the editor's terms: the report counts every
// piece of kPieceBytes (the line feed included) as a line, and its line
// record holds the piece alone.
std::vector<Finding> ReportFindings(const std::string& report_utf8,
                                    const std::vector<std::string>& script_lines) {
  struct Piece {
    unsigned long line;
    std::size_t offset;  // in the line's CP932 bytes
  };
  std::vector<Piece> pieces = {{0, 0}};  // the report counts from 1
  for (std::size_t i = 0; i < script_lines.size(); ++i) {
    const std::size_t bytes = Sjis(script_lines[i]).size() + 1;
    for (std::size_t at = 0; at < bytes; at += kPieceBytes) pieces.push_back({i + 1, at});
  }
  const std::map<std::string, std::string> code_of_entry = {
      {WithoutLineFeed(kFullWidthComment), "SC1"},
      {WithoutLineFeed(kBlankError), "SC2"},
      {WithoutLineFeed(kFullWidthCommand), "SC3"},
      {WithoutLineFeed(kNotAtStart), "SC4"},
  };
  std::vector<Finding> findings;
  const std::vector<std::string> lines = Split(report_utf8, "\r\n");
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const auto code = code_of_entry.find(lines[i]);
    if (code == code_of_entry.end()) continue;
    const std::string& record = lines[i + 1];  // "13行目：#bg 02"
    const std::size_t suffix = record.find(kRecordSuffix);
    EXPECT_NE(suffix, std::string::npos) << "no line record after " << lines[i];
    if (suffix == std::string::npos) continue;
    const unsigned long number = std::stoul(record.substr(0, suffix));
    EXPECT_LT(number, pieces.size()) << record;
    if (number >= pieces.size()) continue;
    const Piece piece = pieces[number];
    const std::string line = Sjis(script_lines[piece.line - 1]);
    const std::string rest = Utf8FromSjis(line.substr(piece.offset));
    const std::string piece_text = record.substr(suffix + kRecordSuffix.size());
    EXPECT_EQ(rest.compare(0, piece_text.size(), piece_text), 0)
        << "the record is not the piece at " << piece.line << ":" << piece.offset << ": " << record;
    findings.push_back({piece.line, Utf8FromSjis(line.substr(0, piece.offset)).size(), lines[i],
                        code->second, rest});
  }
  return findings;
}

// The findings Neovim showed, as neovim_lsp.lua writes them.
std::vector<Finding> EditorFindings(const std::string& tsv) {
  std::vector<Finding> findings;
  for (const std::string& line : Split(WithoutLineFeed(tsv), "\n")) {
    const std::vector<std::string> f = Split(line, "\t");
    EXPECT_EQ(f.size(), 7u) << line;
    if (f.size() != 7) continue;
    EXPECT_EQ(f[3], "scencheck") << line;
    // The report's labels, its spelling kept.
    const std::string label = f[2] == "Warning" ? "WORNING" : f[2] == "Error" ? "ERROR" : f[2];
    findings.push_back({std::stoul(f[0]), std::stoul(f[1]), label + "：" + f[5], f[4], f[6]});
  }
  return findings;
}

TEST(Neovim, ShowsTheReportsFindingsAndSavesTheMend) {
  const std::vector<std::string> lines = FixtureLines();
  std::string script;
  for (const std::string& line : lines) script += Sjis(line) + "\r\n";

  TempDir dir;
  WriteBytes(dir / "ev01.txt", script);
  ASSERT_EQ(RunScencheck(dir.path(), {"ev01.txt"}).status, 0);
  const std::vector<Finding> reported =
      ReportFindings(Utf8FromSjis(ReadBytes(dir / "ev01_check.txt")), lines);
  std::set<std::string> codes;
  for (const Finding& f : reported) codes.insert(f.code);
  ASSERT_EQ(codes, (std::set<std::string>{"SC1", "SC2", "SC3", "SC4"})) << "the fixture lost a fault";

  TempDir copy;
  WriteBytes(copy / "ev01.txt", script);
  // Status 1: the fault inside the long line stays.
  const RunResult fix = RunScencheckAll(copy.path(), {"--fix", "ev01.txt"});
  ASSERT_EQ(fix.status, 1) << fix.console << fix.errors;
  const std::string mended = ReadBytes(copy / "ev01.txt");
  ASSERT_NE(mended, script);

  // Neovim keeps its log, swap and state in the test's folder, not the home.
  TempDir home;
  ASSERT_EQ(setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1), 0);
  ASSERT_EQ(setenv("XDG_STATE_HOME", (home / "state").c_str(), 1), 0);
  ASSERT_EQ(setenv("XDG_DATA_HOME", (home / "data").c_str(), 1), 0);
  ASSERT_EQ(setenv("SCENCHECK_LSP", SCENCHECK_ALL_EXE, 1), 0);
  ASSERT_EQ(setenv("SCENCHECK_SCRIPT", (dir / "ev01.txt").c_str(), 1), 0);
  ASSERT_EQ(setenv("SCENCHECK_OUT", (dir / "diagnostics.tsv").c_str(), 1), 0);
  RunOptions options;
  options.program = "nvim";
  options.native_exe = NVIM_EXE;
  ToolRun nvim(dir.path(), {"--headless", "--clean", "-n", "-u", NEOVIM_LSP_LUA}, options);
  int waited = 0;
  while (!nvim.Ended() && waited < kEditorSeconds * 10) {
    usleep(100 * 1000);
    ++waited;
  }
  ASSERT_TRUE(nvim.Ended()) << "Neovim did not end within " << kEditorSeconds << " s";
  const RunResult run = nvim.Finish();
  ASSERT_EQ(run.status, 0) << run.errors << run.console;

  EXPECT_EQ(EditorFindings(ReadBytes(dir / "diagnostics.tsv")), reported);
  const std::string saved = ReadBytes(dir / "ev01.txt");
  EXPECT_TRUE(saved == mended) << "Neovim's fix-all, saved, is not --fix's mend at "
                               << FirstDifference(saved, mended);
}

}  // namespace
