#include "step_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

Record Fault(std::string_view path, unsigned long long line, unsigned long long start, unsigned long long end) {
  return Record{RecordKind::kFault, path, line, Level::kError, "SC3", "x", start, end};
}

TEST(StepSummary, CellsAreEscaped) {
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
  EXPECT_NE(end.find("*" + std::to_string(100 - rows) + " more rows left out"), std::string::npos) << end;
  EXPECT_NE(end.find("**3 scripts checked**\n"), std::string::npos);
  // Nothing to show: no table, only the counts.
  StepSummaryText empty;
  EXPECT_EQ(empty.End("0 scripts checked\n"), "### scencheck-all\n\n**0 scripts checked**\n");
}

}  // namespace
