#include "report_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_texts.h"
#include "line_map.h"
#include "test_util.h"

namespace {

struct Source {
  std::string bytes;
  std::size_t pos = 0;
  std::size_t chunk;
  bool fail_at_end = false;
};

long ReadSource(void* p, char* buffer, std::size_t size) {
  auto* s = static_cast<Source*>(p);
  if (s->pos == s->bytes.size()) return s->fail_at_end ? -1 : 0;
  std::size_t n = std::min({size, s->chunk, s->bytes.size() - s->pos});
  s->bytes.copy(buffer, n, s->pos);
  s->pos += n;
  return static_cast<long>(n);
}

struct Read {
  std::vector<std::string> findings;  // "severity piece text"
  ReportState last;
};

Read ReadAll(const std::string& report, const std::string& script, std::size_t chunk,
             bool fail_at_end = false) {
  Source source{report, 0, chunk, fail_at_end};
  ReportReader reader(ReadSource, &source, script);
  Read r;
  ReportFinding f;
  while ((r.last = reader.Next(&f)) == ReportState::kFinding) {
    r.findings.push_back(std::string(f.severity == Severity::kError ? "E " : "W ") +
                         std::to_string(f.piece) + " " + f.text);
  }
  return r;
}

TEST(ReportReader, FindingsOfAWholeReport) {
  // Line records of every shape: with their own line end, without one (a
  // piece), holding a lone CR, and one that looks like an entry.
  std::string report = ReportBytes(
      "dir\\s.txt：チェックします\n" + kFullWidthComment + "1行目：／ a\n\n" + kFullWidthCommand +
      "2行目：＃bg\r\n\n" + kNotAtStart + "30行目：" + std::string(1022, ' ') + "\n" + kBlankError +
      "1234567行目：ERROR：コマンド命令が行の先頭になっていません\n\n" + kErrorVerdict);
  for (std::size_t chunk : {1u, 3u, 1000u, 100000u}) {
    Read r = ReadAll(report, Sjis("dir\\s.txt"), chunk);
    EXPECT_EQ(r.last, ReportState::kEnd) << chunk;
    EXPECT_EQ(r.findings,
              (std::vector<std::string>{"W 1 '／' コメントが全角になっています",
                                        "E 2 '＃' コマンド命令が全角になっています",
                                        "E 30 コマンド命令が行の先頭になっていません",
                                        "E 1234567 コマンドの前の行に空白行が存在しています"}))
        << chunk;
  }
}

TEST(ReportReader, ReportsThatAreNotThisChecksWhole) {
  struct Case {
    const char* name;
    std::string report;
    std::string script;
    bool fail_at_end;
  };
  const Case cases[] = {
      {"clean", ReportBytes("a.txt：チェックします\n" + kOkVerdict), "a.txt", false},
      {"start_entry_only", ReportBytes("a.txt：チェックします\n"), "a.txt", false},
      {"another_script", ReportBytes("b.txt：チェックします\n" + kOkVerdict), "a.txt", false},
      {"empty", "", "a.txt", false},
      {"read_error", ReportBytes("a.txt：チェックします\n" + kBlankError), "a.txt", true},
      // A line feed in the path is in the label as CR LF.
      {"line_feed_in_path", ReportBytes("a\nb.txt：チェックします\n" + kOkVerdict), "a\nb.txt", false},
  };
  const ReportState expected[] = {ReportState::kEnd,    ReportState::kBroken, ReportState::kBroken,
                                  ReportState::kBroken, ReportState::kBroken, ReportState::kEnd};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Read r = ReadAll(cases[i].report, cases[i].script, 7, cases[i].fail_at_end);
    EXPECT_EQ(r.last, expected[i]) << cases[i].name;
    EXPECT_TRUE(r.findings.empty()) << cases[i].name;
  }
}

TEST(LineMap, PiecesOfLongLinesMapToTheLinesAnEditorShows) {
  // Line 1: 2500 bytes, three pieces; line 2: exactly 1022 bytes, whose line
  // end comes as a piece of its own; line 3 has a lone CR, no line end; line 4
  // is what follows CR LF.
  std::string script = std::string(2500, 'x') + "\r\n" + std::string(1022, 'y') + "\n" + "a\rb\r\n" + "z";
  const unsigned long long expected[] = {0, 1, 1, 1, 2, 2, 3, 4};
  for (std::size_t chunk : {1u, 1021u, 1u << 20}) {
    Source source{script, 0, chunk};
    LineMap map(ReadSource, &source);
    for (unsigned long long piece = 1; piece < std::size(expected); ++piece) {
      EXPECT_EQ(map.LineOfPiece(piece), expected[piece]) << piece << " chunk " << chunk;
    }
    EXPECT_EQ(map.LineOfPiece(8), 0u);  // past the end
  }
  // Asking for a later piece only skips the ones between.
  Source source{script, 0, 4096};
  LineMap map(ReadSource, &source);
  EXPECT_EQ(map.LineOfPiece(6), 3u);
  EXPECT_EQ(map.LineOfPiece(6), 3u);
  EXPECT_EQ(map.LineOfPiece(7), 4u);
}

}  // namespace
