/*
 * Checks the Markdown a run adds to a step summary, where one size limit holds for the whole file.
 * StepSummaryText hands out rows and then the end as strings, and counts them and the bytes
 * already held against the limit, so CountHeld comes before the first Row and End comes last. Once
 * no further row fits, Row gives an empty string and End tells how many rows were left out.
 */
#include "step_summary.h"

#include <gtest/gtest.h>

#include "catalog.h"
#include "step_summary_file.h"
#include "test_util.h"

#include <string>
#include <string_view>

namespace {

Record Fault(std::string_view path, unsigned long long line, unsigned long long start, unsigned long long end) {
  return Record{RecordKind::kFault, path, line, Level::kError, "SC3", "x", start, end};
}

TEST(StepSummary, CellsAreEscaped) {
  // The newline becomes a backslash and an n, and that backslash is escaped in turn, so the cell
  // stays on one table row.
  EXPECT_EQ(MarkdownCell("a|b`c<d>&e\nf*_[x]\\"), "a\\|b\\`c&lt;d&gt;&amp;e\\\\nf\\*\\_\\[x\\]\\\\");
  EXPECT_EQ(MarkdownCell("\x91\xe6"), "\\\\x91\\\\xe6");
}

TEST(StepSummary, RowsStopBeforeTheLimit) {
  const std::size_t limit = 4096;
  StepSummaryText text(limit);
  std::string all;
  for (int i = 0; i < 100; ++i) all += text.Row(Fault("d/a.txt", static_cast<unsigned long long>(i + 1), 0, 0));
  std::string end = text.End("3 scripts checked\n");
  all += end;
  EXPECT_LE(all.size(), limit);
  std::size_t rows = 0;
  for (std::size_t at = all.find("| d/a.txt |"); at != std::string::npos; at = all.find("| d/a.txt |", at + 1)) ++rows;
  ASSERT_GT(rows, 10u);
  ASSERT_LT(rows, 100u);
  // Rows found and rows left out must add up to the 100 asked for.
  EXPECT_NE(end.find("*" + std::to_string(100 - rows) + " more rows left out"), std::string::npos) << end;
  EXPECT_NE(end.find("**3 scripts checked**\n"), std::string::npos);
  // Nothing to show: no table, only the counts.
  StepSummaryText empty;
  EXPECT_EQ(empty.End("0 scripts checked\n"), "### scencheck-all\n\n**0 scripts checked**\n");
}

// What the file held before counts: a second run in the same step stops
// where the whole file reaches the limit, and writes nothing at all when
// not even its counts fit, since GitHub drops a summary past it whole.
TEST(StepSummary, CountsWhatTheFileHolds) {
  const std::size_t limit = 4096;
  struct Case {
    std::size_t held;
    bool rows;  // any row fits
    // With 2996 of 4096 bytes held, the 1100 left take no row although the end fits, since room is
    // kept back for the end. With 20 bytes left not even the end fits.
    bool end;   // the end fits
  } cases[] = {{0, true, true}, {2000, true, true}, {limit - 1100, false, true}, {limit - 20, false, false},
               {limit, false, false}};
  for (const Case& c : cases) {
    StepSummaryText text(limit);
    text.CountHeld(c.held);
    std::string all;
    for (int i = 0; i < 100; ++i) all += text.Row(Fault("d/a.txt", 1, 0, 0));
    std::string end = text.End("3 scripts checked\n");
    EXPECT_EQ(!all.empty(), c.rows) << c.held;
    EXPECT_EQ(!end.empty(), c.end) << c.held;
    EXPECT_LE(c.held + all.size() + end.size(), std::max(limit, c.held)) << c.held;
  }
}

TEST(StepSummary, FileWithDataAlreadyStaysUnderTheLimit) {
  TempDir dir;
  const std::string path = dir / "summary.md";
  const std::string earlier(kStepSummaryLimit - 3000, 'x');
  WriteBytes(path, earlier);
  // CountHeld is not called here: the file object has to count the earlier bytes itself, which
  // leave 3000 for 1000 rows.
  StepSummaryFile file(path, [](const std::string& text) { ADD_FAILURE() << text; });
  for (int i = 0; i < 1000; ++i) file.Add(file.markdown.Row(Fault("d/a.txt", 1, 0, 0)));
  file.Add(file.markdown.End("3 scripts checked\n"));
  ASSERT_TRUE(file.Close());
  const std::string written = ReadBytes(path);
  EXPECT_LE(written.size(), kStepSummaryLimit);
  EXPECT_EQ(written.compare(0, earlier.size(), earlier), 0);
  EXPECT_NE(written.find("more rows left out"), std::string::npos);
  EXPECT_NE(written.find("**3 scripts checked**"), std::string::npos);
}

TEST(StepSummary, SeverityInTheRunsLanguage) {
  SetLanguage(Language::kJapanese);
  StepSummaryText text;
  std::string row = text.Row(Fault("a.txt", 1, 0, 0));
  // The language is shared by the whole process, so it is set back before the checks; the row
  // already holds its Japanese word.
  SetLanguage(Language::kEnglish);
  EXPECT_NE(row.find("| a.txt | 1 | エラー | SC3 |"), std::string::npos) << row;
  StepSummaryText english;
  EXPECT_NE(english.Row(Record{RecordKind::kMended, "a.txt", 2, Level::kNote, "SC-MENDED", "m"}).find("| note |"),
            std::string::npos);
}

}  // namespace
