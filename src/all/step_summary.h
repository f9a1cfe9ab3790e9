// The GitHub step summary: with --format github, a Markdown table of every
// record appended to the file GITHUB_STEP_SUMMARY names, row by row as the
// scripts are emitted, and the summary under it. GitHub shows at most
// kStepSummaryLimit bytes of a step's summary, and none of it past that,
// so rows stop short of it, counting what the file held before (an earlier
// run in the same step), with a note of how many were left out.
#ifndef SCENCHECK_ALL_STEP_SUMMARY_H_
#define SCENCHECK_ALL_STEP_SUMMARY_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "output_format.h"

inline constexpr std::size_t kStepSummaryLimit = 1024 * 1024;

// Text made safe for a cell of a Markdown table: no '|', backtick, '<',
// line end or other character Markdown reads as markup.
std::string MarkdownCell(std::string_view text);

// The summary's Markdown, made in pieces: each piece is what to append next.
class StepSummaryText {
 public:
  explicit StepSummaryText(std::size_t limit = kStepSummaryLimit) : limit_(limit) {}
  // Counts bytes the file held before the first row as written.
  void CountHeld(std::size_t bytes) { written_ += bytes; }
  // The table's next row, with the table's head before the first; "" once
  // the limit is near.
  std::string Row(const Record& record);
  // The end: a note of the rows left out, and the summary line; "" when
  // even that would pass the limit.
  std::string End(const std::string& summary_line);

 private:
  std::size_t limit_;
  std::size_t written_ = 0;
  unsigned long long rows_ = 0;
  unsigned long long left_out_ = 0;
};

#endif  // SCENCHECK_ALL_STEP_SUMMARY_H_
