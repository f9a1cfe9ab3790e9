/*
 * Appends the step summary to its file through a buffer. The first failure to open, write or close
 * is diagnosed and kept in failed_, which turns later Adds into no-ops and makes Close return
 * false. Close must end the run, as it writes what is still buffered.
 */
#include "step_summary_file.h"

#include <cstdlib>
#include <utility>

#include "buffered_output.h"
#include "catalog.h"
#include "output_files.h"

std::string StepSummaryPath(OutputFormat format) {
  if (format != OutputFormat::kGithub) return "";
  const char* path = std::getenv("GITHUB_STEP_SUMMARY");
  return path != nullptr ? path : "";
}

StepSummaryFile::StepSummaryFile(std::string path, void (*diagnose)(const std::string& text))
    : path_(std::move(path)), diagnose_(diagnose) {
  std::string reason;
  handle_ = OpenAppendFile(path_, &reason);
  if (handle_ < 0) {
    Fail(reason);
    return;
  }
  // An earlier run of the step may have written to it: GitHub counts it all.
  unsigned long long held = 0;
  if (!AppendFileSize(handle_, &held)) held = 0;
  // The clamp keeps the cast in range; a file already at the limit gets neither rows nor an end.
  markdown.CountHeld(held > kStepSummaryLimit ? kStepSummaryLimit : static_cast<std::size_t>(held));
}

void StepSummaryFile::Add(const std::string& bytes) {
  if (failed_) return;
  buffer_ += bytes;
  if (buffer_.size() >= kOutputChunk) Flush();
}

void StepSummaryFile::Flush() {
  std::string reason;
  if (!failed_ && !buffer_.empty() && !AppendToFile(handle_, buffer_, &reason)) Fail(reason);
  // Cleared after a failure too: lost bytes are not retried.
  buffer_.clear();
}

bool StepSummaryFile::Close() {
  Flush();
  std::string reason;
  if (handle_ >= 0 && !CloseAppendFile(handle_, &reason) && !failed_) Fail(reason);
  handle_ = -1;
  return !failed_;
}

void StepSummaryFile::Fail(const std::string& reason) {
  failed_ = true;
  diagnose_(Say(Msg::kStepSummaryUnwritable, {path_, reason}));
}
